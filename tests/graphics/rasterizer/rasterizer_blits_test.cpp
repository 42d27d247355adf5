#include <gtest/gtest.h>
#include <pixman.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/gl3d/matriz3.h"
#include "engine/graphics/rasterizer/matriz3_fixed.h"
#include "engine/graphics/rasterizer/rasterizer_zkv16.h"
#include "tests/support/lienzo.h"

namespace {

// A source bitmap view over its own exactly sized pixels, so that a read outside them is caught.
class Fuente {
 public:
  Fuente(int w, int h) : w_(w), h_(h), stride_(w + (w & 1)), px_(static_cast<size_t>(stride_) * h) {
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) px_[static_cast<size_t>(y) * stride_ + x] = Valor(x, y);
    vista.BindBitmap(w, h, 565, px_.data(), 16);
  }
  // Distinct per pixel for small images.
  static uint16_t Valor(int x, int y) { return static_cast<uint16_t>(((x * 2) << 11) | ((y * 3) << 5) | (x + y)); }
  uint16_t At(int x, int y) const { return px_[static_cast<size_t>(y) * stride_ + x]; }
  std::vector<uint16_t>& px() { return px_; }
  int stride() const { return stride_; }

  TRasterizerZKV vista;

 private:
  int w_, h_, stride_;
  std::vector<uint16_t> px_;
};

TEST(RasterizerBlitTest, FixedMatrix) {
  TMatriz3Fixed m;
  m.SetIdentity();
  EXPECT_EQ(m.m[0], 0x10000);
  EXPECT_EQ(m.m[8], 0x10000);
  EXPECT_EQ(m.m[1], 0);
  m.m[0] = 0x20000;
  m.m[2] = -0x18000;  // x' = 2x - 1.5
  EXPECT_EQ(m.Transform(TPointIG(3, 4)), TPointIG(4, 4));
  EXPECT_EQ(m.TransformRect(TRectIG(1, 1, 3, 5)), TRectIG(0, 1, 4, 5));
  TMatriz3 d = TMatriz3::Rotation(0.5);
  ASSERT_TRUE(m.FromMatriz3(d));
  EXPECT_EQ(m.m[0], static_cast<int32_t>(std::trunc(65536.0 * d.m[0][0])));
  EXPECT_EQ(m.m[1], static_cast<int32_t>(std::trunc(65536.0 * d.m[0][1])));
  TMatriz3 grande;
  grande.m[0][2] = 1e6;
  EXPECT_FALSE(m.FromMatriz3(grande));
}

TEST(RasterizerBlitTest, OneToOneMirroredClampedAndClipped) {
  Fuente f(10, 10);
  Lienzo l(10, 10);
  ASSERT_TRUE(l.r.StretchBlit(TRectIG(0, 0, 10, 10), TRectIG(0, 0, 10, 10), f.vista, nullptr));
  for (int y = 0; y < 10; ++y)
    for (int x = 0; x < 10; ++x) EXPECT_EQ(l.At(x, y), f.At(x, y)) << x << "," << y;

  Lienzo m(10, 10);
  ASSERT_TRUE(m.r.StretchBlit(TRectIG(10, 0, 0, 10), TRectIG(0, 0, 10, 10), f.vista, nullptr));
  for (int y = 0; y < 10; ++y)
    for (int x = 0; x < 10; ++x) EXPECT_EQ(m.At(x, y), f.At(9 - x, y)) << x << "," << y;

  // A source rectangle past the image is held to it.
  Lienzo c(20, 20);
  ASSERT_TRUE(c.r.StretchBlit(TRectIG(5, 5, 25, 25), TRectIG(0, 0, 20, 20), f.vista, nullptr));
  EXPECT_EQ(c.At(5, 5), f.At(0, 0));
  EXPECT_EQ(c.At(14, 14), f.At(9, 9));
  EXPECT_EQ(c.At(15, 15), 0);
  EXPECT_TRUE(c.GuardaIntacta());

  Lienzo o(10, 10);
  EXPECT_FALSE(o.r.StretchBlit(TRectIG(20, 20, 30, 30), TRectIG(0, 0, 10, 10), f.vista, nullptr));
  EXPECT_FALSE(o.r.StretchBlit(TRectIG(0, 0, 0, 10), TRectIG(0, 0, 10, 10), f.vista, nullptr));
  EXPECT_FALSE(o.r.StretchBlit(TRectIG(0, 0, 10, 10), TRectIG(3, 0, 3, 10), f.vista, nullptr));
  TRasterizerZKV vacia;
  EXPECT_FALSE(o.r.StretchBlit(TRectIG(0, 0, 10, 10), TRectIG(0, 0, 10, 10), vacia, nullptr));
}

