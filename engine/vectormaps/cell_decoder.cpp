// The decoder of a stored cell: the outer form with its sizes, the content's header, points,
// feature descriptors, names, labels, options, sub-entries, 3D block and background, and the values
// derived afterwards. Every count and size is checked against what remains before it is used.

#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "engine/base/error_texto.h"
#include "engine/base/fichero_zkv.h"
#include "engine/base/fichero_zkv_base.h"
#include "engine/base/fichero_zkv_datos.h"
#include "engine/base/registra.h"
#include "engine/base/zip_member_file.h"
#include "engine/maps/layers/capas_polilineas.h"
#include "engine/navigation/bit_reader.h"
#include "engine/navigation/integer_series.h"
#include "engine/vectormaps/dib_vect.h"
#include "platform/tick_count.h"

void Sombrea_Features(TDibVect& d, bool const* elegidas, TColorIG const* colores);

namespace {

std::atomic<int> g_lineas_lentas{0};

// Thrown for bad input and caught in Frontera, which passes the text on to the caller's error
// string. It holds a bare pointer, so the texts are string literals, which outlive the unwinding.
struct Falla {
  char const* texto;
};

[[noreturn]] void Falla_Con(char const* texto) { throw Falla{texto}; }

// A bit stream over its own copy of its bytes, word-aligned with spare words for padding; the reader
// is given exactly the stream's bytes.
struct Flujo {
  std::vector<uint32_t> palabras;
  int64_t bytes = 0;
  std::unique_ptr<TBitReader> r;

  // Must run before any read, since `r` is null until then. The word count is rounded up and eight
  // zero words are added: 5 bytes give 2 + 8 = 10 words. The reader gets a pointer into
  // `palabras`, so the vector must not be resized while the reader is in use.
  void Carga(std::vector<uint8_t> const& datos) {
    bytes = static_cast<int64_t>(datos.size());
    palabras.assign(static_cast<size_t>((bytes + 3) / 4 + 8), 0);
    if (bytes > 0) std::memcpy(palabras.data(), datos.data(), static_cast<size_t>(bytes));
    r = std::make_unique<TBitReader>(palabras.data(), bytes);
  }
  int32_t B(int n) { return r->Read(n, false); }
  int32_t S(int n) { return r->Read(n, true); }
  // Single reads report nothing to their caller, so this is called after a group of reads. A
  // stream that ran out makes the whole cell fail.
  void Comprueba(char const* que) {
    if (r->Agotado()) Falla_Con(que);
  }
  void Serie(std::vector<int32_t>& v, int32_t n, bool con_signo) {
    v.assign(static_cast<size_t>(n > 0 ? n : 0), 0);
    TSerieEnteros s{v.data(), n, static_cast<uint8_t>(con_signo ? 1 : 0)};
    Decode_Integer_Series(*r, s);
  }
};

class Lector {
 public:
  Lector(TFicheroZKV& f) : f_(f) {}

