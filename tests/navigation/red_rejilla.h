#pragma once

// Road networks of the route-search tests: rectangular grids made by the network writer, read back
// into a network that keeps its blocks in the file, with a routing engine over them.

#include <functional>
#include <map>
#include <utility>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/base/monitor_proc.h"
#include "engine/geo/polilinea_coords.h"
#include "engine/navigation/red_mapa.h"
#include "engine/navigation/routing_engine.h"
#include "tests/navigation/red_prueba.h"

namespace red_rejilla {

// A link of the grid from one cell to a neighbour; the edge it gets and its turn mask.
struct TEnlaceRejilla {
  TRedAristaW arista;
  uint16_t mascara = 0xFFFF;
  bool existe = true;
};

// Node 0 is a lone node (a link target of 0 means none), the grid's cell (c, f) is node 1 + f * ancho + c,
// at 0.001 degrees per step from (1.5, 42.5). Every link has its own edge; `define` shapes it (by
// default speed code 10, class 1, 100 m, road id = a unique number).
struct TRejilla {
  TRejilla(int32_t a, int32_t h) : ancho(a), alto(h) {}
  int32_t ancho = 5, alto = 5;
  int32_t filas_por_bloque = 5;
  double paso = 0.001;
  std::function<void(int32_t desde, int32_t hasta, TEnlaceRejilla&)> define;

  int32_t Id(int32_t c, int32_t f) const { return 1 + f * ancho + c; }
  TRedW Red() const {
    TRedW r;
    r.nodos.push_back(red_prueba::Nodo(1.4, 42.4, false, {}));
    std::vector<TRedBloqueW> bloques;
    TRedBloqueW b0;
    b0.ultimo = 0;
    b0.aristas = {red_prueba::A(10, 1, 100)};
    bloques.push_back(b0);
    // Both directions of a street carry its road id, as on real maps.
    std::map<std::pair<int32_t, int32_t>, uint32_t> carreteras;
    for (int32_t f0 = 0; f0 < alto; f0 += filas_por_bloque) {
      TRedBloqueW b;
      int32_t const f1 = std::min(alto, f0 + filas_por_bloque);
      for (int32_t f = f0; f < f1; ++f) {
        for (int32_t c = 0; c < ancho; ++c) {
          std::vector<TRedEnlaceW> enlaces;
          int32_t const vec[4][2] = {{1, 0}, {0, 1}, {-1, 0}, {0, -1}};
          for (auto const& d : vec) {
            int32_t const c2 = c + d[0], f2 = f + d[1];
            if (c2 < 0 || c2 >= ancho || f2 < 0 || f2 >= alto) continue;
            TEnlaceRejilla e;
            int32_t const a = Id(c, f), z = Id(c2, f2);
            std::pair<int32_t, int32_t> const clave(std::min(a, z), std::max(a, z));
            auto it = carreteras.emplace(clave, 1000 + static_cast<uint32_t>(carreteras.size())).first;
            e.arista = red_prueba::A(10, it->second, 100);
            if (define) define(Id(c, f), Id(c2, f2), e);
            if (!e.existe) continue;
            enlaces.push_back(red_prueba::E(Id(c2, f2), static_cast<int32_t>(b.aristas.size()), e.mascara));
            b.aristas.push_back(e.arista);
          }
          r.nodos.push_back(red_prueba::Nodo(1.5 + paso * c, 42.5 + paso * f, false, enlaces));
        }
      }
      b.ultimo = Id(ancho - 1, f1 - 1);
      if (b.aristas.empty()) b.aristas.push_back(red_prueba::A(10, 2, 100));
      bloques.push_back(b);
    }
    r.bloques = bloques;
    return r;
  }
};

// One network (of class R, made with the primary flag) read from a writer stream, and an engine whose
// start network it is.
template <class R>
struct TRedLeidaDe {
  TRedStream s;
  std::string ruta;
  TFicheroZKV f;
  DString error;
  R red{true};
  TRoutingEngine motor{nullptr};

  bool Lee(TRedW const& r, std::string const& nombre) {
    s = red_prueba::Flujo({r});
    ruta = red_prueba::Escribe(s, nombre);
    if (!red_prueba::Abre(f, ruta)) return false;
    uint32_t cabecera[3];
    f.LeeBytes(cabecera, 12);
    if (!red.Read_Network(f, true, 0, nullptr, error)) return false;
    motor.Start_Network = motor.End_Network = &red;
    motor.Multi_Network = 0;
    return true;
  }
};

using TRedLeida = TRedLeidaDe<TRedMapa>;

// A network whose road shapes are the straight lines between the points asked (slots 97 and 98);
// `lanza` makes slot 97 throw: 1 and 0 TXErrorRouting with that code, 2 anything else. With `parar`,
// the monitor is asked to stop at the `parar_en`-th shape asked.
class TRedRecta : public TRedMapa {
 public:
  explicit TRedRecta(bool primaria) : TRedMapa(primaria) {}
  bool Snap_To_Road(int32_t, TPuntoCoord const& desde, TPuntoCoord const& hasta, TPuntoCoord const& posicion,
                    double& distancia2, int32_t& indice, TPuntoCoord& punto) override {
    TPolilineaCoords linea;
    linea.puntos.New_Item() = desde;
    linea.puntos.New_Item() = hasta;
    double d = distancia2, fraccion = 0;
    if (!Nearest_On_Polyline(linea, 0, 1, posicion, d, punto, fraccion)) return false;
    distancia2 = d;
    indice = static_cast<int32_t>(fraccion);
    return true;
  }
  bool Get_Link_Geometry(int32_t, TPuntoCoord const& desde, TPuntoCoord const& hasta, TPolilineaCoords& p,
                         int32_t) override {
    ++llamadas;
    if (parar != nullptr && llamadas == parar_en) parar->Cancelar();
    if (lanza == 1 || lanza == 0) throw TXErrorRouting(lanza);
    if (lanza == 2) throw std::runtime_error("x");
    if (!con_formas) return false;
    p.puntos.Clear(true);
    p.puntos.New_Item() = desde;
    p.puntos.New_Item() = hasta;
    return true;
  }
  int32_t lanza = -1;
  bool con_formas = true;
  int32_t llamadas = 0;
  TMonitorProc* parar = nullptr;
  int32_t parar_en = -1;
};


}  // namespace red_rejilla
