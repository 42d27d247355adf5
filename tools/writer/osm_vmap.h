#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "tools/writer/osm_reader.h"
#include "tools/writer/red_writer.h"
#include "tools/writer/vmap_writer.h"

class TCapasPolilineasMain;

// OpenStreetMap extract to version-26 vector map: what make_vmap does, as a library so that the tests
// can check its rules on small extracts.
//
// The map: UTM in the zone of the extract's centre, datum "WGS 84", the frame the projected bounding box
// of the extract (its <bounds>, else every node) rounded out to kRedondeoMarco metres, its east and
// south edges then moved out by less than a metre a cell so that level 0's cells are whole metres, the
// corners the geographic box of that frame. Three levels whose scale limits (metres per pixel) are
// kEscalasNiveles; each level's grid makes an 800 x 480 view at the limit cover at most 3 x 3 cells.
// Texts are in code page kCodepageMapa by Utf8_To_Codepage ("?" for a character it lacks); the header
// text carries the attribution the OpenStreetMap licence asks for.
//
// The road block: the two road networks of Build_Road_Networks (the road flag clear without road ways).
//
// Features, level by level (the layer table in osm_vmap.cpp says which layer reaches which level):
// roads (highway=*) as polylines with road data: a road id per kept way, numbered 1, 2, ... in the
// extract's order, "oneway" (yes, true, 1; -1 and reverse also set the reverse flag; roundabouts and
// motorways are one-way unless tagged otherwise), "bridge" level 1, "tunnel" the tunnel flag and
// level -1; railways and waterways as polylines; water, land-use and building areas from closed ways
// and from the outer rings of multipolygon relations, a highway=* with area=yes (a square) as an area
// of the pedestrian area layer and never as a road, buildings with a 3D record from "height",
// "building:levels" (3 m a level) or "min_height"; points of interest (nodes, and closed ways at the
// average of their nodes) in the sub-layer of their main category under "POIs"; place names in layer
// 11500. Lines are split at cell edges (the edge point in both pieces) and into pieces of at most
// 2047 points, then simplified at one pixel of the level's limit (on level 0 a road keeps every node of
// the road network as a vertex); areas are simplified, clipped to each cell and written clockwise with
// y growing north; features smaller than a pixel of the level are dropped, except roads on level 0,
// which the road network needs whole.
//
// Cell grid points: a cell's frame is its rectangle in 32-bit floats rounded outwards, and a point's
// grid coordinate is rounded to the nearest of the 4091 steps across it, so a point read back lies
// within half a grid step of its projected position. Level 0's cell edges, whole metres, are exact
// floats: the frames of the cells on both sides of an edge share it, and the edge point of a road cut
// there is on the grid's edge in both cells and reads back as the same point (which the road's shape
// for routing is followed by from cell to cell).

inline constexpr int32_t kCodepageMapa = 1252;
inline constexpr double kEscalasNiveles[3] = {4.0, 20.0, 100.0};
inline constexpr double kRedondeoMarco = 100.0;
// The view the grid is sized for, in pixels, and the cells it may cover per axis at the level's limit.
inline constexpr double kVistaAncho = 800.0;
inline constexpr double kVistaAlto = 480.0;
inline constexpr int kCeldasVista = 3;

// The ids of the layers the writer's style set holds (within 0..16383).
inline constexpr int kCapaPois = 9001;
inline constexpr int kCapaLugares = 11500;

struct TOsmVmapOpciones {
  // The name list's first word (a short id) and the map's name; empty: the name of the extract's
  // country, else the short id.
  std::string id = "osm";
  std::string nombre;
  int32_t anyo = 2000, mes = 1, dia = 1;
};

// The writer's style set: roads by class (casing styles 6 and 7, widths in metres, minimum widths in
// pixels), rail, waterways, areas, buildings, "POIs" with one sub-layer per main category of the
// shared point-of-interest table, and the place names.
void Build_Osm_Styles(TCapasPolilineasMain& capas);

// The road id the map gives each way it keeps as a road, by way id.
using TIdsCarretera = std::map<int64_t, int32_t>;

// The whole map; the style set must outlive the map description. False, with the reason, when the
// extract holds nothing to map or a feature does not fit the format. With `ids`, the road ids given.
bool Build_Vmap_From_Osm(TOsmExtracto const& extracto, TOsmVmapOpciones const& opciones, TCapasPolilineasMain& capas,
                         TVmapFichero& mapa, std::string& error, TIdsCarretera* ids = nullptr);

// What make_vmap writes: the map, and when the extract names a country (Osm_Country_Name) the address
// index of the extract embedded in it, whose streets carry the map's own road ids. What the tool only
// reports (names left out of the index, a map without one) goes to `avisos`.
bool Build_Vmap_With_Index(TOsmExtracto const& extracto, TOsmVmapOpciones const& opciones,
                           TCapasPolilineasMain& capas, TVmapFichero& mapa, std::vector<std::string>& avisos,
                           std::string& error);

// The UTF-8 name of the extract's first country, the primary name of the map's first name table;
// empty when the extract names no country.
std::string Osm_Country_Name(TOsmExtracto const& extracto);


// The road attributes the tool gives a way's tags (shared with the tests that check them).
struct TAtributosVia {
  bool sentido_unico = false;
  bool inverso = false;
  bool tunel = false;
  int nivel = 0;
};
TAtributosVia Road_Attributes(std::vector<TOsmTag> const& tags);
// Whether the tool keeps a way with these tags as a road, and on which levels (bit i: level i).
int Road_Levels(std::vector<TOsmTag> const& tags);

// The road networks of the kept road ways (`ids`: the road id of each, as Build_Vmap_From_Osm gives).
// Network 0 holds every kept road way (bit-packed); network 1 the ways of road level 0 and 1 only
// (zlib blocks); both version 59, no crossings, no extra table. The way table:
// - nodes at every way end and every node shared by two kept road ways; a junction of more than 7
//   links is split into nodes at the same position joined by links of length 0 (3-bit link count);
// - one edge per way piece between two nodes: the way's road id, its length in metres (great circle
//   over the way's points), the speed code (5 km/h steps) from "maxspeed" (km/h, "mph" converted;
//   "none" and what does not parse take the class default) or the class default;
// - class 3 junction=roundabout, 4 route=ferry, 5 footway/path/steps/pedestrian/cycleway/bridleway,
//   7 track, 2 motorway/trunk and their links, 1 otherwise; toll for toll=yes; the two-bit attribute 1
//   for junction=intersection (a way inside a complex junction: detailing takes a run of them as one
//   junction), else 0;
// - road level 0 motorway/trunk, 1 primary/secondary, 2 tertiary, 3 the rest; arterial on 0 and 1;
// - one-way by Road_Attributes: the link against the allowed direction is written not usable;
//   access=no/private and motor_vehicle=no give speed code 0;
// - turn masks from restriction relations with one from way, one via node and one to way ("no_*" clears
//   the one turn, "only_*" every other turn from the from way); others, those whose ways are not kept or
//   do not meet at the via node, and those at a split junction are left out;
// - the link name from the way's "name" in the map's code page;
// - blocks of consecutive node indexes over a grid of the extract, at most kNodosBloqueRed nodes each.
// Without main roads the second network is one node without links. Speed codes of the zlib network are even (it stores them halved). An empty `redes` when no kept road
// way makes a piece. False, with the reason, for what the format cannot hold.
inline constexpr int kNodosBloqueRed = 2048;
bool Build_Road_Networks(TOsmExtracto const& extracto, TIdsCarretera const& ids, std::vector<TRedW>& redes,
                         std::string& error);
