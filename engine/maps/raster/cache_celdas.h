#pragma once

#include <atomic>
#include <cstdint>
#include <vector>

#include "engine/base/dstring.h"
#include "engine/base/export.h"
#include "engine/base/monitor_proc.h"
#include "engine/base/thread_zkv.h"
#include "engine/base/vectores.h"
#include "engine/maps/raster/celda_raster.h"
#include "engine/maps/raster/informe_raster.h"

class TintConfig;
class TLevelRaster_BASE;
class TCacheCeldas_GENERAL;
class TParamsSubTDib;


// Hooks of the cache's time, set only by tests: a tick source and a sleep that go together, the bound
// of a synchronous wait for a load in progress (100 s) and a receiver of the reports. Null (or 0)
// restores the system's own.
struct TRasterCacheHooks {
  uint32_t (*tick)() = nullptr;
  void (*sleep)(uint32_t ms) = nullptr;
  uint32_t sync_wait_ms = 0;
  void (*report)(int32_t codigo, char const* texto) = nullptr;
};
QUORV_API void Set_Raster_Cache_Hooks(TRasterCacheHooks const& hooks);
QUORV_API uint32_t Raster_Tick();
QUORV_API void Raster_Sleep(uint32_t ms);

// The cache size setting ("Maximum_MegaRAM_Cache_Maps_v25"); the engine binds its settings object's
// value, null gives back the built-in default of 6 MB.
QUORV_API void Bind_Cell_Cache_Setting(TintConfig* megas);
// The value of that setting, and a new one stored through it (the map set's property page edits it).
QUORV_API int32_t Cell_Cache_Megas();
QUORV_API void Set_Cell_Cache_Megas(int32_t megas);

// The abstract cache of raster cells.
class QUORV_API TCacheCeldas_BASE {
 public:
  TCacheCeldas_BASE();
  virtual ~TCacheCeldas_BASE();
  TCacheCeldas_BASE(TCacheCeldas_BASE const&) = delete;
  TCacheCeldas_BASE& operator=(TCacheCeldas_BASE const&) = delete;

  virtual void VaciaCapa(TLevelRaster_BASE* level) = 0;
  virtual void Cancel_Level_Loads(TLevelRaster_BASE* /*level*/) {}
  virtual TCeldaRaster_GENERAL* Busca_o_Crea(TLevelRaster_BASE* level, int32_t row, int32_t column,
                                             TParamsSubTDib& params, TBlockerCelda& blocker) = 0;
  virtual TCeldaRaster_GENERAL* Find_Cell(TLevelRaster_BASE* level, int32_t row, int32_t column,
                                          TBlockerCelda& blocker, bool touch) = 0;
  virtual void Release_Filtered_Images(TVisorQuorvGPSFormat_BASE* visor) = 0;
  virtual void Get_Neighbour_Images(TCeldaRaster_BASE* /*celda*/, VectorP<TDibIG>& /*imagenes*/, bool& cargando,
                                    TBlockerCelda* /*blockers*/) {
    cargando = false;
  }
  virtual void Purge_Failed_Cells() {}

  TCriticalSection* seccion;
};

class TThreadCacheGlobal;
class TThreadCacheCelda;

// One cached cell: the entry owns it.
struct QUORV_API TElemCeldaCache_GENERAL {
  TElemCeldaCache_GENERAL(TCeldaRaster_GENERAL* c, TLevelRaster_BASE* l, int32_t col, int32_t fila, uint64_t sello,
                          uint32_t tick);
  ~TElemCeldaCache_GENERAL();
  TElemCeldaCache_GENERAL(TElemCeldaCache_GENERAL const&) = delete;
  TElemCeldaCache_GENERAL& operator=(TElemCeldaCache_GENERAL const&) = delete;

  TCeldaRaster_GENERAL* celda;
  TLevelRaster_BASE* level;
  int32_t serial;
  int32_t column;
  int32_t row;
  uint64_t use_stamp;
  uint32_t last_request;
};

