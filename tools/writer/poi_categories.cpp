/*
 * Holds the fixed table of point-of-interest categories and answers every question about it by
 * scanning that table from the top. Tags are turned into an id by walking the keys in a set order
 * and comparing each key's value with the table rows; ids are turned back into names, or into
 * lists of main and sub-categories, by the same kind of scan. The byte layout of the ids alone
 * ties a sub-category to its main one, so no row stores its parent. A separate function reduces a
 * closed way to a single point. All data is constant, so the calls can come in any order.
 */
#include "tools/writer/poi_categories.h"

#include <cstring>

namespace {

// Main categories, then sub-categories grouped under their main one. Ids are part of the files made
// with them (layer ids, index words): an entry may be added, never renumbered.
constexpr TPoiCategoria kCategorias[] = {
    {0x0100, "Food and drink", nullptr, nullptr},
    {0x0200, "Accommodation", nullptr, nullptr},
    {0x0300, "Shops", nullptr, nullptr},
    {0x0400, "Transport", nullptr, nullptr},
    {0x0500, "Money", nullptr, nullptr},
    {0x0600, "Health", nullptr, nullptr},
    {0x0700, "Education", nullptr, nullptr},
    {0x0800, "Public services", nullptr, nullptr},
    {0x0900, "Culture and entertainment", nullptr, nullptr},
    {0x0A00, "Tourism", nullptr, nullptr},
    {0x0B00, "Sport and leisure", nullptr, nullptr},
    {0x0C00, "Historic sites", nullptr, nullptr},
    {0x0D00, "Places of worship", nullptr, nullptr},

    {0x0101, "Restaurant", "amenity", "restaurant"},
    {0x0102, "Cafe", "amenity", "cafe"},
    {0x0103, "Fast food", "amenity", "fast_food"},
    {0x0104, "Bar", "amenity", "bar"},
    {0x0105, "Pub", "amenity", "pub"},
    {0x0106, "Ice cream", "amenity", "ice_cream"},
    {0x0107, "Food court", "amenity", "food_court"},
    {0x0108, "Beer garden", "amenity", "biergarten"},

    {0x0201, "Hotel", "tourism", "hotel"},
    {0x0202, "Motel", "tourism", "motel"},
    {0x0203, "Guest house", "tourism", "guest_house"},
    {0x0204, "Hostel", "tourism", "hostel"},
    {0x0205, "Apartment", "tourism", "apartment"},
    {0x0206, "Chalet", "tourism", "chalet"},
    {0x0207, "Camp site", "tourism", "camp_site"},
    {0x0208, "Caravan site", "tourism", "caravan_site"},
    {0x0209, "Alpine hut", "tourism", "alpine_hut"},

    {0x0301, "Supermarket", "shop", "supermarket"},
    {0x0302, "Convenience store", "shop", "convenience"},
    {0x0303, "Bakery", "shop", "bakery"},
    {0x0304, "Butcher", "shop", "butcher"},
    {0x0305, "Clothes", "shop", "clothes"},
    {0x0306, "Shoes", "shop", "shoes"},
    {0x0307, "Department store", "shop", "department_store"},
    {0x0308, "Shopping centre", "shop", "mall"},
    {0x0309, "Books", "shop", "books"},
    {0x030A, "Electronics", "shop", "electronics"},
    {0x030B, "Hairdresser", "shop", "hairdresser"},
    {0x030C, "Jewellery", "shop", "jewelry"},
    {0x030D, "Florist", "shop", "florist"},
    {0x030E, "Kiosk", "shop", "kiosk"},
    {0x030F, "Optician", "shop", "optician"},
    {0x0310, "Sports shop", "shop", "sports"},
    {0x0311, "Gifts", "shop", "gift"},
    {0x0312, "Chemist", "shop", "chemist"},
    {0x0313, "Beauty", "shop", "beauty"},
    {0x0314, "Alcohol", "shop", "alcohol"},
    {0x0315, "Wine", "shop", "wine"},
    {0x0316, "Tobacco", "shop", "tobacco"},
    {0x0317, "Hardware", "shop", "hardware"},
    {0x0318, "Furniture", "shop", "furniture"},
    {0x0319, "Bicycle shop", "shop", "bicycle"},
    {0x031A, "Car dealer", "shop", "car"},
    {0x031B, "Car repair", "shop", "car_repair"},
    {0x031C, "Mobile phones", "shop", "mobile_phone"},
    {0x031D, "Travel agency", "shop", "travel_agency"},

    {0x0401, "Fuel", "amenity", "fuel"},
    {0x0402, "Parking", "amenity", "parking"},
    {0x0403, "Charging station", "amenity", "charging_station"},
    {0x0404, "Car wash", "amenity", "car_wash"},
    {0x0405, "Car rental", "amenity", "car_rental"},
    {0x0406, "Bus station", "amenity", "bus_station"},
    {0x0407, "Taxi", "amenity", "taxi"},
    {0x0408, "Bicycle parking", "amenity", "bicycle_parking"},
    {0x0409, "Bicycle rental", "amenity", "bicycle_rental"},
    {0x040A, "Ferry terminal", "amenity", "ferry_terminal"},

    {0x0501, "Bank", "amenity", "bank"},
    {0x0502, "Cash machine", "amenity", "atm"},
    {0x0503, "Currency exchange", "amenity", "bureau_de_change"},

    {0x0601, "Hospital", "amenity", "hospital"},
    {0x0602, "Clinic", "amenity", "clinic"},
    {0x0603, "Doctor", "amenity", "doctors"},
    {0x0604, "Dentist", "amenity", "dentist"},
    {0x0605, "Pharmacy", "amenity", "pharmacy"},
    {0x0606, "Veterinary", "amenity", "veterinary"},

    {0x0701, "School", "amenity", "school"},
    {0x0702, "Kindergarten", "amenity", "kindergarten"},
    {0x0703, "College", "amenity", "college"},
    {0x0704, "University", "amenity", "university"},
    {0x0705, "Library", "amenity", "library"},

    {0x0801, "Police", "amenity", "police"},
    {0x0802, "Fire station", "amenity", "fire_station"},
    {0x0803, "Post office", "amenity", "post_office"},
    {0x0804, "Town hall", "amenity", "townhall"},
    {0x0805, "Courthouse", "amenity", "courthouse"},
    {0x0806, "Embassy", "amenity", "embassy"},
    {0x0807, "Community centre", "amenity", "community_centre"},
    {0x0808, "Toilets", "amenity", "toilets"},
    {0x0809, "Drinking water", "amenity", "drinking_water"},
    {0x080A, "Post box", "amenity", "post_box"},
    {0x080B, "Recycling", "amenity", "recycling"},
    {0x080C, "Telephone", "amenity", "telephone"},

    {0x0901, "Theatre", "amenity", "theatre"},
    {0x0902, "Cinema", "amenity", "cinema"},
    {0x0903, "Arts centre", "amenity", "arts_centre"},
    {0x0904, "Nightclub", "amenity", "nightclub"},
    {0x0905, "Casino", "amenity", "casino"},
    {0x0906, "Museum", "tourism", "museum"},
    {0x0907, "Gallery", "tourism", "gallery"},

    {0x0A01, "Attraction", "tourism", "attraction"},
    {0x0A02, "Viewpoint", "tourism", "viewpoint"},
    {0x0A03, "Tourist information", "tourism", "information"},
    {0x0A04, "Artwork", "tourism", "artwork"},
    {0x0A05, "Zoo", "tourism", "zoo"},
    {0x0A06, "Theme park", "tourism", "theme_park"},
    {0x0A07, "Picnic site", "tourism", "picnic_site"},

    {0x0B01, "Park", "leisure", "park"},
    {0x0B02, "Playground", "leisure", "playground"},
    {0x0B03, "Sports centre", "leisure", "sports_centre"},
    {0x0B04, "Stadium", "leisure", "stadium"},
    {0x0B05, "Swimming pool", "leisure", "swimming_pool"},
    {0x0B06, "Sports pitch", "leisure", "pitch"},
    {0x0B07, "Golf course", "leisure", "golf_course"},
    {0x0B08, "Marina", "leisure", "marina"},
    {0x0B09, "Garden", "leisure", "garden"},
    {0x0B0A, "Fitness centre", "leisure", "fitness_centre"},
    {0x0B0B, "Water park", "leisure", "water_park"},
    {0x0B0C, "Ice rink", "leisure", "ice_rink"},

    {0x0C01, "Monument", "historic", "monument"},
    {0x0C02, "Memorial", "historic", "memorial"},
    {0x0C03, "Castle", "historic", "castle"},
    {0x0C04, "Ruins", "historic", "ruins"},
    {0x0C05, "Archaeological site", "historic", "archaeological_site"},
    {0x0C06, "Wayside cross", "historic", "wayside_cross"},
    {0x0C07, "Wayside shrine", "historic", "wayside_shrine"},
    {0x0C08, "Fort", "historic", "fort"},
    {0x0C09, "Historic building", "historic", "building"},

    {0x0D01, "Place of worship", "amenity", "place_of_worship"},
};

// The keys in the order they are looked at, each with the main category an unlisted value gets
// (-1: none).
struct TClave {
  // Must be spelled as in the table's key column, since the two are compared as text. A key used
  // in the table but absent from this list would never be looked at.
  char const* clave;
  // An int rather than the table's 16-bit id type, so that -1 stays distinct from every id.
  int principal;
};
// The order decides between tags: an element with both amenity=cafe and shop=bakery becomes
// 0x0102, because amenity comes first and the search stops there.
constexpr TClave kClaves[] = {
    {"amenity", -1}, {"shop", 0x0300}, {"tourism", -1}, {"leisure", -1}, {"historic", 0x0C00},
};

}  // namespace

