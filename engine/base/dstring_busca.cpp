/*
 * Finds, compares, trims, cuts and edits text held in a string's own buffer. Searches give a byte
 * index from the start of the whole text, or -1, and the cutting and deleting methods feed on that
 * index directly. Edits that shorten the text move bytes within the buffer and write a new
 * terminator, while inserting and replacing texts meet in Reemplaza, which makes room first. The
 * extracting methods check their range and then build a new string.
 */
#include <cstddef>
#include <cstring>

#include "engine/base/bm_string.h"
#include "engine/base/code_pages.h"
#include "engine/base/dstring.h"
#include "engine/base/dstring_busca.h"

namespace {

// Only ASCII letters, digits and the underscore count, so a byte from 0x80 up acts as a word
// boundary for strstrpos.
bool Es_Caracter_Palabra(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
}

int Longitud(char const* texto) { return texto == nullptr ? 0 : static_cast<int>(std::strlen(texto)); }

// ---- The code-page layer ----
// ASCII is mapped here, on the hot path of every search; bytes from 0x80 up and whole texts (whose
// UTF-8 characters may change length) go to the code page's tables.

// Search folding (the mode the address search uses): the apostrophe, hyphen and underscore read as a
// space, accented letters as their plain letter.
unsigned char Pliega(unsigned char c, int codepage) {
  if (c < 0x80) return (c == '\'' || c == '-' || c == '_') ? ' ' : c;
  return TCodePages::Global().Fold_Char(codepage, c, TCodePages::kPliegaBusqueda);
}

// Accented letters included, as proper case maps them.
unsigned char Mayuscula(unsigned char c, int codepage) {
  return c < 0x80 ? Mayuscula_Ascii(c) : TCodePages::Global().Upper_Char(codepage, c, true);
}

unsigned char Minuscula(unsigned char c, int codepage) {
  return c < 0x80 ? Minuscula_Ascii(c) : TCodePages::Global().Lower_Char(codepage, c, true);
}

// ---- end of the code-page layer ----

}  // namespace

// ---- CDString: searching ----

int CDString::strchr(char c) const {
  // std::strchr also finds the terminator, so asking for 0 gives the length; a null text answers
  // 0, the same as an empty one.
  if (m_str == nullptr) return c == 0 ? 0 : -1;
  char const* p = std::strchr(m_str, c);
  return p == nullptr ? -1 : static_cast<int>(p - m_str);
}

int CDString::strchr(int inicio, char c) const {
  int n = strlen();
  // A start equal to the length is allowed: it points at the terminator, so the search fails
  // cleanly unless c is 0. The result still counts from the start of the text, not from inicio.
  if (inicio < 0 || inicio > n) return -1;
  char const* p = std::strchr(c_str() + inicio, c);
  return p == nullptr ? -1 : static_cast<int>(p - c_str());
}

int CDString::strchr_inv(char c) const {
  if (m_str == nullptr) return c == 0 ? 0 : -1;
  if (m_str[0] == 0) return -1;
  char const* p = std::strrchr(m_str, c);
  return p == nullptr ? -1 : static_cast<int>(p - m_str);
}

int CDString::strchr_inv(int inicio, char c) const {
  int n = strlen();
  if (inicio < 0 || n == 0) return -1;
  // A start past the end is pulled back to the last character, so any large number searches the
  // whole text backwards.
  if (inicio > n - 1) inicio = n - 1;
  for (int i = inicio; i >= 0; --i) {
    if (m_str[i] == c) return i;
  }
  return -1;
}

int CDString::strchrs(char const* caracteres, int inicio) const {
  if (caracteres == nullptr || caracteres[0] == 0) return -1;
  int n = strlen();
  if (inicio < 0 || inicio > n) return -1;
  char const* p = std::strpbrk(c_str() + inicio, caracteres);
  return p == nullptr ? -1 : static_cast<int>(p - c_str());
}

int CDString::strstr(char const* subtexto) const {
  if (subtexto == nullptr) return -1;
  char const* p = std::strstr(c_str(), subtexto);
  return p == nullptr ? -1 : static_cast<int>(p - c_str());
}

int CDString::Cuenta_Caracter(char c) const {
  if (m_str == nullptr || c == 0) return 0;
  int cuenta = 0;
  for (char const* p = m_str; *p != 0; ++p) {
    if (*p == c) ++cuenta;
  }
  return cuenta;
}

