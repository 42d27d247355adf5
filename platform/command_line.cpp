#include "platform/command_line.h"

#include <cstdint>
#include <cstring>

namespace plat {

namespace {

constexpr char16_t kReplacement = 0xFFFD;

void Append(std::u16string& out, uint32_t cp) {
  if (cp < 0x10000) {
    out.push_back(static_cast<char16_t>(cp));
    return;
  }
  cp -= 0x10000;
  out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
  out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
}

}  // namespace

std::u16string Utf16FromUtf8(char const* bytes, size_t n) {
  std::u16string out;
  out.reserve(n);
  auto const* s = reinterpret_cast<unsigned char const*>(bytes);
  size_t i = 0;
  while (i < n) {
    unsigned const b = s[i];
    if (b < 0x80) {
      out.push_back(static_cast<char16_t>(b));
      ++i;
      continue;
    }
    // The length the lead byte announces and the range its first continuation byte must lie in, which
    // refuses overlong forms, surrogates and values beyond U+10FFFF at the earliest byte.
    size_t len = 0;
    unsigned lo = 0x80, hi = 0xBF;
    uint32_t cp = 0;
    if (b >= 0xC2 && b <= 0xDF) {
      len = 2;
      cp = b & 0x1F;
    } else if (b >= 0xE0 && b <= 0xEF) {
      len = 3;
      cp = b & 0x0F;
      if (b == 0xE0) lo = 0xA0;
      if (b == 0xED) hi = 0x9F;
    } else if (b >= 0xF0 && b <= 0xF4) {
      len = 4;
      cp = b & 0x07;
      if (b == 0xF0) lo = 0x90;
      if (b == 0xF4) hi = 0x8F;
    } else {
      out.push_back(kReplacement);
      ++i;
      continue;
    }
    size_t k = 1;
    for (; k < len && i + k < n; ++k) {
      unsigned const c = s[i + k];
      if (c < lo || c > hi) break;
      cp = (cp << 6) | (c & 0x3F);
      lo = 0x80;
      hi = 0xBF;
    }
    if (k == len) {
      Append(out, cp);
    } else {
      // The lead byte and the continuation bytes that fitted form one ill-formed part.
      out.push_back(kReplacement);
    }
    i += k;
  }
  return out;
}

std::u16string CommandLineFromArguments(int argc, char const* const* argv) {
  std::string line;
  for (int a = 1; a < argc; ++a) {
    if (argv[a] == nullptr) continue;
    if (a > 1) line.push_back(' ');
    bool const quoted = std::strchr(argv[a], ' ') != nullptr;
    if (quoted) line.push_back('"');
    line += argv[a];
    if (quoted) line.push_back('"');
  }
  return Utf16FromUtf8(line.data(), line.size());
}

}  // namespace plat
