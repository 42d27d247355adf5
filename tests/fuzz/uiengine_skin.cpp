// Skin descriptions on any bytes, loaded as the skin "x" of a skins folder, then an image name (the
// input's first line, frame references included) asked of the skin's resources. The previous skin's
// settings must survive a description that cannot be loaded, and no name a skin gives may lead the
// lookups outside the skins folder.

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "app/uiengine/pdaui_engine.h"
#include "tests/support/app/windowless_engine.h"
#include "app/uiengine/pdaui_engine_resources.h"
#include "engine/graphics/images/dib_ig.h"
#include "tests/fuzz/support/fuzz_env.h"

// A skin without fonts gets the fallback TrueType font, registered with fontconfig and dropped with
// the next skin: fontconfig loses the application font set it clears (tests/lsan.supp), a library
// fault the leak check at exit must pass over here as in the test programs.
extern "C" char const* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }

namespace {

using quorv_test::WindowlessEngine;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* datos, size_t n) {
  std::string const bytes(reinterpret_cast<char const*>(datos), n);
  size_t const line = bytes.find('\n');
  std::string const image = line == std::string::npos ? std::string() : bytes.substr(0, line);
  std::string const description = line == std::string::npos ? bytes : bytes.substr(line + 1);
  std::string const skins = quorv_fuzz::Carpeta() + "/skins";
  std::filesystem::create_directories(skins + "/x");
  quorv_fuzz::Escribe("skins/x/skin.xml", reinterpret_cast<uint8_t const*>(description.data()), description.size());

  WindowlessEngine engine;
  engine.skinsFolder = quorv_fuzz::Nombre(skins).c_str();
  engine.skinSettings.author = "before";
  DString name = "x";
  DString error;
  bool const ok = engine.LoadSkin(name, static_cast<int>(n % 4), error);
  if (!ok && (std::string(engine.skinSettings.author.c_str()) != "before" || error.IsEmpty())) std::abort();
  if (ok && !TPDAUIEngine::IsSkinName(engine.skinSettings.skinName)) std::abort();
  TPDAUIEngineResources resources(&engine);
  resources.GetImage(image.c_str());
  DString text;
  resources.ReadSkinTextFile(image.c_str(), text);
  resources.Clear();
  return 0;
}