// The last '(' can hold no other '(' after it, so the first ')' that follows closes the innermost
// pair: "a(b(c)d)" gives 3 and 5. The result depends on the closing one alone; with no '(' the
// search for ')' starts at 0 and abre stays -1.
bool CDString::Busca_Parentesis_Internos(int& abre, int& cierra) const {
  abre = strchr_inv('(');
  cierra = strchr(abre < 0 ? 0 : abre + 1, ')');
  return cierra >= 0;
}

// Skips the rest of the word at posicion, then the separators after it, and returns where the next
// word starts. Separators between double quotes belong to the word: with a space as separator, "a
// b" c (quotes included) goes from 0 to 6. The quote state starts closed at posicion, so a start
// inside a quoted part reads its closing quote as an opening one.
int CDString::Obten_Siguiente_Palabra(int posicion, char const* separadores) const {
  int n = strlen();
  if (posicion < 0 || posicion >= n || separadores == nullptr) return -1;
  // std::strchr would match a 0 with the terminator of the separator list, hence the test on c.
  auto es_separador = [separadores](char c) { return c != 0 && std::strchr(separadores, c) != nullptr; };
  bool entre_comillas = false;
  int i = posicion;
  for (; i < n; ++i) {
    if (m_str[i] == '"') entre_comillas = !entre_comillas;
    else if (!entre_comillas && es_separador(m_str[i])) break;
  }
  while (i < n && es_separador(m_str[i])) ++i;
  // Reaching the end, by way of a last word, trailing separators or a quote left open, means there
  // is no next word.
  return i < n ? i : -1;
}

// ---- CDString: comparing ----

bool CDString::operator==(char const* otro) const {
  // A null text equals only another null, not an empty text; Strcmp treats the two alike.
  if (m_str == nullptr || otro == nullptr) return m_str == otro;
  return std::strcmp(m_str, otro) == 0;
}

int CDString::strncmp(char const* otro, int n) const {
  if (otro == nullptr || otro[0] == 0) return is_null() ? 0 : 1;
  if (is_null()) return 1;
  // This comes after the tests for missing text, so a count of 0 gives equality only when both
  // sides have text.
  if (n <= 0) return 0;
  return std::strncmp(m_str, otro, static_cast<size_t>(n));
}

// hasta is exclusive, unlike the last index of Mid2: on "abcdef", SubString(1, 3) gives "bc" and
// Mid2(1, 3) gives "bcd". An end past the text is cut to its length.
DString CDString::SubString(int desde, int hasta) const {
  DString resultado;
  int n = strlen();
  if (desde < 0 || desde > n || hasta < desde) return resultado;
  if (hasta > n) hasta = n;
  int cuenta = hasta - desde;
  if (cuenta > 0) {
    resultado.memcat(0, m_str + desde, cuenta);
    resultado[cuenta] = 0;
  }
  return resultado;
}

// ---- free functions ----

int Dstrcmpi(char const* a, char const* b) { return Dstrncmpi(a, b, -1); }

int Dstrncmpi(char const* a, char const* b, int n) {
  // Unsigned bytes make those from 0x80 up sort after ASCII, whatever the sign of char on the
  // platform.
  unsigned char const* x = reinterpret_cast<unsigned char const*>(a != nullptr ? a : "");
  unsigned char const* y = reinterpret_cast<unsigned char const*>(b != nullptr ? b : "");
  // A negative n sets no limit; the loop then ends at a difference or at the shared terminator.
  for (int i = 0; n < 0 || i < n; ++i) {
    if (x[i] == y[i]) {
      if (x[i] == 0) return 0;
      continue;
    }
    int cx = Minuscula_Ascii(x[i]);
    int cy = Minuscula_Ascii(y[i]);
    if (cx != cy || cx == 0) return cx - cy;
  }
  return 0;
}

void Dsetmem(void* memoria, int n, char valor) {
  if (memoria != nullptr && n > 0) std::memset(memoria, valor, static_cast<size_t>(n));
}

void DZeroMemory(void* memoria, int n) { Dsetmem(memoria, n, 0); }

// ---- DString: searching ----

int DString::memchr(char c, int n) const {
  if (m_str == nullptr || n <= 0) return -1;
  // The bound is the buffer's capacity and not the text's length, so bytes after the terminator
  // are searched too.
  if (n > Cab()->capacidad) n = Cab()->capacidad;
  void const* p = std::memchr(m_str, c, static_cast<size_t>(n));
  return p == nullptr ? -1 : static_cast<int>(static_cast<char const*>(p) - m_str);
}

