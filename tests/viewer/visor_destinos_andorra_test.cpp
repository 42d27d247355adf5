// Going to a place on real data: the Andorra road map with the sample map's networks, the road route
// of a go-to measured against routino-router's on the same OpenStreetMap extract, and the simulator's
// route between the same places.

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "engine/base/idioma_def_gps.h"
#include "engine/elements/baliza.h"
#include "engine/facade/config.h"
#include "engine/facade/datos_gps_actual.h"
#include "engine/facade/perfil_ruta.h"
#include "engine/maps/cjto_charts.h"
#include "engine/maps/mapa.h"
#include "engine/navigation/red_mapa.h"
#include "engine/tracks/ruta.h"
#include "engine/tracks/ruta_on_road.h"
#include "engine/vectormaps/mapa_vectorial.h"
#include "tests/navigation/routino_peer.h"
#include "tests/support/mapa_ficheros.h"
#include "tests/support/nombre_fitx.h"
#include "tests/support/test_env.h"
#include "engine/elements/thread_block_elem.h"
#include "engine/facade/thread_pitidos.h"
#include "engine/gps/thread_tiempo_real.h"
#include "engine/navigation/thread_routing.h"
#include "tests/navigation/hilos_ruta_prueba.h"
#include "tests/navigation/movil_prueba.h"
#include "tests/viewer/carreteras_andorra.h"
#include "tests/viewer/destinos_prueba.h"

namespace {

using routino_peer::Largo;
using routino_peer::Routino;

class DestinosAndorra : public destinos_prueba::Destinos {
 protected:
  void TearDown() override {
    TConfig::Global().MapsMaxNumber = 3;
    visor_->cjto_charts = &mapas_;
    destinos_prueba::Destinos::TearDown();
  }
  // A road map of Andorra in a map set of its own, carrying the sample map's networks, and the
  // Routino database of the same extract.
  void Carga() {
    ASSERT_EQ(quorv_test::RunCommand("command -v planetsplitter >/dev/null && command -v routino-router >/dev/null"), 0)
        << "planetsplitter and routino-router (package routino) are missing";
    dir_ = quorv_test::NewTempSubdir("destinos_andorra");
    ASSERT_EQ(quorv_test::RunCommand("zcat '" + std::string(QUORV_DATA_SOURCE_DIR) +
                                     "/osm/andorra.osm.gz' | sed '2s/<osm /<osm version=\"0.6\" /' > '" + dir_ +
                                     "/andorra.osm' && planetsplitter --dir='" + dir_ +
                                     "' --tagging=/usr/share/routino/tagging.xml '" + dir_ + "/andorra.osm' > '" +
                                     dir_ + "/planetsplitter.log' 2>&1"),
              0)
        << "planetsplitter failed";
    ASSERT_NO_FATAL_FAILURE(carreteras_.Carga(dir_));
    visor_->cjto_charts = &carreteras_.set;
  }

  // Two seeded road positions at least 2 km apart: the mobile placed at the first, a go-to towards the
  // second; the followed route, on-road, or null when the go-to failed (the failure already reported).
  TRuta* Ve_A_Destino(uint32_t semilla, TPuntoCoord& a, TPuntoCoord& b) {
    carreteras_.Dos_Posiciones(semilla, a, b);
    Coloca(a, 0.0f, 0.0f);
    TBaliza destino(nullptr);
    destino.nom = "Destination";
    destino.posicion = b;
    EXPECT_TRUE(visor_->Moving_Map_Goto_Waypoint(&destino, nullptr, false, 0)) << app_.cajas.size();
    TRuta* ruta = movil_->ruta;
    EXPECT_NE(ruta, nullptr);
    if (ruta == nullptr) return nullptr;
    EXPECT_NE(ruta->On_Road(), nullptr);
    return ruta->On_Road() != nullptr ? ruta : nullptr;
  }

