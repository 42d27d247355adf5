/*
 * Tests TProtocolo_APRS at three levels: single packet lines given to the parser, a direct read
 * from a port fed through a ParSocat, and a whole TThreadTiempoReal that hands its fixes to a
 * recording fleet. Positions are checked against the output of decode_aprs, run on the same line,
 * with the port's datum set to -1 so that no shift comes between the two. The tests share files in
 * the temporary directory, one COM number and port entry 0 of the global configuration, so they
 * rely on running one after another.
 */
#include "engine/gps/protocolo_aprs.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "engine/base/idioma_def_gps.h"
#include "engine/base/monitor_proc.h"
#include "engine/elements/balizas.h"
#include "engine/facade/datos_gps_actual.h"
#include "engine/geo/ajustes_coordenadas.h"
#include "engine/geo/datum.h"
#include "engine/facade/config.h"
#include "engine/gps/protocol_list.h"
#include "engine/gps/puerto_com.h"
#include "engine/gps/thread_tiempo_real.h"
#include "tests/gps/lector_registro.h"
#include "tests/gps/par_socat.h"
#include "tests/support/test_env.h"

namespace {

// Latitude and longitude as decode_aprs (direwolf) prints them: "N 49 03.5000, W 072 01.7500".
bool Posicion_Decode_Aprs(std::string const& salida, double& lat, double& lon) {
  std::regex re("([NS]) (\\d+) ([0-9.]+), ([EW]) (\\d+) ([0-9.]+)");
  std::smatch m;
  if (!std::regex_search(salida, m, re)) return false;
  // Degrees and minutes are added as magnitudes and the sign comes last: W 072 01.7500 is 72 +
  // 1.75/60 = 72.029167, then -72.029167. With the sign on the degrees alone the minutes would
  // pull towards zero, to -71.970833.
  lat = std::stod(m[2]) + std::stod(m[3]) / 60.0;
  lon = std::stod(m[5]) + std::stod(m[6]) / 60.0;
  if (m[1] == "S") lat = -lat;
  if (m[4] == "W") lon = -lon;
  return true;
}

// Passes the line through a file because packets hold quotes, backticks and backslashes that the
// shell would interpret on a command line. Both file names are fixed, so each call overwrites the
// files of the previous one.
std::string Decode_Aprs(std::string const& linea) {
  std::string entrada = quorv_test::TempDir() + "/aprs_in.txt";
  std::string salida = quorv_test::TempDir() + "/aprs_out.txt";
  // The temporary stream is destroyed at the end of this statement, which flushes and closes the
  // file before the command reads it.
  std::ofstream(entrada) << linea << "\n";
  quorv_test::RunCommand("decode_aprs < '" + entrada + "' > '" + salida + "' 2>&1");
  std::ifstream f(salida);
  std::stringstream ss;
  ss << f.rdbuf();
  // Without its colour escapes.
  return std::regex_replace(ss.str(), std::regex("\x1b\\[[0-9;]*[A-Za-z]"), "");
}

double Lat(TDatosGPSActual const& f) {
  double lon = 0, lat = 0;
  f.Position.Get_Position(lon, lat);
  return lat;
}
double Lon(TDatosGPSActual const& f) {
  double lon = 0, lat = 0;
  f.Position.Get_Position(lon, lat);
  return lon;
}

// The datum of the port is the engine's: no shift, so ours and the peer's positions meet.
TConfigPuerto Entrada_Sin_Datum() {
  TConfigPuerto e;
  e.Datum = -1;
  return e;
}

// A valid packet with the expected sender and Text_18. The text starts at the symbol code, not
// after it: "-Test" for "07201.75W-Test", and ">7P[" for the compressed form.
struct Paquete {
  char const* linea;
  char const* nombre;
  char const* texto_18;
};

TEST(AprsPackets, PositionsAgreeWithDecodeAprs) {
  ASSERT_TRUE(quorv_test::HavePeer("decode_aprs")) << "peer tool missing: decode_aprs (direwolf)";
  // The object reports are expected under their sender, N0CALL, not under the object name LEADER,
  // and the one flagged "_" gives a position just like the one flagged "*".
  Paquete const paquetes[] = {
      {"N0CALL>APRS,WIDE1-1:!4903.50N/07201.75W-Test", "N0CALL", "-Test"},
      {"N0CALL>APRS,WIDE1-1:@092345z4903.50N/07201.75W-Test", "N0CALL", "-Test"},
      {"N0CALL-9>APRS:=3345.12S\\15012.34E>car", "N0CALL-9", ">car"},
      {"N0CALL>APRS:;LEADER   _092345z4903.50N/07201.75W>gone", "N0CALL", ">gone"},
      {"N0CALL>APRS:;LEADER   *092345z4215.00N/00130.00E>live", "N0CALL", ">live"},
      // Mic-E, the four quadrants, with and without the 100-degree offset.
      {"N0CALL>S32U6T:`(_fn\"Oj/]\"4-}", "N0CALL", "j/]\"4-}"},
      {"N0CALL>S32U6T,WIDE2-1:`(_f l\\>/", "N0CALL", ">/"},
      {"N0CALL>S3RUPT:`(_f l\\>/", "N0CALL", ">/"},
      {"N0CALL>T2SP00:`|_f l\\>/", "N0CALL", ">/"},
      {"N0CALL>S32060:`(_f l\\>/", "N0CALL", ">/"},
      {"N0CALL>S320PP:'4_f l\\>/", "N0CALL", ">/"},
      {"N0CALL>S320P0:`|_f l\\>/", "N0CALL", ">/"},
      // Standard compressed after "!", "=", "/" and "@".
      {"N0CALL>APRS:!/5L!!<*e7>7P[", "N0CALL", ">7P["},
      {"N0CALL>APRS:=/5L!!<*e7>7P[", "N0CALL", ">7P["},
      {"N0CALL>APRS:/092345z/5L!!<*e7>7P[", "N0CALL", ">7P["},
      {"N0CALL>APRS:@092345z/5L!!<*e7>7P[", "N0CALL", ">7P["},
  };
  for (Paquete const& p : paquetes) {
    SCOPED_TRACE(p.linea);
    TDatosGPSActual fix;
    TErrorPr error;
    ASSERT_TRUE(TProtocolo_APRS::Parse_APRS_Packet(p.linea, fix, Entrada_Sin_Datum(), error));
    EXPECT_TRUE(error.Message.IsEmpty());
    EXPECT_STREQ(fix.Name.c_str(), p.nombre);
    EXPECT_STREQ(fix.Text_18.c_str(), p.texto_18);
    EXPECT_STREQ(fix.Sentence.c_str(), p.linea);
    EXPECT_TRUE(fix.Position_Valid);
    double lat = 0, lon = 0;
    std::string peer = Decode_Aprs(p.linea);
    ASSERT_TRUE(Posicion_Decode_Aprs(peer, lat, lon)) << peer;
    // The peer prints minutes to four decimals, so its rounding alone can reach 0.00005/60, about
    // 8.3e-7 degrees; 2e-6 leaves room for that.
    EXPECT_NEAR(Lat(fix), lat, 2e-6);
    EXPECT_NEAR(Lon(fix), lon, 2e-6);
  }
}

TEST(AprsPackets, ThePartsExampleAndMicEEdges) {
  TDatosGPSActual fix;
  TErrorPr error;
  ASSERT_TRUE(
      TProtocolo_APRS::Parse_APRS_Packet("N0CALL>APRS,WIDE1-1:!4903.50N/07201.75W-Test\r\n", fix, Entrada_Sin_Datum(), error));
  EXPECT_NEAR(Lat(fix), 49.0583333, 1e-6);
  EXPECT_NEAR(Lon(fix), -72.0291667, 1e-6);
  double lat = 1, lon = 1;
  ASSERT_TRUE(TProtocolo_APRS::Decode_MicE("`(_f", "000000", lat, lon));
  EXPECT_EQ(lat, 0.0);
  // -0.0 equals 0.0, so the equality check cannot see the hemisphere and the sign bit has to: the
  // digit "0" in the fourth place of the destination means south, while "P" there is a zero that
  // means north.
  EXPECT_TRUE(std::signbit(lat));
  ASSERT_TRUE(TProtocolo_APRS::Decode_MicE("`(_f", "000P00", lat, lon));
  EXPECT_EQ(lat, 0.0);
  EXPECT_FALSE(std::signbit(lat));
}

TEST(AprsPackets, MalformedPacketsGiveNoFixAndNoError) {
  // The \x7f in the base-91 line is 127, above the limit of 123. The escape ends there because "<"
  // is no hexadecimal digit; a following digit or letter from a to f would be read as part of it.
  char const* const lineas[] = {
      "N0CALL APRS:!4903.50N/07201.75W-Test",      // no ">"
      "N0CALL>APRS,WIDE1-1!4903.50N/07201.75W-Test",  // no ":"
      "N0CALL>APRS:!4903.50N/07201.75",             // too short
      "N0CALL>APRS:!4903.50X/07201.75W-Test",       // hemisphere
      "N0CALL>APRS:!4903.50N|07201.75W-Test",       // symbol table
      "N0CALL>APRS:!9103.50N/07201.75W-Test",       // latitude above 90
      "N0CALL>APRS:!4903.50N/18101.75W-Test",       // longitude above 180
      "N0CALL>APRS:!4963.50N/07201.75W-Test",       // minutes of 60
      "N0CALL>APRS:!49O3.50N/07201.75W-Test",       // a letter for a digit
      "N0CALL>APRS:;LEADER   X092345z4903.50N/07201.75W>",  // object flag
      "N0CALL>S32U:`(_fn\"Oj/]\"4-}",               // short Mic-E destination
      "N0CALL>APRS:!/5L!\x7f<*e7>7P[",             // base-91 outside 33-123
      "N0CALL>APRS:>status text only",
  };
  for (char const* l : lineas) {
    SCOPED_TRACE(l);
    TDatosGPSActual fix;
    // A rejected line must leave the fix alone, so a name set beforehand has to survive.
    fix.Name = "kept";
    TErrorPr error;
    EXPECT_FALSE(TProtocolo_APRS::Parse_APRS_Packet(l, fix, Entrada_Sin_Datum(), error));
    EXPECT_TRUE(error.Message.IsEmpty());
    EXPECT_STREQ(fix.Name.c_str(), "kept");
  }
  TDatosGPSActual fix;
  TErrorPr error;
  // The "$" makes the difference: without it the packet is silently refused like those above, with
  // it the refusal also sets an error message.
  EXPECT_FALSE(TProtocolo_APRS::Parse_APRS_Packet("N0CALL>APRS:GPGGA,1,2*4", fix, Entrada_Sin_Datum(), error));
  EXPECT_TRUE(error.Message.IsEmpty());
  EXPECT_FALSE(TProtocolo_APRS::Parse_APRS_Packet("N0CALL>APRS:$GPGGA,1,2*4", fix, Entrada_Sin_Datum(), error));
  EXPECT_FALSE(error.Message.IsEmpty());
}

TEST(AprsPackets, EveryFormIsShiftedFromThePortsDatum) {
  std::string const destino = quorv_test::TempDir() + "/datumsb.dat";
  // copy_file fails when the target exists, so a copy from an earlier run is removed first.
  std::filesystem::remove_all(destino);
  std::filesystem::copy_file(std::string(QUORV_DATA_SOURCE_DIR) + "/datumsb.dat", destino);
  DString texto;
  ASSERT_TRUE(Datums_Engine().Load(texto)) << texto.c_str();
  *Coord_Settings().datum = 0;
  int const ed50 = Datums_Engine().Find_Datum("European 1950");
  // A negative index must not go on: -1 as the port's datum would mean the engine's own, and no
  // shift would take place.
  ASSERT_GE(ed50, 0);
  TConfigPuerto entrada;
  entrada.Datum = ed50;
  // One line for each position form: plain, Mic-E, compressed and the brace layout.
  char const* const lineas[] = {
      "N0CALL>APRS:!4903.50N/07201.75W-Test",
      "N0CALL>S32U6T:`(_fn\"Oj/]\"4-}",
      "N0CALL>APRS:!/5L!!<*e7>7P[",
      "N0CALL>APRS:x5L!!<*e7>7P[}",
  };
  for (char const* l : lineas) {
    SCOPED_TRACE(l);
    TDatosGPSActual sin, con;
    TErrorPr error;
    ASSERT_TRUE(TProtocolo_APRS::Parse_APRS_Packet(l, sin, Entrada_Sin_Datum(), error));
    ASSERT_TRUE(TProtocolo_APRS::Parse_APRS_Packet(l, con, entrada, error));
    TPuntoCoord esperado = sin.Position;
    esperado.Change_Datum(ed50, -1);
    // Shows that the shift is not zero for this point; otherwise the next check would also pass
    // for a parser that ignored the datum.
    EXPECT_FALSE(esperado.Same_Position(sin.Position));
    EXPECT_TRUE(esperado.Same_Position(con.Position));
  }
}

TEST(AprsPackets, TheBraceLayoutDecodes) {
  TDatosGPSActual fix;
  TErrorPr error;
  ASSERT_TRUE(TProtocolo_APRS::Parse_APRS_Packet("N0CALL>APRS:x5L!!<*e7>7P[}", fix, Entrada_Sin_Datum(), error));
  // With 33 taken off each character, "5L!!" is 20*91^3 + 43*91^2 = 15427503 in base 91, and 90 -
  // 15427503/380926 = 49.5. "<*e7" is 20427156, and -180 + 20427156/190463 = -72.750004.
  EXPECT_NEAR(Lat(fix), 49.5, 1e-5);
  EXPECT_NEAR(Lon(fix), -72.750004, 1e-5);
}

// ---- The reader on a TNC feeder ----

constexpr int kCom = 11;

TEST(AprsReaderThreads, LinesOnTheFeederAndASilentTnc) {
  quorv_test::ParSocat par(kCom);
  ASSERT_TRUE(par.Start());
  TPuertoCom port;
  TConfigPuerto entrada;
  entrada.Datum = -1;
  // Port numbers count from zero here: COM11 is 10.
  ASSERT_TRUE(port.Open(4800, kCom - 1, 4800, entrada));
  TProtocolo_APRS aprs;
  DString nombre;
  int32_t codigo = 0;
  TErrorPr error;
  DString* textos[3] = {nullptr, nullptr, nullptr};
  ASSERT_TRUE(aprs.ConectaP(nullptr, port, nombre, nullptr, codigo, 0, textos, true, error));
  // The prompt and the status line give no fix, so one call has to read past both before it
  // returns with the third line.
  ASSERT_TRUE(par.Escribe_Par("cmd:\r\nN0CALL>APRS:>status\r\nN1CALL>APRS:=4215.00N/00130.00E>x\r\n"));
  TListaDatosGPS fixes;
  TMonitorProc monitor;
  ASSERT_TRUE(aprs.Pregunta_Datos_Actual(fixes, port, &monitor, 0, error, 0));
  EXPECT_STREQ(fixes[fixes.Count() - 1].Name.c_str(), "N1CALL");
  EXPECT_NEAR(Lat(fixes[fixes.Count() - 1]), 42.25, 1e-6);
  // Further_Text(1) is the newest line and (2) the one before. The "\r" stays on both, so the
  // expected texts include it.
  EXPECT_STREQ(aprs.Further_Text(1).c_str(), "N1CALL>APRS:=4215.00N/00130.00E>x\r");
  EXPECT_STREQ(aprs.Further_Text(2).c_str(), "N0CALL>APRS:>status\r");

  // Silence: rounds of 8 empty reads until the stop.
  std::thread para([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(5000));
    monitor.Cancelar();
  });
  // The clock starts after the thread that waits 5000 ms, so the measured time can fall a little
  // short; the check allows 100 ms.
  auto t0 = std::chrono::steady_clock::now();
  TErrorPr e2;
  EXPECT_FALSE(aprs.Pregunta_Datos_Actual(fixes, port, &monitor, 0, e2, 0));
  // The lambda uses monitor by reference, and a thread still joinable at its destruction ends the
  // program. The check above is an EXPECT, so a failure there still gets here.
  para.join();
  EXPECT_GE(std::chrono::steady_clock::now() - t0, std::chrono::milliseconds(4900));
  EXPECT_STREQ(e2.Message.c_str(), TIdiomaDefGPS::Texto('M', 8).c_str());
  EXPECT_TRUE(e2.Retryable);
  EXPECT_STREQ(fixes[fixes.Count() - 1].Name.c_str(), "N1CALL");
}

