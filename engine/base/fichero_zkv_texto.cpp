// Text reading of the file object: characters, pushed-back text, lines, tokens, byte-order marks and
// the code page of read text.

#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "engine/base/dstring.h"
#include "engine/base/dustring.h"
#include "engine/base/error_texto.h"
#include "engine/base/fichero_zkv.h"
#include "platform/file_names.h"

namespace {

constexpr int kMaxLineaDefecto = 20000;

bool Es_Blanco(char c) { return c == '\t' || c == '\n' || c == ' ' || c == '\r'; }

// Characters gathered one by one and handed to a DString in runs, so that long texts are not appended
// a byte at a time. Bytes are copied by count: a NUL byte stays in the buffer.
class Acumulador {
 public:
  explicit Acumulador(DString& destino) : destino_(destino), longitud_(destino.strlen()) {}
  ~Acumulador() { Vuelca(); }
  void Pon(char c) {
    if (n_ == static_cast<int>(sizeof(buffer_))) Vuelca();
    buffer_[n_++] = c;
  }
  void Vuelca() {
    if (n_ == 0) return;
    destino_.memcat(longitud_, buffer_, n_);
    longitud_ += n_;
    destino_.pchar(longitud_)[longitud_] = 0;
    n_ = 0;
  }

 private:
  DString& destino_;
  int longitud_;
  char buffer_[256];
  int n_ = 0;
};

}  // namespace

// ---- Characters and pushed-back text ----

char TFicheroZKV::fgetc_dir() {
  Cache& c = m_cache;
  if (c.buffer != nullptr && c.pos >= c.ini && c.pos < c.fin) {
    m_fin_lectura = false;
    return c.buffer[c.pos++ - c.ini];
  }
  char car = 0;
  m_fin_lectura = !LeeDirecto(&car, 1);
  return m_fin_lectura ? 0 : car;
}

char TFicheroZKV::fgetc() {
  if (m_unget_pos < m_unget_len) {
    m_fin_lectura = false;
    char c = m_unget.c_str()[m_unget_pos++];
    if (m_unget_pos == m_unget_len) m_unget_pos = m_unget_len = 0;
    return c;
  }
  return fgetc_dir();
}

bool TFicheroZKV::Caracter(char& c) {
  c = fgetc();
  return !m_fin_lectura;
}

void TFicheroZKV::Unget_Bytes(char const* bytes, int n) {
  if (n <= 0) return;
  int resto = m_unget_len - m_unget_pos;
  DString nuevo;
  char* p = nuevo.pchar(n + resto);
  std::memcpy(p, bytes, static_cast<size_t>(n));
  if (resto > 0) std::memcpy(p + n, m_unget.c_str() + m_unget_pos, static_cast<size_t>(resto));
  p[n + resto] = 0;
  // Byte copy with the terminator, NUL bytes included.
  m_unget.memcpy(p, n + resto + 1);
  m_unget_pos = 0;
  m_unget_len = n + resto;
}

void TFicheroZKV::Unget(char const* texto) {
  if (texto != nullptr) Unget_Bytes(texto, static_cast<int>(std::strlen(texto)));
}

void TFicheroZKV::Unget(char c) { Unget_Bytes(&c, 1); }

void TFicheroZKV::Skip(char const* caracteres) {
  char c;
  while (Caracter(c)) {
    if (c == 0 || caracteres == nullptr || std::strchr(caracteres, c) == nullptr) {
      Unget(c);
      return;
    }
  }
}

bool TFicheroZKV::Lee_Char(char& c) {
  if (Es_Texto()) return Caracter(c);
  c = 0;
  return LeeTokenBin(&c, 1, nullptr, -1);
}

bool TFicheroZKV::Lee_Str_Hasta(DString& texto, char c) {
  Acumulador acumula(texto);
  char leido;
  while (Lee_Char(leido)) {
    if (leido == c) return true;
    acumula.Pon(leido);
  }
  return false;
}

bool TFicheroZKV::Lee_Str_Hasta_alguno(DString& texto, char const* paradas, char& encontrada) {
  Acumulador acumula(texto);
  char leido;
  while (Lee_Char(leido)) {
    if (leido != 0 && paradas != nullptr && std::strchr(paradas, leido) != nullptr) {
      encontrada = leido;
      return true;
    }
    acumula.Pon(leido);
  }
  return false;
}

// ---- Lines ----

