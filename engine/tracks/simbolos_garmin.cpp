// The symbol table rows that the exchange formats look names up in, in table order: the first
// matching row answers, which matters where a name or an alternative occurs twice.

#include "engine/tracks/simbolos_garmin.h"

#include "engine/base/code_pages.h"

namespace {

struct TSimboloOzi {
  int32_t numero;
  char const* nombre;
};

constexpr TSimboloOzi kSimbolosOzi[] = {
    {0, "Airport"},
    {1, "Ball Park"},
    {2, "Bank"},
    {3, "Bar"},
    {4, "Beach"},
    {5, "Boat Ramp"},
    {6, "Bridge"},
    {7, "Building"},
    {8, "Campground"},
    {9, "Car"},
    {10, "Car Repair"},
    {11, "Cementery"},
    {12, "Church"},
    {13, "City (Large)"},
    {14, "City (Medium)"},
    {15, "City (Small)"},
    {16, "Civil"},
    {17, "Controlled Area"},
    {18, "Crossing"},
    {19, "Dam"},
    {20, "Skull and Crossbones"},
    {21, "Drinking Water"},
    {22, "Fast Food"},
    {23, "Fishing Area"},
    {24, "Forest"},
    {25, "Gas Station"},
    {26, "Ghost Town"},
    {27, "Glider Area"},
    {28, "Golf Course"},
    {29, "Heliport"},
    {30, "Lodgind"},
    {31, "Hunting Area"},
    {32, "Information"},
    {33, "Levee"},
    {34, "Man Overboard"},
    {35, "Marina"},
    {36, "Medical Facility"},
    {37, "Military"},
    {38, "Mine"},
    {39, "Oil Field"},
    {40, "Parachute Area"},
    {41, "Park"},
    {42, "Parking Area"},
    {43, "Picnic Area"},
    {45, "Private Field"},
    {46, "Residence"},
    {47, "Restaurant"},
    {48, "Restroom"},
    {49, "RV Park"},
    {50, "Scales"},
    {51, "Scenic Area"},
    {52, "School"},
    {53, "Seaplane Base"},
    {54, "Ship Wreck"},
    {55, "Shopping Center"},
    {56, "Short Tower"},
    {57, "Shower"},
    {58, "Skiing Area"},
    {59, "Soft Field"},
    {60, "Summit"},
    {61, "Swimming Area"},
    {62, "Tall Tower"},
    {63, "Telephone"},
    {64, "Toll Booth"},
    {65, "TrackBack Point"},
    {66, "Trail Head"},
    {67, "Truck Stop"},
    {68, "Tunnel"},
    {69, "Ultralight Area"},
    {70, "Waypoint"},
    {71, "Amusement Park"},
    {72, "Bell"},
    {73, "Bowling"},
    {74, "Car Rental"},
    {75, "Circle with X"},
    {76, "City (Capitol)"},
    {78, "Department Store"},
    {79, "diver down flag 1"},
    {80, "diver down flag 2"},
    {81, "Exit"},
    {82, "Fitness Center"},
    {83, "Flag"},
    {84, "Green Diamond"},
    {85, "Green Square"},
    {86, "Light"},
    {87, "Live Theater"},
    {88, "Horn"},
    {89, "Mile Marker"},
    {90, "Movie Theater"},
    {91, "Museum"},
    {92, "Navaid-Amber"},
    {93, "Navaid-Black"},
    {94, "Navaid-Blue"},
    {95, "Navaid-Green"},
    {96, "Navaid-Green-Red"},
    {97, "Navaid-Green-White"},
    {98, "Navaid-Orange"},
    {99, "Navaid-Red"},
    {100, "Navaid-Red-Green"},
    {101, "Navaid-Red-White"},
    {102, "Navaid-Violet"},
    {103, "Navaid-White"},
    {104, "Navaid-White-Green"},
    {105, "Navaid-White-Red"},
    {106, "Pharmacy"},
    {107, "Pizza"},
    {108, "Radio Beacon"},
    {109, "Red Diamond"},
    {110, "Red Square"},
    {111, "Restricted Area"},
    {112, "Danger Area"},
    {113, "Stadium"},
    {114, "White Bouy"},
    {115, "White Dot"},
    {116, "Zoo"}
};

struct TSimboloAlias {
  char const* alternativo;
  char const* nombre;
};

// Every row's alternative name (the form other programs write) with the row's own name.
constexpr TSimboloAlias kSimbolosAlias[] = {
    {"Marina", "Marina"},
    {"Bell", "Bell"},
    {"Diamond, Green", "Green Diamond"},
    {"Diamond, Red", "Red Diamond"},
    {"diver down flag 1", "diver down flag 1"},
    {"diver down flag 2", "diver down flag 2"},
    {"Bank", "Bank"},
    {"Fishing Area", "Fishing Area"},
    {"Gas Station", "Gas Station"},
    {"Horn", "Horn"},
    {"Residence", "Residence"},
    {"Residence 2", "Residence 2"},
    {"Restaurant", "Restaurant"},
    {"Light", "Light"},
    {"Bar", "Bar"},
    {"Skull and Crossbones", "Skull and Crossbones"},
    {"Green Square", "Green Square"},
    {"Red Square", "Red Square"},
    {"Buoy, White", "White Bouy"},
    {"Waypoint", "Waypoint"},
    {"ShipWreck", "Ship Wreck"},
    {"Transparent", "Transparent"},
    {"Man Overboard", "Man Overboard"},
    {"Navaid, Amber", "Navaid-Amber"},
    {"Navaid, Black", "Navaid-Black"},
    {"Navaid, Blue", "Navaid-Blue"},
    {"Navaid, Green", "Navaid-Green"},
    {"Navaid, Green/Red", "Navaid-Green-Red"},
    {"Navaid, Green/White", "Navaid-Green-White"},
    {"Navaid, Orange", "Navaid-Orange"},
    {"Navaid, Red", "Navaid-Red"},
    {"Navaid, Red/Green", "Navaid-Red-Green"},
    {"Navaid, Red/White", "Navaid-Red-White"},
    {"Navaid, Violet", "Navaid-Violet"},
    {"Navaid, White", "Navaid-White"},
    {"Navaid, White/Green", "Navaid-White-Green"},
    {"Navaid, White/Red", "Navaid-White-Red"},
    {"Dot, White", "White Dot"},
    {"Radio Beacon", "Radio Beacon"},
    {"Boat Ramp", "Boat Ramp"},
    {"Campground", "Campground"},
    {"Restroom", "Restroom"},
    {"Shower", "Shower"},
    {"Drinking Water", "Drinking Water"},
    {"Telephone", "Telephone"},
    {"Medical Facility", "Medical Facility"},
    {"Information", "Information"},
    {"Parking Area", "Parking Area"},
    {"Park", "Park"},
    {"Picnic Area", "Picnic Area"},
    {"Scenic Area", "Scenic Area"},
    {"Skiing Area", "Skiing Area"},
    {"Swimming Area", "Swimming Area"},
    {"Dam", "Dam"},
    {"Controlled Area", "Controlled Area"},
    {"Danger Area", "Danger Area"},
    {"Restricted Area", "Restricted Area"},
    {"Null Symbol", "Null Symbol"},
    {"Ball Park", "Ball Park"},
    {"Car", "Car"},
    {"Hunting Area", "Hunting Area"},
    {"Shopping Center", "Shopping Center"},
    {"Lodging", "Lodgind"},
    {"Mine", "Mine"},
    {"Trail Head", "Trail Head"},
    {"Truck Stop", "Truck Stop"},
    {"Exit", "Exit"},
    {"Flag", "Flag"},
    {"Circle with X", "Circle with X"},
    {"__8192", "__8192"},
    {"__8193", "__8193"},
    {"__8194", "__8194"},
    {"Mile Marker", "Mile Marker"},
    {"TracBack Point", "TrackBack Point"},
    {"Golf Course", "Golf Course"},
    {"City (Small)", "City (Small)"},
    {"City (Medium)", "City (Medium)"},
    {"City (Large)", "City (Large)"},
    {"__8201", "__8201"},
    {"__8202", "__8202"},
    {"City (Capitol)", "City (Capitol)"},
    {"Amusement Park", "Amusement Park"},
    {"Bowling", "Bowling"},
    {"Car Rental", "Car Rental"},
    {"Car Repair", "Car Repair"},
    {"Fast Food", "Fast Food"},
    {"Fitness Center", "Fitness Center"},
    {"Movie Theater", "Movie Theater"},
    {"Museum", "Museum"},
    {"Pharmacy", "Pharmacy"},
    {"Pizza", "Pizza"},
    {"Post Office", "Post Office"},
    {"RV Park", "RV Park"},
    {"School", "School"},
    {"Stadium", "Stadium"},
    {"Department Store", "Department Store"},
    {"Zoo", "Zoo"},
    {"Convenience Store", "Convenience Store"},
    {"Live Theater", "Live Theater"},
    {"__8222", "__8222"},
    {"__8223", "__8223"},
    {"Scales", "Scales"},
    {"Toll Booth", "Toll Booth"},
    {"__8228", "__8228"},
    {"__8229", "__8229"},
    {"__8230", "__8230"},
    {"__8231", "__8231"},
    {"__8232", "__8232"},
    {"Bridge", "Bridge"},
    {"Building", "Building"},
    {"Cemetery", "Cementery"},
    {"Church", "Church"},
    {"Civil", "Civil"},
    {"Crossing", "Crossing"},
    {"Ghost Town", "Ghost Town"},
    {"Levee", "Levee"},
    {"Military", "Military"},
    {"Oil Field", "Oil Field"},
    {"Tunnel", "Tunnel"},
    {"Beach", "Beach"},
    {"Forest", "Forest"},
    {"Summit", "Summit"},
    {"__8247", "__8247"},
    {"__8248", "__8248"},
    {"Police Station", "Police Office"},
    {"__8250", "__8250"},
    {"Ski Resort", "Snow Skiing"},
    {"Ice Skating", "Ice Skating"},
    {"Wrecker", "Tow Truck"},
    {"__8254", "__8254"},
    {"Geocache", "Closed Box"},
    {"Geocache Found", "Open Box"},
    {"Flag, Blue", "Blue Flag"},
    {"Flag, Green", "Green Flag"},
    {"Flag, Red", "Red Flag"},
    {"Pin, Blue", "Blue Booble"},
    {"Pin, Green", "Green Booble"},
    {"Pin, Red", "Red Booble"},
    {"Block, Blue", "Blue Cube"},
    {"Block, Green", "Green Cube"},
    {"Block, Red", "Red Cube"},
    {"Bike Trial", "Bike"},
    {"Oval, Red", "Red Oval"},
    {"Oval, Green", "Green Oval"},
    {"Oval, Blue", "Blue Oval"},
    {"Triangle, Red", "Red Triangle"},
    {"Square, Red", "Red Square"},
    {"Rectangle, Red", "Red Rectangle"},
    {"Circle, Red", "Red Circle"},
    {"Triangle, Green", "Green Triangle"},
    {"Square, Green", "Green Square"},
    {"Rectangle, Green", "Green Rectangle"},
    {"Circle, Green", "Green Circle"},
    {"Triangle, Blue", "Blue Triangle"},
    {"Diamond, Blue", "Blue Diamond"},
    {"Square, Blue", "Blue Square"},
    {"Rectangle, Blue", "Blue Rectangle"},
    {"Circle, Blue", "Blue Circle"},
    {"Water Hydrant", "Water Hydrant"},
    {"Marina", "Marina"},
    {"Anchor Prohibited", "Anchor Prohibited"},
    {"Dock", "Dock"},
    {"Bait and Tackle", "Bait and Tackle"},
    {"Coast Guard", "Coast Guard"},
    {"Fishing Hot Spot Facility", "Fishing Hot Spot Facility"},
    {"Reef", "Reef"},
    {"Weed Bed", "Weed Bed"},
    {"Dropoff", "Dropoff"},
    {"Stump", "Stump"},
    {"Beacon", "Beacon"},
    {"Contact, Afro", "Contact-Afro"},
    {"Contact, Alien", "Contact-Alien"},
    {"Contact, Ball Cap", "Contact-Ball Cap"},
    {"Contact, Big Ears", "Contact-Big Ears"},
    {"Contact, Biker", "Contact-Biker"},
    {"Contact, Bug", "Contact-Bug"},
    {"Contact, Cat", "Contact-Cat"},
    {"Contact, Dog", "Contact-Dog"},
    {"Contact, Dreadlocks", "Contact-Dreadlocks"},
    {"Contact, Female1", "Contact-Female1"},
    {"Contact, Female2", "Contact-Female2"},
    {"Contact, Female3", "Contact-Female3"},
    {"Contact, Goatee", "Contact-Goatee"},
    {"Contact, Kung-Fu", "Contact-Kung-Fu"},
    {"Contact, Pig", "Contact-Pig"},
    {"Contact, Pirate", "Contact-Pirate"},
    {"Contact, Ranger", "Contact-Ranger"},
    {"Contact, Smiley", "Contact-Smiley"},
    {"Contact, Spike", "Contact-Spike"},
    {"Contact, Sumo", "Contact-Sumo"},
    {"Letter A, Red", "Letter A-Red"},
    {"Letter B, Red", "Letter B-Red"},
    {"Letter C, Red", "Letter C-Red"},
    {"Letter D, Red", "Letter D-Red"},
    {"Letter A, Blue", "Letter A-Blue"},
    {"Letter B, Blue", "Letter B-Blue"},
    {"Letter C, Blue", "Letter C-Blue"},
    {"Letter D, Blue", "Letter D-Blue"},
    {"Letter A, Green", "Letter A-Green"},
    {"Letter B, Green", "Letter B-Green"},
    {"Letter C, Green", "Letter C-Green"},
    {"Letter D, Green", "Letter D-Green"},
    {"Number 0, Red", "Number 0-Red"},
    {"Number 0, Green", "Number 0-Green"},
    {"Number 0, Blue", "Number 0-Blue"},
    {"Number 1, Red", "Number 1-Red"},
    {"Number 1, Green", "Number 1-Green"},
    {"Number 1, Blue", "Number 1-Blue"},
    {"Number 2, Red", "Number 2-Red"},
    {"Number 2, Green", "Number 2-Green"},
    {"Number 2, Blue", "Number 2-Blue"},
    {"Number 3, Red", "Number 3-Red"},
    {"Number 3, Green", "Number 3-Green"},
    {"Number 3, Blue", "Number 3-Blue"},
    {"Number 4, Red", "Number 4-Red"},
    {"Number 4, Green", "Number 4-Green"},
    {"Number 4, Blue", "Number 4-Blue"},
    {"Number 5, Red", "Number 5-Red"},
    {"Number 5, Green", "Number 5-Green"},
    {"Number 5, Blue", "Number 5-Blue"},
    {"Number 6, Red", "Number 6-Red"},
    {"Number 6, Green", "Number 6-Green"},
    {"Number 6, Blue", "Number 6-Blue"},
    {"Number 7, Red", "Number 7-Red"},
    {"Number 7, Green", "Number 7-Green"},
    {"Number 7, Blue", "Number 7-Blue"},
    {"Number 8, Red", "Number 8-Red"},
    {"Number 8, Green", "Number 8-Green"},
    {"Number 8, Blue", "Number 8-Blue"},
    {"Number 9, Red", "Number 9-Red"},
    {"Number 9, Green", "Number 9-Green"},
    {"Number 9, Blue", "Number 9-Blue"},
    {"Airport", "Airport"},
    {"__16385", "__16385"},
    {"__16386", "__16386"},
    {"__16387", "__16387"},
    {"Heliport", "Heliport"},
    {"Private Field", "Private Field"},
    {"Soft Field", "Soft Field"},
    {"Tall Tower", "Tall Tower"},
    {"Short Tower", "Short Tower"},
    {"Glider Area", "Glider Area"},
    {"Ultralight Area", "Ultralight Area"},
    {"Parachute Area", "Parachute Area"},
    {"__16396", "__16396"},
    {"__16397", "__16397"},
    {"__16398", "__16398"},
    {"__16399", "__16399"},
    {"__16400", "__16400"},
    {"__16401", "__16401"},
    {"Seaplane Base", "Seaplane Base"},
    {"2", "2"},
    {"G", "G"},
    {"4", "4"},
    {"6", "6"},
    {"X", "X"},
    {"8", "8"},
    {"9", "9"},
    {"0", "0"},
    {"1", "1"},
    {"A", "A"},
    {"M", "M"},
    {"C", "C"},
    {"P", "P"},
    {"R", "R"},
    {"U", "U"},
    {"V", "V"},
    {"H", "H"},
    {"I", "I"},
    {"J", "J"},
    {"a", "a"},
    {"b", "b"},
    {"d", "d"},
    {"d", "d"},
    {"ramp", "ramp"},
    {"i", "i"},
    {"n", "n"},
    {"p", "p"},
    {"t", "t"},
    {"u", "u"},
    {"v", "v"},
    {"x", "x"},
    {"tree", "tree"},
    {"factory", "factory"},
    {"diving", "diving"},
    {"ag", "ag"},
    {"binoculars", "binoculars"},
    {"ak", "ak"},
    {"an", "an"},
    {"am", "am"}
};

bool Igual_Sin_Caso(char const* a, char const* b) {
  for (; *a != 0 && *b != 0; ++a, ++b) {
    if (Mayuscula_Ascii(static_cast<unsigned char>(*a)) != Mayuscula_Ascii(static_cast<unsigned char>(*b))) {
      return false;
    }
  }
  return *a == *b;
}

}  // namespace

