#pragma once

#include <atomic>
#include <cstdint>

#include "engine/base/dstring.h"
#include "engine/base/export.h"

class TCriticalSection;

// The progress and cancel record of a long operation, shared between the thread doing the work and
// the UI thread that shows it. Steps, total, stop and finished are single words that either side
// reads and writes without a lock; the links between nested monitors, the two texts and the cancel
// call go under one engine-wide lock (Seccion_Monitores), which is re-entrant for its owner thread.
class QUORV_API TMonitorProc {
 public:
  // What every monitor carries in version_marca; a caller that installs a cancel callback checks it
  // first through VersionFuncCancel.
  static constexpr int32_t kMarcaVersion = 0xABCD;

  using TFuncCancel = void (*)(void* contexto);

  TMonitorProc();
  // Both copy every field as it stands: texts by value, the links and the callback shallow.
  TMonitorProc(TMonitorProc const& otro);
  TMonitorProc& operator=(TMonitorProc const& otro);
  // A monitor that shares its parent's steps hands its share over, leaves its parent and passes its
  // stop flag up; a monitor that still has a child lets that child go, so the child never reaches
  // a freed parent.
  virtual ~TMonitorProc();

  // Sets the stop flag, then runs the cancel callback and cancels the child under the lock.
  virtual void Cancelar();
  // Back to the state of a fresh monitor: no steps (-1), total 10, no texts, no flags, no links.
  virtual void Reset();
  virtual void Actu() {}
  // Percentage done, the running child's progress counted as a fraction of its share. 0 when the
  // total is below 1; not limited to 100.
  virtual float Porcentaje();
  virtual void Start(int32_t total_pasos);
  // False when a stop was asked of this monitor: the caller ends its work.
  virtual bool Incre(int32_t pasos);
  virtual void SetNpasos(int32_t pasos);
  // Told after the steps change; nested monitors forward it to their parent.
  virtual void ActualizaBarras() {}

  // Whether this monitor or any up its parent chain was asked to stop. Lock-free for a monitor
  // without parent.
  bool HayStop() const;
  // The process text, two blanks and the detail text when there is one; with `con_subproceso`, the
  // child's own text after one blank.
  DString Texto_Proceso(bool con_subproceso);
  // The texts change under the lock, since the UI thread reads them while the work goes on.
  void Set_Texto_Proceso(char const* texto);
  void Set_Texto_Detalle(char const* texto);
  void DeleteStr();
  // 1 for a monitor that carries the marker, so that holds a cancel callback and its context.
  int VersionFuncCancel() const { return version_marca == kMarcaVersion ? 1 : 0; }

  int32_t GetNpasos() const { return npasos.load(); }
  int32_t GetTotal() const { return total.load(); }

  // The one lock of every monitor.
  static TCriticalSection* Seccion_Monitores();

  // Steps done: -1 not started (no bar), -2 busy without a count, else the count.
  std::atomic<int32_t> npasos;
  std::atomic<int32_t> total;
  std::atomic<int32_t> stop;
  DString texto_proceso;
  DString texto_detalle;
  // Set by whoever runs the work once it has ended.
  std::atomic<int32_t> finalizado;
  // The monitor whose steps this one shares, and the monitor of the running nested operation.
  std::atomic<TMonitorProc*> padre;
  std::atomic<TMonitorProc*> hijo;
  // How many of the parent's steps this monitor stands for.
  int32_t participacion;
  int32_t version_marca;
  void* contexto_cancel;
  TFuncCancel func_cancel;

 protected:
  // Hands the share over to the parent and cuts both links, under the lock. Each destructor calls it
  // first, so no other thread reaches a monitor whose destruction has begun.
  void Suelta_Enlaces();
};

// A monitor that stands for `participacion` of its parent's steps while a nested operation runs.
class QUORV_API TMonitorProcHijo : public TMonitorProc {
 public:
  TMonitorProcHijo(TMonitorProc* padre_monitor, int32_t participacion_pasos);
  ~TMonitorProcHijo() override;
  void ActualizaBarras() override;
};

// What the engine asks of the host's slow-process page; it only ever passes 0 (a process on the
// worker thread).
enum EModoProcesosLentos : int32_t {
  kModoProcesoEnThread = 0,
};

// The host's slow-process page: shown from the monitor until its finished flag is set (then true),
// or until the host gives up on a worker that does not answer (sets `no_responde`, returns true).
// False means the host showed nothing and the engine waits by itself.
using TCallbackProcesosLentos = bool (*)(void* contexto, TMonitorProc& monitor, char const* titulo,
                                         char const* descripcion, bool& no_responde,
                                         EModoProcesosLentos modo, bool titulo_largo);

// A long operation: fills `error` and answers false on failure.
using TFuncProcesoLento = bool (*)(void* datos, DString& error, TMonitorProc* monitor);
using TFuncCancelProcesoLento = void (*)(void* datos);

// Replaces the host callback and its context.
QUORV_API void SetCallbackProcesosLentos(TCallbackProcesosLentos callback, void* contexto);

// Runs `proceso` as a slow process: on the slow-process worker while the host shows its page
// (`en_thread`), or on the calling thread. With a parent monitor the process's monitor stands for
// 1000 of its steps. `cancel` and the two flags are accepted and not used. Answers the process's
// result; `error` receives its error text, or "The thread does not respond" when the host gave up.
QUORV_API bool Ejecuta_Proceso_Lento(TFuncProcesoLento proceso, void* datos, DString& error,
                                     char const* titulo, char const* descripcion, bool en_thread,
                                     TFuncCancelProcesoLento cancel, bool opcion1, bool opcion2,
                                     TMonitorProc* padre);

// Whether a slow process runs on the worker; the map viewer holds its repaint meanwhile.
QUORV_API bool Hay_Proceso_Lento();

// The system's cursor, which the application provides: shows the wait cursor when `espera` is true,
// no cursor when false, and answers the cursor that was current. Until it is set the engine changes
// no cursor.
using TFuncCursorEspera = void* (*)(bool espera);
QUORV_API void SetCallbackCursorEspera(TFuncCursorEspera funcion);

// The wait cursor while the engine waits without a page. The shown state is engine-wide, so nested
// holders share one cursor; after a hide it is not shown again for 200 ms, so short waits in a row do
// not make it flicker.
class QUORV_API TRelojTierra {
 public:
  explicit TRelojTierra(bool activa);
  ~TRelojTierra();
  TRelojTierra(TRelojTierra const&) = delete;
  TRelojTierra& operator=(TRelojTierra const&) = delete;

  void Activa();
  void Desactiva();

 private:
  // The cursor that was current when the wait cursor was shown; kept, not used to restore.
  void* cursor_anterior_;
};
