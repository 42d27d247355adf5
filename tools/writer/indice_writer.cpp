/*
 * Builds the byte image of the address index from a TIdxIndice and, on request, puts it into a
 * map. Encode_Index sorts the streets into packed blocks first, because the header states their
 * count and packed size. It then writes the header, dictionaries, areas, area tree, postcodes,
 * block table, streets and points of interest in that order. Tree roots and point-of-interest
 * items are absolute file positions, so the same input gives other bytes at another base.
 * Embed_Index therefore encodes twice: once to learn the size, and again at the place found in the
 * map.
 */
#include "tools/writer/indice_writer.h"

#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>

#include "tools/writer/bit_writer.h"
#include "tools/writer/bytes_le.h"
#include "tools/writer/integer_series_writer.h"
#include "tools/writer/vmap_writer.h"

namespace {

// Byte by byte as signed characters, the end of a key reading as 0.
bool Menor_Con_Signo(std::string const& a, std::string const& b) {
  // Index n is visited too, so both keys read 0 there and the loop ends. "AB" comes before "ABC",
  // but after "AB" followed by byte 0xC4, which reads as -60 and is below the 0 at the shorter
  // key's end.
  size_t n = std::max(a.size(), b.size());
  for (size_t i = 0; i <= n; ++i) {
    signed char x = i < a.size() ? static_cast<signed char>(a[i]) : 0;
    signed char y = i < b.size() ? static_cast<signed char>(b[i]) : 0;
    if (x != y) return x < y;
    if (x == 0) return false;
  }
  return false;
}

// Reading 0 past the end makes the end of a key a letter of its own, which the tree builder uses
// to find the node that carries the value.
signed char Letra(std::string const& k, size_t d) { return d < k.size() ? static_cast<signed char>(k[d]) : 0; }

void Pon_Bytes(std::vector<uint8_t>& s, std::vector<uint8_t> const& b) { s.insert(s.end(), b.begin(), b.end()); }

void Pon_Texto0(std::vector<uint8_t>& s, std::string const& t) {
  s.insert(s.end(), t.begin(), t.end());
  s.push_back(0);
}

// A 16-bit length, the characters and a zero.
void Pon_Str(std::vector<uint8_t>& s, std::string const& t) {
  // The length leaves out the closing zero that follows the characters.
  Pon_LE<uint16_t>(s, static_cast<uint16_t>(t.size()));
  Pon_Texto0(s, t);
}

// Overwrites four bytes already in s, lowest byte first, for positions that become known only
// after later parts are written.
void Pon_En(std::vector<uint8_t>& s, size_t pos, int32_t v) {
  for (int i = 0; i < 4; ++i) s[pos + static_cast<size_t>(i)] = static_cast<uint8_t>(static_cast<uint32_t>(v) >> (8 * i));
}

// The value of an end node.
std::vector<uint8_t> Valor(std::vector<int32_t> const& items, int32_t version, bool serie, int bits, int extra) {
  std::vector<uint8_t> s;
  // Before version 7 the value is a plain 16-bit count and 32-bit items; serie, bits and extra
  // play no part.
  if (version < 7) {
    Pon_LE<int16_t>(s, static_cast<int16_t>(items.size()));
    for (int32_t v : items) Pon_LE<int32_t>(s, v);
    return s;
  }
  TBitWriter w;
  w.Write(static_cast<uint32_t>(items.size()), 16);
  // Count, flag and size take 16 + 1 + 15 = 32 bits, so the series starts on a byte boundary, and
  // the size counts these 4 bytes as well. An empty list takes the fixed-width form below, since
  // an empty series writes no bits.
  if (serie && !items.empty()) {
    TBitWriter datos;
    Encode_Integer_Series(datos, items, false, 0);
    std::vector<uint8_t> b = datos.Bytes();
    w.Write(1, 1);
    w.Write(static_cast<uint32_t>(4 + b.size()), 15);
    s = w.Bytes();
    Pon_Bytes(s, b);
    return s;
  }
  // Fixed-width items follow the 17 header bits without alignment: three 20-bit items end at bit
  // 77 and so take 10 bytes.
  w.Write(0, 1);
  for (int32_t v : items) w.Write(static_cast<uint32_t>(v), bits);
  s = w.Bytes();
  // Room for the stated size, which may count fewer header bits than the items follow.
  size_t declarado = (items.size() * static_cast<size_t>(bits) + static_cast<size_t>(extra) + 7) / 8;
  if (s.size() < declarado) s.resize(declarado, 0);
  return s;
}

// The nodes of keys [0, n), sorted, in the order the reader walks them: a node's header, then its
// equal child (or its value at a word's end), then its lower and its higher subtree. Work waits on an
// explicit stack, so a key of any length never deepens the call stack; a header is written once the
// positions of its lower and higher subtrees are known.
struct TEscritorArbol {
  // Both references belong to the caller. The words must be sorted by Menor_Con_Signo and hold no
  // key twice; the splitting below relies on both.
  std::vector<TIdxPalabra> const& palabras;
  std::vector<uint8_t>& s;
  // File position of the root node; base is the file position of s[0]. A subtree's stored distance
  // is its own file position less raiz.
  int64_t raiz;
  int64_t base;
  int32_t version;
  bool serie;
  int bits, extra;

