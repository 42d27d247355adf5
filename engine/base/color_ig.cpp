#include "engine/base/color_ig.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>

#include "engine/base/dstring_numeros.h"

namespace {

// The device's system colours, asked for by index with the system-colour-index flag. This build has
// no system colour scheme of its own, so the table holds the Windows CE default scheme.
constexpr int kIndiceColorSistema = 0x40000000;
constexpr int kColorMenuText = 7;
constexpr int kColorHighlight = 13;
constexpr int kColorHighlightText = 14;
constexpr int kColorBtnFace = 15;

TColorIG Color_Sistema(int indice) {
  switch (indice & ~kIndiceColorSistema) {
    case kColorMenuText: return TColorIG(0, 0, 0);
    case kColorHighlight: return TColorIG(0, 0, 128);
    case kColorHighlightText: return TColorIG(255, 255, 255);
    case kColorBtnFace: return TColorIG(192, 192, 192);
    default: return TColorIG(0, 0, 0);
  }
}

uint32_t Empaqueta(int r, int g, int b) {
  return static_cast<uint32_t>(r & 0xFF) | static_cast<uint32_t>(g & 0xFF) << 8 | static_cast<uint32_t>(b & 0xFF) << 16;
}

int Limita_Componente(int64_t v) { return static_cast<int>(std::clamp<int64_t>(v, 0, 255)); }

// A pair of hexadecimal digits, or -1.
int Par_Hex(char const* p) {
  int const hi = Valor_Hex(p[0]);
  int const lo = Valor_Hex(p[1]);
  return hi < 0 || lo < 0 ? -1 : hi * 16 + lo;
}

bool Es_Blanco(char c) { return c == ' ' || c == '\t' || c == '#'; }

}  // namespace

// ---- TColorIG ----

TColorIG::TColorIG(int r, int g, int b) : color(Empaqueta(r, g, b)) {}

uint16_t TColorIG::Col16bits_565() const {
  return static_cast<uint16_t>((Red() >> 3) << 11 | (Green() >> 2) << 5 | (Blue() >> 3));
}

uint16_t TColorIG::Col16bits_555() const {
  return static_cast<uint16_t>((Red() >> 3) << 10 | (Green() >> 3) << 5 | (Blue() >> 3));
}

void TColorIG::Lee16bits_565(uint16_t pixel) {
  color = Empaqueta(((pixel >> 11) & 0x1F) << 3, ((pixel >> 5) & 0x3F) << 2, (pixel & 0x1F) << 3);
}

void TColorIG::Lee16bits_555(uint16_t pixel) {
  color = Empaqueta(((pixel >> 10) & 0x1F) << 3, ((pixel >> 5) & 0x1F) << 3, (pixel & 0x1F) << 3);
}

bool TColorIG::DecodeFromString(char const* texto, int* alpha) {
  if (texto == nullptr) {
    *this = TColoresIG::F_clBtnFace();
    return true;
  }
  // "#" counts as a blank, so "#FF8000" and " FF8000 " read alike.
  char const* ini = texto;
  while (*ini != 0 && Es_Blanco(*ini)) ++ini;
  char const* fin = ini;
  while (*fin != 0) ++fin;
  while (fin > ini && Es_Blanco(fin[-1])) --fin;
  long const n = fin - ini;
  // An empty text (or only "#" and blanks) names no colour: refused like any other short text, so that
  // a setting left blank keeps its colour instead of turning black.
  if (n < 6) return false;
  char const* rgb = n == 8 ? ini + 2 : ini;
  int const r = Par_Hex(rgb);
  int const g = Par_Hex(rgb + 2);
  int const b = Par_Hex(rgb + 4);
  int const a = n == 8 ? Par_Hex(ini) : 0;
  if (r < 0 || g < 0 || b < 0 || a < 0) return false;
  if (n == 8 && alpha != nullptr) *alpha = a;
  color = Empaqueta(r, g, b);
  return true;
}

void TColorIG::Invierte_Rojo_Azul() { color = Empaqueta(Blue(), Green(), Red()); }

void TColorIG::SetRandom() {
  int const r = std::rand() % 255;
  int const g = std::rand() % 255;
  int const b = std::rand() % 255;
  color = Empaqueta(r, g, b);
}

