// Junction classification: the manoeuvre at a node of a route, on maps made from small OpenStreetMap
// extracts of ordinary junctions, roundabouts and motorways, and on written networks for what the
// extracts cannot hold (the continuation mark, a crossing into a missing network, the stop node of a
// marked run).

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/base/var_config.h"
#include "engine/elements/baliza.h"
#include "engine/geo/polilinea_coords.h"
#include "engine/navigation/detailing_passes.h"
#include "engine/tracks/ruta.h"
#include "engine/tracks/ruta_on_road.h"
#include "engine/gl3d/vector2d.h"
#include "engine/navigation/junction_record.h"
#include "engine/navigation/routing_engine.h"
#include "engine/navigation/routing_params.h"
#include "tests/navigation/mapa_osm.h"
#include "tests/navigation/red_prueba.h"
#include "tests/navigation/red_rejilla.h"

namespace {

constexpr int32_t kCoche = 7;
constexpr int32_t kAPie = 7 | TRoutingParams::kBitAPie;

struct TFlags {
  bool rotonda_previa = false, rotonda = false, marcado_previo = false, marcado = false;
};
constexpr TFlags kSin{};
constexpr TFlags kEntraRotonda{false, true, false, false};
constexpr TFlags kEnRotonda{true, true, false, false};
constexpr TFlags kSaleRotonda{true, false, false, false};
constexpr TFlags kEntraTramos{false, false, false, true};
constexpr TFlags kSaleTramos{false, false, true, false};
constexpr TFlags kEnTramos{false, false, true, true};

// The route through a junction: OpenStreetMap node ids of the previous node, the node and the next
// node, way ids of the road arriving and of the road leaving (0: none, -1), the stretch flags, the
// profile mask and the expected code.
struct TCaso {
  char const* extracto;
  char const* que;
  int64_t previo, nodo, siguiente;
  int64_t via_previa, via;
  TFlags flags;
  int32_t mascara;
  int32_t codigo;
};

std::vector<TCaso> const kCasos = {
    {"cruces.osm", "two links: nothing", 101, 100, 102, 101, 102, kSin, kCoche, 0},
    {"cruces.osm", "straight across, the street keeps its name", 201, 200, 202, 201, 202, kSin, kCoche, 0},
    {"cruces.osm", "straight across, a crossing arm closed to traffic", 301, 300, 302, 301, 302, kSin, kCoche, 2000},
    {"cruces.osm", "right at 90 degrees", 401, 400, 403, 401, 403, kSin, kCoche, 201},
    {"cruces.osm", "right at 30 degrees", 501, 500, 503, 501, 503, kSin, kCoche, 200},
    {"cruces.osm", "right at 130 degrees", 601, 600, 603, 601, 603, kSin, kCoche, 202},
    {"cruces.osm", "left at 90 degrees", 701, 700, 703, 701, 703, kSin, kCoche, 302},
    {"cruces.osm", "left at 30 degrees", 801, 800, 803, 801, 803, kSin, kCoche, 301},
    {"cruces.osm", "left at 130 degrees", 901, 900, 903, 901, 903, kSin, kCoche, 303},
    {"cruces.osm", "straight on, a side road to the right", 401, 400, 402, 401, 402, kSin, kCoche, 0},
    {"cruces.osm", "a fork of nearly parallel streets, to the right", 1001, 1000, 1002, 1001, 1002, kSin, kCoche, 200},
    {"cruces.osm", "a fork of nearly parallel streets, to the left", 1001, 1000, 1003, 1001, 1003, kSin, kCoche, 301},
    {"cruces.osm", "the main road bends, a smaller street straight on", 1101, 1100, 1102, 1101, 1102, kSin, kCoche, 0},
    {"cruces.osm", "straight on off the bending main road: a turn below 10 degrees", 1101, 1100, 1103, 1101, 1103, kSin,
     kCoche, 0},
    {"cruces.osm", "right while straight on is closed to traffic", 1201, 1200, 1203, 1201, 1203, kSin, kCoche, 2000},
    {"cruces.osm", "the same on foot: the closed way counts", 1201, 1200, 1203, 1201, 1203, kSin, kAPie, 201},
    {"cruces.osm", "right while straight on is forbidden", 1301, 1300, 1303, 1301, 1303, kSin, kCoche, 0},
    {"cruces.osm", "the same on foot: the forbidden turn counts", 1301, 1300, 1303, 1301, 1303, kSin, kAPie, 201},
    {"cruces.osm", "roads of -1: the first link to each node", 401, 400, 403, 0, 0, kSin, kCoche, 201},
    {"cruces.osm", "a road no link carries: the leaving link is missing", 401, 400, 403, 401, 999, kSin, kCoche, 0},
    {"cruces.osm", "the same beside a closed arm: blocked", 301, 300, 302, 301, 999, kSin, kCoche, 2000},
    {"cruces.osm", "into a run of marked stretches", 401, 400, 403, 401, 403, kEntraTramos, kCoche, 1600},
    {"cruces.osm", "out of a run of marked stretches", 401, 400, 403, 401, 403, kSaleTramos, kCoche, 1601},
    {"cruces.osm", "inside a run of marked stretches", 401, 400, 403, 401, 403, kEnTramos, kCoche, 1602},
    {"rotondas.osm", "into a ring driven counter-clockwise", 105, 101, 102, 105, 101, kEntraRotonda, kCoche, 501},
    {"rotondas.osm", "into a ring driven clockwise", 205, 201, 204, 205, 201, kEntraRotonda, kCoche, 550},
    {"rotondas.osm", "into a ring way without other ring link", 305, 301, 302, 305, 301, kEntraRotonda, kCoche, 501},
    {"rotondas.osm", "passing a two-way exit", 101, 102, 103, 101, 101, kEnRotonda, kCoche, 502},
    {"rotondas.osm", "passing a one-way road in", 102, 103, 104, 101, 101, kEnRotonda, kCoche, 403},
    {"rotondas.osm", "out of the ring", 101, 102, 106, 101, 106, kSaleRotonda, kCoche, 504},
    {"autopistas.osm", "onto the motorway from a primary road", 103, 100, 102, 103, 101, kSin, kCoche, 0},
    {"autopistas.osm", "a motorway fork, the right branch", 201, 200, 202, 201, 202, kSin, kCoche, 704},
    {"autopistas.osm", "a motorway fork, the left branch", 201, 200, 203, 201, 203, kSin, kCoche, 705},
    {"autopistas.osm", "an exit to the right onto a primary road", 301, 300, 303, 301, 303, kSin, kCoche, 701},
    {"autopistas.osm", "an exit to the left onto a primary road", 401, 400, 403, 401, 403, kSin, kCoche, 702},
    {"autopistas.osm", "along the motorway past an exit", 301, 300, 302, 301, 301, kSin, kCoche, 0},
};

TEST(JunctionRecord, CasesOnMapsOfExtracts) {
  std::map<std::string, std::unique_ptr<mapa_osm::TMapaOsm>> mapas;
  for (TCaso const& c : kCasos) {
    SCOPED_TRACE(std::string(c.extracto) + ": " + c.que);
    auto& m = mapas[c.extracto];
    if (!m) {
      m = std::make_unique<mapa_osm::TMapaOsm>();
      m->Carga(c.extracto);
      ASSERT_FALSE(::testing::Test::HasFatalFailure());
    }
    int32_t const nodo = m->Nodo(c.nodo), previo = m->Nodo(c.previo), siguiente = m->Nodo(c.siguiente);
    ASSERT_GT(nodo, 0);
    ASSERT_GT(previo, 0);
    ASSERT_GT(siguiente, 0);
    int32_t const carretera_previa = c.via_previa == 0 ? -1 : c.via_previa == 999 ? 999999 : m->Carretera(c.via_previa);
    int32_t const carretera = c.via == 0 ? -1 : c.via == 999 ? 999999 : m->Carretera(c.via);
    if (c.via_previa != 0) {
      ASSERT_GE(carretera_previa, 0);
    }
    if (c.via != 0) {
      ASSERT_GE(carretera, 0);
    }
    TRoutingParams p(m->motor, true, c.mascara);
    int32_t const antes = m->red->formas;
    EXPECT_EQ(Classify_Manoeuvre(p, nodo, previo, siguiente, carretera_previa, carretera, c.flags.rotonda_previa,
                                 c.flags.rotonda, c.flags.marcado_previo, c.flags.marcado),
              c.codigo);
    TVistaNodo v;
    ASSERT_TRUE(m->motor.Open_Node(nodo, v));
    // Road shapes are asked only of junctions that the roundabout and run rules leave open.
    bool const reglas = c.flags.rotonda || c.flags.rotonda_previa || c.flags.marcado || c.flags.marcado_previo;
    if (v.enlaces < 3 || reglas) {
      EXPECT_EQ(m->red->formas, antes);
    }
  }
}

// A node no network holds, or beyond the network: nothing.
TEST(JunctionRecord, NodeWithoutViewAnswersNothing) {
  mapa_osm::TMapaOsm m;
  m.Carga("cruces.osm");
  ASSERT_FALSE(HasFatalFailure());
  TRoutingParams p(m.motor, true, kCoche);
  for (int32_t nodo : {m.red->num_nodos + 5, TRoutingEngine::kNodoParada, TRoutingEngine::kNodoInicio}) {
    EXPECT_EQ(Classify_Manoeuvre(p, nodo, 1, 2, -1, -1, false, true, false, false), 0) << nodo;
    EXPECT_EQ(Classify_Manoeuvre(p, nodo, 1, 2, -1, -1, false, false, false, false), 0) << nodo;
  }
}

// ---- Written networks with a road-shape double ----

// Road shapes as the straight line between the positions asked, with a name and a layer per road id.
class TRedFormas : public TRedMapa {
 public:
  explicit TRedFormas(bool primaria) : TRedMapa(primaria) {}
  bool Get_Link_Geometry(int32_t carretera, TPuntoCoord const& desde, TPuntoCoord const& hasta, TPolilineaCoords& p,
                         int32_t) override {
    ++formas;
    p.puntos.Clear(true);
    p.puntos.New_Item() = desde;
    p.puntos.New_Item() = hasta;
    auto it = carreteras.find(carretera);
    if (it != carreteras.end()) {
      p.nom = it->second.first.c_str();
      p.atributos = static_cast<uint32_t>(it->second.second);
    }
    return true;
  }
  std::map<int32_t, std::pair<std::string, int32_t>> carreteras;
  int32_t formas = 0;
};
using TLeida = red_rejilla::TRedLeidaDe<TRedFormas>;

using red_prueba::A;
using red_prueba::E;
using red_prueba::Nodo;

// A crossing at node 1 (1.5, 42.5): node 2 south, 3 east, 4 north, 5 west a little north (never exactly
// opposite the east link), each link over its own edge and road 10 + k; every road a residential
// street (layer 6) of its own name.
struct TCruz {
  uint16_t mascaras[4] = {0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF};
  int32_t clases[4] = {1, 1, 1, 1};
  // The north link is a crossing into network 9 (which is not loaded) instead of a link to node 4.
  bool norte_cruza = false;
  // The west node exactly opposite the east one.
  bool oeste_opuesto = false;
  // Degrees from the crossing to each arm's node.
  double d = 0.002;
  int32_t codificacion = 0;

