/*
 * Holds an atomic pointer to the halftone setting in force; it starts at a built-in default and is
 * never null, so the getter can dereference it unchecked.
 */
#include "engine/maps/elevation/relieve_ajustes.h"

#include <atomic>

#include "engine/base/var_config.h"

namespace {

TboolConfig g_halftone_propio(true);
std::atomic<TboolConfig*> g_halftone{&g_halftone_propio};

}  // namespace

void Bind_Relief_Settings(TboolConfig* halftone) {
  g_halftone.store(halftone != nullptr ? halftone : &g_halftone_propio);
}

TboolConfig& Pintar_Mapas_Halftone_Setting() { return *g_halftone.load(); }
