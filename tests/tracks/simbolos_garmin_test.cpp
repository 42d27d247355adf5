/*
 * Checks the symbol look-ups that translate between names and the numbers or codes of several
 * devices and programs, all compared with the one table that Garmin_Symbol_Table returns. Edge
 * cases come first: unknown names, numbers out of range, null pointers and letter case. Whole code
 * lists are then run through the look-ups in both directions, and the table's rows are counted to
 * show that no further codes exist. The last tests cover placeholder rows, alternative names and
 * first use from several threads.
 */
#include "engine/tracks/simbolos_garmin.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace {

TEST(SimbolosGarmin, EdgeRows) {
  // 18 is also the answer for a name that isn't found, so it can't be taken as proof of a match.
  // Names compare exactly as spelled in the table, "Cementery" included.
  struct CasoId {
    char const* nombre;
    int32_t id;
  } const ids[] = {
      {"waypoint", 18}, {"Cementery", 8235}, {"Not a symbol", 18}, {"Navaid-Green-White", 27},
      {"Marina", 0},    {"GARMIN", 18},     {"Seaplane Base", 16402},
  };
  for (auto const& c : ids) EXPECT_EQ(Garmin_Symbol_Id(c.nombre), c.id) << c.nombre;

  // The two directions are not mirror images: "Marina" gives 0, yet 191 gives "Marina". A number
  // without a row gets a made-up name with one underscore, such as "_garminID9999", while 8192 has
  // a placeholder row whose name starts with two.
  struct CasoNombre {
    int32_t id;
    char const* nombre;
  } const nombres[] = {
      {8235, "Cementery"},         {181, "Residence 2"},      {9999, "_garminID9999"},
      {34, "Navaid-White-Green"},  {35, "Navaid-White-Red"},  {191, "Marina"},
      {16, "Red Square"},          {-1, "_garminID-1"},       {8192, "__8192"},
  };
  for (auto const& c : nombres) EXPECT_STREQ(Garmin_Symbol_Name(c.id).c_str(), c.nombre) << c.id;

  // A known alternative becomes the table's name; a name that matches no alternative comes back
  // unchanged, so callers get no sign of a failed look-up.
  EXPECT_STREQ(Symbol_Name_From_Alias("Geocache").c_str(), "Closed Box");
  EXPECT_STREQ(Symbol_Name_From_Alias("Flag, Blue").c_str(), "Blue Flag");
  EXPECT_STREQ(Symbol_Name_From_Alias("Campground").c_str(), "Campground");
  EXPECT_STREQ(Symbol_Name_From_Alias("Nothing like it").c_str(), "Nothing like it");

  // A symbol without a D103 number and an unknown name both give 0, which is also the number of
  // "Waypoint". In the other direction 0 to 15 are valid, and the values just outside, -1 and 16,
  // give an empty name.
  EXPECT_EQ(Garmin_Symbol_D103("Bell"), 0);
  EXPECT_EQ(Garmin_Symbol_D103("Unknown name"), 0);
  EXPECT_STREQ(Garmin_Symbol_Name_D103(9).c_str(), "Skull and Crossbones");
  EXPECT_TRUE(Garmin_Symbol_Name_D103(-1).IsEmpty());
  EXPECT_TRUE(Garmin_Symbol_Name_D103(16).IsEmpty());

  // A known symbol without an MLR code gives -1, but an unknown name gives 53, the code of
  // "Waypoint".
  EXPECT_EQ(MLR_Symbol_Code("Bell"), -1);
  EXPECT_EQ(MLR_Symbol_Code("Unknown name"), 53);
  // A row holding the code takes precedence over the character of that value: 66 is 'B' as a
  // character, but the row named "M" holds it. No row holds 90, so the character itself, "Z", is
  // the name. The same rule makes 255 a one-byte string, while 0 and 256 fall outside the range
  // and give nothing.
  EXPECT_STREQ(MLR_Symbol_Name(66).c_str(), "M");
  EXPECT_STREQ(MLR_Symbol_Name(90).c_str(), "Z");
  // -1 is the column's "none": it must not find the first row without an MLR code ("Marina").
  EXPECT_TRUE(MLR_Symbol_Name(-1).IsEmpty());
  EXPECT_TRUE(MLR_Symbol_Name(0).IsEmpty());
  EXPECT_TRUE(MLR_Symbol_Name(256).IsEmpty());
  EXPECT_STREQ(MLR_Symbol_Name(255).c_str(), "\xFF");

  // Looking up by name ignores case, as "cementery" shows, but looking up by code doesn't: "ai" is
  // found and "AI" is not.
  EXPECT_STREQ(Magellan_Symbol_Code("Bell").c_str(), "ai");
  EXPECT_STREQ(Magellan_Symbol_Code("cementery").c_str(), "m");
  EXPECT_TRUE(Magellan_Symbol_Name("AI").IsEmpty());
  EXPECT_STREQ(Magellan_Symbol_Name("ai").c_str(), "Waypoint");
  EXPECT_TRUE(Magellan_Symbol_Name(nullptr).IsEmpty());

  EXPECT_TRUE(Ozi_Symbol_Name(-1).IsEmpty());

  // Type names are case-sensitive, and 0 stands for both an unknown name and a null pointer.
  EXPECT_EQ(Course_Point_Type_Id("Summit"), 1);
  EXPECT_EQ(Course_Point_Type_Id("summit"), 0);
  EXPECT_EQ(Course_Point_Type_Id("Sprint"), 15);
  EXPECT_EQ(Course_Point_Type_Id("Hors Category"), 14);
  EXPECT_EQ(Course_Point_Type_Id(nullptr), 0);
}

