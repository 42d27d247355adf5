/*
 * Runs the main map page: it builds the page from the skin, puts the map and manoeuvre gadgets
 * into their boxes and turns command texts into numbered engine commands. Buttons, window
 * messages, menu choices and replies meet in OnCommand, which usually calls Run and then
 * refreshes. RefreshButtons copies the state of the viewer, facade and configuration into the
 * elements and lays the page out only if something changed. The timer either gives the idle beat
 * or repeats the commands of held keys. Reload runs Detach and Create on the same object, so
 * Create must renew every element pointer and message registration.
 */
#include "app/shell/page_main.h"

#include <cstdlib>
#include <cstring>
#include <string>

#include "app/controls/gadget_next_manuobre.h"
#include "app/elements/pdaui_engine_command.h"
#include "app/elements/pdaui_engine_element_auto_hide_box.h"
#include "app/elements/pdaui_engine_element_box.h"
#include "app/elements/pdaui_engine_element_button.h"
#include "app/elements/pdaui_engine_element_image_box.h"
#include "app/elements/pdaui_engine_element_label.h"
#include "app/elements/pdaui_engine_element_menu.h"
#include "app/elements/pdaui_engine_element_slider_box.h"
#include "app/elements/pdaui_engine_element_tool_bar.h"
#include "app/pages/page_menu_choose_with_map.h"
#include "app/pages/page_show_in_map.h"
#include "app/pages/page_where_i_am.h"
#include "app/shell/gadget_visor_2d.h"
#include "app/shell/tarvik_app.h"
#include "app/shell/tarvik_app_menus.h"
#include "app/uiengine/pdaui_engine.h"
#include "engine/facade/config.h"
#include "engine/facade/datos_quorv_gps.h"
#include "engine/facade/quorv_gps_engine_interface.h"
#include "engine/viewer/visor_quorv_gps_pocket.h"

namespace {

// The field whose value carries the next manoeuvre's picture.
constexpr TEnumCampo kFieldNextManoeuvrePicture = 314;
// Engine commands the page asks about or runs.
constexpr int kCommandZoomIn = 101;
constexpr int kCommandZoomOut = 102;
constexpr int kCommandPanning = 105;
constexpr int kCommandZoomCenter = 106;
constexpr int kCommandNightDay = 129;
constexpr int kCommandMapCursor = 130;
constexpr int kCommandMoveUp = 132;
constexpr int kCommandMoveDown = 133;
constexpr int kCommandMoveLeft = 134;
constexpr int kCommandMoveRight = 135;
constexpr int kCommandRotating = 142;
constexpr int kCommandPolivalentDataPage = 193;
constexpr int kCommandTrackActivate = 202;
constexpr int kCommandSatellites = 232;
constexpr int kCommandStopNavigation = 235;
constexpr int kCommandChange3D = 269;
constexpr int kCommandGoHome = 271;
constexpr int kCommandOnRoadOffRoad = 276;
constexpr int kCommandExit = 506;
constexpr int kCommandFirstRecentFile = 510;
constexpr int kCommandFileOpen = 554;
constexpr int kCommandVolumePage = 562;
constexpr int kCommandStatusPage = 600;
constexpr int kCommandCloseForce = 675;
constexpr int kCommandTrackStop = 708;
constexpr int kCommandAutoCenter = 2512;
constexpr int kCommandEventsPage = 2522;
constexpr int kCommandSdChanged = 2611;
// The recent-files list holds ten entries; its items raise "openRecentFile0" to "openRecentFile9".
constexpr int kRecentFiles = 10;
// Engine fields: the speed, the clock.
constexpr TEnumCampo kFieldSpeed = 21;
constexpr TEnumCampo kFieldTime = 86;
// The facade's tool-bar command lists.
constexpr int kToolbarOnRoad = 2;
constexpr int kToolbarOffRoad = 3;
// The map's context menu asks for the element commands of the selection.
constexpr int kContextMenuFlags = 1;
// The data panel's parent shows its own background while the panel is shown.
constexpr int kPanelBackgroundKind = 4;
constexpr int kPanelMargin = 65;

// The defaults are also the answer StateOf gives without a viewer: unchecked, visible and enabled.
struct TState {
  int32_t kind = 0, checked = 0;
  bool visible = true, enabled = true;
};

TState StateOf(TVisor_QuorvGPSPocket* v, int id) {
  TState s;
  if (v != nullptr) v->Get_Command_State(id, s.kind, s.checked, s.visible, s.enabled, nullptr);
  return s;
}

// Returns true only when the visibility really changed, so that callers can gather the results and
// lay out once. A null element counts as unchanged. Gathering with |= still runs each call, as
// that operator does not short-circuit.
bool Show(TPDAUIEngineElement* e, bool visible) {
  if (e == nullptr || e->visible == visible) return false;
  e->visible = visible;
  return true;
}

// Searching backwards from position 0 can match only at the very start, so the rest of the text is
// not scanned.
bool StartsWith(std::string const& text, char const* prefix) { return text.rfind(prefix, 0) == 0; }

// The whole text is a decimal number (an optional minus sign, then digits).
bool ParseIndex(char const* text, int& value) {
  if (text == nullptr || *text == '\0') return false;
  char const* p = text;
  if (*p == '-') ++p;
  // Six digits keep atoi inside an int. The minus sign is not counted, so "-123456" passes and
  // "1234567" does not. On failure value keeps what the caller put there.
  if (*p == '\0' || std::strlen(p) > 6) return false;
  for (char const* q = p; *q != '\0'; ++q) {
    if (*q < '0' || *q > '9') return false;
  }
  value = std::atoi(text);
  return true;
}

}  // namespace

// Shared by all objects of the class. While it is set, OnTimer does not fall back to the idle
// interval.
bool TPageMain::fullCpuMode = false;

