/*
 * Tests TRutaOnRoad, the list of points of a route calculated over roads, and its point type
 * TPuntRutaOnRoad. The points live either in one packed block or in a table of separately stored
 * points that may have empty slots, and edits move the list between the two forms. The tests
 * therefore check node order, link data and owned arrows after merges, removals, swaps, reversals
 * and shrinks. Node numbers double as labels: an arrow's position is computed from its node, so a
 * mismatched arrow is noticed.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "engine/geo/polilinea_coords.h"
#include "engine/tracks/ruta_on_road.h"
#include "tests/geo/entorno_geo.h"

namespace {

using geo_test::Punto;

class RutaOnRoad : public geo_test::ConDatums {
 protected:
  // An arrow that names its point: its first vertex is at longitude `nodo` / 100.
  static TPolilineaCoords* Flecha(int32_t nodo) {
    // The arrow is allocated here and passes to the point through Set_Arrow; the helpers never
    // delete it.
    auto* f = new TPolilineaCoords();
    f->puntos.New_Item() = Punto(nodo / 100.0, 42.0);
    f->puntos.New_Item() = Punto(nodo / 100.0, 42.001);
    f->Update_Extent();
    return f;
  }
  // Rebuilds the position from the point's own node: node 3 must have its arrow at longitude 0.03.
  // An arrow left on the wrong point fails here although it is a valid one.
  static bool Flecha_De(TPuntRutaOnRoad const& p) {
    return p.flecha != nullptr && p.flecha->puntos.Count() == 2 &&
           p.flecha->puntos[0].Same_Position(Punto(p.nodo / 100.0, 42.0));
  }
  // Points of nodes 1..n, 100 m each at 10 m/s.
  static void Llena(TRutaOnRoad& o, int32_t n, bool con_flechas) {
    for (int32_t k = 1; k <= n; ++k) {
      o.Add_Point(k, 100 + k, 100.0f, 10.0f, static_cast<uint8_t>(k), -1);
      if (con_flechas) o.puntos[o.Count() - 1].Set_Arrow(Flecha(k));
    }
  }
  // An empty slot is shown as 0, which cannot be confused with a point because the nodes in these
  // tests start at 1.
  static std::vector<int32_t> Nodos(TRutaOnRoad const& o) {
    std::vector<int32_t> v;
    for (int32_t i = 0; i < o.Count(); ++i) v.push_back(o.Exists(i) ? o.puntos[i].nodo : 0);
    return v;
  }
};

TEST_F(RutaOnRoad, ConstructionDefaults) {
  TRutaOnRoad o;
  EXPECT_EQ(o.Count(), 0);
  EXPECT_EQ(o.Detailed_Up_To, 0);
  EXPECT_EQ(o.Last_Drawn, -1);
  EXPECT_EQ(o.Reservado, -1.0);
  EXPECT_EQ(o.Total_Time(), 0.0);
  // The size of a route with no points; points and table slots add to it, as the shrink test works
  // out.
  EXPECT_EQ(o.Memory_Size(), 96);
  TPuntRutaOnRoad p;
  EXPECT_EQ(p.nodo_previo, -1);
  EXPECT_EQ(p.carretera_previa, TPuntRutaOnRoad::kSinDetallar);
  EXPECT_EQ(p.flecha, nullptr);
  EXPECT_EQ(p.flag, 1);
}

// The road a point is arrived by goes with the point wherever the storage moves it; a merge keeps the
// first point's, since its node is still the one arrived at.
TEST_F(RutaOnRoad, TheRoadArrivedByGoesWithThePoint) {
  TRutaOnRoad o;
  for (int32_t k = 0; k < 4; ++k) {
    o.Add_Point(k + 1, 10 + k, 100.0f, 10.0f, 0, -1);
    o.puntos[k].carretera_previa = 20 + k;
  }
  // Shows an empty slot as -9, a value none of the points uses.
  auto previas = [&o]() {
    std::vector<int32_t> v;
    for (int32_t k = 0; k < o.Count(); ++k) v.push_back(o.Exists(k) ? o.puntos[k].carretera_previa : -9);
    return v;
  };
  // Removing a point moves the list to the table form, and Shrink(true) packs it again, so the
  // field has to survive both moves.
  o.Remove_Point(3, true, true);
  o.Shrink(true);
  EXPECT_EQ(previas(), (std::vector<int32_t>{20, 21, 22}));
  ASSERT_TRUE(o.Merge_Points(0, 1));
  // The merged point keeps 20, from the first point; the 21 of the second disappears.
  EXPECT_EQ(previas(), (std::vector<int32_t>{20, 22}));
  ASSERT_TRUE(o.Swap_Points(0, 1));
  EXPECT_EQ(previas(), (std::vector<int32_t>{22, 20}));
  TPuntRutaOnRoad copia(o.puntos[0]);
  TPuntRutaOnRoad movido;
  // Moving hands over the arrow, but plain values such as this one stay readable in the source.
  movido.Move_From(copia);
  TPuntRutaOnRoad asignado;
  asignado = movido;
  EXPECT_EQ(copia.carretera_previa, 22);
  EXPECT_EQ(movido.carretera_previa, 22);
  EXPECT_EQ(asignado.carretera_previa, 22);
}

TEST_F(RutaOnRoad, AddPointRaisesSlowSpeedsAndFlagsFastOnes) {
  // Speeds under 1, zero, negative or NaN are stored as 1, which also keeps the time, length /
  // speed, finite. 200 m at 25 gives 8 s. The fast flag is off at 20 and on at 25 and 30, even for
  // a length of 0.
  struct Caso {
    float longitud, velocidad;
    float velocidad_guardada, tiempo;
    uint8_t rapido;
  } const casos[] = {
      {100.0f, 0.5f, 1.0f, 100.0f, 0},
      {100.0f, 0.0f, 1.0f, 100.0f, 0},
      {100.0f, -3.0f, 1.0f, 100.0f, 0},
      {50.0f, std::numeric_limits<float>::quiet_NaN(), 1.0f, 50.0f, 0},
      {100.0f, 20.0f, 20.0f, 5.0f, 0},
      {200.0f, 25.0f, 25.0f, 8.0f, 1},
      {0.0f, 30.0f, 30.0f, 0.0f, 1},
  };
  for (auto const& c : casos) {
    TRutaOnRoad o;
    o.Add_Point(7, 8, c.longitud, c.velocidad, 3, 11);
    ASSERT_EQ(o.Count(), 1);
    TPuntRutaOnRoad const& p = o.puntos[0];
    SCOPED_TRACE(c.velocidad);
    EXPECT_EQ(p.nodo, 7);
    EXPECT_EQ(p.nodo_previo, -1) << "the spare is not the neighbour's node";
    EXPECT_EQ(p.carretera, 8);
    EXPECT_FLOAT_EQ(p.longitud, c.longitud);
    EXPECT_FLOAT_EQ(p.velocidad, c.velocidad_guardada);
    EXPECT_FLOAT_EQ(p.tiempo, c.tiempo);
    EXPECT_EQ(p.nivel, 3);
    EXPECT_EQ(p.extra, 11);
    EXPECT_EQ(p.rapido, c.rapido);
    EXPECT_EQ(p.flag, 1);
  }
  // Even with a neighbour before it, a new point's previous node stays -1.
  TRutaOnRoad dos;
  dos.Add_Point(1, 2, 10.0f, 1.0f, 0, -1);
  dos.Add_Point(3, 4, 10.0f, 1.0f, 0, -1);
  EXPECT_EQ(dos.puntos[1].nodo_previo, -1);
}

TEST_F(RutaOnRoad, ShiftLinksGivesTravelOrderWithTheLeavingLink) {
  // As the search appends: the goal first, each point with the link that arrives at it, the start last.
  TRutaOnRoad o;
  o.Add_Point(4, 34, 300.0f, 30.0f, 2, 40);  // 3 -> 4
  o.Add_Point(3, 23, 200.0f, 10.0f, 1, 30);  // 2 -> 3
  o.Add_Point(2, 12, 100.0f, 5.0f, 3, 20);   // 1 -> 2
  o.Add_Point(1, -1, 0.0f, 1.0f, 0, 10);     // the start
  // Reverses the list and moves each link back one point, from the point it arrives at to the one
  // it leaves. Node 4 came with road 34, which now belongs to node 3.
  o.Shift_Links();
  ASSERT_EQ(Nodos(o), (std::vector<int32_t>{1, 2, 3, 4}));
  // Road, length, speed, time, class, extra value and fast flag must travel together, so each row
  // differs from the others in several fields.
  struct Esperado {
    int32_t carretera;
    float longitud, velocidad, tiempo;
    uint8_t nivel;
    int32_t extra;
    uint8_t rapido;
  } const esperado[] = {
      {12, 100.0f, 5.0f, 20.0f, 3, 20, 0},
      {23, 200.0f, 10.0f, 20.0f, 1, 30, 0},
      {34, 300.0f, 30.0f, 10.0f, 2, 40, 1},
  };
  for (int32_t i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    TPuntRutaOnRoad const& p = o.puntos[i];
    EXPECT_EQ(p.carretera, esperado[i].carretera);
    EXPECT_FLOAT_EQ(p.longitud, esperado[i].longitud);
    EXPECT_FLOAT_EQ(p.velocidad, esperado[i].velocidad);
    EXPECT_FLOAT_EQ(p.tiempo, esperado[i].tiempo);
    EXPECT_EQ(p.nivel, esperado[i].nivel);
    EXPECT_EQ(p.extra, esperado[i].extra);
    EXPECT_EQ(p.rapido, esperado[i].rapido);
  }
  // The goal has no link leaving it, so its road is -1 and its length 0. The total is 20 + 20 + 10
  // = 50 s.
  EXPECT_EQ(o.puntos[3].carretera, -1);
  EXPECT_EQ(o.puntos[3].longitud, 0.0f);
  EXPECT_DOUBLE_EQ(o.Total_Time(), 50.0) << "the last point takes no time";

  // A single point is both start and goal: its link is cleared and its node kept.
  TRutaOnRoad uno;
  uno.Add_Point(9, 99, 250.0f, 5.0f, 1, -1);
  uno.Shift_Links();
  ASSERT_EQ(uno.Count(), 1);
  EXPECT_EQ(uno.puntos[0].nodo, 9);
  EXPECT_EQ(uno.puntos[0].carretera, -1);
  EXPECT_EQ(uno.puntos[0].longitud, 0.0f);
  TRutaOnRoad vacio;
  vacio.Shift_Links();
  EXPECT_EQ(vacio.Count(), 0);
}

TEST_F(RutaOnRoad, MergePointsAddsLengthsAndTimes) {
  TRutaOnRoad o;
  o.Add_Point(1, 11, 100.0f, 10.0f, 2, -1);  // 10 s
  o.Add_Point(2, 12, 300.0f, 15.0f, 5, -1);  // 20 s
  o.Add_Point(3, 13, 50.0f, 25.0f, 1, -1);   // fast
  // Refused merges, with points that are not neighbours or an index outside the list, must leave
  // the count at 3.
  EXPECT_FALSE(o.Merge_Points(0, 2)) << "only neighbours";
  EXPECT_FALSE(o.Merge_Points(2, 3));
  EXPECT_FALSE(o.Merge_Points(-1, 0));
  EXPECT_EQ(o.Count(), 3);
  ASSERT_TRUE(o.Merge_Points(0, 1));
  ASSERT_EQ(Nodos(o), (std::vector<int32_t>{1, 3}));
  TPuntRutaOnRoad const& p = o.puntos[0];
  // 100 + 300 m and 10 + 20 s. The speed is worked out again as 400 / 30 = 13.33, not averaged
  // from 10 and 15, and the road stays that of the first point.
  EXPECT_FLOAT_EQ(p.longitud, 400.0f);
  EXPECT_FLOAT_EQ(p.tiempo, 30.0f);
  EXPECT_NEAR(p.velocidad, 13.333333f, 1e-4);
  EXPECT_EQ(p.nivel, 5);
  EXPECT_EQ(p.carretera, 11);
  EXPECT_EQ(p.rapido, 0);
  ASSERT_TRUE(o.Merge_Points(0, 1));
  EXPECT_EQ(o.puntos[0].rapido, 1) << "the fast flag of the second point";
  EXPECT_EQ(o.puntos[0].nivel, 5) << "the larger class";

  TRutaOnRoad cero;
  // Two points without length add up to no time, and 0 / 0 would give NaN, so the first speed is
  // kept.
  cero.Add_Point(1, 11, 0.0f, 7.0f, 0, -1);
  cero.Add_Point(2, 12, 0.0f, 9.0f, 0, -1);
  ASSERT_TRUE(cero.Merge_Points(0, 1));
  EXPECT_FLOAT_EQ(cero.puntos[0].velocidad, 7.0f) << "no time: the speed stays";
}

TEST_F(RutaOnRoad, RemovePointClosesTheGapOrLeavesASlot) {
  TRutaOnRoad o;
  Llena(o, 5, false);
  o.Compact();
  ASSERT_TRUE(o.puntos.Packed());
  // The second argument chooses between closing the gap and leaving an empty slot, the third
  // whether the point is deleted. A packed block cannot have a hole or release a single point, so
  // the list is unpacked first.
  EXPECT_EQ(o.Remove_Point(1, true, true), nullptr);
  EXPECT_FALSE(o.puntos.Packed());
  EXPECT_EQ(Nodos(o), (std::vector<int32_t>{1, 3, 4, 5}));
  EXPECT_EQ(o.Remove_Point(1, false, true), nullptr);
  // The slot stays in the count, so the later points keep their indexes.
  EXPECT_EQ(Nodos(o), (std::vector<int32_t>{1, 0, 4, 5}));
  EXPECT_FALSE(o.Exists(1));
  EXPECT_EQ(o.Point(1), nullptr);
  // The last slot empties: the empty slots before it go with it.
  o.Remove_Point(2, false, true);
  o.Remove_Point(3, false, true);
  // The list went from 1, 0, 4, 5 to 1, 0, 0, 5, and emptying the last slot cut it back to the one
  // live point.
  EXPECT_EQ(Nodos(o), (std::vector<int32_t>{1}));
  EXPECT_EQ(o.Remove_Point(7, true, true), nullptr);
  EXPECT_EQ(o.Remove_Point(-1, true, true), nullptr);
  EXPECT_EQ(o.Count(), 1);

  TRutaOnRoad q;
  Llena(q, 2, true);
  // With the third argument false the point is returned with its arrow, and the caller has to
  // delete it.
  TPuntRutaOnRoad* suelto = q.Remove_Point(0, true, false);
  ASSERT_NE(suelto, nullptr) << "a point not deleted is the caller's";
  EXPECT_EQ(suelto->nodo, 1);
  EXPECT_TRUE(Flecha_De(*suelto));
  delete suelto;
  EXPECT_EQ(Nodos(q), (std::vector<int32_t>{2}));
}

TEST_F(RutaOnRoad, ShrinkPackedAndUnpackedAndMemorySize) {
  TRutaOnRoad o;
  Llena(o, 3, false);
  ASSERT_FALSE(o.puntos.Packed());
  int32_t const slots = o.puntos.Capacity();
  ASSERT_GT(slots, 3);
  // The table form costs 4 bytes per slot on top of 44 per point, counting spare slots too. The
  // packed form has no table: 96 + 44 * 3 = 228.
  EXPECT_EQ(o.Memory_Size(), 96 + 44 * 3 + 4 * slots);
  o.Shrink(true);
  EXPECT_TRUE(o.puntos.Packed());
  EXPECT_EQ(o.puntos.Capacity(), 3);
  EXPECT_EQ(o.Memory_Size(), 228);
  EXPECT_EQ(Nodos(o), (std::vector<int32_t>{1, 2, 3}));
  o.Shrink(true);
  EXPECT_EQ(o.Memory_Size(), 228) << "nothing to shrink";

  TRutaOnRoad t;
  Llena(t, 6, false);
  // Nodes 3 and 5 leave empty slots, so Count still says 6 for four points.
  t.Remove_Point(2, false, true);
  t.Remove_Point(4, false, true);
  ASSERT_EQ(t.Count(), 6);
  // Shrink(false) closes the gaps but keeps the table form; Shrink(true) below also packs the
  // points.
  t.Shrink(false);
  EXPECT_FALSE(t.puntos.Packed());
  EXPECT_EQ(Nodos(t), (std::vector<int32_t>{1, 2, 4, 6})) << "no empty slot left";
  EXPECT_LT(t.puntos.Capacity(), 1000);
  EXPECT_EQ(t.Memory_Size(), 96 + 44 * 4 + 4 * t.puntos.Capacity());
  t.Shrink(true);
  EXPECT_TRUE(t.puntos.Packed());
  EXPECT_EQ(Nodos(t), (std::vector<int32_t>{1, 2, 4, 6}));
  EXPECT_EQ(t.Memory_Size(), 96 + 44 * 4);

  TRutaOnRoad huecos;
  Llena(huecos, 2, false);
  // Every slot ends up empty, and shrinking a list with no live point must give a count of 0.
  huecos.Remove_Point(0, false, true);
  huecos.puntos.Grow_Table(1, 5);  // a trailing empty slot
  huecos.Remove_Point(1, false, true);
  huecos.Shrink(true);
  EXPECT_EQ(huecos.Count(), 0);
}

TEST_F(RutaOnRoad, SwapAndReverseKeepEmptySlotsInPlace) {
  TRutaOnRoad o;
  Llena(o, 4, false);
  o.Compact();
  EXPECT_TRUE(o.Swap_Points(0, 3));
  EXPECT_EQ(Nodos(o), (std::vector<int32_t>{4, 2, 3, 1}));
  EXPECT_FALSE(o.Swap_Points(0, 4));
  // Reversing a packed block keeps it packed: 4, 2, 3, 1 becomes 1, 3, 2, 4.
  o.Reverse();
  EXPECT_TRUE(o.puntos.Packed());
  EXPECT_EQ(Nodos(o), (std::vector<int32_t>{1, 3, 2, 4}));

  o.Remove_Point(1, false, true);
  EXPECT_FALSE(o.Swap_Points(1, 2)) << "an empty slot";
  // The empty slot is mirrored along with the points: 1, 0, 2, 4 becomes 4, 2, 0, 1.
  o.Reverse();
  EXPECT_EQ(Nodos(o), (std::vector<int32_t>{4, 2, 0, 1}));
}

TEST_F(RutaOnRoad, ArrowsSurviveEveryStorageChange) {
  TRutaOnRoad o;
  Llena(o, 5, true);
  o.Compact();
  ASSERT_TRUE(o.puntos.Packed());
  // Run after each step, with the step's name in the message, so a failure shows which change lost
  // or mixed up an arrow.
  auto todas = [&](char const* paso) {
    for (int32_t i = 0; i < o.Count(); ++i) {
      if (!o.Exists(i)) continue;
      EXPECT_TRUE(Flecha_De(o.puntos[i])) << paso << " point " << i;
    }
  };
  todas("packed");
  o.Remove_Point(1, true, true);
  EXPECT_FALSE(o.puntos.Packed());
  todas("unpacked by Remove_Point");
  o.Remove_Point(2, false, true);
  // The nodes are 1, 3, 0, 5 before this call and 5, 0, 3, 1 after it; shrinking then removes the
  // slot.
  o.Reverse();
  todas("reversed table");
  o.Shrink(true);
  ASSERT_TRUE(o.puntos.Packed());
  EXPECT_EQ(Nodos(o), (std::vector<int32_t>{5, 3, 1}));
  todas("shrunk back to packed");
  o.Reverse();
  todas("reversed block");
  // Nodes 1 and 3 become one point that keeps node 1 and must keep the arrow of node 1 as well.
  ASSERT_TRUE(o.Merge_Points(0, 1));
  todas("merged");
  TPuntRutaOnRoad copia(o.puntos[0]);
  EXPECT_NE(copia.flecha, o.puntos[0].flecha) << "a copy owns its own arrow";
  EXPECT_TRUE(Flecha_De(copia));
  TPuntRutaOnRoad movido;
  // The target already owns an arrow, which Move_From has to free before taking the new one.
  movido.Set_Arrow(Flecha(77));
  movido.Move_From(copia);
  EXPECT_EQ(copia.flecha, nullptr);
  EXPECT_TRUE(Flecha_De(movido));
  copia = movido;
  EXPECT_TRUE(Flecha_De(copia));
  o.Clear_Points();
  EXPECT_EQ(o.Count(), 0);
  // Filled again after clearing, so the destructor has points with arrows to free.
  Llena(o, 3, true);
  // The rest goes with the destructor; ASan reports any leak or second free.
}

TEST_F(RutaOnRoad, FieldsAsValueAndText) {
  TRutaOnRoad o;
  o.Add_Point(1, 11, 1000.0f, 1.0f, 0, -1);    // 1000 s
  o.Add_Point(2, 12, 2725.5f, 1.0f, 0, -1);    // 2725.5 s
  EXPECT_DOUBLE_EQ(o.Total_Time(), 3725.5);
  // Each of the eight times gets its own value, so a field that reads the wrong entry shows. Field
  // 1209, for example, expects 62.25, which is entry 2.
  for (int32_t k = 0; k < 8; ++k) o.Tiempos[k] = 60.0f + k + 0.25f;
  o.Intentos = 4;
  o.Mas_Pasadas = 1;
  o.Max_Ramas = 812;
  o.Nodos_Visitados = 20345;
  o.Penalizacion = -3;
  struct Caso {
    TEnumCampo campo;
    int32_t tipo;
    double numero;
    char const* texto;
  } const casos[] = {
      {108, TValCampo::kNumero, 3725.5, "01:02:05"},
      {1209, TValCampo::kNumero, 62.25, "01:02.250"},
      {1210, TValCampo::kNumero, 61.25, "01:01.250"},
      {1211, TValCampo::kNumero, 60.25, "01:00.250"},
      {1214, TValCampo::kNumero, 64.25, "01:04.250"},
      {1215, TValCampo::kNumero, 63.25, "01:03.250"},
      {1216, TValCampo::kNumero, 65.25, "01:05.250"},
      {1217, TValCampo::kNumero, 67.25, "01:07.250"},
      {1218, TValCampo::kNumero, 66.25, "01:06.250"},
      {1212, TValCampo::kTexto, 0, "4"},
      {1213, TValCampo::kTexto, 0, "1"},
      {1219, TValCampo::kTexto, 0, "-3"},
      {1220, TValCampo::kTexto, 0, "812"},
      {1221, TValCampo::kTexto, 0, "20345"},
  };
  for (auto const& c : casos) {
    SCOPED_TRACE(c.campo);
    TValCampo v;
    ASSERT_TRUE(o.Field_Value(c.campo, v));
    EXPECT_EQ(v.tipo, c.tipo);
    // Text fields are checked by their text alone.
    if (c.tipo == TValCampo::kNumero) {
      EXPECT_NEAR(v.numero, c.numero, 1e-4);
    }
    EXPECT_STREQ(v.texto.c_str(), c.texto);
  }
  TValCampo v;
  // 1208 and 1222 lie just outside the range of fields answered, and 107 just before the field of
  // the total time.
  EXPECT_FALSE(o.Field_Value(1222, v));
  EXPECT_FALSE(o.Field_Value(1208, v));
  EXPECT_FALSE(o.Field_Value(107, v));
}

}  // namespace
