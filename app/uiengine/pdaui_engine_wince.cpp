/*
 * Runs the toolkit engine on a platform window. The window layer calls Procedure, which finds the
 * engine through the single static instance and passes the message to WindowProcedure; there it
 * becomes a key, pointer, resize or paint call of the engine, or a command for a registered
 * element. MessageLoop feeds this path while enough pages are open and until quit is set. Window
 * mode, rotation and scale are shared state: mode changes go through SetWindowMode, and a resize
 * sets the scale before the pages are laid out.
 */
#include "app/uiengine/pdaui_engine_wince.h"

#include <algorithm>
#include <cstdlib>
#include <string>

#include "app/elements/pdaui_engine_command.h"
#include "app/elements/pdaui_engine_element.h"
#include "app/elements/pdaui_engine_element_page.h"
#include "engine/base/dustring.h"
#include "engine/base/string_nom_fitx.h"
#include "engine/graphics/images/dib_ig.h"
#include "platform/clipboard.h"
#include "platform/key_state.h"
#include "platform/message_box.h"
#include "platform/screen.h"
#include "platform/window_class.h"
#include "platform/window_events.h"
#include "platform/window_state.h"
#include "platform/window_surface.h"
#include "platform/window_timer.h"

TPDAUIEngineWinCE* TPDAUIEngineWinCE::instance = nullptr;

namespace {

// The window's size before any mode or forced size applies (the system's default size of a window).
constexpr int kDefaultWidth = 480;
constexpr int kDefaultHeight = 640;

// The halves are signed because a captured pointer can be left of or above the window: a low half
// of 0xFFFB is -5, not 65531.
int LowSigned(LPARAM l) { return static_cast<int16_t>(static_cast<uint32_t>(l) & 0xFFFF); }
int HighSigned(LPARAM l) { return static_cast<int16_t>((static_cast<uint32_t>(l) >> 16) & 0xFFFF); }

// Messages for another window, or arriving when no engine exists, are answered with 0 and go no
// further.
LRESULT Procedure(HWND window, uint32_t message, WPARAM wParam, LPARAM lParam) {
  TPDAUIEngineWinCE* e = TPDAUIEngineWinCE::instance;
  if (e == nullptr || e->window != window) return 0;
  return e->WindowProcedure(window, message, wParam, lParam);
}

}  // namespace

TPDAUIEngineWinCE::TPDAUIEngineWinCE(HINSTANCE instanceHandle_, char const* className, char const* title,
                                     int windowMode_, uint8_t /*flag*/, double scale, int forcedWidth_,
                                     int forcedHeight_, int forcedLeft_, int forcedTop_, int displayKind_,
                                     char const* /*text*/) {
  windowMode = 0;
  previousWindowMode = 0;
  instanceHandle = instanceHandle_;
  forcedWidth = forcedWidth_;
  forcedHeight = forcedHeight_;
  forcedLeft = forcedLeft_;
  forcedTop = forcedTop_;
  displayKind = displayKind_;
  // The fraction is dropped, so 1.5 becomes 1. Anything below 1 becomes 0, which means the scale
  // follows the screen.
  configuredScale = static_cast<int>(scale);
  instance = this;
  // The class's icon resource has no counterpart here: the window keeps the desktop's default icon.
  std::string error;
  int const ancho = forcedWidth > 0 ? forcedWidth : kDefaultWidth;
  int const alto = forcedHeight > 0 ? forcedHeight : kDefaultHeight;
  window = plat::CreateSurfaceWindow(title != nullptr ? title : "", ancho, alto, error);
  // The object remains with a null window; painting, invalidating, mode changes and screenshots
  // test for that and return.
  if (window == nullptr) return;
  plat::SetWindowProc(window, Procedure);
  // A second instance finds the window under the class name and posts its reload messages to it.
  if (className != nullptr && *className != 0) {
    published_ = std::make_unique<plat::WindowClass>();
    published_->Publish(className, window, error);
  }
  skinSettings.scale = configuredScale != 0 ? static_cast<float>(configuredScale) : ScreenScale();
  // Modes 0 and 4 are no way to start, 4 being minimised, so both become 2. As windowMode is still
  // 0 here, the call is never taken for an unchanged mode.
  SetWindowMode(windowMode_ == 0 || windowMode_ == 4 ? 2 : windowMode_, 0);
  plat::SetTimer(window, kTimerId, kTimerPeriodMs);
}

