#pragma once

#include <cstdint>

#include "app/elements/pdaui_engine_background.h"
#include "app/elements/pdaui_engine_border.h"
#include "app/elements/pdaui_engine_element.h"
#include "app/elements/pdaui_engine_element_vscroll_bar.h"
#include "engine/base/color_ig.h"
#include "engine/base/dstring.h"
#include "engine/base/vectores.h"

class IDC;
class TDibIG;

// The toolkit's scrolling list: one column (or, in horizontal mode, one row) of rows with a text, an
// optional description line, an image, a check box and an indent level. Pages fill `items` directly,
// set `selectedIndex`, call EnsureItemVisible and relayout; what the user does comes back as the three
// command texts raised to the parent. The list keeps its own scroll bar by value, outside the element
// tree; the bar owns the scroll position and, in "iscroll" mode, the finger drag. UI thread only.
class TPDAUIEngineElementListBox : public TPDAUIEngineElement {
 public:
  // One row. Images and user data are borrowed; the list stores whole copies of the rows it is given.
  class ListBoxItem {
   public:
    ListBoxItem();
    ListBoxItem(char const* text, TDibIG* image, void* userData);

    // A checked row counts as checkable.
    bool checked;
    TDibIG* image;
    // Kept for the pages; the list does not draw it.
    TDibIG* imagePressed;
    DString text;
    DString description;
    bool enabled;
    void* userData;
    // Signed: the indent and check-zone sums subtract it from widths. Below 0 counts as 0.
    int32_t level;
    bool hasCheckBox;
    // The tree pages' node state; the list never reads these two.
    int imageIndex;
    bool expanded;
  };

  // Paints one row in place of the list: (user data, context, left, top, right, bottom, row, selected).
  using DrawItemCallback = void (*)(void* userData, IDC& dc, int left, int top, int right, int bottom, int index,
                                    bool selected);

  // The row looks, in the order of the skin attributes and the stream.
  enum ItemState { kItem, kItemFocus, kItemHover, kItemPressed, kItemDisabled, kNumItemStates };

  TPDAUIEngineElementListBox();
  ~TPDAUIEngineElementListBox() override;

  // The element's attributes or record, then the list's, the scroll bar, the check images and the
  // right-to-left mirror. False when a record ended early.
  bool Create(TPDAUIEngine* engine, TPDAUIEngineElementPage* page, TPDAUIEngineElement* parent,
              TPDAUIEngineXml const* node, TFicheroZKV* stream) override;
  int GetPreferredHeight(int width) override;
  void SetBounds(int l, int t, int w, int h) override;
  void Draw(IDC& dc, int x, int y) override;
  TPDAUIEngineElement* FindById(int id) override;
  TPDAUIEngineElement* FindByClass(char const* text) override;
  void OnMouseDown(int x, int y, int button, int a, int b) override;
  void OnMouseMove(int x, int y, int a, int b, int c, int d) override;
  void OnMouseWheel(int x, int y, int delta) override;
  void OnMouseUp(int x, int y, int button, bool& handled) override;
  void OnLongPress(int x, int y, bool& handled) override;
  void OnKeyDown(int key, bool& handled) override;
  void OnKeyUp(int key, bool& handled, int a) override;
  // Detaches the scroll bar and deletes every row.
  void Detach() override;
  // The element base's settings only: rows, row looks and list settings stay.
  void CopyFrom(TPDAUIEngineElement const& from) override;
  void Save(TFicheroZKV& stream) override;

  // Moves the scroll position so that the row is in view; -1 scrolls to the top.
  void EnsureItemVisible(int index);

  // Appends a copy of the row.
  void AddItem(ListBoxItem const& item);

  // Rows, shown in order.
  VectorP<ListBoxItem> items;
  int selectedIndex;
  int itemHeight;
  int indentStep;
  int checkImageWidth;
  TPDAUIEngineElementVScrollBar scrollBar;
  bool scrollBarCaptured;
  bool ownerDraw;
  DrawItemCallback drawItemCallback;
  void* drawItemUserData;
  // From the page's resources.
  TDibIG* uncheckedImage;
  TDibIG* checkedImage;

  float listScale;
  // Text colours: item, focus, hover, pressed, disabled; then the three description colours.
  TColorIG itemForegrounds[kNumItemStates];
  TColorIG foregroundItemDescription;
  TColorIG foregroundItemFocusDescription;
  TColorIG foregroundItemHoverDescription;
  TPDAUIEngineBackground itemBackgrounds[kNumItemStates];
  TPDAUIEngineBorder itemBorders[kNumItemStates];
  bool showDescription;
  bool showCheckBox;
  bool showImage;
  int showLabelMultilines;
  DString onSelectedIndexChangedCommand;
  DString onSelectedCheckedUncheckedCommand;
  // Left, top, right, bottom, inner.
  TPDAUIEnginePadding paddingItem;
  // Left, top, right, bottom; the fifth value is carried in the record and unused.
  TPDAUIEnginePadding marginItem;
  bool raiseCommandOnMouseDown;
  int minimumItemHeight;
  bool focusSelectedItemAlways;
  bool raiseSelectedCheckedUncheckedCommandWhenUncheckedByKey;
  bool showHorizontal;
  int itemWidth;

 private:
  void ReadListNode(TPDAUIEngineXml const& node);
  bool ReadListStream(TFicheroZKV& stream);
  void LoadCheckImages();
  void MirrorForRightToLeft();
  float SkinScale() const;
  // Item height + padding inner, at least 1.
  int Pitch() const;
  bool IsCheckable(int index) const;
  bool ValidSelection() const { return selectedIndex >= 0 && selectedIndex < items.Count(); }
  // The last enabled row whose slot holds the point; -1 for none.
  int RowAt(int x, int y) const;
  bool InSlot(int index, int x, int y) const;
  bool InCheckZone(int index, int x, int y) const;
  int Level(int index) const;
  int EffectiveAlign() const;
  bool BarIscrollShown() const {
    return scrollBar.visible && scrollBar.mode == TPDAUIEngineElementVScrollBar::kModeIscroll;
  }
  void Select(int index);
  void Redraw();
};
