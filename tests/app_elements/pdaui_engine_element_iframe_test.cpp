#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "app/elements/pdaui_engine_element_button.h"
#include "app/elements/pdaui_engine_element_iframe.h"
#include "app/elements/pdaui_engine_element_page.h"
#include "engine/graphics/idc_dir.h"
#include "tests/app_elements/element_scene.h"
#include "tests/support/lienzo.h"

using element_test::Recorder;
using IFrame = TPDAUIEngineElementIFrame;
using Page = TPDAUIEngineElementPage;

namespace {

struct Received {
  std::string text;
  TPDAUIEngineElement* sender;
  uint8_t result;
};

// The page around the IFrame: it records the commands that reach it.
class OuterPage : public Page {
 public:
  void OnCommand(TPDAUIEngineCommand* c) override { received.push_back({c->command.c_str(), c->sender, c->result}); }
  std::vector<Received> received;
};

// A page shown in the IFrame; its commands go to the test's handler.
class HostedPage : public Page {
 public:
  void OnCommand(TPDAUIEngineCommand* c) override {
    if (handler) handler(c);
  }
  std::function<void(TPDAUIEngineCommand*)> handler;
};

// An outer page 240 × 320 on a headless engine, holding one IFrame that fills it.
struct FrameScene {
  FrameScene() {
    engine.skinSettings.screenWidth = 240;
    engine.skinSettings.screenHeight = 320;
    outer.resources.engine = &engine;
    outer.Create(&engine, &outer, nullptr, nullptr, nullptr);
    engine.pages.push_back(&outer);
    frame = new IFrame;
    outer.AddChild(frame, nullptr, nullptr);
    outer.SetBounds(0, 0, 240, 320);
    dc.rasterizer = &canvas.r;
  }
  ~FrameScene() { dc.rasterizer = nullptr; }
  void Draw() { frame->Draw(dc, 0, 0); }

  quorv_test::HeadlessEngine engine;
  OuterPage outer;
  IFrame* frame = nullptr;
  Lienzo canvas{240, 320};
  IDCdir dc;
};

// Where a step of a nested loop, inside a removed page's own handler, finds the removal.
struct Nested {
  FrameScene* scene = nullptr;
  Page modal;
  size_t pendingInsideTheHandler = 0;
  HostedPage* replacement = nullptr;

  // Shows another page in the same IFrame, then runs a modal page whose loop draws the IFrame.
  void Replace() {
    replacement = new HostedPage;
    scene->engine.ShowPage(replacement, scene->frame);
    scene->engine.script.push_back([this] {
      scene->Draw();
      pendingInsideTheHandler = scene->frame->PendingDeletions();
      modal.Close(0);
    });
    scene->engine.RunModal(&modal);
  }
};
Nested* g_nested = nullptr;

}  // namespace

TEST(IFrameHosting, ASecondPageDeliversTheFirstsReplyThenIsHosted) {
  FrameScene fs;
  EXPECT_STREQ(fs.frame->tag.c_str(), "iframe");
  EXPECT_EQ(fs.frame->flex, 1);
  EXPECT_EQ(fs.frame->borders[TPDAUIEngineElement::kNormal].width, 0);
  EXPECT_EQ(fs.frame->borders[TPDAUIEngineElement::kNormal].style, TPDAUIEngineBorder::kNone);

  auto* first = new HostedPage;
  std::vector<std::string> firstGot;
  first->handler = [&firstGot](TPDAUIEngineCommand* c) { firstGot.push_back(c->command.c_str()); };
  fs.engine.ShowPage(first, fs.frame);
  EXPECT_EQ(firstGot, std::vector<std::string>{"load"});
  EXPECT_EQ(fs.frame->HostedPage(), first);
  EXPECT_EQ(first->parent, fs.frame);
  EXPECT_EQ(fs.frame->width, 240);
  first->reply.command = "fromFirst";
  first->result = 5;

  auto* second = new HostedPage;
  bool replyBeforeSecond = false;
  second->handler = [&](TPDAUIEngineCommand* c) {
    if (std::string(c->command.c_str()) == "load") replyBeforeSecond = !fs.outer.received.empty();
  };
  fs.engine.ShowPage(second, fs.frame);
  ASSERT_EQ(fs.outer.received.size(), 1u);
  EXPECT_EQ(fs.outer.received[0].text, "fromFirst");
  EXPECT_EQ(fs.outer.received[0].sender, first);
  EXPECT_EQ(fs.outer.received[0].result, 5);
  EXPECT_TRUE(replyBeforeSecond);
  EXPECT_EQ(fs.frame->HostedPage(), second);
  ASSERT_EQ(fs.frame->children.size(), 1u);
  EXPECT_EQ(fs.frame->children[0], second);

  // A page without a reply goes quietly.
  fs.engine.ShowPage(new HostedPage, fs.frame);
  EXPECT_EQ(fs.outer.received.size(), 1u);
  // Deleted at the next drawing outside input.
  EXPECT_EQ(fs.frame->PendingDeletions(), 2u);
  fs.Draw();
  EXPECT_EQ(fs.frame->PendingDeletions(), 0u);
}

