// The route search and its passes on small grids made by the network writer.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/base/idioma_def_gps.h"
#include "engine/base/monitor_proc.h"
#include "engine/geo/polilinea_coords.h"
#include "engine/navigation/route_job.h"
#include "engine/navigation/route_open_list.h"
#include "engine/navigation/route_request.h"
#include "engine/navigation/route_search.h"
#include "engine/navigation/routing_errors.h"
#include "engine/tracks/ruta.h"
#include "engine/tracks/ruta_on_road.h"
#include "tests/navigation/red_rejilla.h"
#include "tests/support/idioma_global.h"
#include "tests/support/test_env.h"

using red_rejilla::TEnlaceRejilla;
using red_rejilla::TRedLeida;
using red_rejilla::TRejilla;

namespace {

constexpr double kPi = 3.14159265358979323846;

TPerfilRuta Perfil(int32_t mascara, int32_t modelo, int32_t vehiculo) {
  TPerfilRuta p;
  p.Params_Shortest_Route = mascara;
  p.Algorithm_Shortest_Route = modelo;
  p.Vehicle_Type = vehiculo;
  return p;
}

// The goal's cost by one pass of the search, -1 when the goal is not reached.
int32_t Coste(TRedLeida& l, int32_t a, int32_t b, TPerfilRuta const& p, float rumbo = -1.0f, float factor = 1.39f,
              bool ignora = false) {
  l.motor.Release_Closure();
  TRouteSearch s(l.motor, TRouteJob::Max_Speed_Kmh(p.Vehicle_Type) / 5, p);
  s.Ignore_Class_Rules = ignora ? 1 : 0;
  s.Init(a, b, rumbo, nullptr, nullptr, factor, 0);
  if (a == b) return 0;
  for (;;) {
    int32_t id = s.Step();
    if (id == -1) return -1;
    if (id == b) return static_cast<int32_t>(s.Find_Node(b)->coste);
  }
}

TEST(RouteSearch, HeuristicInAngleUnits) {
  struct Caso {
    int32_t x0, y0, x1, y1, h;
  };
  // dx = ((x0 - x1) >> 4) * 11; h = (|dy| + |dx|) * 0.018640501.
  for (Caso c : {Caso{0, 0, 0, 0, 0}, Caso{0, 100000, 0, 0, 1864}, Caso{160000, 0, 0, 0, 2050},
                 // A westward difference: -17 >> 4 is -2 (toward minus infinity), not -1.
                 Caso{0, 0, 17, 0, 0}, Caso{0, 0, 640001, 0, 8202}, Caso{640001, 0, 0, 0, 8201},
                 Caso{-160000, 53648, 0, 0, 3050}}) {
    EXPECT_EQ(TRouteSearch::Heuristic(c.x0, c.y0, c.x1, c.y1), c.h) << c.x0 << " " << c.y0;
  }
  EXPECT_EQ(((0 - 17) >> 4), -2);
}

TEST(RouteSearch, OpenListPopsByKeyThenAge) {
  TRouteOpenList l;
  float const claves[] = {5, 3, 3, 7, 3, 1};
  for (int32_t i = 0; i < 6; ++i) l.Push(claves[i])->destino = i;
  int32_t const orden[] = {5, 1, 2, 4, 0, 3};
  for (int32_t i : orden) {
    TRouteOpenEntry* e = l.Pop_Min();
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->destino, i);
    l.Release(e);
  }
  EXPECT_EQ(l.Pop_Min(), nullptr);
  // Released places are taken again before the array grows; the array holds 10000.
  for (int32_t i = 0; i < TRouteOpenList::kEntradas; ++i) l.Push(static_cast<float>(i));
  EXPECT_THROW(l.Push(1.0f), TXErrorLimitesCaminoCorto);
}

TEST(RouteSearch, NodePoolHandsOutAndTakesBack) {
  TRedLeida l;
  ASSERT_TRUE(l.Lee(TRejilla{2, 1}.Red(), "pool.bin")) << l.error.c_str();
  TRouteSearch s(l.motor, 32, Perfil(28, 1, 2));
  s.Init(1, 1, -1.0f, nullptr, nullptr, 1.39f, 0);
  TSearchNode* inicio = s.Find_Node(1);
  ASSERT_NE(inicio, nullptr);
  EXPECT_EQ(s.Live_Nodes(), 1);
  s.Free_Node(inicio);
  EXPECT_EQ(inicio->id, -1);
  EXPECT_EQ(s.Live_Nodes(), 0);
  EXPECT_EQ(s.Find_Node(1), nullptr);
}

