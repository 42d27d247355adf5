#pragma once

#include "engine/base/export.h"
#include "platform/wintypes.h"

// The engine's entries that run before any second instance is handed over: the library's instance
// handle, the 8-bit forms of three system calls the shell-function binding uses, and the help page.

// The hand-over to a running instance: true when no window of the class runs and the caller starts
// normally; otherwise the command line is handed to that window (the exact lines "/reloadmenu" and
// "/reloadkey" post its reload requests), it is raised and false answered: the caller ends.
QUORV_API bool Ejecuta_CmdLine(char16_t const* commandLine, char const* windowClass);

// Stores the engine library's own handle engine-wide (the load-time initialiser calls it); true.
QUORV_API bool Set_Library_Instance(HINSTANCE instancia);
// The handle stored, null before.
QUORV_API HINSTANCE Library_Instance();

// The system calls on names and texts in the engine code page. A text that does not convert from it
// answers failure (0 or null) and nothing is done.
// Nonzero when the file was copied; with `failIfExists` an existing `to` is left as it is and 0 answered.
QUORV_API int CopyFile8(char const* from, char const* to, int failIfExists);
// The platform's message box (the owner is not used on this system); its answer.
QUORV_API int MessageBox8(HWND owner, char const* text, char const* caption, unsigned style);
// The library's handle, or null. A name without a folder is refused: it would be looked up along the
// library search path, which outside settings could point at other code; the engine passes full paths.
QUORV_API void* LoadLibrary8(char const* path);

// Opens "help\vozezariri_<code>.htm" of the program folder for the configured language ("_en" when
// that page is missing, except for English itself) with the desktop's opener; otherwise GPS text 233 in
// a message box.
QUORV_API void Show_Help_Page();
