// The relief set: which relief answers a point, the altitude and range queries, the lists in use, and
// the march of a view ray to the ground over a synthetic cone.

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/base/var_config.h"
#include "engine/geo/punto_coord.h"
#include "engine/gl3d/vector2d.h"
#include "engine/maps/elevation/dem.h"
#include "engine/maps/elevation/relieve.h"
#include "engine/facade/config.h"
#include "engine/maps/elevation/relieves.h"
#include "tests/maps/elevation/dem_fixture.h"
#include "tests/support/nombre_fitx.h"

namespace {

using dem_test::Rejilla;

class RelievesTest : public ::testing::Test {
 protected:
  void SetUp() override { dem_test::Carga_Catalogos(); }
  void TearDown() override { TConfig::Global().Dems_as_Maps = true; }

  // A relief of a constant grid in UTM zone 31 with its top left sample at (ulx, uly).
  static TRelieve* Relieve(std::string const& nombre, int lado, double paso, int z, double ulx = 400000.0,
                           double uly = 4700000.0) {
    Rejilla g = dem_test::Hace_Rejilla(lado, lado, [z](int, int) { return z; });
    g.paso = paso;
    g.ulx = ulx;
    g.uly = uly;
    return De_Rejilla(g, nombre);
  }
  static TRelieve* De_Rejilla(Rejilla const& g, std::string const& nombre) {
    std::string const qdem = dem_test::Hace_Qdem(dem_test::Escribe_Ehdr(g, nombre), nombre, dem_test::kUtm);
    auto* r = new TRelieve(nullptr);
    DString error;
    EXPECT_TRUE(r->Lee(quorv_test::Nombre(qdem), error, nullptr)) << error.c_str();
    r->Modifica_Visible(true);
    return r;
  }
  // The geographic point of a projected position of the reliefs' zone.
  static TPuntoCoord Punto(TRelieve const& r, double x, double y) {
    TPuntoCoord p;
    EXPECT_TRUE(r.Grid->Projection.Unproject_XY(x, y, p, -1));
    return p;
  }
};

TEST_F(RelievesTest, TheFinestCoveringReliefAnswersWhateverTheOrder) {
  for (bool fino_primero : {true, false}) {
    TRelieves set(nullptr);
    TRelieve* fino = Relieve("fino", 40, 30.0, 100);
    TRelieve* grueso = Relieve("grueso", 20, 90.0, 200);
    ASSERT_TRUE(set.Add(fino_primero ? fino : grueso));
    ASSERT_TRUE(set.Add(fino_primero ? grueso : fino));
    TPuntoCoord const p = Punto(*fino, 400300.0, 4699700.0);
    EXPECT_EQ(set.Get(set.Find_Relief_At(p, false)), fino) << fino_primero;
    EXPECT_FLOAT_EQ(set.Get_Altitude(p, -1.0f), 100.0f);
    // Only the coarse one covers this point.
    TPuntoCoord const q = Punto(*fino, 401500.0, 4698500.0);
    EXPECT_EQ(set.Get(set.Find_Relief_At(q, false)), grueso);
    EXPECT_EQ(set.Finest_Resolution(), fino->Grid->Cell_Size_Metres);
    float lo = 0, hi = 0;
    TRectCoord rect;
    set.Incre_Extremos(rect);
    EXPECT_TRUE(set.Min_Max(rect, lo, hi));
    EXPECT_EQ(lo, 100.0f);
    EXPECT_EQ(hi, 200.0f);
    EXPECT_EQ(set.Find_By_File(grueso->nom), grueso);
    TValCampo v;
    EXPECT_TRUE(set.Retorna_Val_Campo_Global(TRelieves::kCampoNumero, v, false, false));
    EXPECT_EQ(set.TieneHijos(), 2);
  }
}

TEST_F(RelievesTest, MarginsNoDataAndHiddenReliefs) {
  TRelieves set(nullptr);
  Rejilla g = dem_test::Hace_Rejilla(20, 20, [](int c, int) { return c < 10 ? 50 : -32768; });
  TRelieve* a = De_Rejilla(g, "con_vacio");
  TRelieve* b = Relieve("lejos", 10, 30.0, 300, 500000.0, 4600000.0);
  ASSERT_TRUE(set.Add(a));
  ASSERT_TRUE(set.Add(b));
  // Half a cell west of the first column: found through the one-cell margin.
  EXPECT_EQ(set.Find_Relief_At(Punto(*a, g.X(-0.5), g.Y(5)), false), set.Find_Relief_At(Punto(*a, g.X(2), g.Y(5)), false));
  EXPECT_EQ(set.Get(set.Find_Relief_At(Punto(*a, g.X(-0.5), g.Y(5)), false)), a);
  // With several reliefs a void does not cover.
  EXPECT_EQ(set.Find_Relief_At(Punto(*a, g.X(15), g.Y(5)), false), -1);
  EXPECT_EQ(set.Get_Altitude(Punto(*a, g.X(15), g.Y(5)), -5.0f), -5.0f);
  // Hidden reliefs count only when asked; the altitude still finds them.
  a->Modifica_Visible(false);
  TPuntoCoord const p = Punto(*a, g.X(2), g.Y(5));
  EXPECT_EQ(set.Find_Relief_At(p, false), -1);
  EXPECT_EQ(set.Get(set.Find_Relief_At(p, true)), a);
  EXPECT_FLOAT_EQ(set.Get_Altitude(p, -5.0f), 50.0f);
}

TEST_F(RelievesTest, TheListsInUse) {
  TRelieves set(nullptr);
  EXPECT_EQ(set.Finest_Resolution(), -1.0);
  EXPECT_FALSE(set.Has_Reliefs());
  float lo = 7, hi = 8;
  EXPECT_FALSE(set.Min_Max(TRectCoord(), lo, hi));
  EXPECT_EQ(lo, 7.0f);
  EXPECT_EQ(set.Get_Altitude(TPuntoCoord(), -3.0f), -3.0f);
  TRelieve* propio = Relieve("propio", 10, 30.0, 10);
  ASSERT_TRUE(set.Add(propio));
  // A relief of a loaded map: not owned.
  TRelieve* de_mapa = Relieve("de_mapa", 10, 30.0, 20, 450000.0, 4650000.0);
  set.Map_Reliefs.Insert(de_mapa);
  set.Rebuild_All();
  EXPECT_EQ(set.Count(), 2);
  EXPECT_EQ(set.Get(1), de_mapa);
  TPuntoCoord const p = Punto(*de_mapa, 450100.0, 4649900.0);
  EXPECT_FLOAT_EQ(set.Get_Altitude(p, -1.0f), 20.0f);
  TConfig::Global().Dems_as_Maps = false;
  EXPECT_EQ(set.Count(), 1);
  EXPECT_FALSE(set.Is_Valid_Index(1));
  EXPECT_EQ(set.Get(1), nullptr);
  EXPECT_EQ(set.Find_Relief_At(p, true), -1);
  EXPECT_EQ(set.Find_By_File(de_mapa->nom), nullptr);
  EXPECT_EQ(set.Finest_Resolution(), propio->Grid->Cell_Size_Metres);
  TConfig::Global().Dems_as_Maps = true;
  // Emptying the own list rebuilds the combined one.
  ASSERT_TRUE(set.Add(Relieve("otro", 10, 60.0, 30, 420000.0, 4680000.0)));
  EXPECT_EQ(set.Count(), 3);
  set.Delete_At(0);
  EXPECT_EQ(set.Count(), 2);
  EXPECT_EQ(set.All_Reliefs.Count(), 2);
  set.Vacia();
  EXPECT_EQ(set.Count(), 1);
  EXPECT_EQ(set.Get(0), de_mapa);
  set.Map_Reliefs.Clear(false);
  set.Rebuild_All();
  delete de_mapa;
}

// ---- The view ray ----

// A cone of 3000 m over a plain at 0, 6 km across, in cells of 50 m.
class RayoTest : public RelievesTest {
 protected:
  static constexpr double kPaso = 50.0;
  static constexpr int kLado = 241;
  static constexpr double kCima = 3000.0;
  static constexpr double kRadio = 6000.0;
  double cx = 0, cy = 0;