// The timer and the published name are given up while the window they belong to still exists. The
// static pointer is cleared only if it still refers to this engine, since a newer one may have
// replaced it.
TPDAUIEngineWinCE::~TPDAUIEngineWinCE() {
  if (window != nullptr) {
    plat::KillTimer(window, kTimerId);
    published_.reset();
    plat::DestroySurfaceWindow(window);
    window = nullptr;
  }
  nativeMessageCommands.Clear(true);
  if (instance == this) instance = nullptr;
}

// 144 pixels per inch give 1.5; 72 would give 0.75 and is raised to 1.
float TPDAUIEngineWinCE::ScreenScale() { return std::max(1.0f, static_cast<float>(plat::ScreenPixelsPerInch()) / 96.0f); }

// The size in the settings serves when the screen cannot be queried. A turned display swaps the
// sides, so 1920 by 1080 is reported as 1080 by 1920.
void TPDAUIEngineWinCE::ScreenDims(int& width, int& height) const {
  width = skinSettings.screenWidth;
  height = skinSettings.screenHeight;
  int w = 0, h = 0;
  if (plat::ScreenSize(w, h)) {
    width = w;
    height = h;
  }
  if (rotated_) std::swap(width, height);
}

// ---- Window procedure ----

LRESULT TPDAUIEngineWinCE::WindowProcedure(HWND w, uint32_t message, WPARAM wParam, LPARAM lParam) {
  int const x = LowSigned(lParam);
  int const y = HighSigned(lParam);
  switch (message) {
    case WM_DESTROY:
      plat::PostQuitMessage(0);
      return 0;
    case WM_CLOSE:
      // The window manager's close request: a page that registered for it (the main page's exit
      // question) decides; without one the window goes as it always did.
      if (!NativeCommand(message, wParam, lParam)) plat::PostQuitMessage(0);
      return 0;
    case WM_SIZE: {
      // One rule at construction and at every resize: a screen below 96 pixels per inch does not
      // shrink pages already built below the skin's own size.
      skinSettings.scale = configuredScale != 0 ? static_cast<float>(configuredScale) : ScreenScale();
      int ancho = 0, alto = 0;
      plat::GetClientSize(w, ancho, alto);
      OnResize(ancho, alto);
      return 0;
    }
    case WM_ACTIVATE: {
      int const estado = static_cast<int>(wParam & 0xFFFF);
      if (estado == WA_INACTIVE) return 0;
      // Coming back from minimised restores the mode that SetWindowMode remembered when it left
      // it.
      if ((windowMode == 4 || windowMode == 0) && estado == WA_ACTIVE) windowMode = previousWindowMode;
      if (windowMode == 3 || windowMode == 5) {
        int const modo = windowMode;
        // Zeroed so that SetWindowMode does not see the same mode and return early; modes 3 and 5
        // have to be set up again on each activation.
        windowMode = 0;
        SetWindowMode(modo, 0);
      }
      return 0;
    }
    // These end here and so never reach commands registered for native messages. Nothing is
    // erased, because Paint redraws the whole client area.
    case WM_ERASEBKGND:
    case WM_COMMAND:
    case 976:
    case 977:
      return 0;
    case WM_PAINT:
      Paint();
      return 0;
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
      return OnKeyDown(static_cast<int>(wParam)) ? 1 : 0;
    case WM_KEYUP:
    case WM_SYSKEYUP: {
      int const tecla = static_cast<int>(wParam);
      // A release whose press is not among the held keys gets a press first, so that the engine
      // sees a complete pair. The list is searched with the code as turned by RotateArrowKey.
      if (std::find(heldKeys.begin(), heldKeys.end(), RotateArrowKey(tecla)) == heldKeys.end()) OnKeyDown(tecla);
      return OnKeyUp(tecla) ? 1 : 0;
    }
    case WM_CHAR: {
      int const c = CharInCodePage(static_cast<char16_t>(wParam));
      return c >= 0 && OnChar(c, 1) ? 1 : 0;
    }
    case WM_TIMER:
      if (wParam == kTimerId) OnTimerTick();
      return 0;
    case WM_MOUSEMOVE: {
      if (swallowPointer) return 1;
      // Buttons are numbered 0 for left, 1 for right and 15 for middle, with -1 for none. If
      // several are held, middle goes before right and right before left.
      int boton = -1;
      if ((wParam & MK_MBUTTON) != 0) {
        boton = 15;
      } else if ((wParam & MK_RBUTTON) != 0) {
        boton = 1;
      } else if ((wParam & MK_LBUTTON) != 0) {
        boton = 0;
      }
      OnMouseMove(x, y, boton, 0, 0);
      return 0;
    }
    case WM_LBUTTONDOWN:
      // A press that the hook uses to wake the device must not act on the page as well. The flag
      // also holds back the moves that follow and the matching release, which clears it.
      if (WakeUpHook != nullptr && WakeUpHook(userData, w, 1)) {
        swallowPointer = true;
        return 1;
      }
      // Capture keeps moves and the release coming when a drag leaves the window; the release
      // gives it back.
      plat::SetCapture(w);
      OnMouseDown(x, y, 0, 0, 0);
      return 0;
    case WM_LBUTTONUP:
      if (swallowPointer) {
        swallowPointer = false;
        return 1;
      }
      plat::ReleaseCapture();
      OnMouseUp(x, y, 0);
      return 0;
    case WM_LBUTTONDBLCLK:
      OnDoubleClick(x, y, 0, 0);
      return 0;
    case WM_RBUTTONDOWN:
      OnMouseDown(x, y, 1, 0, 0);
      return 0;
    case WM_RBUTTONUP:
      OnMouseUp(x, y, 1);
      return 0;
    case WM_MBUTTONDOWN:
      OnMouseDown(x, y, 15, 0, 0);
      return 0;
    case WM_MBUTTONUP:
      OnMouseUp(x, y, 15);
      return 0;
    case WM_DROPFILES: {
      auto* drop = reinterpret_cast<HDROP>(wParam);
      POINT p{0, 0};
      plat::DragQueryPoint(drop, &p);
      uint32_t const n = plat::DragQueryFileCount(drop);
      Vector<TStringNomFitx> files(static_cast<int32_t>(n) + 1, 4);
      for (uint32_t i = 0; i < n; ++i) {
        auto* f = new TStringNomFitx();
        f->Set_Nombre_Sistema(plat::DragQueryFileName(drop, i).c_str());
        files.Insert(f);
      }
      // Ends the use of the drop handle, so the position and all names must have been read before.
      plat::DragFinish(drop);
      OnDropFiles(p.x, p.y, files);
      return 0;
    }
    case WM_MOUSEWHEEL: {
      // Wheel messages carry screen coordinates, unlike the other pointer messages. The turn is
      // the signed high half of wParam: 0xFF88 is -120, one notch back.
      POINT p{x, y};
      plat::ScreenToClient(w, &p);
      OnMouseWheel(p.x, p.y, static_cast<int16_t>((wParam >> 16) & 0xFFFF));
      return 0;
    }
    default:
      NativeCommand(message, wParam, lParam);
      return 0;
  }
}

