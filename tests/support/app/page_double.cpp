// The page's focus moves as far as the element tests need them: recorded rather than walked over the
// tree.
#include "tests/support/app/page_double.h"

#include <algorithm>

#include "app/elements/pdaui_engine_element_page.h"
#include "app/uiengine/pdaui_engine.h"

namespace quorv_test {

std::vector<PageMove>& PageFocusMoves() {
  static std::vector<PageMove> moves;
  return moves;
}

}  // namespace quorv_test

void TPDAUIEngineElementPage::FocusNext() { quorv_test::PageFocusMoves().push_back({this, "next"}); }
void TPDAUIEngineElementPage::FocusPrevious() { quorv_test::PageFocusMoves().push_back({this, "previous"}); }
void TPDAUIEngineElementPage::FocusUp() { quorv_test::PageFocusMoves().push_back({this, "up"}); }
void TPDAUIEngineElementPage::FocusDown() { quorv_test::PageFocusMoves().push_back({this, "down"}); }
