// Sentences another program hands over to the viewer, as gpsbabel writes them from a track.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "engine/elements/thread_block_elem.h"
#include "engine/facade/config.h"
#include "engine/facade/datos_quorv_gps.h"
#include "engine/navigation/datos_movil_moving_map.h"
#include "engine/viewer/visor_quorv_gps_pocket.h"
#include "tests/support/test_env.h"

namespace {

// Counts the steps the viewer runs: the near-alarm hook is replaced by a counter, so a test can
// tell a sentence that led to a step from one that was only stored or dropped. The alarm's own
// work does not run here.
class VisorNMEA : public TVisor_QuorvGPSPocket {
 public:
  void Check_Near_Alarm(TPuntoCoord const&, TDatosMovilMovingMap*) override { ++pasos; }
  int pasos = 0;
};

// Two fixes of a short track, 2 s apart, written by gpsbabel as NMEA: its lines.
std::vector<std::string> Lineas_Gpsbabel(std::string const& dir) {
  // Whole seconds, because the time strings below carry no fraction; starting ten seconds back
  // puts both fixes (10 s and 8 s ago) in the past.
  double const inicio = std::floor(Reloj_UTC_Ahora()) - 10.0;
  std::ostringstream g;
  g.precision(10);
  g << "<?xml version=\"1.0\"?>\n<gpx version=\"1.0\" creator=\"t\" xmlns=\"http://www.topografix.com/GPX/1/0\">"
       "<trk><name>T</name><trkseg>\n";
  for (int i = 0; i < 2; ++i) {
    TTempsUTC t;
    t.Set_Unix_Seconds(inicio + 2.0 * i);
    char hora[40];
    std::snprintf(hora, sizeof hora, "%04d-%02d-%02dT%02d:%02d:%02dZ", static_cast<int>(t.year),
                  static_cast<int>(t.month), static_cast<int>(t.day), static_cast<int>(t.hour),
                  static_cast<int>(t.minute), static_cast<int>(t.seconds));
    g << "<trkpt lat=\"" << 42.5063 + i * 0.0002 << "\" lon=\"" << 1.5218 + i * 0.0001 << "\"><ele>1000</ele><time>"
      << hora << "</time><fix>3d</fix><sat>8</sat><hdop>0.9</hdop></trkpt>\n";
  }
  g << "</trkseg></trk></gpx>\n";
  std::vector<std::string> lineas;
  // Any failure here or in the conversion returns an empty list; Primera then yields "" and the
  // test stops at its ASSERT_FALSE checks.
  if (!quorv_test::WriteFileBytes(dir + "/entrega.gpx", g.str())) return lineas;
  std::string const nmea = dir + "/entrega.nmea";
  if (quorv_test::RunCommand("gpsbabel -i gpx -f '" + dir + "/entrega.gpx' -o nmea -F '" + nmea + "'") != 0) {
    return lineas;
  }
  std::istringstream texto(quorv_test::ReadFileBytes(nmea));
  for (std::string l; std::getline(texto, l);) {
    while (!l.empty() && (l.back() == '\r' || l.back() == '\n')) l.pop_back();
    // getline removes only the line feed, so the carriage return is stripped by hand: the last
    // character must be a checksum digit, which the test later alters.
    if (!l.empty()) lineas.push_back(l);
  }
  return lineas;
}

// Skips "$" and the two-letter talker, so "$GPGGA" matches "GGA" at index 3. The count n falls
// only on a matching line: n = 1 passes over the first GGA and returns the second. Lines need at
// least three characters, or compare throws; no match gives "".
std::string Primera(std::vector<std::string> const& lineas, char const* tipo, int n = 0) {
  for (std::string const& l : lineas) {
    if (l.compare(3, 3, tipo) == 0 && n-- == 0) return l;
  }
  return "";
}

// Positions are 2^31 units per 360 degrees.
constexpr double kUnidadesGrado = 5965232.355555556;

// The sentence with field `campo` replaced and its checksum made again.
std::string Cambia_Campo(std::string const& linea, int campo, char const* valor) {
  // Field 0 is the sentence name: in "GPGGA,1,2", field 1 starts at index 6, just after the first
  // comma. With too few fields the start stops at the end of the body and the value is appended
  // there without a comma.
  size_t const estrella = linea.find('*');
  std::string cuerpo = linea.substr(1, estrella == std::string::npos ? std::string::npos : estrella - 1);
  size_t inicio = 0;
  for (int i = 0; i < campo && inicio <= cuerpo.size(); ++i) {
    size_t const coma = cuerpo.find(',', inicio);
    inicio = coma == std::string::npos ? cuerpo.size() : coma + 1;
  }
  size_t fin = cuerpo.find(',', inicio);
  if (fin == std::string::npos) fin = cuerpo.size();
  cuerpo = cuerpo.substr(0, inicio) + valor + cuerpo.substr(fin);
  unsigned x = 0;
  // The NMEA checksum is the XOR of the characters between "$" and "*". It stays below 256, so two
  // hex digits and the terminator fit in the buffer.
  for (char c : cuerpo) x ^= static_cast<unsigned char>(c);
  char suma[4];
  std::snprintf(suma, sizeof suma, "%02X", x);
  return "$" + cuerpo + "*" + suma;
}

// Returns a copy made while the read lock is held, so callers can compare it later without a lock.
TPuntoCoord Posicion(TDatosMovilMovingMap& m) {
  TThreadBlockElem lectura(&m, BlockElem_Lectura);
  return m.ultimo_fix.Position;
}

// A GGA/RMC pair moves the handed-over mobile and runs its step; sentences without "$", with a wrong
// checksum or cut short change nothing.
TEST(VisorNMEA, HandedOverSentencesMoveTheMobileAndBadOnesAreDropped) {
  ASSERT_TRUE(quorv_test::HavePeer("gpsbabel")) << "peer tool missing: gpsbabel";
  std::string const dir = quorv_test::NewTempSubdir("visor_nmea");
  std::vector<std::string> const lineas = Lineas_Gpsbabel(dir);
  std::string const gga0 = Primera(lineas, "GGA", 0);
  std::string const rmc0 = Primera(lineas, "RMC", 0);
  std::string const gga1 = Primera(lineas, "GGA", 1);
  std::string const rmc1 = Primera(lineas, "RMC", 1);
  ASSERT_FALSE(gga1.empty());
  ASSERT_FALSE(rmc1.empty());
  // Checking must be on, or the copy with the altered checksum would not be a case for rejection.
  TConfig::Global().Use_Checksum_NMEA = true;
  TConfig::Global().Set_Link_Settings(TConfigComm());

  VisorNMEA visor;
  auto* documento = new TDatos_QuorvGPS_Pocket(&visor.elemento);
  visor.Bind_Document(documento);
  documento->visor = &visor;
  visor.LeeNuevoPunto_NMEA(gga0.c_str());
  visor.LeeNuevoPunto_NMEA(rmc0.c_str());
  TDatosMovilMovingMap* movil = documento->flota.Own_Mobile();
  ASSERT_NE(movil, nullptr);
  TPuntoCoord const primera = Posicion(*movil);
  // The tolerance is about a metre; the fixes differ by 0.0002 degrees of latitude, twenty times
  // more, so they cannot be confused.
  EXPECT_NEAR(primera.lat / kUnidadesGrado, 42.5063, 1e-5);
  EXPECT_NEAR(primera.lon / kUnidadesGrado, 1.5218, 1e-5);

  // Broken copies of the second fix: nothing moves.
  std::string checksum = gga1;
  // Guarantees a different digit: "0" becomes "1", anything else becomes "0".
  checksum[checksum.size() - 1] = checksum[checksum.size() - 1] == '0' ? '1' : '0';
  std::string const sin_dolar = gga1.substr(1);
  std::string const corta = gga1.substr(0, 20);
  for (std::string const& mala : {checksum, sin_dolar, corta}) {
    visor.LeeNuevoPunto_NMEA(mala.c_str());
    TPuntoCoord const p = Posicion(*movil);
    EXPECT_EQ(p.lat, primera.lat) << mala;
    EXPECT_EQ(p.lon, primera.lon) << mala;
  }

  // A sentence without a fix reaches the mobile's store but runs no step.
  int const pasos = visor.pasos;
  // Field 6 of GGA is the fix quality, and 0 means no fix. The checksum is made again so that the
  // sentence is not refused for that instead.
  visor.LeeNuevoPunto_NMEA(Cambia_Campo(gga1, 6, "0").c_str());
  EXPECT_EQ(visor.pasos, pasos);
  {
    TThreadBlockElem lectura(movil, BlockElem_Lectura);
    EXPECT_FALSE(movil->ultimo_fix.Position_Valid);
  }

  visor.LeeNuevoPunto_NMEA(gga1.c_str());
  visor.LeeNuevoPunto_NMEA(rmc1.c_str());
  EXPECT_GT(visor.pasos, pasos);
  TPuntoCoord const segunda = Posicion(*movil);
  EXPECT_NEAR(segunda.lat / kUnidadesGrado, 42.5065, 1e-5);
  EXPECT_NEAR(segunda.lon / kUnidadesGrado, 1.5219, 1e-5);

  visor.Shutdown();
  delete documento;
  // The fixes wrote the last position, from which the engine's start sets the night colours.
  TConfig::Global().WritePrivateProfileString2("TiempoReal", "LastGPSPosition", "");
}

}  // namespace
