// Images read through the format plug-ins we ship (PNG on libpng, JPEG on libjpeg-turbo), checked
// against libpng's own decode and djpeg's.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/base/archivo_multiple.h"
#include "engine/base/item_xml.h"
#include "engine/graphics/images/dib_ig_format.h"
#include "engine/graphics/images/dib_ig_y_mask.h"
#include "engine/maps/lista_mapas_plugin.h"
#include "engine/maps/plugin_calls.h"
#include "engine/maps/raster/visor_grandes_bitmaps.h"
#include "engine/maps/raster/visor_plugin_rasters.h"
#include "engine/maps/raster/visor_quorv_gps_format_cache.h"
#include "platform/file_system.h"
#include "tests/support/dib_565.h"
#include "tests/support/image_peers.h"
#include "tests/support/nombre_fitx.h"
#include "tests/support/paquete.h"
#include "tests/support/image_plugins.h"
#include "tests/support/test_env.h"

namespace {

using quorv_test::Compara_565;
using quorv_test::HavePeer;
using quorv_test::Iguales;
using quorv_test::Imagen;
using quorv_test::Nombre;
using quorv_test::Png_Peer;
using quorv_test::Pnm_Bgr;
using quorv_test::ReadFileBytes;
using quorv_test::RunCommand;
using quorv_test::WriteFileBytes;

// The pixels of a bitmap, top row first, in the plug-ins' layout.
Imagen De_Dib(TDibIG const& dib) {
  Imagen img;
  img.ancho = dib.Width();
  img.alto = dib.AHeight();
  img.bytes = dib.Bits_Per_Pixel() / 8;
  // A dynamic image, or one loaded without pixels, has no bits and yields its size alone.
  if (dib.GetBits() == nullptr) return img;
  size_t const fila = size_t(img.ancho) * img.bytes;
  img.pixeles.resize(fila * img.alto);
  for (int y = 0; y < img.alto; ++y) {
    // A positive height stores the bottom row first, so row 0 of 16 lies at memory row 15. Only
    // the pixels of a line are copied: 61 of them at 3 bytes fill 183 of 184 bytes, and the
    // padding is not part of the picture.
    int const memoria = dib.Height() < 0 ? y : img.alto - 1 - y;
    std::memcpy(&img.pixeles[fila * y], dib.GetBits() + size_t(memoria) * dib.LineSizeBytes(), fila);
  }
  return img;
}

// A zone of a cached image at 1:1, as a painter asks for it, against the same part of the picture at
// the cells' 5-6-5; a cell stored under the wrong rows shows in a gradient.
void Zona_En_Cache(TDibIGformat& imagen, Imagen const& entera, int x0, int y0, int w, int h, std::string const& que) {
  TDibIG destino;
  TParamsSubTDib params;
  params.dib = &destino;
  // Cells loaded on this thread: a threaded request answers with the placeholder until they arrive.
  params.multithread = 0;
  // Source and target have the same size, so no scaling mixes pixels and each can be compared with
  // the one at (x0 + x, y0 + y).
  TRectIG origen(x0, y0, x0 + w, y0 + h);
  ASSERT_TRUE(imagen.Genera_SubTdib2(TRectIG(0, 0, w, h), origen, params)) << que << ": " << params.texto.c_str();
  EXPECT_EQ(params.estado_resultado, 1) << que;
  ASSERT_EQ(destino.Width(), w) << que;
  ASSERT_EQ(destino.AHeight(), h) << que;
  Compara_565(destino, entera, x0, y0, que);
}

// Our two plug-ins in the program folder, loaded into the engine's list as at start.
class PlugInImages : public ::testing::Test {
 protected:
  // The plug-ins are copied once for the suite, but the list is loaded again for each test,
  // because TearDown empties it.
  static void SetUpTestSuite() { quorv_test::Copia_PlugIns_Imagen(); }

  void SetUp() override {
    ASSERT_TRUE(quorv_test::Carga_Lista_Global());
    // An exact count, so that a plug-in that failed to load, or an extra one, ends the test before
    // its body runs.
    ASSERT_EQ(TListaMapasPlugIn::Global().plugins.Count(), 2);
    TArchivoMultipleReadR::CreateGlobals();
    dir_ = quorv_test::NewTempSubdir("plugin_images");
  }

