#include "engine/elements/cache_bmp.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <string>
#include <vector>

#include "engine/elements/baliza.h"
#include "engine/elements/balizas.h"
#include "tests/support/nombre_fitx.h"
#include "tests/support/test_env.h"

namespace {

// ImageMagick by its Debian path: a program of the same name earlier on PATH is not the peer.
constexpr char kConvert[] = "/usr/bin/convert";

// A w x h bitmap written by ImageMagick.
void Bmp(std::string const& ruta, int ancho, int alto) {
  ASSERT_EQ(access(kConvert, X_OK), 0) << kConvert << " (imagemagick) is needed";
  std::string orden = std::string(kConvert) + " -size " + std::to_string(ancho) + "x" + std::to_string(alto) +
                      " xc:red 'BMP3:" + ruta + "'";
  ASSERT_EQ(quorv_test::RunCommand(orden), 0) << orden;
}

// Symbol sets in the program's "symbols" folder: zips made by Info-ZIP of bitmaps written by ImageMagick.
class Simbolos : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(quorv_test::HaveProgram("zip")) << "zip is needed";
    carpeta_ = quorv_test::TempDir() + "/symbols";
    quorv_test::RunCommand("mkdir -p '" + carpeta_ + "'");
    Conjunto("default.zip", {"Flag", "Pin"}, 8);
    Conjunto("other.zip", {"Flag", "Camp"}, 12);
    Conjunto("packed.zip", {"Hidden"}, 8);
    ASSERT_TRUE(quorv_test::WriteFileBytes(carpeta_ + "/packed.qbmp", "not read here"));
    TCacheBMP::Global().Olvida_Indice();
  }
  void Conjunto(std::string const& zip, std::vector<std::string> const& nombres, int lado) {
    std::string tmp = quorv_test::NewTempSubdir("set_" + zip);
    for (std::string const& n : nombres) Bmp(tmp + "/" + n + ".bmp", lado, lado);
    std::string orden = "cd '" + tmp + "' && rm -f '" + carpeta_ + "/" + zip + "' && zip -q '" + carpeta_ + "/" + zip +
                        "' *.bmp";
    ASSERT_EQ(quorv_test::RunCommand(orden), 0) << orden;
  }
  std::string carpeta_;
};

TEST_F(Simbolos, PreferredSetFirstThenAnySet) {
  TCacheBMP& cache = TCacheBMP::Global();
  TDibIGyMask* flag = cache.Find_Symbol("flag");
  ASSERT_NE(flag, nullptr);
  EXPECT_EQ(flag->Width(), 8);  // from default.zip
  TDibIGyMask* camp = cache.Find_Symbol("c:\\somewhere\\Camp.bmp");
  ASSERT_NE(camp, nullptr);
  EXPECT_EQ(camp->Width(), 12);
  EXPECT_EQ(cache.Find_Symbol("Hidden"), nullptr);  // a set with a packed twin is not indexed
  EXPECT_EQ(cache.Find_Symbol("Nothing"), nullptr);
  EXPECT_EQ(cache.Find_Symbol("FLAG"), flag);  // loaded once, kept
}

TEST_F(Simbolos, CachedByPathWithoutExtension) {
  TCacheBMP& cache = TCacheBMP::Global();
  std::string ruta = quorv_test::TempDir() + "/single.bmp";
  Bmp(ruta, 5, 6);
  TStringNomFitx nombre = quorv_test::Nombre(ruta);
  EXPECT_EQ(cache.Load_DIB_File(nombre, true), nullptr);
  TDibIGyMask* b = cache.Load_DIB_File(nombre, false);
  ASSERT_NE(b, nullptr) << cache.Error().c_str();
  TStringNomFitx png(nombre);
  png.Cambia_Ext("png");
  EXPECT_EQ(cache.Load_DIB_File(png, true), b);
  TStringNomFitx sin(nombre);
  sin.Elimina_Ultima_Extension();
  EXPECT_EQ(cache.Load_DIB_File(sin, false), b);
  TStringNomFitx falta(quorv_test::Nombre(quorv_test::TempDir() + "/missing.bmp"));
  EXPECT_EQ(cache.Load_DIB_File(falta, false), nullptr);
}

TEST_F(Simbolos, WaypointLooksItsSymbolUpOnce) {
  TBalizas fichero;
  fichero.tipo_lista = TBalizas::kSinNombreDefecto;
  std::string local = quorv_test::NewTempSubdir("trip");
  Bmp(local + "/Mine.bmp", 9, 9);
  fichero.nom = quorv_test::Nombre(local + "/trip.wpt");
  auto* b = new TBaliza;
  b->simbolo = "Pin";
  fichero.Insert_Waypoint(b, -1, false);
  int32_t indice = 0;
  TStringNomFitx icono;
  TDibIGyMask* bitmap = b->GetIcon(indice, icono);
  ASSERT_NE(bitmap, nullptr);
  EXPECT_EQ(indice, -1);
  TValCampo v;
  ASSERT_TRUE(b->Retorna_Val_Campo_Global(703, v, false, false));
  EXPECT_EQ(v.icono, bitmap);

  b->simbolo = "Mine";  // beside the waypoint file
  b->bitmap_simbolo = nullptr;
  EXPECT_TRUE(b->Load_Icon());
  EXPECT_EQ(b->bitmap_simbolo->Width(), 9);

  auto* perdida = new TBaliza;
  perdida->simbolo = "Unknown";
  fichero.Insert_Waypoint(perdida, -1, false);
  EXPECT_FALSE(perdida->Load_Icon());
  EXPECT_NE(perdida->pantalla & TBaliza::kSimboloNoEncontrado, 0u);
  EXPECT_EQ(perdida->GetIcon(indice, icono), nullptr);
  TValCampo nuevo(0, "Flag", nullptr);
  DString error;
  ASSERT_TRUE(perdida->Modifica_Campo_Global2(703, nuevo, error));
  EXPECT_TRUE(perdida->Load_Icon());
}

}  // namespace
