// The image loader's own-format rows with the cached viewer, and whole pictures drawn
// through the cached viewer against ImageMagick.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <climits>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/gl3d/matriz3.h"
#include "engine/graphics/idc.h"
#include "engine/graphics/images/dib_ig.h"
#include "engine/graphics/images/dib_ig_format.h"
#include "engine/maps/raster/cache_celdas.h"
#include "engine/maps/raster/visor_quorv_gps_format.h"
#include "engine/maps/raster/visor_quorv_gps_format_cache.h"
#include "tests/support/lienzo.h"
#include "tests/maps/raster/fuente_celdas_prueba.h"
#include "tests/maps/raster/rmap_fixture.h"
#include "tests/support/image_peers.h"
#include "tests/support/test_env.h"
#include "tools/writer/rmap_writer.h"

namespace {

using quorv_test::HavePeer;
using quorv_test::RunCommand;

// A 24-bit picture made by ImageMagick, as the writer's image and as the PPM file it came from.
TRmapImagen Imagen_Magick(std::string const& ppm, int w, int h) {
  EXPECT_TRUE(HavePeer("convert"));
  EXPECT_EQ(RunCommand("convert -size " + std::to_string(w) + "x" + std::to_string(h) +
                       " -seed 7 plasma:red-blue -depth 8 'ppm:" + ppm + "'"),
            0);
  quorv_test::Imagen im = quorv_test::Pnm_Bgr(quorv_test::ReadFileBytes(ppm));
  EXPECT_EQ(im.ancho, w);
  TRmapImagen r = TRmapImagen::Vacia(w, h, 24, false, {});
  for (int y = 0; y < h && y < im.alto; ++y) {
    for (int x = 0; x < w; ++x) {
      uint8_t const* p = &im.pixeles[(static_cast<size_t>(y) * w + x) * 3];
      r.Set(x, y, static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16));
    }
  }
  return r;
}

std::string Escribe_Rmap(TRmapImagen const& im, std::string const& nombre, int celda = 0, bool elevacion = false) {
  TRmapOpciones o;
  o.zlib_nivel = 1;
  o.cell_width = o.cell_height = celda;
  o.qdem = elevacion;
  TRmapFichero f;
  std::string error;
  EXPECT_TRUE(Build_Rmap(im, o, f, error)) << error;
  return rmap_test::Escribe(f, nombre);
}

struct CasoCarga {
  char const* switches;
  bool grande;
  bool dinamico;
  // 0 loaded whole, 1 the reader itself, 2 a cached viewer.
  int visor;
};

class CargaRasterCache : public ::testing::Test {
 protected:
  void TearDown() override { Set_Cell_Loaded_Callback(nullptr, nullptr); }
  celdas_prueba::Ganchos ganchos{false};
};

TEST_F(CargaRasterCache, TheOwnFormatLoadsWholeAsTheReaderOrCached) {
  std::string const pequeno = Escribe_Rmap(rmap_test::Imagen(900, 900, 24, 3), "p900.rmap");
  std::string const grande = Escribe_Rmap(rmap_test::Imagen(2000, 1500, 24, 4), "g2000.rmap");
  CasoCarga const casos[] = {
      {"", false, false, 0},          {"/forcetiles", false, false, 0},      {"/OnlyHeader", false, false, 0},
      {"/nocache /forcetiles", false, true, 1}, {"", true, true, 2},           {"/forcetiles", true, true, 2},
      {"/OnlyHeader", true, true, 1}, {"/nocache", true, true, 1},
  };
  for (auto const& c : casos) {
    SCOPED_TRACE(std::string(c.switches) + (c.grande ? " large" : " small"));
    TDibIGformat dib;
    DString error;
    ASSERT_TRUE(dib.Lee(quorv_test::Nombre(c.grande ? grande : pequeno).c_str(), error, nullptr, c.switches))
        << error.c_str();
    EXPECT_EQ(dib.EsDinamico(), c.dinamico);
    EXPECT_EQ(dib.Width(), c.grande ? 2000 : 900);
    if (c.visor == 0) {
      EXPECT_TRUE(dib.Es_Ok(1));
    }
    if (c.visor == 1) {
      EXPECT_NE(dynamic_cast<TVisorQuorvGPSFormat*>(dib.visor), nullptr);
    }
    auto* cache = dynamic_cast<TVisorQuorvGPSFormat_Cache*>(dib.visor);
    EXPECT_EQ(cache != nullptr, c.visor == 2);
    if (cache != nullptr) {
      EXPECT_EQ(cache->Num_Levels(), 4);
      EXPECT_EQ(cache->threaded, 1);
      EXPECT_DOUBLE_EQ(cache->level_bias, 0.75);
      EXPECT_EQ(cache->progress_bar, 0);
      EXPECT_EQ(cache->cell_width, 256);
      EXPECT_EQ(dib.visor->sirve_subimagenes, 1);
    }
  }
  TDibIGformat malo;
  DString error;
  EXPECT_FALSE(malo.Lee(quorv_test::Nombre(rmap_test::Ruta("no_such.rmap")).c_str(), error, nullptr, nullptr));
  EXPECT_FALSE(error.IsEmpty());
  EXPECT_FALSE(malo.EsDinamico());
}

