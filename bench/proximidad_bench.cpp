// The proximity alarm search on a layer of 15000 waypoints sorted by latitude (a speed-camera or
// point-of-interest list, 100 m alarm radius each, spread over about 110 x 85 km), for positions
// scattered over the same area, beside GEOS: an STRtree of the same points queried with each
// position's radius box (GEOSSTRtree_query_r), the candidates then measured exactly for the nearest
// within the radius. After the runs it prints how many times faster than GEOS the search is.

#include <benchmark/benchmark.h>
#include <geos_c.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "bench/bench_ratio.h"
#include "engine/elements/balizas.h"
#include "engine/elements/contenedor.h"

namespace {

constexpr int kBalizas = 15000;
constexpr int kPosiciones = 256;
constexpr double kRadio = 100.0;
constexpr double kLon0 = 1.5;
constexpr double kLat0 = 40.5;
constexpr double kLado = 1.0;
constexpr double kMetrosPorGrado = 111120.0;

struct Datos {
  std::vector<TPuntoGrados> balizas;
  std::vector<TPuntoCoord> posiciones;
  Datos() {
    uint32_t s = 48;
    auto azar = [&s]() {
      s = s * 1664525u + 1013904223u;
      return static_cast<double>(s >> 8) / 16777216.0;
    };
    for (int i = 0; i < kBalizas; ++i) balizas.emplace_back(kLon0 + azar() * kLado, kLat0 + azar() * kLado);
    // Half of the positions next to a waypoint, as a route past cameras gives them.
    for (int i = 0; i < kPosiciones; ++i) {
      TPuntoCoord p;
      if (i % 2 == 0) {
        TPuntoGrados const& b = balizas[static_cast<size_t>(azar() * kBalizas)];
        p.Set_Grados(TPuntoGrados(b.lon + 0.0005, b.lat - 0.0004));
      } else {
        p.Set_Grados(TPuntoGrados(kLon0 + azar() * kLado, kLat0 + azar() * kLado));
      }
      posiciones.push_back(p);
    }
  }
};

Datos const& LosDatos() {
  static Datos d;
  return d;
}

void BM_Proximidad_Nuestro(benchmark::State& state) {
  Datos const& d = LosDatos();
  TBalizas lista;
  lista.contenedor = new TContenedor(&lista);
  lista.Reserve_Packed(kBalizas);
  for (TPuntoGrados const& g : d.balizas) {
    TBaliza* b = lista.New_Waypoint();
    b->posicion.Set_Grados(g);
    b->radio.Set(static_cast<float>(kRadio));
  }
  lista.Sort_Waypoints(TBalizasBase::Compare_Latitude, nullptr);
  lista.Recompute_Extent();
  int encontradas = 0;
  for (auto _ : state) {
    for (TPuntoCoord const& p : d.posiciones) {
      double distancia = 0;
      encontradas += lista.Find_Proximity(p, -1.0f, 0, distancia) != nullptr;
    }
  }
  benchmark::DoNotOptimize(encontradas);
}

struct Busqueda {
  GEOSContextHandle_t ctx;
  std::vector<TPuntoGrados> const* puntos;
  double lon, lat;
  double mejor;
  int indice;
};

double Gran_Circulo(double lon1, double lat1, double lon2, double lat2) {
  constexpr double r = 3.14159265358979323846 / 180.0;
  double const a = std::sin((lat2 - lat1) * r / 2), b = std::sin((lon2 - lon1) * r / 2);
  double const h = a * a + std::cos(lat1 * r) * std::cos(lat2 * r) * b * b;
  return 2 * 6371000.0 * std::asin(std::sqrt(h));
}

void BM_Proximidad_Geos(benchmark::State& state) {
  Datos const& d = LosDatos();
  GEOSContextHandle_t const ctx = GEOS_init_r();
  GEOSSTRtree* arbol = GEOSSTRtree_create_r(ctx, 10);
  std::vector<GEOSGeometry*> geometrias;
  std::vector<int> indices(d.balizas.size());
  for (size_t i = 0; i < d.balizas.size(); ++i) {
    indices[i] = static_cast<int>(i);
    GEOSGeometry* g = GEOSGeom_createPointFromXY_r(ctx, d.balizas[i].lon, d.balizas[i].lat);
    geometrias.push_back(g);
    GEOSSTRtree_insert_r(ctx, arbol, g, &indices[i]);
  }
  int encontradas = 0;
  for (auto _ : state) {
    for (TPuntoCoord const& p : d.posiciones) {
      double lon = 0, lat = 0;
      p.Get_Position(lon, lat);
      double const dlat = kRadio / kMetrosPorGrado;
      double const dlon = dlat / std::cos(lat * 3.14159265358979323846 / 180.0);
      GEOSGeometry* caja = GEOSGeom_createRectangle_r(ctx, lon - dlon, lat - dlat, lon + dlon, lat + dlat);
      Busqueda b{ctx, &d.balizas, lon, lat, kRadio, -1};
      GEOSSTRtree_query_r(
          ctx, arbol, caja,
          [](void* item, void* datos) {
            auto* q = static_cast<Busqueda*>(datos);
            int const i = *static_cast<int*>(item);
            TPuntoGrados const& g = (*q->puntos)[static_cast<size_t>(i)];
            double const dist = Gran_Circulo(q->lon, q->lat, g.lon, g.lat);
            if (dist < q->mejor) {
              q->mejor = dist;
              q->indice = i;
            }
          },
          &b);
      GEOSGeom_destroy_r(ctx, caja);
      encontradas += b.indice >= 0;
    }
  }
  benchmark::DoNotOptimize(encontradas);
  GEOSSTRtree_destroy_r(ctx, arbol);
  for (GEOSGeometry* g : geometrias) GEOSGeom_destroy_r(ctx, g);
  GEOS_finish_r(ctx);
}

BENCHMARK(BM_Proximidad_Nuestro)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Proximidad_Geos)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) { return InformeRazon::Main(argc, argv, "Geos", {"Proximidad"}); }
