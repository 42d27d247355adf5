/*
 * Tests how a polar is read from and written to its text file, how a curve is fitted to its
 * points, and how new names and the default polar are found. Fichero turns points into text, the
 * fixture's Lee writes that text and reads it into a TPolar, and the fitted values are compared
 * with numpy's or with closed formulas. Each test has a folder of its own, but the polars folder,
 * the configuration, the default polar and the name counter are shared, so the tests that touch
 * them clean up or allow for earlier use.
 */
#include "engine/navigation/polar.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "engine/base/idioma_def_gps.h"
#include "engine/facade/config.h"
#include "tests/support/nombre_fitx.h"
#include "tests/support/test_env.h"

namespace {

constexpr char kPython[] = "/usr/bin/python3";
// The lines of "DivizADI" that name a file that does not open, or cannot be created.
constexpr int kLineaNoAbre = 50;
constexpr int kLineaNoCrea = 51;

// One Point line of the file: speed, sink and enabled flag, in that order. Sink counts positive
// downwards, which is why the fits work on its negative.
struct Punto {
  double v;
  double s;
  int activo;
};

// With 17 significant digits a double comes back from the text unchanged, so tests can compare a
// read value such as 8.33 with EXPECT_EQ.
std::string Fichero(std::vector<Punto> const& puntos) {
  std::ostringstream o;
  o.precision(17);
  o << "version=1\r\n";
  for (Punto const& p : puntos) o << "Point=" << p.v << "," << p.s << "," << p.activo << "\r\n";
  return o.str();
}

// numpy's least-squares parabola of the negated sink over the speed: a, b, c.
std::vector<double> Polyfit(std::vector<Punto> const& puntos) {
  // EXPECT and not ASSERT, because gtest's fatal checks need a function returning void. After a
  // failure the vector comes back short, so callers assert that it holds three values before using
  // them.
  EXPECT_EQ(access(kPython, X_OK), 0) << kPython << " (python3-numpy) is needed";
  std::string const dir = quorv_test::TempDir();
  std::string const script = dir + "/polyfit.py";
  std::string const salida = dir + "/polyfit.txt";
  std::ostringstream s;
  s.precision(17);
  s << "import numpy\nv=[";
  for (Punto const& p : puntos) s << p.v << ",";
  s << "]\ny=[";
  for (Punto const& p : puntos) s << -p.s << ",";
  // polyfit gives the highest power first, hence a, b, c. repr prints enough digits to restore
  // each double, which the 1e-9 comparisons rely on.
  s << "]\nfor c in numpy.polyfit(v, y, 2): print(repr(float(c)))\n";
  EXPECT_TRUE(quorv_test::WriteFileBytes(script, s.str()));
  EXPECT_EQ(quorv_test::RunCommand(std::string(kPython) + " " + script + " > " + salida), 0);
  std::vector<double> r;
  std::ifstream f(salida);
  double x = 0.0;
  while (f >> x) r.push_back(x);
  return r;
}

// The tolerance scales with the expected value: 1e-9 around 13 allows 1.3e-8, and an expected 0
// would demand equality. A NaN fails, since it compares false.
void Relativo(double valor, double esperado, double tolerancia, char const* que) {
  EXPECT_LE(std::fabs(valor - esperado), tolerancia * std::fabs(esperado)) << que << ": " << valor << " vs " << esperado;
}

class Polar : public ::testing::Test {
 protected:
  void SetUp() override {
    carpeta = quorv_test::NewTempSubdir(::testing::UnitTest::GetInstance()->current_test_info()->name());
    // This folder is common to the tests, and mkdir -p succeeds when an earlier one has already
    // made it. Files put here have to be removed by the test that wrote them.
    polares = quorv_test::TempDir() + "/polars";
    ASSERT_EQ(quorv_test::RunCommand("mkdir -p '" + polares + "'"), 0);
  }
  // The default polar belongs to the process, not to the fixture, so it is dropped here even when
  // a test stops halfway.
  void TearDown() override { Delete_Default_Polar(); }
  // Writes the bytes into the test's folder and reads them as a polar.
  bool Lee(TPolar& p, std::string const& nombre, std::string const& bytes, DString& error) {
    std::string const ruta = carpeta + "/" + nombre;
    EXPECT_TRUE(quorv_test::WriteFileBytes(ruta, bytes));
    return p.Lee(quorv_test::Nombre(ruta), error, nullptr);
  }
  // The state of a polar without a usable fit: no formula, and -1 in each derived value.
  static void Sin_Valores(TPolar const& p) {
    EXPECT_EQ(p.formula, nullptr);
    for (double d : {p.velocidad_descenso_minimo, p.velocidad_mejor_planeo, p.descenso_minimo, p.reservado,
                     p.planeo_maximo}) {
      EXPECT_EQ(d, -1.0);
    }
  }

