#pragma once

#include <cstdint>

#include "engine/base/export.h"
#include "engine/graphics/rect_ig.h"

class IDCcoord;
class TDibVect;
class TLevelVectorialFast;
class TMapaVectorialFast;
struct TParamsPintadoVect;

// ---- What the vector painter asks of the 3D views ----

// The texture sources of a cell's 3D blocks, put into the paint parameters.
QUORV_API void Cell_Texture_Sources(TMapaVectorialFast& mapa, TLevelVectorialFast& nivel, int32_t fila,
                                    int32_t columna, TParamsPintadoVect& params);
// Prepares a cell for 3D view mode 2 before its features are drawn.
QUORV_API void Prepare_Cell_3D(TDibVect& celda, IDCcoord& dc, TParamsPintadoVect& params);
// An extruded block (OpenGL drawing, 3D view mode 2, pass 1) of the given top height.
QUORV_API void Paint_Block_3D(TDibVect& celda, int32_t feature, int32_t alto, IDCcoord& dc,
                              TParamsPintadoVect const& params);
// A line drawn as a ribbon through the OpenGL driver, `ancho` pixels wide, in the pen colour.
QUORV_API void Paint_Road_Ribbon(TDibVect& celda, int32_t feature, int32_t ancho, IDCcoord& dc,
                                 TParamsPintadoVect const& params);
