// The value lists that property pages offer for fields with a fixed set of values (map scales,
// colours, line widths) and the painting of colour swatches and symbols in those lists.

#include <cmath>

#include "engine/base/color_ig.h"
#include "engine/base/idioma_def_gps.h"
#include "engine/base/string_nom_fitx.h"
#include "engine/elements/cache_bmp.h"
#include "engine/elements/elemento_gps.h"
#include "engine/graphics/idc.h"
#include "engine/graphics/idc_coord.h"
#include "engine/graphics/images/dib_ig_y_mask.h"
#include "engine/graphics/rect_ig.h"

namespace {

constexpr TEnumTipoMagnitudes kMagnitudEscala = 13;
constexpr TEnumTipoMagnitudes kMagnitudColor = 14;
constexpr TEnumTipoMagnitudes kMagnitudSimbolo = 19;
constexpr TEnumCampo kCampoColorFondo = 709;
constexpr TEnumCampo kCampoAnchoLinea = 160;
constexpr TEnumCampo kCampoAnchoLinea2 = 1205;
// The colour word of the "transparent" entry of field 709: all three colour bytes 255.
constexpr uint32_t kColorTransparente = 16777215;
// Scale numbers are 10000 times their metres per pixel.
constexpr double kMetrosPorNumero = 0.0001;

// The language lines of section "DivizADI" ('E') and "Mapas" ('K') the lists use.
DString const& Linea_E(int n) { return TIdiomaDefGPS::Texto('E', n); }

// A NaN or infinity becomes 0, because converting either to an integer type is undefined.
double Trunca(double v) { return std::isfinite(v) ? std::trunc(v) : 0.0; }

// A colour word held as a number; anything outside the 32 bits is black.
TColorIG Color_De_Numero(double v) {
  // Written as a negated range test so that NaN, which fails both comparisons, also ends as black.
  // What passes fits uint32_t.
  if (!(v >= 0 && v < 4294967296.0)) return TColorIG(0);
  return TColorIG(static_cast<int>(static_cast<uint32_t>(v)));
}

}  // namespace

void TElementoGPS::Scale_Text(double n, double nativa, bool flag, bool etiqueta_nativa, DString& texto) {
  double const m = n * kMetrosPorNumero;
  texto = "";
  texto.SetPrecision_Floats(m > 4 ? 0 : (m > 1 ? 1 : 2));
  texto << m;
  texto += " m/pix   ";
  if (etiqueta_nativa) {
    texto += Linea_E(185);
    return;
  }
  texto += "1:";
  texto << static_cast<long long>(Trunca(n));
  if (nativa > 1e-5) {
    bool const mayor = (nativa > m) != flag;
    texto += " (";
    texto += Linea_E(mayor ? 145 : 144);
    texto += ")";
  }
}

void TElementoGPS::Scale_List(IDCcoord* dc, VectorP<TValCampo>& lista, bool& hay_actual, double actual, bool flag) {
  double nativa = -1;
  // GetScale is inverted to get metres per pixel: 0.4 gives 2.5. Without a context, or at a scale
  // of 1e-6 or less, nativa stays -1, which drops both the native entry and the suffixes.
  if (dc != nullptr) {
    double const p = dc->GetScale();
    if (p > 1e-6) nativa = 1.0 / p;
  }
  lista.Clear(true);
  lista.Insert(new TValCampo(0, Linea_E(143).c_str(), nullptr));
  hay_actual = false;
  DString texto;
  if (actual > 1e-8) {
    Scale_Text(Trunca(actual / kMetrosPorNumero), nativa, flag, false, texto);
    lista.Insert(new TValCampo(actual, texto.c_str(), nullptr));
    hay_actual = true;
  }
  if (nativa > 1e-7) {
    Scale_Text(Trunca(nativa / kMetrosPorNumero), nativa, flag, true, texto);
    lista.Insert(new TValCampo(nativa, texto.c_str(), nullptr));
  }
  // Three labels per decade in falling order: 1:5000000, 1:2000000, 1:1000000, then 1:500000 and
  // so on down to 1:1000, twelve in all.
  for (double k = 1000000; k >= 1000; k /= 10) {
    for (double n : {5 * k, 2 * k, k}) {
      Scale_Text(n, nativa, flag, false, texto);
      lista.Insert(new TValCampo(n, texto.c_str(), nullptr));
    }
  }
}

