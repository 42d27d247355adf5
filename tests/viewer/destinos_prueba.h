#pragma once

// The going-to and playback tests' doubles: a map set whose route calculation answers as the test
// says, a device viewer whose moving map, routing map, view refresh, closing, properties, address
// search and continuous redraw are recorded or scripted, a recording application, and the fixture
// over a started engine with one mobile.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>
#include <memory>
#include <string>
#include <vector>

#include "engine/base/idioma_def_gps.h"
#include "engine/elements/baliza.h"
#include "engine/elements/balizas.h"
#include "engine/elements/thread_block_elem.h"
#include "engine/facade/config.h"
#include "engine/facade/datos_quorv_gps.h"
#include "engine/maps/cjto_charts.h"
#include "engine/navigation/datos_movil_moving_map.h"
#include "engine/navigation/route_request.h"
#include "engine/navigation/thread_routing.h"
#include "engine/base/monitor_proc.h"
#include "engine/tracks/ruta.h"
#include "engine/tracks/ruta_on_road.h"
#include "engine/tracks/vol_gps.h"
#include "engine/viewer/visor_quorv_gps_pocket.h"
#include "tests/facade/arranque_motor.h"
#include "tests/geo/entorno_geo.h"


namespace destinos_prueba {

// What the map set's route calculation answers.
enum class Guion { kExito, kFalloConTexto, kFalloSinTexto, kHastaCancelar };

// A map set whose calculation records the request and answers a two-leg on-road route or a failure.
class MapasPrueba : public TCjtoCharts {
 public:
  MapasPrueba() : TCjtoCharts(nullptr) {}
  // The cancellable branch returns before vista and llamadas are touched, so llamadas counts just
  // the calculations that ran to an answer. With kFalloSinTexto the request's Error stays as the
  // caller left it.
  bool Calculate_Route(TRouteRequest& p) override {
    // A request without a Monitor ends the wait at once and answers as cancelled.
    if (guion == Guion::kHastaCancelar) {
      // The recalculation thread's search, running until it is cancelled.
      esperando.store(true);
      while (p.Monitor != nullptr && !p.Monitor->HayStop()) std::this_thread::yield();
      esperando.store(false);
      p.Error = "Cancelled";
      return false;
    }
    // Copied before the answer is written, so vista keeps Error, the snapped points and
    // Confirm_Route as they arrived.
    vista = p;
    ++llamadas;
    if (guion == Guion::kFalloConTexto) {
      p.Error = "No road near the start";
      return false;
    }
    if (guion == Guion::kFalloSinTexto) return false;
    TRuta& r = *p.Route;
    r.Add_Waypoint_At(p.Start, "Start");
    r.Add_Waypoint_At(geo_test::Punto(1.52, 42.51), "Via");
    r.Add_Waypoint_At(p.Goal, "End");
    auto* datos = new TRutaOnRoad();
    for (int i = 0; i < 3; ++i) datos->Add_Point(i, i, 160.0f, 13.9f, 0, 0);
    r.Set_On_Road(datos);
    // Slightly off the requested ends, so a test can tell a snapped point from the one asked for.
    p.Snapped_Start = geo_test::Punto(1.501, 42.501);
    p.Snapped_Goal = geo_test::Punto(1.549, 42.549);
    p.Confirm_Route = confirma ? 1 : 0;
    return true;
  }
  void Reset_Routing_Networks() override { ++reinicios; }

  Guion guion = Guion::kExito;
  bool confirma = false;
  // Atomic because the calculating thread sets it while the test's thread polls it to learn that
  // the search is running.
  std::atomic<bool> esperando{false};
  int llamadas = 0;
  int reinicios = 0;
  TRouteRequest vista;
};

// A viewer whose moving map, routing map, view refresh, closing, properties and address search are
// recorded or scripted.
class VisorDestinos : public TVisor_QuorvGPSPocket {
 public:
  void Set_MovingMap(int32_t modo) override { moving_map.push_back(modo); }
  bool Carga_Mapa_Vectorial_Routing(bool, bool, TMonitorProc*, char const*) override {
    ++cargas_routing;
    return routing_carga;
  }
  void Refresh_View(bool, TElementoGPS* e) override { refrescos.push_back(e); }
  bool Show_Properties(TElementoGPS* e, int32_t) override {
    propiedades.push_back(e);
    return true;
  }
  // The name is recorded before anything else, so a refused closing is recorded too. Only an
  // element found among the document's routes is removed; for another one the answer is false
  // although cierra is set.
  bool Delete_Element(TElementoGPS* e) override {
    cerrados.push_back(e->nom.nom_fitx_ext());
    if (!cierra) return false;
    for (int32_t i = 0; i < datos->rutas.Count(); ++i) {
      if (datos->rutas.Route(i) != e) continue;
      // The fleet drops the element while it is still in the list; after Delete_At a mobile
      // following the route could be left with a stale pointer.
      datos->flota.Forget_Element(e);
      datos->rutas.hijos.Delete_At(i);
      return true;
    }
    return false;
  }
  // Call number busquedas reads the entry of respuestas with that index, and a call past the end
  // finds nothing. With {false, true} the first search returns 0 and the second inserts a result
  // at 1.53, 42.52 and returns 1. Set busquedas back to 0 when loading a new script.
  int32_t Busca_Direccion(TGeoCode& consulta, VectorP<TGeoCode>& resultados) override {
    consultas.push_back(consulta.numero_portal);
    if (static_cast<size_t>(busquedas) < respuestas.size() && respuestas[static_cast<size_t>(busquedas)]) {
      auto* g = new TGeoCode(consulta);
      g->posicion = geo_test::Punto(1.53, 42.52);
      g->calle = "Found";
      resultados.Insert(g);
      ++busquedas;
      return 1;
    }
    ++busquedas;
    return 0;
  }
  void Log_Recalculation_Failure(TRouteRequest const& p) override { fallos.push_back(p.Error.c_str()); }
  void Update_Checks() override { ++checks; }
  bool Start_CPU100_Mode() override {
    ++continuos;
    redibujo_continuo = true;
    return true;
  }

