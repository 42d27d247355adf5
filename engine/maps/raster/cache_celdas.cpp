#include "engine/maps/raster/cache_celdas.h"

#include <algorithm>

#include "engine/base/registra.h"
#include "engine/base/var_config.h"
#include "engine/elements/ajuste_vinculado.h"
#include "engine/graphics/images/dib_ig_format.h"
#include "engine/maps/raster/level_raster.h"
#include "engine/maps/raster/visor_quorv_gps_format_base.h"
#include "platform/message_beep.h"
#include "platform/tick_count.h"

namespace {

// A synchronous request waits this long for a load in progress before it gives up on it.
constexpr uint32_t kEsperaSincronaMs = 100000;
// Entries whose last request is older than this are not served by the global loader.
constexpr uint32_t kPeticionReciente = 1000;
constexpr uint32_t kIntervaloPurga = 120000;
// A deferred per-cell load unused this long is cancelled instead of started.
constexpr uint32_t kDiferidaSinUso = 10000;
constexpr int kMaxHilosCelda = 10;
constexpr int kMaxCancelaciones = 6;
constexpr int kPasosVaciaCapa = 100;
// Past this the global loader's stop is logged as slow; the wait goes on, since the thread still
// reaches the cache.
constexpr uint32_t kParadaLenta = 1500;
constexpr float kBytesAMegas = 9.536743e-7f;

std::atomic<uint32_t (*)()> g_tick{nullptr};
std::atomic<void (*)(uint32_t)> g_sleep{nullptr};
std::atomic<uint32_t> g_espera_sincrona{0};

TAjusteVinculado<TintConfig>& Ajuste_Megas_Cache() {
  static TAjusteVinculado<TintConfig> ajuste(true, "Mapa", "Maximum_MegaRAM_Cache_Maps_v25", nullptr, 6);
  return ajuste;
}

// The engine's one message beep.
void Beep_Mensaje() { plat::MessageBeep(plat::kBeepSimple); }

}  // namespace

void Set_Raster_Cache_Hooks(TRasterCacheHooks const& hooks) {
  g_tick.store(hooks.tick);
  g_sleep.store(hooks.sleep);
  g_espera_sincrona.store(hooks.sync_wait_ms);
  Set_Raster_Report_Receiver(hooks.report);
}

uint32_t Raster_Tick() {
  auto tick = g_tick.load();
  return tick != nullptr ? tick() : plat::TickCount();
}

void Raster_Sleep(uint32_t ms) {
  auto sleep = g_sleep.load();
  if (sleep != nullptr) {
    sleep(ms);
  } else {
    plat::SleepMs(ms);
  }
}

void Bind_Cell_Cache_Setting(TintConfig* megas) { Ajuste_Megas_Cache().Vincula(megas); }
int32_t Cell_Cache_Megas() { return Ajuste_Megas_Cache().Valor<int>(); }
void Set_Cell_Cache_Megas(int32_t megas) { Ajuste_Megas_Cache().Asigna(megas); }

// ---- TCacheCeldas_BASE ----

TCacheCeldas_BASE::TCacheCeldas_BASE() : seccion(new TCriticalSection()) {}
TCacheCeldas_BASE::~TCacheCeldas_BASE() { delete seccion; }

// ---- Entries ----

TElemCeldaCache_GENERAL::TElemCeldaCache_GENERAL(TCeldaRaster_GENERAL* c, TLevelRaster_BASE* l, int32_t col,
                                                 int32_t fila, uint64_t sello, uint32_t tick)
    : celda(c), level(l), serial(l->serial), column(col), row(fila), use_stamp(sello), last_request(tick) {}

TElemCeldaCache_GENERAL::~TElemCeldaCache_GENERAL() { delete celda; }

// ---- TCacheCeldas_GENERAL ----

TCacheCeldas_GENERAL::TCacheCeldas_GENERAL()
    : entries_(100, 100, true),
      paint_mode_(nullptr),
      loaded_callback_(nullptr),
      loaded_context_(nullptr),
      use_sequence_(100),
      load_count_(0),
      last_load_time_(0),
      global_loader_(nullptr),
      expected_load_time_(4000),
      last_purge_tick_(Raster_Tick()),
      over_cached_warned_(0),
      cell_threads_(10, 10, true) {}

