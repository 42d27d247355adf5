#include "engine/gps/error_pr.h"

#include <atomic>
#include <cstdint>
#include <new>

#include "engine/base/error_texto.h"

namespace {

// Only the first errors of a run build a line: a receiver that fails on every reading would otherwise
// fill the log.
constexpr int32_t kMaxLineasComm = 20;

char const kPrefijoComm[] = "COMM Error: ";

std::atomic<TRegistraGPS*> g_registro_gps{nullptr};

}  // namespace

TErrorPr::TErrorPr() : Retryable(false), No_Response(false) {}

TErrorPr::TErrorPr(bool retryable, char const* message, char const* detail, char const* extra)
    : Message(message), Retryable(retryable), No_Response(false) {
  try {
    Detail = detail;
    if (extra != nullptr && !Detail.IsEmpty()) {
      Detail += " ";
      Detail += extra;
    }
  } catch (TErrorTexto const&) {
    Detail = detail;
    Detail += "(...)";
  } catch (std::bad_alloc const&) {
    Detail = detail;
    Detail += "(...)";
  }
  Registro_GPS().Comm_Error(Message.c_str(), Detail.c_str());
}

void TErrorPr::Throw() const { throw TErrorPr(*this); }

void TErrorPr::Throw_New(bool retryable, char const* message, char const* detail, char const* extra) {
  throw TErrorPr(retryable, message, detail, extra);
}

TRegistraGPS::TRegistraGPS() : TRegistra("quorvgps_log.txt", false, false, false, false) {
  TRegistra::Set_Comun(this);
  g_registro_gps.store(this);
}

TRegistraGPS::~TRegistraGPS() {
  TRegistraGPS* yo = this;
  g_registro_gps.compare_exchange_strong(yo, nullptr);
}

void TRegistraGPS::Comm_Error(char const* message, char const* detail) {
  if (message == nullptr || *message == 0) return;
  TCriticalSectionLock lock(&seccion_comm_, true);
  // Saturated: a run that fails for years must not wrap back below the line limit.
  if (comm_error_count_ < INT32_MAX) ++comm_error_count_;
  if (comm_error_count_ >= kMaxLineasComm) return;
  DString linea(kPrefijoComm);
  linea += message;
  linea += " ";
  linea += detail;
  if (linea == last_comm_line_) return;
  last_comm_line_ = linea;
  try {
    Write(linea.c_str(), true);
  } catch (TErrorTexto const&) {
    // A log that cannot rotate loses the line; the error itself is the caller's to report.
  }
}

DString TRegistraGPS::Last_Comm_Line() {
  TCriticalSectionLock lock(&seccion_comm_, true);
  return last_comm_line_;
}

int32_t TRegistraGPS::Comm_Error_Count() {
  TCriticalSectionLock lock(&seccion_comm_, true);
  return comm_error_count_;
}

namespace {

// Lives until the library is unloaded: errors made by threads still running while the program ends
// find it.
TRegistraGPS*& Registro_Propio() {
  static TRegistraGPS* propio = new TRegistraGPS();
  return propio;
}

}  // namespace

void Release_Registro_GPS() {
  TRegistraGPS* propio = Registro_Propio();
  TRegistraGPS* esperado = propio;
  g_registro_gps.compare_exchange_strong(esperado, nullptr);
  Registro_Propio() = nullptr;
  delete propio;
}

TRegistraGPS& Registro_GPS() {
  if (TRegistraGPS* r = g_registro_gps.load()) return *r;
  TRegistraGPS* const propio = Registro_Propio();
  TRegistraGPS* vacio = nullptr;
  if (g_registro_gps.compare_exchange_strong(vacio, propio)) TRegistra::Set_Comun(propio);
  TRegistraGPS* r = g_registro_gps.load();
  return r != nullptr ? *r : *propio;
}
