// The moving map with its threads: a reader adds fixes to the own mobile while the user-interface
// thread runs the position message (the step, the recalculation requests, their adoption and the
// detailing of the legs ahead) and the detailing thread works on the same route.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "engine/elements/baliza.h"
#include "engine/elements/thread_block_elem.h"
#include "engine/facade/config.h"
#include "engine/facade/datos_quorv_gps.h"
#include "engine/geo/polilinea_coords.h"
#include "engine/gps/thread_tiempo_real.h"
#include "engine/navigation/datos_movil_moving_map.h"
#include "engine/navigation/thread_detallado.h"
#include "engine/navigation/thread_routing.h"
#include "engine/tracks/ruta.h"
#include "engine/tracks/ruta_on_road.h"
#include "engine/viewer/visor_quorv_gps_pocket.h"
#include "tests/navigation/hilos_ruta_prueba.h"
#include "tests/navigation/movil_prueba.h"
#include "tests/viewer/hilos_visor_prueba.h"

namespace {

using geo_test::Punto;

using hilos_visor::VisorHilos;

class VisorMovingMapThreads : public movil_prueba::Entorno {
 protected:
  void TearDown() override {
    TThreadDetallado::Set_Detail_Function_For_Tests(nullptr);
    TConfig::Global().Time_To_Recalc_OnRoad = 4;
    // The fixes wrote the last position, from which the engine's start sets the night colours.
    TConfig::Global().WritePrivateProfileString2("TiempoReal", "LastGPSPosition", "");
    movil_prueba::Entorno::TearDown();
  }
};

TEST_F(VisorMovingMapThreads, FixesArriveWhileTheViewerRecalculatesAdoptsAndDetails) {
  ajustes.AdjustClockWithGPS_p = false;
  Publica();
  TThreadDetallado::Set_Detail_Function_For_Tests(&hilos_visor::Detalle_Recto);
  TConfig::Global().Time_To_Recalc_OnRoad = 0;
  hilos_ruta::MapasPrueba mapas;
  mapas.con_carretera = true;
  VisorHilos visor;
  auto* documento = new TDatos_QuorvGPS_Pocket(&visor.elemento);
  visor.Bind_Document(documento);
  documento->visor = &visor;
  visor.cjto_charts = &mapas;

  auto* ruta = new TRuta(&documento->rutas);
  auto* datos = new TRutaOnRoad();
  for (int i = 0; i <= 10; ++i) {
    ruta->Add_Waypoint_At(Punto(1.50 + 0.002 * i, 42.50), "W");
    datos->Add_Point(i, i, 160.0f, 13.9f, 0, 0);
  }
  ruta->Set_On_Road(datos);
  documento->rutas.Insert_Child(ruta, -1);
  TDatosMovilMovingMap* movil = documento->flota.Ensure_Own_Mobile();
  ASSERT_NE(movil, nullptr);
  movil->activo = true;
  documento->flota.Select_Mobile(movil);
  movil->Set_Route(ruta, 0);
  {
    TThreadBlockElem escritura(movil, BlockElem_Escritura);
    movil->ruta_por_carretera = true;
  }
  visor.Detailing_Thread()->Start_Detailing(ruta);

  std::atomic<bool> fin{false};
  std::atomic<int32_t> fixes{0};
  std::thread lector([&] {
    int32_t i = 0;
    while (!fin.load()) {
      // Ten fixes a second of the fixes' own clock: along the route 33 m north of it, and every
      // fourth stretch of twenty 600 m away from it.
      double const t = movil_prueba::Base() + 0.1 * i;
      movil_prueba::Ahora().store(t);
      int32_t const k = i % 120 < 60 ? i % 60 : 59 - i % 60;
      double const lat = (i / 20) % 4 == 3 ? 42.5054 : 42.5003;
      ++i;
      movil->Anyade(false, movil_prueba::Fix({lat, 1.50 + 0.0003 * k}, t, 10.0f));
      ++fixes;
      std::this_thread::yield();
    }
  });

  int32_t adoptadas = 0;
  auto const limite = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while ((adoptadas < 3 || fixes.load() < 400) && std::chrono::steady_clock::now() < limite) {
    visor.MsgTiempoReal(kTiempoRealDatos, 0);
    bool recalculada = false;
    {
      TThreadBlockElem escritura(ruta, BlockElem_Escritura);
      recalculada = ruta->Recalculated;
      ruta->Recalculated = false;
    }
    if (recalculada) {
      ++adoptadas;
      visor.Detailing_Thread()->Start_Detailing(ruta);
    }
  }
  fin.store(true);
  lector.join();
  EXPECT_GE(adoptadas, 3);
  EXPECT_GE(fixes.load(), 400);
  {
    TThreadBlockElem lectura(movil, BlockElem_Lectura);
    EXPECT_EQ(movil->ruta, ruta);
  }
  visor.Stop_Threads();
  visor.Shutdown();
  delete documento;
}

}  // namespace
