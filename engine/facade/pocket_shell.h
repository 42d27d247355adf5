#pragma once

#include <cstdint>

#include "engine/base/export.h"
#include "platform/wintypes.h"

// The shell functions the application uses for its full-screen window, dialogs, hardware keys and the
// input panel, with their fallbacks where the shell is missing, and the power-status queries.
//
// The shell's entry points are bound once, on the first call, into one engine-wide record. Linux has
// no Pocket PC shell library, and none is ever loaded by a bare name (a file of that name in some
// folder would become code the engine runs), so the shell's own entries stay empty and every
// function takes its fallback; the entries with a platform stand-in are filled from it: the input
// panel's SipShowIM (the system's screen keyboard) and the two power-status queries (sysfs). The
// storage-card scan is its own (engine/facade/flash_card.h).
//
// The record is read and filled under its own leaf lock (the keep-alive reads the power status); the
// battery cache belongs to the user-interface thread.

// The entry points, each null when it was not found.
struct TPocketShellEntries {
  // "note_prj.dll": bound, never used (the scan is the engine's own).
  void* (*FindFirstFlashCard)(void* find_data) = nullptr;
  int32_t (*FindNextFlashCard)(void* search, void* find_data) = nullptr;
  // "coredll.dll".
  int32_t (*GetSystemPowerStatusEx)(SYSTEM_POWER_STATUS_EX* status, int32_t update) = nullptr;
  // The length of what was written, 0 on failure.
  uint32_t (*GetSystemPowerStatusEx2)(SYSTEM_POWER_STATUS_EX2* status, uint32_t length, int32_t update) = nullptr;
  int32_t (*SipGetInfo)(SIPINFO* info) = nullptr;
  int32_t (*SipShowIM)(uint32_t flags) = nullptr;
  // "aygshell.dll".
  int32_t (*SHDoneButton)(HWND window, uint32_t state) = nullptr;
  int32_t (*SHSipPreference)(HWND window, int32_t state) = nullptr;
  int32_t (*SHInitDialog)(SHINITDLGINFO* info) = nullptr;
  int32_t (*SHFullScreen)(HWND window, uint32_t flags) = nullptr;
  // Bound for the toolkit's window binding, which calls none of them here.
  void* SHRecognizeGesture = nullptr;
  void* SHHandleWMSettingChange = nullptr;
  void* SHCreateMenuBar = nullptr;
  int32_t (*SHSetAppKeyWndAssoc)(uint8_t key, HWND window) = nullptr;
};

// The binding record.
struct TPocketShellBinding {
  bool bound = false;
  // "note_prj.dll", "coredll.dll", "aygshell.dll"; none is loaded here.
  void* note_prj = nullptr;
  void* coredll = nullptr;
  void* aygshell = nullptr;
  TPocketShellEntries entries;
};

// SHInitDialog; false without it.
QUORV_API bool PocketSH_InitDialog(SHINITDLGINFO* info);
// SHFullScreen; without it the window becomes a visible pop-up (WS_POPUP | WS_VISIBLE) and the answer
// is false.
QUORV_API bool PocketSH_FullScreen(HWND window, uint32_t flags);
// SHSipPreference; without it SIP_UP shows and SIP_DOWN hides the input panel through SipShowIM (false
// when that is missing too), and any other state is false.
QUORV_API bool PocketSH_SipPreference(HWND window, int32_t state);
// SipGetInfo; false without it.
QUORV_API bool PocketSH_SipGetInfo(SIPINFO* info);
// SHSetAppKeyWndAssoc; false without it.
QUORV_API bool PocketSH_SetAppKeyWndAssoc(uint8_t key, HWND window);
// Frees the shell library and clears the binding, so that the next call binds again (the application
// calls it before it starts its updater).
QUORV_API void PocketSH_FreeAygshell();

// SHDoneButton; when it is missing or fails, state 1 sets and any other state clears the window's
// WS_EX_CAPTIONOKBTN. True.
QUORV_API bool Set_Done_Button(HWND window, int32_t state);
// Whether the binding found the shell library (never on Linux). No library is ever copied into the
// program folder: a file planted there would become code that the next load runs.
QUORV_API bool Copy_Dummy_Shell_Library();
// GetSystemPowerStatusEx and GetSystemPowerStatusEx2; false when missing or failing.
QUORV_API bool Get_Power_Status(SYSTEM_POWER_STATUS_EX* status, bool update);
QUORV_API bool Get_Power_Status2(SYSTEM_POWER_STATUS_EX2* status, uint32_t length, bool update);

// The cached power status for the power policy, the data fields and the battery display: on external
// power, the battery's percentage and its charge state (0 high, 1 low, 2 critical, 3 charging, 4 no
// battery, 5 no state: a cached answer). The system is asked at most every 2000 ms; in between the
// last answer is repeated with state 5. False, with false and 0, when the status cannot be read.
// User-interface thread.
QUORV_API bool Battery_Status(bool& ac, int32_t& percent, int32_t& state);

// Tests only: installs a whole entry table as the binding (the shell "present"), or with null clears
// the binding so that the next call binds the platform's. The battery cache is forgotten either way.
QUORV_API void Set_Pocket_Shell_Entries_For_Testing(TPocketShellEntries const* entries);
// Tests only: whether the binding record is bound, and the battery cache as it stands (asked yet,
// valid, percentage), without asking the system.
QUORV_API void Pocket_Shell_State_For_Testing(bool& bound, bool& battery_asked, bool& battery_valid,
                                              int32_t& battery_percent);
