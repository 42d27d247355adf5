/*
 * Builds small routes in memory, puts them through TRuta's editing, measuring, field, menu and
 * ground-height calls, and compares the results with hand-worked values, a geodesic helper or an
 * external tool. A leg hangs on the waypoint it starts from, and on-road entry i describes leg i,
 * so the editing tests check that waypoints, legs and road entries stay in step. Helpers hand heap
 * objects to the route and keep using references or pointers to them, which works because the
 * route stores the objects themselves. Where a test changes global settings, it puts them back
 * before the next test can see them.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <sstream>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "engine/base/idioma_def_gps.h"
#include "engine/elements/baliza.h"
#include "engine/facade/config.h"
#include "engine/facade/leg_info_text.h"
#include "engine/facade/vector_comandas.h"
#include "engine/base/unidades.h"
#include "engine/geo/polilinea_coords.h"
#include "engine/geo/rect_coord.h"
#include "engine/maps/vector_hit_query.h"
#include "engine/geo/constantes_geo.h"
#include "engine/tracks/ruta.h"
#include "engine/tracks/track_time_query.h"
#include "engine/tracks/vol_gps.h"
#include "tests/geo/entorno_geo.h"
#include "tests/support/idioma_global.h"
#include "tests/support/suelo_prueba.h"
#include "engine/base/var_config.h"
#include "platform/tick_count.h"
#include "tests/support/nombre_fitx.h"
#include "tests/support/test_env.h"
#include "tests/tracks/linea_prueba.h"

namespace {

using geo_test::Punto;

// Fixture shared by all the route tests here, including the last one, which stands after the
// closing brace of the unnamed namespace. That still compiles because names of an unnamed
// namespace are visible in the rest of the same source file.
class Ruta : public geo_test::ConDatums {
 protected:
  // Creates a waypoint on the heap and gives it to the route; index -1 appends it, so calls build
  // the route in order. The returned reference stays usable while more waypoints are added, and a
  // caller can attach a leg through it afterwards.
  static TBaliza& Agrega(TRuta& r, TPuntoCoord const& p, double tiempo) {
    auto* b = new TBaliza(&r);
    b->posicion = p;
    b->tiempo = tiempo;
    r.Insert_Waypoint(b, -1, false);
    return *b;
  }
};

// The index rules differ between the two searches. Extend_Range clamps its bounds, so -3 counts as
// 0 and 99 as the last waypoint, while Nearest_Point answers false for an index outside the route
// and for a waypoint that carries no leg. On an empty route both answer false and both times are
// null.
TEST_F(Ruta, TimesLegSearchAndRangeOfARoute) {
  TRuta r(nullptr);
  EXPECT_TRUE(r.Start_Time().Is_Null());
  EXPECT_TRUE(r.End_Time().Is_Null());
  TVectorHitQuery q;
  EXPECT_FALSE(r.Nearest_Point(0, Punto(1.5, 42.5), q));
  TRectCoord vacio;
  EXPECT_FALSE(r.Extend_Range(vacio, 0, 5));

  // Three waypoints one minute apart, so the start is the first time and the end is 120 s later.
  // The reference is kept because the leg is attached only after the other two are in place.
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
  // The points were written straight into the array, so the stored extent has to be refreshed by
  // hand before the leg is searched or its range is taken. Tramo does the same for the legs of the
  // other tests.
  a.polilinea->Update_Extent();
  TVectorHitQuery v;
  v.flags = TVectorHitQuery::kVertices;
  v.tolerancia_metros = 100;
  // The query lies 0.0001 degrees south of the middle vertex, about 11 m, which is well inside the
  // tolerance of 100 m. The ends of the leg are several hundred metres away, so only vertex 1 can
  // answer.
  ASSERT_TRUE(r.Nearest_Point(0, Punto(1.505, 42.5049), v));
  EXPECT_EQ(v.vertice, 1);
  TVectorHitQuery sin;
  sin.flags = TVectorHitQuery::kVertices;
  EXPECT_FALSE(r.Nearest_Point(1, Punto(1.51, 42.5), sin)) << "waypoint 1 has no leg";
  EXPECT_FALSE(r.Nearest_Point(7, Punto(1.51, 42.5), sin));

  TRectCoord solo0;
  // Clamped to waypoint 0 alone. Its leg climbs to latitude 42.505 and is counted, but it ends at
  // longitude 1.51, so the third waypoint at 1.52 stays outside.
  ASSERT_TRUE(r.Extend_Range(solo0, -3, 0));
  EXPECT_TRUE(solo0.Contains(Punto(1.505, 42.505))) << "the leg counts";
  EXPECT_FALSE(solo0.Contains(Punto(1.52, 42.51)));
  TRectCoord todo;
  ASSERT_TRUE(r.Extend_Range(todo, 0, 99));
  EXPECT_TRUE(todo.Contains(Punto(1.52, 42.51)));
}


// A leg of the given points (longitude, latitude).
TPolilineaCoords* Tramo(std::vector<std::pair<double, double>> const& puntos) {
  // The caller owns the new polyline until it is passed to Set_Segment, which takes it over even
  // when the index is refused. The length is computed here because the length tests read longitud
  // directly from the leg.
  auto* t = new TPolilineaCoords();
  for (auto const& p : puntos) t->puntos.New_Item() = Punto(p.first, p.second);
  t->Update_Extent();
  t->Compute_Length();
  return t;
}

// A slot without a waypoint shows as "-", so a gap left in the list would make the comparison of
// names fail instead of being skipped.
std::vector<std::string> Nombres(TRuta& r) {
  std::vector<std::string> v;
  for (int32_t i = 0; i < r.Numero(); ++i) v.push_back(r.Existe(i) ? r.Waypoint(i).nom.c_str() : "-");
  return v;
}

// A route of n waypoints "W0".."Wn-1" along latitude 42.5, 0.01 degrees apart.
void Llena(TRuta& r, int32_t n) {
  // Meant for an empty route, since names and positions count from 0 whatever is already there. At
  // latitude 42.5 a step of 0.01 degrees of longitude is about 820 m, the straight leg length
  // behind many of the numbers below.
  for (int32_t i = 0; i < n; ++i) {
    DString nombre;
    nombre.Dsprintf("W%d", i);
    r.Add_Waypoint_At(Punto(1.5 + 0.01 * i, 42.5), nombre.c_str());
  }
}

// These are the values a route starts with. CopySwapAndClone relies on several of them: a clone
// keeps its own default colour, width, leg style and FAI type instead of taking those of the
// source.
TEST_F(Ruta, ConstructionAndAOneWaypointRoute) {
  TRuta r(nullptr);
  EXPECT_EQ(r.Tipo_Obj(), TipoObj_Ruta);
  EXPECT_NE(r.flags & TElementoGPS::kFlagVacio, 0u);
  EXPECT_EQ(r.color_linea, 0xff0000u);
  EXPECT_EQ(r.valor_spare, -1);
  EXPECT_EQ(r.ancho_linea, 3);
  EXPECT_EQ(r.estilo_tramo, -1.0f);
  EXPECT_EQ(r.tipo_fai, TRuta::kFaiNinguno);
  EXPECT_EQ(r.circuito_cerrado, 0);
  EXPECT_FALSE(r.referencia.Rellenado());
  EXPECT_TRUE(r.codigo_tarea.IsEmpty());
  EXPECT_FALSE(r.Provisional || r.Virtual_Route || r.Recalculated || r.Road_Following || r.Upload_Mark);
  EXPECT_EQ(r.Fixed_Path, 0);
  EXPECT_TRUE(r.Is_Route());
  EXPECT_FALSE(r.Has_Road_Data());
  EXPECT_TRUE(r.Has_Altitudes());
  EXPECT_EQ(r.Num_Points(), 0);
  EXPECT_EQ(r.Total_Length(), 0.0f);

  // A single waypoint is a global point with a name, but there is no leg, so the length stays 0
  // and there is no geometry. Asking for the name of a point outside the route gives an empty
  // string.
  Llena(r, 1);
  EXPECT_TRUE(r.Modificado());
  EXPECT_EQ(r.Total_Length(), 0.0f);
  EXPECT_FALSE(r.Has_Geometry());
  EXPECT_EQ(r.Num_Points(), 1);
  EXPECT_STREQ(r.Point_Name(0).c_str(), "W0");
  EXPECT_TRUE(r.Point_Name(3).IsEmpty());
  // Two calls must give the same polyline and not a new one each time, because RouteFields fills
  // it through one call and measures it through another.
  TPolilineaCoords* extra = r.Extra_Polyline();
  EXPECT_EQ(r.Extra_Polyline(), extra);
}

// Set_Segment compares the first leg point with the waypoint. When it is on it or 0.8 m away the
// leg keeps its 3 points; at 100 m the waypoint's position is put in front, which makes 4. The
// divisor 82000 is about the number of metres in a degree of longitude at latitude 42.5, so the
// offsets in the table read as metres.
TEST_F(Ruta, SetSegmentAttachesAStyledLeg) {
  struct Caso {
    char const* nombre;
    double inicio_lon;  // first leg point; the waypoint is at 1.5
    bool ajusta;
    int32_t puntos;
    bool waypoints_movidos;
  } const casos[] = {
      {"first point on the waypoint", 1.5, false, 3, false},
      {"first point 0.8 m off", 1.5 + 0.8 / 82000.0, false, 3, false},
      {"first point 100 m off", 1.5 + 100 / 82000.0, false, 4, false},
      {"snapping", 1.5 + 100 / 82000.0, true, 4, true},
  };
  for (auto const& c : casos) {
    SCOPED_TRACE(c.nombre);
    TRuta r(nullptr);
    // Three different values, set before the leg is attached, so that the checks below can tell
    // which route field reached which style field: ancho_linea goes to ancho_minimo, estilo_tramo
    // to ancho, and color_linea to the line colour.
    r.ancho_linea = 5;
    r.estilo_tramo = 8.0f;
    r.color_linea = 0x123456;
    Llena(r, 3);
    // A copy of the position taken before the call, needed to prove that waypoint 1 stays put when
    // snapping is off.
    TPuntoCoord const w1 = r.Waypoint(1).posicion;
    // The last point is about 8 m east and 11 m north of waypoint 1, some 14 m in all. Without
    // snapping that gap is left alone and adds no point at the end; with snapping waypoint 1 moves
    // onto the leg's end.
    TPolilineaCoords* t = Tramo({{c.inicio_lon, 42.5}, {1.505, 42.501}, {1.5101, 42.5001}});
    r.Set_Segment(t, 0, c.ajusta);
    ASSERT_EQ(r.Waypoint(0).polilinea, t);
    EXPECT_EQ(t->puntos.Count(), c.puntos);
    EXPECT_EQ(t->tipo, 4);
    ASSERT_NE(t->estilo, nullptr);
    EXPECT_EQ(t->estilo->ancho_minimo, 5);
    EXPECT_EQ(t->estilo->ancho, 8.0f);
    EXPECT_EQ(t->estilo->color_linea.color, 0x123456u);
    EXPECT_GT(t->longitud, 0.0f);
    EXPECT_TRUE(r.Has_Geometry());
    if (c.waypoints_movidos) {
      EXPECT_TRUE(r.Waypoint(0).posicion.Same_Position(t->puntos[0]));
      EXPECT_TRUE(r.Waypoint(1).posicion.Same_Position(t->puntos[t->puntos.Count() - 1]));
    } else {
      EXPECT_TRUE(r.Waypoint(1).posicion.Same_Position(w1));
    }
    r.Set_Segment(nullptr, 0, true);
    EXPECT_EQ(r.Waypoint(0).polilinea, nullptr) << "a null leg only removes the old one";
    EXPECT_FALSE(r.Has_Geometry());
  }
  TRuta r(nullptr);
  Llena(r, 2);
  // Outside the waypoints the leg is deleted (ASan reports a leak otherwise) and nothing changes.
  r.Set_Segment(Tramo({{1.5, 42.5}, {1.51, 42.5}}), 2, true);
  r.Set_Segment(Tramo({{1.5, 42.5}, {1.51, 42.5}}), -1, true);
  EXPECT_EQ(r.Waypoint(0).polilinea, nullptr);
  EXPECT_EQ(r.Waypoint(1).polilinea, nullptr);
  // The last waypoint may carry a leg; a far first point is preceded by the waypoint, which snapping
  // then leaves where it is, and there is no next waypoint to move.
  r.Set_Segment(Tramo({{1.52, 42.5}, {1.53, 42.5}}), 1, true);
  ASSERT_NE(r.Waypoint(1).polilinea, nullptr);
  // The waypoint at 1.51 goes in front of the two given points, the first of which lies about 820
  // m further east, so the leg has 3.
  EXPECT_EQ(r.Waypoint(1).polilinea->puntos.Count(), 3);
  EXPECT_TRUE(r.Waypoint(1).posicion.Same_Position(Punto(1.51, 42.5)));
}

// Delete_Waypoint only accepts an inner waypoint, because it has to join the leg that arrives with
// the leg that leaves. A refusal must leave the waypoints, the road entries and the modified state
// as they were.
TEST_F(Ruta, DeleteWaypointJoinsTheLegsAndMergesTheOnRoadPoints) {
  TRuta r(nullptr);
  Llena(r, 4);
  r.Set_Segment(Tramo({{1.50, 42.5}, {1.505, 42.501}, {1.51, 42.5}}), 0, false);
  r.Set_Segment(Tramo({{1.51, 42.5}, {1.515, 42.501}, {1.52, 42.5}}), 1, false);
  auto* o = new TRutaOnRoad();
  o->Add_Point(1, 11, 100.0f, 10.0f, 1, -1);
  o->Add_Point(2, 12, 300.0f, 15.0f, 2, -1);
  o->Add_Point(3, 13, 50.0f, 5.0f, 0, -1);
  r.Set_On_Road(o);
  // Clears the modified state left by building the route, so that the checks below see only what
  // the refused and the accepted deletions do.
  r.TeGuarde();
  for (int32_t i : {0, 3, 4, -1}) {
    EXPECT_FALSE(r.Delete_Waypoint(i)) << i;
  }
  EXPECT_EQ(r.Numero(), 4);
  EXPECT_EQ(o->Count(), 3);
  EXPECT_FALSE(r.Modificado());

  ASSERT_TRUE(r.Delete_Waypoint(1));
  EXPECT_EQ(Nombres(r), (std::vector<std::string>{"W0", "W2", "W3"}));
  TPolilineaCoords const* t = r.Waypoint(0).polilinea;
  ASSERT_NE(t, nullptr);
  // Two legs of 3 points share the point at 1.51, which is kept once: 3 + 3 - 1 = 5.
  EXPECT_EQ(t->puntos.Count(), 5) << "the shared point once";
  EXPECT_TRUE(t->puntos[4].Same_Position(Punto(1.52, 42.5)));
  ASSERT_EQ(o->Count(), 2);
  // The third argument of Add_Point is a length and the fourth a speed, so the entries last 100 /
  // 10 = 10 s and 300 / 15 = 20 s. The merged entry adds both lengths and both times: 400 m and 30
  // s.
  EXPECT_FLOAT_EQ(o->puntos[0].longitud, 400.0f);
  EXPECT_FLOAT_EQ(o->puntos[0].tiempo, 30.0f);
  EXPECT_TRUE(r.Modificado());

  // Partly detailed: entry 1 exists, entry 2 does not.
  TRuta p(nullptr);
  Llena(p, 4);
  auto* corto = new TRutaOnRoad();
  corto->Add_Point(1, 11, 100.0f, 10.0f, 1, -1);
  corto->Add_Point(2, 12, 100.0f, 10.0f, 1, -1);
  p.Set_On_Road(corto);
  // Deleting waypoint 2 would merge entries 1 and 2. With only entries 0 and 1 there is nothing to
  // add to entry 1, so both must survive and nothing past the end may be read.
  ASSERT_TRUE(p.Delete_Waypoint(2));
  EXPECT_EQ(corto->Count(), 2) << "no entry 2 to merge";
}

// Because a leg belongs to the waypoint it starts from, turning the route round has to shift each
// leg to the waypoint at its other end, reverse its points and give it the new parent. Reversing
// the list of waypoints alone would leave the legs pointing the wrong way.
TEST_F(Ruta, InvertKeepsEveryLegBetweenItsWaypointsAndDropsTheRoadData) {
  TRuta r(nullptr);
  Llena(r, 4);
  r.Set_Segment(Tramo({{1.50, 42.5}, {1.505, 42.501}, {1.51, 42.5}}), 0, false);
  r.Set_Segment(Tramo({{1.52, 42.5}, {1.525, 42.502}, {1.53, 42.5}}), 2, false);
  // A leg on the last waypoint leads to no other waypoint. It has no place in the inverted route
  // and is dropped, which the check on waypoint 2 of the result and the second inversion depend
  // on.
  r.Set_Segment(Tramo({{1.53, 42.5}, {1.54, 42.5}}), 3, false);
  TBaliza* w0 = &r.Waypoint(0);
  r.Set_On_Road(new TRutaOnRoad());
  r.TeGuarde();
  r.Invert();
  EXPECT_EQ(Nombres(r), (std::vector<std::string>{"W3", "W2", "W1", "W0"}));
  EXPECT_EQ(&r.Waypoint(3), w0) << "waypoints move, not copies";
  EXPECT_FALSE(r.Has_Road_Data());
  EXPECT_TRUE(r.Modificado());
  // The leg W2->W3 is now W3->W2, on W3; W0->W1 is now W1->W0, on W1; the leg on the old last is gone.
  ASSERT_NE(r.Waypoint(0).polilinea, nullptr);
  EXPECT_TRUE(r.Waypoint(0).polilinea->puntos[0].Same_Position(Punto(1.53, 42.5)));
  EXPECT_TRUE(r.Waypoint(0).polilinea->puntos[1].Same_Position(Punto(1.525, 42.502)));
  EXPECT_EQ(r.Waypoint(0).polilinea->puntos.Count(), 3);
  EXPECT_EQ(r.Waypoint(0).polilinea->GetPadre(), &r.Waypoint(0));
  EXPECT_EQ(r.Waypoint(1).polilinea, nullptr);
  ASSERT_NE(r.Waypoint(2).polilinea, nullptr);
  EXPECT_TRUE(r.Waypoint(2).polilinea->puntos[0].Same_Position(Punto(1.51, 42.5)));
  EXPECT_EQ(r.Waypoint(3).polilinea, nullptr);
  // A second inversion brings back the names and the legs between waypoints. The road data and the
  // leg of the old last waypoint do not return.
  r.Invert();
  EXPECT_EQ(Nombres(r), (std::vector<std::string>{"W0", "W1", "W2", "W3"}));
  ASSERT_NE(r.Waypoint(0).polilinea, nullptr);
  EXPECT_TRUE(r.Waypoint(0).polilinea->puntos[0].Same_Position(Punto(1.50, 42.5)));
  ASSERT_NE(r.Waypoint(2).polilinea, nullptr);
  EXPECT_TRUE(r.Waypoint(2).polilinea->puntos[0].Same_Position(Punto(1.52, 42.5)));

  TRuta vacia(nullptr);
  vacia.Invert();
  EXPECT_EQ(vacia.Numero(), 0);
}

// The rule is checked on five waypoints with a leg on each of the first four. Equal indexes change
// nothing. For neighbours the leg between them moves from the lower index to the higher one, with
// its points reversed. The other legs that touch either waypoint are removed, and the order of the
// two arguments does not matter.
TEST_F(Ruta, ResetLegsAfterTwoWaypointsChangedPlaces) {
  auto con_tramos = [](TRuta& r) {
    Llena(r, 5);
    for (int32_t i = 0; i < 4; ++i)
      r.Set_Segment(Tramo({{1.5 + 0.01 * i, 42.5}, {1.505 + 0.01 * i, 42.501}, {1.51 + 0.01 * i, 42.5}}), i, false);
  };
  auto con_tramo = [](TRuta& r) {
    std::vector<bool> v;
    for (int32_t i = 0; i < r.Numero(); ++i) v.push_back(r.Waypoint(i).polilinea != nullptr);
    return v;
  };
  // For 1 and 2, legs 0 and 2 go, leg 1 ends up on waypoint 2, and leg 3 is untouched. For 0 and
  // 3, legs 0, 2 and 3 each touch one of the pair and go, while leg 1 runs between waypoints 1 and
  // 2 and stays.
  struct Caso {
    int32_t i, j;
    std::vector<bool> tramos;
  } const casos[] = {
      {2, 2, {true, true, true, true, false}},
      {1, 2, {false, false, true, true, false}},
      {2, 1, {false, false, true, true, false}},
      {1, 3, {false, false, false, false, false}},
      {0, 1, {false, true, true, true, false}},
      {3, 4, {true, true, false, false, true}},
      {0, 3, {false, true, false, false, false}},
  };
  for (auto const& c : casos) {
    SCOPED_TRACE(testing::Message() << c.i << "," << c.j);
    TRuta r(nullptr);
    con_tramos(r);
    // Taken before the call, so that the same object can be recognised on the other waypoint
    // afterwards.
    TPolilineaCoords* lo = r.Waypoint(std::min(c.i, c.j)).polilinea;
    r.Reset_Legs(c.i, c.j);
    EXPECT_EQ(con_tramo(r), c.tramos);
    if (std::abs(c.i - c.j) == 1) {
      int32_t const hi = std::max(c.i, c.j);
      ASSERT_EQ(r.Waypoint(hi).polilinea, lo) << "moved, not copied";
      EXPECT_TRUE(lo->puntos[0].Same_Position(Punto(1.51 + 0.01 * std::min(c.i, c.j), 42.5))) << "reversed";
    }
  }
}

// Two ways of passing contents on. Clonate copies the name, the waypoints with their legs,
// valor_spare and flags_linea, and leaves the look, the FAI type, the road data and the
// provisional mark of the target alone. Swap_Contents exchanges the contents of both routes,
// including the road data.
TEST_F(Ruta, CopySwapAndClone) {
  TRuta a(nullptr);
  a.nom = "Uno";
  Llena(a, 3);
  a.Set_Segment(Tramo({{1.50, 42.5}, {1.505, 42.501}, {1.51, 42.5}}), 0, false);
  a.valor_spare = 7;
  a.flags_linea = 0x21;
  a.color_linea = 0x00ff00;
  a.ancho_linea = 9;
  a.estilo_tramo = 4.0f;
  a.tipo_fai = TRuta::kFaiTriangulo;
  a.Provisional = true;
  a.Set_On_Road(new TRutaOnRoad());

  TRuta b(nullptr);
  // The target begins with five waypoints and a cleared modified state. The clone must therefore
  // replace its list rather than add to it, and the modified state seen afterwards can only come
  // from the source.
  Llena(b, 5);
  b.TeGuarde();
  ASSERT_TRUE(a.Clonate(TipoObj_Ruta, &b));
  EXPECT_STREQ(b.nom.c_str(), "Uno");
  EXPECT_EQ(Nombres(b), (std::vector<std::string>{"W0", "W1", "W2"}));
  ASSERT_NE(b.Waypoint(0).polilinea, nullptr);
  EXPECT_NE(b.Waypoint(0).polilinea, a.Waypoint(0).polilinea);
  EXPECT_EQ(b.Waypoint(0).polilinea->puntos.Count(), 3);
  EXPECT_EQ(b.valor_spare, 7);
  EXPECT_EQ(b.flags_linea, 0x21);
  EXPECT_EQ(b.color_linea, 0xff0000u);
  EXPECT_EQ(b.ancho_linea, 3);
  EXPECT_EQ(b.estilo_tramo, -1.0f);
  EXPECT_EQ(b.tipo_fai, TRuta::kFaiNinguno);
  EXPECT_FALSE(b.Has_Road_Data());
  EXPECT_FALSE(b.Provisional);
  EXPECT_TRUE(b.Modificado()) << "the source is modified";
  // Waypoints carry a pointer to their route, so copying or exchanging them has to set it again.
  // Without that, a waypoint of b would still name a as its parent.
  for (int32_t i = 0; i < b.Numero(); ++i) EXPECT_EQ(b.Waypoint(i).GetPadre(), &b);

  a.TeGuarde();
  TRuta guardada(nullptr);
  ASSERT_TRUE(a.Clonate(TipoObj_Ruta, &guardada));
  EXPECT_EQ(guardada.Numero(), 3);
  EXPECT_FALSE(guardada.Modificado()) << "a copy of a saved route";
  TVolGPS track(nullptr);
  EXPECT_FALSE(a.Clonate(TipoObj_Track, &track));
  // A wrong type, the route itself and a null target are all refused with false.
  EXPECT_FALSE(a.Clonate(TipoObj_Ruta, &a));
  EXPECT_FALSE(a.Clonate(TipoObj_Ruta, nullptr));

  TRutaOnRoad* datos = a.On_Road();
  TRuta c(nullptr);
  Llena(c, 2);
  // The road data changes hands as the same object, which is why its pointer was noted first.
  // Waypoints are exchanged as well, 3 against 2, and each must end with its new route as parent.
  c.Swap_Contents(a);
  EXPECT_EQ(c.Numero(), 3);
  EXPECT_EQ(a.Numero(), 2);
  EXPECT_EQ(c.On_Road(), datos);
  EXPECT_EQ(a.On_Road(), nullptr);
  for (int32_t i = 0; i < c.Numero(); ++i) EXPECT_EQ(c.Waypoint(i).GetPadre(), &c);
  for (int32_t i = 0; i < a.Numero(); ++i) EXPECT_EQ(a.Waypoint(i).GetPadre(), &a);

  TRuta d(nullptr);
  EXPECT_FALSE(d.Name_From_Tag("desc", "x"));
  EXPECT_TRUE(d.Name_From_Tag("name", "Primera"));
  // The tag is accepted again and still answers true, but a name that is already filled is not
  // overwritten: the first one wins.
  EXPECT_TRUE(d.Name_From_Tag("name", "Segunda"));
  EXPECT_STREQ(d.nom.c_str(), "Primera");
}

// Unlike Delete_Waypoint, Remove_Waypoint takes the first waypoint too and joins nothing. The leg
// arriving at the removed waypoint goes along with the one that left it, because its end no longer
// exists.
TEST_F(Ruta, RemoveAndAddWaypoints) {
  TRuta r(nullptr);
  Llena(r, 3);
  r.Set_Segment(Tramo({{1.50, 42.5}, {1.51, 42.5}}), 0, false);
  r.Set_Segment(Tramo({{1.51, 42.5}, {1.52, 42.5}}), 1, false);
  EXPECT_FALSE(r.Remove_Waypoint(3));
  EXPECT_FALSE(r.Remove_Waypoint(-1));
  ASSERT_TRUE(r.Remove_Waypoint(1));
  EXPECT_EQ(Nombres(r), (std::vector<std::string>{"W0", "W2"}));
  EXPECT_EQ(r.Waypoint(0).polilinea, nullptr) << "the leg that arrived at it goes";
  ASSERT_TRUE(r.Remove_Waypoint(0));
  EXPECT_EQ(Nombres(r), (std::vector<std::string>{"W2"}));
}

// Each leg counts with the larger of two lengths: that of its polyline, if it has one, and a base
// that is the on-road length where an entry exists and the straight distance elsewhere. The first
// half runs without road data, the second half adds it and checks which value wins for each leg.
TEST_F(Ruta, LengthsAndTimesOfStraightGeometricAndOnRoadLegs) {
  TRuta r(nullptr);
  Llena(r, 4);
  double const recta01 = Punto(1.50, 42.5).Distance(Punto(1.51, 42.5), 1);
  double const recta12 = Punto(1.51, 42.5).Distance(Punto(1.52, 42.5), 1);
  // Leg 1 bends north: longer than straight. Leg 2 is shorter than the straight (a cut corner).
  r.Set_Segment(Tramo({{1.51, 42.5}, {1.515, 42.505}, {1.52, 42.5}}), 1, false);
  r.Set_Segment(Tramo({{1.52, 42.5}, {1.53, 42.5}}), 2, false);
  float const tramo1 = r.Waypoint(1).polilinea->longitud;
  ASSERT_GT(tramo1, recta12 * 1.1);
  // A waypoint and the points of its leg are numbered in one row: W0 alone, W1 with 3 leg points,
  // W2 with 2, and W3 alone, 9 in all.
  EXPECT_EQ(r.Num_Points(), 1 + 4 + 3 + 1);
  EXPECT_NEAR(r.Length_Between(0, 1), recta01, 0.01);
  EXPECT_NEAR(r.Length_Between(1, 2), tramo1, 0.01);
  EXPECT_NEAR(r.Length_To(3), r.Total_Length(), 0.01);
  EXPECT_EQ(r.Length_From(3), 0.0f);
  EXPECT_EQ(r.Length_Between(2, 2), 0.0f);
  // An end before the start gives 0, while bounds outside the route are clamped, so -4 to 99
  // measures the whole route.
  EXPECT_EQ(r.Length_Between(3, 1), 0.0f);
  EXPECT_NEAR(r.Length_Between(-4, 99), r.Total_Length(), 0.01);
  EXPECT_FALSE(r.Leg_Has_Geometry(0));
  EXPECT_TRUE(r.Leg_Has_Geometry(1));
  EXPECT_FALSE(r.Leg_Has_Geometry(9));
  // False although legs 1 and 2 carry polylines. In the Set_Segment test a polyline on leg 0 alone
  // gives true, so the presence of legs further on does not settle the answer.
  EXPECT_FALSE(r.Has_Geometry());

  // Global indexes: W0, W1, its 3 leg points, W2, its 2, W3.
  struct Split {
    int32_t global, tramo, j;
  } const splits[] = {{0, 0, 0}, {1, 1, 0}, {2, 1, 1}, {4, 1, 3}, {5, 2, 0}, {7, 2, 2}, {8, 3, 0}};
  for (auto const& s : splits) {
    int32_t t = -1, j = -1;
    // Here j is 0 for the waypoint itself and counts its leg points from 1. Global index 4 is thus
    // the third leg point of W1, which has global index 1.
    ASSERT_TRUE(r.Split_Index(s.global, t, j)) << s.global;
    EXPECT_EQ(t, s.tramo);
    EXPECT_EQ(j, s.j);
  }
  int32_t t = 0, j = 0;
  EXPECT_FALSE(r.Split_Index(9, t, j));
  EXPECT_FALSE(r.Split_Index(-1, t, j));

  // On-road base lengths: 5000 m for leg 0 wins over straight; leg 1's polyline wins over 10 m;
  // leg 2 has no entry and takes its straight distance.
  TDifTemps sin_t, sin_fin;
  EXPECT_FALSE(r.Road_Time_Estimate(0, 100.0, sin_t, sin_fin)) << "no on-road data";
  auto* o = new TRutaOnRoad();
  o->Add_Point(1, 11, 5000.0f, 10.0f, 0, -1);
  o->Add_Point(2, 12, 10.0f, 5.0f, 0, -1);
  r.Set_On_Road(o);
  EXPECT_FALSE(r.Has_Altitudes());
  EXPECT_TRUE(r.Has_Road_Data());
  EXPECT_EQ(r.Road_Data(), o);
  EXPECT_NEAR(r.Length_Between(0, 1), 5000.0, 0.01);
  EXPECT_NEAR(r.Length_Between(1, 2), tramo1, 0.01);
  double const recta23 = Punto(1.52, 42.5).Distance(Punto(1.53, 42.5), 1);
  EXPECT_NEAR(r.Length_Between(2, 3), std::max<double>(recta23, r.Waypoint(2).polilinea->longitud), 0.01);

  TDifTemps tiempo, fin;
  // With 100 m left on leg 0 at its speed of 10 m/s, the next waypoint is 10 s away. The finish
  // adds the later entry, 10 m at 5 m/s, which is 2 s more.
  ASSERT_TRUE(r.Road_Time_Estimate(0, 100.0, tiempo, fin));
  EXPECT_DOUBLE_EQ(tiempo.segundos, 10.0);
  EXPECT_DOUBLE_EQ(fin.segundos, 10.0 + 2.0);
  // Leg 1 has an entry of its own, yet the estimate is refused because it also needs the entry
  // that follows.
  EXPECT_FALSE(r.Road_Time_Estimate(1, 100.0, tiempo, fin)) << "no entry 2";
  EXPECT_FALSE(r.Road_Time_Estimate(-1, 100.0, tiempo, fin));

  // The times add up from the start: 1000, then 5000 / 10 = 500 s later, then 10 / 5 = 2 s later.
  // A leg without an entry adds no time, so the last waypoint repeats the one before.
  r.Set_Times_From_Road_Data(TTempsUTC(TTemps64_UTC(1000.0)));
  EXPECT_DOUBLE_EQ(r.Waypoint(0).tiempo, 1000.0);
  EXPECT_DOUBLE_EQ(r.Waypoint(1).tiempo, 1500.0);
  EXPECT_DOUBLE_EQ(r.Waypoint(2).tiempo, 1502.0);
  EXPECT_DOUBLE_EQ(r.Waypoint(3).tiempo, 1502.0) << "leg 2 has no entry";
}

// While a TLargosFijos object lives, the route answers lengths from sums prepared beforehand. The
// answers must equal those of the plain walk, and changes made through the route's own methods
// must show at once, even with the object still alive or with a second one nested inside it.
TEST_F(Ruta, FixedSumsAnswerAsTheWalkAndFollowTheRoutesOwnChanges) {
  TRuta r(nullptr);
  Llena(r, 5);
  r.Set_Segment(Tramo({{1.51, 42.5}, {1.515, 42.505}, {1.52, 42.5}}), 1, false);
  auto* o = new TRutaOnRoad();
  o->Add_Point(1, 11, 5000.0f, 10.0f, 0, -1);
  o->Add_Point(2, 12, 10.0f, 5.0f, 0, -1);
  o->Add_Point(3, 13, 700.0f, 7.0f, 0, -1);
  r.Set_On_Road(o);
  // Collects the answers as one list: all pairs from -1 to 5 on a route of up to five waypoints,
  // which covers bounds outside the route and reversed ranges, then the totals and three time
  // estimates. An estimate that is refused goes in as -1, so a change from refused to answered is
  // noticed too.
  auto de = [](TRuta& r) {
    std::vector<float> v;
    for (int32_t a = -1; a <= 5; ++a)
      for (int32_t b = -1; b <= 5; ++b) v.push_back(r.Length_Between(a, b));
    v.push_back(r.Total_Length());
    v.push_back(r.Length_From(2));
    for (int32_t k = 0; k < 3; ++k) {
      TDifTemps t, fin;
      v.push_back(r.Road_Time_Estimate(k, 100.0, t, fin) ? static_cast<float>(fin.segundos) : -1.0f);
    }
    return v;
  };
  auto todas = [&]() { return de(r); };
  // Adding up in a different order can change the last digits of a float, so values within 0.01
  // count as equal. Lists of different size never match.
  auto cerca = [](std::vector<float> const& a, std::vector<float> const& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
      if (std::fabs(a[i] - b[i]) > 0.01f) return false;
    return true;
  };
  std::vector<float> const andando = todas();
  {
    TRuta::TLargosFijos const fijos(r);
    EXPECT_TRUE(cerca(todas(), andando));
    // A change made while the sums live: a new leg, a waypoint gone, the on-road data dropped.
    r.Set_Segment(Tramo({{1.52, 42.5}, {1.525, 42.51}, {1.53, 42.5}}), 2, false);
    // The new leg climbs 0.01 degrees and comes back, about 2.4 km, and so replaces the 700 m of
    // its road entry. Sums kept from before the change would still give the old total.
    std::vector<float> const con_tramo = todas();
    EXPECT_FALSE(cerca(con_tramo, andando));
    {
      TRuta::TLargosFijos const dentro(r);
      EXPECT_TRUE(cerca(todas(), con_tramo)) << "nested";
    }
    ASSERT_TRUE(r.Delete_Waypoint(3));
    std::vector<float> const sin_w3 = todas();
    r.Set_On_Road(nullptr);
    std::vector<float> const sin_datos = todas();
    // Without road data leg 0 falls from 5000 m to its straight distance of about 820 m, so the
    // answers have to differ clearly.
    EXPECT_FALSE(cerca(sin_datos, sin_w3));
  }
  // The same answers without the sums.
  TRuta s(nullptr);
  // Builds the final state of r by the same edits, but never with road data or sums. It serves as
  // an independent reference for what r must answer after all its changes.
  Llena(s, 5);
  s.Set_Segment(Tramo({{1.51, 42.5}, {1.515, 42.505}, {1.52, 42.5}}), 1, false);
  s.Set_Segment(Tramo({{1.52, 42.5}, {1.525, 42.51}, {1.53, 42.5}}), 2, false);
  ASSERT_TRUE(s.Delete_Waypoint(3));
  std::vector<float> const esperado = de(s);
  EXPECT_TRUE(cerca(todas(), esperado));
  {
    TRuta::TLargosFijos const fijos(r);
    EXPECT_TRUE(cerca(todas(), esperado));
  }
  // A waypoint moved between two lives of the sums: its straight legs are measured again.
  r.Waypoint(0).posicion = Punto(1.49, 42.5);
  // The position is written straight into the field, without a call to the route. That is why the
  // move happens while no sums are alive: the next object measures the leg again, now 0.02 degrees
  // long or about 1.6 km.
  s.Waypoint(0).posicion = Punto(1.49, 42.5);
  {
    TRuta::TLargosFijos const fijos(r);
    EXPECT_TRUE(cerca(todas(), de(s)));
  }
}

TEST_F(Ruta, AltitudeRangeSkipsMissingAltitudes) {
  TRuta r(nullptr);
  double lo = 5, hi = 5;
  EXPECT_FALSE(r.Field_Range(6, lo, hi, false, 0, -1));
  for (float a : {-999.0f, 120.0f, -5000.0f, 80.5f, 300.0f}) r.Add_Waypoint_At(Punto(1.5, 42.5, a), "");
  ASSERT_TRUE(r.Field_Range(6, lo, hi, false, 0, -1));
  EXPECT_DOUBLE_EQ(lo, 80.5);
  EXPECT_DOUBLE_EQ(hi, 300.0);
  EXPECT_FALSE(r.Field_Range(7, lo, hi, false, 0, -1));
  TRuta sin(nullptr);
  sin.Add_Waypoint_At(Punto(1.5, 42.5, -999.0f), "");
  EXPECT_FALSE(sin.Field_Range(6, lo, hi, false, 0, -1));
  EXPECT_EQ(r.Index_At_Time(TTemps64_UTC(5.0), true), -1);
  // Answers true for an index far beyond the five waypoints, so callers cannot use it as a bounds
  // check.
  EXPECT_TRUE(r.Point_Exists(1234));
  EXPECT_TRUE(r.Has_No_Times());
}


// Checks that the two directions agree: distances computed from global indexes, and indexes found
// from distances. The second leg starts away from its waypoint, which adds a point and a straight
// stretch that both directions must count.
TEST_F(Ruta, GlobalIndexesAndDistancesAgree) {
  TRuta r(nullptr);
  Llena(r, 4);
  r.Set_Segment(Tramo({{1.51, 42.5}, {1.513, 42.503}, {1.517, 42.503}, {1.52, 42.5}}), 1, false);
  r.Set_Segment(Tramo({{1.525, 42.5}, {1.53, 42.5}}), 2, false);  // starts 400 m past its waypoint
  int32_t const n = r.Num_Points();
  // W0 is 1, W1 with its 4 leg points is 5, W2 with 2 given points and its own position put in
  // front is 4, and W3 is 1: 11 in all.
  ASSERT_EQ(n, 1 + 5 + 4 + 1);
  EXPECT_EQ(r.Distance_At_Point(0), 0.0f);
  EXPECT_NEAR(r.Distance_At_Point(1), Punto(1.50, 42.5).Distance(Punto(1.51, 42.5), 1), 0.01);
  EXPECT_NEAR(r.Distance_At_Point(n - 1), r.Total_Length(), 0.05);
  int32_t comprobados = 0;
  for (int32_t g = 1; g < n; ++g) {
    float const a = r.Distance_At_Point(g - 1);
    float const b = r.Distance_At_Point(g);
    ASSERT_LE(a, b) << g;
    if (b - a < 0.5f) continue;  // the same place twice (a leg starting on its waypoint)
    // A distance strictly between two neighbouring points belongs to the later one. The middle is
    // used because at the points themselves rounding could tip the answer either way.
    EXPECT_EQ(r.Index_At_Distance((a + b) / 2.0), g) << "between global points " << g - 1 << " and " << g;
    ++comprobados;
  }
  // Keeps the loop from passing by skipping nearly everything. Of the 10 pairs, 4 join a waypoint
  // with a leg end at the same place, which leaves 6 to compare.
  EXPECT_GE(comprobados, 6);
  EXPECT_EQ(r.Index_At_Distance(0.0), 0);
  EXPECT_EQ(r.Index_At_Distance(-3.0), 0);
  // Distances outside the route are clamped: zero and below give the first point, beyond the end
  // the last.
  EXPECT_EQ(r.Index_At_Distance(r.Total_Length() + 1.0), n - 1);
  // (leg, j): the leg's start plus the distance to its point j.
  EXPECT_NEAR(r.Distance_At(1, 0), r.Length_To(1), 0.01);
  // In Distance_At the second number is the index in the leg's own array, so (1, 1) is puntos[1]
  // with global index 3. Split_Index counts the same point as j = 2, because there 0 is the
  // waypoint.
  EXPECT_NEAR(r.Distance_At(1, 1), r.Distance_At_Point(1 + 1 + 1), 0.05);
}

// A goes about 820 m east to B and then north to C, a corner of 90 degrees. The first argument is
// the position on the route in waypoints, the second the distance from its start.
TEST_F(Ruta, PointAtDistanceFollowsTheLegsAcrossAWaypoint) {
  TRuta r(nullptr);
  r.Add_Waypoint_At(Punto(1.50, 42.50), "A");
  r.Add_Waypoint_At(Punto(1.51, 42.50), "B");
  r.Add_Waypoint_At(Punto(1.51, 42.51), "C");
  r.Set_Segment(Tramo({{1.50, 42.50}, {1.505, 42.50}, {1.51, 42.50}}), 0, false);
  r.Set_Segment(Tramo({{1.51, 42.50}, {1.51, 42.505}, {1.51, 42.51}}), 1, false);
  float const l0 = r.Length_To(1);
  TPuntoCoord p;
  float rumbo = 0;
  ASSERT_TRUE(r.Point_At_Distance(0.0f, l0 / 2, p, rumbo));
  EXPECT_NEAR(p.Distance(Punto(1.505, 42.50), 1), 0.0, 1.0);
  // Past B the next leg answers, even with the position still on the first.
  ASSERT_TRUE(r.Point_At_Distance(0.0f, l0 + 50.0, p, rumbo));
  EXPECT_NEAR(p.Distance(Punto(1.51, 42.50), 1), 50.0, 1.0);
  float antes = 0, despues = 0;
  ASSERT_TRUE(r.Point_At_Distance(0.0f, l0 - 2.0, p, antes));
  ASSERT_TRUE(r.Point_At_Distance(1.0f, l0 + 2.0, p, despues));
  // Bearings are in radians, so the full turn would be about 1.57. Taken 2 m before and 2 m after
  // B they may differ by less than 0.8, which means the bearing is eased round the corner.
  EXPECT_LT(std::abs(despues - antes), 0.8f) << "no jump of the whole quarter turn at B";
  EXPECT_FALSE(r.Point_At_Distance(-1.0f, 10.0, p, rumbo));
  TRuta recta(nullptr);
  Llena(recta, 2);
  EXPECT_FALSE(recta.Point_At_Distance(0.0f, 10.0, p, rumbo)) << "no geometry";
}


// GeographicLib's area of the polygon (square metres, absolute); the test fails naming the package
// when Planimeter is missing.
double Area_Planimeter(std::vector<TPuntoCoord> const& puntos) {
  std::ostringstream entrada;
  // The default of 6 significant digits would leave four decimals of a degree, a step of about 11
  // m, too coarse for the small triangle with sides of a few hundred metres.
  entrada.precision(12);
  for (TPuntoCoord const& p : puntos) {
    TPuntoGrados g;
    p.Get_Grados(g);
    entrada << g.lat << ' ' << g.lon << '\n';
  }
  std::vector<std::string> salida = geo_test::Ejecuta_Peer("Planimeter", "geographiclib-tools", "", entrada.str());
  if (salida.empty()) return -1.0;
  std::vector<double> v = geo_test::Numeros(salida[0]);
  // Planimeter prints the number of points, the perimeter and the area. The sign of the area
  // follows the direction of travel, hence the absolute value; -1 marks an answer that could not
  // be read, which the caller rejects by asking for a positive area.
  return v.size() >= 3 ? std::fabs(v[2]) : -1.0;
}

// Reads one route field. The success flag is optional, so a caller that leaves it out compares
// only the value.
TValCampo Campo(TRuta& r, TEnumCampo campo, bool* ok = nullptr) {
  TValCampo v;
  bool const b = r.Retorna_Val_Campo_Global(campo, v, false, true);
  if (ok != nullptr) *ok = b;
  return v;
}

// Field 1203 is the enclosed area. The figures do not repeat their first corner, so the route has
// to close the polygon itself, just as Planimeter does. The two may differ by 0.3 %.
TEST_F(Ruta, EnclosedAreaAgreesWithPlanimeter) {
  TPuntoCoord const o = Punto(1.5, 42.5);
  std::vector<std::vector<TPuntoCoord>> figuras = {
      // A 10 km quadrilateral, not a square.
      {o, tracks_test::Directa(o, 90, 10000), tracks_test::Directa(tracks_test::Directa(o, 90, 10000), 10, 9000),
       tracks_test::Directa(o, 350, 11000)},
      // A small triangle.
      {o, tracks_test::Directa(o, 60, 300), tracks_test::Directa(o, 120, 250)},
  };
  for (auto const& f : figuras) {
    TRuta r(nullptr);
    for (TPuntoCoord const& p : f) r.Add_Waypoint_At(p, "");
    double const peer = Area_Planimeter(f);
    ASSERT_GT(peer, 0.0);
    bool ok = false;
    TValCampo v = Campo(r, 1203, &ok);
    ASSERT_TRUE(ok);
    EXPECT_NEAR(v.numero, peer, peer * 0.003) << f.size() << " corners";
    // The other way round gives the same (absolute) area.
    r.Invert();
    EXPECT_NEAR(Campo(r, 1203).numero, peer, peer * 0.003);
  }
}

// Field numbers are checked against values worked out by hand. With altitudes 100, 250, 180 and
// 400, field 119 is the highest, 121 the lowest, and 124 the sum of the climbs alone: 150 + 220,
// without taking off the descent of 70.
TEST_F(Ruta, RouteFields) {
  TRuta r(nullptr);
  r.nom = "/tmp/uno.rte";
  // Numero grows with each waypoint added, so the longitudes run 1.50, 1.51, 1.52 and 1.53.
  for (float a : {100.0f, 250.0f, 180.0f, 400.0f}) r.Add_Waypoint_At(Punto(1.5 + 0.01 * r.Numero(), 42.5, a), "");
  for (int32_t i = 0; i < 4; ++i) r.Waypoint(i).radio.Set(100.0f);
  struct Caso {
    TEnumCampo campo;
    double numero;
  } const casos[] = {
      {119, 400.0}, {121, 100.0}, {122, 300.0}, {123, 300.0}, {124, 150.0 + 220.0}, {1803, 4.0},
      {1205, 3.0},  {1206, -1.0}, {1207, 0.0},
  };
  for (auto const& c : casos) {
    bool ok = false;
    TValCampo v = Campo(r, c.campo, &ok);
    ASSERT_TRUE(ok) << c.campo;
    EXPECT_NEAR(v.numero, c.numero, 1e-3) << c.campo;
  }
  EXPECT_STREQ(Campo(r, 1201).texto.c_str(), "uno.rte");
  EXPECT_NEAR(Campo(r, 1202).numero, r.Total_Length(), 0.01);
  // Field 1208 takes the radii off the length: once at the start and the finish, twice at each
  // inner waypoint, where the route both enters and leaves the circle. With radii of 100 m that is
  // 600 m less.
  EXPECT_NEAR(Campo(r, 1208).numero, r.Total_Length() - 100 - 100 - 2 * 100 - 2 * 100, 0.05);
  EXPECT_EQ(Campo(r, 1204).AsInteger(), 0xff0000);
  EXPECT_STREQ(Campo(r, 1207).texto.c_str(), "No FAI route");
  TValCampo mem = Campo(r, 2706);
  EXPECT_EQ(mem.AsInteger(), r.Memory_Size());
  int32_t esperado = 216;
  for (int32_t i = 0; i < 4; ++i) esperado += r.Waypoint(i).Memory_Size();
  EXPECT_EQ(r.Memory_Size(), esperado);
  r.Extra_Polyline()->puntos.New_Item() = Punto(1.5, 42.5);
  auto* o = new TRutaOnRoad();
  o->Add_Point(1, 2, 3600.0f, 1.0f, 0, -1);
  r.Set_On_Road(o);
  // The size grows by exactly the extra polyline and the road data. Both are counted only once
  // they are there.
  EXPECT_EQ(r.Memory_Size(), esperado + r.Extra_Polyline()->Memory_Size() + o->Memory_Size());

  bool ok = true;
  TValCampo t = Campo(r, 108, &ok);
  EXPECT_TRUE(ok);
  // A length of 3600 m at 1 m/s takes 3600 s, shown as one hour.
  EXPECT_STREQ(t.texto.c_str(), "01:00:00");
  EXPECT_STREQ(Campo(r, 1212).texto.c_str(), "0");
  r.Set_On_Road(nullptr);
  Campo(r, 108, &ok);
  EXPECT_FALSE(ok) << "nothing without on-road data";
  TValCampo desconocido = Campo(r, 4321, &ok);
  EXPECT_FALSE(ok);
  EXPECT_STREQ(desconocido.texto.c_str(), "Internal Error");

  TCampos props;
  r.Obten_Campos_Props(props);
  // A plain route lists 11 properties. With road data the list shrinks to two, the length (1202)
  // and the time (108).
  EXPECT_EQ(props.Count(), 11);
  r.Set_On_Road(new TRutaOnRoad());
  TCampos props_on_road;
  r.Obten_Campos_Props(props_on_road);
  ASSERT_EQ(props_on_road.Count(), 2);
  EXPECT_EQ(props_on_road[0].campo, 1202);
  EXPECT_EQ(props_on_road[1].campo, 108);
}

// Fields 1204, 1205 and 1206 are the colour, the width and the leg style. Changing one must also
// reach the style of the legs already attached, since Set_Segment copied the values when it took
// them. Leg 1 has no polyline and has to be passed over.
TEST_F(Ruta, EditingFieldsReachesEveryLegAndTheFaiRadii) {
  TRuta r(nullptr);
  Llena(r, 4);
  r.Set_Segment(Tramo({{1.50, 42.5}, {1.51, 42.5}}), 0, false);
  r.Set_Segment(Tramo({{1.52, 42.5}, {1.53, 42.5}}), 2, false);
  DString error;
  TValCampo v;
  for (TEnumCampo c : {1201, 1204, 1205, 1206, 1207}) EXPECT_TRUE(r.Campo_Global_Editable(c)) << c;
  for (TEnumCampo c : {1202, 1203, 1208, 1803}) EXPECT_FALSE(r.Campo_Global_Editable(c)) << c;
  v.SetString("otro");
  // The name counts as editable, yet this call refuses to change it.
  EXPECT_FALSE(r.Modifica_Campo_Global2(1201, v, error)) << "renamed through the document";
  EXPECT_FALSE(r.Modifica_Campo_Global2(1202, v, error));
  r.TeGuarde();
  v.SetDouble(0x00ff00);
  ASSERT_TRUE(r.Modifica_Campo_Global2(1204, v, error));
  EXPECT_TRUE(r.Modificado());
  v.SetDouble(5);
  ASSERT_TRUE(r.Modifica_Campo_Global2(1205, v, error));
  v.SetDouble(8.0);
  ASSERT_TRUE(r.Modifica_Campo_Global2(1206, v, error));
  for (int32_t i : {0, 2}) {
    TEstiloPolilinea const* e = r.Waypoint(i).polilinea->estilo;
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->color_linea.color, 0x00ff00u);
    EXPECT_EQ(e->ancho_minimo, 5);
    EXPECT_EQ(e->ancho, 8.0f);
  }
  v.SetDouble(1);
  ASSERT_TRUE(r.Modifica_Campo_Global2(1207, v, error));
  EXPECT_EQ(r.tipo_fai, TRuta::kFaiTriangulo);
  EXPECT_STREQ(Campo(r, 1207).texto.c_str(), "FAI Triangle");
  // Choosing the triangle type also sets the radii: 2500 m at the start and finish and 400 m at
  // the turnpoints, give or take the rounding of the stored radius.
  float const radios[] = {2500, 400, 400, 2500};
  for (int32_t i = 0; i < 4; ++i) EXPECT_NEAR(r.Waypoint(i).radio.Get(), radios[i], 1.0) << i;
}

// Field 1307 divides the leg length by the change in altitude, both altitudes cut to whole metres
// first. From 500 to 400.7 is a change of -100, so 1000 m gives about -10. From 400.7 to 400.2 the
// change is 0, and the field gives 0 instead of dividing by it.
TEST_F(Ruta, WaypointFields) {
  TRuta r(nullptr);
  TPuntoCoord const a = Punto(1.5, 42.5, 500.0f);
  TPuntoCoord const b = tracks_test::Directa(a, 30, 1000);
  r.Add_Waypoint_At(a, "A");
  r.Add_Waypoint_At(Punto(0, 0), "B");
  r.Waypoint(1).posicion = b;
  r.Waypoint(1).posicion.altitud = 400.7f;  // truncated: 100 m lower
  r.Add_Waypoint_At(tracks_test::Directa(b, 90, 500), "C");
  r.Waypoint(2).posicion.altitud = 400.2f;  // 0 m difference
  r.Add_Waypoint_At(tracks_test::Directa(b, 90, 700), "D");
  r.Waypoint(3).posicion.altitud = -9999.0f;

  auto campo = [&r](TEnumCampo c, int32_t i, bool& ok) {
    TValCampo v;
    ok = r.Retorna_Val_Campo_Punto(c, i, v, false, true);
    return v;
  };
  bool ok = false;
  EXPECT_NEAR(campo(1307, 1, ok).numero, r.Length_Between(0, 1) / -100.0, 1e-3);
  EXPECT_TRUE(ok);
  EXPECT_NEAR(r.Length_Between(0, 1), 1000.0, 3.0);
  EXPECT_EQ(campo(1307, 2, ok).numero, 0.0);
  EXPECT_EQ(campo(1307, 0, ok).numero, 0.0);
  // Fields that describe the leg arriving at a waypoint, the distance 1301 and the bearing 1303,
  // have no value at the first one.
  campo(1301, 0, ok);
  EXPECT_FALSE(ok);
  EXPECT_NEAR(campo(1301, 1, ok).numero, r.Length_Between(0, 1), 1e-3);
  EXPECT_NEAR(campo(1302, 2, ok).numero, r.Length_To(2), 1e-3);
  campo(1303, 0, ok);
  EXPECT_FALSE(ok);
  // The geodesic azimuth at A was 30 degrees; the engine's ellipsoidal bearing agrees within 0.01.
  EXPECT_NEAR(campo(1303, 1, ok).numero, 30.0, 0.01);
  EXPECT_TRUE(ok);
  TValCampo numero = campo(1304, 2, ok);
  EXPECT_FALSE(ok) << "not formatted again";
  EXPECT_EQ(numero.numero, 3.0);
  // The number counts from 1, so waypoint 2 reads 3. Number and text are both filled although the
  // call returns false.
  EXPECT_STREQ(numero.texto.c_str(), "3");
  EXPECT_STREQ(campo(1305, 1, ok).texto.c_str(), "B");
  TValCampo alt = campo(6, 3, ok);
  EXPECT_TRUE(ok);
  // A missing altitude still counts as answered, with 0 and an empty text. Callers have to look at
  // the text to tell it from a real height of 0.
  EXPECT_EQ(alt.numero, 0.0);
  EXPECT_TRUE(alt.texto.IsEmpty());
  EXPECT_NEAR(campo(6, 0, ok).numero, 500.0, 1e-3);
  campo(1305, 4, ok);
  EXPECT_FALSE(ok) << "no waypoint 4";
  campo(1305, -1, ok);
  EXPECT_FALSE(ok);
}


// In a triangle the start and the finish are one place. TeModifique is not told which of them was
// moved, so both directions are tested, and referencia must end on the new common position.
TEST_F(Ruta, TheEndsOfAnFaiTriangleMoveTogether) {
  TPuntoCoord const a = Punto(1.5, 42.5);
  // Start and finish share position a, and field 1207 set to 1 turns the route into a triangle.
  // The positions are changed after that, directly in the waypoint, and only TeModifique brings
  // the other end along.
  auto triangulo = [&a](TRuta& r) {
    r.Add_Waypoint_At(a, "S");
    r.Add_Waypoint_At(tracks_test::Directa(a, 0, 5000), "T1");
    r.Add_Waypoint_At(tracks_test::Directa(a, 60, 5000), "T2");
    r.Add_Waypoint_At(a, "F");
    DString error;
    TValCampo v;
    v.SetDouble(1);
    ASSERT_TRUE(r.Modifica_Campo_Global2(1207, v, error));
  };
  TPuntoCoord const lejos = tracks_test::Directa(a, 200, 300);
  {
    TRuta r(nullptr);
    triangulo(r);
    r.Waypoint(3).posicion = lejos;
    r.TeModifique();
    EXPECT_LT(r.Waypoint(0).posicion.Distance(lejos, 1), 0.01) << "the start follows the finish";
    EXPECT_LT(r.referencia.Distance(lejos, 1), 0.01);
  }
  {
    TRuta r(nullptr);
    triangulo(r);
    r.Waypoint(0).posicion = lejos;
    r.TeModifique();
    EXPECT_LT(r.Waypoint(3).posicion.Distance(lejos, 1), 0.01) << "the finish follows the start";
  }
  {
    TRuta r(nullptr);
    triangulo(r);
    // A shift of 5 cm is below the limit of 0.1 m, so both ends stay where they are, a few
    // centimetres apart.
    TPuntoCoord const cerca = tracks_test::Directa(a, 90, 0.05);
    r.Waypoint(3).posicion = cerca;
    r.TeModifique();
    EXPECT_TRUE(r.Waypoint(0).posicion.Same_Position(a)) << "within 0.1 m nothing moves";
    EXPECT_TRUE(r.Waypoint(3).posicion.Same_Position(cerca));
  }
  {
    // Not a triangle: the ends are free.
    TRuta r(nullptr);
    Llena(r, 4);
    r.Waypoint(3).posicion = lejos;
    r.TeModifique();
    EXPECT_FALSE(r.Waypoint(0).posicion.Same_Position(lejos));
    EXPECT_TRUE(r.referencia.Same_Position(r.Waypoint(0).posicion));
  }
}

// The name is made of the word for a route in the current language, a number and the extension, in
// the data folder. The language texts therefore have to be loaded first, and restaura is declared
// before anything touches them so that it outlives the whole test.
TEST_F(Ruta, ANamelessModifiedRouteTakesAFreeNameInTheDataFolder) {
  quorv_test::IdiomaGlobal restaura;
  ASSERT_TRUE(quorv_test::WriteFileBytes(quorv_test::TempDir() + "/idioma.def",
                                         quorv_test::ReadFileBytes(std::string(QUORV_DATA_SOURCE_DIR) + "/idioma.def")));
  DString error;
  ASSERT_TRUE(TIdiomaDefGPS::Global().Init2(0, error)) << error.c_str();
  EXPECT_STREQ(TIdiomaDefGPS::Texto('J', 17).c_str(), "Route");
  std::string const carpeta = quorv_test::NewTempSubdir("rutas%d");
  TConfig::Global().Data = quorv_test::Nombre(carpeta).c_str();
  // Takes the first candidate name, so the route has to find another one.
  ASSERT_TRUE(quorv_test::WriteFileBytes(carpeta + "/Route1.rte", "x"));
  TRuta r(nullptr);
  EXPECT_TRUE(r.nom.IsEmpty());
  // Adding a waypoint modifies the route, and that is the moment a route without a name receives
  // one.
  r.Add_Waypoint_At(Punto(1.5, 42.5), "A");
  std::string const nombre = r.nom.c_str();
  // The setting is cleared before the first check that can end the test, so that a failure does
  // not leave the temporary folder in the global configuration. The name was copied beforehand for
  // the same reason.
  TConfig::Global().Data = "";
  std::string const esperado_prefijo = quorv_test::Nombre(carpeta + "/Route").c_str();
  ASSERT_EQ(nombre.compare(0, esperado_prefijo.size(), esperado_prefijo), 0) << nombre;
  EXPECT_NE(nombre, std::string(quorv_test::Nombre(carpeta + "/Route1.rte").c_str())) << "a free name";
  EXPECT_EQ(nombre.substr(nombre.size() - 4), ".rte");
  r.nom = "Mine";
  r.TeModifique();
  EXPECT_STREQ(r.nom.c_str(), "Mine") << "a named route keeps its name";
}


// A parent that closes its routes when asked, or refuses.
class PadreCierra : public TElementoGPS {
 public:
  explicit PadreCierra(bool cierra) : TElementoGPS(TipoObj_Generico, nullptr), cierra_(cierra) {}
  // Only notes the request and gives the fixed answer. It never deletes the child, so the test
  // remains responsible for it.
  bool DeleteElement(TElementoGPS* hijo, int32_t) override {
    pedidos.push_back(hijo);
    return cierra_;
  }
  std::vector<TElementoGPS*> pedidos;

 private:
  bool cierra_;
};

// Goes through the calls a route answers as an element of the tree: extent, children, icon,
// dragging, modified state and order. The steps share one route, so each list of names depends on
// the moves before it.
TEST_F(Ruta, ElementSlotsOfARoute) {
  TRuta r(nullptr);
  TRectCoord vacio;
  EXPECT_FALSE(r.Incre_Extremos(vacio));
  r.extension.Extend(Punto(1.0, 42.0));
  r.extension.Extend(Punto(1.2, 42.2));
  // With this mark set, the route answers with the stored extent even though it has no waypoints.
  // It is cleared again below so that the later extent is computed from the waypoints and their
  // legs.
  r.extension_guardada = true;
  TRectCoord guardado;
  EXPECT_TRUE(r.Incre_Extremos(guardado)) << "the kept extent of a route read for its extent";
  EXPECT_TRUE(guardado.Contains(Punto(1.1, 42.1)));
  r.extension_guardada = false;

  Llena(r, 3);
  r.Set_Segment(Tramo({{1.50, 42.5}, {1.505, 42.52}, {1.51, 42.5}}), 0, false);
  TRectCoord rect;
  ASSERT_TRUE(r.Incre_Extremos(rect));
  EXPECT_TRUE(rect.Contains(Punto(1.505, 42.519))) << "the leg's extent counts";
  EXPECT_EQ(r.GetSubObjeto(1), &r.Waypoint(1));
  EXPECT_EQ(r.GetSubObjeto(3), nullptr);
  EXPECT_EQ(r.GetSubObjeto(-1), nullptr);
  EXPECT_EQ(r.Indice_Subobjeto(&r.Waypoint(2)), 2);
  int32_t icono = 0;
  TStringNomFitx fichero("x");
  EXPECT_EQ(r.GetIcon(icono, fichero), nullptr);
  // No icon object is returned; the icon is given by number instead, and the file name passed in
  // is emptied.
  EXPECT_EQ(icono, 5);
  EXPECT_TRUE(fichero.IsEmpty());
  EXPECT_EQ(r.PuedeCopiarCortarPegarBorrar(), 15);
  EXPECT_TRUE(r.Visible_Modificable());
  EXPECT_EQ(r.Dragable(2, 0), 2);
  EXPECT_EQ(r.Dragable(1, 0), 0);
  r.flags |= TElementoGPS::kFlagBloqueado;
  // A locked route refuses even the drag mode it accepted a few lines above.
  EXPECT_EQ(r.Dragable(2, 0), 0);
  r.flags &= ~TElementoGPS::kFlagBloqueado;
  TRuta otra(nullptr);
  TBaliza suelta;
  EXPECT_TRUE(r.Aceptas_Drag(suelta, false));
  EXPECT_FALSE(r.Aceptas_Drag(otra, false));
  // Another route is accepted only when the second argument is true, whereas a loose waypoint is
  // accepted without it.
  EXPECT_TRUE(r.Aceptas_Drag(otra, true));
  EXPECT_TRUE(r.Busca_Elemento_GPS(r));
  EXPECT_TRUE(r.Busca_Elemento_GPS(r.Waypoint(1)));
  EXPECT_FALSE(r.Busca_Elemento_GPS(suelta));

  r.TeGuarde();
  EXPECT_FALSE(r.Modificado());
  // A route counts as modified when one of its waypoints is. TeGuarde must therefore clear the
  // waypoints as well, or the route would look unsaved straight after saving.
  r.Waypoint(1).TeModifique();
  EXPECT_TRUE(r.Modificado()) << "a modified waypoint";
  r.TeGuarde();
  EXPECT_FALSE(r.Modificado());
  EXPECT_FALSE(r.Waypoint(1).Modificado());

  TPuntoCoord destino = Punto(1.6, 42.6);
  r.Desplaza_a(destino, 2);
  EXPECT_TRUE(r.Waypoint(2).posicion.Same_Position(destino));
  r.Desplaza_a(destino, 7);  // nothing
  ASSERT_TRUE(r.Desplaza_Orden_hijo(&r.Waypoint(0), 2));
  EXPECT_EQ(Nombres(r), (std::vector<std::string>{"W1", "W2", "W0"}));
  r.TeGuarde();
  // The order is now W1, W2, W0, so index 1 removes W2.
  ASSERT_TRUE(r.Elimina_SubObjeto(1));
  EXPECT_EQ(Nombres(r), (std::vector<std::string>{"W1", "W0"}));
  EXPECT_TRUE(r.Modificado());
  EXPECT_FALSE(r.Elimina_SubObjeto(2));

  VectorP<TValCampo> lista(0, 4, true);
  ASSERT_TRUE(r.Get_Lista_Campo(nullptr, 1207, lista));
  ASSERT_EQ(lista.Count(), 2);
  EXPECT_EQ(lista[0].numero, 0.0);
  EXPECT_STREQ(lista[0].texto.c_str(), "No FAI route");
  EXPECT_EQ(lista[1].numero, 1.0);
  EXPECT_STREQ(lista[1].texto.c_str(), "FAI Triangle");
}

TEST_F(Ruta, HidingAsksTheParentToClose) {
  for (bool cierra : {false, true}) {
    PadreCierra padre(cierra);
    auto* r = new TRuta(&padre);
    // The route must be visible to begin with, so that hiding it is a real change and the parent
    // is asked.
    r->flags |= TElementoGPS::kFlagVisible;
    r->Modifica_Visible(false);
    ASSERT_EQ(padre.pedidos.size(), 1u);
    EXPECT_EQ(padre.pedidos[0], r);
    // A parent that closes it would delete it; this one only answers.
    EXPECT_NE(r->flags & TElementoGPS::kFlagVisible, 0u) << "visible until the parent closes it";
    delete r;
  }
}


// The hint receives a number in the place of a time. A negative value chooses a leg by its
// complement: ~0, which is -1, is leg 0 and ~1, which is -2, is leg 1. Zero, or a leg that does
// not exist, gives the file name and the length of the whole route.
TEST_F(Ruta, HintsOfTheRouteAndOfALeg) {
  TRuta r(nullptr);
  r.Add_Waypoint_At(Punto(1.5, 42.5), "A");
  r.nom = "/tmp/paseo.rte";
  DString uno;
  r.Hint_Elemento(uno, TTemps64_UTC(-30000.0), nullptr, TTemps64_UTC());
  DString cero;
  double m = 0;
  TEnumUnidades u = 0;
  Unidades_Engine().Convierte_a_Longitud_Oportuna(m, u, cero, true, 0, true);
  EXPECT_EQ(std::string(uno.c_str()), std::string("paseo.rte  ") + cero.c_str()) << "a one-waypoint route";
  r.Add_Waypoint_At(tracks_test::Directa(Punto(1.5, 42.5), 0, 1000), "B");
  DString todo;
  r.Hint_Elemento(todo, TTemps64_UTC(0.0), nullptr, TTemps64_UTC());
  double l = r.Total_Length();
  DString largo;
  Unidades_Engine().Convierte_a_Longitud_Oportuna(l, u, largo, true, 0, true);
  EXPECT_EQ(std::string(todo.c_str()), std::string("paseo.rte  ") + largo.c_str());
  DString tramo;
  r.Hint_Elemento(tramo, TTemps64_UTC(~0), nullptr, TTemps64_UTC());
  DString esperado("paseo.rte\r\n");
  Leg_Info_Text(r.Waypoint(0).posicion, r.Waypoint(1).posicion, esperado);
  EXPECT_STREQ(tramo.c_str(), esperado.c_str());
  DString fuera;
  r.Hint_Elemento(fuera, TTemps64_UTC(~1), nullptr, TTemps64_UTC());
  EXPECT_STREQ(fuera.c_str(), todo.c_str()) << "no leg 1: the whole route";
}


TEST_F(Ruta, CommandListsOfTheFourContexts) {
  // Flattens the menu to one list of numbers so that it can be compared at a glance. The entries
  // of a submenu stand between -1 and -2, right after the command that opens it.
  auto lista = [](TRuta& r, int32_t contexto) {
    TVectorComandas menu;
    EXPECT_TRUE(r.SetMenuPopup(menu, contexto, -1));
    std::vector<int32_t> v;
    for (int32_t i = 0; i < menu.Count(); ++i) {
      v.push_back(menu[i].comanda);
      if (menu[i].submenu != nullptr) {
        v.push_back(-1);
        for (int32_t k = 0; k < menu[i].submenu->Count(); ++k) v.push_back((*menu[i].submenu)[k].comanda);
        v.push_back(-2);
      }
    }
    return v;
  };
  TRuta r(nullptr);
  Llena(r, 2);
  struct Caso {
    char const* nombre;
    int32_t contexto;
    bool solo_lectura, on_road;
    std::vector<int32_t> comandas;
  } const casos[] = {
      {"bar", 8, false, false, {851, 853}},
      {"bar, selected", 8 | 2, false, false, {851, 853}},
      {"tree", 64, false, false, {803, 408, 157, 853}},
      {"list", 1, false, false, {851, 860, 852, 850, 853}},
      {"list, selected", 1 | 2, false, false, {851, 860, 852, 853}},
      {"list, read-only", 1, true, false, {851, 852, 853}},
      {"list, on-road", 1, false, true, {851, 860, 852, 853}},
      {"menu", 0, false, false,
       {851, 860, 866, 852, 599, 598, 10, 865, 10, 850, 10, 855, -1, 855, -2, 854, -1, 854, 861, -2, 10, 853}},
      {"menu, selected", 2, false, false,
       {851, 860, 866, 852, 599, 598, 10, 865, 157, 10, 10, 855, -1, 855, -2, 854, -1, 854, 861, -2, 408, 10, 853}},
      {"menu, on-road", 0, false, true,
       {851, 860, 866, 852, 599, 598, 10, 865, 10, 10, 855, -1, 855, -2, 854, -1, 854, 861, -2, 10, 853}},
      {"menu, read-only", 0, true, false,
       {851, 860, 866, 852, 599, 598, 10, 865, 10, 10, 855, -1, 855, -2, 854, -1, 854, 861, -2, 10, 853}},
  };
  for (auto const& c : casos) {
    SCOPED_TRACE(c.nombre);
    if (c.solo_lectura) {
      r.flags |= TElementoGPS::kFlagSoloLectura;
    } else {
      r.flags &= ~TElementoGPS::kFlagSoloLectura;
    }
    // All cases use the same route, so each one has to set both states afresh. New road data or
    // null replaces what the case before left.
    r.Set_On_Road(c.on_road ? new TRutaOnRoad() : nullptr);
    EXPECT_EQ(lista(r, c.contexto), c.comandas);
  }
  r.flags &= ~TElementoGPS::kFlagSoloLectura;
  r.Set_On_Road(nullptr);
  for (int32_t contexto : {8, 8 | 2}) {
    TVectorComandas menu;
    r.SetMenuPopup(menu, contexto, -1);
    EXPECT_EQ(menu[0].inverso, (contexto & 2) != 0) << "checked while selected";
  }
}


// The test ground gives 100 times the longitude as height, so 1.55 reads 155. It counts its
// questions, which shows how often and for how many points the route asks.
TEST_F(Ruta, GroundHeightsForWaypointsLegsAndArrows) {
  TRuta r(nullptr);
  r.Add_Waypoint_At(Punto(1.5, 42.5), "A");
  r.Add_Waypoint_At(Punto(1.6, 42.5), "B");
  r.Set_Segment(Tramo({{1.5, 42.5}, {1.55, 42.5}, {1.6, 42.5}}), 0, false);
  auto* o = new TRutaOnRoad();
  o->Add_Point(1, 11, 8000.0f, 10.0f, 0, -1);
  o->Add_Point(2, -1, 0.0f, 1.0f, 0, -1);
  auto* flecha = new TPolilineaCoords();
  flecha->puntos.New_Item() = Punto(1.52, 42.5);
  flecha->puntos.New_Item() = Punto(1.53, 42.5);
  o->puntos[0].Set_Arrow(flecha);
  r.Set_On_Road(o);

  quorv_test::SueloPrueba suelo;
  r.ApoyaSuelo(suelo);
  EXPECT_EQ(suelo.preguntas, 2 + 3 + 2) << "each waypoint, leg point and arrow point once";
  EXPECT_EQ(r.Waypoint(0).posicion.altitud, 150.0f);
  EXPECT_EQ(r.Waypoint(0).polilinea->puntos[1].altitud, 155.0f);
  EXPECT_EQ(flecha->puntos[0].altitud, 152.0f + 2.0f);
  // Arrows are placed 2 m above the ground. The height is set from the ground each time and not
  // added to the old value, otherwise repeated runs would lift them further and further.
  EXPECT_EQ(flecha->puntos[1].altitud, 153.0f + 2.0f);
  r.ApoyaSuelo(suelo);
  EXPECT_EQ(suelo.preguntas, 7) << "not again within 3000 ms";
  for (int vuelta = 0; vuelta < 2; ++vuelta) {
    // Setting the time of the next run to now makes it due at once, without waiting 3 seconds. Two
    // more runs of 7 questions bring the count from 7 to 21.
    r.reintento_suelo = plat::TickCount();
    r.ApoyaSuelo(suelo);
  }
  EXPECT_EQ(suelo.preguntas, 21);
  EXPECT_EQ(flecha->puntos[0].altitud, 154.0f) << "the same height after three runs";

  // Nothing found, nothing pending: never again until the route changes.
  TRuta oeste(nullptr);
  oeste.Add_Waypoint_At(Punto(-1.0, 42.5, 33.0f), "W");
  suelo.preguntas = 0;
  oeste.ApoyaSuelo(suelo);
  EXPECT_EQ(suelo.preguntas, 1);
  EXPECT_EQ(oeste.Waypoint(0).posicion.altitud, 33.0f);
  // Zero means that no further run is planned. The waypoint keeps its own height of 33, and only a
  // modification makes the route ask again.
  EXPECT_EQ(oeste.reintento_suelo, 0u);
  oeste.ApoyaSuelo(suelo);
  EXPECT_EQ(suelo.preguntas, 1);
  oeste.TeModifique();
  oeste.ApoyaSuelo(suelo);
  EXPECT_EQ(suelo.preguntas, 2);

  // A height still loading leaves the altitude and brings the next run 3000 ms later.
  TRuta carga(nullptr);
  carga.Add_Waypoint_At(Punto(2.5, 42.5, 7.0f), "L");
  suelo.preguntas = 0;
  // From longitude 2.0 eastwards the ground now answers that the height is still loading, which
  // covers the waypoint at 2.5.
  suelo.pendiente_desde = 2.0;
  uint32_t const inicio = plat::TickCount();
  carga.ApoyaSuelo(suelo);
  EXPECT_EQ(carga.Waypoint(0).posicion.altitud, 7.0f);
  // Subtracting unsigned numbers gives the right wait even if the tick counter wraps round in
  // between. The upper limit leaves a minute of room for a slow machine.
  uint32_t const espera = carga.reintento_suelo - inicio;
  EXPECT_GE(espera, 3000u);
  EXPECT_LT(espera, 3000u + 60000u);
  suelo.pendiente_desde = 1e9;
  carga.reintento_suelo = plat::TickCount();
  carga.ApoyaSuelo(suelo);
  EXPECT_EQ(carga.Waypoint(0).posicion.altitud, 250.0f);

  // Arrows off: the waypoint list's behaviour, which leaves the arrows alone.
  TboolConfig flechas(false, "Mapa", "DrawOnRoadRouteArrows", nullptr, false);
  TAjustesRutas sin_flechas;
  sin_flechas.draw_on_road_arrows = &flechas;
  Bind_Route_Settings(&sin_flechas);
  // A height that the ground never gives, so that a run which touched the arrow would show.
  flecha->puntos[0].altitud = -1.0f;
  r.reintento_suelo = 1;
  suelo.preguntas = 0;
  r.ApoyaSuelo(suelo);
  // The settings live in a local variable, so they are unbound before the checks and before the
  // variable goes away.
  Bind_Route_Settings(nullptr);
  // Two waypoints and three leg points; the two arrow points are not asked for.
  EXPECT_EQ(suelo.preguntas, 5);
  EXPECT_EQ(flecha->puntos[0].altitud, -1.0f);
  EXPECT_EQ(r.reintento_suelo, 0u) << "the list's rule: done once everything is found";
}


// The index passed in is that of the clicked waypoint and comes back as that of the new one.
// Positions past the end are brought back to the end, and those before the start lead to 0. The
// answer is true only when the index, taken as given, lies after a waypoint or beyond the count;
// exactly the count gives false although the waypoint goes to the end.
TEST_F(Ruta, ClickEditAddsAWaypointAfterTheIndex) {
  TstringConfig simbolo(false, "Rutas", "Simbolo_WP_Ruta", nullptr, "Flag");
  TAjustesRutas ajustes;
  ajustes.simbolo_wp_ruta = &simbolo;
  Bind_Route_Settings(&ajustes);
  TRuta r(nullptr);
  DString mensaje;
  TPuntoCoord p = Punto(1.5, 42.5);
  struct Caso {
    double indice;
    int32_t numero_antes;
    double nuevo;
    bool respuesta;
  } const casos[] = {
      {5.0, 0, 0.0, false},   // none: -1, inserted at 0
      {0.0, 1, 1.0, true},    // after the first
      {9.0, 2, 2.0, true},    // past the end: after the last
      {3.0, 3, 3.0, false},   // exactly the count
      {0.0, 4, 1.0, true},
      {-1.0, 5, 0.0, false},  // before the first
  };
  for (auto const& c : casos) {
    SCOPED_TRACE(c.indice);
    // Each case adds one waypoint to the same route, so the cases only hold in this order.
    ASSERT_EQ(r.Numero(), c.numero_antes);
    TTemps64_UTC indice(c.indice);
    EXPECT_EQ(r.Click_Edit(p, indice, nullptr, mensaje, 0), c.respuesta);
    EXPECT_EQ(indice.segundos, c.nuevo);
    TBaliza const& b = r.Waypoint(static_cast<int32_t>(c.nuevo));
    EXPECT_TRUE(b.posicion.Same_Position(p));
    EXPECT_FALSE(b.nom.IsEmpty()) << "an automatic name";
    EXPECT_STREQ(b.simbolo.c_str(), "Flag");
  }
  Bind_Route_Settings(nullptr);
  TBaliza modelo;
  modelo.posicion = Punto(2.0, 43.0);
  modelo.simbolo = "Bridge";
  TTemps64_UTC indice(0.0);
  // With a model the waypoint is cloned from it, and the clicked position p is not used. The index
  // comes back as 1, which is why the next click lands at 2.
  r.Click_Edit(p, indice, &modelo, mensaje, 0);
  TBaliza const& clon = r.Waypoint(1);
  EXPECT_TRUE(clon.posicion.Same_Position(modelo.posicion)) << "a clone of the clicked waypoint";
  EXPECT_STREQ(clon.simbolo.c_str(), "Bridge");
  EXPECT_FALSE(clon.nom.IsEmpty());
  EXPECT_EQ(clon.GetPadre(), &r);
  modelo.nom = "Puente";
  r.Click_Edit(p, indice, &modelo, mensaje, 0);
  // The model's own name is kept; only a nameless one receives an automatic name.
  EXPECT_STREQ(r.Waypoint(2).nom.c_str(), "Puente");
}

// Points are addressed by waypoint and by position in its leg, where 0 is the waypoint and leg
// points count from 1, as in Split_Index. Thus (0, 1) is the first leg point with its 121 m.
TEST_F(Ruta, PointFieldsAndIconsThroughTheGlobalIndex) {
  TRuta r(nullptr);
  r.Add_Waypoint_At(Punto(1.5, 42.5, 120.0f), "A");
  r.Add_Waypoint_At(Punto(1.51, 42.5, 130.0f), "B");
  auto* t = Tramo({{1.5, 42.5}, {1.505, 42.5}});
  t->puntos[0].altitud = 121.0f;
  t->puntos[1].altitud = -9999.0f;
  r.Set_Segment(t, 0, false);
  TValCampo v;
  ASSERT_TRUE(r.Point_Field_Value(1305, 1, 0, v, false, true));
  EXPECT_STREQ(v.texto.c_str(), "B");
  ASSERT_TRUE(r.Point_Field_Value(6, 0, 1, v, false, true));
  EXPECT_NEAR(v.numero, 121.0, 1e-3);
  ASSERT_TRUE(r.Point_Field_Value(6, 0, 2, v, false, true));
  EXPECT_EQ(v.numero, 0.0) << "no altitude";
  EXPECT_FALSE(r.Point_Field_Value(1305, 0, 1, v, false, true)) << "leg points have only altitudes";
  EXPECT_FALSE(r.Point_Field_Value(6, 0, 9, v, false, true));
  int32_t bandera = 7;
  r.Point_Icon(0, 0, bandera);
  // The flag starts at 7 to show that the call really writes it.
  EXPECT_EQ(bandera, 0);
  EXPECT_EQ(r.Point_Icon(5, 0, bandera), nullptr);
}


// With road data the list of children keeps only waypoints that have a name, a symbol and a
// suitable tamanyo_simbolo. B lacks the name, C the symbol, and D, E and F fail on the values 0, 1
// and 2000, while 18 and 5 pass.
TEST_F(Ruta, ChildrenOfARouteWithAndWithoutRoadData) {
  TRuta r(nullptr);
  struct Fila {
    char const* nombre;
    char const* simbolo;
    int32_t palabra;
  } const filas[] = {
      // Only A and G are shown with on-road data.
      {"A", "Flag", 18}, {"", "Flag", 18}, {"C", "", 18}, {"D", "Flag", 0},
      {"E", "Flag", 1},  {"F", "Flag", 2000}, {"G", "Flag", 5},
  };
  for (auto const& f : filas) {
    TBaliza* b = r.Add_Waypoint_At(Punto(1.5, 42.5), f.nombre);
    b->simbolo = f.simbolo;
    b->tamanyo_simbolo = f.palabra;
  }
  VectorP<TElementoGPS> todos(0, 10, false);
  r.ObtenHijos(todos);
  EXPECT_EQ(todos.Count(), 7);
  r.Set_On_Road(new TRutaOnRoad());
  VectorP<TElementoGPS> algunos(0, 10, false);
  r.ObtenHijos(algunos);
  ASSERT_EQ(algunos.Count(), 2);
  EXPECT_EQ(&algunos[0], &r.Waypoint(0));
  EXPECT_EQ(&algunos[1], &r.Waypoint(6));
  // The count still covers all seven waypoints, although only two are listed. It must not be used
  // as the size of the list from ObtenHijos.
  EXPECT_EQ(r.TieneHijos(), 7);
}

}  // namespace

// The position comes from the polyline of the leg whose times enclose the moment asked for, at the
// same share of its length as of its time. A leg without a polyline or one lasting only 0.05 s
// gives no position, nor does a time outside the route.
TEST_F(Ruta, PositionAtTimeFollowsTheTimedLeg) {
  TRuta r(nullptr);
  TTrackTimeQuery vacia;
  EXPECT_FALSE(r.Position_At_Time(TTemps64_UTC(1000.0), vacia)) << "no waypoints";

  TBaliza& a = Agrega(r, Punto(1.5, 42.5, 100.0f), 1000.0);
  Agrega(r, Punto(1.51, 42.5, 200.0f), 1100.0);
  TBaliza& c = Agrega(r, Punto(1.52, 42.5), 1100.05);
  Agrega(r, Punto(1.53, 42.5), 1200.0);
  // Leg 0 goes north first, then east and down: its half-way point is not on the straight line.
  a.polilinea = new TPolilineaCoords(&a);
  a.polilinea->puntos.New_Item() = Punto(1.5, 42.5, 100.0f);
  a.polilinea->puntos.New_Item() = Punto(1.5, 42.51, 100.0f);
  a.polilinea->puntos.New_Item() = Punto(1.51, 42.51, 100.0f);
  a.polilinea->puntos.New_Item() = Punto(1.51, 42.5, 200.0f);
  a.polilinea->Update_Extent();
  // Leg 1 lasts 0.05 s and has no polyline; leg 2 has a straight one.
  c.polilinea = new TPolilineaCoords(&c);
  c.polilinea->puntos.New_Item() = Punto(1.52, 42.5);
  c.polilinea->puntos.New_Item() = Punto(1.53, 42.5);
  c.polilinea->Update_Extent();

  // Distance_Between and Point_At_Distance are asked right after this, so the running distances of
  // the leg are built first.
  a.polilinea->Build_Cumulative_Distances(0);
  double const largo = a.polilinea->Distance_Between(0, 3);
  TPuntoCoord esperado;
  float rumbo_esperado = 0;
  ASSERT_TRUE(a.polilinea->Point_At_Distance(largo / 2, esperado, rumbo_esperado, nullptr, nullptr));

  TTrackTimeQuery q;
  q.rumbo = 9.0f;
  // Only a non-null marker that is never followed. Together with the odd bearing and time it shows
  // that the query's old contents are reset.
  q.adjuntos = reinterpret_cast<TContenedor*>(&r);
  q.tiempo_desde_tramo = 5.0;
  ASSERT_TRUE(r.Position_At_Time(TTemps64_UTC(1050.0), q));
  EXPECT_EQ(q.dentro, 1);
  EXPECT_EQ(q.tras_final, 0);
  EXPECT_EQ(q.adjuntos, nullptr);
  EXPECT_EQ(q.tiempo_desde_tramo, 0.0);
  EXPECT_LT(q.posicion.Distance(esperado, 1), 0.01);
  // The leg goes about 1110 m north, 820 m east and 1110 m south. Half of it ends in the middle of
  // the eastward side, far from the straight line between the waypoints.
  EXPECT_LT(q.posicion.Distance(Punto(1.505, 42.51), 1), 1.0) << "half way is the middle of the top side";
  // The leg lasts from 1000 to 1100 s, so the speed is its full length divided by 100.
  EXPECT_NEAR(q.velocidad, largo / 100.0, 1e-3);
  // Heading east along the top side: angle 0 from east, bearing pi/2 when asked as a bearing.
  EXPECT_NEAR(q.rumbo, 0.0, 0.02);
  TTrackTimeQuery girada;
  girada.peticion = TTrackTimeQuery::kRumboGirado;
  ASSERT_TRUE(r.Position_At_Time(TTemps64_UTC(1050.0), girada));
  EXPECT_NEAR(girada.rumbo, kPi / 2, 0.02);

  struct Caso {
    double t;
    bool hay;
    char const* por_que;
  };
  for (Caso const& k : std::vector<Caso>{
           {999.9, false, "before the first time"},
           {1200.1, false, "after the last time"},
           {1000.0, true, "at the first waypoint"},
           {1100.02, false, "a leg of 0.05 s"},
           {1150.0, true, "the straight polyline of leg 2"},
       }) {
    TTrackTimeQuery e;
    EXPECT_EQ(r.Position_At_Time(TTemps64_UTC(k.t), e), k.hay) << k.por_que;
    EXPECT_EQ(e.dentro, k.hay ? 1 : 0) << k.por_que;
  }
  TTrackTimeQuery inicio;
  ASSERT_TRUE(r.Position_At_Time(TTemps64_UTC(1000.0), inicio));
  EXPECT_LT(inicio.posicion.Distance(Punto(1.5, 42.5), 1), 0.01);
  EXPECT_NEAR(inicio.altitud, 100.0f, 0.01);

  // Without a polyline on the timed leg there is no position.
  TRuta recta(nullptr);
  Agrega(recta, Punto(1.5, 42.5), 1000.0);
  Agrega(recta, Punto(1.51, 42.5), 1100.0);
  TTrackTimeQuery sin;
  EXPECT_FALSE(recta.Position_At_Time(TTemps64_UTC(1050.0), sin));

  // Timed from the on-road data, a two-waypoint route with a leg answers its positions.
  TRuta dos(nullptr);
  TBaliza& d0 = Agrega(dos, Punto(1.5, 42.5), 0.0);
  Agrega(dos, Punto(1.51, 42.5), 0.0);
  d0.polilinea = new TPolilineaCoords(&d0);
  d0.polilinea->puntos.New_Item() = Punto(1.5, 42.5);
  d0.polilinea->puntos.New_Item() = Punto(1.51, 42.5);
  d0.polilinea->Update_Extent();
  auto* o = new TRutaOnRoad();
  o->Add_Point(1, 11, 820.0f, 82.0f, 0, -1);
  dos.Set_On_Road(o);
  // Has to follow Set_On_Road, since it reads the entries. The leg of 820 m at 82 m/s takes 10 s,
  // so both zero times become 5000 and 5010, and the moment asked for below is 5 s in, half way
  // along the leg.
  dos.Set_Times_From_Road_Data(TTempsUTC(TTemps64_UTC(5000.0)));
  TTrackTimeQuery m;
  ASSERT_TRUE(dos.Position_At_Time(TTemps64_UTC(5000.0 + o->Point(0)->tiempo / 2), m));
  EXPECT_LT(m.posicion.Distance(Punto(1.505, 42.5), 1), 1.0);
}
