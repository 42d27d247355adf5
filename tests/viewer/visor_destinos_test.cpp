// Going to destinations over a started engine: the go-to of a waypoint, a place and a line point,
// off road and on road with a map set whose route calculation answers as the test says, the stop of
// all navigation, the simulator's places, and the restart of navigation after a reached target or a
// mode change.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "engine/base/idioma_def_gps.h"
#include "engine/elements/baliza.h"
#include "engine/elements/thread_block_elem.h"
#include "engine/facade/config.h"
#include "engine/facade/daily_event_log.h"
#include "engine/facade/perfil_ruta.h"
#include "engine/navigation/thread_detallado.h"
#include "engine/navigation/thread_routing.h"
#include "engine/tracks/ruta.h"
#include "engine/tracks/ruta_on_road.h"
#include "tests/support/test_env.h"
#include "tests/viewer/destinos_prueba.h"

namespace {

using destinos_prueba::Destinos;
using destinos_prueba::Guion;

TEST_F(Destinos, WithoutAMobileNothingAndWithoutAPositionTheMessage) {
  TBaliza sin_posicion(nullptr);
  EXPECT_FALSE(visor_->Moving_Map_Goto_Waypoint(&sin_posicion, nullptr, false, 0));
  ASSERT_EQ(app_.cajas.size(), 1u);
  EXPECT_EQ(app_.cajas[0].texto, TIdiomaDefGPS::Texto('R', 173).c_str());
  EXPECT_EQ(app_.cajas[0].flags, 16u);
  EXPECT_EQ(movil_->objetivo, nullptr);
  EXPECT_TRUE(visor_->moving_map.empty());

  doc_->flota.Close(false);
  TBaliza b(nullptr);
  b.posicion = geo_test::Punto(1.55, 42.55);
  EXPECT_FALSE(visor_->Moving_Map_Goto_Waypoint(&b, nullptr, false, 0));
  EXPECT_EQ(app_.cajas.size(), 1u);
  EXPECT_TRUE(visor_->moving_map.empty());
  EXPECT_EQ(mapas_.llamadas, 0);
}

// Off road, and on road when the routing map cannot be loaded, the mobile heads for the waypoint,
// counter 5 starts again, and a waypoint no file holds goes through the history.
TEST_F(Destinos, OffRoadHeadsForTheWaypoint) {
  struct Caso {
    char const* nombre;
    int modo;
    bool routing;
    bool en_fichero;
  };
  for (Caso const& k : {Caso{"off road, a loose waypoint", 0, true, false},
                        Caso{"off road, a waypoint of a file", 0, true, true},
                        Caso{"on road without routing map", 1, false, false}}) {
    SCOPED_TRACE(k.nombre);
    TConfig::Global().OffRoadOnRoadMode = k.modo;
    visor_->routing_carga = k.routing;
    visor_->moving_map.clear();
    movil_->Set_Trip_Counter(5, 1234.0f, false);
    // The journey counter is reset once a run: each case is a run of its own.
    TTripCounter::Forget_Journey_Reset_For_Tests();
    TBaliza suelta(nullptr);
    TBaliza* b = &suelta;
    if (k.en_fichero) b = doc_->Get_User_Waypoints().New_Waypoint();
    ASSERT_NE(b, nullptr);
    b->nom = "Target";
    b->posicion = geo_test::Punto(1.56, 42.56);
    EXPECT_TRUE(visor_->Moving_Map_Goto_Waypoint(b, nullptr, false, 0));
    EXPECT_EQ(visor_->moving_map, std::vector<int32_t>{-1});
    EXPECT_FLOAT_EQ(Contador5(), 0.0f);
    ASSERT_NE(movil_->objetivo, nullptr);
    if (k.en_fichero) {
      EXPECT_EQ(movil_->objetivo, b);
    } else {
      EXPECT_EQ(movil_->objetivo, doc_->flota.Get_Last_Historic());
    }
    // The moving map's check of the go-to waypoint keeps it: the document holds it.
    EXPECT_TRUE(visor_->Owns_Element(movil_->objetivo));
    visor_->Check_Goto_Waypoint();
    EXPECT_NE(movil_->objetivo, nullptr);
    EXPECT_EQ(movil_->objetivo->posicion.lon, b->posicion.lon);
    EXPECT_STREQ(doc_->flota.Peek_Last_Historic()->nombre.c_str(), "Target");
    EXPECT_EQ(mapas_.llamadas, 0);
    movil_->Reset_Navigation();
  }
}

// On road: the calculation's request, and what success and each kind of failure leave.
TEST_F(Destinos, RoadRouteToAWaypoint) {
  struct Caso {
    char const* nombre;
    Guion guion;
    bool confirma;
    int32_t respuesta;
    float velocidad;
    bool bien;
    char const* caja;
  };
  std::string const por_defecto = TIdiomaDefGPS::Texto('R', 192).c_str();
  for (Caso const& k : {Caso{"success standing still", Guion::kExito, false, 6, 0.5f, true, nullptr},
                        Caso{"success moving", Guion::kExito, false, 6, 5.0f, true, nullptr},
                        Caso{"confirmed", Guion::kExito, true, 6, 5.0f, true, nullptr},
                        Caso{"confirmation refused", Guion::kExito, true, 7, 5.0f, false, nullptr},
                        Caso{"failure with a text", Guion::kFalloConTexto, false, 6, 5.0f, false,
                             "No road near the start"},
                        Caso{"failure without a text", Guion::kFalloSinTexto, false, 6, 5.0f, false, ""}}) {
    SCOPED_TRACE(k.nombre);
    En_Carretera();
    Stop_Routing_Y_Limpia();
    mapas_.guion = k.guion;
    mapas_.confirma = k.confirma;
    app_.respuesta = k.respuesta;
    Coloca(geo_test::Punto(1.50, 42.50), k.velocidad, 1.25f);
    int32_t const antes = doc_->rutas.Count();
    TBaliza b(nullptr);
    b.nom = "Shop";
    b.posicion = geo_test::Punto(1.55, 42.55);
    bool const bien = visor_->Moving_Map_Goto_Waypoint(&b, nullptr, false, 1700);
    EXPECT_EQ(bien, k.bien);
    TRouteRequest const& p = mapas_.vista;
    EXPECT_FLOAT_EQ(p.Start_Heading, k.velocidad < 1.0f ? -1.0f : 1.25f);
    EXPECT_EQ(p.End_Code, 1700);
    EXPECT_EQ(p.Stretches_At_Once, 20);
    EXPECT_EQ(p.Job_Index, -1);
    EXPECT_FLOAT_EQ(p.Start_Off_Road, 100.0f);
    EXPECT_FLOAT_EQ(p.Goal_Off_Road, 100.0f);
    EXPECT_EQ(p.Profile_Filled, 1);
    EXPECT_EQ(p.Goal.lon, geo_test::Punto(1.55, 42.55).lon);
    if (k.bien) {
      ASSERT_EQ(doc_->rutas.Count(), antes + 1);
      TRuta* r = doc_->rutas.Route(doc_->rutas.Count() - 1);
      ASSERT_NE(r, nullptr);
      EXPECT_STREQ(r->nom.nom_fitx_ext(), doc_->rutas.nombre_ruta_navegacion.c_str());
      EXPECT_FALSE(r->Modificado());
      EXPECT_EQ(r->ancho_linea, 5);
      EXPECT_EQ(movil_->ruta, r);
      EXPECT_TRUE(movil_->ruta_por_carretera);
      EXPECT_FLOAT_EQ(movil_->posicion_ruta, 0.0f);
      EXPECT_EQ(visor_->moving_map, std::vector<int32_t>{-1});
      ASSERT_FALSE(visor_->refrescos.empty());
      EXPECT_EQ(visor_->refrescos.back(), r);
      // The waypoint and the history take the snapped goal.
      EXPECT_EQ(b.posicion.lon, geo_test::Punto(1.549, 42.549).lon);
      EXPECT_STREQ(doc_->flota.Peek_Last_Historic()->nombre.c_str(), "Shop");
      EXPECT_EQ(doc_->flota.Peek_Last_Historic()->posicion.lon, b.posicion.lon);
    } else {
      EXPECT_EQ(doc_->rutas.Count(), antes);
      EXPECT_EQ(movil_->ruta, nullptr);
    }
    size_t const confirmaciones = k.confirma ? 1u : 0u;
    if (k.caja == nullptr) {
      EXPECT_EQ(app_.cajas.size(), confirmaciones);
      EXPECT_TRUE(visor_->fallos.empty());
    } else {
      std::string const texto = k.caja[0] != 0 ? k.caja : por_defecto;
      ASSERT_EQ(app_.cajas.size(), 1u);
      EXPECT_EQ(app_.cajas[0].texto, texto);
      EXPECT_EQ(app_.cajas[0].flags, 4112u);
      EXPECT_EQ(visor_->fallos, std::vector<std::string>{texto});
    }
    if (k.confirma) {
      ASSERT_FALSE(app_.cajas.empty());
      EXPECT_EQ(app_.cajas[0].texto, TIdiomaDefGPS::Texto('R', 164).c_str());
      EXPECT_EQ(app_.cajas[0].flags, 36u);
    }
  }
}

// A waypoint of a loaded route follows that route from it; with keep-route a road route is made.
TEST_F(Destinos, AWaypointOfALoadedRouteIsFollowedOnIt) {
  En_Carretera();
  TRuta* propia = Ruta_Cargada("mine.rte", 4, false);
  propia->Set_On_Road(new TRutaOnRoad());
  TBaliza* w = &propia->Waypoint(2);
  EXPECT_TRUE(visor_->Moving_Map_Goto_Waypoint(w, nullptr, false, 0));
  EXPECT_EQ(mapas_.llamadas, 0);
  EXPECT_EQ(movil_->ruta, propia);
  EXPECT_FLOAT_EQ(movil_->posicion_ruta, 1.0f);
  EXPECT_FALSE(movil_->ruta_por_carretera);

  propia->Set_On_Road(nullptr);
  movil_->Reset_Navigation();
  EXPECT_TRUE(visor_->Moving_Map_Goto_Waypoint(w, nullptr, true, 0));
  EXPECT_EQ(mapas_.llamadas, 1);
  ASSERT_NE(movil_->ruta, nullptr);
  EXPECT_NE(movil_->ruta, propia);
  EXPECT_STREQ(movil_->ruta->nom.nom_fitx_ext(), doc_->rutas.nombre_ruta_navegacion.c_str());
}

// A navigation route that stays loaded is filled again, and the calculation's own stop of routing
// leaves the route it fills alone.
TEST_F(Destinos, AStillLoadedNavigationRouteIsReused) {
  En_Carretera();
  visor_->cierra = false;
  TBaliza b(nullptr);
  b.posicion = geo_test::Punto(1.55, 42.55);
  ASSERT_TRUE(visor_->Moving_Map_Goto_Waypoint(&b, nullptr, false, 0));
  TRuta* primera = movil_->ruta;
  ASSERT_NE(primera, nullptr);
  int32_t const n = doc_->rutas.Count();
  visor_->cerrados.clear();
  b.posicion = geo_test::Punto(1.56, 42.56);
  ASSERT_TRUE(visor_->Moving_Map_Goto_Waypoint(&b, nullptr, false, 0));
  EXPECT_EQ(movil_->ruta, primera);
  EXPECT_EQ(doc_->rutas.Count(), n);
  // Asked once by the go-to's stop; the calculation's stop skips the route being filled.
  EXPECT_EQ(visor_->cerrados.size(), 1u);
  EXPECT_EQ(primera->Numero(), 3);
  EXPECT_EQ(mapas_.vista.Route, primera);
}

// Every go-to of a place is a journey, also when the calculation fails.
TEST_F(Destinos, EveryPlaceIsAJourney) {
  TConfig& c = TConfig::Global();
  En_Carretera();
  int32_t const viaje = c.Journey_Identifier;
  mapas_.guion = Guion::kFalloConTexto;
  TGeoCode g;
  g.nombre = "Museum";
  g.calle = "Main street";
  g.posicion = geo_test::Punto(1.55, 42.55);
  // With the daily log on, the journey's start is recorded.
  TDailyEventLog::Global()->Enable(true);
  EXPECT_TRUE(visor_->Moving_Map_Goto_Geocode(g));
  TDailyEventLog::Global()->Enable(false);
  EXPECT_EQ(static_cast<int32_t>(c.Journey_Identifier), viaje + 1);
  char registro[40];
  std::snprintf(registro, sizeof registro, "J JOU%04d Y %s", viaje + 1,
                TPerfilRuta::Current().Algorithm_Shortest_Route == 1 ? "F " : "S ");
  bool hallado = false;
  std::filesystem::path const carpeta = std::filesystem::path(quorv_test::TempDir()) / "log";
  ASSERT_TRUE(std::filesystem::exists(carpeta));
  for (auto const& f : std::filesystem::directory_iterator(carpeta)) {
    hallado = hallado || quorv_test::ReadFileBytes(f.path().string()).find(registro) != std::string::npos;
  }
  EXPECT_TRUE(hallado) << registro;
  mapas_.guion = Guion::kExito;
  EXPECT_TRUE(visor_->Moving_Map_Goto_Position(geo_test::Punto(1.56, 42.56), "Bridge"));
  EXPECT_EQ(static_cast<int32_t>(c.Journey_Identifier), viaje + 2);
  EXPECT_EQ(mapas_.llamadas, 2);
  EXPECT_STREQ(doc_->flota.Peek_Last_Historic()->nombre.c_str(), "Bridge");
}

// A place without a plausible position goes through the address search.
TEST_F(Destinos, PlacesWithoutPositionAreSearched) {
  struct Caso {
    char const* nombre;
    int modo;
    bool con_posicion;
    bool con_calle;
    std::vector<bool> respuestas;
    bool resultado;
    int busquedas;
    bool encontrado;
  };
  for (Caso const& k : {Caso{"off road with a position", 0, true, false, {}, true, 0, false},
                        Caso{"on road with an address", 1, true, true, {}, true, 0, false},
                        Caso{"found at once", 1, false, false, {true}, true, 1, true},
                        Caso{"found without the number", 1, false, false, {false, true}, true, 2, true},
                        Caso{"never found", 1, false, false, {false, false}, false, 2, false},
                        Caso{"never found, a position", 1, true, false, {false, false}, true, 2, false}}) {
    SCOPED_TRACE(k.nombre);
    TConfig::Global().OffRoadOnRoadMode = k.modo;
    visor_->respuestas = k.respuestas;
    visor_->busquedas = 0;
    visor_->consultas.clear();
    TGeoCode g;
    g.numero_portal = 12;
    if (k.con_posicion) g.posicion = geo_test::Punto(1.51, 42.51);
    if (k.con_calle) g.calle = "Main street";
    EXPECT_EQ(visor_->ReCalcula_Coord_Geocode(g), k.resultado);
    EXPECT_EQ(visor_->busquedas, k.busquedas);
    if (k.busquedas == 2) {
      EXPECT_EQ(visor_->consultas, (std::vector<int32_t>{12, -1}));
    }
    EXPECT_EQ(g.calle == "Found", k.encontrado);
  }
}

TEST_F(Destinos, FollowingALineFromAPoint) {
  TRuta* r = Ruta_Cargada("line.rte", 3, false);
  visor_->Follow_Route_From(r, 7, true);
  EXPECT_EQ(movil_->ruta, r);
  EXPECT_FLOAT_EQ(movil_->posicion_ruta, -1.0f);
  EXPECT_EQ(visor_->moving_map, std::vector<int32_t>{-1});

  movil_->Reset_Navigation();
  TRuta* vacia = Ruta_Cargada("empty.rte", 0, false);
  visor_->Follow_Route_From(vacia, 0, true);
  EXPECT_EQ(movil_->ruta, nullptr);

  // On road, a line without on-road data: a road route to the point, and the line as the target.
  En_Carretera();
  visor_->Follow_Route_From(r, 1, true);
  EXPECT_EQ(mapas_.llamadas, 1);
  EXPECT_EQ(mapas_.vista.End_Code, 1700);
  EXPECT_EQ(mapas_.vista.Goal.lon, geo_test::Punto(1.61, 42.60).lon);
  EXPECT_EQ(movil_->ruta_multiple, r);
  EXPECT_EQ(movil_->indice_multiple, 1);

  auto* track = new TVolGPS(&doc_->tracks);
  for (int i = 0; i < 3; ++i) {
    TPuntVol p;
    p.posicion = geo_test::Punto(1.70 + 0.01 * i, 42.70);
    track->Add_Copy(p, -1, false);
  }
  doc_->tracks.Add_Child(track, -1);
  visor_->Follow_Route_From(track, 2, true);
  EXPECT_EQ(mapas_.llamadas, 2);
  EXPECT_EQ(mapas_.vista.End_Code, 802);
  EXPECT_EQ(mapas_.vista.Goal.lon, geo_test::Punto(1.72, 42.70).lon);
}

TEST_F(Destinos, StopRoutingClosesTheComputedRoutesOnly) {
  TConfig& c = TConfig::Global();
  Ruta_Cargada("a.rte", 2, false);
  Ruta_Cargada("road1.rte", 2, true);
  Ruta_Cargada(doc_->rutas.nombre_ruta_navegacion.c_str(), 2, false);
  TRuta* b = Ruta_Cargada("b.rte", 2, false);
  Ruta_Cargada("road2.rte", 2, true);
  doc_->flota.Follow_Route(b, true, 1);
  c.IsRoutingNow = true;
  visor_->Stop_Routing();
  EXPECT_EQ(visor_->cerrados, (std::vector<std::string>{"road2.rte", doc_->rutas.nombre_ruta_navegacion.c_str(),
                                                        "road1.rte"}));
  EXPECT_EQ(doc_->rutas.Count(), 2);
  EXPECT_EQ(visor_->rutas_cerradas.size(), 3u);
  EXPECT_FALSE(static_cast<bool>(c.IsRoutingNow));
  EXPECT_EQ(movil_->ruta, nullptr);
}

// The stop of routing with the route workers running.
class DestinosThreads : public Destinos {};

// A recalculation running on the routing thread is cancelled by the stop of routing.
TEST_F(DestinosThreads, StopRoutingCancelsARunningRecalculation) {
  TRuta* r = Ruta_Cargada("trip.rte", 3, false);
  mapas_.guion = Guion::kHastaCancelar;
  TThreadRouting* hilo = visor_->Routing_Thread();
  ASSERT_NE(hilo, nullptr);
  ASSERT_TRUE(hilo->Request(r, geo_test::Punto(1.5, 42.5), -1.0f));
  auto const limite = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (!mapas_.esperando.load() && std::chrono::steady_clock::now() < limite) std::this_thread::yield();
  ASSERT_TRUE(mapas_.esperando.load());
  visor_->Stop_Routing();
  EXPECT_FALSE(hilo->Busy());
  EXPECT_FALSE(hilo->Result_Ready());
  EXPECT_FALSE(mapas_.esperando.load());
  // The followed route is no computed one: it stays.
  EXPECT_EQ(doc_->rutas.Count(), 1);
}

std::atomic<bool> g_detallando{false};

// A detailing pass that runs until it is told to stop.
void Detalle_Hasta_Parar(TRoutingParams&, TRuta&, int32_t&, TMonitorProc* monitor) {
  g_detallando.store(true);
  while (monitor != nullptr && !monitor->HayStop()) std::this_thread::yield();
  g_detallando.store(false);
}

// The route being detailed is closed only once the detailing thread let go of it.
TEST_F(DestinosThreads, StopRoutingStopsTheDetailingFirst) {
  auto* r = new TRuta(&doc_->rutas);
  r->nom = "road.rte";
  auto* datos = new TRutaOnRoad();
  for (int i = 0; i < 4; ++i) {
    r->Add_Waypoint_At(geo_test::Punto(1.60 + 0.01 * i, 42.60), "W");
    datos->Add_Point(i, i, 160.0f, 13.9f, 0, 0);
  }
  r->Set_On_Road(datos);
  doc_->rutas.Insert_Child(r, -1);
  TThreadDetallado::Set_Detail_Function_For_Tests(&Detalle_Hasta_Parar);
  TThreadDetallado* hilo = visor_->Detailing_Thread();
  hilo->Start_Detailing(r);
  auto const limite = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (!g_detallando.load() && std::chrono::steady_clock::now() < limite) std::this_thread::yield();
  ASSERT_TRUE(g_detallando.load());
  visor_->Stop_Routing();
  EXPECT_FALSE(g_detallando.load());
  EXPECT_FALSE(hilo->Busy());
  EXPECT_EQ(visor_->cerrados, std::vector<std::string>{"road.rte"});
  EXPECT_EQ(doc_->rutas.Count(), 0);
  TThreadDetallado::Set_Detail_Function_For_Tests(nullptr);
}

TEST_F(Destinos, TheSimulatorsPlacesAreReadBack) {
  En_Carretera();
  TGeoCode inicio;
  inicio.nombre = "From";
  inicio.posicion = geo_test::Punto(1.50, 42.50);
  TGeoCode destino;
  destino.nombre = "To";
  destino.calle = "Main street";
  destino.posicion = geo_test::Punto(1.55, 42.55);
  TRuta* r = visor_->Simulate(inicio, destino, true, false, false);
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(mapas_.vista.Start_Heading, -1.0f);
  EXPECT_EQ(mapas_.vista.Job_Index, 0);
  EXPECT_EQ(doc_->rutas.Route(doc_->rutas.Count() - 1), r);
  EXPECT_STREQ(r->nom.c_str(), TIdiomaDefGPS::Texto('J', 38).c_str());
  EXPECT_EQ(visor_->tipo_pendiente, 22);
  EXPECT_EQ(visor_->propiedades, std::vector<TElementoGPS*>{r});
  TGeoCode a;
  TGeoCode b;
  ASSERT_TRUE(visor_->GetLastSimulateGeocodes(a, b));
  EXPECT_TRUE(a == inicio);
  EXPECT_TRUE(b == destino);
  EXPECT_STREQ(b.calle.c_str(), "Main street");

  // The new calculation closes the computed route first; a failed one adds none.
  mapas_.guion = Guion::kFalloSinTexto;
  EXPECT_EQ(visor_->Simulate(inicio, destino, false, true, false), nullptr);
  EXPECT_EQ(doc_->rutas.Count(), 0);
}

// While a simulation plays a route, recalculating simulates again from the shown position.
TEST_F(Destinos, RecalculationDuringASimulationSimulatesAgain) {
  En_Carretera();
  TGeoCode inicio;
  inicio.posicion = geo_test::Punto(1.50, 42.50);
  TGeoCode destino;
  destino.nombre = "To";
  destino.posicion = geo_test::Punto(1.55, 42.55);
  TRuta* primera = visor_->Simulate(inicio, destino, false, true, true);
  ASSERT_NE(primera, nullptr);
  EXPECT_TRUE(visor_->Query_30());
  EXPECT_EQ(mapas_.vista.Job_Index, -1);
  TDatosMovilMovingMap* simulado = doc_->flota.Get_Current_Mobile();
  ASSERT_NE(simulado, nullptr);
  EXPECT_EQ(simulado->ruta, primera);
  EXPECT_FALSE(static_cast<bool>(TConfig::Global().IsRoutingNow));
  // The simulated mobile's first fix.
  {
    TThreadBlockElem bloqueo(simulado, BlockElem_Escritura);
    simulado->historia->puntos[simulado->historia->puntos.Count() - 1].posicion = geo_test::Punto(1.51, 42.51);
  }
  int const llamadas = mapas_.llamadas;
  visor_->RecalculaRutaRouting();
  EXPECT_EQ(mapas_.llamadas, llamadas + 1);
  EXPECT_EQ(mapas_.vista.Start.lon, geo_test::Punto(1.51, 42.51).lon);
  EXPECT_EQ(mapas_.vista.Goal.lon, geo_test::Punto(1.549, 42.549).lon);
  ASSERT_NE(doc_->ruta_simulada, nullptr);
  EXPECT_TRUE(visor_->Query_30());
  EXPECT_EQ(doc_->flota.Get_Current_Mobile()->ruta, doc_->ruta_simulada);
  visor_->Stop_Playback();
  EXPECT_FALSE(visor_->Query_30());
  TConfig::Global().OffRoadOnRoadMode = 0;
}

// The reached target of a followed route or track, and the restart after a mode change.
TEST_F(Destinos, AReachedTargetGoesOn) {
  TConfig& c = TConfig::Global();
  TRuta* r = Ruta_Cargada("trip.rte", 4, false);
  struct Caso {
    int32_t indice;
    int32_t codigo;
    int32_t siguiente;
  };
  for (Caso const& k : {Caso{0, 1700, 1}, Caso{2, 0, 3}}) {
    SCOPED_TRACE(k.indice);
    En_Carretera();
    movil_->Set_Multi_Route(r, k.indice);
    int32_t const destino = r->Waypoint(k.siguiente).posicion.lon;
    {
      TThreadBlockElem bloqueo(movil_, BlockElem_Escritura);
      movil_->destino_alcanzado = true;
    }
    EXPECT_TRUE(visor_->Advance_Reached_Target(movil_));
    EXPECT_EQ(mapas_.vista.End_Code, k.codigo);
    EXPECT_EQ(mapas_.vista.Goal.lon, destino);
    // The waypoint takes the goal the calculation snapped to.
    EXPECT_EQ(r->Waypoint(k.siguiente).posicion.lon, geo_test::Punto(1.549, 42.549).lon);
    EXPECT_EQ(movil_->ruta_multiple, r);
    EXPECT_EQ(movil_->indice_multiple, k.siguiente);
  }
  // Not reached: nothing.
  EXPECT_FALSE(visor_->Advance_Reached_Target(movil_));
  // An element no longer loaded only stops.
  TRuta suelta(nullptr);
  movil_->Set_Multi_Route(&suelta, 0);
  {
    TThreadBlockElem bloqueo(movil_, BlockElem_Escritura);
    movil_->destino_alcanzado = true;
  }
  int const llamadas = mapas_.llamadas;
  EXPECT_TRUE(visor_->Advance_Reached_Target(movil_));
  EXPECT_EQ(mapas_.llamadas, llamadas);
  EXPECT_FALSE(movil_->Navigation_Active());
  c.OffRoadOnRoadMode = 0;
}

TEST_F(Destinos, NavigationRestartsAfterAModeChange) {
  TConfig& c = TConfig::Global();
  int checks = 0;
  // Off road with a followed road route: it is followed again from its index.
  TRuta* propia = Ruta_Cargada("mine.rte", 4, false);
  doc_->flota.Follow_Route(propia, true, 1);
  movil_->Set_Multi_Route(propia, 2);
  visor_->Restart_Navigation();
  EXPECT_EQ(visor_->checks, ++checks);
  EXPECT_EQ(movil_->ruta, propia);
  EXPECT_FLOAT_EQ(movil_->posicion_ruta, 1.0f);
  EXPECT_EQ(mapas_.llamadas, 0);

  // Off road with a computed route that Stop_Routing closes: the newest history entry.
  En_Carretera();
  TBaliza b(nullptr);
  b.nom = "Shop";
  b.posicion = geo_test::Punto(1.55, 42.55);
  ASSERT_TRUE(visor_->Moving_Map_Goto_Waypoint(&b, nullptr, false, 0));
  ASSERT_NE(movil_->ruta, nullptr);
  c.OffRoadOnRoadMode = 0;
  visor_->Restart_Navigation();
  EXPECT_EQ(visor_->checks, ++checks);
  EXPECT_EQ(movil_->objetivo, doc_->flota.Get_Last_Historic());
  EXPECT_EQ(movil_->ruta, nullptr);

  // With outdoor routing the route is calculated again to the newest history entry.
  c.Outdoor_Routing = true;
  int const llamadas = mapas_.llamadas;
  visor_->Restart_Navigation();
  EXPECT_EQ(visor_->checks, ++checks);
  EXPECT_EQ(mapas_.llamadas, llamadas + 1);
  EXPECT_EQ(mapas_.reinicios, 1);
  ASSERT_NE(movil_->ruta, nullptr);
  EXPECT_FALSE(visor_->recalculo_ruta);
  c.Outdoor_Routing = false;

  // Without navigation only the skin callback, the maps of the mode and the checks.
  movil_->Reset_Navigation();
  int pieles = 0;
  visor_->callback_skin_changed = [](void* u) { ++*static_cast<int*>(u); };
  visor_->callback_skin_changed_user = &pieles;
  En_Carretera();
  int const cargas = visor_->cargas_routing;
  int const antes = mapas_.llamadas;
  visor_->Restart_Navigation();
  EXPECT_EQ(visor_->checks, ++checks);
  EXPECT_EQ(pieles, 1);
  EXPECT_EQ(visor_->cargas_routing, cargas + 1);
  EXPECT_EQ(mapas_.llamadas, antes);
  EXPECT_EQ(movil_->ruta, nullptr);
  EXPECT_EQ(movil_->objetivo, nullptr);
  c.OffRoadOnRoadMode = 0;
}

}  // namespace
