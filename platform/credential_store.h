#pragma once

#include <string>

#include "platform/export.h"

namespace plat {

// Secrets kept for the user apart from the settings files: a file that only the user may read, in the
// configuration folder (RegistryFolder()), holding one hex-encoded value per name. A file whose mode
// lets anyone else read or write it is refused and not read. Every answer false comes with why in
// `motivo`, which never holds a secret.
PLATFORM_API bool LoadCredential(std::string const& nombre, std::string& valor, bool& existe, std::string& motivo);
// Stores the value under the name (an empty value removes it), replacing the file through a temporary
// file of the same mode and one rename; no copy of the old file is kept.
PLATFORM_API bool StoreCredential(std::string const& nombre, std::string const& valor, std::string& motivo);
// The store's file (Linux form).
PLATFORM_API std::string CredentialFile();

}  // namespace plat
