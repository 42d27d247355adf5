/*
 * Checks the decoder of packed 16-bit height tiles, which answers 1 for a good stream and -1 for a
 * bad one. Round trips send random tiles through the make_dem9 tool and back, while hand-made
 * streams reach exact codes and errors. A stream opens with a 2-bit mode and a 5-bit width for the
 * row openings. Each row then has a 3-bit segment code, its first value and, for each segment, a
 * 3-bit predictor, a 4-bit width code and the differences.
 */
#include "engine/maps/elevation/dem9.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "engine/graphics/images/dib_ig.h"
#include "tests/support/test_env.h"

namespace {

// Fields (value, width) packed least significant bit first into little-endian words.
class Bits {
 public:
  // Only the low n bits of v are written, so a negative number goes in as n-bit two's complement:
  // -2 in 2 bits is binary 10. With n = 0 nothing is written, and n may not pass 32. The unused
  // bits of the last byte stay 0. It answers itself, so that fields can be chained in stream
  // order.
  Bits& Put(uint32_t v, int n) {
    for (int i = 0; i < n; ++i, ++bit_) {
      if (bit_ % 8 == 0) bytes.push_back(0);
      if ((v >> i) & 1u) bytes.back() |= static_cast<uint8_t>(1u << (bit_ % 8));
    }
    return *this;
  }
  std::vector<uint8_t> bytes;

 private:
  int bit_ = 0;
};

// Runs the encoder in tools/ on a tile and answers its stream.
std::vector<uint8_t> Codifica(std::vector<int16_t> const& tile, int w, int h, std::string const& opciones) {
  // The counter gives each call a folder of its own, so a tile cannot pick up an older tile's
  // output.
  static int n = 0;
  std::string dir = quorv_test::NewTempSubdir("dem9_" + std::to_string(n++));
  std::string crudo(reinterpret_cast<char const*>(tile.data()), tile.size() * 2);
  EXPECT_TRUE(quorv_test::WriteFileBytes(dir + "/in.raw", crudo));
  std::string herramienta = std::string(QUORV_BIN_DIR) + "/make_dem9";
  int rc = quorv_test::RunCommand(herramienta + " " + dir + "/in.raw " + dir + "/out.dem9 " + std::to_string(w) + " " +
                                  std::to_string(h) + " " + opciones);
  EXPECT_EQ(rc, 0) << herramienta;
  std::string s = quorv_test::ReadFileBytes(dir + "/out.dem9");
  return std::vector<uint8_t>(s.begin(), s.end());
}

// The output is not resized: the caller must give it room for stride x height values, even when
// the height is passed as negative.
int Decodifica(std::vector<uint8_t> const& s, int w, int h, int stride, std::vector<int16_t>& out) {
  return Decode_DEM9(s.data(), static_cast<int64_t>(s.size()), w, h, stride, out.data());
}

// Terrain-like tiles: a smooth surface, noise, cliffs of the whole 16-bit range.
std::vector<int16_t> Tile(int w, int h, uint32_t semilla, int clase) {
  std::mt19937 azar(semilla);
  std::vector<int16_t> t(static_cast<size_t>(w) * h);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      int32_t v = 0;
      switch (clase) {
        // Class 0 changes by a few units per pixel. Class 2 has blocks 5 wide and 3 high that jump
        // by 65535, more than a signed 16-bit difference can hold. Only plain remainders of
        // mt19937 are used, whose sequence the standard fixes, so a seed always gives the same
        // tile.
        case 0: v = 1500 + 3 * x - 2 * y + static_cast<int32_t>(azar() % 7); break;
        case 1: v = static_cast<int32_t>(azar() % 65536) - 32768; break;
        default: v = (x / 5 + y / 3) % 2 == 0 ? -32768 : 32767; break;
      }
      t[static_cast<size_t>(y) * w + x] = static_cast<int16_t>(v);
    }
  }
  return t;
}

