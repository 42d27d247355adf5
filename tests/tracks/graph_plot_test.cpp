/*
 * Exercises the graph plotter at two levels: static calls for steps, ranges and tick labels, and
 * whole paintings into an in-memory bitmap. Track() builds a synthetic track, a TGraphPlot is
 * constructed on it, Pinta() paints it, and At() and Cuenta() read pixels back beside the scales
 * and counters the plotter leaves in its fields. Settings live in the process-wide
 * TConfig::Global(), so a test changes them before it constructs the plotter. The kind of x axis
 * is set on the plotter between construction and painting. Expected positions are derived from the
 * plotter's own text height and margins, not from fixed pixel numbers.
 */
#include "engine/tracks/graph_plot.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/elements/campo_registrado.h"
#include "engine/facade/config.h"
#include "engine/graphics/imagen_ig.h"
#include "engine/tracks/vol_gps.h"
#include "tests/geo/entorno_geo.h"
#include "tests/support/test_env.h"

#include <filesystem>

namespace {

using geo_test::Punto;

constexpr double kT0 = 1714558830.0;  // 2024-05-01 10:20:30 UTC
// The expected colours go through the same 16-bit reduction as the pixels At() returns, so an
// equality test is not upset by the bits that 565 drops.
uint16_t const kPerfil = TColorIG(0x39628C).Col16bits_565();
uint16_t const kBlanco = TColorIG(0xFFFFFF).Col16bits_565();
uint16_t const kNegro = TColorIG(0, 0, 0).Col16bits_565();

// n points going north, one every `paso` seconds, at 100 m apart, altitudes from `alt`.
std::unique_ptr<TVolGPS> Track(int n, double paso, std::vector<float> const& alt, double t0 = kT0) {
  auto t = std::make_unique<TVolGPS>();
  t->zona_propia = true;
  t->zona_horaria = 0.0;
  for (int k = 0; k < n; ++k) {
    TPuntVol& p = t->puntos.New_Item();
    // 0.0009 degrees of latitude is about 100 m at some 111 km to the degree, so 11 points make a
    // line of about 1000 m.
    p.posicion = Punto(2.0, 41.0 + k * 0.0009);
    // The altitude list repeats along the track: {100, 300} over 21 points zigzags, with the even
    // points at 100. An empty list gives 0 throughout.
    p.posicion.altitud = alt.empty() ? 0.0f : alt[static_cast<size_t>(k) % alt.size()];
    // A step of 0 leaves the times at 0, which is how a test gets a track without times. Otherwise
    // n points last (n - 1) * paso seconds: 11 points at 60 s last 600 s.
    p.tiempo = paso > 0 ? t0 + k * paso : 0.0;
  }
  // The points were filled in place, so the flag is raised before the recalculation; the tests
  // read lengths and distances from the track straight afterwards.
  t->recalcular = true;
  t->Recalculate(true);
  return t;
}

// Fixture that brings five global settings to known values before a test and writes fixed values
// back after it. TearDown does not restore what stood there before, and a test that changes some
// other global has to put it back itself.
class Plotter : public geo_test::ConDatums {
 protected:
  void SetUp() override {
    ConDatums::SetUp();
    TConfig& c = TConfig::Global();
    // Without the gradient the area under the curve has one flat colour, which lets the tests
    // compare pixels with kPerfil exactly.
    c.Graficas_Gradient = 0;
    c.Graficas_Autosize = 1;
    c.ParamX_Graficas = 1;
    // A comma-separated list of field numbers that ends in a comma; "6," gives one curve and
    // "6,3,11," gives three in that order.
    c.Graficas_Campos = "6,";
    c.Graficas_Estilo = 0;
  }
  void TearDown() override {
    TConfig& c = TConfig::Global();
    c.Graficas_Gradient = 1;
    c.Graficas_Autosize = 1;
    c.ParamX_Graficas = -1;
    c.Graficas_Campos = "6,";
    c.Graficas_Estilo = 0;
    ConDatums::TearDown();
  }
  // Paints the plotter into a w x h bitmap filled white, in style `estilo`.
  void Pinta(TGraphPlot& g, int w, int h, int estilo = 3) {
    ASSERT_TRUE(dib_.Crea(w, h));
    g.dc.BeginPaint(dib_);
    // Pen and brush are both white, so the border of the rectangle is white too and whatever is
    // not white afterwards was drawn by the plotter.
    g.dc.SetPen(TColorIG(0xFFFFFF), 1, 0);
    g.dc.SetBrush(TColorIG(0xFFFFFF), 0);
    g.dc.Rectangle(TRectIG(0, 0, w, h));
    g.dc.SetFont("Arial", 11, 0, 0, 0, 400, false, false, 1.0f);
    // Set after construction, so this replaces the style the constructor chose. A test of style 4
    // therefore has to pass 4 here, whatever Graficas_Estilo says.
    g.estilo = estilo;
    g.Paint(TRectIG(0, 0, w, h));
    g.dc.EndPaint();
  }
  uint16_t At(int x, int y) const { return dib_.GetPixel(x, y).Col16bits_565(); }
  // Counts pixels of colour c in a half-open rectangle: column x1 and row y1 are outside, so (0,
  // 0, w, h) covers the whole bitmap.
  int Cuenta(uint16_t c, int x0, int y0, int x1, int y1) const {
    int n = 0;
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) n += At(x, y) == c;
    return n;
  }
  TDibIGrasterizable dib_;
};