TCacheCeldas_GENERAL::~TCacheCeldas_GENERAL() {
  delete global_loader_;
  global_loader_ = nullptr;
  // Every per-cell loader ends before its cell can go: the deferred ones are started cancelled.
  for (;;) {
    TThreadCacheCelda* hilo = nullptr;
    {
      TCriticalSectionLock lock(seccion, true);
      if (cell_threads_.Count() == 0) break;
      hilo = &cell_threads_[cell_threads_.Count() - 1];
      cell_threads_.Remove_At(cell_threads_.Count() - 1);
      // Its cell may be gone already when the thread has finished, so only the thread is touched.
      hilo->monitor.Cancelar();
      hilo->Start_Deferred();
    }
    hilo->Handle().Wait(INFINITE);
    delete hilo;
  }
  TCriticalSectionLock lock(seccion, true);
  for (int i = entries_.Count() - 1; i >= 0; --i) {
    TCeldaRaster_GENERAL* celda = entries_[i].celda;
    if (celda->blocked_use.load() > 0 || celda->flag_thread_ahora.load() != 0) {
      // Its holder still reads it: reported by the cell, and left rather than freed under the holder.
      DString texto("Error in ~TCeldaRaster_GENERAL");
      texto << "blocked_use=" << celda->blocked_use.load()
            << " flag_thread_ahora=" << static_cast<int>(celda->flag_thread_ahora.load());
      Report_Raster_Error(1002, texto.c_str());
      entries_[i].celda = nullptr;
    }
  }
  entries_.Clear(true);
}

int TCacheCeldas_GENERAL::Count() {
  TCriticalSectionLock lock(seccion, true);
  return entries_.Count();
}

int TCacheCeldas_GENERAL::Find_Index(TLevelRaster_BASE* level, int32_t row, int32_t column) {
  for (int i = 0; i < entries_.Count(); ++i) {
    TElemCeldaCache_GENERAL& e = entries_[i];
    if (e.serial == level->serial && e.level == level && e.row == row && e.column == column) return i;
  }
  return -1;
}

void TCacheCeldas_GENERAL::Touch(TElemCeldaCache_GENERAL* e) {
  e->last_request = Raster_Tick();
  if (e->use_stamp != use_sequence_) e->use_stamp = use_sequence_++;
}

void TCacheCeldas_GENERAL::Add_Entry(TCeldaRaster_GENERAL* celda, TLevelRaster_BASE* level, int32_t column,
                                     int32_t row) {
  entries_.Insert(new TElemCeldaCache_GENERAL(celda, level, column, row, use_sequence_++, Raster_Tick()));
}

void TCacheCeldas_GENERAL::Remove_Entry(int i) { entries_.Delete_At(i); }

bool TCacheCeldas_GENERAL::Removable(TCeldaRaster_GENERAL* celda) {
  return celda->blocked_use.load() <= 0 && celda->flag_thread_ahora.load() == 0 && celda->own_thread.load() == nullptr;
}

TCeldaRaster_GENERAL* TCacheCeldas_GENERAL::Find_Cell(TLevelRaster_BASE* level, int32_t row, int32_t column,
                                                      TBlockerCelda& blocker, bool touch) {
  TCriticalSectionLock lock(seccion, true);
  int i = Find_Index(level, row, column);
  if (i < 0) return nullptr;
  blocker.Block(entries_[i].celda);
  if (touch) Touch(&entries_[i]);
  return entries_[i].celda;
}

bool TCacheCeldas_GENERAL::Wait_Load_End(TCeldaRaster_GENERAL* celda) {
  uint32_t limite = g_espera_sincrona.load();
  if (limite == 0) limite = kEsperaSincronaMs;
  uint64_t inicio = plat::TickCount64();
  while (celda->flag_thread_ahora.load() != 0) {
    uint64_t pasado = plat::TickCount64() - inicio;
    if (pasado >= limite) return false;
    // The event wakes one waiter per load end; a short slice lets a second waiter see its end too.
    load_end_.Wait(static_cast<uint32_t>(std::min<uint64_t>(limite - pasado, 50)));
  }
  return true;
}

void TCacheCeldas_GENERAL::Load_Ended(TCeldaRaster_GENERAL* celda) {
  celda->flag_thread_ahora.store(0);
  load_end_.Set();
}

