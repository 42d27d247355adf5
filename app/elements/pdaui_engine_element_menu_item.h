#pragma once

#include <cstdint>
#include <memory>

#include "app/elements/pdaui_engine_element_box.h"
#include "engine/base/dstring.h"

class TDibIG;
class TPDAUIEngineElementMenu;

// One entry of a menu or a tool bar: a box that paints its own state, label, check mark, picture and
// sub-menu arrow. Its first child, when it has one, is its sub-menu, opened as a popup next to it.
class TPDAUIEngineElementMenuItem : public TPDAUIEngineElementBox {
 public:
  TPDAUIEngineElementMenuItem();
  ~TPDAUIEngineElementMenuItem() override;

  // The box's record or attributes, then the item's; the pictures are looked up at once, and the
  // in-tool-bar flag always follows the parent.
  bool Create(TPDAUIEngine* engine, TPDAUIEngineElementPage* page, TPDAUIEngineElement* parent,
              TPDAUIEngineXml const* node, TFicheroZKV* stream) override;
  int GetPreferredHeight(int width) override;
  int GetPreferredWidth(int height) override;
  void Draw(IDC& dc, int x, int y) override;
  // The item is hit as a whole, never its children.
  TPDAUIEngineElement* HitTest(int x, int y) override;
  void OnMouseEnter(int x, int y, int buttons) override;
  void OnMouseDown(int x, int y, int button, int a, int b) override;
  void OnMouseMove(int x, int y, int a, int b, int c, int d) override;
  // Opens the sub-menu, or closes the popups and raises the command; y decides on which side of a
  // tool-bar item the sub-menu opens.
  void OnMouseUp(int x, int y, int button, bool& handled) override;
  void OnMouseLeave(int x, int y, int buttons) override;
  void OnKeyDown(int key, bool& handled) override;
  void OnKeyUp(int key, bool& handled, int a) override;
  void OnTimer(uint32_t lastTick, uint32_t now) override;
  void CopyFrom(TPDAUIEngineElement const& from) override;
  void Save(TFicheroZKV& stream) override;

  // The first child when it is a menu.
  TPDAUIEngineElementMenu* SubMenu() const;
  // imageScale when above 0.1, else the skin scale.
  float ImageScale() const;

  bool inToolBar;
  int checked;
  bool showcheck;
  bool showImage;
  bool showLabel;
  DString imagePressedName;
  // Borrowed from the page's resources, as are the others.
  TDibIG* imagePressed;
  DString imageDisabledName;
  TDibIG* imageDisabled;
  bool raiseMultipleCommandsWhenPressed;
  // The repeat timer fired during the current press.
  bool repeating;
  float imageScale;
  // Set by the tool bar on its own "more" button only: that item measures and draws as the overflow
  // button, whatever its label; a command labelled like it is drawn as the command it is.
  bool overflowItem;

 private:
  // The effective alignment: Auto is End right to left, Start otherwise.
  int EffectiveAlign() const;
  bool SubMenuOpen() const;
  TDibIG* GreyImage();
  void OpenSubMenu(int releaseY);

  std::unique_ptr<TDibIG> grey_;
  TDibIG const* greySource_;
};
