// A list box of 10 000 rows, each with a text, a description and a 16 x 16 icon, shown in a view 240 x
// 320 on the 16-bit canvas with the TrueType renderer on DejaVu Sans: one full draw with the middle of
// the list in view, and 100 Down keys each followed by its redraw. Beside it cairo paints the same
// visible rows (row backgrounds, icons, texts and descriptions at the same sizes) into a
// CAIRO_FORMAT_RGB16_565 surface with the same face. After the runs each case prints how many times
// faster ours is than cairo.
#include <benchmark/benchmark.h>
#include <cairo.h>

#include <cstdint>
#include <string>
#include <vector>

#include "app/elements/pdaui_engine_element_list_box.h"
#include "app/uiengine/pdaui_engine.h"
#include "app/uiengine/pdaui_engine_font_renderer_gdi.h"
#include "bench/bench_ratio.h"
#include "engine/graphics/idc_dir.h"
#include "engine/graphics/images/dib_ig.h"
#include "engine/graphics/rasterizer/rasterizer_zkv16.h"
#include "tests/support/app/windowless_engine.h"

namespace {

// The renderer loads this file, while the list's font and cairo ask for the face by the name
// DejaVu Sans. All must mean the same face for the comparison to hold.
char const* const kDejaVu = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
int const kRows = 10000;
int const kWidth = 240;
int const kHeight = 320;
int const kTextSize = 14;
// From the middle row, 5000, a hundred steps end at row 5100, far from the end of the list, so
// every key has a row to move to.
int const kKeys = 100;
int const kDown = 40;

using quorv_test::WindowlessEngine;

// Created on first use and never deleted, like the icon and the list, so the pointers between them
// stay valid until the process ends.
WindowlessEngine& Engine() {
  static WindowlessEngine* engine = [] {
    auto* e = new WindowlessEngine;
    e->fontManager.AddRenderer(new TPDAUIEngineFontRendererGDI(kDejaVu, "", "DejaVu Sans"));
    return e;
  }();
  return *engine;
}

TDibIG& Icon() {
  static TDibIG* icon = [] {
    auto* d = new TDibIG;
    d->Crea(16, 16, 16);
    for (int y = 0; y < 16; ++y)
      for (int x = 0; x < 16; ++x) d->SetPixel(x, y, TColorIG((x * 16) & 0xFF, (y * 16) & 0xFF, 128), -1);
    return d;
  }();
  return *icon;
}

std::string Text(int i) { return "Waypoint " + std::to_string(i); }
// 97 and 311 share no factor, so the pair repeats only after 30167 rows and every description in
// the list differs. Row 5000 reads "Road 53, km 24".
std::string Description(int i) { return "Road " + std::to_string(i % 97) + ", km " + std::to_string(i % 311); }

// One list serves all four benchmarks and keeps its selection and scroll position between them, so
// each one calls Middle before it draws.
TPDAUIEngineElementListBox& List() {
  static TPDAUIEngineElementListBox* list = [] {
    auto* l = new TPDAUIEngineElementListBox;
    l->Create(&Engine(), nullptr, nullptr, nullptr, nullptr);
    l->font.name = "DejaVu Sans";
    l->font.size = kTextSize;
    l->font.CreateStockFont(nullptr);
    l->showDescription = true;
    l->paddingItem.left = l->paddingItem.inner = 2;
    l->itemBackgrounds[TPDAUIEngineElementListBox::kItem].colour = TColorIG(255, 255, 255);
    l->itemBackgrounds[TPDAUIEngineElementListBox::kItemFocus].colour = TColorIG(0, 0, 160);
    for (int i = 0; i < kRows; ++i) {
      // Every row is given the same icon, so the 10 000 items need just one bitmap.
      TPDAUIEngineElementListBox::ListBoxItem item(Text(i).c_str(), &Icon(), nullptr);
      item.description = Description(i).c_str();
      l->AddItem(item);
    }
    l->SetBounds(0, 0, kWidth, kHeight);
    return l;
  }();
  return *list;
}

struct Canvas {
  Canvas() : px(static_cast<size_t>(kWidth) * kHeight, 0) {
    raster.SetBuffer(kWidth, kHeight, 565, px.data());
    dc.rasterizer = &raster;
  }
  // dc merely borrows the rasterizer, which is a member here, so the pointer is cleared before
  // dc's own destructor runs.
  ~Canvas() { dc.rasterizer = nullptr; }
  std::vector<uint16_t> px;
  TRasterizerZKV16s raster;
  IDCdir dc;
};

void Middle(TPDAUIEngineElementListBox& l) {
  l.selectedIndex = kRows / 2;
  l.EnsureItemVisible(l.selectedIndex);
}

void BM_FullDraw_Nuestro(benchmark::State& state) {
  TPDAUIEngineElementListBox& l = List();
  Middle(l);
  Canvas c;
  for (auto _ : state) {
    l.Draw(c.dc, 0, 0);
    benchmark::DoNotOptimize(c.px.data());
  }
}
BENCHMARK(BM_FullDraw_Nuestro);

void BM_DownKeys_Nuestro(benchmark::State& state) {
  TPDAUIEngineElementListBox& l = List();
  Canvas c;
  for (auto _ : state) {
    // Going back to the middle is not timed. Without it the selection would move on 100 rows per
    // iteration and reach the end of the list within 50.
    state.PauseTiming();
    Middle(l);
    state.ResumeTiming();
    for (int k = 0; k < kKeys; ++k) {
      bool handled = false;
      l.OnKeyDown(kDown, handled);
      l.Draw(c.dc, 0, 0);
    }
    benchmark::DoNotOptimize(c.px.data());
  }
}
BENCHMARK(BM_DownKeys_Nuestro);

// cairo painting what the list shows: the rows of the view at the list's pitch and scroll position.
struct CairoList {
  CairoList() {
    surface = cairo_image_surface_create(CAIRO_FORMAT_RGB16_565, kWidth, kHeight);
    cr = cairo_create(surface);
    cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
    icon = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 16, 16);
    auto* p = reinterpret_cast<uint32_t*>(cairo_image_surface_get_data(icon));
    // The stride is in bytes and p steps in 32-bit pixels, hence the division by 4. Pixel (1, 2)
    // becomes 0x102080, the colour Icon() gives it.
    int const stride = cairo_image_surface_get_stride(icon) / 4;
    for (int y = 0; y < 16; ++y)
      for (int x = 0; x < 16; ++x) p[y * stride + x] = (((x * 16) & 0xFF) << 16) | (((y * 16) & 0xFF) << 8) | 128;
    // cairo must be told that the pixels were written directly, or it may go on using what it held
    // before.
    cairo_surface_mark_dirty(icon);
  }
  ~CairoList() {
    cairo_surface_destroy(icon);
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
  }
  void Draw(int position, int selected, int itemHeight) {
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_paint(cr);
    // Starts at the row that crosses the top edge and stops at the first one wholly below the
    // view. With a pitch of 40 and position 100 it draws rows 2 to 10, the first of them at y =
    // -20.
    for (int i = position / itemHeight; i < kRows && i * itemHeight - position < kHeight; ++i) {
      double const top = i * itemHeight - position;
      if (i == selected) {
        cairo_set_source_rgb(cr, 0, 0, 160 / 255.0);
      } else {
        cairo_set_source_rgb(cr, 1, 1, 1);
      }
      cairo_rectangle(cr, 0, top, kWidth, itemHeight);
      cairo_fill(cr);
      // Outside its 16 x 16 pixels the icon source is transparent, so the paint that follows
      // touches only that square.
      cairo_set_source_surface(cr, icon, 2, top + 1);
      cairo_paint(cr);
      // The icon is still the current source, so the text colour has to be set again: white on the
      // selected row, black on the others.
      cairo_set_source_rgb(cr, i == selected ? 1 : 0, i == selected ? 1 : 0, i == selected ? 1 : 0);
      cairo_set_font_size(cr, kTextSize);
      // x = 20 is the left padding of 2, the icon's 16 and the inner padding of 2. y is the text's
      // baseline: at a pitch of 40, 17 below the row's top, with the description's at 36.
      cairo_move_to(cr, 20, top + itemHeight / 2 - 3);
      cairo_show_text(cr, Text(i).c_str());
      cairo_set_font_size(cr, kTextSize - 2);
      cairo_move_to(cr, 20, top + itemHeight - 4);
      cairo_show_text(cr, Description(i).c_str());
    }
    // cairo may put drawing off until a flush, so without this part of the work could escape the
    // timing.
    cairo_surface_flush(surface);
  }
  cairo_surface_t* surface;
  cairo_surface_t* icon;
  cairo_t* cr;
};

