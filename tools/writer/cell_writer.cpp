/*
 * Turns a cell description into its stored bytes. Encode_Cell checks the level and coding, has
 * Contenido lay out the content, then compresses or copies it behind its size codes. Contenido
 * fills a byte body and, from level 14, a separate bit stream of counts and flags that is put
 * before the body; the order of writes into each is the format itself. The helpers write the
 * features, points, 3D records and sub-entries into bit streams of their own. Whatever cannot be
 * held is thrown as a Rechazo, which Encode_Cell turns into its error text and an empty output.
 */
#include "tools/writer/cell_writer.h"

#include <algorithm>
#include <cstring>

#include "engine/base/zip_member_file.h"
#include "engine/navigation/integer_series.h"
#include "engine/vectormaps/dib_vect.h"
#include "tools/writer/bit_writer.h"
#include "tools/writer/integer_series_writer.h"

namespace {

struct Rechazo {
  std::string texto;
};

[[noreturn]] void Rechaza(std::string const& t) { throw Rechazo{t}; }

class Bytes {
 public:
  void U8(int v) { b.push_back(static_cast<uint8_t>(v)); }
  // Only the low 32 bits are kept, so negative size codes and unsigned record words both pass
  // through unchanged.
  void I32(int64_t v) {
    uint32_t const u = static_cast<uint32_t>(v);
    for (int k = 0; k < 4; ++k) b.push_back(static_cast<uint8_t>(u >> (8 * k)));
  }
  void F32(float f) {
    uint32_t u = 0;
    std::memcpy(&u, &f, 4);
    I32(u);
  }
  void Put(std::vector<uint8_t> const& v) { b.insert(b.end(), v.begin(), v.end()); }
  // The 16-bit length leaves out the closing zero byte: "ab" becomes 02 00 61 62 00.
  void Texto(std::string const& t) {
    if (t.size() > 65535) Rechaza("text longer than 65535 bytes");
    U8(static_cast<int>(t.size() & 0xFF));
    U8(static_cast<int>(t.size() >> 8));
    b.insert(b.end(), t.begin(), t.end());
    U8(0);
  }
  std::vector<uint8_t> b;
};

// TBitWriter::Write drops high bits silently, so a count that may not fit has to come through
// here. With 14 bits, 16383 passes and 16384 is rejected.
void Campo(TBitWriter& w, int64_t v, int bits, char const* que) {
  if (v < 0 || v >= (int64_t{1} << bits)) Rechaza(std::string(que) + " beyond its field");
  w.Write(static_cast<uint32_t>(v), bits);
}

// When the chosen algorithm cannot hold the values, the series is tried again with algorithm 0.
// Both tries use the same writer, so a failed one must leave no bits behind.
void Serie(TBitWriter& w, std::vector<int32_t> const& v, bool con_signo, int algoritmo) {
  if (!Encode_Integer_Series(w, v, con_signo, algoritmo) && !Encode_Integer_Series(w, v, con_signo, 0)) {
    Rechaza("series not encodable");
  }
}

std::vector<uint8_t> Comprime(std::vector<uint8_t> const& v) {
  uint32_t n = Zlib_Compress_Bound(static_cast<uint32_t>(v.size()));
  std::vector<uint8_t> out(n);
  if (Zlib_Compress(out.data(), &n, v.data(), static_cast<uint32_t>(v.size())) != 0) Rechaza("compress failed");
  out.resize(n);
  return out;
}

// Below level 15 the descriptors have one bit less for the speed, so the value is halved: 30 is
// stored as 15, and an odd value would lose its low bit.
int Velocidad_Campo(TCeldaFeature const& f, int nivel) {
  if (nivel < 15) {
    if (f.velocidad & 1 || f.velocidad > 30) Rechaza("odd speed field below level 15");
    return f.velocidad >> 1;
  }
  if (f.velocidad < 0 || f.velocidad > 31) Rechaza("speed beyond its field");
  return f.velocidad;
}

bool Es_Carretera(TCeldaFeature const& f) { return f.tipo == kGeomPolyline && f.carretera != kCellNoRoad; }

void Comprueba_Feature(TCeldaFeature const& f, TCeldaOpciones const& o, int ancho) {
  if (f.puntos.size() > static_cast<size_t>(kCellMaxFeaturePoints)) Rechaza("more than 2047 points");
  if (f.capa < 0 || f.capa > 16383) Rechaza("layer id beyond its field");
  if (f.tipo != kGeomPolyline && f.tipo != kGeomPoint && f.tipo != kGeomArea) Rechaza("unknown geometry kind");
  // Coordinates stay within 12 bits even where the width is larger: width 10 allows up to 1023,
  // width 16 still only 4095.
  int const limite = std::min((1 << ancho) - 1, 4095);
  for (auto const& p : f.puntos) {
    if (p.first < 0 || p.second < 0 || p.first > limite || p.second > limite) Rechaza("coordinate outside the width");
  }
  bool const atributos = f.sentido_unico || f.flag_b || f.inverso || f.velocidad != 0 || f.num_subentradas != 0 ||
                         f.nivel_inicio != 0 || f.nivel_fin != 0 || f.tunel;
  // From level 12 the descriptors write these attributes for roads only, so on another feature
  // they would vanish unnoticed. The raw records below level 12 have room for them on every kind.
  if (!Es_Carretera(f) && atributos && o.nivel >= 12) Rechaza("road attributes on a feature without road");
  if (f.carretera > 0xFFFFFF) Rechaza("road id beyond 24 bits");
  if (f.num_subentradas < 0 || f.num_subentradas > 7) Rechaza("sub-entry count beyond its field");
  if (f.nivel_inicio < -2 || f.nivel_inicio > 1 || f.nivel_fin < -2 || f.nivel_fin > 1) Rechaza("level beyond its field");
  // This amounts to level 12 alone; below it, Crudos makes its own check for the same attributes.
  if (o.nivel < 13 && (f.inverso || f.nivel_inicio != 0 || f.nivel_fin != 0 || f.tunel) && o.nivel >= 12) {
    Rechaza("reverse flag or levels below level 13");
  }
}

// Raw 7- or 8-byte records: word 0 and the low bytes of word 1.
void Crudos(TCeldaDescripcion const& d, int nivel, Bytes& b) {
  for (auto const& f : d.features) {
    TFeatureVect r;
    r.Set_Layer_Id(static_cast<uint32_t>(f.capa));
    r.Set_Point_Count(static_cast<uint32_t>(f.puntos.size()));
    r.Set_One_Way(f.sentido_unico);
    r.Set_Kind(static_cast<uint32_t>(f.tipo));
    r.Set_Flag_B(f.flag_b);
    r.Set_Road_Id(f.carretera);
    r.Set_Speed_Bits(static_cast<uint32_t>(f.velocidad));
    r.Set_Sub_Entry_Count(static_cast<uint32_t>(f.num_subentradas));
    // A 7-byte record leaves out the top byte of word 1, so that byte has to be zero.
    if (nivel == 9 && (r.w1 >> 24) != 0) Rechaza("speed or sub-entries in a 7-byte record");
    if (f.inverso || f.nivel_inicio || f.nivel_fin || f.tunel) Rechaza("reverse flag or levels in a raw record");
    b.I32(r.w0);  // the name mode is patched in by the caller
    for (int k = 0; k < (nivel == 9 ? 3 : 4); ++k) b.U8(static_cast<int>(r.w1 >> (8 * k)));
  }
}

// Writes one descriptor after another, each coded against what came before. The layer and road
// flag repeat until they change, road ids are deltas from the last road, and the remaining
// attributes are compared with the feature just before. These running values have to change in
// step with a reader's, so an update moved or skipped here spoils all later descriptors.
void Por_Feature(TCeldaDescripcion const& d, std::vector<int> const& modos, int nivel, TBitWriter& t) {
  int capa_prev = 0;
  bool carretera = false;
  int32_t ultima = 0;
  TCeldaFeature prev;
  prev.carretera = kCellNoRoad;
  for (size_t i = 0; i < d.features.size(); ++i) {
    TCeldaFeature const& f = d.features[i];
    bool const es = Es_Carretera(f);
    // The state starts as layer 0 without road, so a first feature that matches it needs no layer
    // field. Points and areas do not count as a change of the road flag, since their own code
    // tells them apart.
    bool const nueva = f.capa != capa_prev || (f.tipo == kGeomPolyline && es != carretera);
    t.Write(nueva ? 1 : 0, 1);
    if (nueva) {
      t.Write(static_cast<uint32_t>(f.capa), 14);
      t.Write(es ? 1 : 0, 1);
      carretera = es;
      capa_prev = f.capa;
    }
    int const codigo = f.tipo == kGeomPoint ? 2 : f.tipo == kGeomArea ? 3 : es ? 1 : 0;
    t.Write(static_cast<uint32_t>(codigo), 2);
    if (f.tipo == kGeomPoint && f.puntos.size() != 1) Rechaza("a single point with other than one point");
    // A single point has exactly one point by definition, so its count is left out.
    if (codigo != 2) t.Write_VarLen(static_cast<uint32_t>(f.puntos.size()));
    t.Write(static_cast<uint32_t>(modos[i]), 2);
    TCeldaFeature anterior = prev;
    // After a feature that is not a road, the comparison is made with default attributes, not with
    // those of the last road.
    if (!Es_Carretera(prev)) {
      anterior = TCeldaFeature();
    }
    if (codigo == 1) {
      // Unlike the attributes, the last road id survives features without road in between: road
      // 100 after road 99 costs 2 bits even with an area between them.
      t.Write_Delta(ultima, static_cast<int32_t>(f.carretera));
      ultima = static_cast<int32_t>(f.carretera);
      bool const iguales = f.sentido_unico == anterior.sentido_unico && f.flag_b == anterior.flag_b &&
                           f.inverso == anterior.inverso && f.velocidad == anterior.velocidad &&
                           f.num_subentradas == anterior.num_subentradas;
      t.Write(iguales ? 1 : 0, 1);
      if (!iguales) {
        t.Write(f.sentido_unico, 1);
        t.Write(f.flag_b, 1);
        t.Write(0, 1);
        // The two bits work differently: the first set means the speed is carried over and
        // omitted, the second set means a sub-entry count follows. A clear second bit stands for a
        // count of zero, not for the previous count.
        bool const s1 = f.velocidad == anterior.velocidad;
        bool const s2 = f.num_subentradas != 0;
        t.Write(s1, 1);
        t.Write(s2, 1);
        if (!s1) t.Write(static_cast<uint32_t>(Velocidad_Campo(f, nivel)), nivel < 15 ? 4 : 5);
        if (s2) t.Write(static_cast<uint32_t>(f.num_subentradas), 4);
        if (nivel >= 13) t.Write(f.inverso, 1);
        else if (f.inverso) Rechaza("reverse flag below level 13");
      }
      if (nivel >= 13) {
        // Levels and tunnel take no part in the comparison above, so they are written for each
        // road, even one whose other attributes are equal.
        bool const niveles = f.nivel_inicio != 0 || f.nivel_fin != 0 || f.tunel;
        t.Write(niveles, 1);
        if (niveles) {
          t.Write_Signed(f.nivel_inicio, 2);
          t.Write_Signed(f.nivel_fin, 2);
          t.Write(f.tunel, 1);
        }
      }
    }
    // The decoder copies from the record it made last: road attributes only stand on roads.
    prev = f;
    if (!es) {
      prev = TCeldaFeature();
      prev.capa = f.capa;
    }
  }
}

// Writes the same facts as Por_Feature, but as one series for each attribute. The first five
// series have an entry for each feature, the next ones an entry for each road, and the last three
// only for roads with levels or a tunnel, so the positions must be matched up through the flags.
void Columnas(TCeldaDescripcion const& d, std::vector<int> const& modos, TCeldaOpciones const& o, TBitWriter& t) {
  std::vector<int32_t> capas, flags, codigos, cuentas, nm;
  std::vector<int32_t> ids, dir, vel, subs, lev, ini, fin, tun;
  for (size_t i = 0; i < d.features.size(); ++i) {
    TCeldaFeature const& f = d.features[i];
    bool const es = Es_Carretera(f);
    capas.push_back(f.capa);
    flags.push_back(es);
    // Both kinds of polyline get code 1 here, since the flag series already separates roads from
    // the rest.
    codigos.push_back(f.tipo == kGeomPoint ? 2 : f.tipo == kGeomArea ? 3 : 1);
    cuentas.push_back(static_cast<int32_t>(f.puntos.size()));
    nm.push_back(modos[i]);
    if (f.flag_b) Rechaza("flag B in the column form");
    if (!es) continue;
    if (f.sentido_unico && f.inverso) Rechaza("one-way and reverse in the column form");
    ids.push_back(static_cast<int32_t>(f.carretera));
    // Direction is a single value of 1, -1 or 0, which is why a feature that is both one-way and
    // reverse is rejected.
    dir.push_back(f.sentido_unico ? 1 : f.inverso ? -1 : 0);
    vel.push_back(Velocidad_Campo(f, o.nivel));
    subs.push_back(f.num_subentradas);
    bool const l = f.nivel_inicio != 0 || f.nivel_fin != 0 || f.tunel;
    lev.push_back(l);
    if (l) {
      ini.push_back(f.nivel_inicio);
      fin.push_back(f.nivel_fin);
      tun.push_back(f.tunel);
    }
  }
  int const a = o.algoritmo;
  Serie(t, capas, false, a);
  Serie(t, flags, false, a);
  Serie(t, codigos, false, a);
  Serie(t, cuentas, false, a);
  Serie(t, nm, false, a);
  Campo(t, static_cast<int64_t>(ids.size()), 14, "road count");
  Serie(t, ids, o.nivel < 15, a);
  Serie(t, dir, true, a);
  Serie(t, vel, false, a);
  Serie(t, subs, false, a);
  Serie(t, lev, false, a);
  // Without roads the level count and its three series are left out altogether, while the series
  // before them are written even when empty.
  if (!ids.empty()) {
    Campo(t, static_cast<int64_t>(ini.size()), 14, "level entry count");
    Serie(t, ini, true, a);
    Serie(t, fin, true, a);
    Serie(t, tun, false, a);
  }
}

// Steps of the point stream from one absolute start to the next, with the widths that hold them.
void Flujo_Puntos(TCeldaDescripcion const& d, TCeldaOpciones const& o, int ancho, TBitWriter& p) {
  struct Paso {
    bool absoluto;
    int x, y;
  };
  std::vector<Paso> todos;
  bool primero = true;
  for (auto const& f : d.features) {
    for (size_t k = 0; k < f.puntos.size(); ++k) {
      // Below level 12 every feature starts absolute. From there on, only the first feature with
      // points does, unless the option asks for all; other starts are steps from the last point of
      // the feature before.
      bool const abs = k == 0 && (primero || o.inicios_absolutos || o.nivel < 12);
      todos.push_back({abs, f.puntos[k].first, f.puntos[k].second});
    }
    if (!f.puntos.empty()) primero = false;
  }
  size_t fi = 0;
  size_t i = 0;
  int px = 0, py = 0;
  bool anchos = true;
  int wx = 0, wy = 0;
  for (auto const& f : d.features) {
    if (f.puntos.empty()) continue;
    // The flag is written once for each feature with points, and only from level 12, because below
    // it there is no choice to record.
    if (o.nivel >= 12) p.Write(todos[i].absoluto, 1);
    for (size_t k = 0; k < f.puntos.size(); ++k, ++i) {
      Paso const& s = todos[i];
      if (s.absoluto) {
        p.Write(static_cast<uint32_t>(s.x), ancho);
        p.Write(static_cast<uint32_t>(s.y), ancho);
        anchos = true;
      } else {
        if (anchos) {
          int nx = 0, ny = 0;
          int ax = px, ay = py;
          // One pair of widths serves all steps up to the next absolute start, across feature
          // borders, so the scan has to look that far ahead before the first step is written.
          for (size_t j = i; j < todos.size() && (j == i || !todos[j].absoluto); ++j) {
            int const dx = todos[j].x - ax, dy = todos[j].y - ay;
            // An axis that never moves gets width 0 and costs nothing. Any movement takes at least
            // 2 bits, so a step of -1, which would fit in one, is widened.
            if (dx != 0) nx = std::max(nx, std::max(2, Bits_Con_Signo(dx)));
            if (dy != 0) ny = std::max(ny, std::max(2, Bits_Con_Signo(dy)));
            ax = todos[j].x;
            ay = todos[j].y;
          }
          // A step width equal to the coordinate width means that the coordinate itself is written
          // instead of the difference. With width 12, a step of 2048 needs 13 signed bits, so the
          // axis switches to 12-bit coordinates for the whole run.
          wx = nx >= ancho ? ancho : nx;
          wy = ny >= ancho ? ancho : ny;
          if (wx > 15 || wy > 15) Rechaza("step widths beyond 4 bits");
          p.Write(static_cast<uint32_t>(wx), 4);
          p.Write(static_cast<uint32_t>(wy), 4);
          anchos = false;
        }
        p.Write(static_cast<uint32_t>(wx == ancho ? s.x : s.x - px), wx);
        p.Write(static_cast<uint32_t>(wy == ancho ? s.y : s.y - py), wy);
      }
      px = s.x;
      py = s.y;
    }
    ++fi;
  }
}

void Bloque_3D(TCeldaDescripcion const& d, TCeldaOpciones const& o, int32_t primera, TBitWriter& q,
               int32_t puntos_relleno) {
  int const v = o.version_3d;
  if (v < 1 || v > 5) Rechaza("3D block version outside 1-5");
  q.Write(static_cast<uint32_t>(v), 3);
  int w1 = 0, w2 = 0;
  int64_t pares = 0, alturas = 0;
  for (auto const& f : d.features) {
    for (auto const& p : f.pares) {
      // A negative value turns into a 64-bit one in the cast, so the 15-bit limit below rejects it
      // too.
      w1 = std::max(w1, Bits_Sin_Signo(static_cast<uint64_t>(p.first)));
      w2 = std::max(w2, Bits_Sin_Signo(static_cast<uint64_t>(p.second)));
    }
    pares += static_cast<int64_t>(f.pares.size());
    alturas += static_cast<int64_t>(f.alturas.size());
  }
  if (v >= 3) {
    if (w1 > 15 || w2 > 15) Rechaza("pair values beyond 15 bits");
    q.Write(static_cast<uint32_t>(w1), 4);
    q.Write(static_cast<uint32_t>(w2), 4);
    Campo(q, pares, 16, "pair capacity");
    q.Write(d.flag_3d, 1);
  } else if (d.flag_3d) {
    Rechaza("3D flag below version 3");
  }
  if (v >= 4) q.Write(o.con_e, 1);
  if (v >= 5) Campo(q, alturas, 16, "height capacity");
  // A fill's area is the first feature and carries no 3D record.
  for (int32_t i = 0; i < primera; ++i) q.Write(0, 1);
  (void)puntos_relleno;
  for (auto const& f : d.features) {
    q.Write(f.con_3d, 1);
    if (!f.con_3d) continue;
    q.Write(f.top, 16);
    q.Write(f.color, 16);
    if (v >= 2) {
      // Base and value D each have a presence bit, so a zero costs 1 bit and any other value 17.
      q.Write(f.base != 0, 1);
      if (f.base != 0) q.Write(f.base, 16);
      q.Write(f.valor_d != 0, 1);
      if (f.valor_d != 0) q.Write(f.valor_d, 16);
    } else if (f.base != 0 || f.valor_d != 0) {
      Rechaza("base or value D below version 2");
    }
    bool const e = v >= 4 && o.con_e;
    if (e) q.Write(f.valor_e, 2);
    else if (f.valor_e != 0) Rechaza("value E without its flag");
    if (v >= 3) {
      Campo(q, static_cast<int64_t>(f.pares.size()), 8, "pair count");
      for (auto const& p : f.pares) {
        q.Write(static_cast<uint32_t>(p.first), w1);
        q.Write(static_cast<uint32_t>(p.second), w2);
      }
      // The P and Q flag has a place only after a non-empty pair list in a cell with text.
      // Elsewhere no bit is written, and values given there are rejected.
      if (!f.pares.empty() && d.con_texto) {
        q.Write(f.con_pq, 1);
        if (f.con_pq) {
          q.Write(f.valor_p, 16);
          q.Write(f.valor_q, 16);
        }
      } else if (f.con_pq) {
        Rechaza("values P and Q need pairs and the cell text");
      }
    } else if (!f.pares.empty() || f.con_pq) {
      Rechaza("pairs below version 3");
    }
    if (v >= 5) {
      q.Write(!f.alturas.empty(), 1);
      if (!f.alturas.empty()) {
        // There is one height for each point or each pair, whichever are more: 5 points and 8
        // pairs need 8 heights.
        if (f.alturas.size() != std::max(f.puntos.size(), f.pares.size())) Rechaza("height count");
        for (uint16_t h : f.alturas) q.Write(h, 16);
      }
    } else if (!f.alturas.empty()) {
      Rechaza("heights below version 5");
    }
  }
}

// Splits the sub-entry words into five series, by bits 0-8, 9-12, 13, 14 and 15. The word 0x2203
// gives 3, 1, 1, 0 and 0.
void Subentradas(TCeldaDescripcion const& d, TCeldaOpciones const& o, TBitWriter& s) {
  std::vector<int32_t> presentes, v1, v2, f1, f2, f3;
  for (auto const& f : d.features) {
    if (f.num_subentradas == 0) {
      if (!f.subentradas.empty()) Rechaza("sub-entry words without a count");
      continue;
    }
    // Each feature with a count gets an entry here, and 0 marks a count given without words.
    presentes.push_back(!f.subentradas.empty());
    if (f.subentradas.empty()) continue;
    if (static_cast<int>(f.subentradas.size()) != f.num_subentradas) Rechaza("sub-entry words and count differ");
    for (uint32_t w : f.subentradas) {
      v1.push_back(static_cast<int32_t>(w & 0x1FF));
      v2.push_back(static_cast<int32_t>((w >> 9) & 0xF));
      f1.push_back(static_cast<int32_t>((w >> 13) & 1));
      f2.push_back(static_cast<int32_t>((w >> 14) & 1));
      f3.push_back(static_cast<int32_t>((w >> 15) & 1));
    }
  }
  Campo(s, static_cast<int64_t>(presentes.size()), 14, "features with sub-entries");
  Campo(s, static_cast<int64_t>(v1.size()), 17, "sub-entry count");
  Serie(s, presentes, false, o.algoritmo);
  for (auto* v : {&v1, &v2, &f1, &f2, &f3}) Serie(s, *v, false, o.algoritmo);
}

// Builds the uncompressed content. Below level 14 sizes and counts stand in the body just before
// their data; from level 14 most of them go to the bit stream r, so each pair of branches on the
// level writes the same fact in one place or the other.
std::vector<uint8_t> Contenido(TCeldaDescripcion const& d, TCeldaOpciones const& o) {
  int const c = o.nivel;
  Bytes b;
  if (d.vacia) {
    b.U8(0);
    return b.b;
  }
  // The width -12 is accepted as a second way to ask for 12 bits.
  int const ancho = o.ancho == -12 ? 12 : o.ancho;
  if (o.ancho != -12 && (o.ancho < 1 || o.ancho > 16)) Rechaza("coordinate width outside 1-16");
  if (d.relleno >= 0 && c < 14) Rechaza("uniform fill below level 14");
  TBitWriter r;
  Bytes cuerpo;
  cuerpo.F32(d.oeste);
  cuerpo.F32(d.norte);
  cuerpo.F32(d.este);
  cuerpo.F32(d.sur);
  if (c >= 14) {
    r.Write(d.relleno >= 0, 1);
    if (d.relleno >= 0) {
      r.Write(d.relleno == 1, 1);
      Campo(r, d.capa_relleno, 14, "fill layer");
    }
  }
  // A wholly filled cell ends here: the fill bits and the four bounds are all it stores.
  if (d.relleno == 0) {
    std::vector<uint8_t> rb = r.Bytes();
    b.U8(static_cast<int>(rb.size()));
    b.Put(rb);
    b.Put(cuerpo.b);
    return b.b;
  }
  for (auto const& f : d.features) Comprueba_Feature(f, o, ancho);
  // The fill area counts as one feature with four points although neither is written out. With two
  // features of 3 points each, the stored counts are 10 points and 3 features.
  int32_t const fijos = d.relleno == 1 ? 4 : 0;
  int32_t const primera = d.relleno == 1 ? 1 : 0;
  int64_t n = fijos;
  for (auto const& f : d.features) n += static_cast<int64_t>(f.puntos.size());
  int64_t const nf = static_cast<int64_t>(d.features.size()) + primera;

  // Name modes and the name text.
  std::vector<int> modos;
  std::string nombres;
  std::string const sep = c >= 13 ? "|" : std::string(1, '\0');
  std::string ultimo;
  size_t ultimo_indice = 0;
  bool hay = false;
  // Second and third texts are allowed only on the last named feature, so its index must be known
  // before the names are walked.
  for (size_t i = 0; i < d.features.size(); ++i) {
    if (!d.features[i].nombre.empty()) ultimo_indice = i;
  }
  for (size_t i = 0; i < d.features.size(); ++i) {
    TCeldaFeature const& f = d.features[i];
    if (f.nombre.empty()) {
      if (!f.segundo.empty() || !f.tercero.empty()) Rechaza("second text without a name");
      modos.push_back(0);
      continue;
    }
    if (f.nombre.find('|') != std::string::npos || f.nombre.find('\0') != std::string::npos) {
      Rechaza("a name holding a separator");
    }
    if (hay && f.nombre == ultimo) {
      modos.push_back(1);
      continue;
    }
    if ((!f.segundo.empty() || !f.tercero.empty()) && i != ultimo_indice) {
      Rechaza("second or third text on an entry that is not the last");
    }
    if (f.segundo.empty() && !f.tercero.empty()) Rechaza("a third text without a second");
    // Mode 0 is no name, 1 stays on the current entry and 2 moves to the next; the first name
    // takes 1 because the first entry is already current. At level 13, the names A, A, none, B
    // give modes 1, 1, 0, 2 and the text "A||B||".
    modos.push_back(hay ? 2 : 1);
    nombres += f.nombre + sep;
    if (!f.segundo.empty() || !f.tercero.empty()) {
      nombres += f.segundo + sep + f.tercero + sep;
    } else {
      nombres += sep;
    }
    ultimo = f.nombre;
    hay = true;
  }

  // Points.
  int z = o.flujo_puntos ? 1 : 0;
  if (z == 1 && c < 11) Rechaza("point stream below level 11");
  // The choice of point form takes a byte at levels 11 to 13 and a bit from 14. Levels 9 and 10
  // store nothing, as they have only packed points.
  if (c >= 11 && c < 14) cuerpo.U8(z);
  if (c >= 14) r.Write(static_cast<uint32_t>(z), 1);
  if (c < 14) cuerpo.I32(n);
  else Campo(r, n, c == 14 ? 16 : 18, "point count");
  if (z == 0) {
    for (auto const& f : d.features) {
      for (auto const& p : f.puntos) {
        // Two 12-bit coordinates share three bytes: x 0xABC and y 0x123 become BC 3A 12.
        cuerpo.U8(p.first & 0xFF);
        cuerpo.U8((p.first >> 8 & 0xF) | (p.second & 0xF) << 4);
        cuerpo.U8(p.second >> 4 & 0xFF);
      }
    }
  } else {
    TBitWriter p;
    Flujo_Puntos(d, o, ancho, p);
    std::vector<uint8_t> pb = p.Words();
    if (c < 14) cuerpo.I32(static_cast<int64_t>(pb.size()));
    else Campo(r, static_cast<int64_t>(pb.size()), c == 14 ? 18 : 20, "point stream size");
    cuerpo.Put(pb);
  }

  // Features.
  if (c < 14) cuerpo.I32(nf);
  else Campo(r, nf, 15, "feature count");
  if (c < 12) {
    Bytes crudos;
    Crudos(d, c, crudos);
    int const tam = c == 9 ? 7 : 8;
    // The mode goes into bits 28 and 29 of word 0, in the fourth byte of each record, so the
    // stride has to match the record size Crudos used.
    for (size_t i = 0; i < d.features.size(); ++i) crudos.b[i * tam + 3] |= static_cast<uint8_t>(modos[i] << 4);
    cuerpo.Put(crudos.b);
  } else {
    if (o.columnas && c < 14) Rechaza("column descriptors below level 14");
    TBitWriter t;
    if (o.columnas) Columnas(d, modos, o, t);
    else Por_Feature(d, modos, c, t);
    std::vector<uint8_t> tb = t.Words();
    if (c < 14) cuerpo.I32(static_cast<int64_t>(tb.size()));
    else Campo(r, static_cast<int64_t>(tb.size()), 15, "descriptor size");
    cuerpo.Put(tb);
    if (c >= 14) r.Write(o.columnas, 1);
  }

  // Names.
  if (c < 14) cuerpo.I32(static_cast<int64_t>(nombres.size()));
  else Campo(r, static_cast<int64_t>(nombres.size()), 18, "names size");
  if (!nombres.empty()) {
    std::vector<uint8_t> nb(nombres.begin(), nombres.end());
    // The size above is that of the plain text. From level 12 the text is compressed and a second
    // size follows, but an empty text has neither second size nor data.
    if (c < 12) {
      cuerpo.Put(nb);
    } else {
      std::vector<uint8_t> z2 = Comprime(nb);
      if (c < 14) cuerpo.I32(static_cast<int64_t>(z2.size()));
      else Campo(r, static_cast<int64_t>(z2.size()), 18, "packed names size");
      cuerpo.Put(z2);
    }
  }

  if (c < 14) {
    cuerpo.I32(static_cast<int64_t>(d.etiquetas.size()));
    for (auto const& e : d.etiquetas) {
      cuerpo.F32(e.x);
      cuerpo.F32(e.y);
      cuerpo.Texto(e.texto);
      cuerpo.I32(e.codigo);
    }
  } else if (!d.etiquetas.empty()) {
    Rechaza("labels from level 14");
  }

  bool con_sub = false;
  bool con_3d = false;
  for (auto const& f : d.features) {
    con_sub = con_sub || f.num_subentradas != 0;
    con_3d = con_3d || f.con_3d;
  }
  if (c < 14) {
    for (auto const& f : d.features) {
      if (!f.subentradas.empty()) Rechaza("sub-entry words below level 14");
    }
    // Below level 14 the descriptors hold only the sub-entry count, so no block is written for it.
    con_sub = false;
  }
  bool const fondo = d.tipo_fondo != 0;
  if (c < 13 && (con_3d || fondo || d.con_texto)) Rechaza("options below level 13");
  // The options share one byte here: a 3D block together with a text gives 18.
  if (c == 13) cuerpo.U8((con_3d ? 2 : 0) | (fondo ? 8 : 0) | (d.con_texto ? 16 : 0));
  if (c >= 14) {
    r.Write(con_sub, 1);
    r.Write(con_3d, 1);
    r.Write(0, 1);
    r.Write(fondo, 1);
    r.Write(d.con_texto, 1);
  }
  // The optional blocks follow in a fixed order: sub-entries, 3D, background, text. The
  // sub-entries size goes to the bit stream, whereas the 3D size stands in the body at every
  // level.
  if (con_sub) {
    TBitWriter s;
    Subentradas(d, o, s);
    std::vector<uint8_t> sb = s.Words();
    Campo(r, static_cast<int64_t>(sb.size()), 18, "sub-entries size");
    cuerpo.Put(sb);
  }
  if (con_3d) {
    TBitWriter q;
    Bloque_3D(d, o, primera, q, fijos);
    std::vector<uint8_t> qb = q.Words();
    cuerpo.I32(static_cast<int64_t>(qb.size()));
    cuerpo.Put(qb);
  }
  if (fondo) {
    cuerpo.U8(d.tipo_fondo);
    cuerpo.Put(d.fondo);
  }
  if (d.con_texto) cuerpo.Texto(d.texto);

  if (c >= 14) {
    // The bit stream is complete only now, although it is stored first, which is why the body was
    // collected apart. Its length has a single byte.
    std::vector<uint8_t> rb = r.Bytes();
    if (rb.size() > 255) Rechaza("header stream longer than 255 bytes");
    b.U8(static_cast<int>(rb.size()));
    b.Put(rb);
  } else {
    // This byte sets the content apart from that of an empty cell, which is a single 0.
    b.U8(1);
  }
  b.Put(cuerpo.b);
  return b.b;
}

}  // namespace

