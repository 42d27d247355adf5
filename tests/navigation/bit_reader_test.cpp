/*
 * Checks TBitReader on small buffers whose answers can be worked out by hand: plain and
 * sign-extended fields, reads across a 32-bit word boundary, reads past the end, and two compound
 * encodings. The first tests spell out their bytes, while the last packs its own with Empaqueta,
 * lowest bit first as the reader takes them. A reader moves on with every read, so the order of
 * the expectations matters.
 */
#include "engine/navigation/bit_reader.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <utility>
#include <vector>

namespace {

TEST(BitReaderTest, FieldsComeLeastSignificantFirstAcrossWords) {
  // Words 0x89ABCDEF and 0x01234567, little-endian.
  uint8_t datos[8] = {0xEF, 0xCD, 0xAB, 0x89, 0x67, 0x45, 0x23, 0x01};
  TBitReader r(datos, 8);
  EXPECT_EQ(r.Read(4, false), 0xF);
  EXPECT_EQ(r.Read(0, false), 0);
  EXPECT_EQ(r.Read(8, false), 0xDE);
  EXPECT_EQ(r.Read(16, false), 0x9ABC);
  // Four bits from the first word's top, four from the next word's bottom.
  EXPECT_EQ(r.Read(8, false), 0x78);
  EXPECT_EQ(r.Read(28, false), 0x0123456);
  EXPECT_FALSE(r.Agotado());
  EXPECT_EQ(r.Bits_Leidos(), 64);
}

TEST(BitReaderTest, SignedFieldsAreSignExtended) {
  uint8_t datos[4] = {0x10, 0, 0, 0x80};
  TBitReader r(datos, 4);
  EXPECT_EQ(r.Read(5, true), -16);
  TBitReader s(datos, 4);
  EXPECT_EQ(s.Read(5, false), 16);
  TBitReader t(datos, 4);
  EXPECT_EQ(t.Read(32, true), static_cast<int32_t>(0x80000010u));
}

TEST(BitReaderTest, TheEndIsNeverReadPast) {
  uint8_t datos[5] = {0xFF, 0xFF, 0xFF, 0xFF, 0x0F};
  TBitReader r(datos, 5);
  EXPECT_EQ(r.Read(32, false), -1);
  // The last word is padded with zeros; bits beyond the fifth byte are 0 and exhaust the reader.
  EXPECT_EQ(r.Read(4, false), 0xF);
  EXPECT_FALSE(r.Agotado());
  // 36 of the 40 bits are gone, so these eight are the fifth byte's empty upper half and four bits
  // past the end.
  EXPECT_EQ(r.Read(8, false), 0);
  EXPECT_TRUE(r.Agotado());
  TBitReader vacio(nullptr, 10);
  EXPECT_EQ(vacio.Read(3, false), 0);
  EXPECT_TRUE(vacio.Agotado());
}

// Fields (value, width) packed least significant bit first.
std::vector<uint8_t> Empaqueta(std::initializer_list<std::pair<uint32_t, int>> campos) {
  std::vector<uint8_t> bytes;
  int bit = 0;
  for (auto const& c : campos) {
    for (int i = 0; i < c.second; ++i, ++bit) {
      if (bit % 8 == 0) bytes.push_back(0);
      if ((c.first >> i) & 1u) bytes.back() |= static_cast<uint8_t>(1u << (bit % 8));
    }
  }
  return bytes;
}

TEST(BitReaderTest, VarLenAndDelta) {
  // The nibble 5 is itself the value, while the nibble 9 gives the width of the field after it,
  // here 0x1A5.
  auto v = Empaqueta({{5, 4}, {9, 4}, {0x1A5, 9}});
  TBitReader r(v.data(), static_cast<int64_t>(v.size()));
  EXPECT_EQ(r.Read_VarLen(), 5);
  EXPECT_EQ(r.Read_VarLen(), 0x1A5);
  // A two-bit prefix picks the step from the base 10: 0 adds one, 1 takes one away, 2 adds a
  // signed 12-bit field (0xFFE is -2, giving 8), and 3 replaces the base with a 24-bit value.
  auto d = Empaqueta({{0, 2}, {1, 2}, {2, 2}, {0xFFE, 12}, {3, 2}, {0x123456, 24}});
  TBitReader rd(d.data(), static_cast<int64_t>(d.size()));
  EXPECT_EQ(rd.Read_Delta(10), 11);
  EXPECT_EQ(rd.Read_Delta(10), 9);
  EXPECT_EQ(rd.Read_Delta(10), 8);
  EXPECT_EQ(rd.Read_Delta(10), 0x123456);
  EXPECT_FALSE(rd.Agotado());
}

}  // namespace