// One link between two nodes with the row's edge: its cost by profile and model.
TEST(RouteSearch, ClassModesAndCosts) {
  struct Caso {
    int32_t codigo, clase;
    bool peaje;
    double metros;
    int32_t mascara, modelo, vehiculo, coste;
  };
  Caso const casos[] = {
      {10, 1, false, 100, 28, 1, 2, 10},     // normal: L / code
      {10, 1, false, 100, 28, 0, 2, 100},    // shortest: L
      {0, 1, false, 100, 28, 1, 2, -1},      // speed code 0: forbidden
      {0, 1, false, 100, 60, 1, 2, 100},     // ... used at code 1 with bit 5
      {10, 1, true, 100, 28, 1, 2, 100},     // toll, bit 0 clear: L
      {10, 1, true, 100, 29, 1, 2, 10},      // toll allowed
      {10, 1, true, 100, 28, 0, 2, 1000},    // shortest toll: 10 L
      {10, 6, false, 100, 28, 1, 2, 1000},   // class 6, bit 0 clear: 100 L / code
      {10, 6, false, 100, 28, 0, 2, 2000},   // shortest: 20 L
      {10, 2, false, 100, 28, 1, 2, 1000},   // highway, bit 1 clear
      {10, 2, false, 100, 30, 1, 2, 10},     // highway allowed
      {10, 4, false, 100, 24, 1, 2, 1000},   // ferry, bit 2 clear
      {10, 5, false, 100, 20, 1, 2, 1000},   // walking, bit 3 clear
      {10, 7, false, 100, 12, 1, 2, 1000},   // backroad, bit 4 clear
      {10, 3, false, 100, 0, 1, 2, 10},      // class 3 always allowed
      {10, 1, false, 100, 28, 1, 0, 100},    // walking: code lowered to 1
      {10, 0, false, 100, 28, 1, 0, 200},    // walking on class 0: mild penalty, 2 L / code
      {10, 0, false, 100, 28, 0, 0, 200},    // shortest mild penalty: 2 L
      {10, 6, false, 100, 29, 1, 1, 50},     // cycling on toll class: 2 L / 4
      {10, 2, false, 100, 30, 1, 1, 50},     // cycling on a highway
      {10, 0, false, 100, 28, 1, 2, 10},     // a car on class 0: no penalty
      {10, 1, false, 5, 28, 1, 2, 1},        // a cost of 0 becomes 1
      {10, 4, false, 100, 24, 1, 2, 1000},
  };
  for (Caso const& c : casos) {
    TRejilla g{2, 1};
    g.define = [&](int32_t, int32_t, TEnlaceRejilla& e) {
      e.arista = red_prueba::A(c.codigo, 7, c.metros, c.clase);
      e.arista.peaje = c.peaje;
    };
    TRedLeida l;
    ASSERT_TRUE(l.Lee(g.Red(), "modos.bin")) << l.error.c_str();
    EXPECT_EQ(Coste(l, 1, 2, Perfil(c.mascara, c.modelo, c.vehiculo)), c.coste)
        << "code " << c.codigo << " class " << c.clase << " toll " << c.peaje << " mask " << c.mascara << " model "
        << c.modelo << " vehicle " << c.vehiculo;
  }
}

TEST(RouteSearch, RoadClassModeRules) {
  TRedLeida l;
  ASSERT_TRUE(l.Lee(TRejilla{2, 1}.Red(), "reglas.bin")) << l.error.c_str();
  TRouteSearch s(l.motor, 4, Perfil(28, 1, 1));
  int32_t codigo = 31;
  EXPECT_EQ(s.Road_Class_Mode(codigo, 1, false), TRouteSearch::kNormal);
  EXPECT_EQ(codigo, 4);
  codigo = -2;
  EXPECT_EQ(s.Road_Class_Mode(codigo, 1, false), TRouteSearch::kProhibido);
  // Toll flags of an old map mean nothing.
  codigo = 4;
  EXPECT_EQ(s.Road_Class_Mode(codigo, 1, true, false), TRouteSearch::kNormal);
  s.Ignore_Class_Rules = 1;
  EXPECT_EQ(s.Road_Class_Mode(codigo, 6, true), TRouteSearch::kNormal);
  codigo = 0;
  EXPECT_EQ(s.Road_Class_Mode(codigo, 1, false), TRouteSearch::kProhibido);
}

TEST(RouteSearch, GridCostsInBothModels) {
  TRedLeida l;
  TRejilla g{5, 5};
  ASSERT_TRUE(l.Lee(g.Red(), "rejilla.bin")) << l.error.c_str();
  EXPECT_EQ(Coste(l, g.Id(0, 0), g.Id(4, 4), Perfil(28, 1, 2)), 80);
  EXPECT_EQ(Coste(l, g.Id(0, 0), g.Id(4, 4), Perfil(28, 0, 2)), 800);
  EXPECT_EQ(Coste(l, g.Id(2, 3), g.Id(2, 3), Perfil(28, 0, 2)), 0);
}

TEST(RouteSearch, ForbiddenTurnGoesRoundTheBlock) {
  TRejilla g{3, 3};
  // At (1,0) and at (0,1), arriving from (0,0) (link index 2 at both), the turn to (1,1) is forbidden.
  g.define = [&](int32_t desde, int32_t hasta, TEnlaceRejilla& e) {
    if ((desde == g.Id(1, 0) || desde == g.Id(0, 1)) && hasta == g.Id(1, 1)) e.mascara = 0xFFFF & ~(3u << 4);
  };
  TRedLeida l;
  ASSERT_TRUE(l.Lee(g.Red(), "giros.bin")) << l.error.c_str();
  EXPECT_EQ(Coste(l, g.Id(0, 0), g.Id(1, 1), Perfil(28, 1, 2)), 40);
  // From elsewhere the same links are free.
  EXPECT_EQ(Coste(l, g.Id(2, 0), g.Id(1, 1), Perfil(28, 1, 2)), 20);
  EXPECT_EQ(Coste(l, g.Id(1, 0), g.Id(1, 1), Perfil(28, 1, 2)), 10);
}

