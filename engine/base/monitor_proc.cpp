#include "engine/base/monitor_proc.h"

#include <memory>

#include "engine/base/registra.h"
#include "engine/base/thread_zkv.h"
#include "engine/facade/tarea_procesos_lentos.h"
#include "platform/tick_count.h"

namespace {

// The steps of a parent that a slow process's own monitor stands for.
constexpr int32_t kParticipacionProcesoLento = 1000;
// Titles longer than this ask the host for its long-title layout.
constexpr int kTituloLargo = 50;
// How often the caller looks at the worker's done flag while no host page waits for it.
constexpr uint32_t kSondeoSinPaginaMs = 100;
// After the host's page has seen the monitor finished, done follows within a few instructions.
constexpr uint32_t kSondeoTrasPaginaMs = 1;
// A hidden wait cursor is not shown again sooner than this.
constexpr uint64_t kPausaCursorMs = 200;

char const kNoResponde[] = "The thread does not respond";

// Links of `monitor` cut on both sides, each only where the other side still points back: a link
// left behind would let a parent reach a freed child or a child a freed parent. Under the lock.
void Desengancha(TMonitorProc* monitor) {
  TMonitorProc* padre = monitor->padre.load();
  if (padre != nullptr) {
    TMonitorProc* yo = monitor;
    padre->hijo.compare_exchange_strong(yo, nullptr);
  }
  TMonitorProc* hijo = monitor->hijo.load();
  if (hijo != nullptr) {
    TMonitorProc* yo = monitor;
    hijo->padre.compare_exchange_strong(yo, nullptr);
  }
  monitor->padre.store(nullptr);
  monitor->hijo.store(nullptr);
}

// The host callback and its context are one pair: set and read together under the lock, so that a
// run never calls a callback with another one's context, or through one just cleared.
struct TRegistroProcesosLentos {
  TCriticalSection seccion;
  TCallbackProcesosLentos callback = nullptr;
  void* contexto = nullptr;
  std::atomic<bool> en_curso{false};
};

TRegistroProcesosLentos& Registro() {
  static TRegistroProcesosLentos registro;
  return registro;
}

// One slow process on the worker: the task and the monitor it reports to, kept together so that
// whoever lets go last (the caller, or a worker it gave up on) frees both.
struct TProcesoEnCurso {
  std::unique_ptr<TMonitorProc> monitor;
  TTareaProcesosLentos tarea;
};

std::unique_ptr<TMonitorProc> Nuevo_Monitor(TMonitorProc* padre) {
  if (padre != nullptr) return std::make_unique<TMonitorProcHijo>(padre, kParticipacionProcesoLento);
  return std::make_unique<TMonitorProc>();
}

void Espera_Tarea(TTareaProcesosLentos const& tarea, uint32_t intervalo_ms) {
  while (!tarea.Terminada()) plat::SleepMs(intervalo_ms);
}

std::atomic<TFuncCursorEspera> g_func_cursor{nullptr};
std::atomic<bool> g_cursor_mostrado{false};
// 0 while the cursor was never hidden.
std::atomic<uint64_t> g_cursor_oculto_en{0};

}  // namespace

// ---- TMonitorProc ----

TMonitorProc::TMonitorProc()
    : npasos(-1),
      total(10),
      stop(0),
      finalizado(0),
      padre(nullptr),
      hijo(nullptr),
      participacion(0),
      version_marca(kMarcaVersion),
      contexto_cancel(nullptr),
      func_cancel(nullptr) {
  Reset();
}

TMonitorProc::TMonitorProc(TMonitorProc const& otro)
    : npasos(otro.npasos.load()),
      total(otro.total.load()),
      stop(otro.stop.load()),
      texto_proceso(otro.texto_proceso),
      texto_detalle(otro.texto_detalle),
      finalizado(otro.finalizado.load()),
      padre(otro.padre.load()),
      hijo(otro.hijo.load()),
      participacion(otro.participacion),
      version_marca(otro.version_marca),
      contexto_cancel(otro.contexto_cancel),
      func_cancel(otro.func_cancel) {}

TMonitorProc& TMonitorProc::operator=(TMonitorProc const& otro) {
  if (this == &otro) return *this;
  npasos.store(otro.npasos.load());
  total.store(otro.total.load());
  stop.store(otro.stop.load());
  texto_proceso = otro.texto_proceso;
  texto_detalle = otro.texto_detalle;
  finalizado.store(otro.finalizado.load());
  padre.store(otro.padre.load());
  hijo.store(otro.hijo.load());
  participacion = otro.participacion;
  version_marca = otro.version_marca;
  contexto_cancel = otro.contexto_cancel;
  func_cancel = otro.func_cancel;
  return *this;
}

TMonitorProc::~TMonitorProc() { Suelta_Enlaces(); }

