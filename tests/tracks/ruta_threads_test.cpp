/*
 * Runs a writer thread that fills in a route leg by leg while the test's own thread keeps reading
 * and painting the same TRuta. The writer takes the route's write lock through TThreadBlockElem
 * for one leg at a time, which leaves gaps where the reader can get in. Once the writer has been
 * joined, the test checks the final state: one waypoint fewer, a road leg and an arrow on each
 * remaining stretch, and no lock still held.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "engine/elements/baliza.h"
#include "engine/elements/campos.h"
#include "engine/elements/thread_block_elem.h"
#include "engine/geo/polilinea_coords.h"
#include "engine/tracks/ruta.h"
#include "tests/elements/mapa_prueba.h"
#include "tests/geo/entorno_geo.h"
#include "tests/support/lienzo.h"

namespace {

using geo_test::Punto;

class RutaThreads : public geo_test::ConDatums {};

// Stands in for the route-detailing thread: each step, under the route's write lock, attaches the road
// leg of the next stretch, gives its on-road point an arrow and advances the detailed-up-to index; at
// the end it deletes an inner waypoint and compacts the on-road data.
void Detalla(TRuta& r, int32_t tramos) {
  for (int32_t k = 0; k < tramos; ++k) {
    TThreadBlockElem escritura(&r, BlockElem_Escritura);
    auto* leg = new TPolilineaCoords();
    // Nine points lead from waypoint k to waypoint k + 1: m = 8 adds 0.01, the waypoint spacing,
    // and an even m keeps both ends on 42.5.
    for (int32_t m = 0; m <= 8; ++m) leg->puntos.New_Item() = Punto(1.5 + 0.01 * k + 0.00125 * m, 42.5 + 0.0003 * (m % 2));
    leg->Update_Extent();
    r.Set_Segment(leg, k, false);
    TRutaOnRoad* o = r.On_Road();
    if (o != nullptr && o->Exists(k)) {
      auto* flecha = new TPolilineaCoords();
      flecha->puntos.New_Item() = Punto(1.5 + 0.01 * k, 42.5);
      flecha->puntos.New_Item() = Punto(1.505 + 0.01 * k, 42.5);
      o->Point(k)->Set_Arrow(flecha);
      o->Detailed_Up_To = k + 1;
    }
  }
  TThreadBlockElem escritura(&r, BlockElem_Escritura);
  // With 11 legs this removes waypoint 5 of 0 to 11. The same lock covers the compaction, so a
  // reader that takes the lock can't see the route between the two steps.
  r.Delete_Waypoint(tramos / 2);
  if (r.On_Road() != nullptr) r.On_Road()->Compact();
}

TEST_F(RutaThreads, TheDetailingThreadWorksWhileTheUserInterfaceReadsTheRoute) {
  constexpr int32_t kWaypoints = 12;
  TRuta r(nullptr);
  auto* o = new TRutaOnRoad();
  for (int32_t i = 0; i < kWaypoints; ++i) {
    r.Add_Waypoint_At(Punto(1.5 + 0.01 * i, 42.5), "");
    o->Add_Point(i, 100 + i, 900.0f, 15.0f, 1, -1);
  }
  r.Set_On_Road(o);
  std::atomic<bool> fin{false};
  std::thread detalle([&] {
    Detalla(r, kWaypoints - 1);
    fin = true;
  });
  // The user interface also paints the route (under its own read lock) while the detailing goes on.
  using namespace elements_test::plano;
  Lienzo lienzo(kLado, kLado);
  elements_test::Mapa dc(kLado, kLado);
  dc.rasterizer = &lienzo.r;
  dc.Plano(kX0, kY0, 0.002f);
  int32_t lecturas = 0;
  auto const limite = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  // At least 50 rounds are read even if the writer ends first; the 30-second limit ends the loop
  // if it is still busy.
  while ((!fin.load() || lecturas < 50) && std::chrono::steady_clock::now() < limite) {
    float const total = r.Total_Length();
    EXPECT_GT(total, 0.0f);
    int32_t const n = r.Num_Points();
    EXPECT_GE(n, kWaypoints - 1);
    r.Index_At_Distance(total / 2);
    TValCampo v;
    EXPECT_TRUE(r.Retorna_Val_Campo_Global(1202, v, false, true));
    EXPECT_TRUE(r.Retorna_Val_Campo_Global(1803, v, false, true));
    r.Retorna_Val_Campo_Global(108, v, false, true);
    TValCampo w;
    r.Retorna_Val_Campo_Punto(1302, 3, w, false, true);
    EXPECT_GT(r.Memory_Size(), 216);
    TDifTemps t, t_fin;
    r.Road_Time_Estimate(1, 100.0, t, t_fin);
    lienzo.Fill(kGris);
    r.Paint(dc, false, -1, 0, INT32_MAX, false);
    ++lecturas;
  }
  // The join comes before the first ASSERT, because returning early with the thread still joinable
  // would terminate the process.
  detalle.join();
  EXPECT_TRUE(fin.load()) << "the detailing double did not finish in time";
  EXPECT_EQ(r.Numero(), kWaypoints - 1);
  ASSERT_NE(r.On_Road(), nullptr);
  EXPECT_EQ(r.On_Road()->Count(), kWaypoints - 1);
  EXPECT_TRUE(r.On_Road()->puntos.Packed());
  for (int32_t k = 0; k + 1 < r.Numero(); ++k) {
    EXPECT_NE(r.Waypoint(k).polilinea, nullptr) << k;
    EXPECT_NE(r.On_Road()->puntos[k].flecha, nullptr) << k;
  }
  int32_t e = 0, l = 0;
  TThreadBlockElem::Cuentas(r, e, l);
  EXPECT_EQ(e + l, 0) << "every lock released";
}

}  // namespace
