#pragma once

#include <cmath>
#include <string>
#include <vector>

#include "engine/gl3d/gl_texture_font.h"
#include "engine/gl3d/vector2d.h"
#include "engine/graphics/rasterizer/matriz3_fixed.h"
#include "tests/vectormaps/pintor_vect_test.h"

namespace vect_test {

// One bitmap drawn through StretchDIBits_Adv, as the context received it.
struct TDibujoAdv {
  TRectIG destino;
  TRectIG origen;
  int flags = 0;
  int alpha = 0;
  bool con_fija = false;
  TMatriz3Fixed fija;
  TDibIG const* dib = nullptr;
};

// The map context that keeps every StretchDIBits_Adv call before drawing it.
class VistaGrabadora : public VistaMapa {
 public:
  using VistaMapa::VistaMapa;
  bool StretchDIBits_Adv(TRectIG const& dst, TRectIG const& src, TDibIG& dib, TAdvStetchDIBitsData* d) override {
    TDibujoAdv g;
    g.destino = dst;
    g.origen = src;
    g.dib = &dib;
    if (d != nullptr) {
      g.flags = d->flags;
      g.alpha = d->alpha;
      g.con_fija = d->matriz_fija != nullptr;
      if (g.con_fija) g.fija = *d->matriz_fija;
    }
    dibujos.push_back(g);
    return VistaMapa::StretchDIBits_Adv(dst, src, dib, d);
  }
  std::vector<TDibujoAdv> dibujos;
};

// A glyph of the label font drawn along a road, read back from its draw: the character its source
// cell holds and where its own pixels land.
struct TGlifoVisto {
  int codigo = 0;
  int ancho = 0;
  TRectIG destino;
  int flags = 0;
  int alpha = 0;
  // Destination to font bitmap, in doubles, and the glyph cell's corner in the bitmap.
  double m[6] = {0, 0, 0, 0, 0, 0};
  int x0 = 0, y0 = 0;

  // The destination point of the glyph's own pixel (gx, gy).
  vector2D A_Destino(double gx, double gy) const {
    double const bx = gx + x0 - m[2], by = gy + y0 - m[5];
    double const det = m[0] * m[4] - m[1] * m[3];
    return vector2D((m[4] * bx - m[1] * by) / det, (m[0] * by - m[3] * bx) / det);
  }
  // The direction of the glyph's rows on the screen.
  vector2D Eje_X() const {
    vector2D const a = A_Destino(0, 0), b = A_Destino(100, 0);
    double const l = std::hypot(b.x - a.x, b.y - a.y);
    return vector2D((b.x - a.x) / l, (b.y - a.y) / l);
  }
};

// The glyphs among the draws, each named by the font cell its source rectangle starts at.
inline std::vector<TGlifoVisto> Glifos(TGLTextureFont const& f, std::vector<TDibujoAdv> const& dibujos) {
  std::vector<TGlifoVisto> r;
  int const W = f.BitmapWidth(), H = f.BitmapHeight();
  for (TDibujoAdv const& d : dibujos) {
    TGlifoVisto g;
    g.codigo = -1;
    for (int c = f.First(); c <= f.Last(); ++c) {
      TGLTextureFont::TGlyph const* e = f.Glyph(c);
      if (static_cast<int>(e->s0 * W + 0.5) == d.origen.left && static_cast<int>(e->t0 * H + 0.5) + 1 == d.origen.top &&
          static_cast<int>(e->ancho * W + 0.5) == d.origen.Width()) {
        g.codigo = c;
        break;
      }
    }
    g.ancho = d.origen.Width();
    g.destino = d.destino;
    g.flags = d.flags;
    g.alpha = d.alpha;
    g.x0 = d.origen.left;
    g.y0 = d.origen.top - 1;
    for (int i = 0; i < 6; ++i) g.m[i] = d.fija.m[i] / static_cast<double>(d.fija.one);
    r.push_back(g);
  }
  return r;
}

inline std::string Texto(std::vector<TGlifoVisto> const& g) {
  std::string s;
  for (TGlifoVisto const& e : g) s += e.codigo < 0 ? '#' : static_cast<char>(e.codigo);
  return s;
}

}  // namespace vect_test
