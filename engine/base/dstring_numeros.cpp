#include <cerrno>
#include <charconv>
#include <clocale>
#include <cmath>
#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <locale.h>
#include <sys/random.h>

#include "engine/base/dstring.h"
#include "engine/base/dstring_numeros.h"

namespace {

bool Es_Blanco_C(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

bool Es_Hex(char c) { return Valor_Hex(c) >= 0; }

// One digit as the hexadecimal reader takes it: anything that is not 0-9 counts as a letter, so text
// that is not hexadecimal reads as garbage, not as an error (callers check with ishex).
unsigned Digito_Hex(char c) {
  unsigned char u = static_cast<unsigned char>(c);
  if (u >= 'a' && u <= 'z') u = static_cast<unsigned char>(u - ('a' - 'A'));
  if (u >= '0' && u <= '9') return u - '0';
  return static_cast<unsigned char>(u - 55);
}

unsigned Par_Hex(char alto, char bajo) { return ((Digito_Hex(alto) << 4) | Digito_Hex(bajo)) & 0xFF; }

char const kHex[] = "0123456789ABCDEF";

// The C library's decimal conversion (white space, sign, digits), saturated to 32 bits rather than
// left undefined on overflow.
int Decimal_C(char const* p) {
  while (Es_Blanco_C(*p)) ++p;
  bool negativo = false;
  if (*p == '-' || *p == '+') negativo = *p++ == '-';
  int64_t valor = 0;
  for (; *p >= '0' && *p <= '9'; ++p) {
    valor = valor * 10 + (*p - '0');
    if (valor > static_cast<int64_t>(INT32_MAX) + 1) valor = static_cast<int64_t>(INT32_MAX) + 1;
  }
  if (negativo) valor = -valor;
  if (valor > INT32_MAX) valor = INT32_MAX;
  return static_cast<int>(valor);
}

// The "%X" conversion: white space, sign, an optional "0x" and hexadecimal digits, kept to 32 bits.
uint32_t Hex_C(char const* p) {
  while (Es_Blanco_C(*p)) ++p;
  bool negativo = false;
  if (*p == '-' || *p == '+') negativo = *p++ == '-';
  if (p[0] == '0' && (p[1] == 'x' || p[1] == 'X') && Es_Hex(p[2])) p += 2;
  uint32_t valor = 0;
  for (; Es_Hex(*p); ++p) valor = (valor << 4) | Digito_Hex(*p);
  return negativo ? 0u - valor : valor;
}

// The C locale for every number written through the C library, whatever the process locale is.
locale_t Locale_C() {
  static locale_t const c = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
  return c;
}

class Con_Locale_C {
 public:
  Con_Locale_C() : anterior_(Locale_C() != nullptr ? uselocale(Locale_C()) : nullptr) {}
  ~Con_Locale_C() {
    if (anterior_ != nullptr) uselocale(anterior_);
  }
  Con_Locale_C(Con_Locale_C const&) = delete;
  Con_Locale_C& operator=(Con_Locale_C const&) = delete;

 private:
  locale_t anterior_;
};

// Appends what the C library formats, of whatever length. Negative on a format error.
int Anyade_C(DString& destino, char const* formato, va_list argumentos) {
  Con_Locale_C locale_c;
  char local[1000];
  va_list copia;
  va_copy(copia, argumentos);
  int n = std::vsnprintf(local, sizeof(local), formato, copia);
  va_end(copia);
  if (n < 0) return n;
  if (static_cast<size_t>(n) < sizeof(local)) {
    destino += local;
    return n;
  }
  char* grande = static_cast<char*>(std::malloc(static_cast<size_t>(n) + 1));
  if (grande == nullptr) std::abort();
  va_copy(copia, argumentos);
  std::vsnprintf(grande, static_cast<size_t>(n) + 1, formato, copia);
  va_end(copia);
  destino += grande;
  std::free(grande);
  return n;
}

int Anyade_C(DString& destino, char const* formato, ...) {
  va_list argumentos;
  va_start(argumentos, formato);
  int n = Anyade_C(destino, formato, argumentos);
  va_end(argumentos);
  return n;
}

// The Windows meanings of a format for the C library here: "l" before an integer conversion and
// "D", "O", "U" take a 32-bit value, "I64" a 64-bit one.
void Formato_Windows(char const* formato, DString& traducido) {
  traducido.Vacia();
  for (char const* p = formato; *p != 0;) {
    if (*p != '%') {
      traducido += *p++;
      continue;
    }
    traducido += *p++;
    while (*p != 0 && std::strchr("-+ #0'*.0123456789", *p) != nullptr) traducido += *p++;
    if (p[0] == 'I' && p[1] == '6' && p[2] == '4') {
      traducido << "ll";
      p += 3;
    } else if (p[0] == 'l' && p[1] != 'l' && p[1] != 0 && std::strchr("diouxXn", p[1]) != nullptr) {
      ++p;
    }
    if (*p == 'D' || *p == 'O' || *p == 'U') {
      traducido += static_cast<char>(*p + ('a' - 'A'));
      ++p;
    } else if (*p != 0) {
      traducido += *p++;
    }
  }
}

// Decimal text of a double's integer part, exact beyond the 32-bit range.
void Anyade_Entero_Double(DString& destino, double entero) {
  if (entero < 2147483648.0 && entero > -2147483649.0) {
    destino.strcatnum(static_cast<int>(entero));
  } else {
    Anyade_C(destino, "%.0f", entero);
  }
}

// The float writer: sign, integer part, then `precision` decimals cut off, never rounded.
void Escribe_Double(DString& destino, double valor, int precision) {
  if (!std::isfinite(valor)) {
    Anyade_C(destino, "%f", valor);
    return;
  }
  if (precision < 0) precision = 1;
  DString texto;
  if (valor < 0) {
    texto += '-';
    valor = -valor;
  }
  double entero = std::trunc(valor);
  Anyade_Entero_Double(texto, entero);
  if (precision > 0) {
    texto += '.';
    double fraccion = valor - entero;
    for (int i = 0; i < precision; ++i) {
      fraccion *= 10.0;
      int digito = static_cast<int>(fraccion);
      // A fraction just below 1 can round up to 10 when multiplied.
      if (digito > 9) digito = 9;
      fraccion -= digito;
      texto += static_cast<char>('0' + digito);
    }
  }
  destino += texto;
}

}  // namespace

// ---- parsing ----

bool Disdigit(char c) { return c >= '0' && c <= '9'; }

double Datof(char const* texto, bool coma) {
  if (texto == nullptr) return 0.0;
  char const* p = texto;
  while (*p == ' ') ++p;
  bool negativo = false;
  if (*p == '-') {
    negativo = true;
    ++p;
  }
  char const* q = p;
  while (Es_Blanco_C(*q)) ++q;
  bool entero_negativo = false;
  if (*q == '-' || *q == '+') entero_negativo = *q++ == '-';
  // Read in a double, so that integer parts beyond 32 bits keep their value.
  double valor = 0.0;
  for (; Disdigit(*q); ++q) valor = valor * 10.0 + (*q - '0');
  if (entero_negativo) valor = -valor;

  char const* marca = std::strchr(p, '.');
  if (coma) {
    char const* c = std::strchr(p, ',');
    if (c != nullptr && (marca == nullptr || c < marca)) marca = c;
  }
  if (marca != nullptr) {
    // Digits past the 17th cannot change a double; reading them would only overflow the divisor.
    double fraccion = 0.0;
    double divisor = 1.0;
    int cifras = 0;
    for (char const* f = marca + 1; Disdigit(*f); ++f) {
      if (cifras == 17) break;
      fraccion = fraccion * 10.0 + (*f - '0');
      divisor *= 10.0;
      ++cifras;
    }
    valor += fraccion / divisor;
  }
  return negativo ? -valor : valor;
}

bool Datof_Completo(char const* texto, bool coma, double& valor) {
  if (texto == nullptr) return false;
  char const* p = texto;
  while (Es_Blanco_C(*p)) ++p;
  char const* fin = p + std::strlen(p);
  while (fin > p && Es_Blanco_C(fin[-1])) --fin;
  bool negativo = false;
  if (p < fin && (*p == '-' || *p == '+')) negativo = *p++ == '-';
  // Only a digit or a decimal mark may start the number: the conversion below would also take "inf",
  // "nan" and hexadecimal forms.
  bool const es_marca = *p == '.' || (coma && *p == ',');
  if (p == fin || !(Disdigit(*p) || es_marca)) return false;
  std::string numero(p, fin);
  if (coma && numero.find('.') == std::string::npos) {
    size_t const c = numero.find(',');
    if (c != std::string::npos) numero[c] = '.';
  }
  double v = 0.0;
  auto const r = std::from_chars(numero.data(), numero.data() + numero.size(), v, std::chars_format::general);
  if (r.ec != std::errc() || r.ptr != numero.data() + numero.size() || !std::isfinite(v)) return false;
  valor = negativo ? -v : v;
  return true;
}

int CDString::atoi() const {
  if (is_null()) return 0;
  if (m_str[0] == '0' && m_str[1] == 'x') return static_cast<int>(Hex_C(m_str + 2));
  return Decimal_C(m_str);
}

int64_t CDString::atoi64() const {
  if (is_null()) return 0;
  // As the C library's conversion: white space, then one sign, then digits.
  char const* p = m_str;
  while (Es_Blanco_C(*p)) ++p;
  bool negativo = *p == '-';
  if (*p == '-' || *p == '+') ++p;
  uint64_t valor = 0;
  uint64_t const limite = negativo ? static_cast<uint64_t>(INT64_MAX) + 1 : static_cast<uint64_t>(INT64_MAX);
  for (; Disdigit(*p); ++p) {
    unsigned digito = static_cast<unsigned>(*p - '0');
    valor = valor > (limite - digito) / 10 ? limite : valor * 10 + digito;
  }
  if (negativo) return valor == static_cast<uint64_t>(INT64_MAX) + 1 ? INT64_MIN : -static_cast<int64_t>(valor);
  return static_cast<int64_t>(valor);
}

int CDString::ahextoi(int /*max_digitos*/) const {
  int n = strlen();
  char const* p = c_str();
  if (n > 2 && p[0] == '0' && p[1] == 'x') p += 2;
  uint32_t valor = 0;
  for (; *p != 0; ++p) valor = (valor << 4) | Digito_Hex(*p);
  return static_cast<int>(valor);
}

bool CDString::ishex() const {
  for (char const* p = c_str(); *p != 0; ++p) {
    if (!Es_Hex(*p)) return false;
  }
  return true;
}

bool CDString::is_numeric() const {
  for (char const* p = c_str(); *p != 0; ++p) {
    if (!Disdigit(*p)) return false;
  }
  return true;
}

double CDString::atof(bool coma) const {
  if (is_null()) return 0.0;
  return Datof(m_str, coma);
}

// ---- writing numbers ----

DString& DString::strcatnum(int valor) {
  char local[16];
  int n = std::snprintf(local, sizeof(local), "%d", valor);
  Anyade(local, n);
  return *this;
}

void DString::itoa(int valor) {
  char local[16];
  int n = std::snprintf(local, sizeof(local), "%d", valor);
  Copia_Texto(local, n);
}

DString& DString::operator=(int valor) {
  itoa(valor);
  return *this;
}

DString& DString::operator<<(long long valor) {
  char local[24];
  int n = std::snprintf(local, sizeof(local), "%lld", valor);
  Anyade(local, n);
  return *this;
}

DString& DString::operator<<(unsigned long int valor) {
  if (valor <= 0xFFFFFFFFul) return strcatnum(static_cast<int32_t>(static_cast<uint32_t>(valor)));
  char local[24];
  int n = std::snprintf(local, sizeof(local), "%lu", valor);
  Anyade(local, n);
  return *this;
}

DString& DString::operator<<(double valor) {
  Escribe_Double(*this, valor, GetPrecision_Floats());
  return *this;
}

void DString::Print_Float_Cifras(double valor, int cifras) {
  DString entero;
  // Adding 0.0 turns a negative zero into zero: -0.5 has the one-digit integer part "0".
  if (std::isfinite(valor)) Anyade_Entero_Double(entero, std::trunc(valor) + 0.0);
  int precision = cifras - entero.strlen();
  if (precision < 0) precision = 0;
  DString texto;
  Escribe_Double(texto, valor, precision);
  Copia_Texto(texto.c_ptr(), texto.strlen());
}

// ---- reading values out ----

DString DString::Lee_Palabra_Space() {
  DString palabra;
  int espacio = strchr(' ');
  if (espacio < 0) {
    palabra = c_ptr();
    Vacia();
  } else if (espacio == 0) {
    Vacia();
  } else {
    palabra = Mid(0, espacio);
    SkipFirsts(espacio + 1);
  }
  return palabra;
}

DString& DString::operator>>(short int& valor) {
  valor = static_cast<short int>(Lee_Palabra_Space().atoi());
  return *this;
}

DString& DString::operator>>(int& valor) {
  valor = Lee_Palabra_Space().atoi();
  return *this;
}

DString& DString::operator>>(unsigned long int& valor) {
  valor = static_cast<uint32_t>(Lee_Palabra_Space().atoi());
  return *this;
}

DString& DString::operator>>(float& valor) {
  valor = static_cast<float>(Lee_Palabra_Space().atof(false));
  return *this;
}

DString& DString::operator>>(double& valor) {
  valor = Lee_Palabra_Space().atof(false);
  return *this;
}

DString& DString::operator>>(bool& valor) {
  valor = atoi() != 0;
  int espacio = strchr(' ');
  if (espacio <= 0) {
    Vacia();
  } else {
    SkipFirsts(espacio + 1);
  }
  return *this;
}

// ---- formatting ----

namespace {

// The widest field (width or precision) a formatting accepts. No text of the system is formatted
// wider; a larger number comes from a damaged language line or a bad argument, and would otherwise
// fill gigabytes and end the process when the string cannot hold them.
constexpr int64_t kMaxCampoFormato = 16 << 20;
char const kFormatoDemasiadoAncho[] = "Error: format field too wide";

// A field number of the format text, saturated well above the limit.
int64_t Numero_Campo(char const*& p) {
  int64_t valor = 0;
  for (; *p >= '0' && *p <= '9'; ++p) valor = valor > kMaxCampoFormato ? valor : valor * 10 + (*p - '0');
  return valor;
}

// Whether every width and precision of a C-library format (Windows meanings already translated) is
// within the limit, the "*" ones read from a copy of the arguments in the order the conversions take
// them. With positional arguments ("%1$d") the order is unknown, so a "*" field there is refused.
bool Campos_Admisibles(char const* formato, va_list argumentos) {
  va_list args;
  va_copy(args, argumentos);
  bool bien = true;
  bool posicional = false;
  for (char const* p = formato; *p != 0 && bien;) {
    if (*p++ != '%') continue;
    if (*p == '%') {
      ++p;
      continue;
    }
    char const* q = p;
    while (*q >= '0' && *q <= '9') ++q;
    if (*q == '$' && q != p) {
      posicional = true;
      p = q + 1;
    }
    while (*p != 0 && std::strchr("-+ #0'", *p) != nullptr) ++p;
    for (int campo = 0; campo < 2 && bien; ++campo) {
      if (campo == 1) {
        if (*p != '.') break;
        ++p;
      }
      if (*p == '*') {
        ++p;
        if (posicional) {
          bien = false;
          break;
        }
        int64_t v = va_arg(args, int);
        // A negative width is a left-justified one; a negative precision is no precision.
        if (campo == 0 && v < 0) v = -v;
        if (v > kMaxCampoFormato) bien = false;
      } else if (Numero_Campo(p) > kMaxCampoFormato) {
        bien = false;
      }
    }
    if (!bien) break;
    int largo = 0;  // 1 long, 2 long long, 3 long double
    for (; *p != 0 && std::strchr("hlLqjzt", *p) != nullptr; ++p) {
      if (*p == 'l') largo = largo == 1 ? 2 : 1;
      else if (*p == 'L') largo = 3;
      else if (*p == 'q' || *p == 'j' || *p == 'z' || *p == 't') largo = 2;
    }
    char conversion = *p;
    if (conversion == 0) break;
    ++p;
    if (posicional) continue;
    if (std::strchr("diouxXc", conversion) != nullptr) {
      if (largo == 1 || largo == 2) va_arg(args, long long);
      else va_arg(args, int);
    } else if (std::strchr("fFeEgGaA", conversion) != nullptr) {
      if (largo == 3) va_arg(args, long double);
      else va_arg(args, double);
    } else if (std::strchr("spnCS", conversion) != nullptr) {
      va_arg(args, void*);
    }
  }
  va_end(args);
  return bien;
}

}  // namespace

int DString::Dsprintf(char const* formato, ...) {
  if (formato == nullptr) {
    Vacia();
    return 0;
  }
  DString traducido;
  Formato_Windows(formato, traducido);
  // Formatted aside first: the arguments may point into this very text.
  DString resultado;
  va_list argumentos;
  va_start(argumentos, formato);
  int n = -1;
  if (Campos_Admisibles(traducido.c_str(), argumentos)) {
    n = Anyade_C(resultado, traducido.c_str(), argumentos);
  } else {
    resultado = kFormatoDemasiadoAncho;
  }
  va_end(argumentos);
  Copia_Texto(resultado.c_ptr(), resultado.strlen());
  return n;
}

namespace {

void Rellena(DString& destino, char c, int n) {
  if (n <= 0) return;
  int largo = destino.strlen();
  char* p = destino.pchar(largo + n);
  std::memset(p + largo, c, static_cast<size_t>(n));
  p[largo + n] = 0;
}

// A text padded to the width: spaces after it when left-justified, else zeros or spaces before it.
void Anyade_Ajustado(DString& destino, char const* texto, int n, int ancho, bool izquierda, bool ceros) {
  int relleno = ancho > n ? ancho - n : 0;
  if (!izquierda) Rellena(destino, ceros ? '0' : ' ', relleno);
  destino.memcat(destino.strlen(), texto, n);
  destino[destino.strlen() + n] = 0;
  if (izquierda) Rellena(destino, ' ', relleno);
}

int Lee_Numero(char const*& p) {
  int valor = 0;
  for (; Disdigit(*p); ++p) valor = valor > 100000000 ? 1000000000 : valor * 10 + (*p - '0');
  return valor;
}

}  // namespace

int DString::Dsnprintf(char const* formato, ...) {
  DString resultado;
  bool fallo = false;
  va_list argumentos;
  va_start(argumentos, formato);
  for (char const* p = formato != nullptr ? formato : ""; *p != 0;) {
    if (*p != '%') {
      char const* fin = std::strchr(p, '%');
      int n = fin == nullptr ? static_cast<int>(std::strlen(p)) : static_cast<int>(fin - p);
      resultado.memcat(resultado.strlen(), p, n);
      resultado[resultado.strlen() + n] = 0;
      p += n;
      continue;
    }
    ++p;
    bool ceros = false, izquierda = false, signo = false, espacio = false, alterna = false;
    for (;; ++p) {
      if (*p == '0') ceros = true;
      else if (*p == '-') izquierda = true;
      else if (*p == '+') signo = true;
      else if (*p == ' ') espacio = true;
      else if (*p == '#') alterna = true;
      else if (*p != '\'') break;
    }
    int ancho = 0;
    if (*p == '*') {
      ++p;
      ancho = va_arg(argumentos, int);
      if (ancho < 0) {
        izquierda = true;
        ancho = ancho == INT32_MIN ? INT32_MAX : -ancho;
      }
    } else {
      ancho = Lee_Numero(p);
    }
    int precision = -1;
    if (*p == '.') {
      ++p;
      if (*p == '*') {
        ++p;
        precision = va_arg(argumentos, int);
        if (precision < 0) precision = -1;
      } else {
        precision = Lee_Numero(p);
      }
    }
    int largo = 0;  // 1 "h", 2 "l", 3 "ll"
    if (*p == 'h') {
      largo = 1;
      ++p;
    } else if (*p == 'l') {
      largo = 2;
      ++p;
      if (*p == 'l') {
        largo = 3;
        ++p;
      }
    }
    char conversion = *p;
    if (conversion == 0) break;
    ++p;
    if (ancho > kMaxCampoFormato || precision > kMaxCampoFormato) {
      resultado = kFormatoDemasiadoAncho;
      fallo = true;
      break;
    }
    if (conversion == 'D' || conversion == 'O' || conversion == 'U') {
      conversion = static_cast<char>(conversion + ('a' - 'A'));
      largo = 2;
    }
    if (conversion == 'i') conversion = 'd';

    switch (conversion) {
      case 'd':
      case 'o':
      case 'u':
      case 'x':
      case 'X':
      case 'p': {
        char especificacion[48];
        // "l" is the 32-bit long of the callers; only "ll" is 64-bit.
        char const* longitud = largo == 1 ? "h" : largo == 3 ? "ll" : "";
        std::snprintf(especificacion, sizeof(especificacion), "%%%s%s%s%s%s*.*%s%c", izquierda ? "-" : "",
                      signo ? "+" : "", espacio ? " " : "", alterna ? "#" : "", ceros ? "0" : "",
                      conversion == 'p' ? "" : longitud, conversion);
        if (conversion == 'p') {
          Anyade_C(resultado, especificacion, ancho, precision, va_arg(argumentos, void*));
        } else if (largo == 3) {
          Anyade_C(resultado, especificacion, ancho, precision, va_arg(argumentos, long long));
        } else {
          Anyade_C(resultado, especificacion, ancho, precision, va_arg(argumentos, int));
        }
        break;
      }
      case 'a': {
        unsigned n = va_arg(argumentos, unsigned);
        char letras[2] = {static_cast<char>('A' + n / 26), static_cast<char>('A' + n % 26)};
        Anyade_Ajustado(resultado, letras, 2, ancho, izquierda, ceros);
        break;
      }
      case 'c': {
        char c = static_cast<char>(va_arg(argumentos, int));
        Anyade_Ajustado(resultado, &c, 1, ancho, izquierda, false);
        break;
      }
      case 's': {
        char const* s = va_arg(argumentos, char const*);
        if (s == nullptr) s = "";
        int n = 0;
        while (s[n] != 0 && (precision < 0 || n < precision)) ++n;
        Anyade_Ajustado(resultado, s, n, ancho, izquierda, false);
        break;
      }
      case '%':
        Anyade_Ajustado(resultado, "%", 1, ancho, izquierda, false);
        break;
      default:
        resultado += conversion;
        break;
    }
  }
  va_end(argumentos);
  Copia_Texto(resultado.c_ptr(), resultado.strlen());
  return fallo ? -1 : resultado.strlen();
}

// ---- encodings ----

void DString::PasaHex(int n) {
  DString hex = PasaHexL(n);
  Copia_Texto(hex.c_ptr(), hex.strlen());
}

DString DString::PasaHexL(int n) const {
  if (n < 0) n = strlen();
  // The bytes may hold 0, so the count may pass the terminator, but never the buffer.
  if (n > clentot()) n = clentot();
  DString hex;
  if (n <= 0) return hex;
  char* d = hex.pchar(2 * n);
  unsigned char const* s = reinterpret_cast<unsigned char const*>(m_str);
  for (int i = 0; i < n; ++i) {
    d[2 * i] = kHex[s[i] >> 4];
    d[2 * i + 1] = kHex[s[i] & 0x0F];
  }
  d[2 * n] = 0;
  return hex;
}

bool DString::SacaHex(int& n) {
  int longitud = strlen();
  if (longitud % 2 != 0 || !ishex()) return false;
  n = longitud / 2;
  for (int i = 0; i < n; ++i) m_str[i] = static_cast<char>(Par_Hex(m_str[2 * i], m_str[2 * i + 1]));
  if (m_str != nullptr) m_str[n] = 0;
  return true;
}

void DString::Codifica_String_url() {
  if (is_null()) return;
  DString codificado;
  for (char const* p = m_str; *p != 0; ++p) {
    char c = *p;
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || Disdigit(c) || c == ' ') {
      codificado += c;
    } else {
      unsigned char u = static_cast<unsigned char>(c);
      codificado += '%';
      codificado += kHex[u >> 4];
      codificado += kHex[u & 0x0F];
    }
  }
  Copia_Texto(codificado.c_ptr(), codificado.strlen());
}

