/*
 * Gives cell-based raster viewers their common ground: default cell geometry, the correction of
 * the source-to-target ratio that picks a pyramid level, and one placeholder image shared by all
 * viewers. Constructing a viewer fetches the placeholder under a lock; a derived class then sets
 * its cell steps and recomputes the shifts from them. The quality setting sits behind an atomic
 * pointer, so it can be rebound while loader threads ask for ratios. Level and flag queries go to
 * the source viewer when there is one.
 */
#include "engine/maps/raster/visor_quorv_gps_format_base.h"

#include <algorithm>
#include <atomic>
#include <cmath>

#include "engine/base/thread_zkv.h"
#include "engine/base/var_config.h"
#include "engine/graphics/idc.h"
#include "engine/graphics/images/dib_ig.h"
#include "engine/maps/raster/cache_celdas.h"

namespace {

// Two viewers may be constructed at once on different threads; the placeholder is made once.
TCriticalSection& Seccion_Placeholder() {
  // Built on the first call, which the language makes thread-safe, so a viewer constructed during
  // static initialisation still finds a working lock.
  static TCriticalSection seccion;
  return seccion;
}
TDibIG* g_placeholder = nullptr;

bool Potencia_De_Dos(int32_t v, int32_t& exponente) {
  // Clearing the lowest set bit leaves 0 only for a power of two: 64 & 63 is 0, 96 & 95 is 64. On
  // false the exponent is left untouched.
  if (v < 1 || (v & (v - 1)) != 0) return false;
  exponente = 0;
  while ((1 << exponente) < v) ++exponente;
  return true;
}

TfloatConfig g_raster_quality_propio(false, "3D", "RasterQuality3D", nullptr, -1.0f);
std::atomic<TfloatConfig*> g_raster_quality{&g_raster_quality_propio};

// The factor a negative "RasterQuality3D" stands for.
constexpr float kCalidad3DDefecto = 2.0f;
// Pixels to the right of the view's centre whose ground length caps a 2D ratio, and the share of it.
constexpr double kPixelesMedida = 10.0;
constexpr double kFactorLimite = 0.2;
// Below this determinant magnitude the projection counts as not invertible.
constexpr double kDeterminanteMinimo = 1e-300;

// The inverse of a 3 x 3 matrix given row by row; false when it has none.
bool Invierte3x3(double const* m, double inversa[9]) {
  // Cofactors of the first row serve twice: for the determinant and, transposed, as the first
  // column of the inverse.
  double c00 = m[4] * m[8] - m[5] * m[7];
  double c01 = m[5] * m[6] - m[3] * m[8];
  double c02 = m[3] * m[7] - m[4] * m[6];
  double det = m[0] * c00 + m[1] * c01 + m[2] * c02;
  // The finite test is needed because a NaN determinant would pass the magnitude comparison.
  if (!std::isfinite(det) || std::fabs(det) < kDeterminanteMinimo) return false;
  double k = 1.0 / det;
  inversa[0] = c00 * k;
  inversa[1] = (m[2] * m[7] - m[1] * m[8]) * k;
  inversa[2] = (m[1] * m[5] - m[2] * m[4]) * k;
  inversa[3] = c01 * k;
  inversa[4] = (m[0] * m[8] - m[2] * m[6]) * k;
  inversa[5] = (m[2] * m[3] - m[0] * m[5]) * k;
  inversa[6] = c02 * k;
  inversa[7] = (m[1] * m[6] - m[0] * m[7]) * k;
  inversa[8] = (m[0] * m[4] - m[1] * m[3]) * k;
  return true;
}

// (x, y, 1) through the matrix, divided by the third coordinate; false when that is 0.
bool Transforma(double const* m, double x, double y, double& sx, double& sy) {
  double w = m[6] * x + m[7] * y + m[8];
  if (w == 0.0 || !std::isfinite(w)) return false;
  sx = (m[0] * x + m[1] * y + m[2]) / w;
  sy = (m[3] * x + m[4] * y + m[5]) / w;
  return std::isfinite(sx) && std::isfinite(sy);
}

}  // namespace

void Bind_Raster_Quality_Setting(TfloatConfig* raster_quality_3d) {
  // The setting is not owned and must outlive its binding; null goes back to the built-in one.
  g_raster_quality.store(raster_quality_3d != nullptr ? raster_quality_3d : &g_raster_quality_propio);
}

TfloatConfig& Raster_Quality_3D_Setting() { return *g_raster_quality.load(); }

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

// The palette is owned here and must come from new[]; the lock, source and cache are not freed
// here.
TVisorQuorvGPSFormat_BASE::~TVisorQuorvGPSFormat_BASE() { delete[] palette; }

void TVisorQuorvGPSFormat_BASE::Update_Cell_Shifts() {
  int32_t sx = 0;
  int32_t sy = 0;
  // Both steps must be powers of two or neither shift is kept: 256 by 256 gives 8 and 8, 256 by
  // 200 gives 0 and 0. Steps of 1 by 1 also give zeros. Call again after changing a step.
  if (Potencia_De_Dos(cell_step_x, sx) && Potencia_De_Dos(cell_step_y, sy)) {
    shift_x = sx;
    shift_y = sy;
  } else {
    shift_x = 0;
    shift_y = 0;
  }
}

float TVisorQuorvGPSFormat_BASE::Adjust_Zoom_Ratio(float ratio, TParamsSubTDib& params) {
  // In this mode the incoming ratio is ignored: a scale of 3 with the setting at -1 gives 3 * 2 =
  // 6.
  if (params.modo_dibujo == 2) {
    float calidad = 0.0f;
    {
      // Loader threads ask too, and a setting is read from its store on first use.
      static TCriticalSection seccion;
      TCriticalSectionLock lock(&seccion, true);
      calidad = Raster_Quality_3D_Setting();
    }
    if (calidad < 0.0f) calidad = kCalidad3DDefecto;
    return params.escala * calidad;
  }
  if (params.proyeccion == nullptr || params.dc == nullptr) return ratio;
  if (params.dc->OpenGLActivo()) return ratio;
  double inversa[9];
  if (!Invierte3x3(params.proyeccion, inversa)) return ratio;
  TRectIG cliente = params.dc->GetClientRect();
  double cx = (cliente.left + cliente.right) / 2.0;
  double cy = (cliente.top + cliente.bottom) / 2.0;
  double ax = 0, ay = 0, bx = 0, by = 0;
  if (!Transforma(inversa, cx, cy, ax, ay) || !Transforma(inversa, cx + kPixelesMedida, cy, bx, by)) return ratio;
  // With 3 ground units per pixel the ten pixels span 30, so the limit is 6. It can only lower the
  // ratio, which leads to a finer level, never a coarser one.
  double limite = kFactorLimite * std::hypot(bx - ax, by - ay);
  return std::min(ratio, static_cast<float>(limite));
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
    // An image that could not be created is still stored, so later calls return it without trying
    // again.
    if (imagen->Crea(64, -64, 16)) imagen->SetAllPixels(TColoresIG::F_LtGray());
    g_placeholder = imagen;
  }
  return g_placeholder;
}

// Viewers keep the pointer they got at construction, so none may use it after this; the next
// viewer constructed makes a new image.
void TVisorQuorvGPSFormat_BASE::Release_Shared_Placeholder() {
  TCriticalSectionLock lock(&Seccion_Placeholder(), true);
  delete g_placeholder;
  g_placeholder = nullptr;
}