TEST(GraphPlotArithmetic, NiceStepsRangesAndDefaults) {
  // The expected step is the first of 1, 2 or 5 times a power of ten that is not below the value:
  // 150 gives 200 and 300 gives 500. Anything below 1, zero and negatives included, gives 1.
  struct {
    double v, paso;
  } const pasos[] = {{0.5, 1}, {1, 1}, {2, 2}, {5, 5}, {7, 10}, {150, 200}, {300, 500}, {0, 1}, {-4, 1}};
  for (auto const& c : pasos) EXPECT_DOUBLE_EQ(TGraphPlot::Nice_Step(c.v), c.paso) << c.v;

  // Bounds go outwards to multiples of the step: 23 to 147 by 10 gives 20 to 150. The upper bound
  // moves on even from an exact multiple, 12 by 1 giving 13, so 0 to 0 still gets a width of one
  // step. A negative lower bound does the same, -3 giving -4. 1e15 is held to 1e12, where
  // neighbouring floats are 65536 apart, so the added 100 vanishes and both bounds are expected
  // equal.
  struct {
    double mn, mx;
    float step, rmin, rmax;
  } const rangos[] = {{23, 147, 10, 20, 150}, {-3, 12, 1, -4, 13}, {0, 0, 100, 0, 100}, {1e15, 1e15, 100, 1e12f, 1e12f + 100}};
  for (auto const& c : rangos) {
    float a = 0, b = 0;
    TGraphPlot::Redondea_Rango(c.mn, c.mx, c.step, a, b);
    EXPECT_FLOAT_EQ(a, c.rmin) << c.mn;
    EXPECT_FLOAT_EQ(b, c.rmax) << c.mx;
  }

  // Factor and step a curve starts with, by field number. Other tests lean on two rows: the step
  // of 100 of field 6 fixes the altitude ranges, and the factor 70 of field 11 is looked for again
  // in ConstructionBySettings.
  struct {
    TEnumCampo campo;
    float factor, step;
  } const defectos[] = {{3, 20, 1},  {4, 20, 1},  {8, 20, 1},  {9, 15, 15},  {10, 40, 1},
                        {31, 40, 1}, {60, 40, 1}, {11, 70, 10}, {6, 1, 100}, {12, 1, 100}};
  for (auto const& c : defectos) {
    float f = 0, s = 0;
    TVisualizacionY::Defectos(c.campo, f, s);
    EXPECT_EQ(f, c.factor) << c.campo;
    EXPECT_EQ(s, c.step) << c.campo;
  }
}

