#pragma once

#include "engine/base/export.h"

class TboolConfig;

// The relief settings: "Dems_as_Maps" (reliefs of loaded maps count as reliefs, and loaded maps paint
// the reliefs; default on) and "Pintar_mapas_halftone" (maps drawn with halftone while the view is
// still; default on). Until the engine's settings object binds its own, settings bound to no store
// keep the defaults. Null puts a default back.
QUORV_API void Bind_Relief_Settings(TboolConfig* dems_as_maps, TboolConfig* halftone);
QUORV_API TboolConfig& Dems_As_Maps_Setting();
QUORV_API TboolConfig& Pintar_Mapas_Halftone_Setting();
