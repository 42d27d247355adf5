// Plan views of a small town map painted areas-only, against cairo filling the same projected
// polygons in the same colours and opacities on a 5-6-5 surface.
#include <gtest/gtest.h>

#include <cairo.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/base/dstring.h"
#include "engine/base/string_nom_fitx.h"
#include "tests/support/datums_programa.h"
#include "tests/support/test_env.h"
#include "tests/vectormaps/mapa_contador.h"
#include "tests/vectormaps/mapa_pueblo.h"
#include "tests/vectormaps/pintor_vect_test.h"

namespace {

using vect_test::TMapaContador;
using vect_test::VistaMapa;

constexpr int kW = 800, kH = 480;
using pueblo::kCelda;
using pueblo::kOeste;
using pueblo::kSur;

class PintorCairoTest : public ::testing::Test {
 protected:
  // Order matters: datums are loaded before the map is opened, and styles are adjusted only once
  // opening has filled `capas`. A failed ASSERT here keeps the test body from running on a map
  // that did not open.
  void SetUp() override {
    quorv_test::Carga_Datums_Del_Programa();
    std::string const ruta = quorv_test::TempDir() + "/town.vmap";
    std::string error;
    ASSERT_TRUE(pueblo::Escribe(ruta, false, error)) << error;
    DString e;
    ASSERT_TRUE(mapa.Open_Map_File(TStringNomFitx(ruta.c_str()), e, nullptr, nullptr, false)) << e.c_str();
    pueblo::Ajusta_Estilos(*mapa.capas);
  }

  TMapaContador mapa;
};

// The pixel the view gives a grid point of cell (f, c), through the same transforms and integer
// path the painter takes.
void Pixel(VistaMapa& dc, double gx, double gy, int f, int c, double& x, double& y) {
  // Row 2 starts at kSur and row 0 lies two cells higher in y. A cell spans 4091 grid units
  // starting at 2, so grid 2 falls on its lower edge and 4093 on the next cell's.
  double const ox = kOeste + c * kCelda, sy = kSur + (2 - f) * kCelda, u = kCelda / 4091.0;
  TMatriz3 m;
  m.SetRow(0, vector3D(u, 0.0, ox - 2 * u));
  m.SetRow(1, vector3D(0.0, u, sy - 2 * u));
  m.SetRow(2, vector3D(0.0, 0.0, 1.0));
  // The integer matrix is prepared from the pushed transform, so the push comes first. The pop
  // restores the view for the next point.
  dc.PushMatriz3(m, false, true);
  dc.PrepareIntegerMatrix(false);
  TPointIG p;
  dc.cvar_Pt_Pt(TPointIG(static_cast<int>(gx), static_cast<int>(gy)), p, TInterfaceGraficoCVAR::kMaxCoordEntera);
  dc.PopMatriz3();
  x = p.x;
  y = p.y;
}

TEST_F(PintorCairoTest, AreasOnlyPlanViewsAgreeWithCairoBesidePolygonEdges) {
  for (double s : {0.4, 1.0, 2.5}) {
    SCOPED_TRACE(s);
    double const cx = kOeste + 1.5 * kCelda + 17, cy = kSur + 1.5 * kCelda - 11;
    VistaMapa dc(kW, kH);
    dc.Proyeccion(mapa.proyeccion);
    dc.Plano(cx, cy, s);
    dc.vector_paint_mode = 1;
    mapa.Paint_Levels(dc, 0);

    cairo_surface_t* sup = cairo_image_surface_create(CAIRO_FORMAT_RGB16_565, kW, kH);
    cairo_t* cr = cairo_create(sup);
    // Without antialiasing a pixel is either filled or not, so differences at an edge come from
    // coverage and not from mixed shades.
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_paint(cr);
    // Some layers are translucent, so the order of cells and areas affects the blended colour
    // where polygons overlap.
    for (int f = 0; f < 3; ++f)
      for (int c = 0; c < 3; ++c)
        for (auto const& [capa, puntos] : pueblo::Areas(f, c)) {
          pueblo::Capa const* k = &pueblo::Capa_De(capa);
          cairo_new_path(cr);
          for (auto [gx, gy] : puntos) {
            double x = 0, y = 0;
            Pixel(dc, gx, gy, f, c, x, y);
            // Cairo's pixel centres lie at half coordinates: pixel 10 covers 10 to 11, so the
            // painter's integer point 10 becomes 10.5.
            cairo_line_to(cr, x + 0.5, y + 0.5);
          }
          cairo_close_path(cr);
          // Opacity below 255 loses its three low bits: 0.5 gives 127, then 120. Full opacity is
          // left out, or 255 would drop to 248 and let the background through.
          int a = static_cast<int>(255.0f * k->alfa);
          if (a < 255) a &= ~7;
          cairo_set_source_rgba(cr, (k->color & 0xFF) / 255.0, ((k->color >> 8) & 0xFF) / 255.0,
                                ((k->color >> 16) & 0xFF) / 255.0, a / 255.0);
          cairo_fill(cr);
        }
    // Cairo requires a flush before its pixels are read directly.
    cairo_surface_flush(sup);
    uint8_t const* datos = cairo_image_surface_get_data(sup);
    int const paso = cairo_image_surface_get_stride(sup);
    // The stride is in bytes, so the row is found on the byte pointer before it is read as 16-bit
    // pixels.
    auto en_cairo = [&](int x, int y) { return reinterpret_cast<uint16_t const*>(datos + y * paso)[x]; };
    // An edge is a pixel with a different value among its eight neighbours in cairo's image;
    // neighbours outside the image are skipped.
    auto borde = [&](int x, int y) {
      uint16_t const v = en_cairo(x, y);
      for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx) {
          int const u = x + dx, w = y + dy;
          if (u >= 0 && u < kW && w >= 0 && w < kH && en_cairo(u, w) != v) return true;
        }
      return false;
    };
    // Blends may round one step apart in a channel.
    auto cerca = [](uint16_t a, uint16_t b) {
      return std::abs((a >> 11) - (b >> 11)) <= 1 && std::abs(((a >> 5) & 63) - ((b >> 5) & 63)) <= 1 &&
             std::abs((a & 31) - (b & 31)) <= 1;
    };
    int malos = 0, bordes = 0;
    for (int y = 0; y < kH; ++y)
      for (int x = 0; x < kW; ++x) {
        uint16_t const nuestro = dc.lienzo.At(x, y), suyo = en_cairo(x, y);
        // Closeness is tested first, so `bordes` counts only edge pixels that really differ.
        if (cerca(nuestro, suyo)) continue;
        if (borde(x, y)) {
          ++bordes;
          continue;
        }
        // Each bad pixel is counted, but only the first five are printed.
        if (++malos <= 5)
          ADD_FAILURE() << "pixel " << x << "," << y << " ours " << std::hex << nuestro << " cairo " << suyo;
      }
    EXPECT_EQ(malos, 0);
    // At most one pixel in twenty may differ at edges: the count must stay under 19200.
    EXPECT_LT(bordes, kW * kH / 20);
    // The checks above don't stop the test when they fail, so both objects are released for each
    // scale.
    cairo_destroy(cr);
    cairo_surface_destroy(sup);
  }
}

}  // namespace
