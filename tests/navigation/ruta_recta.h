#pragma once

#include <memory>
#include <vector>

#include "engine/elements/baliza.h"
#include "engine/geo/polilinea_coords.h"
#include "engine/navigation/detailing_passes.h"
#include "engine/tracks/ruta.h"
#include "tests/navigation/movil_prueba.h"

namespace movil_prueba {

inline TPuntoCoord Coord(Lugar const& l) {
  TPuntoCoord p;
  p.Set_Grados(TPuntoGrados(l.lon, l.lat, 0.0));
  return p;
}

// Leg `k` of a line cut into legs of `por_tramo` steps: its points, measured.
inline TPolilineaCoords* Tramo(std::vector<Lugar> const& l, int k, int por_tramo) {
  auto* t = new TPolilineaCoords();
  for (int j = 0; j <= por_tramo; ++j) t->puntos.New_Item() = Coord(l[k * por_tramo + j]);
  t->Update_Extent();
  t->Compute_Length();
  return t;
}

// The line as a route of `tramos` legs: a waypoint every `por_tramo` points (turn manoeuvres, the
// last one the goal) and each leg's points as its segment.
inline std::unique_ptr<TRuta> Ruta_Recta(std::vector<Lugar> const& l, int tramos, int por_tramo) {
  auto r = std::make_unique<TRuta>(nullptr);
  for (int k = 0; k <= tramos; ++k) {
    auto* b = new TBaliza(r.get());
    b->posicion = Coord(l[k * por_tramo]);
    Set_Manoeuvre_Code(*b, k == tramos ? 402 : 201);
    r->Insert_Waypoint(b, -1, false);
  }
  for (int k = 0; k < tramos; ++k) r->Set_Segment(Tramo(l, k, por_tramo), k, false);
  return r;
}

}  // namespace movil_prueba
