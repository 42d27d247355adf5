/*
 * Exercises the global bitmap cache through the ways an image can reach it: symbol lookup by bare
 * name, loose files, zip sets, packed sets, bytes in memory and the engine's own images. The
 * fixture builds small sets in the "symbols" folder whose image sides differ, so that a width or a
 * pixel value proves which source answered. The cache is one object shared by the tests, so each
 * set-up makes it forget its index after the sets are written. Later tests compare pointers and
 * memory size to show that an image is held once, the last of them with several threads at work.
 */
#include "engine/elements/cache_bmp.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "engine/elements/baliza.h"
#include "engine/elements/balizas.h"
#include "engine/base/archivo_multiple.h"
#include "engine/base/fichero_zkv.h"
#include "engine/base/fichero_zkv_base.h"
#include "engine/base/thread_zkv.h"
#include "engine/base/zip_member_file.h"
#include "engine/graphics/images/dib_ig.h"
#include "engine/maps/lista_mapas_plugin.h"
#include "tests/support/image_plugins.h"
#include "tests/support/nombre_fitx.h"
#include "tests/support/test_env.h"

namespace {

// ImageMagick by its Debian path: a program of the same name earlier on PATH is not the peer.
constexpr char kConvert[] = "/usr/bin/convert";

// A w x h red image written by ImageMagick in the format the name's prefix says ("PNG32:", "BMP3:").
void Imagen(std::string const& formato_y_ruta, int ancho, int alto) {
  // An ASSERT in a void helper returns from the helper alone; the test that called it carries on
  // without the image.
  ASSERT_EQ(access(kConvert, X_OK), 0) << kConvert << " (imagemagick) is needed";
  std::string orden = std::string(kConvert) + " -size " + std::to_string(ancho) + "x" + std::to_string(alto) +
                      " xc:red '" + formato_y_ruta + "'";
  ASSERT_EQ(quorv_test::RunCommand(orden), 0) << orden;
}

void Bmp(std::string const& ruta, int ancho, int alto) { Imagen("BMP3:" + ruta, ancho, alto); }

// Symbol sets in the program's "symbols" folder: zips made by Info-ZIP of bitmaps written by ImageMagick.
class Simbolos : public ::testing::Test {
 protected:
  // "Flag" is put in two sets at sides 8 and 12 so that the preference between sets can be seen.
  // The index is dropped last, once the files are in place, or lookups could answer from the sets
  // of an earlier test.
  void SetUp() override {
    ASSERT_TRUE(quorv_test::HaveProgram("zip")) << "zip is needed";
    carpeta_ = quorv_test::TempDir() + "/symbols";
    quorv_test::RunCommand("mkdir -p '" + carpeta_ + "'");
    Conjunto("default.zip", {"Flag", "Pin"}, 8);
    Conjunto("other.zip", {"Flag", "Camp"}, 12);
    Conjunto("packed.zip", {"Hidden"}, 8);
    // Gives packed.zip a neighbour of the same base name. Its mere presence keeps the zip out of
    // the index, although the text in it is no bitmap.
    ASSERT_TRUE(quorv_test::WriteFileBytes(carpeta_ + "/packed.qbmp", "not read here"));
    TCacheBMP::Global().Olvida_Indice();
  }
  // Makes one zip of square bitmaps, a member per name. The index is not refreshed here, so a test
  // that adds a set and then looks for its symbols by bare name must call Olvida_Indice itself if
  // the index may already be built.
  void Conjunto(std::string const& zip, std::vector<std::string> const& nombres, int lado) {
    std::string tmp = quorv_test::NewTempSubdir("set_" + zip);
    for (std::string const& n : nombres) Bmp(tmp + "/" + n + ".bmp", lado, lado);
    // Info-ZIP adds to an archive that exists, so without the rm the members of an earlier set of
    // that name would stay in it. The cd keeps folder names out of the members.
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
  // The folder and the extension of the request are ignored: only "Camp" counts, and it is found
  // in other.zip because default.zip has no such member.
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
  // With true as second argument the cache answers only from what it holds. The file exists on
  // disk, yet the result is null until the call with false below loads it.
  EXPECT_EQ(cache.Load_DIB_File(nombre, true), nullptr);
  TDibIGyMask* b = cache.Load_DIB_File(nombre, false);
  ASSERT_NE(b, nullptr) << cache.Error().c_str();
  TStringNomFitx png(nombre);
  // No single.png exists; the name still finds the entry because the extension is not part of the
  // key.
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
  // The list's own path matters here: the "Mine" symbol further down is searched for in the folder
  // of this file.
  fichero.nom = quorv_test::Nombre(local + "/trip.wpt");
  auto* b = new TBaliza;
  b->simbolo = "Pin";
  fichero.Insert_Waypoint(b, -1, false);
  // Starts at 0 so that the -1 checked below must have been written by GetIcon, which hands back a
  // bitmap rather than an index.
  int32_t indice = 0;
  TStringNomFitx icono;
  TDibIGyMask* bitmap = b->GetIcon(indice, icono);
  ASSERT_NE(bitmap, nullptr);
  EXPECT_EQ(indice, -1);
  TValCampo v;
  ASSERT_TRUE(b->Retorna_Val_Campo_Global(703, v, false, false));
  EXPECT_EQ(v.icono, bitmap);

  b->simbolo = "Mine";  // beside the waypoint file
  // Clears the bitmap kept from "Pin", so that Load_Icon has to resolve the new name. Width 9 then
  // tells the local file from the 8-wide set symbols.
  b->bitmap_simbolo = nullptr;
  EXPECT_TRUE(b->Load_Icon());
  EXPECT_EQ(b->bitmap_simbolo->Width(), 9);

  auto* perdida = new TBaliza;
  perdida->simbolo = "Unknown";
  fichero.Insert_Waypoint(perdida, -1, false);
  EXPECT_FALSE(perdida->Load_Icon());
  // The failed search leaves a mark on the waypoint, and GetIcon then gives null.
  EXPECT_NE(perdida->pantalla & TBaliza::kSimboloNoEncontrado, 0u);
  EXPECT_EQ(perdida->GetIcon(indice, icono), nullptr);
  TValCampo nuevo(0, "Flag", nullptr);
  DString error;
  // Changing the symbol through the field must also lift the not-found mark; otherwise the
  // Load_Icon that follows would still fail for a name that default.zip does have.
  ASSERT_TRUE(perdida->Modifica_Campo_Global2(703, nuevo, error));
  EXPECT_TRUE(perdida->Load_Icon());
}

TEST_F(Simbolos, SymbolChoicesOfASetSortedWithoutCase) {
  Conjunto("mixed.zip", {"b_pin", "Anchor", "camp"}, 8);
  TCacheBMP& cache = TCacheBMP::Global();
  VectorP<TValCampo> lista(0, 10, true);
  ASSERT_EQ(cache.List_Symbols("mixed", lista, false), 3);
  ASSERT_EQ(lista.Count(), 3);
  char const* const esperados[] = {"Anchor", "b_pin", "camp"};
  for (int32_t i = 0; i < 3; ++i) {
    EXPECT_EQ(lista[i].texto, esperados[i]);
    // The numbers run from 1 in sorted order; 0 is left for the "no symbol" choice tested further
    // down.
    EXPECT_EQ(lista[i].numero, i + 1);
  }
  VectorP<TValCampo> rutas(0, 10, true);
  ASSERT_EQ(cache.List_Symbols("mixed", rutas, true), 3);
  // The set's path includes the zip itself, so a symbol's full path reads as if the archive were a
  // folder, with the member's extension kept.
  DString ruta(cache.Symbol_Set_Path("mixed"));
  ruta += "\\Anchor.bmp";
  EXPECT_EQ(rutas[0].texto, ruta);
  EXPECT_EQ(cache.List_Symbols("absent", rutas, true), 0);

  // The moving-map and course icons come from the sets their settings name.
  Conjunto("movingmap.zip", {"Car", "Bike"}, 8);
  Conjunto("garmin_edge.zip", {"Summit"}, 8);
  VectorP<TValCampo> iconos(0, 10, true);
  EXPECT_EQ(cache.List_MovingMap_Icons(iconos, false), 2);
  EXPECT_EQ(iconos[0].texto, "Bike");
  EXPECT_EQ(cache.List_CourseTrack_Icons(iconos, false), 1);
  // The second call appends to the same list and returns only what it added: Bike and Car hold
  // places 0 and 1, so the single Summit is at 2.
  EXPECT_EQ(iconos[2].texto, "Summit");

  // A waypoint offers "no symbol" and then the preferred set's symbols.
  TBaliza b;
  VectorP<TValCampo> simbolos(0, 10, true);
  ASSERT_TRUE(b.Get_Lista_Campo(nullptr, 703, simbolos));
  // One "no symbol" entry plus the two members of default.zip. The waypoint belongs to no list,
  // and the choices are available all the same.
  ASSERT_EQ(simbolos.Count(), 3);
  EXPECT_EQ(simbolos[0].numero, 0);
  EXPECT_EQ(simbolos[1].texto, "Flag");
  EXPECT_EQ(simbolos[2].texto, "Pin");
  EXPECT_TRUE(b.Hay_Lista_Campo(703));

  // The waypoint file names the preferred set's folder, the one its zip is named after.
  TBalizas fichero;
  fichero.tipo_lista = TBalizas::kSinNombreDefecto;
  TStringNomFitx carpeta(cache.Symbol_Set_Path("default"));
  carpeta.Elimina_Ultima_Extension();
  EXPECT_EQ(DString(fichero.GetPathIcons()), carpeta);
}

// A packed set written with the packed bitmap writer: the symbols stacked in one top-down 5-6-5 image,
// symbol k filled with the pixel value k + 1, each with an alpha plane of 0 (opaque) when asked.
void Empaquetado(std::string const& ruta, std::string const& comentario, int ancho, int alto, int simbolos,
                 bool con_alpha) {
  TDibIG hoja;
  // A negative height makes the image top-down, so row 0 is the first in memory and symbol k
  // starts at row k * alto.
  ASSERT_TRUE(hoja.Crea(ancho, -alto * simbolos, 16));
  uint16_t* p = hoja.GetBitsMem16();
  // Row stride counted in 16-bit pixels, padding included. For a width of 4 that is 8 bytes, or 4
  // pixels; an odd width would give a stride larger than the width.
  int const paso = TDibIG::ScanBytes(ancho, 16) / 2;
  for (int k = 0; k < simbolos; ++k) {
    for (int y = 0; y < alto; ++y) {
      for (int x = 0; x < ancho; ++x) p[(k * alto + y) * paso + x] = static_cast<uint16_t>(k + 1);
    }
  }
  if (con_alpha) {
    ASSERT_TRUE(hoja.CreaAlphaBuffer());
    // One clear pixel per symbol keeps the plane (a plane of zeros is dropped).
    for (int k = 0; k < simbolos; ++k) hoja.GetAlphaBits()[k * alto * hoja.AlphaLineSize()] = 255;
  }
  TFicheroZKV f;
  DString error;
  ASSERT_TRUE(f.Abre(quorv_test::Nombre(ruta), FZKV_WRITE | FZKV_BINARY, &error)) << error.c_str();
  DString texto(comentario.c_str());
  ASSERT_TRUE(hoja.Guarda_QBMP(f, error, &texto)) << error.c_str();
  ASSERT_TRUE(f.Cierra(&error)) << error.c_str();
}

// A packed set: its comment gives version, an unused word, the sides and the names; pixels (and alpha
// bytes) follow one symbol after the other.
TEST_F(Simbolos, PackedSetPreloadsFromItsTwinOnce) {
  TCacheBMP& cache = TCacheBMP::Global();
  Empaquetado(carpeta_ + "/twin.qbmp", "1|x|4|3|one.png|two.png|three.png", 4, 3, 3, true);
  Conjunto("twin.zip", {"one"}, 8);
  // The name given is the zip's, but the pixels come from twin.qbmp beside it: the zip holds only
  // "one", and 8 wide, while three symbols of 4 x 3 are found below.
  ASSERT_TRUE(cache.Preload_Symbol_Set(quorv_test::Nombre(carpeta_ + "/twin.zip")));
  EXPECT_EQ(cache.Find_Symbol("one"), nullptr);  // the zip with a twin is not indexed
  // Symbols of a packed set are keyed under the name without extension (twin/one), whereas those
  // of a zip set are keyed under the zip's full name.
  TStringNomFitx base = quorv_test::Nombre(carpeta_ + "/twin");
  for (int k = 0; k < 3; ++k) {
    char const* nombres[] = {"one", "two", "three"};
    TStringNomFitx ruta;
    ruta.Set_Path_y_Fitx(base.c_str(), nombres[k]);
    TDibIGyMask* b = cache.Load_DIB_File(ruta, true);
    ASSERT_NE(b, nullptr) << nombres[k];
    EXPECT_EQ(b->Width(), 4);
    EXPECT_EQ(b->Height(), 3);
    EXPECT_LT(b->Dib.Height(), 0);  // top-down
    EXPECT_EQ(b->Dib.GetBitsMem16()[0], k + 1);
    // Index 4 * 2 + 3 = 11 is the last of the 12 pixels. With the check of pixel 0 it shows that
    // the slice neither starts early nor runs into the next symbol.
    EXPECT_EQ(b->Dib.GetBitsMem16()[TDibIG::ScanBytes(4, 16) / 2 * 2 + 3], k + 1);
    ASSERT_NE(b->Dib.GetAlphaBits(), nullptr);
    EXPECT_EQ(b->Dib.GetAlphaBits()[0], 255);
    EXPECT_EQ(b->Dib.GetAlphaBits()[1], 0);
  }
  int32_t const tam = cache.Memory_Size();
  ASSERT_TRUE(cache.Preload_Symbol_Set(quorv_test::Nombre(carpeta_ + "/TWIN.zip")));
  // An unchanged size means the second preload, asked for in another case, added nothing.
  EXPECT_EQ(cache.Memory_Size(), tam);
  // The icon sheet of a folder is the same packed branch.
  Empaquetado(quorv_test::TempDir() + "/icons.qbmp", "1||2|2|a.png", 2, 2, 1, false);
  EXPECT_TRUE(cache.Load_Icon_Sheet(quorv_test::Nombre(quorv_test::TempDir() + "/icons")));
  TDibIGyMask* a = cache.Load_DIB_File(quorv_test::Nombre(quorv_test::TempDir() + "/icons/a.png"), true);
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->Dib.GetAlphaBits(), nullptr);
  EXPECT_GT(cache.Memory_Size(), tam);
  EXPECT_FALSE(cache.Load_Icon_Sheet(quorv_test::Nombre(quorv_test::TempDir() + "/no_icons")));
}

TEST_F(Simbolos, BadPackedSetsLoadNothing) {
  TCacheBMP& cache = TCacheBMP::Global();
  struct Caso {
    char const* nombre;
    char const* comentario;
    // Number of symbols really drawn in the image, independent of how many names the comment
    // lists.
    int simbolos;
  } const casos[] = {
      {"v2", "2|x|4|3|a.png", 1},
      {"short", "1|x|4", 1},
      {"zero", "1|x|0|3|a.png", 1},
      {"negative", "1|x|-4|3|a.png", 1},
  };
  for (Caso const& c : casos) {
    Empaquetado(carpeta_ + "/" + c.nombre + ".qbmp", c.comentario, 4, 3, c.simbolos, false);
    // No zip of this name is written; the packed file alone decides the result.
    EXPECT_FALSE(cache.Preload_Symbol_Set(quorv_test::Nombre(carpeta_ + "/" + c.nombre + ".zip"))) << c.nombre;
    EXPECT_FALSE(cache.Error().IsEmpty()) << c.nombre;
    TStringNomFitx a = quorv_test::Nombre(carpeta_ + "/" + c.nombre + "/a");
    EXPECT_EQ(cache.Load_DIB_File(a, true), nullptr) << c.nombre;
  }
  // Names beyond the pixels the image holds get no symbol.
  Empaquetado(carpeta_ + "/few.qbmp", "1|x|4|3|a.png|b.png|c.png", 4, 3, 2, false);
  EXPECT_TRUE(cache.Preload_Symbol_Set(quorv_test::Nombre(carpeta_ + "/few.zip")));
  EXPECT_NE(cache.Load_DIB_File(quorv_test::Nombre(carpeta_ + "/few/b"), true), nullptr);
  EXPECT_EQ(cache.Load_DIB_File(quorv_test::Nombre(carpeta_ + "/few/c"), true), nullptr);
  // Not a packed bitmap at all.
  EXPECT_FALSE(cache.Preload_Symbol_Set(quorv_test::Nombre(carpeta_ + "/packed.zip")));
}

TEST_F(Simbolos, ZipSetPreloadsOnceSkippingLargeMembers) {
  TCacheBMP& cache = TCacheBMP::Global();
  std::string tmp = quorv_test::NewTempSubdir("big");
  Bmp(tmp + "/Small.bmp", 6, 6);
  // 600 * 600 * 3 = 1,080,000 bytes of pixels, just above 1,048,576.
  Bmp(tmp + "/Huge.bmp", 600, 600);  // 24 bits: over 1 MB
  std::string orden = "cd '" + tmp + "' && zip -q '" + carpeta_ + "/Mixed Case.zip' Small.bmp Huge.bmp";
  ASSERT_EQ(quorv_test::RunCommand(orden), 0);
  ASSERT_TRUE(cache.Preload_Symbol_Set(quorv_test::Nombre(carpeta_ + "/Mixed Case.zip")));
  TDibIGyMask* small = cache.Load_DIB_File(quorv_test::Nombre(carpeta_ + "/Mixed Case.zip/small"), true);
  ASSERT_NE(small, nullptr);
  EXPECT_EQ(small->Width(), 6);
  // The key ignores case and extension, but the entry keeps the member's name as it is stored in
  // the zip.
  DString nombre(quorv_test::Nombre(carpeta_ + "/Mixed Case.zip/Small.bmp"));
  EXPECT_EQ(small->nombre, nombre);
  // Skipping a large member does not make the preload fail; the member is simply absent from the
  // cache.
  EXPECT_EQ(cache.Load_DIB_File(quorv_test::Nombre(carpeta_ + "/Mixed Case.zip/Huge"), true), nullptr);
  int32_t const tam = cache.Memory_Size();
  // Neither another case nor a missing extension makes this a different set, so the size must stay
  // as it was.
  EXPECT_TRUE(cache.Preload_Symbol_Set(quorv_test::Nombre(carpeta_ + "/MIXED CASE.ZIP")));
  EXPECT_TRUE(cache.Preload_Symbol_Set(quorv_test::Nombre(carpeta_ + "/mixed case")));
  EXPECT_EQ(cache.Memory_Size(), tam);
  // A set whose name only ends the loaded one's is a set of its own.
  Bmp(tmp + "/Solo.bmp", 3, 3);
  orden = "cd '" + tmp + "' && zip -q '" + carpeta_ + "/Case.zip' Solo.bmp";
  ASSERT_EQ(quorv_test::RunCommand(orden), 0);
  // "Case.zip" is the tail of "Mixed Case.zip". If loaded sets were matched by the end of the
  // path, this call would succeed without loading Solo.
  ASSERT_TRUE(cache.Preload_Symbol_Set(quorv_test::Nombre(carpeta_ + "/Case.zip")));
  EXPECT_NE(cache.Load_DIB_File(quorv_test::Nombre(carpeta_ + "/Case.zip/Solo"), true), nullptr);
  // A file that is no zip lists and preloads nothing.
  ASSERT_TRUE(quorv_test::WriteFileBytes(carpeta_ + "/broken.zip", "PK\x03\x04 not really"));
  VectorP<TValCampo> lista(0, 10, true);
  EXPECT_EQ(cache.List_Symbols("broken", lista, false), 0);
  EXPECT_EQ(lista.Count(), 0);
  EXPECT_FALSE(cache.Preload_Symbol_Set(quorv_test::Nombre(carpeta_ + "/broken.zip")));
}

TEST_F(Simbolos, ImagesFromMemoryAndTheEngineImages) {
  TCacheBMP& cache = TCacheBMP::Global();
  std::string ruta = quorv_test::TempDir() + "/mem.bmp";
  Bmp(ruta, 7, 5);
  std::string const bytes = quorv_test::ReadFileBytes(ruta);
  ASSERT_FALSE(bytes.empty());
  // No held.zip is ever written: the path serves only as the folder part of the key.
  DString carpeta(quorv_test::Nombre(quorv_test::TempDir() + "/held.zip"));
  ASSERT_TRUE(cache.Add_Image_From_Memory(carpeta.c_str(), "mem.bmp", static_cast<int32_t>(bytes.size()), bytes.data()));
  TDibIGyMask* b = cache.Load_DIB_File(quorv_test::Nombre(quorv_test::TempDir() + "/held.zip/mem.png"), true);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(b->Width(), 7);
  EXPECT_EQ(b->Height(), 5);
  // Bytes that are no image and a size of zero are both refused with false.
  EXPECT_FALSE(cache.Add_Image_From_Memory(carpeta.c_str(), "junk.bmp", 5, "junk!"));
  EXPECT_FALSE(cache.Add_Image_From_Memory(carpeta.c_str(), "empty.bmp", 0, ""));

  // symbols\internal: each image looked for once, a missing one remembered as missing.
  std::string internas = carpeta_ + "/internal";
  quorv_test::RunCommand("mkdir -p '" + internas + "'");
  Bmp(internas + "/shortcut.bmp", 3, 3);
  TDibIGyMask* atajo = cache.Shortcut_Bitmap();
  ASSERT_NE(atajo, nullptr);
  EXPECT_EQ(cache.Shortcut_Bitmap(), atajo);
  // Only shortcut.bmp was written, so these three lookups miss, and the misses are remembered.
  EXPECT_EQ(cache.Tunnel_Bitmap(), nullptr);
  EXPECT_EQ(cache.Tunnel_Symbol(), nullptr);
  EXPECT_EQ(cache.Over_Symbol(0), nullptr);
  // Once the sets change a missing image is looked for again (here its BMP, cached under the same key).
  Bmp(internas + "/p_OVER.bmp", 4, 4);
  ASSERT_NE(cache.Load_DIB_File(quorv_test::Nombre(internas + "/p_OVER.bmp"), false), nullptr);
  // Still null although the bitmap is now in the cache: the remembered miss answers first, until
  // Olvida_Indice clears it.
  EXPECT_EQ(cache.Over_Symbol(0), nullptr);
  cache.Olvida_Indice();
  ASSERT_NE(cache.Over_Symbol(0), nullptr);
  EXPECT_EQ(cache.Over_Symbol(0)->Width(), 4);
  EXPECT_EQ(cache.Over_Symbol(0), cache.Over_Bitmap(false));
}

// PNG images load through our plug-in, which the program folder holds as at start.
class SimbolosPNG : public Simbolos {
 protected:
  static void SetUpTestSuite() { quorv_test::Copia_PlugIns_Imagen(); }
  // The plug-in list and the archive globals come before the base set-up, so they are ready by the
  // time a test loads an image. TearDown releases both again for the next test.
  void SetUp() override {
    ASSERT_TRUE(quorv_test::Carga_Lista_Global());
    TArchivoMultipleReadR::CreateGlobals();
    Simbolos::SetUp();
  }
  void TearDown() override {
    TArchivoMultipleReadR::DeleteGlobals();
    TListaMapasPlugIn::Global().Reset();
  }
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
  std::string orden = "cd '" + tmp + "' && zip -q '" + carpeta_ + "/sky.zip' Star.PNG Moon.bmp";
  ASSERT_EQ(quorv_test::RunCommand(orden), 0);
  TCacheBMP& cache = TCacheBMP::Global();
  // Looked up before the preload on purpose, so that the later comparison of pointers can show
  // that the preload did not replace the entry.
  TDibIGyMask* star = cache.Find_Symbol("star");
  ASSERT_NE(star, nullptr) << cache.Error().c_str();
  EXPECT_EQ(star->Width(), 7);

