#include "engine/gps/protocolo_terminal.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "engine/base/idioma_def_gps.h"

#include "engine/gps/puerto_com.h"
#include "tests/gps/par_socat.h"

namespace {

using quorv_test::ParSocat;

constexpr int kCom = 5;
constexpr int32_t kId = kCom - 1;

std::string Pendiente(TRscombase const& p) { return std::string(p.Pending.c_str(), p.Pending_Length); }

char const kGGA[] = "$GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,*47\r\n";
char const kRMC[] = "$GPRMC,123519,A,4807.038,N,01131.000,E,022.4,084.4,230394,003.1,W*6A\r\n";

TEST(ReadNmeaLine, SentencesCutFromTheStream) {
  ParSocat par(kCom);
  ASSERT_TRUE(par.Start());
  TPuertoCom port;
  ASSERT_TRUE(port.Open(4800, kId, 4800, TConfigPuerto()));
  TProtocoloNMEA nmea;
  DString s;
  int32_t t = 0;
  TErrorPr error;

  std::string rmc(kRMC);
  ASSERT_TRUE(par.Escribe_Par(std::string(kGGA) + rmc.substr(0, 10)));
  int32_t lf = nmea.Read_NMEA_Line(port, s, true, t, error);
  EXPECT_EQ(lf, static_cast<int32_t>(std::strlen(kGGA)) - 1);
  EXPECT_STREQ(s.c_str(), kGGA);
  EXPECT_EQ(Pendiente(port), rmc.substr(0, 10));
  ASSERT_TRUE(par.Escribe_Par(rmc.substr(10)));
  EXPECT_GE(nmea.Read_NMEA_Line(port, s, true, t, error), 0);
  EXPECT_STREQ(s.c_str(), kRMC);
  EXPECT_EQ(Pendiente(port), "");

  // Three "$" before the sentence, junk lines before them: it starts at the last.
  ASSERT_TRUE(par.Escribe_Par(std::string("junk\r\n$$") + "$" + (kGGA + 1)));
  EXPECT_GE(nmea.Read_NMEA_Line(port, s, true, t, error), 0);
  EXPECT_STREQ(s.c_str(), kGGA);

  // Without waiting, one pass: nothing complete, the error left alone.
  error = TErrorPr(true, "before", "");
  ASSERT_TRUE(par.Escribe_Par("$GPGSV,1"));
  EXPECT_EQ(nmea.Read_NMEA_Line(port, s, false, t, error), -1);
  EXPECT_STREQ(error.Message.c_str(), "before");
}

TEST(ReadNmeaLine, NotNmeaAndSilence) {
  ParSocat par(kCom);
  ASSERT_TRUE(par.Start());
  TPuertoCom port;
  ASSERT_TRUE(port.Open(4800, kId, 4800, TConfigPuerto()));
  TProtocoloNMEA nmea;
  DString s;
  int32_t t = 0;
  TErrorPr error;

  std::string basura(150, 'x');
  ASSERT_TRUE(par.Escribe_Par(basura));
  EXPECT_EQ(nmea.Read_NMEA_Line(port, s, true, t, error), -1);
  EXPECT_STREQ(error.Message.c_str(),
               "Error: Receiving no-nmea bytes. Perhaps the GPS is using an other protocol.");
  EXPECT_EQ(std::string(error.Detail.c_str()), basura);
  EXPECT_FALSE(error.Retryable);

  port.Pending_Length = 0;
  port.Pending.Empty();
  EXPECT_EQ(nmea.Read_NMEA_Line(port, s, true, t, error), -1);
  EXPECT_STREQ(error.Message.c_str(), " Error receiving NMEA, no message received! ");
  EXPECT_TRUE(error.Retryable);
  EXPECT_GE(t, 1000);
}

TEST(ReadNmeaLine, VirtualPortSilenceIsAnEmptyRetryableError) {
  TPuertoCom port;
  ASSERT_TRUE(port.Connect(kPuertoVirtual, 4800, true));
  TProtocoloNMEA nmea;
  DString s;
  int32_t t = 0;
  Set_Virtual_Port_Input(kGGA);
  TErrorPr error;
  EXPECT_GE(nmea.Read_NMEA_Line(port, s, true, t, error), 0);
  EXPECT_STREQ(s.c_str(), kGGA);
  Set_Virtual_Port_Input("");
  EXPECT_EQ(nmea.Read_NMEA_Line(port, s, true, t, error), -1);
  EXPECT_TRUE(error.Message.IsEmpty());
  EXPECT_TRUE(error.Retryable);
}

TEST(ReadLine, TerminatorShortReadsAndSilence) {
  ParSocat par(kCom);
  ASSERT_TRUE(par.Start());
  TPuertoCom port;
  ASSERT_TRUE(port.Open(4800, kId, 4800, TConfigPuerto()));
  TProtocoloNMEA nmea;
  DString linea;
  int32_t indice = 0;
  TErrorPr error;

  // A short first read is followed by one more: the line that arrives in two parts is whole.
  ASSERT_TRUE(par.Escribe_Par("abc"));
  std::thread resto([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    par.Escribe_Par("def\nnext");
  });
  EXPECT_TRUE(nmea.Read_Line(port, linea, indice, error, true, 3, 0));
  resto.join();
  EXPECT_STREQ(linea.c_str(), "abcdef");
  EXPECT_EQ(indice, 6);
  EXPECT_EQ(Pendiente(port), "next");
  EXPECT_EQ(nmea.Lines_Read, 1);
  EXPECT_EQ(nmea.Lines_Terminated, 1);

  // Pending bytes without the terminator, then silence: the last byte ends the line.
  EXPECT_TRUE(nmea.Read_Line(port, linea, indice, error, false, 2, 0));
  EXPECT_STREQ(linea.c_str(), "nex");
  EXPECT_EQ(Pendiente(port), "");

  // M empty reads with the report flag.
  EXPECT_FALSE(nmea.Read_Line(port, linea, indice, error, true, 2, 0));
  EXPECT_STREQ(error.Detail.c_str(), " Se han dejado de recibir paquetes");
  EXPECT_STREQ(error.Message.c_str(), TIdiomaDefGPS::Texto('M', 1).c_str());
  EXPECT_TRUE(error.Retryable);
}

}  // namespace
