// Box trees built from skin text on any bytes: the text's first element becomes a box whose children
// come from the element factory, then the tree is measured, laid out at a few sizes, hit-tested,
// searched, copied and drawn on a small canvas.

#include <cstdint>
#include <memory>
#include <string>

#include "app/elements/pdaui_engine_element_box.h"
#include "app/uiengine/pdaui_engine.h"
#include "app/uiengine/pdaui_engine_xml.h"
#include "engine/base/vectores.h"
#include "engine/graphics/idc_dir.h"
#include "engine/graphics/rasterizer/rasterizer_zkv16.h"

namespace {

// The engine without a window.
class WindowlessEngine : public TPDAUIEngine {
 public:
  void ShowErrorMessage(char const*, char const*) override {}
  void Invalidate(int) override {}
  void InvalidateElement(TPDAUIEngineElement*) override {}
  bool IsKeyDown(int) override { return false; }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* datos, size_t n) {
  static WindowlessEngine engine;
  engine.skinSettings.scale = n % 3 == 0 ? 1.5f : 1.0f;
  engine.skinSettings.rightToLeft = n % 2 == 0;
  std::string text(reinterpret_cast<char const*>(datos), n);
  TPDAUIEngineXml node;
  if (!node.Parse(&text[0])) return 0;
  TPDAUIEngineElementBox box;
  box.Create(&engine, nullptr, nullptr, &node, nullptr);
  for (int size : {0, 7, 240}) {
    box.GetPreferredHeight(size);
    box.GetPreferredWidth(size);
    box.SetBounds(3, 4, size, size / 2 + 1);
  }
  box.HitTest(10, 10);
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