// Only the text is converted, never the pattern: with mayusculas the pattern must already be in
// capitals, and with pliega already folded. "CALLE" is found in "Calle" at 0, but "calle" is not.
int DString::strstrpos(char const* patron, int inicio, bool palabra, bool mayusculas, bool pliega) const {
  if (m_str == nullptr || patron == nullptr) return -1;
  int n = strlen();
  if (inicio < 0 || inicio > n) return -1;
  if (!palabra && !mayusculas && !pliega) {
    char const* p = std::strstr(m_str + inicio, patron);
    return p == nullptr ? -1 : static_cast<int>(p - m_str);
  }
  int m = Longitud(patron);
  int codepage = GetCodepage();
  unsigned char const* texto = reinterpret_cast<unsigned char const*>(m_str);
  unsigned char const* pat = reinterpret_cast<unsigned char const*>(patron);
  // A pattern longer than the remaining text leaves no position to try, so texto[p + k] stays
  // inside the text.
  for (int p = inicio; p <= n - m; ++p) {
    int k = 0;
    for (; k < m; ++k) {
      unsigned char c = texto[p + k];
      if (pliega) c = Pliega(c, codepage);
      // The ASCII mapping is enough when folding is on, because accented letters have become plain
      // ones by then.
      if (mayusculas) c = Mayuscula_Ascii(c);
      if (c != pat[k]) break;
    }
    if (k < m) continue;
    // Word edges are judged on the text's own bytes, not the folded ones, so an underscore still
    // joins words here although Pliega reads it as a space. The byte before inicio counts as well,
    // so a search resumed in mid-word does not take the rest of it for a whole word.
    if (palabra && ((p > 0 && Es_Caracter_Palabra(texto[p - 1])) || (p + m < n && Es_Caracter_Palabra(texto[p + m])))) {
      continue;
    }
    return p;
  }
  return -1;
}

// Boyer-Moore search: each window is compared from its last byte to its first, and a mismatch
// moves the window by the larger of two shifts held in the prepared pattern. The text is folded
// and capitalised as it is read, so the pattern's bytes must already be in that form. An empty
// pattern is not found.
int DString::search(BMString const& patron) const {
  int m = patron.Longitud();
  int n = strlen();
  if (m == 0 || n == 0 || m > n) return -1;
  int codepage = GetCodepage();
  unsigned char const* texto = reinterpret_cast<unsigned char const*>(m_str);
  unsigned char const* pat = reinterpret_cast<unsigned char const*>(patron.Patron());
  int s = 0;
  while (s <= n - m) {
    int j = m - 1;
    // Kept outside the inner loop because the shift needs the mismatched byte in its converted
    // form, the one the pattern was compared with.
    unsigned char c = 0;
    for (; j >= 0; --j) {
      c = Mayuscula_Ascii(Pliega(texto[s + j], codepage));
      if (c != pat[j]) break;
    }
    if (j < 0) return s;
    int por_sufijo = patron.Sufijo(j);
    // This is zero or negative when the character's position in the pattern is at or after j; the
    // suffix shift then has to be at least 1 for the loop to advance.
    int por_caracter = j - patron.Caracter(c);
    s += por_sufijo > por_caracter ? por_sufijo : por_caracter;
  }
  return -1;
}

int DString::search(char const* patron) const {
  BMString preparado(patron);
  return search(preparado);
}

bool DString::Es_String_Corchetes() const {
  int n = strlen();
  return n >= 3 && m_str[0] == '[' && m_str[n - 1] == ']';
}

// ---- DString: comparing ----

int DString::Strcmp(char const* otro) const {
  if (otro == nullptr || otro[0] == 0) return IsEmpty() ? 0 : 1;
  if (IsEmpty()) return -1;
  return std::strcmp(m_str, otro);
}

int DString::Strcmpi(char const* otro) const {
  if (otro == nullptr || otro[0] == 0) return IsEmpty() ? 0 : 1;
  if (IsEmpty()) return 1;
  return ::Dstrcmpi(m_str, otro);
}

int DString::Dstrcmpi(char const* a, char const* b) { return ::Dstrcmpi(a, b); }

int DString::CompareNoCase(char16_t const* otro) const {
  // The conversion uses the code page of a new string, not the one this text carries.
  DString convertido(otro);
  return Strcmpi(convertido.c_ptr());
}

