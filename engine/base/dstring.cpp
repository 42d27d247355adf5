/*
 * Implements an owning byte string whose object is a single pointer to its characters, with
 * capacity, code page and float precision in a header just before them. Operations that may need
 * room call Incre_A64 first, directly or through Incre_A, and it allocates or replaces the block,
 * so pointers and references into the text can go stale after a write. Assignments pass through
 * Copia_Texto and appends through Anyade and memcat, which accept source bytes from the string's
 * own buffer. A null pointer is a valid empty string, so code touching the header checks for it or
 * allocates first. Length is not stored but found by scanning for the NUL.
 */
#include "engine/base/dstring.h"

#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "engine/base/dustring.h"
#include "engine/base/error_texto.h"

namespace {

char const kTextoVacio[1] = {0};

int Longitud(char const* texto) { return texto == nullptr ? 0 : static_cast<int>(std::strlen(texto)); }

}  // namespace

// ---- CDString ----

char const* CDString::Get_str_null() { return kTextoVacio; }

int CDString::strlen() const { return Longitud(m_str); }

char CDString::operator[](int i) const {
  if (m_str == nullptr || i < 0) return 0;
  // Whether the text ends before the index: the header keeps no length, so this looks for a NUL in
  // the bytes before it, many bytes at a time (memchr stops at the first one).
  return std::memchr(m_str, 0, static_cast<size_t>(i)) != nullptr ? 0 : m_str[i];
}

// ---- growth ----

namespace {

// The largest capacity a header can hold, with room for the slack of the first block and the growth
// rule's own constant.
constexpr int64_t kMaxCapacidad = INT32_MAX - 64;

[[noreturn]] void Tamano_Imposible(int64_t n) {
  std::fprintf(stderr, "DString: a buffer of %lld bytes cannot be held\n", static_cast<long long>(n));
  std::abort();
}

}  // namespace

// With slack, n grows by 2, which leaves room for a terminator after n bytes. A first block gets
// 13 more: n = 5 gives capacity 20. A later request for n = 30 needs 32 and reallocates to 32 * 3
// / 2 + 11 = 59. Growing by half keeps repeated appends from reallocating each time.
void DString::Incre_A64(int64_t n, bool holgura) {
  if (n < 0) return;
  int64_t need = holgura ? n + 2 : n;
  if ((holgura ? need + 13 : need) > kMaxCapacidad) Tamano_Imposible(n);
  if (m_str == nullptr) {
    int capacidad = static_cast<int>(holgura ? need + 13 : need);
    if (capacidad < 1) capacidad = 1;
    // Zeroed so that bytes a caller reaches past the terminator (writable index, raw access) are defined.
    char* bloque = static_cast<char*>(std::calloc(1, sizeof(Cabecera) + static_cast<size_t>(capacidad)));
    if (bloque == nullptr) std::abort();
    Cabecera* cab = reinterpret_cast<Cabecera*>(bloque);
    cab->capacidad = capacidad;
    cab->precision = 1;
    // Zero stands for the process default, which GetCodepage looks up on each call.
    cab->codepage = DUString::default_codepage >= 0 ? static_cast<uint16_t>(DUString::default_codepage) : 0;
    m_str = bloque + sizeof(Cabecera);
    m_str[0] = 0;
    return;
  }
  Cabecera* cab = Cab();
  if (need <= cab->capacidad) return;
  int64_t nueva64 = need * 3 / 2 + 11;
  // The clamp still leaves enough room, because need was already checked against the same limit.
  if (nueva64 > kMaxCapacidad) nueva64 = kMaxCapacidad;
  int nueva = static_cast<int>(nueva64);
  char* bloque = static_cast<char*>(std::calloc(1, sizeof(Cabecera) + static_cast<size_t>(nueva) + 2));
  if (bloque == nullptr) std::abort();
  Cabecera* nueva_cab = reinterpret_cast<Cabecera*>(bloque);
  *nueva_cab = *cab;
  // The header copy keeps code page and precision but also brought the old capacity, so it must be
  // replaced here.
  nueva_cab->capacidad = nueva;
  // The whole old capacity is copied, not just the text, because memcat and the writable index can
  // leave bytes beyond the first NUL.
  std::memcpy(bloque + sizeof(Cabecera), m_str, static_cast<size_t>(cab->capacidad));
  std::free(cab);
  m_str = bloque + sizeof(Cabecera);
}

// ---- construction ----

DString::DString(char const* texto) {
  int n = Longitud(texto);
  // Empty or null text allocates nothing; m_str stays null.
  if (n == 0) return;
  Incre_A(n, true);
  std::memcpy(m_str, texto, static_cast<size_t>(n) + 1);
}

DString::DString(unsigned char const* texto) : DString(reinterpret_cast<char const*>(texto)) {}

