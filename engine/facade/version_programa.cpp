/*
 * Keeps the program's version text and reduces any version text to a three-digit number.
 */
#include "engine/facade/version_programa.h"

namespace {

constexpr char kVersion[] = "2.1.6";

}  // namespace

char const* Version_Text() { return kVersion; }

int32_t Version_Number_Of(char const* texto) {
  int32_t numero = 0;
  int32_t cifras = 0;
  for (char const* p = texto; p != nullptr && *p != 0 && cifras < 3; ++p) {
    // A skipped character does not use up a digit, so "2.10.6" gives 210.
    if (*p < '0' || *p > '9') continue;
    numero = numero * 10 + (*p - '0');
    ++cifras;
  }
  for (; cifras < 3; ++cifras) numero *= 10;
  return numero;
}

int32_t Version_Number() { return Version_Number_Of(kVersion); }
