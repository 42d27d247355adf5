#pragma once

// The start-up harness: a program folder laid in the test process's temporary folder, a surface window
// on SDL's offscreen driver, and the application's order of start-up and shutdown.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "engine/facade/quorv_gps_engine_interface.h"
#include "platform/window_surface.h"
#include "tests/support/test_env.h"

namespace quorv_test {

// Lays the data the engine reads at start-up and the libraries it loads into the program folder
// (TempDir, which QUORV_PROGRAM_DIR and QUORV_CONFIG_DIR name).
inline void Lay_Program_Folder() {
  namespace fs = std::filesystem;
  fs::path const destino = TempDir();
  fs::path const datos = QUORV_DATA_SOURCE_DIR;
  for (char const* f : {"datumsb.dat", "idioma.def", "timezones.dat"}) {
    fs::copy_file(datos / f, destino / f, fs::copy_options::overwrite_existing);
  }
  for (char const* d : {"projections", "symbols"}) {
    fs::copy(datos / d, destino / d, fs::copy_options::recursive | fs::copy_options::overwrite_existing);
  }
  fs::path const bin = QUORV_BIN_DIR;
  for (char const* f : {"QuorvPlugIn_PNG.so", "QuorvHAL.so", "QuorvResources.so"}) {
    fs::copy_file(bin / f, destino / f, fs::copy_options::overwrite_existing);
  }
}

// The engine log's text (wherever the log's rule placed it under TempDir).
inline std::string Engine_Log_Text() {
  namespace fs = std::filesystem;
  for (auto const& e : fs::recursive_directory_iterator(TempDir())) {
    if (e.path().filename() == "quorvgps_log.txt") return ReadFileBytes(e.path().string());
  }
  return {};
}

// Runs the application's start-up order up to `Inicializa2`; false at the first phase that fails,
// with its text.
inline bool Start_Engine(TQuorvGPSEngineInterface& motor, HWND ventana, DString& error) {
  motor.Inicializa0();
  motor.Inicializa2_hWnd(ventana, nullptr, ventana);
  if (!motor.Inicializa(error)) return false;
  return motor.Inicializa2(error);
}

// A test that starts the engine: the program folder laid and a surface window made for each test.
class MotorConVentana : public ::testing::Test {
 protected:
  void SetUp() override {
    Lay_Program_Folder();
    std::string error;
    ventana_ = plat::CreateSurfaceWindow("engine", 320, 240, error);
    ASSERT_NE(ventana_, nullptr) << error;
  }
  void TearDown() override { plat::DestroySurfaceWindow(ventana_); }
  HWND ventana_ = nullptr;
};

}  // namespace quorv_test
