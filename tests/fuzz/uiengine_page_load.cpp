// Pages built by name on any bytes: the bytes up to the first NUL are the page's skin text, the rest
// the text of the user control "ctrl" that its "usercontrol" nodes name. Both are laid in a skin
// folder of their own and the page is loaded through its resources (merge, style sheet, build), then
// laid out, focus walked round and drawn; a text that does not parse must end in the error box and
// the engine's end, never in a page.
// Seeds: a page with two user controls (one named, one missing), a table page, a text that is no XML.

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <stdlib.h>

#include "app/elements/pdaui_engine_element_box.h"
#include "app/elements/pdaui_engine_element_page.h"
#include "app/uiengine/pdaui_engine.h"
#include "app/uiengine/pdaui_engine_style_sheet.h"
#include "engine/graphics/idc_dir.h"
#include "engine/graphics/rasterizer/rasterizer_zkv16.h"
#include "tests/support/app/windowless_engine.h"

// The skin's fallback TrueType font is registered with fontconfig and dropped at the end: fontconfig
// loses the application font set it clears (tests/lsan.supp), a library fault the leak check at exit
// must pass over here as in the test programs.
extern "C" char const* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }

namespace {

class Engine : public quorv_test::WindowlessEngine {
 public:
  void ShowErrorMessage(char const*, char const*) override { ++errors; }
  int errors = 0;
};

TPDAUIEngineElement* MakeControl(void*, char const*) { return new TPDAUIEngineElementBox; }

void Write(std::string const& path, char const* bytes, size_t n) {
  std::ofstream(path, std::ios::binary).write(bytes, static_cast<std::streamsize>(n));
}

struct Skin {
  Skin() {
    char model[] = "/tmp/quorv-fuzz-page-XXXXXX";
    char* made = mkdtemp(model);
    if (made == nullptr) std::abort();
    folder = made;
    std::string const skin = folder + "/fuzz";
    std::filesystem::create_directories(skin);
    std::string head = "<skin version=\"";
    head += std::to_string(engine.skinSettings.requiredVersion);
    head += "\"/>";
    Write(skin + "/skin.xml", head.data(), head.size());
    char const css[] = "button { minimumHeight: 9; isFocusable: true } .wide { maximumWidth: 20 }";
    Write(skin + "/styles.css", css, sizeof css - 1);
    engine.skinsFolder = folder.c_str();
    engine.skinSettings.screenWidth = 40;
    engine.skinSettings.screenHeight = 30;
    DString name = "fuzz";
    DString error;
    if (!engine.LoadSkin(name, 0, error)) std::abort();
    engine.CreateUserControlHook = &MakeControl;
  }
  std::string folder;
  Engine engine;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, size_t n) {
  static Skin skin;
  char const* bytes = reinterpret_cast<char const*>(data);
  size_t const cut = std::string(bytes, n).find('\0');
  size_t const pageLength = cut == std::string::npos ? n : cut;
  size_t const controlStart = cut == std::string::npos ? n : cut + 1;
  Write(skin.folder + "/fuzz/pageF.xml", bytes, pageLength);
  Write(skin.folder + "/fuzz/ctrl.xml", bytes + controlStart, n - controlStart);
  skin.engine.quit = false;
  skin.engine.errors = 0;
  TPDAUIEngineElementPage page;
  page.Load(&skin.engine, &page, 0, "pageF");
  // A page is built, or the engine was told why not and asked to end.
  if (skin.engine.quit && (skin.engine.errors == 0 || !page.children.empty())) std::abort();
  page.SetBounds(0, 0, 40, 30);
  for (int i = 0; i < 6; ++i) {
    page.FocusNext();
    page.FocusDown();
    page.FocusUp();
    page.FocusPrevious();
  }
  uint16_t pixels[40 * 30] = {};
  TRasterizerZKV16s raster;
  raster.SetBuffer(40, 30, 565, pixels);
  IDCdir dc;
  dc.rasterizer = &raster;
  page.Draw(dc, 0, 0);
  dc.rasterizer = nullptr;
  page.GetMemorySize();
  return 0;
}
