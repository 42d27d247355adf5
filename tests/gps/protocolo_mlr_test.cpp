/*
 * Checks the MLR protocol in layers: command sums, binary records decoded from bytes, packets read
 * from a port filled in memory, and full operations against a scripted receiver. A binary download
 * sends a reset and a command at 4800, changes to the transfer speed, reads a start packet, data
 * packets and an end packet, turns their records into points or waypoints, and resets the receiver
 * again in a later session. The NMEA variant reads a stream that repeats itself and must find its
 * end from the repetition. The link tests share a receiver, a port, and a sink for status messages
 * through MlrLink.
 */
#include "engine/gps/protocolo_mlr.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "engine/base/idioma_def_gps.h"
#include "engine/elements/baliza.h"
#include "engine/elements/balizas.h"
#include "engine/facade/config.h"
#include "engine/geo/ajustes_coordenadas.h"
#include "engine/geo/datum.h"
#include "engine/gps/conexion_gps.h"
#include "engine/gps/nmea_propietarias.h"
#include "engine/gps/nmea_sentence.h"
#include "engine/gps/puerto_com.h"
#include "engine/tracks/punt_vol.h"
#include "engine/tracks/ruta.h"
#include "engine/tracks/vol_gps.h"
#include "tests/geo/peer.h"
#include "tests/gps/evento_gps_doble.h"
#include "tests/gps/receptor_mlr.h"
#include "tests/support/datums_programa.h"
#include "tests/support/test_env.h"

