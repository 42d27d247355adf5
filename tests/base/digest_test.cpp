/*
 * Checks MD5 and CRC-32 digests against independent answers: known vectors, the md5sum program and
 * zlib. The first tests hash buffers in memory, whole and in pieces. The fixture tests start from
 * a fresh file of 10000 reproducible bytes and take the file methods through generating, adding
 * and checking. Adding changes the file on disk, so a check in the same test depends on the add
 * before it. Expected file digests come from writing the equivalent bytes to a second file and
 * running md5sum on that.
 */
#include "engine/base/digest.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "engine/base/monitor_proc.h"
#include "engine/base/string_nom_fitx.h"
#include "platform/file_system.h"
#include "tests/support/nombre_fitx.h"
#include "tests/support/test_env.h"

namespace {

using quorv_test::ReadFileBytes;
using quorv_test::WriteFileBytes;

using quorv_test::Nombre;

// The buffer holds two hex digits and the terminator. The bytes must be unsigned: a negative char
// would be widened to something like ffffffe9 and cut to "ff".
std::string Hex(const unsigned char* d, size_t n) {
  std::string s;
  char b[3];
  for (size_t i = 0; i < n; ++i) {
    std::snprintf(b, sizeof(b), "%02x", d[i]);
    s += b;
  }
  return s;
}

// Takes 16 bytes by pointer rather than by text length, because a digest may contain a zero byte.
// The string must hold at least that many.
std::string Hex(const DString& d) { return Hex(reinterpret_cast<const unsigned char*>(d.c_str()), 16); }

// Gives the same bytes for the same n, so a failure can be repeated. Each byte is bits 13 to 20 of
// the product: i = 1 gives 2654435761 >> 13 = 324027, whose low byte is 0xBB.
std::string Datos(size_t n) {
  std::string s(n, '\0');
  for (size_t i = 0; i < n; ++i) s[i] = static_cast<char>((i * 2654435761u) >> 13);
  return s;
}

// md5sum's digest of a file.
std::string Md5sum(const std::string& ruta) {
  std::string salida = ruta + ".md5";
  EXPECT_EQ(quorv_test::RunCommand("md5sum '" + ruta + "' > '" + salida + "'"), 0);
  // md5sum prints the 32 hex digits first and the file name after them.
  return ReadFileBytes(salida).substr(0, 32);
}

TEST(MD5, DigestsOfRfc1321) {
  struct Caso {
    const char* texto;
    const char* digest;
  };
  // The test suite of RFC 1321, appendix A.5.
  const Caso casos[] = {
      {"", "d41d8cd98f00b204e9800998ecf8427e"},
      {"a", "0cc175b9c0f1b6a831c399e269772661"},
      {"abc", "900150983cd24fb0d6963f7d28e17f72"},
      {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
      {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
      {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", "d174ab98d277d9f5a5611c2c9f419d9f"},
      {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
       "57edf4a22be3c955ac49da2e2107b67a"},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.texto);
    unsigned char d[kMD5DigestBytes];
    // A length of -1 has the text measured up to its terminator, so it must give the same digest
    // as the explicit length below.
    MD5_Digest(c.texto, -1, d);
    EXPECT_EQ(Hex(d, 16), c.digest);
    MD5_Digest(c.texto, static_cast<int64_t>(std::strlen(c.texto)), d);
    EXPECT_EQ(Hex(d, 16), c.digest);
  }
  unsigned char d[kMD5DigestBytes];
  // Zero is a real length, not a request to measure: "abc" with length 0 has the digest of the
  // empty message.
  MD5_Digest("abc", 0, d);
  EXPECT_EQ(Hex(d, 16), "d41d8cd98f00b204e9800998ecf8427e");
}

TEST(MD5, FeedingInPiecesGivesTheDigestOfTheWhole) {
  std::string datos = Datos(1000);
  unsigned char entero[kMD5DigestBytes];
  MD5_Digest(datos.data(), static_cast<int64_t>(datos.size()), entero);
  // MD5 works in blocks of 64 bytes, so these sizes leave a partly filled block at different
  // offsets, fill it exactly or run past it.
  for (size_t trozo : {1u, 3u, 55u, 56u, 63u, 64u, 65u, 128u, 999u}) {
    SCOPED_TRACE(trozo);
    TMD5Context c;
    MD5_Init(&c);
    for (size_t i = 0; i < datos.size(); i += trozo) {
      // The last piece is cut to what is left: with pieces of 3, the one at 999 has a single byte.
      MD5_Update(&c, datos.data() + i, static_cast<int64_t>(std::min(trozo, datos.size() - i)));
    }
    // The counter holds bytes, not bits, and has to be read before MD5_Final clears the context.
    EXPECT_EQ(c.count[0], 1000u);
    unsigned char d[kMD5DigestBytes];
    MD5_Final(d, &c);
    EXPECT_EQ(Hex(d, 16), Hex(entero, 16));
    EXPECT_EQ(c.state[0], 0u) << "the context is cleared";
  }
}

class Digest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A fatal assertion in SetUp keeps the test body from running, so a missing md5sum shows as
    // itself and not as wrong digests.
    ASSERT_TRUE(quorv_test::HaveProgram("md5sum"));
    dir_ = quorv_test::NewTempSubdir("digest");
    ruta_ = dir_ + "/datos.bin";
    datos_ = Datos(10000);
    ASSERT_TRUE(WriteFileBytes(ruta_, datos_));
  }
  std::string dir_;
  std::string ruta_;
  std::string datos_;
};

TEST_F(Digest, Md5OfAFileEqualsMd5sumWithAndWithoutPrefix) {
  DString digest;
  ASSERT_TRUE(Nombre(ruta_).FileMd5(digest, "", FileCheck_Generate));
  EXPECT_EQ(Hex(digest), Md5sum(ruta_));

  ASSERT_TRUE(Nombre(ruta_).FileMd5(digest, "clave", FileCheck_Generate));
  // The prefix is hashed ahead of the file's bytes, so the peer is a file that begins with it.
  ASSERT_TRUE(WriteFileBytes(dir_ + "/con_prefijo.bin", "clave" + datos_));
  EXPECT_EQ(Hex(digest), Md5sum(dir_ + "/con_prefijo.bin"));

  // A range of the file.
  ASSERT_TRUE(Nombre(ruta_).FileMd5(digest, nullptr, FileCheck_Generate, 100, 5000));
  // The end of a range is exclusive: 100 to 5000 covers 4900 bytes.
  ASSERT_TRUE(WriteFileBytes(dir_ + "/rango.bin", datos_.substr(100, 4900)));
  EXPECT_EQ(Hex(digest), Md5sum(dir_ + "/rango.bin"));
}

TEST_F(Digest, Md5AddedToAFileChecksUntilAByteChanges) {
  DString digest;
  ASSERT_TRUE(Nombre(ruta_).FileMd5(digest, "p", FileCheck_Add));
  std::string con = ReadFileBytes(ruta_);
  // The digest is appended as 16 raw bytes, not as hex text.
  ASSERT_EQ(con.size(), datos_.size() + 16);
  EXPECT_EQ(con.substr(0, datos_.size()), datos_);
  EXPECT_EQ(Hex(reinterpret_cast<const unsigned char*>(con.data() + datos_.size()), 16), Hex(digest));
  EXPECT_TRUE(Nombre(ruta_).FileMd5(digest, "p", FileCheck_Check));
  EXPECT_FALSE(Nombre(ruta_).FileMd5(digest, "q", FileCheck_Check)) << "another prefix, another digest";
  // Flips one bit inside the data and leaves the stored digest as it was.
  con[1234] ^= 1;
  ASSERT_TRUE(WriteFileBytes(ruta_, con));
  EXPECT_FALSE(Nombre(ruta_).FileMd5(digest, "p", FileCheck_Check));
}

TEST_F(Digest, BadRangesAndMissingFilesFail) {
  DString digest;
  struct Caso {
    FileCheckAction accion;
    int64_t inicio;
    int64_t fin;
  };
  // The rows hold an end before its start, a negative start and ends past the 10000 bytes.
  // Starting at 9990 leaves 10 bytes, fewer than an MD5 digest takes.
  const Caso casos[] = {
      {FileCheck_Generate, 10, 5}, {FileCheck_Generate, -1, 5}, {FileCheck_Generate, 0, 10001},
      {FileCheck_Check, 0, 10001}, {FileCheck_Add, 0, 20000},  {FileCheck_Check, 9990, -1},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.inicio);
    EXPECT_FALSE(Nombre(ruta_).FileMd5(digest, "", c.accion, c.inicio, c.fin));
    uint32_t crc = 0;
    EXPECT_FALSE(Nombre(ruta_).FileCrc32(crc, c.accion, nullptr, c.inicio, c.fin));
  }
  EXPECT_EQ(ReadFileBytes(ruta_), datos_) << "a refused add writes nothing";

