/*
 * Gives a route search one road graph over the networks of several loaded maps, with temporary
 * nodes laid on top of it. A node identifier carries a network id from bit 25 up and a node number
 * below it; Network_Of splits the two and finds the network, which relies on Collect_Networks or
 * Select_Networks having chosen the networks first. Open_Node turns an identifier into a view,
 * looking at the engine's own records before the map's, and the link methods work from that view.
 * Setup_Virtual_Nodes uses this order to splice snapped route ends into the graph without touching
 * map data, and Make_Stop_Node folds a run of nodes into one. Follow_Road uses the same graph to
 * lengthen an existing route link by link.
 */
#include "engine/navigation/routing_engine.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "engine/base/monitor_proc.h"
#include "engine/base/var_config.h"
#include "engine/elements/ajuste_vinculado.h"
#include "engine/elements/baliza.h"
#include "engine/elements/elemento_gps.h"
#include "engine/elements/thread_block_elem.h"
#include "engine/geo/polilinea_coords.h"
#include "engine/geo/punto_coord.h"
#include "engine/maps/cjto_charts.h"
#include "engine/tracks/alternativas_ruta.h"
#include "engine/tracks/ruta.h"
#include "engine/tracks/ruta_on_road.h"
#include "engine/navigation/red_mapa.h"
#include "engine/navigation/detailing_passes.h"
#include "engine/navigation/route_job.h"
#include "engine/navigation/routing_params.h"
#include "engine/vectormaps/mapa_vectorial.h"

namespace {

// Copies the bytes instead of casting the pointer, because records are plain byte arrays with no
// promise of 4-byte alignment. The value is in the machine's own byte order, matching Pon32.
uint32_t Lee32(uint8_t const* p) {
  uint32_t v;
  std::memcpy(&v, p, 4);
  return v;
}

void Pon32(uint8_t* p, uint32_t v) { std::memcpy(p, &v, 4); }

// A normal link: target, then edge index, usable flag and turn mask.
void Pon_Enlace(uint8_t* registro, int32_t k, int32_t destino, int32_t arista, bool usable, uint16_t giros) {
  // A record is a 4-byte header followed by 8 bytes per link, so link 1 has its target at byte 12
  // and its second word at byte 16.
  Pon32(registro + 4 + 8 * k, static_cast<uint32_t>(destino));
  // Edge index in bits 0-11, usable flag in bit 12, turn mask from bit 16. Edge 5, usable, with
  // mask 0xFFFF gives 0xFFFF1005. An index above 4095 would lose its upper bits here.
  Pon32(registro + 8 + 8 * k,
        (static_cast<uint32_t>(arista) & 0xFFF) | (usable ? 1u << 12 : 0u) | (static_cast<uint32_t>(giros) << 16));
}

// The link count sits in the top four bits of the header and the other 28 bits are kept. Two links
// give 0x20000000; counts above 7 are stored as 7.
void Pon_Cuenta(uint8_t* registro, int32_t n) {
  uint32_t h = Lee32(registro) & 0x0FFFFFFF;
  Pon32(registro, h | (static_cast<uint32_t>(std::min(n, 7)) << 28));
}

// Adds up the distances between neighbouring points; a shape with fewer than two points has length
// 0.
double Largo_Forma(TPolilineaCoords const& f) {
  double l = 0.0;
  for (int32_t i = 1; i < f.puntos.Count(); ++i) l += f.puntos[i - 1].Distance(f.puntos[i], 1);
  return l;
}

// Choice 1 asks for the map's second network but falls back to the first when there is none, so a
// map with only one network still takes part. Null means the map has no vector data or no road
// networks.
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

// Ids 0 and 1 are never entered, because Network_Of sends those straight to Start_Network. A later
// network with the same id replaces the earlier one.
void TRoutingEngine::Entra_En_Tabla(TRedMapa* red) {
  if (red == nullptr || red->id_red < 2 || red->id_red >= kEntradasTabla) return;
  tabla_[red->id_red] = red;
}

// Starts again from nothing: an earlier Select_Networks choice and its end network are dropped.
// Returns false when no loaded map has a network with more than one node.
bool TRoutingEngine::Collect_Networks() {
  TCriticalSectionLock bloqueo(&seccion_, true);
  Network_Choice = 0;
  Start_Network = End_Network = nullptr;
  Current_Network_Id = 0;
  Map_Group = 0;
  if (!tabla_) tabla_ = std::make_unique<TRedMapa*[]>(kEntradasTabla);
  // buscada_ has to be cleared along with the table; otherwise an id that was searched for in vain
  // before would stay unknown even after its map was loaded.
  for (int32_t i = 0; i < kEntradasTabla; ++i) tabla_[i] = nullptr, buscada_[i] = false;
  Multi_Network = 1;
  if (Map_Set == nullptr) return false;
  for (int32_t i = 0; i < Map_Set->Loaded_Maps.Count(); ++i) {
    if (!Map_Set->Loaded_Maps.Exists(i)) continue;
    TRedMapa* red = Red_De(Map_Set->Loaded_Maps[i], Network_Choice);
    if (red == nullptr) continue;
    if (red->num_nodos > 1) {
      // The last loaded map that qualifies wins, and its group becomes the one Network_Of accepts
      // for networks it looks up later.
      Start_Network = red;
      Map_Group = red->valor_grupo;
    }
    Entra_En_Tabla(red);
  }
  return Start_Network != nullptr;
}

// Sets the networks for a route whose ends are already known. The two given networks are entered
// before the map set is looked at, so an engine without a map set still works with them.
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
    // Set to 1 only while start and end share one network; Network_Of sets it back to 0 on a
    // network it has to look up during a search.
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

// Counts on the steady clock, so changes to the wall clock don't matter. The 32-bit result wraps
// after about 49.7 days.
uint32_t TRoutingEngine::Elapsed_Ms() const {
  auto const d = std::chrono::steady_clock::now() - inicio_timers_;
  return static_cast<uint32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(d).count());
}