TEST(RasterizerBlitTest, AlphaPlaneAndGlobalAlphaCodes) {
  Fuente f(4, 1);
  std::vector<uint8_t> plano = {255, 0, 128, 255};
  Lienzo l(4, 1);
  l.Fill(0xFFFF);
  f.px()[2] = 0x0000;
  ASSERT_TRUE(l.r.StretchBlit(TRectIG(0, 0, 4, 1), TRectIG(0, 0, 4, 1), f.vista, plano.data()));
  EXPECT_EQ(l.At(0, 0), 0xFFFF);
  EXPECT_EQ(l.At(1, 0), f.At(1, 0));
  EXPECT_EQ(l.At(2, 0), Blend565Premul(0xFFFF, 0x0000, 128));
  EXPECT_EQ(l.At(3, 0), 0xFFFF);

  TMatriz3 id;
  Fuente g(4, 4);
  for (int alpha : {255, 0, 257, 128}) {
    SCOPED_TRACE(alpha);
    Lienzo blanco(4, 4), negro(4, 4);
    blanco.Fill(0xFFFF);
    ASSERT_TRUE(blanco.r.StretchBlitAdv(TRectIG(0, 0, 4, 4), TRectIG(0, 0, 4, 4), g.vista, id, nullptr, alpha));
    ASSERT_TRUE(negro.r.StretchBlitAdv(TRectIG(0, 0, 4, 4), TRectIG(0, 0, 4, 4), g.vista, id, nullptr, alpha));
    for (int y = 0; y < 4; ++y)
      for (int x = 0; x < 4; ++x) {
        uint16_t const s = g.At(x, y);
        if (alpha == 255) {
          EXPECT_EQ(blanco.At(x, y), s);
        }
        if (alpha == 0) {
          EXPECT_EQ(blanco.At(x, y), 0xFFFF);
        }
        if (alpha == 257) {
          EXPECT_EQ(blanco.At(x, y), s);  // white keeps the source
          EXPECT_EQ(negro.At(x, y), Modulate565(s, 0));
          EXPECT_EQ(negro.At(x, y) & 0xF000, 0);
        }
        if (alpha == 128) {
          EXPECT_EQ(blanco.At(x, y), Blend565(s, 0xFFFF, 128));
        }
      }
  }
}

TEST(RasterizerBlitTest, NearestRepeatsAndBilinearInterpolates) {
  Fuente f(4, 4);
  Lienzo cerca(16, 16), suave(16, 16);
  suave.r.filter = 1;
  ASSERT_TRUE(cerca.r.StretchBlit(TRectIG(0, 0, 16, 16), TRectIG(0, 0, 4, 4), f.vista, nullptr));
  ASSERT_TRUE(suave.r.StretchBlit(TRectIG(0, 0, 16, 16), TRectIG(0, 0, 4, 4), f.vista, nullptr));
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) EXPECT_EQ(cerca.At(x, y), f.At(x / 4, y / 4)) << x << "," << y;
  int distintos = 0;
  for (int y = 0; y < 12; ++y)
    for (int x = 0; x < 12; ++x) distintos += suave.At(x, y) != cerca.At(x, y);
  EXPECT_GT(distintos, 50);
  // The stride of a 5-wide source (6) is no power of two: nearest, whatever the filter.
  Fuente impar(5, 4);
  Lienzo n(20, 16);
  n.r.filter = 1;
  ASSERT_TRUE(n.r.StretchBlit(TRectIG(0, 0, 20, 16), TRectIG(0, 0, 5, 4), impar.vista, nullptr));
  EXPECT_EQ(n.At(5, 5), impar.At(1, 1));
  EXPECT_EQ(n.At(6, 6), impar.At(1, 1));
}

