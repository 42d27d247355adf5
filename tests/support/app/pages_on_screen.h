#pragma once

// Pages on the toolkit's own window binding (SDL's offscreen driver) over the fixture skin's bitmap
// font, so that a picture of the screen is the same on every machine.

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "app/elements/pdaui_engine_element_page.h"
#include "app/uiengine/pdaui_engine_wince.h"
#include "tests/support/app/fixture_skin.h"
#include "tests/support/app/tarvik_app_double.h"

namespace quorv_test {

// The binding on a 240 x 320 screen, its window titled `title`. The error box would wait for a user;
// its caption and text go to the error stream instead, where a death test reads them.
class ScreenBinding : public TPDAUIEngineWinCE {
 public:
  explicit ScreenBinding(char const* title);
  void ShowErrorMessage(char const* text, char const* caption) override;
};

// The bytes of a page of the shipped skin ("pageInputBox", say).
std::string ShippedPage(char const* page);

// Shipped pages over a plain page below, on a fixture skin of its own folder: the pages named are the
// shipped skin's, and the skin's "commonQuestion" icon a blue square in a black square of `iconSide`.
// What the screen shows is compared with the golden images of tests/fixtures/app/golden.
class PagesOnScreen : public ::testing::Test {
 protected:
  PagesOnScreen(char const* folder, std::initializer_list<char const*> pages, int iconSide);

  void SetUp() override;
  void TearDown() override;
  ScreenBinding& Screen() { return static_cast<ScreenBinding&>(skin_.Engine()); }
  // The pixels of the back buffer off the golden file (see AgainstGolden).
  int OffGolden(char const* file);

  // A plain page the pages are drawn over.
  class Below : public TPDAUIEngineElementPage {
   public:
    bool Create(TPDAUIEngine* e, TPDAUIEngineElementPage* p, TPDAUIEngineElement* up, TPDAUIEngineXml const* node,
                TFicheroZKV* stream) override;
  };

  std::vector<std::string> pages_;
  int iconSide_;
  FixtureSkin skin_;
  TarvikLife life_;
  HeadlessTarvikApp app_{life_, Screen()};
  Below below_;
};

}  // namespace quorv_test
