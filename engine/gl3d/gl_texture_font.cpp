#include "engine/gl3d/gl_texture_font.h"

#include <algorithm>
#include <cstdlib>

#include "engine/base/color_ig.h"
#include "engine/base/string_nom_fitx.h"
#include "engine/graphics/idc.h"
#include "engine/graphics/idc_dir.h"
#include "engine/graphics/imagen_ig.h"
#include "engine/graphics/rasterizer/matriz3_fixed.h"
#include "platform/wintypes.h"

namespace {

// The glyph bitmap is ground and glyphs only: a texture of more than 4096 pixels a side has no use.
constexpr int kMaxLado = 4096;

int Trunca(double v) { return static_cast<int>(v); }

}  // namespace

TGLTextureFont::~TGLTextureFont() {
  delete[] glifos_;
  // The texture name exists only once the OpenGL text layer has uploaded the bitmap.
  textura_ = 0;
}

TGLTextureFont::TGlyph const* TGLTextureFont::Glyph(int codigo) const {
  if (glifos_ == nullptr || codigo < primero_ || codigo > ultimo_) return nullptr;
  return &glifos_[codigo - primero_];
}

bool TGLTextureFont::SetFlags(int flags) {
  derecha_izquierda_ = (flags & 2) != 0;
  return true;
}

bool TGLTextureFont::Create(char const* face, int size, int ancho, int alto, int primero, int ultimo, int estilo,
                            bool alpha, bool guardar, int flags_texto) {
  cargada_ = false;
  if (ancho < 1 || alto < 1 || ancho > kMaxLado || alto > kMaxLado || primero < 0 || ultimo > 255 ||
      ultimo < primero)
    return false;
  delete[] glifos_;
  glifos_ = new TGlyph[static_cast<size_t>(ultimo - primero + 1)];
  ancho_ = ancho;
  alto_ = alto;
  primero_ = primero;
  ultimo_ = ultimo;

  bool const perfilada = estilo == 1;
  TDibIGrasterizable lienzo;
  if (!lienzo.Crea(ancho, alto)) return false;
  IDCdir dc;
  dc.view_width = static_cast<float>(ancho);
  dc.view_height = static_cast<float>(alto);
  dc.BeginPaint(lienzo);
  // The light red ground of an outlined font is what its alpha plane later makes transparent.
  TColorIG const fondo = perfilada ? TColoresIG::F_LtRed() : TColoresIG::F_Black();
  dc.SetPen(fondo, 1, 0);
  dc.SetBrush(fondo, 0);
  dc.Clear(fondo);
  dc.SetFont(face, size, 0, 0, 0, perfilada ? 700 : 400, false, false, 1.0f);
  dc.SetTextColor(TColoresIG::F_White());
  dc.SetBkColor(TColoresIG::F_Black());
  dc.SetBkMode(1);

  int alto_linea = dc.GetTextExtent("W", 1, 1252).cy + (perfilada ? 2 : 0);
  TDibIG flecha;
  bool con_flecha = false;
  if (perfilada) {
    TStringNomFitx ruta;
    ruta.Set_Path_y_Fitx(TStringNomFitx::Ret_Path_Exe().c_str(), "symbols");
    ruta.Set_Path_y_Fitx(DString(ruta).c_str(), "internal");
    ruta.Set_Path_y_Fitx(DString(ruta).c_str(), "street_arrow.bmp");
    DString error;
    if (flecha.ReadFile_BMP(ruta.c_str(), error)) {
      flecha.ConvertDIB_16xAlpha();
      con_flecha = flecha.Width() > 0 && flecha.AHeight() > 0;
    }
  }
  alto_linea = std::max(alto_linea, 1);

  int x = 0, y = 0;
  for (int c = primero; c <= ultimo; ++c) {
    char const texto[2] = {static_cast<char>(c), 0};
    TSizeIG s = dc.GetTextExtent(texto, 1, 1252);
    int w = s.cx, h = s.cy;
    bool const es_flecha = perfilada && con_flecha && (c == '>' || c == '<');
    if (perfilada) {
      if (es_flecha) w = flecha.Width();
      w += 2;
      h += 2;
    }
    if (x + w + 1 > ancho) {
      y += alto_linea;
      x = 0;
    }
    if (perfilada) {
      for (int dy = -1; dy <= 1; ++dy) {
        for (int dx = -1; dx <= 1; ++dx) {
          if (dx == 0 && dy == 0) continue;
          TRectIG r(x + 1 + dx, y + 1 + dy, x + w + dx, y + h + dy);
          dc.DrawTextW(texto, 1, r, flags_texto | DT_NOCLIP | DT_SINGLELINE, 1252);
        }
      }
      dc.SetTextColor(TColoresIG::F_Black());
      TRectIG r(x + 1, y + 1, x + w, y + h);
      dc.DrawTextW(texto, 1, r, flags_texto | DT_NOCLIP | DT_SINGLELINE, 1252);
      dc.SetTextColor(TColoresIG::F_White());
      if (es_flecha) {
        TRectIG const origen(0, 0, flecha.Width(), flecha.AHeight());
        TRectIG const celda = c == '>' ? TRectIG(x, y, x + w, y + h) : TRectIG(x + w, y, x, y + h);
        dc.StretchDIBits_Transparent(celda, origen, flecha, nullptr);
      }
    } else {
      TRectIG r(x, y, x + w, y + h);
      dc.DrawTextW(texto, 1, r, flags_texto | DT_NOCLIP | DT_SINGLELINE, 1252);
    }
    TGlyph& g = glifos_[c - primero];
    g.ancho = static_cast<float>(w) / static_cast<float>(ancho);
    g.alto = static_cast<float>(h) / static_cast<float>(alto);
    g.s0 = static_cast<float>(x) / static_cast<float>(ancho);
    g.t0 = static_cast<float>(y) / static_cast<float>(alto);
    g.s1 = static_cast<float>(x + w) / static_cast<float>(ancho);
    g.t1 = static_cast<float>(y + h) / static_cast<float>(alto);
    x += w + 1;
  }
  dc.EndPaint();
  if (!bitmap_.Asigna(lienzo)) return false;
  bitmap_.ConvertDIB_Bits(16, 565);
  cargada_ = true;
  // The font file is the OpenGL text layer's: the labels never save theirs.
  if (guardar) {
    cargada_ = false;
    return false;
  }
  if (alpha) {
    bitmap_.CreaAlphaCanalRojo(100);
    cargada_ = true;
  }
  return true;
}

