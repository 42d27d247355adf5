#include "engine/tracks/point_reducer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <numbers>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "engine/base/color_ig.h"
#include "engine/elements/contenedor.h"
#include "engine/elements/thread_block_elem.h"
#include "engine/geo/polilinea_coords.h"
#include "engine/gl3d/vector2d.h"
#include "engine/tracks/vol_gps.h"
#include "tests/geo/entorno_geo.h"
#include "tests/support/track_andorra.h"

namespace {

using geo_test::Punto;

constexpr double kT0 = 1714558830.0;  // 2024-05-01 10:20:30 UTC
constexpr double kMetrosGrado = 111320.0;

// Degrees of a point `este` and `norte` metres from (1.5 E, 42.5 N), on the local flat earth.
TPuntoCoord En_Metros(double este, double norte) {
  double const lat = 42.5 + norte / kMetrosGrado;
  return Punto(1.5 + este / (kMetrosGrado * std::cos(42.5 * std::numbers::pi / 180.0)), lat);
}

class Reduccion : public geo_test::ConDatums {
 protected:
  void SetUp() override {
    ConDatums::SetUp();
    ASSERT_TRUE(TColoresIG::Lee_Predeterminados("0000FF,00FF00,FF0000,00FFFF"));
  }
  // A track of the positions, one second apart, recalculated and saved.
  static void Llena(TVolGPS& t, std::vector<TPuntoCoord> const& pos) {
    for (size_t k = 0; k < pos.size(); ++k) {
      TPuntVol& q = t.puntos.New_Item();
      q.posicion = pos[k];
      q.tiempo = kT0 + static_cast<double>(k);
    }
    t.recalcular = true;
    t.Recalculate(true);
    t.TeGuarde();
  }
  // A seeded random walk of steps of 2 to 12 m that turns by up to 90 degrees.
  static std::vector<TPuntoCoord> Paseo(int n, uint32_t semilla) {
    std::mt19937 azar(semilla);
    std::uniform_real_distribution<double> paso(2.0, 12.0), giro(-std::numbers::pi / 2, std::numbers::pi / 2);
    std::vector<TPuntoCoord> v;
    double x = 0, y = 0, rumbo = 0;
    for (int k = 0; k < n; ++k) {
      v.push_back(En_Metros(x, y));
      rumbo += giro(azar);
      double const d = paso(azar);
      x += d * std::cos(rumbo);
      y += d * std::sin(rumbo);
    }
    return v;
  }
  static std::vector<double> Tiempos(TVolGPS& t) {
    std::vector<double> v;
    for (int32_t i = 0; i < t.puntos.Count(); ++i) v.push_back(t.puntos[i].tiempo);
    return v;
  }
  static bool Modificado(TVolGPS const& t) { return (t.flags & TElementoGPS::kFlagModificado) != 0; }
  static void Protege(TVolGPS& t, int32_t i) {
    if (t.puntos[i].tramo == nullptr) t.puntos[i].tramo = new TDatosTramoTrack;
    t.puntos[i].flags = static_cast<uint8_t>(t.puntos[i].flags & ~TPuntVol::kUnido);
  }
  // The invariants of any reduction of `antes` (times) to n: the ends stay, the result is an ordered
  // subset, and it reaches n or stops where no point can go; a second reduction removes nothing.
  static void Invariantes(TVolGPS& t, std::vector<double> const& antes, int32_t n,
                          std::vector<double> const& guardados) {
    std::vector<double> const despues = Tiempos(t);
    ASSERT_GE(despues.size(), 2u);
    EXPECT_EQ(despues.front(), antes.front());
    EXPECT_EQ(despues.back(), antes.back());
    size_t j = 0;
    for (double x : despues) {
      while (j < antes.size() && antes[j] != x) ++j;
      ASSERT_LT(j, antes.size()) << "a point not of the input, or out of order";
      ++j;
    }
    for (double g : guardados) EXPECT_TRUE(std::find(despues.begin(), despues.end(), g) != despues.end());
    int32_t const c = t.puntos.Count();
    if (c != n && n >= 3 && static_cast<size_t>(n) <= antes.size()) {
      // Stopped above the target: no record of a new pass can be marked.
      TPointReducer r{TReduceSource(&t)};
      r.Build_List();
      r.Order_By_Angle();
      EXPECT_EQ(r.Mark_Weakest(n), 0) << "stopped at " << c << " for " << n;
    }
    TPointReducer otra{TReduceSource(&t)};
    otra.Reduce(n);
    EXPECT_EQ(Tiempos(t), despues) << "a second reduction to " << n << " removed points";
  }
};

// The edge cases of a reduction: the answer, the points that stay and the modified mark.
TEST_F(Reduccion, TheEdgeCases) {
  struct Caso {
    char const* nombre;
    std::vector<TPuntoCoord> puntos;
    std::vector<int32_t> protegidos;
    int32_t objetivo;
    bool respuesta;
    std::vector<int32_t> quedan;  // input indexes that stay, in order
  };
  std::vector<TPuntoCoord> diez;
  for (int k = 0; k < 10; ++k) diez.push_back(En_Metros(k * 10.0 + (k % 2) * 0.0, (k % 3) * 4.0));
  // Point 5 sits 0.1 m after point 4.
  std::vector<TPuntoCoord> con_par = diez;
  con_par[5] = En_Metros(40.1, (4 % 3) * 4.0);
  std::vector<int32_t> todos_menos_5 = {0, 1, 2, 3, 4, 6, 7, 8, 9};
  std::vector<Caso> const casos = {
      {"target 2 removes only the close point", con_par, {}, 2, false, todos_menos_5},
      {"target 0", con_par, {}, 0, false, todos_menos_5},
      {"negative target", con_par, {}, -4, false, todos_menos_5},
      {"target above the count left", con_par, {}, 10, false, todos_menos_5},
      {"target equal to the count left", con_par, {}, 9, true, todos_menos_5},
      {"three collinear points to 3", {En_Metros(0, 0), En_Metros(10, 0), En_Metros(20, 0)}, {}, 3, true, {0, 1, 2}},
      {"the later of two close points goes", con_par, {}, 9, true, todos_menos_5},
      {"unless it is protected", con_par, {5}, 10, true, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}},
      {"two points", {En_Metros(0, 0), En_Metros(10, 0)}, {}, 3, false, {0, 1}},
      {"the last point stays beside its neighbour",
       {En_Metros(0, 0), En_Metros(10, 5), En_Metros(10.1, 5)},
       {},
       3,
       true,
       {0, 1, 2}},
  };
  for (Caso const& c : casos) {
    SCOPED_TRACE(c.nombre);
    TVolGPS t;
    Llena(t, c.puntos);
    for (int32_t i : c.protegidos) Protege(t, i);
    std::vector<double> const antes = Tiempos(t);
    TPointReducer r{TReduceSource(&t)};
    EXPECT_EQ(r.Reduce(c.objetivo), c.respuesta);
    std::vector<double> esperado;
    for (int32_t i : c.quedan) esperado.push_back(antes[static_cast<size_t>(i)]);
    EXPECT_EQ(Tiempos(t), esperado);
    EXPECT_EQ(Modificado(t), esperado.size() < antes.size());
    EXPECT_EQ(r.registros.Count(), 0);
  }
  // A null source.
  TReduceSource nada(static_cast<TVolGPS*>(nullptr));
  TPointReducer r(nada);
  EXPECT_FALSE(r.Reduce(3));
}