  std::string carpeta;
  std::string polares;
};

// A paraglider's measured points, out of order, one of them disabled.
std::vector<Punto> const kMedidos = {{9.72, 1.16, 1}, {6.94, 1.31, 1}, {13.89, 2.04, 1},
                                     {8.33, 1.12, 0}, {11.11, 1.33, 1}, {12.5, 1.61, 1}};

TEST_F(Polar, ReadingAFile) {
  TPolar p;
  EXPECT_EQ(p.Tipo_Obj(), TipoObj_Polar);
  EXPECT_EQ(p.GetPadre(), nullptr);
  EXPECT_EQ(p.modelo, 1);
  EXPECT_EQ(p.valor_extra1, 1024.0);
  EXPECT_EQ(p.valor_extra2, 15.0);
  EXPECT_EQ(p.valor_extra3, 1500.0);
  DString error;
  ASSERT_TRUE(Lee(p, "medidos.pol", Fichero(kMedidos), error)) << error.c_str();
  ASSERT_EQ(p.puntos.Count(), 6);
  // Reading sorts by speed. The disabled 8.33 point is fourth in the file and must land at index 1
  // with its sink and flag still attached.
  for (int i = 1; i < 6; ++i) EXPECT_LT(p.puntos[i - 1].velocidad, p.puntos[i].velocidad);
  EXPECT_EQ(p.puntos[1].velocidad, 8.33);
  EXPECT_EQ(p.puntos[1].descenso, 1.12);
  EXPECT_EQ(p.puntos[1].activo, 0);
  EXPECT_EQ(p.puntos[0].activo, 1);
  EXPECT_NE(p.formula, nullptr);
  EXPECT_EQ(p.flags & TElementoGPS::kFlagVacio, 0u);

  struct Caso {
    char const* nombre;
    std::string bytes;
    int puntos;
  };
  // All these files read successfully but hold fewer than three points, too few for a parabola. In
  // the fourth, one line lacks its third value, one has no values and one is in lower case, so
  // just the 9,1.2,5 line counts. In the fifth, the blank line ends the reading after one point.
  std::vector<Caso> const casos = {
      {"two points", "version=1\r\nPoint=8,1.1,1\r\nPoint=10,1.2,1\r\n", 2},
      {"no point", "version=1\r\nOther=1,2,3\r\n", 0},
      {"an empty file", "", 0},
      {"short and unknown lines are passed over", "version=1\r\nPoint=8,1.1\r\nPoint\r\npoint=9,1,1\r\nPoint=9,1.2,5\r\n",
       1},
      {"nothing after the first empty line", "version=1\r\nPoint=8,1.1,1\r\n\r\nPoint=9,1,1\r\nPoint=10,1.2,1\r\n", 1},
  };
  for (Caso const& c : casos) {
    SCOPED_TRACE(c.nombre);
    // A new polar for each case, so that no points or values carry over from the one before.
    TPolar q;
    ASSERT_TRUE(Lee(q, "caso.pol", c.bytes, error)) << error.c_str();
    EXPECT_EQ(q.puntos.Count(), c.puntos);
    Sin_Valores(q);
  }
}

TEST_F(Polar, ABadPointFailsTheReadAndKeepsWhatThePolarHad) {
  TPolar p;
  DString error;
  ASSERT_TRUE(Lee(p, "bueno.pol", Fichero(kMedidos), error));
  double const planeo = p.planeo_maximo;
  // Unlike the short lines of the previous test, these have all their fields but one is not a
  // finite number: text, an empty field, nan, a semicolon inside the number, and 1e999, which
  // overflows a double.
  for (char const* linea : {"Point=8,abc,1", "Point=8,1.1,", "Point=nan,1,1", "Point=8;1,1.1,1", "Point=1e999,1,1"}) {
    SCOPED_TRACE(linea);
    error = "";
    // The bad line is the third, after a valid point. That point must not reach the polar either:
    // the count stays at 6, not 1 or 7.
    std::string const bytes = "version=1\r\nPoint=7,1.3,1\r\n" + std::string(linea) + "\r\n";
    EXPECT_FALSE(Lee(p, "malo.pol", bytes, error));
    EXPECT_NE(std::string(error.c_str()).find("malo.pol"), std::string::npos) << error.c_str();
    EXPECT_NE(std::string(error.c_str()).find("line 3"), std::string::npos) << error.c_str();
    EXPECT_EQ(p.puntos.Count(), 6);
    EXPECT_EQ(p.planeo_maximo, planeo);
  }
}

TEST_F(Polar, FoundInThePolarsFolderOrNamedInTheError) {
  ASSERT_TRUE(quorv_test::WriteFileBytes(polares + "/solo_aqui.pol", Fichero(kMedidos)));
  TPolar p;
  DString error;
  EXPECT_TRUE(p.Lee(TStringNomFitx("solo_aqui.pol"), error, nullptr)) << error.c_str();
  EXPECT_EQ(p.puntos.Count(), 6);
  // The folder in this path does not exist, so the file can only be found by its bare name in the
  // polars folder.
  EXPECT_TRUE(p.Lee(quorv_test::Nombre(carpeta + "/no_folder/solo_aqui.pol"), error, nullptr));

  TPolar q;
  EXPECT_FALSE(q.Lee(TStringNomFitx("ninguna.pol"), error, nullptr));
  // Built through the same message lookup, so that the check does not depend on the wording in
  // use.
  DString esperado(TIdiomaDefGPS::Formato('E', kLineaNoAbre, "s", "Cannot open file %s"));
  esperado.Sustituye("%s", "ninguna.pol");
  EXPECT_STREQ(error.c_str(), esperado.c_str());
  EXPECT_NE(std::string(error.c_str()).find("ninguna.pol"), std::string::npos);
  ::unlink((polares + "/solo_aqui.pol").c_str());
}

TEST_F(Polar, WrittenAndReadBack) {
  TPolar p;
  // The extra decimals show the rounding to six places: 7.1234564 is written as 7.123456 and
  // 12.0000009 as 12.000001. The negative sink and the disabled point must survive as well.
  for (Punto const& m : std::vector<Punto>{{7.1234564, 1.3000004, 1}, {9.5, -0.25, 0}, {12.0000009, 1.9, 1}}) {
    auto* q = new TPuntPolar;
    q->velocidad = m.v;
    q->descenso = m.s;
    q->activo = static_cast<uint8_t>(m.activo);
    p.puntos.Insert(q);
  }
  // Sets the empty flag and the modified mark, so that the checks after saving can see both
  // cleared.
  p.flags |= TElementoGPS::kFlagVacio;
  p.TeModifique();
  std::string const ruta = carpeta + "/escrito.pol";
  DString error;
  ASSERT_TRUE(p.GravateComo(quorv_test::Nombre(ruta), error, nullptr, nullptr)) << error.c_str();
  EXPECT_EQ(quorv_test::ReadFileBytes(ruta),
            "version=1\r\nPoint=7.123456,1.300000,1\r\nPoint=9.500000,-0.250000,0\r\nPoint=12.000001,1.900000,1\r\n");
  EXPECT_STREQ(p.nom.c_str(), quorv_test::Nombre(ruta).c_str());
  EXPECT_FALSE(p.Modificado());
  EXPECT_EQ(p.flags & TElementoGPS::kFlagVacio, 0u);
  TPolar r;
  ASSERT_TRUE(r.Lee(quorv_test::Nombre(ruta), error, nullptr));
  ASSERT_EQ(r.puntos.Count(), 3);
  for (int i = 0; i < 3; ++i) {
    // Half a unit of the sixth decimal is the most that rounding can take away.
    EXPECT_NEAR(r.puntos[i].velocidad, p.puntos[i].velocidad, 5e-7);
    EXPECT_NEAR(r.puntos[i].descenso, p.puntos[i].descenso, 5e-7);
    EXPECT_EQ(r.puntos[i].activo, p.puntos[i].activo);
  }
}

TEST_F(Polar, AFailedWriteNamesTheFileAndLeavesTheOldOne) {
  TPolar p;
  DString error;
  ASSERT_TRUE(Lee(p, "viejo.pol", Fichero(kMedidos), error));
  std::string const viejo = carpeta + "/viejo.pol";
  std::string const antes = quorv_test::ReadFileBytes(viejo);
  // Makes the polar differ from its file, so that a write which got through would show in the
  // final comparison of bytes.
  p.puntos.Delete_At(0);
  // A folder that does not exist; a target that is a folder; a safe save whose work file cannot be
  // made in place of a folder of that name.
  ASSERT_EQ(::mkdir((carpeta + "/carpeta.pol").c_str(), 0755), 0);
  ASSERT_EQ(::mkdir((viejo + ".$$$").c_str(), 0755), 0);
  // A folder with something in it cannot be removed by a plain remove or rmdir, so it stays in the
  // way of the work file.
  ASSERT_TRUE(quorv_test::WriteFileBytes(viejo + ".$$$/dentro", "x"));
  for (std::string const& destino : {carpeta + "/no/existe.pol", carpeta + "/carpeta.pol", viejo}) {
    SCOPED_TRACE(destino);
    error = "";
    TStringNomFitx const nombre = quorv_test::Nombre(destino);
    EXPECT_FALSE(p.GravateComo(nombre, error, nullptr, nullptr));
    DString esperado(TIdiomaDefGPS::Formato('E', kLineaNoCrea, "s", "Cannot create file %s"));
    esperado.Sustituye("%s", nombre.c_str());
    // rfind with position 0 tests for a prefix: the message must begin with the expected text and
    // may go on after it.
    EXPECT_EQ(std::string(error.c_str()).rfind(esperado.c_str(), 0), 0u) << error.c_str();
  }
  EXPECT_EQ(quorv_test::ReadFileBytes(viejo), antes);
}

TEST_F(Polar, ParabolaAgainstNumpy) {
  TPolar p;
  DString error;
  ASSERT_TRUE(Lee(p, "medidos.pol", Fichero(kMedidos), error));
  // numpy gets all six points, the disabled one included. Agreement to 1e-9 therefore also pins
  // that the fit uses disabled points.
  std::vector<double> const c = Polyfit(kMedidos);
  ASSERT_EQ(c.size(), 3u);
  auto const* f = dynamic_cast<TFormulaParabolica const*>(p.formula.get());
  ASSERT_NE(f, nullptr);
  Relativo(f->a, c[0], 1e-9, "a");
  Relativo(f->b, c[1], 1e-9, "b");
  Relativo(f->c, c[2], 1e-9, "c");
  // The vertex of the parabola, where its slope 2av + b is zero. The fitted y is the negated sink,
  // so the minimum sink compared below is a negative number here.
  double const v_min = -c[1] / (2.0 * c[0]);
  Relativo(p.velocidad_descenso_minimo, v_min, 1e-9, "minimum-sink speed");
  Relativo(p.descenso_minimo, c[0] * v_min * v_min + c[1] * v_min + c[2], 1e-9, "minimum sink");
  // The glide ratio v / (av² + bv + c) has its extreme where av² = c, which gives v = sqrt(c / a).
  // It has a real value only when c and a share their sign.
  double const v_planeo = std::sqrt(c[2] / c[0]);
  Relativo(p.velocidad_mejor_planeo, v_planeo, 1e-9, "best-glide speed");
  Relativo(p.planeo_maximo, v_planeo / (c[0] * v_planeo * v_planeo + c[1] * v_planeo + c[2]), 1e-9, "glide ratio");
  EXPECT_EQ(p.reservado, -1.0);
  // The formula's own operations.
  EXPECT_DOUBLE_EQ(f->Valor(10.0), f->a * 100.0 + f->b * 10.0 + f->c);
  double const x0 = 2.0;
  double const y = -1.5;
  // With a = 1, b = c = 0 and x0 = 0 this reduces to y, which explains the two literal checks
  // below: -1 has no real root and gives 0, while 4 gives 2.
  double const arg = x0 * x0 - (f->b * x0 - f->c - y) / f->a;
  EXPECT_DOUBLE_EQ(f->Resuelve(y, x0), arg >= 0.0 ? std::sqrt(arg) - x0 : 0.0);
  EXPECT_EQ(TFormulaParabolica(1.0, 0.0, 0.0).Resuelve(-1.0, 0.0), 0.0);  // the root of -1
  EXPECT_EQ(TFormulaParabolica(1.0, 0.0, 0.0).Resuelve(4.0, 0.0), 2.0);

  // With c / a negative (a sink below zero at speed 0) the minimum sink is kept, the
  // formula is not, and nothing of the earlier set stays.
  std::vector<Punto> const cruza = {{4.0, -0.38, 1}, {8.0, 0.2, 1}, {12.0, 1.38, 1}, {16.0, 3.2, 1}};
  // Read into the same polar on purpose: a value left from the first fit would fail the checks for
  // -1.
  ASSERT_TRUE(Lee(p, "cruza.pol", Fichero(cruza), error));
  std::vector<double> const k = Polyfit(cruza);
  ASSERT_EQ(k.size(), 3u);
  // Confirms through numpy that these points do give the case under test.
  ASSERT_LT(k[2] / k[0], 0.0);
  EXPECT_EQ(p.formula, nullptr);
  Relativo(p.velocidad_descenso_minimo, -k[1] / (2.0 * k[0]), 1e-9, "minimum-sink speed");
  EXPECT_EQ(p.velocidad_mejor_planeo, -1.0);
  EXPECT_EQ(p.planeo_maximo, -1.0);
}

TEST_F(Polar, ASingularFitStoresNothing) {
  struct Caso {
    char const* nombre;
    std::vector<Punto> puntos;
  };
  // A parabola needs three different speeds, so four points spread over two speeds are still not
  // enough. Points on a line fit with a = 0, which leaves no vertex to take the minimum sink from.
  std::vector<Caso> const casos = {
      {"one speed", {{10, 1, 1}, {10, 1.2, 1}, {10, 1.4, 1}}},
      {"two speeds", {{8, 1, 1}, {10, 1.2, 1}, {10, 1.4, 1}, {8, 1.1, 1}}},
      {"a straight line (a = 0)", {{8, 1.0, 1}, {10, 1.5, 1}, {12, 2.0, 1}}},
  };
  for (Caso const& c : casos) {
    SCOPED_TRACE(c.nombre);
    TPolar p;
    DString error;
    // The read itself succeeds and keeps the points; just the fitted values are absent.
    ASSERT_TRUE(Lee(p, "singular.pol", Fichero(c.puntos), error));
    EXPECT_EQ(p.puntos.Count(), static_cast<int>(c.puntos.size()));
    Sin_Valores(p);
  }
}

TEST_F(Polar, CubicModelRecoversItsCoefficients) {
  // sink = 0.00012·v³ + 48/v: the negated sink is the fitted y.
  double const a = -0.00012;
  double const b = -48.0;
  TPolar p;
  p.modelo = TPolar::kModeloCubica;
  // The points lie exactly on the curve, so the least-squares fit has to return a and b
  // themselves.
  for (double v : {6.0, 7.5, 9.0, 11.0, 13.0, 15.5}) {
    auto* q = new TPuntPolar;
    q->velocidad = v;
    q->descenso = -(a * v * v * v + b / v);
    p.puntos.Insert(q);
  }
  // Called by hand, because the points were inserted directly and not read from a file.
  p.Fit();
  auto const* f = dynamic_cast<TFormulaCubica const*>(p.formula.get());
  ASSERT_NE(f, nullptr);
  Relativo(f->a, a, 1e-9, "a");
  Relativo(f->b, b, 1e-9, "b");
  // The slope 3av² - b/v² is zero at v⁴ = b / (3a), about 19.1 here. The best glide falls at v⁴ =
  // b / a, about 25.1. Both lie beyond the fastest sample, 15.5.
  double const v_min = std::pow(b / (3.0 * a), 0.25);
  double const v_planeo = std::pow(b / a, 0.25);
  Relativo(p.velocidad_descenso_minimo, v_min, 1e-9, "minimum-sink speed");
  Relativo(p.velocidad_mejor_planeo, v_planeo, 1e-9, "best-glide speed");
  // For this model the minimum sink is stored as a positive number, while the glide ratio keeps
  // the negative sign of the curve.
  Relativo(p.descenso_minimo, std::fabs(a * std::pow(v_min, 3) + b / v_min), 1e-9, "minimum sink");
  Relativo(p.planeo_maximo, v_planeo / (a * std::pow(v_planeo, 3) + b / v_planeo), 1e-9, "glide ratio");
  // Close to zero speed b / v would be about -960000; the formula answers -100 instead.
  EXPECT_EQ(f->Valor(0.00005), -100.0);
  EXPECT_EQ(f->Resuelve(1.0, 10.0), 0.0);
}

TEST_F(Polar, NewNamesSkipThoseThatExist) {
  TPolar p;
  p.Set_Default_New_Name();
  std::string const primero = p.nom.c_str();
  EXPECT_NE(primero.find("polars\\polar"), std::string::npos) << primero;
  // The counter is process-wide: the names that follow are made to exist.
  size_t const punto = primero.rfind(".pol");
  // The last "polar" is the one in the file name, not the one in the folder "polars"; 5 is its
  // length. The number runs from there to ".pol".
  size_t const numero = primero.rfind("polar") + 5;
  int const n = std::stoi(primero.substr(numero, punto - numero));
  // If the first name was polar1, then polar2 to polar4 are made to exist and the second polar has
  // to be called polar5.
  for (int k = n + 1; k <= n + 3; ++k) {
    ASSERT_TRUE(quorv_test::WriteFileBytes(polares + "/polar" + std::to_string(k) + ".pol", "version=1\r\n"));
  }
  TPolar q;
  q.Set_Default_New_Name();
  std::string const segundo = q.nom.c_str();
  EXPECT_EQ(segundo.substr(segundo.rfind("\\") + 1), "polar" + std::to_string(n + 4) + ".pol") << segundo;
  for (int k = n + 1; k <= n + 3; ++k) ::unlink((polares + "/polar" + std::to_string(k) + ".pol").c_str());
}

TEST_F(Polar, TheDefaultPolar) {
  TConfig& c = TConfig::Global();
  // The configuration is global, so its value is copied here and put back at the end.
  DString const antes(c.Default_Polar.c_str());
  // With false the call reports just a polar that is already loaded; with true it loads the
  // configured one when there is none.
  EXPECT_EQ(GetDefaultPolar(false), nullptr);
  c.Default_Polar = "falta.pol";
  EXPECT_EQ(GetDefaultPolar(true), nullptr);
  EXPECT_EQ(GetDefaultPolar(false), nullptr);
  ASSERT_TRUE(quorv_test::WriteFileBytes(polares + "/defecto.pol", Fichero(kMedidos)));
  c.Default_Polar = "defecto.pol";
  // Naming a file that exists is not enough: nothing is loaded until a call with true.
  EXPECT_EQ(GetDefaultPolar(false), nullptr);
  TPolar* p = GetDefaultPolar(true);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->puntos.Count(), 6);
  // Both calls return the object already loaded. The test does not own it; Delete_Default_Polar
  // releases it, and p must not be used after that.
  EXPECT_EQ(GetDefaultPolar(false), p);
  EXPECT_EQ(GetDefaultPolar(true), p);
  Delete_Default_Polar();
  EXPECT_EQ(GetDefaultPolar(false), nullptr);
  c.Default_Polar = antes.c_str();
  EXPECT_STREQ(antes.c_str(), "sport2_paraglider.POL");
  ::unlink((polares + "/defecto.pol").c_str());
}

}  // namespace
