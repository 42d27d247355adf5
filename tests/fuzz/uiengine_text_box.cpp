// Text boxes and track bars on any bytes. Byte 0 chooses the field's modes (UTF-8, overwrite,
// numbers-only, append-only), byte 1 its "maxLength"; the text up to the first NUL is the field's text,
// the text up to the next NUL the clipboard's, and every two bytes after it an event: the kind (key
// down, character, key up, press, move, release, Ctrl or Shift held) and its code or coordinate. A text
// that starts as well-formed UTF-8 must stay so with the caret, the selection's ends and the first drawn
// byte on character boundaries; a track bar's value stays within its range.
// Seeds: corpus/uiengine_text_box/

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/elements/pdaui_engine_element_text_box.h"
#include "app/elements/pdaui_engine_element_track_bar.h"
#include "app/uiengine/pdaui_engine.h"
#include "engine/graphics/idc_dir.h"
#include "engine/graphics/rasterizer/rasterizer_zkv16.h"
#include "tests/support/app/windowless_engine.h"

namespace {

class ClipboardEngine : public quorv_test::WindowlessEngine {
 public:
  void SetClipboardText(DString const& text) override { clipboard = text.c_str(); }
  DString GetClipboardText() override {
    DString d(clipboard.c_str());
    d.SetCodepage(65001);
    return d;
  }
  std::string clipboard;
};

bool WellFormed(std::string const& s) {
  size_t i = 0;
  while (i < s.size()) {
    unsigned char const c = static_cast<unsigned char>(s[i]);
    size_t n = c < 0x80 ? 1 : (c >= 0xC2 && c <= 0xDF ? 2 : (c >= 0xE0 && c <= 0xEF ? 3 : (c >= 0xF0 && c <= 0xF4 ? 4 : 0)));
    if (n == 0 || i + n > s.size()) return false;
    for (size_t k = 1; k < n; ++k)
      if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return false;
    i += n;
  }
  return true;
}

bool OnBoundary(std::string const& s, int i) {
  if (i < 0 || i > static_cast<int>(s.size())) return i == -1;
  return i == static_cast<int>(s.size()) || (static_cast<unsigned char>(s[static_cast<size_t>(i)]) & 0xC0) != 0x80;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, size_t n) {
  if (n < 2) return 0;
  static ClipboardEngine engine;
  std::string const all(reinterpret_cast<char const*>(data) + 2, n - 2);
  size_t const a = all.find('\0');
  std::string const text = all.substr(0, a);
  std::string clip, script;
  if (a != std::string::npos) {
    size_t const b = all.find('\0', a + 1);
    clip = all.substr(a + 1, b == std::string::npos ? std::string::npos : b - a - 1);
    if (b != std::string::npos) script = all.substr(b + 1);
  }
  engine.clipboard = clip;
  engine.ctrlHeld = engine.shiftHeld = false;
  bool const utf8 = (data[0] & 1) != 0;

  TPDAUIEngineElementTextBox box;
  box.Create(&engine, nullptr, nullptr, nullptr, nullptr);
  box.font.size = 10;
  box.SetBounds(0, 0, 60, 20);
  box.value = text.c_str();
  if (utf8) box.value.SetCodepage(65001);
  box.overwrite = (data[0] & 2) != 0;
  box.onlyAcceptKeyCharNumbers = (data[0] & 4) != 0;
  box.onlyAllowAppend = (data[0] & 8) != 0;
  box.overwriteSimple = (data[0] & 16) != 0;
  box.maxLength = data[1] % 16;
  TPDAUIEngineElementTrackBar bar;
  bar.Create(&engine, nullptr, nullptr, nullptr, nullptr);
  bar.SetBounds(0, 0, 60 + data[1] % 8, 20);
  bar.minimumValue = static_cast<int8_t>(data[1]);
  bar.maximumValue = bar.minimumValue + (data[0] >> 5) * 10;
  bar.value = bar.minimumValue;

  bool const checkUtf8 = utf8 && WellFormed(text);
  uint16_t pixels[64 * 24] = {};
  TRasterizerZKV16s raster;
  raster.SetBuffer(64, 24, 565, pixels);
  IDCdir dc;
  dc.rasterizer = &raster;
  for (size_t i = 0; i + 1 < script.size(); i += 2) {
    int const kind = static_cast<unsigned char>(script[i]) % 8;
    int const code = static_cast<unsigned char>(script[i + 1]);
    bool handled = false;
    switch (kind) {
      case 0: box.OnKeyDown(code, handled); bar.OnKeyDown(code, handled); break;
      case 1: box.OnChar(code < 0x80 ? code : code * 37, handled, 0, 0); break;
      case 2: box.OnKeyUp(code, handled, 0); break;
      case 3: box.OnMouseDown(code - 64, 5, 0, 0, 0); bar.OnMouseDown(code - 64, 5, 0, 0, 0); break;
      case 4: box.OnMouseMove(code - 64, code % 12, 0, 0, 0, 0); bar.OnMouseMove(code - 64, code % 12, 0, 0, 0, 0); break;
      case 5: box.OnMouseUp(code - 64, 5, 0, handled); bar.OnMouseUp(code - 64, 5, 0, handled); break;
      case 6: engine.ctrlHeld = (code & 1) != 0; engine.shiftHeld = (code & 2) != 0; break;
      default:
        box.Draw(dc, 0, 0);
        // A value the page sets outside the range is drawn and stored clamped.
        bar.value = static_cast<int8_t>(code);
        bar.Draw(dc, 2, 2);
        break;
    }
    std::string const now = box.value.c_str();
    if (checkUtf8 && (!WellFormed(now) || !OnBoundary(now, box.caretPosition) ||
                      !OnBoundary(now, box.selectionAnchor) || !OnBoundary(now, box.firstVisibleChar))) {
      std::fprintf(stderr, "text box: \"%s\" caret %d anchor %d first %d after event %zu\n", now.c_str(),
                   box.caretPosition, box.selectionAnchor, box.firstVisibleChar, i / 2);
      std::abort();
    }
    if (box.caretPosition < 0 || box.caretPosition > static_cast<int>(now.size())) std::abort();
    if (kind != 7 && (bar.value < bar.minimumValue || bar.value > bar.maximumValue)) {
      std::fprintf(stderr, "track bar: %d outside %d..%d after event %zu\n", bar.value, bar.minimumValue,
                   bar.maximumValue, i / 2);
      std::abort();
    }
  }
  box.Draw(dc, 0, 0);
  bar.Draw(dc, 0, 0);
  if (bar.value < bar.minimumValue || bar.value > bar.maximumValue) std::abort();
  return 0;
}
