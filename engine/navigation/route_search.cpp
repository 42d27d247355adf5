/*
 * Searches the road networks for a path between two node identifiers, always taking the waiting
 * link with the lowest cost so far; the distance estimate limits which links are pushed and is not
 * part of the key. Init empties the open list and the node pool and expands the start, each Step
 * turns the cheapest open link into a node and expands it, and Build_Path follows the parents back
 * from the goal. Open entries point at pool nodes, while nodes name their parents by pool index.
 * Closed marks are kept by the engine: the search sets and reads them there, and Init does not
 * reset them.
 */
#include "engine/navigation/route_search.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <new>

#include "engine/navigation/corridor_grid.h"
#include "engine/navigation/red_mapa.h"
#include "engine/navigation/routing_engine.h"
#include "engine/navigation/routing_errors.h"
#include "engine/tracks/ruta_on_road.h"

namespace {

constexpr double kPi = 3.14159265358979323846;
// Speeds of the path below 1 m/s stand for an unknown speed: 60 km/h.
constexpr float kVelocidadDesconocida = 16.666668f;

// An id of -1 marks a slot as free, which Free_Node relies on, and a padre of -1 marks the root of
// the tree.
void Limpia(TSearchNode& n) {
  n.padre = -1;
  n.id = -1;
  n.coste = 0.0f;
  n.carretera = 0;
  n.longitud = 0.0f;
  n.progreso = -1;
  n.hijos_expandidos = 0;
  n.hijos_pendientes = 0;
  n.nivel = 0;
  n.velocidad = 0;
  n.penalizacion = 0;
}

// True when a node has no link left in the open list and no expanded child, so nothing in the tree
// hangs from it any more.
bool Muerto(TSearchNode const* n) { return n->hijos_pendientes == 0 && n->hijos_expandidos == 0; }

}  // namespace

TRouteSearch::TRouteSearch(TRoutingEngine& motor, int32_t codigo_maximo, TPerfilRuta const& perfil)
    : Engine(motor),
      Max_Speed_Code(codigo_maximo),
      Mask(perfil.Params_Shortest_Route),
      Cost_Model(perfil.Algorithm_Shortest_Route),
      Vehicle_Type(perfil.Vehicle_Type) {
  bloques_[0].reset(new (std::nothrow) TSearchNode[kNodosBloque]);
  libre_.reset(new (std::nothrow) int32_t[kLibres]);
  if (!bloques_[0] || !libre_) throw TXErrorRouting(0);
  num_bloques_ = 1;
  for (int32_t i = 0; i < kNodosBloque; ++i) Limpia(bloques_[0][i]);
}

TRouteSearch::~TRouteSearch() = default;

// City-block distance with the x difference weighted 11/16, so a difference of 1600000 in x gives
// 100000 * 11 = 1100000 and a result of 20504. The differences are taken in 64 bits because two
// int32 coordinates can lie further apart than int32 can hold.
int32_t TRouteSearch::Heuristic(int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
  // The arithmetic shift keeps the sign of a westward difference.
  int64_t const dx = ((static_cast<int64_t>(x0) - x1) >> 4) * 11;
  int64_t const dy = static_cast<int64_t>(y0) - y1;
  return static_cast<int32_t>(static_cast<double>(std::llabs(dy) + std::llabs(dx)) * 0.018640501);
}

// ---- Node pool ----

void TRouteSearch::Reset_Pool() {
  // The blocks stay allocated for the next pass, but every slot is wiped, so no node pointer or
  // index from an earlier pass may be used afterwards.
  for (int32_t b = 0; b < num_bloques_; ++b)
    for (int32_t i = 0; i < kNodosBloque; ++i) Limpia(bloques_[b][i]);
  alto_ = 0;
  libres_ = 0;
}

// Freed slots are used first, then untouched ones, and a new block is added when both run out.
// Existing blocks are never moved, so the node pointers held by open entries survive the growth.
TSearchNode* TRouteSearch::Nuevo_Nodo() {
  TSearchNode* n;
  if (libres_ > 0) {
    n = &Nodo(libre_[--libres_]);
  } else {
    if (alto_ >= num_bloques_ * kNodosBloque) {
      if (num_bloques_ >= kBloques) throw TXErrorLimitesCaminoCorto();
      bloques_[num_bloques_].reset(new (std::nothrow) TSearchNode[kNodosBloque]);
      if (!bloques_[num_bloques_]) throw TXErrorLimitesCaminoCorto();
      for (int32_t i = 0; i < kNodosBloque; ++i) Limpia(bloques_[num_bloques_][i]);
      ++num_bloques_;
    }
    n = &Nodo(alto_++);
  }
  Limpia(*n);
  return n;
}