TEST(IFrameHosting, AClosedPagesReplyReachesTheParentAtTheNextDrawing) {
  FrameScene fs;
  auto* hosted = new HostedPage;
  fs.engine.ShowPage(hosted, fs.frame);
  hosted->reply.command = "chosen";
  hosted->Close(3);
  EXPECT_TRUE(fs.outer.received.empty());
  fs.engine.invalidatedElements.clear();
  fs.Draw();
  ASSERT_EQ(fs.outer.received.size(), 1u);
  EXPECT_EQ(fs.outer.received[0].text, "chosen");
  EXPECT_EQ(fs.outer.received[0].result, 3);
  EXPECT_EQ(fs.outer.received[0].sender, hosted);
  EXPECT_TRUE(fs.frame->children.empty());
  EXPECT_EQ(fs.frame->HostedPage(), nullptr);
  EXPECT_EQ(fs.frame->PendingDeletions(), 0u);
  EXPECT_FALSE(fs.engine.invalidatedElements.empty());
  // Nothing more at later drawings.
  fs.Draw();
  EXPECT_EQ(fs.outer.received.size(), 1u);
}

TEST(IFrameHosting, NoTrackedReferenceOfTheOuterPagePointsIntoARemovedPage) {
  FrameScene fs;
  auto* hosted = new HostedPage;
  fs.engine.ShowPage(hosted, fs.frame);
  auto* button = new TPDAUIEngineElementButton;
  hosted->AddChild(button, nullptr, nullptr);
  fs.outer.focused = button;
  fs.outer.pressedElement = button;
  fs.outer.keyDownElement = button;
  fs.frame->RemoveChild(hosted);
  EXPECT_EQ(fs.outer.focused, nullptr);
  EXPECT_EQ(fs.outer.pressedElement, nullptr);
  EXPECT_EQ(fs.outer.keyDownElement, nullptr);
  EXPECT_EQ(hosted->parent, nullptr);
  EXPECT_EQ(hosted->engine, nullptr);
  // Not a child any more: nothing.
  fs.frame->RemoveChild(hosted);
  EXPECT_EQ(fs.frame->PendingDeletions(), 1u);
}

TEST(IFrameHosting, RemoveAllChildrenEmptiesAnIFrameWithoutAPage) {
  FrameScene fs;
  auto* plain = new Recorder;
  fs.frame->AddChild(plain, nullptr, nullptr);
  fs.frame->InsertChild(new Recorder, 0, nullptr, nullptr);
  EXPECT_EQ(fs.frame->HostedPage(), nullptr);
  ASSERT_EQ(fs.frame->children.size(), 2u);
  fs.frame->RemoveAllChildren();
  EXPECT_TRUE(fs.frame->children.empty());
  EXPECT_TRUE(fs.outer.received.empty());
}

// A button of the hosted page shows another page in the same IFrame and runs a modal page: the loop
// draws the IFrame while the button's handler still runs, so the removed page lives until the input
// has been dispatched. ASan checks the rest.
TEST(IFrameHosting, APageRemovedByItsOwnHandlerLivesUntilTheHandlerHasReturned) {
  FrameScene fs;
  Nested nested;
  nested.scene = &fs;
  auto* hosted = new HostedPage;
  fs.engine.ShowPage(hosted, fs.frame);
  auto* button = new TPDAUIEngineElementButton;
  hosted->AddChild(button, nullptr, nullptr);
  button->onCommand = "go";
  button->label = "Go";
  fs.outer.Relayout();
  hosted->handler = [&nested](TPDAUIEngineCommand* c) {
    if (std::string(c->command.c_str()) == "go") nested.Replace();
  };
  TRectIG const r = button->GetScreenRect();
  ASSERT_GT(r.right, r.left);
  fs.engine.OnMouseDown(r.left + 1, r.top + 1, 0, 0, 0);
  fs.engine.OnMouseUp(r.left + 1, r.top + 1, 0);
  ASSERT_NE(nested.replacement, nullptr);
  EXPECT_EQ(nested.pendingInsideTheHandler, 1u);
  EXPECT_EQ(fs.frame->HostedPage(), nested.replacement);
  fs.Draw();
  EXPECT_EQ(fs.frame->PendingDeletions(), 0u);
}

// The same from an element timer of the hosted page: the engine's timer walk holds the deletion back.
TEST(IFrameHosting, APageRemovedByItsOwnTimerLivesUntilTheWalkHasEnded) {
  FrameScene fs;
  Nested nested;
  nested.scene = &fs;
  g_nested = &nested;
  auto* hosted = new HostedPage;
  fs.engine.ShowPage(hosted, fs.frame);
  auto* ticking = new Recorder;
  hosted->AddChild(ticking, nullptr, nullptr);
  ticking->timerInterval = 50;
  ticking->onTick = [](Recorder* r) {
    r->StopTimer();
    g_nested->Replace();
  };
  ticking->StartTimer();
  fs.engine.now += 100;
  fs.engine.OnTimerTick();
  g_nested = nullptr;
  ASSERT_NE(nested.replacement, nullptr);
  EXPECT_EQ(nested.pendingInsideTheHandler, 1u);
  EXPECT_EQ(fs.engine.timerWalkDepth, 0);
  fs.Draw();
  EXPECT_EQ(fs.frame->PendingDeletions(), 0u);
}