// The tip of a dead end the line comes back from stays when its neighbours would meet: removing it
// would leave a point on top of another, which a second reduction would take below the target.
TEST_F(Reduccion, TheTipOfADeadEndStaysWhenItsNeighboursWouldMeet) {
  TVolGPS t;
  Llena(t, {En_Metros(0, 0), En_Metros(50, 0), En_Metros(55, 0), En_Metros(50, 0.1), En_Metros(0, 30)});
  TPointReducer r{TReduceSource(&t)};
  r.Build_List();
  r.Order_By_Length();
  ASSERT_EQ(r.registros.Count(), 3);
  EXPECT_EQ(r.Mark_Weakest(3), 1);
  EXPECT_EQ(r.registros[1].marcado, 0) << "the tip, shortest of all";
  EXPECT_EQ(r.registros[0].marcado, 1);
}

// Protection: segment starts fewer than the target all stay; more than the target switch protection
// off, so the target is reached.
TEST_F(Reduccion, ProtectionYieldsOnlyToMoreStartsThanTheTarget) {
  for (int inicios : {5, 12}) {
    SCOPED_TRACE(inicios);
    TVolGPS t;
    Llena(t, Paseo(60, 7));
    std::vector<double> guardados;
    for (int k = 0; k < inicios; ++k) {
      int32_t const i = 3 + k * 4;
      Protege(t, i);
      guardados.push_back(t.puntos[i].tiempo);
    }
    TPointReducer r{TReduceSource(&t)};
    ASSERT_TRUE(r.Reduce(10));
    EXPECT_EQ(t.puntos.Count(), 10);
    std::vector<double> const despues = Tiempos(t);
    int quedan = 0;
    for (double g : guardados) quedan += std::find(despues.begin(), despues.end(), g) != despues.end() ? 1 : 0;
    if (inicios < 10) {
      EXPECT_EQ(quedan, inicios);
    } else {
      EXPECT_LT(quedan, inicios);
    }
    EXPECT_EQ(r.fuente.proteccion, 1u) << "protection is off only for that reduction";
  }
}

