// Detailing of the seeded car routes on the Andorra sample map: ten stretches at a time as the
// detailing thread asks, then the whole route; every manoeuvre left has its icon, word and warnings,
// and every stretch's shape runs from its waypoint to the next.

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "engine/base/var_config.h"
#include "engine/elements/baliza.h"
#include "engine/elements/contenedor.h"
#include "engine/geo/polilinea_coords.h"
#include "engine/navigation/detailing_passes.h"
#include "engine/navigation/manoeuvre_tables.h"
#include "engine/navigation/route_detailing.h"
#include "engine/navigation/route_request.h"
#include "engine/navigation/routing_params.h"
#include "engine/tracks/ruta.h"
#include "engine/tracks/ruta_on_road.h"
#include "tests/navigation/detalle_volcado.h"
#include "tests/navigation/rutas_andorra.h"
#include "tests/support/datums_programa.h"

namespace {

using rutas_andorra::Copia;

TEST(RouteDetailingAndorra, RoutesDetailedTenStretchesAtATime) {
  quorv_test::Carga_Datums_Del_Programa();
  TboolConfig flechas(true);
  TAjustesRutas ajustes;
  ajustes.draw_on_road_arrows = &flechas;
  Bind_Route_Settings(&ajustes);
  rutas_andorra::TRutasAndorra a;
  ASSERT_TRUE(a.Carga()) << a.error;
  TRoutingParams p(a.motor, true, rutas_andorra::kMascaraCoche);
  std::set<int32_t> const sin_maniobra = {0, 1, 2000, 102000, 403, 502, 1600, 1601, 1602, 101601};
  int32_t largas = 0, maniobras = 0;
  for (auto const& r : a.rutas) {
    TRuta ruta(nullptr);
    Copia(*r, ruta);
    TRouteRequest q;
    q.Route = &ruta;
    a.motor.Node_Coordinate(r->Point(0)->nodo, q.Start);
    a.motor.Node_Coordinate(r->Point(r->Count() - 1)->nodo, q.Goal);
    q.Snapped_Start = q.Start;
    q.Snapped_Goal = q.Goal;
    Build_Route_Waypoints(p, q);
    int32_t const n = ruta.Numero();
    ASSERT_EQ(n, r->Count());
    if (n >= 14) {
      // A fresh route: stretches 1 to 10 and the final one.
      ++largas;
      int32_t ultimo = -1;
      Detail_Route(p, ruta, ultimo, nullptr);
      EXPECT_EQ(ruta.On_Road()->Detailed_Up_To, ultimo + 1);
      // Waypoints without manoeuvre went, each taking one off the last stretch.
      EXPECT_GE(ultimo + (n - ruta.Numero()), 10);
      EXPECT_NE(ruta.Waypoint(ruta.Numero() - 2).polilinea, nullptr);
      if (ultimo + 1 < ruta.Numero() - 2) {
        EXPECT_EQ(ruta.Waypoint(ultimo + 1).polilinea, nullptr);
      }
    }
    for (int32_t vuelta = 0; vuelta < 100 && ruta.On_Road()->Detailed_Up_To < ruta.Numero() - 1; ++vuelta) {
      int32_t ultimo = -1;
      Detail_Route(p, ruta, ultimo, nullptr);
    }
    for (int32_t i = 0; i < ruta.Numero(); ++i) {
      TBaliza const& b = ruta.Waypoint(i);
      int32_t const codigo = Manoeuvre_Code(b);
      std::ostringstream texto;
      texto << "waypoint " << i << " code " << codigo;
      std::string const donde = texto.str();
      if (i > 0 && i + 1 < ruta.Numero()) {
        EXPECT_EQ(sin_maniobra.count(codigo), 0u) << donde << " of " << ruta.Numero();
        ++maniobras;
        DString icono;
        if (Icon_For_Manoeuvre(codigo, icono)) {
          EXPECT_FALSE(b.simbolo.IsEmpty()) << donde;
        }
        DString palabra;
        if (Word_For_Manoeuvre(codigo, palabra)) {
          ASSERT_NE(b.contenedor, nullptr) << donde;
          EXPECT_EQ(b.contenedor->ficheros.Count(), 1) << donde;
          EXPECT_GE(b.contenedor->avisos.Count(), 1) << donde;
        }
      }
      if (i + 1 < ruta.Numero()) {
        TPolilineaCoords const* t = b.polilinea;
        ASSERT_NE(t, nullptr) << donde;
        EXPECT_LT(t->puntos[0].Distance(b.posicion, 1), 1.0) << donde;
        EXPECT_LT(t->puntos[t->puntos.Count() - 1].Distance(ruta.Waypoint(i + 1).posicion, 1), 1.0) << donde;
      }
    }
  }
  EXPECT_GE(largas, 5);
  EXPECT_GE(maniobras, 50);
  Bind_Route_Settings(nullptr);
}

// Detailing a route piece by piece, as the detailing thread (one stretch after the first undetailed
// one per call) and the viewer (the next ten) ask, leaves what detailing it in one call leaves: the
// same waypoints with their codes, names, symbols, words and warnings, shapes and arrows.
TEST(RouteDetailingAndorra, PieceByPieceDetailingEqualsOneCall) {
  quorv_test::Carga_Datums_Del_Programa();
  rutas_andorra::TRutasAndorra a;
  ASSERT_TRUE(a.Carga()) << a.error;
  TRoutingParams p(a.motor, true, rutas_andorra::kMascaraCoche);
  struct Caso {
    char const* nombre;
    bool flechas;
    bool de_diez;
  };
  std::vector<Caso> const casos = {
      {"stretch by stretch, arrows", true, false},
      {"ten at a time, arrows", true, true},
      {"stretch by stretch, no arrows", false, false},
      {"ten at a time, no arrows", false, true},
  };
  for (Caso const& c : casos) {
    SCOPED_TRACE(c.nombre);
    TboolConfig flechas(c.flechas);
    TAjustesRutas ajustes;
    ajustes.draw_on_road_arrows = &flechas;
    Bind_Route_Settings(&ajustes);
    int32_t comparadas = 0;
    for (size_t k = 0; k < a.rutas.size(); ++k) {
      SCOPED_TRACE(k);
      TRuta una_vez(nullptr), por_partes(nullptr);
      for (TRuta* r : {&una_vez, &por_partes}) {
        Copia(*a.rutas[k], *r);
        TRouteRequest q;
        q.Route = r;
        Build_Route_Waypoints(p, q);
      }
      int32_t todo = una_vez.Numero() - 1;
      Detail_Route(p, una_vez, todo, nullptr);
      int32_t llamadas = 0;
      for (; llamadas < 1000 && por_partes.On_Road()->Detailed_Up_To < por_partes.Numero() - 1; ++llamadas) {
        int32_t ultimo = c.de_diez ? -1 : por_partes.On_Road()->Detailed_Up_To + 1;
        Detail_Route(p, por_partes, ultimo, nullptr);
      }
      if (llamadas < 2) continue;
      ++comparadas;
      detalle_volcado::TVolcado const x = detalle_volcado::Volcado(una_vez), y = detalle_volcado::Volcado(por_partes);
      ASSERT_EQ(x.lineas.size(), y.lineas.size());
      for (size_t i = 0; i < x.lineas.size(); ++i) EXPECT_EQ(x.lineas[i], y.lineas[i]);
      ASSERT_EQ(x.metros.size(), y.metros.size());
      for (size_t i = 0; i < x.metros.size(); ++i) {
        EXPECT_NEAR(x.metros[i], y.metros[i], 0.01f);
        EXPECT_NEAR(x.segundos[i], y.segundos[i], 0.001f);
      }
      EXPECT_NEAR(por_partes.Total_Length(), una_vez.Total_Length(), 0.01);
    }
    EXPECT_GE(comparadas, c.de_diez ? 5 : 25);
  }
  Bind_Route_Settings(nullptr);
}

}  // namespace
