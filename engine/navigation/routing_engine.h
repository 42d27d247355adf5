#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/base/export.h"
#include "engine/base/thread_zkv.h"
#include "engine/base/vectores.h"
#include "engine/geo/polilinea_coords.h"
#include "engine/navigation/network_hit.h"
#include "engine/navigation/red_mapa.h"

class DString;
class TAlternativaRuta;
class TCjtoCharts;
class TElementoGPS;
class TRedMapa;
class TRouteJob;
class TMonitorProc;
class TRoutingParams;
class TRuta;
class TintConfig;

// The one object through which route calculations and the map side's junction questions reach the
// road networks of the loaded-map set that owns it. Calculations, network-cache releases and
// detailing take its lock, so the routing thread and the user-interface thread never work on the
// networks at once. This form holds what the address search asks: the networks collected from the
// map set, the current (start) network, and the roads that meet at a node. The route jobs, virtual
// nodes and network table come with the route search.
class QUORV_API TRoutingEngine {
 public:
  static constexpr int32_t kEntradasTabla = 64;
  // The identifiers of the two ends joined to the graph for one search, and of detailing's stop node.
  static constexpr int32_t kNodoInicio = -262144;
  static constexpr int32_t kNodoObjetivo = -262145;
  static constexpr int32_t kNodoParada = -262146;
  // Two ends of 2 virtual edges and copies of at most 7 + 7 links each.
  static constexpr int32_t kAristasVirtuales = 32;
  static constexpr int32_t kEnlacesParada = 16;
  static constexpr int32_t kEnlacesCopia = 7;

  // A snapped end as a node of its own: two links, to the hit road's source and target.
  struct TNodoVirtual {
    int32_t id = -1;
    TPuntoCoord posicion;
    float x = 0.0f, y = 0.0f;
    // Source and target of the road piece, global identifiers.
    int32_t extremos[2] = {-1, -1};
    // The road's shape from the snapped point to each end.
    TPolilineaCoords formas[2];
    float largos[2] = {0.0f, 0.0f};
    TRedMapa* red = nullptr;
    uint8_t registro[4 + 8 * 2] = {};
  };
  // A real node standing in for itself with its link to the other end of the snapped piece led to
  // the virtual node instead.
  struct TCopiaNodo {
    int32_t id = -1;
    TPuntoCoord posicion;
    TRedMapa* red = nullptr;
    int32_t enlaces = 0;
    // What each link led to in the network.
    int32_t destinos_reales[kEnlacesCopia] = {};
    uint8_t registro[4 + 8 * kEnlacesCopia] = {};
  };

  explicit TRoutingEngine(TCjtoCharts* conjunto);
  TRoutingEngine(TRoutingEngine const&) = delete;
  TRoutingEngine& operator=(TRoutingEngine const&) = delete;
  virtual ~TRoutingEngine();

  TCriticalSection* Lock() { return &seccion_; }
  // Bytes of network data the engine holds of its own: the networks belong to the maps, so none.
  int64_t Network_Memory() const { return 0; }

  // Choice 0; the last loaded network of the set's loaded vector maps becomes the start network and
  // gives the group; every network whose identifier lies in 2..63 enters the table. False when no
  // network is loaded. The caller holds the set's change lock (shared or not) and this lock.
  virtual bool Collect_Networks();
  // Choice 0 takes each map's first network, 1 its second one when present.
  virtual void Select_Networks(int32_t eleccion, TRedMapa* inicio, TRedMapa* fin);
  // The decoded blocks of every network of the table, or of the start network without a table.
  virtual void Release_Network_Caches();
  // The job and the parameters of one calculation; a routing search puts its own here.
  virtual std::unique_ptr<TRouteJob> New_Route_Job();
  virtual std::unique_ptr<TRoutingParams> New_Routing_Params();
  void Start_Timers();
  // Milliseconds since the timers were started.
  uint32_t Elapsed_Ms() const;
  // The network entered under an identifier: null when none.
  TRedMapa* Network_In_Table(int32_t id) const;
  // The continuations that leave a node of a network, appended to the list (owning): each with the
  // road's shape from the node, its far end and, in `etiqueta`, the road's name. With `todas` every
  // link counts, usable or not. The count appended; 0 for a network that holds no links.
  virtual int32_t Node_Continuations(TRedMapa* red, int32_t nodo, VectorP<TAlternativaRuta>& lista, bool todas);
  // The road-following mode: from the route's last on-road node, continuation after continuation
  // (the first within a quarter turn of the heading, radians, that keeps the current road's name, else
  // the last within it, else the first), each a waypoint at its end with its shape, name and on-road
  // point, the heading then the continuation's end bearing. Stops after `cuenta` continuations once the
  // road-following length is reached, at a dead end or at the monitor's stop request; the last
  // waypoint is then the arrival (402) and junctions without manoeuvre are settled. `cuenta` out: the
  // continuations added. False, doing nothing, while another thread holds the engine's lock, or for
  // a route without on-road data.
  bool Follow_Road(TRuta& ruta, int32_t& cuenta, float rumbo, TMonitorProc* monitor);
  // "OnRoadVirtualRouteDist" (section "TiempoReal", metres, 0): the length road following reaches.
  static void Bind_Road_Following_Setting(TintConfig* metros);
  static int32_t Road_Following_Length();

