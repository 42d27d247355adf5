/*
 * Checks TUnidades against tables of worked values: conversion between units of a magnitude, the
 * user's chosen units, names, lists, parsing, display digits and rounded lengths. Magnitudes and
 * units are plain numbers here: 1 is distance, 2 altitude, 3 speed, 5 temperature, 6 angle and 8
 * short distance, while unit 11 is km and 21 is km/h. A chosen unit is state shared by all
 * TUnidades objects, so a test picks its units first and converts afterwards, and the fixture puts
 * the defaults back around it. One test binds the choices to a settings store and reopens it; the
 * last one loads the language file, which changes a unit's name.
 */
#include "engine/base/unidades.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "engine/base/configuracion.h"
#include "engine/base/idioma_def_gps.h"
#include "engine/base/var_config.h"
#include "tests/support/idioma_global.h"
#include "tests/support/test_env.h"

namespace {

// Enough digits to give the double nearest to pi, which the angle rows need for their relative
// tolerance of 1e-15.
constexpr double kPi = 3.141592653589793;

// The user's choices are engine-wide; every test starts and ends with the default units.
class UnidadesTest : public ::testing::Test {
 protected:
  void SetUp() override { Restablece(); }
  void TearDown() override { Restablece(); }
  // Resets through a temporary object, which works because the choice outlives the object that
  // made it. Magnitude 6 is missing from the table because its unit cannot be changed; a test that
  // changes a magnitude not listed here would leak its choice into the next test.
  static void Restablece() {
    TUnidades u;
    struct {
      int mag, unit;
    } const defaults[] = {{1, 11}, {2, 10}, {3, 21}, {4, 26}, {5, 30}, {7, 50}, {8, 10}, {13, 80}, {17, 110}, {23, 130}};
    for (auto const& d : defaults) u.Cambia_Default_Unit(d.mag, d.unit);
  }
  TUnidades u_;
};

// Every unit to the factor-1 unit of its family and back. Expected values come from the unit
// definitions (statute and nautical miles 1609.344 m and 1852 m, g = 9.80665 m/s2); the tolerance is
// relative to the expected value.
TEST_F(UnidadesTest, EveryUnitToItsInternationalUnitAndBack) {
  // expected is in the unit intl. A rel_tol of 0 asks for exact equality and fits units with
  // factor 1. Worked rows: 1000 ft/min is 304.8 m in 60 s, so 5.08 m/s; a pace of 5 min/km is 1000
  // m in 300 s; a scale of 1:10000 at 0.48 mm per pixel is 4.8 m per pixel.
  struct Row {
    int mag, unit, intl;
    double value, expected, rel_tol;
    char const* note;
  } const rows[] = {
      {1, 10, 10, 7.0, 7.0, 0, ""},
      {1, 11, 10, 2.5, 2500.0, 1e-15, ""},
      {1, 12, 10, 1.0, 1609.344, 1e-15, ""},
      {1, 13, 10, 1.0, 1852.0, 1e-15, ""},
      {1, 14, 10, 1000.0, 304.8, 1e-15, ""},
      {1, 15, 10, 10.0, 18.288, 1e-15, ""},
      {2, 14, 10, 3.0, 0.9144, 1e-15, "altitude shares the lengths"},
      {8, 13, 10, 0.5, 926.0, 1e-15, "short distance shares the lengths"},
      {3, 20, 20, 3.0, 3.0, 0, ""},
      {3, 21, 20, 100.0, 27.777777777777778, 1e-15, ""},
      {3, 22, 20, 60.0, 26.8224, 1e-15, ""},
      {3, 23, 20, 10.0, 5.1444444444444444, 1e-15, ""},
      {4, 24, 20, 1000.0, 5.08, 1e-15, ""},
      {4, 25, 20, 120.0, 2.0, 1e-15, ""},
      {4, 26, 20, 7200.0, 2.0, 1e-15, ""},
      {3, 27, 20, 5.0, 1000.0 / 300.0, 1e-15, "pace: the inverse of a speed"},
      {3, 27, 20, 0.0, 0.0, 0, "lossy on purpose: a pace of 0 is a speed of 0"},
      {5, 30, 32, 20.0, 293.15, 1e-15, ""},
      {5, 31, 32, 68.0, 293.15, 1e-15, ""},
      {5, 32, 32, 300.0, 300.0, 0, ""},
      {5, 30, 32, -273.15, 0.0, 1e-12, "absolute zero (absolute tolerance)"},
      {6, 40, 41, 90.0, kPi / 2, 1e-15, ""},
      {6, 40, 41, 450.0, 2.5 * kPi, 1e-15, "no normalisation between units"},
      {6, 41, 41, 1.0, 1.0, 0, ""},
      {7, 50, 50, 1.0, 1.0, 0, ""},
      {7, 51, 50, 1.0, 9.80665, 1e-15, ""},
      {7, 52, 50, 36.0, 10.0, 1e-15, ""},
      {7, 53, 50, 250.0, 2.5, 1e-15, ""},
      {9, 60, 60, 5.0, 5.0, 0, ""},
      {11, 70, 70, 0.3, 0.3, 0, ""},
      {12, 71, 70, 50.0, 0.5, 1e-15, ""},
      {13, 80, 80, 2.0, 2.0, 0, ""},
      {13, 81, 80, 10000.0, 4.8, 1e-12, "from the screen resolution setting, 0.48 mm per pixel"},
      {13, 82, 80, 2.0, 2.0, 0, "pixel/m carries factor 1"},
      {14, 90, 90, 0xFF00FF, 0xFF00FF, 0, ""},
      {15, 100, 100, 5.0, 5.0, 0, ""},
      {15, 101, 100, 2.0, 120.0, 1e-15, ""},
      {15, 102, 100, 1.5, 5400.0, 1e-15, ""},
      {17, 110, 110, 5.0, 5.0, 0, ""},
      {17, 111, 110, 2.0, 20000.0, 1e-15, ""},
      {17, 112, 110, 0.5, 500000.0, 1e-15, ""},
      {20, 120, 120, 4.0, 4.0, 0, ""},
      {21, 121, 121, 4.0, 4.0, 0, ""},
      {22, 122, 122, 1.0, 1.0, 0, ""},
      {23, 130, 130, 7.0, 7.0, 0, ""},
      {23, 131, 130, 2.0, 2000.0, 1e-15, ""},
      {23, 132, 130, 10.0, 41.86, 1e-15, ""},
      {23, 133, 130, 1.0, 4186.0, 1e-15, ""},
      {23, 134, 130, 1.0, 1e6, 1e-15, ""},
      {23, 135, 130, 1.0, 3.6e6, 1e-15, ""},
      {24, 140, 140, 3.0, 3.0, 0, ""},
      {31, 150, 150, 64.0, 64.0, 0, ""},
      {35, 160, 160, 101325.0, 101325.0, 0, ""},
      {35, 161, 160, 1013.25, 101325.0, 1e-15, ""},
  };
  for (auto const& row : rows) {
    SCOPED_TRACE(std::to_string(row.unit) + " " + row.note);
    // A relative tolerance vanishes when the expected value is 0, so there rel_tol counts as an
    // absolute one: 1e-12 K for absolute zero, and exactly 0 for the pace of 0.
    double const tol = row.expected == 0.0 ? row.rel_tol : std::fabs(row.expected) * row.rel_tol;
    double const intl = u_.Convierte(row.value, row.mag, row.unit, row.intl);
    EXPECT_NEAR(intl, row.expected, tol);
    // The way back starts from the computed value, not the expected one, so the errors of both
    // conversions add up. The fixed 1e-12 leaves room when the starting value is 0.
    EXPECT_NEAR(u_.Convierte(intl, row.mag, row.intl, row.unit), row.value, std::fabs(row.value) * 1e-14 + 1e-12);
    // The same through the metric conversion with the unit named.
    EXPECT_NEAR(u_.Convierte_a_Metrico(row.value, row.mag, row.unit), row.expected, tol);
  }
  // The international units themselves, where the magnitude has one.
  EXPECT_EQ(TUnidades::Unidad_Internacional(1), 10);
  EXPECT_EQ(TUnidades::Unidad_Internacional(5), 32);
  EXPECT_EQ(TUnidades::Unidad_Internacional(6), 41);
  EXPECT_EQ(TUnidades::Unidad_Internacional(35), 160);
  // Unit 130 has factor 1 within magnitude 23, yet the lookup answers 0. A caller has to be ready
  // for 0 as "none" even where conversions work.
  EXPECT_EQ(TUnidades::Unidad_Internacional(23), 0);
}

// Conversions between two units when neither need be the base. Pace is inverted, not scaled: 10
// min/km is 60 / 10 = 6 km/h, and 12 km/h is 60 / 12 = 5 min/km. A speed too small to invert gives
// 0: 0.000005 m/s would otherwise be a pace of over three million min/km. A temperature sent to a
// unit outside its family comes back in Celsius, so 300 K becomes 26.85.
TEST_F(UnidadesTest, WorkedSpeedsPacesAndTemperatures) {
  struct Row {
    char const* what;
    double value;
    int mag, from, to;
    double expected, tol;
  } const rows[] = {
      {"100 km/h in m/s", 100.0, 3, 21, 20, 27.777777777777778, 1e-12},
      {"100 km/h in knots (1852 m miles)", 100.0, 3, 21, 23, 53.995680345572354, 1e-12},
      {"100 km/h in mph", 100.0, 3, 21, 22, 62.137119223733397, 1e-12},
      {"10 min/km in km/h", 10.0, 3, 27, 21, 6.0, 1e-12},
      {"12 km/h as a pace", 12.0, 3, 21, 27, 5.0, 1e-12},
      {"pace 0 is no speed", 0.0, 3, 27, 20, 0.0, 0.0},
      {"speed 0 is no pace", 0.0, 3, 20, 27, 0.0, 0.0},
      {"a speed below the inversion bound is no pace", 0.000005, 3, 20, 27, 0.0, 0.0},
      {"20 C in K", 20.0, 5, 30, 32, 293.15, 1e-12},
      {"20 C in F", 20.0, 5, 30, 31, 68.0, 1e-12},
      {"20 C to an unrelated unit is its Celsius value", 20.0, 5, 30, 99, 20.0, 0.0},
      {"300 K to an unrelated unit is its Celsius value", 300.0, 5, 32, 10, 26.85, 1e-12},
      {"-40 F in C", -40.0, 5, 31, 30, -40.0, 1e-12},
      {"equal units leave the value", 3.25, 1, 14, 14, 3.25, 0.0},
  };
  for (auto const& row : rows) {
    SCOPED_TRACE(row.what);
    // The tolerance is absolute here, and 0 demands the exact value, as for equal units, where no
    // arithmetic may disturb the number.
    EXPECT_NEAR(u_.Convierte(row.value, row.mag, row.from, row.to), row.expected, row.tol);
  }
  EXPECT_NEAR(TUnidades::KmH_a_ms(36.0), 10.0, 1e-15);
}

TEST_F(UnidadesTest, UserUnitsAndTheirSettings) {
  // The user's default need not be the international unit: speed is 21 and not 20, angle 40 and
  // not 41, pressure 161 and not 160. Magnitudes without a unit, and a negative one, answer 0.
  struct Row {
    int mag, unit;
  } const defaults[] = {{1, 11}, {2, 10}, {3, 21}, {4, 26}, {5, 30}, {6, 40},  {7, 50},   {8, 10},   {9, 60},
                        {11, 70}, {12, 71}, {13, 80}, {14, 90}, {15, 102}, {17, 110}, {20, 120}, {38, 120},
                        {39, 120}, {21, 121}, {40, 121}, {22, 122}, {23, 130}, {24, 140}, {31, 150}, {35, 161},
                        {0, 0},   {10, 0},  {16, 0},  {25, 0},  {30, 0},  {41, 0},  {42, 0},  {43, 0}, {-3, 0}};
  // Has to run before the first Cambia_Default_Unit below, while the defaults set by the fixture
  // still hold.
  for (auto const& row : defaults) EXPECT_EQ(u_.Unidad_Por_Defecto(row.mag), row.unit) << row.mag;

  // A choice is engine-wide: another object sees it.
  u_.Cambia_Default_Unit(1, 12);
  EXPECT_EQ(TUnidades().Unidad_Por_Defecto(1), 12);
  EXPECT_STREQ(u_.Nombre_Unidad_Mag(1), "Mi");
  EXPECT_NEAR(u_.Convierte_a_Usuario(1609.344 * 4, 1), 4.0, 1e-12);
  // The tolerance is wider than on the line before because the result is about 6437 m, not 4
  // miles.
  EXPECT_NEAR(u_.Convierte_a_Metrico(4.0, 1), 1609.344 * 4, 1e-9);
  // Units of another family, and magnitudes without a setting, change nothing.
  u_.Cambia_Default_Unit(1, 21);
  // Unit 21 belongs to speed and 19 appears in none of the conversion rows. Both are ignored
  // without an error, so a caller learns of a refusal only by reading the unit back.
  u_.Cambia_Default_Unit(1, 19);
  EXPECT_EQ(u_.Unidad_Por_Defecto(1), 12);
  // 41 is a proper angle unit, but angles have no setting to keep a choice in, so the default 40
  // stays.
  u_.Cambia_Default_Unit(6, 41);
  EXPECT_EQ(u_.Unidad_Por_Defecto(6), 40);
  // A pace is accepted as the user's speed unit, and the user conversions then invert: 1000 m in
  // 300 s reads as 5 min/km.
  u_.Cambia_Default_Unit(3, 27);
  EXPECT_EQ(u_.Unidad_Por_Defecto(3), 27);
  EXPECT_NEAR(u_.Convierte_a_Usuario(1000.0 / 300.0, 3), 5.0, 1e-12);
  EXPECT_NEAR(u_.Convierte_a_Metrico(5.0, 3), 1000.0 / 300.0, 1e-12);

  // Every offered unit as the user's unit: metric -> user -> metric.
  struct Trip {
    // metric is in the international unit of the magnitude. A tol of 0 marks units that must
    // return the number untouched, such as kelvin or m/s.
    int mag, unit;
    double metric, tol;
    char const* note;
  } const trips[] = {
      {1, 10, 1234.5, 1e-9, ""}, {1, 13, 1234.5, 1e-9, ""}, {1, 14, 1234.5, 1e-9, ""},
      {2, 14, 2999.0, 1e-9, ""}, {4, 24, 1.5, 1e-12, ""},   {4, 25, 1.5, 1e-12, ""},
      {4, 20, 1.5, 0, ""},       {3, 22, 20.0, 1e-12, ""},  {3, 23, 20.0, 1e-12, ""},
      {3, 27, 4.0, 1e-12, ""},   {5, 31, 250.0, 1e-9, ""},  {5, 32, 250.0, 0, ""},
      {5, 30, 250.0, 1e-9, ""},  {7, 51, 3.0, 1e-12, ""},   {7, 52, 3.0, 1e-12, ""},
      {8, 11, 400.0, 1e-9, ""},  {13, 81, 2.4, 1e-12, "from the resolution setting"},
      {13, 82, 2.4, 0, ""},      {17, 112, 3e6, 1e-6, ""},  {23, 135, 7.2e6, 1e-6, ""},
      {3, 27, 0.000001, 0, "lossy on purpose: no pace for a standing speed"},
  };
  for (auto const& t : trips) {
    SCOPED_TRACE(std::to_string(t.mag) + "/" + std::to_string(t.unit) + " " + t.note);
    u_.Cambia_Default_Unit(t.mag, t.unit);
    // Without this check a refused choice would go unnoticed: the round trip would run in the
    // previous unit and still come back to the same value.
    ASSERT_EQ(u_.Unidad_Por_Defecto(t.mag), t.unit);
    double const user = u_.Convierte_a_Usuario(t.metric, t.mag);
    double const back = u_.Convierte_a_Metrico(user, t.mag);
    // The note steers the test. A row whose note begins with "lossy" must give 0 both ways, so
    // rewording that prefix changes what is checked.
    if (std::string(t.note).rfind("lossy", 0) == 0) {
      EXPECT_EQ(user, 0.0);
      EXPECT_EQ(back, 0.0);
    } else {
      EXPECT_NEAR(back, t.metric, t.tol);
    }
  }
  // The temperature lines below without a named unit count on Celsius. Resetting here keeps them
  // independent of the row that came last in the trips.
  Restablece();

  // Angles come out normalised, so they do not come back as they went in (lossy on purpose).
  EXPECT_NEAR(u_.Convierte_a_Usuario(-kPi / 2, 6), 270.0, 1e-12);
  // 7 rad is about 401.07 degrees and comes out as 41.07, one turn less; on the line above, -90
  // comes out as 270. The way back then gives 7 - 2 pi, not 7.
  EXPECT_NEAR(u_.Convierte_a_Usuario(7.0, 6), (7.0 - 2 * kPi) * 180.0 / kPi, 1e-12);
  EXPECT_NEAR(u_.Convierte_a_Metrico(u_.Convierte_a_Usuario(7.0, 6), 6), 7.0 - 2 * kPi, 1e-12);

  // Temperatures honour the unit given, whatever the user's unit is.
  EXPECT_NEAR(u_.Convierte_a_Metrico(68.0, 5, 31), 293.15, 1e-12);
  EXPECT_NEAR(u_.Convierte_a_Metrico(293.15, 5, 32), 293.15, 1e-12);
  EXPECT_NEAR(u_.Convierte_a_Metrico(20.0, 5), 293.15, 1e-12);
  EXPECT_NEAR(u_.Convierte_a_Usuario(293.15, 5), 20.0, 1e-12);
  u_.Cambia_Default_Unit(5, 31);
  EXPECT_NEAR(u_.Convierte_a_Usuario(293.15, 5), 68.0, 1e-12);
  EXPECT_NEAR(u_.Convierte_a_Metrico(68.0, 5), 293.15, 1e-12);
  // Fahrenheit is the user's unit at this point, so a result of 293.15 shows that the named unit
  // 30 wins over the choice.
  EXPECT_NEAR(u_.Convierte_a_Metrico(20.0, 5, 30), 293.15, 1e-12);
}

// The user's choices live in the settings store: read on first use, written at once on a change, and
// there again after a restart.
TEST_F(UnidadesTest, ChoicesAreTheSettingsOfTheStore) {
  std::string const nombre = "unidades_ajustes.ini";
  std::string const ruta = quorv_test::TempDir() + "/" + nombre;
  // A file left by an interrupted run would already hold choices, and the check that an unset
  // distance gives the default would fail.
  std::remove(ruta.c_str());
  // One run of the program: opens the store, makes the settings on it and binds them. The store is
  // declared first and so destroyed last, after the settings that were given a pointer to it.
  struct Programa {
    std::unique_ptr<TConfiguracion> almacen;
    std::unique_ptr<TintConfig> distancia, velocidad, escala;
    std::unique_ptr<TfloatConfig> resolucion;
    explicit Programa(std::string const& n) {
      almacen = std::make_unique<TConfiguracion>(n.c_str(), TConfiguracion::kModoIni);
      almacen->Init();
      distancia = std::make_unique<TintConfig>(true, "Units", "Unidad_Distancia", almacen.get(), -1);
      velocidad = std::make_unique<TintConfig>(true, "Units", "Unidad_Velocidad", almacen.get(), -1);
      escala = std::make_unique<TintConfig>(true, "Units", "Unidad_Escala_Mapa", almacen.get(), -1);
      resolucion = std::make_unique<TfloatConfig>(true, "Mapa", "Resolucion_Pant_mmPIX", almacen.get(), 0.48f);
      TAjustesUnidades ajustes;
      ajustes.distancia = distancia.get();
      ajustes.velocidad = velocidad.get();
      ajustes.escala_mapa = escala.get();
      ajustes.resolucion_pant_mmPIX = resolucion.get();
      Bind_Units_Settings(&ajustes);
    }
    // The body of a destructor runs before the members are destroyed, so the settings are unbound
    // while they still exist.
    ~Programa() { Bind_Units_Settings(nullptr); }
    std::string Guardado(char const* seccion, char const* clave) {
      DString t;
      return almacen->GetPrivateProfileString2(t, seccion, clave) ? t.c_str() : "<none>";
    }
  };
  {
    Programa p(nombre);
    // Stored before the first query of a unit, because the settings read the store on first use.
    // The number is an offset from the family's base: 20 + 3 is unit 23.
    p.almacen->WritePrivateProfileString2("Units", "Unidad_Velocidad", "3");
    p.almacen->WritePrivateProfileString2("Mapa", "Resolucion_Pant_mmPIX", "0.25");
    EXPECT_EQ(u_.Unidad_Por_Defecto(1), 11) << "-1 is the default unit";
    EXPECT_EQ(u_.Unidad_Por_Defecto(3), 23) << "stored 3 is kt";
    u_.Cambia_Default_Unit(13, 81);
    // 1000 pixels-to-scale at 0.25 mm each make 0.25 m per pixel; with the 0.48 default the answer
    // would be 0.48.
    EXPECT_NEAR(u_.Convierte_a_Metrico(1000.0, 13), 0.25, 1e-9) << "unit 81 reads the stored resolution";
    u_.Cambia_Default_Unit(1, 12);
    // Distances start at unit 10, so unit 12 is stored as 2. The check comes before Flush to show
    // that the change itself writes to the store.
    EXPECT_EQ(p.Guardado("Units", "Unidad_Distancia"), "2") << "written at once, as unit minus base";
    // The second run opens the same file with a new store object, so the choices have to be in the
    // file by then.
    p.almacen->Flush();
  }
  // Unbound, the engine's own settings answer again; the store's choices are not theirs.
  EXPECT_EQ(u_.Unidad_Por_Defecto(3), 21);
  {
    Programa p(nombre);
    EXPECT_EQ(u_.Unidad_Por_Defecto(1), 12) << "kept across a restart";
    EXPECT_EQ(u_.Unidad_Por_Defecto(3), 23);
    EXPECT_EQ(u_.Unidad_Por_Defecto(13), 81);
  }
  std::remove(ruta.c_str());
  // Clears a backup beside the settings file too. Removing a file that does not exist merely
  // returns an error, which is ignored here.
  std::remove((ruta + ".BAK").c_str());
}

TEST_F(UnidadesTest, NamesAndRecognition) {
  // The literal is split because a hex escape takes every hex digit that follows, and C and F are
  // hex digits: written together, the escape would swallow the letter.
  EXPECT_STREQ(u_.Nombre_Unidad(30, false), "\xC2\xBA" "C");
  EXPECT_STREQ(u_.Nombre_Unidad(31, false), "\xC2\xBA" "F");
  // The scale unit has a name only when the second argument is true. The recognition loop below
  // passes true for that reason.
  EXPECT_STREQ(u_.Nombre_Unidad(81, true), "1:XXX.XXX");
  EXPECT_STREQ(u_.Nombre_Unidad(81, false), "");
  EXPECT_STREQ(u_.Nombre_Unidad(22, false), "MPH");
  EXPECT_STREQ(u_.Nombre_Unidad(70, false), "");
  // An unknown unit gives an empty string and not null; EXPECT_STREQ tells the two apart.
  EXPECT_STREQ(u_.Nombre_Unidad(999, false), "");
  EXPECT_STREQ(u_.Nombre_Unidad(0, false), "");
  // Naming by magnitude goes through the user's unit: altitude has 10 by default, hence "m".
  EXPECT_STREQ(u_.Nombre_Unidad_Mag(2), "m");
  EXPECT_STREQ(u_.Nombre_Unidad_Mag(35), "hP");

  // Every recognised name leads back to its unit.
  int const recognised[] = {10, 11, 12, 13, 14, 15, 20, 21, 22, 23, 24, 25, 26, 27, 30, 31, 32, 40, 41,
                            50, 51, 52, 71, 80, 81, 82, 110, 111, 112, 130, 131, 132, 133, 134, 135, 140, 160, 161};
  // Holds only while no two units in this list share a name, since the search has nothing but the
  // text to go by.
  for (int unit : recognised) EXPECT_EQ(u_.Busca_Unidad(u_.Nombre_Unidad(unit, true)), unit) << unit;
  // Matching is exact: "KM" fails on case and "km " on its trailing blank. The answer for no match
  // is 0, for an empty or null name as well.
  for (char const* name : {"cm/s2", "W", "s", "min", "h", "Mb", "", "KM", "km ", "parsec"})
    EXPECT_EQ(u_.Busca_Unidad(name), 0) << name;
  EXPECT_EQ(u_.Busca_Unidad(nullptr), 0);

  // Copies keep the temperature names.
  TUnidades copia(u_);
  TUnidades asignada;
  asignada = copia;
  EXPECT_STREQ(asignada.Nombre_Unidad(30, false), "\xC2\xBA" "C");
  EXPECT_STREQ(Unidades_Engine().Nombre_Unidad(31, false), "\xC2\xBA" "F");
}

// The order of the entries matters and is not numeric: distances begin with km and put metres
// fourth. Some convertible units are not offered, such as 15 for distance, 20 for speed and 53 for
// acceleration. Both overloads must give the same order, so that an index into the names also fits
// the units.
TEST_F(UnidadesTest, UnitsOfferedInLists) {
  struct Row {
    int mag;
    std::vector<int> units;
    char const* names;
  } const rows[] = {
      {1, {11, 12, 13, 10, 14}, "km,Mi,nm,m,ft"},
      {2, {10, 14}, "m,ft"},
      {3, {21, 22, 23, 27}, "km/h,MPH,kt,min/km"},
      {4, {20, 24, 25, 26}, "m/s,ft/min,m/min,m/h"},
      {5, {30, 31, 32}, "\xC2\xBA" "C,\xC2\xBA" "F,K"},
      {6, {40, 41}, "\xC2\xBA" ",rad"},
      {7, {50, 51, 52}, "m/s2,g,km/h/s"},
      {8, {11, 12, 13, 10, 14}, "km,Mi,nm,m,ft"},
      {13, {80, 81, 82}, "m/pixel,1:XXX.XXX,pixel/m"},
      {17, {110, 111, 112}, "m2,hect,km2"},
      {23, {130, 131, 132, 133, 134, 135}, "J,KJ,cal,Kcal,MJ,KWh"},
      {24, {140}, "Kg"},
      {35, {160, 161}, "Pa,hP"},
      {9, {}, ""},
      {99, {}, ""},
  };
  for (auto const& row : rows) {
    SCOPED_TRACE(row.mag);
    Vector<TEnumUnidades> units(2, 2);
    // An entry already in the list must be gone afterwards; a fill that merely appended would fail
    // the count.
    TEnumUnidades const stale = 5;
    units.Add(&stale);
    u_.Rellena_Lista_Combo(units, row.mag);
    // Stops the test on a wrong count, so the loop below cannot index past the end of the list.
    ASSERT_EQ(units.Count(), static_cast<int32_t>(row.units.size()));
    for (size_t i = 0; i < row.units.size(); ++i) EXPECT_EQ(units[static_cast<int32_t>(i)], row.units[i]);

    Vector<DString> names(2, 2);
    DString const old("old");
    names.Add(&old);
    u_.Rellena_Lista_Combo(names, row.mag);
    std::string joined;
    for (int32_t i = 0; i < names.Count(); ++i) joined += std::string(i ? "," : "") + names[i].c_str();
    EXPECT_EQ(joined, row.names);
  }
}

// The result is in the user's unit, not the metric one: with km chosen, "300m" reads as 0.3 and "2
// Mi" as 3.218688; with Celsius, "300K" is 26.85. Text without a number gives 0, which cannot be
// told from a typed 0.
TEST_F(UnidadesTest, ReadingValuesWithUnits) {
  struct Row {
    int mag;
    char const* text;
    double expected, tol;
  } const rows[] = {
      {1, "12.5 km", 12.5, 1e-12},
      {1, "300m", 0.3, 1e-12},
      {1, "2 Mi", 3.218688, 1e-12},
      {1, "7 parsecs", 7.0, 0.0},     // not a unit: the number as it stands
      {1, "12 km/h", 12.0, 0.0},      // a unit of another magnitude is no unit of a distance
      {1, "-3\tkm", -3.0, 0.0},
      {1, "1 0 0 0 m", 1.0, 1e-12},   // the number stops at the first blank; "000m" names no unit
      {1, "", 0.0, 0.0},
      {1, "km", 0.0, 0.0},
      {5, "300K", 26.85, 1e-12},
      {3, "10 min/km", 6.0, 1e-12},
      {6, "3.1415926535897931rad", 180.0, 1e-9},
  };
  for (auto const& row : rows) EXPECT_NEAR(u_.Lee_String_Unit(row.mag, row.text), row.expected, row.tol) << row.text;
  EXPECT_EQ(u_.Lee_String_Unit(1, nullptr), 0.0);
  // A suffix far longer than the names of the units must be treated like any other unknown unit,
  // leaving the number 5.
  std::string largo = "5 " + std::string(200, 'x');
  EXPECT_EQ(u_.Lee_String_Unit(1, largo.c_str()), 5.0);
}

// The decimals follow the chosen unit as well as the magnitude: short distance shows 1 in metres
// but 3 once km is chosen, while altitude stays at 0 in feet. Of the magnitudes in the table, only
// angles ask for a fixed number of digits, 3.
TEST_F(UnidadesTest, DisplayDigitsAndMagnitudeTables) {
  struct Row {
    int mag, decimals, digits;
  } const rows[] = {{1, 3, 0}, {2, 0, 0}, {8, 1, 0}, {3, 1, 0}, {4, 0, 0}, {5, 0, 0}, {6, 0, 3}, {7, 2, 0},
                    {12, 1, 0}, {13, 0, 0}, {15, 1, 0}, {17, 1, 0}, {21, 2, 0}, {35, 0, 0}, {0, 1, 0}};
  for (auto const& row : rows) {
    EXPECT_EQ(u_.Decimales_Display(row.mag), row.decimals) << row.mag;
    EXPECT_EQ(u_.Cifras_Display(row.mag), row.digits) << row.mag;
  }
  u_.Cambia_Default_Unit(2, 14);
  EXPECT_EQ(u_.Decimales_Display(2), 0);
  u_.Cambia_Default_Unit(8, 11);
  EXPECT_EQ(u_.Decimales_Display(8), 3);

  // These units are independent of the user's: acceleration gives 53 although its default is 50,
  // and temperature gives kelvin. Magnitude 13 has none and answers 0.
  struct Igc {
    int mag, igc;
  } const igc[] = {{1, 11}, {8, 11}, {3, 21}, {6, 40}, {7, 53}, {2, 10}, {4, 20}, {5, 32}, {15, 100}, {13, 0}};
  for (auto const& row : igc) EXPECT_EQ(TUnidades::Unidad_Standard_IGC(row.mag), row.igc) << row.mag;
  // Runs past both ends of the magnitudes used here, so a negative or high number must answer
  // false too.
  for (int m = -1; m <= 45; ++m)
    EXPECT_EQ(TUnidades::IsMagnitudeString(m), m == 0 || m == 28 || m == 29 || m == 32) << m;
}

TEST_F(UnidadesTest, SuitableLengthsAndRounding) {
  // With corta set, the short unit is used up to 2.1 of the distance unit: 1500 m stays in metres,
  // 2200 m is 2.2 km and stays in km. Mode 1 rounds the value itself to a step such as 1.5, 2, 3
  // or 7.5. Mode 0 leaves the value alone and cuts the text to four digits without rounding, so
  // 1.23456 reads "1.234" and not "1.235".
  struct Row {
    char const* what;
    double metres;
    int dist_unit, short_unit;
    bool corta;
    int mode;
    double value;
    int unit;
    char const* text;
  } const rows[] = {
      {"1500 m rounds to 1.5 km", 1500.0, 11, 10, false, 1, 1.5, 11, "1.5 km"},
      {"1800 m rounds to 2 km", 1800.0, 11, 10, false, 1, 2.0, 11, "2 km"},
      {"short distances in metres", 1500.0, 11, 10, true, 1, 1500.0, 10, "1500 m"},
      {"above 2.1 the distance unit stays", 2200.0, 11, 10, true, 1, 2.0, 11, "2 km"},
      {"four digits: no decimals for 1234.5678 km", 1234567.8, 11, 10, false, 0, 1234.5678, 11, "1234 km"},
      {"four digits: three decimals for 1.23456 km", 1234.56, 11, 10, false, 0, 1.23456, 11, "1.234 km"},
      {"the rounding table", 3900.0, 11, 10, false, 1, 3.0, 11, "3 km"},
      {"7.5 keeps its decimal", 8000.0, 11, 10, false, 1, 7.5, 11, "7.5 km"},
      {"75 needs none", 80000.0, 11, 10, false, 1, 75.0, 11, "75 km"},
      {"up to the next decade", 9000.0, 11, 10, false, 1, 10.0, 11, "10 km"},
      {"below one unit, within its own decade", 300.0, 11, 10, false, 1, 0.3, 11, "0.3 km"},
      {"0.015", 16.0, 11, 10, false, 1, 0.015, 11, "0.015 km"},
      {"0.095 rounds up a decade to 0.1", 95.0, 11, 10, false, 1, 0.1, 11, "0.1 km"},
      {"the sign is kept", -1500.0, 11, 10, false, 1, -1.5, 11, "-1.5 km"},
      {"miles", 1609.344 * 3, 12, 14, true, 1, 3.0, 12, "3 Mi"},
      {"short distance in feet", 304.8, 12, 14, true, 1, 1000.0, 14, "1000 ft"},
      {"nothing to round", 0.0, 11, 10, false, 1, 0.0, 11, "0 km"},
  };
  for (auto const& row : rows) {
    SCOPED_TRACE(row.what);
    u_.Cambia_Default_Unit(1, row.dist_unit);
    u_.Cambia_Default_Unit(8, row.short_unit);
    double v = row.metres;
    // The unit and the text start with values no row expects, so an output left unwritten fails. v
    // goes in as metres and comes back in the chosen unit.
    int unit = -1;
    DString text("old");
    u_.Convierte_a_Longitud_Oportuna(v, unit, text, row.corta, row.mode, true);
    EXPECT_NEAR(v, row.value, std::fabs(row.value) * 1e-12);
    EXPECT_EQ(unit, row.unit);
    EXPECT_STREQ(text.c_str(), row.text);
    // Without the unit name the number stands alone.
    double w = row.metres;
    DString bare;
    u_.Convierte_a_Longitud_Oportuna(w, unit, bare, row.corta, row.mode, false);
    // Adding the blank and the unit name by hand must rebuild the full text, so the flag may
    // affect nothing but the suffix.
    EXPECT_EQ(std::string(bare.c_str()) + " " + u_.Nombre_Unidad(unit, false), row.text);
  }
}

}  // namespace

