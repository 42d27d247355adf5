/*
 * Checks the map projections against PROJ, at their edge inputs, and through the handle that owns
 * or shares an implementation. Most tests make a handle with Create and an id, reach the object
 * behind it with Impl when they need its fields, and feed a forward result to the inverse. Datums
 * are loaded by the suite setup before the first test, because lookups by name depend on them.
 * Registered projections sit in one table for the whole process, so ids given out at run time are
 * compared with each other and not with fixed numbers.
 */
#include "engine/geo/proyeccion.h"

#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "engine/base/error_texto.h"
#include "engine/base/var_config.h"
#include "engine/geo/ajustes_coordenadas.h"
#include "engine/geo/datum.h"
#include "engine/geo/definicion_proy.h"
#include "engine/geo/proyeccion_tm.h"
#include "engine/geo/proyecciones_cilindricas.h"
#include "engine/geo/punto_coord.h"
#include "engine/geo/rect_coord.h"
#include "engine/graphics/rect_ig.h"
#include "tests/geo/entorno_geo.h"
#include "tests/geo/peer.h"
#include "tests/geo/proyeccion_tabla.h"
#include "tests/support/nombre_fitx.h"
#include "tests/support/test_env.h"

namespace {

constexpr double kPi = 3.141592653589793;
constexpr double kA = 6378137.0;  // WGS 84

// Gives the handle's own object, not a copy: a write through it changes how the handle projects
// and compares. Where a test edits ajuste this way, it calls Actualiza before using the handle
// again.
TProyeccionVirtual* Impl(TProyeccion& p) { return p.Implementation(); }

class ProyeccionTest : public testing::Test {
 protected:
  // GoogleTest runs this once per suite. ProyeccionThreads inherits it, so in a full run the
  // loader is called a second time in the same process and has to bear that.
  static void SetUpTestSuite() { geo_test::Carga_Datums_Del_Programa(); }
};

// Peer: PROJ (cct), given the same parameters. Each row: our projection, the datum whose ellipsoid it
// uses, PROJ's pipeline, the points, the tolerance in metres forward and in degrees back (1e-8 degree
// is about 1 mm). The transverse Mercator rows stay within 3 degrees of the central meridian, where
// the series is within 1 mm of PROJ's exact algorithm.
TEST_F(ProyeccionTest, AgreesWithProj) {
  struct Caso {
    char const* nombre;
    int id;
    // Band letter in the high byte, zone number in the low byte: ('T' << 8) | 31 is 84 * 256 + 31
    // = 21535. The letter also carries the hemisphere, T for north and G for south in these rows.
    uint16_t zona;  // 0: keep the default
    char const* datum;
    char const* proj;
    std::vector<vector2D> puntos;
    double tol_m;
    double tol_grados;
  } const casos[] = {
      {"spherical Mercator (EPSG 3857)", 2, 0, "WGS 84", "+proj=merc +a=6378137 +b=6378137",
       {{0, 0}, {2.1, 41.4}, {-122.4, 37.8}, {179.9, -84}, {7.42, 43.73}}, 1e-3, 1e-9},
      {"elliptical Mercator (EPSG 3395)", 30, 0, "WGS 84", "+proj=merc +ellps=WGS84",
       {{0, 0}, {2.1, 41.4}, {-122.4, 37.8}, {179.9, -84}, {7.42, 43.73}, {30, 70}}, 1e-3, 1e-9},
      // The constants of the plate carrée: 111319.49389102063 m per degree is R = 6378137.177487832, and
      // its standard parallel 0.8115781247615814 radians is 46.50000129398039 degrees.
      {"plate carree", 29, 0, "WGS 84", "+proj=eqc +lat_ts=46.50000129398039 +R=6378137.177487832",
       {{0, 0}, {1, 1}, {-70, -33}, {179, 89}}, 1e-3, 1e-9},
      {"UTM 31 north", 0, ('T' << 8) | 31, "WGS 84", "+proj=utm +zone=31 +ellps=WGS84",
       {{3, 0.5}, {1.5, 41.4}, {4.9, 52.3}, {2.2, 70}}, 1e-3, 1e-8},
      {"UTM 30 north, a zone away", 0, ('T' << 8) | 30, "WGS 84", "+proj=utm +zone=30 +ellps=WGS84",
       {{-3.7, 40.4}, {-1.5, 42.5}, {-5.9, 36}}, 1e-3, 1e-8},
      {"UTM 23 south", 0, ('G' << 8) | 23, "WGS 84", "+proj=utm +zone=23 +south +ellps=WGS84",
       {{-43.2, -22.9}, {-46.6, -23.5}, {-45, -1.5}}, 1e-3, 1e-8},
      {"transverse Mercator", 3, 0, "WGS 84", "+proj=tmerc +lon_0=3 +k=0.9996 +x_0=500000 +ellps=WGS84",
       {{3, 0}, {2.2, 41.4}, {5.5, 48}, {0.5, 60}}, 1e-3, 1e-8},
      {"British grid (Airy, k 0.9996013)", 6, 0, "Ord Srvy Grt Britn",
       "+proj=tmerc +lat_0=49 +lon_0=-2 +k=0.9996013 +x_0=400000 +y_0=-100000 +ellps=airy",
       {{-0.1, 51.5}, {0.9, 52.6}, {-3.2, 55.9}, {-4.5, 58.5}, {-2, 49}}, 1e-3, 1e-8},
      {"Irish grid (EPSG 29902, modified Airy)", 7, 0, "Ireland 1965",
       "+proj=tmerc +lat_0=53.5 +lon_0=-8 +k=1.000035 +x_0=200000 +y_0=250000 +ellps=mod_airy",
       {{-6.26, 53.35}, {-8.47, 51.9}, {-9.05, 53.27}, {-7.3, 55.2}}, 1e-3, 1e-8},
  };
  for (auto const& c : casos) {
    SCOPED_TRACE(c.nombre);
    // Points into propia or into h. Both live until the end of the loop body, so the pointer stays
    // valid for the comparison and must not be kept beyond it.
    TProyeccionVirtual* impl = nullptr;
    std::unique_ptr<TProyeccionVirtual> propia;
    TProyeccion h;
    if (c.id == 29) {
      // Reached only through the catalogue; the class itself is tested here.
      propia = std::make_unique<TProyeccionEquirectangular>();
      impl = propia.get();
    } else {
      ASSERT_TRUE(h.Create(c.id));
      if (c.zona != 0) h.Set_Zone(c.zona);
      // Taken after Set_Zone on purpose: a handle may swap its object when it is changed, as the
      // stock handles in StockIds do, and a pointer fetched earlier could then be stale.
      impl = Impl(h);
    }
    // A failed lookup has to stop the test here. A negative index would otherwise travel on as an
    // argument, and -1 is accepted as a datum elsewhere in these tests.
    int const datum = Datums_Engine().Find_Datum(c.datum);
    ASSERT_GE(datum, 0) << c.datum;
    // A fatal assertion inside the helper returns from the helper alone, so the remaining rows
    // still run. The trace set above tells which row a failure belongs to.
    quorv_test::Compara_Con_Proj(*impl, datum, c.proj, c.puntos, c.tol_m, c.tol_grados);
  }
}

TEST_F(ProyeccionTest, CylindricalEdges) {
  TProyeccionMercator m;
  vector3D v;
  // The antimeridian maps to half the equator: pi * 6378137 = 20037508.34 m. Longitude 180 itself
  // must be accepted and keep its positive sign.
  ASSERT_TRUE(m.Forward(TPuntoGrados(180, 0), v, 0));
  EXPECT_NEAR(v.x, kPi * kA, 1e-6);
  EXPECT_NEAR(v.y, 0.0, 1e-6);
  // The Mercator northing grows without bound towards a pole, so latitude -90 has no finite image
  // and must be reported as a failure.
  EXPECT_FALSE(m.Forward(TPuntoGrados(0, -90), v, 0));
  TPuntoGrados g;
  // At 600 radii from the equator the latitude can no longer be told from 90 degrees in a double.
  // The inverse has to refuse such a northing instead of answering with the pole.
  EXPECT_FALSE(m.Inverse(vector3D(0, 600 * kA, 0), g, 0));
  EXPECT_FALSE(m.Inverse(vector3D(NAN, 0, 0), g, 0));
  // A datum index that names no datum is refused, not a container error.
  EXPECT_FALSE(m.Forward(TPuntoGrados(1, 1), v, 5000));

  TProyeccionLatLon ll;
  // In metric mode one degree of latitude comes out as 6378137 * pi / 180 = 111319.49 m. The
  // altitude passes through to z, and 12.5 is exact in a float, which is why it can be compared
  // with EXPECT_EQ.
  ll.Set_Metric(true);
  ASSERT_TRUE(ll.Forward(TPuntoGrados(0, 1, 12.5f), v, 0));
  EXPECT_NEAR(v.y, kA * kPi / 180, 1e-9);
  EXPECT_EQ(v.z, 12.5);
  TPuntoCoord p60;
  p60.Set_Position(TPuntoGrados(10, 60));
  TProyeccionLatLon grados;
  double kx = 0, ky = 0;
  // The factor along x is the one along y times the cosine of the latitude: cos 60 = 0.5 gives
  // 55661.94. The tolerance on kx leaves room for the compact point, which truncates 60 degrees to
  // a whole number of units.
  grados.Scale_Factors(p60, kx, ky);
  EXPECT_NEAR(kx, 111323.87156969607 / 2, 0.01);
  EXPECT_EQ(ky, 111323.87156969607);

  TProyeccionEquirectangular eqc;
  ASSERT_TRUE(eqc.Forward(TPuntoGrados(1, 1), v, 0));
  // Eastings shrink by the cosine of the standard parallel, about 0.68835, so one degree of
  // longitude gives about 76627 m. Northings keep the full 111319.49 m.
  EXPECT_NEAR(v.x, std::cos(0.8115781247615814) * 111319.49389102063, 1e-9);
  EXPECT_NEAR(v.y, 111319.49389102063, 1e-9);
}

TEST_F(ProyeccionTest, CreateAndIdentity) {
  TProyeccion h;
  EXPECT_EQ(h.Id(), -1);
  EXPECT_TRUE(h.Is_Empty());
  // An id that cannot be created returns false and leaves an empty handle empty, with id -1.
  EXPECT_FALSE(h.Create(13));
  EXPECT_EQ(h.Id(), -1);

  // An implementation of the same id keeps its parameters.
  ASSERT_TRUE(h.Create(3));
  // The cast is unchecked and relies on id 3 being the transverse Mercator class. Create with
  // another id would make it undefined behaviour.
  auto* tm = static_cast<TProyeccionTransversalMercator*>(Impl(h));
  tm->parametros.meridiano_central = 9.0;
  // Creating the id the handle already has must not reset it: the meridian stays at 9 and does not
  // fall back to the class default of 3.
  ASSERT_TRUE(h.Create(3));
  EXPECT_EQ(static_cast<TProyeccionTransversalMercator*>(Impl(h))->parametros.meridiano_central, 9.0);

  // Two transverse Mercators of different meridians are different projections.
  TProyeccion otra;
  otra.Create_TM(3.0);
  EXPECT_FALSE(h == otra);
  // Here the meridian 9 comes from Create_TM, while h got it by a direct write to the field.
  // Equality therefore has to look at the parameter values and not at how they were set.
  otra.Create_TM(9.0);
  EXPECT_TRUE(h == otra);

  TProyeccion z30, z31, z30b;
  z30.Create(0);
  z30.Set_Zone(('T' << 8) | 30);
  z31.Create(0);
  z31.Set_Zone(('T' << 8) | 31);
  z30b.Create(0);
  z30b.Set_Zone(('T' << 8) | 30);
  EXPECT_FALSE(z30 == z31);
  // A shift of half a millimetre leaves both adjustments inactive.
  Impl(z30b)->ajuste.desplazamiento.x = 0.0005;
  Impl(z30b)->ajuste.Actualiza();
  EXPECT_TRUE(z30 == z30b);
  // Only a z shift: still inactive.
  TAjusteProy a;
  a.desplazamiento.z = 50;
  EXPECT_FALSE(a.Is_Adjusted());

  TProyeccion grados, metros;
  grados.Create(1);
  metros.Create(1);
  metros.Set_Metric(true);
  // The unit is part of a projection's identity: both handles have id 1, but one gives degrees and
  // the other metres.
  EXPECT_FALSE(grados == metros);
  EXPECT_FALSE(grados.Is_Metric());
  EXPECT_TRUE(metros.Is_Metric());
  // Set_Metric only means something for lat/long.
  z31.Set_Metric(false);
  EXPECT_TRUE(z31.Is_Metric());

  TProyeccion copia;
  // Assign makes a separate object that compares equal, so a later change to the copy cannot reach
  // the source. Assigning null empties the handle.
  copia.Assign(&z31);
  EXPECT_TRUE(copia == z31);
  EXPECT_NE(Impl(copia), Impl(z31));
  copia.Assign(nullptr);
  EXPECT_TRUE(copia.Is_Empty());

  uint16_t zona = 0;
  TProyeccionUTM sur(23, false);
  sur.Get_Zone(zona);
  // The constructor marks a southern zone with band D, whereas Read_Params uses G for the same
  // hemisphere. Code that needs the hemisphere should test the range of the letter, not one
  // particular letter.
  EXPECT_EQ(zona, ('D' << 8) | 23);
  TProyeccionDefault automatica;
  EXPECT_TRUE(automatica.Allowed_For(0));
  EXPECT_FALSE(automatica.Allowed_For(1));
}

TEST_F(ProyeccionTest, DefaultUtmZoneSetting) {
  TintConfig zona(30);
  TAjustesCoordenadas ajustes;
  // The settings hold a pointer to zona, not its value, so each assignment to zona below is
  // visible to the next Create without binding again.
  ajustes.default_utm_zone = &zona;
  Bind_Coord_Settings(&ajustes);
  // Values that are not zone numbers fall back to zone 30, the value zona was built with. The
  // handle is new on each pass because Create on a handle that already has id 0 would keep its old
  // zone.
  for (int valor : {0, 99, -4}) {
    zona = valor;
    TProyeccion h;
    ASSERT_TRUE(h.Create(0));
    // The mask drops the band letter from the packed zone and leaves the number.
    EXPECT_EQ(h.Get_Zone() & 0xFF, 30) << valor;
  }
  zona = 12;
  TProyeccion h;
  ASSERT_TRUE(h.Create(0));
  EXPECT_EQ(h.Get_Zone() & 0xFF, 12);
  // The bound struct and the setting it points to are locals of this test, so they must be unbound
  // before they go out of scope.
  Bind_Coord_Settings(nullptr);
}

TEST_F(ProyeccionTest, StockIds) {
  TProyeccion ll;
  ll.Create(1);
  EXPECT_EQ(ll.Stock_Id(), 1);
  TProyeccion m;
  m.Create(2);
  EXPECT_EQ(m.Stock_Id(), 2);

  TProyeccion tm1, tm2, tm3;
  tm1.Create_TM(15.0);
  tm2.Create_TM(15.0);
  tm3.Create_TM(21.0);
  uint16_t const id1 = tm1.Stock_Id();
  // Ids 1 and 2 are fixed, so a registered projection starts at 3 or later. The exact number
  // depends on what earlier tests registered, hence the comparisons between ids.
  EXPECT_GE(id1, 3);
  EXPECT_EQ(tm2.Stock_Id(), id1);
  EXPECT_NE(tm3.Stock_Id(), id1);

  // The lat/long in degrees with its own id finds its entry again.
  TProyeccion g17a, g17b;
  g17a.Create(17);
  g17b.Create(17);
  uint16_t const id17 = g17a.Stock_Id();
  // Counted after the first registration, so a second entry for the same projection would show up
  // as a higher count.
  int32_t const n = TProyeccion::Used_Projections_Count();
  EXPECT_EQ(g17b.Stock_Id(), id17);
  EXPECT_EQ(TProyeccion::Used_Projections_Count(), n);

  // A stock handle changed takes its own copy: the shared entry and its other holders stay.
  TProyeccion utm;
  utm.Create(0);
  utm.Set_Zone(('T' << 8) | 31);
  uint16_t const id_utm = utm.Stock_Id();
  TProyeccionStock s1(id_utm), s2(id_utm);
  // The change gives s1 a private object in zone 32. s2, and s3 made afterwards from the same id,
  // must still see zone 31, since that id may be held by others.
  s1.Set_Zone(('T' << 8) | 32);
  EXPECT_EQ(s1.Get_Zone() & 0xFF, 32);
  EXPECT_EQ(s2.Get_Zone() & 0xFF, 31);
  EXPECT_NE(s1.Stock_Id(), id_utm);
  TProyeccionStock s3(id_utm);
  EXPECT_EQ(s3.Get_Zone() & 0xFF, 31);
  // An owning handle changed forgets its id.
  utm.Set_Zone(('T' << 8) | 33);
  EXPECT_NE(utm.Stock_Id(), id_utm);

  // A null projection is answered with id 0 rather than an error, while building a stock handle
  // from an id that is not in the table throws.
  EXPECT_EQ(TProyeccion::Register_Used_Projection(nullptr), 0);
  TProyeccionStock mercator(2);
  EXPECT_EQ(mercator.Id(), 2);
  double kx = 0, ky = 0;
  TPuntoCoord p60;
  p60.Set_Position(TPuntoGrados(10, 60));
  // These are ground lengths per projected length, the inverse of the Mercator enlargement: at 60
  // degrees the map is stretched by 2, so both factors are cos 60 = 0.5.
  mercator.Scale_Factors(p60, kx, ky);
  EXPECT_NEAR(kx, 0.5, 1e-6);
  EXPECT_NEAR(ky, 0.5, 1e-6);
  TProyeccion vacia;
  // kx still holds 0.5 from the call above, so the 1.0 proves that an empty handle writes neutral
  // factors and does not leave its outputs alone.
  vacia.Scale_Factors(p60, kx, ky);
  EXPECT_EQ(kx, 1.0);
  EXPECT_EQ(vacia.Get_Zone(), 0);
  EXPECT_THROW(TProyeccionStock(60000), TErrorTexto);
}

TEST_F(ProyeccionTest, PointsThroughTheHandle) {
  TProyeccion utm;
  utm.Create(0);
  utm.Set_Zone(('T' << 8) | 31);
  TPuntoCoord p;
  vector3D v;
  EXPECT_FALSE(utm.Project(p, v, -1));  // unset point

  p.Set_Grados(TPuntoGrados(2.2, 41.4, 120.0f));
  ASSERT_TRUE(utm.Project(p, v, -1));
  TPuntoCoord vuelta;
  ASSERT_TRUE(utm.Unproject(v, vuelta, -1));
  // One unit of a compact coordinate is 1/5965232 of a degree, about 1.9 cm of latitude. The round
  // trip may lose one unit through truncation.
  EXPECT_LE(std::abs(vuelta.lon - p.lon), 1);
  EXPECT_LE(std::abs(vuelta.lat - p.lat), 1);
  EXPECT_EQ(vuelta.altitud, 120.0f);
  // The northing is a normal one in both calls, so the refusal must come from the easting alone.
  EXPECT_FALSE(utm.Unproject(vector3D(NAN, 4e6, 0), vuelta, -1));
  EXPECT_FALSE(utm.Unproject(vector3D(INFINITY, 4e6, 0), vuelta, -1));

  // An adjustment in feet with a shift, and altitudes scaled by 2.
  TProyeccion pies;
  pies.Create(0);
  pies.Set_Zone(('T' << 8) | 31);
  TAjusteProy& a = Impl(pies)->ajuste;
  // The order matters: metres are turned into feet first, then the shift is taken off in feet. An
  // easting of 433000 m would give 1420603.67 ft and then 1419603.67. Unproject undoes the steps
  // in reverse, and the altitude 120 becomes 240 and comes back as 120.
  a.unidad_horizontal = TAjusteProy::kPies;
  a.desplazamiento = vector3D(1000, 2000, 0);
  a.factor_vertical = 2.0f;
  a.Actualiza();
  vector3D vp;
  ASSERT_TRUE(pies.Project(p, vp, -1));
  EXPECT_NEAR(vp.x, v.x / 0.3048 - 1000, 1e-6);
  EXPECT_NEAR(vp.y, v.y / 0.3048 - 2000, 1e-6);
  EXPECT_EQ(vp.z, 240.0);
  ASSERT_TRUE(pies.Unproject(vp, vuelta, -1));
  EXPECT_LE(std::abs(vuelta.lat - p.lat), 1);
  EXPECT_EQ(vuelta.altitud, 120.0f);
  // A copy carries the adjustment, and differs from the unadjusted projection.
  TProyeccion copia;
  copia.Assign(&pies);
  vector3D vc;
  ASSERT_TRUE(copia.Project(p, vc, -1));
  EXPECT_EQ(vc.x, vp.x);
  EXPECT_TRUE(copia == pies);
  // Both have id 0 and zone 31, so the adjustment is what sets them apart.
  EXPECT_FALSE(copia == utm);

  // UTM without a zone cannot go back; a zone beyond the globe neither way.
  TProyeccion automatica;
  // With id 19 the zone comes from the point being projected. The result does not say which zone
  // that was, so going back works after Set_Zone_From_Coord has fixed one.
  automatica.Create(19);
  ASSERT_TRUE(automatica.Project(p, v, -1));
  EXPECT_FALSE(automatica.Unproject(v, vuelta, -1));
  automatica.Set_Zone_From_Coord(p);
  EXPECT_EQ(automatica.Get_Zone(), ('T' << 8) | 31);
  EXPECT_TRUE(automatica.Unproject(v, vuelta, -1));
  TProyeccion fuera;
  fuera.Create(0);
  fuera.Set_Zone(('T' << 8) | 99);
  EXPECT_FALSE(fuera.Project(p, v, -1));
  EXPECT_FALSE(fuera.Unproject(vector3D(500000, 4e6, 0), vuelta, -1));

  // Base: a projected value beyond any projection never reaches the inverse.
  TPuntoCoordE e;
  // The qualified name bypasses virtual dispatch, so the base class's own range check is exercised
  // and not an override.
  EXPECT_FALSE(Impl(utm)->TProyeccionVirtual::Proj_To_Coord(vector3D(500000, 2e18, 0), e, -1));

  // A UTM point of another zone re-expressed in the projection's zone.
  TPuntoUTM u;
  ASSERT_TRUE(p.Get_UTM(u, -1));
  TPuntoCoordE eu;
  eu.Set_UTM(u);
  TProyeccion z30;
  z30.Create(0);
  z30.Set_Zone(('T' << 8) | 30);
  vector3D r30, directo;
  // The point carries zone 31 coordinates, which mean another place if read as zone 30. Project_E
  // has to go through the point's own zone first, and the result is compared with projecting the
  // geographic point directly.
  ASSERT_TRUE(z30.Project_E(eu, r30, -1));
  ASSERT_TRUE(z30.Project(p, directo, -1));
  EXPECT_NEAR(r30.x, directo.x, 0.05);
  EXPECT_NEAR(r30.y, directo.y, 0.05);
}

TEST_F(ProyeccionTest, LetterSquares) {
  TProyeccion bng;
  bng.Create(6);
  TProyeccionVirtual* g = Impl(bng);
  TPuntoProyZona z;
  // Norwich lies in TG.
  ASSERT_TRUE(g->To_Zone_Point(vector3D(623456.7, 308765.4, 5), z));
  EXPECT_STREQ(z.zona.c_str(), "TG");
  // The letters stand for the 100 km square and the rest stays as an offset: 623456.7 - 600000 =
  // 23456.7 east and 308765.4 - 300000 = 8765.4 north.
  EXPECT_NEAR(z.x, 23456.7, 1e-6);
  EXPECT_NEAR(z.y, 8765.4, 1e-6);
  vector3D v;
  ASSERT_TRUE(g->From_Zone_Point(z, v));
  EXPECT_NEAR(v.x, 623456.7, 1e-6);
  EXPECT_NEAR(v.y, 308765.4, 1e-6);
  EXPECT_EQ(v.z, 5.0);
  struct Caso {
    double x, y;
    char const* zona;
  } const casos[] = {
      {-5, 100000, "--"}, {100, -1, "--"}, {1600000, 100, "--"}, {100, 2100000, "--"}, {NAN, 0, "--"},
      {530000, 180000, "TQ"},  {325000, 673000, "NT"}, {0, 0, "SV"},
  };
  for (auto const& c : casos) {
    // A point off the grid is not a failure: the call still returns true, with "--" as the zone
    // and the full coordinates kept. Callers have to look at the zone text. The corner (0, 0)
    // belongs to the grid, while -5 is already outside.
    ASSERT_TRUE(g->To_Zone_Point(vector3D(c.x, c.y, 0), z));
    EXPECT_STREQ(z.zona.c_str(), c.zona) << c.x << "," << c.y;
    // NaN compares unequal to itself, so the unchanged coordinate is checked for finite input.
    if (c.zona[0] == '-' && std::isfinite(c.x)) {
      EXPECT_EQ(z.x, c.x);
    }
  }

  TProyeccion irish;
  irish.Create(7);
  ASSERT_TRUE(Impl(irish)->To_Zone_Point(vector3D(315904, 234671, 0), z));
  // The Irish grid uses a single letter per 100 km square: (315904, 234671) is column 3, row 2,
  // which is O, with the remainder (15904, 34671).
  EXPECT_STREQ(z.zona.c_str(), "O");
  EXPECT_NEAR(z.x, 15904, 1e-9);
  EXPECT_NEAR(z.y, 34671, 1e-9);
  ASSERT_TRUE(Impl(irish)->From_Zone_Point(z, v));
  EXPECT_NEAR(v.x, 315904, 1e-9);
  EXPECT_NEAR(v.y, 234671, 1e-9);
  ASSERT_TRUE(Impl(irish)->To_Zone_Point(vector3D(450000, 100, 0), z));
  EXPECT_STREQ(z.zona.c_str(), "--");

  // UTM's zone text, and a zone point of the next zone brought back.
  TProyeccion utm;
  utm.Create(0);
  utm.Set_Zone(('T' << 8) | 31);
  TPuntoCoord p;
  p.Set_Grados(TPuntoGrados(2.2, 41.4));
  ASSERT_TRUE(utm.Coord_To_Zone_Point(p, z, -1));
  EXPECT_STREQ(z.zona.c_str(), "31T");
  TProyeccion z30;
  z30.Create(0);
  z30.Set_Zone(('T' << 8) | 30);
  TPuntoCoord q;
  // The zone text 31T inside z decides how its coordinates are read, although the handle is set to
  // zone 30. The margin of 200 units is under 4 m on the ground.
  ASSERT_TRUE(z30.Zone_Point_To_Coord(z, q, -1));
  EXPECT_LE(std::abs(q.lat - p.lat), 200);
  EXPECT_LE(std::abs(q.lon - p.lon), 200);
}

TEST_F(ProyeccionTest, Parameters) {
  TProyeccionUTM utm(30, true);
  Vector<DString> palabras(5, 5);
  // The first word is the projection's name, so parameters start at index 1. A zone of 0 is
  // accepted and keeps the current zone.
  quorv_test::Palabras({"UTM", "0"}, palabras);
  ASSERT_TRUE(utm.Read_Params(palabras));
  EXPECT_EQ(utm.zona, 30);
  quorv_test::Palabras({"UTM", "31", "S"}, palabras);
  ASSERT_TRUE(utm.Read_Params(palabras));
  EXPECT_EQ(utm.zona, 31);
  EXPECT_FALSE(utm.norte);
  EXPECT_EQ(utm.banda, 'G');
  quorv_test::Palabras({"UTM", "99"}, palabras);
  // A rejected line must leave the object as it was, so zone 31 and the southern hemisphere
  // survive both this line and the one without a zone. The text written below confirms it.
  EXPECT_FALSE(utm.Read_Params(palabras));
  EXPECT_EQ(utm.zona, 31);
  quorv_test::Palabras({"UTM"}, palabras);
  EXPECT_FALSE(utm.Read_Params(palabras));
  DString texto;
  utm.Write_Params(texto);
  EXPECT_STREQ(texto.c_str(), "31,S,");

  TProyeccionTransversalMercator tm;
  texto.Empty();
  tm.Write_Params(texto);
  // Five values with eight decimals, each followed by a comma. The central meridian comes first
  // and the scale last, the same places Read_Params takes them from.
  EXPECT_STREQ(texto.c_str(), "3.00000000,0.00000000,0.00000000,500000.00000000,0.99960000,");
  quorv_test::Palabras({"TM", "9", "1", "2", "3", "0.9999"}, palabras);
  ASSERT_TRUE(tm.Read_Params(palabras));
  EXPECT_EQ(tm.parametros.meridiano_central, 9.0);
  EXPECT_EQ(tm.parametros.escala, 0.9999);
  palabras.Clear(true);
  // OziExplorer order: origin latitude, meridian, scale, false easting, false northing.
  quorv_test::Palabras({"TM", "49", "-2", "0.9996012717", "400000", "-100000"}, palabras);
  ASSERT_TRUE(tm.Read_Foreign_Params(palabras));
  EXPECT_EQ(tm.parametros.latitud_origen, 49.0);
  EXPECT_EQ(tm.parametros.falso_norte, -100000.0);
  quorv_test::Palabras({"TM", "9", "1", "2", "3", "0"}, palabras);
  EXPECT_FALSE(tm.Read_Params(palabras));  // a scale of 0 divides the inverse by zero
  quorv_test::Palabras({"TM", "9", "1"}, palabras);
  EXPECT_FALSE(tm.Read_Params(palabras));

  TDefinicionProy d;
  // Each bit marks a field the definition provides. 511 adds the bit 256 to these, which the
  // transverse Mercator has no use for, so it refuses the whole definition and keeps its own id 3.
  d.mascara = 255;
  d.nombre = "Grid A";
  d.lon_origen = 9;
  d.escala = 0.9996;
  d.falso_este = 500000;
  TProyeccionTransversalMercator def;
  ASSERT_TRUE(def.Set_Definition(d, 104));
  EXPECT_EQ(def.id, 104);
  EXPECT_TRUE(def.Is_Predefined());
  EXPECT_STREQ(def.Short_Name().c_str(), "Grid A");
  // Clone hands ownership to the caller. The copy must keep the id and name taken from the
  // definition and not return to the class defaults.
  std::unique_ptr<TProyeccionVirtual> clon(def.Clone());
  EXPECT_EQ(clon->id, 104);
  EXPECT_STREQ(clon->Short_Name().c_str(), "Grid A");
  d.mascara = 511;  // also LAT1
  TProyeccionTransversalMercator otro;
  EXPECT_FALSE(otro.Set_Definition(d, 105));
  EXPECT_EQ(otro.id, 3);
}

TEST_F(ProyeccionTest, TransformBetweenProjections) {
  TProyeccion z31;
  z31.Create(0);
  z31.Set_Zone(('T' << 8) | 31);
  TRectIGd r;
  r.left = 428000;
  r.right = 432000;
  r.bottom = 4578000;
  r.top = 4582000;
  TMatriz3 m;
  ASSERT_TRUE(TProyeccion::Transform_To(r, z31, -1, z31, -1, m));
  // Equal projections and datums must give the exact identity, without rounding left over from a
  // fit.
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) EXPECT_EQ(m.m[i][j], i == j ? 1.0 : 0.0);

