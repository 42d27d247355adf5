#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <utility>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/facade/config.h"
#include "engine/geo/datum.h"
#include "engine/maps/cjto_charts.h"
#include "engine/navigation/detailing_passes.h"
#include "engine/navigation/network_hit.h"
#include "engine/navigation/red_mapa.h"
#include "engine/navigation/route_job.h"
#include "engine/navigation/route_request.h"
#include "engine/navigation/routing_engine.h"
#include "engine/navigation/routing_params.h"
#include "engine/base/idioma_def_gps.h"
#include "engine/base/monitor_proc.h"
#include "engine/elements/baliza.h"
#include "engine/elements/thread_block_elem.h"
#include "engine/facade/config_rtng.h"
#include "engine/tracks/ruta.h"
#include "tests/maps/mapa_fixture.h"
#include "tests/support/mapa_vectorial_doble.h"

namespace {

using quorv_test::TMapaVectorialDoble;

constexpr double kX = 400000.0;
constexpr double kY = 4700000.0;

uint32_t Gris(int, int) { return 0x808080; }

// A road network that finds a link at a set squared distance and counts what is asked of it.
class RedDoble : public TRedMapa {
 public:
  RedDoble() : TRedMapa(true) {}
  bool Find_Nearest_Link(TPuntoCoord const& posicion, double& radio2, bool, int32_t& nodo, TLinkHit& hit) override {
    ++busquedas;
    radio_pedido = radio2;
    if (distancia2 < 0.0 || distancia2 >= radio2) return false;
    radio2 = distancia2;
    nodo = -1;
    hit.id_carretera = carretera;
    hit.punto = posicion;
    hit.nodo_origen = 10;
    hit.nodo_destino = 11;
    return true;
  }
  void Release_Blocks() override { liberaciones.fetch_add(1); }

  double distancia2 = -1.0;
  int32_t carretera = 0;
  int busquedas = 0;
  double radio_pedido = 0.0;
  std::atomic<int> liberaciones{0};
};

// A map of the set: a raster square carrying a vector map whose first network is a double.
struct MapaRed {
  TMapa* mapa = nullptr;
  TMapaVectorialDoble* vect = nullptr;
  RedDoble* red = nullptr;
  std::unique_ptr<TRedesMapa> redes;
};

class RutasConjunto : public mapa_test::MapaTest {
 protected:
  void TearDown() override {
    TConfig::Global().MapsMaxNumber = 3;
    mapa_test::MapaTest::TearDown();
  }
  // The networks outlive the set's maps: a map removed leaves its networks to the test.
  bool Nuevo(MapaRed& r, char const* base, double paso, uint32_t tipo, double x0 = kX) {
    r.mapa = new TMapa(&set);
    if (!Lee_Mapa(*r.mapa, base, static_cast<int>(20 / paso), static_cast<int>(20 / paso), x0, kY, paso, Gris)) {
      delete r.mapa;
      return false;
    }
    r.mapa->flags |= TElementoGPS::kFlagVisible;
    r.vect = new TMapaVectorialDoble(r.mapa);
    r.mapa->Vector_Map = r.vect;
    r.red = new RedDoble();
    r.red->datum_mapa = Datums_Engine().Current_Index();
    r.redes = std::make_unique<TRedesMapa>(r.red, new TRedMapa(false));
    r.vect->redes_prueba = r.redes.get();
    r.mapa->Kind = tipo;
    if (!dentro.Rellenado()) {
      TPuntoCoordE e;
      EXPECT_TRUE(r.mapa->Pixel_To_Coord(vector2D(r.mapa->Bitmap_Width / 2.0, r.mapa->Bitmap_Height / 2.0), e));
      dentro = e.Get_Coord();
    }
    return true;
  }
  bool Anyade(MapaRed& r) {
    DString error;
    bool const ok = set.Add_Map(r.mapa, 1, error, nullptr, nullptr, nullptr);
    EXPECT_TRUE(ok) << mapa_test::Texto(error);
    return ok;
  }

