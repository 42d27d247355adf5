#pragma once

#include <cmath>
#include <cstdint>
#include <utility>
#include <vector>

#include "engine/geo/punto_coord.h"
#include "tools/writer/red_writer.h"

// Short builders of the network writer's records, for networks written out by hand: the fixtures
// tool's and the tests'.
namespace red_registros {

// Degrees in the angle units of the network's node positions, to the nearest.
inline int32_t U(double grados) { return static_cast<int32_t>(std::lround(grados / TPuntoCoord::kGradosPorUnidad)); }

// A node at (x, y) in degrees.
inline TRedNodoW Nodo(double x, double y, bool compacto, std::vector<TRedEnlaceW> enlaces) {
  TRedNodoW n;
  n.x = U(x);
  n.y = U(y);
  n.compacto = compacto;
  n.enlaces = std::move(enlaces);
  return n;
}

// A link to node `destino` over edge `arista` of its block.
inline TRedEnlaceW E(int32_t destino, int32_t arista, uint16_t mascara = 0xFFFF, bool cruza = false,
                     bool usable = true) {
  TRedEnlaceW e;
  e.destino = destino;
  e.arista = arista;
  e.mascara = mascara;
  e.cruza = cruza;
  e.usable = usable;
  return e;
}

// An edge of `metros` metres.
inline TRedAristaW A(int32_t velocidad, uint32_t carretera, double metros, int32_t clase = 1, int32_t nivel = 0) {
  TRedAristaW a;
  a.velocidad = velocidad;
  a.carretera = carretera;
  a.longitud = metros;
  a.clase = clase;
  a.nivel = nivel;
  return a;
}

}  // namespace red_registros
