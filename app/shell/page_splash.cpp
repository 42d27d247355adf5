#include "app/shell/page_splash.h"

#include "app/elements/pdaui_engine_command.h"
#include "app/shell/tarvik_app.h"
#include "app/uiengine/pdaui_engine.h"

TPageSplash::TPageSplash(TTarvikApp* a) : TPDAUIEngineElementPage(a != nullptr ? a->toolkit : nullptr), app(a) {}

bool TPageSplash::Create(TPDAUIEngine* e, TPDAUIEngineElementPage* p, TPDAUIEngineElement* up,
                         TPDAUIEngineXml const* node, TFicheroZKV* stream) {
  if (node != nullptr || stream != nullptr) return TPDAUIEngineElementPage::Create(e, p, up, node, stream);
  Load(e, this, 0, "pageSplash");
  return true;
}

void TPageSplash::OnCommand(TPDAUIEngineCommand* command) {
  if (command != nullptr && command->command == "load" && engine != nullptr) {
    timerInterval = kTimerMs;
    engine->AddElementTimer(this);
    return;
  }
  TPDAUIEngineElementPage::OnCommand(command);
}

void TPageSplash::OnTimer(uint32_t /*lastTick*/, uint32_t /*now*/) {
  if (engine != nullptr) engine->RemoveElementTimer(this);
  Close(1);
}
