#pragma once

#include "app/elements/pdaui_engine_element.h"
#include "app/elements/pdaui_engine_element_list_box.h"
#include "engine/base/dstring.h"

class IDC;
class TDibIG;

// One chosen value in a box with a drop-down arrow. The combo box owns the list that holds its rows:
// in the default mode the list opens as a popup of the page just below the box; in window mode the
// application shows a full choice page through the engine's combo-choice hook. A choice in the list
// comes back as the combo box's onCommand; the page then reads GetSelectedIndex and shows the row with
// SetSelectedIndex. The application's self-painting combo boxes derive from this class and paint the
// rows in DrawItem.
class TPDAUIEngineElementComboBox : public TPDAUIEngineElement {
 public:
  enum Mode { kModeDefault, kModeWindow };

  // Tag "combobox": pack Center, align Auto, focusable, a solid pure red 1-pixel border, paddings 2
  // (times the skin scale when created), inner 0; the list looks the same focused or not and reports a
  // choice as "selectedIndexChanged".
  TPDAUIEngineElementComboBox();
  // Deletes the list.
  ~TPDAUIEngineElementComboBox() override;

  // The element's attributes or record, then the combo box's; the list is made on the combo box with a
  // copy of its font and its look, its id the combo box's followed by "__listbox". False when a record
  // ended early.
  bool Create(TPDAUIEngine* engine, TPDAUIEngineElementPage* page, TPDAUIEngineElement* parent,
              TPDAUIEngineXml const* node, TFicheroZKV* stream) override;
  int GetPreferredHeight(int width) override;
  int GetPreferredWidth(int height) override;
  // The paddings and the normal border go to the list as well.
  void SetBounds(int l, int t, int w, int h) override;
  void Draw(IDC& dc, int x, int y) override;
  // Itself for its own id, else the list's answer.
  TPDAUIEngineElement* FindById(int id) override;
  void OnMouseDown(int x, int y, int button, int a, int b) override;
  void OnMouseWheel(int x, int y, int delta) override;
  void OnMouseUp(int x, int y, int button, bool& handled) override;
  void OnKeyDown(int key, bool& handled) override;
  void OnKeyUp(int key, bool& handled, int a) override;
  // Only the list's choice goes on, as the combo box's own onCommand; every other command stops here.
  void OnCommand(TPDAUIEngineCommand* command) override;
  void Detach() override;
  void CopyFrom(TPDAUIEngineElement const& from) override;
  void Save(TFicheroZKV& stream) override;
  // Paints one row of the list for a self-painting subclass; nothing here.
  virtual void DrawItem(IDC& dc, int left, int top, int right, int bottom, int index, bool selected);

  // The list's owner-draw callback of a self-painting subclass, with the combo box as its user data.
  static void DrawItemOfCombo(void* comboBox, IDC& dc, int left, int top, int right, int bottom, int index,
                              bool selected);

  int GetSelectedIndex() const;
  // At or past the row count: nothing. Otherwise the list selects the row and the box shows its text
  // (an empty text for an index below 0).
  void SetSelectedIndex(int index);
  // Asks the before-show command first; then the popup list below the box, or the application's choice
  // page in window mode.
  void ShowList();
  // Whether the list is on the page's popups.
  bool ListOpen();

  DString value;
  int mode;
  // Owned.
  TPDAUIEngineElementListBox* list;
  DString beforeShowListCommand;
  // Borrowed from the page's resources.
  TDibIG* arrowImage;
  TDibIG* arrowImagePressed;
  bool hideImageInSelectedItem;

 private:
  // The before-show gate: false stops the opening.
  bool MayShow();
  void TakeLookToList();
  void LookUpArrowImages();
};
