// The data server's answers and the tracking server's channel lists, as the viewer reads them: the
// list check, the shown entries and the chosen entry's kind, the package file lines, and the channel
// list with the stored choice. Whatever a server sends, a package line that is accepted places its file
// below one of the three folders under a single plain name.
//
// Input: the first byte picks the reader (even: data list, odd: channel list); the rest is the answer.
// Seeds: tests/fuzz/corpus/data_list

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "engine/viewer/descargas_datos.h"
#include "tests/fuzz/support/fuzz_env.h"

namespace {

void Falla(char const* que, char const* texto) {
  std::fprintf(stderr, "data_list: %s: \"%s\"\n", que, texto);
  std::abort();
}

void Comprueba_Fichero(TCarpetasPaquete const& carpetas, TFicheroPaquete const& f) {
  std::string const carpeta = f.carpeta.c_str();
  bool dentro = false;
  for (DString const* c : {&carpetas.mapas, &carpetas.radares, &carpetas.datos}) {
    std::string const base = std::string(c->c_str()) + "\\";
    dentro = dentro || carpeta.compare(0, base.size(), base) == 0;
  }
  if (!dentro) Falla("a file outside the folders", carpeta.c_str());
  if (carpeta.find("\\..\\") != std::string::npos || carpeta.find(':') != std::string::npos) {
    Falla("a folder that climbs", carpeta.c_str());
  }
  std::string const nombre = f.nombre.c_str();
  if (nombre.empty() || nombre == ".." || nombre.find_first_of("/\\:") != std::string::npos) {
    Falla("a target that is no plain name", nombre.c_str());
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* datos, size_t n) {
  if (n == 0) return 0;
  // The readers take C texts.
  std::string const texto = std::string(reinterpret_cast<char const*>(datos) + 1, n - 1).c_str();
  if ((datos[0] & 1) == 0) {
    std::vector<DString> lineas;
    DString error;
    bool registrar = false;
    if (!Check_Data_List(texto.c_str(), true, lineas, error, registrar)) return 0;
    TCarpetasPaquete carpetas;
    carpetas.mapas = "\\f\\maps";
    carpetas.radares = "\\f\\radars";
    carpetas.datos = "\\f\\data";
    for (size_t i = 1; i + 1 < lineas.size(); ++i) {
      DString const opcion = Data_List_Choice(lineas[i].c_str());
      (void)opcion;
      DString tipo;
      Data_List_Item_Kind(texto.c_str(), static_cast<int32_t>(i) - 1, tipo, error);
      TFicheroPaquete f;
      if (Package_File_Line(lineas[i].c_str(), carpetas, f, error)) Comprueba_Fichero(carpetas, f);
    }
    return 0;
  }
  std::vector<TCanalBroadcast> canales;
  DString error;
  if (!Parse_Channel_List(texto.c_str(), 1800000000.0, canales, error)) return 0;
  DString const eleccion = Channel_Choice_Text(canales, static_cast<int32_t>(canales.size()));
  (void)eleccion;
  return 0;
}
