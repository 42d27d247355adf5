// The point-of-interest folders on any bytes: the input is cut at "@@@@" into a personal layer file
// and waypoint files laid out in a personal folder (with a subfolder) and a speed-camera folder, each
// file's first byte choosing its folder and format. Both folders are loaded, every layer browsed,
// and a second start reads the layer files the first one wrote.
// Seeds: tests/fuzz/corpus/poi_folder

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/base/dstring.h"
#include "engine/facade/balizas_pois.h"
#include "engine/facade/vec_balizas.h"
#include "engine/maps/layers/capa_polilineas.h"
#include "engine/maps/layers/capas_polilineas_main.h"
#include "engine/vectormaps/geo_code.h"
#include "tests/fuzz/support/datums_fuzz.h"
#include "tests/fuzz/support/fuzz_env.h"

namespace {

constexpr int kMaxFicheros = 12;

std::vector<std::string> Trozos(uint8_t const* datos, size_t n) {
  std::string const todo(reinterpret_cast<char const*>(datos), n);
  std::vector<std::string> trozos;
  size_t desde = 0;
  for (;;) {
    size_t const hasta = todo.find("@@@@", desde);
    trozos.push_back(todo.substr(desde, hasta == std::string::npos ? std::string::npos : hasta - desde));
    if (hasta == std::string::npos || trozos.size() > kMaxFicheros) break;
    desde = hasta + 4;
  }
  return trozos;
}

void Recorre(TVecBalizasPOIs& pois, TCapasPolilineas* set, TPuntoCoord const& aqui, int profundidad) {
  if (set == nullptr || profundidad > 4) return;
  for (int32_t i = set->capas.Base(); i < set->capas.Base() + set->capas.Count(); ++i) {
    if (!set->capas.Exists(i)) continue;
    VectorP<TElementoGPS> capas(0, 10, false);
    VectorP<TGeoCode> puntos(0, 10, true);
    pois.Browse_Layers(aqui, set->capas[i].id, capas, puntos);
    Recorre(pois, set->capas[i].subcapas, aqui, profundidad + 1);
  }
}

void Carga(TOpcionesCapasPOI const& o) {
  TVecBalizasPOIs pois;
  pois.Load_Layers(&o);
  TPuntoCoord aqui;
  aqui.Set_Raw(0x01000000, 0x10000000);
  VectorP<TElementoGPS> capas(0, 10, false);
  VectorP<TGeoCode> puntos(0, 10, true);
  pois.Browse_Layers(aqui, 0, capas, puntos);
  Recorre(pois, pois.capas_personales, aqui, 0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* datos, size_t n) {
  quorv_fuzz::Carga_Wgs84();
  quorv_fuzz::Vacia_Carpeta();
  std::string const raiz = quorv_fuzz::Carpeta() + "/pois";
  std::string const radares = quorv_fuzz::Carpeta() + "/radares";
  std::filesystem::create_directories(raiz + "/sub");
  std::filesystem::create_directories(radares);
  std::vector<std::string> const trozos = Trozos(datos, n);
  quorv_fuzz::Escribe("pois/PersonalPOIs.qlayb", reinterpret_cast<uint8_t const*>(trozos[0].data()), trozos[0].size());
  static char const* const kExtensiones[] = {"wpt", "gpx", "bwpt", "loc"};
  static char const* const kCarpetas[] = {"pois", "pois/sub", "radares"};
  static char const* const kBases[] = {"food", "RadarsEC", "limits_50_90", "xBP"};
  for (size_t i = 1; i < trozos.size(); ++i) {
    std::string const& t = trozos[i];
    if (t.empty()) continue;
    uint8_t const c = static_cast<uint8_t>(t[0]);
    std::string nombre = std::string(kCarpetas[c % 3]) + "/" + kBases[(c / 3) % 4] + std::to_string(i) + "." +
                         kExtensiones[(c / 12) % 4];
    quorv_fuzz::Escribe(nombre.c_str(), reinterpret_cast<uint8_t const*>(t.data()) + 1, t.size() - 1);
  }
  TOpcionesCapasPOI o;
  o.carpeta_pois = quorv_fuzz::Nombre(raiz);
  o.carpeta_radares = quorv_fuzz::Nombre(radares);
  Carga(o);
  // The next start reads what the first wrote.
  Carga(o);
  return 0;
}