// Block number times block size plus the offset inside the block. Null or a pointer outside the
// pool gives -1, the value that means no parent.
int32_t TRouteSearch::Index_Of(TSearchNode const* n) const {
  for (int32_t b = 0; b < num_bloques_; ++b) {
    TSearchNode const* base = bloques_[b].get();
    if (n >= base && n < base + kNodosBloque) return b * kNodosBloque + static_cast<int32_t>(n - base);
  }
  return -1;
}

// Wiping the slot sets its id to -1, so freeing the same node a second time does nothing instead
// of listing the slot twice.
void TRouteSearch::Free_Node(TSearchNode* n) {
  if (n == nullptr || n->id == -1) return;
  int32_t const i = Index_Of(n);
  if (i < 0) return;
  if (libres_ >= kLibres) throw TXErrorLimitesCaminoCorto();
  libre_[libres_++] = i;
  Limpia(*n);
}

// Frees a node and then each ancestor this leaves dead. If C is the only child of B and B has no
// link waiting, freeing C frees B too, and the walk stops at the first ancestor with a link
// waiting or another expanded child.
void TRouteSearch::Release_Chain(TSearchNode* n) {
  while (n != nullptr) {
    // The parent is read first because Free_Node wipes the index that leads to it.
    TSearchNode* p = Parent(n);
    Free_Node(n);
    if (p == nullptr) return;
    // The count went up when a parent reached 2 expanded children; it comes down when it drops below
    // 2 again, so that it stays the number of parents with two or more.
    if (p->hijos_expandidos == 2) --Branches;
    if (p->hijos_expandidos > 0) --p->hijos_expandidos;
    if (!Muerto(p)) return;
    n = p;
  }
}

TSearchNode* TRouteSearch::Find_Node(int32_t id) {
  for (int32_t i = 0; i < alto_; ++i)
    if (Nodo(i).id == id) return &Nodo(i);
  return nullptr;
}

// ---- Rules ----

int32_t TRouteSearch::Road_Class_Mode(int32_t& codigo, int32_t clase, bool peaje, bool peajes_validos) const {
  // The capped code goes back through the reference, and the caller uses it both as the divisor of
  // the cost and as the speed of the link.
  if (codigo > Max_Speed_Code) codigo = Max_Speed_Code;
  // No network carries a negative speed code; one that did would have no meaning to cost it by.
  if (codigo < 0) return kProhibido;
  // Code 0 passes only with mask bit 32, and then as code 1, so the cost division never meets a
  // zero. This comes before the Ignore_Class_Rules test, so relaxed passes obey it too.
  if (codigo < 1) {
    if ((Mask & 32) == 0) return kProhibido;
    codigo = 1;
  }
  if (Ignore_Class_Rules) return kNormal;
  if (peajes_validos && peaje && (Mask & 1) == 0) return kPenalPeaje;
  int32_t bit = -1;
  // A set mask bit allows its class. Bit 1 covers both tolls and class 6, and classes outside this
  // table are never penalized by the mask.
  switch (clase) {
    case 2: bit = 2; break;
    case 4: bit = 4; break;
    case 5: bit = 8; break;
    case 6: bit = 1; break;
    case 7: bit = 16; break;
    default: break;
  }
  if (bit > 0 && (Mask & bit) == 0) return kPenalClase;
  if ((Vehicle_Type == 0 || Vehicle_Type == 1) && (clase == 0 || clase == 2 || clase == 6)) return kPenalLeve;
  return kNormal;
}

bool TRouteSearch::Is_Arterial(TVistaNodo const& v, int32_t k) {
  if (v.registro == nullptr || v.aristas == nullptr) return false;
  uint8_t const* e = TRedMapa::Edge(v.aristas, TRedMapa::Link_Edge_Index(v.registro, k));
  // Networks with a format below 55 are judged by speed alone: code 7 (35 km/h) or more counts as
  // arterial.
  if (v.red != nullptr && v.red->version_formato < 55) return TRedMapa::Edge_Speed_Code(e) * 5 >= 35;
  return TRedMapa::Link_Crosses(v.registro, k) || TRedMapa::Edge_Arterial(e);
}