// Starts from an empty base because copying the base pointer would make two strings free one
// block. The code page is copied but precision restarts at 1, and an empty source leaves the copy
// without buffer or code page.
DString::DString(DString const& otro) : CDString() {
  int n = otro.strlen();
  if (n == 0) return;
  Incre_A(n, true);
  std::memcpy(m_str, otro.m_str, static_cast<size_t>(n) + 1);
  Cab()->codepage = static_cast<uint16_t>(otro.GetCodepage());
}

DString::DString(CDString const& otro) : DString(otro.c_ptr()) {}

DString::~DString() { Deletea(); }

// The allocation starts at the header, so that address is freed, not m_str. Nulling the pointer
// lets the destructor run after an early call.
void DString::Deletea() {
  if (m_str != nullptr) {
    std::free(Cab());
    m_str = nullptr;
  }
}

// ---- assignment ----

void DString::Copia_Texto(char const* texto, int longitud) {
  if (longitud == 0) {
    Vacia();
    return;
  }
  // Assignment from a part of this same text: growth never happens here (length + 1 always fits an
  // existing buffer holding that text), but the regions may overlap.
  Incre_A(longitud + 1, false);
  std::memmove(m_str, texto, static_cast<size_t>(longitud));
  // The terminator goes in after the move: assigning "abcdef" from its own offset 3 would
  // otherwise overwrite the 'd' before it was copied.
  m_str[longitud] = 0;
}

DString& DString::operator=(char const* texto) {
  Copia_Texto(texto, Longitud(texto));
  return *this;
}

// Only the bytes are taken; an existing buffer keeps its code page and precision.
DString& DString::operator=(CDString const& otro) {
  Copia_Texto(otro.c_ptr(), otro.strlen());
  return *this;
}

DString& DString::operator=(DString const& otro) {
  if (this == &otro) {
    if (m_str == nullptr) Incre_A(1, true);
    return *this;
  }
  int codepage = otro.GetCodepage();
  Copia_Texto(otro.m_str, otro.strlen());
  // An empty source may leave no buffer, yet a header is needed to hold the code page. The
  // destination keeps its own precision.
  if (m_str == nullptr) Incre_A(1, true);
  Cab()->codepage = static_cast<uint16_t>(codepage);
  return *this;
}

// ---- appending ----

void DString::Anyade(char const* texto, int longitud) {
  if (longitud <= 0) return;
  int actual = strlen();
  // The old length is measured before the copy, since appending the string to itself overwrites
  // the terminator. The slack requested by memcat covers the new one.
  memcat(actual, texto, longitud);
  m_str[actual + longitud] = 0;
}

DString& DString::operator+=(char const* texto) {
  if (texto == nullptr) return *this;
  Anyade(texto, Longitud(texto));
  return *this;
}

DString& DString::operator+=(DString const& otro) {
  // Returning here keeps a source without buffer from allocating one or changing the code page
  // through operator<<.
  if (otro.m_str == nullptr) return *this;
  return *this << otro;
}

DString& DString::operator<<(DString const& otro) {
  // An empty destination adopts the source's code page. Otherwise it keeps its own and the bytes
  // are appended without conversion.
  if (IsEmpty()) {
    int codepage = otro.GetCodepage();
    if (m_str == nullptr) Incre_A(1, true);
    Cab()->codepage = static_cast<uint16_t>(codepage);
  }
  Anyade(otro.m_str, otro.strlen());
  return *this;
}

DString& DString::operator+=(char c) {
  if (c == 0) return *this;
  char dos[2] = {c, 0};
  Anyade(dos, 1);
  return *this;
}

DString DString::operator+(DString const& otro) const {
  DString resultado(*this);
  resultado += otro;
  return resultado;
}

DString DString::operator+(char const* texto) const {
  DString resultado(*this);
  resultado += texto;
  return resultado;
}

DString DString::operator+(char c) const {
  DString resultado(*this);
  resultado += c;
  return resultado;
}

// ---- taking text out ----

DString& DString::operator>>(DString& destino) {
  // Without this test, extracting into itself would erase the text.
  if (&destino == this) return *this;
  destino = *this;
  Vacia();
  return *this;
}

DString& DString::operator>>(char& c) {
  c = m_str != nullptr ? m_str[0] : 0;
  Vacia();
  return *this;
}

// ---- access ----

char& DString::operator[](int i) {
  if (i < 0) Lanza_Error_Texto("Error DString n<0");
  // Growth does not lengthen the text: writing index 10 of "abc" leaves strlen at 3, because the
  // NUL at 3 remains. The returned reference lasts only until the next reallocation.
  Incre_A64(static_cast<int64_t>(i) + 1, true);
  return m_str[i];
}

char DString::Ultimo_Caracter() const {
  int n = strlen();
  return n == 0 ? 0 : m_str[n - 1];
}

char& DString::Ultimo_Caracter() {
  // An empty string needs a buffer so that the reference has a byte to name, here the
  // terminator's.
  if (m_str == nullptr) Incre_A(1, true);
  int n = strlen();
  return n == 0 ? m_str[0] : m_str[n - 1];
}

