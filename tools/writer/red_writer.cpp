/*
 * Serialises plain descriptions of road networks into the byte stream that a vector map carries.
 * Write_Network_Stream writes a short prefix and hands one shared buffer to Write_Network for each
 * network in turn. Write_Network checks and encodes the blocks into separate header and data
 * buffers, and only then appends the network's fields, all the headers and all the data. Positions
 * in the stream count from its first byte, and posiciones remembers where they lie so that Coloca
 * can shift them later. A block's content is either bit-packed series or zlib-compressed tables,
 * as codificacion chooses.
 */
#include "tools/writer/red_writer.h"

#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/geo/punto_coord.h"
#include "engine/navigation/red_mapa.h"
#include "tools/writer/bit_writer.h"
#include "tools/writer/bytes_le.h"
#include "tools/writer/integer_series_writer.h"
#include "tools/writer/vmap_writer.h"

namespace {

constexpr uint32_t kMagia = 0xFF894512u;

// The series in the algorithm that holds the values in the fewest bits.
bool Serie(TBitWriter& w, std::vector<int32_t> const& v, bool con_signo) {
  if (v.empty()) return true;
  int mejor = -1;
  int64_t bits = 0;
  // Each algorithm encodes into a scratch writer and only the winner is encoded again into w. The
  // comparison is strict, so on equal sizes the earlier entry of this list wins, and reordering it
  // can change the output.
  for (int a : {7, 0, 3, 1, 2, 4, 5}) {
    TBitWriter prueba;
    if (!Encode_Integer_Series(prueba, v, con_signo, a)) continue;
    if (mejor < 0 || prueba.Bits() < bits) {
      mejor = a;
      bits = prueba.Bits();
    }
  }
  return mejor >= 0 && Encode_Integer_Series(w, v, con_signo, mejor);
}

// A grid value whose mapped position is nearest to the units.
uint32_t Grid(int32_t u, int64_t mult, int32_t off, int32_t shift, uint32_t maximo) {
  if (mult == 0) return 1;
  // Inverts off + ((g * mult) >> shift). The shift drops fractions, so this estimate can be a step
  // low and its neighbours are tried too. With off 1000, mult 3, shift 1 and u 1010 it gives 6,
  // which maps to 1009, while 7 maps to 1010 exactly and wins.
  double g0 = std::floor(static_cast<double>(static_cast<int64_t>(u) - off) * std::ldexp(1.0, shift) / mult);
  uint32_t mejor = 0;
  int64_t dmejor = INT64_MAX;
  for (double g = g0 - 1; g <= g0 + 2; ++g) {
    uint32_t gi = static_cast<uint32_t>(std::clamp(g, 0.0, static_cast<double>(maximo)));
    int64_t v = off + ((static_cast<int64_t>(gi) * mult) >> shift);
    int64_t d = std::llabs(v - u);
    if (d < dmejor) {
      dmejor = d;
      mejor = gi;
    }
  }
  return mejor;
}

// The conversion to float rounds to nearest and may land above v; one step down restores f <= v.
// Arriba does the same upwards.
float Abajo(double v) {
  float f = static_cast<float>(v);
  return static_cast<double>(f) > v ? std::nextafter(f, -INFINITY) : f;
}
float Arriba(double v) {
  float f = static_cast<float>(v);
  return static_cast<double>(f) < v ? std::nextafter(f, INFINITY) : f;
}

void P32(uint8_t* p, uint32_t v) { std::memcpy(p, &v, 4); }

// What the first pass over a block's nodes settles for the later ones: the link form really used,
// which may differ from the one asked for, and the coordinates at full grid precision.
struct TNodoPlano {
  bool compacto;
  uint32_t gx, gy;
};

// The turn bits a normal node stores: those of the other links; the rest always read as set.
uint16_t Mascara_Leida(TRedNodoW const& n, size_t j) {
  // Any nonzero pair becomes 3. For j = 0 at a two-link node, 0xFFFB holds 2 for the other link
  // and gives 0xFFFF, while 0xFFF3 holds 0 there and stays 0xFFF3. Shifts stay within 16 bits
  // because Write_Network first refuses nodes with over 7 links.
  uint16_t m = 0xFFFF;
  for (size_t k = 0; k < n.enlaces.size(); ++k)
    if (k != j && ((n.enlaces[j].mascara >> (2 * k)) & 3) == 0) m &= static_cast<uint16_t>(~(3u << (2 * k)));
  return m;
}

// zlib blocks store the two bits of each other link as given: 2 is the continuation mark.
uint16_t Mascara_Zlib(TRedNodoW const& n, size_t j) {
  uint16_t m = 0xFFFF;
  for (size_t k = 0; k < n.enlaces.size() && k < 8; ++k)
    if (k != j) m = static_cast<uint16_t>((m & ~(3u << (2 * k))) | (n.enlaces[j].mascara & (3u << (2 * k))));
  return m;
}

// A compact link has room for an 18-bit signed distance, an edge and the usable bit. One link with
// a crossing, a forbidden turn, high bits in destino or a distance outside -131072 to 131071 puts
// the whole node in normal form.
bool Compactable(TRedNodoW const& n, int32_t indice) {
  if (!n.compacto) return false;
  for (size_t j = 0; j < n.enlaces.size(); ++j) {
    TRedEnlaceW const& e = n.enlaces[j];
    int64_t off = int64_t{e.destino & 0x1ffffff} - indice;
    if (off < -(1 << 17) || off >= (1 << 17) || e.cruza || Mascara_Leida(n, j) != 0xFFFF ||
        (e.destino & ~0x1ffffff) != 0)
      return false;
  }
  return true;
}

// Bits 0-17 hold the distance in two's complement, 18-29 the edge, 30 the usable flag. From node
// 12 to node 10 over usable edge 5, -2 becomes 0x3FFFE, 5 << 18 is 0x140000, and the word is
// 0x4017FFFE.
uint32_t Compacto(TRedEnlaceW const& e, int32_t indice) {
  return (static_cast<uint32_t>((e.destino & 0x1ffffff) - indice) & 0x3FFFF) |
         ((static_cast<uint32_t>(e.arista) & 0xFFF) << 18) | (e.usable ? 1u << 30 : 0u);
}

}  // namespace