// The process-wide cache of raster cells with its loader threads. Lock order: the cache lock, then a
// cell lock, then the lock of the pins; a load never runs under the cache lock, and what is called
// from under it only posts.
class QUORV_API TCacheCeldas_GENERAL : public TCacheCeldas_BASE {
 public:
  TCacheCeldas_GENERAL();
  // Stops and waits for every loader first; a cell still pinned is reported and left to its holder.
  ~TCacheCeldas_GENERAL() override;

  void VaciaCapa(TLevelRaster_BASE* level) override;
  void Cancel_Level_Loads(TLevelRaster_BASE* level) override;
  TCeldaRaster_GENERAL* Busca_o_Crea(TLevelRaster_BASE* level, int32_t row, int32_t column, TParamsSubTDib& params,
                                     TBlockerCelda& blocker) override;
  TCeldaRaster_GENERAL* Find_Cell(TLevelRaster_BASE* level, int32_t row, int32_t column, TBlockerCelda& blocker,
                                  bool touch) override;
  void Release_Filtered_Images(TVisorQuorvGPSFormat_BASE* visor) override;
  // Places 0 to 3 of `imagenes` (above, below, left, right) get the loaded neighbours, pinned into
  // blockers[0..3].
  void Get_Neighbour_Images(TCeldaRaster_BASE* celda, VectorP<TDibIG>& imagenes, bool& cargando,
                            TBlockerCelda* blockers) override;
  void Purge_Failed_Cells() override;

  // The body of every background load; whether a cell was processed.
  bool Lee_Raster_Thread(TCeldaRaster_GENERAL* celda, TMonitorProc* monitor);
  int Running_Cell_Threads();
  void Start_Deferred_Loads();
  void Descarga_Antiguo();
  int64_t Memory_Use();
  void Release_Textures();
  TLevelRaster_BASE* Find_Level_By_File(char const* nombre, float indice);
  TCeldaRaster_GENERAL* Find_Loaded_Cell(TLevelRaster_BASE* level, int& intentos, int32_t row, int32_t column,
                                         TBlockerCelda& blocker, bool touch);

  void Set_View_Paint_Mode(int32_t* modo) { paint_mode_.store(modo); }
  void Set_Cell_Loaded_Callback(void (*funcion)(void*), void* contexto);
  uint32_t Last_Load_Time() const { return last_load_time_.load(); }
  bool Loader_Busy();
  // No loader at work: the global one waits and every started per-cell loader has ended. A loader
  // lets go of its cell before it ends and then starts the deferred ones, so a cell's own marks say
  // less than this.
  bool Loaders_Idle();
  // For the painter and the tests: the number of entries.
  int Count();

 private:
  friend class TThreadCacheGlobal;
  friend class TThreadCacheCelda;

  // Everything below the cache lock: the entry list, the stamps, the thread list.
  int Find_Index(TLevelRaster_BASE* level, int32_t row, int32_t column);
  void Touch(TElemCeldaCache_GENERAL* e);
  void Add_Entry(TCeldaRaster_GENERAL* celda, TLevelRaster_BASE* level, int32_t column, int32_t row);
  void Remove_Entry(int i);
  int Next_Queued_Cell(TBlockerCelda& blocker);
  int Oldest_Unpinned_Entry();
  void Cancel_Cell_Load(TElemCeldaCache_GENERAL* e);
  // Gives a queued cell its own loader, started at once when fewer than the viewer's limit run; under
  // the cache lock.
  void Create_Cell_Thread(TCeldaRaster_GENERAL* celda);
  bool Removable(TCeldaRaster_GENERAL* celda);
  void Descarga_Antiguo_Bajo_Lock(bool& avisar, bool& ninguna);
  // Joins and deletes the per-cell loaders that have finished.
  void Collect_Finished_Threads();
  void Load_Ended(TCeldaRaster_GENERAL* celda);
  void Loaded_Callback(TCeldaRaster_GENERAL* celda);
  // Waits for the end of a load in progress, at most the synchronous bound; whether it ended.
  bool Wait_Load_End(TCeldaRaster_GENERAL* celda);
  // Under the cache lock: a cell that failed for good is remembered past the purge of its entry, and
  // asked for again it comes back failed at once, with its reason and without a load.
  void Remember_Final_Failure(TLevelRaster_BASE* level, int32_t row, int32_t column, TCeldaRaster_GENERAL* celda);
  TCeldaRaster_GENERAL* Known_Failed_Cell(TLevelRaster_BASE* level, int32_t row, int32_t column, TBlockerCelda& blocker);