TSizeIG TGLTextureFont::GetTextExtent(char const* texto) const {
  TSizeIG s(0, 0);
  if (texto == nullptr || glifos_ == nullptr) return s;
  for (unsigned char const* p = reinterpret_cast<unsigned char const*>(texto); *p != 0; ++p) {
    TGlyph const* g = Glyph(*p);
    if (g == nullptr) continue;
    s.cx += Trunca(static_cast<double>(ancho_) * g->ancho);
    s.cy = std::max(s.cy, Trunca(static_cast<double>(alto_) * g->alto));
  }
  return s;
}

int TGLTextureFont::DrawGlyph(int codigo, TMatriz3Fixed const& origen, TMatriz3Fixed const& colocacion, IDC& dc) {
  TGlyph const* g = Glyph(codigo);
  if (g == nullptr || !cargada_) return 0;
  int const W = std::abs(bitmap_.Width()), H = bitmap_.AHeight();
  int const gw = Trunca(g->ancho * W + 0.5);
  int const x0 = Trunca(g->s0 * W + 0.5);
  int const gh = Trunca(g->alto * H + 0.5) - 2;
  int const y0 = Trunca(g->t0 * H + 0.5) + 1;
  if (gw <= 0 || gh <= 0) return gw;
  TRectIG const fuente(x0, y0, x0 + gw, y0 + gh);
  TRectIG const destino = colocacion.TransformRect(TRectIG(0, 0, gw, gh));
  TMatriz3Fixed movida = origen;
  if (movida.shift >= 0 && movida.shift < 32) {
    movida.m[2] = static_cast<int32_t>(movida.m[2] + (int64_t{x0} << movida.shift));
    movida.m[5] = static_cast<int32_t>(movida.m[5] + (int64_t{y0} << movida.shift));
  }
  TAdvStetchDIBitsData d;
  d.flags = 32;
  d.alpha = 255;
  d.matriz_fija = &movida;
  dc.StretchDIBits_Adv(destino, fuente, bitmap_, &d);
  return gw;
}
