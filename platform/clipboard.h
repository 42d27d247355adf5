#pragma once

// The desktop's clipboard, as UTF-8 text. User-interface thread only.

#include <string>

#include "platform/export.h"

namespace plat {

// False when there is no video system or the clipboard refuses the text.
PLATFORM_API bool SetClipboardTextUTF8(std::string const& text);
// The clipboard's text; empty when it holds none or cannot be read.
PLATFORM_API std::string GetClipboardTextUTF8();

}  // namespace plat
