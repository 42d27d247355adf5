#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <future>
#include <string>
#include <utility>

namespace quorv_test {

// Runs `operacion` on its own thread and answers whether it ended within a few seconds without help.
// An operation that is stuck on the named pipe `tubo` (waiting for the other end to open, or for data)
// is then freed by opening that other end, so that a failing test still ends.
template <class F>
bool TerminaSinBloquear(const std::string& tubo, F operacion) {
  auto futuro = std::async(std::launch::async, std::move(operacion));
  if (futuro.wait_for(std::chrono::seconds(5)) == std::future_status::ready) {
    futuro.get();
    return true;
  }
  while (futuro.wait_for(std::chrono::milliseconds(50)) != std::future_status::ready) {
    // O_RDWR never waits on Linux; closing it gives the stuck reader its end of data.
    int fd = open(tubo.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
    if (fd >= 0) {
      usleep(10000);
      close(fd);
    }
  }
  futuro.get();
  return false;
}

}  // namespace quorv_test
