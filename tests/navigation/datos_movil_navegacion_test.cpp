/*
 * Feeds position fixes to a TDatosMovilMovingMap and checks the distances, bearings, off-route
 * count, times, extrapolated positions and queued sounds that come out. Routes are built on
 * geodesics, and GeodSolve, gpsbabel and Python supply expected values that do not depend on the
 * code under test. A fix goes in through Pon, which moves the clock with it; sounds come back
 * through Cola, which empties the global queue. Settings, clock, tick and the far-search counter
 * live outside the object, so a changed ajustes takes effect only after Publica. Values set by
 * hand on the object go in after the fixes, followed by a direct call of the method being tested.
 */
#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "engine/elements/baliza.h"
#include "engine/elements/contenedor.h"
#include "engine/gps/error_pr.h"
#include "engine/gps/nmea.h"
#include "engine/geo/polilinea_coords.h"
#include "engine/navigation/datos_movil_moving_map.h"
#include "engine/navigation/detailing_passes.h"
#include "engine/tracks/ruta.h"
#include "engine/tracks/ruta_on_road.h"
#include "engine/tracks/vol_gps.h"
#include "engine/vectormaps/geo_code.h"
#include "tests/geo/peer.h"
#include "tests/navigation/log_nmea.h"
#include "tests/navigation/movil_prueba.h"