// Gives the character code for OnChar, or -1 when there is nothing to deliver yet. A second half
// without a waiting first half is dropped, and any other character forgets a waiting half.
int TPDAUIEngineWinCE::CharInCodePage(char16_t unit) {
  if (unit < 0x80) return unit;
  char16_t u[3] = {0, 0, 0};
  if (unit >= 0xD800 && unit < 0xDC00) {
    // The first half of a pair waits for the second.
    highSurrogate_ = unit;
    return -1;
  }
  int n = 0;
  if (unit >= 0xDC00 && unit < 0xE000) {
    if (highSurrogate_ == 0) return -1;
    u[n++] = highSurrogate_;
  }
  highSurrogate_ = 0;
  u[n++] = unit;
  DString t;
  t.Lee_Unicode(u, n);
  auto const* b = reinterpret_cast<unsigned char const*>(t.c_str());
  // One byte of an 8-bit code page; under UTF-8 the character itself.
  if (b != nullptr && t.strlen() == 1) return b[0];
  int const cp = t.GetCodepage() > 0 ? t.GetCodepage() : DUString::default_codepage;
  if (b != nullptr && t.strlen() > 1 && cp == 65001) {
    // Joins the halves of a pair: 0xD83D and 0xDE00 give 0x10000 + 0xF400 + 0x200 = 0x1F600.
    return n == 2 ? 0x10000 + ((u[0] - 0xD800) << 10) + (u[1] - 0xDC00) : unit;
  }
  // Stands for a character that does not come out as a single byte in an 8-bit code page.
  return '?';
}

