/*
 * Checks the state an IDC keeps and what it passes on to its back end: none, a rasterizer over a
 * memory buffer, or a recording OpenGL driver. Setters store values in the context and, with a
 * rasterizer attached, in the matching rasterizer field, so the tests read both sides. Once a
 * driver is present and opengl_active is set, pen, brush and text state go to the driver's log
 * instead. The resource counters are static and shared by the whole process, so tests compare them
 * with values taken at their own start.
 */
#include "engine/graphics/idc.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/base/dstring.h"
#include "engine/graphics/rasterizer/rasterizer_zkv16.h"
#include "tests/graphics/recording_driver.h"

namespace {

// Takes the resource counters as one text, so that equal texts before and after a test mean
// nothing counted was left behind.
std::string Recursos() {
  DString s;
  IDC::GetIDCResourcesS(s);
  return s.c_str();
}

// A context with a 320 x 240 rasterizer attached.
class IDCRasterTest : public ::testing::Test {
 protected:
  IDCRasterTest() : pixels_(320 * 240, 0) {
    raster_.SetBuffer(320, 240, 565, pixels_.data());
    dc_.rasterizer = &raster_;
  }

  // Members are destroyed in reverse order, so the context goes first, while the rasterizer and
  // the pixels it points to still exist.
  std::vector<uint16_t> pixels_;
  TRasterizerZKV16s raster_;
  IDC dc_;
};

TEST(IDCTest, StartsAsTheDataModelSays) {
  IDC dc;
  EXPECT_EQ(dc.display_scale, 1);
  EXPECT_EQ(dc.view_width, -1.0f);
  EXPECT_EQ(dc.pen_color, -1);
  EXPECT_EQ(dc.brush_color, -1);
  EXPECT_EQ(dc.bk_color.color, 0xFFFFFFu);
  EXPECT_EQ(dc.labels.Capacity(), 10);
  EXPECT_EQ(dc.dc_stack.Capacity(), 10);
  EXPECT_EQ(IDC::charset_idc, 1);
  EXPECT_EQ(IDC::GetOpenGL_Mode(), 2);
  EXPECT_EQ(IDC::current_font_height, 16);
  for (TColorIG const& c : IDC::default_colors) EXPECT_EQ(c.color, 0u);
  EXPECT_FALSE(dc.AdvRenderizer_Enabled());
  EXPECT_FALSE(dc.UsaRasterizer16());
  // Without a rasterizer the mode is refused and still reads 0; StateSettersReachTheRasterizer
  // shows the same call accepted.
  EXPECT_FALSE(dc.SetStencilMode(3));
  EXPECT_EQ(dc.GetStencilMode(), 0);
  EXPECT_EQ(dc.SetHalftoneMode(true), 0);
}

TEST(IDCTest, ClientRectangleWithAndWithoutARasterizer) {
  std::vector<uint16_t> px(320 * 240);
  TRasterizerZKV16s raster;
  raster.SetBuffer(320, 240, 565, px.data());
  IDC dc;
  TRectIG r = dc.GetClientRect();
  EXPECT_EQ(r, TRectIG(0, 0, -1, -1));
  dc.rasterizer = &raster;
  EXPECT_EQ(dc.GetClientRectV(), TRectIG(0, 0, 320, 240));
  // A view size that has been set wins over the 320 x 240 buffer, and its fraction is cut off:
  // 100.7 gives 100.
  dc.view_width = 100.7f;
  dc.view_height = 50.2f;
  EXPECT_EQ(dc.GetClientRect(), TRectIG(0, 0, 100, 50));
  int w = 0, h = 0;
  EXPECT_TRUE(dc.Obten_Tamany_View(w, h));
  EXPECT_EQ(w, 100);
  EXPECT_EQ(h, 50);
  // The radius widens the view on each side: x = -3 still touches the left edge and -4 does not,
  // while y = 54 lies past 50.2 + 3 = 53.2.
  EXPECT_TRUE(dc.Punto_Visible(TPointIG(-3, 10), 3.0f));
  EXPECT_FALSE(dc.Punto_Visible(TPointIG(-4, 10), 3.0f));
  EXPECT_FALSE(dc.Punto_Visible(TPointIG(10, 54), 3.0f));
  EXPECT_NEAR(dc.Get_PPMM(), 96 * 0.03937008, 1e-5);
  dc.ppmm = 5.5f;
  EXPECT_EQ(dc.Get_PPMM(), 5.5f);
}

TEST_F(IDCRasterTest, OnePenForTwoIdenticalSetPenCallsAndCountersRestored) {
  std::string const antes = Recursos();
  int const pens = IDC::num_pens;
  TColorIG const rojo(255, 0, 0);
  dc_.SetPen(rojo, 3, 1);
  dc_.SetPen(rojo, 3, 1);
  // The second identical call reuses the pen; a new one each time would raise the counter by two.
  EXPECT_EQ(IDC::num_pens, pens + 1);
  EXPECT_EQ(raster_.pen_value, 0xF800);
  EXPECT_EQ(raster_.pen_width, 3);
  EXPECT_EQ(raster_.pen_style, 1);
  dc_.SetBrush(TColorIG(0, 0, 255), 0);
  dc_.SetBrush(TColorIG(0, 0, 255), 0);
  EXPECT_EQ(raster_.fill_value, 0x001F);
  dc_.SetPen(TColorIG(0, 255, 0), 3, 1);
  EXPECT_EQ(IDC::num_pens, pens + 1);  // the replaced pen went
  // Gives RestoreAll a label to clear, so that the count of 0 below proves something.
  TRectIG const etiqueta(0, 0, 1, 1);
  dc_.labels.Add(&etiqueta);
  dc_.RestoreAll();
  EXPECT_EQ(Recursos(), antes);
  EXPECT_EQ(dc_.labels.Count(), 0);
  EXPECT_EQ(dc_.pen_color, -1);
  EXPECT_EQ(raster_.pen_style, 0);
  EXPECT_EQ(raster_.pattern_index, 1);
}

TEST(IDCTest, CountersWithoutABackEndAndResourceText) {
  IDC dc;
  std::string const antes = Recursos();
  dc.SetPen(TColorIG(1, 2, 3), 1, 0);
  dc.SetPen(TColorIG(1, 2, 3), 1, 0);
  dc.SetBrush(TColorIG(9, 9, 9), 0);
  dc.SetBrush(TColorIG(9, 9, 9), 0);
  TPenIG pen;
  pen.Set(TColorIG(5, 5, 5), 2, 0);
  dc.SetPen(pen, 0);
  dc.SetPen(pen, 0);
  TBrushIG hueco;
  hueco.Set(TColorIG(1, 1, 1), 1);
  dc.SetBrush(hueco, 0);
  EXPECT_EQ(dc.bk_mode, 1);  // a styled brush makes the background transparent
  EXPECT_NE(Recursos(), antes);
  dc.RestoreAll();
  // The context lets go of its pen and brush first; these two objects belong to the test and are
  // released by their own Delete before the counters are compared.
  pen.Delete();
  hueco.Delete();
  EXPECT_EQ(Recursos(), antes);
  DString texto("x");
  int const f = IDC::num_fonts, p = IDC::num_pens, b = IDC::num_brushes;
  IDC::GetIDCResourcesS(texto);
  // The text is appended to what the string already holds, and no closing parenthesis follows: 2
  // fonts, 3 pens and 1 brush would give "x(2+0+3+1".
  EXPECT_EQ(std::string(texto.c_str()),
            "x(" + std::to_string(f) + "+0+" + std::to_string(p) + "+" + std::to_string(b));
}

TEST_F(IDCRasterTest, CompositeStyleIsSetAsideAndCleared) {
  dc_.SetPen(TColorIG(1, 2, 3), 4, 8);
  EXPECT_EQ(dc_.composite_style, 8);
  EXPECT_EQ(dc_.pen_style, 0);
  EXPECT_EQ(raster_.pen_style, 0);
  // Colour and width are unchanged here, so the style alone has to be enough to clear the
  // composite style.
  dc_.SetPen(TColorIG(1, 2, 3), 4, 0);
  EXPECT_EQ(dc_.composite_style, 0);
  dc_.SetPen(TColorIG(1, 2, 3), 4, 1240);  // beyond 999: passed on as it is
  EXPECT_EQ(dc_.composite_style, 0);
  EXPECT_EQ(raster_.pen_style, 1240);
}

TEST_F(IDCRasterTest, BrushStylesMapToPatterns) {
  // Indexed by brush style: style 2 gives pattern 5, and styles 8 and 9 share pattern 1 with style
  // 0.
  int const esperado[] = {1, 0, 5, 6, 3, 2, 7, 4, 1, 1};
  for (int estilo = 0; estilo < 10; ++estilo) {
    SCOPED_TRACE(estilo);
    EXPECT_EQ(IDC::PatronDeEstilo(estilo), esperado[estilo]);
    TBrushIG brocha;
    brocha.Set(TColorIG(1, 2, 3), estilo);
    dc_.SetBrush(brocha, 0);
    EXPECT_EQ(raster_.pattern_index, esperado[estilo]);
  }
  dc_.SetHatchBrush(TColorIG(10, 20, 30), 9);
  EXPECT_EQ(raster_.pattern_index, 1);
  // Style 4 moves the pattern away from 1, so the return to 1 for style 0 below is a real change
  // and not a leftover.
  dc_.SetHatchBrush(TColorIG(10, 20, 30), 4);
  EXPECT_EQ(raster_.pattern_index, 3);
  dc_.SetHatchBrush(TColorIG(10, 20, 30), 0);
  EXPECT_EQ(raster_.pattern_index, 1);
  EXPECT_EQ(dc_.brush_color, static_cast<int32_t>(TColorIG(10, 20, 30).color));
}

TEST_F(IDCRasterTest, StateSettersReachTheRasterizer) {
  dc_.SetBrushOrg(TPointIG(3, 4));
  EXPECT_EQ(raster_.brush_org_x, 3);
  EXPECT_EQ(raster_.brush_org_y, 4);
  dc_.SetBkColor(TColorIG(0, 0, 0));
  EXPECT_EQ(raster_.bk_color, 0);
  // The setter returns the mode it replaces: 2 from the start, then 1 on the next call.
  // SetTextAlign below does the same.
  EXPECT_EQ(dc_.SetBkMode(1), 2);
  EXPECT_EQ(raster_.transparent_bk, 1);
  EXPECT_FALSE(dc_.opaque_bk);
  EXPECT_EQ(dc_.SetBkMode(2), 1);
  EXPECT_TRUE(dc_.opaque_bk);
  dc_.SetAlpha(100);
  EXPECT_EQ(raster_.global_alpha, 100);
  EXPECT_TRUE(dc_.SetStencilMode(3));
  EXPECT_EQ(dc_.GetStencilMode(), 3);
  EXPECT_EQ(dc_.SetHalftoneMode(true), 1);
  EXPECT_EQ(raster_.filter, 1);
  EXPECT_EQ(dc_.SetTextAlign(6), 0);
  EXPECT_EQ(dc_.SetTextAlign(0), 6);
  dc_.SetTextColor(TColorIG(1, 2, 3));
  EXPECT_EQ(dc_.text_color, TColorIG(1, 2, 3));
  EXPECT_TRUE(dc_.AdvRenderizer_Enabled());
  EXPECT_TRUE(dc_.FastCliping());
}

TEST_F(IDCRasterTest, BackEndOrderOpenGLWhenActiveThenRasterizer) {
  std::vector<std::string> log;
  dc_.driver = new RecordingDriver(&log);
  // Present but not active: the rasterizer serves.
  dc_.SetBrush(TColorIG(0, 0, 255), 0);
  EXPECT_TRUE(log.empty());
  EXPECT_EQ(raster_.fill_value, 0x001F);
  dc_.opengl_active = true;
  TColorIG const c(255, 0, 0);
  dc_.SetPen(c, 5, 0);
  dc_.SetPen(c, 5, 0);  // nothing cached on the OpenGL path
  dc_.SetBrush(TColorIG(0, 255, 0), 0);
  dc_.SetTextColor(TColorIG(1, 1, 1));
  dc_.SetTextAlign(24);
  dc_.Flush();
  // Colours are logged as one number with red in the lowest byte: (0, 255, 0) is 255 * 256 = 65280
  // and (1, 1, 1) is 1 + 256 + 65536 = 65793. Comparing whole vectors checks the order of the
  // calls too.
  std::vector<std::string> const esperado = {
      "SetColor 255",   "SetLineWidth 5",  "SetColor 255", "SetLineWidth 5", "SetColor 65280",
      "SetTextColor 65793", "SetTextFlags 24", "Finish"};
  EXPECT_EQ(log, esperado);
  // The pen leaves no trace in the context or the rasterizer on this path, whereas the brush
  // colour is still recorded in the context.
  EXPECT_EQ(dc_.pen_color, -1);
  EXPECT_EQ(raster_.pen_value, 0);
  EXPECT_EQ(dc_.brush_color, static_cast<int32_t>(TColorIG(0, 255, 0).color));
  EXPECT_TRUE(dc_.AdvRenderizer_Enabled());
  // The context owns its driver.
  IDC* otro = new IDC();
  otro->driver = new RecordingDriver(&log);
  delete otro;
  EXPECT_EQ(log.back(), "deleted");
  // The driver writes to log when it is deleted, and log is gone by the time the fixture destroys
  // dc_. So it is deleted here, and the pointer is cleared to keep the context from deleting it
  // again.
  delete dc_.driver;
  dc_.driver = nullptr;
}

TEST(IDCTest, RestoreWithoutARasterizerTouchesNone) {
  IDC dc;
  dc.RestorePen();
  dc.RestoreBrush();
  dc.RestoreFont();
  EXPECT_EQ(dc.pen_width, -1);
  EXPECT_EQ(dc.own_brush_flag, 1);
}

TEST(IDCTest, ScratchBuffersGrowAndRefuseImpossibleSizes) {
  IDC dc;
  TPointIG* a = dc.SetBufferPoints(100);
  ASSERT_NE(a, nullptr);
  // Ten elements are added to each request, so 100 gives 110 and index 109 is the last. The
  // request for 5 below still fits and keeps the same block.
  EXPECT_EQ(dc.GetBufferPointsMax(), 110);
  EXPECT_EQ(a[109], TPointIG(0, 0));
  EXPECT_EQ(dc.SetBufferPoints(5), a);
  TPointIG* b = dc.SetBufferPoints(200);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(dc.GetBufferPointsMax(), 210);
  // A refused size also drops the capacity to 0, so the next valid request starts afresh: 3 gives
  // 13.
  EXPECT_EQ(dc.SetBufferPoints(-1), nullptr);
  EXPECT_EQ(dc.GetBufferPointsMax(), 0);
  EXPECT_EQ(dc.SetBufferPoints(INT32_MAX), nullptr);
  EXPECT_EQ(dc.GetBufferPointsMax(), 0);
  EXPECT_NE(dc.SetBufferPoints(3), nullptr);
  EXPECT_EQ(dc.GetBufferPointsMax(), 13);

  ASSERT_NE(dc.SetBufferAuxW(7), nullptr);
  EXPECT_EQ(dc.GetBufferAuxWMax(), 17);
  // The smallest size that cannot be served: adding ten to INT32_MAX - 9 goes one past the largest
  // int.
  EXPECT_EQ(dc.SetBufferAuxW(INT32_MAX - 9), nullptr);
  EXPECT_EQ(dc.GetBufferAuxWMax(), 0);
  vector3D* w = dc.SetBufferPointsW(2);
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(dc.GetBufferPointsWMax(), 12);
  EXPECT_EQ(w[11].z, 0.0);
  EXPECT_EQ(dc.SetBufferPointsW(-5), nullptr);
}

}  // namespace
