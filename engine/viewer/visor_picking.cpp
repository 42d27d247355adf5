// Picking: the object under a touched screen point, in a fixed order of precedence (route points while
// editing a route, waypoints, mobiles, route points, tracks, catalogue frames, maps, reliefs).

#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "engine/base/temps.h"
#include "engine/elements/thread_block_elem.h"
#include "engine/facade/datos_quorv_gps.h"
#include "engine/gl3d/vector2d.h"
#include "engine/maps/catalogue/indice_mapas.h"
#include "engine/maps/elevation/relieve.h"
#include "engine/navigation/datos_movil_moving_map.h"
#include "engine/tracks/punt_vol.h"
#include "engine/tracks/ruta.h"
#include "engine/tracks/vol_gps.h"
#include "engine/viewer/visor_quorv_gps_pocket.h"

namespace {

// Route editing as the picking has always named it; the editing that commands set is state 23, which
// picks the same way (otherwise editing a route would never pick its own points first).
constexpr int32_t kEstadoEdicionRuta = 13;
constexpr int32_t kRadioMoviles = 10;
constexpr int32_t kModoOpenGL = 2;

bool Editando_Ruta(int32_t estado) {
  return estado == kEstadoEdicionRuta || estado == TVisor_QuorvGPS_Comun::kEstadoEditando;
}

// The reference point of a track point: its pixel in the last drawing, or its projected position in
// the 3D view with heights. False for a point never drawn.
bool Referencia_Punto(TPuntVol const& p, bool proyectado, vector2D& salida) {
  // The pixel sentinel decides in both modes, so the projected position is read only once
  // pantalla_x has been set.
  if (p.pantalla_x == TPuntVol::kSinPantalla) return false;
  if (proyectado) {
    salida = vector2D(std::lround(p.proyectado_x), std::lround(p.proyectado_y));
  } else {
    salida = vector2D(p.pantalla_x, p.pantalla_y);
  }
  return true;
}

}  // namespace

// This base version picks nothing: it clears the selected point index and leaves id as the caller
// passed it.
TElementoGPS* TVisor_QuorvGPS_Comun::Pick_At_Point(TPointIG const& /*punto*/, int64_t& /*id*/, bool /*excluir*/) {
  indice_punto_seleccionado = -1;
  return nullptr;
}

// Searches in two passes: the nearest drawn point of the visible tracks, then, if none is close
// enough, the nearest segment between joined points. Returns -1 with both indices at -1 when
// nothing was found. The distance returned may lie well beyond kDistanciaPick, so the caller must
// compare it before using the indices.
double TVisor_QuorvGPSPocket::Pick_Track_Point(TPointIG const& punto, TPuntoCoord const& posicion,
                                               int32_t& indice_track, int32_t& indice_punto) {
  indice_track = -1;
  indice_punto = -1;
  double mejor = -1.0;
  if (datos == nullptr) return mejor;
  bool const proyectado = idc.mode == kModoOpenGL;
  vector2D referencia(punto.x, punto.y);
  // With OpenGL the track points are compared by projected position, so the touched ground
  // position is projected too; measuring from the raw pixel would mix two coordinate spaces.
  if (proyectado) {
    vector3D p;
    if (!idc.CoordToProjected(posicion, p)) return mejor;
    referencia = vector2D(std::lround(p.x), std::lround(p.y));
  }
  TVecVuelos& tracks = datos->tracks;
  VectorP<TElementoGPS>& hijos = tracks.hijos;
  for (int32_t t = hijos.Base(); t < hijos.Base() + hijos.Count(); ++t) {
    if (!hijos.Exists(t) || hijos[t].Tipo_Obj() != TipoObj_Track) continue;
    auto* track = static_cast<TVolGPS*>(&hijos[t]);
    if ((track->flags & TElementoGPS::kFlagVisible) == 0) continue;
    // The recording thread may be appending points.
    TThreadBlockElem bloqueo(track, BlockElem_Lectura);
    int32_t const n = track->puntos.Count();
    for (int32_t i = 0; i < n; ++i) {
      vector2D q;
      if (!Referencia_Punto(track->puntos[i], proyectado, q)) continue;
      // Sum of the horizontal and vertical offsets, not the straight line: a point 3 across and 4
      // down is at distance 7, not 5.
      double const d = std::fabs(q.x - referencia.x) + std::fabs(q.y - referencia.y);
      // A negative mejor means nothing found yet; on equal distances the earlier point stays.
      if (mejor < 0.0 || d < mejor) {
        mejor = d;
        indice_track = t;
        indice_punto = i;
      }
    }
  }
  // A point within reach wins here even if some segment passes nearer to the touch.
  if (mejor >= 0.0 && mejor <= kDistanciaPick) return mejor;
  for (int32_t t = hijos.Base(); t < hijos.Base() + hijos.Count(); ++t) {
    if (!hijos.Exists(t) || hijos[t].Tipo_Obj() != TipoObj_Track) continue;
    auto* track = static_cast<TVolGPS*>(&hijos[t]);
    if ((track->flags & TElementoGPS::kFlagVisible) == 0) continue;
    TThreadBlockElem bloqueo(track, BlockElem_Lectura);
    int32_t const n = track->puntos.Count();
    // One point makes no segment, and tracks with kMaxPuntosSegmentos points or more can be picked
    // only through their points.
    if (n < 2 || n >= kMaxPuntosSegmentos) continue;
    for (int32_t i = 1; i < n; ++i) {
      TPuntVol const& b = track->puntos[i];
      // The flag sits on the later point of a pair, so a break in the track offers no segment to
      // touch.
      if ((b.flags & TPuntVol::kUnido) == 0) continue;
      vector2D pa;
      vector2D pb;
      if (!Referencia_Punto(track->puntos[i - 1], proyectado, pa) || !Referencia_Punto(b, proyectado, pb)) continue;
      double const d = TLine2D(pa, pb).DistanceToPoint(referencia, nullptr);
      // A negative distance is discarded. mejor still holds the first pass's result, so a segment
      // has to beat the nearest point as well.
      if (d >= 0.0 && (mejor < 0.0 || d < mejor)) {
        mejor = d;
        indice_track = t;
        // A segment is reported by its end point: a touch between points 4 and 5 gives 5.
        indice_punto = i;
      }
    }
  }
  return mejor;
}

