#include "engine/facade/flash_card.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/test_env.h"

namespace {

namespace fs = std::filesystem;

// A sysfs tree with a removable disk sdb (8:16) and its partition sdb1 (8:17), a fixed disk sda
// (8:0), and a mount table over them.
class FlashCardScan : public ::testing::Test {
 protected:
  void SetUp() override {
    raiz_ = quorv_test::NewTempSubdir("flash");
    std::string sys = raiz_ + "/sys";
    Escribe(sys + "/devices/sda/removable", "0\n");
    Escribe(sys + "/devices/sdb/removable", "1\n");
    Escribe(sys + "/devices/sdb/sdb1/partition", "1\n");
    fs::create_directories(sys + "/dev/block");
    fs::create_symlink("../../devices/sda", sys + "/dev/block/8:0");
    fs::create_symlink("../../devices/sdb", sys + "/dev/block/8:16");
    fs::create_symlink("../../devices/sdb/sdb1", sys + "/dev/block/8:17");
    Set_Flash_Card_Sources_For_Testing((raiz_ + "/mountinfo").c_str(), sys.c_str());
  }
  void TearDown() override { Set_Flash_Card_Sources_For_Testing(nullptr, nullptr); }
  void Escribe(std::string const& fichero, std::string const& texto) {
    fs::create_directories(fs::path(fichero).parent_path());
    ASSERT_TRUE(quorv_test::WriteFileBytes(fichero, texto));
  }
  std::vector<std::string> Escanea() {
    std::vector<std::string> nombres;
    TFlashCardFindData datos;
    void* h = PocketSH_FindFirstFlashCard(datos);
    if (h == nullptr) return nombres;
    do {
      nombres.emplace_back(datos.cFileName.c_str());
    } while (PocketSH_FindNextFlashCard(h, datos));
    PocketSH_FindCloseFlashCard(h);
    return nombres;
  }
  std::string raiz_;
};

TEST_F(FlashCardScan, RemovableMountsAreCards) {
  struct Caso {
    char const* mountinfo;
    std::vector<std::string> tarjetas;
  };
  std::string const fijo = "22 1 8:0 / / rw - ext4 /dev/sda rw\n";
  Caso const casos[] = {
      {"", {}},
      {"22 1 8:0 / / rw - ext4 /dev/sda rw\n", {}},
      // A whole removable disk and a partition of one; the blank of a mount point is escaped.
      {"40 22 8:16 / /media/usb rw - vfat /dev/sdb rw\n"
       "41 22 8:17 / /media/My\\040Card rw - vfat /dev/sdb1 rw\n",
       {"media\\usb", "media\\My Card"}},
      // Unknown devices and malformed lines are passed over.
      {"42 22 0:45 / /proc rw - proc proc rw\nbroken line\n", {}},
  };
  for (Caso const& c : casos) {
    Escribe(raiz_ + "/mountinfo", fijo + c.mountinfo);
    EXPECT_EQ(Escanea(), c.tarjetas) << c.mountinfo;
  }
}

TEST_F(FlashCardScan, NoCardGivesNoHandle) {
  Escribe(raiz_ + "/mountinfo", "22 1 8:0 / / rw - ext4 /dev/sda rw\n");
  TFlashCardFindData datos;
  EXPECT_EQ(PocketSH_FindFirstFlashCard(datos), nullptr);
  EXPECT_FALSE(PocketSH_FindNextFlashCard(nullptr, datos));
  PocketSH_FindCloseFlashCard(nullptr);
  // A missing mount table is no card either.
  fs::remove(raiz_ + "/mountinfo");
  EXPECT_EQ(PocketSH_FindFirstFlashCard(datos), nullptr);
}

}  // namespace
