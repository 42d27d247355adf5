// Block decoding of the road networks (bit-packed and zlib) and the process-wide block cache.

#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <limits>

#include "engine/base/dstring.h"
#include "engine/base/dustring.h"
#include "engine/base/error_texto.h"
#include "engine/base/fichero_zkv.h"
#include "engine/base/thread_zkv.h"
#include "engine/navigation/bit_reader.h"
#include "engine/navigation/integer_series.h"
#include "engine/navigation/red_cache.h"
#include "engine/navigation/red_mapa.h"
#include "engine/vectormaps/mapa_vectorial.h"

namespace {

// A decoded block larger than this cannot come from the format (16383 nodes of 7 normal links, 4096
// edges and their tables stay far below it); a header asking for more is malformed.
constexpr int32_t kMaxDecodificado = 16 << 20;

// memcpy lets the word start at an unaligned byte of the buffer; the value takes the machine's own
// byte order. E32 is the matching store.
uint32_t L32(uint8_t const* p) {
  uint32_t v;
  std::memcpy(&v, p, 4);
  return v;
}
void E32(uint8_t* p, uint32_t v) { std::memcpy(p, &v, 4); }

// The block cannot be decoded from its data.
struct TBloqueMalo {};

// A count of zero or less takes nothing from the reader. Running out of bits is noticed after the
// series is decoded, and then the whole block is given up by exception, so the caller gets no
// values read past the end.
std::vector<int32_t> Serie(TBitReader& r, int32_t n, bool con_signo) {
  std::vector<int32_t> v(static_cast<size_t>(std::max(n, 0)));
  if (n <= 0) return v;
  TSerieEnteros s{v.data(), n, static_cast<uint8_t>(con_signo ? 1 : 0)};
  Decode_Integer_Series(r, s);
  if (r.Agotado()) throw TBloqueMalo();
  return v;
}

int32_t Campo(TBitReader& r, int n) {
  int32_t v = r.Read(n, false);
  if (r.Agotado()) throw TBloqueMalo();
  return v;
}

// The bit-packed block into d (its buffer already of the decoded size).
void Decodifica_Empaquetado(std::vector<uint8_t> const& emp, TDataRed& d, int32_t version, int32_t rango) {
  // Fills the buffer in one forward pass over the bits: nodes, fine bytes, links, edges, then
  // values. Each series begins where the last one ended, so leaving out or swapping a read would
  // shift everything after it.
  TBitReader r(emp.data(), static_cast<int64_t>(emp.size()));
  int32_t const n = Campo(r, 14);
  if (n != rango) throw TBloqueMalo();
  std::vector<int32_t> cuentas = Serie(r, n, false);
  std::vector<int32_t> compactos = Serie(r, n, false);
  int64_t const tam = static_cast<int64_t>(d.buffer.size());
  d.nodos.resize(static_cast<size_t>(n));
  int64_t pos = 0;
  int64_t enl_compactos = 0, enl_normales = 0, bits_giro = 0;
  // First pass: place the records and count the links, because later series hold compact and
  // normal links separately. A record is 4 bytes plus 4 per compact or 8 per normal link, so three
  // links make 16 or 28 bytes.
  for (int32_t i = 0; i < n; ++i) {
    int32_t c = cuentas[static_cast<size_t>(i)];
    if (c < 0 || c > 7) throw TBloqueMalo();
    bool comp = compactos[static_cast<size_t>(i)] != 0;
    d.nodos[static_cast<size_t>(i)] = static_cast<uint32_t>(pos);
    pos += 4 + (comp ? 4 : 8) * c;
    if (pos > tam) throw TBloqueMalo();
    if (comp) {
      enl_compactos += c;
    } else {
      enl_normales += c;
      // One bit for each ordered pair of different links: three normal links add 6, a single one
      // adds none.
      if (c > 1) bits_giro += c * (c - 1);
    }
  }
  uint8_t* b = d.buffer.data();
  std::vector<int32_t> gx = Serie(r, n, false);
  std::vector<int32_t> gy = Serie(r, n, false);
  for (int32_t i = 0; i < n; ++i) {
    // Header word: grid x in bits 0 to 13, y in 14 to 27, link count in 28 to 30, compact flag in
    // 31. Two normal links at x 5, y 1 give 5 + 16384 + 0x20000000.
    uint32_t cab = (static_cast<uint32_t>(gx[i]) & 0x3FFF) | ((static_cast<uint32_t>(gy[i]) & 0x3FFF) << 14) |
                   (static_cast<uint32_t>(cuentas[i]) << 28) | (compactos[i] != 0 ? 0x80000000u : 0u);
    uint8_t* p = b + d.nodos[i];
    E32(p, cab);
    // Normal links start with every turn allowed.
    if (compactos[i] == 0)
      for (int32_t k = 0; k < cuentas[i]; ++k) E32(p + 4 + 8 * k + 4, 0xFFFF0000u);
  }
  bool const fino = Campo(r, 1) != 0;
  if (fino) {
    std::vector<int32_t> fx = Serie(r, n, true);
    std::vector<int32_t> fy = Serie(r, n, true);
    if (pos + 2 * int64_t{n} > tam) throw TBloqueMalo();
    d.finos = static_cast<int32_t>(pos);
    for (int32_t i = 0; i < n; ++i) {
      b[pos + 2 * i] = static_cast<uint8_t>(fx[i]);
      b[pos + 2 * i + 1] = static_cast<uint8_t>(fy[i]);
    }
    pos += 2 * int64_t{n};
  }
  int64_t const todos = enl_compactos + enl_normales;
  std::vector<int32_t> desplazamientos = Serie(r, static_cast<int32_t>(enl_compactos), true);
  std::vector<int32_t> aristas = Serie(r, static_cast<int32_t>(todos), false);
  std::vector<int32_t> usables = Serie(r, static_cast<int32_t>(todos), false);
  std::vector<int32_t> destinos = Serie(r, static_cast<int32_t>(enl_normales), false);
  std::vector<int32_t> cruzan = Serie(r, static_cast<int32_t>(enl_normales), false);
  std::vector<int32_t> giros = Serie(r, static_cast<int32_t>(bits_giro), false);
  // Separate cursors, since the series differ in length: ia moves with every link, ic with compact
  // ones, in with normal ones and ig with every turn bit.
  size_t ic = 0, ia = 0, in = 0, ig = 0;
  for (int32_t i = 0; i < n; ++i) {
    uint8_t* p = b + d.nodos[i] + 4;
    int32_t const c = cuentas[i];
    if (compactos[i] != 0) {
      for (int32_t k = 0; k < c; ++k, ++ia) {
        // Compact word: 18-bit offset, 12-bit edge index from bit 18, usable flag in bit 30. An
        // offset of -1 is kept as 0x3FFFF and gets its sign back in Link_Target.
        uint32_t v = (static_cast<uint32_t>(desplazamientos[ic++]) & 0x3FFFF) |
                     ((static_cast<uint32_t>(aristas[ia]) & 0xFFF) << 18) | (usables[ia] != 0 ? 1u << 30 : 0u);
        E32(p + 4 * k, v);
      }
    } else {
      for (int32_t k = 0; k < c; ++k, ++ia, ++in) {
        E32(p + 8 * k, static_cast<uint32_t>(destinos[in]));
        // The upper half already holds the turn mask from the header pass, so the edge index and
        // flags are merged in rather than stored over it.
        uint32_t w = L32(p + 8 * k + 4);
        w |= (static_cast<uint32_t>(aristas[ia]) & 0xFFF) | (usables[ia] != 0 ? 1u << 12 : 0u) |
             (cruzan[in] != 0 ? 1u << 13 : 0u);
        E32(p + 8 * k + 4, w);
      }
      if (c > 1)
        for (int32_t j = 0; j < c; ++j) {
          uint32_t w = L32(p + 8 * j + 4);
          for (int32_t m = 0; m < c; ++m) {
            if (m == j) continue;
            // The mask belongs to the departing link j and has two bits for each arriving link m.
            // A zero in the stream clears both: j 0 and m 2 clear bits 20 and 21. A link paired
            // with itself has no bit in the stream and stays allowed.
            if (giros[ig++] == 0) w &= ~(3u << (16 + 2 * m));
          }
          E32(p + 8 * j + 4, w);
        }
    }
  }
  int32_t const e = Campo(r, 14);
  // The edge count comes after the links that use it, so their indexes can be compared only now.
  for (int32_t v : aristas)
    if ((v & 0xFFF) >= e) throw TBloqueMalo();
  if (pos + 8 * int64_t{e} > tam) throw TBloqueMalo();
  d.aristas = static_cast<int32_t>(pos);
  d.num_aristas = e;
  // Fields in their stored order with their bit places: word, first bit, width.
  struct Lugar {
    int palabra, bit, ancho;
  };
  // One row for each series, in stream order. The readers from Edge_Speed_Code to Edge_Attribute8
  // use the same bit places, so a change here needs one there.
  static constexpr Lugar kLugares[] = {{0, 0, 5},   {0, 5, 3},   {1, 18, 1}, {0, 8, 24}, {1, 0, 16},
                                       {1, 16, 2},  {-1, 0, 0},  {1, 19, 1}, {1, 20, 2}, {1, 22, 2},
                                       {1, 24, 8}};
  for (Lugar const& l : kLugares) {
    // Below version 59 the stream still contains this series, and it has to be decoded and dropped
    // so that the reader stands at the next one.
    if (l.palabra < 0) {
      // A series of older versions that routing never read.
      if (version < 59) Serie(r, e, false);
      continue;
    }
    std::vector<int32_t> v = Serie(r, e, false);
    for (int32_t k = 0; k < e; ++k) {
      uint32_t x = static_cast<uint32_t>(v[k]);
      // Before version 59 the speed code is stored at half the present scale: 7 becomes 14.
      if (l.bit == 0 && l.ancho == 5 && l.palabra == 0 && version < 59) x *= 2;
      uint32_t mascara = l.ancho == 32 ? 0xFFFFFFFFu : ((1u << l.ancho) - 1);
      uint8_t* q = b + pos + 8 * k + 4 * l.palabra;
      // Merging works because Decodifica hands over a zeroed buffer; leftover bits would mix into
      // the fields.
      E32(q, L32(q) | ((x & mascara) << l.bit));
    }
  }
  pos += 8 * int64_t{e};
  int32_t const nv = Campo(r, 8);
  d.num_valores = static_cast<int16_t>(nv);
  if (nv > 0) {
    std::vector<int32_t> v = Serie(r, nv, false);
    if (pos + 4 * int64_t{nv} > tam) throw TBloqueMalo();
    d.valores = static_cast<int32_t>(pos);
    std::memcpy(b + pos, v.data(), 4 * static_cast<size_t>(nv));
  }
}

// True only when the data inflates to exactly tam bytes. uncompress replaces largo with the number
// produced, so a shorter result is refused although zlib itself reported success.
bool Inflado(uint8_t const* src, size_t n, uint8_t* dst, size_t tam) {
  uLongf largo = static_cast<uLongf>(tam);
  if (uncompress(dst, &largo, src, static_cast<uLong>(n)) != Z_OK) return false;
  return largo == tam;
}

// The zlib block: 16-byte links of versions below 58 rewritten to 8, the node table and the edges in
// the common layout.
void Decodifica_Zlib(std::vector<uint8_t> const& emp, TDataRed& d, int32_t version, int32_t rango) {
  if (!Inflado(emp.data(), emp.size(), d.buffer.data(), d.buffer.size())) throw TBloqueMalo();
  std::vector<uint8_t>& b = d.buffer;
  int64_t tam = static_cast<int64_t>(b.size());
  // Zero stands for an absent section. The lambda holds tam by reference, so it follows the new
  // size after the old links are rewritten.
  auto seccion = [&](int32_t off) { return off > 0 && off <= tam; };
  for (int32_t s = 0; s < 4; ++s)
    if (d.secciones[s] < 0 || d.secciones[s] > tam) throw TBloqueMalo();
  // Old normal links shrink from 16 to 8 bytes, which moves everything behind the nodes: the
  // records are copied into nuevo, the tail is appended and the section offsets are lowered. A
  // node with two normal links goes from 36 bytes to 20.
  if (version < 58) {
    // Walk the old records; the node area ends where the first section begins.
    int64_t fin_nodos = tam;
    for (int32_t s = 0; s < 4; ++s)
      if (d.secciones[s] > 0) fin_nodos = std::min<int64_t>(fin_nodos, d.secciones[s]);
    std::vector<uint8_t> nuevo;
    nuevo.reserve(b.size());
    int64_t p = 0;
    for (int32_t i = 0; i < rango; ++i) {
      if (p + 4 > fin_nodos) throw TBloqueMalo();
      uint32_t cab = L32(&b[p]);
      int32_t c = static_cast<int32_t>((cab >> 28) & 7);
      bool comp = (cab >> 31) != 0;
      int64_t largo = 4 + (comp ? 4 : 16) * int64_t{c};
      if (p + largo > fin_nodos) throw TBloqueMalo();
      nuevo.insert(nuevo.end(), &b[p], &b[p] + 4);
      if (comp) {
        nuevo.insert(nuevo.end(), &b[p + 4], &b[p + 4] + 4 * c);
      } else {
        for (int32_t k = 0; k < c; ++k) {
          uint8_t const* o = &b[p + 4 + 16 * k];
          // The new second word collects the edge index from the word at byte 4, the usable flag
          // from the low five bits of byte 12, the crossing flag from the low four of byte 15 and
          // the turn mask from bytes 13 and 14. The target is copied unchanged.
          uint32_t w = (L32(o + 4) & 0xFFF) | ((o[12] & 0x1F) != 0 ? 1u << 12 : 0u) |
                       ((o[15] & 0x0F) != 0 ? 1u << 13 : 0u) | (uint32_t{o[13]} << 16) | (uint32_t{o[14]} << 24);
          uint8_t l8[8];
          std::memcpy(l8, o, 4);
          E32(l8 + 4, w);
          nuevo.insert(nuevo.end(), l8, l8 + 8);
        }
      }
      p += largo;
    }
    int64_t const ahorro = p - static_cast<int64_t>(nuevo.size());
    nuevo.insert(nuevo.end(), b.begin() + p, b.end());
    for (int32_t s = 0; s < 4; ++s)
      if (d.secciones[s] > 0) {
        if (d.secciones[s] < p) throw TBloqueMalo();
        d.secciones[s] -= static_cast<int32_t>(ahorro);
      }
    // b refers to the block's own buffer, so the swap installs the new layout; tam and tam_buffer
    // must follow before the checks below and Memory_Size use them.
    b.swap(nuevo);
    tam = static_cast<int64_t>(b.size());
    d.tam_buffer = static_cast<int32_t>(tam);
  }
  d.nodos.resize(static_cast<size_t>(rango));
  int64_t p = 0;
  for (int32_t i = 0; i < rango; ++i) {
    if (p + 4 > tam) throw TBloqueMalo();
    uint32_t cab = L32(&b[p]);
    int32_t c = static_cast<int32_t>((cab >> 28) & 7);
    d.nodos[i] = static_cast<uint32_t>(p);
    p += (cab >> 31) != 0 ? 4 * (int64_t{c} + 1) : 8 * int64_t{c} + 4;
    if (p > tam) throw TBloqueMalo();
  }
  // 4096 is the reach of the 12-bit edge index in a link.
  if (d.num_aristas < 0 || d.num_aristas > 4096) throw TBloqueMalo();
  if (d.num_aristas > 0) {
    if (!seccion(d.secciones[0]) || d.secciones[0] + 8 * int64_t{d.num_aristas} > tam) throw TBloqueMalo();
    d.aristas = d.secciones[0];
  }
  if (d.secciones[1] >= 1) {
    if (d.secciones[1] + 2 * int64_t{rango} > tam) throw TBloqueMalo();
    d.finos = d.secciones[1];
  }
  if (version >= 57 && d.num_valores > 0) {
    if (!seccion(d.secciones[2]) || d.secciones[2] + 4 * int64_t{d.num_valores} > tam) throw TBloqueMalo();
    d.valores = d.secciones[2];
  }
  // Every link's edge must lie in the table.
  for (int32_t i = 0; i < rango; ++i) {
    uint8_t const* r = b.data() + d.nodos[i];
    // Find_Nearest_Link, Road_Between and other readers index the edge table with this value
    // untested, so a wrong one has to stop here.
    for (int32_t k = 0; k < TRedMapa::Link_Count(r); ++k)
      if (TRedMapa::Link_Edge_Index(r, k) >= d.num_aristas) throw TBloqueMalo();
  }
  for (int32_t k = 0; k < d.num_aristas; ++k) {
    uint8_t* e = b.data() + d.aristas + 8 * k;
    uint32_t w0 = L32(e), w1 = L32(e + 4);
    // The low byte is repacked for the edge readers: four speed bits are doubled into five, the
    // class moves up by one and the top bit goes to bit 18 of the second word. 0xB7 gives speed
    // 14, class 3 and that bit set, so the low byte becomes 0x6E.
    uint32_t v = w0 & 0xFF;
    uint32_t nw0 = (w0 & 0xFFFFFF00u) | (((v & 0xF) * 2) & 0x1F) | (((v >> 4) & 7) << 5);
    uint32_t nw1 = (w1 & ~(1u << 18)) | ((v & 0x80) != 0 ? 1u << 18 : 0u);
    E32(e, nw0);
    E32(e + 4, nw1);
  }
}

// Name entries and texts after the packed data.
void Lee_Nombres(TFicheroZKV& f, TDataRed& d, int32_t version, int32_t codepage) {
  int32_t const n = d.num_entradas, t = d.tam_texto;
  d.entradas_nombre.resize(static_cast<size_t>(n));
  if (n > 0 && !f.LeeBytes(d.entradas_nombre.data(), 4 * n)) Lanza_Error_Texto("Error");
  std::vector<uint8_t> crudo(static_cast<size_t>(t));
  if (t > 0 && !f.LeeBytes(crudo.data(), t)) Lanza_Error_Texto("Error");
  std::vector<uint8_t> texto;
  // From version 58 the first byte tells the form: 1 means a 16-bit decoded size and zlib data,
  // other values mean plain text after that byte. Older texts have no such byte.
  if (version < 58 || t == 0) {
    texto = crudo;
  } else if (crudo[0] == 1) {
    if (t < 3) Lanza_Error_Texto("Error");
    int16_t dec;
    std::memcpy(&dec, &crudo[1], 2);
    if (dec < 0) Lanza_Error_Texto("Error");
    texto.resize(static_cast<size_t>(dec));
    if (!Inflado(crudo.data() + 3, crudo.size() - 3, texto.data(), texto.size())) Lanza_Error_Texto("Error");
  } else {
    texto.assign(crudo.begin() + 1, crudo.end());
  }
  // 65001 is UTF-8, where 0xAC can be a continuation byte, as in the euro sign E2 82 AC; replacing
  // it there would break characters.
  if (codepage != 65001)
    for (uint8_t& c : texto)
      if (c == 0xAC) c = 0x40;
  d.nombres.clear();
  size_t i = 0;
  // Texts end at a zero byte, the last one possibly at the end of the data. Name k belongs to
  // entry k, so empty texts are kept. There may be fewer names than entries, which Link_Name
  // allows for.
  while (i < texto.size() && d.nombres.size() < static_cast<size_t>(n)) {
    size_t j = i;
    while (j < texto.size() && texto[j] != 0) ++j;
    std::string s(reinterpret_cast<char const*>(texto.data()) + i, j - i);
    if (codepage != DUString::default_codepage && codepage > 0) {
      DString ds(s.c_str());
      ds.SetCodepage(codepage, DUString::default_codepage);
      s = ds.c_str();
    }
    d.nombres.push_back(std::move(s));
    i = j + 1;
  }
}

}  // namespace

