#pragma once

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "app/elements/pdaui_engine_command.h"
#include "app/elements/pdaui_engine_element.h"
#include "app/elements/pdaui_engine_element_page.h"
#include "tests/support/app/headless_engine.h"

namespace element_test {

// A page whose tree is the elements put on it: the page's lookups by numeric id find them, as a
// page's boxes would.
class TreePage : public TPDAUIEngineElementPage {
 public:
  TPDAUIEngineElement* FindById(int n) override {
    if (n == numericId) return this;
    for (TPDAUIEngineElement* e : tree) {
      if (e->numericId == n) return e;
    }
    return nullptr;
  }
  std::vector<TPDAUIEngineElement*> tree;
};

// An element that records what reaches it and acts on one command text.
class Recorder : public TPDAUIEngineElement {
 public:
  struct Call {
    std::string what;
    int x;
    int y;
    int button;
  };

  void OnMouseDown(int x, int y, int button, int, int) override { calls.push_back({"down", x, y, button}); }
  void OnMouseUp(int x, int y, int button, bool&) override { calls.push_back({"up", x, y, button}); }
  void OnLongPress(int x, int y, bool&) override { calls.push_back({"long", x, y, 0}); }
  void OnMouseEnter(int x, int y, int buttons) override { calls.push_back({"enter", x, y, buttons}); }
  void OnMouseLeave(int x, int y, int buttons) override { calls.push_back({"leave", x, y, buttons}); }
  void OnCommand(TPDAUIEngineCommand* c) override {
    commands.push_back(c->command.c_str());
    lastCommand = *c;
    if (!takes.empty() && takes == c->command.c_str()) {
      c->result = answer;
      return;
    }
    if (declines) c->handled = 0;
    TPDAUIEngineElement::OnCommand(c);
  }
  void OnTimer(uint32_t last, uint32_t now) override {
    ticks.push_back({last, now});
    if (onTick) onTick(this);
  }

  std::vector<Call> calls;
  std::vector<std::string> commands;
  TPDAUIEngineCommand lastCommand;
  // The text this element takes, answering `answer`.
  std::string takes;
  uint8_t answer = 7;
  // Clears the handled byte of every text it passes on.
  bool declines = false;
  std::vector<std::pair<uint32_t, uint32_t>> ticks;
  void (*onTick)(Recorder*) = nullptr;
};

// A headless engine with one page on its stack, at a scale.
struct Scene {
  explicit Scene(float scale = 1.0f) {
    engine.skinSettings.scale = scale;
    page.resources.engine = &engine;
    page.Create(&engine, &page, nullptr, nullptr, nullptr);
    engine.pages.push_back(&page);
  }
  // Created on the page under `parent` (the page when none) and entered in the page's tree.
  void Attach(TPDAUIEngineElement& e, TPDAUIEngineElement* parent = nullptr) {
    e.Create(&engine, &page, parent != nullptr ? parent : &page, nullptr, nullptr);
    page.tree.push_back(&e);
  }

  quorv_test::HeadlessEngine engine;
  TreePage page;
};

}  // namespace element_test