// Create registers this list and Detach removes the same one, so a new entry needs no change in
// either. Its text does need a branch in OnCommand, or the message ends there as not handled.
TPageMain::TWindowMessage const TPageMain::kRegistered[kWindowMessages] = {
    {5202, "WM_POSTIEMPOREAL"},         {6103, "WM_ACTU_FRAME_GRAFICAS"},  {6114, "WM_ACTU_PINTA_POLIVALENTE"},
    {6113, "WM_CANCEL_MOVINGMAP_DEMO"}, {4, "WM_CHART_REPINTAR_REMOTE"}, {17698, "WM_QUORVGPS_API"},
    {6050, "WM_ZKV_RELOADMENU"},        {16, "WM_CLOSE"}};

TPageMain::TPageMain(TTarvikApp* a) : TPDAUIEngineElementPage(a != nullptr ? a->toolkit : nullptr), app(a) {
  timerInterval = kIdleTimerMs;
}

TPageMain::~TPageMain() {
  heldRepeatCommands.clear();
  contextMenuCommands.Vacia();
}

TQuorvGPSEngineInterface* TPageMain::Facade() { return app != nullptr ? &app->engine : nullptr; }

TVisor_QuorvGPSPocket* TPageMain::Viewer() { return app != nullptr ? app->engine.visor : nullptr; }

bool TPageMain::Create(TPDAUIEngine* e, TPDAUIEngineElementPage* p, TPDAUIEngineElement* up,
                       TPDAUIEngineXml const* node, TFicheroZKV* stream) {
  // A node or a stream means that the caller supplies the content, and the base class does all the
  // work. The rest of the method is for the page that loads itself from the skin, both at the
  // start and from Reload.
  if (node != nullptr || stream != nullptr) return TPDAUIEngineElementPage::Create(e, p, up, node, stream);
  // Kept over Load and put back before the timer starts, so a reload does not lose the interval in
  // force, such as the one SetCPU100Mode chose.
  unsigned const interval = timerInterval;
  Load(e, this, 0, "pageMain");
  // An element of another type than expected becomes null through the cast, and the code that uses
  // these pointers tests them first. A skin can therefore change an element without a crash here,
  // but the feature behind it goes quiet.
  btnZoomIn = dynamic_cast<TPDAUIEngineElementButton*>(FindElement("btnZoomIn", true));
  btnZoomOut = dynamic_cast<TPDAUIEngineElementButton*>(FindElement("btnZoomOut", true));
  btnShowPageRadars = FindElement("btnShowPageRadars", true);
  btn3D = FindElement("btn3D", true);
  btn3DPlus = FindElement("btn3DPlus", true);
  btn2D = FindElement("btn2D", true);
  btnTMCEventsOn = FindElement("btnTMCEventsOn", true);
  btnTMCEventsOff = FindElement("btnTMCEventsOff", true);
  // A skin may leave these three out.
  btnAutoCenter = FindElement("btnAutoCenter", false);
  btnMute = FindElement("btnMute", true);
  lblTime = FindElement("lblTime", false);
  btnChangeView = FindElement("btnChangeView", true);
  ctmContextMenu = dynamic_cast<TPDAUIEngineElementMenu*>(FindElement("ctmContextMenu", true));
  boxGadgetVisor2D = dynamic_cast<TPDAUIEngineElementBox*>(FindElement("boxGadgetVisor2D", true));
  boxPolivalentDataTemplate = dynamic_cast<TPDAUIEngineElementBox*>(FindElement("boxPolivalentDataTemplate", true));
  usercontrolMapInfoNext = FindElement("usercontrolMapInfoNext", true);
  boxAutoHideMessage = dynamic_cast<TPDAUIEngineElementBox*>(FindElement("boxAutoHideMessage", true));
  lblAutoHideMessage = FindElement("lblAutoHideMessage", true);
  tlbMainToolBar = dynamic_cast<TPDAUIEngineElementToolBar*>(FindElement("tlbMainToolBar", true));
  boxNavigationNextDistanceGadget =
      dynamic_cast<TPDAUIEngineElementBox*>(FindElement("boxNavigationNextDistanceGadget", true));
  boxNavigationNextDistance = FindElement("boxNavigationNextDistance", true);
  boxMainFotoView = dynamic_cast<TPDAUIEngineElementBox*>(FindElement("boxMainFotoView", true));
  boxNavigation = FindElement("boxNavigation", true);
  boxNavigationHead = FindElement("boxNavigationHead", true);
  boxMenu = FindElement("boxMenu", true);
  sliderBox = dynamic_cast<TPDAUIEngineElementSliderBox*>(FindElement("sliderBox", true));
  sliderBoxButtons = dynamic_cast<TPDAUIEngineElementSliderBox*>(FindElement("sliderBoxButtons", true));
  boxNextManuobre = dynamic_cast<TPDAUIEngineElementBox*>(FindElement("boxNextManuobre", true));
  boxNextManuobreContainer = FindElement("boxNextManuobreContainer", false);
  btnTrackStop = FindElement("btnTrackStop", true);
  btnTrackActivate = FindElement("btnTrackActivate", true);

  Show(ctmContextMenu, false);
  Show(boxMainFotoView, false);
  Show(usercontrolMapInfoNext, false);
  Show(boxNextManuobreContainer, false);

  // On a reload the old pointer belongs to the previous elements. Clearing it keeps the page from
  // using that gadget if the newly loaded skin has no map box.
  mapGadget = nullptr;
  if (boxGadgetVisor2D != nullptr) {
    mapGadget = new TGadgetVisor2D(app);
    // The gadget is made in code and not by the skin, so it takes the box's foregrounds for every
    // state.
    for (int s = 0; s < kNumStates; ++s) mapGadget->foregrounds[s] = boxGadgetVisor2D->foregrounds[s];
    mapGadget->allowMouseDownAfterPopupClose = false;
    // The box's margins move onto the gadget, so that the map can reach beyond its box.
    TPDAUIEngineMargin const margins = boxGadgetVisor2D->margin;
    boxGadgetVisor2D->margin = TPDAUIEngineMargin();
    boxGadgetVisor2D->AddChild(mapGadget, nullptr, nullptr);
    mapGadget->margin = margins;
    mapGadget->onContextMenuCommand = "showGadgetVisor2DContextMenu";
    mapGadget->flex = 1;
  }
  if (boxNextManuobre != nullptr) {
    auto* next = new TGadgetNextManuobre(app, kFieldNextManoeuvrePicture);
    next->flex = 1;
    for (int s = 0; s < kNumStates; ++s) next->foregrounds[s] = boxNextManuobre->foregrounds[s];
    next->pack = boxNextManuobre->pack;
    next->align = boxNextManuobre->align;
    boxNextManuobre->AddChild(next, nullptr, nullptr);
  }

  if (engine != nullptr) {
    // The application registered 17698 and 6050 for this page before building it; the page's own
    // entries take their place, so that each message runs its command once.
    engine->RemoveNativeMessageCommand(17698, this);
    engine->RemoveNativeMessageCommand(6050, this);
    for (TWindowMessage const& m : kRegistered) engine->AddNativeMessageCommand(m.message, m.command, this);
  }
  if (btnMute != nullptr && Facade() != nullptr && Facade()->config != nullptr) {
    btnMute->pressed = static_cast<bool>(Facade()->config->Volumen_Mute);
  }
  // Sent as commands so that the first fill takes the same path as a later "datosModificados".
  Send("loadToolbarButtons");
  Send("loadPolivalentDataFields");
  // Needs the two sliders found above, with their cards already loaded, because the saved
  // positions are limited to the number of cards.
  RestoreView();
  timerInterval = interval;
  StartTimer();
  return true;
}

