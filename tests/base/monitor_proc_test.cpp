/*
 * Exercises progress monitors, the wait cursor and slow processes that run on a worker thread,
 * with the test playing the host application. A monitor counts steps against a total; a nested one
 * covers a number of its parent's steps while it lives and hands them over when it ends. A cancel
 * goes down to children at once but up only when the child ends. The slow-process tests install a
 * host callback, pass a work function with a record such as Trabajo, and check what comes back.
 * Host callbacks are process-wide, so a test that installs one must also remove it.
 */
#include "engine/base/monitor_proc.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/base/error_texto.h"
#include "engine/base/registra.h"
#include "platform/thread.h"
#include "platform/tick_count.h"
#include "tests/support/test_env.h"

namespace {

TEST(MonitorProc, PercentageFollowsStepsAndTheRunningChildsShare) {
  TMonitorProc fresco;
  EXPECT_EQ(fresco.npasos.load(), -1);
  EXPECT_EQ(fresco.total.load(), 10);
  EXPECT_FLOAT_EQ(fresco.Porcentaje(), 0.0f) << "-1 of 10 is raised to 0";

  // A total of 0 would make the percentage a division by zero; 7 steps of 0 must read as 0, not as
  // infinity.
  TMonitorProc sin_total;
  sin_total.Start(0);
  sin_total.npasos = 7;
  EXPECT_FLOAT_EQ(sin_total.Porcentaje(), 0.0f);

  TMonitorProc padre;
  padre.Start(4);
  padre.Incre(2);
  {
    TMonitorProcHijo hijo(&padre, 2);
    EXPECT_EQ(padre.hijo.load(), &hijo);
    EXPECT_FLOAT_EQ(padre.Porcentaje(), 50.0f) << "a child that has not started adds nothing";
    hijo.Start(10);
    hijo.Incre(5);
    EXPECT_FLOAT_EQ(hijo.Porcentaje(), 50.0f);
    // The running child adds its fraction of its share: (2 + 0.5 * 2) / 4 = 75 %.
    EXPECT_FLOAT_EQ(padre.Porcentaje(), 75.0f);
  }
  // Ending hands over the whole share, 2 + 2 = 4, although the child had done only 5 of its 10
  // steps.
  EXPECT_EQ(padre.npasos.load(), 4);
  EXPECT_EQ(padre.hijo.load(), nullptr);
  EXPECT_FLOAT_EQ(padre.Porcentaje(), 100.0f);

  // Past the total the percentage is not clipped; the page clips it to its bar.
  padre.Incre(2);
  EXPECT_FLOAT_EQ(padre.Porcentaje(), 150.0f);
}

TEST(MonitorProc, ThreeLevelsOfNestingCoverOneBar) {
  TMonitorProc raiz;
  raiz.Start(2);
  {
    TMonitorProcHijo medio(&raiz, 1);
    medio.Start(4);
    medio.Incre(1);
    {
      TMonitorProcHijo hoja(&medio, 2);
      hoja.Start(2);
      hoja.Incre(1);
      // hoja 50 % of 2 of medio's 4 steps; medio (1 + 1) / 4 = 50 % of raiz's one step out of 2.
      EXPECT_FLOAT_EQ(medio.Porcentaje(), 50.0f);
      EXPECT_FLOAT_EQ(raiz.Porcentaje(), 25.0f);
    }
    // hoja stopped at half, yet its end adds its full share of 2 to the 1 step already counted.
    // raiz then shows 3/4 of one step out of 2, which is 37.5 %.
    EXPECT_EQ(medio.npasos.load(), 3);
    EXPECT_FLOAT_EQ(raiz.Porcentaje(), 37.5f);
  }
  EXPECT_FLOAT_EQ(raiz.Porcentaje(), 50.0f);
}

int g_cancelados = 0;
// Counts through its context as well, so the test proves that the pointer stored in
// contexto_cancel is the one handed to the callback.
void CuentaCancel(void* contexto) {
  ++g_cancelados;
  *static_cast<int*>(contexto) += 1;
}

TEST(MonitorProc, CancelReachesEveryNestedMonitorAndItsCallback) {
  g_cancelados = 0;
  int contexto = 0;
  TMonitorProc raiz;
  // The answer depends on version_marca: 1 on a fresh monitor, and 0 in the reset test below once
  // the mark is overwritten with 0.
  ASSERT_EQ(raiz.VersionFuncCancel(), 1);
  raiz.func_cancel = CuentaCancel;
  raiz.contexto_cancel = &contexto;
  // medio gets no callback on purpose: the cancel has to pass through it to reach hoja, and the
  // two callbacks that are set give contexto its value of 2.
  TMonitorProcHijo medio(&raiz, 10);
  TMonitorProcHijo hoja(&medio, 5);
  hoja.func_cancel = CuentaCancel;
  hoja.contexto_cancel = &contexto;
  EXPECT_TRUE(hoja.Incre(1));

  raiz.Cancelar();
  EXPECT_EQ(raiz.stop.load(), 1);
  EXPECT_EQ(medio.stop.load(), 1);
  EXPECT_EQ(hoja.stop.load(), 1);
  EXPECT_EQ(contexto, 2) << "both callbacks ran with their context";
  // The false result of Incre is how a running process learns that it must quit; ProcesoPorPasos
  // below relies on it.
  EXPECT_FALSE(hoja.Incre(1));
  EXPECT_FALSE(raiz.Incre(1));

  // Start clears the stop of a monitor that is used again.
  hoja.Start(3);
  EXPECT_TRUE(hoja.Incre(1));
}

TEST(MonitorProc, StopIsSeenUpTheChainAndPassedUpWhenAChildEnds) {
  TMonitorProc raiz;
  TMonitorProcHijo hijo(&raiz, 1);
  EXPECT_FALSE(hijo.HayStop());
  raiz.stop = 1;  // device code sets the word directly
  EXPECT_TRUE(hijo.HayStop()) << "the parent's stop counts before the child's own flag is set";
  EXPECT_EQ(hijo.stop.load(), 0);
  EXPECT_TRUE(hijo.Incre(1)) << "Incre looks at its own flag only";

  // A child that was not stopped must not clear a stop its parent received meanwhile.
  { TMonitorProcHijo otro(&raiz, 1); }
  { TMonitorProcHijo tardio(&hijo, 1); }
  EXPECT_EQ(raiz.stop.load(), 1);

  TMonitorProc limpio;
  {
    TMonitorProcHijo cancelado(&limpio, 1);
    cancelado.Cancelar();
    EXPECT_EQ(limpio.stop.load(), 0) << "the child's cancel goes up only when it ends";
  }
  EXPECT_EQ(limpio.stop.load(), 1);

  // A child made on a stopped parent starts stopped.
  TMonitorProcHijo nace_parado(&limpio, 1);
  EXPECT_EQ(nace_parado.stop.load(), 1);
}

TEST(MonitorProc, ProcessTextJoinsDetailAndSubprocess) {
  TMonitorProc padre;
  padre.Set_Texto_Proceso("Loading");
  EXPECT_STREQ(padre.Texto_Proceso(true).c_str(), "Loading");
  padre.Set_Texto_Detalle("map.qmap");
  TMonitorProcHijo hijo(&padre, 1);
  EXPECT_STREQ(padre.Texto_Proceso(true).c_str(), "Loading  map.qmap") << "an empty child adds nothing";
  hijo.Set_Texto_Proceso("Index");
  TMonitorProcHijo nieto(&hijo, 1);
  nieto.Set_Texto_Detalle("cell 3");
  // A detail follows its process text after two spaces, and a subprocess follows after one. nieto
  // has no process text but still writes the two spaces before its detail, so three spaces stand
  // between "Index" and "cell 3".
  EXPECT_STREQ(padre.Texto_Proceso(true).c_str(), "Loading  map.qmap Index   cell 3");
  // With false the children are left out and only the monitor's own two texts are joined.
  EXPECT_STREQ(padre.Texto_Proceso(false).c_str(), "Loading  map.qmap");
  padre.DeleteStr();
  EXPECT_STREQ(padre.Texto_Proceso(false).c_str(), "");
}

TEST(MonitorProc, ResetAndDestructionLeaveNoLinkToAFreedMonitor) {
  // A parent that goes first lets its child go: the child's end writes nowhere.
  auto padre = std::make_unique<TMonitorProc>();
  auto hijo = std::make_unique<TMonitorProcHijo>(padre.get(), 3);
  padre.reset();
  // The parent's destructor has to clear this back link. Otherwise the child's own end would add
  // its 3 steps to freed memory, and HayStop would read the parent's flag there.
  EXPECT_EQ(hijo->padre.load(), nullptr);
  EXPECT_FALSE(hijo->HayStop());
  hijo.reset();

  // A reset child leaves its parent, so the parent never reads it after it is freed.
  TMonitorProc raiz;
  raiz.Start(10);
  auto reiniciado = std::make_unique<TMonitorProcHijo>(&raiz, 5);
  reiniciado->Reset();
  EXPECT_EQ(raiz.hijo.load(), nullptr);
  // Reset cuts the link but keeps the share that was given to the constructor.
  EXPECT_EQ(reiniciado->participacion, 5);
  reiniciado.reset();
  EXPECT_EQ(raiz.npasos.load(), 0) << "a child that left by Reset hands over no share";
  EXPECT_FLOAT_EQ(raiz.Porcentaje(), 0.0f);

  // Of two children, the older one ending leaves the newer one in place.
  auto primero = std::make_unique<TMonitorProcHijo>(&raiz, 1);
  TMonitorProcHijo segundo(&raiz, 1);
  // raiz.hijo holds one child, here the newest. primero may clear that link only if it still
  // points to primero itself; clearing it blindly would drop segundo from the bar.
  primero.reset();
  EXPECT_EQ(raiz.hijo.load(), &segundo);
}

TEST(MonitorProc, ResetRestoresAFreshMonitorAndCopiesTakeEveryField) {
  TMonitorProc m;
  m.Start(3);
  m.SetNpasos(2);
  m.Set_Texto_Proceso("a");
  m.Set_Texto_Detalle("b");
  m.finalizado = 1;
  m.Cancelar();
  m.participacion = 7;

  // Each field was given a value unlike the fresh one, so a field that the copy forgets shows up
  // as its default.
  TMonitorProc copia(m);
  EXPECT_EQ(copia.npasos.load(), 2);
  EXPECT_EQ(copia.total.load(), 3);
  EXPECT_EQ(copia.stop.load(), 1);
  EXPECT_EQ(copia.finalizado.load(), 1);
  EXPECT_EQ(copia.participacion, 7);
  EXPECT_STREQ(copia.Texto_Proceso(false).c_str(), "a  b");
  TMonitorProc asignado;
  asignado = m;
  EXPECT_STREQ(asignado.texto_detalle.c_str(), "b");
  EXPECT_EQ(asignado.version_marca, TMonitorProc::kMarcaVersion);

  m.Reset();
  // Back to the fresh state of the first test: -1 steps of 10, where -1 means that Start has not
  // run yet.
  EXPECT_EQ(m.npasos.load(), -1);
  EXPECT_EQ(m.total.load(), 10);
  EXPECT_EQ(m.stop.load(), 0);
  EXPECT_EQ(m.finalizado.load(), 0);
  EXPECT_TRUE(m.texto_proceso.IsEmpty());
  EXPECT_TRUE(m.texto_detalle.IsEmpty());
  m.version_marca = 0;
  EXPECT_EQ(m.VersionFuncCancel(), 0);
}

// A nested monitor's bar updates reach the monitor the page shows.
class MonitorContador : public TMonitorProc {
 public:
  // Counts the calls instead of drawing, which shows how many updates climbed from the nested
  // monitors to this one.
  void ActualizaBarras() override { ++avisos; }
  int avisos = 0;
};

TEST(MonitorProc, BarUpdatesGoUpToTheParent) {
  MonitorContador padre;
  TMonitorProcHijo hijo(&padre, 1);
  TMonitorProcHijo nieto(&hijo, 1);
  nieto.SetNpasos(4);
  hijo.SetNpasos(1);
  padre.SetNpasos(0);
  // One update for each SetNpasos call, whichever level it was made on; the one from nieto climbs
  // two levels.
  EXPECT_EQ(padre.avisos, 3);
  // Incre moves the count without asking for a bar update, so avisos stays at 3.
  nieto.Incre(1);
  EXPECT_EQ(padre.avisos, 3);
}

// ---- the wait cursor, with the application's cursor played by this test ----

std::vector<std::string> g_cursor;
// Gives CursorDePrueba a stable, non-null address to return.
int g_cursor_actual = 5;
// Logs each show and hide in order, so the tests can compare the whole sequence and notice a call
// too many.
void* CursorDePrueba(bool espera) {
  g_cursor.push_back(espera ? "wait" : "none");
  return &g_cursor_actual;
}

TEST(RelojTierra, NestedHoldersShareOneCursorAndItDoesNotFlicker) {
  g_cursor.clear();
  SetCallbackCursorEspera(CursorDePrueba);
  {
    TRelojTierra exterior(true);
    TRelojTierra interior(true);
    EXPECT_EQ(g_cursor, (std::vector<std::string>{"wait"}));
  }
  EXPECT_EQ(g_cursor, (std::vector<std::string>{"wait", "none"}));
  // Shown again at once after a hide: held back.
  { TRelojTierra pronto(true); }
  // Neither the show nor the end of pronto reached the callback: a show that was held back must
  // not be followed by a hide.
  EXPECT_EQ(g_cursor.size(), 2u);
  // Outlasts the pause that follows a hide, so the next show is let through again.
  plat::SleepMs(250);
  {
    // Built with false, a holder asks for nothing until Activa is called.
    TRelojTierra luego(false);
    EXPECT_EQ(g_cursor.size(), 2u);
    luego.Activa();
    EXPECT_EQ(g_cursor.back(), "wait");
    luego.Desactiva();
    // A second Desactiva, and the destructor after it, must not release the cursor again; the list
    // below ends in a single "none".
    luego.Desactiva();
  }
  EXPECT_EQ(g_cursor, (std::vector<std::string>{"wait", "none", "wait", "none"}));
  SetCallbackCursorEspera(nullptr);
}

// ---- slow processes, with the application's progress page played by this test ----

// What the application's slow-process page does, as far as the engine sees it: it shows the
// monitor until the process has finished, may press cancel, or may give up on a worker that hangs.
struct PaginaDePrueba {
  // kEspera and kCancela follow the monitor until it has finished. kSeRinde reports through
  // no_responde that the worker hangs, kNoMuestra returns false to say that no page was shown, and
  // kLanza throws out of the callback.
  enum Conducta { kEspera, kCancela, kSeRinde, kNoMuestra, kLanza };
  Conducta conducta = kEspera;
  int llamadas = 0;
  std::string titulo, descripcion;
  bool titulo_largo = false;
  // Starts at -1 so that the mode 0 received from the engine cannot be confused with a callback
  // that never ran.
  int modo = -1;
  bool en_curso_visto = false;
  std::vector<float> porcentajes;
  std::vector<std::string> textos;
  TMonitorProc* monitor_visto = nullptr;
  // The process waits for the page at each step, so the page sees every step once.
  std::atomic<int> paso_permitido{0};