TEST(RouteSearch, NodeExpandedOncePerArrivingLink) {
  // The goal cannot be reached, so every link is taken: the middle of a 3 x 3 grid once per link
  // arriving at it, a corner twice.
  TRejilla g{3, 3};
  TRedLeida l;
  ASSERT_TRUE(l.Lee(g.Red(), "veces.bin")) << l.error.c_str();
  TRouteSearch s(l.motor, 32, Perfil(28, 1, 2));
  s.Init(g.Id(0, 0), 0, -1.0f, nullptr, nullptr, 1.39f, 0);
  int32_t medio = 0, esquina = 0;
  for (int32_t id; (id = s.Step()) != -1;) {
    if (id == g.Id(1, 1)) ++medio;
    if (id == g.Id(2, 2)) ++esquina;
  }
  EXPECT_EQ(medio, 4);
  EXPECT_EQ(esquina, 2);
}

TEST(RouteSearch, StartHeading) {
  TRejilla g{3, 3};
  TRedLeida l;
  ASSERT_TRUE(l.Lee(g.Red(), "rumbo.bin")) << l.error.c_str();
  struct Caso {
    float rumbo;
    int32_t coste;
  };
  // From (0,0) to (0,2): north is straight, east goes round.
  for (Caso c : {Caso{-1.0f, 20}, Caso{0.0f, 20}, Caso{static_cast<float>(kPi / 2 + 0.3), 40},
                 Caso{static_cast<float>(-kPi / 4), 20},
                 // Every link of the start ruled out: the start is expanded again without heading.
                 Caso{static_cast<float>(-3 * kPi / 4), 20}}) {
    EXPECT_EQ(Coste(l, g.Id(0, 0), g.Id(0, 2), Perfil(28, 1, 2), c.rumbo), c.coste) << c.rumbo;
  }
  TVistaNodo v;
  ASSERT_TRUE(l.motor.Open_Node(g.Id(0, 0), v));
  float r = -5;
  ASSERT_TRUE(l.motor.Link_Bearing(v, 0, r, nullptr, nullptr));
  EXPECT_NEAR(r, kPi / 2, 0.01);
  ASSERT_TRUE(l.motor.Link_Bearing(v, 1, r, nullptr, nullptr));
  EXPECT_NEAR(r, 0.0, 0.01);
}

// Road shapes from a table (slot 97): a shape that leaves eastwards for 10 m and then turns north.
class TRedConFormas : public TRedMapa {
 public:
  explicit TRedConFormas(bool primaria) : TRedMapa(primaria) {}
  bool Get_Link_Geometry(int32_t, TPuntoCoord const& desde, TPuntoCoord const& hasta, TPolilineaCoords& p,
                         int32_t) override {
    if (puntos < 0) return false;
    p.puntos.Clear(true);
    p.nom = "Forma";
    if (puntos >= 1) p.puntos.New_Item() = desde;
    if (puntos >= 2) {
      TPuntoCoord codo;
      codo.Set_Raw(desde.lon + red_prueba::U(10.0 / 82000.0), desde.lat);
      p.puntos.New_Item() = codo;
      p.puntos.New_Item() = hasta;
    }
    return true;
  }
  int32_t puntos = 2;
};

TEST(RouteSearch, LinkBearingFromTheRoadShape) {
  TRejilla g{3, 3};
  red_rejilla::TRedLeidaDe<TRedConFormas> l;
  ASSERT_TRUE(l.Lee(g.Red(), "formas.bin")) << l.error.c_str();
  TVistaNodo v;
  ASSERT_TRUE(l.motor.Open_Node(g.Id(0, 0), v));
  struct Caso {
    int32_t puntos;
    double rumbo;
  };
  // Link 1 leads north; its shape leaves east. Fewer than two points, or no shape: the straight line.
  for (Caso c : {Caso{2, kPi / 2}, Caso{1, 0.0}, Caso{0, 0.0}, Caso{-1, 0.0}}) {
    l.red.puntos = c.puntos;
    float r = -5;
    DString nombre;
    ASSERT_TRUE(l.motor.Link_Bearing(v, 1, r, &nombre, nullptr));
    EXPECT_NEAR(r, c.rumbo, 0.05) << c.puntos;
    EXPECT_STREQ(nombre.c_str(), c.puntos >= 0 ? "Forma" : "") << c.puntos;
  }
}