void TPageMain::Draw(IDC& dc, int x, int y) { TPDAUIEngineElementPage::Draw(dc, x, y); }

void TPageMain::OnMouseWheel(int x, int y, int delta) {
  // While a popup is open the wheel must not zoom the map behind it.
  if (!popups.empty()) return;
  if (mapGadget != nullptr) mapGadget->OnMouseWheel(x, y, delta);
  RefreshButtons();
}

void TPageMain::OnLongPress(int, int, bool& handled) {
  // Holding a zoom button is a way to zoom and must not open the map's menu. The handled flag is
  // left as the caller set it.
  if ((btnZoomIn != nullptr && btnZoomIn->pressed) || (btnZoomOut != nullptr && btnZoomOut->pressed)) return;
  handled = true;
  Send("showGadgetVisor2DContextMenu");
}

void TPageMain::SetIntervalTo(unsigned ms) {
  // The interval changes while the timer is stopped, so that StartTimer begins with the new value.
  StopTimer();
  timerInterval = ms;
  StartTimer();
}

void TPageMain::OnTimer(uint32_t, uint32_t) {
  // With no key held this is the idle beat: the application's tick, the buttons, a repaint if the
  // engine agrees, then the engine's own beat. With keys held the method skips all of that and
  // only repeats their commands, so the button states wait until the keys are released.
  if (heldRepeatCommands.empty()) {
    if (timerInterval != kIdleTimerMs && !fullCpuMode) SetIntervalTo(kIdleTimerMs);
    if (app != nullptr) app->OnApplicationTick();
    RefreshButtons();
    if (Facade() != nullptr && Facade()->IsOkToRepaint()) Invalidate();
    if (Facade() != nullptr) Facade()->OnTimerBeat();
    return;
  }
  // Only the idle interval is replaced; the one for full processor use stays as it is.
  if (timerInterval == kIdleTimerMs) SetIntervalTo(kRepeatTimerMs);
  uint32_t const now = engine != nullptr ? engine->GetElapsedMs() : 0;
  // Each step tells the engine how much time it stands for. The first one counts as
  // kFirstRepeatMs; a later one adds the time since the last step, so 1050 after 1000 gives 50 +
  // kFirstRepeatMs. A lastRepeatTime of zero means that there was no step yet.
  int const repeat = static_cast<int>(lastRepeatTime != 0 ? now - lastRepeatTime + kFirstRepeatMs : kFirstRepeatMs);
  // A step may release a key (the dispatcher runs pages): the list is walked as it was.
  std::vector<int32_t> const held = heldRepeatCommands;
  for (int32_t id : held) Run(id, nullptr, repeat);
  lastRepeatTime = now;
  Invalidate();
}

void TPageMain::Detach() {
  if (engine != nullptr) {
    // Done before the base class detaches, while the engine pointer is still at hand. Without it a
    // reload would register each message for this page a second time.
    for (TWindowMessage const& m : kRegistered) engine->RemoveNativeMessageCommand(m.message, this);
  }
  TPDAUIEngineElementPage::Detach();
}

void TPageMain::Reload() {
  // The engine and the bounds are copied first, because Detach and Create work on this same object
  // and may change them. Create gets neither node nor stream, so it loads the page from the skin
  // again, and SetBounds then gives the new elements the old area.
  TPDAUIEngine* const e = engine;
  int const l = left, t = top, w = width, h = height;
  Detach();
  Create(e, this, nullptr, nullptr, nullptr);
  SetBounds(l, t, w, h);
  Invalidate();
}

bool TPageMain::RequiresOpenGL() { return Facade() != nullptr && Facade()->RequieresOpenGL(); }

bool TPageMain::WantsContinuousRedraw() { return true; }

bool TPageMain::Navigating() {
  TQuorvGPSEngineInterface* f = Facade();
  return f != nullptr && f->Navegacion_Activada() && f->ControlFlota_EsActivo();
}

// A screen that uses the drag threshold counts as a touch screen too. RefreshButtons shows the
// zoom and auto-centre buttons only when this is true.
bool TPageMain::TouchScreen() { return engine != nullptr && (engine->IsTouchScreen() || engine->UseDragThreshold()); }

