// The proximity alarm search of a waypoint list: the waypoint whose alarm radius the position has
// entered. It runs on every position update, so the work is bounded by the list size limit, the
// extent, a latitude band (entered by bisection and left early on lists kept in latitude order) and
// integer pre-tests before the exact distance.

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>

#include "engine/base/dstring.h"
#include "engine/base/registra.h"
#include "engine/base/temps.h"
#include "engine/base/var_config.h"
#include "engine/elements/ajuste_vinculado.h"
#include "engine/elements/baliza.h"
#include "engine/elements/balizas.h"
#include "engine/facade/balizas_pois.h"
#include "engine/geo/constantes_geo.h"
#include "engine/geo/rect_coord.h"
#include "engine/graphics/rect_ig.h"
#include "engine/maps/layers/capa_polilineas.h"

namespace {

// Degrees of latitude in 1000 m, and the band's least width in metres.
constexpr double kGradosPorKm = 0.008999280057595392;
constexpr double kBandaMinima = 1000.0;
// Below this a heading is absent.
constexpr float kSinRumbo = -0.5f;
// Ahead: within 30 degrees of the heading, 90 once the last search found a waypoint. Nearer than 50 m a
// waypoint counts whatever its bearing.
constexpr double kToleranciaInicial = kPi / 6.0;
constexpr double kToleranciaSeguida = kPi / 2.0;
constexpr double kCercaniaSinRumbo = 50.0;
// A waypoint's direction must lie within 45 degrees of the heading; the direction byte counts 2
// degrees, 255 none.
constexpr double kToleranciaDireccion = kPi / 4.0;
constexpr double kRadianesPorDireccion = 2.0 * kPi / 180.0;
// Searches slower than this are counted; every 20th of them is logged.
constexpr double kBusquedaLenta = 0.1;
constexpr int32_t kCadaLentas = 20;
// Longitudes shrink towards the poles; the box and the extent test stop shrinking here.
constexpr double kCosenoMinimo = 0.05;

std::atomic<int32_t> g_busquedas_lentas{0};

struct AjustesProximidad {
  TAjusteVinculado<TfloatConfig> radio_radar{true, "TiempoReal", "DefaultRADAR_radius", nullptr, 300.0f};
  TAjusteVinculado<TboolConfig> guardar_cercanas{true, "TiempoReal", "SaveNearWaypoints", nullptr, false};
};

AjustesProximidad& Ajustes() {
  static AjustesProximidad ajustes;
  return ajustes;
}

double Latitud(TPuntoCoord const& p) { return p.lat * TPuntoCoord::kGradosPorUnidad; }

}  // namespace

void Bind_Proximity_Settings(TfloatConfig* default_radar_radius, TboolConfig* save_near_waypoints) {
  Ajustes().radio_radar.Vincula(default_radar_radius);
  Ajustes().guardar_cercanas.Vincula(save_near_waypoints);
}

int32_t TBalizas::Primera_En_Banda(double sur) const {
  if (!orden_latitud) return 0;
  // Every waypoint before the first at or north of the band's southern edge lies south of it.
  int32_t lo = 0;
  int32_t hi = Numero();
  while (lo < hi) {
    int32_t const medio = lo + (hi - lo) / 2;
    // An emptied slot has no latitude to bisect on: the scan starts at the beginning.
    if (!balizas.Exists(medio)) return 0;
    if (Latitud(balizas[medio].posicion) < sur) {
      lo = medio + 1;
    } else {
      hi = medio;
    }
  }
  return lo;
}

