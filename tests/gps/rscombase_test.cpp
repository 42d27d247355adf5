#include "engine/gps/rscombase.h"

#include <gtest/gtest.h>
#include <termios.h>

#include <atomic>
#include <cerrno>
#include <filesystem>
#include <chrono>
#include <string>
#include <thread>

#include "engine/gps/error_pr.h"
#include "engine/gps/puerto_com.h"
#include "platform/file_system.h"
#include "platform/tick_count.h"
#include "tests/gps/par_socat.h"
#include "tests/support/test_env.h"

namespace {

using quorv_test::ParSocat;

// The code of the serial error a call throws, -1 when it throws none.
template <class F>
int Codigo(F&& f, DString* texto = nullptr) {
  try {
    f();
  } catch (TXErrorRScom const& e) {
    if (texto != nullptr) e.Get_Text(*texto);
    return e.Code;
  }
  return -1;
}

std::string Texto(DString const& d, int n) { return std::string(d.c_str(), static_cast<std::size_t>(n)); }

uint32_t Ahora() { return plat::TickCount(); }

TEST(TXErrorRScom, GetTextOverTheCodeTable) {
  struct Caso {
    int32_t code;
    char const* detail;
    uint32_t error;
    char const* texto;
  };
  Caso const casos[] = {
      {2, "PurgeComm 2", 5, "Error de Windows: PurgeComm 2 lasterror= 5"},
      {0, "", 0, "Ya conectado"},
      {1, "", 0, ""},
      {1, "COM7: /x", 2, " COM7: /x lasterror= 2"},
      {3, "", 0, "Error en la recepcion"},
      {4, "", 0, "Error, puerto cerrado!"},
      {5, "", 110, "Error, en la transmision! lasterror= 110"},
      {6, "", 0, "Error default"},
      {-3, "d", 0, "Error default d"},
  };
  for (Caso const& c : casos) {
    DString t("previous text");
    TXErrorRScom(c.code, c.detail, c.error).Get_Text(t);
    EXPECT_STREQ(t.c_str(), c.texto) << "code " << c.code;
  }
}

TEST(TRscombase, PortIdsWithoutDevice) {
  TRscombase ninguno;
  EXPECT_FALSE(ninguno.Open(kPuertoNinguno, true));
  EXPECT_FALSE(ninguno.Connect(kPuertoNinguno, 4800, true));
  EXPECT_FALSE(ninguno.Is_Open());

  TRscombase virtual_;
  EXPECT_TRUE(virtual_.Connect(kPuertoVirtual, 4800, true));
  EXPECT_EQ(virtual_.Port_Id, kPuertoVirtual);
  EXPECT_FALSE(virtual_.Is_Open());
  // Counted as open: writes succeed and go nowhere.
  EXPECT_TRUE(virtual_.Write("$GPGGA\r\n", -1, true));

  TPuertoCom usb;
  EXPECT_TRUE(usb.Open(4800, kPuertoUSB, 4800, TConfigPuerto()));
  EXPECT_EQ(usb.Entry_Port_Id, kPuertoUSB);
  EXPECT_FALSE(usb.Is_Open());

  // A COM outside the fixed table and without an entry in "ports": code 1 naming the missing entry.
  TRscombase sin;
  DString texto;
  EXPECT_EQ(Codigo([&] { sin.Open(40, true); }, &texto), 1);
  EXPECT_NE(std::string(texto.c_str()).find("ports/COM41 is missing"), std::string::npos) << texto.c_str();
  EXPECT_FALSE(sin.Open(40, false));
  EXPECT_FALSE(sin.Is_Open());

  // An entry whose device is no terminal: code 1 with the device in the detail and ENOTTY.
  std::string fichero = quorv_test::TempDir() + "/not_a_tty";
  ASSERT_TRUE(quorv_test::WriteFileBytes(fichero, "x"));
  std::string entrada = quorv_test::Carpeta_Puertos() + "/COM12";
  std::filesystem::remove(entrada);
  std::filesystem::create_symlink(fichero, entrada);
  try {
    sin.Open(11, true);
    ADD_FAILURE() << "a plain file opened as a port";
  } catch (TXErrorRScom const& e) {
    EXPECT_EQ(e.Code, 1);
    EXPECT_EQ(e.System_Error, static_cast<uint32_t>(ENOTTY));
    EXPECT_EQ(std::string(e.Detail.c_str()), "COM12: " + entrada);
  }
  EXPECT_FALSE(sin.Is_Open());
}

TEST(TRscombase, ClosedPortThrowsBeforeTouchingTheDevice) {
  TRscombase p;
  DString texto;
  DString leido;
  EXPECT_EQ(Codigo([&] { p.Read(100, leido, 10, false); }, &texto), 4);
  EXPECT_STREQ(texto.c_str(), "Error, puerto cerrado!");
  EXPECT_EQ(p.Read_Calls, 0);
  EXPECT_EQ(Codigo([&] { p.Write("x", 1, false); }), 4);
  // Close is harmless on a closed port.
  p.Close();
}

TEST(TRscombase, PortIdNamesTheComDevice) {
  // Port id 6 is COM7, -1 is COM0.
  struct Caso {
    int32_t id;
    int com;
  };
  for (Caso c : {Caso{6, 7}, Caso{-1, 0}}) {
    ParSocat par(c.com);
    ASSERT_TRUE(par.Start());
    TRscombase p;
    ASSERT_TRUE(p.Connect(c.id, 9600, true)) << c.id;
    EXPECT_EQ(p.Port_Id, c.id);
    EXPECT_TRUE(p.Write("id", 2, true));
    EXPECT_EQ(par.Lee_Par(2, 2000), "id") << c.id;
  }
}

class PuertoSocat : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(par_.Start());
    ASSERT_TRUE(p_.Connect(kId, 9600, true));
    ASSERT_GE(par_.Par(), 0);
  }

  static constexpr int kCom = 3;
  static constexpr int32_t kId = kCom - 1;
  ParSocat par_{kCom};
  TRscombase p_;
};