TEST(RouteSearch, PathInTravelOrder) {
  TRejilla g{3, 1};
  g.define = [&](int32_t desde, int32_t hasta, TEnlaceRejilla& e) {
    e.arista = red_prueba::A(desde == 1 ? 10 : 31, static_cast<uint32_t>(100 + desde * 10 + hasta), 150, 1, 2);
  };
  TRedLeida l;
  ASSERT_TRUE(l.Lee(g.Red(), "camino.bin")) << l.error.c_str();
  struct Caso {
    int32_t vehiculo;
    float v0, v1;
  };
  // Speed code × 5 km/h in m/s, lowered to the vehicle's top speed.
  for (Caso c : {Caso{2, 50 * 0.2777778f, 155 * 0.2777778f}, Caso{1, 20 * 0.2777778f, 20 * 0.2777778f}}) {
    TRouteJob job(l.motor, Perfil(28, 1, c.vehiculo));
    TRutaOnRoad datos;
    DString error;
    int32_t penal = 5;
    ASSERT_TRUE(job.Search(1, 3, -1.0f, nullptr, datos, nullptr, error, 1.39f, false, true, nullptr, &penal));
    EXPECT_EQ(penal, 0);
    ASSERT_EQ(datos.Count(), 3);
    int32_t const nodos[] = {1, 2, 3};
    int32_t const carreteras[] = {112, 123, -1};
    float const v[] = {c.v0, c.v1};
    for (int32_t i = 0; i < 3; ++i) {
      EXPECT_EQ(datos.Point(i)->nodo, nodos[i]);
      EXPECT_EQ(datos.Point(i)->carretera, carreteras[i]);
      EXPECT_FLOAT_EQ(datos.Point(i)->longitud, i < 2 ? 150.0f : 0.0f);
      if (i < 2) {
        EXPECT_NEAR(datos.Point(i)->velocidad, v[i], 1e-4);
        EXPECT_EQ(datos.Point(i)->nivel, 2);
      }
    }
  }
  // Start equal to goal: no step, the start alone.
  TRouteJob job(l.motor, Perfil(28, 1, 2));
  TRutaOnRoad datos;
  DString error;
  TSearchTiming t;
  ASSERT_TRUE(job.Search(2, 2, -1.0f, nullptr, datos, nullptr, error, 1.39f, false, true, &t, nullptr));
  EXPECT_EQ(t.Steps, 0);
  ASSERT_EQ(datos.Count(), 1);
  EXPECT_EQ(datos.Point(0)->nodo, 2);
  EXPECT_EQ(datos.Point(0)->carretera, -1);
}

TEST(RouteSearch, PenaltyNearTheGoalReachesThePath) {
  TRejilla g{3, 1};
  g.define = [&](int32_t desde, int32_t, TEnlaceRejilla& e) {
    if (desde == 2) e.arista.peaje = true;
  };
  TRedLeida l;
  ASSERT_TRUE(l.Lee(g.Red(), "penal.bin")) << l.error.c_str();
  TRouteJob job(l.motor, Perfil(28, 1, 2));
  TRutaOnRoad datos;
  DString error;
  int32_t penal = 0;
  ASSERT_TRUE(job.Search(1, 3, -1.0f, nullptr, datos, nullptr, error, 1.39f, false, true, nullptr, &penal));
  EXPECT_EQ(penal, -3);
}

TEST(RouteSearch, NoPathTexts) {
  quorv_test::IdiomaGlobal guarda;
  TIdiomaSeccion* s = TIdiomaDefGPS::Global().Seccion_Letra('R');
  if (s->Count() < 200) s->Ajusta_Lineas(200);
  s->Modifica_Linea(129, "far");
  s->Modifica_Linea(157, "near");
  struct Caso {
    double paso;
    char const* texto;
  };
  for (Caso c : {Caso{0.001, "near"}, Caso{0.05, "far"}}) {
    TRejilla g{3, 1};
    g.paso = c.paso;
    g.define = [&](int32_t desde, int32_t hasta, TEnlaceRejilla& e) { e.existe = desde != 3 && hasta != 3; };
    TRedLeida l;
    ASSERT_TRUE(l.Lee(g.Red(), "sin_camino.bin")) << l.error.c_str();
    TRouteJob job(l.motor, Perfil(28, 1, 2));
    TRutaOnRoad datos;
    DString error;
    EXPECT_FALSE(job.Search(1, 3, -1.0f, nullptr, datos, nullptr, error, 1.39f, false, true, nullptr, nullptr));
    EXPECT_STREQ(error.c_str(), c.texto);
    // An identifier beyond the network: no path either.
    error = "";
    EXPECT_FALSE(job.Search(1, 77, -1.0f, nullptr, datos, nullptr, error, 1.39f, false, true, nullptr, nullptr));
    EXPECT_STREQ(error.c_str(), "far");
  }
}

// A monitor that keeps the texts it was given with each position.
class TMonitorApuntes : public TMonitorProc {
 public:
  void SetNpasos(int32_t pasos) override {
    TMonitorProc::SetNpasos(pasos);
    // The text of the position before this one.
    if (posiciones > 0) textos.push_back(texto_proceso.c_str());
    if (++posiciones == parar_en) stop = 1;
  }
  std::vector<std::string> textos;
  int32_t posiciones = 0;
  int32_t parar_en = 0;
};

