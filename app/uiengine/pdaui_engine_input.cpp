// Pointer and key input routed to the top page: popups first, focus on press, the drag threshold,
// drag scrolling of "iscroll" lists, the timed long presses, focus movement by keys, element shortcuts,
// the application keys and the input lock.
#include <algorithm>
#include <cstdlib>
#include <vector>

#include "app/elements/pdaui_engine_command.h"
#include "app/elements/pdaui_engine_element.h"
#include "app/elements/pdaui_engine_element_box.h"
#include "app/elements/pdaui_engine_element_page.h"
#include "app/elements/pdaui_engine_element_vscroll_bar.h"
#include "app/uiengine/pdaui_engine.h"
#include "engine/base/string_nom_fitx.h"
#include "engine/base/vectores.h"

namespace {

int const kKeyTab = 9;
int const kKeyEnter = 13;
int const kKeyShift = 16;
int const kKeyCtrl = 17;
int const kKeyAlt = 18;
int const kKeyLeft = 37;
int const kKeyUp = 38;
int const kKeyRight = 39;
int const kKeyDown = 40;
int const kKeyF11 = 122;
// A press that became a list drag is released here, far outside any element, so it raises nothing.
int const kReleaseAway = -99999;
uint32_t const kStylusLongPressMs = 1000;
uint32_t const kEnterLongPressMs = 500;

// Marks the page inside its own input dispatch for the call's duration, and puts back what was there:
// a modal loop run inside a handler must leave the outer dispatch protected until it returns.
class InInput {
 public:
  explicit InInput(TPDAUIEngineElementPage* page) : page_(page), before_(page->inInput) { page_->inInput = true; }
  ~InInput() { page_->inInput = before_; }
  InInput(InInput const&) = delete;
  InInput& operator=(InInput const&) = delete;

 private:
  TPDAUIEngineElementPage* page_;
  bool before_;
};

bool Holds(std::vector<int> const& list, int key) { return std::find(list.begin(), list.end(), key) != list.end(); }

bool IsArrow(int key) { return key >= kKeyLeft && key <= kKeyDown; }

// A point relative to the element's screen rectangle.
int RelX(TPDAUIEngineElement* e, int x) { return static_cast<int>(int64_t{x} - e->GetScreenRect().left); }
int RelY(TPDAUIEngineElement* e, int y) { return static_cast<int>(int64_t{y} - e->GetScreenRect().top); }

// Where a double click or a wheel turn goes: the topmost popup, which then counts as pressed, or else
// the focused element, or else the page.
TPDAUIEngineElement* PopupOrFocused(TPDAUIEngineElementPage* top) {
  if (!top->popups.empty()) return top->pressedElement = top->popups.back();
  return top->focused != nullptr ? top->focused : top;
}

}  // namespace

TPDAUIEngineElementPage* TPDAUIEngine::TopPage() const { return pages.empty() ? nullptr : pages.back(); }

bool TPDAUIEngine::OnTopPage(TPDAUIEngineElement* e) const {
  TPDAUIEngineElementPage* top = TopPage();
  return e != nullptr && top != nullptr && e->engine == this && e->GetPage() == top;
}

TPDAUIEngineElementBox* TPDAUIEngine::DragScrollBox(TPDAUIEngineElement* e) {
  for (TPDAUIEngineElement* a = e != nullptr ? e->parent : nullptr; a != nullptr; a = a->parent) {
    auto* box = dynamic_cast<TPDAUIEngineElementBox*>(a);
    if (box == nullptr || box->layout != TPDAUIEngineElementBox::kVerticalScroll) continue;
    TPDAUIEngineElementVScrollBar* bar = box->scrollBar;
    if (bar != nullptr && bar->visible && bar->mode == TPDAUIEngineElementVScrollBar::kModeIscroll) return box;
    return nullptr;
  }
  return nullptr;
}

