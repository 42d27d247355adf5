#pragma once

#include <cstdint>
#include <vector>

#include "engine/base/dstring.h"
#include "engine/base/export.h"
#include "engine/gl3d/vector2d.h"
#include "engine/navigation/red_mapa.h"

class TRoutingEngine;
class TRoutingParams;

// Manoeuvre codes a junction classification answers.
namespace codigo_maniobra {
constexpr int32_t kNinguna = 0;
// Not decided by the roundabout and run rules: the junction is looked at.
constexpr int32_t kSinDecidir = 1;
// Nothing to say, but side links were blocked or left aside by a sharp turn (settled later).
constexpr int32_t kLateralesApartados = 2000;
constexpr int32_t kEntraRotonda = 501;
constexpr int32_t kEntraRotondaHoraria = 550;
constexpr int32_t kPasaSalidaRotonda = 502;
constexpr int32_t kDentroRotonda = 403;
constexpr int32_t kSaleRotonda = 504;
constexpr int32_t kEntraTramos = 1600;
constexpr int32_t kSaleTramos = 1601;
constexpr int32_t kDentroTramos = 1602;
constexpr int32_t kLigeraDerecha = 200;
constexpr int32_t kDerecha = 201;
constexpr int32_t kCerradaDerecha = 202;
constexpr int32_t kLigeraIzquierda = 301;
constexpr int32_t kIzquierda = 302;
constexpr int32_t kCerradaIzquierda = 303;
constexpr int32_t kSalidaAutopistaDerecha = 701;
constexpr int32_t kSalidaAutopistaIzquierda = 702;
constexpr int32_t kMantenDerecha = 704;
constexpr int32_t kMantenIzquierda = 705;
}  // namespace codigo_maniobra

// What one classification knows of the node of a waypoint: every link with its road's shape bearing,
// name, layer and class, the links the route arrives and leaves over, and the directions and counts
// the three classifiers pass on to one another. Built only for nodes of three links or more; the
// arrays take the node view's link count (up to 16 at the stop node of a marked run).
struct QUORV_API TJunctionRecord {
  // A link's road layer when no road shape could be had: ranked below every map layer, never the
  // motorway layer, so that a network without shapes is classified by its angles alone.
  static constexpr int32_t kCapaSinForma = 0x3FFF;

  struct TEnlace {
    // Radians clockwise from north; the arriving link's turns into the arrival heading.
    float rumbo = 0.0f;
    DString nombre;
    int32_t capa = kCapaSinForma;
    int32_t clase = 0;
    // Degrees, positive to the right: from the arrival heading, and from the mean direction.
    float giro = 0.0f;
    float horquilla = 0.0f;
    // The global node the link leads to; 0 when none (a crossing into a network that is missing).
    int32_t destino = 0;
    int32_t velocidad = 0;
  };

  TRoutingEngine* motor = nullptr;
  TVistaNodo vista;
  // Node a, the node the route comes from and the node it goes to.
  int32_t nodo = -1, previo = -1, siguiente = -1;
  // Road ids of the stretch that arrives and of the one that leaves; -1 takes any road.
  int32_t carretera_previa = -1, carretera = -1;
  std::vector<TEnlace> enlaces;
  int32_t llegada = -1, salida = -1, continuacion = -1;
  int32_t nombre_llegada = -1, nombre_salida = -1;
  bool entra_autopista = false, sale_autopista = false, salida_clase_0 = false;
  bool peaton = false, via_rapida = false;
  // From the arriving into the leaving link, 0..3.
  int32_t valor_giro = 0;
  int32_t laterales = 0, bloqueados = 0;
  // The side links that matter by side, as the angle classifier counts them.
  int32_t a_izquierda = 0, a_derecha = 0, de_frente = 0;
  vector2D llegada_v, salida_v, media;

  // Node a's open view (TRoutingEngine::Open_Node) and each link's target, speed code and class, as a
  // classification starts; false for a view without edges.
  bool Prepara(TRoutingParams& parametros, TVistaNodo const& vista, int32_t nodo, int32_t previo, int32_t siguiente,
               int32_t carretera_previa, int32_t carretera);
  int32_t Cuenta() const { return static_cast<int32_t>(enlaces.size()); }
  bool Es_Parada() const;
  // Turn_Allowed of the node record; 3 when either index is 8 or more.
  int32_t Turn_Value(int32_t desde, int32_t hacia) const;
  bool Usable(int32_t k) const { return enlaces[static_cast<size_t>(k)].velocidad != 0; }
  bool Con_Destino(int32_t k) const { return enlaces[static_cast<size_t>(k)].destino != 0; }
  // Neither the arriving nor the leaving link, and leading somewhere.
  bool Lateral(int32_t k) const { return k != llegada && k != salida && Con_Destino(k); }
};

// The manoeuvre at node a of a route that arrives from the previous node over the previous road and
// leaves towards node b over the road (road ids, -1 for none), with whether the previous stretch and
// this one lie in a roundabout and are marked. 0 for a node that opens no view.
QUORV_API int32_t Classify_Manoeuvre(TRoutingParams& parametros, int32_t nodo, int32_t previo, int32_t siguiente,
                                     int32_t carretera_previa, int32_t carretera, bool rotonda_previa, bool rotonda,
                                     bool marcado_previo, bool marcado);

// The three classifiers in the order they run: 0 ends the classification (no manoeuvre), 1 goes on;
// the last answers the code.
QUORV_API int32_t Classify_Continuation(TJunctionRecord& r);
QUORV_API int32_t Classify_Angles(TJunctionRecord& r);
QUORV_API int32_t Classify_Direction(TJunctionRecord& r);

// Degrees from u to v, positive when v lies to the right (bearings clockwise from north); 0 when the
// cross product of the normalised copies, rounded to float, leaves [-1, 1].
QUORV_API float Signed_Angle(vector2D const& u, vector2D const& v);
// Smaller is a bigger road: layers 0 and 1 rank 0, 2 ranks 2, 3 and 4 rank 3, 5 to 7 rank 6, any other
// its own number.
QUORV_API int32_t Layer_Rank(int32_t capa);
