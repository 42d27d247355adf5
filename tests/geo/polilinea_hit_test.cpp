#include <geos_c.h>
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "engine/geo/polilinea_coords.h"
#include "engine/geo/proyeccion.h"
#include "engine/maps/vector_hit_query.h"
#include "tests/geo/entorno_geo.h"
#include "tests/geo/vista_plano.h"

namespace {

using geo_test::Punto;
using geo_test::PuntoUTM;

constexpr double kX0 = 500000.0;
constexpr double kY0 = 20000.0;

uint16_t Utm31N() {
  TProyeccion utm;
  utm.Create(0);
  utm.Set_Zone(static_cast<uint16_t>(('N' << 8) | 31));
  return utm.Stock_Id();
}

class PolilineaHitTest : public geo_test::ConDatums {};

TEST_F(PolilineaHitTest, ToleranceDefaultsToTenMetresAndConvertsToDegrees) {
  TVectorHitQuery q;
  EXPECT_EQ(q.tolerancia_metros, -1.0f);
  EXPECT_EQ(q.tolerancia, 100.0f);
  EXPECT_EQ(q.anticipacion, 100.0f);
  q.id_proyeccion = Utm31N();
  q.Update_Tolerance();
  EXPECT_EQ(q.tolerancia_metros, 10.0f);
  EXPECT_EQ(q.tolerancia_cuadrado, 100.0f);
  EXPECT_NEAR(q.tolerancia_grados, 0.0000881, 1e-7);

  // In degrees the tolerance itself becomes degrees.
  TVectorHitQuery g;
  g.tolerancia_metros = -3.0f;
  g.Update_Tolerance();
  EXPECT_NEAR(g.tolerancia_metros, 0.0000881, 1e-7);
  EXPECT_EQ(g.tolerancia_metros, g.tolerancia_grados);
  EXPECT_FLOAT_EQ(g.tolerancia_cuadrado, g.tolerancia_grados * g.tolerancia_grados);
}

TEST_F(PolilineaHitTest, VertexAtTheQueryPointAndNoSegmentBeyondItsEnd) {
  TPolilineaCoords l;
  l.puntos.New_Item() = Punto(2.0, 41.0);
  l.puntos.New_Item() = Punto(2.001, 41.0);
  l.puntos.New_Item() = Punto(2.001, 41.001);
  l.Update_Extent();

  TVectorHitQuery q;
  q.flags = TVectorHitQuery::kVertices | TVectorHitQuery::kDistanciaRecorrida;
  ASSERT_TRUE(l.Nearest_Point(l.puntos[2], q));
  EXPECT_EQ(q.vertice, 2);
  EXPECT_EQ(q.segmento, -1);
  EXPECT_TRUE(q.punto_cercano.Same_Position(l.puntos[2]));
  double const largo = l.puntos[0].Distance(l.puntos[1], 1) + l.puntos[1].Distance(l.puntos[2], 1);
  EXPECT_NEAR(q.distancia_recorrida, largo, 0.01);
  // With the default look-ahead the bearing is taken ahead along the line.
  EXPECT_GE(q.rumbo, 0.0f);

  // 5 m beyond the end along the last segment: its foot lies outside, so no segment is taken.
  TVectorHitQuery s;
  s.flags = TVectorHitQuery::kSegmentos;
  TPuntoCoord const mas_alla = Punto(2.001, 41.001045);
  EXPECT_FALSE(l.Nearest_Point(mas_alla, s));
  EXPECT_EQ(s.segmento, -1);
  EXPECT_EQ(s.vertice, -1);
  EXPECT_EQ(s.rumbo, -1.0f);
  // The tolerance of a query in degrees is degrees after the first search; a new query starts again
  // from metres.
  EXPECT_EQ(s.tolerancia_metros, s.tolerancia_grados);
  TVectorHitQuery v;
  v.flags = TVectorHitQuery::kVertices | TVectorHitQuery::kSegmentos;
  ASSERT_TRUE(l.Nearest_Point(mas_alla, v));
  EXPECT_EQ(v.vertice, 2);

  // Flag 16 tests segments only when no vertex is within reach, and the segment's bearing is taken
  // when the look-ahead is 1 m or less.
  TVectorHitQuery t;
  t.flags = TVectorHitQuery::kVertices | TVectorHitQuery::kSegmentosSinVertice;
  t.anticipacion = 0.0f;
  ASSERT_TRUE(l.Nearest_Point(Punto(2.0005, 41.00002), t));
  EXPECT_EQ(t.segmento, 0);
  EXPECT_NEAR(t.rumbo, l.puntos[0].Bearing_To(l.puntos[1], 0), 1e-6);
  t.tolerancia_metros = 10.0f;
  ASSERT_TRUE(l.Nearest_Point(Punto(2.00101, 41.0), t));
  EXPECT_EQ(t.vertice, 1);
  EXPECT_EQ(t.segmento, -1);
  EXPECT_EQ(t.rumbo, -1.0f);
}

// The bearing is looked for the span ahead along the line: on a hook that winds back towards its
// start, a hit on its second segment takes that segment's way while the span stays on it, and the
// next one's once the span reaches past the bend.
TEST_F(PolilineaHitTest, TheLookAheadBearingIsMeasuredAlongTheLine) {
  TPolilineaCoords l;
  geo_test::PonUTM(l, {{kX0, kY0}, {kX0, kY0 + 300}, {kX0 + 400, kY0 + 300}, {kX0 + 300, kY0 + 250}});
  struct Caso {
    double este;
    double norte;
    int segmento;
    int rumbo_de;
  };
  std::vector<Caso> const casos = {
      {150.0, 302.0, 1, 1},
      {250.0, 298.0, 1, 1},
      {350.0, 302.0, 1, 2},
      {1.0, 100.0, 0, 0},
  };
  for (Caso const& c : casos) {
    SCOPED_TRACE(c.este);
    TVectorHitQuery q;
    q.flags = 31;
    q.tolerancia_metros = 20.0f;
    ASSERT_TRUE(l.Nearest_Point(PuntoUTM(kX0 + c.este, kY0 + c.norte), q));
    EXPECT_EQ(q.segmento, c.segmento);
    int const k = c.rumbo_de;
    EXPECT_NEAR(q.rumbo, l.puntos[k].Bearing_To(l.puntos[k + 1], 0), 1e-5);
  }
}

TEST_F(PolilineaHitTest, ClosingSegmentIsNumberedByThePointCount) {
  uint16_t const id = Utm31N();
  TPolilineaCoords l;
  l.tipo = TPolilineaCoords::kLineaCerrada;
  geo_test::PonUTM(l, {{kX0, kY0}, {kX0 + 100, kY0}, {kX0 + 100, kY0 + 100}, {kX0, kY0 + 100}});
  TVectorHitQuery q;
  q.id_proyeccion = id;
  q.flags = TVectorHitQuery::kSegmentos | TVectorHitQuery::kDistanciaRecorrida;
  q.tolerancia_metros = 5.0f;
  ASSERT_TRUE(l.Nearest_Point(PuntoUTM(kX0 + 2, kY0 + 40), q));
  EXPECT_EQ(q.segmento, 4);
  EXPECT_NEAR(q.punto_xy.x, kX0, 0.05);
  EXPECT_NEAR(q.punto_xy.y, kY0 + 40, 0.05);
  // The three sides, then 60 m down the closing one (measured on the ground: within 0.5 %).
  EXPECT_NEAR(q.distancia_recorrida, 360.0, 1.8);

  // An open line has no closing segment.
  l.tipo = 0;
  q.tolerancia_metros = 5.0f;
  EXPECT_FALSE(l.Nearest_Point(PuntoUTM(kX0 + 2, kY0 + 40), q));
}

TEST_F(PolilineaHitTest, FailedProjectionAnswersFalseWithResultsUnset) {
  TProyeccion fuera;
  fuera.Create(0);
  fuera.Set_Zone(('T' << 8) | 99);
  TPolilineaCoords l;
  geo_test::PonUTM(l, {{kX0, kY0}, {kX0 + 100, kY0}});
  TVectorHitQuery q;
  q.id_proyeccion = fuera.Stock_Id();
  q.flags = 31;
  q.vertice = 3;
  q.segmento = 3;
  q.rumbo = 1.0f;
  EXPECT_FALSE(l.Hit_Test(vector2D(kX0, kY0), q));
  EXPECT_EQ(q.vertice, -1);
  EXPECT_EQ(q.segmento, -1);
  EXPECT_EQ(q.rumbo, -1.0f);
  EXPECT_EQ(l.puntos.Count(), 2);
}

// GEOS on the same projected vertices: wherever its nearest point of the line falls inside a segment
// and within the tolerance, flags 2 and 8 find that segment, the same point within 1 mm, and the
// distance along within 0.8 % + 1 m of GEOS's planar one: ours is the great circle between the stored
// positions, on a sphere whose meridian differs from the ellipsoid's by up to 0.6 % near the equator,
// and UTM's scale differs from the ground by up to 0.04 % here.
TEST_F(PolilineaHitTest, NearestSegmentAgreesWithGeos) {
  GEOSContextHandle_t const ctx = GEOS_init_r();
  ASSERT_NE(ctx, nullptr) << "GEOS (libgeos-dev) is needed";
  uint16_t const id = Utm31N();
  std::mt19937 azar(48);
  std::uniform_real_distribution<double> caja(0.0, 3000.0);
  std::uniform_int_distribution<int> vertices(2, 15);
  constexpr float kTolerancia = 200.0f;
  int comprobados = 0;
  for (int linea = 0; linea < 30; ++linea) {
    TPolilineaCoords l;
    int const n = vertices(azar);
    for (int i = 0; i < n; ++i) l.puntos.New_Item() = PuntoUTM(kX0 + caja(azar), kY0 + caja(azar));
    l.Update_Extent();
    ASSERT_TRUE(l.Project_Points(id, false));
    GEOSCoordSequence* cs = GEOSCoordSeq_create_r(ctx, static_cast<unsigned>(n), 2);
    for (int i = 0; i < n; ++i) GEOSCoordSeq_setXY_r(ctx, cs, i, l.proyectados[i].x, l.proyectados[i].y);
    GEOSGeometry* g = GEOSGeom_createLineString_r(ctx, cs);
    ASSERT_NE(g, nullptr);
    for (int k = 0; k < 40; ++k) {
      double const qx = kX0 - 300 + caja(azar) * 1.2;
      double const qy = kY0 - 300 + caja(azar) * 1.2;
      GEOSGeometry* p = GEOSGeom_createPointFromXY_r(ctx, qx, qy);
      GEOSCoordSequence* par = GEOSNearestPoints_r(ctx, g, p);
      double nx = 0, ny = 0;
      GEOSCoordSeq_getXY_r(ctx, par, 0, &nx, &ny);
      double const a_lo_largo = GEOSProject_r(ctx, g, p);
      GEOSCoordSeq_destroy_r(ctx, par);
      GEOSGeom_destroy_r(ctx, p);
      double const distancia = std::hypot(nx - qx, ny - qy);
      // The segment that holds GEOS's point away from its ends.
      int segmento = -1;
      bool en_vertice = false;
      for (int i = 0; i + 1 < n; ++i) {
        vector2D const a(l.proyectados[i]), b(l.proyectados[i + 1]);
        if (std::hypot(nx - a.x, ny - a.y) < 0.01 || std::hypot(nx - b.x, ny - b.y) < 0.01) en_vertice = true;
        vector2D pie;
        if (segmento < 0 && std::fabs(DistanceToSegment2D(vector2D(nx, ny), a, b, &pie)) < 1e-6) segmento = i;
      }
      if (en_vertice || segmento < 0 || distancia > kTolerancia * 0.99) continue;
      TVectorHitQuery q;
      q.id_proyeccion = id;
      q.flags = TVectorHitQuery::kSegmentos | TVectorHitQuery::kDistanciaRecorrida;
      q.tolerancia_metros = kTolerancia;
      q.Update_Tolerance();
      ASSERT_TRUE(l.Hit_Test(vector2D(qx, qy), q)) << linea << "/" << k;
      EXPECT_EQ(q.segmento, segmento) << linea << "/" << k;
      EXPECT_NEAR(q.punto_xy.x, nx, 0.001);
      EXPECT_NEAR(q.punto_xy.y, ny, 0.001);
      EXPECT_NEAR(q.distancia_recorrida, a_lo_largo, 0.008 * a_lo_largo + 1.0) << linea << "/" << k;
      ++comprobados;
    }
    GEOSGeom_destroy_r(ctx, g);
  }
  GEOS_finish_r(ctx);
  EXPECT_GT(comprobados, 200);
}

}  // namespace
