#pragma once

#include "app/elements/pdaui_engine_element_box.h"
#include "engine/base/dstring.h"

// A box of menu items, laid out in its page like any box or shown as a popup above the page at a
// screen point; in window mode the application's context-menu page shows it instead. When it leaves
// the page's popups, its onHideCommand reaches the page.
class TPDAUIEngineElementMenu : public TPDAUIEngineElementBox {
 public:
  enum Mode { kModeDefault, kModeWindow };

  // Vertical, white, no padding but a bottom one of twice the skin scale.
  TPDAUIEngineElementMenu();
  ~TPDAUIEngineElementMenu() override;

  // The box's record or attributes, then "onHideCommand", "showImages", "maxChildElements" and "mode"
  // ("Default", "Window"; any other text keeps the value).
  bool Create(TPDAUIEngine* engine, TPDAUIEngineElementPage* page, TPDAUIEngineElement* parent,
              TPDAUIEngineXml const* node, TFicheroZKV* stream) override;
  void SetBounds(int l, int t, int w, int h) override;
  // The menu's look and its visible children; the drawing context's pen is the same afterwards.
  void Draw(IDC& dc, int x, int y) override;
  // Arrows and Tab stay in the menu; its items move the focus themselves.
  void OnKeyDown(int key, bool& handled) override;
  // Escape closes the menu when it is a popup.
  void OnKeyUp(int key, bool& handled, int a) override;
  void CopyFrom(TPDAUIEngineElement const& from) override;
  void Save(TFicheroZKV& stream) override;

  // At the screen point, moved and capped so that it lies on the screen and within its page, as a popup
  // whose closing sends closeCommand; in window mode through the engine's context-menu hook. Nothing
  // for any other mode.
  void ShowPopup(int x, int y, char const* closeCommand);

  // Sent to the page when the menu, shown as a popup, is closed; empty for none.
  DString onHideCommand;
  // Copied into the items the application builds.
  bool showImages;
  int mode;
  // Items a tool bar shows before it puts the rest into its overflow menu; -1 (or any negative) no limit.
  int maxChildElements;

 private:
  // Whether the menu is the sub-menu of a tool bar's item.
  bool IsToolBarSubMenu() const;
};
