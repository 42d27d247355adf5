// One cached plug-in image read from eight threads at once: every zone, its cells loaded on the
// reading threads, keeps the picture's rows.

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "engine/base/archivo_multiple.h"
#include "engine/graphics/images/dib_ig_format.h"
#include "engine/maps/lista_mapas_plugin.h"
#include "engine/maps/raster/visor_quorv_gps_format_cache.h"
#include "tests/support/dib_565.h"
#include "tests/support/image_peers.h"
#include "tests/support/image_plugins.h"
#include "tests/support/nombre_fitx.h"
#include "tests/support/test_env.h"

namespace {

class PlugInImagesThreads : public ::testing::Test {
 protected:
  // Copied once for the suite, before the first SetUp loads the plug-in list.
  static void SetUpTestSuite() { quorv_test::Copia_PlugIns_Imagen(); }

  void SetUp() override {
    ASSERT_TRUE(quorv_test::Carga_Lista_Global());
    TArchivoMultipleReadR::CreateGlobals();
    dir_ = quorv_test::NewTempSubdir("plugin_images_threads");
  }

  // Undoes SetUp in reverse order, so the next test builds its process-wide state afresh.
  void TearDown() override {
    TArchivoMultipleReadR::DeleteGlobals();
    TListaMapasPlugIn::Global().Reset();
  }

  std::string dir_;
};

TEST_F(PlugInImagesThreads, EightThreadsReadZonesOfOneCachedImage) {
  ASSERT_TRUE(quorv_test::HavePeer("convert"));
  std::string const png = dir_ + "/large.png";
  ASSERT_EQ(quorv_test::RunCommand("convert -size 1500x1200 gradient:navy-gold -swirl 200 '" + png + "'"), 0);
  quorv_test::Imagen const entera = quorv_test::Png_Peer(png);
  TDibIGformat imagen;
  DString error;
  ASSERT_TRUE(imagen.Lee(quorv_test::Nombre(png).c_str(), error)) << error.c_str();
  // Without the cached viewer the threads would share no cells, and the comparisons below would
  // prove nothing about them.
  ASSERT_NE(dynamic_cast<TVisorQuorvGPSFormat_Cache*>(imagen.visor), nullptr);
  std::vector<std::thread> hilos;
  for (int i = 0; i < 8; ++i) {
    // i is copied because the loop changes it while the threads run. The image and the reference
    // picture are captured by reference and must outlive the threads, which the joins below
    // ensure.
    hilos.emplace_back([&, i] {
      for (int k = 0; k < 6; ++k) {
        // Zones across cell borders and into the last, partial cells, overlapping between threads.
        int const x = (i * 173 + k * 211) % (1500 - 200);
        // The moduli keep each zone inside the picture: i = 7, k = 5 gives x = 2266 % 1300 = 966
        // and y = 1902 % 1050 = 852, so the zone ends at (1166, 1002).
        int const y = (i * 131 + k * 197) % (1200 - 150);
        TDibIG destino;
        TParamsSubTDib params;
        params.dib = &destino;
        params.multithread = 0;
        TRectIG origen(x, y, x + 200, y + 150);
        std::string const que = std::to_string(x) + "," + std::to_string(y);
        // A failed zone is reported and skipped, as there is no result to compare; the thread goes
        // on with its next one.
        if (!imagen.Genera_SubTdib2(TRectIG(0, 0, 200, 150), origen, params)) {
          ADD_FAILURE() << que << ": " << params.texto.c_str();
          continue;
        }
        quorv_test::Compara_565(destino, entera, x, y, que);
      }
    });
  }
  for (std::thread& h : hilos) h.join();
}

}  // namespace
