#pragma once

#include <cstdint>

#include "engine/base/dstring.h"
#include "engine/base/export.h"
#include "engine/base/vectores.h"

class IDCcoord;
class TCjtoCharts;
class TMapa;
class TParamsSubTDib;

// What the caller of one paint of the loaded-map set asks. The members the paint does not read keep
// their places and defaults, since the viewer and the merged raster fill the record as a whole.
class QUORV_API TParamsPintaMapas {
 public:
  // Clear the context with the background colour first.
  uint8_t clear = 1;
  // Handed to every map's paint, which does not read it.
  uint8_t argumento_a = 0;
  int32_t primera_palabra = 0;
  uint8_t primer_flag = 0;
  uint8_t halftone = 1;
  int32_t segunda_palabra = 2;
  // -1 none; otherwise the context's raster mode.
  int32_t modo_raster = -1;
  // 255: every part of a map.
  int32_t mascara_partes = 255;
  // Out: the earliest grid refresh tick the last raster paint reported.
  int32_t ultimo_resultado = 0;
};

// One frame of the set: the background, the rasters from the least to the most detailed (none below
// the first that covers the view), the hill shading of the reliefs, then every vector map on top. In
// the 3D view with a depth plane only one raster is drawn, the ground's texture. The raster mode and
// drawn-content flags of the context tell the vector-map painter what lies below. A map whose paint
// fails is skipped.
QUORV_API void Paint_Maps(TCjtoCharts& conjunto, IDCcoord& dc, TParamsPintaMapas& params,
                          TParamsSubTDib* params_sub);
// One raster map, timed: a paint slower than 3000 ms is logged, ten times per run at most.
QUORV_API bool Paint_One_Map(IDCcoord& dc, TMapa& mapa, TParamsPintaMapas& params, TParamsSubTDib* params_sub,
                             int32_t dibujados);
// The visible drawn maps, each visible hypermap by its visible sub-maps, in drawing order.
QUORV_API void Get_Visible_Maps(TCjtoCharts& conjunto, VectorP<TMapa>& lista);
// The average load progress (percent) of the visible on-demand maps and the names of those still
// loading; true while it is at most 99.9999. Maps whose "ReloadTime" passed since their load load
// their image again.
QUORV_API bool Get_Loading_Status(TCjtoCharts& conjunto, float& media, DString& nombres, float& media_2,
                                  bool& refresco, IDCcoord* dc);
// Slow paints logged so far in this run.
QUORV_API int32_t Slow_Paints_Logged();