  std::string falta = dir_ + "/falta.bin";
  EXPECT_FALSE(Nombre(falta).FileMd5(digest, "", FileCheck_Add));
  uint32_t crc = 0;
  EXPECT_FALSE(Nombre(falta).FileCrc32(crc, FileCheck_Add));
  EXPECT_FALSE(std::filesystem::exists(falta)) << "adding a digest must not create the file";
  EXPECT_FALSE(Nombre(falta).FileMd5(digest, "", FileCheck_Generate));
}

TEST_F(Digest, Crc32EqualsZlibAndIsAddedAndChecked) {
  uint32_t crc = 0;
  ASSERT_TRUE(Nombre(ruta_).FileCrc32(crc, FileCheck_Generate));
  EXPECT_EQ(crc, static_cast<uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(datos_.data()),
                                             static_cast<uInt>(datos_.size()))));
  // An empty range is valid, unlike an end before its start, and the CRC of no bytes is 0.
  ASSERT_TRUE(Nombre(ruta_).FileCrc32(crc, FileCheck_Generate, nullptr, 7, 7));
  EXPECT_EQ(crc, 0u);

  TMonitorProc monitor;
  ASSERT_TRUE(Nombre(ruta_).FileCrc32(crc, FileCheck_Add, &monitor));
  // Progress counts the bytes read for the checksum, without the four that are appended.
  EXPECT_EQ(monitor.GetTotal(), 10000);
  EXPECT_EQ(monitor.GetNpasos(), 10000);
  EXPECT_STREQ(monitor.Texto_Proceso(false).c_str(), "") << "the monitor's texts are emptied at the end";
  std::string con = ReadFileBytes(ruta_);
  ASSERT_EQ(con.size(), 10004u);
  uint32_t guardado = 0;
  // The checksum is stored low byte first, so it is rebuilt from offset 10003 down to 10000: bytes
  // 78 56 34 12 give 0x12345678. The unsigned cast keeps a high byte from setting the upper bits.
  for (int i = 3; i >= 0; --i) guardado = (guardado << 8) | static_cast<unsigned char>(con[10000 + i]);
  EXPECT_EQ(guardado, crc);
  EXPECT_TRUE(Nombre(ruta_).FileCrc32(crc, FileCheck_Check));
  con[0] ^= 0x80;
  ASSERT_TRUE(WriteFileBytes(ruta_, con));
  EXPECT_FALSE(Nombre(ruta_).FileCrc32(crc, FileCheck_Check));
}

}  // namespace
