/*
 * Merges the visible maps of a chart set into one virtual raster without a file, whose pixels are
 * painted when a cell is asked for. Update_Merged_Raster sizes it from the union of the maps,
 * calibrates the set's default map to it and puts a cell cache in front. The cache's requests
 * reach Generate_Sub_Bitmap, which takes the set's paint lock and paints the maps into a bitmap.
 * Drop_Merged_Raster marks the raster as closing before the default map is reset, so that renders
 * still waiting for the lock give up.
 */
#include "engine/maps/raster/raster_multi_mapa.h"

#include <cmath>

#include "engine/base/dstring.h"
#include "engine/base/monitor_proc.h"
#include "engine/base/thread_zkv.h"
#include "engine/facade/config.h"
#include "engine/geo/proyeccion.h"
#include "engine/geo/punto_coord.h"
#include "engine/gl3d/vector2d.h"
#include "engine/graphics/idc_coord.h"
#include "engine/graphics/idc_quorv_gps.h"
#include "engine/graphics/images/dib_ig.h"
#include "engine/graphics/images/dib_ig_format.h"
#include "engine/maps/mapa.h"
#include "engine/maps/raster/visor_quorv_gps_format_cache.h"
#include "platform/tick_count.h"
#include "engine/elements/tipo_objeto_gps.h"
#include "engine/maps/cjto_charts.h"
#include "engine/maps/pinta_mapas.h"

namespace {

// A source rectangle narrower than this (map units) renders nothing.
constexpr double kAnchoMinimo = 0.0001;
// The virtual raster never holds more pixels per map unit than this, however detailed a map is.
constexpr double kEscalaMaxima = 2.1;
constexpr int32_t kLadoCelda = 256;
constexpr double kSesgoNiveles = 0.75;
// How long a render sleeps between two tries of the set's paint lock.
constexpr uint32_t kPasoEsperaMs = 5;
constexpr int kCapacidadVisibles = 20;

}  // namespace

// Reads the setting under the configuration's lock. The value may change right after, so a caller
// that needs one consistent mode keeps the result, as Update_Merged_Raster does.
int Rasterization_Mode() {
  TConfig& config = TConfig::Global();
  TCriticalSectionLock lock(config.Seccion_Lecturas(), true);
  return static_cast<int>(config.RasterizationMode);
}

// Keeps plain pointers to the set and the frame map, so both must outlive any rendering.
// Update_Merged_Raster passes the height negative, for rows from the top.
TRasterMultiMapa::TRasterMultiMapa(TCjtoCharts* set_, TMapa* frame_map_, int32_t w, int32_t h)
    : cell_width(kLadoCelda), cell_height(kLadoCelda), frame_map(frame_map_), set(set_) {
  width = w;
  height = h;
}

bool TRasterMultiMapa::Open(TStringNomFitx const&, DString&, int, char const*) { return true; }

bool TRasterMultiMapa::Read_Extra_Data(DString&, DString&) { return false; }