TEST(RasterizerBlitTest, BilinearOfAOnePixelSourceStaysOnIt) {
  Fuente f(1, 4);  // stride 2: the filter applies
  Lienzo l(8, 16);
  l.r.filter = 1;
  ASSERT_TRUE(l.r.StretchBlit(TRectIG(0, 0, 8, 16), TRectIG(0, 0, 1, 4), f.vista, nullptr));
  for (int y = 0; y < 16; ++y) EXPECT_EQ(l.At(0, y), l.At(7, y)) << y;
  EXPECT_EQ(l.At(0, 0), f.At(0, 0));
  EXPECT_EQ(SampleBilinear565(f.vista, 0, 1 << 8, 8, 1), f.At(0, 1));
  // On the last row the window moves up a row, and the sample with it.
  EXPECT_EQ(SampleBilinear565(f.vista, 0, 3 << 8, 8, 1), f.At(0, 2));
}

TEST(RasterizerBlitTest, ProjectiveBlits) {
  Fuente f(8, 8);
  Lienzo l(20, 20);
  // Translation by (5, 6) through the double matrix.
  TMatriz3 t = TMatriz3::Translation(vector2D(5, 6));
  ASSERT_TRUE(l.r.StretchBlitAdv(TRectIG(0, 0, 20, 20), TRectIG(0, 0, 8, 8), f.vista, t, nullptr, 255));
  EXPECT_EQ(l.At(5, 6), f.At(0, 0));
  EXPECT_EQ(l.At(12, 13), f.At(7, 7));
  EXPECT_EQ(l.At(4, 6), 0);
  EXPECT_EQ(l.At(13, 13), 0);

  TMatriz3 singular;
  singular.m[0][0] = 0;
  singular.m[1][1] = 0;
  EXPECT_FALSE(l.r.StretchBlitAdv(TRectIG(0, 0, 20, 20), TRectIG(0, 0, 8, 8), f.vista, singular, nullptr, 255));

  // Perspective across rows cannot be drawn row by row: refused, nothing drawn.
  Lienzo p(20, 20);
  TMatriz3Fixed m;
  m.SetIdentity();
  m.m[6] = 100;
  EXPECT_FALSE(p.r.BlitTransformed(TRectIG(0, 0, 20, 20), TRectIG(0, 0, 8, 8), f.vista, m, nullptr, 255));
  EXPECT_EQ(p.Cuenta(0), 400);
  // Perspective along rows (m7): each row its own scale, reads stay in the source.
  m.m[6] = 0;
  m.m[7] = 0x800;
  EXPECT_TRUE(p.r.BlitTransformed(TRectIG(0, 0, 20, 20), TRectIG(0, 0, 8, 8), f.vista, m, nullptr, 255));
  EXPECT_EQ(p.At(0, 0), f.At(0, 0));
  EXPECT_TRUE(p.GuardaIntacta());

  // A rotation about the centre keeps the centre pixel and never reads outside the source.
  Fuente g(16, 16);
  Lienzo r(40, 40);
  TMatriz3 rot = TMatriz3::Translation(vector2D(20, 20)) * TMatriz3::Rotation(0.6) * TMatriz3::Translation(vector2D(-8, -8));
  ASSERT_TRUE(r.r.StretchBlitAdv(TRectIG(0, 0, 40, 40), TRectIG(0, 0, 16, 16), g.vista, rot, nullptr, 255));
  EXPECT_GT(r.Cuenta(0), 400);
  EXPECT_LT(r.Cuenta(0), 1600 - 150);
}