void TPDAUIEngine::OnMouseDown(int x, int y, int button, int a, int b) {
  if (inputDisabled) return;
  downX = x;
  downY = y;
  downButton = button;
  downTime = GetElapsedMs();
  moved = false;
  longPressDelivered_ = false;
  stylusDown = true;
  TPDAUIEngineElementPage* top = TopPage();
  if (top == nullptr) return;
  InInput inside(top);
  TPDAUIEngineElement* hit = nullptr;
  if (button == 0) {
    popupsJustClosed = false;
    if (!top->popups.empty()) {
      std::vector<TPDAUIEngineElement*> const popups = top->popups;
      for (auto p = popups.rbegin(); p != popups.rend(); ++p) {
        TPDAUIEngineElement* h = (*p)->HitTest(x, y);
        if (h == nullptr) continue;
        top->pressedElement = h;
        if (h->engine == this) h->OnMouseDown(RelX(h, x), RelY(h, y), 0, a, b);
        return;
      }
      top->CloseAllPopups();
      top->pressedElement = nullptr;
      top->Invalidate();
      popupsJustClosed = true;
    }
  }
  hit = top->HitTest(x, y);
  if (hit != nullptr && button == 0 && popupsJustClosed && !hit->allowMouseDownAfterPopupClose) return;
  if (hit != nullptr && button != 15 && hit->isFocusable && !hit->IsFocused()) {
    top->SetFocus(hit);
    // Focusing may move the focus on or rebuild the content: the element now under the point is the
    // one pressed and focused.
    if (top->focused != hit) {
      hit = top->HitTest(x, y);
      top->focused = nullptr;
      if (hit != nullptr) top->SetFocus(hit);
    }
  }
  TPDAUIEngineElement* target = hit != nullptr ? hit : top;
  top->pressedElement = target;
  if (target->engine != this) return;
  target->OnMouseDown(RelX(target, x), RelY(target, y), button == 0 ? 0 : button, a, b);
  if (button != 0 || target->engine != this || !target->pressed) return;
  // A press inside an "iscroll" list also starts dragging the list.
  if (TPDAUIEngineElementBox* box = DragScrollBox(target); box != nullptr && !box->scrollBar->pressed) {
    scrollDragOrigin = box->GetScreenRect().top;
    TPDAUIEngineElementVScrollBar* bar = box->scrollBar;
    bar->OnMouseDown(static_cast<int>(int64_t{x} - bar->left), static_cast<int>(int64_t{y} - scrollDragOrigin), 0, a,
                     b);
  }
}

void TPDAUIEngine::OnMouseMove(int x, int y, int button, int a, int b) {
  if (inputDisabled) return;
  int64_t const threshold = UseDragThreshold() ? 10 : 0;
  if (stylusDown && (std::llabs(int64_t{x} - downX) > threshold || std::llabs(int64_t{y} - downY) > threshold))
    moved = true;
  // Jitter within the drag square is no move at all.
  if (!moved) {
    x = downX;
    y = downY;
  }
  TPDAUIEngineElementPage* top = TopPage();
  if (top == nullptr) return;
  TPDAUIEngineElement* e = top->pressedElement;
  if (!OnTopPage(e)) return;
  InInput inside(top);
  e->OnMouseMove(RelX(e, x), RelY(e, y), button, 0, a, b);
  if (e->engine != this || !e->pressed) return;
  if (TPDAUIEngineElementBox* box = DragScrollBox(e); box != nullptr) {
    TPDAUIEngineElementVScrollBar* bar = box->scrollBar;
    bar->OnMouseMove(static_cast<int>(int64_t{x} - bar->left), static_cast<int>(int64_t{y} - scrollDragOrigin), 0, 0,
                     a, b);
  }
}

