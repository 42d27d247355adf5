#include "app/pages/page_loading.h"

#include "app/elements/pdaui_engine_command.h"
#include "app/elements/pdaui_engine_element_progress_bar.h"
#include "app/shell/tarvik_app.h"
#include "app/uiengine/pdaui_engine.h"
#include "engine/base/monitor_proc.h"

namespace {

// Sizes that no window reaches: the page takes whatever the window offers.
constexpr int kAnySize = 9999;

}  // namespace

TPageLoading::TPageLoading(TTarvikApp* a, bool close, bool full)
    : TPDAUIEngineElementPage(a != nullptr ? a->toolkit : nullptr),
      application(a),
      closeWhenFinished(close),
      fullScreen(full) {}

TPageLoading::~TPageLoading() { monitor = nullptr; }

bool TPageLoading::Create(TPDAUIEngine* e, TPDAUIEngineElementPage* p, TPDAUIEngineElement* up,
                          TPDAUIEngineXml const* node, TFicheroZKV* stream) {
  if (node != nullptr || stream != nullptr) return TPDAUIEngineElementPage::Create(e, p, up, node, stream);
  Load(e, this, 0, "pageLoading");
  lblTitle = FindElement("lblTitle", true);
  lblMessage = FindElement("lblMessage", true);
  lblMessageVariable = FindElement("lblMessageVariable", true);
  pgbProgressBar = FindElement("pgbProgressBar", true);
  imageAnimatedBox = FindElement("imageAnimatedBox", true);
  btnCancel = FindElement("btnCancel", true);
  Refresh();
  if (fullScreen && engine != nullptr) {
    minimumWidth = minimumHeight = 0;
    maximumWidth = maximumHeight = kAnySize;
    coversScreen = true;
    SetBounds(0, 0, engine->skinSettings.screenWidth, engine->skinSettings.screenHeight);
    Relayout();
    Invalidate();
  }
  timerInterval = kRefreshMs;
  StartTimer();
  return true;
}

void TPageLoading::OnTimer(uint32_t /*lastTick*/, uint32_t /*now*/) { Refresh(); }

void TPageLoading::OnCommand(TPDAUIEngineCommand* command) {
  if (command == nullptr) return;
  if (command->command == "load") {
    // Showing the page starts its element timers afresh.
    timerInterval = kRefreshMs;
    StartTimer();
    command->handled = 0;
    return;
  }
  if (command->command == "cancel") {
    cancelled = true;
    if (monitor != nullptr && !closed) monitor->Cancelar();
    if (btnCancel != nullptr) {
      btnCancel->visible = false;
      btnCancel->Invalidate();
    }
    return;
  }
  command->handled = 0;
}

void TPageLoading::Refresh() {
  if (closed || lblTitle == nullptr) return;
  lblTitle->label = !title.IsEmpty() ? title : (engine != nullptr ? engine->skinSettings.applicationName : DString());
  lblMessage->label = message;
  lblMessage->visible = !message.IsEmpty();
  auto* bar = dynamic_cast<TPDAUIEngineElementProgressBar*>(pgbProgressBar);
  if (monitor != nullptr) {
    lblMessageVariable->label = monitor->Texto_Proceso(true);
    int32_t const steps = monitor->GetNpasos();
    if (steps == kBusy) {
      imageAnimatedBox->visible = true;
      pgbProgressBar->visible = false;
      btnCancel->visible = !cancelled;
    } else if (steps == kNothing) {
      imageAnimatedBox->visible = false;
      pgbProgressBar->visible = false;
      btnCancel->visible = false;
    } else {
      if (bar != nullptr) {
        float const percent = monitor->Porcentaje();
        int value = percent >= static_cast<float>(bar->maximumValue) ? bar->maximumValue : static_cast<int>(percent);
        if (value < bar->minimumValue) value = bar->minimumValue;
        bar->value = value;
      }
      imageAnimatedBox->visible = false;
      pgbProgressBar->visible = true;
      btnCancel->visible = !cancelled;
    }
  } else {
    imageAnimatedBox->visible = false;
    pgbProgressBar->visible = false;
    btnCancel->visible = false;
  }
  Relayout();
  Invalidate();
  if (monitor != nullptr && closeWhenFinished && monitor->finalizado.load() != 0) {
    StopTimer();
    Close(1);
  }
}