// Fills the W x W source with a smooth gradient, so that a small shift of a sample moves a channel by
// at most a step.
void Degradado(Fuente& f, int W) {
  for (int y = 0; y < W; ++y)
    for (int x = 0; x < W; ++x) {
      int const r = (x * 31) / (W - 1), g = (y * 63) / (W - 1), b = ((x + y) * 31) / (2 * W - 2);
      f.px()[static_cast<size_t>(y) * f.stride() + x] = static_cast<uint16_t>((r << 11) | (g << 5) | b);
    }
}

// pixman's bilinear composite of the W x W source into the D x D `salida` through `tr` (target to
// source), its edges padded.
void Pixman_Bilineal(Fuente& f, int W, int D, pixman_transform_t const& tr, std::vector<uint16_t>& salida) {
  salida.assign(static_cast<size_t>(D) * D, 0);
  pixman_image_t* src = pixman_image_create_bits(PIXMAN_r5g6b5, W, W, reinterpret_cast<uint32_t*>(f.px().data()),
                                                 f.stride() * 2);
  pixman_image_t* dst =
      pixman_image_create_bits(PIXMAN_r5g6b5, D, D, reinterpret_cast<uint32_t*>(salida.data()), D * 2);
  ASSERT_NE(src, nullptr);
  ASSERT_NE(dst, nullptr);
  pixman_image_set_transform(src, &tr);
  pixman_image_set_filter(src, PIXMAN_FILTER_BILINEAR, nullptr, 0);
  pixman_image_set_repeat(src, PIXMAN_REPEAT_PAD);
  pixman_image_composite(PIXMAN_OP_SRC, src, nullptr, dst, 0, 0, 0, 0, 0, 0, D, D);
  pixman_image_unref(src);
  pixman_image_unref(dst);
}

// The largest difference of a 5-6-5 channel over the pixels compared, and the sum of all three.
struct Diferencias {
  int peor = 0, comparados = 0;
  double suma = 0;
  void Compara(uint16_t a, uint16_t b) {
    int const dr = std::abs((a >> 11) - (b >> 11));
    int const dg = std::abs(((a >> 5) & 63) - ((b >> 5) & 63));
    int const db = std::abs((a & 31) - (b & 31));
    peor = std::max({peor, dr, dg, db});
    suma += dr + dg + db;
    ++comparados;
  }
};

// pixman's bilinear transformed composite as the peer: its sample points are pixel centres, ours
// pixel corners, so the peer's transform carries half a pixel of offset; it pads the edge where we
// move the 2x2 window back, so the last rows and columns are left out. pixman interpolates 8-bit
// channels (5- and 6-bit ones widened by repeating their top bits) with 7-bit weights and truncates
// to 5-6-5; we interpolate the 5- and 6-bit fields with 8-bit weights: a channel may differ by 1.
TEST(RasterizerBlitTest, BilinearAgreesWithPixman) {
  int const W = 16, D = 40;
  Fuente f(W, W);
  Degradado(f, W);
  Lienzo l(D, D);
  l.r.filter = 1;
  ASSERT_TRUE(l.r.StretchBlit(TRectIG(0, 0, D, D), TRectIG(0, 0, W, W), f.vista, nullptr));

  pixman_fixed_t const s = (W << 16) / D;  // the step our blit takes
  pixman_fixed_t const t = 0x8000 - s / 2;
  pixman_transform_t tr;
  pixman_transform_init_identity(&tr);
  tr.matrix[0][0] = s;
  tr.matrix[1][1] = s;
  tr.matrix[0][2] = t;
  tr.matrix[1][2] = t;
  std::vector<uint16_t> salida;
  ASSERT_NO_FATAL_FAILURE(Pixman_Bilineal(f, W, D, tr, salida));

  Diferencias dif;
  int const borde = D - (D / W) - 2;
  for (int y = 0; y < borde; ++y)
    for (int x = 0; x < borde; ++x) dif.Compara(l.At(x, y), salida[static_cast<size_t>(y) * D + x]);
  EXPECT_LE(dif.peor, 1);
  EXPECT_LT(dif.suma / dif.comparados, 1.0);
}

