#pragma once

#include <cstdint>

#include "engine/base/export.h"
#include "engine/base/vectores.h"
#include "engine/elements/campos.h"

class TPolilineaCoords;

// One point of a route on the road network: the road node reached and the road link that leaves it
// towards the next point, with its length, speed and time.
//
// A point owns its arrow polyline. Packed storage copies whole records when it unpacks and moves them
// back when it shrinks, so a copy takes its own copy of the arrow and `Move_From` hands the arrow over:
// every arrow has exactly one owner whatever the storage does.
struct QUORV_API TPuntRutaOnRoad {
  TPuntRutaOnRoad() = default;
  TPuntRutaOnRoad(TPuntRutaOnRoad const& otro);
  TPuntRutaOnRoad& operator=(TPuntRutaOnRoad const& otro);
  ~TPuntRutaOnRoad();

  // Takes every field of `otro` and its arrow; `otro` is left without one.
  void Move_From(TPuntRutaOnRoad& otro);
  // Exchanges every field, the arrows included.
  void Swap(TPuntRutaOnRoad& otro);
  // The arrow (ownership passes); null drops it.
  void Set_Arrow(TPolilineaCoords* arrow);

  // The road node, as the route search packs it (two 16-bit parts).
  int32_t nodo = -1;
  // Spare: -1 until the route search's post-processing writes the node before.
  int32_t nodo_previo = -1;
  // The link from this point's node to the next point's node; -1 at the last point.
  int32_t carretera = -1;
  // The link that arrives at this point's node, as detailing found it for the stretch before (-1 none
  // found): joining that stretch into an earlier one leaves the earlier point's link in place of it.
  // kSinDetallar until that stretch is detailed.
  static constexpr int32_t kSinDetallar = -2;
  int32_t carretera_previa = kSinDetallar;
  // Metres along that link (0 at the last point).
  float longitud = 0.0f;
  // Metres per second, at least 1.
  float velocidad = 1.0f;
  // Seconds: length / speed.
  float tiempo = 0.0f;
  // The link's class as the road network gives it.
  uint8_t nivel = 0;
  // A value the route search passes through (-1 from the search).
  int32_t extra = -1;
  // Above 20 m/s.
  uint8_t rapido = 0;
  // The direction arrows drawn along the link; owned, null by default.
  TPolilineaCoords* flecha = nullptr;
  // Set: the painter draws the arrow with drawing value 25 instead of 0.
  uint8_t flag = 1;
};

// The on-road data of a route calculated on the road networks: point i belongs to the leg from
// waypoint i to waypoint i+1. Also the progress of the background detailing and the figures the
// calculation leaves.
class QUORV_API TRutaOnRoad {
 public:
  static constexpr float kVelocidadMinima = 1.0f;
  static constexpr float kVelocidadRapida = 20.0f;
  // Memory_Size counts the 32-bit records of the stored format, not this build's layout.
  static constexpr int32_t kBytesCabecera = 96;
  static constexpr int32_t kBytesPunto = 44;
  static constexpr int32_t kBytesSlot = 4;

  TRutaOnRoad() = default;
  TRutaOnRoad(TRutaOnRoad const&) = delete;
  TRutaOnRoad& operator=(TRutaOnRoad const&) = delete;
  ~TRutaOnRoad() = default;

  // Appends a point: the link `carretera` leaving node `nodo`, `longitud` metres at `velocidad` m/s
  // (raised to 1; not a number counts as 1), of class `nivel`.
  void Add_Point(int32_t nodo, int32_t carretera, float longitud, float velocidad, uint8_t nivel, int32_t extra);
  // The search appends from the destination back and gives each point the link that arrives at it:
  // this puts the points in travel order with the link that leaves each one.
  void Shift_Links();
  // No point and nothing detailed.
  void Clear_Points();
  // Point i takes neighbour j = i + 1 in (lengths and times added, the larger class, j's fast flag)
  // and j's slot closes. False, and nothing changes, unless both points exist and are neighbours.
  bool Merge_Points(int32_t i, int32_t j);
  // Takes point i out; the storage becomes a pointer table. With `cerrar` the later points move down,
  // otherwise the slot stays empty (trailing empty slots are trimmed). A point not deleted is handed
  // to the caller; otherwise, or for an index outside, null.
  TPuntRutaOnRoad* Remove_Point(int32_t i, bool cerrar, bool borrar);
  // False when either point is missing.
  bool Swap_Points(int32_t i, int32_t j);
  // Empty slots are reversed with the points.
  void Reverse();
  // Nothing while the capacity is the count; otherwise the points move into one packed block or into
  // a pointer table without empty slots.
  void Shrink(bool empaquetado);
  void Compact() { Shrink(true); }
  // Seconds.
  double Total_Time() const;
  int32_t Memory_Size() const;
  // Fields 108 and 1209-1221, as value and text; false for any other.
  bool Field_Value(TEnumCampo campo, TValCampo& valor) const;

  int32_t Count() const { return puntos.Count(); }
  bool Exists(int32_t i) const { return puntos.Exists(i); }
  TPuntRutaOnRoad* Point(int32_t i) { return puntos.Exists(i) ? &puntos[i] : nullptr; }
  TPuntRutaOnRoad const* Point(int32_t i) const { return puntos.Exists(i) ? &puntos[i] : nullptr; }

  VectorQ<TPuntRutaOnRoad> puntos;
  // The first stretch not detailed yet: the detailing thread details from here on and advances it.
  int32_t Detailed_Up_To = 0;
  // Written by the route painter.
  int32_t Last_Drawn = -1;
  // Kept for the stored layout; nothing here reads it.
  double Reservado = -1.0;
  // Seconds (milliseconds x 0.001), as the calculation leaves them. Fields:
  //   [2] 1209 the whole calculation,       [1] 1210 the main-road route,
  //   [0] 1211 the engine's local search,   [4] 1214 the local search itself,
  //   [3] 1215 up to the local search,      [5] 1216 the path's post-processing,
  //   [7] 1217 the waypoints of the result, [6] 1218 the detailing of the legs.
  float Tiempos[8] = {};
  // Counts: 1212 attempts, 1213 further passes, 1220 most branches open at once, 1221 nodes visited.
  int32_t Intentos = 0;
  int32_t Mas_Pasadas = 0;
  int32_t Max_Ramas = 0;
  int32_t Nodos_Visitados = 0;
  // The lowest penalty code on the path (0, or -4 to -2 for a penalised link near the goal); field
  // 1219, text only.
  int32_t Penalizacion = 0;

 private:
  // A pointer table with the points of `puntos` moved in, slot for slot (`invertido`: last first).
  void Rebuild_Table(bool invertido);
};
