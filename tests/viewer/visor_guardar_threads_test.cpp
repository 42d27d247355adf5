// Clearing the document while another thread still works on it: the start thread's scan.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "engine/facade/datos_quorv_gps.h"
#include "engine/tracks/vol_gps.h"
#include "engine/viewer/thread_start.h"
#include "engine/viewer/visor_quorv_gps_pocket.h"

namespace {

// A catalogue scan that holds until the start is cancelled, reading the document's tracks meanwhile.
class VisorEscaneoLento : public TVisor_QuorvGPSPocket {
 public:
  void Load_Map_Index(TMonitorProc* monitor, bool /*forzar*/) override {
    escaneando.store(true);
    while (!monitor->HayStop()) std::this_thread::yield();
    // Still inside the start work: the document must not have been emptied yet.
    tracks_al_parar.store(datos_pocket->tracks.Count());
    indice_mapas_cargado = true;
  }
  std::atomic<bool> escaneando{false};
  std::atomic<int32_t> tracks_al_parar{-1};
};

bool Espera(std::atomic<bool> const& bandera) {
  auto const limite = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (!bandera.load()) {
    if (std::chrono::steady_clock::now() > limite) return false;
    std::this_thread::yield();
  }
  return true;
}

TEST(ViewerClosingThreads, ClearingDuringTheStartWaitsForTheStartThreadFirst) {
  VisorEscaneoLento visor;
  auto* documento = new TDatos_QuorvGPS_Pocket(&visor.elemento);
  visor.Bind_Document(documento);
  documento->visor = &visor;
  auto* track = new TVolGPS(&documento->tracks);
  ASSERT_TRUE(documento->Add_Element(track));
  visor.listo.store(false);
  auto* hilo = new TThreadStart(&visor, TAjustesArranque());
  visor.thread_start.store(hilo);
  ASSERT_TRUE(hilo->Start_Work());
  ASSERT_TRUE(Espera(visor.escaneando));

  visor.Clear_All(false);
  EXPECT_EQ(visor.thread_start.load(), nullptr);
  EXPECT_EQ(visor.tracks_al_parar.load(), 1);
  EXPECT_EQ(documento->tracks.Count(), 0);
  EXPECT_FALSE(visor.listo.load());
  delete documento;
}

}  // namespace
