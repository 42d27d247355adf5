#pragma once

#include "app/elements/pdaui_engine_element.h"

// A box with a check mark and a text; a tap or Enter/Space toggles it and raises its command. The page
// reads `checked` when the command reaches it: no setting is tied to it here.
class TPDAUIEngineElementCheckBox : public TPDAUIEngineElement {
 public:
  // Tag "checkbox": focusable, pack Center, align Auto, paddings 2 and inner 4 (times the skin scale
  // when created), word break on, a 32-pixel box until measured.
  TPDAUIEngineElementCheckBox();
  ~TPDAUIEngineElementCheckBox() override;

  // The base's reading, then the check box's own fields. Its pictures default to the skin's check-box
  // and check-mark images and the box picture's name + "Focus", its sound to the skin's click sound;
  // an off-road theme looks the check and focus pictures up under their "OffRoad" names first.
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

  // The factor the box picture is sized with: "imageScale" above 0.1, else the skin scale.
  float ImageScale() const;
  // Where the box and the text go in the content rectangle and the text's flags, for the box size of
  // the moment (Draw's steps 4 and 5).
  void Place(TRectIG const& content, TRectIG& box, TRectIG& text, int& flags);
  // Whether the box sits at the right: align End, or Auto in a right-to-left skin.
  bool BoxAtTheRight() const;

  bool checked;
  DString imageFocusName;
  // Borrowed from the page's resources.
  TDibIG* imageFocus;
  DString imageCheckName;
  TDibIG* imageCheck;
  bool wordBreak;
  bool wordEllipsis;
  // A checked box unchecks only when the tap falls on the box.
  bool onlyUncheckOnImageClick;
  int boxSize;
  float imageScale;

 private:
  void LookUpOwnImages();
};
