/*
 * Carries the dialog calls of a device transfer over to the toolkit's pages. Show puts a progress
 * page on the stack and keeps a plain pointer to it in page_, Refresh has that page copy the
 * dialog again, and Hide takes it off. The page's destructor reports back through PageGone, so
 * both sides clear their links. Questions run a modal page, read its answer and only then delete
 * it. Pump lets window messages through between the transfer's steps.
 */
#include "app/pages/comm_dialog_host.h"

#include <algorithm>
#include <vector>

#include "app/pages/page_comm_dialog.h"
#include "app/pages/page_input_options_box.h"
#include "app/pages/page_message_box.h"
#include "app/shell/tarvik_app.h"
#include "app/uiengine/pdaui_engine.h"
#include "platform/window_events.h"
#include "platform/wintypes.h"

TCommDialogHost::TCommDialogHost(TTarvikApp* app) : application_(app) {}

TCommDialogHost::~TCommDialogHost() {
  if (page_ != nullptr) {
    TPageCommDialog* page = page_;
    // Both links are cut before the delete: the page's destructor would otherwise cancel the
    // dialog and call PageGone on a host that is itself being destroyed.
    page->Release();
    page->host = nullptr;
    page_ = nullptr;
    TPDAUIEngine* t = application_ != nullptr ? application_->toolkit : nullptr;
    if (t != nullptr) {
      std::vector<TPDAUIEngineElementPage*>& stack = t->pages;
      auto const at = std::find(stack.begin(), stack.end(), page);
      if (at != stack.end()) {
        stack.erase(at);
        page->Detach();
        delete page;
      }
    }
  }
}

void TCommDialogHost::PageGone(TPageCommDialog* page) {
  // The comparison keeps an older page that goes late from clearing the pointer to a newer one.
  // After Hide, page_ is already null and this does nothing.
  if (page_ == page) page_ = nullptr;
}

void TCommDialogHost::Show(TDialogoComm& dialog) {
  TPDAUIEngine* t = application_ != nullptr ? application_->toolkit : nullptr;
  if (t == nullptr) return;
  // One progress page at a time. Hide ignores its argument, so a page shown for a different dialog
  // goes as well.
  if (page_ != nullptr) Hide(dialog);
  page_ = new TPageCommDialog(application_, this, &dialog);
  t->ShowPage(page_, nullptr);
  t->Invalidate(1);
}

void TCommDialogHost::Refresh(TDialogoComm& dialog) {
  // Only the dialog the page was made for may refresh it; after Release the page's dialog is null
  // and matches none.
  if (page_ == nullptr || page_->dialog != &dialog) return;
  page_->Refresh();
}

void TCommDialogHost::Hide(TDialogoComm& /*dialog*/) {
  TPDAUIEngine* t = application_ != nullptr ? application_->toolkit : nullptr;
  TPageCommDialog* page = page_;
  if (page == nullptr || t == nullptr) return;
  page_ = nullptr;
  // Release comes before the page can be deleted, because the destructor of a page that still has
  // its dialog cancels a transfer that has not ended.
  page->Release();
  page->Close(1);
  std::vector<TPDAUIEngineElementPage*>& stack = t->pages;
  if (!stack.empty() && stack.back() == page) {
    t->RemoveClosedPages();
  } else {
    // Pages pushed above it meanwhile stay where they are.
    auto const at = std::find(stack.begin(), stack.end(), page);
    if (at != stack.end()) {
      stack.erase(at);
      page->Detach();
      delete page;
    }
  }
  t->Invalidate(1);
}

void TCommDialogHost::Message_Box(char const* text, char const* caption, bool stop_icon) {
  TPDAUIEngine* t = application_ != nullptr ? application_->toolkit : nullptr;
  if (t == nullptr) return;
  auto* box = new TPageMessageBox(application_, 0);
  box->title = caption != nullptr ? caption : "";
  box->text = text != nullptr ? text : "";
  box->type = stop_icon ? TPageMessageBox::PageMessageBoxTypeError : TPageMessageBox::PageMessageBoxTypeInformation;
  t->RunModal(box);
  delete box;
}

int32_t TCommDialogHost::Choose_Track(Vector<DString> const& texts) {
  TPDAUIEngine* t = application_ != nullptr ? application_->toolkit : nullptr;
  if (t == nullptr || texts.Count() == 0) return -1;
  DString caption;
  if (page_ != nullptr && page_->dialog != nullptr) caption = page_->dialog->Caption;
  auto* page = new TPageInputOptionsBox(application_, caption.c_str(), "", texts, -1,
                                        TPageInputOptionsBox::IsLong("", texts.Count()));
  uint8_t const byte = t->RunModal(page);
  // Both the modal result and the page's own answer must be 1; anything else counts as no choice,
  // -1. The values are read before the page is deleted.
  int32_t const chosen = byte == 1 && page->answerResult == 1 ? page->answerIndex : -1;
  delete page;
  return chosen >= 0 && chosen < texts.Count() ? chosen : -1;
}

bool TCommDialogHost::Track_Name(char const* caption, char const* label, char const* option1_text, bool& option1,
                                 char const* option2_text, bool& option2) {
  TPDAUIEngine* t = application_ != nullptr ? application_->toolkit : nullptr;
  if (t == nullptr) return false;
  Vector<DString> options(2, 2);
  options.Insert(new DString(option1_text != nullptr ? option1_text : ""));
  options.Insert(new DString(option2_text != nullptr ? option2_text : ""));
  // Option 2 wins when both flags come in set: true and true start on row 1, false and false on no
  // row.
  int32_t const start = option2 ? 1 : (option1 ? 0 : -1);
  auto* page = new TPageInputOptionsBox(application_, caption, label, options, start,
                                        TPageInputOptionsBox::IsLong(label, options.Count()));
  uint8_t const byte = t->RunModal(page);
  bool const ok = byte == 1 && page->answerResult == 1 && page->answerIndex >= 0;
  int32_t const chosen = page->answerIndex;
  delete page;
  // Without an accepted answer the caller's two flags keep their values. With one, row 0 gives
  // true and false, row 1 false and true.
  if (!ok) return false;
  option1 = chosen == 0;
  option2 = chosen == 1;
  return true;
}

void TCommDialogHost::Pump() {
  TPDAUIEngine* t = application_ != nullptr ? application_->toolkit : nullptr;
  if (t == nullptr || t->quit) return;
  PumpOnce();
}

void TCommDialogHost::PumpOnce() {
  TPDAUIEngine* t = application_->toolkit;
  MSG m;
  // The count is tested before the peek, so after 64 messages the next one stays in the queue for
  // a later pass instead of being removed undispatched.
  for (int i = 0; i < kMessagesPerPass && plat::PeekMessageEventsW(&m, nullptr, 0, 0, PM_REMOVE); ++i) {
    if (m.message == WM_QUIT) {
      // Pump tests this flag first, so later calls return without taking messages.
      t->quit = true;
      break;
    }
    plat::TranslateMessage(&m);
    plat::DispatchMessageW(&m);
  }
}
