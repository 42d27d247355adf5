// The program interface's outside input: a frame as a client sends it, read through the transport's
// bounded reader from one end of a socket pair, then its text as a request line, split into letter and
// parameters and into the words the numeric codes read. Whatever arrives, a frame is kept only with
// its announced length within the limit, and a line's parts never exceed the 200 bytes read nor hold
// the line feed or NUL it was cut at.
//
// Input: the frame's bytes (code, parameter and text length as little-endian words, then the text).
// Seeds: tests/fuzz/corpus/api_request

#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "engine/geo/punto_coord.h"
#include "engine/viewer/api_quorv.h"
#include "platform/api_socket.h"
#include "tests/fuzz/support/fuzz_env.h"

namespace {

void Falla(char const* que) {
  std::fprintf(stderr, "api_request: %s\n", que);
  std::abort();
}

void Comprueba_Linea(std::string const& linea) {
  DString letra;
  DString parametros;
  DString error;
  if (!API_Split_Line(linea.data(), linea.size(), letra, parametros, error)) {
    if (std::strcmp(error.c_str(), "Error in TX format") != 0) Falla("a refusal without its text");
    return;
  }
  size_t const n = static_cast<size_t>(letra.strlen() + parametros.strlen());
  if (n + 1 > kApiLineaMaxima) Falla("parts longer than the line read");
  if (std::strchr(letra.c_str(), '\n') != nullptr || std::strchr(parametros.c_str(), '\n') != nullptr) {
    Falla("a part holding the line feed");
  }
  if (std::strchr(letra.c_str(), '|') != nullptr) Falla("a letter holding the bar");
  // The words of the numeric codes, and their degrees.
  std::vector<std::string> const w = API_Words(parametros.c_str(), ',');
  double lon = 0;
  double lat = 0;
  if (w.size() >= 2 && API_Number(w[0], lon) && API_Number(w[1], lat)) {
    TPuntoGrados g;
    if (API_Degrees(lon, lat, g) && (g.lon < -180.0 || g.lon > 180.0 || g.lat < -90.0 || g.lat > 90.0)) {
      Falla("degrees out of range accepted");
    }
  }
  int32_t entero = 0;
  (void)API_Integer(parametros.c_str(), entero);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* datos, size_t n) {
  int par[2];
  if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, par) != 0) return 0;
  // The frame is at most 12 + 1024 bytes; anything after it is what a client may send past it.
  size_t const envio = n < 4096 ? n : 4096;
  if (envio != 0 && write(par[1], datos, envio) != static_cast<ssize_t>(envio)) {
    close(par[0]);
    close(par[1]);
    return 0;
  }
  shutdown(par[1], SHUT_WR);
  plat::ApiTransport& t = plat::ApiTransport::Global();
  size_t const antes = t.Waiting();
  intptr_t const numero = t.Read_Frame(par[0]);
  close(par[1]);
  plat::ApiFrameHeader cabecera;
  bool const completa = n >= 12 && [&] {
    uint8_t b[12];
    std::memcpy(b, datos, 12);
    return plat::ParseApiFrameHeader(b, cabecera) && n >= 12 + cabecera.longitud;
  }();
  if (t.Waiting() != antes + (completa ? 1 : 0)) Falla("a frame kept or dropped against its length");
  if (completa) {
    plat::ApiRequest peticion;
    if (!t.Take(numero, peticion)) Falla("a kept frame that cannot be taken");
    if (t.Take(numero, peticion)) Falla("a frame taken twice");
    if (peticion.texto.size() != cabecera.longitud) Falla("a text of another length than announced");
    if (std::memcmp(peticion.texto.data(), datos + 12, cabecera.longitud) != 0) Falla("a text changed");
    Comprueba_Linea(peticion.texto);
    plat::ApiTransport::Close(peticion.conexion);
  }
  // The line as a client writes it into the exchange file, whatever the frame.
  Comprueba_Linea(std::string(reinterpret_cast<char const*>(datos), n < 300 ? n : 300));
  return 0;
}