// Pulls the current state into the elements; nothing is pushed here by the engine, so the timer
// and the commands call it whenever something may have changed. Each Show adds to relayout, and
// the page is laid out at most once, at the end. A page that is not shown is skipped.
void TPageMain::RefreshButtons() {
  if (!shown) return;
  TVisor_QuorvGPSPocket* const v = Viewer();
  TQuorvGPSEngineInterface* const f = Facade();
  bool relayout = false;
  TPDAUIEngineElement* const current =
      sliderBox != nullptr && sliderBox->cardIndex >= 0 && sliderBox->cardIndex < static_cast<int>(sliderBox->children.size())
          ? sliderBox->children[sliderBox->cardIndex]
          : nullptr;
  bool const fullScreen = current != nullptr && current->id == "boxFullScreen";
  bool const navigating = Navigating();
  bool const continuous = f != nullptr && f->config != nullptr && static_cast<bool>(f->config->Continuous_Zoom);
  bool const touch = TouchScreen();
  TPDAUIEngineElementButton* const zooms[] = {btnZoomIn, btnZoomOut};
  int const zoomIds[] = {kCommandZoomIn, kCommandZoomOut};
  for (int i = 0; i < 2; ++i) {
    if (zooms[i] == nullptr) continue;
    // With continuous zoom a held button keeps raising its command; otherwise one press is one
    // step.
    zooms[i]->raiseMultipleCommandsWhenPressed = continuous;
    zooms[i]->enabled = StateOf(v, zoomIds[i]).enabled;
  }
  relayout |= Show(btnShowPageRadars, false);
  relayout |= Show(btnZoomIn, touch);
  relayout |= Show(btnZoomOut, touch);
  if (f != nullptr) {
    int32_t const mode = f->Get3DMode();
    // Exactly one of the three buttons is shown for modes 0 to 2. With any other value all three
    // stay as they were.
    if (mode >= 0 && mode <= 2) {
      relayout |= Show(btn2D, mode == 0);
      relayout |= Show(btn3D, mode == 1);
      relayout |= Show(btn3DPlus, mode == 2);
    }
  }
  if (btnAutoCenter != nullptr) {
    if (touch) {
      TState const s = StateOf(v, kCommandAutoCenter);
      relayout |= Show(btnAutoCenter, true);
      btnAutoCenter->enabled = s.enabled;
      btnAutoCenter->pressed = s.checked != 0;
    } else {
      relayout |= Show(btnAutoCenter, false);
    }
  }
  if (engine != nullptr && f != nullptr && f->config != nullptr) {
    // Both speeds are cut to whole numbers before they are compared: with a limit of 50.7, input
    // is blocked at 50.2 but not at 49.9. A limit below 1 never blocks, and one of zero or less
    // leaves inputDisabled untouched. If the speed is not available, input is enabled. The app
    // pointer needs no test here, since Facade() returns null without it.
    float const blocking = static_cast<float>(f->config->BlockingSpeed_p);
    if (blocking > 0) {
      int const limit = static_cast<int>(blocking);
      TValCampo speed;
      bool const got = app->Retorna_Val_Campo_Global(kFieldSpeed, speed, true, false);
      int const value = got ? static_cast<int>(speed.AsDouble()) : 0;
      engine->inputDisabled = got && value >= 1 && limit >= 1 && value >= limit;
    }
  }
  relayout |= Show(boxNavigationNextDistance, navigating);
  relayout |= Show(usercontrolMapInfoNext, navigating);
  relayout |= Show(boxMenu, !navigating);
  relayout |= Show(boxNextManuobre, navigating);
  if (boxNextManuobreContainer != nullptr && boxNextManuobre != nullptr) {
    // Follows the box, so it must come after the line that sets the box's visibility.
    relayout |= Show(boxNextManuobreContainer, boxNextManuobre->visible);
  }
  relayout |= Show(btnTMCEventsOn, false);
  relayout |= Show(btnTMCEventsOff, false);
  if (lblTime != nullptr && app != nullptr) {
    TValCampo time;
    // If the engine has no time to give, the label keeps its last text.
    if (app->Retorna_Val_Campo_Global(kFieldTime, time, true, true)) lblTime->label = time.texto.c_str();
  }
  relayout |= Show(btnMute, true);
  if (btnChangeView != nullptr && sliderBox != nullptr) {
    // Hidden cards are left out of both numbers. With four cards, the second hidden and cardIndex
    // 2, before is 1 and all is 3, so the button reads "2/3".
    int before = 0, all = 0;
    for (size_t i = 0; i < sliderBox->children.size(); ++i) {
      if (!sliderBox->children[i]->visible) continue;
      ++all;
      if (static_cast<int>(i) < sliderBox->cardIndex) ++before;
    }
    DString label;
    label << std::to_string(before + 1).c_str() << "/" << std::to_string(all).c_str();
    btnChangeView->label = label;
  }
  relayout |= Show(boxNavigation, !fullScreen);
  relayout |= Show(boxNavigationHead, !fullScreen);
  TState const stop = StateOf(v, kCommandTrackStop);
  relayout |= Show(btnTrackStop, stop.visible);
  TState const activate = StateOf(v, kCommandTrackActivate);
  relayout |= Show(btnTrackActivate, activate.visible);
  if (btnTrackActivate != nullptr) btnTrackActivate->pressed = activate.checked != 0;
  // Set before the layout below: when that layout gives the gadget its bounds, PlaceCar reads this
  // flag to choose the skin's setting.
  if (mapGadget != nullptr) mapGadget->fullScreen = fullScreen;
  // Takes over the engine's state, which also corrects the value that "changeMovingMapArrows"
  // flips on its own.
  cursorMode = StateOf(v, kCommandMapCursor).checked != 0;
  bool changed = false;
  if (app != nullptr && tlbMainToolBar != nullptr) app->BuildMenuItems(tlbMainToolBar, changed);
  // BuildMenuItems reports through changed whether the tool bar differs, which calls for a layout
  // just as a changed visibility does.
  if (changed || relayout) Relayout();
}

void TPageMain::ShowAutoHideMessage(char const* text) {
  if (lblAutoHideMessage != nullptr) lblAutoHideMessage->label = text != nullptr ? text : "";
  if (boxAutoHideMessage != nullptr) {
    boxAutoHideMessage->visible = true;
    // Stopping the timer first gives a new message its full time even if an earlier one is still
    // on the screen.
    boxAutoHideMessage->StopTimer();
    boxAutoHideMessage->StartTimer();
  }
  Relayout();
  Invalidate();
}

void TPageMain::ShowTranslated(char const* id) {
  // Without an engine the text id itself is shown.
  DString const text = engine != nullptr ? engine->TranslateText(DString(id)) : DString(id);
  ShowAutoHideMessage(text.c_str());
}

