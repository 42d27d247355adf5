// The raster map writer in tools/ through its command line, against our reader and the peers that read
// the same input: GDAL on the SRTM tile, libjpeg's djpeg on the JPEG cells.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "engine/base/dustring.h"
#include "engine/graphics/images/dib_ig.h"
#include "engine/maps/raster/visor_quorv_gps_format.h"
#include "tests/maps/raster/rmap_fixture.h"
#include "engine/maps/lista_mapas_plugin.h"
#include "tests/support/default_codepage.h"
#include "tests/support/image_peers.h"
#include "tests/support/image_plugins.h"

namespace {

using rmap_test::Abre;
using rmap_test::Lee_Celda;
using rmap_test::Ruta;

// Read_Hgt opens the zip itself, while GDAL reaches the same entry through its /vsizip/ prefix.
std::string const kTile = std::string(QUORV_FIXTURES_DIR) + "/srtm/N42E001.hgt.zip";

using rmap_test::Make_Rmap;

// What a command prints.
std::string Salida(std::string const& orden) {
  // The exit status is dropped and a failed popen gives an empty text, so callers have to judge
  // the command by what it printed.
  std::string texto;
  FILE* p = popen(orden.c_str(), "r");
  if (p == nullptr) return texto;
  char buffer[4096];
  // Appending by count keeps zero bytes, which raw pixel output contains.
  for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, p)) > 0;) texto.append(buffer, n);
  pclose(p);
  return texto;
}

// Every sample of every cell of a layer, put back together.
TRmapImagen Capa_Entera(TVisorQuorvGPSFormat& v, int32_t capa) {
  TCapaRaster* layer = v.Capa(capa);
  // The header must be loaded before the layer's size and cell counts are used. EXPECT stands here
  // because ASSERT cannot be used in a function that returns a value.
  EXPECT_TRUE(layer->Load_Layer_Header());
  // A negative height marks rows stored from the top down; the image needs the plain count.
  int32_t alto = layer->height < 0 ? -layer->height : layer->height;
  TRmapImagen todo = TRmapImagen::Vacia(layer->width, alto, 16, true, {});
  for (int32_t r = 0; r < layer->cells_down; ++r)
    for (int32_t c = 0; c < layer->cells_across; ++c) {
      TDibIG celda;
      // An unreadable cell is reported and its area stays as Vacia left it, so the remaining cells
      // are still checked.
      if (!Lee_Celda(v, capa, c, r, celda)) {
        ADD_FAILURE() << "cell " << c << "," << r << " of layer " << capa;
        continue;
      }
      for (int32_t y = 0; y < celda.AHeight(); ++y) {
        auto const* fila = reinterpret_cast<uint16_t const*>(celda.GetBits() + static_cast<int64_t>(celda.LineSizeBytes()) * y);
        // The cell's own size bounds the loops, as cells at the right and bottom edges can be
        // smaller: with 256-pixel cells, a width of 1201 leaves 177 for the fifth, which starts at
        // 1024.
        for (int32_t x = 0; x < celda.Width(); ++x) todo.Set(c * v.cell_width + x, r * v.cell_height + y, fila[x]);
      }
    }
  return todo;
}

