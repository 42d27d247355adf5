#include "engine/navigation/routing_params.h"

#include <atomic>

#include "engine/base/var_config.h"
#include "engine/facade/config_rtng.h"

namespace {

// Until the profile settings bind theirs, one bound to no store with the default of every profile.
TintConfig g_modo_propio(0);
TintConfig g_usa_perfiles_propio(1);
TintConfigRtngMode g_vehiculo_propio(false, "TiempoReal", "Vehicle_Type", nullptr, "0,0,0,0,2,2,2,2", g_modo_propio,
                                     g_usa_perfiles_propio);
TintConfigRtng g_mascara_propia(false, "Rtng", "Params_Shortest_Route", nullptr, "0,0,0,0,0,0,0,0",
                                g_vehiculo_propio, g_modo_propio, g_usa_perfiles_propio, true);
std::atomic<TintConfigRtng*> g_mascara{&g_mascara_propia};

}  // namespace

TRoutingParams::TRoutingParams(TRoutingEngine& motor) : Engine(motor), Mask(Profile_Mask()) {}

TRoutingParams::~TRoutingParams() = default;

bool TRoutingParams::Fixed_Path_Route(TRouteRequest& /*peticion*/, float /*limite_desvio*/) { return false; }

int32_t TRoutingParams::Profile_Mask() { return g_mascara.load()->GetValor(); }

void TRoutingParams::Bind_Mask_Setting(TintConfigRtng* ajuste) {
  g_mascara.store(ajuste != nullptr ? ajuste : &g_mascara_propia);
}
