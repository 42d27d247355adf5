/*
 * Exercises the nearest-leg search, corner bisectors, length helpers and next-point cache of
 * TTrackRutaBase through the test line LineaPrueba. Most cases fill a line from the fixture's
 * waypoints w_, run a search through Busca and check the outputs gathered in a Resultado. Settings
 * such as algoritmo_, radio_ and fuera_carretera_ are assigned on the fixture before the search
 * they govern. The cases rely on the layout of w_: from waypoint 0 the legs run east, north, north
 * and east again, about 1000 m each. LineaMinima overrides only a few methods, so that the base
 * class's own answers show.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "engine/elements/thread_block_elem.h"
#include "engine/gl3d/vector2d.h"
#include "engine/tracks/track_ruta_base.h"
#include "tests/geo/entorno_geo.h"
#include "tests/tracks/linea_prueba.h"

namespace {

using tracks_test::ConLinea;
using tracks_test::Directa;
using tracks_test::LineaPrueba;

// What one search wrote; the outputs start from values no search writes.
struct Resultado {
  // This and rumbo have no start value here because the search reads them as well as writes them;
  // Busca fills both from its arguments.
  float posicion;
  float distancia = -77.0f;
  uint8_t en_tramo = 9;
  TPuntoCoord cercano;
  float rumbo;
  int32_t respuesta = -5;
};

// Copies the in-out arguments into the result before the call, so the search changes the copies
// and a test can compare them with what it passed in. The default limit of -1 asks for the
// search's own limit, and the default rumbo of 0 leaves on-road mode off.
Resultado Busca(TTrackRutaBase& l, float posicion, TPuntoCoord const& p, int32_t ventana, float limite = -1.0f,
                int32_t avance = 0, bool ultima = false, float rumbo = 0.0f) {
  Resultado r;
  r.posicion = posicion;
  r.rumbo = rumbo;
  r.respuesta = l.Find_Nearest_Segment(r.posicion, r.distancia, p, r.en_tramo, r.cercano, 0, ultima, r.rumbo, ventana,
                                       limite, avance);
  return r;
}

// ---- Road legs ----

class LineaTramos : public ConLinea {};

// With no waypoints the search still clears en_tramo, from 9 to 0, and returns 0. The remaining
// outputs must keep the values they had before the call.
TEST_F(LineaTramos, NoWaypointsWritesOnlyTheOnLegFlag) {
  LineaPrueba l;
  Resultado r = Busca(l, 0.5f, w_[0], 7);
  EXPECT_EQ(r.respuesta, 0);
  EXPECT_EQ(r.en_tramo, 0);
  EXPECT_EQ(r.posicion, 0.5f);
  EXPECT_EQ(r.distancia, -77.0f);
  EXPECT_FALSE(r.cercano.Rellenado());
  EXPECT_EQ(r.rumbo, 0.0f);
  EXPECT_TRUE(l.tramos_vistos.empty());
}

// A window of 0 scans the start leg alone, and 1 adds the two legs after it. From 2000 up, the
// window names an end waypoint: 2004 stops at waypoint 4, so leg 3 is the last one scanned, and
// 2010 is cut to the end of this six-waypoint line. The other values tried, 7 and 1999, scan all
// five legs.
TEST_F(LineaTramos, TheWindowNamesTheLegsScanned) {
  TPuntoCoord const en_tramo1 = Directa(w_[1], 0, 80);
  TPuntoCoord const en_tramo3 = Directa(w_[3], 90, 500);
  struct Fila {
    char const* caso;
    float desde;
    TPuntoCoord p;
    int32_t ventana;
    std::vector<int32_t> tramos;
    float posicion;  // -9: unchanged
    // 1 when the search moved the position to another leg, as from 0.5 to 1.5, and 0 when the leg
    // stayed the same.
    int32_t respuesta;
    uint8_t en_tramo;
  };
  std::vector<Fila> const filas = {
      // Leg 0 still sees its end 80 m away, so the leg is kept.
      {"window 0, position on the next leg", 0.5f, en_tramo1, 0, {0}, 0.5f, 0, 1},
      {"window 1 reaches the next leg", 0.5f, en_tramo1, 1, {0, 1, 2}, 1.5f, 1, 1},
      {"window 1 stops two legs on", 0.5f, en_tramo3, 1, {0, 1, 2}, -9, 0, 0},
      {"window 1 from leg 2", 2.5f, en_tramo3, 1, {2, 3, 4}, 3.5f, 1, 1},
      {"window 2003 ends before waypoint 3", 0.5f, en_tramo3, 2003, {0, 1, 2}, -9, 0, 0},
      {"window 2004 takes leg 3", 0.5f, en_tramo3, 2004, {0, 1, 2, 3}, 3.5f, 1, 1},
      {"window 2010 ends at the last waypoint", 0.5f, en_tramo3, 2010, {0, 1, 2, 3, 4}, 3.5f, 1, 1},
      {"any other window scans the whole line", 0.5f, en_tramo3, 7, {0, 1, 2, 3, 4}, 3.5f, 1, 1},
      {"window 1999 scans the whole line", 0.5f, en_tramo3, 1999, {0, 1, 2, 3, 4}, 3.5f, 1, 1},
      {"a route not yet started scans from leg 0", -1.0f, en_tramo1, 1, {0, 1, 2}, 1.5f, 1, 1},
  };
  for (Fila const& f : filas) {
    SCOPED_TRACE(f.caso);
    LineaPrueba l;
    Llena(l, 6, true);
    Resultado r = Busca(l, f.desde, f.p, f.ventana);
    EXPECT_EQ(l.tramos_vistos, f.tramos);
    // The table uses -9 because -1 is a real route position, that of a route not yet started.
    EXPECT_FLOAT_EQ(r.posicion, f.posicion == -9 ? f.desde : f.posicion);
    EXPECT_EQ(r.respuesta, f.respuesta);
    EXPECT_EQ(r.en_tramo, f.en_tramo);
    if (f.en_tramo == 1) {
      // Found on the leg, or (window 0) at the end of the leg before it.
      bool const en_fin = f.ventana == 0;
      int32_t const tramo = static_cast<int32_t>(f.posicion);
      TPuntoCoord const esperado = en_fin ? l.Waypoint(tramo + 1).posicion : f.p;
      // The distance is measured from the start of the line: the lengths of the legs before the
      // hit plus the stretch within its own leg. For a hit at 3.5 that is about 3000 m plus 500 m.
      double const a_lo_largo = l.Length_To(tramo) + l.Waypoint(tramo).posicion.Distance(esperado, 1);
      EXPECT_NEAR(r.distancia, a_lo_largo, 0.5);
      EXPECT_LT(r.cercano.Distance(esperado, 1), 0.5);
      EXPECT_GE(r.rumbo, 0.0f);
    } else {
      // A miss must not touch the distance, so a caller cannot take the start value for a measured
      // one.
      EXPECT_EQ(r.distancia, -77.0f);
    }
  }
}

// The position lies 30 m north of the middle of leg 0. When leg 2 repeats leg 0 both are 30 m away
// and the first one scanned must win; moved 5 m north, leg 2 is 25 m away and takes the hit.
TEST_F(LineaTramos, EquallyNearLegsGiveTheEarlier) {
  TPuntoCoord const a = w_[0];
  TPuntoCoord const b = w_[1];
  TPuntoCoord const p = Directa(Directa(a, 90, 500), 0, 30);
  for (double acerca : {0.0, 5.0}) {
    SCOPED_TRACE(acerca);
    LineaPrueba l;
    Llena(l, 4, false);
    l.Tramo(0, {a, b});
    l.Tramo(1, {w_[2], w_[3]});
    // Leg 2 the same segment as leg 0, or moved 5 m towards the position.
    l.Tramo(2, {Directa(a, 0, acerca), Directa(b, 0, acerca)});
    Resultado r = Busca(l, 0.0f, p, 7);
    EXPECT_FLOAT_EQ(r.posicion, acerca == 0.0 ? 0.5f : 2.5f);
  }
}

TEST_F(LineaTramos, ANegativeLimitIsTenKilometresAndDirectionMinusTwoReachesAsFarAsTheLimit) {
  LineaPrueba l;
  Llena(l, 3, true);
  TPuntoCoord const p = Directa(w_[0], 90, 300);
  // A window of 0 limits the search to leg 0, so limite_visto and tolerancia_vista hold what was
  // passed for that one leg.
  Busca(l, 0.5f, p, 0, -1.0f);
  EXPECT_EQ(l.limite_visto, 10000.0f);
  EXPECT_EQ(l.tolerancia_vista, 100.0f);
  Busca(l, 0.5f, p, 0, 1000.0f);
  EXPECT_EQ(l.limite_visto, 1000.0f);

  // Beside leg 0 (east from W0), 300 m along it.
  struct Fila {
    float rumbo;
    float limite;
    double al_lado;
    uint8_t en_tramo;
  };
  std::vector<Fila> const filas = {
      {0.0f, 1000.0f, 60.0, 1},     // within the leg tolerance of 100 m
      {0.0f, 1000.0f, 150.0, 0},    // beyond it
      {-2.05f, 1000.0f, 150.0, 1},  // on-road mode: the limit bounds the hit
      {-2.05f, 1000.0f, 900.0, 1},
      {-2.05f, 1000.0f, 1100.0, 0},
      {-2.05f, -1.0f, 1100.0, 1},  // the limit a negative one stands for
  };
  for (Fila const& f : filas) {
    SCOPED_TRACE(testing::Message() << f.rumbo << " " << f.limite << " " << f.al_lado);
    // South of leg 0, on the side away from the rest of the line. The nearest point stays 300 m
    // along the leg whatever al_lado is, so only the sideways distance decides between hit and
    // miss.
    TPuntoCoord const q = Directa(p, 180, f.al_lado);
    Resultado r = Busca(l, 0.5f, q, 0, f.limite, 0, false, f.rumbo);
    // A rumbo below -1 replaces the 100 m tolerance by the limit, after a negative limit has
    // become 10000 m. That is why 1100 m misses with a limit of 1000 and hits with a limit of -1.
    EXPECT_EQ(l.tolerancia_vista, f.rumbo < -1.0f ? (f.limite < 0 ? 10000.0f : f.limite) : 100.0f);
    EXPECT_EQ(r.en_tramo, f.en_tramo);
    if (f.en_tramo == 1) {
      EXPECT_LT(r.cercano.Distance(p, 1), 0.5);
      // Lengths are great-circle ones, 0.27 % short of the geodesic east-west here.
      EXPECT_NEAR(r.distancia, 300.0, 1.2);
      // The leg's bearing there, east.
      EXPECT_NEAR(r.rumbo, 3.14159265 / 2.0, 0.01);
    }
  }
}

// Just past a waypoint the route position stays on the leg before it until the smaller of 50 m and
// a quarter of the new leg is covered. On 1000 m the quarter is 250 m, so 50 m rules: 30 m is held
// and 60 m is past. On 120 m the quarter is 30 m: 25 m is held and 40 m is past.
TEST_F(LineaTramos, AdvanceDistanceHoldsThePositionAtTheWaypointUntilPassed) {
  // Leg 1 of 120 m: a quarter of it (30 m) is below the 50 m of the setting.
  TPuntoCoord const corto = Directa(w_[1], 0, 120);
  struct Fila {
    char const* caso;
    bool leg_corto;
    int32_t fuera_carretera;
    double metros;  // into leg 1
    float posicion;
  };
  Fila const filas[] = {
      {"30 m into a 1000 m leg is held", false, 0, 30, 0.5f},
      {"60 m into a 1000 m leg is past", false, 0, 60, 1.5f},
      {"25 m into a 120 m leg is held", true, 0, 25, 0.5f},
      {"40 m into a 120 m leg is past its quarter", true, 0, 40, 1.5f},
      {"off-road mode holds nothing", false, 1, 30, 1.5f},
  };
  for (Fila const& f : filas) {
    SCOPED_TRACE(f.caso);
    fuera_carretera_ = f.fuera_carretera;
    LineaPrueba l;
    l.Agrega(w_[0]);
    l.Agrega(w_[1]);
    l.Agrega(f.leg_corto ? corto : w_[2]);
    // A fourth waypoint makes leg 1 an inner leg, so the rule for the last waypoint plays no part
    // in the result.
    l.Agrega(Directa(f.leg_corto ? corto : w_[2], 0, 1000));
    l.Tramos_Rectos();
    Resultado r = Busca(l, 0.5f, Directa(w_[1], 0, f.metros), 1);
    EXPECT_FLOAT_EQ(r.posicion, f.posicion);
    EXPECT_EQ(r.en_tramo, 1);
    TPuntoCoord const p = Directa(w_[1], 0, f.metros);
    EXPECT_NEAR(r.distancia, l.Length_To(1) + w_[1].Distance(p, 1), 0.5) << "the distance along is the leg's, held or not";
  }
}

// The pending advance is state kept in the line between searches, so the order of the calls below
// matters: each expectation depends on what the earlier searches on the same line left behind.
TEST_F(LineaTramos, TheAdvanceHoldBelongsToEachLine) {
  LineaPrueba a;
  LineaPrueba b;
  Llena(a, 4, true);
  Llena(b, 4, true);
  TPuntoCoord const diez = Directa(w_[1], 0, 10);
  // A skip ahead sets the pending advance, so the position is not held at waypoint 1.
  Resultado r = Busca(a, 0.5f, diez, 1, -1.0f, 1);
  // The same place on line b, searched without the advance, gives 0.5: ten metres is short of the
  // 50 m needed to leave waypoint 1.
  EXPECT_FLOAT_EQ(r.posicion, 1.5f);
  EXPECT_EQ(r.respuesta, 0) << "the start leg was already leg 1";
  // Another line still holds.
  EXPECT_FLOAT_EQ(Busca(b, 0.5f, diez, 1).posicion, 0.5f);
  // Still pending on the first line: 10 m into its start leg is not the advance distance.
  EXPECT_FLOAT_EQ(Busca(a, 1.5f, diez, 1).posicion, 1.5f);
  // 60 m in clears it; then 10 m past waypoint 2 is held at it.
  EXPECT_FLOAT_EQ(Busca(a, 1.5f, Directa(w_[1], 0, 60), 1).posicion, 1.5f);
  // With the advance cleared by the search before, the usual hold applies again: the position is
  // on leg 2 but is reported as 1.5.
  EXPECT_FLOAT_EQ(Busca(a, 1.5f, Directa(w_[2], 0, 10), 1).posicion, 1.5f);
  // Emptying the line ends the pending advance too.
  Busca(b, 0.5f, diez, 1, -1.0f, 1);
  // Without this the pending advance would outlive the old waypoints and the refilled line would
  // answer 1.5 instead of holding at 0.5.
  b.Vacia();
  Llena(b, 4, true);
  EXPECT_FLOAT_EQ(Busca(b, 0.5f, diez, 1).posicion, 0.5f);
}

// With the flag set, a position within 20 m of the last waypoint is reported as that waypoint's
// index, here 1.0, even when no leg was scanned. The 21 m case starts from 1.2 so that an
// unchanged position can be told from a snap to 1.0.
TEST_F(LineaTramos, AStraightLastLegTakesItsWaypointWithinTwentyMetres) {
  TPuntoCoord const mas_alla15 = Directa(w_[1], 90, 15);
  struct Fila {
    char const* caso;
    float desde;
    TPuntoCoord p;
    int32_t ventana;
    bool ultima;
    float posicion;
  };
  std::vector<Fila> const filas = {
      {"15 m beyond, nearer than the leg's own answer", 0.0f, mas_alla15, 7, true, 1.0f},
      {"the same without the last-waypoint flag", 0.0f, mas_alla15, 7, false, 0.5f},
      {"19 m away with no leg scanned", 1.0f, Directa(w_[1], 0, 19), 0, true, 1.0f},
      {"21 m away with no leg scanned", 1.2f, Directa(w_[1], 0, 21), 0, true, 1.2f},
  };
  for (Fila const& f : filas) {
    SCOPED_TRACE(f.caso);
    LineaPrueba l;
    Llena(l, 2, true);
    Resultado r = Busca(l, f.desde, f.p, f.ventana, -1.0f, 0, f.ultima);
    EXPECT_FLOAT_EQ(r.posicion, f.posicion);
    // Only the whole part of the position counts as the leg: 0.0 to 1.0 answers 1, while 0.0 to
    // 0.5 answers 0.
    EXPECT_EQ(r.respuesta, static_cast<int32_t>(f.posicion) != static_cast<int32_t>(f.desde) ? 1 : 0);
  }
}

// ---- Straight legs ----

class LineaRectas : public ConLinea {
 protected:
  // Leaves the legs without road polylines, so the search takes its straight-leg path. A test may
  // still give a single leg a polyline afterwards with Tramo.
  void Prepara(LineaPrueba& l, int32_t n) {
    Llena(l, n, false);
    l.geometria = false;
  }
};

// A position of -1 means the route has not started. Coming within the radius of waypoint 0 starts
// it at 0.001, just above the waypoint's index; otherwise it stays at -1.
TEST_F(LineaRectas, BeforeTheStart) {
  struct Fila {
    int32_t modo;
    double metros;
    float radio;  // of waypoint 0's next, that is waypoint 0 itself for a position of -1
    float posicion;
    int32_t respuesta;
  };
  Fila const filas[] = {
      {0, 10, -1, 0.001f, 1},  // the default radius of 50 m
      {0, 60, -1, -1.0f, 0},
      {1, 60, 100, 0.001f, 1},  // the waypoint's own radius
      {3, 10, -1, 0.001f, 1},
  };
  for (Fila const& f : filas) {
    SCOPED_TRACE(testing::Message() << "mode " << f.modo << " at " << f.metros << " m");
    algoritmo_ = f.modo;
    LineaPrueba l;
    Prepara(l, 3);
    // A radius of -1 stands for the default one. At 60 m the default of 50 m is not enough, while
    // the waypoint's own 100 m starts the route.
    l.Waypoint(0).radio.Set(f.radio);
    Resultado r = Busca(l, -1.0f, Directa(w_[0], 270, f.metros), 7);
    EXPECT_FLOAT_EQ(r.posicion, f.posicion);
    // The distance takes the same value as the position here, 0.001 once started and -1 before, so
    // it is no length in metres in either case.
    EXPECT_FLOAT_EQ(r.distancia, f.posicion);
    EXPECT_EQ(r.respuesta, f.respuesta);
    EXPECT_EQ(r.en_tramo, 0);
  }
}

// The answer is not a plain comparison of legs in these modes: mode 2 goes from leg 0 to leg 2 and
// answers 0, while mode 5 goes from 1.3 to 1.001 on the same leg and answers 1. A change to the
// advance rules has to keep both.
TEST_F(LineaRectas, ReachingTheNextWaypointByMode) {
  struct Fila {
    char const* caso;
    int32_t modo;
    float radio_defecto;
    float desde;
    int32_t baliza;  // the position lies from this waypoint
    double azimut;
    double metros;
    // Narrow ranges such as 1.001 to 1.0011 pin the fixed step put on a waypoint just reached;
    // wide ones such as 2 to 3 only check the leg.
    float minimo;  // the route position lands in [minimo, maximo)
    float maximo;
    int32_t respuesta;
  };
  Fila const filas[] = {
      {"mode 0 inside the radius", 0, 50, 0.3f, 1, 270, 30, 1.001f, 1.0011f, 1},
      {"mode 1, 25 m before the bisector", 1, 50, 0.3f, 1, 270, 25, 0.0f, 1.0f, 0},
      {"mode 1, 19 m before the bisector", 1, 50, 0.3f, 1, 270, 19, 1.0f, 2.0f, 1},
      {"mode 1, 25 m past the bisector", 1, 50, 0.3f, 1, 0, 25, 1.0f, 2.0f, 1},
      {"mode 3 never advances by distance", 3, 50, 0.3f, 1, 270, 10, 0.0f, 1.0f, 0},
      {"mode 2 jumps near a later waypoint", 2, 300, 0.3f, 3, 180, 25, 2.0f, 3.0f, 0},
      {"mode 2 does not jump beyond a tenth of the radius", 2, 300, 0.3f, 3, 180, 40, 0.0f, 1.0f, 0},
      {"mode 2 does not jump to the next waypoint", 2, 300, 2.3f, 3, 180, 25, 2.0f, 3.0f, 0},
      {"mode 4 jumps forward", 4, 300, 0.3f, 3, 180, 100, 3.001f, 3.0011f, 1},
      {"mode 4 does not jump back", 4, 300, 3.3f, 1, 0, 100, 3.0f, 4.0f, 0},
      {"mode 5 does not jump back", 5, 300, 3.3f, 1, 0, 100, 3.001f, 3.0011f, 1},
      {"mode 5 targets waypoint i: away from it, past the start", 5, 50, 1.3f, 2, 270, 30, 1.001f, 1.0011f, 1},
      {"mode 5 targets waypoint i: at it", 5, 50, 1.3f, 1, 0, 30, 1.0001f, 1.0002f, 0},
  };
  for (Fila const& f : filas) {
    SCOPED_TRACE(f.caso);
    algoritmo_ = f.modo;
    radio_ = f.radio_defecto;
    LineaPrueba l;
    Prepara(l, 6);
    // Waypoint 1 turns the line from east to north, so its bisector runs north-west to south-east.
    // A place west of it lies before that line and one north of it lies past. In mode 2 the jump
    // radius is a tenth of 300 m, so 25 m jumps and 40 m does not.
    Resultado r = Busca(l, f.desde, Directa(w_[f.baliza], f.azimut, f.metros), 7);
    EXPECT_GE(r.posicion, f.minimo);
    EXPECT_LT(r.posicion, f.maximo);
    EXPECT_EQ(r.respuesta, f.respuesta);
  }
}

TEST_F(LineaRectas, AStraightLegPlacesThePositionByTheRestOfTheLeg) {
  LineaPrueba l;
  Prepara(l, 3);
  TPuntoCoord const sobre = Directa(w_[0], 90, 300);
  TPuntoCoord const p = Directa(sobre, 0, 10);
  Resultado r = Busca(l, 0.2f, p, 7);
  double const b = l.Length_Between(0, 1);
  // What is covered is the leg length less the straight distance still to go. Here that is about
  // 1000 - 700 = 300 m, which puts the position near 0.30. The 10 m of sideways offset hardly
  // changes it.
  double const resto = b - p.Distance(w_[1], 1);
  EXPECT_NEAR(r.posicion, resto / b + 0.0001, 1e-5);
  EXPECT_NEAR(r.distancia, resto, 0.01);
  EXPECT_EQ(r.en_tramo, 0);
  EXPECT_EQ(r.respuesta, 0);
  // The foot of the perpendicular in Mercator, on the leg below the position.
  EXPECT_LT(r.cercano.Distance(sobre, 1), 0.2);

  // A leg with a road polyline is placed on it instead.
  l.Tramo(0, {w_[0], w_[1]});
  r = Busca(l, 0.2f, p, 7);
  // A leg with a polyline answers its index plus one half wherever the hit lies; the place 300 m
  // along shows only in the distance.
  EXPECT_FLOAT_EQ(r.posicion, 0.5f);
  EXPECT_NEAR(r.distancia, w_[0].Distance(sobre, 1), 0.5);
  EXPECT_EQ(r.en_tramo, 1);
}

// ---- Corner bisector ----

// Peer: PROJ's cs2cs, the waypoints in UTM zone 31 north.
TEST_F(ConLinea, CornerBisectorAgainstTheUtmVectors) {
  std::ostringstream entrada;
  entrada.precision(12);
  for (int i = 0; i < 5; ++i) {
    TPuntoGrados g;
    w_[i].Get_Grados(g);
    // Latitude goes first because that is the axis order of EPSG:4326 in PROJ; the answer comes
    // back as easting, then northing.
    entrada << g.lat << ' ' << g.lon << '\n';
  }
  std::vector<std::string> lineas =
      geo_test::Ejecuta_Peer("cs2cs", "proj-bin", "-f %.4f EPSG:4326 EPSG:32631", entrada.str());
  ASSERT_EQ(lineas.size(), 5u);
  std::vector<vector2D> utm;
  for (std::string const& s : lineas) {
    std::vector<double> v = geo_test::Numeros(s);
    ASSERT_GE(v.size(), 2u);
    utm.emplace_back(v[0], v[1]);
  }
  auto unidad = [](vector2D v) {
    v.Normalize();
    return v;
  };
  LineaPrueba l;
  Llena(l, 5, false);
  struct Fila {
    char const* caso;
    int32_t k;
    vector2D direccion;  // expected, up to its sign
  };
  // Both neighbours' vectors are scaled to length 1 before they are added, so that a longer leg
  // does not pull the sum to its side. West (-1, 0) plus north (0, 1) gives (-1, 1), the
  // north-west diagonal. On a straight run the two nearly cancel, so a perpendicular, (x, y)
  // turned to (-y, x), is expected instead.
  vector2D const a1 = unidad(utm[0] - utm[1]);
  vector2D const b1 = unidad(utm[2] - utm[1]);
  Fila const filas[] = {
      {"inner corner", 1, unidad(a1 + b1)},
      {"first waypoint", 0, unidad(vector2D(-(utm[1] - utm[0]).y, (utm[1] - utm[0]).x))},
      {"last waypoint", 4, unidad(vector2D(-(utm[3] - utm[4]).y, (utm[3] - utm[4]).x))},
      {"straight run", 2, unidad(vector2D(-(utm[1] - utm[2]).y, (utm[1] - utm[2]).x))},
  };
  for (Fila const& f : filas) {
    SCOPED_TRACE(f.caso);
    TLine2D linea;
    ASSERT_TRUE(l.Corner_Bisector(f.k, linea));
    EXPECT_NEAR(linea.origin.x, utm[f.k].x, 0.01);
    EXPECT_NEAR(linea.origin.y, utm[f.k].y, 0.01);
    vector2D const d = unidad(linea.direction);
    // The dot product of two unit vectors is 1 or -1 when they are parallel, and the absolute
    // value accepts either sign. A tolerance of 1e-6 allows an angle of about 0.08 degrees.
    EXPECT_NEAR(std::fabs(d.x * f.direccion.x + d.y * f.direccion.y), 1.0, 1e-6);
  }
}

TEST_F(ConLinea, CornerBisectorOfADoubledWaypointAndOfTooFewWaypoints) {
  LineaPrueba l;
  l.Agrega(w_[0]);
  TLine2D linea;
  EXPECT_FALSE(l.Corner_Bisector(0, linea)) << "one waypoint";
  l.Agrega(w_[1]);
  l.Agrega(w_[1]);
  l.Agrega(w_[2]);
  // Four waypoints have indices 0 to 3, so -1 and 4 are the first ones out of range on each side.
  EXPECT_FALSE(l.Corner_Bisector(-1, linea));
  EXPECT_FALSE(l.Corner_Bisector(4, linea));
  vector2D este, norte;
  ASSERT_TRUE(w_[1].UTM_Offset_To(w_[0], este));
  ASSERT_TRUE(w_[1].UTM_Offset_To(w_[2], norte));
  // Waypoint 1 coincides with waypoint 2: the perpendicular of the vector to waypoint 0.
  ASSERT_TRUE(l.Corner_Bisector(1, linea));
  // A dot product of zero means perpendicular. Dividing by the offset's length, about 1000 m,
  // keeps the tolerance independent of how long the leg is.
  EXPECT_NEAR(std::fabs(linea.direction.x * este.x + linea.direction.y * este.y) / este.Length(), 0.0, 1e-6);
  // The vector to a coincident neighbour has length zero, and scaling it to unit length would
  // divide by zero; the direction has to come from the other neighbour.
  EXPECT_TRUE(std::isfinite(linea.direction.x) && std::isfinite(linea.direction.y));
  // Waypoint 2 coincides with waypoint 1: the perpendicular of the vector to waypoint 3.
  ASSERT_TRUE(l.Corner_Bisector(2, linea));
  EXPECT_NEAR(std::fabs(linea.direction.x * norte.x + linea.direction.y * norte.y) / norte.Length(), 0.0, 1e-6);

  // Both neighbours on the waypoint: no line, and a corner there is reached by distance alone.
  LineaPrueba tres;
  for (int i = 0; i < 3; ++i) tres.Agrega(w_[1]);
  tres.Agrega(w_[2]);
  EXPECT_FALSE(tres.Corner_Bisector(1, linea));
  algoritmo_ = 1;
  tres.geometria = false;
  // In mode 1 a position 25 m west of an ordinary corner has not reached it. Here 30 m is enough,
  // because without a bisector only the radius is left to decide.
  Resultado r = Busca(tres, 0.3f, Directa(w_[1], 270, 30), 7);
  EXPECT_GE(r.posicion, 1.0f);
  EXPECT_EQ(r.respuesta, 1);
}

// ---- Base answers and helpers ----

// Only the slots a line must supply.
class LineaMinima : public TTrackRutaBase {
 public:
  LineaMinima() : TTrackRutaBase(TipoObj_Track, nullptr) {}
  TTempsUTC Start_Time() override { return TTempsUTC(); }
  TTempsUTC End_Time() override { return TTempsUTC(); }
  bool Nearest_Point(int32_t, TPuntoCoord const&, TVectorHitQuery&) override { return false; }
  bool Extend_Range(TRectCoord& rect, int32_t, int32_t) override { return rect.Is_Valid(); }
  bool Has_Recorded_Times() override { return grabada; }
  bool Has_Road_Data() override { return carretera; }
  // Public switches that let the test step through the combinations behind Has_Time_Info.
  bool grabada = false;
  bool carretera = false;
};

// The three waypoints show that the base counts no track points for them: Num_Points stays 0 and
// the index lookups answer -1.
TEST_F(ConLinea, BaseAnswersOfTheLineSlots) {
  LineaMinima l;
  for (int i = 0; i < 3; ++i) {
    auto* b = new TBaliza(&l);
    b->posicion = w_[i];
    l.Insert_Waypoint(b, -1, false);
  }
  EXPECT_EQ(l.lista_puntos, &l);
  EXPECT_EQ(l.color_linea, 0u);
  EXPECT_EQ(l.escala_color, nullptr);
  EXPECT_EQ(l.flags_linea, 0);
  EXPECT_EQ(l.Tipo_Obj(), TipoObj_Track);

  EXPECT_EQ(l.Num_Points(), 0);
  EXPECT_EQ(l.Index_At_Time(TTemps64_UTC(1e9), true), -1);
  EXPECT_FALSE(l.Point_Exists(0));
  // Values that differ from each other and from zero, so that a failed Field_Range which wrote to
  // them would be noticed.
  double mn = 7, mx = 8;
  EXPECT_FALSE(l.Field_Range(6, mn, mx, false, -1, -1));
  EXPECT_EQ(mn, 7);
  EXPECT_EQ(mx, 8);
  EXPECT_TRUE(l.Has_No_Times());
  EXPECT_TRUE(l.Point_Local_Time(0).Is_Null());
  EXPECT_TRUE(l.Point_Time(0).Is_Null());
  EXPECT_TRUE(l.Point_Time_Ex(1, 0).Is_Null());
  EXPECT_EQ(l.Total_Length(), 0.0f);
  EXPECT_EQ(l.Distance_At_Point(2), 0.0f);
  EXPECT_EQ(l.Distance_At(0, 2), 0.0f);
  EXPECT_TRUE(l.Point_Name(1).IsEmpty());
  int32_t bandera = 5;
  EXPECT_EQ(l.Point_Icon(0, 0, bandera), nullptr);
  // Unlike the range above, the flag is written even though no icon is returned: it goes from 5 to
  // 0.
  EXPECT_EQ(bandera, 0);
  EXPECT_TRUE(l.Has_Named_Segments());
  EXPECT_EQ(l.Index_At_Distance(100.0), -1);
  int32_t tramo = 3, indice = 4;
  EXPECT_FALSE(l.Split_Index(0, tramo, indice));
  TValCampo valor;
  EXPECT_FALSE(l.Point_Field_Value(6, 0, 0, valor, false, false));
  EXPECT_TRUE(l.Has_Altitudes());
  l.Recalculate_Stats();
  EXPECT_EQ(l.Icon_Name(), nullptr);
  TStringNomFitx icono3d("x");
  l.Get_3D_Icon(icono3d);
  EXPECT_STREQ(icono3d.c_str(), "x");
  EXPECT_EQ(l.Road_Data(), nullptr);
  EXPECT_FALSE(l.Is_Route());
  TDifTemps t1 = 4, t2 = 5;
  EXPECT_FALSE(l.Road_Time_Estimate(0, 10.0, t1, t2));
  // 33 is the base's fixed answer, not a measured length. Getting it from Length_To and
  // Length_From as well shows that both go through Length_Between, so a line that overrides that
  // one method gets all three right.
  EXPECT_EQ(l.Length_Between(0, 2), 33.0f);
  EXPECT_EQ(l.Length_To(2), 33.0f);
  EXPECT_EQ(l.Length_From(0), 33.0f);
  EXPECT_TRUE(l.Has_Geometry());
  EXPECT_TRUE(l.Leg_Has_Geometry(0));
  TPuntoCoord punto;
  float rumbo = 2;
  EXPECT_FALSE(l.Point_At_Distance(0.5f, 10.0, punto, rumbo));
  DString texto;
  EXPECT_FALSE(l.Get_Description(texto));

  // Has_Time_Info: recorded times or on-road data.
  struct {
    bool grabada, carretera, info;
  } const reglas[] = {{false, false, false}, {true, false, true}, {false, true, true}, {true, true, true}};
  for (auto const& r : reglas) {
    l.grabada = r.grabada;
    l.carretera = r.carretera;
    EXPECT_EQ(l.Has_Time_Info(), r.info) << r.grabada << r.carretera;
  }
}

TEST_F(ConLinea, LengthsToAndFromAreBuiltOnLengthBetween) {
  LineaPrueba l;
  Llena(l, 4, false);
  // Great-circle lengths of the 1000 m geodesic legs, east-west and north-south.
  EXPECT_NEAR(l.Length_To(2), 2000, 10);
  EXPECT_EQ(l.Length_To(2), l.Length_Between(0, 2));
  EXPECT_EQ(l.Length_From(1), l.Length_Between(1, 3));
  // From the last waypoint the stretch is empty, and the length must be exactly zero rather than
  // nearly so.
  EXPECT_EQ(l.Length_From(3), l.Length_Between(3, 3));
  EXPECT_EQ(l.Length_From(3), 0.0f);
}

// The tolerance is strict: 0.000999 counts as equal and 0.001 does not. Less-or-equal also accepts
// a first value that is larger by less than a millisecond. Near 1e9 doubles are about 1e-7 apart,
// so a difference of 0.0005 is still represented.
TEST(LineaTolerancias, DoublesWithinAMillisecond) {
  struct {
    double a, b;
    bool igual, menor_igual;
  } const filas[] = {
      {0.0, 0.000999, true, true}, {0.0, 0.001, false, true},      {0.001, 0.0, false, false},
      {0.000999, 0.0, true, true}, {1e9, 1e9 + 0.0005, true, true}, {-5.0, 5.0, false, true},
  };
  for (auto const& f : filas) {
    EXPECT_EQ(Doubles_Equal_Tolerance(f.a, f.b), f.igual) << f.a << " " << f.b;
    EXPECT_EQ(Doubles_Less_Equal_Tolerance(f.a, f.b), f.menor_igual) << f.a << " " << f.b;
  }
  // Strictly less needs a gap beyond the tolerance: 2 ms is enough, while half a millisecond
  // counts as equal.
  EXPECT_TRUE(Time_Less(0.0, 0.002));
  EXPECT_FALSE(Time_Less(0.0, 0.0005));
  EXPECT_FALSE(Time_Less(0.002, 0.0));
}

TEST_F(ConLinea, TheNextPointCacheIsMadeOnDemandAndReset) {
  LineaPrueba l;
  EXPECT_EQ(l.Search_Cache(false), nullptr);
  l.Reset_Search_Cache();  // nothing to reset
  EXPECT_EQ(l.Search_Cache(false), nullptr);
  TEntradaSiguiente* c = l.Search_Cache(true);
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(l.Search_Cache(false), c);
  EXPECT_EQ(l.Search_Cache(true), c);
  TBaliza& b = l.Agrega(w_[0]);
  for (int k = 0; k < TTrackRutaBase::kEntradasCache; ++k) {
    EXPECT_EQ(c[k].elemento, nullptr);
    EXPECT_EQ(c[k].distancia, 0.0f);
    EXPECT_EQ(c[k].estado, 0);
    EXPECT_EQ(c[k].indice, -1);
    // The entry is dirtied right after its fresh state is checked. The states cycle through 0, 1
    // and 2, so the reset is tried on entries in each of them, including those with state 0 that
    // name an element.
    c[k] = {&b, 120.0f + k, k % 3, k};
  }
  l.Reset_Search_Cache();
  for (int k = 0; k < TTrackRutaBase::kEntradasCache; ++k) {
    // Read through the pointer obtained before the reset: the entries are cleared in place and the
    // array must not be reallocated.
    EXPECT_EQ(c[k].estado, 0);
    EXPECT_EQ(c[k].elemento, nullptr) << "a reset entry names no element";
  }
  int32_t w = 0, r = 0;
  TThreadBlockElem::Cuentas(l, w, r);
  EXPECT_EQ(w, 0) << "the reset let its lock go";
  {
    // The holder of the line's lock may reset.
    TThreadBlockElem bloqueo(&l, BlockElem_Escritura);
    // The reset takes the same lock itself, so the lock has to admit the thread that already holds
    // it; otherwise this call would never return.
    l.Reset_Search_Cache();
  }
}

}  // namespace