TEST(Dem9Test, RandomTilesRoundTripThroughTheEncoder) {
  struct Caso {
    int w, h;
    int clase;
    std::string opciones;
  } casos[] = {{128, 128, 0, ""},          {128, 128, 0, "--seed 1"}, {128, 128, 1, "--seed 2"},
               {128, 128, 2, "--seed 3"},  {64, 64, 0, "--mode 2 --seed 4"}, {40, 56, 1, "--mode 2 --seed 5"},
               {24, 9, 0, "--mode 3 --seed 6"}, {1, 7, 1, "--seed 7"}, {33, 2, 2, "--seed 8"}, {128, 128, 1, ""}};
  for (auto const& c : casos) {
    auto tile = Tile(c.w, c.h, static_cast<uint32_t>(c.w * 31 + c.clase), c.clase);
    auto stream = Codifica(tile, c.w, c.h, c.opciones);
    // The fill of 77 makes a value the decoder did not write show up in the comparison.
    std::vector<int16_t> out(tile.size(), 77);
    EXPECT_EQ(Decodifica(stream, c.w, c.h, c.w, out), 1) << c.w << "x" << c.h << " " << c.opciones;
    EXPECT_TRUE(out == tile) << c.w << "x" << c.h << " " << c.opciones;
    // A negative height is the same tile.
    std::vector<int16_t> neg(tile.size(), 0);
    EXPECT_EQ(Decodifica(stream, c.w, -c.h, c.w, neg), 1);
    EXPECT_TRUE(neg == tile);
  }
}

TEST(Dem9Test, ManyRandomChoicesRoundTrip) {
  for (uint32_t semilla = 100; semilla < 112; ++semilla) {
    // Twelve seeds in a row give each of the three classes four times. The same number seeds the
    // tile and the encoder, so the one printed on failure is enough to repeat it.
    auto tile = Tile(48, 20, semilla, semilla % 3);
    auto stream = Codifica(tile, 48, 20, "--seed " + std::to_string(semilla));
    std::vector<int16_t> out(tile.size());
    ASSERT_EQ(Decodifica(stream, 48, 20, 48, out), 1) << semilla;
    EXPECT_TRUE(out == tile) << semilla;
  }
}

TEST(Dem9Test, AStrideLeavesTheGapAlone) {
  auto tile = Tile(16, 4, 9, 0);
  auto stream = Codifica(tile, 16, 4, "");
  // The tile's heights are all above 1490, so a -5 in the output can only be the fill.
  std::vector<int16_t> out(20 * 4, -5);
  ASSERT_EQ(Decodifica(stream, 16, 4, 20, out), 1);
  for (int y = 0; y < 4; ++y) {
    for (int x = 0; x < 16; ++x) EXPECT_EQ(out[y * 20 + x], tile[y * 16 + x]);
    for (int x = 16; x < 20; ++x) EXPECT_EQ(out[y * 20 + x], -5);
  }
}

TEST(Dem9Test, ModeZeroIsAZeroTileWhateverFollows) {
  // The two lowest bits of 0xFC are 0, the mode, and the rest are ones that would be nonsense if
  // read as fields.
  std::vector<uint8_t> s = {0xFC, 0xFF, 0xFF};
  std::vector<int16_t> out(6 * 3, 9);
  EXPECT_EQ(Decodifica(s, 5, 3, 6, out), 1);
  // The column beyond the width in each row is not the tile's.
  for (int i = 0; i < 18; ++i) EXPECT_EQ(out[i], i % 6 == 5 ? 9 : 0) << i;
}

TEST(Dem9Test, FlatSegmentsRepeatTheFirstValue) {
  Bits b;
  // One segment with width code 0 stores no bits for its differences, so each is 0 and the first
  // value runs on. The whole row of ten values takes 2 + 5 + 3 + 16 + 3 + 4 = 33 bits.
  b.Put(1, 2).Put(0, 5);
  b.Put(0, 3).Put(static_cast<uint32_t>(-1234), 16).Put(0, 3).Put(0, 4);
  std::vector<int16_t> out(10, 0);
  ASSERT_EQ(Decodifica(b.bytes, 10, 1, 10, out), 1);
  for (int16_t v : out) EXPECT_EQ(v, -1234);
}

TEST(Dem9Test, EqualRowsTransposedGiveEqualColumns) {
  int const w = 8;
  std::vector<int16_t> tile(w * w);
  for (int y = 0; y < w; ++y)
    for (int x = 0; x < w; ++x) tile[y * w + x] = static_cast<int16_t>(100 + 10 * x);
  // Encoded as mode 2, the stream holds the transposed square; decoded plainly it is rows, as mode 1.
  auto s = Codifica(tile, w, w, "--mode 2");
  std::vector<int16_t> out(tile.size());
  ASSERT_EQ(Decodifica(s, w, w, w, out), 1);
  EXPECT_TRUE(out == tile);
  // The mode is the two lowest bits of the first byte, so going from 2 to 1 leaves the other
  // fields where they were. The tile must be square for the same rows to fit both ways.
  s[0] = static_cast<uint8_t>((s[0] & ~3) | 1);
  ASSERT_EQ(Decodifica(s, w, w, w, out), 1);
  for (int y = 0; y < w; ++y)
    for (int x = 0; x < w; ++x) EXPECT_EQ(out[y * w + x], 100 + 10 * y);
}