void TPDAUIEngine::OnMouseUp(int x, int y, int button) {
  TPDAUIEngineElementPage* top = TopPage();
  if (inputDisabled) {
    stylusDown = false;
    if (top != nullptr) {
      InInput inside(top);
      TPDAUIEngineCommand show(nullptr, "show");
      top->OnCommand(&show);
    }
    return;
  }
  if (!moved) {
    x = downX;
    y = downY;
  }
  stylusDown = false;
  if (top == nullptr) return;
  InInput inside(top);
  if (button == 0) {
    TPDAUIEngineElement* e = top->pressedElement;
    top->pressedElement = nullptr;
    if (e == nullptr || e->engine != this) return;
    bool away = false;
    if (e->pressed) {
      if (TPDAUIEngineElementBox* box = DragScrollBox(e); box != nullptr) {
        TPDAUIEngineElementVScrollBar* bar = box->scrollBar;
        bool barHandled = false;
        bar->OnMouseUp(static_cast<int>(int64_t{x} - bar->left), static_cast<int>(int64_t{y} - scrollDragOrigin), 0,
                       barHandled);
        away = bar->draggingContent || bar->pressStoppedFling;
      }
    }
    if (e->engine != this) return;
    top->pressedElement = e;
    bool handled = false;
    e->OnMouseUp(RelX(e, x), away ? kReleaseAway : RelY(e, y), 0, handled);
    top->pressedElement = nullptr;
    return;
  }
  TPDAUIEngineElement* e = top->pressedElement != nullptr ? top->pressedElement : top;
  if (e->engine != this) return;
  int const rx = RelX(e, x);
  int const ry = RelY(e, y);
  bool handled = false;
  e->OnMouseUp(rx, ry, button, handled);
  // A right click that nothing took acts as a long press.
  if (button == 1 && !handled && !moved && e->engine == this &&
      (top->pressedElement == e || (top->pressedElement == nullptr && e == top))) {
    bool taken = false;
    e->OnLongPress(rx, ry, taken);
  }
  top->pressedElement = nullptr;
}

void TPDAUIEngine::OnDoubleClick(int x, int y, int a, int b) {
  if (inputDisabled) return;
  TPDAUIEngineElementPage* top = TopPage();
  if (top == nullptr) return;
  InInput inside(top);
  TPDAUIEngineElement* e = PopupOrFocused(top);
  if (e->engine == this) e->OnDoubleClick(RelX(e, x), RelY(e, y), a, b);
}

void TPDAUIEngine::OnMouseWheel(int x, int y, int delta) {
  if (inputDisabled) return;
  TPDAUIEngineElementPage* top = TopPage();
  if (top == nullptr) return;
  InInput inside(top);
  TPDAUIEngineElement* e = PopupOrFocused(top);
  if (e->engine == this) e->OnMouseWheel(RelX(e, x), RelY(e, y), static_cast<int>(-int64_t{delta}));
}

void TPDAUIEngine::OnDropFiles(int x, int y, Vector<TStringNomFitx>& files) {
  if (inputDisabled || files.Count() == 0) return;
  TPDAUIEngineElementPage* top = TopPage();
  if (top == nullptr) return;
  InInput inside(top);
  TPDAUIEngineElement* e = nullptr;
  for (auto p = top->popups.rbegin(); e == nullptr && p != top->popups.rend(); ++p) e = (*p)->HitTest(x, y);
  if (e == nullptr) e = top->HitTest(x, y);
  if (e == nullptr) e = top;
  if (e->engine == this) e->OnDropFiles(RelX(e, x), RelY(e, y), files);
}

