#include "engine/graphics/font_ig.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <string>

#include "engine/graphics/fuente_ft.h"
#include "engine/graphics/idc.h"
#include "tests/support/default_codepage.h"

namespace {

std::u16string Face(TFontIG const& f) { return std::u16string(f.lf.lfFaceName); }

TEST(FontIGTest, StartsEmptyWithTheDescriptionFirst) {
  TFontIG font;
  LOGFONTW cero;
  std::memset(&cero, 0, sizeof(cero));
  EXPECT_EQ(std::memcmp(&font.lf, &cero, sizeof(cero)), 0);
  EXPECT_EQ(font.DisplayScale(), 1);
  EXPECT_EQ(font.Factor(), 1.0f);
  EXPECT_FALSE(font.Creada());
  // Callers that see the object as a LOGFONTW read the description itself.
  EXPECT_EQ(static_cast<void*>(&font), static_cast<void*>(&font.lf));
  // No face described: nothing to make.
  font.Prepare(2.0f);
  EXPECT_FALSE(font.Creada());
}

TEST(FontIGTest, RecreateKeepsTheDescriptionAndDropsTheOldFont) {
  int const fuentes = IDC::num_fonts;
  TFontIG font;
  font.Recreate();  // nothing made yet: nothing to make again
  EXPECT_FALSE(font.Creada());
  font.Create("Tahoma", -12, 1, true, 1.0f);
  ASSERT_TRUE(font.Creada());
  EXPECT_EQ(IDC::num_fonts, fuentes + 1);
  EXPECT_EQ(font.Fuente()->Em26_6(), 12 * 64);
  font.lf.lfHeight = -20;
  font.Recreate();
  ASSERT_TRUE(font.Creada());
  EXPECT_EQ(IDC::num_fonts, fuentes + 1);  // the old font went
  EXPECT_EQ(font.Fuente()->Em26_6(), 20 * 64);
  EXPECT_EQ(font.lf.lfWeight, 700);
  EXPECT_EQ(Face(font), u"Tahoma");
  font.Delete();
  EXPECT_FALSE(font.Creada());
  EXPECT_EQ(IDC::num_fonts, fuentes);
}

// Height made = truncate((s - 1) x h x factor + h).
TEST(FontIGTest, HeightsAtDisplayScaleTwo) {
  struct Caso {
    int alto;
    float factor;
    int esperado;
  } const casos[] = {{11, 0.0f, 11}, {11, 0.5f, 16}, {14, 1.0f, 28}, {-13, 0.5f, -19}};
  for (Caso const& c : casos) {
    SCOPED_TRACE(c.esperado);
    TFontIG f;
    f.Create("Arial", c.alto, 2, false, c.factor);
    ASSERT_TRUE(f.Creada());
    EXPECT_EQ(f.DisplayScale(), 2);
    EXPECT_EQ(f.Handle()->width, c.esperado);
    if (c.esperado > 0) {
      EXPECT_NEAR(f.Fuente()->AltoCelda(), c.esperado, 1);
    }
    // Prepared again at the same scale: the same font; at another: made again.
    TObjetoGDI* const h = f.Handle();
    f.Prepare(2.9f);
    EXPECT_EQ(f.Handle(), h);
    f.Prepare(1.0f);
    EXPECT_EQ(f.Handle()->width, c.alto);
  }
}

// A height read from a skin or page text can be any int: one that no longer fits once scaled makes no
// font (it used to overflow the conversion), and the same description at scale 1 still makes one.
TEST(FontIGTest, AHeightThatDoesNotFitOnceScaledMakesNoFont) {
  for (int alto : {std::numeric_limits<int>::max(), std::numeric_limits<int>::min() + 1}) {
    SCOPED_TRACE(alto);
    TFontIG f;
    f.Create("Arial", alto, 3, false, 1.0f);
    EXPECT_FALSE(f.Creada());
    EXPECT_EQ(f.Handle(), nullptr);
  }
}

TEST(FontIGTest, CopiesOwnNothingUntilUsed) {
  int const fuentes = IDC::num_fonts;
  TFontIG a;
  a.Create("Arial", 12, 1, false, 1.0f);
  ASSERT_TRUE(a.Creada());
  {
    TFontIG b(a);
    EXPECT_FALSE(b.Creada());
    EXPECT_EQ(b.lf.lfHeight, 12);
    TFontIG c;
    c = a;
    EXPECT_FALSE(c.Creada());
    c.Prepare(1.0f);
    EXPECT_TRUE(c.Creada());
    EXPECT_NE(c.Handle(), a.Handle());
    a = a;
    EXPECT_TRUE(a.Creada());
  }
  EXPECT_TRUE(a.Creada());
  EXPECT_EQ(IDC::num_fonts, fuentes + 1);
}

TEST(FontIGTest, FaceNamesAreCutAndReplacedUnderTheJapaneseCodePage) {
  TFontIG f;
  f.Create("A face name that is longer than thirty-one characters", 10, 0, false, 1.0f);
  EXPECT_FALSE(f.Creada());  // scale 0: described only
  EXPECT_EQ(Face(f), u"A face name that is longer than");
  EXPECT_EQ(f.lf.lfCharSet, IDC::charset_idc);
  quorv_test::DefaultCodepage japones(932);
  f.Create("Arial", 10, 0, false, 1.0f);
  EXPECT_EQ(Face(f), u"MS Shell Dlg");
}

// Faces come from fontconfig: "Arial" is its metric-compatible face, unknown names the default.
TEST(FontIGTest, FacesFoundForTheirNames) {
  EXPECT_STREQ(TFuenteFT::Familia(u"Arial"), "Liberation Sans");
  EXPECT_STREQ(TFuenteFT::Familia(u"arial"), "Liberation Sans");
  EXPECT_STREQ(TFuenteFT::Familia(u""), "DejaVu Sans");
  TFontIG arial, otra;
  arial.Create("Arial", 14, 1, false, 1.0f);
  otra.Create("No Such Face Anywhere", 14, 1, false, 1.0f);
  ASSERT_TRUE(arial.Creada());
  ASSERT_TRUE(otra.Creada());
  EXPECT_NE(std::string(arial.Fuente()->Archivo()).find("LiberationSans-Regular"), std::string::npos);
  EXPECT_NE(std::string(otra.Fuente()->Archivo()).find("DejaVuSans.ttf"), std::string::npos);
  TFontIG negrita;
  negrita.Create("Arial", 14, 1, true, 1.0f);
  EXPECT_NE(std::string(negrita.Fuente()->Archivo()).find("LiberationSans-Bold"), std::string::npos);
}

}  // namespace
