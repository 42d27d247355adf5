#pragma once

#include <string>

#include "platform/export.h"

// Shared libraries loaded by path at run time. Every symbol is bound when the library is loaded, so a
// library that needs a symbol nobody provides is refused then, not at its first call; its symbols stay
// private to it.
namespace plat {

// The library's handle, or null with the loader's reason in `error`.
PLATFORM_API void* LoadLibrary(char const* system_path, std::string& error);
// The address of an exported name, null when the library does not export it.
PLATFORM_API void* GetProcAddress(void* library, char const* name);
// The handle of the loaded library (or program) that holds the address, without loading anything or
// keeping it loaded longer; null when none does.
PLATFORM_API void* Library_Of_Address(void const* address);
// Unloads a library that LoadLibrary gave; null is ignored.
PLATFORM_API void FreeLibrary(void* library);

}  // namespace plat
