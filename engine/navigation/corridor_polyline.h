#pragma once

#include <cstdint>
#include <memory>

#include "engine/base/export.h"
#include "engine/base/vectores.h"
#include "engine/geo/polilinea_coords.h"
#include "engine/navigation/corridor_grid.h"

class TRuta;
class TRutaOnRoad;

// The positions of a route's waypoints, each followed by its on-road shape.
QUORV_API void RouteToPolyline(TRuta const& ruta, TPolilineaCoords& polilinea);
// The route made from a polyline: "Start" at its first point and "End" at its last, the shape on the
// first stretch. An empty polyline gives the straight piece between the two ends given.
QUORV_API void PolylineToRouteStartEnd(TRuta& ruta, TPolilineaCoords const& polilinea, TPuntoCoord const& inicio,
                                       TPuntoCoord const& fin);

// An old route's points with one box per stretch, whose width grows with the stretch's length, its
// detour over the straight line and the changes of road level along the old route.
class QUORV_API TCorridorPolyline : public TPolilineaCoords {
 public:
  static constexpr double kUnidadesPorGrado = 5965232.355555556;

  // Nothing but the points when the route has fewer than 2.
  TCorridorPolyline(TRuta const& antigua, double margen);
  // Points, on-road levels and lengths given directly.
  TCorridorPolyline(TPolilineaCoords const& puntos_, TRutaOnRoad const* datos, double margen);
  ~TCorridorPolyline() override;

  void Build_Boxes(double margen, bool ancho, TRutaOnRoad const* datos);
  // Draws the boxes by level (6, 0, 1, 2, 3, then the end zones at 4); the grid's memory size.
  int64_t Draw(TCorridorGrid& rejilla) const;
  // The level a box is drawn at: its table value, the end zones 4 (6 stays 6).
  int32_t Box_Level(int32_t i) const;

  VectorQ<TRectCaja> cajas;
  // One road level per point, null without on-road data.
  std::unique_ptr<int8_t[]> niveles;
  // The on-road data the route had, for the wide rebuild; not owned.
  TRutaOnRoad const* datos_ruta = nullptr;

 private:
  void Toma_Niveles(TRutaOnRoad const* datos);
};