TEST_F(PuertoSocat, ConnectSetsTheSpeedAndPassesEveryByteRaw) {
  termios t;
  ASSERT_EQ(tcgetattr(p_.Handle.Fd(), &t), 0);
  EXPECT_EQ(cfgetospeed(&t), static_cast<speed_t>(B9600));
  EXPECT_EQ(t.c_cflag & CSIZE, static_cast<tcflag_t>(CS8));
  EXPECT_EQ(t.c_lflag & (ECHO | ICANON), 0u);
  EXPECT_EQ(p_.Baud_Rate, 9600);
  EXPECT_TRUE(p_.Set_Baud_Rate(115200));
  ASSERT_EQ(tcgetattr(p_.Handle.Fd(), &t), 0);
  EXPECT_EQ(cfgetospeed(&t), static_cast<speed_t>(B115200));

  std::string todos;
  for (int i = 0; i < 256; ++i) todos += static_cast<char>(i);
  // Engine to peer.
  ASSERT_TRUE(p_.Write(todos.data(), 256, true));
  EXPECT_EQ(par_.Lee_Par(256, 2000), todos);
  // Peer to engine.
  ASSERT_TRUE(par_.Escribe_Par(todos));
  DString leido;
  std::string recibido;
  for (int i = 0; i < 10 && recibido.size() < 256; ++i) {
    int32_t n = p_.Read(500, leido, 256 - static_cast<int32_t>(recibido.size()), true);
    ASSERT_GE(n, 0);
    recibido += Texto(leido, n);
  }
  EXPECT_EQ(recibido, todos);
}

TEST_F(PuertoSocat, SecondConnectAndSecondOwnerFail) {
  DString texto;
  EXPECT_EQ(Codigo([&] { p_.Connect(kId, 9600, false); }, &texto), 0);
  EXPECT_STREQ(texto.c_str(), "Ya conectado");
  EXPECT_TRUE(p_.Is_Open());

  TRscombase otro;
  EXPECT_EQ(Codigo([&] { otro.Connect(kId, 9600, true); }), 1);
  EXPECT_FALSE(otro.Connect(kId, 9600, false));
  p_.Close();
  EXPECT_TRUE(otro.Connect(kId, 9600, true));
}

