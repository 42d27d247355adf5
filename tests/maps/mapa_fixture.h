#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>

#include "engine/base/dstring.h"
#include "engine/maps/mapa.h"
#include "tests/support/datums_programa.h"
#include "tests/support/mapa_ficheros.h"
#include "tests/support/nombre_fitx.h"
#include "tests/support/test_env.h"

namespace mapa_test {

inline std::string Texto(DString const& d) { return d.c_str(); }

// The map view's clock, standing still.
inline uint32_t Tick_Fijo() { return 1000; }

// Every test in a folder of its own, with the program's datums.
class MapaTest : public ::testing::Test {
 protected:
  void SetUp() override {
    quorv_test::Carga_Datums_Del_Programa();
    dir = quorv_test::NewTempSubdir(::testing::UnitTest::GetInstance()->current_test_info()->name());
  }
  std::string Escribe(std::string const& nombre, std::string const& texto) {
    std::string const p = dir + "/" + nombre;
    EXPECT_TRUE(quorv_test::WriteFileBytes(p, texto));
    return p;
  }
  // A UTM map of an image written beside it, read through its ".map".
  bool Lee_Mapa(TMapa& mapa, char const* base, int ancho, int alto, double e0, double n0, double paso,
                std::function<uint32_t(int, int)> const& color, bool descendente = false) {
    std::string const b = base;
    Escribe(b + ".bmp", Bmp(ancho, alto, color, descendente));
    std::string const m = Escribe(b + ".map", Ozi_Utm((b + ".bmp").c_str(), ancho, alto, e0, n0, paso));
    DString error;
    // Through the map's own reader whatever the map's kind: a relief reads only elevation grids, and
    // its map part is given a plain map this way.
    bool const ok = mapa.TMapa::LeeEx(quorv_test::Nombre(m), error, nullptr, false, nullptr);
    EXPECT_TRUE(ok) << Texto(error);
    return ok;
  }
  std::string dir;
};

}  // namespace mapa_test
