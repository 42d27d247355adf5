// Typed values of the file object: text tokens in text mode, little-endian bytes otherwise.

#include <clocale>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <locale.h>
#include <type_traits>

#include "engine/base/dstring.h"
#include "engine/base/error_texto.h"
#include "engine/base/fichero_zkv.h"
#include "engine/base/temps.h"

namespace {

// Moves numbers, strings, dates and time differences between memory and a TFicheroZKV. The
// operators choose their form with Es_Texto(): in text mode values become tokens that end in the
// file's separator and are parsed back from text; otherwise they go byte by byte through
// Pon_Entero_Bin and Lee_Entero_Bin. The binary form carries no type marks, so values must be read
// in the order and with the widths they were written. The operators return the file object so
// calls can be chained, which means a short read shows up as a zero or empty value rather than as
// a result.
constexpr int kMaxFprintf = 2048;
constexpr int kMaxLongitudStr = 0xFFFF;

// Numbers are formatted in the C locale whatever locale the host set.
locale_t Locale_C() {
  // Made once, on the first call, and kept for the life of the process, so later calls only hand
  // out the same handle.
  static locale_t const c = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
  return c;
}

}  // namespace

// ---- Binary helpers ----

template <class T>
TFicheroZKV& TFicheroZKV::Pon_Entero_Bin(T valor) {
  using U = std::make_unsigned_t<T>;
  // Shifting the unsigned form gives the same bytes for negative values on any host: a 16-bit -2
  // becomes 0xFFFE and is stored as FE FF.
  U u = static_cast<U>(valor);
  unsigned char bytes[sizeof(T)];
  for (size_t i = 0; i < sizeof(T); ++i) bytes[i] = static_cast<unsigned char>(u >> (8 * i));
  PonTokenBin(bytes, static_cast<int>(sizeof(T)), nullptr, -1);
  return *this;
}

// The value, or 0 when the bytes were not all there.
template <class T>
T TFicheroZKV::Lee_Entero_Bin() {
  using U = std::make_unsigned_t<T>;
  unsigned char bytes[sizeof(T)];
  // A failed read gives the same 0 as a stored zero; a caller that must tell them apart has to
  // look at m_error_lectura, as the DString reader does.
  if (!LeeTokenBin(bytes, static_cast<int>(sizeof(T)), nullptr, -1)) return 0;
  U u = 0;
  // Each byte is widened to U before the shift, otherwise the high bytes of a 64-bit value would
  // be shifted beyond an int. FE FF gives 0xFFFE, which the signed cast turns back into -2.
  for (size_t i = 0; i < sizeof(T); ++i) u = static_cast<U>(u | (static_cast<U>(bytes[i]) << (8 * i)));
  return static_cast<T>(u);
}

// ---- Writing ----

bool TFicheroZKV::PonTokenText(char const* texto) {
  bool ok = true;
  if (texto != nullptr && texto[0] != 0) ok = PonTokenBin(texto, static_cast<int>(std::strlen(texto)), nullptr, -1);
  // The call stands before "&& ok", so the separator is attempted even when the text failed. A
  // null or empty text writes the separator alone.
  if (m_separador != 0) ok = PonTokenBin(&m_separador, 1, nullptr, -1) && ok;
  return ok;
}

// In text mode the character itself is written, not its code: an unsigned char of 65 also arrives
// here and comes out as "A".
TFicheroZKV& TFicheroZKV::operator<<(char c) {
  if (!Es_Texto()) return Pon_Entero_Bin(static_cast<unsigned char>(c));
  PonTokenBin(&c, 1, nullptr, -1);
  if (m_separador != 0) PonTokenBin(&m_separador, 1, nullptr, -1);
  return *this;
}

TFicheroZKV& TFicheroZKV::operator<<(unsigned char c) { return *this << static_cast<char>(c); }

