/*
 * Shows shipped pages through the window binding and compares what was drawn with golden images.
 * SetUp writes the pages into a fixture skin, then opens a plain page of its own at the bottom of
 * the stack, over which the pages under test are shown. OffGolden reads the double buffer, and
 * TearDown empties the stack from the top.
 */
#include "tests/support/app/pages_on_screen.h"

#include <cstdio>
#include <fstream>
#include <memory>
#include <sstream>

#include "engine/graphics/images/dib_ig.h"
#include "tests/support/app/golden.h"

namespace quorv_test {

ScreenBinding::ScreenBinding(char const* title)
    : TPDAUIEngineWinCE(nullptr, nullptr, title, 1, 0, 1.0, 240, 320, 0, 0, 0, "") {}

void ScreenBinding::ShowErrorMessage(char const* text, char const* caption) {
  // Printed, so that no box waits for an answer during a test run.
  std::fprintf(stderr, "%s | %s\n", caption, text);
  std::fflush(stderr);
}

std::string ShippedPage(char const* page) {
  std::ifstream f(std::string(QUORV_DATA_SOURCE_DIR) + "/symbols/skins/palvetro.qskin/" + page + ".xml");
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

PagesOnScreen::PagesOnScreen(char const* folder, std::initializer_list<char const*> pages, int iconSide)
    : pages_(pages.begin(), pages.end()), iconSide_(iconSide),
      skin_(folder, std::make_unique<ScreenBinding>(folder), true) {}

void PagesOnScreen::SetUp() {
  ASSERT_NE(Screen().window, nullptr);
  for (std::string const& page : pages_) skin_.File(page + ".xml", ShippedPage(page.c_str()));
  skin_.File("pageBelow.xml", "<page background=\"#20262E\"><box background=\"#46709C\" flex=\"1\"/></page>");
  skin_.Image("commonQuestion", iconSide_, iconSide_,
              {{TRectIG(4, 4, iconSide_ - 4, iconSide_ - 4), TColorIG(60, 125, 200)}});
  // Called without node or stream, this loads "pageBelow" by name, so its file must already be
  // written.
  below_.Create(&Screen(), &below_, nullptr, nullptr, nullptr);
  Screen().ShowPage(&below_, nullptr);
}

void PagesOnScreen::TearDown() {
  while (Screen().pages.size() > 1) Screen().ClosePage(Screen().pages.back(), true);
  Screen().ClosePage(&below_, false);
}

int PagesOnScreen::OffGolden(char const* file) {
  TDibIG dib;
  // The same -1 that AgainstGolden gives for an unusable golden file.
  if (!Screen().dc.SavePaintDBuffer(dib, true)) return -1;
  // The width and height must match those the ScreenBinding constructor passes on.
  return AgainstGolden(Pixels(dib), 240, 320, file);
}

bool PagesOnScreen::Below::Create(TPDAUIEngine* e, TPDAUIEngineElementPage* p, TPDAUIEngineElement* up,
                                  TPDAUIEngineXml const* node, TFicheroZKV* stream) {
  // A call that brings a node or a stream already has its content and goes to the base class; only
  // a bare call loads the page by name.
  if (node != nullptr || stream != nullptr) return TPDAUIEngineElementPage::Create(e, p, up, node, stream);
  Load(e, this, 0, "pageBelow");
  return true;
}

}  // namespace quorv_test
