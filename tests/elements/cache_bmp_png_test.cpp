/*
 * Checks the global bitmap cache with PNG images next to BMPs: as loose files, as members of a zip
 * set and as bytes in memory. ImageMagick writes the images at different sizes, so a width tells
 * which file an entry came from. The fixture loads the plug-in list and the archive globals before
 * a test and drops them after it, while the cache itself is one object shared by the tests.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <string>

#include "engine/base/archivo_multiple.h"
#include "engine/base/zip_member_file.h"
#include "engine/elements/cache_bmp.h"
#include "engine/maps/lista_mapas_plugin.h"
#include "tests/support/image_plugins.h"
#include "tests/support/nombre_fitx.h"
#include "tests/support/test_env.h"

namespace {

constexpr char kConvert[] = "/usr/bin/convert";

// A w x h image in the format the name's prefix says ("PNG32:", "BMP3:"), written by ImageMagick.
void Imagen(std::string const& formato_y_ruta, int ancho, int alto) {
  // A failed ASSERT leaves only this helper, so the calling test runs on and fails again where it
  // misses the image.
  ASSERT_EQ(access(kConvert, X_OK), 0) << kConvert << " (imagemagick) is needed";
  std::string orden = std::string(kConvert) + " -size " + std::to_string(ancho) + "x" + std::to_string(alto) +
                      " xc:red '" + formato_y_ruta + "'";
  ASSERT_EQ(quorv_test::RunCommand(orden), 0) << orden;
}

// Symbol sets of PNG and BMP members, made by Info-ZIP; PNG images load through our plug-in, which the
// program folder holds as at start.
class SimbolosPNG : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { quorv_test::Copia_PlugIns_Imagen(); }
  void SetUp() override {
    ASSERT_TRUE(quorv_test::Carga_Lista_Global());
    TArchivoMultipleReadR::CreateGlobals();
    ASSERT_TRUE(quorv_test::HaveProgram("zip")) << "zip is needed";
    carpeta_ = quorv_test::TempDir() + "/symbols";
    quorv_test::RunCommand("mkdir -p '" + carpeta_ + "'");
    // The cache is shared, so an index built by an earlier test would not know the zips this one
    // adds.
    TCacheBMP::Global().Olvida_Indice();
  }
  void TearDown() override {
    TArchivoMultipleReadR::DeleteGlobals();
    TListaMapasPlugIn::Global().Reset();
  }
  std::string carpeta_;
};

TEST_F(SimbolosPNG, ABareNameFindsThePngBeforeTheBmp) {
  std::string const dir = quorv_test::NewTempSubdir("both");
  Imagen("PNG32:" + dir + "/a.png", 3, 3);
  Imagen("BMP3:" + dir + "/a.bmp", 5, 5);
  TDibIGyMask* b = TCacheBMP::Global().Load_DIB_File(quorv_test::Nombre(dir + "/a"), false);
  ASSERT_NE(b, nullptr) << TCacheBMP::Global().Error().c_str();
  EXPECT_EQ(b->Width(), 3);
  // The BMP's name answers the same entry: the key has no extension.
  EXPECT_EQ(TCacheBMP::Global().Load_DIB_File(quorv_test::Nombre(dir + "/a.bmp"), false), b);
}

TEST_F(SimbolosPNG, PngAndBmpMembersOfAZipSet) {
  std::string const tmp = quorv_test::NewTempSubdir("pngset");
  Imagen("PNG32:" + tmp + "/Star.PNG", 7, 7);
  Imagen("BMP3:" + tmp + "/Moon.bmp", 9, 9);
  // The cd stores the members under bare names, with no folder in front.
  std::string orden = "cd '" + tmp + "' && zip -q '" + carpeta_ + "/sky.zip' Star.PNG Moon.bmp";
  ASSERT_EQ(quorv_test::RunCommand(orden), 0);
  TCacheBMP& cache = TCacheBMP::Global();
  TDibIGyMask* star = cache.Find_Symbol("star");
  ASSERT_NE(star, nullptr) << cache.Error().c_str();
  EXPECT_EQ(star->Width(), 7);

  ASSERT_TRUE(cache.Preload_Symbol_Set(quorv_test::Nombre(carpeta_ + "/sky.zip")));
  TDibIGyMask* moon = cache.Load_DIB_File(quorv_test::Nombre(carpeta_ + "/sky.zip/Moon"), true);
  ASSERT_NE(moon, nullptr);
  EXPECT_EQ(moon->Width(), 9);
  // Find_Symbol loaded Star before the preload, so an equal pointer shows that the preload kept
  // that entry and that case plays no part in the key.
  EXPECT_EQ(cache.Load_DIB_File(quorv_test::Nombre(carpeta_ + "/sky.zip/STAR"), true), star);

  // A PNG from memory goes through a private folder that is gone afterwards.
  std::string const png = quorv_test::ReadFileBytes(tmp + "/Star.PNG");
  DString const otra(quorv_test::Nombre(quorv_test::TempDir() + "/mem.zip"));
  ASSERT_TRUE(cache.Add_Image_From_Memory(otra.c_str(), "Spot.png", static_cast<int32_t>(png.size()), png.data()));
  TDibIGyMask* spot = cache.Load_DIB_File(quorv_test::Nombre(quorv_test::TempDir() + "/mem.zip/Spot"), true);
  ASSERT_NE(spot, nullptr);
  EXPECT_EQ(spot->Width(), 7);
  std::string const temporal = plat::SystemName(DString(TZipMemberFile::Carpeta_Temporal()).c_str());
  // is_empty throws on a path that does not exist, hence the test for the folder first.
  if (std::filesystem::exists(temporal)) {
    EXPECT_TRUE(std::filesystem::is_empty(temporal)) << temporal;
  }
  // Four bytes of the eight-byte PNG signature: the start looks right but no image follows.
  EXPECT_FALSE(cache.Add_Image_From_Memory(otra.c_str(), "bad.png", 4, "\x89PNG"));
}

}  // namespace
