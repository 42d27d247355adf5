/*
 * Pins down the small readers behind model values: a coordinate, a colour, a leading number and
 * the splitting of a value into fields. Each test walks a table of texts and compares what is
 * read, then most feed malformed texts and compare the message raised. The cases are independent
 * of one another and share no state beyond the helper that turns a raised error into a string.
 */
#include "engine/gl3d/notacion3di.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/base/error_texto.h"

namespace {

// Returns "" when nothing is raised, so a malformed text that reads quietly fails the comparison
// with the expected message.
std::string Error(void (*f)(char const*), char const* texto) {
  try {
    f(texto);
  } catch (TErrorTexto const& e) {
    return e.Texto();
  }
  return "";
}

TEST(Notacion3DiTest, CoordinatesReadThreePiecesUpToTheFirstBracket) {
  struct Caso {
    char const* texto;
    double x, y, z;
  };
  Caso const bien[] = {{"[1,2,3]", 1, 2, 3},
                       {"[-1.5,0.25,10]tail ] and more", -1.5, 0.25, 10},
                       {"[,,]", 0, 0, 0},
                       {"[ 7, -8 ,9.5 ]", 7, -8, 9.5}};
  for (Caso const& c : bien) {
    SCOPED_TRACE(c.texto);
    // Starts at 9 so that the zeros expected of "[,,]" must have been written, not left over.
    vector3D v(9, 9, 9);
    LeeCoord3Di(v, DString(c.texto));
    EXPECT_DOUBLE_EQ(v.x, c.x);
    EXPECT_DOUBLE_EQ(v.y, c.y);
    EXPECT_DOUBLE_EQ(v.z, c.z);
  }
  // A blank before the bracket, no closing bracket, two or four pieces, nothing at all.
  for (char const* mal : {" [1,2,3]", "[1,2,3", "[1,2]", "[1,2,3,4]", "", "(1,2,3)"}) {
    SCOPED_TRACE(mal);
    EXPECT_EQ(Error(+[](char const* t) {
                vector3D v;
                LeeCoord3Di(v, DString(t));
              }, mal),
              "Error reading coord");
  }
}

TEST(Notacion3DiTest, ColoursKeepTheLowByteOfEachIntegerUpToTheLastParenthesis) {
  struct Caso {
    char const* texto;
    uint32_t color;
  };
  // Everything up to the last ")" is inside: "30) (x" reads as 30.
  Caso const bien[] = {{"(255,0,0)", 0x0000FF},
                       {"(1,2,3)", 0x030201},
                       {"(256,257,-1)", 0xFF0100},
                       {"(10,20,30) (x)", 0x1E140A},
                       {"(10,20,30)x)", 0x1E140A}};
  for (Caso const& c : bien) {
    SCOPED_TRACE(c.texto);
    // The starting value has a non-zero top byte; the expected colours have none there, so the
    // read must replace the whole word. Red is the lowest byte: "(256,257,-1)" keeps 0, 1 and 255,
    // which gives 0xFF0100.
    TColorIG color(0x12345678);
    LeeColor3Di(color, DString(c.texto));
    EXPECT_EQ(color.color, c.color);
  }
  for (char const* mal : {"255,0,0", "(1,2)", "(1,2,3", " (1,2,3)", ""}) {
    SCOPED_TRACE(mal);
    EXPECT_EQ(Error(+[](char const* t) {
                TColorIG k;
                LeeColor3Di(k, DString(t));
              }, mal),
              "Error reading color");
  }
}

TEST(Notacion3DiTest, NumbersAndIntegersReadFromTheStartAndGiveZeroWithoutOne) {
  struct Caso {
    char const* texto;
    double numero, decimal;
    int entero;
  };
  // "1e3" tells the readers apart: the plain number stops at the "e" and gives 1, the decimal
  // takes the exponent and gives 1000. Integers drop the fraction towards zero and stop at the
  // limits of int instead of wrapping.
  Caso const casos[] = {
      {"2.5", 2.5, 2.5, 2},           {"-0.75abc", -0.75, -0.75, 0},   {"1e3", 1, 1000, 1},
      {"abc", 0, 0, 0},               {"", 0, 0, 0},                   {"12:4", 12, 12, 12},
      {"  3", 3, 3, 3},               {"2,5", 2, 2, 2},                {"99999999999", 99999999999.0, 99999999999.0, 2147483647},
      {"-99999999999", -99999999999.0, -99999999999.0, -2147483647 - 1}, {"inf", 0, 0, 0},
  };
  for (Caso const& c : casos) {
    SCOPED_TRACE(c.texto);
    DString const t(c.texto);
    EXPECT_DOUBLE_EQ(LeeNumero3Di(t), c.numero);
    EXPECT_DOUBLE_EQ(LeeDecimal3Di(t), c.decimal);
    EXPECT_EQ(LeeEntero3Di(t), c.entero);
  }
}

TEST(Notacion3DiTest, FieldsCountEmptyOnesButNotAFinalSeparatorAndTheLastTakesTheRest) {
  struct Caso {
    char const* texto;
    int maximo;
    std::vector<std::string> campos;
  };
  Caso const casos[] = {
      {"a:b:c", 3, {"a", "b", "c"}},
      {"a:b:", 3, {"a", "b"}},
      {"a:b::", 3, {"a", "b", ":"}},
      {"a::c", 3, {"a", "", "c"}},
      {"a::", 3, {"a", ""}},
      {"a:b:c:d:e", 4, {"a", "b", "c", "d:e"}},
      {"[0,0,0]|45", 2, {"[0,0,0]", "45"}},
      {"only", 3, {"only"}},
      {"", 2, {""}},
      {":", 3, {""}},
  };
  for (Caso const& c : casos) {
    SCOPED_TRACE(c.texto);
    Vector<DString> campos(0, 4);
    // The one row that holds a "|" is split there; its commas and brackets stay inside the field.
    char const separador = std::string(c.texto).find('|') != std::string::npos ? '|' : ':';
    // Stops the test on a wrong count, since the loop below indexes the expected fields by the
    // fields read.
    ASSERT_EQ(Campos3Di(DString(c.texto), separador, c.maximo, campos), static_cast<int>(c.campos.size()));
    for (int i = 0; i < campos.Count(); ++i) EXPECT_STREQ(campos[i].c_str(), c.campos[static_cast<size_t>(i)].c_str());
  }
  // An element's value must have exactly its count, a final ":" included.
  Vector<DString> campos(0, 4);
  CamposExactos3Di(DString("[0,0,0]:[1,1,1]:x"), 3, "Error reading Prism", campos);
  EXPECT_EQ(campos.Count(), 3);
  // The second text ends in a separator, which opens no third field, so it fails just as the first
  // does.
  for (char const* mal : {"[0,0,0]:[1,1,1]", "[0,0,0]:[1,1,1]:"}) {
    SCOPED_TRACE(mal);
    EXPECT_EQ(Error(+[](char const* t) {
                Vector<DString> c(0, 4);
                CamposExactos3Di(DString(t), 3, "Error reading Prism", c);
              }, mal),
              "Error reading Prism");
  }
}

}  // namespace