// The 5-6-5 word of a blue-green-red pixel, by truncation.
uint16_t A565(uint8_t const* bgr) {
  return static_cast<uint16_t>(((bgr[2] >> 3) << 11) | ((bgr[1] >> 2) << 5) | (bgr[0] >> 3));
}

// Each 5-6-5 field of the drawn picture within `tolerancia` steps of the peer's picture.
void Compara_565(TDibIG const& dibujo, quorv_test::Imagen const& peer, int tolerancia, std::string const& que) {
  ASSERT_EQ(peer.ancho, 800) << que;
  ASSERT_EQ(peer.alto, 480) << que;
  ASSERT_EQ(dibujo.Width(), 800) << que;
  ASSERT_EQ(dibujo.AHeight(), 480) << que;
  ASSERT_EQ(dibujo.Bits_Per_Pixel(), 16) << que;
  int peor = 0;
  for (int y = 0; y < 480; ++y) {
    for (int x = 0; x < 800; ++x) {
      uint16_t const a = static_cast<uint16_t>(dibujo.GetPixelIndex(x, y));
      uint16_t const b = A565(&peer.pixeles[(static_cast<size_t>(y) * 800 + x) * 3]);
      peor = std::max({peor, std::abs((a >> 11) - (b >> 11)), std::abs(((a >> 5) & 63) - ((b >> 5) & 63)),
                       std::abs((a & 31) - (b & 31))});
    }
  }
  EXPECT_LE(peor, tolerancia) << que;
}

std::atomic<int> g_cargadas{0};
void Cargada(void*) { g_cargadas.fetch_add(1); }

TEST_F(CargaRasterCache, APictureDrawsAsImageMagickReducesIt) {
  std::string const ppm = rmap_test::Ruta("plasma.ppm");
  TRmapImagen const im = Imagen_Magick(ppm, 3200, 1920);
  std::string const rmap = Escribe_Rmap(im, "plasma.rmap", 256);
  TDibIGformat dib;
  DString error;
  ASSERT_TRUE(dib.Lee(quorv_test::Nombre(rmap).c_str(), error, nullptr, nullptr)) << error.c_str();
  ASSERT_NE(dynamic_cast<TVisorQuorvGPSFormat_Cache*>(dib.visor), nullptr);
  struct {
    int razon;
    char const* magick;
  } const casos[] = {{1, ""}, {2, "-filter box -resize 50%"}, {4, "-filter box -resize 25%"}};
  for (auto const& c : casos) {
    SCOPED_TRACE(c.razon);
    std::string const ref = rmap_test::Ruta("ref" + std::to_string(c.razon) + ".ppm");
    ASSERT_EQ(RunCommand("convert '" + ppm + "' -crop " + std::to_string(800 * c.razon) + "x" +
                         std::to_string(480 * c.razon) + "+0+0 +repage " + c.magick + " -depth 8 'ppm:" + ref + "'"),
              0);
    TDibIG salida;
    TParamsSubTDib p;
    p.dib = &salida;
    p.multithread = 0;
    TRectIG origen(0, 0, 800 * c.razon, 480 * c.razon);
    ASSERT_TRUE(dib.visor->Generate_Sub_Bitmap(origen, TRectIG(0, 0, 800, 480), p)) << p.texto.c_str();
    EXPECT_DOUBLE_EQ(p.calidad_media, 1.0);
    Compara_565(salida, quorv_test::Pnm_Bgr(quorv_test::ReadFileBytes(ref)), c.razon == 1 ? 0 : 1,
                "ratio " + std::to_string(c.razon));
  }
}

