/*
 * Runs the engine's image plug-ins through the plug-in list and compares the pixels they deliver
 * with an independent source: ImageMagick, cjpeg and djpeg output, libpng, or a formula for each
 * pixel. The fixture loads the plug-ins before each test and makes a temporary folder for the
 * pictures. Its helpers open a raster, read zones into a TDibIG and gather them in an Imagen with
 * tightly packed rows. Every handle opened has to be closed through the same list. Tests that need
 * an external tool fail when it is absent.
 */
#include <gtest/gtest.h>
#include <png.h>

#include <algorithm>
#include <atomic>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <thread>
#include <string>
#include <vector>

#include "engine/graphics/images/dib_ig.h"
#include "engine/maps/lista_mapas_plugin.h"
#include "engine/maps/plugin_calls.h"
#include "platform/file_system.h"
#include "tests/support/image_peers.h"
#include "tests/support/image_plugins.h"
#include "tests/support/test_env.h"

using quorv_test::HavePeer;
using quorv_test::Iguales;
using quorv_test::Imagen;
using quorv_test::Png_Peer;
using quorv_test::Pnm_Bgr;
using quorv_test::NewTempSubdir;
using quorv_test::ReadFileBytes;
using quorv_test::RunCommand;

namespace {

// Names given to the engine go through this conversion, while shell commands and the byte readers
// take the plain path.
DString Interno(std::string const& path) { return DString(plat::InternalName(path.c_str()).c_str()); }

// Our two plug-ins in the program folder, loaded as the engine loads them at start.
class ImagePlugIns : public ::testing::Test {
 protected:
  // Runs once per suite and before any SetUp, so the plug-ins are in place when Load_All looks for
  // them.
  static void SetUpTestSuite() { quorv_test::Copia_PlugIns_Imagen(); }

  // A fatal failure here keeps the test body from running, so tests may rely on a loaded list and
  // an existing folder.
  void SetUp() override {
    DString error;
    lista_.Load_All(error);
    ASSERT_TRUE(error.IsEmpty()) << error.c_str();
    carpeta_ = NewTempSubdir("images");
  }

  // The whole raster, or the zone, through the plug-in.
  bool Lee(char const* nombre, Imagen& img, DString& error, int zonas = 1) {
    TPlugInRasterHandle h{};
    h.size = sizeof h;
    h.plugin_index = -1;
    TPlugInRasterOptions opciones;
    if (!lista_.Open_Raster(nombre, &h, opciones, error, 0)) return false;
    img.ancho = h.width;
    img.alto = h.height;
    img.bytes = h.bits_per_pixel / 8;
    // Rows are packed from the top down without padding, unlike the rows of the bitmap.
    img.pixeles.assign(size_t(img.ancho) * img.alto * img.bytes, 0);
    bool ok = true;
    for (int zy = 0; zy < zonas && ok; ++zy) {
      for (int zx = 0; zx < zonas && ok; ++zx) {
        // Multiplying before dividing makes neighbouring zones share their edges: 70 pixels in 3
        // parts give 0, 23, 46 and 70, with no gap or overlap even though the parts are unequal.
        int const x0 = img.ancho * zx / zonas, x1 = img.ancho * (zx + 1) / zonas;
        int const y0 = img.alto * zy / zonas, y1 = img.alto * (zy + 1) / zonas;
        TDibIG dib;
        int32_t w = x1 - x0, hh = y1 - y0;
        double resolucion = 0;
        bool movido = false;
        ok = lista_.Read_Zone(&h, x0, y0, x1, y1, &w, &hh, dib, nullptr, error, resolucion, nullptr, movido);
        if (!ok) break;
        EXPECT_EQ(dib.Width(), x1 - x0);
        // The negative height means that the first line in memory is the top one, which the copy
        // below relies on.
        EXPECT_EQ(dib.Height(), -(y1 - y0));
        EXPECT_EQ(dib.Bits_Per_Pixel(), img.bytes * 8);
        // Copied line by line, since a bitmap line may be longer than its pixels.
        for (int y = y0; y < y1; ++y) {
          std::memcpy(&img.pixeles[(size_t(y) * img.ancho + x0) * img.bytes],
                      dib.GetBits() + size_t(y - y0) * dib.LineSizeBytes(), size_t(x1 - x0) * img.bytes);
        }
      }
    }
    // A failed zone leaves the loops instead of returning, so the raster is closed in that case
    // too.
    lista_.Close_Raster(&h);
    return ok;
  }

