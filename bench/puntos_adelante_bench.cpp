// The next speed camera ahead on a followed route of 2000 waypoints (25 km east with a gentle
// zigzag) among 10 000 speed cameras, half of them within 30 m of the route, the search done afresh
// from the start of the route each run; beside GEOS finding the same cameras within 30 m of the same
// line in UTM metres (an STRtree of the points queried with the line's envelope grown by 30 m, each
// candidate projected onto the line with GEOSProject_r and kept when nearer than 30 m). After the
// runs it prints how many times faster than GEOS the search is.

#include <benchmark/benchmark.h>
#include <geos_c.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include "bench/bench_ratio.h"
#include "bench/datums_bench.h"
#include "engine/elements/baliza.h"
#include "engine/facade/balizas_pois.h"
#include "engine/facade/datos_quorv_gps.h"
#include "engine/geo/polilinea_coords.h"
#include "engine/navigation/datos_movil_moving_map.h"
#include "engine/tracks/ruta.h"
#include "engine/viewer/visor_quorv_gps_pocket.h"

namespace {

constexpr int kBalizas = 2000;
constexpr int kRadares = 10000;
constexpr double kLon0 = 1.5;
constexpr double kLat0 = 41.5;
constexpr double kPasoGrados = 0.00015;
constexpr double kRadio = 30.0;

struct Datos {
  std::vector<TPuntoGrados> linea;
  std::vector<TPuntoGrados> radares;
  Datos() {
    for (int i = 0; i < kBalizas; ++i) {
      double const zig = (i % 8 < 4 ? i % 8 : 8 - i % 8) * 0.00003;
      linea.emplace_back(kLon0 + i * kPasoGrados, kLat0 + zig);
    }
    // Even ones on the route, odd ones 100 m beside it.
    for (int k = 0; k < kRadares; ++k) {
      size_t const i = static_cast<size_t>(k) * (linea.size() - 1) / kRadares;
      double const lado = k % 2 == 0 ? 0.0 : 0.0009;
      radares.emplace_back(linea[i].lon + kPasoGrados / 2, linea[i].lat + lado);
    }
  }
};

Datos const& LosDatos() {
  static Datos d;
  return d;
}

void BM_PuntosAdelante_Nuestro(benchmark::State& state) {
  if (!Datums_O_Salta(state)) return;
  Datos const& d = LosDatos();
  TVisor_QuorvGPSPocket visor;
  auto* documento = new TDatos_QuorvGPS_Pocket(&visor.elemento);
  visor.Bind_Document(documento);
  documento->visor = &visor;
  auto ruta = std::make_unique<TRuta>(nullptr);
  for (TPuntoGrados const& g : d.linea) {
    auto* b = new TBaliza(ruta.get());
    b->posicion.Set_Grados(g);
    ruta->Insert_Waypoint(b, -1, false);
  }
  // Legs with their own geometry, as a detailed route has.
  for (int k = 0; k + 1 < kBalizas; ++k) {
    auto* t = new TPolilineaCoords();
    t->puntos.New_Item().Set_Grados(d.linea[static_cast<size_t>(k)]);
    t->puntos.New_Item().Set_Grados(d.linea[static_cast<size_t>(k + 1)]);
    t->Update_Extent();
    t->Compute_Length();
    ruta->Set_Segment(t, k, false);
  }
  auto* radares = new TBalizasPOIs(&documento->pois);
  radares->radar = 1;
  for (TPuntoGrados const& g : d.radares) {
    auto* b = new TBaliza(radares);
    b->posicion.Set_Grados(g);
    radares->Insert_Waypoint(b, -1, false);
  }
  documento->pois.Insert_Child(radares, -1);
  TDatosMovilMovingMap* movil = documento->flota.Anyade_Movil(new TDatosMovilMovingMap(&documento->flota, documento));
  documento->flota.Set_Current_Mobile(movil);
  movil->ruta = ruta.get();
  movil->posicion_ruta = 0.5f;
  movil->distancia_ruta = 5.0f;
  int64_t pasadas = 0;
  for (auto _ : state) {
    ruta->Reset_Search_Cache();
    visor.Update_Route_Points_Ahead();
    ++pasadas;
  }
  benchmark::DoNotOptimize(ruta->Search_Cache(false));
  state.SetItemsProcessed(pasadas);
  movil->ruta = nullptr;
  visor.Shutdown();
  delete documento;
}

void BM_PuntosAdelante_Geos(benchmark::State& state) {
  if (!Datums_O_Salta(state)) return;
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
  GEOSSTRtree* arbol = GEOSSTRtree_create_r(ctx, 10);
  for (TPuntoGrados const& g : d.radares) {
    TPuntoCoord c;
    c.Set_Grados(g);
    TPuntoUTM u;
    c.Get_UTM(u);
    puntos.push_back(GEOSGeom_createPointFromXY_r(ctx, u.x, u.y));
    GEOSSTRtree_insert_r(ctx, arbol, puntos.back(), puntos.back());
  }
  GEOSGeometry* envolvente = GEOSEnvelope_r(ctx, linea);
  GEOSGeometry* zona = GEOSBuffer_r(ctx, envolvente, kRadio, 1);
  struct Busqueda {
    GEOSContextHandle_t ctx;
    GEOSGeometry const* linea;
    double mejor;
    int64_t vistos;
  };
  int64_t pasadas = 0;
  for (auto _ : state) {
    Busqueda b{ctx, linea, -1.0, 0};
    GEOSSTRtree_query_r(
        ctx, arbol, zona,
        [](void* item, void* usuario) {
          auto* q = static_cast<Busqueda*>(usuario);
          auto const* p = static_cast<GEOSGeometry const*>(item);
          double const a = GEOSProject_r(q->ctx, q->linea, p);
          double dist = 0.0;
          GEOSDistance_r(q->ctx, q->linea, p, &dist);
          ++q->vistos;
          if (dist < kRadio && a > 7.0 && (q->mejor < 0.0 || a < q->mejor)) q->mejor = a;
        },
        &b);
    benchmark::DoNotOptimize(b.mejor);
    ++pasadas;
  }
  state.SetItemsProcessed(pasadas);
  GEOSGeom_destroy_r(ctx, zona);
  GEOSGeom_destroy_r(ctx, envolvente);
  GEOSSTRtree_destroy_r(ctx, arbol);
  for (GEOSGeometry* p : puntos) GEOSGeom_destroy_r(ctx, p);
  GEOSGeom_destroy_r(ctx, linea);
  GEOS_finish_r(ctx);
}

BENCHMARK(BM_PuntosAdelante_Nuestro)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PuntosAdelante_Geos)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return InformeRazon::Main(argc, argv, "Geos", {"PuntosAdelante"}); }
