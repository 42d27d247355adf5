#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "engine/base/var_config.h"
#include "engine/maps/raster/visor_quorv_gps_format.h"
#include "tests/maps/raster/rmap_fixture.h"

namespace {

// The bytes of every cell of the first two layers, asked for as a painter does: a source rectangle
// at the cell's corner scaled into a target of the cell's size.
std::vector<std::string> Todas_Las_Celdas(TVisorQuorvGPSFormat& v) {
  std::vector<std::string> celdas;
  for (int32_t nivel = 0; nivel < 2; ++nivel) {
    int32_t escala = 1 << nivel;
    int32_t lado = 16 * escala;
    for (int32_t y = 0; y < 50; y += lado)
      for (int32_t x = 0; x < 70; x += lado) {
        TDibIG destino;
        TParamsSubTDib params;
        params.dib = &destino;
        TRectIG origen(x, y, x + lado - 1, y + lado - 1);
        if (!v.Generate_Sub_Bitmap(origen, TRectIG(0, 0, 16, 16), params)) {
          celdas.emplace_back("failed");
          continue;
        }
        celdas.emplace_back(reinterpret_cast<char const*>(destino.GetBits()),
                            static_cast<size_t>(destino.LineSizeBytes()) * destino.AHeight());
      }
  }
  return celdas;
}

TEST(VisorQuorvGPSFormatThreads, EightThreadsReadWhatOneReads) {
  for (int32_t bpp : {16, 24}) {
    TRmapOpciones o;
    o.cell_width = o.cell_height = 16;
    o.niveles = 2;
    TRmapFichero f;
    std::string e;
    ASSERT_TRUE(Build_Rmap(rmap_test::Imagen(70, 50, bpp, 11), o, f, e));
    std::string ruta = rmap_test::Escribe(f, "hilos.rmap");
    std::vector<std::string> una;
    {
      TVisorQuorvGPSFormat v;
      DString error;
      ASSERT_TRUE(rmap_test::Abre(v, ruta, error));
      una = Todas_Las_Celdas(v);
    }
    ASSERT_EQ(una.size(), 5u * 4u + 3u * 2u);
    for (std::string const& c : una) ASSERT_NE(c, "failed");
    // A fresh viewer, so that the layer headers are read for the first time by threads at once.
    TVisorQuorvGPSFormat v;
    DString error;
    ASSERT_TRUE(rmap_test::Abre(v, ruta, error));
    // 3D texture requests read the quality setting on the same threads, the first time too.
    TfloatConfig calidad(false, "3D", "RasterQuality3D", nullptr, 3.0f);
    Bind_Raster_Quality_Setting(&calidad);
    std::vector<std::vector<std::string>> resultados(8);
    std::vector<float> razones(8);
    std::vector<std::thread> hilos;
    for (size_t i = 0; i < resultados.size(); ++i)
      hilos.emplace_back([&v, &resultados, &razones, i] {
        TParamsSubTDib textura;
        textura.modo_dibujo = 2;
        textura.escala = 0.5f;
        for (int vuelta = 0; vuelta < 5; ++vuelta) {
          resultados[i] = Todas_Las_Celdas(v);
          razones[i] = v.Adjust_Zoom_Ratio(1.0f, textura);
        }
      });
    for (std::thread& h : hilos) h.join();
    Bind_Raster_Quality_Setting(nullptr);
    for (auto const& r : resultados) EXPECT_TRUE(r == una) << bpp;
    for (float r : razones) EXPECT_FLOAT_EQ(r, 1.5f);
  }
}

}  // namespace
