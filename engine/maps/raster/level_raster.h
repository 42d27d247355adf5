#pragma once

#include <cstdint>

#include "engine/base/export.h"

class DString;
class TCeldaRaster_GENERAL;
class TMatriz3;
class TParamsSubTDib;
class TVisorQuorvGPSFormat_BASE;
class TRectIG;

// The base of every level object of a cell pyramid; the vector maps keep their own levels on it too.
class QUORV_API TCapaDeCeldas_BASE {
 public:
  TCapaDeCeldas_BASE() = default;
  TCapaDeCeldas_BASE(TCapaDeCeldas_BASE const&) = delete;
  TCapaDeCeldas_BASE& operator=(TCapaDeCeldas_BASE const&) = delete;
  virtual ~TCapaDeCeldas_BASE() = default;

  // A cell chosen for painting and its distance in cells from the eye.
  struct TCeldaPorPintar {
    int32_t column = 0;
    int32_t row = 0;
    float distance = 0.0f;
  };
};

// One zoom level of a cached raster: its cell grid and its links to the coarser and finer levels. The
// cell cache matches cells by the serial number, so a level built at the address of a destroyed one
// never inherits its cells.
class QUORV_API TLevelRaster_BASE : public TCapaDeCeldas_BASE {
 public:
  explicit TLevelRaster_BASE(TVisorQuorvGPSFormat_BASE* visor);
  // Empties the level in the cell cache first, so no cell outlives its level.
  ~TLevelRaster_BASE() override;

  // Back to the empty level, with every cell of it gone from the viewer's cell cache.
  virtual void Vacia();

  // Draws the cell part `s` (cell pixels) into the target part `d` of the parameters' context, or of
  // the target bitmap (made on first use, the size of `t`). A cell without what the request needs is
  // drawn as the viewer's placeholder when the viewer asks for one; otherwise nothing is drawn and the
  // answer is false. `w` and `h` are the cell's size for the placeholder's scale, `m` the placement of
  // the cell for a 2D transform and `factor` the fallback factor (0 for the cell itself).
  bool Lee_Zona_Ex(TCeldaRaster_GENERAL* celda, TRectIG d, TRectIG const& t, TRectIG s, TParamsSubTDib& params,
                   double progreso, DString const& texto, bool& destino_creado, int32_t w, int32_t h,
                   TMatriz3 const* m, int factor);

  int32_t cells_across;
  int32_t cells_down;
  // Own raster format only.
  int64_t layer_offset;
  int64_t cell_table_position;
  int32_t serial;
  // Level size in pixels; -1 when empty.
  int32_t width;
  int32_t height;
  float level_index;
  // Full-resolution pixels per level pixel.
  float scale;
  TVisorQuorvGPSFormat_BASE* mapa;
  TLevelRaster_BASE* coarser;
  TLevelRaster_BASE* finer;
};
