#pragma once

#include <string>

#include "platform/export.h"

namespace plat {

// Secrets kept for the user apart from the settings files. A name has the form "<application>/<key>".
//
// Where they are kept is decided at the first call and kept for the process: the session's Secret
// Service (through libsecret) when the session has a bus (DBUS_SESSION_BUS_ADDRESS) and a Secret
// Service answers on it within a few seconds; otherwise (headless runs, a bus that does not answer) a
// file that only the user may read, in the configuration folder (RegistryFolder()), holding one
// hex-encoded value per name. A file whose mode lets anyone else read or write it is refused and not
// read. A Secret Service item carries the attributes "application" and "key" (the two parts of the
// name), so any Secret Service client finds it by them. Every call waits a bounded time, so a hung bus
// never blocks its caller for good. With the Secret Service, a value only the file holds (stored in a
// run without it) is still read. Every answer false comes with why in `motivo`, which never holds a
// secret.
PLATFORM_API bool LoadCredential(std::string const& nombre, std::string& valor, bool& existe, std::string& motivo);
// Stores the value under the name (an empty value removes it). In the file: replaced through a
// temporary file of the same mode and one rename; no copy of the old file is kept. In the Secret
// Service: the default collection; a copy the file still holds from a run without it is then removed.
PLATFORM_API bool StoreCredential(std::string const& nombre, std::string const& valor, std::string& motivo);

enum class CredentialStoreKind { kSecretService, kFile };
// The store the calls use; with the file, `nota` says why the Secret Service is not used (for the log).
PLATFORM_API CredentialStoreKind CredentialStoreInUse(std::string& nota);

// The file store's file (Linux form).
PLATFORM_API std::string CredentialFile();

}  // namespace plat
