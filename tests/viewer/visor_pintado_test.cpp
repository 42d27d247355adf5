// The device viewer's painting over a started engine: the repaint gate, the repaint request, the
// repaint entry into an application buffer, continuous redraw, the timer beat, the display keep-alive
// and the raster cell cache's repaint from loader threads.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "engine/base/color_ig.h"
#include "engine/facade/config.h"
#include "engine/facade/datos_quorv_gps.h"
#include "engine/facade/display_power.h"
#include "engine/graphics/idc.h"
#include "engine/graphics/imagen_ig.h"
#include "engine/geo/proyeccion.h"
#include "engine/graphics/zoom_scrolls.h"
#include "engine/elements/baliza.h"
#include "engine/elements/balizas.h"
#include "engine/maps/catalogue/indice_mapas.h"
#include "engine/navigation/datos_movil_moving_map.h"
#include "engine/tracks/ruta.h"
#include "engine/viewer/alt_server.h"
#include "engine/tracks/punt_vol.h"
#include "engine/tracks/vol_gps.h"
#include "engine/viewer/visor_quorv_gps_pocket.h"
#include "tests/facade/arranque_motor.h"
#include "tests/geo/vista_plano.h"

namespace {

// The view clock the painting measures with.
std::atomic<uint32_t> g_reloj{100000};
uint32_t Reloj() { return g_reloj.load(); }

// A viewer whose animation step, frame and moving-map step are recorded.
class VisorPintado : public TVisor_QuorvGPSPocket {
 public:
  bool Animation_Step(uint32_t milisegundos, bool& repintar_ya) override {
    pasos_animacion.push_back(milisegundos);
    repintar_ya = false;
    return moviendo;
  }
  void Paint(bool para_aplicacion) override {
    ++frames;
    if (lanza) throw std::runtime_error("drawer");
    // A drawer that blocks for a while on the paint clock.
    g_reloj.fetch_add(tarda_ms);
    TVisor_QuorvGPSPocket::Paint(para_aplicacion);
  }

  std::vector<uint32_t> pasos_animacion;
  bool moviendo = false;
  int frames = 0;
  bool lanza = false;
  uint32_t tarda_ms = 0;
};

struct Registro {
  std::vector<bool> cpu100;
  std::vector<bool> repintados;
  std::atomic<int> repintados_hilos{0};
};

void Cpu100(void* u, bool activo) { static_cast<Registro*>(u)->cpu100.push_back(activo); }
void Repinta(void* u, bool ahora) {
  auto* r = static_cast<Registro*>(u);
  r->repintados_hilos.fetch_add(1);
  (void)ahora;
}
void RepintaUI(void* u, bool ahora) { static_cast<Registro*>(u)->repintados.push_back(ahora); }

int32_t Caja(void* u, char const* texto, char const* /*titulo*/, uint32_t /*flags*/, int32_t /*extra*/) {
  static_cast<std::vector<std::string>*>(u)->push_back(texto);
  return 1;
}

class VisorPintadoTest : public quorv_test::MotorConVentana {
 protected:
  void SetUp() override {
    quorv_test::MotorConVentana::SetUp();
    DString error;
    ASSERT_TRUE(quorv_test::Start_Engine(motor_, ventana_, error)) << error.c_str();
    g_reloj.store(100000);
    Set_Reloj_Vista(&Reloj);
    TVisor_QuorvGPSPocket::Reset_Paint_Logs_For_Testing();
    visor_ = std::make_unique<VisorPintado>();
    documento_ = new TDatos_QuorvGPS_Pocket(&visor_->elemento);
    visor_->Bind_Document(documento_);
    documento_->visor = visor_.get();
    documento_->Set_MessageBox_Callback(&Caja, &cajas_);
    visor_->Set_Window(ventana_);
    visor_->callback_cpu100 = &Cpu100;
    visor_->callback_cpu100_user = &registro_;
    visor_->idc.SetRepaintCallback(&RepintaUI, &registro_);
  }
  void TearDown() override {
    visor_->Shutdown();
    delete documento_;
    visor_.reset();
    Set_Reloj_Vista(nullptr);
    motor_.Close(true);
    quorv_test::MotorConVentana::TearDown();
  }

