#pragma once

// A test fixture that gives SDL an X server of its own (Xvfb) for the test's time, and gives back the
// display and the video driver the process had afterwards.

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "tests/support/servidor_x.h"
#include "tests/support/test_env.h"

namespace quorv_test {

class PantallaX : public ::testing::Test {
 protected:
  void SetUp() override {
    for (char const* tool : herramientas_) ASSERT_TRUE(quorv_test::HavePeer(tool));
    servidor_ = std::make_unique<quorv_test::ServidorX>(640, 480);
    ASSERT_FALSE(servidor_->display().empty()) << "Xvfb did not start";
    char const* v = std::getenv("SDL_VIDEODRIVER");
    driver_ = v != nullptr ? v : "";
    char const* d = std::getenv("DISPLAY");
    display_ = d != nullptr ? d : "";
    setenv("SDL_VIDEODRIVER", "x11", 1);
    setenv("DISPLAY", servidor_->display().c_str(), 1);
    // No session bus for SDL's input-method support to reach (and leak in).
    setenv("DBUS_SESSION_BUS_ADDRESS", "disabled:", 1);
  }
  void TearDown() override {
    setenv("SDL_VIDEODRIVER", driver_.c_str(), 1);
    if (display_.empty()) {
      unsetenv("DISPLAY");
    } else {
      setenv("DISPLAY", display_.c_str(), 1);
    }
    unsetenv("DBUS_SESSION_BUS_ADDRESS");
    servidor_.reset();
  }
  // A command line run against the test's X server.
  std::string Tool(std::string const& args) const { return "DISPLAY=" + servidor_->display() + " " + args; }

  // The peers the tests run; each must be installed, or the test fails naming it.
  std::vector<char const*> herramientas_ = {"Xvfb", "xclip"};
  std::unique_ptr<quorv_test::ServidorX> servidor_;
  std::string driver_, display_;
};

}  // namespace quorv_test