// The column lists as devices and other programs define them, checked against the rows both ways:
// each pair answers through the look-ups, and no row holds a code the list does not have.
TEST(SimbolosGarmin, ColumnListsMatchTheRows) {
  VectorP<TGarminIcon> const& t = Garmin_Symbol_Table();
  ASSERT_EQ(t.Count(), 290);

  struct Par {
    char const* nombre;
    int32_t codigo;
  };
  Par const d103[] = {
      {"Marina", 6},      {"Fishing Area", 4},       {"Gas Station", 2},   {"Residence", 1},
      {"Skull and Crossbones", 9}, {"Waypoint", 0},  {"Ship Wreck", 7},    {"Boat Ramp", 5},
      {"Campground", 11}, {"Medical Facility", 14},  {"Danger Area", 9},   {"Car", 3},
      {"Hunting Area", 13}, {"Exit", 8},             {"Flag", 10},         {"Circle with X", 12},
      {"TrackBack Point", 15},
  };
  for (Par const& p : d103) {
    EXPECT_EQ(Garmin_Symbol_D103(p.nombre), p.codigo) << p.nombre;
    // Number 9 is held twice; the earlier row answers.
    char const* esperado = p.codigo == 9 ? "Skull and Crossbones" : p.nombre;
    EXPECT_STREQ(Garmin_Symbol_Name_D103(p.codigo).c_str(), esperado);
  }

  // The index is the Ozi number. The empty strings at 44 and 77 are numbers without a symbol, for
  // which the look-up must return an empty name; 117 is one past the end.
  char const* const ozi[117] = {
      "Airport", "Ball Park", "Bank", "Bar", "Beach", "Boat Ramp", "Bridge", "Building", "Campground",
      "Car", "Car Repair", "Cementery", "Church", "City (Large)", "City (Medium)", "City (Small)",
      "Civil", "Controlled Area", "Crossing", "Dam", "Skull and Crossbones", "Drinking Water",
      "Fast Food", "Fishing Area", "Forest", "Gas Station", "Ghost Town", "Glider Area", "Golf Course",
      "Heliport", "Lodgind", "Hunting Area", "Information", "Levee", "Man Overboard", "Marina",
      "Medical Facility", "Military", "Mine", "Oil Field", "Parachute Area", "Park", "Parking Area",
      "Picnic Area", "", "Private Field", "Residence", "Restaurant", "Restroom", "RV Park", "Scales",
      "Scenic Area", "School", "Seaplane Base", "Ship Wreck", "Shopping Center", "Short Tower",
      "Shower", "Skiing Area", "Soft Field", "Summit", "Swimming Area", "Tall Tower", "Telephone",
      "Toll Booth", "TrackBack Point", "Trail Head", "Truck Stop", "Tunnel", "Ultralight Area",
      "Waypoint", "Amusement Park", "Bell", "Bowling", "Car Rental", "Circle with X", "City (Capitol)",
      "", "Department Store", "diver down flag 1", "diver down flag 2", "Exit", "Fitness Center",
      "Flag", "Green Diamond", "Green Square", "Light", "Live Theater", "Horn", "Mile Marker",
      "Movie Theater", "Museum", "Navaid-Amber", "Navaid-Black", "Navaid-Blue", "Navaid-Green",
      "Navaid-Green-Red", "Navaid-Green-White", "Navaid-Orange", "Navaid-Red", "Navaid-Red-Green",
      "Navaid-Red-White", "Navaid-Violet", "Navaid-White", "Navaid-White-Green", "Navaid-White-Red",
      "Pharmacy", "Pizza", "Radio Beacon", "Red Diamond", "Red Square", "Restricted Area",
      "Danger Area", "Stadium", "White Bouy", "White Dot", "Zoo",
  };
  for (int32_t n = 0; n < 117; ++n) EXPECT_STREQ(Ozi_Symbol_Name(n).c_str(), ozi[n]) << n;
  EXPECT_TRUE(Ozi_Symbol_Name(117).IsEmpty());

  // The twenty codes are 48 to 57 and 65 to 74, each held once, so every pair can be checked in
  // both directions without a rule for duplicates.
  Par const mlr[] = {
      {"Waypoint", 53}, {"2", 50}, {"G", 51}, {"4", 52}, {"6", 54}, {"X", 55}, {"8", 56},
      {"9", 57},        {"0", 48}, {"1", 49}, {"A", 65}, {"M", 66}, {"C", 67}, {"P", 68},
      {"R", 69},        {"U", 70}, {"V", 71}, {"H", 72}, {"I", 73}, {"J", 74},
  };
  for (Par const& p : mlr) {
    EXPECT_EQ(MLR_Symbol_Code(p.nombre), p.codigo) << p.nombre;
    EXPECT_STREQ(MLR_Symbol_Name(p.codigo).c_str(), p.nombre);
  }

  // The pair for "d" is listed twice, so the 42 entries hold 41 different names. The count of rows
  // further down expects 42 as well.
  struct ParTexto {
    char const* nombre;
    char const* codigo;
  } const magellan[] = {
      {"Marina", "w"},       {"Bank", "g"},          {"Fishing Area", "s"}, {"Gas Station", "o"},
      {"Residence", "c"},    {"Restaurant", "ac"},   {"Waypoint", "ai"},    {"Ship Wreck", "ao"},
      {"Campground", "j"},   {"Restroom", "aj"},     {"Telephone", "y"},    {"Medical Facility", "l"},
      {"Scenic Area", "al"}, {"Danger Area", "z"},   {"Hunting Area", "ap"}, {"Lodgind", "r"},
      {"Golf Course", "q"},  {"Car Repair", "h"},    {"RV Park", "af"},     {"Building", "ab"},
      {"Cementery", "m"},    {"Airport", "e"},       {"a", "a"},            {"b", "b"},
      {"d", "d"},            {"d", "d"},             {"ramp", "k"},         {"i", "i"},
      {"n", "n"},            {"p", "p"},             {"t", "t"},            {"u", "u"},
      {"v", "v"},            {"x", "x"},             {"tree", "aa"},        {"factory", "ad"},
      {"diving", "ae"},      {"ag", "ag"},           {"binoculars", "ah"},  {"ak", "ak"},
      {"an", "an"},          {"am", "am"},
  };
  for (auto const& p : magellan) {
    EXPECT_STREQ(Magellan_Symbol_Code(p.nombre).c_str(), p.codigo) << p.nombre;
    EXPECT_STREQ(Magellan_Symbol_Name(p.codigo).c_str(), p.nombre);
  }

  // The other direction: the rows hold no code beyond the lists.
  int32_t con_d103 = 0, con_ozi = 0, con_mlr = 0, con_magellan = 0;
  // Each comparison adds 0 or 1. A negative number marks a missing code in the first three
  // columns, a null pointer in the Magellan one.
  for (int32_t i = 0; i < t.Count(); ++i) {
    con_d103 += t[i].d103_numero >= 0;
    con_ozi += t[i].ozi_numero >= 0;
    con_mlr += t[i].mlr_codigo >= 0;
    con_magellan += t[i].magellan_codigo != nullptr;
  }
  // 17 rows share 16 numbers because 9 is held twice. The 115 Ozi rows are the 117 list entries
  // less the two empty ones.
  EXPECT_EQ(con_d103, 17);
  EXPECT_EQ(con_ozi, 115);
  EXPECT_EQ(con_mlr, 20);
  EXPECT_EQ(con_magellan, 42);
}