// Returns whether any registration matched, even one without a target. WM_CLOSE relies on this: a
// match leaves the decision to the command, while no match, or no open page, ends the program.
bool TPDAUIEngineWinCE::NativeCommand(uint32_t message, WPARAM wParam, LPARAM lParam) {
  if (pages.empty()) return false;
  bool alguno = false;
  // A command's handler may add or remove entries; the matches are taken first.
  std::vector<std::pair<DString, TPDAUIEngineElement*>> destinos;
  for (int i = 0; i < nativeMessageCommands.Count(); ++i) {
    NativeMessageCommand const& c = nativeMessageCommands[i];
    if (static_cast<uint32_t>(c.message) == message) destinos.emplace_back(c.command, c.target);
  }
  for (auto& [texto, destino] : destinos) {
    alguno = true;
    if (destino == nullptr) continue;
    TPDAUIEngineCommand cmd(nullptr, texto.c_str());
    cmd.wParam = static_cast<int>(wParam);
    cmd.lParam = static_cast<int>(lParam);
    destino->OnCommand(&cmd);
  }
  return alguno;
}

void TPDAUIEngineWinCE::Paint() {
  if (window == nullptr) return;
  int ancho = skinSettings.screenWidth, alto = skinSettings.screenHeight;
  // The view is measured again at each paint, so drawing follows the window's present size even if
  // no resize was handled in between.
  plat::GetClientSize(window, ancho, alto);
  dc.Set_hDC_WIN(window);
  dc.view_width = static_cast<float>(ancho);
  dc.view_height = static_cast<float>(alto);
  dc.BeginPaintDBuffer(dc.Obten_hdc(), window, paintKind, true);
  DrawPages();
  TRectIG const r(0, 0, ancho, alto);
  dc.EndPaintDBuffer(&r);
}

// ---- Message loop ----

void TPDAUIEngineWinCE::MessageLoop(size_t depth) {
  if (pages.size() == 1) SetWindowMode(windowMode, 1);
  // With depth 2 the loop runs while three or more pages are open and returns when the third
  // closes, which lets loops nest. Once quit is set, the outer loops end as well.
  while (pages.size() > depth && !quit) {
    TPDAUIEngineElementPage* arriba = pages.empty() ? nullptr : pages.back();
    bool const continuo = continuousRedraw && (arriba == nullptr || arriba->WantsContinuousRedraw());
    MSG m;
    if (continuo) {
      // Waiting messages go before frames: one is handled per turn, and the window is redrawn only
      // when the queue is empty.
      if (plat::PeekMessageEventsW(&m, nullptr, 0, 0, PM_REMOVE)) {
        // PeekMessage hands over WM_QUIT like any other message, whereas GetMessage reports it by
        // returning 0, so this branch has to test for it.
        if (m.message == WM_QUIT) {
          quit = true;
          break;
        }
        plat::DispatchMessageW(&m);
      } else {
        Invalidate(1);
      }
      continue;
    }
    if (!plat::GetMessageW(&m, nullptr, 0, 0)) {
      // The window was closed: the program ends, so every loop returns.
      quit = true;
      break;
    }
    plat::TranslateMessage(&m);
    plat::DispatchMessageW(&m);
  }
}

void TPDAUIEngineWinCE::ShowErrorMessage(char const* text, char const* caption) {
  Reserved3();
  plat::MessageBoxW(text, caption, plat::kMB_OK | plat::kMB_ICONHAND);
}

void TPDAUIEngineWinCE::Terminate() {
  quit = true;
  // Ends the process on the spot: no destructors or exit handlers run, so whatever must be kept
  // has to be written before.
  std::_Exit(-1);
}

void TPDAUIEngineWinCE::Invalidate(int kind) {
  if (window == nullptr) return;
  plat::InvalidateRect(window, nullptr, false);
  // Kinds 1 and 2 paint before returning, which the continuous branch of MessageLoop needs to
  // produce its frames. Other kinds leave the painting to the message loop.
  if (kind == 1 || kind == 2) plat::UpdateWindow(window);
}

