#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "app/elements/pdaui_engine_command.h"
#include "app/elements/pdaui_engine_element.h"
#include "app/elements/pdaui_engine_element_page.h"
#include "app/uiengine/pdaui_engine_xml.h"
#include "tests/support/app/headless_engine.h"

namespace engine_test {

// What happened to the test's pages, in order: "<name> load", "<name> got <text>", "<name> deleted".
inline std::vector<std::string>& Events() {
  static std::vector<std::string> events;
  return events;
}

// A page built from a small skin text every time the engine builds it; it records what it receives.
class XmlPage : public TPDAUIEngineElementPage {
 public:
  struct Received {
    std::string text;
    TPDAUIEngineElement* sender;
    uint8_t result;
    int elapsedMs;
  };

  explicit XmlPage(std::string pageName, std::string xml = "<page/>")
      : name(std::move(pageName)), text(std::move(xml)) {}
  ~XmlPage() override { Events().push_back(name + " deleted"); }

  bool Create(TPDAUIEngine* e, TPDAUIEngineElementPage* p, TPDAUIEngineElement* up, TPDAUIEngineXml const* node,
              TFicheroZKV* stream) override {
    ++builds;
    if (node != nullptr || stream != nullptr) return TPDAUIEngineElementPage::Create(e, p, up, node, stream);
    std::string copy = text;
    TPDAUIEngineXml root;
    if (!root.Parse(&copy[0])) return false;
    return TPDAUIEngineElementPage::Create(e, p, up, &root, nullptr);
  }
  void Draw(IDC& dc, int x, int y) override {
    Events().push_back(name + (engine != nullptr && engine->drawing ? " drawn" : " drawn outside DrawPages"));
    TPDAUIEngineElementPage::Draw(dc, x, y);
  }
  void OnCommand(TPDAUIEngineCommand* c) override {
    received.push_back({c->command.c_str(), c->sender, c->result, c->elapsedMs});
    Events().push_back(name + (c->command == DString("load") ? " load" : std::string(" got ") + c->command.c_str()));
    if (onCommand) onCommand(c);
  }

  std::string name;
  std::string text;
  int builds = 0;
  std::vector<Received> received;
  std::function<void(TPDAUIEngineCommand*)> onCommand;
};

// An element whose timer runs the test's action at every tick.
class Ticker : public TPDAUIEngineElement {
 public:
  explicit Ticker(std::string tickerName) : name(std::move(tickerName)) { timerInterval = 0; }
  void OnTimer(uint32_t, uint32_t) override {
    Events().push_back(name + " tick");
    // The action may delete this element: nothing of it is touched afterwards.
    if (action) {
      std::function<void()> run = action;
      run();
    }
  }
  std::string name;
  std::function<void()> action;
};

// An element that says when it is drawn.
class Marker : public TPDAUIEngineElement {
 public:
  explicit Marker(std::string markerName) : name(std::move(markerName)) {}
  void Draw(IDC&, int, int) override { Events().push_back(name + " drawn"); }
  std::string name;
};

// A headless engine with a 40 x 30 screen and the event log cleared.
struct Stack {
  Stack() {
    Events().clear();
    engine.skinSettings.screenWidth = 40;
    engine.skinSettings.screenHeight = 30;
    engine.skinSettings.skinName = "default";
  }
  // Pushed with ShowPage; the engine deletes it once it closes.
  XmlPage* Push(std::string name, std::string xml = "<page/>") {
    auto* p = new XmlPage(std::move(name), std::move(xml));
    engine.ShowPage(p, nullptr);
    return p;
  }
  // A running timer element on the page.
  Ticker* AddTicker(TPDAUIEngineElementPage* page, std::string name) {
    auto* t = new Ticker(std::move(name));
    page->AddChild(t, nullptr, nullptr);
    t->StartTimer();
    return t;
  }
  // The names of the pages on the stack, bottom first.
  std::vector<std::string> Names() const {
    std::vector<std::string> n;
    for (TPDAUIEngineElementPage* p : engine.pages) n.push_back(static_cast<XmlPage*>(p)->name);
    return n;
  }
  ~Stack() {
    // The engine never deletes what is left on its stack; the test does, bottom last.
    std::vector<TPDAUIEngineElementPage*> left = engine.pages;
    engine.pages.clear();
    for (auto p = left.rbegin(); p != left.rend(); ++p) {
      if (!(*p)->modal) delete *p;
    }
  }
  quorv_test::HeadlessEngine engine;
};

}  // namespace engine_test
