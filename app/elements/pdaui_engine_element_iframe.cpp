#include "app/elements/pdaui_engine_element_iframe.h"

#include "app/elements/pdaui_engine_command.h"
#include "app/elements/pdaui_engine_element_page.h"
#include "app/uiengine/pdaui_engine.h"

namespace {

TPDAUIEngineElement* MakeIFrame() { return new TPDAUIEngineElementIFrame; }

bool const kRegistered = [] {
  TPDAUIEngine::RegisterElementClass("iframe", &MakeIFrame);
  return true;
}();

}  // namespace

TPDAUIEngineElementIFrame::TPDAUIEngineElementIFrame() : hostedPage(nullptr) {
  (void)kRegistered;
  tag = "iframe";
  borders[kNormal].width = 0;
  borders[kNormal].style = TPDAUIEngineBorder::kNone;
  flex = 1;
}

TPDAUIEngineElementIFrame::~TPDAUIEngineElementIFrame() { DeleteRemoved(); }

TPDAUIEngineElementPage* TPDAUIEngineElementIFrame::HostedPage() const {
  // A box's Detach deletes the children without asking this class.
  return hostedPage != nullptr && IndexOfChild(hostedPage) >= 0 ? hostedPage : nullptr;
}

void TPDAUIEngineElementIFrame::Draw(IDC& dc, int x, int y) {
  TPDAUIEngineElementBox::Draw(dc, x, y);
  TPDAUIEngineElementPage* hosted = HostedPage();
  if (hosted != nullptr && hosted->closed) {
    RemoveChild(hosted);
    Invalidate();
  }
  DeleteRemovedWhenSafe();
}

void TPDAUIEngineElementIFrame::AddChild(TPDAUIEngineElement* child, TPDAUIEngineXml const* node,
                                         TFicheroZKV* stream) {
  if (child == nullptr) return;
  RemoveAllChildren();
  child->parent = this;
  TPDAUIEngineElementBox::AddChild(child, node, stream);
  hostedPage = dynamic_cast<TPDAUIEngineElementPage*>(child);
}

void TPDAUIEngineElementIFrame::InsertChild(TPDAUIEngineElement* child, int index, TPDAUIEngineXml const* node,
                                            TFicheroZKV* stream) {
  if (child == nullptr) return;
  TPDAUIEngineElementBox::InsertChild(child, index, node, stream);
  hostedPage = dynamic_cast<TPDAUIEngineElementPage*>(child);
}

void TPDAUIEngineElementIFrame::RemoveChild(TPDAUIEngineElement* child) {
  int const i = IndexOfChild(child);
  if (i < 0) return;
  TPDAUIEngineElementPage* hosted = HostedPage();
  if (hosted != nullptr && child == hosted && !hosted->reply.command.IsEmpty()) {
    TPDAUIEngineCommand reply = hosted->reply;
    reply.sender = hosted;
    reply.result = hosted->result;
    OnCommand(&reply);
    // The receiver may have removed it already.
    if (IndexOfChild(child) < 0) return;
  }
  TPDAUIEngineElementPage* outer = GetPage();
  children.erase(children.begin() + IndexOfChild(child));
  if (child == hosted) {
    hostedPage = nullptr;
    // Only the page's own links: its tree stays whole until it is deleted, since a handler of one of
    // its elements may be what removes it.
    child->TPDAUIEngineElement::Detach();
  } else {
    child->Detach();
  }
  child->parent = nullptr;
  child->page = nullptr;
  child->engine = nullptr;
  removed_.push_back(child);
  for (TPDAUIEngineElementPage* p : {outer, page}) {
    if (p == nullptr) continue;
    p->focused = nullptr;
    p->pressedElement = nullptr;
    p->keyDownElement = nullptr;
  }
}

void TPDAUIEngineElementIFrame::RemoveAllChildren() {
  while (!children.empty()) {
    size_t const before = children.size();
    RemoveChild(children.front());
    // A reply's receiver may add while the first is removed; the count must still go down.
    if (children.size() >= before) break;
  }
}

void TPDAUIEngineElementIFrame::DeleteRemovedWhenSafe() {
  if (removed_.empty()) return;
  TPDAUIEngineElementPage* outer = GetPage();
  if (outer != nullptr && outer->inInput) return;
  if (engine != nullptr && engine->timerWalkDepth > 0) return;
  DeleteRemoved();
}

void TPDAUIEngineElementIFrame::DeleteRemoved() {
  std::vector<TPDAUIEngineElement*> gone;
  gone.swap(removed_);
  for (TPDAUIEngineElement* e : gone) {
    // A page's elements leave it now that none of their handlers runs.
    if (dynamic_cast<TPDAUIEngineElementPage*>(e) != nullptr) e->Detach();
    delete e;
  }
}