void TPDAUIEngineWinCE::InvalidateElement(TPDAUIEngineElement* element) {
  if (window == nullptr || element == nullptr || pages.empty()) return;
  TPDAUIEngineElementPage* arriba = pages.back();
  // Elements of covered pages ask for nothing. For the top page the whole window is marked, as
  // Paint draws it whole anyway.
  if (element->GetPage() != arriba) return;
  plat::InvalidateRect(window, nullptr, false);
  if (arriba->closed) plat::PostMessageW(window, WM_PAINT, 0, 0);
}

int TPDAUIEngineWinCE::SetContinuousRedraw(bool on, int) {
  continuousRedraw = on;
  if (on && window != nullptr) plat::InvalidateRect(window, nullptr, false);
  return 1;
}

void TPDAUIEngineWinCE::AddNativeMessageCommand(int message, char const* command, TPDAUIEngineElement* target) {
  auto* c = new NativeMessageCommand{message, DString(command != nullptr ? command : ""), target};
  nativeMessageCommands.Insert(c);
}

void TPDAUIEngineWinCE::RemoveNativeMessageCommand(int message, TPDAUIEngineElement* target) {
  for (int i = 0; i < nativeMessageCommands.Count(); ++i) {
    if (nativeMessageCommands[i].message == message && nativeMessageCommands[i].target == target) {
      nativeMessageCommands.Delete_At(i);
      // One call takes back one registration, so an element that registered twice for a message
      // must remove it twice.
      return;
    }
  }
}

bool TPDAUIEngineWinCE::IsKeyDown(int key) {
  int16_t const s = plat::GetKeyState(key);
  // The high bit means the key is held now, the low bit that its toggle is on; Caps Lock thus
  // counts as down while it is lit, even when released.
  return (static_cast<uint16_t>(s) & 0x8000) != 0 || (s & 1) != 0;
}

bool TPDAUIEngineWinCE::HasHardwareKeyboard() {
  if (displayKind == 2) return true;
  // With displayKind 0 the screen decides: only a square of 240 by 240 counts as a device with
  // keys.
  return displayKind == 0 && skinSettings.screenWidth == 240 && skinSettings.screenHeight == 240;
}

void TPDAUIEngineWinCE::RegisterAppKey(int key, char const*) {
  // The hardware application buttons (0xC1-0xC6) belong to no other program on a desktop: nothing
  // to claim from the shell.
  appKeys.push_back(key);
}

int TPDAUIEngineWinCE::CalibrateTouch() { return 0; }

// The argument goes in as a request and comes back as the code in force. A negative request means
// the next supported turn: from 0 the search stops at 1, and from 1 it passes 2 and 4 and stops at
// 0.
void TPDAUIEngineWinCE::SetScreenRotation(int& rotation) {
  // The stand-in display turns by 0 and 90 degrees only.
  int const actual = rotated_ ? 1 : 0;
  skinSettings.rotationAngle = rotated_ ? 90 : 0;
  int codigo = rotation;
  if (codigo < 0) {
    codigo = actual;
    do {
      codigo = codigo == 0 ? 1 : codigo == 1 ? 2 : codigo == 2 ? 4 : 0;
    } while (codigo != 0 && codigo != 1);
  }
  if (codigo == actual) {
    rotation = codigo;
    return;
  }
  if (codigo != 0 && codigo != 1) {
    // Codes other than 0 and 1 are refused by reporting the present one.
    rotation = actual;
    return;
  }
  rotated_ = codigo == 1;
  // The window shows the turn by swapping its sides; the following WM_SIZE lays the pages out again.
  RECT r;
  if (window != nullptr && plat::GetWindowRect(window, &r))
    plat::MoveWindow(window, r.left, r.top, r.bottom - r.top, r.right - r.left);
  // Mode 2 is set directly so that the change to 3 is carried out even if the window was in mode 3
  // already.
  windowMode = 2;
  SetWindowMode(3, 0);
  skinSettings.rotationAngle = rotated_ ? 90 : 0;
  rotation = codigo;
}

bool TPDAUIEngineWinCE::SaveScreenshot(char const* file) {
  if (window == nullptr || file == nullptr) return false;
  // Painting at once brings the buffer up to date, since the picture is saved from the paint
  // buffer and not from the screen.
  plat::InvalidateRect(window, nullptr, false);
  plat::UpdateWindow(window);
  TDibIG dib;
  if (!dc.SavePaintDBuffer(dib, true)) return false;
  DString error;
  return dib.SaveFile_BMP(file, error);
}

