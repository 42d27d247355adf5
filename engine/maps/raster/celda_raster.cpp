/*
 * Keeps the cells of a cached raster: the pin count that holds a cell in memory, the decoded image
 * with its filtered copies, and the state of a background load. Load_From_Source decodes into a
 * local image, swaps it into the cell, runs the display filter, recomputes the memory use and sets
 * the loaded flag last; readers test that flag before they touch the pixels. Pins and the error
 * text share the one lock of Seccion_Celdas. A cell has to be unpinned and not loading when it is
 * destroyed.
 */
#include "engine/maps/raster/celda_raster.h"

#include <memory>

#include "engine/base/monitor_proc.h"
#include "engine/base/thread_zkv.h"
#include "engine/graphics/images/filtro_dib.h"
#include "engine/maps/raster/cache_celdas.h"
#include "engine/maps/raster/level_raster.h"
#include "engine/maps/raster/visor_quorv_gps_format.h"
#include "engine/maps/raster/visor_quorv_gps_format_base.h"
#include "platform/tick_count.h"

TCriticalSection* Seccion_Celdas() {
  static TCriticalSection seccion;
  return &seccion;
}

namespace {

// Made when the library loads, before any loader thread can ask for it.
[[maybe_unused]] TCriticalSection* const g_seccion_celdas = Seccion_Celdas();

}  // namespace

// ---- Pins ----

TBlockedCell::TBlockedCell() : blocked_use(0), last_use(Raster_Tick()) {}

void TBlockerCelda::Block(TBlockedCell* c) { Pin(c, true); }

void TBlockerCelda::Block_Keeping_Use(TBlockedCell* c) { Pin(c, false); }

// The old pin goes before the lock is taken, because Release takes the same lock itself. A null
// cell leaves the blocker empty; with uso false the count rises but the last-use tick keeps its
// age.
void TBlockerCelda::Pin(TBlockedCell* c, bool uso) {
  if (celda != nullptr) {
    Report_Raster_Error(1211, "TBlockerCelda::Block => celda != NULL");
    Release();
  }
  TCriticalSectionLock lock(Seccion_Celdas(), true);
  celda = c;
  if (c != nullptr) {
    if (uso) c->last_use.store(Raster_Tick());
    c->blocked_use.fetch_add(1);
  }
}

void TBlockerCelda::Release() {
  if (celda == nullptr) return;
  {
    TCriticalSectionLock lock(Seccion_Celdas(), true);
    // A count already below one is left as it is, so it is not driven negative. The lock is left
    // before the report, which calls out to a receiver, as nothing may be taken inside this lock.
    if (celda->blocked_use.load() < 1) {
      lock.Leave();
      Report_Raster_Error(1210, "~TBlockerCelda() => celda->blocked_use<0");
    } else {
      celda->blocked_use.fetch_sub(1);
    }
  }
  celda = nullptr;
}

// ---- TCeldaRaster_BASE ----

TCeldaRaster_BASE::TCeldaRaster_BASE(TVisorQuorvGPSFormat_BASE* v, TLevelRaster_BASE* l, int32_t c, int32_t r)
    : filtrada1(nullptr),
      filtrada2(nullptr),
      elevation_grid(nullptr),
      grid_refresh_tick(1),
      shading_map(nullptr),
      constant_height(-1),
      memory_use(0),
      refresh2(0),
      refresh1(0),
      direct16(0),
      visor(v),
      level(l),
      loaded(0),
      error(0),
      texture_source_width(-1),
      texture_source_height(0),
      column(c),
      row(r),
      filtered_stale(0),
      max_value(-1),
      min_value(-1) {
  imagen.Set_Listener(this);
}

TCeldaRaster_BASE::~TCeldaRaster_BASE() {
  // The listener is detached first, so that clearing the image cannot call back into a cell being
  // destroyed.
  imagen.Set_Listener(nullptr);
  imagen.Deletea();
  delete filtrada1;
  delete filtrada2;
  delete elevation_grid;
  delete shading_map;
  filtrada1 = filtrada2 = elevation_grid = shading_map = nullptr;
  grid_refresh_tick = 1;
  memory_use.store(0);
}

void TCeldaRaster_BASE::Modificado(TDibIG* /*dib*/) { Image_Modified(); }

void TCeldaRaster_BASE::Image_Modified() { Recompute_Memory(); }

void TCeldaRaster_BASE::Recompute_Memory() {
  int64_t total = imagen.MemoriaUsada();
  if (filtrada1 != nullptr) total += filtrada1->MemoriaUsada();
  if (filtrada2 != nullptr) total += filtrada2->MemoriaUsada();
  if (total > INT32_MAX) total = INT32_MAX;
  // Zero is stored as 1, because Memory_Of_Cell takes 0 to mean not yet computed and would add up
  // the images again on each call.
  memory_use.store(total == 0 ? 1 : static_cast<int32_t>(total));
}

void TCeldaRaster_BASE::Get_Progress(double& progreso, DString& texto) {
  progreso = 1.0;
  texto = "";
}

