// Tiled rasters: naming and parsing tile files, reading the index, choosing levels, keeping the last
// tiles open, and loading indexes through the image loader. Tiles are own-format rasters from the
// writer tool, so each zone can be compared with the picture it was cut from.

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "engine/base/idioma_def_gps.h"
#include "engine/base/item_xml.h"
#include "engine/base/xml_document.h"
#include "engine/graphics/images/dib_ig.h"
#include "engine/graphics/images/dib_ig_format.h"
#include "engine/maps/raster/raster_file_tiles.h"
#include "engine/maps/raster/visor_quorv_gps_format_cache.h"
#include "tests/maps/raster/rmap_fixture.h"
#include "tests/support/nombre_fitx.h"
#include "tests/support/test_env.h"
#include "tools/writer/rmap_writer.h"

namespace {

using quorv_test::Nombre;

// Binary mode writes the text byte for byte, and an existing file is replaced, so a test can write
// the same index name again with new contents.
void Escribe_Texto(std::string const& ruta, std::string const& texto) {
  std::ofstream f(ruta, std::ios::binary);
  f << texto;
}

// One "level" element of an index.
struct Nivel {
  // The defaults describe a level of 64 x 64 files with one 64 x 64 cell each, numbered from 0 in
  // steps of 1, so a file's numbers are its column and row. A test then sets only what it is
  // about; the pattern has no usable default, since an empty one is refused.
  int n = 0;
  int ftx = 64;
  int fty = 64;
  std::string patron;
  int tilex = 64;
  int tiley = 64;
  int tx0 = 0;
  int ty0 = 0;
  int dtx = 1;
  int dty = 1;
  int orden = 1;
};

// The pattern goes in as an argument, so its own "%02d" reaches the index untouched. Nothing is
// escaped: a pattern with "<" or "&" would break the XML. The text is cut at 1023 characters.
std::string Nivel_Xml(Nivel const& l) {
  char buf[1024];
  std::snprintf(buf, sizeof buf,
                "<level><nlevel>%d</nlevel><filetilex>%d</filetilex><filetiley>%d</filetiley><tilex>%d</tilex>"
                "<tiley>%d</tiley><filename>%s</filename><txyorder>%d</txyorder><tx0>%d</tx0><ty0>%d</ty0>"
                "<dtx>%d</dtx><dty>%d</dty></level>",
                l.n, l.ftx, l.fty, l.tilex, l.tiley, l.patron.c_str(), l.orden, l.tx0, l.ty0, l.dtx, l.dty);
  return buf;
}

// The levels keep the order of the vector, which matters because the first one lends its cell
// sizes to the later ones. An empty vector or another root name gives well-formed XML that the
// reader must refuse.
std::string Indice(int w, int h, std::vector<Nivel> const& niveles, std::string const& raiz = "QuorvGPSRasterTiled") {
  std::string s = "<" + raiz + "><pixelstotx>" + std::to_string(w) + "</pixelstotx><pixelstoty>" + std::to_string(h) +
                  "</pixelstoty>";
  for (auto const& l : niveles) s += Nivel_Xml(l);
  return s + "</" + raiz + ">";
}

// The level of a viewer read from an index text.
bool Lee_Indice(TRasterFileTilesMultLayer& v, std::string const& dir, std::string const& xml, DString& error) {
  std::string const ruta = dir + "/index.rmapt";
  Escribe_Texto(ruta, xml);
  // Open returns true at once while levels are loaded, so without this Close a viewer used before
  // would keep its old index and never read the new one.
  v.Close();
  return v.Open(Nombre(ruta), error, 1, nullptr);
}

// A 24-bit picture written as one own-format file.
void Escribe_Tile(TRmapImagen const& im, std::string const& ruta) {
  // A failed ASSERT leaves only this helper, not the test that called it; the test goes on and
  // meets the missing tile later.
  TRmapOpciones o;
  o.niveles = 1;
  TRmapFichero f;
  std::string error;
  ASSERT_TRUE(Build_Rmap(im, o, f, error)) << error;
  ASSERT_TRUE(Write_Rmap_File(f, ruta, error)) << error;
}

// A zone of a viewer at the given size.
bool Zona(TVisorGrandesBitmaps& v, TRectIG origen, int w, int h, TDibIG& salida, DString* texto = nullptr) {
  TParamsSubTDib params;
  params.dib = &salida;
  params.multithread = 0;
  bool const ok = v.Generate_Sub_Bitmap(origen, TRectIG(0, 0, w, h), params);
  // The text is copied whether or not the zone was made, since tests of refused zones read the
  // reason from it.
  if (texto != nullptr) *texto = params.texto;
  return ok;
}

// Several tests depend on files that are not there, such as the tiles of row 2, so each test asks
// for a directory in SetUp and writes only the files it needs.
class TiledRaster : public ::testing::Test {
 protected:
  void SetUp() override { dir_ = quorv_test::NewTempSubdir("tiles"); }
  std::string Ruta(std::string const& f) const { return dir_ + "/" + f; }

