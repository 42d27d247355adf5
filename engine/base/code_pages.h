#pragma once

#include <atomic>
#include <cstdint>

#include "engine/base/dstring.h"
#include "engine/base/export.h"
#include "engine/base/vectores.h"

// One code page held as direct tables, so that conversion, folding and case mapping of single-byte
// text cost one table access per byte.
struct QUORV_API TCodePageQuorv {
  static constexpr int kEntradasBloque = 128;
  static constexpr int kMaxBloques = 5;
  static constexpr int kEntradas = kMaxBloques * kEntradasBloque + 1;

  // Windows code-page number.
  int32_t codepage = 0;
  // 1 for an ordinary single-byte code page, 5 with the Arabic contextual forms.
  int32_t bloques = 1;
  // Entry i (below 640) belongs to byte 0x80 + (i mod 128) of block i / 128: block 0 is the character
  // of each byte, blocks 1 to 4 its isolated, initial, medial and final forms. The entry after the last
  // block is the file's extra value and belongs to no byte.
  uint16_t conversion[kEntradas] = {};
  // Search folding (mode 0), strict folding (mode 1), upper case and lower case of every byte.
  unsigned char pliega[256] = {};
  unsigned char pliega_estricto[256] = {};
  unsigned char mayusculas[256] = {};
  unsigned char minusculas[256] = {};
};

// The ASCII case mappings, the part of every code page's that needs no table.
inline unsigned char Mayuscula_Ascii(unsigned char c) { return c >= 'a' && c <= 'z' ? c - ('a' - 'A') : c; }
inline unsigned char Minuscula_Ascii(unsigned char c) { return c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c; }

// The process-wide code-page layer: conversion between a code page and UTF-16, case mapping, accent
// folding and letter variants, with the tables loaded from "codepage*.dat" files at engine start.
//
// Conversions try, in order: the loaded table of the code page, the own UTF-8 codec (65001), the
// system's conversion (glibc iconv) and last a byte-for-unit mapping, so they always give output. A
// result that does not fit the caller's buffer gives 0: it never falls to another method's mapping.
//
// Tables are added only while the engine starts, on one thread; afterwards every thread reads them.
class QUORV_API TCodePages {
 public:
  static constexpr int kUtf8 = 65001;
  static constexpr int kLatin1 = 28591;
  // Folding modes.
  static constexpr int kPliegaBusqueda = 0;
  static constexpr int kPliegaEstricto = 1;

  TCodePages();
  TCodePages(TCodePages const&) = delete;
  TCodePages& operator=(TCodePages const&) = delete;

  // The engine's one object, created when the library loads.
  static TCodePages& Global();

  // ---- Tables ----

  // Index of the record for a code page (0 counts as 1252), or -1.
  int Find_Table(int codepage) const;
  // The current-table indexes (the last code page asked for and the index found), -1 before any.
  void Current_Indexes(int& codepage, int& indice) const;
  // Sets both current-table indexes back to -1 (the engine's end).
  void Forget_Current() const { Olvida_Cache(); }
  int Num_Tables() const { return tablas_.Count(); }
  TCodePageQuorv const& Table(int indice) const { return tablas_[indice]; }
  // Loads every "codepage*.dat" of the program folder's symbols\codepages; the count loaded.
  int Load_Folder();
  // The same for the files of any folder (in the system's "\" form).
  int Load_Folder(char const* carpeta);
  // Appends a record read from the file; a refused file leaves no record and is named in the log. A
  // code page that already has a table keeps it: a later start of the engine reads the folder again.
  bool Add_Table_File(char const* nombre);
  // Reads a table file into the record. False, with the reason, when the file does not open or is not
  // a table of a version and layout this system writes.
  bool Load_Table(TCodePageQuorv& registro, char const* nombre, DString* error = nullptr) const;
  // The same from the bytes of a file.
  static bool Load_Table_Bytes(TCodePageQuorv& registro, unsigned char const* datos, int64_t n,
                               DString* error = nullptr);
  // The four byte tables of the built-in rules of a code page (as a version 1 file gets them).
  static void Builtin_Tables(int codepage, TCodePageQuorv& registro);

  // ---- Conversion ----

  // Bytes to UTF-16 into `buffer` of `capacidad` units, terminated when there is room; the count of
  // units written. Without buffer, the count the conversion needs (the caller adds the terminator).
  // With a buffer, a count below 1 writes the empty text and gives 1.
  int To_Wide(int codepage, char const* bytes, int n, char16_t* buffer, int capacidad) const;
  // UTF-16 (n units, -1 up to the terminator) to bytes, with the same rules; a null source with a
  // buffer writes the empty text and gives 1.
  int From_Wide(int codepage, char16_t const* texto, int n, char* buffer, int capacidad) const;

  // ---- One byte of a single-byte code page ----
  // With a record the table's byte; otherwise the built-in rule. In UTF-8 text a byte from 0x80 up is
  // only part of a character: it keeps its value (mode 1 gives "?").

  unsigned char Fold_Char(int codepage, unsigned char c, int modo) const;
  // `acentos` asks the built-in rules to map accented letters too; a table maps every byte.
  unsigned char Upper_Char(int codepage, unsigned char c, bool acentos) const;
  unsigned char Lower_Char(int codepage, unsigned char c, bool acentos) const;

  // ---- Whole texts, in the string's own code page ----
  // UTF-8 texts are mapped character by character; bytes that do not decode are left as they are, but
  // strict folding (which promises plain ASCII) gives one '?' for each refused sequence.

  void Upper_String(DString& texto, bool acentos) const;
  // Accented letters always included; with `primera` false the first character keeps its case.
  void Lower_String(DString& texto, bool primera) const;
  // Folds every character; the count of characters changed.
  int Fold_String(DString& texto, int modo) const;
  // Appends the variant letters of the text's letters; true when the text is not empty afterwards.
  bool Expand_Variants(DString& texto) const;
  // The byte of the code page whose conversion is the key (the last match; "?" when none) when the
  // code page has a record and the key is 128 or more; otherwise the key.
  int Key_To_Codepage(int key, int codepage) const;

  // ---- Code-page facts ----

  static bool IsCodePage_RigtToLeft(int codepage) { return codepage == 1255 || codepage == 1256; }
  // "UTF-8" for 65001, the empty text otherwise.
  static DString CodePage_Name(int codepage);
  // "UTF-8" gives 65001, "ISO-8859-1" 28591, any other name -1.
  static int CodePage_From_Name(char const* nombre);

  // ---- UTF-16 characters ----

  // The simple case mappings and the folding that UTF-8 text gets.
  static char32_t Upper_Unicode(char32_t c);
  static char32_t Lower_Unicode(char32_t c);
  // The folded character, or the character itself when it has no plain letter.
  static char32_t Fold_Unicode(char32_t c);

  // The one UTF-8 decoder of the engine: the character at `p` (n >= 1 bytes remain) and the bytes it
  // takes; `valido` false and U+FFFD for a bad, overlong, surrogate or out-of-range sequence.
  static char32_t Decodifica_Utf8(unsigned char const* p, int n, int& tomados, bool& valido);

 private:
  TCodePageQuorv const* Registro(int codepage) const;
  void Olvida_Cache() const;

  Vector<TCodePageQuorv> tablas_;
  // The last code page asked for (high half) and the index found (low half), changed as one value.
  mutable std::atomic<uint64_t> cache_;
};
