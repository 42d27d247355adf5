/*
 * Keeps the engine and the routing mask together for later route work; the mask comes from the
 * profile settings unless the caller hands one over.
 */
#include "engine/navigation/routing_params.h"

#include "engine/facade/perfil_ruta.h"
#include "engine/navigation/route_request.h"
#include "engine/navigation/routing_engine.h"

// The mask is read once, so a later profile change does not reach this object.
TRoutingParams::TRoutingParams(TRoutingEngine& motor) : Engine(motor), Mask(Profile_Mask()) {}

TRoutingParams::TRoutingParams(TRoutingEngine& motor, bool mapas_vectoriales, int32_t mascara)
    : Engine(motor), Mask(mascara), Vector_Maps(mapas_vectoriales ? 1 : 0) {}

TRoutingParams::~TRoutingParams() = default;

bool TRoutingParams::Fixed_Path_Route(TRouteRequest& peticion, float limite_desvio) {
  if (peticion.Route == nullptr) return false;
  // The detour limit the map set hands is the start heading the roads are followed from.
  int32_t cuenta = kContinuacionesFijas;
  // cuenta goes in as the limit and comes back as the continuations added.
  return Engine.Follow_Road(*peticion.Route, cuenta, limite_desvio, peticion.Monitor) && cuenta > 0;
}

int32_t TRoutingParams::Profile_Mask() { return TAjustesPerfilRuta::Mascara().GetValor(); }

void TRoutingParams::Bind_Mask_Setting(TintConfigRtng* ajuste) {
  TAjustesPerfilRuta::Bind(ajuste, &TAjustesPerfilRuta::Algoritmo(), &TAjustesPerfilRuta::Vehiculo());
}
