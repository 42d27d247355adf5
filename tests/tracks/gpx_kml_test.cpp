/*
 * Pins down the small conversions behind GPX text: times in both directions, the attributes of the
 * root element, and the mapping of symbol numbers and foreign names to the engine's own names. The
 * cases work on strings and one element in memory, so they separate a conversion error from one in
 * loading or saving files.
 */
#include "engine/tracks/gpx_kml.h"

#include <gtest/gtest.h>

#include "engine/base/item_xml.h"
#include "engine/base/temps.h"
#include "engine/tracks/simbolos_garmin.h"

namespace {

TEST(GpxTime, TextAndParsing) {
  double const t = TTemps(2009, 3, 27, 10, 12, 45).Unix_Seconds();
  // t falls on a whole second, so the added 0.75 shows that the fraction is cut, not rounded:
  // 45.75 is still written as 45.
  EXPECT_STREQ(GPX_Time_Text(t + 0.75).c_str(), "2009-03-27T10:12:45Z");
  double const h = 3600.0;
  struct Caso {
    char const* texto;
    bool ok;
    // Unix seconds, compared only when ok is set. An offset is subtracted to reach UTC:
    // 10:12:45+02:00 is 08:12:45Z, hence t - 7200, and a fraction is dropped. Two-digit years turn
    // over after 50: 50 gives 2050, 51 gives 1951.
    double esperado;
  } const casos[] = {
      {"2009-03-27T10:12:45Z", true, t},
      {"2009-03-27T10:12:45", true, t},
      {"2009-03-27T10:12:45.5Z", true, t},
      {"2009-03-27T10:12:45.5+02:00", true, t - 2 * h},
      {"2009-03-27T10:12:45+0200", true, t - 2 * h},
      {"2009-03-27T10:12:45+02", true, t - 2 * h},
      {"2009-03-27T10:12:45-03:30", true, t + 3.5 * h},
      {"2009-03-27T23:30:00-01:00", true, TTemps(2009, 3, 28, 0, 30, 0).Unix_Seconds()},
      {"2009-03-27T10:12:45+14:00", true, t - 14 * h},
      {"09-03-27T10:12:45Z", true, t},
      {"50-01-01T00:00:00Z", true, TTemps(2050, 1, 1, 0, 0, 0).Unix_Seconds()},
      {"51-01-01T00:00:00Z", true, TTemps(1951, 1, 1, 0, 0, 0).Unix_Seconds()},
      {"2009-13-27T10:12:45Z", false, 0},
      {"2009-03-00T10:12:45Z", false, 0},
      {"2009-03-32T10:12:45Z", false, 0},
      {"2009-03-27T24:00:00Z", false, 0},
      {"2009-03-27T10:60:00Z", false, 0},
      {"2009-03-27T10:12:60Z", false, 0},
      {"2009-03-27T10:12:45+15:00", false, 0},
      {"2009-03-27T10:12:45+02:60", false, 0},
      {"2009-03-27T10:12:45+2", false, 0},
      {"2009-03-27T10:12", false, 0},
      {"", false, 0},
  };
  for (Caso const& c : casos) {
    double s = -1;
    EXPECT_EQ(GPX_Parse_Time(c.texto, s), c.ok) << c.texto;
    if (c.ok) {
      EXPECT_DOUBLE_EQ(s, c.esperado) << c.texto;
    }
  }
}

TEST(GpxTime, RootAttributesInOrder) {
  TItemXML raiz("gpx");
  GPX_Root_Attributes(raiz);
  // Attributes are held as children, so the index checks the order in which they were added.
  ASSERT_EQ(raiz.Num_Children(), 5);
  EXPECT_STREQ(raiz.Child(0).nombre.c_str(), "xmlns");
  EXPECT_STREQ(raiz.Child(1).valor.c_str(), "QuorvGPS");
  EXPECT_STREQ(raiz.Child(2).valor.c_str(), "1.1");
  EXPECT_STREQ(raiz.Child(4).nombre.c_str(), "xsi:schemaLocation");
}

TEST(SymbolNames, OziNumbersAndAliases) {
  EXPECT_STREQ(Ozi_Symbol_Name(0).c_str(), "Airport");
  EXPECT_STREQ(Ozi_Symbol_Name(70).c_str(), "Waypoint");
  EXPECT_STREQ(Ozi_Symbol_Name(116).c_str(), "Zoo");
  // A number without a name gives an empty string, and so does a negative one.
  EXPECT_TRUE(Ozi_Symbol_Name(44).IsEmpty());
  EXPECT_TRUE(Ozi_Symbol_Name(-1).IsEmpty());
  EXPECT_STREQ(Symbol_Name_From_Alias("Geocache").c_str(), "Closed Box");
  EXPECT_STREQ(Symbol_Name_From_Alias("Flag, Blue").c_str(), "Blue Flag");
  EXPECT_STREQ(Symbol_Name_From_Alias("campground").c_str(), "Campground");
  EXPECT_STREQ(Symbol_Name_From_Alias("Navaid, Green/Red").c_str(), "Navaid-Green-Red");
  EXPECT_STREQ(Symbol_Name_From_Alias("Square, Red").c_str(), "Red Square");
  EXPECT_STREQ(Symbol_Name_From_Alias("Pin, Blue").c_str(), "Blue Booble");
  // An unknown alias comes back unchanged.
  EXPECT_STREQ(Symbol_Name_From_Alias("Not a symbol").c_str(), "Not a symbol");
}

}  // namespace