  // A PNG made by ImageMagick's `convert` from `fuente`, read whole into `entera` and opened in `h`.
  void Abre_Png(std::string const& path, std::string const& fuente, Imagen& entera, TPlugInRasterHandle& h,
                TPlugInRasterOptions& opciones) {
    // A fatal assertion leaves only this helper, so callers wrap it in ASSERT_NO_FATAL_FAILURE to
    // stop as well.
    ASSERT_TRUE(HavePeer("convert"));
    ASSERT_EQ(RunCommand("convert " + fuente + " '" + path + "'"), 0);
    DString error;
    ASSERT_TRUE(Lee(Interno(path).c_str(), entera, error)) << error.c_str();
    // Lee has closed its own handle by now. This second open is left for the caller, who must
    // close it.
    h = TPlugInRasterHandle{};
    h.size = sizeof h;
    ASSERT_TRUE(lista_.Open_Raster(Interno(path).c_str(), &h, opciones, error, 0)) << error.c_str();
  }

  // The picture opened with the default options.
  void Abre(std::string const& path, TPlugInRasterHandle& hd) {
    // The handle is cleared first, so nothing from an earlier picture is carried into the open. It
    // stays open for the caller to close.
    hd = TPlugInRasterHandle{};
    hd.size = sizeof hd;
    TPlugInRasterOptions opciones;
    DString error;
    ASSERT_TRUE(lista_.Open_Raster(Interno(path).c_str(), &hd, opciones, error, 0)) << error.c_str();
  }

  // The zone (x0, y0)-(x1, y1) of the open picture, read as `ancho` x `alto` pixels.
  void Lee_Zona(TPlugInRasterHandle& hd, int x0, int y0, int x1, int y1, int ancho, int alto, TDibIG& dib) {
    // Local copies, because Read_Zone takes the size by pointer and may change it; the assertions
    // below compare with what was asked.
    int32_t zw = ancho, zh = alto;
    double resolucion = 0;
    bool movido = false;
    DString error;
    ASSERT_TRUE(lista_.Read_Zone(&hd, x0, y0, x1, y1, &zw, &zh, dib, nullptr, error, resolucion, nullptr, movido))
        << error.c_str();
    ASSERT_EQ(dib.Width(), ancho);
    ASSERT_EQ(dib.AHeight(), alto);
  }

  // The source pixel that the target pixel i of n over the source span [a0, a1) samples: the nearest
  // to its centre, as the plug-ins sample.
  static int Muestra(int i, int a0, int a1, int n) {
    // Takes the centre, i + 1/2, scales it to the span and rounds down. For 5 pixels over 10 to
    // 30, i = 0 gives 10 + 20 / 10 = 12 and i = 4 gives 10 + 180 / 10 = 28. The 64-bit product
    // does not overflow on large pictures, and n must not be zero.
    return a0 + int((int64_t(2 * i + 1) * (a1 - a0)) / (int64_t(2) * n));
  }

  std::string carpeta_;
  TListaMapasPlugIn lista_;
};

// Same fixture under a second suite name, so a test filter can select the threaded test alone.
class ImagePlugInsThreads : public ImagePlugIns {};

}  // namespace

TEST_F(ImagePlugIns, EngineStartFindsThePngReader) {
  EXPECT_TRUE(lista_.Has_PNG_Reader());
  // The upper-case extension checks that the type is found regardless of case.
  EXPECT_GE(lista_.Find_Raster_Type(TStringNomFitx("photo.JPG")), 0);
  // An exact count: any further plug-in that the list loads makes this fail.
  EXPECT_EQ(lista_.plugins.Count(), 2);
}

