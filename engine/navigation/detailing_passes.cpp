#include "engine/navigation/detailing_passes.h"

#include <algorithm>
#include <cmath>

#include "engine/elements/thread_block_elem.h"
#include "engine/geo/polilinea_coords.h"
#include "engine/gl3d/vector2d.h"
#include "engine/navigation/junction_record.h"
#include "engine/navigation/manoeuvre_tables.h"
#include "engine/navigation/routing_engine.h"
#include "engine/navigation/routing_params.h"
#include "engine/tracks/ruta.h"
#include "engine/tracks/ruta_on_road.h"

namespace cm = codigo_maniobra;

namespace {

// Pass 1's mark on the first and the last waypoint of a run classified while the arrows are drawn.
constexpr int32_t kMarcaFlecha = 100000;
// Metres of road each side of a junction that give its turn.
constexpr double kLargoRumbo = 20.0;
constexpr float kGiroMinimo = 40.0f;
// A marked junction this near a roundabout ahead says nothing the roundabout's own cue does not.
constexpr double kCercaRotonda = 30.0;

bool Hay(TRuta const& ruta, int32_t i) { return i >= 0 && i < ruta.Numero() && ruta.Existe(i); }

int32_t Codigo(TRuta const& ruta, int32_t i) { return Hay(ruta, i) ? Manoeuvre_Code(ruta.Waypoint(i)) : -1; }

// Radians: the end of stretch k (from waypoint k to k + 1) over its last 20 m, or its start over the
// first 20 m; the straight line between its waypoints when it has no shape.
float Rumbo_Tramo(TRuta& ruta, int32_t k, bool al_final) {
  TBaliza& b = ruta.Waypoint(k);
  if (b.polilinea != nullptr && b.polilinea->puntos.Count() >= 2) return b.polilinea->End_Bearing(al_final, kLargoRumbo);
  if (!Hay(ruta, k + 1)) return 0.0f;
  float const r = b.posicion.Bearing_To(ruta.Waypoint(k + 1).posicion, 0);
  return r < 0.0f ? 0.0f : r;
}

bool Se_Quita(int32_t codigo) {
  switch (codigo) {
    case cm::kNinguna:
    case cm::kDentroRotonda:
    case cm::kPasaSalidaRotonda:
    case cm::kEntraTramos:
    case cm::kSaleTramos:
    case cm::kDentroTramos: return true;
    default: return false;
  }
}

}  // namespace

void Reclassify_Marked_Runs(TRoutingParams& parametros, TRuta& ruta, int32_t primera, int32_t ultimo) {
  TThreadBlockElem bloqueo(&ruta, BlockElem_Escritura);
  TRutaOnRoad const* datos = ruta.On_Road();
  if (datos == nullptr) return;
  // A waypoint without its on-road point (an off-road end) has no node to stand on.
  auto punto = [&](int32_t i) { return i >= 0 && i < datos->Count() ? datos->Point(i) : nullptr; };
  ultimo = std::min(ultimo, ruta.Numero() - 1);
  for (int32_t i = std::max(primera, 0); i <= ultimo; ++i) {
    if (Codigo(ruta, i) != cm::kEntraTramos) continue;
    int32_t j = i + 1;
    while (j <= ultimo && Codigo(ruta, j) != cm::kSaleTramos) ++j;
    if (j > ultimo) continue;
    TPuntRutaOnRoad const* primero = punto(i);
    TPuntRutaOnRoad const* cierre = punto(j);
    TPuntRutaOnRoad const* despues = j < ultimo ? punto(j + 1) : nullptr;
    if (primero == nullptr || cierre == nullptr || primero->nodo < 0 || cierre->nodo < 0) {
      i = j + 1;
      continue;
    }
    int32_t const salida = despues != nullptr ? despues->nodo : -1;
    int32_t const parada = parametros.Engine.Make_Stop_Node(primero->nodo, salida, cierre->nodo);
    int32_t const codigo =
        Classify_Manoeuvre(parametros, parada, primero->nodo_previo, salida, -1, -1, false, false, false, false);
    Set_Manoeuvre_Code(ruta.Waypoint(i), codigo);
    if (Draw_On_Road_Route_Arrows() && codigo != cm::kNinguna) {
      Set_Manoeuvre_Code(ruta.Waypoint(i), codigo + kMarcaFlecha);
      Set_Manoeuvre_Code(ruta.Waypoint(j), cm::kSaleTramos + kMarcaFlecha);
    }
    i = j + 1;
  }
}

void Number_Roundabout_Exits(TRoutingParams& /*parametros*/, TRuta& ruta, int32_t primera, int32_t ultimo) {
  TThreadBlockElem bloqueo(&ruta, BlockElem_Escritura);
  ultimo = std::min(ultimo, ruta.Numero() - 1);
  for (int32_t i = std::max(primera, 0); i <= ultimo; ++i) {
    int32_t const c = Codigo(ruta, i);
    if (c != cm::kEntraRotonda && c != cm::kEntraRotondaHoraria) continue;
    int32_t salidas = 0;
    for (int32_t j = i + 1; j <= ultimo; ++j) {
      int32_t const d = Codigo(ruta, j);
      if (d == cm::kDentroRotonda) continue;
      if (d != cm::kPasaSalidaRotonda && d != cm::kSaleRotonda) break;
      ++salidas;
    }
    if (salidas < 1 || salidas > 8) continue;
    int32_t const base = c == cm::kEntraRotonda ? 505 : 551;
    Set_Manoeuvre_Code(ruta.Waypoint(i), base + salidas - 1);
  }
}

void Settle_Junctions(TRoutingParams& /*parametros*/, TRuta& ruta, int32_t primera, int32_t& ultimo) {
  TThreadBlockElem bloqueo(&ruta, BlockElem_Escritura);
  for (int32_t i = std::min(ultimo, ruta.Numero()) - 1; i >= std::max(primera, 1); --i) {
    if (!Hay(ruta, i)) continue;
    int32_t const c = Codigo(ruta, i);
    bool cae = false;
    if (c == cm::kLateralesApartados || c == cm::kLateralesApartados + kMarcaFlecha) {
      if (!Hay(ruta, i + 1)) {
        cae = true;
      } else {
        float const entra = Rumbo_Tramo(ruta, i - 1, true), sale = Rumbo_Tramo(ruta, i, false);
        vector2D const u(std::cos(entra), std::sin(entra)), v(std::cos(sale), std::sin(sale));
        double const lado = vector2D::Cross(u, v);
        if (std::fabs(Signed_Angle(u, v)) < kGiroMinimo) {
          cae = true;
        } else if (c != cm::kLateralesApartados && Is_Roundabout_Code(Codigo(ruta, i + 1))) {
          double const d = ruta.Waypoint(i).posicion.Distance(ruta.Waypoint(i + 1).posicion, 5);
          cae = d >= 0.0 && d < kCercaRotonda;
        }
        if (!cae) Set_Manoeuvre_Code(ruta.Waypoint(i), lado > 0.0 ? cm::kDerecha : cm::kIzquierda);
      }
    }
    if (!cae && !Se_Quita(c)) continue;
    if (!ruta.Delete_Waypoint(i)) continue;
    --ultimo;
    // The run's closing waypoint goes with the junction it closed.
    if (cae && c == cm::kLateralesApartados + kMarcaFlecha && Codigo(ruta, i) == cm::kSaleTramos + kMarcaFlecha &&
        ruta.Delete_Waypoint(i))
      --ultimo;
  }
}