TCeldaRaster_GENERAL* TCacheCeldas_GENERAL::Busca_o_Crea(TLevelRaster_BASE* level, int32_t row, int32_t column,
                                                         TParamsSubTDib& params, TBlockerCelda& blocker) {
  if (level == nullptr) return nullptr;
  Collect_Finished_Threads();
  TCeldaRaster_GENERAL* celda = Find_Cell(level, row, column, blocker, true);
  if (params.solo_buscar != 0) return celda;
  TVisorQuorvGPSFormat_BASE* visor = level->mapa;
  if (celda != nullptr) {
    bool cargar_ahora = false;
    {
      TCriticalSectionLock lock(seccion, true);
      // A load cancelled before it ran withdrew the cell's request; being wanted again queues it anew.
      if (celda->queued.load() == 0 && celda->flag_thread_ahora.load() == 0 && celda->own_thread.load() == nullptr &&
          !celda->Is_Loaded() && celda->error.load() == 0 && celda->Error_Text().IsEmpty()) {
        celda->queued.store(1);
      }
      // Woken whether or not it waits yet: a loader between its last empty scan and its wait would
      // miss a wake sent only to a waiting loader, and leave this cell until another one is asked for.
      // A wake it did not need costs one empty scan.
      if (global_loader_ != nullptr && celda->queued.load() != 0 && celda->own_thread.load() == nullptr) {
        global_loader_->wake.Set();
      }
      if (celda->queued.load() == 0 && celda->flag_thread_ahora.load() == 0) return celda;
      if (params.multithread != 0) {
        // A per-cell load cancelled before it ran is started again now that the cell is wanted.
        if (visor != nullptr && visor->cell_thread_limit > 0 && celda->queued.load() != 0 &&
            celda->own_thread.load() == nullptr && celda->flag_thread_ahora.load() == 0) {
          Create_Cell_Thread(celda);
        }
        return celda;
      }
      if (celda->flag_thread_ahora.load() == 0) {
        // Only queued: the loader that would have taken it finds it no longer queued.
        celda->queued.store(0);
        celda->flag_thread_ahora.store(1);
        cargar_ahora = true;
      }
    }
    if (cargar_ahora) {
      celda->Load_From_Source(params.monitor);
      Load_Ended(celda);
    } else if (!Wait_Load_End(celda)) {
      Report_Raster_Error(1072,
                          "TCacheCeldas_GENERAL::Busca_o_Crea: params.multithread=false; pero la celda esta siendo "
                          "procesasa en un thread AHORA!: FATAL!!!!");
    }
    return celda;
  }
  if (row < 0 || column < 0 || row >= level->cells_down || column >= level->cells_across || visor == nullptr) {
    return nullptr;
  }
  {
    TCriticalSectionLock lock(seccion, true);
    if (TCeldaRaster_GENERAL* fallida = Known_Failed_Cell(level, row, column, blocker)) return fallida;
  }
  auto* nueva = new TCeldaRaster_GENERAL(visor, level, column, row);
  double s = level->scale;
  nueva->rect = TRectIG(static_cast<int32_t>(visor->cell_step_x * static_cast<double>(column) * s),
                        static_cast<int32_t>(visor->cell_step_y * static_cast<double>(row) * s),
                        static_cast<int32_t>(visor->cell_step_x * static_cast<double>(column + 1) * s),
                        static_cast<int32_t>(visor->cell_step_y * static_cast<double>(row + 1) * s));
  if (visor->threaded != 0 && params.multithread != 0) {
    nueva->queued.store(1);
    nueva->progress_callback = params.progreso_callback;
    if (visor->cell_thread_limit <= 0) {
      TCriticalSectionLock lock(seccion, true);
      if (global_loader_ == nullptr) {
        global_loader_ = new TThreadCacheGlobal(this);
        global_loader_->Start();
      }
      blocker.Block(nueva);
      nueva->Memory_Of_Cell();
      Add_Entry(nueva, level, column, row);
      global_loader_->wake.Set();
      return nueva;
    }
    {
      TCriticalSectionLock lock(seccion, true);
      blocker.Block(nueva);
      nueva->Memory_Of_Cell();
      Add_Entry(nueva, level, column, row);
      Create_Cell_Thread(nueva);
    }
    Descarga_Antiguo();
    return nueva;
  }
  if (!nueva->Load_From_Source(params.monitor)) {
    params.texto = nueva->Error_Text();
    if (nueva->final_failure.load() == 0) {
      delete nueva;
      return nullptr;
    }
    // Failed for good: the caller gets the failed cell, as a background load would have left it, so
    // that its painting counts it as done rather than asking for it again.
    TCriticalSectionLock lock(seccion, true);
    Remember_Final_Failure(level, row, column, nueva);
    delete nueva;
    return Known_Failed_Cell(level, row, column, blocker);
  }
  {
    TCriticalSectionLock lock(seccion, true);
    // Another thread may have made the same cell meanwhile; the first one stays.
    int i = Find_Index(level, row, column);
    if (i >= 0) {
      delete nueva;
      TCeldaRaster_GENERAL* primera = entries_[i].celda;
      // Made by a background request and not loaded yet: this caller asked for a complete cell, so it
      // is served as one found in the cache is, taking the load over or waiting for it.
      if (!primera->Is_Loaded() && (primera->queued.load() != 0 || primera->flag_thread_ahora.load() != 0)) {
        lock.Leave();
        return Busca_o_Crea(level, row, column, params, blocker);
      }
      blocker.Block(primera);
      Touch(&entries_[i]);
      return primera;
    }
    blocker.Block(nueva);
    Add_Entry(nueva, level, column, row);
  }
  Descarga_Antiguo();
  return nueva;
}

void TCacheCeldas_GENERAL::Create_Cell_Thread(TCeldaRaster_GENERAL* celda) {
  // Under the cache lock: the cell lock comes after it. The running loaders are counted under the same
  // hold: a count taken before it could see a loader that ends meanwhile, and that loader's start of the
  // deferred ones would then run before this thread is listed, leaving it deferred with nobody to start it.
  int corriendo = Running_Cell_Threads();
  if (celda->cell_lock == nullptr) celda->cell_lock = new TCriticalSection();
  TCriticalSectionLock lock_celda(celda->cell_lock, true);
  auto* hilo = new TThreadCacheCelda(this, celda);
  cell_threads_.Insert(hilo);
  celda->own_thread.store(hilo);
  int limite = celda->visor != nullptr ? celda->visor->cell_thread_limit : 1;
  if (corriendo < limite) {
    hilo->Start_Deferred();
  } else {
    hilo->deferred.store(1);
  }
}

