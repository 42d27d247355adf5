#pragma once

#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "tests/support/test_env.h"

namespace quorv_test {

// An X server of its own for one test, with a screen the size of the window, so the window covers
// the whole root window and a screenshot of the root is the window's content. `display` is empty when
// no server could be started.
class ServidorX {
 public:
  ServidorX(int ancho, int alto) {
    for (int n = 90 + getpid() % 300; n < 1000 && display_.empty(); ++n) {
      std::string const socket = "/tmp/.X11-unix/X" + std::to_string(n);
      if (std::filesystem::exists(socket) || std::filesystem::exists("/tmp/.X" + std::to_string(n) + "-lock")) continue;
      std::string const pid = TempDir() + "/xvfb.pid";
      std::string const cmd = "Xvfb :" + std::to_string(n) + " -screen 0 " + std::to_string(ancho) + "x" +
                              std::to_string(alto) + "x24 -nolisten tcp >/dev/null 2>&1 & echo $! > " + pid;
      if (RunCommand(cmd) != 0) return;
      for (int i = 0; i < 100 && !std::filesystem::exists(socket); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
      pid_ = ReadFileBytes(pid);
      if (std::filesystem::exists(socket)) display_ = std::string(":").append(std::to_string(n));
    }
  }
  ~ServidorX() {
    if (!pid_.empty()) RunCommand("kill " + pid_);
  }
  ServidorX(ServidorX const&) = delete;
  ServidorX& operator=(ServidorX const&) = delete;
  std::string const& display() const { return display_; }

 private:
  std::string display_;
  std::string pid_;
};

}  // namespace quorv_test