  // Zone 31 into zone 30 over a 4 km square: exact at the three corners of the fit, and within 10 cm
  // of the exact conversion at the centre.
  TProyeccion z30;
  z30.Create(0);
  z30.Set_Zone(('T' << 8) | 30);
  // One matrix stands in for a curved conversion, so it matches at the corners it was fitted to
  // and drifts in between. The top-left corner below is one of those and is held to 1 mm, the
  // centre to 10 cm.
  ASSERT_TRUE(TProyeccion::Transform_To(r, z31, -1, z30, -1, m));
  TPuntoCoord c;
  ASSERT_TRUE(z31.Unproject_XY(430000, 4580000, c, -1));
  double x = 0, y = 0;
  ASSERT_TRUE(z30.Project_XY(c, x, y, -1));
  vector2D const t = m.Transform2D(vector2D(430000, 4580000));
  EXPECT_NEAR(t.x, x, 0.1);
  EXPECT_NEAR(t.y, y, 0.1);
  ASSERT_TRUE(z31.Unproject_XY(428000, 4582000, c, -1));
  ASSERT_TRUE(z30.Project_XY(c, x, y, -1));
  vector2D const esquina = m.Transform2D(vector2D(428000, 4582000));
  EXPECT_NEAR(esquina.x, x, 1e-3);
  EXPECT_NEAR(esquina.y, y, 1e-3);