TEST(RouteSearch, MonitorTextsAndStop) {
  TRejilla g{20, 20};
  g.paso = 0.01;
  TRedLeida l;
  ASSERT_TRUE(l.Lee(g.Red(), "monitor.bin")) << l.error.c_str();
  TRouteJob job(l.motor, Perfil(28, 1, 2));
  {
    TMonitorApuntes m;
    TRutaOnRoad datos;
    DString error;
    TSearchTiming t;
    ASSERT_TRUE(job.Search(g.Id(0, 0), g.Id(19, 19), -1.0f, nullptr, datos, &m, error, 1.39f, false, true, &t, nullptr));
    EXPECT_GE(t.Steps, 256);
    EXPECT_EQ(m.posiciones, t.Steps / 128);
    EXPECT_STREQ(m.texto_proceso.c_str(), "....");
    // The closest remaining distance in whole kilometres.
    ASSERT_FALSE(m.textos.empty());
    for (std::string const& t : m.textos) EXPECT_TRUE(t.size() > 3 && t.substr(t.size() - 3) == "Km ") << t;
    EXPECT_NE(m.textos.front(), m.textos.back());
    EXPECT_GT(m.GetTotal(), 20000);
    EXPECT_EQ(datos.Count(), 39);
  }
  {
    TMonitorApuntes m;
    m.parar_en = 1;
    TRutaOnRoad datos;
    DString error;
    EXPECT_FALSE(job.Search(g.Id(0, 0), g.Id(19, 19), -1.0f, nullptr, datos, &m, error, 1.39f, false, true, nullptr, nullptr));
    EXPECT_TRUE(job.Stopped());
    EXPECT_EQ(m.posiciones, 1);
    EXPECT_TRUE(error.IsEmpty());
  }
}

TEST(RouteSearch, StepLimitOnceWithinAKilometre) {
  // The goal is a lone node beside the start: the first step comes within 1000 m, so the search ends
  // 12 500 steps later instead of exploring the whole grid (about 14 000 links).
  TRejilla g{60, 60};
  g.define = [&](int32_t desde, int32_t hasta, TEnlaceRejilla& e) { e.existe = desde != g.Id(1, 0) && hasta != g.Id(1, 0); };
  TRedLeida l;
  ASSERT_TRUE(l.Lee(g.Red(), "limite.bin")) << l.error.c_str();
  TRouteJob job(l.motor, Perfil(28, 1, 2));
  TMonitorApuntes m;
  TRutaOnRoad datos;
  DString error;
  EXPECT_FALSE(job.Search(g.Id(0, 0), g.Id(1, 0), -1.0f, nullptr, datos, &m, error, 1.39f, false, true, nullptr, nullptr));
  EXPECT_EQ(m.posiciones, (1 + TRouteJob::kPasosCerca) / 128);
  // Far from the goal the whole grid is searched.
  TMonitorApuntes lejos;
  EXPECT_FALSE(job.Search(g.Id(0, 0), 0, -1.0f, nullptr, datos, &lejos, error, 1.39f, false, true, nullptr, nullptr));
  EXPECT_GT(lejos.posiciones, (1 + TRouteJob::kPasosCerca) / 128 + 5);
}

TEST(RouteSearch, FerryOnlyInTheThirdPass) {
  // A 61 x 62 grid whose last row is reached only by a ferry from the middle of the row before, 1 km
  // per step; the search starts in the middle, so it has branched more than 50 times, far from the
  // goal, when it meets the ferry.
  TRejilla g{61, 62};
  g.paso = 0.01;
  g.define = [&](int32_t desde, int32_t hasta, TEnlaceRejilla& e) {
    int32_t const f0 = (desde - 1) / g.ancho, f1 = (hasta - 1) / g.ancho, c0 = (desde - 1) % g.ancho;
    if ((f0 == g.alto - 1) != (f1 == g.alto - 1)) {
      e.existe = c0 == 30;
      e.arista.clase = 4;
    }
  };
  TRedLeida l;
  ASSERT_TRUE(l.Lee(g.Red(), "ferry.bin")) << l.error.c_str();
  TRuta ruta(nullptr);
  for (int32_t mas : {0, 1}) {
    TRouteJob job(l.motor, Perfil(24, 1, 2));
    TRouteRequest p;
    p.Route = &ruta;
    p.Further_Passes = static_cast<uint8_t>(mas);
    bool const ok = job.Three_Pass_Search(p, g.Id(30, 30), g.Id(0, 61));
    EXPECT_EQ(ok, mas == 1);
    EXPECT_EQ(p.Attempts, mas == 1 ? 2 : 0);
    EXPECT_EQ(job.Pass, mas == 1 ? 3 : 1);
    if (ok) {
      ASSERT_NE(ruta.On_Road(), nullptr);
      EXPECT_EQ(ruta.On_Road()->Point(0)->nodo, g.Id(30, 30));
      EXPECT_EQ(ruta.On_Road()->Point(ruta.On_Road()->Count() - 1)->nodo, g.Id(0, 61));
    } else {
      EXPECT_STREQ(p.Error.c_str(), TIdiomaDefGPS::Texto('R', 129).c_str());
    }
  }
  // With the ferry allowed the first pass finds it.
  TRouteJob job(l.motor, Perfil(28, 1, 2));
  TRouteRequest p;
  p.Route = &ruta;
  EXPECT_TRUE(job.Three_Pass_Search(p, g.Id(30, 30), g.Id(0, 61)));
  EXPECT_EQ(p.Attempts, 0);
}

TEST(RouteSearch, StopAfterTheFirstPassRunsNoOther) {
  TRejilla g{20, 20};
  g.paso = 0.01;
  g.define = [&](int32_t desde, int32_t hasta, TEnlaceRejilla& e) { e.existe = desde != 400 && hasta != 400; };
  TRedLeida l;
  ASSERT_TRUE(l.Lee(g.Red(), "parada.bin")) << l.error.c_str();
  TRouteJob job(l.motor, Perfil(28, 1, 2));
  TMonitorApuntes m;
  m.parar_en = 1;
  TRouteRequest p;
  p.Monitor = &m;
  p.Further_Passes = 1;
  EXPECT_FALSE(job.Three_Pass_Search(p, g.Id(0, 0), 400));
  EXPECT_EQ(job.Pass, 1);
  EXPECT_EQ(p.Attempts, 0);
  EXPECT_TRUE(p.Error.IsEmpty());
}