TEST(SimbolosGarmin, PlaceholdersAndAlternativeNames) {
  VectorP<TGarminIcon> const& t = Garmin_Symbol_Table();
  int32_t const reservados[] = {8192, 8193, 8194, 8201, 8202, 8222, 8223, 8228, 8229,
                                8230, 8231, 8232, 8247, 8248, 8250, 8254, 16385, 16386,
                                16387, 16396, 16397, 16398, 16399, 16400, 16401};
  int32_t marcadores = 0;
  // Testing the first character before the second keeps an empty name from being read past its
  // terminator.
  for (int32_t i = 0; i < t.Count(); ++i) marcadores += t[i].nombre[0] == '_' && t[i].nombre[1] == '_';
  EXPECT_EQ(marcadores, 25);
  for (int32_t id : reservados) {
    // A placeholder's name is built from its number, so 8192 must give "__8192" and that name must
    // lead back to 8192.
    std::string const nombre = "__" + std::to_string(id);
    EXPECT_STREQ(Garmin_Symbol_Name(id).c_str(), nombre.c_str());
    EXPECT_EQ(Garmin_Symbol_Id(nombre.c_str()), id);
  }

  // Some alternatives differ only in punctuation ("Navaid, Amber"), some swap the word order
  // ("Diamond, Green" to "Green Diamond") and others are unrelated words ("Wrecker" to "Tow
  // Truck"). The right-hand names must match the table letter by letter, as with "Lodgind".
  // "Residence 2" has to come back as itself.
  struct Alternativa {
    char const* alternativo;
    char const* nombre;
  } const formas[] = {
      {"Navaid, Green/Red", "Navaid-Green-Red"},   {"Navaid, Amber", "Navaid-Amber"},
      {"Contact, Kung-Fu", "Contact-Kung-Fu"},     {"Letter C, Green", "Letter C-Green"},
      {"Number 0, Blue", "Number 0-Blue"},         {"Diamond, Green", "Green Diamond"},
      {"Rectangle, Blue", "Blue Rectangle"},       {"Pin, Red", "Red Booble"},
      {"Block, Green", "Green Cube"},              {"Dot, White", "White Dot"},
      {"Buoy, White", "White Bouy"},               {"Square, Green", "Green Square"},
      {"Square, Red", "Red Square"},               {"ShipWreck", "Ship Wreck"},
      {"Lodging", "Lodgind"},                      {"TracBack Point", "TrackBack Point"},
      {"Cemetery", "Cementery"},                   {"Police Station", "Police Office"},
      {"Ski Resort", "Snow Skiing"},               {"Wrecker", "Tow Truck"},
      {"Geocache Found", "Open Box"},              {"Bike Trial", "Bike"},
      {"Residence 2", "Residence 2"},
  };
  for (auto const& f : formas) {
    EXPECT_STREQ(Symbol_Name_From_Alias(f.alternativo).c_str(), f.nombre) << f.alternativo;
  }
  // The first "Green Square" and "Red Square" rows keep their own name; the later ones carry the
  // alternative, and an individual alternative replaces the name as a key.
  int32_t vistos = 0;
  for (int32_t i = 0; i < t.Count(); ++i) {
    CDString nombre(t[i].nombre);
    if (nombre == "Green Square" || nombre == "Red Square") {
      // This depends on row order: the first two matches (vistos 0 and 1) must have an alternative
      // equal to their name, the last two (2 and 3) a different one. Converting to std::string
      // compares the text instead of the pointers.
      EXPECT_EQ(std::string(t[i].alternativo) == t[i].nombre, vistos < 2) << t[i].nombre << " " << i;
      ++vistos;
    }
  }
  EXPECT_EQ(vistos, 4);
  EXPECT_STREQ(Symbol_Name_From_Alias("Ship Wreck").c_str(), "Ship Wreck");
}

TEST(SimbolosGarminThreads, FirstUsesAtOnceBuildTheTableOnce) {
  std::vector<std::thread> hilos;
  // Both vectors get their full size before a thread starts, and each thread writes just its own
  // slot, so the results need no lock. The index h is captured by value because the loop goes on
  // changing it.
  std::vector<int32_t> ids(8, 0);
  std::vector<int32_t> filas(8, 0);
  for (int32_t h = 0; h < 8; ++h) {
    hilos.emplace_back([h, &ids, &filas] {
      ids[static_cast<size_t>(h)] = Garmin_Symbol_Id("Cementery");
      filas[static_cast<size_t>(h)] = Garmin_Symbol_Table().Count();
    });
  }
  for (std::thread& h : hilos) h.join();
  for (int32_t h = 0; h < 8; ++h) {
    EXPECT_EQ(ids[static_cast<size_t>(h)], 8235);
    EXPECT_EQ(filas[static_cast<size_t>(h)], 290);
  }
}

}  // namespace