TEST(Dem9Test, EightSegmentsOf16Columns) {
  // Row 0: first value 50, eight segments of predictor 0 with 2-bit differences: segment s adds s - 1
  // (within -2..1) at each column; segment 0 covers columns 1 to 15.
  Bits b;
  // Segment code 3 means 2^3 = 8 segments, and 128 / 8 gives 16 columns to each.
  b.Put(1, 2).Put(0, 5).Put(3, 3).Put(50, 16);
  std::vector<int16_t> esperado(128);
  esperado[0] = 50;
  for (int s = 0; s < 8; ++s) {
    b.Put(0, 3).Put(1, 4);
    // The difference runs through -2, -1, 0 and 1, the whole range of 2 signed bits, and then
    // again. From 50, segment 0 goes down to 20 at column 15, segment 1 to 4 at column 31, segment
    // 2 stays at 4 and segment 3 climbs back to 20.
    int d = s % 4 - 2;
    for (int x = s == 0 ? 1 : 16 * s; x < 16 * s + 16; ++x) {
      b.Put(static_cast<uint32_t>(d), 2);
      esperado[x] = static_cast<int16_t>(esperado[x - 1] + d);
    }
  }
  std::vector<int16_t> out(128);
  ASSERT_EQ(Decodifica(b.bytes, 128, 1, 128, out), 1);
  EXPECT_TRUE(out == esperado);
  // A byte short: the stream does not hold the tile.
  b.bytes.pop_back();
  // The stream has 7 + 3 + 16 + 8 x 7 + 127 x 2 = 336 bits, exactly 42 bytes, so the byte taken
  // away held four differences and no padding.
  EXPECT_EQ(Decodifica(b.bytes, 128, 1, 128, out), -1);
}

TEST(Dem9Test, PredictorsAndWidthSixteen) {
  // Row 0 with predictors 0 and 1 (the slope), row 1 with predictor 2 (the mean of left and above)
  // and a 16-bit segment of predictor 3, which holds the values themselves.
  Bits b;
  // The 5-bit field is the width of the difference that opens each row after the first, against
  // the first value of the row above: 3 bits here, used at the start of row 1.
  b.Put(1, 2).Put(3, 5);
  b.Put(1, 3).Put(10, 16);
  b.Put(0, 3).Put(2, 4).Put(2, 3);  // column 1: 10 + 2
  b.Put(1, 3).Put(0, 4);            // columns 2 and 3 follow the slope: 14, 16
  b.Put(1, 3).Put(1, 3);            // row 1: two segments, first value 10 + 1
  b.Put(2, 3).Put(2, 4).Put(1, 3);  // column 1: ((11 + 12) >> 1) + 1
  // Width code 15 means 16 bits, just as 1 means 2 and 2 means 3 above. The values are taken as
  // they stand: adding the 14 above to the first would give -29986.
  b.Put(3, 3).Put(15, 4).Put(static_cast<uint32_t>(-30000), 16).Put(static_cast<uint32_t>(-7), 16);
  std::vector<int16_t> out(8);
  ASSERT_EQ(Decodifica(b.bytes, 4, 2, 4, out), 1);
  std::vector<int16_t> esperado = {10, 12, 14, 16, 11, 12, -30000, -7};
  EXPECT_TRUE(out == esperado);
}