// A plain lookup: unlike Network_Of it neither searches the loaded maps nor sends ids 0 and 1 to
// Start_Network.
TRedMapa* TRoutingEngine::Network_In_Table(int32_t id) const {
  if (!tabla_ || id < 2 || id >= kEntradasTabla) return nullptr;
  return tabla_[id];
}

void TRoutingEngine::Release_Closure() {
  // The start and end networks are handled by themselves because ids below 2 are not in the table;
  // the loop then skips them so that neither is released twice.
  if (Start_Network != nullptr) Start_Network->Release_Closure();
  if (End_Network != nullptr && End_Network != Start_Network) End_Network->Release_Closure();
  if (!tabla_) return;
  for (int32_t i = 0; i < kEntradasTabla; ++i) {
    if (tabla_[i] != nullptr && tabla_[i] != Start_Network && tabla_[i] != End_Network) tabla_[i]->Release_Closure();
  }
}

// Changes its argument: on return nodo is the number inside the network, with the network id
// removed. This happens even when the result is null, so a caller that still needs the full
// identifier must pass a copy. For example (3 << 25) | 5 looks up network 3 and leaves 5.
TRedMapa* TRoutingEngine::Network_Of(int32_t& nodo) {
  uint32_t const u = static_cast<uint32_t>(nodo);
  nodo = static_cast<int32_t>(u & TRedMapa::kMascaraNodo);
  // Negative identifiers are the engine's virtual nodes, never a network's.
  if ((u >> 31) != 0) return nullptr;
  if (Multi_Network == 0) return Start_Network;
  // The mask allows ids up to 63, and the id indexes tabla_ below without another check, so
  // kEntradasTabla must not be less than 64.
  int32_t const id = static_cast<int32_t>((u >> 25) & 0x3F);
  if (id <= 1) return Start_Network;
  if (!tabla_) {
    tabla_ = std::make_unique<TRedMapa*[]>(kEntradasTabla);
    for (int32_t i = 0; i < kEntradasTabla; ++i) tabla_[i] = nullptr, buscada_[i] = false;
  }
  if (tabla_[id] != nullptr) return tabla_[id];
  // A missing network is searched for once only; the flag keeps the loop over the maps from
  // running again for each link that points there. Collect_Networks and Select_Networks clear it.
  if (buscada_[id] || Map_Set == nullptr) return nullptr;
  buscada_[id] = true;
  for (int32_t i = 0; i < Map_Set->Loaded_Maps.Count(); ++i) {
    if (!Map_Set->Loaded_Maps.Exists(i)) continue;
    TRedMapa* red = Red_De(Map_Set->Loaded_Maps[i], Network_Choice);
    // Ids are matched together with the group, so a network with the right id but from another
    // group is passed over.
    if (red == nullptr || red->id_red != id || red->valor_grupo != Map_Group) continue;
    red->busqueda_simple = 0;
    tabla_[id] = red;
    return red;
  }
  return nullptr;
}

// The view points into the engine's arrays for virtual nodes, the stop node and copies, so it goes
// stale when those are reset or rebuilt. reservado is set to this engine to tell such records from
// a map's.
bool TRoutingEngine::Open_Node(int32_t nodo, TVistaNodo& vista) {
  vista = TVistaNodo();
  auto propia = [&](uint8_t const* registro, uint8_t const* aristas, int32_t enlaces, TRedMapa* red, int32_t id) {
    vista.registro = registro;
    vista.aristas = aristas;
    vista.enlaces = enlaces;
    vista.red = red;
    vista.nodo = id;
    vista.reservado = this;
    return true;
  };
  if (nodo < 0) {
    // The test against -1 is needed because -1 marks an unused slot; without it, asking for node
    // -1 would match one.
    for (TNodoVirtual const& v : virtuales_)
      if (v.id == nodo && v.id != -1) return propia(v.registro, aristas_, 2, v.red, nodo);
    if (nodo == kNodoParada && parada_.red != nullptr)
      return propia(parada_.registro, parada_.aristas, parada_.enlaces, parada_.red, nodo);
    return false;
  }
  // Copies come before the network, which is what makes the search see their redirected links.
  // They are compared with the full identifier, so this must run before Network_Of strips nodo.
  for (TCopiaNodo const& c : copias_)
    if (c.id == nodo)
      return propia(c.registro, aristas_, c.enlaces, c.red, static_cast<int32_t>(static_cast<uint32_t>(nodo) & TRedMapa::kMascaraNodo));
  TRedMapa* red = Network_Of(nodo);
  return red != nullptr && red->Open_Node(nodo, vista);
}

// Gives -1 when the identifier belongs to no known network, which includes the virtual nodes.
int32_t TRoutingEngine::Block_Of(int32_t nodo) {
  TRedMapa* red = Network_Of(nodo);
  return red == nullptr ? -1 : red->Find_Block(nodo);
}