  // A 256 x 128 picture cut into 64 x 64 tiles t0_CC_RR.rmap at level 0, and its half as one file.
  void Piramide() {
    imagen_ = rmap_test::Imagen(256, 128, 24, 11);
    for (int r = 0; r < 2; ++r)
      for (int c = 0; c < 4; ++c) {
        char nombre[64];
        // Column first, then row, as order 1 fills the fields of the pattern in Niveles_Piramide.
        // The two must stay in step, or tiles would be found under each other's names.
        std::snprintf(nombre, sizeof nombre, "t0_%02d_%02d.rmap", c, r);
        Escribe_Tile(Recorta(imagen_, c * 64, r * 64, 64, 64), Ruta(nombre));
      }
    mitad_ = Reduce_Half(imagen_);
    Escribe_Tile(mitad_, Ruta("half.rmap"));
  }
  // Level 1 gives 0 as its file size, so the reader derives it from the raster: 256 x 128 halves
  // to 128 x 64, the size of half.rmap. Its pattern has no fields because there is a single file
  // to name.
  std::vector<Nivel> Niveles_Piramide() const {
    Nivel l0;
    l0.patron = "t0_%02d_%02d.rmap";
    Nivel l1;
    l1.n = 1;
    l1.ftx = 0;
    l1.fty = 0;
    l1.patron = "half.rmap";
    return {l0, l1};
  }

