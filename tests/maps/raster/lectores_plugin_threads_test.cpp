// Everything that reads pictures through the format plug-ins at once, as a moving map does while it
// draws: JPEG cells of an own-format raster, PNG symbols, the PNG tiles of a cached tiled raster, zones of
// one plug-in raster and downloads through its service, on eight threads. Each result equals what one
// thread reads alone, and the plug-in raster's lock keeps its zone calls one at a time unless the
// plug-in said it may be called concurrently.

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/base/archivo_multiple.h"
#include "engine/graphics/images/dib_ig.h"
#include "engine/graphics/images/dib_ig_format.h"
#include "engine/graphics/images/dib_ig_y_mask.h"
#include "engine/maps/lista_mapas_plugin.h"
#include "engine/maps/raster/visor_plugin_rasters.h"
#include "engine/maps/raster/visor_quorv_gps_format.h"
#include "engine/maps/raster/visor_quorv_gps_format_cache.h"
#include "platform/library.h"
#include "tests/maps/plugin_fixture.h"
#include "tests/maps/raster/rmap_fixture.h"
#include "tests/support/nombre_fitx.h"
#include "tests/support/servidor_crudo.h"
#include "tests/support/test_env.h"

namespace {

using quorv_test::HavePeer;
using quorv_test::Nombre;
using quorv_test::RunCommand;

using TTestFetch = int32_t (*)(TPlugInRasterHandle*, TPlugInFetchRequest*);
using TTestCounts = void (*)(int32_t*, int32_t*, int32_t*, int32_t*);

// A bitmap's size, rows and alpha rows as one text, to compare whole.
std::string Bytes(TDibIG const& dib) {
  // Size and depth go in front so that two bitmaps with the same bytes but another shape, such as
  // 8x4 and 4x8, do not compare equal.
  std::string s = std::to_string(dib.Width()) + "x" + std::to_string(dib.Height()) + "x" +
                  std::to_string(dib.Bits_Per_Pixel()) + ":";
  if (dib.GetBits() != nullptr) {
    // LineSizeBytes spans a whole stored row, so any padding is compared too. AHeight gives the
    // row count, as Height can be negative for a top-down bitmap.
    s.append(reinterpret_cast<char const*>(dib.GetBits()), static_cast<size_t>(dib.LineSizeBytes()) * dib.AHeight());
  }
  if (dib.Tiene_AlphaBuffer()) {
    s.append(reinterpret_cast<char const*>(dib.GetAlphaBits()), static_cast<size_t>(dib.AlphaLineSize()) * dib.AHeight());
  }
  return s;
}

// A zone at 1:1 of a loaded image, loaded on the calling thread or queued for the loader.
std::string Zona(TDibIGformat& imagen, int x, int y, int lado, bool en_este_hilo) {
  TDibIG destino;
  TParamsSubTDib params;
  params.dib = &destino;
  params.multithread = en_este_hilo ? 0 : 1;
  TRectIG origen(x, y, x + lado, y + lado);
  // A failure comes back as text starting with "failed", which no result of Bytes can do, since
  // those start with the width. A failed read in a thread therefore differs from its reference.
  if (!imagen.Genera_SubTdib2(TRectIG(0, 0, lado, lado), origen, params)) {
    return std::string("failed: ") + params.texto.c_str();
  }
  return Bytes(destino);
}

// Zones of the own-format reader itself, each one cell of the JPEG raster.
std::string Celda(TVisorQuorvGPSFormat& v, int c, int r) {
  TDibIG destino;
  TParamsSubTDib params;
  params.dib = &destino;
  // Cell (2, 1) is the rectangle from (256, 64) to (384, 128). Generate_Sub_Bitmap takes the
  // source rectangle first, while Genera_SubTdib2 in Zona takes the destination first.
  TRectIG origen(c * 128, r * 64, c * 128 + 128, r * 64 + 64);
  if (!v.Generate_Sub_Bitmap(origen, TRectIG(0, 0, 128, 64), params)) {
    return std::string("failed: ") + params.texto.c_str();
  }
  return Bytes(destino);
}

// SetUp loads the plug-ins and draws the pictures, Referencias fills the expected texts on one
// thread, and the test compares against them by index. googletest runs TearDown even when an
// assertion in SetUp fails, so the global list is emptied either way.
class PlugInReadersThreads : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = quorv_test::NewTempSubdir("lectores");
    TArchivoMultipleReadR::CreateGlobals();
    TListaMapasPlugIn& lista = TListaMapasPlugIn::Global();
    // The list is global to the process, so it is emptied first and holds just the plug-ins loaded
    // below.
    lista.Reset();
    DString error;
    for (char const* n : {"QuorvPlugIn_PNG.so", "QuorvPlugIn_JPEG.so"}) {
      std::filesystem::copy_file(std::string(QUORV_BIN_DIR) + "/" + n, dir_ + "/" + n);
      ASSERT_GE(lista.Load_PlugIn(Nombre(dir_ + "/" + n), error), 0) << error.c_str();
    }
    // A result of zero or more is the plug-in's place in lista.plugins, so it has to be checked
    // before it is used as an index.
    int32_t const prueba = lista.Load_PlugIn(quorv_test::Copia_PlugIn("ok", dir_), error);
    ASSERT_GE(prueba, 0) << error.c_str();
    void* libreria = lista.plugins[prueba].libreria;
    // Both functions are found by name, and only the casts give them a signature: TTestFetch and
    // TTestCounts must match what the library exports.
    fetch_ = reinterpret_cast<TTestFetch>(plat::GetProcAddress(libreria, "QuorvPlugIn_Test_Fetch"));
    cuentas_ = reinterpret_cast<TTestCounts>(plat::GetProcAddress(libreria, "QuorvPlugIn_Test_Counts"));
    ASSERT_NE(fetch_, nullptr);
    ASSERT_NE(cuentas_, nullptr);

