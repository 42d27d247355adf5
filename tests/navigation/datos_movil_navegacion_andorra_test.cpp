// A car route calculated and detailed on the Andorra sample map, driven along its road shapes through
// the moving object: the distance to the destination only falls, the manoeuvre cues that detailing
// attached are spoken, and arrival ends the navigation with the journey's end.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <vector>

#include "engine/base/var_config.h"
#include "engine/elements/baliza.h"
#include "engine/geo/polilinea_coords.h"
#include "engine/navigation/datos_movil_moving_map.h"
#include "engine/navigation/route_detailing.h"
#include "engine/navigation/route_request.h"
#include "engine/navigation/routing_params.h"
#include "engine/tracks/ruta.h"
#include "engine/tracks/ruta_on_road.h"
#include "tests/navigation/movil_prueba.h"
#include "tests/navigation/rutas_andorra.h"

namespace {

std::atomic<int>& Cues() {
  static std::atomic<int> n{0};
  return n;
}
void Sonido(TWavConTipo const& wav, bool) {
  if (wav.Kind == kWavVoz) ++Cues();
}
std::atomic<int>& Viaje() {
  static std::atomic<int> n{-1};
  return n;
}
void Fin_Viaje(int32_t viaje) { Viaje().store(viaje); }

class NavegacionAndorra : public movil_prueba::Entorno {};

TEST_F(NavegacionAndorra, ACalculatedRouteDrivenToItsEnd) {
  TboolConfig flechas(false);
  TAjustesRutas rutas;
  rutas.draw_on_road_arrows = &flechas;
  Bind_Route_Settings(&rutas);
  ajustes.Animate_Extrapolating = false;
  ajustes.AdjustClockWithGPS_p = false;
  ajustes.Journey_Identifier = 5;
  Publica();
  Cues().store(0);
  Viaje().store(-1);
  TThreadPitidos::Set_Request_Hook_For_Tests(&Sonido);
  TDailyEventLog::Set_Journey_End_Hook(&Fin_Viaje);

  rutas_andorra::TRutasAndorra a;
  ASSERT_TRUE(a.Carga()) << a.error;
  TRoutingParams p(a.motor, true, rutas_andorra::kMascaraCoche);
  // The longest of the seeded routes.
  TRutaOnRoad const* r = nullptr;
  for (auto const& c : a.rutas) {
    if (r == nullptr || c->Count() > r->Count()) r = c.get();
  }
  ASSERT_NE(r, nullptr);
  TRuta ruta(nullptr);
  auto* datos = new TRutaOnRoad();
  for (int32_t i = 0; i < r->Count(); ++i) {
    TPuntRutaOnRoad const* q = r->Point(i);
    datos->Add_Point(q->nodo, q->carretera, q->longitud, q->velocidad, q->nivel, q->extra);
  }
  ruta.Set_On_Road(datos);
  TRouteRequest q;
  q.Route = &ruta;
  a.motor.Node_Coordinate(r->Point(0)->nodo, q.Start);
  a.motor.Node_Coordinate(r->Point(r->Count() - 1)->nodo, q.Goal);
  q.Snapped_Start = q.Start;
  q.Snapped_Goal = q.Goal;
  Build_Route_Waypoints(p, q);
  for (int32_t vuelta = 0; vuelta < 100 && ruta.On_Road()->Detailed_Up_To < ruta.Numero() - 1; ++vuelta) {
    int32_t ultimo = -1;
    Detail_Route(p, ruta, ultimo, nullptr);
  }
  ASSERT_GE(ruta.Numero(), 5);

  // The road shapes' points, one fix each at 15 m/s (at least 0.2 s apart), then past the end.
  std::vector<TPuntoCoord> camino;
  for (int32_t i = 0; i + 1 < ruta.Numero(); ++i) {
    TPolilineaCoords const* t = ruta.Waypoint(i).polilinea;
    ASSERT_NE(t, nullptr) << i;
    for (int32_t k = 0; k < t->puntos.Count(); ++k) {
      if (t->puntos.Exists(k)) camino.push_back(t->puntos[k]);
    }
  }
  camino.push_back(ruta.Waypoint(ruta.Numero() - 1).posicion);
  float const total = ruta.Total_Length();
  ASSERT_GT(total, 500.0f);

  TDatosMovilMovingMap m;
  m.Set_Route(&ruta, 0);
  double t = movil_prueba::Base();
  float anterior = 1.0e9f;
  float primero = -1.0f;
  int medidos = 0;
  for (size_t i = 0; i < camino.size() && m.ruta != nullptr; ++i) {
    double const d = i == 0 ? 0.0 : camino[i].Distance(camino[i - 1], 1);
    t += std::max(0.2, d / 15.0);
    movil_prueba::Ahora().store(t);
    TDatosGPSActual f;
    TPuntoGrados g;
    camino[i].Get_Grados(g);
    f.Position.Set_Grados(TPuntoGrados(g.lon, g.lat, 1000.0));
    TTempsUTC tiempo;
    tiempo.Set_Unix_Seconds(t);
    f.Time = tiempo;
    f.Position_Valid = true;
    f.Status = 1;
    f.Speed = 15.0f;
    f.Satellites = 8;
    f.Sentence = "$GPGGA";
    m.Anyade(false, f);
    if (m.ruta == nullptr || m.distancia_destino < 0.0f) continue;
    SCOPED_TRACE(i);
    // The distance along comes from the search along the shapes, the route's lengths from the longer of
    // a leg's on-road length and its shape: near waypoints it may step back by tens of metres.
    EXPECT_LE(m.distancia_destino, anterior + 60.0f) << "the distance to the destination falls";
    if (primero < 0.0f) primero = m.distancia_destino;
    EXPECT_LE(m.distancia_destino, total + 2.0f);
    EXPECT_LT(m.distancia_desde_ruta, 2.0f);
    EXPECT_EQ(m.Off_Route_Count(), 0);
    anterior = m.distancia_destino;
    ++medidos;
  }
  EXPECT_GT(medidos, 20);
  EXPECT_GT(primero, 0.9f * total);
  EXPECT_LT(anterior, 100.0f) << "the last distance measured before arrival";
  EXPECT_EQ(m.ruta, nullptr) << "arrival ends the navigation";
  EXPECT_EQ(m.objetivo, nullptr);
  EXPECT_GE(Cues().load(), 2) << "the manoeuvres were announced";
  EXPECT_EQ(Viaje().load(), 5) << "the journey ended";

  TDailyEventLog::Set_Journey_End_Hook(nullptr);
  TThreadPitidos::Set_Request_Hook_For_Tests(nullptr);
  Bind_Route_Settings(nullptr);
}

}  // namespace
