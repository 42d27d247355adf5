#include "engine/maps/raster/visor_quorv_gps_format_base.h"

#include "engine/base/thread_zkv.h"
#include "engine/graphics/images/dib_ig.h"
#include "engine/maps/raster/cache_celdas.h"

namespace {

// Two viewers may be constructed at once on different threads; the placeholder is made once.
TCriticalSection& Seccion_Placeholder() {
  static TCriticalSection seccion;
  return seccion;
}
TDibIG* g_placeholder = nullptr;

bool Potencia_De_Dos(int32_t v, int32_t& exponente) {
  if (v < 1 || (v & (v - 1)) != 0) return false;
  exponente = 0;
  while ((1 << exponente) < v) ++exponente;
  return true;
}

}  // namespace

TVisorQuorvGPSFormat_BASE::TVisorQuorvGPSFormat_BASE()
    : bits_per_pixel(0),
      cell_width(64),
      cell_height(64),
      cell_step_x(64),
      cell_step_y(64),
      shift_x(6),
      shift_y(6),
      overlap(0),
      palette_count(0),
      palette(nullptr),
      progress_bar(0),
      top_down_elevation(0),
      file_lock(nullptr),
      source(nullptr),
      whole_image(0),
      disk_cache(0),
      threaded(0),
      cell_thread_limit(0),
      last_tile_scale(-1.0),
      CacheCeldas(nullptr),
      placeholder(Shared_Placeholder()),
      display_flags{1, 1, 1} {}

TVisorQuorvGPSFormat_BASE::~TVisorQuorvGPSFormat_BASE() { delete[] palette; }

void TVisorQuorvGPSFormat_BASE::Update_Cell_Shifts() {
  int32_t sx = 0;
  int32_t sy = 0;
  if (Potencia_De_Dos(cell_step_x, sx) && Potencia_De_Dos(cell_step_y, sy)) {
    shift_x = sx;
    shift_y = sy;
  } else {
    shift_x = 0;
    shift_y = 0;
  }
}

void TVisorQuorvGPSFormat_BASE::Reset_Filter() {
  if (CacheCeldas != nullptr && whole_image == 0) CacheCeldas->Release_Filtered_Images(this);
}

bool TVisorQuorvGPSFormat_BASE::Consulta_25(int a, int b) { return source != nullptr && source->Consulta_25(a, b); }

int TVisorQuorvGPSFormat_BASE::Get_Level_At(TPointIG const& punto) {
  return source != nullptr ? source->Get_Level_At(punto) : 0;
}

TDibIG* TVisorQuorvGPSFormat_BASE::Shared_Placeholder() {
  TCriticalSectionLock lock(&Seccion_Placeholder(), true);
  if (g_placeholder == nullptr) {
    auto* imagen = new TDibIG();
    if (imagen->Crea(64, -64, 16)) imagen->SetAllPixels(TColoresIG::F_LtGray());
    g_placeholder = imagen;
  }
  return g_placeholder;
}

void TVisorQuorvGPSFormat_BASE::Release_Shared_Placeholder() {
  TCriticalSectionLock lock(&Seccion_Placeholder(), true);
  delete g_placeholder;
  g_placeholder = nullptr;
}
