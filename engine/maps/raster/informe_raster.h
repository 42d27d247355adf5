#pragma once

#include <cstdint>

#include "engine/base/export.h"

// Reports a raster-cache fault to the element-change hook with its code, and to the receiver that
// tests install; none of the reports stops the operation.
QUORV_API void Report_Raster_Error(int32_t codigo, char const* texto);
// Null takes the receiver away.
QUORV_API void Set_Raster_Report_Receiver(void (*receptor)(int32_t codigo, char const* texto));
