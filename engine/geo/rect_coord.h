#pragma once

#include <cstdint>

#include "engine/base/export.h"
#include "engine/geo/punto_coord.h"

class TRectIGd;

// Rectangles of positions. None handles the 180-degree meridian: a rectangle runs from its smaller to
// its larger x, and longitudes compare as plain numbers.

// A rectangle in degrees of four floats, for quick visibility and clipping tests; all four -1000 is
// the empty one.
struct QUORV_API TRectGrados {
  float lon_min = -1000.0f;
  float lat_min = -1000.0f;
  float lon_max = -1000.0f;
  float lat_max = -1000.0f;
};

QUORV_API void RectGrados_Clear(TRectGrados& r);
// Strictly inside the rectangle grown by the margin (degrees), compared in float.
QUORV_API bool RectGrados_Contains(TRectGrados const& r, TPuntoCoord const& p, float margen);
// False when both points lie beyond one side; otherwise the segment may cross the rectangle.
QUORV_API bool RectGrados_Segment_Test(TRectGrados const& r, TPuntoCoord const& a, TPuntoCoord const& b);

// An integer rectangle in compact-point units: the extent of polylines, tested without conversions.
// Empty: both latitudes 2147483647, longitudes 0; it contains and meets nothing.
class QUORV_API TRectCoordInt {
 public:
  TRectCoordInt() { Clear(); }

  void Clear() {
    lon_min = 0;
    lat_min = TPuntoCoord::kLatNoRellenado;
    lon_max = 0;
    lat_max = TPuntoCoord::kLatNoRellenado;
  }
  bool Is_Empty() const;
  // Each value times 2^31/360, truncated; the empty float rectangle gives the empty one and values
  // beyond the compact range are held at its ends.
  void Set_From_Grados(TRectGrados const& r);
  // An unset point changes nothing.
  void Extend(TPuntoCoord const& p);
  // Strictly inside (the boundary excluded).
  bool Contains(TPuntoCoord const& p) const;
  bool Contains_With_Margin(TPuntoCoord const& p, int32_t margen) const;
  // Touching rectangles intersect.
  bool Intersects(TRectCoordInt const& otro) const;
  // The means of the limits as raw words (the altitude is left alone); false when empty.
  bool Center(TPuntoCoord& p) const;
  void Min_Corner(TPuntoCoord& p) const { p.Set_Raw(lon_min, lat_min); }
  void Max_Corner(TPuntoCoord& p) const { p.Set_Raw(lon_max, lat_max); }

  int32_t lon_min;
  int32_t lat_min;
  int32_t lon_max;
  int32_t lat_max;
};

// Two extended corners that keep the kind of their coordinates (geographic, UTM with zones, or a
// projection) and a valid flag. Built by extension or normalised, corner 1 holds the minima (west,
// south, lowest altitude) and corner 2 the maxima. UTM northings of both hemispheres are compared on
// one scale across the equator.
class QUORV_API TRectCoord {
 public:
  TRectCoord() : valido(false) {}
  // Geographic corners from the two points, each clamped, not reordered; valid.
  TRectCoord(TPuntoCoord const& a, TPuntoCoord const& b);

  void Clear() { valido = false; }
  bool Is_Valid() const { return valido; }

  // Grows to include the point; with a margin of 0.1 m or more the corners become UTM and grow by the
  // margin. With `comprueba` an implausible point is refused (false, nothing changes) and the corners
  // are clamped afterwards.
  bool Extend(TPuntoCoord const& p, double margen = 0, bool comprueba = true);
  bool Extend(TPuntoCoordE const& p, double margen = 0, bool comprueba = true);
  // Extends by the other's corners when it is valid; its valid flag.
  bool Extend_By_Rect(TRectCoord const& otro);
  // False for an empty integer rectangle.
  bool Extend_By_RectInt(TRectCoordInt const& r);
  // The boundary included.
  bool Contains(TPuntoCoord const& p) const;
  // Touching rectangles intersect.
  bool Intersects(TRectCoord const& otro) const;
  void Normalize();
  // Every side moves out by the metres (on a sphere of 6 300 000 m for corners in degrees).
  void Inflate(float metros);

  bool Center(TPuntoCoord& c) const;
  // The mean of the north-west and south-east corners' angles (altitude 0).
  void Center_Fast(TPuntoCoord& c) const;
  // -1 when not valid or a corner cannot be converted.
  double Width_Metres() const;
  // 0 when not valid, -1 when a corner cannot be converted.
  double Height_Metres() const;
  double Max_Side_Metres() const;
  // Valid and both sides below 50 m.
  bool Is_Small() const;
  // Geographic, or with corners three or more zones apart: measured and centred in degrees.
  bool Is_Wide() const;

  // Left <= right, top >= bottom.
  void Get_Bounds(TRectIGd& r) const;
  void Get_Float_Bounds(TRectGrados& r) const;
  // Corner 1, (corner 2 x, corner 1 y), corner 2, (corner 1 x, corner 2 y).
  void Corners(TPuntoCoord esquinas[4]) const;
  TPuntoCoord Corner_SW() const;
  TPuntoCoord Corner_NE() const;
  TPuntoCoord Corner_NW() const;
  TPuntoCoord Corner_SE() const;
  float Altitude_Span() const;
  float Altitude_Range() const { return Altitude_Span(); }
  // The per-corner test it stands for never holds.
  bool Corner_Test() const { return false; }
  // Both corners in degrees, limited to the range; false when a corner cannot be taken to degrees.
  bool Clamp_Latitudes(double minimo, double maximo);
  bool Clamp_Longitudes(double minimo, double maximo);

  // Corners given in WGS 84 degrees, held in the current datum; valid.
  void Set_From_WGS84(double lon1, double lat1, double lon2, double lat2);
  // The corners in WGS 84 degrees; all 0 when not valid.
  void Get_WGS84(double& lon1, double& lat1, double& lon2, double& lat2) const;
  // Left = longitude 1, right = longitude 2, top = latitude 2, bottom = latitude 1.
  void Get_Box_WGS84(TRectIGd& r) const;

  TPuntoCoordE esquina1;
  TPuntoCoordE esquina2;
  bool valido;

 private:
  // x of a corner from the chosen point, its zone and band following for UTM.
  static void Toma_X(TPuntoCoordE& esquina, TPuntoCoordE const& elegido);
  void Clamp_Esquinas();
};