// ---- The cache ----

TCacheBloques& TCacheBloques::Global() {
  static TCacheBloques c;
  return c;
}

void TCacheBloques::Reinicia() {
  for (Registro& r : registros) {
    if (r.red != nullptr) {
      // The slot leads to the block through the network's table, so that table must still hold the
      // index. Readers with a shared pointer keep their block after the reset.
      std::shared_ptr<TDataRed>& d = r.red->bloques[static_cast<size_t>(r.bloque)].datos;
      if (d && d->registrado) d.reset();
    }
    r = Registro();
  }
  reloj = 1;
  cargados = 0;
  usados = 0;
}

// Each round scans the slots for the oldest stamp. A block evicted while a reader holds it lives
// on until that reader lets go.
void TCacheBloques::Recorta() {
  cargados = std::min(cargados, usados);
  while (cargados >= TRedMapa::kBloquesCache) {
    int32_t elegido = -1;
    int32_t menor = std::numeric_limits<int32_t>::max();
    for (int32_t i = 0; i < TRedMapa::kBloquesRegistrables; ++i) {
      Registro const& r = registros[i];
      if (r.red == nullptr) continue;
      std::shared_ptr<TDataRed> const& d = r.red->bloques[static_cast<size_t>(r.bloque)].datos;
      if (d && d->sello < menor) {
        menor = d->sello;
        elegido = i;
      }
    }
    // No slot leads to a decoded block, so nothing can be freed and the count alone must not keep
    // the loop going.
    if (elegido < 0) break;
    Registro& r = registros[elegido];
    r.red->bloques[static_cast<size_t>(r.bloque)].datos.reset();
    r = Registro();
    --cargados;
    --usados;
  }
}

