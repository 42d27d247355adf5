/*
 * Hands a request to a companion program through a file in the per-user runtime folder and polls
 * for the file that holds the answer. A process-wide flag admits one transfer at a time, because
 * both file names are fixed. The request is renamed into place, then the loop looks at the answer
 * once per poll until it has stopped changing or the monitor is stopped. From then on both files
 * are removed on each way out, and errors are appended to the caller's text.
 */
#include "engine/gps/exchange_file.h"

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

#include "engine/base/fichero_zkv.h"
#include "engine/base/fichero_zkv_base.h"
#include "engine/base/fitx_utils.h"
#include "engine/base/monitor_proc.h"
#include "engine/base/string_nom_fitx.h"
#include "platform/file_system.h"

namespace {

std::atomic<bool> g_en_curso{false};
std::atomic<int32_t> g_poll_ms{1000};
// A stop is seen within this, whatever the poll.
constexpr int32_t kPasoStopMs = 50;

// Clears the flag on every return after the transfer was admitted, so an early error does not
// block later transfers.
struct Libera {
  ~Libera() { g_en_curso.store(false); }
};

// Waits one poll; false when the monitor was stopped meanwhile.
bool Espera_Poll(TMonitorProc& monitor) {
  auto const fin = std::chrono::steady_clock::now() + std::chrono::milliseconds(g_poll_ms.load());
  while (!monitor.HayStop()) {
    auto const ahora = std::chrono::steady_clock::now();
    if (ahora >= fin) return true;
    // Sleeps in slices of at most 50 ms: with a poll of 120 ms the naps are about 50, 50 and 20,
    // and the stop is looked at before each.
    auto const resto = std::chrono::duration_cast<std::chrono::milliseconds>(fin - ahora).count();
    std::this_thread::sleep_for(std::chrono::milliseconds(resto < kPasoStopMs ? resto : kPasoStopMs));
  }
  return false;
}

}  // namespace

void Exchange_File_Poll_Ms(int32_t milisegundos) { g_poll_ms.store(milisegundos > 0 ? milisegundos : 1); }

bool Exchange_File_Request(char const* peticion, DString& respuesta, DString& error, TMonitorProc* monitor) {
  return Exchange_File_Transfer(kModoPeticionRespuesta, peticion, respuesta, error, monitor);
}

bool Exchange_File_Transfer(int32_t modo, char const* peticion, DString& respuesta, DString& error,
                            TMonitorProc* monitor) {
  if (monitor == nullptr) {
    error += "Error: an exchange-file transfer needs a progress monitor";
    return false;
  }
  // The exchange tests and sets in one step, so two threads cannot both enter. Libera is made only
  // after this test: a refused call must not clear the flag of the transfer that is running.
  if (g_en_curso.exchange(true)) {
    error += "Error: another exchange-file transfer is waiting for its answer";
    return false;
  }
  Libera libera;
  std::string const carpeta = plat::RuntimeFolder();
  if (carpeta.empty()) {
    error += "Error: the per-user runtime folder cannot be used";
    return false;
  }
  TStringNomFitx const nombre_tx((carpeta + "\\" + kFicheroPeticion).c_str());
  TStringNomFitx const nombre_rx((carpeta + "\\" + kFicheroRespuesta).c_str());
  auto borra = [&] {
    TFitxUtils::Delete_File(nombre_tx);
    TFitxUtils::Delete_File(nombre_rx);
  };
  // An answer left by an earlier run would be taken for the answer to this request, so it goes
  // before the request appears.
  TFitxUtils::Delete_File(nombre_rx);

  std::string texto = std::to_string(modo) + "\r\n" + (peticion != nullptr ? peticion : "");
  {
    // Written under another name and renamed into place, as companions write their answer: one that
    // polls for the request never reads it half written.
    TStringNomFitx const temporal((carpeta + "\\" + kFicheroPeticion + ".tmp").c_str());
    TFicheroZKV f;
    bool ok = f.Abre(temporal, FZKV_WRITE | FZKV_BINARY) &&
              f.GuardaBytes(texto.data(), static_cast<int>(texto.size()));
    // Cierra stands first so that the file is closed even after a failed write; the rename needs
    // it closed and complete.
    ok = f.Cierra() && ok;
    ok = ok && plat::RenameFile(temporal.Nombre_Sistema().c_str(), nombre_tx.Nombre_Sistema().c_str());
    if (!ok) {
      TFitxUtils::Delete_File(temporal);
      TFitxUtils::Delete_File(nombre_tx);
      error += "Error writing ";
      error += nombre_tx.c_str();
      return false;
    }
  }

  monitor->total.store(30);
  monitor->npasos.store(0);
  plat::FileInfo antes;
  int iguales = 0;
  bool parado = false;
  for (;;) {
    if (monitor->HayStop()) {
      parado = true;
      break;
    }
    int32_t paso = monitor->npasos.load() + 1;
    // The end is unknown, so the progress circles from 1 to 28 and begins again, short of the
    // total of 30.
    monitor->npasos.store(paso >= 29 ? 1 : paso);
    if (!Espera_Poll(*monitor)) {
      parado = true;
      break;
    }
    plat::FileInfo ahora;
    if (!plat::GetFileInfo(nombre_rx.c_str(), &ahora)) {
      // An answer that is gone or cannot be looked at starts the count over.
      iguales = 0;
      continue;
    }
    // A companion still writing changes the size or the time; one that pauses up to a poll between
    // two writes is still waited for.
    bool const igual = iguales > 0 && ahora.size == antes.size && ahora.mtime_sec == antes.mtime_sec &&
                       ahora.mtime_nsec == antes.mtime_nsec && ahora.inode == antes.inode;
    // The first sight counts as 1, so 3 means two further looks without a change. A new inode, as
    // after a rename over the file, also restarts it.
    iguales = igual ? iguales + 1 : 1;
    antes = ahora;
    if (iguales >= 3) break;
  }
  if (parado) {
    borra();
    error += "Operation Canceled";
    return false;
  }
  bool ok = false;
  {
    TFicheroZKV f;
    if (!antes.is_dir && antes.size <= static_cast<uint64_t>(kMaxRespuesta) && f.Abre(nombre_rx, FZKV_READ | FZKV_BINARY)) {
      int64_t const tam = f.FileSize64();
      // An empty answer file is a valid, empty answer: nothing is read and ok stays true.
      std::string bytes(static_cast<size_t>(tam > 0 && tam <= kMaxRespuesta ? tam : 0), '\0');
      ok = tam <= kMaxRespuesta && (bytes.empty() || f.LeeTokenBin(bytes.data(), static_cast<int>(bytes.size()), nullptr, -1));
      f.Cierra();
      // 8-bit text: what follows a zero byte is not part of it.
      if (ok) respuesta = bytes.c_str();
    }
  }
  if (!ok) {
    error += "Error reading ";
    error += nombre_rx.c_str();
  }
  borra();
  return ok;
}
