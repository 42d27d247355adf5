/*
 * Cuts the shape of a road link, or the closest snap point, out of the roads stored in a vector
 * map. Each request collects a whole road from the map, finds the stretch between the link's two
 * ends, then copies or measures it. The map pointer is the only state used, and without it
 * requests answer false.
 */
#include "engine/vectormaps/red_mapa_mpvf.h"

#include <cmath>
#include <limits>

#include "engine/geo/polilinea_coords.h"
#include "engine/vectormaps/dib_vect.h"
#include "engine/vectormaps/mapa_vectorial.h"

namespace {

// Ends farther than this (metres) from the stretch are added to it.
constexpr double kDistanciaExtremo = 1.0;
// Added to a snap's squared distance before it is compared with the best.
constexpr double kMargenSnap = 1e-5;

}  // namespace

TRedMapaMPVF::TRedMapaMPVF(TMapaVectorialFast* m, bool es_primaria) : TRedMapa(es_primaria), mapa(m) {}

TRedMapaMPVF::~TRedMapaMPVF() = default;

bool TRedMapaMPVF::Get_Link_Geometry(int32_t id_carretera, TPuntoCoord const& desde, TPuntoCoord const& hasta,
                                     TPolilineaCoords& polilinea, int32_t modo) {
  if (mapa == nullptr) return false;
  TPolilineaCoords carretera;
  if (static_cast<uint32_t>(id_carretera) == kCellNoRoad) {
    // The road under the from position: the nearest roads in turn until one can be collected.
    int32_t inicio = -1;
    bool hallada = false;
    // Nothing in the loop changes inicio itself; moving on to another road after a failed
    // collection rests on Next_Nearest_Road. Mode 2 is asked for as 1.
    for (;;) {
      int32_t id = mapa->Next_Nearest_Road(desde, inicio);
      if (id < 0) break;
      if (mapa->Collect_Road(desde, hasta, id, carretera, modo == 2 ? 1 : modo)) {
        id_carretera = id;
        hallada = true;
        break;
      }
    }
    if (!hallada) return false;
    // The caller learns which road it was.
    polilinea.reservado = id_carretera;
  } else if (!mapa->Collect_Road(desde, hasta, id_carretera, carretera, modo)) {
    return false;
  } else if (carretera.puntos.Count() == 0) {
    // Mode 2 without the road.
    polilinea.puntos.Clear(true);
    return true;
  }
  polilinea.atributos = carretera.atributos;
  polilinea.capa = carretera.capa;
  polilinea.nom = carretera.nom;
  // From here the output's old points are gone, even if the stretch search below answers false.
  polilinea.puntos.Clear(true);
  if (modo == 1 || modo == 2) {
    polilinea.Append_Points(carretera);
    return true;
  }
  int32_t i0 = 0, i1 = 0;
  bool invertido = false;
  if (!Nearest_Polyline_Points(carretera, desde, hasta, i0, i1, invertido)) return false;
  TPolilineaCoords tramo;
  tramo.Copy_Range(carretera, i0, i1);
  if (invertido) tramo.Reverse();
  TPolilineaCoords resultado;
  // The count is tested first so an empty stretch is never indexed. With the limit of 1.0, a start
  // 0.6 away adds nothing, while one 5 away becomes an extra first point.
  if (tramo.puntos.Count() == 0 || desde.Distance(tramo.puntos[0], 1) > kDistanciaExtremo)
    resultado.puntos.New_Item() = desde;
  resultado.Append_Points(tramo);
  if (resultado.puntos.Count() == 0 ||
      hasta.Distance(resultado.puntos[resultado.puntos.Count() - 1], 1) > kDistanciaExtremo)
    resultado.puntos.New_Item() = hasta;
  polilinea.Append_Points(resultado);
  return true;
}

bool TRedMapaMPVF::Snap_To_Road(int32_t id_carretera, TPuntoCoord const& desde, TPuntoCoord const& hasta,
                                TPuntoCoord const& posicion, double& distancia2, int32_t& indice, TPuntoCoord& punto) {
  if (mapa == nullptr) return false;
  TPolilineaCoords carretera;
  if (!mapa->Collect_Road(posicion, posicion, id_carretera, carretera, 1) || carretera.puntos.Count() == 0) return false;
  int32_t i0 = 0, i1 = 0;
  bool invertido = false;
  if (!Nearest_Polyline_Points(carretera, desde, hasta, i0, i1, invertido)) return false;
  double d = std::numeric_limits<double>::max(), fraccion = 0;
  TPuntoCoord cerca;
  if (!Nearest_On_Polyline(carretera, i0, i1, posicion, d, cerca, fraccion)) return false;
  d += kMargenSnap;
  // distancia2 carries the best value in and out, margin included: after 4.0 is stored as 4.00001,
  // an equally distant road is refused. On false the three outputs stay untouched.
  if (!(d < distancia2)) return false;
  distancia2 = d;
  // Truncates to the point before the snap: 3.7 gives 3.
  indice = static_cast<int32_t>(fraccion);
  punto = cerca;
  return true;
}
