/*
 * Answers display escapes from one process-wide power state, or hands them to a replacement driver
 * when one is set. ExtEscape loads the driver pointer once per call and forwards everything but
 * the device context. The built-in driver checks the record first, then stores or loads the atomic
 * state, so calls from several threads need no lock.
 */
#include "platform/display_power.h"

#include <atomic>
#include <cstdint>
#include <cstring>

namespace plat {

namespace {

std::atomic<DisplayEscapeDriver> g_driver{nullptr};
std::atomic<uint32_t> g_estado{VideoPowerOn};

// The record states its own length in its first four bytes: that must equal the structure's size,
// while `size` may be larger. memcpy does the reading because the caller's buffer need not be
// aligned.
bool Registro_Valido(int size, void const* record) {
  if (record == nullptr || size < static_cast<int>(sizeof(VIDEO_POWER_MANAGEMENT))) return false;
  uint32_t longitud = 0;
  std::memcpy(&longitud, record, sizeof(longitud));
  return longitud == sizeof(VIDEO_POWER_MANAGEMENT);
}

int Driver_Linux(int escape, int input_size, void const* input, int output_size, void* output) {
  switch (escape) {
    case QUERYESCSUPPORT: {
      if (input == nullptr || input_size < static_cast<int>(sizeof(int32_t))) return 0;
      int32_t pedido = 0;
      std::memcpy(&pedido, input, sizeof(pedido));
      return pedido == SETPOWERMANAGEMENT || pedido == GETPOWERMANAGEMENT ? 1 : 0;
    }
    case SETPOWERMANAGEMENT: {
      if (!Registro_Valido(input_size, input)) return -1;
      VIDEO_POWER_MANAGEMENT r;
      std::memcpy(&r, input, sizeof(r));
      g_estado.store(r.PowerState);
      return 1;
    }
    case GETPOWERMANAGEMENT: {
      if (output == nullptr || output_size < static_cast<int>(sizeof(VIDEO_POWER_MANAGEMENT))) return -1;
      VIDEO_POWER_MANAGEMENT r{sizeof(VIDEO_POWER_MANAGEMENT), 1, g_estado.load()};
      std::memcpy(output, &r, sizeof(r));
      return 1;
    }
    default:
      return 0;
  }
}

}  // namespace

int ExtEscape(HDC, int escape, int input_size, void const* input, int output_size, void* output) {
  DisplayEscapeDriver driver = g_driver.load();
  if (driver != nullptr) return driver(escape, input_size, input, output_size, output);
  return Driver_Linux(escape, input_size, input, output_size, output);
}

void SetDisplayEscapeDriverForTesting(DisplayEscapeDriver driver) { g_driver.store(driver); }

}  // namespace plat
