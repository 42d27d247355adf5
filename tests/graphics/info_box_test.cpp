#include <gtest/gtest.h>

#include <algorithm>
#include <utility>

#include "engine/base/color_ig.h"
#include "engine/graphics/idc.h"
#include "engine/graphics/info_box.h"
#include "tests/support/lienzo.h"

namespace {

TEST(InfoBox, TheBoxFillsTheLowerThirdInTheColourOfItsKindWithTheTextInBlack) {
  TColorIG const cian = TColoresIG::F_LtCyan();
  TColorIG const rojo = TColoresIG::F_LtRed();
  struct Caso {
    int alto;
    char16_t const* texto;
    char16_t const* aviso;
    TColorIG color;
  } const casos[] = {
      {30, u"GPRS: sending", u"", cian},
      {31, u"GPRS: sending", nullptr, cian},
      {30, u"GPRS: sending", u"no network", rojo},
      {30, u"", u"x", rojo},
      {30, nullptr, nullptr, cian},
  };
  for (auto const& c : casos) {
    SCOPED_TRACE(c.alto);
    Lienzo lienzo(120, 40);
    lienzo.Fill(0xFFFF);
    IDC dc;
    dc.rasterizer = &lienzo.r;
    DrawInfoBox(dc, TRectIG(0, 0, 120, c.alto), c.texto, c.aviso);
    uint16_t const color = c.color.Col16bits_565();
    // Rows 20 to 29, a third of 30 and of 31 alike; the frame has the fill's colour.
    for (int y = 0; y < 40; ++y) {
      bool const caja = y >= 20 && y < 30;
      EXPECT_EQ(lienzo.Extension(y, caja ? color : 0xFFFF).first, 0) << y;
      EXPECT_EQ(lienzo.Extension(y, caja ? color : 0xFFFF).second, 119) << y;
    }
    // Ink: pixels other than the fill, and the darkest of them (the sum of its components).
    int tinta = 0;
    int oscuro = 3 * 255;
    for (int y = 20; y < 30; ++y)
      for (int x = 0; x < 120; ++x) {
        uint16_t const p = lienzo.At(x, y);
        if (p == color) continue;
        ++tinta;
        TColorIG t;
        t.Lee16bits_565(p);
        oscuro = std::min(oscuro, t.Red() + t.Green() + t.Blue());
      }
    if (c.texto != nullptr && c.texto[0] != 0) {
      EXPECT_GT(tinta, 50);
      EXPECT_LT(oscuro, 100);
      // The glyphs start right of the box's left edge.
      for (int y = 20; y < 30; ++y) EXPECT_EQ(lienzo.At(0, y), color) << y;
    } else {
      EXPECT_EQ(tinta, 0);
    }
    EXPECT_EQ(dc.text_color, TColoresIG::F_Black());
    EXPECT_EQ(dc.bk_color, c.color);
  }
}

}  // namespace
