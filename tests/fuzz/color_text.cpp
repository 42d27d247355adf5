// Colours and the list of preset colours as stored in settings and skins.

#include <string>

#include "engine/base/color_ig.h"

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* datos, size_t n) {
  std::string texto(reinterpret_cast<char const*>(datos), n);
  TColorIG color;
  int alpha = 0;
  color.DecodeFromString(texto.c_str(), &alpha);
  color.DecodeFromString(texto.c_str());

  // The presets are process-wide: each input starts from and leaves the built-in ones.
  TColorIG guardados[TColoresIG::kMaxPredeterminados];
  for (int i = 0; i < TColoresIG::kMaxPredeterminados; ++i) guardados[i] = TColoresIG::predeterminados[i];
  int num = TColoresIG::num_colores_predeterminados;
  int select = TColoresIG::num_predeterminado_select;
  TColoresIG::Lee_Predeterminados(texto.c_str());
  for (int i = 0; i < 2 * TColoresIG::kMaxPredeterminados + 1; ++i) {
    (void)TColoresIG::Siguiente_Color_Predeterminado();
    (void)TColoresIG::Siguiente_Color_Predeterminado_NoW();
  }
  for (int i = 0; i < TColoresIG::kMaxPredeterminados; ++i) TColoresIG::predeterminados[i] = guardados[i];
  TColoresIG::num_colores_predeterminados = num;
  TColoresIG::num_predeterminado_select = select;
  return 0;
}