  int64_t Quedan() { return f_.FileSize64() - f_.PosActual64(); }
  uint8_t U8() {
    uint8_t v = 0;
    if (!f_.LeeTokenBin(&v, 1, nullptr, -1)) Falla_Con("truncated cell");
    return v;
  }
  int32_t I32() {
    int32_t v = 0;
    if (!f_.LeeTokenBin(&v, 4, nullptr, -1)) Falla_Con("truncated cell");
    return v;
  }
  float F32() {
    float v = 0;
    if (!f_.LeeTokenBin(&v, 4, nullptr, -1)) Falla_Con("truncated cell");
    return v;
  }
  // The size comes from the cell itself, so it is checked against the rest of the file and the
  // limit before anything is allocated. A size of zero gives an empty vector without touching the
  // file.
  std::vector<uint8_t> Bytes(int64_t n, char const* que) {
    if (n < 0 || n > Quedan() || n > kCellMaxBytes) Falla_Con(que);
    std::vector<uint8_t> b(static_cast<size_t>(n));
    if (n > 0 && !f_.LeeTokenBin(b.data(), static_cast<int>(n), nullptr, -1)) Falla_Con("truncated cell");
    return b;
  }
  void Flujo_De(Flujo& fl, int64_t n, char const* que) { fl.Carga(Bytes(n, que)); }
  void Texto(DString& t) {
    f_ >> t;
    if (f_.eof()) Falla_Con("truncated text");
  }
  TFicheroZKV& f_;
};

struct Rango {
  int ancho;
  int minimo;
  int maximo;
};

// Gives the bit width of a coordinate and the values that stand for the cell's edges. Width -12
// also uses 12 bits but places the edges at 1024 and 3072, leaving room on both sides for points
// outside the frame. Widths 10 and 11 end at 1022 and 2046, the other accepted positive ones at
// 4093.
bool Rango_De(int w, Rango& r) {
  if (w == -12) {
    r = {12, 1024, 3072};
    return true;
  }
  if (w < 1 || w > 16) return false;
  r = {w, 2, w == 10 ? 1022 : w == 11 ? 2046 : 4093};
  return true;
}

// Packs two 12-bit values into three bytes, low bits first. x = 0x123 and y = 0x456 give 0x23,
// 0x61, 0x45: the middle byte holds the top of x in its low half and the bottom of y in its high
// half. Higher bits are dropped, so -1 is stored as 0xFFF.
void Pon_Punto(uint8_t* p, int32_t x, int32_t y) {
  uint32_t const ux = static_cast<uint32_t>(x) & 0xFFF;
  uint32_t const uy = static_cast<uint32_t>(y) & 0xFFF;
  p[0] = static_cast<uint8_t>(ux);
  p[1] = static_cast<uint8_t>(ux >> 8 | (uy & 0xF) << 4);
  p[2] = static_cast<uint8_t>(uy >> 4);
}

// Below level 15 the speed has four bits and is doubled onto the five-bit scale, so 7 becomes 14.
// At level 15 the five bits are taken as they are.
uint32_t Velocidad(uint32_t v, int nivel) { return nivel < 15 ? (v & 0xF) << 1 : v & 0x1F; }

// Reads the descriptors feature by feature, each coded against the one before it in `prev`. Every
// read moves the stream on, so the order of the reads is the format itself: one read added,
// dropped or moved shifts the meaning of all that follow.
void Por_Feature(TDibVect& d, Flujo& t, int nivel, int32_t desde) {
  TFeatureVect prev;
  bool carretera = false;
  int32_t ultima_carretera = 0;
  for (int32_t i = desde; i < d.num_features; ++i) {
    TFeatureVect& f = d.features[i];
    uint32_t capa = prev.Layer_Id();
    // Without this bit both the layer and the road flag carry over from the features before.
    if (t.B(1)) {
      capa = static_cast<uint32_t>(t.B(14));
      carretera = t.B(1) != 0;
    }
    f.Set_Layer_Id(capa);
    int const codigo = t.B(2);
    f.Set_Kind(codigo <= 1 ? kGeomPolyline : codigo == 2 ? kGeomPoint : kGeomArea);
    // A point has no count in the stream, it is one by definition. Codes 0 and 1 are both
    // polylines, but only code 1 can carry road data.
    int32_t const n = codigo == 2 ? 1 : t.r->Read_VarLen();
    if (n > kCellMaxFeaturePoints) Falla_Con("feature point count above 2047");
    f.Set_Point_Count(static_cast<uint32_t>(n));
    f.Set_Name_Mode(static_cast<uint32_t>(t.B(2)));
    f.Set_Road_Id(kCellNoRoad);
    if (codigo == 1 && carretera) {
      // The last road id is kept apart from `prev`, because a feature without road data in between
      // sets its own id to kCellNoRoad and would break the chain of differences.
      ultima_carretera = t.r->Read_Delta(ultima_carretera);
      f.Set_Road_Id(static_cast<uint32_t>(ultima_carretera));
      if (t.B(1)) {
        f.Set_One_Way(prev.One_Way());
        f.Set_Flag_B(prev.Flag_B());
        f.Set_Reverse(prev.Reverse());
        f.Set_Speed_Bits(static_cast<uint32_t>(prev.Speed_Class()));
        f.Set_Sub_Entry_Count(static_cast<uint32_t>(prev.Sub_Entry_Count()));
      } else {
        f.Set_One_Way(t.B(1) != 0);
        f.Set_Flag_B(t.B(1) != 0);
        // The value is not used, but the bit has to be consumed to keep the following reads in
        // place.
        t.B(1);
        bool const s1 = t.B(1) != 0;
        bool const s2 = t.B(1) != 0;
        f.Set_Speed_Bits(s1 ? static_cast<uint32_t>(prev.Speed_Class())
                            : Velocidad(static_cast<uint32_t>(t.B(nivel < 15 ? 4 : 5)), nivel));
        // Four bits are read and the lower three kept, so 9 gives a count of 1.
        f.Set_Sub_Entry_Count(s2 ? static_cast<uint32_t>(t.B(4)) & 7 : 0);
        // The level test comes first so that below level 13 no bit is read here. The same holds
        // for the condition that follows.
        f.Set_Reverse(nivel >= 13 && t.B(1) != 0);
      }
      if (nivel >= 13 && t.B(1)) {
        int const a = t.S(2);
        int const b = t.S(2);
        int const c = t.S(1);
        f.Set_Levels(a, b, c != 0);
      }
    }
    prev = f;
  }
  t.Comprueba("feature descriptors past their stream");
}

// Reads the same descriptors as Por_Feature, stored as columns: five series with one value per
// feature, five with one per road and three with one per road that has level data. `j` and `jn`
// advance only when a feature uses such an entry, so with road flags 0, 1, 1 on polylines the
// second and third features take road entries 0 and 1.
void Columnas(TDibVect& d, Flujo& t, int nivel, int32_t desde) {
  int32_t const n = d.num_features - desde;
  std::vector<int32_t> capas, flags, codigos, cuentas, modos;
  t.Serie(capas, n, false);
  t.Serie(flags, n, false);
  t.Serie(codigos, n, false);
  t.Serie(cuentas, n, false);
  t.Serie(modos, n, false);
  int32_t const m = t.B(14);
  std::vector<int32_t> ids, direcciones, velocidades, subs, niveles;
  t.Serie(ids, m, nivel < 15);
  t.Serie(direcciones, m, true);
  t.Serie(velocidades, m, false);
  t.Serie(subs, m, false);
  t.Serie(niveles, m, false);
  // The count is in the stream only when there is at least one road, so it must not be read
  // otherwise.
  int32_t const k = m >= 1 ? t.B(14) : 0;
  std::vector<int32_t> inicios, fines, tuneles;
  t.Serie(inicios, k, true);
  t.Serie(fines, k, true);
  t.Serie(tuneles, k, false);
  t.Comprueba("column descriptors past their stream");
  int32_t j = 0;
  int32_t jn = 0;
  for (int32_t i = 0; i < n; ++i) {
    TFeatureVect& f = d.features[desde + i];
    // A default for codes other than 1, 2 and 3.
    f.Set_Kind(kGeomPoint);
    f.Set_Road_Id(kCellNoRoad);
    f.Set_Layer_Id(static_cast<uint32_t>(capas[i]));
    // The cast turns a negative count into a very large one, so this single test refuses both.
    if (static_cast<uint32_t>(cuentas[i]) > kCellMaxFeaturePoints) Falla_Con("feature point count above 2047");
    f.Set_Point_Count(static_cast<uint32_t>(cuentas[i]));
    f.Set_Name_Mode(static_cast<uint32_t>(modos[i]));
    int const codigo = codigos[i];
    if (codigo == 1) f.Set_Kind(kGeomPolyline);
    if (codigo == 2) f.Set_Kind(kGeomPoint);
    if (codigo == 3) f.Set_Kind(kGeomArea);
    if (codigo == 1 && flags[i] != 0) {
      if (j >= m) Falla_Con("road entry beyond the road count");
      f.Set_Road_Id(static_cast<uint32_t>(ids[j]));
      // One signed value holds two flags: 1 sets one-way, -1 sets reverse and 0 sets neither.
      f.Set_One_Way(direcciones[j] >= 1);
      f.Set_Reverse(direcciones[j] < 0);
      f.Set_Speed_Bits(Velocidad(static_cast<uint32_t>(velocidades[j]), nivel));
      f.Set_Sub_Entry_Count(static_cast<uint32_t>(subs[j]) & 7);
      if (niveles[j] != 0) {
        if (jn >= k) Falla_Con("level entry beyond the level count");
        f.Set_Levels(inicios[jn], fines[jn], (tuneles[jn] & 1) != 0);
        ++jn;
      }
      ++j;
    }
  }
}

// Decodes the points as steps from the point before. `x`, `y` and the step widths live outside the
// feature loop, so a feature that does not start with an absolute point goes on from the last
// point of the previous feature. Needs the point counts of the descriptors, and `s` is the
// stream's stated size in bytes.
void Flujo_Puntos(TDibVect& d, Flujo& p, int ancho, int nivel, int32_t desde, int64_t s) {
  int32_t x = 0;
  int32_t y = 0;
  int wx = 0;
  int wy = 0;
  bool leer_anchos = true;
  // A filled cell has its rectangle in points 0 to 3, which are not in this stream.
  int64_t k = desde == 1 ? 4 : 0;
  for (int32_t i = desde; i < d.num_features; ++i) {
    int32_t const n = d.features[i].Point_Count();
    if (n == 0) continue;
    bool const absoluto = nivel < 12 || p.B(1) != 0;
    for (int32_t q = 0; q < n; ++q) {
      if (k >= d.num_puntos) Falla_Con("point stream writes more than the point count");
      if (q == 0 && absoluto) {
        x = p.B(ancho);
        y = p.B(ancho);
        // After an absolute point the next step is preceded by a new pair of widths.
        leer_anchos = true;
      } else {
        if (leer_anchos) {
          wx = p.B(4);
          wy = p.B(4);
          if (wx == 1 || wy == 1 || wx > ancho || wy > ancho) Falla_Con("bad step widths");
          leer_anchos = false;
        }
        // A width below the full one is a signed step, the full width an unsigned value that
        // replaces the coordinate. With `ancho` 12 and x = 100, a width of 5 and a value of -3
        // give 97, while a width of 12 and a value of 2000 give 2000.
        int32_t const dx = p.r->Read(wx, wx < ancho);
        int32_t const dy = p.r->Read(wy, wy < ancho);
        x = static_cast<int16_t>(wx == ancho ? dx : x + dx);
        y = static_cast<int16_t>(wy == ancho ? dy : y + dy);
      }
      Pon_Punto(d.puntos + 3 * k, x, y);
      ++k;
    }
  }
  p.Comprueba("point stream past its size");
  // The bits used are rounded up to whole 32-bit words: 33 bits make 2 words, or 8 bytes. The
  // result must equal the stated size exactly, which also exposes point counts that do not belong
  // to this stream.
  int64_t const usados = (p.r->Bits_Leidos() + 31) / 32 * 4;
  if (usados != s) Falla_Con("point stream does not use its size");
}

// Shares one array of words out among the features. Runs after the descriptors, because it is
// their sub-entry counts that tell how many words each feature takes.
void Subentradas(TDibVect& d, Flujo& b) {
  int32_t const a = b.B(14);
  int32_t const n = b.B(17);
  std::vector<int32_t> presentes, v1, v2, f1, f2, f3;
  b.Serie(presentes, a, false);
  b.Serie(v1, n, false);
  b.Serie(v2, n, false);
  b.Serie(f1, n, false);
  b.Serie(f2, n, false);
  b.Serie(f3, n, false);
  b.Comprueba("sub-entries past their stream");
  d.subentradas = new uint32_t[static_cast<size_t>(n > 0 ? n : 1)];
  d.num_subentradas = n;
  for (int32_t i = 0; i < n; ++i) {
    d.subentradas[i] = Sub_Entry_Word(static_cast<uint32_t>(v1[i]), static_cast<uint32_t>(v2[i]),
                                      static_cast<uint32_t>(f1[i]), static_cast<uint32_t>(f2[i]),
                                      static_cast<uint32_t>(f3[i]));
  }
  int32_t j = 0;
  int32_t usadas = 0;
  for (int32_t i = 0; i < d.num_features; ++i) {
    TFeatureVect& f = d.features[i];
    int const c = f.Sub_Entry_Count();
    if (c == 0) continue;
    // `j` counts only the features with a non-zero count. With counts 2, 0, 3 and flags 1, 1, the
    // first feature gets words 0 and 1, the second uses no flag and the third gets words 2 to 4. A
    // cleared or missing flag takes no words.
    if (j < a && presentes[j] != 0) {
      if (c > n - usadas) Falla_Con("sub-entries beyond their count");
      f.subentradas = d.subentradas + usadas;
      usadas += c;
    }
    ++j;
  }
}

// Later versions add fields in the middle of the block, so each conditional read has to stay where
// it is. The pair and height arrays are allocated at the capacities stated in the header, and
// every list is checked against the space left before it is written.
void Bloque_3D(TDibVect& d, Flujo& q, bool con_texto) {
  int const version = q.B(3);
  if (version > 5) Falla_Con("3D block version above 5");
  int w1 = 0;
  int w2 = 0;
  if (version >= 3) {
    w1 = q.B(4);
    w2 = q.B(4);
    d.capacidad_pares = q.B(16);
    d.flag_3d = static_cast<uint8_t>(q.B(1));
    d.pares = new uint16_t[static_cast<size_t>(2 * d.capacidad_pares + 2)];
    d.rango_pares_1 = 1 << w1;
    d.rango_pares_2 = 1 << w2;
  }
  bool const con_e = version >= 4 && q.B(1) != 0;
  if (version >= 5) {
    d.capacidad_alturas = q.B(16);
    d.alturas = new uint16_t[static_cast<size_t>(d.capacidad_alturas + 1)];
  }
  d.registros3d = new TRegistro3D[static_cast<size_t>(d.num_features > 0 ? d.num_features : 1)];
  for (int32_t i = 0; i < d.num_features; ++i) {
    if (!q.B(1)) continue;
    // Stops working through the features once the stream has run out; the check after the loop
    // then reports it.
    if (q.r->Agotado()) break;
    TRegistro3D& r = d.registros3d[i];
    TFeatureVect& f = d.features[i];
    f.registro3d = &r;
    r.top = static_cast<uint16_t>(q.B(16));
    r.color = static_cast<uint16_t>(q.B(16));
    if (version >= 2) {
      r.base = q.B(1) ? static_cast<uint16_t>(q.B(16)) : 0;
      r.valor_d = q.B(1) ? static_cast<uint16_t>(q.B(16)) : 0;
    }
    if (con_e) r.valor_e = static_cast<uint8_t>(q.B(2));
    int32_t m = 0;
    if (version >= 3) {
      m = q.B(8);
      if (m > 0) {
        if (m > d.capacidad_pares - d.num_pares) Falla_Con("pairs beyond the pair capacity");
        // List positions are stored plus one, so that 0 can mean no list: after 3 stored pairs the
        // next list gets 4. The capacity has 16 bits and the list has at least one pair, so the
        // value fits its field.
        r.lista_pares = static_cast<uint16_t>(d.num_pares + 1);
        for (int32_t k = 0; k < m; ++k) {
          d.pares[2 * d.num_pares] = static_cast<uint16_t>(q.B(w1));
          d.pares[2 * d.num_pares + 1] = static_cast<uint16_t>(q.B(w2));
          ++d.num_pares;
        }
        if (con_texto && q.B(1)) {
          r.valor_p = static_cast<uint16_t>(q.B(16));
          r.valor_q = static_cast<uint16_t>(q.B(16));
        }
      }
    }
    if (version >= 5 && q.B(1)) {
      // There is a height for each point or each pair, whichever are more: 6 points and 4 pairs
      // take 6 heights.
      int32_t const n = f.Point_Count() > m ? f.Point_Count() : m;
      if (n > d.capacidad_alturas - d.num_alturas) Falla_Con("heights beyond the height capacity");
      r.lista_alturas = n > 0 ? static_cast<uint16_t>(d.num_alturas + 1) : 0;
      for (int32_t k = 0; k < n; ++k) d.alturas[d.num_alturas++] = static_cast<uint16_t>(q.B(16));
    }
  }
  q.Comprueba("3D block past its stream");
}

// Computes what the stored cell does not hold: first points, boxes, layer pointers, name offsets
// and wall shading. It must come last, as it reads the finished points, descriptors, names and 3D
// records.
void Derivados(TDibVect& d, TCapasPolilineas* capas, int32_t capa_relleno, bool relleno) {
  if (relleno) {
    TFeatureVect& f = d.features[0];
    f.w0 = f.w1 = f.w2 = f.w3 = 0;
    f.Set_Layer_Id(static_cast<uint32_t>(capa_relleno));
    f.Set_Point_Count(4);
    f.Set_Kind(kGeomArea);
    f.Set_Road_Id(kCellNoRoad);
  }
  int64_t primero = 0;
  int32_t mas_larga = 0;
  for (int32_t i = 0; i < d.num_features; ++i) {
    TFeatureVect& f = d.features[i];
    // A running sum of the counts: 4, 3 and 5 points give first points 0, 4 and 7.
    f.primer_punto = static_cast<int32_t>(primero);
    int32_t const n = f.Point_Count();
    // Tested before the loop below reads the points, so that it stays within the cell's array. A
    // feature without points passes and gets a box of zeros.
    if (primero + n > d.num_puntos) Falla_Con("features hold more points than the cell");
    primero += n;
    if (n > mas_larga) mas_larga = n;
    f.capa = capas != nullptr ? capas->Find_Layer_By_Id(f.Layer_Id()) : nullptr;
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    for (int32_t p = 0; p < n; ++p) {
      double x = 0, y = 0;
      d.Point(f.primer_punto + p, x, y);
      if (p == 0 || x < x0) x0 = x;
      if (p == 0 || y < y0) y0 = y;
      if (p == 0 || x > x1) x1 = x;
      if (p == 0 || y > y1) y1 = y;
    }
    f.min_x = static_cast<int16_t>(x0);
    f.min_y = static_cast<int16_t>(y0);
    f.max_x = static_cast<int16_t>(x1);
    f.max_y = static_cast<int16_t>(y1);
  }
  d.feature_mas_larga = mas_larga + 1;
  for (int32_t i = 0; i < d.etiquetas.Count(); ++i) {
    TLabelFast& l = d.etiquetas[i];
    l.capa = capas != nullptr ? capas->Find_Layer_By_Id(l.codigo) : nullptr;
  }
  // Name offsets.
  int64_t t = 0;
  int32_t nombradas = 0;
  for (int32_t i = 0; i < d.num_features; ++i) {
    TFeatureVect& f = d.features[i];
    f.offset_nombre = -1;
    int const modo = f.Name_Mode();
    if (modo != 1 && modo != 2) continue;
    // Mode 2 moves on to the next name and mode 1 reuses the current one; the first named feature
    // takes offset 0 in both modes. The step passes the text, its zero and one more byte, so a
    // two-letter name at 0 puts the next at 4.
    if (modo == 2 && nombradas > 0) t += static_cast<int64_t>(std::strlen(d.nombres + t)) + 2;
    // Leaving here also keeps the next strlen from starting beyond the names.
    if (t >= d.longitud_nombres) break;
    f.offset_nombre = static_cast<int32_t>(t);
    ++nombradas;
  }
  // Shading of the walls read from the block.
  if (d.registros3d == nullptr || d.num_features <= 0) return;
  auto elegidas = std::make_unique<bool[]>(static_cast<size_t>(d.num_features));
  auto colores = std::make_unique<TColorIG[]>(static_cast<size_t>(d.num_features));
  bool hay = false;
  for (int32_t i = 0; i < d.num_features; ++i) {
    TFeatureVect const& f = d.features[i];
    TRegistro3D const* r = f.registro3d;
    // Picks walls without a pair list of their own: lines of two or more points with a 3D record
    // whose base lies below its top.
    elegidas[i] = f.Kind() != kGeomArea && f.Point_Count() > 1 && r != nullptr && r->lista_pares == 0 &&
                  r->base < r->top;
    if (elegidas[i]) colores[i] = Color_565_A_888(r->color);
    hay = hay || elegidas[i];
  }
  if (hay) Sombrea_Features(d, elegidas.get(), colores.get());
}

// Reads all sections in file order first and decodes them afterwards. From level 14 on, most sizes
// and flags come from the header bit stream `r`, below that from the file, so both positions must
// advance in exactly this order. A throw leaves `d` half filled, and Frontera empties it.
void Contenido(TDibVect& d, TFicheroZKV& f, TCapasPolilineas* capas, int c, int w) {
  if (c < 9 || c > 15) Falla_Con("coding level outside 9-15");
  Rango rg{};
  if (!Rango_De(w, rg)) Falla_Con("coordinate width outside 1-16");
  Lector l(f);
  // Zero marks an empty cell, which is a success with `d` left empty. From level 14 on the byte is
  // also the length of the header stream.
  int const h = l.U8();
  if (h == 0) return;
  Flujo r;
  if (c >= 14) l.Flujo_De(r, h, "header stream beyond the cell");
  d.oeste = l.F32();
  d.norte = l.F32();
  d.este = l.F32();
  d.sur = l.F32();
  if (!std::isfinite(d.oeste) || !std::isfinite(d.este) || !std::isfinite(d.sur) || !std::isfinite(d.norte) ||
      !(d.este > d.oeste) || !(d.norte > d.sur)) {
    Falla_Con("bad cell frame");
  }
  d.ancho_coordenada = static_cast<int16_t>(rg.ancho);
  d.mascara_coordenada = static_cast<int16_t>((1 << rg.ancho) - 1);
  d.min_coordenada = static_cast<int16_t>(rg.minimo);
  d.max_coordenada = static_cast<int16_t>(rg.maximo);
  // Map units per coordinate step. With width -12 there are 3072 - 1024 = 2048 steps, so a frame
  // 1024 wide gives 0.5.
  d.unidad = static_cast<float>((d.este - d.oeste) / (rg.maximo - rg.minimo));

  bool relleno = false;
  int32_t capa_relleno = 0;
  if (c >= 14 && r.B(1)) {
    bool const k = r.B(1) != 0;
    capa_relleno = r.B(14);
    r.Comprueba("header stream too short");
    relleno = true;
    // With `k` clear the filled rectangle is the whole cell and nothing more is read. With `k` set
    // it becomes feature 0 and the stored features follow it.
    if (!k) {
      d.num_puntos = 4;
      d.num_features = 1;
      d.puntos = new uint8_t[12];
      d.features = new TFeatureVect[1];
    }
  }
  auto puntos_relleno = [&] {
    Pon_Punto(d.puntos, 4093, 2);
    Pon_Punto(d.puntos + 3, 2, 2);
    Pon_Punto(d.puntos + 6, 2, 4093);
    Pon_Punto(d.puntos + 9, 4093, 4093);
  };
  if (relleno && d.num_features == 1) {
    puntos_relleno();
    Derivados(d, capas, capa_relleno, true);
    return;
  }

  int const z = c < 11 ? 0 : c < 14 ? (l.U8() != 0 ? 1 : 0) : r.B(1);
  int32_t const n = c < 14 ? l.I32() : r.B(c == 14 ? 16 : 18);
  int32_t const fijos = relleno ? 4 : 0;
  // `n` includes the four corners of the fill, so it cannot be smaller than they are. The product
  // is taken in 64 bits so that a huge count cannot wrap past the limit.
  if (n < fijos || int64_t{n} * 3 > kCellMaxBytes) Falla_Con("bad point count");
  Flujo flujo_puntos;
  int64_t s = 0;
  std::vector<uint8_t> empaquetados;
  // The corners are not stored: with a fill and n = 10, 6 points or 18 bytes are read, and they
  // are copied in at byte 12.
  if (z == 0) {
    empaquetados = l.Bytes(int64_t{n - fijos} * 3, "packed points beyond the cell");
  } else {
    s = c < 14 ? l.I32() : r.B(c == 14 ? 18 : 20);
    l.Flujo_De(flujo_puntos, s, "point stream beyond the cell");
  }
  d.num_puntos = n;
  d.puntos = new uint8_t[static_cast<size_t>(3 * int64_t{n} + 3)];
  if (z == 0 && !empaquetados.empty()) std::memcpy(d.puntos + 3 * fijos, empaquetados.data(), empaquetados.size());
  if (relleno) puntos_relleno();

  int32_t const nf = c < 14 ? l.I32() : r.B(15);
  if (nf < (relleno ? 1 : 0)) Falla_Con("bad feature count");
  Flujo t;
  bool columnas = false;
  std::vector<uint8_t> crudos;
  if (c < 12) {
    int const tam = c == 9 ? 7 : 8;
    crudos = l.Bytes(int64_t{nf} * tam, "feature records beyond the cell");
  } else {
    int32_t const dd = c < 14 ? l.I32() : r.B(15);
    l.Flujo_De(t, dd, "feature descriptors beyond the cell");
    columnas = c >= 14 && r.B(1) != 0;
    // Each per-feature descriptor takes at least 5 bits.
    if (!columnas && int64_t{nf - (relleno ? 1 : 0)} * 5 > int64_t{dd} * 8) Falla_Con("bad feature count");
  }
  d.num_features = nf;
  d.features = new TFeatureVect[static_cast<size_t>(nf > 0 ? nf : 1)];

  int32_t const t2 = c < 14 ? l.I32() : r.B(18);
  if (t2 < 0 || t2 > kCellMaxBytes) Falla_Con("bad names size");
  if (t2 > 0) {
    if (c < 12) {
      std::vector<uint8_t> b = l.Bytes(t2, "names beyond the cell");
      d.nombres = new char[static_cast<size_t>(t2) + 1];
      std::memcpy(d.nombres, b.data(), b.size());
      d.longitud_nombres = t2;
    } else {
      int32_t const p2 = c < 14 ? l.I32() : r.B(18);
      std::vector<uint8_t> b = l.Bytes(p2, "packed names beyond the cell");
      // zlib expands at most about 1032 times.
      if (int64_t{t2} > int64_t{p2} * 1032 + 64) Falla_Con("bad names size");
      d.nombres = new char[static_cast<size_t>(t2) + 1];
      uint32_t largo = static_cast<uint32_t>(t2);
      if (!Desenzipa_MEM_MEM(b.data(), static_cast<uint32_t>(b.size()), d.nombres, largo)) {
        Falla_Con("names do not inflate");
      }
      // The inflated length replaces the stated one, and the extra byte allocated takes the
      // closing zero.
      d.longitud_nombres = static_cast<int32_t>(largo);
    }
    d.nombres[d.longitud_nombres] = 0;
  }

  if (c < 14) {
    int32_t const ne = l.I32();
    // x, y, an empty text (length and zero) and the code.
    if (ne < 0 || int64_t{ne} * 15 > l.Quedan()) Falla_Con("bad label count");
    for (int32_t i = 0; i < ne; ++i) {
      TLabelFast e;
      e.x = l.F32();
      e.y = l.F32();
      l.Texto(e.texto);
      e.codigo = l.I32();
      d.etiquetas.Add(&e);
    }
  }

  bool con_sub = false, con_3d = false, con_fondo = false, con_texto = false;
  if (c == 13) {
    int const g = l.U8();
    if (g & 0xC0) Falla_Con("unsupported option bits");
    con_3d = (g & 2) != 0;
    con_fondo = (g & 8) != 0;
    con_texto = (g & 16) != 0;
  } else if (c >= 14) {
    con_sub = r.B(1) != 0;
    con_3d = r.B(1) != 0;
    r.B(1);
    con_fondo = r.B(1) != 0;
    con_texto = r.B(1) != 0;
  }
  Flujo sub;
  // Its size is the last value taken from the header stream, so the check for a header that is too
  // short can only follow it.
  if (con_sub) l.Flujo_De(sub, r.B(18), "sub-entries beyond the cell");
  if (c >= 14) r.Comprueba("header stream too short");
  Flujo q;
  if (con_3d) l.Flujo_De(q, l.I32(), "3D block beyond the cell");
  if (con_fondo) {
    int const tipo = l.U8();
    DString error;
    if (tipo == 1 && !d.fondo.Read_BMP_FicheroZKV(f, true, error, nullptr)) Falla_Con("bad background bitmap");
    if (tipo == 2 && !d.fondo.Lee_QBMP(f, error)) Falla_Con("bad background bitmap");
  }
  if (con_texto) l.Texto(d.texto_celda);
  if (c >= 13) {
    // Must be done before Derivados, whose walk over the names stops at these zeros.
    for (int32_t i = 0; i < d.longitud_nombres; ++i) {
      if (d.nombres[i] == '|') d.nombres[i] = 0;
    }
  }

  int32_t const desde = relleno ? 1 : 0;
  if (c < 12) {
    int const tam = c == 9 ? 7 : 8;
    for (int32_t i = 0; i < nf; ++i) {
      uint8_t const* p = crudos.data() + static_cast<size_t>(i) * tam;
      TFeatureVect& fe = d.features[i];
      // The bytes are put together lowest first, whatever the machine's byte order. The fourth is
      // cast before its shift to keep it out of the sign bit of an int. Records of 7 bytes leave
      // the top byte of `w1` zero.
      fe.w0 = static_cast<uint32_t>(p[0] | p[1] << 8 | p[2] << 16) | static_cast<uint32_t>(p[3]) << 24;
      fe.w1 = static_cast<uint32_t>(p[4] | p[5] << 8 | p[6] << 16);
      if (tam == 8) fe.w1 |= static_cast<uint32_t>(p[7]) << 24;
    }
  } else if (columnas) {
    Columnas(d, t, c, desde);
  } else {
    Por_Feature(d, t, c, desde);
  }
  if (z == 0) {
    int64_t total = 0;
    for (int32_t i = 0; i < nf; ++i) total += d.features[i].Point_Count();
    // Fewer points than the cell holds are accepted here; with a bit stream Flujo_Puntos does the
    // counting as it writes.
    if (total > n) Falla_Con("features hold more points than the cell");
  } else {
    Flujo_Puntos(d, flujo_puntos, rg.ancho, c, desde, s);
  }
  // Both calls need the descriptors: one the sub-entry counts, the other the point counts.
  if (con_sub) Subentradas(d, sub);
  if (con_3d) Bloque_3D(d, q, con_texto);
  Derivados(d, capas, capa_relleno, relleno);
}

// Turns the decoder's exceptions into a false result, a text and an emptied cell, so that callers
// never see a half-decoded one.
bool Frontera(TDibVect& d, DString* error, void (*trabajo)(void*), void* datos) {
  char const* texto = nullptr;
  try {
    trabajo(datos);
    return true;
  } catch (Falla const& e) {
    texto = e.texto;
  } catch (TErrorTexto const& e) {
    // Copied inside the handler because the text comes from the exception object, which ends with
    // it.
    if (error != nullptr) *error = e.Texto();
    d.Vacia();
    return false;
  } catch (std::bad_alloc const&) {
    texto = "out of memory";
  }
  if (error != nullptr) *error = texto;
  d.Vacia();
  return false;
}

struct Tarea {
  TDibVect& d;
  TFicheroZKV& f;
  int codificacion;
  TCapasPolilineas* capas;
  int nivel;
  int ancho;
};

// Sizes are stored as an offset minus twice the size, so a stored value larger by 2 means one byte
// less. The subtraction is done in 64 bits so that it cannot overflow.
int32_t Tamano(int32_t guardado) { return static_cast<int32_t>((int64_t{kCellSizeOffset} - guardado) / 2); }

// Undoes the outer form and passes the content to Contenido: coding 0 has it directly in the file,
// 1 compressed and 2 plain behind a size. From level 14 on a leading byte gives the length of the
// size header, and zero there means an empty cell.
void Celda(Tarea& t) {
  if (t.nivel < 9 || t.nivel > 15) Falla_Con("coding level outside 9-15");
  Lector l(t.f);
  Flujo cab;
  if (t.nivel >= 14) {
    int const largo = l.U8();
    if (largo == 0) return;
    if (t.codificacion == 1 || t.codificacion == 2) l.Flujo_De(cab, largo, "size header beyond the cell");
  }
  if (t.codificacion == 0) {
    Contenido(t.d, t.f, t.capas, t.nivel, t.ancho);
    return;
  }
  if (t.codificacion != 1 && t.codificacion != 2) Falla_Con("unknown cell coding");
  int64_t empaquetado = 0;
  int64_t contenido = 0;
  if (t.nivel >= 14) {
    if (t.codificacion == 1) empaquetado = Tamano(cab.S(21));
    contenido = Tamano(cab.S(21));
    cab.Comprueba("size header too short");
  } else {
    if (t.codificacion == 1) empaquetado = Tamano(l.I32());
    contenido = Tamano(l.I32());
  }
  if (empaquetado < 0 || empaquetado > kCellMaxBytes || contenido < 0 || contenido > kCellMaxBytes) {
    Falla_Con("cell byte count out of range");
  }
  uint64_t const antes = plat::TickCount64();
  std::vector<uint8_t> leidos = l.Bytes(t.codificacion == 1 ? empaquetado : contenido, "cell beyond its file");
  uint64_t const ms = plat::TickCount64() - antes;
  // The counter is touched only by slow reads, as the time is tested first; after ten of them no
  // more lines are written.
  if (ms > 1000 && g_lineas_lentas.fetch_add(1) < 10) {
    char linea[160];
    std::snprintf(linea, sizeof linea, "Time used to read cell: %llu Ticks %lld bytes",
                  static_cast<unsigned long long>(ms), static_cast<long long>(leidos.size()));
    RegistraComun(linea, true);
  }
  std::vector<char> buffer(static_cast<size_t>(contenido) + 20, 0);
  int32_t largo = static_cast<int32_t>(contenido);
  if (t.codificacion == 1) {
    uint32_t n = static_cast<uint32_t>(contenido);
    if (!Desenzipa_MEM_MEM(leidos.data(), static_cast<uint32_t>(leidos.size()), buffer.data(), n)) {
      Falla_Con("cell does not inflate");
    }
    largo = static_cast<int32_t>(n);
  } else if (contenido > 0) {
    std::memcpy(buffer.data(), leidos.data(), leidos.size());
  }
  // Reads from `buffer`, which must outlive it. Contenido now sees only this cell's bytes, so its
  // checks against what remains stop at the end of the cell and not of the map file.
  TFicheroZKVdatos m(FZKV_READ | FZKV_BINARY, buffer.data(), largo);
  Contenido(t.d, m, t.capas, t.nivel, t.ancho);
}

struct TareaContenido {
  TDibVect& d;
  TFicheroZKV& f;
  TCapasPolilineas* capas;
  int nivel;
  int ancho;
};

}  // namespace

// For content without the outer form. As in Read_Cell_Data, `d` is emptied first, and true with an
// empty `d` means an empty cell, not an error.
bool Decode_Cell_Content(TDibVect& d, TFicheroZKV& f, TCapasPolilineas* capas, int nivel, int ancho,
                         DString* error) {
  d.Vacia();
  TareaContenido t{d, f, capas, nivel, ancho};
  return Frontera(
      d, error,
      [](void* p) {
        auto* x = static_cast<TareaContenido*>(p);
        Contenido(x->d, x->f, x->capas, x->nivel, x->ancho);
      },
      &t);
}

bool Read_Cell_Data(TDibVect& d, TFicheroZKV& f, int codificacion, TCapasPolilineas* capas, int nivel, int ancho,
                    DString* error) {
  d.Vacia();
  Tarea t{d, f, codificacion, capas, nivel, ancho};
  return Frontera(d, error, [](void* p) { Celda(*static_cast<Tarea*>(p)); }, &t);
}

// The counter goes on rising after the tenth slow read, so it is cut to the number of lines really
// written.
int Cell_Slow_Read_Lines() {
  int const n = g_lineas_lentas.load();
  return n < 10 ? n : 10;
}