  TCjtoCharts set{nullptr};
  TPuntoCoord dentro;
};

TEST_F(RutasConjunto, APointIsPlacedOnTheClosestRoadOfTheRoutingMaps) {
  TConfig::Global().MapsMaxNumber = 0;
  MapaRed a, b, c;
  ASSERT_TRUE(Nuevo(a, "a", 0.25, 0x1));
  ASSERT_TRUE(Nuevo(b, "b", 0.5, 0x200));
  ASSERT_TRUE(Nuevo(c, "c", 1.0, 0x4));
  ASSERT_TRUE(Anyade(a) && Anyade(b) && Anyade(c));
  a.red->carretera = 1;
  b.red->carretera = 2;
  c.red->carretera = 3;
  float const t = 0.0008952465f;
  struct Caso {
    double da, db, dc;
    int32_t carretera;  // 0: nothing found
  };
  Caso const casos[] = {
      {0.0002, -1.0, 0.0, 1},     // the only routing map with a road
      {0.0002, 0.0001, 0.0, 2},   // the later map is closer than 0.9 times the tolerance
      {-1.0, 0.0005, 0.0, 2},     // the first map finds nothing
      {-1.0, -1.0, 0.0001, 0},    // a map without routing kind is not asked
      {0.0002, 0.00085, 0.0, 1},  // within the tolerance but not within 0.9 times it
  };
  for (Caso const& k : casos) {
    a.red->distancia2 = k.da;
    b.red->distancia2 = k.db;
    c.red->distancia2 = k.dc;
    TNetworkHit hit;
    bool const ok = set.Locate_On_Network(dentro, t, false, hit);
    EXPECT_EQ(ok, k.carretera != 0) << k.da << " " << k.db;
    EXPECT_EQ(hit.segundo_id, k.carretera == 0 ? -1 : k.carretera);
    if (ok) {
      EXPECT_EQ(hit.red, k.carretera == 1 ? a.red : b.red);
      EXPECT_EQ(hit.tercer_id, 10);
      EXPECT_EQ(hit.cuarto_id, 11);
      EXPECT_EQ(hit.mismo_datum, 1);
    }
  }
  EXPECT_EQ(c.red->busquedas, 0);
  // The tolerance reaches the networks unchanged, then 0.9 times it.
  EXPECT_FLOAT_EQ(static_cast<float>(a.red->radio_pedido), t);
  EXPECT_FLOAT_EQ(static_cast<float>(b.red->radio_pedido), t * 0.9f);
  TNetworkHit hit;
  EXPECT_FALSE(set.Locate_On_Network(TPuntoCoord(), t, false, hit));
}

TEST_F(RutasConjunto, ResettingTheNetworksCollectsTheLoadedOnesAndFreesTheirCaches) {
  TConfig::Global().MapsMaxNumber = 0;
  MapaRed a, b;
  ASSERT_TRUE(Nuevo(a, "a", 0.5, 0x1));
  ASSERT_TRUE(Nuevo(b, "b", 1.0, 0x1));
  a.red->num_nodos = 5;
  a.red->id_red = 2;
  a.red->valor_grupo = 7;
  b.red->num_nodos = 1;
  b.red->id_red = 3;
  ASSERT_TRUE(Anyade(a) && Anyade(b));
  set.Reset_Routing_Networks();
  TRoutingEngine& e = *set.Routing_Engine;
  // b holds a single node: a is the last loaded network.
  EXPECT_EQ(e.Start_Network, a.red);
  EXPECT_EQ(e.Map_Group, 7);
  EXPECT_EQ(e.Multi_Network, 1);
  EXPECT_EQ(e.Network_In_Table(2), a.red);
  EXPECT_EQ(e.Network_In_Table(3), b.red);
  EXPECT_EQ(a.red->liberaciones.load(), 1);
  EXPECT_EQ(b.red->liberaciones.load(), 1);
  // The engine's lock is free again.
  EXPECT_TRUE(e.Lock()->TryEnter());
  e.Lock()->Leave();
}

// The set's maps change on the test's thread while another thread resets the routing networks:
// no network is used after its map left.
TEST_F(RutasConjunto, NetworksResetOnAnotherThreadWhileMapsComeAndGoThreads) {
  TConfig::Global().MapsMaxNumber = 0;
  std::vector<std::unique_ptr<MapaRed>> mapas;
  for (int i = 0; i < 6; ++i) {
    auto r = std::make_unique<MapaRed>();
    std::string const base = "m" + std::to_string(i);
    ASSERT_TRUE(Nuevo(*r, base.c_str(), 1.0, 0x1));
    r->red->num_nodos = 3;
    r->red->id_red = 2 + i;
    mapas.push_back(std::move(r));
  }
  std::atomic<bool> fin{false};
  std::atomic<int> vueltas{0};
  std::thread detalle([&] {
    while (!fin.load()) {
      set.Reset_Routing_Networks();
      vueltas.fetch_add(1);
    }
  });
  for (int ronda = 0; ronda < 20; ++ronda) {
    for (auto& r : mapas) {
      if (r->mapa == nullptr) {
        int32_t const id = r->red->id_red;
        r->redes.reset();
        std::string const base = "n" + std::to_string(ronda) + "_" + std::to_string(id);
        ASSERT_TRUE(Nuevo(*r, base.c_str(), 1.0, 0x1));
        r->red->num_nodos = 3;
        r->red->id_red = id;
      }
      ASSERT_TRUE(Anyade(*r));
    }
    // Each removal deletes its map under the change lock, waiting for a reset under way.
    for (auto& r : mapas) {
      ASSERT_TRUE(set.Remove_Map(r->mapa));
      r->mapa = nullptr;
    }
  }
  fin.store(true);
  detalle.join();
  EXPECT_GT(vueltas.load(), 0);
}

// The viewer's side of the hand-over: the routing thread posts the name and waits; the test's thread,
// standing for the user-interface thread, serves it.
struct Paso {
  std::mutex m;
  std::condition_variable cv;
  std::string pedido;
  bool hay_pedido = false;
  bool hay_respuesta = false;
  bool respuesta = false;

