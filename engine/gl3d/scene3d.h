#pragma once

#include "engine/base/export.h"
#include "engine/base/vectores.h"
#include "engine/gl3d/vector2d.h"

class TElementoObj3D;

// One loaded 3D model: the owning, ordered list of its elements and the model-wide values its file
// sets. Used on the painting thread only.
//
// The fields the elements read and write while they are read and drawn; loading, the texture list,
// the definitions and drawing at a position come with the model readers.
class QUORV_API TScene3D : public VectorP<TElementoObj3D> {
 public:
  TScene3D();
  ~TScene3D();
  TScene3D(TScene3D const&) = delete;
  TScene3D& operator=(TScene3D const&) = delete;

  // Fields, in order.
  // The model point placed at the drawing position ("CENTER").
  vector3D origin;
  // The model's own scale ("SCALE"), times the caller's factor.
  double scale = 1.0;
  bool x_orientation_view = false;
  bool z_orientation_view = false;
  // Clear: cones and cylinders show only their 1.05 times wider outline call ("RENDER").
  bool render = true;
  // The geographic entry point of a VRML model, degrees, in the file's order.
  double entry_point[2] = {0.0, 0.0};
  // The translation of the VRML Transform being read.
  vector3D translation;
  // The model line of the element drawn as selected and the point handed to it; -1 none.
  int chosen_line = -1;
  int chosen_point = -1;
  // Push elements read or drawn and not popped yet: reading must bring it back to 0, drawing pops what
  // is left.
  int open_pushes = 0;
};
