// The follow-up passes of route detailing on routes laid out by hand: roundabout exits numbered, and
// junctions settled by the turn between the stretches around them.

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/elements/baliza.h"
#include "engine/geo/polilinea_coords.h"
#include "engine/navigation/detailing_passes.h"
#include "engine/navigation/routing_engine.h"
#include "engine/navigation/routing_params.h"
#include "engine/tracks/ruta.h"

namespace {

// Checks two detailing passes on small routes built by hand, comparing the manoeuvre codes left
// afterwards with the expected ones. Tables give the points and codes, Construye turns them into a
// route with a shape for each stretch, a pass edits that route in place, and Codigos reads the
// result back. The passes need the whole route first: junctions are judged by the turn between
// shapes, so codes alone would not do.
struct TPunto {
  // Metres east and north of (1.5, 42.5).
  double x, y;
  int32_t codigo;
};

// Flat conversion with fixed metres per degree, close enough for the few hundred metres used here:
// 100 m north adds about 0.0009 degrees of latitude.
TPuntoCoord En(double x, double y) {
  TPuntoCoord p;
  p.Set_Grados(TPuntoGrados(1.5 + x / 82000.0, 42.5 + y / 111132.0));
  return p;
}

// Waypoints at the points with their codes, each stretch the straight road to the next one.
void Construye(TRuta& ruta, std::vector<TPunto> const& puntos) {
  for (TPunto const& p : puntos) {
    auto* b = new TBaliza(&ruta);
    b->posicion = En(p.x, p.y);
    Set_Manoeuvre_Code(*b, p.codigo);
    // ASSERT_GE needs a function returning void, and a failure leaves only Construye; the calling
    // test carries on.
    ASSERT_GE(ruta.Insert_Waypoint(b, -1, false), 0);
  }
  // Stretch i belongs to the waypoint it leaves, so the last waypoint gets none.
  for (size_t i = 0; i + 1 < puntos.size(); ++i) {
    auto* tramo = new TPolilineaCoords();
    // Both ends are included, giving eleven points whose first and last fall on the waypoints; the
    // end-to-end check on the joined shapes relies on this.
    for (int k = 0; k <= 10; ++k) {
      double const t = k / 10.0;
      tramo->puntos.New_Item() = En(puntos[i].x + t * (puntos[i + 1].x - puntos[i].x), puntos[i].y + t * (puntos[i + 1].y - puntos[i].y));
    }
    ruta.Set_Segment(tramo, static_cast<int32_t>(i), false);
  }
}

std::vector<int32_t> Codigos(TRuta const& ruta) {
  std::vector<int32_t> v;
  for (int32_t i = 0; i < ruta.Numero(); ++i) v.push_back(Manoeuvre_Code(ruta.Waypoint(i)));
  return v;
}

// A straight road north, 100 m between waypoints.
std::vector<TPunto> Recta(std::vector<int32_t> const& codigos) {
  std::vector<TPunto> v;
  for (size_t i = 0; i < codigos.size(); ++i) v.push_back({0.0, 100.0 * static_cast<double>(i), codigos[i]});
  return v;
}

TEST(DetailingPasses, RoundaboutExitsNumbered) {
  struct Caso {
    char const* que;
    std::vector<int32_t> codigos;
    int32_t ultimo;
    std::vector<int32_t> esperados;
  };
  // The entry's code becomes 504 plus the exit number after a 501, and 550 plus it after a 550.
  // Two 502 and the 504 make exit three, hence 507; one 502 and the 504 make 552, the 403 between
  // them not counting. Eight is the highest number written. With the range ending at index 3, only
  // the two 502 count, giving 506.
  std::vector<Caso> const casos = {
      {"two exits passed, left at the third", {401, 501, 502, 502, 504, 402}, 5, {401, 507, 502, 502, 504, 402}},
      {"clockwise, a one-way road in passed over", {401, 550, 502, 403, 504, 402}, 5, {401, 552, 502, 403, 504, 402}},
      {"nine exits keep the entry's code",
       {401, 501, 502, 502, 502, 502, 502, 502, 502, 502, 504, 402},
       11,
       {401, 501, 502, 502, 502, 502, 502, 502, 502, 502, 504, 402}},
      {"eight exits", {401, 550, 502, 502, 502, 502, 502, 502, 502, 504, 402}, 10,
       {401, 558, 502, 502, 502, 502, 502, 502, 502, 504, 402}},
      {"no exit after the entry", {401, 501, 201, 504, 402}, 4, {401, 501, 201, 504, 402}},
      {"counted up to the last stretch", {401, 501, 502, 502, 504, 402}, 3, {401, 506, 502, 502, 504, 402}},
  };
  TRoutingEngine motor(nullptr);
  TRoutingParams p(motor, true, 7);
  for (Caso const& c : casos) {
    SCOPED_TRACE(c.que);
    TRuta ruta(nullptr);
    Construye(ruta, Recta(c.codigos));
    Number_Roundabout_Exits(p, ruta, 0, c.ultimo);
    EXPECT_EQ(Codigos(ruta), c.esperados);
  }
}

TEST(DetailingPasses, JunctionsSettled) {
  // 100 m north to waypoint 1, which turns right by the degrees (negative: to the left) onto a
  // straight road with waypoints at the distances after it.
  struct TSiguiente {
    // Measured from the previous waypoint, as giro adds it to a running position: 50 then 100
    // stand 50 m and 150 m past the junction.
    double metros;
    int32_t codigo;
  };
  auto giro = [](double grados, int32_t codigo, std::vector<TSiguiente> const& resto) {
    double const r = grados * M_PI / 180.0;
    std::vector<TPunto> v = {{0, 0, 401}, {0, 100, codigo}};
    double x = 0, y = 100;
    for (TSiguiente const& p : resto) {
      // The angle runs clockwise from north, so sine gives east and cosine north: 60 degrees and
      // 100 m move about 86.6 m east and 50 m north.
      x += p.metros * std::sin(r);
      y += p.metros * std::cos(r);
      v.push_back({x, y, p.codigo});
    }
    return v;
  };
  struct Caso {
    char const* que;
    std::vector<TPunto> puntos;
    std::vector<int32_t> esperados;
  };
  std::vector<Caso> const casos = {
      {"a 2000 that turns by 25 degrees goes", giro(25, 2000, {{100, 402}}), {401, 402}},
      {"a 2000 that turns right by 60 degrees is a right turn", giro(60, 2000, {{100, 402}}), {401, 201, 402}},
      {"the same to the left", giro(-60, 2000, {{100, 402}}), {401, 302, 402}},
      {"a marked 2000 close before a roundabout goes", giro(60, 102000, {{20, 507}, {100, 402}}), {401, 507, 402}},
      {"a marked 2000 farther before a roundabout turns", giro(60, 102000, {{50, 507}, {100, 402}}), {401, 201, 507, 402}},
      {"a dropped marked 2000 takes its closing waypoint", giro(20, 102000, {{50, 101601}, {100, 402}}), {401, 402}},
      {"a turned marked 2000 keeps its closing waypoint", giro(60, 102000, {{50, 101601}, {100, 402}}),
       {401, 201, 101601, 402}},
      {"codes without a manoeuvre go, the arrival stays", Recta({401, 0, 502, 403, 1600, 1601, 1602, 201, 0}),
       {401, 201, 0}},
  };
  TRoutingEngine motor(nullptr);
  TRoutingParams p(motor, true, 7);
  for (Caso const& c : casos) {
    SCOPED_TRACE(c.que);
    TRuta ruta(nullptr);
    Construye(ruta, c.puntos);
    int32_t ultimo = ruta.Numero() - 1;
    int32_t const antes = ruta.Numero();
    // Lowers ultimo by the number of waypoints removed, so it still names the same last waypoint:
    // in the final case nine become three and ultimo goes from 8 to 2.
    Settle_Junctions(p, ruta, 0, ultimo);
    EXPECT_EQ(Codigos(ruta), c.esperados);
    EXPECT_EQ(ultimo, ruta.Numero() - 1);
    EXPECT_EQ(antes - ruta.Numero(), antes - 1 - ultimo);
    // Every removed waypoint's stretch joined the one before: the shapes still run end to end.
    for (int32_t i = 0; i + 1 < ruta.Numero(); ++i) {
      TPolilineaCoords const* t = ruta.Waypoint(i).polilinea;
      ASSERT_NE(t, nullptr);
      EXPECT_LT(t->puntos[0].Distance(ruta.Waypoint(i).posicion, 1), 0.5);
      // Had a removed waypoint's stretch been lost, the shape would stop at the old junction, well
      // short of the next remaining waypoint.
      EXPECT_LT(t->puntos[t->puntos.Count() - 1].Distance(ruta.Waypoint(i + 1).posicion, 1), 0.5);
    }
  }
}

// Only the range given is settled, and the first waypoint is never looked at.
TEST(DetailingPasses, SettlingKeepsToTheRange) {
  TRoutingEngine motor(nullptr);
  TRoutingParams p(motor, true, 7);
  TRuta ruta(nullptr);
  Construye(ruta, Recta({0, 0, 0, 0, 0, 402}));
  int32_t ultimo = 3;
  // Waypoint 2 opens the range and stays, 3 goes, and 4 lies beyond it, so five waypoints remain
  // and ultimo drops to 2.
  Settle_Junctions(p, ruta, 2, ultimo);
  // The extra parentheses keep the macro from splitting the braced list at its commas.
  EXPECT_EQ(Codigos(ruta), (std::vector<int32_t>{0, 0, 0, 0, 402}));
  EXPECT_EQ(ultimo, 2);
  ultimo = ruta.Numero() - 1;
  Settle_Junctions(p, ruta, 0, ultimo);
  EXPECT_EQ(Codigos(ruta), (std::vector<int32_t>{0, 402}));
}

}  // namespace
