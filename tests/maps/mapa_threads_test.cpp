// A map whose image cells load in the background, drawn again and again and deleted while loads are
// still running.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

#include "engine/graphics/idc_quorv_gps.h"
#include "engine/graphics/images/dib_ig_format.h"
#include "engine/graphics/zoom_scrolls.h"
#include "engine/maps/mapa.h"
#include "tests/support/lienzo.h"
#include "tests/maps/mapa_fixture.h"
#include "tools/writer/rmap_writer.h"

namespace {

using mapa_test::Texto;

// Counts what the loaders report; only stores, as a sink called under the cache lock must.
struct Contador : TReceptorProgresoMapa {
  void Progress_Report(int32_t codigo, float) override {
    if (codigo == 4) informes.fetch_add(1, std::memory_order_relaxed);
  }
  std::atomic<int> informes{0};
};

class MapaCeldasThreads : public mapa_test::MapaTest {};

TEST_F(MapaCeldasThreads, DeletingAMapWhileItsCellsLoad) {
  Set_Reloj_Vista(&mapa_test::Tick_Fijo);
  // Large enough to stay behind a cached viewer; many cells.
  TRmapImagen imagen = TRmapImagen::Vacia(2048, 1536, 24, false, {});
  for (int32_t y = 0; y < imagen.height; ++y)
    for (int32_t x = 0; x < imagen.width; ++x) imagen.Set(x, y, static_cast<uint32_t>((x * 7) ^ (y * 13)) & 0xFFFFFF);
  TRmapOpciones o;
  TRmapFichero f;
  std::string e;
  ASSERT_TRUE(Build_Rmap(imagen, o, f, e)) << e;
  ASSERT_TRUE(Write_Rmap_File(f, dir + "/big.rmap", e)) << e;
  std::string const mapa = Escribe("big.map", mapa_test::Ozi_Utm("big.rmap", 2048, 1536, 400000, 4710000, 1.0));

  Lienzo lienzo(320, 240);
  IDC_QuorvGPS vista;
  TProyeccion utm;
  utm.Create(0);
  utm.Set_Zone(('T' << 8) | 31);
  vista.SetProjection(utm);
  vista.view_width = 320;
  vista.view_height = 240;
  vista.SetViewFactor(0.25);
  vista.PlacePointAt(vector3D(401024, 4709232, 0), nullptr, 0.25f, nullptr);
  vista.UpdateView();
  vista.ComputeVisibleArea();
  vista.rasterizer = &lienzo.r;

  Contador contador;
  for (int vez = 0; vez < 4; ++vez) {
    auto* m = new TMapa(nullptr);
    DString error;
    ASSERT_TRUE(m->Lee(quorv_test::Nombre(mapa), error, nullptr)) << Texto(error);
    bool falta = false;
    ASSERT_TRUE(m->Load_Image(1, error, &falta, 0, nullptr, nullptr)) << Texto(error);
    ASSERT_TRUE(m->Image->EsDinamico());
    m->Progress_Sink = &contador;
    for (int pasada = 0; pasada <= vez; ++pasada) {
      TParamsSubTDib params;
      params.multithread = 1;
      m->Paint(vista, nullptr, 0, false, nullptr, 0, &params, 0, 255);
      float const progreso = m->Load_Progress;
      EXPECT_GE(progreso, 0.0f);
      EXPECT_LE(progreso, 1.0f);
    }
    // The last map stays until a cell has loaded, so that the count below does not hang on how fast
    // a busy machine's loaders run; the earlier ones are deleted with their loads still running.
    for (int espera = 0; vez == 3 && contador.informes.load() == 0 && espera < 1000; ++espera) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
      TParamsSubTDib params;
      params.multithread = 1;
      m->Paint(vista, nullptr, 0, false, nullptr, 0, &params, 0, 255);
    }
    // Loads may still run: the image and its cells go first, waiting for them.
    delete m;
  }
  // The cells did load on the loaders' threads, telling the map.
  EXPECT_GT(contador.informes.load(), 0);
  vista.rasterizer = nullptr;
  Set_Reloj_Vista(nullptr);
}

}  // namespace
