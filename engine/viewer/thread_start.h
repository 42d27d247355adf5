#pragma once

#include <atomic>
#include <cstdint>

#include "engine/base/dstring.h"
#include "engine/base/export.h"
#include "engine/base/monitor_proc.h"
#include "engine/base/thread_zkv.h"
#include "engine/geo/punto_coord.h"

class TVisor_QuorvGPSPocket;

// What the start work needs of the settings, read on the user-interface thread before the thread
// starts: workers read no typed setting.
struct QUORV_API TAjustesArranque {
  // "TiempoReal" "OffRoadOnRoadMode".
  int32_t modo_carretera = 0;
  // "Directorios" "POIs" and "SpeedCams".
  DString carpeta_pois;
  DString carpeta_radares;
  // Where the routing map is looked for: the fleet's current position, else the view's centre
  // (unset when there is none).
  TPuntoCoord posicion_actual;
  TPuntoCoord centro_vista;
};

// The start worker: builds the map catalogue index, loads the point-of-interest layers without
// blocking the screen and then marks the engine ready. Its work checks the monitor between steps, so
// a cancelled start ends soon; the object is deleted only once the thread has ended.
class QUORV_API TThreadStart : public TThreadZKV {
 public:
  // Logged once when the end of a cancelled start takes longer than this.
  static constexpr int32_t kAvisoEsperaMs = 4000;

  TThreadStart(TVisor_QuorvGPSPocket* visor, TAjustesArranque const& ajustes);
  // Cancels the monitor and waits until the thread has ended (a thread never started has nothing to
  // wait for).
  ~TThreadStart() override;

  int Run() override;

  // Whether Start has made the thread.
  bool Started() const { return iniciado_.load(); }
  bool Finished() const { return terminado.load(); }
  // Starts the thread; false when the system refused (the thread then counts as finished).
  bool Start_Work();

  TMonitorProc monitor;
  std::atomic<bool> terminado{false};
  // Not owned.
  TVisor_QuorvGPSPocket* visor;

 private:
  TAjustesArranque ajustes_;
  std::atomic<bool> iniciado_{false};
};