  TProyeccion vacia;
  EXPECT_FALSE(TProyeccion::Transform_To(r, vacia, -1, z30, -1, m));
}

TEST_F(ProyeccionTest, TransverseMercatorFiles) {
  std::string const carpeta = quorv_test::NewTempSubdir("tmproy");
  auto lee = [&](char const* nombre, std::string const& texto, TProyeccion_TM_File& p) {
    std::string const ruta = carpeta + "/" + nombre;
    // EXPECT is needed here because the lambda returns a value, and the ASSERT macros compile only
    // in functions returning void.
    EXPECT_TRUE(quorv_test::WriteFileBytes(ruta, texto));
    return p.Read_File(quorv_test::Nombre(ruta).c_str());
  };
  TProyeccion_TM_File p(100);
  // The text mixes line endings, writes one key in lower case and uses a decimal comma, and the
  // reader has to accept them all. OTHER_NAMES may repeat: its values are joined, each closed by a
  // semicolon.
  ASSERT_TRUE(lee("QuorvTMProy_GridA.dat",
                  "VERSION=1\r\nPROJECTION=Transversal Mercator\r\nNAME=Grid A\r\nLON_ORIGIN=9\r\n"
                  "lat_origin=0\r\nSCALE_FACTOR=0,9996\r\nFN=0\nFE=500000\nPREFERED_DATUM=European 1979\n"
                  "OTHER_NAMES=GA\nOTHER_NAMES=Grid-A\n\n",
                  p));
  EXPECT_EQ(p.id, 100);
  EXPECT_STREQ(p.Short_Name().c_str(), "Grid A");
  EXPECT_STREQ(p.otros_nombres.c_str(), "GA;Grid-A;");
  EXPECT_STREQ(p.nombre_fichero.c_str(), "QuorvTMProy_GridA.dat");
  EXPECT_EQ(p.parametros.meridiano_central, 9.0);
  EXPECT_EQ(p.parametros.escala, 0.9996);
  EXPECT_EQ(p.parametros.falso_este, 500000.0);
  EXPECT_EQ(p.datum_preferido, Datums_Engine().Find_Datum("European 1979"));
  EXPECT_TRUE(p.Is_Predefined());
  // The same projection as a free transverse Mercator with those parameters.
  vector3D a, b;
  TProyeccion libre;
  libre.Create_TM(9.0);
  ASSERT_TRUE(p.Forward(TPuntoGrados(10, 45), a, 0));
  ASSERT_TRUE(libre.Implementation()->Forward(TPuntoGrados(10, 45), b, 0));
  // Exact equality is intended: both objects hold the same parameters, so the series must produce
  // identical doubles.
  EXPECT_EQ(a.x, b.x);
  EXPECT_EQ(a.y, b.y);
  std::unique_ptr<TProyeccionVirtual> clon(p.Clone());
  EXPECT_EQ(clon->id, 100);
  EXPECT_STREQ(clon->nombre_fichero.c_str(), "QuorvTMProy_GridA.dat");
  EXPECT_TRUE(clon->Same_As(p));

  // Keys not set keep the class defaults; the older spelling of the projection is accepted.
  TProyeccion_TM_File solo(101);
  // VERSION is missing and the last line has no line end, yet the file is valid.
  ASSERT_TRUE(lee("QuorvTMProy_B.dat", "PROJECTION=Transveral Mercator\nNAME=B", solo));
  EXPECT_EQ(solo.parametros.meridiano_central, 5.38763);
  EXPECT_EQ(solo.parametros.falso_norte, -5316592.0);

  struct Caso {
    char const* nombre;
    char const* texto;
  } const rechazados[] = {
      {"version 2", "VERSION=2\nNAME=X"},
      {"line without =", "VERSION=1\nNAME X"},
      {"unknown key", "VERSION=1\nLAT1=40"},
      {"other projection", "PROJECTION=Lambert 2SP"},
      {"no lines", ""},
      {"blank lines only", "\r\n  \r\n"},
      {"a number that is none", "FE=5OOOOO"},
      {"a scale of 0", "SCALE_FACTOR=0"},
  };
  for (auto const& c : rechazados) {
    TProyeccion_TM_File r(102);
    EXPECT_FALSE(lee("QuorvTMProy_R.dat", c.texto, r)) << c.nombre;
    // A failed read must leave the defaults untouched. The row with letters O after the 5 would
    // leave a false easting of 5 if the leading digit were accepted.
    EXPECT_EQ(r.parametros.falso_este, 155000.0) << c.nombre;
    EXPECT_TRUE(r.nombre.IsEmpty()) << c.nombre;
  }
  TProyeccion_TM_File r(103);
  EXPECT_FALSE(r.Read_File(quorv_test::Nombre(carpeta + "/missing.dat").c_str()));
}

