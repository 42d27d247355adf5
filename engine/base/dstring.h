#pragma once

#include <cstdint>

#include "engine/base/export.h"

class DString;
class TFicheroZKV;
class TstringConfig;
template <class T>
class Vector;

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

  // Positions are 0-based bytes; -1 means absent. A string without buffer reads as the empty text.
  // Searching for the character 0 finds the terminator (the length; 0 without buffer).
  int strchr(char c) const;
  int strchr(int inicio, char c) const;
  int strchr_single(int inicio, char c) const { return strchr(inicio, c); }
  int strchr_inv(char c) const;
  // Last position at or before `inicio` (clamped to the last character).
  int strchr_inv(int inicio, char c) const;
  // Smallest position at or after `inicio` of any character of the set.
  int strchrs(char const* caracteres, int inicio = 0) const;
  int strstr(char const* subtexto) const;
  int Cuenta_Caracter(char c) const;
  // The last "(" and the first ")" after it; true when that ")" exists (the opening is -1 when the
  // text has a ")" but no "(").
  bool Busca_Parentesis_Internos(int& abre, int& cierra) const;
  // Start of the word after the one at `posicion`: separators inside double quotes do not count.
  int Obten_Siguiente_Palabra(int posicion, char const* separadores) const;

  // A null view equals only a null pointer; it differs from the empty text.
  bool operator==(char const* otro) const;
  bool operator!=(char const* otro) const { return !(*this == otro); }
  // The first n characters; 0 when equal. A null or empty argument gives 0 for an empty text, else 1;
  // an empty text against a non-empty argument gives 1.
  int strncmp(char const* otro, int n) const;

  // From `desde` up to `hasta` exclusive (clamped to the length); empty when the range is outside.
  DString SubString(int desde, int hasta) const;

  // Splitting into new strings (the vector is emptied first). Separators are single bytes given as a
  // set; `maximo` -1 is no limit, otherwise the last of `maximo` words keeps the unsplit rest. Without
  // `vacias` runs of separators give no empty words and a separator at position 0 belongs to the first
  // word. The new words carry `codepage` in their header when it is 0 or more. Always true.
  bool Separa_En_Palabras(char const* separadores, Vector<DString>& palabras, int maximo, bool vacias,
                          int codepage) const;
  // The same; every word that a separator ends keeps that separator as its last character.
  bool Separa_En_Palabras_Y_Mantiene(char const* separadores, Vector<DString>& palabras, int maximo,
                                     bool vacias, int codepage) const;
  // Empty words are kept when `vacias_si_no_cero` is not 0 (callers pass the text's code page there);
  // the words carry no code page and lose their spaces at both ends (tabs stay).
  bool Separa_En_Palabras_SinEspacios(char const* separadores, Vector<DString>& palabras, int maximo,
                                      int vacias_si_no_cero) const;
  // At the first `c`: false (outputs untouched) when it is absent or the first character.
  bool Separa_en_Dos_Por(DString& antes, DString& despues, char c) const;
  bool Separa_Por_Asignacion(DString& clave, DString& valor) const { return Separa_en_Dos_Por(clave, valor, '='); }

  // ---- Numbers and encodings ----

  // Parsing never fails and never changes the text: bad text gives 0 or ends the number. Every number
  // is read in the C locale.
  // Decimal (C rules, saturated to 32 bits), or hexadecimal after a leading lower-case "0x".
  int atoi() const;
  // 64-bit decimal as C's conversion reads it: white space, an optional sign, then digits (saturated
  // to 64 bits).
  int64_t atoi64() const;
  // Hexadecimal digits of the whole text after an optional "0x"; only the last 8 digits count. The
  // argument is kept for the callers' signature and is not used. Non-digits are not rejected: callers
  // test with ishex first.
  int ahextoi(int max_digitos = 8) const;
  bool ishex() const;
  bool is_numeric() const;
  // Datof of the text; `coma` lets a comma be the decimal mark.
  double atof(bool coma = true) const;
  double atof_formula() const { return atof(false); }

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
  void Incre_A(int n, bool holgura) { Incre_A64(n, holgura); }

  // ---- Searching, comparing and editing ----

  // Position of the byte value among the first n bytes (bounded by the buffer: the bytes may hold 0).
  int memchr(char c, int n) const;
  // The pattern from `inicio`. With `mayusculas` each text byte is upper-cased (ASCII) and with
  // `pliega` folded through the code page first; the pattern is compared as given, so callers pass it
  // already upper-cased and folded. With `palabra` the match must not touch word characters.
  int strstrpos(char const* patron, int inicio = 0, bool palabra = false, bool mayusculas = false,
                bool pliega = false) const;
  // Boyer-Moore over the folded, upper-cased text; the pattern is in that form already.
  int search(class BMString const& patron) const;
  int search(char const* patron) const;
  bool Es_String_Corchetes() const;

  // A null pointer, a string without buffer and an empty text are all equal.
  bool operator==(DString const& otro) const { return Strcmp(otro.m_str) == 0; }
  bool operator==(char const* otro) const { return Strcmp(otro) == 0; }
  bool operator!=(DString const& otro) const { return Strcmp(otro.m_str) != 0; }
  bool operator!=(char const* otro) const { return Strcmp(otro) != 0; }
  // Byte order, the empty text before every non-empty text.
  bool operator<(char const* otro) const { return Strcmp(otro) < 0; }
  bool operator<(DString const& otro) const { return Strcmp(otro.m_str) < 0; }
  bool operator>(char const* otro) const { return Strcmp(otro) > 0; }
  bool operator>(DString const& otro) const { return Strcmp(otro.m_str) > 0; }
  // 0 when equal. A null or empty argument gives 0 for an empty text and 1 otherwise; a non-empty
  // argument against an empty text gives -1.
  int Strcmp(char const* otro) const;
  // ASCII letters without case. A null or empty argument gives 0 for an empty text and 1 otherwise; an
  // empty text against a non-empty argument gives 1.
  int Strcmpi(char const* otro) const;
  // Strcmpi under the name other callers know it by. The two-text form is the free function's, so
  // that classes derived from DString keep reaching it unqualified.
  int Dstrcmpi(char const* otro) const { return Strcmpi(otro); }
  static int Dstrcmpi(char const* a, char const* b);
  // The UTF-16 argument in the process default code page, compared with Strcmpi (null reads as empty).
  int CompareNoCase(char16_t const* otro) const;

  // Trimming. Saca_Espacios_AntesDespues leaves tabs and always leaves a buffer.
  void Saca_Espacios_AntesDespues();
  void Saca_EspaciosTabs_AntesDespues();
  void Trim() { Saca_EspaciosTabs_AntesDespues(); }
  void TrimLeft();
  void Saca_Returns_AntesDespues();
  void Saca_Espacios_Duplicados();
  // Cuts at the first "]" (position 1 or later), then removes a leading "["; true when it did.
  bool Saca_Corchetes();
  // Cuts at the last ")" (position 1 or later), then removes a leading "("; true when it did.
  bool Saca_Parententesis();
  // Trims spaces; true when the text was enclosed in the quote ('"' for 0) and both were removed.
  bool Saca_Comillas(char comilla = 0);
  bool Saca_Comillas_MayorMenor();

  bool Elimina_Caracter(char c);
  bool Elimina_Caracter_Todos(char c);
  bool Elimina_Caracteres_Todos(char const* caracteres);
  // Removes the first "&" (a menu accelerator mark).
  DString& Elimina_Umpersand();
  // Ends the text at the first (last) occurrence of the character; its position, or -1 and no change.
  int Caracter_Final(char c);
  int Caracter_Final_inv(char c);
  // The last character; in UTF-8 text the whole last character.
  void Elimina_Ultimo();
  int Sustituye(char de, char a);
  // Every occurrence of `de` by `a` (whole words only when asked); replacements are not searched
  // again. The count.
  int Sustituye(char const* de, char const* a, bool palabra = false);
  void Inserta(char const* texto, int posicion);
  void Elimina(int posicion, int n);
  void SkipFirsts(int n);
  void strncpy(char const* texto, int n);
  // Reverses from `desde` to `hasta` inclusive (-1 or beyond the end: the last character).
  void Reverse(int desde = 0, int hasta = -1);

  // ASCII a-z only; a leading "&" is skipped.
  void Primera_Letra_Mayusculas();
  void ProperCase();
  // Through the code page; `acentos` maps accented letters too.
  void A_Mayusculas(bool acentos = false);
  // Through the code page; with `primera` false the first character keeps its case.
  void A_Minusculas(bool primera = true);
  // Strict folding of every byte, so that the text becomes plain ASCII.
  void Elimina_Caracteres_128();

  DString Mid(int inicio, int n) const;
  // From `primero` to `ultimo` inclusive; -1 is the end.
  DString Mid2(int primero, int ultimo) const;

  // The splitters of CDString with this string's own code page.
  using CDString::Separa_En_Palabras;
  using CDString::Separa_En_Palabras_Y_Mantiene;
  using CDString::Separa_En_Palabras_SinEspacios;
  bool Separa_En_Palabras(char const* separadores, Vector<DString>& palabras, int maximo, bool vacias) const {
    return CDString::Separa_En_Palabras(separadores, palabras, maximo, vacias, GetCodepage());
  }
  bool Separa_En_Palabras_Y_Mantiene(char const* separadores, Vector<DString>& palabras, int maximo,
                                     bool vacias) const {
    return CDString::Separa_En_Palabras_Y_Mantiene(separadores, palabras, maximo, vacias, GetCodepage());
  }
  bool Separa_En_Palabras_SinEspacios(char const* separadores, Vector<DString>& palabras, int maximo) const {
    return CDString::Separa_En_Palabras_SinEspacios(separadores, palabras, maximo, GetCodepage());
  }

 private:
  void Recorta(bool (*quitar)(char), bool final);
  bool Quita_Delimitadores(char inicial, char final);
  int Corta_En(int posicion);
  bool Es_Del_Buffer(char const* texto) const;
  void Reemplaza(int posicion, int quitar, char const* texto, int n);
  DString Parte(int desde, int n) const;

 public:

  // ---- Numbers and encodings ----

  // Integers are written in decimal as signed 32-bit values (unsigned ones of 2^31 and above appear
  // negative, as stored files have them). `long` was 32-bit where those files were made and is 64-bit
  // here: a value that fits 32 bits is written as before, a wider one whole, never cut to its low
  // half. Numbers are written in the C locale.
  void itoa(int valor);
  DString& strcatnum(int valor);
  DString& operator=(int valor);
  DString& operator<<(int valor) { return strcatnum(valor); }
  DString& operator<<(short int valor) { return strcatnum(valor); }
  DString& operator<<(long int valor) { return *this << static_cast<long long>(valor); }
  DString& operator<<(unsigned int valor) { return strcatnum(static_cast<int32_t>(valor)); }
  DString& operator<<(unsigned long int valor);
  DString& operator<<(bool valor) { return strcatnum(valor ? 1 : 0); }
  DString& operator<<(long long valor);
  // The value with this string's float precision, truncated (never rounded).
  DString& operator<<(double valor);
  DString& operator<<(float valor) { return *this << static_cast<double>(valor); }
  // The text becomes the value with `cifras` digits in all (integer digits and a minus sign count).
  void Print_Float_Cifras(double valor, int cifras);

  // Each takes the first space-delimited word off the front.
  DString& operator>>(short int& valor);
  DString& operator>>(int& valor);
  DString& operator>>(unsigned long int& valor);
  DString& operator>>(float& valor);
  DString& operator>>(double& valor);
  // True when the whole text reads as a non-zero integer; the text after the first space remains.
  DString& operator>>(bool& valor);

  // The C library's formatting (Windows meanings: "l", "D", "O", "U" take 32-bit values, "I64" a
  // 64-bit one); the result replaces the text whatever its length. The C library's count. A width or
  // precision above 16 MiB fails: -1 and the text "Error: format field too wide".
  int Dsprintf(char const* formato, ...);
  // The system's own formatter for integers and texts ("%a" writes a two-letter tile name); other
  // conversions copy only their letter. The length of the result; a field as wide as Dsprintf refuses
  // fails the same way.
  int Dsnprintf(char const* formato, ...);

  // The first n bytes as 2n upper-case hexadecimal digits (all bytes when n is negative).
  void PasaHex(int n);
  DString PasaHexL(int n = -1) const;
  // The reverse; false and no change for an odd length or a non-hexadecimal text. The bytes may hold
  // 0, so `n` (the byte count) is authoritative.
  bool SacaHex(int& n);
  void Codifica_String_url();
  void URLDecode();
  void CodificaComasRet();
  void DescodificaComasRet();
  // The text between "<BODY>" and "</BODY>" without CR and LF at its ends; false and no change when
  // the text has no such body.
  bool Select_Body_url();
  // n bytes from the system's random source (they may hold 0) and a terminator.
  void RandomBytes(int n);

 private:
  // The word before the first space; this string keeps what follows that space.
  DString Lee_Palabra_Space();

 public:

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
  // The text of a text setting (it reads the setting first); with its two conversions a plain
  // assignment would be ambiguous.
  DString& operator=(TstringConfig& config);

  // ---- File object ----

  // Reads the text with the file's reading operator (a token in text mode, a counted string in binary
  // mode); the file position before it.
  int64_t Read(TFicheroZKV& fichero);
  // Read on a file opened for reading; otherwise writes the text with the file's writing operator. The
  // file position before it.
  int64_t Serialize(TFicheroZKV& fichero);

 private:
  struct Cabecera {
    int32_t capacidad;
    uint16_t codepage;
    int16_t precision;
  };
  static_assert(sizeof(Cabecera) == 8, "the header is 8 bytes ahead of the characters");

  Cabecera* Cab() const { return reinterpret_cast<Cabecera*>(m_str - sizeof(Cabecera)); }
  // The growth rule on sizes that an operation adds up (index + 1, position + count): a sum beyond
  // what the 32-bit capacity describes ends the process as a failed allocation, never wraps round to
  // a small buffer that the caller would then overrun.
  void Incre_A64(int64_t n, bool holgura);
  void Copia_Texto(char const* texto, int longitud);
  void Anyade(char const* texto, int longitud);

  friend class DStringPool;
};
