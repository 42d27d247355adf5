/*
 * Writes a list of 32-bit integers as a bit series in the coding the caller names. Each coding
 * first measures the values to find its field widths, then writes the shared header and its data.
 * Apart from the dictionary, the codings that store several values keep offsets from the lowest
 * value or differences between neighbours. The number of values is not written, so it has to be
 * stored elsewhere.
 */
#include "tools/writer/integer_series_writer.h"

#include <algorithm>
#include <map>
#include <utility>

#include "engine/navigation/integer_series.h"

namespace {

// A value as the decoder's fields see it: the 32-bit pattern read signed or unsigned.
int64_t Valor(int32_t v, bool con_signo) { return con_signo ? int64_t{v} : int64_t{static_cast<uint32_t>(v)}; }

// Width of a field that holds v when read with the given signedness; at most 32, since the decoder
// adds modulo 2^32.
int Ancho(int64_t v, bool con_signo) {
  int n = con_signo ? Bits_Con_Signo(v) : Bits_Sin_Signo(static_cast<uint64_t>(v));
  // Even a 0 takes one bit, because the header stores widths less one.
  return std::clamp(n, 1, 32);
}

// Widths of 1 to 32 are stored less one to fit 5 bits. The header takes 9 bits when the base is as
// wide as the values, and 14 otherwise.
void Cabecera(TBitWriter& w, int algoritmo, int ancho, int ancho_base) {
  w.Write(static_cast<uint32_t>(algoritmo), 3);
  w.Write(static_cast<uint32_t>(ancho - 1), 5);
  if (ancho_base == ancho) {
    w.Write(0, 1);
  } else {
    w.Write(1, 1);
    w.Write(static_cast<uint32_t>(ancho_base - 1), 5);
  }
}

// Differences taken modulo 2^32 and then as the smallest two's-complement or unsigned form.
std::vector<int64_t> Deltas(std::vector<int32_t> const& v, bool con_signo, bool& delta_con_signo) {
  std::vector<int64_t> d;
  delta_con_signo = false;
  for (size_t i = 1; i < v.size(); ++i) {
    int64_t x = Valor(v[i], con_signo) - Valor(v[i - 1], con_signo);
    // A difference outside both 32-bit ranges is folded: from 2147483647 to -2147483648 it is
    // -4294967295, which becomes 1, and adding 1 modulo 2^32 leads back to the same value.
    if (x < INT32_MIN || x > UINT32_MAX) x = static_cast<int32_t>(static_cast<uint32_t>(x));
    if (x < 0) delta_con_signo = true;
    d.push_back(x);
  }
  // One negative difference makes the whole series signed, so large positive ones must be folded
  // as well: 3000000000 becomes -1294967296.
  if (delta_con_signo) {
    for (int64_t& x : d) {
      if (x > INT32_MAX) x = static_cast<int32_t>(static_cast<uint32_t>(x));
    }
  }
  return d;
}

// The width that covers three quarters of the deltas and the width that covers all of them.
void Anchos_Delta(std::vector<int64_t> const& d, bool con_signo, int& corto, int& largo) {
  std::vector<int> a;
  for (int64_t x : d) a.push_back(Ancho(x, con_signo));
  std::sort(a.begin(), a.end());
  largo = a.empty() ? 1 : a.back();
  // For eight sorted widths this takes index 6: with 3, 3, 3, 3, 3, 3, 4, 12 the short width is 4
  // and the long one 12.
  corto = a.empty() ? 1 : a[(a.size() * 3) / 4 == a.size() ? a.size() - 1 : (a.size() * 3) / 4];
}

void Offset(TBitWriter& w, std::vector<int32_t> const& v, bool sg, int algoritmo) {
  int64_t base = Valor(v[0], sg);
  // With the lowest value as base no offset is negative: 1000, 1003, 1010 become 0, 3, 10 and take
  // 4 bits each in unsigned fields.
  for (int32_t x : v) base = std::min(base, Valor(x, sg));
  // A field read as signed needs room for the sign bit, or its largest offsets would come back
  // negative.
  bool const campo_con_signo = sg || algoritmo == kSerieOffsetSigned;
  int ancho = 1;
  for (int32_t x : v) ancho = std::max(ancho, Ancho(Valor(x, sg) - base, campo_con_signo));
  Cabecera(w, algoritmo, ancho, Ancho(base, sg));
  w.Write(static_cast<uint32_t>(base), Ancho(base, sg));
  for (int32_t x : v) w.Write(static_cast<uint32_t>(Valor(x, sg) - base), ancho);
}

void Delta(TBitWriter& w, std::vector<int32_t> const& v, bool sg) {
  bool ds = false;
  std::vector<int64_t> d = Deltas(v, sg, ds);
  int corto = 1;
  int largo = 1;
  Anchos_Delta(d, ds, corto, largo);
  // Without a wider delta the flag bit before each one is left out. With widths 4 and 12, a delta
  // costs 5 or 13 bits.
  bool const escape = corto < largo;
  int const base = Ancho(Valor(v[0], sg), sg);
  Cabecera(w, kSerieDelta, escape ? corto : largo, base);
  w.Write(ds ? 1 : 0, 1);
  w.Write(escape ? 1 : 0, 1);
  // This width is stored as it is, not less one, and 32 needs six bits.
  if (escape) w.Write(static_cast<uint32_t>(largo), 6);
  w.Write(static_cast<uint32_t>(v[0]), base);
  for (int64_t x : d) {
    if (!escape) {
      w.Write(static_cast<uint32_t>(x), largo);
    } else if (Ancho(x, ds) <= corto) {
      w.Write(1, 1);
      w.Write(static_cast<uint32_t>(x), corto);
    } else {
      w.Write(0, 1);
      w.Write(static_cast<uint32_t>(x), largo);
    }
  }
}

void Delta_Escape(TBitWriter& w, std::vector<int32_t> const& v, bool sg) {
  bool ds = false;
  std::vector<int64_t> d = Deltas(v, sg, ds);
  int corto = 1;
  int largo = 1;
  Anchos_Delta(d, ds, corto, largo);
  // The largest number of the short width announces a long delta: for 4 bits it is 15 unsigned and
  // 7 signed.
  int64_t const marca = ds ? (int64_t{1} << (corto - 1)) - 1 : (int64_t{1} << corto) - 1;
  bool escape = false;
  // A delta equal to the mark must be escaped although it fits, or it would be read as the
  // announcement of a long one.
  for (int64_t x : d) escape = escape || Ancho(x, ds) > corto || x == marca;
  int const base = Ancho(Valor(v[0], sg), sg);
  Cabecera(w, kSerieDeltaEscape, corto, base);
  w.Write(ds ? 1 : 0, 1);
  w.Write(escape ? 1 : 0, 1);
  if (escape) w.Write(static_cast<uint32_t>(largo), 6);
  w.Write(static_cast<uint32_t>(v[0]), base);
  for (int64_t x : d) {
    if (Ancho(x, ds) > corto || x == marca) {
      // An escaped delta is the mark followed by the whole delta in the long width, so the other
      // deltas need no flag bit.
      w.Write(static_cast<uint32_t>(marca), corto);
      w.Write(static_cast<uint32_t>(x), largo);
    } else {
      w.Write(static_cast<uint32_t>(x), corto);
    }
  }
}

void Runs(TBitWriter& w, std::vector<int32_t> const& v, bool sg) {
  int64_t base = Valor(v[0], sg);
  for (int32_t x : v) base = std::min(base, Valor(x, sg));
  int ancho = 1;
  for (int32_t x : v) ancho = std::max(ancho, Ancho(Valor(x, sg) - base, sg));
  Cabecera(w, kSerieRuns, ancho, Ancho(base, sg));
  w.Write(static_cast<uint32_t>(base), Ancho(base, sg));
  auto largo_run = [&](size_t n) {
    // Lengths 1 to 7 are stored as 0 to 6, and a 7 announces the 12-bit form. A run of 8 is thus 7
    // in three bits, then 7 in twelve.
    if (n <= 7) {
      w.Write(static_cast<uint32_t>(n - 1), 3);
    } else {
      w.Write(7, 3);
      w.Write(static_cast<uint32_t>(n - 1), 12);
    }
  };
  // The longest run whose length less one fits 12 bits; a longer stretch is split into several
  // runs.
  size_t const kMax = 4096;
  size_t i = 0;
  while (i < v.size()) {
    size_t j = i + 1;
    while (j < v.size() && v[j] == v[i] && j - i < kMax) ++j;
    if (j - i >= 2) {
      w.Write(1, 1);
      largo_run(j - i);
      w.Write(static_cast<uint32_t>(Valor(v[i], sg) - base), ancho);
      i = j;
      continue;
    }
    // A literal run up to the next pair of equal values.
    j = i + 1;
    while (j < v.size() && j - i < kMax && !(j + 1 < v.size() && v[j] == v[j + 1])) ++j;
    // Single values stop before the next equal pair so that the pair can form its own run: 5, 5,
    // 5, 1, 2, 2 becomes three times 5, the single value 1 and twice 2.
    w.Write(0, 1);
    largo_run(j - i);
    for (size_t k = i; k < j; ++k) w.Write(static_cast<uint32_t>(Valor(v[k], sg) - base), ancho);
    i = j;
  }
}

// Dictionary coding with the decoder's own growth: one entry, the previous string and the current
// string's first element, after every code; strings stay below the decoder's length bound. Codes are
// at most 32 bits, so the alphabet and the codes after it must stay below 2^32.
bool Diccionario(TBitWriter& w, std::vector<int32_t> const& v, bool sg) {
  int64_t bajo = Valor(v[0], sg);
  int64_t alto = bajo;
  for (int32_t x : v) {
    bajo = std::min(bajo, Valor(x, sg));
    alto = std::max(alto, Valor(x, sg));
  }
  // The alphabet holds each number from the lowest to the highest value, present or not, so widely
  // spread values make the first code wide.
  int64_t const alfabeto = alto - bajo + 1;
  if (alfabeto + static_cast<int64_t>(v.size()) > UINT32_MAX) return false;
  int const ancho = Ancho(alfabeto - 1, false);
  int const ancho_base = std::max(Ancho(bajo, sg), Ancho(alto, sg));
  Cabecera(w, kSerieDictionary, ancho, ancho_base);
  w.Write(static_cast<uint32_t>(bajo), ancho_base);
  w.Write(static_cast<uint32_t>(alto), ancho_base);
  if (sg) w.Write(static_cast<uint32_t>(bajo), ancho_base);

  std::map<std::pair<int64_t, int64_t>, int64_t> entradas;
  std::map<int64_t, int> largos_entradas;
  int64_t siguiente = alfabeto;
  int64_t emitidos = 0;
  auto emite = [&](int64_t codigo) {
    if (emitidos == 0) {
      w.Write(static_cast<uint32_t>(codigo), ancho);
    } else {
      // siguiente is above each code given out so far, so its width holds any of them, and the
      // width grows with the dictionary.
      w.Write(static_cast<uint32_t>(codigo), Bits_Sin_Signo(static_cast<uint64_t>(siguiente)));
    }
    ++emitidos;
  };
  auto largo_de = [&](int64_t codigo) { return codigo < alfabeto ? 1 : largos_entradas[codigo]; };
  int64_t actual = Valor(v[0], sg) - bajo;
  for (size_t i = 1; i < v.size(); ++i) {
    int64_t const c = Valor(v[i], sg) - bajo;
    auto it = entradas.find({actual, c});
    // A known string is extended without writing anything until the next value breaks it or the
    // length bound is reached. If the bound allows it, 1, 2, 1, 2, 1, 2 gives the codes 0, 1, 2,
    // 2.
    if (it != entradas.end() && largo_de(it->second) < kSerieMaxCadena - 1) {
      actual = it->second;
      continue;
    }
    emite(actual);
    int const largo = largo_de(actual) + 1;
    // After a stop at the length bound the pair is already known and emplace keeps its old code,
    // but siguiente still advances, since an entry is counted after every code.
    entradas.emplace(std::make_pair(actual, c), siguiente);
    largos_entradas[siguiente] = largo;
    ++siguiente;
    actual = c;
  }
  // The string still being matched has not been written when the values run out.
  emite(actual);
  return true;
}

}  // namespace

bool Encode_Integer_Series(TBitWriter& w, std::vector<int32_t> const& v, bool sg, int algoritmo) {
  // An empty list writes nothing, not even a header, and succeeds with any algorithm. Where this
  // function returns false, nothing has been written to w either.
  if (v.empty()) return true;
  switch (algoritmo) {
    case kSerieOffset:
    case kSerieOffsetSigned:
      Offset(w, v, sg, algoritmo);
      return true;
    case kSerieDelta:
      Delta(w, v, sg);
      return true;
    case kSerieDeltaEscape:
      Delta_Escape(w, v, sg);
      return true;
    case kSerieRuns:
      Runs(w, v, sg);
      return true;
    case kSerieDictionary:
      return Diccionario(w, v, sg);
    case kSerieConstant:
      for (int32_t x : v) {
        if (x != v[0]) return false;
      }
      // The value stands in the base field alone; the width of 1 only fills its place in the
      // header, and no bits follow for the single values.
      Cabecera(w, kSerieConstant, 1, Ancho(Valor(v[0], sg), sg));
      w.Write(static_cast<uint32_t>(v[0]), Ancho(Valor(v[0], sg), sg));
      return true;
    default:
      return false;
  }
}