void TFicheroZKV::Cuenta_Fin_Linea(char c) {
  if (c == '\r' || (c == '\n' && m_car_anterior != '\r')) ++m_lineas;
  m_car_anterior = c;
}

namespace {

// Where the bytes of a run come from.
enum OrigenTramo { kTramoDeshecho, kTramoCache, kTramoVentana, kTramoByte };

// Bytes of a word equal to c: the high bit of each such byte is set in the answer. Bits above the
// lowest may be false alarms (a borrow runs on), the lowest one never is.
inline uint64_t Bytes_Iguales(uint64_t palabra, unsigned char c) {
  constexpr uint64_t kUnos = 0x0101010101010101ULL;
  constexpr uint64_t kAltos = 0x8080808080808080ULL;
  uint64_t x = palabra ^ (kUnos * c);
  return (x - kUnos) & ~x & kAltos;
}

// The first byte of [a, b) that is one of the two or three given (c3 repeats c2 when there are two),
// or b: sixteen bytes per step where SSE2 is there (every x86-64), eight otherwise, lines being mostly
// runs of ordinary characters.
inline char const* Busca_Primero(char const* a, char const* b, unsigned char c1, unsigned char c2, unsigned char c3) {
#if defined(__SSE2__)
  __m128i const v1 = _mm_set1_epi8(static_cast<char>(c1));
  __m128i const v2 = _mm_set1_epi8(static_cast<char>(c2));
  __m128i const v3 = _mm_set1_epi8(static_cast<char>(c3));
  while (b - a >= 16) {
    __m128i x = _mm_loadu_si128(reinterpret_cast<__m128i const*>(a));
    __m128i m = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(x, v1), _mm_cmpeq_epi8(x, v2)), _mm_cmpeq_epi8(x, v3));
    int bits = _mm_movemask_epi8(m);
    if (bits != 0) return a + __builtin_ctz(static_cast<unsigned>(bits));
    a += 16;
  }
#endif
  while (b - a >= 8) {
    uint64_t palabra;
    std::memcpy(&palabra, a, 8);
    uint64_t m = Bytes_Iguales(palabra, c1) | Bytes_Iguales(palabra, c2) | Bytes_Iguales(palabra, c3);
    // The bytes of a little-endian word are in memory order from its low end.
    if (m != 0) return a + (__builtin_ctzll(m) >> 3);
    a += 8;
  }
  for (; a < b; ++a) {
    unsigned char c = static_cast<unsigned char>(*a);
    if (c == c1 || c == c2 || c == c3) return a;
  }
  return b;
}

// The first byte of [a, b) that ends the stored part of a line (a line feed, ';' or a carriage return).
inline char const* Fin_De_Linea(char const* a, char const* b) { return Busca_Primero(a, b, '\n', '\r', ';'); }

// The first line feed or carriage return of [a, b), or b.
inline char const* Fin_De_Comentario(char const* a, char const* b) { return Busca_Primero(a, b, '\n', '\r', '\r'); }

}  // namespace

bool TFicheroZKV::Tramo_Siguiente(Tramo& t) {
  m_fin_lectura = false;
  if (m_unget_pos < m_unget_len) {
    t.p = m_unget.c_str() + m_unget_pos;
    t.n = m_unget_len - m_unget_pos;
    t.origen = kTramoDeshecho;
    return true;
  }
  // A file that supplies its bytes itself is read through fgetc_dir only.
  if (!m_datos_propios && m_fitx != nullptr) {
    Cache const& c = m_cache;
    if (c.buffer != nullptr) {
      if (c.pos >= c.ini && c.pos < c.fin) {
        t.p = c.buffer + (c.pos - c.ini);
        t.n = c.fin - c.pos;
        t.origen = kTramoCache;
        return true;
      }
    } else {
      int64_t n = 0;
      char const* v = m_fitx->Ventana(n);
      // A member's bytes end at the member's end, whatever the archive holds after it.
      if (v != nullptr && Es_Miembro()) {
        int64_t resto = m_tam_miembro - PosActual64();
        if (resto < n) n = resto;
      }
      if (v != nullptr && n > 0) {
        t.p = v;
        t.n = n;
        t.origen = kTramoVentana;
        return true;
      }
    }
  }
  // The usual way, which also refills the window or the stream's buffer for the next run.
  t.byte = fgetc_dir();
  if (m_fin_lectura) return false;
  t.p = &t.byte;
  t.n = 1;
  t.origen = kTramoByte;
  return true;
}