  static bool Entrega(void* contexto, TStringNomFitx const& nombre, TMonitorProc*, DString&) {
    auto* p = static_cast<Paso*>(contexto);
    std::unique_lock<std::mutex> l(p->m);
    p->pedido = nombre.c_str();
    p->hay_pedido = true;
    p->cv.notify_all();
    p->cv.wait(l, [p] { return p->hay_respuesta; });
    p->hay_respuesta = false;
    return p->respuesta;
  }
};

struct CargadorUi {
  TCjtoCharts* set = nullptr;
  TMapa* mapa = nullptr;
  std::thread::id hilo;
  static bool Carga(void* contexto, TStringNomFitx const&, DString& error) {
    auto* c = static_cast<CargadorUi*>(contexto);
    c->hilo = std::this_thread::get_id();
    return c->set->Add_Map(c->mapa, 1, error, nullptr, nullptr, nullptr);
  }
};

TEST_F(RutasConjunto, AnOpeningAskedFromAnotherThreadRunsOnTheUserInterfaceThreadThreads) {
  TConfig::Global().MapsMaxNumber = 0;
  MapaRed a;
  ASSERT_TRUE(Nuevo(a, "a", 1.0, 0x1));
  CargadorUi cargador;
  cargador.set = &set;
  cargador.mapa = a.mapa;
  set.Loader = &CargadorUi::Carga;
  set.Loader_Context = &cargador;
  // Without a hand-over nothing is opened off the user-interface thread.
  int32_t sin_paso = -1;
  std::thread([&] { sin_paso = set.Load_Map_By_Name(TStringNomFitx("a.map")); }).join();
  EXPECT_EQ(sin_paso, 0);
  EXPECT_EQ(set.Loaded_Maps.Count(), 0);

  Paso paso;
  set.Loader_Handover = &Paso::Entrega;
  set.Loader_Handover_Context = &paso;
  int32_t resultado = -1;
  int32_t mapas_vistos = -1;
  std::thread ruta([&] {
    // A route holds the change lock for its whole run; the opening lets it go while it waits.
    TCjtoCharts::TBloqueoCompartido bloqueo(set);
    resultado = set.Load_Map_By_Name(TStringNomFitx("a.map"));
    mapas_vistos = set.Loaded_Maps.Count();
  });
  {
    std::unique_lock<std::mutex> l(paso.m);
    paso.cv.wait(l, [&] { return paso.hay_pedido; });
    paso.hay_pedido = false;
    std::string const nombre = paso.pedido;
    l.unlock();
    bool const ok = set.Load_Map_By_Name(TStringNomFitx(nombre.c_str())) == 1;
    l.lock();
    paso.respuesta = ok;
    paso.hay_respuesta = true;
    paso.cv.notify_all();
  }
  ruta.join();
  EXPECT_EQ(resultado, 1);
  EXPECT_EQ(mapas_vistos, 1);
  EXPECT_EQ(cargador.hilo, std::this_thread::get_id());
  EXPECT_EQ(set.Loading, 0);
}

// What the route jobs of the test were asked, in order.
struct Registro {
  std::vector<double> radios;
  std::vector<bool> con_corredor;
  std::vector<int32_t> elecciones;
  std::vector<bool> con_hijo;
  bool responde = true;
  bool lanza = false;
  int puntos_principal = 3;
  float rumbo_visto = 0.0f;
};

class TrabajoDoble : public TRouteJob {
 public:
  TrabajoDoble(TRoutingEngine& e, Registro& r) : TRouteJob(e), reg(r) {}
  bool Calculate(TRouteRequest& p, double radio2, TRuta* antigua, bool) override {
    reg.radios.push_back(radio2);
    reg.con_corredor.push_back(antigua != nullptr);
    reg.elecciones.push_back(Engine.Network_Choice);
    reg.con_hijo.push_back(p.Monitor != nullptr && dynamic_cast<TMonitorProcHijo*>(p.Monitor) != nullptr);
    reg.rumbo_visto = p.Start_Heading;
    if (reg.lanza) throw std::runtime_error("job failed");
    // The main-road search answers on the first try only with the wide radius.
    if (Engine.Network_Choice == 1 && radio2 < 0.05) return false;
    if (!reg.responde) return false;
    int const n = Engine.Network_Choice == 1 ? reg.puntos_principal : 2;
    for (int i = 0; i < n; ++i) {
      auto* b = new TBaliza(p.Route);
      b->posicion = i == 0 ? p.Start : p.Goal;
      p.Route->Insert_Waypoint(b, -1, false);
    }
    if (p.Route->On_Road() == nullptr) p.Route->Set_On_Road(new TRutaOnRoad());
    p.Time_To_Search = 1500;
    p.Attempts = 4;
    return true;
  }
  Registro& reg;
};

class MotorDoble : public TRoutingEngine {
 public:
  MotorDoble(TCjtoCharts* s, Registro& r) : TRoutingEngine(s), reg(r) {}
  std::unique_ptr<TRouteJob> New_Route_Job() override { return std::make_unique<TrabajoDoble>(*this, reg); }
  Registro& reg;
};

class RutaDoble : public TRuta {
 public:
  RutaDoble() : TRuta(nullptr) {}
  void Cambia_Datums_Todo(int32_t desde, int32_t hacia) override {
    conversiones.emplace_back(desde, hacia);
    TRuta::Cambia_Datums_Todo(desde, hacia);
  }
  std::vector<std::pair<int32_t, int32_t>> conversiones;
};

class CalculoRuta : public RutasConjunto {
 protected:
  void SetUp() override {
    RutasConjunto::SetUp();
    TConfig::Global().MapsMaxNumber = 0;
    delete set.Routing_Engine;
    set.Routing_Engine = new MotorDoble(&set, reg);
  }
  void TearDown() override {
    TRoutingParams::Bind_Mask_Setting(nullptr);
    RutasConjunto::TearDown();
  }
  // Two road maps `separacion` metres apart, each with a link at its middle and a loaded main-road
  // network; the points in their middles.
  void Dos_Mapas(double separacion) {
    ASSERT_TRUE(Nuevo(a, "a", 1.0, 0x1, kX));
    inicio = dentro;
    dentro = TPuntoCoord();
    ASSERT_TRUE(Nuevo(b, "b", 1.0, 0x1, kX + separacion));
    fin = dentro;
    for (MapaRed* r : {&a, &b}) {
      r->red->distancia2 = 0.0001;
      r->red->valor_grupo = 5;
      // A loaded network holds more than one node.
      r->redes->segunda->num_bloques = 1;
      r->redes->segunda->num_nodos = 2;
      ASSERT_TRUE(Anyade(*r));
    }
    a.red->id_red = 2;
    b.red->id_red = 3;
  }
  bool Calcula(TRouteRequest& p) {
    p.Route = &ruta;
    bool const ok = set.Calculate_Route(p);
    // The engine's lock is free after every path.
    EXPECT_TRUE(set.Routing_Engine->Lock()->TryEnter());
    set.Routing_Engine->Lock()->Leave();
    return ok;
  }
  static std::string Linea(int i) { return TIdiomaDefGPS::Global().MovingMap[i].c_str(); }

