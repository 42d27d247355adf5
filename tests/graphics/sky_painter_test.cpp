#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/base/color_ig.h"
#include "engine/facade/config.h"
#include "engine/graphics/idc_quorv_gps.h"
#include "engine/graphics/sky_painter.h"
#include "tests/support/lienzo.h"
#include "tests/support/image_peers.h"
#include "tests/support/test_env.h"

namespace {

using quorv_test::HavePeer;
using quorv_test::RunCommand;
using quorv_test::TempDir;

constexpr int kAncho = 160;
constexpr int kAlto = 120;
// The rows the view keeps in a perspective frame: the horizon and the two band rows above it.
constexpr int kHorizonte = 60;
constexpr int kR1 = 40;
constexpr int kR2 = 20;

uint16_t P565(TColorIG const& c) { return c.Col16bits_565(); }
TColorIG De565(uint16_t p) {
  TColorIG c;
  c.Lee16bits_565(p);
  return c;
}

// A map view of 160 x 120 on a black buffer, tilted as far as the painter needs: the view state it
// reads is set directly, as the camera would leave it.
class Cielo : public ::testing::Test {
 protected:
  Cielo() : lienzo_(kAncho, kAlto) {
    vista_.view_width = kAncho;
    vista_.view_height = kAlto;
    vista_.rasterizer = &lienzo_.r;
    vista_.mode = 1;
    vista_.horizon_row = kHorizonte;
    vista_.far_row = 70;
    vista_.band_rows[0] = kR1;
    vista_.band_rows[1] = kR2;
  }
  ~Cielo() override {
    TConfig& c = TConfig::Global();
    c.Tipo_Fondo_3D = 0;
    c.Vision_Nocturna = 0;
    c.Dibujo_Fondo_3D = "";
    c.Color_Degradado_Arriba4.ResetValor();
    c.Color_Degradado_Abajo4.ResetValor();
  }
  // Every pixel of the row holds v.
  bool Fila(int y, uint16_t v) const { return lienzo_.Extension(y, v) == std::make_pair(0, kAncho - 1); }
  bool FilaNegra(int y) const { return Fila(y, Lienzo::kFondo); }
  // Rows a to b - 1 run evenly from `desde` towards `hacia`: the first is `desde`, every row is plain,
  // each component moves one way only, and the last is within one row's step of `hacia`.
  void Gradiente(int a, int b, TColorIG const& desde, TColorIG const& hacia) {
    SCOPED_TRACE("rows " + std::to_string(a) + " to " + std::to_string(b));
    EXPECT_EQ(lienzo_.At(0, a), P565(desde));
    TColorIG previo = De565(P565(desde));
    for (int y = a; y < b; ++y) {
      uint16_t const p = lienzo_.At(0, y);
      EXPECT_TRUE(Fila(y, p)) << y;
      TColorIG const c = De565(p);
      auto monotono = [](int x0, int x1, int d0, int d1) { return d1 >= d0 ? x1 >= x0 : x1 <= x0; };
      EXPECT_TRUE(monotono(previo.Red(), c.Red(), desde.Red(), hacia.Red()) &&
                  monotono(previo.Green(), c.Green(), desde.Green(), hacia.Green()) &&
                  monotono(previo.Blue(), c.Blue(), desde.Blue(), hacia.Blue()))
          << y;
      previo = c;
    }
    int const filas = b - a;
    auto cerca = [filas](int x, int objetivo, int origen) {
      return std::abs(x - objetivo) <= std::abs(objetivo - origen) / filas + 8;
    };
    EXPECT_TRUE(cerca(previo.Red(), hacia.Red(), desde.Red()) && cerca(previo.Green(), hacia.Green(), desde.Green()) &&
                cerca(previo.Blue(), hacia.Blue(), desde.Blue()));
  }

