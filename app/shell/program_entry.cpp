#include "app/shell/program_entry.h"

#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <thread>

#include "app/shell/tarvik_app.h"
#include "engine/facade/cmd_line.h"
#include "platform/instance_lock.h"
#include "platform/window_class.h"

namespace {

enum class Claim { kOwn, kHandedOver, kUnclaimed, kStuck };

// Two starts at the same moment would both find no window and both run: the lock lets only one of
// them on. The other waits for the winner's window to hand its command line over; when the lock comes
// free instead (the winner died before publishing it), it takes the lock and runs itself.
Claim ClaimInstance(plat::InstanceLock& lock, char16_t const* commandLine) {
  std::string error;
  for (int waited = 0;; waited += kInstanceWaitStepMs) {
    bool busy = false;
    if (lock.TryAcquire(TTarvikApp::kWindowClass, busy, error)) return Claim::kOwn;
    if (!busy) {
      // No runtime folder to lock in: the window test alone decides, as it would without the lock.
      std::fprintf(stderr, "TarvikApp: no instance lock (%s)\n", error.c_str());
      return Claim::kUnclaimed;
    }
    if (plat::FindWindowClass(TTarvikApp::kWindowClass) &&
        !Ejecuta_CmdLine(commandLine, TTarvikApp::kWindowClass))
      return Claim::kHandedOver;
    if (waited >= kInstanceWaitMs) return Claim::kStuck;
    std::this_thread::sleep_for(std::chrono::milliseconds(kInstanceWaitStepMs));
  }
}

}  // namespace

int Tarvik_Program_Entry(HINSTANCE instance, char16_t const* commandLine, TTarvikApp* (*make)()) {
  plat::InstanceLock lock;
  switch (ClaimInstance(lock, commandLine)) {
    case Claim::kHandedOver:
      return 0;
    case Claim::kStuck:
      std::fprintf(stderr, "TarvikApp: another start holds the instance and shows no window\n");
      return 1;
    case Claim::kOwn:
    case Claim::kUnclaimed:
      break;
  }
  if (!Ejecuta_CmdLine(commandLine, TTarvikApp::kWindowClass)) return 0;
  std::unique_ptr<TTarvikApp> app(make());
  app->instanceHandle = instance;
  app->commandLine = commandLine;
  app->mainWindow = nullptr;
  bool const started = app->Init();
  if (started) app->Run();
  // Init refuses without making the toolkit only when it found the running instance's window.
  bool const handedOver = !started && app->toolkit == nullptr;
  bool const failed = (!started && !handedOver) || app->startupFailed != 0;
  app.reset();
  return failed ? 1 : 0;
}
