#pragma once

#include "engine/base/export.h"

// A text log written line by line from any thread. The engine keeps one of them as its common log,
// reached through `RegistraComun` by code that has no log object at hand (container errors, language
// tables, caches).
//
// The common log is an engine-wide pointer: the first log constructed while it is empty takes it, and
// the engine log installs itself unconditionally with `Set_Comun`. A log that is destroyed while it is
// the common log withdraws itself, so later `RegistraComun` calls never reach a destroyed object.
class QUORV_API TRegistra {
 public:
  TRegistra(TRegistra const&) = delete;
  TRegistra& operator=(TRegistra const&) = delete;
  virtual ~TRegistra();

  // Writes one line; nothing while the log is not enabled.
  void Write(char const* texto, bool con_hora);
  TRegistra& Log(char const* texto, bool con_hora) {
    Write(texto, con_hora);
    return *this;
  }
  TRegistra& Log(char const* texto) { return Log(texto, false); }

  // The current common log, or null.
  static TRegistra* Comun();
  // Makes `registro` (or nobody, with null) the common log whatever was installed before.
  static void Set_Comun(TRegistra* registro);

 protected:
  // Every log joins as the common log when there is none yet.
  TRegistra();

 private:
  // Lines are written only while set; a log is enabled when it is started.
  bool habilitado_ = false;
};

// Writes a line into the common log when there is one; otherwise does nothing.
QUORV_API void RegistraComun(char const* texto, bool con_hora);