// Records the mode even without a window, and keeps the one it replaces for the return from
// minimised. A non-zero force applies the current mode again, as MessageLoop does when a single
// page is open.
void TPDAUIEngineWinCE::SetWindowMode(int mode, int force) {
  if (mode == windowMode && force == 0) return;
  previousWindowMode = windowMode;
  windowMode = mode;
  if (window == nullptr) return;
  if (mode == 4) {
    // Minimised rather than hidden: a hidden window has no task bar entry to come back from.
    plat::ShowWindow(window, SW_MINIMIZE);
    return;
  }
  RECT r{0, 0, 0, 0};
  // A size of 0 and a position of -1 mean not forced. Position 0 is a real request for the screen
  // edge, so it cannot serve as the mark.
  bool const forzado = forcedWidth != 0 || forcedHeight != 0 || forcedLeft != -1 || forcedTop != -1;
  if (mode == 3) {
    int ancho = 0, alto = 0;
    ScreenDims(ancho, alto);
    r = RECT{0, 0, ancho, alto};
  } else {
    // Full screen is left first, so that the rectangle read next is that of the ordinary window.
    plat::SetWindowFullScreen(window, false);
    plat::GetWindowRect(window, &r);
  }
  int x = r.left, y = r.top, ancho = r.right - r.left, alto = r.bottom - r.top;
  if (forcedWidth != 0) ancho = forcedWidth;
  if (forcedHeight != 0) alto = forcedHeight;
  if (forcedLeft != -1) x = forcedLeft;
  if (forcedTop != -1) y = forcedTop;
  plat::SetWindowTopMost(window, mode == 5);
  if (mode == 3) {
    plat::SetWindowLongW(window, GWL_STYLE, WS_POPUP | WS_VISIBLE);
    // The desktop's own full screen covers the display as it stands; a forced rectangle or a turned
    // stand-in display is a borderless window of that rectangle instead.
    if (!forzado && !rotated_) {
      plat::SetWindowFullScreen(window, true);
    } else {
      plat::SetWindowFullScreen(window, false);
      plat::MoveWindow(window, x, y, ancho, alto);
    }
  } else {
    plat::SetWindowLongW(window, GWL_STYLE, WS_VISIBLE);
    plat::MoveWindow(window, x, y, ancho, alto);
  }
  plat::ShowWindow(window, SW_SHOWNORMAL);
}

void TPDAUIEngineWinCE::SetScale(int scale) {
  // Whole-number division: 192 pixels per inch give 2, 144 give 1.
  if (scale == 0) scale = std::max(1, plat::ScreenPixelsPerInch() / 96);
  // The window knows scales 1 and 2: any request but 2 means 1.
  float const nuevo = scale == 2 ? 2.0f : 1.0f;
  float const anterior = skinSettings.scale;
  if (nuevo == anterior) return;
  skinSettings.scale = nuevo;
  RECT r;
  // In modes 1 and 5 the window grows or shrinks along with its content; going from 1.5 to 1
  // leaves its size alone, because only a former scale of 2 is halved.
  if ((windowMode == 1 || windowMode == 5) && window != nullptr && plat::GetWindowRect(window, &r)) {
    int ancho = r.right - r.left, alto = r.bottom - r.top;
    if (nuevo == 2.0f) {
      ancho *= 2;
      alto *= 2;
    } else if (anterior == 2.0f) {
      ancho /= 2;
      alto /= 2;
    }
    plat::MoveWindow(window, r.left, r.top, ancho, alto);
  }
  // A copy, because LoadSkin refills the very settings the name comes from.
  DString nombre = skinSettings.skinName;
  DString error;
  if (LoadSkin(nombre, skinSettings.themeMode, error) && !pages.empty()) pages.back()->Reload();
  Invalidate(0);
}

void TPDAUIEngineWinCE::SetClipboardText(DString const& text) {
  // The conversion to UTF-8 (65001) works on a copy, so the caller's text keeps its code page.
  DString t = text;
  t.ChangeCodepage(65001);
  plat::SetClipboardTextUTF8(t.c_str() != nullptr ? t.c_str() : "");
}

DString TPDAUIEngineWinCE::GetClipboardText() {
  std::string const t = plat::GetClipboardTextUTF8();
  DString r(t.c_str());
  // The bytes already are UTF-8; the string only has to be told so.
  r.SetCodepage(65001, -1);
  return r;
}
