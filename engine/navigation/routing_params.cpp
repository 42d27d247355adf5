#include "engine/navigation/routing_params.h"

#include "engine/facade/perfil_ruta.h"

TRoutingParams::TRoutingParams(TRoutingEngine& motor) : Engine(motor), Mask(Profile_Mask()) {}

TRoutingParams::TRoutingParams(TRoutingEngine& motor, bool mapas_vectoriales, int32_t mascara)
    : Engine(motor), Mask(mascara), Vector_Maps(mapas_vectoriales ? 1 : 0) {}

TRoutingParams::~TRoutingParams() = default;

bool TRoutingParams::Fixed_Path_Route(TRouteRequest& /*peticion*/, float /*limite_desvio*/) { return false; }

int32_t TRoutingParams::Profile_Mask() { return TAjustesPerfilRuta::Mascara().GetValor(); }

void TRoutingParams::Bind_Mask_Setting(TintConfigRtng* ajuste) {
  TAjustesPerfilRuta::Bind(ajuste, &TAjustesPerfilRuta::Algoritmo(), &TAjustesPerfilRuta::Vehiculo());
}