namespace {

// A number as a text token, in the text form DString gives it (C locale, the string's precision).
template <class T>
TFicheroZKV& Pon_Numero_Texto(TFicheroZKV& fichero, T valor) {
  DString texto;
  texto << valor;
  fichero.PonTokenText(texto.c_str());
  return fichero;
}

}  // namespace

TFicheroZKV& TFicheroZKV::operator<<(short int v) {
  if (!Es_Texto()) return Pon_Entero_Bin(v);
  return Pon_Numero_Texto(*this, v);
}

TFicheroZKV& TFicheroZKV::operator<<(unsigned short int v) {
  if (!Es_Texto()) return Pon_Entero_Bin(v);
  DString t;
  t << static_cast<int>(v);
  PonTokenText(t.c_str());
  return *this;
}

TFicheroZKV& TFicheroZKV::operator<<(int v) {
  if (!Es_Texto()) return Pon_Entero_Bin(static_cast<int32_t>(v));
  return Pon_Numero_Texto(*this, v);
}

TFicheroZKV& TFicheroZKV::operator<<(unsigned int v) {
  if (!Es_Texto()) return Pon_Entero_Bin(static_cast<uint32_t>(v));
  return Pon_Numero_Texto(*this, v);
}

TFicheroZKV& TFicheroZKV::operator<<(long long v) {
  if (!Es_Texto()) return Pon_Entero_Bin(static_cast<int64_t>(v));
  // The whole value: its low 32 bits alone would write another number.
  return Pon_Numero_Texto(*this, v);
}

TFicheroZKV& TFicheroZKV::operator<<(float v) {
  if (!Es_Texto()) {
    uint32_t bits;
    static_assert(sizeof(bits) == sizeof(v));
    // Copying the bits keeps the value exact, with no rounding through text: 1.0f is 0x3F800000
    // and is stored as 00 00 80 3F.
    std::memcpy(&bits, &v, sizeof(bits));
    return Pon_Entero_Bin(bits);
  }
  return Pon_Numero_Texto(*this, v);
}

TFicheroZKV& TFicheroZKV::operator<<(double v) {
  if (!Es_Texto()) {
    uint64_t bits;
    static_assert(sizeof(bits) == sizeof(v));
    std::memcpy(&bits, &v, sizeof(bits));
    return Pon_Entero_Bin(bits);
  }
  return Pon_Numero_Texto(*this, v);
}

TFicheroZKV& TFicheroZKV::operator<<(bool v) {
  if (!Es_Texto()) return Pon_Entero_Bin(static_cast<unsigned char>(v ? 1 : 0));
  PonTokenText(v ? "1" : "0");
  return *this;
}

// The binary form is a 2-byte length, the bytes, and a NUL that the length does not count: "abc"
// gives 03 00 61 62 63 00. A null pointer is written like an empty string, as three zero bytes.
TFicheroZKV& TFicheroZKV::operator<<(char const* texto) {
  if (Es_Texto()) {
    PonTokenText(texto);
    return *this;
  }
  size_t n = texto == nullptr ? 0 : std::strlen(texto);
  if (n > static_cast<size_t>(kMaxLongitudStr)) {
    // A wrapped length would make every later value of the file unreadable.
    m_error_escritura = true;
    Lanza_Error_Texto("Error TFicheroZKV: text longer than 65535 bytes for its 2-byte length");
  }
  Pon_Entero_Bin(static_cast<uint16_t>(n));
  if (n > 0) PonTokenBin(texto, static_cast<int>(n), nullptr, -1);
  char const nul = 0;
  PonTokenBin(&nul, 1, nullptr, -1);
  return *this;
}

// The formatted text leaves through the string operator, so it gets a separator in text mode and a
// length and NUL in binary mode.
int TFicheroZKV::fprintf(char const* formato, ...) {
  char buffer[kMaxFprintf];
  va_list args;
  va_start(args, formato);
  // uselocale changes the calling thread only, and the previous locale is put back straight after
  // formatting.
  locale_t anterior = uselocale(Locale_C());
  int n = std::vsnprintf(buffer, sizeof(buffer), formato, args);
  uselocale(anterior);
  va_end(args);
  if (n < 0) n = 0;
  // vsnprintf returns the length the whole text needed, not what fitted: for 3000 characters n
  // drops to 2047, which keeps buffer[n] inside the array and makes the result the count really
  // passed on.
  if (n > kMaxFprintf - 1) n = kMaxFprintf - 1;
  buffer[n] = 0;
  *this << static_cast<char const*>(buffer);
  return n;
}

