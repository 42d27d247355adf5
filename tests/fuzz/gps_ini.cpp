// The engine's settings file read through the settings object: every key of the table read from
// whatever "gps.ini" holds, each typed value converted as its readers convert it, the per-profile
// values through every slot, and the text-call rows through the store.

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "engine/base/dstring.h"
#include "engine/facade/config.h"
#include "tests/fuzz/support/fuzz_env.h"

namespace {

// The overloads are picked by the declared type of each settings member, so one macro body can
// read them all; the casts force the conversion and discard its result.
void Lee(TintConfig& a) { static_cast<void>(static_cast<int>(a)); }
void Lee(TcolorConfig& a) { static_cast<void>(a.AsTColorIG()); }
void Lee(TboolConfig& a) { static_cast<void>(static_cast<bool>(a)); }
void Lee(TfloatConfig& a) { static_cast<void>(static_cast<float>(a)); }
// Measuring the length walks the text up to its terminator, so every character of the value is
// touched.
void Lee(TstringConfig& a) { static_cast<void>(std::strlen(a.c_str())); }
void Lee(TSecretConfig& a) { static_cast<void>(std::strlen(a.c_str())); }
void Lee(TFontConfig& a) { static_cast<void>(a.f()); }
void Lee(TTempsConfig& a) { static_cast<void>(static_cast<TTemps>(a)); }
void Lee(TDifTempsConfig& a) { static_cast<void>(static_cast<TDifTemps>(a)); }
// The count is taken after the split, so the loop's bound matches the list it indexes.
void Lee(TConfigFolderList& a) {
  a.Resplit();
  for (int32_t i = 0; i < a.Count(); ++i) static_cast<void>(a.Folder(i));
}
void Lee(TVecStringConfig& a) { a.Split_Value(); }
void Lee(TConfigRecentFiles& a) {
  for (int32_t i = 0; i < a.Numero(); ++i) static_cast<void>(a[i]);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* datos, size_t n) {
  quorv_fuzz::Vacia_Carpeta();
  // Written before the settings object exists, so both its construction and Init run with this
  // input's file in place.
  quorv_fuzz::Escribe("gps.ini", datos, n);
  TConfig config;
  config.Init();
// The macros below turn each row of the included table into statements that use the local config,
// so they must be defined before the include, which has to stay inside this function.
#define QUORV_CLAVE(Tipo, miembro, guardado, seccion, clave, clase, ...) Lee(config.miembro);
#define QUORV_CLAVE_REGISTRO(Tipo, miembro, seccion, clave, clase, ...)
// Each row is read with mode 0 and then 1, and the mode is left at 1 for whatever follows.
#define QUORV_PERFIL(Tipo, miembro, seccion, clave, clase, defecto, por_modo) \
  for (int m = 0; m < 2; ++m) {                                               \
    config.OffRoadOnRoadMode = m;                                             \
    DString t;                                                                \
    config.miembro.GetValorStr(t);                                            \
  }
#define QUORV_SELECTOR(miembro, seccion, clave, clase, defecto) static_cast<void>(config.miembro.GetValor());
#define QUORV_RECIENTES(miembro, seccion, clave, clase) Lee(config.miembro);
// The braces give each row its own t, so repeated rows don't redeclare it.
#define QUORV_TEXTO(seccion, clave, tipo, clase, defecto) \
  {                                                       \
    DString t;                                            \
    config.GetPrivateProfileString2(t, seccion, clave);   \
  }
#define QUORV_SIN_MIEMBRO(seccion, clave, tipo, clase, defecto)
#include "engine/facade/config_claves.def"
  // Whatever the file held, construction's values stand.
  if (static_cast<int>(config.Datum) != 0 || !static_cast<bool>(config.Pintar_en_BitmapBase)) {
    std::fprintf(stderr, "gps_ini: a construction value taken from the file\n");
    std::abort();
  }
  // A second pass goes by section and key names at run time; por_texto is tested first, and a row
  // with neither flag is skipped.
  for (int32_t i = 0; i < TConfig::Num_Keys(); ++i) {
    TConfigClave const& fila = TConfig::Key(i);
    DString t;
    if (fila.por_texto) {
      config.GetPrivateProfileString2(t, fila.seccion, fila.clave);
    } else if (fila.guardado) {
      config.GetValorStr(fila.seccion, fila.clave, t);
    }
  }
  return 0;
}
