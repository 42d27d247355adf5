/*
 * Fills an index from a line-by-line text description, makes artificial indexes of a requested
 * size, and supplies the search key and area path that index building relies on. In the text the
 * order matters: a segment belongs to the last street, a point to the current place of interest,
 * and an area must precede its children and its streets. Tree words for areas are made after the
 * last line, and the words given explicitly follow them.
 */
#include "tools/writer/indice_texto.h"

#include <algorithm>
#include <cstdio>
#include <sstream>
#include <vector>

#include "engine/base/code_pages.h"
#include "engine/base/dstring.h"
#include "engine/geo/punto_coord.h"

// The text must already be in the given code page, which is set before any letter is changed.
// Upper-casing is repeated after the fold, so that letters the fold puts in lower case are raised
// too.
std::string Index_Key(std::string const& texto, int32_t codepage) {
  DString t(texto.c_str());
  t.SetCodepage(codepage);
  TCodePages const& cp = TCodePages::Global();
  cp.Upper_String(t, true);
  cp.Fold_String(t, TCodePages::kPliegaBusqueda);
  cp.Upper_String(t, true);
  return t.c_str();
}

namespace {

// The cast cuts towards zero, unlike the rounding in Build_Index_From_Osm: -2.7 units become -2
// here and -3 there.
int32_t Palabra_Raw(double grados) { return static_cast<int32_t>(grados / TPuntoCoord::kGradosPorUnidad); }

}  // namespace

// Climbs from the area to the root and writes the path outermost first, without area 0. District
// 12 in city 5 in region 2 gives 2, 5, 12, 0. Deeper paths keep the four innermost areas, and the
// step count ends the climb if the parents form a loop.
void Index_Area_Path(std::vector<TIdxArea> const& areas, int32_t area, uint16_t salida[4]) {
  std::vector<int32_t> r;
  for (int32_t i = area, pasos = 0; i > 0 && pasos <= static_cast<int32_t>(areas.size()); i = areas[static_cast<size_t>(i)].padre, ++pasos)
    r.insert(r.begin(), i);
  while (r.size() > 4) r.erase(r.begin());
  for (int k = 0; k < 4; ++k) salida[k] = k < static_cast<int>(r.size()) ? static_cast<uint16_t>(r[static_cast<size_t>(k)]) : 0;
}

namespace {

// Name of the nearest level 0 area, starting with the area itself; empty if the climb meets none.
// Unlike the path above, it also visits area 0.
std::string Pais(std::vector<TIdxArea> const& areas, int32_t area) {
  for (int32_t i = area, pasos = 0; i >= 0 && pasos <= static_cast<int32_t>(areas.size()); i = areas[static_cast<size_t>(i)].padre, ++pasos)
    if (areas[static_cast<size_t>(i)].nivel == 0) return areas[static_cast<size_t>(i)].nombre;
  return "";
}

// Rest of the line without its leading blanks, so names may contain spaces. Trailing blanks stay.
std::string Resto(std::istringstream& l) {
  std::string r;
  std::getline(l, r);
  size_t p = r.find_first_not_of(" \t");
  return p == std::string::npos ? "" : r.substr(p);
}

}  // namespace