bool TCeldaRaster_BASE::Is_Pending() { return false; }

int32_t TCeldaRaster_BASE::Memory_Of_Cell() {
  if (memory_use.load() == 0) Recompute_Memory();
  return memory_use.load();
}

void TCeldaRaster_BASE::Set_Filtered_Image(TDibIG* nueva, int tipo) {
  TDibIG*& destino = tipo == 2 ? filtrada2 : filtrada1;
  // The pointer may be the one already held, when the filter wrote into the existing image;
  // deleting it then would leave the cell with a dangling pointer.
  if (destino != nueva) delete destino;
  destino = nueva;
  Recompute_Memory();
}

void TCeldaRaster_BASE::Release_Filtered_Images() {
  delete filtrada1;
  delete filtrada2;
  filtrada1 = filtrada2 = nullptr;
  filtered_stale.store(1);
  Recompute_Memory();
}

// Filters into the kept image when there is one, else into a new image that the cell takes over
// only if the filter succeeds. Kind 2 is filtered on each call; kind 1 is made when missing and
// asked for, and made again only when stale or due a refresh. With hacer false and nothing stale
// the answer can be null. If the filter fails, the kept image is dropped and the plain one is
// returned.
TDibIG* TCeldaRaster_BASE::Get_Filtered_Image(bool hacer, TMonitorProc* monitor, int tipo) {
  TFiltroDib* filtro = visor != nullptr ? visor->filter : nullptr;
  if (filtro == nullptr) return &imagen;
  TDibIG*& existente = tipo == 2 ? filtrada2 : filtrada1;
  uint8_t& refresco = tipo == 2 ? refresh2 : refresh1;
  if (tipo == 2 || filtered_stale.load() != 0 || refresco != 0) hacer = true;
  if (!hacer) return existente;
  std::unique_ptr<TDibIG> nueva;
  TDibIG* destino = nullptr;
  if (existente == nullptr && imagen.GetBits() != nullptr) {
    nueva = std::make_unique<TDibIG>();
    destino = nueva.get();
  } else if (refresco == 0 && filtered_stale.load() == 0 && tipo != 2) {
    return existente != nullptr ? existente : &imagen;
  } else {
    if (existente == nullptr) nueva = std::make_unique<TDibIG>();
    destino = existente != nullptr ? existente : nueva.get();
  }
  // The neighbours stay pinned while the filter reads them; the list does not own them.
  VectorP<TDibIG> vecinos(4, 4, false);
  TBlockerCelda pines[4];
  bool con_vecinos = false;
  if (filtro->Needs_Neighbours(tipo) && visor->CacheCeldas != nullptr) {
    bool cargando = false;
    visor->CacheCeldas->Get_Neighbour_Images(this, vecinos, cargando, pines);
    con_vecinos = true;
  }
  double escala = level != nullptr ? static_cast<double>(level->scale) : 1.0;
  bool ok = filtro->Apply(imagen, *destino, con_vecinos ? &vecinos : nullptr, escala, monitor, tipo);
  if (ok) {
    Set_Filtered_Image(nueva != nullptr ? nueva.release() : destino, tipo);
    filtered_stale.store(0);
    refresco = 0;
    return existente;
  }
  nueva.reset();
  Set_Filtered_Image(nullptr, tipo);
  return &imagen;
}

bool TCeldaRaster_BASE::Cell_Value_Range(int32_t& minimo, int32_t& maximo) {
  if (!Is_Loaded()) return false;
  // Both at -1 means not scanned yet. Samples are read as signed and those at or below zero are
  // skipped: 0, 120, 450 and 65535 (read as -1) give 120 and 450. The values stored for a cell
  // without positive samples differ from -1, so it is not scanned twice.
  if (min_value == -1 && max_value == -1) {
    if (imagen.Bits_Per_Pixel() != 16 || imagen.GetBits() == nullptr) return false;
    int32_t mn = 32767;
    int32_t mx = -1000;
    int w = imagen.Width();
    int h = imagen.AHeight();
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < w; ++x) {
        int32_t v = static_cast<int16_t>(imagen.GetPixelIndex(x, y));
        if (v <= 0) continue;
        if (v < mn) mn = v;
        if (v > mx) mx = v;
      }
    }
    min_value = mn;
    max_value = mx;
  }
  minimo = min_value;
  maximo = max_value;
  return true;
}

// ---- TCeldaRaster_GENERAL ----

TCeldaRaster_GENERAL::TCeldaRaster_GENERAL(TVisorQuorvGPSFormat_BASE* v, TLevelRaster_BASE* l, int32_t c, int32_t r)
    : TCeldaRaster_BASE(v, l, c, r),
      queued(0),
      final_failure(0),
      flag_thread_ahora(0),
      load_start(0),
      expected_load_time(0),
      progress_callback(nullptr),
      own_thread(nullptr),
      cell_lock(nullptr) {}

