#include "platform/file_names.h"

#include <gtest/gtest.h>

TEST(FileNames, ConvertsCodePageNamesToUtf8AndBack) {
  struct Case {
    int codepage;
    const char* name;
    const char* utf8;
  };
  const Case cases[] = {
      {1252, "Mapas\\Espa\xF1" "a.map", "Mapas\\Espa\xC3\xB1" "a.map"},
      {0, "caf\xE9", "caf\xC3\xA9"},                       // 0: the system ANSI code page
      {1252, "\x80", "\xE2\x82\xAC"},                     // euro sign
      {1251, "\xCC\xEE\xF1", "\xD0\x9C\xD0\xBE\xD1\x81"},  // Cyrillic
      {65001, "\xC3\xB1", "\xC3\xB1"},
      {28591, "\xFF", "\xC3\xBF"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(plat::NameToUtf8(c.name, c.codepage), c.utf8) << c.codepage;
    EXPECT_EQ(plat::NameFromUtf8(c.utf8, c.codepage), c.name) << c.codepage;
  }
}

TEST(FileNames, NeverLosesABytePassingOut) {
  // 0x81 is undefined in 1252: it stands for U+0081 rather than vanishing.
  EXPECT_EQ(plat::NameToUtf8("a\x81" "b", 1252), "a\xC2\x81" "b");
  // An unknown code page reads byte for character.
  EXPECT_EQ(plat::NameToUtf8("\xE9", 99999), "\xC3\xA9");
  // What a code page cannot hold comes back as '?'.
  EXPECT_EQ(plat::NameFromUtf8("x\xE6\x97\xA5y", 1252), "x?y");
  EXPECT_EQ(plat::NameFromUtf8("x\xFFy", 1252), "x?y");
  EXPECT_EQ(plat::NameFromUtf8("\xC3\xA9\xE6\x97\xA5", 99999), "\xE9?");
}
