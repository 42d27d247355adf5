#pragma once

#include <cstdint>

#include "engine/base/export.h"
#include "engine/graphics/rect_ig.h"

class IDCcoord;
class TboolConfig;
class TintConfig;
class TDibVect;
class TLevelVectorialFast;
class TMapaVectorialFast;
struct TParamsPintadoVect;

// ---- What the vector painter asks of the 3D views ----

// The texture sources of a cell into the paint parameters: the companion raster's tile (its level of
// this level's index, the cell's row and column), whose load is asked for (a tile still loading gives
// no texture this time), and the level-0 level of the registered ground raster the cell text names.
QUORV_API void Cell_Texture_Sources(TMapaVectorialFast& mapa, TLevelVectorialFast& nivel, TDibVect const& celda,
                                    int32_t fila, int32_t columna, TParamsPintadoVect& params);
// Prepares a cell for 3D view mode 2 before its features are drawn: its ground heights (again once
// the retry tick of an incomplete attempt has passed) with the road levels, the 3D records made from
// the layer styles when it has none, and the texture scale of its pairs.
QUORV_API void Prepare_Cell_3D(TDibVect& celda, IDCcoord& dc, TParamsPintadoVect& params);
// An extruded block (OpenGL drawing, 3D view mode 2, pass 1): walls, standing and textured faces and
// the roof, counted in the context's building faces.
QUORV_API void Paint_Block_3D(TDibVect& celda, int32_t feature, int32_t alto, IDCcoord& dc,
                              TParamsPintadoVect const& params);
// A line during OpenGL drawing: a ribbon of the style's width in metres (at least `minimo` pixels)
// in the pen colour, or a line strip when it is too thin.
QUORV_API void Paint_Road_Ribbon(TDibVect& celda, int32_t feature, int32_t minimo, int32_t metros, int32_t estilo,
                                 IDCcoord& dc, TParamsPintadoVect const& params);

// The settings the 3D painter reads: "Buildings_Usar_Suelo_para_Techo" and "DrawBuildingTexture"
// (section "3D", on) and "RasterizationMode" (0). Until the engine's settings object binds its own,
// the painter keeps settings bound to no store with these defaults; null puts a default back.
QUORV_API void Bind_3D_Paint_Settings(TboolConfig* suelo_para_techo, TboolConfig* draw_building_texture,
                                      TintConfig* rasterization_mode);
QUORV_API TboolConfig& Ground_For_Roof_Setting();
QUORV_API TboolConfig& Draw_Building_Texture_Setting();
QUORV_API TintConfig& Rasterization_Mode_Setting();

// The tick source of the ground heights' retry (milliseconds since start, wrapping); null restores the
// system's own.
QUORV_API void Set_3D_Tick_Source(uint32_t (*tick)());
