// A combo box on any bytes: its compiled-page record (after the marker and the tag), then rows, layout,
// the drop-down list, keys, pointer and drawing on what was read. A record read whole is written back
// and read again to the same bytes; a record cut short answers false.
// Seeds: tests/fuzz/corpus/uiengine_combo_box

#include <cstdint>
#include <cstdlib>
#include <string>

#include "app/elements/pdaui_engine_element_combo_box.h"
#include "app/elements/pdaui_engine_element_page.h"
#include "app/uiengine/pdaui_engine.h"
#include "engine/base/fichero_zkv_datos.h"
#include "engine/graphics/idc_dir.h"
#include "engine/graphics/rasterizer/rasterizer_zkv16.h"
#include "tests/support/app/windowless_engine.h"

namespace {

using quorv_test::WindowlessEngine;

std::string Written(TPDAUIEngineElement& e) {
  TFicheroZKVdatos out(FZKV_WRITE | FZKV_BINARY, 100);
  e.Save(out);
  int n = 0;
  char* p = out.Vacia_Retornando_Ptr(n);
  return std::string(p, static_cast<size_t>(n));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* datos, size_t n) {
  static WindowlessEngine engine;
  engine.skinSettings.screenHeight = 64;
  engine.skinSettings.screenWidth = 48;
  TPDAUIEngineElementPage page(&engine);
  page.resources.engine = &engine;
  page.Create(&engine, &page, nullptr, nullptr, nullptr);
  TFicheroZKVdatos in(FZKV_READ | FZKV_BINARY, datos, static_cast<int>(n));
  TPDAUIEngineElementComboBox combo;
  if (!combo.Create(&engine, &page, &page, nullptr, &in)) return 0;
  std::string const bytes = Written(combo);
  TFicheroZKVdatos again(FZKV_READ | FZKV_BINARY, bytes.data(), static_cast<int>(bytes.size()));
  char marker = 0;
  DString tag;
  again >> marker >> tag;
  TPDAUIEngineElementComboBox back;
  if (marker != '*' || !back.Create(&engine, &page, &page, nullptr, &again) || Written(back) != bytes) std::abort();

  for (int i = 0; i < static_cast<int>(n % 7); ++i) {
    combo.list->AddItem(TPDAUIEngineElementListBox::ListBoxItem("row", nullptr, nullptr));
  }
  combo.SetBounds(combo.left % 64, combo.top % 64, combo.width % 64, combo.height % 64);
  combo.GetPreferredHeight(0);
  combo.GetPreferredWidth(0);
  uint16_t pixels[48 * 64] = {};
  TRasterizerZKV16s raster;
  raster.SetBuffer(48, 64, 565, pixels);
  IDCdir dc;
  dc.rasterizer = &raster;
  combo.Draw(dc, 0, 0);
  bool handled = false;
  for (int key : {35, 36, 13}) {
    combo.OnKeyDown(key, handled);
    combo.OnKeyUp(key, handled, 0);
  }
  combo.OnMouseWheel(1, 1, 120);
  combo.Draw(dc, 0, 0);
  page.CloseAllPopups();
  combo.SetSelectedIndex(static_cast<int>(n % 9) - 2);
  combo.Draw(dc, 0, 0);
  dc.rasterizer = nullptr;
  return 0;
}
