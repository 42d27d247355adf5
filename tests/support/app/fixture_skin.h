#pragma once

#include <memory>
#include <string>
#include <vector>

#include "app/uiengine/pdaui_engine.h"
#include "app/uiengine/pdaui_engine_resources.h"
#include "engine/base/color_ig.h"
#include "engine/graphics/rect_ig.h"

namespace quorv_test {

// One solid block of a test image.
struct Block {
  TRectIG rect;
  TColorIG colour;
};

// A skin laid out in a fresh folder of the test's temporary folder: "skin.xml" of the required version
// with "bmp" as its bitmap extension, loaded by an engine of its own, and the images a case names,
// written as BMP files so that no image plug-in is needed. The resources read it.
class FixtureSkin {
 public:
  explicit FixtureSkin(std::string const& folder);
  // The same over another engine (the window binding, say), starting from the files of the checked-in
  // fixture skin when `withFixtureFiles` is set: its font, which draws alike on every machine.
  FixtureSkin(std::string const& folder, std::unique_ptr<TPDAUIEngine> engine, bool withFixtureFiles);
  ~FixtureSkin();

  // A 24-bit image of that size, black where no block lies.
  void Image(std::string const& name, int width, int height, std::vector<Block> const& blocks);

  // A file of the skin (a page, a user control, a compiled page) with those bytes.
  void File(std::string const& name, std::string const& bytes);

  TPDAUIEngine& Engine() { return *engine_; }
  TPDAUIEngineResources& Resources() { return *resources_; }
  TPDAUIEngineSkinSettings& Settings() { return engine_->skinSettings; }

 private:
  std::string dir_;
  std::unique_ptr<TPDAUIEngine> engine_;
  std::unique_ptr<TPDAUIEngineResources> resources_;
};

}  // namespace quorv_test
