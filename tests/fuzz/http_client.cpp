// A server's answer, as bytes on a loopback connection, through the HTTP client's downloads to memory
// and to a file: no crash, no hang, and a failed file download leaves no file.

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "engine/gps/http_client.h"
#include "tests/fuzz/support/fuzz_env.h"
#include "tests/support/servidor_crudo.h"

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* datos, size_t n) {
  static quorv_test::ServidorCrudo* servidor = new quorv_test::ServidorCrudo();
  if (servidor->Puerto() == 0) {
    std::fprintf(stderr, "no loopback socket\n");
    std::abort();
  }
  servidor->Pon(std::string(reinterpret_cast<char const*>(datos), n));
  THttpClient cliente;
  DString texto, error;
  cliente.Download_To_Memory(servidor->Url().c_str(), texto, error, nullptr);
  std::string const destino = quorv_fuzz::Carpeta() + "/download.bin";
  DString error_fichero;
  TStringNomFitx const nombre = quorv_fuzz::Nombre(destino);
  if (!cliente.Download_To_File(servidor->Url().c_str(), nombre.c_str(), error_fichero, nullptr) &&
      std::filesystem::exists(destino)) {
    std::fprintf(stderr, "a failed download left its file: %s\n", error_fichero.c_str());
    std::abort();
  }
  std::filesystem::remove(destino);
  return 0;
}