TEST(MakeRmap, SrtmTileReadsBackSampleForSampleAndAsGdalReadsIt) {
  ASSERT_TRUE(quorv_test::HavePeer("gdallocationinfo"));
  TRmapImagen hgt;
  std::string error;
  ASSERT_TRUE(Read_Hgt(kTile, hgt, error)) << error;
  ASSERT_EQ(hgt.width, 1201);
  // Random points, with GDAL's reading of the same zip.
  std::mt19937 azar(42);
  // The generator has a fixed seed, so a failing point comes up again in the next run.
  std::vector<std::pair<int32_t, int32_t>> puntos;
  std::string entrada;
  for (int i = 0; i < 300; ++i) {
    puntos.emplace_back(static_cast<int32_t>(azar() % 1201), static_cast<int32_t>(azar() % 1201));
    entrada += std::to_string(puntos.back().first) + " " + std::to_string(puntos.back().second) + "\n";
  }
  ASSERT_TRUE(quorv_test::WriteFileBytes(Ruta("puntos.txt"), entrada));
  // gdallocationinfo reads one "column row" pair per line and prints one value per line in the
  // same order, which lets the values be matched to puntos by position.
  std::istringstream gdal(Salida("gdallocationinfo -valonly /vsizip/" + kTile + "/N42E001.hgt < " + Ruta("puntos.txt")));
  // This reference comes from the project's own reduction, so one of its samples is also worked
  // out by hand at the end of the loop.
  TRmapImagen n1 = Reduce_Half(hgt);
  for (int codificacion : {2, 9}) {
    std::string salida = Ruta("andorra" + std::to_string(codificacion) + ".qdem");
    ASSERT_EQ(Make_Rmap(kTile + " " + salida + " --encoding " + std::to_string(codificacion)), 0)
        << quorv_test::ReadFileBytes(Ruta("make_rmap.err"));
    TVisorQuorvGPSFormat v;
    DString e;
    ASSERT_TRUE(Abre(v, salida, e)) << e.c_str();
    // The options do not mention elevation or cell size: the first follows from the input and the
    // .qdem output, the second is the tool's default.
    EXPECT_EQ(v.datos_elevacion, 1);
    EXPECT_EQ(v.height, -1201);
    EXPECT_EQ(v.cell_width, 256);
    // 1201, 601, 301, 151, 76, 38.
    ASSERT_EQ(v.Num_Capas(), 6);
    TRmapImagen leida = Capa_Entera(v, 0);
    EXPECT_TRUE(leida.filas == hgt.filas) << codificacion;
    // The GDAL stream can be read through only once, so it is used in the first pass. Encoding 9
    // is still tied to it, as both passes must equal hgt.
    if (codificacion == 2) {
      for (auto [x, y] : puntos) {
        int valor = 0;
        gdal >> valor;
        ASSERT_TRUE(static_cast<bool>(gdal)) << "gdallocationinfo gave fewer values than points";
        // Get hands back the 16 raw bits, so a height of -5 would read as 65531 without the cast.
        EXPECT_EQ(static_cast<int16_t>(leida.Get(x, y)), valor) << x << "," << y;
      }
    }
    // The writer's level 1: the mean of the valid samples of each 2 x 2 block.
    TRmapImagen nivel1 = Capa_Entera(v, 1);
    EXPECT_TRUE(nivel1.filas == n1.filas) << codificacion;
    // Sample (100, 150) of level 1 stands for columns 200 and 201 and rows 300 and 301. lround
    // takes halves away from zero: 2, 2, 3, 3 average 2.5 and give 3. The sum is valid only while
    // none of the four is the no-data value.
    int16_t a = static_cast<int16_t>(hgt.Get(200, 300)), b = static_cast<int16_t>(hgt.Get(201, 300)),
            c = static_cast<int16_t>(hgt.Get(200, 301)), d = static_cast<int16_t>(hgt.Get(201, 301));
    EXPECT_EQ(static_cast<int16_t>(nivel1.Get(100, 150)), static_cast<int16_t>(std::lround((a + b + c + d) / 4.0)));
  }
}

TEST(MakeRmap, NoDataSamplesStayOutOfTheAverages) {
  // The rows are (100, none, 103), (none, none, none) and (none, none, 7), with -32768 for none.
  // Counted as a height, it would turn the first block into (100 - 3 * 32768) / 4 = -24551 instead
  // of 100.
  std::vector<int16_t> m = {100, -32768, 103, -32768, -32768, -32768, -32768, -32768, 7};
  TRmapImagen im = TRmapImagen::Vacia(3, 3, 16, true, {});
  for (int i = 0; i < 9; ++i) im.Set(i % 3, i / 3, static_cast<uint16_t>(m[static_cast<size_t>(i)]));
  TRmapImagen r = Reduce_Half(im);
  // An odd size rounds up, so column 2 and row 2 form blocks of their own: 103 and 7 stand alone,
  // and a block with no valid sample stays -32768.
  ASSERT_EQ(r.width, 2);
  EXPECT_EQ(static_cast<int16_t>(r.Get(0, 0)), 100);
  EXPECT_EQ(static_cast<int16_t>(r.Get(1, 0)), 103);
  EXPECT_EQ(static_cast<int16_t>(r.Get(0, 1)), -32768);
  EXPECT_EQ(static_cast<int16_t>(r.Get(1, 1)), 7);
}

