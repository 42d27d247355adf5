// The tar reader on any bytes (gzip-compressed or plain): whatever the archive says, every file it
// writes lies inside the destination folder, under a name of its own, and no partial file stays.

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "engine/base/dstring.h"
#include "engine/base/dustring.h"
#include "engine/base/registra.h"
#include "engine/base/zip_member_file.h"
#include "tests/fuzz/support/fuzz_env.h"

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* datos, size_t n) {
  namespace fs = std::filesystem;
  DUString::default_codepage = 65001;
  // The engine's own log is no output of the reader: its lines go nowhere here, so that every file in
  // the folder is one the archive made.
  TRegistra::Set_Comun(nullptr);
  quorv_fuzz::Vacia_Carpeta();
  TStringNomFitx archivo = quorv_fuzz::Fichero("a.tar.gz", datos, n);
  std::string destino = quorv_fuzz::Carpeta() + "/salida";
  fs::create_directory(destino);
  DString error;
  TarGz_Extract_All(archivo, quorv_fuzz::Nombre(destino), &error);
  for (auto const& e : fs::directory_iterator(quorv_fuzz::Carpeta())) {
    std::string nombre = e.path().filename().string();
    if (nombre != "a.tar.gz" && nombre != "salida") {
      std::fprintf(stderr, "tar_gz: \"%s\" was written outside the destination\n", nombre.c_str());
      std::abort();
    }
  }
  for (auto const& e : fs::directory_iterator(destino)) {
    std::string nombre = e.path().filename().string();
    if (!e.is_regular_file() || (nombre.size() > 4 && nombre.compare(nombre.size() - 4, 4, ".$$$") == 0)) {
      std::fprintf(stderr, "tar_gz: \"%s\" is no whole extracted file\n", nombre.c_str());
      std::abort();
    }
  }
  return 0;
}
