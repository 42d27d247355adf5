#pragma once

#include <cstdint>
#include <vector>

#include "engine/base/export.h"
#include "engine/base/vectores.h"

class TPolilineaCoords;
class TPuntoCoord;
class TVolGPS;
class vector2D;

// The line a reduction thins: a track, or a coordinate polyline when there is no track. Point i is
// track point i (its position) or polyline point i.
class QUORV_API TReduceSource {
 public:
  // Protection on: track points that open a segment or carry attachments are never removed.
  explicit TReduceSource(TVolGPS* track);
  // A polyline has no protected points.
  explicit TReduceSource(TPolilineaCoords* polilinea);

  int32_t Count() const;
  // The position of point i, null outside the points.
  TPuntoCoord const* Coords(int32_t i) const;
  // Protection on, a track, and point i carries segment data or attachments.
  bool Is_Kept(int32_t i) const;
  // Deletes point i, closing the gap. A track point that starts a segment hands the segment boundary
  // (its clear joined bit) on to the point after it, so that the segments stay apart; its segment data
  // goes with it.
  void Remove_Point(int32_t i);
  // Deletes every point whose mark is set (`marcas` has one byte per point), in one pass; the same as
  // Remove_Point on each of them from the highest index down. The number removed.
  int32_t Remove_Points(uint8_t const* marcas);
  // TeModifique of the track or the polyline.
  void Mark_Modified();
  // The element that is reduced, for its lock; null without one.
  TVolGPS* Track() const { return track; }
  TPolilineaCoords* Polyline() const { return polilinea; }

  uint32_t proteccion = 1;
  TVolGPS* track = nullptr;             // not owned
  TPolilineaCoords* polilinea = nullptr;  // not owned; used when there is no track
};

// East and north metres from one position to the next in the UTM zone of the first. Where the UTM
// conversion gives none (a position that is not plausible, such as (0, 0)), the great-circle distance
// and bearing stand in, so such points still weigh by their real spacing; unset positions give (0, 0).
QUORV_API void Reduce_Offset(TPuntoCoord const& desde, TPuntoCoord const& hasta, vector2D& offset);

// How much an inner point shapes the line: the turn it makes and the length of the two segments that
// meet at it.
class QUORV_API TPuntReduce {
 public:
  // An offset part at most this long (metres) gives no direction: noise of a point standing still.
  static constexpr double kSinDireccion = 0.1;

  // The record of inner point i (1 <= i <= count - 2) of the source.
  TPuntReduce(TReduceSource const& fuente, int32_t i);
  // The same from the offsets into and out of the point, already in their zones.
  TPuntReduce(int32_t i, vector2D const& a, vector2D const& b, bool protegido);

  int32_t indice;
  // Radians, 0 (straight on) to pi (turning back).
  float angulo;
  // Metres: the mean of the two segments.
  float largo;
  uint8_t marcado = 0;
  uint8_t protegido;
  TPuntReduce* anterior = nullptr;   // not owned
  TPuntReduce* siguiente = nullptr;  // not owned
};

// Thins a track or polyline to a target number of points while keeping its shape: points sitting on
// their neighbour go first, then, pass after pass, those that turn the line least and those between
// the shortest segments. Each pass removes at most a quarter of the points and never two neighbours;
// the first and the last point always stay.
class QUORV_API TPointReducer {
 public:
  static constexpr int32_t kCapacidad = 3000;
  static constexpr int32_t kPaso = 3000;
  // Points nearer than this to the point before them (metres) go before any pass.
  static constexpr double kDistanciaMinima = 0.2;

  explicit TPointReducer(TReduceSource const& fuente);
  TPointReducer(TPointReducer const&) = delete;
  TPointReducer& operator=(TPointReducer const&) = delete;

  // Reduces the source to n points, holding the track's (or polyline's) write lock throughout. False,
  // with only the close points gone, for n below 3 or above the points left after them, and for fewer
  // than 3 points. More protected points than n switch protection off. A track that lost points is
  // marked modified, its signature renewed when its own and dropped when foreign, and its statistics
  // recomputed.
  bool Reduce(int32_t n);

  // One record per inner point, in index order, each linked to its neighbours.
  void Build_List();
  // Marks up to min(count / 4, count - n) unprotected records, from the end of the current order
  // backwards, never two neighbours, and never a point whose removal would leave its neighbours closer
  // than kDistanciaMinima (the line doubling back on itself); the number marked.
  int32_t Mark_Weakest(int32_t n);
  // The orders of a pass, largest key first; equal keys keep index order (the record met first stays
  // in front). Stable n log n sorts: a reduction of 10^5 points stays within seconds.
  void Order_By_Angle();
  void Order_By_Length();
  // Removes the points of the marked records (as from the highest index down), and the records with
  // them; the number removed.
  int32_t Remove_Marked();

  TReduceSource fuente;
  VectorP<TPuntReduce> registros{kCapacidad, kPaso, true};

 private:
  // Points i - 1 and i + 1 are nearer than kDistanciaMinima.
  bool Vecinos_Juntos(int32_t i) const;

  // The current order of the records, not owned. A scratch table of the implementation: the records
  // themselves stay in index order, which removal reads.
  std::vector<TPuntReduce*> orden_;
};
