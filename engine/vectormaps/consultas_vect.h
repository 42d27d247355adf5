#pragma once

#include <cstdint>

#include "engine/base/export.h"

class TDibVect;

// The direction table of a cell: for every segment from point i - 1 to point i of every feature, byte
// i - 1 holds the compass heading of the segment in degrees / 2 (0 for a segment shorter than 1e-6
// grid units); a reversed feature's headings are turned by 180 degrees. Made on first need and kept
// with the cell; null only when the cell holds no points.
QUORV_API uint8_t const* Direction_Table(TDibVect& celda);

// The compass heading in degrees, 0 to 360, of a segment given in grid units (north up).
QUORV_API double Segment_Heading(double dx, double dy);

// One nearest-feature search in a cell.
struct QUORV_API TBusquedaCercana {
  // The position in the map's projection.
  double x = 0, y = 0;
  // Features after this index are tried.
  int32_t inicio = -1;
  // Projected units; taken whole, below 2 it is 75.
  double radio = 0;
  // Metres per pixel of the view, for the layers' visibility.
  float escala = 1.0f;
  bool solo_carreteras = false;
  // Radians; 0.001 or below: none.
  double rumbo = 0;
  bool puntos = true;

  // The feature found (-1 none), the position along it (segment index plus the fraction on it; 0 for
  // a point), the nearest point in the map's projection and its distance in north-south grid units.
  int32_t feature = -1;
  double a_lo_largo = -1;
  double px = 0, py = 0;
  double distancia = -1;
};

// The feature of the cell nearest the position within the search radius: points are preferred to
// lines unless they lie more than sqrt(10) times as far; with a heading, segments across it count as
// farther. False when nothing lies within the radius.
QUORV_API bool Nearest_Feature_In_Cell(TDibVect& celda, TBusquedaCercana& b);

// How many north-south grid units one east-west grid unit of the cell measures.
QUORV_API double Grid_Aspect(TDibVect const& celda);

// The search radius in the cell's north-south grid units.
QUORV_API double Grid_Radius(TDibVect const& celda, double radio);