TEST_F(CargaRasterCache, InTheBackgroundTheFirstPaintStandsInAndTheNextIsComplete) {
  std::string const ppm = rmap_test::Ruta("plasma_bg.ppm");
  TRmapImagen const im = Imagen_Magick(ppm, 1600, 960);
  std::string const rmap = Escribe_Rmap(im, "plasma_bg.rmap", 256);
  TDibIGformat dib;
  DString error;
  ASSERT_TRUE(dib.Lee(quorv_test::Nombre(rmap).c_str(), error, nullptr, nullptr)) << error.c_str();
  g_cargadas.store(0);
  Set_Cell_Loaded_Callback(&Cargada, nullptr);
  TDibIG primera;
  TParamsSubTDib p;
  p.dib = &primera;
  TRectIG origen(0, 0, 800, 480);
  ASSERT_TRUE(dib.visor->Generate_Sub_Bitmap(origen, TRectIG(0, 0, 800, 480), p));
  EXPECT_LT(p.calidad_media, 1.0);
  ASSERT_TRUE(celdas_prueba::Espera([] { return g_cargadas.load() > 0 && !Global_Loader_Busy(); }));
  // Every cell of the view loaded. The loader asks for a repaint after each, and the repaint asks for
  // the view's cells again: the loader serves only requests of the last second, so on a busy machine a
  // cell of the first paint may wait for one.
  ASSERT_TRUE(celdas_prueba::Espera([&] {
    TDibIG otra;
    TParamsSubTDib q;
    q.dib = &otra;
    TRectIG o(0, 0, 800, 480);
    return dib.visor->Generate_Sub_Bitmap(o, TRectIG(0, 0, 800, 480), q) && q.calidad_media == 1.0;
  }));
  TDibIG segunda;
  TParamsSubTDib p2;
  p2.dib = &segunda;
  TRectIG o2(0, 0, 800, 480);
  ASSERT_TRUE(dib.visor->Generate_Sub_Bitmap(o2, TRectIG(0, 0, 800, 480), p2));
  EXPECT_DOUBLE_EQ(p2.calidad_media, 1.0);
  std::string const ref = rmap_test::Ruta("ref_bg.ppm");
  ASSERT_EQ(RunCommand("convert '" + ppm + "' -crop 800x480+0+0 +repage -depth 8 'ppm:" + ref + "'"), 0);
  Compara_565(segunda, quorv_test::Pnm_Bgr(quorv_test::ReadFileBytes(ref)), 0, "background");
}

// The row of a bitmap counted from the top of the picture it shows, whatever its row order.
int32_t Fila_Memoria(TDibIG const& dib, int32_t y) { return dib.Height() > 0 ? dib.AHeight() - 1 - y : y; }