// Takes a slot and counts it in usados; cargados is left to Bloque. Duplicates are not looked for:
// Bloque registers a block only after finding its reference empty.
int32_t TCacheBloques::Registra(TRedMapa* red, int32_t bloque) {
  for (int32_t i = 0; i < TRedMapa::kBloquesRegistrables; ++i)
    if (registros[i].red == nullptr) {
      registros[i] = Registro{red, bloque};
      ++usados;
      return i;
    }
  return -1;
}

// Moves the clock only when d is not already the newest: at clock 7 a block stamped 5 gets 8, and
// asking for it again changes nothing.
void TCacheBloques::Toca(TDataRed& d) {
  if (d.sello != reloj) d.sello = ++reloj;
}

TEstadoCacheBloques Estado_Cache_Bloques() {
  TCacheBloques& c = TCacheBloques::Global();
  std::lock_guard<std::mutex> g(c.cerrojo);
  return TEstadoCacheBloques{c.reloj, std::min(c.cargados, c.usados), c.usados};
}

// Slots hold plain pointers to their network, so the destructor has to clear them; Recorta would
// otherwise follow a pointer to a destroyed object.
void TRedMapa::Suelta_Registros() {
  TCacheBloques& c = TCacheBloques::Global();
  std::lock_guard<std::mutex> g(c.cerrojo);
  for (TCacheBloques::Registro& r : c.registros)
    if (r.red == this) {
      bloques[static_cast<size_t>(r.bloque)].datos.reset();
      r = TCacheBloques::Registro();
      --c.usados;
      --c.cargados;
    }
  c.cargados = std::max(0, std::min(c.cargados, c.usados));
}

