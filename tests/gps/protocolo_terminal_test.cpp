/*
 * Runs the NMEA protocol over pseudo-terminal pairs and the virtual port: cutting sentences out of
 * a byte stream, connecting, taking a fix and logging. A test writes on the peer's side, lets the
 * protocol read through a TPuertoCom, and then checks the result, the error record and the bytes
 * left in Pending. Those leftovers pass from one call to the next on the same port, so the steps
 * inside a test depend on their order. Link settings and the log file are shared by the whole
 * process, so the tests that change the settings put the defaults back, and those that read the
 * log delete it first.
 */
#include "engine/gps/protocolo_terminal.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "engine/base/idioma_def_gps.h"
#include "engine/base/monitor_proc.h"
#include "engine/gps/error_pr.h"
#include "engine/facade/datos_gps_actual.h"
#include "engine/gps/puerto_com.h"
#include "tests/gps/evento_gps_doble.h"
#include "tests/gps/par_socat.h"
#include "tests/gps/sentencias_nmea.h"
#include "tests/support/test_env.h"

namespace {

using quorv_test::Con_Checksum;
using quorv_test::EventoGPSDoble;
using quorv_test::ParSocat;

// The pair is created with the port number, while Open expects it less one.
constexpr int kCom = 5;
constexpr int32_t kId = kCom - 1;

// Uses Pending_Length and not the end of the C string, because pending bytes may hold a zero that
// would cut the comparison short.
std::string Pendiente(TRscombase const& p) { return std::string(p.Pending.c_str(), p.Pending_Length); }

char const kGGA[] = "$GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,*47\r\n";
char const kTextoNoNmeaEsperado[] =
    "Error: Receiving no-nmea bytes. Perhaps the GPS is using an other protocol.";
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
  // The first ten bytes of the next sentence come in the same write, so the reader has to stop at
  // the line feed and keep them for the next call.
  ASSERT_TRUE(par.Escribe_Par(std::string(kGGA) + rmc.substr(0, 10)));
  int32_t lf = nmea.Read_NMEA_Line(port, s, true, t, error);
  // The result is the index of the line feed within the sentence, hence the length less one. The
  // carriage return and line feed stay in the text.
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

  // Pending bytes that begin with a 0 byte (line noise) are kept: the sentence after them is whole.
  ASSERT_TRUE(par.Escribe_Par(std::string(kGGA) + std::string(1, '\0') + rmc.substr(0, 10)));
  EXPECT_GE(nmea.Read_NMEA_Line(port, s, true, t, error), 0);
  EXPECT_STREQ(s.c_str(), kGGA);
  EXPECT_EQ(Pendiente(port), std::string(1, '\0') + rmc.substr(0, 10));
  ASSERT_TRUE(par.Escribe_Par(rmc.substr(10)));
  EXPECT_GE(nmea.Read_NMEA_Line(port, s, true, t, error), 0);
  EXPECT_STREQ(s.c_str(), kRMC);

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

  // 150 bytes with no "$" among them. The error must hand all of them back in Detail, and it is
  // not retryable, since repeating the read would not change the protocol in use.
  std::string basura(150, 'x');
  ASSERT_TRUE(par.Escribe_Par(basura));
  EXPECT_EQ(nmea.Read_NMEA_Line(port, s, true, t, error), -1);
  EXPECT_STREQ(error.Message.c_str(),
               "Error: Receiving no-nmea bytes. Perhaps the GPS is using an other protocol.");
  EXPECT_EQ(std::string(error.Detail.c_str()), basura);
  EXPECT_FALSE(error.Retryable);