void TCacheCeldas_GENERAL::Collect_Finished_Threads() {
  VectorP<TThreadCacheCelda> acabados(4, 16, true);
  {
    TCriticalSectionLock lock(seccion, true);
    for (int i = cell_threads_.Count() - 1; i >= 0; --i) {
      if (cell_threads_[i].done.load() != 0) {
        acabados.Insert(&cell_threads_[i]);
        cell_threads_.Remove_At(i);
      }
    }
  }
  // The threads have nothing left to do but return; joined outside the lock all the same.
  for (int i = 0; i < acabados.Count(); ++i) acabados[i].Handle().Wait(INFINITE);
}

int TCacheCeldas_GENERAL::Running_Cell_Threads() {
  TCriticalSectionLock lock(seccion, true);
  int n = 0;
  for (int i = 0; i < entries_.Count(); ++i) {
    // A thread counts from its start, not from the moment its load sets the cell's flag: requests
    // that come in between would otherwise all start threads of their own.
    TThreadCacheCelda* h = entries_[i].celda->own_thread.load();
    if (h != nullptr && h->deferred.load() == 0) ++n;
  }
  return n;
}

void TCacheCeldas_GENERAL::Set_Cell_Loaded_Callback(void (*funcion)(void*), void* contexto) {
  TCriticalSectionLock lock(seccion, true);
  loaded_callback_ = funcion;
  loaded_context_ = contexto;
}

void TCacheCeldas_GENERAL::Loaded_Callback(TCeldaRaster_GENERAL* celda) {
  void (*funcion)(void*) = nullptr;
  void* contexto = nullptr;
  {
    TCriticalSectionLock lock(seccion, true);
    funcion = loaded_callback_;
    contexto = loaded_context_;
  }
  if (funcion != nullptr) {
    funcion(contexto);
  } else if (celda->progress_callback != nullptr && celda->progress_callback->funcion != nullptr) {
    celda->progress_callback->funcion(celda->progress_callback->contexto, -1.0);
  }
}

bool TCacheCeldas_GENERAL::Lee_Raster_Thread(TCeldaRaster_GENERAL* celda, TMonitorProc* monitor) {
  TBlockerCelda pin;
  bool global = celda == nullptr;
  {
    TCriticalSectionLock lock(seccion, true);
    if (global) {
      int i = Next_Queued_Cell(pin);
      if (i < 0) return false;
      celda = entries_[i].celda;
    } else {
      // A synchronous request may have taken it over meanwhile.
      if (celda->queued.load() == 0) return false;
      pin.Block(celda);
    }
    if (celda->progress_callback != nullptr && celda->progress_callback->funcion != nullptr) {
      celda->progress_callback->funcion(celda->progress_callback->contexto, -1.0);
    }
    celda->load_start.store(Raster_Tick());
    celda->queued.store(0);
    celda->expected_load_time.store(expected_load_time_.load());
    celda->flag_thread_ahora.store(1);
  }
  load_count_.fetch_add(1);
  uint32_t inicio = Raster_Tick();
  try {
    celda->Load_From_Source(monitor);
  } catch (...) {
    celda->Set_Error_Text("TCacheCeldas_GENERAL::Lee_Raster_Thread undef exception");
    celda->loaded.store(0, std::memory_order_release);
    Report_Raster_Error(1006, "TCacheCeldas_GENERAL::Lee_Raster_Thread undef exception");
  }
  uint32_t duracion = plat::TickElapsed(inicio, Raster_Tick());
  last_load_time_.store(duracion);
  expected_load_time_.store(duracion + 500);
  Loaded_Callback(celda);
  if (global) {
    Load_Ended(celda);
    Descarga_Antiguo();
  } else {
    TCriticalSectionLock lock_celda(celda->cell_lock, true);
    celda->own_thread.store(nullptr);
    Load_Ended(celda);
  }
  return true;
}

int TCacheCeldas_GENERAL::Next_Queued_Cell(TBlockerCelda& blocker) {
  uint32_t ahora = Raster_Tick();
  int mejor = -1;
  for (int i = 0; i < entries_.Count(); ++i) {
    TElemCeldaCache_GENERAL& e = entries_[i];
    if (e.celda->queued.load() == 0 || e.celda->own_thread.load() != nullptr) continue;
    if (plat::TickElapsed(e.last_request, ahora) >= kPeticionReciente) continue;
    if (mejor < 0 || e.use_stamp > entries_[mejor].use_stamp) mejor = i;
  }
  if (mejor >= 0) blocker.Block(entries_[mejor].celda);
  return mejor;
}