// ---- The search ----

int32_t TRouteSearch::Init(int32_t inicio, int32_t objetivo, float rumbo, TPolilineaCoords const* corredor,
                           TCorridorGrid const* rejilla, float factor, int32_t progreso_inicio) {
  Start_Progress = progreso_inicio;
  Start = inicio;
  Goal = objetivo;
  Corridor = corredor;
  Corridor_Grid = rejilla;
  Open.Clear();
  bool const hay_inicio = Engine.Node_Units(inicio, Start_X, Start_Y);
  bool const hay_objetivo = Engine.Node_Units(objetivo, Goal_X, Goal_Y);
  Start_Position.Set_Raw(Start_X, Start_Y);
  Goal_Position.Set_Raw(Goal_X, Goal_Y);
  H = Heuristic(Start_X, Start_Y, Goal_X, Goal_Y);
  // A factor below 1.9 marks a strict pass: the level limits in Expand_Node can apply and the
  // corridor's boxes are small. From 1.9 up those limits are off and arterial links get the large
  // boxes.
  Near_Factor = factor < 1.9f ? 1 : 0;
  Goal_Ceiling = 2 * H;
  Closest = Closest_Again = H;
  Goal_Ceiling_On = 0;
  Last_Cost = 0.0f;
  if (Corridor != nullptr) {
    // The boxes around the ends inside which the corridor does not hold the search back, wider when
    // the ends lie off the old route.
    Start_Radius = Goal_Radius = factor >= 1.9f ? 4000.0f : 2000.0f;
    int32_t const n = Corridor->puntos.Count();
    if (n > 3) {
      // The clamp keeps a progress from outside the old route within its points. For an end 500
      // away from the old route, a strict pass gives 2000 + 2 * 500 = 3000, about 0.027 degrees.
      int32_t const i = std::clamp(progreso_inicio, 0, n - 1);
      Start_Radius += static_cast<float>(2.0 * Start_Position.Distance(Corridor->puntos[i], 2));
      Goal_Radius += static_cast<float>(2.0 * Goal_Position.Distance(Corridor->puntos[n - 1], 2));
    }
    double const rs = Start_Radius * 8.9932155e-6, rg = Goal_Radius * 8.9932155e-6;
    double const gs = Near_Factor ? rs : 2.0 * rs + 0.08993216;
    double const gg = Near_Factor ? rg : 2.0 * rg + 0.08993216;
    auto caja = [](int32_t x, int32_t y, double grados) {
      auto const m = static_cast<int64_t>(grados * 5965232.355555556);
      // Saturating keeps a box near the limits of the coordinate range from wrapping round to the
      // other side.
      auto sat = [](int64_t v) { return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); };
      return TRectIG(sat(x - m), sat(y - m), sat(x + m), sat(y + m));
    };
    Small_Start = caja(Start_X, Start_Y, rs);
    Small_Goal = caja(Goal_X, Goal_Y, rg);
    Large_Start = caja(Start_X, Start_Y, gs);
    Large_Goal = caja(Goal_X, Goal_Y, gg);
  }
  // Compared in Expand_Node with the summed distances of a target from both ends, not with a path
  // cost. With H = 200000 and a factor of 1.5 the bound is 310000.
  Cost_Bound = static_cast<int32_t>(static_cast<double>(H) * static_cast<double>(factor) + 10000.0);
  Long_Route = H > 110000 ? 1 : 0;
  Reset_Pool();
  Branches = 1;
  // An end no network holds has no path: nothing is expanded.
  if (!hay_inicio || !hay_objetivo) return 0;
  TSearchNode* s = Nuevo_Nodo();
  s->id = inicio;
  s->progreso = static_cast<int16_t>(progreso_inicio);
  // No link within 90 degrees of the requested heading leaves nothing pending, so the start is
  // expanded again with no heading rather than the search ending there.
  if (Expand_Node(s, rumbo, Live_Nodes()) == 0 && rumbo > -0.1f) Expand_Node(s, kSinRumbo, Live_Nodes());
  Branches = 1;
  return Open.Count();
}