void TRedMapa::Vacia() {
  TCacheBloques& c = TCacheBloques::Global();
  {
    std::lock_guard<std::mutex> g(c.cerrojo);
    // Must precede bloques.clear(), because Reinicia reaches the blocks through the slots' indexes
    // into this table. It also empties the cache for other networks, whose registered blocks are
    // then decoded again on demand.
    c.Reinicia();
    bloques.clear();
    ultimo_bloque = -1;
  }
  version_formato = kVersionVacia;
  peajes_validos = 1;
  codificacion_bloques = 0;
  num_nodos = 0;
  segundo_contador = 0;
  num_bloques = 0;
  tolerancia = kTolerancia;
  tolerancia2 = kTolerancia * kTolerancia;
  metros_seg_paso = kPasoVelocidad;
  cruces.clear();
  mapa_red = TMapaPosicion();
  fichero = nullptr;
  pos_cabeceras = 0;
}

void TRedMapa::Release_Blocks() {
  TCacheBloques& c = TCacheBloques::Global();
  std::lock_guard<std::mutex> g(c.cerrojo);
  // Drops permanent blocks too, which have no slot and which Reinicia would leave. Bloque can
  // bring them back only while fichero is set.
  for (TEntradaBloque& e : bloques) e.datos.reset();
  c.Reinicia();
}

