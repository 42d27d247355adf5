/*
 * Builds a search index from an OpenStreetMap extract, one kind of record after another. Areas
 * come first, in a single vector ordered country, regions, cities, districts, because positions in
 * it serve as parents, as the city of a street and as the targets of postcodes and tree words.
 * Streets are then grouped while a side list keeps the geometry of each way, which house numbers
 * search for the segment they widen. Streets also enlarge the boxes of their cities, so rectangles
 * and postcodes are worked out only after them. Points of interest come last and do not depend on
 * the areas.
 */
#include "tools/writer/indice_osm.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <tuple>

#include "engine/geo/punto_coord.h"
#include "tools/writer/indice_texto.h"
#include "tools/writer/poi_categories.h"

namespace {

char const* const kCarreteras[] = {"motorway",     "trunk",         "primary",       "secondary",   "tertiary",
                                   "unclassified", "residential",   "living_street", "service",     "pedestrian",
                                   "road",         "motorway_link", "trunk_link",    "primary_link", "secondary_link",
                                   "tertiary_link", "track"};

// Street-type words (lower case, as written), and the articles that may follow them.
char const* const kTipos[] = {"carrer",  "avinguda", "plaça",     "passeig", "camí",   "carretera", "travessia",
                              "baixada", "pujada",   "rue",       "avenue",  "boulevard", "place", "chemin",
                              "impasse", "allée",    "quai",      "route",   "montée", "escalier",  "calle",
                              "avenida", "plaza",    "paseo",     "camino",  "via",    "rambla",    "ruelle"};

// Starts inside out, so the first Pon sets all four sides and x0 > x1 marks a box that got no
// point. A box of one point has no area but is not empty, and it contains that point because the
// edges count as inside.
struct TCaja {
  double x0 = 1e9, y0 = 1e9, x1 = -1e9, y1 = -1e9;
  void Pon(double lon, double lat) {
    x0 = std::min(x0, lon);
    y0 = std::min(y0, lat);
    x1 = std::max(x1, lon);
    y1 = std::max(y1, lat);
  }
  bool Vacia() const { return x0 > x1; }
  bool Contiene(double lon, double lat) const { return lon >= x0 && lon <= x1 && lat >= y0 && lat <= y1; }
  double Area() const { return (x1 - x0) * (y1 - y0); }
};

// Works byte by byte. In the C locale only ASCII letters change, so a letter such as "ç" must
// already be lower case to match kTipos.
std::string Minusculas(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// "Carrer de Meritxell" -> "Carrer de" and "Meritxell"; "Carrer d'Engolasters" -> "Carrer d'" and
// "Engolasters". No type word: the prefix is empty.
void Separa_Tipo(std::string const& nombre, std::string& prefijo, std::string& resto) {
  prefijo.clear();
  resto = nombre;
  // A name of one word, such as "Rambla", has nothing after its type and stays whole.
  size_t p = nombre.find(' ');
  if (p == std::string::npos) return;
  std::string tipo = Minusculas(nombre.substr(0, p));
  if (std::find_if(std::begin(kTipos), std::end(kTipos), [&](char const* t) { return tipo == t; }) == std::end(kTipos))
    return;
  std::string pre = nombre.substr(0, p);
  std::string despues = nombre.substr(p + 1);
  std::string bajo = Minusculas(despues);
  auto empieza = [&](char const* a) { return bajo.rfind(a, 0) == 0; };
  // Tested before the plain "de ", which would also match and leave "la Unió" as the name of
  // "Carrer de la Unió". Five characters go to the prefix and six are erased, so the blank is
  // dropped.
  if (empieza("de la ")) {
    pre.append(" ").append(despues, 0, 5);
    despues.erase(0, 6);
  } else if (empieza("d'")) {
    pre.append(" ").append(despues, 0, 2);
    despues.erase(0, 2);
  } else if (empieza("d\xE2\x80\x99")) {
    // The typographic apostrophe takes three bytes in UTF-8, four with the "d". The prefix gets
    // the plain apostrophe, so both spellings end in the same prefix.
    pre.append(" d'");
    despues.erase(0, 4);
  } else {
    // The blank at the end of each article makes it match whole words only: "Carrer Dels Arcs" is
    // not cut after "del". The length less one leaves that blank out of the prefix.
    for (char const* a : {"del ", "des ", "du ", "de "}) {
      if (empieza(a)) {
        size_t n = std::strlen(a) - 1;
        pre.append(" ").append(despues, 0, n);
        despues.erase(0, n + 1);
        break;
      }
    }
  }
  // With nothing left after the article, as in "Carrer de ", the outputs keep their first values:
  // no prefix and the whole name.
  if (despues.empty()) return;
  prefijo = pre;
  resto = despues;
}

}  // namespace

bool Osm_Is_Road(std::vector<TOsmTag> const& tags) {
  std::string const* h = Osm_Tag(tags, "highway");
  if (h == nullptr) return false;
  return std::find_if(std::begin(kCarreteras), std::end(kCarreteras), [&](char const* c) { return *h == c; }) !=
         std::end(kCarreteras);
}

bool Build_Index_From_Osm(TOsmExtracto const& osm, TIdxOsmOpciones const& o, TIdxIndice& x,
                          std::vector<std::string>& avisos, std::string& error) {
  // The index is reset before any check, so a failed call does not leave earlier contents in it.
  // The warnings are only appended to.
  x = TIdxIndice();
  x.version = o.version;
  // Entry 0 is the empty text, so prefixes found later are numbered from 1.
  x.prefijos = {""};
  x.sufijos = {""};
  int32_t const cp = o.codepage;
  // False tells the caller to leave the name out; true can still mean a text with "?" in it. Both
  // cases of loss add their warning here, so callers add none.
  auto convierte = [&](std::string const& utf8, std::string& salida) {
    if (utf8.size() > kMaxNombreIndice) {
      // Cut at a character's start, so that the warning stays UTF-8.
      size_t corte = 60;
      while (corte > 0 && (static_cast<unsigned char>(utf8[corte]) & 0xC0) == 0x80) --corte;
      avisos.push_back("a name of " + std::to_string(utf8.size()) + " bytes is longer than the index holds (" +
                       std::to_string(kMaxNombreIndice) + "), left out of the index: " + utf8.substr(0, corte) + "...");
      return false;
    }
    if (Utf8_To_Codepage(utf8, cp, salida)) return true;
    // As on the map, "?" stands for what the code page lacks; a name left with nothing to type is no
    // word anybody can search for.
    if (Codepage_Text_Has_Letters(salida)) {
      avisos.push_back("not all in code page " + std::to_string(cp) + ", indexed with \"?\": " + utf8);
      return true;
    }
    avisos.push_back("not in code page " + std::to_string(cp) + ", left out of the index: " + utf8);
    return false;
  };
  std::string pais;
  if (o.pais.empty() || !convierte(o.pais, pais)) {
    error = "the country needs a name the code page holds";
    return false;
  }
  TCaja datos;
  // Bounds given by the extract win over the positions of its nodes, which are measured only when
  // there are none.
  if (osm.con_limites) {
    datos.Pon(osm.min_lon, osm.min_lat);
    datos.Pon(osm.max_lon, osm.max_lat);
  } else {
    for (TOsmNodo const& n : osm.nodos) datos.Pon(n.lon, n.lat);
  }
  if (datos.Vacia()) {
    error = "the extract holds no data";
    return false;
  }
  // Distances on the plane of the data's middle latitude.
  double const kx = std::cos((datos.y0 + datos.y1) / 2 * M_PI / 180);
  // Squared and in degrees of latitude, so good only for comparing. At latitude 42, kx is about
  // 0.743: a degree of longitude counts as 0.743 of one of latitude.
  auto d2 = [&](double lon1, double lat1, double lon2, double lat2) {
    double dx = (lon1 - lon2) * kx, dy = lat1 - lat2;
    return dx * dx + dy * dy;
  };
  // Nodes the extract lacks are skipped, so the result can be shorter than the way, or empty. The
  // order along the way is kept.
  auto nodos_de = [&](TOsmVia const& v) {
    std::vector<TOsmNodo const*> r;
    for (int64_t id : v.nodos)
      if (TOsmNodo const* n = osm.Nodo(id)) r.push_back(n);
    return r;
  };

  // Working form of an area: the box stays in doubles while it grows and is copied to the record
  // at the end. The position is set for places only; the country and the regions leave it at 0.
  struct TAreaOsm {
    TIdxArea a;
    TCaja caja;
    double lon = 0, lat = 0;
  };
  std::vector<TAreaOsm> areas;
  TAreaOsm raiz;
  raiz.a.nombre = pais;
  raiz.a.nivel = 0;
  raiz.caja = datos;
  areas.push_back(raiz);
  // Regions.
  for (TOsmRelacion const& r : osm.relaciones) {
    std::string const* nombre = Osm_Tag(r.tags, "name");
    if (!Osm_Tag_Es(r.tags, "boundary", "administrative") || !Osm_Tag_Es(r.tags, "admin_level", "7") ||
        nombre == nullptr || nombre->empty())
      continue;
    TCaja caja;
    // One way absent from the extract rejects the region, since the box over the remaining ways
    // could be too small. Members that are not ways are ignored.
    bool entera = true, alguna = false;
    for (TOsmMiembro const& m : r.miembros) {
      if (m.tipo != 'w') continue;
      TOsmVia const* v = osm.Via(m.ref);
      if (v == nullptr) {
        entera = false;
        break;
      }
      alguna = true;
      for (TOsmNodo const* n : nodos_de(*v)) caja.Pon(n->lon, n->lat);
    }
    TAreaOsm a;
    // The conversion comes last, so a region rejected for its geometry gives no warning about its
    // name.
    if (!entera || !alguna || caja.Vacia() || !convierte(*nombre, a.a.nombre)) continue;
    a.a.nivel = 7;
    a.a.padre = 0;
    a.caja = caja;
    areas.push_back(a);
  }
  // The count includes the country. Regions are 1 to n_regiones - 1, and cities start at
  // n_regiones: with 7 regions it is 8, and the first city is area 8.
  size_t const n_regiones = areas.size();
  // Cities, then districts.
  // A named place node of one of the kinds, as an area of the level over its own position.
  auto lugar = [&](TOsmNodo const& n, std::initializer_list<char const*> tipos, int32_t nivel, TAreaOsm& a) {
    std::string const* p = Osm_Tag(n.tags, "place");
    std::string const* nombre = Osm_Tag(n.tags, "name");
    if (p == nullptr || nombre == nullptr || nombre->empty()) return false;
    // The kind is checked before the conversion, so places of other kinds give no warnings.
    if (std::find_if(tipos.begin(), tipos.end(), [&](char const* t) { return *p == t; }) == tipos.end()) return false;
    if (!convierte(*nombre, a.a.nombre)) return false;
    a.a.nivel = nivel;
    a.lon = n.lon;
    a.lat = n.lat;
    // The box begins as a single point. Streets enlarge it for cities; a district keeps the point.
    a.caja.Pon(n.lon, n.lat);
    return true;
  };
  for (TOsmNodo const& n : osm.nodos) {
    TAreaOsm a;
    if (!lugar(n, {"city", "town", "village", "hamlet"}, 8, a)) continue;
    a.a.padre = 0;
    // Negative means no region found yet. Of two boxes of equal area the earlier region stays.
    double mejor = -1;
    for (size_t r = 1; r < n_regiones; ++r)
      if (areas[r].caja.Contiene(n.lon, n.lat) && (mejor < 0 || areas[r].caja.Area() < mejor)) {
        mejor = areas[r].caja.Area();
        a.a.padre = static_cast<int32_t>(r);
      }
    areas.push_back(a);
  }
  // Taken before the districts are added, so that the nearest-city search cannot return one of
  // them.
  size_t const fin_ciudades = areas.size();
  // Returns a position in areas, not among the cities, or -1 when there are no cities. It measures
  // to the place node and ignores the city's box; ties go to the earlier city.
  auto ciudad_cercana = [&](double lon, double lat) {
    int32_t mejor = -1;
    double dm = 0;
    for (size_t c = n_regiones; c < fin_ciudades; ++c) {
      double d = d2(lon, lat, areas[c].lon, areas[c].lat);
      if (mejor < 0 || d < dm) {
        mejor = static_cast<int32_t>(c);
        dm = d;
      }
    }
    return mejor;
  };
  for (TOsmNodo const& n : osm.nodos) {
    TAreaOsm a;
    if (!lugar(n, {"suburb", "quarter", "neighbourhood"}, 9, a)) continue;
    int32_t c = ciudad_cercana(n.lon, n.lat);
    a.a.padre = c < 0 ? 0 : c;
    areas.push_back(a);
  }
  // Street paths store area numbers in 16 bits, which must not wrap.
  if (areas.size() > 65535) {
    error = "too many areas for street paths";
    return false;
  }

  // Streets: one record per city, prefix and name; one segment per way.
  struct TViaCalle {
    TOsmVia const* via;
    std::vector<TOsmNodo const*> nodos;
    int32_t ciudad;
    // Street and segment are kept as positions because both vectors still grow while this list is
    // filled, and growth can move their elements.
    size_t calle;
    size_t segmento;
  };
  std::vector<TViaCalle> vias;
  // Maps city, prefix key and name key to a position in x.calles. The keys are folded, so
  // spellings that fold alike share a street. ciudad_calle runs parallel to x.calles and must grow
  // with it.
  std::map<std::tuple<int32_t, std::string, std::string>, size_t> grupos;
  std::vector<int32_t> ciudad_calle;
  int32_t siguiente_id = 0;
  for (TOsmVia const& v : osm.vias) {
    int32_t id = 0;
    if (o.id_carretera) {
      id = o.id_carretera(v);
      if (id <= 0) continue;
    } else {
      if (!Osm_Is_Road(v.tags)) continue;
      // Counted before the name is looked at, so unnamed roads use up ids too: if the first road
      // has no name and the second has one, the second keeps id 2.
      id = ++siguiente_id;
    }
    std::string const* nombre = Osm_Tag(v.tags, "name");
    if (nombre == nullptr || nombre->empty()) continue;
    std::vector<TOsmNodo const*> nodos = nodos_de(v);
    if (nodos.empty()) continue;
    // The middle of the nodes found, by count and not by length: the third of four, or the only
    // one.
    TOsmNodo const* medio = nodos[nodos.size() / 2];
    int32_t ciudad = ciudad_cercana(medio->lon, medio->lat);
    if (ciudad < 0) {
      avisos.push_back("no city for the street " + *nombre);
      continue;
    }
    std::string pre8, resto8, pre, resto;
    Separa_Tipo(*nombre, pre8, resto8);
    if (!convierte(pre8, pre) || !convierte(resto8, resto)) continue;
    std::string clave_pre = Index_Key(pre, cp), clave = Index_Key(resto, cp);
    // Search folding makes separators blanks; the elided article keeps its apostrophe, which joins
    // it to the name when the street is written out.
    if (!pre.empty() && pre.back() == '\'' && !clave_pre.empty()) clave_pre.back() = '\'';
    auto k = std::make_tuple(ciudad, clave_pre, clave);
    auto g = grupos.find(k);
    if (g == grupos.end()) {
      TIdxCalle c;
      c.nombre = clave;
      if (!clave_pre.empty()) {
        // For a new prefix the distance to the end is the number it is about to get, so it must be
        // read before push_back, which invalidates the iterator.
        auto p = std::find(x.prefijos.begin(), x.prefijos.end(), clave_pre);
        c.prefijo = static_cast<uint16_t>(p - x.prefijos.begin());
        if (p == x.prefijos.end()) x.prefijos.push_back(clave_pre);
      }
      g = grupos.emplace(k, x.calles.size()).first;
      x.calles.push_back(c);
      ciudad_calle.push_back(ciudad);
    }
    TIdxSegmento s;
    s.id_enlace = id;
    s.ref_red = static_cast<uint32_t>(id);
    x.calles[g->second].segmentos.push_back(s);
    // The segment was just appended, so its position is the size less one.
    vias.push_back({&v, nodos, ciudad, g->second, x.calles[g->second].segmentos.size() - 1});
    for (TOsmNodo const* n : nodos) areas[static_cast<size_t>(ciudad)].caja.Pon(n->lon, n->lat);
  }
  // House numbers widen the sides of the nearest way of their street in their city.
  for (TOsmNodo const& n : osm.nodos) {
    std::string const* numero = Osm_Tag(n.tags, "addr:housenumber");
    std::string const* calle = Osm_Tag(n.tags, "addr:street");
    if (numero == nullptr || calle == nullptr) continue;
    // atoi reads the leading digits: "12 bis" gives 12, while "B7" gives 0 and is skipped. The
    // upper limit is what the 16-bit fields hold.
    int v = std::atoi(numero->c_str());
    if (v <= 0 || v > 32767) continue;
    int32_t ciudad = ciudad_cercana(n.lon, n.lat);
    TViaCalle const* mejor = nullptr;
    double dm = 0;
    bool izquierda = false;
    for (TViaCalle const& w : vias) {
      std::string const* nombre = Osm_Tag(w.via->tags, "name");
      // The tags are compared as written, without folding, so addr:street must repeat the way's
      // name exactly. The name is not null here, since unnamed ways never enter the list.
      if (w.ciudad != ciudad || *nombre != *calle) continue;
      // The second condition gives a way with a single node one pass, with both ends on that node;
      // t is then 0 and the distance is to the node.
      for (size_t k = 0; k + 1 < w.nodos.size() || (k == 0 && w.nodos.size() == 1); ++k) {
        TOsmNodo const* a = w.nodos[k];
        TOsmNodo const* b = w.nodos[std::min(k + 1, w.nodos.size() - 1)];
        double ax = a->lon * kx, ay = a->lat, bx = b->lon * kx, by = b->lat, px = n.lon * kx, py = n.lat;
        double vx = bx - ax, vy = by - ay, l2 = vx * vx + vy * vy;
        // Nearest point of the stretch, held between its ends. From (0,0) to (10,0) with the house
        // at (4,3), t is 0.4 and the squared distance 9.
        double t = l2 > 0 ? std::clamp(((px - ax) * vx + (py - ay) * vy) / l2, 0.0, 1.0) : 0.0;
        double qx = ax + t * vx - px, qy = ay + t * vy - py, d = qx * qx + qy * qy;
        if (mejor == nullptr || d < dm) {
          mejor = &w;
          dm = d;
          // The cross product is positive to the left of the direction of travel: 10 * 3 - 0 * 4 =
          // 30 in that example. Zero, for a house in line with the stretch or a way of one node,
          // counts as right.
          izquierda = vx * (py - ay) - vy * (px - ax) > 0;
        }
      }
    }
    if (mejor == nullptr) continue;
    TIdxSegmento& s = x.calles[mejor->calle].segmentos[mejor->segmento];
    int16_t& primero = izquierda ? s.a_primero : s.b_primero;
    int16_t& ultimo = izquierda ? s.a_ultimo : s.b_ultimo;
    // A first number of zero or less means not set yet. With 7, 3 and 12 arriving on an unset
    // side, it becomes 7, then 3, and stays 3. Odd and even numbers are not told apart.
    if (primero <= 0 || v < primero) primero = static_cast<int16_t>(v);
    if (v > ultimo) ultimo = static_cast<int16_t>(v);
  }
  // The areas, and the paths of the streets.
  for (TAreaOsm& a : areas) {
    a.a.rect[0] = static_cast<float>(a.caja.x0);
    a.a.rect[1] = static_cast<float>(a.caja.y0);
    a.a.rect[2] = static_cast<float>(a.caja.x1);
    a.a.rect[3] = static_cast<float>(a.caja.y1);
    x.areas.push_back(a.a);
  }
  // Runs once x.areas is complete, because the path follows the parents there. City 9 under region
  // 2 gives 2, 9, 0, 0.
  for (size_t i = 0; i < x.calles.size(); ++i) Index_Area_Path(x.areas, ciudad_calle[i], x.calles[i].areas);
  // Postcodes: the most frequent inside each city's box.
  for (size_t c = n_regiones; c < fin_ciudades; ++c) {
    std::map<std::string, int> cuentas;
    for (TOsmNodo const& n : osm.nodos) {
      std::string const* p = Osm_Tag(n.tags, "addr:postcode");
      if (p != nullptr && !p->empty() && areas[c].caja.Contiene(n.lon, n.lat)) ++cuentas[*p];
    }
    auto mejor = cuentas.end();
    // The map is sorted by text and only a larger count replaces the best, so a tie goes to the
    // postcode that sorts first.
    for (auto k = cuentas.begin(); k != cuentas.end(); ++k)
      if (mejor == cuentas.end() || k->second > mejor->second) mejor = k;
    std::string texto;
    if (mejor != cuentas.end() && convierte(mejor->first, texto)) x.postales.push_back({texto, static_cast<int32_t>(c)});
  }
  // Tree words: country "#" place.
  for (size_t i = n_regiones; i < areas.size(); ++i)
    x.arbol_areas.push_back({Index_Key(pais + "#" + x.areas[i].nombre, cp), {static_cast<int32_t>(i)}});
  // Points of interest by category and name.
  // Nodes, then the closed ways, at the point the map draws them.
  struct TPoiOsm {
    std::vector<TOsmTag> const* tags;
    double lon, lat;
  };
  std::vector<TPoiOsm> lugares;
  for (TOsmNodo const& n : osm.nodos) lugares.push_back({&n.tags, n.lon, n.lat});
  // A way for which no point can be given is left out.
  for (TOsmVia const& v : osm.vias) {
    TPoiOsm p{&v.tags, 0, 0};
    if (Poi_Point_Of_Way(osm, v, p.lon, p.lat)) lugares.push_back(p);
  }
  std::map<std::pair<int, std::string>, size_t> pois;
  for (TPoiOsm const& n : lugares) {
    std::string const* nombre = Osm_Tag(*n.tags, "name");
    if (nombre == nullptr || nombre->empty()) continue;
    int cat = Poi_Category_Of_Tags(*n.tags);
    // Checked before the conversion, so named things without a category give no warnings.
    if (cat < 0) continue;
    std::string texto;
    if (!convierte(*nombre, texto)) continue;
    // Grouped by the converted name, not the folded one: names that differ only in case stay
    // separate records even where their keys agree.
    auto k = std::make_pair(cat, texto);
    auto p = pois.find(k);
    if (p == pois.end()) {
      char hex[8];
      // Four digits with leading zeros give the category a fixed width at the front of the key: 42
      // becomes "002A".
      std::snprintf(hex, sizeof hex, "%04X", cat & 0xFFFF);
      TIdxPoi r;
      r.clave = hex + Index_Key(texto, cp);
      r.nombre = texto;
      p = pois.emplace(k, x.pois.size()).first;
      x.pois.push_back(r);
    }
    // Repeated places add points to the same record, rounded to the nearest map unit.
    x.pois[p->second].puntos.emplace_back(static_cast<int32_t>(std::lround(n.lon / TPuntoCoord::kGradosPorUnidad)),
                                          static_cast<int32_t>(std::lround(n.lat / TPuntoCoord::kGradosPorUnidad)));
  }
  return true;
}