TEST_F(ImagePlugIns, PngColourTypesEqualLibpngsDecode) {
  ASSERT_TRUE(HavePeer("convert"));
  struct Caso {
    char const* nombre;
    char const* opciones;
    // Bytes per pixel expected from the plug-in: 4 when the file has transparency, else 3. Grey
    // and palette files are expanded to colour, and 16-bit channels are reduced to 8 bits.
    int bytes;
    char const* prefijo = "";  // a format prefix of the output name
  };
  // A gradient with a swirl, so that every row and column differs.
  std::string const fuente = "-size 61x37 gradient:navy-orange -swirl 90";
  for (Caso c : {Caso{"grey", "-colorspace Gray -define png:color-type=0", 3},
                 Caso{"grey_alpha", "-colorspace Gray -alpha set -channel A -evaluate set 60% +channel -define png:color-type=4", 4},
                 Caso{"palette_trns", "-colors 16 -fill white -draw 'rectangle 0,0 9,9' -transparent white", 4, "PNG8:"},
                 Caso{"rgb", "-define png:color-type=2", 3},
                 Caso{"rgba", "-alpha set -channel A -fx 'i/w' +channel -define png:color-type=6", 4},
                 Caso{"rgb16", "-depth 16 -define png:bit-depth=16 -define png:color-type=2", 3},
                 Caso{"interlaced", "-interlace PNG -define png:color-type=2", 3}}) {
    std::string const path = carpeta_ + "/" + c.nombre + ".png";
    // The prefix goes inside the quotes, directly before the path, because ImageMagick reads
    // "PNG8:" as part of the output name.
    ASSERT_EQ(RunCommand("convert " + fuente + " " + c.opciones + " '" + c.prefijo + path + "'"), 0) << c.nombre;
    Imagen img;
    DString error;
    ASSERT_TRUE(Lee(Interno(path).c_str(), img, error)) << c.nombre << ": " << error.c_str();
    EXPECT_EQ(img.bytes, c.bytes) << c.nombre;
    // The peer reads the same file, so the picture that ImageMagick draws need not be known in
    // advance.
    Iguales(img, Png_Peer(path), c.nombre);
  }
}

TEST_F(ImagePlugIns, JpegsEqualDjpegPixelForPixel) {
  ASSERT_TRUE(HavePeer("convert"));
  ASSERT_TRUE(HavePeer("cjpeg"));
  ASSERT_TRUE(HavePeer("djpeg"));
  std::string const ppm = carpeta_ + "/source.ppm";
  ASSERT_EQ(RunCommand("convert -size 83x45 gradient:teal-yellow -swirl 120 '" + ppm + "'"), 0);
  // Covers baseline, progressive, single-channel, and low quality with colour that is not
  // subsampled.
  for (char const* opciones : {"", "-progressive", "-grayscale", "-quality 30 -sample 1x1"}) {
    std::string const jpg = carpeta_ + "/image.jpg";
    std::string const salida = carpeta_ + "/peer.pnm";
    ASSERT_EQ(RunCommand(std::string("cjpeg ") + opciones + " -outfile '" + jpg + "' '" + ppm + "'"), 0) << opciones;
    // Both programs start from the same JPEG, so its compression losses are equal on the two sides
    // and the comparison can be exact.
    ASSERT_EQ(RunCommand("djpeg -pnm -outfile '" + salida + "' '" + jpg + "'"), 0) << opciones;
    Imagen img;
    DString error;
    ASSERT_TRUE(Lee(Interno(jpg).c_str(), img, error)) << opciones << ": " << error.c_str();
    Iguales(img, Pnm_Bgr(ReadFileBytes(salida)), opciones);
  }
}

