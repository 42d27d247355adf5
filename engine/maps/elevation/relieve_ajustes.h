#pragma once

#include "engine/base/export.h"

class TboolConfig;

// "Pintar_mapas_halftone": maps drawn whole with halftone while the view is still (default on). Until
// the engine's settings object binds its own, the setting bound to no store keeps the default. Null
// puts the default back.
QUORV_API void Bind_Relief_Settings(TboolConfig* halftone);
QUORV_API TboolConfig& Pintar_Mapas_Halftone_Setting();
