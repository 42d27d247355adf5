#include "engine/maps/elevation/relieve_ajustes.h"

#include <atomic>

#include "engine/base/var_config.h"

namespace {

TboolConfig g_dems_as_maps_propio(true);
TboolConfig g_halftone_propio(true);
std::atomic<TboolConfig*> g_dems_as_maps{&g_dems_as_maps_propio};
std::atomic<TboolConfig*> g_halftone{&g_halftone_propio};

}  // namespace

void Bind_Relief_Settings(TboolConfig* dems_as_maps, TboolConfig* halftone) {
  g_dems_as_maps.store(dems_as_maps != nullptr ? dems_as_maps : &g_dems_as_maps_propio);
  g_halftone.store(halftone != nullptr ? halftone : &g_halftone_propio);
}

TboolConfig& Dems_As_Maps_Setting() { return *g_dems_as_maps.load(); }
TboolConfig& Pintar_Mapas_Halftone_Setting() { return *g_halftone.load(); }