TEST(RouteSearch, FullPoolThrows) {
  // A long strip searched from one end for the lone node 0, which no link reaches: the nodes alive
  // behind the front outgrow the pool's 39 000. Blocks of 16 rows keep the front within the block cache.
  TRejilla g{60, 1200};
  g.paso = 0.0007;
  g.filas_por_bloque = 16;
  TRedLeida l;
  ASSERT_TRUE(l.Lee(g.Red(), "lleno.bin")) << l.error.c_str();
  TRouteJob job(l.motor, Perfil(28, 1, 2));
  TRutaOnRoad datos;
  DString error;
  EXPECT_THROW(job.Search(g.Id(0, 0), 0, -1.0f, nullptr, datos, nullptr, error, 1.39f, false, true, nullptr, nullptr),
               TXErrorLimitesCaminoCorto);
}

TEST(RouteSearch, UnreadableBlockThrowsOutOfTheSearch) {
  TRejilla g{5, 5};
  TRedLeida l;
  ASSERT_TRUE(l.Lee(g.Red(), "ilegible.bin")) << l.error.c_str();
  // The file gone short after the reading: no block header can be read.
  l.f.Cierra();
  ASSERT_TRUE(quorv_test::WriteFileBytes(l.ruta, std::string(static_cast<size_t>(l.red.pos_cabeceras) + 10, '\0')));
  ASSERT_TRUE(red_prueba::Abre(l.f, l.ruta));
  l.red.Release_Blocks();
  TRouteJob job(l.motor, Perfil(28, 1, 2));
  TRutaOnRoad datos;
  DString error;
  try {
    job.Search(g.Id(0, 0), g.Id(4, 4), -1.0f, nullptr, datos, nullptr, error, 1.39f, false, true, nullptr, nullptr);
    ADD_FAILURE() << "searched";
  } catch (TXErrorRouting const& e) {
    EXPECT_EQ(e.codigo, 1);
  }
  EXPECT_EQ(datos.Count(), 0);
}

TEST(RouteSearch, EngineNodeServices) {
  TRejilla g{3, 1};
  TRedLeida l;
  ASSERT_TRUE(l.Lee(g.Red(), "servicios.bin")) << l.error.c_str();
  TRoutingEngine& m = l.motor;
  // Without the multi-network flag every positive identifier is the start network's.
  int32_t n = 2 | (5 << 25);
  EXPECT_EQ(m.Network_Of(n), &l.red);
  EXPECT_EQ(n, 2);
  n = -5;
  EXPECT_EQ(m.Network_Of(n), nullptr);
  // With it, identifiers 0 and 1 are the start network; one no map set holds is none.
  m.Multi_Network = 1;
  n = 2 | (1 << 25);
  EXPECT_EQ(m.Network_Of(n), &l.red);
  n = 2 | (9 << 25);
  EXPECT_EQ(m.Network_Of(n), nullptr);
  TVistaNodo v;
  EXPECT_FALSE(m.Open_Node(2 | (9 << 25), v));
  EXPECT_EQ(m.Block_Of(2 | (9 << 25)), -1);
  ASSERT_TRUE(m.Open_Node(2, v));
  EXPECT_EQ(m.Block_Of(2), 1);
  EXPECT_EQ(m.Link_Target(v, 0), 3);
  EXPECT_EQ(m.Link_Target(v, 1), 1);
  EXPECT_EQ(m.Link_Target(v, 7), 0);
  float largo = 0;
  EXPECT_GE(m.Road_Between(3, 2, largo), 1000);
  EXPECT_FLOAT_EQ(largo, 100.0f);
  EXPECT_EQ(m.Road_Between(1, 3, largo), -1);
  // Primary networks close per arriving link; the node's own bit otherwise.
  EXPECT_FALSE(m.Is_Closed(3, 2, 0));
  m.Mark_Closed(3, 2, 0);
  EXPECT_TRUE(m.Is_Closed(3, 2, 0));
  EXPECT_FALSE(m.Is_Closed(3, 2, 1));
  EXPECT_FALSE(m.Is_Closed(3, -1, -1));
  m.Mark_Closed(3, -1, -1);
  EXPECT_TRUE(m.Is_Closed(3, -1, -1));
  m.Release_Closure();
  EXPECT_FALSE(m.Is_Closed(3, 2, 0));
  EXPECT_FALSE(m.Is_Closed(3, -1, -1));
}

