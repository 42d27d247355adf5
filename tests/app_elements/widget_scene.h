#pragma once

#include <memory>
#include <string>
#include <vector>

#include "app/elements/pdaui_engine_command.h"
#include "app/elements/pdaui_engine_element.h"
#include "app/uiengine/pdaui_engine_xml.h"
#include "engine/base/fichero_zkv_datos.h"
#include "engine/graphics/idc_dir.h"
#include "engine/graphics/images/dib_ig.h"
#include "tests/app_elements/element_scene.h"
#include "tests/support/app/element_bytes.h"
#include "tests/support/lienzo.h"

namespace widget_test {

// The parent of the widget under test: it lists the commands that reach it, each followed by " +" when
// a sound was played for it.
class Listener : public TPDAUIEngineElement {
 public:
  void OnCommand(TPDAUIEngineCommand* c) override {
    log.push_back(std::string(c->command.c_str()) + (sounded ? " +" : ""));
    sounded = false;
  }
  static void Sound(void* self, char const* /*path*/, int /*flags*/) { static_cast<Listener*>(self)->sounded = true; }

  std::vector<std::string> log;
  bool sounded = false;
};

// A scene whose page holds a listener; widgets are attached under it. Sounds are heard by the
// listener, text goes through the recording font "Mono".
struct WidgetScene : element_test::Scene {
  explicit WidgetScene(float scale = 1.0f) : element_test::Scene(scale) {
    engine.userData = &listener;
    engine.PlaySoundHook = &Listener::Sound;
    font = quorv_test::RecordingFontRenderer::AddTo(engine, "Mono");
    Attach(listener);
  }
  void Put(TPDAUIEngineElement& e) {
    Attach(e, &listener);
    e.font.name = "Mono";
  }
  // Created from one XML element under the listener.
  void FromXml(TPDAUIEngineElement& e, std::string text) {
    TPDAUIEngineXml node;
    ASSERT_TRUE(node.Parse(&text[0])) << text;
    e.Create(&engine, &page, &listener, &node, nullptr);
    page.tree.push_back(&e);
  }

  Listener listener;
  quorv_test::RecordingFontRenderer* font;
};

using quorv_test::Written;

// Reads what a page loader reads: the marker and the tag, then the element.
inline bool ReadBack(WidgetScene& s, std::string const& bytes, TPDAUIEngineElement& e) {
  TFicheroZKVdatos in(FZKV_READ | FZKV_BINARY, bytes.data(), static_cast<int>(bytes.size()));
  char marker = 0;
  DString tag;
  in >> marker >> tag;
  return marker == '*' && e.Create(&s.engine, &s.page, &s.listener, nullptr, &in);
}

// A 16-bit image of one colour.
inline std::unique_ptr<TDibIG> Solid(int w, int h, TColorIG c) {
  auto d = std::make_unique<TDibIG>();
  d->Crea(w, -h, 16);
  d->SetAllPixels(c);
  return d;
}

// Drawn on a fresh canvas of that size.
template <typename E>
void DrawOn(Lienzo& l, E& e, int x = 0, int y = 0) {
  IDCdir dc;
  dc.rasterizer = &l.r;
  e.Draw(dc, x, y);
  dc.rasterizer = nullptr;
}

}  // namespace widget_test