// Returns a full identifier that can be handed back to Open_Node, or 0 when the link doesn't exist
// or leads to a network that isn't available.
int32_t TRoutingEngine::Link_Target(TVistaNodo const& v, int32_t k) {
  if (v.registro == nullptr || v.red == nullptr || k < 0 || k >= v.enlaces) return 0;
  // The engine's own records hold global targets already.
  if (Es_Propia(v)) return static_cast<int32_t>(Lee32(v.registro + 4 + 8 * k));
  uint32_t const t = static_cast<uint32_t>(TRedMapa::Link_Target(v.registro, k, v.nodo)) & TRedMapa::kMascaraNodo;
  // Target 0 together with the crossing flag means the link leaves this network. The crossing
  // list, looked up by the local node number, names the network and node on the other side.
  if (t == 0 && TRedMapa::Link_Crosses(v.registro, k)) {
    uint32_t const local = static_cast<uint32_t>(v.nodo) & TRedMapa::kMascaraNodo;
    for (TNodoMapaEx const& c : v.red->cruces) {
      if (c.nodo_local != local) continue;
      if (c.nodo_otra == 0 || c.id_red_otra < 2 || c.id_red_otra >= static_cast<uint32_t>(kEntradasTabla)) return 0;
      // Only the network id goes into this temporary, since Network_Of overwrites what it is
      // given. The call checks that the other network can be found and enters it in the table if
      // needed.
      int32_t otro = static_cast<int32_t>(c.id_red_otra << 25);
      if (Network_Of(otro) == nullptr) return 0;
      return static_cast<int32_t>((c.nodo_otra & TRedMapa::kMascaraNodo) | (c.id_red_otra << 25));
    }
    return 0;
  }
  // Puts the network id back on a local target, leaving it at 0 for ids outside the table. Node 5
  // of network 3 becomes 100663301, which is (3 << 25) | 5.
  uint32_t const id = v.red->id_red >= 2 && v.red->id_red < kEntradasTabla ? static_cast<uint32_t>(v.red->id_red) : 0;
  return static_cast<int32_t>(t | (id << 25));
}