bool TPageMain::ShowPhotoInBox(char const* fileName, char const* caption, int show) {
  TPDAUIEngineElementBox* const box = boxMainFotoView;
  if (box == nullptr) return true;
  // Only 1 shows a picture. Every other value hides the box and deletes its children, so the
  // picture does not stay in memory behind a hidden box.
  if (show != 1) {
    box->visible = false;
    box->DeleteAllChildren();
    Relayout();
    Invalidate();
    return true;
  }
  box->visible = true;
  // The box is filled anew each time, so a second picture replaces the first and is not added
  // below it.
  box->DeleteAllChildren();
  int const border = box->borders[kNormal].width;
  int labelHeight = 0;
  if (caption != nullptr && *caption != '\0') {
    std::string text = caption;
    for (char& c : text) {
      // The caption has a single line with an ellipsis, so line breaks become spaces.
      if (c == '\n' || c == '\r') c = ' ';
    }
    auto* label = new TPDAUIEngineElementLabel();
    label->label = text.c_str();
    label->wordBreak = false;
    label->wordEllipsis = true;
    label->font = box->font;
    for (int s = 0; s < kNumStates; ++s) label->foregrounds[s] = box->foregrounds[s];
    label->flex = 1;
    box->AddChild(label, nullptr, nullptr);
    // The padding is added as the gap between caption and picture, and the sum is taken from the
    // picture's height below.
    labelHeight = label->GetPreferredHeight(box->maximumWidth) + box->padding.top;
  }
  auto* picture = new TPDAUIEngineElementImageBox();
  picture->pack = 1;
  picture->align = 1;
  picture->imageScale = 1.0f;
  picture->maximumWidth = box->maximumWidth - 2 * border - box->padding.left - box->padding.right;
  // What is left for the picture: with a maximum height of 200, a border of 1, paddings of 4 and a
  // caption of 20, labelHeight is 24 and the picture gets 200 - 2 - 4 - 4 - 24 = 166.
  picture->maximumHeight = box->maximumHeight - 2 * border - box->padding.top - box->padding.bottom - labelHeight;
  picture->imageName = fileName != nullptr ? fileName : "";
  box->AddChild(picture, nullptr, nullptr);
  Relayout();
  Invalidate();
  return true;
}

void TPageMain::SaveView() {
  TQuorvGPSEngineInterface* const f = Facade();
  if (f == nullptr || f->config == nullptr) return;
  // Written as "view|buttons", for example "2|0", which is the form RestoreView reads. A missing
  // slider is saved as 0.
  std::string const value = std::to_string(sliderBox != nullptr ? sliderBox->cardIndex : 0) + "|" +
                            std::to_string(sliderBoxButtons != nullptr ? sliderBoxButtons->cardIndex : 0);
  f->config->UIPageMainView = value.c_str();
}

void TPageMain::RestoreView() {
  TQuorvGPSEngineInterface* const f = Facade();
  if (f == nullptr || f->config == nullptr) return;
  std::string const value = f->config->UIPageMainView.c_str();
  size_t const bar = value.find('|');
  // Without a bar the whole text is the first word and the second is empty. An empty or
  // non-numeric word becomes 0 in atoi, so a fresh configuration opens the first cards.
  std::string const first = value.substr(0, bar);
  std::string const second = bar == std::string::npos ? std::string() : value.substr(bar + 1);
  TPDAUIEngineElementSliderBox* const sliders[] = {sliderBox, sliderBoxButtons};
  std::string const* const words[] = {&first, &second};
  for (int i = 0; i < 2; ++i) {
    TPDAUIEngineElementSliderBox* const s = sliders[i];
    if (s == nullptr) continue;
    int position = std::atoi(words[i]->c_str());
    int const count = static_cast<int>(s->children.size());
    // The upper limit comes first: with three cards a saved 7 becomes 2. An empty slider gives -1
    // here, which the next test lifts to 0.
    if (position >= count) position = count - 1;
    if (position < 0) position = 0;
    s->SetCurrentIndex(position);
  }
}

void TPageMain::SetCPU100Mode(bool on, int second) {
  // A non-zero answer from the engine leaves the mode and the timer as they were.
  if (engine != nullptr && engine->SetContinuousRedraw(on, second) != 0) return;
  fullCpuMode = on;
  unsigned const wanted = on ? kFullCpuTimerMs : kIdleTimerMs;
  // Asking again for the mode already in force does not restart the timer.
  if (timerInterval == wanted) return;
  SetIntervalTo(wanted);
}

// Runs the command inside the call: when Send returns, the handler has finished. The command
// object lives on this stack frame and must not be kept.
void TPageMain::Send(char const* text) {
  TPDAUIEngineCommand c(this, text);
  OnCommand(&c);
}

void TPageMain::SendFrom(TPDAUIEngineCommand const* from, char const* text) {
  // The copy keeps the sender, data and parameters of the original command, whose own text stays
  // unchanged.
  TPDAUIEngineCommand c = *from;
  c.command = text;
  OnCommand(&c);
}

bool TPageMain::Run(int command, TPDAUIEngineCommand* reply, int repeatMs, char const* text, int first, int second) {
  // False without an application or when the command returned 0. Callers use this to refresh or
  // show a message only after a command that took effect.
  return app != nullptr && app->ExecuteCommand(command, reply, repeatMs, text, first, second, nullptr) != 0;
}

void TPageMain::Refresh() {
  RefreshButtons();
  Invalidate();
}

bool TPageMain::Shutdown(char const* logLine) {
  TVisor_QuorvGPSPocket* const v = Viewer();
  // Close_All can say no, and then nothing is logged or closed and the program goes on. Only after
  // it agrees does the engine quit and the page close.
  if (v == nullptr || !v->Close_All(true)) return false;
  if (Facade() != nullptr) Facade()->RegistraGPS2(DString(logLine), true);
  if (engine != nullptr) engine->Quit();
  Close(1);
  return true;
}

