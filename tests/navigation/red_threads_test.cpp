// Lookups from several threads over blocks that the shared cache keeps evicting.

#include <gtest/gtest.h>

#include <algorithm>
#include <thread>

#include "engine/vectormaps/mapa_vectorial.h"
#include "tests/navigation/red_prueba.h"

using namespace red_prueba;

namespace {

// `n` blocks of three nodes along a line, linked both ways.
TRedW Red_Larga(int32_t n, double y, bool primaria) {
  TRedW r;
  r.primaria = primaria;
  r.codificacion = primaria ? 8 : 1;
  for (int32_t b = 0; b < n; ++b) {
    for (int32_t k = 0; k < 3; ++k) {
      int32_t i = 3 * b + k;
      std::vector<TRedEnlaceW> enlaces;
      if (i > 0) enlaces.push_back(E(i - 1, 0));
      if (i + 1 < 3 * n) enlaces.push_back(E(i + 1, 1));
      r.nodos.push_back(Nodo(1.5 + 0.0007 * i, y + 0.0001 * (i % 2), k == 1, enlaces));
    }
    TRedBloqueW bw;
    bw.ultimo = 3 * b + 2;
    bw.aristas = {A(10, static_cast<uint32_t>(1000 + b), 77), A(20, static_cast<uint32_t>(5000 + b), 77)};
    r.bloques.push_back(bw);
  }
  return r;
}

struct Respuestas {
  std::vector<int64_t> valores;
};

// A route-search-like walk: node positions and link targets, block after block in a scattered order.
Respuestas Busqueda(TRedMapa& red, int32_t semilla) {
  Respuestas r;
  for (int32_t paso = 0; paso < 400; ++paso) {
    int32_t nodo = (semilla + paso * 37) % red.num_nodos;
    TVistaNodo v;
    if (!red.Open_Node(nodo, v)) {
      r.valores.push_back(-1);
      continue;
    }
    for (int32_t k = 0; k < v.enlaces; ++k) {
      r.valores.push_back(TRedMapa::Link_Target(v.registro, k, nodo));
      r.valores.push_back(TRedMapa::Link_Speed_Code(v.registro, k, v.aristas));
    }
    int32_t x, y;
    red.Node_Units(nodo, x, y);
    r.valores.push_back(x);
    r.valores.push_back(y);
  }
  return r;
}

// The map side: nearest nodes along the line and the ends of roads.
Respuestas Lado_Mapa(TRedMapa& red) {
  Respuestas r;
  for (int32_t paso = 0; paso < 150; ++paso) {
    TPuntoCoord p;
    int32_t cerca = (paso * 13) % red.num_nodos;
    // Beside a node, within a square that reaches into its block (the corners find the blocks).
    p.Set_Raw(U(1.5 + 0.0007 * cerca + 0.00001), U((red.primaria ? 42.5 : 43.0) + 0.0001 * (cerca % 2)));
    double radio2 = 0.00003 * 0.00003;
    int32_t nodo = -1;
    TLinkHit hit;
    r.valores.push_back(red.Find_Nearest_Link(p, radio2, true, nodo, hit) ? nodo : -2);
    int32_t a, b;
    r.valores.push_back(red.Link_End_Nodes(static_cast<uint32_t>(1000 + paso % 50), a, b) ? a * 100000 + b : -1);
  }
  return r;
}

TEST(RedCacheThreads, EveryThreadGetsTheSingleThreadAnswers) {
  TRedStream s = Flujo({Red_Larga(50, 42.5, true), Red_Larga(45, 43.0, false)});
  std::string ruta = Escribe(s, "hilos.bin");
  TFicheroThreaded f;
  ASSERT_TRUE(Abre(f, ruta));
  TRedesMapa redes;
  DString error;
  ASSERT_TRUE(redes.Read_Networks(f, true, 0, nullptr, error)) << error.c_str();
  TRedMapa& a = *redes.primera;
  TRedMapa& b = *redes.segunda;
  Respuestas const ra = Busqueda(a, 1), rb = Busqueda(b, 2), rm = Lado_Mapa(a), rm2 = Lado_Mapa(b);
  // The answers are real nodes and roads, not a run of misses.
  EXPECT_GT(std::count_if(rm.valores.begin(), rm.valores.end(), [](int64_t v) { return v >= 0; }), 200);
  a.Release_Blocks();
  Respuestas ha, hb, hm, hm2;
  std::thread t1([&] {
    for (int i = 0; i < 3; ++i) ha = Busqueda(a, 1);
  });
  std::thread t2([&] {
    for (int i = 0; i < 3; ++i) hb = Busqueda(b, 2);
  });
  std::thread t3([&] {
    for (int i = 0; i < 2; ++i) {
      hm = Lado_Mapa(a);
      hm2 = Lado_Mapa(b);
    }
  });
  t1.join();
  t2.join();
  t3.join();
  EXPECT_EQ(ha.valores, ra.valores);
  EXPECT_EQ(hb.valores, rb.valores);
  EXPECT_EQ(hm.valores, rm.valores);
  EXPECT_EQ(hm2.valores, rm2.valores);
  EXPECT_LE(Estado_Cache_Bloques().cargados, TRedMapa::kBloquesCache);
  redes.Vacia();
}

}  // namespace
