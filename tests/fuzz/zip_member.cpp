// Zip archives on any bytes, through minizip: the member list, every member in memory, a member
// extracted to a file, and a missing file taken from the zip named like its folder.

#include <string>

#include "engine/base/vectores.h"
#include "engine/base/zip_member_file.h"
#include "tests/fuzz/support/fuzz_env.h"

namespace {

void Miembro(void* contexto, char const*, char const* miembro, int tam, void const* datos) {
  auto* total = static_cast<int64_t*>(contexto);
  *total += tam + static_cast<int64_t>(std::string(miembro).size());
  if (tam > 0) *total += static_cast<unsigned char const*>(datos)[tam - 1];
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* datos, size_t n) {
  quorv_fuzz::Vacia_Carpeta();
  TStringNomFitx zip = quorv_fuzz::Fichero("maps.zip", datos, n);
  DString error;
  Vector<DString> lista(16, 16);
  Zip_List_Files(zip, lista, &error);
  int64_t total = 0;
  Zip_For_Each_Member(zip, &total, Miembro, &error);
  TStringNomFitx salida = quorv_fuzz::Nombre(quorv_fuzz::Carpeta() + "/salida.bin");
  Zip_Extract_To_File(zip, lista.Count() > 0 ? TStringNomFitx(lista[0]) : TStringNomFitx("a.txt"), salida, true, &error);
  {
    TZipMemberFile desde_zip(quorv_fuzz::Nombre(quorv_fuzz::Carpeta() + "/maps/f.bmp"));
  }
  return 0;
}