// A suite name of its own lets a test filter select the threaded test separately, while the datum
// setup is inherited.
class ProyeccionThreads : public ProyeccionTest {};

TEST_F(ProyeccionTest, Rectangles) {
  TProyeccion utm;
  utm.Create(0);
  utm.Set_Zone(('T' << 8) | 31);
  TPuntoCoord sw, ne;
  sw.Set_Grados(TPuntoGrados(2.0, 41.0));
  ne.Set_Grados(TPuntoGrados(3.0, 42.0));
  TRectCoord r(sw, ne);
  TRectIGd p;
  ASSERT_TRUE(utm.Project_Rect(r, p, -1));
  // The bounds of the four projected corners: on the central meridian (3 degrees) a parallel lies
  // furthest south, and the western edge is widest at its southern end.
  TPuntoCoord se, nw;
  se.Set_Grados(TPuntoGrados(3.0, 41.0));
  nw.Set_Grados(TPuntoGrados(2.0, 42.0));
  double x = 0, y = 0;
  ASSERT_TRUE(utm.Project_XY(sw, x, y, -1));
  // The bounds come from the same corner projections, so they match to the last bit. The right
  // edge lies on the central meridian, where the easting is the false easting of 500000.
  EXPECT_EQ(p.left, x);
  ASSERT_TRUE(utm.Project_XY(se, x, y, -1));
  EXPECT_EQ(p.bottom, y);
  EXPECT_NEAR(p.right, 500000, 0.01);  // the compact point holds 3 degrees to 1.9 cm
  ASSERT_TRUE(utm.Project_XY(nw, x, y, -1));
  EXPECT_EQ(p.top, y);

  TRectCoord vuelta;
  ASSERT_TRUE(utm.Unproject_Rect(p, vuelta, -1));
  TPuntoCoord c;
  ASSERT_TRUE(vuelta.Center(c));
  double lon = 0, lat = 0;
  c.Get_Position(lon, lat);
  // The way back takes the bounds of a box that already encloses the slanted corners, so the
  // rectangle grows a little and its centre is checked to 0.01 degree.
  EXPECT_NEAR(lon, 2.5, 0.01);
  EXPECT_NEAR(lat, 41.5, 0.01);

  // The third corner (bottom-right) fails: the rectangle keeps the first two.
  TRectIGd malo(400000, 500000, 4600000, -9900000);
  EXPECT_FALSE(utm.Unproject_Rect(malo, vuelta, -1));
  TPuntoCoord tl, tr;
  ASSERT_TRUE(utm.Unproject_XY(400000, 4600000, tl, -1));
  ASSERT_TRUE(utm.Unproject_XY(500000, 4600000, tr, -1));
  EXPECT_TRUE(vuelta.Contains(tl));
  EXPECT_TRUE(vuelta.Contains(tr));
  TProyeccion vacia;
  EXPECT_FALSE(vacia.Project_Rect(r, p, -1));
}

// Registrations from several threads meet one table.
TEST_F(ProyeccionThreads, Registration) {
  std::vector<std::thread> hilos;
  // Sized before any thread starts. Each thread writes to its own element, so no lock is needed
  // and the storage does not move under them.
  std::vector<uint16_t> ids(8);
  for (int i = 0; i < 8; ++i) {
    hilos.emplace_back([i, &ids] {
      TProyeccion h;
      // The threads share two meridians, 40 for even i and 41 for odd i, so several of them race
      // to register the same projection and must receive one id.
      h.Create_TM(40.0 + (i % 2));
      ids[static_cast<size_t>(i)] = h.Stock_Id();
    });
  }
  // Joining first makes the threads' writes to ids visible here.
  for (auto& h : hilos) h.join();
  for (int i = 2; i < 8; ++i) EXPECT_EQ(ids[static_cast<size_t>(i)], ids[static_cast<size_t>(i % 2)]);
  EXPECT_NE(ids[0], ids[1]);
}

}  // namespace
