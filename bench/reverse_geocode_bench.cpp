// The reverse geocode of a vector map (the nearest road to a position, from the cached cells) at
// 10 000 positions scattered over a block of 2 x 2 cells of the Andorra map's finest level (small
// enough for the cell cache to hold), beside GEOS: an STRtree of the same road segments, in the same
// projected coordinates, asked for the nearest segment of each position (GEOSSTRtree_nearest). After
// the runs it prints how many times faster than GEOS the reverse geocode is.

#include <benchmark/benchmark.h>
#include <geos_c.h>

#include <cstdio>
#include <cstdint>
#include <string>
#include <vector>

#include "bench/bench_folder.h"
#include "bench/bench_ratio.h"
#include "engine/base/string_nom_fitx.h"
#include "engine/geo/datum.h"
#include "engine/maps/layers/capas_polilineas_main.h"
#include "engine/vectormaps/cache_celdas_mpvf.h"
#include "engine/vectormaps/geo_code.h"
#include "engine/vectormaps/mapa_vectorial.h"
#include "tools/writer/osm_reader.h"
#include "tools/writer/osm_vmap.h"

namespace {

// Builds a map from the extract, opens it, and asks both sides for the road nearest to the same
// scattered positions. The constructor of Datos does the preparation once: it gathers the road
// segments of the block for the GEOS tree and keeps each position twice, as a coordinate for the
// geocoder and as projected x, y for GEOS. Any failure returns early with ok still false, and both
// benchmarks then skip. One iteration covers the whole list of positions.
constexpr int kPosiciones = 10000;
constexpr int kLado = 2;

struct Datos {
  // Declared before the map, so it is destroyed after it: the map file lies in this folder.
  CarpetaBench carpeta;
  TCapasPolilineasMain capas;
  TMapaVectorialFast mapa{nullptr};
  std::vector<TPuntoCoord> posiciones;
  std::vector<std::pair<double, double>> xy;
  // Road segments of the block, projected: x0, y0, x1, y1.
  std::vector<double> segmentos;
  bool ok = false;

