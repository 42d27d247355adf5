#pragma once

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

  // Draws the cross-hair at its coordinate; the inactive cursor draws nothing.
  virtual void Draw(IDCcoord& dc);

  bool activo = false;
  TPuntoCoord coordenada;
};
