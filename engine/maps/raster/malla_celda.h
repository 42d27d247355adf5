#pragma once

#include <cstdint>

#include "engine/base/color_ig.h"
#include "engine/base/export.h"
#include "engine/graphics/rect_ig.h"

class TCeldaRaster_BASE;
class TDibIG;
class TintConfig;
class TintConfigRtng;
class TcolorConfig;
class TMatriz3;
class TMatriz4;
class TParamsSubTDib;

// The terrain mesh of a raster cell in the 3D view: the cell's texture draped over a grid of heights
// that the view's elevation server renders for the cell's area. The cell keeps the grid (and a
// hill-shading map made from it) until the server's refresh tick passes. Painting thread only.
//
// Grids hold at most 128 x 128 samples; vertices are 16-bit integers in texture pixels, so the
// texture must be a power-of-two multiple of the grid's spacing.

// The settings of the mesh, section "3D": "3DRenderMode" (0 textured; 1, 2 coloured; 3 lines only; 4
// coloured with lines; 5 textured with lines; default 0), "Shading" (per profile, default 1) and
// "Surface_3D_Color" (default 46260; 0 takes the cell image's colours). Settings bound to no store keep
// the defaults until the engine binds its own; null puts a default back.
QUORV_API void Bind_Mesh_Settings(TintConfig* modo, TintConfigRtng* sombreado, TcolorConfig* color_superficie);
QUORV_API int32_t Render_Mode_3D_Setting();
QUORV_API int32_t Shading_Setting();
QUORV_API TColorIG Surface_3D_Color_Setting();

// The tick the grids' refresh ticks are compared with; only tests replace it (null puts the
// platform's back). The previous one is returned.
using TFuenteTick = uint32_t (*)();
QUORV_API TFuenteTick Set_Mesh_Tick_Source(TFuenteTick fuente);

// Gives the cell a current elevation grid: kept while its refresh tick lies ahead (or is 0), made
// again through the parameters' elevation server once it passed or when shading needs a shading map
// that is missing. False when no grid could be made: no texture size, no server, the server failed
// (the cell then has no grid) or the frame's time budget is spent (the cell keeps what it had).
QUORV_API bool Make_Elevation_Grid(TCeldaRaster_BASE& celda, TParamsSubTDib& params, TMatriz4 const& modelo,
                                   TDibIG const& textura);
// The cell's shading map from its grid: grey light factors, the server's shading value as scale.
QUORV_API void Make_Shading_Map(TCeldaRaster_BASE& celda, float sombreado);
// The colours of two vertices at grid positions (x1, y1) and (x2, y2); `desplazamiento` turns grid
// positions into texture pixels.
QUORV_API void Vertex_Colours(TCeldaRaster_BASE const& celda, TDibIG const& imagen, TColorIG colores[2], int32_t x1,
                              int32_t y1, int32_t x2, int32_t y2, int32_t desplazamiento, TColorIG base, bool texturado,
                              bool coloreado, bool sombreado);
// Draws the source part `origen` (texture pixels) of the cell through the parameters' OpenGL driver,
// placed by `m` (texture pixels to the level's world). `margen` above 0 asks for grids of at least
// margen + 1 samples. False without a driver, for a grid above 128 samples, or when the texture is not
// a power-of-two multiple of the grid spacing.
QUORV_API bool Draw_Cell_Mesh(TCeldaRaster_BASE& celda, TParamsSubTDib& params, TDibIG& textura, TRectIG const& origen,
                              TMatriz3 const& m, int32_t margen);
