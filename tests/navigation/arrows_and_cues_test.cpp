// The last pass of route detailing on routes laid out by hand: symbols, voice files and proximity
// warnings by leg length, and the green arrows along the road with their heads and joins.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "engine/base/var_config.h"
#include "engine/elements/baliza.h"
#include "engine/elements/contenedor.h"
#include "engine/geo/polilinea_coords.h"
#include "engine/navigation/arrows_and_cues.h"
#include "engine/navigation/detailing_passes.h"
#include "engine/navigation/routing_engine.h"
#include "engine/navigation/routing_params.h"
#include "engine/tracks/ruta.h"
#include "engine/tracks/ruta_on_road.h"
#include "tests/geo/peer.h"
#include "tests/support/datums_programa.h"

namespace {

TPuntoCoord En(double x, double y) {
  TPuntoCoord p;
  p.Set_Grados(TPuntoGrados(1.5 + x / 82000.0, 42.5 + y / 111132.0));
  return p;
}

struct TPunto {
  double x, y;
  int32_t codigo;
};

// Waypoints with their codes, straight stretches with a point every 10 m, one on-road point a
// waypoint (fast when asked).
void Construye(TRuta& ruta, std::vector<TPunto> const& puntos, bool rapido = false) {
  auto* datos = new TRutaOnRoad();
  for (size_t i = 0; i < puntos.size(); ++i) {
    auto* b = new TBaliza(&ruta);
    b->posicion = En(puntos[i].x, puntos[i].y);
    Set_Manoeuvre_Code(*b, puntos[i].codigo);
    ASSERT_GE(ruta.Insert_Waypoint(b, -1, false), 0);
    datos->Add_Point(static_cast<int32_t>(i + 1), 7, 0.0f, rapido ? 30.0f : 10.0f, 1, -1);
  }
  ruta.Set_On_Road(datos);
  for (size_t i = 0; i + 1 < puntos.size(); ++i) {
    auto* tramo = new TPolilineaCoords();
    double const dx = puntos[i + 1].x - puntos[i].x, dy = puntos[i + 1].y - puntos[i].y;
    int const n = std::max(1, static_cast<int>(std::hypot(dx, dy) / 10.0));
    for (int k = 0; k <= n; ++k) tramo->puntos.New_Item() = En(puntos[i].x + dx * k / n, puntos[i].y + dy * k / n);
    tramo->Update_Extent();
    ruta.Set_Segment(tramo, static_cast<int32_t>(i), false);
  }
}

struct TFlechas {
  TboolConfig ajuste{false};
  TAjustesRutas ajustes;
  explicit TFlechas(bool on) {
    ajuste = on;
    ajustes.draw_on_road_arrows = &ajuste;
    Bind_Route_Settings(&ajustes);
  }
  ~TFlechas() { Bind_Route_Settings(nullptr); }
};

std::string Avisos(TBaliza const& b) {
  if (b.contenedor == nullptr) return "none";
  std::ostringstream s;
  for (int32_t k = 0; k < b.contenedor->avisos.Count(); ++k) {
    TAvisoProximidad const& a = b.contenedor->avisos[k];
    s << (k ? " " : "") << static_cast<int>(a.distancia) << (a.tipo ? "c" : "");
  }
  return s.str();
}

TEST(ArrowsAndCues, WarningsByLegLength) {
  TFlechas flechas(false);
  TRoutingEngine motor(nullptr);
  TRoutingParams p(motor, true, 7);
  struct Caso {
    char const* que;
    double metros;
    bool rapido;
    char const* avisos;
  };
  std::vector<Caso> const casos = {
      {"1200 m on a fast stretch", 1200, true, "800 300c 100"},
      {"250 m on a slow stretch", 250, false, "60c"},
      {"40 m", 40, false, "40c"},
      {"650 m", 650, false, "600 300c 60"},
      {"420 m", 420, false, "400c 60"},
      {"1200 m on a slow stretch", 1200, false, "800 300c 60"},
  };
  for (Caso const& c : casos) {
    SCOPED_TRACE(c.que);
    TRuta ruta(nullptr);
    Construye(ruta, {{0, 0, 401}, {0, c.metros, 201}, {100, c.metros, 402}}, c.rapido);
    int32_t ultimo = 2;
    Attach_Arrows_And_Cues(p, ruta, 0, ultimo);
    TBaliza const& b = ruta.Waypoint(1);
    EXPECT_EQ(Avisos(b), c.avisos);
    ASSERT_NE(b.contenedor, nullptr);
    ASSERT_EQ(b.contenedor->ficheros.Count(), 1);
    EXPECT_NE(std::string(b.contenedor->ficheros[0].nom.c_str()).find("TurnRight"), std::string::npos);
    EXPECT_EQ(b.contenedor->ficheros[0].tipo, 3);
    std::string const simbolo = b.simbolo.c_str();
    EXPECT_EQ(simbolo.substr(simbolo.size() - 6), "\\right") << simbolo;
    EXPECT_NEAR(b.radio.Get(), 0.001, 1e-4);
    // The start has no voice word's warnings of its own; the arrival speaks its word.
    EXPECT_EQ(ruta.Waypoint(0).contenedor, nullptr);
    EXPECT_NE(ruta.Waypoint(2).contenedor, nullptr);
    // A second run attaches nothing more.
    Attach_Arrows_And_Cues(p, ruta, 0, ultimo);
    EXPECT_EQ(Avisos(b), c.avisos);
    EXPECT_EQ(b.contenedor->ficheros.Count(), 1);
    EXPECT_EQ(ultimo, 2);
  }
}

TEST(ArrowsAndCues, RoundaboutExitShowsTheEntrysIcon) {
  TFlechas flechas(false);
  TRoutingEngine motor(nullptr);
  TRoutingParams p(motor, true, 7);
  TRuta ruta(nullptr);
  Construye(ruta, {{0, 0, 401}, {0, 200, 507}, {40, 240, 504}, {300, 240, 402}});
  int32_t ultimo = 3;
  Attach_Arrows_And_Cues(p, ruta, 0, ultimo);
  std::string const entrada = ruta.Waypoint(1).simbolo.c_str();
  EXPECT_NE(entrada.find("Roundpoint3"), std::string::npos) << entrada;
  EXPECT_EQ(entrada, ruta.Waypoint(2).simbolo.c_str());
}

TEST(ArrowsAndCues, ArrowsAlongTheRoad) {
  // The head is laid out in the UTM plane.
  quorv_test::Carga_Datums_Del_Programa();
  TRoutingEngine motor(nullptr);
  TRoutingParams p(motor, true, 7);
  {
    TFlechas flechas(false);
    TRuta ruta(nullptr);
    Construye(ruta, {{0, 0, 401}, {0, 200, 201}, {30, 200, 101601}, {300, 200, 402}});
    int32_t ultimo = 3;
    Attach_Arrows_And_Cues(p, ruta, 0, ultimo);
    EXPECT_EQ(ruta.Numero(), 4);
    EXPECT_EQ(ultimo, 3);
    for (int32_t i = 0; i < ruta.On_Road()->Count(); ++i) EXPECT_EQ(ruta.On_Road()->Point(i)->flecha, nullptr);
  }
  TFlechas flechas(true);
  {
    // A right turn: 30 m of the road before, 30 m after, and the head around the arrow's end.
    TRuta ruta(nullptr);
    Construye(ruta, {{0, 0, 401}, {0, 200, 201}, {300, 200, 402}});
    int32_t ultimo = 2;
    Attach_Arrows_And_Cues(p, ruta, 0, ultimo);
    TPolilineaCoords const* f = ruta.On_Road()->Point(1)->flecha;
    ASSERT_NE(f, nullptr);
    int32_t const n = f->puntos.Count();
    ASSERT_GE(n, 7);
    EXPECT_LT(f->puntos[0].Distance(En(0, 170), 1), 0.5);
    TPuntoCoord const t = f->puntos[n - 6];

    EXPECT_LT(t.Distance(En(30, 200), 1), 0.5);
    double const metros[5] = {14.424, 8.0, 14.424, 8.0, 14.424};
    for (int k = 0; k < 5; ++k) EXPECT_NEAR(f->puntos[n - 5 + k].Distance(t, 1), metros[k], 0.05) << k;
    // The tip ahead (east), the notch behind, the barbs back either side.
    EXPECT_GT(f->puntos[n - 4].lon, t.lon);
    EXPECT_LT(f->puntos[n - 2].lon, t.lon);
    EXPECT_LT(f->puntos[n - 5].lat, t.lat);
    EXPECT_GT(f->puntos[n - 3].lat, t.lat);
    EXPECT_LT(f->puntos[n - 5].lon, t.lon);
    EXPECT_LT(f->puntos[n - 3].lon, t.lon);
    EXPECT_TRUE(f->puntos[n - 1].Same_Position(f->puntos[n - 5]));
    ASSERT_NE(f->estilo, nullptr);
    EXPECT_TRUE(f->estilo->color_linea == TColoresIG::F_LtGreen());
    EXPECT_EQ(ruta.On_Road()->Point(1)->flag, 1);
    // The start and the arrival get no arrow.
    EXPECT_EQ(ruta.On_Road()->Point(0)->flecha, nullptr);
    EXPECT_EQ(ruta.On_Road()->Point(2)->flecha, nullptr);
  }
  {
    // Two manoeuvres 20 m apart: their arrows overlap and become one on the first point; the second,
    // a run's closing waypoint, goes.
    TRuta ruta(nullptr);
    Construye(ruta, {{0, 0, 401}, {0, 200, 201}, {20, 200, 101601}, {20, 400, 402}});
    int32_t ultimo = 3;
    Attach_Arrows_And_Cues(p, ruta, 0, ultimo);
    EXPECT_EQ(ruta.Numero(), 3);
    EXPECT_EQ(ultimo, 2);
    ASSERT_NE(ruta.On_Road()->Point(1)->flecha, nullptr);
    TPolilineaCoords const* f = ruta.On_Road()->Point(1)->flecha;
    // The joined arrow ends with the second one's head, 30 m north of the second manoeuvre.
    EXPECT_LT(f->puntos[f->puntos.Count() - 6].Distance(En(20, 230), 1), 0.5);
  }
}

// The head's five points against GeographicLib's direct geodesic problem from the arrow's last point:
// the tip 8 m along the road, the notch 8 m back, the barbs 14.424 m at 140 degrees either side, the
// road's azimuth taken from GeodSolve's inverse problem. The head is laid out in the UTM plane, whose
// conformal map keeps these angles; a diagonal road west of the zone's meridian makes a grid bearing
// taken for a true one show.
TEST(ArrowsAndCues, ArrowHeadAgainstTheGeodesic) {
  quorv_test::Carga_Datums_Del_Programa();
  TRoutingEngine motor(nullptr);
  TRoutingParams p(motor, true, 7);
  TFlechas flechas(true);
  TRuta ruta(nullptr);
  Construye(ruta, {{0, 0, 401}, {0, 200, 201}, {150, 350, 402}});
  int32_t ultimo = 2;
  Attach_Arrows_And_Cues(p, ruta, 0, ultimo);
  TPolilineaCoords const* f = ruta.On_Road()->Point(1)->flecha;
  ASSERT_NE(f, nullptr);
  int32_t const n = f->puntos.Count();
  ASSERT_GE(n, 7);
  auto grados = [](TPuntoCoord const& q) {
    TPuntoGrados g;
    q.Get_Grados(g);
    char texto[96];
    std::snprintf(texto, sizeof texto, "%.10f %.10f", g.lat, g.lon);
    return std::string(texto);
  };
  TPuntoCoord const t = f->puntos[n - 6];
  std::string salida;
  ASSERT_TRUE(quorv_test::RunPeer("GeodSolve", "-i -p 9", grados(En(0, 200)) + " " + grados(t) + "\n", salida,
                                  "geographiclib-tools"));
  double azimut = 0.0;
  ASSERT_EQ(std::sscanf(salida.c_str(), "%lf", &azimut), 1) << salida;
  EXPECT_NEAR(azimut, 45.0, 2.0);
  struct {
    double giro, metros;
  } const cabeza[5] = {{140.0, 14.424}, {0.0, 8.0}, {-140.0, 14.424}, {180.0, 8.0}, {140.0, 14.424}};
  std::string entrada;
  for (auto const& c : cabeza) {
    char linea[160];
    std::snprintf(linea, sizeof linea, "%s %.9f %.6f\n", grados(t).c_str(), azimut + c.giro, c.metros);
    entrada += linea;
  }
  ASSERT_TRUE(quorv_test::RunPeer("GeodSolve", "-p 9", entrada, salida, "geographiclib-tools"));
  std::istringstream lineas(salida);
  for (int k = 0; k < 5; ++k) {
    double lat = 0.0, lon = 0.0, azi2 = 0.0;
    ASSERT_TRUE(static_cast<bool>(lineas >> lat >> lon >> azi2)) << salida;
    TPuntoCoord esperado;
    esperado.Set_Grados(TPuntoGrados(lon, lat));
    EXPECT_LT(f->puntos[n - 5 + k].Distance(esperado, 1), 0.05) << "head point " << k;
  }
}

}  // namespace