bool TPDAUIEngine::LongPresses() {
  uint32_t const now = GetElapsedMs();
  TPDAUIEngineElementPage* top = TopPage();
  // The stylus long press comes once per press: its handler usually opens a page or a popup, and one
  // that does not would otherwise raise its command at every tick.
  if (top != nullptr && stylusDown && downButton == 0 && !moved && !longPressDelivered_ &&
      now - downTime > kStylusLongPressMs) {
    TPDAUIEngineElement* e = top->pressedElement;
    if (e != nullptr && e->engine == this) {
      longPressDelivered_ = true;
      InInput inside(top);
      bool handled = false;
      e->OnLongPress(RelX(e, downX), RelY(e, downY), handled);
    }
  }
  top = TopPage();
  if (top != nullptr && Holds(heldKeys, kKeyEnter) && now - lastKeyDownTime > kEnterLongPressMs &&
      !Holds(longPressedKeys, kKeyEnter)) {
    TPDAUIEngineElement* e = top->focused != nullptr ? top->focused : top;
    if (e->engine == this) {
      InInput inside(top);
      bool handled = false;
      e->OnLongPress(0, 0, handled);
      if (handled) longPressedKeys.push_back(kKeyEnter);
    }
  }
  return Holds(longPressedKeys, kKeyEnter);
}

void TPDAUIEngine::AppKey(int key, int phase, uint32_t heldMs, bool repeat, int& result, bool& consumed) {
  result = 0;
  consumed = false;
  if (AppKeyHook == nullptr) return;
  for (size_t i = 0; i < appKeys.size(); ++i) {
    if (appKeys[i] != key) continue;
    bool longTaken = false;
    int const r = AppKeyHook(userData, key, phase, heldMs, repeat, longTaken);
    // The application took the key's long press: its character and release stay silent.
    if (longTaken && phase == 0) {
      focusKeyHandled = true;
      if (!Holds(longPressedKeys, key)) longPressedKeys.push_back(key);
    } else if (longTaken && phase == 1) {
      longPressedKeys.push_back(key);
    }
    if (r != 0) {
      result = r;
      consumed = true;
      return;
    }
  }
}

bool TPDAUIEngine::OnKeyDown(int key) {
  keysManager.OnKeyDown(key);
  if (WakeUpHook != nullptr && WakeUpHook(userData, nullptr, 0)) return true;
  key = RotateArrowKey(key);
  bool const repeat = Holds(heldKeys, key);
  if (!repeat) {
    heldKeys.push_back(key);
    lastKeyDownTime = GetElapsedMs();
  }
  int result = 0;
  bool consumed = false;
  AppKey(key, 0, 0, repeat, result, consumed);
  if (consumed) return true;
  if (inputDisabled) return true;
  switch (key) {
    case kKeyShift:
      shiftHeld = true;
      return true;
    case kKeyCtrl:
      ctrlHeld = true;
      return true;
    case kKeyAlt:
      altHeld = true;
      return true;
    case kKeyF11:
      SetWindowMode(windowMode == 3 ? 1 : 3, 0);
      return true;
    default:
      break;
  }
  TPDAUIEngineElementPage* top = TopPage();
  if (top == nullptr) return false;
  pageIndexAtKeyDown = static_cast<int>(pages.size()) - 1;
  InInput inside(top);
  bool handled = false;
  TPDAUIEngineElement* e = top->focused != nullptr ? top->focused : top;
  if (e->engine == this) e->OnKeyDown(key, handled);
  if (handled) {
    top->keyDownElement = top->focused;
    return true;
  }
  if (top->arrowKeysChangeFocus && IsArrow(key)) {
    if (key == kKeyLeft) top->FocusPrevious();
    if (key == kKeyRight) top->FocusNext();
    if (key == kKeyUp) top->FocusUp();
    if (key == kKeyDown) top->FocusDown();
    focusKeyHandled = true;
    return true;
  }
  if (key == kKeyTab) {
    if (shiftHeld) {
      top->FocusPrevious();
      focusKeyHandled = true;
    } else {
      top->FocusNext();
    }
    return true;
  }
  VectorP<TPDAUIEngineElement> list(10, 10, false);
  top->CollectElements(list, true);
  for (int i = 0; i < list.Count(); ++i) {
    TPDAUIEngineElement& c = list[i];
    TPDAUIEngineShortcut const& s = c.shortcut;
    if (s.key != key || s.CTRL != ctrlHeld || s.ALT != altHeld || s.SHIFT != shiftHeld) continue;
    if (!c.visible || !c.enabled || c.onCommand.IsEmpty()) continue;
    // Its release goes to this very element, found again by id on this page.
    shortcutElement_ = c.numericId;
    shortcutPage_ = top;
    shortcutKey_ = key;
    shortcutFired = true;
    c.PerformClick();
    return true;
  }
  return false;
}

