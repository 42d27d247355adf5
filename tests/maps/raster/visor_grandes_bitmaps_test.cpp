/*
 * Checks how TVisorGrandesBitmaps reads single pixels, using a fake raster whose pixels follow a
 * formula, so any value can be predicted without a file. A pixel read goes from the base class to
 * the fake's Generate_Sub_Bitmap, which fills a full-width strip of rows; the base keeps it in
 * imagen_tira and serves later reads of those rows from it. The fake records its requests, and
 * their count tells a reused strip from a new one.
 */
#include "engine/maps/raster/visor_grandes_bitmaps.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/graphics/images/dib_ig.h"
#include "engine/graphics/images/dib_ig_format.h"

namespace {

// The pixel (x, y) of the fake raster: a grey level from both coordinates.
int Valor(int x, int y) { return (x * 7 + y * 13) & 0xFF; }

// A raster that serves 8-bit grey sub-images at 1:1 and counts the requests.
class VisorContador : public TVisorGrandesBitmaps {
 public:
  // The height may be negative, as in the tests below; its magnitude is the number of rows.
  VisorContador(int w, int h) {
    width = w;
    height = h;
  }
  void Close() override {}
  bool Open(TStringNomFitx const&, DString&, int, char const*) override { return true; }
  int Get_Bits_Per_Pixel() override { return 8; }
  // The request is recorded before the image is created, so one that fails counts too. Only the
  // top-left corner of origen is used, since the size comes from destino: nothing is scaled.
  bool Generate_Sub_Bitmap(TRectIG& origen, TRectIG const& destino, TParamsSubTDib& params) override {
    ++peticiones;
    origenes.push_back(origen);
    destinos.push_back(destino);
    int w = destino.right - destino.left;
    int h = destino.bottom - destino.top;
    // A sub-image of rows in memory order: top-down.
    if (params.dib == nullptr || !params.dib->Crea(w, -h, 8, 256)) return false;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) params.dib->SetPixel(x, y, Valor(x + origen.left, y + origen.top));
    return true;
  }
  int peticiones = 0;
  std::vector<TRectIG> origenes, destinos;
};

// The limit holds for each side, not for the area: 1100x10 is refused while 1099x1099 fits. The
// sign of the height does not matter, and an empty raster fits.
TEST(VisorGrandesBitmapsTest, WhatFitsInMemory) {
  struct Caso {
    int w, h;
    bool cabe;
  } casos[] = {{1099, 1099, true}, {1100, 10, false}, {500, -500, true}, {10, -1100, false}, {0, 0, true}};
  for (auto const& c : casos) EXPECT_EQ(VisorContador(c.w, c.h).Fits_In_Memory(), c.cabe) << c.w << "x" << c.h;
}

TEST(VisorGrandesBitmapsTest, AVeryWideRasterReadsInOneRowStrips) {
  VisorContador v(200000, 3);
  // Valor wraps to a byte: 199999 * 7 + 13 = 1400006, whose low eight bits are 198.
  EXPECT_EQ(v.GetPixel(199999, 1), TColorIG(Valor(199999, 1), Valor(199999, 1), Valor(199999, 1)));
  ASSERT_EQ(v.peticiones, 1);
  EXPECT_EQ(v.origenes[0].top, 1);
  EXPECT_EQ(v.origenes[0].bottom, 2);
  EXPECT_EQ(v.origenes[0].right, 200000);
  EXPECT_EQ(v.destinos[0].bottom, 1);
  // Same row, other end: the strip already held answers, so the count stays at one.
  EXPECT_EQ(v.GetPixel(5, 1), TColorIG(Valor(5, 1), Valor(5, 1), Valor(5, 1)));
  EXPECT_EQ(v.peticiones, 1);
  EXPECT_EQ(v.GetPixel_Index(5, 2), static_cast<unsigned>(Valor(5, 2)));
  EXPECT_EQ(v.peticiones, 2);
}

TEST(VisorGrandesBitmapsTest, EveryPixelReadRowByRowOneRequestPerStrip) {
  // Both signs of the height must give the same rows and the same strips.
  for (int signo : {-1, 1}) {
    VisorContador v(1000, signo * 300);
    int malos = 0;
    // Rows are the outer loop so that a strip is used up before the next one is asked for.
    for (int y = 0; y < 300; ++y)
      for (int x = 0; x < 1000; ++x) malos += v.GetPixel(x, y) != TColorIG(Valor(x, y), Valor(x, y), Valor(x, y));
    EXPECT_EQ(malos, 0) << signo;
    // 128 rows a strip: 128, 128 and the last 44.
    ASSERT_EQ(v.peticiones, 3) << signo;
    EXPECT_EQ(v.origenes[2].top, 256);
    EXPECT_EQ(v.origenes[2].bottom, 300);
    EXPECT_EQ(v.destinos[2].bottom, 44);
    // A second viewer starts with no strip, so the index reads are counted on their own.
    VisorContador indices(1000, signo * 300);
    for (int y = 0; y < 300; ++y)
      for (int x = 0; x < 1000; ++x) malos += indices.GetPixel_Index(x, y) != static_cast<unsigned>(Valor(x, y));
    EXPECT_EQ(malos, 0) << signo;
    EXPECT_EQ(indices.peticiones, 3);
  }
}

