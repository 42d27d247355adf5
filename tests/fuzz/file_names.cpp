// File names from outside (settings, skins, lists, archives): the name parts and changes on any two
// texts, and the stored digests of a file on any bytes (a check reads the value after its range).

#include <string>

#include "engine/base/dstring.h"
#include "engine/base/string_nom_fitx.h"
#include "tests/fuzz/support/fuzz_env.h"

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* datos, size_t n) {
  // Two texts: up to the first line feed, and after it.
  std::string todo(reinterpret_cast<char const*>(datos), n);
  std::string primero = todo.substr(0, todo.find('\n')).c_str();
  std::string segundo = todo.find('\n') == std::string::npos ? std::string() : todo.substr(todo.find('\n') + 1).c_str();
  char const* a = primero.c_str();
  char const* b = segundo.c_str();

  TStringNomFitx nombre(a);
  (void)nombre.nom_fitx_ext();
  (void)nombre.nom_fitx_sinext();
  (void)nombre.Obten_Carpeta();
  DString path, fitx;
  nombre.Separa_Path_Fitx(path, fitx);
  (void)nombre.extension();
  (void)nombre.extension_intermedia();
  (void)nombre.es_extension(b);
  (void)nombre.es_extension_intermedia(b);
  (void)nombre.Path_Absoluto();
  (void)nombre.Obten_Unidad();
  (void)nombre.Obten_Unidad_c();
  (void)(nombre == b);
  (void)(nombre < TStringNomFitx(b));
  int len = 0;
  (void)nombre.Es_Archivo_Hijo(b, len);
  (void)nombre.Nombre_Sistema();

  char const* cambios[] = {"path_y_fitx", "path", "fitx", "sinext", "strcat", "ext", "quita_ext", "anyade_ext",
                           "anyade_dir", "resta", "quita_path", "del_fitx", "cd", "cd_fitx", "codifica", "sistema"};
  for (std::string cambio : cambios) {
    TStringNomFitx x(a);
    if (cambio == "path_y_fitx") x.Set_Path_y_Fitx(b, a);
    if (cambio == "path") x.Set_Path(b);
    if (cambio == "fitx") x.Set_nom_fitx_ext(b);
    if (cambio == "sinext") x.Set_nom_fitx_sinext(b);
    if (cambio == "strcat") x.StrcatNom(b);
    if (cambio == "ext") x.Cambia_Ext(b);
    if (cambio == "quita_ext") x.Elimina_Ultima_Extension();
    if (cambio == "anyade_ext") x.Anyade_Ext_sinohay(b);
    if (cambio == "anyade_dir") x.Anyade_dir_sinotiene(b);
    if (cambio == "resta") x.Resta_Path(b);
    if (cambio == "quita_path") x.Quita_Path_ifposible(TStringNomFitx(b));
    if (cambio == "del_fitx") x.Set_Path_del_Fitx(TStringNomFitx(b));
    if (cambio == "cd") x.cd(b, false);
    if (cambio == "cd_fitx") x.cd(b, true);
    if (cambio == "codifica") x.CodificaNomFitx(), x.DescodificaNomFitx();
    if (cambio == "sistema") x.Set_Nombre_Sistema(b);
    (void)x.nom_fitx_ext();
    (void)x.extension();
  }

  // The digests stored in a file, over the whole file and over a range the file's own bytes choose.
  TStringNomFitx fichero = quorv_fuzz::Fichero("digest.bin", datos, n);
  DString md5;
  uint32_t crc = 0;
  fichero.FileMd5(md5, "prefix", FileCheck_Check);
  fichero.FileCrc32(crc, FileCheck_Check);
  fichero.FileMd5(md5, nullptr, FileCheck_Generate);
  int64_t fin = n > 0 ? datos[0] * 7 : -1;
  fichero.FileCrc32(crc, FileCheck_Check, nullptr, n > 1 ? datos[1] : 0, fin);
  fichero.FileMd5(md5, "", FileCheck_Check, 3, fin);
  return 0;
}
