// Tar archives, gzip-compressed or plain, on any bytes: everything extracted into a folder.

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "engine/base/zip_member_file.h"
#include "tests/fuzz/support/fuzz_env.h"

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* datos, size_t n) {
  quorv_fuzz::Vacia_Carpeta();
  TStringNomFitx archivo = quorv_fuzz::Fichero("datos.tar.gz", datos, n);
  std::string carpeta = quorv_fuzz::Carpeta() + "/destino";
  std::filesystem::create_directory(carpeta);
  DString error;
  TarGz_Extract_All(archivo, quorv_fuzz::Nombre(carpeta), &error);
  // Nothing lands outside the folder it was extracted to.
  for (auto const& entrada : std::filesystem::directory_iterator(quorv_fuzz::Carpeta())) {
    std::string nombre = entrada.path().filename().string();
    if (nombre != "destino" && nombre != "datos.tar.gz") {
      std::fprintf(stderr, "tar_gz: the extraction wrote %s outside its folder\n", nombre.c_str());
      std::abort();
    }
  }
  return 0;
}
