#include "app/shell/page_main.h"

#include "app/elements/pdaui_engine_element_box.h"
#include "app/shell/gadget_visor_2d.h"
#include "app/shell/tarvik_app.h"
#include "app/uiengine/pdaui_engine.h"

bool TPageMain::fullCpuMode = false;

TPageMain::TPageMain(TTarvikApp* a) : TPDAUIEngineElementPage(a != nullptr ? a->toolkit : nullptr), app(a) {}

bool TPageMain::Create(TPDAUIEngine* e, TPDAUIEngineElementPage* p, TPDAUIEngineElement* up,
                       TPDAUIEngineXml const* node, TFicheroZKV* stream) {
  if (node != nullptr || stream != nullptr) return TPDAUIEngineElementPage::Create(e, p, up, node, stream);
  Load(e, this, 0, "pageMain");
  if (auto* box = dynamic_cast<TPDAUIEngineElementBox*>(FindElement("boxGadgetVisor2D", false))) {
    mapGadget = new TGadgetVisor2D(app);
    box->AddChild(mapGadget, nullptr, nullptr);
    // The box's margins move onto the gadget, so that the map can reach beyond its box.
    mapGadget->margin = box->margin;
    box->margin = TPDAUIEngineMargin();
    mapGadget->flex = 1;
  }
  return true;
}

void TPageMain::SetCPU100Mode(bool on, int second) {
  if (engine != nullptr && engine->SetContinuousRedraw(on, second) != 0) return;
  fullCpuMode = on;
  unsigned const wanted = on ? kFullCpuTimerMs : kIdleTimerMs;
  if (timerInterval == wanted) return;
  StopTimer();
  timerInterval = wanted;
  StartTimer();
}
