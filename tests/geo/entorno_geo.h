#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "engine/base/dstring.h"
#include "engine/base/var_config.h"
#include "engine/geo/ajustes_coordenadas.h"
#include "engine/geo/datum.h"
#include "tests/support/test_env.h"

namespace geo_test {

// The shipped datum catalogue, laid in the program folder and loaded into the engine's list, with
// the current datum back at WGS 84.
inline void Carga_Datums_Del_Programa() {
  std::string const destino = quorv_test::TempDir() + "/datumsb.dat";
  std::filesystem::remove_all(destino);
  std::filesystem::remove_all(quorv_test::TempDir() + "/datumsbp.dat");
  std::filesystem::copy_file(std::string(QUORV_DATA_SOURCE_DIR) + "/datumsb.dat", destino);
  DString error;
  ASSERT_TRUE(Datums_Engine().Load(error)) << error.c_str();
  *Coord_Settings().datum = 0;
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

// Runs a peer program of the tests on the given input lines and gives its output lines. A missing
// program fails the test, naming it and its package.
inline std::vector<std::string> Ejecuta_Peer(std::string const& programa, std::string const& paquete,
                                             std::string const& argumentos, std::string const& entrada) {
  std::vector<std::string> lineas;
  if (!quorv_test::HaveProgram(programa.c_str())) {
    ADD_FAILURE() << "peer tool " << programa << " is missing (Debian package " << paquete << ")";
    return lineas;
  }
  static int contador = 0;
  std::string const base = quorv_test::TempDir() + "/peer" + std::to_string(++contador);
  std::string const in = base + ".in";
  std::string const out = base + ".out";
  EXPECT_TRUE(quorv_test::WriteFileBytes(in, entrada));
  int const rc = quorv_test::RunCommand(programa + " " + argumentos + " < '" + in + "' > '" + out + "' 2>&1");
  EXPECT_EQ(rc, 0) << programa << " " << argumentos << ":\n" << quorv_test::ReadFileBytes(out);
  std::istringstream s(quorv_test::ReadFileBytes(out));
  for (std::string l; std::getline(s, l);) {
    if (!l.empty()) lineas.push_back(l);
  }
  std::filesystem::remove(in);
  std::filesystem::remove(out);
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