// ---- DString: trimming ----

namespace {

bool Es_Espacio(char c) { return c == ' '; }
bool Es_Espacio_Tab(char c) { return c == ' ' || c == '\t'; }
bool Es_Retorno(char c) { return c == '\r' || c == '\n'; }

// Start and end (exclusive) of the text without the given characters at its ends.
void Limites(char const* texto, int n, bool (*quitar)(char), bool final, int& desde, int& hasta) {
  desde = 0;
  while (desde < n && quitar(texto[desde])) ++desde;
  hasta = n;
  if (final) {
    while (hasta > desde && quitar(texto[hasta - 1])) --hasta;
  }
}

}  // namespace

// Shared by the trimming methods: it finds the part to keep, moves it to the front and ends it
// there. "  ab " with both ends trimmed keeps 2 to 4, so two bytes move and the terminator goes to
// index 2. Text made up wholly of removed characters ends as an empty one.
void DString::Recorta(bool (*quitar)(char), bool final) {
  int n = strlen();
  if (n == 0) return;
  int desde;
  int hasta;
  Limites(m_str, n, quitar, final, desde, hasta);
  if (desde > 0) std::memmove(m_str, m_str + desde, static_cast<size_t>(hasta - desde));
  m_str[hasta - desde] = 0;
}

void DString::Saca_Espacios_AntesDespues() {
  if (m_str == nullptr) Empty();
  Recorta(Es_Espacio, true);
}

void DString::Saca_EspaciosTabs_AntesDespues() { Recorta(Es_Espacio_Tab, true); }

void DString::TrimLeft() { Recorta(Es_Espacio_Tab, false); }

void DString::Saca_Returns_AntesDespues() { Recorta(Es_Retorno, true); }

void DString::Saca_Espacios_Duplicados() {
  if (m_str == nullptr) return;
  char* escribe = m_str;
  for (char const* lee = m_str; *lee != 0; ++lee) {
    // The comparison is with the last byte written, so a run of spaces leaves one, also at either
    // end of the text.
    if (*lee == ' ' && escribe > m_str && escribe[-1] == ' ') continue;
    *escribe++ = *lee;
  }
  *escribe = 0;
}

// ---- DString: delimiters ----

bool DString::Saca_Corchetes() {
  int cierre = strchr(']');
  // The cut is made before the opening bracket is checked, so a false result can still shorten the
  // text: "ab]c" becomes "ab". "[a]b" becomes "a".
  if (cierre >= 1) m_str[cierre] = 0;
  if (m_str == nullptr || m_str[0] != '[') return false;
  Elimina(0, 1);
  return true;
}

bool DString::Saca_Parententesis() {
  // Cuts at the last ')', where Saca_Corchetes cuts at the first ']', so inner pairs survive:
  // "(a(b)c)" becomes "a(b)c".
  int cierre = strchr_inv(')');
  if (cierre >= 1) m_str[cierre] = 0;
  if (m_str == nullptr || m_str[0] != '(') return false;
  Elimina(0, 1);
  return true;
}

bool DString::Quita_Delimitadores(char inicial, char final) {
  Saca_Espacios_AntesDespues();
  int n = strlen();
  // At least two characters are needed, so that a lone quote is not taken as both the opening and
  // the closing one.
  if (n < 2 || m_str[n - 1] != final) return false;
  m_str[n - 1] = 0;
  // By now the outer spaces and the closing delimiter are gone, and they stay gone when this
  // returns false.
  if (m_str[0] != inicial) return false;
  Elimina(0, 1);
  return true;
}

bool DString::Saca_Comillas(char comilla) {
  if (comilla == 0) comilla = '"';
  return Quita_Delimitadores(comilla, comilla);
}

bool DString::Saca_Comillas_MayorMenor() {
  if (IsEmpty()) return false;
  return Quita_Delimitadores('<', '>');
}

// ---- DString: removing and replacing ----

bool DString::Elimina_Caracter(char c) {
  if (c == 0) return false;
  int posicion = strchr(c);
  if (posicion < 0) return false;
  Elimina(posicion, 1);
  return true;
}

bool DString::Elimina_Caracter_Todos(char c) {
  char conjunto[2] = {c, 0};
  return Elimina_Caracteres_Todos(conjunto);
}