TEST(RouteSearch, LinkTargetFollowsNetworkCrossings) {
  // Network 2's node 2 leaves by a crossing link for node 1 of network 3, and node 3 for a network that
  // is not loaded.
  TRejilla g{3, 1};
  TRedW a = g.Red();
  a.nodos[2].enlaces.push_back(red_prueba::E(0, 0, 0xFFFF, true));
  a.nodos[3].enlaces.push_back(red_prueba::E(0, 0, 0xFFFF, true));
  a.cruces = {{2, 3, 1}, {3, 9, 1}};
  TRedLeida la, lb;
  ASSERT_TRUE(la.Lee(a, "cruce_a.bin")) << la.error.c_str();
  ASSERT_TRUE(lb.Lee(g.Red(), "cruce_b.bin")) << lb.error.c_str();
  la.red.id_red = 2;
  lb.red.id_red = 3;
  TRoutingEngine& m = la.motor;
  m.Select_Networks(0, &la.red, &lb.red);
  TVistaNodo v;
  ASSERT_TRUE(m.Open_Node(2 | (2 << 25), v));
  EXPECT_EQ(m.Link_Target(v, v.enlaces - 1), 1 | (3 << 25));
  EXPECT_EQ(m.Link_Target(v, 0), 3 | (2 << 25));
  ASSERT_TRUE(m.Open_Node(3 | (2 << 25), v));
  EXPECT_EQ(m.Link_Target(v, v.enlaces - 1), 0);
  int32_t n = 1 | (3 << 25);
  EXPECT_EQ(m.Network_Of(n), &lb.red);
  // The search crosses into the other network: 3 -> 2 -> (network 3) 1 -> 2 -> 3. A crossing's turn
  // mask is 3: it is taken only when the node was reached by its link 0 (here from node 3), so from
  // node 1 there is no way across.
  TRouteJob job(m, Perfil(28, 1, 2));
  TRutaOnRoad datos;
  DString error;
  EXPECT_FALSE(job.Search(1 | (2 << 25), 3 | (3 << 25), -1.0f, nullptr, datos, nullptr, error, 1.39f, false, true,
                          nullptr, nullptr));
  ASSERT_TRUE(job.Search(3 | (2 << 25), 3 | (3 << 25), -1.0f, nullptr, datos, nullptr, error, 1.39f, false, true,
                         nullptr, nullptr))
      << error.c_str();
  ASSERT_EQ(datos.Count(), 5);
  EXPECT_EQ(datos.Point(2)->nodo, 1 | (3 << 25));
  // A crossing counts as a level 0 link.
  EXPECT_EQ(datos.Point(1)->nivel, 0);
}

// Start S, goal G straight north of it `h` metres (L1) away, and D east of the middle with d1 + d2 given:
// a direct link S-G of 300 km and a detour S-D-G of two 1 km links of the given level and class.
TRedW Rombo(double h, double d1_mas_d2, int32_t nivel, int32_t clase) {
  double const grados_por_metro = 1.0 / (TPuntoCoord::kUnidadesPorGrado * 0.018640501);
  double const dy = h * grados_por_metro;
  double const dx = (d1_mas_d2 - h) / 2 * grados_por_metro * 16.0 / 11.0;
  TRedW r;
  r.nodos = {red_prueba::Nodo(1.4, 42.4, false, {}),
             red_prueba::Nodo(1.5, 42.5, false, {red_prueba::E(2, 0), red_prueba::E(3, 1)}),
             red_prueba::Nodo(1.5, 42.5 + dy, false, {red_prueba::E(1, 0), red_prueba::E(3, 2)}),
             red_prueba::Nodo(1.5 + dx, 42.5 + dy / 2, false, {red_prueba::E(1, 1), red_prueba::E(2, 2)})};
  TRedBloqueW b;
  b.ultimo = 3;
  b.aristas = {red_prueba::A(10, 100, 300000), red_prueba::A(10, 101, 1000, clase, nivel),
               red_prueba::A(10, 102, 1000, clase, nivel)};
  r.bloques = {b};
  return r;
}

TEST(RouteSearch, RegionAndHierarchyRules) {
  struct Caso {
    double h, d1_mas_d2;
    int32_t nivel, clase;
    bool jerarquia;
    int32_t mascara;
    float factor;
    int32_t coste;
  };
  Caso const casos[] = {
      // 1.39 x 120000 + 10000 = 176800 < 180000: D is closed, the direct link remains.
      {120000, 180000, 0, 1, true, 28, 1.39f, 30000},
      {120000, 170000, 0, 1, true, 28, 1.39f, 200},
      // A wider factor keeps it.
      {120000, 180000, 0, 1, true, 28, 2.0f, 200},
      // Not a long route: no distance pruning.
      {100000, 180000, 0, 1, true, 28, 1.39f, 200},
      // Far from both ends a level above 2 is skipped; above 1 when the mask has bits 0 and 1.
      {120000, 120000, 3, 1, true, 28, 1.39f, 30000},
      {120000, 120000, 2, 1, true, 28, 1.39f, 200},
      {120000, 120000, 2, 1, true, 31, 1.39f, 30000},
      {120000, 120000, 1, 1, true, 31, 1.39f, 200},
      // Ferries are exempt, and so is every link without the hierarchy rules or beside a wide factor.
      {120000, 120000, 3, 4, true, 28, 1.39f, 200},
      {120000, 120000, 3, 1, false, 28, 1.39f, 200},
      {120000, 120000, 3, 1, true, 28, 1.9f, 200},
  };
  for (Caso const& c : casos) {
    TRedLeida l;
    ASSERT_TRUE(l.Lee(Rombo(c.h, c.d1_mas_d2, c.nivel, c.clase), "rombo.bin")) << l.error.c_str();
    TPerfilRuta const p = Perfil(c.mascara, 1, 2);
    l.motor.Release_Closure();
    TRouteSearch s(l.motor, 32, p);
    s.Hierarchy_Rules = c.jerarquia ? 1 : 0;
    s.Init(1, 2, -1.0f, nullptr, nullptr, c.factor, 0);
    EXPECT_NEAR(s.H, c.h, 20);
    int32_t coste = -1;
    for (int32_t id; (id = s.Step()) != -1;) {
      if (id == 2) {
        coste = static_cast<int32_t>(s.Find_Node(2)->coste);
        break;
      }
    }
    EXPECT_EQ(coste, c.coste) << "h " << c.h << " d1+d2 " << c.d1_mas_d2 << " level " << c.nivel << " class " << c.clase
                              << " hierarchy " << c.jerarquia << " mask " << c.mascara << " factor " << c.factor;
  }
}