  // Bytes still pending would count again as not being NMEA and hide the silence tested next. The
  // length and the text are separate fields, so both are cleared.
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
  // The input of the virtual port is set through a free function, not through the port object, so
  // it is shared state. Leaving it empty at the end keeps the sentence from reaching another test.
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
  // The second half arrives 100 ms after the first, while Read_Line is already waiting. The thread
  // uses the pair by reference, so it is joined before anything else is written.
  std::thread resto([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    par.Escribe_Par("def\nnext");
  });
  EXPECT_TRUE(nmea.Read_Line(port, linea, indice, error, true, 3, 0));
  resto.join();
  EXPECT_STREQ(linea.c_str(), "abcdef");
  // The index is that of the line feed, which is not part of the line: six characters, index 6.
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

// The log has one fixed path in the temporary directory, so text from an earlier test would still
// be there unless it is removed first.
std::string Fichero_Log() { return quorv_test::TempDir() + "/quorvgps_log.txt"; }

struct Conexion {
  bool ok;
  TErrorPr error;
};

// The error record is new in each call, so an empty message afterwards means that this connection
// reported nothing. By default there is no cancel flag and the connection keeps trying.
Conexion Conecta(TProtocolo_Terminal& p, TPuertoCom& port, EventoGPSDoble* evento, int32_t operacion,
                 TCancelFlag cancel = nullptr, bool seguir = true) {
  Conexion c;
  DString nombre;
  int32_t producto = 0;
  DString* textos[3] = {nullptr, nullptr, nullptr};
  c.ok = p.ConectaP(evento, port, nombre, cancel, producto, operacion, textos, seguir, c.error);
  return c;
}

TEST(TerminalConectaP, BytesStartCharacterAndSendOnlyOperations) {
  ParSocat par(kCom);
  ASSERT_TRUE(par.Start());
  TPuertoCom port;
  ASSERT_TRUE(port.Open(4800, kId, 4800, TConfigPuerto()));
  TProtocoloNMEA nmea;
  EventoGPSDoble evento;

  // Bytes before the "$" are dropped; what is left stays for the first reading.
  ASSERT_TRUE(par.Escribe_Par(std::string("ab") + kGGA));
  Conexion c = Conecta(nmea, port, &evento, 14);
  EXPECT_TRUE(c.ok);
  // Connecting only looks for the "$". The whole sentence has to stay pending, or the first
  // reading would lose a position.
  EXPECT_EQ(Pendiente(port), kGGA);

  // 99 bytes without "$" are dropped and the wait goes on; the sentence that follows connects.
  ASSERT_TRUE(par.Escribe_Par(std::string(99, 'x')));
  // 700 ms cover two whole silent reads of 300 ms but end before the fourth, the first that posts
  // a warning. The queue is therefore still empty when it is checked further down.
  std::thread tarde([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(700));
    par.Escribe_Par(kRMC);
  });
  c = Conecta(nmea, port, &evento, 14);
  tarde.join();
  EXPECT_TRUE(c.ok);
  EXPECT_TRUE(c.error.Message.IsEmpty());
  // The GGA sentence left by the previous connection is gone: ConectaP drops old pending bytes
  // before it waits. Otherwise that "$" would have connected at once.
  EXPECT_EQ(Pendiente(port), kRMC);

  // 100 bytes without "$" leave the not-NMEA text, not retryable, and the bytes for the reading.
  ASSERT_TRUE(par.Escribe_Par(std::string(100, 'x')));
  c = Conecta(nmea, port, &evento, 14);
  EXPECT_TRUE(c.ok);
  EXPECT_STREQ(c.error.Message.c_str(), kTextoNoNmeaEsperado);
  EXPECT_FALSE(c.error.Retryable);
  EXPECT_EQ(Pendiente(port), std::string(100, 'x'));
  EXPECT_TRUE(evento.Take_All().empty());

  // The operations that only send connect at once, even on a port that cannot be read; the others
  // report the failure caught while waiting.
  TPuertoCom cerrado;
  for (int32_t op : {1, 3, 6, 15}) {
    // Old bytes are planted to show that even an operation that reads nothing clears them on
    // connecting.
    cerrado.Pending = "old";
    cerrado.Pending_Length = 3;
    c = Conecta(nmea, cerrado, &evento, op);
    EXPECT_TRUE(c.ok) << op;
    EXPECT_EQ(cerrado.Pending_Length, 0) << op;
  }
  c = Conecta(nmea, cerrado, &evento, 14);
  EXPECT_FALSE(c.ok);
  EXPECT_STREQ(c.error.Message.c_str(), "Undeferror en TProtocolo_Terminal::ConectaP, tr=2");
}

