// The zip reader on any bytes: the member list, the in-memory walk, the extraction of a member and a
// missing file taken from the zip named like its folder. A member handed over in memory is exactly as
// large as the walk says, and an extraction that answers true leaves the whole file and no partial one.

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "engine/base/dstring.h"
#include "engine/base/dustring.h"
#include "engine/base/vectores.h"
#include "engine/base/zip_member_file.h"
#include "tests/fuzz/support/fuzz_env.h"

namespace {

struct Cuenta {
  long bytes = 0;
};

void Recibe(void* contexto, char const*, char const* miembro, int tam, void const* datos) {
  if (tam <= 0 || tam >= kZipMaxMemoria || datos == nullptr) {
    std::fprintf(stderr, "zip_member: a member of %d bytes was handed over\n", tam);
    std::abort();
  }
  // Every byte handed over must be readable.
  unsigned char const* p = static_cast<unsigned char const*>(datos);
  for (int i = 0; i < tam; ++i) static_cast<Cuenta*>(contexto)->bytes += p[i];
  static_cast<Cuenta*>(contexto)->bytes += static_cast<long>(std::string(miembro).size());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* datos, size_t n) {
  namespace fs = std::filesystem;
  DUString::default_codepage = 65001;
  quorv_fuzz::Vacia_Carpeta();
  TStringNomFitx zip = quorv_fuzz::Fichero("a.zip", datos, n);
  Vector<DString> lista(10, 10);
  Zip_List_Files(zip, lista);
  Cuenta cuenta;
  Zip_For_Each_Member(zip, &cuenta, Recibe);
  std::string salida = quorv_fuzz::Carpeta() + "/salida.bin";
  DString error;
  // The first listed member by its name, else a missing one that the first member stands in for.
  TStringNomFitx miembro(lista.Count() > 0 ? lista[0].c_str() : "a.txt");
  bool ok = Zip_Extract_To_File(zip, miembro, quorv_fuzz::Nombre(salida), true, &error);
  if (fs::exists(fs::symlink_status(salida + ".$$$")) || (ok && !fs::is_regular_file(salida))) {
    std::fprintf(stderr, "zip_member: the extraction answered %d and left %s\n", ok ? 1 : 0,
                 fs::exists(salida + ".$$$") ? "a partial file" : "no file");
    std::abort();
  }
  // A file of the folder "a" missing on disk, taken from a.zip.
  { TZipMemberFile desde_zip(quorv_fuzz::Nombre(quorv_fuzz::Carpeta() + "/a/f.bmp")); }
  return 0;
}
