// A field alarm's stored text, as the settings file holds it: whatever it is, it loads without harm,
// and once written it reads back as the same record and is written the same again.
//
// Input: the stored text.

#include <cstdio>
#include <cstdlib>
#include <string>

#include "engine/base/configuracion.h"
#include "engine/base/dstring.h"
#include "engine/facade/alarma_campo.h"
#include "tests/fuzz/support/fuzz_env.h"

namespace {

DString Guardado(TConfiguracion& almacen, TAlarmaCampo const& a) {
  a.Save(&almacen);
  DString texto;
  almacen.GetPrivateProfileString2(texto, "Alarms", "21");
  return texto;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* datos, size_t n) {
  quorv_fuzz::Vacia_Carpeta();
  // The store's values are single-line C texts.
  std::string texto(reinterpret_cast<char const*>(datos), n);
  texto = texto.substr(0, texto.find_first_of("\r\n"));
  texto = texto.c_str();
  TConfiguracion almacen("fuzz_alarmas.ini", TConfiguracion::kModoIni);
  almacen.Init();
  almacen.WritePrivateProfileString2("Alarms", "21", texto.c_str());
  TAlarmaCampo a("Alarms");
  a.Load(21, &almacen);
  (void)a.Fires(0.0);
  DString const primero = Guardado(almacen, a);
  TAlarmaCampo b("Alarms");
  b.Load(21, &almacen);
  DString const segundo = Guardado(almacen, b);
  if (segundo != primero || b.superior_activo != a.superior_activo || b.inferior_activo != a.inferior_activo ||
      b.sonido_activo != a.sonido_activo || !(b.sonido == a.sonido)) {
    std::fprintf(stderr, "alarma_campo: \"%s\" reads back as \"%s\"\n", primero.c_str(), segundo.c_str());
    std::abort();
  }
  return 0;
}
