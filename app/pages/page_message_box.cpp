/*
 * Shows a message box and carries its answer to whoever asked. Create picks icon and buttons from
 * the type, "load" fits the box to its text and starts the optional timer, and a button or the
 * timer then ends it. Ending has two steps in a fixed order: Answer records the code, then
 * CloseWithAnswer passes that code to the engine if it is waiting and closes the page with a
 * result byte. The derived box uses the same timer to do its work when the time is up.
 */
#include "app/pages/page_message_box.h"

#include "app/elements/pdaui_engine_command.h"
#include "app/shell/tarvik_app.h"
#include "app/uiengine/pdaui_engine.h"
#include "engine/viewer/visor_quorv_gps_pocket.h"

namespace {

// Share of the missing height added again, in percent, for the text's line spacing and the frame.
constexpr int kGrowExtraPercent = 15;
// A page top closer than this to the screen's top starts at the top; a page bottom closer than this
// to the screen's bottom is cut at the bottom.
constexpr int kScreenEdge = 5;

}  // namespace

TPageMessageBox::TPageMessageBox(TTarvikApp* a, int32_t seconds)
    : TPDAUIEngineElementPage(a != nullptr ? a->toolkit : nullptr), application(a), autoCloseSeconds(seconds) {}

TPageMessageBox::~TPageMessageBox() {
  // The same test as in CloseWithAnswer; `engineAnswered_` keeps a box that has already replied
  // from replying again here.
  if (answersEngine && type != PageMessageBoxTypeShutdown && !engineAnswered_ && application != nullptr &&
      application->engine.visor != nullptr) {
    engineAnswered_ = true;
    application->engine.EndMessageBox(kAnswerCancel);
  }
}

int32_t TPageMessageBox::TypeForFlags(uint32_t flags) {
  // Higher bits do not affect the type: 0x1004 & 15 is 4, a yes/no box, while 0x1000 gives 0, an
  // information box.
  switch (flags & 15) {
    case 1:
    case 2:
    case 4:
    case 5:
      return PageMessageBoxTypeYesNo;
    case 3:
      return PageMessageBoxTypeYesNoCancel;
    default:
      return PageMessageBoxTypeInformation;
  }
}

char const* TPageMessageBox::IconFor(int32_t t) {
  switch (t) {
    case PageMessageBoxTypeInformation:
    case PageMessageBoxTypeNoButtons:
      return "commonInformation";
    case PageMessageBoxTypeWarning:
      return "commonWarning";
    case PageMessageBoxTypeError:
      return "commonError";
    case PageMessageBoxTypeYesNo:
    case PageMessageBoxTypeYesNoCancel:
    case PageMessageBoxTypeShutdown:
      return "commonQuestion";
    default:
      return nullptr;
  }
}

bool TPageMessageBox::Create(TPDAUIEngine* e, TPDAUIEngineElementPage* p, TPDAUIEngineElement* up,
                             TPDAUIEngineXml const* node, TFicheroZKV* stream) {
  if (node != nullptr || stream != nullptr) return TPDAUIEngineElementPage::Create(e, p, up, node, stream);
  Load(e, this, 0, "pageMessageBox");
  imgIcon = FindElement("imgIcon", true);
  lblTitle = FindElement("lblTitle", true);
  boxBody = FindElement("boxBody", true);
  boxMessage = FindElement("boxMessage", true);
  boxImage = FindElement("boxImage", true);
  lblText = FindElement("lblText", true);
  lblSubText = FindElement("lblSubText", true);
  btnYes = FindElement("btnYes", true);
  btnNo = FindElement("btnNo", true);
  btnCancel = FindElement("btnCancel", true);
  lblText->label = text;
  // For a type outside the known ones IconFor returns null, and icon, title and button visibility
  // stay as the skin page set them.
  if (char const* icon = IconFor(type)) {
    imgIcon->imageName = icon;
    imgIcon->image = resources.GetImage(icon);
    lblTitle->label = title.IsEmpty() ? engine->TranslateText(DString("{E1}")) : title;
    bool const no = type == PageMessageBoxTypeYesNo || type == PageMessageBoxTypeYesNoCancel ||
                    type == PageMessageBoxTypeShutdown;
    // The yes button also serves as the single button of information, warning and error boxes.
    btnYes->visible = type != PageMessageBoxTypeNoButtons;
    btnNo->visible = no;
    btnCancel->visible = type == PageMessageBoxTypeYesNoCancel;
    lblSubText->visible = false;
  }
  FocusNext();
  return true;
}

void TPageMessageBox::OnCommand(TPDAUIEngineCommand* command) {
  if (command == nullptr) return;
  DString const& c = command->command;
  if (c == "load") {
    GrowAndCentre();
    if (autoCloseSeconds > 0) {
      timerInterval = static_cast<unsigned>(autoCloseSeconds) * 1000u;
      StartTimer();
    }
    command->handled = 0;
  } else if (c == "yes") {
    AnswerYes();
  } else if (c == "no") {
    // No and cancel both close with byte 0; only the recorded code, 7 or 2, tells them apart.
    Answer(kAnswerNo);
    CloseWithAnswer(0);
  } else if (c == "cancel") {
    Answer(kAnswerCancel);
    CloseWithAnswer(0);
  } else {
    command->handled = 0;
  }
}

