#pragma once

#include "engine/base/export.h"

// The foundation's text exception ("Error DString n<0", the "VDGerr:" texts and the other thrown
// texts). It owns a copy of its text, so the text outlives whatever buffer it was formatted in; every
// operation boundary catches it.
class QUORV_API TErrorTexto {
 public:
  explicit TErrorTexto(char const* texto);
  TErrorTexto(TErrorTexto const& otro);
  TErrorTexto& operator=(TErrorTexto const& otro);
  ~TErrorTexto();

  char const* Texto() const { return texto_; }
  char const* what() const { return texto_; }

 private:
  char* texto_;
};

// Throws the text as the system's text exception; never returns.
[[noreturn]] QUORV_API void Lanza_Error_Texto(char const* texto);