    ASSERT_TRUE(HavePeer("convert"));
    // JPEG cells of 128 x 64, written by the writer's tool.
    ASSERT_EQ(RunCommand("convert -size 384x192 gradient:navy-orange -swirl 150 -type TrueColor BMP3:'" + dir_ +
                         "/foto.bmp'"),
              0);
    // 384x192 in cells of 128x64 makes 3 x 3 cells, the range from which Celda's column and row
    // are taken.
    ASSERT_EQ(rmap_test::Make_Rmap(dir_ + "/foto.bmp " + dir_ + "/foto.rmap --encoding 7 --cell 128x64 --levels 1"), 0)
        << quorv_test::ReadFileBytes(rmap_test::Ruta("make_rmap.err"));
    // A symbol of each kind the symbol loader treats apart.
    std::string const fuente = "-size 24x20 gradient:teal-yellow -swirl 90 ";
    // The names end in 0, 1 and 2 because they are rebuilt from an index later: plain RGB, RGB
    // with an alpha that grows from left to right, and a palette of 8 colours.
    ASSERT_EQ(RunCommand("convert " + fuente + "-define png:color-type=2 '" + dir_ + "/s0.png'"), 0);
    ASSERT_EQ(RunCommand("convert " + fuente + "-alpha set -channel A -fx 'i/w' +channel -define png:color-type=6 '" +
                         dir_ + "/s1.png'"),
              0);
    ASSERT_EQ(RunCommand("convert " + fuente + "-colors 8 PNG8:'" + dir_ + "/s2.png'"), 0);
    // A picture cut into 64-pixel PNG tiles named by column and row.
    ASSERT_EQ(RunCommand("cd '" + dir_ +
                         "' && convert -size 256x192 gradient:red-blue -swirl 120 -crop 64x64 -set filename:t "
                         "'%[fx:page.x/64]_%[fx:page.y/64]' +repage -define png:color-type=2 't_%[filename:t].png'"),
              0);
    // These figures must agree with the cut above: 256x192 in 64-pixel tiles gives 4 x 3 files,
    // t_0_0.png to t_3_2.png, column first.
    std::ofstream(dir_ + "/tiles.rmapt")
        << "<QuorvGPSRasterTiled><pixelstotx>256</pixelstotx><pixelstoty>192</pixelstoty><level><nlevel>0</nlevel>"
           "<filetilex>64</filetilex><filetiley>64</filetiley><tilex>64</tilex><tiley>64</tiley>"
           "<filename>t_%01d_%01d.png</filename><dtx>1</dtx><dty>1</dty></level></QuorvGPSRasterTiled>";
  }

  void TearDown() override {
    TListaMapasPlugIn::Global().Reset();
    TArchivoMultipleReadR::DeleteGlobals();
  }

  std::string Interno(std::string const& f) const { return Nombre(dir_ + "/" + f).c_str(); }

  // What one thread reads alone, from images of its own.
  void Referencias() {
    TDibIGformat rmap;
    TDibIGformat tiles;
    TVisorQuorvGPSFormat lector;
    DString error;
    ASSERT_TRUE(rmap.Lee(Interno("foto.rmap").c_str(), error)) << error.c_str();
    // With another reader behind the image, the comparisons could pass without ever going through
    // the cached one.
    ASSERT_NE(dynamic_cast<TVisorQuorvGPSFormat_Cache*>(rmap.visor), nullptr);
    ASSERT_TRUE(tiles.Lee(Interno("tiles.rmapt").c_str(), error)) << error.c_str();
    ASSERT_NE(dynamic_cast<TVisorQuorvGPSFormat_Cache*>(tiles.visor), nullptr);
    ASSERT_TRUE(lector.Open(Nombre(dir_ + "/foto.rmap"), error, 1, nullptr)) << error.c_str();
    for (int k = 0; k < kZonas; ++k) {
      rmap_.push_back(Zona(rmap, X(k, 384), Y(k, 192), 64, true));
      tiles_.push_back(Zona(tiles, X(k, 256), Y(k, 192), 64, true));
      // k from 0 to 8 visits the nine cells row by row; 9 to 11 come back to the first row.
      celdas_.push_back(Celda(lector, k % 3, k / 3 % 3));
      // rfind at position 0 matches only a prefix. Without these checks, a read that fails alike
      // here and in the threads would count as equal.
      ASSERT_EQ(rmap_.back().rfind("failed", 0), std::string::npos) << rmap_.back();
      ASSERT_EQ(tiles_.back().rfind("failed", 0), std::string::npos) << tiles_.back();
      ASSERT_EQ(celdas_.back().rfind("failed", 0), std::string::npos) << celdas_.back();
    }
    for (int s = 0; s < 3; ++s) {
      TDibIGyMask simbolo;
      ASSERT_TRUE(simbolo.Lee(Interno("s" + std::to_string(s) + ".png").c_str(), error)) << error.c_str();
      simbolos_.push_back(Bytes(simbolo.Dib));
    }
  }

  // Zone k's corner: spread over the picture, off the cell grid.
  static int X(int k, int ancho) { return (k * 37) % (ancho - 64); }
  // The remainder keeps a 64-pixel zone inside the picture, which must be larger than 64. For k =
  // 6 and a height of 192, 138 % 128 = 10, so the zone covers rows 10 to 73 and crosses a cell
  // edge at 64.
  static int Y(int k, int alto) { return (k * 23) % (alto - 64); }

  static constexpr int kZonas = 12;
  std::string dir_;
  TTestFetch fetch_ = nullptr;
  TTestCounts cuentas_ = nullptr;
  // These four are filled before the threads start and only read afterwards, so they need no lock.
  std::vector<std::string> rmap_;
  std::vector<std::string> tiles_;
  std::vector<std::string> celdas_;
  std::vector<std::string> simbolos_;
};