TEST_F(ImagePlugIns, MemoryBlocksAndSplitZonesReadAsTheWholeFile) {
  ASSERT_TRUE(HavePeer("convert"));
  for (char const* ext : {"png", "jpg"}) {
    std::string const path = carpeta_ + "/split." + ext;
    ASSERT_EQ(RunCommand("convert -size 70x52 gradient:red-blue -swirl 60 '" + path + "'"), 0);
    Imagen entera, partes, memoria;
    DString error;
    ASSERT_TRUE(Lee(Interno(path).c_str(), entera, error)) << error.c_str();
    // Neither 70 nor 52 divides by 3, so the nine zones differ in size.
    ASSERT_TRUE(Lee(Interno(path).c_str(), partes, error, 3)) << error.c_str();
    Iguales(partes, entera, std::string("3 x 3 ") + ext);
    std::string const bytes = ReadFileBytes(path);
    {
      // The block must live until Lee has finished, since the raster is opened by the name it
      // gives out; the inner braces end it right after.
      TBloqueRmap bloque(bytes.data(), bytes.size(), ext);
      ASSERT_TRUE(Lee(bloque.Nombre().c_str(), memoria, error)) << error.c_str();
    }
    Iguales(memoria, entera, std::string("rmap ") + ext);
  }
}

TEST_F(ImagePlugIns, ZonesAreSampledNearestToTheRequestedSize) {
  Imagen entera;
  TPlugInRasterHandle h;
  TPlugInRasterOptions opciones;
  ASSERT_NO_FATAL_FAILURE(Abre_Png(carpeta_ + "/sample.png", "-size 40x30 gradient:white-black -swirl 60 -define png:color-type=2",
                                   entera, h, opciones));
  DString error;
  EXPECT_EQ(h.fits_in_memory, 1);
  // A picture that fits in memory does not ask for the cell cache, the opposite of the large one
  // tested below.
  EXPECT_FALSE(opciones.cache_it);
  TDibIG dib;
  int32_t w = 5, hh = 3;
  double resolucion = 0;
  bool movido = false;
  // The zone 10..30 x 6..18 at a quarter of its size: pixel (x, y) comes from (10 + 4x + 2, 6 + 4y + 2).
  ASSERT_TRUE(lista_.Read_Zone(&h, 10, 6, 30, 18, &w, &hh, dib, nullptr, error, resolucion, nullptr, movido));
  ASSERT_EQ(dib.Width(), 5);
  ASSERT_EQ(dib.Height(), -3);
  for (int y = 0; y < 3; ++y) {
    for (int x = 0; x < 5; ++x) {
      uint8_t const* a = dib.GetBits() + y * dib.LineSizeBytes() + x * 3;
      // Target pixel (0, 0) is compared with source pixel (12, 8) and the last one, (4, 2), with
      // (28, 16). The 40 is the width of the source, whose rows have no padding.
      uint8_t const* b = &entera.pixeles[(size_t(6 + 4 * y + 2) * 40 + 10 + 4 * x + 2) * 3];
      EXPECT_EQ(std::memcmp(a, b, 3), 0) << x << "," << y;
    }
  }
  // Zones outside the image are refused.
  w = 4;
  hh = 4;
  // The right edge, 41, is just one past the width of 40, so this tests the bound itself.
  EXPECT_FALSE(lista_.Read_Zone(&h, 30, 0, 41, 4, &w, &hh, dib, nullptr, error, resolucion, nullptr, movido));
  EXPECT_EQ(error, "Zone outside the image");
  lista_.Close_Raster(&h);
}

TEST_F(ImagePlugIns, LargeImagesAskForTheCellCache) {
  ASSERT_TRUE(HavePeer("convert"));
  std::string const path = carpeta_ + "/large.jpg";
  ASSERT_EQ(RunCommand("convert -size 1200x40 xc:gray '" + path + "'"), 0);
  TPlugInRasterHandle h{};
  h.size = sizeof h;
  TPlugInRasterOptions opciones;
  DString error;
  ASSERT_TRUE(lista_.Open_Raster(Interno(path).c_str(), &h, opciones, error, 0)) << error.c_str();
  // The 40 x 30 picture fits and this one of 1200 x 40 does not, so the plug-in's limit has to
  // stay between the two for both tests to hold.
  EXPECT_EQ(h.fits_in_memory, 0);
  EXPECT_EQ(h.bits_per_pixel, 24);
  EXPECT_TRUE(opciones.cache_it);
  EXPECT_EQ(opciones.cache_dx, 256);
  EXPECT_EQ(opciones.cache_dy, 256);
  EXPECT_TRUE(opciones.cache_multithread);
  lista_.Close_Raster(&h);
}