int32_t TRouteSearch::Step() {
  TRouteOpenEntry* e = nullptr;
  for (;;) {
    e = Open.Pop_Min();
    if (e == nullptr) return -1;
    TSearchNode* p = e->padre;
    // A link can be closed between its push and its turn here, so it is checked again. A dropped
    // link no longer holds its parent alive, and the parent's branch is freed if that was its
    // last.
    if (!Engine.Is_Closed(e->destino, p != nullptr ? p->id : -1, e->enlace)) break;
    if (p != nullptr) {
      if (p->hijos_pendientes > 0) --p->hijos_pendientes;
      if (Muerto(p)) Release_Chain(p);
    }
    Open.Release(e);
  }
  TSearchNode* n = Nuevo_Nodo();
  n->padre = Index_Of(e->padre);
  n->id = e->destino;
  n->coste = e->clave;
  n->carretera = e->carretera;
  n->longitud = e->longitud;
  n->progreso = e->progreso;
  n->nivel = e->nivel;
  n->velocidad = e->velocidad;
  n->penalizacion = e->penalizacion;
  int32_t x = 0, y = 0;
  if (Engine.Node_Units(n->id, x, y)) {
    int32_t const d = Heuristic(Goal_X, Goal_Y, x, y);
    if (d < Closest) {
      Closest = d;
      // Follows the closest approach to the goal: once a node 30000 away is reached, the ceiling
      // is 230000. It takes effect only while Goal_Ceiling_On is set, which Init clears.
      Goal_Ceiling = d + 200000;
    }
  }
  Last_Cost = n->coste;
  // The entry is still held during the expansion. If it were released first, a Push in there could
  // take its place and overwrite the link number that Mark_Closed needs.
  int32_t const empujados = Expand_Node(n, kSinRumbo, Live_Nodes());
  TSearchNode* p = Parent(n);
  Engine.Mark_Closed(n->id, p != nullptr ? p->id : -1, e->enlace);
  Open.Release(e);
  // The link must leave the pending count before the Muerto test below, or the parent could not be
  // seen as dead.
  if (p != nullptr && p->hijos_pendientes > 0) --p->hijos_pendientes;
  // Copied because Free_Node may wipe the node, and a returned -1 means that the open list is
  // exhausted.
  int32_t const id = n->id;
  // The goal is kept even when it leads nowhere, since Build_Path has to find it in the pool.
  if (empujados == 0 && id != Goal) {
    if (Free_Dead_Ends) {
      // The node was not yet counted among its parent's expanded children, so it is freed alone;
      // Release_Chain would take one child too many off the parent.
      Free_Node(n);
      if (p != nullptr && Muerto(p)) Release_Chain(p);
    }
  } else if (p != nullptr) {
    if (++p->hijos_expandidos == 2) ++Branches;
  }
  return id;
}

