// Blitting a 1024 x 1024 raster map tile into an 800 x 480 buffer: a plain copy, a rotation by 30
// degrees with nearest sampling, and a rotation magnified 1.5 times with bilinear sampling, beside
// pixman's transformed composite (r5g6b5 to r5g6b5, the same transforms and filters). After the runs
// each case prints how many times faster than pixman it is.

#include <benchmark/benchmark.h>
#include <pixman.h>

#include <cmath>
#include <cstdio>
#include <vector>

#include "engine/gl3d/matriz3.h"
#include "bench/bench_ratio.h"
#include "engine/graphics/rasterizer/rasterizer_zkv16.h"

namespace {

// Runs three blits through two parameterised drivers, Nuestro and Pixman, which take the same
// angle, zoom and filter choice. Both read the one tile and write the one destination buffer held
// by LosDatos, so each run overwrites what the last one left. Giro gives the tile-to-buffer
// matrix, which Nuestro passes on as it is and Pixman inverts first. Angle 0 with zoom 1 selects
// the untransformed copy on both sides.
constexpr int kW = 800;
constexpr int kH = 480;
constexpr int kT = 1024;

// The rasterizers are given the raw storage of the two vectors, so neither vector may be resized
// once the constructor has run.
struct Datos {
  std::vector<uint16_t> tile = std::vector<uint16_t>(static_cast<size_t>(kT) * kT);
  std::vector<uint16_t> destino = std::vector<uint16_t>(static_cast<size_t>(kW) * kH);
  TRasterizerZKV fuente;
  TRasterizerZKV16s r;
  Datos() {
    // Red takes x >> 5 (0 to 31), green y >> 4 (0 to 63) and blue the low 5 bits of x ^ y. Pixel
    // (100, 50) gets 3, 3 and 22, stored as 6262.
    for (int y = 0; y < kT; ++y)
      for (int x = 0; x < kT; ++x)
        tile[static_cast<size_t>(y) * kT + x] = static_cast<uint16_t>(((x >> 5) << 11) | ((y >> 4) << 5) | ((x ^ y) & 31));
    fuente.BindBitmap(kT, kT, 565, tile.data(), 16);
    r.SetBuffer(kW, kH, 565, destino.data());
  }
};

Datos& LosDatos() {
  static Datos d;
  return d;
}

// Tile pixels to buffer pixels: rotation by a about the tile centre, scaled, centred on the buffer.
TMatriz3 Giro(double a, double zoom) {
  // Just the two scale entries are written; the rest must already be those of an identity matrix.
  TMatriz3 escala;
  escala.m[0][0] = escala.m[1][1] = zoom;
  // Read from right to left: tile centre to origin, zoom, turn, then origin to buffer centre, so
  // (512, 512) lands on (400, 240). A buffer corner is about 466 pixels from the centre, less than
  // the tile's 512, so at zoom 1 or more the tile covers the buffer at any angle.
  return TMatriz3::Translation(vector2D(kW / 2.0, kH / 2.0)) * TMatriz3::Rotation(a) * escala *
         TMatriz3::Translation(vector2D(-kT / 2.0, -kT / 2.0));
}

void Nuestro(benchmark::State& state, double a, double zoom, bool filtro) {
  Datos& d = LosDatos();
  // The rasterizer is shared between cases, so the filter left by the previous one must be set
  // again.
  d.r.filter = filtro ? 1 : 0;
  TMatriz3 const m = Giro(a, zoom);
  for (auto _ : state) {
    // The exact comparison works because the callers pass these literals. The source window starts
    // at (1024 - 800) / 2 = 112 and (1024 - 480) / 2 = 272, the same shift Giro gives for these
    // values.
    if (a == 0.0 && zoom == 1.0)
      d.r.StretchBlit(TRectIG(0, 0, kW, kH), TRectIG(112, 272, 112 + kW, 272 + kH), d.fuente, nullptr);
    else
      d.r.StretchBlitAdv(TRectIG(0, 0, kW, kH), TRectIG(0, 0, kT, kT), d.fuente, m, nullptr, 255);
    benchmark::DoNotOptimize(d.destino.data());
  }
}

void Pixman(benchmark::State& state, double a, double zoom, bool filtro) {
  Datos& d = LosDatos();
  // pixman works on the caller's pixels and does not free them. The stride is in bytes, hence 2
  // per pixel.
  pixman_image_t* src = pixman_image_create_bits(PIXMAN_r5g6b5, kT, kT, reinterpret_cast<uint32_t*>(d.tile.data()), kT * 2);
  pixman_image_t* dst =
      pixman_image_create_bits(PIXMAN_r5g6b5, kW, kH, reinterpret_cast<uint32_t*>(d.destino.data()), kW * 2);
  TMatriz3 inversa;
  // pixman's transform goes from destination to source, the opposite of Giro.
  Giro(a, zoom).Invert(inversa);
  pixman_transform_t t;
  // Entries become 16.16 fixed point: cos(30°) / 1.5 = 0.57735 becomes 37837.
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) t.matrix[i][j] = pixman_double_to_fixed(inversa.m[i][j]);
  bool const copia = a == 0.0 && zoom == 1.0;
  // The copy gets its offset from the source origin in the composite call instead, leaving the
  // image without a transform.
  if (!copia) pixman_image_set_transform(src, &t);
  pixman_image_set_filter(src, filtro ? PIXMAN_FILTER_BILINEAR : PIXMAN_FILTER_NEAREST, nullptr, 0);
  for (auto _ : state) {
    if (copia)
      pixman_image_composite(PIXMAN_OP_SRC, src, nullptr, dst, 112, 272, 0, 0, 0, 0, kW, kH);
    else
      pixman_image_composite(PIXMAN_OP_SRC, src, nullptr, dst, 0, 0, 0, 0, 0, 0, kW, kH);
    benchmark::DoNotOptimize(d.destino.data());
  }
  pixman_image_unref(src);
  pixman_image_unref(dst);
}

void BM_Copia_Nuestro(benchmark::State& s) { Nuestro(s, 0.0, 1.0, false); }
void BM_Copia_Pixman(benchmark::State& s) { Pixman(s, 0.0, 1.0, false); }
void BM_Giro_Nuestro(benchmark::State& s) { Nuestro(s, M_PI / 6, 1.0, false); }
void BM_Giro_Pixman(benchmark::State& s) { Pixman(s, M_PI / 6, 1.0, false); }
void BM_GiroBilineal_Nuestro(benchmark::State& s) { Nuestro(s, M_PI / 6, 1.5, true); }
void BM_GiroBilineal_Pixman(benchmark::State& s) { Pixman(s, M_PI / 6, 1.5, true); }

BENCHMARK(BM_Copia_Nuestro)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Copia_Pixman)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Giro_Nuestro)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Giro_Pixman)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_GiroBilineal_Nuestro)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_GiroBilineal_Pixman)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  return InformeRazon::Main(argc, argv, "Pixman", {"Copia", "Giro", "GiroBilineal"});
}