// Each further byte lowers the code by 2, so it turns negative once the count passes half the
// offset; it has to be stored as a signed value.
int32_t Cell_Size_Code(int64_t bytes) { return static_cast<int32_t>(int64_t{kCellSizeOffset} - 2 * bytes); }

bool Encode_Cell(TCeldaDescripcion const& d, TCeldaOpciones const& o, std::vector<uint8_t>& salida,
                 std::string& error) {
  salida.clear();
  try {
    if (o.nivel < 9 || o.nivel > 15) Rechaza("coding level outside 9-15");
    if (o.codificacion < 0 || o.codificacion > 2) Rechaza("unknown cell coding");
    // From level 14 an empty cell is one zero byte whatever the coding. Below that, its content
    // still goes through the chosen coding and gets its size codes.
    if (d.vacia && o.nivel >= 14) {
      salida.push_back(0);
      return true;
    }
    std::vector<uint8_t> contenido = Contenido(d, o);
    Bytes b;
    if (o.codificacion == 0) {
      // The leading 1 keeps a plain cell from being taken for the empty cell's 0.
      if (o.nivel >= 14) b.U8(1);
      b.Put(contenido);
      salida = b.b;
      return true;
    }
    // Coding 2 keeps the content plain behind one size code; coding 1 compresses it and puts the
    // packed size before the plain one.
    std::vector<uint8_t> empaquetado = o.codificacion == 1 ? Comprime(contenido) : contenido;
    if (o.nivel >= 14) {
      if (empaquetado.size() > static_cast<size_t>(kCellSizeOffset) ||
          contenido.size() > static_cast<size_t>(kCellSizeOffset)) {
        Rechaza("sizes beyond the bit-packed form");
      }
      // The first byte gives the length of this small stream: two 21-bit codes take 6 bytes, a
      // single one 3.
      TBitWriter h;
      if (o.codificacion == 1) h.Write_Signed(Cell_Size_Code(static_cast<int64_t>(empaquetado.size())), 21);
      h.Write_Signed(Cell_Size_Code(static_cast<int64_t>(contenido.size())), 21);
      std::vector<uint8_t> hb = h.Bytes();
      b.U8(static_cast<int>(hb.size()));
      b.Put(hb);
    } else {
      if (o.codificacion == 1) b.I32(Cell_Size_Code(static_cast<int64_t>(empaquetado.size())));
      b.I32(Cell_Size_Code(static_cast<int64_t>(contenido.size())));
    }
    b.Put(empaquetado);
    salida = b.b;
    return true;
  } catch (Rechazo const& r) {
    error = r.texto;
    salida.clear();
    return false;
  }
}
