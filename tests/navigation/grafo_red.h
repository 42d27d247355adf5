#pragma once

// A road network exported as a Boost.Graph graph over its links, for the route search's oracle: each
// directed link is a vertex, each allowed turn an edge weighted by the cost the search gives the link
// taken, and a source vertex leads to every link of the start. The costs are the search's truncated
// integer costs for a profile whose mask allows every class (link modes 1 and 0 only).

#include <boost/graph/adjacency_list.hpp>
#include <boost/graph/dijkstra_shortest_paths.hpp>

#include <cstdint>
#include <limits>
#include <map>
#include <utility>
#include <vector>

#include "engine/navigation/red_mapa.h"
#include "engine/navigation/routing_engine.h"

namespace grafo_red {

using TGrafo = boost::adjacency_list<boost::vecS, boost::vecS, boost::directedS, boost::no_property,
                                     boost::property<boost::edge_weight_t, int64_t>>;

struct TEnlaceG {
  int32_t desde, k, hasta, carretera;
  // -1: forbidden.
  int64_t coste;
};

class TGrafoRed {
 public:
  // Every node of the network with `modelo` (1 fastest) and the vehicle's top speed code; with
  // `virtuales` also the engine's two virtual end nodes (the engine's copies stand for their nodes).
  TGrafoRed(TRoutingEngine& motor, TRedMapa& red, int32_t modelo, int32_t codigo_maximo, bool virtuales = false)
      : nodos_(red.num_nodos) {
    int32_t const total = red.num_nodos + (virtuales ? 2 : 0);
    primero_.assign(static_cast<size_t>(total) + 1, 0);
    for (int32_t i = 0; i < total; ++i) {
      int32_t const n = Id(i);
      primero_[static_cast<size_t>(i)] = static_cast<int32_t>(enlaces_.size());
      TVistaNodo v;
      if (!motor.Open_Node(n, v) || v.aristas == nullptr) continue;
      for (int32_t k = 0; k < v.enlaces; ++k) {
        uint8_t const* e = TRedMapa::Edge(v.aristas, TRedMapa::Link_Edge_Index(v.registro, k));
        int32_t codigo = TRedMapa::Link_Speed_Code(v.registro, k, v.aristas);
        if (codigo > codigo_maximo) codigo = codigo_maximo;
        uint32_t const largo = TRedMapa::Edge_Length(e);
        int64_t coste = -1;
        if (codigo >= 1) {
          coste = modelo == 1 ? std::max<int64_t>(1, largo / static_cast<uint32_t>(codigo)) : largo;
        }
        enlaces_.push_back({n, k, motor.Link_Target(v, k), TRedMapa::Edge_Road_Id(e), coste});
      }
    }
    primero_[static_cast<size_t>(total)] = static_cast<int32_t>(enlaces_.size());
    fuente_ = static_cast<int32_t>(enlaces_.size());
    // Grown in place: assigning a whole graph trips a maybe-uninitialized warning inside Boost.
    for (size_t i = 0; i <= enlaces_.size(); ++i) boost::add_vertex(g_);
    for (size_t i = 0; i < enlaces_.size(); ++i) {
      TEnlaceG const& a = enlaces_[i];
      int32_t const ih = Indice(a.hasta);
      if (a.coste < 0 || a.hasta == 0 || ih < 0 || ih >= total) continue;
      TVistaNodo v;
      if (!motor.Open_Node(a.hasta, v)) continue;
      // The link back to where `a` came from with the same road: its turn bits.
      int32_t const m = v.enlaces <= 8 ? TRedMapa::Find_Link_To(v.registro, a.desde, v.nodo, v.enlaces, a.carretera, v.aristas) : -1;
      for (int32_t j = primero_[static_cast<size_t>(ih)]; j < primero_[static_cast<size_t>(ih) + 1]; ++j) {
        TEnlaceG const& b = enlaces_[static_cast<size_t>(j)];
        if (b.coste < 0 || b.hasta == 0 || b.hasta == a.desde) continue;
        uint16_t const giros = TRedMapa::Turn_Mask(v.registro, b.k);
        if (giros != 0 && m >= 0 && m < 8 && ((giros >> (2 * m)) & 3) == 0) continue;
        boost::add_edge(static_cast<size_t>(i), static_cast<size_t>(j), b.coste, g_);
      }
    }
  }

  // The least cost from node a to node b, -1 when b cannot be reached.
  int64_t Coste(int32_t a, int32_t b) {
    if (a == b) return 0;
    int32_t const ia = Indice(a);
    if (ia < 0 || static_cast<size_t>(ia) + 1 >= primero_.size()) return -1;
    for (int32_t j = primero_[static_cast<size_t>(ia)]; j < primero_[static_cast<size_t>(ia) + 1]; ++j) {
      TEnlaceG const& e = enlaces_[static_cast<size_t>(j)];
      if (e.coste >= 0 && e.hasta != 0) boost::add_edge(static_cast<size_t>(fuente_), static_cast<size_t>(j), e.coste, g_);
    }
    std::vector<int64_t> d(boost::num_vertices(g_));
    boost::dijkstra_shortest_paths(g_, static_cast<size_t>(fuente_), boost::distance_map(d.data()));
    boost::clear_out_edges(static_cast<size_t>(fuente_), g_);
    int64_t mejor = -1;
    for (size_t i = 0; i < enlaces_.size(); ++i) {
      if (enlaces_[i].hasta != b || d[i] == std::numeric_limits<int64_t>::max()) continue;
      if (mejor < 0 || d[i] < mejor) mejor = d[i];
    }
    return mejor;
  }

  size_t Links() const { return enlaces_.size(); }

 private:
  // Node identifiers and their places: the network's nodes, then the virtual start and goal.
  int32_t Id(int32_t i) const {
    return i < nodos_ ? i : (i == nodos_ ? TRoutingEngine::kNodoInicio : TRoutingEngine::kNodoObjetivo);
  }
  int32_t Indice(int32_t id) const {
    if (id >= 0) return id;
    return id == TRoutingEngine::kNodoInicio ? nodos_ : id == TRoutingEngine::kNodoObjetivo ? nodos_ + 1 : -1;
  }
  int32_t nodos_ = 0;
  std::vector<TEnlaceG> enlaces_;
  std::vector<int32_t> primero_;
  int32_t fuente_ = 0;
  TGrafo g_;
};

}  // namespace grafo_red
