#pragma once

// The one wide command line a program of the system receives, made from the arguments Linux hands to
// main: the arguments after the program's name joined by one blank, an argument that holds a blank in
// double quotes, the UTF-8 bytes turned into UTF-16. Bytes that are not UTF-8 each become U+FFFD (one
// for every maximal ill-formed part, as the Unicode standard recommends); the valid text around them
// is kept.

#include <cstddef>
#include <string>

#include "platform/export.h"

namespace plat {

PLATFORM_API std::u16string CommandLineFromArguments(int argc, char const* const* argv);

// UTF-8 to UTF-16 with the replacement rule above.
PLATFORM_API std::u16string Utf16FromUtf8(char const* bytes, size_t n);

}  // namespace plat
