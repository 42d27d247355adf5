// The GPS port entries and the link's settings of the settings object.

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>

#include "engine/base/configuracion.h"
#include "engine/facade/config.h"

namespace {

TEST(TConfigPuerto, StoredTexts) {
  struct Caso {
    char const* texto;
    bool leido;
    int32_t port, indice, velocidad, aux, out, datum;
    double altura;
    char const* nombre;
    bool geoide;
    int32_t velocidad_aux;
  };
  Caso const casos[] = {
      // 8 words: the index stays, the name stays the default.
      {"1,5,3,9600,-2,-2,0,1.5", true, 5, 3, 9600, -2, -2, 0, 1.5, "NMEA", true, -1},
      {"1,5,3,9600,-2,-2,0,1.5,ignored", true, 5, 3, 9600, -2, -2, 0, 1.5, "NMEA", true, -1},
      // 10 words: the name identifies the protocol, the index becomes 0.
      {"1,-101,3,4800,2,4,7,-12.25,Garmin,0", true, -101, 0, 4800, 2, 4, 7, -12.25, "Garmin", false, -1},
      // 11 words: the auxiliary speed.
      {"1,0,3,4800,2,4,7,0,MLR nmea mode,1,38400", true, 0, 0, 4800, 2, 4, 7, 0, "MLR nmea mode", true, 38400},
      // An empty name keeps the flag in its place, and leaves the index to name the protocol.
      {"1,6,2,-1,-2,-2,0,0.000000,,0,-1", true, 6, 2, -1, -2, -2, 0, 0, "", false, -1},
      // Words that are no numbers read as the C conversions read them.
      {"x,abc,7z,,-2,-2,0,zz", true, 0, 7, 0, -2, -2, 0, 0, "NMEA", true, -1},
      // Fewer than 8 words: unreadable.
      {"1,5,3,9600,-2,-2,0", false, 0, 0, -1, -2, -2, 0, 0, "NMEA", true, -1},
      {"", false, 0, 0, -1, -2, -2, 0, 0, "NMEA", true, -1},
  };
  for (Caso const& c : casos) {
    TConfigPuerto p;
    EXPECT_EQ(p.Lee(c.texto), c.leido) << c.texto;
    EXPECT_EQ(p.Port_Id, c.port) << c.texto;
    EXPECT_EQ(p.Protocol_Index, c.indice) << c.texto;
    EXPECT_EQ(p.Speed, c.velocidad) << c.texto;
    EXPECT_EQ(p.Aux_In_Port, c.aux) << c.texto;
    EXPECT_EQ(p.Out_Port, c.out) << c.texto;
    EXPECT_EQ(p.Datum, c.datum) << c.texto;
    EXPECT_DOUBLE_EQ(p.Altitude_Offset, c.altura) << c.texto;
    EXPECT_STREQ(p.Protocol_Name.c_str(), c.nombre) << c.texto;
    EXPECT_EQ(p.Geoid_Correction, c.geoide) << c.texto;
    EXPECT_EQ(p.Aux_In_Speed, c.velocidad_aux) << c.texto;

    // What is written reads back the same (all 11 words are written), but for the index, which a
    // name replaces.
    DString escrito;
    p.Texto(escrito);
    TConfigPuerto q;
    ASSERT_TRUE(q.Lee(escrito.c_str())) << escrito.c_str();
    if (!p.Protocol_Name.IsEmpty()) p.Protocol_Index = 0;
    DString esperado;
    p.Texto(esperado);
    DString otra_vez;
    q.Texto(otra_vez);
    EXPECT_STREQ(otra_vez.c_str(), esperado.c_str());
    EXPECT_EQ(q.Aux_In_Speed, p.Aux_In_Speed);
    EXPECT_STREQ(q.Protocol_Name.c_str(), p.Protocol_Name.c_str());
  }
  TConfigPuerto nuevo;
  DString texto;
  nuevo.Texto(texto);
  EXPECT_STREQ(texto.c_str(), "1,0,0,-1,-2,-2,0,0.000000,NMEA,1,-1");
}

// A store of its own per test, so that no other test's list shares the file.
class ListaPuertos : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string nombre = std::string("puertos_") + ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".ini";
    almacen_ = new TConfiguracion(nombre.c_str(), TConfiguracion::kModoIni);
    almacen_->Init();
  }
  void TearDown() override { delete almacen_; }

  void Pon(char const* clave, char const* texto) { almacen_->WritePrivateProfileString2("Com", clave, texto); }
  std::string Lee(char const* clave) {
    DString t;
    if (!almacen_->GetPrivateProfileString2(t, "Com", clave)) return "(none)";
    return t.c_str();
  }

  TConfiguracion* almacen_ = nullptr;
};

