#pragma once

#include "engine/base/export.h"
#include "platform/wintypes.h"

// The engine's entries that run before any second instance is handed over: the library's instance
// handle, the 8-bit forms of three system calls the shell-function binding uses, and the help page;
// and the hand-over of a second start's command line to the instance that runs.

// The name of the hand-over library in the program folder and its two entries: the first without
// arguments, the second with the command line in the engine code page; each answers nonzero when done
// (the second: the running engine took the file).
inline constexpr char kHandOverLibrary[] = "QuorvPORT.so";
inline constexpr char kHandOverInit[] = "QuorvGPSPort_Init";
inline constexpr char kHandOverOpenFile[] = "QuorvGPSPort_OpenFile";
using TFuncHandOverInit = int (*)();
using TFuncHandOverOpenFile = int (*)(char const* command_line);

// True when no window is published under the class: the caller starts normally. Otherwise the line
// goes to that window ("/reloadkey" and "/reloadmenu" as its reload messages, "/compileskins" as
// nothing, an empty line as nothing, anything else as a file name through the hand-over library, a
// relative name first made absolute against this process's working folder), the window is raised and
// false answered: the caller ends. A file that could not be handed over is logged and named in a box.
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