  // A replayed track makes the fleet live.
  void Fuente_Viva() {
    auto* track = new TVolGPS(&documento_->tracks);
    ASSERT_TRUE(documento_->Add_Element(track));
    ASSERT_NE(documento_->flota.Add_Replay_Mobile(track, true), nullptr);
    ASSERT_TRUE(documento_->flota.Has_Source(-1));
  }

  TQuorvGPSEngineInterface motor_;
  std::unique_ptr<VisorPintado> visor_;
  TDatos_QuorvGPS_Pocket* documento_ = nullptr;
  Registro registro_;
  std::vector<std::string> cajas_;
};

// The application's 16-bit buffer and its context.
struct Buffer {
  Buffer(int w, int h) : ancho(w), alto(h) {
    EXPECT_TRUE(imagen.CreaCompatible(w, h, 16));
    dc.view_width = static_cast<float>(w);
    dc.view_height = static_cast<float>(h);
    dc.BeginPaint(imagen);
  }
  ~Buffer() { dc.Cerrar(); }
  int Cuenta(uint16_t v) const {
    auto const* p = static_cast<uint16_t const*>(imagen.GetBits());
    int const paso = ancho + (ancho & 1);
    int n = 0;
    for (int y = 0; y < alto; ++y)
      for (int x = 0; x < ancho; ++x) n += p[y * paso + x] == v;
    return n;
  }
  void Llena(uint16_t v) {
    auto* p = static_cast<uint16_t*>(imagen.GetBits());
    int const paso = ancho + (ancho & 1);
    for (int i = 0; i < paso * alto; ++i) p[i] = v;
  }
  int ancho;
  int alto;
  TImagenIG imagen;
  IDC dc;
};

uint16_t En565(TColorIG c) { return c.Col16bits_565(); }

TEST_F(VisorPintadoTest, RepaintGateWaitsForTheLastPaintAndTheLayerPaint) {
  VisorPintado& v = *visor_;
  // No live source: at once, also right after a paint.
  v.fin_ultimo_pintado = g_reloj.load();
  EXPECT_TRUE(v.IsOkToRepaint());
  Fuente_Viva();
  struct Caso {
    uint32_t desde_pintado;
    uint32_t capas;
    bool listo;
  };
  for (Caso const& k : {Caso{1500, 0, false}, Caso{1501, 1200, false}, Caso{1801, 1200, true}, Caso{1501, 0, true},
                        Caso{0, 0, false}}) {
    v.fin_ultimo_pintado = g_reloj.load() - k.desde_pintado;
    v.duracion_pintado_capas = k.capas;
    EXPECT_EQ(v.IsOkToRepaint(), k.listo) << k.desde_pintado << " " << k.capas;
  }
}

TEST_F(VisorPintadoTest, RepaintRequestMarksTheViewOnlyOnceItWasPainted) {
  VisorPintado& v = *visor_;
  v.pintado = false;
  v.idc.changed = 0;
  v.Request_Repaint();
  EXPECT_EQ(v.idc.changed, 0);
  v.pintado = true;
  TRepaintOptions ahora;
  ahora.now = 1;
  v.Request_Repaint(&ahora);
  EXPECT_EQ(v.idc.changed, 1);
  EXPECT_EQ(registro_.repintados, (std::vector<bool>{false, true}));
}

TEST_F(VisorPintadoTest, ContinuousRedrawStartsOnceEndsLaterAndFollowsTheAnimation) {
  VisorPintado& v = *visor_;
  EXPECT_TRUE(v.Start_CPU100_Mode());
  EXPECT_TRUE(v.Start_CPU100_Mode());
  EXPECT_EQ(registro_.cpu100, (std::vector<bool>{true}));
  EXPECT_TRUE(v.Is_CPU100_Mode());

  // An end 500 ms away, honoured by the step once it passed; a second delay keeps the first end.
  v.Stop_CPU100_Mode_Later(500);
  v.Stop_CPU100_Mode_Later(5000);
  g_reloj.fetch_add(499);
  v.moviendo = true;
  bool repintar = true;
  v.CPU100_Step(repintar);
  EXPECT_TRUE(v.Is_CPU100_Mode());
  EXPECT_EQ(v.pasos_animacion, (std::vector<uint32_t>{499}));
  // A moving animation started the mode again, which cancelled the end.
  EXPECT_EQ(v.redibujo_continuo_hasta, 0u);
  v.Stop_CPU100_Mode_Later(500);
  g_reloj.fetch_add(500);
  v.CPU100_Step(repintar);
  EXPECT_FALSE(v.Is_CPU100_Mode());
  EXPECT_EQ(registro_.cpu100, (std::vector<bool>{true, false}));
  EXPECT_EQ(v.pasos_animacion.size(), 1u);

  // Nothing moving any more: the mode ends a second later.
  v.Start_CPU100_Mode();
  v.moviendo = false;
  g_reloj.fetch_add(40);
  v.CPU100_Step(repintar);
  EXPECT_TRUE(v.Is_CPU100_Mode());
  g_reloj.fetch_add(1000);
  v.CPU100_Step(repintar);
  EXPECT_FALSE(v.Is_CPU100_Mode());

  // 0 ends it at once.
  v.Start_CPU100_Mode();
  v.Stop_CPU100_Mode_Later(0);
  EXPECT_FALSE(v.Is_CPU100_Mode());
  EXPECT_EQ(registro_.cpu100, (std::vector<bool>{true, false, true, false, true, false}));
}

TEST_F(VisorPintadoTest, TimerBeatStepsOnlyAfterTwoSecondsWithoutPaintAndAlwaysAsksARepaint) {
  VisorPintado& v = *visor_;
  v.Start_CPU100_Mode();
  v.moviendo = true;
  struct Caso {
    uint32_t desde_pintado;
    size_t pasos;
  };
  size_t pasos = 0;
  size_t repintados = registro_.repintados.size();
  for (Caso const& k : {Caso{2000, 0}, Caso{2001, 1}, Caso{10, 0}}) {
    g_reloj.fetch_add(7);
    v.fin_ultimo_pintado = g_reloj.load() - k.desde_pintado;
    v.Msg_Timer_Play();
    pasos += k.pasos;
    EXPECT_EQ(v.pasos_animacion.size(), pasos) << k.desde_pintado;
    EXPECT_EQ(registro_.repintados.size(), ++repintados) << k.desde_pintado;
  }
}

TEST_F(VisorPintadoTest, KeepAliveHoldsOrReleasesTheBacklightAtMostOnceASecond) {
  VisorPintado& v = *visor_;
  TConfig& config = TConfig::Global();
  TDisplayPower& pantalla = TDisplayPower::Global();
  struct Caso {
    int32_t temporizador;
    int32_t carretera;
    int32_t vehiculo;
    bool retenida;
  };
  for (Caso const& k : {Caso{60, 0, 0, false}, Caso{-1, 0, 0, false}, Caso{0, 0, 0, true}, Caso{60, 1, 2, true},
                        Caso{60, 1, 0, false}}) {
    config.ScreenSaveBatsTimer = k.temporizador;
    config.OffRoadOnRoadMode = k.carretera;
    config.Vehicle_Type = k.vehiculo;
    pantalla.Hold_Backlight(!k.retenida);
    g_reloj.fetch_add(1000);
    v.Actu_Pantalla();
    EXPECT_EQ(pantalla.Backlight_Held(), k.retenida) << k.temporizador << " " << k.carretera << " " << k.vehiculo;
    // Again within the second: nothing runs.
    pantalla.Hold_Backlight(!k.retenida);
    g_reloj.fetch_add(999);
    v.Actu_Pantalla();
    EXPECT_EQ(pantalla.Backlight_Held(), !k.retenida);
  }
  config.OffRoadOnRoadMode = 0;
  config.ScreenSaveBatsTimer = 60;
  pantalla.Hold_Backlight(false);
}

TEST_F(VisorPintadoTest, RepaintDrawsTheBackgroundIntoTheApplicationsBufferAndGivesItBack) {
  VisorPintado& v = *visor_;
  TConfig& config = TConfig::Global();
  Buffer app(48, 32);
  HDC const hdc = app.dc.hdc;
  TImagenIG* const doble = app.dc.double_buffer;
  uint16_t const fondo = En565(static_cast<TColorIG>(config.Color_Fondo_Mapa_tn));
  ASSERT_EQ(v.idc.GetProjection(), nullptr);

  // Nothing for a null context or an empty rectangle.
  app.Llena(0x1234);
  v.RepintateI(nullptr, nullptr, false);
  TRectIG const vacio(10, 10, 10, 20);
  v.RepintateI(&app.dc, &vacio, false);
  EXPECT_EQ(app.Cuenta(0x1234), 48 * 32);
  EXPECT_EQ(v.frames, 0);

  // Without a projection only the background; a rectangle partly outside is clipped.
  TRectIG const parte(40, 24, 60, 40);
  v.RepintateI(&app.dc, &parte, false);
  EXPECT_EQ(app.Cuenta(fondo), 8 * 8);
  v.RepintateI(&app.dc, nullptr, false);
  EXPECT_EQ(app.Cuenta(fondo), 48 * 32);
  EXPECT_TRUE(v.pintado);
  config.Vision_Nocturna = 1;
  v.RepintateI(&app.dc, nullptr, false);
  EXPECT_EQ(app.Cuenta(0), 48 * 32);
  config.Vision_Nocturna = 0;
  // Drawn for the application while nothing moves: the frame ends drawing in full again.
  v.idc.reduced_drawing = 0;
  v.RepintateI(&app.dc, nullptr, true);
  EXPECT_EQ(v.idc.reduced_drawing, 0);
  EXPECT_EQ(app.dc.hdc, hdc);
  EXPECT_EQ(app.dc.double_buffer, doble);

  // A frame that throws: the first three are logged, the context is given back each time.
  v.lanza = true;
  for (int i = 0; i < 4; ++i) v.RepintateI(&app.dc, nullptr, false);
  v.lanza = false;
  EXPECT_EQ(app.dc.hdc, hdc);
  std::string const log = quorv_test::Engine_Log_Text();
  size_t n = 0;
  for (size_t p = log.find("UndefException TVisor_QuorvGPSPocket::RepintateI"); p != std::string::npos;
       p = log.find("UndefException TVisor_QuorvGPSPocket::RepintateI", p + 1)) {
    ++n;
  }
  EXPECT_EQ(n, 3u);

  // The speed test: 200 frames, both durations shown, the context given back.
  v.frames = 0;
  v.test_pintado = true;
  v.tarda_ms = 2;
  v.RepintateI(&app.dc, nullptr, false);
  v.tarda_ms = 0;
  EXPECT_FALSE(v.test_pintado);
  EXPECT_EQ(v.frames, 200);
  ASSERT_EQ(cajas_.size(), 1u);
  EXPECT_EQ(cajas_[0], "Test lines with polygons?\r\n no polygons: t= 200\r\nsi polygons: t= 200\r\n");
  EXPECT_EQ(app.dc.hdc, hdc);
  EXPECT_EQ(app.dc.double_buffer, doble);
}

TEST_F(VisorPintadoTest, SlowPaintIsLoggedWithItsPhaseTimes) {
  VisorPintado& v = *visor_;
  Buffer app(16, 16);
  v.tarda_ms = 2999;
  v.RepintateI(&app.dc, nullptr, false);
  EXPECT_EQ(quorv_test::Engine_Log_Text().find("SlowPaints"), std::string::npos);
  v.tarda_ms = 3001;
  v.RepintateI(&app.dc, nullptr, false);
  v.tarda_ms = 0;
  // Without a projection the frame stops before its layers: the whole time is the remaining paint.
  EXPECT_NE(quorv_test::Engine_Log_Text().find("SlowPaints s0,m0,t0,r0,i0,d0,w0,t0,m0,n3001\n"), std::string::npos);
}

TEST_F(VisorPintadoTest, OpenGLThatCannotStartFallsBackToThePlanViewAndIsLoggedThreeTimes) {
  VisorPintado& v = *visor_;
  Buffer app(16, 16);
  for (int i = 0; i < 4; ++i) {
    // The application's buffer is a plain rasterizer buffer: no OpenGL kind to start on.
    v.idc.mode = 2;
    v.RepintateI(&app.dc, nullptr, false);
    EXPECT_EQ(v.idc.mode, 0);
  }
  std::string const log = quorv_test::Engine_Log_Text();
  size_t n = 0;
  for (size_t p = log.find("Error, canceling OpenGL\r\nOpenGL-IDC config error"); p != std::string::npos;
       p = log.find("Error, canceling OpenGL\r\nOpenGL-IDC config error", p + 1)) {
    ++n;
  }
  EXPECT_EQ(n, 3u);
}

TEST_F(VisorPintadoTest, EveryFrameGivesTheTerrainBudgetBack) {
  VisorPintado& v = *visor_;
  Buffer app(16, 16);
  v.idc.terrain = &v;
  v.presupuesto.usados = 120;
  v.presupuesto.pasos = 2;
  EXPECT_FALSE(v.presupuesto.Start());
  v.RepintateI(&app.dc, nullptr, false);
  EXPECT_EQ(v.presupuesto.usados, 0u);
  EXPECT_EQ(v.presupuesto.pasos, 0);
  EXPECT_FALSE(v.presupuesto.agotado);
  EXPECT_TRUE(v.presupuesto.Start());
  v.idc.terrain = nullptr;
}

TEST_F(VisorPintadoTest, FrameDrawsTheTracksAndLeavesTheirPointsPickable) {
  VisorPintado& v = *visor_;
  TProyeccion utm;
  utm.Create(0);
  utm.Set_Zone(static_cast<uint16_t>(('N' << 8) | 31));
  v.idc.SetProjection(utm);
  Buffer app(64, 48);
  v.idc.view_width = 64;
  v.idc.view_height = 48;
  v.idc.CenterOn(geo_test::PuntoUTM(400000.0, 4700000.0), 0.5f);
  auto* track = new TVolGPS(&documento_->tracks);
  ASSERT_TRUE(documento_->Add_Element(track));
  track->flags |= TElementoGPS::kFlagVisible;
  for (int i = -4; i <= 4; ++i) track->puntos.New_Item().posicion = geo_test::PuntoUTM(400000.0 + 10.0 * i, 4700000.0);
  track->Rebuild_Extent();
  uint16_t const fondo = En565(static_cast<TColorIG>(TConfig::Global().Color_Fondo_Mapa_tn));
  v.RepintateI(&app.dc, nullptr, false);
  // The track crosses the view: some pixels are not background, and its points have their pixels.
  EXPECT_LT(app.Cuenta(fondo), 64 * 48);
  TPuntVol const& medio = track->puntos[4];
  ASSERT_NE(medio.pantalla_x, TPuntVol::kSinPantalla);
  EXPECT_NEAR(medio.pantalla_x, 32, 2);
  EXPECT_NEAR(medio.pantalla_y, 24, 2);
  // The chosen coordinate: a light red cross over it.
  v.coordenada_elegida = geo_test::PuntoUTM(400020.0, 4700010.0);
  v.RepintateI(&app.dc, nullptr, false);
  EXPECT_GT(app.Cuenta(En565(TColorIG(255, 128, 128))), 10);
  v.coordenada_elegida = TPuntoCoord();
  // A hint at the centre: a yellow box beside it.
  v.texto_pista = "Hint";
  v.coordenada_pista = geo_test::PuntoUTM(400000.0, 4700000.0);
  v.RepintateI(&app.dc, nullptr, false);
  EXPECT_GT(app.Cuenta(En565(TColorIG(255, 255, 0))), 20);
  v.texto_pista = "";
  // The phases add up to the stopwatch's last mark.
  uint32_t suma = 0;
  for (int i = 0; i < 10; ++i) suma += v.tiempos_fase_pintado[i];
  EXPECT_EQ(suma, v.tiempos_fase_pintado[10]);
}

// An element in the track collection whose drawing fails.
class ElementoQueFalla : public TElementoGPS {
 public:
  ElementoQueFalla() : TElementoGPS(TipoObj_Generico, nullptr) {}
  void Pinta_Elemento(IDCcoord&, int32_t, TTemps64_UTC, TParamsSubTDib*) override { throw std::runtime_error("drawer"); }
};

TEST_F(VisorPintadoTest, LayerThatThrowsIsLoggedWithItsStepAndTheBufferIsGivenBack) {
  VisorPintado& v = *visor_;
  TProyeccion utm;
  utm.Create(0);
  utm.Set_Zone(static_cast<uint16_t>(('N' << 8) | 31));
  v.idc.SetProjection(utm);
  Buffer app(32, 32);
  HDC const hdc = app.dc.hdc;
  v.idc.view_width = 32;
  v.idc.view_height = 32;
  v.idc.CenterOn(geo_test::PuntoUTM(400000.0, 4700000.0), 0.5f);
  documento_->tracks.Insert_Child(new ElementoQueFalla(), -1);
  v.idc.reduced_drawing = 0;
  v.RepintateI(&app.dc, nullptr, true);
  EXPECT_EQ(app.dc.hdc, hdc);
  EXPECT_EQ(v.idc.reduced_drawing, 0);
  std::string const log = quorv_test::Engine_Log_Text();
  EXPECT_NE(log.find("UEx: ECO-3\n"), std::string::npos);
  EXPECT_NE(log.find("UndefException TVisor_QuorvGPSPocket::RepintateI"), std::string::npos);
}

// A costly drawing step in the track collection: it spends 60 ms of the frame's budget when granted.
class PasoCostoso : public TElementoGPS {
 public:
  explicit PasoCostoso(std::vector<std::string>* log) : TElementoGPS(TipoObj_Generico, nullptr), log_(log) {}
  void Pinta_Elemento(IDCcoord& dc, int32_t, TTemps64_UTC, TParamsSubTDib*) override {
    ASSERT_NE(dc.terrain, nullptr);
    TTimeBudget& presupuesto = dc.terrain->presupuesto;
    if (!presupuesto.Start()) {
      log_->push_back("skipped");
      return;
    }
    // The budget reads the monotonic tick: the step's start moved back stands for 60 ms of work.
    presupuesto.inicio -= 60;
    presupuesto.Stop();
    log_->push_back("step");
  }