namespace {

using movil_prueba::Base;
using movil_prueba::Directo;
using movil_prueba::Fix;
using movil_prueba::Linea;
using movil_prueba::Lugar;

constexpr double kLat = 41.5;
constexpr double kLon = 2.0;
// Metres between the points of a leg, and points per leg.
constexpr double kPaso = 100.0;
// With 100 m steps a leg is 400 m, so W1, W2 and W3 stand at 400, 800 and 1200 m. The tests use
// these sums as literals, so changing either constant means revising their tables.
constexpr int kPorTramo = 4;

// TPuntoGrados takes the longitude first, the reverse of the latitude-first order of Lugar.
// Swapped arguments would still compile and put the point elsewhere on the globe.
TPuntoCoord Coord(Lugar const& l) {
  TPuntoCoord p;
  p.Set_Grados(TPuntoGrados(l.lon, l.lat, 0.0));
  return p;
}

// Identifier of the last journey reported as ended, -1 for none. It sits outside the fixture
// because the hook is a plain function pointer and can carry no object; the static inside the
// function is built on first use.
std::atomic<int>& Viajes() {
  static std::atomic<int> n{-1};
  return n;
}
void Fin_Viaje(int32_t viaje) { Viajes().store(viaje); }

// A route east from (kLat, kLon) with legs of kPorTramo steps of kPaso metres, its points on the
// geodesic GeodSolve gives, so that lengths along it are whole hundreds of metres.
struct Recorrido {
  // Points of the whole route in order; a waypoint appears once, although it belongs to the legs
  // on both sides of it.
  std::vector<Lugar> puntos;
  std::unique_ptr<TRuta> ruta;
};

// Builds the waypoints first and then fills in the leg between each pair. Three legs need 3 * 4 +
// 1 = 13 points, the extra one being the end of the last leg.
Recorrido Haz_Ruta(int tramos) {
  Recorrido r;
  r.puntos = Linea(kLat, kLon, 90.0, kPaso, tramos * kPorTramo + 1);
  r.ruta = std::make_unique<TRuta>(nullptr);
  // If Linea gives another number of points, the route goes back without waypoints, because the
  // loops below index puntos up to tramos * kPorTramo. Callers notice it by asserting Numero().
  if (static_cast<int>(r.puntos.size()) != tramos * kPorTramo + 1) return r;
  for (int k = 0; k <= tramos; ++k) {
    auto* b = new TBaliza(r.ruta.get());
    // Waypoint k sits on point 4k, exactly the end of leg k - 1 and the start of leg k, so the
    // polyline has no gap at a waypoint.
    b->posicion = Coord(r.puntos[k * kPorTramo]);
    b->nom = (std::string("W") + std::to_string(k)).c_str();
    r.ruta->Insert_Waypoint(b, -1, false);
  }
  for (int k = 0; k < tramos; ++k) {
    auto* t = new TPolilineaCoords();
    // The bound is inclusive: leg 1 takes points 4 to 8, and point 4 also closes leg 0.
    for (int j = 0; j <= kPorTramo; ++j) t->puntos.New_Item() = Coord(r.puntos[k * kPorTramo + j]);
    // Extent and length are worked out from the points, so both calls come after the last one is
    // added and before the leg goes into the route.
    t->Update_Extent();
    t->Compute_Length();
    r.ruta->Set_Segment(t, k, false);
  }
  return r;
}

// Common ground of the tests: publishes settings without extrapolation, listens for the end of a
// journey, and offers helpers to place a fix, feed it and read the sounds it caused.
class Navegacion : public movil_prueba::Entorno {
 protected:
  void SetUp() override {
    Entorno::SetUp();
    // The step's own answers; the extrapolation has its own test.
    ajustes.Animate_Extrapolating = false;
    Publica();
    // Clears what an earlier test may have left, so that a value other than -1 can only come from
    // this test.
    Viajes().store(-1);
    TDailyEventLog::Set_Journey_End_Hook(&Fin_Viaje);
  }
  void TearDown() override {
    // The hook is global and would otherwise stay installed for tests outside this fixture.
    TDailyEventLog::Set_Journey_End_Hook(nullptr);
    Entorno::TearDown();
  }
  // A fix `norte` metres north of the point `metros` along the route (east of the start).
  Lugar En(double metros, double norte = 0.0) {
    // Goes east along the route first, then north or south from the point reached. If Directo
    // gives nothing, the result is a default Lugar, not an error, so the failure shows up later in
    // the distances.
    std::vector<Lugar> const a = Directo(kLat, kLon, {{90.0, metros}});
    if (a.empty() || norte == 0.0) return a.empty() ? Lugar{} : a[0];
    // A negative offset becomes azimuth 180 with a positive length: -30 means 30 m south.
    std::vector<Lugar> const b = Directo(a[0].lat, a[0].lon, {{norte > 0 ? 0.0 : 180.0, std::fabs(norte)}});
    return b.empty() ? Lugar{} : b[0];
  }
  // Time moves before the fix is made, so the clock and the fix carry the same instant and the
  // first fix is at Base() + 1 by default. A larger dt lets a test jump a long way between two
  // fixes.
  bool Pon(TDatosMovilMovingMap& m, Lugar const& l, float velocidad = 10.0f, double dt = 1.0) {
    t_ += dt;
    movil_prueba::Ahora().store(t_);
    return m.Anyade(false, Fix(l, t_, velocidad));
  }
  // Names of the sounds queued since the last call, without folder. Copying and then clearing
  // means a second call right away returns nothing, so a test must keep the result if it wants to
  // look at it twice.
  static std::vector<std::string> Cola() {
    VectorP<TWavConTipo> cola(0, 4, true);
    TThreadPitidos::Global().Copy_Queue(cola);
    std::vector<std::string> v;
    // The vector's indices start at Base(), not necessarily at 0, and may have holes, hence the
    // Exists check.
    for (int32_t i = cola.Base(); i < cola.Base() + cola.Count(); ++i) {
      if (!cola.Exists(i)) continue;
      std::string s = cola[i].File.c_str();
      // Accepts both separators, so the expected names do not depend on how the folder was
      // written.
      size_t const barra = s.find_last_of("\\/");
      if (barra != std::string::npos) s = s.substr(barra + 1);
      v.push_back(s);
    }
    TThreadPitidos::Global().Clear_Queue();
    return v;
  }
  // Time of the last fix. It only grows within a test, even across the cases of a loop that builds
  // a new object for each.
  double t_ = Base();
};

// The files of a cue as words: without folder and extension.
std::string Junta(std::vector<std::string> const& v) {
  std::string s;
  for (std::string p : v) {
    // Only the last dot counts, and a name without one stays whole. "TurnRight.wav" and "otro.wav"
    // give "TurnRight otro"; an empty list gives an empty string, which the tests read as silence.
    size_t const punto = p.rfind('.');
    if (punto != std::string::npos) p = p.substr(0, punto);
    if (!s.empty()) s += ' ';
    s += p;
  }
  return s;
}

// ---- Without a route ----

TEST_F(Navegacion, AStraightTargetGivesTheGeodesicDistanceAndAzimuth) {
  TDatosMovilMovingMap m;
  TBaliza objetivo(nullptr);
  // The target lies 2500 m due north of the start while the fixes go east, so the distance (about
  // 2518 m from the second fix) and the azimuth (about 353 degrees) both depend on the two
  // coordinates.
  Lugar const destino = En(0.0, 2500.0);
  objetivo.posicion = Coord(destino);
  m.Set_Target(&objetivo);
  Pon(m, En(0.0));
  EXPECT_FLOAT_EQ(m.distancia_siguiente, -1.0f) << "one fix runs no step";
  Lugar const aqui = En(300.0);
  Pon(m, aqui);

  std::string salida;
  char entrada[160];
  std::snprintf(entrada, sizeof entrada, "%.12f %.12f %.12f %.12f\n", aqui.lat, aqui.lon, destino.lat, destino.lon);
  // With -i GeodSolve solves the inverse problem and prints the azimuth at each end and the
  // distance, in that order. Twelve decimals in the input keep rounding far below the 0.05 m
  // tolerated.
  ASSERT_TRUE(quorv_test::RunPeer("GeodSolve", "-i -p 9", entrada, salida, "geographiclib-tools"));
  double az1 = 0, az2 = 0, s12 = 0;
  ASSERT_EQ(std::sscanf(salida.c_str(), "%lf %lf %lf", &az1, &az2, &s12), 3);
  // GeodSolve gives azimuths from -180 to 180, the object from 0 to 360: about -6.8 here becomes
  // 353.2.
  if (az1 < 0) az1 += 360.0;
  EXPECT_NEAR(m.distancia_siguiente, s12, 0.05);
  EXPECT_NEAR(m.distancia_destino, s12, 0.05);
  EXPECT_NEAR(m.rumbo_objetivo, az1, 1e-3);
  EXPECT_NEAR(m.Last_Fix_Point().auxiliar, s12, 0.05) << "stored on the newest history point";
  EXPECT_EQ(m.objetivo_fijado, &objetivo);
  EXPECT_TRUE(m.Navigation_Active());
}

// ---- On the route ----

TEST_F(Navegacion, OnTheRouteTheSnappedCopyIsTheTargetAndTheCountFollowsTheDistance) {
  Recorrido r = Haz_Ruta(3);
  // Also stops the test when Haz_Ruta could not get its points and returned an empty route.
  ASSERT_EQ(r.ruta->Numero(), 4);
  TDatosMovilMovingMap m;
  m.Set_Route(r.ruta.get(), 0);
  EXPECT_FLOAT_EQ(m.posicion_ruta, -1.0f);

  // One fix and what it should leave: metres along the route, metres north of it, the number of
  // the next waypoint and the off-route count.
  struct Caso {
    double metros;
    double norte;
    int siguiente;
    int fuera;
  };
  std::vector<Caso> const casos = {
      {100.0, 0.0, 1, 0}, {200.0, 0.0, 1, 0}, {300.0, 30.0, 1, 0}, {320.0, 80.0, 1, 1},
      {340.0, 90.0, 1, 2}, {360.0, 0.0, 1, 0}, {600.0, 0.0, 2, 0},
  };
  // The first fix runs no step, so it is given before the table and every row gets a full answer.
  Pon(m, En(0.0));
  TTempsUTC primera_salida;
  // The rows are one continuous drive and their order matters. 30 m aside does not count as off
  // the route, 80 and 90 m count 1 and 2, and the return at 360 m sets the count back to 0. 600 m
  // is past W1, so W2 comes next.
  for (Caso const& c : casos) {
    SCOPED_TRACE(c.metros);
    Pon(m, En(c.metros, c.norte));
    EXPECT_EQ(m.objetivo, m.copia_siguiente.get());
    ASSERT_NE(m.copia_siguiente, nullptr);
    EXPECT_STREQ(m.copia_siguiente->nom.c_str(), (std::string("W") + std::to_string(c.siguiente)).c_str());
    // Lengths along the route are great-circle lengths, 0.27 % short of the geodesic here.
    EXPECT_NEAR(m.distancia_ruta, c.metros, c.metros * 0.004);
    EXPECT_NEAR(m.distancia_desde_ruta, c.norte, 0.5);
    float const hasta = r.ruta->Length_To(c.siguiente);
    // The way left is what remains along the route plus the way back to it. At 300 m with 30 m
    // aside that is 400 - 300 + 30 = 130 m.
    EXPECT_NEAR(m.distancia_siguiente, hasta - m.distancia_ruta + m.distancia_desde_ruta, 0.01);
    EXPECT_NEAR(m.distancia_destino, m.distancia_siguiente + r.ruta->Length_From(c.siguiente), 0.01);
    // The same sum against the nominal 1200 m, independent of the route's own lengths: at 320 m
    // and 80 m north, 1200 - 320 + 80 = 960 m. The tolerance shrinks with the way left because the
    // error of the lengths grows with it.
    EXPECT_NEAR(m.distancia_destino, 3 * kPaso * kPorTramo - c.metros + c.norte, (1200.0 - c.metros) * 0.008);
    EXPECT_EQ(m.Off_Route_Count(), c.fuera);
    // Kept at the first fix off the route, so that the second can show the time is not moved on
    // while the count rises.
    if (c.fuera == 1) primera_salida = m.Off_Route_Since();
    if (c.fuera == 2) {
      EXPECT_EQ(m.Off_Route_Since().Unix_Seconds(), primera_salida.Unix_Seconds()) << "set once";
    }
    if (c.norte == 0.0) {
      EXPECT_TRUE(m.copia_siguiente->posicion.Distance(m.punto_ruta, 1) < 0.5) << "the copy sits at the snapped point";
    }
  }
  // The row at 320 m is the fifth fix: the one before the table falls on Base() + 1 and the rows
  // follow a second apart.
  EXPECT_NEAR(primera_salida.Unix_Seconds(), Base() + 5.0, 1e-3);
}

TEST_F(Navegacion, OffRouteEdges) {
  // modo and provisional choose the rule under test; heading in degrees and speed in metres per
  // second are put on the object by hand.
  struct Caso {
    char const* nombre;
    int modo;
    bool provisional;
    float rumbo_grados;
    float velocidad;
    double metros;
    int fuera;
  };
  std::vector<Caso> const casos = {
      {"off-road mode ignores the heading", 0, false, 270.0f, 10.0f, 300.0, 0},
      {"a provisional route with 900 m left", 0, true, 90.0f, 10.0f, 300.0, 0},
      {"a provisional route with 200 m left", 0, true, 90.0f, 10.0f, 1000.0, 1},
      {"on-road mode, with the route", 1, false, 90.0f, 10.0f, 300.0, 0},
      {"on-road mode, against the route", 1, false, 270.0f, 10.0f, 300.0, 1},
      {"on-road mode, across it and a little back", 1, false, 181.0f, 10.0f, 300.0, 1},
      {"on-road mode, across it and a little on", 1, false, 179.0f, 10.0f, 300.0, 0},
      {"on-road mode, against the route at 5 km/h", 1, false, 270.0f, 1.3888f, 300.0, 0},
  };
  // The route runs east, at 90 degrees. Heading 181 is 91 degrees off and counts as the wrong way,
  // 179 is 89 off and does not; at about 5 km/h even the opposite heading is not counted. The
  // provisional rows differ only in the way left: 1200 - 300 = 900 m against 1200 - 1000 = 200 m.
  for (Caso const& c : casos) {
    SCOPED_TRACE(c.nombre);
    ajustes.OffRoadOnRoadMode = c.modo;
    Publica();
    Recorrido r = Haz_Ruta(3);
    r.ruta->Provisional = c.provisional;
    TDatosMovilMovingMap m;
    m.Set_Route(r.ruta.get(), 0);
    // Two fixes, 20 m apart, because the first one alone runs no step and leaves no position on
    // the route.
    Pon(m, En(c.metros - 20.0));
    Pon(m, En(c.metros));
    // The heading the step compares is the object's own.
    m.rumbo = c.rumbo_grados * static_cast<float>(3.14159265358979323846 / 180.0);
    // Heading and speed are set after the fixes and the step is called directly; another Pon would
    // bring in the values of a new fix instead.
    m.velocidad = c.velocidad;
    int32_t codigo = 0;
    m.Navigation_Step(codigo, 0);
    EXPECT_EQ(m.Off_Route_Count(), c.fuera);
    EXPECT_EQ(codigo, 138);
    if (c.modo == 1) {
      // The position lies on the route whatever the heading: the snapped copy is the target.
      EXPECT_EQ(m.objetivo, m.copia_siguiente.get());
      EXPECT_NEAR(m.distancia_ruta, c.metros, c.metros * 0.004);
      EXPECT_NEAR(m.rumbo_ruta, 3.14159265 / 2.0, 0.01) << "the route bearing the search gave";
      // Against the route the step leaves no distance from it, so no cue is due.
      EXPECT_FLOAT_EQ(m.distancia_desde_ruta, c.fuera == 1 ? -1.0f : m.distancia_desde_ruta);
    }
  }
}

// On-road, the way is the road's where the object is: just before a hairpin the road 100 m on already
// runs back, and a car keeping to it is not going the wrong way.
TEST_F(Navegacion, BeforeAHairpinTheWayIsTheRoadsWhereTheObjectIs) {
  ajustes.OffRoadOnRoadMode = 1;
  Publica();
  // 60 nautical miles of 1852 m to a degree of latitude; a degree of longitude shrinks with the
  // cosine of the latitude, to about 83.2 km here. Over 300 m this flat approximation stays within
  // the 1 m tolerated below.
  double const por_grado = 111120.0;
  double const por_grado_lon = por_grado * std::cos(kLat * 3.14159265358979323846 / 180.0);
  auto const lugar = [&](double este, double norte) { return Lugar{kLat + norte / por_grado, kLon + este / por_grado_lon}; };
  // One leg: 300 m east, 40 m north round the bend, 300 m back west.
  std::vector<Lugar> const forma = {lugar(0, 0), lugar(300, 0), lugar(300, 40), lugar(0, 40)};
  struct Caso {
    char const* nombre;
    float rumbo_grados;
    int fuera;
  };
  std::vector<Caso> const casos = {
      {"along the road", 90.0f, 0},
      {"against it", 270.0f, 1},
  };
  for (Caso const& c : casos) {
    SCOPED_TRACE(c.nombre);
    TRuta ruta(nullptr);
    // Only the two ends are waypoints. The bends are mere points of the single leg, so the
    // reversal happens inside a leg and not at a waypoint.
    for (Lugar const& l : {forma.front(), forma.back()}) {
      auto* b = new TBaliza(&ruta);
      b->posicion = Coord(l);
      ruta.Insert_Waypoint(b, -1, false);
    }
    auto* t = new TPolilineaCoords();
    for (Lugar const& l : forma) t->puntos.New_Item() = Coord(l);
    t->Update_Extent();
    t->Compute_Length();
    ruta.Set_Segment(t, 0, false);
    TDatosMovilMovingMap m;
    m.Set_Route(&ruta, 0);
    Pon(m, lugar(230, 0));
    // At 250 m the object still drives east. The bend ends at 300 + 40 = 340 m, so the point 100 m
    // ahead, at 350 m, is already 10 m into the stretch back west.
    Pon(m, lugar(250, 0));
    m.rumbo = c.rumbo_grados * static_cast<float>(3.14159265358979323846 / 180.0);
    m.velocidad = 10.0f;
    int32_t codigo = 0;
    m.Navigation_Step(codigo, 0);
    EXPECT_EQ(m.Off_Route_Count(), c.fuera);
    EXPECT_NEAR(m.distancia_ruta, 250.0, 1.0);
    // 270 degrees, the bearing of the road ahead. It differs from the eastward one that the count
    // goes by, which is why heading 90 gives a count of 0 although the bearing shown is the
    // opposite.
    EXPECT_NEAR(m.rumbo_ruta, 3.0 * 3.14159265 / 2.0, 0.01) << "the bearing shown still looks ahead";
  }
}

TEST_F(Navegacion, FarSearchesCountAndEvery256thLooksOverTheWholeRoute) {
  // contadas is the value the counter is given before the last search; leg is the leg the position
  // must then be on.
  struct Caso {
    uint32_t contadas;
    int leg;
  };
  // Off the route, the next search is a far one; the 256th of them may move the position far ahead.
  std::vector<Caso> const casos = {{100, 0}, {255, 5}};
  for (Caso const& c : casos) {
    SCOPED_TRACE(c.contadas);
    Recorrido r = Haz_Ruta(6);
    TDatosMovilMovingMap m;
    m.Set_Route(r.ruta.get(), 0);
    // The counter is static and shared by all objects, so it starts from 0 in each case for the
    // absolute values checked below.
    TDatosMovilMovingMap::busquedas_lejanas.store(0);
    Pon(m, En(0.0));
    Pon(m, En(100.0));
    EXPECT_EQ(TDatosMovilMovingMap::busquedas_lejanas.load(), 1u) << "the first search starts far";
    Pon(m, En(200.0));
    EXPECT_EQ(TDatosMovilMovingMap::busquedas_lejanas.load(), 1u) << "after an on-route fix it looks near";
    // 3000 m to the side is out of the search's reach: the distance from the route becomes -1, the
    // count 1, and the next search has to be a far one.
    Pon(m, En(200.0, 3000.0), 0.0f, 10.0);
    EXPECT_FLOAT_EQ(m.distancia_desde_ruta, -1.0f);
    EXPECT_EQ(m.Off_Route_Count(), 1);
    TDatosMovilMovingMap::busquedas_lejanas.store(c.contadas);
    // This search brings the counter to 101 or to 256. 2250 m lies on leg 5 (2000 to 2400 m),
    // which only the search over the whole route finds; the ordinary far one leaves the position
    // on leg 0.
    Pon(m, En(2250.0), 10.0f, 10.0);
    EXPECT_EQ(TDatosMovilMovingMap::busquedas_lejanas.load(), c.contadas + 1);
    // The whole part of posicion_ruta is the leg, the rest the place within it.
    EXPECT_EQ(static_cast<int>(m.posicion_ruta), c.leg);
  }
}

TEST_F(Navegacion, ASkipHoldsThePositionForThreeSeconds) {
  Recorrido r = Haz_Ruta(3);
  TDatosMovilMovingMap m;
  m.Set_Route(r.ruta.get(), 0);
  Pon(m, En(0.0));
  // 380 m is still on the first leg, 20 m short of W1, so the move to the next leg below comes
  // from the skip and not from the fix.
  Pon(m, En(380.0));
  EXPECT_EQ(static_cast<int>(m.posicion_ruta), 0);
  EXPECT_TRUE(m.Can_Skip_Waypoint());
  EXPECT_FALSE(m.Can_Go_Back_Waypoint() && m.posicion_ruta < 0.0f);
  // The hold runs on Tick, which Pon does not touch: it moves only the clock of the fixes. The
  // tick is therefore advanced by hand, 2000 ms to stay inside the hold and 1500 more to leave it.
  m.Skip_Waypoint(1);
  EXPECT_EQ(static_cast<int>(m.posicion_ruta), 1) << "the next leg";
  EXPECT_STREQ(m.objetivo->nom.c_str(), "W2");
  // Within the hold a fix on the first leg leaves the skipped position.
  movil_prueba::Tick().store(movil_prueba::Tick().load() + 2000);
  Pon(m, En(385.0));
  EXPECT_EQ(static_cast<int>(m.posicion_ruta), 1);
  // Nor may it run ahead by itself: a fix on the leg after leaves it while held.
  Pon(m, En(950.0));
  EXPECT_EQ(static_cast<int>(m.posicion_ruta), 1);
  // Once the hold has passed the search moves on.
  movil_prueba::Tick().store(movil_prueba::Tick().load() + 1500);
  // 3500 ms after the skip. 960 m lies on the third leg (800 to 1200 m), so the position becomes 2
  // and W3 the next waypoint.
  Pon(m, En(960.0));
  EXPECT_EQ(static_cast<int>(m.posicion_ruta), 2);
  EXPECT_STREQ(m.objetivo->nom.c_str(), "W3");
}

TEST_F(Navegacion, TheLastWaypointEndsTheNavigation) {
  // Once with the route alone and once as a part of a parent route, where arrival must also be
  // remembered for whoever goes on to the next part.
  for (bool multiple : {false, true}) {
    SCOPED_TRACE(multiple);
    Recorrido r = Haz_Ruta(2);
    TRuta padre(nullptr);
    for (int k = 0; k < 3; ++k) padre.Insert_Waypoint(new TBaliza(&padre), -1, false);
    // Declared after both routes and so destroyed before them, since it keeps plain pointers to
    // them.
    TDatosMovilMovingMap m;
    m.Set_Route(r.ruta.get(), 0);
    if (multiple) m.Set_Multi_Route(&padre, 1);
    // A plain route speaks a waypoint's own sound on arrival.
    TBaliza& ultima = r.ruta->Waypoint(2);
    ultima.contenedor = new TContenedor(&ultima);
    ultima.contenedor->Add_File("llegada.wav", 3, nullptr);
    // The route ends at 800 m and the fixes run on to 830, so arrival falls within the list and
    // the later ones also show that nothing is spoken twice.
    for (double d : {0.0, 200.0, 500.0, 700.0, 790.0, 805.0, 830.0}) Pon(m, En(d));
    EXPECT_EQ(m.ruta, nullptr);
    EXPECT_EQ(m.objetivo, nullptr);
    EXPECT_EQ(m.objetivo_fijado, nullptr);
    // The flag is raised only with a parent route. The parent's index stays at 1: arriving does
    // not advance it.
    EXPECT_EQ(m.Target_Reached(), multiple);
    EXPECT_EQ(m.indice_multiple, multiple ? 1 : -1);
    EXPECT_EQ(Junta(Cola()), "llegada");
    EXPECT_FALSE(m.Navigation_Active());
  }
}

TEST_F(Navegacion, ShorteningTheDistanceToTheNextWaypoint) {
  // tipo goes to tipo_fuente, where 3 is a simulation; segundos is the setting, metros the last
  // fix and esperado the distance left to W1.
  struct Caso {
    int tipo;
    float segundos;
    double metros;
    double esperado;
  };
  // 10 m/s: 2 s shorten it by 20 m, never below 0; not for a simulation.
  std::vector<Caso> const casos = {{0, 0.0f, 300.0, 100.0}, {0, 2.0f, 300.0, 80.0}, {3, 2.0f, 300.0, 100.0},
                                   {0, 30.0f, 300.0, 0.0}};
  // At 300 m there are 100 m left to W1. 2 s at 10 m/s leave 80; 30 s would take off 300 m, more
  // than there is, so the result stops at 0.
  for (Caso const& c : casos) {
    ajustes.Avanzar_DistNext_ANULADO_PASIEMPRE = c.segundos;
    Publica();
    Recorrido r = Haz_Ruta(2);
    TDatosMovilMovingMap m;
    m.tipo_fuente = c.tipo;
    m.Set_Route(r.ruta.get(), 0);
    Pon(m, En(c.metros - 10.0));
    Pon(m, En(c.metros));
    // The speed multiplies the seconds, so it is fixed at exactly 10 before the step that is
    // measured.
    m.velocidad = 10.0f;
    int32_t codigo = 0;
    m.Navigation_Step(codigo, 0);
    EXPECT_NEAR(m.distancia_siguiente, c.esperado, 0.6) << c.tipo << " " << c.segundos;
  }
}

// ---- Times ----

TEST_F(Navegacion, TimesToGo) {
  // esperado_siguiente is in seconds; -1 means that no time can be given.
  struct Caso {
    char const* nombre;
    int fixes;
    double paso_s;
    double metros_por_fix;
    bool por_carretera;
    double esperado_siguiente;
  };
  std::vector<Caso> const casos = {
      {"progress speed 20 m/s", 5, 1.0, 20.0, false, (400.0 - 80.0) / 20.0},
      {"fewer than 4 points", 3, 1.0, 20.0, false, -1.0},
      {"standing still", 5, 1.0, 0.0, false, -1.0},
      {"the route's own estimate", 5, 1.0, 20.0, true, (400.0 - 80.0) / 5.0},
  };
  // Five fixes 20 m apart end at 80 m, with 320 m left to W1: 16 s at the 20 m/s of actual
  // progress, or 64 s at the 5 m/s of the route's own data. Three fixes are too few for a progress
  // speed.
  for (Caso const& c : casos) {
    SCOPED_TRACE(c.nombre);
    Recorrido r = Haz_Ruta(2);
    if (c.por_carretera) {
      auto* datos = new TRutaOnRoad();
      // One entry for each of the three waypoints, with the length of the leg that follows it and
      // the speed on it; after the last there is no leg, hence 0.
      datos->Add_Point(1, 1, 400.0f, 5.0f, 0, 0);
      datos->Add_Point(2, 2, 400.0f, 5.0f, 0, 0);
      datos->Add_Point(3, 3, 0.0f, 5.0f, 0, 0);
      r.ruta->Set_On_Road(datos);
    }
    TDatosMovilMovingMap m;
    m.Set_Route(r.ruta.get(), 0);
    // For standing still the fixes creep 1 m at a time, 0 to 4 m, instead of repeating one point;
    // otherwise they lie at 0, 20, 40, 60 and 80 m. The speed in the fix stays 10 m/s, so the time
    // must come from the progress made.
    for (int i = 0; i < c.fixes; ++i) Pon(m, En(c.metros_por_fix * i == 0.0 ? 1.0 * i : c.metros_por_fix * i));
    if (c.esperado_siguiente < 0.0) {
      EXPECT_DOUBLE_EQ(m.tiempo_siguiente, -1.0);
      EXPECT_DOUBLE_EQ(m.tiempo_destino, -1.0);
    } else {
      EXPECT_NEAR(m.tiempo_siguiente, c.esperado_siguiente, 0.1);
      // The destination lies one leg beyond the next waypoint, so its time has to be the longer
      // one.
      EXPECT_GT(m.tiempo_destino, m.tiempo_siguiente);
    }
  }
}

// ---- Extrapolation ----

TEST_F(Navegacion, ExtrapolationAlongTheRoute) {
  // The fixture switches this off for the other tests.
  ajustes.Animate_Extrapolating = true;
  Publica();
  Recorrido r = Haz_Ruta(3);
  TDatosMovilMovingMap m;
  m.Set_Route(r.ruta.get(), 0);
  // Eight fixes, 10 m and one second apart: the history shows a steady 10 m/s, so the
  // extrapolation has no acceleration to add.
  for (double d : {0.0, 10.0, 20.0, 30.0, 40.0, 50.0, 60.0, 70.0}) Pon(m, En(d + 200.0), 10.0f);
  ASSERT_NEAR(m.distancia_ruta, 270.0, 270.0 * 0.004);
  double const base = m.distancia_ruta;
  m.velocidad = 10.0f;
  // Needed for the rejections below: without this flag an extrapolation over more than a second is
  // refused.
  m.geocode->flags_geo[1] = 1;

  int32_t codigo = 0;
  ASSERT_TRUE(m.Extrapolate_On_Route(500, codigo));
  EXPECT_EQ(codigo, 1336);
  // Constant speed: a = 0, 1.5 s at 10 m/s.
  EXPECT_NEAR(m.distancia_ruta_extrapolada, base + 15.0, 0.3);
  EXPECT_NEAR(m.punto_ruta.Distance(Coord(r.puntos[0]), 1), base + 15.0, 0.3);
  EXPECT_NEAR(m.distancia_siguiente, r.ruta->Length_To(1) - (base + 15.0), 0.3);
  EXPECT_NEAR(m.rumbo_ruta * 180.0 / 3.14159265358979323846, 90.0, 0.5);

  // cambia breaks one condition, on the object or on a copy of the settings; ms is the time to
  // extrapolate and codigo the value the refusal must leave.
  struct Rechazo {
    char const* nombre;
    std::function<void(TDatosMovilMovingMap&, TAjustesMovil&)> cambia;
    uint32_t ms;
    int32_t codigo;
  };
  std::vector<Rechazo> const rechazos = {
      {"below the minimum refresh", [](TDatosMovilMovingMap&, TAjustesMovil& a) { a.MinRefresh_Extrapolating = 600; },
       500, 1330},
      {"no road after a second", [](TDatosMovilMovingMap& o, TAjustesMovil&) { o.geocode->flags_geo[1] = 0; }, 1500,
       1331},
      {"no route", [](TDatosMovilMovingMap& o, TAjustesMovil&) { o.ruta = nullptr; }, 500, 1331},
      {"too far from the route", [](TDatosMovilMovingMap& o, TAjustesMovil&) { o.distancia_desde_ruta = 25.0f; }, 500,
       1331},
      {"before the start", [](TDatosMovilMovingMap& o, TAjustesMovil&) { o.posicion_ruta = -1.0f; }, 500, 1331},
      {"switched off", [](TDatosMovilMovingMap&, TAjustesMovil& a) { a.Animate_Extrapolating = false; }, 500, 1331},
      {"too slow", [](TDatosMovilMovingMap& o, TAjustesMovil&) { o.velocidad = 2.0f; }, 500, 1331},
  };
  // The same object serves all the rows, so each must break a single condition and be undone
  // afterwards, or the next row could be refused for the wrong reason. The road flag is tested
  // with 1500 ms because it matters only beyond one second.
  for (Rechazo const& c : rechazos) {
    SCOPED_TRACE(c.nombre);
    TAjustesMovil a = ajustes;
    float const desde = m.distancia_desde_ruta;
    float const posicion = m.posicion_ruta;
    TRuta* const ruta = m.ruta;
    c.cambia(m, a);
    // The settings belong to the class. The altered copy stays in force until the next row
    // replaces it, and the Publica after the loop brings back the fixture's own.
    TDatosMovilMovingMap::Set_Settings(a);
    EXPECT_FALSE(m.Extrapolate_On_Route(c.ms, codigo));
    EXPECT_EQ(codigo, c.codigo);
    m.geocode->flags_geo[1] = 1;
    m.velocidad = 10.0f;
    m.distancia_desde_ruta = desde;
    m.posicion_ruta = posicion;
    m.ruta = ruta;
  }
  Publica();

  // A simulation has no look-ahead: only the elapsed time counts, and the bearing stays.
  m.tipo_fuente = 3;
  // -1 serves as a mark: if it is still there after the call, the bearing was not written.
  m.rumbo_ruta = -1.0f;
  ASSERT_TRUE(m.Extrapolate_On_Route(500, codigo));
  EXPECT_EQ(codigo, 1335);
  // 500 ms at 10 m/s are 5 m. The 15 m further up include one more second of look-ahead.
  EXPECT_NEAR(m.distancia_ruta_extrapolada, base + 5.0, 0.3);
  EXPECT_FLOAT_EQ(m.rumbo_ruta, -1.0f);

  // The display position: for the time since the last route fix, in on-road mode only.
  m.tipo_fuente = 0;
  m.tick_fix_ruta = movil_prueba::Tick().load();
  // Half a second since the route fix, so in on-road mode the result matches the direct call with
  // 500 ms: base + 15 m.
  movil_prueba::Tick().store(m.tick_fix_ruta + 500);
  EXPECT_FALSE(m.Extrapolated_Position()) << "off-road mode";
  ajustes.OffRoadOnRoadMode = 1;
  Publica();
  ASSERT_TRUE(m.Extrapolated_Position());
  EXPECT_TRUE(m.extrapolando);
  EXPECT_NEAR(m.distancia_ruta_extrapolada, base + 15.0, 0.3);
  // 0 stands for no fix on the route. The refusal must also lower extrapolando, which the success
  // just before had raised.
  m.tick_fix_ruta = 0;
  EXPECT_FALSE(m.Extrapolated_Position()) << "no route fix yet";
  EXPECT_FALSE(m.extrapolando);
}

// ---- Commands ----

TEST_F(Navegacion, SkipsTargetsAndRoutes) {
  Recorrido r = Haz_Ruta(3);
  TRuta padre(nullptr);
  for (int k = 0; k < 3; ++k) padre.Insert_Waypoint(new TBaliza(&padre), -1, false);
  TDatosMovilMovingMap m;

  // A plain route: by the route position.
  m.Set_Route(r.ruta.get(), 0);
  EXPECT_TRUE(m.Can_Skip_Waypoint());
  EXPECT_FALSE(m.Can_Go_Back_Waypoint());
  // Position 2 is the last leg of a route with four waypoints; there is no further leg to skip to.
  m.posicion_ruta = 2.0f;
  EXPECT_FALSE(m.Can_Skip_Waypoint()) << "2 is not below 4 - 2";
  EXPECT_TRUE(m.Can_Go_Back_Waypoint());

  // A calculated route: by the parent route's index.
  r.ruta->Set_On_Road(new TRutaOnRoad());
  EXPECT_FALSE(m.Can_Skip_Waypoint());
  m.Set_Multi_Route(&padre, 0);
  EXPECT_TRUE(m.Can_Skip_Waypoint());
  EXPECT_FALSE(m.Can_Go_Back_Waypoint());
  // Raised by hand to show that a skip takes it back, since the next target has not been reached
  // yet.
  m.destino_alcanzado = true;
  m.Skip_Waypoint(1);
  EXPECT_EQ(m.indice_multiple, 1);
  EXPECT_FALSE(m.Target_Reached());
  m.Skip_Waypoint(1);
  m.Skip_Waypoint(1);
  EXPECT_EQ(m.indice_multiple, 2) << "kept on the parent's last waypoint";
  EXPECT_FALSE(m.Can_Skip_Waypoint());
  m.Skip_Waypoint(-1);
  // From 2 the three steps back give 1, 0 and 0 again: the index stops at the first waypoint as it
  // did at the last.
  m.Skip_Waypoint(-1);
  m.Skip_Waypoint(-1);
  EXPECT_EQ(m.indice_multiple, 0);
  m.Skip_Waypoint(2);
  EXPECT_EQ(m.indice_multiple, 0) << "only -1 and +1";

  // Targets.
  m.Set_Target(&r.ruta->Waypoint(2));
  EXPECT_EQ(m.ruta, r.ruta.get());
  // The position is the leg that leads to the target: waypoint 2 is reached along leg 1.
  EXPECT_FLOAT_EQ(m.posicion_ruta, 1.0f);
  TBaliza suelta(nullptr);
  m.Set_Target(&suelta);
  EXPECT_EQ(m.ruta, nullptr) << "a waypoint off the route drops it";
  EXPECT_EQ(m.objetivo, &suelta);
  EXPECT_EQ(m.objetivo_fijado, &suelta);

  // Routes.
  TVolGPS grabacion(nullptr);
  m.track = &grabacion;
  m.Set_Route(&grabacion, 0);
  EXPECT_EQ(m.ruta, nullptr) << "the recording track is never followed";
  m.Set_Route(r.ruta.get(), 2);
  EXPECT_FLOAT_EQ(m.posicion_ruta, 1.0f);
  // A position between waypoints that Set_Route would not give by itself, so a reset would be
  // noticed.
  m.posicion_ruta = 1.7f;
  m.Set_Route(r.ruta.get(), 0);
  EXPECT_FLOAT_EQ(m.posicion_ruta, 1.7f) << "the followed route again changes nothing";
  m.Set_Route(nullptr, 0);
  EXPECT_EQ(m.ruta, nullptr);
  EXPECT_EQ(m.objetivo, nullptr);
  EXPECT_EQ(m.objetivo_fijado, nullptr);
  // grabacion is declared after m and therefore destroyed before it; this leaves m no pointer to
  // it.
  m.track = nullptr;

  // Without a route or parent a skip does nothing.
  m.Set_Multi_Route(nullptr, 0);
  m.Skip_Waypoint(1);
  EXPECT_EQ(m.indice_multiple, -1);

  // A deleted route is forgotten with the target on it.
  m.Set_Route(r.ruta.get(), 0);
  m.Set_Target(&r.ruta->Waypoint(1));
  m.Forget_Route(r.ruta.get());
  EXPECT_EQ(m.ruta, nullptr);
  EXPECT_EQ(m.objetivo, nullptr);
}

// ---- A receiver's log ----

// gpsbabel writes an NMEA log from a GPX track along the route that leaves it northwards for 200 m and
// comes back, then drives past the end. Replayed through the sentence decoder into the object: the
// distances to the next waypoint and to the destination agree with Python's along the polyline of
// GeodSolve -i distances, the off-route count starts at the first fix beyond 50 m, and arrival ends the
// navigation.
TEST_F(Navegacion, PeerLogFromGpsbabelFollowedAgainstPython) {
  ASSERT_TRUE(quorv_test::HavePeer("gpsbabel"));
  Recorrido r = Haz_Ruta(3);
  ASSERT_EQ(r.ruta->Numero(), 4);
  // (metres along, metres north) of each fix, one a second.
  std::vector<std::pair<double, double>> pasos;
  // 31 fixes east to 600 m, 10 going out to 200 m north, 10 coming back and 32 on to the end, 83
  // in all.
  for (int i = 0; i <= 30; ++i) pasos.emplace_back(20.0 * i, 0.0);
  for (int i = 1; i <= 10; ++i) pasos.emplace_back(600.0, 20.0 * i);
  for (int i = 9; i >= 0; --i) pasos.emplace_back(600.0, 20.0 * i);
  // From 1220 m on the value is held at 1215, so the last two fixes stand still 15 m past the last
  // waypoint.
  for (int i = 31; i <= 62; ++i) pasos.emplace_back(std::min(20.0 * i, 1215.0), 0.0);
  std::vector<Lugar> fixes;
  for (auto const& p : pasos) fixes.push_back(En(p.first, p.second));

  std::vector<movil_prueba::PuntoGpx> gpx;
  for (Lugar const& f : fixes) gpx.push_back({f.lat, f.lon, 100.0});
  std::string const log = carpeta_ + "/in.nmea";
  ASSERT_TRUE(movil_prueba::Log_Gpsbabel(gpx, carpeta_ + "/in.gpx", log));

  // Python: along = the geodesic from the start to the fix's foot on the route (the fixes lie on it or
  // due north of a point on it), legs of 400 m between waypoints.
  std::ostringstream py_in;
  // The default of 6 significant digits would round 41.5 degrees to steps of 0.0001, about 11 m on
  // the ground.
  py_in.precision(15);
  py_in << kLat << ' ' << kLon << '\n';
  for (size_t i = 0; i < pasos.size(); ++i) {
    // Python receives the foot on the route and the offset apart, so it measures only along the
    // route and adds the way back itself.
    Lugar const pie = En(pasos[i].first);
    py_in << pie.lat << ' ' << pie.lon << ' ' << pasos[i].second << '\n';
  }
  // Prints for each fix the distance to the next waypoint, to the destination, the offset and the
  // distance along. For 600 m along and 100 m north, nxt is (1 + 1) * 400 = 800, giving 300, 700,
  // 100 and 600. The min keeps the next waypoint at 1200 m for fixes past the end.
  std::string const programa =
      "import subprocess, sys\n"
      "lines = sys.stdin.read().split('\\n')\n"
      "lat0, lon0 = map(float, lines[0].split())\n"
      "rows = [list(map(float, l.split())) for l in lines[1:] if l.strip()]\n"
      "q = ''.join('%.15f %.15f %.15f %.15f\\n' % (lat0, lon0, a, b) for a, b, n in rows)\n"
      "out = subprocess.run(['GeodSolve', '-i', '-p', '9'], input=q, capture_output=True, text=True).stdout\n"
      "s = [float(l.split()[2]) for l in out.strip().split('\\n')]\n"
      "for (a, b, n), d in zip(rows, s):\n"
      "    nxt = min(1200.0, (int(d // 400.0) + 1) * 400.0)\n"
      "    print('%.6f %.6f %.6f %.6f' % (nxt - d + n, 1200.0 - d + n, n, d))\n";
  std::string salida;
  ASSERT_TRUE(quorv_test::RunPython(programa, py_in.str(), salida, "python3"));
  std::istringstream py_out(salida);
  std::vector<std::array<double, 4>> esperado;
  for (double a, b, c, d; py_out >> a >> b >> c >> d;) esperado.push_back({a, b, c, d});
  // Row n of Python must belong to fix n of the log, so a lost row would shift all the comparisons
  // after it.
  ASSERT_EQ(esperado.size(), pasos.size());

  TDatosMovilMovingMap m;
  m.Set_Route(r.ruta.get(), 0);
  movil_prueba::LogNmea nmea(log);
  // A reference, so it shows whatever the decoder has gathered after each call of Siguiente.
  TDatosGPSActual const& fix = nmea.fix;
  int n = -1;
  bool llegado = false;
  int primera_fuera = -1;
  int comparados = 0;
  for (bool nuevo = false; nmea.Siguiente(nuevo);) {
    // Starts at -1, so the first new fix gets index 0, the same as in pasos and esperado.
    if (nuevo) ++n;
    movil_prueba::Ahora().store(fix.Time.Unix_Seconds());
    // Given to the object after every sentence, also when it brings no new fix; the checks below
    // run once per new fix.
    m.Anyade(false, fix);
    if (!nuevo || n < 2 || n >= static_cast<int>(esperado.size())) continue;
    SCOPED_TRACE(n);
    // Arrival drops the route. The rest of the log is still replayed, to see that the object stays
    // without a target.
    if (m.ruta == nullptr) {
      llegado = true;
      continue;
    }
    double const norte = esperado[n][2];
    if (m.Off_Route_Count() > 0 && primera_fuera < 0) primera_fuera = n;
    // Beyond the leg search's reach (100 m) only the straight distance to the target is known.
    if (norte > 90.0) continue;
    // The line search keeps the position at a waypoint (the start too) for its advance distance (50 m)
    // past it.
    double const pasado = std::fmod(esperado[n][3], 400.0);
    // 600 m leaves 200 and is compared; 440 leaves 40 and is not. The margins of 5 m on both sides
    // keep small differences in length from deciding at a waypoint.
    if (pasado < 55.0 || pasado > 395.0) continue;
    // Lengths along the route are great-circle lengths: within 0.4 % of the route length up to the
    // waypoint measured to, and 0.5 m.
    double const hasta = esperado[n][0] + esperado[n][3] - norte;
    // hasta is again the waypoint's distance from the start: 800 for a fix at 600 m, which allows
    // 3.7 m.
    EXPECT_NEAR(m.distancia_siguiente, esperado[n][0], hasta * 0.004 + 0.5);
    EXPECT_NEAR(m.distancia_destino, esperado[n][1], 1200.0 * 0.004 + 0.5);
    ++comparados;
  }
  EXPECT_EQ(n + 1, static_cast<int>(pasos.size()));
  // So many fixes are skipped above that without this the test could pass with hardly anything
  // compared.
  EXPECT_GE(comparados, 50);
  ASSERT_GE(primera_fuera, 0);
  // The offsets grow 20, 40, 60, so the third fix on the way out is the first to count.
  EXPECT_DOUBLE_EQ(pasos[primera_fuera].second, 60.0) << "the first fix beyond 50 m";
  EXPECT_TRUE(llegado);
  EXPECT_EQ(m.objetivo, nullptr);
}

// ---- Voice cues ----

class Cues : public Navegacion {
 protected:
  // A calculated route of three waypoints: `primera` metres to the second, `segunda` on to the third.
  void Prepara(int codigo_1, int codigo_2, double primera, double segunda) {
    // Frees the route of an earlier case together with its waypoints and warnings; m_.ruta is
    // pointed at the new one at the end.
    ruta_ = std::make_unique<TRuta>(nullptr);
    std::vector<Lugar> const p = Directo(kLat, kLon, {{90.0, 0.0}, {90.0, primera}, {90.0, primera + segunda}});
    ASSERT_EQ(p.size(), 3u);
    for (int k = 0; k < 3; ++k) {
      auto* b = new TBaliza(ruta_.get());
      b->posicion = Coord(p[k]);
      ruta_->Insert_Waypoint(b, -1, false);
    }
    // The codes go on waypoints 1 and 2, the ones cues are asked for; the first is only the start.
    Set_Manoeuvre_Code(ruta_->Waypoint(1), codigo_1);
    Set_Manoeuvre_Code(ruta_->Waypoint(2), codigo_2);
    auto* datos = new TRutaOnRoad();
    // These waypoints have no polylines between them, so the leg lengths are handed to the road
    // data directly.
    datos->Add_Point(1, 1, static_cast<float>(primera), 10.0f, 0, 0);
    datos->Add_Point(2, 2, static_cast<float>(segunda), 10.0f, 0, 0);
    datos->Add_Point(3, 3, 0.0f, 10.0f, 0, 0);
    ruta_->Set_On_Road(datos);
    // Set directly instead of through Set_Route, as the cue tests feed no fixes and give the
    // distance themselves.
    m_.ruta = ruta_.get();
    m_.velocidad = 10.0f;
  }
  TBaliza& Punto(int k) { return ruta_->Waypoint(k); }
  // Gives the waypoint a new container, so that warnings already spent do not carry over. Each
  // warning is a distance and a type, where 1 allows the next waypoint's words to be chained. A
  // null fichero leaves the container without a sound.
  static void Avisos(TBaliza& b, char const* fichero, std::vector<std::pair<double, int>> const& avisos) {
    delete b.contenedor;
    b.contenedor = new TContenedor(&b);
    if (fichero != nullptr) b.contenedor->Add_File(fichero, 3, nullptr);
    for (auto const& a : avisos) {
      TAvisoProximidad w;
      w.distancia = a.first;
      w.tipo = static_cast<uint8_t>(a.second);
      b.contenedor->avisos.Add(&w);
    }
  }
  // What is spoken for one distance. The queue is emptied by reading it, so the answer holds only
  // the words of this call.
  std::string Di(TBaliza& b, double d, bool llegado = false) {
    m_.Build_Voice_Cues(&b, llegado, static_cast<float>(d));
    return Junta(Cola());
  }
  // Declared before m_ and so destroyed after it, because m_ holds a plain pointer to this route.
  std::unique_ptr<TRuta> ruta_;
  TDatosMovilMovingMap m_;
};

TEST_F(Cues, WarningsFireOnceEachAsTheDistanceFalls) {
  Prepara(201, 0, 2000.0, 1000.0);
  // The first warning is due below 1200 + 40 + 5 = 1245 m: 1246 is silent and 1244 speaks. The
  // second is due below 695. The last gets less lead, with 266 still silent and 264 speaking. The
  // distance spoken is rounded down, so 694 becomes 600 Meters.
  Avisos(Punto(1), "TurnRight.wav", {{1200.0, 0}, {650.0, 0}, {250.0, 0}});
  // 10 m/s: 40 m anticipation while several remain, the margin 5 m.
  struct Paso {
    double d;
    char const* dice;
  };
  std::vector<Paso> const pasos = {
      {1300.0, ""},
      {1246.0, ""},
      {1244.0, "after 1Km TurnRight"},
      {1100.0, ""},
      {694.0, "after 600 Meters TurnRight"},
      {600.0, ""},
      {266.0, ""},
      {264.0, "after 200 Meters TurnRight"},
      {100.0, ""},
  };
  // All the steps use the same waypoint, and their order is the test: a warning that has spoken
  // stays silent at the shorter distances after it.
  for (Paso const& p : pasos) {
    SCOPED_TRACE(p.d);
    EXPECT_EQ(Di(Punto(1), p.d), p.dice);
  }
}

struct CasoCue {
  char const* nombre;
  int codigo_1;
  int codigo_2;
  // Metres from waypoint 1 to waypoint 2, which decides whether the two are chained: 200 is near
  // enough, 300 is not.
  double segunda;
  // Fichero, avisos (distance, chaining).
  char const* fichero;
  std::vector<std::pair<double, int>> avisos;
  // Sound for waypoint 2; null leaves that waypoint without a container, and then only its code
  // can give words.
  char const* fichero_2;
  bool alarma;
  double distancia;
  bool llegado;
  char const* dice;
};

TEST_F(Cues, WhatACueSays) {
  // Most rows stand at 95 m with a warning at 90, near enough to be due and below the 100 m from
  // which distance words are spoken, so only the manoeuvre's words appear. A warning at 50 is not
  // yet due there.
  std::vector<CasoCue> const casos = {
      {"100 m or less: no distance words", 201, 0, 1000.0, "TurnRight.wav", {{90.0, 0}}, nullptr, false, 95.0, false,
       "TurnRight"},
      {"a roundabout's exit", 507, 0, 1000.0, "RbExit.wav", {{90.0, 0}}, nullptr, false, 95.0, false,
       "RbCross RbExit3"},
      {"chained: then and the next words", 201, 302, 200.0, "TurnRight.wav", {{90.0, 1}}, nullptr, false, 95.0,
       false, "TurnRight then TurnLeft"},
      {"the warning does not chain", 201, 302, 200.0, "TurnRight.wav", {{90.0, 0}}, nullptr, false, 95.0, false,
       "TurnRight"},
      {"too far to chain", 201, 302, 300.0, "TurnRight.wav", {{90.0, 1}}, nullptr, false, 95.0, false, "TurnRight"},
      {"no then before a code without words", 201, 9999, 200.0, "TurnRight.wav", {{90.0, 1}}, nullptr, false, 95.0,
       false, "TurnRight"},
      {"then and the next waypoint's file", 201, 0, 200.0, "TurnRight.wav", {{90.0, 1}}, "otro.wav", false, 95.0,
       false, "TurnRight then otro"},
      {"code 0 with a WAV plays it", 0, 0, 1000.0, "campana.WAV", {{90.0, 0}}, nullptr, false, 95.0, false,
       "campana"},
      {"code 0 with an OGG plays it", 0, 0, 1000.0, "campana.ogg", {{90.0, 0}}, nullptr, false, 95.0, false,
       "campana"},
      {"a sound that is neither WAV nor OGG", 0, 0, 1000.0, "campana.mp3", {{90.0, 0}}, nullptr, false, 95.0, false,
       ""},
      {"code 0 without a file, no alarm", 0, 0, 1000.0, nullptr, {{90.0, 0}}, nullptr, false, 95.0, false, ""},
      {"code 0 without a file, with the alarm", 0, 0, 1000.0, nullptr, {{90.0, 0}}, nullptr, true, 95.0, false,
       "alarma"},
      {"no warning due", 201, 0, 1000.0, "TurnRight.wav", {{50.0, 0}}, nullptr, false, 95.0, false, ""},
      {"arrived is always due", 201, 0, 1000.0, "TurnRight.wav", {}, nullptr, false, 0.0, true, "TurnRight"},
  };
  for (CasoCue const& c : casos) {
    SCOPED_TRACE(c.nombre);
    ajustes.Waypoint_Alarm = c.alarma;
    ajustes.Nombre_Fitx_Alarma = "alarma.wav";
    Publica();
    // A new route for each row, so neither sounds nor spent warnings pass from one to the next.
    Prepara(c.codigo_1, c.codigo_2, 1000.0, c.segunda);
    Avisos(Punto(1), c.fichero, c.avisos);
    if (c.fichero_2 != nullptr) Avisos(Punto(2), c.fichero_2, {});
    EXPECT_EQ(Di(Punto(1), c.distancia, c.llegado), c.dice);
  }
}

TEST_F(Cues, ArrivalEndsTheJourneyAndARepeatSpeaksAgain) {
  ajustes.Journey_Identifier = 17;
  Publica();
  Prepara(201, 402, 1000.0, 1000.0);
  Avisos(Punto(2), "Arrive.wav", {{90.0, 0}});
  // Waypoint 2 is the last of the route. Its cue reports the journey as ended although the arrived
  // argument is false.
  EXPECT_FALSE(Di(Punto(2), 95.0).empty());
  EXPECT_EQ(Viajes().load(), 17);

  // The cue of the next waypoint again, with the current distance's words and its warnings spent.
  Viajes().store(-1);
  Avisos(Punto(1), "TurnRight.wav", {{250.0, 0}});
  // Spends the only warning, as the silence at 250 m confirms, so what is heard further down can
  // only come from the repeat.
  EXPECT_FALSE(Di(Punto(1), 258.0).empty());
  EXPECT_TRUE(Di(Punto(1), 250.0).empty());
  // The state a step would have left: on the first leg, 5 m from the route and 230 m before
  // waypoint 1. That is more than 100 m, so the repeated cue must carry distance words.
  m_.posicion_ruta = 0.5f;
  m_.distancia_desde_ruta = 5.0f;
  m_.distancia_siguiente = 230.0f;
  m_.Repeat_Voice_Cue(0);
  // Kept in a variable because Cola empties the queue, and both words are looked for in the same
  // cue.
  std::string const repetido = Junta(Cola());
  EXPECT_NE(repetido.find("after"), std::string::npos) << repetido;
  EXPECT_NE(repetido.find("TurnRight"), std::string::npos) << repetido;
  // Not when off the route.
  m_.distancia_desde_ruta = 25.0f;
  m_.Repeat_Voice_Cue(0);
  EXPECT_TRUE(Cola().empty());
  m_.ruta = nullptr;
}

TEST_F(Cues, AWaypointWithoutAttachmentsSaysNothingUntilArrival) {
  // Avisos is not called, so no sound or warning is attached to the waypoint, and code 0 brings no
  // words of its own. 50 m would be near enough for the warnings at 90 m used above.
  Prepara(0, 0, 1000.0, 1000.0);
  EXPECT_EQ(Di(Punto(1), 50.0), "");
  m_.ruta = nullptr;
}

}  // namespace
