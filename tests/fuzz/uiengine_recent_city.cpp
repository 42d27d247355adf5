// The address page's recent-city entries, as the settings file holds them, on any bytes: the entry is
// read as far as it goes without reading past it, and an entry written back from what was read reads
// back to the same place.
// Seeds: corpus/uiengine_recent_city/

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/pages/page_menu_address.h"
#include "engine/vectormaps/geo_code.h"

namespace {

void Same(DString const& a, DString const& b, char const* what) {
  if (std::string(a.c_str()) == b.c_str()) return;
  std::fprintf(stderr, "%s: \"%s\" read back as \"%s\"\n", what, a.c_str(), b.c_str());
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, size_t size) {
  std::string const text(reinterpret_cast<char const*>(data), size);
  DString entry(text.c_str());
  TGeoCode city;
  TPageMenuAddress::RecentCityFromEntry(entry, city);
  size_t const length = std::string(entry.c_str()).size();
  for (DString const* t : {&city.pais, &city.ciudad, &city.codigo_postal, &city.barrio, &city.ruta_area}) {
    if (std::string(t->c_str()).size() > length) std::abort();
  }
  DString const again = TPageMenuAddress::RecentCityEntry(city);
  TGeoCode back;
  TPageMenuAddress::RecentCityFromEntry(again, back);
  Same(city.pais, back.pais, "country");
  Same(city.ciudad, back.ciudad, "city");
  // A city alone keeps no index; an entry with a country keeps the one it read.
  if (!city.pais.IsEmpty() && back.indice_area != city.indice_area) std::abort();
  if (!city.pais.IsEmpty()) {
    Same(city.codigo_postal, back.codigo_postal, "postcode");
    Same(city.barrio, back.barrio, "district");
    Same(city.ruta_area, back.ruta_area, "further place text");
  }
  return 0;
}