// The same object u is asked before and after the load, which shows that the name is looked up on
// each call and not fixed at construction. Until then a built-in name serves, the ordinal sign
// U+00BA; the language file supplies the true degree sign U+00B0.
TEST(UnidadesIdioma, TheDegreeUnitIsNamedByTheLanguageFileOnceItIsLoaded) {
  quorv_test::IdiomaGlobal restaura;
  TUnidades u;
  EXPECT_STREQ(u.Nombre_Unidad(40, false), "\xC2\xBA");
  // Puts a copy of the language file in the temporary directory before Init2 runs; if the copy
  // fails, the checks after it would mean nothing, hence the ASSERT.
  ASSERT_TRUE(quorv_test::WriteFileBytes(quorv_test::TempDir() + "/idioma.def",
                                         quorv_test::ReadFileBytes(std::string(QUORV_DATA_SOURCE_DIR) + "/idioma.def")));
  DString error;
  ASSERT_TRUE(TIdiomaDefGPS::Global().Init2(0, error)) << error.c_str();
  // Ties the name to the text entry it comes from, while the next line pins its bytes; together
  // they show that the entry was loaded and that it differs from the built-in name.
  EXPECT_STREQ(u.Nombre_Unidad(40, false), TIdiomaDefGPS::Texto('E', 97).c_str());
  EXPECT_STREQ(u.Nombre_Unidad(40, false), "\xC2\xB0");
}
