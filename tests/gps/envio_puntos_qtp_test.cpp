// The live-tracking position sender: its frame encoders, and its thread against the fake service's
// HTTP server and packet listener.

#include "engine/gps/envio_puntos_qtp.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "engine/base/device_id.h"
#include "engine/facade/config.h"
#include "engine/gps/error_pr.h"
#include "engine/gps/protocolo_kpl.h"
#include "tests/support/servicio_kpl.h"
#include "tests/support/test_env.h"

namespace {

using Sender = TThreadEnvioPuntosQTP;

// `n` records; record i has time t0 + i, and the given position and altitude.
std::vector<uint8_t> Registros(int32_t n, uint32_t t0 = 100, int32_t lat = 4150000, int32_t lon = -212345,
                               int16_t alt = 35) {
  std::vector<uint8_t> r(static_cast<size_t>(n) * Sender::kTamRegistro, 0xEE);
  for (int32_t i = 0; i < n; ++i) {
    uint8_t* p = r.data() + static_cast<size_t>(i) * Sender::kTamRegistro;
    uint32_t const t = t0 + static_cast<uint32_t>(i);
    std::memcpy(p + 4, &t, 4);
    std::memcpy(p + 8, &lon, 4);
    std::memcpy(p + 12, &lat, 4);
    std::memcpy(p + 16, &alt, 2);
  }
  return r;
}

std::string Log_Comun() { return quorv_test::ReadFileBytes(quorv_test::TempDir() + "/quorvgps_log.txt"); }

bool Hasta(std::function<bool()> cond, int ms = 10000) {
  auto const fin = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  while (std::chrono::steady_clock::now() < fin) {
    if (cond()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return cond();
}

TEST(SenderEncoders, TextFramesAsATable) {
  struct Caso {
    std::vector<uint8_t> registros;
    int32_t n;
    char const* trama;
  };
  std::vector<uint8_t> dos = Registros(2, 100, 4150000, -212345, 35);
  std::vector<uint8_t> const bajo = Registros(1, 7, -100, 5, -12);
  dos.insert(dos.end(), bajo.begin(), bajo.end());
  Caso const casos[] = {
      {Registros(1), 1, "dtp=00000000120000000100N4150000W00212345+0035"},
      {dos, 3,
       "dtp=00000000120000000100N4150000W00212345+0035|00000000120000000101N4150000W00212345+0035|"
       "00000000120000000007S0000100E00000005-012|"},
  };
  for (Caso const& c : casos) {
    EXPECT_STREQ(Sender::Encode_Position_Report_Text(c.registros.data(), c.n, 12).c_str(), c.trama);
  }
}

TEST(SenderEncoders, BinaryPacketsAndTheirLimits) {
  uint8_t paquete[Sender::kTamMaxPaquete];
  int32_t largo = 0;
  DString error;
  std::vector<uint8_t> uno = Registros(1, 0x01020304, -2, 0x0A0B0C0D, -3);
  ASSERT_TRUE(Sender::Encode_Position_Packet(uno.data(), 1, 0x11223344, paquete, largo, 2, error));
  std::vector<uint8_t> const esperado = {0x01, 0x00, 19,   0x02, 0x11, 0x22, 0x33, 0x44, 0x01, 0x02, 0x03, 0x04,
                                         0xFF, 0xFF, 0xFF, 0xFE, 0x0A, 0x0B, 0x0C, 0x0D, 0xFF, 0xFD};
  ASSERT_EQ(largo, 24);
  EXPECT_EQ(std::vector<uint8_t>(paquete, paquete + 22), esperado);
  uint8_t x = 0;
  for (int i = 1; i <= 21; ++i) x ^= paquete[i];
  EXPECT_EQ(paquete[22], x);
  EXPECT_EQ(paquete[23], 0x0F);

  struct Caso {
    int32_t n;
    bool ok;
    char const* error;
  };
  std::vector<uint8_t> const muchos = Registros(73);
  for (Caso const c : {Caso{0, false, "Information without localization data"}, Caso{72, true, ""},
                       Caso{73, false, "Maximum paquet size overflow."}, Caso{-1, false, "Information without localization data"}}) {
    error = "";
    EXPECT_EQ(Sender::Encode_Position_Packet(muchos.data(), c.n, 1, paquete, largo, 2, error), c.ok) << c.n;
    EXPECT_STREQ(error.c_str(), c.error);
    if (c.ok) {
      EXPECT_EQ(largo, 14 * c.n + 10);
    }
  }
  uint8_t bytes[] = {1, 2, 3};
  Sender::Reverse_Bytes(bytes, 3);
  EXPECT_EQ(bytes[0], 3);
  EXPECT_EQ(bytes[2], 1);
}

TEST(SenderEncoders, DegreesToE5TruncatesTowardZero) {
  struct Caso {
    double grados;
    int32_t e5;
  };
  for (Caso const c : {Caso{41.5, 4150000}, Caso{1.234569, 123456}, Caso{-1.234569, -123456}, Caso{-0.000009, 0},
                       Caso{179.999999, 17999999}}) {
    EXPECT_EQ(Sender::Degrees_To_E5(c.grados), c.e5) << c.grados;
  }
}

TEST(SenderSettings, TheClampsAreStoredBackWhenTheRecordIsBuilt) {
  TConfig& c = TConfig::Global();
  c.GPRS_Sending_PointsPerPacket = 100;
  c.GPRS_Kbyte_reconnect = 5000;
  c.Refresh_Link_Settings();
  EXPECT_EQ(c.Link_Settings()->GPRS_Sending_PointsPerPacket, 70);
  EXPECT_EQ(c.Link_Settings()->GPRS_Kbyte_reconnect, 1000);
  DString texto;
  ASSERT_TRUE(c.GetPrivateProfileString2(texto, "GPRS", "GPRS_Sending_PointsPerPacket"));
  EXPECT_STREQ(texto.c_str(), "70");
  ASSERT_TRUE(c.GetPrivateProfileString2(texto, "GPRS", "GPRS_Kbyte_reconnect"));
  EXPECT_STREQ(texto.c_str(), "1000");
  c.GPRS_Sending_PointsPerPacket = 4;
  c.GPRS_Kbyte_reconnect = 500;
  c.Set_Link_Settings(TConfigComm());
}

class SenderThreads : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(servicio_.Ok());
    Ajusta(0);
    TConfig::Global().GPRS_Sending_Enabled = true;
  }
  void TearDown() override { TConfig::Global().Set_Link_Settings(TConfigComm()); }
  void Ajusta(int32_t web, int32_t timing = 30) {
    TConfigComm v;
    v.GPRS_Server_Host = servicio_.Http_Host().c_str();
    v.Server_Name_Packets = servicio_.Tcp_Host().c_str();
    v.GPRS_Import_Host = servicio_.Http_Host().c_str();
    v.GPRS_Envia_por_web = web;
    v.GPRS_Sending_Timing = timing;
    TConfig::Global().Set_Link_Settings(v);
  }
  void Guion(std::string const& login, std::string const& tcp) {
    servicio_.Script("{\"http\":{\"/loginbroad.php\":[" + login + "],\"/importtxt.php\":[{\"body\":\"OK\"}]},\"tcp\":[" +
                     tcp + "]}");
  }
  quorv_test::ServicioKpl servicio_{quorv_test::NewTempSubdir("kpl_envio")};
  // The engine log of this test, whatever earlier tests did with theirs.
  TRegistraGPS registro_;
};

TEST_F(SenderThreads, LoginAnswersAsATable) {
  struct Caso {
    char const* respuesta;
    bool falla;
    uint32_t numero;
    char const* error;
  };
  Caso const casos[] = {
      {"{\"body\":\"STATUS=OK&imei=77\"}", false, 77, ""},
      {"{\"body\":\"ERROR=bad user\"}", true, 0, "QTP sending err: bad user"},
      {"{\"body\":\"\"}", true, 0, "QTP sending err: Error parsing QuorvGPS login."},
      {"{\"body\":\"STATUS=OK&imei=0\"}", true, 0, "QTP sending err: Error parsing QuorvGPS login."},
      {"{\"body\":\"STATUS=OK&imei=4294967296\"}", true, 0, "QTP sending err: Error parsing QuorvGPS login."},
      {"{\"body\":\"STATUS=OK&id=5\"}", false, 0, ""},
  };
  for (Caso const& c : casos) {
    SCOPED_TRACE(c.respuesta);
    Guion(c.respuesta, "{\"body\":\"ACK\"}");
    TConfig::Global().GPRS_Sending_Enabled = true;
    size_t const logins = servicio_.Lines("HTTP GET /loginbroad.php").size();
    Sender s;
    std::vector<uint8_t> r = Registros(1);
    s.Envia(r.data(), 1);
    if (c.falla) {
      ASSERT_TRUE(Hasta([&] { return s.Finished(); }));
      EXPECT_TRUE(s.Failed());
      EXPECT_STREQ(s.Error_Text().c_str(), c.error);
      EXPECT_STREQ(s.Status().c_str(), "Log Err.");
      EXPECT_FALSE(TConfig::Global().GPRS_Sending_Enabled.load());
      continue;
    }
    if (c.numero != 0) {
      ASSERT_TRUE(Hasta([&] { return s.Status() == "Ok"; }));
      EXPECT_EQ(s.Device_Number(), c.numero);
      continue;
    }
    // Accepted without a number: the next wake-up logs in again.
    ASSERT_TRUE(Hasta([&] { return servicio_.Lines("HTTP GET /loginbroad.php").size() == logins + 1; }));
    EXPECT_FALSE(s.Failed());
    s.Envia(r.data(), 1);
    EXPECT_TRUE(Hasta([&] { return servicio_.Lines("HTTP GET /loginbroad.php").size() == logins + 2; }));
    EXPECT_EQ(s.Device_Number(), 0u);
  }
  DString id;
  GetDeviceUniqueId(id);
  EXPECT_EQ(servicio_.Lines("HTTP GET /loginbroad.php").front(),
            std::string("?") + KPL_Encode_Value(id.c_str()).c_str() + " HTTP/1.1");
}

TEST_F(SenderThreads, ASendAnsweredEmptiesTheQueueAndOneUnansweredKeepsIt) {
  Guion("{\"body\":\"STATUS=OK&imei=77\"}", "{\"body\":\"ACK\",\"delay\":0.5}");
  Sender s;
  std::vector<uint8_t> r = Registros(3);
  s.Envia(r.data(), 3);
  ASSERT_TRUE(Hasta([&] { return std::string(s.Status().c_str()).rfind("Snd:", 0) == 0; }));
  EXPECT_FALSE(s.Is_Time_To_Send());
  // Queued during the send: they stay.
  std::vector<uint8_t> mas = Registros(2, 500);
  s.Envia(mas.data(), 2);
  ASSERT_TRUE(Hasta([&] { return s.Status() == "Ok" && s.Queued() == 0; }));
  auto tcp = servicio_.Lines("TCP ok ");
  ASSERT_GE(tcp.size(), 1u);
  EXPECT_EQ(tcp[0].rfind("len=47 kind=2 dev=77 n=3 100,4150000,-212345,35 101,", 0), 0u) << tcp[0];

  Guion("{\"body\":\"STATUS=OK&imei=77\"}", "{\"close\":true}");
  std::string const log_antes = Log_Comun();
  s.Envia(r.data(), 1);
  ASSERT_TRUE(Hasta([&] { return s.Status() == "Err"; }));
  EXPECT_STREQ(s.Error_Text().c_str(), "socket error: buf=0");
  EXPECT_EQ(s.Queued(), 1);
  EXPECT_EQ(s.Failure_Count(), 1);
  EXPECT_FALSE(s.Failed());
  EXPECT_TRUE(Hasta([&] { return Log_Comun().substr(log_antes.size()).find("Tcp error: socket error: buf=0") != std::string::npos; }));
}

TEST_F(SenderThreads, ABacklogGoesInFramesOfSeventyAndTheQueueKeepsTheNewest999) {
  Guion("{\"body\":\"STATUS=OK&imei=9\"}", "{\"body\":\"ACK\"}");
  // The thread starts with the first Envia; the first wake-up logs in and sends it all.
  Sender s;
  std::vector<uint8_t> r = Registros(150);
  s.Envia(r.data(), 150);
  ASSERT_TRUE(Hasta([&] { return servicio_.Lines("TCP ok ").size() == 3 && s.Queued() == 0; }));
  auto tcp = servicio_.Lines("TCP ok ");
  EXPECT_NE(tcp[0].find(" n=70 100,"), std::string::npos);
  EXPECT_NE(tcp[1].find(" n=70 170,"), std::string::npos);
  EXPECT_NE(tcp[2].find(" n=10 240,"), std::string::npos);

  // A sender that cannot send (no packet host) keeps its queue.
  TConfigComm v = *TConfig::Global().Link_Settings();
  v.Server_Name_Packets = "";
  TConfig::Global().Set_Link_Settings(v);
  std::vector<uint8_t> viejos = Registros(996, 1000);
  s.Envia(viejos.data(), 996);
  ASSERT_TRUE(Hasta([&] { return s.Status() == "Err"; }));
  std::vector<uint8_t> nuevos = Registros(5, 5000);
  s.Envia(nuevos.data(), 5);
  EXPECT_EQ(s.Queued(), 999);
  // The wake-up of these fails at once (no host, no network); then the host comes back.
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  Ajusta(0);
  std::vector<uint8_t> uno = Registros(1, 9000);
  size_t const antes = servicio_.Lines("TCP ok ").size();
  s.Envia(uno.data(), 1);
  ASSERT_TRUE(Hasta([&] { return s.Queued() == 0 && s.Status() == "Ok"; }, 20000));
  tcp = servicio_.Lines("TCP ok ");
  ASSERT_EQ(tcp.size() - antes, 15u);
  // The oldest two of the 996 went, so the first frame begins at the third.
  EXPECT_NE(tcp[antes].find(" n=70 1003,"), std::string::npos) << tcp[antes];
  EXPECT_NE(tcp.back().find(" n=19 "), std::string::npos) << tcp.back();
  EXPECT_NE(tcp.back().find(" 5000,"), std::string::npos) << tcp.back();
  EXPECT_NE(tcp.back().find(" 9000,"), std::string::npos) << tcp.back();
}

TEST_F(SenderThreads, TextModeSendsTheFrameToTheImportHost) {
  Ajusta(1);
  Guion("{\"body\":\"STATUS=OK&imei=12\"}", "{\"body\":\"ACK\"}");
  Sender s;
  std::vector<uint8_t> r = Registros(1);
  s.Envia(r.data(), 1);
  ASSERT_TRUE(Hasta([&] { return s.Status() == "Ok"; }));
  auto web = servicio_.Lines("HTTP GET /importtxt.php");
  ASSERT_EQ(web.size(), 1u);
  EXPECT_EQ(web[0], "?dtp=00000000120000000100N4150000W00212345+0035 HTTP/1.1");
  EXPECT_TRUE(servicio_.Lines("TCP ").empty());
}

TEST_F(SenderThreads, TimeToSendAndTheStatusText) {
  Guion("{\"body\":\"STATUS=OK&imei=12\"}", "{\"body\":\"ACK\"}");
  Sender s;
  DString t;
  s.Get_Status_Text(t);
  EXPECT_STREQ(t.c_str(), "Off");
  EXPECT_TRUE(s.Is_Time_To_Send());
  std::vector<uint8_t> r = Registros(1);
  s.Envia(r.data(), 1);
  ASSERT_TRUE(Hasta([&] { return s.Status() == "Ok"; }));
  ASSERT_TRUE(Hasta([&] { return !s.Is_Time_To_Send(); }));
  s.Get_Status_Text(t);
  std::string const texto = t.c_str();
  // 30 s after a send that just ended: "Ok 29" or "Ok 30".
  EXPECT_TRUE(texto == "Ok 29" || texto == "Ok 30") << texto;
}

TEST_F(SenderThreads, AnEmptyHostFailsTheLogin) {
  TConfig::Global().Set_Link_Settings(TConfigComm());
  Sender s;
  std::vector<uint8_t> r = Registros(1);
  s.Envia(r.data(), 1);
  ASSERT_TRUE(Hasta([&] { return s.Finished(); }));
  EXPECT_STREQ(s.Error_Text().c_str(), "QTP sending err: No live-tracking server configured");
  EXPECT_TRUE(s.Failed());
  EXPECT_FALSE(TConfig::Global().GPRS_Sending_Enabled.load());
}

TEST_F(SenderThreads, DeletingTheSenderWhileItWaitsOnASilentServiceReturnsWithinASecond) {
  for (bool tcp : {true, false}) {
    SCOPED_TRACE(tcp);
    if (tcp) {
      Guion("{\"body\":\"STATUS=OK&imei=12\"}", "{\"silent\":true}");
    } else {
      Guion("{\"silent\":true}", "{\"body\":\"ACK\"}");
    }
    auto* s = new Sender();
    std::vector<uint8_t> r = Registros(1);
    s->Envia(r.data(), 1);
    ASSERT_TRUE(Hasta([&] {
      return tcp ? s->Status() == "Snd:1" && servicio_.Lines("TCP ok ").size() >= 1 : s->Status() == "Log..";
    }));
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    auto const t0 = std::chrono::steady_clock::now();
    delete s;
    EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::seconds(1));
  }
}

TEST_F(SenderThreads, TheCallersOfTheUiThreadRunAgainstTheThread) {
  Guion("{\"body\":\"STATUS=OK&imei=12\"}", "{\"body\":\"ACK\"}");
  Sender s;
  Sender::Set_Instance(&s);
  std::vector<uint8_t> r = Registros(3);
  for (int i = 0; i < 40; ++i) {
    s.Envia(r.data(), 3);
    s.Is_Time_To_Send();
    DString t;
    s.Get_Status_Text(t);
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  EXPECT_TRUE(Hasta([&] { return s.Queued() == 0; }));
  EXPECT_EQ(Sender::Instance(), &s);
}

}  // namespace
