#pragma once

#include "app/elements/pdaui_engine_background.h"
#include "app/elements/pdaui_engine_element_menu.h"

class TPDAUIEngineElementMenuItem;

// A row of icon buttons. When it holds more shown items than maxChildElements, a "more" button at its
// start takes the first ones into its sub-menu, where they show their labels; the split is worked out
// again at every layout.
class TPDAUIEngineElementToolBar : public TPDAUIEngineElementMenu {
 public:
  TPDAUIEngineElementToolBar();
  ~TPDAUIEngineElementToolBar() override;

  // The menu's, then the sub-menu's look: from a node scaled by the skin, from a stream as stored.
  bool Create(TPDAUIEngine* engine, TPDAUIEngineElementPage* page, TPDAUIEngineElement* parent,
              TPDAUIEngineXml const* node, TFicheroZKV* stream) override;
  // Splits the items between the bar and the "more" button's sub-menu, then lays the bar out as a box.
  // Nothing at all while skins are compiled.
  void SetBounds(int l, int t, int w, int h) override;
  void CopyFrom(TPDAUIEngineElement const& from) override;
  void Save(TFicheroZKV& stream) override;
  // Every item goes, the "more" button too; the next layout makes a new one.
  virtual void ClearItems();

  // The overflow sub-menu's normal background.
  TPDAUIEngineBackground backgroundSubMenu;
  // Added to each of the sub-menu's paddings.
  int paddingSubMenu;
  int marginTopSubMenu;
  int marginBottomSubMenu;
  int marginLeftSubMenu;
  // The first child once made; none before the first layout that finds an item.
  TPDAUIEngineElementMenuItem* moreItem;

 private:
  void MakeMoreItem();
};
