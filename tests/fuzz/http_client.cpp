// A server's answer, as bytes on a loopback connection, through the HTTP client's downloads to memory
// and to a file: no crash, no hang, a failed file download leaves no new file and an existing target
// as it was, and a successful one holds the bytes that memory holds up to its first zero.
//
// Redirects stay on the loopback peer: every "//" of the input is broken, and the word LOOP becomes
// "//127.0.0.1:<port>", so a Location can only name the peer itself (or a path on it).

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "engine/gps/http_client.h"
#include "tests/fuzz/support/fuzz_env.h"
#include "tests/support/servidor_crudo.h"

namespace {

std::string Lee(std::string const& path) {
  std::ifstream f(path, std::ios::binary);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

std::string Solo_Loopback(std::string bytes, int puerto) {
  for (size_t p = 0; (p = bytes.find("//", p)) != std::string::npos;) bytes[p + 1] = '_';
  std::string const aqui = "//127.0.0.1:" + std::to_string(puerto);
  for (size_t p = 0; (p = bytes.find("LOOP", p)) != std::string::npos; p += aqui.size()) bytes.replace(p, 4, aqui);
  return bytes;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* datos, size_t n) {
  static quorv_test::ServidorCrudo* servidor = new quorv_test::ServidorCrudo();
  if (servidor->Puerto() == 0) {
    std::fprintf(stderr, "no loopback socket\n");
    std::abort();
  }
  servidor->Pon(Solo_Loopback(std::string(reinterpret_cast<char const*>(datos), n), servidor->Puerto()));
  THttpClient cliente;
  // The peer always closes; the bound only keeps a fault from stalling the run.
  cliente.espera_ms = 5000;
  DString texto, error;
  bool const en_memoria = cliente.Download_To_Memory(servidor->Url().c_str(), texto, error, nullptr);

  std::string const destino = quorv_fuzz::Carpeta() + "/download.bin";
  std::string const anterior = quorv_fuzz::Carpeta() + "/older.bin";
  TStringNomFitx const nombre = quorv_fuzz::Nombre(destino);
  TStringNomFitx const nombre_anterior = quorv_fuzz::Nombre(anterior);
  for (bool existe : {false, true}) {
    std::string const& fichero = existe ? anterior : destino;
    std::filesystem::remove(fichero);
    if (existe) std::ofstream(fichero, std::ios::binary) << "older content";
    DString error_fichero, nombre_cabecera, tipo;
    bool const ok = cliente.Download_To_File(servidor->Url().c_str(), (existe ? nombre_anterior : nombre).c_str(),
                                             error_fichero, nullptr, &nombre_cabecera, &tipo);
    if (!ok) {
      if (!existe && std::filesystem::exists(fichero)) {
        std::fprintf(stderr, "a failed download left its file: %s\n", error_fichero.c_str());
        std::abort();
      }
      if (existe && Lee(fichero) != "older content") {
        std::fprintf(stderr, "a failed download changed the older file: %s\n", error_fichero.c_str());
        std::abort();
      }
      if (error_fichero.IsEmpty()) {
        std::fprintf(stderr, "a failed download gave no text\n");
        std::abort();
      }
    } else if (en_memoria) {
      std::string const bytes = Lee(fichero);
      if (bytes.substr(0, bytes.find('\0')) != std::string(texto.c_str() != nullptr ? texto.c_str() : "")) {
        std::fprintf(stderr, "memory and file downloads of one answer differ\n");
        std::abort();
      }
    }
    if (std::filesystem::exists(fichero + ".$$$")) {
      std::fprintf(stderr, "a download left its temporary file\n");
      std::abort();
    }
    std::filesystem::remove(fichero);
  }
  return 0;
}
