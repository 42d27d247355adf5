// The state query of every command of the catalogue, as a menu refresh asks it, over a document of
// 20 tracks and 5 waypoint files; beside a floor that reads the same answers from an array filled
// once. The query must stay a few reads per id: the ratio printed after the runs says how far above
// that floor it is.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "bench/bench_ratio.h"
#include "engine/elements/baliza.h"
#include "engine/elements/balizas.h"
#include "engine/facade/comandas_quorv_gps.h"
#include "engine/facade/datos_quorv_gps.h"
#include "engine/tracks/vol_gps.h"
#include "engine/viewer/visor_quorv_gps_pocket.h"

namespace {

struct Respuesta {
  int32_t tipo;
  int32_t marcado;
  bool visible;
  bool habilitado;
};

struct Escena {
  Escena() {
    visor = std::make_unique<TVisor_QuorvGPSPocket>();
    documento = new TDatos_QuorvGPS_Pocket(&visor->elemento);
    visor->Bind_Document(documento);
    documento->visor = visor.get();
    for (int i = 0; i < 20; ++i) documento->tracks.Insert_Child(new TVolGPS(&documento->tracks), -1);
    for (int i = 0; i < 5; ++i) {
      auto* fichero = new TBalizas(&documento->balizas, 0);
      for (int j = 0; j < 10; ++j) fichero->Insert_Waypoint(new TBaliza(fichero), -1, false);
      documento->balizas.Insert_Child(fichero, -1);
    }
    for (int32_t id = 1; id < 3000; ++id) {
      DString nombre;
      NomComanda(id, nombre);
      if (nombre != "_!!!!") ids.push_back(id);
    }
  }
  ~Escena() {
    visor->Shutdown();
    delete documento;
  }
  std::unique_ptr<TVisor_QuorvGPSPocket> visor;
  TDatos_QuorvGPS_Pocket* documento = nullptr;
  std::vector<int32_t> ids;
};

Escena& La_Escena() {
  static Escena escena;
  return escena;
}

void BM_EstadosCatalogo_Nuestro(benchmark::State& state) {
  Escena& e = La_Escena();
  for (auto _ : state) {
    for (int32_t id : e.ids) {
      Respuesta r{};
      e.visor->Get_Command_State(id, r.tipo, r.marcado, r.visible, r.habilitado, nullptr);
      benchmark::DoNotOptimize(r);
    }
  }
  state.counters["ids"] = static_cast<double>(e.ids.size());
}
BENCHMARK(BM_EstadosCatalogo_Nuestro);

void BM_EstadosCatalogo_Tabla(benchmark::State& state) {
  Escena& e = La_Escena();
  std::vector<Respuesta> tabla(e.ids.size());
  for (size_t i = 0; i < e.ids.size(); ++i) {
    Respuesta& r = tabla[i];
    e.visor->Get_Command_State(e.ids[i], r.tipo, r.marcado, r.visible, r.habilitado, nullptr);
  }
  for (auto _ : state) {
    for (size_t i = 0; i < e.ids.size(); ++i) {
      Respuesta r = tabla[i];
      benchmark::DoNotOptimize(r);
    }
  }
}
BENCHMARK(BM_EstadosCatalogo_Tabla);

}  // namespace

int main(int argc, char** argv) { return InformeRazon::Main(argc, argv, "Tabla", {"EstadosCatalogo"}); }