void DString::URLDecode() {
  if (is_null()) return;
  // Decoding only shortens the text, so it is done in place.
  char* escribe = m_str;
  for (char const* lee = m_str; *lee != 0;) {
    if (*lee == '+') {
      *escribe++ = ' ';
      ++lee;
    } else if (*lee == '%' && Es_Hex(lee[1]) && Es_Hex(lee[2])) {
      // A "%" that does not spell a byte stays as it is; the check on lee[1] stops at the terminator.
      char c = static_cast<char>(Par_Hex(lee[1], lee[2]));
      if (c != 0) *escribe++ = c;
      lee += 3;
    } else {
      *escribe++ = *lee++;
    }
  }
  *escribe = 0;
}

void DString::CodificaComasRet() {
  if (is_null()) return;
  DString codificado;
  for (char const* p = m_str; *p != 0; ++p) {
    char c = *p;
    if (c == ',' || c == '\r' || c == '\n' || c == '%') {
      codificado += '%';
      codificado += kHex[static_cast<unsigned char>(c) >> 4];
      codificado += kHex[c & 0x0F];
    } else {
      codificado += c;
    }
  }
  Copia_Texto(codificado.c_ptr(), codificado.strlen());
}

void DString::DescodificaComasRet() {
  if (strchr('%') < 0) return;
  char* escribe = m_str;
  for (char const* lee = m_str; *lee != 0;) {
    if (*lee != '%') {
      *escribe++ = *lee++;
    } else if (lee[1] != 0 && lee[2] != 0) {
      char c = static_cast<char>(Par_Hex(lee[1], lee[2]));
      if (c != 0) *escribe++ = c;
      lee += 3;
    } else {
      ++lee;
    }
  }
  *escribe = 0;
}