void TFicheroZKV::Tramo_Consume(Tramo const& t, int64_t m) {
  if (m <= 0) return;
  switch (t.origen) {
    case kTramoDeshecho:
      m_unget_pos += static_cast<int>(m);
      if (m_unget_pos >= m_unget_len) m_unget_pos = m_unget_len = 0;
      break;
    case kTramoCache:
      m_cache.pos += m;
      break;
    case kTramoVentana:
      m_fitx->Consume(m);
      break;
    default:
      break;  // read already
  }
}

// The bytes are scanned in runs, in place, rather than one call per byte; every rule is the one of a
// byte-wise reading: the same bytes are consumed, the same line ends counted, the same line kept.
int TFicheroZKV::Lee_Linea(DString& linea, int max, char* fin_linea, int* longitud) {
  if (max < 1) max = kMaxLineaDefecto;
  int numero = m_lineas;
  *fin_linea = 0;
  int capacidad = 0;
  char* p = nullptr;
  int n = 0;
  Tramo t;
  int64_t i = 0;  // bytes of t read
  bool hay = false;
  // The next run once the current one is read whole; false at the end of the data.
  auto recarga = [&]() -> bool {
    if (hay) Tramo_Consume(t, i);
    i = 0;
    hay = Tramo_Siguiente(t);
    if (!hay) t.n = 0;
    return hay;
  };
  for (;;) {
    n = 0;
    char c = 0;
    bool fin = false;
    for (;;) {
      if (i == t.n && !recarga()) {
        fin = true;
        break;
      }
      c = t.p[i];
      if (!Es_Blanco(c)) break;
      ++i;
      Cuenta_Fin_Linea(c);
    }
    // NUL and 0xFF are bytes of the line like any other: only a line end, a comment or the end of the
    // data ends it.
    while (!fin) {
      int64_t j = Fin_De_Linea(t.p + i, t.p + t.n) - t.p;
      if (j > i) {
        int64_t cabe = max - 1 - n;
        if (cabe > j - i) cabe = j - i;
        if (cabe > 0) {
          if (n + cabe + 1 > capacidad) {
            int64_t nueva = capacidad == 0 ? 128 : static_cast<int64_t>(capacidad) * 2;
            if (nueva < n + cabe + 1) nueva = n + cabe + 1;
            if (nueva > max) nueva = max;
            capacidad = static_cast<int>(nueva);
            p = linea.pchar(capacidad);
          }
          std::memcpy(p + n, t.p + i, static_cast<size_t>(cabe));
          n += static_cast<int>(cabe);
        }
        m_car_anterior = t.p[j - 1];
        i = j;
      }
      if (j < t.n) {
        c = t.p[j];
        ++i;
        break;
      }
      if (!recarga()) fin = true;
    }
    numero = m_lineas;
    if (!fin) {
      Cuenta_Fin_Linea(c);
      if (c == ';') {
        bool cerrado = false;
        while (i < t.n || recarga()) {
          int64_t j = Fin_De_Comentario(t.p + i, t.p + t.n) - t.p;
          if (j > i) m_car_anterior = t.p[j - 1];
          i = j;
          if (j < t.n) {
            c = t.p[j];
            ++i;
            Cuenta_Fin_Linea(c);
            cerrado = true;
            break;
          }
        }
        if (!cerrado) c = 0;
      }
      *fin_linea = c == '\n' || c == '\r' ? c : 0;
    }
    if (n > 0 || fin) break;
  }
  if (hay) Tramo_Consume(t, i);
  while (n >= 2 && (p[n - 1] == ' ' || p[n - 1] == '\t')) --n;
  if (n == 4 && std::memcmp(p, "VOID", 4) == 0) n = 0;
  if (n == 0) {
    linea.Vacia();
  } else {
    p[n] = 0;
  }
  if (longitud != nullptr) *longitud = n;
  return numero;
}

int TFicheroZKV::get_linea(DString& linea, int max) {
  char fin_linea;
  int numero = Lee_Linea(linea, max, &fin_linea);
  TransformStrCodepage(linea);
  return numero;
}

