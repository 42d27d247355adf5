// The route search between seeded node pairs of the Andorra sample map's main road network, searched
// by the route job, beside Boost.Graph's Dijkstra on the same network exported as a link graph (the
// floor: the same algorithm on a graph already in memory, with no block decoding nor rules) and beside
// libroutino's Routino_CalculateRoute between the same positions on planetsplitter's database of the
// same extract (shortest motorcar routes). The whole calculation (snapping both positions, the
// virtual end nodes, the search and the main-road result) between seeded positions beside
// Routino_FindWaypoint and Routino_CalculateRoute between the same positions.

#include <benchmark/benchmark.h>
#include <routino.h>
#include <stdlib.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "bench/bench_ratio.h"
#include "engine/base/string_nom_fitx.h"
#include "engine/geo/datum.h"
#include "engine/navigation/route_job.h"
#include "engine/navigation/route_request.h"
#include "engine/tracks/ruta.h"
#include "engine/navigation/routing_engine.h"
#include "engine/tracks/ruta_on_road.h"
#include "engine/vectormaps/mapa_vectorial.h"
#include "tests/navigation/grafo_red.h"

namespace {

// Prepares one set of seeded node pairs and positions and runs it through the route job, the
// exported graph and libroutino. The Andorra object, built at the first call of El_Mapa and so
// outside the timed loops, opens the map, binds the routing engine to its first network, draws the
// pairs, exports the graph and lastly prepares Routino. Failures are kept as text in two strings,
// so a missing Routino skips its own benchmarks and leaves the others running. The Ruta cases
// start from nodes, the Calculo cases from shifted positions, and main prints the ratios.
struct Andorra {
  TMapaVectorialFast mapa{nullptr};
  TRoutingEngine motor{nullptr};
  // Borrowed from the map, not owned; null if the constructor returned early, so check error
  // before using it.
  TRedMapa* red = nullptr;
  std::vector<std::pair<int32_t, int32_t>> pares;
  std::vector<std::pair<TPuntoCoord, TPuntoCoord>> posiciones;
  std::unique_ptr<grafo_red::TGrafoRed> grafo;
  std::string error;

  Andorra() {
    DString e;
    std::string const ruta = std::string(QUORV_BIN_DIR) + "/maps/Andorra.vmap";
    if (!Datums_Engine().Load(e) || !mapa.Open_Map_File(TStringNomFitx(ruta.c_str()), e, nullptr, nullptr, false)) {
      error = ruta + ": " + e.c_str();
      return;
    }
    // redes is tested first because it may be null; the second test reads through it.
    if (mapa.redes == nullptr || !mapa.redes->primera->Is_Loaded()) {
      error = "the Andorra map carries no road network";
      return;
    }
    red = mapa.redes->primera;
    // Start and end share the one network, so the search stays within it.
    motor.Start_Network = motor.End_Network = red;
    motor.Multi_Network = 0;
    // The fixed seed repeats the same pairs in each run. The distributions are left to the
    // standard library, so another library may draw other pairs from it.
    std::mt19937 azar(20261229u);
    // Both bounds are included: nodes 1 to num_nodos - 1 can be drawn and node 0 cannot. Nothing
    // prevents a pair with the same node twice.
    std::uniform_int_distribution<int32_t> nodo(1, red->num_nodos - 1);
    for (int i = 0; i < 20; ++i) pares.emplace_back(nodo(azar), nodo(azar));
    // Positions some 20 m beside the pairs' nodes, so that the ends snap onto links.
    std::uniform_real_distribution<double> desvio(-0.0002, 0.0002);
    // x is the longitude and y the latitude, in degrees. An offset of 0.0002 is about 22 m in
    // latitude and about 16 m in longitude at Andorra's 42.5 degrees.
    for (auto const& p : pares) {
      TPuntoCoord a, b;
      motor.Node_Coordinate(p.first, a);
      motor.Node_Coordinate(p.second, b);
      double x0, y0, x1, y1;
      a.Get_Position(x0, y0);
      b.Get_Position(x1, y1);
      a.Set_Position(TPuntoGrados(x0 + desvio(azar), y0 + desvio(azar)));
      b.Set_Position(TPuntoGrados(x1 + desvio(azar), y1 + desvio(azar)));
      posiciones.emplace_back(a, b);
    }
    grafo = std::make_unique<grafo_red::TGrafoRed>(motor, *red, 1, 32);
    // Comes last because it needs the pairs and the engine's node coordinates.
    Prepara_Routino();
  }

  // The database may be loaded even when a later step failed, so the pointer decides, not
  // error_routino.
  ~Andorra() {
    if (routino != nullptr) Routino_UnloadDatabase(routino);
  }

