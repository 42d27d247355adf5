/*
 * Gives a route calculation its three profile values from whichever settings are bound at the
 * moment. Bind publishes pointers to the configuration's settings, the accessors fall back to the
 * engine's own instance for each null pointer, and TPerfilRuta::Current reads through the
 * accessors into a plain copy.
 */
#include "engine/facade/perfil_ruta.h"

#include <atomic>

namespace {

// Null stands for the engine's own setting. The pointers are not owned, so a bound setting must
// stay alive until Bind replaces it.
std::atomic<TintConfigRtng*> g_mascara{nullptr};
std::atomic<TintConfigRtng*> g_algoritmo{nullptr};
std::atomic<TintConfigRtngMode*> g_vehiculo{nullptr};

}  // namespace

// Members are constructed in declaration order, and the later ones receive the earlier ones: modo
// and usa_perfiles go into Vehicle_Type, and all three into the two route settings. Moving a
// declaration in the header would hand over an object not yet constructed.
TAjustesPerfilRuta::TAjustesPerfilRuta()
    : modo(0),
      usa_perfiles(1),
      Vehicle_Type(false, "TiempoReal", "Vehicle_Type", nullptr, "0,0,0,0,2,2,2,2", modo, usa_perfiles),
      Params_Shortest_Route(false, "Rutas", "Params_Shortest_Route", nullptr, "28,20,23,23,28,04,07,23", Vehicle_Type,
                            modo, usa_perfiles, false),
      Algorithm_Shortest_Route(false, "Rutas", "Algorithm_Shortest_Route", nullptr, "01,01,01,01,01,01,01,01",
                               Vehicle_Type, modo, usa_perfiles, false) {}

TAjustesPerfilRuta& TAjustesPerfilRuta::Propios() {
  static TAjustesPerfilRuta propios;
  return propios;
}

void TAjustesPerfilRuta::Bind(TintConfigRtng* mascara, TintConfigRtng* algoritmo, TintConfigRtngMode* vehiculo) {
  g_mascara.store(mascara);
  g_algoritmo.store(algoritmo);
  g_vehiculo.store(vehiculo);
}

TintConfigRtng& TAjustesPerfilRuta::Mascara() {
  TintConfigRtng* a = g_mascara.load();
  return a != nullptr ? *a : Propios().Params_Shortest_Route;
}

TintConfigRtng& TAjustesPerfilRuta::Algoritmo() {
  TintConfigRtng* a = g_algoritmo.load();
  return a != nullptr ? *a : Propios().Algorithm_Shortest_Route;
}

TintConfigRtngMode& TAjustesPerfilRuta::Vehiculo() {
  TintConfigRtngMode* a = g_vehiculo.load();
  return a != nullptr ? *a : Propios().Vehicle_Type;
}

TPerfilRuta TPerfilRuta::Current() {
  TPerfilRuta p;
  p.Params_Shortest_Route = TAjustesPerfilRuta::Mascara().GetValor();
  p.Algorithm_Shortest_Route = TAjustesPerfilRuta::Algoritmo().GetValor();
  p.Vehicle_Type = TAjustesPerfilRuta::Vehiculo().GetValor();
  return p;
}