// The first hit in the order wins, and each exit goes through fin, which records the time taken.
// id is written only for route, track and map hits; otherwise it keeps the caller's value. With
// excluir, only the points of a route being edited, maps and reliefs can be returned.
TElementoGPS* TVisor_QuorvGPSPocket::Pick_At_Point(TPointIG const& punto, int64_t& id, bool excluir) {
  TStopwatch cronometro;
  TElementoGPS* resultado = nullptr;
  int64_t const anterior = id;
  auto fin = [&](TElementoGPS* e) {
    duracion_pick = cronometro.Elapsed();
    return e;
  };
  TPuntoCoord posicion;
  if (datos == nullptr || !Screen_To_Ground(punto, posicion) || !posicion.Is_Plausible()) return fin(nullptr);

  auto puntos_ruta = [&]() -> TElementoGPS* {
    double distancia = -1.0;
    int32_t ruta = -1;
    int32_t tramo = -1;
    int32_t punto_ruta = -1;
    TRuta* r = datos->Pick_Route_Point(punto, posicion, idc, distancia, ruta, tramo, punto_ruta);
    if (r == nullptr || distancia < 0.0 || distancia >= kDistanciaPick) return nullptr;
    if (punto_ruta != anterior) seleccionado = nullptr;
    // One number carries both kinds of hit: route points stay at 0 or above, legs go below zero,
    // so leg 0 becomes -1 and leg 3 becomes -4.
    id = punto_ruta >= 0 ? punto_ruta : -1 - static_cast<int64_t>(tramo);
    return r;
  };

  if (Editando_Ruta(estado) && (resultado = puntos_ruta()) != nullptr) return fin(resultado);
  if (!excluir) {
    double distancia = -1.0;
    if (TElementoGPS* baliza = datos->Pick_Waypoint(punto, posicion, idc, distancia)) return fin(baliza);
    int32_t const movil = datos->flota.Pick_Mobile_At(punto, idc, kRadioMoviles);
    if (movil >= 0) {
      if (TElementoGPS* m = datos->flota.Mobile(movil)) return fin(m);
    }
    if (!Editando_Ruta(estado) && (resultado = puntos_ruta()) != nullptr) return fin(resultado);

    int32_t indice_track = -1;
    int32_t indice_punto = -1;
    double const d = Pick_Track_Point(punto, posicion, indice_track, indice_punto);
    if (d >= 0.0 && d < kDistanciaPick) {
      id = indice_punto;
      return fin(&datos->tracks.hijos[indice_track]);
    }
    int32_t indice_mapa = -1;
    double distancia_marco = -1.0;
    TChartIndex* marco = datos->Pick_Catalogue_Map(punto, posicion, distancia_marco, indice_mapa, idc);
    if (marco != nullptr && distancia_marco >= 0.0 && distancia_marco < kDistanciaMarco) return fin(marco);
  }
  int32_t rasgo[2] = {-1, -1};
  TMapa* mapa = datos->maps.Find_Map_At(posicion, idc.UnitsPerPixel(), 0, rasgo);
  // A map with No_Pick set does not end the search; the reliefs are still tried.
  if (mapa != nullptr && mapa->No_Pick == 0) {
    id = rasgo[1];
    return fin(mapa);
  }
  int32_t indice_relieve = -1;
  if (datos->Find_DEM_Index_At(posicion, indice_relieve, false) >= 0 && indice_relieve >= 0) {
    if (TRelieve* relieve = datos->relieves.Get(indice_relieve)) return fin(relieve);
  }
  return fin(nullptr);
}