  // Turns the extract into a Routino database in a new temporary folder, loads it with the
  // motorcar profile, and finds the waypoints of the pairs. Each failing step sets error_routino
  // and returns, leaving the later fields null or empty.
  void Prepara_Routino() {
    char plantilla[] = "/tmp/quorv-routino-XXXXXX";
    // mkdtemp writes the final name over the X characters, so the template must be a writable
    // array.
    if (mkdtemp(plantilla) == nullptr) {
      error_routino = "no temporary folder";
      return;
    }
    std::string const dir = plantilla;
    // Routino's reader wants the version in the extract's osm tag, which osmconvert left out.
    std::string const orden = "zcat '" + std::string(QUORV_SOURCE_DIR) +
                              "/data/osm/andorra.osm.gz' | sed '2s/<osm /<osm version=\"0.6\" /' > '" + dir +
                              "/andorra.osm' && planetsplitter --dir='" + dir +
                              "' --tagging=/usr/share/routino/tagging.xml '" + dir + "/andorra.osm' > /dev/null 2>&1";
    // The && runs planetsplitter only after sed has succeeded, and a program the shell cannot find
    // also gives a nonzero status.
    if (std::system(orden.c_str()) != 0) {
      error_routino = "planetsplitter (package routino) failed or is missing";
      return;
    }
    routino = Routino_LoadDatabase(dir.c_str(), nullptr);
    // The Routino parsers return 0 on success, hence the comparisons with 0.
    if (routino == nullptr || Routino_ParseXMLProfiles("/usr/share/routino/profiles.xml") != 0 ||
        Routino_ParseXMLTranslations("/usr/share/routino/translations.xml") != 0) {
      error_routino = "libroutino cannot load its database or profiles";
      return;
    }
    perfil = Routino_GetProfile("motorcar");
    traduccion = Routino_GetTranslation("en");
    // The profile has to be validated against the loaded database before it is used for waypoints
    // and routes.
    if (perfil == nullptr || traduccion == nullptr || Routino_ValidateProfile(routino, perfil) != 0) {
      error_routino = "libroutino has no motorcar profile for the database";
      return;
    }
    // Uses the nodes' own coordinates, without the random offset, and does the lookup here so that
    // BM_Ruta_Routino times the route calculation alone.
    for (auto const& p : pares) {
      TPuntoCoord a, b;
      motor.Node_Coordinate(p.first, a);
      motor.Node_Coordinate(p.second, b);
      double x0, y0, x1, y1;
      a.Get_Position(x0, y0);
      b.Get_Position(x1, y1);
      // Routino takes latitude before longitude, so y goes first.
      Routino_Waypoint* wa = Routino_FindWaypoint(routino, perfil, y0, x0);
      Routino_Waypoint* wb = Routino_FindWaypoint(routino, perfil, y1, x1);
      // A pair with an end that Routino cannot place is dropped, so puntos can be shorter than
      // pares; the counter in BM_Ruta_Routino shows how many remain.
      if (wa != nullptr && wb != nullptr) puntos.push_back({wa, wb});
    }
  }

