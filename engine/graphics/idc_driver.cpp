/*
 * Holds one process-wide release hook, loaded once per call so the null test and call agree.
 */
#include "engine/graphics/idc_driver.h"

#include <atomic>

namespace {

std::atomic<void (*)()> g_liberar_texturas{nullptr};

}  // namespace

void Set_Release_All_Textures(void (*liberar)()) { g_liberar_texturas.store(liberar); }

void ReleaseAllTextures() {
  void (*liberar)() = g_liberar_texturas.load();
  if (liberar != nullptr) liberar();
}
