#include "engine/navigation/routing_engine.h"

#include "engine/elements/elemento_gps.h"
#include "engine/geo/punto_coord.h"
#include "engine/maps/cjto_charts.h"
#include "engine/navigation/red_mapa.h"
#include "engine/navigation/route_job.h"
#include "engine/navigation/routing_params.h"
#include "engine/vectormaps/mapa_vectorial.h"

namespace {

TRedMapa* Red_De(TMapa& mapa, int32_t eleccion) {
  if (mapa.Vector_Map == nullptr) return nullptr;
  // The holder does not depend on the position asked.
  TRedesMapa* redes = mapa.Vector_Map->Get_Road_Network(TPuntoCoord(), 0.0f);
  if (redes == nullptr) return nullptr;
  if (eleccion == 1 && redes->segunda != nullptr) return redes->segunda;
  return redes->primera;
}

}  // namespace

TRoutingEngine::TRoutingEngine(TCjtoCharts* conjunto)
    : Map_Set(conjunto), inicio_timers_(std::chrono::steady_clock::now()) {}

TRoutingEngine::~TRoutingEngine() = default;

void TRoutingEngine::Entra_En_Tabla(TRedMapa* red) {
  if (red == nullptr || red->id_red < 2 || red->id_red >= kEntradasTabla) return;
  tabla_[red->id_red] = red;
}

bool TRoutingEngine::Collect_Networks() {
  TCriticalSectionLock bloqueo(&seccion_, true);
  Network_Choice = 0;
  Start_Network = End_Network = nullptr;
  Current_Network_Id = 0;
  Map_Group = 0;
  if (!tabla_) tabla_ = std::make_unique<TRedMapa*[]>(kEntradasTabla);
  for (int32_t i = 0; i < kEntradasTabla; ++i) tabla_[i] = nullptr;
  Multi_Network = 1;
  if (Map_Set == nullptr) return false;
  for (int32_t i = 0; i < Map_Set->Loaded_Maps.Count(); ++i) {
    if (!Map_Set->Loaded_Maps.Exists(i)) continue;
    TRedMapa* red = Red_De(Map_Set->Loaded_Maps[i], Network_Choice);
    if (red == nullptr) continue;
    if (red->num_nodos > 1) {
      Start_Network = red;
      Map_Group = red->valor_grupo;
    }
    Entra_En_Tabla(red);
  }
  return Start_Network != nullptr;
}

void TRoutingEngine::Select_Networks(int32_t eleccion, TRedMapa* inicio, TRedMapa* fin) {
  TCriticalSectionLock bloqueo(&seccion_, true);
  Network_Choice = eleccion;
  Start_Network = inicio;
  End_Network = fin;
  Map_Group = inicio != nullptr ? inicio->valor_grupo : 0;
  Multi_Network = 1;
  if (!tabla_) tabla_ = std::make_unique<TRedMapa*[]>(kEntradasTabla);
  for (int32_t i = 0; i < kEntradasTabla; ++i) tabla_[i] = nullptr;
  Entra_En_Tabla(inicio);
  Entra_En_Tabla(fin);
  if (Map_Set == nullptr) return;
  bool const una = inicio == fin;
  for (int32_t i = 0; i < Map_Set->Loaded_Maps.Count(); ++i) {
    if (!Map_Set->Loaded_Maps.Exists(i)) continue;
    TRedMapa* red = Red_De(Map_Set->Loaded_Maps[i], eleccion);
    if (red == nullptr) continue;
    Entra_En_Tabla(red);
    red->busqueda_simple = una ? 1 : 0;
  }
}

void TRoutingEngine::Release_Network_Caches() {
  TCriticalSectionLock bloqueo(&seccion_, true);
  if (!tabla_) {
    if (Start_Network != nullptr) Start_Network->Release_Blocks();
    return;
  }
  for (int32_t i = 0; i < kEntradasTabla; ++i) {
    if (tabla_[i] != nullptr) tabla_[i]->Release_Blocks();
  }
}

void TRoutingEngine::Start_Timers() { inicio_timers_ = std::chrono::steady_clock::now(); }

uint32_t TRoutingEngine::Elapsed_Ms() const {
  auto const d = std::chrono::steady_clock::now() - inicio_timers_;
  return static_cast<uint32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(d).count());
}

TRedMapa* TRoutingEngine::Network_In_Table(int32_t id) const {
  if (!tabla_ || id < 2 || id >= kEntradasTabla) return nullptr;
  return tabla_[id];
}

std::unique_ptr<TRouteJob> TRoutingEngine::New_Route_Job() { return std::make_unique<TRouteJob>(*this); }

std::unique_ptr<TRoutingParams> TRoutingEngine::New_Routing_Params() { return std::make_unique<TRoutingParams>(*this); }

// Until the network decodes its blocks no node has links to leave by.
int32_t TRoutingEngine::Node_Continuations(TRedMapa*, int32_t, VectorP<TAlternativaRuta>&, bool) { return 0; }

TRoutingEngine* Routing_Engine_Of(TElementoGPS* elemento) {
  // Parents form a short chain (map, map element, map set); the bound only guards a cycle.
  int pasos = 0;
  for (TElementoGPS* e = elemento != nullptr ? elemento->GetPadre() : nullptr; e != nullptr && pasos < 64;
       e = e->GetPadre(), ++pasos) {
    if (auto* conjunto = dynamic_cast<TCjtoCharts*>(e)) return conjunto->Routing_Engine;
  }
  return nullptr;
}