bool TRasterMultiMapa::Generate_Sub_Bitmap(TRectIG& origen, TRectIG const& destino, TParamsSubTDib& params) {
  if (set == nullptr || frame_map == nullptr || params.dib == nullptr) return false;
  // A rectangle without pixels spans nothing, whatever a slightly turned calibration makes of its corners.
  if (origen.right <= origen.left || origen.bottom <= origen.top || destino.Width() < 1 || destino.Height() < 1)
    return false;
  TCriticalSection* cerrojo = set->Paint_Lock();
  TCriticalSectionLock lock(cerrojo, false);
  // Polls instead of blocking, so that a closing raster or a stopped monitor ends the wait; a
  // blocked thread would notice neither.
  while (!lock.TryEnter()) {
    if (Closing() || (params.monitor != nullptr && params.monitor->HayStop())) return false;
    plat::SleepMs(kPasoEsperaMs);
  }
  // Closing may have begun between the last test and getting the lock.
  if (Closing()) return false;

  vector3D a, b;
  if (!frame_map->Pixel_To_Projected(vector2D(origen.left, origen.top), a) ||
      !frame_map->Pixel_To_Projected(vector2D(origen.right, origen.bottom), b)) {
    return false;
  }
  vector3D const centro((a.x + b.x) * 0.5, (a.y + b.y) * 0.5, 0.0);
  // Neighbouring cells meet only when each is scaled by its own exact span.
  double const span = std::fabs(b.x - a.x);
  // Written as a negated comparison so that a NaN span is refused too.
  if (!(span >= kAnchoMinimo)) return false;

  IDC_QuorvGPS dc;
  dc.SetProjection(frame_map->Projection);
  if (dc.GetProjection() == nullptr) return false;
  dc.map_rect_set = true;
  dc.map_rectangle = destino;
  dc.Update_Map_Rect();
  dc.view_width = static_cast<float>(destino.right);
  dc.view_height = static_cast<float>(destino.bottom);
  // Pixels per map unit, from the width alone: 256 pixels over 128 units give 2.
  float const escala = static_cast<float>(destino.Width() / span);
  dc.SetViewFactor(escala);
  // The target's middle pixel is tied to the middle of the source area, which together with the
  // scale fixes the view.
  TPointIG const pixel((destino.left + destino.right) / 2, (destino.top + destino.bottom) / 2);
  dc.PlacePointAt(centro, &pixel, escala, nullptr);
  dc.UpdateView();
  dc.ComputeVisibleArea();
  // The screen's loading status is the viewer's to show, not a cell's.
  dc.keep_progress = 1;
  dc.antialias = 1;
  if (!dc.BeginPaintDib(destino, nullptr, 16, 0)) return false;

  TParamsPintaMapas parametros;
  parametros.clear = 1;
  parametros.argumento_a = 0;
  parametros.primer_flag = 0;
  parametros.halftone = 1;
  parametros.segunda_palabra = 2;
  parametros.modo_raster = Rasterization_Mode() == 1 ? 1 : -1;
  parametros.mascara_partes = 255;
  TParamsSubTDib registro;
  // The maps' own images load here, on this thread, before they are painted.
  registro.multithread = 0;
  Paint_Maps(*set, dc, parametros, &registro);

  TDibIG temporal;
  bool const ok = dc.EndPaintDib(temporal, false);
  // Swapped even when the painting failed, so the caller's bitmap loses its earlier content either
  // way and the result must be checked.
  params.dib->Swap(temporal);
  return ok;
}

// Recognises the merged raster by following image, cache and source by type. An ordinary map image
// gives null at one of these steps.
TRasterMultiMapa* Merged_Raster(TMapa& default_map) {
  TDibIGformat* imagen = default_map.Image;
  if (imagen == nullptr) return nullptr;
  auto* cache = dynamic_cast<TVisorQuorvGPSFormat_Cache*>(imagen->visor);
  return cache != nullptr ? dynamic_cast<TRasterMultiMapa*>(cache->source) : nullptr;
}

void Drop_Merged_Raster(TMapa& default_map) {
  // Marked before the reset, so that a render polling for the paint lock sees it and leaves.
  if (TRasterMultiMapa* r = Merged_Raster(default_map)) r->Mark_Closing();
  default_map.Reset();
}

// One visible map without a screen rectangle makes the whole union fail. The output is written
// only on success.
bool Get_Union_Rect(TCjtoCharts& set, TRectIGd& salida, IDCcoord& dc, int32_t modo) {
  VectorP<TMapa> visibles(kCapacidadVisibles, kCapacidadVisibles, false);
  Get_Visible_Maps(set, visibles);
  bool alguno = false;
  TRectIGd total;
  for (int32_t i = 0; i < visibles.Count(); ++i) {
    TRectIGd r;
    if (!visibles[i].Screen_Rect(dc, r, modo)) return false;
    if (alguno) {
      // The union is written into total, so its old value is passed as a copy.
      TRectIGd const antes = total;
      total.Union(antes, r);
    } else {
      total = r;
      alguno = true;
    }
  }
  if (alguno) salida = total;
  return alguno;
}

