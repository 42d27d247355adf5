/*
 * Shows one picture under a title. The constructor keeps copies of the file name and title, Create
 * puts them into the skin's elements, and "cancel" closes the page.
 */
#include "app/pages/page_image_viewer.h"

#include "app/elements/pdaui_engine_command.h"
#include "app/shell/tarvik_app.h"
#include "app/uiengine/pdaui_engine.h"

TPageImageViewer::TPageImageViewer(TTarvikApp* a, TStringNomFitx const& f, char const* t)
    : TPDAUIEngineElementPage(a != nullptr ? a->toolkit : nullptr),
      application(a),
      title(t != nullptr ? t : ""),
      file(f) {}

TPageImageViewer::~TPageImageViewer() = default;

bool TPageImageViewer::Create(TPDAUIEngine* e, TPDAUIEngineElementPage* p, TPDAUIEngineElement* up,
                              TPDAUIEngineXml const* node, TFicheroZKV* stream) {
  if (node != nullptr || stream != nullptr) return TPDAUIEngineElementPage::Create(e, p, up, node, stream);
  Load(e, this, 0, "pageImageViewer");
  lblTitle = FindElement("lblTitle", true);
  imgImage = FindElement("imgImage", true);
  // An empty title, which is also what a null one becomes in the constructor, is replaced by the
  // translated text "{E126}".
  lblTitle->label = !title.IsEmpty() ? title : engine->TranslateText(DString("{E126}"));
  // A picture that is missing or unreadable leaves the box empty; the title still shows.
  imgImage->imageName = file;
  // An empty file name sets a null picture without asking the resources for one.
  imgImage->image = file.IsEmpty() ? nullptr : resources.GetImage(file.c_str());
  return true;
}

void TPageImageViewer::OnCommand(TPDAUIEngineCommand* command) {
  if (command == nullptr) return;
  // Returning here keeps "load" from being marked unhandled below.
  if (command->command == "load") return;
  if (command->command == "cancel") {
    Close(0);
    return;
  }
  command->handled = 0;
}