// A PNG written row by row with libpng: each pixel a function of its place, so any row read back can
// be checked without holding the picture. Stored rows, so that writing it costs little.
std::string Png_Grande(std::string const& path, int w, int h) {
  // Returns an empty text on success and the reason otherwise, so that comparing with "" prints
  // the reason when it fails.
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr) return "cannot write " + path;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  // libpng reports errors by jumping back here, with a value other than zero, so this must be set
  // before the calls that write.
  if (setjmp(png_jmpbuf(png)) != 0) {
    png_destroy_write_struct(&png, &info);
    std::fclose(f);
    return "libpng failed";
  }
  png_init_io(png, f);
  png_set_compression_level(png, 1);
  png_set_filter(png, 0, PNG_FILTER_NONE);
  png_set_IHDR(png, info, w, h, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  std::vector<uint8_t> fila(size_t(w) * 3);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      fila[size_t(x) * 3] = uint8_t(x);
      fila[size_t(x) * 3 + 1] = uint8_t(y);
      // Red and green repeat every 256 pixels; blue mixes in the high bytes, so a zone misplaced
      // by 256 in one direction is noticed. Pixel (300, 513) has red 44, green 1 and blue 1 ^ 2 =
      // 3.
      fila[size_t(x) * 3 + 2] = uint8_t((x >> 8) ^ (y >> 8));
    }
    png_write_row(png, fila.data());
  }
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  std::fclose(f);
  return "";
}

// A picture above 64 M pixels opens, and its zones, in any order (down the image and back up), read as
// written: the plug-in decodes strips of rows as the zones need them instead of the whole picture.
TEST_F(ImagePlugIns, LargePicturesOpenAndTheirZonesReadInAnyOrder) {
  // 8200 x 8200 is 67,240,000 pixels, just over 8192 x 8192 = 67,108,864.
  int const w = 8200, h = 8200;
  std::string const path = carpeta_ + "/grande.png";
  ASSERT_EQ(Png_Grande(path, w, h), "");
  TPlugInRasterHandle hd{};
  ASSERT_NO_FATAL_FAILURE(Abre(path, hd));
  EXPECT_EQ(hd.width, w);
  EXPECT_EQ(hd.height, h);
  EXPECT_EQ(hd.fits_in_memory, 0);
  struct Zona {
    // The zones jump from the top to the bottom, the middle and the bottom again, at full size.
    // The last two are reduced: nearly the whole picture to 256 x 256, and a tall strip of 7900
    // rows to 300.
    int x0, y0, x1, y1, ancho, alto;
  } const zonas[] = {
      {0, 0, 256, 256, 256, 256},         {7944, 7944, 8200, 8200, 256, 256}, {4000, 3000, 4256, 3256, 256, 256},
      {0, 8100, 300, 8200, 300, 100},     {10, 20, 8200, 8200, 256, 256},     {5000, 100, 5100, 8000, 50, 300},
  };
  for (auto const& z : zonas) {
    SCOPED_TRACE(std::to_string(z.x0) + "," + std::to_string(z.y0));
    TDibIG dib;
    ASSERT_NO_FATAL_FAILURE(Lee_Zona(hd, z.x0, z.y0, z.x1, z.y1, z.ancho, z.alto, dib));
    int malos = 0;
    for (int y = 0; y < z.alto; ++y) {
      // In the last zone, row 0 comes from source row 100 + 7900 / 600 = 113.
      int const sy = Muestra(y, z.y0, z.y1, z.alto);
      uint8_t const* fila = dib.GetBits() + size_t(y) * dib.LineSizeBytes();
      // Checks every row but only each fifth column, which shortens the work and still catches a
      // misplaced row.
      for (int x = 0; x < z.ancho; x += 5) {
        int const sx = Muestra(x, z.x0, z.x1, z.ancho);
        uint8_t const* p = fila + size_t(x) * 3;
        // Blue, green, red.
        if (p[2] != uint8_t(sx) || p[1] != uint8_t(sy) || p[0] != uint8_t((sx >> 8) ^ (sy >> 8))) ++malos;
      }
    }
    // Mismatches are counted and asserted once per zone, so a bad zone gives one message and not
    // thousands.
    EXPECT_EQ(malos, 0);
  }
  lista_.Close_Raster(&hd);
}

