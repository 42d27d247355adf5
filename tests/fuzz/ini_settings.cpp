// The settings file: the INI manager's index and lookups on any text, every typed setting parsing the
// values found there, and a stored value that must read back as stored.

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/base/color_ig.h"
#include "engine/base/configuracion.h"
#include "engine/base/dstring.h"
#include "engine/base/ini_manager.h"
#include "engine/base/temps.h"
#include "engine/base/var_config.h"
#include "tests/fuzz/support/fuzz_env.h"

namespace {

void Comprueba(TIniManager& ini, char const* seccion, char const* clave, char const* valor) {
  ini.WritePrivateProfileString(seccion, clave, valor);
  DString leido;
  if (!ini.GetPrivateProfileString(leido, seccion, clave) || leido != valor) {
    std::fprintf(stderr, "ini_settings: [%s] %s=%s reads back as \"%s\"\n", seccion, clave, valor, leido.c_str());
    std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* datos, size_t n) {
  quorv_fuzz::Vacia_Carpeta();
  std::string ruta = quorv_fuzz::Escribe("fuzz.ini", datos, n);

  {
    TIniManager ini;
    ini.Lee(quorv_fuzz::Nombre(ruta).c_str());
    DString valor;
    ini.GetPrivateProfileString(valor, "S", "I");
    ini.GetPrivateProfileString(valor, "", "");
    // A key of a section the text may hold, one of a new section, and an existing value replaced.
    Comprueba(ini, "S", "I", "12345");
    Comprueba(ini, "S", "Nueva", "a=b [c] ;d");
    Comprueba(ini, "Fuzz nueva", "K", "");
    Comprueba(ini, "S", "I", "x");
    // What was stored reads back, and the whole text the same, from the file the manager wrote. Bytes
    // at the start of the text that spell a byte-order mark would be taken as the file's mark when it
    // is read again (a file that starts with two marks): that case is left out.
    DString escrito = ini.Texto();
    unsigned char c0 = static_cast<unsigned char>(escrito.c_str()[0]);
    bool marca = c0 == 0xEF || c0 == 0xFE || c0 == 0xFF;
    if (ini.Flush() && !marca) {
      TIniManager otra;
      otra.Lee(quorv_fuzz::Nombre(ruta).c_str());
      if (otra.Texto() != escrito) {
        std::fprintf(stderr, "ini_settings: the text written reads back otherwise\n--- written ---\n%s\n--- read ---\n%s\n",
                     escrito.c_str(), otra.Texto().c_str());
        std::abort();
      }
      Comprueba(otra, "S", "Nueva", "a=b [c] ;d");
      Comprueba(otra, "Fuzz nueva", "K", "");
      Comprueba(otra, "S", "I", "x");
    }
  }

  // Every typed setting reads its value from the same text.
  TConfiguracion almacen("fuzz.ini", TConfiguracion::kModoIni);
  almacen.Init();
  TintConfig entero(true, "S", "I", &almacen, 7);
  TcolorConfig color(true, "S", "C", &almacen, TColorIG(1, 2, 3));
  TfloatConfig real(true, "S", "F", &almacen, 1.5f);
  TboolConfig logico(true, "S", "B", &almacen, true);
  TstringConfig texto(true, "S", "T", &almacen, "def");
  TFontConfig fuente(true, "S", "Font", &almacen);
  TTempsConfig fecha(true, "S", "Fecha", &almacen, TTemps());
  TDifTempsConfig intervalo(true, "S", "Dif", &almacen, TDifTemps());
  TVecConfig<DString> lista(true, "S", "V", &almacen, 4, "a");
  TConfigRecent recientes(true, "R", &almacen);

  TvarConfig* variables[] = {&entero, &color, &real, &logico, &texto, &fuente, &fecha, &intervalo};
  for (TvarConfig* v : variables) {
    v->ReadVal();
    DString valor;
    v->GetValorStr(valor);
    // What a setting gives as text it takes back.
    v->SetValorStr(valor.c_str(), true);
  }
  (void)static_cast<TColorIG>(color);
  (void)static_cast<TTemps>(fecha);
  (void)static_cast<TDifTemps>(intervalo);
  (void)static_cast<tagLOGFONTW&>(fuente);
  for (int32_t i = 0; i < lista.Num(); ++i) (void)lista.Get(i);
  recientes.ReadRecents();
  for (int32_t i = 0; i < recientes.Numero(); ++i) (void)recientes[i];
  almacen.Flush();
  return 0;
}