int32_t TRouteSearch::Expand_Node(TSearchNode* nodo, float rumbo, int32_t vivos) {
  TVistaNodo v;
  if (!Engine.Open_Node(nodo->id, v) || v.aristas == nullptr) return nodo->hijos_pendientes;
  // The top seven bits of a node identifier are its network: 0x06000005 belongs to network 3.
  int32_t const id_red = static_cast<int32_t>((static_cast<uint32_t>(nodo->id) >> 25) & 0x7F);
  TSearchNode const* su_padre = Parent(nodo);
  int32_t const padre = su_padre != nullptr ? su_padre->id : -1;
  // The link this node was reached by, for the turn masks.
  int32_t llegada = -1;
  // A turn mask has two bits for each arrival link, 16 in all, so turns are not checked at nodes
  // with more than 8 links.
  if (su_padre != nullptr && v.enlaces <= 8)
    llegada = TRedMapa::Find_Link_To(v.registro, padre, v.nodo, v.enlaces, nodo->carretera, v.aristas);
  for (int32_t k = 0; k < v.enlaces; ++k) {
    int32_t const destino = Engine.Link_Target(v, k);
    if (destino == 0 || destino == padre || Engine.Is_Closed(destino, nodo->id, k)) continue;
    int32_t const id_destino = static_cast<int32_t>((static_cast<uint32_t>(destino) >> 25) & 0x7F);
    // The virtual ends and the stop node carry no network identifier: never a crossing.
    bool const cruce = id_destino != id_red && id_destino > 0 && id_red > 0 && nodo->id > 0 && destino > 0;
    uint8_t const* arista = TRedMapa::Edge(v.aristas, TRedMapa::Link_Edge_Index(v.registro, k));
    int32_t const nivel = cruce ? 0 : TRedMapa::Edge_Level(arista);
    int32_t progreso = Start_Progress - 1;
    int32_t tx = 0, ty = 0;
    if (!Engine.Node_Units(destino, tx, ty)) continue;
    int32_t const d2 = Heuristic(Goal_X, Goal_Y, tx, ty);
    bool cerca = d2 < 4000;
    if (Corridor != nullptr) {
      TPointIG const p(tx, ty);
      bool en_objetivo = Small_Goal.Contains(p);
      cerca = en_objetivo;
      bool dentro = Small_Start.Contains(p) || cerca;
      bool const arterial = Is_Arterial(v, k);
      if (!dentro && arterial && !Near_Factor) {
        en_objetivo = Large_Goal.Contains(p);
        dentro = Large_Start.Contains(p) || en_objetivo;
      }
      // Progress is a 16-bit field: "past the corridor's end" is its largest value.
      if (en_objetivo && nodo->progreso < 0) progreso = INT16_MAX;
      if (!dentro) {
        // Once enough nodes and arterial links have been seen, minor roads outside the boxes are
        // dropped. They are not marked closed, so another expansion may still consider them.
        if (Handed_Out() >= 100 && Arterial_Count >= 50 && !arterial) continue;
        int32_t limite = -1, distancia = 0;
        // Targets outside the grid are accepted without a level limit while fewer than 100 nodes
        // are live, which lets a search beginning off the corridor get going. After that they are
        // closed.
        if (Corridor_Grid != nullptr && Corridor_Grid->Lookup_Units(tx, ty, limite, distancia)) {
          progreso = std::min(distancia, static_cast<int32_t>(INT16_MAX));
        } else if (vivos < 100) {
          progreso = 0;
          limite = -1;
        } else {
          Engine.Mark_Closed(destino, nodo->id, k);
          continue;
        }
        if (limite >= 0 && Hierarchy_Rules && Near_Factor) {
          bool const transbordador = TRedMapa::Edge_Class(arista) == 4;
          // Limit 6 is a special case that passes nothing but class 4 links of level 3; as a plain
          // upper limit it would let through every level up to 6.
          bool const pasa = limite == 6 ? (nivel == 3 && transbordador) : (nivel <= limite || transbordador);
          if (!pasa) continue;
        }
      }
    } else if (Long_Route) {
      int32_t const d1 = Heuristic(Start_X, Start_Y, tx, ty);
      // Drops targets that would take the route too far aside: the sum of the distances to both
      // ends grows with the detour. It is added in 64 bits so that it cannot overflow.
      if (static_cast<int64_t>(d1) + d2 > Cost_Bound) {
        Engine.Mark_Closed(destino, nodo->id, k);
        continue;
      }
      if (Goal_Ceiling_On && d2 > Goal_Ceiling) {
        Engine.Mark_Closed(destino, nodo->id, k);
        continue;
      }
      if (Near_Factor && Hierarchy_Rules && d1 > 50000 && d2 > 50000) {
        // More than 50000 from both ends, a strict pass with hierarchy rules keeps to levels up to
        // 2, or up to 1 when mask bits 1 and 2 are both set. Class 4 links are exempt.
        int32_t const limite = (Mask & 3) == 3 ? 1 : 2;
        if (nivel > limite && TRedMapa::Edge_Class(arista) != 4) continue;
      }
    }
    int32_t codigo = cruce ? 1 : TRedMapa::Link_Speed_Code(v.registro, k, v.aristas);
    int32_t const clase = cruce ? 2 : TRedMapa::Edge_Class(arista);
    uint16_t const giros = cruce ? 3 : TRedMapa::Turn_Mask(v.registro, k);
    bool const peaje = cruce ? false : TRedMapa::Edge_Toll(arista);
    int32_t const modo = Road_Class_Mode(codigo, clase, peaje, v.red->peajes_validos != 0);
    if (modo == kProhibido) continue;
    // Two zero bits for the arrival link forbid the turn, while an all-zero mask restricts
    // nothing. With mask 12 (binary 1100), arriving by link 1 passes and arriving by link 0 does
    // not.
    if (giros != 0 && llegada >= 0 && llegada < 8 && ((giros >> (2 * llegada)) & 3) == 0) continue;
    // Roads of a class the mask excludes stay usable at a high cost near the goal or while there
    // are few branches, so an end on such a road can still be reached.
    if (modo == kPenalClase && !cerca && Branches > 50) continue;
    if (rumbo > -0.1f) {
      float r = 0.0f;
      if (!Engine.Link_Bearing(v, k, r, nullptr, nullptr)) continue;
      // The difference is brought into the range from -pi to pi before the 90 degree test. A
      // bearing of 0.1 against a heading of 6.2 gives -6.1, which becomes about 0.18, so the link
      // is kept.
      double d = std::fmod(static_cast<double>(r) - rumbo, 2 * kPi);
      if (d > kPi) d -= 2 * kPi;
      if (d <= -kPi) d += 2 * kPi;
      if (std::fabs(d) > kPi / 2) continue;
    }
    uint32_t const largo = TRedMapa::Edge_Length(arista);
    int64_t coste;
    // Model 1 divides length by speed code, other models use length alone. For length 1200 and
    // code 12, model 1 gives 100 normally, 200 with the light penalty, 1200 with the toll penalty
    // and 10000 with the class penalty; the others give 1200, 2400, 12000 and 24000.
    if (Cost_Model == 1) {
      switch (modo) {
        case kPenalLeve: coste = 2 * int64_t{largo} / codigo; break;
        case kPenalPeaje: coste = largo; break;
        case kPenalClase: coste = 100 * int64_t{largo} / codigo; break;
        default: coste = largo / static_cast<uint32_t>(codigo); break;
      }
      // Integer division turns a short, fast link into 0; at least 1 keeps it from being free.
      if (coste == 0) coste = 1;
    } else {
      switch (modo) {
        case kPenalClase: coste = 20 * int64_t{largo}; break;
        case kPenalPeaje: coste = 10 * int64_t{largo}; break;
        case kPenalLeve: coste = 2 * int64_t{largo}; break;
        default: coste = largo; break;
      }
    }
    TRouteOpenEntry* e = Open.Push(nodo->coste + static_cast<float>(coste));
    e->padre = nodo;
    e->destino = destino;
    e->enlace = static_cast<uint8_t>(k);
    e->progreso = static_cast<int16_t>(progreso);
    e->carretera = TRedMapa::Edge_Road_Id(arista);
    e->longitud = static_cast<float>(largo);
    e->nivel = static_cast<uint8_t>(nivel);
    e->velocidad = static_cast<uint8_t>(codigo < 0 ? 1 : codigo * 5);
    // Penalties are recorded only near the goal, one lower than the mode, and Build_Path returns
    // the lowest one on the path.
    e->penalizacion = static_cast<int8_t>(cerca && modo < 0 ? modo - 1 : 0);
    if (Is_Arterial(v, k)) {
      if (progreso > Arterial_Progress) Arterial_Progress = progreso;
      ++Arterial_Count;
    }
    // The count has 8 bits: one more would wrap to 0 and make a node with waiting links look dead.
    if (nodo->hijos_pendientes == 255) throw TXErrorLimitesCaminoCorto();
    ++nodo->hijos_pendientes;
  }
  return nodo->hijos_pendientes;
}

