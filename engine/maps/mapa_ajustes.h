#pragma once

#include "engine/base/export.h"

class TboolConfig;
class TcolorConfig;

// The settings map drawing reads: "Pintar_Grid_Todo__DEM" (section "DEM", default off) and
// "Color_Marco_Mapas" (section "Colores", default red, green and blue 80). Until the engine's settings
// object binds its own, settings bound to no store keep the defaults. Null puts a default back.
QUORV_API void Bind_Map_Drawing_Settings(TboolConfig* pintar_grid_dem, TcolorConfig* color_marco);
QUORV_API TboolConfig& Pintar_Grid_Todo_DEM_Setting();
QUORV_API TcolorConfig& Color_Marco_Mapas_Setting();