// Both row orders at several cell sizes: the cell rows are cut from the top either way, so a
// bottom-up file's bands must come back in picture order, as the top-down file's do.
TEST_F(CargaRasterCache, BothRowOrdersReadAsThePictureAtEveryCellSize) {
  TRmapImagen const im = rmap_test::Imagen(1500, 1100, 16, 11);
  TRmapImagen const medio = Reduce_Half(im);
  struct {
    int32_t celda_w;
    int32_t celda_h;
  } const celdas[] = {{256, 256}, {128, 64}, {300, 200}, {1500, 1100}};
  struct {
    TRectIG origen;
    TRectIG destino;
  } const zonas[] = {
      {TRectIG(0, 0, 1500, 1100), TRectIG(0, 0, 1500, 1100)},
      {TRectIG(130, 217, 930, 697), TRectIG(0, 0, 800, 480)},
      {TRectIG(0, 0, 1500, 1100), TRectIG(0, 0, 750, 550)},
  };
  for (auto const& c : celdas) {
    for (bool abajo_arriba : {false, true}) {
      std::string const que = std::to_string(c.celda_w) + "x" + std::to_string(c.celda_h) +
                              (abajo_arriba ? " bottom-up" : " top-down");
      SCOPED_TRACE(que);
      TRmapOpciones o;
      o.zlib_nivel = 1;
      o.cell_width = c.celda_w;
      o.cell_height = c.celda_h;
      o.niveles = 3;
      o.bottom_up = abajo_arriba;
      TRmapFichero f;
      std::string e;
      ASSERT_TRUE(Build_Rmap(im, o, f, e)) << e;
      std::string const ruta = rmap_test::Escribe(f, "orden_" + std::to_string(c.celda_w) + "_" +
                                                       std::to_string(c.celda_h) + (abajo_arriba ? "_bu" : "_td") +
                                                       ".rmap");
      TDibIGformat dib;
      DString error;
      ASSERT_TRUE(dib.Lee(quorv_test::Nombre(ruta).c_str(), error, nullptr, nullptr)) << error.c_str();
      ASSERT_NE(dib.visor, nullptr);
      for (auto const& z : zonas) {
        SCOPED_TRACE(z.origen.left);
        TDibIG salida;
        TParamsSubTDib p;
        p.dib = &salida;
        p.multithread = 0;
        // The map painter gives a bottom-up raster its rows counted from the bottom.
        TRectIG origen = z.origen;
        if (abajo_arriba) origen.FlipaY(1100);
        ASSERT_TRUE(dib.visor->Generate_Sub_Bitmap(origen, z.destino, p)) << p.texto.c_str();
        // The half-size zone is the file's second layer pixel for pixel.
        bool const mitad = z.destino.Width() != z.origen.Width();
        TRmapImagen const& esperada = mitad ? medio : im;
        int32_t const x0 = mitad ? 0 : z.origen.left;
        int32_t const y0 = mitad ? 0 : z.origen.top;
        ASSERT_EQ(salida.Width(), z.destino.Width());
        ASSERT_EQ(salida.AHeight(), z.destino.Height());
        int malas = 0;
        int32_t primera = -1;
        for (int32_t y = 0; y < z.destino.Height(); ++y) {
          int32_t const m = Fila_Memoria(salida, y);
          for (int32_t x = 0; x < z.destino.Width(); x += 7) {
            if (salida.GetPixelIndex(x, m) != esperada.Get(x0 + x, y0 + y)) {
              ++malas;
              if (primera < 0) primera = y;
              break;
            }
          }
        }
        EXPECT_EQ(malas, 0) << "first wrong row " << primera;
      }
    }
  }
}

// Drawn on a drawing context instead of into a bitmap: the screen's rows are the picture's, top first.
TEST_F(CargaRasterCache, BothRowOrdersDrawOnAContextAsThePicture) {
  TRmapImagen const im = rmap_test::Imagen(1500, 1100, 16, 12);
  for (bool abajo_arriba : {false, true}) {
    SCOPED_TRACE(abajo_arriba ? "bottom-up" : "top-down");
    TRmapOpciones o;
    o.zlib_nivel = 1;
    o.cell_width = o.cell_height = 256;
    o.niveles = 3;
    o.bottom_up = abajo_arriba;
    TRmapFichero f;
    std::string e;
    ASSERT_TRUE(Build_Rmap(im, o, f, e)) << e;
    std::string const ruta = rmap_test::Escribe(f, abajo_arriba ? "dc_bu.rmap" : "dc_td.rmap");
    TDibIGformat dib;
    DString error;
    ASSERT_TRUE(dib.Lee(quorv_test::Nombre(ruta).c_str(), error, nullptr, nullptr)) << error.c_str();
    Lienzo lienzo(800, 480);
    IDC dc;
    dc.rasterizer = &lienzo.r;
    TParamsSubTDib p;
    p.dc = &dc;
    p.multithread = 0;
    TRectIG origen(100, 200, 900, 680);
    if (abajo_arriba) origen.FlipaY(1100);
    ASSERT_TRUE(dib.visor->Generate_Sub_Bitmap(origen, TRectIG(0, 0, 800, 480), p)) << p.texto.c_str();
    int malas = 0;
    int32_t primera = -1;
    for (int32_t y = 0; y < 480; ++y) {
      for (int32_t x = 0; x < 800; x += 7) {
        if (lienzo.At(x, y) != im.Get(100 + x, 200 + y)) {
          ++malas;
          if (primera < 0) primera = y;
          break;
        }
      }
    }
    EXPECT_EQ(malas, 0) << "first wrong row " << primera;
  }
}