int32_t TRouteSearch::Build_Path(int32_t objetivo, TRutaOnRoad& datos, float velocidad_maxima) {
  datos.Clear_Points();
  TSearchNode* n = Find_Node(objetivo);
  TSearchNode* s = n;
  while (s != nullptr && s->padre >= 0) s = Parent(s);
  // The points are already cleared here, so a failed path gives 0 with no points, while 0 with
  // points means no penalty was recorded.
  if (n == nullptr || s == nullptr || s->id != Start) return 0;
  int32_t menor = 0;
  for (; n != nullptr && n->padre >= 0; n = Parent(n)) {
    // The speed goes from km/h to m/s. An unknown speed is replaced before the cap, so a slow
    // vehicle never gets the 60 km/h default.
    float v = static_cast<float>(n->velocidad) * 0.2777778f;
    if (v < 1.0f) v = kVelocidadDesconocida;
    if (v > velocidad_maxima) v = velocidad_maxima;
    datos.Add_Point(n->id, n->carretera, n->longitud, v, n->nivel, -1);
    if (n->penalizacion < menor) menor = n->penalizacion;
  }
  // Points are added from the goal backwards, each with the link that reached it; the start comes
  // last and has none, hence the -1 values.
  datos.Add_Point(Start, -1, -1.0f, kVelocidadDesconocida, 0, -1);
  datos.Shift_Links();
  return menor;
}
