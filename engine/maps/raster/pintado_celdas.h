#pragma once

#include <cstdint>

#include "engine/base/dstring.h"
#include "engine/base/export.h"
#include "engine/base/vectores.h"
#include "engine/gl3d/vector2d.h"
#include "engine/graphics/rect_ig.h"
#include "engine/maps/raster/level_raster.h"

class IDC;
class TBlockerCelda;
class TCacheCeldas_BASE;
class TCeldaRaster_GENERAL;
class TMatriz3;
class TMonitorProc;
class TParamsSubTDib;
class TVisorQuorvGPSFormat_Cache;

// Drawing one zoom level of a cached raster viewer into a drawing context or a target bitmap: the cells
// that cover the area are asked of the cell cache (loaded now or queued), and a cell not loaded yet is
// stood in for by a coarser level's cell or the grey placeholder, under a loading bar.

// The state of one level painting.
struct QUORV_API TRegistroPintado {
  int32_t column = 0;
  int32_t row = 0;
  int32_t step_x = 1;
  int32_t step_y = 1;
  // The requested area in level pixels.
  TRectIG area;
  // Level pixels to target pixels: (slope, intercept) for x and for y.
  vector2D linea_x;
  vector2D linea_y;
  bool celdas_parciales = false;
  TRectIG area_real;
  double suma_calidad = 0.0;
  int32_t celdas_dibujadas = 0;
  TMonitorProc* monitor = nullptr;
  bool destino_creado = false;
  // A positive height: the area came in rows from the bottom and is held in picture rows, so the
  // target rows of the area's rows run upwards.
  bool abajo_arriba = false;
  // A stop of the progress monitor ended the painting.
  bool parado = false;
};

// The level `nivel` of the viewer for a source rectangle in full-resolution pixels.
QUORV_API bool Paint_Level_Scaled(TVisorQuorvGPSFormat_Cache& visor, TRectIG const& origen, TRectIG const& destino,
                                  TParamsSubTDib& params, int nivel);
// The area (left, top, right, bottom) in level pixels into the target rectangle.
QUORV_API bool Paint_Level(TLevelRaster_BASE& level, double const area[4], TRectIG const& destino,
                           TParamsSubTDib& params);
// The cells of rows r0..r1 and columns c0..c1 between the two side lines of the view, nearest the eye
// first; how many of them to draw (at most `limite`). The view geometry is in cell units.
QUORV_API int Choose_Cells_3D(TCapaDeCeldas_BASE& level, int r0, int r1, int c0, int c1,
                              Vector<TCapaDeCeldas_BASE::TCeldaPorPintar>& lista, double const geometria[10],
                              double signo, int limite);
// +1 when some corner of the unit cell at `o` lies on the `signo` side of the direction, else -1.
QUORV_API double Side_Test(vector2D const& d, vector2D const& o, double signo);
QUORV_API bool Draw_Cell(TLevelRaster_BASE& level, TRegistroPintado& r, TRectIG const& destino,
                         TParamsSubTDib& params);
// A loaded coarser cell that covers cell (row, column), pinned in the blocker, with its factor (the
// power of two between the levels); null when none is cached. A factor below 1 asks for a search from
// the next level up.
QUORV_API TCeldaRaster_GENERAL* Fallback_Cell(TCacheCeldas_BASE& cache, TLevelRaster_BASE& level, int32_t row,
                                              int32_t column, TParamsSubTDib& params, int& factor,
                                              TBlockerCelda& blocker);
// Cell pixels of the level to full-resolution pixels: the level's scale times the factor, after the
// offset.
QUORV_API TMatriz3 Cell_Placement(TLevelRaster_BASE const& level, vector2D const& offset, double factor);
// The loading bar (with the bar flag) and the status text over a cell's target part.
QUORV_API void Draw_Load_Progress(bool barra, IDC& dc, TRectIG const& d, double progreso, DString const& texto);
