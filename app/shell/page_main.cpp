#include "app/shell/page_main.h"

#include "app/shell/tarvik_app.h"

TPageMain::TPageMain(TTarvikApp* a) : TPDAUIEngineElementPage(a != nullptr ? a->toolkit : nullptr), app(a) {}

bool TPageMain::Create(TPDAUIEngine* e, TPDAUIEngineElementPage* p, TPDAUIEngineElement* up,
                       TPDAUIEngineXml const* node, TFicheroZKV* stream) {
  if (node != nullptr || stream != nullptr) return TPDAUIEngineElementPage::Create(e, p, up, node, stream);
  Load(e, this, 0, "pageMain");
  return true;
}