 private:
  std::vector<std::string>* log_;
};

void Proyeccion_Utm(TVisor_QuorvGPSPocket& v, int ancho, int alto) {
  TProyeccion utm;
  utm.Create(0);
  utm.Set_Zone(static_cast<uint16_t>(('N' << 8) | 31));
  v.idc.SetProjection(utm);
  v.idc.view_width = static_cast<float>(ancho);
  v.idc.view_height = static_cast<float>(alto);
  v.idc.CenterOn(geo_test::PuntoUTM(400000.0, 4700000.0), 0.5f);
}

TEST_F(VisorPintadoTest, CostlyStepsShareOneBudgetPerFrame) {
  VisorPintado& v = *visor_;
  Proyeccion_Utm(v, 32, 32);
  Buffer app(32, 32);
  std::vector<std::string> log;
  for (int i = 0; i < 3; ++i) documento_->tracks.Insert_Child(new PasoCostoso(&log), -1);
  // 60 ms twice stays within 100 ms when the second starts; the third waits for the next frame,
  // which gives the budget back.
  for (int frame = 0; frame < 2; ++frame) {
    log.clear();
    v.RepintateI(&app.dc, nullptr, false);
    EXPECT_EQ(log, (std::vector<std::string>{"step", "step", "skipped"})) << frame;
    EXPECT_EQ(v.presupuesto.pasos, 2) << frame;
    EXPECT_TRUE(v.presupuesto.agotado) << frame;
  }
}

// Whether anything but the background is in the frame so far (layers drawn by the engine's own
// painters leave no name in the record, only pixels).
std::function<bool()> g_hay_dibujo;

std::string Con_Dibujo(char const* nombre) {
  std::string s = nombre;
  if (g_hay_dibujo && g_hay_dibujo()) s += " over drawing";
  return s;
}

// Drawers that write their layer's name into the frame's record.
class CapaGrabada : public TElementoGPS {
 public:
  CapaGrabada(std::vector<std::string>* log, char const* nombre)
      : TElementoGPS(TipoObj_Generico, nullptr), log_(log), nombre_(nombre) {}
  void Pinta_Elemento(IDCcoord&, int32_t, TTemps64_UTC, TParamsSubTDib*) override { log_->push_back(nombre_); }