// 100 points to 10 by hand, pass after pass: each ordering marks at most a quarter of the points and
// never two neighbours, several iterations are needed, and the result is Reduce's.
TEST_F(Reduccion, EachOrderingRemovesAQuarterAtMostAndNoNeighbours) {
  std::vector<TPuntoCoord> const pos = Paseo(100, 3);
  TVolGPS a, b;
  Llena(a, pos);
  Llena(b, pos);
  TPointReducer r{TReduceSource(&a)};
  int iteraciones = 0;
  while (a.puntos.Count() > 10) {
    int32_t const antes = a.puntos.Count();
    for (bool angulo : {true, false}) {
      r.Build_List();
      if (angulo) {
        r.Order_By_Angle();
      } else {
        r.Order_By_Length();
      }
      int32_t const cuenta = a.puntos.Count();
      int32_t const marcados = r.Mark_Weakest(10);
      EXPECT_LE(marcados, cuenta / 4);
      for (int32_t k = 0; k + 1 < r.registros.Count(); ++k)
        EXPECT_FALSE(r.registros[k].marcado != 0 && r.registros[k + 1].marcado != 0) << "neighbours " << k;
      EXPECT_EQ(r.Remove_Marked(), marcados);
    }
    ++iteraciones;
    ASSERT_LT(a.puntos.Count(), antes);
  }
  EXPECT_GE(iteraciones, 3);
  TPointReducer rb{TReduceSource(&b)};
  ASSERT_TRUE(rb.Reduce(10));
  EXPECT_EQ(Tiempos(a), Tiempos(b));
}

// A polyline of the same points loses the same points as the track.
TEST_F(Reduccion, APolylineReducesLikeATrack) {
  std::vector<TPuntoCoord> pos = Paseo(300, 11);
  pos[40] = pos[39];  // a point on top of the one before
  for (int32_t n : {150, 40, 7, 3}) {
    SCOPED_TRACE(n);
    TVolGPS t;
    Llena(t, pos);
    TPolilineaCoords l;
    for (TPuntoCoord const& p : pos) l.puntos.Insert(new TPuntoCoord(p));
    TPointReducer rt{TReduceSource(&t)};
    TPointReducer rl{TReduceSource(&l)};
    EXPECT_TRUE(rt.Reduce(n));
    EXPECT_TRUE(rl.Reduce(n));
    ASSERT_EQ(l.puntos.Count(), t.puntos.Count());
    for (int32_t i = 0; i < l.puntos.Count(); ++i) EXPECT_TRUE(l.puntos[i].Same_Position(t.puntos[i].posicion)) << i;
  }
}

