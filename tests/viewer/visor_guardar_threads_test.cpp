// Removing and clearing while other threads still work on the data: the start thread's scan, and a
// reader adding fixes to a mobile that follows a route the routing and detailing threads work on.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "engine/elements/thread_block_elem.h"
#include "engine/facade/config.h"
#include "engine/facade/datos_quorv_gps.h"
#include "engine/geo/polilinea_coords.h"
#include "engine/gps/thread_tiempo_real.h"
#include "engine/navigation/datos_movil_moving_map.h"
#include "engine/navigation/thread_detallado.h"
#include "engine/tracks/ruta.h"
#include "engine/tracks/ruta_on_road.h"
#include "engine/tracks/vol_gps.h"
#include "engine/viewer/thread_start.h"
#include "engine/viewer/visor_quorv_gps_pocket.h"
#include "tests/navigation/hilos_ruta_prueba.h"
#include "tests/navigation/movil_prueba.h"
#include "tests/viewer/hilos_visor_prueba.h"

namespace {

using V = TVisor_QuorvGPS_Comun;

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

using hilos_visor::VisorHilos;

class ViewerClosingRouteThreads : public movil_prueba::Entorno {
 protected:
  void TearDown() override {
    TThreadDetallado::Set_Detail_Function_For_Tests(nullptr);
    TConfig::Global().Time_To_Recalc_OnRoad = 4;
    TConfig::Global().ActivateMovingMap_at_Start = activar_al_inicio;
    TConfig::Global().WritePrivateProfileString2("TiempoReal", "LastGPSPosition", "");
    movil_prueba::Entorno::TearDown();
  }
  bool const activar_al_inicio = TConfig::Global().ActivateMovingMap_at_Start;
  TRuta* Ruta_Seguida(TDatos_QuorvGPS& documento) {
    auto* ruta = new TRuta(&documento.rutas);
    auto* datos = new TRutaOnRoad();
    for (int i = 0; i <= 10; ++i) {
      ruta->Add_Waypoint_At(geo_test::Punto(1.50 + 0.002 * i, 42.50), "W");
      datos->Add_Point(i, i, 160.0f, 13.9f, 0, 0);
    }
    ruta->Set_On_Road(datos);
    documento.rutas.Insert_Child(ruta, -1);
    return ruta;
  }
};

// The followed route is removed, then everything closed, while fixes keep arriving and the viewer's
// moving-map step asks for recalculations and details the legs ahead.
TEST_F(ViewerClosingRouteThreads, TheFollowedRouteGoesWhileFixesArriveAndTheRouteThreadsWork) {
  ajustes.AdjustClockWithGPS_p = false;
  Publica();
  TThreadDetallado::Set_Detail_Function_For_Tests(&hilos_visor::Detalle_Recto);
  TConfig::Global().Time_To_Recalc_OnRoad = 0;
  // The live fleet stays through the close, as the reader below is no source the fleet could stop.
  TConfig::Global().ActivateMovingMap_at_Start = true;
  hilos_ruta::MapasPrueba mapas;
  mapas.con_carretera = true;
  VisorHilos visor;
  auto* documento = new TDatos_QuorvGPS_Pocket(&visor.elemento);
  visor.Bind_Document(documento);
  documento->visor = &visor;
  visor.cjto_charts = &mapas;
  TRuta* ruta = Ruta_Seguida(*documento);

  // The reader takes the fleet's first mobile for every fix, holding it as the fleet's readers do: a
  // clear retires it, and it is freed only once the reader let go.
  std::atomic<bool> fin{false};
  std::atomic<int32_t> fixes{0};
  std::thread lector([&fin, &fixes, documento] {
    int32_t i = 0;
    while (!fin.load()) {
      TMovilCompartido sostenido;
      {
        std::vector<TMovilCompartido> const lista = documento->flota.Mobiles();
        if (!lista.empty()) sostenido = lista.front();
      }
      double const t = movil_prueba::Base() + 0.1 * i;
      movil_prueba::Ahora().store(t);
      int32_t const k = i % 120 < 60 ? i % 60 : 59 - i % 60;
      double const lat = (i / 20) % 4 == 3 ? 42.5054 : 42.5003;
      ++i;
      if (sostenido != nullptr) sostenido->Anyade(false, movil_prueba::Fix({lat, 1.50 + 0.0003 * k}, t, 10.0f));
      ++fixes;
      std::this_thread::yield();
    }
  });
  auto pasos = [&](int32_t mas) {
    int32_t const hasta = fixes.load() + mas;
    auto const limite = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (fixes.load() < hasta && std::chrono::steady_clock::now() < limite) {
      visor.MsgTiempoReal(kTiempoRealDatos, 0);
    }
  };
  auto sigue = [&](TRuta* r) {
    TDatosMovilMovingMap* m = documento->flota.Ensure_Own_Mobile();
    {
      TThreadBlockElem escritura(m, BlockElem_Escritura);
      m->activo = true;
    }
    documento->flota.Select_Mobile(m);
    m->Set_Route(r, 0);
    {
      TThreadBlockElem escritura(m, BlockElem_Escritura);
      m->ruta_por_carretera = true;
    }
    visor.Detailing_Thread()->Start_Detailing(r);
    return m;
  };

  TDatosMovilMovingMap* movil = sigue(ruta);
  pasos(200);
  EXPECT_TRUE(visor.Delete_Element(ruta));
  EXPECT_EQ(documento->rutas.Count(), 0);
  {
    TThreadBlockElem lectura(movil, BlockElem_Lectura);
    EXPECT_EQ(movil->ruta, nullptr);
  }
  pasos(200);

  // A clear that keeps the sources retires the mobile the reader may still hold: the route it
  // follows is let go before it is deleted.
  sigue(Ruta_Seguida(*documento));
  pasos(200);
  visor.Clear_All(false);
  EXPECT_EQ(documento->rutas.Count(), 0);
  pasos(200);

  // Everything closes around the running reader; the followed route, changed by its recalculations,
  // is answered "no".
  sigue(Ruta_Seguida(*documento));
  pasos(200);
  if (!visor.Close_All(false)) {
    for (int k = 0; k < 10 && visor.tipo_pendiente == V::kPendienteGuardarCambios; ++k) visor.EndMessageBox(7);
  }
  EXPECT_EQ(visor.tipo_pendiente, 0);
  EXPECT_EQ(documento->rutas.Count(), 0);
  pasos(200);
  fin.store(true);
  lector.join();
  EXPECT_GE(fixes.load(), 1400);
  visor.Stop_Threads();
  visor.Shutdown();
  delete documento;
}

}  // namespace
