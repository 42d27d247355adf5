#include "engine/graphics/idc_driver.h"

#include <memory>
#include <new>

void IDCDriver::DrawFloatArray(float const* xyz, int n, int mode) {
  if (xyz == nullptr || n < 2 || (mode != kLineStrip && mode != kTriangleFan)) return;
  std::unique_ptr<vector3D[]> const v(new (std::nothrow) vector3D[static_cast<size_t>(n)]);
  if (!v) return;
  for (int i = 0; i < n; ++i) v[i] = vector3D(xyz[3 * i], xyz[3 * i + 1], xyz[3 * i + 2]);
  if (mode == kLineStrip) {
    DrawPolyline3D(v.get(), n);
  } else if (n >= 3) {
    DrawPolygon3D(v.get(), n, 0);
  }
}
