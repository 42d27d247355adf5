#include "engine/graphics/font_ig.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

TEST(FontIGTest, StartsEmptyWithTheDescriptionFirst) {
  TFontIG font;
  LOGFONTW cero;
  std::memset(&cero, 0, sizeof(cero));
  EXPECT_EQ(std::memcmp(&font.lf, &cero, sizeof(cero)), 0);
  EXPECT_EQ(font.escala, 1.0f);
  EXPECT_FALSE(font.Tiene_Font());
  // Callers that see the object as a LOGFONTW read the description itself.
  EXPECT_EQ(static_cast<void*>(&font), static_cast<void*>(&font.lf));
}

// No system font is made yet (fonts come with the drawing back end), so this checks only that the
// description survives, each call is counted and no font is held afterwards; that an old font is
// dropped can be checked once fonts are made.
TEST(FontIGTest, RecreateKeepsTheDescriptionAndHoldsNoFont) {
  TFontIG font;
  font.lf.lfHeight = -12;
  font.lf.lfWeight = 700;
  std::memcpy(font.lf.lfFaceName, u"Tahoma", sizeof(u"Tahoma"));
  font.Recreate();
  font.Recreate();
  EXPECT_EQ(font.Recreaciones(), 2);
  EXPECT_FALSE(font.Tiene_Font());
  EXPECT_EQ(font.lf.lfHeight, -12);
  EXPECT_EQ(font.lf.lfWeight, 700);
  EXPECT_EQ(std::u16string(font.lf.lfFaceName), u"Tahoma");
}

}  // namespace