 private:
  std::vector<std::string>* log_;
  std::string nombre_;
};

class RutaGrabada : public TRuta {
 public:
  RutaGrabada(TElementoGPS* padre, std::vector<std::string>* log) : TRuta(padre), log_(log) {}
  void Pinta_Elemento(IDCcoord&, int32_t, TTemps64_UTC, TParamsSubTDib*) override { log_->push_back(Con_Dibujo("route")); }

 private:
  std::vector<std::string>* log_;
};

class MarcoGrabado : public TChartIndex {
 public:
  MarcoGrabado(TIndiceMapas* catalogo, std::vector<std::string>* log) : TChartIndex(catalogo), log_(log) {}
  void Pinta_Elemento(IDCcoord& dc, int32_t, TTemps64_UTC, TParamsSubTDib*) override {
    log_->push_back(Con_Dibujo("frame"));
    // Over the whole view, so that what comes later shows on top of it.
    dc.SetBrush(TColorIG(0, 0, 255), 0);
    dc.SetPen(TColorIG(0, 0, 255), 1, 0);
    dc.Rectangle(TRectIG(0, 0, 64, 48));
  }

 private:
  std::vector<std::string>* log_;
};

TEST_F(VisorPintadoTest, LayersAreDrawnInTheirOrder) {
  VisorPintado& v = *visor_;
  TConfig& config = TConfig::Global();
  Proyeccion_Utm(v, 64, 48);
  Buffer app(64, 48);
  std::vector<std::string> log;
  // The replayed track sits between two other entries of the track collection.
  documento_->tracks.Insert_Child(new CapaGrabada(&log, "track A"), -1);
  auto* replay = new TVolGPS(&documento_->tracks);
  ASSERT_TRUE(documento_->Add_Element(replay));
  documento_->tracks.Insert_Child(new CapaGrabada(&log, "track B"), -1);
  auto* ruta = new RutaGrabada(&documento_->rutas, &log);
  documento_->rutas.Insert_Child(ruta, -1);
  documento_->indice->Maps.Insert(new MarcoGrabado(documento_->indice, &log));
  config.Pintar_RecuadrosMapas = true;
  // A waypoint file: drawn after the routes and before the frames.
  auto* fichero = new TBalizas(&documento_->balizas);
  ASSERT_TRUE(documento_->Add_Element(fichero));
  fichero->flags |= TElementoGPS::kFlagVisible;
  fichero->New_Waypoint()->posicion = geo_test::PuntoUTM(400020.0, 4700000.0);
  v.coordenada_elegida = geo_test::PuntoUTM(400000.0, 4700000.0);
  uint16_t const cruz = En565(TColorIG(255, 128, 128));
  uint16_t const fondo = En565(static_cast<TColorIG>(config.Color_Fondo_Mapa_tn));
  g_hay_dibujo = [&] { return app.Cuenta(fondo) < 64 * 48; };

  v.RepintateI(&app.dc, nullptr, false);
  EXPECT_EQ(log, (std::vector<std::string>{"track A", "track B", "route", "frame over drawing"}));
  // The chosen-coordinate cross comes after the frames.
  EXPECT_GT(app.Cuenta(cruz), 10);
  EXPECT_GT(app.Cuenta(En565(TColorIG(0, 0, 255))), 64 * 48 / 2);

  // Drawing for the application only leaves the frames out.
  log.clear();
  v.idc.reduced_drawing = 0;
  v.RepintateI(&app.dc, nullptr, true);
  EXPECT_EQ(log, (std::vector<std::string>{"track A", "track B", "route"}));

  // Without the waypoint file nothing is drawn before the frames.
  fichero->flags &= ~TElementoGPS::kFlagVisible;
  log.clear();
  v.RepintateI(&app.dc, nullptr, false);
  EXPECT_EQ(log, (std::vector<std::string>{"track A", "track B", "route", "frame"}));

  // A mobile at the chosen coordinate is drawn over its cross.
  log.clear();
  v.RepintateI(&app.dc, nullptr, false);
  int const sin_movil = app.Cuenta(cruz);
  auto* movil = new TDatosMovilMovingMap(&documento_->flota, nullptr);
  movil->historia->puntos[movil->historia->puntos.Count() - 1].posicion = geo_test::PuntoUTM(400000.5, 4699999.5);
  movil->flags |= TElementoGPS::kFlagVisible;
  movil->activo = true;
  movil->tiene_datos = true;
  ASSERT_NE(documento_->flota.Anyade_Movil(movil), nullptr);
  v.RepintateI(&app.dc, nullptr, false);
  EXPECT_LT(app.Cuenta(cruz), sin_movil - 10);
  movil->flags &= ~TElementoGPS::kFlagVisible;

  // During a replay the first track is left out: the replay draws its own as it goes.
  ASSERT_NE(documento_->flota.Add_Replay_Mobile(replay, true), nullptr);
  ASSERT_TRUE(documento_->flota.Is_Active_With_Selection());
  int32_t const modo = config.Modo_Animacion;
  config.Modo_Animacion = 1;
  log.clear();
  v.RepintateI(&app.dc, nullptr, false);
  config.Modo_Animacion = modo;
  ASSERT_FALSE(log.empty());
  EXPECT_EQ(log.front(), "track B");
  EXPECT_EQ(std::count(log.begin(), log.end(), "track A"), 0);
  v.coordenada_elegida = TPuntoCoord();
  config.Pintar_RecuadrosMapas = false;
  g_hay_dibujo = nullptr;
}

class ViewerPaintThreads : public VisorPintadoTest {};

TEST_F(ViewerPaintThreads, CellRepaintsAreSpacedAndNoneWhileContinuousRedrawIsOn) {
  VisorPintado& v = *visor_;
  v.idc.SetRepaintCallback(&Repinta, &registro_);
  v.duracion_ultimo_pintado = 30;
  v.fin_ultimo_pintado = g_reloj.load();
  auto carga = [&](int vueltas) {
    std::vector<std::thread> hilos;
    std::atomic<int> listos{0};
    for (int i = 0; i < 8; ++i) {
      hilos.emplace_back([&] {
        listos.fetch_add(1);
        while (listos.load() < 8) std::this_thread::yield();
        for (int k = 0; k < vueltas; ++k) TVisor_QuorvGPSPocket::Cell_Repaint_Callback(&v);
      });
    }
    for (auto& h : hilos) h.join();
  };
  struct Caso {
    uint32_t avance;
    bool continuo;
    int repintados;
  };
  // The wait is max(20, 2 x 30) = 60 ms after the last paint end or cell repaint.
  int total = 0;
  for (Caso const& k : {Caso{60, false, 0}, Caso{61, false, 1}, Caso{0, false, 0}, Caso{61, true, 0}, Caso{0, false, 1}}) {
    g_reloj.fetch_add(k.avance);
    v.redibujo_continuo = k.continuo;
    carga(50);
    total += k.repintados;
    EXPECT_EQ(registro_.repintados_hilos.load(), total) << k.avance << " " << k.continuo;
  }
  EXPECT_EQ(v.ultimo_repintado_celda.load(), v.fin_ultimo_pintado.load());
}

}  // namespace