bool Parse_Index_Text(std::string const& texto, TIdxIndice& x, std::string& error) {
  x = TIdxIndice();
  x.prefijos = {""};
  x.sufijos = {""};
  // Places of interest use the code page in force at their line, area words the last one given, so
  // the setting belongs before the first place.
  int32_t codepage = 1252;
  std::istringstream entrada(texto);
  std::string linea;
  int numero = 0;
  std::vector<TIdxPalabra> palabras;
  // Position of the record that receives the next points. It can be an earlier one when a category
  // and name are repeated.
  size_t actual = 0;
  // Returns false so that a caller can fail in one statement. The line count starts at 1 and
  // includes blank lines and comments.
  auto falla = [&](char const* por) {
    error = "line " + std::to_string(numero) + ": " + por;
    return false;
  };
  while (std::getline(entrada, linea)) {
    ++numero;
    // Accepts lines that end in CR LF.
    if (!linea.empty() && linea.back() == '\r') linea.pop_back();
    std::istringstream l(linea);
    std::string que;
    if (!(l >> que) || que[0] == '#') continue;
    if (que == "version" || que == "method" || que == "codepage" || que == "blocksize" || que == "emptyblocks" ||
        que == "series" || que == "postwidth") {
      int32_t v = 0;
      if (!(l >> v)) return falla("a number is missing");
      if (que == "version") x.version = v;
      else if (que == "method") x.metodo = v;
      else if (que == "codepage") codepage = v;
      else if (que == "blocksize") x.tam_bloque = v;
      else if (que == "emptyblocks") x.bloques_vacios = v;
      else if (que == "series") x.valores_serie = v != 0;
      else x.ancho_postal = v;
    } else if (que == "keyboard") {
      std::string t = Resto(l);
      x.teclado.assign(t.begin(), t.end());
    } else if (que == "prefix") {
      // Numbered from 1 in the order given, because entry 0 is the empty prefix; street lines
      // refer to these numbers.
      x.prefijos.push_back(Resto(l));
    } else if (que == "suffix") {
      x.sufijos.push_back(Resto(l));
    } else if (que == "area") {
      TIdxArea a;
      if (!(l >> a.nivel >> a.padre >> a.rect[0] >> a.rect[1] >> a.rect[2] >> a.rect[3])) return falla("area LEVEL PARENT X0 Y0 X1 Y1 NAME");
      a.nombre = Resto(l);
      // The new area's number is the current size, so this rejects itself and later ones as
      // parent: the third area, number 2, may name 0 or 1. A negative parent marks a root.
      if (a.padre >= static_cast<int32_t>(x.areas.size())) return falla("the parent must come before its area");
      x.areas.push_back(a);
    } else if (que == "street") {
      int32_t area = 0, p = 0, s = 0;
      if (!(l >> area >> p >> s)) return falla("street AREA PREFIX SUFFIX NAME");
      // Area 0 is refused because paths leave it out, so a street there would have an empty path.
      if (area <= 0 || area >= static_cast<int32_t>(x.areas.size())) return falla("no such area");
      TIdxCalle c;
      Index_Area_Path(x.areas, area, c.areas);
      c.prefijo = static_cast<uint16_t>(p);
      c.sufijo = static_cast<uint16_t>(s);
      c.nombre = Resto(l);
      x.calles.push_back(c);
    } else if (que == "segment") {
      TIdxSegmento g;
      if (x.calles.empty()) return falla("a segment needs its street before it");
      if (!(l >> g.id_enlace >> g.ref_red >> g.a_primero >> g.a_ultimo >> g.b_primero >> g.b_ultimo))
        return falla("segment LINK NETREF A1 A2 B1 B2");
      x.calles.back().segmentos.push_back(g);
    } else if (que == "postcode") {
      TIdxPostal p;
      if (!(l >> p.area)) return falla("postcode AREA TEXT");
      p.texto = Resto(l);
      x.postales.push_back(p);
    } else if (que == "word") {
      TIdxPalabra p;
      if (!(l >> p.clave)) return falla("word KEY ITEM...");
      int32_t v = 0;
      while (l >> v) p.items.push_back(v);
      palabras.push_back(p);
    } else if (que == "poi") {
      std::string cat;
      if (!(l >> cat)) return falla("poi CATEGORY NAME");
      TIdxPoi p;
      p.nombre = Resto(l);
      // The category is read as hexadecimal and padded: "1A" gives "001A". The text "-1" leaves
      // the prefix empty, so the key is the name alone.
      long c = std::strtol(cat.c_str(), nullptr, 16);
      char hex[8] = "";
      if (cat != "-1") std::snprintf(hex, sizeof hex, "%04lX", c & 0xFFFF);
      p.clave = std::string(hex) + Index_Key(p.nombre, codepage);
      // Places of one category and name are one record.
      actual = x.pois.size();
      for (size_t k = 0; k < x.pois.size(); ++k)
        if (x.pois[k].clave == p.clave && x.pois[k].nombre == p.nombre) actual = k;
      if (actual == x.pois.size()) x.pois.push_back(p);
    } else if (que == "point") {
      double lon = 0, lat = 0;
      if (x.pois.empty() || !(l >> lon >> lat)) return falla("point LON LAT after its poi");
      x.pois[actual].puntos.emplace_back(Palabra_Raw(lon), Palabra_Raw(lat));
    } else if (que == "nocategories") {
      x.pois_con_categoria = false;
    } else {
      return falla("unknown item");
    }
  }
  // Done after the last line, so "nocategories" may stand anywhere in the text.
  if (!x.pois_con_categoria)
    for (TIdxPoi& p : x.pois) p.clave = Index_Key(p.nombre, codepage);
  // Only levels 8 and above get a tree word. It waits until now because the code page may be set
  // on any line.
  for (size_t i = 0; i < x.areas.size(); ++i)
    if (x.areas[i].nivel >= 8)
      x.arbol_areas.push_back({Index_Key(Pais(x.areas, static_cast<int32_t>(i)) + "#" + x.areas[i].nombre, codepage),
                               {static_cast<int32_t>(i)}});
  x.arbol_areas.insert(x.arbol_areas.end(), palabras.begin(), palabras.end());
  return true;
}

