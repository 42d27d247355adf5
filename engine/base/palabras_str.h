#pragma once

#include <cstdint>

#include "engine/base/dstring.h"
#include "engine/base/export.h"
#include "engine/base/vectores.h"

// The in-place splitter of the hot paths (device sentences, file lines): it cuts a DString at its
// separators by overwriting them with terminators and keeps pointers to the pieces, so it allocates
// nothing for up to 50 words and never copies text. The words are valid while that string lives
// unchanged.
class QUORV_API TPalabrasStr {
 public:
  static constexpr int32_t kPalabrasInternas = 50;

  TPalabrasStr() = default;
  TPalabrasStr(DString& texto, char const* separadores, int32_t maximo, bool vacias);
  // A copy names the same words of the same text; a heap table is copied, never shared.
  TPalabrasStr(TPalabrasStr const& otro);
  TPalabrasStr& operator=(TPalabrasStr const& otro);
  ~TPalabrasStr();

  // Splits into at most `maximo` words (0 or less: no limit; the last word keeps the rest of the
  // text), keeping empty words when asked. The count.
  int32_t Lee(DString& texto, char const* separadores, int32_t maximo, bool vacias);

  // Word i; the empty text outside 0 to count - 1.
  CDString operator[](int32_t i) const;
  bool Existe(int32_t i) const { return i >= 0 && i < n; }
  int32_t Numero() const { return n; }
  int32_t Base() const { return 0; }
  void Vacia();

  // -1 before the first split.
  int32_t n = -1;

 private:
  char* internas_[kPalabrasInternas] = {};
  char** tabla_ = nullptr;  // used instead of internas_ when a split finds more than 50 words
  int32_t capacidad_tabla_ = 0;

  char** Palabras() { return tabla_ != nullptr ? tabla_ : internas_; }
  char* const* Palabras() const { return tabla_ != nullptr ? tabla_ : internas_; }
};

// A key=value pair of TKeyValueList.
struct QUORV_API TKeyValue {
  DString key;
  DString value;
};

// The lines of a text that have the form key=value.
class QUORV_API TKeyValueList : public VectorP<TKeyValue> {
 public:
  TKeyValueList() : VectorP<TKeyValue>(0, 16, true) {}

  // Lines split at the separators (CR LF when none are given), empty lines dropped; each line split
  // at its first "=", the key stripped of spaces and tabs, the value kept as it stands. Lines without
  // "=" before some text, or with an empty key, are dropped.
  void Read(DString const& texto, char const* separadores = nullptr);
  // Copies the value of the first pair whose key equals the text byte for byte.
  bool Find(char const* key, DString& value) const;
  // The value of a key, the empty text when absent.
  DString Get(char const* key) const;
};