  ASSERT_TRUE(cache.Preload_Symbol_Set(quorv_test::Nombre(carpeta_ + "/sky.zip")));
  TDibIGyMask* moon = cache.Load_DIB_File(quorv_test::Nombre(carpeta_ + "/sky.zip/Moon"), true);
  ASSERT_NE(moon, nullptr);
  EXPECT_EQ(moon->Width(), 9);
  EXPECT_EQ(cache.Load_DIB_File(quorv_test::Nombre(carpeta_ + "/sky.zip/STAR"), true), star);

  // A PNG from memory goes through a private folder that is gone afterwards.
  std::string const png = quorv_test::ReadFileBytes(tmp + "/Star.PNG");
  DString const otra(quorv_test::Nombre(quorv_test::TempDir() + "/mem.zip"));
  ASSERT_TRUE(cache.Add_Image_From_Memory(otra.c_str(), "Spot.png", static_cast<int32_t>(png.size()), png.data()));
  TDibIGyMask* spot = cache.Load_DIB_File(quorv_test::Nombre(quorv_test::TempDir() + "/mem.zip/Spot"), true);
  ASSERT_NE(spot, nullptr);
  EXPECT_EQ(spot->Width(), 7);
  std::string const temporal = plat::SystemName(DString(TZipMemberFile::Carpeta_Temporal()).c_str());
  if (std::filesystem::exists(temporal)) {
    // Checks that the temporary copy was removed; the folder itself may stay or may not exist.
    EXPECT_TRUE(std::filesystem::is_empty(temporal)) << temporal;
  }
  // Only the start of a PNG signature, so the decoding has to fail and be reported as false.
  EXPECT_FALSE(cache.Add_Image_From_Memory(otra.c_str(), "bad.png", 4, "\x89PNG"));
}

// Readers on worker threads and the painting thread share the cache: every image gets one entry and
// every pointer handed out stays valid.
class SimbolosThreads : public Simbolos {};

TEST_F(SimbolosThreads, ConcurrentLookupsAndPreloadShareOneEntryPerImage) {
  Conjunto("alpha.zip", {"S1", "S2", "S3", "S4"}, 5);
  Conjunto("beta.zip", {"T1", "T2", "T3", "T4"}, 6);
  Empaquetado(carpeta_ + "/gamma.qbmp", "1|x|4|4|g1.png|g2.png|g3.png|g4.png|g5.png", 4, 4, 5, true);
  TCacheBMP& cache = TCacheBMP::Global();
  // Drops the index so that the threads meet an empty one and their first lookups compete to build
  // it.
  cache.Olvida_Indice();
  constexpr int kHilos = 8;
  char const* const nombres[] = {"S1", "S2", "S3", "S4", "T1", "T2", "T3", "T4"};
  // Sized before the threads start and never resized, so each thread can append to its own inner
  // vector without a lock.
  std::vector<std::vector<TDibIGyMask*>> vistos(kHilos);
  std::atomic<bool> salida{false};
  std::vector<std::thread> hilos;
  for (int h = 0; h < kHilos; ++h) {
    hilos.emplace_back([&, h] {
      // Spins until the gate opens, so that the threads begin together instead of one by one as
      // they are created.
      while (!salida.load()) {}
      for (int vuelta = 0; vuelta < 3; ++vuelta) {
        // Each thread starts at another name: thread 3 asks for S4 first and then T1. Different
        // images are thus loaded at the same time, and the three rounds mix first loads with
        // repeated hits.
        for (int k = 0; k < 8; ++k) vistos[h].push_back(cache.Find_Symbol(nombres[(k + h) % 8]));
      }
    });
  }
  std::thread precarga([&] {
    while (!salida.load()) {}
    EXPECT_TRUE(cache.Preload_Symbol_Set(quorv_test::Nombre(carpeta_ + "/gamma.zip")));
  });
  salida.store(true);
  // The joins must come before the vectors are read, as nothing else orders the threads' writes
  // with the checks below.
  for (std::thread& t : hilos) t.join();
  precarga.join();
  for (int h = 0; h < kHilos; ++h) {
    for (size_t i = 0; i < vistos[h].size(); ++i) {
      // Undoes the offset used when filling: for thread 3, position 10 gives (2 + 3) % 8 = 5,
      // which is T2 and so 6 wide.
      int const k = static_cast<int>((i % 8 + h) % 8);
      ASSERT_NE(vistos[h][i], nullptr) << nombres[k];
      // A fresh lookup must give the pointer each thread saw; a second entry for the same image
      // would show up here as a different address.
      EXPECT_EQ(vistos[h][i], cache.Find_Symbol(nombres[k])) << nombres[k];
      EXPECT_EQ(vistos[h][i]->Width(), k < 4 ? 5 : 6);
    }
  }
  // First and last symbol of the packed set, asked for with true: they must already be there from
  // the preload that ran beside the lookups.
  for (char const* g : {"g1", "g5"}) {
    TStringNomFitx ruta;
    ruta.Set_Path_y_Fitx(quorv_test::Nombre(carpeta_ + "/gamma").c_str(), g);
    ASSERT_NE(cache.Load_DIB_File(ruta, true), nullptr) << g;
  }
}

}  // namespace
