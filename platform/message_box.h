#pragma once

// A message box without owner window, for what the engine must say before the application's own
// pages exist (a plug-in that failed to load at start-up).

#include <cstdint>
#include <string>

#include "platform/export.h"

namespace plat {

// The buttons of the style (its low four bits), as the Windows styles number them.
constexpr uint32_t kMB_OK = 0;
constexpr uint32_t kMB_OKCANCEL = 1;
constexpr uint32_t kMB_YESNOCANCEL = 3;
constexpr uint32_t kMB_YESNO = 4;
constexpr uint32_t kMB_ICONHAND = 16;
constexpr uint32_t kMB_ICONQUESTION = 32;
constexpr uint32_t kMB_ICONEXCLAMATION = 48;
constexpr uint32_t kMB_ICONASTERISK = 64;

// The answers, as the Windows button codes.
constexpr int kIDOK = 1;
constexpr int kIDCANCEL = 2;
constexpr int kIDYES = 6;
constexpr int kIDNO = 7;

// Shows the box and waits for the user's button. Where no box can be shown (no display), the caption
// and text go to the standard error and the answer is kIDOK, as the engine's own box does without
// the application.
PLATFORM_API int MessageBoxW(char const* text, char const* caption, uint32_t style);

// Tests only: every following MessageBoxW calls this instead of showing a box and answers what it
// answers (null: boxes are shown again).
using MessageBoxHook = int (*)(void* user, std::string const& text, std::string const& caption, uint32_t style);
PLATFORM_API void Set_Message_Box_Hook(MessageBoxHook hook, void* user);

}  // namespace plat