  Datos() {
    DString error;
    if (!Datums_Engine().Load(error)) {
      std::fprintf(stderr, "%s\n", error.c_str());
      return;
    }
    TOsmExtracto osm;
    std::string e;
    TVmapFichero m;
    std::string const ruta = carpeta.Ruta() + "/andorra.vmap";
    // The steps depend on each other and stop at the first failure. Two error strings are in use,
    // one for the writer tools and one for the map, so both are printed.
    if (!osm.Read_File(std::string(QUORV_SOURCE_DIR) + "/data/osm/andorra.osm.gz", e) ||
        !Build_Vmap_From_Osm(osm, TOsmVmapOpciones(), capas, m, e) || !Write_Vmap(m, ruta, e) ||
        !mapa.Open_Map_File(TStringNomFitx(ruta.c_str()), error, nullptr, nullptr, false)) {
      std::fprintf(stderr, "%s%s\n", e.c_str(), error.c_str());
      return;
    }
    TLevelVectorialFast& nivel = mapa.niveles[0];
    // The block around the middle of the grid.
    int32_t const c0 = nivel.columnas / 2 - 1, f0 = nivel.filas / 2 - 1;
    // Size of one cell in projected units.
    double const ancho = (nivel.este - nivel.oeste) / nivel.columnas, alto = (nivel.norte - nivel.sur) / nivel.filas;
    // With 10 columns c0 is 4 and the block covers columns 4 and 5. A grid needs at least 2
    // columns and 2 rows, or the start would be -1.
    for (int32_t f = f0; f < f0 + kLado; ++f)
      for (int32_t c = c0; c < c0 + kLado; ++c) {
        // The pin lives until the end of this pass of the loop, and the cell is read within that
        // span.
        TBlockerCelda pin;
        TElemCeldaCache_MPVF* el = MPVF_Cell_Cache().Fetch_Cell(mapa, &nivel, f, c, pin);
        if (el == nullptr) return;
        TDibVect& d = el->celda;
        for (int32_t i = 0; i < d.num_features; ++i) {
          TFeatureVect const& ft = d.features[i];
          // Points, areas and lines without a road are left out, so that the tree holds road lines
          // alone.
          if (ft.Kind() == kGeomPoint || ft.Kind() == kGeomArea || ft.Road_Id() == kCellNoRoad) continue;
          // n points give n - 1 segments; a single point gives none.
          for (int32_t k = 1; k < ft.Point_Count(); ++k) {
            double gx0, gy0, gx1, gy1, x0, y0, x1, y1;
            d.Point(ft.primer_punto + k - 1, gx0, gy0);
            d.Point(ft.primer_punto + k, gx1, gy1);
            d.Grid_To_Frame(gx0, gy0, x0, y0);
            d.Grid_To_Frame(gx1, gy1, x1, y1);
            segmentos.insert(segmentos.end(), {x0, y0, x1, y1});
          }
        }
      }
    uint32_t s = 7;
    auto azar = [&s]() {
      // The 24 bits left after the shift, divided by 2^24 = 16777216, give a value from 0 up to
      // but not including 1.
      s = s * 1664525u + 1013904223u;
      return static_cast<double>(s >> 8) / 16777216.0;
    };
    for (int i = 0; i < kPosiciones; ++i) {
      double const x = nivel.oeste + (c0 + azar() * kLado) * ancho;
      // Rows count down from the north edge, hence the subtraction: with f0 = 4 and a draw of 0.5
      // the position lies 5 rows below it.
      double const y = nivel.norte - (f0 + azar() * kLado) * alto;
      TPuntoCoord p;
      mapa.proyeccion.Unproject_XY(x, y, p, mapa.datum);
      posiciones.push_back(p);
      xy.emplace_back(x, y);
    }
    // An empty block would give GEOS nothing to search, so it counts as a failure.
    ok = !segmentos.empty();
  }
};

Datos& LosDatos() {
  static Datos d;
  return d;
}

void BM_Calle_Nuestro(benchmark::State& state) {
  Datos& d = LosDatos();
  if (!d.ok) {
    state.SkipWithError("the Andorra map could not be made");
    return;
  }
  int halladas = 0;
  for (auto _ : state) {
    for (TPuntoCoord const& p : d.posiciones) {
      TGeoCode g;
      halladas += d.mapa.Reverse_Geocode(p, 75, g, 0, 1, 0);
    }
  }
  benchmark::DoNotOptimize(halladas);
}

void BM_Calle_Geos(benchmark::State& state) {
  Datos& d = LosDatos();
  if (!d.ok) {
    state.SkipWithError("the Andorra map could not be made");
    return;
  }
  // The segments are inserted before the timed loop; an STRtree takes no more items once it has
  // been queried.
  GEOSContextHandle_t const ctx = GEOS_init_r();
  GEOSSTRtree* arbol = GEOSSTRtree_create_r(ctx, 10);
  std::vector<GEOSGeometry*> geometrias;
  for (size_t i = 0; i < d.segmentos.size(); i += 4) {
    GEOSCoordSequence* cs = GEOSCoordSeq_create_r(ctx, 2, 2);
    GEOSCoordSeq_setXY_r(ctx, cs, 0, d.segmentos[i], d.segmentos[i + 1]);
    GEOSCoordSeq_setXY_r(ctx, cs, 1, d.segmentos[i + 2], d.segmentos[i + 3]);
    // The line string takes ownership of the coordinate sequence, so cs is not destroyed
    // separately.
    GEOSGeometry* g = GEOSGeom_createLineString_r(ctx, cs);
    geometrias.push_back(g);
    // The geometry is passed both as the bounds and as the item, so a query hands back the
    // geometry itself. The tree does not own it, which is why the vector keeps it.
    GEOSSTRtree_insert_r(ctx, arbol, g, g);
  }
  int halladas = 0;
  for (auto _ : state) {
    for (auto const& [x, y] : d.xy) {
      GEOSGeometry* p = GEOSGeom_createPointFromXY_r(ctx, x, y);
      GEOSGeometry const* cerca = GEOSSTRtree_nearest_r(ctx, arbol, p);
      double dist = 0;
      // The nearest search has no limit of its own, so the 75 given to Reverse_Geocode is applied
      // here. GEOSDistance_r returns 0 on failure, which counts as not found.
      if (cerca != nullptr && GEOSDistance_r(ctx, p, cerca, &dist) && dist <= 75) ++halladas;
      GEOSGeom_destroy_r(ctx, p);
    }
  }
  benchmark::DoNotOptimize(halladas);
  // The tree refers to the geometries, so it goes first; the context that serves all these calls
  // goes last.
  GEOSSTRtree_destroy_r(ctx, arbol);
  for (GEOSGeometry* g : geometrias) GEOSGeom_destroy_r(ctx, g);
  GEOS_finish_r(ctx);
}

BENCHMARK(BM_Calle_Nuestro)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Calle_Geos)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return InformeRazon::Main(argc, argv, "Geos", {"Calle"}); }
