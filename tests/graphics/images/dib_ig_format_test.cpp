#include "engine/graphics/images/dib_ig_format.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/base/string_nom_fitx.h"
#include "tests/support/nombre_fitx.h"
#include "tests/support/test_env.h"

namespace {

// Bitmaps written by GDAL.
TEST(DibIGformat, HeaderSizeOfBitmapsWrittenByGdal) {
  ASSERT_TRUE(quorv_test::HaveProgram("gdal_create")) << "gdal_create (gdal-bin) is needed";
  struct Caso {
    int ancho, alto, bandas, bits;
  };
  for (Caso c : {Caso{32, 16, 3, 24}, Caso{7, 300, 1, 8}}) {
    std::string ruta = quorv_test::TempDir() + "/g" + std::to_string(c.ancho) + ".bmp";
    std::string orden = "gdal_create -q -of BMP -outsize " + std::to_string(c.ancho) + " " + std::to_string(c.alto) +
                        " -bands " + std::to_string(c.bandas) + " -ot Byte '" + ruta + "'";
    ASSERT_EQ(quorv_test::RunCommand(orden), 0) << orden;
    int32_t ancho = 0;
    int32_t alto = 0;
    int32_t bits = 0;
    ASSERT_TRUE(TDibIGformat::Lee_Cabecera_File(quorv_test::Nombre(ruta), ancho, alto, bits)) << ruta;
    EXPECT_EQ(ancho, c.ancho);
    EXPECT_EQ(alto, c.alto);
    EXPECT_EQ(bits, c.bits);
  }
}

TEST(DibIGformat, TopDownHeadersAndRefusedFiles) {
  // A 40-byte header with height -5 (top-down), 32 bits.
  std::string cabecera("BM\0\0\0\0\0\0\0\0\0\0\0\0(\0\0\0\x09\0\0\0\xfb\xff\xff\xff\x01\0\x20\0", 30);
  cabecera.append(24, '\0');
  std::string ruta = quorv_test::TempDir() + "/top.BMP";
  ASSERT_TRUE(quorv_test::WriteFileBytes(ruta, cabecera));
  int32_t ancho = 0;
  int32_t alto = 0;
  int32_t bits = 0;
  ASSERT_TRUE(TDibIGformat::Lee_Cabecera_File(quorv_test::Nombre(ruta), ancho, alto, bits));
  EXPECT_EQ(ancho, 9);
  EXPECT_EQ(alto, -5);
  EXPECT_EQ(bits, 32);

  std::string malo = cabecera;
  malo[28] = 3;  // 3 bits per pixel
  std::string ruta_mala = quorv_test::TempDir() + "/bits.bmp";
  ASSERT_TRUE(quorv_test::WriteFileBytes(ruta_mala, malo));
  EXPECT_FALSE(TDibIGformat::Lee_Cabecera_File(quorv_test::Nombre(ruta_mala), ancho, alto, bits));
  std::string ruta_png = quorv_test::TempDir() + "/top.png";
  ASSERT_TRUE(quorv_test::WriteFileBytes(ruta_png, cabecera));
  EXPECT_FALSE(TDibIGformat::Lee_Cabecera_File(quorv_test::Nombre(ruta_png), ancho, alto, bits));
  std::string carpeta = quorv_test::NewTempSubdir("dir.bmp");
  EXPECT_FALSE(TDibIGformat::Lee_Cabecera_File(quorv_test::Nombre(carpeta), ancho, alto, bits));
}

}  // namespace