TEST(GraphPlotTimeAxis, TickTableRoundingAndLabels) {
  // 320 pixels over 2 hours: 10 ticks of 720 s.
  int32_t const ticks = std::max(1, 320 / 32);
  EXPECT_EQ(ticks, 10);
  // 7200 / 10 is 720 s for a tick, which lies between the table's 600 and 1800, so the longer step
  // is taken.
  TTablaPasoTiempo f = TGraphPlot::Paso_Tiempo(7200.0 / ticks);
  EXPECT_EQ(f.paso, 1800);
  EXPECT_EQ(f.marca, 86400);

  // The step chosen is the first one longer than the seconds per tick: 299 gives 300, while
  // 2592000, itself a step, already moves on to 31536000. Steps of a day or more have a mark of 0.
  struct {
    double spt, paso, marca;
  } const filas[] = {{0.5, 1, 60},         {4, 5, 60},         {59, 60, 3600},     {299, 300, 3600},
                     {599, 600, 3600},     {1799, 1800, 86400}, {3599, 3600, 86400}, {86399, 86400, 0},
                     {2591999, 2592000, 0}, {2592000, 31536000, 0}};
  for (auto const& c : filas) {
    f = TGraphPlot::Paso_Tiempo(c.spt);
    EXPECT_EQ(f.paso, c.paso) << c.spt;
    EXPECT_EQ(f.marca, c.marca) << c.spt;
  }

  // The first tick in local time: at or before the start, on the unit the step asks for.
  double const t = kT0 + 86400.0 * 40 + 3 * 3600 + 17 * 60 + 43.6;
  // The start is 10 June 2024, 13:38:13.6 UTC, where no field stands on a round value by chance.
  // The flags name the fields that rounding has to bring to one: a step of 3600 clears minutes and
  // seconds and leaves the hour free, while 300 asks for a minute that is a multiple of 5.
  struct {
    double paso;
    bool mes_1, dia_1, medianoche, hora, min5, min, seg5;
  } const redondeos[] = {
      {31536000, true, true, true, true, true, true, true}, {2592000, false, true, true, true, true, true, true},
      {86400, false, false, true, true, true, true, true},  {3600, false, false, false, true, true, true, true},
      {300, false, false, false, false, true, true, true},  {60, false, false, false, false, false, true, true},
      {5, false, false, false, false, false, false, true},
  };
  for (auto const& c : redondeos) {
    double const r = TGraphPlot::Primer_Tick(t, c.paso);
    TTemps u;
    u.Set_Unix_Seconds(r);
    // The fields are read in local time because the rounding is done there; a local midnight read
    // as UTC would be off by the zone.
    TTempsLocal l(u);
    EXPECT_LE(r, t) << c.paso;
    // The .6 of the start has to go even for the shortest step: with 5 s, 13.6 comes down to 10.
    EXPECT_EQ(l.seconds, std::floor(l.seconds)) << c.paso;
    if (c.mes_1) { EXPECT_EQ(l.month, 1) << c.paso; }
    if (c.dia_1) { EXPECT_EQ(l.day, 1) << c.paso; }
    if (c.medianoche) { EXPECT_EQ(l.hour, 0) << c.paso; }
    if (c.hora) { EXPECT_EQ(l.minute, 0) << c.paso; }
    if (c.min5) { EXPECT_EQ(l.minute % 5, 0) << c.paso; }
    if (c.min) { EXPECT_EQ(static_cast<int>(l.seconds), 0) << c.paso; }
    if (c.seg5) { EXPECT_EQ(static_cast<int>(l.seconds) % 5, 0) << c.paso; }
    // Nothing rounded further than the step's unit: within a year of the start.
    EXPECT_LT(t - r, 366.0 * 86400) << c.paso;
  }

  TTemps u;
  u.Set_Unix_Seconds(t);
  // The expected texts are built from the same local conversion, so the test holds in whatever
  // zone the machine is set to.
  TTempsLocal l(u);
  char b[64];
  // A label shows the unit its step counts in, from the year down to the second. The marked flag
  // adds the unit letter, as in "13h" against "13".
  struct {
    double paso;
    bool marcado;
    std::string texto;
  } etiquetas[] = {
      {31536000, false, std::to_string(l.year)},
      {2592000, false, std::to_string(l.month) + "-" + std::to_string(l.year)},
      {86400, false, ""},
      {3600, true, std::to_string(l.hour) + "h"},
      {3600, false, std::to_string(l.hour)},
      {300, true, std::to_string(l.minute) + "m"},
      {5, false, std::to_string(static_cast<int>(l.seconds))},
  };
  // A daily step is labelled day, month and two-digit year, padded with zeros, such as 10-06-24.
  std::snprintf(b, sizeof(b), "%02d-%02d-%02d", l.day, l.month, l.year % 100);
  // Index 2 is the row of step 86400, left blank in the table; a row added above it shifts this
  // index.
  etiquetas[2].texto = b;
  for (auto const& c : etiquetas) {
    DString s;
    TGraphPlot::Etiqueta_Tiempo(t, c.paso, c.marcado, s);
    EXPECT_EQ(std::string(s.c_str()), c.texto) << c.paso;
  }
}

TEST_F(Plotter, XRangeOfEachKindWithAndWithoutAVisibleRange) {
  auto t = Track(11, 60.0, {100});
  float const largo = t->Total_Length();
  ASSERT_GT(largo, 900.0f);
  // With points 60 s apart, 120 s and 480 s fall exactly on points 2 and 8. That is why the
  // distance case below uses those two points and the time case expects 360 s.
  double const visible[2] = {kT0 + 120.0, kT0 + 480.0};
  struct {
    int32_t tipo;
    bool con_rango;
    float origen, span;
  } const casos[] = {
      {1, false, 0.0f, largo},
      {1, true, t->Distance_At_Point(2), t->Distance_At_Point(8) - t->Distance_At_Point(2)},
      {0, false, 0.0f, 600.0f},
      {0, true, 0.0f, 360.0f},
  };
  for (auto const& c : casos) {
    TGraphPlot g(t.get(), nullptr, true);
    g.eje_x.tipo = c.tipo;
    // The plotter takes a bare pointer to the two times, so the array is declared outside the loop
    // and outlives the plotter. Null stands for the whole track.
    g.rango_visible = c.con_rango ? visible : nullptr;
    g.Calcula_Rango_X();
    EXPECT_NEAR(g.eje_x.origen, c.origen, 0.5) << c.tipo << c.con_rango;
    EXPECT_NEAR(g.eje_x.span, c.span, 0.5) << c.tipo << c.con_rango;
    if (c.tipo == 0) { EXPECT_TRUE(g.eje_x.reloj); }
  }
  // Another field on x: its range over the line, from 0.
  TGraphPlot g(t.get(), nullptr, false, 6);
  // A field number as the fourth argument makes the constructor choose x kind 2; nothing has to be
  // set afterwards.
  EXPECT_EQ(g.eje_x.tipo, 2);
  auto rampa = Track(5, 60.0, {100, 150, 200, 250, 300});
  TGraphPlot h(rampa.get(), nullptr, false, 6);
  h.Calcula_Rango_X();
  EXPECT_NEAR(h.eje_x.span, 200.0f, 0.01);
  // From the field's minimum, so that the points stand inside the drawing.
  EXPECT_EQ(h.eje_x.origen, 100.0f);
  // Positions on x are relative to the origin, so the altitudes 100 and 300 come out as 0 and 200.
  EXPECT_DOUBLE_EQ(h.Valor_X(*rampa, 0), 0.0);
  EXPECT_DOUBLE_EQ(h.Valor_X(*rampa, 4), 200.0);
  // A negative x kind in the settings is stored back as time.
  TConfig::Global().ParamX_Graficas = -1;
  TGraphPlot k(t.get(), nullptr, true);
  // The constructor does the correction itself: no range is calculated and nothing is painted
  // before the check.
  EXPECT_EQ(k.eje_x.tipo, 0);
  EXPECT_EQ(static_cast<int>(TConfig::Global().ParamX_Graficas), 0);
}