TEST(MakeRmap, VersionFourElevationFilesFromTheTool) {
  std::string salida = Ruta("v4.qdem");
  // Cells of 100 do not divide 256, so the rows of cells are 100, 100 and 56 high and the short
  // last one is read too.
  ASSERT_EQ(Make_Rmap(std::string(QUORV_FIXTURES_DIR) + "/srtm/andorra_256.hgt " + salida + " --version 4 --cell 100x100"), 0);
  TVisorQuorvGPSFormat v;
  DString e;
  ASSERT_TRUE(Abre(v, salida, e));
  EXPECT_EQ(v.height, -256);
  EXPECT_EQ(v.top_down_elevation, 1);
  TRmapImagen hgt;
  std::string error;
  ASSERT_TRUE(Read_Hgt(std::string(QUORV_FIXTURES_DIR) + "/srtm/andorra_256.hgt", hgt, error));
  EXPECT_TRUE(Capa_Entera(v, 0).filas == hgt.filas);
}

// A random picture of a depth, as our bitmap and as a BMP file.
void Dibujo(TDibIG& dib, int w, int h, int bpp, int indices, uint32_t semilla) {
  std::mt19937 azar(semilla);
  std::vector<uint32_t> paleta;
  // Up to 8 bits the palette has its full 2^bpp entries, 16 for 4 bits; deeper pictures get none.
  // The mask leaves the top byte of each colour at zero.
  for (int i = 0; i < (bpp <= 8 ? 1 << bpp : 0); ++i) paleta.push_back(azar() & 0xFFFFFF);
  // The negative height makes row 0 the top one in memory, and the tests that compare against this
  // bitmap count on that order.
  ASSERT_TRUE(dib.Crea(w, -h, bpp, static_cast<int>(paleta.size()), paleta.empty() ? nullptr : paleta.data(), true));
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      if (bpp <= 8) {
        // indices may be smaller than the palette, so that a 4-bit picture can hold only values
        // that fit in 2 bits.
        dib.SetPixel(x, y, static_cast<int>(azar() % static_cast<uint32_t>(indices)));
      } else {
        uint8_t* p = dib.GetBits() + static_cast<int64_t>(dib.LineSizeBytes()) * y + x * (bpp / 8);
        for (int k = 0; k < bpp / 8; ++k) p[k] = static_cast<uint8_t>(azar());
      }
    }
}

// The picture written as a BMP file of the test; its Linux path.
std::string Dibujo_Bmp(TDibIG& dib, int w, int h, int bpp, int indices, uint32_t semilla, std::string const& nombre) {
  // The caller keeps dib as the expected picture, while the tool gets the file written from it.
  Dibujo(dib, w, h, bpp, indices, semilla);
  DString e;
  std::string bmp = Ruta(nombre);
  EXPECT_TRUE(dib.SaveFile_BMP(quorv_test::Nombre(bmp).c_str(), e)) << e.c_str();
  return bmp;
}

TEST(MakeRmap, PicturesOfEveryDepthAreStoredAsGiven) {
  struct Caso {
    int bpp_bmp;
    int indices;
    int bpp;
  };
  // The first depth is that of the BMP file, the last the one asked of the tool. The 2-bit case
  // starts from a 4-bit file that uses just four indices, so nothing is lost on the way down.
  for (Caso c : {Caso{1, 2, 1}, Caso{4, 4, 2}, Caso{4, 16, 4}, Caso{8, 256, 8}, Caso{16, 0, 16}, Caso{24, 0, 24},
                 Caso{32, 0, 32}}) {
    TDibIG dib;
    std::string bmp = Dibujo_Bmp(dib, 300, 70, c.bpp_bmp, c.indices, static_cast<uint32_t>(c.bpp), "dibujo.bmp");
    DString e;
    std::string salida = Ruta("dibujo.rmap");
    ASSERT_EQ(Make_Rmap(bmp + " " + salida + " --bpp " + std::to_string(c.bpp) + " --cell 128x64"), 0)
        << quorv_test::ReadFileBytes(Ruta("make_rmap.err"));
    TVisorQuorvGPSFormat v;
    ASSERT_TRUE(Abre(v, salida, e));
    EXPECT_EQ(v.Get_Bits_Per_Pixel(), c.bpp);
    // 300x70 in cells of 128x64 makes columns of 128, 128 and 44 and rows of 64 and 6.
    for (int32_t r = 0; r < 2; ++r)
      for (int32_t col = 0; col < 3; ++col) {
        TDibIG celda;
        ASSERT_TRUE(Lee_Celda(v, 0, col, r, celda)) << c.bpp;
        bool iguales = true;
        for (int y = 0; y < celda.AHeight() && iguales; ++y)
          for (int x = 0; x < celda.Width() && iguales; ++x) {
            // Pixel (10, 3) of cell (2, 1) is pixel (266, 67) of the picture.
            int sx = col * 128 + x, sy = r * 64 + y;
            iguales = celda.GetPixel(x, y).color == dib.GetPixel(sx, sy).color;
            // Equal colours are not enough with a palette, since a reordered one could show the
            // same picture through other indices.
            if (c.bpp <= 8) iguales = iguales && celda.GetPixelIndex(x, y) == dib.GetPixelIndex(sx, sy);
            // The loops stop at the first difference, so a bad cell gives one failure and not
            // thousands.
            EXPECT_TRUE(iguales) << c.bpp << " at " << sx << "," << sy;
          }
      }
  }
}