// n_areas counts the country, so 1 gives no cities and therefore no streets, whatever n_calles
// asks for.
TIdxIndice Synthetic_Index(int32_t n_areas, int32_t n_calles, int32_t version) {
  TIdxIndice x;
  x.version = version;
  x.prefijos = {"", "CALLE"};
  x.sufijos = {""};
  if (n_areas < 1) n_areas = 1;
  TIdxArea pais;
  pais.nombre = "PAIS";
  pais.nivel = 0;
  pais.rect[0] = -10;
  pais.rect[1] = 35;
  pais.rect[2] = 5;
  pais.rect[3] = 45;
  x.areas.push_back(pais);
  for (int32_t i = 1; i < n_areas; ++i) {
    TIdxArea a;
    a.nombre = "CIUDAD " + std::to_string(i);
    a.nivel = 8;
    // From 65535 on the cities hang from a city beyond 65535, so that the parent needs its high bits.
    a.padre = i > 65536 ? 65536 : 0;
    // Boxes of a tenth of a degree step diagonally and repeat every 1000 cities. City 250 has f =
    // 2.5 and spans -7.5 to -7.4 by 37.5 to 37.6.
    float f = static_cast<float>(i % 1000) / 100.0f;
    a.rect[0] = -10 + f;
    a.rect[1] = 35 + f;
    a.rect[2] = -9.9f + f;
    a.rect[3] = 35.1f + f;
    x.areas.push_back(a);
    x.arbol_areas.push_back({"PAIS#" + a.nombre, {i}});
  }
  for (int32_t k = 0; k < n_calles && n_areas > 1; ++k) {
    TIdxCalle c;
    // Street paths hold 16-bit area indexes.
    int32_t ciudad = 1 + k % std::min(n_areas - 1, 65534);
    // Streets go round the cities in turn: with 4 areas they fall in 1, 2, 3, 1. One path entry is
    // enough, since cities up to 65534 hang directly from the country.
    c.areas[0] = static_cast<uint16_t>(ciudad);
    c.prefijo = 1;
    c.nombre = "NUMERO " + std::to_string(k);
    TIdxSegmento s;
    s.id_enlace = k + 1;
    s.ref_red = static_cast<uint32_t>(k + 1);
    s.a_primero = 1;
    s.a_ultimo = 99;
    s.b_primero = 2;
    s.b_ultimo = 100;
    c.segmentos.push_back(s);
    x.calles.push_back(c);
  }
  return x;
}
