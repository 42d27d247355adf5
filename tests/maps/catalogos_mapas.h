#pragma once

#include <gtest/gtest.h>

#include <string>

#include "engine/base/dstring.h"
#include "engine/geo/lista_proyecciones.h"
#include "tests/support/datums_programa.h"
#include "tests/support/test_env.h"

namespace quorv_test {

// What map files name: the program's datums and the projection catalogue; then a fresh folder named
// after the running test.
inline std::string Prepara_Mapas() {
  Carga_Datums_Del_Programa();
  DString error;
  EXPECT_TRUE(Proyecciones_Engine().Load(error)) << error.c_str();
  return NewTempSubdir(::testing::UnitTest::GetInstance()->current_test_info()->name());
}

}  // namespace quorv_test
