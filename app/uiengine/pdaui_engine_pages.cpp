// The engine's page stack with its modal loops and replies, the stacked drawing, resizing and the
// services the application answers through its hooks.
#include <algorithm>
#include <string>

#include "app/elements/pdaui_engine_element.h"
#include "app/elements/pdaui_engine_element_box.h"
#include "app/elements/pdaui_engine_element_page.h"
#include "app/uiengine/pdaui_engine.h"
#include "engine/base/color_ig.h"

// With a host the page becomes its child and does not enter the stack; without one it goes on top
// of the stack. Either way the call returns without waiting, so the result is whatever the page
// holds right after loading.
uint8_t TPDAUIEngine::ShowPage(TPDAUIEngineElementPage* page, TPDAUIEngineElementBox* host) {
  if (page == nullptr) return 0;
  TPDAUIEngineCommand load(nullptr, "load");
  if (host != nullptr) {
    host->AddChild(page, nullptr, nullptr);
    page->OnCommand(&load);
    page->flex = 1;
    page->parent = host;
    if (TPDAUIEngineElementPage* outer = host->GetPage(); outer != nullptr) outer->Relayout();
    return page->result;
  }
  // Pushed before Create and the load command, so that code run by either already finds this page
  // on top.
  pages.push_back(page);
  page->Create(this, nullptr, nullptr, nullptr, nullptr);
  page->OnCommand(&load);
  page->shown = true;
  page->Relayout();
  Invalidate(1);
  return page->result;
}

// The page stays the caller's: the modal mark makes RemoveClosedPages take it off the stack
// without deleting it, which is why its result can still be read at the end.
uint8_t TPDAUIEngine::RunModal(TPDAUIEngineElementPage* page) {
  if (page == nullptr) return 0;
  page->modal = true;
  // Taken before the page is pushed: with two pages open the loop gets 2, while the stack holds 3
  // once the page is shown.
  size_t const depth = pages.size();
  ShowPage(page, nullptr);
  MessageLoop(depth);
  if (quit) {
    // The loop ended before the page closed. Its caller deletes it on return, so it must not stay on
    // the stack for the removal of closed pages to delete again; the pages above it go first. Pages
    // other loops still run modally stay theirs to delete.
    auto const on = [&] { return std::find(pages.begin(), pages.end(), page) != pages.end(); };
    while (on() && pages.back() != page) {
      TPDAUIEngineElementPage* top = pages.back();
      // ClosePage refuses a page that is inside its input handler. Without the break, the loop
      // would then spin on the same page forever.
      if (!ClosePage(top, !top->modal)) break;
    }
    if (on() && pages.back() == page) ClosePage(page, false);
    if (QuitHook != nullptr) QuitHook(userData);
  }
  return page->result;
}

// Takes the top page off the stack, passes its reply to the page below, optionally deletes it and
// refreshes what is now on top. Returns false, with nothing changed, when the page may not close
// yet.
bool TPDAUIEngine::ClosePage(TPDAUIEngineElementPage* page, bool deletePage) {
  // The page itself must be on top: pages without an id of their own share the empty one.
  if (pages.empty() || page == nullptr || page->inInput || pages.back() != page) return false;
  page->Detach();
  pages.pop_back();
  // After the pop, back() is the page that was underneath, and it receives the reply. The reply is
  // a member of the closing page and may name that page as its sender, so the deletion has to come
  // later. While quitting, no reply is sent.
  if (!quit && !page->reply.command.IsEmpty() && !pages.empty()) {
    if (page->reply.sender == nullptr) page->reply.sender = page;
    page->reply.result = page->result;
    pages.back()->OnCommand(&page->reply);
  }
  if (deletePage) delete page;
  if (!quit && !pages.empty()) {
    // Read afresh, since the reply's handler may have opened another page.
    TPDAUIEngineElementPage* top = pages.back();
    if (top->NeedsReload()) {
      top->Reload();
    } else {
      top->Invalidate();
    }
  }
  return true;
}

void TPDAUIEngine::RemoveClosedPages() {
  // Works from the top down: a closed page under an open one stays until those above it are gone.
  while (!pages.empty() && pages.back()->closed) {
    TPDAUIEngineElementPage* top = pages.back();
    if (!ClosePage(top, !top->modal)) break;
    Invalidate(1);
  }
  if (!quit) return;
  // A modal page belongs to the caller of its RunModal, which deletes it.
  while (pages.size() > 1) {
    TPDAUIEngineElementPage* top = pages.back();
    if (!ClosePage(top, !top->modal)) break;
  }
  Invalidate(0);
}

