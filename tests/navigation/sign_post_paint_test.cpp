#include "engine/navigation/sign_post_paint.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/base/idioma_def_gps.h"
#include "engine/base/registra.h"
#include "engine/elements/cache_bmp.h"
#include "engine/graphics/idc.h"
#include "engine/graphics/images/dib_ig.h"
#include "engine/graphics/images/dib_ig_y_mask.h"
#include "tests/support/lienzo.h"
#include "tests/support/idioma_global.h"
#include "tests/support/nombre_fitx.h"
#include "tests/support/test_env.h"

namespace {

// ImageMagick by its Debian path: a program of the same name earlier on PATH is not the peer.
constexpr char kConvert[] = "/usr/bin/convert";
constexpr int kAltoFuente = 12;

// A w x h image of one colour whose bottom-right pixel is magenta (the colour the symbol loader makes
// clear), as a 24-bit BMP written by ImageMagick.
void Bmp(std::string const& ruta, int ancho, int alto, char const* color) {
  ASSERT_EQ(access(kConvert, X_OK), 0) << kConvert << " (imagemagick) is needed";
  std::string const orden = std::string(kConvert) + " -size " + std::to_string(ancho) + "x" + std::to_string(alto) +
                            " xc:" + color + " -fill magenta -draw 'point " + std::to_string(ancho - 1) + "," +
                            std::to_string(alto - 1) + "' 'BMP3:" + ruta + "'";
  ASSERT_EQ(quorv_test::RunCommand(orden), 0) << orden;
}

// Sets in the program's "symbols" folder zipped by Info-ZIP: the sign-post icons "big" (24 x 20, red) and
// "small" (10 x 8, blue), and the lane pictures of "b" (5 wide), "B" (6) and "1" (7), all 32 high.
void Conjuntos() {
  static bool hechos = false;
  if (hechos) return;
  ASSERT_TRUE(quorv_test::HavePeer("zip")) << "zip (Info-ZIP) is needed";
  std::string const simbolos = quorv_test::TempDir() + "/symbols";
  ASSERT_EQ(quorv_test::RunCommand("mkdir -p '" + simbolos + "'"), 0);
  std::string const iconos = quorv_test::NewTempSubdir("signpost_icons");
  Bmp(iconos + "/signpostbig.bmp", 24, 20, "red");
  Bmp(iconos + "/signpostsmall.bmp", 10, 8, "blue");
  std::string const carriles = quorv_test::NewTempSubdir("lanes");
  Bmp(carriles + "/li-b.bmp", 5, 32, "green");
  Bmp(carriles + "/li-bS.bmp", 6, 32, "green");
  Bmp(carriles + "/li-1.bmp", 7, 32, "white");
  for (auto [carpeta, zip] : {std::pair{iconos, "signposts.zip"}, std::pair{carriles, "icons_lanes.zip"}}) {
    std::string const orden =
        "cd '" + carpeta + "' && rm -f '" + simbolos + "/" + zip + "' && zip -q '" + simbolos + "/" + zip + "' *.bmp";
    ASSERT_EQ(quorv_test::RunCommand(orden), 0) << orden;
  }
  TCacheBMP::Global().Olvida_Indice();
  hechos = true;
}

// A 16-bit buffer on a known ground with a drawing context bound to it.
struct Superficie {
  Superficie(int w, int h, uint16_t fondo) : lienzo(w, h) {
    lienzo.Fill(fondo);
    dc.rasterizer = &lienzo.r;
  }
  Lienzo lienzo;
  IDC dc;
};

int Ancho(IDC& dc, TSignPostPaint& s, char const* texto) {
  dc.SetFont(s.font);
  return dc.GetTextExtent(texto, -1, 0).cx;
}

class SignPost : public ::testing::Test {
 protected:
  void SetUp() override { Conjuntos(); }
};

TEST_F(SignPost, OneLineIsTheSumOfItsWordsAndIcons) {
  Superficie s(200, 60, 0);
  TSignPostPaint p;
  p.NewSignPost(s.dc, "Bfoo~Cbar~6big~xbaz~6small~6nothing~6..\\big~6big/x", nullptr, kAltoFuente, false,
                TColoresIG::F_Black(), 0);
  int const textos = Ancho(s.dc, p, "foo") + Ancho(s.dc, p, "bar") + Ancho(s.dc, p, "baz");
  EXPECT_GT(textos, 10);
  // The big icon counts 16 of its 24 columns; the missing and the unsafe names take no room.
  EXPECT_EQ(p.Size().cx, textos + 3 * 11 + (16 + 8) + (10 + 8));
  // The big icon raised the line to 16 pixels, never to its own 20.
  EXPECT_EQ(p.alto_linea, 16);
  EXPECT_EQ(p.Size().cy, 16 + 2);

  TSignPostPaint pequeno;
  pequeno.NewSignPost(s.dc, "6small~Aab", nullptr, kAltoFuente, false, TColoresIG::F_Black(), 0);
  EXPECT_EQ(pequeno.alto_linea, kAltoFuente);
  EXPECT_EQ(pequeno.Size().cx, 10 + 8 + Ancho(s.dc, pequeno, "ab") + 11);
  EXPECT_EQ(pequeno.Size().cy, kAltoFuente + 2);

  // A tall icon on the second line raises the first line too: both are painted at one line height.
  TSignPostPaint dos;
  dos.NewSignPost(s.dc, "Aab@6big", nullptr, kAltoFuente, false, TColoresIG::F_Black(), 0);
  EXPECT_EQ(dos.alto_linea, 16);
  EXPECT_EQ(dos.Size().cy, 2 * (16 + 2));
  Superficie lienzo(100, 60, 0x0000);
  dos.Pinta(lienzo.dc, TPointIG(0, 0), false, false, kAltoFuente, 0, TColoresIG::F_White(), 0);
  EXPECT_TRUE(lienzo.lienzo.SoloDentro(TRectIG(0, 0, dos.Size().cx, dos.Size().cy)));
}

TEST_F(SignPost, NewLinesAtTheAtSignAndTheNumberSignCutByTheLineLimit) {
  Superficie s(200, 60, 0);
  struct Caso {
    int max_lineas;
    int lineas;
  } const casos[] = {{0, 3}, {3, 3}, {5, 3}, {2, 2}, {1, 1}};
  for (Caso c : casos) {
    TSignPostPaint p;
    p.NewSignPost(s.dc, "Aone~Atwo@Alonger line#three", nullptr, kAltoFuente, false, TColoresIG::F_Black(),
                  c.max_lineas);
    SCOPED_TRACE(c.max_lineas);
    EXPECT_EQ(p.texto, "Aone~Atwo@Alonger line@#three");
    EXPECT_EQ(p.texto_origen, "Aone~Atwo@Alonger line#three");
    int const primera = Ancho(s.dc, p, "one") + 11 + Ancho(s.dc, p, "two") + 11;
    int const segunda = Ancho(s.dc, p, "longer line") + 11;
    int const tercera = Ancho(s.dc, p, "three") + 11;
    int ancho = primera;
    if (c.lineas >= 2) ancho = std::max(ancho, segunda);
    if (c.lineas >= 3) ancho = std::max(ancho, tercera);
    EXPECT_EQ(p.Size().cx, ancho);
    EXPECT_EQ(p.Size().cy, c.lineas * (kAltoFuente + 2));
  }
}

TEST_F(SignPost, PictureAndScaleAndEmptyText) {
  Superficie s(200, 60, 0);
  TDibIG dibujo;
  ASSERT_TRUE(dibujo.Crea(40, 30, 24));
  struct Caso {
    char const* texto;
    int escala;
    TDibIG* dibujo;
  } const casos[] = {{"", 1, nullptr}, {"", 1, &dibujo}, {"Aab", 1, &dibujo}, {"Aab", 2, &dibujo},
                     {"Aab@Acd@Aef", 1, &dibujo}, {nullptr, 1, nullptr}};
  for (Caso c : casos) {
    SCOPED_TRACE(c.texto != nullptr ? c.texto : "(null)");
    s.dc.display_scale = c.escala;
    TSignPostPaint p;
    p.NewSignPost(s.dc, c.texto, c.dibujo, kAltoFuente, false, TColoresIG::F_Black(), 0);
    std::string const t(c.texto != nullptr ? c.texto : "");
    int const lineas = t.empty() ? 0 : 1 + (t.find('@') != std::string::npos ? 2 : 0);
    int ancho = 0;
    if (!t.empty()) ancho = Ancho(s.dc, p, "ab") + 11;
    if (lineas == 3) ancho = std::max({ancho, Ancho(s.dc, p, "cd") + 11, Ancho(s.dc, p, "ef") + 11});
    int alto = lineas * (kAltoFuente * c.escala + 2);
    if (c.dibujo != nullptr) {
      ancho += 40 * c.escala / 2;
      alto = std::max(alto, 30 * c.escala / 2);
      EXPECT_EQ(p.medio_ancho_dibujo, 20 * c.escala);
      EXPECT_EQ(p.medio_alto_dibujo, 15 * c.escala);
    }
    EXPECT_EQ(p.Size().cx, ancho);
    EXPECT_EQ(p.Size().cy, alto);
  }
}

TEST_F(SignPost, LaidOutAgainOnlyWhenTextPictureFontOrScaleChange) {
  Superficie s(200, 60, 0);
  TDibIG dibujo;
  ASSERT_TRUE(dibujo.Crea(40, 30, 24));
  TSignPostPaint p;
  auto nuevo = [&](char const* texto, TDibIG* d, int alto, bool negrita) {
    p.NewSignPost(s.dc, texto, d, alto, negrita, TColoresIG::F_Black(), 0);
  };
  nuevo("Aabc", nullptr, kAltoFuente, false);
  int const ancho = p.Size().cx;
  // A mark that only a new layout would wipe out.
  p.ancho = 999;
  nuevo("Aabc", nullptr, kAltoFuente, false);
  EXPECT_EQ(p.Size().cx, 999);
  nuevo("Aabcd", nullptr, kAltoFuente, false);
  EXPECT_GT(p.Size().cx, ancho);
  p.ancho = 999;
  nuevo("Aabcd", &dibujo, kAltoFuente, false);
  EXPECT_NE(p.Size().cx, 999);

  nuevo("Aabc", nullptr, kAltoFuente, false);
  p.ancho = 999;
  nuevo("Aabc", nullptr, 2 * kAltoFuente, false);
  EXPECT_GT(p.Size().cx, ancho);
  EXPECT_EQ(p.font.lf.lfHeight, 2 * kAltoFuente);
  EXPECT_EQ(p.Size().cy, 2 * kAltoFuente + 2);
  nuevo("Aabc", nullptr, kAltoFuente, false);
  EXPECT_EQ(p.Size().cx, ancho);
  p.ancho = 999;
  nuevo("Aabc", nullptr, kAltoFuente, true);
  EXPECT_NE(p.Size().cx, 999);
  EXPECT_GE(p.font.lf.lfWeight, 700);
  p.ancho = 999;
  s.dc.display_scale = 2;
  nuevo("Aabc", nullptr, kAltoFuente, true);
  EXPECT_EQ(p.Size().cy, 2 * kAltoFuente + 2);

  // A copy names words of its own text.
  TSignPostPaint copia(p);
  p.NewSignPost(s.dc, "Azzzzzzzzzzzzz", nullptr, kAltoFuente, false, TColoresIG::F_Black(), 0);
  TSignPostPaint otra;
  otra = copia;
  EXPECT_EQ(otra.palabras.Numero(), 1);
  EXPECT_EQ(std::string(otra.palabras[0].c_str()), "Aabc");
  EXPECT_EQ(otra.Size().cy, copia.Size().cy);
}

TEST_F(SignPost, ExitWordsTakeTheLanguagePrefix) {
  quorv_test::IdiomaGlobal guarda;
  TIdiomaSeccion& seccion = TIdiomaDefGPS::Global().DivizADI;
  if (seccion.Count() < 321) seccion.Ajusta_Lineas(321);
  seccion.Modifica_Linea(320, "Exit ");
  Superficie s(200, 60, 0);
  TSignPostPaint p;
  p.NewSignPost(s.dc, "412", nullptr, kAltoFuente, false, TColoresIG::F_Black(), 0);
  EXPECT_EQ(p.Size().cx, Ancho(s.dc, p, "Exit 12") + 11);
}

// Colours of the table as the 16-bit buffer holds them.
uint16_t C16(TColorIG c) { return c.Col16bits_565(); }

TEST_F(SignPost, LabelsCarryTheirBackgroundsAndPlainWordsLeaveTheGround) {
  uint16_t const fondo = C16(TColorIG(10, 20, 30));
  Superficie s(400, 40, fondo);
  TSignPostPaint p;
  char const* const texto = "Bmmm~Cmmm~Dmmm~Emmm~Fmmm~Gmmm~Jmmm~xmmm";
  TColorIG const tinta(200, 0, 200);
  p.NewSignPost(s.dc, texto, nullptr, kAltoFuente, false, tinta, 0);
  p.Pinta(s.dc, TPointIG(2, 3), false, false, kAltoFuente, 0, tinta, 0);
  int const w = Ancho(s.dc, p, "mmm");
  struct Etiqueta {
    char tipo;
    TColorIG fondo;
  } const etiquetas[] = {
      {'B', TColoresIG::F_DarkGreen()}, {'C', TColoresIG::F_LtBlue()}, {'D', TColoresIG::F_LtRed()},
      {'E', TColorIG(255, 165, 0)},     {'F', TColoresIG::F_Yellow()}, {'G', TColoresIG::F_White()},
      {'J', TColoresIG::F_White()},     {'x', TColorIG(10, 20, 30)},
  };
  int x = 2;
  for (Etiqueta const& e : etiquetas) {
    SCOPED_TRACE(e.tipo);
    int del_fondo = 0, de_fuera = 0, total = 0;
    for (int y = 3; y < 3 + kAltoFuente; ++y) {
      for (int px = x; px < x + w; ++px) {
        uint16_t const v = s.lienzo.At(px, y);
        ++total;
        del_fondo += v == C16(e.fondo);
        de_fuera += v == fondo;
      }
    }
    // Most of the label's box is its background; the glyphs take the rest.
    EXPECT_GT(del_fondo * 2, total);
    if (e.tipo != 'x') {
      EXPECT_EQ(de_fuera, 0);
    }
    // The 11 pixels after a word keep the ground.
    for (int px = x + w; px < x + w + 11; ++px) EXPECT_EQ(s.lienzo.At(px, 5), fondo) << px;
    x += w + 11;
  }
  EXPECT_EQ(C16(TColorIG(42495)), C16(TColorIG(255, 165, 0)));
}

TEST_F(SignPost, FrameOpaqueOrTranslucentAndEmptySignDrawsOnlyTheFrame) {
  for (bool translucido : {false, true}) {
    SCOPED_TRACE(translucido);
    Superficie s(100, 40, 0x0000);
    TSignPostPaint p;
    p.NewSignPost(s.dc, "Aab", nullptr, kAltoFuente, false, TColoresIG::F_Black(), 0);
    p.Pinta(s.dc, TPointIG(5, 5), translucido, true, kAltoFuente, 0, TColoresIG::F_Black(), 0);
    TSizeIG const t = p.Size();
    // The frame's edge in the light grey pen (smoothed over the ground), and inside it, below the text,
    // the white fill.
    TColorIG borde;
    borde.Lee16bits_565(s.lienzo.At(5, 5 + t.cy / 2));
    EXPECT_GT(borde.Red(), 60);
    EXPECT_LE(borde.Red(), 153);
    EXPECT_NEAR(borde.Green(), borde.Red(), 8);
    EXPECT_NEAR(borde.Blue(), borde.Red(), 8);
    TColorIG dentro;
    dentro.Lee16bits_565(s.lienzo.At(5 + t.cx - 3, 5 + t.cy - 2));
    int const esperado = translucido ? 176 : 255;
    EXPECT_NEAR(dentro.Red(), esperado, 9);
    EXPECT_NEAR(dentro.Green(), esperado, 9);
    EXPECT_NEAR(dentro.Blue(), esperado, 9);
    EXPECT_EQ(s.lienzo.At(5 + t.cx + 2, 5), 0x0000);
    EXPECT_EQ(s.lienzo.At(3, 5 + t.cy + 2), 0x0000);
  }
  Superficie s(60, 40, 0x0000);
  TSignPostPaint vacio;
  vacio.NewSignPost(s.dc, "", nullptr, kAltoFuente, false, TColoresIG::F_Black(), 0);
  EXPECT_EQ(vacio.Size().cx, 0);
  vacio.Pinta(s.dc, TPointIG(5, 5), false, true, kAltoFuente, 0, TColoresIG::F_Black(), 0);
  EXPECT_EQ(s.lienzo.Cuenta(0x0000), 60 * 40);
}

TEST_F(SignPost, PictureStretchedIntoItsHalfAndIconsDrawnWithTheirMask) {
  uint16_t const fondo = 0x0000;
  Superficie s(120, 50, fondo);
  // A picture in the surface's own depth, as the device's pictures are.
  TDibIG dibujo;
  ASSERT_TRUE(dibujo.Crea(40, 30, 16));
  for (int y = 0; y < 30; ++y)
    for (int x = 0; x < 40; ++x) dibujo.SetPixel(x, y, TColoresIG::F_LtGreen(), -1);
  TSignPostPaint p;
  p.NewSignPost(s.dc, "6big~6small", &dibujo, kAltoFuente, false, TColoresIG::F_White(), 0);
  p.Pinta(s.dc, TPointIG(4, 6), false, false, kAltoFuente, 0, TColoresIG::F_White(), 0);
  uint16_t const verde = C16(TColoresIG::F_LtGreen());
  EXPECT_EQ(s.lienzo.Cuenta(verde), 20 * 15);
  EXPECT_TRUE(s.lienzo.At(4, 6) == verde && s.lienzo.At(23, 20) == verde);
  EXPECT_NE(s.lienzo.At(24, 6), verde);
  // The big icon right of the picture squeezed into 16 x 16; the small one 8 further at its own size
  // with its clear corner left out.
  uint16_t const rojo = C16(TColoresIG::F_LtRed());
  int rojos = 0;
  for (int y = 0; y < 50; ++y)
    for (int x = 0; x < 120; ++x) {
      if (s.lienzo.At(x, y) != rojo) continue;
      ++rojos;
      EXPECT_TRUE(x >= 24 && x < 24 + 16 && y >= 6 && y < 6 + 16) << x << "," << y;
    }
  EXPECT_GE(rojos, 16 * 16 - 4);
  EXPECT_LE(rojos, 16 * 16);
  uint16_t const azul = C16(TColoresIG::F_LtBlue());
  EXPECT_EQ(s.lienzo.Cuenta(azul), 10 * 8 - 1);
  EXPECT_EQ(s.lienzo.At(48, 6), azul);
  EXPECT_EQ(s.lienzo.At(57, 13), fondo);
  EXPECT_TRUE(s.lienzo.GuardaIntacta());
}

// The common log as this test's own file, put back as it was when the test ends.
class LogPropio {
 public:
  explicit LogPropio(char const* nombre)
      : ruta_(quorv_test::TempDir() + "/" + nombre), antes_(TRegistra::Comun()) {
    std::remove(ruta_.c_str());
    log_ = std::make_unique<TRegistra>(quorv_test::Nombre(ruta_).c_str(), true, true, true, true);
    TRegistra::Set_Comun(log_.get());
  }
  ~LogPropio() {
    TRegistra::Set_Comun(antes_);
    log_.reset();
  }
  std::string Texto() const { return quorv_test::ReadFileBytes(ruta_); }
  static int Cuenta(std::string const& t, std::string const& que) {
    int n = 0;
    for (size_t p = t.find(que); p != std::string::npos; p = t.find(que, p + 1)) ++n;
    return n;
  }