TEST_F(PlugInReadersThreads, EightThreadsReadWhatOneReadsAndThePlugInsCallsStayApart) {
  // A failed ASSERT only leaves Referencias itself. This wrapper ends the test as well, before the
  // threads index vectors that were not filled.
  ASSERT_NO_FATAL_FAILURE(Referencias());
  quorv_test::ServidorCrudo servidor("HTTP/1.0 200 OK\r\nContent-Length: 6\r\n\r\nserved");
  ASSERT_GT(servidor.Puerto(), 0);
  std::string const url = servidor.Url();
  // The readers are opened again in each pass, so the second does not reuse the objects of the
  // first.
  for (int concurrente : {0, 1}) {
    SCOPED_TRACE("concurrent=" + std::to_string(concurrente));
    TDibIGformat rmap;
    TDibIGformat tiles;
    TVisorQuorvGPSFormat lector;
    TVisorPlugInRasters plugin;
    DString error;
    ASSERT_TRUE(rmap.Lee(Interno("foto.rmap").c_str(), error)) << error.c_str();
    ASSERT_TRUE(tiles.Lee(Interno("tiles.rmapt").c_str(), error)) << error.c_str();
    ASSERT_TRUE(lector.Open(Nombre(dir_ + "/foto.rmap"), error, 1, nullptr)) << error.c_str();
    std::string const opciones = "concurrent=" + std::to_string(concurrente);
    ASSERT_TRUE(plugin.Open(Nombre(dir_ + "/slowuseropts.tst"), error, 1, opciones.c_str())) << error.c_str();
    int32_t nada = 0;
    int32_t en_curso = 0;
    // The figures read here are discarded. The check after the join wants 120 zones in both
    // passes, so counting has to begin afresh at this point.
    cuentas_(&nada, &nada, &nada, &en_curso);

    std::atomic<int> fallos{0};
    std::vector<std::string> textos(8);
    std::vector<std::thread> hilos;
    for (int t = 0; t < 8; ++t) {
      // t is copied because the loop changes it while threads start. The rest is captured by
      // reference and outlives the threads, which are joined in this same scope.
      hilos.emplace_back([&, t] {
        auto falla = [&](std::string const& que) {
          // fetch_add returns the count before adding, so just one failure among all threads sees
          // 0 and writes its text, into that thread's own slot.
          if (fallos.fetch_add(1) == 0) textos[t] = que;
        };
        for (int k = 0; k < 15; ++k) {
          int const z = (t * 5 + k) % kZonas;
          // In round 0 threads 0 to 4 do five different jobs at once, and over 15 rounds a thread
          // does each job three times.
          switch ((t + k) % 5) {
            case 0:
              if (Zona(rmap, X(z, 384), Y(z, 192), 64, true) != rmap_[z]) falla("JPEG cells, zone " + std::to_string(z));
              break;
            case 1:
              if (Celda(lector, z % 3, z / 3 % 3) != celdas_[z]) falla("JPEG cell " + std::to_string(z));
              break;
            case 2: {
              TDibIGyMask simbolo;
              DString e;
              // In this case t + k is 2, 7, 12 or 17, which gives symbols 2, 1, 0 and 2, so a
              // thread loads all three.
              int const s = (t + k) % 3;
              if (!simbolo.Lee(Interno("s" + std::to_string(s) + ".png").c_str(), e) || Bytes(simbolo.Dib) != simbolos_[s])
                falla("symbol " + std::to_string(s) + " " + e.c_str());
              break;
            }
            case 3:
              // Zone z + 1 can be 12, which has no reference. That is fine below, where it only
              // yields a corner and the result is dropped.
              if (Zona(tiles, X(z, 256), Y(z, 192), 64, true) != tiles_[z]) falla("tiles, zone " + std::to_string(z));
              // Queued for the cache's loader thread: whatever stands in meanwhile, the call holds.
              Zona(tiles, X(z + 1, 256), Y(z + 1, 192), 64, false);
              break;
            case 4: {
              char buffer[16] = {};
              TPlugInFetchRequest p{};
              p.url = url.c_str();
              p.buffer = buffer;
              p.buffer_size = sizeof buffer;
              if (fetch_(&plugin.handle, &p) != 1 || std::string(buffer) != "served") falla(std::string("fetch ") + p.error);
              break;
            }
          }
          // A zone of the plug-in raster every round: pixel (x, y) is blue x, green y.
          TDibIG dib;
          TParamsSubTDib params;
          params.dib = &dib;
          TRectIG origen(t * 10, k * 5, t * 10 + 8, k * 5 + 8);
          // Thread 4 in round 6 starts at (40, 30), so its pixel (3, 2) must be blue 43 and green
          // 32. No two calls share a corner, so a zone handed to the wrong thread shows.
          if (!plugin.Generate_Sub_Bitmap(origen, TRectIG(0, 0, 8, 8), params) || dib.GetPixel(3, 2).Blue() != t * 10 + 3 ||
              dib.GetPixel(3, 2).Green() != k * 5 + 2) {
            falla("plug-in zone " + std::to_string(t) + "," + std::to_string(k));
          }
        }
      });
    }
    // The texts and counts below may be read only once all threads have ended.
    for (std::thread& h : hilos) h.join();
    EXPECT_EQ(fallos.load(), 0);
    for (std::string const& texto : textos) EXPECT_EQ(texto, "");
    int32_t zonas = 0;
    cuentas_(&nada, &nada, &zonas, &en_curso);
    EXPECT_EQ(zonas, 8 * 15);
    if (concurrente == 0) {
      // Exactly 1 also proves that the counter saw calls; the other pass needs at least two of
      // them to overlap.
      EXPECT_EQ(en_curso, 1);
    } else {
      EXPECT_GT(en_curso, 1);
    }
  }
}

}  // namespace