TEST_F(Plotter, CurveRangesAndTheSingleCurveMerge) {
  auto t = Track(6, 60.0, {123, 180, 250, 310, 290, 140});
  TGraphPlot g(t.get(), nullptr, true);
  ASSERT_EQ(g.curvas.Count(), 1);
  EXPECT_TRUE(g.una_curva);
  EXPECT_EQ(g.curvas[0].campo, 6);
  g.Calcula_Rangos_Curvas();
  // Field 6 has a step of 100, so the lowest altitude, 123, goes down to 100 and the highest, 310,
  // up to 400.
  EXPECT_FLOAT_EQ(g.curvas[0].minimo, 100.0f);
  EXPECT_FLOAT_EQ(g.curvas[0].maximo, 400.0f);

  // A second curve of the same magnitude shares the range; one of another magnitude keeps its own.
  TEnumCampo otro_misma = -1, otro_distinta = -1;
  // The partner fields are found through Magnitud_Campo and the first match is kept. If no
  // candidate shares the magnitude of field 6, the value stays -1 and the sharing part is skipped;
  // a field of another magnitude is required.
  for (TEnumCampo c : {12, 5, 7, 13, 14}) {
    if (otro_misma < 0 && Magnitud_Campo(c) == Magnitud_Campo(6)) otro_misma = c;
  }
  for (TEnumCampo c : {3, 4, 8, 9}) {
    if (otro_distinta < 0 && Magnitud_Campo(c) != Magnitud_Campo(6)) otro_distinta = c;
  }
  ASSERT_GE(otro_distinta, 0);
  g.curvas.Insert(new TVisualizacionY(otro_distinta, g));
  g.Calcula_Rangos_Curvas();
  EXPECT_FLOAT_EQ(g.curvas[0].minimo, 100.0f);
  // The curve may have no range on this track, and then there is no maximum worth comparing.
  if (g.curvas[1].con_rango) { EXPECT_NE(g.curvas[1].maximo, 400.0f); }
  if (otro_misma >= 0) {
    // The curve of the other magnitude leaves first, so the new one takes index 1 and the pair
    // alone decides the common range.
    g.curvas.Delete_At(1);
    auto* c = new TVisualizacionY(otro_misma, g);
    g.curvas.Insert(c);
    g.Calcula_Rangos_Curvas();
    if (c->con_rango) {
      EXPECT_EQ(c->minimo, g.curvas[0].minimo);
      EXPECT_EQ(c->maximo, g.curvas[0].maximo);
    }
  }
  // A field no line has a range of: the range 0 to one step, and nothing drawn.
  TVolGPS vacio;
  TGraphPlot v(&vacio, nullptr, true);
  v.Calcula_Rangos_Curvas();
  EXPECT_FALSE(v.curvas[0].con_rango);
  EXPECT_EQ(v.curvas[0].minimo, 0.0f);
  EXPECT_EQ(v.curvas[0].maximo, v.curvas[0].step);
}

TEST_F(Plotter, FrameLayoutAtTwoHundredBySixty) {
  auto t = Track(21, 60.0, {100, 140, 180, 220, 260, 300, 260, 220, 180, 140, 120});
  TGraphPlot g(t.get(), nullptr, true);
  g.eje_x.tipo = 1;
  Pinta(g, 200, 60);
  // 200 by 60 keeps the full frame with axes; the formulas below hold just for that layout.
  ASSERT_FALSE(g.compacto);
  // The Part's formulas for the scales.
  float const top = g.alto_texto / 2.0f + 2.0f;
  // The curve gets what the top margin and the bottom band leave over. With a text height of 10
  // that is 60 - 13 - 7 = 40 pixels.
  float const banda = g.alto_texto * 1.1f + 2.0f;
  float const util_h = 60 - banda - top;
  EXPECT_NEAR(g.dc.scale_y, util_h / (g.curvas[0].factor * g.curvas[0].span), 1e-5);
  // The 6 is the right-hand gap of frame mode. The 1 added to the span keeps the divisor above
  // zero for a line whose points share one x.
  EXPECT_NEAR(g.dc.scale_x, (200 - g.margen_izq - 6.0f) / (g.eje_x.span + 1.0f), 1e-5);
  // The left margin turned into graph units, so that scrolling by it puts x = 0 just right of the
  // labels.
  EXPECT_NEAR(g.scroll_h, g.margen_izq / g.dc.scale_x, 1e-3);
  // Under the curve the profile colour, above it the background.
  for (int i = 1; i < 20; ++i) {
    int const x = g.PositionToScreenX(t->Distance_At_Point(i));
    int const y = g.ValueToScreenY(t->puntos[i].posicion.altitud);
    ASSERT_GT(x, 0);
    ASSERT_LT(x, 200);
    // Screen y grows downwards, so y + 2 lies under the curve. Point 11 is back at 100, the bottom
    // of the range, and has no fill below it to test, hence the condition.
    if (g.ValueToScreenY(g.curvas[0].minimo) - y >= 3) { EXPECT_EQ(At(x, y + 2), kPerfil) << i; }
    EXPECT_EQ(At(x, y - 4), kBlanco) << i;
  }
  // The axis: black pixels in the column of the axis.
  int const xa = static_cast<int>(g.curvas[0].ancho_etiquetas);
  // Two columns are counted because the label width is cut to a whole pixel and the axis may fall
  // on either side.
  EXPECT_GT(Cuenta(kNegro, xa - 1, 0, xa + 1, 60), 10);

  // Without autosize both scales are the fixed one.
  TConfig::Global().Graficas_Autosize = 0;
  TGraphPlot s(t.get(), nullptr, false);
  Pinta(s, 200, 60, 0);
  // 0.25 is the fixed_scale a new IDCgraficas starts with, and it is exact in a float, so plain
  // equality will do.
  EXPECT_EQ(s.dc.scale_x, 0.25f);
  EXPECT_EQ(s.dc.scale_y, 0.25f);
}

