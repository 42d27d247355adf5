#include "platform/message_beep.h"

#include <atomic>

namespace plat {

namespace {

std::atomic<void (*)(uint32_t)> g_manejador{nullptr};

}  // namespace

void MessageBeep(uint32_t type) {
  void (*manejador)(uint32_t) = g_manejador.load(std::memory_order_acquire);
  if (manejador != nullptr) manejador(type);
}

void Set_Beep_Handler(void (*handler)(uint32_t type)) { g_manejador.store(handler, std::memory_order_release); }

}  // namespace plat