TEST(VisorGrandesBitmapsTest, ReadsOutsideTheRasterAskForNothing) {
  // Valid reads are x from 0 to 49 and y from 0 to 39, the negative height notwithstanding.
  VisorContador v(50, -40);
  EXPECT_EQ(v.GetPixel(-1, 0), TColorIG(0));
  EXPECT_EQ(v.GetPixel(50, 0), TColorIG(0));
  EXPECT_EQ(v.GetPixel(0, 40), TColorIG(0));
  EXPECT_EQ(v.GetPixel_Index(0, -1), 0u);
  EXPECT_EQ(v.peticiones, 0);
  VisorContador vacio(0, 10);
  EXPECT_EQ(vacio.GetPixel(0, 0), TColorIG(0));
  EXPECT_EQ(vacio.GetPixel_Index(0, 0), 0u);
  EXPECT_EQ(vacio.peticiones, 0);
  // The caller's request is the one the strip is asked with, its context and callback cleared.
  TParamsSubTDib p;
  // Any non-null value would do here, as the test only looks at whether the pointer gets cleared.
  p.dc = reinterpret_cast<IDC*>(&p);
  EXPECT_EQ(v.GetPixel_Ex(3, 4, p), TColorIG(Valor(3, 4), Valor(3, 4), Valor(3, 4)));
  // The caller gets a pointer to the viewer's own strip, not an image of its own.
  EXPECT_EQ(p.dib, v.imagen_tira);
  EXPECT_EQ(p.dc, nullptr);
}

TEST(VisorGrandesBitmapsTest, MemoryAndSubsampling) {
  VisorContador v(300, 300);
  int64_t fijo = static_cast<int64_t>(sizeof(TVisorGrandesBitmaps));
  // Before the first read there is no strip, so only the object's fixed size counts.
  EXPECT_EQ(v.Memory_Used(), fijo);
  v.GetPixel(0, 0);
  ASSERT_NE(v.imagen_tira, nullptr);
  EXPECT_EQ(v.Memory_Used(), fijo + v.imagen_tira->MemoriaUsada());
  // The level is how often the source width can be halved and still cover the destination: 1024 /
  // 8 = 128 covers 100, 1024 / 16 = 64 does not, hence 3. A destination one pixel wide gives 0
  // despite its ratio, and so do enlarging and 1:1.
  EXPECT_EQ(TVisorGrandesBitmaps::Subsampling_Level(TRectIG(0, 0, 1024, 10), TRectIG(0, 0, 100, 10)), 3);
  EXPECT_EQ(TVisorGrandesBitmaps::Subsampling_Level(TRectIG(0, 0, 1024, 10), TRectIG(0, 0, 1, 10)), 0);
  EXPECT_EQ(TVisorGrandesBitmaps::Subsampling_Level(TRectIG(0, 0, 50, 10), TRectIG(0, 0, 100, 10)), 0);
  EXPECT_EQ(TVisorGrandesBitmaps::Subsampling_Level(TRectIG(0, 0, 1024, 10), TRectIG(0, 0, 1024, 10)), 0);
}

TEST(VisorGrandesBitmapsTest, TheDefaults) {
  VisorContador v(10, 10);
  DString texto, error;
  // Non-zero at the start, so the zeros expected below prove that the failing queries clear their
  // outputs.
  int32_t a = 5, b = 6;
  EXPECT_FALSE(v.Consulta_6());
  EXPECT_FALSE(v.Read_Extra_Data(texto, error));
  EXPECT_FALSE(v.Get_Value_Range(TRectIG(0, 0, 1, 1), a, b));
  EXPECT_FALSE(v.Consulta_15(a, 1, 2, b));
  EXPECT_EQ(a, 0);
  EXPECT_EQ(b, 0);
  EXPECT_FALSE(v.Is_Preferred_Layer(1));
  EXPECT_FALSE(v.Get_Location_Text(0, 0, 0, 0, texto, 0));
  EXPECT_EQ(v.Consulta_18(1, 2), 0);
  EXPECT_FALSE(v.Consulta_19());
  EXPECT_FALSE(v.Consulta_20());
  Vector<DString> lista(1, 1);
  EXPECT_FALSE(v.Export_Items(lista));
  int n = 7;
  EXPECT_EQ(v.Get_Value_Table(n), nullptr);
  EXPECT_EQ(n, 0);
  EXPECT_FALSE(v.Is_Transparent());
  EXPECT_FALSE(v.Consulta_25(1, 2));
  EXPECT_EQ(v.Get_Level_At(TPointIG(1, 1)), 0);
  EXPECT_EQ(v.Get_Source_Value(), -1);
  EXPECT_FALSE(v.Get_Tile_Description(TPointIG(1, 1), texto));
  EXPECT_EQ(v.Get_Size().cx, 0);
  TFiltroDib* filtro = reinterpret_cast<TFiltroDib*>(&v);
  v.Set_Filter(filtro);
  EXPECT_EQ(v.filter, filtro);
  v.Reset_Filter();
  EXPECT_EQ(v.filter, nullptr);
}

}  // namespace
