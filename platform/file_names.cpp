/*
 * Converts names between UTF-8 and a code page through iconv. What cannot be converted is replaced
 * by the rule each direction hands to Convert, and when iconv does not know the code page a
 * byte-wise fallback builds the result instead. Null gives an empty string; ASCII text and
 * requests for UTF-8 itself come back unchanged.
 */
#include "platform/file_names.h"

#include <iconv.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace plat {

namespace {

bool IsAscii(const char* s) {
  for (; *s != 0; ++s) {
    if (static_cast<unsigned char>(*s) >= 0x80) return false;
  }
  return true;
}

std::string CharsetOf(int codepage) {
  if (codepage == 0 || codepage == 1) codepage = kSystemAnsiCodepage;
  if (codepage == kUtf8Codepage) return "UTF-8";
  if (codepage == 28591) return "ISO-8859-1";
  if (codepage == 20127) return "ASCII";
  char buf[24];
  std::snprintf(buf, sizeof buf, "CP%d", codepage);
  return buf;
}

// Writes at most two bytes, so c must stay below 0x800. The callers pass single bytes: 0xE9
// becomes C3 A9.
void AppendUtf8(std::string& out, unsigned c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

// Length of the UTF-8 sequence that starts with byte b (1 for a stray byte).
size_t Utf8Length(unsigned char b) {
  if (b >= 0xF0 && b <= 0xF4) return 4;
  if (b >= 0xE0) return b <= 0xEF ? 3 : 1;
  if (b >= 0xC2) return 2;
  return 1;
}

// Runs iconv over the whole input; `on_bad` handles an unconvertible position and says how many input
// bytes it consumed.
template <class OnBad>
bool Convert(const std::string& to, const std::string& from, const char* in, std::string& out, OnBad on_bad) {
  iconv_t cd = iconv_open(to.c_str(), from.c_str());
  if (cd == reinterpret_cast<iconv_t>(-1)) return false;
  size_t in_left = std::strlen(in);
  char* src = const_cast<char*>(in);
  char buf[256];
  while (in_left > 0) {
    char* dst = buf;
    size_t out_left = sizeof buf;
    size_t rc = iconv(cd, &src, &in_left, &dst, &out_left);
    out.append(buf, static_cast<size_t>(dst - buf));
    // E2BIG only says that `buf` is full, and the loop goes on with the rest. After any other
    // error src stands at the offending bytes, so on_bad must consume at least one or the loop
    // would not end.
    if (rc == static_cast<size_t>(-1) && errno != E2BIG) {
      size_t used = on_bad(reinterpret_cast<unsigned char*>(src), in_left, out);
      src += used;
      in_left -= used;
      iconv(cd, nullptr, nullptr, nullptr, nullptr);
    }
  }
  iconv_close(cd);
  return true;
}

}  // namespace

std::string NameToUtf8(const char* name, int codepage) {
  if (name == nullptr) return std::string();
  if (codepage == kUtf8Codepage || IsAscii(name)) return name;
  std::string out;
  auto byte_as_character = [](unsigned char* at, size_t, std::string& o) {
    AppendUtf8(o, *at);
    return size_t(1);
  };
  if (!Convert("UTF-8", CharsetOf(codepage), name, out, byte_as_character)) {
    out.clear();
    for (const char* p = name; *p != 0; ++p) AppendUtf8(out, static_cast<unsigned char>(*p));
  }
  return out;
}

std::string NameFromUtf8(const char* utf8, int codepage) {
  if (utf8 == nullptr) return std::string();
  if (codepage == kUtf8Codepage || IsAscii(utf8)) return utf8;
  std::string out;
  auto question_mark = [](unsigned char* at, size_t left, std::string& o) {
    o += '?';
    size_t n = Utf8Length(*at);
    // A sequence cut off by the end of the text may claim more bytes than are left, and in_left
    // would then wrap around.
    return n <= left ? n : left;
  };
  if (!Convert(CharsetOf(codepage), "UTF-8", utf8, out, question_mark)) {
    // Byte for character: what fits in one byte stays, the rest becomes '?'.
    out.clear();
    const unsigned char* p = reinterpret_cast<const unsigned char*>(utf8);
    while (*p != 0) {
      size_t n = Utf8Length(*p);
      // Lead bytes C2 and C3 cover the characters up to 0xFF: C3 A9 gives (3 << 6) | 0x29 = 0xE9.
      if (n == 2 && (p[1] & 0xC0) == 0x80 && *p <= 0xC3) {
        out += static_cast<char>(((*p & 0x1F) << 6) | (p[1] & 0x3F));
      } else {
        out += (n == 1 && *p < 0x80) ? static_cast<char>(*p) : '?';
      }
      for (size_t i = 0; i < n && *p != 0; ++i) ++p;
    }
  }
  return out;
}

}  // namespace plat