// A TNC feeder: replays a text file of packet lines on the peer end, one line at a time as a TNC
// passes them on.
void Reproduce_Fichero(quorv_test::ParSocat& par, std::string const& fichero, int pausa_ms) {
  std::istringstream lineas(quorv_test::ReadFileBytes(fichero));
  std::string linea;
  while (std::getline(lineas, linea)) {
    par.Escribe_Par(linea + "\r\n");
    std::this_thread::sleep_for(std::chrono::milliseconds(pausa_ms));
  }
}

// Port entry 0 reads the TNC on COM<com> with the APRS protocol, in the engine's datum; the entry it
// replaced.
TConfigPuerto Entrada_APRS(int com) {
  // Registers the protocol when the list has none of that name, so repeated calls add no second
  // one.
  if (Protocol_List().Find_By_Name("APRS") < 0) Protocol_List().Add(new TProtocolo_APRS());
  TConfigPuertos& puertos = TConfig::Global().Puertos;
  TConfigPuerto const anterior = puertos.Get_Port(0);
  TConfigPuerto e = anterior;
  e.Port_Id = com - 1;
  e.Last_Detected_Port = com - 1;
  e.Protocol_Name = "APRS";
  e.Speed = 4800;
  e.Aux_In_Port = -2;
  e.Out_Port = -2;
  e.Datum = -1;
  puertos.Set_Port(0, e);
  return anterior;
}

