#pragma once

#include <cstdint>

#include "app/elements/pdaui_engine_element_page.h"
#include "engine/base/dstring.h"

class TTarvikApp;

// The skinned message box: the engine's questions and notices and the application's own. A type code
// chooses the icon and the buttons. Three ways of answering: a modal box leaves its answer for the
// opener to read after the run; a modeless engine box hands it to the engine itself; an application
// box reports to the page below through its reply command with a result byte (0: nothing was done,
// 1: done), and may run a command on "yes".
class TPageMessageBox : public TPDAUIEngineElementPage {
 public:
  enum Type : int32_t {
    PageMessageBoxTypeInformation = 0,
    PageMessageBoxTypeWarning = 1,
    PageMessageBoxTypeError = 2,
    PageMessageBoxTypeYesNo = 3,
    PageMessageBoxTypeYesNoCancel = 4,
    PageMessageBoxTypeShutdown = 5,
    PageMessageBoxTypeNoButtons = 6,
  };
  // The dialog codes the engine expects as answers.
  static constexpr int32_t kAnswerYes = 6;
  static constexpr int32_t kAnswerNo = 7;
  static constexpr int32_t kAnswerCancel = 2;
  // The create-waypoint box's answer when the waypoint was made.
  static constexpr int32_t kAnswerDone = 1;

  // Zero or negative seconds: the box never closes by itself.
  TPageMessageBox(TTarvikApp* app, int32_t autoCloseSeconds);
  // A modeless engine box that leaves the stack without an answer (every page closed on quit) answers
  // the engine "cancel", so that the engine's request does not stay pending.
  ~TPageMessageBox() override;

  // Built from the skin page "pageMessageBox" when shown; a node or a compiled stream builds it as any
  // page.
  bool Create(TPDAUIEngine* e, TPDAUIEngineElementPage* p, TPDAUIEngineElement* up, TPDAUIEngineXml const* node,
              TFicheroZKV* stream) override;
  void OnTimer(uint32_t lastTick, uint32_t now) override;
  // "load", "yes", "no", "cancel"; everything else is left unhandled.
  void OnCommand(TPDAUIEngineCommand* command) override;
  // Hands the answer to the engine when the box stands for a modeless engine request (never for the
  // shutdown box), then closes the page with the byte.
  virtual void CloseWithAnswer(uint8_t byte);

  // The engine request's flags: the low four bits choose the type, 0x1000 asks for a modeless box.
  static int32_t TypeForFlags(uint32_t flags);
  static constexpr uint32_t kModelessFlag = 0x1000;
  // The skin picture of a type's icon; null outside the types.
  static char const* IconFor(int32_t type);

  // Not owned.
  TTarvikApp* application;
  TPDAUIEngineElement* imgIcon = nullptr;
  TPDAUIEngineElement* lblTitle = nullptr;
  TPDAUIEngineElement* boxBody = nullptr;
  TPDAUIEngineElement* boxMessage = nullptr;
  TPDAUIEngineElement* boxImage = nullptr;
  TPDAUIEngineElement* lblText = nullptr;
  TPDAUIEngineElement* lblSubText = nullptr;
  TPDAUIEngineElement* btnYes = nullptr;
  TPDAUIEngineElement* btnNo = nullptr;
  TPDAUIEngineElement* btnCancel = nullptr;
  int32_t type = PageMessageBoxTypeInformation;
  DString title;
  DString text;
  // The answer code (6, 7, 2, or 1 for the create-waypoint box). The page base's own `result` is the
  // byte reported to the page below. Cancel until the box is answered, so that a box closed without an
  // answer reads as cancelled.
  int32_t answer = kAnswerCancel;
  int32_t autoCloseSeconds;
  bool answersEngine = false;
  // Run through the application's dispatcher on "yes"; -1 for none.
  int32_t commandOnYes = -1;

 protected:
  // Sets the answer once; later answers of the same box are ignored.
  void Answer(int32_t code);
  bool answered_ = false;
  // Set once the engine has been given this box's answer.
  bool engineAnswered_ = false;

 private:
  void AnswerYes();
  void GrowAndCentre();
};

// The box the create-waypoint command opens: a fixed text for one second, then the waypoint at the
// current position, or a screenshot instead when a key is still held down.
class TPageMessageBoxCreateWpt : public TPageMessageBox {
 public:
  explicit TPageMessageBoxCreateWpt(TTarvikApp* app);

  bool Create(TPDAUIEngine* e, TPDAUIEngineElementPage* p, TPDAUIEngineElement* up, TPDAUIEngineXml const* node,
              TFicheroZKV* stream) override;
  void OnTimer(uint32_t lastTick, uint32_t now) override;

  // The engine's element command that makes a waypoint where the user is, and the screenshot command.
  static constexpr int32_t kCreateWaypointCommand = 205;
  static constexpr int32_t kScreenshotCommand = 550;
};
