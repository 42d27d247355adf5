// The answers that start navigation: a waypoint chosen from the list, a route or track followed from
// a chosen point, a calculated route accepted or dropped, a place's properties accepted and the resume
// question at start.

#include <gtest/gtest.h>

#include <string>

#include "engine/facade/config.h"
#include "engine/vectormaps/geo_code.h"
#include "tests/viewer/destinos_prueba.h"

namespace {

using destinos_prueba::Destinos;
using destinos_prueba::VisorDestinos;

class RespuestasQueNavegan : public Destinos {};

TEST_F(RespuestasQueNavegan, ChosenWaypointsAndLines) {
  VisorDestinos& v = *visor_;
  TRuta* r = Ruta_Cargada("line.rte", 3, false);

  // A choice that is no waypoint keeps the question open and goes nowhere.
  v.tipo_pendiente = TVisor_QuorvGPSPocket::kPeticionListaBalizas;
  v.EndLists(&doc_->rutas, 1, r);
  EXPECT_EQ(v.tipo_pendiente, TVisor_QuorvGPSPocket::kPeticionListaBalizas);
  EXPECT_EQ(movil_->ruta, nullptr);
  // A waypoint of a loaded line: followed on the line.
  v.EndLists(&doc_->rutas, 1, &r->Waypoint(1));
  EXPECT_EQ(v.tipo_pendiente, 0);
  EXPECT_EQ(movil_->ruta, r);

  // A waypoint chosen from the route list: routing stops and the line is followed from that point (on
  // road, a road route to it with the line as the target).
  Stop_Routing_Y_Limpia();
  En_Carretera();
  TRuta* otra = Ruta_Cargada("other.rte", 4, false);
  v.tipo_pendiente = TVisor_QuorvGPSPocket::kPeticionListaRutas;
  v.EndLists(&doc_->rutas, 1, &otra->Waypoint(2));
  EXPECT_EQ(v.tipo_pendiente, 0);
  EXPECT_EQ(movil_->ruta_multiple, otra);
  EXPECT_EQ(movil_->indice_multiple, 2);
  EXPECT_EQ(mapas_.vista.Goal.lon, geo_test::Punto(1.62, 42.60).lon);
}

TEST_F(RespuestasQueNavegan, CalculatedRouteAcceptedOrDropped) {
  VisorDestinos& v = *visor_;
  struct Caso {
    int32_t resultado;
    bool simulada;
    bool cerrada;
  };
  for (Caso const& c : {Caso{1, true, false}, Caso{0, false, true}}) {
    Stop_Routing_Y_Limpia();
    v.cerrados.clear();
    doc_->ruta_simulada = nullptr;
    TRuta* r = Ruta_Cargada("calculated.rte", 3, true);
    v.tipo_pendiente = TVisor_QuorvGPS_Comun::kPendienteSimulacion;
    v.sujeto_pendiente = r;
    v.EndProperties(r, c.resultado);
    EXPECT_EQ(doc_->ruta_simulada == r, c.simulada) << c.resultado;
    EXPECT_EQ(v.cerrados == std::vector<std::string>{"calculated.rte"}, c.cerrada) << c.resultado;
    EXPECT_EQ(v.tipo_pendiente, 0);
  }
}

TEST_F(RespuestasQueNavegan, PlacesAndTheResumeQuestion) {
  VisorDestinos& v = *visor_;
  TConfig& c = TConfig::Global();
  int32_t const viaje = c.Journey_Identifier;
  // Position properties accepted: the place is gone to; cancelled: nothing.
  TGeoCode lugar;
  lugar.nombre = "Square";
  lugar.posicion = geo_test::Punto(1.57, 42.57);
  for (int32_t resultado : {0, 1}) {
    v.tipo_pendiente = TVisor_QuorvGPSPocket::kPeticionPropsPosicion;
    v.EndProperties(&lugar, resultado);
    EXPECT_EQ(v.tipo_pendiente, 0);
  }
  EXPECT_EQ(static_cast<int32_t>(c.Journey_Identifier), viaje + 1);
  ASSERT_NE(doc_->flota.Peek_Last_Historic(), nullptr);
  // The go-to takes the newest history entry to the place.
  EXPECT_EQ(doc_->flota.Peek_Last_Historic()->posicion.lon, lugar.posicion.lon);

  // The resume question: yes goes to the newest place of the history; no ends the routing state.
  TGeoCode casa;
  casa.nombre = "Home";
  casa.posicion = geo_test::Punto(1.58, 42.58);
  doc_->flota.Add_To_History(casa);
  c.IsRoutingNow = true;
  v.tipo_pendiente = TVisor_QuorvGPSPocket::kPeticionReanudar;
  v.EndMessageBox(7);
  EXPECT_FALSE(c.IsRoutingNow);
  EXPECT_EQ(static_cast<int32_t>(c.Journey_Identifier), viaje + 1);
  v.tipo_pendiente = TVisor_QuorvGPSPocket::kPeticionReanudar;
  v.EndMessageBox(6);
  EXPECT_EQ(v.tipo_pendiente, 0);
  EXPECT_EQ(static_cast<int32_t>(c.Journey_Identifier), viaje + 2);
  EXPECT_STREQ(doc_->flota.Peek_Last_Historic()->nombre.c_str(), "Home");
  EXPECT_EQ(doc_->flota.Peek_Last_Historic()->posicion.lon, casa.posicion.lon);
}

}  // namespace