DString Ozi_Symbol_Name(int32_t numero) {
  for (TSimboloOzi const& s : kSimbolosOzi) {
    if (s.numero == numero) return DString(s.nombre);
  }
  return DString();
}

DString Symbol_Name_From_Alias(char const* texto) {
  if (texto == nullptr) return DString();
  for (TSimboloAlias const& s : kSimbolosAlias) {
    if (Igual_Sin_Caso(s.alternativo, texto)) return DString(s.nombre);
  }
  return DString(texto);
}

namespace {

struct TSimboloMLR {
  char const* nombre;
  int32_t codigo;
};

// In table order.
constexpr TSimboloMLR kSimbolosMLR[] = {
    {"Waypoint", 53}, {"2", 50}, {"G", 51}, {"4", 52}, {"6", 54}, {"X", 55}, {"8", 56},
    {"9", 57},        {"0", 48}, {"1", 49}, {"A", 65}, {"M", 66}, {"C", 67}, {"P", 68},
    {"R", 69},        {"U", 70}, {"V", 71}, {"H", 72}, {"I", 73}, {"J", 74},
};

struct TSimboloMagellan {
  char const* nombre;
  char const* codigo;
};

// In table order: the first row of a name or a code answers.
constexpr TSimboloMagellan kSimbolosMagellan[] = {
    {"Marina", "w"},         {"Bank", "g"},          {"Fishing Area", "s"},     {"Gas Station", "o"},
    {"Residence", "c"},      {"Restaurant", "ac"},   {"Waypoint", "ai"},        {"Ship Wreck", "ao"},
    {"Campground", "j"},     {"Restroom", "aj"},     {"Telephone", "y"},        {"Medical Facility", "l"},
    {"Scenic Area", "al"},   {"Danger Area", "z"},   {"Hunting Area", "ap"},    {"Lodgind", "r"},
    {"Golf Course", "q"},    {"Car Repair", "h"},    {"RV Park", "af"},         {"Building", "ab"},
    {"Cementery", "m"},      {"Airport", "e"},       {"a", "a"},                {"b", "b"},
    {"d", "d"},              {"d", "d"},             {"ramp", "k"},             {"i", "i"},
    {"n", "n"},              {"p", "p"},             {"t", "t"},                {"u", "u"},
    {"v", "v"},              {"x", "x"},             {"tree", "aa"},            {"factory", "ad"},
    {"diving", "ae"},        {"ag", "ag"},           {"binoculars", "ah"},      {"ak", "ak"},
    {"an", "an"},            {"am", "am"},
};

}  // namespace

int32_t MLR_Symbol_Code(char const* nombre) {
  if (nombre == nullptr) nombre = "";
  for (auto const& s : kSimbolosMLR) {
    if (Igual_Sin_Caso(s.nombre, nombre)) return s.codigo;
  }
  return 53;
}

DString MLR_Symbol_Name(int32_t codigo) {
  for (auto const& s : kSimbolosMLR) {
    if (s.codigo == codigo) return DString(s.nombre);
  }
  DString texto;
  texto += static_cast<char>(codigo);
  return texto;
}

DString Magellan_Symbol_Code(char const* nombre) {
  if (nombre == nullptr) nombre = "";
  for (auto const& s : kSimbolosMagellan) {
    if (Igual_Sin_Caso(s.nombre, nombre)) return DString(s.codigo);
  }
  return DString("ai");
}

DString Magellan_Symbol_Name(char const* codigo) {
  CDString c(codigo);
  for (auto const& s : kSimbolosMagellan) {
    if (c == s.codigo) return DString(s.nombre);
  }
  return DString();
}
