/*
 * Checks the conic, equal-area, polyconic, Swiss and geocentric projections against PROJ run as an
 * outside program, then their edge cases and the handle that creates them by id. The peer tests
 * write points as text, run cct or cs2cs, and compare the answers with Forward and Inverse within
 * a tolerance. Datums are loaded once for the suite and found by name, because each conversion
 * takes a datum index. A projection whose parameters are changed after construction gets
 * Init_Constants before it converts anything. Two tests begin with Inverse on a fresh projection,
 * so that its constants cannot depend on an earlier Forward.
 */
#include "engine/geo/proyeccion_lambert.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <initializer_list>
#include <sstream>
#include <string>
#include <memory>
#include <vector>

#include "engine/geo/datum.h"
#include "engine/geo/definicion_proy.h"
#include "engine/geo/lista_proyecciones.h"
#include "engine/geo/proyeccion.h"
#include "engine/geo/proyeccion_albers.h"
#include "engine/geo/punto_coord.h"
#include "tests/geo/entorno_geo.h"
#include "tests/geo/proyeccion_tabla.h"

namespace {

constexpr double kPi = 3.141592653589793;
// Equatorial radius of WGS 84 in metres; with kPi it gives the polyconic's northing at the
// equator, π·a = 20037508.34.
constexpr double kA = 6378137.0;

class LambertTest : public testing::Test {
 protected:
  // Runs once, before the first test of the suite: Find_Datum can only find "NTF France" or
  // "CH-1903" by name after the datums are loaded.
  static void SetUpTestSuite() { geo_test::Carga_Datums_Del_Programa(); }
};

// Peer: PROJ (cct). The French zones against PROJ's two-parallel cone with the same parameters on the
// NTF ellipsoid of our datum file (Clarke 1880 IGN, 1/f = 293.466021); the Swiss polynomial against
// the rigorous oblique Mercator of EPSG 21781 on CH1903's Bessel ellipsoid, which it follows within a
// metre over Switzerland.
TEST_F(LambertTest, AgreesWithProj) {
  // crea hands over a new object that the loop must own. Points are longitude, then latitude, in
  // degrees of the row's own datum. The two tolerances belong together: 1e-8 degrees of latitude
  // is about 1 mm, like the 1e-3 m beside it, and the Swiss row's 1.5e-5 degrees is about 1.7 m
  // against its 1 m.
  struct Caso {
    char const* nombre;
    std::function<TProyeccionVirtual*()> crea;
    char const* datum;
    char const* proj;
    std::vector<vector2D> puntos;
    double tol_m;
    double tol_grados;
  } const casos[] = {
      {"France Lambert I", [] { return new TProyeccionLambert_I; }, "NTF France",
       "+proj=lcc +lat_1=48.59852277777778 +lat_2=50.39591166666666 +lat_0=49.5 +lon_0=2.337229166666667 "
       "+x_0=600000 +y_0=1200000 +a=6378249.2 +rf=293.466021",
       {{2.35, 48.85}, {3.06, 50.63}, {-1.68, 48.11}}, 1e-3, 1e-8},
      {"France Lambert II", [] { return new TProyeccionLambert_II; }, "NTF France",
       "+proj=lcc +lat_1=45.898918888888886 +lat_2=47.696014444444444 +lat_0=46.8 +lon_0=2.337229166666667 "
       "+x_0=600000 +y_0=2200000 +a=6378249.2 +rf=293.466021",
       {{2.337229166666667, 46.8}, {4.83, 45.76}, {-1.55, 47.22}}, 1e-3, 1e-8},
      {"France Lambert III", [] { return new TProyeccionLambert_III; }, "NTF France",
       "+proj=lcc +lat_1=43.19929138888889 +lat_2=44.99609388888889 +lat_0=44.1 +lon_0=2.337229166666667 "
       "+x_0=600000 +y_0=3200000 +a=6378249.2 +rf=293.466021",
       {{5.37, 43.3}, {1.44, 43.6}}, 1e-3, 1e-8},
      {"France Lambert IV", [] { return new TProyeccionLambert_IV; }, "NTF France",
       "+proj=lcc +lat_1=41.56038777777778 +lat_2=42.76766333333333 +lat_0=42.165 +lon_0=2.337229166666667 "
       "+x_0=234.358 +y_0=4185861.369 +a=6378249.2 +rf=293.466021",
       {{9.15, 42.15}, {8.74, 41.92}}, 1e-3, 1e-8},
      {"Lambert 93 (EPSG 2154)", [] { return new TProyeccionLambert_93; }, "WGS 84",
       "+proj=lcc +lat_0=46.5 +lon_0=3 +lat_1=49 +lat_2=44 +x_0=700000 +y_0=6600000 +ellps=WGS84",
       {{3, 46.5}, {2.35, 48.85}, {7.26, 43.7}, {-4.49, 48.39}}, 1e-3, 1e-8},
      {"Lambert 1SP", [] { return new TProyeccionLambert_1SP; }, "WGS 84",
       "+proj=lcc +lat_1=18 +lat_0=18 +lon_0=-77 +k_0=1 +x_0=250000 +y_0=150000 +ellps=WGS84",
       {{-76.8, 18}, {-78.2, 18.4}}, 1e-3, 1e-8},
      {"Lambert 1SP with a scale",
       [] {
         auto* p = new TProyeccionLambert_1SP;
         // The scale is changed after the constructor has run, so the constants have to be worked
         // out again; otherwise this row would still project with the default scale and miss
         // PROJ's k_0=0.9998.
         p->escala = 0.9998;
         p->Init_Constants();
         return p;
       },
       "WGS 84", "+proj=lcc +lat_1=18 +lat_0=18 +lon_0=-77 +k_0=0.9998 +x_0=250000 +y_0=150000 +ellps=WGS84",
       {{-76.8, 18}, {-78.2, 18.4}}, 1e-3, 1e-8},
      {"Lambert azimuthal equal-area (EPSG 3035 parameters)",
       [] {
         auto* p = new TProyeccionLambert_AzimuthalEqualArea;
         p->latitud_origen = 52;
         p->longitud_origen = 10;
         p->falso_este = 4321000;
         p->falso_norte = 3210000;
         p->Init_Constants();
         return p;
       },
       "WGS 84", "+proj=laea +lat_0=52 +lon_0=10 +x_0=4321000 +y_0=3210000 +ellps=WGS84",
       {{10, 52}, {2.35, 48.85}, {-9.1, 38.7}, {30.5, 60}}, 1e-3, 1e-8},
      {"Albers", [] { return new TProyeccionAlbers; }, "WGS 84",
       "+proj=aea +lat_1=30 +lat_2=45 +lat_0=30 +lon_0=0 +ellps=WGS84", {{0, 30}, {5, 37}, {-12, 44}}, 1e-3, 1e-8},
      {"Albers, conterminous US",
       [] {
         auto* p = new TProyeccionAlbers;
         p->paralelo1 = 29.5;
         p->paralelo2 = 45.5;
         p->latitud_origen = 23;
         p->meridiano_central = -96;
         p->Init_Constants();
         return p;
       },
       "WGS 84", "+proj=aea +lat_1=29.5 +lat_2=45.5 +lat_0=23 +lon_0=-96 +ellps=WGS84",
       {{-122.4, 37.8}, {-74, 40.7}, {-96, 23}}, 1e-3, 1e-8},
      // The northing carries π·a: the reference latitude is -π radians.
      {"polyconic", [] { return new TProyeccionPolyconic; }, "WGS 84",
       "+proj=poly +R=6378137 +lon_0=0 +y_0=20037508.342789244", {{0, 0}, {10, 40}, {-30, -20}}, 1e-3, 1e-8},
      {"Swiss grid (EPSG 21781)", [] { return new TProyeccionSuiza; }, "CH-1903",
       "+proj=somerc +lat_0=46.95240555555556 +lon_0=7.439583333333333 +k_0=1 +x_0=600000 +y_0=200000 +ellps=bessel",
       {{7.439583333333333, 46.95240555555556}, {8.54, 47.37}, {6.14, 46.2}, {9.5, 46.5}}, 1.0, 1.5e-5},
  };
  for (auto const& c : casos) {
    SCOPED_TRACE(c.nombre);
    // Takes ownership of what crea returned, so the object is freed even when the assertion on the
    // datum leaves the test early.
    std::unique_ptr<TProyeccionVirtual> p(c.crea());
    // The index is looked up by name, so the rows do not depend on the order of the datum file. A
    // negative answer means not found and stops the test before it is used as an index.
    int const datum = Datums_Engine().Find_Datum(c.datum);
    ASSERT_GE(datum, 0) << c.datum;
    quorv_test::Compara_Con_Proj(*p, datum, c.proj, c.puntos, c.tol_m, c.tol_grados);
  }
}

// Peer: PROJ's cs2cs from NTF degrees (EPSG 4275) to the EPSG definitions of the zones (EPSG 27571 to
// 27574: one parallel with a scale on the Paris meridian), which are the same cones.
TEST_F(LambertTest, FrenchZonesAgreeWithEpsg) {
  struct Caso {
    std::function<TProyeccionVirtual*()> crea;
    char const* epsg;
    std::vector<vector2D> puntos;
  } const casos[] = {
      {[] { return new TProyeccionLambert_I; }, "EPSG:27571", {{2.35, 48.85}, {3.06, 50.63}}},
      {[] { return new TProyeccionLambert_II; }, "EPSG:27572", {{2.35, 48.85}, {4.83, 45.76}, {-1.55, 47.22}}},
      {[] { return new TProyeccionLambert_III; }, "EPSG:27573", {{5.37, 43.3}, {1.44, 43.6}}},
      {[] { return new TProyeccionLambert_IV; }, "EPSG:27574", {{9.15, 42.15}, {8.74, 41.92}}},
  };
  // The peer is fed EPSG 4275, which is NTF in degrees, so Forward is told that its positions are
  // NTF too. With another datum here, a datum shift of many metres would be mixed into a
  // comparison made to 1 mm.
  int const ntf = Datums_Engine().Find_Datum("NTF France");
  ASSERT_GE(ntf, 0);
  for (auto const& c : casos) {
    SCOPED_TRACE(c.epsg);
    std::ostringstream entrada;
    // 17 significant digits are enough for a double to survive being written as text and read
    // back, so the peer works on the same position as our code.
    entrada.precision(17);
    // Latitude goes first: cs2cs follows the axis order of the EPSG definition, and 4275 is
    // latitude, longitude. The cct calls elsewhere use plain PROJ strings and take longitude
    // first.
    for (vector2D const& p : c.puntos) entrada << p.y << ' ' << p.x << '\n';
    std::string salida;
    ASSERT_TRUE(quorv_test::RunPeer("cs2cs", std::string("-f %.6f EPSG:4275 ") + c.epsg, entrada.str(), salida, "proj-bin"));
    std::istringstream lector(salida);
    std::unique_ptr<TProyeccionVirtual> zona(c.crea());
    for (vector2D const& p : c.puntos) {
      double x = 0, y = 0, z = 0;
      // Each answer line has three numbers. z is not compared, but it must be read or the next
      // point would start one number late.
      ASSERT_TRUE(lector >> x >> y >> z);
      vector3D v;
      ASSERT_TRUE(zona->Forward(TPuntoGrados(p.x, p.y), v, ntf));
      EXPECT_NEAR(v.x, x, 1e-3);
      EXPECT_NEAR(v.y, y, 1e-3);
    }
  }
}

// Peer: PROJ's geocentric conversion (EPSG 4978) on WGS 84.
TEST_F(LambertTest, GeocentricAgreesWithProj) {
  // Covers the origin of both angles, all four sign combinations but south-west, and 89.9 degrees,
  // close to the axis where longitude becomes ill-conditioned.
  std::vector<vector2D> const puntos = {{0, 0}, {2.2, 41.4}, {-122.4, 37.8}, {151.2, -33.9}, {10, 89.9}};
  std::ostringstream entrada;
  entrada.precision(17);
  // cct takes four columns: longitude, latitude, a height of 1000 m and a time of 0. The time
  // comes back as a fourth number, which is why the loop reads t.
  for (vector2D const& p : puntos) entrada << p.x << ' ' << p.y << " 1000 0\n";
  std::string salida;
  ASSERT_TRUE(quorv_test::RunPeer("cct", "-d 6 +proj=cart +ellps=WGS84", entrada.str(), salida, "proj-bin"));
  std::istringstream lector(salida);
  TProyeccionECEF ecef(false);
  for (vector2D const& p : puntos) {
    double x = 0, y = 0, z = 0, t = 0;
    ASSERT_TRUE(lector >> x >> y >> z >> t);
    vector3D v;
    ASSERT_TRUE(ecef.Forward(TPuntoGrados(p.x, p.y, 1000.0f), v, 0));
    EXPECT_NEAR(v.x, x, 1e-3);
    EXPECT_NEAR(v.y, y, 1e-3);
    EXPECT_NEAR(v.z, z, 1e-3);
    TPuntoGrados g;
    // Inverse starts from PROJ's coordinates and not from v, so an error shared by our Forward and
    // Inverse cannot cancel out.
    ASSERT_TRUE(ecef.Inverse(vector3D(x, y, z), g, 0));
    EXPECT_NEAR(g.lon, p.x, 1e-9);
    EXPECT_NEAR(g.lat, p.y, 1e-9);
    // The altitude is a float; near 1000 its steps are about 0.00006, well inside the tolerance of
    // 0.001.
    EXPECT_NEAR(g.altitud, 1000.0f, 1e-3f);
  }
  TPuntoGrados g;
  // The point lies on the polar axis, x = y = 0, where no longitude is defined, so Inverse answers
  // false.
  EXPECT_FALSE(ecef.Inverse(vector3D(0, 0, 6356752), g, 0));
  // No altitude counts as the ellipsoid's surface.
  vector3D con, sin;
  ASSERT_TRUE(ecef.Forward(TPuntoGrados(3, 40, -9999.0f), sin, 0));
  ASSERT_TRUE(ecef.Forward(TPuntoGrados(3, 40, 0.0f), con, 0));
  EXPECT_EQ(sin.x, con.x);
  // A position of another datum is shifted to WGS 84 first.
  int const ed50 = Datums_Engine().Find_Datum("European 1979");
  ASSERT_GE(ed50, 0);
  vector3D otro;
  ASSERT_TRUE(ecef.Forward(TPuntoGrados(3, 40, 0.0f), otro, ed50));
  // Only shows that a shift took place: 10 m is far above rounding, and the exact size of the
  // shift is not checked here.
  EXPECT_GT(std::fabs(otro.x - con.x) + std::fabs(otro.y - con.y), 10.0);
}

// Collects fixed points, refusals and parameter round trips that need no peer. The variables v, g
// and palabras are reused from one block to the next, so each block must fill them before reading
// them.
TEST_F(LambertTest, Edges) {
  vector3D v;
  TProyeccionLambert_II ii;
  int const ntf = Datums_Engine().Find_Datum("NTF France");
  ASSERT_TRUE(ii.Forward(TPuntoGrados(2.337229166666667, 46.8), v, ntf));
  // The natural origin of a cone maps onto its false easting and northing, which gives an exact
  // expected value: 600000 and 2200000 for zone II, and 700000 and 6600000 for Lambert 93 at 3 E,
  // 46.5 N.
  EXPECT_NEAR(v.x, 600000, 1e-6);
  EXPECT_NEAR(v.y, 2200000, 1e-6);
  EXPECT_EQ(ii.datum_preferido, ntf);
  TProyeccionLambert_93 l93;
  ASSERT_TRUE(l93.Forward(TPuntoGrados(3, 46.5), v, 0));
  EXPECT_NEAR(v.x, 700000, 1e-6);
  EXPECT_NEAR(v.y, 6600000, 1e-6);
  EXPECT_STREQ(l93.Display_Name().c_str(), "Lambert-93");
  EXPECT_TRUE(l93.Is_Predefined());

  // The two-parallel formula divides by a difference between the parallels, which is 0/0 when both
  // are 40. Init_Constants reports it, and Forward must refuse as well, for callers that did not
  // look at that answer.
  TProyeccionLambert_2SP iguales;
  iguales.paralelo1 = iguales.paralelo2 = 40;
  EXPECT_FALSE(iguales.Init_Constants());
  EXPECT_FALSE(iguales.Forward(TPuntoGrados(1, 40), v, 0));
  EXPECT_STREQ(iguales.Display_Name().c_str(), "Lambert Conformal Conic");

  Vector<DString> palabras(5, 5);
  TProyeccionLambert_2SP ozi;
  quorv_test::Palabras({"Lambert Conformal Conic", "23", "-96", "1", "100", "200", "20", "30"}, palabras);
  ASSERT_TRUE(ozi.Read_Foreign_Params(palabras));
  // The line gives 23 as its origin latitude, yet 25 is expected: the origin is taken midway
  // between the parallels, (20 + 30) / 2. The 23 is not kept.
  EXPECT_EQ(ozi.latitud_origen, 25.0);
  EXPECT_EQ(ozi.meridiano_central, -96.0);
  EXPECT_EQ(ozi.falso_norte, 200.0);
  DString texto;
  ozi.Write_Params(texto);
  // Fixes the order and format of the stored parameters: both parallels, origin latitude, central
  // meridian, false easting, false northing, with eight decimals and a comma after the last one.
  // Read_Params below takes the same order after the name.
  EXPECT_STREQ(texto.c_str(), "20.00000000,30.00000000,25.00000000,-96.00000000,100.00000000,200.00000000,");
  TProyeccionLambert_2SP leido;
  quorv_test::Palabras({"Lambert 2SP", "20", "30", "25", "-96", "100", "200"}, palabras);
  ASSERT_TRUE(leido.Read_Params(palabras));
  EXPECT_TRUE(leido.Same_As(ozi));
  // Only the two parallels follow the name, so four of the six parameters are absent and the read
  // must fail.
  quorv_test::Palabras({"Lambert 2SP", "20", "30"}, palabras);
  EXPECT_FALSE(leido.Read_Params(palabras));

  // Definitions: the cone needs all ten keys.
  TDefinicionProy d;
  // 991 is 1023 - 32, so one of the ten low bits is clear. The values in d stay the same for both
  // calls; it is the mask alone that turns the refusal into an acceptance.
  d.mascara = 991;
  d.nombre = "Cone";
  d.lat1 = 40;
  d.lat2 = 44;
  d.lat_origen = 42;
  d.lon_origen = 3;
  TProyeccionLambert_2SP def;
  EXPECT_FALSE(def.Set_Definition(d, 100));
  d.mascara = 1023;
  ASSERT_TRUE(def.Set_Definition(d, 100));
  EXPECT_EQ(def.id, 100);
  EXPECT_TRUE(def.Is_Predefined());
  // Clone gives a new object to the caller. It has to carry the id and the name as well as the
  // cone's constants: the same position must project to exactly the same x on both.
  std::unique_ptr<TProyeccionVirtual> clon(def.Clone());
  EXPECT_EQ(clon->id, 100);
  EXPECT_STREQ(clon->Short_Name().c_str(), "Cone");
  vector3D w;
  ASSERT_TRUE(def.Forward(TPuntoGrados(4, 43), v, 0));
  ASSERT_TRUE(clon->Forward(TPuntoGrados(4, 43), w, 0));
  EXPECT_EQ(v.x, w.x);

  // The equal-area projection: its origin comes back as itself, a pole is refused.
  TProyeccionLambert_AzimuthalEqualArea laea;
  laea.latitud_origen = 40;
  laea.longitud_origen = -3;
  laea.falso_este = 1000;
  laea.Init_Constants();
  TPuntoGrados g;
  // At its own origin the distance from the centre is zero, and the general inverse formula would
  // divide by it. The exact comparisons require the stored origin itself, without rounding.
  ASSERT_TRUE(laea.Inverse(vector3D(1000, 0, 0), g, 0));
  EXPECT_EQ(g.lon, -3.0);
  EXPECT_EQ(g.lat, 40.0);
  EXPECT_FALSE(laea.Forward(TPuntoGrados(0, 90), v, 0));
  // A point more than a quarter turn away keeps its side of the globe.
  ASSERT_TRUE(laea.Forward(TPuntoGrados(100, 10), v, 0));
  // From the origin at 3 W, 40 N to this point the arc is about 93.3 degrees. An inverse that lost
  // the quadrant would fold it back to about 86.7 and return a different position.
  ASSERT_TRUE(laea.Inverse(v, g, 0));
  EXPECT_NEAR(g.lon, 100, 1e-7);
  EXPECT_NEAR(g.lat, 10, 1e-7);
  // The comparison is exact and LineasTest looks up this same spelling, so the text has to change
  // in both places or in neither.
  EXPECT_TRUE(laea.otros_nombres == "(A)Lambert Azimuthual Equal Area");

  // Albers with equal parallels is the cone of sin φ1; a cone flat at the equator is refused.
  TProyeccionAlbers alb;
  alb.paralelo1 = alb.paralelo2 = 40;
  ASSERT_TRUE(alb.Init_Constants());
  // With equal parallels the usual quotient for n is 0/0; its limit is the sine of the parallel,
  // here sin 40° = 0.6428.
  EXPECT_NEAR(alb.n, std::sin(40 * kPi / 180), 1e-12);
  ASSERT_TRUE(alb.Forward(TPuntoGrados(5, 41), v, 0));
  ASSERT_TRUE(alb.Inverse(v, g, 0));
  // The tolerance is 1e-7 radians written in degrees, about 0.0000057.
  EXPECT_NEAR(g.lat, 41, 1e-7 * 180 / kPi);
  // Parallels at -30 and 30 make the cone constant zero. The same object was valid a moment ago,
  // so this also checks that a failed Init_Constants leaves no old constants behind for Forward to
  // use.
  alb.paralelo1 = -30;
  alb.paralelo2 = 30;
  EXPECT_FALSE(alb.Init_Constants());
  EXPECT_FALSE(alb.Forward(TPuntoGrados(5, 41), v, 0));

  TProyeccionPolyconic poly;
  ASSERT_TRUE(poly.Forward(TPuntoGrados(20, 0), v, 0));
  EXPECT_NEAR(v.y, kPi * kA, 1e-6);
  // No position projects here: x never exceeds π·a, about 2.0e7 m, and this x is 3e7.
  EXPECT_FALSE(poly.Inverse(vector3D(3e7, 3e7, 0), g, 0));

  TProyeccionSuiza ch;
  // The polynomial counts in units of 10000 arc seconds from Bern, so one degree is 0.36 units.
  // 2.67825 / 0.36 = 7.4395833 E and 16.902866 / 0.36 = 46.9524056 N bring both offsets to zero,
  // leaving the constant terms 600000 and 200000.
  ASSERT_TRUE(ch.Forward(TPuntoGrados(2.67825 / (3600 * 0.0001), 16.902866 / (3600 * 0.0001)), v, 0));
  EXPECT_NEAR(v.x, 600000, 1e-6);
  EXPECT_NEAR(v.y, 200000, 1e-6);
}

// Peer: PROJ (cct), the default cone of id 4 (parallels 10 and 20, origin 15 N on Greenwich) on
// WGS 84. A handle's fresh projection unprojects before it has projected anything: 2 000 points
// spread over the cone's area, first back from PROJ's coordinates, then forward.
TEST_F(LambertTest, FreshLambert2SPRoundTripsWithProj) {
  std::vector<vector2D> puntos;
  uint32_t s = 2024;
  // A linear congruential generator that relies on 32-bit unsigned wrap-around. Dropping the low 8
  // bits leaves 24, and dividing by 2^24 = 16777216 gives a value from 0 up to but not including
  // 1. The fixed seed repeats the same points on each run.
  auto azar = [&s] {
    s = s * 1664525u + 1013904223u;
    return (s >> 8) / 16777216.0;
  };
  // Longitudes run from -40 to 40 and latitudes from -5 to 40, which takes in the equator and both
  // sides of the standard parallels.
  for (int i = 0; i < 2000; ++i) puntos.emplace_back(-40 + 80 * azar(), -5 + 45 * azar());
  std::vector<vector2D> esperado;
  ASSERT_TRUE(quorv_test::Cct("+proj=lcc +lat_0=15 +lat_1=10 +lat_2=20 +lon_0=0 +x_0=0 +y_0=0 +ellps=WGS84", puntos,
                              esperado));
  // The loops below pair the two lists by index, so a missing answer has to stop the test here.
  ASSERT_EQ(esperado.size(), puntos.size());
  TProyeccion h;
  ASSERT_TRUE(h.Create(4));
  // The handle owns the implementation; h has to stay alive as long as this reference is used.
  TProyeccionVirtual& cono = *h.Implementation();
  int fallos = 0;
  // This loop must stay ahead of the Forward loop. Once a Forward has run, constants set up on
  // first use would already be there, and a missing set-up in Inverse would go unnoticed.
  for (size_t i = 0; i < puntos.size(); ++i) {
    TPuntoGrados g;
    if (!cono.Inverse(vector3D(esperado[i].x, esperado[i].y, 0), g, 0)) {
      // Refusals are counted and skipped, so a general failure shows as one number instead of
      // thousands of comparisons against an unset g.
      ++fallos;
      continue;
    }
    EXPECT_NEAR(g.lon, puntos[i].x, 1e-8) << i;
    EXPECT_NEAR(g.lat, puntos[i].y, 1e-8) << i;
  }
  EXPECT_EQ(fallos, 0);
  for (size_t i = 0; i < puntos.size(); ++i) {
    vector3D v;
    ASSERT_TRUE(cono.Forward(TPuntoGrados(puntos[i].x, puntos[i].y), v, 0)) << i;
    EXPECT_NEAR(v.x, esperado[i].x, 1e-3) << i;
    EXPECT_NEAR(v.y, esperado[i].y, 1e-3) << i;
  }
}

// Every projection of the catalogue that a handle creates unprojects as its first call: the point a
// twin projected comes back.
TEST_F(LambertTest, EveryFreshProjectionUnprojectsFirst) {
  // Each id comes with a position inside the area its projection serves, such as 9 E, 42 N for the
  // Corsican zone, id 11.
  struct Caso {
    int id;
    double lon, lat;
  } const casos[] = {{1, 2, 41},     {2, 10, 40},    {3, 1, 40},     {4, 5, 15},   {5, -77.5, 18.5}, {6, -1.5, 52},
                     {7, -7, 53},    {8, 3, 49.5},   {9, 2.35, 46.8}, {10, 5, 44}, {11, 9, 42},      {12, 2, 45},
                     {27, 3, 46.5},  {14, 8.54, 47.37}, {18, 10, 40}, {25, 5, 37}, {26, 5, 10},      {29, 10, 40},
                     {30, 10, 40}};
  // Some built-ins are reached through the catalogue.
  DString error;
  ASSERT_TRUE(Proyecciones_Engine().Load(error));
  for (Caso const& c : casos) {
    SCOPED_TRACE(c.id);
    TProyeccion gemela;
    ASSERT_TRUE(gemela.Create(c.id));
    vector3D v;
    ASSERT_TRUE(gemela.Implementation()->Forward(TPuntoGrados(c.lon, c.lat), v, 0));
    // A second handle, and not the twin, does the inverse: the twin has already run Forward, which
    // would defeat the purpose of the test.
    TProyeccion nueva;
    ASSERT_TRUE(nueva.Create(c.id));
    TPuntoGrados g;
    bool const ok = nueva.Implementation()->Inverse(v, g, 0);
    EXPECT_TRUE(ok);
    // g is not meaningful after a refusal, so the loop reports it and goes on to the next id.
    if (!ok) continue;
    EXPECT_NEAR(g.lon, c.lon, 1e-6);
    EXPECT_NEAR(g.lat, c.lat, 1e-6);
  }
}

TEST_F(LambertTest, CreatedByTheHandle) {
  // Ids 23 and 24 share the short name ECEF, so the name alone cannot tell them apart; the check
  // on Id() does. The copy made by Assign must compare equal for each id.
  struct Caso {
    int id;
    char const* nombre;
  } const casos[] = {{4, "Lambert 2SP"},        {5, "Lambert 1SP"},         {8, "France Lambert I"},
                     {9, "France Lambert II"},  {10, "France Lambert III"}, {11, "France Lambert IV"},
                     {14, "Swiss Grid"},        {18, "Polyconic"},          {23, "ECEF"},
                     {24, "ECEF"}};
  for (auto const& c : casos) {
    TProyeccion h;
    ASSERT_TRUE(h.Create(c.id)) << c.id;
    EXPECT_EQ(h.Id(), c.id);
    EXPECT_STREQ(h.Implementation()->Short_Name().c_str(), c.nombre);
    TProyeccion copia;
    copia.Assign(&h);
    EXPECT_TRUE(copia == h) << c.id;
  }
  TProyeccion etendu;
  ASSERT_TRUE(etendu.Create(12));
  EXPECT_EQ(etendu.Id(), 12);
}

}  // namespace
