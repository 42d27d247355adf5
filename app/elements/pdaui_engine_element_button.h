#pragma once

#include <cstdint>
#include <memory>

#include "app/elements/pdaui_engine_element.h"

// A push button with a text and state images. With "autoPress" it toggles: a press flips its pressed
// state and every release raises its command. With "raiseMultipleCommandsWhenPressed" it repeats its
// command at each timer firing while held, and raises "onMultipleCommandEnd" when let go. Only the
// primary pointer button acts.
class TPDAUIEngineElementButton : public TPDAUIEngineElement {
 public:
  // Tag "button": focusable, bold, centred both ways, 50 ms, paddings 4 above and below and 2 at the
  // sides (times the skin scale when created), no normal border or background.
  TPDAUIEngineElementButton();
  ~TPDAUIEngineElementButton() override;

  // The base's reading, then the button's own fields; its sound is the skin's button sound unless the
  // node names one. Above skin scale 1.9 "imageScale" is dropped so that the skin scale sizes images.
  bool Create(TPDAUIEngine* engine, TPDAUIEngineElementPage* page, TPDAUIEngineElement* parent,
              TPDAUIEngineXml const* node, TFicheroZKV* stream) override;
  int GetPreferredHeight(int width) override;
  int GetPreferredWidth(int height) override;
  void Draw(IDC& dc, int x, int y) override;
  void OnMouseDown(int x, int y, int button, int a, int b) override;
  void OnMouseMove(int x, int y, int a, int b, int c, int d) override;
  void OnMouseUp(int x, int y, int button, bool& handled) override;
  void OnLongPress(int x, int y, bool& handled) override;
  void OnKeyDown(int key, bool& handled) override;
  void OnChar(int character, bool& handled, int a, int b) override;
  void OnKeyUp(int key, bool& handled, int a) override;
  // A press at (0, 0) with the primary button; with ReleasePress the same command as a tap.
  void PerformClick() override;
  // A release at (0, 0) with the primary button.
  void ReleasePress() override;
  void OnTimer(uint32_t lastTick, uint32_t now) override;
  void CopyFrom(TPDAUIEngineElement const& from) override;
  void Save(TFicheroZKV& stream) override;

  // The factor images are drawn and measured with: "imageScale" above 0.1, else the skin scale.
  float ImageScale() const;
  // The grey copy of the normal image that a disabled button without its own image shows; made at the
  // first need and kept while the normal image stays the same. None without a normal image.
  TDibIG* GreyImage();

  DString imagePressedName;
  // The state images, borrowed from the page's resources.
  TDibIG* imagePressed;
  DString imageFocusName;
  TDibIG* imageFocus;
  DString imageDisabledName;
  TDibIG* imageDisabled;
  DString onMultipleCommandEnd;
  bool autoPress;
  bool raiseMultipleCommandsWhenPressed;
  // A timer firing of the current press has already raised the command.
  bool repeatRaised;
  float imageScale;

 private:
  void LookUpOwnImages();

  std::unique_ptr<TDibIG> grey_;
  // The normal image the grey copy was made from.
  TDibIG const* greySource_;
};
