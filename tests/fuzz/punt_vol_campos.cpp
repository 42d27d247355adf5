// Field values stored into track points and summary tracks on any bytes, as the flight-log reader
// hands its extension values to points and the property pages hand typed text to a track: the first
// byte picks the field, eight more give the number, the rest is the text. A stored satellite count and
// heading byte are cut into their bytes, a refused edit of a summary track leaves its times alone, and
// every stored value reads back through the fields without a fault.

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/base/dstring.h"
#include "engine/elements/campos.h"
#include "engine/tracks/punt_vol.h"
#include "engine/tracks/vol_gps.h"
#include "tests/fuzz/support/datums_fuzz.h"

namespace {

void Falla(char const* que) {
  std::fprintf(stderr, "punt_vol_campos: %s\n", que);
  std::abort();
}

constexpr TEnumCampo kCamposPunto[] = {1, 2, 5, 6, 13, 16, 38, 43, 97, 331, 332, 336, 999};
constexpr TEnumCampo kCamposTrack[] = {101, 104, 105, 107, 108, 119, 121, 137, 138, 160, 169, 172, 175, 178, 2708};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* datos, size_t n) {
  if (n < 9 || n > 4096) return 0;
  quorv_fuzz::Carga_Wgs84();
  double numero = 0.0;
  std::memcpy(&numero, datos + 1, sizeof numero);
  std::string const texto(reinterpret_cast<char const*>(datos + 9), n - 9);
  TValCampo v;
  v.numero = numero;
  v.texto = texto.c_str();

  TPuntVol p;
  p.tiempo = 1714558830.0;
  TEnumCampo const campo = kCamposPunto[datos[0] % (sizeof kCamposPunto / sizeof kCamposPunto[0])];
  if (!p.Set_Field(campo, v)) Falla("Set_Field answered false");
  TValCampo leido;
  p.Retorna_Val_Campo(13, leido);
  p.Retorna_Val_Campo(24, leido);

  TVolGPS t;
  t.resumen = true;
  for (int k = 0; k < 2; ++k) {
    TPuntVol& q = t.puntos.New_Item();
    q.posicion.Set_Grados(TPuntoGrados(2.0 + k * 0.01, 41.0));
    q.tiempo = 1714558830.0 + 60.0 * k;
  }
  TEnumCampo const editado = kCamposTrack[datos[0] % (sizeof kCamposTrack / sizeof kCamposTrack[0])];
  double const fin = t.puntos[1].tiempo;
  DString error;
  bool const ok = t.Modifica_Campo_Global2(editado, v, error);
  if (!ok && editado == 108 && t.puntos[1].tiempo != fin) Falla("a refused duration moved the end");
  for (TEnumCampo c : {104, 105, 107, 108, 119, 121, 137, 138, 160, 164, 175, 200, 208}) {
    TValCampo r;
    t.Retorna_Val_Campo_Global(c, r, false, false);
  }
  return 0;
}
