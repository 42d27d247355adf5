#pragma once

#include <atomic>
#include <cstdint>

#include "engine/base/export.h"
#include "engine/graphics/rect_ig.h"
#include "engine/maps/raster/visor_grandes_bitmaps.h"

class IDCcoord;
class TCjtoCharts;
class TMapa;
class TParamsSubTDib;

// The ground of the 3D view over several maps at once: one virtual raster calibrated over the union of
// the visible maps (through the set's default map), whose pieces are rendered by painting the whole
// map set off screen into a 16-bit bitmap. A cached viewer in front of it keeps the rendered cells.
//
// Cells are rendered on the cell loaders' threads. A render holds the set's paint lock while it paints
// the set, which the painting thread holds while it paints the set and every change of the set holds
// too; it waits for that lock in short steps and gives up once the raster is being dropped (closing),
// which is marked before the cached viewer in front of it is closed, so the close never waits for a
// render that waits for the lock the closer holds.
class QUORV_API TRasterMultiMapa : public TVisorGrandesBitmaps {
 public:
  // `height` is negative: the virtual raster's rows run top-down, like the default map's pixels.
  TRasterMultiMapa(TCjtoCharts* set, TMapa* frame_map, int32_t width, int32_t height);

  void Close() override {}
  bool Open(TStringNomFitx const& nombre, DString& error, int opcion, char const* opciones) override;
  // The map set painted over the source rectangle (pixels of the virtual raster) into the caller's
  // bitmap at the target's size; false, with no cell, for a degenerate rectangle, a frame map that
  // cannot convert it, a failed paint, or once the raster is being dropped.
  bool Generate_Sub_Bitmap(TRectIG& origen, TRectIG const& destino, TParamsSubTDib& params) override;
  bool Fits_In_Memory() override { return false; }
  int Get_Bits_Per_Pixel() override { return 16; }
  bool Read_Extra_Data(DString& texto, DString& error) override;

  // From now on renders give up: the raster is about to be dropped.
  void Mark_Closing() { closing_.store(true, std::memory_order_release); }
  bool Closing() const { return closing_.load(std::memory_order_acquire); }

  // The cell size the cache uses.
  int32_t cell_width;
  int32_t cell_height;
  // The set's default map: its calibration turns pixels of the virtual raster into map coordinates.
  // Not owned.
  TMapa* frame_map;
  // The maps to paint. Not owned.
  TCjtoCharts* set;

 private:
  std::atomic<bool> closing_{false};
};

// "RasterizationMode", read under the settings' lock: the cells' renders read it on the loaders'
// threads.
QUORV_API int Rasterization_Mode();

// Builds, keeps or drops the merged raster before a 3D paint of the set: with "RasterizationMode" not 0
// and at least two visible maps whose union can be computed, the set's default map is calibrated over
// the union (at most 2.1 pixels per map unit) and gets a dynamic image served by a cached viewer over a
// TRasterMultiMapa; a change of "RasterizationMode" drops it first.
QUORV_API void Update_Merged_Raster(TCjtoCharts& set, IDCcoord& dc);
// The union of the rectangles of the visible maps (TMapa::Screen_Rect with the mode: 2 gives points
// of the view's projection plane); false when there is none or a map's rectangle cannot be computed.
QUORV_API bool Get_Union_Rect(TCjtoCharts& set, TRectIGd& salida, IDCcoord& dc, int32_t modo);
// The merged raster behind the default map's image, null when it holds none.
QUORV_API TRasterMultiMapa* Merged_Raster(TMapa& default_map);
// Marks the merged raster as closing, then resets the default map (which closes its cached viewer,
// waiting for a render in progress). The caller holds the set's paint lock.
QUORV_API void Drop_Merged_Raster(TMapa& default_map);
