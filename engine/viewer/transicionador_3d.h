#pragma once

#include "engine/base/export.h"
#include "engine/elements/elemento_gps.h"

// The element that flies the camera from its place to another element's (when the view starts
// following an object or switches between 2D and 3D). While it flies it drives the view. It belongs
// to no collection.
class QUORV_API TTransicionador3D : public TElementoGPS {
 public:
  TTransicionador3D() : TElementoGPS(TipoObj_Generico, nullptr) {}
  TTransicionador3D(TTransicionador3D const&) = delete;
  TTransicionador3D& operator=(TTransicionador3D const&) = delete;
  ~TTransicionador3D() override = default;

  // The flight's speed; 0 while it does not fly.
  float velocidad = 0.0f;
};