  Routino_Database* routino = nullptr;
  Routino_Profile* perfil = nullptr;
  Routino_Translation* traduccion = nullptr;
  std::vector<std::pair<Routino_Waypoint*, Routino_Waypoint*>> puntos;
  std::string error_routino;
};

Andorra& El_Mapa() {
  static Andorra m;
  return m;
}

// Used by both the bare search and the whole calculation, so that their settings cannot drift
// apart.
TPerfilRuta Perfil() {
  TPerfilRuta p;
  p.Params_Shortest_Route = 31;
  p.Algorithm_Shortest_Route = 1;
  p.Vehicle_Type = 2;
  return p;
}

void BM_Ruta_Nuestro(benchmark::State& state) {
  Andorra& m = El_Mapa();
  if (!m.error.empty()) {
    state.SkipWithError(m.error.c_str());
    return;
  }
  // One job serves the searches of all iterations, so its construction is not timed;
  // BM_Calculo_Nuestro makes a new one per route.
  TRouteJob job(m.motor, Perfil());
  for (auto _ : state) {
    for (auto const& p : m.pares) {
      // A fresh result and error text per search keep one route from adding to the previous one.
      TRutaOnRoad datos;
      DString error;
      benchmark::DoNotOptimize(
          job.Search(p.first, p.second, -1.0f, nullptr, datos, nullptr, error, 1.39f, false, true, nullptr, nullptr));
    }
  }
  state.counters["pares"] = static_cast<double>(m.pares.size());
}

void BM_Ruta_BoostGraph(benchmark::State& state) {
  Andorra& m = El_Mapa();
  if (!m.error.empty()) {
    state.SkipWithError(m.error.c_str());
    return;
  }
  for (auto _ : state) {
    for (auto const& p : m.pares) benchmark::DoNotOptimize(m.grafo->Coste(p.first, p.second));
  }
}

void BM_Ruta_Routino(benchmark::State& state) {
  Andorra& m = El_Mapa();
  if (!m.error.empty() || !m.error_routino.empty()) {
    // At least one of the two texts is filled here, and joining them reports whichever it is.
    state.SkipWithError((m.error + m.error_routino).c_str());
    return;
  }
  for (auto _ : state) {
    for (auto const& p : m.puntos) {
      Routino_Waypoint* w[2] = {p.first, p.second};
      Routino_Output* r =
          Routino_CalculateRoute(m.routino, m.perfil, m.traduccion, w, 2, ROUTINO_ROUTE_SHORTEST | ROUTINO_ROUTE_LIST_TEXT_ALL, nullptr);
      benchmark::DoNotOptimize(r);
      // Freeing the route is part of the timed work, and without it memory would grow with each
      // iteration. Null means no route was found.
      if (r != nullptr) Routino_DeleteRoute(r);
    }
  }
  state.counters["pares"] = static_cast<double>(m.puntos.size());
}

void BM_Calculo_Nuestro(benchmark::State& state) {
  Andorra& m = El_Mapa();
  if (!m.error.empty()) {
    state.SkipWithError(m.error.c_str());
    return;
  }
  for (auto _ : state) {
    for (auto const& p : m.posiciones) {
      TRouteRequest q;
      TRuta ruta(nullptr);
      // The same position serves as the end of the route and as the point to snap.
      q.Start = q.Start_Snap_Position = p.first;
      q.Goal = q.Goal_Snap_Position = p.second;
      // The request holds only a pointer, so ruta must outlive the calculation; both last for this
      // pass of the loop.
      q.Route = &ruta;
      q.Mode = 2;
      TRouteJob job(m.motor, Perfil());
      benchmark::DoNotOptimize(job.Calculate(q, 0.0008952465141192079, nullptr, false));
    }
  }
  state.counters["pares"] = static_cast<double>(m.posiciones.size());
}

void BM_Calculo_Routino(benchmark::State& state) {
  Andorra& m = El_Mapa();
  if (!m.error.empty() || !m.error_routino.empty()) {
    state.SkipWithError((m.error + m.error_routino).c_str());
    return;
  }
  for (auto _ : state) {
    for (auto const& p : m.posiciones) {
      double x0, y0, x1, y1;
      p.first.Get_Position(x0, y0);
      p.second.Get_Position(x1, y1);
      // Unlike in BM_Ruta_Routino, the lookup is inside the timed loop, to match the snapping that
      // Calculate does.
      Routino_Waypoint* w[2] = {Routino_FindWaypoint(m.routino, m.perfil, y0, x0),
                                Routino_FindWaypoint(m.routino, m.perfil, y1, x1)};
      if (w[0] != nullptr && w[1] != nullptr) {
        Routino_Output* r = Routino_CalculateRoute(m.routino, m.perfil, m.traduccion, w, 2,
                                                   ROUTINO_ROUTE_SHORTEST | ROUTINO_ROUTE_LIST_TEXT_ALL, nullptr);
        benchmark::DoNotOptimize(r);
        if (r != nullptr) Routino_DeleteRoute(r);
      }
      // The library allocates the waypoints and leaves them to the caller. free accepts null, so a
      // failed lookup needs no test.
      free(w[0]);
      free(w[1]);
    }
  }
  state.counters["pares"] = static_cast<double>(m.posiciones.size());
}

BENCHMARK(BM_Ruta_Nuestro)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Ruta_BoostGraph)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Ruta_Routino)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Calculo_Nuestro)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Calculo_Routino)->Unit(benchmark::kMillisecond);

}  // namespace

// Runs the benchmarks itself because Ruta is compared with two peers.
int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  InformeTiempos informe;
  benchmark::RunSpecifiedBenchmarks(&informe);
  double const nuestro = informe.Tiempo("BM_Ruta_Nuestro");
  for (char const* peer : {"BoostGraph", "Routino"}) {
    // The peer's time is divided by ours, so 40 ms against 20 ms prints 2.00x and values above 1
    // mean the route job is faster. The test for times above 0 avoids a division by zero and
    // leaves out a case without a time.
    double const suyo = informe.Tiempo(std::string("BM_Ruta_") + peer);
    if (nuestro > 0 && suyo > 0) std::printf("%-20s %.2fx %s\n", "Ruta", suyo / nuestro, peer);
  }
  double const calculo = informe.Tiempo("BM_Calculo_Nuestro");
  double const calculo_routino = informe.Tiempo("BM_Calculo_Routino");
  if (calculo > 0 && calculo_routino > 0) std::printf("%-20s %.2fx %s\n", "Calculo", calculo_routino / calculo, "Routino");
  benchmark::Shutdown();
  return 0;
}