  TRedW Red() const {
    TRedW r;
    r.codificacion = codificacion;
    std::vector<TRedEnlaceW> enlaces;
    int32_t const destinos[4] = {2, 3, 4, 5};
    for (int32_t k = 0; k < 4; ++k) {
      bool const cruza = norte_cruza && k == 2;
      enlaces.push_back(E(cruza ? 0 : destinos[k], k, mascaras[k], cruza));
    }
    r.nodos = {Nodo(1.4, 42.4, false, {}),  Nodo(1.5, 42.5, false, enlaces),
               Nodo(1.5, 42.5 - d, false, {E(1, 0)}), Nodo(1.5 + d, 42.5, false, {E(1, 1)}),
               Nodo(1.5, 42.5 + d, false, {E(1, 2)}), Nodo(1.5 - d, 42.5 + (oeste_opuesto ? 0.0 : 0.2 * d), false, {E(1, 3)})};
    TRedBloqueW b;
    b.ultimo = 5;
    for (int32_t k = 0; k < 4; ++k) b.aristas.push_back(A(10, static_cast<uint32_t>(10 + k), 160, clases[k], 3));
    r.bloques = {b};
    if (norte_cruza) r.cruces = {{1, 9, 77}};
    return r;
  }
};

void Nombra(TLeida& l) {
  char const* nombres[4] = {"Carrer Sud", "Carrer Est", "Carrer Nord", "Carrer Oest"};
  for (int32_t k = 0; k < 4; ++k) l.red.carreteras[10 + k] = {nombres[k], 6};
}

// Turn masks: bits 2m and 2m + 1 of link j allow arriving over link m; the south link is link 0.
constexpr uint16_t kMarcaDesdeSur = 0xFFFE;  // value 2 from link 0
constexpr uint16_t kProhibidoDesdeSur = 0xFFFC;

TEST(JunctionRecord, WrittenNetworkCases) {
  struct Caso {
    char const* que;
    TCruz cruz;
    int32_t siguiente;
    int32_t codigo;
    // Road shapes asked: one per link with a target.
    int32_t formas;
  };
  auto cruz = [](auto&& ajusta) {
    TCruz c;
    ajusta(c);
    return c;
  };
  std::vector<Caso> const casos = {
      {"right, turns open (zlib blocks)", cruz([](TCruz&) {}), 3, 201, 4},
      {"right marked as the continuation", cruz([](TCruz& c) { c.mascaras[1] = kMarcaDesdeSur; }), 3, 0, 0},
      {"the mark into a link of class 0 is classified",
       cruz([](TCruz& c) {
         c.mascaras[1] = kMarcaDesdeSur;
         c.clases[1] = 0;
       }),
       3, 201, 4},
      {"right, straight on and left forbidden: no side link counts",
       cruz([](TCruz& c) {
         c.mascaras[2] = kProhibidoDesdeSur;
         c.mascaras[3] = kProhibidoDesdeSur;
       }),
       3, 0, 4},
      {"right, only the left turn forbidden", cruz([](TCruz& c) { c.mascaras[3] = kProhibidoDesdeSur; }), 3, 201, 4},
      {"right beside a crossing into a missing network",
       cruz([](TCruz& c) {
         c.norte_cruza = true;
         c.mascaras[3] = kProhibidoDesdeSur;
       }),
       3, 0, 3},
      {"right beside a crossing, the left turn open",
       cruz([](TCruz& c) { c.norte_cruza = true; }), 3, 201, 3},
  };
  for (Caso const& c : casos) {
    SCOPED_TRACE(c.que);
    TLeida l;
    ASSERT_TRUE(l.Lee(c.cruz.Red(), "cruz.bin")) << l.error.c_str();
    Nombra(l);
    // Crossings are followed through the engine's network table, where network 9 is missing.
    l.motor.Multi_Network = 1;
    TRoutingParams p(l.motor, true, kCoche);
    EXPECT_EQ(Classify_Manoeuvre(p, 1, 2, c.siguiente, 10, 10 + c.siguiente - 2, false, false, false, false), c.codigo);
    EXPECT_EQ(l.red.formas, c.formas);
  }
}

// Met from the stem of a T whose two branches are exactly opposite, the unit vectors of the ways out
// cancel out but for the float bearings' rounding: the mean direction is the way in, and the turn
// into a branch is graded as a turn, not as a fork of parallel branches. Arms shorter than 5 m take
// their bearings between the node positions themselves, which lie on one grid row.
TEST(JunctionRecord, OppositeBranchesMeanTheWayIn) {
  TCruz c;
  c.norte_cruza = true;
  c.oeste_opuesto = true;
  c.d = 0.00004;
  TLeida l;
  ASSERT_TRUE(l.Lee(c.Red(), "te.bin")) << l.error.c_str();
  Nombra(l);
  l.motor.Multi_Network = 1;
  TRoutingParams p(l.motor, true, kCoche);
  TVistaNodo v;
  ASSERT_TRUE(l.motor.Open_Node(1, v));
  TJunctionRecord r;
  ASSERT_TRUE(r.Prepara(p, v, 1, 2, 3, 10, 11));
  ASSERT_EQ(Classify_Continuation(r), 1);
  ASSERT_EQ(Classify_Angles(r), 1);
  EXPECT_EQ(r.media.x, r.llegada_v.x);
  EXPECT_EQ(r.media.y, r.llegada_v.y);
  EXPECT_EQ(r.laterales, 1);
  EXPECT_EQ(Classify_Direction(r), 201);
  EXPECT_EQ(Classify_Manoeuvre(p, 1, 2, 5, 10, 13, false, false, false, false), 302);
}

// A marked run of three nodes 10 m apart, entered from the south and left to the east at its last node:
// the first two nodes have three and four ways out each, so that the way on is the stop node's ninth
// link. Classified as one junction it is a right turn.
TRedW Red_De_Tramos() {
  TRedW r;
  r.codificacion = 0;
  double const m = 1.0 / 82000.0, d = 300 * m;
  // Node 1..3 the run along x; 4 the way in (south of 1); 5..7 off node 1; 8..11 off node 2; 12 the
  // way out east of 3.
  double const x1 = 1.5, x2 = 1.5 + 10 * m, x3 = 1.5 + 20 * m, y = 42.5;
  TRedBloqueW b;
  auto arista = [&](bool marcada, uint32_t carretera) {
    TRedAristaW a = A(10, carretera, 100, 1, 3);
    a.atributo2 = marcada ? 1 : 0;
    b.aristas.push_back(a);
    return static_cast<int32_t>(b.aristas.size() - 1);
  };
  int32_t const r12 = arista(true, 50), r23 = arista(true, 51), e4 = arista(false, 60), e12 = arista(false, 61);
  std::vector<int32_t> lados;
  for (int32_t k = 0; k < 7; ++k) lados.push_back(arista(false, static_cast<uint32_t>(70 + k)));
  // Ways out, bearing from the run: 5 north-west, 6 west, 7 south-west; 8..11 north, north-east,
  // north-north-west and south-east.
  std::vector<std::pair<double, double>> const pos = {
      {x1 - d, y + d}, {x1 - d, y}, {x1 - d, y - d}, {x2, y + d}, {x2 + d, y + d}, {x2 - d / 3, y + d}, {x2 + d, y - d}};
  r.nodos = {Nodo(1.4, 42.4, false, {}),
             Nodo(x1, y, false, {E(4, e4), E(5, lados[0]), E(6, lados[1]), E(7, lados[2]), E(2, r12)}),
             Nodo(x2, y, false, {E(1, r12), E(8, lados[3]), E(9, lados[4]), E(10, lados[5]), E(11, lados[6]), E(3, r23)}),
             Nodo(x3, y, false, {E(2, r23), E(12, e12)}),
             Nodo(x1, y - d, false, {E(1, e4)})};
  for (int32_t k = 0; k < 7; ++k) r.nodos.push_back(Nodo(pos[k].first, pos[k].second, false, {E(k < 3 ? 1 : 2, lados[k])}));
  r.nodos.push_back(Nodo(x3 + d, y, false, {E(3, e12)}));
  b.ultimo = 12;
  r.bloques = {b};
  return r;
}

TEST(JunctionRecord, StopNodeOfAMarkedRunIsOneJunction) {
  TRedW const r = Red_De_Tramos();
  TLeida l;
  ASSERT_TRUE(l.Lee(r, "parada.bin")) << l.error.c_str();
  for (int32_t carretera = 50; carretera < 77; ++carretera) l.red.carreteras[carretera] = {"", 6};
  int32_t const parada = l.motor.Make_Stop_Node(1, 12, 3);
  TVistaNodo v;
  ASSERT_TRUE(l.motor.Open_Node(parada, v));
  ASSERT_EQ(v.enlaces, 9);
  ASSERT_EQ(l.motor.Link_Target(v, 8), 12);
  ASSERT_EQ(l.motor.Link_Target(v, 0), 4);
  TRoutingParams p(l.motor, true, kCoche);
  EXPECT_EQ(Classify_Manoeuvre(p, parada, 4, 12, -1, -1, false, false, false, false), 201);
  // Every link of the view had its shape asked.
  EXPECT_EQ(l.red.formas, 9);
  // Out to the north-east instead: a bear to the right of the run's way in.
  EXPECT_EQ(Classify_Manoeuvre(p, parada, 4, 9, -1, -1, false, false, false, false), 200);
}

// Detailing's first pass over a route through the run (4, 1, 2, 3, 12): the run's first waypoint takes
// the run's manoeuvre, marked for its arrow when the arrows are drawn.
TEST(DetailingPasses, MarkedRunReclassifiedAsOneJunction) {
  TLeida l;
  ASSERT_TRUE(l.Lee(Red_De_Tramos(), "tramos.bin")) << l.error.c_str();
  for (int32_t carretera = 50; carretera < 77; ++carretera) l.red.carreteras[carretera] = {"", 6};
  TRoutingParams p(l.motor, true, kCoche);
  for (bool flechas : {false, true}) {
    SCOPED_TRACE(flechas ? "arrows drawn" : "no arrows");
    TboolConfig ajuste(flechas);
    TAjustesRutas ajustes;
    ajustes.draw_on_road_arrows = &ajuste;
    Bind_Route_Settings(&ajustes);
    TRuta ruta(nullptr);
    auto* datos = new TRutaOnRoad();
    int32_t const nodos[5] = {4, 1, 2, 3, 12};
    int32_t const codigos[5] = {401, 1600, 1602, 1601, 402};
    for (int32_t i = 0; i < 5; ++i) {
      auto* b = new TBaliza(&ruta);
      l.motor.Node_Coordinate(nodos[i], b->posicion);
      Set_Manoeuvre_Code(*b, codigos[i]);
      ruta.Insert_Waypoint(b, -1, false);
      datos->Add_Point(nodos[i], 60, 10.0f, 10.0f, 1, -1);
      if (i > 0) datos->Point(i)->nodo_previo = nodos[i - 1];
    }
    ruta.Set_On_Road(datos);
    Reclassify_Marked_Runs(p, ruta, 0, 4);
    int32_t const marca = flechas ? 100000 : 0;
    EXPECT_EQ(Manoeuvre_Code(ruta.Waypoint(1)), 201 + marca);
    EXPECT_EQ(Manoeuvre_Code(ruta.Waypoint(2)), 1602);
    EXPECT_EQ(Manoeuvre_Code(ruta.Waypoint(3)), 1601 + marca);
    Bind_Route_Settings(nullptr);
  }
}

// ---- Plane geometry ----

vector2D Rumbo(double grados) { return vector2D(std::cos(grados * M_PI / 180), std::sin(grados * M_PI / 180)); }

TEST(JunctionRecord, SignedAngleTable) {
  // A pair of unit-length directions whose cross product in doubles lies just above 1: rounded to
  // float it is 1, a quarter turn (asin of the double would be no number).
  vector2D u(0.0, 0.0), v(0.0, 0.0);
  bool hallado = false;
  for (int i = 1; i < 20000 && !hallado; ++i) {
    u = Rumbo(i * 0.0173);
    v = Rumbo(i * 0.0173 + 90.0);
    vector2D a = u, b = v;
    a.Normalize();
    b.Normalize();
    hallado = vector2D::Cross(a, b) > 1.0;
  }
  ASSERT_TRUE(hallado);
  struct Caso {
    char const* que;
    vector2D u, v;
    float grados;
  };
  std::vector<Caso> const casos = {
      {"a quarter turn right", Rumbo(0), Rumbo(90), 90.0f},
      {"a quarter turn left", Rumbo(0), Rumbo(-90), -90.0f},
      {"past 90 degrees to the right", Rumbo(10), Rumbo(140), 130.0f},
      {"past 90 degrees to the left", Rumbo(10), Rumbo(-120), -130.0f},
      {"lengths do not matter", Rumbo(0) * 5.0, Rumbo(30) * 0.25, 30.0f},
      {"opposite", vector2D(1, 0), vector2D(-1, 0), 180.0f},
      {"equal", Rumbo(20), Rumbo(20), 0.0f},
      {"a zero vector", vector2D(0, 0), Rumbo(45), 0.0f},
      {"a vector too short to normalise", vector2D(1e-10, 0), Rumbo(90), 0.0f},
      {"a cross product just above 1 in doubles", u, v, 90.0f},
  };
  for (Caso const& c : casos) {
    SCOPED_TRACE(c.que);
    EXPECT_NEAR(Signed_Angle(c.u, c.v), c.grados, 1e-3);
  }
}

TEST(JunctionRecord, LayerRanks) {
  std::vector<std::pair<int32_t, int32_t>> const casos = {{0, 0}, {1, 0}, {2, 2}, {3, 3}, {4, 3}, {5, 6},
                                                          {6, 6}, {7, 6}, {8, 8}, {23, 23}, {16383, 16383}};
  for (auto const& [capa, rango] : casos) EXPECT_EQ(Layer_Rank(capa), rango) << capa;
}

}  // namespace