// ---- Decoding ----

std::shared_ptr<TDataRed> TRedMapa::Decodifica(int32_t b, bool& cabecera_fallida) {
  // The caller holds the reading lock, as this moves the file position. cabecera_fallida separates
  // a header that cannot be read from a block refused for its contents; Bloque_O_Lanza turns the
  // two into codes 1 and 0.
  cabecera_fallida = false;
  TFicheroZKV& f = *fichero;
  int32_t const hs = Tam_Cabecera();
  uint8_t h[66] = {};
  f.Posicionate64(pos_cabeceras + int64_t{hs} * b);
  if (!f.LeeBytes(h, hs)) {
    cabecera_fallida = true;
    return nullptr;
  }
  auto d = std::make_shared<TDataRed>();
  std::memcpy(&d->min_x, h, 4);
  std::memcpy(&d->min_y, h + 4, 4);
  std::memcpy(&d->max_x, h + 8, 4);
  std::memcpy(&d->max_y, h + 12, 4);
  int32_t primero, ultimo, tam_emp;
  int64_t pos;
  std::memcpy(&primero, h + 16, 4);
  std::memcpy(&ultimo, h + 20, 4);
  std::memcpy(&d->tam_buffer, h + 24, 4);
  std::memcpy(&tam_emp, h + 28, 4);
  std::memcpy(&pos, h + 32, 8);
  if (hs >= 52) {
    std::memcpy(&d->num_aristas, h + 40, 4);
    std::memcpy(&d->secciones[0], h + 44, 4);
    std::memcpy(&d->secciones[1], h + 48, 4);
  }
  if (hs >= 66) {
    std::memcpy(&d->secciones[2], h + 52, 4);
    std::memcpy(&d->secciones[3], h + 56, 4);
    std::memcpy(&d->num_valores, h + 60, 2);
    std::memcpy(&d->num_entradas, h + 62, 2);
    std::memcpy(&d->tam_texto, h + 64, 2);
  }
  if (!TMapaPosicion::Extension_Valida(d->min_x, d->min_y, d->max_x, d->max_y)) return nullptr;
  int32_t const rango = ultimo - primero + 1;
  int64_t const tam_f = f.FileSize64();
  // The header is read again from the file, so it is held against the table Read_Network built.
  // pos is tested before tam_f - pos is formed, which keeps that difference from going negative,
  // and 16383 is the most a 14-bit node count can say.
  if (primero != Block_First(b) || ultimo != bloques[static_cast<size_t>(b)].ultimo || rango > 16383 ||
      d->tam_buffer < 0 || d->tam_buffer > kMaxDecodificado || tam_emp < 0 || pos < 0 || pos > tam_f ||
      tam_emp > tam_f - pos || d->num_valores < 0 || d->num_entradas < 0 || d->tam_texto < 0)
    return nullptr;
  d->num_nodos = rango;
  std::vector<uint8_t> emp(static_cast<size_t>(tam_emp));
  f.Posicionate64(pos);
  if (tam_emp > 0 && !f.LeeBytes(emp.data(), tam_emp)) return nullptr;
  d->buffer.assign(static_cast<size_t>(d->tam_buffer), 0);
  try {
    // Value 8 selects the bit-packed form, other values zlib. The position map is built after
    // decoding because only then is it known whether fine bytes exist.
    if (codificacion_bloques == 8) {
      Decodifica_Empaquetado(emp, *d, version_formato, rango);
      d->mapa.Build_Block(d->min_x, d->min_y, d->max_x, d->max_y, d->finos >= 0);
    } else {
      Decodifica_Zlib(emp, *d, version_formato, rango);
      d->mapa.Build_Block(d->min_x, d->min_y, d->max_x, d->max_y, d->finos >= 0);
    }
  } catch (TBloqueMalo const&) {
    return nullptr;
  }
  if (nombres_activos && version_formato >= 57) {
    // The names follow the packed data.
    f.Posicionate64(pos + tam_emp);
    Lee_Nombres(f, *d, version_formato, codepage);
  }
  return d;
}

