// The page's popups and focus moves as far as the element tests need them: popups as pages keep them,
// focus moves recorded rather than walked over the tree.
#include "tests/support/app/page_double.h"

#include <algorithm>

#include "app/elements/pdaui_engine_element_page.h"
#include "app/uiengine/pdaui_engine.h"

namespace quorv_test {

std::vector<PageMove>& PageFocusMoves() {
  static std::vector<PageMove> moves;
  return moves;
}

namespace {

TPDAUIEngineElementPage* Outermost(TPDAUIEngineElementPage* p) {
  while (p->parent != nullptr && p->parent->page != nullptr) p = p->parent->page;
  return p;
}

}  // namespace

}  // namespace quorv_test

void TPDAUIEngineElementPage::ShowPopup(TPDAUIEngineElement* element) {
  TPDAUIEngineElementPage* p = quorv_test::Outermost(this);
  p->popups.push_back(element);
  element->focusBeforePopup = p->focused != nullptr ? p->focused->numericId : 0;
  if (element->isFocusable) p->SetFocus(element);
  if (p->engine != nullptr) p->engine->Invalidate(0);
}

void TPDAUIEngineElementPage::ClosePopup(TPDAUIEngineElement* element) {
  TPDAUIEngineElementPage* p = quorv_test::Outermost(this);
  auto const i = std::find(p->popups.begin(), p->popups.end(), element);
  if (i == p->popups.end()) return;
  p->popups.erase(i);
  if (element->focusBeforePopup != 0) p->SetFocus(p->FindById(element->focusBeforePopup));
  if (p->engine != nullptr) p->engine->Invalidate(0);
}

void TPDAUIEngineElementPage::CloseAllPopups() {
  TPDAUIEngineElementPage* p = quorv_test::Outermost(this);
  while (!p->popups.empty()) p->ClosePopup(p->popups.back());
}

void TPDAUIEngineElementPage::Close(uint8_t r) {
  closed = true;
  result = r;
  if (engine != nullptr) engine->Invalidate(0);
}

void TPDAUIEngineElementPage::FocusNext() { quorv_test::PageFocusMoves().push_back({this, "next"}); }
void TPDAUIEngineElementPage::FocusPrevious() { quorv_test::PageFocusMoves().push_back({this, "previous"}); }
void TPDAUIEngineElementPage::FocusUp() { quorv_test::PageFocusMoves().push_back({this, "up"}); }
void TPDAUIEngineElementPage::FocusDown() { quorv_test::PageFocusMoves().push_back({this, "down"}); }