TEST_F(Plotter, CompactLayoutDrawsNoAxes) {
  auto t = Track(21, 60.0, {100, 300});
  // Compact needs both a width over 200 and a height under 45; the second and third cases miss one
  // of the two by a single pixel.
  struct {
    int w, h;
    bool compacto;
  } const casos[] = {{201, 44, true}, {200, 44, false}, {201, 45, false}};
  for (auto const& c : casos) {
    TGraphPlot g(t.get(), nullptr, true);
    g.eje_x.tipo = 1;
    Pinta(g, c.w, c.h);
    EXPECT_EQ(g.compacto, c.compacto) << c.w << "x" << c.h;
    // The axes are drawn in pure black, so the count of black pixels tells whether they are there.
    int const negros = Cuenta(kNegro, 0, 0, c.w, c.h);
    if (c.compacto) {
      EXPECT_EQ(negros, 0) << c.w << "x" << c.h;
    } else {
      EXPECT_GT(negros, 10) << c.w << "x" << c.h;
    }
  }
}

TEST_F(Plotter, TickLabelsFollowTheHeight) {
  auto t = Track(21, 60.0, {0, 1400});
  struct {
    int h;
    bool etiquetas;
  } const casos[] = {{40, false}, {41, true}};
  for (auto const& c : casos) {
    TGraphPlot g(t.get(), nullptr, true);
    g.eje_x.tipo = 1;
    Pinta(g, 200, c.h);
    // Labels stand left of the axis minus the tick marks.
    int const xa = static_cast<int>(g.curvas[0].ancho_etiquetas) - 8;
    // The strip's area less its white pixels is the number of inked ones. At a height of 40 there
    // are none, and one pixel more brings the labels.
    EXPECT_EQ(c.h * xa - Cuenta(kBlanco, 0, 0, xa, c.h) > 0, c.etiquetas) << c.h;
  }
  // Grid lines at multiples of 500, light grey, right of the axis.
  TGraphPlot g(t.get(), nullptr, true);
  g.eje_x.tipo = 1;
  Pinta(g, 300, 120);
  uint16_t const gris = TColorIG(211, 211, 211).Col16bits_565();
  int const xa = static_cast<int>(g.curvas[0].ancho_etiquetas);
  int filas = 0;
  // A row counts as a grid line when it has over 40 grey pixels; the full width is not asked for,
  // as the curve covers part of it. Up to 1400 there are lines at 500 and 1000, hence at least
  // two.
  for (int y = 0; y < 120; ++y) filas += Cuenta(gris, xa + 2, y, 300, y + 1) > 40;
  EXPECT_GE(filas, 2);
}

TEST_F(Plotter, BrokenAltitudeDrawsFewTicks) {
  // At a step of 100, an altitude of 1e12 would mean ten thousand million ticks, so a painting
  // that walked through them all would run far beyond the limit.
  auto t = Track(5, 60.0, {100, 200, 1e12f, 150, 120});
  TGraphPlot g(t.get(), nullptr, true);
  g.eje_x.tipo = 1;
  auto const inicio = std::chrono::steady_clock::now();
  Pinta(g, 200, 60);
  EXPECT_LT(std::chrono::steady_clock::now() - inicio, std::chrono::seconds(5));
}

TEST_F(Plotter, StyleFourPictureIsTriedOnce) {
  auto t = Track(21, 60.0, {100, 300});
  TConfig::Global().Graficas_Estilo = 4;
  TGraphPlot g(t.get(), nullptr, false);
  g.eje_x.tipo = 1;
  Pinta(g, 300, 200, 4);
  // The second painting uses the same plotter, so the counter still being 1 means the failure was
  // remembered and the file not looked for again.
  Pinta(g, 300, 200, 4);
  EXPECT_EQ(g.cargas_fondo, 1);
  EXPECT_TRUE(g.curvas[0].fondo_fallido);
  // Without the picture the area is filled in light green instead.
  EXPECT_GT(Cuenta(TColorIG(0, 255, 0).Col16bits_565(), 0, 0, 300, 200), 100);
}