// The span views the static table, so it stays valid for the whole run and nothing is copied.
std::span<TPoiCategoria const> Poi_Categories() { return kCategorias; }

// Returns copies of the rows in table order, which is id order only as long as the table is kept
// sorted. The text pointers in the copies refer to string literals and do not depend on the
// vector.
std::vector<TPoiCategoria> Poi_Main_Categories() {
  std::vector<TPoiCategoria> r;
  for (TPoiCategoria const& c : kCategorias) {
    if (Poi_Is_Main_Category(c.id)) r.push_back(c);
  }
  return r;
}

// Expects a main id. For a sub-category id such as 0x0101 the result is empty, because the masked
// id on the other side of the comparison has a zero low byte.
std::vector<TPoiCategoria> Poi_Sub_Categories(uint16_t principal) {
  std::vector<TPoiCategoria> r;
  for (TPoiCategoria const& c : kCategorias) {
    // The first test keeps the main row itself out, as masking 0x0300 gives 0x0300 again. A row
    // such as 0x031D masks to 0x0300 and is taken.
    if (!Poi_Is_Main_Category(c.id) && Poi_Main_Category_Of(c.id) == principal) r.push_back(c);
  }
  return r;
}

// Traced examples: shop=yes matches no row and falls back to 0x0300; amenity=bench has no
// fallback, so with tourism=hotel beside it the search goes on and gives 0x0201.
int Poi_Category_Of_Tags(std::vector<TOsmTag> const& tags) {
  for (TClave const& k : kClaves) {
    std::string const* v = Osm_Tag(tags, k.clave);
    // An empty value counts as a missing tag; otherwise an empty shop tag would reach the fallback
    // below and become a shop.
    if (v == nullptr || v->empty()) continue;
    for (TPoiCategoria const& c : kCategorias) {
      // The null test has to come first, since main rows have no key and strcmp must not be given
      // a null pointer. The value must match whole and in the same case, so "restaurant;bar" does
      // not select 0x0101.
      if (c.clave != nullptr && std::strcmp(c.clave, k.clave) == 0 && *v == c.valor) return c.id;
    }
    // A "no" moves on to the next key instead of ending the search: shop=no with historic=castle
    // still gives 0x0C03.
    if (k.principal >= 0 && *v != "no") return k.principal;
  }
  return -1;
}

