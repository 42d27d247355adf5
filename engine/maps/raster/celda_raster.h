#pragma once

#include <atomic>
#include <cstdint>

#include "engine/base/dstring.h"
#include "engine/base/export.h"
#include "engine/graphics/images/dib_ig.h"
#include "engine/graphics/images/dib_ig_format.h"
#include "engine/graphics/rect_ig.h"

class TCriticalSection;
class TLevelRaster_BASE;
class TMonitorProc;
class TThreadCacheCelda;
class TVisorQuorvGPSFormat_BASE;

// The one lock of every cell's pin count and last-use tick; taken inside the cache lock, and nothing is
// taken inside it.
QUORV_API TCriticalSection* Seccion_Celdas();

// The pin count of a cell. Both members change only under Seccion_Celdas; they are atomic so that a
// look without the lock is still a defined read.
class QUORV_API TBlockedCell {
 public:
  TBlockedCell();
  virtual ~TBlockedCell() = default;
  std::atomic<int32_t> blocked_use;
  std::atomic<uint32_t> last_use;
};

// The caller-owned pin of a cell: while it holds the cell, the cache neither evicts nor deletes it.
class QUORV_API TBlockerCelda {
 public:
  TBlockerCelda() : celda(nullptr) {}
  explicit TBlockerCelda(TBlockedCell* c) : celda(nullptr) { Block(c); }
  ~TBlockerCelda() { Release(); }
  TBlockerCelda(TBlockerCelda const&) = delete;
  TBlockerCelda& operator=(TBlockerCelda const&) = delete;

  // A full blocker is a caller's fault (reported, 1211); its old pin is released first, so no pin is
  // ever lost.
  void Block(TBlockedCell* c);
  // Empties the blocker early; what the destructor does.
  void Release();
  // Pins without counting as a use: the last-use tick stays as it was.
  void Block_Keeping_Use(TBlockedCell* c);

  TBlockedCell* celda;

 private:
  void Pin(TBlockedCell* c, bool uso);
};

// What every cell has: its area, its decoded image with the images made from it, its load state and
// its pin count. The image tells the cell when its pixels change, so the memory use is recomputed on
// the thread that changed them.
class QUORV_API TCeldaRaster_BASE : public TDibIGListener, public TBlockedCell {
 public:
  TCeldaRaster_BASE(TVisorQuorvGPSFormat_BASE* visor, TLevelRaster_BASE* level, int32_t column, int32_t row);
  TCeldaRaster_BASE(TCeldaRaster_BASE const&) = delete;
  TCeldaRaster_BASE& operator=(TCeldaRaster_BASE const&) = delete;

  void Modificado(TDibIG* dib) override;
  virtual void Image_Modified();
  ~TCeldaRaster_BASE() override;
  virtual void Get_Progress(double& progreso, DString& texto);
  virtual bool Is_Pending();

  // The image to draw: filtered through the viewer's filter when it has one (kind 1 display, 2
  // texture), else the plain image.
  TDibIG* Get_Filtered_Image(bool hacer, TMonitorProc* monitor, int tipo);
  // Takes ownership of `imagen` (null clears).
  void Set_Filtered_Image(TDibIG* imagen, int tipo);
  void Release_Filtered_Images();
  int32_t Memory_Of_Cell();
  // The smallest and largest positive heights of a loaded 16-bit cell, computed once; 32767 and -1000
  // when it holds none.
  bool Cell_Value_Range(int32_t& minimo, int32_t& maximo);
  void Recompute_Memory();
  bool Is_Loaded() const { return loaded.load(std::memory_order_acquire) != 0; }

  TDibIGformat imagen;
  TDibIG* filtrada1;
  TDibIG* filtrada2;
  TDibIG* elevation_grid;
  uint32_t grid_refresh_tick;
  TDibIG* shading_map;
  int32_t constant_height;
  std::atomic<int32_t> memory_use;
  uint8_t refresh2;
  uint8_t refresh1;
  uint8_t direct16;
  TRectIG rect;
  TVisorQuorvGPSFormat_BASE* visor;
  TLevelRaster_BASE* level;
  // Set with release once the image is complete; readers acquire it before they read the image.
  std::atomic<uint8_t> loaded;
  std::atomic<uint8_t> error;
  int32_t texture_source_width;
  int32_t texture_source_height;
  int32_t column;
  int32_t row;
  std::atomic<uint8_t> filtered_stale;
  int32_t max_value;
  int32_t min_value;
};

// The cell kind of the cell cache: adds the state of background loading.
class QUORV_API TCeldaRaster_GENERAL : public TCeldaRaster_BASE {
 public:
  TCeldaRaster_GENERAL(TVisorQuorvGPSFormat_BASE* visor, TLevelRaster_BASE* level, int32_t column, int32_t row);
  // A cell still pinned or being loaded is reported (1002) and its thread and lock are left alone.
  ~TCeldaRaster_GENERAL() override;

  void Get_Progress(double& progreso, DString& texto) override;
  bool Is_Pending() override;

  // Fills the image from the viewer's source; the error text keeps why it failed.
  bool Load_From_Source(TMonitorProc* monitor);

  // The error text is written by a loader while the painting thread reads it, so both go under the
  // cell lock of the pins.
  DString Error_Text();
  void Set_Error_Text(char const* texto);
  bool Has_Failed();

  std::atomic<uint8_t> queued;
  // Set when the load failed for a reason a new try cannot change: the own raster file's cell could
  // not be read or decoded. A cancelled load, or a source that may answer later, leaves it 0.
  std::atomic<uint8_t> final_failure;
  std::atomic<uint8_t> flag_thread_ahora;
  std::atomic<uint32_t> load_start;
  std::atomic<uint32_t> expected_load_time;
  TProgresoCallback* progress_callback;
  std::atomic<TThreadCacheCelda*> own_thread;
  TCriticalSection* cell_lock;

 private:
  DString error_text_;
};
