/*
 * Checks the lengths, speeds, slopes, headings, recording filter and queries of a GPS track
 * against geodesics computed by the external GeodSolve program and against values worked out by
 * hand. Positions come from Directas or Recta, go into a track through Agrega or Llena, and
 * Recalculate then fills the totals and cumulative distances that the per-point calls and queries
 * read. The fixture binds the track settings to its own members for the length of a test, so the
 * expected numbers depend on those members. A pass works on a stale track, so a track changed
 * after one has to be marked with TeModifique before the next. The last test shares one track
 * between a recording thread and a reading thread, each taking the track's lock around its work.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "engine/base/idioma_def_gps.h"
#include "engine/base/var_config.h"
#include "engine/elements/baliza.h"
#include "engine/elements/contenedor.h"
#include "engine/elements/thread_block_elem.h"
#include "engine/gl3d/vector2d.h"
#include "engine/tracks/track_time_query.h"
#include "engine/tracks/vol_gps.h"
#include "tests/geo/entorno_geo.h"
#include "tests/tracks/linea_prueba.h"

namespace {

using geo_test::Punto;

constexpr double kT0 = 1714558830.0;  // 2024-05-01 10:20:30 UTC
constexpr double kPi = 3.14159265358979323846;

// GeographicLib's direct problem for many points at once: from the start along each (azimuth,
// metres). A missing GeodSolve fails the test naming geographiclib-tools.
std::vector<TPuntoCoord> Directas(TPuntoCoord const& desde, std::vector<std::pair<double, double>> const& pasos) {
  // One input line per point: latitude, longitude, azimuth in degrees, metres. The start is read
  // back through Get_Grados, so the peer works from the position the engine holds and not from the
  // degrees it was built from.
  TPuntoGrados g;
  desde.Get_Grados(g);
  std::ostringstream entrada;
  // Twelve significant digits leave ten decimals on a latitude such as 42.5, far finer than a
  // millimetre. The default six would round the start by metres.
  entrada.precision(12);
  for (auto const& p : pasos) entrada << g.lat << ' ' << g.lon << ' ' << p.first << ' ' << p.second << '\n';
  std::vector<std::string> salida = geo_test::Ejecuta_Peer("GeodSolve", "geographiclib-tools", "-p 9", entrada.str());
  std::vector<TPuntoCoord> puntos;
  for (std::string const& l : salida) {
    std::vector<double> v = geo_test::Numeros(l);
    // GeodSolve answers latitude first, while Punto takes longitude first, hence the swapped
    // indices.
    if (v.size() >= 2) puntos.push_back(Punto(v[1], v[0]));
  }
  // EXPECT and not ASSERT, because a fatal assertion needs a function returning void. On failure
  // the list comes back short, so a caller that indexes it should check the size first.
  EXPECT_EQ(puntos.size(), pasos.size());
  return puntos;
}

// Points along a geodesic east from the start, `paso` metres apart.
std::vector<TPuntoCoord> Recta(TPuntoCoord const& desde, int n, double paso, double azimut = 90.0) {
  std::vector<std::pair<double, double>> pasos;
  // The first point, k = 0, is the start itself, so n points make n - 1 steps: Recta(p, 3, 100)
  // gives points at 0, 100 and 200 m.
  for (int k = 0; k < n; ++k) pasos.emplace_back(azimut, k * paso);
  return Directas(desde, pasos);
}

class Estadisticas : public geo_test::ConDatums {
 protected:
  void SetUp() override {
    ConDatums::SetUp();
    TAjustesTracks a;
    a.masa_objeto = &masa_;
    a.stopped_points_speed = &parado_;
    a.minumum_altitude_acumulation = &umbral_;
    a.slope_distance_to_use = &pendiente_;
    Bind_Track_Settings(&a);
  }
  // Unbinds before the fixture goes, since the settings point at its members and would dangle
  // after the test. The order mirrors SetUp: the base is set up first and torn down last.
  void TearDown() override {
    Bind_Track_Settings(nullptr);
    ConDatums::TearDown();
  }
  static TPuntVol& Agrega(TVolGPS& t, TPuntoCoord const& p, double tiempo, float alt = 0.0f) {
    TPuntVol& q = t.puntos.New_Item();
    q.posicion = p;
    // Must follow the copy of the position, which brings its own altitude along and would
    // overwrite this one.
    q.posicion.altitud = alt;
    q.tiempo = tiempo;
    return q;
  }
  // A track over the positions, one point a second from kT0, with the altitudes (0 when none).
  static void Llena(TVolGPS& t, std::vector<TPuntoCoord> const& pos, std::vector<float> const& alt = {}) {
    for (size_t k = 0; k < pos.size(); ++k) Agrega(t, pos[k], kT0 + k, k < alt.size() ? alt[k] : 0.0f);
  }

  // Expected values further down rest on these four: 80 enters the power formulas, 5 lies above
  // the 3 m saw-tooth of the altitude test, and 0.2 lies below the steady 10 m/s of the filter
  // test. Changing one means reworking those numbers.
  TfloatConfig masa_{80.0f};
  TfloatConfig parado_{0.2f};
  TfloatConfig umbral_{5.0f};
  TfloatConfig pendiente_{100.0f};
  TPuntoCoord origen_ = Punto(1.5, 42.5);
};

// The five points make steps of 100, 100, about 1,100,000 and 100 m. The same positions are
// counted twice, first as one line and then split at the jump, to show which totals take the long
// step.
TEST_F(Estadisticas, LengthsJumpsAndSegments) {
  // Steps of 100 m; a 1100 km jump between points 2 and 3.
  std::vector<TPuntoCoord> pos = Recta(origen_, 3, 100.0);
  std::vector<TPuntoCoord> lejos = Recta(pos[2], 1, 0.0);
  lejos = Directas(pos[2], {{0.0, 1100000.0}, {0.0, 1100100.0}});
  ASSERT_EQ(lejos.size(), 2u);
  pos.push_back(lejos[0]);
  pos.push_back(lejos[1]);
  double const salto = pos[2].Distance(pos[3], 1);

  {
    // No point joined: one line.
    TVolGPS t;
    Llena(t, pos);
    // Clears the joined flag on the whole track. A track without a single joined point is taken as
    // one line, and the pass sets the flag back on each point, the first included.
    for (int32_t i = 0; i < t.puntos.Count(); ++i) t.puntos[i].flags &= ~TPuntVol::kUnido;
    t.Recalculate(false);
    for (int32_t i = 0; i < t.puntos.Count(); ++i) EXPECT_TRUE(t.puntos[i].Joined()) << i;
    EXPECT_NEAR(t.largo_2d, 300.0, 1.5) << "the jump adds nothing to length 2D";
    EXPECT_NEAR(t.largo_3d, 300.0 + salto, 2.0) << "but its whole length to length 3D";
    // The cumulative distance follows length 3D here, not 2D: point 4 stands at 300 m plus the
    // jump, though length 2D is 300.
    EXPECT_NEAR(t.puntos[4].distancia, t.largo_3d, 1.0);
    EXPECT_NEAR(t.puntos[3].distancia, 200.0 + salto, 2.0);
    EXPECT_FALSE(t.recalcular);
    EXPECT_FALSE(t.segunda_pasada);
    EXPECT_EQ(t.tiempo_paso, 1.0f);
  }
  {
    // A new segment at point 3 (its bit 6 clear): neither the jump nor its time counts, the new
    // segment's first step does.
    TVolGPS t;
    Llena(t, pos);
    t.puntos[3].flags &= ~TPuntVol::kUnido;
    // Both points after the break are shifted, so the times run 0, 1, 2, 1003, 1004. The break
    // lasts 1001 s while the step inside the new segment stays 1 s.
    t.puntos[3].tiempo += 1000.0;
    t.puntos[4].tiempo += 1000.0;
    t.Recalculate(false);
    EXPECT_FALSE(t.puntos[3].Joined());
    EXPECT_NEAR(t.largo_2d, 300.0, 1.5);
    EXPECT_NEAR(t.largo_3d, 300.0, 1.5);
    EXPECT_NEAR(t.puntos[3].distancia, 200.0, 1.0) << "the cumulative distance stays at the segment end";
    EXPECT_FLOAT_EQ(t.tiempo_paso, 1.0f) << "the gap's time is no step time";
    // Three counted steps, 300 m over 3 s, give 100 m and 1 s a step. Counting the break as a
    // fourth step would bring the mean time to 251 s.
    EXPECT_NEAR(t.largo_paso, 100.0, 0.5);
  }
}

TEST_F(Estadisticas, SegmentDataKeptOrDropped) {
  std::vector<TPuntoCoord> pos = Recta(origen_, 10, 10.0);
  // Segment data on each of the ten points is dropped by the pass, leaving 0. With nine of ten the
  // data stays, leaving 9. One point without it is enough to keep the rest.
  for (int con : {10, 9}) {
    TVolGPS t;
    Llena(t, pos);
    // The track points take these raw pointers and the test does not delete them. The pass may
    // clear them, so they are looked at again through the points afterwards.
    for (int i = 0; i < con; ++i) t.puntos[i].tramo = new TDatosTramoTrack;
    t.Recalculate(false);
    int quedan = 0;
    for (int32_t i = 0; i < t.puntos.Count(); ++i) quedan += t.puntos[i].tramo != nullptr ? 1 : 0;
    EXPECT_EQ(quedan, con == 10 ? 0 : 9) << con << " points with segment data";
  }
}

// Compares both lengths with sums of independent inverse solutions over 499 short random steps,
// where an error in a single direction or latitude would not cancel out as it might on a straight
// line.
TEST_F(Estadisticas, RandomWalkAgainstGeodSolve) {
  // A fixed seed makes the walk repeatable with a given standard library. A step is at most 0.0008
  // degrees each way, about 89 m north and 66 m east at this latitude.
  std::mt19937 azar(7);
  std::uniform_real_distribution<double> paso(-0.0008, 0.0008);
  std::vector<TPuntoCoord> pos;
  std::vector<float> alt;
  double lon = 1.5, lat = 42.5;
  std::ostringstream inversa;
  inversa.precision(12);
  double prev_lon = lon, prev_lat = lat;
  for (int k = 0; k < 500; ++k) {
    pos.push_back(Punto(lon, lat));
    alt.push_back(static_cast<float>(1000 + 50 * std::sin(k * 0.1)));
    // The peer reads the point the engine holds, not the one asked for.
    TPuntoGrados g;
    pos.back().Get_Grados(g);
    // The first point has no predecessor, so 500 points give 499 lines, and output line k belongs
    // to the step from point k to k + 1.
    if (k > 0) inversa << prev_lat << ' ' << prev_lon << ' ' << g.lat << ' ' << g.lon << '\n';
    prev_lon = g.lon;
    prev_lat = g.lat;
    lon += paso(azar);
    lat += paso(azar);
  }
  std::vector<std::string> salida = geo_test::Ejecuta_Peer("GeodSolve", "geographiclib-tools", "-i -p 6", inversa.str());
  ASSERT_EQ(salida.size(), 499u);
  double suma = 0.0;
  double suma3 = 0.0;
  for (size_t k = 0; k < salida.size(); ++k) {
    std::vector<double> v = geo_test::Numeros(salida[k]);
    ASSERT_EQ(v.size(), 3u);
    // The inverse problem answers two azimuths and then the distance, so the metres are the third
    // number.
    suma += v[2];
    double const dh = alt[k + 1] - alt[k];
    suma3 += std::sqrt(v[2] * v[2] + dh * dh);
  }
  TVolGPS t;
  Llena(t, pos, alt);
  t.Recalculate(true);
  // The great-circle distance of method 1 is within 0.5 % of the ellipsoid's.
  EXPECT_NEAR(t.largo_2d, suma, suma * 0.005);
  EXPECT_NEAR(t.largo_3d, suma3, suma3 * 0.005);
  EXPECT_GT(t.largo_3d, t.largo_2d) << "length 3D adds the climbs";
  // The altitude is a sine sampled every 0.1 rad over about eight turns. A sample is at worst 0.05
  // rad from a crest, which costs 50 * 0.05² / 2 = 0.06 m, inside the 0.1 m allowed.
  EXPECT_NEAR(t.altitud_maxima, 1050.0f, 0.1f);
  EXPECT_NEAR(t.altitud_minima, 950.0f, 0.1f);
  EXPECT_TRUE(t.hay_alturas);
  EXPECT_TRUE(t.extension_mayor_1m);
  EXPECT_TRUE(t.extension_track.Is_Valid());
  EXPECT_FALSE(t.sin_tiempos);
  EXPECT_FALSE(t.tiempos_constantes);
  EXPECT_FALSE(t.tramos_con_nombre);
}

TEST_F(Estadisticas, FlagsOfTimesAltitudesAndNames) {
  std::vector<TPuntoCoord> pos = Recta(origen_, 5, 10.0);
  // The cases sit on both sides of the limits: three early times of five mean no recorded times,
  // two do not. Four equal times and one 0.05 s later still count as constant. An empty altitude
  // list stands for zeros, and a track of zeros has no altitudes.
  struct Caso {
    char const* nombre;
    std::vector<double> tiempos;
    std::vector<float> alt;
    bool sin_tiempos, constantes, alturas;
  } const casos[] = {
      {"three of five before 1990", {10, 20, 30, kT0, kT0 + 1}, {}, true, false, false},
      {"two of five before 1990", {10, 20, kT0, kT0 + 1, kT0 + 2}, {}, false, false, false},
      {"one constant time", {kT0, kT0, kT0, kT0, kT0 + 0.05}, {0, 0, 0, 0, 3}, false, true, true},
      {"below -990 is no altitude", {kT0, kT0 + 1, kT0 + 2, kT0 + 3, kT0 + 4}, {-995, -995, -995, -995, -995}, false,
       false, false},
  };
  for (Caso const& c : casos) {
    TVolGPS t;
    for (int k = 0; k < 5; ++k) Agrega(t, pos[k], c.tiempos[k], c.alt.empty() ? 0.0f : c.alt[k]);
    t.Recalculate(false);
    EXPECT_EQ(t.sin_tiempos, c.sin_tiempos) << c.nombre;
    EXPECT_EQ(t.Has_Recorded_Times(), !c.sin_tiempos) << c.nombre;
    EXPECT_EQ(t.tiempos_constantes, c.constantes) << c.nombre;
    EXPECT_EQ(t.hay_alturas, c.alturas) << c.nombre;
  }
  TVolGPS sin;
  for (int k = 0; k < 2; ++k) Agrega(sin, pos[k], kT0, -995);
  sin.Recalculate(false);
  EXPECT_EQ(sin.altitud_maxima, 0.0f) << "no altitude gives a maximum of 0";
  EXPECT_FALSE(sin.tiempos_constantes) << "two points of one time are not constant times";

  TVolGPS t;
  Llena(t, pos);
  t.puntos[2].tramo = new TDatosTramoTrack;
  t.Recalculate(false);
  EXPECT_FALSE(t.tramos_con_nombre);
  t.puntos[2].tramo->nombre = "climb";
  // Naming a segment through its pointer does not make the track stale, so Recalculate_Stats is
  // called directly to have the new name noticed.
  t.Recalculate_Stats();
  EXPECT_TRUE(t.tramos_con_nombre);
  EXPECT_TRUE(t.Has_Named_Segments());

  TVolGPS quieto;
  // Both points share one position, so the extent is zero and stays under the metre needed for the
  // track to widen a caller's rectangle.
  Llena(quieto, {origen_, origen_});
  quieto.Recalculate(false);
  EXPECT_FALSE(quieto.extension_mayor_1m);
  TRectCoord r;
  EXPECT_FALSE(quieto.Incre_Extremos(r)) << "a track within a metre extends nothing";
}

// The pass builds one marker for the start, one for each point holding an icon and one for the
// end, in track order. Point 1 has just an icon, while point 2 has an icon and a photo, which
// decides whether the marker carries a container.
TEST_F(Estadisticas, MarkersOfTheEndsAndOfIcons) {
  std::vector<TPuntoCoord> pos = Recta(origen_, 4, 10.0);
  TVolGPS t;
  Llena(t, pos, {5, 6, 7, 8});
  t.puntos[1].Create_Attachments(&t);
  ASSERT_GE(t.puntos[1].adjuntos->Add_File("c:\\fotos\\torre.bmp", TFitxCont::kIcono, "Tower"), 0);
  t.puntos[2].Create_Attachments(&t);
  ASSERT_GE(t.puntos[2].adjuntos->Add_File("c:\\fotos\\pont.bmp", TFitxCont::kIcono, "Bridge"), 0);
  ASSERT_GE(t.puntos[2].adjuntos->Add_File("c:\\fotos\\pont.jpg", TFitxCont::kFoto, "Photo"), 0);
  t.Recalculate(false);
  ASSERT_EQ(t.Numero(), 4);
  // The symbol of an icon marker is the file name without its folder, and its name is the text
  // given with the file. Those markers are read-only, the two end markers are not.
  struct Esperado {
    int32_t indice;
    char const* nombre;
    char const* simbolo;
    bool solo_lectura, con_adjuntos;
  } const esperados[] = {
      {0, TIdiomaDefGPS::Texto('P', 21).c_str(), "waypoint", false, false},
      {1, "Tower", "torre.bmp", true, false},
      {2, "Bridge", "pont.bmp", true, true},
      {3, TIdiomaDefGPS::Texto('R', 191).c_str(), "waypoint", false, false},
  };
  for (int k = 0; k < 4; ++k) {
    TBaliza const& b = t.Waypoint(k);
    Esperado const& e = esperados[k];
    EXPECT_EQ(b.indice_spare, e.indice) << k;
    EXPECT_STREQ(b.nom.c_str(), e.nombre) << k;
    EXPECT_STREQ(b.simbolo.c_str(), e.simbolo) << k;
    EXPECT_EQ(b.EsSoloLectura(), e.solo_lectura) << k;
    EXPECT_EQ(b.contenedor != nullptr, e.con_adjuntos) << k;
    EXPECT_TRUE(b.posicion.Same_Position(t.puntos[e.indice].posicion)) << k;
    EXPECT_EQ(b.posicion.altitud, t.puntos[e.indice].posicion.altitud) << k;
    EXPECT_EQ(b.tiempo, t.puntos[e.indice].tiempo) << k;
    EXPECT_EQ(b.padre, &t) << k;
  }
  ASSERT_NE(t.Waypoint(2).contenedor, nullptr);
  // The container holds both files of point 2, the icon as well as the photo.
  EXPECT_EQ(t.Waypoint(2).contenedor->ficheros.Count(), 2);
  EXPECT_NEAR(t.Length_Between(1, 3), t.puntos[3].distancia - t.puntos[1].distancia, 1e-3);
  EXPECT_NEAR(t.Length_Between(0, 3), 30.0, 0.2);
  // Indices run from 0 to 3 here. An index off either end answers -1, which no real length can be
  // mistaken for.
  EXPECT_EQ(t.Length_Between(0, 4), -1.0f);
  EXPECT_EQ(t.Length_Between(-1, 2), -1.0f);
  // A second pass makes the list again, not a second set.
  t.Recalculate_Stats();
  EXPECT_EQ(t.Numero(), 4);
}

TEST_F(Estadisticas, SecondLoopOnlyOnAFullPassFromAThousandPoints) {
  std::vector<TPuntoCoord> pos = Recta(origen_, 1000, 1.0);
  // The two sizes straddle the limit: with 999 points a quick pass already counts stopped time,
  // with 1000 it leaves that loop pending.
  for (int n : {999, 1000}) {
    TVolGPS t;
    Llena(t, std::vector<TPuntoCoord>(pos.begin(), pos.begin() + n));
    // Standing still for the last half: stopped time comes only from the second loop.
    for (int k = n / 2; k < n; ++k) t.puntos[k].posicion = pos[n / 2];
    t.Recalculate(false);
    if (n == 999) {
      EXPECT_FALSE(t.segunda_pasada);
      EXPECT_GT(static_cast<double>(t.tiempo_parado), 400.0);
    } else {
      EXPECT_TRUE(t.segunda_pasada) << "pending until a full pass";
      EXPECT_EQ(static_cast<double>(t.tiempo_parado), 0.0);
      t.TeModifique();
      t.Recalculate(true);
      EXPECT_FALSE(t.segunda_pasada);
      EXPECT_GT(static_cast<double>(t.tiempo_parado), 400.0);
    }
  }
}

TEST_F(Estadisticas, APassRunsOnlyWhileStale) {
  // A stale flag already clear: nothing to do.
  TVolGPS t;
  Llena(t, Recta(origen_, 3, 10.0));
  t.Recalculate(false);
  float const l = t.largo_2d;
  t.puntos[2].posicion = t.puntos[0].posicion;
  t.Recalculate(false);
  EXPECT_EQ(t.largo_2d, l) << "a track that is not stale is not counted again";
}

// ---- Per-point quantities ----

TEST_F(Estadisticas, CircleTurnRadiusAndLateralAcceleration) {
  // Radius 100 m at 10 m/s, one point a second, clockwise (to the right).
  std::vector<std::pair<double, double>> pasos;
  // Points lie 100 m from the centre origen_ and 0.1 rad apart as seen from it, with the bearing
  // converted to degrees. An arc of 10 m each second gives 10 m/s and a lateral acceleration of
  // 10² / 100 = 1 m/s².
  for (int k = 0; k < 40; ++k) pasos.emplace_back(k * 0.1 * 180.0 / kPi, 100.0);
  std::vector<TPuntoCoord> pos = Directas(origen_, pasos);
  TVolGPS t;
  Llena(t, pos);
  t.Recalculate(true);
  double const w = 0.1;  // rad/s
  for (int32_t i : {10, 20}) {
    for (bool exacto : {false, true}) {
      double radio, lateral, tangencial;
      vector2D media;
      t.Velocity_At(i, exacto, radio, lateral, tangencial, media);
      // The window's error: the mean acceleration over a window of half-width k seconds is the
      // velocity's change across it, sin(kw)/(kw) of the true 1 m/s²; it is split along the step to
      // the next point, half a step (w/2) ahead of the velocity at i. Chords, the great-circle speed
      // and the UTM scale add below 0.5 %.
      double const k = exacto ? 4.0 : 3.0;
      // For w = 0.1 this is about 0.985 with a half-width of 3 s and 0.974 with 4 s, so the
      // lateral values expected are near 0.984 and 0.972.
      double const a = std::sin(k * w) / (k * w);
      EXPECT_NEAR(lateral, a * std::cos(w / 2), 0.005) << i << exacto;
      EXPECT_NEAR(tangencial, a * std::sin(w / 2), 0.005) << i << exacto;
      double const v = t.Horizontal_Speed(i, 1);
      EXPECT_NEAR(radio, v * v / lateral, 1e-9) << i << exacto;
      // The lateral acceleration comes out low, so the radius comes out high: about 101.6 m with
      // the short window and 102.8 m with the long one. Hence the 3.5 % margin.
      EXPECT_NEAR(radio, 100.0, 100.0 * 0.035) << i << exacto;
    }
    vector2D v;
    t.Velocity_Vector(i, v);
    EXPECT_NEAR(v.Length(), 10.0, 0.05);
  }
  // The bank angle between points 20 and 21: atan(1/9.8) within the 3-second window's error.
  TTrackTimeQuery q;
  q.peticion = TTrackTimeQuery::kInclinacion;
  ASSERT_TRUE(t.Position_At_Time(TTemps64_UTC(kT0 + 20.5), q));
  double const a3 = std::sin(3 * w) / (3 * w) * std::cos(w / 2);
  EXPECT_NEAR(q.inclinacion, std::atan(a3 / 9.8), 0.001);
  EXPECT_NEAR(q.inclinacion, std::atan(1.0 / 9.8), 0.002);

  double r, la, ta;
  vector2D m;
  // A window of 3 s each side does not fit around point 1, and index 40 is one past the last
  // point. Both answer zeros, so a radius of 0 means no value and not a tight turn.
  t.Velocity_At(1, false, r, la, ta, m);
  EXPECT_EQ(r, 0.0);
  EXPECT_EQ(la, 0.0);
  t.Velocity_At(40, false, r, la, ta, m);
  EXPECT_EQ(r, 0.0);
}

// Checks the per-point quantities on tracks whose answers can be worked out by hand: a steady 5 %
// climb g, a wall w, the climb reversed d, steps too fast to be real, and a single point.
TEST_F(Estadisticas, SlopeSpeedsPowerAndBearing) {
  std::vector<TPuntoCoord> pos = Recta(origen_, 60, 10.0);
  std::vector<float> grado, muro;
  for (int k = 0; k < 60; ++k) {
    grado.push_back(100.0f + 0.5f * k);
    muro.push_back(100.0f + 30.0f * k);
  }
  TVolGPS g;
  Llena(g, pos, grado);
  g.factor_arrastre = 0.5;
  g.Recalculate(true);
  TVolGPS w;
  Llena(w, pos, muro);
  w.Recalculate(true);
  // Grades: the rise over the horizontal run.
  // Method 1 measures the run 0.27 % short of the ellipsoid here.
  EXPECT_NEAR(g.Slope_At(30), 0.05, 2e-4);
  EXPECT_EQ(w.Slope_At(30), 2.0) << "a 300 % wall is cut to 200 %";
  EXPECT_EQ(g.Slope_At(0), 0.0);
  EXPECT_EQ(g.Slope_At(60), 0.0);
  EXPECT_NEAR(g.pendiente_maxima, 0.05, 0.001);

  EXPECT_NEAR(g.Vertical_Speed(30, 1), 0.5, 1e-4);
  EXPECT_NEAR(g.Vertical_Speed(30, 4), 0.5, 1e-4);
  EXPECT_NEAR(g.Vertical_Speed(59, 1), 0.5, 1e-4) << "the last point looks back only";
  EXPECT_EQ(g.Vertical_Speed(2, 4), 0.0) << "the window leaves the track";
  EXPECT_EQ(g.Vertical_Speed(60, 1), 0.0);
  double const v = g.Horizontal_Speed(30, 1);
  EXPECT_NEAR(v, (g.puntos[31].distancia - g.puntos[29].distancia) / 2.0, 1e-4);
  EXPECT_NEAR(v, 10.0, 0.05);
  // Weight times climb rate plus drag factor times speed cubed: 80 * 9.8 * 0.5 = 392 W and about
  // 0.5 * 10³ = 500 W.
  EXPECT_NEAR(g.Power_At(30), 80.0 * 9.8 * 0.5 + 0.5 * v * v * v, 1.0);
  // Uses 9.81 where Power_At uses 9.8. Five metres in ten seconds give 392.4 W; with 9.8 it would
  // be 392.0, outside the tolerance.
  EXPECT_NEAR(g.Climb_Power(10, 20), 5.0 * 80.0 * 9.81 / 10.0, 1e-3);
  EXPECT_EQ(g.Climb_Power(10, 10), 0.0);
  // These bearings run clockwise from north, so east is pi/2. The heading in a time query is
  // measured from east instead.
  EXPECT_NEAR(g.Step_Bearing(59), kPi / 2.0, 0.01) << "the last point takes the step before it";
  EXPECT_NEAR(g.Step_Bearing(0), kPi / 2.0, 0.01);
  EXPECT_EQ(g.Step_Bearing(60), 0.0);
  EXPECT_NEAR(g.Point_Heading(5), kPi / 2.0, 0.01) << "no stored heading";
  // A stored 45 reads back as 90 degrees, so a stored unit is two degrees. The tolerance is
  // tightened to 1e-6 to show that the stored value is used and not the step's own bearing.
  g.puntos[5].rumbo = 45;
  EXPECT_NEAR(g.Point_Heading(5), kPi / 2.0, 1e-6);
  EXPECT_EQ(g.Point_Heading(-1), 0.0);

  // Descending: power never negative.
  TVolGPS d;
  // The same altitudes backwards: 0.5 m lost each second. The highest climb rate then stays at 0
  // and does not become the least negative value.
  std::vector<float> baja(grado.rbegin(), grado.rend());
  Llena(d, pos, baja);
  d.Recalculate(true);
  EXPECT_EQ(d.Power_At(30), 0.0);
  EXPECT_NEAR(d.vario_minimo, -0.5, 1e-4);
  EXPECT_EQ(d.vario_maximo, 0.0);

  // Above 1000 m/s is no speed.
  TVolGPS r;
  // Steps of 2000 m in one second are 2000 m/s, twice the limit, and the speed answers 0 instead
  // of being cut to 1000.
  std::vector<TPuntoCoord> lejos = Recta(origen_, 3, 2000.0);
  Llena(r, lejos);
  r.Recalculate(true);
  EXPECT_EQ(r.Horizontal_Speed(1, 1), 0.0);

  // One point: every quantity 0.
  TVolGPS uno;
  Llena(uno, {origen_}, {100});
  uno.Recalculate(true);
  EXPECT_EQ(uno.Vertical_Speed(0, 1), 0.0);
  EXPECT_EQ(uno.Horizontal_Speed(0, 1), 0.0);
  EXPECT_EQ(uno.Slope_At(0), 0.0);
  EXPECT_EQ(uno.Power_At(0), 0.0);
  EXPECT_EQ(uno.Step_Bearing(0), 0.0);
  EXPECT_EQ(uno.Aux_Rate(0), 0.0);
  EXPECT_EQ(uno.Altitude_Gain(-1, -1, true), 0.0f);
}

TEST_F(Estadisticas, AltitudeGain) {
  std::vector<TPuntoCoord> pos = Recta(origen_, 101, 1.0);
  std::vector<float> sube, sierra;
  for (int k = 0; k <= 100; ++k) {
    sube.push_back(static_cast<float>(k));
    // Teeth of 3 m stay below the 5 m threshold, so 150 m of total rise count as nothing.
    sierra.push_back(k % 2 == 0 ? 0.0f : 3.0f);
  }
  std::vector<float> baja(sube.rbegin(), sube.rend());
  // The altitudes are held by reference, so the three vectors have to outlive the table.
  struct Caso {
    char const* nombre;
    std::vector<float> const& alt;
    float subida, bajada;
  } const casos[] = {
      {"steady climb", sube, 100.0f, 0.0f},
      {"saw-tooth below the threshold", sierra, 0.0f, 0.0f},
      {"steady descent", baja, 0.0f, 100.0f},
  };
  for (Caso const& c : casos) {
    TVolGPS t;
    Llena(t, pos, c.alt);
    t.Recalculate(true);
    EXPECT_NEAR(t.Altitude_Gain(-1, -1, true), c.subida, 1e-3) << c.nombre;
    // An end index past the last point is cut to it, and -1, -1 in the line above means the whole
    // track. Both calls therefore cover the same 101 points.
    EXPECT_NEAR(t.Altitude_Gain(0, 500, false), c.bajada, 1e-3) << c.nombre;
  }
}

// ---- Recording filter ----

TEST_F(Estadisticas, RecordingFilter) {
  // Steps of 10 m a second; each step is recorded, then filtered, as the moving object does.
  std::vector<TPuntoCoord> pos = Recta(origen_, 14, 10.0);
  TVolGPS t;
  Agrega(t, pos[0], kT0);
  int32_t motivo = 0;
  for (int k = 1; k <= 10; ++k) {
    Agrega(t, pos[k], kT0 + k);
    // Filter_Step needs ten earlier steps to judge by. Until then it answers 0 with reason 0,
    // which tells a caller that no speed is accepted yet, not that the step was refused.
    EXPECT_EQ(t.Filter_Step(10.0f, k, motivo, 0), 0.0f) << "step " << k << ": the ring is filling";
    EXPECT_EQ(motivo, 0);
  }
  EXPECT_TRUE(t.filtro_lleno);
  Agrega(t, pos[11], kT0 + 11);
  EXPECT_EQ(t.Filter_Step(10.0f, 11, motivo, 0), 10.0f);
  EXPECT_EQ(t.velocidad_aceptada, 10.0f);

  // Reasons are 1 for distance, 2 for speed and 3 for acceleration, 0 for none. Reason 3 differs
  // from the others: going from 10 to 30 m/s in a second is reported, yet Check_Jump still accepts
  // the point. Mode 3 lets 600 m/s through, which mode 0 refuses.
  struct Caso {
    char const* nombre;
    double metros, segundos;
    int32_t modo, motivo;
    bool acepta;
  } const casos[] = {
      {"101 km", 101000.0, 1000.0, 0, 1, false},
      {"600 m/s", 6000.0, 10.0, 0, 2, false},
      {"600 m/s from a simulation", 6000.0, 10.0, 3, 0, true},
      {"an acceleration of 20 m/s²", 30.0, 1.0, 0, 3, true},
      {"a steady step", 10.0, 1.0, 0, 0, true},
  };
  for (Caso const& c : casos) {
    TVolGPS f;
    for (int k = 0; k <= 11; ++k) Agrega(f, pos[k], kT0 + k);
    // Fills the ring and has one steady step accepted, so each case starts from a last good speed
    // of 10 m/s and its own empty history.
    for (int k = 1; k <= 11; ++k) f.Filter_Step(10.0f, k, motivo, 0);
    std::vector<TPuntoCoord> s = Directas(pos[11], {{90.0, c.metros}});
    ASSERT_EQ(s.size(), 1u);
    Agrega(f, s[0], kT0 + 11 + c.segundos);
    // Starts at a value that is no reason, so a reason of 0 shows that Check_Jump wrote it.
    int32_t m = -1;
    EXPECT_EQ(f.Check_Jump(f.puntos[11], f.puntos[12], m, c.modo), c.acepta) << c.nombre;
    EXPECT_EQ(m, c.motivo) << c.nombre;
    float const v = static_cast<float>(c.metros / c.segundos);
    float const r = f.Filter_Step(v, 12, m, c.modo);
    EXPECT_EQ(m, c.motivo) << c.nombre;
    EXPECT_NEAR(r, c.motivo != 0 ? 10.0f : v, 1e-3) << c.nombre << ": a rejected step answers the last good speed";
  }

  // Stopped time: the first ten steps answer 0 in the statistics pass too.
  TVolGPS s;
  Llena(s, Recta(origen_, 14, 10.0));
  s.Recalculate(true);
  // Of the 13 one-second steps the first ten answer 0, under the stopped speed of 0.2, and the
  // last three answer 10 m/s. Hence 10 s stopped on a track that was moving throughout.
  EXPECT_DOUBLE_EQ(static_cast<double>(s.tiempo_parado), 10.0);
}

TEST_F(Estadisticas, CleanUpDropsWildAccelerationsBeforeTheRingIsFull) {
  std::vector<TPuntoCoord> pos = Recta(origen_, 12, 10.0);
  TVolGPS t;
  Agrega(t, pos[0], kT0);
  int32_t motivo = 0;
  // The filter takes its speed from the argument: the points stay 10 m and 1 s apart, and the 40
  // exists in this list alone.
  float const velocidades[10] = {10, 10, 40, 10, 10, 10, 10, 10, 10, 10};
  for (int k = 1; k <= 10; ++k) {
    Agrega(t, pos[k], kT0 + k);
    t.Filter_Step(velocidades[k - 1], k, motivo, 0);
  }
  // The 40 m/s entry (+30) and the step back from it (-30) go; the ring is not full.
  EXPECT_FALSE(t.filtro_lleno);
  // Ten entries less two leave eight, at 0 to 7, so the newest index steps back to 7. Freed places
  // are reset to -1 in each field.
  EXPECT_EQ(t.filtro_nueva, 7);
  for (int e = 0; e <= 7; ++e) EXPECT_EQ(t.filtro[e].velocidad, 10.0f) << e;
  EXPECT_EQ(t.filtro[9].velocidad, -1.0f);
  EXPECT_EQ(t.filtro[9].tiempo, -1.0);
  EXPECT_EQ(t.filtro[9].aceleracion, -1.0f);
}

// ---- Queries ----

TEST_F(Estadisticas, TimeAndDistanceQueries) {
  std::vector<TPuntoCoord> pos = Recta(origen_, 6, 100.0);
  TVolGPS t;
  double const tiempos[6] = {0, 10, 20, 30, 40, 50};
  for (int k = 0; k < 6; ++k) Agrega(t, pos[k], kT0 + tiempos[k], 100.0f + k);
  t.Recalculate(true);
  // A time between two points gives the later one, so 15 gives point 2, but 20.0005 is close
  // enough to count as point 2 and not 3. Outside the track the answer is -1, or the nearest end
  // when the second argument is true.
  struct Caso {
    double t;
    bool fuera;
    int32_t indice;
  } const casos[] = {
      {20, false, 2}, {20.0005, false, 2}, {15, false, 2}, {-1, false, -1}, {-1, true, 0},
      {51, false, -1}, {51, true, 5},     {50, false, 5}, {0, false, 0},
  };
  for (Caso const& c : casos) {
    EXPECT_EQ(t.Index_At_Time(TTemps64_UTC(kT0 + c.t), c.fuera), c.indice) << c.t << " " << c.fuera;
  }
  EXPECT_EQ(TVolGPS().Index_At_Time(TTemps64_UTC(kT0), true), -1);

  EXPECT_EQ(t.Index_At_Distance(0.0), 0);
  // The first point at or beyond the distance: 150 m lies between points 1 and 2. Beyond the end
  // the last point is given.
  EXPECT_EQ(t.Index_At_Distance(150.0), 2);
  EXPECT_EQ(t.Index_At_Distance(1e6), 5);
  EXPECT_EQ(t.Distance_At_Point(-1), 0.0f);
  EXPECT_EQ(t.Distance_At_Point(3), t.puntos[3].distancia);
  EXPECT_EQ(t.Total_Length(), t.largo_2d);
  EXPECT_EQ(t.Length_3D(), t.largo_3d);
  EXPECT_DOUBLE_EQ(t.Duration(), 50.0);
  EXPECT_NEAR(t.Average_Speed(true), t.largo_2d / 50.0, 1e-4);
  int32_t tramo = -1, indice = -1;
  EXPECT_TRUE(t.Split_Index(4, tramo, indice));
  EXPECT_EQ(tramo, 0);
  EXPECT_EQ(indice, 4);
  EXPECT_EQ(t.Point_Time(99).year, 2024);
  EXPECT_EQ(TVolGPS().Point_Time(0).year, 0);
  // Two hours turn the 10:20:30 start into 12:20:30, and the end 50 s later is 12:21:20.
  t.Set_Time_Zone(TDifTemps(7200));
  EXPECT_EQ(t.Point_Local_Time(0).hour, 12);
  EXPECT_EQ(t.Local_Start_Time().hour, 12);
  EXPECT_EQ(t.Local_End_Time().minute, 21);

  double mn = 0, mx = 0;
  EXPECT_TRUE(t.Field_Range(6, mn, mx, true, -1, -1));
  EXPECT_EQ(mn, 100.0);
  EXPECT_EQ(mx, 105.0);
  float amax = 0, amin = 0;
  t.Altitude_Extremes(amax, amin);
  EXPECT_EQ(amax, 105.0f);
  EXPECT_EQ(amin, 100.0f);
  // A summary maximum of 2000 takes precedence over the 105 found in the points.
  t.alt_maxima_resumen = 2000;
  t.Altitude_Extremes(amax, amin);
  EXPECT_EQ(amax, 2000.0f);
  EXPECT_TRUE(t.Has_Altitudes());

  // Gaps: a new segment after 11 minutes at index 1 is one, at n-2 is not.
  for (int32_t en : {1, 4}) {
    TVolGPS g;
    // From point en on the times shift by 660 s, so the break is 661 s long. With six points,
    // index 4 is n - 2, too near the end to count.
    for (int k = 0; k < 6; ++k) Agrega(g, pos[k], kT0 + k + (k >= en ? 660.0 : 0.0));
    g.puntos[en].flags &= ~TPuntVol::kUnido;
    EXPECT_EQ(g.Has_Long_Gap(), en == 1) << en;
  }
}

TEST_F(Estadisticas, PositionAtTime) {
  // East 100 m a step, every 10 s, climbing 10 m a step; then north at point 4.
  std::vector<TPuntoCoord> pos = Recta(origen_, 4, 100.0);
  std::vector<TPuntoCoord> norte = Directas(pos[3], {{0.0, 100.0}});
  pos.push_back(norte[0]);
  TVolGPS t;
  for (int k = 0; k < 5; ++k) Agrega(t, pos[k], kT0 + 10 * k, 100.0f + 10 * k);
  t.puntos[2].tramo = new TDatosTramoTrack;
  t.puntos[2].tramo->adjuntos = new TContenedor(&t);
  t.Recalculate(true);
  int32_t const todo = TTrackTimeQuery::kPosicion | TTrackTimeQuery::kAltitud | TTrackTimeQuery::kAltitud2 |
                       TTrackTimeQuery::kVelocidad | TTrackTimeQuery::kAdjuntos;
  // A query before the start still succeeds, giving the first position with speed 0. Up to shortly
  // after the end the last step is continued, so 40.5 s gives 140.5 m. At 42 s the position is
  // held at the last point and tras_final is set.
  struct Caso {
    char const* nombre;
    double t;
    bool dentro, tras_final;
    double altitud;
    int32_t cerca;  // the point the position is at, -1 between points
  } const casos[] = {
      {"at point 2", 20.0, true, false, 120.0, 2},
      {"between 1 and 2", 15.0, true, false, 115.0, -1},
      {"before the start", -5.0, false, false, 100.0, 0},
      {"0.5 s after the end", 40.5, true, false, 140.5, -1},
      {"2 s after the end", 42.0, true, true, 140.0, 4},
  };
  for (Caso const& c : casos) {
    TTrackTimeQuery q;
    q.peticion = todo;
    ASSERT_TRUE(t.Position_At_Time(TTemps64_UTC(kT0 + c.t), q)) << c.nombre;
    EXPECT_EQ(q.dentro != 0, c.dentro) << c.nombre;
    EXPECT_EQ(q.tras_final != 0, c.tras_final) << c.nombre;
    EXPECT_NEAR(q.altitud, c.altitud, 1e-3) << c.nombre;
    EXPECT_NEAR(q.altitud2, c.altitud, 1e-3) << c.nombre;
    if (c.cerca >= 0) {
      EXPECT_LT(q.posicion.Distance(t.puntos[c.cerca].posicion, 1), 0.01) << c.nombre;
    }
    if (c.dentro) {
      EXPECT_NEAR(q.velocidad, 10.0, 0.1) << c.nombre;
    } else {
      EXPECT_EQ(q.velocidad, 0.0f) << c.nombre;
    }
  }
  TTrackTimeQuery q;
  q.peticion = todo;
  ASSERT_TRUE(t.Position_At_Time(TTemps64_UTC(kT0 + 15.0), q));
  EXPECT_NEAR(q.posicion.Distance(t.puntos[1].posicion, 1), 50.0, 0.5);
  EXPECT_NEAR(q.posicion.Distance(t.puntos[2].posicion, 1), 50.0, 0.5);
  EXPECT_EQ(q.adjuntos, nullptr) << "no segment start before point 2 holds attachments";
  ASSERT_TRUE(t.Position_At_Time(TTemps64_UTC(kT0 + 27.0), q));
  EXPECT_EQ(q.adjuntos, t.puntos[2].tramo->adjuntos) << "the attachments of the segment start";
  // Counted from the last segment start at or before the time, point 2 at 20 s: 27 - 20 = 7.
  EXPECT_NEAR(q.tiempo_desde_tramo, 7.0, 1e-9);

  // Headings from east: 0 east, pi/2 north; smoothing blends the steps across the middle of each.
  struct Rumbo {
    double t;
    int32_t flags;
    double rumbo;
  } const rumbos[] = {
      {25.0, TTrackTimeQuery::kRumbo, 0.0},
      {35.0, TTrackTimeQuery::kRumbo, kPi / 2},
      {35.0, TTrackTimeQuery::kRumboSuave, kPi / 2},  // no step after the last one
      {30.0, TTrackTimeQuery::kRumboSuave, kPi / 4},  // halfway between the middles of the two steps
      {22.0, TTrackTimeQuery::kRumboSuave, 0.0},
      {40.0, TTrackTimeQuery::kRumbo | TTrackTimeQuery::kRumboGirado, 0.0},
      {20.0, TTrackTimeQuery::kRumbo | TTrackTimeQuery::kRumboGirado, kPi / 2},
      {20.0, 0, 0.0},
  };
  for (Rumbo const& r : rumbos) {
    TTrackTimeQuery h;
    h.peticion = r.flags;
    ASSERT_TRUE(t.Position_At_Time(TTemps64_UTC(kT0 + r.t), h));
    // UTM grid headings: the geodesics are a degree off the grid here, and a heading just below east
    // is kept in [0, 2 pi) by smoothing.
    double d = std::fmod(h.rumbo - r.rumbo + 3 * kPi, 2 * kPi) - kPi;
    EXPECT_NEAR(d, 0.0, 0.03) << r.t << " flags " << r.flags;
  }
  TTrackTimeQuery vacio;
  EXPECT_FALSE(TVolGPS().Position_At_Time(TTemps64_UTC(kT0), vacio));
}

}  // namespace

namespace {

// Adds nothing to the fixture, but gives the threaded test a suite name of its own to be selected
// by.
class EstadisticasThreads : public Estadisticas {};

TEST_F(EstadisticasThreads, ReaderQueriesWhileTheTrackRecordsAndRecalculates) {
  std::vector<TPuntoCoord> pos = Recta(origen_, 400, 5.0);
  TVolGPS t;
  Llena(t, std::vector<TPuntoCoord>(pos.begin(), pos.begin() + 2), {100, 101});
  // Done before the reader starts, so its first query already finds a counted track of two points.
  t.Recalculate(true);
  std::atomic<bool> fin{false};
  std::atomic<int> lecturas{0};
  std::thread lector([&] {
    while (!fin.load()) {
      double mn = 0, mx = 0;
      TTrackTimeQuery q;
      q.peticion = TTrackTimeQuery::kPosicion | TTrackTimeQuery::kVelocidad | TTrackTimeQuery::kInclinacion;
      {
        // Both queries run under one read lock and so see the same state of the track. The inner
        // block releases it before the counter is raised.
        TThreadBlockElem bloqueo(&t, BlockElem_Lectura);
        t.Field_Range(6, mn, mx, true, -1, -1);
        t.Position_At_Time(TTemps64_UTC(kT0 + 1.5), q);
        EXPECT_LE(mn, mx);
      }
      lecturas.fetch_add(1);
    }
  });
  // The recording step: the point and the statistics under one write lock, as the moving object does.
  for (int k = 2; k < 400; ++k) {
    // Taken anew for each point and released at the end of the round, which gives the reader a
    // chance to get in between points.
    TThreadBlockElem bloqueo(&t, BlockElem_Escritura);
    Agrega(t, pos[k], kT0 + k, 100.0f + k);
    // The previous round left the track counted, so without this mark the next pass would skip the
    // new point.
    t.TeModifique();
    t.Recalculate(false);
    int32_t motivo = 0;
    t.Filter_Step(5.0f, k, motivo, 0);
  }
  while (lecturas.load() < 10) std::this_thread::yield();
  fin = true;
  // After the join no other thread uses the track, so the checks below read it without a lock. It
  // also has to come before the thread object and the track go out of scope.
  lector.join();
  EXPECT_EQ(t.puntos.Count(), 400);
  // The last point has k = 399 and so an altitude of 100 + 399 = 499.
  EXPECT_NEAR(t.altitud_maxima, 499.0f, 1e-3);
}

}  // namespace
