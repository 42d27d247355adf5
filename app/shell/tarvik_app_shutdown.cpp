// The end of the program after unplugged power or before a forced shutdown, and the hand-over to an
// updater found on a storage card.

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "app/pages/page_message_box.h"
#include "app/shell/tarvik_app.h"
#include "app/uiengine/pdaui_engine.h"
#include "engine/base/string_nom_fitx.h"
#include "engine/facade/config.h"
#include "engine/facade/flash_card.h"
#include "engine/facade/pocket_shell.h"
#include "engine/facade/thread_pitidos.h"
#include "engine/viewer/visor_quorv_gps_pocket.h"
#include "platform/desktop_opener.h"
#include "platform/file_system.h"

namespace {

constexpr char kShutdownTitle[] = "AC unplugged";
constexpr char kShutdownSound[] = "\\symbols\\sounds\\soundMessageBox.wav";
constexpr TEnumTipoWav kSoundMessage = 1;

constexpr char kUpdaterName[] = "QUpdater.exe";
constexpr char kUpdaterCorrupted[] = "Qupdate.exe file corrupted";
// The updater starts the program again with this word once it has updated; its file then goes.
constexpr char kUpdatedWord[] = "UP";
// Time for the updater that started this program to end before its file is deleted.
constexpr int kUpdaterEndMs = 2000;
// The question whether to run the updater goes away unanswered after this.
constexpr int kUpdaterQuestionSeconds = 30;
constexpr uint32_t kYesNoFlags = 4;

void Log(TQuorvGPSEngineInterface& engine, std::string const& line) {
  // The facade's log does not exist before the engine has started.
  if (engine.registro != nullptr) engine.RegistraGPS2(DString(line.c_str()), true);
}

// Whether a word of the command line, split at blanks, is "/UP" or "UP".
bool StartedByUpdater(DString const* commandLine) {
  if (commandLine == nullptr) return false;
  std::string const line = commandLine->c_str();
  size_t p = 0;
  while (p < line.size()) {
    size_t const blank = line.find_first_of(" \t", p);
    std::string const word = line.substr(p, blank == std::string::npos ? std::string::npos : blank - p);
    if (word == kUpdatedWord || word == std::string("/") + kUpdatedWord) return true;
    if (blank == std::string::npos) break;
    p = blank + 1;
  }
  return false;
}

}  // namespace

int TTarvikApp::MessageAndShutdown(char const* text, bool forced, int timeoutSeconds) {
  TConfig& c = *engine.config;
  if (static_cast<int>(c.BatteryType) != 0) return 0;
  engine.WakeUpClick();
  engine.PlaySoundW(TStringNomFitx((plat::ProgramFolder() + kShutdownSound).c_str()), kSoundMessage);
  std::string const message = text != nullptr ? text : "";
  int const answer = ShowMessageBox(message.c_str(), kShutdownTitle, 0, timeoutSeconds);
  if (!forced && answer != TPageMessageBox::kAnswerNo && answer != TPageMessageBox::kAnswerCancel) return 0;
  Log(engine, "----> SHUTDOWN [" + std::to_string(timeoutSeconds) + " ms]: " + message);
  shutdownFlag = 1;
  TVisor_QuorvGPSPocket* v = engine.visor;
  // The viewer stops tracking and its threads and asks about unsaved data; the user may keep the program.
  if (v == nullptr || !v->Close_All(true)) return 0;
  Log(engine, "----> SHUTDOWN TTarvikApp::MessageAndShutdown");
  if (toolkit != nullptr) toolkit->Quit();
  return 1;
}

int TTarvikApp::RunUpdater(DString* commandLine) {
  std::string updater, card;
  TFlashCardFindData found;
  void* scan = PocketSH_FindFirstFlashCard(found);
  for (bool more = scan != nullptr; more; more = PocketSH_FindNextFlashCard(scan, found)) {
    std::string const file = std::string(1, plat::kDirSep) + found.cFileName.c_str() + plat::kDirSep + kUpdaterName;
    if (plat::FileExists(file.c_str())) {
      updater = file;
      card = found.cFileName.c_str();
      break;
    }
  }
  PocketSH_FindCloseFlashCard(scan);
  bool const updated = StartedByUpdater(commandLine);
  delete commandLine;
  if (updater.empty()) return 0;

  // The last 16 bytes are the MD5 of the bytes before them: a file cut or damaged on the card is not run.
  DString digest;
  if (!TStringNomFitx(updater.c_str()).FileMd5(digest, nullptr, FileCheck_Check, 0, -1)) {
    Log(engine, kUpdaterCorrupted);
    return 0;
  }
  if (updated) {
    std::this_thread::sleep_for(std::chrono::milliseconds(kUpdaterEndMs));
    if (!plat::DeleteFile(updater.c_str())) Log(engine, "the updater " + updater + " could not be deleted");
    return 0;
  }
  // A program on a card is run only when the user asks for it: anyone can write such a file with its
  // checksum.
  std::string const question =
      "An updater was found on the storage card " + card + ": " + updater + ". Run it now? The program ends.";
  if (ShowMessageBox(question.c_str(), "Tarvik", kYesNoFlags, kUpdaterQuestionSeconds) !=
      TPageMessageBox::kAnswerYes) {
    return 0;
  }
  shutdownFlag = 0;
  PocketSH_FreeAygshell();
  if (!plat::Start_Program(updater.c_str())) {
    // Nothing took over: the program starts as usual, and ends as usual.
    shutdownFlag = 1;
    Log(engine, "the updater " + updater + " could not be started");
    return 0;
  }
  Log(engine, "the updater " + updater + " was started");
  return 1;
}
