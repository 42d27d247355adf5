/*
 * Checks Route_From_Track, which turns a GPS track into a route of named waypoints with optional
 * legs. A seeded random walk supplies the track, and the tests compare waypoint names, positions
 * and legs with the track itself or with a copy reduced by TPointReducer. Position is the link
 * between the two sides: a waypoint is matched to its track point by searching for the same place.
 * Later tests confirm that the track keeps its points, times and flags, and that refused input
 * leaves the route's waypoints as they were.
 */
#include "engine/tracks/route_from_track.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <random>
#include <string>
#include <vector>

#include "engine/base/color_ig.h"
#include "engine/elements/baliza.h"
#include "engine/elements/contenedor.h"
#include "engine/geo/polilinea_coords.h"
#include "engine/tracks/point_reducer.h"
#include "engine/tracks/ruta.h"
#include "engine/tracks/vol_gps.h"
#include "tests/geo/entorno_geo.h"

namespace {

using geo_test::Punto;

constexpr double kT0 = 1714558830.0;  // 2024-05-01 10:20:30 UTC

class RutaDeTrack : public geo_test::ConDatums {
 protected:
  void SetUp() override {
    ConDatums::SetUp();
    ASSERT_TRUE(TColoresIG::Lee_Predeterminados("0000FF,00FF00,FF0000,00FFFF"));
  }
  // A seeded walk of n points, `dt` seconds apart from kT0 (0: no times).
  static void Llena(TVolGPS& t, int n, double dt, uint32_t semilla = 4) {
    // The fixed seed makes calls with the same n and dt build the same walk, so a failing case can
    // be repeated.
    std::mt19937 azar(semilla);
    std::uniform_real_distribution<double> paso(5.0, 30.0), giro(-1.2, 1.2);
    double x = 0, y = 0, rumbo = 0;
    for (int k = 0; k < n; ++k) {
      TPuntVol& q = t.puntos.New_Item();
      // x and y are metres. Near 42.5 degrees north a degree of longitude is about 82000 m, and a
      // degree of latitude about 111320 m. The altitude rises 1 m per point from 1000 m.
      q.posicion = Punto(1.5 + x / 82000.0, 42.5 + y / 111320.0, 1000.0f + static_cast<float>(k));
      q.tiempo = dt > 0 ? kT0 + k * dt : 0.0;
      rumbo += giro(azar);
      double const d = paso(azar);
      x += d * std::cos(rumbo);
      y += d * std::sin(rumbo);
    }
    t.recalcular = true;
    t.Recalculate(true);
    t.TeGuarde();
  }
  static std::vector<std::string> Nombres(TRuta& r) {
    std::vector<std::string> v;
    for (int32_t i = 0; i < r.Numero(); ++i) v.push_back(r.Waypoint(i).nom.c_str());
    return v;
  }
  // Positions of the points of the track reduced as the conversion reduces it.
  static std::vector<TPuntoCoord> Reducidos(TVolGPS& t, int32_t n) {
    // The reducer runs on a full copy, because the caller still needs the unreduced track.
    TVolGPS copia;
    copia.Copy_From(t, 0, t.puntos.Count() - 1);
    TPointReducer r{TReduceSource(&copia)};
    r.Reduce(n);
    std::vector<TPuntoCoord> v;
    for (int32_t i = 0; i < copia.puntos.Count(); ++i) v.push_back(copia.puntos[i].posicion);
    return v;
  }
  // The index of the track point at the waypoint's position, from `desde` on; -1 when none.
  static int32_t Indice(TVolGPS& t, TPuntoCoord const& p, int32_t desde) {
    // Starting at `desde` lets a caller move forward through the track, so a place passed twice is
    // found at its later visit once the first is behind.
    for (int32_t i = desde; i < t.puntos.Count(); ++i)
      if (t.puntos[i].posicion.Same_Position(p)) return i;
    return -1;
  }
};

// The numbered waypoints are the reduced points between the ends, whatever the times: rising ones, none,
// a duration under 2 s, times that go back.
TEST_F(RutaDeTrack, NumbersFollowTheReducedPoints) {
  struct Caso {
    char const* nombre;
    double dt;
    bool retrocede;
  };
  // The 60 points span 59 intervals: 177 s with dt 3, but 0.59 s with dt 0.01.
  std::vector<Caso> const casos = {{"rising times", 3.0, false},
                                   {"no times", 0.0, false},
                                   {"under 2 s", 0.01, false},
                                   {"times going back", 3.0, true}};
  for (Caso const& c : casos) {
    SCOPED_TRACE(c.nombre);
    TVolGPS t;
    Llena(t, 60, c.dt);
    if (c.retrocede) {
      // Point 29 is at kT0 + 87 s, while point 30 drops from kT0 + 90 s to kT0 - 410 s, so the
      // times no longer rise along the track.
      for (int32_t i = 30; i < 60; ++i) t.puntos[i].tiempo -= 500.0;
      t.recalcular = true;
      t.Recalculate(true);
    }
    TRuta r(nullptr);
    // The target 10.9 counts as 10: the two ends plus the numbers 1 to 8.
    ASSERT_TRUE(Route_From_Track(&t, &r, kRutaTramosRectos, 10.9));
    std::vector<std::string> esperado = {"Start"};
    for (int k = 1; k <= 8; ++k) esperado.push_back(std::to_string(k));
    esperado.push_back("End");
    ASSERT_EQ(Nombres(r), esperado);
    // The expected positions come from the reducer run on its own with 10 points, so both the
    // choice of points and their order must agree.
    std::vector<TPuntoCoord> const red = Reducidos(t, 10);
    ASSERT_EQ(red.size(), 10u);
    for (int32_t i = 0; i < 10; ++i)
      EXPECT_TRUE(r.Waypoint(i).posicion.Same_Position(red[static_cast<size_t>(i)])) << i;
  }
}

// The waypoints the conversion makes, by target and attachments.
TEST_F(RutaDeTrack, WaypointsByTargetAndAttachments) {
  double const nan = std::numeric_limits<double>::quiet_NaN();
  struct Caso {
    char const* nombre;
    int puntos;
    double objetivo;
    std::vector<std::string> nombres;
  };
  // The ends count towards the target, and the two points with attachments stay whatever it is. So
  // 0, a negative and NaN still give four waypoints, and 4 leaves no room for a number. A track of
  // two points cannot fill a target of 3.
  std::vector<Caso> const casos = {
      {"two points, target 3", 2, 3.0, {"Start", "End"}},
      {"target 0 with attachments", 40, 0.0, {"Start", "the bridge", "a picture", "End"}},
      {"negative target", 40, -7.0, {"Start", "the bridge", "a picture", "End"}},
      {"not a number", 40, nan, {"Start", "the bridge", "a picture", "End"}},
      // The protected points are reduced points 1 and 2: their names stand in for the numbers.
      {"target 4", 40, 4.0, {"Start", "the bridge", "a picture", "End"}},
      {"target 5", 40, 5.0, {"Start", "the bridge", "a picture", "End"}},
  };
  for (Caso const& c : casos) {
    SCOPED_TRACE(c.nombre);
    TVolGPS t;
    Llena(t, c.puntos, 2.0);
    // The guard keeps the two-point track from being indexed past its end. On the long one, the
    // texts given here become the waypoint names.
    if (c.puntos > 20) {
      t.puntos[12].Set_Icon("symbols\\bridge.bmp", "the bridge", &t);
      t.puntos[17].Create_Attachments(&t);
      t.puntos[17].adjuntos->Add_File("fotos\\p1.jpg", 2, "a picture");
    }
    TRuta r(nullptr);
    ASSERT_TRUE(Route_From_Track(&t, &r, 0, c.objetivo));
    std::vector<std::string> const nombres = Nombres(r);
    if (c.objetivo == 5.0) {
      // One more reduced point gives one number, wherever it falls.
      std::vector<std::string> sin_numero;
      int numeros = 0;
      // A number is the point's index among the reduced ones: 1 if it falls before the bridge, 2
      // between bridge and picture, 3 after both. The walk decides which, so each of the three is
      // accepted, but just one in total.
      for (std::string const& x : nombres) {
        if (x == "1" || x == "2" || x == "3") {
          ++numeros;
        } else {
          sin_numero.push_back(x);
        }
      }
      EXPECT_EQ(sin_numero, c.nombres);
      EXPECT_EQ(numeros, 1);
      continue;
    }
    EXPECT_EQ(nombres, c.nombres);
    if (c.puntos > 20) {
      TBaliza& puente = r.Waypoint(1);
      EXPECT_EQ(std::string(puente.simbolo.c_str()), "symbols\\bridge.bmp");
      ASSERT_NE(puente.contenedor, nullptr);
      // The waypoint must hold a container of its own, not the track point's pointer, since track
      // and route are destroyed separately.
      EXPECT_NE(puente.contenedor, t.puntos[12].adjuntos);
      EXPECT_EQ(puente.contenedor->ficheros.Count(), 1);
      EXPECT_TRUE(puente.posicion.Same_Position(t.puntos[12].posicion));
      TBaliza& foto = r.Waypoint(2);
      ASSERT_NE(foto.contenedor, nullptr);
      EXPECT_EQ(std::string(foto.contenedor->Get_Text().c_str()), "a picture");
      EXPECT_NE(std::string(foto.simbolo.c_str()), "fotos\\p1.jpg") << "only an icon names the symbol";
    }
  }
}

// Legs: none with mode 5; otherwise every waypoint but "End" holds the track points from it to the next
// waypoint, both included. The track is left as it was.
TEST_F(RutaDeTrack, LegsAndTheTrackLeftAsItWas) {
  for (int32_t modo : {kRutaTramosRectos, 0, 1}) {
    SCOPED_TRACE(modo);
    TVolGPS t;
    Llena(t, 120, 1.0);
    t.puntos[50].Set_Icon("symbols\\flag.bmp", "flag", &t);
    // The snapshot is taken after Set_Icon, so whatever the icon changes in the point or the track
    // is not blamed on the conversion.
    std::vector<TPuntVol> antes;
    for (int32_t i = 0; i < t.puntos.Count(); ++i) antes.push_back(t.puntos[i]);
    uint32_t const flags = t.flags;
    TRuta r(nullptr);
    // This waypoint lies far from the walk, which stays near 1.5, 42.5. If it survived the
    // conversion, Indice would answer -1 for it below.
    r.Add_Waypoint_At(Punto(2, 41), "old");
    ASSERT_TRUE(Route_From_Track(&t, &r, modo, 15.0));
    ASSERT_GE(r.Numero(), 4);
    int32_t desde = 0;
    for (int32_t w = 0; w < r.Numero(); ++w) {
      TBaliza& b = r.Waypoint(w);
      int32_t const i = Indice(t, b.posicion, desde);
      ASSERT_GE(i, 0) << "waypoint " << w << " is a track point";
      // The search never goes back, so waypoints out of track order fail the test.
      desde = i;
      if (modo == kRutaTramosRectos || w == r.Numero() - 1) {
        EXPECT_EQ(b.polilinea, nullptr) << w;
        continue;
      }
      ASSERT_NE(b.polilinea, nullptr) << w;
      int32_t const j = Indice(t, r.Waypoint(w + 1).posicion, i);
      ASSERT_GE(j, i);
      // Both ends belong to the leg: waypoints at track points 10 and 18 need 18 - 10 + 1 = 9
      // points, and point 18 also opens the next leg.
      ASSERT_EQ(b.polilinea->puntos.Count(), j - i + 1) << w;
      for (int32_t k = 0; k <= j - i; ++k) EXPECT_TRUE(b.polilinea->puntos[k].Same_Position(t.puntos[i + k].posicion));
    }
    ASSERT_EQ(t.puntos.Count(), static_cast<int32_t>(antes.size()));
    for (int32_t i = 0; i < t.puntos.Count(); ++i) {
      EXPECT_TRUE(t.puntos[i].posicion.Same_Position(antes[static_cast<size_t>(i)].posicion));
      EXPECT_EQ(t.puntos[i].tiempo, antes[static_cast<size_t>(i)].tiempo);
      EXPECT_EQ(t.puntos[i].flags, antes[static_cast<size_t>(i)].flags);
    }
    EXPECT_EQ(t.flags, flags);
    EXPECT_EQ((r.flags & TElementoGPS::kFlagModificado) != 0, true) << "the old waypoint's addition, kept";
  }
}

// Bad input: nothing changes and the answer is false.
TEST_F(RutaDeTrack, BadInputChangesNothing) {
  TVolGPS t;
  Llena(t, 10, 1.0);
  TVolGPS vacio;
  TRuta r(nullptr);
  r.Add_Waypoint_At(Punto(2, 41), "old");
  EXPECT_FALSE(Route_From_Track(nullptr, &r, 0, 5));
  EXPECT_FALSE(Route_From_Track(&t, nullptr, 0, 5));
  EXPECT_FALSE(Route_From_Track(&vacio, &r, 0, 5));
  ASSERT_EQ(Nombres(r), std::vector<std::string>{"old"});
  // Set after the other refusals, so those come from their own arguments and this one from the
  // read-only flag.
  r.flags |= TElementoGPS::kFlagSoloLectura;
  EXPECT_FALSE(Route_From_Track(&t, &r, 0, 5));
  EXPECT_EQ(Nombres(r), std::vector<std::string>{"old"});
}

}  // namespace
