#pragma once

#include "engine/base/export.h"
#include "engine/geo/proyeccion.h"
#include "engine/geo/rect_coord.h"
#include "engine/graphics/rect_ig.h"

// A coordinate rectangle together with its bounds in a projection, as maps and layers report their
// extent to a view that works in projected coordinates.
class QUORV_API TRectCoordProy {
 public:
  TRectCoord rect;
  TRectIGd proyectado;
  TProyeccion proyeccion;
};
