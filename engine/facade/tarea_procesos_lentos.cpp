#include "engine/facade/tarea_procesos_lentos.h"

#include <cxxabi.h>

#include <exception>

#include "engine/base/error_texto.h"

namespace {

char const kPrefijoExcepcion[] = "Exception TTareaProcesosLentos::Execute ";
char const kErrorIndefinido[] = "Undefined error in TTareaProcesosLentos::Execute";

}  // namespace

TTareaProcesosLentos::TTareaProcesosLentos()
    : TThreadZKV("TTareaProcesosLentos"),
      funcion(nullptr),
      contexto(nullptr),
      resultado(false),
      monitor(nullptr),
      terminada_(false) {}

TTareaProcesosLentos::~TTareaProcesosLentos() = default;

int TTareaProcesosLentos::Run() {
  bool ok = false;
  try {
    if (funcion != nullptr) ok = funcion(contexto, error, monitor);
  } catch (abi::__forced_unwind&) {
    throw;
  } catch (TErrorTexto const& e) {
    error = kPrefijoExcepcion;
    error += e.Texto();
  } catch (DString const& e) {
    error = kPrefijoExcepcion;
    error += e;
  } catch (char const* e) {
    error = kPrefijoExcepcion;
    error += e;
  } catch (std::exception const& e) {
    error = kPrefijoExcepcion;
    error += e.what();
  } catch (...) {
    error = kErrorIndefinido;
  }
  resultado = ok;
  if (monitor != nullptr) monitor->finalizado.store(1);
  // Done is the last word written into the task. Our hold on the record goes with this frame, after
  // it: once the caller has seen done it may free the record, or leave that to us.
  std::shared_ptr<void> dueno = std::move(dueno_);
  terminada_.store(true, std::memory_order_release);
  return 0;
}
