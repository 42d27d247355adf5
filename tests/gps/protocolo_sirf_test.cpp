// The SiRF binary protocol: framing faults, both messages against gpsdecode and PROJ's cs2cs, and the
// connection, detection and reading over pseudo-terminals.

#include "engine/gps/protocolo_sirf.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "engine/base/idioma_def_gps.h"
#include "engine/facade/datos_gps_actual.h"
#include "engine/geo/proyeccion_albers.h"
#include "engine/gps/error_pr.h"
#include "engine/gps/puerto_com.h"
#include "platform/message_beep.h"
#include "tests/gps/evento_gps_doble.h"
#include "tests/gps/generador_sirf.h"
#include "tests/gps/par_socat.h"
#include "tests/support/datums_programa.h"
#include "tests/support/test_env.h"

namespace {

using quorv_test::EventoGPSDoble;
using quorv_test::FalloSirf;
using quorv_test::Mensaje_Sirf_2;
using quorv_test::Mensaje_Sirf_4;
using quorv_test::Paquete_Sirf;
using quorv_test::ParSocat;

// The pseudo-terminal pair takes the port number and TPuertoCom::Open takes that number less one,
// so 5 and 4 name the same port. Changing one without the other would open a port that has no
// peer.
constexpr int kCom = 5;
constexpr int32_t kId = kCom - 1;
// The engine's compact point keeps angles in units of 360/2^31 degree, truncated.
constexpr double kUnidad = 1.6763806343078613e-7;

// The shell's "command -v" exits with 0 only when it finds the tool on the PATH. ASSERT_EQ returns
// from this helper alone, so the calling test still runs its next steps after the failure is
// recorded.
void Requiere(char const* herramienta) {
  std::string orden = std::string("command -v ") + herramienta + " >/dev/null 2>&1";
  ASSERT_EQ(quorv_test::RunCommand(orden), 0) << "peer tool missing: " << herramienta;
}

// Splitting on a space goes through operator>>, which takes any run of blanks or tabs as one gap,
// as cs2cs output needs. Any other separator keeps empty fields in the middle, so "a,,b" gives
// three fields and column numbers hold, while an empty field at the end is lost. Blank lines give
// no row.
std::vector<std::vector<std::string>> Filas(std::string const& texto, char separador) {
  std::vector<std::vector<std::string>> filas;
  std::istringstream in(texto);
  std::string linea;
  while (std::getline(in, linea)) {
    std::vector<std::string> campos;
    std::istringstream l(linea);
    std::string campo;
    if (separador == ' ') {
      while (l >> campo) campos.push_back(campo);
    } else {
      while (std::getline(l, campo, separador)) campos.push_back(campo);
    }
    if (!campos.empty()) filas.push_back(campos);
  }
  return filas;
}

// cs2cs over lines of three numbers from one system to another.
std::vector<std::vector<std::string>> Cs2cs(std::string const& de, std::string const& a, std::string const& entrada) {
  // The coordinates travel through files because the shell redirects them. Both file names are
  // fixed, so each call overwrites the previous output, which has been parsed into rows by then.
  // Nine decimals are what the 1e-9 degree comparisons of the navigation test need.
  std::string dir = quorv_test::TempDir();
  EXPECT_TRUE(quorv_test::WriteFileBytes(dir + "/cs2cs_in.txt", entrada));
  EXPECT_EQ(quorv_test::RunCommand("cs2cs -f %.9f " + de + " " + a + " < '" + dir + "/cs2cs_in.txt' > '" + dir +
                                   "/cs2cs_out.txt'"),
            0);
  return Filas(quorv_test::ReadFileBytes(dir + "/cs2cs_out.txt"), ' ');
}

// Wraps a bare payload with no start bytes, length, checksum or end bytes. The decoders can then
// be tested without a port, and a payload can be cut short without tripping the framing checks
// first.
TPaqueteSirf Paquete(std::string const& payload) {
  TPaqueteSirf p;
  p.Set(payload.data(), static_cast<int32_t>(payload.size()));
  return p;
}

// The seconds are rounded to whole milliseconds before they are split, so 32.67 becomes 32670 and
// prints as "32.670" even if the stored value lies slightly below it. The layout is that of
// gpsdecode's "time" field, which lets the two be compared as text.
std::string Iso_ms(TTemps const& t) {
  char texto[40];
  int ms = static_cast<int>(std::lround(t.seconds * 1000.0));
  std::snprintf(texto, sizeof texto, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", t.year, t.month, t.day, t.hour, t.minute,
                ms / 1000, ms % 1000);
  return texto;
}

// Gives each test a fresh pair and an open port, with the datums loaded for the position
// conversion. The pair has to run before the port can open its end. par_ is declared before port_,
// so the port is destroyed first, while its peer still exists.
class SirfPuerto : public ::testing::Test {
 protected:
  void SetUp() override {
    quorv_test::Carga_Datums_Del_Programa();
    ASSERT_TRUE(par_.Start());
    ASSERT_TRUE(port_.Open(4800, kId, 4800, TConfigPuerto()));
  }
  ParSocat par_{kCom};
  TPuertoCom port_;
};

// A valid 41-byte navigation payload: geocentric metres near 41.385 N 2.173 E, mode 4, HDOP 5,
// week 2350 and 36000000 hundredths of a second, which is 100 hours into the week.
std::string Nav() { return Mensaje_Sirf_2(4789069, 181751, 4194688, 4, 5, 2350, 36000000); }

// Each row writes its bytes, makes a single read and checks either the packet or the exact error
// text with its Retryable mark. That mark matters to ConectaP, which goes on after a retryable
// failure and stops at once after the other kind.
TEST_F(SirfPuerto, FramingAsATable) {
  std::string bueno = Paquete_Sirf(Nav());
  std::string cabecera("\xA0\xA2", 2);
  // A packet ends in two checksum bytes and two end bytes. Without these four, a row can put back
  // only the first two and leave the reader waiting for the rest.
  std::string sin_cola = bueno.substr(0, bueno.size() - 4);
  struct Caso {
    char const* nombre;
    std::string bytes;
    bool ok;
    char const* mensaje;
    bool retryable;
  };
  // Strings with a zero byte are built with an explicit length, since a plain literal would end
  // there. The length goes high byte first: 01 F5 is 501, and 00 10 announces 16 bytes of which
  // only five come. An A0 without A2 is passed over in the first row, yet after 50 skipped bytes
  // the pair A0 55 is taken as the start of a packet.
  Caso const casos[] = {
      {"mid-packet start", std::string("\x12\x34\xA0\x55\xB0\xB3", 6) + bueno, true, "", true},
      {"A0 just before the start", std::string("\x33\xA0", 2) + bueno, true, "", true},
      {"lone A0 after 50 skipped bytes",
       std::string(50, '\x11') + "\xA0\x55" + bueno.substr(2), true, "", true},
      {"500 bytes without A0", std::string(500, '\x11'), false, "Error, received data is not SIRF protocol!", false},
      {"silence", "", false, "Timeout error in start byte", true},
      {"A0 then silence", "\xA0", false, "Timeout error in start byte 2", true},
      {"one length byte", cabecera + "\x01", false, "Error tout in 2 len bytes", true},
      {"length 501", cabecera + "\x01\xF5", false, "Error in packet size.", true},
      {"short payload", cabecera + std::string("\x00\x10", 2) + "abcde", false, "Error in lendata.", true},
      {"two of the last four bytes", sin_cola + bueno.substr(bueno.size() - 4, 2), false, "Error last bytes 1", true},
      {"wrong end", Paquete_Sirf(Nav(), FalloSirf{false, true}), false, "Error last bytes 2", true},
      {"wrong checksum", Paquete_Sirf(Nav(), FalloSirf{true, false}), false, "Error in SiRF checksum", true},
  };
  for (Caso const& c : casos) {
    SCOPED_TRACE(c.nombre);
    // A failed read can leave part of its row unread, and those bytes would become the start of
    // the next row.
    port_.Purge(false);
    ASSERT_TRUE(par_.Escribe_Par(c.bytes));
    TPaqueteSirf p;
    TErrorPr error;
    bool ok = TProtocolo_Sirf::Read_SiRF_Packet(port_, p, error);
    EXPECT_EQ(ok, c.ok);
    if (c.ok) {
      // 41 is the payload length without framing, and byte 0 is the message number, here 2.
      EXPECT_EQ(p.Length, 41);
      EXPECT_EQ(p.Byte(0), 2);
    } else {
      EXPECT_STREQ(error.Message.c_str(), c.mensaje);
      EXPECT_EQ(error.Retryable, c.retryable);
    }
  }
  // After a bad checksum the next packet reads.
  port_.Purge(false);
  // The reader has to consume the whole damaged packet, end bytes included, for the second call to
  // begin exactly at the good one.
  ASSERT_TRUE(par_.Escribe_Par(Paquete_Sirf(Nav(), FalloSirf{true, false}) + bueno));
  TPaqueteSirf p;
  TErrorPr error;
  EXPECT_FALSE(TProtocolo_Sirf::Read_SiRF_Packet(port_, p, error));
  EXPECT_TRUE(TProtocolo_Sirf::Read_SiRF_Packet(port_, p, error));
}

// The positions become geocentric metres through cs2cs and are rounded, because message 2 carries
// integers. From there the engine, gpsdecode and the way back through cs2cs all start from the
// same whole metres, so the rounding does not enter the tolerances.
TEST(SirfDecode, NavigationAsGpsdecodeAndCs2cs) {
  Requiere("cs2cs");
  Requiere("gpsdecode");
  quorv_test::Carga_Datums_Del_Programa();
  struct Caso {
    double lat, lon, h;
    // 302 is 2350 less two turns of 1024, so both must decode to the same week.
    uint16_t semana;
    // Hundredths of a second into the week. A week has 604800 s, which makes 60479999 its last
    // hundredth.
    uint32_t tow;
  };
  // 10-bit weeks (302, 1000) among whole ones; weeks since 2017, where every leap second is known.
  Caso const casos[] = {
      {41.3851, 2.1734, 123.45, 2350, 36000000}, {42.5063, 1.5218, 2011.25, 302, 36000123},
      {-33.8688, 151.2093, 58.0, 1000, 60479999}, {64.1466, -21.9426, -12.5, 2400, 1},
      {0.0001, -0.0002, 0.0, 2047, 30000050},
  };
  std::string entrada;
  for (Caso const& c : casos) entrada += std::to_string(c.lat) + " " + std::to_string(c.lon) + " " + std::to_string(c.h) + "\n";
  auto xyz = Cs2cs("EPSG:4979", "EPSG:4978", entrada);
  ASSERT_EQ(xyz.size(), std::size(casos));
  std::string flujo, enteros;
  std::vector<TPaqueteSirf> paquetes;
  for (std::size_t i = 0; i < std::size(casos); ++i) {
    int32_t x = static_cast<int32_t>(std::lround(std::stod(xyz[i][0])));
    int32_t y = static_cast<int32_t>(std::lround(std::stod(xyz[i][1])));
    int32_t z = static_cast<int32_t>(std::lround(std::stod(xyz[i][2])));
    enteros += std::to_string(x) + " " + std::to_string(y) + " " + std::to_string(z) + "\n";
    // The HDOP value differs in each row, so a result taken from the wrong packet would show.
    std::string m = Mensaje_Sirf_2(x, y, z, 4, static_cast<uint8_t>(5 + i), casos[i].semana, casos[i].tow);
    flujo += Paquete_Sirf(m);
    paquetes.push_back(Paquete(m));
  }
  // The peers on the same bytes: gpsdecode's fixes and cs2cs's way back from the whole metres sent.
  std::string dir = quorv_test::TempDir();
  ASSERT_TRUE(quorv_test::WriteFileBytes(dir + "/sirf.bin", flujo));
  // gpsdecode writes one JSON object per line, and the script keeps only the TPV ones. A missing
  // key becomes an empty field, so the columns stay time, latitude, longitude, height and mode.
  // The row count checked below requires one TPV for each packet.
  ASSERT_EQ(quorv_test::RunCommand("gpsdecode < '" + dir + "/sirf.bin' | /usr/bin/python3 -c 'import json,sys\n"
                                   "for l in sys.stdin:\n"
                                   "  o=json.loads(l)\n"
                                   "  if o.get(\"class\")!=\"TPV\": continue\n"
                                   "  print(\",\".join(str(o.get(k,\"\")) for k in "
                                   "(\"time\",\"lat\",\"lon\",\"altHAE\",\"mode\")))' > '" +
                                   dir + "/sirf_tpv.csv'"),
            0);
  auto tpv = Filas(quorv_test::ReadFileBytes(dir + "/sirf_tpv.csv"), ',');
  ASSERT_EQ(tpv.size(), std::size(casos));
  auto geo = Cs2cs("EPSG:4978", "EPSG:4979", enteros);
  ASSERT_EQ(geo.size(), std::size(casos));
  TProyeccionECEF ecef(false);
  auto const metros = Filas(enteros, ' ');
  for (std::size_t i = 0; i < std::size(casos); ++i) {
    SCOPED_TRACE(tpv[i][0]);
    TListaDatosGPS fixes;
    ASSERT_TRUE(TProtocolo_Sirf::Decode_SiRF_Navigation(paquetes[i], fixes));
    TDatosGPSActual const& f = fixes[0];
    TPuntoGrados g;
    f.Position.Get_Grados(g);
    // Storage truncates the angle, which can move it by almost one whole unit, so the tolerance is
    // a full unit and not half of one.
    EXPECT_NEAR(g.lat, std::stod(tpv[i][1]), kUnidad) << g.lon << " " << g.altitud;
    EXPECT_NEAR(g.lon, std::stod(tpv[i][2]), kUnidad);
    EXPECT_NEAR(f.Position.altitud, std::stod(tpv[i][3]), 0.01);
    EXPECT_NEAR(f.Position.altitud, std::stod(geo[i][2]), 0.01);
    // The conversion itself, before the fix record keeps it in its units.
    vector3D v;
    auto const& e = metros[i];
    v.x = std::stod(e[0]);
    v.y = std::stod(e[1]);
    v.z = std::stod(e[2]);
    TPuntoGrados exacto;
    ASSERT_TRUE(ecef.Inverse(v, exacto, -1));
    EXPECT_NEAR(exacto.lat, std::stod(tpv[i][1]), 1e-7);
    EXPECT_NEAR(exacto.lon, std::stod(tpv[i][2]), 1e-7);
    // 1e-9 degree is about a tenth of a millimetre on the ground. The unrounded result can be held
    // to this, while the stored point above cannot.
    EXPECT_NEAR(exacto.lat, std::stod(geo[i][0]), 1e-9);
    EXPECT_NEAR(exacto.lon, std::stod(geo[i][1]), 1e-9);
    EXPECT_EQ(Iso_ms(f.Time), tpv[i][0]);
    EXPECT_TRUE(f.Position_Valid);
    EXPECT_EQ(tpv[i][4], "3");
    EXPECT_FLOAT_EQ(f.HDOP, static_cast<float>(5 + i));
  }
}

TEST(SirfDecode, ModeByteLeapSecondsAndShortPayloads) {
  quorv_test::Carga_Datums_Del_Programa();
  struct Caso {
    uint8_t modo;
    bool valida;
  };
  // Modes 3 and 4 give a position and 0 does not. 0x84 is mode 4 with the top bit set, and that
  // bit alone makes the fix invalid. Decoding still returns true for an invalid fix; only
  // Position_Valid tells the difference.
  for (Caso c : {Caso{4, true}, Caso{3, true}, Caso{0, false}, Caso{128, false}, Caso{0x84, false}}) {
    TListaDatosGPS fixes;
    ASSERT_TRUE(TProtocolo_Sirf::Decode_SiRF_Navigation(
        Paquete(Mensaje_Sirf_2(4789069, 181751, 4194688, c.modo, 10, 2350, 0)), fixes));
    EXPECT_EQ(fixes[0].Position_Valid, c.valida) << int(c.modo);
    EXPECT_FLOAT_EQ(fixes[0].HDOP, 10.0f);
  }
  // The leap seconds of the day of the fix: 13 in 2005 (week 1326), 18 since 2017.
  struct Tiempo {
    uint16_t semana;
    uint32_t tow;
    char const* utc;
  };
  // In the first row 1234567 hundredths are 12345.67 s, or 03:25:45.67, and 13 leap seconds less
  // give 03:25:32.67. Week 1930 begins at midnight of 1 January 2017 in GPS time, so the fix falls
  // on the day before in UTC and must use 17; with 18 it would end in 42.
  Tiempo const tiempos[] = {
      {1326, 1234567, "2005-06-05T03:25:32.670Z"},
      {2350, 36000000, "2025-01-23T03:59:42.000Z"},
      {302, 36000000, "2025-01-23T03:59:42.000Z"},
      {1930, 0, "2016-12-31T23:59:43.000Z"},  // still 17 on the last day of 2016
  };
  for (Tiempo const& t : tiempos) {
    TListaDatosGPS fixes;
    ASSERT_TRUE(TProtocolo_Sirf::Decode_SiRF_Navigation(
        Paquete(Mensaje_Sirf_2(4789069, 181751, 4194688, 4, 10, t.semana, t.tow)), fixes));
    EXPECT_EQ(Iso_ms(fixes[0].Time), t.utc);
  }
  TListaDatosGPS fixes;
  std::string nav = Nav();
  // One byte less than the full 41 is refused.
  EXPECT_FALSE(TProtocolo_Sirf::Decode_SiRF_Navigation(Paquete(nav.substr(0, 40)), fixes));
  std::string tracker = Mensaje_Sirf_4(2350, 0, 9, {});
  EXPECT_FALSE(TProtocolo_Sirf::Decode_SiRF_Tracker(Paquete(tracker.substr(0, 185)), fixes));
}

TEST(SirfDecode, TrackerGivesTheSatellitesPseudoSentence) {
  // Raw azimuth counts 1.5 degrees and raw elevation half a degree, and the sentence puts
  // elevation first. Channel index 11 has 220 and 165, which come out as 82.5 and 330.0. The
  // states differ only in bit 0x80: 0xBF gives 0.8 and 0x3F gives 0.2.
  std::vector<quorv_test::CanalSirf> canales;
  for (uint8_t i = 0; i < 12; ++i) {
    canales.push_back({static_cast<uint8_t>(i + 1), static_cast<uint8_t>(i * 20), static_cast<uint8_t>(i * 15),
                       static_cast<uint16_t>(i % 2 == 0 ? 0x00BF : 0x003F)});
  }
  TListaDatosGPS fixes;
  // An old text is planted so that the check at the end proves the decoder clears it.
  fixes[0].GSA_Text = "$GPGSA,old";
  ASSERT_TRUE(TProtocolo_Sirf::Decode_SiRF_Tracker(Paquete(Mensaje_Sirf_4(2350, 100, 11, canales)), fixes));
  std::ostringstream esperado;
  esperado << "$ZKVSIRFGSV,11,12,";
  for (uint8_t i = 0; i < 12; ++i) {
    char grupo[64];
    std::snprintf(grupo, sizeof grupo, "%d,%.1f,%.1f,%.1f,1,", i + 1, i * 15 * 0.5, i * 20 * 1.5,
                  i % 2 == 0 ? 0.8 : 0.2);
    esperado << grupo;
  }
  EXPECT_EQ(std::string(fixes[0].GSV_Text.c_str()), esperado.str());
  EXPECT_TRUE(fixes[0].GSA_Text.IsEmpty());
}

struct Conexion {
  bool ok;
  DString nombre;
  TErrorPr error;
};

// Identify and ConectaP take the same data in a different order, so one helper hides that from the
// tests. The three text slots are null and the product number is discarded; only the outcome, the
// name and the error come back.
Conexion Conecta(TProtocolo_Sirf& sirf, TPuertoCom& port, EventoGPSDoble* evento, TCancelFlag cancel, bool seguir,
                 bool identifica) {
  Conexion c;
  int32_t producto = 0;
  DString* textos[3] = {nullptr, nullptr, nullptr};
  c.ok = identifica ? sirf.Identify(evento, c.nombre, port, producto, cancel, seguir, textos, 14, c.error)
                    : sirf.ConectaP(evento, port, c.nombre, cancel, producto, 14, textos, seguir, c.error);
  return c;
}

TEST_F(SirfPuerto, ConectaPWarnsAfterRetryableFailuresAndCancels) {
  TProtocolo_Sirf sirf;
  EventoGPSDoble evento;
  // Starts at a value other than 0, so that the 0 found afterwards must have been written during
  // the connection.
  int32_t estado = 5;
  port_.Status_Target = &estado;
  std::string malo = Paquete_Sirf(Nav(), FalloSirf{true, false});
  ASSERT_TRUE(par_.Escribe_Par(malo + malo + Paquete_Sirf(Nav())));
  Conexion c = Conecta(sirf, port_, &evento, nullptr, true, false);
  EXPECT_TRUE(c.ok);
  EXPECT_STREQ(c.nombre.c_str(), "Sirf");
  EXPECT_EQ(estado, 0);
  auto m = evento.Take_All();
  ASSERT_EQ(m.size(), 2u);
  for (auto const& x : m) {
    EXPECT_EQ(x.message, kMensajeEstadoLectura);
    EXPECT_EQ(x.w_param, 4u);
  }
  // Not SiRF at all: at once, not retryable.
  ASSERT_TRUE(par_.Escribe_Par(std::string(500, 'x')));
  c = Conecta(sirf, port_, &evento, nullptr, true, false);
  EXPECT_FALSE(c.ok);
  EXPECT_FALSE(c.error.Retryable);
  // Silence and the cancel flag.
  std::atomic<int32_t> stop{1};
  c = Conecta(sirf, port_, &evento, &stop, true, false);
  EXPECT_FALSE(c.ok);
  EXPECT_STREQ(c.error.Message.c_str(), TIdiomaDefGPS::Texto('M', 8).c_str());
  EXPECT_FALSE(c.error.Retryable);
}

// The beep handler is a plain function with no context argument, so its count has to live in a
// global, which the test sets to zero before installing the handler.
int g_pitidos = 0;
void Cuenta_Pitido(uint32_t) { ++g_pitidos; }

TEST_F(SirfPuerto, IdentifyBeepsOnceAfterFourFailures) {
  TProtocolo_Sirf sirf;
  g_pitidos = 0;
  plat::Set_Beep_Handler(Cuenta_Pitido);
  // Nothing has been written to the port yet: with seguir true, Identify succeeds and gives the
  // name all the same. The calls below pass false, and their result depends on the packets.
  Conexion c = Conecta(sirf, port_, nullptr, nullptr, true, true);
  EXPECT_TRUE(c.ok);
  EXPECT_STREQ(c.nombre.c_str(), "Sirf");
  std::string malo = Paquete_Sirf(Nav(), FalloSirf{true, false});
  ASSERT_TRUE(par_.Escribe_Par(malo + malo + malo + malo + Paquete_Sirf(Nav())));
  c = Conecta(sirf, port_, nullptr, nullptr, false, true);
  EXPECT_FALSE(c.ok);
  EXPECT_EQ(g_pitidos, 1);
  // The fifth packet is good: the next identification succeeds without a beep.
  c = Conecta(sirf, port_, nullptr, nullptr, false, true);
  EXPECT_TRUE(c.ok);
  EXPECT_EQ(g_pitidos, 1);
  // The handler is process-wide and would go on counting the beeps of later tests.
  plat::Set_Beep_Handler(nullptr);
}

TEST_F(SirfPuerto, ReadingTakesTrackerThenPositionAndGivesUpAfterFifty) {
  TProtocolo_Sirf sirf;
  TListaDatosGPS fixes;
  TErrorPr error;
  // A well-framed packet of message 9, which the reading passes over. The cut tracker packet is
  // passed over too, so neither ends the reading with an error.
  std::string otro = Paquete_Sirf(std::string("\x09\x01\x02", 3));
  std::string corto = Paquete_Sirf(Mensaje_Sirf_4(2350, 0, 3, {}).substr(0, 185));
  ASSERT_TRUE(par_.Escribe_Par(otro + corto + Paquete_Sirf(Mensaje_Sirf_4(2350, 0, 3, {{7, 10, 20, 0xBF}})) +
                               Paquete_Sirf(Nav())));
  ASSERT_TRUE(sirf.Pregunta_Datos_Actual(fixes, port_, nullptr, 0, error, 0));
  EXPECT_TRUE(fixes[0].Position_Valid) << fixes[0].HDOP << " " << fixes[0].Position.lat;
  // rfind with position 0 tests for a prefix. Raw azimuth 10 gives 15.0 and raw elevation 20 gives
  // 10.0; the 12 counts channels, although only one was filled.
  EXPECT_EQ(std::string(fixes[0].GSV_Text.c_str()).rfind("$ZKVSIRFGSV,3,12,7,10.0,15.0,0.8,1,", 0), 0u);

  std::string cincuenta;
  for (int i = 0; i < 50; ++i) cincuenta += otro;
  // The fifty other packets use up the first reading, and the position behind them stays in the
  // port, where the second reading finds it.
  ASSERT_TRUE(par_.Escribe_Par(cincuenta + Paquete_Sirf(Nav())));
  EXPECT_FALSE(sirf.Pregunta_Datos_Actual(fixes, port_, nullptr, 0, error, 0));
  EXPECT_STREQ(error.Message.c_str(), "Sirf error: No position messages received!");
  EXPECT_TRUE(sirf.Pregunta_Datos_Actual(fixes, port_, nullptr, 0, error, 0));
}

}  // namespace
