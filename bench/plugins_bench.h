#pragma once

#include <cstdio>
#include <cstdlib>
#include <initializer_list>
#include <string>

#include "engine/base/dstring.h"
#include "engine/base/string_nom_fitx.h"
#include "engine/maps/lista_mapas_plugin.h"
#include "platform/file_system.h"

// A new list with the build's image plug-ins (file names in the binary folder) loaded; a plug-in that
// does not load ends the benchmark, which would measure nothing without it. The caller keeps the list
// to the process's end, so that no plug-in is unloaded under an open handle.
inline TListaMapasPlugIn* Nueva_Lista_PlugIns(std::initializer_list<char const*> nombres) {
  auto* l = new TListaMapasPlugIn();
  for (char const* n : nombres) {
    TStringNomFitx f;
    f.Set_Nombre_Sistema(plat::InternalName((std::string(QUORV_BIN_DIR) + "/" + n).c_str()).c_str());
    DString error;
    if (l->Load_PlugIn(f, error) < 0) {
      std::fprintf(stderr, "%s\n", error.c_str());
      std::abort();
    }
  }
  return l;
}
