#pragma once

#include "app/elements/pdaui_engine_element.h"

class TDibIG;

// One choice of a group: the radio buttons that share a parent box. Selecting one unchecks the others
// of the group and raises its command.
class TPDAUIEngineElementRadioButton : public TPDAUIEngineElement {
 public:
  // Tag "radiobutton": align Auto, pack Center, inner padding 4 (times the skin scale when created),
  // focusable, the skin's click sound.
  TPDAUIEngineElementRadioButton();
  ~TPDAUIEngineElementRadioButton() override;

  // The element, then "checked" and "imageScale"; then the skin's three radio images, the "OffRoad"
  // forms first in the off-road themes.
  bool Create(TPDAUIEngine* engine, TPDAUIEngineElementPage* page, TPDAUIEngineElement* parent,
              TPDAUIEngineXml const* node, TFicheroZKV* stream) override;
  int GetPreferredHeight(int width) override;
  int GetPreferredWidth(int height) override;
  void Draw(IDC& dc, int x, int y) override;
  // Enabled: selects, wherever and however the release comes (a checked button raises its command again).
  void OnMouseUp(int x, int y, int button, bool& handled) override;
  // Enter or Space select an unchecked button only.
  void OnKeyDown(int key, bool& handled) override;
  // The settings, not the images.
  void CopyFrom(TPDAUIEngineElement const& from) override;
  void Save(TFicheroZKV& stream) override;

  // Checks this button and unchecks the other radio buttons of the parent box; then a redraw and the
  // command with sound.
  void Select();
  // imageScale when above 0.1, else the skin scale.
  float ImageScale() const;

  bool checked;
  // Borrowed from the page's resources.
  TDibIG* uncheckedImage;
  TDibIG* checkedImage;
  TDibIG* focusImage;
  float imageScale;

 private:
  void LookUpOwnImages();
};
