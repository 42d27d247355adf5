#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "engine/base/dstring.h"
#include "engine/base/var_config.h"
#include "engine/geo/ajustes_coordenadas.h"
#include "engine/geo/datum.h"
#include "tests/support/test_env.h"

namespace quorv_test {

// The shipped datum catalogue, laid in the program folder and loaded into the engine's list, with
// the current datum back at WGS 84.
inline void Carga_Datums_Del_Programa() {
  std::string const destino = TempDir() + "/datumsb.dat";
  std::filesystem::remove_all(destino);
  std::filesystem::remove_all(TempDir() + "/datumsbp.dat");
  std::filesystem::copy_file(std::string(QUORV_DATA_SOURCE_DIR) + "/datumsb.dat", destino);
  DString error;
  ASSERT_TRUE(Datums_Engine().Load(error)) << error.c_str();
  *Coord_Settings().datum = 0;
}

}  // namespace quorv_test