// ---- Reading ----

TFicheroZKV& TFicheroZKV::operator>>(char& c) {
  if (!Lee_Char(c)) c = 0;
  return *this;
}

TFicheroZKV& TFicheroZKV::operator>>(unsigned char& c) {
  char leido;
  *this >> leido;
  c = static_cast<unsigned char>(leido);
  return *this;
}

TFicheroZKV& TFicheroZKV::operator>>(short int& v) {
  if (!Es_Texto()) {
    v = Lee_Entero_Bin<int16_t>();
    return *this;
  }
  DString t;
  get_dato_texto(t);
  v = static_cast<short int>(t.atoi());
  return *this;
}

TFicheroZKV& TFicheroZKV::operator>>(unsigned short int& v) {
  if (!Es_Texto()) {
    v = Lee_Entero_Bin<uint16_t>();
    return *this;
  }
  DString t;
  get_dato_texto(t);
  v = static_cast<unsigned short int>(t.atoi());
  return *this;
}

TFicheroZKV& TFicheroZKV::operator>>(int& v) {
  if (!Es_Texto()) {
    v = Lee_Entero_Bin<int32_t>();
    return *this;
  }
  DString t;
  get_dato_texto(t);
  v = t.atoi();
  return *this;
}

TFicheroZKV& TFicheroZKV::operator>>(unsigned int& v) {
  if (!Es_Texto()) {
    v = Lee_Entero_Bin<uint32_t>();
    return *this;
  }
  // Written as the signed 32-bit text of the same bits.
  DString t;
  get_dato_texto(t);
  v = static_cast<unsigned int>(t.atoi64());
  return *this;
}

// Going through long long makes the binary form 8 bytes even where long has only 32 bits.
TFicheroZKV& TFicheroZKV::operator>>(long& v) {
  long long leido = 0;
  *this >> leido;
  v = static_cast<long>(leido);
  return *this;
}

TFicheroZKV& TFicheroZKV::operator>>(long long& v) {
  if (!Es_Texto()) {
    v = Lee_Entero_Bin<int64_t>();
    return *this;
  }
  DString t;
  get_dato_texto(t);
  v = t.atoi64();
  return *this;
}

TFicheroZKV& TFicheroZKV::operator>>(float& v) {
  if (!Es_Texto()) {
    uint32_t bits = Lee_Entero_Bin<uint32_t>();
    std::memcpy(&v, &bits, sizeof(v));
    return *this;
  }
  DString t;
  get_dato_texto(t);
  v = static_cast<float>(t.atof_formula());
  return *this;
}

TFicheroZKV& TFicheroZKV::operator>>(double& v) {
  if (!Es_Texto()) {
    uint64_t bits = Lee_Entero_Bin<uint64_t>();
    std::memcpy(&v, &bits, sizeof(v));
    return *this;
  }
  DString t;
  get_dato_texto(t);
  v = t.atof_formula();
  return *this;
}

TFicheroZKV& TFicheroZKV::operator>>(bool& v) {
  if (!Es_Texto()) {
    v = Lee_Entero_Bin<unsigned char>() != 0;
    return *this;
  }
  DString t;
  get_dato_texto(t);
  v = t.atoi() != 0;
  return *this;
}

