/*
 * Checks the text that Leg_Info_Text appends for a leg between two points: the horizontal
 * distance, the distance along the slope and the bearing. The fixture puts the language file in
 * the temp folder and loads it before the text is made. The numbers are then read back out of the
 * text and compared within half a metre.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/base/idioma_def_gps.h"
#include "engine/facade/leg_info_text.h"
#include "engine/geo/punto_coord.h"
#include "tests/geo/entorno_geo.h"
#include "tests/support/idioma_global.h"
#include "tests/support/test_env.h"

namespace {

using geo_test::Punto;

class LegInfoText : public geo_test::ConDatums {
 protected:
  void SetUp() override {
    geo_test::ConDatums::SetUp();
    ASSERT_TRUE(quorv_test::WriteFileBytes(
        quorv_test::TempDir() + "/idioma.def",
        quorv_test::ReadFileBytes(std::string(QUORV_DATA_SOURCE_DIR) + "/idioma.def")));
    DString error;
    ASSERT_TRUE(TIdiomaDefGPS::Global().Init2(0, error)) << error.c_str();
  }
  static std::string Texto(TPuntoCoord const& a, TPuntoCoord const& b) {
    DString t("> ");
    Leg_Info_Text(a, b, t);
    return t.c_str();
  }
  // The number after the "= " of line `linea` (0-based).
  static double Numero_Linea(std::string const& texto, int linea) {
    size_t inicio = 0;
    for (int i = 0; i < linea; ++i) inicio = texto.find("\r\n", inicio) + 2;
    // The blank in "= " matters: the distances have it after the sign, the bearing does not.
    size_t const igual = texto.find("= ", inicio);
    return std::stod(texto.substr(igual + 2));
  }
  quorv_test::IdiomaGlobal restaura_;
};

TEST_F(LegInfoText, DistanceSlopeDistanceAndBearing) {
  TPuntoCoord const a = Punto(1.5, 42.5, 100.0f);
  // 1 km north along the meridian (1 degree of latitude is about 111.1 km here).
  TPuntoCoord const norte = Punto(1.5, 42.5 + 1000.0 / 111100.0, 100.0f);
  std::string const t = Texto(a, norte);
  ASSERT_EQ(t.compare(0, 2, "> "), 0) << "appended";
  std::string const lineas[] = {"Distance= ", "\r\nDistance= ", "\r\n"};
  size_t p = 0;
  for (std::string const& l : lineas) {
    p = t.find(l, p);
    ASSERT_NE(p, std::string::npos) << l << " in " << t;
  }
  // Due north is written as three digits, and the two bytes after them are the degree sign in
  // UTF-8.
  std::string const fin = "=000\xC2\xB0";
  ASSERT_GE(t.size(), fin.size());
  EXPECT_EQ(t.substr(t.size() - fin.size()), fin) << t;

  // The rows form a 3-4-5 triangle: 400 m along and 300 m up give 500 m of slope. The values -999
  // and -9999 stand for an unknown altitude and count as 0, so the difference is still 300.
  struct Caso {
    float alt_a, alt_b;
    double horizontal, pendiente;
  } const casos[] = {
      {100.0f, 400.0f, 400.0, 500.0},
      {-999.0f, 300.0f, 400.0, 500.0},   // no altitude at the start: 0
      {300.0f, -9999.0f, 400.0, 500.0},  // none at the end
      {250.0f, 250.0f, 400.0, 400.0},
  };
  for (auto const& c : casos) {
    SCOPED_TRACE(c.alt_b);
    TPuntoCoord const s = Punto(1.5, 42.5, c.alt_a);
    TPuntoCoord e = Punto(1.5, 42.5 + 400.0 / 111100.0, c.alt_b);
    // Exactly 400 m: scale the latitude step by what the engine measures.
    double const medido = s.Distance(e, 1);
    // Over so short a step distance grows in proportion to latitude, so one correction is enough:
    // a step measured as 399 m is stretched by 400/399.
    e = Punto(1.5, 42.5 + 400.0 / 111100.0 * 400.0 / medido, c.alt_b);
    ASSERT_NEAR(s.Distance(e, 1), 400.0, 0.05);
    std::string const texto = Texto(s, e);
    EXPECT_NEAR(Numero_Linea(texto, 0), c.horizontal, 0.5) << texto;
    EXPECT_NEAR(Numero_Linea(texto, 1), c.pendiente, 0.5) << texto;
  }
}

}  // namespace
