#pragma once

// The text of file names at the system boundary. Linux names are UTF-8 bytes; the engine keeps names in
// a Windows code page (the one a string records, 1252 by default). The file layer takes UTF-8, so every
// name is converted on its way out and every Linux path on its way in.

#include <string>

#include "platform/export.h"

namespace plat {

// The Windows code page of system ANSI text here, used for code pages 0 and 1.
inline constexpr int kSystemAnsiCodepage = 1252;
inline constexpr int kUtf8Codepage = 65001;

// Bytes of a name in `codepage` as UTF-8. A byte that the code page leaves undefined stands for the
// Unicode character of the same value, as the devices' own conversion does, so no name is ever lost;
// a code page iconv does not know is read byte for character (ISO-8859-1).
PLATFORM_API std::string NameToUtf8(const char* name, int codepage);

// A UTF-8 name in `codepage`. A character the code page cannot hold becomes '?', as the devices'
// conversion writes it; invalid UTF-8 bytes become '?' as well.
PLATFORM_API std::string NameFromUtf8(const char* utf8, int codepage);

}  // namespace plat