bool TPDAUIEngine::OnChar(int character, int repeat) {
  character = RotateArrowKey(character);
  if (inputDisabled) return false;
  if (Holds(longPressedKeys, character) || focusKeyHandled) return true;
  uint32_t const held = GetElapsedMs() - lastKeyDownTime;
  int result = 0;
  bool consumed = false;
  AppKey(character, 1, held, true, result, consumed);
  if (consumed) return true;
  if (shortcutFired) return false;
  TPDAUIEngineElementPage* top = TopPage();
  if (top == nullptr) return false;
  InInput inside(top);
  TPDAUIEngineElement* e = top->focused != nullptr ? top->focused : top;
  bool handled = false;
  if (e->engine == this) e->OnChar(character, handled, static_cast<int>(held), repeat);
  // A character taken by the element makes its key's release silent.
  if (handled) longPressedKeys.push_back(character);
  return handled;
}

bool TPDAUIEngine::OnKeyUp(int key) {
  keysManager.OnKeyUp(key);
  key = RotateArrowKey(key);
  // A modifier leaves the held keys too: the lock counts the keys that are down.
  if (key == kKeyShift || key == kKeyCtrl || key == kKeyAlt) {
    if (key == kKeyShift) shiftHeld = false;
    if (key == kKeyCtrl) ctrlHeld = false;
    if (key == kKeyAlt) altHeld = false;
    heldKeys.erase(std::remove(heldKeys.begin(), heldKeys.end(), key), heldKeys.end());
    return true;
  }
  heldKeys.erase(std::remove(heldKeys.begin(), heldKeys.end(), key), heldKeys.end());
  focusKeyHandled = false;
  auto const last = std::find(longPressedKeys.rbegin(), longPressedKeys.rend(), key);
  if (last != longPressedKeys.rend()) {
    longPressedKeys.erase(std::next(last).base());
    return true;
  }
  uint32_t const held = GetElapsedMs() - lastKeyDownTime;
  int result = 0;
  bool consumed = false;
  AppKey(key, 2, held, true, result, consumed);
  if (consumed) return true;
  TPDAUIEngineElementPage* top = TopPage();
  if (inputDisabled) {
    if (top != nullptr) {
      InInput inside(top);
      TPDAUIEngineCommand show(nullptr, "show");
      top->OnCommand(&show);
    }
    return true;
  }
  bool handled = false;
  if (top != nullptr) {
    if (pageIndexAtKeyDown < 0) pageIndexAtKeyDown = static_cast<int>(pages.size()) - 1;
    InInput inside(top);
    if (!shortcutFired && !(top->arrowKeysChangeFocus && IsArrow(key))) {
      TPDAUIEngineElement* e = top->keyDownElement != nullptr ? top->keyDownElement
                               : top->focused != nullptr     ? top->focused
                                                             : top;
      if (e->engine == this) e->OnKeyUp(key, handled, static_cast<int>(held));
    }
    // The element a shortcut pressed is released, while its page is still on top.
    if (!handled && shortcutKey_ == key && shortcutPage_ == top &&
        pageIndexAtKeyDown == static_cast<int>(pages.size()) - 1) {
      if (TPDAUIEngineElement* e = top->FindById(shortcutElement_); e != nullptr && e->engine == this) {
        e->Invalidate();
        e->ReleasePress();
      }
    }
  }
  if (shortcutKey_ == key) {
    shortcutKey_ = -1;
    shortcutElement_ = -1;
    shortcutPage_ = nullptr;
  }
  shortcutFired = false;
  return true;
}
