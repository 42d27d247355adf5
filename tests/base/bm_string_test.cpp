#include "engine/base/bm_string.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "engine/base/dstring.h"

namespace {

// The reference: every position tried in turn over the folded, upper-cased text.
int Plain_Search(DString const& texto, char const* patron) {
  if (patron == nullptr || patron[0] == 0) return -1;
  return texto.strstrpos(patron, 0, false, true, true);
}

// ASCII-only reference, independent of the string's own folding: the search mode reads the
// apostrophe, hyphen and underscore as a space.
int Ascii_Reference(std::string texto, std::string const& patron) {
  for (char& c : texto) {
    if (c == '\'' || c == '-' || c == '_') c = ' ';
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
  }
  size_t p = texto.find(patron);
  return p == std::string::npos ? -1 : static_cast<int>(p);
}

}  // namespace

TEST(BMString, AgreesWithAPlainSearchOnRandomTexts) {
  std::mt19937 azar(20261221);
  // Small alphabets make repeats, partial matches and periodic patterns common, which is where shift
  // tables go wrong.
  std::string const alfabeto_texto = "abeAB -_'\xE9\xC9";
  std::string const alfabeto_patron = "ABE \xE9";
  int encontrados = 0;
  for (int vuelta = 0; vuelta < 5000; ++vuelta) {
    int n = std::uniform_int_distribution<int>(0, 40)(azar);
    int m = std::uniform_int_distribution<int>(1, 7)(azar);
    std::string texto;
    std::string patron;
    for (int i = 0; i < n; ++i) texto += alfabeto_texto[azar() % alfabeto_texto.size()];
    for (int i = 0; i < m; ++i) patron += alfabeto_patron[azar() % alfabeto_patron.size()];
    DString s(texto.c_str());
    BMString preparado(patron.c_str());
    int esperado = Plain_Search(s, patron.c_str());
    ASSERT_EQ(s.search(preparado), esperado) << "text [" << texto << "] pattern [" << patron << "]";
    ASSERT_EQ(s.search(patron.c_str()), esperado);
    if (texto.find_first_of("\xE9\xC9") == std::string::npos) {
      ASSERT_EQ(esperado, Ascii_Reference(texto, patron)) << texto << " / " << patron;
    }
    if (esperado >= 0) ++encontrados;
  }
  // The random cases must exercise both outcomes.
  EXPECT_GT(encontrados, 500);
  EXPECT_LT(encontrados, 4500);
}

TEST(BMString, OnePatternOverManyNames) {
  DString accentos("Pl\xE0" "ce Saint-Jean");
  accentos.SetCodepage(1252);
  EXPECT_EQ(accentos.search("PLACE SAINT"), 0);
  BMString patron("SAINT JEAN");
  struct Caso {
    char const* nombre;
    int esperado;
  } const casos[] = {
      {"Saint-Jean-de-Luz", 0},
      {"rue de Saint_Jean", 7},
      {"SAINTJEAN", -1},
      {"Saint Jea", -1},
      {"", -1},
  };
  for (auto const& c : casos) EXPECT_EQ(DString(c.nombre).search(patron), c.esperado) << c.nombre;
}

TEST(BMString, DegeneratePatterns) {
  EXPECT_EQ(DString("abc").search(""), -1);
  EXPECT_EQ(DString("abc").search(static_cast<char const*>(nullptr)), -1);
  EXPECT_EQ(DString().search("A"), -1);
  EXPECT_EQ(DString("AB").search("ABC"), -1);
  EXPECT_EQ(DString("ab").search("AB"), 0);
  BMString vacio("");
  EXPECT_EQ(vacio.Longitud(), 0);
  EXPECT_EQ(DString("x").search(vacio), -1);

  // Every byte value may appear in the text without reading outside the tables; 0x80 and 0x81 fold to
  // themselves in every code page.
  std::string todos;
  for (int b = 1; b < 256; ++b) todos += static_cast<char>(b);
  DString s(todos.c_str());
  EXPECT_EQ(s.search("\x80\x81"), 127);
  EXPECT_EQ(s.search("\x01\x02"), 0);
}