void TPDAUIEngine::CloseAllButFirst() {
  // A copy, so the loop stays valid if Close changes the stack.
  std::vector<TPDAUIEngineElementPage*> const stack = pages;
  for (size_t i = 1; i < stack.size(); ++i) stack[i]->Close(0);
}

// Draws from the highest page that covers the screen up to the highest one that is visible and not
// closed. With pages 0 and 1 covering, 2 a dialog and 3 a closed dialog, first is 1 and last is 2:
// page 1 is drawn and darkened, then page 2. If the covering page lies above the last visible one,
// nothing is drawn.
void TPDAUIEngine::DrawPages() {
  drawing = true;
  lastDrawTime = GetElapsedMs();
  int const n = static_cast<int>(pages.size());
  int first = 0;
  for (int i = n - 1; i >= 0; --i) {
    if (pages[i]->coversScreen) {
      first = i;
      break;
    }
  }
  int last = -1;
  for (int i = n - 1; i >= 0; --i) {
    if (pages[i]->visible && !pages[i]->closed) {
      last = i;
      break;
    }
  }
  if (first <= last) {
    TRectIG const screen(0, 0, skinSettings.screenWidth + 1, skinSettings.screenHeight);
    // The black layer goes over everything drawn so far, so a page two levels down is darkened
    // twice.
    for (int i = first; i < last; ++i) {
      pages[i]->Draw(dc, 0, 0);
      dc.SetBrush(TColoresIG::F_Black(), 0);
      dc.RectangleA(screen, 127);
    }
    TPDAUIEngineElementPage* top = pages[last];
    if (top->reloadRequested) top->Reload();
    top->Draw(dc, 0, 0);
    // Popups come after their page so that they lie over it, and only those of the top page are
    // drawn. The list is copied in case drawing changes it.
    std::vector<TPDAUIEngineElement*> const popups = top->popups;
    for (TPDAUIEngineElement* p : popups) p->Draw(dc, 0, 0);
    top->lastDrawTime = GetElapsedMs();
  }
  drawing = false;
}

void TPDAUIEngine::Quit() {
  RemoveAllFonts();
  // Only sets the flag; the pages are taken down later by RunModal and RemoveClosedPages.
  quit = true;
  Invalidate(0);
}

int TPDAUIEngine::SetContinuousRedraw(bool /*on*/, int /*unused*/) { return 0; }

// The sound, brightness, input, menu and translation calls below go to the application's hooks
// together with userData. A hook that is not set makes the call do nothing, and those with a
// result answer 0.
int TPDAUIEngine::GetSoundVolume(int a, int b) {
  return GetSoundVolumeHook != nullptr ? GetSoundVolumeHook(userData, a, b) : 0;
}

void TPDAUIEngine::SetSoundVolume(int a, int b) {
  if (SetSoundVolumeHook != nullptr) SetSoundVolumeHook(userData, a, b);
}

void TPDAUIEngine::SetSoundMute(int a, int b) {
  if (SetSoundMuteHook != nullptr) SetSoundMuteHook(userData, a, b);
}

int TPDAUIEngine::GetBrightness(int a, int b) {
  return GetBrightnessHook != nullptr ? GetBrightnessHook(userData, a, b) : 0;
}

void TPDAUIEngine::SetBrightness(int a, int b) {
  if (SetBrightnessHook != nullptr) SetBrightnessHook(userData, a, b);
}

int TPDAUIEngine::ShowTextInput(TPDAUIEngineElement* textBox, int flag) {
  return TextInputHook != nullptr ? TextInputHook(userData, textBox, flag) : 0;
}

int TPDAUIEngine::ShowComboChoice(TPDAUIEngineElement* comboBox, int flag) {
  return ComboChoiceHook != nullptr ? ComboChoiceHook(userData, comboBox, flag) : 0;
}

int TPDAUIEngine::ShowContextMenu(TPDAUIEngineElement* menu, int x, int y) {
  return ContextMenuHook != nullptr ? ContextMenuHook(userData, menu, x, y) : 0;
}

void TPDAUIEngine::TranslateTextInPlace(DString& text, int flag) {
  if (TranslateTextHook != nullptr) TranslateTextHook(userData, text, flag);
}