  TRelieve* Cono() {
    Rejilla g = dem_test::Hace_Rejilla(kLado, kLado, [](int c, int r) {
      double const d = std::hypot(c - kLado / 2, r - kLado / 2) * kPaso;
      return static_cast<int>(std::lround(std::max(0.0, kCima * (1.0 - d / kRadio))));
    });
    g.paso = kPaso;
    cx = g.X(kLado / 2);
    cy = g.Y(kLado / 2);
    return De_Rejilla(g, "cono");
  }
  static double Cono_Z(double d) { return std::max(0.0, kCima * (1.0 - d / kRadio)); }
};

TEST_F(RayoTest, ARayFromAboveStopsAtTheConeWithinACell) {
  TRelieves set(nullptr);
  TRelieve* cono = Cono();
  ASSERT_TRUE(set.Add(cono));
  TProyeccion const& proy = cono->Grid->Projection;
  // From 20 km up, 8 km west of the top, aimed at the top.
  vector3D const ojo(cx - 8000.0, cy, 20000.0);
  vector3D const cima(cx, cy, kCima);
  TPuntoCoord suelo;
  ASSERT_TRUE(set.Ray_Ground_Intersection(ojo, cima, proy, suelo));
  // Analytically the ray meets the western slope where its height equals the cone's: the ray's
  // height at distance d west of the top is 3000 + 17000 d / 8000.
  // 3000 + 2.125 d = 3000 - 0.5 d has d = 0: the ray reaches the top itself.
  vector3D p;
  ASSERT_TRUE(proy.Project(suelo, p, -1));
  double const d = std::hypot(p.x - cx, p.y - cy);
  EXPECT_LT(d, cono->Grid->Cell_Size_Metres * 1.5);
  EXPECT_NEAR(suelo.altitud, Cono_Z(d), cono->Grid->Cell_Size_Metres + 5.0);

  // A flatter ray that meets the slope: from 4 km up, 10 km west, aimed 1 km above the ground 2 km
  // east of the top; it reaches the slope where 4000 - 0.25 s ... found by the march.
  vector3D const ojo2(cx - 10000.0, cy, 4000.0);
  vector3D const objetivo2(cx + 2000.0, cy, 1000.0);
  ASSERT_TRUE(set.Ray_Ground_Intersection(ojo2, objetivo2, proy, suelo));
  ASSERT_TRUE(proy.Project(suelo, p, -1));
  // Analytic: the ray's height at x = cx - d is 4000 - 3000 (10000 - d) / 12000; the cone's is
  // 3000 (1 - d / 6000) for d < 6000.
  // 4000 - 2500 + 0.25 d = 3000 - 0.5 d gives d = 2000.
  EXPECT_NEAR(cx - p.x, 2000.0, cono->Grid->Cell_Size_Metres * 1.5);
  EXPECT_NEAR(p.y, cy, 1.0);
}

TEST_F(RayoTest, RaysThatNeverReachTheGround) {
  TRelieves set(nullptr);
  TRelieve* cono = Cono();
  ASSERT_TRUE(set.Add(cono));
  TProyeccion const& proy = cono->Grid->Projection;
  TPuntoCoord suelo;
  // Level at 9000 m: after 100 km, false.
  EXPECT_FALSE(set.Ray_Ground_Intersection(vector3D(cx, cy, 9000.0), vector3D(cx + 1000.0, cy, 9000.0), proy, suelo));
  // From above 9500 m looking up.
  EXPECT_FALSE(set.Ray_Ground_Intersection(vector3D(cx, cy, 12000.0), vector3D(cx, cy, 13000.0), proy, suelo));
  // No direction.
  EXPECT_FALSE(set.Ray_Ground_Intersection(vector3D(cx, cy, 500.0), vector3D(cx, cy, 500.0), proy, suelo));
  // Straight down from 20 km starts at 9500 m and ends on the top.
  ASSERT_TRUE(set.Ray_Ground_Intersection(vector3D(cx, cy, 20000.0), vector3D(cx, cy, 0.0), proy, suelo));
  EXPECT_NEAR(suelo.altitud, kCima, 100.0);
}

}  // namespace
