// One plug-in viewer read from many threads: the viewer's lock keeps its calls into the plug-in one at
// a time unless the plug-in says it may be called concurrently, and fetches through one download
// service never overlap.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "engine/graphics/images/dib_ig.h"
#include "engine/gps/http_client.h"
#include "tests/maps/raster/visor_plugin_fixture.h"

namespace {

class VisorPlugInThreads : public quorv_test::VisorTestPlugIn {
 protected:
  // Runs `trabajo` on eight threads at once.
  template <class F>
  static void Ocho(F trabajo) {
    std::vector<std::thread> hilos;
    for (int i = 0; i < 8; ++i) hilos.emplace_back(trabajo, i);
    // Joining before the return keeps whatever the job captured by reference alive for as long as
    // a thread uses it.
    for (std::thread& h : hilos) h.join();
  }
};

std::atomic<int32_t> g_descargas_en_curso{0};
std::atomic<int32_t> g_max_descargas{0};

bool Descarga_Lenta(THttpClient&, char const*, char const*, DString& texto, DString&, TMonitorProc*, DString&,
                    DString&) {
  int32_t const n = ++g_descargas_en_curso;
  int32_t m = g_max_descargas.load();
  // A failed exchange reloads `m` with the stored peak, so the loop ends once another thread has
  // recorded a value at least as high.
  while (n > m && !g_max_descargas.compare_exchange_weak(m, n)) {
  }
  // Holds the call open for a moment; without the wait two overlapping fetches could pass each
  // other unseen.
  std::this_thread::sleep_for(std::chrono::milliseconds(2));
  texto = "served";
  --g_descargas_en_curso;
  return true;
}

}  // namespace

TEST_F(VisorPlugInThreads, ZonesAreSerialisedUnlessThePlugInIsConcurrent) {
  for (int concurrente : {0, 1}) {
    SCOPED_TRACE(concurrente);
    std::string const opciones = "concurrent=" + std::to_string(concurrente);
    TVisorPlugInRasters visor;
    Abre(visor, "slowuseropts.tst", opciones.c_str());
    Cuenta();
    std::atomic<int> fallos{0};
    Ocho([&](int i) {
      for (int k = 0; k < 6; ++k) {
        TDibIG dib;
        TParamsSubTDib params;
        params.dib = &dib;
        // The corner doubles as the expected colour: thread 3 at step 2 asks for (30, 20) and must
        // get blue 30 and green 20. The largest values, 70 and 50, fit in a byte, so an answer
        // meant for another request shows up.
        TRectIG origen(i * 10, k * 10, i * 10 + 8, k * 10 + 8);
        if (!visor.Generate_Sub_Bitmap(origen, TRectIG(0, 0, 8, 8), params) || dib.GetPixel(0, 0).Blue() != i * 10 ||
            dib.GetPixel(0, 0).Green() != k * 10) {
          ++fallos;
        }
        DString texto;
        if (!visor.Get_Location_Text(1.0, 2.0, 0, 0, texto, 0)) ++fallos;
      }
    });
    EXPECT_EQ(fallos.load(), 0);
    Cuentas const c = Cuenta();
    // Eight threads with six bitmap requests each; the location texts are not part of this count.
    EXPECT_EQ(c.zonas, 48);
    if (concurrente == 0) {
      EXPECT_EQ(c.max_en_curso, 1);
    } else {
      EXPECT_GT(c.max_en_curso, 1);
    }
  }
}

TEST_F(VisorPlugInThreads, FetchesThroughOneServiceRunOneAtATime) {
  using TTestFetch = int32_t (*)(TPlugInRasterHandle*, TPlugInFetchRequest*);
  TTestFetch fetch = Entrada<TTestFetch>("QuorvPlugIn_Test_Fetch");
  ASSERT_NE(fetch, nullptr);
  TVisorPlugInRasters visor;
  Abre(visor, "plain.tst");
  TPlugInDownloadHook::TDescarga const antes = TPlugInDownloadHook::Set(Descarga_Lenta);
  std::atomic<int> fallos{0};
  Ocho([&](int) {
    for (int k = 0; k < 5; ++k) {
      char buffer[16];
      TPlugInFetchRequest p{};
      p.url = "http://127.0.0.1/x";
      p.buffer = buffer;
      p.buffer_size = sizeof buffer;
      if (fetch(&visor.handle, &p) != 1 || std::string(buffer) != "served") ++fallos;
    }
  });
  // The previous hook goes back only after the threads have joined, so no fetch of this test can
  // reach it.
  TPlugInDownloadHook::Set(antes);
  EXPECT_EQ(fallos.load(), 0);
  // Exactly 1 also proves that the hook ran, as 0 would mean it was never called.
  EXPECT_EQ(g_max_descargas.load(), 1);
}
