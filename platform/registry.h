#pragma once

// The registry of the devices, kept as text files: one file per root key, "<root name>.reg", in the
// configuration folder. A file lists its keys as "[SOFTWARE\QuorvGPS\General]" lines, each followed by
// its values, one "name=form" line per value:
//   sz:<text>          a REG_SZ value: UTF-16 with one terminating NUL, shown as UTF-8
//   dword:<8 hex>      a REG_DWORD value of four bytes
//   hex(<type>):<hex>  any other value, byte for byte
// Names and texts escape '%', '=' (names only), '[' at the start of a name and control characters as
// "%XX". Key paths and value names compare without regard to case, as the system's registry does, and
// keep the case they were created with.
//
// Every change rewrites the file through a temporary file beside it and one rename, so the file always
// holds the old or the new content. A file that exists but cannot be read or parsed is never written
// over: reads and writes of that root then fail. All functions are safe to call from any thread.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/export.h"

namespace plat {

enum class RegistryRoot { kLocalMachine, kCurrentUser };

// The folder of the stores (Linux form): QUORV_CONFIG_DIR when set, else $XDG_CONFIG_HOME/quorv, else
// ~/.config/quorv.
PLATFORM_API std::string RegistryFolder();

// The file of one root key (Linux form), such as ".../HKEY_LOCAL_MACHINE.reg".
PLATFORM_API std::string RegistryFile(RegistryRoot root);

// An open key: the root and the path below it. Opening checks (or makes) the key; the later calls
// work on the store as it is at that moment.
class PLATFORM_API RegistryKey {
 public:
  RegistryKey() = default;

  // Opens an existing key, or with `create` makes it (its parents need no entries of their own). The
  // path is UTF-8 with '\' between its parts; empty parts are ignored. False when the key is missing
  // (without `create`), when the path is empty or when the store cannot be read or written.
  bool Open(RegistryRoot root, const char* path, bool create);
  void Close();
  bool IsOpen() const { return open_; }

  // The type and bytes of a value; false when the key is closed or gone, or the value is missing.
  bool QueryValue(const char* name, uint32_t* type, std::vector<uint8_t>* data) const;
  // Creates or replaces a value (the key is made again when it was deleted meanwhile).
  bool SetValue(const char* name, uint32_t type, const void* data, std::size_t n);

  // A value of any type read as UTF-16 up to its first NUL unit (an odd last byte is dropped), as
  // UTF-8.
  bool QueryText(const char* name, std::string* utf8) const;
  // A REG_SZ value holding the UTF-8 text as UTF-16 with its terminating NUL.
  bool SetText(const char* name, const char* utf8);

 private:
  RegistryRoot root_ = RegistryRoot::kLocalMachine;
  std::string path_;
  bool open_ = false;
};

// UTF-16 and UTF-8 both ways. Bytes that are not UTF-8 and unpaired surrogates become U+FFFD.
PLATFORM_API std::u16string Utf8ToUtf16(const char* utf8);
PLATFORM_API std::string Utf16ToUtf8(const char16_t* texto, std::size_t n);

}  // namespace plat