  // Not owned; the same network for a search inside one map.
  TRedMapa* Start_Network = nullptr;
  TRedMapa* End_Network = nullptr;
  // The current network's identifier (2..63 when several networks take part), 0 inside one network.
  int32_t Current_Network_Id = 0;

  // ---- Virtual nodes ----
  // Joins the ends that snapped onto a link (node below 0) to the graph: the end's identifier becomes
  // kNodoInicio or kNodoObjetivo and the hit road's two end nodes are copied with their link to
  // each other led to it. An end that snapped to a node keeps it. Throws TXErrorRouting(0) when the
  // copies would not fit the virtual edge table.
  void Setup_Virtual_Nodes(int32_t& inicio, TNetworkHit const& hit_inicio, float rumbo, int32_t& objetivo,
                           TNetworkHit const& hit_objetivo);
  void Reset_Virtual_Nodes();
  TNodoVirtual const& Virtual_Node(int32_t cual) const { return virtuales_[cual]; }
  int32_t Virtual_Edge_Count() const { return num_aristas_; }
  // The global identifier: the node tagged with its network's identifier when that lies in 2..63.
  static int32_t Tag(TRedMapa const* red, int32_t nodo);
  // One junction for a run of marked stretches from `primero` to `ultimo`: the links that leave the
  // run (none back into it, the exit node left out). Answers kNodoParada.
  int32_t Make_Stop_Node(int32_t primero, int32_t salida, int32_t ultimo);
  // Names of the links on every network of the table (or the start network).
  void Enable_Names(bool on);
  // ---- Node services of the route search, on real nodes ----
  // Node identifiers carry the network identifier in bits 25-30 (with the multi-network flag); the
  // identifier is stripped to its node index. Null for a node no loaded network holds.
  TRedMapa* Network_Of(int32_t& nodo);
  // The node's view, its block kept alive; false for a node no network holds.
  bool Open_Node(int32_t nodo, TVistaNodo& vista);
  // -1 when no network holds the node.
  int32_t Block_Of(int32_t nodo);
  // The global identifier link k of the view leads to, following a network crossing; 0 when none or
  // when the other network is missing.
  int32_t Link_Target(TVistaNodo const& vista, int32_t k);
  bool Node_Units(int32_t nodo, int32_t& x, int32_t& y);
  bool Node_Coordinate(int32_t nodo, TPuntoCoord& punto);
  // Radians clockwise from north over the first 5 m of the link's road shape (slot 97), with the
  // shape's name and the layer number of its road (-1 without a shape); the straight line to the
  // target when the network gives no shape.
  bool Link_Bearing(TVistaNodo const& vista, int32_t k, float& rumbo, DString* nombre, int32_t* capa);
  // Whether the node reached from `desde` over its link `enlace` was closed by the search.
  bool Is_Closed(int32_t nodo, int32_t desde, int32_t enlace);
  void Mark_Closed(int32_t nodo, int32_t desde, int32_t enlace);
  // The road joining the nodes (either way) and its length in metres; -1 when none.
  int32_t Road_Between(int32_t a, int32_t b, float& longitud);
  // The search's closure marks of every network.
  void Release_Closure();

  // Not owned: the set owns the engine.
  TCjtoCharts* Map_Set;
  // Node identifiers carry network identifiers.
  int32_t Multi_Network = 0;
  int32_t Network_Choice = 0;
  int32_t Map_Group = 0;

 private:
  void Entra_En_Tabla(TRedMapa* red);

  // Where the closure mark of (node, from, link) lives: a bit of a byte. False when nowhere.
  bool Marca_De(int32_t nodo, int32_t desde, int32_t enlace, uint8_t*& byte, uint8_t& bit);

  // Whether the view is one of the engine's own records.
  bool Es_Propia(TVistaNodo const& v) const { return v.reservado == this; }
  TCopiaNodo* Copia_De(int32_t id);
  int32_t Nueva_Arista(uint8_t const* original, int32_t carretera, int32_t codigo, double metros);
  void Une_Extremo(int32_t cual, int32_t id, TNetworkHit const& hit);
  void Anyade_Parada(TVistaNodo const& v, int32_t k, int32_t destino);

  TNodoVirtual virtuales_[2];
  TCopiaNodo copias_[4];
  uint8_t aristas_[8 * kAristasVirtuales] = {};
  int32_t num_aristas_ = 0;
  // The stop node.
  struct TParada {
    int32_t salida = -1;
    TPuntoCoord posicion;
    TRedMapa* red = nullptr;
    int32_t enlaces = 0;
    uint8_t registro[4 + 8 * kEnlacesParada] = {};
    uint8_t aristas[8 * kEnlacesParada] = {};
    std::vector<int32_t> visitados;
  } parada_;

  TCriticalSection seccion_;
  // Entries looked up in the map set and not found.
  bool buscada_[kEntradasTabla] = {};
  // Indexed by network identifier 2..63; the networks are not owned.
  std::unique_ptr<TRedMapa*[]> tabla_;
  std::chrono::steady_clock::time_point inicio_timers_;
};

// The routing engine of the map set the element hangs from (the first ancestor, itself excluded, that
// is a loaded-map set), or null.
QUORV_API TRoutingEngine* Routing_Engine_Of(TElementoGPS* elemento);