// The level-0 cells of the viewer that have failed, each with its reason.
int Celdas_Fallidas(TVisorQuorvGPSFormat_Cache& visor, bool& con_razon) {
  int n = 0;
  con_razon = true;
  TLevelRaster_BASE* level = visor.Level(0);
  for (int32_t r = 0; r < level->cells_down; ++r) {
    for (int32_t c = 0; c < level->cells_across; ++c) {
      TBlockerCelda b;
      TCeldaRaster_GENERAL* celda = Global_Cell_Cache()->Find_Cell(level, r, c, b, false);
      if (celda == nullptr || !celda->Has_Failed()) continue;
      ++n;
      con_razon = con_razon && !celda->Error_Text().IsEmpty();
    }
  }
  return n;
}

// A cell whose bytes cannot be decoded fails for good: a painter that repaints while its cells are
// pending settles, the purge of failed cells does not bring it back as pending nor load it again, and
// only emptying the level makes it read afresh. In the background and synchronously.
TEST_F(CargaRasterCache, ACellThatCannotBeDecodedStaysFailedUntilItsLevelIsEmptied) {
  TRmapImagen const im = rmap_test::Imagen(1500, 1100, 16, 13);
  TRmapOpciones o;
  o.zlib_nivel = 1;
  o.cell_width = o.cell_height = 128;
  o.niveles = 1;
  TRmapFichero f;
  std::string e;
  ASSERT_TRUE(Build_Rmap(im, o, f, e)) << e;
  std::string const sana = rmap_test::Escribe(f, "sana.rmap");
  // The middle fifth of the file: compressed bytes of the middle cells.
  std::string bytes = quorv_test::ReadFileBytes(sana);
  for (size_t i = bytes.size() * 4 / 10; i < bytes.size() * 6 / 10; ++i) bytes[i] = static_cast<char>(i * 7);
  std::string const rota = rmap_test::Ruta("rota.rmap");
  ASSERT_TRUE(quorv_test::WriteFileBytes(rota, bytes));
  for (int multihilo : {1, 0}) {
    SCOPED_TRACE(multihilo != 0 ? "background" : "synchronous");
    TDibIGformat dib;
    DString error;
    ASSERT_TRUE(dib.Lee(quorv_test::Nombre(rota).c_str(), error, nullptr, nullptr)) << error.c_str();
    auto* visor = dynamic_cast<TVisorQuorvGPSFormat_Cache*>(dib.visor);
    ASSERT_NE(visor, nullptr);
    g_cargadas.store(0);
    Set_Cell_Loaded_Callback(&Cargada, nullptr);
    auto pinta = [&] {
      TDibIG salida;
      TParamsSubTDib p;
      p.dib = &salida;
      p.multithread = multihilo;
      TRectIG origen(0, 0, 1500, 1100);
      EXPECT_TRUE(dib.visor->Generate_Sub_Bitmap(origen, TRectIG(0, 0, 1500, 1100), p)) << p.texto.c_str();
      return p.calidad_media;
    };
    auto reposa = [] { return celdas_prueba::Espera([] { return !Global_Loader_Busy(); }); };
    // The painter's loop: again while some cell is pending.
    ASSERT_TRUE(celdas_prueba::Espera([&] { return pinta() == 1.0; })) << "the painting never settles";
    ASSERT_TRUE(reposa());
    bool con_razon = false;
    int const fallidas = Celdas_Fallidas(*visor, con_razon);
    ASSERT_GT(fallidas, 0) << "the damage reached no cell";
    EXPECT_TRUE(con_razon);
    int const cargas = g_cargadas.load();
    for (int vuelta = 0; vuelta < 3; ++vuelta) {
      SCOPED_TRACE(vuelta);
      Global_Cell_Cache()->Purge_Failed_Cells();
      EXPECT_EQ(pinta(), 1.0) << "a purged failed cell came back pending";
      ASSERT_TRUE(reposa());
      EXPECT_EQ(g_cargadas.load(), cargas);
      EXPECT_EQ(Celdas_Fallidas(*visor, con_razon), fallidas);
      EXPECT_TRUE(con_razon);
    }
    // Emptied, the level reads its cells again, and the damaged ones fail again.
    Global_Cell_Cache()->VaciaCapa(visor->Level(0));
    if (multihilo != 0) {
      EXPECT_LT(pinta(), 1.0);
    }
    ASSERT_TRUE(celdas_prueba::Espera([&] { return pinta() == 1.0; })) << "the painting never settles";
    ASSERT_TRUE(reposa());
    if (multihilo != 0) {
      EXPECT_GT(g_cargadas.load(), cargas);
    }
    EXPECT_EQ(Celdas_Fallidas(*visor, con_razon), fallidas);
    Set_Cell_Loaded_Callback(nullptr, nullptr);
  }
}

