/*
 * Draws polylines on a 200 by 200 buffer of 16-bit pixels and checks individual pixels, line
 * widths and the calls made to a graphics driver. Shapes are given in pixel positions, turned into
 * ground points for a view at 1 pixel per metre, so the expected pixels can be read from the shape
 * itself. The fixture joins the buffer and the view; most tests draw once, look, fill the buffer
 * with white and draw again in another mode. Others change the scale, tilt the view or switch it
 * to OpenGL, where a recording driver takes the place of the pixels.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "engine/base/fichero_zkv.h"
#include "engine/geo/polilinea_coords.h"
#include "engine/maps/layers/capa_polilineas.h"
#include "engine/maps/layers/capas_polilineas.h"
#include "engine/maps/vector_hit_query.h"
#include "tests/geo/entorno_geo.h"
#include "tests/geo/vista_plano.h"
#include "tests/support/lienzo.h"
#include "tests/graphics/recording_driver.h"
#include "tests/support/nombre_fitx.h"
#include "tests/support/test_env.h"

namespace {

using geo_test::PuntoUTM;
using geo_test::VistaPlano;

constexpr int kLado = 200;
constexpr double kX0 = 500000.0;
constexpr double kY0 = 10000.0;
// Colours are packed with 5 bits of red, 6 of green and 5 of blue. Cyan is red with all bits
// inverted: 0xFFFF ^ 0xF800 = 0x07FF, the colour expected of a highlighted red line.
constexpr uint16_t kBlanco = 0xFFFF;
constexpr uint16_t kRojo = 0xF800;
constexpr uint16_t kAzul = 0x001F;
constexpr uint16_t kNegro = 0x0000;
constexpr uint16_t kCian = 0x07FF;
TColorIG const rojo(255, 0, 0);
TColorIG const azul(0, 0, 255);

// The ground point under a pixel of the plan view at 1 pixel per metre.
TPuntoCoord Px(double px, double py) { return PuntoUTM(kX0 + px - kLado / 2, kY0 + kLado / 2 - py); }

// Takes pixel positions, with y growing downwards, and stores ground points. Pixel 20, 20 becomes
// easting 500000 + 20 - 100 = 499920 and northing 10000 + 100 - 20 = 10080. The pixels match only
// while the view is centred on kX0, kY0 at scale 1; at other scales only pixel 100, 100 stays put.
void Pon(TPolilineaCoords& l, std::vector<std::pair<double, double>> const& pixeles) {
  l.Vacia();
  for (auto const& [x, y] : pixeles) l.puntos.New_Item() = Px(x, y);
  l.Update_Extent();
}

// Recorded entries with the same words and numbers within 1 of each other: the recording driver
// truncates the floats it is handed.
::testing::AssertionResult Parecidos(std::string const& real, std::string const& esperado) {
  auto partes = [](std::string t) {
    for (char& c : t)
      if (c == ',') c = ' ';
    std::vector<std::string> v;
    std::istringstream s(t);
    for (std::string w; s >> w;) v.push_back(w);
    return v;
  };
  auto const a = partes(real);
  auto const b = partes(esperado);
  // A different number of words fails at once, which also keeps the loop from indexing past the
  // shorter list.
  bool iguales = a.size() == b.size();
  for (size_t i = 0; iguales && i < a.size(); ++i) {
    char* fin_a = nullptr;
    char* fin_b = nullptr;
    double const x = std::strtod(a[i].c_str(), &fin_a);
    double const y = std::strtod(b[i].c_str(), &fin_b);
    // A pair is compared as numbers only if both words parse to their end; otherwise the text must
    // be the same. So 499959 matches 499960, but SetColor does not match FloatArray.
    iguales = (*fin_a == 0 && *fin_b == 0 && fin_a != a[i].c_str()) ? std::fabs(x - y) <= 1.0 : a[i] == b[i];
  }
  if (iguales) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "\n  got      " << real << "\n  expected " << esperado;
}

// Line and fill get different colours so that a test can tell outline from interior.
void Estilo(TPolilineaCoords& l, int pluma, int trama) {
  l.Ensure_Style();
  l.estilo->color_linea = rojo;
  l.estilo->color_relleno = azul;
  l.estilo->estilo_pluma = static_cast<int16_t>(pluma);
  l.estilo->trama = static_cast<int8_t>(trama);
  l.estilo->ancho_minimo = 1;
}

// A white 200 x 200 buffer under a plan view centred on (kX0, kY0) at 1 pixel per metre.
class PolilineaDibujoTest : public geo_test::ConDatums {
 protected:
  PolilineaDibujoTest() : lienzo_(kLado, kLado), dc_(kLado, kLado) {
    // The view draws through a rasterizer that belongs to lienzo_, so lienzo_ has to outlive every
    // drawing.
    dc_.rasterizer = &lienzo_.r;
    dc_.Plano(kX0, kY0, 1.0f);
    lienzo_.Fill(kBlanco);
  }
  ~PolilineaDibujoTest() override {
    // A test may have put a heap-allocated driver in the view; deleting null does nothing for the
    // others. This runs before the members are destroyed, while log_, which the recording driver
    // refers to, still exists.
    delete dc_.driver;
    dc_.driver = nullptr;
  }
  // Red pixels of row y between two columns.
  int Rojos(int y, int desde, int hasta, uint16_t color = kRojo) const {
    int n = 0;
    for (int x = desde; x <= hasta; ++x) n += lienzo_.At(x, y) == color;
    return n;
  }
  int NoBlancos() const { return kLado * kLado - lienzo_.Cuenta(kBlanco); }

  // Declared before dc_ so that it is built first and destroyed last, since dc_ holds a pointer
  // into it.
  Lienzo lienzo_;
  VistaPlano dc_;
  std::vector<std::string> log_;
};

TEST_F(PolilineaDibujoTest, QuadrilateralsAreDrawnPerCompleteGroupOfFour) {
  TPolilineaCoords l;
  l.tipo = TPolilineaCoords::kCuadrilateros;
  Estilo(l, 0, 0);
  std::vector<std::pair<double, double>> const a = {{20, 20}, {40, 20}, {40, 40}, {20, 40}};
  std::vector<std::pair<double, double>> const b = {{60, 60}, {80, 60}, {80, 80}, {60, 80}};
  Pon(l, a);
  ASSERT_TRUE(l.Draw(dc_, 0, 0, 0, nullptr, true));
  EXPECT_EQ(lienzo_.At(30, 30), kAzul);
  EXPECT_EQ(lienzo_.At(70, 70), kBlanco);

  std::vector<std::pair<double, double>> ocho = a;
  ocho.insert(ocho.end(), b.begin(), b.end());
  Pon(l, ocho);
  ASSERT_TRUE(l.Draw(dc_, 0, 0, 0, nullptr, true));
  EXPECT_EQ(lienzo_.At(70, 70), kAzul);
  // The gap between the squares stays white, so the two groups are not joined into one shape of
  // eight points.
  EXPECT_EQ(lienzo_.At(50, 50), kBlanco);

  // An incomplete group is left out.
  lienzo_.Fill(kBlanco);
  // Six points make one whole group and two points that belong to none.
  ocho.resize(6);
  Pon(l, ocho);
  ASSERT_TRUE(l.Draw(dc_, 0, 0, 0, nullptr, true));
  EXPECT_EQ(lienzo_.At(30, 30), kAzul);
  EXPECT_EQ(lienzo_.At(70, 70), kBlanco);
}

TEST_F(PolilineaDibujoTest, SelectedAreaIsItsOutlineTwoPixelsWider) {
  TPolilineaCoords l;
  l.tipo = TPolilineaCoords::kArea;
  Estilo(l, 0, 0);
  Pon(l, {{40, 40}, {160, 40}, {160, 160}, {40, 160}, {40, 40}});

  ASSERT_TRUE(l.Draw(dc_, TPolilineaCoords::kModoNormal, 0, 0, nullptr, true));
  EXPECT_EQ(lienzo_.At(100, 100), kAzul);

  // Without thinning the fill comes with a 1-pixel outline.
  lienzo_.Fill(kBlanco);
  ASSERT_TRUE(l.Draw(dc_, TPolilineaCoords::kModoSinAclarar, 0, 0, nullptr, true));
  EXPECT_EQ(lienzo_.At(100, 100), kAzul);
  // The left edge is at column 40, so columns 30 to 50 cross it once and the count is the width of
  // the outline.
  EXPECT_EQ(Rojos(100, 30, 50), 1);

  lienzo_.Fill(kBlanco);
  ASSERT_TRUE(l.Draw(dc_, TPolilineaCoords::kModoSeleccionado, 0, 0, nullptr, true));
  // Selecting drops the fill altogether: the centre is white, and each edge grows from 1 pixel to
  // 3.
  EXPECT_EQ(lienzo_.At(100, 100), kBlanco);
  EXPECT_EQ(Rojos(100, 30, 50), 3);
  EXPECT_EQ(Rojos(100, 150, 170), 3);

  // Highlighted: the outline alone, 1 pixel, in the inverted line colour.
  lienzo_.Fill(kBlanco);
  ASSERT_TRUE(l.Draw(dc_, TPolilineaCoords::kModoResaltado, 0, 0, nullptr, true));
  EXPECT_EQ(lienzo_.At(100, 100), kBlanco);
  EXPECT_EQ(Rojos(100, 30, 50, kCian), 1);
  EXPECT_EQ(Rojos(100, 30, 50), 0);
}

TEST_F(PolilineaDibujoTest, AreaRingsLeaveHolesAndOpacityBlends) {
  TPolilineaCoords l;
  l.tipo = TPolilineaCoords::kArea;
  Estilo(l, 0, 0);
  // The outline takes the fill colour, so only blue, white and their blends can appear.
  l.estilo->color_linea = azul;
  Pon(l, {{40, 40}, {160, 40}, {160, 160}, {40, 160}, {40, 40}, {80, 80}, {120, 80}, {120, 120}, {80, 120}, {80, 80}});
  l.Build_Rings();
  ASSERT_NE(l.anillos, nullptr);
  ASSERT_EQ(l.anillos->n, 2);
  ASSERT_TRUE(l.Draw(dc_, TPolilineaCoords::kModoNormal, 0, 0, nullptr, true));
  // Pixel 60, 60 lies in the band between the rings and 100, 100 inside the inner one.
  EXPECT_EQ(lienzo_.At(60, 60), kAzul);
  EXPECT_EQ(lienzo_.At(100, 100), kBlanco);

  // Half opacity: the white shows through the fill.
  lienzo_.Fill(kBlanco);
  l.estilo->opacidad = 128;
  ASSERT_TRUE(l.Draw(dc_, TPolilineaCoords::kModoNormal, 0, 0, nullptr, true));
  uint16_t const mezcla = lienzo_.At(60, 60);
  EXPECT_NE(mezcla, kAzul);
  EXPECT_NE(mezcla, kBlanco);
  // Blue and white both have all five blue bits set, so any blend of them keeps 0x1F; only red and
  // green tell how much white shows through.
  EXPECT_EQ(mezcla & 0x1F, 0x1F);
  EXPECT_EQ(lienzo_.At(100, 100), kBlanco);

  // Ring counts that name more points than there are are not followed.
  int32_t const demasiados[] = {5, 50};
  l.anillos->Pon(2, demasiados, 1);
  lienzo_.Fill(kBlanco);
  // The counts ask for 55 points and the line has 10. Drawing still answers true, and the guard
  // around the buffer must be untouched.
  EXPECT_TRUE(l.Draw(dc_, TPolilineaCoords::kModoNormal, 0, 0, nullptr, true));
  EXPECT_TRUE(lienzo_.GuardaIntacta());
}

TEST_F(PolilineaDibujoTest, ThinningStepFollowsTheSegmentLengthInPixels) {
  struct Caso {
    int puntos;
    double paso_metros;
    float escala;
    int modo;
    int proyectados;
  };
  // 10000 points 0.098 pixels apart: every 20th; 9000 long segments: every 3rd (at most about 3000
  // points); selected and unthinned drawing take every point.
  Caso const casos[] = {
      {10000, 10.0, 0.0098f, TPolilineaCoords::kModoNormal, 500 + 1},
      {9000, 100.0, 1.0f, TPolilineaCoords::kModoNormal, 3000 + 1},
      {9000, 100.0, 1.0f, TPolilineaCoords::kModoSeleccionado, 9000},
      {9000, 100.0, 1.0f, TPolilineaCoords::kModoSinAclarar, 9000},
      {100, 100.0, 1.0f, TPolilineaCoords::kModoNormal, 100},
  };
  // Every 20th of 10000 points is 500, from 0 to 9980, and the last point is added so that the
  // line reaches its end: 501. Every 3rd of 9000 is 3000, plus the last. With 100 points spaced
  // 100 pixels apart nothing is skipped, so there is no extra one.
  for (Caso const& c : casos) {
    TPolilineaCoords l;
    Estilo(l, 0, 0);
    for (int i = 0; i < c.puntos; ++i) l.puntos.New_Item() = PuntoUTM(kX0 - 40000 + i * c.paso_metros, kY0);
    l.Update_Extent();
    dc_.Plano(kX0, kY0, c.escala);
    // The view is shared by all cases and its counter adds up, so it starts again from zero each
    // time.
    dc_.proyectados_3d = 0;
    ASSERT_TRUE(l.Draw(dc_, c.modo, 0, 0, nullptr, true));
    EXPECT_EQ(dc_.proyectados_3d, c.proyectados) << c.puntos << " points, mode " << c.modo;
  }
}

TEST_F(PolilineaDibujoTest, BarePointIsACrossAndASquareWithACircleWhenHighlighted) {
  TPolilineaCoords l;
  // No style and no label are set, which is what leaves the point bare.
  Pon(l, {{100, 100}});
  ASSERT_TRUE(l.Draw(dc_, TPolilineaCoords::kModoNormal, 0, 0, nullptr, true));
  EXPECT_EQ(lienzo_.At(91, 100), kNegro);
  EXPECT_EQ(lienzo_.At(109, 100), kNegro);
  EXPECT_EQ(lienzo_.At(100, 91), kNegro);
  EXPECT_EQ(lienzo_.At(102, 102), kNegro);
  EXPECT_EQ(lienzo_.At(98, 98), kNegro);
  // The square reaches 2 pixels from the centre along the diagonal and no further, while the cross
  // arms extend at least 9.
  EXPECT_EQ(lienzo_.At(103, 103), kBlanco);
  EXPECT_EQ(lienzo_.Cuenta(kRojo), 0);

  lienzo_.Fill(kBlanco);
  ASSERT_TRUE(l.Draw(dc_, TPolilineaCoords::kModoResaltado, 0, 0, nullptr, true));
  EXPECT_EQ(lienzo_.At(102, 102), kNegro);
  EXPECT_GT(lienzo_.Cuenta(kRojo), 10);
  for (int y = 0; y < kLado; ++y) {
    for (int x = 0; x < kLado; ++x) {
      if (lienzo_.At(x, y) != kRojo) continue;
      // The circle is a ring of radius about 5. The square's corner is only 2.8 pixels from the
      // centre, so the two do not overlap.
      double const r = std::hypot(x - 100.0, y - 100.0);
      EXPECT_TRUE(r > 3.5 && r < 6.5) << x << "," << y;
    }
  }
}

TEST_F(PolilineaDibujoTest, ElementSlotSelectsOnBitOneAndHighlightsOnBitTwo) {
  TPolilineaCoords l;
  Estilo(l, 0, 0);
  Pon(l, {{20, 100}, {180, 100}});
  // Counts the pixels of one colour across the line at column 100, which is its width since the
  // line is horizontal.
  auto ancho = [&](uint16_t color) {
    int n = 0;
    for (int y = 90; y <= 110; ++y) n += lienzo_.At(100, y) == color;
    return n;
  };
  l.Pinta_Elemento(dc_, 0, TTemps64_UTC(), nullptr);
  EXPECT_EQ(ancho(kRojo), 1);
  lienzo_.Fill(kBlanco);
  l.Pinta_Elemento(dc_, 2, TTemps64_UTC(), nullptr);
  EXPECT_EQ(ancho(kCian), 1);
  lienzo_.Fill(kBlanco);
  l.Pinta_Elemento(dc_, 3, TTemps64_UTC(), nullptr);
  // With both bits set, selection wins: 3 pixels in the line's own colour and none in the inverted
  // one.
  EXPECT_EQ(ancho(kRojo), 3);
  EXPECT_EQ(ancho(kCian), 0);
}

TEST_F(PolilineaDibujoTest, LabelBelowEightPixelsDrawsNeitherLabelNorCross) {
  TPolilineaCoords l;
  Pon(l, {{100, 100}});
  l.nom = "Puig";
  l.etiqueta = new TEtiquetaPolilinea;
  // 79 m x 0.0625 px/m x 1.6 = 7.9 pixels.
  l.etiqueta->tamanyo = 79;
  // The point is at the centre of the view, so it stays on pixel 100, 100 at this scale too.
  dc_.Plano(kX0, kY0, 0.0625f);
  ASSERT_TRUE(l.Draw(dc_, TPolilineaCoords::kModoNormal, 0, 0, nullptr, true));
  EXPECT_EQ(NoBlancos(), 0);

  // 8 pixels: the label, above the point, and no cross.
  l.etiqueta->tamanyo = 80;
  ASSERT_TRUE(l.Draw(dc_, TPolilineaCoords::kModoNormal, 0, 0, nullptr, true));
  EXPECT_GT(NoBlancos(), 0);
  // These two pixels are on the lower and right arms of the cross, away from the label above the
  // point, so white here means that no cross was drawn.
  EXPECT_EQ(lienzo_.At(100, 108), kBlanco);
  EXPECT_EQ(lienzo_.At(108, 100), kBlanco);

  // A layer that does not label its points gets the cross in normal drawing, the label when selected.
  TCapaPolilineas capa(nullptr, 0);
  capa.valor_dibujo = 0;
  l.capa = &capa;
  lienzo_.Fill(kBlanco);
  ASSERT_TRUE(l.Draw(dc_, TPolilineaCoords::kModoNormal, 0, 0, nullptr, true));
  EXPECT_EQ(lienzo_.At(100, 108), kNegro);
  lienzo_.Fill(kBlanco);
  // Selection overrides the layer's setting, so the label comes back and the cross goes.
  ASSERT_TRUE(l.Draw(dc_, TPolilineaCoords::kModoSeleccionado, 0, 0, nullptr, true));
  EXPECT_EQ(lienzo_.At(100, 108), kBlanco);
  EXPECT_GT(NoBlancos(), 0);
}

TEST_F(PolilineaDibujoTest, LayerStyleCompletesTheOwnStyle) {
  TCapasPolilineas capas(nullptr, 0);
  auto* capa = new TCapaPolilineas(&capas, 0);
  capas.capas.Insert(capa);
  capa->estilo_dia.color_pluma = rojo.color;
  // Day and night styles are given the same colour and width, so the result does not depend on
  // which of them the view uses.
  capa->estilo_noche = capa->estilo_dia;
  capa->estilo_dia.ancho_pluma = 3;
  capa->estilo_noche.ancho_pluma = 3;
  TPolilineaCoords l;
  l.capa = capa;
  // The line has no style of its own, so both the red and the 3 pixels can only come from the
  // layer.
  Pon(l, {{20, 100}, {180, 100}});
  ASSERT_TRUE(l.Draw(dc_, TPolilineaCoords::kModoNormal, 0, 0, nullptr, true));
  EXPECT_EQ(lienzo_.At(100, 100), kRojo);
  int ancho = 0;
  for (int y = 90; y <= 110; ++y) ancho += lienzo_.At(100, y) == kRojo;
  EXPECT_EQ(ancho, 3);
}

TEST_F(PolilineaDibujoTest, ArrowModeFillsTheLastFourScreenPoints) {
  TPolilineaCoords l;
  Estilo(l, 0, 0);
  // The shaft runs from column 20 to 120; the last four points are the head, with its tip at
  // column 160. Pixel 130, 100 is inside the head but on none of its edges, so only a fill can
  // colour it.
  Pon(l, {{20, 100}, {120, 100}, {120, 60}, {160, 100}, {120, 140}});
  ASSERT_TRUE(l.Draw(dc_, TPolilineaCoords::kModoFlecha, 0, 0, nullptr, true));
  EXPECT_EQ(lienzo_.At(130, 100), kRojo);
  lienzo_.Fill(kBlanco);
  ASSERT_TRUE(l.Draw(dc_, TPolilineaCoords::kModoNormal, 0, 0, nullptr, true));
  EXPECT_EQ(lienzo_.At(130, 100), kBlanco);
}

TEST_F(PolilineaDibujoTest, TiltedViewClipsAtTwiceTheClientHeightAndWidensPerRow) {
  // A camera 300 m south of the centre looking north, 30 degrees down.
  dc_.Inclinada(kX0, kY0, 300.0, 0.5236, 1.0f);
  dc_.row_scale_a = 0.05f;
  dc_.row_scale_b = 0.0f;
  TPolilineaCoords l;
  Estilo(l, 0, 0);
  l.estilo->ancho = 5.0f;
  // From far behind the eye to far ahead of it.
  l.puntos.New_Item() = PuntoUTM(kX0, kY0 - 3000);
  l.puntos.New_Item() = PuntoUTM(kX0, kY0 - 400);
  l.puntos.New_Item() = PuntoUTM(kX0, kY0);
  l.puntos.New_Item() = PuntoUTM(kX0, kY0 + 2000);
  l.Update_Extent();
  ASSERT_TRUE(l.Draw(dc_, TPolilineaCoords::kModoNormal, 0, 0, nullptr, true));
  // The buffer still holds the screen points of the drawing just made. Their rows may not pass
  // 400, twice the client height of 200.
  TPointIG const* pts = dc_.SetBufferPoints(0);
  for (int i = 0; i < 4; ++i) EXPECT_LE(pts[i].y, 2 * kLado) << i;
  auto ancho_fila = [&](int y) {
    // A negative first column means that the row has no red, which counts as width 0.
    auto const [a, b] = lienzo_.Extension(y, kRojo);
    return a < 0 ? 0 : b - a + 1;
  };
  int const abajo = ancho_fila(kLado - 10);
  int const arriba = ancho_fila(dc_.horizon_row + 20);
  EXPECT_GT(arriba, 0);
  EXPECT_GT(abajo, arriba + 10);
  // 5 m at 0.05 x row pixels per metre.
  EXPECT_NEAR(abajo, 5.0 * 0.05 * (kLado - 10), 3.0);
}

TEST_F(PolilineaDibujoTest, OpenGLGetsTheArraysAndCountsOneDrawing) {
  // The fixture's destructor deletes this driver, so the test must not.
  dc_.driver = new RecordingDriver(&log_);
  dc_.opengl_active = true;
  dc_.mode = 2;
  // Gives the recorded calls that start with the prefix, in the order they were made, so back() is
  // the latest one.
  auto ultimos = [&](char const* prefijo) {
    std::vector<std::string> v;
    for (auto const& s : log_)
      if (s.rfind(prefijo, 0) == 0) v.push_back(s);
    return v;
  };
  // Column 20 is 80 m west of the centre, so x0 is 499920. In the same way pixel 60, 60 is 499960,
  // 10040.
  std::string const x0 = std::to_string(static_cast<int>(kX0 - 80));

  TPolilineaCoords linea;
  Estilo(linea, 0, 0);
  Pon(linea, {{20, 100}, {60, 100}, {60, 60}});
  int const antes = dc_.primitive_counter;
  ASSERT_TRUE(linea.Draw(dc_, TPolilineaCoords::kModoNormal, 0, 0, nullptr, true));
  // The counter rises by one for the whole polyline, not for each of its segments.
  EXPECT_EQ(dc_.primitive_counter, antes + 1);
  ASSERT_EQ(ultimos("FloatArray").size(), 1u);
  EXPECT_TRUE(Parecidos(ultimos("FloatArray")[0], "FloatArray 3 " + x0 + ",10000,0 499960,10000,0 499960,10040,0"));
  EXPECT_EQ(ultimos("SetColor").back(), "SetColor " + std::to_string(rojo.color));

  // The arrow: the strip lifted by 1, then its last four vertices as a fan.
  log_.clear();
  Pon(linea, {{20, 100}, {60, 100}, {60, 60}, {80, 100}, {60, 140}});
  ASSERT_TRUE(linea.Draw(dc_, TPolilineaCoords::kModoFlecha, 0, 0, nullptr, true));
  auto arrays = ultimos("FloatArray");
  ASSERT_EQ(arrays.size(), 2u);
  EXPECT_TRUE(Parecidos(arrays[0], "FloatArray 3 " + x0 +
                                       ",10000,1 499960,10000,1 499960,10040,1 499980,10000,1 499960,9960,1"));
  // The fan starts at the second of the five points, where the shaft meets the head, and keeps the
  // height of 1 that the strip was given.
  EXPECT_TRUE(Parecidos(arrays[1], "FloatArray 6 499960,10000,1 499960,10040,1 499980,10000,1 499960,9960,1"));

  // Quadrilaterals: each complete group its own fan, under the fill colour.
  log_.clear();
  TPolilineaCoords cuadros;
  cuadros.tipo = TPolilineaCoords::kCuadrilateros;
  Estilo(cuadros, 0, 0);
  // Nine points make two groups of four; the ninth appears in no array.
  Pon(cuadros, {{20, 20}, {40, 20}, {40, 40}, {20, 40}, {60, 60}, {80, 60}, {80, 80}, {60, 80}, {90, 90}});
  ASSERT_TRUE(cuadros.Draw(dc_, TPolilineaCoords::kModoNormal, 0, 0, nullptr, true));
  arrays = ultimos("FloatArray");
  ASSERT_EQ(arrays.size(), 2u);
  EXPECT_TRUE(Parecidos(arrays[1], "FloatArray 6 499960,10040,0 499980,10040,0 499980,10020,0 499960,10020,0"));
  EXPECT_EQ(ultimos("SetColor").back(), "SetColor " + std::to_string(azul.color));
  EXPECT_EQ(ultimos("SetLineWidth").back(), "SetLineWidth 1");

  // Another closed polyline: one polygon over every vertex.
  log_.clear();
  TPolilineaCoords area;
  area.tipo = TPolilineaCoords::kArea;
  Estilo(area, 0, 0);
  Pon(area, {{20, 20}, {180, 20}, {100, 60}, {180, 180}, {20, 180}, {20, 20}});
  ASSERT_TRUE(area.Draw(dc_, TPolilineaCoords::kModoNormal, 0, 0, nullptr, true));
  // An area goes out through the polygon call, with two coordinates per vertex, and no vertex
  // array is sent for it.
  EXPECT_TRUE(ultimos("FloatArray").empty());
  ASSERT_EQ(ultimos("Polygon").size(), 1u);
  EXPECT_TRUE(Parecidos(ultimos("Polygon")[0], "Polygon " + x0 + ",10080 500080,10080 500000,10040 500080,9920 " +
                                                  x0 + ",9920 " + x0 + ",10080"));
}

TEST_F(PolilineaDibujoTest, DrawingAndHitTestingLeaveThePointsAsStored) {
  TPolilineaCoords l;
  l.tipo = TPolilineaCoords::kLineaCerrada;
  Estilo(l, 0, 0);
  Pon(l, {{20, 20}, {180, 20}, {180, 180}});
  // An implausible point in the middle.
  l.puntos.Insert(new TPuntoCoord(geo_test::Punto(0, 0)), 1);
  std::string const ruta = quorv_test::TempDir() + "/dibujada.bin";
  // Compares the whole binary form, not just the positions, so a change to anything that is
  // written shows up.
  auto forma = [&]() {
    TFicheroZKV f;
    EXPECT_TRUE(f.Abre(quorv_test::Nombre(ruta), FZKV_WRITE | FZKV_BINARY));
    EXPECT_TRUE(l.Write_Binary(f, true));
    EXPECT_TRUE(f.Cierra());
    return quorv_test::ReadFileBytes(ruta);
  };
  std::string const antes = forma();
  for (int modo : {0, 1, 2, 23, 24, 25}) EXPECT_TRUE(l.Draw(dc_, modo, 0, 0, nullptr, true)) << modo;
  TVectorHitQuery q;
  // The query has to carry the projection of the view.
  q.id_proyeccion = dc_.GetProjectionId();
  q.flags = TVectorHitQuery::kVertices | TVectorHitQuery::kSegmentos | TVectorHitQuery::kDistanciaRecorrida;
  q.tolerancia_metros = 50.0f;
  // Row 22 is 2 m below the edge along row 20, well within the tolerance of 50 m.
  EXPECT_TRUE(l.Nearest_Point(Px(100, 22), q));
  // Three points and the inserted one: closing the line must not store a repeated first point.
  EXPECT_EQ(l.puntos.Count(), 4);
  EXPECT_EQ(forma(), antes);
}

TEST_F(PolilineaDibujoTest, NothingToDrawAnswersFalse) {
  TPolilineaCoords vacia;
  EXPECT_FALSE(vacia.Draw(dc_, 0, 0, 0, nullptr, true));

  TPolilineaCoords l;
  Estilo(l, 0, 0);
  Pon(l, {{20, 100}, {180, 100}});
  l.flags &= ~TElementoGPS::kFlagVisible;
  EXPECT_FALSE(l.Draw(dc_, 0, 0, 0, nullptr, true));
  l.flags |= TElementoGPS::kFlagVisible;

  // Hidden beyond 1 m per pixel: at 2 m per pixel only the modes other than normal draw.
  l.estilo->escala_maxima = 1.0f;
  dc_.Plano(kX0, kY0, 0.5f);
  EXPECT_FALSE(l.Visible_At_Scale(dc_));
  EXPECT_FALSE(l.Draw(dc_, TPolilineaCoords::kModoNormal, 0, 0, nullptr, true));
  EXPECT_TRUE(l.Draw(dc_, TPolilineaCoords::kModoSeleccionado, 0, 0, nullptr, true));
  dc_.escala = 1e-9f;
  // A limit of 0 means no limit, as the check at normal scale below shows, so what hides the line
  // here is the tiny scale itself.
  l.estilo->escala_maxima = 0.0f;
  EXPECT_FALSE(l.Visible_At_Scale(dc_));

  // A view without a projection cannot place the points.
  dc_.Plano(kX0, kY0, 1.0f);
  // The line counts as visible again, so the refusal that follows comes from the deleted
  // projection and not from the scale.
  EXPECT_TRUE(l.Visible_At_Scale(dc_));
  dc_.DeleteProjection();
  lienzo_.Fill(kBlanco);
  EXPECT_FALSE(l.Draw(dc_, 0, 0, 0, nullptr, true));
  // Answering false goes with leaving the buffer untouched, not with a partial drawing.
  EXPECT_EQ(NoBlancos(), 0);
}

}  // namespace