  void TearDown() override {
    // The images are locals of the test body, so they are gone before the archive globals and the
    // plug-in list are taken down.
    TArchivoMultipleReadR::DeleteGlobals();
    TListaMapasPlugIn::Global().Reset();
  }

  std::string Ruta(std::string const& f) const { return dir_ + "/" + f; }
  // Ruta serves the shell and the standard library; Interno is the same path passed through
  // Nombre, for calls into the engine.
  std::string Interno(std::string const& f) const { return Nombre(Ruta(f)).c_str(); }

  // A picture made by ImageMagick: a gradient with a swirl, so that every row and column differs.
  void Convert(std::string const& opciones, std::string const& salida) {
    // A failed ASSERT leaves this function only, so callers wrap the call in
    // ASSERT_NO_FATAL_FAILURE to stop the test as well.
    ASSERT_TRUE(HavePeer("convert"));
    ASSERT_EQ(RunCommand("convert " + opciones + " '" + salida + "'"), 0) << opciones;
  }

  // djpeg's decode of a JPEG file.
  Imagen Djpeg(std::string const& jpg) {
    // EXPECT because the fatal form cannot be used in a function that returns a value; a failed
    // run is recorded here and the function carries on.
    EXPECT_TRUE(HavePeer("djpeg"));
    std::string const pnm = jpg + ".pnm";
    EXPECT_EQ(RunCommand("djpeg -pnm -outfile '" + pnm + "' '" + jpg + "'"), 0);
    return Pnm_Bgr(ReadFileBytes(pnm));
  }

  // identify's width and height.
  std::pair<int, int> Identify(std::string const& path) {
    EXPECT_TRUE(HavePeer("identify"));
    std::string const salida = path + ".size";
    EXPECT_EQ(RunCommand("identify -format '%w %h' '" + path + "' > '" + salida + "'"), 0);
    int w = 0, h = 0;
    EXPECT_EQ(std::sscanf(ReadFileBytes(salida).c_str(), "%d %d", &w, &h), 2);
    return {w, h};
  }

