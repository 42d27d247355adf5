#pragma once

#include <cstdint>

#include "engine/base/export.h"

// UTF-16 text made from a DString for system calls, file names and the text renderer; read back with
// DString::Lee_Unicode. It also puts right-to-left sentences into drawing order (ReverseFrase).
class QUORV_API DUString {
 public:
  // The code page of every string whose header says 0 and of every string without buffer. Set at
  // engine start from the settings and again whenever a language is loaded.
  static int default_codepage;

  // `n` bytes (negative: up to the terminator) in `codepage` (0: the process default). The buffer
  // holds n + 20 units, or more when the conversion needs them.
  DUString(char const* bytes, int n = -1, int codepage = 0);
  // An empty text with room for `capacidad` units, terminator included.
  explicit DUString(int capacidad);
  DUString(DUString const& otro);
  ~DUString();

  // The buffer, for system calls that read it or fill at most capacity - 1 units and the terminator.
  operator char16_t*() { return buffer_; }
  operator char16_t const*() const { return buffer_; }
  int32_t Capacity() const { return capacidad_; }

  // The bytes in the process default code page, cut to capacity - 1 units.
  DUString& operator=(char const* bytes);
  // The other's text, with the other's capacity.
  DUString& operator=(DUString const& otro);

  int strlen() const;
  // Reverses the units from `primero` to `ultimo` (below 0 or beyond the end: the last unit).
  void Reverse(int primero, int ultimo);
  // First position at or after `inicio` holding the unit; -1 when absent or `inicio` is at the end.
  int IndexOf(char16_t c, int inicio) const;
  // Logical order of a right-to-left sentence into drawing order: the text is reversed, then every run
  // of left-to-right units (digits, Latin words, with their spaces) is turned back.
  void ReverseFrase();

  // Hebrew, Arabic and their presentation forms.
  static bool Es_Derecha_Izquierda(char16_t c);

 private:
  void Reserva(int capacidad);

  char16_t* buffer_ = nullptr;
  int32_t capacidad_ = 0;
};
