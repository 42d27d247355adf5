// A list box on any bytes: its compiled-page record (after the marker and the tag), then rows, layout,
// drawing, scrolling, keys and pointer on what was read. A record read whole is written back and read
// again; at scale 1 without "listScale" that second record writes the same bytes. A record cut short
// answers false.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/elements/pdaui_engine_element_list_box.h"
#include "app/uiengine/pdaui_engine.h"
#include "engine/base/fichero_zkv_datos.h"
#include "engine/graphics/idc_dir.h"
#include "engine/graphics/rasterizer/rasterizer_zkv16.h"
#include "tests/support/app/element_bytes.h"
#include "tests/support/app/windowless_engine.h"

namespace {

using quorv_test::WindowlessEngine;

using quorv_test::Written;

bool Read(WindowlessEngine& engine, TPDAUIEngineElementListBox& l, std::string const& bytes) {
  TFicheroZKVdatos in(FZKV_READ | FZKV_BINARY, bytes.data(), static_cast<int>(bytes.size()));
  char marker = 0;
  DString tag;
  in >> marker >> tag;
  return marker == '*' && l.Create(&engine, nullptr, nullptr, nullptr, &in);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* datos, size_t n) {
  static WindowlessEngine engine;
  engine.skinSettings.scale = n % 2 == 0 ? 1.0f : 2.0f;
  engine.skinSettings.rightToLeft = n % 3 == 0;
  TFicheroZKVdatos in(FZKV_READ | FZKV_BINARY, datos, static_cast<int>(n));
  TPDAUIEngineElementListBox l;
  if (!l.Create(&engine, nullptr, nullptr, nullptr, &in)) return 0;

  std::string const first = Written(l);
  TPDAUIEngineElementListBox r;
  if (!Read(engine, r, first)) {
    std::fprintf(stderr, "a written list box does not read back\n");
    std::abort();
  }
  if (engine.skinSettings.scale == 1.0f && r.listScale == 0.0f && !engine.skinSettings.rightToLeft) {
    std::string const second = Written(r);
    TPDAUIEngineElementListBox t;
    if (!Read(engine, t, second) || Written(t) != second) {
      std::fprintf(stderr, "a list box record changes when read and written again\n");
      std::abort();
    }
  }

  // Rows of every kind, the selection anywhere, at the read geometry clamped to a small canvas.
  for (int i = 0; i < 6; ++i) {
    TPDAUIEngineElementListBox::ListBoxItem item("row", nullptr, nullptr);
    item.description = "d";
    item.level = i - 2;
    item.checked = i % 2 == 0;
    item.hasCheckBox = i == 3;
    item.enabled = i != 4;
    l.AddItem(item);
  }
  int const w = l.width < 0 ? 0 : (l.width > 48 ? 48 : l.width);
  int const h = l.height < 0 ? 0 : (l.height > 32 ? 32 : l.height);
  l.SetBounds(0, 0, w, h);
  l.GetPreferredHeight(w);
  uint16_t pixels[48 * 32] = {};
  TRasterizerZKV16s raster;
  raster.SetBuffer(48, 32, 565, pixels);
  IDCdir dc;
  dc.rasterizer = &raster;
  l.Draw(dc, 0, 0);
  for (int index : {-1, 0, 3, 5, 9}) l.EnsureItemVisible(index);
  for (int key : {40, 38, 34, 33, 13, 32}) {
    bool handled = false;
    l.OnKeyDown(key, handled);
    l.OnKeyUp(key, handled, 0);
  }
  bool handled = false;
  l.OnMouseDown(w / 2, h / 2, 0, 0, 0);
  l.OnMouseMove(w / 2, h / 2 + 3, 0, 0, 0, 0);
  l.OnMouseUp(w / 2, h / 2 + 3, 0, handled);
  l.OnLongPress(1, 1, handled);
  l.Draw(dc, 0, 0);
  dc.rasterizer = nullptr;
  return 0;
}