void TCacheCeldas_GENERAL::Start_Deferred_Loads() {
  // Called as a loader ends: the loaders that ended before it are joined now rather than at the next
  // request, which may be long in coming.
  Collect_Finished_Threads();
  int libres = kMaxHilosCelda - Running_Cell_Threads();
  if (libres < 1) return;
  int cancelaciones = 0;
  TCriticalSectionLock lock(seccion, true);
  for (int i = entries_.Count() - 1; i >= 0 && libres > 0; --i) {
    if (i >= entries_.Count()) continue;
    TCeldaRaster_GENERAL* celda = entries_[i].celda;
    if (celda->cell_lock == nullptr) continue;
    TBlockerCelda pin;
    pin.Block_Keeping_Use(celda);
    uint32_t ultimo_uso = celda->last_use.load();
    lock.Leave();
    {
      TCriticalSectionLock lock_celda(celda->cell_lock, true);
      TThreadCacheCelda* hilo = celda->own_thread.load();
      if (hilo != nullptr && hilo->deferred.load() != 0) {
        if (plat::TickElapsed(ultimo_uso, Raster_Tick()) > kDiferidaSinUso) {
          hilo->monitor.Cancelar();
          if (++cancelaciones >= kMaxCancelaciones) {
            lock_celda.Leave();
            lock.Enter();
            return;
          }
        } else {
          --libres;
        }
        hilo->Start_Deferred();
      }
    }
    // The cell lock is left before the cache lock is taken again: cache lock first, everywhere.
    lock.Enter();
  }
}

int TCacheCeldas_GENERAL::Oldest_Unpinned_Entry() {
  int mejor = -1;
  for (int i = 0; i < entries_.Count(); ++i) {
    TCeldaRaster_GENERAL* c = entries_[i].celda;
    if (c->blocked_use.load() != 0 || c->own_thread.load() != nullptr || c->flag_thread_ahora.load() != 0) continue;
    if (mejor < 0 || entries_[i].use_stamp < entries_[mejor].use_stamp) mejor = i;
  }
  return mejor;
}

int64_t TCacheCeldas_GENERAL::Memory_Use() {
  TCriticalSectionLock lock(seccion, true);
  int64_t total = 0;
  for (int i = 0; i < entries_.Count(); ++i) total += entries_[i].celda->memory_use.load();
  return total;
}

void TCacheCeldas_GENERAL::Descarga_Antiguo() {
  bool avisar = false;
  bool ninguna = false;
  {
    TCriticalSectionLock lock(seccion, true);
    Descarga_Antiguo_Bajo_Lock(avisar, ninguna);
  }
  // Written after the cache lock is left: nothing slow runs under it.
  if (avisar) {
    RegistraComun("Raster Over-Cached", false);
    Report_Raster_Error(1080, "Raster Over-Cached");
    Beep_Mensaje();
  }
  if (ninguna) Report_Raster_Error(1009, "TCacheCeldas_GENERAL::Descarga_Antiguo : no puede descargar!");
}

void TCacheCeldas_GENERAL::Descarga_Antiguo_Bajo_Lock(bool& avisar, bool& ninguna) {
  if (entries_.Count() < 2) return;
  float usado = static_cast<float>(Memory_Use()) * kBytesAMegas;
  float limite = 0.9f * static_cast<float>(Ajuste_Megas_Cache().Valor<int>());
  if (int32_t* modo = paint_mode_.load(); modo != nullptr) {
    int32_t valor = std::atomic_ref<int32_t>(*modo).load();
    if (limite > 5.0f && valor != 2) limite /= 2.0f;
  }
  if (usado > limite) {
    int quitadas = 0;
    for (;;) {
      int victima = Oldest_Unpinned_Entry();
      if (victima < 0) break;
      if (plat::TickElapsed(entries_[victima].last_request, Raster_Tick()) < kPeticionReciente &&
          over_cached_warned_ == 0) {
        avisar = true;
        over_cached_warned_ = 1;
      }
      Remove_Entry(victima);
      ++quitadas;
      usado = static_cast<float>(Memory_Use()) * kBytesAMegas;
      if (!(usado > 1.2f * limite)) break;
    }
    ninguna = quitadas == 0;
  }
  uint32_t ahora = Raster_Tick();
  if (plat::TickElapsed(last_purge_tick_, ahora) > kIntervaloPurga) {
    Purge_Failed_Cells();
    last_purge_tick_ = ahora;
  }
}

void TCacheCeldas_GENERAL::Purge_Failed_Cells() {
  TCriticalSectionLock lock(seccion, true);
  bool alguna = false;
  for (int i = 0; i < entries_.Count() && !alguna; ++i) alguna = entries_[i].celda->Has_Failed();
  if (!alguna) return;
  for (int i = entries_.Count() - 1; i >= 0; --i) {
    TCeldaRaster_GENERAL* c = entries_[i].celda;
    if (c->Has_Failed() && Removable(c)) {
      if (c->final_failure.load() != 0) Remember_Final_Failure(entries_[i].level, entries_[i].row, entries_[i].column, c);
      Remove_Entry(i);
    }
  }
}