int TPDAUIEngine::RotateArrowKey(int key) {
  if (key < 37 || key > 40) return key;
  int turns = 0;
  switch (skinSettings.rotationAngle) {
    case 90:
      turns = 1;
      break;
    case 180:
      turns = 2;
      break;
    case 270:
      turns = 3;
      break;
    default:
      return key;
  }
  // Codes 37 to 40 are treated as a ring. At 90 degrees, 40 gives 37 + (3 + 1) % 4 = 37; at 270
  // degrees, 37 gives 37 + (0 + 3) % 4 = 40.
  return 37 + (key - 37 + turns) % 4;
}

void TPDAUIEngine::OnResize(int width, int height) {
  if (width == 0 && height == 0) return;
  // A forced size wins over the window's, each side on its own: 800 by 600 with a forced width of
  // 640 becomes 640 by 600. A square screen does not count as landscape.
  skinSettings.screenWidth = forcedWidth != 0 ? forcedWidth : width;
  skinSettings.screenHeight = forcedHeight != 0 ? forcedHeight : height;
  skinSettings.landscape = skinSettings.screenWidth > skinSettings.screenHeight;
  std::vector<TPDAUIEngineElementPage*> const stack = pages;
  for (TPDAUIEngineElementPage* p : stack) {
    if (p->coversScreen) p->SetBounds(p->left, p->top, skinSettings.screenWidth, skinSettings.screenHeight);
  }
  if (pages.empty()) return;
  TPDAUIEngineElementPage* top = pages.back();
  // The popups were placed for the old size: they close, as a press outside them closes them, and the
  // page keeps its children.
  if (!top->popups.empty()) {
    top->CloseAllPopups();
    top->Invalidate();
  }
  // Reload comes before Relayout, so that the layout works on the reloaded page.
  if (top->NeedsReload()) top->Reload();
  top->Relayout();
  top->Invalidate();
}

int TPDAUIEngine::GetMemorySize() {
  int n = static_cast<int>(sizeof(*this)) + fontManager.GetMemorySize();
  for (TPDAUIEngineElementPage* p : pages) n += p->GetMemorySize();
  return n;
}

// ---- Map text through the skin fonts ----

namespace {

// Marks the engine inside a text callback for the call's duration.
class InCallback {
 public:
  explicit InCallback(bool& flag) : flag_(flag) { flag_ = true; }
  ~InCallback() { flag_ = false; }
  InCallback(InCallback const&) = delete;
  InCallback& operator=(InCallback const&) = delete;

 private:
  bool& flag_;
};

}  // namespace

void TPDAUIEngine::InstallFontCallbacks() {
  // The engine itself is the user pointer handed back to the static callbacks, so it has to live
  // as long as they are installed.
  IDC::SetFontFunctionCallbacks(&DrawTextCallback, &MeasureTextCallback,
                                reinterpret_cast<void*>(&ThirdTextCallback), this);
}

int TPDAUIEngine::ThirdTextCallback() { return 0; }

bool TPDAUIEngine::DrawTextCallback(void* user, IDC* dc, TColorIG const& colour, TColorIG const* background,
                                    DString const& text, TRectIG& rect, int flags, int size) {
  auto* e = static_cast<TPDAUIEngine*>(user);
  // Takes over only for right-to-left skins with a page open. A call made while the engine is
  // already inside a callback gets false, because DrawText may itself draw through the IDC and
  // would otherwise recurse without end.
  if (e == nullptr || dc == nullptr || !e->skinSettings.rightToLeft || e->pages.empty() || e->inTextCallback_)
    return false;
  InCallback inside(e->inTextCallback_);
  TPDAUIEngineFontDesc desc = e->pages.back()->font;
  if (size > 0) desc.size = size;
  e->DrawText(*dc, desc, colour, background, text, rect, flags, -1);
  return true;
}

// Measures under the same conditions as DrawTextCallback draws, so the two agree on which texts
// the engine handles; a width of -1 takes the place of false.
TSizeIG TPDAUIEngine::MeasureTextCallback(void* user, char const* text, int length, int size) {
  auto* e = static_cast<TPDAUIEngine*>(user);
  if (e == nullptr || !e->skinSettings.rightToLeft || e->pages.empty() || e->inTextCallback_) return TSizeIG(-1, 0);
  InCallback inside(e->inTextCallback_);
  TPDAUIEngineFontDesc desc = e->pages.back()->font;
  if (size > 0) desc.size = size;
  // Copies exactly length characters, so the text needs no terminator; a negative length counts as
  // 0.
  std::string const t = text != nullptr ? std::string(text, static_cast<size_t>(std::max(length, 0))) : std::string();
  return e->MeasureText(desc, DString(t.c_str()), 0, 0);
}
