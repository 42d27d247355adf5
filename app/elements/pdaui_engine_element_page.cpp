#include "app/elements/pdaui_engine_element_page.h"

namespace {

// A page hosted in an element of another page works on the outer page.
TPDAUIEngineElementPage* Outermost(TPDAUIEngineElementPage* p) {
  while (p->parent != nullptr && p->parent->page != nullptr) p = p->parent->page;
  return p;
}

}  // namespace

TPDAUIEngineElementPage::TPDAUIEngineElementPage(TPDAUIEngine* e)
    : resources(e),
      pressedElement(nullptr),
      keyDownElement(nullptr),
      focused(nullptr),
      shown(false),
      result(0),
      closed(false),
      reloadRequested(false),
      coversScreen(true),
      modal(false),
      arrowKeysChangeFocus(false),
      inInput(false),
      lastDrawTime(0) {
  tag = "page";
  engine = e;
  page = this;
  backgrounds[kNormal].kind = TPDAUIEngineBackground::kColour;
  backgrounds[kNormal].colour = TColoresIG::F_Gray();
}

TPDAUIEngineElementPage::~TPDAUIEngineElementPage() {
  DeleteAllChildren();
  StopTimer();
}

// Focus lands only on an element of the page's tree at this moment: the element is looked up by its id.
void TPDAUIEngineElementPage::SetFocus(TPDAUIEngineElement* element) {
  TPDAUIEngineElementPage* p = Outermost(this);
  if (p->closed) return;
  int const id = element != nullptr ? element->numericId : -1;
  if (p->focused != nullptr) {
    TPDAUIEngineElement* old = p->focused;
    p->focused = nullptr;
    if (old->engine == p->engine) old->OnLostFocus();
    // A handler moved the focus meanwhile.
    if (p->focused != nullptr) return;
  }
  p->focused = p->FindById(id);
  if (p->focused != nullptr) {
    p->focused->OnGotFocus();
    p->focused->ScrollIntoView();
  }
}
