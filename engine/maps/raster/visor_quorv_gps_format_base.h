#pragma once

#include <cstdint>

#include "engine/base/export.h"
#include "engine/base/fichero_zkv.h"
#include "engine/base/string_nom_fitx.h"
#include "engine/maps/raster/visor_grandes_bitmaps.h"

class TCacheCeldas_BASE;
class TCriticalSection;
class TDibIG;
class TfloatConfig;
class TParamsSubTDib;

// What the own-format reader and the cached viewer share: the cell grid, the palette, the filter,
// the file with its lock, and, for the cached viewer, its source viewer and the shared cell cache.
class QUORV_API TVisorQuorvGPSFormat_BASE : public TVisorGrandesBitmaps {
 public:
  TVisorQuorvGPSFormat_BASE();
  // Frees the palette; the file lock and the source belong to the subclasses.
  ~TVisorQuorvGPSFormat_BASE() override;

  // The shifts are the base-2 logarithms of the cell steps when both are powers of two, else both 0
  // and users divide by the steps.
  void Update_Cell_Shifts();
  // The source-to-target pixel ratio that the level choice uses. A 3D texture request (draw mode 2)
  // takes the request's scale times "RasterQuality3D" (2.0 while the setting is negative). A 2D request
  // with a projection and a drawing context keeps the ratio under an active OpenGL driver; else, with
  // an invertible projection, it is capped at 0.2 times the ground length of 10 pixels at the centre
  // of the view. Any other request keeps the ratio.
  float Adjust_Zoom_Ratio(float ratio, TParamsSubTDib& params);

  bool Consulta_6() override { return true; }
  int Get_Bits_Per_Pixel() override { return bits_per_pixel; }
  void Set_Filter(TFiltroDib* filtro) override { filter = filtro; }
  // Makes the cache make the filtered images of this viewer's cells again.
  void Reset_Filter() override;
  // False (0) without a source viewer.
  bool Consulta_25(int a, int b) override;
  int Get_Level_At(TPointIG const& punto) override;
  TSizeIG Get_Size() override { return TSizeIG(cell_width, cell_height); }
  virtual bool Consulta_31() { return false; }
  virtual bool Consulta_32() { return true; }

  // The one placeholder of every viewer: 64 x 64 light grey, 16 bits, top row first. Made on first
  // need, freed by Release_Raster_Globals.
  static TDibIG* Shared_Placeholder();
  static void Release_Shared_Placeholder();

  int32_t bits_per_pixel;
  int32_t cell_width;
  int32_t cell_height;
  int32_t cell_step_x;
  int32_t cell_step_y;
  int32_t shift_x;
  int32_t shift_y;
  int32_t overlap;
  int32_t palette_count;
  uint32_t* palette;
  uint8_t progress_bar;
  uint8_t top_down_elevation;
  TFicheroZKV file;
  TCriticalSection* file_lock;
  TVisorGrandesBitmaps* source;
  uint8_t whole_image;
  TStringNomFitx file_name;
  uint8_t disk_cache;
  uint8_t threaded;
  // 0: one global loader thread; above 0: one thread per cell, at most this many started at once.
  int32_t cell_thread_limit;
  // Written by the loaders through std::atomic_ref; read it the same way.
  alignas(8) double last_tile_scale;
  TCacheCeldas_BASE* CacheCeldas;
  TDibIG* placeholder;
  uint8_t display_flags[3];
};

// The setting "RasterQuality3D" (section "3D", default -1.0) that 3D texture requests read. Until the
// engine's settings object binds its own, the viewers keep one bound to no store with the default.
// Null puts the default back.
QUORV_API void Bind_Raster_Quality_Setting(TfloatConfig* raster_quality_3d);
QUORV_API TfloatConfig& Raster_Quality_3D_Setting();
