/*
 * Sets up and empties one zoom level: each new level draws the next serial number, and emptying it
 * also makes the viewer's cell cache drop its cells.
 */
#include "engine/maps/raster/level_raster.h"

#include <atomic>

#include "engine/maps/raster/cache_celdas.h"
#include "engine/maps/raster/visor_quorv_gps_format_base.h"

namespace {

std::atomic<int32_t> g_serie{1};

}  // namespace

TLevelRaster_BASE::TLevelRaster_BASE(TVisorQuorvGPSFormat_BASE* visor)
    : cells_across(0),
      cells_down(0),
      layer_offset(0),
      cell_table_position(0),
      serial(g_serie.fetch_add(1)),
      width(-1),
      height(-1),
      level_index(0),
      scale(0),
      mapa(visor),
      coarser(nullptr),
      finer(nullptr) {
  TLevelRaster_BASE::Vacia();
}

TLevelRaster_BASE::~TLevelRaster_BASE() { TLevelRaster_BASE::Vacia(); }

void TLevelRaster_BASE::Vacia() {
  width = -1;
  height = -1;
  cells_across = 0;
  cells_down = 0;
  level_index = 0;
  scale = 0;
  layer_offset = 0;
  cell_table_position = 0;
  if (mapa == nullptr || mapa->CacheCeldas == nullptr) return;
  // An exception is reported and dropped here, because the destructor runs this too and one
  // escaping from it would end the program.
  try {
    mapa->CacheCeldas->VaciaCapa(this);
  } catch (...) {
    Report_Raster_Error(1212, "TLevelRaster_BASE::Vacia() undef error in mapa->CacheCeldas->VaciaCapa ");
  }
}