TEST_F(Plotter, SeveralLinesWithTheirOwnColours) {
  auto a = Track(21, 60.0, {100, 300});
  auto b = Track(11, 60.0, {200, 250});
  a->color = TColorIG(255, 0, 0);
  b->color = TColorIG(0, 0, 255);
  // The false leaves ownership with a and b, which are declared earlier and so outlive the list.
  VectorP<TTrackRutaBase> lineas(2, 2, false);
  lineas.Insert(a.get());
  lineas.Insert(b.get());
  TConfig::Global().Graficas_Campos = "6,";
  TGraphPlot g(&lineas, nullptr);
  g.eje_x.tipo = 1;
  Pinta(g, 300, 120, 0);
  int const rojos = Cuenta(TColorIG(255, 0, 0).Col16bits_565(), 0, 0, 300, 120);
  int const azules = Cuenta(TColorIG(0, 0, 255).Col16bits_565(), 0, 0, 300, 120);
  EXPECT_GT(rojos, 0);
  EXPECT_GT(azules, 0);
  // The first line is 2 pixels wide, the other 1.
  EXPECT_GT(rojos, azules);
}

}  // namespace

namespace {

TEST_F(Plotter, CaptionStandsUprightBesideTheAxis) {
  auto t = Track(21, 60.0, {100, 400});
  TGraphPlot g(t.get(), nullptr, false);
  g.eje_x.tipo = 1;
  Pinta(g, 300, 200, 0);
  TVisualizacionY& c = g.curvas[0];
  int const xa = static_cast<int>(c.ancho_etiquetas);
  // For the first curve this comes to 0: the strip searched begins at the bitmap's left edge and
  // is 1.2 text heights wide.
  int const x0 = std::max(0, xa - static_cast<int>(c.ancho_etiquetas));
  int const x1 = x0 + static_cast<int>(1.2f * g.alto_texto);
  // The box starts inside out, with minima beyond the bitmap and maxima at -1, so a maxx still at
  // -1 means no ink was found.
  int minx = 1 << 20, maxx = -1, miny = 1 << 20, maxy = -1;
  for (int y = 0; y < 200; ++y)
    for (int x = x0; x < x1; ++x)
      if (At(x, y) != kBlanco) {
        minx = std::min(minx, x);
        maxx = std::max(maxx, x);
        miny = std::min(miny, y);
        maxy = std::max(maxy, y);
      }
  ASSERT_GE(maxx, 0) << "no caption drawn";
  // A box over three times as tall as it is wide means the text runs up the axis and not across
  // it.
  EXPECT_GT(maxy - miny, 3 * (maxx - minx));
  // The caption is expected midway along the axis, give or take one text height.
  int const medio = (g.ValueToScreenY(c.minimo) + g.ValueToScreenY(c.maximo)) / 2;
  EXPECT_NEAR((miny + maxy) / 2.0, medio, g.alto_texto);
}

TEST_F(Plotter, GradientFadesToTheBackground) {
  TConfig::Global().Graficas_Gradient = 1;
  // The even points stand at 480, so point 10, sampled below, is a peak with the longest stretch
  // of fill under it.
  auto t = Track(21, 60.0, {480, 300});
  TGraphPlot g(t.get(), nullptr, true);
  g.eje_x.tipo = 1;
  // The colour the fade ends in is set to match the white that Pinta() fills the bitmap with.
  g.fondo = TColorIG(0xFFFFFF);
  Pinta(g, 200, 100);
  int const x = g.PositionToScreenX(t->Distance_At_Point(10));
  int const arriba = g.ValueToScreenY(480) + 2;
  int const abajo = g.ValueToScreenY(g.curvas[0].minimo) - 1;
  // With less than this between the two samples the comparison of shades would say little.
  ASSERT_GT(abajo - arriba, 10);
  TColorIG const a = dib_.GetPixel(x, arriba + 2);
  TColorIG const b = dib_.GetPixel(x, abajo);
  // Sum of the differences in red, green and blue. The fill and white are 470 apart, so the limit
  // of 60 below allows about an eighth of the fade to remain.
  auto dist = [](TColorIG const& p, TColorIG const& q) {
    return std::abs(p.Red() - q.Red()) + std::abs(p.Green() - q.Green()) + std::abs(p.Blue() - q.Blue());
  };
  TColorIG const relleno(0x39628C), blanco(0xFFFFFF);
  // Near the curve closer to the fill, near the bottom closer to the background.
  EXPECT_LT(dist(a, relleno), dist(b, relleno));
  EXPECT_LT(dist(b, blanco), dist(a, blanco));
  EXPECT_LT(dist(b, blanco), 60);
}

}  // namespace