// The importance of a point: directions from offsets above 0.1 m only, the turn folded, the mean
// length; an offset beyond the UTM domain from the great circle.
TEST_F(Reduccion, TheImportanceOfAPoint) {
  struct Caso {
    vector2D a, b;
    double angulo, largo;
  };
  double const g = std::numbers::pi / 180.0;
  std::vector<Caso> const casos = {
      {{10, 0}, {10, 0}, 0, 10},
      {{10, 0}, {0, 10}, 90 * g, 10},
      {{0.05, 0.08}, {10, 0}, 0, 5.047},  // the first offset has no direction: east
      {{-10, 0}, {0, -0.09}, 180 * g, 5.045},
      {{std::cos(170 * g), std::sin(170 * g)}, {std::cos(-170 * g), std::sin(-170 * g)}, 20 * g, 1},
      {{3, 4}, {-3, -4}, 180 * g, 5},
  };
  for (Caso const& c : casos) {
    TPuntReduce r(1, c.a, c.b, false);
    EXPECT_NEAR(r.angulo, c.angulo, 1e-5);
    EXPECT_NEAR(r.largo, c.largo, 1e-3);
  }
  // A point without a UTM form (the origin counts as implausible), yet a right turn of 1 km legs.
  TPuntoCoord const p0 = Punto(-1000.0 / kMetrosGrado, 0.0), p1 = Punto(0.0, 0.0),
                    p2 = Punto(0.0, 1000.0 / kMetrosGrado);
  vector2D v;
  ASSERT_FALSE(p0.UTM_Offset_To(p1, v)) << "the case needs a point without UTM";
  TVolGPS t;
  Llena(t, {p0, p1, p2});
  TPuntReduce r(TReduceSource(&t), 1);
  EXPECT_NEAR(r.angulo, 90 * g, 0.02);
  EXPECT_NEAR(r.largo, 1000.0, 10.0);
}

// A removed segment start without segment data hands its boundary on; the signature follows the
// edit; the statistics are recomputed.
TEST_F(Reduccion, SegmentsSignatureAndStatisticsAfterReducing) {
  std::vector<TPuntoCoord> const pos = Paseo(80, 5);
  for (int firma = 0; firma < 3; ++firma) {
    SCOPED_TRACE(firma);
    TVolGPS t;
    Llena(t, pos);
    // Segment boundaries without data at 20 and 21 (two one-point segments in a row) and 50.
    for (int32_t i : {20, 21, 50}) t.puntos[i].flags = static_cast<uint8_t>(t.puntos[i].flags & ~TPuntVol::kUnido);
    if (firma == 1) t.Mark_Own_Signature();
    if (firma == 2) t.linea_firma = "AXXX foreign";
    auto fronteras = [&t]() {
      int n = 0;
      for (int32_t i = 1; i < t.puntos.Count(); ++i) n += t.puntos[i].Joined() ? 0 : 1;
      return n;
    };
    int const antes = fronteras();
    TPointReducer r{TReduceSource(&t)};
    ASSERT_TRUE(r.Reduce(12));
    ASSERT_EQ(t.puntos.Count(), 12);
    EXPECT_GE(fronteras(), 1);
    EXPECT_LE(fronteras(), antes);
    // Two boundaries merge only when every point between them went.
    EXPECT_EQ(t.Tipo_Firma(), firma == 1 ? 1 : 0);
    EXPECT_FALSE(t.recalcular);
    double largo = 0;
    for (int32_t i = 1; i < t.puntos.Count(); ++i) {
      if (t.puntos[i].Joined()) largo += t.puntos[i].posicion.Distance(t.puntos[i - 1].posicion, 1);
    }
    EXPECT_NEAR(t.Total_Length(), largo, 0.01 * largo + 1);
  }
  // Nothing removed: a foreign signature stays.
  TVolGPS t;
  Llena(t, {En_Metros(0, 0), En_Metros(10, 0), En_Metros(20, 3)});
  t.linea_firma = "AXXX foreign";
  TPointReducer r{TReduceSource(&t)};
  EXPECT_TRUE(r.Reduce(3));
  EXPECT_EQ(t.Tipo_Firma(), 2);
}

