#pragma once

#include <cstdint>
#include <vector>

#include "app/elements/pdaui_engine_element_page.h"
#include "engine/facade/vector_comandas.h"

class TGadgetVisor2D;
class TPDAUIEngineElementBox;
class TPDAUIEngineElementButton;
class TPDAUIEngineElementMenu;
class TPDAUIEngineElementSliderBox;
class TPDAUIEngineElementToolBar;
class TQuorvGPSEngineInterface;
class TTarvikApp;
class TVisor_QuorvGPSPocket;

// The map screen: built from the skin's "pageMain", the first page of the stack for the whole run. It
// hosts the map, the tool bar, the view sliders and the small boxes, keeps the buttons in step with the
// engine, turns the window messages of the engine's threads into commands and is the application's
// heartbeat: its timer runs the application's tick, the repaint gate and the engine's beat.
class TPageMain : public TPDAUIEngineElementPage {
 public:
  explicit TPageMain(TTarvikApp* app);
  ~TPageMain() override;

  // Built by name from the skin when shown; a node or a compiled stream builds it as any page.
  bool Create(TPDAUIEngine* e, TPDAUIEngineElementPage* p, TPDAUIEngineElement* up, TPDAUIEngineXml const* node,
              TFicheroZKV* stream) override;
  void Draw(IDC& dc, int x, int y) override;
  // Ignored under a popup; else the map's, then the buttons.
  void OnMouseWheel(int x, int y, int delta) override;
  // The map's context menu, unless a zoom button is held down.
  void OnLongPress(int x, int y, bool& handled) override;
  // The heartbeat; the key hook also calls it when a repeating key goes down or up.
  void OnTimer(uint32_t lastTick, uint32_t now) override;
  void OnCommand(TPDAUIEngineCommand* command) override;
  // Takes the page's window messages back from the toolkit.
  void Detach() override;
  void Reload() override;
  bool RequiresOpenGL() override;
  bool WantsContinuousRedraw() override;

  // Brings the buttons and boxes in step with the engine; nothing until the page has been shown.
  void RefreshButtons();
  void ShowAutoHideMessage(char const* text);
  // The small photo box: shown (show 1) with the picture and its caption, else hidden and emptied.
  bool ShowPhotoInBox(char const* fileName, char const* caption, int show);
  // The positions of the two view sliders, to and from [Windows] "UIPageMainView".
  void SaveView();
  void RestoreView();

  // The engine's full-CPU switch: continuous redraw when the toolkit grants it; otherwise the global
  // flag follows and the page's timer runs every 10 ms while on, every 2000 ms while off.
  void SetCPU100Mode(bool on, int second);
  static bool fullCpuMode;
  static constexpr unsigned kFullCpuTimerMs = 10;
  static constexpr unsigned kIdleTimerMs = 2000;
  static constexpr unsigned kRepeatTimerMs = 40;
  // The repeat time of the first step after a key went down, and what every later step adds to the
  // time since the previous one.
  static constexpr uint32_t kFirstRepeatMs = 50;

  // The window messages the page turns into commands, in the order they are registered.
  struct TWindowMessage {
    int message;
    char const* command;
  };
  static constexpr int kWindowMessages = 8;
  static TWindowMessage const kRegistered[kWindowMessages];

  // ---- Fields, in order ----
  // Not owned.
  TTarvikApp* app;
  TVectorComandas contextMenuCommands;
  // The skin page's named elements, looked up again at every build; not owned.
  TPDAUIEngineElementButton* btnZoomIn = nullptr;
  TPDAUIEngineElementButton* btnZoomOut = nullptr;
  TPDAUIEngineElement* btnShowPageRadars = nullptr;
  TPDAUIEngineElement* btn3D = nullptr;
  TPDAUIEngineElement* btn3DPlus = nullptr;
  TPDAUIEngineElement* btn2D = nullptr;
  TPDAUIEngineElement* btnTMCEventsOn = nullptr;
  TPDAUIEngineElement* btnTMCEventsOff = nullptr;
  TPDAUIEngineElement* btnAutoCenter = nullptr;
  TPDAUIEngineElement* btnMute = nullptr;
  TPDAUIEngineElement* lblTime = nullptr;
  TPDAUIEngineElement* btnChangeView = nullptr;
  TPDAUIEngineElementMenu* ctmContextMenu = nullptr;
  TPDAUIEngineElementBox* boxGadgetVisor2D = nullptr;
  TPDAUIEngineElementBox* boxPolivalentDataTemplate = nullptr;
  TPDAUIEngineElement* usercontrolMapInfoNext = nullptr;
  TPDAUIEngineElementBox* boxAutoHideMessage = nullptr;
  TPDAUIEngineElement* lblAutoHideMessage = nullptr;
  TPDAUIEngineElementToolBar* tlbMainToolBar = nullptr;
  TPDAUIEngineElementBox* boxNavigationNextDistanceGadget = nullptr;
  TPDAUIEngineElement* boxNavigationNextDistance = nullptr;
  TPDAUIEngineElementBox* boxMainFotoView = nullptr;
  TPDAUIEngineElement* boxNavigation = nullptr;
  TPDAUIEngineElement* boxNavigationHead = nullptr;
  TPDAUIEngineElement* boxMenu = nullptr;
  TPDAUIEngineElementSliderBox* sliderBox = nullptr;
  TPDAUIEngineElementSliderBox* sliderBoxButtons = nullptr;
  TPDAUIEngineElementBox* boxNextManuobre = nullptr;
  TPDAUIEngineElement* boxNextManuobreContainer = nullptr;
  TPDAUIEngineElement* btnTrackStop = nullptr;
  TPDAUIEngineElement* btnTrackActivate = nullptr;
  // ---- The map (gadget_visor_2d.cpp) ----
  // The map gadget in "boxGadgetVisor2D", which takes over the box's margins; none when the skin's page
  // has no such box. A child of the box.
  TGadgetVisor2D* mapGadget = nullptr;
  // The arrow-key cross-hair cursor of the map is on.
  bool cursorMode = false;
  // Repeating commands whose hardware key is held down, in press order; the key hook fills and empties it.
  std::vector<int32_t> heldRepeatCommands;
  // Toolkit time of the last repeat step; 0 while no repeat runs.
  uint32_t lastRepeatTime = 0;

 private:
  void Send(char const* text);
  void SendFrom(TPDAUIEngineCommand const* from, char const* text);
  // Asks the dispatcher; true when it carried the command out.
  bool Run(int command, TPDAUIEngineCommand* reply = nullptr, int repeatMs = -1, char const* text = nullptr,
           int first = 0, int second = 0);
  void Refresh();
  void ShowTranslated(char const* id);
  // The viewer's exit: true when it agreed and the program is ending.
  bool Shutdown(char const* logLine);
  bool Navigating();
  bool TouchScreen();
  void SetIntervalTo(unsigned ms);
  void LoadToolbarButtons();
  void LoadPolivalentDataFields();
  void ShowMapContextMenu();
  void ShowDataFieldContextMenu(TPDAUIEngineCommand* command);
  void MenuItemClicked(TPDAUIEngineCommand* command);
  void MenuItemClickedEnd(TPDAUIEngineCommand* command);
  void ChangeSlider(TPDAUIEngineElementSliderBox* slider);
  void RepaintRemote();
  TQuorvGPSEngineInterface* Facade();
  TVisor_QuorvGPSPocket* Viewer();
};
