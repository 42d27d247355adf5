#pragma once

#include "app/elements/pdaui_engine_element_box.h"
#include "app/elements/pdaui_engine_element_button.h"

class TPDAUIEngineElementTabBoxButtons;
class TPDAUIEngineElementTabBoxPages;

// A row of tab buttons over a stack of pages, one page per button. The selected tab is no field of its
// own: it is the pressed state of the buttons, and the shown page the visible one.
class TPDAUIEngineElementTabBox : public TPDAUIEngineElementBox {
 public:
  // Tag "tabbox", flex 1.
  TPDAUIEngineElementTabBox();
  ~TPDAUIEngineElementTabBox() override;

  // The box with its children, then the references to a buttons box followed by a pages box, then
  // "selectedIndex" (default 0) or the stored one, selected.
  bool Create(TPDAUIEngine* engine, TPDAUIEngineElementPage* page, TPDAUIEngineElement* parent,
              TPDAUIEngineXml const* node, TFicheroZKV* stream) override;
  // The box's record, then the selected position.
  void Save(TFicheroZKV& stream) override;

  // Presses the visible button at that position among the visible ones, releases the other visible
  // buttons, and shows the page at the pressed button's index (every page hidden when none matched).
  // Neither lays out nor redraws.
  void SelectTab(int index);
  // The position among the visible buttons of the first visible pressed one; -1 for none.
  int GetSelectedIndex();

  // Not owned: children of this box, or none.
  TPDAUIEngineElementTabBoxButtons* buttons;
  TPDAUIEngineElementTabBoxPages* pages;
};

// The row of tab buttons: tag "tabboxbuttons", layout Horizontal.
class TPDAUIEngineElementTabBoxButtons : public TPDAUIEngineElementBox {
 public:
  TPDAUIEngineElementTabBoxButtons();
  ~TPDAUIEngineElementTabBoxButtons() override;
};

// A tab: tag "tabboxbutton", a toggling (autoPress) button that takes no focus.
class TPDAUIEngineElementTabBoxButton : public TPDAUIEngineElementButton {
 public:
  TPDAUIEngineElementTabBoxButton();
  ~TPDAUIEngineElementTabBoxButton() override;

  // The button's press, then, for an enabled button pressed with the primary button inside a tab box's
  // row, the selection of its tab (which stays pressed whatever the toggle did).
  void OnMouseDown(int x, int y, int button, int a, int b) override;
};

// The stack of pages: tag "tabboxpages", layout CardHorizontal, flex 1.
class TPDAUIEngineElementTabBoxPages : public TPDAUIEngineElementBox {
 public:
  TPDAUIEngineElementTabBoxPages();
  ~TPDAUIEngineElementTabBoxPages() override;
};

// One page: tag "tabboxpage".
class TPDAUIEngineElementTabBoxPage : public TPDAUIEngineElementBox {
 public:
  TPDAUIEngineElementTabBoxPage();
  ~TPDAUIEngineElementTabBoxPage() override;
};
