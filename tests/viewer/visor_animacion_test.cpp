// The viewer's camera over time: the flights of the transitioner, the rotation and tilt animations
// and the other steps of one animation step, on the view's replaced tick.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "engine/facade/config.h"
#include "engine/facade/datos_quorv_gps.h"
#include "engine/navigation/datos_movil_moving_map.h"
#include "engine/tracks/vol_gps.h"
#include "engine/geo/proyeccion.h"
#include "engine/graphics/zoom_scrolls.h"
#include "engine/viewer/transicionador_3d.h"
#include "engine/viewer/visor_quorv_gps_pocket.h"
#include "tests/geo/entorno_geo.h"
#include "tests/support/test_env.h"

namespace {

constexpr int kAncho = 320;
constexpr int kAlto = 240;
constexpr double kPi = 3.14159265358979323846;
const vector3D kCentro(400000.0, 4700000.0, 0.0);

uint32_t g_tick = 0;
uint32_t Tick() { return g_tick; }

// An element placed wherever the test puts it, answering with a scale and speed it is given; it can
// stop answering.
class Movil : public TElementoGPS {
 public:
  Movil() : TElementoGPS(TipoObj_Generico, nullptr) {}
  bool GetCoordsView(int32_t, TPuntoCoord& p, float& rumbo, bool&, float& v, int32_t&, int32_t, float& e) override {
    ++preguntas;
    if (!responde) return false;
    p = posicion;
    rumbo = rotacion;
    v = velocidad;
    e = escala;
    return true;
  }
  TPuntoCoord posicion;
  float rotacion = -10.0f;
  float velocidad = -1.0f;
  float escala = -1.0f;
  bool responde = true;
  int preguntas = 0;
};

// The device viewer with its checks and fast-animation switch counted.
class Visor : public TVisor_QuorvGPSPocket {
 public:
  void Update_Checks() override { ++checks; }
  bool Start_CPU100_Mode() override {
    ++animacion_rapida;
    return true;
  }
  bool Delete_Element(TElementoGPS* e) override {
    borrados.push_back(e);
    return false;
  }
  bool Reserved_32() override { return anade_posiciones; }
  bool anade_posiciones = true;
  int checks = 0;
  int animacion_rapida = 0;
  std::vector<TElementoGPS*> borrados;
};

// A replayed track's object: it plays the track it is given.
class MovilReplay : public TDatosMovilMovingMap {
 public:
  MovilReplay(TElementoGPS* padre, TElementoGPS* track) : TDatosMovilMovingMap(padre), track_(track) {}
  TElementoGPS* Get_Played_Track() override { return track_; }

 private:
  TElementoGPS* track_;
};

class Animacion : public geo_test::ConDatums {
 protected:
  void SetUp() override {
    geo_test::ConDatums::SetUp();
    Set_Reloj_Vista(&Tick);
    g_tick = 1000;
    utm_.Create(0);
    utm_.Set_Zone(('T' << 8) | 31);
    IDC_QuorvGPS& c = visor_.idc;
    c.SetProjection(utm_);
    c.view_width = kAncho;
    c.view_height = kAlto;
    c.PlacePointAt(kCentro, nullptr, 1.0f, nullptr);
    ASSERT_TRUE(c.UpdateView());
  }
  void TearDown() override {
    Set_Reloj_Vista(nullptr);
    geo_test::ConDatums::TearDown();
  }
  TPuntoCoord Geo(vector3D const& p) {
    TPuntoCoord g;
    EXPECT_TRUE(utm_.Unproject(p, g, -1));
    return g;
  }
  // Steps of `paso` ms until the flight ends (at most `maximo` steps); the last result.
  int32_t Vuela(uint32_t paso, int maximo) {
    int32_t r = TTransicionador3D::kVolando;
    for (int i = 0; i < maximo && r == TTransicionador3D::kVolando; ++i) {
      g_tick += paso;
      r = visor_.transicionador.Step(visor_.idc);
    }
    return r;
  }