namespace {

using quorv_test::Cabecera;
using quorv_test::Comando_MLR;
using quorv_test::Paquete_Datos;
using quorv_test::Paquete_Fin;
using quorv_test::Paquete_Inicio;
using quorv_test::ReceptorMLR;
using quorv_test::Registro_Track;
using quorv_test::Registro_Waypoint;
using quorv_test::Sentencia_Nmea;

// COM number and port id differ by one, 11 and 10 here. The route upload test moves both up by one
// for a receiver of its own.
constexpr int kCom = 11;
constexpr int32_t kId = kCom - 1;

void Sin_Pausa(uint32_t) {}
// Turns the upload pauses off while it lives. Clearing the hook in the destructor matters because
// it is not tied to a port or protocol object.
class SinPausas {
 public:
  SinPausas() { Set_Upload_Sleep_For_Tests(Sin_Pausa); }
  ~SinPausas() { Set_Upload_Sleep_For_Tests(nullptr); }
};

// Language text n of group M. Looking it up, instead of writing it out, keeps the expectations
// valid in whichever language is active.
std::string M(int n) { return TIdiomaDefGPS::Texto('M', n).c_str(); }

// Longitude comes out of Get_Position first; Lat and Lon hide that order from the tests.
double Lat(TPuntoCoord const& p) {
  double lon = 0, lat = 0;
  p.Get_Position(lon, lat);
  return lat;
}
double Lon(TPuntoCoord const& p) {
  double lon = 0, lat = 0;
  p.Get_Position(lon, lat);
  return lon;
}

// A virtual port whose pending bytes are the receiver's, read from memory.
class Memoria {
 public:
  // No device stands behind the virtual port: what Pon has put there is all a read can find.
  Memoria() { port.Connect(kPuertoVirtual, 4800, true); }
  // Overwrites the pending bytes; it does not add to them, so a sequence of packets has to be
  // joined and passed in one call.
  void Pon(std::string const& bytes) {
    // One byte more than the data, for the closing zero.
    char* p = port.Pending.pchar(static_cast<int>(bytes.size() + 1));
    std::copy(bytes.begin(), bytes.end(), p);
    p[bytes.size()] = '\0';
    // The length is set by hand because packets contain zero bytes, and a length found by looking
    // for the terminator would stop at the first of them.
    port.Pending_Length = static_cast<int32_t>(bytes.size());
  }
  TPuertoCom port;
};

// The message of the error a call throws, and its detail.
template <class F>
TErrorPr Error_De(F f) {
  // Returns a copy of the error, so a test can look at several fields after the call. Another
  // exception type passes through. If nothing is thrown, the failure is recorded and an empty
  // error lets the test go on.
  try {
    f();
  } catch (TErrorPr const& e) {
    return e;
  }
  ADD_FAILURE() << "no error thrown";
  return TErrorPr();
}

// ---- commands ----

TEST(MlrCommands, SumsOfTheFixedCommands) {
  // The text before the sum, and the engine constant it must become. The 19200 and 38400 commands
  // differ in the last digit of one field, so their sums differ by one as well.
  struct Caso {
    char const* texto;
    char const* comando;
  } const casos[] = {
      {"$PMLR,06,00,", kComandoResetMLR},          {"$PMLR,26,01,01,", kComandoIdentificaMLR},
      {"$PMLR,24,02,0100,", kComandoTrack19200},   {"$PMLR,24,02,0101,", kComandoTrack38400},
      {"$PMLR,24,02,0300,", kComandoWaypoints19200}, {"$PMLR,24,02,0301,", kComandoWaypoints38400},
  };
  for (auto const& c : casos) {
    DString t(c.texto);
    Append_Sum_Checksum(t);
    EXPECT_STREQ(t.c_str(), c.comando) << c.texto;
  }
  DString reset("$PMLR,06,00,");
  Append_Sum_Checksum(reset);
  // A literal, so that the constant and the function cannot be wrong together. The sum runs over
  // all characters, with the dollar sign and the last comma: 681, which is 2A9 in hex, written
  // with four digits and followed by the line end.
  EXPECT_STREQ(reset.c_str(), "$PMLR,06,00,02A9\r\n");
  // The track number goes into the command as plain decimal text before the sum is made.
  EXPECT_EQ(std::string(Track_Choice_Command(7).c_str()), Comando_MLR("58,03,7,"));
}

// ---- records ----

TEST(MlrRecords, TrackRecordFields) {
  TPuntVol p;
  // The record is a temporary string that lives to the end of this expression, long enough for the
  // decoding. Code that needs the bytes for longer keeps the string in a variable.
  ASSERT_TRUE(Decode_Track_Record(TDatoMLR(reinterpret_cast<uint8_t const*>(
                                               Registro_Track(1, 0, 42.5, 1.5, -100, 0x71).data()),
                                           18),
                                  p));
  EXPECT_DOUBLE_EQ(p.tiempo, 315964800.0);  // 1980-01-06 00:00:00 UTC
  // Altitudes are stored in tenths of a metre: -100 gives -10.0.
  EXPECT_NEAR(p.posicion.altitud, -10.0, 1e-4);
  // A first argument of 1 gives a point not joined to the one before; the record with 2 below is
  // joined.
  EXPECT_FALSE(p.Joined());
  // The satellite count is the upper half of the last byte: 0x71 gives 7, and 0x90 below gives 9.
  EXPECT_EQ(p.satelites, 7);
  EXPECT_NEAR(Lat(p.posicion), 42.5, 1e-6);
  EXPECT_NEAR(Lon(p.posicion), 1.5, 1e-6);

  std::string r = Registro_Track(2, 100, -33.25, -70.5, 12345, 0x90);
  TPuntVol q;
  ASSERT_TRUE(Decode_Track_Record(TDatoMLR(reinterpret_cast<uint8_t const*>(r.data()), 18), q));
  EXPECT_TRUE(q.Joined());
  EXPECT_EQ(q.satelites, 9);
  EXPECT_NEAR(q.posicion.altitud, 1234.5, 1e-3);
  // Record times count seconds from the start of 1980-01-06, so 100 is added to that day's Unix
  // time.
  EXPECT_DOUBLE_EQ(q.tiempo, 315964900.0);
}

TEST(MlrRecords, AltitudeBytesFFFF9CAreMinusTenMetres) {
  std::string r = Registro_Track(1, 0, 10, 10, 0, 0);
  // The altitude takes three bytes, highest first, as a signed number: 0xFFFF9C is 16777116, less
  // 16777216 is -100, and in tenths -10 m. Without the sign the point would stand about 1677 km
  // high.
  r[14] = static_cast<char>(0xFF);
  r[15] = static_cast<char>(0xFF);
  r[16] = static_cast<char>(0x9C);
  TPuntVol p;
  ASSERT_TRUE(Decode_Track_Record(TDatoMLR(reinterpret_cast<uint8_t const*>(r.data()), 18), p));
  EXPECT_NEAR(p.posicion.altitud, -10.0, 1e-4);
}

TEST(MlrRecords, WaypointNameWithBlankByteAndShortOrOffGlobeRecords) {
  // The literal is split because a hex escape takes in all hex digits that follow, and the B would
  // become part of it. The byte 0x19 must read as a blank, and the blanks at the end are dropped.
  std::string r = Registro_Waypoint(std::string("A\x19") + "B  ", 40.0, 2.0, 50);
  TBaliza b(nullptr);
  ASSERT_TRUE(Decode_Waypoint_Record(TDatoMLR(reinterpret_cast<uint8_t const*>(r.data()), 22), b));
  EXPECT_STREQ(b.nom.c_str(), "A B");
  EXPECT_NEAR(Lat(b.posicion), 40.0, 1e-6);
  // A waypoint record has 22 bytes; with 21 it must be refused and not read past its end.
  EXPECT_FALSE(Decode_Waypoint_Record(TDatoMLR(reinterpret_cast<uint8_t const*>(r.data()), 21), b));
  // 0x7FFFFFFF units is just under 180 degrees of latitude.
  std::string fuera = Registro_Track(1, 0, 0, 0, 0, 0);
  // Sets the top byte of a latitude that was zero, giving 0x7F000000 units, about 178.6 degrees.
  // That is beyond the pole, so the record is refused.
  fuera[6] = 0x7F;
  TPuntVol p;
  EXPECT_FALSE(Decode_Track_Record(TDatoMLR(reinterpret_cast<uint8_t const*>(fuera.data()), 18), p));
}

// The receiver gives WGS 84: with another engine datum every record comes out shifted into it, as
// PROJ's cs2cs shifts the same positions to the engine's own European 1950 parameters.
TEST(MlrRecords, PositionsComeOutInTheEngineDatumAsCs2csShiftsThem) {
  // The datum list has to be loaded before a datum can be looked up by name.
  quorv_test::Carga_Datums_Del_Programa();
  TListaDatums& datums = Datums_Engine();
  int const ed50 = datums.Find_Datum("European 1950");
  ASSERT_GE(ed50, 0);
  struct Caso {
    double lat, lon;
  } const casos[] = {{42.5, 1.5}, {40.4168, -3.7038}, {48.8566, 2.3522}, {37.9838, 23.7275}};
  // cs2cs gets the engine's own ellipsoid and shifts, so a different choice of parameters for this
  // datum cannot show up as a difference. What is compared is the calculation alone.
  TDatum const& d = datums.Datum(ed50);
  char args[256];
  // The doubled percent signs leave one for cs2cs, whose -f option is itself a number format.
  std::snprintf(args, sizeof args,
                "-f %%.9f +proj=longlat +datum=WGS84 +to +proj=longlat +a=%.4f +rf=%.9f +towgs84=%.3f,%.3f,%.3f", d.a,
                d.inv_f, d.dx, d.dy, d.dz);
  std::ostringstream entrada;
  entrada.precision(12);
  // cs2cs reads longitude before latitude here. All points go in one run, and the answers are read
  // back below in the same order.
  for (Caso const& c : casos) entrada << c.lon << ' ' << c.lat << '\n';
  std::string salida;
  ASSERT_TRUE(quorv_test::RunPeer("cs2cs", args, entrada.str(), salida, "proj-bin"));
  std::istringstream lineas(salida);
  // The current datum is a global setting. The destructor puts it back to 0 even when an ASSERT
  // leaves the test early, so later tests do not get shifted positions.
  struct TDatumActual {
    explicit TDatumActual(int d) { *Coord_Settings().datum = d; }
    ~TDatumActual() { *Coord_Settings().datum = 0; }
  } const actual(ed50);
  for (Caso const& c : casos) {
    SCOPED_TRACE(std::to_string(c.lat) + " " + std::to_string(c.lon));
    double lon = 0, lat = 0, h = 0;
    // Reads longitude, latitude and height. The cast is needed because a stream's conversion to
    // bool is explicit. The height is read just to get past it.
    ASSERT_TRUE(static_cast<bool>(lineas >> lon >> lat >> h)) << salida;
    std::string const t = Registro_Track(1, 0, c.lat, c.lon, 100, 0x50);
    std::string const w = Registro_Waypoint("PT", c.lat, c.lon, 100);
    TPuntVol p;
    TBaliza b(nullptr);
    bool const ok_t = Decode_Track_Record(TDatoMLR(reinterpret_cast<uint8_t const*>(t.data()), 18), p);
    bool const ok_w = Decode_Waypoint_Record(TDatoMLR(reinterpret_cast<uint8_t const*>(w.data()), 22), b);
    EXPECT_TRUE(ok_t);
    EXPECT_TRUE(ok_w);
    TPuntoGrados gt, gw;
    p.posicion.Get_Grados(gt);
    b.posicion.Get_Grados(gw);
    // The engine's three-parameter shift beside PROJ's: within a fraction of a metre; and a shift of
    // tens of metres there is, so the comparison is not of two unshifted positions.
    EXPECT_NEAR(gt.lat, lat, 2e-6);
    EXPECT_NEAR(gt.lon, lon, 2e-6);
    EXPECT_NEAR(gw.lat, lat, 2e-6);
    EXPECT_NEAR(gw.lon, lon, 2e-6);
    EXPECT_GT(std::fabs(gt.lat - c.lat) + std::fabs(gt.lon - c.lon), 5e-4);
    // The stored 100 stays 10.0 m: changing the datum moves the position but leaves the altitude
    // alone.
    EXPECT_NEAR(p.posicion.altitud, 10.0, 1e-4);
  }
}

// ---- packets, from memory ----

TEST(MlrPackets, ReadsStartDataAndEnd) {
  Memoria m;
  // Three packets one after another in one buffer. A read must take exactly its own packet, or the
  // next would start in the wrong place.
  m.Pon(Paquete_Inicio('T') + Paquete_Datos(1, 'T', {Registro_Track(0, 0, 1, 1, 0, 1), Registro_Track(1, 1, 1, 1, 0, 0)}) +
        Paquete_Fin('T'));
  TPaqueteMLR p;
  // Takes in the start packet, so the first Read_Packet after it meets the data.
  p.Wait_For_Start(m.port, 'T', nullptr);
  EXPECT_EQ(p.State, TPaqueteMLR::kInicio);
  p.Read_Packet(m.port, nullptr, false);
  EXPECT_EQ(p.State, TPaqueteMLR::kDatos);
  EXPECT_EQ(p.Records.Count(), 2);
  EXPECT_STREQ(p.Describe_Packet().c_str(), "npaq=1 TX=T tipoMsg=2 numdatos=2");
  p.Read_Packet(m.port, nullptr, false);
  EXPECT_EQ(p.State, TPaqueteMLR::kFin);
}

TEST(MlrPackets, AMisplacedFirstHeaderIsResynchronisedOnlyWhenTolerant) {
  Memoria m;
  // Three stray bytes before the header. Waiting for the start must step over them and still
  // recognise the packet.
  m.Pon(std::string("xyz") + Paquete_Inicio('W'));
  TPaqueteMLR p;
  p.Wait_For_Start(m.port, 'W', nullptr);
  EXPECT_EQ(p.State, TPaqueteMLR::kInicio);
  EXPECT_EQ(p.Kind, 'W');

  // The same stray bytes in a plain read with its last argument false are an error, since within a
  // transfer they mean that the position in the stream is lost.
  m.Pon(std::string("xyz") + Paquete_Fin('W'));
  TErrorPr e = Error_De([&] { p.Read_Packet(m.port, nullptr, false); });
  EXPECT_STREQ(e.Message.c_str(), "Error MLR-1");
  EXPECT_TRUE(e.Retryable);
}

TEST(MlrPackets, PacketErrors) {
  struct Caso {
    std::string bytes;
    // Owned: a language text is a temporary, whose characters would not outlive the table's line.
    std::string mensaje;
    char const* detalle;  // start of the detail, or null
  } const casos[] = {
      {Cabecera(1, 'T', 3, '\0', '\1'), "Error MLR-4", nullptr},
      {Cabecera(1, 'T', 1, '\1', '\1'), "Error MLR-5", nullptr},
      {Cabecera(1, 'T', 1, '\0', '\2') + std::string(20, 'a'), "Error MLR-10", nullptr},
      {Cabecera(1, 'T', 1, 'D', 'E') + "BXT", M(1), "error MLR-9"},
      {Cabecera(1, 'T', 1, 'F', 'X') + "N", M(1), "error MLR-7"},
      {Cabecera(1, 'T', 1, 'D', 'E') + "B", M(1), "error MLR-8"},
  };
  for (auto const& c : casos) {
    Memoria m;
    m.Pon(c.bytes);
    TPaqueteMLR p;
    TErrorPr e = Error_De([&] { p.Read_Packet(m.port, nullptr, false); });
    EXPECT_STREQ(e.Message.c_str(), c.mensaje.c_str());
    // The detail may go on after the code, so its beginning alone is compared.
    if (c.detalle != nullptr) { EXPECT_EQ(std::string(e.Detail.c_str()).rfind(c.detalle, 0), 0u) << e.Detail.c_str(); }
    EXPECT_TRUE(e.Retryable);
  }
}

TEST(MlrPackets, CancelThrowsTextEight) {
  Memoria m;
  // Set before the read on an empty port, so the cancel has to win over the lack of data.
  std::atomic<int32_t> cancel{1};
  TPaqueteMLR p;
  TErrorPr e = Error_De([&] { p.Read_Packet(m.port, &cancel, true); });
  EXPECT_EQ(std::string(e.Message.c_str()), M(8));
  // Broken packets may be tried again, but a cancel may not: a retry would go against what the
  // user asked for.
  EXPECT_FALSE(e.Retryable);
}

// ---- against the scripted receiver ----

class MlrLink : public ::testing::Test {
 protected:
  // The port always starts at 4800. The argument is the speed configured for binary transfers,
  // stored in the port because the download takes it from there when it changes speed.
  void Prepara(int32_t configurada = 4800) {
    ASSERT_TRUE(rx_.Start());
    ASSERT_TRUE(port_.Open(4800, kId, configurada, TConfigPuerto()));
    port_.Configured_Baud = configurada;
  }
  // Taking the messages empties the sink, so a second call gives just what was posted in between.
  std::vector<std::string> Textos_Estado() {
    std::vector<std::string> r;
    for (auto const& m : post_.Take_All()) {
      if (m.message == kMensajeTextoEstado) r.push_back(reinterpret_cast<char const*>(m.w_param));
    }
    return r;
  }
  // Wraps Identify for the tests: the second and third texts go into the caller's strings, the
  // last place stays null, and the numeric code is dropped.
  bool Identifica(DString& nombre, DString& t2, DString& t3, TErrorPr& error, bool keep = false,
                  TCancelFlag cancel = nullptr) {
    int32_t codigo = 0;
    DString* textos[3] = {&t2, &t3, nullptr};
    return mlr_.Identify(&post_, nombre, port_, codigo, cancel, keep, textos, 4, error);
  }
  // Declared first and so destroyed last; the port is likewise destroyed before the receiver.
  SinPausas sin_pausas_;
  ReceptorMLR rx_{kCom};
  TPuertoCom port_;
  TProtocoloMLR mlr_;
  quorv_test::EventoGPSDoble post_;
};

TEST_F(MlrLink, IdentifyReadsTheIdgpsFields) {
  // A foreign sentence comes before the real reply. It must be passed over, and it leaves one
  // status text, checked at the end.
  rx_.identify = {Sentencia_Nmea("GPGGA,1,2"),
                  Sentencia_Nmea("PMLR,IDGPS,x,MLR,\xFFVER,SP24XC 2.70,VL1,21/01/02,END")};
  Prepara();
  DString nombre, t2, t3;
  TErrorPr error;
  ASSERT_TRUE(Identifica(nombre, t2, t3, error)) << error.Message.c_str();
  // The name is put together from three fields, the maker, the model and the date, while the
  // version goes to the second text without its prefix.
  EXPECT_STREQ(nombre.c_str(), "MLR VL1 21/01/02");
  EXPECT_STREQ(t2.c_str(), "SP24XC 2.70");
  EXPECT_STREQ(t3.c_str(), "");
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  auto c = rx_.Commands();
  ASSERT_GE(c.size(), 3u);
  // A reset opens the exchange and another closes it. The last one is read with back(), so the
  // test does not depend on how many commands lie between.
  EXPECT_EQ(c[0].line, "$PMLR,06,00,02A9");
  EXPECT_EQ(c[1].line, "$PMLR,26,01,01,0339");
  EXPECT_EQ(c.back().line, "$PMLR,06,00,02A9");
  for (auto const& k : c) EXPECT_TRUE(k.sum_ok);
  EXPECT_EQ(Textos_Estado(), std::vector<std::string>{M(4)});
}

TEST_F(MlrLink, IdentifyErrors) {
  rx_.identify = {Sentencia_Nmea("PMLR,OTHER,1,2,3")};
  Prepara();
  DString nombre, t2, t3;
  TErrorPr error;
  EXPECT_FALSE(Identifica(nombre, t2, t3, error));
  EXPECT_STREQ(error.Message.c_str(), "Error MLR-16");
  // Changed while the receiver is running; the next identification gets the new reply. This one
  // has the right key but too few fields, which is told apart from a wrong key.
  rx_.identify = {Sentencia_Nmea("PMLR,IDGPS,a,b")};
  EXPECT_FALSE(Identifica(nombre, t2, t3, error));
  EXPECT_STREQ(error.Message.c_str(), "Error MLR-18 > 3");
}

TEST_F(MlrLink, TwentyForeignLinesThenGivesUpOrKeepsReadingUntilCancel) {
  // Five lines more than the limit, so the first call stops because it has counted 20 and not
  // because the receiver has run dry.
  for (int i = 0; i < 25; ++i) rx_.identify.push_back(Sentencia_Nmea("GPGGA," + std::to_string(i)));
  Prepara();
  DString nombre, t2, t3;
  TErrorPr error;
  EXPECT_FALSE(Identifica(nombre, t2, t3, error));
  EXPECT_TRUE(error.Retryable);
  // One status text for each line read: 20, and then the call gives up.
  EXPECT_EQ(Textos_Estado(), std::vector<std::string>(20, M(4)));

  std::atomic<int32_t> cancel{0};
  // With keep-reading set, the call does not end by itself, so another thread cancels it after the
  // lines have been read.
  std::thread pulsa([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    cancel = 1;
  });
  TErrorPr e2;
  EXPECT_FALSE(Identifica(nombre, t2, t3, e2, true, &cancel));
  pulsa.join();
  EXPECT_EQ(std::string(e2.Message.c_str()), M(8));
  auto t = Textos_Estado();
  // This time all 25 lines are read. The first 20 give text 4 as before; from the next one on,
  // text 17 tells the user that the reading goes on past the limit.
  ASSERT_EQ(t.size(), 25u);
  EXPECT_EQ(t[19], M(4));
  EXPECT_EQ(t[20], M(17));
}

TEST_F(MlrLink, BinaryTrackDownloadSwitchesSpeedAndResetsInANewSession) {
  rx_.packets = Paquete_Inicio('T') +
                Paquete_Datos(1, 'T', {Registro_Track(0, 1000, 42.5, 1.5, 100, 0x51),
                                       Registro_Track(1, 1010, 42.6, 1.6, 200, 0x50)}) +
                Paquete_Fin('T');
  // The protocol does not offer 57600, so it falls back to 38400, as the command checked below
  // shows.
  Prepara(57600);
  TListaVolGPS tracks(1, 1, true);
  tracks.Insert(new TVolGPS(), -1);
  // The version text inside the device information decides about the time correction, so it must
  // be set before the download.
  tracks[0].Set_Device_Info("MLR", "SP24XC 2.70  VL1  21/01/02   VOL LIBRE", "", "", "MLR");
  // With a chosen track, its number is sent between the reset and the download command. With a
  // null pointer that command is left out.
  TTracksDisp elegido("t7", 7);
  mlr_.Download_Tracks(&post_, tracks, port_, nullptr, false, &elegido);
  ASSERT_EQ(tracks[0].Num_Points(), 2);
  // For version 2.70, 13 seconds are taken off: 1000 becomes 987 after the starting day. The next
  // test shows that version 2.71 gets no correction.
  EXPECT_DOUBLE_EQ(tracks[0].Point(0)->tiempo, 315964800.0 + 1000 - 13);
  EXPECT_DOUBLE_EQ(tracks[0].Point(1)->tiempo, 315964800.0 + 1010 - 13);
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  auto c = rx_.Commands();
  ASSERT_GE(c.size(), 4u);
  EXPECT_EQ(c[0].line, "$PMLR,06,00,02A9");
  // The receiver keeps lines without their line end, so it is added before comparing with a
  // complete command.
  EXPECT_EQ(c[1].line + "\r\n", Comando_MLR("58,03,7,"));
  EXPECT_EQ(c[2].line, "$PMLR,24,02,0101,0399");
  EXPECT_EQ(c.back().line, "$PMLR,06,00,02A9");
  // The session number has grown by at least two, so the port was opened again more than once
  // between the command and the reset.
  EXPECT_GT(c.back().session, c[2].session + 1);
  // The port must be left at the speed at which commands are sent.
  EXPECT_EQ(port_.Baud_Rate, 4800);
}

TEST_F(MlrLink, AnEmptyBinaryTrackIsLoggedAndOtherReceiverTextsAreNotShifted) {
  rx_.packets = Paquete_Inicio('T') + Paquete_Fin('T');
  Prepara(38400);
  std::string const log = quorv_test::TempDir() + "/quorvgps_log.txt";
  // A log left from an earlier run could already hold the expected line.
  std::remove(log.c_str());
  TListaVolGPS tracks(1, 1, true);
  tracks.Insert(new TVolGPS(), -1);
  tracks[0].Set_Device_Info("MLR", "SP24XC 2.71", "", "", "MLR");
  {
    // Logging is tied to this object, so the inner block ends it before the file is read.
    TRegistraGPS registro;
    mlr_.Download_Tracks(&post_, tracks, port_, nullptr, false, nullptr);
  }
  // A start followed at once by an end is a valid, empty track and not an error.
  EXPECT_EQ(tracks[0].Num_Points(), 0);
  EXPECT_NE(quorv_test::ReadFileBytes(log).find("Reading Track from MLR with 0 points"), std::string::npos);

  rx_.packets = Paquete_Inicio('T') + Paquete_Datos(1, 'T', {Registro_Track(0, 1000, 42.5, 1.5, 100, 0x51)}) +
                Paquete_Fin('T');
  mlr_.Download_Tracks(&post_, tracks, port_, nullptr, false, nullptr);
  ASSERT_EQ(tracks[0].Num_Points(), 1);
  EXPECT_DOUBLE_EQ(tracks[0].Point(0)->tiempo, 315964800.0 + 1000);
}

TEST_F(MlrLink, BinaryTrackFailureStillResets) {
  // A good start followed by the header that gives MLR-4 in the packet tests, so the failure comes
  // in the middle of a transfer.
  rx_.packets = Paquete_Inicio('T') + Cabecera(1, 'T', 3, '\0', '\1');
  Prepara(19200);
  TListaVolGPS tracks(1, 1, true);
  tracks.Insert(new TVolGPS(), -1);
  TErrorPr e = Error_De([&] { mlr_.Download_Tracks(&post_, tracks, port_, nullptr, false, nullptr); });
  EXPECT_STREQ(e.Message.c_str(), "Error MLR-4");
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  auto c = rx_.Commands();
  ASSERT_GE(c.size(), 3u);
  // No track was chosen, so the track command follows the reset directly; 0100 is its 19200 form.
  EXPECT_EQ(c[1].line, "$PMLR,24,02,0100,0398");
  // The reset must go out although the download is ending with an exception, and again in a later
  // session.
  EXPECT_EQ(c.back().line, "$PMLR,06,00,02A9");
  EXPECT_GT(c.back().session, c[1].session + 1);
}

TEST_F(MlrLink, BinaryWaypointDownload) {
  // The blank in front is dropped and the byte 0x19 becomes a blank, giving "A Z". No split is
  // needed in this literal, because Z is not a hex digit.
  rx_.packets = Paquete_Inicio('W') +
                Paquete_Datos(1, 'W', {Registro_Waypoint(std::string(" A\x19Z"), 42.5, 1.5, 10),
                                       Registro_Waypoint("HOME", 41.0, 2.0, 0)}) +
                Paquete_Fin('W');
  Prepara(38400);
  TBalizas lista;
  mlr_.Download_Waypoints(&post_, lista, port_, nullptr);
  ASSERT_EQ(lista.Numero(), 2);
  EXPECT_STREQ(lista.Waypoint(0).nom.c_str(), "A Z");
  EXPECT_STREQ(lista.Waypoint(1).nom.c_str(), "HOME");
  bool init = false;
  // Other status texts may be posted too, so one that starts this way is enough.
  for (auto const& t : Textos_Estado()) init |= t.rfind("Init ok...", 0) == 0;
  EXPECT_TRUE(init);
}

TEST_F(MlrLink, UploadCheckComparesTheStoredWaypoints) {
  struct Caso {
    char const* guardado;
    double metros_norte;
    char const* empieza;  // the error's start, or null for none
  };
  // Kept in a variable because the table below stores a pointer to its characters.
  std::string const t33 = M(33);
  // The limit lies between 9.9 m and 11 m. The lower-case name must still be matched with HOME, or
  // its distance could not be reported. OTHER leaves HOME without a match, which is an error of
  // its own.
  Caso const casos[] = {{"HOME", 9.9, nullptr}, {"home", 11.0, t33.c_str()}, {"OTHER", 0.0, nullptr}};
  ASSERT_TRUE(rx_.Start());
  for (auto const& c : casos) {
    // Metres to the north become degrees of latitude: 11 / 111132.95 is about 0.000099.
    rx_.packets = Paquete_Inicio('W') +
                  Paquete_Datos(1, 'W', {Registro_Waypoint(c.guardado, 42.5 + c.metros_norte / 111132.95, 1.5, 0)}) +
                  Paquete_Fin('W');
    TPuertoCom port;
    ASSERT_TRUE(port.Open(4800, kId, 38400, TConfigPuerto()));
    port.Configured_Baud = 38400;
    TBalizas lista;
    // The waypoint to upload is the same in all three cases; what changes is what the receiver
    // says it has stored.
    auto* b = new TBaliza(nullptr);
    b->nom = "HOME";
    b->posicion.Set_Position(TPuntoGrados(1.5, 42.5));
    lista.Insert_Waypoint(b, -1, true);
    // Comparing as std::string compares the characters; two char pointers would compare addresses.
    // Upper and lower case count here, which keeps the first two cases apart.
    if (std::string(c.guardado) == "HOME") {
      mlr_.Upload_Waypoints(nullptr, lista, port, nullptr);
    } else if (std::string(c.guardado) == "home") {
      TErrorPr e = Error_De([&] { mlr_.Upload_Waypoints(nullptr, lista, port, nullptr); });
      std::string m = e.Message.c_str();
      // The message is text 33, a line break, and then the waypoint's name with its distance in
      // whole metres.
      EXPECT_EQ(m.rfind(t33 + "\r\n(HOME:err=", 0), 0u) << m;
      EXPECT_EQ(m.substr(m.size() - 4), "11m)") << m;
      EXPECT_FALSE(e.Retryable);
    } else {
      TErrorPr e = Error_De([&] { mlr_.Upload_Waypoints(nullptr, lista, port, nullptr); });
      EXPECT_NE(std::string(e.Message.c_str()).find("HOME"), std::string::npos) << e.Message.c_str();
      EXPECT_FALSE(e.Retryable);
    }
    // The receiver is shared by the cases, so the port is closed before the next one opens the
    // same id.
    port.Close();
  }
}

// ---- NMEA mode ----

std::string Wpl(char const* nombre, double lat) {
  char b[160];
  // Latitude is written as degrees and minutes: 42.5 gives 42 and 30.0000, so "4230.0000". The
  // name is cut or padded to exactly six characters, which keeps what follows it in its fixed
  // column.
  std::snprintf(b, sizeof b, "GPWPL,%02d%07.4f,N,00130.0000,E,%-6.6s5-----", static_cast<int>(lat),
                (lat - static_cast<int>(lat)) * 60, nombre);
  return Sentencia_Nmea(b);
}
// A track point as the receiver repeats it: "TR" and the number, segment flag, altitude, time, date.
std::string Tr(int numero) {
  char b[160];
  std::snprintf(b, sizeof b, "GPWPL,4230.0000,N,00130.0000,E,TR%04d A 001000 102030 050302", numero);
  return Sentencia_Nmea(b);
}

TEST_F(MlrLink, NmeaTrackEndsAtTheSecondTR0000) {
  TProtocolo_MLR_Nmea nmea;
  // XX and point 3 come before the first TR0000 and are left out. Points 0, 1 and 2 are stored,
  // the foreign sentence between them is skipped, and the second TR0000 ends the track, so the
  // last sentence is not used.
  rx_.stream = {Wpl("XX", 42), Tr(3), Tr(0), Tr(1), Sentencia_Nmea("GPGGA,1"), Tr(2), Tr(0), Tr(1)};
  Prepara();
  TListaVolGPS tracks(1, 1, true);
  tracks.Insert(new TVolGPS(), -1);
  nmea.Download_Tracks(&post_, tracks, port_, nullptr, false, nullptr);
  EXPECT_EQ(tracks[0].Num_Points(), 3);
}

TEST_F(MlrLink, NmeaTrackFailures) {
  struct Caso {
    std::vector<std::string> stream;
    char const* mensaje;
  };
  // Eleven ordinary waypoints: valid sentences, but with no track point among them.
  std::vector<std::string> fallos(11, Wpl("HOME", 42));
  // In the first case the number jumps from 2 to 5, which must be reported as an error and not
  // stored as a track with a hole.
  std::vector<Caso> const casos = {
      {{Tr(0), Tr(1), Tr(2), Tr(5)}, "Error en el número de punto del track"},
      {fallos, "No TR points received."},
  };
  ASSERT_TRUE(rx_.Start());
  for (size_t i = 0; i < casos.size(); ++i) {
    TProtocolo_MLR_Nmea nmea;
    rx_.stream = casos[i].stream;
    TPuertoCom port;
    ASSERT_TRUE(port.Open(4800, kId, 4800, TConfigPuerto()));
    TListaVolGPS tracks(1, 1, true);
    tracks.Insert(new TVolGPS(), -1);
    TErrorPr e = Error_De([&] { nmea.Download_Tracks(nullptr, tracks, port, nullptr, false, nullptr); });
    EXPECT_STREQ(e.Message.c_str(), casos[i].mensaje);
    port.Close();
    // Gives the receiver a moment to see the port closed before the stream is changed for the next
    // case.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
}

TEST_F(MlrLink, NmeaWaypointsEndAtARepeatedName) {
  TProtocolo_MLR_Nmea nmea;
  // The third name repeats the first in lower case. Names are compared without regard to case, so
  // it ends the list and is not stored again.
  rx_.stream = {Wpl("ONE", 42), Wpl("TWO", 42.5), Wpl("one", 42)};
  // Has to be set before Prepara, which starts the receiver and opens the port.
  rx_.stream_at_open = true;
  Prepara();
  TBalizas lista;
  nmea.Download_Waypoints(&post_, lista, port_, nullptr);
  ASSERT_EQ(lista.Numero(), 2);
  EXPECT_STREQ(lista.Waypoint(1).nom.c_str(), "TWO");
}

TEST_F(MlrLink, RouteUploadSentenceCounts) {
  for (int n : {12, 5}) {
    ReceptorMLR rx(kCom + 1);
    ASSERT_TRUE(rx.Start());
    TPuertoCom port;
    ASSERT_TRUE(port.Open(4800, kId + 1, 4800, TConfigPuerto()));
    TRuta ruta(nullptr);
    for (int i = 0; i < n; ++i) {
      auto* b = new TBaliza(nullptr);
      b->nom = ("W" + std::to_string(i)).c_str();
      b->posicion.Set_Position(TPuntoGrados(1.0 + i * 0.01, 42.0));
      ruta.Insert_Waypoint(b, -1, true);
    }
    mlr_.Upload_Routes(nullptr, ruta, port, nullptr);
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    int rte = 0, wpl = 0;
    for (auto const& s : rx.Sentences()) {
      // The comparison adds 1 or 0. Searching inside the sentence leaves open what stands before
      // the sentence type.
      rte += s.find("RTE,") != std::string::npos;
      wpl += s.find("WPL,") != std::string::npos;
    }
    EXPECT_EQ(wpl, n);
    // A route sentence takes up to five names, so this rounds up: 12 waypoints give 11 / 5 + 1 = 3
    // and 5 give 4 / 5 + 1 = 1. Plain n / 5 + 1 would ask for a second, empty part when n is 5.
    EXPECT_EQ(rte, (n - 1) / 5 + 1) << n;
  }
}

// The receiver's route stream as the MLR writers make it: the waypoints, the route's RTE parts, and
// the first waypoint again (the receiver repeats its list).
std::vector<std::string> Stream_Ruta(int n, char const* primero = "W0") {
  TRuta ruta(nullptr);
  for (int i = 0; i < n; ++i) {
    auto* b = new TBaliza(nullptr);
    b->nom = i == 0 ? primero : ("W" + std::to_string(i)).c_str();
    // The MLR reader takes records of 10 characters or more: name, symbol and some comment.
    b->descripcion = "point";
    b->posicion.Set_Position(TPuntoGrados(1.0 + i * 0.01, 42.0));
    ruta.Insert_Waypoint(b, -1, true);
  }
  std::vector<std::string> r;
  // Turns a filled sentence into text and adds it to the stream.
  auto compone = [&](TNmeaSentence& s) {
    DString t;
    s.Compose(t);
    r.push_back(t.c_str());
  };
  for (int i = 0; i < n; ++i) {
    TNmeaSentence s;
    Write_MLR_WPL(s, ruta.Waypoint(i));
    compone(s);
  }
  // The number of parts of five names, rounded up: 15 waypoints give 3.
  int m = (n - 1) / 5 + 1;
  for (int k = 0; k < m; ++k) {
    TNmeaSentence s;
    // The part index starts at 0 here, while the total and the route number do not.
    Write_MLR_GPRTE(s, m, k, 1, ruta);
    compone(s);
  }
  // The repeated waypoint shows the reader that the list has begun again and is complete.
  r.push_back(r[0]);
  return r;
}

TEST_F(MlrLink, RouteDownload) {
  // Three full parts: the reader takes only parts of five names (see the note on short parts).
  rx_.stream = Stream_Ruta(15);
  rx_.stream_at_open = true;
  Prepara();
  VectorP<TBalizasBase> rutas(2, 2, true);
  // Caught here so that a failure prints the message and the detail, which an escaping exception
  // would not show.
  try {
    mlr_.Download_Routes(&post_, rutas, port_, nullptr);
  } catch (TErrorPr const& e) {
    FAIL() << e.Message.c_str() << " | " << e.Detail.c_str();
  }
  ASSERT_EQ(rutas.Count(), 1);
  EXPECT_EQ(rutas[0].Numero(), 15);
  // The last name stands in the third part, so finding it at index 14 shows that the parts were
  // joined in order.
  EXPECT_STREQ(rutas[0].Waypoint(14).nom.c_str(), "W14");
}

TEST_F(MlrLink, RouteDownloadOfATrackFailsWithTheModeText) {
  // The first waypoint bears a track point's name. The download must take this as a receiver in
  // the wrong mode and ask for the other one, not return a route.
  rx_.stream = Stream_Ruta(5, "TR0000");
  rx_.stream_at_open = true;
  Prepara();
  VectorP<TBalizasBase> rutas(2, 2, true);
  TErrorPr e = Error_De([&] { mlr_.Download_Routes(&post_, rutas, port_, nullptr); });
  EXPECT_STREQ(e.Message.c_str(), "Data not received. Put GPS in mode modo 'WPT+RUTAS'");
}

TEST(MlrSlots, Answers) {
  TProtocoloMLR mlr;
  TProtocolo_MLR_Nmea nmea;
  std::vector<int32_t> v;
  int32_t d = 0;
  DString t;
  mlr.Get_Baud_Rates(v, d, t);
  EXPECT_EQ(v, (std::vector<int32_t>{19200, 38400}));
  EXPECT_EQ(d, 38400);
  nmea.Get_Baud_Rates(v, d, t);
  // The vector still held the two speeds from the call above, so this also shows that the list is
  // replaced and not extended.
  EXPECT_EQ(v, (std::vector<int32_t>{4800}));
  // A speed that is not offered is changed to 38400, while one that is offered stays as it is.
  EXPECT_EQ(mlr.Adjust_Baud_Rate(57600), 38400);
  EXPECT_EQ(mlr.Adjust_Baud_Rate(19200), 19200);
  EXPECT_TRUE(mlr.Can_Identify());
  EXPECT_FALSE(nmea.Can_Identify());
  EXPECT_TRUE(mlr.Can_Download_Routes());
  EXPECT_FALSE(nmea.Can_Download_Routes());
  EXPECT_EQ(mlr.Expected_Track_Points(), 8000);
  // An operation number, the language text expected as its instructions, and whether it has a
  // warning too. All four have instructions, but just 3 and 16 have a warning, so the two answers
  // must be independent.
  struct Caso {
    int32_t op;
    int texto;
    bool aviso;
  } const casos[] = {{3, 44, true}, {16, 44, true}, {7, 36, false}, {4, 47, false}};
  for (auto const& c : casos) {
    DString i, a;
    EXPECT_TRUE(mlr.Get_Operation_Instructions(c.op, i));
    EXPECT_EQ(std::string(i.c_str()), M(c.texto));
    EXPECT_EQ(mlr.Get_Operation_Warning(c.op, a), c.aviso);
  }
}

}  // namespace