void TCacheCeldas_GENERAL::Remember_Final_Failure(TLevelRaster_BASE* level, int32_t row, int32_t column,
                                                  TCeldaRaster_GENERAL* celda) {
  for (TFallidaFinal const& f : final_failures_) {
    if (f.level == level && f.serial == level->serial && f.row == row && f.column == column) return;
  }
  DString razon = celda->Error_Text();
  if (razon.IsEmpty()) razon = "Error Reading Tile Image";
  final_failures_.push_back({level, level->serial, row, column, razon});
}

TCeldaRaster_GENERAL* TCacheCeldas_GENERAL::Known_Failed_Cell(TLevelRaster_BASE* level, int32_t row, int32_t column,
                                                              TBlockerCelda& blocker) {
  if (int i = Find_Index(level, row, column); i >= 0) {
    // Made meanwhile by another caller: that one stands.
    blocker.Block(entries_[i].celda);
    Touch(&entries_[i]);
    return entries_[i].celda;
  }
  for (TFallidaFinal const& f : final_failures_) {
    if (f.level != level || f.serial != level->serial || f.row != row || f.column != column) continue;
    auto* celda = new TCeldaRaster_GENERAL(level->mapa, level, column, row);
    if (TVisorQuorvGPSFormat_BASE const* v = level->mapa; v != nullptr) {
      double const e = level->scale;
      celda->rect = TRectIG(static_cast<int32_t>(v->cell_step_x * static_cast<double>(column) * e),
                            static_cast<int32_t>(v->cell_step_y * static_cast<double>(row) * e),
                            static_cast<int32_t>(v->cell_step_x * static_cast<double>(column + 1) * e),
                            static_cast<int32_t>(v->cell_step_y * static_cast<double>(row + 1) * e));
    }
    celda->Set_Error_Text(f.reason.c_str());
    celda->final_failure.store(1);
    celda->Memory_Of_Cell();
    blocker.Block(celda);
    Add_Entry(celda, level, column, row);
    return celda;
  }
  return nullptr;
}

void TCacheCeldas_GENERAL::Cancel_Cell_Load(TElemCeldaCache_GENERAL* e) {
  TCeldaRaster_GENERAL* celda = e->celda;
  if (celda->cell_lock != nullptr) {
    TCriticalSectionLock lock_celda(celda->cell_lock, true);
    if (TThreadCacheCelda* hilo = celda->own_thread.load(); hilo != nullptr) {
      hilo->monitor.Cancelar();
      hilo->Start_Deferred();
      return;
    }
  }
  // The cell the global loader is loading now is cancelled too, so emptying a level does not wait
  // for the whole of that load.
  if (global_loader_ != nullptr && (celda->queued.load() != 0 || celda->flag_thread_ahora.load() != 0)) {
    global_loader_->monitor.Cancelar();
  }
}

void TCacheCeldas_GENERAL::Cancel_Level_Loads(TLevelRaster_BASE* level) {
  TCriticalSectionLock lock(seccion, true);
  for (int i = entries_.Count() - 1; i >= 0; --i) {
    if (entries_[i].level == level && entries_[i].serial == level->serial) Cancel_Cell_Load(&entries_[i]);
  }
}

void TCacheCeldas_GENERAL::VaciaCapa(TLevelRaster_BASE* level) {
  Cancel_Level_Loads(level);
  {
    TCriticalSectionLock lock(seccion, true);
    // Emptied, the level's cells are read afresh; a destroyed level's records would only wait for an
    // address to be reused.
    std::erase_if(final_failures_, [level](TFallidaFinal const& f) { return f.level == level; });
  }
  for (int paso = 1;; ++paso) {
    int ocupadas = 0;
    DString nombre;
    {
      TCriticalSectionLock lock(seccion, true);
      for (int i = entries_.Count() - 1; i >= 0; --i) {
        TElemCeldaCache_GENERAL& e = entries_[i];
        if (e.level != level || e.serial != level->serial) continue;
        TCeldaRaster_GENERAL* c = e.celda;
        if (!Removable(c)) {
          Cancel_Cell_Load(&e);
          ++ocupadas;
          if (c->visor != nullptr) nombre = c->visor->file_name.c_str();
          // A queued cell of the global loader that nobody pins and nobody loads can simply go.
        } else {
          Remove_Entry(i);
        }
      }
    }
    if (ocupadas == 0) break;
    if (paso % kPasosVaciaCapa == 0) {
      // The level must not be destroyed under its cells, so the wait goes on.
      DString texto("TCacheCeldas_GENERAL::VaciaCapa: time-out: algun thread no acaba ");
      texto << "nth=" << ocupadas << " umapa=" << nombre.c_str();
      Report_Raster_Error(1008, texto.c_str());
    }
    Collect_Finished_Threads();
    Raster_Sleep(100);
  }
}