// How a cell reaches the context: plain, through a 2-D transform (without blending the context
// draws it into its target rectangle) or through a transform with a global alpha (the blit follows
// the matrix).
enum ModoContexto { kPlano, kTransformada, kTransformadaAlpha };

// A picture drawn on an 800 x 480 context from the zone at (100, 200), cut into cells of the given
// size in one row order. The transform places the picture's pixel (100, 200) at the screen's corner
// and is the same for both row orders: the map painter builds it from the picture's pixel grid alone.
std::vector<uint16_t> Dibujo_En_Contexto(TRmapImagen const& im, int32_t celda_w, int32_t celda_h, bool abajo_arriba,
                                         ModoContexto modo, std::string const& nombre) {
  TRmapOpciones o;
  o.zlib_nivel = 1;
  o.cell_width = celda_w;
  o.cell_height = celda_h;
  o.niveles = 3;
  o.bottom_up = abajo_arriba;
  TRmapFichero f;
  std::string e;
  EXPECT_TRUE(Build_Rmap(im, o, f, e)) << e;
  std::string const ruta = rmap_test::Escribe(f, nombre);
  TDibIGformat dib;
  DString error;
  EXPECT_TRUE(dib.Lee(quorv_test::Nombre(ruta).c_str(), error, nullptr, nullptr)) << error.c_str();
  if (dib.visor == nullptr) return {};
  Lienzo lienzo(800, 480);
  IDC dc;
  dc.rasterizer = &lienzo.r;
  TParamsSubTDib p;
  p.dc = &dc;
  p.multithread = 0;
  TMatriz3 t = TMatriz3::Translation(vector2D(-100.0, -200.0));
  if (modo != kPlano) {
    p.usar_transformacion_2d = 1;
    p.transformacion_2d = &t;
  }
  if (modo == kTransformadaAlpha) p.valor_display = 200;
  TRectIG origen(100, 200, 900, 680);
  if (abajo_arriba) origen.FlipaY(im.height);
  EXPECT_TRUE(dib.visor->Generate_Sub_Bitmap(origen, TRectIG(0, 0, 800, 480), p)) << p.texto.c_str();
  std::vector<uint16_t> pixeles;
  pixeles.reserve(800 * 480);
  for (int32_t y = 0; y < 480; ++y) {
    for (int32_t x = 0; x < 800; ++x) pixeles.push_back(lienzo.At(x, y));
  }
  return pixeles;
}

