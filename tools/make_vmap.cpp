// Makes a version-26 vector map from an OpenStreetMap extract.
//
//   make_vmap <extract.osm.gz | extract.osm> <output.vmap> [options]
//
//   --id TEXT        the map's short id, the first word of its name list (default "osm")
//   --name TEXT      the map's name, in UTF-8 (default: the extract's country, else the id)
//   --date Y-M-D     the map date (default 2000-01-01)
//
// The map carries the extract's address index (its country, cities, streets, house numbers and points
// of interest), whose streets are the map's roads under the map's road ids. The output depends on the
// extract and these options only (never on the clock), so the same extract always makes the same
// bytes. The datum list of the program folder is loaded for the projection.

#include <cstdio>
#include <iostream>
#include <string>
#include <vector>

#include "engine/base/dstring.h"
#include "engine/geo/datum.h"
#include "engine/maps/layers/capas_polilineas_main.h"
#include "tools/writer/osm_reader.h"
#include "tools/writer/osm_vmap.h"
#include "tools/writer/vmap_writer.h"

namespace {

int Uso(char const* programa) {
  std::cerr << "usage: " << programa << " <extract.osm.gz> <output.vmap> [--id TEXT] [--name TEXT] [--date Y-M-D]\n";
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) return Uso(argv[0]);
  std::string const entrada = argv[1];
  std::string const salida = argv[2];
  TOsmVmapOpciones o;
  for (int i = 3; i < argc; ++i) {
    std::string a = argv[i];
    bool valor = i + 1 < argc;
    if (a == "--id" && valor) {
      o.id = argv[++i];
    } else if (a == "--name" && valor) {
      o.nombre = argv[++i];
    } else if (a == "--date" && valor) {
      char resto = 0;
      if (std::sscanf(argv[++i], "%d-%d-%d%c", &o.anyo, &o.mes, &o.dia, &resto) != 3 || o.mes < 1 || o.mes > 12 ||
          o.dia < 1 || o.dia > 31) {
        std::cerr << "the date is year-month-day, such as 2024-05-31\n";
        return 2;
      }
    } else {
      return Uso(argv[0]);
    }
  }
  DString texto;
  if (!Datums_Engine().Load(texto)) {
    std::cerr << texto.c_str() << "\n";
    return 1;
  }
  std::string error;
  TOsmExtracto extracto;
  if (!extracto.Read_File(entrada, error)) {
    std::cerr << error << "\n";
    return 1;
  }
  TCapasPolilineasMain capas;
  TVmapFichero mapa;
  std::vector<std::string> avisos;
  bool hecho = Build_Vmap_With_Index(extracto, o, capas, mapa, avisos, error);
  for (std::string const& a : avisos) std::cerr << salida << ": " << a << "\n";
  if (!hecho) {
    std::cerr << salida << ": " << error << "\n";
    return 1;
  }
  if (!Write_Vmap(mapa, salida, error)) {
    std::cerr << salida << ": " << error << "\n";
    return 1;
  }
  return 0;
}
