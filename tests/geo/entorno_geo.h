#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "engine/base/dstring.h"
#include "engine/base/var_config.h"
#include "engine/geo/ajustes_coordenadas.h"
#include "engine/geo/datum.h"
#include "engine/geo/punto_coord.h"
#include "tests/geo/peer.h"
#include "tests/support/datums_programa.h"
#include "tests/support/test_env.h"

namespace geo_test {

// The shipped datum catalogue in the engine's list, WGS 84 current.
using quorv_test::Carga_Datums_Del_Programa;

// A compact point from degrees.
inline TPuntoCoord Punto(double lon, double lat, float alt = 0) {
  TPuntoCoord p;
  p.Set_Grados(TPuntoGrados(lon, lat, alt));
  return p;
}

// Every test of positions starts from the shipped catalogue and WGS 84 as current datum.
class ConDatums : public ::testing::Test {
 protected:
  void SetUp() override { Carga_Datums_Del_Programa(); }
  void TearDown() override {
    *Coord_Settings().datum = 0;
    *Coord_Settings().datum_display = 0;
  }
};

// The output lines of a peer program run on the given input (see RunPeer); a missing or failing peer
// fails the test, naming its package.
inline std::vector<std::string> Ejecuta_Peer(std::string const& programa, std::string const& paquete,
                                             std::string const& argumentos, std::string const& entrada) {
  std::vector<std::string> lineas;
  std::string salida;
  EXPECT_TRUE(quorv_test::RunPeer(programa, argumentos, entrada, salida, paquete.c_str()));
  std::istringstream s(salida);
  for (std::string l; std::getline(s, l);) {
    if (!l.empty()) lineas.push_back(l);
  }
  return lineas;
}

// The numbers of one output line.
inline std::vector<double> Numeros(std::string const& linea) {
  std::vector<double> v;
  std::istringstream s(linea);
  for (double x; s >> x;) v.push_back(x);
  return v;
}

}  // namespace geo_test