// The first screen row where two drawings differ; -1 when they agree.
int32_t Primera_Fila_Distinta(std::vector<uint16_t> const& a, std::vector<uint16_t> const& b) {
  if (a.size() != b.size()) return 0;
  for (size_t i = 0; i < a.size(); ++i) {
    if (a[i] != b[i]) return static_cast<int32_t>(i / 800);
  }
  return -1;
}

// Every way a cell is drawn on a software context: 16- and 24-bit cells, plain and transformed. The
// bottom-up file draws what the top-down file draws, and an unblended 16-bit top-down file draws the
// picture.
TEST_F(CargaRasterCache, BothRowOrdersDrawTheSamePixelsEveryWayOnAContext) {
  struct {
    int32_t w;
    int32_t h;
  } const celdas[] = {{256, 256}, {128, 64}, {300, 200}};
  for (int bpp : {16, 24}) {
    TRmapImagen const im = rmap_test::Imagen(1500, 1100, bpp, 14);
    for (ModoContexto modo : {kPlano, kTransformada, kTransformadaAlpha}) {
      for (auto const& c : celdas) {
        std::string const que = std::to_string(bpp) + " bits " + std::to_string(c.w) + "x" + std::to_string(c.h) +
                                (modo == kPlano ? " plain" : modo == kTransformada ? " transformed" : " blended");
        SCOPED_TRACE(que);
        std::string const base = "ctx_" + std::to_string(bpp) + "_" + std::to_string(c.w) + "_" +
                                 std::to_string(c.h) + "_" + std::to_string(static_cast<int>(modo));
        std::vector<uint16_t> const td = Dibujo_En_Contexto(im, c.w, c.h, false, modo, base + "_td.rmap");
        std::vector<uint16_t> const bu = Dibujo_En_Contexto(im, c.w, c.h, true, modo, base + "_bu.rmap");
        ASSERT_EQ(td.size(), 800u * 480u);
        if (bpp == 16 && modo != kTransformadaAlpha) {
          int32_t primera = -1;
          for (size_t i = 0; i < td.size() && primera < 0; ++i) {
            int32_t const x = static_cast<int32_t>(i % 800);
            int32_t const y = static_cast<int32_t>(i / 800);
            if (td[i] != im.Get(100 + x, 200 + y)) primera = y;
          }
          EXPECT_EQ(primera, -1) << "top-down against the picture";
        }
        EXPECT_EQ(Primera_Fila_Distinta(bu, td), -1) << "bottom-up against top-down";
      }
    }
  }
}

// The value readers of both row orders at several cell sizes: y counts rows as the file's bitmaps
// and zones do, from the top for a top-down file and from the bottom for a bottom-up one, so the two
// files answer the same picture pixel. One cell was already read so; several cells were read with
// each cell's rows reversed.
TEST_F(CargaRasterCache, BothRowOrdersReadTheSameValues) {
  TRmapImagen const im = rmap_test::Imagen(1500, 1100, 16, 15);
  struct {
    int32_t w;
    int32_t h;
  } const celdas[] = {{256, 256}, {128, 64}, {300, 200}, {1500, 1100}};
  for (auto const& c : celdas) {
    for (bool abajo_arriba : {false, true}) {
      std::string const que = std::to_string(c.w) + "x" + std::to_string(c.h) + (abajo_arriba ? " bottom-up" : " top-down");
      SCOPED_TRACE(que);
      TRmapOpciones o;
      o.zlib_nivel = 1;
      o.cell_width = c.w;
      o.cell_height = c.h;
      o.niveles = 3;
      o.bottom_up = abajo_arriba;
      TRmapFichero f;
      std::string e;
      ASSERT_TRUE(Build_Rmap(im, o, f, e)) << e;
      std::string const ruta = rmap_test::Escribe(f, "valores_" + std::to_string(c.w) + "_" + std::to_string(c.h) +
                                                       (abajo_arriba ? "_bu" : "_td") + ".rmap");
      TDibIGformat dib;
      DString error;
      ASSERT_TRUE(dib.Lee(quorv_test::Nombre(ruta).c_str(), error, nullptr, nullptr)) << error.c_str();
      auto* visor = dynamic_cast<TVisorQuorvGPSFormat_Cache*>(dib.visor);
      if (visor == nullptr) continue;
      int malas = 0;
      int32_t primera = -1;
      for (int32_t y = 0; y < 1100; y += 13) {
        for (int32_t x = 3; x < 1500; x += 211) {
          int32_t const fila = abajo_arriba ? 1099 - y : y;
          int32_t v = -1;
          ASSERT_TRUE(celdas_prueba::Espera([&] {
            int intentos = 1;
            v = visor->GetPixel_Index(x, fila, 0, &intentos, nullptr);
            return intentos == 0;
          })) << x << "," << y;
          TColorIG color;
          ASSERT_TRUE(celdas_prueba::Espera([&] {
            color = visor->GetPixel(x, fila, 0);
            TBlockerCelda b;
            TCeldaRaster_GENERAL* celda =
                Global_Cell_Cache()->Find_Cell(visor->Level(0), y / c.h, x / c.w, b, false);
            return celda != nullptr && celda->Is_Loaded();
          }));
          color = visor->GetPixel(x, fila, 0);
          uint32_t const esperado = im.Get(x, y);
          bool const mismo_color = color.Col16bits_565() == esperado;
          // A 16-bit cell answers its word as a signed value.
          if (static_cast<uint16_t>(v) != esperado || !mismo_color) {
            ++malas;
            if (primera < 0) primera = y;
          }
        }
      }
      EXPECT_EQ(malas, 0) << "first wrong picture row " << primera;
    }
  }
}

