// The Garmin packet receiver on bytes written into a pseudo-terminal pair: the engine opens the slave
// end as a serial port, the input goes into the master end, and packets are received with the
// shortest time-outs until the line is silent.
//
// Input: the bytes the device sends (at most 2048, well inside the terminal's buffer).

#include <fcntl.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "engine/gps/protocolo_garmin.h"
#include "engine/gps/puerto_com.h"
#include "tests/fuzz/support/puerto_pty.h"

namespace {

int g_maestro = -1;
TPuertoCom* g_port = nullptr;

void Abre() {
  g_port = fuzz_support::Puerto_Pty_COM1(4800, g_maestro);
}

void Vacia_Maestro() {
  char b[4096];
  while (read(g_maestro, b, sizeof(b)) > 0) {
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* datos, size_t n) {
  if (g_port == nullptr) Abre();
  if (n > 2048) n = 2048;
  g_port->Purge(false);
  if (n > 0 && write(g_maestro, datos, n) != static_cast<ssize_t>(n)) std::abort();
  for (int i = 0; i < 64; ++i) {
    TPaqueteRx p;
    TErrorPr error;
    if (TProtocoloGarmin::Recibe(*g_port, p, error, 1)) {
      if (p.Length() > TPaqueteRx::kMaxDatos) std::abort();
    } else if (error.No_Response) {
      break;
    }
  }
  Vacia_Maestro();
  return 0;
}
