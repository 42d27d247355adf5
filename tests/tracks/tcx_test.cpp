/*
 * Builds small TCX documents as text, writes them to temporary files and loads them through
 * TVolGPS::LeeEx, then compares the resulting points with the numbers the text was made from.
 * Helper functions nest the XML: a trackpoint for index i, a run of points, a course, and the
 * enclosing database element. The fixture's Lee does the writing and loading, while the last test
 * has gpsbabel produce its files from GPX. The cases cover segments from laps, icons from course
 * points, incomplete points, and documents with nothing to load.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "engine/base/color_ig.h"
#include "engine/base/dustring.h"
#include "engine/elements/contenedor.h"
#include "engine/tracks/vol_gps.h"
#include "tests/geo/entorno_geo.h"
#include "tests/support/nombre_fitx.h"
#include "tests/support/test_env.h"

namespace {

using quorv_test::Nombre;
using quorv_test::WriteFileBytes;

constexpr double kT0 = 1714558830.0;  // 2024-05-01 10:20:30 UTC

// Fractions of a second are cut off by the cast, and gmtime_r keeps the text in UTC to agree with
// the final "Z".
std::string Hora(double t) {
  auto const s = static_cast<long long>(t);
  std::time_t const tt = static_cast<std::time_t>(s);
  std::tm tm{};
  gmtime_r(&tt, &tm);
  char b[40];
  std::strftime(b, sizeof b, "%Y-%m-%dT%H:%M:%SZ", &tm);
  return b;
}

// Each value follows from i, so a test can work out what to expect: i = 150 gives latitude 47.015,
// longitude 8.015, altitude 550 and time kT0 + 150. The distance is a constant 99999, far from the
// real spacing, to reveal whether it was taken over from the file.
std::string Trackpoint(int i, char const* extra = "") {
  std::ostringstream s;
  s.precision(10);
  s << "<Trackpoint><Time>" << Hora(kT0 + i) << "</Time><Position><LatitudeDegrees>" << 47.0 + i * 1e-4
    << "</LatitudeDegrees><LongitudeDegrees>" << 8.0 + i * 1e-4 << "</LongitudeDegrees></Position><AltitudeMeters>"
    << 400 + i << "</AltitudeMeters><DistanceMeters>99999</DistanceMeters>" << extra << "</Trackpoint>";
  return s.str();
}

// The end is exclusive, so Puntos(0, 100) followed by Puntos(100, 200) gives 200 points with no
// repeat.
std::string Puntos(int desde, int hasta) {
  std::string s;
  for (int i = desde; i < hasta; ++i) s += Trackpoint(i);
  return s;
}

std::string Tcx(std::string const& cuerpo) {
  return "<?xml version=\"1.0\"?>\n<TrainingCenterDatabase "
         "xmlns=\"http://www.garmin.com/xmlschemas/TrainingCenterDatabase/v2\">" +
         cuerpo + "</TrainingCenterDatabase>\n";
}

// The track covers kT0 to kT0 + 99 at one point a second. Course points go after the track, as its
// siblings inside the course.
std::string Curso(std::string const& puntos_curso) {
  return Tcx("<Courses><Course><Name>c</Name><Lap><TotalTimeSeconds>99</TotalTimeSeconds></Lap><Track>" +
             Puntos(0, 100) + "</Track>" + puntos_curso + "</Course></Courses>");
}

// The position 1, 1 is far from the track made by Puntos, so an icon on the right point shows that
// the time decided the match.
std::string Punto_Curso(double t, char const* nombre, char const* tipo) {
  return "<CoursePoint><Name>" + std::string(nombre) + "</Name><Time>" + Hora(t) +
         "</Time><Position><LatitudeDegrees>1</LatitudeDegrees><LongitudeDegrees>1</LongitudeDegrees></Position>"
         "<PointType>" + tipo + "</PointType></CoursePoint>";
}

// The datum change alters the object it is called on, so it is done on a copy and the loaded point
// stays as it was.
void Grados(TPuntoCoord const& p, double& lon, double& lat) {
  TPuntoCoord c = p;
  c.Change_Datum(-1, 0);
  c.Get_Position(lon, lat);
}

class Tcx_ : public geo_test::ConDatums {
 protected:
  // The file is written anew under the same name on each call, so the result depends on this text
  // alone. The caller chooses the extension through nombre.
  bool Lee(std::string const& texto, TVolGPS& t, DString& error, char const* nombre = "caso.tcx") {
    std::string const p = quorv_test::TempDir() + "/" + nombre;
    EXPECT_TRUE(WriteFileBytes(p, texto));
    return t.LeeEx(Nombre(p), error, nullptr, false, nullptr);
  }
};

// Two laps give two segments, the second with the default colour after the track's own.
TEST_F(Tcx_, LapsAreSegments) {
  // Setting the list of default colours first makes the colour of the second segment predictable.
  ASSERT_TRUE(TColoresIG::Lee_Predeterminados("0000FF,00FF00,FF0000,00FFFF"));
  uint32_t const ciclo[] = {0x0000FF, 0x00FF00, 0xFF0000, 0x00FFFF};
  TVolGPS t;
  DString error;
  ASSERT_TRUE(Lee(Tcx("<Activities><Activity Sport=\"Biking\"><Id>x</Id><Lap><Track>" + Puntos(0, 100) +
                      "</Track></Lap><Lap><Track>" + Puntos(100, 200) + "</Track></Lap></Activity></Activities>"),
                  t, error))
      << error.c_str();
  ASSERT_EQ(t.Num_Points(), 200);
  // The break belongs to the first point of the new segment: point 100 isn't joined, while its
  // neighbours 99 and 101 are. That same point carries the segment data with the colour; point 0
  // has none.
  EXPECT_FALSE(t.puntos[100].Joined());
  EXPECT_TRUE(t.puntos[99].Joined());
  EXPECT_TRUE(t.puntos[101].Joined());
  ASSERT_NE(t.puntos[100].tramo, nullptr);
  int propio = -1;
  // Finds the track's own colour in the cycle. The second segment must take the next one, and the
  // modulo wraps index 3 round to 0.
  for (int i = 0; i < 4; ++i) propio = ciclo[i] == t.color.color ? i : propio;
  ASSERT_GE(propio, 0);
  EXPECT_EQ(static_cast<uint32_t>(t.puntos[100].tramo->color), ciclo[(propio + 1) % 4]);
  EXPECT_EQ(t.puntos[0].tramo, nullptr);
  // Positions, times and altitudes; the file's distances give way to the computed ones.
  double lon = 0;
  double lat = 0;
  Grados(t.puntos[150].posicion, lon, lat);
  EXPECT_NEAR(lat, 47.015, 1e-6);
  EXPECT_NEAR(lon, 8.015, 1e-6);
  EXPECT_DOUBLE_EQ(t.puntos[150].tiempo, kT0 + 150);
  EXPECT_FLOAT_EQ(t.puntos[150].posicion.altitud, 550.0f);
  // One step of 0.0001 degrees both ways is about 13 m at this latitude, well inside the limits of
  // 1 and 100, whereas the file claims 99999.
  EXPECT_LT(t.puntos[1].distancia, 100.0f);
  EXPECT_GT(t.puntos[1].distancia, 1.0f);
}

// The course points: the icon of the type at the point of the time, with the name as its text.
TEST_F(Tcx_, CoursePoints) {
  struct Caso {
    char const* por_que;
    std::string puntos_curso;
    int punto;              // -1: no point gets an icon
    char const* fichero;    // the attachment's file, after the program folder
    char const* texto;
  };
  // The point index equals the seconds after kT0, so kT0 + 57 belongs to point 57. With times
  // running from 0 to 99, both -5 and 500 lie outside and leave no icon. An unknown type still
  // gets one, the picture numbered 0.
  std::vector<Caso> const casos = {
      {"summit", Punto_Curso(kT0 + 57, "Top", "Summit"), 57, "symbols\\garmin_edge.zip\\1.bmp", "Top"},
      {"after the last point", Punto_Curso(kT0 + 500, "Late", "Summit"), -1, nullptr, nullptr},
      {"before the first point", Punto_Curso(kT0 - 5, "Early", "Summit"), -1, nullptr, nullptr},
      {"unknown type", Punto_Curso(kT0 + 10, "What", "Volcano"), 10, "symbols\\garmin_edge.zip\\0.bmp", "What"},
      {"two", Punto_Curso(kT0 + 3, "A", "Valley") + Punto_Curso(kT0 + 4, "B", "Water"), 3,
       "symbols\\garmin_edge.zip\\2.bmp", "A"},
  };
  for (Caso const& c : casos) {
    TVolGPS t;
    DString error;
    ASSERT_TRUE(Lee(Curso(c.puntos_curso), t, error, "caso.crs")) << c.por_que << error.c_str();
    ASSERT_EQ(t.Num_Points(), 100) << c.por_que;
    int con_icono = 0;
    for (int i = 0; i < 100; ++i) con_icono += t.puntos[i].adjuntos != nullptr ? 1 : 0;
    if (c.punto < 0) {
      EXPECT_EQ(con_icono, 0) << c.por_que;
      continue;
    }
    // Only the case containing "Water" has two course points. Both icons are counted, but the
    // checks below look at the first one alone.
    EXPECT_EQ(con_icono, c.puntos_curso.find("Water") != std::string::npos ? 2 : 1) << c.por_que;
    TContenedor const* a = t.puntos[c.punto].adjuntos;
    ASSERT_NE(a, nullptr) << c.por_que;
    std::string const f = a->ficheros[0].nom.c_str();
    std::string const fin = c.fichero;
    // The size is checked first because the subtraction in the next step would wrap round for a
    // shorter path.
    ASSERT_GE(f.size(), fin.size()) << c.por_que;
    EXPECT_EQ(f.substr(f.size() - fin.size()), fin) << c.por_que << " " << f;
    EXPECT_STREQ(a->ficheros[0].descripcion.c_str(), c.texto) << c.por_que;
  }
}

// Points without position, half positions, and elements outside an activity or a course.
TEST_F(Tcx_, PointsAndStrayElements) {
  TVolGPS t;
  DString error;
  std::string const sin_posicion =
      "<Trackpoint><Time>" + Hora(kT0 + 1) + "</Time><HeartRateBpm><Value>120</Value></HeartRateBpm></Trackpoint>";
  // A latitude without a longitude doesn't count as a position. The point is kept with its time,
  // just like the one that has no position at all.
  std::string const media = "<Trackpoint><Time>" + Hora(kT0 + 2) +
                            "</Time><Position><LatitudeDegrees>47</LatitudeDegrees></Position></Trackpoint>";
  ASSERT_TRUE(Lee(Tcx("<Activities><Activity><Lap><Track>" + Trackpoint(0) + sin_posicion + media +
                      "</Track></Lap></Activity></Activities>"),
                  t, error))
      << error.c_str();
  ASSERT_EQ(t.Num_Points(), 3);
  for (int i : {1, 2}) {
    EXPECT_FALSE(t.puntos[i].posicion.Rellenado()) << i;
    EXPECT_DOUBLE_EQ(t.puntos[i].tiempo, kT0 + i) << i;
  }
  TVolGPS u;
  // The lap has no activity around it and the course point no course, so neither is loaded and the
  // call must fail with a message that names the file.
  EXPECT_FALSE(Lee(Tcx("<Lap><Track>" + Trackpoint(0) + "</Track></Lap>" + Punto_Curso(kT0, "x", "Summit")), u, error));
  EXPECT_STREQ(error.c_str(), ("QuorvGPS could not read any usefull data from " +
                               std::string(Nombre(quorv_test::TempDir() + "/caso.tcx").c_str()))
                                  .c_str());
  EXPECT_EQ(u.Num_Points(), 0);
}

// gpsbabel's course and activity files of a GPX made here load with every point, times to the second
// and altitudes to gpsbabel's one decimal; two tracks make two activities, of which the first loads.
TEST_F(Tcx_, GpsbabelFiles) {
  ASSERT_TRUE(quorv_test::HavePeer("gpsbabel"));
  std::string const dir = quorv_test::NewTempSubdir("tcx_gpsbabel");
  std::string const gpx =
      "<?xml version=\"1.0\"?>\n<gpx version=\"1.1\" creator=\"t\" xmlns=\"http://www.topografix.com/GPX/1/1\">\n"
      "<trk><name>Walk</name><trkseg>"
      "<trkpt lat=\"47.1\" lon=\"8.1\"><ele>400.25</ele><time>2024-05-01T10:20:30Z</time></trkpt>"
      "<trkpt lat=\"47.2\" lon=\"8.2\"><ele>401</ele><time>2024-05-01T10:20:31.5Z</time></trkpt></trkseg><trkseg>"
      "<trkpt lat=\"47.3\" lon=\"8.3\"><ele>410.5</ele><time>2024-05-01T10:21:30Z</time></trkpt>"
      "</trkseg></trk>\n</gpx>\n";
  std::string const otro =
      "<trk><name>Back</name><trkseg>"
      "<trkpt lat=\"46.1\" lon=\"7.1\"><ele>5</ele><time>2024-05-01T11:00:00Z</time></trkpt>"
      "<trkpt lat=\"46.2\" lon=\"7.2\"><ele>6</ele><time>2024-05-01T11:00:10Z</time></trkpt>"
      "</trkseg></trk>\n</gpx>\n";
  // The last 7 characters are "</gpx>" and its line break; removing them lets the second track go
  // inside the same document.
  std::string dos = gpx.substr(0, gpx.size() - 7) + otro;
  ASSERT_TRUE(WriteFileBytes(dir + "/in.gpx", gpx));
  ASSERT_TRUE(WriteFileBytes(dir + "/two.gpx", dos));
  // The options are appended directly to the format name, so a non-empty string has to begin with
  // a comma.
  auto corre = [&](std::string const& entrada, std::string const& opciones, std::string const& salida) {
    return quorv_test::RunCommand("gpsbabel -i gpx -f '" + dir + "/" + entrada + "' -o gtrnctr" + opciones + " -F '" +
                                  dir + "/" + salida + "'");
  };
  ASSERT_EQ(corre("in.gpx", "", "course.tcx"), 0);
  ASSERT_EQ(corre("in.gpx", "", "course.crs"), 0);
  ASSERT_EQ(corre("in.gpx", ",course=0", "activity.tcx"), 0);
  ASSERT_EQ(corre("two.gpx", ",course=0", "two.tcx"), 0);
  std::string const actividades = quorv_test::ReadFileBytes(dir + "/two.tcx");
  // Confirms that the file really holds two activities; otherwise loading just three points from
  // it would prove nothing about the second being left out.
  size_t n = 0;
  for (size_t i = actividades.find("<Activity "); i != std::string::npos; i = actividades.find("<Activity ", i + 1)) ++n;
  EXPECT_EQ(n, 2u);
  struct Esperado {
    double lat, lon, alt, t;
  };
  // The second point is at 31.5 seconds in the GPX but is expected at kT0 + 1, as the half second
  // is lost. The third is one minute after the first.
  std::vector<Esperado> const puntos = {
      {47.1, 8.1, 400.25, kT0}, {47.2, 8.2, 401, kT0 + 1}, {47.3, 8.3, 410.5, kT0 + 60}};
  for (char const* f : {"course.tcx", "course.crs", "activity.tcx", "two.tcx"}) {
    TVolGPS t;
    DString error;
    ASSERT_TRUE(t.LeeEx(Nombre(dir + "/" + f), error, nullptr, false, nullptr)) << f << " " << error.c_str();
    ASSERT_EQ(t.Num_Points(), 3) << f;
    for (size_t i = 0; i < puntos.size(); ++i) {
      TPuntVol const& p = t.puntos[static_cast<int32_t>(i)];
      double lon = 0;
      double lat = 0;
      Grados(p.posicion, lon, lat);
      EXPECT_NEAR(lat, puntos[i].lat, 1e-6) << f << i;
      EXPECT_NEAR(lon, puntos[i].lon, 1e-6) << f << i;
      // Rounding to one decimal can move 400.25 by 0.05, so the tolerance is slightly above that.
      EXPECT_NEAR(p.posicion.altitud, puntos[i].alt, 0.051) << f << i;
      EXPECT_DOUBLE_EQ(p.tiempo, puntos[i].t) << f << i;
    }
    std::string const nombre = t.nom.c_str();
    // The name must end in ".trk" for the file with two activities and must not for the other
    // three.
    EXPECT_EQ(nombre.substr(nombre.size() - 4) == ".trk", std::string(f) == "two.tcx") << f << " " << nombre;
  }
}

}  // namespace
