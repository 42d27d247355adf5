#pragma once

// The seeded car routes of the route search's real-data test on the Andorra sample map (30 searches
// between nodes on car roads, seed 20261229), and the junctions at their inner waypoints as detailing
// hands them to junction classification. Engine only: the benchmarks use it too.

#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "engine/base/string_nom_fitx.h"
#include "engine/navigation/red_mapa.h"
#include "engine/navigation/route_job.h"
#include "engine/navigation/routing_engine.h"
#include "engine/tracks/ruta.h"
#include "engine/tracks/ruta_on_road.h"
#include "engine/vectormaps/mapa_vectorial.h"

namespace rutas_andorra {

// Car roads, walking paths and tracks penalised, the shortest model; no walking bit.
constexpr int32_t kMascaraCoche = 7;

// One junction of a route: node a between the node before and the node after, the roads of the two
// stretches and their roundabout and marked flags.
struct TCruce {
  int32_t previo = -1, nodo = -1, siguiente = -1;
  int32_t carretera_previa = -1, carretera = -1;
  bool rotonda_previa = false, rotonda = false, marcado_previo = false, marcado = false;
};

struct TRutasAndorra {
  TMapaVectorialFast mapa{nullptr};
  TRoutingEngine motor{nullptr};
  TRedMapa* red = nullptr;
  std::vector<std::unique_ptr<TRutaOnRoad>> rutas;
  std::string error;

  // The datums must be loaded. False, with the reason, when the map cannot be had.
  bool Carga() {
    std::string const nombre = std::string(QUORV_BIN_DIR) + "/maps/Andorra.vmap";
    DString e;
    if (!mapa.Open_Map_File(TStringNomFitx(nombre.c_str()), e, nullptr, nullptr, false) || mapa.redes == nullptr) {
      error = nombre + ": " + e.c_str();
      return false;
    }
    red = mapa.redes->Select_Network(false);
    motor.Start_Network = motor.End_Network = red;
    motor.Multi_Network = 0;
    TPerfilRuta perfil;
    perfil.Params_Shortest_Route = kMascaraCoche;
    perfil.Algorithm_Shortest_Route = 0;
    perfil.Vehicle_Type = 2;
    TRouteJob job(motor, perfil);
    auto en_carretera = [&](int32_t n) {
      TVistaNodo v;
      if (!motor.Open_Node(n, v) || v.aristas == nullptr) return false;
      for (int32_t k = 0; k < v.enlaces; ++k) {
        int32_t const clase = TRedMapa::Edge_Class(TRedMapa::Edge(v.aristas, TRedMapa::Link_Edge_Index(v.registro, k)));
        if (clase != 5 && clase != 7 && TRedMapa::Link_Speed_Code(v.registro, k, v.aristas) >= 1) return true;
      }
      return false;
    };
    std::mt19937 azar(20261229u);
    std::uniform_int_distribution<int32_t> nodo(1, red->num_nodos - 1);
    auto sorteo = [&] {
      for (;;) {
        int32_t const n = nodo(azar);
        if (en_carretera(n)) return n;
      }
    };
    for (int32_t i = 0; i < 30; ++i) {
      int32_t const a = sorteo(), b = sorteo();
      auto datos = std::make_unique<TRutaOnRoad>();
      DString texto;
      if (job.Search(a, b, -1.0f, nullptr, *datos, nullptr, texto, 1.39f, false, true, nullptr, nullptr))
        rutas.push_back(std::move(datos));
    }
    return true;
  }

  // The class and marked flag of the link from one node to the next over the road; false when none.
  bool Tramo(int32_t desde, int32_t hasta, int32_t carretera, bool& rotonda, bool& marcado) {
    rotonda = marcado = false;
    TVistaNodo v;
    if (!motor.Open_Node(desde, v) || v.aristas == nullptr) return false;
    for (int32_t k = 0; k < v.enlaces; ++k) {
      uint8_t const* e = TRedMapa::Edge(v.aristas, TRedMapa::Link_Edge_Index(v.registro, k));
      if (motor.Link_Target(v, k) != hasta || TRedMapa::Edge_Road_Id(e) != carretera) continue;
      rotonda = TRedMapa::Edge_Class(e) == 3;
      marcado = TRedMapa::Edge_Attribute2(e) != 0;
      return true;
    }
    return false;
  }

  // Every inner waypoint of every route.
  std::vector<TCruce> Cruces() {
    std::vector<TCruce> lista;
    for (auto const& r : rutas) {
      for (int32_t i = 1; i + 1 < r->Count(); ++i) {
        TCruce c;
        c.previo = r->Point(i - 1)->nodo;
        c.nodo = r->Point(i)->nodo;
        c.siguiente = r->Point(i + 1)->nodo;
        c.carretera_previa = r->Point(i - 1)->carretera;
        c.carretera = r->Point(i)->carretera;
        Tramo(c.previo, c.nodo, c.carretera_previa, c.rotonda_previa, c.marcado_previo);
        Tramo(c.nodo, c.siguiente, c.carretera, c.rotonda, c.marcado);
        lista.push_back(c);
      }
    }
    return lista;
  }

  // The route of the most points; null when there is none.
  TRutaOnRoad const* Mas_Larga() const {
    TRutaOnRoad const* larga = nullptr;
    for (auto const& r : rutas) {
      if (larga == nullptr || r->Count() > larga->Count()) larga = r.get();
    }
    return larga;
  }
};

// A route of its own for an on-road result: a copy of its first `puntos` points (-1: all of them).
inline void Copia(TRutaOnRoad const& de, TRuta& ruta, int32_t puntos = -1) {
  auto* d = new TRutaOnRoad();
  int32_t const n = puntos < 0 ? de.Count() : puntos;
  for (int32_t i = 0; i < n; ++i) {
    TPuntRutaOnRoad const* p = de.Point(i);
    d->Add_Point(p->nodo, p->carretera, p->longitud, p->velocidad, p->nivel, p->extra);
  }
  ruta.Set_On_Road(d);
}

}  // namespace rutas_andorra