namespace {

TEST_F(Plotter, CrowdedValueLabelsAreLeftOut) {
  // 0 to 1500 m in steps of 100: 16 ticks on an axis a few text heights tall.
  auto t = Track(21, 60.0, {0, 1450});
  TGraphPlot g(t.get(), nullptr, true);
  g.eje_x.tipo = 1;
  Pinta(g, 200, 60);
  TVisualizacionY& c = g.curvas[0];
  // Height of the axis in pixels; the minimum has the larger screen y, so this comes out positive.
  int const px = g.ValueToScreenY(c.minimo) - g.ValueToScreenY(c.maximo);
  EXPECT_GT(g.etiquetas_valor, 1);
  // One label to a text height, plus the one at the end: an axis of 40 pixels with text 10 high
  // holds at most 5.
  EXPECT_LE(g.etiquetas_valor, px / g.alto_texto + 1);
  EXPECT_LT(g.etiquetas_valor, static_cast<int>(c.span / c.step) + 1);
  // A tall graph has room for every label.
  TGraphPlot h(t.get(), nullptr, true);
  h.eje_x.tipo = 1;
  Pinta(h, 200, 600);
  // The count of ticks is the number of steps plus one, and on this height none of them is
  // dropped.
  EXPECT_EQ(h.etiquetas_valor, static_cast<int>(h.curvas[0].span / h.curvas[0].step) + 1);
}

TEST_F(Plotter, TimeAxisTicksOverTwoHours) {
  // 121 points a minute apart last 120 * 60 = 7200 s, the two hours of the tick table test.
  auto t = Track(121, 60.0, {100, 300});
  TGraphPlot g(t.get(), nullptr, true);
  g.eje_x.tipo = 0;
  Pinta(g, 320, 80);
  EXPECT_FLOAT_EQ(g.eje_x.span, 7200.0f);
  // Ticks every 1800 s from the first half hour on or after the start: 4 or 5 in two hours.
  EXPECT_GE(g.ticks_tiempo, 4);
  // The track runs from 10:20:30 to 12:20:30 UTC, so the half hours inside it are 10:30, 11:00,
  // 11:30 and 12:00.
  EXPECT_LE(g.ticks_tiempo, 5);
}

TEST_F(Plotter, StyleFourTitle) {
  auto t = Track(21, 60.0, {100, 300});
  t->nom = "\\tracks\\Vuelta al lago.trk";
  TGraphPlot g(t.get(), nullptr, false);
  g.eje_x.tipo = 1;
  Pinta(g, 300, 200, 4);
  uint16_t const titulo = TColorIG(0x5C3206).Col16bits_565();
  // In the top band, centred.
  int const n = Cuenta(titulo, 0, 0, 300, 40);
  EXPECT_GT(n, 20);
  // More than half of the title's pixels lie in the middle third of the width, which stands for
  // centred without measuring the text.
  EXPECT_GT(Cuenta(titulo, 100, 0, 200, 40), n / 2);
  EXPECT_EQ(Cuenta(titulo, 0, 45, 300, 200), 0);
}

}  // namespace

namespace {

TEST_F(Plotter, EmptyAndSinglePointLinesPaintSafely) {
  TVolGPS vacio;
  auto uno = Track(1, 60.0, {250});
  // A step of 0 gives five points without times, so the time axis has nothing to span.
  auto sin_tiempos = Track(5, 0.0, {250, 260});
  for (TVolGPS* l : {&vacio, uno.get(), sin_tiempos.get()}) {
    for (int32_t tipo : {0, 1, 2}) {
      // Kind 2 has to come through the constructor, which needs the field; kinds 0 and 1 are set
      // on the finished plotter.
      TGraphPlot g(l, nullptr, true, tipo == 2 ? 6 : 0);
      if (tipo != 2) g.eje_x.tipo = tipo;
      Pinta(g, 200, 60);
      // A division by an empty span would show here as an infinite or NaN scale.
      EXPECT_TRUE(std::isfinite(g.dc.scale_x)) << tipo;
      EXPECT_TRUE(std::isfinite(g.dc.scale_y)) << tipo;
      EXPECT_GT(g.dc.scale_x, 0.0f) << tipo;
    }
  }
}

}  // namespace

namespace {

TEST_F(Plotter, PointsWithoutAltitudeAreLeftOut) {
  auto t = Track(21, 60.0, {400, 420, 440});
  t->puntos[10].posicion.altitud = TPuntoCoord::kSinAltitud;
  // The altitude was changed after Track() had done its calculation, so the flag is raised and the
  // pass run again.
  t->recalcular = true;
  t->Recalculate(true);
  TGraphPlot g(t.get(), nullptr, true);
  // By time: the track's distances count the missing altitude's climb.
  g.eje_x.tipo = 0;
  Pinta(g, 200, 60);
  // The marker for a missing altitude stays out of the range; the lowest real altitude, 400, is
  // the bottom.
  EXPECT_FLOAT_EQ(g.curvas[0].minimo, 400.0f);
  // No stroke falls to the bottom: the gap's neighbours are joined at their own heights.
  int const fondo = g.ValueToScreenY(g.curvas[0].minimo);
  // Point 10 lies at 10 * 60 = 600 s, so this is the column of the gap.
  int const x = g.PositionToScreenX(600.0);
  EXPECT_EQ(At(x, fondo - 2), kPerfil);
  // 480 is above the highest altitude, 440, so the background has to show there.
  EXPECT_EQ(At(x, g.ValueToScreenY(480)), kBlanco);
  for (int y = fondo + 1; y < 60; ++y) EXPECT_NE(At(x, y), kPerfil) << y;
}

}  // namespace

