#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "tools/writer/indice_writer.h"
#include "tools/writer/osm_reader.h"

// The address index of an OpenStreetMap extract, by fixed rules (the search tests recompute them from
// the same extract):
// - Areas: the country (level 0, area 0) over the data's bounds; regions (level 7) from admin_level 7
//   boundary relations whose member ways are all in the extract, over those ways; cities (level 8)
//   from place nodes city, town, village and hamlet, over their node and their streets, under the
//   smallest region box holding the node, else the country; districts (level 9) from place nodes
//   suburb, quarter and neighbourhood, under the nearest city.
// - Streets: named road ways (see `id_carretera`) grouped by city and name, the city being the one whose node
//   is nearest to the way's middle node; one segment per way whose link id and network reference are
//   the way's road id; a leading street-type word and its article go to the prefix dictionary; an
//   addr:housenumber with addr:street widens side A (left of the way's direction) or B (right) of the
//   nearest way of that street in the house's city.
// - Each city's postcode is the most frequent addr:postcode of the nodes inside its box.
// - Points of interest: named nodes and closed ways whose tags give a category (Poi_Category_Of_Tags),
//   a way at the point the map draws it (Poi_Point_Of_Way); one record per category and name, keyed by
//   the four-digit hexadecimal category and the name.
// Names are converted to the code page; tree keys, street names and prefixes are upper-cased and
// folded (Index_Key). Names go through the map's conversion (Utf8_To_Codepage: "?" for a character the
// code page lacks), and one that keeps a letter or digit is indexed as the map shows it; one left
// with none, or longer than kMaxNombreIndice, is left out. Either way with a warning.
// The longest name (UTF-8 bytes) the index takes; a longer one is left out with a warning. Street and
// point-of-interest records carry 16-bit lengths: 32767 leaves a street's record room for 2000 segments.
inline constexpr size_t kMaxNombreIndice = 32767;

struct TIdxOsmOpciones {
  // The country's primary name, UTF-8.
  std::string pais;
  int32_t codepage = 1252;
  int32_t version = 8;
  // The road id the map writer gives a way, 0 for a way it keeps as no road: the index's streets are
  // then exactly the map's roads. Empty: the ways Osm_Is_Road takes, numbered from 1 in the extract's
  // order.
  std::function<int32_t(TOsmVia const&)> id_carretera;
};

// The highway values that are roads.
bool Osm_Is_Road(std::vector<TOsmTag> const& tags);

// False with the reason when the extract gives no index (no country name, no data).
bool Build_Index_From_Osm(TOsmExtracto const& osm, TIdxOsmOpciones const& opciones, TIdxIndice& indice,
                          std::vector<std::string>& avisos, std::string& error);