// The id is compared as an int, so the -1 of an element without a category simply finds no row and
// gives null. The text returned is a literal that the caller must not free.
char const* Poi_Category_Name(int id) {
  for (TPoiCategoria const& c : kCategorias) {
    if (c.id == id) return c.nombre;
  }
  return nullptr;
}

// The outputs are written only on success; on false they keep what the caller had in them.
bool Poi_Point_Of_Way(TOsmExtracto const& e, TOsmVia const& v, double& lon, double& lat) {
  // Four references are the smallest closed ring, a triangle plus its repeated first node. The
  // size test also keeps front and back from being called on an empty list.
  if (v.nodos.size() < 4 || v.nodos.front() != v.nodos.back()) return false;
  double suma_lon = 0, suma_lat = 0;
  size_t cuenta = 0;
  // Stops before the last reference: for 1, 2, 3, 1 the nodes 1, 2 and 3 are averaged. Counting
  // node 1 twice would pull the point towards it.
  for (size_t i = 0; i + 1 < v.nodos.size(); ++i) {
    // The commas make the three updates one statement under the condition, so a node the extract
    // lacks adds neither to the sums nor to the count.
    if (TOsmNodo const* n = e.Nodo(v.nodos[i])) suma_lon += n->lon, suma_lat += n->lat, ++cuenta;
  }
  // With none of the nodes found, the divisions below would be by zero.
  if (cuenta == 0) return false;
  // This is the mean of the corner nodes, not the centre of the area, so a side drawn with many
  // nodes draws the point towards it.
  lon = suma_lon / static_cast<double>(cuenta);
  lat = suma_lat / static_cast<double>(cuenta);
  return true;
}