int DString::clentot() const { return m_str == nullptr ? 0 : Cab()->capacidad; }

int DString::memsize() const {
  return m_str == nullptr ? 0 : Cab()->capacidad + static_cast<int>(sizeof(Cabecera));
}

int DString::GetCodepage() const {
  if (m_str == nullptr || Cab()->codepage == 0) return DUString::default_codepage;
  return Cab()->codepage;
}

void DString::SetCodepage(int codepage) {
  if (m_str == nullptr) Incre_A(1, true);
  // The header holds 16 bits: a larger number would be stored as another code page (70000 as 4464).
  if (codepage >= 0 && codepage <= 0xFFFF) Cab()->codepage = static_cast<uint16_t>(codepage);
}

void DString::SetPrecision_Floats(int precision) {
  if (m_str == nullptr) Incre_A(1, true);
  Cab()->precision = static_cast<int16_t>(precision);
}

// Without a buffer the answer matches the precision a new header receives.
int DString::GetPrecision_Floats() const { return m_str == nullptr ? 1 : Cab()->precision; }

// ---- raw buffer access ----

char* DString::pchar(int n) {
  Incre_A64(static_cast<int64_t>(n) + 10, true);
  return m_str;
}

char* DString::pcharF(int n) {
  // At least one byte is requested, so the result is never null. Only a first block has exactly n
  // bytes; a smaller existing one grows by the usual rule.
  Incre_A(n < 1 ? 1 : n, false);
  return m_str;
}

void DString::memcpy(char const* origen, int n) { memcat(0, origen, n); }

void DString::memcat(int posicion, char const* origen, int n) {
  if (n <= 0 || posicion < 0 || origen == nullptr) return;
  // The bytes may lie inside this buffer (s += s): keep their offset across a reallocation.
  bool propio = m_str != nullptr && origen >= m_str && origen < m_str + Cab()->capacidad;
  std::ptrdiff_t desplazamiento = propio ? origen - m_str : 0;
  Incre_A64(static_cast<int64_t>(posicion) + n, true);
  if (propio) origen = m_str + desplazamiento;
  // Source and destination may overlap when the bytes come from this buffer, hence memmove.
  std::memmove(m_str + posicion, origen, static_cast<size_t>(n));
}

void DString::rellena(char c, int n) {
  if (n <= 0 || c == 0) {
    Vacia();
    return;
  }
  Incre_A(n, true);
  std::memset(m_str, c, static_cast<size_t>(n));
  m_str[n] = 0;
}

// Keeps the block, and a string without one stays that way; Empty differs by always leaving a
// buffer.
void DString::Vacia() {
  if (m_str != nullptr) m_str[0] = 0;
}

void DString::Empty() {
  if (m_str == nullptr) Incre_A(1, true);
  m_str[0] = 0;
}

// ---- record in a stream ----

bool DString::Grava(void* fichero) const {
  FILE* f = static_cast<FILE*>(fichero);
  int n = strlen();
  if (f == nullptr || n > 0xFFFF) return false;
  // Low byte first: length 300 is stored as 44, 1. An empty text still makes a three-byte record,
  // two zeros and the line feed.
  unsigned char longitud[2] = {static_cast<unsigned char>(n & 0xFF), static_cast<unsigned char>(n >> 8)};
  if (std::fwrite(longitud, 1, 2, f) != 2) return false;
  if (n > 0 && std::fwrite(m_str, 1, static_cast<size_t>(n), f) != static_cast<size_t>(n)) return false;
  return std::fputc(0x0A, f) != EOF;
}

int DString::Lee(void* fichero, int limite) {
  FILE* f = static_cast<FILE*>(fichero);
  if (f == nullptr) return 0;
  unsigned char longitud[2];
  if (std::fread(longitud, 1, 2, f) != 2) return 0;
  int n = longitud[0] | (longitud[1] << 8);
  if (n > limite) return 0;
  // Read into a scratch buffer first, so that a record cut short by the end of the stream leaves this
  // string as it was.
  char* temporal = static_cast<char*>(std::malloc(static_cast<size_t>(n) + 2));
  if (temporal == nullptr) std::abort();
  // The extra byte consumes the record's line feed, so the next read starts at the following
  // record. A stream ending right after the n text bytes is still accepted.
  size_t leidos = std::fread(temporal, 1, static_cast<size_t>(n) + 1, f);
  if (leidos < static_cast<size_t>(n)) {
    std::free(temporal);
    return 0;
  }
  temporal[n] = 0;
  // A line feed inside the counted bytes ends the text early, although the full record has been
  // consumed.
  char* salto = static_cast<char*>(std::memchr(temporal, 0x0A, static_cast<size_t>(n)));
  if (salto != nullptr) *salto = 0;
  *this = temporal;
  // Assigning empty text to a string without buffer leaves it null; Empty makes sure a successful
  // read leaves a buffer.
  if (n == 0 || temporal[0] == 0) Empty();
  std::free(temporal);
  return 1;
}

