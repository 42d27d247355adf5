#pragma once

#include <cstdint>

#include "engine/base/export.h"
#include "engine/base/var_config.h"
#include "engine/facade/config_rtng.h"

// The routing profile's values a route calculation works with, copied at once on the thread that owns
// the settings, so that a worker thread never reads a typed setting.
struct QUORV_API TPerfilRuta {
  // Allowed road classes, one bit per class.
  int32_t Params_Shortest_Route = 28;
  // 1 fastest, anything else shortest.
  int32_t Algorithm_Shortest_Route = 1;
  int32_t Vehicle_Type = 0;

  // The current profile's values through the bound settings; the settings' thread only.
  static TPerfilRuta Current();
};

// The profile settings of the route search with their defaults, bound to no store until the
// configuration binds its own.
class QUORV_API TAjustesPerfilRuta {
 public:
  TAjustesPerfilRuta();
  TAjustesPerfilRuta(TAjustesPerfilRuta const&) = delete;
  TAjustesPerfilRuta& operator=(TAjustesPerfilRuta const&) = delete;

  // The engine's own instance.
  static TAjustesPerfilRuta& Propios();
  // The settings the search reads; null for any one goes back to the engine's own.
  static void Bind(TintConfigRtng* mascara, TintConfigRtng* algoritmo, TintConfigRtngMode* vehiculo);
  static TintConfigRtng& Mascara();
  static TintConfigRtng& Algoritmo();
  static TintConfigRtngMode& Vehiculo();

  // "OffRoadOnRoadMode" and "UseProfiles" as the unbound stand-ins give them.
  TintConfig modo;
  TintConfig usa_perfiles;
  // Section "TiempoReal".
  TintConfigRtngMode Vehicle_Type;
  // Section "Rutas".
  TintConfigRtng Params_Shortest_Route;
  TintConfigRtng Algorithm_Shortest_Route;
};