TEST(AprsReaderThreads, TheReaderOnTheFeederHandsOnEveryPositionNamedByItsCallsign) {
  ASSERT_TRUE(quorv_test::HavePeer("decode_aprs")) << "peer tool missing: decode_aprs (direwolf)";
  struct Linea {
    char const* linea;
    // The station whose fix reaches the fleet; null: the line gives none.
    char const* nombre;
  } const lineas[] = {
      {"cmd:", nullptr},
      {"N0CALL>APRS,WIDE1-1:!4903.50N/07201.75W-Test", "N0CALL"},
      {"N1CALL>APRS:>status only", nullptr},
      {"EA3XYZ-9>APRS,WIDE2-2:=4130.25N/00210.50E>car", "EA3XYZ-9"},
      {"N2CALL APRS:!4903.50N/07201.75W-no arrow", nullptr},
      {"EA3ABC>S32U6T:`(_fn\"Oj/]\"4-}", "EA3ABC"},
      {"N3CALL>APRS,WIDE1-1!4903.50N/07201.75W-no colon", nullptr},
      {"EA3DEF>APRS:@092345z/5L!!<*e7>7P[", "EA3DEF"},
      {"EB1AAA>APRS:;LEADER   *092345z4215.00N/00130.00E>live", "EB1AAA"},
      {"EA3XYZ-9>APRS:=4130.75N/00211.00E>car moved", "EA3XYZ-9"},
  };
  std::string const fichero = quorv_test::TempDir() + "/tnc_feeder.txt";
  std::string texto;
  size_t esperadas = 0;
  for (Linea const& l : lineas) {
    texto += std::string(l.linea) + "\n";
    esperadas += l.nombre != nullptr ? 1 : 0;
  }
  ASSERT_TRUE(quorv_test::WriteFileBytes(fichero, texto));

  quorv_test::ParSocat par(kCom);
  ASSERT_TRUE(par.Start());
  // Puts entry 0 back even when an ASSERT leaves the test early. It is declared before the reader
  // and is therefore destroyed after it.
  struct Restaura {
    TConfigPuerto anterior;
    ~Restaura() { TConfig::Global().Puertos.Set_Port(0, anterior); }
  } restaura{Entrada_APRS(kCom)};
  quorv_test::FlotaRegistro flota;
  quorv_test::Ventana ventana;
  TThreadTiempoReal lector(0, &flota);
  ASSERT_TRUE(lector.Start(&ventana));
  // The TNC talks once the reader reads.
  ASSERT_TRUE(quorv_test::Hasta([&] { return lector.Activity.load() == 2; }, 10000));
  Reproduce_Fichero(par, fichero, 100);
  ASSERT_TRUE(quorv_test::Hasta([&] { return flota.Nuevos().size() >= esperadas; }, 15000));
  // Then the TNC is silent: the reader goes on reading until it is stopped, with nothing to report.
  std::this_thread::sleep_for(std::chrono::milliseconds(1500));
  EXPECT_FALSE(lector.Finished.load());
  lector.Stop();
  EXPECT_TRUE(ventana.Errores().empty());
  EXPECT_FALSE(lector.Port.Is_Open());

  std::vector<quorv_test::Posicion> const nuevos = flota.Nuevos();
  // The wait above ends at six fixes or more; the exact count, taken after the silence, also
  // catches surplus ones, and it guards the indexing below.
  ASSERT_EQ(nuevos.size(), esperadas);
  // i moves on for lines that give a fix: lineas[3] is compared with nuevos[1].
  size_t i = 0;
  for (Linea const& l : lineas) {
    if (l.nombre == nullptr) continue;
    SCOPED_TRACE(l.linea);
    quorv_test::Posicion const& n = nuevos[i++];
    EXPECT_EQ(n.source, 0);
    EXPECT_EQ(n.name, l.nombre);
    double lat = 0, lon = 0;
    std::string const peer = Decode_Aprs(l.linea);
    ASSERT_TRUE(Posicion_Decode_Aprs(peer, lat, lon)) << peer;
    // The fleet keeps the compact point: the peer's position within its unit too.
    EXPECT_NEAR(n.lat, lat, 2e-6 + 1.7e-7);
    EXPECT_NEAR(n.lon, lon, 2e-6 + 1.7e-7);
  }
}

