#include "platform/library.h"

#include <dlfcn.h>

#include <filesystem>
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

void* Library_Of_Address(void const* address) {
  Dl_info info{};
  if (dladdr(address, &info) == 0 || info.dli_fname == nullptr) return nullptr;
  std::lock_guard<std::mutex> lock(Lock_Dl());
  void* library = dlopen(info.dli_fname, RTLD_NOW | RTLD_NOLOAD);
  // RTLD_NOLOAD still counts a reference: it is given back at once, the library being loaded anyway.
  if (library != nullptr) {
    dlclose(library);
    return library;
  }
  // The program itself is not known to the loader by its file name: its handle is the null name's.
  std::error_code error;
  if (!std::filesystem::equivalent(info.dli_fname, "/proc/self/exe", error)) return nullptr;
  library = dlopen(nullptr, RTLD_NOW);
  if (library != nullptr) dlclose(library);
  return library;
}

void FreeLibrary(void* library) {
  if (library != nullptr) dlclose(library);
}

}  // namespace plat
