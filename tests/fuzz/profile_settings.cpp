// A per-profile setting's stored list: any text parsed into the eight slots of the selector and of an
// integer and a decimal value, read in every travel mode and profile switch; a value assigned in one
// slot must read back and leave the other slots as they were.

#include <cstdio>
#include <cstdlib>
#include <string>

#include "engine/facade/config_rtng.h"

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* datos, size_t n) {
  std::string const texto(reinterpret_cast<char const*>(datos), n);
  TintConfig modo(0);
  TintConfig usa(1);
  TintConfigRtngMode selector(false, "TiempoReal", "Vehicle_Type", nullptr, "0,0,0,0,2,2,2,2", modo, usa);
  TintConfigRtng entero(false, "TiempoReal", "Time_To_Recenter", nullptr, "10", selector, modo, usa, true);
  TfloatConfigRtng decimal(false, "TiempoReal", "MinSpeed_Moving", nullptr, "0.2", selector, modo, usa, false);
  selector.SetValorStr(texto.c_str(), false);
  entero.SetValorStr(texto.c_str(), false);
  decimal.SetValorStr(texto.c_str(), false);
  for (int u : {0, 1}) {
    usa = u;
    for (int m : {0, 1, 7}) {
      modo = m;
      (void)selector.GetValor();
      (void)decimal.GetValor();
      int32_t antes[TConfigRtngBase::kSlots];
      (void)entero.GetValor();
      // A list without a word is made whole by the first assignment.
      bool const cargado = entero.leido;
      for (int i = 0; i < TConfigRtngBase::kSlots; ++i) antes[i] = entero.valores[i];
      entero = 12345;
      if (entero.GetValor() != 12345) {
        std::fprintf(stderr, "profile_settings: an assigned value reads back as %d\n", entero.GetValor());
        std::abort();
      }
      int cambiados = 0;
      for (int i = 0; i < TConfigRtngBase::kSlots; ++i) cambiados += entero.valores[i] != antes[i];
      if (cargado && cambiados > 1) {
        std::fprintf(stderr, "profile_settings: one assignment changed %d slots\n", cambiados);
        std::abort();
      }
      entero.SetValorStr(texto.c_str(), false);
    }
  }
  return 0;
}
