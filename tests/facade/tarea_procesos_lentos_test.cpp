/*
 * Runs TTareaProcesosLentos through the endings a slow process can have: a plain return, a
 * returned failure text, and exceptions of several types. One callback, Funcion, reads the wanted
 * ending through its context pointer, so the tests differ only in their data. The task's fields
 * are filled before Start, and the result and error text are read only after Terminada turns true.
 * The last test covers a task living inside a shared record that the worker itself keeps alive.
 */
#include "engine/facade/tarea_procesos_lentos.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>

#include "engine/base/error_texto.h"
#include "platform/tick_count.h"

namespace {

enum class Salida { kFalso, kCierto, kTextoC, kErrorTexto, kDString, kStd, kEntero };

bool Funcion(void* datos, DString& error, TMonitorProc* monitor) {
  if (monitor != nullptr) monitor->Incre(1);
  switch (*static_cast<Salida*>(datos)) {
    case Salida::kFalso:
      error = "no such file";
      return false;
    case Salida::kCierto:
      return true;
    case Salida::kTextoC:
      throw "Error DString n<0";
    case Salida::kErrorTexto:
      // Control leaves here by an exception whose text the table expects, so the next case is not
      // entered.
      Lanza_Error_Texto("VDGerr: 3");
    case Salida::kDString:
      throw DString("as a string");
    case Salida::kStd:
      throw std::runtime_error("bad input");
    case Salida::kEntero:
      throw 7;
  }
  return false;
}

void Espera(TTareaProcesosLentos const& tarea) {
  while (!tarea.Terminada()) plat::SleepMs(1);
}

TEST(TareaProcesosLentosThreads, EveryEndingSetsDoneFinishedResultAndText) {
  struct Caso {
    Salida salida;
    bool resultado;
    char const* error;
  };
  Caso const casos[] = {
      {Salida::kFalso, false, "no such file"},
      {Salida::kCierto, true, ""},
      {Salida::kTextoC, false, "Exception TTareaProcesosLentos::Execute Error DString n<0"},
      {Salida::kErrorTexto, false, "Exception TTareaProcesosLentos::Execute VDGerr: 3"},
      {Salida::kDString, false, "Exception TTareaProcesosLentos::Execute as a string"},
      {Salida::kStd, false, "Exception TTareaProcesosLentos::Execute bad input"},
      {Salida::kEntero, false, "Undefined error in TTareaProcesosLentos::Execute"},
  };
  for (Caso const& caso : casos) {
    Salida salida = caso.salida;
    TMonitorProc monitor;
    monitor.Start(1);
    TTareaProcesosLentos tarea;
    EXPECT_STREQ(tarea.Name().c_str(), "TTareaProcesosLentos");
    EXPECT_FALSE(tarea.Terminada());
    tarea.funcion = Funcion;
    tarea.contexto = &salida;
    tarea.monitor = &monitor;
    ASSERT_TRUE(tarea.Start());
    Espera(tarea);
    EXPECT_EQ(tarea.resultado, caso.resultado) << caso.error;
    EXPECT_STREQ(tarea.error.c_str(), caso.error);
    EXPECT_EQ(monitor.finalizado.load(), 1);
    EXPECT_EQ(monitor.npasos.load(), 1);
    // The task, monitor and salida are locals of this iteration, so the thread itself must have
    // ended, not just reported its finish, before they go out of scope.
    tarea.Handle().Wait(INFINITE);
  }
}

TEST(TareaProcesosLentosThreads, RunsWithoutAMonitor) {
  Salida salida = Salida::kTextoC;
  TTareaProcesosLentos tarea;
  tarea.funcion = Funcion;
  tarea.contexto = &salida;
  ASSERT_TRUE(tarea.Start());
  Espera(tarea);
  EXPECT_FALSE(tarea.resultado);
  tarea.Handle().Wait(INFINITE);
}

// The record a caller shares with the worker: whoever lets go last frees it, so the worker may outlive
// the caller's hold.
struct Registro {
  TMonitorProc monitor;
  TTareaProcesosLentos tarea;
};

TEST(TareaProcesosLentosThreads, TheWorkerFreesTheRecordWhenItIsTheLastHolder) {
  Salida salida = Salida::kCierto;
  auto registro = std::make_shared<Registro>();
  std::weak_ptr<Registro> visto = registro;
  registro->tarea.funcion = Funcion;
  registro->tarea.contexto = &salida;
  registro->tarea.monitor = &registro->monitor;
  registro->tarea.Retiene_Dueno(registro);
  ASSERT_TRUE(registro->tarea.Start());
  // From here the worker's hold is the only one left, so visto can expire only when the worker
  // lets the record go.
  registro.reset();
  while (!visto.expired()) plat::SleepMs(1);
  plat::SleepMs(20);  // the thread's own last steps after the record went
}

}  // namespace