// The rotated and zoomed bilinear blit against pixman's bilinear transformed composite, at a few
// angles and zooms. The peer's transform goes from the target to the source and carries the half-pixel
// offset of its centre sampling on both sides; only target pixels whose source point lies a pixel and a
// half inside the source are compared (the edges are handled differently, as above). The source is a
// smooth gradient, so the fixed-point step of our blit, which may put a sample a hundredth of a pixel
// away, moves a channel by at most one more step. Our blit filters only where it magnifies (steps
// below 0.875 of a source pixel) from sources whose rows are a power of two long: the cases do.
TEST(RasterizerBlitTest, RotatedBilinearAgreesWithPixman) {
  // A power-of-two stride and steps below 0.875 of a source pixel take the bilinear path.
  int const W = 32, D = 96;
  Fuente f(W, W);
  Degradado(f, W);
  struct {
    double angulo;
    double zoom;
  } const casos[] = {{0.3, 1.25}, {0.3, 2.5}, {1.0, 1.7}, {2.5, 1.3}, {-0.7, 3.0}, {M_PI / 2, 2.0}};
  for (auto const& c : casos) {
    SCOPED_TRACE("angle " + std::to_string(c.angulo) + " zoom " + std::to_string(c.zoom));
    // Source to target: about the source's centre onto the target's.
    TMatriz3 const m = TMatriz3::Translation(vector2D(D / 2.0, D / 2.0)) * TMatriz3::Rotation(c.angulo) *
                       TMatriz3::Scaling(c.zoom) * TMatriz3::Translation(vector2D(-W / 2.0, -W / 2.0));
    Lienzo l(D, D);
    l.r.filter = 1;
    ASSERT_TRUE(l.r.StretchBlitAdv(TRectIG(0, 0, D, D), TRectIG(0, 0, W, W), f.vista, m, nullptr, 255));
    // Target to source, in doubles.
    double const co = std::cos(c.angulo) / c.zoom, si = std::sin(c.angulo) / c.zoom;
    auto fuente_de = [&](double x, double y, double& u, double& v) {
      double const dx = x - D / 2.0, dy = y - D / 2.0;
      u = co * dx + si * dy + W / 2.0;
      v = -si * dx + co * dy + W / 2.0;
    };
    pixman_f_transform_t ft;
    // pixman: target centre (x + 0.5, y + 0.5) to our source point of the target pixel, plus a half.
    double u0, v0, ux, vx, uy, vy;
    fuente_de(0, 0, u0, v0);
    fuente_de(1, 0, ux, vx);
    fuente_de(0, 1, uy, vy);
    double const a = ux - u0, b = uy - u0, cc = vx - v0, d = vy - v0;
    ft.m[0][0] = a;
    ft.m[0][1] = b;
    ft.m[0][2] = u0 + 0.5 - 0.5 * (a + b);
    ft.m[1][0] = cc;
    ft.m[1][1] = d;
    ft.m[1][2] = v0 + 0.5 - 0.5 * (cc + d);
    ft.m[2][0] = 0;
    ft.m[2][1] = 0;
    ft.m[2][2] = 1;
    pixman_transform_t tr;
    ASSERT_TRUE(pixman_transform_from_pixman_f_transform(&tr, &ft));
    std::vector<uint16_t> salida;
    ASSERT_NO_FATAL_FAILURE(Pixman_Bilineal(f, W, D, tr, salida));
    Diferencias dif;
    for (int y = 0; y < D; ++y)
      for (int x = 0; x < D; ++x) {
        double u, v;
        fuente_de(x, y, u, v);
        if (u < 1.5 || v < 1.5 || u > W - 2.5 || v > W - 2.5) continue;
        dif.Compara(l.At(x, y), salida[static_cast<size_t>(y) * D + x]);
      }
    EXPECT_GT(dif.comparados, 1000);
    EXPECT_LE(dif.peor, 2);
    // Half a step per channel on average; nearest sampling of the same points is off by 0.8.
    EXPECT_LT(dif.suma / dif.comparados, 1.5);
  }
}

}  // namespace
