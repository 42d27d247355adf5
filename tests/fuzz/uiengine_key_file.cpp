// Key files on any bytes: the text up to the first NUL byte is loaded as the key bindings (a file that
// does not parse must keep the bindings loaded before it), the bytes after it are a key script, two
// bytes an event: the kind (down, up, character, tick, or a press, move or release of the stylus) and
// the key or coordinate, played on a headless engine's clock with a page on the stack whose elements
// carry shortcuts and an "iscroll" list.

#include <cstdint>
#include <cstdlib>
#include <string>

#include "app/elements/pdaui_engine_element_box.h"
#include "app/elements/pdaui_engine_element_page.h"
#include "app/uiengine/pdaui_engine.h"
#include "app/uiengine/pdaui_engine_keys_manager.h"
#include "tests/support/app/windowless_engine.h"

namespace {

// A clock the script moves.
class ScriptedEngine : public quorv_test::WindowlessEngine {
 public:
  uint32_t GetElapsedMs() override { return now; }
  uint32_t now = 1;
};

char const kBindings[] =
    "<keys><keyDefinition key=\"13\" when=\"longpressed\" command=\"a\"/>"
    "<keyDefinition key=\"38\" when=\"pressed\" command=\"b\" onlyInPage=\"p\"/></keys>";

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* datos, size_t n) {
  ScriptedEngine engine;
  engine.skinSettings.screenWidth = 64;
  engine.skinSettings.screenHeight = 48;
  engine.appKeys = {112};
  engine.AppKeyHook = [](void*, int key, int phase, uint32_t, bool, bool& taken) {
    taken = phase == 0 && key == 112;
    return 0;
  };
  engine.TextCommandHook = [](void*, char const*, char const*, uint32_t) { return 1; };
  if (!engine.keysManager.LoadText(kBindings)) std::abort();
  size_t text = 0;
  while (text < n && datos[text] != 0) ++text;
  std::string const keys(reinterpret_cast<char const*>(datos), text);
  int const before = engine.keysManager.definitions.Count();
  if (!engine.keysManager.LoadText(keys.c_str()) && engine.keysManager.definitions.Count() != before) std::abort();

  auto* page = new TPDAUIEngineElementPage;
  engine.ShowPage(page, nullptr);
  page->arrowKeysChangeFocus = n % 2 == 0;
  auto* button = new TPDAUIEngineElement;
  page->AddChild(button, nullptr, nullptr);
  button->SetBounds(0, 0, 30, 20);
  button->onCommand = "go";
  button->isClickable = button->isFocusable = true;
  button->shortcut.Parse("CTRL+S");
  for (size_t i = text + 1; i + 1 < n; i += 2) {
    int const v = datos[i + 1];
    switch (datos[i] % 8) {
      case 0: engine.OnKeyDown(v); break;
      case 1: engine.OnKeyUp(v); break;
      case 2: engine.OnChar(v, 1); break;
      case 3:
        engine.now += 50 * (v % 30);
        engine.OnTimerTick();
        break;
      case 4: engine.OnMouseDown(v % 64, v / 4, v % 3 == 2 ? 15 : v % 2, 0, 0); break;
      case 5: engine.OnMouseMove(v % 64, v / 4, 0, 0, 0); break;
      case 6: engine.OnMouseUp(v % 64, v / 4, v % 2); break;
      default: engine.OnMouseWheel(v, v, v - 128); break;
    }
  }
  engine.Quit();
  engine.RemoveClosedPages();
  for (TPDAUIEngineElementPage* p : engine.pages) delete p;
  engine.pages.clear();
  return 0;
}