bool DString::Elimina_Caracteres_Todos(char const* caracteres) {
  if (m_str == nullptr || caracteres == nullptr || caracteres[0] == 0) return true;
  // The write pointer never passes the read pointer, so the text can be compacted in its own
  // buffer.
  char* escribe = m_str;
  for (char const* lee = m_str; *lee != 0; ++lee) {
    if (std::strchr(caracteres, *lee) == nullptr) *escribe++ = *lee;
  }
  *escribe = 0;
  return true;
}

DString& DString::Elimina_Umpersand() {
  Elimina_Caracter('&');
  return *this;
}

int DString::Corta_En(int posicion) {
  // The null test is needed besides the position: strchr(0) answers 0 for a null text.
  if (posicion < 0 || m_str == nullptr) return -1;
  m_str[posicion] = 0;
  return posicion;
}

int DString::Caracter_Final(char c) { return Corta_En(strchr(c)); }

int DString::Caracter_Final_inv(char c) { return Corta_En(strchr_inv(c)); }

void DString::Elimina_Ultimo() {
  int n = strlen();
  if (n == 0) return;
  int corte = n - 1;
  if (GetCodepage() == TCodePages::kUtf8) {
    // A whole character is its lead byte and at most three continuation bytes. Continuation bytes
    // without their lead (malformed text) are removed one at a time, and the walk never passes the
    // start of the text.
    unsigned char const* t = reinterpret_cast<unsigned char const*>(m_str);
    // For "a" followed by C3 A9, the walk goes from index 2 to the lead byte at 1 and the cut
    // falls there, leaving "a".
    int k = n - 1;
    while (k > 0 && k > n - 4 && (t[k] & 0xC0) == 0x80) --k;
    if (k < n - 1 && t[k] >= 0xC0) corte = k;
  }
  m_str[corte] = 0;
}

int DString::Sustituye(char de, char a) {
  if (de == a || de == 0 || m_str == nullptr) return 0;
  int cuenta = 0;
  // The length is taken before any change, so replacing by 0 still visits the whole text: "a,b,c"
  // with ',' turned into 0 reads as "a" and the count is 2.
  int n = strlen();
  for (int i = 0; i < n; ++i) {
    if (m_str[i] == de) {
      m_str[i] = a;
      ++cuenta;
    }
  }
  return cuenta;
}

bool DString::Es_Del_Buffer(char const* texto) const {
  return m_str != nullptr && texto >= m_str && texto < m_str + Cab()->capacidad;
}

// Replaces quitar bytes at posicion by n bytes of texto. The caller guarantees that the range lies
// inside the text and that texto is outside this buffer, since growing and moving happen before it
// is read. Putting three bytes over two at 1 in "abcd" asks for 4 - 2 + 3 + 1 = 6 bytes.
void DString::Reemplaza(int posicion, int quitar, char const* texto, int n) {
  int longitud = strlen();
  int resto = longitud - posicion - quitar;
  Incre_A64(static_cast<int64_t>(longitud) - quitar + n + 1, true);
  // The extra byte carries the terminator along with the tail. m_str is read after the growth,
  // which may have changed it.
  std::memmove(m_str + posicion + n, m_str + posicion + quitar, static_cast<size_t>(resto) + 1);
  if (n > 0) std::memcpy(m_str + posicion, texto, static_cast<size_t>(n));
}

int DString::Sustituye(char const* de, char const* a, bool palabra) {
  if (de == nullptr || de[0] == 0) return 0;
  if (a == nullptr) a = "";
  if (std::strcmp(de, a) == 0) return 0;
  // The pattern or the replacement may be part of this text, which the edits move.
  DString copia_de;
  DString copia_a;
  if (Es_Del_Buffer(de)) de = (copia_de = de).c_str();
  if (Es_Del_Buffer(a)) a = (copia_a = a).c_str();
  int longitud_de = Longitud(de);
  int longitud_a = Longitud(a);
  int cuenta = 0;
  int desde = 0;
  for (;;) {
    int posicion = strstrpos(de, desde, palabra, false, false);
    if (posicion < 0) break;
    Reemplaza(posicion, longitud_de, a, longitud_a);
    // The search goes on after the inserted text, so a replacement that contains the pattern is
    // not replaced again: "a" by "aa" turns "aba" into "aabaa" and stops with a count of 2.
    desde = posicion + longitud_a;
    ++cuenta;
  }
  return cuenta;
}