  struct TCabecera {
    // Where the header's reserved bytes begin, as an offset in s; tam is how many there are.
    size_t pos;
    signed char c;
    int flags;
    int tam;
    int64_t menor = 0, mayor = 0;
  };
  // A node over keys [lo, hi), all equal in their first d characters; or, with `cabecera` >= 0, the
  // mark that the lower (`menor`) or the higher subtree of that header starts here.
  struct TTarea {
    size_t lo, hi, d;
    // An index and not a pointer, because cabeceras grows while tasks that refer to it still wait
    // on the stack.
    int64_t cabecera;
    bool menor;
  };

  void Escribe(size_t n) {
    std::vector<TCabecera> cabeceras;
    // The first task spans all the keys at depth 0. n must be above 0, as a middle key is read at
    // once; Encode_Word_Tree returns early when there are no words.
    std::vector<TTarea> pila{{0, n, 0, -1, false}};
    while (!pila.empty()) {
      TTarea t = pila.back();
      pila.pop_back();
      if (t.cabecera >= 0) {
        // The mark is popped just before the task of its subtree, so the present end of s is where
        // that subtree's first header will stand.
        TCabecera& c = cabeceras[static_cast<size_t>(t.cabecera)];
        (t.menor ? c.menor : c.mayor) = base + static_cast<int64_t>(s.size()) - raiz;
        continue;
      }
      size_t const lo = t.lo, hi = t.hi, d = t.d;
      // Splitting on the middle key's letter keeps the two sides close in size. With the keys A,
      // B, B1, C the middle is B1, so the letter is B: A goes to the lower subtree, C to the
      // higher, and B and B1 go on to the next depth.
      size_t medio = lo + (hi - lo) / 2;
      signed char c = Letra(palabras[medio].clave, d);
      // The keys of the range agree in their first d characters, so their letters at d ascend and
      // these two scans find the exact bounds of the group with letter c.
      size_t ini = lo;
      while (ini < hi && Letra(palabras[ini].clave, d) < c) ++ini;
      size_t fin = ini;
      while (fin < hi && Letra(palabras[fin].clave, d) == c) ++fin;
      // A letter of 0 means that the keys of the group end here. Since keys are unique the group
      // is then a single word, and its value takes the place of the equal child.
      bool igual = c != 0, menor = ini > lo, mayor = fin < hi;
      // The letter and flags are 11 bits, or 2 bytes; one 26-bit distance makes 37 bits, or 5
      // bytes; two make 63 bits, or 8 bytes.
      int tam_cab = mayor ? 8 : (menor ? 5 : 2);
      int64_t indice = static_cast<int64_t>(cabeceras.size());
      cabeceras.push_back({s.size(), c, (igual ? 1 : 0) | (menor ? 2 : 0) | (mayor ? 4 : 0), tam_cab});
      // The bytes are reserved now so that later positions come out right; the loop at the end
      // fills them in.
      s.resize(s.size() + static_cast<size_t>(tam_cab), 0);
      // Pushed last to first.
      if (mayor) {
        // The stack gives back the last task first, so each subtree is pushed before its mark.
        // Swapping the two would record the subtree's end as its start.
        pila.push_back({fin, hi, d, -1, false});
        pila.push_back({0, 0, 0, indice, false});
      }
      if (menor) {
        pila.push_back({lo, ini, d, -1, false});
        pila.push_back({0, 0, 0, indice, true});
      }
      // The equal child or the value must come directly after the header, because the header holds
      // no distance for it. That is why this task is pushed last and the value is written at once.
      if (igual) pila.push_back({ini, fin, d + 1, -1, false});
      else Pon_Bytes(s, Valor(palabras[ini].items, version, serie, bits, extra));
    }
    // By now each mark has been popped, so the distances are final. A distance is written only if
    // its flag is set.
    for (TCabecera const& c : cabeceras) {
      TBitWriter w;
      w.Write(static_cast<uint8_t>(c.c), 8);
      w.Write(static_cast<uint32_t>(c.flags), 3);
      if (c.flags & 2) w.Write(static_cast<uint32_t>(c.menor), 26);
      if (c.flags & 4) w.Write(static_cast<uint32_t>(c.mayor), 26);
      std::vector<uint8_t> b = w.Bytes();
      std::copy(b.begin(), b.begin() + c.tam, s.begin() + static_cast<std::ptrdiff_t>(c.pos));
    }
  }
};

// A node's lower and higher subtrees lie at 26-bit distances from the root.
bool Cabe_Arbol(std::vector<uint8_t> const& arbol, std::string& error) {
  // The size includes the 4 bytes of the root position, so at the limit each node still starts at
  // a distance below 2^26.
  if (arbol.size() <= (size_t{1} << 26)) return true;
  error = "a word tree beyond the 64 MiB its 26-bit positions reach";
  return false;
}

// Searches from the most detailed area back: {3, 5, 12, 0} gives 12. A path of zeros gives 0.
uint16_t Clave_Calle(TIdxCalle const& c) {
  for (int k = 3; k >= 0; --k)
    if (c.areas[k] != 0) return c.areas[k];
  return c.areas[0];
}

}  // namespace