// Running out of time counts as cancel, whatever the type.
void TPageMessageBox::OnTimer(uint32_t /*lastTick*/, uint32_t /*now*/) {
  StopTimer();
  Answer(kAnswerCancel);
  CloseWithAnswer(0);
}

void TPageMessageBox::CloseWithAnswer(uint8_t byte) {
  if (answersEngine && type != PageMessageBoxTypeShutdown && !engineAnswered_ && application != nullptr &&
      application->engine.visor != nullptr) {
    // Marked before the call, so that nothing run from inside it, nor the destructor later,
    // answers a second time.
    engineAnswered_ = true;
    application->engine.EndMessageBox(answer);
  }
  StopTimer();
  Close(byte);
}

void TPageMessageBox::Answer(int32_t code) {
  if (answered_) return;
  answered_ = true;
  answer = code;
}

void TPageMessageBox::AnswerYes() {
  Answer(kAnswerYes);
  // Tested before `commandOnYes`, so a warning reports 0 and never runs a command, even if one is
  // set.
  if (type == PageMessageBoxTypeWarning) {
    CloseWithAnswer(0);
  } else if (commandOnYes != -1) {
    if (application != nullptr) application->ExecuteCommand(commandOnYes, nullptr);
    CloseWithAnswer(1);
  } else if (type != PageMessageBoxTypeShutdown) {
    CloseWithAnswer(1);
  } else {
    TVisor_QuorvGPSPocket* visor = application != nullptr ? application->engine.visor : nullptr;
    // If the viewer does not close everything, the shutdown is dropped: the box closes with byte 0
    // and the application keeps running.
    if (visor != nullptr && !visor->Close_All(true)) {
      CloseWithAnswer(0);
      return;
    }
    // The engine's log exists once the engine has started.
    if (application != nullptr && application->engine.registro != nullptr) {
      application->engine.RegistraGPS2(DString("----> SHUTDOWN TPageMessageBox::OnCommand PageMessageBoxTypeShutdown"),
                                       true);
    }
    if (engine != nullptr) engine->Quit();
    CloseWithAnswer(1);
  }
}

// Enlarges the box by the height its text lacks and centres it vertically. With a screen of 320, a
// box of 120, a message area of 60 and text needing 100, d is 40, h is 120 + 40 + 6 = 166 and t is
// 160 - 83 = 77. If the text needs 260, h becomes 350 and t -15; t is then set to 0 and h cut to
// 320.
void TPageMessageBox::GrowAndCentre() {
  if (lblText == nullptr || boxMessage == nullptr || engine == nullptr) return;
  int const needed = lblText->GetPreferredHeight(lblText->width);
  int const d = needed - boxMessage->height;
  // Text that already fits leaves the skin's own size and position untouched.
  if (d <= 0) return;
  int const screen = engine->skinSettings.screenHeight;
  int h = height + d + (kGrowExtraPercent * d) / 100;
  int t = screen / 2 - h / 2;
  if (t < kScreenEdge) t = 0;
  if (t + h > screen - kScreenEdge) h = screen - t;
  SetBounds(left, t, width, h);
  Relayout();
  Invalidate();
}

TPageMessageBoxCreateWpt::TPageMessageBoxCreateWpt(TTarvikApp* a) : TPageMessageBox(a, 1) {}

bool TPageMessageBoxCreateWpt::Create(TPDAUIEngine* e, TPDAUIEngineElementPage* p, TPDAUIEngineElement* up,
                                      TPDAUIEngineXml const* node, TFicheroZKV* stream) {
  bool const ok = TPageMessageBox::Create(e, p, up, node, stream);
  if (lblText != nullptr && application != nullptr) {
    // Texto('R', 212)
    DString waiting("{R212}");
    // Done after the base Create, which writes `text` into the same label and would overwrite this
    // one.
    application->engine.Sustituye_Id_Idioma(waiting);
    lblText->label = waiting;
  }
  return ok;
}

void TPageMessageBoxCreateWpt::OnTimer(uint32_t /*lastTick*/, uint32_t /*now*/) {
  StopTimer();
  // Keys are looked at only when the second is over. The recorded answer is cancel, as no waypoint
  // was made, yet the byte is 1 because the screenshot is taken instead.
  if (engine != nullptr && !engine->heldKeys.empty()) {
    Answer(kAnswerCancel);
    CloseWithAnswer(1);
    if (application != nullptr) application->ExecuteCommand(kScreenshotCommand, nullptr);
    return;
  }
  TVisor_QuorvGPSPocket* visor = application != nullptr ? application->engine.visor : nullptr;
  // The waypoint is made while the box is still open, since its success decides between code 1
  // with byte 1 and cancel with byte 0.
  if (visor != nullptr && visor->Execute_Element_Command(kCreateWaypointCommand, nullptr, nullptr, nullptr, 0)) {
    Answer(kAnswerDone);
    CloseWithAnswer(1);
  } else {
    Answer(kAnswerCancel);
    CloseWithAnswer(0);
  }
}
