/*
 * Passes a raster fault to the receiver, if one is installed, and then to the element-change hook;
 * the atomic pointer lets threads report during an exchange.
 */
#include "engine/maps/raster/informe_raster.h"

#include <atomic>

#include "engine/elements/elemento_gps.h"

namespace {

std::atomic<void (*)(int32_t, char const*)> g_receptor{nullptr};

}  // namespace

void Report_Raster_Error(int32_t codigo, char const* texto) {
  if (auto receptor = g_receptor.load(); receptor != nullptr) receptor(codigo, texto);
  Notify_Element_Change(nullptr, codigo, 1);
}

void Set_Raster_Report_Receiver(void (*receptor)(int32_t, char const*)) { g_receptor.store(receptor); }