std::vector<uint8_t> Zlib_Pack(std::vector<uint8_t> const& datos, int nivel) {
  // compressBound gives the largest size the packed data can have; compress2 then sets n to the
  // real size, and the buffer is cut to it.
  uLongf n = compressBound(static_cast<uLong>(datos.size()));
  std::vector<uint8_t> s(n);
  compress2(s.data(), &n, datos.data(), static_cast<uLong>(datos.size()), nivel);
  s.resize(n);
  return s;
}

std::u16string Keyboard_Code(char const* codigo) {
  std::u16string t = u"**";
  for (char const* p = codigo; *p; ++p) t.push_back(static_cast<char16_t>(*p));
  return t;
}

std::vector<uint8_t> Encode_Word_Tree(std::vector<TIdxPalabra> const& entrada, int64_t base, int32_t version,
                                      bool serie, int bits_item, int extra_bits) {
  std::vector<TIdxPalabra> palabras = entrada;
  // The sort is stable, so when a key occurs more than once its items are joined in the order they
  // were given.
  std::stable_sort(palabras.begin(), palabras.end(),
                   [](TIdxPalabra const& a, TIdxPalabra const& b) { return Menor_Con_Signo(a.clave, b.clave); });
  // One value per word.
  std::vector<TIdxPalabra> unicas;
  for (TIdxPalabra const& p : palabras) {
    // Equal keys have to be joined here: the tree writer stores one value for the keys that end at
    // a node, so a second word with the same key would be lost.
    if (!unicas.empty() && unicas.back().clave == p.clave) {
      unicas.back().items.insert(unicas.back().items.end(), p.items.begin(), p.items.end());
    } else {
      unicas.push_back(p);
    }
  }
  std::vector<uint8_t> s;
  // The root follows this word directly, hence base + 4. The value -1 stands for a tree without
  // words, which has no further bytes.
  Pon_LE<int32_t>(s, unicas.empty() ? -1 : static_cast<int32_t>(base + 4));
  if (unicas.empty()) return s;
  TEscritorArbol e{unicas, s, base + 4, base, version, serie, bits_item, extra_bits};
  e.Escribe(unicas.size());
  return s;
}