// Pictures ImageMagick draws, stored at their own depth, hold the colours ImageMagick reads from them.
TEST(MakeRmap, ImageMagickPicturesKeepTheirColours) {
  ASSERT_TRUE(quorv_test::HavePeer("convert"));
  struct Caso {
    char const* tipo;
    int bpp;
  };
  for (Caso c : {Caso{"-type TrueColor", 24}, Caso{"-colors 200 -type Palette", 8}, Caso{"-colors 12 -type Palette", 4}}) {
    std::string bmp = Ruta("magick.bmp");
    ASSERT_EQ(quorv_test::RunCommand("convert -size 150x90 plasma:fractal -seed 3 " + std::string(c.tipo) + " -compress none BMP3:" + bmp), 0);
    // The colours are taken from the BMP that the tool reads, after any palette reduction, and not
    // from the drawing before it.
    std::string rgb = Salida("convert " + bmp + " -depth 8 rgb:-");
    // 40500 bytes are needed for the indexing below, so a failed or short output stops the test
    // here.
    ASSERT_EQ(rgb.size(), 150u * 90u * 3u);
    std::string salida = Ruta("magick.rmap");
    // Without --bpp the tool has to take the depth from the file, which the check of c.bpp
    // confirms.
    ASSERT_EQ(Make_Rmap(bmp + " " + salida + " --cell 64x64 --levels 1"), 0) << quorv_test::ReadFileBytes(Ruta("make_rmap.err"));
    TVisorQuorvGPSFormat v;
    DString e;
    ASSERT_TRUE(Abre(v, salida, e));
    EXPECT_EQ(v.Get_Bits_Per_Pixel(), c.bpp) << c.tipo;
    int distintos = 0;
    for (int32_t r = 0; r < 2; ++r)
      for (int32_t col = 0; col < 3; ++col) {
        TDibIG celda;
        ASSERT_TRUE(Lee_Celda(v, 0, col, r, celda));
        for (int y = 0; y < celda.AHeight(); ++y)
          for (int x = 0; x < celda.Width(); ++x) {
            // The peer's output is one run of RGB triples from the top row down. Pixel (5, 2) of
            // cell (1, 1) is (69, 66) in the picture, at byte (66 * 150 + 69) * 3 = 29907.
            size_t i = (static_cast<size_t>(r * 64 + y) * 150 + static_cast<size_t>(col * 64 + x)) * 3;
            TColorIG p = celda.GetPixel(x, y);
            // char may be signed, so 200 could read as -56; the casts make the bytes comparable
            // with the channels.
            distintos += p.Red() != static_cast<uint8_t>(rgb[i]) || p.Green() != static_cast<uint8_t>(rgb[i + 1]) ||
                         p.Blue() != static_cast<uint8_t>(rgb[i + 2]);
          }
      }
    EXPECT_EQ(distintos, 0) << c.tipo;
  }
}