// Every boundary survives removal when each segment keeps a point: a removed first point of a
// segment gives its clear joined bit to the next point.
TEST_F(Reduccion, ARemovedSegmentStartMovesItsBoundary) {
  TVolGPS t;
  Llena(t, Paseo(10, 2));
  t.puntos[4].flags = static_cast<uint8_t>(t.puntos[4].flags & ~TPuntVol::kUnido);
  TReduceSource f(&t);
  f.Remove_Point(4);
  EXPECT_FALSE(t.puntos[4].Joined());
  uint8_t marcas[9] = {0, 0, 0, 1, 1, 0, 0, 0, 0};
  EXPECT_EQ(f.Remove_Points(marcas), 2);
  ASSERT_EQ(t.puntos.Count(), 7);
  EXPECT_FALSE(t.puntos[3].Joined());
  for (int32_t i : {1, 2, 4, 5, 6}) EXPECT_TRUE(t.puntos[i].Joined()) << i;
}

// Random walks and the Andorra tracks, walking and driving, for many targets.
TEST_F(Reduccion, InvariantsOnRandomWalksAndAndorraTracks) {
  std::vector<std::vector<TPuntoCoord>> lineas;
  for (uint32_t s = 1; s <= 3; ++s) lineas.push_back(Paseo(400 + 300 * static_cast<int>(s), s));
  for (double v : {quorv_test::kVelocidadAPie, quorv_test::kVelocidadCoche}) {
    quorv_test::OpcionesAndorra o;
    o.largo = 12000;
    o.velocidad = v;
    o.paso = v > 5 ? 8.0 : 3.0;
    o.semilla = v > 5 ? 21 : 22;
    std::vector<quorv_test::PuntoAndorra> a;
    std::string e;
    ASSERT_TRUE(quorv_test::Track_Andorra(o, a, e)) << e;
    std::vector<TPuntoCoord> pos;
    for (auto const& p : a) pos.push_back(Punto(p.lon, p.lat, p.alt));
    lineas.push_back(pos);
  }
  for (size_t k = 0; k < lineas.size(); ++k) {
    for (int32_t n : {2000, 700, 250, 90, 31, 10, 4, 3}) {
      SCOPED_TRACE(testing::Message() << "line " << k << " to " << n);
      TVolGPS t;
      Llena(t, lineas[k]);
      // A few protected points: segment data, attachments.
      std::vector<double> guardados;
      for (int32_t i : {17, 101, 333}) {
        if (i >= t.puntos.Count() - 1 || n < 6) continue;
        if (i == 101) {
          t.puntos[i].Create_Attachments(&t);
          t.puntos[i].adjuntos->Add_File("foto.jpg", 2, "a photo");
        } else {
          Protege(t, i);
        }
        guardados.push_back(t.puntos[i].tiempo);
      }
      std::vector<double> const antes = Tiempos(t);
      TPointReducer r{TReduceSource(&t)};
      r.Reduce(n);
      Invariantes(t, antes, n, guardados);
    }
  }
}

// Reduce holds the track's write lock: it waits for a reader on another thread.
TEST(ReduccionThreads, ReduceWaitsForAReader) {
  geo_test::Carga_Datums_Del_Programa();
  TVolGPS t;
  for (int k = 0; k < 50; ++k) {
    TPuntVol& q = t.puntos.New_Item();
    q.posicion = En_Metros(k * 5.0, (k % 4) * 3.0);
    q.tiempo = kT0 + k;
  }
  std::atomic<bool> leyendo{false}, soltado{false};
  std::thread lector([&] {
    TThreadBlockElem lectura(&t, BlockElem_Lectura);
    leyendo = true;
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    soltado = true;
  });
  while (!leyendo) std::this_thread::yield();
  TPointReducer r{TReduceSource(&t)};
  EXPECT_TRUE(r.Reduce(10));
  EXPECT_TRUE(soltado.load());
  lector.join();
  EXPECT_EQ(t.puntos.Count(), 10);
}

}  // namespace
