#include "platform/message_beep.h"

#include <atomic>
#include <cmath>
#include <thread>
#include <vector>

#include "platform/audio_out.h"

namespace plat {

namespace {

std::atomic<void (*)(uint32_t)> g_manejador{nullptr};
// One beep at a time: a beep asked for while one sounds adds nothing.
std::atomic<bool> g_sonando{false};

// 120 ms of 880 Hz at 22050 Hz with short fades, so that the tone does not click.
// Never destroyed: a tone still playing on its detached thread while the program ends reads it.
std::vector<int16_t> const& Tono() {
  static std::vector<int16_t> const* const tono = new std::vector<int16_t>([] {
    constexpr int kRate = 22050;
    constexpr int kCount = kRate * 120 / 1000;
    constexpr int kFade = kRate * 5 / 1000;
    std::vector<int16_t> t(kCount);
    for (int i = 0; i < kCount; ++i) {
      double amp = 12000.0;
      if (i < kFade) amp *= static_cast<double>(i) / kFade;
      if (kCount - i < kFade) amp *= static_cast<double>(kCount - i) / kFade;
      t[static_cast<size_t>(i)] = static_cast<int16_t>(amp * std::sin(2.0 * M_PI * 880.0 * i / kRate));
    }
    return t;
  }());
  return *tono;
}

}  // namespace

void MessageBeep(uint32_t type) {
  void (*manejador)(uint32_t) = g_manejador.load(std::memory_order_acquire);
  if (manejador != nullptr) {
    manejador(type);
    return;
  }
  // The system's beep does not hold its caller; the tone plays on a thread of its own.
  if (g_sonando.exchange(true)) return;
  std::vector<int16_t> const& tono = Tono();
  try {
    std::thread([&tono] {
      PlayPcm16(tono.data(), tono.size(), 22050);
      g_sonando.store(false);
    }).detach();
  } catch (...) {
    g_sonando.store(false);
  }
}

void Set_Beep_Handler(void (*handler)(uint32_t type)) { g_manejador.store(handler, std::memory_order_release); }

}  // namespace plat