TEST(MakeRmap, ToolOptionsAndRefusals) {
  TDibIG dib;
  std::string bmp = Dibujo_Bmp(dib, 40, 30, 24, 0, 3, "op.bmp");
  DString e;
  // Absent slots, a bottom-up file and a version-9 extra text stored in Windows-1252.
  std::string salida = Ruta("op.rtmap");
  ASSERT_EQ(Make_Rmap(bmp + " " + salida + " --levels 3 --absent 1 --bottom-up --version 9 --extra 'Ñandú'"), 0)
      << quorv_test::ReadFileBytes(Ruta("make_rmap.err"));
  // 65001 is UTF-8, the form of the literal that the text is compared with below.
  quorv_test::DefaultCodepage motor(65001);
  TVisorQuorvGPSFormat v;
  ASSERT_TRUE(Abre(v, salida, e));
  EXPECT_EQ(v.height, 30);
  EXPECT_TRUE(v.Fits_In_Memory());
  // Of levels 0, 1 and 2 the absent one is left out of the count, so the second layer is level 2.
  ASSERT_EQ(v.Num_Capas(), 2);
  EXPECT_EQ(v.Capa(1)->level_index, 2.0f);
  DString texto;
  ASSERT_TRUE(v.Read_Extra_Data(texto, e));
  EXPECT_EQ(std::string(texto.c_str()), "Ñandú");
  std::string bytes = quorv_test::ReadFileBytes(salida);
  // The text ends the file with one byte per letter, five in all, where UTF-8 would take seven.
  // The literal is split because the a after \xD1 would be read as another hex digit.
  EXPECT_EQ(bytes.substr(bytes.size() - 5), "\xD1" "and\xFA");
  // Whole, the picture is the bitmap read back at 1:1.
  TDibIG entero;
  TParamsSubTDib params;
  params.dib = &entero;
  TRectIG origen(0, 0, 40, 30);
  ASSERT_TRUE(v.Generate_Sub_Bitmap(origen, TRectIG(0, 0, 40, 30), params));
  ASSERT_EQ(entero.Height(), 30);
  // With a positive height row 29 is the top of the picture, which dib, made top-down, keeps in
  // row 0.
  EXPECT_EQ(entero.GetPixel(3, 29).color, dib.GetPixel(3, 0).color);

  // Exit code 2 stands for a refused command line, 1 for options that are accepted but work that
  // then fails. Encoding 9, taken for elevation above, is refused for this 24-bit picture.
  for (std::string mal : {"--version 3", "--version 11", "--encoding 5", "--bpp 12", "--encoding 9", "--nothing"})
    EXPECT_EQ(Make_Rmap(bmp + " " + Ruta("x.rmap") + " " + mal), 2) << mal;
  // The arrow has no place in Windows-1252, so the text cannot be stored.
  EXPECT_EQ(Make_Rmap(bmp + " " + Ruta("x.rmap") + " --version 9 --extra '→'"), 1);
  EXPECT_EQ(Make_Rmap(Ruta("missing.bmp") + " " + Ruta("x.rmap")), 1);
  EXPECT_EQ(Make_Rmap(bmp + " " + Ruta("x.qdem")), 2);
}

TEST(MakeRmap, JpegCellsAreJpegFilesThatDjpegReads) {
  ASSERT_TRUE(quorv_test::HavePeer("djpeg"));
  TDibIG dib;
  std::string bmp = Dibujo_Bmp(dib, 300, 70, 24, 0, 4, "foto.bmp");
  DString e;
  std::string salida = Ruta("foto.rmap");
  ASSERT_EQ(Make_Rmap(bmp + " " + salida + " --encoding 7 --cell 128x64 --levels 1 --quality 80"), 0);
  TVisorQuorvGPSFormat v;
  ASSERT_TRUE(Abre(v, salida, e));
  TCapaRaster* capa = v.Capa(0);
  ASSERT_TRUE(capa->Load_Layer_Header());
  // The record of the last cell (44 x 6): encoding 7, its size, then a JPEG file.
  ASSERT_TRUE(capa->Seek_Cell(2, 1));
  // Seek_Cell leaves the file at the start of the cell's record, so the position gives its offset
  // in the bytes read separately below.
  int64_t pos = v.file.PosActual64();
  std::string bytes = quorv_test::ReadFileBytes(salida);
  int32_t codificacion = 0, tam = 0;
  // memcpy is used because the record may start at an offset that is not a multiple of 4. The JPEG
  // data follow these two fields, at pos + 8.
  std::memcpy(&codificacion, bytes.data() + pos, 4);
  std::memcpy(&tam, bytes.data() + pos + 4, 4);
  EXPECT_EQ(codificacion, 7);
  ASSERT_TRUE(quorv_test::WriteFileBytes(Ruta("celda.jpg"), bytes.substr(static_cast<size_t>(pos + 8), static_cast<size_t>(tam))));
  std::string pnm = Salida("djpeg -pnm " + Ruta("celda.jpg"));
  // The last column keeps 300 - 256 = 44 pixels and the last row 70 - 64 = 6. P6 is the colour
  // form of PNM, so the header confirms three channels as well.
  EXPECT_EQ(pnm.rfind("P6\n44 6\n255\n", 0), 0u) << pnm.substr(0, 20);
}

