/*
 * Scales colours on the processor by the dot product of a surface normal and a light's unit
 * direction, and keeps one shared constant light for callers without their own.
 */
#include "engine/gl3d/light3d.h"

#include <cmath>
#include <numbers>

TLight3D::TLight3D() : ambient(0.2), diffuse(1.2) { SetDirection(-std::numbers::pi / 2.0, std::numbers::pi / 4.0); }

void TLight3D::SetDirection(double azimut, double elevacion) {
  direction = vector3D(std::cos(elevacion) * std::cos(azimut), std::cos(elevacion) * std::sin(azimut),
                       std::sin(elevacion));
  direction.Normalize();
}

void TLight3D::Shade(TColorIG& color, vector3D const& normal, bool dos_caras) const {
  double d = vector3D::Dot(normal, direction) * diffuse;
  if (d < 0.0 && dos_caras) d = -d;
  // Default light: a normal facing it gives 0.7 + 0.3 x 0.7 = 0.91, one facing away 0.7 - 0.21 =
  // 0.49.
  double f = ambient + (1.0 - ambient) * d;
  if (f < 0.0) f = 0.0;
  color.MultiplicaPor(static_cast<float>(f));
}

void InitDefaultLight3D(TLight3D& luz) {
  luz.ambient = 0.7;
  luz.diffuse = 0.7;
  luz.SetDirection(0.3, 0.2);
}

TLight3D const& Default_Light3D() {
  // A function-local static is initialised once, safely under threads.
  static TLight3D const luz = [] {
    TLight3D l;
    InitDefaultLight3D(l);
    return l;
  }();
  return luz;
}
