#include <gtest/gtest.h>

#include <memory>

#include "engine/maps/raster/cache_celdas.h"
#include "engine/maps/raster/visor_quorv_gps_format_cache.h"
#include "tests/maps/raster/fuente_celdas_prueba.h"

using namespace celdas_prueba;

namespace {

// Close while loaders are inside the source: the loads are cancelled, every cell of the viewer's levels
// leaves the cache, and the source goes only after its loaders are done with it.
class VisorCacheThreads : public ::testing::TestWithParam<int> {
 protected:
  Ganchos ganchos{false};
};

TEST_P(VisorCacheThreads, CloseWhileLoadersRunLeavesNoCellOfItsLevels) {
  // A cache of the test's own, destroyed after the viewer: it joins its finished loaders.
  TCacheCeldas_GENERAL cache;
  auto* fuente = new FuenteTam(5000, -3000);
  fuente->bloquea = true;
  TVisorQuorvGPSFormat_Cache visor(fuente, 256, 256, true, 0.75, false, false, false, GetParam(), 0);
  visor.CacheCeldas = &cache;
  DString error;
  ASSERT_TRUE(visor.Open(TStringNomFitx("C:\\maps\\hilos.rmap"), error, 1, nullptr));
  TDibIG salida;
  TParamsSubTDib p;
  p.dib = &salida;
  TRectIG origen(0, 0, 768, 512);
  ASSERT_TRUE(visor.Generate_Sub_Bitmap(origen, TRectIG(0, 0, 768, 512), p));
  EXPECT_GT(cache.Count(), 0);
  ASSERT_TRUE(fuente->Espera_Cargando(1));
  visor.Close();
  EXPECT_EQ(cache.Count(), 0);
  EXPECT_EQ(visor.Num_Levels(), 0);
  EXPECT_EQ(visor.source, nullptr);
}

// 0: the one global loader; 2: a loader per cell, two at once.
INSTANTIATE_TEST_SUITE_P(Loaders, VisorCacheThreads, ::testing::Values(0, 2));

}  // namespace