// On false r.bytes may hold part of an index, so the result is usable only after true.
bool Encode_Index(TIdxIndice const& x, int64_t base, TIdxResultado& r, std::string& error) {
  int32_t const v = x.version;
  if (v < 0 || v > 9) {
    error = "index version out of range";
    return false;
  }
  auto pack = [&](std::vector<uint8_t> const& d) { return Zlib_Pack(d, x.nivel_zlib); };
  std::vector<uint8_t>& s = r.bytes;
  s.clear();
  // Streets into blocks by key.
  std::vector<TIdxCalle> calles = x.calles;
  // Brings the streets of one area together, with the blocks in ascending order of area; streets
  // of the same area keep their input order.
  std::stable_sort(calles.begin(), calles.end(),
                   [](TIdxCalle const& a, TIdxCalle const& b) { return Clave_Calle(a) < Clave_Calle(b); });
  struct TB {
    uint16_t areas[4];
    std::vector<uint8_t> datos;
    uint32_t registros = 0;
  };
  std::vector<TB> bloques;
  // Link, reference and the first number pair take 12 bytes; the second pair, stored from version
  // 4, adds 4.
  size_t tam_seg = v >= 4 ? 16 : 12;
  for (TIdxCalle const& c : calles) {
    std::vector<uint8_t> reg;
    // The fixed 16 bytes are length, segment count, four areas, prefix and suffix. In version 8 a
    // street MAIN with one segment takes 16 + 16 + 4 + 1 = 37. The limit is that of the 16-bit
    // length field, and it also holds the segment count to 5459 at most.
    size_t largo = 16 + tam_seg * c.segmentos.size() + c.nombre.size() + 1;
    if (largo > 65535) {
      error = "street record too long: " + c.nombre;
      return false;
    }
    Pon_LE<uint16_t>(reg, static_cast<uint16_t>(largo));
    Pon_LE<int16_t>(reg, static_cast<int16_t>(c.segmentos.size()));
    for (uint16_t a : c.areas) Pon_LE<uint16_t>(reg, a);
    Pon_LE<uint16_t>(reg, c.prefijo);
    Pon_LE<uint16_t>(reg, c.sufijo);
    for (TIdxSegmento const& g : c.segmentos) {
      Pon_LE<int32_t>(reg, g.id_enlace);
      Pon_LE<uint32_t>(reg, g.ref_red);
      Pon_LE<int16_t>(reg, g.a_primero);
      Pon_LE<int16_t>(reg, g.a_ultimo);
      if (v >= 4) {
        Pon_LE<int16_t>(reg, g.b_primero);
        Pon_LE<int16_t>(reg, g.b_ultimo);
      }
    }
    Pon_Texto0(reg, c.nombre);
    // A block is closed when the area changes or the record would take it past tam_bloque: with
    // 8192, a 300-byte record after 8000 bytes opens a new one. Records are not split, so one
    // larger than the limit gets a block to itself. The lambda must pick the area by the same rule
    // as Clave_Calle.
    bool nuevo = bloques.empty() || Clave_Calle(c) != [&] {
      TB const& b = bloques.back();
      for (int k = 3; k >= 0; --k)
        if (b.areas[k] != 0) return b.areas[k];
      return b.areas[0];
    }() || bloques.back().datos.size() + reg.size() > static_cast<size_t>(x.tam_bloque);
    if (nuevo) {
      bloques.emplace_back();
      // The block carries the path of its first street. Later streets share its last nonzero area,
      // which is what they were compared by.
      std::memcpy(bloques.back().areas, c.areas, sizeof(c.areas));
    }
    Pon_Bytes(bloques.back().datos, reg);
    ++bloques.back().registros;
  }
  // Header.
  Pon_LE<int32_t>(s, v);
  // The method number is only stated; the packing done here is zlib's whatever its value.
  if (v >= 2) Pon_LE<int32_t>(s, x.metodo);
  Pon_LE<int32_t>(s, 0);
  // 36 is the size of a block table entry as written further down: 8 bytes of areas, 8 zero bytes
  // and five 32-bit fields.
  Pon_LE<int32_t>(s, x.tam_registro_bloque != 0 ? x.tam_registro_bloque : 36);
  // The size of an area record, which must agree with the table below: 4 + 1 + 1 + 2 + 8 = 16
  // bytes from version 4, and 80 + 2 + 2 + 16 = 100 before it.
  Pon_LE<int32_t>(s, v >= 4 ? 16 : 100);
  Pon_LE<uint8_t>(s, static_cast<uint8_t>(x.marca));
  Pon_LE<int32_t>(s, 0);
  Pon_LE<int32_t>(s, static_cast<int32_t>(x.prefijos.size()));
  if (v >= 3) Pon_LE<int32_t>(s, static_cast<int32_t>(x.sufijos.size()));
  Pon_LE<int32_t>(s, static_cast<int32_t>(x.areas.size()));
  Pon_LE<int32_t>(s, 0);
  Pon_LE<int32_t>(s, static_cast<int32_t>(bloques.size()) + x.bloques_vacios);
  // The blocks are packed this early because the header gives their total packed size; the results
  // are kept for the block table and the street data.
  std::vector<std::vector<uint8_t>> packed_bloques;
  int64_t tam_calles = 0;
  for (TB const& b : bloques) {
    packed_bloques.push_back(pack(b.datos));
    tam_calles += static_cast<int64_t>(packed_bloques.back().size());
  }
  Pon_LE<int32_t>(s, static_cast<int32_t>(tam_calles));
  auto diccionario = [&](std::vector<std::string> const& d) {
    // From version 6 the texts of a dictionary form one zlib stream behind its unpacked and packed
    // sizes. An empty dictionary gives two zero sizes and no stream, whereas packing nothing would
    // still yield some bytes.
    if (v >= 6) {
      std::vector<uint8_t> t;
      for (std::string const& e : d) Pon_Texto0(t, e);
      std::vector<uint8_t> p = t.empty() ? std::vector<uint8_t>() : pack(t);
      Pon_LE<int32_t>(s, static_cast<int32_t>(t.size()));
      Pon_LE<int32_t>(s, static_cast<int32_t>(p.size()));
      Pon_Bytes(s, p);
    } else {
      for (std::string const& e : d) Pon_Str(s, e);
    }
  };
  diccionario(x.prefijos);
  if (v >= 3) diccionario(x.sufijos);
  // Areas.
  float caja[4] = {0, 0, 0, 0};
  if (!x.areas.empty()) {
    // Starting from a corner of the first area keeps the point 0, 0 out of the box unless an area
    // reaches it.
    caja[0] = caja[2] = x.areas[0].rect[0];
    caja[1] = caja[3] = x.areas[0].rect[1];
    for (TIdxArea const& a : x.areas) {
      caja[0] = std::min({caja[0], a.rect[0], a.rect[2]});
      caja[1] = std::min({caja[1], a.rect[1], a.rect[3]});
      caja[2] = std::max({caja[2], a.rect[0], a.rect[2]});
      caja[3] = std::max({caja[3], a.rect[1], a.rect[3]});
    }
  }
  std::vector<uint8_t> nombres, tabla;
  // From 65535 areas on, 0xFFFF could be a real index, so the mark for no parent and the parent
  // numbers get three more bits.
  bool grande = x.areas.size() >= 65535;
  // A step is about 1/65526 of the box's side, so the far edge comes out near 65526 and fits 16
  // bits.
  float sx = (caja[2] - caja[0]) * 1.52611174e-5f, sy = (caja[3] - caja[1]) * 1.52611174e-5f;
  auto escala = [](float g, float min, float esc) {
    // A box without width or height has a step of 0; its coordinates become 0 instead of being
    // divided by it.
    if (esc <= 0) return uint16_t{0};
    double u = std::round((g - min) / esc);
    return static_cast<uint16_t>(std::clamp(u, 0.0, 65535.0));
  };
  for (TIdxArea const& a : x.areas) {
    int32_t padre = a.padre < 0 ? (grande ? 0x7FFFF : 0xFFFF) : a.padre;
    if (v >= 4) {
      // The offset is taken before the name is appended, so it points at the name's first
      // character among the unpacked names.
      Pon_LE<uint32_t>(tabla, static_cast<uint32_t>(nombres.size()));
      Pon_Texto0(nombres, a.nombre);
      Pon_LE<uint8_t>(tabla, static_cast<uint8_t>(a.nivel));
      // The top three bits of this byte hold bits 16 to 18 of the parent: 70000 is 65536 + 4464,
      // so this byte is 1 << 5 = 32 and the next field 4464.
      Pon_LE<uint8_t>(tabla, static_cast<uint8_t>(grande ? ((padre >> 16) & 7) << 5 : 0));
      Pon_LE<uint16_t>(tabla, static_cast<uint16_t>(padre & 0xFFFF));
      Pon_LE<uint16_t>(tabla, escala(a.rect[0], caja[0], sx));
      Pon_LE<uint16_t>(tabla, escala(a.rect[1], caja[1], sy));
      Pon_LE<uint16_t>(tabla, escala(a.rect[2], caja[0], sx));
      Pon_LE<uint16_t>(tabla, escala(a.rect[3], caja[1], sy));
    } else {
      uint8_t nombre[80] = {};
      // At most 79 bytes are copied, which leaves a closing zero; a longer name is cut.
      std::memcpy(nombre, a.nombre.data(), std::min<size_t>(79, a.nombre.size()));
      tabla.insert(tabla.end(), nombre, nombre + 80);
      Pon_LE<uint16_t>(tabla, static_cast<uint16_t>(a.nivel));
      Pon_LE<uint16_t>(tabla, static_cast<uint16_t>(padre & 0xFFFF));
      for (float f : a.rect) Pon_LE<float>(tabla, f);
    }
  }
  std::vector<uint8_t> nombres_packed = v >= 6 && !nombres.empty() ? pack(nombres) : std::vector<uint8_t>();
  if (v >= 4) {
    Pon_LE<int32_t>(s, static_cast<int32_t>(nombres.size()));
    for (float f : caja) Pon_LE<float>(s, f);
  }
  if (v >= 6) Pon_LE<int32_t>(s, static_cast<int32_t>(nombres_packed.size()));
  Pon_Bytes(s, tabla);
  if (v >= 6) Pon_Bytes(s, nombres_packed);
  else if (v >= 4) Pon_Bytes(s, nombres);
  if (v >= 5) {
    size_t pos_fin = s.size();
    // Holds the place of the tree's end position, which is filled in once the tree has been
    // appended.
    Pon_LE<int32_t>(s, 0);
    r.pos_arbol_areas = base + static_cast<int64_t>(s.size());
    // Fixed-width items are 20-bit area indexes; the 17 extra bits are the count and the flag.
    std::vector<uint8_t> arbol = Encode_Word_Tree(x.arbol_areas, r.pos_arbol_areas, v, x.valores_serie, 20, 17);
    if (!Cabe_Arbol(arbol, error)) return false;
    Pon_Bytes(s, arbol);
    Pon_En(s, pos_fin, static_cast<int32_t>(base + static_cast<int64_t>(s.size())));
  }
  if (v >= 4) {
    int32_t ancho = x.ancho_postal;
    // With no width given, the longest postcode and its zero decide; without postcodes the width
    // stays 0.
    if (ancho == 0)
      for (TIdxPostal const& p : x.postales) ancho = std::max(ancho, static_cast<int32_t>(p.texto.size()) + 1);
    Pon_LE<int32_t>(s, static_cast<int32_t>(x.postales.size()));
    Pon_LE<int32_t>(s, ancho);
    std::vector<uint8_t> textos;
    std::vector<int32_t> areas;
    for (TIdxPostal const& p : x.postales) {
      std::vector<uint8_t> t(static_cast<size_t>(ancho), 0);
      // A given width shorter than the text cuts it, and a text that fills the width has no
      // closing zero.
      std::memcpy(t.data(), p.texto.data(), std::min(t.size(), p.texto.size()));
      Pon_Bytes(textos, t);
      areas.push_back(p.area);
    }
    if (v >= 6) {
      // From version 6 the texts are one zlib stream and the areas one integer series, each behind
      // its size in bytes; before that both are stored plainly, with 16-bit areas.
      std::vector<uint8_t> pt = textos.empty() ? std::vector<uint8_t>() : pack(textos);
      Pon_LE<int32_t>(s, static_cast<int32_t>(pt.size()));
      Pon_Bytes(s, pt);
      TBitWriter w;
      if (!areas.empty()) Encode_Integer_Series(w, areas, false, 0);
      std::vector<uint8_t> b = w.Bytes();
      Pon_LE<int32_t>(s, static_cast<int32_t>(b.size()));
      Pon_Bytes(s, b);
    } else {
      Pon_Bytes(s, textos);
      for (int32_t a : areas) Pon_LE<int16_t>(s, static_cast<int16_t>(a));
    }
    if (x.con_teclado) {
      Pon_LE<int16_t>(s, static_cast<int16_t>(x.teclado.size()));
      for (char16_t c : x.teclado) Pon_LE<uint16_t>(s, static_cast<uint16_t>(c));
    } else {
      Pon_LE<int16_t>(s, 0);
    }
  }
  // Block table and the packed streets.
  uint32_t desplazamiento = 0, pos_packed = 0;
  // Two positions run along, one in the unpacked and one in the packed data. After a first block
  // of 8000 bytes packed to 3000, the second entry says 8000 and 3000.
  for (size_t i = 0; i < bloques.size(); ++i) {
    TB const& b = bloques[i];
    for (uint16_t a : b.areas) Pon_LE<uint16_t>(s, a);
    Pon_LE<uint64_t>(s, 0);
    Pon_LE<uint32_t>(s, desplazamiento);
    Pon_LE<uint32_t>(s, pos_packed);
    Pon_LE<uint32_t>(s, static_cast<uint32_t>(b.datos.size()));
    Pon_LE<uint32_t>(s, static_cast<uint32_t>(packed_bloques[i].size()));
    Pon_LE<uint32_t>(s, b.registros);
    desplazamiento += static_cast<uint32_t>(b.datos.size());
    pos_packed += static_cast<uint32_t>(packed_bloques[i].size());
  }
  s.resize(s.size() + 36 * static_cast<size_t>(x.bloques_vacios), 0);
  // The blocks must follow in table order, as the entries' packed positions are running sums.
  for (auto const& p : packed_bloques) Pon_Bytes(s, p);
  // The point-of-interest section.
  if (!x.pois.empty()) {
    r.pos_pois = base + static_cast<int64_t>(s.size());
    size_t cab = s.size();
    int32_t x0 = x.pois[0].puntos.empty() ? 0 : x.pois[0].puntos[0].first, y0 = x0;
    y0 = x.pois[0].puntos.empty() ? 0 : x.pois[0].puntos[0].second;
    for (TIdxPoi const& p : x.pois)
      for (auto const& q : p.puntos) {
        x0 = std::min(x0, q.first);
        y0 = std::min(y0, q.second);
      }
    int bx = 1, by = 1;
    for (TIdxPoi const& p : x.pois)
      for (auto const& q : p.puntos) {
        // The difference is taken in 64 bits because two 32-bit coordinates can lie further apart
        // than a signed 32-bit number holds. Longitudes from -100 to 155 give offsets up to 255
        // and a width of 8.
        bx = std::max(bx, Bits_Sin_Signo(static_cast<uint64_t>(static_cast<int64_t>(q.first) - x0)));
        by = std::max(by, Bits_Sin_Signo(static_cast<uint64_t>(static_cast<int64_t>(q.second) - y0)));
      }
    if (bx > 32 || by > 32) {
      error = "point offsets too wide";
      return false;
    }
    // Filled in with the tree's position once the records, which come before the tree, are
    // written.
    Pon_LE<int32_t>(s, 0);
    Pon_LE<uint8_t>(s, x.pois_con_categoria ? 1 : 0);
    Pon_LE<uint8_t>(s, static_cast<uint8_t>(bx));
    Pon_LE<uint8_t>(s, static_cast<uint8_t>(by));
    Pon_LE<uint8_t>(s, 0);
    Pon_LE<int32_t>(s, x0);
    Pon_LE<int32_t>(s, y0);
    std::vector<TIdxPalabra> palabras;
    for (TIdxPoi const& p : x.pois) {
      if (p.nombre.size() > 65535 || p.puntos.size() > 32767) {
        error = "point-of-interest record too long: " + p.nombre.substr(0, 60);
        return false;
      }
      // The word's item is the file position of the record about to be written, so it must be
      // taken before the name is added. Records with the same key end up as several items of one
      // word.
      palabras.push_back({p.clave, {static_cast<int32_t>(base + static_cast<int64_t>(s.size()))}});
      Pon_Str(s, p.nombre);
      Pon_LE<int16_t>(s, static_cast<int16_t>(p.puntos.size()));
      // A writer for each record makes the next record start on a whole byte.
      TBitWriter w;
      for (auto const& q : p.puntos) {
        w.Write(static_cast<uint32_t>(q.first - x0), bx);
        w.Write(static_cast<uint32_t>(q.second - y0), by);
      }
      Pon_Bytes(s, w.Bytes());
    }
    r.pos_arbol_pois = base + static_cast<int64_t>(s.size());
    Pon_En(s, cab, static_cast<int32_t>(r.pos_arbol_pois));
    std::vector<uint8_t> arbol = Encode_Word_Tree(palabras, r.pos_arbol_pois, v, x.valores_serie, 30, 15);
    if (!Cabe_Arbol(arbol, error)) return false;
    Pon_Bytes(s, arbol);
  }
  return true;
}

