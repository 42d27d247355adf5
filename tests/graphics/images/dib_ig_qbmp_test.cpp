/*
 * Saves images as QBMP, reads them back and checks both the pixels and the bytes on disk. The
 * fixture's Guarda and Lee wrap the stream calls of TDibIG, and Imagen builds the usual 16-bit
 * test picture. Several tests look at fixed offsets: version at 20, width at 22, alpha bits at 34
 * and, without a comment, pixel size at 42, packed size at 46 and packed data from 50. Python's
 * zlib serves as a second reader, and altered copies of one good file show what the reader
 * refuses.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <string>

#include "engine/base/fichero_zkv.h"
#include "engine/base/fichero_zkv_base.h"
#include "engine/graphics/images/dib_ig.h"
#include "engine/graphics/images/dib_ig_format.h"
#include "tests/support/nombre_fitx.h"
#include "tests/support/test_env.h"

namespace {

using quorv_test::Nombre;
using quorv_test::ReadFileBytes;
using quorv_test::WriteFileBytes;

class QbmpTest : public ::testing::Test {
 protected:
  void SetUp() override { dir_ = quorv_test::NewTempSubdir("qbmp_" + std::to_string(++n_)); }
  std::string Ruta(std::string const& f) const { return dir_ + "/" + f; }

  // Returns true only if both the saving and the closing succeed. The error text is dropped.
  bool Guarda(TDibIG const& dib, std::string const& f, DString const* comentario) {
    TFicheroZKV fichero;
    if (!fichero.Abre(Nombre(Ruta(f)), FZKV_WRITE | FZKV_BINARY)) return false;
    DString error;
    bool ok = dib.Guarda_QBMP(fichero, error, comentario);
    // Cierra comes first in the condition so that it runs even after a failed save; with ok first,
    // the short circuit would skip it.
    return fichero.Cierra() && ok;
  }
  // comentario may be null when the caller does not want the comment.
  bool Lee(TDibIG& dib, std::string const& f, DString* comentario) {
    TFicheroZKV fichero;
    if (!fichero.Abre(Nombre(Ruta(f)), FZKV_READ | FZKV_BINARY)) return false;
    DString error;
    return dib.Lee_QBMP(fichero, error, comentario);
  }
  // A 16-bit image of 13 x -5 with a pattern, and an alpha plane when asked.
  static void Imagen(TDibIG& dib, bool con_alpha) {
    // A fatal assertion in this helper leaves only the helper; the calling test goes on. Thirteen
    // 16-bit pixels take 26 bytes, not a multiple of 4, so row padding is part of the test.
    ASSERT_TRUE(dib.Crea(13, -5, 16));
    if (con_alpha) {
      ASSERT_TRUE(dib.CreaAlphaBuffer());
    }
    for (int y = 0; y < 5; ++y)
      for (int x = 0; x < 13; ++x) dib.SetPixel(x, y, TColorIG(20 * x, 40 * y, 7), con_alpha ? (x * y) % 256 : -1);
  }

  std::string dir_;
  static int n_;
};
int QbmpTest::n_ = 0;

// Copies the four bytes because the offset need not be aligned for an int32_t. The caller must
// make sure that en + 4 lies within the string.
int32_t I32(std::string const& s, size_t en) {
  int32_t v;
  std::memcpy(&v, s.data() + en, 4);
  return v;
}

TEST_F(QbmpTest, RoundTripsWithAndWithoutComment) {
  TDibIG dib;
  Imagen(dib, true);
  DString comentario("made by the tests");
  ASSERT_TRUE(Guarda(dib, "a.qbmp", &comentario));
  TDibIG leido;
  // Starts with other text, to show that reading replaces it.
  DString vuelto("old");
  ASSERT_TRUE(Lee(leido, "a.qbmp", &vuelto));
  EXPECT_STREQ(vuelto.c_str(), "made by the tests");
  EXPECT_EQ(leido.Width(), 13);
  EXPECT_EQ(leido.Height(), -5);
  EXPECT_EQ(leido.GetPixelFormat(), 565);
  ASSERT_TRUE(leido.Tiene_AlphaBuffer());
  EXPECT_EQ(std::memcmp(leido.GetBits(), dib.GetBits(), static_cast<size_t>(dib.BitsSize())), 0);
  // Alpha has one byte for each two-byte pixel, padding included, hence half the size of the
  // pixels.
  EXPECT_EQ(std::memcmp(leido.GetAlphaBits(), dib.GetAlphaBits(), static_cast<size_t>(dib.BitsSize() / 2)), 0);

  // An empty comment is stored as its zero alone.
  DString vacio("");
  ASSERT_TRUE(Guarda(dib, "b.qbmp", &vacio));
  std::string b = ReadFileBytes(Ruta("b.qbmp"));
  int16_t version;
  std::memcpy(&version, b.data() + 20, 2);
  EXPECT_EQ(version, 2);
  // With a comment, offset 42 holds its length, and the length counts the closing zero: 1 for an
  // empty text.
  EXPECT_EQ(I32(b, 42), 1);
  EXPECT_EQ(b.back(), '\0');
  DString otro("x");
  ASSERT_TRUE(Lee(leido, "b.qbmp", &otro));
  EXPECT_STREQ(otro.c_str(), "");

  // Version 1 has no comment: a passed one stays as it was.
  ASSERT_TRUE(Guarda(dib, "c.qbmp", nullptr));
  std::string c = ReadFileBytes(Ruta("c.qbmp"));
  std::memcpy(&version, c.data() + 20, 2);
  // The version depends on whether a comment pointer was passed: null writes version 1, and an
  // empty comment still writes version 2.
  EXPECT_EQ(version, 1);
  DString sigue("unchanged");
  ASSERT_TRUE(Lee(leido, "c.qbmp", &sigue));
  EXPECT_STREQ(sigue.c_str(), "unchanged");
}

TEST_F(QbmpTest, AlphaPlanesOfZerosAndOpaqueImages) {
  TDibIG dib;
  Imagen(dib, true);
  std::memset(dib.GetAlphaBits(), 0, static_cast<size_t>(dib.BitsSize() / 2));
  ASSERT_TRUE(Guarda(dib, "ceros.qbmp", nullptr));
  // The header still announces 8 alpha bits, yet reading gives an image without alpha. In this
  // plane 0 means opaque, so a plane of zeros carries nothing.
  EXPECT_EQ(I32(ReadFileBytes(Ruta("ceros.qbmp")), 34), 8);
  TDibIG leido;
  ASSERT_TRUE(Lee(leido, "ceros.qbmp", nullptr));
  EXPECT_FALSE(leido.Tiene_AlphaBuffer());

  // A 32-bit image with alpha: alpha bits 8 and a block; the caller's image stays 32-bit.
  TDibIG d32;
  ASSERT_TRUE(d32.Crea(4, 2, 32));
  d32.SetAllPixels(TColorIG(200, 100, 50));
  // Byte 3 of a 32-bit pixel is its alpha, with 255 as opaque. The stored plane counts the other
  // way: 255 - 128 = 127 for the first pixel and 0 for the rest.
  d32.GetBits()[3] = 128;
  for (int i = 1; i < 8; ++i) d32.GetBits()[4 * i + 3] = 255;
  ASSERT_TRUE(Guarda(d32, "alfa.qbmp", nullptr));
  EXPECT_EQ(d32.Bits_Per_Pixel(), 32);
  std::string s = ReadFileBytes(Ruta("alfa.qbmp"));
  EXPECT_EQ(I32(s, 34), 8);
  ASSERT_TRUE(Lee(leido, "alfa.qbmp", nullptr));
  ASSERT_TRUE(leido.Tiene_AlphaBuffer());
  EXPECT_EQ(leido.Height(), 2);
  EXPECT_EQ(leido.GetAlphaBits()[0], 127);
  EXPECT_EQ(leido.GetAlphaBits()[1], 0);

  // An opaque 24-bit image: alpha bits 0, no block.
  TDibIG d24;
  ASSERT_TRUE(d24.Crea(4, 2, 24));
  d24.SetAllPixels(TColorIG(255, 0, 0));
  ASSERT_TRUE(Guarda(d24, "opaco.qbmp", nullptr));
  EXPECT_EQ(d24.Bits_Per_Pixel(), 24);
  s = ReadFileBytes(Ruta("opaco.qbmp"));
  EXPECT_EQ(I32(s, 34), 0);
  int32_t empaquetado = I32(s, 46);
  // The packed pixels start at 50 and end the file, which proves that no alpha block follows.
  EXPECT_EQ(s.size(), 50u + static_cast<size_t>(empaquetado));
  ASSERT_TRUE(Lee(leido, "opaco.qbmp", nullptr));
  // Pure red in 5-6-5: the reader delivers 16 bits although the source had 24.
  EXPECT_EQ(leido.GetPixelIndex(3, 1), 0xF800u);
}

// Python's zlib inflates our blocks to the pixel and alpha bytes.
TEST_F(QbmpTest, PythonInflatesThePackedBlocks) {
  if (access("/usr/bin/python3", X_OK) != 0) FAIL() << "needs /usr/bin/python3";
  TDibIG dib;
  Imagen(dib, true);
  ASSERT_TRUE(Guarda(dib, "p.qbmp", nullptr));
  // The script skips 42 header bytes, then takes two blocks, each led by its plain and packed
  // size. A failed assert ends Python with a nonzero status, which RunCommand reports; the last
  // one demands that no bytes are left over.
  std::string script = R"(
import struct, sys, zlib
d = open(sys.argv[1] + '/p.qbmp', 'rb').read()
assert d[:20] == b'QuorvGPS Bitmap file'
pos = 20 + 2 + 16 + 4
tam, emp = struct.unpack('<ii', d[pos:pos + 8]); pos += 8
open(sys.argv[1] + '/pix', 'wb').write(zlib.decompress(d[pos:pos + emp])); pos += emp
tam, emp = struct.unpack('<ii', d[pos:pos + 8]); pos += 8
open(sys.argv[1] + '/alfa', 'wb').write(zlib.decompress(d[pos:pos + emp])); pos += emp
assert pos == len(d)
)";
  ASSERT_TRUE(WriteFileBytes(Ruta("inflate.py"), script));
  ASSERT_EQ(quorv_test::RunCommand("/usr/bin/python3 " + Ruta("inflate.py") + " " + dir_), 0);
  EXPECT_TRUE(ReadFileBytes(Ruta("pix")) ==
              std::string(reinterpret_cast<char const*>(dib.GetBits()), static_cast<size_t>(dib.BitsSize())));
  EXPECT_TRUE(ReadFileBytes(Ruta("alfa")) ==
              std::string(reinterpret_cast<char const*>(dib.GetAlphaBits()), static_cast<size_t>(dib.BitsSize() / 2)));
}

TEST_F(QbmpTest, VersionsAndBadFiles) {
  TDibIG dib;
  Imagen(dib, true);
  ASSERT_TRUE(Guarda(dib, "bueno.qbmp", nullptr));
  std::string bueno = ReadFileBytes(Ruta("bueno.qbmp"));
  // Both helpers patch a copy, so bueno stays whole for the cases that follow.
  auto con_version = [&bueno](int16_t v) {
    std::string s = bueno;
    std::memcpy(&s[20], &v, 2);
    return s;
  };
  auto con_i32 = [&bueno](size_t en, int32_t v) {
    std::string s = bueno;
    std::memcpy(&s[en], &v, 4);
    return s;
  };
  // Version -1 must still be readable, while 3 is refused below.
  ASSERT_TRUE(WriteFileBytes(Ruta("menos1.qbmp"), con_version(-1)));
  TDibIG leido;
  EXPECT_TRUE(Lee(leido, "menos1.qbmp", nullptr));
  // Each case spoils one thing in a good file, except the empty one. The alpha size follows the
  // packed pixels, so its offset is 50 plus the packed size read from offset 46.
  struct Caso {
    char const* que;
    std::string bytes;
  } casos[] = {
      {"version 3", con_version(3)},
      {"signature", "QuorvGPS Bitmap fil!" + bueno.substr(20)},
      {"pixel size not the image's", con_i32(42, 13 * 5 * 2)},
      {"packed size past the file", con_i32(46, 1 << 30)},
      {"packed size negative", con_i32(46, -4)},
      {"a huge image", con_i32(22, 60000)},
      {"width 0", con_i32(22, 0)},
      {"alpha size not half", con_i32(50 + I32(bueno, 46), 33)},
      {"empty", ""},
  };
  for (auto const& c : casos) {
    ASSERT_TRUE(WriteFileBytes(Ruta("malo.qbmp"), c.bytes));
    TDibIG d;
    // The target already holds a 24-bit image. A refused read must leave its depth alone, whereas
    // a read that went through would make it 16-bit.
    ASSERT_TRUE(d.Crea(2, 2, 24));
    EXPECT_FALSE(Lee(d, "malo.qbmp", nullptr)) << c.que;
    EXPECT_EQ(d.Bits_Per_Pixel(), 24) << c.que;
  }
  // A damaged packed block.
  std::string danado = bueno;
  // Bytes 50 and 51 are the zlib header, so this hits the start of the compressed data. The
  // exclusive or changes the bytes whatever they were.
  danado[52] = static_cast<char>(danado[52] ^ 0x55);
  danado[53] = static_cast<char>(danado[53] ^ 0x55);
  ASSERT_TRUE(WriteFileBytes(Ruta("danado.qbmp"), danado));
  EXPECT_FALSE(Lee(leido, "danado.qbmp", nullptr));
  // Every cut is refused.
  for (size_t n = 0; n < bueno.size(); n += 3) {
    ASSERT_TRUE(WriteFileBytes(Ruta("corto.qbmp"), bueno.substr(0, n)));
    EXPECT_FALSE(Lee(leido, "corto.qbmp", nullptr)) << n;
  }
}

TEST_F(QbmpTest, TheFileNameWrappers) {
  TDibIG dib;
  Imagen(dib, false);
  TDibIGformat imagen;
  ASSERT_TRUE(imagen.Asigna(dib));
  DString error;
  std::string nombre = Nombre(Ruta("w.qbmp")).c_str();
  ASSERT_TRUE(imagen.Guarda_QBMP(nombre.c_str(), error)) << error.c_str();
  TDibIGformat leido;
  ASSERT_TRUE(leido.Lee_QBMP(nombre.c_str(), error));
  // The last pixel of the last row, so a shift anywhere before it would tend to show.
  EXPECT_EQ(leido.GetPixelIndex(12, 4), dib.GetPixelIndex(12, 4));
  std::string falta = Nombre(Ruta("falta.qbmp")).c_str();
  EXPECT_FALSE(leido.Lee_QBMP(falta.c_str(), error));
  EXPECT_EQ(std::string(error.c_str()), "Cannot open file " + falta);
  // A folder where the file would go.
  std::string carpeta = Ruta("carpeta");
  // A folder now sits at x.qbmp.$$$, the name the writer needs while saving, so creation fails.
  // The single quotes keep the shell from expanding the dollar signs. The message must still give
  // the final name.
  ASSERT_EQ(quorv_test::RunCommand("mkdir -p '" + carpeta + "/x.qbmp.$$$'"), 0);
  DString error2;
  std::string dentro = Nombre(carpeta + "/x.qbmp").c_str();
  EXPECT_FALSE(imagen.Guarda_QBMP(dentro.c_str(), error2));
  EXPECT_EQ(std::string(error2.c_str()), "Cannot create file " + dentro);
}

}  // namespace
