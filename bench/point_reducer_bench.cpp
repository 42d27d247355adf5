// The point reduction of a 100 000-point track along the roads of Andorra (a point every metre, GPS-like
// noise) down to 1000 points, beside GEOS's Douglas-Peucker (GEOSSimplify_r) on the same points in UTM
// metres at the tolerance that keeps 1000. After the runs it prints how many times faster than GEOS the
// reduction is. Ours includes the statistics pass that ends every reduction of a track.

#include <benchmark/benchmark.h>
#include <geos_c.h>

#include <cstdio>
#include <string>
#include <vector>

#include "bench/bench_ratio.h"
#include "bench/datums_bench.h"
#include "engine/geo/punto_coord.h"
#include "engine/tracks/point_reducer.h"
#include "engine/tracks/vol_gps.h"
#include "tests/support/track_andorra.h"

namespace {

constexpr int kPuntos = 100000;
constexpr int kObjetivo = 1000;

struct Datos {
  std::vector<quorv_test::PuntoAndorra> puntos;
  GEOSContextHandle_t ctx = nullptr;
  GEOSGeometry* linea = nullptr;
  double tolerancia = 0;
  bool bien = false;

  Datos() {
    if (!Datums_Cargados()) return;
    quorv_test::OpcionesAndorra o;
    o.paso = 1.0;
    o.largo = kPuntos * o.paso;
    o.velocidad = quorv_test::kVelocidadCoche;
    std::string error;
    if (!quorv_test::Track_Andorra(o, puntos, error)) {
      std::fprintf(stderr, "%s\n", error.c_str());
      return;
    }
    if (puntos.size() > static_cast<size_t>(kPuntos)) puntos.resize(kPuntos);
    ctx = GEOS_init_r();
    GEOSCoordSequence* cs = GEOSCoordSeq_create_r(ctx, static_cast<unsigned>(puntos.size()), 2);
    for (size_t i = 0; i < puntos.size(); ++i) {
      TPuntoCoord p;
      p.Set_Grados(TPuntoGrados(puntos[i].lon, puntos[i].lat));
      TPuntoUTM u;
      p.Get_UTM(u, -1);
      GEOSCoordSeq_setXY_r(ctx, cs, static_cast<unsigned>(i), u.x, u.y);
    }
    linea = GEOSGeom_createLineString_r(ctx, cs);
    double bajo = 0, alto = 10000;
    for (int k = 0; k < 40; ++k) {
      double const t = (bajo + alto) / 2;
      GEOSGeometry* s = GEOSSimplify_r(ctx, linea, t);
      int const n = GEOSGeomGetNumPoints_r(ctx, s);
      GEOSGeom_destroy_r(ctx, s);
      (n <= kObjetivo ? alto : bajo) = t;
    }
    tolerancia = alto;
    bien = true;
  }
  ~Datos() {
    if (linea != nullptr) GEOSGeom_destroy_r(ctx, linea);
    if (ctx != nullptr) GEOS_finish_r(ctx);
  }
};

Datos const& LosDatos() {
  static Datos d;
  return d;
}

void BM_Reduce_Nuestro(benchmark::State& state) {
  Datos const& d = LosDatos();
  if (!d.bien) {
    state.SkipWithError("no Andorra track (datums, extract or tile missing)");
    return;
  }
  TVolGPS original;
  quorv_test::Llena_Track(original, d.puntos);
  for (auto _ : state) {
    state.PauseTiming();
    TVolGPS t;
    t.Copy_From(original, 0, original.puntos.Count() - 1);
    state.ResumeTiming();
    TPointReducer r{TReduceSource(&t)};
    r.Reduce(kObjetivo);
    benchmark::DoNotOptimize(t.puntos.Count());
  }
}
BENCHMARK(BM_Reduce_Nuestro)->Unit(benchmark::kMillisecond);

void BM_Reduce_GEOS(benchmark::State& state) {
  Datos const& d = LosDatos();
  if (!d.bien) {
    state.SkipWithError("no Andorra track (datums, extract or tile missing)");
    return;
  }
  for (auto _ : state) {
    GEOSGeometry* s = GEOSSimplify_r(d.ctx, d.linea, d.tolerancia);
    benchmark::DoNotOptimize(GEOSGeomGetNumPoints_r(d.ctx, s));
    GEOSGeom_destroy_r(d.ctx, s);
  }
}
BENCHMARK(BM_Reduce_GEOS)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return InformeRazon::Main(argc, argv, "GEOS", {"Reduce"}); }
