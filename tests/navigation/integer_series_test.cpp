#include "engine/navigation/integer_series.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "engine/base/error_texto.h"
#include "tools/writer/bit_writer.h"
#include "tools/writer/integer_series_writer.h"

namespace {

// Fields (value, width) through the writer, padded to whole words.
std::vector<uint8_t> Campos(std::initializer_list<std::pair<uint32_t, int>> campos) {
  TBitWriter w;
  for (auto const& c : campos) w.Write(c.first, c.second);
  return w.Words();
}

// Decodes count values; the thrown text, or "" when none.
std::string Decodifica(std::vector<uint8_t> const& datos, int32_t cuenta, bool con_signo,
                       std::vector<int32_t>& salida, int64_t* bits = nullptr) {
  salida.assign(static_cast<size_t>(cuenta > 0 ? cuenta : 0), 0);
  TBitReader r(datos.data(), static_cast<int64_t>(datos.size()));
  TSerieEnteros s{salida.data(), cuenta, static_cast<uint8_t>(con_signo ? 1 : 0)};
  try {
    Decode_Integer_Series(r, s);
  } catch (TErrorTexto const& e) {
    return e.Texto();
  }
  if (bits != nullptr) *bits = r.Bits_Leidos();
  return r.Agotado() ? "exhausted" : "";
}

TEST(BitWriterTest, IsTheReadersInverseAcrossWords) {
  // A 7-bit field at position 30 takes 2 bits from the first word and 5 from the next.
  auto d = Campos({{0, 30}, {0x5B, 7}, {0x1F, 5}});
  EXPECT_EQ(d[3], 0xC0);
  EXPECT_EQ(d[4], static_cast<uint8_t>(0x5B >> 2 | 0x1F << 5));
  TBitReader r(d.data(), static_cast<int64_t>(d.size()));
  r.Read(30, false);
  EXPECT_EQ(r.Read(7, false), 0x5B);
  EXPECT_EQ(r.Bits_Leidos() % 32, 5);
  TBitWriter w;
  w.Write_VarLen(5);
  w.Write_VarLen(0x7FFF);
  EXPECT_FALSE(w.Write_VarLen(0x8000));
  w.Write_Delta(10, 11);
  w.Write_Delta(10, 9);
  w.Write_Delta(10, -2000);
  w.Write_Delta(10, 0xABCDEF);
  auto b = w.Words();
  TBitReader rv(b.data(), static_cast<int64_t>(b.size()));
  EXPECT_EQ(rv.Read_VarLen(), 5);
  EXPECT_EQ(rv.Read_VarLen(), 0x7FFF);
  EXPECT_EQ(rv.Read_Delta(10), 11);
  EXPECT_EQ(rv.Read_Delta(10), 9);
  EXPECT_EQ(rv.Read_Delta(10), -2000);
  EXPECT_EQ(rv.Read_Delta(10), 0xABCDEF);
}

// Header: algorithm, W - 1, base width present, B - 1.
TEST(IntegerSeriesTest, HandMadeSeries) {
  std::vector<int32_t> v;
  // A series of count 0 reads nothing at all.
  int64_t bits = -1;
  auto vacia = Campos({{0xFFFFFFFF, 32}});
  EXPECT_EQ(Decodifica(vacia, 0, false, v, &bits), "");
  EXPECT_EQ(bits, 0);

  // Algorithm 7, B = 3, field 5.
  EXPECT_EQ(Decodifica(Campos({{7, 3}, {0, 5}, {1, 1}, {2, 5}, {5, 3}}), 4, false, v), "");
  EXPECT_EQ(v, (std::vector<int32_t>{5, 5, 5, 5}));

  // Algorithm 0: base -3 (signed, B = 4), fields of W = 3.
  EXPECT_EQ(Decodifica(Campos({{0, 3}, {2, 5}, {1, 1}, {3, 5}, {0xD, 4}, {0, 3}, {7, 3}, {2, 3}}), 3, true, v),
            "");
  EXPECT_EQ(v, (std::vector<int32_t>{-3, -4, -1}));

  // Algorithm 1 without escape: every delta W bits, signed deltas.
  EXPECT_EQ(Decodifica(Campos({{1, 3}, {2, 5}, {0, 1}, {1, 1}, {0, 1}, {4, 3}, {1, 3}, {7, 3}}), 3, false, v), "");
  EXPECT_EQ(v, (std::vector<int32_t>{4, 5, 4}));
  // With escape present and escape width 0, a 0 selector adds 0.
  EXPECT_EQ(Decodifica(Campos({{1, 3}, {2, 5}, {0, 1}, {0, 1}, {1, 1}, {0, 6}, {4, 3}, {1, 1}, {2, 3}, {0, 1}}), 3,
                       false, v),
            "");
  EXPECT_EQ(v, (std::vector<int32_t>{4, 6, 6}));

  // Algorithm 2: runs of 3 + 5 for 8 values are accepted; 3 + 6 are malformed.
  auto runs = [](uint32_t segundo) {
    return Campos({{2, 3}, {3, 5}, {0, 1}, {0, 4}, {1, 1}, {2, 3}, {9, 4}, {1, 1}, {segundo, 3}, {2, 4}});
  };
  EXPECT_EQ(Decodifica(runs(4), 8, false, v), "");
  EXPECT_EQ(v, (std::vector<int32_t>{9, 9, 9, 2, 2, 2, 2, 2}));
  EXPECT_EQ(Decodifica(runs(5), 8, false, v), "Serie mal formateada");

  // Algorithm 4, W = 3, unsigned deltas: 7 is the escape, replaced by a 5-bit field.
  EXPECT_EQ(Decodifica(Campos({{4, 3}, {2, 5}, {0, 1}, {0, 1}, {1, 1}, {5, 6}, {1, 3}, {2, 3}, {7, 3}, {20, 5}}), 3,
                       false, v),
            "");
  EXPECT_EQ(v, (std::vector<int32_t>{1, 3, 23}));

  // Algorithm 5 with A = 4 (low 0, high 3): codes after the first symbol of 3, 3, 3 and 4 bits.
  int64_t b5 = 0;
  auto d5 = Campos({{5, 3}, {1, 5}, {1, 1}, {1, 5}, {0, 2}, {3, 2}, {1, 2}, {2, 3}, {4, 3}, {3, 3}, {7, 4}});
  EXPECT_EQ(Decodifica(d5, 7, false, v, &b5), "");
  // 1, 2, (1 2), 3, then the next free code: (3 3).
  EXPECT_EQ(v, (std::vector<int32_t>{1, 2, 1, 2, 3, 3, 3}));
  EXPECT_EQ(b5, 3 + 5 + 1 + 5 + 2 + 2 + 2 + 3 + 3 + 3 + 4);
  // A code beyond the next free code.
  EXPECT_EQ(Decodifica(Campos({{5, 3}, {1, 5}, {1, 1}, {1, 5}, {0, 2}, {3, 2}, {1, 2}, {5, 3}}), 3, false, v),
            "Codigo invalido");

  EXPECT_EQ(Decodifica(Campos({{6, 3}, {0, 5}, {0, 1}}), 2, false, v), "Undefined algorithm");
}

TEST(IntegerSeriesTest, DictionaryStringsAreBounded) {
  // The code that equals the next free code doubles the previous string each time it is repeated
  // by entries: 0, then codes 1, 2, 3 ... build runs of 0 longer than 500.
  TBitWriter w;
  w.Write(5, 3);
  w.Write(0, 5);
  w.Write(0, 1);
  w.Write(0, 1);
  w.Write(0, 1);
  w.Write(0, 1);
  int64_t libre = 1;
  for (int k = 0; k < 510; ++k) {
    w.Write(static_cast<uint32_t>(libre), Bits_Sin_Signo(static_cast<uint64_t>(libre + 1)));
    ++libre;
  }
  std::vector<int32_t> v;
  EXPECT_EQ(Decodifica(w.Words(), 200000, false, v), "Algo 5 Buffer Overflow");
}

bool Abarca_Casi_32_Bits(std::vector<int32_t> const& c, bool sg) {
  int64_t bajo = INT64_MAX;
  int64_t alto = INT64_MIN;
  for (int32_t x : c) {
    int64_t const v = sg ? int64_t{x} : int64_t{static_cast<uint32_t>(x)};
    bajo = std::min(bajo, v);
    alto = std::max(alto, v);
  }
  return alto - bajo > (int64_t{1} << 30);
}

TEST(IntegerSeriesTest, EveryAlgorithmRoundTripsRandomSeries) {
  std::mt19937 gen(7);
  std::vector<std::vector<int32_t>> casos = {{0}, {-5}, {INT32_MIN, INT32_MAX, 0, -1}, {3, 3, 3, 3, 3, 3, 3, 3, 3}};
  for (int k = 0; k < 40; ++k) {
    std::vector<int32_t> c(1 + gen() % 700);
    int const forma = k % 4;
    for (size_t i = 0; i < c.size(); ++i) {
      switch (forma) {
        case 0: c[i] = static_cast<int32_t>(gen() % 16); break;
        case 1: c[i] = static_cast<int32_t>(gen()); break;
        case 2: c[i] = (i > 0 && gen() % 3 != 0) ? c[i - 1] : static_cast<int32_t>(gen() % 2000) - 1000; break;
        default: c[i] = static_cast<int32_t>(i * 3 + gen() % (i % 17 == 0 ? 100000 : 4)); break;
      }
    }
    casos.push_back(c);
  }
  std::vector<int32_t> cero(5000, 0);
  casos.push_back(cero);
  for (auto const& c : casos) {
    for (bool sg : {false, true}) {
      for (int alg : {0, 1, 2, 3, 4, 5}) {
        TBitWriter w;
        if (!Encode_Integer_Series(w, c, sg, alg)) {
          // Only a dictionary over nearly the whole 32-bit range is refused.
          EXPECT_EQ(alg, 5);
          EXPECT_TRUE(Abarca_Casi_32_Bits(c, sg));
          continue;
        }
        std::vector<int32_t> v;
        int64_t bits = 0;
        ASSERT_EQ(Decodifica(w.Words(), static_cast<int32_t>(c.size()), sg, v, &bits), "")
            << "algorithm " << alg << " signed " << sg << " count " << c.size();
        EXPECT_EQ(v, c) << "algorithm " << alg << " signed " << sg;
        EXPECT_EQ(bits, w.Bits()) << "algorithm " << alg;
      }
    }
  }
  TBitWriter w;
  EXPECT_FALSE(Encode_Integer_Series(w, {1, 2}, false, 7));
  EXPECT_FALSE(Encode_Integer_Series(w, {1, 2}, false, 6));
  EXPECT_TRUE(Encode_Integer_Series(w, {-9, -9}, true, 7));
  std::vector<int32_t> v;
  EXPECT_EQ(Decodifica(w.Words(), 2, true, v), "");
  EXPECT_EQ(v, (std::vector<int32_t>{-9, -9}));
}

}  // namespace