void TPageMain::LoadToolbarButtons() {
  if (tlbMainToolBar == nullptr) return;
  // The bar is emptied before the list is looked up, so a missing facade or list leaves an empty
  // bar and not the buttons of the other mode.
  tlbMainToolBar->ClearItems();
  TQuorvGPSEngineInterface* const f = Facade();
  if (f != nullptr && app != nullptr) {
    bool const onRoad = f->config != nullptr && static_cast<int>(f->config->OffRoadOnRoadMode) != 0;
    TVectorComandas* const list = f->menus[onRoad ? kToolbarOnRoad : kToolbarOffRoad];
    if (list != nullptr) app->BuildToolbarButtons(tlbMainToolBar, list, 0, "menuItemClicked", 0, 0, true);
  }
  Relayout();
}

// The data panel under the map is built from the data items of the engine's fields, which come with
// their own gadget; until then the panel's template stays as the skin gives it.
void TPageMain::LoadPolivalentDataFields() {}

void TPageMain::ShowMapContextMenu() {
  TVisor_QuorvGPSPocket* const v = Viewer();
  if (v == nullptr || app == nullptr || ctmContextMenu == nullptr) return;
  // Puts the focus on the object under the stylus first, because the selection read below decides
  // which commands the menu offers.
  v->SetFocus_Objeto_Coords(v->punto_lapiz, false);
  contextMenuCommands.Vacia();
  TElementoGPS* const selected = v->datos_pocket != nullptr ? v->datos_pocket->seleccionado : nullptr;
  // The commands are kept in a member and not in a local list, as the items are clicked only after
  // this method has returned.
  app->engine.GetContextMenuMapa(contextMenuCommands, static_cast<EFlagsContextMenuElemGPS>(kContextMenuFlags),
                                 selected);
  ctmContextMenu->DeleteAllChildren();
  app->BuildToolbarButtons(ctmContextMenu, &contextMenuCommands, 0, "menuItemClicked", 0, 0, false);
  // Keeps the map from moving under the open menu. The command given to ShowPopup ends the pause
  // in OnCommand, so the two must stay paired.
  app->engine.PauseMovingMapCentering(true);
  ctmContextMenu->ShowPopup(v->punto_lapiz.x, v->punto_lapiz.y, "showGadgetVisor2DContextMenuEnd");
}

void TPageMain::ShowDataFieldContextMenu(TPDAUIEngineCommand*) {
  // The data items of the panel are the only senders of this menu; without them there is none.
}

void TPageMain::MenuItemClicked(TPDAUIEngineCommand* command) {
  auto* item = dynamic_cast<TMenuItemComanda*>(command->sender);
  if (app == nullptr || item == nullptr || item->commandItem == nullptr) return;
  // The reply carries the command item as its data, and MenuItemClickedEnd reads it from there to
  // know which command ended.
  TPDAUIEngineCommand reply(this, "menuItemClickedEnd", item->commandItem);
  Run(item->commandItem->comanda, &reply, -1, item->commandItem->param.c_str(), item->firstValue, item->secondValue);
}

void TPageMain::MenuItemClickedEnd(TPDAUIEngineCommand* command) {
  auto* item = static_cast<TItemComanda*>(command->data);
  // A result of 0 means that the command did nothing, so the page needs no refresh.
  if (item == nullptr || command->result == 0) return;
  // The command itself may have ended the program. This is tested before anything below touches
  // the page again.
  if (engine != nullptr && engine->quit) {
    Close(1);
    return;
  }
  if (item->comanda == kCommandExit) {
    Shutdown("----> SHUTDOWN TPageMain::OnCommand menuItemClickedEnd");
    return;
  }
  RefreshButtons();
  if (NeedsReload()) Reload();
  // Comes after the reload, which replaces the map gadget; focus set earlier would go to the old
  // one.
  if (mapGadget != nullptr) SetFocus(mapGadget);
  Invalidate();
}

void TPageMain::ChangeSlider(TPDAUIEngineElementSliderBox* slider) {
  if (slider != nullptr) slider->ShowNext();
  // Comes after the slider has moved, so that the card counter and the full-screen flag describe
  // the new card. The new position is then saved for the next start.
  RefreshButtons();
  SaveView();
  Relayout();
  Invalidate();
}

void TPageMain::RepaintRemote() {
  // The last page in the list is the one on top. If it has a map of its own, only that map is
  // repainted; otherwise the request is for this page's map.
  TPDAUIEngineElementPage* const top = engine != nullptr && !engine->pages.empty() ? engine->pages.back() : nullptr;
  if (auto* where = dynamic_cast<TPageWhereIAm*>(top)) {
    if (where->mapGadget != nullptr) where->mapGadget->Invalidate();
    return;
  }
  if (auto* show = dynamic_cast<TPageShowInMap*>(top)) {
    if (show->mapGadget != nullptr) show->mapGadget->Invalidate();
    return;
  }
  if (auto* choose = dynamic_cast<TPageMenuChooseWithMap*>(top)) {
    if (choose->mapGadget != nullptr) choose->mapGadget->Invalidate();
    return;
  }
  if (mapGadget != nullptr) mapGadget->Invalidate();
}