  std::string dir_;
  TRmapImagen imagen_;
  TRmapImagen mitad_;
};

TEST_F(TiledRaster, TileNamesAndTheirParsing) {
  TRasterFileTiles nivel;
  nivel.pattern = "tile_%03d_%04d.png";
  nivel.tx0 = 100;
  nivel.dtx = 2;
  nivel.ty0 = 0;
  nivel.dty = 1;
  nivel.file_tile_width = 256;
  nivel.file_tile_height = 128;
  // A number in the name is first number + step x index: 100 + 2 x 3 = 106 for the column and 0 +
  // 1 x 5 = 5 for the row.
  EXPECT_STREQ(nivel.Tile_File_Name(3, 5).c_str(), "tile_106_0005.png");
  int32_t i = -1, j = -1;
  TRectIGd r;
  ASSERT_TRUE(nivel.Parse_Tile_Name("tile_106_0005.png", i, j, r));
  EXPECT_EQ(i, 3);
  EXPECT_EQ(j, 5);
  // The rectangle is in pixels of the level: columns 3 x 256 = 768 to 4 x 256 = 1024, rows 5 x 128
  // = 640 to 6 x 128 = 768. The larger row value is in top, not in bottom.
  EXPECT_EQ(r.left, 768.0);
  EXPECT_EQ(r.right, 1024.0);
  EXPECT_EQ(r.bottom, 640.0);
  EXPECT_EQ(r.top, 768.0);
  // A folder in front is not part of the name.
  EXPECT_TRUE(nivel.Parse_Tile_Name("c:\\maps\\tile_106_0005.png", i, j, r));
  // In turn: a letter inside a field, a digit too few, a digit too many, a changed letter in the
  // fixed part, a changed separator, an empty name and a name that ends early. The digits must
  // match the field's width exactly.
  for (char const* malo : {"tile_10x_0005.png", "tile_106_005.png", "tile_106_00055.png", "tilx_106_0005.png",
                           "tile_106-0005.png", "", "tile_1"}) {
    EXPECT_FALSE(nivel.Parse_Tile_Name(malo, i, j, r)) << malo;
  }
  // Order 2: the first field is the row.
  nivel.order = 2;
  // The widths belong to the position, not to the axis: the three-digit field now holds row 5 and
  // the four-digit one column number 106.
  EXPECT_STREQ(nivel.Tile_File_Name(3, 5).c_str(), "tile_005_0106.png");
  ASSERT_TRUE(nivel.Parse_Tile_Name("tile_005_0106.png", i, j, r));
  EXPECT_EQ(i, 3);
  EXPECT_EQ(j, 5);
  // One field names the file but cannot be parsed back.
  nivel.order = 1;
  nivel.pattern = "z%01d.png";
  // The width only pads with zeros; it never cuts, so 106 is written whole in a field of width 1.
  EXPECT_STREQ(nivel.Tile_File_Name(3, 5).c_str(), "z106.png");
  EXPECT_FALSE(nivel.Parse_Tile_Name("z106.png", i, j, r));
  // A step of 0 divides nothing.
  nivel.pattern = "tile_%03d_%04d.png";
  nivel.dtx = 0;
  EXPECT_FALSE(nivel.Parse_Tile_Name("tile_106_0005.png", i, j, r));
}

TEST_F(TiledRaster, RefusedIndexesNameTheirFault) {
  Nivel bueno;
  bueno.patron = "t_%02d_%02d.rmap";
  // Each call changes its own copy of the good level, so a case differs from a valid index in one
  // value and the refusal can be put down to it.
  auto con = [&](auto cambio) {
    Nivel l = bueno;
    cambio(l);
    return Indice(256, 128, {l});
  };
  // The field texto is a part the error must contain. It is empty for broken XML, where any
  // message will do as long as there is one.
  struct Caso {
    char const* que;
    std::string xml;
    char const* texto;
  } const casos[] = {
      {"no level", Indice(256, 128, {}), "without \"level\""},
      {"another root", Indice(256, 128, {bueno}, "Other"), "QuorvGPSRasterTiled"},
      {"no width", Indice(0, 128, {bueno}), "pixelstotx"},
      {"level 31", con([](Nivel& l) { l.n = 31; }), "nlevel"},
      {"negative level", con([](Nivel& l) { l.n = -1; }), "nlevel"},
      {"first file tile 0", con([](Nivel& l) { l.ftx = 0; }), "filetilex"},
      {"format %s", con([](Nivel& l) { l.patron = "t_%s_%02d.rmap"; }), "%0Nd"},
      {"format %n", con([](Nivel& l) { l.patron = "t_%02d_%02d_%n.rmap"; }), "%0Nd"},
      {"three fields", con([](Nivel& l) { l.patron = "t_%02d_%02d_%02d.rmap"; }), "%0Nd"},
      {"no name", con([](Nivel& l) { l.patron = ""; }), "%0Nd"},
      {"not a number", "<QuorvGPSRasterTiled><pixelstotx>12a</pixelstotx></QuorvGPSRasterTiled>", "pixelstotx"},
      {"broken XML", "<QuorvGPSRasterTiled><pixelstotx>", ""},
  };
  for (auto const& c : casos) {
    TRasterFileTilesMultLayer v;
    DString error;
    EXPECT_FALSE(Lee_Indice(v, dir_, c.xml, error)) << c.que;
    EXPECT_FALSE(error.IsEmpty()) << c.que;
    EXPECT_NE(std::string(error.c_str()).find(c.texto), std::string::npos) << c.que << ": " << error.c_str();
    // A refused index must leave no level behind: with levels loaded, the next Open would report
    // success without reading anything.
    EXPECT_EQ(v.levels.Count(), 0) << c.que;
  }
  TRasterFileTilesMultLayer v;
  DString error;
  EXPECT_FALSE(v.Open(Nombre(Ruta("missing.rmapt")), error, 1, nullptr));
  EXPECT_FALSE(error.IsEmpty());
}

TEST_F(TiledRaster, IndexValuesAndDerivedLevels) {
  Nivel l0;
  l0.patron = "a_%02d_%02d.rmap";
  l0.ftx = 512;
  l0.tilex = 128;
  Nivel l1 = l0;
  // Level 2 is a quarter of the raster in each direction. Its file size of 0 asks for a derived
  // one, and its cell width of 16 differs from the first level's 128 so the test can tell which of
  // them is used.
  l1.n = 2;
  l1.ftx = 0;
  l1.fty = 0;
  l1.tilex = 16;
  std::string xml = Indice(1000, 700, {l0, l1});
  // The first "<level>" is the place of insertion, so the element lands beside the raster's sizes
  // and not inside a level.
  xml.insert(xml.find("<level>"), "<preferent_layer>5</preferent_layer>");
  TRasterFileTilesMultLayer v;
  DString error;
  ASSERT_TRUE(Lee_Indice(v, dir_, xml, error)) << error.c_str();
  EXPECT_EQ(v.width, 1000);
  // The height is kept negative, while the width stays positive.
  EXPECT_EQ(v.height, -700);
  EXPECT_TRUE(v.Is_Preferred_Layer(5));
  // The viewer itself answers with the cell and file sizes of its first level.
  EXPECT_EQ(v.cell_width, 128);
  EXPECT_EQ(v.file_tile_width, 512);
  // A file 512 wide with cells 128 wide allows a reduction of 512 / 128 = 4, which is 2 to the
  // power of 2, the reduction level below.
  EXPECT_EQ(v.levels[0].max_reduction, 4);
  EXPECT_EQ(v.levels[0].reduction_level, 2);
  // A later level of file tile 0 is one file; it reads with the first level's cells.
  EXPECT_EQ(v.levels[1].file_tile_width, 250);
  // 1000 / 4 = 250 and 700 / 4 = 175, from level number 2. With cells of 128 a width of 250 holds
  // one whole cell, hence the maximum reduction of 1 further down.
  EXPECT_EQ(v.levels[1].file_tile_height, 175);
  EXPECT_EQ(v.levels[1].cell_width, 128);
  // The reduction of a level of one file follows from its final sizes.
  EXPECT_EQ(v.levels[1].max_reduction, 1);
  // The relative pattern is made absolute against the index's folder.
  EXPECT_STREQ(v.levels[0].pattern.c_str(), (std::string(Nombre(dir_ + "/").c_str()) + "a_%02d_%02d.rmap").c_str());
  // Open again with levels loaded answers at once.
  EXPECT_TRUE(v.Open(Nombre(Ruta("missing.rmapt")), error, 1, nullptr));
  // This test writes no tile files, so these answers have to come without opening any.
  EXPECT_FALSE(v.Fits_In_Memory());
  EXPECT_EQ(v.Get_Bits_Per_Pixel(), 16);
  EXPECT_TRUE(v.Is_Transparent());
  // Cells below 32 never limit the reduction; missing cell sides read as 256.
  l0.tilex = 16;
  l0.tiley = 0;
  TRasterFileTilesMultLayer w;
  ASSERT_TRUE(Lee_Indice(w, dir_, Indice(1000, 700, {l0}), error)) << error.c_str();
  // By the rule above 512 / 16 would give 32; a cell this narrow sets no limit, and 9999 stands
  // for that.
  EXPECT_EQ(w.levels[0].max_reduction, 9999);
  EXPECT_EQ(w.cell_height, 256);
}

TEST_F(TiledRaster, ZonesComeFromTheLevelTheScaleAllows) {
  Piramide();
  TRasterFileTilesMultLayer v;
  DString error;
  ASSERT_TRUE(Lee_Indice(v, dir_, Indice(256, 128, Niveles_Piramide()), error)) << error.c_str();
  // 1:1 from level 0, tile (2, 1). An own-format tile read without its cache answers its whole cell.
  TDibIG a;
  // 64 pixels into 64 is no reduction, so level 0 serves it; 128 / 64 = 2 and 64 / 64 = 1 give the
  // tile.
  ASSERT_TRUE(Zona(v, TRectIG(128, 64, 192, 128), 64, 64, a));
  EXPECT_TRUE(rmap_test::Mismas_Filas(a, Recorta(imagen_, 128, 64, 64, 64)));
  // Halved: level 1, the one file of the half picture.
  TDibIG b;
  // 128 pixels into 64 is a reduction of 2, exactly the scale of level 1.
  ASSERT_TRUE(Zona(v, TRectIG(0, 0, 128, 128), 64, 64, b));
  EXPECT_TRUE(rmap_test::Mismas_Filas(b, mitad_));
  // Requests outside the raster or into nothing fail without a file.
  DString texto;
  TDibIG c;
  // Three refusals: a zone that starts beyond the width of 256, an output of width 0 and a source
  // rectangle without width.
  EXPECT_FALSE(Zona(v, TRectIG(300, 0, 340, 40), 40, 40, c, &texto));
  EXPECT_FALSE(texto.IsEmpty());
  EXPECT_FALSE(Zona(v, TRectIG(0, 0, 40, 40), 0, 40, c, &texto));
  EXPECT_FALSE(texto.IsEmpty());
  EXPECT_FALSE(Zona(v, TRectIG(40, 0, 40, 40), 40, 40, c, &texto));
}

TEST_F(TiledRaster, LevelChoiceAndMaximumReduction) {
  // Levels 0, 1 and 3, each a single file of a picture of its own.
  std::vector<Nivel> niveles;
  std::vector<TRmapImagen> imagenes;
  for (int n : {0, 1, 3}) {
    Nivel l;
    // The file size equals the level's whole size, 512, 256 and 64, so each level is one file and
    // its pattern needs no fields.
    l.n = n;
    l.ftx = 512 >> n;
    l.fty = 512 >> n;
    l.tilex = 64;
    l.patron = "L" + std::to_string(n) + ".rmap";
    niveles.push_back(l);
    imagenes.push_back(rmap_test::Imagen(512 >> n, 512 >> n, 24, 30 + n));
    Escribe_Tile(imagenes.back(), Ruta(l.patron));
  }
  TRasterFileTilesMultLayer v;
  DString error;
  ASSERT_TRUE(Lee_Indice(v, dir_, Indice(512, 512, niveles), error)) << error.c_str();
  // Wanted 2 (a quarter) is served from level 1 at half its size.
  TDibIG a;
  // 256 pixels into 64 is a reduction of 4, which would be level 2. Level 3 has only 32 pixels for
  // this zone and would have to be enlarged, so the finer level 1 is taken.
  ASSERT_TRUE(Zona(v, TRectIG(0, 0, 256, 256), 64, 64, a));
  TDibIG esperada;
  TDibIGformat directa;
  ASSERT_TRUE(directa.Lee(Nombre(Ruta("L1.rmap")).c_str(), error, nullptr, "/nocache /forcetiles"));
  // The reference reads L1.rmap directly: columns and rows 0 to 256 of the raster are 0 to 128 in
  // level 1, shrunk to the same 64 x 64.
  ASSERT_TRUE(Zona(*directa.visor, TRectIG(0, 0, 128, 128), 64, 64, esperada));
  // Equal line sizes are required first, because the comparison below reads that many bytes from
  // both images.
  ASSERT_EQ(a.LineSizeBytes(), esperada.LineSizeBytes());
  EXPECT_EQ(std::memcmp(a.GetBits(), esperada.GetBits(), size_t(a.LineSizeBytes()) * 64), 0);
  // One level whose cells allow a reduction of 8 refuses a sixteenth.
  Nivel unico = niveles[0];
  TRasterFileTilesMultLayer w;
  ASSERT_TRUE(Lee_Indice(w, dir_, Indice(512, 512, {unico}), error)) << error.c_str();
  EXPECT_EQ(w.levels[0].max_reduction, 8);
  TDibIG b;
  // 512 into 64 is a reduction of 8, just allowed by 512 / 64 = 8; 512 into 32 is 16 and is
  // refused.
  EXPECT_TRUE(Zona(w, TRectIG(0, 0, 512, 512), 64, 64, b));
  EXPECT_FALSE(Zona(w, TRectIG(0, 0, 512, 512), 32, 32, b));
}

TEST_F(TiledRaster, OpenTilesPushOutAndFailedOnesAreNotRetried) {
  Piramide();
  TRasterFileTilesMultLayer v;
  DString error;
  // A height of 192 gives level 0 a third row of tiles, for which Piramide writes no files.
  // Requests there lie inside the raster but find nothing on disk.
  ASSERT_TRUE(Lee_Indice(v, dir_, Indice(256, 192, Niveles_Piramide()), error)) << error.c_str();
  TRasterFileTiles& nivel = v.levels[0];
  for (int c = 0; c < 4; ++c) ASSERT_NE(nivel.Get_Tile(c, 0, error, nullptr, true), nullptr);
  EXPECT_EQ(nivel.open_tiles.Count(), 4);
  EXPECT_NE(nivel.Busca_Tile(0, 0), nullptr);
  // The list holds four entries, so a fifth tile pushes out the oldest, (0, 0). The look-up just
  // before does not save it. The new entry goes to the front, as the checks on index 0 show.
  ASSERT_NE(nivel.Get_Tile(0, 1, error, nullptr, true), nullptr);
  EXPECT_EQ(nivel.open_tiles.Count(), 4);
  EXPECT_EQ(nivel.Busca_Tile(0, 0), nullptr);
  EXPECT_EQ(nivel.open_tiles[0].i, 0);
  EXPECT_EQ(nivel.open_tiles[0].j, 1);

  // Row 2 has no files: a blank text, and no second look while the entry is held.
  DString texto;
  TDibIG z;
  EXPECT_FALSE(Zona(v, TRectIG(0, 130, 40, 170), 40, 40, z, &texto));
  EXPECT_STREQ(texto.c_str(), " ");
  // The file now exists, but the failed entry for (0, 2) is still held and answers with its blank
  // text, so the disk is not looked at again.
  Escribe_Tile(Recorta(imagen_, 0, 0, 64, 64), Ruta("t0_00_02.rmap"));
  texto.Empty();
  EXPECT_FALSE(Zona(v, TRectIG(0, 130, 40, 170), 40, 40, z, &texto));
  EXPECT_STREQ(texto.c_str(), " ");
  // Four other tiles fill the list and push out the failed entry. Only then does the next zone
  // look for the file again and find it.
  for (auto [c, r] : {std::pair{1, 0}, {1, 1}, {2, 1}, {3, 1}}) ASSERT_NE(nivel.Get_Tile(c, r, error, nullptr, true), nullptr);
  EXPECT_EQ(nivel.Busca_Tile(0, 2), nullptr);
  EXPECT_TRUE(Zona(v, TRectIG(0, 128, 64, 192), 64, 64, z));

  // A request straddling four tiles is served from its top-left tile alone.
  TRasterFileTilesMultLayer w;
  ASSERT_TRUE(Lee_Indice(w, dir_, Indice(256, 192, Niveles_Piramide()), error)) << error.c_str();
  TDibIG s;
  // The corner 60 / 64 = 0 in both directions chooses tile (0, 0), although the zone runs on to
  // 70. The single open entry shows that the neighbours were not touched.
  ASSERT_TRUE(Zona(w, TRectIG(60, 60, 70, 70), 10, 10, s));
  EXPECT_TRUE(rmap_test::Mismas_Filas(s, Recorta(imagen_, 0, 0, 64, 64)));
  ASSERT_EQ(w.levels[0].open_tiles.Count(), 1);
  EXPECT_EQ(w.levels[0].open_tiles[0].i, 0);
  EXPECT_EQ(w.levels[0].open_tiles[0].j, 0);
}

TEST_F(TiledRaster, UnreadableTilesGiveTheUnreadableText) {
  // Two kinds of unreadable tile: a file with the right extension and wrong contents, and a proper
  // BMP, which is an image but not accepted as a tile here.
  Escribe_Texto(Ruta("t0_00_00.rmap"), "not a raster at all");
  TDibIG bmp;
  ASSERT_TRUE(bmp.Crea(64, 64, 24));
  DString error;
  ASSERT_TRUE(bmp.SaveFile_BMP(Nombre(Ruta("b_00_00.bmp")).c_str(), error));
  // The expected line comes from the same message table, so the test does not depend on the
  // language in use. Only the start of the text is compared, since more may follow it.
  DString const linea = TIdiomaDefGPS::Formato('E', 253, "", "Unsupported raster file version: ");
  for (char const* patron : {"t0_%02d_%02d.rmap", "b_%02d_%02d.bmp"}) {
    Nivel l;
    l.patron = patron;
    TRasterFileTilesMultLayer v;
    ASSERT_TRUE(Lee_Indice(v, dir_, Indice(64, 64, {l}), error)) << error.c_str();
    DString texto;
    TDibIG z;
    EXPECT_FALSE(Zona(v, TRectIG(0, 0, 32, 32), 32, 32, z, &texto)) << patron;
    EXPECT_EQ(std::string(texto.c_str()).rfind(linea.c_str(), 0), 0u) << patron << ": " << texto.c_str();
    // The failed entry answers its first text again.
    DString otra;
    // The error goes into a fresh string, so the text found there can only come from the entry
    // that was kept.
    EXPECT_EQ(v.levels[0].Get_Tile(0, 0, otra, nullptr, true), nullptr);
    EXPECT_STREQ(otra.c_str(), texto.c_str());
  }
}

TEST_F(TiledRaster, QueriesLevelsDescriptionsAndLists) {
  Piramide();
  TRasterFileTilesMultLayer v;
  DString error;
  ASSERT_TRUE(Lee_Indice(v, dir_, Indice(256, 192, Niveles_Piramide()), error)) << error.c_str();
  EXPECT_EQ(v.Get_Level_At(TPointIG(10, 10)), 0);
  // Row 2 exists only in the half picture.
  EXPECT_EQ(v.Get_Level_At(TPointIG(10, 150)), 1);
  DString texto;
  ASSERT_TRUE(v.Get_Tile_Description(TPointIG(70, 10), texto));
  EXPECT_STREQ(texto.c_str(), Nombre(Ruta("t0_01_00.rmap")).c_str());
  // 70 / 64 = 1 and 150 / 64 = 2 name the level 0 file, even though level 1 covers this point. The
  // missing file is reported by its full name behind the message.
  ASSERT_TRUE(v.Get_Tile_Description(TPointIG(70, 150), texto));
  std::string const esperado = std::string(TIdiomaDefGPS::Formato('E', 306, "", "Tile not downloaded")) + ": " +
                               Nombre(Ruta("t0_01_02.rmap")).c_str();
  EXPECT_EQ(texto.c_str(), esperado);
  EXPECT_FALSE(v.Get_Tile_Description(TPointIG(-5, 10), texto));
  // A query-made entry is opened in place when a zone needs it.
  TDibIG z;
  EXPECT_TRUE(Zona(v, TRectIG(70, 10, 90, 30), 20, 20, z));
  int veces = 0;
  // The description above already made an entry for tile (1, 0). Exactly one must remain after the
  // zone; a second would take up a place among the few held.
  for (int k = 0; k < v.levels[0].open_tiles.Count(); ++k) veces += v.levels[0].open_tiles[k].i == 1 && v.levels[0].open_tiles[k].j == 0;
  EXPECT_EQ(veces, 1);

  int32_t i = 0, j = 0;
  TRectIGd r;
  EXPECT_TRUE(v.Parse_Tile_Name("t0_03_01.rmap", i, j, r));
  EXPECT_EQ(i, 3);
  EXPECT_EQ(j, 1);
  VectorP<DString> lista(8, 8, true);
  v.List_Tile_Files(lista, true);
  // The name part becomes "*": the half picture beside them matches too.
  ASSERT_EQ(lista.Count(), 9);
  EXPECT_STREQ(lista[0].c_str(), "half.rmap");
  EXPECT_STREQ(lista[1].c_str(), "t0_00_00.rmap");
  EXPECT_STREQ(lista[2].c_str(), "t0_00_01.rmap");
  EXPECT_STREQ(lista[8].c_str(), "t0_03_01.rmap");
  VectorP<DString> sin(8, 8, true);
  v.List_Tile_Files(sin, false);
  EXPECT_STREQ(sin[3].c_str(), "t0_01_00");

  // Cut at 500, still sorted.
  std::string const otro = quorv_test::NewTempSubdir("many");
  // 26 columns by 20 rows give 520 different names, 20 more than the list takes. The files are
  // empty, as listing only needs their names.
  for (int k = 0; k < 520; ++k) {
    char nombre[32];
    std::snprintf(nombre, sizeof nombre, "/m_%02d_%02d.png", k % 26, k / 26);
    Escribe_Texto(otro + nombre, "");
  }
  Nivel l;
  l.patron = "m_%02d_%02d.png";
  TRasterFileTilesMultLayer m;
  ASSERT_TRUE(Lee_Indice(m, otro, Indice(64, 64, {l}), error));
  VectorP<DString> muchos(8, 8, true);
  m.List_Tile_Files(muchos, true);
  ASSERT_EQ(muchos.Count(), 500);
  // Strictly less, so a name listed twice would fail as well.
  for (int k = 1; k < muchos.Count(); ++k) EXPECT_LT(muchos[k - 1].Strcmp(muchos[k].c_str()), 0);
}

TEST_F(TiledRaster, AnIndexNamingItselfAsTileFails) {
  Nivel l;
  l.patron = "self.rmapt";
  // Written by hand and not through Lee_Indice, because the file must carry the very name its
  // level points to.
  Escribe_Texto(Ruta("self.rmapt"), Indice(64, 64, {l}));
  TRasterFileTilesMultLayer v;
  DString error;
  ASSERT_TRUE(v.Open(Nombre(Ruta("self.rmapt")), error, 1, nullptr)) << error.c_str();
  TDibIG z;
  DString texto;
  // Opening succeeded because it opens no tiles. The zone needs the tile, which is this same
  // index, and that must end in a refusal with a text instead of going round for ever.
  EXPECT_FALSE(Zona(v, TRectIG(0, 0, 32, 32), 32, 32, z, &texto));
  EXPECT_FALSE(texto.IsEmpty());
}

TEST_F(TiledRaster, WildcardPatternsTakeTheFirstMatch) {
  Escribe_Tile(rmap_test::Imagen(64, 64, 24, 5), Ruta("w_00_00_v2.rmap"));
  Nivel l;
  l.patron = "w_%02d_%02d_*.rmap";
  TRasterFileTilesMultLayer v;
  DString error;
  ASSERT_TRUE(Lee_Indice(v, dir_, Indice(64, 64, {l}), error)) << error.c_str();
  TTileEntry* e = v.levels[0].Get_Tile(0, 0, error, nullptr, true);
  ASSERT_NE(e, nullptr) << error.c_str();
  // The entry keeps the name of the file that was found, not the pattern with its "*".
  EXPECT_STREQ(e->nombre.c_str(), Nombre(Ruta("w_00_00_v2.rmap")).c_str());
}

TEST_F(TiledRaster, IndexesLoadThroughTheImageLoader) {
  Piramide();
  std::string const indice = Indice(256, 128, Niveles_Piramide());
  Escribe_Texto(Ruta("p.rmapt"), indice);
  Escribe_Texto(Ruta("p.RTILE"), indice);
  for (char const* f : {"p.rmapt", "p.RTILE"}) {
    TDibIGformat imagen;
    DString error;
    ASSERT_TRUE(imagen.Lee(Nombre(Ruta(f)).c_str(), error)) << f << ": " << error.c_str();
    // Without options the loader puts a cache viewer in front of the tiles; the options tried
    // further down give the tiled viewer itself.
    auto* cache = dynamic_cast<TVisorQuorvGPSFormat_Cache*>(imagen.visor);
    ASSERT_NE(cache, nullptr) << f;
    EXPECT_EQ(cache->display_flags[0], 0);
    EXPECT_EQ(imagen.Width(), 256);
    TDibIG z;
    TParamsSubTDib params;
    params.dib = &z;
    params.multithread = 0;
    TRectIG origen(0, 0, 64, 64);
    EXPECT_TRUE(imagen.Genera_SubTdib2(TRectIG(0, 0, 64, 64), origen, params)) << params.texto.c_str();
  }
  for (char const* s : {"/OnlyHeader", "/nocache"}) {
    TDibIGformat imagen;
    DString error;
    ASSERT_TRUE(imagen.Lee(Nombre(Ruta("p.rmapt")).c_str(), error, nullptr, s)) << s << ": " << error.c_str();
    auto* tiles = dynamic_cast<TRasterFileTilesMultLayer*>(imagen.visor);
    ASSERT_NE(tiles, nullptr) << s;
    EXPECT_EQ(tiles->sirve_subimagenes, 1);
  }
  // Inline in XML: relative names against the given file's folder.
  TXMLDocument doc;
  TItemXML raiz;
  DString error;
  std::string const inline_xml = "<rtile>" + indice + "</rtile>";
  ASSERT_TRUE(doc.Read_Text(CDString(inline_xml.c_str()), raiz, error)) << error.c_str();
  TDibIGformat imagen;
  // The file map.xml is never written: its name only supplies the folder for the relative tile
  // names.
  ASSERT_TRUE(imagen.Lee_XML(raiz, Nombre(Ruta("map.xml")).c_str(), error, "/nocache")) << error.c_str();
  TDibIG z;
  ASSERT_TRUE(Zona(*imagen.visor, TRectIG(64, 0, 128, 64), 64, 64, z));
  EXPECT_TRUE(rmap_test::Mismas_Filas(z, Recorta(imagen_, 64, 0, 64, 64)));
  // Two indexes in one element, and an element of another name. Both are well-formed, so the
  // reading of the XML succeeds and the refusal has to come from Lee_XML.
  for (std::string const& malo : {"<rtile>" + indice + indice + "</rtile>", "<other>" + indice + "</other>"}) {
    TItemXML otra;
    ASSERT_TRUE(doc.Read_Text(CDString(malo.c_str()), otra, error));
    error.Empty();
    EXPECT_FALSE(imagen.Lee_XML(otra, Nombre(Ruta("map.xml")).c_str(), error, nullptr));
    EXPECT_FALSE(error.IsEmpty());
    // The image held a loaded index before the first of these calls; a refused one must not leave
    // it looking loaded.
    EXPECT_FALSE(imagen.EsDinamico());
  }
}

}  // namespace