  // A cell whose load failed for good, until its level is emptied (a changed file is opened anew, with
  // new levels).
  struct TFallidaFinal {
    TLevelRaster_BASE* level;
    int32_t serial;
    int32_t row;
    int32_t column;
    DString reason;
  };
  std::vector<TFallidaFinal> final_failures_;

  VectorP<TElemCeldaCache_GENERAL> entries_;
  std::atomic<int32_t*> paint_mode_;
  void (*loaded_callback_)(void*);
  void* loaded_context_;
  uint64_t use_sequence_;
  std::atomic<int32_t> load_count_;
  std::atomic<uint32_t> last_load_time_;
  TThreadCacheGlobal* global_loader_;
  std::atomic<uint32_t> expected_load_time_;
  uint32_t last_purge_tick_;
  uint8_t over_cached_warned_;
  // Every per-cell loader, whether started, deferred or finished, until the cache joins it.
  VectorP<TThreadCacheCelda> cell_threads_;
  // Set at the end of every background load; a synchronous request for a cell being loaded waits on it.
  TThreadEvent load_end_;
};

// The one loader of the global mode: serves the newest pending request first.
class QUORV_API TThreadCacheGlobal : public TThreadZKV {
 public:
  explicit TThreadCacheGlobal(TCacheCeldas_GENERAL* cache);
  // Cancels its load and waits for the thread to end.
  ~TThreadCacheGlobal() override;
  int Run() override;
  void Request_Stop() override;

  std::atomic<uint8_t> waiting;
  TMonitorProc monitor;
  std::atomic<uint8_t> stop;
  std::atomic<uint8_t> finished;
  TThreadEvent wake;
  TCacheCeldas_GENERAL* cache;
};

// The loader of one cell in the per-cell mode.
class QUORV_API TThreadCacheCelda : public TThreadZKV {
 public:
  TThreadCacheCelda(TCacheCeldas_GENERAL* cache, TCeldaRaster_GENERAL* celda);
  int Run() override;
  // Starts a deferred thread once, whoever asks first; a leaf lock makes the start single.
  void Start_Deferred();

  std::atomic<uint8_t> deferred;
  TMonitorProc monitor;
  std::atomic<uint8_t> done;
  TCacheCeldas_GENERAL* cache;
  TCeldaRaster_GENERAL* celda;

 private:
  TCriticalSection arranque_;
};

// ---- The library's services on the global cell cache ----

// The cache made when the library loads; null after Release_Raster_Globals.
QUORV_API TCacheCeldas_GENERAL* Global_Cell_Cache();
QUORV_API int64_t Global_Memory_Use();
QUORV_API uint32_t Global_Last_Load_Time();
QUORV_API bool Global_Loader_Busy();
QUORV_API void Global_Release_Textures();
QUORV_API void Set_View_Paint_Mode(int32_t* modo);
QUORV_API void Set_Cell_Loaded_Callback(void (*funcion)(void*), void* contexto);
QUORV_API TLevelRaster_BASE* Global_Find_Level_By_File(char const* nombre, float& indice);
QUORV_API TCeldaRaster_GENERAL* Global_Find_Loaded_Cell(TLevelRaster_BASE* level, int& intentos, int32_t row,
                                                        int32_t column, TBlockerCelda& blocker, bool touch);
QUORV_API void Release_Raster_Globals();
// The engine's end: the cache and its loader threads go and an empty cache takes their place, for a
// later start in the same process.
QUORV_API void Renew_Raster_Globals();
