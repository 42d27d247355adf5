// The map writer over small generated OpenStreetMap extracts: the bytes draw nodes (mostly in a box of
// a few hundred metres, sometimes anywhere on the globe), ways over them (open and closed, with road,
// area, point-of-interest and name tags, names of any length and of any bytes) and multipolygon
// relations, written as XML. Whatever extract the reader accepts is made into a map with its index
// (what make_vmap writes) or refused with a reason; a map made is encoded whole.

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/maps/layers/capas_polilineas_main.h"
#include "tests/fuzz/support/datums_fuzz.h"
#include "tests/fuzz/support/lector_fuzz.h"
#include "tools/writer/osm_reader.h"
#include "tools/writer/osm_vmap.h"
#include "tools/writer/vmap_writer.h"

namespace {

// Tags a way or a node may get: the writer's rules hang on these.
char const* const kTags[][2] = {
    {"highway", "residential"}, {"highway", "primary"},      {"highway", "pedestrian"}, {"highway", "motorway"},
    {"highway", "footway"},     {"area", "yes"},             {"oneway", "-1"},          {"oneway", "yes"},
    {"junction", "roundabout"}, {"tunnel", "yes"},           {"bridge", "yes"},         {"building", "yes"},
    {"height", "12"},           {"building:levels", "x"},    {"min_height", "-3"},      {"natural", "water"},
    {"landuse", "forest"},      {"leisure", "park"},         {"amenity", "cafe"},       {"amenity", "place_of_worship"},
    {"shop", "bakery"},         {"railway", "rail"},         {"waterway", "river"},     {"place", "town"},
    {"place", "suburb"},        {"place", "country"},        {"addr:housenumber", "7"}, {"addr:street", "Carrer Major"},
    {"addr:postcode", "AD500"}, {"type", "multipolygon"},    {"boundary", "administrative"},
    {"admin_level", "2"},       {"admin_level", "7"},        {"name:es", "Nombre"},
};

// Names: street-type words that the index splits off, texts outside code page 1252, bytes that are no
// UTF-8, or long runs.
std::string Nombre(quorv_fuzz::LectorBytes& l) {
  static char const* const kPalabras[] = {"Carrer de ", "Avinguda ", "d'", "Sant ", "Caf\xC3\xA9 ", "\xD0\x9C\xD0\xB8\xD1\x80",
                                          "\xE2\x98\x95", "\xF0\x9F\x98\x80", "\xFF\xFE", "Plaça ", "Rue ", "&amp;", " "};
  std::string r;
  int partes = l.Byte() % 6;
  for (int i = 0; i < partes; ++i) {
    uint8_t b = l.Byte();
    if (b < 200) {
      r += kPalabras[b % std::size(kPalabras)];
    } else {
      // A long run: up to 40 000 characters.
      r.append(static_cast<size_t>(l.Byte()) * 160, static_cast<char>('a' + b % 26));
    }
  }
  return r;
}

std::string Etiquetas(quorv_fuzz::LectorBytes& l) {
  std::string r;
  int n = l.Byte() % 5;
  for (int i = 0; i < n; ++i) {
    auto const& t = kTags[l.Byte() % std::size(kTags)];
    r += std::string("<tag k=\"") + t[0] + "\" v=\"" + t[1] + "\"/>";
  }
  if (l.Byte() % 2) r += "<tag k=\"name\" v=\"" + Nombre(l) + "\"/>";
  return r;
}

std::string Extracto(quorv_fuzz::LectorBytes& l) {
  std::string x = "<osm>\n";
  uint8_t const cabecera = l.Byte();
  if (cabecera % 2) x += "<bounds minlat=\"42.50\" minlon=\"1.52\" maxlat=\"42.51\" maxlon=\"1.53\"/>\n";
  int const nodos = 1 + l.Byte() % 24;
  for (int i = 1; i <= nodos; ++i) {
    double lon, lat;
    if (l.Byte() < 240) {
      lon = 1.52 + l.Byte() * 0.00004;
      lat = 42.50 + l.Byte() * 0.00004;
    } else {
      lon = -180 + l.Byte() * (360.0 / 255);
      lat = -90 + l.Byte() * (180.0 / 255);
    }
    char b[120];
    std::snprintf(b, sizeof b, "<node id=\"%d\" lon=\"%.7f\" lat=\"%.7f\">", i, lon, lat);
    x += b + (l.Byte() < 64 ? Etiquetas(l) : std::string()) + "</node>\n";
  }
  int const vias = l.Byte() % 12;
  for (int v = 0; v < vias; ++v) {
    // References may name nodes the extract lacks (it is cut at a border).
    std::vector<int> refs;
    int const n = l.Byte() % 9;
    for (int k = 0; k < n; ++k) refs.push_back(1 + l.Byte() % (nodos + 2));
    if (!refs.empty() && l.Byte() % 2) refs.push_back(refs.front());
    x += "<way id=\"" + std::to_string(100 + v) + "\">";
    for (int r : refs) x += "<nd ref=\"" + std::to_string(r) + "\"/>";
    x += Etiquetas(l) + "</way>\n";
  }
  int const relaciones = l.Byte() % 3;
  for (int r = 0; r < relaciones; ++r) {
    x += "<relation id=\"" + std::to_string(200 + r) + "\">";
    int const n = l.Byte() % 4;
    for (int k = 0; k < n; ++k)
      x += "<member type=\"way\" ref=\"" + std::to_string(100 + l.Byte() % 12) + "\" role=\"" +
           (l.Byte() % 2 ? "outer" : "inner") + "\"/>";
    x += Etiquetas(l) + "</relation>\n";
  }
  return x + "</osm>\n";
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* datos, size_t n) {
  quorv_fuzz::Carga_Wgs84();
  quorv_fuzz::LectorBytes l(datos, n);
  std::string const xml = Extracto(l);
  TOsmExtracto e;
  std::string error;
  if (!e.Read_Text(xml.data(), xml.size(), error)) return 0;
  TCapasPolilineasMain capas;
  TVmapFichero mapa;
  std::vector<std::string> avisos;
  if (!Build_Vmap_With_Index(e, TOsmVmapOpciones(), capas, mapa, avisos, error)) {
    if (error.empty()) {
      std::fprintf(stderr, "osm_vmap: an extract refused without a reason\n");
      std::abort();
    }
    return 0;
  }
  std::vector<uint8_t> bytes;
  if (!Encode_Vmap(mapa, bytes, error) || bytes.empty()) {
    std::fprintf(stderr, "osm_vmap: a map made but not encoded: %s\n", error.c_str());
    std::abort();
  }
  return 0;
}
