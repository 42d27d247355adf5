// Our route lengths on the Andorra sample map beside Routino's shortest motorcar routes between the
// same positions, on Routino's own database of the same OpenStreetMap extract.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "engine/base/string_nom_fitx.h"
#include "engine/navigation/red_mapa.h"
#include "engine/navigation/route_job.h"
#include "engine/navigation/route_request.h"
#include "engine/tracks/ruta.h"
#include "engine/navigation/routing_engine.h"
#include "engine/tracks/ruta_on_road.h"
#include "engine/vectormaps/mapa_vectorial.h"
#include "tests/support/datums_programa.h"
#include "tests/support/test_env.h"

namespace {

bool Hay(char const* programa) { return quorv_test::RunCommand(std::string("command -v ") + programa + " >/dev/null 2>&1") == 0; }

// Routino's distance in metres of its shortest motorcar route, -1 when it finds none.
double Routino(std::string const& dir, TPuntoCoord const& a, TPuntoCoord const& b) {
  double x0, y0, x1, y1;
  a.Get_Position(x0, y0);
  b.Get_Position(x1, y1);
  std::string const salida = dir + "/ruta.txt";
  char orden[1024];
  std::snprintf(orden, sizeof orden,
                "cd '%s' && routino-router --dir='%s' --profiles=/usr/share/routino/profiles.xml --transport=motorcar "
                "--shortest --lon1=%.7f --lat1=%.7f --lon2=%.7f --lat2=%.7f --output-text-all --output-stdout --quiet "
                "> '%s' 2>/dev/null",
                dir.c_str(), dir.c_str(), x0, y0, x1, y1, salida.c_str());
  if (quorv_test::RunCommand(orden) != 0) return -1;
  std::ifstream f(salida);
  std::string linea, ultima;
  while (std::getline(f, linea))
    if (!linea.empty() && linea[0] != '#') ultima = linea;
  std::vector<std::string> campos;
  std::stringstream s(ultima);
  for (std::string c; std::getline(s, c, '\t');) campos.push_back(c);
  if (campos.size() < 7) return -1;
  return std::stod(campos[6]) * 1000.0;
}

// Routino's database of the Andorra extract, made once per process; empty when that fails.
std::string const& Base_Routino() {
  static std::string const dir = [] {
    std::string d = quorv_test::TempDir() + "/routino";
    // Routino's reader wants the version in the extract's osm tag, which osmconvert left out.
    int const r = quorv_test::RunCommand("mkdir -p '" + d + "' && zcat '" + std::string(QUORV_DATA_SOURCE_DIR) +
                                         "/osm/andorra.osm.gz' | sed '2s/<osm /<osm version=\"0.6\" /' > '" + d +
                                         "/andorra.osm' && planetsplitter --dir='" + d +
                                         "' --tagging=/usr/share/routino/tagging.xml '" + d + "/andorra.osm' > '" + d +
                                         "/planetsplitter.log' 2>&1");
    return r == 0 ? d : std::string();
  }();
  return dir;
}

TEST(RouteSearchRoutino, AndorraLengthsBesideRoutino) {
  ASSERT_TRUE(Hay("planetsplitter") && Hay("routino-router")) << "planetsplitter and routino-router (package routino) are missing";
  std::string const dir = Base_Routino();
  ASSERT_FALSE(dir.empty()) << "planetsplitter failed";

  quorv_test::Carga_Datums_Del_Programa();
  std::string const nombre = std::string(QUORV_BIN_DIR) + "/maps/Andorra.vmap";
  TMapaVectorialFast mapa(nullptr);
  DString error;
  ASSERT_TRUE(mapa.Open_Map_File(TStringNomFitx(nombre.c_str()), error, nullptr, nullptr, false)) << error.c_str();
  ASSERT_NE(mapa.redes, nullptr);
  TRedMapa& red = *mapa.redes->Select_Network(false);
  TRoutingEngine motor(nullptr);
  motor.Start_Network = motor.End_Network = &red;
  motor.Multi_Network = 0;
  // A car's roads as Routino's motorcar profile has them: walking paths and tracks penalised, the
  // shortest model.
  TPerfilRuta perfil;
  perfil.Params_Shortest_Route = 7;
  perfil.Algorithm_Shortest_Route = 0;
  perfil.Vehicle_Type = 2;
  TRouteJob job(motor, perfil);
  auto largo_de = [](TRutaOnRoad const& d) {
    double l = 0;
    for (int32_t k = 0; k < d.Count(); ++k) l += d.Point(k)->longitud;
    return l;
  };
  // Routino's motorcar profile drives no path, footway or track: a position on one is snapped to the
  // nearest car road, hundreds of metres away where a path leaves a village. Both ends are therefore
  // nodes on a road a car may take (neither walking class 5 nor track class 7, a speed code).
  auto en_carretera = [&](int32_t n) {
    TVistaNodo v;
    if (!motor.Open_Node(n, v) || v.aristas == nullptr) return false;
    for (int32_t k = 0; k < v.enlaces; ++k) {
      int32_t const clase = TRedMapa::Edge_Class(TRedMapa::Edge(v.aristas, TRedMapa::Link_Edge_Index(v.registro, k)));
      if (clase != 5 && clase != 7 && TRedMapa::Link_Speed_Code(v.registro, k, v.aristas) >= 1) return true;
    }
    return false;
  };

  std::mt19937 azar(20261229u);
  std::uniform_int_distribution<int32_t> nodo(1, red.num_nodos - 1);
  auto sorteo = [&] {
    for (;;) {
      int32_t const n = nodo(azar);
      if (en_carretera(n)) return n;
    }
  };
  int32_t comparados = 0;
  for (int32_t i = 0; i < 30; ++i) {
    int32_t const a = sorteo(), b = sorteo();
    TPuntoCoord pa, pb;
    ASSERT_TRUE(motor.Node_Coordinate(a, pa) && motor.Node_Coordinate(b, pb));
    TRutaOnRoad datos;
    DString texto;
    bool const nuestro = job.Search(a, b, -1.0f, nullptr, datos, nullptr, texto, 1.39f, false, true, nullptr, nullptr);
    double const suyo = Routino(dir, pa, pb);
    if (!nuestro || suyo < 0) {
      std::printf("pair %d -> %d: %s\n", a, b,
                  !nuestro ? (std::string("ours found none: ") + texto.c_str()).c_str() : "Routino found none");
      continue;
    }
    double const largo = largo_de(datos);
    ++comparados;
    EXPECT_NEAR(largo, suyo, 0.05 * suyo + 100.0) << "pair " << a << " -> " << b;
  }
  EXPECT_GE(comparados, 15);
}

// Whole route jobs between seeded positions within 25 m of car roads: the ends are snapped, joined by
// virtual nodes and searched; the length (virtual pieces included) beside Routino's between the same
// positions.
TEST(RouteSearchRoutino, AndorraJobsBesideRoutino) {
  ASSERT_TRUE(Hay("planetsplitter") && Hay("routino-router")) << "planetsplitter and routino-router (package routino) are missing";
  std::string const dir = Base_Routino();
  ASSERT_FALSE(dir.empty()) << "planetsplitter failed";
  quorv_test::Carga_Datums_Del_Programa();
  std::string const nombre = std::string(QUORV_BIN_DIR) + "/maps/Andorra.vmap";
  TMapaVectorialFast mapa(nullptr);
  DString error;
  ASSERT_TRUE(mapa.Open_Map_File(TStringNomFitx(nombre.c_str()), error, nullptr, nullptr, false)) << error.c_str();
  TRedMapa& red = *mapa.redes->Select_Network(false);
  TRoutingEngine motor(nullptr);
  motor.Start_Network = motor.End_Network = &red;
  motor.Multi_Network = 0;
  TPerfilRuta perfil;
  perfil.Params_Shortest_Route = 7;
  perfil.Algorithm_Shortest_Route = 0;
  perfil.Vehicle_Type = 2;
  // Nodes whose every link is a car's road, so that the nearest road of a position beside it is one
  // Routino's motorcar profile drives too.
  auto solo_coches = [&](int32_t n) {
    TVistaNodo v;
    if (!motor.Open_Node(n, v) || v.aristas == nullptr || v.enlaces == 0) return false;
    for (int32_t k = 0; k < v.enlaces; ++k) {
      int32_t const clase = TRedMapa::Edge_Class(TRedMapa::Edge(v.aristas, TRedMapa::Link_Edge_Index(v.registro, k)));
      if (clase == 5 || clase == 7 || TRedMapa::Edge_Speed_Code(TRedMapa::Edge(v.aristas, TRedMapa::Link_Edge_Index(v.registro, k))) < 1) return false;
    }
    return true;
  };
  std::mt19937 azar(1229u);
  std::uniform_int_distribution<int32_t> nodo(1, red.num_nodos - 1);
  std::uniform_real_distribution<double> desvio(-0.0002, 0.0002);
  auto posicion = [&] {
    for (;;) {
      int32_t const n = nodo(azar);
      TPuntoCoord p;
      if (!solo_coches(n) || !motor.Node_Coordinate(n, p)) continue;
      double x, y;
      p.Get_Position(x, y);
      TPuntoCoord q;
      q.Set_Position(TPuntoGrados(x + desvio(azar), y + desvio(azar) * 0.7));
      return q;
    }
  };
  int32_t comparados = 0;
  for (int32_t i = 0; i < 20; ++i) {
    TPuntoCoord const a = posicion(), b = posicion();
    TRouteRequest p;
    TRuta ruta(nullptr);
    p.Start = p.Start_Snap_Position = a;
    p.Goal = p.Goal_Snap_Position = b;
    p.Route = &ruta;
    p.Further_Passes = 1;
    TRouteJob job(motor, perfil);
    bool const nuestro = job.Calculate(p, 0.0008952465141192079, nullptr, false);
    double const suyo = Routino(dir, a, b);
    if (!nuestro || suyo < 0 || ruta.On_Road() == nullptr) {
      std::printf("job %d: %s (start %d goal %d snapped)\n", i, !nuestro ? (std::string("ours found none: ") + p.Error.c_str()).c_str() : "Routino found none or no search", p.Snapped_Start.Rellenado(), p.Snapped_Goal.Rellenado());
      continue;
    }
    // The snapped ends lie within 40 m of the positions asked.
    EXPECT_LT(a.Distance(p.Snapped_Start, 1), 40.0) << i;
    EXPECT_LT(b.Distance(p.Snapped_Goal, 1), 40.0) << i;
    TRutaOnRoad const& o = *ruta.On_Road();
    double largo = 0;
    for (int32_t k = 0; k < o.Count(); ++k) largo += o.Point(k)->longitud;
    ++comparados;
    EXPECT_NEAR(largo, suyo, 0.05 * suyo + 100.0) << "job " << i;
  }
  EXPECT_GE(comparados, 12);
}

}  // namespace
