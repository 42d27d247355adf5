#pragma once

#include <cstdint>
#include <vector>

#include "app/elements/pdaui_engine_command.h"
#include "app/elements/pdaui_engine_element.h"
#include <string>

#include "app/elements/pdaui_engine_element_box.h"
#include "app/uiengine/pdaui_engine_resources.h"

// A screen of the skinned user interface: the root of an element tree, with its focus, its popups, its
// running element timers and the resources its elements take from the skin, and the skin values it
// was built for, so that it can rebuild itself when they change. The engine keeps pages on its stack.
// Pages are built by the application's own classes, whose Create builds the tree and then calls this
// one.
class TPDAUIEngineElementPage : public TPDAUIEngineElementBox {
 public:
  // The page's own page is itself; a gray colour fill until the skin gives a background.
  explicit TPDAUIEngineElementPage(TPDAUIEngine* e = nullptr);
  // Deletes the tree while the page's lists are still there for its elements to leave.
  ~TPDAUIEngineElementPage() override;

  // The page is its own page (the argument is not read); it starts again (result 0, not closed, no
  // element pointers, vertical layout, no paddings or margins), records the skin values it is built for,
  // builds its tree from the record (marker, tag, box record, arrowKeysChangeFocus, closing "_") or the
  // node, and takes the screen, inset by a maximum size or margins (which clear covers-screen).
  bool Create(TPDAUIEngine* engine, TPDAUIEngineElementPage* page, TPDAUIEngineElement* parent,
              TPDAUIEngineXml const* node, TFicheroZKV* stream) override;
  // Only while visible and not closed.
  void Draw(IDC& dc, int x, int y) override;
  // A tap that did not drag raises the page's own onCommand (without its sound) and is handled.
  void OnMouseUp(int x, int y, int button, bool& handled) override;
  // Escape becomes the command "cancel", handled unless the page's OnCommand cleared `handled`.
  void OnKeyUp(int key, bool& handled, int a) override;
  // Leaving the stack: focus, popups and cached images go with the tree.
  void Detach() override;
  // To the page's own OnCommand, the page as sender; the command's result.
  uint8_t RaiseCommand(char const* text, int x, int y, bool playSound) override;
  // The compiled page: the box record, arrowKeysChangeFocus, a closing "_".
  void Save(TFicheroZKV& stream) override;
  // The page, its tree and scroll bar through their own answers, and its resources.
  int GetMemorySize() override;

  // Built again in place through the class's own Create, its texts translated, sent "load", laid out
  // at its bounds and redrawn.
  virtual void Reload();
  // A rebuild at the next drawing.
  virtual void RequestReload();
  // Builds the page of that name: its compiled page when the skin has one, else its XML text with
  // every user control merged and the style sheet applied; then texts translated and fonts adjusted.
  // Resources of `lookup` find the files and its parent becomes the page's parent. A page with
  // neither form, or whose text does not parse, shows why and ends the program.
  virtual void Load(TPDAUIEngine* engine, TPDAUIEngineElementPage* lookup, int unused, char const* pageName);
  // Reads a description file of the skin through the resources of `lookup` and parses it into `root`.
  // A file that is missing or empty, or a text that is not a description of `what`, is shown as
  // "Error loading <file>: <why>" under the caption and ends the program; the answer is then false.
  static bool ReadSkinDescription(TPDAUIEngine* engine, TPDAUIEngineElementPage* lookup, std::string const& file,
                                  char const* what, char const* caption, TPDAUIEngineXml& root);
  // After every change of the focus, with the element now focused (or none).
  virtual void OnFocusChanged(TPDAUIEngineElement* element);
  virtual bool RequiresOpenGL();
  // Whether the message loop repaints whenever it is idle while this page is on top (the map page's
  // moving picture); no by default.
  virtual bool WantsContinuousRedraw();
  // Unless closed: whether the skin, theme, orientation or language changed since the page was built,
  // or the scale by more than 0.5.
  bool NeedsReload();

  // Moves the focus to the element (none clears it) on the outermost page: OnLostFocus on the old one,
  // OnGotFocus and ScrollIntoView on the new one.
  void SetFocus(TPDAUIEngineElement* element);
  // Shows the element above the page (on the outermost page), remembering in it the numeric id of the
  // element that had the focus, and focuses it (or its first focusable element).
  void ShowPopup(TPDAUIEngineElement* element);
  // Removes the element from the popup list and gives the focus back.
  void ClosePopup(TPDAUIEngineElement* element);
  void CloseAllPopups();
  // Marks the page closed with that result and redraws; the engine removes it at its next tick.
  void Close(uint8_t result);
  // The focus to the next or previous element of the page that can take it, going round the page's
  // elements once; up and down move by rows inside a table and leave it at its ends.
  void FocusNext();
  void FocusPrevious();
  void FocusUp();
  void FocusDown();

  // The skin values when the page was last built.
  DString builtSkinName;
  int builtTheme;
  bool builtLandscape;
  int builtLanguage;
  float builtScale;
  // Owned; holds the engine pointer.
  TPDAUIEngineResources resources;
  // The element that took the last stylus press.
  TPDAUIEngineElement* pressedElement;
  // The element that took the last handled key-down.
  TPDAUIEngineElement* keyDownElement;
  TPDAUIEngineElement* focused;
  // Shown above the page, oldest first; not owned.
  std::vector<TPDAUIEngineElement*> popups;
  // Numeric ids of the elements whose timer runs, in the order they started.
  std::vector<int> timers;
  bool shown;
  uint8_t result;
  // Close-requested.
  bool closed;
  bool reloadRequested;
  // Pages drawn below a page that covers the screen are skipped.
  bool coversScreen;
  bool modal;
  bool arrowKeysChangeFocus;
  // Set by the engine while it dispatches input to the page; such a page is not closed.
  bool inInput;
  // Sent to the page below when this page closes; an empty text means none.
  TPDAUIEngineCommand reply;
  uint32_t lastDrawTime;

 private:
  // Scans forward (1) or backward (-1) from the focused element.
  void FocusBy(int direction);
};