TFicheroZKV& TFicheroZKV::operator>>(DString& texto) {
  if (Es_Texto()) {
    get_dato_texto(texto);
    return *this;
  }
  int64_t n = 0;
  // The width of the length prefix is a setting of the file object; the string writer above uses 2
  // bytes, the default here. The 4-byte form is signed, so a negative length can turn up and is
  // refused below.
  switch (m_ancho_longitud) {
    case 1:
      n = Lee_Entero_Bin<uint8_t>();
      break;
    case 4:
      n = Lee_Entero_Bin<int32_t>();
      break;
    default:
      n = Lee_Entero_Bin<uint16_t>();
      break;
  }
  texto.Vacia();
  // A length that could not be read comes back as 0 and would otherwise pass for an empty string.
  if (m_error_lectura) return *this;
  // The length comes from the file: it must leave room for its characters and the NUL.
  int64_t resto = FileSize64() - PosActual64();
  // With n = 3 and 3 bytes left, 4 > 3 refuses the string before any memory is asked for. The
  // upper bound keeps n + 1 within an int for the casts below.
  if (n < 0 || n + 1 > resto || n > INT32_MAX - 16) {
    m_error_lectura = true;
    return *this;
  }
  char* p = texto.pchar(static_cast<int>(n));
  // Reading n + 1 bytes also consumes the stored NUL, so the next value starts at the right place.
  bool ok = LeeTokenBin(p, static_cast<int>(n + 1), nullptr, -1);
  p[n] = 0;
  if (!ok) {
    texto.Vacia();
    return *this;
  }
  TransformStrCodepage(texto);
  return *this;
}

// ---- Dates and time differences ----

TFicheroZKV& TFicheroZKV::operator<<(TTemps const& t) {
  if (Es_Texto()) {
    DString texto;
    t.Date_Time_Mon_Text(texto);
    PonTokenText(texto.c_str());
    return *this;
  }
  // A leading zero word comes before the date fields; the reader skips it, so both sides must keep
  // it.
  Pon_Entero_Bin(int32_t{0});
  Pon_Entero_Bin(static_cast<int32_t>(t.day));
  Pon_Entero_Bin(static_cast<int32_t>(t.month));
  Pon_Entero_Bin(static_cast<int32_t>(t.year));
  Pon_Entero_Bin(static_cast<int32_t>(t.hour));
  Pon_Entero_Bin(static_cast<int32_t>(t.minute));
  return *this << t.seconds;
}

TFicheroZKV& TFicheroZKV::operator<<(TDifTemps const& d) { return *this << d.segundos; }

TFicheroZKV& TFicheroZKV::operator>>(TTemps& t) {
  if (Es_Texto()) {
    DString fecha;
    DString hora;
    // In text mode the date and the time of day are taken as two tokens and rejoined with one
    // space before parsing.
    get_dato_texto(fecha);
    get_dato_texto(hora);
    fecha.Trim();
    hora.Trim();
    fecha << ' ' << hora;
    t.Read_Date_Time_Mon(fecha.c_str());
    return *this;
  }
  // The result is dropped on purpose, but the call must stay: without it day would receive the
  // leading zero and month the day.
  Lee_Entero_Bin<int32_t>();
  t.day = Lee_Entero_Bin<int32_t>();
  t.month = Lee_Entero_Bin<int32_t>();
  t.year = Lee_Entero_Bin<int32_t>();
  t.hour = Lee_Entero_Bin<int32_t>();
  t.minute = Lee_Entero_Bin<int32_t>();
  return *this >> t.seconds;
}

TFicheroZKV& TFicheroZKV::operator>>(TDifTemps& d) { return *this >> d.segundos; }

// ---- DString through the file object ----

int64_t DString::Read(TFicheroZKV& fichero) {
  // Taken before reading, so the result is where the string's stored form begins, length prefix
  // included.
  int64_t posicion = fichero.PosActual64();
  fichero >> *this;
  return posicion;
}

int64_t DString::Serialize(TFicheroZKV& fichero) {
  // One call serves both directions, chosen by the open mode; the read bit is tested first, so a
  // file opened with it is read.
  if ((fichero.GetModo() & FZKV_READ) != 0) return Read(fichero);
  int64_t posicion = fichero.PosActual64();
  fichero << c_str();
  return posicion;
}
