#pragma once

// Small map files made in memory, for tests and benchmarks alike (no test framework here).

#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>

namespace mapa_test {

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

}  // namespace mapa_test
