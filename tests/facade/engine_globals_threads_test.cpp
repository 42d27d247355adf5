#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <thread>

#include "engine/base/monitor_proc.h"
#include "engine/facade/config.h"
#include "engine/facade/engine_globals.h"
#include "engine/facade/quorv_gps_engine_interface.h"
#include "engine/facade/tarea_procesos_lentos.h"
#include "engine/gps/error_pr.h"
#include "tests/facade/arranque_motor.h"

namespace {

using EngineGlobalsThreads = quorv_test::MotorConVentana;

// What the slow process and the test tell each other.
struct Cita {
  // 1 once the worker has written and read for the first time.
  std::atomic<int> empezado{0};
  // 1 once the facade has been destroyed.
  std::atomic<int> fachada_fuera{0};
  std::atomic<int> vueltas{0};
  std::atomic<int> lecturas_fallidas{0};
  // 1 once the worker has done its last write and read, after the facade had gone.
  std::atomic<int> terminado{0};
};

// A slow process that logs and reads a setting the way workers do (through the store's text calls),
// before, during and after the facade's destruction.
bool Proceso_Lento(void* datos, DString&, TMonitorProc*) {
  Cita& cita = *static_cast<Cita*>(datos);
  auto una_vuelta = [&cita] {
    Registro_GPS().Write("slow process still at work", true);
    DString texto;
    TConfig::Global().GetPrivateProfileString2(texto, "TiempoReal", "LastGPSPosition");
    if (texto.IsEmpty()) cita.lecturas_fallidas.fetch_add(1);
    cita.vueltas.fetch_add(1);
  };
  una_vuelta();
  cita.empezado.store(1);
  cita.empezado.notify_all();
  while (cita.fachada_fuera.load() == 0) una_vuelta();
  una_vuelta();
  Registro_GPS().Write("slow process done after the engine", true);
  cita.terminado.store(1);
  cita.terminado.notify_all();
  return true;
}

struct Registro {
  TMonitorProc monitor;
  TTareaProcesosLentos tarea;
};

TEST_F(EngineGlobalsThreads, ASlowProcessLeftRunningOutlivesTheFacade) {
  Cita cita;
  std::weak_ptr<Registro> visto;
  {
    TQuorvGPSEngineInterface motor;
    DString error;
    ASSERT_TRUE(quorv_test::Start_Engine(motor, ventana_, error)) << error.c_str();
    // Written by the link's worker, read by the slow process.
    motor.config->WritePrivateProfileString2("TiempoReal", "LastGPSPosition", "42.5,1.5");
    // The caller gives up on the worker at once: only the worker holds its record.
    auto registro = std::make_shared<Registro>();
    visto = registro;
    registro->tarea.funcion = &Proceso_Lento;
    registro->tarea.contexto = &cita;
    registro->tarea.monitor = &registro->monitor;
    registro->tarea.Retiene_Dueno(registro);
    ASSERT_TRUE(registro->tarea.Start());
    registro.reset();
    cita.empezado.wait(0);
    motor.Close(true);
  }
  cita.fachada_fuera.store(1);
  cita.terminado.wait(0);
  EXPECT_GE(cita.vueltas.load(), 2);
  // The setting stayed readable all through: the store outlives the facade.
  EXPECT_EQ(cita.lecturas_fallidas.load(), 0);
  // The log outlived it too.
  EXPECT_NE(quorv_test::Engine_Log_Text().find("slow process done after the engine"), std::string::npos);
  // The worker lets its record go as its last step; the test waits for that before ending.
  while (!visto.expired()) std::this_thread::yield();
}

}  // namespace