// A true result means the field has a fixed list. Scales restart the list through Scale_List,
// while colours and line widths are added to what the caller passes in; on false the list is left
// untouched.
bool TElementoGPS::Get_Lista_Campo(IDCcoord* dc, TEnumCampo campo, VectorP<TValCampo>& lista) {
  TEnumTipoMagnitudes const magnitud = Magnitud_Campo(campo);
  if (magnitud == kMagnitudEscala) {
    TValCampo valor;
    Retorna_Val_Campo_Global(campo, valor, true, false);
    bool hay_actual = false;
    Scale_List(dc, lista, hay_actual, valor.numero, false);
    return true;
  }
  if (magnitud == kMagnitudColor) {
    if (campo == kCampoColorFondo) lista.Insert(new TValCampo(kColorTransparente, Linea_E(54).c_str(), nullptr));
    int const n = TColoresIG::num_colores_predeterminados;
    // The count is held apart from the table, so the loop also stops at kMaxPredeterminados.
    for (int i = 0; i < n && i < TColoresIG::kMaxPredeterminados; ++i) {
      lista.Insert(new TValCampo(TColoresIG::predeterminados[i].color, "", nullptr));
    }
    return true;
  }
  if (campo == kCampoAnchoLinea || campo == kCampoAnchoLinea2) {
    for (int ancho : {1, 3, 5, 7}) {
      DString texto;
      texto << ancho;
      lista.Insert(new TValCampo(ancho, texto.c_str(), nullptr));
    }
    return true;
  }
  return false;
}

// Paints the value in valor or, when that is null, the field's current one. False means nothing
// was drawn here.
bool TElementoGPS::PintaPropiedad(IDC& dc, TRectIG const& rect, TColorIG& fondo, TColorIG& texto, TEnumCampo campo,
                                  TValCampo* valor) {
  if (!HayPintaPropiedad(campo)) return false;
  TValCampo v;
  if (valor != nullptr) {
    v = *valor;
  } else {
    Retorna_Val_Campo_Global(campo, v, false, false);
  }
  TEnumTipoMagnitudes const magnitud = Magnitud_Campo(campo);
  if (magnitud == kMagnitudColor) {
    TColorIG c = Color_De_Numero(v.numero);
    // Named entries (transparent, none) have no colour of their own to show: their name stands.
    if (v.texto == Linea_E(54) || v.texto == Linea_E(163) || v.texto == TIdiomaDefGPS::Texto('K', 164)) {
      // The name's colour is derived from the background and not from the entry's number, which
      // for the transparent entry would decode to white.
      c = fondo;
      TRectIG r(rect.left + 1, rect.top, rect.right - 1, rect.bottom);
      dc.SetBkMode(1);
      dc.SetTextColor(c.OppositeBW());
      dc.DrawTextW(v.texto.c_str(), -1, r, DT_BOTTOM, v.texto.GetCodepage());
    } else {
      dc.SetBrush(c, 0);
      dc.SetPen(c, 1, 0);
      dc.Rectangle(rect);
    }
    return true;
  }
  if (magnitud == kMagnitudSimbolo) {
    // Magenta (255, 0, 255) as background means that the cell is not filled.
    if (fondo != TColorIG(255, 0, 255)) {
      dc.SetBrush(fondo, 0);
      dc.SetPen(fondo, 1, 0);
      dc.Rectangle(rect);
    }
    TDibIGyMask* bitmap = v.icono;
    // An icon carried by the value wins; otherwise the text is taken as a file name and loaded
    // through the shared cache. Without a bitmap the name is drawn alone.
    if (bitmap == nullptr && !v.texto.IsEmpty()) bitmap = TCacheBMP::Global().Load_DIB_File(TStringNomFitx(v.texto), false);
    TRectIG r_texto = rect;
    if (bitmap != nullptr && bitmap->Width() > 0 && bitmap->Height() > 0) {
      int32_t const w = bitmap->Width(), h = bitmap->Height();
      TRectIG destino;
      if (rect.Height() >= h) {
        destino = TRectIG(rect.left + 1, rect.top + 1, rect.left + 1 + w, rect.top + 1 + h);
      } else {
        // Shrunk to the cell's height with the proportions kept: 48 x 32 in a height of 16 becomes
        // 48 * 16 / 32 = 24 wide. The product is taken in 64 bits so that it cannot overflow.
        int32_t const ancho = static_cast<int32_t>(static_cast<int64_t>(w) * rect.Height() / h);
        destino = TRectIG(rect.left, rect.top, rect.left + ancho, rect.bottom);
      }
      dc.StretchDIBits_Mask(destino, TRectIG(0, 0, w, h), *bitmap);
      r_texto.left = destino.right + 3;
    }
    r_texto.top += 1;
    r_texto.bottom -= 1;
    DString const nombre = TStringNomFitx(v.texto).nom_fitx_sinext();
    dc.SetBkMode(1);
    dc.SetTextColor(texto);
    dc.DrawTextW(nombre.c_str(), -1, r_texto, DT_BOTTOM, 0);
    return true;
  }
  return false;
}