TEST(Dem9Test, MalformedStreamsAnswerMinusOne) {
  // A segment code of 5 in row 7 stops there: rows 0 to 6 are decoded, the rest stays as it was.
  Bits b;
  b.Put(1, 2).Put(0, 5);
  // Only row 0 has its first value in 16 bits. The 5-bit field is 0, so later rows store no
  // opening difference, Put with width 0 writes nothing and the 20 is carried down.
  for (int r = 0; r < 7; ++r) b.Put(0, 3).Put(static_cast<uint32_t>(r == 0 ? 20 : 0), r == 0 ? 16 : 0).Put(0, 3).Put(0, 4);
  b.Put(5, 3);
  // These spare bits make sure that the bad code stops the decoder, and not the end of the stream.
  b.Put(0, 32);
  std::vector<int16_t> out(4 * 9, 99);
  EXPECT_EQ(Decodifica(b.bytes, 4, 9, 4, out), -1);
  for (int i = 0; i < 7 * 4; ++i) EXPECT_EQ(out[i], 20);
  for (int i = 7 * 4; i < 9 * 4; ++i) EXPECT_EQ(out[i], 99);

  // The first cases share a valid opening and spoil one thing each. Predictors 2 and 3 need a row
  // above, so row 0 cannot use them. The transposing mode is refused for a height below the width
  // and for a stride other than the width. The cut stream has 20 bits, 24 with the padding of its
  // last byte, where the first value ends at bit 26.
  struct Caso {
    char const* que;
    std::vector<std::pair<uint32_t, int>> campos;
    int w, h, stride;
  } casos[] = {
      {"predictor 5", {{1, 2}, {0, 5}, {0, 3}, {7, 16}, {5, 3}, {0, 4}}, 3, 1, 3},
      {"above in row 0", {{1, 2}, {0, 5}, {0, 3}, {7, 16}, {3, 3}, {0, 4}}, 3, 1, 3},
      {"average in row 0", {{1, 2}, {0, 5}, {0, 3}, {7, 16}, {2, 3}, {0, 4}}, 3, 1, 3},
      {"transpose below the width", {{2, 2}, {0, 5}, {0, 3}, {7, 16}, {0, 3}, {0, 4}}, 3, 2, 3},
      {"transpose with a stride", {{2, 2}, {0, 5}, {0, 3}, {7, 16}, {0, 3}, {0, 4}}, 3, 3, 4},
      {"stride below the width", {{1, 2}, {0, 5}, {0, 3}, {7, 16}, {0, 3}, {0, 4}}, 3, 1, 2},
      {"width 0", {{1, 2}, {0, 5}}, 0, 1, 0},
      {"cut in the first value", {{1, 2}, {0, 5}, {0, 3}, {7, 10}}, 3, 1, 3},
      {"nothing", {}, 3, 1, 3},
  };
  for (auto const& c : casos) {
    Bits s;
    for (auto const& f : c.campos) s.Put(f.first, f.second);
    std::vector<int16_t> salida(static_cast<size_t>(std::max(c.stride, 1)) * 4, 0);
    // For the empty stream the data pointer may be null, with a size of 0.
    EXPECT_EQ(Decode_DEM9(s.bytes.data(), static_cast<int64_t>(s.bytes.size()), c.w, c.h, c.stride, salida.data()), -1)
        << c.que;
  }
}

TEST(Dem9Test, LeftOverColumnsRepeatTheLastValue) {
  // Width 10 in 4 segments of 2 columns: columns 8 and 9 are not stored.
  std::vector<int16_t> tile = {5, 6, 7, 8, 9, 10, 11, 12, 12, 12};
  // Four segments of 10 / 4 = 2 columns cover columns 0 to 7. The last two take the value of
  // column 7, so the tile has to end in three equal values to come back whole.
  auto s = Codifica(tile, 10, 1, "--segments 2");
  std::vector<int16_t> out(10);
  ASSERT_EQ(Decodifica(s, 10, 1, 10, out), 1);
  EXPECT_TRUE(out == tile);
}

TEST(Dem9Test, IntoA16BitBitmap) {
  auto tile = Tile(128, 128, 3, 0);
  auto s = Codifica(tile, 128, 128, "");
  TDibIG dib;
  ASSERT_TRUE(dib.Crea(128, -128, 16));
  ASSERT_EQ(Decode_DEM9_Into(s.data(), static_cast<int64_t>(s.size()), dib), 1);
  // The pixel is cast back to 16 signed bits before it is compared with a height. The far corner
  // and a point with x and y different would both show rows in the wrong order, and the second
  // also swapped axes.
  EXPECT_EQ(static_cast<int16_t>(dib.GetPixelIndex(127, 127)), tile[128 * 128 - 1]);
  EXPECT_EQ(static_cast<int16_t>(dib.GetPixelIndex(5, 3)), tile[3 * 128 + 5]);
  TDibIG d24;
  ASSERT_TRUE(d24.Crea(128, 128, 24));
  // A bitmap of another depth, or one that was never created, is refused with the same -1 as a bad
  // stream.
  EXPECT_EQ(Decode_DEM9_Into(s.data(), static_cast<int64_t>(s.size()), d24), -1);
  TDibIG vacio;
  EXPECT_EQ(Decode_DEM9_Into(s.data(), static_cast<int64_t>(s.size()), vacio), -1);
}

}  // namespace
