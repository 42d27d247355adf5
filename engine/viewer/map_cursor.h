#pragma once

#include <cstdint>

#include "engine/base/export.h"
#include "engine/geo/punto_coord.h"

class IDCcoord;

// The cross-hair cursor that the arrow keys move over the map, so that objects can be picked without
// a stylus. While it is active its coordinate stands for the selected position.
class QUORV_API TMapCursor {
 public:
  TMapCursor() = default;
  TMapCursor(TMapCursor const&) = delete;
  TMapCursor& operator=(TMapCursor const&) = delete;
  virtual ~TMapCursor() = default;

  // At the centre of the client rectangle; active when that pixel has a coordinate.
  void Center(IDCcoord& dc);
  // One pixel along the arrow key (37 left, 38 up, 39 right, 40 down); other keys answer false.
  bool Move_Key(int32_t tecla, IDCcoord& dc);
  // Draws the cross-hair at its pixel; the inactive cursor draws nothing.
  virtual void Draw(IDCcoord& dc);

  // ---- Fields, in order ----
  bool activo = false;
  TPuntoCoord coordenada;
  int32_t pixel_x = 0;
  int32_t pixel_y = 0;
};
