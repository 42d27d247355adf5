// Junction classification on the Andorra sample map: at every junction of the seeded car routes of the
// route search's real-data test, the side of the manoeuvre against the turn between the OpenStreetMap
// way segments that arrive at and leave the node, which the lister of the tests computes from the
// extract alone with GeographicLib's azimuths.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "engine/base/string_nom_fitx.h"
#include "engine/facade/perfil_ruta.h"
#include "engine/navigation/junction_record.h"
#include "engine/navigation/red_mapa.h"
#include "engine/navigation/route_job.h"
#include "engine/navigation/routing_engine.h"
#include "engine/navigation/routing_params.h"
#include "engine/tracks/ruta_on_road.h"
#include "engine/vectormaps/mapa_vectorial.h"
#include "tests/navigation/rutas_andorra.h"
#include "tests/support/datums_programa.h"
#include "tests/support/test_env.h"

namespace {

// +1 for the codes that turn to the right, -1 to the left, 0 for the others.
int Lado(int32_t codigo) {
  switch (codigo) {
    case 200: case 201: case 202: case 701: case 704: return 1;
    case 301: case 302: case 303: case 702: case 705: return -1;
    default: return 0;
  }
}

TEST(JunctionRecordAndorra, SidesAgreeWithTheExtractsTurns) {
  quorv_test::Carga_Datums_Del_Programa();
  rutas_andorra::TRutasAndorra a;
  ASSERT_TRUE(a.Carga()) << a.error;
  ASSERT_GE(a.rutas.size(), 15u);
  TRoutingParams p(a.motor, true, rutas_andorra::kMascaraCoche);
  std::vector<rutas_andorra::TCruce> const cruces = a.Cruces();
  std::map<int, int32_t> codigos;
  std::ostringstream entrada;
  for (size_t i = 0; i < cruces.size(); ++i) {
    rutas_andorra::TCruce const& c = cruces[i];
    int32_t const codigo = Classify_Manoeuvre(p, c.nodo, c.previo, c.siguiente, c.carretera_previa, c.carretera,
                                              c.rotonda_previa, c.rotonda, c.marcado_previo, c.marcado);
    codigos[static_cast<int>(i)] = codigo;
    TPuntoCoord q[3];
    ASSERT_TRUE(a.motor.Node_Coordinate(c.previo, q[0]) && a.motor.Node_Coordinate(c.nodo, q[1]) &&
                a.motor.Node_Coordinate(c.siguiente, q[2]));
    char linea[256];
    double x[3], y[3];
    for (int k = 0; k < 3; ++k) q[k].Get_Position(x[k], y[k]);
    std::snprintf(linea, sizeof linea, "%zu %.8f %.8f %.8f %.8f %.8f %.8f %d %d\n", i, x[0], y[0], x[1], y[1], x[2],
                  y[2], c.carretera_previa, c.carretera);
    entrada << linea;
  }
  std::string const dir = quorv_test::TempDir();
  ASSERT_TRUE(quorv_test::WriteFileBytes(dir + "/cruces.txt", entrada.str()));
  ASSERT_EQ(quorv_test::RunCommand("/usr/bin/python3 " + std::string(QUORV_SOURCE_DIR) +
                                   "/tests/navigation/osm_giros_lister.py " + QUORV_DATA_SOURCE_DIR +
                                   "/osm/andorra.osm.gz < " + dir + "/cruces.txt > " + dir + "/giros.txt"),
            0)
      << "/usr/bin/python3 and GeodSolve (package geographiclib-tools) are needed";
  std::istringstream salida(quorv_test::ReadFileBytes(dir + "/giros.txt"));
  int leidas = 0, con_lado = 0, giros_fuertes = 0;
  std::map<int32_t, int> por_codigo;
  for (std::string l; std::getline(salida, l);) {
    std::istringstream s(l);
    int clave = -1, otro_nombre = 0, cerrada = 0;
    std::string giro_texto;
    s >> clave >> giro_texto >> otro_nombre >> cerrada;
    ASSERT_TRUE(codigos.count(clave)) << l;
    ++leidas;
    int32_t const codigo = codigos[clave];
    ++por_codigo[codigo];
    ASSERT_NE(giro_texto, "nan") << "the lister could not place junction " << clave;
    double const giro = std::stod(giro_texto);
    rutas_andorra::TCruce const& c = cruces[static_cast<size_t>(clave)];
    std::ostringstream donde;
    donde << "junction " << clave << " (node " << c.nodo << ", code " << codigo << ", turn " << giro_texto << ")";
    // Below 20 degrees a fork's side is taken against the other branch, and the map's shapes, simplified
    // on the finest level, may leave the node a few degrees off the extract's first segment. A loop's
    // shape from the node can be followed either way round.
    int const lado = Lado(codigo);
    if (lado != 0 && std::fabs(giro) >= 20.0 && cerrada == 0) {
      ++con_lado;
      EXPECT_EQ(lado, giro > 0 ? 1 : -1) << donde.str();
    }
    if (std::fabs(giro) > 60.0 && otro_nombre != 0) {
      ++giros_fuertes;
      EXPECT_NE(codigo, 0) << donde.str();
    }
  }
  EXPECT_EQ(leidas, static_cast<int>(cruces.size()));
  std::ostringstream resumen;
  for (auto const& [codigo, n] : por_codigo) resumen << ' ' << codigo << ':' << n;
  std::printf("%d junctions, %d sides compared, %d sharp turns onto another name; codes%s\n", leidas, con_lado,
              giros_fuertes, resumen.str().c_str());
  // The routes hold turns to both sides.
  EXPECT_GE(con_lado, 20);
  EXPECT_GE(giros_fuertes, 5);
}

}  // namespace