  std::string dir_;
};

TEST_F(PlugInImages, PngsAndJpegsLoadAsThePeersDecodeThem) {
  struct Caso {
    char const* fichero;
    std::string convert;  // empty: a JPEG made by cjpeg with `cjpeg`
    char const* cjpeg = "";
    // Expected depth, both for the full load and for the header alone: 32 where the file carries
    // transparency, 24 for the rest, grey and palette images included.
    int bits = 24;
  };
  std::string const fuente = "-size 61x37 gradient:navy-orange -swirl 90 ";
  ASSERT_NO_FATAL_FAILURE(Convert("-size 83x45 gradient:teal-yellow -swirl 120", Ruta("source.ppm")));
  for (Caso const& c :
       {Caso{"rgb.png", fuente + "-define png:color-type=2"},
        Caso{"rgba.png", fuente + "-alpha set -channel A -fx 'i/w' +channel -define png:color-type=6", "", 32},
        Caso{"grey.png", fuente + "-colorspace Gray -define png:color-type=0"},
        Caso{"grey16.png", fuente + "-colorspace Gray -depth 16 -define png:bit-depth=16 -define png:color-type=0"},
        Caso{"palette.png", fuente + "-colors 16 PNG8:"},
        Caso{"palette_trns.png", fuente + "-colors 16 -fill white -draw 'rectangle 0,0 9,9' -transparent white PNG8:", "", 32},
        Caso{"baseline.jpg", "", ""}, Caso{"progressive.JPG", "", "-progressive"},
        Caso{"grey.jpg", "", "-grayscale"}}) {
    std::string const path = Ruta(c.fichero);
    if (!c.convert.empty()) {
      // The PNG8: prefix belongs before the output name.
      std::string opciones = c.convert;
      std::string prefijo;
      if (opciones.size() > 5 && opciones.compare(opciones.size() - 5, 5, "PNG8:") == 0) {
        // The prefix moves from the end of the options to the front of the path, inside the
        // quotes, where convert takes it as the output format.
        prefijo = "PNG8:";
        opciones.resize(opciones.size() - 5);
      }
      ASSERT_TRUE(HavePeer("convert"));
      ASSERT_EQ(RunCommand("convert " + opciones + " '" + prefijo + path + "'"), 0) << c.fichero;
    } else {
      ASSERT_TRUE(HavePeer("cjpeg"));
      ASSERT_EQ(RunCommand(std::string("cjpeg ") + c.cjpeg + " -outfile '" + path + "' '" + Ruta("source.ppm") + "'"), 0);
    }
    TDibIGformat imagen;
    DString error;
    ASSERT_TRUE(imagen.Lee(Interno(c.fichero).c_str(), error)) << c.fichero << ": " << error.c_str();
    EXPECT_FALSE(imagen.EsDinamico()) << c.fichero;
    EXPECT_EQ(imagen.GetInfo()->biXPelsPerMeter, 7874) << c.fichero;
    Imagen const peer = c.convert.empty() ? Djpeg(path) : Png_Peer(path);
    Iguales(De_Dib(imagen), peer, c.fichero);
    EXPECT_EQ(imagen.Bits_Per_Pixel(), c.bits) << c.fichero;

    // No picture has a size or depth of -7, so an output left unwritten cannot pass for a result.
    int w = -7, h = -7, bpp = -7;
    ASSERT_TRUE(TDibIGformat::Lee_Cabecera_File(Interno(c.fichero).c_str(), w, h, bpp)) << c.fichero;
    EXPECT_EQ(std::make_pair(w, h), Identify(path)) << c.fichero;
    EXPECT_EQ(bpp, c.bits) << c.fichero;
  }
}

TEST_F(PlugInImages, SwitchesChooseHowAPlugInRasterLoads) {
  ASSERT_NO_FATAL_FAILURE(Convert("-size 40x30 gradient:red-blue -swirl 60 -define png:color-type=2", Ruta("small.png")));
  ASSERT_NO_FATAL_FAILURE(Convert("-size 1200x40 gradient:white-green -swirl 30", Ruta("wide.jpg")));
  // The JPEG plug-in asks for the cell cache for a raster wider than it keeps in memory.
  struct Caso {
    char const* fichero;
    char const* switches;
    // A load ends with pixels in memory, with a dynamic image whose zones are made on request, or,
    // under /nobits, with neither. en_cache tells whether the zones come through the cell cache.
    bool con_pixeles;
    bool dinamico;
    bool en_cache;
  };
  // The wide JPEG rows settle precedence: it goes to the cache by default, /notiles brings it into
  // memory, and /notiles still wins when /forcetiles is given too.
  for (Caso const& c : {Caso{"small.png", "/nobits", false, false, false}, Caso{"small.png", nullptr, true, false, false},
                        Caso{"small.png", "/forcetiles", false, true, true}, Caso{"wide.jpg", "", false, true, true},
                        Caso{"wide.jpg", "/notiles", true, false, false},
                        Caso{"wide.jpg", "/forcetiles /notiles", true, false, false}}) {
    std::string const que = std::string(c.fichero) + " " + (c.switches != nullptr ? c.switches : "(none)");
    TDibIGformat imagen;
    DString error;
    ASSERT_TRUE(imagen.Lee(Interno(c.fichero).c_str(), error, nullptr, c.switches)) << que << ": " << error.c_str();
    EXPECT_EQ(imagen.GetBits() != nullptr, c.con_pixeles) << que;
    EXPECT_EQ(imagen.EsDinamico(), c.dinamico) << que;
    Imagen const entera = std::string(c.fichero) == "small.png" ? Png_Peer(Ruta(c.fichero)) : Djpeg(Ruta(c.fichero));
    if (c.con_pixeles) Iguales(De_Dib(imagen), entera, que);
    // The cast of a null pointer is null, so an image without a viewer counts as not cached.
    EXPECT_EQ(dynamic_cast<TVisorQuorvGPSFormat_Cache*>(imagen.visor) != nullptr, c.en_cache) << que;
    if (c.dinamico) {
      EXPECT_EQ(imagen.Width(), entera.ancho) << que;
      // Cached, the plug-in raster reports itself top-down, as its zones are counted.
      EXPECT_EQ(imagen.Height(), c.en_cache ? -entera.alto : entera.alto) << que;
      EXPECT_EQ(imagen.Bits_Per_Pixel(), 24) << que;
      EXPECT_GT(imagen.MemoriaUsada(), 108) << que;
      // The zone ends at (32, 23), inside the 40 x 30 PNG as well as the 1200 x 40 JPEG.
      Zona_En_Cache(imagen, entera, 7, 3, 25, 20, que);
    }
    if (!c.con_pixeles && !c.dinamico) {
      // Under /nobits Lee succeeds and the image still reports no width, so success alone does not
      // mean there is something to paint.
      EXPECT_EQ(imagen.Width(), 0) << que;
    }
  }
}

TEST_F(PlugInImages, LargeImagesStayDynamicAndServeTheirZones) {
  ASSERT_NO_FATAL_FAILURE(Convert("-size 2000x1500 gradient:navy-gold -swirl 200", Ruta("large.png")));
  ASSERT_NO_FATAL_FAILURE(Convert("-size 2000x1500 gradient:black-orange -swirl 150 -quality 85", Ruta("large.jpg")));
  for (char const* fichero : {"large.png", "large.jpg"}) {
    Imagen const entera = std::string(fichero) == "large.png" ? Png_Peer(Ruta(fichero)) : Djpeg(Ruta(fichero));
    TDibIGformat imagen;
    DString error;
    ASSERT_TRUE(imagen.Lee(Interno(fichero).c_str(), error)) << fichero << ": " << error.c_str();
    ASSERT_TRUE(imagen.EsDinamico()) << fichero;
    // The plug-in asks for the cell cache: its cells, stored bottom row first, must keep the picture's rows.
    auto* cache = dynamic_cast<TVisorQuorvGPSFormat_Cache*>(imagen.visor);
    ASSERT_NE(cache, nullptr) << fichero;
    EXPECT_EQ(cache->cell_width, 256);
    EXPECT_EQ(cache->cell_height, 256);
    EXPECT_EQ(imagen.Width(), 2000);
    EXPECT_EQ(imagen.Height(), -1500);
    // Zones across cell borders and the last, partial row of cells.
    for (auto [x, y] : {std::pair{0, 0}, std::pair{1744, 1244}, std::pair{900, 333}, std::pair{100, 1200},
                        std::pair{1700, 200}}) {
      // With cells of 256, x from 900 to 1156 crosses the border at 1024 and y from 333 to 589 the
      // one at 512. The zone at (1744, 1244) ends exactly at (2000, 1500), in the partial cells:
      // 208 pixels wide in the last column, 220 high in the last row.
      Zona_En_Cache(imagen, entera, x, y, 256, 256, fichero + std::to_string(x));
    }
    // A target larger than the source gets the source's size and the source rectangle becomes it.
    TDibIG destino;
    TParamsSubTDib params;
    params.dib = &destino;
    TRectIG origen(10, 10, 110, 110);
    // origen is both input and output: it goes in as 100 x 100 at (10, 10) and comes back with
    // right and bottom at 100, a size rather than a position. Pixels are not compared, so params
    // keeps its default threading.
    ASSERT_TRUE(imagen.Genera_SubTdib2(TRectIG(0, 0, 512, 512), origen, params));
    EXPECT_EQ(origen.right, 100);
    EXPECT_EQ(origen.bottom, 100);
  }
}

TEST_F(PlugInImages, ArchiveMembersReadAsTheFilesOnDisk) {
  ASSERT_NO_FATAL_FAILURE(Convert("-size 50x20 gradient:red-blue -swirl 60 -define png:color-type=2", Ruta("a.png")));
  ASSERT_NO_FATAL_FAILURE(Convert("-size 33x44 gradient:olive-pink -swirl 80", Ruta("b.jpg")));
  ASSERT_NO_FATAL_FAILURE(Convert("-size 2000x1200 gradient:navy-gold -swirl 120", Ruta("big.png")));
  quorv_test::Paquete p;
  for (char const* m : {"a.png", "b.jpg", "big.png"}) p.miembros.push_back({m, ReadFileBytes(Ruta(m))});
  // The same bytes are written under both extensions, so a difference between the two can only
  // come from how the archive's name is handled.
  for (char const* archivo : {"skin.qskin", "track.btrk"}) {
    ASSERT_TRUE(WriteFileBytes(Ruta(archivo), p.Bytes()));
    for (char const* m : {"a.png", "b.jpg"}) {
      std::string const que = std::string(archivo) + "\\" + m;
      TDibIGformat de_disco, de_miembro;
      DString error;
      ASSERT_TRUE(de_disco.Lee(Interno(m).c_str(), error)) << error.c_str();
      ASSERT_TRUE(de_miembro.Lee((Interno(archivo) + "\\" + m).c_str(), error)) << que << ": " << error.c_str();
      Iguales(De_Dib(de_miembro), De_Dib(de_disco), que);
      int w = 0, h = 0, bpp = 0;
      ASSERT_TRUE(TDibIGformat::Lee_Cabecera_File((Interno(archivo) + "\\" + m).c_str(), w, h, bpp)) << que;
      EXPECT_EQ(std::make_pair(w, h), Identify(Ruta(m))) << que;
      EXPECT_EQ(bpp, 24) << que;
    }
    // Dynamic: the plug-in goes on serving after the block of the opening is gone.
    TDibIGformat grande;
    DString error;
    ASSERT_TRUE(grande.Lee((Interno(archivo) + "\\big.png").c_str(), error)) << error.c_str();
    ASSERT_TRUE(grande.EsDinamico());
    Zona_En_Cache(grande, Png_Peer(Ruta("big.png")), 1500, 900, 200, 100, archivo);
  }
}

TEST_F(PlugInImages, BrokenInputFailsWithAReasonAndLeavesTheHeaderOutputs) {
  ASSERT_NO_FATAL_FAILURE(Convert("-size 64x64 gradient:red-blue -swirl 60 -define png:color-type=2", Ruta("ok.png")));
  ASSERT_NO_FATAL_FAILURE(Convert("-size 64x64 gradient:red-blue -swirl 60", Ruta("ok.jpg")));
  std::string const png = ReadFileBytes(Ruta("ok.png"));
  std::string const jpg = ReadFileBytes(Ruta("ok.jpg"));
  // Signature and header chunk only: libpng wants the chunks up to the image data for a header.
  ASSERT_TRUE(WriteFileBytes(Ruta("header_only.png"), png.substr(0, 33)));
  ASSERT_TRUE(WriteFileBytes(Ruta("cut.png"), png.substr(0, png.size() / 2)));
  ASSERT_TRUE(WriteFileBytes(Ruta("cut.jpg"), jpg.substr(0, 200)));
  // The application segment garbled: the frame header is still found, the tables are not.
  std::string corrupto = jpg;
  // Bytes 0 and 1, the start-of-image marker, are kept, so the file still begins like a JPEG and
  // fails on what follows.
  for (size_t i = 2; i < 40 && i < corrupto.size(); ++i) corrupto[i] = '\x55';
  ASSERT_TRUE(WriteFileBytes(Ruta("corrupt.jpg"), corrupto));
  // The extension picks the plug-in, so text.png gets as far as the PNG one and has to be refused
  // for its contents. folder.png is a path that exists but is no file.
  ASSERT_TRUE(WriteFileBytes(Ruta("text.png"), "not a picture"));
  std::filesystem::create_directory(Ruta("folder.png"));
  struct Caso {
    char const* fichero;
    bool cabecera;
  };
  // header_only.png is 33 bytes: the 8-byte signature and the IHDR chunk, with 4 bytes of length,
  // 4 of type, 13 of data and 4 of CRC. In corrupt.jpg the size can still be read although the
  // picture cannot be decoded.
  for (Caso const& c : {Caso{"header_only.png", false}, Caso{"cut.png", false}, Caso{"cut.jpg", false},
                        Caso{"corrupt.jpg", true}, Caso{"text.png", false}, Caso{"missing.png", false},
                        Caso{"folder.png", false}}) {
    TDibIGformat imagen;
    DString error;
    EXPECT_FALSE(imagen.Lee(Interno(c.fichero).c_str(), error)) << c.fichero;
    EXPECT_FALSE(error.IsEmpty()) << c.fichero;
    EXPECT_FALSE(imagen.EsDinamico()) << c.fichero;
    EXPECT_EQ(imagen.GetBits(), nullptr) << c.fichero;
    int w = -7, h = -7, bpp = -7;
    EXPECT_EQ(TDibIGformat::Lee_Cabecera_File(Interno(c.fichero).c_str(), w, h, bpp), c.cabecera) << c.fichero;
    if (c.cabecera) {
      EXPECT_EQ(w, 64);
      EXPECT_EQ(h, 64);
      EXPECT_EQ(bpp, 24);
    } else {
      // The outputs are written only on success, so the values a caller had before survive a
      // failure.
      EXPECT_EQ(w, -7) << c.fichero;
      EXPECT_EQ(h, -7);
      EXPECT_EQ(bpp, -7);
    }
  }
  // A memory block name that the engine did not register reaches no plug-in.
  TDibIGformat imagen;
  DString error;
  // The name carries the address and length of a valid PNG still in memory, so the missing
  // registration is the one reason left to fail. The message is checked to tell that refusal from
  // a decoding error.
  std::string const nombre = "rmap:" + std::to_string(reinterpret_cast<uintptr_t>(png.data())) + "," +
                             std::to_string(png.size()) + ".png";
  EXPECT_FALSE(imagen.Lee(nombre.c_str(), error));
  EXPECT_NE(std::string(error.c_str()).find("Not a registered memory block"), std::string::npos) << error.c_str();
}

TEST_F(PlugInImages, AnArchiveMemberLargerThanItsArchiveIsRefused) {
  ASSERT_NO_FATAL_FAILURE(Convert("-size 20x20 xc:gray -define png:color-type=2", Ruta("a.png")));
  quorv_test::Paquete p;
  p.miembros.push_back({"a.png", ReadFileBytes(Ruta("a.png"))});
  // Record and index both claim 2^40 bytes, so comparing one with the other shows nothing; the
  // claim has to be held against the archive itself. The cast comes first because a 32-bit int
  // cannot be shifted by 40.
  p.miembros.back().tam_registro = int64_t(1) << 40;
  p.miembros.back().tam_indice = int64_t(1) << 40;
  ASSERT_TRUE(WriteFileBytes(Ruta("bad.btrk"), p.Bytes()));
  TDibIGformat imagen;
  DString error;
  EXPECT_FALSE(imagen.Lee((Interno("bad.btrk") + "\\a.png").c_str(), error));
  EXPECT_FALSE(error.IsEmpty());
  int w = -7, h = -7, bpp = -7;
  EXPECT_FALSE(TDibIGformat::Lee_Cabecera_File((Interno("bad.btrk") + "\\a.png").c_str(), w, h, bpp));
  EXPECT_EQ(w, -7);
}

TEST_F(PlugInImages, WithoutItsPlugInAnImageExtensionIsUnknown) {
  ASSERT_NO_FATAL_FAILURE(Convert("-size 8x8 xc:gray", Ruta("x.png")));
  // The picture stays valid on disk and only the list is emptied, so the error has to come from
  // the lookup of the extension. It names the file without its folder.
  TListaMapasPlugIn::Global().Reset();
  TDibIGformat imagen;
  DString error;
  EXPECT_FALSE(imagen.Lee(Interno("x.png").c_str(), error));
  EXPECT_STREQ(error.c_str(), "Unknown bitmap file extension: x.png");
  int w = -7, h = -7, bpp = -7;
  EXPECT_FALSE(TDibIGformat::Lee_Cabecera_File(Interno("x.png").c_str(), w, h, bpp));
  EXPECT_EQ(w, -7);
}

TEST_F(PlugInImages, PngSymbolsFromFilesZipsAndTrackMembers) {
  ASSERT_TRUE(HavePeer("zip"));
  struct Caso {
    char const* fichero;
    std::string convert;
    // True for the file with its own alpha channel: its pixels are kept and no key colour is
    // applied.
    bool alfa_propia;
  };
  // Each picture's bottom-right pixel is white, and so is a square at the top left.
  std::string const fuente = "-size 20x16 gradient:navy-orange -swirl 90 -fill white -draw 'rectangle 0,0 3,3' "
                             "-draw 'point 19,15' ";
  // The pixel at (19, 15) is the last of the 20 x 16 picture and supplies the key colour. The
  // square lies far from it, which shows that pixels are matched by colour and not by position.
  for (Caso const& c : {Caso{"rgb.png", fuente + "-define png:color-type=2", false},
                        Caso{"rgba.png", fuente + "-alpha set -channel A -fx 'i/w' +channel -define png:color-type=6", true},
                        Caso{"palette.png", fuente + "-colors 8", false}}) {
    std::string opciones = c.convert;
    std::string salida = Ruta(c.fichero);
    if (std::string(c.fichero) == "palette.png") salida = "PNG8:" + salida;
    ASSERT_NO_FATAL_FAILURE(Convert(opciones, salida));
    Imagen const peer = Png_Peer(Ruta(c.fichero));
    std::string const base = std::string(c.fichero).substr(0, std::string(c.fichero).size() - 4);
    // The same file in a zip named like a missing folder, and as a member of a track file.
    ASSERT_EQ(RunCommand("cd '" + dir_ + "' && rm -f '" + base + "_zip.zip' && zip -q '" + base + "_zip.zip' '" +
                         c.fichero + "'"),
              0);
    quorv_test::Paquete p;
    p.miembros.push_back({c.fichero, ReadFileBytes(Ruta(c.fichero))});
    ASSERT_TRUE(WriteFileBytes(Ruta(base + ".btrk"), p.Bytes()));
    // Three ways to the same bytes: the path on disk, a member behind a folder name that exists
    // only as a zip, with .zip left out of the name, and a member of a track file. All three must
    // give the same symbol.
    for (std::string const& nombre :
         {Interno(c.fichero), Interno(base + "_zip") + "\\" + c.fichero, Interno(base + ".btrk") + "\\" + c.fichero}) {
      TDibIGyMask simbolo;
      DString error;
      ASSERT_TRUE(simbolo.Lee(nombre.c_str(), error)) << nombre << ": " << error.c_str();
      EXPECT_EQ(simbolo.Width(), 20) << nombre;
      EXPECT_EQ(simbolo.Height(), 16) << nombre;
      if (c.alfa_propia) {
        // Its own alpha stays: libpng's pixels as they are.
        Iguales(De_Dib(simbolo.Dib), peer, nombre);
        continue;
      }
      // The bottom-right colour becomes transparent; every other pixel keeps libpng's colour.
      ASSERT_TRUE(simbolo.Dib.Tiene_AlphaBuffer()) << nombre;
      uint8_t const* alfa = simbolo.Dib.GetAlphaBits();
      int const linea = simbolo.Dib.AlphaLineSize();
      // The sign of Dib.Height() tells the storage order, so the picture's top and bottom rows are
      // looked up in memory from it; with 16 rows they are 0 and 15 or the reverse.
      int const fila_mem0 = simbolo.Dib.Height() < 0 ? 0 : 15;
      int const fila_mem15 = simbolo.Dib.Height() < 0 ? 15 : 0;
      EXPECT_EQ(alfa[fila_mem15 * linea + 19], 255) << nombre;
      EXPECT_EQ(alfa[fila_mem0 * linea + 0], 255) << nombre;
      // (10, 0) is plain gradient, outside the square of columns 0 to 3, so it stays opaque: 0 in
      // the plane, against 255 for the keyed pixels.
      EXPECT_EQ(alfa[fila_mem0 * linea + 10], 0) << nombre;
      for (int y = 0; y < 16; ++y) {
        // Columns 4 to 18 leave out the white square and the keyed pixel in column 19, whose
        // colours are no longer libpng's.
        for (int x = 4; x < 19; ++x) {
          // Three bytes per pixel, blue first: the case with a fourth byte has already moved on to
          // the next name.
          uint8_t const* b = &peer.pixeles[(size_t(y) * 20 + x) * 3];
          TColorIG const col = simbolo.Dib.GetPixel(x, y);
          // Stored at 5-6-5.
          EXPECT_EQ(col.Red() >> 3, b[2] >> 3) << nombre << " " << x << "," << y;
          EXPECT_EQ(col.Green() >> 2, b[1] >> 2) << nombre << " " << x << "," << y;
          EXPECT_EQ(col.Blue() >> 3, b[0] >> 3) << nombre << " " << x << "," << y;
        }
      }
    }
  }
}

TEST_F(PlugInImages, ARasterDescriptionIsOneRtileWithOneChild) {
  // Each description breaks one rule: otro has its one child under the wrong name, dos has two
  // children and vacio has none. The error has to quote the expected element in all three cases.
  TItemXML otro("tiles");
  otro.New_Child("index");
  TItemXML dos("rtile");
  dos.New_Child("a");
  dos.New_Child("b");
  TItemXML vacio("rtile");
  for (TItemXML* item : {&otro, &dos, &vacio}) {
    TDibIGformat imagen;
    DString error;
    EXPECT_FALSE(imagen.Lee_XML(*item, Interno("map.imp").c_str(), error, nullptr)) << item->nombre.c_str();
    EXPECT_NE(std::string(error.c_str()).find("\"rtile\""), std::string::npos) << error.c_str();
  }
}

}  // namespace
