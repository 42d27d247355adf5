#include "platform/library.h"

#include <dlfcn.h>

#include <mutex>

namespace plat {

namespace {

// dlerror keeps one message per thread, but a loader that runs between the failing call and the read
// could replace it; the pair is kept together.
std::mutex& Lock_Dl() {
  static std::mutex lock;
  return lock;
}

}  // namespace

void* LoadLibrary(char const* system_path, std::string& error) {
  std::lock_guard<std::mutex> lock(Lock_Dl());
  dlerror();
  void* library = dlopen(system_path, RTLD_NOW | RTLD_LOCAL);
  if (library == nullptr) {
    char const* reason = dlerror();
    error = reason != nullptr ? reason : "unknown error";
  }
  return library;
}

void* GetProcAddress(void* library, char const* name) {
  if (library == nullptr || name == nullptr) return nullptr;
  return dlsym(library, name);
}

void FreeLibrary(void* library) {
  if (library != nullptr) dlclose(library);
}

}  // namespace plat