TEST(AprsSlots, AnswerAsTheirTable) {
  TProtocolo_APRS a;
  TPuertoCom port;
  EXPECT_STREQ(a.Name.c_str(), "APRS");
  EXPECT_STREQ(a.Short_Name.c_str(), "XXX");
  EXPECT_EQ(a.Start_Char, '\0');
  EXPECT_EQ(a.Get_Buffer_Limit(), 32000);
  for (bool v : {a.Uses_Serial_Port(), a.Capability_26(), a.Has_Real_Time(), a.Needs_Fix_Test(), a.Capability_45(),
                 a.Route_Upload_Flag()}) {
    EXPECT_TRUE(v);
  }
  for (bool v : {a.Can_Identify(), a.Can_Download_Tracks(), a.Can_Upload_Tracks(), a.Can_Upload_Waypoints(),
                 a.Can_Download_Waypoints(), a.Can_Delete_Tracks(), a.Can_Delete_Waypoints(), a.Can_Delete_Routes(),
                 a.Capability_36(), a.Can_Turn_Off(), a.Can_Upload_Routes(), a.Can_Download_Routes(),
                 a.Can_Send_Waypoint(), a.Capability_41(), a.Can_Read_Time(), a.Admits_USB(), a.Capability_54()}) {
    EXPECT_FALSE(v);
  }
  std::vector<int32_t> v;
  int32_t defecto = 0;
  DString texto;
  a.Get_Baud_Rates(v, defecto, texto);
  EXPECT_EQ(v, (std::vector<int32_t>{1200, 2400, 4800, 9600}));
  EXPECT_EQ(defecto, 4800);
  EXPECT_EQ(a.Get_Max_Read_Failures(), -1);
  TBalizas nada;
  // Operations the protocol lacks must throw, here with a port that was never opened and null for
  // the event and cancel arguments.
  EXPECT_THROW(a.Turn_Off_Device(port), TErrorPr);
  EXPECT_THROW(a.Upload_Waypoints(nullptr, nada, port, nullptr), TErrorPr);
  EXPECT_THROW(a.Download_Waypoints(nullptr, nada, port, nullptr), TErrorPr);
}

}  // namespace