void TCacheCeldas_GENERAL::Release_Filtered_Images(TVisorQuorvGPSFormat_BASE* visor) {
  TCriticalSectionLock lock(seccion, true);
  for (int i = 0; i < entries_.Count(); ++i) {
    TCeldaRaster_GENERAL* c = entries_[i].celda;
    if (c->visor != visor) continue;
    // A loader may be making them right now: it finds them stale and the painter makes them again.
    if (c->flag_thread_ahora.load() != 0 || c->queued.load() != 0) {
      c->filtered_stale.store(1);
    } else {
      c->Release_Filtered_Images();
    }
  }
}

void TCacheCeldas_GENERAL::Get_Neighbour_Images(TCeldaRaster_BASE* celda, VectorP<TDibIG>& imagenes, bool& cargando,
                                                TBlockerCelda* blockers) {
  cargando = false;
  if (celda == nullptr || celda->level == nullptr) return;
  static constexpr int kDf[4] = {-1, 1, 0, 0};
  static constexpr int kDc[4] = {0, 0, -1, 1};
  if (imagenes.Count() < 4) imagenes.Add_Slots(4 - imagenes.Count());
  for (int k = 0; k < 4; ++k) {
    TParamsSubTDib params;
    TCeldaRaster_GENERAL* v =
        Busca_o_Crea(celda->level, celda->row + kDf[k], celda->column + kDc[k], params, blockers[k]);
    if (v == nullptr) continue;
    if (v->Is_Loaded()) {
      imagenes.Insert(&v->imagen, k);
    } else if (v->queued.load() != 0 || v->flag_thread_ahora.load() != 0) {
      cargando = true;
    }
  }
}

void TCacheCeldas_GENERAL::Release_Textures() {
  TCriticalSectionLock lock(seccion, true);
  for (int i = entries_.Count() - 1; i >= 0; --i) {
    TCeldaRaster_GENERAL* c = entries_[i].celda;
    if (!c->Is_Loaded() || c->flag_thread_ahora.load() != 0) continue;
    TBlockerCelda pin(c);
    if (c->imagen.Get_Textura() == 0) continue;
    if (c->imagen.GetBits() != nullptr) {
      c->imagen.Deletea_Textura();
      continue;
    }
    pin.Release();
    if (Removable(c)) Remove_Entry(i);
  }
}

TLevelRaster_BASE* TCacheCeldas_GENERAL::Find_Level_By_File(char const* nombre, float indice) {
  TCriticalSectionLock lock(seccion, true);
  for (int i = 0; i < entries_.Count(); ++i) {
    TLevelRaster_BASE* l = entries_[i].level;
    if (l->mapa == nullptr) continue;
    // File names compare without case, as the file system does.
    if (DString(l->mapa->file_name.nom_fitx_ext()).Strcmpi(nombre) != 0) continue;
    while (l != nullptr && l->level_index > indice) l = l->finer;
    while (l != nullptr && l->level_index < indice) l = l->coarser;
    return l;
  }
  return nullptr;
}

TCeldaRaster_GENERAL* TCacheCeldas_GENERAL::Find_Loaded_Cell(TLevelRaster_BASE* level, int& intentos, int32_t row,
                                                             int32_t column, TBlockerCelda& blocker, bool touch) {
  TCriticalSectionLock lock(seccion, true);
  while (level != nullptr && intentos < 5) {
    int i = Find_Index(level, row, column);
    if (i >= 0 && entries_[i].celda->Is_Loaded()) {
      blocker.Block(entries_[i].celda);
      if (touch) Touch(&entries_[i]);
      return entries_[i].celda;
    }
    ++intentos;
    level = level->coarser;
    row /= 2;
    column /= 2;
  }
  return nullptr;
}

bool TCacheCeldas_GENERAL::Loader_Busy() {
  TCriticalSectionLock lock(seccion, true);
  return global_loader_ != nullptr && global_loader_->waiting.load() == 0;
}

bool TCacheCeldas_GENERAL::Loaders_Idle() {
  TCriticalSectionLock lock(seccion, true);
  if (global_loader_ != nullptr && global_loader_->waiting.load() == 0) return false;
  for (int i = 0; i < cell_threads_.Count(); ++i) {
    TThreadCacheCelda& h = cell_threads_[i];
    if (h.deferred.load() == 0 && h.done.load() == 0) return false;
  }
  return true;
}

// ---- Loader threads ----

TThreadCacheGlobal::TThreadCacheGlobal(TCacheCeldas_GENERAL* c)
    : TThreadZKV("TThreadCacheGlobal"), waiting(0), stop(0), finished(0), cache(c) {}

TThreadCacheGlobal::~TThreadCacheGlobal() {
  Request_Stop();
  if (Handle().Valid()) {
    if (Handle().Wait(kParadaLenta) != WAIT_OBJECT_0) {
      RegistraComun("TThreadCacheGlobal: the loader is slow to stop", false);
      Handle().Wait(INFINITE);
    }
  }
}

void TThreadCacheGlobal::Request_Stop() {
  monitor.Cancelar();
  stop.store(1);
  wake.Set();
}