TBaliza* TBalizas::Find_Proximity(TPuntoCoord const& posicion, float rumbo, int32_t, double& distancia) {
  distancia = -1.0;
  // Nothing is known of an unset position, and nothing is remembered of it.
  if (!posicion.Rellenado()) return nullptr;
  int32_t const n = Numero();
  if (n == 0) return nullptr;
  if (n > kMaxProximidad) {
    if (!aviso_proximidad) {
      aviso_proximidad = true;
      DString linea;
      linea.Dsprintf("Proximity alarms skip the waypoint list \"%s\": %d waypoints, more than %d", nom.c_str(), n,
                     kMaxProximidad);
      RegistraComun(linea.c_str(), true);
    }
    return nullptr;
  }

  float const ajuste_radar = Ajustes().radio_radar.Valor<float>();
  bool const guardar_cercanas = Ajustes().guardar_cercanas.Valor<bool>();
  double radio_defecto = ajuste_radar;
  if (radio_defecto < 1.0) radio_defecto = TBaliza::Default_Route_Radius();
  int32_t const radio_defecto_entero = TruncaIG(radio_defecto);
  int32_t const radio_forzado = ajuste_radar < 0.0f ? TruncaIG(-static_cast<double>(ajuste_radar)) : 0;

  // Waypoints added without notice since the extent was computed would lie outside it.
  if (!extension.Is_Valid() || cuenta_extension != n) Recompute_Extent();
  // The band reaches as far as the largest radius any waypoint can use.
  double banda = kBandaMinima;
  if (radio_forzado > 0) {
    banda = std::max(banda, static_cast<double>(radio_forzado));
  } else {
    banda = std::max(banda, static_cast<double>(radio_maximo));
    if (hay_sin_radio) banda = std::max(banda, radio_defecto);
  }
  double const coseno = std::max(std::cos(Latitud(posicion) * kPi / 180.0), kCosenoMinimo);
  TRectCoord extension_ampliada = extension;
  // Grown as much east and west in metres as north and south.
  extension_ampliada.Inflate(static_cast<float>(banda / coseno));
  if (!extension_ampliada.Contains(posicion)) {
    ultimo_cercano = -1;
    return nullptr;
  }
  if (auto const* pois = dynamic_cast<TBalizasPOIs const*>(this)) {
    if (pois->capa != nullptr && !pois->capa->Visible_At_Scale(0.0f, 0)) {
      ultimo_cercano = -1;
      return nullptr;
    }
  }

  TStopwatch reloj;
  // The box of waypoints without a radius of their own, in raw angle words.
  double const medio_lat = 2.0 * radio_defecto * kGradosPorKm / 1000.0 * TPuntoCoord::kUnidadesPorGrado;
  double const medio_lon = medio_lat / coseno;
  TRectCoordInt caja;
  caja.lat_min = static_cast<int32_t>(std::clamp(posicion.lat - medio_lat, -2147483647.0, 2147483647.0));
  caja.lat_max = static_cast<int32_t>(std::clamp(posicion.lat + medio_lat, -2147483647.0, 2147483647.0));
  caja.lon_min = static_cast<int32_t>(std::clamp(posicion.lon - medio_lon, -2147483647.0, 2147483647.0));
  caja.lon_max = static_cast<int32_t>(std::clamp(posicion.lon + medio_lon, -2147483647.0, 2147483647.0));
  double const banda_grados = banda * kGradosPorKm / 1000.0;
  // No radius reaches farther than the band: a waypoint more than three bands east or west cannot be
  // a candidate, which one integer comparison tells before anything is decoded.
  double const lon_banda = 3.0 * banda_grados / coseno * TPuntoCoord::kUnidadesPorGrado;
  double const sur = Latitud(posicion) - banda_grados;
  double const norte = Latitud(posicion) + banda_grados;
  bool const con_rumbo = !(rumbo < kSinRumbo);
  double const tolerancia = ultimo_cercano >= 0 ? kToleranciaSeguida : kToleranciaInicial;

  int32_t mejor = -1;
  for (int32_t i = Primera_En_Banda(sur); i < n; ++i) {
    if (!balizas.Exists(i)) continue;
    TBaliza& b = balizas[i];
    double const lat = Latitud(b.posicion);
    if (lat < sur) continue;
    if (lat > norte) {
      // Only a list in latitude order has nothing further south after this one.
      if (orden_latitud) break;
      continue;
    }
    if (std::fabs(static_cast<double>(b.posicion.lon) - posicion.lon) > lon_banda) continue;
    int32_t radio = radio_forzado > 0 ? radio_forzado : b.radio.Get_Int();
    bool candidato = false;
    if (radio < 1) {
      radio = radio_defecto_entero;
      candidato = caja.Contains(b.posicion);
    } else {
      int const rapida = b.posicion.Fast_Distance(posicion);
      candidato = rapida >= 0 && static_cast<int64_t>(rapida) < 2 * static_cast<int64_t>(radio);
    }
    if (!candidato) continue;
    if (!guardar_cercanas && b.GetContenedor(0) == nullptr) continue;
    double const d = b.posicion.Distance(posicion, 1);
    if (!(d >= 0.0 && d < radio)) continue;

    bool delante = true;
    if (con_rumbo) {
      float const marcacion = posicion.Bearing_To(b.posicion, 0);
      // On the waypoint itself there is no bearing to compare.
      if (marcacion >= 0.0f) delante = std::fabs(Angle_Difference(rumbo, marcacion)) < tolerancia;
      if (!delante && !(d < kCercaniaSinRumbo)) continue;
      uint32_t const direccion = b.Direccion();
      if (direccion != TBaliza::kSinDireccion) {
        double const diferencia =
            Angle_Difference_Double(static_cast<double>(rumbo), direccion * kRadianesPorDireccion);
        if (std::fabs(diferencia) > kToleranciaDireccion) continue;
      }
    }
    if (mejor >= 0 && !(d < std::fabs(distancia))) continue;
    mejor = i;
    distancia = delante ? d : -d;
  }
  ultimo_cercano = mejor;

  double const segundos = reloj.Elapsed();
  if (segundos > kBusquedaLenta) {
    int32_t const lentas = g_busquedas_lentas.fetch_add(1, std::memory_order_relaxed) + 1;
    if (lentas % kCadaLentas == 0) {
      DString linea;
      linea.Dsprintf("Tiempo calculando proximidades: %.3f", segundos);
      RegistraComun(linea.c_str(), true);
    }
  }
  return mejor >= 0 ? &balizas[mejor] : nullptr;
}