 private:
  std::string ruta_;
  TRegistra* antes_;
  std::unique_ptr<TRegistra> log_;
};

TEST_F(SignPost, LanePicturesByCharacterAndAMissOnlyForItsOwnCharacter) {
  LogPropio log("lanes_log.txt");
  struct Caso {
    char c;
    int ancho;
  } const casos[] = {{'b', 5}, {'B', 6}, {'1', 7}};
  for (Caso c : casos) {
    TDibIGyMask* b = TSignPostPaint::GetDibLaneInfoChar(c.c);
    ASSERT_NE(b, nullptr) << c.c;
    EXPECT_EQ(b->Width(), c.ancho);
    EXPECT_EQ(b->Height(), 32);
  }
  EXPECT_EQ(TSignPostPaint::GetDibLaneInfoChar('c'), nullptr);
  EXPECT_EQ(TSignPostPaint::GetDibLaneInfoChar('c'), nullptr);
  EXPECT_EQ(TSignPostPaint::GetDibLaneInfoChar('Q'), nullptr);
  for (Caso c : casos) EXPECT_NE(TSignPostPaint::GetDibLaneInfoChar(c.c), nullptr) << c.c;
  for (char c : {'/', '\\', ':', '.', ' ', '\n', '\x01', '\x7f', '\0'}) EXPECT_EQ(TSignPostPaint::GetDibLaneInfoChar(c), nullptr);
  std::string const t = log.Texto();
  EXPECT_EQ(LogPropio::Cuenta(t, "Icon not found: "), 2) << t;
  EXPECT_EQ(LogPropio::Cuenta(t, "Icon not found: li-c.bmp\n"), 1) << t;
  EXPECT_EQ(LogPropio::Cuenta(t, "Icon not found: li-qS.bmp\n"), 1) << t;
}

TEST(SignPostThreads, LanePicturesFromTwoThreadsWhileMissesAreRecorded) {
  Conjuntos();
  LogPropio log("lanes_threads_log.txt");
  std::atomic<int> fallos{0};
  auto trabajo = [&fallos](char const* faltan) {
    for (int i = 0; i < 200; ++i) {
      if (TSignPostPaint::GetDibLaneInfoChar('b') == nullptr) ++fallos;
      if (TSignPostPaint::GetDibLaneInfoChar('1') == nullptr) ++fallos;
      if (TSignPostPaint::GetDibLaneInfoChar(faltan[i % 3]) != nullptr) ++fallos;
    }
  };
  std::thread a(trabajo, "xyz");
  std::thread b(trabajo, "zyw");
  a.join();
  b.join();
  EXPECT_EQ(fallos.load(), 0);
  std::string const t = log.Texto();
  for (char const* f : {"li-x.bmp", "li-y.bmp", "li-z.bmp", "li-w.bmp"})
    EXPECT_EQ(LogPropio::Cuenta(t, std::string("Icon not found: ") + f + "\n"), 1) << f << "\n" << t;
}

}  // namespace