int TThreadCacheGlobal::Run() {
  try {
    while (stop.load() == 0) {
      waiting.store(1);
      wake.Wait(INFINITE);
      waiting.store(0);
      while (stop.load() == 0) {
        bool hubo = cache->Lee_Raster_Thread(nullptr, &monitor);
        // A cancellation ends the load it was meant for, not the ones after it.
        if (stop.load() == 0) monitor.stop.store(0);
        if (!hubo) break;
      }
    }
  } catch (...) {
    Report_Raster_Error(1004, "TThreadCacheGlobal::Run() undef exception");
  }
  finished.store(1);
  return 0;
}

TThreadCacheCelda::TThreadCacheCelda(TCacheCeldas_GENERAL* c, TCeldaRaster_GENERAL* cel)
    : TThreadZKV("TThreadCacheCelda"), deferred(0), done(0), cache(c), celda(cel) {}

void TThreadCacheCelda::Start_Deferred() {
  TCriticalSectionLock lock(&arranque_, true);
  if (Handle().Valid() || done.load() != 0) return;
  deferred.store(0);
  if (!Start()) {
    celda->queued.store(0);
    celda->own_thread.store(nullptr);
    done.store(1);
  }
}

int TThreadCacheCelda::Run() {
  try {
    TBlockerCelda pin(celda);
    if (monitor.HayStop()) {
      Raster_Sleep(10);
      {
        // Cancelled before it ran: the request is withdrawn, not left queued with nobody to serve it,
        // so the cell no longer counts as pending; the next request for it queues it again.
        TCriticalSectionLock lock_celda(celda->cell_lock, true);
        celda->queued.store(0);
        celda->own_thread.store(nullptr);
      }
      pin.Release();
      // Deferred loaders start only when a loader ends: a cancelled one ends too, and when the last
      // running loaders were cancelled nobody else would start the ones still waiting.
      cache->Start_Deferred_Loads();
    } else {
      cache->Lee_Raster_Thread(celda, &monitor);
      {
        // The load cleared its own flag; a synchronous load that took the cell over keeps its flag.
        TCriticalSectionLock lock_celda(celda->cell_lock, true);
        celda->own_thread.store(nullptr);
      }
      pin.Release();
      cache->Start_Deferred_Loads();
    }
  } catch (...) {
    Report_Raster_Error(1005, "TThreadCacheCelda::Run() undef exception");
    TCriticalSectionLock lock_celda(celda->cell_lock, true);
    celda->own_thread.store(nullptr);
  }
  // Last: once it is set the cache may join and delete this object.
  done.store(1);
  return 0;
}

// ---- Library services ----

namespace {

std::atomic<TCacheCeldas_GENERAL*> g_cache{new TCacheCeldas_GENERAL()};

}  // namespace

TCacheCeldas_GENERAL* Global_Cell_Cache() { return g_cache.load(); }

int64_t Global_Memory_Use() {
  TCacheCeldas_GENERAL* c = g_cache.load();
  return c != nullptr ? c->Memory_Use() : 0;
}

uint32_t Global_Last_Load_Time() {
  TCacheCeldas_GENERAL* c = g_cache.load();
  return c != nullptr ? c->Last_Load_Time() : 0;
}

bool Global_Loader_Busy() {
  TCacheCeldas_GENERAL* c = g_cache.load();
  return c != nullptr && c->Loader_Busy();
}

void Global_Release_Textures() {
  if (TCacheCeldas_GENERAL* c = g_cache.load(); c != nullptr) c->Release_Textures();
}

void Set_View_Paint_Mode(int32_t* modo) {
  if (TCacheCeldas_GENERAL* c = g_cache.load(); c != nullptr) c->Set_View_Paint_Mode(modo);
}

void Set_Cell_Loaded_Callback(void (*funcion)(void*), void* contexto) {
  if (TCacheCeldas_GENERAL* c = g_cache.load(); c != nullptr) c->Set_Cell_Loaded_Callback(funcion, contexto);
}

TLevelRaster_BASE* Global_Find_Level_By_File(char const* nombre, float& indice) {
  TCacheCeldas_GENERAL* c = g_cache.load();
  TLevelRaster_BASE* l = c != nullptr ? c->Find_Level_By_File(nombre, indice) : nullptr;
  if (l != nullptr) indice = l->level_index;
  return l;
}

TCeldaRaster_GENERAL* Global_Find_Loaded_Cell(TLevelRaster_BASE* level, int& intentos, int32_t row, int32_t column,
                                              TBlockerCelda& blocker, bool touch) {
  TCacheCeldas_GENERAL* c = g_cache.load();
  return c != nullptr ? c->Find_Loaded_Cell(level, intentos, row, column, blocker, touch) : nullptr;
}

void Release_Raster_Globals() {
  delete g_cache.exchange(nullptr);
  TVisorQuorvGPSFormat_BASE::Release_Shared_Placeholder();
}

void Renew_Raster_Globals() {
  delete g_cache.exchange(new TCacheCeldas_GENERAL());
  TVisorQuorvGPSFormat_BASE::Release_Shared_Placeholder();
}