// A JPEG zone reduced 2, 4 or 8 times or more is decoded reduced by libjpeg: each target pixel is the
// reduced image's pixel over the full-size pixel it samples, as djpeg -scale 1/N decodes it.
TEST_F(ImagePlugIns, ReducedJpegZonesAreDecodedReducedAsDjpegScalesThem) {
  ASSERT_TRUE(HavePeer("convert"));
  ASSERT_TRUE(HavePeer("djpeg"));
  std::string const path = carpeta_ + "/hoja.jpg";
  // The plasma is random, but the plug-in and djpeg both decode this one file, so its content does
  // not matter.
  ASSERT_EQ(RunCommand("convert -size 1000x700 plasma:green-yellow -seed 3 -quality 90 '" + path + "'"), 0);
  TPlugInRasterHandle hd{};
  ASSERT_NO_FATAL_FAILURE(Abre(path, hd));
  struct Zona {
    // The reduction is the largest of 2, 4 and 8 that does not exceed the real ratio: 1000 to 100
    // is 10 times and uses 8, 300 to 100 is 3 times and uses 2.
    int x0, y0, x1, y1, ancho, alto, reduccion;
  } const zonas[] = {
      {0, 0, 1000, 700, 250, 175, 4}, {200, 100, 840, 580, 80, 60, 8}, {10, 20, 310, 320, 100, 100, 2},
      {0, 0, 1000, 700, 100, 70, 8},
  };
  for (auto const& z : zonas) {
    SCOPED_TRACE(z.reduccion);
    std::string const ppm = carpeta_ + "/reducida.ppm";
    ASSERT_EQ(RunCommand("djpeg -scale 1/" + std::to_string(z.reduccion) + " '" + path + "' > '" + ppm + "'"), 0);
    Imagen const reducida = Pnm_Bgr(ReadFileBytes(ppm));
    // Stops here if djpeg's output could not be read, before the pixel index below is used on an
    // empty picture.
    ASSERT_GT(reducida.ancho, 0);
    TDibIG dib;
    ASSERT_NO_FATAL_FAILURE(Lee_Zona(hd, z.x0, z.y0, z.x1, z.y1, z.ancho, z.alto, dib));
    int malos = 0;
    for (int y = 0; y < z.alto; ++y) {
      int const sy = Muestra(y, z.y0, z.y1, z.alto);
      int const ry = std::min(reducida.alto - 1, sy / z.reduccion);
      for (int x = 0; x < z.ancho; ++x) {
        int const sx = Muestra(x, z.x0, z.x1, z.ancho);
        // In the last zone, x = 99 samples source column 995, and 995 / 8 = 124 is the last column
        // of the 125 in the reduced picture. The minimum keeps the index inside if the reduced
        // size is rounded down.
        int const rx = std::min(reducida.ancho - 1, sx / z.reduccion);
        uint8_t const* a = dib.GetBits() + size_t(y) * dib.LineSizeBytes() + size_t(x) * 3;
        uint8_t const* b = &reducida.pixeles[(size_t(ry) * reducida.ancho + rx) * 3];
        if (std::memcmp(a, b, 3) != 0) ++malos;
      }
    }
    EXPECT_EQ(malos, 0);
  }
  lista_.Close_Raster(&hd);
}

