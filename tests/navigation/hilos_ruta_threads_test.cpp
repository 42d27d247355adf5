// Both route threads at work together: the position reader's fixes run the moving object's route
// following (its lock, then the route's) while the detailing thread details the followed route and the
// user-interface thread asks for, takes and cancels recalculations. Every leg the reader sees is whole,
// and once the last route taken is detailed to its end the reader's fixes place the object on it.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

#include "engine/elements/baliza.h"
#include "engine/elements/thread_block_elem.h"
#include "engine/geo/polilinea_coords.h"
#include "engine/navigation/datos_movil_moving_map.h"
#include "engine/navigation/thread_detallado.h"
#include "engine/navigation/thread_routing.h"
#include "engine/tracks/ruta.h"
#include "engine/tracks/ruta_on_road.h"
#include "tests/navigation/hilos_ruta_prueba.h"
#include "tests/navigation/movil_prueba.h"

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

class HilosRutaThreads : public movil_prueba::Entorno {
 protected:
  // Also after a failed assertion: later tests detail with the real function.
  void TearDown() override {
    TThreadDetallado::Set_Detail_Function_For_Tests(nullptr);
    movil_prueba::Entorno::TearDown();
  }
};

// The position reader's thread: stopped and joined however the test leaves, before the objects it
// reads go.
class Lector {
 public:
  template <typename F>
  explicit Lector(F cuerpo) : hilo_([this, cuerpo] {
    while (!fin_.load()) cuerpo();
  }) {}
  ~Lector() { Para(); }
  void Para() {
    fin_.store(true);
    if (hilo_.joinable()) hilo_.join();
  }

 private:
  std::atomic<bool> fin_{false};
  std::thread hilo_;
};

// Whether the route is detailed to its end; under its read lock.
bool Detallada(TRuta& ruta) {
  TThreadBlockElem lectura(&ruta, BlockElem_Lectura);
  TRutaOnRoad const* datos = ruta.On_Road();
  return datos != nullptr && datos->Detailed_Up_To >= ruta.Numero() - 1;
}

TEST_F(HilosRutaThreads, FollowingDetailingAndRecalculatingTogether) {
  ajustes.AdjustClockWithGPS_p = false;
  Publica();
  TThreadDetallado::Set_Detail_Function_For_Tests(&Detalle);
  hilos_ruta::MapasPrueba mapas;
  mapas.con_carretera = true;
  hilos_ruta::VisorPrueba visor;
  visor.cjto_charts = &mapas;
  TRuta ruta(nullptr);
  auto* datos = new TRutaOnRoad();
  for (int i = 0; i <= 10; ++i) {
    ruta.Add_Waypoint_At(Punto(1.50 + 0.002 * i, 42.50), "W");
    datos->Add_Point(i, i, 160.0f, 13.9f, 0, 0);
  }
  ruta.Set_On_Road(datos);
  TDatosMovilMovingMap movil;
  movil.Set_Route(&ruta, 0);

  auto routing = std::make_unique<TThreadRouting>(&visor);
  auto detallado = std::make_unique<TThreadDetallado>(&visor);
  std::atomic<int32_t> lecturas{0}, rotos{0}, en_ruta{0};
  int32_t i = 0;
  Lector lector([&] {
    // Fixes come apart in time: the locks are free between them. Back and forth along the route,
    // 33 m north of it.
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
    double const t = movil_prueba::Base() + 0.5 * i;
    movil_prueba::Ahora().store(t);
    int32_t const k = i % 120 < 60 ? i % 60 : 59 - i % 60;
    ++i;
    movil.Anyade(false, movil_prueba::Fix({42.5003, 1.50 + 0.0003 * k}, t, 10.0f));
    {
      TThreadBlockElem objeto(&movil, BlockElem_Lectura);
      if (movil.ruta == &ruta && movil.copia_siguiente != nullptr && movil.objetivo == movil.copia_siguiente.get())
        ++en_ruta;
    }
    TThreadBlockElem seguida(&ruta, BlockElem_Lectura);
    for (int32_t w = 0; w + 1 < ruta.Numero(); ++w) {
      TPolilineaCoords const* tramo = ruta.Waypoint(w).polilinea;
      if (tramo != nullptr && (tramo->puntos.Count() != 2 || !tramo->puntos[0].Same_Position(ruta.Waypoint(w).posicion)))
        ++rotos;
    }
    ++lecturas;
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
    {
      // The viewer adopts the result under the moving object's lock, then the route's (which
      // Take_Result takes): the object's target and copy point into the waypoints the exchange frees,
      // so it follows the route afresh before the reader's next fix.
      TThreadBlockElem objeto(&movil, BlockElem_Escritura);
      // The detailing holds no other pointer than the route, which stays the same object.
      ASSERT_EQ(routing->Take_Result(), &ruta);
      movil.Reset_Navigation();
      movil.Set_Route(&ruta, 1);
    }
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
  // While a route is detailed only in part the object may stand past its shaped legs (straight legs
  // carried it on before the first stretch had its shape) and the search looks only ahead, so it is on
  // its route again only once detailing reaches its leg; the detailing above stopped midway. The
  // following is judged on the last route taken once it is detailed to its end, by fixes after that.
  {
    TThreadDetallado resto(&visor);
    resto.Start_Detailing(&ruta);
    ASSERT_TRUE(Espera([&] { return Detallada(ruta); }));
  }
  int32_t const antes = en_ruta.load();
  int32_t const leidas = lecturas.load();
  ASSERT_TRUE(Espera([&] { return lecturas.load() > leidas + 20 && en_ruta.load() > antes; }));
  lector.Para();
  EXPECT_EQ(rotos.load(), 0);
  movil.Forget_Route(&ruta);
}

}  // namespace