TEST(RouteSearch, GoalCeilingBelowFactor14) {
  // S, then A 50 km short of G (300 km north): the ceiling becomes 50000 + 200000. E, 40 km north of S
  // and reached from A, lies 260 km from G: inside the ellipse, above the ceiling. G is reached through E
  // (3 short links) or over a 500 km link from A.
  double const m = 1.0 / (TPuntoCoord::kUnidadesPorGrado * 0.018640501);
  TRedW r;
  r.nodos = {red_prueba::Nodo(1.4, 42.4, false, {}),
             red_prueba::Nodo(1.5, 42.5, false, {red_prueba::E(2, 0)}),
             red_prueba::Nodo(1.5, 42.5 + 250000 * m, false, {red_prueba::E(1, 0), red_prueba::E(3, 1), red_prueba::E(4, 3)}),
             red_prueba::Nodo(1.5, 42.5 + 40000 * m, false, {red_prueba::E(2, 1), red_prueba::E(4, 2)}),
             red_prueba::Nodo(1.5, 42.5 + 300000 * m, false, {red_prueba::E(3, 2), red_prueba::E(2, 3)})};
  TRedBloqueW b;
  b.ultimo = 4;
  b.aristas = {red_prueba::A(10, 100, 1000), red_prueba::A(10, 101, 1000), red_prueba::A(10, 102, 1000),
               red_prueba::A(10, 103, 500000)};
  r.bloques = {b};
  TRedLeida l;
  ASSERT_TRUE(l.Lee(r, "techo.bin")) << l.error.c_str();
  for (bool techo : {false, true}) {
    l.motor.Release_Closure();
    TRouteSearch s(l.motor, 32, Perfil(28, 1, 2));
    s.Init(1, 4, -1.0f, nullptr, nullptr, 1.39f, 0);
    s.Goal_Ceiling_On = techo ? 1 : 0;
    EXPECT_NEAR(s.H, 300000, 50);
    int32_t coste = -1;
    for (int32_t id; (id = s.Step()) != -1;) {
      if (id == 4) {
        coste = static_cast<int32_t>(s.Find_Node(4)->coste);
        break;
      }
    }
    EXPECT_EQ(coste, techo ? 50100 : 300) << techo;
  }
}

TEST(RouteSearch, VehicleTopSpeeds) {
  struct Caso {
    int32_t vehiculo, kmh;
  };
  for (Caso c : {Caso{0, 5}, Caso{1, 20}, Caso{2, 160}, Caso{3, 80}, Caso{4, 80}, Caso{5, 160}, Caso{-1, 160}}) {
    EXPECT_EQ(TRouteJob::Max_Speed_Kmh(c.vehiculo), c.kmh) << c.vehiculo;
    TRedLeida l;
    TRouteJob job(l.motor, Perfil(28, 1, c.vehiculo));
    EXPECT_EQ(job.Max_Speed_Code, c.kmh / 5);
    EXPECT_NEAR(job.Max_Speed, c.kmh * 0.2777778, 1e-4);
  }
}

TEST(RouteSearch, ProfileDefaults) {
  TAjustesPerfilRuta a;
  a.Params_Shortest_Route.GetValor();
  a.Algorithm_Shortest_Route.GetValor();
  a.Vehicle_Type.GetValor();
  int32_t const mascaras[] = {28, 20, 23, 23, 28, 4, 7, 23};
  int32_t const vehiculos[] = {0, 0, 0, 0, 2, 2, 2, 2};
  for (int32_t i = 0; i < 8; ++i) {
    EXPECT_EQ(a.Params_Shortest_Route.valores[i], mascaras[i]) << i;
    EXPECT_EQ(a.Algorithm_Shortest_Route.valores[i], 1) << i;
    EXPECT_EQ(a.Vehicle_Type.valores[i], vehiculos[i]) << i;
  }
  EXPECT_STREQ(a.Params_Shortest_Route.seccion, "Rutas");
  EXPECT_STREQ(a.Vehicle_Type.seccion, "TiempoReal");
  // Off-road, vehicle type 0: slot 0.
  EXPECT_EQ(a.Params_Shortest_Route.GetValor(), 28);
  EXPECT_EQ(a.Algorithm_Shortest_Route.GetValor(), 1);
  EXPECT_EQ(a.Vehicle_Type.GetValor(), 0);
}

}  // namespace
