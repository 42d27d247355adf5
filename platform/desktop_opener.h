#pragma once

#include <string>

#include "platform/export.h"

// Opening a document (a help page, a file the user chose) with the desktop's own program for it, and
// starting a program file.
namespace plat {

// Starts "xdg-open" with the internal name, made a system name, as its one argument and without a shell:
// no text of the name can change what is run. True when the opener started; its own answer is not
// waited for (the desktop reports its failures to the user).
PLATFORM_API bool Open_With_Desktop(char const* name);

// Tests only: every following Open_With_Desktop hands the system name to this instead and answers what
// it answers (null: the opener is started again).
using DesktopOpenerHook = bool (*)(void* user, std::string const& system_name);
PLATFORM_API void Set_Desktop_Opener_Hook(DesktopOpenerHook hook, void* user);

// Starts the program file (an internal name, made a system name) as it is: the file itself is the
// program, with no arguments, no shell and no search of the path, so that nothing but that file runs.
// True when it started; it is not waited for. False for a name that is not a regular file.
PLATFORM_API bool Start_Program(char const* name);

// Tests only: every following Start_Program hands the system name to this instead and answers what it
// answers (null: programs are started again).
using ProgramStarterHook = bool (*)(void* user, std::string const& system_name);
PLATFORM_API void Set_Program_Starter_Hook(ProgramStarterHook hook, void* user);

}  // namespace plat