void TMonitorProc::Suelta_Enlaces() {
  if (padre.load() == nullptr && hijo.load() == nullptr) return;
  TCriticalSectionLock lock(Seccion_Monitores(), true);
  TMonitorProc* p = padre.load();
  if (p != nullptr) {
    p->npasos.fetch_add(participacion);
    if (stop.load() != 0) p->stop.store(stop.load());
  }
  Desengancha(this);
}

TCriticalSection* TMonitorProc::Seccion_Monitores() {
  // Never freed: monitors of static objects may still take it while the library unloads.
  static TCriticalSection* seccion = new TCriticalSection;
  return seccion;
}

void TMonitorProc::Reset() {
  TCriticalSectionLock lock(Seccion_Monitores(), true);
  npasos.store(-1);
  total.store(10);
  texto_proceso.Empty();
  texto_detalle.Empty();
  stop.store(0);
  finalizado.store(0);
  Desengancha(this);
}

void TMonitorProc::Start(int32_t total_pasos) {
  npasos.store(0);
  stop.store(0);
  total.store(total_pasos);
}

bool TMonitorProc::Incre(int32_t pasos) {
  npasos.fetch_add(pasos);
  return stop.load() == 0;
}

void TMonitorProc::SetNpasos(int32_t pasos) {
  npasos.store(pasos);
  ActualizaBarras();
}

float TMonitorProc::Porcentaje() {
  TCriticalSectionLock lock(Seccion_Monitores(), true);
  try {
    float const t = static_cast<float>(total.load());
    if (t < 1.0f) return 0.0f;
    float parte_hijo = 0.0f;
    TMonitorProc* h = hijo.load();
    if (h != nullptr) {
      float p = h->Porcentaje();
      if (p < 0.0f) p = 0.0f;
      parte_hijo = p * 0.01f * static_cast<float>(h->participacion);
    }
    float r = (static_cast<float>(npasos.load()) + parte_hijo) / t;
    if (r < 0.0f) r = 0.0f;
    return r * 100.0f;
  } catch (...) {
    return 0.0f;
  }
}

bool TMonitorProc::HayStop() const {
  if (stop.load() != 0) return true;
  if (padre.load() == nullptr) return false;
  // Walking up needs the lock: a parent may be let go (and freed) while its child still asks.
  TCriticalSectionLock lock(Seccion_Monitores(), true);
  for (TMonitorProc const* m = padre.load(); m != nullptr; m = m->padre.load()) {
    if (m->stop.load() != 0) return true;
  }
  return false;
}

void TMonitorProc::Cancelar() {
  stop.store(1);
  TCriticalSectionLock lock(Seccion_Monitores(), true);
  if (func_cancel != nullptr) func_cancel(contexto_cancel);
  TMonitorProc* h = hijo.load();
  if (h != nullptr) h->Cancelar();
}

DString TMonitorProc::Texto_Proceso(bool con_subproceso) {
  TCriticalSectionLock lock(Seccion_Monitores(), true);
  DString texto(texto_proceso);
  if (!texto_detalle.IsEmpty()) {
    texto += "  ";
    texto += texto_detalle;
  }
  TMonitorProc* h = hijo.load();
  if (con_subproceso && h != nullptr) {
    DString sub = h->Texto_Proceso(true);
    if (!sub.IsEmpty()) {
      texto += ' ';
      texto += sub;
    }
  }
  return texto;
}

void TMonitorProc::Set_Texto_Proceso(char const* texto) {
  TCriticalSectionLock lock(Seccion_Monitores(), true);
  texto_proceso = texto;
}

void TMonitorProc::Set_Texto_Detalle(char const* texto) {
  TCriticalSectionLock lock(Seccion_Monitores(), true);
  texto_detalle = texto;
}

void TMonitorProc::DeleteStr() {
  TCriticalSectionLock lock(Seccion_Monitores(), true);
  texto_proceso.Deletea();
  texto_detalle.Deletea();
}

// ---- TMonitorProcHijo ----

TMonitorProcHijo::TMonitorProcHijo(TMonitorProc* padre_monitor, int32_t participacion_pasos) {
  TCriticalSectionLock lock(Seccion_Monitores(), true);
  padre.store(padre_monitor);
  participacion = participacion_pasos;
  if (padre_monitor != nullptr) {
    stop.store(padre_monitor->stop.load());
    padre_monitor->hijo.store(this);
  }
}

// The hand-over happens before the base's destructor begins: from then on the object is no longer a
// child, and a parent on another thread that still reached it would call into a half-destroyed
// monitor. The base's destructor finds the links cut already; it does the same for a plain monitor
// copied from a child.
TMonitorProcHijo::~TMonitorProcHijo() { Suelta_Enlaces(); }

