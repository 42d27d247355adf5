#pragma once

// A scripted dialog host: answers the questions of a transfer as the test says, can press cancel or
// block in its calls, and records every call with the thread it came on.

#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/gps/dialogo_comm.h"
#include "platform/thread.h"

namespace quorv_test {

struct LlamadaHost {
  LlamadaHost(char const* c = "") : call(c) {}
  std::string call;  // "show", "refresh", "hide", "box", "choose", "name", "pump"
  std::string text;
  std::string caption;
  bool stop = false;
  uint32_t thread = 0;
};

class DialogoHostDoble : public TDialogoCommHost {
 public:
  // Registers itself; the host registered before comes back when this one goes.
  DialogoHostDoble() : anterior_(Dialogo_Comm_Host()) { Set_Dialogo_Comm_Host(this); }
  ~DialogoHostDoble() override { Set_Dialogo_Comm_Host(anterior_); }

  void Show(TDialogoComm& dialog) override {
    LlamadaHost l{"show"};
    l.text = dialog.Item(kItemTitulo).Text.c_str();
    l.caption = dialog.Caption.c_str();
    Anota(l);
    dialogo = &dialog;
    if (cancel_on_show) dialog.Cancel();
  }
  void Refresh(TDialogoComm& dialog) override {
    LlamadaHost l{"refresh"};
    l.text = dialog.Item(kItemProgreso).Text.c_str();
    l.caption = dialog.Item(kItemAviso).Visible ? dialog.Item(kItemAviso).Text.c_str() : "";
    Anota(l);
    if (on_refresh) on_refresh(dialog);
  }
  void Hide(TDialogoComm&) override {
    Anota({"hide"});
    dialogo = nullptr;
  }
  void Message_Box(char const* text, char const* caption, bool stop_icon) override {
    LlamadaHost l{"box"};
    l.text = text;
    l.caption = caption;
    l.stop = stop_icon;
    Anota(l);
  }
  int32_t Choose_Track(Vector<DString> const& texts) override {
    LlamadaHost l{"choose"};
    for (int32_t i = 0; i < texts.Count(); ++i) {
      l.text += const_cast<Vector<DString>&>(texts)[i].c_str();
      l.text += "|";
    }
    Anota(l);
    if (cancel_on_choose && dialogo != nullptr) dialogo->Cancel();
    return choice;
  }
  bool Track_Name(char const* caption, char const* label, char const* option1_text, bool& option1,
                  char const* option2_text, bool& option2) override {
    LlamadaHost l{"name"};
    l.caption = caption;
    l.text = std::string(label) + "|" + option1_text + "=" + (option1 ? "1" : "0") + "|" + option2_text + "=" +
             (option2 ? "1" : "0");
    Anota(l);
    option1 = name_option1;
    return name_ok;
  }
  void Pump() override {
    Anota({"pump"});
    if (block_pump_ms > 0) {
      int ms = block_pump_ms.exchange(0);
      std::this_thread::sleep_for(std::chrono::milliseconds(ms));
    }
    if (on_pump) on_pump();
  }

  std::vector<LlamadaHost> Calls() {
    std::lock_guard<std::mutex> lock(mutex_);
    return calls_;
  }
  std::vector<LlamadaHost> Calls(std::string const& call) {
    std::vector<LlamadaHost> r;
    for (LlamadaHost const& l : Calls()) {
      if (l.call == call) r.push_back(l);
    }
    return r;
  }

  // The open dialog, between show and hide (UI thread only).
  TDialogoComm* dialogo = nullptr;
  // Scripted answers.
  bool cancel_on_show = false;
  int32_t choice = -1;
  bool cancel_on_choose = false;
  bool name_ok = true;
  bool name_option1 = false;
  // The next pump blocks that long, once.
  std::atomic<int> block_pump_ms{0};
  std::function<void()> on_pump;
  std::function<void(TDialogoComm&)> on_refresh;

 private:
  void Anota(LlamadaHost l) {
    l.thread = plat::CurrentThreadId();
    std::lock_guard<std::mutex> lock(mutex_);
    calls_.push_back(l);
  }
  TDialogoCommHost* anterior_;
  std::mutex mutex_;
  std::vector<LlamadaHost> calls_;
};

}  // namespace quorv_test
