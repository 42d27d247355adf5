#pragma once

#include <vector>

#include "app/elements/pdaui_engine_element_box.h"

class TPDAUIEngineElementPage;

// A box that hosts one page inside another page. The engine's page display with a host adds the page
// here as the only child; when the hosted page closes itself, the IFrame removes it at its next drawing
// and hands its reply command on as if the IFrame had raised it. The IFrame owns what it hosts: a
// removed page or child is deleted by the IFrame, not at once but at a drawing outside any input
// dispatch of the outer page and outside the engine's timer walk (or with the IFrame), because the
// removal may come from a handler that still runs inside the removed page.
class TPDAUIEngineElementIFrame : public TPDAUIEngineElementBox {
 public:
  // Tag "iframe": no border, flex 1.
  TPDAUIEngineElementIFrame();
  // Deletes what was removed and not yet deleted; the box deletes the children.
  ~TPDAUIEngineElementIFrame() override;

  // The box's drawing; a hosted page that has closed is then removed and the IFrame redrawn. What was
  // removed is deleted when it is safe.
  void Draw(IDC& dc, int x, int y) override;
  // Removes every child first; a page becomes the hosted page.
  void AddChild(TPDAUIEngineElement* child, TPDAUIEngineXml const* node, TFicheroZKV* stream) override;
  // Keeps the other children; a page becomes the hosted page.
  void InsertChild(TPDAUIEngineElement* child, int index, TPDAUIEngineXml const* node, TFicheroZKV* stream) override;
  // The hosted page's reply (when its text is not empty) goes on through the IFrame's OnCommand, with
  // the page as sender and its result; the child leaves the tree and the outer page's focused, pressed
  // and key-down references are cleared. Deleted later, see the class.
  void RemoveChild(TPDAUIEngineElement* child) override;
  virtual void RemoveAllChildren();

  // The hosted page while it is a child; none otherwise.
  TPDAUIEngineElementPage* HostedPage() const;
  // Removed and waiting for deletion.
  size_t PendingDeletions() const { return removed_.size(); }

  // Not owned through this pointer: the children list holds it.
  TPDAUIEngineElementPage* hostedPage;

 private:
  // Deletes the removed elements when no handler of theirs can still be running.
  void DeleteRemovedWhenSafe();
  void DeleteRemoved();

  std::vector<TPDAUIEngineElement*> removed_;
};