  carreteras_andorra::Carreteras carreteras_;
  std::string dir_;
};

TEST_F(DestinosAndorra, GoToAndSimulationBesideRoutino) {
  ASSERT_NO_FATAL_FAILURE(Carga());
  En_Carretera();
  TPuntoCoord a, b;
  TRuta* ruta = Ve_A_Destino(2026u, a, b);
  ASSERT_NE(ruta, nullptr);
  EXPECT_GE(ruta->Numero(), 2);
  double const largo = Largo(*ruta);
  double const suyo = Routino(dir_, a, b);
  ASSERT_GT(suyo, 0.0);
  // Routino snaps both ends to its own nearest road: 5 % and 100 m, as for the map set's own routes.
  EXPECT_NEAR(largo, suyo, 0.05 * suyo + 100.0);
  std::printf("go-to %.0f m, routino %.0f m\n", largo, suyo);

  TGeoCode inicio;
  inicio.nombre = "From";
  inicio.posicion = a;
  TGeoCode fin;
  fin.nombre = "To";
  fin.posicion = b;
  TRuta* simulada = visor_->Simulate(inicio, fin, true, false, false);
  ASSERT_NE(simulada, nullptr);
  EXPECT_STREQ(simulada->nom.c_str(), TIdiomaDefGPS::Texto('J', 38).c_str());
  EXPECT_EQ(visor_->tipo_pendiente, 22);
  EXPECT_NEAR(Largo(*simulada), largo, 0.02 * largo + 50.0);
  TGeoCode leido_inicio;
  TGeoCode leido_fin;
  ASSERT_TRUE(visor_->GetLastSimulateGeocodes(leido_inicio, leido_fin));
  EXPECT_TRUE(leido_inicio == inicio);
  EXPECT_TRUE(leido_fin == fin);
  EXPECT_STREQ(leido_fin.nombre.c_str(), "To");

  // Without the show flag the route is simulated at once: a replay object plays it.
  TRuta* jugada = visor_->Simulate(inicio, fin, false, false, false);
  ASSERT_NE(jugada, nullptr);
  EXPECT_EQ(doc_->ruta_simulada, jugada);
  EXPECT_TRUE(visor_->Query_30());
  auto* replay = dynamic_cast<TDatosMovilMovingMap*>(visor_->conductor_vista);
  ASSERT_NE(replay, nullptr);
  // The route is timed from now by its road data: the replay moves along it, ahead of its start.
  EXPECT_GT(jugada->End_Time().Unix_Seconds(), jugada->Start_Time().Unix_Seconds() + 60.0);
  EXPECT_DOUBLE_EQ(doc_->reloj_replay.Unix_Seconds(), jugada->Start_Time().Unix_Seconds());
  TPuntoCoord anterior = a;
  for (int paso = 0; paso < 3; ++paso) {
    SCOPED_TRACE(paso);
    bool cambiado = false;
    bool listo = false;
    TDatosGPSActual fix;
    ASSERT_TRUE(doc_->Replay_Step(replay, 20000, cambiado, fix, listo));
    ASSERT_TRUE(listo);
    EXPECT_GT(fix.Position.Distance(anterior, 1), 20.0);
    anterior = fix.Position;
  }
}

// Off the road route by 300 m for longer than the recalculation time, the vehicle gets one new route
// from where it is, calculated on the map's network: the followed route object is kept, its legs are
// new, the adoption is logged and the route is followed again from its first leg.
TEST_F(DestinosAndorra, LeavingTheRouteIsRecalculatedOnTheNetworkAndFollowedAgain) {
  ASSERT_NO_FATAL_FAILURE(Carga());
  En_Carretera();
  hilos_ruta::LogPrueba log{"andorra_recalculo"};
  // The cues wait on the sound queue, read by the test, and nothing is played.
  TThreadPitidos::Set_Hold_For_Tests(true);
  TThreadPitidos::Global().Clear_Queue();
  struct Suelta {
    ~Suelta() {
      TThreadPitidos::Global().Clear_Queue();
      TThreadPitidos::Set_Hold_For_Tests(false);
    }
  } suelta;
  TPuntoCoord a, b;
  TRuta* ruta = Ve_A_Destino(2027u, a, b);
  ASSERT_NE(ruta, nullptr);
  TPuntoCoord const salida_antes = ruta->Waypoint(0).posicion;
  int32_t const tiempo_antes = TConfig::Global().Time_To_Recalc_OnRoad;
  TConfig::Global().Time_To_Recalc_OnRoad = 0;
  {
    TThreadBlockElem escritura(movil_, BlockElem_Escritura);
    movil_->activo = true;
  }
  // 300 m north of the start, one fix a second of now.
  TPuntoGrados g;
  ASSERT_TRUE(a.Get_Grados(g));
  movil_prueba::Lugar const fuera{g.lat + 300.0 / 111120.0, g.lon};
  TPuntoCoord lejos;
  lejos.Set_Grados(TPuntoGrados(fuera.lon, fuera.lat));
  double const t0 = std::floor(Reloj_UTC_Ahora());
  bool adoptada = false;
  float progreso = -1.0f;
  for (int i = 0; i < 120 && !adoptada; ++i) {
    movil_->Anyade(false, movil_prueba::Fix(fuera, t0 + i, 10.0f));
    visor_->MsgTiempoReal(kTiempoRealDatos, 0);
    // The recalculation thread answers before the next fix: a request it has not taken up yet counts.
    if (visor_->thread_routing != nullptr) {
      TThreadRouting* hilo = visor_->thread_routing.get();
      hilos_ruta::Espera([&] { return hilo->Result_Ready() || (!hilo->Busy() && !hilo->Pending()); });
    }
    {
      TThreadBlockElem lectura(movil_, BlockElem_Lectura);
      adoptada = ruta->Recalculated;
      progreso = movil_->posicion_ruta;
    }
  }
  TConfig::Global().Time_To_Recalc_OnRoad = tiempo_antes;
  ASSERT_TRUE(adoptada);
  EXPECT_EQ(log.Veces("Activando ruta recalculada"), 1);
  EXPECT_EQ(movil_->ruta, ruta);
  EXPECT_TRUE(movil_->ruta_por_carretera);
  EXPECT_FLOAT_EQ(progreso, 0.0f);
  // The new route starts where the vehicle is, 300 m from the old start, and still ends at the goal.
  ASSERT_NE(ruta->On_Road(), nullptr);
  EXPECT_LT(ruta->Waypoint(0).posicion.Distance(lejos, 1), 50.0);
  EXPECT_GT(ruta->Waypoint(0).posicion.Distance(salida_antes, 1), 50.0);
  EXPECT_LT(ruta->Waypoint(ruta->Numero() - 1).posicion.Distance(b, 1), 100.0);
  TConfig::Global().WritePrivateProfileString2("TiempoReal", "LastGPSPosition", "");
  visor_->Stop_Threads();
}

}  // namespace