TCeldaRaster_GENERAL::~TCeldaRaster_GENERAL() {
  int32_t pines = blocked_use.load();
  uint8_t cargando = flag_thread_ahora.load();
  // Freeing the lock now could pull it from under a running loader, so both pointers are only
  // dropped.
  if (pines > 0 || cargando != 0) {
    DString texto("Error in ~TCeldaRaster_GENERAL");
    texto << "blocked_use=" << pines << " flag_thread_ahora=" << static_cast<int>(cargando);
    Report_Raster_Error(1002, texto.c_str());
    own_thread.store(nullptr);
    cell_lock = nullptr;
    return;
  }
  if (TThreadCacheCelda* hilo = own_thread.load(); hilo != nullptr && hilo->deferred.load() != 0) {
    {
      TCriticalSectionLock lock(cell_lock, true);
      // The monitor is cancelled before the start, so the stop is already set when the thread
      // begins. The lock is given up before the wait, so that a thread needing it can go on; the
      // wait for a null own_thread ends after 100 rounds at most.
      hilo->monitor.Cancelar();
      hilo->Start_Deferred();
    }
    int vueltas = 0;
    while (own_thread.load() != nullptr && vueltas++ < 100) Raster_Sleep(100);
    if (own_thread.load() != nullptr) Report_Raster_Error(1003, "~TCeldaRaster_GENERAL cannot destroy thread2");
  }
  delete cell_lock;
  cell_lock = nullptr;
}

DString TCeldaRaster_GENERAL::Error_Text() {
  TCriticalSectionLock lock(Seccion_Celdas(), true);
  return DString(error_text_.c_str());
}

void TCeldaRaster_GENERAL::Set_Error_Text(char const* texto) {
  TCriticalSectionLock lock(Seccion_Celdas(), true);
  error_text_ = texto;
}

// The error flag wins over a loaded image, and a loaded image over any text left behind. The text
// Overzoom does not count as a failure.
bool TCeldaRaster_GENERAL::Has_Failed() {
  if (error.load() != 0) return true;
  if (Is_Loaded()) return false;
  TCriticalSectionLock lock(Seccion_Celdas(), true);
  return !error_text_.IsEmpty() && error_text_.strlen() > 0 && error_text_ != "Overzoom";
}

void TCeldaRaster_GENERAL::Get_Progress(double& progreso, DString& texto) {
  texto = Error_Text();
  if (queued.load() != 0) {
    progreso = 0.02;
  } else if (flag_thread_ahora.load() != 0) {
    uint32_t esperado = expected_load_time.load();
    if (esperado == 0) {
      progreso = 0.6;
    } else {
      // Held within 0.02 and 0.97, so that a slow load does not look finished: 500 of 2000 ticks
      // give 0.25, while 3000 of 2000 give 1.5 and so 0.97.
      progreso = static_cast<double>(plat::TickElapsed(load_start.load(), Raster_Tick())) / static_cast<double>(esperado);
      if (progreso < 0.02) progreso = 0.02;
      if (progreso > 0.97) progreso = 0.97;
    }
  } else {
    progreso = 1.0;
  }
}

bool TCeldaRaster_GENERAL::Is_Pending() { return queued.load() != 0 || own_thread.load() != nullptr; }

bool TCeldaRaster_GENERAL::Load_From_Source(TMonitorProc* monitor) {
  TParamsSubTDib params;
  TDibIGformat destino;
  params.dib = &destino;
  params.monitor = monitor;
  params.multithread = 0;
  TVisorGrandesBitmaps* fuente = visor != nullptr ? visor->source : nullptr;
  TRectIG origen = rect;
  bool ok = fuente != nullptr &&
            fuente->Generate_Sub_Bitmap(origen, TRectIG(0, 0, visor->cell_width, visor->cell_height), params);
  if (!ok) {
    Set_Error_Text(params.texto.strlen() > 0 ? params.texto.c_str() : "Error Reading Tile Image");
    // The own file is read synchronously under its lock, so its failure is the cell's bytes; other
    // sources may be downloading or busy and are asked again.
    bool const parada = monitor != nullptr && monitor->HayStop();
    final_failure.store(!parada && dynamic_cast<TVisorQuorvGPSFormat*>(fuente) != nullptr ? 1 : 0);
  } else {
    // The sign of the height carries the row direction, which is matched to the viewer's before
    // the cell takes the image.
    if ((destino.Height() > 0) != (visor->height > 0)) destino.SetYDirection(visor->height > 0, 0);
    imagen.Swap(destino);
    // Loaders of several cells of one viewer write it at once.
    std::atomic_ref<double>(visor->last_tile_scale).store(params.escala_tile);
    Get_Filtered_Image(true, monitor, 1);
    direct16 = (visor->shift_x != 0 || visor->shift_y != 0) && imagen.Width() == visor->cell_step_x &&
                       imagen.AHeight() == visor->cell_step_y && visor->bits_per_pixel == 16
                   ? 1
                   : 0;
  }
  Recompute_Memory();
  // Stays last: the release store makes the image, its filtered copy, direct16 and the memory use
  // visible to a thread that acquires the flag.
  loaded.store(ok ? 1 : 0, std::memory_order_release);
  return ok;
}