  Registro reg;
  MapaRed a, b;
  TPuntoCoord inicio, fin;
  RutaDoble ruta;
};

TEST_F(CalculoRuta, AMainRoadRouteLeadsOnlyBeyondOneKilometre) {
  struct Caso {
    double separacion;
    std::vector<double> radios;
    std::vector<bool> corredor;
  };
  Caso const casos[] = {
      {900.0, {0.0008952465}, {false}},
      {5000.0, {0.01, 0.1, 0.0008952465}, {false, false, true}},
  };
  for (Caso const& c : casos) {
    set.Vacia();
    reg = Registro();
    dentro = TPuntoCoord();
    a = MapaRed();
    b = MapaRed();
    Dos_Mapas(c.separacion);
    TMonitorProc monitor;
    TRouteRequest p;
    p.Start = inicio;
    p.Goal = fin;
    p.Monitor = &monitor;
    ASSERT_TRUE(Calcula(p)) << c.separacion;
    ASSERT_EQ(reg.radios.size(), c.radios.size()) << c.separacion;
    for (size_t i = 0; i < c.radios.size(); ++i) {
      EXPECT_NEAR(reg.radios[i], c.radios[i], 1e-9) << c.separacion << " " << i;
      EXPECT_EQ(reg.con_corredor[i], c.corredor[i]);
    }
    // The job under the main-road route runs on a sub-monitor; the request's monitor comes back.
    EXPECT_EQ(reg.con_hijo.back(), c.radios.size() > 1);
    EXPECT_EQ(p.Monitor, &monitor);
    EXPECT_EQ(p.Route, &ruta);
    EXPECT_FLOAT_EQ(p.Start_Radius, 30000.0f);
    EXPECT_EQ(p.Start_Hit.red, a.red);
    EXPECT_EQ(p.Goal_Hit.red, b.red);
    ASSERT_NE(ruta.On_Road(), nullptr);
    // Timings in seconds, counts as they are.
    EXPECT_FLOAT_EQ(ruta.On_Road()->Tiempos[3], 1.5f);
    EXPECT_EQ(ruta.On_Road()->Intentos, 4);
  }
}

TEST_F(CalculoRuta, EndsThatCannotBeJoinedGiveTheirTexts) {
  Dos_Mapas(5000.0);
  struct Caso {
    char const* que;
    bool inicio_fuera, fin_fuera, otra_familia;
    int linea;
  };
  Caso const casos[] = {
      {"start in the sea", true, false, false, 170},
      {"both in the sea", true, true, false, 170},
      {"end in the sea", false, true, false, 169},
      {"other family", false, false, true, 196},
  };
  TPuntoCoordE e;
  ASSERT_TRUE(a.mapa->Pixel_To_Coord(vector2D(2000, 2000), e));
  TPuntoCoord const mar = e.Get_Coord();
  for (Caso const& c : casos) {
    b.red->valor_grupo = c.otra_familia ? 6 : 5;
    TRouteRequest p;
    p.Start = c.inicio_fuera ? mar : inicio;
    p.Goal = c.fin_fuera ? mar : fin;
    EXPECT_FALSE(Calcula(p)) << c.que;
    EXPECT_EQ(std::string(p.Error.c_str()), Linea(c.linea)) << c.que;
    EXPECT_FALSE(Linea(c.linea).empty());
  }
  EXPECT_TRUE(reg.radios.empty());
  TRouteRequest sin;
  EXPECT_FALSE(Calcula(sin));
  EXPECT_EQ(std::string(sin.Error.c_str()), Linea(170));
}

TEST_F(CalculoRuta, ARouteFromAnotherDatumComesBackConverted) {
  Dos_Mapas(900.0);
  int32_t const actual = Datums_Engine().Current_Index();
  ASSERT_GE(Datums_Engine().Count(), 2);
  int32_t const otro = actual == 0 ? 1 : 0;
  b.red->datum_mapa = otro;
  TRouteRequest p;
  p.Start = inicio;
  p.Goal = fin;
  ASSERT_TRUE(Calcula(p));
  ASSERT_EQ(ruta.conversiones.size(), 1u);
  EXPECT_EQ(ruta.conversiones[0], std::make_pair(otro, actual));
}

TEST_F(CalculoRuta, WalkingClearsTheDetourLimitAndAThrowingJobLeavesNothingBehind) {
  Dos_Mapas(5000.0);
  TintConfig modo(0), perfiles(1);
  TintConfigRtngMode vehiculo(false, "TiempoReal", "Vehicle_Type", nullptr, "0,0,0,0,0,0,0,0", modo, perfiles);
  TintConfigRtng mascara(false, "Rtng", "Params_Shortest_Route", nullptr, "8,8,8,8,8,8,8,8", vehiculo, modo, perfiles,
                         true);
  TRoutingParams::Bind_Mask_Setting(&mascara);
  TMonitorProc monitor;
  TRouteRequest p;
  p.Start = inicio;
  p.Goal = fin;
  p.Start_Heading = 1.0f;
  p.Monitor = &monitor;
  ASSERT_TRUE(Calcula(p));
  EXPECT_FLOAT_EQ(reg.rumbo_visto, -1.0f);
  EXPECT_FLOAT_EQ(p.Start_Heading, -1.0f);
  reg.lanza = true;
  TRouteRequest q;
  q.Start = inicio;
  q.Goal = fin;
  q.Start_Heading = 1.0f;
  q.Monitor = &monitor;
  EXPECT_THROW(Calcula(q), std::runtime_error);
  EXPECT_EQ(q.Monitor, &monitor);
  EXPECT_EQ(q.Route, &ruta);
  EXPECT_TRUE(set.Routing_Engine->Lock()->TryEnter());
  set.Routing_Engine->Lock()->Leave();
}

TEST_F(CalculoRuta, AFixedPathRouteStartsWithOneWaypointAndOneOnRoadPoint) {
  Dos_Mapas(900.0);
  ruta.Fixed_Path = 1;
  TRouteRequest p;
  p.Start = inicio;
  p.Goal = fin;
  // The base road following finds nothing, but the route is prepared for it.
  EXPECT_FALSE(Calcula(p));
  ASSERT_EQ(ruta.Numero(), 1);
  // 401 is the start's manoeuvre code, the one detailing and guidance read; its display word is a new
  // waypoint's.
  EXPECT_EQ(Manoeuvre_Code(ruta.Waypoint(0)), 401);
  EXPECT_EQ(ruta.Waypoint(0).pantalla, TBaliza(nullptr).pantalla);
  EXPECT_NEAR(ruta.Waypoint(0).radio.Get(), 0.001f, 1e-6);
  EXPECT_TRUE(ruta.Waypoint(0).nom.IsEmpty());
  ASSERT_NE(ruta.On_Road(), nullptr);
  ASSERT_EQ(ruta.On_Road()->Count(), 1);
  // A link below 1: the hit's third id, then its road id.
  EXPECT_EQ(ruta.On_Road()->puntos[0].nodo, 10);
  EXPECT_EQ(ruta.On_Road()->puntos[0].carretera, 0);
  EXPECT_TRUE(reg.radios.empty());
  int32_t e = 0, l = 0;
  TThreadBlockElem::Cuentas(ruta, e, l);
  EXPECT_EQ(e + l, 0);
}

}  // namespace
