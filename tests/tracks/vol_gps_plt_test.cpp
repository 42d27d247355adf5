/*
 * Writes small OziExplorer track texts to temporary files, reads them back with TVolGPS::LeeEx and
 * checks the answer, the error text and the points. Plt puts a text together, Lee writes and reads
 * it, and Grados turns a stored point back into degrees in datum 0, where WGS 84 input comes back
 * unchanged. The last test swaps the hand-made text for files that gpsbabel writes from a GPX.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/base/dustring.h"
#include "engine/base/idioma_def_gps.h"
#include "engine/base/monitor_proc.h"
#include "engine/elements/balizas_ficheros.h"
#include "engine/geo/datum.h"
#include "engine/tracks/vol_gps.h"
#include "tests/geo/entorno_geo.h"
#include "tests/support/nombre_fitx.h"
#include "tests/support/test_env.h"

namespace {

using quorv_test::Nombre;
using quorv_test::WriteFileBytes;

constexpr double kT0 = 1714558830.0;  // 2024-05-01 10:20:30 UTC

// The count line stays at 3 however many points follow. The cases pass none, one or two and expect
// just those back, so the reader must not depend on that line.
std::string Plt(std::string const& puntos, char const* datum = "WGS 84",
                char const* version = "OziExplorer Track Point File Version 2.0",
                char const* linea_track = "0,2,255,Walk,0,0,2,8421376") {
  return std::string(version) + "\r\n" + datum + "\r\nAltitude is in Feet\r\nReserved 3\r\n" + linea_track +
         "\r\n3\r\n" + puntos;
}

// Works on a copy, so the track's point keeps its own datum. Longitude comes out first, while the
// lines of the file give latitude first.
void Grados(TPuntoCoord const& p, double& lon, double& lat) {
  TPuntoCoord c = p;
  c.Change_Datum(-1, 0);
  c.Get_Position(lon, lat);
}

class Plt_ : public geo_test::ConDatums {
 protected:
  // The same caso.plt is overwritten at every call, and TrackLineDayCountsAndDatum relies on that
  // name. A failed write is recorded but does not stop the read that follows.
  bool Lee(std::string const& texto, TVolGPS& t, DString& error, TMonitorProc* monitor = nullptr) {
    std::string const p = quorv_test::TempDir() + "/caso.plt";
    EXPECT_TRUE(WriteFileBytes(p, texto));
    return t.LeeEx(Nombre(p), error, monitor, false, nullptr);
  }
};

// The reader's cases, each a small file: what it answers, the points it keeps and their properties.
TEST_F(Plt_, ReaderCases) {
  struct Caso {
    char const* por_que;
    std::string texto;
    bool ok;
    char const* error;  // nullptr: not looked at
    int puntos;
    float altitud;  // of the first point
    bool unido;     // of the first point
  };
  float const kSin = TPuntoCoord::kSinAltitud;
  // Held in a named string because the table keeps its c_str() pointer. It has to outlive casos,
  // and the text of a temporary would be gone by then.
  std::string const desconocido = Texto_Datum_Desconocido("Nowhere 1901").c_str();
  // Point fields are latitude, longitude, code, altitude in feet and day count: 1000 ft * 0.3048 =
  // 304.8 m, and -1000 ft = -304.8 m falls below -300 and counts as no altitude. Code 1 leaves a
  // point unjoined, code 0 or an empty one joins it. Under version 1.0 the same code and altitude
  // have no effect. A line that fails ends the read but keeps the points before it.
  std::vector<Caso> const casos = {
      {"code 1 and 1000 ft", Plt("47.5,8.25,1,1000,0\r\n47.6,8.3,0,0\r\n"), true, nullptr, 2, 304.8f, false},
      {"below -300 m", Plt("47.5,8.25,0,-1000,0\r\n"), true, nullptr, 1, kSin, true},
      {"OziExplorer's no altitude", Plt("47.5,8.25,0,-777.0,0\r\n"), true, nullptr, 1, kSin, true},
      {"version 1.0", Plt("47.5,8.25,1,1000\r\n47.6,8.3,1,1000\r\n", "WGS 84", "OziExplorer Track Point File Version 1.0"),
       true, nullptr, 2, kSin, true},
      {"unknown datum", Plt("47.5,8.25,1,1000,0\r\n", "Nowhere 1901"), false, desconocido.c_str(), 0, 0, false},
      {"no point lines", Plt(""), true, nullptr, 0, 0, false},
      {"one field", Plt("47.5,8.25,0,1000\r\n47.6\r\n47.7,8.3,0,0\r\n"), false, "Error reading coordinates", 1,
       304.8f, true},
      {"no number", Plt("47.5,east,0,1000\r\n"), false, "Error reading coordinates", 0, 0, false},
      {"missing code", Plt("  47.5 , 8.25 ,, 1000 ,0\r\n"), true, nullptr, 1, 304.8f, true},
      {"blank lines skipped", Plt("\r\n47.5,8.25,0,1000\r\n\r\n  \r\n47.6,8.3,0,0\r\n"), true, nullptr, 2, 304.8f,
       true},
      {"off the globe", Plt("47.5,8.25,0,1000\r\n400,8.3,0,0\r\n"), true, nullptr, 2, 304.8f, true},
      {"other header text reads as 2.0", Plt("47.5,8.25,1,1000\r\n47.6,8.3,0,0\r\n", "WGS 84",
                                                 "OziExplorer Track Point File Version 2.1"),
       true, nullptr, 2, 304.8f, false},
  };
  for (Caso const& c : casos) {
    TVolGPS t;
    DString error;
    EXPECT_EQ(Lee(c.texto, t, error), c.ok) << c.por_que << ": " << error.c_str();
    if (c.error != nullptr) { EXPECT_STREQ(error.c_str(), c.error) << c.por_que; }
    // Stops the test on a wrong count, because puntos[0] is read next.
    ASSERT_EQ(t.Num_Points(), c.puntos) << c.por_que;
    if (c.puntos == 0) continue;
    TPuntVol const& p = t.puntos[0];
    EXPECT_NEAR(p.posicion.altitud, c.altitud, 1e-3) << c.por_que;
    EXPECT_EQ(p.Joined(), c.unido) << c.por_que;
    double lon = 0;
    double lat = 0;
    Grados(p.posicion, lon, lat);
    EXPECT_NEAR(lat, 47.5, 1e-6) << c.por_que;
    EXPECT_NEAR(lon, 8.25, 1e-6) << c.por_que;
    // Tied to the label of the case: if that text changes in the table, these two checks no longer
    // run. A latitude of 400 still yields a point, but one without a valid position.
    if (c.puntos > 1 && std::string(c.por_que) == "off the globe") {
      EXPECT_FALSE(t.puntos[1].posicion.Rellenado());
      EXPECT_EQ(t.puntos[1].flags & TPuntVol::kPosicionValida, 0);
    }
  }
}

// The fraction 0.4309028 * 86400 gives 37230.002 s, which is 10:20:30 plus 2 ms of rounding, hence
// the 0.01 s tolerance on the time.
TEST_F(Plt_, TrackLineDayCountsAndDatum) {
  TVolGPS t;
  DString error;
  // 45413.4309028 days after 30 December 1899 is 2024-05-01 10:20:30 UTC.
  ASSERT_TRUE(Lee(Plt("47.5,8.25,1,1000,45413.4309028,,\r\n47.5,8.25,0,1000,0,,\r\n", "WGS 84",
                      "OziExplorer Track Point File Version 2.0", "0,3,255,,x"),
                  t, error))
      << error.c_str();
  EXPECT_EQ(t.ancho, 3);
  EXPECT_EQ(t.color.color, 255u);
  EXPECT_STREQ(t.comentarios.c_str(), "");
  EXPECT_NEAR(t.puntos[0].tiempo, kT0, 0.01);
  // The day count of this point is 0. The check sets just an upper bound, so a time below 1.0
  // passes.
  EXPECT_LT(t.puntos[1].tiempo, 1.0);
  EXPECT_STREQ(t.nom.nom_fitx_ext(), "caso.plt");

  // A file in another datum lands where the datum conversion puts it.
  TVolGPS e;
  ASSERT_TRUE(Lee(Plt("47.5,8.25,1,1000,0\r\n", "European 1950"), e, error)) << error.c_str();
  // The expected place comes from converting the file's own degrees directly, without going
  // through the reader.
  TPuntoGrados g(8.25, 47.5);
  ASSERT_TRUE(Transforma_Grados_Datum(g, Datums_Engine().Find_Datum("European 1950"), 0, error));
  double lon = 0;
  double lat = 0;
  Grados(e.puntos[0].posicion, lon, lat);
  EXPECT_NEAR(lon, g.lon, 1e-6);
  EXPECT_NEAR(lat, g.lat, 1e-6);
  // Proves that the conversion moved the point: 1e-4 degrees of latitude is about 11 m, so a
  // reader that ignored the datum line would fail here.
  EXPECT_GT(std::fabs(lon - 8.25) + std::fabs(lat - 47.5), 1e-4);
}

// A monitor whose user cancels as soon as the reading starts.
class Cancela : public TMonitorProc {
 public:
  // The cancel comes after the base call, so nothing the base sets up at the start can undo it.
  void Start(int32_t total) override {
    TMonitorProc::Start(total);
    Cancelar();
  }
};

TEST_F(Plt_, CancelAndUnopenableFile) {
  Cancela monitor;
  TVolGPS t;
  DString error;
  EXPECT_FALSE(Lee(Plt("47.5,8.25,1,1000,0\r\n"), t, error, &monitor));
  EXPECT_STREQ(error.c_str(), TIdiomaDefGPS::Formato('E', 81, "", "Reading cancelled"));
  TVolGPS u;
  std::string const falta = quorv_test::TempDir() + "/missing.plt";
  // Calls LeeEx directly, because Lee would first create the file that has to be absent.
  EXPECT_FALSE(u.LeeEx(Nombre(falta), error, nullptr, false, nullptr));
  EXPECT_STREQ(error.c_str(), Texto_Fichero_Balizas(kLineaNoAbreLecturaBalizas, Nombre(falta).c_str()).c_str());
}

// gpsbabel's OziExplorer track files of a GPX made here: positions, altitudes (none where -777 stands)
// and times within the file's precision, one file per track.
TEST_F(Plt_, GpsbabelTrackFiles) {
  // Without gpsbabel the test fails; it is not skipped.
  ASSERT_TRUE(quorv_test::HavePeer("gpsbabel"));
  std::string const dir = quorv_test::NewTempSubdir("plt_gpsbabel");
  std::string const gpx =
      "<?xml version=\"1.0\"?>\n<gpx version=\"1.1\" creator=\"t\" xmlns=\"http://www.topografix.com/GPX/1/1\">\n"
      "<trk><name>Walk</name><trkseg>"
      "<trkpt lat=\"47.1\" lon=\"8.1\"><ele>400.25</ele><time>2024-05-01T10:20:30Z</time></trkpt>"
      "<trkpt lat=\"47.2\" lon=\"8.2\"><time>2024-05-01T10:20:31.5Z</time></trkpt></trkseg><trkseg>"
      "<trkpt lat=\"47.3\" lon=\"8.3\"><ele>410.5</ele><time>2024-05-01T10:21:30Z</time></trkpt>"
      "</trkseg></trk>\n"
      "<trk><name>Back</name><trkseg>"
      "<trkpt lat=\"46.1\" lon=\"7.1\"><ele>-5</ele><time>2024-05-01T11:00:00Z</time></trkpt>"
      "</trkseg></trk>\n</gpx>\n";
  ASSERT_TRUE(WriteFileBytes(dir + "/in.gpx", gpx));
  ASSERT_EQ(quorv_test::RunCommand("gpsbabel -t -i gpx -f '" + dir + "/in.gpx' -o ozi -F '" + dir + "/out.plt'"), 0);
  struct Esperado {
    double lat, lon, alt, t;
    bool unido;
  };
  float const kSin = TPuntoCoord::kSinAltitud;
  // Times count from kT0: 11:00:00 is 39 min 30 s after 10:20:30, so 2370 s. The third point opens
  // a new trkseg in the GPX yet is expected joined, so the break between segments does not come
  // through this format.
  std::vector<std::pair<std::string, std::vector<Esperado>>> const ficheros = {
      {"out.plt",
       {{47.1, 8.1, 400.25, kT0, false}, {47.2, 8.2, kSin, kT0 + 1.5, true}, {47.3, 8.3, 410.5, kT0 + 60, true}}},
      // A track without a step has all its points joined after the statistics pass.
      {"out-1.plt", {{46.1, 7.1, -5, kT0 + 2370, true}}},
  };
  for (auto const& [fichero, puntos] : ficheros) {
    TVolGPS t;
    DString error;
    ASSERT_TRUE(t.LeeEx(Nombre(dir + "/" + fichero), error, nullptr, false, nullptr)) << fichero << error.c_str();
    ASSERT_EQ(t.Num_Points(), static_cast<int32_t>(puntos.size())) << fichero;
    for (size_t i = 0; i < puntos.size(); ++i) {
      TPuntVol const& p = t.puntos[static_cast<int32_t>(i)];
      double lon = 0;
      double lat = 0;
      Grados(p.posicion, lon, lat);
      EXPECT_NEAR(lat, puntos[i].lat, 1e-6) << fichero << i;
      EXPECT_NEAR(lon, puntos[i].lon, 1e-6) << fichero << i;
      EXPECT_NEAR(p.posicion.altitud, puntos[i].alt, 0.03) << fichero << i;
      EXPECT_NEAR(p.tiempo, puntos[i].t, 0.01) << fichero << i;
      EXPECT_EQ(p.Joined(), puntos[i].unido) << fichero << i;
    }
  }
}

}  // namespace