  // Static because the host callback is a plain function with a context pointer; the page comes
  // back through contexto. False means that nothing was shown and the engine has to wait by
  // itself, true that the page is done, either because the process finished or because no_responde
  // was set.
  static bool Callback(void* contexto, TMonitorProc& monitor, char const* titulo, char const* descripcion,
                       bool& no_responde, EModoProcesosLentos modo, bool titulo_largo) {
    auto* p = static_cast<PaginaDePrueba*>(contexto);
    ++p->llamadas;
    p->titulo = titulo;
    p->descripcion = descripcion;
    p->titulo_largo = titulo_largo;
    p->modo = modo;
    p->monitor_visto = &monitor;
    p->en_curso_visto = Hay_Proceso_Lento();
    EXPECT_FALSE(no_responde);
    switch (p->conducta) {
      case kNoMuestra:
        return false;
      case kSeRinde:
        no_responde = true;
        return true;
      case kLanza:
        throw 5;
      case kCancela:
      case kEspera:
        break;
    }
    // Lies below any count the monitor gives, so the first step is always taken as new.
    int visto = -100;
    for (;;) {
      // Finished is raised after the last step, so a step read after it is the last one.
      bool fin = monitor.finalizado.load() != 0;
      int pasos = monitor.npasos.load();
      // The count is -1 until the worker calls Start; skipping negative values keeps that phase
      // out of the recorded lists.
      if (pasos != visto && pasos >= 0) {
        visto = pasos;
        p->porcentajes.push_back(monitor.Porcentaje());
        p->textos.push_back(monitor.Texto_Proceso(true).c_str());
        // Cancels before the worker is let go, so its next Incre already finds the stop set and
        // returns false.
        if (p->conducta == kCancela) monitor.Cancelar();
        // Must follow the reads above, because it frees the worker to change count and text.
        // Seeing count 0 raises this to 1, which lets the worker pass its wait for i = 0.
        p->paso_permitido.fetch_add(1);
      }
      if (fin) break;
      plat::SleepMs(1);
    }
    return true;
  }
};

struct Trabajo {
  // Null means that no page drives the steps, and the process then runs through without waiting.
  PaginaDePrueba* pagina = nullptr;
  int pasos = 4;
  bool resultado = true;
  char const* error = nullptr;
  // Written by the process and read by the test only after the run has returned, so it needs no
  // atomic.
  uint32_t hilo = 0;
  // soltar keeps Cuelga hanging until the test allows it to go on; terminado tells the test that
  // the function is done with this record.
  std::atomic<bool> soltar{false};
  std::atomic<bool> terminado{false};
};

// Takes one step per round, and with a page set it waits before each step until the page has
// recorded the previous one. A refused Incre ends it with "cancelled"; otherwise it returns the
// result and the error text its record asks for.
bool ProcesoPorPasos(void* datos, DString& error, TMonitorProc* monitor) {
  auto* t = static_cast<Trabajo*>(datos);
  t->hilo = plat::CurrentThreadId();
  // Set before Start, because the page begins to record at count 0 and its first text must already
  // be there.
  monitor->Set_Texto_Proceso("Copying");
  monitor->Start(t->pasos);
  for (int i = 0; i < t->pasos; ++i) {
    if (t->pagina != nullptr) {
      while (t->pagina->paso_permitido.load() <= i) plat::SleepMs(1);
    }
    // Set before Incre so that text and count agree: when the page sees count 1, the detail
    // already reads "file 1".
    monitor->Set_Texto_Detalle(("file " + std::to_string(i + 1)).c_str());
    if (!monitor->Incre(1)) {
      error = "cancelled";
      return false;
    }
  }
  // The text is handed over on success too, which lets a test check that a warning survives a true
  // result.
  if (t->error != nullptr) error = t->error;
  return t->resultado;
}

class ProcesoLentoThreads : public ::testing::Test {
 protected:
  // The installed context points to a page on the stack of the test body, so the pair must not
  // stay behind for the next test.
  void TearDown() override { SetCallbackProcesosLentos(nullptr, nullptr); }
};

TEST_F(ProcesoLentoThreads, TheHostsPageFollowsTheWorkerToTheEnd) {
  PaginaDePrueba pagina;
  SetCallbackProcesosLentos(&PaginaDePrueba::Callback, &pagina);
  Trabajo trabajo;
  trabajo.pagina = &pagina;
  trabajo.error = "warning text";
  DString error;
  // The sixth argument, true here, asks for a worker thread; the test further down that passes
  // false runs the process on the caller's thread.
  EXPECT_TRUE(Ejecuta_Proceso_Lento(ProcesoPorPasos, &trabajo, error, "Copy", "Copying files", true,
                                    nullptr, false, false, nullptr));
  EXPECT_STREQ(error.c_str(), "warning text");
  EXPECT_NE(trabajo.hilo, plat::CurrentThreadId());
  EXPECT_EQ(pagina.llamadas, 1);
  EXPECT_EQ(pagina.titulo, "Copy");
  EXPECT_EQ(pagina.descripcion, "Copying files");
  EXPECT_EQ(pagina.modo, 0);
  EXPECT_TRUE(pagina.en_curso_visto);
  EXPECT_FALSE(Hay_Proceso_Lento());
  // The list is exact because the worker waits for the page at each step: counts 0 to 4 of 4.
  // Running freely, the worker could take two steps between two looks of the page.
  EXPECT_EQ(pagina.porcentajes, (std::vector<float>{0, 25, 50, 75, 100}));
  ASSERT_GE(pagina.textos.size(), 2u);
  EXPECT_EQ(pagina.textos[1], "Copying  file 1");
}

// The UI thread asks a parent for its percentage, its text and a cancel while the worker makes and
// ends nested monitors under it: the parent never calls into a child whose destruction has begun.
TEST(MonitorProcThreads, AParentNeverReachesAChildBeingDestroyed) {
  TMonitorProc padre;
  padre.Start(100000);
  std::atomic<bool> fin{false};
  std::thread ui([&] {
    while (!fin.load()) {
      padre.Porcentaje();
      padre.Texto_Proceso(true);
      padre.Cancelar();
    }
  });
  for (int i = 0; i < 3000; ++i) {
    TMonitorProcHijo hijo(&padre, 1);
    hijo.Start(10);
    hijo.Incre(5);
    hijo.Set_Texto_Proceso("nested");
  }
  fin.store(true);
  ui.join();
  // Every child hands over its one step at its end, however far it got and whether or not a cancel
  // from the other thread reached it, so 3000 rounds give exactly 3000.
  EXPECT_EQ(padre.npasos.load(), 3000);
  EXPECT_EQ(padre.hijo.load(), nullptr);
}

namespace {

struct ParDeHost {
  int marca = 0;
};

bool HostQueMiraSuContexto(void* contexto, TMonitorProc&, char const*, char const*, bool&, EModoProcesosLentos,
                           bool) {
  // Installed only together with its context: a call without it means callback and context were torn.
  if (contexto == nullptr) return false;
  return false;
}

// Succeeds at once, so the runs are short and the callback is picked up often while the other
// thread swaps it.
bool ProcesoVacio(void*, DString&, TMonitorProc*) { return true; }

}  // namespace

TEST_F(ProcesoLentoThreads, TheHostCallbackAndItsContextChangeAsOnePair) {
  ParDeHost par;
  std::atomic<bool> fin{false};
  std::thread cambia([&] {
    for (int i = 0; !fin.load(); ++i) {
      if (i % 2 == 0) SetCallbackProcesosLentos(&HostQueMiraSuContexto, &par);
      else SetCallbackProcesosLentos(nullptr, nullptr);
    }
  });
  for (int i = 0; i < 30; ++i) {
    DString error;
    // The result is true whichever pair the run picks up: with no host, or with one that returns
    // false, the engine waits for the process itself.
    EXPECT_TRUE(Ejecuta_Proceso_Lento(ProcesoVacio, nullptr, error, "t", "d", true, nullptr, false, false,
                                      nullptr));
  }
  fin.store(true);
  cambia.join();
}

TEST_F(ProcesoLentoThreads, LongTitlesAreFlaggedPastFiftyCharacters) {
  PaginaDePrueba pagina;
  SetCallbackProcesosLentos(&PaginaDePrueba::Callback, &pagina);
  for (size_t largo : {50u, 51u}) {
    Trabajo trabajo;
    // With no steps the process ends at once, and the page returns as soon as it sees the finished
    // flag.
    trabajo.pasos = 0;
    DString error;
    std::string titulo(largo, 't');
    EXPECT_TRUE(Ejecuta_Proceso_Lento(ProcesoPorPasos, &trabajo, error, titulo.c_str(), nullptr, true,
                                      nullptr, false, false, nullptr));
    EXPECT_EQ(pagina.titulo_largo, largo > 50) << largo;
    // The null description has to reach the page as an empty text, since the page assigns it to a
    // std::string.
    EXPECT_EQ(pagina.descripcion, "");
  }
}

TEST_F(ProcesoLentoThreads, CancelOnThePageStopsTheProcessAndReachesTheCallersMonitor) {
  PaginaDePrueba pagina;
  pagina.conducta = PaginaDePrueba::kCancela;
  SetCallbackProcesosLentos(&PaginaDePrueba::Callback, &pagina);
  TMonitorProc del_llamador;
  del_llamador.Start(3000);
  Trabajo trabajo;
  trabajo.pagina = &pagina;
  DString error;
  EXPECT_FALSE(Ejecuta_Proceso_Lento(ProcesoPorPasos, &trabajo, error, "t", "d", true, nullptr, false,
                                     false, &del_llamador));
  EXPECT_STREQ(error.c_str(), "cancelled");
  EXPECT_EQ(del_llamador.npasos.load(), 1000) << "the process's monitor stood for 1000 steps";
  EXPECT_EQ(del_llamador.hijo.load(), nullptr);
  EXPECT_TRUE(del_llamador.HayStop()) << "the stop went up as the process's monitor ended";
}

TEST_F(ProcesoLentoThreads, WithoutAPageTheCallerWaitsUnderTheWaitCursor) {
  g_cursor.clear();
  SetCallbackCursorEspera(CursorDePrueba);
  plat::SleepMs(250);  // past the pause after any earlier hide
  // Both ways of having no page must behave alike: none installed, and one that is asked once but
  // declines to show anything.
  for (bool con_pagina : {false, true}) {
    PaginaDePrueba pagina;
    pagina.conducta = PaginaDePrueba::kNoMuestra;
    SetCallbackProcesosLentos(con_pagina ? &PaginaDePrueba::Callback : nullptr, &pagina);
    Trabajo trabajo;
    trabajo.resultado = false;
    trabajo.error = "disk full";
    DString error;
    EXPECT_FALSE(Ejecuta_Proceso_Lento(ProcesoPorPasos, &trabajo, error, "t", "d", true, nullptr, false,
                                       false, nullptr));
    EXPECT_STREQ(error.c_str(), "disk full");
    EXPECT_EQ(pagina.llamadas, con_pagina ? 1 : 0);
    EXPECT_FALSE(Hay_Proceso_Lento());
    // Without this pause the second run's wait cursor would come too soon after the first one's
    // hide and be held back, and the list below would lack a pair.
    plat::SleepMs(250);
  }
  EXPECT_EQ(g_cursor, (std::vector<std::string>{"wait", "none", "wait", "none"}));
  SetCallbackCursorEspera(nullptr);
}

TEST_F(ProcesoLentoThreads, OnTheCallingThreadTheHostIsNeverAsked) {
  PaginaDePrueba pagina;
  SetCallbackProcesosLentos(&PaginaDePrueba::Callback, &pagina);
  TMonitorProc del_llamador;
  // The process's monitor stands for 1000 steps, so with a total of 1000 its end brings the caller
  // to exactly 100 %.
  del_llamador.Start(1000);
  // pagina stays null here: no page runs to raise paso_permitido, and a process waiting for it
  // would never return.
  Trabajo trabajo;
  DString error;
  EXPECT_TRUE(Ejecuta_Proceso_Lento(ProcesoPorPasos, &trabajo, error, "t", "d", false, nullptr, false,
                                    false, &del_llamador));
  EXPECT_EQ(trabajo.hilo, plat::CurrentThreadId());
  EXPECT_EQ(pagina.llamadas, 0);
  EXPECT_FLOAT_EQ(del_llamador.Porcentaje(), 100.0f);
}

// Covers both kinds of exception: with data it throws an error that carries a text, without data a
// bare int, which has none to pass on.
bool Lanza(void* datos, DString&, TMonitorProc*) {
  if (datos != nullptr) Lanza_Error_Texto("VDGerr: index 9 of 3");
  throw 42;
}

TEST_F(ProcesoLentoThreads, AnExceptionInsideTheProcessBecomesItsErrorText) {
  PaginaDePrueba pagina;
  SetCallbackProcesosLentos(&PaginaDePrueba::Callback, &pagina);
  int con_texto = 1;
  DString error;
  EXPECT_FALSE(Ejecuta_Proceso_Lento(Lanza, &con_texto, error, "t", "d", true, nullptr, false, false,
                                     nullptr));
  EXPECT_STREQ(error.c_str(), "Exception TTareaProcesosLentos::Execute VDGerr: index 9 of 3");
  EXPECT_FALSE(Ejecuta_Proceso_Lento(Lanza, nullptr, error, "t", "d", true, nullptr, false, false, nullptr));
  EXPECT_STREQ(error.c_str(), "Undefined error in TTareaProcesosLentos::Execute");
}

bool Cuelga(void* datos, DString& error, TMonitorProc* monitor) {
  auto* t = static_cast<Trabajo*>(datos);
  while (!t->soltar.load()) plat::SleepMs(1);
  // Everything the worker touches from here on is its own record: the caller has long returned.
  monitor->Start(10);
  monitor->Set_Texto_Detalle("late");
  monitor->Incre(10);
  (void)monitor->HayStop();
  error = "finished late";
  // The last access to the record; once the test sees it raised, the test is free to end and
  // delete the record.
  t->terminado = true;
  return true;
}

// The caller's part of a run that the host gives up on, in its own frame, gone once it returns.
void LlamaYAbandona(Trabajo* trabajo, PaginaDePrueba* pagina, std::string* error_visto) {
  TMonitorProc del_llamador;
  del_llamador.Start(2000);
  // Starts with a text of its own, so the test can tell that giving up replaces it with the
  // engine's message.
  DString error("previous");
  bool ok = Ejecuta_Proceso_Lento(Cuelga, trabajo, error, "t", "d", true, nullptr, false, false,
                                  &del_llamador);
  EXPECT_FALSE(ok);
  EXPECT_EQ(pagina->llamadas, 1);
  EXPECT_EQ(del_llamador.hijo.load(), nullptr) << "the abandoned monitor left the caller's monitor";
  // An abandoned process hands over no share: the count stays at the 0 set by Start, not at 1000.
  EXPECT_EQ(del_llamador.npasos.load(), 0);
  EXPECT_FALSE(Hay_Proceso_Lento());
  *error_visto = error.c_str();
}

TEST_F(ProcesoLentoThreads, AHostThatGivesUpLeavesTheWorkerItsOwnRecord) {
  PaginaDePrueba pagina;
  pagina.conducta = PaginaDePrueba::kSeRinde;
  SetCallbackProcesosLentos(&PaginaDePrueba::Callback, &pagina);
  // Owned by the test rather than by LlamaYAbandona, because the hanging worker still reads it
  // after that function has returned.
  auto trabajo = std::make_unique<Trabajo>();
  std::string const ruta = quorv_test::NewTempSubdir("abandono") + "/engine_log.txt";
  std::string nombre = ruta;
  for (char& c : nombre) {
    if (c == '/') c = '\\';
  }
  auto log = std::make_unique<TRegistra>(nombre.c_str(), true, true, false, false);
  TRegistra::Set_Comun(log.get());
  std::string error;
  LlamaYAbandona(trabajo.get(), &pagina, &error);
  EXPECT_EQ(error, "The thread does not respond");
  // Ends the log before its file is read, and takes it out as the common log.
  log.reset();
  EXPECT_EQ(quorv_test::ReadFileBytes(ruta), "\r\nThe thread does not respond") << "logged without time";

  // The worker goes on after its caller and its caller's monitor are gone; AddressSanitizer reports
  // any write into them, LeakSanitizer a record nobody freed.
  trabajo->soltar = true;
  while (!trabajo->terminado.load()) plat::SleepMs(1);
  // terminado is raised inside Cuelga, before the engine's own code around it has finished on the
  // worker; the pause gives that code time to end.
  plat::SleepMs(50);
}

// A host that throws leaves the worker running too; the caller's monitor, gone with its frame, is no
// longer reached.
TEST_F(ProcesoLentoThreads, AHostThatThrowsLeavesTheWorkerItsOwnRecord) {
  PaginaDePrueba pagina;
  pagina.conducta = PaginaDePrueba::kLanza;
  SetCallbackProcesosLentos(&PaginaDePrueba::Callback, &pagina);
  auto trabajo = std::make_unique<Trabajo>();
  {
    // Its scope closes before soltar is raised, so the worker wakes up when this monitor is
    // already gone.
    auto del_llamador = std::make_unique<TMonitorProc>();
    DString error;
    // The int thrown by the page must pass through to the caller, and the nested monitor and the
    // running flag must be cleaned up on the way.
    EXPECT_THROW(Ejecuta_Proceso_Lento(Cuelga, trabajo.get(), error, "t", "d", true, nullptr, false, false,
                                       del_llamador.get()),
                 int);
    EXPECT_EQ(del_llamador->hijo.load(), nullptr);
    EXPECT_FALSE(Hay_Proceso_Lento());
  }
  trabajo->soltar = true;
  while (!trabajo->terminado.load()) plat::SleepMs(1);
  plat::SleepMs(50);
}

}  // namespace
