#pragma once

#include <cstdint>

#include "engine/base/export.h"
#include "engine/base/vectores.h"
#include "engine/maps/raster/celda_raster.h"
#include "engine/maps/raster/level_raster.h"
#include "engine/maps/raster/visor_quorv_gps_format_base.h"

class TboolConfig;
class TintConfig;

// The settings the cached viewers read. Until the engine's settings object binds its own, the viewers
// keep ones bound to no store with the defaults; a null member puts that default back.
struct QUORV_API TCachedViewerSettings {
  // "use_cache_webmaps" (section "Directorios", default off).
  TboolConfig* use_cache_webmaps = nullptr;
  // "MultiResolution3DLevels" (section "3D", default 1).
  TintConfig* multi_resolution_levels = nullptr;
  // "MultiResolution3DProp" (section "3D", default 3).
  TintConfig* multi_resolution_prop = nullptr;
  // "MaxTilesDrawing3D" (section "3D", default -1: 4 cells).
  TintConfig* max_tiles_3d = nullptr;
};
QUORV_API void Bind_Cached_Viewer_Settings(TCachedViewerSettings const& ajustes);
// The value of "MaxTilesDrawing3D".
QUORV_API int Max_Tiles_Drawing_3D();

// The caller's memo of the last cell a run of value reads used: the next read in the same cell skips
// the cache search. The memo keeps its cell pinned until it takes another or is destroyed.
struct QUORV_API TPixelMemo {
  TCeldaRaster_GENERAL* celda = nullptr;
  int32_t serial = 0;
  int32_t column = -1;
  int32_t row = -1;
  bool enabled = true;
  TBlockerCelda blocker;
};

// Turns any raster viewer into a multi-resolution, cell-cached one: a pyramid of zoom levels whose
// cells the global cell cache holds and asks the source for. A source that fits in memory is served
// whole, without levels.
//
// The painting thread uses the viewer while the cache's loaders ask the source for cells; Close and
// the destructor must not run while another thread paints with it (they wait for the loaders).
class QUORV_API TVisorQuorvGPSFormat_Cache : public TVisorQuorvGPSFormat_BASE {
 public:
  // Takes ownership of the source. The overlap is shared by neighbouring cells: the steps are the cell
  // sides less it.
  TVisorQuorvGPSFormat_Cache(TVisorGrandesBitmaps* fuente, int32_t cell_w, int32_t cell_h, bool hilos, double sesgo,
                             bool leer_cache_disco, bool barra_progreso, bool ecw, int32_t limite_hilos,
                             int32_t solape);
  ~TVisorQuorvGPSFormat_Cache() override;

  void Close() override;
  bool Open(TStringNomFitx const& nombre, DString& error, int opcion, char const* opciones) override;
  bool Generate_Sub_Bitmap(TRectIG& origen, TRectIG const& destino, TParamsSubTDib& params) override;
  bool Fits_In_Memory() override { return source == nullptr || source->Fits_In_Memory(); }
  bool Read_Extra_Data(DString& texto, DString& error) override;
  // At zoom 1.
  TColorIG GetPixel(int x, int y) override { return GetPixel(x, y, 1); }
  // The colour at a full-resolution pixel from the level that suits the zoom; the default colour
  // while its cell is missing (it is queued) and outside the raster.
  TColorIG GetPixel(int x, int y, int zoom);
  // At zoom 1, the signed value as the slot's unsigned word.
  unsigned GetPixel_Index(int x, int y) override {
    return static_cast<unsigned>(GetPixel_Index(x, y, 1, nullptr, nullptr));
  }
  // The value at a full-resolution pixel from the finest level that has it; -32767 for none. With
  // `intentos` missing cells are queued and counted.
  int32_t GetPixel_Index(int x, int y, int zoom, int* intentos, TPixelMemo* memo);
  // The 16-bit value at a pixel of one level; -32767 while its cell is missing or not loaded.
  int32_t Get_Level_Value(TLevelRaster_BASE* level, int x, int y, bool encolar, bool cerca, TPixelMemo* memo);
  // The range of the positive values of the cells covering the rectangle, at the finest level where it
  // spans fewer than 3 cells each way. The rectangle's top is its larger row (bottom-up rasters).
  bool Get_Value_Range(TRectIG const& rect, int32_t& minimo, int32_t& maximo) override;
  bool Consulta_15(int32_t& primero, int32_t a, int32_t b, int32_t& ultimo) override;
  bool Is_Preferred_Layer(int capa) override { return source != nullptr && source->Is_Preferred_Layer(capa); }
  bool Get_Location_Text(double x, double y, double a, double b, DString& texto, int flag) override;
  int Consulta_18(int a, int b) override { return source != nullptr ? source->Consulta_18(a, b) : 0; }
  bool Consulta_19() override { return threaded != 0 && source != nullptr && source->Consulta_19(); }
  bool Consulta_20() override { return threaded != 0; }
  // Threaded viewers: 0.5 and the file name with extension.
  bool Consulta_20(double& valor, DString& texto);
  bool Export_Items(Vector<DString>& /*lista*/) override { return false; }
  void Operacion_22() override {}
  int32_t* Get_Value_Table(int& num) override;
  bool Is_Transparent() override { return source != nullptr && source->Is_Transparent(); }
  int Get_Source_Value() override { return -1; }
  bool Get_Tile_Description(TPointIG const& punto, DString& texto) override;
  bool Consulta_31() override;
  virtual bool Consulta_33() { return true; }

  int32_t Num_Levels() const { return levels.Count(); }
  TLevelRaster_BASE* Level(int32_t i) { return &levels[i]; }

  int32_t level_limit;
  VectorP<TLevelRaster_BASE> levels;
  double level_bias;
  uint8_t power_of_two_levels;
  uint8_t levels_built;
  uint8_t ecw_flag;
  // Missing cells are only ever queued for the loaders, whatever a request asks: a source whose cell
  // render takes a lock that the painting thread may hold while it draws (the merged multi-map
  // raster) must never be rendered on the painting thread nor waited for there.
  uint8_t background_only;
};
