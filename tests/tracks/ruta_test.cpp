#include <gtest/gtest.h>

#include "engine/elements/baliza.h"
#include "engine/geo/polilinea_coords.h"
#include "engine/geo/rect_coord.h"
#include "engine/maps/vector_hit_query.h"
#include "engine/tracks/ruta.h"
#include "tests/geo/entorno_geo.h"

namespace {

using geo_test::Punto;

class Ruta : public geo_test::ConDatums {
 protected:
  static TBaliza& Agrega(TRuta& r, TPuntoCoord const& p, double tiempo) {
    auto* b = new TBaliza(&r);
    b->posicion = p;
    b->tiempo = tiempo;
    r.Insert_Waypoint(b, -1, false);
    return *b;
  }
};

TEST_F(Ruta, TimesLegSearchAndRangeOfARoute) {
  TRuta r(nullptr);
  EXPECT_TRUE(r.Start_Time().Is_Null());
  EXPECT_TRUE(r.End_Time().Is_Null());
  TVectorHitQuery q;
  EXPECT_FALSE(r.Nearest_Point(0, Punto(1.5, 42.5), q));
  TRectCoord vacio;
  EXPECT_FALSE(r.Extend_Range(vacio, 0, 5));

  TBaliza& a = Agrega(r, Punto(1.5, 42.5), 1714558830.0);
  Agrega(r, Punto(1.51, 42.5), 1714558890.0);
  Agrega(r, Punto(1.52, 42.51), 1714558950.0);
  EXPECT_EQ(r.Start_Time().Unix_Seconds(), 1714558830.0);
  EXPECT_EQ(r.End_Time().Unix_Seconds(), 1714558950.0);

  // The leg of waypoint 0 bends north of the straight line.
  a.polilinea = new TPolilineaCoords(&a);
  a.polilinea->puntos.New_Item() = Punto(1.5, 42.5);
  a.polilinea->puntos.New_Item() = Punto(1.505, 42.505);
  a.polilinea->puntos.New_Item() = Punto(1.51, 42.5);
  a.polilinea->Update_Extent();
  TVectorHitQuery v;
  v.flags = TVectorHitQuery::kVertices;
  v.tolerancia_metros = 100;
  ASSERT_TRUE(r.Nearest_Point(0, Punto(1.505, 42.5049), v));
  EXPECT_EQ(v.vertice, 1);
  TVectorHitQuery sin;
  sin.flags = TVectorHitQuery::kVertices;
  EXPECT_FALSE(r.Nearest_Point(1, Punto(1.51, 42.5), sin)) << "waypoint 1 has no leg";
  EXPECT_FALSE(r.Nearest_Point(7, Punto(1.51, 42.5), sin));

  TRectCoord solo0;
  ASSERT_TRUE(r.Extend_Range(solo0, -3, 0));
  EXPECT_TRUE(solo0.Contains(Punto(1.505, 42.505))) << "the leg counts";
  EXPECT_FALSE(solo0.Contains(Punto(1.52, 42.51)));
  TRectCoord todo;
  ASSERT_TRUE(r.Extend_Range(todo, 0, 99));
  EXPECT_TRUE(todo.Contains(Punto(1.52, 42.51)));
}

}  // namespace