// A chain of text comparisons in which each branch returns. Commands sent from inside a branch
// come back through this method before the branch goes on, so a branch must not count on members
// such as mapGadget staying the same after a Send or Reload.
void TPageMain::OnCommand(TPDAUIEngineCommand* command) {
  if (command == nullptr) return;
  std::string const c = command->command.c_str();
  TVisor_QuorvGPSPocket* const v = Viewer();
  TQuorvGPSEngineInterface* const f = Facade();

  // ---- Window messages ----
  if (c == "WM_POSTIEMPOREAL") {
    if (v != nullptr && v->MsgTiempoReal(static_cast<WPARAM>(command->wParam), static_cast<LPARAM>(command->lParam))) {
      RefreshButtons();
    }
    return;
  }
  // Nothing to do, but taken here so that they do not end below as not handled.
  if (c == "WM_ACTU_FRAME_GRAFICAS" || c == "WM_ACTU_PINTA_POLIVALENTE") return;
  if (c == "WM_CANCEL_MOVINGMAP_DEMO") {
    if (f != nullptr && v != nullptr && f->ControlFlota_EsActivo()) {
      v->CancelMovingMap();
      RefreshButtons();
    }
    return;
  }
  if (c == "WM_CHART_REPINTAR_REMOTE") {
    RepaintRemote();
    return;
  }
  if (c == "WM_QUORVGPS_API") {
    if (v != nullptr) v->Ejec_QuorvGPS_API(static_cast<WPARAM>(command->wParam), static_cast<LPARAM>(command->lParam));
    return;
  }
  if (c == "WM_ZKV_RELOADMENU") {
    if (f != nullptr) f->ReloadMenus();
    return;
  }
  if (c == "WM_CLOSE") {
    Run(kCommandExit);
    return;
  }
  if (c == "WM_CLOSE_FORCE" || c == "WM_SD_CHANGED") {
    // The message's two parameters go on to the engine command as its two numbers.
    Run(c == "WM_CLOSE_FORCE" ? kCommandCloseForce : kCommandSdChanged, nullptr, 0, nullptr, command->wParam,
        command->lParam);
    return;
  }

  // ---- Start and pages ----
  if (c == "load") {
    RefreshButtons();
    if (f != nullptr && f->config != nullptr && static_cast<bool>(f->config->Show_Warning)) Send("showPageAdvice");
    if (v != nullptr) v->Carga_AutoOpen2();
    return;
  }
  if (c == "showPageRadars" || c == "showPageRadarsEnd" || c == "showPageAdvice") {
    // The speed-camera and warning pages are pages of their own; while the program has none, the
    // warning counts as accepted.
    return;
  }
  if (c == "showPageAdviceEnd") {
    // A zero result means that the warning was not accepted, and the program shuts down.
    if (command->result == 0) Shutdown("----> SHUTDOWN TPageMain::OnCommand showPageAdviceEnd");
    return;
  }
  if (c == "showMenu") return;
  if (c == "showPageVolume") {
    TPDAUIEngineCommand reply(nullptr, "refresh");
    Run(kCommandVolumePage, &reply);
    return;
  }
  struct TPageCommand {
    char const* text;
    int id;
    char const* reply;
  };
  // Each page is opened by an engine command with a reply text. The reply returns to this method,
  // where the branch after the loop turns it into "refresh".
  static TPageCommand const kPages[] = {{"showSatellitesPage", kCommandSatellites, "showSatellitesPageEnd"},
                                        {"showStatusPage", kCommandStatusPage, "showStatusPageEnd"},
                                        {"showEventsTMCPage", kCommandEventsPage, "showEventsTMCEnd"}};
  for (TPageCommand const& p : kPages) {
    if (c == p.text) {
      TPDAUIEngineCommand reply(this, p.reply);
      Run(p.id, &reply);
      return;
    }
  }
  if (c == "showSatellitesPageEnd" || c == "showStatusPageEnd" || c == "showEventsTMCEnd") {
    Send("refresh");
    return;
  }
  if (c == "showPolivalentDatePage") {
    Run(kCommandPolivalentDataPage);
    return;
  }
  if (StartsWith(c, "showFileOpen")) {
    Run(kCommandFileOpen);
    return;
  }
  if (StartsWith(c, "openRecentFile")) {
    // Only an index of the recent-files list: any other number would choose another command.
    int n = -1;
    if (!ParseIndex(c.c_str() + std::strlen("openRecentFile"), n) || n < 0 || n >= kRecentFiles) {
      command->handled = 0;
      return;
    }
    // "openRecentFile3" runs command 513. "openRecentFile12" and a bare "openRecentFile" were
    // refused above.
    if (Run(kCommandFirstRecentFile + n)) Refresh();
    return;
  }

  // ---- Map and view ----
  if (c == "repaint") {
    // A plain repaint is not an interaction, so the viewer is told so at the next Draw.
    if (engine != nullptr) engine->interaction = 0;
    Invalidate();
    return;
  }
  if (c == "zoomIn" || c == "zoomOut") {
    auto* button = dynamic_cast<TPDAUIEngineElementButton*>(command->sender);
    // Only a button that is still held makes the next paint an interactive one. The elapsed time
    // goes along, so the engine can scale the step to how long it was held.
    if (engine != nullptr) engine->interaction = button != nullptr && button->pressed ? 1 : 0;
    if (Run(c == "zoomIn" ? kCommandZoomIn : kCommandZoomOut, nullptr, command->elapsedMs)) Refresh();
    return;
  }
  struct TMove {
    char const* text;
    int id;
  };
  static TMove const kMoves[] = {{"moveMapLeft", kCommandMoveLeft},
                                 {"moveMapRight", kCommandMoveRight},
                                 {"moveMapUp", kCommandMoveUp},
                                 {"moveMapDown", kCommandMoveDown}};
  for (TMove const& m : kMoves) {
    if (c == m.text) {
      if (engine != nullptr) engine->interaction = 1;
      Run(m.id, nullptr, command->elapsedMs);
      Invalidate();
      return;
    }
  }
  if (c == "moveCenter") {
    // The same key has two uses: with the map cursor on it clicks at the cursor, otherwise it
    // turns the cursor on.
    if (cursorMode) {
      if (f != nullptr) f->CursorFlechas_Click();
    } else {
      Send("changeMovingMapArrows");
    }
    return;
  }
  if (c == "zoomCenter") {
    if (Run(kCommandZoomCenter)) Refresh();
    return;
  }
  if (c == "change3Dmode") {
    if (!Run(kCommandChange3D)) return;
    // Must run before the message is chosen, because the test below looks at which of the mode
    // buttons is visible now.
    RefreshButtons();
    if ((btn3D != nullptr && btn3D->visible) || (btn3DPlus != nullptr && btn3DPlus->visible)) {
      ShowTranslated("{R156}");
    } else if (btn2D != nullptr && btn2D->visible) {
      ShowTranslated("{G134}");
    }
    Invalidate();
    return;
  }
  if (c == "changeNightDay") {
    // The elements come from the skin, so the page is loaded again, but only if the command
    // worked.
    if (Run(kCommandNightDay)) Reload();
    return;
  }
  if (c == "changePanningRotating") {
    Send(StateOf(v, kCommandPanning).checked != 0 ? "changeRotating" : "changePanning");
    return;
  }
  struct TToggle {
    char const* text;
    int id;
    char const* message;
  };
  static TToggle const kToggles[] = {{"changePanning", kCommandPanning, "{H170}"},
                                     {"changeRotating", kCommandRotating, "{H169}"},
                                     {"changeAutoCenter", kCommandAutoCenter, "{R153}"},
                                     {"goHome", kCommandGoHome, "{R109}"},
                                     {"stopNavigation", kCommandStopNavigation, "{R38}"}};
  for (TToggle const& t : kToggles) {
    if (c == t.text) {
      // The message appears only after the command succeeded. A new toggle of this kind needs just
      // one more row in the table.
      if (Run(t.id)) {
        ShowTranslated(t.message);
        Refresh();
      }
      return;
    }
  }
  if (c == "changeMovingMapArrows") {
    CloseAllPopups();
    if (v != nullptr) v->Execute_Command(kCommandMapCursor, nullptr, nullptr, -1);
    // Flipped here so that the message fits at once; the next RefreshButtons reads the engine's
    // own state again.
    cursorMode = !cursorMode;
    ShowTranslated(cursorMode ? "{R154}" : "{R155}");
    if (mapGadget != nullptr) SetFocus(mapGadget);
    Invalidate();
    return;
  }
  if (c == "cancel") {
    // Leaves the map cursor first if it is on; a second cancel then reaches auto-centring.
    Send(cursorMode ? "changeMovingMapArrows" : "changeAutoCenter");
    return;
  }
  if (c == "hideMainFotoView") {
    ShowPhotoInBox(nullptr, nullptr, 0);
    return;
  }
  if (c == "changeView") {
    ChangeSlider(sliderBox);
    return;
  }
  if (c == "chageViewButtons") {
    ChangeSlider(sliderBoxButtons);
    return;
  }
  if (c == "changeView2") {
    RefreshButtons();
    if (boxPolivalentDataTemplate != nullptr) {
      // Shows or hides the data panel and moves its neighbours to match. Shown, the map's parent
      // gets a left margin of 65 and the auto-centre button's outer box 0; hidden, they get 0 and
      // -65. The margins are set outright and not added up, so repeated switching does not shift
      // them.
      bool const shownNow = !boxPolivalentDataTemplate->visible;
      boxPolivalentDataTemplate->visible = shownNow;
      if (TPDAUIEngineElement* up = boxPolivalentDataTemplate->parent) {
        up->backgrounds[kNormal].kind = shownNow ? kPanelBackgroundKind : 0;
      }
      if (boxGadgetVisor2D != nullptr && boxGadgetVisor2D->parent != nullptr) {
        boxGadgetVisor2D->parent->margin.left = shownNow ? kPanelMargin : 0;
      }
      if (btnAutoCenter != nullptr && btnAutoCenter->parent != nullptr && btnAutoCenter->parent->parent != nullptr) {
        btnAutoCenter->parent->parent->margin.left = shownNow ? 0 : -kPanelMargin;
      }
    }
    RefreshButtons();
    Relayout();
    Invalidate();
    return;
  }
  if (c == "refresh") {
    RefreshButtons();
    // The page that just replied may have ended the program, in which case this page closes too
    // and is not drawn again.
    if (engine != nullptr && engine->quit) {
      Close(1);
    } else {
      Refresh();
    }
    return;
  }
  if (c == "actuChecksGlobal") {
    Refresh();
    return;
  }
  if (c == "datosModificados") {
    Send("loadPolivalentDataFields");
    Send("loadToolbarButtons");
    Refresh();
    return;
  }
  if (c == "loadToolbarButtons") {
    LoadToolbarButtons();
    return;
  }
  if (c == "loadPolivalentDataFields") {
    LoadPolivalentDataFields();
    return;
  }
  if (c == "showGadgetVisor2DContextMenu" || c == "showContextMenu") {
    ShowMapContextMenu();
    return;
  }
  if (c == "showGadgetVisor2DContextMenuEnd" || c == "showGadgetPolivalentDataFieldContextMenuEnd") {
    // Ends the pause that ShowMapContextMenu began.
    if (f != nullptr) f->PauseMovingMapCentering(false);
    return;
  }
  if (c == "showGadgetPolivalentDataFieldContextMenu") {
    ShowDataFieldContextMenu(command);
    return;
  }
  if (c == "menuItemClicked") {
    MenuItemClicked(command);
    return;
  }
  if (c == "menuItemClickedEnd") {
    MenuItemClickedEnd(command);
    return;
  }

  // ---- Navigation, sound and tracks ----
  if (c == "changeOnRoadOffRoad") {
    if (!Run(kCommandOnRoadOffRoad)) return;
    // Read after the command has run, so the message reports the resulting mode and not the one
    // before.
    bool const onRoad = f != nullptr && f->config != nullptr && static_cast<int>(f->config->OffRoadOnRoadMode) != 0;
    ShowTranslated(onRoad ? "{G166}" : "{G167}");
    Reload();
    return;
  }
  if (c == "muteOnOff") {
    if (engine != nullptr) {
      // Holds the state before the switch, so the button and the message use its opposite: with
      // sound on, muted is false, the engine gets 1 and the button is pressed.
      bool const muted = engine->GetSoundMute(0, 0);
      engine->SetSoundMute(muted ? 0 : 1, 0);
      if (btnMute != nullptr) btnMute->pressed = !muted;
      ShowTranslated(muted ? "{G157}" : "{G156}");
    }
    RefreshButtons();
    Relayout();
    Invalidate();
    return;
  }
  if (c == "trackStop" || c == "trackActivate") {
    if (Run(c == "trackStop" ? kCommandTrackStop : kCommandTrackActivate)) Refresh();
    return;
  }
  if (c == "viewTMCEvents" || c == "viewRDSTuner") return;
  // No branch knew the text. Apart from a refused recent-file index, this is the only place that
  // marks a command as not handled.
  command->handled = 0;
}
