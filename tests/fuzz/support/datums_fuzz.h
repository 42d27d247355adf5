#pragma once

// The datum catalogue of fuzz targets whose readers convert UTM: WGS 84 alone, loaded once into the
// engine's list.

#include <cstdio>
#include <cstdlib>
#include <string>

#include "engine/base/dstring.h"
#include "engine/geo/datum.h"
#include "engine/geo/lista_proyecciones.h"
#include "tests/fuzz/support/fuzz_env.h"
#include "tools/formato_datums.h"

namespace quorv_fuzz {

inline void Carga_Wgs84() {
  static bool hecho = false;
  if (hecho) return;
  hecho = true;
  formato_datums::Registro wgs84;
  wgs84.nombre = "WGS 84";
  std::string const f = formato_datums::Fichero(2, {wgs84});
  DString error;
  TStringNomFitx nombre = Fichero("datumsb.dat", reinterpret_cast<uint8_t const*>(f.data()), f.size());
  if (!Datums_Engine().Load_File(nombre, error)) {
    std::fprintf(stderr, "fuzz: %s\n", error.c_str());
    std::abort();
  }
}

// WGS 84 and the built-in projection catalogue, for readers of projection definitions.
inline void Carga_Wgs84_Y_Proyecciones() {
  Carga_Wgs84();
  static bool hecho = false;
  if (hecho) return;
  hecho = true;
  DString error;
  Proyecciones_Engine().Load(error);
}

}  // namespace quorv_fuzz
