// Node, block and link lookups and the block cache, on networks made by the writer.

#include <gtest/gtest.h>

#include <cmath>

#include "engine/geo/polilinea_coords.h"
#include "tests/navigation/red_prueba.h"

using namespace red_prueba;

namespace {

TPuntoCoord P(double x, double y) {
  TPuntoCoord p;
  p.Set_Raw(U(x), U(y));
  return p;
}

// A network whose road shapes are the straight lines between the nodes, counting its calls of slot 98.
class TRedRecta : public TRedMapa {
 public:
  TRedRecta() : TRedMapa(true) {}
  bool Snap_To_Road(int32_t, TPuntoCoord const& desde, TPuntoCoord const& hasta, TPuntoCoord const& posicion,
                    double& distancia2, int32_t& indice, TPuntoCoord& punto) override {
    ++llamadas;
    TPolilineaCoords linea;
    linea.puntos.New_Item() = desde;
    linea.puntos.New_Item() = hasta;
    double d = distancia2, fraccion = 0;
    if (!Nearest_On_Polyline(linea, 0, 1, posicion, d, punto, fraccion)) return false;
    distancia2 = d;
    indice = static_cast<int32_t>(fraccion);
    return true;
  }
  int llamadas = 0;
};

// Read into the given networks from one stream file.
struct Redes {
  TRedStream s;
  TFicheroZKV f;
  DString error;
  bool Lee(std::vector<TRedW> const& redes, std::vector<TRedMapa*> const& destino, std::string const& nombre) {
    s = Flujo(redes);
    if (!Abre(f, Escribe(s, nombre))) return false;
    uint32_t cabecera[3];
    f.LeeBytes(cabecera, 12);
    for (TRedMapa* r : destino)
      if (!r->Read_Network(f, true, 0, nullptr, error)) return false;
    return true;
  }
};

// `n` blocks of two nodes along a line, each node linked to the next, 0.001 degree apart.
TRedW Red_Lineal(int32_t n, double y = 42.5, bool primaria = true) {
  TRedW r;
  r.primaria = primaria;
  for (int32_t b = 0; b < n; ++b) {
    for (int32_t k = 0; k < 2; ++k) {
      int32_t i = 2 * b + k;
      std::vector<TRedEnlaceW> enlaces;
      if (i > 0) enlaces.push_back(E(i - 1, 0));
      if (i + 1 < 2 * n) enlaces.push_back(E(i + 1, 0));
      r.nodos.push_back(Nodo(1.5 + 0.001 * i, y, true, enlaces));
    }
    TRedBloqueW bw;
    bw.ultimo = 2 * b + 1;
    bw.aristas = {A(10, static_cast<uint32_t>(500 + b), 85)};
    r.bloques.push_back(bw);
  }
  return r;
}

TEST(RedConsultas, BlocksByNodeAndByPosition) {
  TRedMapa red(true);
  Redes l;
  ASSERT_TRUE(l.Lee({Red_Ejemplo(59, 8)}, {&red}, "bloques.bin")) << l.error.c_str();
  struct Caso {
    int32_t nodo, bloque, tam;
  };
  for (Caso c : {Caso{0, 0, 4}, Caso{3, 0, 4}, Caso{4, 1, 4}, Caso{7, 1, 4}, Caso{8, 2, 2}, Caso{9, 2, 2},
                 Caso{9 | (9 << 25), 2, 2}, Caso{10, -1, 0}, Caso{static_cast<int32_t>(0x80000000u | 5), 1, 4}}) {
    EXPECT_EQ(red.Find_Block(c.nodo), c.bloque) << c.nodo;
    EXPECT_EQ(red.Block_Size(c.bloque), c.tam);
  }
  std::shared_ptr<TDataRed const> d;
  EXPECT_EQ(red.Get_Node(10, d), nullptr);
  TPuntoCoord p;
  EXPECT_FALSE(red.Node_Coordinate(10, p));
  EXPECT_TRUE(red.Node_Coordinate(4, p));
  EXPECT_EQ(p.lon, l.s.cuantizadas[0][4][0]);
  float fx, fy;
  EXPECT_TRUE(red.Node_Position(9, fx, fy));
  EXPECT_NEAR(fx, 1.505, 1e-5);
  // Half-open bounds: a block's minimum corner is inside, the network's far corner outside.
  EXPECT_EQ(red.Block_At(P(1.5001, 42.5001), 0), 0);
  EXPECT_EQ(red.Block_At(P(1.5045, 42.5), 0), 2);
  EXPECT_EQ(red.Block_At(P(1.51, 42.5), 0), -1);
  EXPECT_EQ(red.Block_At(P(1.51, 42.5), 0.0052), 2);
  int32_t lista[4];
  EXPECT_EQ(red.Blocks_Near(P(1.5015, 42.5003), 0.0006, lista), 2);
  EXPECT_EQ(lista[0], 0);
  EXPECT_EQ(lista[1], 1);
}

TEST(RedConsultas, FourBlocksNearASquareAtMost) {
  // Five blocks over one place: the fifth is not taken.
  TRedW r;
  for (int32_t b = 0; b < 5; ++b) {
    r.nodos.push_back(Nodo(1.5, 42.5, true, {}));
    r.nodos.push_back(Nodo(1.6 + 0.01 * b, 42.6 + 0.01 * b, true, {}));
    TRedBloqueW bw;
    bw.ultimo = 2 * b + 1;
    r.bloques.push_back(bw);
  }
  TRedMapa red(true);
  Redes l;
  ASSERT_TRUE(l.Lee({r}, {&red}, "cinco.bin"));
  int32_t lista[4];
  EXPECT_EQ(red.Blocks_Near(P(1.55, 42.55), 0.001, lista), 4);
  EXPECT_EQ(lista[3], 3);
}

TEST(RedConsultas, RoadsBetweenNodesAttributesAndRoadEnds) {
  TRedW r = Red_Ejemplo(59, 8);
  // Node 8 reaches 9 twice: a long drivable link and a longer one of speed 0, which counts as 0.
  r.nodos[8].enlaces = {E(9, 0), E(9, 2), E(6, 1)};
  r.bloques[2].aristas.push_back(A(0, 108, 900));
  // Two edges of road 104 in block 1 with their levels; the last one answers.
  r.bloques[1].aristas[2].nivel = 1;
  // A closed road: the triangle 0-1-3 of road 300 in block 0.
  r.bloques[0].aristas.push_back(A(10, 300, 100));
  r.nodos[0].enlaces.push_back(E(1, 4));
  r.nodos[1].enlaces.push_back(E(3, 4));
  r.nodos[3].enlaces.push_back(E(0, 4));
  TRedMapa red(true);
  Redes l;
  ASSERT_TRUE(l.Lee({r}, {&red}, "entre.bin")) << l.error.c_str();
  // Node 0 reaches 1 over road 100 (111 m) and the shorter road 300.
  EXPECT_EQ(red.Road_Between(0, 1), 300);
  EXPECT_EQ(red.Road_Between(8, 9), 108);
  // 9 has a link to 8 only through road 106; 7 has none to 4 and 4 none to 7.
  EXPECT_EQ(red.Road_Between(9, 8), 106);
  EXPECT_EQ(red.Road_Between(6, 8), 107);
  EXPECT_EQ(red.Road_Between(7, 4), -1);
  int32_t nivel = -1;
  EXPECT_TRUE(red.Road_Attribute_Near(104, P(1.5025, 42.5005), nivel));
  EXPECT_EQ(nivel, 1);
  EXPECT_FALSE(red.Road_Attribute_Near(999, P(1.5025, 42.5005), nivel));
  EXPECT_FALSE(red.Road_Attribute_Near(104, P(2.0, 42.5005), nivel));
  int32_t a = -1, b = -1;
  ASSERT_TRUE(red.Link_End_Nodes(104, a, b));
  EXPECT_EQ(a, 4);
  EXPECT_EQ(b, 6);
  ASSERT_TRUE(red.Link_End_Nodes(300, a, b));
  EXPECT_EQ(a, 0);
  EXPECT_EQ(b, 0);
  EXPECT_FALSE(red.Link_End_Nodes(777, a, b));
  EXPECT_EQ(a, -1);
}

TEST(RedConsultas, NearestNodeOrLinkThroughTheRoadShapes) {
  TRedRecta red;
  Redes l;
  ASSERT_TRUE(l.Lee({Red_Ejemplo(59, 8)}, {&red}, "cerca.bin"));
  TPuntoCoord n1;
  ASSERT_TRUE(red.Node_Coordinate(1, n1));
  struct Caso {
    char const* nombre;
    TPuntoCoord posicion;
    int32_t pista;
    bool acepta;
    int32_t nodo;
    int32_t carretera;
    bool pasa_enlaces;
  };
  Caso const casos[] = {
      {"on a node", n1, -1, false, 1, -1, false},
      {"the hint within 0.001 of the radius", P(1.50001, 42.5), 0, false, 0, -1, false},
      {"near a node, accepted", P(1.5003, 42.5001), -1, true, 0, -1, false},
      {"beside a road", P(1.5005, 42.50004), -1, false, -1, 100, true},
  };
  for (Caso const& c : casos) {
    SCOPED_TRACE(c.nombre);
    red.llamadas = 0;
    double radio2 = 0.0005 * 0.0005;
    int32_t nodo = c.pista;
    TLinkHit hit;
    ASSERT_TRUE(red.Find_Nearest_Link(c.posicion, radio2, c.acepta, nodo, hit));
    EXPECT_EQ(nodo, c.nodo);
    EXPECT_EQ(hit.id_carretera, c.carretera);
    EXPECT_EQ(red.llamadas > 0, c.pasa_enlaces);
    EXPECT_LT(radio2, 0.0005 * 0.0005);
    if (c.carretera >= 0) {
      EXPECT_TRUE((hit.nodo_origen == 0 && hit.nodo_destino == 1) || (hit.nodo_origen == 1 && hit.nodo_destino == 0));
      EXPECT_EQ(hit.posicion_forma, 0.0f);
      EXPECT_NEAR(hit.punto.lon * TPuntoCoord::kGradosPorUnidad, 1.5005, 1e-6);
      EXPECT_NEAR(hit.punto.lat * TPuntoCoord::kGradosPorUnidad, 42.5, 1e-6);
      EXPECT_NEAR(std::sqrt(radio2), 0.00004, 2e-7);
    }
  }
  // Nothing within the radius, and a network of one node, find nothing.
  double radio2 = 1e-10;
  int32_t nodo = -1;
  TLinkHit hit;
  EXPECT_FALSE(red.Find_Nearest_Link(P(1.6, 42.6), radio2, true, nodo, hit));
  TRedW uno;
  uno.nodos = {Nodo(1.5, 42.5, true, {})};
  uno.bloques.resize(1);
  TRedRecta sola;
  Redes l1;
  ASSERT_TRUE(l1.Lee({uno}, {&sola}, "uno.bin"));
  radio2 = 1;
  EXPECT_FALSE(sola.Is_Loaded());
  EXPECT_FALSE(sola.Find_Nearest_Link(P(1.5, 42.5), radio2, true, nodo, hit));
}

TEST(RedConsultas, TheCacheKeepsThirtyOnDemandBlocks) {
  TRedMapa a(true), b(false);
  Redes l;
  ASSERT_TRUE(l.Lee({Red_Lineal(40), Red_Lineal(40, 43.0, false)}, {&a, &b}, "cache.bin")) << l.error.c_str();
  a.Release_Blocks();
  std::shared_ptr<TDataRed const> d;
  for (int32_t k = 0; k < 30; ++k) ASSERT_NE(a.Get_Node(2 * k, d), nullptr);
  d.reset();
  EXPECT_EQ(Estado_Cache_Bloques().cargados, 30);
  // Block 0 touched again: block 1 now has the smallest stamp.
  a.Get_Node(0, d);
  a.Get_Node(2 * 30, d);
  EXPECT_EQ(a.bloques[1].datos, nullptr);
  EXPECT_NE(a.bloques[0].datos, nullptr);
  EXPECT_NE(a.bloques[30].datos, nullptr);
  EXPECT_EQ(Estado_Cache_Bloques().cargados, 30);
  // A block a reader holds outlives its release.
  std::shared_ptr<TDataRed const> guardado;
  uint8_t const* r2 = a.Get_Node(4, guardado);
  a.Release_Blocks();
  EXPECT_EQ(a.bloques[2].datos, nullptr);
  EXPECT_EQ(TRedMapa::Link_Count(r2), 2);
  guardado.reset();
  // The blocks of Load_All_Blocks are never evicted.
  ASSERT_TRUE(b.Load_All_Blocks());
  for (int32_t k = 0; k < 40; ++k) a.Get_Node(2 * k + 1, d);
  for (TEntradaBloque const& e : b.bloques) EXPECT_NE(e.datos, nullptr);
  EXPECT_GT(b.Memory_Size(true), 40 * (20 + 168));
  // Emptying one network resets the cache of all.
  TRedMapa c(true);
  c.Vacia();
  TEstadoCacheBloques estado = Estado_Cache_Bloques();
  EXPECT_EQ(estado.reloj, 1);
  EXPECT_EQ(estado.cargados, 0);
  EXPECT_EQ(estado.registros, 0);
  int32_t vivos = 0;
  for (TEntradaBloque const& e : a.bloques) vivos += e.datos != nullptr;
  EXPECT_EQ(vivos, 0);
  // Closure records take the block's node count and all go at once.
  TCierreBloque* cierre = a.Closure(3);
  ASSERT_NE(cierre, nullptr);
  EXPECT_EQ(cierre->bits.size(), 1u);
  EXPECT_EQ(cierre->enlaces.size(), 2u);
  EXPECT_TRUE(b.Closure(4)->enlaces.empty());
  EXPECT_EQ(a.Closure(40), nullptr);
  a.Release_Closure();
  for (TEntradaBloque const& e : a.bloques) EXPECT_EQ(e.cierre, nullptr);
  // The speed test's decoding registers nothing and keeps nothing.
  a.Release_Blocks();
  EXPECT_EQ(a.Decode_All_Timed(), 40);
  EXPECT_EQ(Estado_Cache_Bloques().registros, 0);
  for (TEntradaBloque const& e : a.bloques) EXPECT_EQ(e.datos, nullptr);
  // Names switched on drop the decoded blocks; not before version 57.
  a.Get_Node(0, d);
  d.reset();
  EXPECT_TRUE(a.Enable_Names(true));
  EXPECT_EQ(a.bloques[0].datos, nullptr);
}

}  // namespace