  std::vector<int32_t> moving_map;
  int cargas_routing = 0;
  bool routing_carga = true;
  std::vector<TElementoGPS*> refrescos;
  std::vector<TElementoGPS*> propiedades;
  std::vector<std::string> cerrados;
  // Closing is refused while clear (the element stays loaded).
  bool cierra = true;
  std::vector<bool> respuestas;
  std::vector<int32_t> consultas;
  int busquedas = 0;
  std::vector<std::string> fallos;
  int checks = 0;
  int continuos = 0;
};

struct Caja {
  std::string texto;
  uint32_t flags;
};

struct Aplicacion {
  std::vector<Caja> cajas;
  int32_t respuesta = 6;
};

// The user pointer must be the Aplicacion registered with Set_MessageBox_Callback. The text is
// copied into a std::string, so the record doesn't depend on the caller's buffer.
inline int32_t Muestra(void* u, char const* texto, char const*, uint32_t flags, int32_t) {
  auto* app = static_cast<Aplicacion*>(u);
  app->cajas.push_back({texto, flags});
  return app->respuesta;
}

class Destinos : public quorv_test::MotorConVentana {
 protected:
  void SetUp() override {
    quorv_test::MotorConVentana::SetUp();
    DString error;
    ASSERT_TRUE(quorv_test::Start_Engine(motor_, ventana_, error)) << error.c_str();
    // The viewer comes first because the document is built on the address of its elemento; the two
    // are then linked in both directions.
    visor_ = std::make_unique<VisorDestinos>();
    doc_ = new TDatos_QuorvGPS_Pocket(&visor_->elemento);
    visor_->Bind_Document(doc_);
    doc_->visor = visor_.get();
    doc_->Set_MessageBox_Callback(&Muestra, &app_);
    visor_->Set_Window(ventana_);
    visor_->cjto_charts = &mapas_;
    TConfig& c = TConfig::Global();
    c.OffRoadOnRoadMode = 0;
    c.Outdoor_Routing = false;
    c.AskReRoutingAtStart = false;
    movil_ = doc_->flota.Get_Current_Mobile();
    // Coloca dereferences the mobile, so setup stops here if the fleet has none.
    ASSERT_NE(movil_, nullptr);
    Coloca(geo_test::Punto(1.50, 42.50), 0.0f, 0.0f);
  }
  void TearDown() override {
    TConfig& c = TConfig::Global();
    c.OffRoadOnRoadMode = 0;
    c.Outdoor_Routing = false;
    // The viewer shuts down while its document still exists. The document goes next, as it was
    // built on the viewer's elemento, and the engine closes after both.
    visor_->Shutdown();
    delete doc_;
    visor_.reset();
    motor_.Close(true);
    quorv_test::MotorConVentana::TearDown();
  }

  // The mobile's newest fix, speed and heading.
  void Coloca(TPuntoCoord const& p, float velocidad, float rumbo) {
    // The write lock covers all three changes, so another thread that locks the mobile never sees
    // a new position with the old speed. The history must hold at least one point, since the last
    // one is overwritten.
    TThreadBlockElem bloqueo(movil_, BlockElem_Escritura);
    movil_->historia->puntos[movil_->historia->puntos.Count() - 1].posicion = p;
    movil_->velocidad = velocidad;
    movil_->rumbo = rumbo;
  }
  static void En_Carretera() { TConfig::Global().OffRoadOnRoadMode = 1; }
  // Each case starts with nothing followed, nothing computed and nothing shown.
  void Stop_Routing_Y_Limpia() {
    // The records are cleared last, so whatever the stop and the reset add to them goes as well.
    visor_->Stop_Routing();
    movil_->Reset_Navigation();
    app_.cajas.clear();
    visor_->fallos.clear();
    visor_->refrescos.clear();
    visor_->moving_map.clear();
  }
  // Lays n waypoints eastwards from longitude 1.60 in steps of 0.01: n = 3 gives 1.60, 1.61 and
  // 1.62, all at latitude 42.60. The document's list takes the route; the returned pointer is for
  // comparing and following.
  TRuta* Ruta_Cargada(char const* nombre, int n, bool carretera) {
    auto* r = new TRuta(&doc_->rutas);
    r->nom = nombre;
    for (int i = 0; i < n; ++i) r->Add_Waypoint_At(geo_test::Punto(1.60 + 0.01 * i, 42.60), "W");
    if (carretera) r->Set_On_Road(new TRutaOnRoad());
    doc_->rutas.Insert_Child(r, -1);
    return r;
  }
  float Contador5() {
    // A result of -1 means that Get_Trip_Counter left the value untouched.
    float v = -1.0f;
    bool atras = false;
    movil_->Get_Trip_Counter(5, v, atras);
    return v;
  }

  TQuorvGPSEngineInterface motor_;
  std::unique_ptr<VisorDestinos> visor_;
  TDatos_QuorvGPS_Pocket* doc_ = nullptr;
  MapasPrueba mapas_;
  Aplicacion app_;
  TDatosMovilMovingMap* movil_ = nullptr;
};

}  // namespace destinos_prueba