TEST_F(PuertoSocat, ReadEndsAsTheTimeOutsSay) {
  DString leido;
  p_.Set_Char_Timeout(100);
  p_.Setup_Timeouts(true);

  // A silent line: 0 once T has passed. The loop waits T in its only device read; the upper bound
  // allows for a loaded machine.
  uint32_t t0 = Ahora();
  EXPECT_EQ(p_.Read(300, leido, 100, true), 0);
  uint32_t silencio = plat::TickElapsed(t0, Ahora());
  EXPECT_GE(silencio, 299u);
  EXPECT_LT(silencio, 1500u);
  EXPECT_EQ(p_.Read_Calls, 1);

  // M bytes end the read at once, long before T.
  ASSERT_TRUE(par_.Escribe_Par("0123456789"));
  t0 = Ahora();
  EXPECT_EQ(p_.Read(5000, leido, 10, true), 10);
  EXPECT_LT(plat::TickElapsed(t0, Ahora()), 2000u);
  EXPECT_EQ(Texto(leido, 10), "0123456789");
  EXPECT_EQ(leido.c_str()[10], 0);

  // A burst shorter than T: the first device read ends an interval after it, the loop waits T / 2
  // and reads once more, silently.
  ASSERT_TRUE(par_.Escribe_Par("abcde"));
  EXPECT_EQ(p_.Read(400, leido, 100, true), 5);
  EXPECT_EQ(p_.Read_Calls, 2);
  EXPECT_EQ(Texto(leido, 5), "abcde");

  // A burst that lasts past T ends one interval after its last byte, in one device read. The
  // interval (250 ms) is well above the 40 ms between the bytes, so that a loaded machine does not
  // split the burst.
  p_.Set_Char_Timeout(250);
  p_.Setup_Timeouts(true);
  std::thread emisor([&] {
    for (int i = 0; i < 12; ++i) {
      par_.Escribe_Par(std::string(1, static_cast<char>('A' + i)));
      std::this_thread::sleep_for(std::chrono::milliseconds(40));
    }
  });
  t0 = Ahora();
  int32_t n = p_.Read(300, leido, 100, true);
  uint32_t rafaga = plat::TickElapsed(t0, Ahora());
  emisor.join();
  EXPECT_EQ(n, 12);
  EXPECT_EQ(Texto(leido, n > 0 ? n : 0), "ABCDEFGHIJKL");
  EXPECT_EQ(p_.Read_Calls, 1);
  // Last byte at about 440 ms, then the 250 ms interval; a loaded machine may add to both.
  EXPECT_GE(rafaga, 680u);
  EXPECT_LT(rafaga, 2500u);
}

TEST_F(PuertoSocat, WriteToAPeerThatNeverReadsTimesOut) {
  // Far more than the pseudo-terminals and socat buffer between them.
  std::string mucho(8 << 20, 'x');
  uint32_t t0 = Ahora();
  DString texto;
  EXPECT_EQ(Codigo([&] { p_.Write(mucho.data(), static_cast<int32_t>(mucho.size()), true); }, &texto), 5);
  uint32_t t = plat::TickElapsed(t0, Ahora());
  EXPECT_EQ(std::string(texto.c_str()).rfind("Error, en la transmision!", 0), 0u) << texto.c_str();
  // The write constant is 1000 ms.
  EXPECT_GE(t, 990u);
  EXPECT_LT(t, 4000u);
  EXPECT_FALSE(p_.Write(mucho.data(), static_cast<int32_t>(mucho.size()), false));
}

TEST_F(PuertoSocat, PurgeDropsWaitingInput) {
  ASSERT_TRUE(par_.Escribe_Par("waiting"));
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  p_.Purge(true);
  DString leido;
  EXPECT_EQ(p_.Read(200, leido, 100, true), 0);
  // The port still works.
  ASSERT_TRUE(par_.Escribe_Par("after"));
  EXPECT_EQ(p_.Read(1000, leido, 5, true), 5);
}

TEST_F(PuertoSocat, EscapeFunctionsOnAPseudoTerminal) {
  struct Caso {
    int32_t code;
    bool ok;
  };
  // A pseudo-terminal has no modem lines; the break and the flow control work.
  Caso const casos[] = {{3, false}, {4, false}, {5, false}, {6, false}, {8, true}, {9, true},
                        {1, true},  {2, true},  {7, false}, {0, false}, {10, false}};
  for (Caso c : casos) EXPECT_EQ(p_.Escape_Function(c.code), c.ok) << c.code;
  EXPECT_TRUE(p_.Is_Open());
  ASSERT_TRUE(p_.Write("ok", 2, true));
  EXPECT_EQ(par_.Lee_Par(2, 2000), "ok");
}

