#pragma once

#include <cstdint>
#include <memory>

#include "engine/base/export.h"
#include "engine/facade/perfil_ruta.h"
#include "engine/geo/punto_coord.h"
#include "engine/graphics/rect_ig.h"
#include "engine/navigation/route_open_list.h"

class TCorridorGrid;
class TRoutingEngine;
class TRutaOnRoad;
class TPolilineaCoords;
struct TVistaNodo;

#pragma pack(push, 1)
// A node reached by the route search, in the node pool.
// The parent is held as its pool index (-1 for the start), so that the record stays 27 bytes with
// 64-bit pointers too.
struct TSearchNode {
  int32_t padre;
  int32_t id;
  float coste;
  int32_t carretera;
  float longitud;
  int16_t progreso;
  uint8_t hijos_expandidos;
  uint8_t hijos_pendientes;
  uint8_t nivel;
  uint8_t velocidad;
  int8_t penalizacion;
};
#pragma pack(pop)
static_assert(sizeof(TSearchNode) == 27, "the search node is 27 packed bytes");

// One pass of the least-cost search between two node identifiers of the routing engine: a uniform-cost
// search on the accumulated link cost, pruned by straight-line distances on long routes, shaped by
// the routing profile, the road hierarchy, turn masks and the start heading.
class QUORV_API TRouteSearch {
 public:
  static constexpr int32_t kNodosBloque = 1000;
  static constexpr int32_t kBloques = 39;
  static constexpr int32_t kLibres = 20000;
  static constexpr float kSinRumbo = -1.0f;
  // Link modes.
  static constexpr int32_t kNormal = 1, kPenalLeve = -1, kPenalPeaje = -2, kPenalClase = -3, kProhibido = 0;

  TRouteSearch(TRoutingEngine& motor, int32_t codigo_maximo, TPerfilRuta const& perfil);
  TRouteSearch(TRouteSearch const&) = delete;
  TRouteSearch& operator=(TRouteSearch const&) = delete;
  ~TRouteSearch();

  // Open entries after the start was expanded. With an old route's corridor (its points and its
  // drawn grid) the search keeps to it outside the boxes around start and goal.
  int32_t Init(int32_t inicio, int32_t objetivo, float rumbo, TPolilineaCoords const* corredor,
               TCorridorGrid const* rejilla, float factor, int32_t progreso_inicio);
  // The identifier of the node expanded, -1 when the open list is empty.
  int32_t Step();
  // The node's pending children after pushing its links.
  int32_t Expand_Node(TSearchNode* nodo, float rumbo, int32_t vivos);
  static int32_t Heuristic(int32_t x0, int32_t y0, int32_t x1, int32_t y1);
  int32_t Road_Class_Mode(int32_t& codigo, int32_t clase, bool peaje, bool peajes_validos = true) const;
  static bool Is_Arterial(TVistaNodo const& vista, int32_t k);
  // The path into the on-road data, in travel order; the lowest penalty code on it (0 when none).
  int32_t Build_Path(int32_t objetivo, TRutaOnRoad& datos, float velocidad_maxima);

  void Free_Node(TSearchNode* nodo);
  void Release_Chain(TSearchNode* nodo);
  void Reset_Pool();
  TSearchNode* Find_Node(int32_t id);
  // Nodes handed out minus nodes free.
  int32_t Live_Nodes() const { return alto_ - libres_; }
  int32_t Handed_Out() const { return alto_; }
  TSearchNode* Parent(TSearchNode const* n) { return n->padre < 0 ? nullptr : &Nodo(n->padre); }
  // -1 for a record outside the pool.
  int32_t Index_Of(TSearchNode const* n) const;

  TRoutingEngine& Engine;
  TRouteOpenList Open;
  int32_t Start = -1, Goal = -1;
  TPuntoCoord Start_Position, Goal_Position;
  int32_t Start_X = 0, Start_Y = 0, Goal_X = 0, Goal_Y = 0;
  int32_t H = 0;
  int32_t Cost_Bound = 0;
  uint8_t Long_Route = 0;
  uint8_t Near_Factor = 0;
  uint8_t Goal_Ceiling_On = 0;
  TPolilineaCoords const* Corridor = nullptr;
  TCorridorGrid const* Corridor_Grid = nullptr;
  float Start_Radius = 0.0f, Goal_Radius = 0.0f;
  // Angle units; the corridor's.
  TRectIG Small_Start{0, 0, 0, 0}, Small_Goal{0, 0, 0, 0}, Large_Start{0, 0, 0, 0}, Large_Goal{0, 0, 0, 0};
  int32_t Closest = 0, Closest_Again = 0, Goal_Ceiling = 0;
  float Last_Cost = 0.0f;
  int32_t Branches = 1;
  uint8_t Free_Dead_Ends = 1;
  uint8_t Ignore_Class_Rules = 0;
  uint8_t Hierarchy_Rules = 1;
  int32_t Max_Speed_Code;
  int32_t Mask;
  int32_t Cost_Model;
  int32_t Vehicle_Type;
  int32_t Start_Progress = 0;
  int32_t Arterial_Progress = 0;
  int32_t Arterial_Count = 0;

 private:
  TSearchNode* Nuevo_Nodo();
  TSearchNode& Nodo(int32_t i) { return bloques_[i / kNodosBloque][i % kNodosBloque]; }

  std::unique_ptr<TSearchNode[]> bloques_[kBloques];
  int32_t num_bloques_ = 0;
  int32_t alto_ = 0;
  std::unique_ptr<int32_t[]> libre_;
  int32_t libres_ = 0;
};