TEST(TerminalConectaP, SilentPortWarnsOnTheFourthToSixthReadAndCancels) {
  ParSocat par(kCom);
  ASSERT_TRUE(par.Start());
  TPuertoCom port;
  ASSERT_TRUE(port.Open(4800, kId, 4800, TConfigPuerto()));
  int32_t estado = 7;
  port.Status_Target = &estado;
  TProtocoloNMEA nmea;
  EventoGPSDoble evento;
  std::atomic<int32_t> stop{0};
  // Eight silent reads of 300 ms, then the cancel.
  std::thread cancela([&] {
    // Eight reads of 300 ms take 2400 ms, so the cancel at 2500 ms falls in the ninth. A much
    // shorter delay could end the wait before the sixth read and its warning.
    std::this_thread::sleep_for(std::chrono::milliseconds(2500));
    stop = 1;
  });
  Conexion c = Conecta(nmea, port, &evento, 14, &stop);
  cancela.join();
  EXPECT_FALSE(c.ok);
  EXPECT_STREQ(c.error.Message.c_str(), TIdiomaDefGPS::Texto('M', 8).c_str());
  EXPECT_FALSE(c.error.Retryable);
  EXPECT_EQ(estado, 0);
  std::vector<quorv_test::MensajeGPS> mensajes = evento.Take_All();
  // Reads four, five and six post one message each. The seventh and eighth are just as silent but
  // post nothing, so a long silence does not flood the window.
  ASSERT_EQ(mensajes.size(), 3u);
  for (auto const& m : mensajes) {
    EXPECT_EQ(m.message, kMensajeEstadoLectura);
    EXPECT_EQ(m.w_param, 4u);
  }
}

// Writes the lines 30 ms apart, as a receiver sends them.
void Pausado(ParSocat& par, std::vector<std::string> const& lineas) {
  for (std::string const& l : lineas) {
    par.Escribe_Par(l);
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
  }
}

TEST(TerminalPreguntaDatos, FixFromAPacedStreamWithAuxiliaryAndForwardingPorts) {
  ParSocat par(kCom), aux(6), salida(7);
  ASSERT_TRUE(par.Start());
  ASSERT_TRUE(aux.Start());
  ASSERT_TRUE(salida.Start());
  TConfigPuerto entrada;
  // These two fields are also one less than the port number: 5 leads to the pair made with 6, and
  // 6 to the one made with 7.
  entrada.Aux_In_Port = 5;
  entrada.Out_Port = 6;
  TPuertoCom port;
  ASSERT_TRUE(port.Open(4800, kId, 4800, entrada));
  ASSERT_NE(port.Aux_In, nullptr);
  ASSERT_NE(port.Out, nullptr);
  TProtocoloNMEA nmea;
  TListaDatosGPS fixes;
  TErrorPr error;

  // The instruments' sentence waits on the auxiliary port before the receiver's lines come.
  ASSERT_TRUE(aux.Escribe_Par(Con_Checksum("IIMTW,17.5,C")));
  // Gives the auxiliary sentence time to arrive, so that it is already waiting when the reading
  // starts.
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  std::string gsv = Con_Checksum("GPGSV,1,1,01,07,79,048,42");
  std::string gga = Con_Checksum("GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,");
  // The GSV sentence comes first and has no position, so the reading must go past it and end at
  // the GGA.
  std::thread receptor([&] { Pausado(par, {gsv, gga}); });
  bool ok = nmea.Pregunta_Datos_Actual(fixes, port, nullptr, 0, error, 0);
  receptor.join();
  ASSERT_TRUE(ok) << error.Message.c_str();
  TDatosGPSActual const& fix = fixes[0];
  EXPECT_TRUE(fix.Position_Valid);
  EXPECT_EQ(fix.Status, 1);
  EXPECT_STREQ(fix.Source_Name.c_str(), "NMEA");
  EXPECT_EQ(fix.Satellites, 8);
  TPuntoGrados g;
  fix.Position.Get_Grados(g);
  // NMEA packs degrees and minutes together: 4807.038 is 48 degrees and 7.038 minutes, and 7.038 /
  // 60 is 0.1173. In the same way 01131.000 is 11 + 31 / 60.
  EXPECT_NEAR(g.lat, 48.1173, 1e-6);
  EXPECT_NEAR(g.lon, 11.516666, 1e-6);
  EXPECT_TRUE(fix.Water_Temperature_Valid);
  // The sentence gives Celsius and the fix keeps kelvin, so 17.5 is stored as 290.65.
  EXPECT_NEAR(fix.Water_Temperature, 17.5 + 273.15, 0.01);
  // Every main line is forwarded as it came.
  EXPECT_EQ(salida.Lee_Par(gsv.size() + gga.size(), 2000), gsv + gga);
}