bool DString::Select_Body_url() {
  int inicio = strstr("<BODY>");
  if (inicio < 0) return false;
  inicio += 6;
  char const* fin_p = std::strstr(m_str + inicio, "</BODY>");
  if (fin_p == nullptr) return false;
  int fin = static_cast<int>(fin_p - m_str);
  while (inicio < fin && (m_str[inicio] == '\r' || m_str[inicio] == '\n')) ++inicio;
  while (fin > inicio && (m_str[fin - 1] == '\r' || m_str[fin - 1] == '\n')) --fin;
  std::memmove(m_str, m_str + inicio, static_cast<size_t>(fin - inicio));
  m_str[fin - inicio] = 0;
  return true;
}

void DString::RandomBytes(int n) {
  if (n <= 0) {
    Vacia();
    return;
  }
  Incre_A(n + 1, true);
  // Request nonces: taken from the kernel's random source, never from a clock-seeded generator.
  int hecho = 0;
  while (hecho < n) {
    ssize_t r = getrandom(m_str + hecho, static_cast<size_t>(n - hecho), 0);
    if (r > 0) {
      hecho += static_cast<int>(r);
    } else if (r < 0 && errno != EINTR) {
      FILE* f = std::fopen("/dev/urandom", "rb");
      size_t leidos = f != nullptr ? std::fread(m_str + hecho, 1, static_cast<size_t>(n - hecho), f) : 0;
      if (f != nullptr) std::fclose(f);
      if (leidos != static_cast<size_t>(n - hecho)) std::abort();
      hecho = n;
    }
  }
  m_str[n] = 0;
}

int Valor_Hex(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}
