// The engine's dialogs: its message boxes, its slow processes, its pictures and its questions for a
// text or an option, and the toolkit's full-screen editors of a text box and a combo box.

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <thread>
#include <vector>

#include "app/elements/pdaui_engine_command.h"
#include "app/elements/pdaui_engine_element_combo_box.h"
#include "app/elements/pdaui_engine_element_text_box.h"
#include "app/pages/page_image_viewer.h"
#include "app/pages/page_input_box.h"
#include "app/pages/page_input_combo_box.h"
#include "app/pages/page_input_options_box.h"
#include "app/pages/page_loading.h"
#include "app/pages/page_message_box.h"
#include "app/shell/page_main.h"
#include "app/shell/page_splash.h"
#include "app/shell/tarvik_app.h"
#include "app/uiengine/pdaui_engine.h"
#include "engine/base/monitor_proc.h"
#include "engine/base/string_nom_fitx.h"
#include "engine/graphics/images/dib_ig_format.h"

namespace {

// The slow-process requests: the work on the engine's worker with a modal page, a page pushed for
// work that reports later, its refresh, and its close.
constexpr int kSlowOnWorker = 0;
constexpr int kSlowShow = 1;
constexpr int kSlowRefresh = 2;
constexpr int kSlowClose = 3;
// Between checks of a process the splash page waits for.
constexpr int kSplashWaitMs = 100;

// The photo request that shows a picture; pictures up to this size fit the main page's photo box.
constexpr int kPhotoShow = 1;
constexpr int kPhotoBoxWidth = 64;
constexpr int kPhotoBoxHeight = 63;

}  // namespace

int TTarvikApp::ShowMessageBox(char const* text, char const* title, uint32_t flags, int timeout) {
  if (toolkit == nullptr) return TPageMessageBox::kAnswerCancel;
  auto* box = new TPageMessageBox(this, timeout);
  box->title = title != nullptr ? title : "";
  box->text = text != nullptr ? text : "";
  box->type = TPageMessageBox::TypeForFlags(flags);
  if ((flags & TPageMessageBox::kModelessFlag) != 0) {
    // The toolkit owns the pushed page; the page answers the engine itself.
    box->answersEngine = true;
    toolkit->ShowPage(box, nullptr);
    return 0;
  }
  toolkit->RunModal(box);
  int const answer = box->answer;
  delete box;
  return answer;
}

int TTarvikApp::ShowSlowProcess(TMonitorProc& monitor, char const* text, char const* detail, bool& /*cancel*/,
                                int mode, bool longText) {
  if (toolkit == nullptr) return 0;
  std::vector<TPDAUIEngineElementPage*>& stack = toolkit->pages;
  if (stack.size() == 1 && stack[0]->id == "pageSplash") {
    // During the start the splash page's status line tells what the engine does.
    auto* splash = dynamic_cast<TPageSplash*>(stack[0]);
    if (splash != nullptr && splash->statusLabel != nullptr) {
      splash->statusLabel->label = text != nullptr ? text : "";
      toolkit->Invalidate(1);
    }
    if (mode == kSlowOnWorker) {
      while (monitor.finalizado.load() == 0) {
        std::this_thread::sleep_for(std::chrono::milliseconds(kSplashWaitMs));
        toolkit->Invalidate(1);
      }
    }
    return 0;
  }
  switch (mode) {
    case kSlowOnWorker: {
      auto* page = new TPageLoading(this, true, longText);
      page->monitor = &monitor;
      page->title = text != nullptr ? text : "";
      page->message = detail != nullptr ? detail : "";
      int const result = toolkit->RunModal(page);
      delete page;
      return result;
    }
    case kSlowShow: {
      auto* page = new TPageLoading(this, false, longText);
      page->monitor = &monitor;
      page->title = text != nullptr ? text : "";
      page->message = detail != nullptr ? detail : "";
      toolkit->ShowPage(page, nullptr);
      toolkit->Invalidate(1);
      return 0;
    }
    case kSlowRefresh:
    case kSlowClose: {
      // The process's own page, wherever a box the engine pushed meanwhile has put it.
      TPageLoading* page = nullptr;
      for (auto i = stack.rbegin(); i != stack.rend() && page == nullptr; ++i) {
        auto* p = dynamic_cast<TPageLoading*>(*i);
        if (p != nullptr && !p->closed) page = p;
      }
      if (page == nullptr) return 0;
      if (mode == kSlowRefresh) {
        page->Refresh();
      } else {
        page->Close(1);
        page->monitor = nullptr;
        if (stack.back() == page) {
          toolkit->RemoveClosedPages();
        } else {
          // Pages above stay; the closed page leaves the stack without disturbing them.
          stack.erase(std::find(stack.begin(), stack.end(), page));
          page->Detach();
          if (!page->modal) delete page;
        }
      }
      toolkit->Invalidate(1);
      return 0;
    }
    default:
      return 0;
  }
}

