#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "tools/writer/osm_reader.h"

// The point-of-interest categories that the map writer and the search-index writer share: the map's
// layers of points of interest carry these ids, and the index's point-of-interest words are prefixed
// by them, so that a search by category finds on the map what the index lists.
//
// An id is 16 bits within 0..16383 (the layer ids of a map stay within 14 bits). A main category has
// a zero low byte (0x0100, 0x0200, ...); its sub-categories share its high byte (0x0101, 0x0102, ...),
// so a search for a main category matches every sub-category by the high byte. High byte 0x2C is never
// used: the place-name layer code 11500 (0x2CEC) lies in it, and a search for main category 0x2C00
// would find every place name.
//
// The OpenStreetMap keys are looked at in the order amenity, shop, tourism, leisure, historic, and the
// first that gives a category wins: a value the table lists gives its sub-category; an unlisted "shop"
// or "historic" value its key's main category (every shop is a shop); any other unlisted value nothing,
// and the next key is looked at (amenity=bench is no point of interest anybody searches for). The
// value "no" never gives one.

struct TPoiCategoria {
  uint16_t id;
  // English, in ASCII: the layer name on the map and the category's name in the index.
  char const* nombre;
  // The OpenStreetMap key and value that select it; null for a main category.
  char const* clave;
  char const* valor;
};

// Main categories first, by id, then every sub-category, by id.
std::span<TPoiCategoria const> Poi_Categories();
// The main categories only (ids with a zero low byte), by id.
std::vector<TPoiCategoria> Poi_Main_Categories();
// The sub-categories of one main category, by id.
std::vector<TPoiCategoria> Poi_Sub_Categories(uint16_t principal);

// The category of an OpenStreetMap element's tags; -1 when it has none.
int Poi_Category_Of_Tags(std::vector<TOsmTag> const& tags);
// The category's name; null for an id the table does not hold.
char const* Poi_Category_Name(int id);

inline bool Poi_Is_Main_Category(int id) { return (id & 0xFF) == 0; }
inline int Poi_Main_Category_Of(int id) { return id & 0xFF00; }

// Where the map draws, and the index lists, a point of interest mapped as a closed way (at least four
// node references, the last repeating the first): the average longitude and latitude of the nodes the
// extract holds, the closing one counted once. False for any other way, or one without such a node.
bool Poi_Point_Of_Way(TOsmExtracto const& extracto, TOsmVia const& via, double& lon, double& lat);
