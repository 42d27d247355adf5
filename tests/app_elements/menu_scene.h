#pragma once

#include <memory>
#include <string>
#include <vector>

#include "app/elements/pdaui_engine_command.h"
#include "app/elements/pdaui_engine_element_menu.h"
#include "app/uiengine/pdaui_engine_xml.h"
#include "engine/base/fichero_zkv_datos.h"
#include "tests/app_elements/element_scene.h"

namespace menu_test {

// A page that lists the texts that reach it, each followed by " +" when a sound was played since the
// last one.
class CommandPage : public element_test::TreePage {
 public:
  void OnCommand(TPDAUIEngineCommand* c) override {
    commands.push_back(std::string(c->command.c_str()) + (sounded ? " +" : ""));
    sounded = false;
    TPDAUIEngineElementPage::OnCommand(c);
  }
  static void Sound(void* self, char const* /*path*/, int /*flags*/) { static_cast<CommandPage*>(self)->sounded = true; }
  std::vector<std::string> commands;
  bool sounded = false;
};

// A 240 x 320 screen with one page filling it; text goes through the recording font "Mono".
struct MenuScene {
  explicit MenuScene(float scale = 1.0f) {
    engine.skinSettings.scale = scale;
    engine.skinSettings.screenWidth = 240;
    engine.skinSettings.screenHeight = 320;
    engine.skinSettings.soundClick = "soundClick";
    engine.userData = &page;
    engine.PlaySoundHook = &CommandPage::Sound;
    font = quorv_test::RecordingFontRenderer::AddTo(engine, "Mono");
    page.resources.engine = &engine;
    page.Create(&engine, &page, nullptr, nullptr, nullptr);
    page.SetBounds(0, 0, 240, 320);
    engine.pages.push_back(&page);
  }
  // Created from the text on the page, with every element of its tree entered in the page's lookups.
  template <typename E>
  void FromXml(E& e, std::string text) {
    TPDAUIEngineXml node;
    ASSERT_TRUE(node.Parse(&text[0])) << text;
    EXPECT_TRUE(e.Create(&engine, &page, &page, &node, nullptr));
    Enter(e);
  }
  void Enter(TPDAUIEngineElement& e) {
    page.tree.push_back(&e);
    if (auto* box = dynamic_cast<TPDAUIEngineElementBox*>(&e); box != nullptr) {
      for (TPDAUIEngineElement* c : box->children) Enter(*c);
    }
  }
  quorv_test::HeadlessEngine engine;
  CommandPage page;
  quorv_test::RecordingFontRenderer* font;
};

inline std::string Written(TPDAUIEngineElement& e) {
  TFicheroZKVdatos out(FZKV_WRITE | FZKV_BINARY, 100);
  e.Save(out);
  int n = 0;
  char* p = out.Vacia_Retornando_Ptr(n);
  return std::string(p, static_cast<size_t>(n));
}

}  // namespace menu_test