// Looks in the table twice, the second time after waiting for the file, so a block stored
// meanwhile by another thread is not decoded again. kRegistrado puts the block under eviction,
// kPermanente stores it without a slot and kPrestado stores it nowhere.
std::shared_ptr<TDataRed> TRedMapa::Bloque(int32_t b, Modo modo, bool& cabecera_fallida) {
  cabecera_fallida = false;
  if (b < 0 || b >= num_bloques) return nullptr;
  TCacheBloques& c = TCacheBloques::Global();
  {
    std::lock_guard<std::mutex> g(c.cerrojo);
    std::shared_ptr<TDataRed>& d = bloques[static_cast<size_t>(b)].datos;
    if (d) {
      c.Toca(*d);
      return d;
    }
  }
  if (fichero == nullptr) {
    cabecera_fallida = true;
    return nullptr;
  }
  // The map file's own lock when it carries one, so that every reader of the file is kept apart.
  auto* threaded = dynamic_cast<TFicheroThreaded*>(fichero);
  TCriticalSectionLock seccion(threaded != nullptr ? &threaded->seccion : nullptr, true);
  std::unique_lock<std::recursive_mutex> propio(lectura_, std::defer_lock);
  if (threaded == nullptr) propio.lock();
  {
    std::lock_guard<std::mutex> g(c.cerrojo);
    std::shared_ptr<TDataRed>& d = bloques[static_cast<size_t>(b)].datos;
    if (d) {
      c.Toca(*d);
      return d;
    }
    // Room is made before decoding. The cache lock is then let go for the slow part, so other
    // threads still get their hits meanwhile.
    if (modo == kRegistrado) c.Recorta();
  }
  std::shared_ptr<TDataRed> d = Decodifica(b, cabecera_fallida);
  if (!d) return nullptr;
  std::lock_guard<std::mutex> g(c.cerrojo);
  if (modo == kRegistrado) {
    // A full table lends the block to its readers only.
    if (c.Registra(this, b) >= 0) {
      d->registrado = 1;
      bloques[static_cast<size_t>(b)].datos = d;
      ++c.cargados;
    }
  } else if (modo == kPermanente) {
    bloques[static_cast<size_t>(b)].datos = d;
  }
  d->sello = ++c.reloj;
  return d;
}

