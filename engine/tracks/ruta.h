#pragma once

#include <cstdint>
#include <memory>

#include "engine/base/export.h"
#include "engine/tracks/ruta_on_road.h"
#include "engine/tracks/track_ruta_base.h"

// A route element (type 1): its waypoints in order and, for a route calculated on the road
// networks, its on-road data.
class QUORV_API TRuta : public TTrackRutaBase {
 public:
  explicit TRuta(TElementoGPS* padre);
  TRuta(TRuta const&) = delete;
  TRuta& operator=(TRuta const&) = delete;
  ~TRuta() override;

  // No waypoint and no on-road data.
  void Vacia() override;
  // The waypoints move to the other datum.
  void Cambia_Datums_Todo(int32_t datum_desde, int32_t datum_hacia) override;

  // The times of the first and the last waypoint; the zero time without waypoints.
  TTempsUTC Start_Time() override;
  TTempsUTC End_Time() override;
  // Through the road leg that leaves waypoint i; false for a waypoint without one.
  bool Nearest_Point(int32_t i, TPuntoCoord const& posicion, TVectorHitQuery& consulta) override;
  // The waypoints from primero to ultimo (negative: from the first, to the last) and their legs.
  bool Extend_Range(TRectCoord& rect, int32_t primero, int32_t ultimo) override;

  // Takes the on-road data (ownership passes); null drops it.
  void Set_On_Road(TRutaOnRoad* datos);
  TRutaOnRoad* On_Road() const { return on_road_.get(); }

  // The route is to follow roads along a fixed path rather than be searched.
  uint8_t Fixed_Path = 0;

 private:
  std::unique_ptr<TRutaOnRoad> on_road_;
};
