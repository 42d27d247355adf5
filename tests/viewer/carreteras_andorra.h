#pragma once

// The Andorra road map of the viewer's tests on real data: the sample map's vector data and road
// networks over a grey image of the country, and seeded road positions on it for a car.

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>

#include "engine/base/string_nom_fitx.h"
#include "engine/elements/elemento_gps.h"
#include "engine/facade/config.h"
#include "engine/facade/perfil_ruta.h"
#include "engine/geo/punto_coord.h"
#include "engine/maps/cjto_charts.h"
#include "engine/maps/mapa.h"
#include "engine/navigation/red_mapa.h"
#include "engine/vectormaps/mapa_vectorial.h"
#include "tests/support/mapa_ficheros.h"
#include "tests/support/nombre_fitx.h"
#include "tests/support/test_env.h"

namespace carreteras_andorra {

// Adds the map (UTM 31, 40 km by 35 km over the country at 100 m a pixel, its image written into
// `dir`) to `set`; `mapa` is the added map. Failures are the test's fatal failures.
inline void Carga_Mapa(TCjtoCharts& set, std::string const& dir, TMapa*& mapa) {
  mapa = nullptr;
  auto* m = new TMapa(&set);
  ASSERT_TRUE(quorv_test::WriteFileBytes(dir + "/andorra.bmp", mapa_test::Bmp(400, 350, [](int, int) { return 0x808080u; })));
  std::string const fichero = dir + "/andorra.map";
  ASSERT_TRUE(quorv_test::WriteFileBytes(
      fichero, mapa_test::Ozi_Utm((dir + "/andorra.bmp").c_str(), 400, 350, 365000.0, 4728000.0, 100.0)));
  DString error;
  ASSERT_TRUE(m->TMapa::LeeEx(quorv_test::Nombre(fichero), error, nullptr, false, nullptr)) << error.c_str();
  m->flags |= TElementoGPS::kFlagVisible;
  auto* vect = new TMapaVectorialFast(m);
  std::string const nombre = std::string(QUORV_BIN_DIR) + "/maps/Andorra.vmap";
  ASSERT_TRUE(vect->Open_Map_File(TStringNomFitx(nombre.c_str()), error, nullptr, nullptr, false)) << error.c_str();
  m->Vector_Map = vect;
  m->Kind = 0x1;
  ASSERT_TRUE(set.Add_Map(m, 1, error, nullptr, nullptr, nullptr)) << error.c_str();
  mapa = m;
}

// Nodes of `red` whose every link is a car's road, so that Routino's motorcar profile snaps to them too.
inline bool Solo_Coches(TRedMapa* red, int32_t n) {
  TVistaNodo v;
  if (!red->Open_Node(n, v) || v.aristas == nullptr || v.enlaces == 0) return false;
  for (int32_t k = 0; k < v.enlaces; ++k) {
    uint8_t const* e = TRedMapa::Edge(v.aristas, TRedMapa::Link_Edge_Index(v.registro, k));
    if (TRedMapa::Edge_Class(e) == 5 || TRedMapa::Edge_Class(e) == 7 || TRedMapa::Edge_Speed_Code(e) < 1) {
      return false;
    }
  }
  return true;
}

// A seeded position within 30 m of such a node.
inline TPuntoCoord Posicion(TRedMapa* red, std::mt19937& azar) {
  std::uniform_int_distribution<int32_t> nodo(1, red->num_nodos - 1);
  std::uniform_real_distribution<double> desvio(-0.0002, 0.0002);
  for (;;) {
    TPuntoCoord p;
    int32_t const n = nodo(azar);
    if (!Solo_Coches(red, n) || !red->Node_Coordinate(n, p)) continue;
    double x, y;
    p.Get_Position(x, y);
    TPuntoCoord q;
    q.Set_Position(TPuntoGrados(x + desvio(azar), y + desvio(azar) * 0.7));
    return q;
  }
}

// The road map in a map set of its own with its car network, and a car on the shortest routes as the
// route profile while it lives (the profile before is given back).
class Carreteras {
 public:
  Carreteras() = default;
  Carreteras(Carreteras const&) = delete;
  Carreteras& operator=(Carreteras const&) = delete;
  ~Carreteras() {
    if (!perfil_) return;
    TAjustesPerfilRuta::Mascara().SetValorStr(mascara_.c_str(), false);
    TAjustesPerfilRuta::Algoritmo().SetValorStr(algoritmo_.c_str(), false);
    TAjustesPerfilRuta::Vehiculo().SetValorStr(vehiculo_.c_str(), false);
  }

  // Failures are the test's fatal failures.
  void Carga(std::string const& dir) {
    TConfig::Global().MapsMaxNumber = 0;
    TMapa* mapa = nullptr;
    ASSERT_NO_FATAL_FAILURE(Carga_Mapa(set, dir, mapa));
    // Carga_Mapa opens the vector data as the fast kind, which carries the networks.
    red = static_cast<TMapaVectorialFast*>(mapa->Vector_Map)->redes->Select_Network(false);
    ASSERT_TRUE(red->Is_Loaded());
    mascara_ = std::to_string(TAjustesPerfilRuta::Mascara().GetValor());
    algoritmo_ = std::to_string(TAjustesPerfilRuta::Algoritmo().GetValor());
    vehiculo_ = std::to_string(TAjustesPerfilRuta::Vehiculo().GetValor());
    perfil_ = true;
    TAjustesPerfilRuta::Mascara().SetValorStr("7", false);
    TAjustesPerfilRuta::Algoritmo().SetValorStr("0", false);
    TAjustesPerfilRuta::Vehiculo().SetValorStr("2", false);
  }

  TPuntoCoord Posicion(std::mt19937& azar) const { return carreteras_andorra::Posicion(red, azar); }

  // Two such positions of one seed, at least 2 km apart.
  void Dos_Posiciones(uint32_t semilla, TPuntoCoord& a, TPuntoCoord& b) const {
    std::mt19937 azar(semilla);
    do {
      a = Posicion(azar);
      b = Posicion(azar);
    } while (a.Distance(b, 1) < 2000.0);
  }

  TCjtoCharts set{nullptr};
  TRedMapa* red = nullptr;

 private:
  bool perfil_ = false;
  std::string mascara_, algoritmo_, vehiculo_;
};

}  // namespace carreteras_andorra