void Update_Merged_Raster(TCjtoCharts& set, IDCcoord& dc) {
  TMapa& defecto = set.Default_Map;
  int const modo = Rasterization_Mode();
  if (defecto.Has_Image()) {
    // An existing raster is kept while the mode is unchanged. Other changes, such as in the
    // visible maps, are not looked at here: they need Drop_Merged_Raster first.
    if (modo == set.Last_Rasterization_Mode) return;
    Drop_Merged_Raster(defecto);
  }
  // Comes after the drop, so switching to mode 0 removes the raster and builds none.
  if (modo == 0) return;

  VectorP<TMapa> visibles(kCapacidadVisibles, kCapacidadVisibles, false);
  Get_Visible_Maps(set, visibles);
  int32_t const mapas = visibles.Count();
  int32_t rasters = 0;
  for (int32_t i = 0; i < mapas; ++i) {
    // Counts maps that are neither vector nor relief; the count only decides a display flag of the
    // cache below.
    if (!visibles[i].Has_Vector_Map() && visibles[i].Tipo_Obj() != TipoObj_Relieve) ++rasters;
  }
  TRectIGd u;
  // A single map needs no merging.
  if (mapas < 2 || !Get_Union_Rect(set, u, dc, 2)) return;

  double s = set.Max_Map_Scale(1);
  if (s > kEscalaMaxima) s = kEscalaMaxima;
  // Map units times pixels per unit: a union of 1000 by 600 at scale 1.5 gives 1500 by 900 pixels.
  double const ancho = (u.right - u.left) * s;
  double const alto = (u.top - u.bottom) * s;
  // A raster that has no pixel, or more than a bitmap can address, cannot be built.
  if (!(ancho >= 1.0 && alto >= 1.0 && ancho < 2147483647.0 && alto < 2147483647.0)) return;
  int32_t const w = static_cast<int32_t>(ancho);
  int32_t const h = static_cast<int32_t>(alto);

  TProyeccion* proyeccion = dc.GetProjection();
  if (proyeccion == nullptr) return;
  // Top left, bottom right, top right: the same order as the pixel corners below, since the
  // calibration pairs them by index.
  vector2D const esquinas[3] = {u.TopLeft(), u.BottomRight(), u.TopRight()};
  TPuntoCoord coords[3];
  for (int i = 0; i < 3; ++i) {
    if (!proyeccion->Unproject_XY(esquinas[i].x, esquinas[i].y, coords[i], -1)) return;
  }
  vector2D const pixeles[3] = {vector2D(0.0, 0.0), vector2D(w, h), vector2D(w, 0.0)};
  if (!defecto.Make_From_Three_Points(coords, pixeles, *proyeccion)) return;
  defecto.Bitmap_Width = w;
  defecto.Bitmap_Height = h;

  auto* imagen = new TDibIGformat();
  defecto.Image = imagen;
  // The raster gets the height negative while the map's Bitmap_Height stays positive.
  auto* raster = new TRasterMultiMapa(&set, &defecto, w, -h);
  auto* cache = new TVisorQuorvGPSFormat_Cache(raster, kLadoCelda, kLadoCelda, true, kSesgoNiveles, false, false,
                                                false, 0, 0);
  DString error;
  cache->Open(TStringNomFitx(""), error, 0, nullptr);
  cache->background_only = 1;
  cache->sirve_subimagenes = 1;
  cache->display_flags[1] = 1;
  cache->display_flags[2] = rasters >= 1 ? 1 : 0;
  imagen->Set_Visor(cache, true);
  // Stored only once the raster stands. An early return above leaves no image, so the next call
  // tries again.
  set.Last_Rasterization_Mode = modo;
}
