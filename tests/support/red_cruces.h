#pragma once

// A stand-in for the road network and the routing engine that the cross-street search asks, answering
// from a table of junctions: each street segment's reference names a link between two nodes, and
// each node lists the roads that meet there.

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "engine/elements/elemento_gps.h"
#include "engine/maps/cjto_charts.h"
#include "engine/geo/polilinea_coords.h"
#include "engine/geo/punto_coord.h"
#include "engine/navigation/red_mapa.h"
#include "engine/navigation/routing_engine.h"
#include "engine/tracks/alternativas_ruta.h"

namespace quorv_test {

class TRedCruces : public TRedMapa {
 public:
  TRedCruces() : TRedMapa(true) {}
  bool Link_End_Nodes(uint32_t referencia, int32_t& inicio, int32_t& fin) override {
    auto it = enlaces.find(referencia);
    if (it == enlaces.end()) return TRedMapa::Link_End_Nodes(referencia, inicio, fin);
    inicio = it->second.first;
    fin = it->second.second;
    return true;
  }
  bool Road_Nodes(uint32_t referencia, std::vector<int32_t>& nodos) override {
    auto it = enlaces.find(referencia);
    if (it == enlaces.end()) return TRedMapa::Road_Nodes(referencia, nodos);
    nodos = {it->second.first, it->second.second};
    return true;
  }
  bool Node_Coordinate(int32_t nodo, TPuntoCoord& punto) override {
    auto it = posiciones.find(nodo);
    if (it == posiciones.end()) return TRedMapa::Node_Coordinate(nodo, punto);
    punto.Set_Grados(TPuntoGrados(it->second.first, it->second.second));
    return true;
  }
  // The road of a reference as a straight line between its two node positions.
  bool Get_Link_Geometry(int32_t id, TPuntoCoord const& desde, TPuntoCoord const& hasta, TPolilineaCoords& linea,
                         int32_t modo) override {
    pedidos.push_back({id, modo});
    peticion_desde = desde;
    peticion_hasta = hasta;
    auto it = enlaces.find(static_cast<uint32_t>(id));
    if (it == enlaces.end()) return false;
    for (int32_t n : {it->second.first, it->second.second}) {
      TPuntoCoord p;
      Node_Coordinate(n, p);
      linea.puntos.New_Item() = p;
    }
    return true;
  }

  std::map<uint32_t, std::pair<int32_t, int32_t>> enlaces;
  std::map<int32_t, std::pair<double, double>> posiciones;
  std::vector<std::pair<int32_t, int32_t>> pedidos;
  TPuntoCoord peticion_desde, peticion_hasta;
};

class TMotorCruces : public TRoutingEngine {
 public:
  TMotorCruces() : TRoutingEngine(nullptr) {}
  bool Collect_Networks() override {
    ++recogidas;
    return true;
  }
  int32_t Node_Continuations(TRedMapa* red, int32_t nodo, VectorP<TAlternativaRuta>& lista, bool todas) override {
    redes_pedidas.push_back(red);
    todas_pedidas = todas_pedidas && todas;
    auto it = cruces.find(nodo);
    if (it == cruces.end()) return 0;
    for (std::string const& nombre : it->second) {
      auto* a = new TAlternativaRuta();
      a->etiqueta = nombre.c_str();
      a->nodo_final = nodo;
      lista.Insert(a, -1);
    }
    return static_cast<int32_t>(it->second.size());
  }

  std::map<int32_t, std::vector<std::string>> cruces;
  int recogidas = 0;
  bool todas_pedidas = true;
  std::vector<TRedMapa*> redes_pedidas;
};

// A loaded-map set whose routing engine is the stand-in (the set owns and deletes it).
class TConjuntoCruces : public TCjtoCharts {
 public:
  TConjuntoCruces() : TCjtoCharts(nullptr), motor(*new TMotorCruces()) {
    delete Routing_Engine;
    Routing_Engine = &motor;
    motor.Map_Set = this;
  }
  TMotorCruces& motor;
};

}  // namespace quorv_test