TEST(TerminalPreguntaDatos, SentencesWithoutPositionEndTheReading) {
  TConfigComm valores;
  // The limit is set to four, the number of ZDA sentences sent ahead of the GGA. The reading gives
  // up at the fourth and never reaches the position.
  valores.Num_Mensajes_NMEA_Error = 4;
  TConfig::Global().Set_Link_Settings(valores);
  ParSocat par(kCom);
  ASSERT_TRUE(par.Start());
  TPuertoCom port;
  ASSERT_TRUE(port.Open(4800, kId, 4800, TConfigPuerto()));
  TProtocoloNMEA nmea;
  // Set to false so that the true found after the failed reading must come from it. The failure
  // lets GLL sentences in, and the next GGA position shuts them out again.
  nmea.Estado.Accept_GLL = false;
  TListaDatosGPS fixes;
  TErrorPr error;
  std::string zda = Con_Checksum("GPZDA,201530.00,04,07,2002,00,00");
  ASSERT_TRUE(par.Escribe_Par(zda + zda + zda + zda + kGGA));
  EXPECT_FALSE(nmea.Pregunta_Datos_Actual(fixes, port, nullptr, 0, error, 0));
  EXPECT_STREQ(error.Message.c_str(), "No se reciben mensajes NMEA de posicion");
  EXPECT_TRUE(error.Retryable);
  EXPECT_TRUE(nmea.Estado.Accept_GLL);
  EXPECT_EQ(fixes[0].Status, 0);
  // The position that followed is the next reading's.
  EXPECT_TRUE(nmea.Pregunta_Datos_Actual(fixes, port, nullptr, 0, error, 0));
  EXPECT_FALSE(nmea.Estado.Accept_GLL);

  // A cancelled progress ends the reading with text 8.
  TMonitorProc progreso;
  // Cancelled before the reading starts, so the ZDA sentence waiting on the port cannot lead to
  // any other result.
  progreso.Cancelar();
  ASSERT_TRUE(par.Escribe_Par(zda));
  EXPECT_FALSE(nmea.Pregunta_Datos_Actual(fixes, port, &progreso, 0, error, 0));
  EXPECT_STREQ(error.Message.c_str(), TIdiomaDefGPS::Texto('M', 8).c_str());
  // The settings are global, and a limit of four would change the readings of later tests.
  TConfig::Global().Set_Link_Settings(TConfigComm());
}

TEST(ReadLineLogged, SecondTryAndTheLogOfEveryLine) {
  TConfigComm valores;
  valores.Comm_Register_All = true;
  TConfig::Global().Set_Link_Settings(valores);
  std::remove(Fichero_Log().c_str());
  DString linea;
  {
    // The recorder has to exist while the lines are read, and the block ends its life before the
    // log is read back below.
    TRegistraGPS registro;
    ParSocat par(kCom);
    ASSERT_TRUE(par.Start());
    TPuertoCom port;
    ASSERT_TRUE(port.Open(4800, kId, 4800, TConfigPuerto()));
    TProtocoloNMEA nmea;
    int32_t indice = 0;
    TErrorPr error;
    // The first line has no "$". With the last argument true, such a line is set aside and a
    // second one is read; with false, as for "plain" below, the line is accepted as it comes.
    ASSERT_TRUE(par.Escribe_Par("PMLR noise\n$PMLR,answer\n"));
    EXPECT_TRUE(nmea.Read_Line_Logged(port, linea, indice, error, true, 2, 0, true));
    EXPECT_STREQ(linea.c_str(), "$PMLR,answer");
    ASSERT_TRUE(par.Escribe_Par("plain\n"));
    EXPECT_TRUE(nmea.Read_Line_Logged(port, linea, indice, error, true, 2, 0, false));
    EXPECT_STREQ(linea.c_str(), "plain");
  }
  TConfig::Global().Set_Link_Settings(TConfigComm());
  std::string log = quorv_test::ReadFileBytes(Fichero_Log());
  EXPECT_NE(log.find("$PMLR,answer"), std::string::npos);
  EXPECT_NE(log.find("plain"), std::string::npos);
}

TEST(ReadNmeaLine, NotNmeaBytesAreLoggedWithTheirAt) {
  std::remove(Fichero_Log().c_str());
  {
    TRegistraGPS registro;
    ParSocat par(kCom);
    ASSERT_TRUE(par.Start());
    TPuertoCom port;
    ASSERT_TRUE(port.Open(4800, kId, 4800, TConfigPuerto()));
    TProtocoloNMEA nmea;
    DString s;
    int32_t t = 0;
    TErrorPr error;
    ASSERT_TRUE(par.Escribe_Par(std::string(150, 'q')));
    EXPECT_EQ(nmea.Read_NMEA_Line(port, s, true, t, error), -1);
  }
  std::string log = quorv_test::ReadFileBytes(Fichero_Log());
  // Message, bytes and "@" must follow one another in the log with nothing between them, so one
  // search checks both the content and the order.
  EXPECT_NE(log.find(std::string(kTextoNoNmeaEsperado) + std::string(150, 'q') + "@"), std::string::npos);
}

}  // namespace