void TMonitorProcHijo::ActualizaBarras() {
  TMonitorProc* p = padre.load();
  if (p != nullptr) p->ActualizaBarras();
}

// ---- slow processes ----

void SetCallbackProcesosLentos(TCallbackProcesosLentos callback, void* contexto) {
  TRegistroProcesosLentos& registro = Registro();
  TCriticalSectionLock lock(&registro.seccion, true);
  registro.callback = callback;
  registro.contexto = contexto;
}

bool Hay_Proceso_Lento() { return Registro().en_curso.load(); }

bool Ejecuta_Proceso_Lento(TFuncProcesoLento proceso, void* datos, DString& error, char const* titulo,
                           char const* descripcion, bool en_thread, TFuncCancelProcesoLento /*cancel*/,
                           bool /*opcion1*/, bool /*opcion2*/, TMonitorProc* padre) {
  if (!en_thread) {
    std::unique_ptr<TMonitorProc> monitor = Nuevo_Monitor(padre);
    return proceso(datos, error, monitor.get());
  }

  TRegistroProcesosLentos& registro = Registro();
  // Cleared on every way out, a log that throws as it rotates included.
  struct TEnCurso {
    std::atomic<bool>& flag;
    explicit TEnCurso(std::atomic<bool>& f) : flag(f) { flag.store(true); }
    ~TEnCurso() { flag.store(false); }
  } marca(registro.en_curso);

  auto en_curso = std::make_shared<TProcesoEnCurso>();
  en_curso->monitor = Nuevo_Monitor(padre);
  TTareaProcesosLentos& tarea = en_curso->tarea;
  TMonitorProc* monitor = en_curso->monitor.get();
  tarea.funcion = proceso;
  tarea.contexto = datos;
  tarea.monitor = monitor;
  tarea.Retiene_Dueno(en_curso);
  if (!tarea.Start()) {
    // Without a worker nobody would ever raise done: the work is done here instead, still reported
    // through the same monitor.
    tarea.Suelta_Dueno();
    return proceso(datos, error, monitor);
  }

  // A worker left running (given up by the host, or a host that threw) keeps its monitor, which must
  // then no longer reach the caller's monitor: that one may be gone before the worker ends.
  struct TSuelta {
    TProcesoEnCurso& proceso;
    ~TSuelta() {
      if (proceso.monitor == nullptr) return;
      TCriticalSectionLock lock(TMonitorProc::Seccion_Monitores(), true);
      Desengancha(proceso.monitor.get());
    }
  } suelta{*en_curso};

  TCallbackProcesosLentos callback = nullptr;
  void* contexto = nullptr;
  {
    TCriticalSectionLock lock(&registro.seccion, true);
    callback = registro.callback;
    contexto = registro.contexto;
  }
  bool no_responde = false;
  bool atendido = false;
  if (callback != nullptr) {
    CDString t(titulo);
    atendido = callback(contexto, *monitor, t.c_str(), CDString(descripcion).c_str(), no_responde,
                        kModoProcesoEnThread, t.strlen() > kTituloLargo);
  }

  bool resultado = false;
  if (no_responde) {
    // The worker goes on with its own record, which it frees when it ends.
    error = kNoResponde;
    RegistraComun(kNoResponde, false);
  } else {
    if (atendido) {
      Espera_Tarea(tarea, kSondeoTrasPaginaMs);
    } else {
      TRelojTierra reloj(true);
      Espera_Tarea(tarea, kSondeoSinPaginaMs);
    }
    error = tarea.error;
    resultado = tarea.resultado;
    // The monitor goes here, on the caller's thread, so that its share reaches the parent before we
    // return; the worker no longer touches it once done is up.
    en_curso->monitor.reset();
  }
  return resultado;
}

// ---- TRelojTierra ----

void SetCallbackCursorEspera(TFuncCursorEspera funcion) { g_func_cursor.store(funcion); }

TRelojTierra::TRelojTierra(bool activa) : cursor_anterior_(nullptr) {
  if (activa) Activa();
}

TRelojTierra::~TRelojTierra() { Desactiva(); }

void TRelojTierra::Activa() {
  if (g_cursor_mostrado.load()) return;
  uint64_t oculto = g_cursor_oculto_en.load();
  if (oculto != 0 && plat::TickCount64() - oculto < kPausaCursorMs) return;
  TFuncCursorEspera f = g_func_cursor.load();
  if (f != nullptr) cursor_anterior_ = f(true);
  g_cursor_mostrado.store(true);
}

void TRelojTierra::Desactiva() {
  if (!g_cursor_mostrado.load()) return;
  TFuncCursorEspera f = g_func_cursor.load();
  if (f != nullptr) f(false);
  g_cursor_mostrado.store(false);
  uint64_t ahora = plat::TickCount64();
  g_cursor_oculto_en.store(ahora != 0 ? ahora : 1);
}