bool TFicheroZKV::get_linea_CR(DString& linea) {
  linea.Vacia();
  Acumulador acumula(linea);
  bool algo = false;
  char c;
  while (Caracter(c)) {
    algo = true;
    if (c == '\n') break;
    if (c == '\r') {
      // Only the LF of a CR LF pair belongs to this line end; anything else starts the next line.
      char siguiente;
      if (Caracter(siguiente) && siguiente != '\n') Unget(siguiente);
      break;
    }
    acumula.Pon(c);
  }
  return algo;
}

void TFicheroZKV::get_dato_texto(DString& token) {
  if ((m_modo & (FZKV_TEXT | FZKV_READ)) != (FZKV_TEXT | FZKV_READ)) Lanza_Error_Texto("Error en get_dato_texto");
  DString linea;
  char fin_linea;
  int longitud = 0;
  Lee_Linea(linea, 0, &fin_linea, &longitud);
  // A NUL byte inside the line parts tokens like a separator: as a terminator it would hide the rest
  // of the line from the word search and from the pushed-back rest.
  char separador = m_separadores.IsEmpty() ? ' ' : m_separadores.c_str()[0];
  if (longitud > 0) {
    char* bytes = linea.pchar(longitud);
    for (int i = 0; i < longitud; ++i) {
      if (bytes[i] == 0) bytes[i] = separador;
    }
  }
  int siguiente = linea.Obten_Siguiente_Palabra(0, m_separadores.c_str());
  if (siguiente > 0) {
    token = linea.SubString(0, siguiente);
    // The rest goes back with the line end that closed it, so its last word does not run into the next
    // line; the counter gives back the line end it will pass again. The rest stays in the file's code
    // page: it is converted when it is read as a token.
    char const* resto = linea.c_str() + siguiente;
    if (fin_linea != 0) {
      Unget(fin_linea);
      --m_lineas;
    }
    Unget(resto);
  } else {
    token = linea;
  }
  TransformStrCodepage(token);
}

bool TFicheroZKV::Lee_Todo_Str(DString& texto) {
  int64_t n = FileSize64() - PosActual64();
  if (n < 0) n = 0;
  if (n > INT32_MAX - 16) {
    texto.Vacia();
    return false;
  }
  char* p = texto.pchar(static_cast<int>(n));
  bool ok = LeeTokenBin(p, static_cast<int>(n), nullptr, -1);
  p[n] = 0;
  if (!ok) {
    texto.Vacia();
    return false;
  }
  TransformStrCodepage(texto);
  return true;
}

// ---- Byte-order marks and code pages ----

bool TFicheroZKV::Lee_BOM() {
  if (m_codepage != -1) return false;
  int64_t inicio = PosActual64();
  unsigned char b1 = static_cast<unsigned char>(fgetc_dir());
  if (m_fin_lectura || (b1 < 0xFF && b1 != 0xEF && b1 != 0xFE)) {
    Posicionate64(inicio);
    return false;
  }
  unsigned char b2 = static_cast<unsigned char>(fgetc_dir());
  if ((b1 == 0xFF && b2 == 0xFE) || (b1 == 0xFE && b2 == 0xFF)) {
    m_codepage = 0;
    return true;
  }
  unsigned char b3 = static_cast<unsigned char>(fgetc_dir());
  if (b1 == 0xEF && b2 == 0xBB && b3 == 0xBF) {
    m_codepage = 65001;
    return true;
  }
  Posicionate64(inicio);
  m_codepage = 0;
  return false;
}

void TFicheroZKV::Guarda_BOM(int codepage) {
  static unsigned char const kBomUtf8[3] = {0xEF, 0xBB, 0xBF};
  if (codepage == 65001 && PosActual64() < 1) PonTokenBin(kBomUtf8, 3, nullptr, -1);
}

namespace {

// The code page a number stands for: 0 is the process default, and 0 as the default or 1 is the
// system's ANSI code page.
int Codepage_Efectivo(int codepage) {
  if (codepage == 0) codepage = DUString::default_codepage;
  return codepage == 0 || codepage == 1 ? plat::kSystemAnsiCodepage : codepage;
}

}  // namespace

void TFicheroZKV::TransformStrCodepage(DString& texto) const {
  if (m_codepage < 0 || m_codepage == DUString::default_codepage) return;
  // Two numbers of one code page need no conversion, which would only turn its undefined bytes into
  // question marks.
  if (Codepage_Efectivo(m_codepage) == Codepage_Efectivo(DUString::default_codepage)) return;
  texto.SetCodepage(m_codepage);
  texto.ChangeCodepage(-1);
}