int TTarvikApp::ShowPhoto(TStringNomFitx& file, char const* text, int mode) {
  if (toolkit == nullptr) return 0;
  if (mode == kPhotoShow) {
    // A picture whose header cannot be read takes the defaults, which open the viewer.
    int w = 100;
    int h = 100;
    int bpp = 16;
    TDibIGformat::Lee_Cabecera_File(file.c_str(), w, h, bpp);
    if (w > kPhotoBoxWidth || std::abs(h) > kPhotoBoxHeight) {
      toolkit->ShowPage(new TPageImageViewer(this, file, text), nullptr);
      return 1;
    }
    if (mainPage != nullptr) mainPage->ShowPhotoInBox(file.c_str(), text, mode);
    return 1;
  }
  std::vector<TPDAUIEngineElementPage*>& stack = toolkit->pages;
  if (!stack.empty()) {
    auto* viewer = dynamic_cast<TPageImageViewer*>(stack.back());
    if (viewer != nullptr) {
      viewer->Close(0);
      toolkit->RemoveClosedPages();
    }
  }
  if (mainPage != nullptr) mainPage->ShowPhotoInBox(file.c_str(), text, mode);
  return 1;
}

int TTarvikApp::ShowInputText(char const* title, char const* text, char const* initial, int mode) {
  if (toolkit == nullptr) return 0;
  auto* page = new TPageInputBox(this, title, text, initial, nullptr, mode);
  // The engine waits for this page's answer.
  page->answersEngine = true;
  toolkit->ShowPage(page, nullptr);
  return 0;
}

int TTarvikApp::ShowInputTextWithReply(char const* title, char const* text, char const* initial, int mode,
                                       TPDAUIEngineCommand const* reply) {
  if (toolkit == nullptr) return 0;
  auto* page = new TPageInputBox(this, title, text, initial, nullptr, mode);
  if (reply != nullptr) page->reply = *reply;
  toolkit->ShowPage(page, nullptr);
  return 0;
}

int TTarvikApp::ShowInputTextForElement(char const* title, char const* text, TPDAUIEngineElement* element,
                                        int numbersOnly) {
  auto* box = dynamic_cast<TPDAUIEngineElementTextBox*>(element);
  if (toolkit == nullptr || box == nullptr) return 0;
  int const mode = numbersOnly != 0 ? TPageInputBox::kModeDigits : TPageInputBox::kModeLetters;
  toolkit->ShowPage(new TPageInputBox(this, title, text, box->value.c_str(), box, mode), nullptr);
  return 0;
}

int TTarvikApp::ShowAskRadio(char const* title, char const* text, Vector<DString>& options, int chosen) {
  if (toolkit == nullptr) return 0;
  auto* page = new TPageInputOptionsBox(this, title, text, options, chosen,
                                        TPageInputOptionsBox::IsLong(text, options.Count()));
  page->answersEngine = true;
  toolkit->ShowPage(page, nullptr);
  return 0;
}

int TTarvikApp::ShowComboChoice(char const* title, TPDAUIEngineElement* element) {
  auto* combo = dynamic_cast<TPDAUIEngineElementComboBox*>(element);
  if (toolkit == nullptr || combo == nullptr) return 0;
  auto* page = new TPageInputComboBox(this, title, combo);
  page->reply = TPDAUIEngineCommand(combo, combo->onCommand.c_str());
  toolkit->ShowPage(page, nullptr);
  return 0;
}