void BM_FullDraw_cairo(benchmark::State& state) {
  TPDAUIEngineElementListBox& l = List();
  Middle(l);
  // Pitch, scroll position and selection are read from our list after Middle, so cairo paints the
  // same rows.
  int const pitch = l.itemHeight + l.padding.inner;
  CairoList c;
  for (auto _ : state) c.Draw(l.scrollBar.scrollPosition, l.selectedIndex, pitch);
}
BENCHMARK(BM_FullDraw_cairo);

void BM_DownKeys_cairo(benchmark::State& state) {
  TPDAUIEngineElementListBox& l = List();
  Middle(l);
  int const pitch = l.itemHeight + l.padding.inner;
  int const visible = kHeight / pitch;
  CairoList c;
  for (auto _ : state) {
    int position = l.scrollBar.scrollPosition;
    for (int k = 1; k <= kKeys; ++k) {
      int const selected = kRows / 2 + k;
      // The view scrolls only when the selected row would pass its bottom edge, and then that row
      // becomes the last whole one. At a pitch of 40, with row 5000 at the bottom (position
      // 199720), row 5001 moves the position to 199760.
      if (selected * pitch + pitch > position + kHeight) position = (selected - visible + 1) * pitch;
      c.Draw(position, selected, pitch);
    }
  }
}
BENCHMARK(BM_DownKeys_cairo);

}  // namespace

// The peer's suffix and the case names must match the BM_ functions above, as in
// BM_FullDraw_cairo.
int main(int argc, char** argv) { return InformeRazon::Main(argc, argv, "cairo", {"FullDraw", "DownKeys"}); }