TEST_F(ImagePlugIns, BrokenFilesGiveTheDecodersReason) {
  struct Caso {
    char const* nombre;
    std::string bytes;
    char const* inicio;
  };
  std::string const png_cabecera("\x89PNG\r\n\x1a\n", 8);
  for (Caso const& c : {Caso{"text.png", "hello", "PNG error: "}, Caso{"cut.png", png_cabecera + "\0\0\0\x0dIHDR", "PNG error: "},
                        // A text chunk that claims almost 2 GB in a 70-byte file.
                        Caso{"huge_chunk.png", std::string("\x89\x50\x4e\x47\x0d\x0a\x1a\x0a\x00\x00\x00\x0d\x49\x48\x44\x52\x00\x00\x00\x07\x00\x00\x00\x05\x10\x00\x00\x00\x00\xfc\x61\x75\x47\x00\x00\x00\x04\x67\x41\x4d\x41\x00\x00\xb1\x8f\x0b\xfc\x61\x05\x00\x00\x00\x02\x62\x4b\x47\x44\xff\xff\x16\x34\x26\xfd\x76\x14\x00\x25\x74\x45\x58\x74", 71), "PNG error: a chunk is longer than the file"},
                        Caso{"text.jpg", "hello", "JPEG error: "}, Caso{"cut.jpg", std::string("\xff\xd8\xff\xe0", 4), "JPEG error: "},
                        Caso{"missing.jpg", "", "Cannot open "}}) {
    std::string const path = carpeta_ + "/" + c.nombre;
    // No bytes means that the file must not exist, which is how "missing.jpg" reaches the failure
    // to open.
    if (!c.bytes.empty()) {
      ASSERT_TRUE(quorv_test::WriteFileBytes(path, c.bytes));
    }
    Imagen img;
    DString error;
    EXPECT_FALSE(Lee(Interno(path).c_str(), img, error)) << c.nombre;
    // Searching backwards from position 0 can match only at the start, so this is a prefix test;
    // the rest of the decoder's message is free to vary.
    EXPECT_EQ(std::string(error.c_str()).rfind(c.inicio, 0), 0u) << c.nombre << ": " << error.c_str();
  }
}

// Zones of one open raster read from several loader threads at once, as the cell cache does when the
// plug-in says it may.
TEST_F(ImagePlugInsThreads, ZonesFromManyThreads) {
  Imagen entera;
  TPlugInRasterHandle h;
  TPlugInRasterOptions opciones;
  ASSERT_NO_FATAL_FAILURE(Abre_Png(carpeta_ + "/threads.png", "-size 64x64 gradient:red-blue -swirl 60", entera, h, opciones));
  std::vector<std::thread> hilos;
  // The threads only count their failures, and the main thread asserts once after they have ended.
  std::atomic<int> diferentes{0};
  for (int t = 0; t < 4; ++t) {
    // The thread number is copied because the loop goes on changing it; everything else is shared
    // by reference and outlives the threads, which are joined below.
    hilos.emplace_back([&, t] {
      for (int i = 0; i < 20; ++i) {
        // The remainder by 48 keeps each 16-pixel zone inside the 64 x 64 picture: thread 3 at
        // step 10 reads from x = 58 % 48 = 10 and y = 70 % 48 = 22.
        int const x0 = (t * 16 + i) % 48, y0 = (i * 7) % 48;
        TDibIG dib;
        int32_t w = 16, alto = 16;
        double resolucion = 0;
        bool movido = false;
        DString e;
        // Bitmap, size and error text belong to each read; only the list and the open handle are
        // shared between threads.
        if (!lista_.Read_Zone(&h, x0, y0, x0 + 16, y0 + 16, &w, &alto, dib, nullptr, e, resolucion, nullptr, movido)) {
          ++diferentes;
          continue;
        }
        for (int y = 0; y < 16; ++y) {
          if (std::memcmp(dib.GetBits() + y * dib.LineSizeBytes(),
                          &entera.pixeles[(size_t(y0 + y) * 64 + x0) * entera.bytes], size_t(16) * entera.bytes) != 0) {
            ++diferentes;
          }
        }
      }
    });
  }
  // All threads must end before the counter is read and before the raster they use is closed.
  for (std::thread& t : hilos) t.join();
  EXPECT_EQ(diferentes.load(), 0);
  lista_.Close_Raster(&h);
}
