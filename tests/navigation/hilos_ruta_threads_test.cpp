// Both route threads at work together: the position reader follows the route (the moving object's
// lock, then the route's) while the detailing thread details it and the user-interface thread asks
// for, takes and cancels recalculations. Every leg the reader walks is whole.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

#include "engine/elements/baliza.h"
#include "engine/elements/thread_block_elem.h"
#include "engine/geo/polilinea_coords.h"
#include "engine/navigation/thread_detallado.h"
#include "engine/navigation/thread_routing.h"
#include "engine/tracks/ruta.h"
#include "engine/tracks/ruta_on_road.h"
#include "tests/navigation/hilos_ruta_prueba.h"

namespace {

using geo_test::Punto;
using hilos_ruta::Espera;
using hilos_ruta::Guion;

// A straight leg for the next stretch.
void Detalle(TRoutingParams&, TRuta& ruta, int32_t& ultimo, TMonitorProc*) {
  TRutaOnRoad* datos = ruta.On_Road();
  int32_t const k = datos->Detailed_Up_To;
  if (k + 1 >= ruta.Numero()) return;
  auto* tramo = new TPolilineaCoords(&ruta);
  tramo->puntos.New_Item() = ruta.Waypoint(k).posicion;
  tramo->puntos.New_Item() = ruta.Waypoint(k + 1).posicion;
  ruta.Set_Segment(tramo, k, false);
  datos->Detailed_Up_To = ultimo;
}

TEST(HilosRutaThreads, FollowingDetailingAndRecalculatingTogether) {
  hilos_ruta::LogPrueba log("HilosRutaThreads");
  TThreadDetallado::Set_Detail_Function_For_Tests(&Detalle);
  hilos_ruta::MapasPrueba mapas;
  mapas.con_carretera = true;
  hilos_ruta::VisorPrueba visor;
  visor.cjto_charts = &mapas;
  // The moving object stands for the one whose lock route following holds first.
  TBaliza movil(nullptr);
  TRuta ruta(nullptr);
  auto* datos = new TRutaOnRoad();
  for (int i = 0; i <= 10; ++i) {
    ruta.Add_Waypoint_At(Punto(1.50 + 0.002 * i, 42.50), "W");
    datos->Add_Point(i, i, 160.0f, 13.9f, 0, 0);
  }
  ruta.Set_On_Road(datos);

  auto routing = std::make_unique<TThreadRouting>(&visor);
  auto detallado = std::make_unique<TThreadDetallado>(&visor);
  std::atomic<bool> fin{false};
  std::atomic<int32_t> lecturas{0}, rotos{0};
  std::thread lector([&] {
    float posicion = 0.0f;
    int32_t i = 0;
    while (!fin.load()) {
      // Fixes come apart in time: the locks are free between them.
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
      TThreadBlockElem objeto(&movil, BlockElem_Escritura);
      TThreadBlockElem seguida(&ruta, BlockElem_Escritura);
      float distancia = 0.0f, rumbo = 0.0f;
      uint8_t en_tramo = 0;
      TPuntoCoord cercano;
      ruta.Find_Nearest_Segment(posicion, distancia, Punto(1.50 + 0.0003 * (i++ % 60), 42.5003), en_tramo, cercano, 0,
                                false, rumbo, 2000 + 12, -1.0f, 0);
      for (int32_t k = 0; k + 1 < ruta.Numero(); ++k) {
        TPolilineaCoords const* t = ruta.Waypoint(k).polilinea;
        if (t != nullptr && (t->puntos.Count() != 2 || !t->puntos[0].Same_Position(ruta.Waypoint(k).posicion)))
          ++rotos;
      }
      ++lecturas;
    }
  });

  detallado->Start_Detailing(&ruta);
  int32_t tomadas = 0, canceladas = 0;
  for (int ronda = 0; ronda < 12; ++ronda) {
    bool const cancela = ronda % 3 == 2;
    mapas.guion = cancela ? Guion::kHastaCancelar : Guion::kExito;
    TPuntoCoord desde = Punto(1.501, 42.501);
    ASSERT_TRUE(routing->Request(&ruta, desde, 0.3f));
    if (cancela) {
      ASSERT_TRUE(Espera([&] { return mapas.esperando.load(); }));
      routing->Cancel();
      ++canceladas;
      continue;
    }
    ASSERT_TRUE(Espera([&] { return routing->Result_Ready(); }));
    // The detailing holds no other pointer than the route, which stays the same object.
    ASSERT_EQ(routing->Take_Result(), &ruta);
    ++tomadas;
    detallado->Start_Detailing(&ruta);
  }
  EXPECT_EQ(tomadas, 8);
  EXPECT_EQ(canceladas, 4);
  // Destroyed while both work: a search waits and the route is being detailed.
  mapas.guion = Guion::kHastaCancelar;
  ASSERT_TRUE(routing->Request(&ruta, Punto(1.501, 42.501), 0.3f));
  ASSERT_TRUE(Espera([&] { return mapas.esperando.load(); }));
  detallado->Start_Detailing(&ruta);
  routing.reset();
  detallado.reset();
  EXPECT_FALSE(mapas.esperando.load());
  ASSERT_TRUE(Espera([&] { return lecturas.load() > 20; }));
  fin = true;
  lector.join();
  EXPECT_EQ(rotos.load(), 0);
  TThreadDetallado::Set_Detail_Function_For_Tests(nullptr);
}

}  // namespace
