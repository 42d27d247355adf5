/*
 * Lays out a skin on disk and has an engine load it, so that a test can work with pages and images
 * it has written itself. The constructor puts skin.xml in place before LoadSkin reads it and makes
 * the resources last, over the loaded engine. File and Image write into the same folder
 * afterwards, so a test calls them before it asks for the page or image in question.
 */
#include "tests/support/app/fixture_skin.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "engine/graphics/images/dib_ig.h"
#include "tests/support/app/headless_engine.h"
#include "tests/support/nombre_fitx.h"
#include "tests/support/test_env.h"

namespace quorv_test {

FixtureSkin::FixtureSkin(std::string const& folder)
    : FixtureSkin(folder, std::make_unique<HeadlessEngine>(), false) {}

FixtureSkin::FixtureSkin(std::string const& folder, std::unique_ptr<TPDAUIEngine> engine, bool withFixtureFiles)
    : dir_(NewTempSubdir(folder)), engine_(std::move(engine)) {
  std::filesystem::create_directories(dir_ + "/fixture");
  if (withFixtureFiles) {
    std::filesystem::copy(std::string(QUORV_FIXTURES_DIR) + "/app/skin", dir_ + "/fixture",
                          std::filesystem::copy_options::recursive);
  } else {
    std::string const version = std::to_string(engine_->skinSettings.requiredVersion);
    WriteFileBytes(dir_ + "/fixture/skin.xml",
                   "<skin version=\"" + version + "\">\n<bitmapExtension value=\"bmp\"/>\n</skin>\n");
  }
  // The skins folder is the parent; the name given to LoadSkin picks "fixture" inside it.
  engine_->skinsFolder = Nombre(dir_).c_str();
  DString name = "fixture";
  DString error;
  EXPECT_TRUE(engine_->LoadSkin(name, 0, error)) << error.c_str();
  resources_ = std::make_unique<TPDAUIEngineResources>(engine_.get());
}

// The resources hold a plain pointer to the engine. Being declared after it, they are destroyed
// first.
FixtureSkin::~FixtureSkin() = default;

void FixtureSkin::File(std::string const& name, std::string const& bytes) {
  WriteFileBytes(dir_ + "/fixture/" + name, bytes);
}

void FixtureSkin::Image(std::string const& name, int width, int height, std::vector<Block> const& blocks) {
  TDibIG dib;
  // The negative height makes the buffer top-down.
  ASSERT_TRUE(dib.Crea(width, -height, 24));
  dib.SetAllPixels(TColorIG(0, 0, 0));
  for (Block const& b : blocks) {
    // Right and bottom are exclusive: a block from 4 to 12 fills 8 pixels. Where blocks overlap,
    // the later one wins.
    for (int y = b.rect.top; y < b.rect.bottom; ++y) {
      for (int x = b.rect.left; x < b.rect.right; ++x) dib.SetPixel(x, y, b.colour, -1);
    }
  }
  DString error;
  ASSERT_TRUE(dib.SaveFile_BMP(Nombre(dir_ + "/fixture/" + name + ".bmp").c_str(), error)) << error.c_str();
}

}  // namespace quorv_test