TEST_F(CargaRasterCache, TheValueRangeOfAnElevationFileIsThatOfItsCoveringCells) {
  TRmapImagen hgt;
  std::string error;
  ASSERT_TRUE(Read_Hgt(std::string(QUORV_FIXTURES_DIR) + "/srtm/andorra_256.hgt", hgt, error)) << error;
  std::string const qdem = Escribe_Rmap(hgt, "andorra.qdem", 64, true);
  TDibIGformat dib;
  DString e;
  ASSERT_TRUE(dib.Lee(quorv_test::Nombre(qdem).c_str(), e, nullptr, nullptr)) << e.c_str();
  auto* visor = dynamic_cast<TVisorQuorvGPSFormat_Cache*>(dib.visor);
  ASSERT_NE(visor, nullptr);
  // Columns 0 to 1 and rows 0 to 2 of the 64-pixel cells; the top is the larger row.
  int32_t minimo = INT32_MAX;
  int32_t maximo = INT32_MIN;
  // A read queues the cells for the loader, which serves only requests of the last second: the wait
  // reads again, as a caller still wanting the range does, and a later read finds them.
  ASSERT_TRUE(celdas_prueba::Espera([&] {
    visor->Get_Value_Range(TRectIG(10, 150, 100, 20), minimo, maximo);
    for (int r = 0; r <= 2; ++r) {
      for (int c = 0; c <= 1; ++c) {
        TBlockerCelda b;
        TCeldaRaster_GENERAL* celda = Global_Cell_Cache()->Find_Cell(visor->Level(0), r, c, b, false);
        if (celda == nullptr || !celda->Is_Loaded()) return false;
      }
    }
    return true;
  }));
  minimo = INT32_MAX;
  maximo = INT32_MIN;
  ASSERT_TRUE(visor->Get_Value_Range(TRectIG(10, 150, 100, 20), minimo, maximo));
  int32_t mn = INT32_MAX;
  int32_t mx = INT32_MIN;
  for (int y = 0; y < 192; ++y) {
    for (int x = 0; x < 128; ++x) {
      int32_t const v = static_cast<int16_t>(hgt.Get(x, y));
      if (v > 0) {
        mn = std::min(mn, v);
        mx = std::max(mx, v);
      }
    }
  }
  EXPECT_EQ(minimo, mn);
  EXPECT_EQ(maximo, mx);
  // Given top first, as a top-down rectangle: refused.
  EXPECT_FALSE(visor->Get_Value_Range(TRectIG(10, 20, 100, 150), minimo, maximo));
}

}  // namespace
