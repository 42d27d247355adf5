#pragma once

// The code pages the system's text meets at the platform boundary. Linux file names are UTF-8; text the
// Windows devices kept in their ANSI code page is read as Windows-1252 here.

namespace plat {

// The Windows code page of system ANSI text, used for the code pages 0 and 1.
inline constexpr int kSystemAnsiCodepage = 1252;
// The code page of every name the file layer takes or gives.
inline constexpr int kUtf8Codepage = 65001;

}  // namespace plat
