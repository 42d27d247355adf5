// The facade's language operations over the shipped language file of a started engine.

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "engine/base/idioma_def_gps.h"
#include "engine/facade/config.h"
#include "tests/facade/fachada_dobles.h"

namespace {

// Calls a started engine's language operations through the facade and compares the answers with
// fixed texts, the language table or each other. The fixture adds nothing to its base. One test
// runs a table of rows and then checks that no recorded viewer or document operation was reached.
// The other changes the configured language number and puts it back before checking.
class IdiomaFachada : public quorv_test::FachadaConDobles {};

// One row per operation and the text or number the application gets.
TEST_F(IdiomaFachada, OperationsAnswerFromTheLanguageTablesAndCodePages) {
  // Each row's answer is brought to text, so that texts, numbers and flags share one comparison.
  struct Caso {
    char const* nombre;
    std::function<std::string(TQuorvGPSEngineInterface&)> llamada;
    std::string respuesta;
  };
  using M = TQuorvGPSEngineInterface&;
  Caso const casos[] = {
      {"references replaced in place, other braces kept",
       [](M m) {
         // {R3} becomes "Free map" and {E1} becomes "QuorvGPS Tarvik", the text Get_Idioma_GPS(1)
         // gives below; {x} is no reference and stays.
         DString t("{R3} / {E1} {x}");
         m.Sustituye_Id_Idioma(t);
         return std::string(t.c_str());
       },
       "Free map / QuorvGPS Tarvik {x}"},
      {"the moving-map section", [](M m) { return std::string(m.Get_Idioma_Movingmap(2)); }, "Centre ahead"},
      {"a moving-map line the file lacks", [](M m) { return std::string(m.Get_Idioma_Movingmap(99999)); }, ""},
      {"the engine's own section", [](M m) { return std::string(m.Get_Idioma_GPS(1)); }, "QuorvGPS Tarvik"},
      {"an engine line the file lacks", [](M m) { return std::string(m.Get_Idioma_GPS(-4)); }, ""},
      {"the configured language's code", [](M m) { return std::string(m.NomCurtIdioma2()); }, "en"},
      {"the code page phase 0 took", [](M m) { return std::to_string(m.GetIdioma_Codepage()); }, "65001"},
      {"Hebrew and Arabic write right to left",
       [](M m) {
         return std::to_string(m.IsCodePage_RigtToLeft(1255)) + std::to_string(m.IsCodePage_RigtToLeft(1256));
       },
       "11"},
      {"UTF-8 and Latin-1 do not",
       [](M m) {
         return std::to_string(m.IsCodePage_RigtToLeft(65001)) + std::to_string(m.IsCodePage_RigtToLeft(28591));
       },
       "00"},
  };
  for (Caso const& c : casos) {
    SCOPED_TRACE(c.nombre);
    EXPECT_EQ(c.llamada(*motor_), c.respuesta);
  }
  EXPECT_TRUE(grabacion_.Toma().empty());
}

// The short name follows the configured language, so the application's per-language files are found.
TEST_F(IdiomaFachada, ShortNameFollowsTheConfiguredLanguage) {
  int32_t const antes = motor_->config->num_idioma;
  motor_->config->num_idioma = 1;
  std::string const espanol = motor_->NomCurtIdioma2();
  // Put back before the checks, because the last one asks for the short name again and needs the
  // starting language.
  motor_->config->num_idioma = antes;
  EXPECT_EQ(espanol, TIdiomaDefGPS::Language_Code(1));
  // The check above compares two answers of the engine and would also hold if both were "XX"; this
  // one rules that out.
  EXPECT_NE(espanol, "XX");
  EXPECT_NE(espanol, std::string(motor_->NomCurtIdioma2()));
}

}  // namespace
