#pragma once

#include <cstdint>

#include "engine/base/dstring.h"
#include "engine/base/export.h"
#include "engine/base/vectores.h"
#include "engine/elements/elemento_gps.h"
#include "engine/geo/polilinea_coords.h"
#include "engine/geo/punto_coord.h"

class TAltServer;

// One road continuation leaving a node: the road's geometry from the node to the far end of the link,
// that end, and the routing engine's text and values for it.
class QUORV_API TAlternativaRuta {
 public:
  TAlternativaRuta() = default;
  TAlternativaRuta(TAlternativaRuta const&) = delete;
  TAlternativaRuta& operator=(TAlternativaRuta const&) = delete;
  ~TAlternativaRuta() = default;

  // "n: (length Km) road  (speed Km/h)", written by the routing engine for lists.
  DString descripcion;
  // First point the node, last point the end point; owned, without parent.
  TPolilineaCoords geometria;
  TPuntoCoord punto_final;
  DString etiqueta{"_!!!"};
  // The road node at the far end.
  int32_t nodo_final = 0;
  // Turn information of the link.
  uint8_t marca_continuacion = 0;
  uint8_t giro = 0;
  // The link's speed value as the routing engine gives it.
  float factor_velocidad = 0.0f;
  DString nota;
  // The highest ground under the geometry (metres), set by `TAlternativasRuta::ApoyaSuelo`; -9999
  // until then.
  int32_t altitud_maxima = -9999;
};

// The continuations that leave one road node: a working container that the routing engine fills for
// the route detailing and the cross-street search, read and emptied for the next node. It is neither
// saved nor painted.
class QUORV_API TAlternativasRuta : public TElementoGPS {
 public:
  TAlternativasRuta();
  TAlternativasRuta(TAlternativasRuta const&) = delete;
  TAlternativasRuta& operator=(TAlternativasRuta const&) = delete;
  ~TAlternativasRuta() override;

  // No alternatives, the link count 0 and the three indexes -1.
  void Vacia() override;
  // The node, with a heading of -10, rotation on, a speed of -1 and camera kind 2; false without a
  // node or without alternatives.
  bool GetCoordsView(int32_t punto, TPuntoCoord& posicion, float& rumbo, bool& rota, float& velocidad,
                     int32_t& tipo_camara, int32_t modo, float& escala) override;
  // Each geometry's highest ground into its alternative, and the node's altitude from the server.
  void ApoyaSuelo(TAltServer& servidor) override;

  VectorP<TAlternativaRuta> alternativas{10, 10, true};
  // The node the alternatives start at; unset until the routing engine fills it.
  TPuntoCoord punto_referencia;
  int32_t indice_1 = -1;
  int32_t indice_2 = -1;
  int32_t indice_3 = -1;
  // The links of the node, counted by the routing engine.
  int32_t num_enlaces = 0;
};
