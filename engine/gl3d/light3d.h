#pragma once

#include "engine/base/color_ig.h"
#include "engine/base/export.h"
#include "engine/gl3d/vector2d.h"

// A directional light for shading on the processor: a colour is darkened or kept by the angle between
// a surface normal and the light's unit direction before it is drawn.
class QUORV_API TLight3D {
 public:
  // Ambient 0.2, diffuse 1.2, the direction at azimuth -90 degrees and elevation 45 degrees.
  TLight3D();

  // Direction (cos e cos a, cos e sin a, sin e), normalised; angles in radians.
  void SetDirection(double azimut, double elevacion);

  // d = (normal . direction) x diffuse, reversed on a two-sided surface facing away; the colour's
  // channels are multiplied by ambient + (1 - ambient) x d (0 when negative), each kept within 255.
  // Alpha is kept.
  void Shade(TColorIG& color, vector3D const& normal, bool dos_caras) const;

  double ambient;
  double diffuse;
  vector3D direction;
};

// Ambient 0.7, diffuse 0.7, azimuth 0.3 rad, elevation 0.2 rad.
QUORV_API void InitDefaultLight3D(TLight3D& luz);

// The system's default light of the 3D models and the cell shading, set up by InitDefaultLight3D on
// first use.
QUORV_API TLight3D const& Default_Light3D();