bool Embed_Index(TVmapFichero& m, TIdxIndice const& x, std::string& error) {
  if (m.version < 10) {
    error = "map versions before 10 hold no index";
    return false;
  }
  TIdxResultado r;
  // This run at position 0 serves to learn the size and whether there is a point-of-interest
  // section; its bytes are not kept.
  if (!Encode_Index(x, 0, r, error)) return false;
  // The index's size does not depend on where it stands: a placeholder of that size finds its place.
  std::vector<uint8_t> marca(r.bytes.size());
  // The filler comes from a fixed seed, so each run gives the same bytes. A block of zeros could
  // be found too early, in some other empty stretch of the map.
  uint32_t semilla = 0x9E3779B9u;
  for (uint8_t& b : marca) {
    semilla = semilla * 1664525u + 1013904223u;
    b = static_cast<uint8_t>(semilla >> 24);
  }
  bool con_x = m.version >= 24 && r.pos_pois >= 0;
  // The map is changed from here on, so after a later failure it still holds the filler.
  m.indice = con_x ? 2 : 1;
  m.pos_pois = 0;
  m.datos_indice = marca;
  std::vector<uint8_t> fichero;
  if (!Encode_Vmap(m, fichero, error)) return false;
  auto p = std::search(fichero.begin(), fichero.end(), marca.begin(), marca.end());
  if (p == fichero.end()) {
    error = "the index's place in the map was not found";
    return false;
  }
  int64_t base = p - fichero.begin();
  if (!Encode_Index(x, base, r, error)) return false;
  // Only the map's fields are set; the file encoded above held the filler and is dropped, so the
  // caller has to encode the map again.
  m.datos_indice = r.bytes;
  m.pos_pois = con_x ? static_cast<int32_t>(r.pos_pois) : -1;
  return true;
}
