#pragma once

// A message target kept as a window keeps its queue: posts wait until the test takes them, so that
// Post_Once can ask whether a message of that number is still waiting.

#include <cstdint>
#include <deque>
#include <mutex>
#include <vector>

#include "engine/gps/protocolo.h"

namespace quorv_test {

struct MensajeGPS {
  uint32_t message;
  WPARAM w_param;
  LPARAM l_param;
};

class EventoGPSDoble : public TEventoGPS {
 public:
  void Post(uint32_t message, WPARAM w_param, LPARAM l_param) override {
    std::lock_guard<std::mutex> lock(mutex_);
    cola_.push_back({message, w_param, l_param});
  }
  void Post_Once(uint32_t message, WPARAM w_param, LPARAM l_param) override {
    std::lock_guard<std::mutex> lock(mutex_);
    for (MensajeGPS const& m : cola_) {
      if (m.message == message) return;
    }
    cola_.push_back({message, w_param, l_param});
  }
  // Takes every waiting message, oldest first.
  std::vector<MensajeGPS> Take_All() {
    std::lock_guard<std::mutex> lock(mutex_);
    std::vector<MensajeGPS> todos(cola_.begin(), cola_.end());
    cola_.clear();
    return todos;
  }

 private:
  std::mutex mutex_;
  std::deque<MensajeGPS> cola_;
};

}  // namespace quorv_test
