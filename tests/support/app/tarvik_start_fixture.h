#pragma once

// A whole start of the program through its entry, headless: the program folder laid in the test's
// folder, a runtime folder of the test's own (no instance lock or window of another run is found), the
// default skin and window settings, and the recording application object of the test double.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "app/shell/program_entry.h"
#include "engine/facade/config.h"
#include "engine/facade/display_power.h"
#include "engine/facade/quorv_gps_engine_interface.h"
#include "tests/facade/arranque_motor.h"
#include "tests/support/app/tarvik_app_double.h"
#include "tests/support/test_env.h"

namespace quorv_test {

class TarvikStartFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    Lay_Program_Folder();
    runtime_ = NewTempSubdir("runtime");
    std::filesystem::permissions(runtime_, std::filesystem::perms::owner_all);
    setenv("XDG_RUNTIME_DIR", runtime_.c_str(), 1);
    TConfig& c = TConfig::Global();
    c.UISkin_Name = "palvetro.qskin";
    c.WindowsMaximizeMode = 2;
    c.WindowsScale = 0.0f;
    c.WindowsForcedWidth = 0;
    c.WindowsForcedHeight = 0;
    c.WindowsForcedPosX = -1;
    c.WindowsForcedPosY = -1;
    TestTarvikFactory::life = &life_;
    TestTarvikFactory::configure = nullptr;
    // Released by the facade's Close: what finds it still held ran before the close.
    TDisplayPower::Global().Hold_Backlight(true);
  }
  void TearDown() override {
    TestTarvikFactory::life = nullptr;
    TestTarvikFactory::configure = nullptr;
    TQuorvGPSEngineInterface::Set_Agreement_For_Testing(0, nullptr);
    TDisplayPower::Global().Hold_Backlight(false);
    unsetenv("XDG_RUNTIME_DIR");
  }
  int Start(char16_t const* line) { return Tarvik_Program_Entry(nullptr, line, &TestTarvikFactory::Make); }

  TarvikLife life_;
  std::string runtime_;
};

}  // namespace quorv_test