TEST(TRscombase, PeerThatGoesAwayFailsTheReadAndTheTimeOutsReopen) {
  // The engine log is the common log here, so the reopen's line lands in its file.
  std::string carpeta = quorv_test::NewTempSubdir("reabre");
  TStringNomFitx::Set_Path_de_AppData(plat::InternalName(carpeta.c_str()).c_str());
  TRegistraGPS registro;

  constexpr int kCom = 9;
  ParSocat primero(kCom, 1);
  ASSERT_TRUE(primero.Start());
  TRscombase p;
  ASSERT_TRUE(p.Connect(kCom - 1, 4800, true));
  DString leido;
  // socat ends after a second without traffic: the read that waits meanwhile sees the hang-up.
  EXPECT_EQ(Codigo([&] { p.Read(5000, leido, 100, true); }), 3);
  ASSERT_TRUE(primero.Espera_Fin(3000));
  // Writing to the vanished device fails too.
  EXPECT_EQ(Codigo([&] { p.Write("x", 1, true); }), 5);

  ParSocat segundo(kCom);
  ASSERT_TRUE(segundo.Start());
  uint32_t t0 = Ahora();
  p.Set_Read_Timeout(100);
  uint32_t t = plat::TickElapsed(t0, Ahora());
  // 3 s before the connect and 1 s after it.
  EXPECT_GE(t, 3990u);
  EXPECT_TRUE(p.Is_Open());
  EXPECT_EQ(p.Baud_Rate, 4800);
  ASSERT_TRUE(segundo.Escribe_Par("back"));
  EXPECT_EQ(p.Read(1000, leido, 4, true), 4);
  EXPECT_EQ(Texto(leido, 4), "back");

  std::string log = quorv_test::ReadFileBytes(carpeta + "/quorvgps_log.txt");
  EXPECT_NE(log.find("Reabre en TRscombase::SetTimeOuts_RX"), std::string::npos) << log;
  TStringNomFitx::Set_Path_de_AppData("");
}

TEST(TRscombaseVirtual, ReadsTheDepositedTextOnce) {
  TRscombase p;
  ASSERT_TRUE(p.Connect(kPuertoVirtual, 4800, true));
  DString leido;
  Set_Virtual_Port_Input("$GPGGA,1*00\r\n");
  uint32_t t0 = Ahora();
  EXPECT_EQ(p.Read(0, leido, -1, true), 0);
  EXPECT_LT(plat::TickElapsed(t0, Ahora()), 50u);

  EXPECT_EQ(p.Read(500, leido, -1, true), 13);
  EXPECT_STREQ(leido.c_str(), "$GPGGA,1*00\r\n");
  t0 = Ahora();
  EXPECT_EQ(p.Read(200, leido, -1, true), 0);
  EXPECT_GE(plat::TickElapsed(t0, Ahora()), 199u);

  // At most the asked count per read; the rest waits for the next one.
  Set_Virtual_Port_Input("abcdef");
  EXPECT_EQ(p.Read(500, leido, 4, true), 4);
  EXPECT_STREQ(leido.c_str(), "abcd");
  EXPECT_EQ(p.Read(500, leido, 4, true), 2);
  EXPECT_STREQ(leido.c_str(), "ef");
}

TEST(TRscombaseVirtualThreads, TextDepositedWhileTheReadWaits) {
  TRscombase p;
  ASSERT_TRUE(p.Connect(kPuertoVirtual, 4800, true));
  Set_Virtual_Port_Input("");
  std::thread documento([] {
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    Set_Virtual_Port_Input("$GPRMC\r\n");
  });
  DString leido;
  uint32_t t0 = Ahora();
  int32_t n = p.Read(5000, leido, -1, true);
  uint32_t t = plat::TickElapsed(t0, Ahora());
  documento.join();
  EXPECT_EQ(n, 8);
  EXPECT_STREQ(leido.c_str(), "$GPRMC\r\n");
  EXPECT_LT(t, 4000u);
  EXPECT_EQ(p.Read(150, leido, -1, true), 0);
}

}  // namespace
