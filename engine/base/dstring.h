#pragma once

#include <cstdint>

#include "engine/base/export.h"

class DString;
class TFicheroZKV;

// A read-only view of NUL-terminated text: one pointer, null for the empty text. It never allocates
// or frees; copying it copies the pointer.
class QUORV_API CDString {
 public:
  CDString() : m_str(nullptr) {}
  CDString(char const* texto) : m_str(const_cast<char*>(texto)) {}
  CDString(CDString const& otro) = default;
  CDString& operator=(CDString const& otro) = default;

  // Walks the view along its text.
  CDString& operator++() {
    if (m_str != nullptr) ++m_str;
    return *this;
  }

  // The characters, never null: a string without buffer reads as the shared empty text.
  char const* c_str() const { return m_str != nullptr ? m_str : Get_str_null(); }
  operator char const*() const { return c_str(); }
  // The raw pointer, null when there is no buffer.
  char const* c_ptr() const { return m_str; }

  // Character i, or 0 outside the text.
  char operator[](int i) const;

  int strlen() const;
  bool is_null() const { return m_str == nullptr || m_str[0] == 0; }

  static char const* Get_str_null();

  // ---- Searching, comparing and splitting ----

  // ---- Numbers and encodings ----

 protected:
  char* m_str;
};

// The system's byte string. It owns one heap block: a small header (capacity, code page, float
// precision) followed by the characters; the object itself is one pointer to the first character.
// A buffer never shrinks while the string lives; emptying keeps it.
class QUORV_API DString : public CDString {
 public:
  DString() = default;
  DString(char const* texto);
  DString(unsigned char const* texto);
  DString(DString const& otro);
  DString(CDString const& otro);
  ~DString();
  // The destructor's work under the name callers use to free a string early.
  void Deletea();

  DString& operator=(char const* texto);
  DString& operator=(unsigned char const* texto) { return *this = reinterpret_cast<char const*>(texto); }
  DString& operator=(CDString const& otro);
  DString& operator=(DString const& otro);

  DString& operator+=(char const* texto);
  DString& operator+=(unsigned char const* texto) { return *this += reinterpret_cast<char const*>(texto); }
  DString& operator+=(DString const& otro);
  DString& operator+=(char c);
  DString& operator<<(char const* texto) { return *this += texto; }
  DString& operator<<(unsigned char const* texto) { return *this += texto; }
  DString& operator<<(DString const& otro);
  DString& operator<<(char c) { return *this += c; }
  DString& operator<<(unsigned char c) { return *this += static_cast<char>(c); }

  DString operator+(DString const& otro) const;
  DString operator+(char const* texto) const;
  DString operator+(char c) const;

  // The argument takes the whole text with its code page; this string is left empty.
  DString& operator>>(DString& destino);
  // The argument takes the first character (0 when empty); this whole string is left empty.
  DString& operator>>(char& c);

  char const* c_str() const { return CDString::c_str(); }

  // Writable character i; the buffer grows to hold i + 1 bytes. A negative index throws.
  char& operator[](int i);
  char operator[](int i) const { return CDString::operator[](i); }

  char Ultimo_Caracter() const;
  char& Ultimo_Caracter();

  bool IsEmpty() const { return is_null(); }
  // Capacity of the characters and their terminator (0 without buffer).
  int clentot() const;
  // Bytes the block occupies, header included (0 without buffer).
  int memsize() const;

  int GetCodepage() const;
  void SetCodepage(int codepage);
  void SetPrecision_Floats(int precision);
  // The count of decimals used when a float or double is appended.
  int GetPrecision_Floats() const;

  // Writable characters for at least n + 10 bytes.
  char* pchar(int n);
  // Writable characters for exactly n bytes when the buffer must grow.
  char* pcharF(int n);
  // Copies n bytes to the start; the count includes the terminator when the caller wants one.
  void memcpy(char const* origen, int n);
  // Copies n bytes to the position, without adding a terminator.
  void memcat(int posicion, char const* origen, int n);
  void rellena(char c, int n);
  void Vacia();
  void Empty();
  void reset() { Empty(); }

  // Record in a C standard-library stream: 16-bit little-endian length, the bytes, a line feed.
  // False (nothing written) when the text does not fit the 16-bit length or the stream fails.
  bool Grava(void* fichero) const;
  // 1 on success. 0 when the record is longer than `limite` (only the length bytes are consumed) or
  // the stream ends inside the record; the string is then left as it was.
  int Lee(void* fichero, int limite);

  // Growth rule of every writing operation: makes room for n bytes, with slack when asked.
  void Incre_A(int n, bool holgura);

  // ---- Searching, comparing and editing ----

  // ---- Numbers and encodings ----

  // ---- Code pages and wide text ----

  // UTF-16 text in the process default code page; a null pointer gives no buffer.
  DString(char16_t const* texto);
  // The UTF-16 text in this string's code page (Lee_Unicode).
  DString& operator=(char16_t const* texto);
  // The UTF-16 text in this string's code page, appended like a DString.
  DString& operator+=(char16_t const* texto);

  // Re-encodes the bytes into the code page (negative: the process default) and records it; 1 is
  // converted as the system code page 0 and recorded as 0. Nothing happens when both are equal.
  void ChangeCodepage(int codepage);
  // Records `codepage` (when >= 0), then re-encodes into `nuevo` when the two differ.
  void SetCodepage(int codepage, int nuevo);
  // The text becomes the UTF-16 text (n units, all up to the terminator when negative) in this string's
  // code page; a null or empty source empties it; a conversion that gives nothing leaves "utf16 error!".
  void Lee_Unicode(char16_t const* texto, int n = -1);
  // True when the text holds at least one well-formed multi-byte UTF-8 sequence; the string is then
  // recorded as UTF-8. The bytes are never changed.
  bool IsUTF8();
  // Search folding of every character; true when something changed.
  bool SimplificaAcentosEnyesEtc();
  // Appends the variant letters of the text's letters; true when the text is not empty afterwards.
  bool ExpandeEnyesStrassenEtc();
  // The byte of the code page (below 1: the process default) for a UTF-16 key code.
  static int KeyFromUTFToCodepage(int key, int codepage);

 private:
  struct Cabecera {
    int32_t capacidad;
    uint16_t codepage;
    int16_t precision;
  };
  static_assert(sizeof(Cabecera) == 8, "the header is 8 bytes ahead of the characters");

  Cabecera* Cab() const { return reinterpret_cast<Cabecera*>(m_str - sizeof(Cabecera)); }
  void Copia_Texto(char const* texto, int longitud);
  void Anyade(char const* texto, int longitud);

  friend class DStringPool;
};