void TRedStream::Coloca(int64_t inicio) {
  for (size_t p : posiciones) {
    int64_t v;
    std::memcpy(&v, &bytes[p], 8);
    v += inicio;
    std::memcpy(&bytes[p], &v, 8);
  }
  // With the list empty, a second call changes nothing, so an offset is not added twice.
  posiciones.clear();
}

// Every refusal comes before the first append to s, so a false return leaves s and posiciones as
// they were, though cuantizadas may be partly filled. Positions are taken from s.size(), so s must
// begin at the stream's first byte.
bool Write_Network(TRedW const& red, std::vector<uint8_t>& s, std::vector<size_t>& posiciones,
                   std::vector<std::array<int32_t, 2>>& cuantizadas, std::string& error) {
  int32_t const v = red.version;
  bool const empaquetado = red.codificacion == 8;
  auto rechaza = [&](std::string const& motivo) {
    error = motivo;
    return false;
  };
  if (v < 55 || v > 59) return rechaza("network version outside 55 to 59");
  if (red.bloques.empty()) return rechaza("a network needs at least one block");
  int32_t const n_nodos = static_cast<int32_t>(red.nodos.size());
  if (red.bloques.back().ultimo != n_nodos - 1) return rechaza("the blocks do not end at the last node");
  if (v >= 57 && red.primaria && red.tam_extra > 0 && red.extra.size() % static_cast<size_t>(red.tam_extra) != 0)
    return rechaza("the extra table is not whole records");
  cuantizadas.assign(static_cast<size_t>(n_nodos), {0, 0});
  // Size of the block header assembled below: 52 bytes through secciones[1], and 14 more from
  // version 57 for two offsets and three 16-bit counts. It must change together with those fields.
  int32_t const hs = v >= 57 ? 66 : 52;
  std::vector<std::vector<uint8_t>> cabeceras, datos;
  int32_t primero = 0;
  for (TRedBloqueW const& b : red.bloques) {
    int32_t const n = b.ultimo - primero + 1;
    if (n < 1) return rechaza("a block without nodes");
    if (n > 16383) return rechaza("more than 16383 nodes in a block");
    int32_t const e = static_cast<int32_t>(b.aristas.size());
    if (e > 4096) return rechaza("more than 4096 edges in a block (12-bit edge index)");
    if (!b.nombres.empty() && v < 57) return rechaza("names need version 57");
    if (b.nombres_zlib && v < 58) return rechaza("compressed names need version 58");
    if (b.valores.size() > (empaquetado ? 255u : 32767u)) return rechaza("too many values in a block");
    if (!b.valores.empty() && !empaquetado && v < 57) return rechaza("a zlib value table needs version 57");
    for (TRedAristaW const& a : b.aristas) {
      if (a.carretera > 0xFFFFFF) return rechaza("a road id beyond 24 bits");
      if (a.velocidad < 0 || a.velocidad > 31) return rechaza("a speed code beyond 31");
      // Zlib blocks, and bit-packed ones before version 59, store velocidad / 2, so an odd code
      // would lose its lowest bit.
      if ((empaquetado ? v < 59 : true) && a.velocidad % 2 != 0)
        return rechaza("an odd speed code in a block that stores it halved");
      if (!empaquetado && a.velocidad > 30) return rechaza("a speed code beyond 30 in a zlib block");
      // The negated comparison on longitud also turns away NaN.
      if (a.clase < 0 || a.clase > 7 || a.atributo2 < 0 || a.atributo2 > 3 || a.nivel < 0 || a.nivel > 3 ||
          a.atributo8 < 0 || a.atributo8 > 255 || !(a.longitud >= 0))
        return rechaza("an edge field beyond its bits");
    }
    // The block's extent and its grid.
    float min_x = 0, min_y = 0, max_x = 0, max_y = 0;
    for (int32_t i = 0; i < n; ++i) {
      TRedNodoW const& nd = red.nodos[static_cast<size_t>(primero + i)];
      // The float extent is rounded outwards so that every node lies inside its block's grid.
      double const gx = nd.x * TPuntoCoord::kGradosPorUnidad, gy = nd.y * TPuntoCoord::kGradosPorUnidad;
      float const bx = Abajo(gx), by = Abajo(gy), ax = Arriba(gx), ay = Arriba(gy);
      // The first node sets all four limits; otherwise their initial zeros would stretch the
      // extent to the origin.
      if (i == 0 || bx < min_x) min_x = bx;
      if (i == 0 || by < min_y) min_y = by;
      if (i == 0 || ax > max_x) max_x = ax;
      if (i == 0 || ay > max_y) max_y = ay;
    }
    TMapaPosicion mapa;
    // Built from the same rounded floats that go into the block header, so the grid values chosen
    // here belong to the extent that is stored.
    mapa.Build_Block(min_x, min_y, max_x, max_y, b.fino);
    uint32_t const maximo = b.fino ? 16383u * 256 + 255 : 16383u;
    std::vector<TNodoPlano> planos(static_cast<size_t>(n));
    for (int32_t i = 0; i < n; ++i) {
      TRedNodoW const& nd = red.nodos[static_cast<size_t>(primero + i)];
      if (nd.enlaces.size() > 7) return rechaza("more than 7 links at a node");
      for (TRedEnlaceW const& l : nd.enlaces)
        if (l.arista < 0 || l.arista >= e) return rechaza("a link to an edge the block does not hold");
      uint32_t gx = Grid(nd.x, mapa.mult_x, mapa.off_x, mapa.shift_x, maximo);
      uint32_t gy = Grid(nd.y, mapa.mult_y, mapa.off_y, mapa.shift_y, maximo);
      planos[static_cast<size_t>(i)] = TNodoPlano{Compactable(nd, primero + i), gx, gy};
      cuantizadas[static_cast<size_t>(primero + i)] = {mapa.Unidades_X(gx), mapa.Unidades_Y(gy)};
    }
    auto coarse = [&](uint32_t g) { return b.fino ? g >> 8 : g; };
    std::vector<uint8_t> buf_nodos;
    for (int32_t i = 0; i < n; ++i) {
      TRedNodoW const& nd = red.nodos[static_cast<size_t>(primero + i)];
      TNodoPlano const& p = planos[static_cast<size_t>(i)];
      uint32_t c = static_cast<uint32_t>(nd.enlaces.size());
      // Node word: x in bits 0-13, y in 14-27, link count in 28-30, compact flag in 31. A normal
      // node at (5, 2) with 3 links gives 0x30008005.
      Pon_LE<uint32_t>(buf_nodos, (coarse(p.gx) & 0x3FFF) | ((coarse(p.gy) & 0x3FFF) << 14) | (c << 28) |
                                      (p.compacto ? 0x80000000u : 0u));
      for (size_t j = 0; j < c; ++j) {
        TRedEnlaceW const& l = nd.enlaces[j];
        if (p.compacto) {
          Pon_LE<uint32_t>(buf_nodos, Compacto(l, primero + i));
        } else if (!empaquetado && v < 58) {
          // Before version 58 a normal zlib link takes 16 bytes, with 8 to 11 left zero. The mask
          // is stored low byte first from offset 13.
          uint8_t o[16] = {};
          P32(o, static_cast<uint32_t>(l.destino));
          P32(o + 4, static_cast<uint32_t>(l.arista) & 0xFFF);
          o[12] = l.usable ? 1 : 0;
          uint16_t m = Mascara_Zlib(nd, j);
          o[13] = static_cast<uint8_t>(m);
          o[14] = static_cast<uint8_t>(m >> 8);
          o[15] = l.cruza ? 1 : 0;
          buf_nodos.insert(buf_nodos.end(), o, o + 16);
        } else {
          Pon_LE<uint32_t>(buf_nodos, static_cast<uint32_t>(l.destino));
          Pon_LE<uint32_t>(buf_nodos, (static_cast<uint32_t>(l.arista) & 0xFFF) | (l.usable ? 1u << 12 : 0u) |
                                          (l.cruza ? 1u << 13 : 0u) |
                                          (uint32_t{empaquetado ? Mascara_Leida(nd, j) : Mascara_Zlib(nd, j)} << 16));
        }
      }
    }
    std::vector<uint8_t> empaq;
    int32_t tam_dec = 0;
    // Offsets of the later parts inside an unpacked zlib block. The node table comes first and is
    // never empty, so a part that is present has a nonzero offset and 0 means absent. Bit-packed
    // blocks leave all four at 0.
    int32_t secciones[4] = {0, 0, 0, 0};
    auto palabra0 = [](TRedAristaW const& a) { return (a.carretera << 8); };
    // Length shift from bit 16, toll flag at 19, then two bits each for atributo2 and nivel and
    // eight for atributo8. The range checks above keep these last three from spilling into each
    // other.
    auto palabra1 = [](TRedAristaW const& a) {
      uint32_t m, sh;
      TRedMapa::Encode_Length(a.longitud, m, sh);
      return m | (sh << 16) | (a.peaje ? 1u << 19 : 0u) | (static_cast<uint32_t>(a.atributo2) << 20) |
             (static_cast<uint32_t>(a.nivel) << 22) | (static_cast<uint32_t>(a.atributo8) << 24);
    };
    if (empaquetado) {
      TBitWriter w;
      std::vector<int32_t> cuentas, compactos, gx, gy, fx, fy, offs, aris, usab, dest, cruz, giros;
      int64_t tam_links = 0;
      for (int32_t i = 0; i < n; ++i) {
        TRedNodoW const& nd = red.nodos[static_cast<size_t>(primero + i)];
        TNodoPlano const& p = planos[static_cast<size_t>(i)];
        cuentas.push_back(static_cast<int32_t>(nd.enlaces.size()));
        compactos.push_back(p.compacto ? 1 : 0);
        gx.push_back(static_cast<int32_t>(coarse(p.gx)));
        gy.push_back(static_cast<int32_t>(coarse(p.gy)));
        // The low byte is reinterpreted as signed for the signed series: 200 goes in as -56, which
        // has the same eight bits.
        fx.push_back(static_cast<int8_t>(p.gx & 0xFF));
        fy.push_back(static_cast<int8_t>(p.gy & 0xFF));
        tam_links += 4 + (p.compacto ? 4 : 8) * static_cast<int64_t>(nd.enlaces.size());
      }
      for (int32_t i = 0; i < n; ++i) {
        TRedNodoW const& nd = red.nodos[static_cast<size_t>(primero + i)];
        if (planos[static_cast<size_t>(i)].compacto)
          for (TRedEnlaceW const& l : nd.enlaces) {
            int32_t o = (l.destino & 0x1ffffff) - (primero + i);
            offs.push_back(o);
          }
      }
      for (int32_t i = 0; i < n; ++i) {
        TRedNodoW const& nd = red.nodos[static_cast<size_t>(primero + i)];
        bool const comp = planos[static_cast<size_t>(i)].compacto;
        for (size_t j = 0; j < nd.enlaces.size(); ++j) {
          TRedEnlaceW const& l = nd.enlaces[j];
          aris.push_back(l.arista);
          usab.push_back(l.usable ? 1 : 0);
          if (!comp) {
            dest.push_back(l.destino);
            cruz.push_back(l.cruza ? 1 : 0);
          }
        }
        // A node with one link has no turns to describe. With three links, each lists the other
        // two, giving six entries ordered by j and then m.
        if (!comp && nd.enlaces.size() > 1)
          for (size_t j = 0; j < nd.enlaces.size(); ++j)
            for (size_t m = 0; m < nd.enlaces.size(); ++m)
              if (m != j) giros.push_back(((nd.enlaces[j].mascara >> (2 * m)) & 3) != 0 ? 1 : 0);
      }
      // The limit of 16383 nodes makes 14 bits enough. Nothing written here labels the series that
      // follow, so their order is part of the format.
      w.Write(static_cast<uint32_t>(n), 14);
      bool ok = Serie(w, cuentas, false) && Serie(w, compactos, false) && Serie(w, gx, false) && Serie(w, gy, false);
      w.Write(b.fino ? 1 : 0, 1);
      if (b.fino) ok = ok && Serie(w, fx, true) && Serie(w, fy, true);
      ok = ok && Serie(w, offs, true) && Serie(w, aris, false) && Serie(w, usab, false) && Serie(w, dest, false) &&
           Serie(w, cruz, false) && Serie(w, giros, false);
      w.Write(static_cast<uint32_t>(e), 14);
      std::vector<std::vector<int32_t>> campos(11);
      for (TRedAristaW const& a : b.aristas) {
        uint32_t m, sh;
        TRedMapa::Encode_Length(a.longitud, m, sh);
        campos[0].push_back(v < 59 ? a.velocidad / 2 : a.velocidad);
        campos[1].push_back(a.clase);
        campos[2].push_back(a.arterial ? 1 : 0);
        campos[3].push_back(static_cast<int32_t>(a.carretera));
        campos[4].push_back(static_cast<int32_t>(m));
        campos[5].push_back(static_cast<int32_t>(sh));
        campos[6].push_back(0);
        campos[7].push_back(a.peaje ? 1 : 0);
        campos[8].push_back(a.atributo2);
        campos[9].push_back(a.nivel);
        campos[10].push_back(a.atributo8);
      }
      for (size_t c = 0; c < campos.size(); ++c)
        if (c != 6 || v < 59) ok = ok && Serie(w, campos[c], false);
      w.Write(static_cast<uint32_t>(b.valores.size()), 8);
      std::vector<int32_t> vals(b.valores.begin(), b.valores.end());
      ok = ok && Serie(w, vals, false);
      if (!ok) return rechaza("a series the codec cannot hold");
      empaq = w.Bytes();
      // The size once unpacked, not that of w. Two nodes with one compact link each take 16 bytes
      // and one edge takes 8, so a coarse block without values declares 24.
      tam_dec = static_cast<int32_t>(tam_links + (b.fino ? 2 * n : 0) + 8 * e + 4 * static_cast<int64_t>(b.valores.size()));
    } else {
      std::vector<uint8_t> buf = buf_nodos;
      secciones[0] = static_cast<int32_t>(buf.size());
      for (TRedAristaW const& a : b.aristas) {
        // Half the speed takes bits 0-3, the class 4-6 and the arterial flag 7. Speed 20, class 3,
        // arterial gives 10 + 48 + 128 = 0xBA.
        uint32_t b0 = static_cast<uint32_t>(a.velocidad / 2) | (static_cast<uint32_t>(a.clase) << 4) |
                      (a.arterial ? 0x80u : 0u);
        Pon_LE<uint32_t>(buf, palabra0(a) | b0);
        Pon_LE<uint32_t>(buf, palabra1(a));
      }
      if (b.fino) {
        secciones[1] = static_cast<int32_t>(buf.size());
        for (TNodoPlano const& p : planos) {
          buf.push_back(static_cast<uint8_t>(p.gx));
          buf.push_back(static_cast<uint8_t>(p.gy));
        }
      }
      if (!b.valores.empty()) {
        secciones[2] = static_cast<int32_t>(buf.size());
        for (uint32_t x : b.valores) Pon_LE<uint32_t>(buf, x);
      }
      if (!b.cuarta.empty()) {
        secciones[3] = static_cast<int32_t>(buf.size());
        buf.insert(buf.end(), b.cuarta.begin(), b.cuarta.end());
      }
      tam_dec = static_cast<int32_t>(buf.size());
      uLongf largo = compressBound(static_cast<uLong>(buf.size()));
      empaq.resize(largo);
      if (compress(empaq.data(), &largo, buf.data(), static_cast<uLong>(buf.size())) != Z_OK)
        return rechaza("zlib could not compress a block");
      empaq.resize(largo);
    }
    // Name entries and their text.
    std::vector<uint8_t> nombres;
    int32_t tam_texto = 0;
    if (v >= 57) {
      std::vector<uint8_t> texto;
      for (TRedNombreW const& nm : b.nombres) {
        if (nm.nodo < 0 || nm.nodo >= n || nm.nodo > 0xFFFF || nm.enlace < 0 || nm.enlace > 7)
          return rechaza("a name entry outside its block");
        // All entry words come first, then the texts in the same order, each closed by a zero
        // byte; only that order pairs them.
        Pon_LE<uint32_t>(nombres, static_cast<uint32_t>(nm.nodo) | (static_cast<uint32_t>(nm.enlace) << 19));
        texto.insert(texto.end(), nm.texto.begin(), nm.texto.end());
        texto.push_back(0);
      }
      if (b.nombres.size() > 32767) return rechaza("more than 32767 names in a block");
      std::vector<uint8_t> guardado;
      // Before version 58 the text is stored raw with no lead byte. From 58, a 1 is followed by
      // the unpacked size in 16 bits and the zlib data, a 0 by the raw text; an empty raw text
      // stores nothing.
      if (v < 58) {
        guardado = texto;
      } else if (b.nombres_zlib) {
        if (texto.size() > 32767) return rechaza("a name text beyond 32767 bytes");
        uLongf largo = compressBound(static_cast<uLong>(texto.size()));
        std::vector<uint8_t> z(largo);
        if (compress(z.data(), &largo, texto.data(), static_cast<uLong>(texto.size())) != Z_OK)
          return rechaza("zlib could not compress the names");
        z.resize(largo);
        guardado.push_back(1);
        Pon_LE<int16_t>(guardado, static_cast<int16_t>(texto.size()));
        guardado.insert(guardado.end(), z.begin(), z.end());
      } else if (!texto.empty()) {
        guardado.push_back(0);
        guardado.insert(guardado.end(), texto.begin(), texto.end());
      }
      if (guardado.size() > 32767) return rechaza("a name text beyond 32767 bytes");
      // Counts the stored text with its lead bytes, but not the 4-byte entry words.
      tam_texto = static_cast<int32_t>(guardado.size());
      nombres.insert(nombres.end(), guardado.begin(), guardado.end());
    }
    std::vector<uint8_t> h;
    for (float f : {min_x, min_y, max_x, max_y}) Pon_LE<float>(h, f);
    Pon_LE<int32_t>(h, primero);
    Pon_LE<int32_t>(h, b.ultimo);
    Pon_LE<int32_t>(h, tam_dec);
    // Taken before the names are appended to empaq below, so it covers the packed data alone.
    Pon_LE<int32_t>(h, static_cast<int32_t>(empaq.size()));
    // Holds the place of the data's position until the headers are laid out. It lies 32 bytes into
    // the header, after four floats and four 32-bit integers, and the patching loop below relies
    // on that.
    Pon_LE<int64_t>(h, 0);
    Pon_LE<int32_t>(h, e);
    Pon_LE<int32_t>(h, secciones[0]);
    Pon_LE<int32_t>(h, secciones[1]);
    if (hs == 66) {
      Pon_LE<int32_t>(h, secciones[2]);
      Pon_LE<int32_t>(h, secciones[3]);
      Pon_LE<int16_t>(h, static_cast<int16_t>(b.valores.size()));
      Pon_LE<int16_t>(h, static_cast<int16_t>(b.nombres.size()));
      Pon_LE<int16_t>(h, static_cast<int16_t>(tam_texto));
    }
    cabeceras.push_back(std::move(h));
    empaq.insert(empaq.end(), nombres.begin(), nombres.end());
    datos.push_back(std::move(empaq));
    primero = b.ultimo + 1;
  }
  Pon_LE<int8_t>(s, static_cast<int8_t>(v));
  Pon_LE<int32_t>(s, n_nodos);
  Pon_LE<int32_t>(s, red.segundo_contador);
  Pon_LE<int32_t>(s, static_cast<int32_t>(red.bloques.size()));
  Pon_LE<uint8_t>(s, 0);
  Pon_LE<double>(s, red.tolerancia);
  Pon_LE<int32_t>(s, 0);
  Pon_LE<int32_t>(s, red.codificacion);
  if (v >= 56) {
    Pon_LE<int32_t>(s, static_cast<int32_t>(red.cruces.size()));
    Pon_LE<int32_t>(s, 12);
    for (auto const& c : red.cruces)
      for (uint32_t x : c) Pon_LE<uint32_t>(s, x);
  }
  if (v >= 57 && red.primaria) {
    int32_t n = red.tam_extra > 0 ? static_cast<int32_t>(red.extra.size() / static_cast<size_t>(red.tam_extra)) : 0;
    Pon_LE<int32_t>(s, n);
    Pon_LE<int32_t>(s, red.tam_extra);
    s.insert(s.end(), red.extra.begin(), red.extra.end());
  }
  // The headers form one array of hs-byte records. With 66-byte headers, the second block's slot
  // is at inicio_cab + 66 + 32.
  size_t const inicio_cab = s.size();
  for (auto const& h : cabeceras) s.insert(s.end(), h.begin(), h.end());
  for (size_t b = 0; b < datos.size(); ++b) {
    size_t lugar = inicio_cab + b * static_cast<size_t>(hs) + 32;
    int64_t pos = static_cast<int64_t>(s.size());
    std::memcpy(&s[lugar], &pos, 8);
    posiciones.push_back(lugar);
    s.insert(s.end(), datos[b].begin(), datos[b].end());
  }
  return true;
}

bool Write_Network_Stream(std::vector<TRedW> const& redes, TRedStream& salida, std::string& error,
                          int32_t version_stream) {
  // Built locally and moved out at the end, so a refused network leaves salida untouched.
  TRedStream r;
  Pon_LE<uint32_t>(r.bytes, kMagia);
  Pon_LE<int32_t>(r.bytes, version_stream);
  Pon_LE<int32_t>(r.bytes, static_cast<int32_t>(redes.size()));
  for (TRedW const& red : redes) {
    r.cuantizadas.emplace_back();
    if (!Write_Network(red, r.bytes, r.posiciones, r.cuantizadas.back(), error)) return false;
  }
  salida = std::move(r);
  return true;
}

// Copies the stream, so red stays usable. Call it before any Coloca on red: that empties
// posiciones, and the map would receive no slots to shift.
void Put_Road_Block(TVmapFichero& mapa, TRedStream const& red) {
  mapa.con_red = true;
  mapa.red = red.bytes;
  mapa.red_posiciones = red.posiciones;
}
