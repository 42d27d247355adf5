// One route-following step per fix of a moving object on a route of 2000 waypoints with legs (25 km
// east with a gentle zigzag, three points per leg), the fixes on the route and up to 30 m beside it,
// beside GEOS's linear referencing of the same positions on the same line in UTM metres
// (GEOSProject_r for the distance along, GEOSInterpolate_r for the point there). After the runs it
// prints how many times faster than GEOS the step is.

#include <benchmark/benchmark.h>
#include <geos_c.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include "bench/bench_ratio.h"
#include "engine/elements/baliza.h"
#include "engine/geo/polilinea_coords.h"
#include "engine/navigation/datos_movil_moving_map.h"
#include "engine/tracks/ruta.h"
#include "engine/tracks/vol_gps.h"

namespace {

constexpr int kBalizas = 2000;
constexpr int kPuntosTramo = 3;
constexpr int kPosiciones = 4096;
constexpr double kLon0 = 1.5;
constexpr double kLat0 = 41.5;
constexpr double kPasoGrados = 0.00015;

struct Datos {
  std::vector<TPuntoGrados> linea;
  std::vector<TPuntoCoord> posiciones;
  Datos() {
    int const n = (kBalizas - 1) * kPuntosTramo + 1;
    for (int i = 0; i < n; ++i) {
      double const zig = (i % 8 < 4 ? i % 8 : 8 - i % 8) * 0.00003;
      linea.emplace_back(kLon0 + i * kPasoGrados, kLat0 + zig);
    }
    // Positions that advance along the first 90 % of the line, under half a leg per fix as a receiver
    // gives them, every other one a little beside it.
    for (int k = 0; k < kPosiciones; ++k) {
      size_t const i = static_cast<size_t>(k) * (linea.size() * 9 / 10) / kPosiciones;
      TPuntoCoord p;
      p.Set_Grados(TPuntoGrados(linea[i].lon + kPasoGrados / 3, linea[i].lat + (k % 2 == 0 ? 0.0 : 0.00025)));
      posiciones.push_back(p);
    }
  }
};

Datos const& LosDatos() {
  static Datos d;
  return d;
}

std::unique_ptr<TRuta> Ruta(Datos const& d) {
  auto r = std::make_unique<TRuta>(nullptr);
  for (int k = 0; k < kBalizas; ++k) {
    auto* b = new TBaliza(r.get());
    b->posicion.Set_Grados(d.linea[static_cast<size_t>(k * kPuntosTramo)]);
    r->Insert_Waypoint(b, -1, false);
  }
  for (int k = 0; k + 1 < kBalizas; ++k) {
    auto* t = new TPolilineaCoords();
    for (int j = 0; j <= kPuntosTramo; ++j) t->puntos.New_Item().Set_Grados(d.linea[static_cast<size_t>(k * kPuntosTramo + j)]);
    t->Update_Extent();
    t->Compute_Length();
    r->Set_Segment(t, k, false);
  }
  return r;
}

void BM_Navegacion_Nuestro(benchmark::State& state) {
  Datos const& d = LosDatos();
  TAjustesMovil ajustes;
  ajustes.Animate_Extrapolating = false;
  TDatosMovilMovingMap::Set_Settings(ajustes);
  std::unique_ptr<TRuta> const ruta = Ruta(d);
  TDatosMovilMovingMap movil;
  // Two history points with times: the step runs.
  for (int i = 0; i < TDatosMovilMovingMap::kPuntosHistoria; ++i) movil.historia->puntos[i].tiempo = 1.0e9 + i;
  int32_t codigo = 0;
  int64_t pasos = 0;
  for (auto _ : state) {
    movil.Set_Route(ruta.get(), 0);
    for (TPuntoCoord const& p : d.posiciones) {
      movil.historia->puntos[TDatosMovilMovingMap::kPuntosHistoria - 1].posicion = p;
      movil.Navigation_Step(codigo, 0);
      ++pasos;
    }
    movil.Set_Route(nullptr, 0);
  }
  benchmark::DoNotOptimize(movil.distancia_siguiente);
  state.SetItemsProcessed(pasos);
}

void BM_Navegacion_Geos(benchmark::State& state) {
  Datos const& d = LosDatos();
  GEOSContextHandle_t const ctx = GEOS_init_r();
  GEOSCoordSequence* secuencia = GEOSCoordSeq_create_r(ctx, static_cast<unsigned>(d.linea.size()), 2);
  for (size_t i = 0; i < d.linea.size(); ++i) {
    TPuntoCoord c;
    c.Set_Grados(d.linea[i]);
    TPuntoUTM u;
    c.Get_UTM(u);
    GEOSCoordSeq_setXY_r(ctx, secuencia, static_cast<unsigned>(i), u.x, u.y);
  }
  GEOSGeometry* linea = GEOSGeom_createLineString_r(ctx, secuencia);
  std::vector<GEOSGeometry*> puntos;
  for (TPuntoCoord const& p : d.posiciones) {
    TPuntoUTM u;
    p.Get_UTM(u);
    puntos.push_back(GEOSGeom_createPointFromXY_r(ctx, u.x, u.y));
  }
  double suma = 0.0;
  int64_t pasos = 0;
  for (auto _ : state) {
    for (GEOSGeometry* p : puntos) {
      double const a_lo_largo = GEOSProject_r(ctx, linea, p);
      GEOSGeometry* en_linea = GEOSInterpolate_r(ctx, linea, a_lo_largo);
      suma += a_lo_largo;
      GEOSGeom_destroy_r(ctx, en_linea);
      ++pasos;
    }
  }
  benchmark::DoNotOptimize(suma);
  state.SetItemsProcessed(pasos);
  for (GEOSGeometry* p : puntos) GEOSGeom_destroy_r(ctx, p);
  GEOSGeom_destroy_r(ctx, linea);
  GEOS_finish_r(ctx);
}

BENCHMARK(BM_Navegacion_Nuestro)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Navegacion_Geos)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) { return InformeRazon::Main(argc, argv, "Geos", {"Navegacion"}); }