  Lienzo lienzo_;
  IDC_QuorvGPS vista_;
  TSkyPainter cielo_;
};

TColorIG const kArriba(50, 50, 150);
TColorIG const kAbajo(153, 204, 255);

TEST_F(Cielo, APlanViewPaintsNothingButStillSetsTheFogColour) {
  TConfig::Global().Vision_Nocturna = 1;
  vista_.mode = 0;
  cielo_.Paint(vista_);
  EXPECT_EQ(lienzo_.Cuenta(Lienzo::kFondo), kAncho * kAlto);
  EXPECT_EQ(TColorIG(vista_.fog_color), TColorIG(0, 0, 50));
  // A perspective view whose horizon lies at the top paints nothing either.
  TConfig::Global().Vision_Nocturna = 0;
  vista_.mode = 1;
  vista_.horizon_row = 0;
  cielo_.Paint(vista_);
  EXPECT_EQ(lienzo_.Cuenta(Lienzo::kFondo), kAncho * kAlto);
  EXPECT_EQ(TColorIG(vista_.fog_color), kAbajo);
}

TEST_F(Cielo, TheSkyRunsFromBlackThroughTheBandToItsModeAndFadesBelowTheHorizon) {
  struct Caso {
    char const* nombre;
    int tipo;
    int noche;
    TColorIG superior;
    TColorIG inferior;
    bool gradiente;
  } const casos[] = {
      {"gradient", 1, 0, kArriba, kAbajo, true},
      {"plain", 0, 0, kAbajo, kAbajo, false},
      {"night", 1, 1, TColorIG(0, 0, 50), TColorIG(0, 0, 50), false},
  };
  for (auto const& c : casos) {
    SCOPED_TRACE(c.nombre);
    lienzo_.Fill(Lienzo::kFondo);
    TConfig::Global().Tipo_Fondo_3D = c.tipo;
    TConfig::Global().Vision_Nocturna = c.noche;
    cielo_.Paint(vista_);
    EXPECT_EQ(TColorIG(vista_.fog_color), c.inferior);
    for (int y = 0; y < kR2; ++y) EXPECT_TRUE(FilaNegra(y)) << y;
    Gradiente(kR2, kR1, TColoresIG::F_Black(), c.superior);
    if (c.gradiente) {
      Gradiente(kR1, kHorizonte, kArriba, kAbajo);
    } else {
      for (int y = kR1; y < kHorizonte; ++y) EXPECT_TRUE(Fila(y, P565(c.inferior))) << y;
    }
    // Up to 15 lines of the lower colour over the black map, each fainter than the one above.
    int anterior = 0x7FFFFFFF;
    for (int y = kHorizonte; y < kHorizonte + 15; ++y) {
      uint16_t const p = lienzo_.At(0, y);
      EXPECT_TRUE(Fila(y, p)) << y;
      // The night's dark blue fades to nothing at 5-6-5 before the last line.
      if (c.noche == 0) {
        EXPECT_NE(p, Lienzo::kFondo) << y;
      }
      int const brillo = De565(p).Red() + De565(p).Green() + De565(p).Blue();
      EXPECT_LE(brillo, anterior) << y;
      anterior = brillo;
    }
    for (int y = kHorizonte + 15; y < kAlto; ++y) EXPECT_TRUE(FilaNegra(y)) << y;
  }
}

TEST_F(Cielo, TheFadeIsTwiceAsLongOnADoubleDensityScreenAndNoneWithHeights) {
  TConfig::Global().Tipo_Fondo_3D = 0;
  vista_.display_scale = 2;
  cielo_.Paint(vista_);
  for (int y = kHorizonte; y < kHorizonte + 31; ++y) EXPECT_NE(lienzo_.At(5, y), Lienzo::kFondo) << y;
  EXPECT_TRUE(FilaNegra(kHorizonte + 31));
  // The fade stops at the bottom of the view.
  lienzo_.Fill(Lienzo::kFondo);
  vista_.display_scale = 1;
  vista_.horizon_row = kAlto - 5;
  cielo_.Paint(vista_);
  EXPECT_TRUE(lienzo_.GuardaIntacta());
  EXPECT_NE(lienzo_.At(0, kAlto - 1), Lienzo::kFondo);

  // With heights the sky ends five rows below the far row, and nothing fades into the map.
  lienzo_.Fill(Lienzo::kFondo);
  vista_.mode = 2;
  vista_.horizon_row = kHorizonte;
  cielo_.Paint(vista_);
  EXPECT_TRUE(Fila(kR1, P565(kAbajo)));
  EXPECT_TRUE(Fila(74, P565(kAbajo)));
  for (int y = 75; y < kAlto; ++y) EXPECT_TRUE(FilaNegra(y)) << y;
}

// The sky picture, made by ImageMagick in the program folder's "symbols\sky": red grows along the
// columns, green down the rows, blue is constant, so every pixel tells where it came from.
class Panorama : public Cielo {
 protected:
  static std::string Carpeta() { return TempDir() + "/symbols/sky"; }
  static std::string Fichero() { return Carpeta() + "/panorama.bmp"; }
  void Crea() {
    ASSERT_TRUE(HavePeer("convert"));
    ASSERT_EQ(RunCommand("mkdir -p '" + Carpeta() + "'"), 0);
    ASSERT_EQ(RunCommand("convert -size 160x20 xc: -channel R -fx 'i/w' -channel G -fx 'j/h' -channel B -fx 0.5 "
                         "+channel -type TrueColor BMP3:'" +
                         Fichero() + "'"),
              0);
    ASSERT_EQ(RunCommand("convert '" + Fichero() + "' ppm:'" + Fichero() + ".ppm'"), 0);
    imagen_ = quorv_test::Pnm_Bgr(quorv_test::ReadFileBytes(Fichero() + ".ppm"));
    ASSERT_EQ(imagen_.ancho, 160);
  }
  void SetUp() override {
    RunCommand("rm -rf '" + Carpeta() + "'");
    TConfig::Global().Tipo_Fondo_3D = 2;
    TConfig::Global().Dibujo_Fondo_3D = "panorama.bmp";
  }
  uint16_t Picture(int x, int y) const {
    uint8_t const* p = &imagen_.pixeles[(size_t(y) * imagen_.ancho + x) * 3];
    return TColorIG(p[2], p[1], p[0]).Col16bits_565();
  }
  // The sky rows hold the picture shifted right by d, wrapping round.
  void Desplazada(int d) {
    int malos = 0;
    for (int y = 0; y < 20 && malos < 5; ++y)
      for (int x = 0; x < kAncho && malos < 5; ++x) {
        int const fuente = ((x - d) % kAncho + kAncho) % kAncho;
        if (lienzo_.At(x, kR1 + y) != Picture(fuente, y)) {
          ADD_FAILURE() << "shift " << d << " pixel " << x << "," << y;
          ++malos;
        }
      }
  }
  quorv_test::Imagen imagen_;
};

TEST_F(Panorama, ThePictureTurnsWithTheMapAndRepeatsEveryQuarterTurn) {
  Crea();
  cielo_.Paint(vista_);
  ASSERT_TRUE(cielo_.loaded);
  Desplazada(0);
  // Its colours: the top-left pixel above, the bottom-left one at the horizon and in the fog.
  EXPECT_EQ(P565(cielo_.Upper_Colour()), Picture(0, 0));
  EXPECT_EQ(P565(cielo_.Lower_Colour()), Picture(0, 19));
  EXPECT_EQ(P565(TColorIG(vista_.fog_color)), Picture(0, 19));
  EXPECT_NE(Picture(0, 0), Picture(0, 19));
  Gradiente(kR2, kR1, TColoresIG::F_Black(), cielo_.Upper_Colour());

  struct Caso {
    float rotacion;
    int desplazamiento;
  } const casos[] = {
      {float(M_PI / 8), kAncho / 4},
      // A quarter turn shows the picture as it was.
      {float(M_PI / 2), 0},
  };
  for (auto const& c : casos) {
    SCOPED_TRACE(c.rotacion);
    lienzo_.Fill(Lienzo::kFondo);
    vista_.rotation = c.rotacion;
    cielo_.Paint(vista_);
    Desplazada(c.desplazamiento);
  }
}

TEST_F(Panorama, AMissingPictureGivesThePlainLowerGradientColourAndIsNotLookedForAgain) {
  cielo_.Paint(vista_);
  EXPECT_FALSE(cielo_.loaded);
  for (int y = kR1; y < kHorizonte; ++y) EXPECT_TRUE(Fila(y, P565(kAbajo))) << y;
  EXPECT_EQ(TColorIG(vista_.fog_color), kAbajo);
  EXPECT_EQ(cielo_.Upper_Colour(), kAbajo);
  Crea();
  lienzo_.Fill(Lienzo::kFondo);
  cielo_.Paint(vista_);
  EXPECT_FALSE(cielo_.loaded);
  EXPECT_TRUE(Fila(kR1, P565(kAbajo)));
  // A new painter reads it.
  TSkyPainter otro;
  otro.Paint(vista_);
  EXPECT_TRUE(otro.loaded);
}

}  // namespace
