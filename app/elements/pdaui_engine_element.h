#pragma once

#include <cstddef>
#include <cstdint>

#include "app/elements/pdaui_engine_background.h"
#include "app/elements/pdaui_engine_border.h"
#include "app/uiengine/pdaui_engine_font_desc.h"
#include "app/uiengine/pdaui_engine_resources.h"
#include "app/uiengine/pdaui_engine_shortcut.h"
#include "engine/base/color_ig.h"
#include "engine/base/dstring.h"
#include "engine/base/vectores.h"
#include "engine/graphics/rect_ig.h"

class IDC;
class TDibIG;
class TFicheroZKV;
class TPDAUIEngine;
class TPDAUIEngineCommand;
class TPDAUIEngineElementPage;
class TPDAUIEngineXml;
class TStringNomFitx;

// The base of every skin element: boxes, pages, user controls, widgets and the application's gadgets.
// It holds what all elements share and the default behaviour of input, commands and timers, which is
// to hand what an element does not take to its parent. Left and top are relative to the parent's own
// rectangle (a page's are screen coordinates); sizes are pixels at the skin scale. UI thread only.
class TPDAUIEngineElement {
 public:
  // Visual states, the index into the borders, foregrounds and backgrounds.
  enum State { kNormal, kPressed, kDisabled, kFocus, kHover, kNumStates };
  // Pack and align codes.
  enum Placement { kStart, kCenter, kEnd, kStretch, kAuto };
  // Numeric ids are the engine's element counter plus this.
  static constexpr int kFirstNumericId = 1001;

  TPDAUIEngineElement();
  TPDAUIEngineElement(TPDAUIEngineElement const&) = delete;
  TPDAUIEngineElement& operator=(TPDAUIEngineElement const&) = delete;

  // ---- Virtual operations, in their order ----

  // Stops a running timer.
  virtual ~TPDAUIEngineElement();
  // Attaches the element and reads it from the stream when one is given, else from the node when one
  // is given; then looks its image up in the page's resources. False when a stream record ended early
  // (the fields keep what was read); the node path always answers true.
  virtual bool Create(TPDAUIEngine* engine, TPDAUIEngineElementPage* page, TPDAUIEngineElement* parent,
                      TPDAUIEngineXml const* node, TFicheroZKV* stream);
  virtual int GetPreferredHeight(int width);
  virtual int GetPreferredWidth(int height);
  // A negative width or height makes both 0.
  virtual void SetBounds(int l, int t, int w, int h);
  virtual void Draw(IDC& dc, int x, int y);
  // x, y in the parent's frame.
  virtual TPDAUIEngineElement* HitTest(int x, int y);
  virtual TPDAUIEngineElement* FindById(int id);
  virtual TPDAUIEngineElement* FindByClass(char const* text);
  virtual void CollectElements(VectorP<TPDAUIEngineElement>& list, bool onlyActive);
  virtual TRectIG GetScreenRect();
  virtual TRectIG GetContentScreenRect();
  // For a page hosted in another element, the outer page.
  virtual TPDAUIEngineElementPage* GetPage();
  virtual void OnMouseEnter(int x, int y, int buttons);
  // x, y relative to the element; buttons 0 primary, 1 secondary, 15 middle.
  virtual void OnMouseDown(int x, int y, int button, int a, int b);
  virtual void OnMouseMove(int x, int y, int a, int b, int c, int d);
  virtual void OnMouseWheel(int x, int y, int delta);
  virtual void OnMouseUp(int x, int y, int button, bool& handled);
  virtual void OnMouseLeave(int x, int y, int buttons);
  virtual void OnDoubleClick(int x, int y, int a, int b);
  virtual void OnLongPress(int x, int y, bool& handled);
  virtual void OnKeyDown(int key, bool& handled);
  virtual void OnChar(int character, bool& handled, int a, int b);
  virtual void OnKeyUp(int key, bool& handled, int a);
  virtual void PerformClick();
  virtual void ReleasePress();
  virtual void OnGotFocus();
  virtual void OnLostFocus();
  // Files dropped at (x, y); the list stays the caller's.
  virtual void OnDropFiles(int x, int y, Vector<TStringNomFitx>& files);
  virtual void OnTimer(uint32_t lastTick, uint32_t now);
  virtual void OnCommand(TPDAUIEngineCommand* command);
  // Leaves the page: no popup, timer or tracked pointer of the page refers to the element afterwards.
  virtual void Detach();
  virtual void CopyFrom(TPDAUIEngineElement const& from);
  // The command's result byte; 1 without a parent.
  virtual uint8_t RaiseCommand(char const* text, int x, int y, bool playSound);
  virtual void Save(TFicheroZKV& stream);
  virtual void AdjustFont();
  virtual void Relayout();
  virtual void ScrollIntoView();
  virtual void TranslateTexts();
  virtual void EnsureUniqueId();
  virtual bool IsShown();
  virtual bool HasContent();
  virtual int GetMemorySize();

  // ---- Other operations ----

  void Invalidate();
  void StartTimer();
  void StopTimer();
  bool IsFocused();
  bool IsPopup();
  // A new element of the same tag with this one's settings, owned by the caller; none when the
  // factory does not know the tag.
  TPDAUIEngineElement* Clone();
  // The normal background, then the normal border.
  void DrawFrame(IDC& dc, int x, int y);
  // The first match of disabled, pressed, focus, hover; else normal.
  int GetState();
  // left <= x < right and top <= y < bottom.
  static bool RectContains(TRectIG const& r, int x, int y);

  TPDAUIEngine* engine;
  TPDAUIEngineElementPage* page;
  TPDAUIEngineElement* parent;
  DString tag;
  DString id;
  int numericId;
  int left;
  int top;
  int width;
  int height;
  int minimumHeight;
  int minimumWidth;
  int maximumHeight;
  int maximumWidth;
  TPDAUIEngineBorder borders[kNumStates];
  TPDAUIEnginePadding padding;
  TPDAUIEngineMargin margin;
  TColorIG foregrounds[kNumStates];
  TPDAUIEngineBackground backgrounds[kNumStates];
  int pack;
  int align;
  TPDAUIEngineFontDesc font;
  TPDAUIEngineShortcut shortcut;
  bool visible;
  bool enabled;
  int flex;
  int colspan;
  // Borrowed from the page's resources.
  TDibIG* image;
  DString imageName;
  DString label;
  DString onCommand;
  DString onCommandSound;
  DString onContextMenuCommand;
  bool isFocusable;
  bool isClickable;
  // The application's own; never copied.
  void* userData;
  bool pressed;
  bool hover;
  unsigned int timerInterval;
  // Engine times (GetElapsedMs), compared by difference so that the 32-bit clock may wrap.
  uint32_t timerStart;
  uint32_t lastTick;
  bool timerRunning;
  DString className;
  bool allowMouseDownAfterPopupClose;
  // The numeric id of the element that had the focus when this one was shown as a popup; 0 for none.
  int focusBeforePopup;

 protected:
  bool ReadNode(TPDAUIEngineXml const& node);
  bool ReadStream(TFicheroZKV& stream);
  void LookUpImages(bool backgroundsToo);
};
