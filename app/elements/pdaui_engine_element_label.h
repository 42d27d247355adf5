#pragma once

#include "app/elements/pdaui_engine_element.h"

// Static or wrapping text with an optional icon and a line limit. A tap can hand the focus to the
// element named by "for", or raise the label's command; the on-screen keyboard uses empty labels as
// blank key cells.
class TPDAUIEngineElementLabel : public TPDAUIEngineElement {
 public:
  // Tag "label": pack Center, align Auto, inner padding 1 (times the skin scale when created).
  TPDAUIEngineElementLabel();
  ~TPDAUIEngineElementLabel() override;

  // The base's reading, then the label's own fields. In a right-to-left skin a label of align Auto
  // exchanges its left and right paddings (not while skins are compiled: the stored page keeps them).
  bool Create(TPDAUIEngine* engine, TPDAUIEngineElementPage* page, TPDAUIEngineElement* parent,
              TPDAUIEngineXml const* node, TFicheroZKV* stream) override;
  int GetPreferredHeight(int width) override;
  int GetPreferredWidth(int height) override;
  void Draw(IDC& dc, int x, int y) override;
  void OnMouseDown(int x, int y, int button, int a, int b) override;
  void OnMouseUp(int x, int y, int button, bool& handled) override;
  void OnKeyDown(int key, bool& handled) override;
  void OnKeyUp(int key, bool& handled, int a) override;
  void CopyFrom(TPDAUIEngineElement const& from) override;
  void Save(TFicheroZKV& stream) override;

  bool wordBreak;
  bool wordEllipsis;
  // Start and End exchanged for the text (the icon keeps its side).
  bool wordReverse;
  // The skin's "for": the id of the element that takes the focus when the label is tapped.
  DString forId;
  // -1 for no limit.
  int maxLines;
};
