#include "engine/graphics/idc_driver.h"

#include <atomic>
#include <memory>
#include <new>

namespace {

std::atomic<void (*)()> g_liberar_texturas{nullptr};

}  // namespace

void Set_Release_All_Textures(void (*liberar)()) { g_liberar_texturas.store(liberar); }

void ReleaseAllTextures() {
  void (*liberar)() = g_liberar_texturas.load();
  if (liberar != nullptr) liberar();
}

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