// x is the longitude and y the latitude, both in raw coordinate units. They are left unchanged for
// a virtual or stop node that isn't set up.
bool TRoutingEngine::Node_Units(int32_t nodo, int32_t& x, int32_t& y) {
  if (nodo < 0) {
    TPuntoCoord const* p = nullptr;
    for (TNodoVirtual const& v : virtuales_)
      if (v.id == nodo && v.id != -1) p = &v.posicion;
    if (nodo == kNodoParada && parada_.red != nullptr) p = &parada_.posicion;
    if (p == nullptr) return false;
    x = p->lon;
    y = p->lat;
    return true;
  }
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

// Works out the direction in which link k leaves its node, and on request the road's name and
// layer. The road's shape is preferred; without one, the straight line to the target is used.
bool TRoutingEngine::Link_Bearing(TVistaNodo const& v, int32_t k, float& rumbo, DString* nombre, int32_t* capa) {
  rumbo = 0.0f;
  if (capa != nullptr) *capa = -1;
  if (v.registro == nullptr || v.red == nullptr || k < 0 || k >= v.enlaces) return false;
  TPuntoCoord desde, hasta;
  int32_t x = 0, y = 0;
  // The view holds a local node number, so its own network is asked directly. Network_Of would
  // take the missing id for Start_Network.
  if (!(v.nodo < 0 ? Node_Units(v.nodo, x, y) : v.red->Node_Units(v.nodo, x, y))) return false;
  desde.Set_Raw(x, y);
  // With no known target position the two points coincide, and unless a shape is found the bearing
  // ends up as 0.
  if (!Node_Coordinate(Link_Target(v, k), hasta)) hasta = desde;
  int32_t const carretera =
      v.aristas != nullptr ? TRedMapa::Edge_Road_Id(TRedMapa::Edge(v.aristas, TRedMapa::Link_Edge_Index(v.registro, k))) : -1;
  TPolilineaCoords forma;
  TPuntoCoord hacia = hasta;
  TNodoVirtual const* virtual_ = nullptr;
  for (TNodoVirtual const& n : virtuales_)
    if (Es_Propia(v) && n.id == v.nodo && n.id != -1 && k < 2) virtual_ = &n;
  bool con_forma = false;
  if (virtual_ != nullptr) {
    // A snapped end leaves along the piece of road it lies on.
    con_forma = virtual_->formas[k].puntos.Count() >= 2;
    if (con_forma) {
      forma.Copy_Points(virtual_->formas[k]);
      forma.nom = virtual_->formas[k].nom;
      forma.atributos = virtual_->formas[k].atributos;
    }
  } else {
    con_forma = carretera >= 0 && v.red->Get_Link_Geometry(carretera, desde, hasta, forma, 0);
  }
  if (con_forma) {
    if (nombre != nullptr) *nombre = forma.nom;
    // The map's road shapes carry their feature's 14-bit layer number.
    if (capa != nullptr) *capa = static_cast<int32_t>(forma.atributos & 0x3FFF);
    if (forma.puntos.Count() >= 2) {
      // The direction the road leaves in: from the first point to the one 5 m along it.
      double recorrido = 0.0;
      TPuntoCoord const& a = forma.puntos[0];
      // The last point is the fallback for a shape shorter than 5 m, where the loop never finds a
      // point that far along.
      hacia = forma.puntos[forma.puntos.Count() - 1];
      for (int32_t i = 1; i < forma.puntos.Count(); ++i) {
        TPuntoCoord const& p = forma.puntos[i - 1];
        TPuntoCoord const& q = forma.puntos[i];
        double d = p.Distance(q, 2);
        // With points at 0, 3 and 9 m the first piece brings recorrido to 3; the second is 6 m
        // long, so the wanted point lies (5 - 3) / 6, a third of the way along it. The d > 0 test
        // keeps repeated points out of the division.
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
  // Coinciding points have no direction, so they give 0, as does a negative bearing.
  float r = desde.Same_Position(hacia) ? 0.0f : desde.Bearing_To(hacia, 1);
  rumbo = r < 0.0f ? 0.0f : r;
  return true;
}

// Finds the bit that records a closure. Is_Closed and Mark_Closed both go through here, so a test
// and a mark with the same arguments reach the same bit. The pointer refers to the network's
// closure storage and is meant for immediate use.
bool TRoutingEngine::Marca_De(int32_t nodo, int32_t desde, int32_t enlace, uint8_t*& byte, uint8_t& bit) {
  TRedMapa* red = Network_Of(nodo);
  if (red == nullptr) return false;
  // In a primary network a closure belongs to the link used to arrive: one byte per origin node,
  // one bit per link, hence the limit of 8. Link 3 is bit 0x08. An origin in another network, or
  // one without closure storage, falls through to the per-node bit.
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
  // Otherwise the closure belongs to the node itself, eight nodes to a byte counted from the
  // block's first node. Offset 13 is byte 1, bit 0x20.
  int32_t const b = red->Find_Block(nodo);
  TCierreBloque* c = red->Closure(b);
  int32_t const off = nodo - red->Block_First(b);
  if (c == nullptr || off < 0 || static_cast<size_t>(off / 8) >= c->bits.size()) return false;
  byte = &c->bits[static_cast<size_t>(off / 8)];
  bit = static_cast<uint8_t>(1u << (off % 8));
  return true;
}

bool TRoutingEngine::Is_Closed(int32_t nodo, int32_t desde, int32_t enlace) {
  // The virtual ends are never closed.
  if (nodo < 0) return false;
  uint8_t* byte = nullptr;
  uint8_t bit = 0;
  // A node whose closure bit can't be found counts as open.
  return Marca_De(nodo, desde, enlace, byte, bit) && (*byte & bit) != 0;
}

void TRoutingEngine::Mark_Closed(int32_t nodo, int32_t desde, int32_t enlace) {
  // A node reached straight from the virtual start stays open for the other ways in.
  if (nodo < 0 || desde == kNodoInicio) return;
  uint8_t* byte = nullptr;
  uint8_t bit = 0;
  if (Marca_De(nodo, desde, enlace, byte, bit)) *byte = static_cast<uint8_t>(*byte | bit);
}

// Finds the road joining two neighbouring nodes and its length; -1 and a length of 0 when they
// aren't linked.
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
      // Several roads may join the same two nodes; the shortest is taken.
      if (mejor < 0 || largo < largo_mejor) {
        mejor = TRedMapa::Edge_Road_Id(e);
        largo_mejor = largo;
      }
    }
    if (mejor >= 0) longitud = static_cast<float>(largo_mejor);
    return mejor;
  };
  int32_t r = busca(a, b);
  // The link may be found only in the other node's record, so the opposite direction is tried
  // before giving up.
  return r >= 0 ? r : busca(b, a);
}

// ---- Virtual nodes and the stop node ----

int32_t TRoutingEngine::Tag(TRedMapa const* red, int32_t nodo) {
  // Virtual identifiers are negative and belong to no network, so they must pass through unmarked.
  if (nodo < 0) return nodo;
  uint32_t const local = static_cast<uint32_t>(nodo) & TRedMapa::kMascaraNodo;
  if (red == nullptr || red->id_red < 2 || red->id_red >= kEntradasTabla) return static_cast<int32_t>(local);
  return static_cast<int32_t>(local | (static_cast<uint32_t>(red->id_red) << 25));
}

// Takes the next 8-byte edge from a fixed pool and returns its index. With an original edge its
// data is copied and carretera and codigo are ignored; a negative metros keeps the length already
// there. Throws when the pool is full. Indices go into a 12-bit field, so the pool must not exceed
// 4096 edges.
int32_t TRoutingEngine::Nueva_Arista(uint8_t const* original, int32_t carretera, int32_t codigo, double metros) {
  if (num_aristas_ >= kAristasVirtuales) throw TXErrorRouting(0);
  uint8_t* e = aristas_ + 8 * num_aristas_;
  if (original != nullptr) {
    std::memcpy(e, original, 8);
  } else {
    // Speed code in the low 5 bits, road id from bit 8. Code 6 on road 100 gives 0x6406, and
    // setting class 1 in bits 5-7 makes it 0x6426.
    Pon32(e, (static_cast<uint32_t>(codigo) & 0x1F) | (static_cast<uint32_t>(carretera) << 8));
    Pon32(e + 4, 0);
  }
  // Class 1 and the arterial flag: the ends are never held back by class or corridor rules.
  Pon32(e, (Lee32(e) & ~(7u << 5)) | (1u << 5));
  uint32_t w = Lee32(e + 4) | (1u << 18);
  if (metros >= 0.0) {
    uint32_t mantisa = 0, shift = 0;
    // The length takes the low 18 bits: a mantissa and, from bit 16, a shift. They are cleared
    // first so that nothing of a copied edge's length remains, and bit 18 is set again.
    TRedMapa::Encode_Length(metros, mantisa, shift);
    w = (w & ~0x3FFFFu) | mantisa | (shift << 16) | (1u << 18);
  }
  Pon32(e + 4, w);
  return num_aristas_++;
}

// Returns the engine's private copy of a network node, making it on first use, so that links can
// be redirected without altering the map. Null for a negative or unreadable node; throws when no
// slot is left.
TRoutingEngine::TCopiaNodo* TRoutingEngine::Copia_De(int32_t id) {
  // -1 marks a free copy: no node.
  if (id < 0) return nullptr;
  for (TCopiaNodo& c : copias_)
    if (c.id == id) return &c;
  TCopiaNodo* libre = nullptr;
  for (TCopiaNodo& c : copias_)
    if (c.id == -1 && libre == nullptr) libre = &c;
  if (libre == nullptr) throw TXErrorRouting(0);
  TVistaNodo v;
  if (!Open_Node(id, v) || v.aristas == nullptr) return nullptr;
  TCopiaNodo& c = *libre;
  c = TCopiaNodo();
  c.red = v.red;
  // Links beyond kEnlacesCopia are not copied, and the header count is written to match.
  c.enlaces = std::min(v.enlaces, kEnlacesCopia);
  Pon32(c.registro, TRedMapa::Header(v.registro) & 0x0FFFFFFF);
  Pon_Cuenta(c.registro, c.enlaces);
  int32_t x = 0, y = 0;
  if (v.red->Node_Units(v.nodo, x, y)) c.posicion.Set_Raw(x, y);
  for (int32_t k = 0; k < c.enlaces; ++k) {
    int32_t const destino = Link_Target(v, k);
    uint8_t const* e = TRedMapa::Edge(v.aristas, TRedMapa::Link_Edge_Index(v.registro, k));
    int32_t const i = Nueva_Arista(e, -1, -1, -1.0);
    // Une_Extremo overwrites targets in the record, so the real one is kept here for finding the
    // link.
    c.destinos_reales[k] = destino;
    Pon_Enlace(c.registro, k, destino, i, TRedMapa::Link_Usable(v.registro, k), TRedMapa::Turn_Mask(v.registro, k));
  }
  // The id is set last: if Nueva_Arista throws in the loop above, the slot still counts as free
  // and no half-filled copy can be found.
  c.id = id;
  return &c;
}

// Splits a road at the snapped position: builds a virtual node with one link to each end of the
// road, then redirects the ends' own links to it. cual is 0 for the start and 1 for the goal.
void TRoutingEngine::Une_Extremo(int32_t cual, int32_t id, TNetworkHit const& hit) {
  TNodoVirtual& n = virtuales_[cual];
  // Stays -1 until the last line, so Open_Node can't return the node while it is being built.
  n.id = -1;
  n.formas[0].puntos.Clear(true);
  n.formas[1].puntos.Clear(true);
  TRedMapa* red = hit.red != nullptr ? hit.red : (cual == 0 ? Start_Network : End_Network);
  if (red == nullptr) throw TXErrorRouting(0);
  n.red = red;
  n.posicion = hit.posicion;
  n.x = static_cast<float>(hit.posicion.lon * TPuntoCoord::kGradosPorUnidad);
  n.y = static_cast<float>(hit.posicion.lat * TPuntoCoord::kGradosPorUnidad);
  int32_t const ext[2] = {Tag(red, hit.tercer_id), Tag(red, hit.cuarto_id)};
  // The codes of the road's two directions: source to target, and target back to source.
  int32_t codigos[2] = {0, 0};
  bool usables[2] = {false, false};
  for (int32_t lado = 0; lado < 2; ++lado) {
    TVistaNodo v;
    if (!Open_Node(ext[lado], v) || v.aristas == nullptr) continue;
    for (int32_t k = 0; k < v.enlaces; ++k) {
      uint8_t const* e = TRedMapa::Edge(v.aristas, TRedMapa::Link_Edge_Index(v.registro, k));
      // Both the target and the road id must match, because another road may join the same two
      // nodes.
      if (Link_Target(v, k) != ext[1 - lado] || TRedMapa::Edge_Road_Id(e) != hit.segundo_id) continue;
      codigos[lado] = TRedMapa::Edge_Speed_Code(e);
      usables[lado] = TRedMapa::Link_Usable(v.registro, k) && codigos[lado] >= 1;
      break;
    }
  }
  for (int32_t lado = 0; lado < 2; ++lado) {
    n.extremos[lado] = ext[lado];
    TPuntoCoord fin;
    Node_Coordinate(ext[lado], fin);
    double largo = -1.0;
    if (red->Get_Link_Geometry(hit.segundo_id, hit.posicion, fin, n.formas[lado], 0) && n.formas[lado].puntos.Count() >= 2)
      largo = Largo_Forma(n.formas[lado]);
    else
      n.formas[lado].puntos.Clear(true);
    // Without a usable shape the straight distance to the road's end stands in for the length.
    if (largo < 0.0) largo = hit.posicion.Distance(fin, 1);
    n.largos[lado] = static_cast<float>(std::max(largo, 0.0));
  }
  Pon32(n.registro, 0);
  Pon_Cuenta(n.registro, 2);
  for (int32_t lado = 0; lado < 2; ++lado) {
    // Towards the source the road is driven as from the target back, towards the target as from the source.
    int32_t const sentido = 1 - lado;
    // For a road open only from source to target the codes might be {6, 0}. Link 0, towards the
    // source, then takes codigos[1] = 0 and is unusable; link 1, towards the target, takes code 6
    // and is usable.
    int32_t const codigo = codigos[sentido] < 0 ? 1 : codigos[sentido];
    int32_t const i = Nueva_Arista(nullptr, hit.segundo_id, codigo, n.largos[lado]);
    Pon_Enlace(n.registro, lado, ext[lado], i, usables[sentido], 0xFFFF);
  }
  // The two end nodes lead to the snapped point instead of to each other.
  for (int32_t lado = 0; lado < 2; ++lado) {
    TCopiaNodo* c = Copia_De(ext[lado]);
    if (c == nullptr) continue;
    for (int32_t k = 0; k < c->enlaces; ++k) {
      int32_t const a = static_cast<int32_t>(Lee32(c->registro + 8 + 8 * k) & 0xFFF);
      uint8_t* e = aristas_ + 8 * a;
      if (c->destinos_reales[k] != ext[1 - lado] || TRedMapa::Edge_Road_Id(e) != hit.segundo_id) continue;
      uint32_t mantisa = 0, shift = 0;
      TRedMapa::Encode_Length(n.largos[lado], mantisa, shift);
      // The copied edge still has the whole road's length; it now ends at the snapped point, so it
      // gets the partial length used in the other direction.
      Pon32(e + 4, (Lee32(e + 4) & ~0x3FFFFu) | mantisa | (shift << 16) | (1u << 18));
      Pon32(c->registro + 4 + 8 * k, static_cast<uint32_t>(id));
      break;
    }
  }
  n.id = id;
}

void TRoutingEngine::Setup_Virtual_Nodes(int32_t& inicio, TNetworkHit const& hit_inicio, float /*rumbo*/,
                                         int32_t& objetivo, TNetworkHit const& hit_objetivo) {
  // Must come first: it frees the copies and edges of the previous route, which would otherwise
  // still redirect links and fill the pools.
  Reset_Virtual_Nodes();
  // Only an end given as a negative identifier is snapped, and it is replaced by its virtual one.
  // An end that is already a network node is left as it is and its hit isn't read.
  if (inicio < 0) {
    Une_Extremo(0, kNodoInicio, hit_inicio);
    inicio = kNodoInicio;
  }
  if (objetivo < 0) {
    Une_Extremo(1, kNodoObjetivo, hit_objetivo);
    objetivo = kNodoObjetivo;
  }
}

void TRoutingEngine::Reset_Virtual_Nodes() {
  for (TNodoVirtual& n : virtuales_) {
    n.id = -1;
    n.extremos[0] = n.extremos[1] = -1;
    n.formas[0].puntos.Clear(true);
    n.formas[1].puntos.Clear(true);
    n.red = nullptr;
  }
  // Copies and the edge count are reset together, since the copies refer to edges by index. The
  // stop node has its own edges and isn't affected.
  for (TCopiaNodo& c : copias_) c.id = -1;
  num_aristas_ = 0;
}

// Adds one way out to the stop node. Targets inside the run are skipped, and so are new ones once
// kEnlacesParada links are held.
void TRoutingEngine::Anyade_Parada(TVistaNodo const& v, int32_t k, int32_t destino) {
  bool const usable = TRedMapa::Link_Speed_Code(v.registro, k, v.aristas) != 0;
  for (int32_t i = 0; i < parada_.enlaces; ++i) {
    if (static_cast<int32_t>(Lee32(parada_.registro + 4 + 8 * i)) != destino) continue;
    // Two nodes of the run may lead to the same target; one link is kept, and it becomes usable if
    // either of them is.
    if (usable) Pon32(parada_.registro + 8 + 8 * i, Lee32(parada_.registro + 8 + 8 * i) | (1u << 12));
    return;
  }
  if (std::find(parada_.visitados.begin(), parada_.visitados.end(), destino) != parada_.visitados.end()) return;
  if (parada_.enlaces >= kEnlacesParada) return;
  int32_t const i = parada_.enlaces++;
  std::memcpy(parada_.aristas + 8 * i, TRedMapa::Edge(v.aristas, TRedMapa::Link_Edge_Index(v.registro, k)), 8);
  Pon_Enlace(parada_.registro, i, destino, i, usable, 0xFFFF);
}

// Gathers the nodes joined by edges with a non-zero second attribute and gives the stop node their
// links to the outside. If A and B are joined that way, A also leads to X and B to Y, the result
// has two links, X and Y. salida is never entered, so the run doesn't grow past it.
int32_t TRoutingEngine::Make_Stop_Node(int32_t primero, int32_t salida, int32_t ultimo) {
  parada_.enlaces = 0;
  parada_.visitados.clear();
  parada_.salida = salida;
  parada_.red = nullptr;
  std::memset(parada_.registro, 0, sizeof parada_.registro);
  if (!Node_Coordinate(ultimo > 0 ? ultimo : primero, parada_.posicion)) Node_Coordinate(primero, parada_.posicion);
  // Depth first, as the run is followed from the first node; the visited list bounds it.
  std::vector<std::pair<int32_t, int32_t>> pila;
  auto entra = [&](int32_t nodo) {
    if (nodo == salida || nodo < 0) return;
    if (std::find(parada_.visitados.begin(), parada_.visitados.end(), nodo) != parada_.visitados.end()) return;
    TVistaNodo v;
    if (!Open_Node(nodo, v) || v.aristas == nullptr) return;
    parada_.visitados.push_back(nodo);
    // A link into the run is no way out of it.
    for (int32_t i = 0; i < parada_.enlaces;) {
      if (static_cast<int32_t>(Lee32(parada_.registro + 4 + 8 * i)) != nodo) {
        ++i;
        continue;
      }
      // Closes the gap by moving later links and their edges down one place. i isn't advanced
      // afterwards, because the next link now stands there.
      for (int32_t j = i + 1; j < parada_.enlaces; ++j) {
        std::memcpy(parada_.registro + 4 + 8 * (j - 1), parada_.registro + 4 + 8 * j, 8);
        std::memcpy(parada_.aristas + 8 * (j - 1), parada_.aristas + 8 * j, 8);
        // Each link keeps its own index as edge index.
        Pon32(parada_.registro + 8 + 8 * (j - 1), (Lee32(parada_.registro + 8 + 8 * (j - 1)) & ~0xFFFu) | static_cast<uint32_t>(j - 1));
      }
      --parada_.enlaces;
    }
    parada_.red = v.red;
    pila.emplace_back(nodo, 0);
  };
  entra(primero);
  while (!pila.empty()) {
    auto& [nodo, k] = pila.back();
    TVistaNodo v;
    if (!Open_Node(nodo, v) || k >= v.enlaces) {
      pila.pop_back();
      continue;
    }
    // k must be advanced before entra is called: that call may grow the vector, after which the
    // references nodo and k are no longer valid. The stored k also lets the walk resume at the
    // next link when it comes back to this node.
    int32_t const enlace = k++;
    int32_t const destino = Link_Target(v, enlace);
    uint8_t const* e = TRedMapa::Edge(v.aristas, TRedMapa::Link_Edge_Index(v.registro, enlace));
    if (TRedMapa::Edge_Attribute2(e) == 0) {
      if (destino != 0) Anyade_Parada(v, enlace, destino);
    } else {
      entra(destino);
    }
  }
  // No node of the run could be opened. The identifier is still returned, but with red null
  // Open_Node refuses it.
  if (parada_.red == nullptr) return kNodoParada;
  Pon_Cuenta(parada_.registro, parada_.enlaces);
  return kNodoParada;
}

void TRoutingEngine::Enable_Names(bool on) {
  if (!tabla_) {
    if (Start_Network != nullptr) Start_Network->Enable_Names(on);
    return;
  }
  for (int32_t i = 0; i < kEntradasTabla; ++i)
    if (tabla_[i] != nullptr) tabla_[i]->Enable_Names(on);
}

std::unique_ptr<TRouteJob> TRoutingEngine::New_Route_Job() { return std::make_unique<TRouteJob>(*this); }

std::unique_ptr<TRoutingParams> TRoutingEngine::New_Routing_Params() { return std::make_unique<TRoutingParams>(*this); }

// Appends one entry to lista for each way on from the node and returns how many were added.
// Without todas, links with a speed code below 1 are left out.
int32_t TRoutingEngine::Node_Continuations(TRedMapa* red, int32_t nodo, VectorP<TAlternativaRuta>& lista, bool todas) {
  if (red == nullptr) return 0;
  TVistaNodo v;
  if (!red->Open_Node(nodo, v) || v.aristas == nullptr) return 0;
  TPuntoCoord desde;
  if (!red->Node_Coordinate(nodo, desde)) return 0;
  int32_t n = 0;
  for (int32_t k = 0; k < v.enlaces; ++k) {
    uint8_t const* e = TRedMapa::Edge(v.aristas, TRedMapa::Link_Edge_Index(v.registro, k));
    if (!todas && TRedMapa::Link_Speed_Code(v.registro, k, v.aristas) < 1) continue;
    // A target of this network is read here; a crossing through the engine's table.
    int32_t const local = static_cast<int32_t>(static_cast<uint32_t>(TRedMapa::Link_Target(v.registro, k, v.nodo)) & TRedMapa::kMascaraNodo);
    int32_t destino = local;
    TPuntoCoord hasta;
    if (local != 0) {
      red->Node_Coordinate(local, hasta);
    } else {
      destino = Link_Target(v, k);
      // A crossing whose other network isn't available has no end position and can't be offered.
      if (destino == 0 || !Node_Coordinate(destino, hasta)) continue;
    }
    int32_t const carretera = TRedMapa::Edge_Road_Id(e);
    int32_t const codigo = TRedMapa::Edge_Speed_Code(e);
    auto* a = new TAlternativaRuta();
    if (!red->Get_Link_Geometry(carretera, desde, hasta, a->geometria, 0) || a->geometria.puntos.Count() < 2) {
      a->geometria.puntos.Clear(true);
      // A road without a usable shape is drawn as a straight line, so every entry has at least two
      // points.
      a->geometria.puntos.New_Item() = desde;
      a->geometria.puntos.New_Item() = hasta;
    }
    DString nombre = a->geometria.nom;
    if (nombre.IsEmpty()) red->Link_Name(nodo, k, nombre);
    if (!nombre.IsEmpty()) a->etiqueta = nombre;
    double const km = TRedMapa::Edge_Length(e) / 1000.0;
    // The cast cuts off decimals, so the small addition keeps a product such as 89.9999999999 from
    // being shown as 89.
    int32_t const kmh = static_cast<int32_t>(codigo * red->metros_seg_paso * 3.6 + 1e-9);
    char largo[48];
    // Shorter links get more decimals: 0.05 km is written 0.050, 0.45 km as 0.45 and 12.34 km as
    // 12.3.
    std::snprintf(largo, sizeof largo, km < 0.1 ? "%.3f" : km < 1.0 ? "%.2f" : "%.1f", km);
    a->descripcion << (n + 1) << ": (" << largo << " Km) " << nombre.c_str() << "  (" << kmh << "Km/h)";
    a->punto_final = hasta;
    a->nodo_final = destino;
    // This is the bare speed code; Follow_Road multiplies it by the network's metros_seg_paso to
    // get metres per second.
    a->factor_velocidad = static_cast<float>(codigo);
    lista.Insert(a, -1);
    ++n;
  }
  return n;
}

namespace {

TAjusteVinculado<TintConfig>& Largo_Seguimiento() {
  // Created on first call, so it doesn't depend on the order in which static objects of different
  // source files are built.
  static TAjusteVinculado<TintConfig> ajuste{true, "TiempoReal", "OnRoadVirtualRouteDist", nullptr, 0};
  return ajuste;
}

constexpr double kCuartoVuelta = 1.5707963267948966;

}  // namespace

void TRoutingEngine::Bind_Road_Following_Setting(TintConfig* metros) { Largo_Seguimiento().Vincula(metros); }

int32_t TRoutingEngine::Road_Following_Length() { return Largo_Seguimiento().Valor<int32_t>(); }

// Extends the route along the road from its last on-road point. cuenta goes in as the number of
// links wanted and comes out as the number added. Each round appends a waypoint, a segment and an
// on-road point, which keeps the three in step.
bool TRoutingEngine::Follow_Road(TRuta& ruta, int32_t& cuenta, float rumbo, TMonitorProc* monitor) {
  int32_t const maximo = cuenta;
  cuenta = 0;
  TCriticalSectionLock bloqueo(&seccion_, false);
  // Doesn't wait: if another thread is using the engine the call returns false with cuenta at 0
  // and the route untouched.
  if (!bloqueo.TryEnter()) return false;
  TThreadBlockElem escritura(&ruta, BlockElem_Escritura);
  TRutaOnRoad* datos = ruta.On_Road();
  if (datos == nullptr || datos->Count() == 0 || ruta.Numero() == 0) return false;
  // An engine outside a map set keeps the networks it was given.
  if (Map_Set != nullptr) Collect_Networks();
  double const largo_pedido = Road_Following_Length();
  double largo = 0.0;
  DString nombre = ruta.Waypoint(ruta.Numero() - 1).nom.c_str();
  // The last segment's road name takes precedence over the last waypoint's, as it names the road
  // being travelled.
  if (ruta.Numero() >= 2 && ruta.Waypoint(ruta.Numero() - 2).polilinea != nullptr)
    nombre = ruta.Waypoint(ruta.Numero() - 2).polilinea->nom.c_str();
  for (;;) {
    if (monitor != nullptr && monitor->HayStop()) break;
    // Both limits have to be met. With 3 links wanted and 500 m set, three links of 100 m don't
    // end the loop; it goes on until 500 m are reached or the road gives out.
    if (cuenta >= maximo && largo >= largo_pedido) break;
    TPuntRutaOnRoad* ultimo = datos->Point(datos->Count() - 1);
    if (ultimo == nullptr) break;
    int32_t nodo = ultimo->nodo;
    TRedMapa* red = Network_Of(nodo);
    VectorP<TAlternativaRuta> lista(4, 4, true);
    if (red == nullptr || Node_Continuations(red, nodo, lista, false) == 0) break;
    int32_t elegida = -1, aceptable = -1;
    for (int32_t k = 0; k < lista.Count(); ++k) {
      if (!lista.Exists(k)) continue;
      TAlternativaRuta& a = lista[k];
      if (rumbo >= 0.0f) {
        // Brings the difference between the two directions into half a turn either way. A link at
        // 0.1 against a heading of 6.2 gives -6.1, then about 0.18 after a full turn is added, so
        // it counts as nearly straight on.
        double d = std::fmod(static_cast<double>(a.geometria.End_Bearing(false, -1.0)) - rumbo, 2 * 3.141592653589793);
        if (d > 3.141592653589793) d -= 2 * 3.141592653589793;
        if (d < -3.141592653589793) d += 2 * 3.141592653589793;
        // Links more than a quarter turn off the heading are dropped, which rules out going
        // straight back. A negative heading skips this test.
        if (std::fabs(d) > kCuartoVuelta) continue;
      }
      aceptable = k;
      if (elegida < 0 && !nombre.IsEmpty() && a.etiqueta == nombre) elegida = k;
    }
    // The first link with the current road's name wins, then the last one within the quarter turn.
    // If none qualifies the first in the list is taken, so a dead end turns back.
    if (elegida < 0) elegida = aceptable;
    if (elegida < 0) elegida = 0;
    if (!lista.Exists(elegida)) break;
    TAlternativaRuta& a = lista[elegida];
    int32_t carretera = -1;
    float metros = 0.0f;
    if (a.nodo_final != 0) carretera = Road_Between(ultimo->nodo, a.nodo_final, metros);
    auto* b = new TBaliza(&ruta);
    b->posicion = a.punto_final;
    if (a.etiqueta != "_!!!") b->nom = a.etiqueta.c_str();
    // A refused waypoint still belongs to this function and is deleted; nothing else has been
    // changed for this round yet.
    if (ruta.Insert_Waypoint(b, -1, false) < 0) {
      delete b;
      break;
    }
    auto* forma = new TPolilineaCoords();
    forma->Copy_Points(a.geometria);
    forma->nom = a.etiqueta.c_str();
    forma->Compute_Length();
    double const tramo = forma->longitud > 0.0f ? forma->longitud : metros;
    // The new waypoint is already in, so the segment leading to it starts at the one before last.
    ruta.Set_Segment(forma, ruta.Numero() - 2, false);
    // Road, length, speed and time are kept at the point where the link starts. They are filled in
    // before Add_Point, and ultimo isn't used after it, so it doesn't matter if the points move in
    // memory.
    ultimo->carretera = carretera;
    ultimo->longitud = static_cast<float>(tramo);
    float const velocidad = static_cast<float>(a.factor_velocidad * red->metros_seg_paso);
    // The lower limit also applies to the division for the time on the next line.
    ultimo->velocidad = std::max(velocidad, TRutaOnRoad::kVelocidadMinima);
    ultimo->tiempo = ultimo->longitud / ultimo->velocidad;
    int32_t const previo = ultimo->nodo;
    datos->Add_Point(a.nodo_final, -1, 0.0f, 1.0f, 0, -1);
    datos->Point(datos->Count() - 1)->nodo_previo = previo;
    largo += tramo;
    // The direction at the far end of this link becomes the heading for choosing the next one.
    rumbo = a.geometria.End_Bearing(true, -1.0);
    nombre = a.etiqueta;
    ++cuenta;
  }
  if (cuenta > 0) {
    TBaliza& fin = ruta.Waypoint(ruta.Numero() - 1);
    Set_Manoeuvre_Code(fin, 402);
    TRoutingParams parametros(*this, true, TRoutingParams::Profile_Mask());
    int32_t ultimo_tramo = ruta.Numero() - 1;
    // Goes over the route from its first waypoint to the new last one, once all links are in
    // place.
    Settle_Junctions(parametros, ruta, 0, ultimo_tramo);
  }
  ruta.TeModifique();
  return true;
}

// Climbs from the element's parent, not the element itself, to the first map set and returns its
// engine. Null when there is no element or no map set above it.
TRoutingEngine* Routing_Engine_Of(TElementoGPS* elemento) {
  // Parents form a short chain (map, map element, map set); the bound only guards a cycle.
  int pasos = 0;
  for (TElementoGPS* e = elemento != nullptr ? elemento->GetPadre() : nullptr; e != nullptr && pasos < 64;
       e = e->GetPadre(), ++pasos) {
    if (auto* conjunto = dynamic_cast<TCjtoCharts*>(e)) return conjunto->Routing_Engine;
  }
  return nullptr;
}
