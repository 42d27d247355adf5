#include "engine/navigation/routing_engine.h"

#include <cmath>

#include "engine/elements/elemento_gps.h"
#include "engine/geo/polilinea_coords.h"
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
  for (int32_t i = 0; i < kEntradasTabla; ++i) tabla_[i] = nullptr, buscada_[i] = false;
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
  for (int32_t i = 0; i < kEntradasTabla; ++i) tabla_[i] = nullptr, buscada_[i] = false;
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

void TRoutingEngine::Release_Closure() {
  if (Start_Network != nullptr) Start_Network->Release_Closure();
  if (End_Network != nullptr && End_Network != Start_Network) End_Network->Release_Closure();
  if (!tabla_) return;
  for (int32_t i = 0; i < kEntradasTabla; ++i) {
    if (tabla_[i] != nullptr && tabla_[i] != Start_Network && tabla_[i] != End_Network) tabla_[i]->Release_Closure();
  }
}

TRedMapa* TRoutingEngine::Network_Of(int32_t& nodo) {
  uint32_t const u = static_cast<uint32_t>(nodo);
  nodo = static_cast<int32_t>(u & TRedMapa::kMascaraNodo);
  // Negative identifiers are the engine's virtual nodes, never a network's.
  if ((u >> 31) != 0) return nullptr;
  if (Multi_Network == 0) return Start_Network;
  int32_t const id = static_cast<int32_t>((u >> 25) & 0x3F);
  if (id <= 1) return Start_Network;
  if (!tabla_) {
    tabla_ = std::make_unique<TRedMapa*[]>(kEntradasTabla);
    for (int32_t i = 0; i < kEntradasTabla; ++i) tabla_[i] = nullptr, buscada_[i] = false;
  }
  if (tabla_[id] != nullptr) return tabla_[id];
  if (buscada_[id] || Map_Set == nullptr) return nullptr;
  buscada_[id] = true;
  for (int32_t i = 0; i < Map_Set->Loaded_Maps.Count(); ++i) {
    if (!Map_Set->Loaded_Maps.Exists(i)) continue;
    TRedMapa* red = Red_De(Map_Set->Loaded_Maps[i], Network_Choice);
    if (red == nullptr || red->id_red != id || red->valor_grupo != Map_Group) continue;
    red->busqueda_simple = 0;
    tabla_[id] = red;
    return red;
  }
  return nullptr;
}

bool TRoutingEngine::Open_Node(int32_t nodo, TVistaNodo& vista) {
  vista = TVistaNodo();
  TRedMapa* red = Network_Of(nodo);
  return red != nullptr && red->Open_Node(nodo, vista);
}

int32_t TRoutingEngine::Block_Of(int32_t nodo) {
  TRedMapa* red = Network_Of(nodo);
  return red == nullptr ? -1 : red->Find_Block(nodo);
}

int32_t TRoutingEngine::Link_Target(TVistaNodo const& v, int32_t k) {
  if (v.registro == nullptr || v.red == nullptr || k < 0 || k >= v.enlaces) return 0;
  uint32_t const t = static_cast<uint32_t>(TRedMapa::Link_Target(v.registro, k, v.nodo)) & TRedMapa::kMascaraNodo;
  if (t == 0 && TRedMapa::Link_Crosses(v.registro, k)) {
    uint32_t const local = static_cast<uint32_t>(v.nodo) & TRedMapa::kMascaraNodo;
    for (TNodoMapaEx const& c : v.red->cruces) {
      if (c.nodo_local != local) continue;
      if (c.nodo_otra == 0 || c.id_red_otra < 2 || c.id_red_otra >= static_cast<uint32_t>(kEntradasTabla)) return 0;
      int32_t otro = static_cast<int32_t>(c.id_red_otra << 25);
      if (Network_Of(otro) == nullptr) return 0;
      return static_cast<int32_t>((c.nodo_otra & TRedMapa::kMascaraNodo) | (c.id_red_otra << 25));
    }
    return 0;
  }
  uint32_t const id = v.red->id_red >= 2 && v.red->id_red < kEntradasTabla ? static_cast<uint32_t>(v.red->id_red) : 0;
  return static_cast<int32_t>(t | (id << 25));
}

bool TRoutingEngine::Node_Units(int32_t nodo, int32_t& x, int32_t& y) {
  TRedMapa* red = Network_Of(nodo);
  return red != nullptr && red->Node_Units(nodo, x, y);
}

bool TRoutingEngine::Node_Coordinate(int32_t nodo, TPuntoCoord& punto) {
  punto = TPuntoCoord();
  int32_t x = 0, y = 0;
  if (!Node_Units(nodo, x, y)) return false;
  punto.Set_Raw(x, y);
  return true;
}