void TColorIG::MultiplicaPor(float factor) {
  auto escala = [factor](int c) {
    float const v = static_cast<float>(c) * factor;
    // Clamped in float first: a huge or negative product must not reach the integer conversion, and a
    // NaN factor gives 0.
    if (!(v > 0.0f)) return 0;
    if (v >= 255.0f) return 255;
    return static_cast<int>(v);
  };
  color = (color & 0xFF000000u) | Empaqueta(escala(Red()), escala(Green()), escala(Blue()));
}

void TColorIG::SumaPor(int cantidad) {
  color = (color & 0xFF000000u) | Empaqueta(Limita_Componente(int64_t{Red()} + cantidad),
                                            Limita_Componente(int64_t{Green()} + cantidad),
                                            Limita_Componente(int64_t{Blue()} + cantidad));
}

int TColorIG::MediaGris() const {
  return static_cast<int>(0.3 * Red()) + static_cast<int>(0.59 * Green()) + static_cast<int>(0.11 * Blue());
}

TColorIG TColorIG::Negative() const { return TColorIG(static_cast<int>(color ^ 0x00FFFFFFu)); }

TColorIG TColorIG::Negative2() const {
  TColorIG const n = Negative();
  if (n.color == 0x00FFFFFFu || n.color == 0) return TColoresIG::F_Gray();
  return n;
}

TColorIG TColorIG::OppositeBW() const { return MediaGris() < 128 ? TColoresIG::F_White() : TColoresIG::F_Black(); }

// ---- TColoresIG ----

TColorIG TColoresIG::predeterminados[TColoresIG::kMaxPredeterminados];
int TColoresIG::num_colores_predeterminados = 0;
int TColoresIG::num_predeterminado_select = 0;

TColorIG TColoresIG::F_clBtnFace() { return Color_Sistema(kIndiceColorSistema | kColorBtnFace); }
TColorIG TColoresIG::F_clHighlight() { return Color_Sistema(kIndiceColorSistema | kColorHighlight); }
TColorIG TColoresIG::F_clHighlightText() { return Color_Sistema(kIndiceColorSistema | kColorHighlightText); }
TColorIG TColoresIG::F_clMenuText() { return Color_Sistema(kIndiceColorSistema | kColorMenuText); }

bool TColoresIG::Lee_Predeterminados(char const* texto) {
  bool correcto = true;
  int n = 0;
  char const* p = texto != nullptr ? texto : "";
  while (*p != 0 && n < kMaxPredeterminados) {
    char const* fin = p;
    while (*fin != 0 && *fin != ',') ++fin;
    char const* a = p;
    char const* b = fin;
    while (a < b && (*a == ' ' || *a == '\t')) ++a;
    while (b > a && (b[-1] == ' ' || b[-1] == '\t')) --b;
    if (b > a) {
      uint32_t valor = 0;
      bool hex = b - a <= 8;
      for (char const* c = a; hex && c < b; ++c) {
        int const d = Valor_Hex(*c);
        if (d < 0)
          hex = false;
        else
          valor = valor << 4 | static_cast<uint32_t>(d);
      }
      if (hex)
        predeterminados[n++].color = valor;
      else
        correcto = false;
    }
    p = *fin == ',' ? fin + 1 : fin;
  }
  num_colores_predeterminados = n;
  if (num_predeterminado_select < 0 || num_predeterminado_select >= n) num_predeterminado_select = 0;
  return correcto;
}

TColorIG TColoresIG::Siguiente_Color_Predeterminado() {
  // The count is public; it never lets the cycle read beyond the array.
  int const n = std::min(num_colores_predeterminados, kMaxPredeterminados);
  if (n < 1) {
    // Blue, green and red, in this order of calls.
    int const b = std::rand() % 255;
    int const g = std::rand() % 255;
    int const r = std::rand() % 255;
    return TColorIG(r, g, b);
  }
  // The public position may have been set from outside; an index beyond the count starts again.
  if (num_predeterminado_select < 0 || num_predeterminado_select >= n) num_predeterminado_select = 0;
  TColorIG const c = predeterminados[num_predeterminado_select];
  ++num_predeterminado_select;
  if (num_predeterminado_select >= n) num_predeterminado_select = 0;
  return c;
}

TColorIG TColoresIG::Siguiente_Color_Predeterminado_NoW() {
  TColorIG const c = Siguiente_Color_Predeterminado();
  if (c == F_White()) return Siguiente_Color_Predeterminado();
  return c;
}