TEST_F(ListaPuertos, LoadingClampsDropsAndFillsEntryZero) {
  Pon("total_puertos", "7");
  Pon("config0", "1,3,3,4800,-2,-2,0,0.0,NMEA,1");
  Pon("config1", "1,2");
  Pon("config2", "1,-101,0,9600,-2,-2,0,0.0,Garmin,1,-1");
  Pon("config5", "1,7,0,9600,-2,-2,0,0.0,Garmin,1,-1");
  TConfigPuertos lista(almacen_);
  EXPECT_TRUE(lista.Exists(0));
  EXPECT_FALSE(lista.Exists(1));
  EXPECT_TRUE(lista.Exists(2));
  EXPECT_FALSE(lista.Exists(3));
  EXPECT_FALSE(lista.Exists(5));
  TConfigPuerto dos = lista.Get_Port(2);
  EXPECT_EQ(dos.Port_Id, -101);
  EXPECT_EQ(dos.Last_Detected_Port, -101);
  EXPECT_STREQ(dos.Protocol_Name.c_str(), "Garmin");
  EXPECT_EQ(lista.Get_Port(0).Last_Detected_Port, 3);

  lista.Save();
  EXPECT_EQ(Lee("total_puertos"), "4");
  EXPECT_EQ(Lee("config0"), "1,3,0,4800,-2,-2,0,0.000000,NMEA,1,-1");
  EXPECT_EQ(Lee("config1"), "");
  EXPECT_EQ(Lee("config2"), "1,-101,0,9600,-2,-2,0,0.000000,Garmin,1,-1");
  EXPECT_EQ(Lee("config3"), "");

  // Entry 1 missing: Get_Port makes it with the defaults.
  TConfigPuerto uno = lista.Get_Port(1);
  EXPECT_EQ(uno.Port_Id, 0);
  EXPECT_EQ(uno.Speed, -1);
  EXPECT_TRUE(lista.Exists(1));
  // Outside the list: the defaults, nothing made.
  EXPECT_EQ(lista.Get_Port(4).Aux_In_Port, -2);
  EXPECT_FALSE(lista.Exists(4));
  EXPECT_FALSE(lista.Exists(-1));
}

TEST_F(ListaPuertos, ListWithoutEntryZeroAndTheWriteBack) {
  Pon("total_puertos", "2");
  Pon("config0", "not an entry");
  Pon("config1", "1,4,3,4800,-2,-2,0,0.0,NMEA,1");
  TConfigPuertos lista(almacen_);
  ASSERT_TRUE(lista.Exists(0));
  EXPECT_EQ(lista.Get_Port(0).Port_Id, 0);
  EXPECT_STREQ(lista.Get_Port(0).Protocol_Name.c_str(), "NMEA");
  EXPECT_EQ(lista.Get_Port(1).Port_Id, 4);

  // An automatic detection found the receiver on port 6: the entry keeps its port id, the list is
  // saved at once, and the detected port is not stored.
  lista.Set_Last_Detected_Port(1, 6);
  EXPECT_EQ(lista.Get_Port(1).Last_Detected_Port, 6);
  EXPECT_EQ(Lee("total_puertos"), "2");
  EXPECT_EQ(Lee("config1"), "1,4,0,4800,-2,-2,0,0.000000,NMEA,1,-1");
  lista.Load();
  EXPECT_EQ(lista.Get_Port(1).Last_Detected_Port, 4);

  TConfigPuerto cambiado = lista.Get_Port(0);
  cambiado.Port_Id = -104;
  lista.Set_Port(3, cambiado);
  lista.Save();
  EXPECT_EQ(Lee("total_puertos"), "4");
  EXPECT_EQ(Lee("config2"), "");
  EXPECT_EQ(Lee("config3"), "1,-104,0,-1,-2,-2,0,0.000000,NMEA,1,-1");
}

TEST_F(ListaPuertos, EmptyStoreGivesOneDefaultEntry) {
  TConfigPuertos lista(almacen_);
  EXPECT_TRUE(lista.Exists(0));
  EXPECT_FALSE(lista.Exists(1));
  lista.Save();
  EXPECT_EQ(Lee("total_puertos"), "1");
  EXPECT_EQ(Lee("config0"), "1,0,0,-1,-2,-2,0,0.000000,NMEA,1,-1");
}

