#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>

#include "engine/base/dstring.h"
#include "engine/maps/mapa.h"
#include "tests/support/datums_programa.h"
#include "tests/support/nombre_fitx.h"
#include "tests/support/test_env.h"

namespace mapa_test {

inline std::string Texto(DString const& d) { return d.c_str(); }

// The map view's clock, standing still.
inline uint32_t Tick_Fijo() { return 1000; }

// A 24-bit BMP whose pixel (x, y), y down, has the colour the function gives (0xRRGGBB); bottom-up rows
// unless `descendente`.
inline std::string Bmp(int ancho, int alto, std::function<uint32_t(int, int)> const& color, bool descendente = false) {
  int const fila = (ancho * 3 + 3) / 4 * 4;
  int const datos = fila * alto;
  std::string b(54 + datos, '\0');
  auto pon32 = [&b](size_t p, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[p + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
  };
  b[0] = 'B';
  b[1] = 'M';
  pon32(2, static_cast<uint32_t>(b.size()));
  pon32(10, 54);
  pon32(14, 40);
  pon32(18, static_cast<uint32_t>(ancho));
  pon32(22, static_cast<uint32_t>(descendente ? -alto : alto));
  b[26] = 1;
  b[28] = 24;
  pon32(34, static_cast<uint32_t>(datos));
  for (int y = 0; y < alto; ++y) {
    int const fila_memoria = descendente ? y : alto - 1 - y;
    for (int x = 0; x < ancho; ++x) {
      uint32_t const c = color(x, y);
      size_t const p = 54 + static_cast<size_t>(fila_memoria) * fila + x * 3;
      b[p] = static_cast<char>(c & 0xFF);
      b[p + 1] = static_cast<char>((c >> 8) & 0xFF);
      b[p + 2] = static_cast<char>((c >> 16) & 0xFF);
    }
  }
  return b;
}

// An OziExplorer ".map" of a UTM zone 31 image: pixel (0, 0) at (e0, n0), `paso` metres per pixel,
// north up.
inline std::string Ozi_Utm(char const* imagen, int ancho, int alto, double e0, double n0, double paso) {
  std::string s = "OziExplorer Map Data File Version 2.2\r\nTest\r\n";
  s += imagen;
  s += "\r\n1 ,Map Code,\r\nWGS 84,WGS 84,   0.0000,   0.0000,WGS 84\r\nReserved 1\r\nReserved 2\r\n"
       "Magnetic Variation,,,E\r\nMap Projection,UTM,PolyCal,No,AutoCalOnly,No,BSBUseWPX,No\r\n";
  auto punto = [&s](int n, int px, int py, double e, double no) {
    char b[200];
    std::snprintf(b, sizeof b,
                  "Point%02d,xy,%5d,%5d,in, deg,    ,        ,N,    ,        ,E, grid, 31, %.3f, %.3f,N\r\n", n, px, py,
                  e, no);
    s += b;
  };
  punto(1, 0, 0, e0, n0);
  punto(2, ancho, 0, e0 + ancho * paso, n0);
  punto(3, 0, alto, e0, n0 - alto * paso);
  s += "Projection Setup,,,,,,,,,,\r\n";
  char iwh[100];
  std::snprintf(iwh, sizeof iwh, "IWH,Map Image Width/Height,%d,%d\r\n", ancho, alto);
  s += iwh;
  return s;
}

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
