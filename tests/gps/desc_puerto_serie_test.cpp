#include "engine/gps/desc_puerto_serie.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/serial_port.h"
#include "tests/gps/par_socat.h"
#include "tests/support/test_env.h"

namespace {

namespace fs = std::filesystem;

std::vector<int32_t> Ids(VectorP<TDescPuertoSerie> const& lista) {
  std::vector<int32_t> ids;
  for (int32_t i = 0; i < lista.Count(); ++i) ids.push_back(lista[i].Port_Id);
  return ids;
}

// A sysfs tree of its own: a USB serial adapter (ttyUSB0, product text on the USB device above its
// interface) and a built-in port (ttyS0, driver only), and device files they stand for.
class ArbolSysfs : public ::testing::Test {
 protected:
  void SetUp() override {
    raiz_ = quorv_test::NewTempSubdir("sys");
    dev_ = quorv_test::NewTempSubdir("dev");
    fs::remove_all(quorv_test::Carpeta_Puertos());
    puertos_ = quorv_test::Carpeta_Puertos();

    std::string usb = raiz_ + "/devices/pci0000:00/usb1/1-1";
    fs::create_directories(usb + "/1-1:1.0/ttyUSB0");
    quorv_test::WriteFileBytes(usb + "/product", "GPS Mouse\n");
    fs::create_directories(raiz_ + "/bus/usb-serial/drivers/pl2303");
    fs::create_directory_symlink(raiz_ + "/bus/usb-serial/drivers/pl2303", usb + "/1-1:1.0/ttyUSB0/driver");
    fs::create_directories(raiz_ + "/class/tty/ttyUSB0");
    fs::create_directory_symlink(usb + "/1-1:1.0/ttyUSB0", raiz_ + "/class/tty/ttyUSB0/device");

    std::string serie = raiz_ + "/devices/platform/serial8250";
    fs::create_directories(serie);
    fs::create_directories(raiz_ + "/bus/platform/drivers/serial8250");
    fs::create_directory_symlink(raiz_ + "/bus/platform/drivers/serial8250", serie + "/driver");
    fs::create_directories(raiz_ + "/class/tty/ttyS0");
    fs::create_directory_symlink(serie, raiz_ + "/class/tty/ttyS0/device");

    quorv_test::WriteFileBytes(dev_ + "/ttyUSB0", "");
    quorv_test::WriteFileBytes(dev_ + "/ttyS0", "");
    plat::SetSerialSysfsRoot(raiz_.c_str());
  }

  void TearDown() override { plat::SetSerialSysfsRoot(nullptr); }

  // Maps every listed COM name, so that none falls back to the machine's own /dev: COM1 and COM3 to
  // the built-in port, COM6 to the adapter, the others to devices that do not exist.
  void Mapea() {
    for (int com : {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}) {
      std::string destino = dev_ + "/missing" + std::to_string(com);
      if (com == 1 || com == 3) destino = dev_ + "/ttyS0";
      if (com == 6) destino = dev_ + "/ttyUSB0";
      fs::create_symlink(destino, puertos_ + "/COM" + std::to_string(com));
    }
  }

  std::string raiz_;
  std::string dev_;
  std::string puertos_;
};

TEST_F(ArbolSysfs, SeedOrderAndDescriptionsOfTheMappedDevices) {
  Mapea();
  VectorP<TDescPuertoSerie> lista(256, 256, true);
  lista.Insert(new TDescPuertoSerie(30));
  EXPECT_EQ(Fill_Serial_Port_List(lista), 2);
  EXPECT_EQ(Ids(lista), (std::vector<int32_t>{-1, 0, 1, 3, 4, 5, 6, 7, 8}));
  char const* const nombres[] = {"COM0", "COM1", "COM2", "COM4", "COM5", "COM6", "COM7", "COM8", "COM9"};
  for (int32_t i = 0; i < lista.Count(); ++i) {
    EXPECT_STREQ(lista[i].Name.c_str(), nombres[i]);
    std::string esperada;
    if (lista[i].Port_Id == 0) esperada = dev_ + "/ttyS0 (serial8250)";
    if (lista[i].Port_Id == 5) esperada = dev_ + "/ttyUSB0 (GPS Mouse)";
    // COM3 is mapped to a device but is not listed: it fills nothing.
    EXPECT_EQ(lista[i].Description.c_str(), esperada) << nombres[i];
  }

  DString texto;
  Port_Display_Name(lista, 5, texto);
  EXPECT_EQ(std::string(texto.c_str()), "COM6: " + dev_ + "/ttyUSB0 (GPS Mouse)");
  Port_Display_Name(lista, 4, texto);
  EXPECT_STREQ(texto.c_str(), "COM5: ");
  Port_Display_Name(lista, 2, texto);
  EXPECT_STREQ(texto.c_str(), "COM3");
  Port_Display_Name(lista, -102, texto);
  EXPECT_STREQ(texto.c_str(), "COM-101");
}

TEST_F(ArbolSysfs, DescriptionOfADeviceWithoutSysfsEntry) {
  // A pseudo-terminal has no entry in class/tty: the description is its path alone.
  quorv_test::ParSocat par(4);
  ASSERT_TRUE(par.Start());
  char real[PATH_MAX];
  ASSERT_NE(realpath(par.Enlace_Com().c_str(), real), nullptr);
  EXPECT_EQ(plat::SerialDeviceDescription("COM4:"), std::string(real));
  EXPECT_EQ(plat::SerialDeviceDescription("COM41:"), "");
}

TEST(PortList, WalkingTheList) {
  VectorP<TDescPuertoSerie> vacia(4, 4, true);
  EXPECT_EQ(Find_Start_Port(vacia, 3), 0);
  EXPECT_EQ(Next_Port(vacia, 3), 0);

  VectorP<TDescPuertoSerie> lista(256, 256, true);
  Fill_Serial_Port_List(lista);
  struct Caso {
    int32_t id;
    int32_t inicio;
    int32_t siguiente;
  };
  Caso const casos[] = {
      {-1, -1, 0}, {0, 0, 1}, {1, 1, 3}, {2, -1, -1}, {4, 4, 5}, {8, 8, -1}, {-101, -1, -1}, {20, -1, -1},
  };
  for (Caso c : casos) {
    EXPECT_EQ(Find_Start_Port(lista, c.id), c.inicio) << c.id;
    EXPECT_EQ(Next_Port(lista, c.id), c.siguiente) << c.id;
  }
  // A search from the first port walks every listed port once and ends on a negative id.
  int32_t q = Find_Start_Port(lista, 0);
  int pasos = 0;
  while (q >= 0 && pasos < 20) {
    q = Next_Port(lista, q);
    ++pasos;
  }
  EXPECT_EQ(pasos, 8);
  EXPECT_EQ(q, -1);

  EXPECT_EQ(&Serial_Port_List(), &Serial_Port_List());
  EXPECT_EQ(Serial_Port_List().Step(), 256);
}

}  // namespace