void DString::Inserta(char const* texto, int posicion) {
  int n = Longitud(texto);
  // A position equal to the length is valid and appends.
  if (n == 0 || posicion < 0 || posicion > strlen()) return;
  DString copia;
  if (Es_Del_Buffer(texto)) texto = (copia = texto).c_str();
  Reemplaza(posicion, 0, texto, n);
}

void DString::Elimina(int posicion, int n) {
  int longitud = strlen();
  if (posicion < 0 || n <= 0 || posicion >= longitud) return;
  if (posicion + n >= longitud) {
    m_str[posicion] = 0;
    return;
  }
  std::memmove(m_str + posicion, m_str + posicion + n, static_cast<size_t>(longitud - posicion - n) + 1);
}

void DString::SkipFirsts(int n) {
  if (n <= 0) return;
  if (n >= strlen()) {
    Vacia();
    return;
  }
  Elimina(0, n);
}

void DString::strncpy(char const* texto, int n) {
  if (texto == nullptr || n <= 0) {
    Vacia();
    return;
  }
  // Stops at n before reading texto[n], so the source needs no terminator within its first n
  // bytes.
  int longitud = 0;
  while (longitud < n && texto[longitud] != 0) ++longitud;
  Copia_Texto(texto, longitud);
}

void DString::Reverse(int desde, int hasta) {
  int n = strlen();
  if (n == 0) return;
  // Both limits are inclusive, and a negative or too large hasta means the last character: on
  // "abcd", (1, 2) gives "acbd" and (0, -1) gives "dcba".
  if (hasta < 0 || hasta >= n) hasta = n - 1;
  if (desde < 0) desde = 0;
  for (; desde < hasta; ++desde, --hasta) {
    char c = m_str[desde];
    m_str[desde] = m_str[hasta];
    m_str[hasta] = c;
  }
}

// ---- DString: case ----

void DString::Primera_Letra_Mayusculas() {
  if (m_str == nullptr) return;
  // A leading '&' is passed over, so "&abrir" becomes "&Abrir". When nothing follows it, the
  // pointer rests on the terminator, which the range test leaves alone.
  char* c = m_str[0] == '&' ? m_str + 1 : m_str;
  if (*c >= 'a' && *c <= 'z') *c = static_cast<char>(Mayuscula_Ascii(static_cast<unsigned char>(*c)));
}

void DString::ProperCase() {
  int n = strlen();
  int codepage = GetCodepage();
  for (int i = 0; i < n; ++i) {
    unsigned char c = static_cast<unsigned char>(m_str[i]);
    // In UTF-8 text a single byte from 0x80 up is only part of a character.
    if (c >= 0x80 && codepage == TCodePages::kUtf8) continue;
    // A letter starts a word at the beginning and after a space or hyphen: "RIO-GRANDE sur"
    // becomes "Rio-Grande Sur".
    bool inicial = i == 0 || m_str[i - 1] == ' ' || m_str[i - 1] == '-';
    m_str[i] = static_cast<char>(inicial ? Mayuscula(c, codepage) : Minuscula(c, codepage));
  }
}

void DString::A_Mayusculas(bool acentos) {
  if (!is_null()) TCodePages::Global().Upper_String(*this, acentos);
}

void DString::A_Minusculas(bool primera) {
  if (!is_null()) TCodePages::Global().Lower_String(*this, primera);
}

void DString::Elimina_Caracteres_128() {
  if (!is_null()) TCodePages::Global().Fold_String(*this, TCodePages::kPliegaEstricto);
}

// ---- DString: extracting ----

DString DString::Parte(int desde, int n) const {
  DString resultado;
  if (n <= 0) return resultado;
  resultado.memcat(0, m_str + desde, n);
  resultado[n] = 0;
  // The part is read in the code page of the text it came from.
  resultado.Cab()->codepage = Cab()->codepage;
  return resultado;
}

DString DString::Mid(int inicio, int n) const {
  int longitud = strlen();
  if (inicio < 0 || inicio >= longitud || n <= 0) return DString();
  // Comparing with the remaining length avoids adding inicio and n, which could overflow. Mid(4,
  // 10) of "abcdef" gives "ef".
  if (n > longitud - inicio) n = longitud - inicio;
  return Parte(inicio, n);
}

DString DString::Mid2(int primero, int ultimo) const {
  int longitud = strlen();
  if (primero < 0 || primero >= longitud) return DString();
  if (ultimo < 0 || ultimo >= longitud) ultimo = longitud - 1;
  if (ultimo < primero) return DString();
  return Parte(primero, ultimo - primero + 1);
}
