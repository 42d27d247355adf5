// The hand-over library for Linux. A second start of the program gives it the command line, and it
// hands the file to the engine that runs as the program interface's open request "D|<file>", over
// that interface's socket in the per-user runtime folder; it answers whether the engine took it.
// It speaks only the transport's frame (platform/api_socket.h) and links nothing of the engine.

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <mutex>
#include <string>

#include "platform/api_socket.h"
#include "platform/file_system.h"

#define QUORV_PORT_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

// The running engine reads at most this many bytes of a request line: a longer name would reach it
// cut, naming another file.
constexpr size_t kLineaMaxima = 200;
// The transport mode whose answer comes back on the connection.
constexpr uint32_t kModoMensaje = 3;
// The engine answers after it has opened the file, which for a large map takes a while.
constexpr int kEsperaRespuestaMs = 15000;
constexpr char kHecho[] = "A|";

std::mutex g_cerrojo;
std::string g_socket;

void Palabra(uint8_t* p, uint32_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
  p[2] = static_cast<uint8_t>(v >> 16);
  p[3] = static_cast<uint8_t>(v >> 24);
}

uint32_t Lee_Palabra(uint8_t const* p) {
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
         (static_cast<uint32_t>(p[3]) << 24);
}

}  // namespace

// Finds the engine's socket; nonzero when this user has a runtime folder to find it in.
QUORV_PORT_EXPORT int QuorvGPSPort_Init(void) {
  std::string const carpeta = plat::RuntimeFolder();
  std::lock_guard<std::mutex> l(g_cerrojo);
  g_socket.clear();
  if (carpeta.empty()) return 0;
  g_socket = plat::SystemNameRaw(carpeta.c_str()) + "/" + plat::kApiSocketName;
  return 1;
}

// Hands the file (the command line, in the engine code page) over; nonzero when the engine answered
// that it took it.
QUORV_PORT_EXPORT int QuorvGPSPort_OpenFile(char const* command_line) {
  if (command_line == nullptr || *command_line == 0) return 0;
  std::string linea = "D|";
  linea += command_line;
  // A line feed would end the request early, and a cut name is another file.
  if (linea.size() > kLineaMaxima || linea.find('\n') != std::string::npos) return 0;
  std::string ruta;
  {
    std::lock_guard<std::mutex> l(g_cerrojo);
    ruta = g_socket;
  }
  int const s = plat::ConnectUserSocket(ruta);
  if (s < 0) return 0;
  std::string trama(12, '\0');
  auto* cabecera = reinterpret_cast<uint8_t*>(trama.data());
  Palabra(cabecera, plat::kApiTextRequest);
  Palabra(cabecera + 4, kModoMensaje);
  Palabra(cabecera + 8, static_cast<uint32_t>(linea.size()));
  trama += linea;
  bool hecho = plat::WriteWithin(s, trama.data(), trama.size(), plat::kApiFrameTimeoutMs);
  uint8_t longitud[4] = {};
  hecho = hecho && plat::ReadWithin(s, longitud, sizeof longitud, kEsperaRespuestaMs);
  uint32_t const n = hecho ? Lee_Palabra(longitud) : 0;
  std::string respuesta(sizeof kHecho - 1, '\0');
  hecho = hecho && n == respuesta.size() && plat::ReadWithin(s, respuesta.data(), n, plat::kApiFrameTimeoutMs) &&
          respuesta == kHecho;
  close(s);
  return hecho ? 1 : 0;
}
