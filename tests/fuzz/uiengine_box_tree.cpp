// Box trees on any bytes: bytes that start with the record marker "*" are a compiled-page record of a
// box (marker, tag, record) whose children come from the element factory; other bytes are skin text
// whose first element becomes a box. A record read whole is written back and must read again to the
// same bytes; the same bytes are also read as a compiled page (the box record followed by the page's
// focus byte and its closing "_") and the page drawn. Then the tree is measured, laid out at a few
// sizes, hit-tested, searched, scrolled, copied and drawn on a small canvas.

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "app/elements/pdaui_engine_element_box.h"
#include "app/elements/pdaui_engine_element_page.h"
#include "app/uiengine/pdaui_engine.h"
#include "tests/support/app/windowless_engine.h"
#include "app/elements/pdaui_engine_element_vscroll_bar.h"
#include "app/uiengine/pdaui_engine_xml.h"
#include "engine/base/fichero_zkv_datos.h"
#include "engine/base/vectores.h"
#include "engine/graphics/idc_dir.h"
#include "engine/graphics/rasterizer/rasterizer_zkv16.h"
#include "tests/support/app/element_bytes.h"

namespace {

using quorv_test::WindowlessEngine;

using quorv_test::Written;

// A box record after its marker and tag, as a page loader reads it.
bool ReadRecord(TPDAUIEngine& engine, TPDAUIEngineElementBox& box, void const* bytes, size_t n) {
  TFicheroZKVdatos in(FZKV_READ | FZKV_BINARY, bytes, static_cast<int>(n));
  char marker = 0;
  DString tag;
  if (n < 4) return false;
  in >> marker >> tag;
  return box.Create(&engine, nullptr, nullptr, nullptr, &in);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* datos, size_t n) {
  static WindowlessEngine engine;
  engine.skinSettings.scale = n % 3 == 0 ? 1.5f : 1.0f;
  engine.skinSettings.rightToLeft = n % 2 == 0;
  TPDAUIEngineElementBox box;
  if (n > 0 && datos[0] == '*') {
    // Sizes are scaled when read and unscaled when written, both truncated: only at scale 1 with no
    // box scale in place (compiling skins) must a record come back byte for byte.
    engine.compileSkins = n % 2 == 1;
    bool const exact = engine.compileSkins && engine.skinSettings.scale == 1.0f;
    bool const read = ReadRecord(engine, box, datos, n);
    if (read && exact) {
      std::string const bytes = Written(box);
      TPDAUIEngineElementBox again;
      if (!ReadRecord(engine, again, bytes.data(), bytes.size()) || Written(again) != bytes) std::abort();
    }
    engine.compileSkins = false;
    {
      TPDAUIEngineElementPage page(&engine);
      TFicheroZKVdatos in(FZKV_READ | FZKV_BINARY, datos, static_cast<int>(n));
      page.Create(&engine, nullptr, nullptr, nullptr, &in);
      page.SetBounds(0, 0, 24, 16);
      uint16_t pixels[24 * 16] = {};
      TRasterizerZKV16s raster;
      raster.SetBuffer(24, 16, 565, pixels);
      IDCdir dc;
      dc.rasterizer = &raster;
      page.Draw(dc, 0, 0);
      dc.rasterizer = nullptr;
    }
    if (!read) {
      engine.skinSettings.scale = 1.0f;
      return 0;
    }
  } else {
    std::string text(reinterpret_cast<char const*>(datos), n);
    TPDAUIEngineXml node;
    if (!node.Parse(&text[0])) return 0;
    box.Create(&engine, nullptr, nullptr, &node, nullptr);
  }
  for (int size : {0, 7, 240}) {
    box.GetPreferredHeight(size);
    box.GetPreferredWidth(size);
    box.SetBounds(3, 4, size, size / 2 + 1);
  }
  box.HitTest(10, 10);
  box.OnMouseWheel(1, 1, -120);
  if (!box.children.empty()) box.children.back()->ScrollIntoView();
  box.GetScreenRect();
  box.FindElement("x", false);
  box.FindByClass("c");
  VectorP<TPDAUIEngineElement> all(10, 10, false);
  box.CollectElements(all, true);
  std::unique_ptr<TPDAUIEngineElement> copy(box.Clone());
  uint16_t pixels[24 * 16] = {};
  TRasterizerZKV16s raster;
  raster.SetBuffer(24, 16, 565, pixels);
  IDCdir dc;
  dc.rasterizer = &raster;
  box.Draw(dc, -2, 1);
  engine.skinSettings.scale = 1.0f;
  return 0;
}