bool TRoutingEngine::Link_Bearing(TVistaNodo const& v, int32_t k, float& rumbo, DString* nombre,
                                  TCapaPolilineas** capa) {
  rumbo = 0.0f;
  if (capa != nullptr) *capa = nullptr;
  if (v.registro == nullptr || v.red == nullptr || k < 0 || k >= v.enlaces) return false;
  TPuntoCoord desde, hasta;
  int32_t x = 0, y = 0;
  if (!v.red->Node_Units(v.nodo, x, y)) return false;
  desde.Set_Raw(x, y);
  if (!Node_Coordinate(Link_Target(v, k), hasta)) hasta = desde;
  int32_t const carretera =
      v.aristas != nullptr ? TRedMapa::Edge_Road_Id(TRedMapa::Edge(v.aristas, TRedMapa::Link_Edge_Index(v.registro, k))) : -1;
  TPolilineaCoords forma;
  TPuntoCoord hacia = hasta;
  if (carretera >= 0 && v.red->Get_Link_Geometry(carretera, desde, hasta, forma, 0)) {
    if (nombre != nullptr) *nombre = forma.nom;
    if (capa != nullptr) *capa = forma.capa;
    if (forma.puntos.Count() >= 2) {
      // The direction the road leaves in: from the first point to the one 5 m along it.
      double recorrido = 0.0;
      TPuntoCoord const& a = forma.puntos[0];
      hacia = forma.puntos[forma.puntos.Count() - 1];
      for (int32_t i = 1; i < forma.puntos.Count(); ++i) {
        TPuntoCoord const& p = forma.puntos[i - 1];
        TPuntoCoord const& q = forma.puntos[i];
        double d = p.Distance(q, 2);
        if (recorrido + d >= 5.0 && d > 0.0) {
          TPuntoCoord m;
          m.Interpolate(q, p, static_cast<float>((5.0 - recorrido) / d));
          hacia = m;
          break;
        }
        recorrido += d;
      }
      desde = a;
    }
  }
  float r = desde.Same_Position(hacia) ? 0.0f : desde.Bearing_To(hacia, 1);
  rumbo = r < 0.0f ? 0.0f : r;
  return true;
}

bool TRoutingEngine::Marca_De(int32_t nodo, int32_t desde, int32_t enlace, uint8_t*& byte, uint8_t& bit) {
  TRedMapa* red = Network_Of(nodo);
  if (red == nullptr) return false;
  if (red->primaria && desde >= 0 && enlace >= 0 && enlace < 8) {
    int32_t f = desde;
    if (Network_Of(f) == red) {
      int32_t const b = red->Find_Block(f);
      TCierreBloque* c = red->Closure(b);
      int32_t const off = f - red->Block_First(b);
      if (c != nullptr && off >= 0 && static_cast<size_t>(off) < c->enlaces.size()) {
        byte = &c->enlaces[static_cast<size_t>(off)];
        bit = static_cast<uint8_t>(1u << enlace);
        return true;
      }
    }
  }
  int32_t const b = red->Find_Block(nodo);
  TCierreBloque* c = red->Closure(b);
  int32_t const off = nodo - red->Block_First(b);
  if (c == nullptr || off < 0 || static_cast<size_t>(off / 8) >= c->bits.size()) return false;
  byte = &c->bits[static_cast<size_t>(off / 8)];
  bit = static_cast<uint8_t>(1u << (off % 8));
  return true;
}

bool TRoutingEngine::Is_Closed(int32_t nodo, int32_t desde, int32_t enlace) {
  uint8_t* byte = nullptr;
  uint8_t bit = 0;
  return Marca_De(nodo, desde, enlace, byte, bit) && (*byte & bit) != 0;
}

void TRoutingEngine::Mark_Closed(int32_t nodo, int32_t desde, int32_t enlace) {
  uint8_t* byte = nullptr;
  uint8_t bit = 0;
  if (Marca_De(nodo, desde, enlace, byte, bit)) *byte = static_cast<uint8_t>(*byte | bit);
}

int32_t TRoutingEngine::Road_Between(int32_t a, int32_t b, float& longitud) {
  longitud = 0.0f;
  auto busca = [&](int32_t desde, int32_t hasta) -> int32_t {
    TVistaNodo v;
    if (!Open_Node(desde, v) || v.aristas == nullptr) return -1;
    int32_t mejor = -1;
    uint32_t largo_mejor = 0;
    uint32_t const h = static_cast<uint32_t>(hasta) & TRedMapa::kMascaraNodo;
    for (int32_t k = 0; k < v.enlaces; ++k) {
      if ((static_cast<uint32_t>(Link_Target(v, k)) & TRedMapa::kMascaraNodo) != h) continue;
      uint8_t const* e = TRedMapa::Edge(v.aristas, TRedMapa::Link_Edge_Index(v.registro, k));
      uint32_t largo = TRedMapa::Edge_Length(e);
      if (mejor < 0 || largo < largo_mejor) {
        mejor = TRedMapa::Edge_Road_Id(e);
        largo_mejor = largo;
      }
    }
    if (mejor >= 0) longitud = static_cast<float>(largo_mejor);
    return mejor;
  };
  int32_t r = busca(a, b);
  return r >= 0 ? r : busca(b, a);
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