TEST(TConfigComm, PublishedFromTheTypedSettings) {
  TConfig config;
  config.Init();
  std::shared_ptr<TConfigComm const> defecto = config.Link_Settings();
  EXPECT_EQ(defecto->Comm_Timeout_Chars2, 100);
  EXPECT_EQ(defecto->Comm_NNEA_Timeout, 2000);
  EXPECT_FALSE(defecto->Comm_Register_All);
  EXPECT_EQ(defecto->Comm_Timeout_Garmin, 500);
  EXPECT_TRUE(defecto->Comm_Fast_Garmin);
  EXPECT_EQ(defecto->Last_Autodetect_Protocol, 0);
  EXPECT_TRUE(defecto->Comanda_NMEA_MovingMap.IsEmpty());
  EXPECT_EQ(defecto->Num_Mensajes_NMEA_Error, 50);
  EXPECT_TRUE(defecto->Use_Checksum_NMEA);
  EXPECT_TRUE(defecto->Voice_Message_GPS_Connect);
  EXPECT_FALSE(config.Log_NMEA.load());

  config.Comm_Timeout_Chars2 = 250;
  config.Comanda_NMEA_MovingMap = "RMC";
  config.Use_Checksum_NMEA = false;
  // A copy taken before the refresh stays as it was.
  config.Refresh_Link_Settings();
  std::shared_ptr<TConfigComm const> nuevo = config.Link_Settings();
  EXPECT_EQ(nuevo->Comm_Timeout_Chars2, 250);
  EXPECT_STREQ(nuevo->Comanda_NMEA_MovingMap.c_str(), "RMC");
  EXPECT_FALSE(nuevo->Use_Checksum_NMEA);
  EXPECT_EQ(defecto->Comm_Timeout_Chars2, 100);

  DString guardado;
  ASSERT_TRUE(config.GetPrivateProfileString2(guardado, "Com", "Comm_Timeout_Chars2"));
  EXPECT_STREQ(guardado.c_str(), "250");
}

TEST(TConfigPuertosThreads, SaveOnAWorkerWhileTheUiThreadReads) {
  TConfiguracion almacen("puertos_hilos.ini", TConfiguracion::kModoIni);
  almacen.Init();
  almacen.WritePrivateProfileString2("Com", "total_puertos", "3");
  almacen.WritePrivateProfileString2("Com", "config1", "1,4,3,4800,-2,-2,0,0.0,NMEA,1");
  TConfigPuertos lista(&almacen);
  std::atomic<bool> fin{false};
  std::thread trabajador([&] {
    for (int i = 0; i < 300; ++i) lista.Set_Last_Detected_Port(2, i);
    fin = true;
  });
  int lecturas = 0;
  while (!fin.load()) {
    TConfigPuerto p = lista.Get_Port(1);
    EXPECT_EQ(p.Port_Id, 4);
    EXPECT_TRUE(lista.Exists(0));
    ++lecturas;
  }
  trabajador.join();
  EXPECT_GT(lecturas, 0);
  EXPECT_EQ(lista.Get_Port(2).Last_Detected_Port, 299);
  DString total;
  ASSERT_TRUE(almacen.GetPrivateProfileString2(total, "Com", "total_puertos"));
  EXPECT_STREQ(total.c_str(), "3");
}

}  // namespace

namespace {

TEST(TConfigCommThreads, WorkersTakeTheCopyWhileTheUiThreadRefreshes) {
  TConfig config;
  config.Init();
  std::atomic<bool> fin{false};
  std::thread lector([&] {
    while (!fin.load()) {
      std::shared_ptr<TConfigComm const> v = config.Link_Settings();
      // Every record is whole: the two values were set together.
      EXPECT_EQ(v->Comm_NNEA_Timeout, v->Comm_Timeout_Chars2 == 100 ? 2000 : v->Comm_Timeout_Chars2 * 10);
      (void)config.Log_NMEA.load();
    }
  });
  for (int i = 1; i <= 200; ++i) {
    config.Comm_Timeout_Chars2 = 100 + i;
    config.Comm_NNEA_Timeout = (100 + i) * 10;
    config.Refresh_Link_Settings();
    config.Log_NMEA.store(i % 2 == 0);
  }
  fin = true;
  lector.join();
  EXPECT_EQ(config.Link_Settings()->Comm_Timeout_Chars2, 300);
}

}  // namespace
