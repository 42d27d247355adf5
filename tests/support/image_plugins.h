#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "engine/maps/lista_mapas_plugin.h"
#include "tests/support/test_env.h"

namespace quorv_test {

// Our PNG and JPEG plug-ins copied from the build into the program folder, where the engine's start
// looks for plug-ins.
inline void Copia_PlugIns_Imagen() {
  for (char const* n : {"QuorvPlugIn_PNG.so", "QuorvPlugIn_JPEG.so"}) {
    std::filesystem::copy_file(std::string(QUORV_BIN_DIR) + "/" + n, TempDir() + "/" + n,
                               std::filesystem::copy_options::overwrite_existing);
  }
}

// The engine's plug-in list loaded from the program folder as at start.
inline ::testing::AssertionResult Carga_Lista_Global() {
  DString error;
  TListaMapasPlugIn::Global().Load_All(error);
  if (!error.IsEmpty()) return ::testing::AssertionFailure() << error.c_str();
  return ::testing::AssertionSuccess();
}

}  // namespace quorv_test
