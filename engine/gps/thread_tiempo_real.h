#pragma once

// The real-time position reader: the worker that connects one GPS port entry's protocol, reads
// fixes from it until stopped, hands them to the fleet control and tells the application by message
// 5202, and asks for the GPS status sounds.

#include <atomic>
#include <cstdint>

#include "engine/base/dstring.h"
#include "engine/base/export.h"
#include "engine/base/monitor_proc.h"
#include "engine/base/temps.h"
#include "engine/base/thread_zkv.h"
#include "engine/facade/datos_gps_actual.h"
#include "engine/gps/protocolo.h"
#include "engine/gps/puerto_com.h"

class TControlFlota;

// "WM_POSTIEMPOREAL" of the application.
constexpr uint32_t kMensajeTiempoReal = 5202;
// wParam of 5202: new data or a status change (lParam 0), or an error (lParam a TErrorTiempoReal).
constexpr WPARAM kTiempoRealDatos = 4;
constexpr WPARAM kTiempoRealError = 1;

// The error record of 5202, allocated with new; the receiver deletes it.
struct QUORV_API TErrorTiempoReal {
  int32_t Entry_Index = 0;
  int32_t Kind = 1;
  DString Message;
  // The Generation of the reader that posted it, 0 when the record names no reader. The record may
  // arrive after that reader was stopped and another started in its slot: it speaks only for its own.
  uint64_t Reader_Generation = 0;
};

class QUORV_API TThreadTiempoReal : public TThreadZKV {
 public:
  // No protocol, all flags clear.
  TThreadTiempoReal(int32_t entry_index, TControlFlota* store);
  // Stop, then the port goes.
  ~TThreadTiempoReal() override;

  // UI thread. Clears the stop flag and Finished, keeps the target and creates the thread; false (and
  // Finished set) when the system gives no thread.
  bool Start(TEventoGPS* target);
  // UI thread, holding no lock of the link: raises the stop flag and waits until Run has ended. Every
  // wait of the reader, its protocol and its port is bounded and polls the flag, so this returns within
  // a few seconds (the longest, a port's reopen, about 4 s).
  void Stop();
  // Only raises the stop flag; Finished belongs to Run.
  void Request_Stop() override;
  int Run() override;

  // Logs the text and posts 5202 with a new error record (with Post: an error must not be dropped
  // while a data message waits). A reader asked to stop only logs it: whoever stopped it knows why,
  // and a cancellation is not a failure to tell the user about.
  void Post_Error(char const* text);
  // The current profile's "UseStaticNavigation_p" is not 0.
  bool Static_Navigation_Enabled();

  // One reading with its retries; false when the reader must end (the reason already posted, unless
  // it was stopped).
  bool Read_Positions(TListaDatosGPS& batch);
  void Process_Positions(TListaDatosGPS& batch);

  bool Stop_Requested() const { return Progress.stop.load() != 0; }

  // Tests: the wait after a failed reading without serial port; null puts back the wait on Wake.
  using TEsperaLector = void (*)(TThreadTiempoReal& reader, uint32_t ms);
  static void Set_Wait_For_Tests(TEsperaLector wait);

  TDatosGPSActual Fix;
  // Its stop word is the reader's stop flag, the cancel flag of the protocol calls.
  TMonitorProc Progress;
  // 2 while a batch is read, 1 while it is processed, 0 otherwise.
  std::atomic<int32_t> Activity{0};
  DString Last_Error;
  // Unique in the process, never 0: tells this reader from a successor at the same address.
  uint64_t const Generation;
  int32_t Entry_Index;
  TPuertoCom Port;
  TEventoGPS* Target = nullptr;
  TProtocolo* Protocol = nullptr;
  TControlFlota* Store;
  TTempsUTC Last_Post_Time;
  TThreadEvent Wake;
  std::atomic<bool> Finished{false};
  TTempsUTC Attempt_Time;

 private:
  void Run_Body();
  void Espera(uint32_t ms);
  // A failed reading's fix: status 0, into Fix and the store; the first after good readings says
  // "discgps".
  void Entrega_Fallo(TListaDatosGPS& batch);
  void Sonido(int32_t kind);
  void Post_Datos();
  void Cierra_Puerto();

  std::atomic<bool> arrancado_{false};
};