// Read through the JPEG plug-in, each cell is what djpeg makes of the bytes at the cell's place in
// the file.
TEST(MakeRmap, JpegCellsReadAsDjpegDecodesTheirBytes) {
  ASSERT_TRUE(quorv_test::HavePeer("djpeg"));
  quorv_test::Copia_PlugIns_Imagen();
  ASSERT_TRUE(quorv_test::Carga_Lista_Global());
  // The destructor empties the global list on any way out, an early return by ASSERT included. It
  // is declared before v and the bitmaps, so those are destroyed first, while the plug-ins are
  // still listed.
  struct Vacia {
    ~Vacia() { TListaMapasPlugIn::Global().Reset(); }
  } vacia;
  TDibIG dib;
  std::string const bmp = Dibujo_Bmp(dib, 300, 150, 24, 0, 9, "celdas_jpeg.bmp");
  std::string const salida = Ruta("celdas_jpeg.rmap");
  ASSERT_EQ(Make_Rmap(bmp + " " + salida + " --encoding 7 --cell 128x64 --levels 1 --quality 75"), 0);
  TVisorQuorvGPSFormat v;
  DString e;
  ASSERT_TRUE(Abre(v, salida, e)) << e.c_str();
  TCapaRaster* capa = v.Capa(0);
  ASSERT_TRUE(capa->Load_Layer_Header());
  // 150 rows in cells of 64 leave 22 for the third row, so cells of full and cut size are both
  // decoded.
  ASSERT_EQ(capa->cells_across, 3);
  ASSERT_EQ(capa->cells_down, 3);
  std::string const bytes = quorv_test::ReadFileBytes(salida);
  for (int32_t r = 0; r < capa->cells_down; ++r)
    for (int32_t c = 0; c < capa->cells_across; ++c) {
      std::string const que = "cell " + std::to_string(c) + "," + std::to_string(r);
      ASSERT_TRUE(capa->Seek_Cell(c, r)) << que;
      // The offset is taken right after the seek, before Lee_Celda uses the same reader.
      size_t const pos = static_cast<size_t>(v.file.PosActual64());
      // The eight header bytes must lie inside the file before they are copied out.
      ASSERT_LE(pos + 8, bytes.size()) << que;
      int32_t codificacion = 0, tam = 0;
      std::memcpy(&codificacion, bytes.data() + pos, 4);
      std::memcpy(&tam, bytes.data() + pos + 4, 4);
      ASSERT_EQ(codificacion, 7) << que;
      ASSERT_LE(pos + 8 + static_cast<size_t>(tam), bytes.size()) << que;
      ASSERT_TRUE(quorv_test::WriteFileBytes(Ruta("celda.jpg"), bytes.substr(pos + 8, static_cast<size_t>(tam))));
      // djpeg writes to a file here, so its exit status can be checked, which Salida does not
      // allow.
      ASSERT_EQ(quorv_test::RunCommand("djpeg -pnm -outfile '" + Ruta("celda.pnm") + "' '" + Ruta("celda.jpg") + "'"), 0);
      quorv_test::Imagen const peer = quorv_test::Pnm_Bgr(quorv_test::ReadFileBytes(Ruta("celda.pnm")));
      TDibIG celda;
      ASSERT_TRUE(Lee_Celda(v, 0, c, r, celda)) << que;
      // The loops below run over the peer's size, so the cell must match it before pixels are
      // compared.
      ASSERT_EQ(celda.Width(), peer.ancho) << que;
      ASSERT_EQ(celda.AHeight(), peer.alto) << que;
      int malos = 0;
      for (int y = 0; y < peer.alto; ++y)
        for (int x = 0; x < peer.ancho; ++x) {
          // A bitmap of positive height counts rows from the bottom: for a cell 22 high, the
          // peer's row 0 is row 21.
          TColorIG const col = celda.GetPixel(x, celda.Height() > 0 ? peer.alto - 1 - y : y);
          uint8_t const* p = &peer.pixeles[(static_cast<size_t>(y) * peer.ancho + x) * 3];
          // Pnm_Bgr puts blue first. No tolerance is given, so both decoders must agree on each
          // byte.
          if (col.Blue() != p[0] || col.Green() != p[1] || col.Red() != p[2]) ++malos;
        }
      EXPECT_EQ(malos, 0) << que;
    }
}

}  // namespace