namespace {

// A w x h 24-bit bitmap file of one colour (bottom-up rows padded to 4 bytes).
std::string Bmp(int w, int h, uint8_t r, uint8_t g, uint8_t b) {
  // Rounds the row up to a multiple of 4: 5 pixels are 15 bytes and take 16, while 8 pixels are 24
  // and stay so.
  int const fila = (w * 3 + 3) / 4 * 4;
  int const datos = fila * h;
  // 54 bytes are the 14 of the file header and the 40 of the info header. The string starts as
  // zeros, so header fields not written below are 0.
  std::string f(54 + static_cast<size_t>(datos), '\0');
  // Writes a 32-bit value lowest byte first, as the format stores its numbers.
  auto u32 = [&f](size_t at, uint32_t v) {
    for (int k = 0; k < 4; ++k) f[at + k] = static_cast<char>((v >> (8 * k)) & 0xFF);
  };
  f[0] = 'B';
  f[1] = 'M';
  u32(2, 54 + datos);
  u32(10, 54);
  u32(14, 40);
  u32(18, static_cast<uint32_t>(w));
  u32(22, static_cast<uint32_t>(h));
  // Planes and bits per pixel are 16-bit fields; their high bytes are already zero, so one byte
  // each is enough.
  f[26] = 1;
  f[28] = 24;
  u32(34, static_cast<uint32_t>(datos));
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      size_t const at = 54 + static_cast<size_t>(y) * fila + static_cast<size_t>(x) * 3;
      // A pixel is stored blue, green, red.
      f[at] = static_cast<char>(b);
      f[at + 1] = static_cast<char>(g);
      f[at + 2] = static_cast<char>(r);
    }
  return f;
}

TEST_F(Plotter, StyleFourPictureFillsTheCurveArea) {
  std::string const carpeta = quorv_test::TempDir() + "/symbols/internal";
  std::filesystem::create_directories(carpeta);
  std::string const fichero = carpeta + "/MorvexGraphs.bmp";
  ASSERT_TRUE(quorv_test::WriteFileBytes(fichero, Bmp(8, 8, 255, 0, 255)));
  auto t = Track(21, 60.0, {100, 300});
  TConfig::Global().Graficas_Estilo = 4;
  TGraphPlot g(t.get(), nullptr, false);
  g.eje_x.tipo = 1;
  Pinta(g, 300, 200, 4);
  // A second painting, to show that a picture that did load is kept and not loaded again.
  Pinta(g, 300, 200, 4);
  // Removed so that StyleFourPictureIsTriedOnce, which counts on the picture being absent, passes
  // in either order.
  std::filesystem::remove(fichero);
  EXPECT_EQ(g.cargas_fondo, 1);
  EXPECT_FALSE(g.curvas[0].fondo_fallido);
  // Magenta above the curve inside its band, no light green anywhere.
  EXPECT_GT(Cuenta(TColorIG(255, 0, 255).Col16bits_565(), 0, 0, 300, 200), 100);
  // Light green is the fill used when the picture fails, so a single such pixel would mean the
  // picture was not used throughout.
  EXPECT_EQ(Cuenta(TColorIG(0, 255, 0).Col16bits_565(), 0, 0, 300, 200), 0);
}

}  // namespace

namespace {

TEST_F(Plotter, ConstructionBySettings) {
  auto t = Track(5, 60.0, {100, 200});
  TConfig& c = TConfig::Global();
  c.Graficas_Autosize = 0;
  c.Graficas_Campos = "6,3,11,";
  TColoresIG::Lee_Predeterminados("0000FF,00FF00,FF0000");
  // A frame plotter turns autosize on although the setting is 0, and keeps just the first of the
  // three fields.
  TGraphPlot marco(t.get(), nullptr, true);
  EXPECT_TRUE(marco.autosize);
  EXPECT_TRUE(marco.una_curva);
  EXPECT_TRUE(marco.modo_frame);
  EXPECT_FALSE(marco.margen_extra);
  EXPECT_EQ(marco.estilo, -1);
  EXPECT_EQ(marco.gap_der, 6.0f);
  ASSERT_EQ(marco.curvas.Count(), 1);
  EXPECT_EQ(marco.curvas[0].campo, 6);

  TGraphPlot g(t.get(), nullptr, false);
  EXPECT_FALSE(g.autosize);
  EXPECT_FALSE(g.una_curva);
  ASSERT_EQ(g.curvas.Count(), 3);
  std::vector<uint32_t> colores;
  for (int i = 0; i < 3; ++i) colores.push_back(g.curvas[i].color.color);
  EXPECT_EQ(g.curvas[0].campo, 6);
  EXPECT_EQ(g.curvas[1].campo, 3);
  EXPECT_EQ(g.curvas[2].campo, 11);
  EXPECT_EQ(g.curvas[2].factor, 70.0f);
  // Three successive colours of the cycle, whichever it stood at.
  std::vector<uint32_t> const ciclo = {0x0000FF, 0x00FF00, 0xFF0000};
  size_t k = 0;
  while (k < 3 && ciclo[k] != colores[0]) ++k;
  ASSERT_LT(k, 3u);
  // The colours wrap round: starting at index 2 they are entries 2, 0 and 1.
  for (size_t i = 0; i < 3; ++i) EXPECT_EQ(colores[i], ciclo[(k + i) % 3]) << i;
  TColoresIG::Lee_Predeterminados("");
}

}  // namespace
