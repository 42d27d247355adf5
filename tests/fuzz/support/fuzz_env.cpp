#include "tests/fuzz/support/fuzz_env.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <unistd.h>

#include "platform/file_system.h"

namespace quorv_fuzz {

namespace {

std::string g_carpeta;

void Borra_Carpeta() {
  std::error_code ec;
  if (!g_carpeta.empty()) std::filesystem::remove_all(g_carpeta, ec);
}

}  // namespace

std::string const& Carpeta() { return g_carpeta; }

std::string Escribe(char const* nombre, uint8_t const* datos, size_t n) {
  std::string ruta = g_carpeta + "/" + nombre;
  std::ofstream out(ruta, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<char const*>(datos), static_cast<std::streamsize>(n));
  out.close();
  if (!out) {
    std::fprintf(stderr, "fuzz: cannot write %s\n", ruta.c_str());
    std::abort();
  }
  return ruta;
}

TStringNomFitx Nombre(std::string const& ruta_linux) {
  return TStringNomFitx(plat::InternalName(ruta_linux.c_str()).c_str());
}

TStringNomFitx Fichero(char const* nombre, uint8_t const* datos, size_t n) {
  return Nombre(Escribe(nombre, datos, n));
}

void Vacia_Carpeta() {
  std::error_code ec;
  for (auto const& entrada : std::filesystem::directory_iterator(g_carpeta, ec)) {
    std::filesystem::remove_all(entrada.path(), ec);
  }
}

}  // namespace quorv_fuzz

// The fuzzers' leak checks (after an input and at exit) must not trust clang's runtime guess at the bounds
// of a dynamic TLS block either: tests/support/test_main.cpp says why. The blocks are heap blocks the
// thread's DTV points to, so what they hold is still reached.
extern "C" __attribute__((visibility("default"))) const char* __lsan_default_options() {
  return "intercept_tls_get_addr=0";
}

// libFuzzer calls this once before the first input: the folder must exist before the engine first asks
// for its program folder.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
  char patron[] = "/tmp/quorv-fuzz-XXXXXX";
  char const* carpeta = mkdtemp(patron);
  if (carpeta == nullptr) {
    std::perror("mkdtemp");
    std::abort();
  }
  quorv_fuzz::g_carpeta = carpeta;
  setenv("QUORV_PROGRAM_DIR", carpeta, 1);
  setenv("QUORV_CONFIG_DIR", carpeta, 1);
  // Passwords read from mutated settings go to the credential file in the folder, never to the
  // developer's keyring.
  unsetenv("DBUS_SESSION_BUS_ADDRESS");
  if (chdir(carpeta) != 0) {
    std::perror("chdir");
    std::abort();
  }
  std::atexit(quorv_fuzz::Borra_Carpeta);
  return 0;
}