std::shared_ptr<TDataRed> TRedMapa::Bloque_O_Lanza(int32_t b) {
  bool fallida = false;
  std::shared_ptr<TDataRed> d = Bloque(b, kRegistrado, fallida);
  if (!d) throw TXErrorRouting(fallida ? 1 : 0);
  return d;
}

// Stops at the first block that cannot be had. A block already in the table keeps its mode and is
// not made permanent.
bool TRedMapa::Load_All_Blocks() {
  for (int32_t b = 0; b < num_bloques; ++b) {
    bool fallida = false;
    if (!Bloque(b, kPermanente, fallida)) return false;
  }
  return true;
}

// Works on borrowed blocks that are dropped at once, so the cache does not gain them; blocks
// already in the table count without being decoded.
int32_t TRedMapa::Decode_All_Timed() {
  int32_t n = 0;
  for (int32_t b = 0; b < std::min(num_bloques, kBloquesCronometrados); ++b) {
    bool fallida = false;
    if (Bloque(b, kPrestado, fallida)) ++n;
  }
  return n;
}

bool TRedMapa::Enable_Names(bool on) {
  if (version_formato < 57) return false;
  if (on && !nombres_activos) {
    // Blocks decoded without their names come back with them.
    TCacheBloques& c = TCacheBloques::Global();
    std::lock_guard<std::mutex> g(c.cerrojo);
    for (TEntradaBloque& e : bloques) e.datos.reset();
    c.Reinicia();
  }
  nombres_activos = on ? 1 : 0;
  return true;
}
