#pragma once

#include <memory>
#include <string>

#include "app/elements/pdaui_engine_element.h"
#include "app/elements/pdaui_engine_element_box.h"
#include "app/uiengine/pdaui_engine_xml.h"
#include "engine/graphics/idc_dir.h"
#include "tests/app_elements/element_scene.h"
#include "tests/support/app/fixture_skin.h"
#include "tests/support/app/golden.h"
#include "tests/support/app/headless_engine.h"
#include "tests/support/lienzo.h"

namespace golden_test {

// A 240 x 320 screen over the checked-in fixture skin, whose bitmap font draws text alike on every
// machine, with one page filling it. Pictures a case needs are written into the skin before the
// elements that name them are built.
struct GoldenScene {
  explicit GoldenScene(std::string const& folder)
      : skin(folder, std::make_unique<quorv_test::HeadlessEngine>(), true) {
    Engine().skinSettings.screenWidth = 240;
    Engine().skinSettings.screenHeight = 320;
    page.resources.engine = &Engine();
    page.Create(&Engine(), &page, nullptr, nullptr, nullptr);
    page.SetBounds(0, 0, 240, 320);
    Engine().pages.push_back(&page);
  }
  ~GoldenScene() { Engine().pages.clear(); }

  quorv_test::HeadlessEngine& Engine() { return static_cast<quorv_test::HeadlessEngine&>(skin.Engine()); }

  // Built from the text under `parent` (the page when none), every element of its tree entered in the
  // page's lookups.
  void FromXml(TPDAUIEngineElement& e, std::string text, TPDAUIEngineElement* parent = nullptr) {
    TPDAUIEngineXml node;
    ASSERT_TRUE(node.Parse(&text[0])) << text;
    e.Create(&Engine(), &page, parent != nullptr ? parent : &page, &node, nullptr);
    Enter(e);
  }
  void Enter(TPDAUIEngineElement& e) {
    page.tree.push_back(&e);
    if (auto* box = dynamic_cast<TPDAUIEngineElementBox*>(&e); box != nullptr) {
      for (TPDAUIEngineElement* c : box->children) Enter(*c);
    }
  }

  quorv_test::FixtureSkin skin;
  element_test::TreePage page;
};

// Drawn by the engine's 16-bit rasterizer at the parent offset (x, y).
inline void DrawOn(Lienzo& l, TPDAUIEngineElement& e, int x = 0, int y = 0) {
  IDCdir dc;
  dc.rasterizer = &l.r;
  e.Draw(dc, x, y);
  dc.rasterizer = nullptr;
}

inline uint16_t C(int r, int g, int b) { return TColorIG(r, g, b).Col16bits_565(); }

}  // namespace golden_test
