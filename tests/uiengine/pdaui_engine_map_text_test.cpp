// Map text through the skin fonts: the drawing context's text callbacks served by the engine with the
// top page's font while the skin reads right to left, and left to the context otherwise or when the
// skin font itself draws through the context.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/uiengine/pdaui_engine_font_renderer_gdi.h"
#include "engine/graphics/idc_dir.h"
#include "tests/support/lienzo.h"
#include "tests/uiengine/engine_pages.h"

using engine_test::Stack;
using engine_test::XmlPage;

namespace {

std::string const kDejaVu = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// The callbacks are process-wide: every test leaves them as it found them, uninstalled.
struct Installed {
  explicit Installed(TPDAUIEngine& e) { e.InstallFontCallbacks(); }
  ~Installed() {
    IDC::SetFontFunctionCallbacks(nullptr, nullptr, nullptr, nullptr);
    IDC::current_font_height = 16;
  }
};

}  // namespace

TEST(MapText, CallbacksInstalledWithTheEngine) {
  Stack s;
  Installed installed(s.engine);
  EXPECT_EQ(IDC::text_callback_user, &s.engine);
  EXPECT_EQ(IDC::text_draw_callback, &TPDAUIEngine::DrawTextCallback);
  EXPECT_EQ(IDC::text_measure_callback, &TPDAUIEngine::MeasureTextCallback);
  EXPECT_EQ(IDC::text_third_callback, reinterpret_cast<void*>(&TPDAUIEngine::ThirdTextCallback));
  EXPECT_EQ(TPDAUIEngine::ThirdTextCallback(), 0);
}

// The callbacks go with their engine: text drawn afterwards is the drawing context's own.
TEST(MapText, CallbacksWithdrawnWithTheirEngine) {
  {
    quorv_test::HeadlessEngine other;
    Installed installed(other);
    {
      quorv_test::HeadlessEngine engine;
      engine.InstallFontCallbacks();
    }
    EXPECT_EQ(IDC::text_draw_callback, nullptr);
    EXPECT_EQ(IDC::text_callback_user, nullptr);
  }
  quorv_test::HeadlessEngine first;
  Installed installed(first);
  { quorv_test::HeadlessEngine second; }
  EXPECT_EQ(IDC::text_callback_user, &first);
}

// Served only with a right-to-left skin and a page open; the top page's font, its size replaced by a
// positive size of the context's.
TEST(MapText, TheTopPagesFontWhileTheSkinReadsRightToLeft) {
  struct Case {
    char const* name;
    bool rightToLeft;
    bool page;
    int contextSize;
    bool served;
    int size;  // the size the font was asked for
  };
  Case const cases[] = {
      {"left to right", false, true, 0, false, 0},  {"no page", true, false, 0, false, 0},
      {"page's size", true, true, 0, true, 10},     {"context's size", true, true, 16, true, 16},
      {"negative size", true, true, -3, true, 10},
  };
  for (Case const& c : cases) {
    Stack s;
    auto* rec = quorv_test::RecordingFontRenderer::AddTo(s.engine, "Rec");
    s.engine.skinSettings.rightToLeft = c.rightToLeft;
    XmlPage* top = nullptr;
    if (c.page) {
      s.Push("below");
      top = s.Push("top");
      top->font.name = "Rec";
      top->font.size = 10;
    }
    Installed installed(s.engine);
    IDC::current_font_height = c.contextSize;
    Lienzo canvas(40, 20);
    IDCdir dc;
    dc.rasterizer = &canvas.r;
    dc.SetTextColor(TColorIG(10, 20, 30));
    TRectIG rect(1, 2, 39, 19);
    dc.DrawTextW("abcd", -1, rect, DT_CENTER, 0);
    TSizeIG const measured = dc.GetTextExtent("abcd", -1, 0);
    TSizeIG const answered = TPDAUIEngine::MeasureTextCallback(&s.engine, "abcd", 4, c.contextSize);
    dc.rasterizer = nullptr;
    if (c.served) {
      ASSERT_EQ(rec->drawn.size(), 1u) << c.name;
      EXPECT_EQ(rec->drawn[0].text, "abcd") << c.name;
      EXPECT_EQ(rec->drawn[0].flags, DT_CENTER) << c.name;
      EXPECT_EQ(rec->drawn[0].rect.left, 1) << c.name;
      EXPECT_EQ(rec->drawn[0].rect.bottom, 19) << c.name;
      EXPECT_EQ(rec->drawn[0].colour, TColorIG(10, 20, 30)) << c.name;
      // The recording font is half its size wide per character and its size high.
      EXPECT_EQ(measured.cx, 4 * (c.size / 2)) << c.name;
      EXPECT_EQ(measured.cy, c.size) << c.name;
      EXPECT_EQ(answered.cx, measured.cx) << c.name;
      // The page's own description is not changed by the size.
      EXPECT_EQ(top->font.size, 10) << c.name;
    } else {
      EXPECT_TRUE(rec->drawn.empty()) << c.name;
      EXPECT_EQ(answered.cx, -1) << c.name;
      EXPECT_EQ(answered.cy, 0) << c.name;
      TRectIG r2(0, 0, 10, 10);
      EXPECT_FALSE(TPDAUIEngine::DrawTextCallback(&s.engine, &dc, TColorIG(0, 0, 0), nullptr, DString("x"), r2, 0, 0))
          << c.name;
    }
  }
}

// A TrueType skin font draws and measures through the drawing context, which asks the callbacks first:
// inside a callback they leave the text to the context, which then draws what the font alone draws.
TEST(MapText, ATrueTypeSkinFontDoesNotComeBackThroughTheCallbacks) {
  Stack s;
  auto* tt = new TPDAUIEngineFontRendererGDI(kDejaVu.c_str(), "", "DejaVu Sans");
  ASSERT_TRUE(tt->Registered());
  s.engine.fontManager.AddRenderer(tt);
  s.engine.skinSettings.rightToLeft = true;
  XmlPage* top = s.Push("top");
  top->font.name = "DejaVu Sans";
  top->font.size = 14;
  top->font.CreateStockFont(nullptr);
  TColorIG const white(255, 255, 255);
  TRectIG const where(0, 0, 80, 24);

  // What the font draws and measures with no callbacks installed.
  Lienzo alone(80, 24);
  TSizeIG expected;
  {
    IDCdir dc;
    dc.rasterizer = &alone.r;
    TRectIG r = where;
    tt->DrawText(dc, top->font, white, nullptr, DString("Hello"), r, 0, -1);
    expected = tt->MeasureText(top->font, DString("Hello"), 0, 0);
    dc.rasterizer = nullptr;
  }
  ASSERT_GT(alone.Cuenta(Color565(white)), 0);

  Installed installed(s.engine);
  IDC::current_font_height = 0;
  Lienzo served(80, 24);
  IDCdir dc;
  dc.rasterizer = &served.r;
  dc.SetTextColor(white);
  dc.SetBkMode(1);
  TRectIG r = where;
  dc.DrawTextW("Hello", -1, r, 0, 0);
  TSizeIG const measured = dc.GetTextExtent("Hello", -1, 0);
  dc.rasterizer = nullptr;
  EXPECT_EQ(measured.cx, expected.cx);
  EXPECT_EQ(measured.cy, expected.cy);
  for (int y = 0; y < 24; ++y) EXPECT_EQ(served.Fila(y, Color565(white)), alone.Fila(y, Color565(white))) << y;
}
