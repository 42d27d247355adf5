/*
 * Opens a document through xdg-open or starts a program directly, without waiting for the child to
 * finish. The name is put through SystemName, then an installed hook, if there is one, answers in
 * place of the spawn. One mutex guards both hooks and their user pointers.
 */
#include "platform/desktop_opener.h"

#include <spawn.h>
#include <sys/wait.h>

#include <mutex>
#include <thread>

#include "platform/file_system.h"

extern char** environ;

namespace plat {

namespace {

std::mutex& Lock_Hook() {
  static std::mutex m;
  return m;
}
DesktopOpenerHook g_hook = nullptr;
void* g_user = nullptr;
ProgramStarterHook g_starter = nullptr;
void* g_starter_user = nullptr;

// The child's exit is collected so that no zombie stays while this process runs on.
void Reap(pid_t pid) {
  std::thread([pid] {
    int estado = 0;
    waitpid(pid, &estado, 0);
  }).detach();
}

}  // namespace

bool Open_With_Desktop(char const* name) {
  if (name == nullptr || name[0] == 0) return false;
  std::string const sistema = SystemName(name);
  {
    // The hook runs with this lock held, so it must not call back into these functions: the mutex
    // is not recursive.
    std::lock_guard<std::mutex> lock(Lock_Hook());
    if (g_hook != nullptr) return g_hook(g_user, sistema);
  }
  char programa[] = "xdg-open";
  std::string argumento = sistema;
  char* argv[] = {programa, argumento.data(), nullptr};
  pid_t pid = 0;
  // PATH is searched for xdg-open; success means only that it started, not that the document
  // opened.
  if (posix_spawnp(&pid, programa, nullptr, nullptr, argv, environ) != 0) return false;
  // The opener hands the document over and ends.
  Reap(pid);
  return true;
}

bool Start_Program(char const* name) {
  if (name == nullptr || name[0] == 0) return false;
  FileInfo info;
  if (!GetFileInfo(name, &info) || info.is_dir) return false;
  std::string const sistema = SystemName(name);
  {
    std::lock_guard<std::mutex> lock(Lock_Hook());
    if (g_starter != nullptr) return g_starter(g_starter_user, sistema);
  }
  std::string programa = sistema;
  char* argv[] = {programa.data(), nullptr};
  pid_t pid = 0;
  // No PATH search here, and the program gets no arguments beyond its own name.
  if (posix_spawn(&pid, programa.c_str(), nullptr, nullptr, argv, environ) != 0) return false;
  Reap(pid);
  return true;
}

void Set_Program_Starter_Hook(ProgramStarterHook hook, void* user) {
  std::lock_guard<std::mutex> lock(Lock_Hook());
  g_starter = hook;
  g_starter_user = user;
}

void Set_Desktop_Opener_Hook(DesktopOpenerHook hook, void* user) {
  std::lock_guard<std::mutex> lock(Lock_Hook());
  g_hook = hook;
  g_user = user;
}

}  // namespace plat