  TProyeccion utm_;
  Visor visor_;
};

TEST_F(Animacion, FlightDurationFollowsTheScreenDistance) {
  struct Caso {
    double este;  // metres east of the centre (1 pixel per metre)
    bool vuela;
    int32_t duracion;
  };
  Caso const casos[] = {{20.0, false, 0}, {600.0, true, 2000}, {3000.0, true, 7000}, {0.5, false, 0}};
  for (Caso const& caso : casos) {
    TTransicionador3D t;
    bool const vuela =
        t.Start(visor_.idc, nullptr, Geo(kCentro + vector3D(caso.este, 0, 0)), -1, -1.0f, -10.0f);
    EXPECT_EQ(vuela, caso.vuela) << caso.este;
    if (caso.vuela) {
      EXPECT_EQ(t.duracion, caso.duracion) << caso.este;
      EXPECT_TRUE(t.activo);
      EXPECT_EQ(t.tick_fin, g_tick + static_cast<uint32_t>(caso.duracion));
      // 4 d / T^2: the speed peaks at half way having covered half the distance.
      double const s = caso.duracion / 1000.0;
      EXPECT_NEAR(t.aceleracion, 4.0 * t.distancia / (s * s), 1e-3);
      EXPECT_NEAR(t.distancia, caso.este, caso.este * 0.001);
    }
  }
}

TEST_F(Animacion, FlightToAMovingObjectEndsOnItsLatestPosition) {
  Movil m;
  m.posicion = Geo(kCentro + vector3D(600, 0, 0));
  m.rotacion = 1.0f;
  visor_.Set_View_Driver(&m, true, -1);
  ASSERT_EQ(visor_.conductor_vista, &visor_.transicionador);
  EXPECT_EQ(visor_.elemento_a_seguir, &m);
  EXPECT_EQ(visor_.animacion_rapida, 1);
  EXPECT_EQ(visor_.transicionador.duracion, 2000);
  // The object moves north during the flight; the camera ends exactly on its last position.
  double norte = 0.0;
  double velocidad_maxima = 0.0;
  bool repintar = false;
  bool sigue = true;
  for (int i = 0; i < 100 && visor_.conductor_vista == &visor_.transicionador; ++i) {
    g_tick += 40;
    norte += 2.0;
    m.posicion = Geo(kCentro + vector3D(600, norte, 0));
    sigue = visor_.Animation_Step(40, repintar);
    velocidad_maxima = std::max(velocidad_maxima, static_cast<double>(visor_.transicionador.velocidad));
  }
  EXPECT_EQ(visor_.conductor_vista, &m);
  EXPECT_EQ(visor_.elemento_a_seguir, nullptr);
  EXPECT_FALSE(visor_.transicionador.activo);
  EXPECT_TRUE(visor_.transicionador.posicion_camara.Same_Position(m.posicion));
  EXPECT_EQ(visor_.transicionador.rotacion_objetivo, 1.0f);
  EXPECT_TRUE(repintar);
  EXPECT_EQ(visor_.checks, 1);
  (void)sigue;
  // Even acceleration to half way: the peak speed is 2 d / T (the object added little).
  EXPECT_NEAR(velocidad_maxima, 2.0 * 600.0 / 2.0, 60.0);
}

TEST_F(Animacion, FlightWithoutTargetElementArrivesOnTimeOnTheTarget) {
  TPuntoCoord const destino = Geo(kCentro + vector3D(-400, 300, 0));
  TTransicionador3D& t = visor_.transicionador;
  ASSERT_TRUE(t.Start(visor_.idc, nullptr, destino, 1000, -1.0f, -10.0f));
  // Steps of 30 ms: the camera speeds up to half way, then brakes onto the target when the time is up.
  double mitad = -1.0;
  double cerca = t.distancia;
  int pasos = 0;
  while (t.activo && pasos < 100) {
    g_tick += 30;
    int32_t const r = t.Step(visor_.idc);
    ++pasos;
    if (r == TTransicionador3D::kVolando) {
      double const d = t.posicion_camara.Distance(destino, 3);
      cerca = std::min(cerca, d);
      if (g_tick - t.tick_inicio == 510) mitad = d;
    }
  }
  EXPECT_EQ(pasos, 34);
  EXPECT_TRUE(t.posicion_camara.Same_Position(destino));
  // Half the time, about half the way (500 m in all); the last steps come within a step of it.
  EXPECT_NEAR(mitad, 250.0, 25.0);
  EXPECT_LT(cerca, 30.0);
}

// The flight's speeds over the ticks it was stepped at, against /usr/bin/python3 integrating the same
// acceleration law over the same ticks, from GeodSolve's distance between the ends.
TEST_F(Animacion, FlightSpeedsFollowTheAccelerationLawAgainstPython) {
  for (char const* peer : {"/usr/bin/python3", "GeodSolve"}) {
    ASSERT_TRUE(quorv_test::HavePeer(peer)) << peer;
  }
  TPuntoCoord const centro = visor_.idc.GetCenterCoord();
  TPuntoCoord const destino = Geo(kCentro + vector3D(700, -450, 0));
  TPuntoGrados a;
  TPuntoGrados b;
  centro.Get_Grados(a);
  destino.Get_Grados(b);
  std::string const dir = quorv_test::TempDir();
  char linea[200];
  std::snprintf(linea, sizeof linea, "echo '%.10f %.10f %.10f %.10f' | GeodSolve -i -p 9 > %s/geod.txt", a.lat, a.lon,
                b.lat, b.lon, dir.c_str());
  ASSERT_EQ(quorv_test::RunCommand(linea), 0);
  std::istringstream geod(quorv_test::ReadFileBytes(dir + "/geod.txt"));
  double azi1 = 0, azi2 = 0, s12 = 0;
  ASSERT_TRUE(static_cast<bool>(geod >> azi1 >> azi2 >> s12));

  TTransicionador3D& t = visor_.transicionador;
  ASSERT_TRUE(t.Start(visor_.idc, nullptr, destino, 1500, -1.0f, -10.0f));
  EXPECT_NEAR(t.distancia, s12, 0.01);
  // Uneven steps, as paints come.
  uint32_t const pasos[] = {17, 33, 40, 25, 60, 16, 50, 45, 30, 90, 20, 35, 41, 70, 28, 33, 100, 16, 40, 55,
                            38, 22, 61, 44, 30, 18, 75, 33, 29, 40, 50, 66, 34, 25, 17, 45, 60, 33, 20, 40};
  std::vector<double> velocidades;
  std::string lista;
  for (uint32_t p : pasos) {
    g_tick += p;
    lista += std::to_string(p) + ",";
    if (t.Step(visor_.idc) != TTransicionador3D::kVolando) break;
    velocidades.push_back(t.velocidad);
  }
  ASSERT_FALSE(t.activo);
  std::string const guion = dir + "/ley.py";
  ASSERT_TRUE(quorv_test::WriteFileBytes(
      guion,
      std::string("D = ") + std::to_string(s12) +
          "\nT = 1500\na = 4.0 * D / (T / 1000.0) ** 2\nv = 0.0\nx = 0.0\nahora = 0\n"
          "for p in [" + lista + "]:\n"
          "    ahora += p\n    resto = max(0, T - ahora)\n    if resto <= 0:\n        break\n"
          "    d = D - x\n    dt = p / 1000.0\n    r = resto / 1000.0\n"
          "    if resto * 2 > T:\n        v += a * dt\n    else:\n        tt = max(r, dt)\n"
          "        acc = 2.0 * (d - v * tt) / (tt * tt) if tt > 0.01 else -a\n        v += acc * dt\n"
          "    x += v * dt\n    print('%.6f' % v)\n"));
  ASSERT_EQ(quorv_test::RunCommand("/usr/bin/python3 " + guion + " > " + dir + "/ley.txt"), 0);
  std::istringstream ley(quorv_test::ReadFileBytes(dir + "/ley.txt"));
  size_t i = 0;
  double v = 0.0;
  while (ley >> v) {
    ASSERT_LT(i, velocidades.size());
    // The camera moves in its UTM plane and measures on the ellipsoid: a little slack, growing
    // where the braking divides by the short time left.
    EXPECT_NEAR(velocidades[i], v, 0.005 * std::fabs(v) + 0.5) << i;
    ++i;
  }
  EXPECT_EQ(i, velocidades.size());
  EXPECT_GT(i, 20u);
  EXPECT_TRUE(t.posicion_camara.Same_Position(destino));
}

// With a replay running and the moving map taking positions, every replayed object advances by the
// step's time and its fix reaches the moving map; without the moving map's consent nothing moves.
TEST_F(Animacion, ReplayedTracksAdvanceAndFeedTheMovingMap) {
  TConfigPuertos& puertos = TConfig::Global().Puertos;
  TConfigPuerto const antes = puertos.Get_Port(0);
  TConfigPuerto e = antes;
  e.Port_Id = 3;
  puertos.Set_Port(0, e);
  auto* doc = new TDatos_QuorvGPS_Pocket(&visor_.elemento);
  visor_.Bind_Document(doc);
  doc->visor = &visor_;
  doc->flota.Close(false);
  auto* t = new TVolGPS();
  double const t0 = 1.7e9;
  for (int k = 0; k < 10; ++k) {
    TPuntVol& p = t->puntos.New_Item();
    p.posicion = Geo(kCentro + vector3D(0, 20.0 * k, 0));
    p.tiempo = t0 + k;
  }
  t->recalcular = true;
  t->Recalculate(true);
  doc->tracks.Add_Child(t, -1);
  auto* m = new MovilReplay(&doc->flota, t);
  m->tipo_fuente = 3;
  m->activo = true;
  doc->flota.Anyade_Movil(m);
  doc->flota.fuente_replay = 1;
  doc->track_replay = t;
  doc->reloj_replay = t->Start_Time();
  ASSERT_TRUE(doc->flota.Is_Active_With_Selection());
  // Two seconds on at the replay's own rate: the track's third point.
  bool repintar = false;
  visor_.anade_posiciones = false;
  EXPECT_FALSE(visor_.Animation_Step(2000, repintar));
  EXPECT_FALSE(m->ultimo_fix.Position_Valid);
  EXPECT_EQ(doc->reloj_replay.Unix_Seconds(), t0);
  visor_.anade_posiciones = true;
  EXPECT_TRUE(visor_.Animation_Step(2000, repintar));
  EXPECT_NEAR(doc->reloj_replay.Unix_Seconds(), t0 + 2 * doc->Replay_Rate(), 1e-6);
  EXPECT_TRUE(m->ultimo_fix.Position_Valid);
  int const k = static_cast<int>(std::lround(2 * doc->Replay_Rate()));
  ASSERT_LT(k, 10);
  EXPECT_LT(m->ultimo_fix.Position.Distance(t->puntos[k].posicion, 1), 1.0);
  doc->flota.fuente_replay = -1;
  visor_.Shutdown();
  delete doc;
  visor_.datos = nullptr;
  visor_.datos_pocket = nullptr;
  puertos.Set_Port(0, antes);
}

TEST_F(Animacion, FlightScaleClimbsThroughHalfTheDistance) {
  IDC_QuorvGPS& c = visor_.idc;
  // A view of 100 m (focal units) at both ends, 10 km apart.
  c.zoom_scale = static_cast<float>(c.FocalScaleX(100.0));
  TTransicionador3D& t = visor_.transicionador;
  ASSERT_TRUE(t.Start(c, nullptr, Geo(kCentro + vector3D(10000, 0, 0)), 4000, c.zoom_scale, -10.0f));
  EXPECT_EQ(t.modo_escala, TTransicionador3D::kEscalaObjetivo | TTransicionador3D::kEscalaMedia);
  EXPECT_NEAR(t.escala_inicio, 100.0, 0.01);
  EXPECT_NEAR(t.escala_media, 5000.0, 5.0);
  g_tick += 2000;
  ASSERT_EQ(t.Step(c), TTransicionador3D::kVolando);
  EXPECT_NEAR(c.FocalScaleX(t.escala_actual), 5000.0, 5.0);
  g_tick += 1000;
  ASSERT_EQ(t.Step(c), TTransicionador3D::kVolando);
  EXPECT_NEAR(c.FocalScaleX(t.escala_actual), 2550.0, 5.0);
  // The driver's report carries the scale while the mode is set.
  TPuntoCoord p;
  float rumbo = 0.0f, v = 0.0f, escala = 0.0f;
  bool rota = true;
  int32_t tipo = 0;
  EXPECT_TRUE(t.GetCoordsView(0, p, rumbo, rota, v, tipo, 1, escala));
  EXPECT_FALSE(rota);
  EXPECT_EQ(tipo, 2);
  EXPECT_EQ(escala, t.escala_actual);
  g_tick += 1000;
  EXPECT_EQ(t.Step(c), TTransicionador3D::kTerminado);
  EXPECT_NEAR(c.FocalScaleX(t.escala_actual), 100.0, 0.1);
}

TEST_F(Animacion, DrivingTheViewAtOnce) {
  Movil m;
  m.posicion = Geo(kCentro + vector3D(600, 0, 0));
  // A slow last paint: no flight.
  visor_.duracion_ultimo_pintado = 500;
  visor_.Set_View_Driver(&m, true, -1);
  EXPECT_EQ(visor_.conductor_vista, &m);
  EXPECT_FALSE(visor_.transicionador.activo);
  visor_.duracion_ultimo_pintado = 499;
  // Without animation, and for a target too close to fly to.
  visor_.Set_View_Driver(&m, false, -1);
  EXPECT_EQ(visor_.conductor_vista, &m);
  m.posicion = Geo(kCentro + vector3D(20, 0, 0));
  visor_.Set_View_Driver(&m, true, -1);
  EXPECT_EQ(visor_.conductor_vista, &m);
  EXPECT_EQ(visor_.animacion_rapida, 0);
  // An element without a position drives the camera without a flight.
  m.responde = false;
  visor_.Set_View_Driver(&m, true, -1);
  EXPECT_EQ(visor_.conductor_vista, &m);
  EXPECT_FALSE(visor_.transicionador.activo);
}

TEST_F(Animacion, ATargetThatStopsAnsweringEndsTheFlight) {
  Movil m;
  m.posicion = Geo(kCentro + vector3D(600, 0, 0));
  visor_.Set_View_Driver(&m, true, -1);
  ASSERT_TRUE(visor_.transicionador.activo);
  g_tick += 40;
  bool repintar = false;
  EXPECT_TRUE(visor_.Animation_Step(40, repintar));
  m.responde = false;
  g_tick += 40;
  repintar = false;
  visor_.Animation_Step(40, repintar);
  EXPECT_FALSE(visor_.transicionador.activo);
  EXPECT_EQ(visor_.conductor_vista, nullptr);
  EXPECT_EQ(visor_.elemento_a_seguir, nullptr);
  // Nothing asks the gone element again.
  int const preguntas = m.preguntas;
  g_tick += 40;
  EXPECT_FALSE(visor_.Animation_Step(40, repintar));
  EXPECT_EQ(m.preguntas, preguntas);
}

// A target that goes away while it is flown to ends the flight; nothing asks it again.
TEST_F(Animacion, ARemovedTargetEndsTheFlightAtOnce) {
  TVisor_QuorvGPSPocket visor;
  visor.idc.SetProjection(utm_);
  visor.idc.view_width = kAncho;
  visor.idc.view_height = kAlto;
  visor.idc.PlacePointAt(kCentro, nullptr, 1.0f, nullptr);
  ASSERT_TRUE(visor.idc.UpdateView());
  Movil m;
  m.posicion = Geo(kCentro + vector3D(600, 0, 0));
  visor.Set_View_Driver(&m, true, -1);
  ASSERT_EQ(visor.conductor_vista, &visor.transicionador);
  visor.Delete_Element(&m);
  EXPECT_FALSE(visor.transicionador.activo);
  EXPECT_EQ(visor.conductor_vista, nullptr);
  EXPECT_EQ(visor.elemento_a_seguir, nullptr);
  int const preguntas = m.preguntas;
  g_tick += 40;
  bool repintar = false;
  EXPECT_FALSE(visor.Animation_Step(40, repintar));
  EXPECT_EQ(m.preguntas, preguntas);
  // The element that drives the camera itself is forgotten the same way.
  visor.Set_View_Driver(&m, false, -1);
  visor.Delete_Element(&m);
  EXPECT_EQ(visor.conductor_vista, nullptr);
}

TEST_F(Animacion, TiltStopsAtItsLimitsAndLeaves3DBelowZero) {
  IDC_QuorvGPS& c = visor_.idc;
  struct Caso {
    bool reducido;
    float velocidad;
    float limite;
  };
  Caso const casos[] = {{false, 0.2f, 0.95f}, {true, 0.2f, 0.87f}};
  for (Caso const& caso : casos) {
    c.tilt = 0.5f;
    c.camera_animation = true;
    visor_.tilt_reducido = caso.reducido;
    visor_.velocidad_tilt = caso.velocidad;
    int const checks = visor_.checks;
    bool repintar = false;
    int pasos = 0;
    while (visor_.velocidad_tilt != 0.0f && pasos < 100) {
      repintar = false;
      EXPECT_TRUE(visor_.Animation_Step(50, repintar));
      EXPECT_TRUE(repintar);
      ++pasos;
    }
    EXPECT_EQ(c.tilt, caso.limite);
    EXPECT_FALSE(c.camera_animation);
    EXPECT_EQ(visor_.checks, checks + 1);
  }
  // Downward below 0: the view leaves 3D.
  c.mode = 1;
  c.tilt = 0.05f;
  visor_.velocidad_tilt = -0.1f;
  int const checks = visor_.checks;
  bool repintar = false;
  visor_.Animation_Step(100, repintar);
  EXPECT_EQ(c.tilt, 0.0f);
  EXPECT_EQ(visor_.velocidad_tilt, 0.0f);
  EXPECT_EQ(c.mode, 0);
  EXPECT_EQ(visor_.checks, checks + 1);
  // Nothing moves any more.
  repintar = false;
  EXPECT_FALSE(visor_.Animation_Step(100, repintar));
  EXPECT_FALSE(repintar);
}

TEST_F(Animacion, RotationTurnsTheShortWayAndStopsOnTheTarget) {
  IDC_QuorvGPS& c = visor_.idc;
  float const desde = static_cast<float>(350.0 * kPi / 180.0);
  float const hacia = static_cast<float>(10.0 * kPi / 180.0);
  c.SetRotation(desde);
  // As the rotate command sets it: the short way is up by 20 degrees.
  visor_.velocidad_rotacion = 0.05f;
  visor_.rotacion_objetivo = hacia;
  int pasos = 0;
  bool repintar = false;
  while (visor_.velocidad_rotacion != 0.0f && pasos < 100) {
    visor_.Animation_Step(10, repintar);
    ++pasos;
  }
  // 20 degrees at 0.005 rad per 10 ms: 70 steps, the last one clipped.
  EXPECT_EQ(pasos, 70);
  EXPECT_EQ(c.rotation, hacia);
  // "TrackUp_MovingMap" is set by default: no checks.
  EXPECT_EQ(visor_.checks, 0);
  // Downward across the fold the same way.
  c.SetRotation(hacia);
  visor_.velocidad_rotacion = -0.05f;
  visor_.rotacion_objetivo = desde;
  pasos = 0;
  while (visor_.velocidad_rotacion != 0.0f && pasos < 100) {
    visor_.Animation_Step(10, repintar);
    ++pasos;
  }
  EXPECT_EQ(pasos, 70);
  EXPECT_EQ(c.rotation, desde);
}

TEST_F(Animacion, OtherStepsThatKeepTheAnimationGoing) {
  IDC_QuorvGPS& c = visor_.idc;
  bool repintar = false;
  EXPECT_FALSE(visor_.Animation_Step(10, repintar));
  // The keep-animating flag continues on its own.
  visor_.seguir_animando = true;
  EXPECT_TRUE(visor_.Animation_Step(10, repintar));
  EXPECT_FALSE(repintar);
  visor_.seguir_animando = false;
  // A zoom animation of the controller continues the step.
  c.PlaceCoordAt(Geo(kCentro), c.anchor, c.zoom_scale * 4.0f, 2, nullptr);
  ASSERT_TRUE(c.IsAnimating());
  g_tick += 20;
  EXPECT_TRUE(visor_.Animation_Step(20, repintar));
  EXPECT_TRUE(repintar);
  c.zoom_direction = 0;
  c.pan_running = false;
  // In the view with heights the deadline asks to repaint once it has passed.
  c.mode = 2;
  visor_.fin_redibujo_continuo = g_tick + 100;
  repintar = false;
  EXPECT_TRUE(visor_.Animation_Step(10, repintar));
  EXPECT_FALSE(repintar);
  g_tick += 100;
  EXPECT_TRUE(visor_.Animation_Step(10, repintar));
  EXPECT_TRUE(repintar);
  c.mode = 0;
  repintar = false;
  EXPECT_FALSE(visor_.Animation_Step(10, repintar));
}

}  // namespace
