// The guidance controls on the real engine while it follows a route simulated over the Andorra sample
// map: at every point of the drive each control shows what the engine's fields say at that moment.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "app/controls/gadget_arrow_goto.h"
#include "app/controls/gadget_next_manuobre.h"
#include "app/controls/user_control_dist_next_radar.h"
#include "app/controls/user_control_lanes.h"
#include "app/controls/user_control_map_info_next.h"
#include "app/controls/user_control_max_velocity.h"
#include "app/elements/pdaui_engine_element_label.h"
#include "app/elements/pdaui_engine_element_page.h"
#include "app/shell/page_main.h"
#include "app/shell/tarvik_app.h"
#include "engine/base/monitor_proc.h"
#include "engine/facade/config.h"
#include "engine/facade/datos_gps_actual.h"
#include "engine/facade/datos_quorv_gps.h"
#include "engine/facade/thread_pitidos.h"
#include "engine/graphics/idc.h"
#include "engine/graphics/images/dib_ig_y_mask.h"
#include "engine/navigation/datos_movil_moving_map.h"
#include "engine/tracks/ruta.h"
#include "engine/vectormaps/geo_code.h"
#include "engine/viewer/visor_quorv_gps_pocket.h"
#include "tests/controls/arrow_direction.h"
#include "tests/facade/arranque_motor.h"
#include "tests/support/app/headless_engine.h"
#include "tests/support/app/tarvik_app_double.h"
#include "tests/support/lienzo.h"
#include "tests/support/nombre_fitx.h"

namespace {

using quorv_test::HeadlessEngine;

// Draws an element alone on a canvas of its size.
struct Drawn {
  Drawn(TPDAUIEngineElement& e, int w, int h) : canvas(w, h) {
    IDC dc;
    dc.rasterizer = &canvas.r;
    e.Draw(dc, 0, 0);
    dc.rasterizer = nullptr;
  }
  bool Empty() const { return canvas.Cuenta(Lienzo::kFondo) == canvas.w() * canvas.h(); }
  Lienzo canvas;
};

// A parent that keeps its child where the test placed it when the child asks for a new layout.
class Holder : public TPDAUIEngineElementBox {
 public:
  void Relayout() override { ++relayouts; }
  int relayouts = 0;
};

class GuidanceAndorra : public quorv_test::MotorConVentana {
 protected:
  void SetUp() override {
    MotorConVentana::SetUp();
    if (HasFatalFailure()) return;
    // The cues of the drive wait on the sound queue and are never played.
    TThreadPitidos::Set_Hold_For_Tests(true);
    TConfig& c = TConfig::Global();
    savedMode_ = c.OffRoadOnRoadMode;
    c.OffRoadOnRoadMode = 1;
    toolkit_.skinSettings.screenWidth = 480;
    toolkit_.skinSettings.screenHeight = 800;
    toolkit_.skinsFolder = quorv_test::Nombre(std::string(QUORV_DATA_SOURCE_DIR) + "/symbols/skins").c_str();
    DString name = "palvetro";
    DString error;
    ASSERT_TRUE(toolkit_.LoadSkin(name, 0, error)) << error.c_str();
    app_ = std::make_unique<quorv_test::HeadlessTarvikApp>(life_, toolkit_);
    ASSERT_TRUE(quorv_test::Start_Engine(app_->engine, ventana_, error)) << error.c_str();
    Vector<TStringNomFitx> files(2, 2);
    files.Insert(new TStringNomFitx(quorv_test::Nombre(std::string(QUORV_BIN_DIR) + "/maps/Andorra.vmap")));
    ASSERT_TRUE(app_->engine.Abre_Archivos(files, nullptr, false));
    page_ = std::make_unique<TPDAUIEngineElementPage>(&toolkit_);
    page_->Create(&toolkit_, page_.get(), nullptr, nullptr, nullptr);
  }
  void TearDown() override {
    holders_.clear();
    page_.reset();
    app_.reset();
    TConfig::Global().OffRoadOnRoadMode = savedMode_;
    TConfig::Global().WritePrivateProfileString2("TiempoReal", "LastGPSPosition", "");
    TThreadPitidos::Global().Clear_Queue();
    TThreadPitidos::Set_Hold_For_Tests(false);
    MotorConVentana::TearDown();
  }
  // A control built as the page builds it, placed where the test says; the holder owns it.
  template <class TControl>
  TControl* Made(TControl* control, int w, int h) {
    holders_.push_back(std::make_unique<Holder>());
    holders_.back()->Create(&toolkit_, page_.get(), page_.get(), nullptr, nullptr);
    holders_.back()->AddChild(control, nullptr, nullptr);
    control->SetBounds(0, 0, w, h);
    return control;
  }
  // A drive simulated by the engine from Andorra la Vella's centre up the valley north towards La
  // Massana, played by its replay object.
  void StartDrive() {
    TGeoCode from;
    from.nombre = "From";
    from.posicion.Set_Grados(TPuntoGrados(1.5225, 42.5075));
    TGeoCode to;
    to.nombre = "To";
    to.posicion.Set_Grados(TPuntoGrados(1.5340, 42.5440));
    TVisor_QuorvGPSPocket& v = *app_->engine.visor;
    ASSERT_NE(v.Simulate(from, to, false, false, false), nullptr);
    replay_ = dynamic_cast<TDatosMovilMovingMap*>(v.conductor_vista);
    ASSERT_NE(replay_, nullptr);
  }
  // The replay 5 s further on and its fix handed to the moving map, as the viewer's animation does;
  // false at the end of the route.
  bool Step() {
    for (;;) {
      bool changed = false, ready = false;
      TDatosGPSActual fix;
      if (!app_->engine.datos->Replay_Step(replay_, 5000, changed, fix, ready)) return false;
      if (!ready) continue;
      app_->engine.visor->Nuevo_Punto_Moving_Map(replay_, true, fix, true);
      return true;
    }
  }
  TValCampo Field(TEnumCampo f, bool raw = false, bool withUnit = false) {
    TValCampo v;
    if (!app_->Retorna_Val_Campo_Global(f, v, raw, withUnit)) v = TValCampo();
    return v;
  }

  HeadlessEngine toolkit_;
  quorv_test::TarvikLife life_;
  std::unique_ptr<quorv_test::HeadlessTarvikApp> app_;
  std::unique_ptr<TPDAUIEngineElementPage> page_;
  std::vector<std::unique_ptr<Holder>> holders_;
  TDatosMovilMovingMap* replay_ = nullptr;
  int savedMode_ = 0;
};

TEST_F(GuidanceAndorra, EachControlShowsTheEnginesFieldsAlongASimulatedDrive) {
  ASSERT_NO_FATAL_FAILURE(StartDrive());

  auto* speed = Made(new TUserControlMaxVelocity(app_.get()), 60, 60);
  auto* camera = Made(new TUserControlDistNextRadar(app_.get()), 80, 30);
  auto* lanes = Made(new TUserControlLanes(app_.get()), 120, 40);
  auto* panel = Made(new TUserControlMapInfoNext(app_.get()), 400, 60);
  panel->lblTitle->SetBounds(4, 4, 360, 24);
  auto* manoeuvre = Made(new TGadgetNextManuobre(app_.get(), 314), 96, 96);
  auto* arrow = Made(new TGadgetArrowGoto(app_.get()), 96, 96);
  ASSERT_NE(arrow->image, nullptr) << "the shipped skin's picture of the arrow";

  std::set<std::string> roads;
  int emptyPanels = 0, pictures = 0, steps = 0, unknown = 0, noTarget = 0;
  double leftmost = 0, rightmost = 0;
  for (uint32_t clock = 5000; Step(); clock += 5000) {
    ++steps;
    SCOPED_TRACE(steps);
    toolkit_.lastDrawTime = clock;

    // The next manoeuvre's road: the extract has no sign posts, and before the first manoeuvre is
    // known the engine has neither text ("--").
    std::string const road = Field(308).texto.c_str();
    std::string const sign = Field(318).texto.c_str();
    ASSERT_TRUE(sign.empty() || sign == "--") << sign;
    if (road == "--") ++unknown;
    Drawn const p(*panel, 400, 60);
    if (!road.empty() && road != "--") {
      EXPECT_EQ(panel->state, TUserControlMapInfoNext::kStreetName);
      EXPECT_TRUE(panel->lblTitle->visible);
      EXPECT_STREQ(panel->lblTitle->label.c_str(), road.c_str());
      roads.insert(road);
    } else {
      EXPECT_EQ(panel->state, TUserControlMapInfoNext::kNothing);
      EXPECT_STREQ(panel->lblTitle->label.c_str(), "");
      ++emptyPanels;
    }
    EXPECT_FALSE(panel->wrapper->visible);

    // The manoeuvre's picture is the one field 314 carries, and it is on the canvas.
    TValCampo const picture = Field(314);
    Drawn const m(*manoeuvre, 96, 96);
    if (picture.icono != nullptr) {
      EXPECT_EQ(manoeuvre->image, &picture.icono->Dib);
      EXPECT_FALSE(m.Empty()) << picture.icono->Dib.Width() << "x" << picture.icono->Dib.AHeight() << " "
                              << m.canvas.Cuenta(Lienzo::kFondo);
      ++pictures;
    } else {
      EXPECT_EQ(manoeuvre->image, nullptr);
      EXPECT_TRUE(m.Empty());
    }

    // The skin's arrow, turned, points where field 313 says, relative to the heading.
    TValCampo const direction = Field(313);
    Drawn const a(*arrow, 96, 96);
    if (direction.numero < -360.0) {
      EXPECT_TRUE(a.Empty()) << "no destination yet";
      EXPECT_EQ(picture.icono, nullptr);
      ++noTarget;
      continue;
    }
    double drawnAt = 0;
    ASSERT_TRUE(controls_test::ArrowBearing(a.canvas.w(), a.canvas.h(),
                                            [&](int x, int y) { return a.canvas.At(x, y) != Lienzo::kFondo; },
                                            drawnAt))
        << direction.numero << " " << a.canvas.Cuenta(Lienzo::kFondo);
    EXPECT_LT(controls_test::AngleBetween(drawnAt, direction.numero), 20.0)
        << "drawn " << drawnAt << " for " << direction.numero;
    leftmost = std::min(leftmost, direction.numero);
    rightmost = std::max(rightmost, direction.numero);

    // No speed limits, cameras or lanes are mapped in the extract: those controls stay off the map.
    EXPECT_LT(Field(99).numero, 1.0);
    EXPECT_TRUE(Drawn(*speed, 60, 60).Empty());
    EXPECT_STREQ(Field(364).texto.c_str(), "");
    EXPECT_TRUE(Drawn(*lanes, 120, 40).Empty());
    EXPECT_TRUE(Drawn(*camera, 80, 30).Empty()) << Field(351, false, true).texto.c_str();
  }
  // The drive is long enough to pass manoeuvres onto named and unnamed roads, turning both ways.
  EXPECT_GT(steps, 40);
  EXPECT_EQ(roads.count("Avinguda Sant Antoni"), 1u);
  EXPECT_GT(emptyPanels, unknown);
  EXPECT_LE(noTarget, 2) << "the first fixes only";
  EXPECT_EQ(pictures + noTarget, steps);
  EXPECT_LT(leftmost, -90.0);
  EXPECT_GT(rightmost, 90.0);
}

// The main page while the drive is followed: the next manoeuvre's panel and picture are shown, the
// panel's text is the engine's road after the manoeuvre and the picture the one field 314 carries.
TEST_F(GuidanceAndorra, TheMainPageShowsTheNextManoeuvreWhileNavigating) {
  toolkit_.userData = app_.get();
  toolkit_.CreateUserControlHook = &TTarvikApp::HookCreateUserControl;
  SetCallbackProcesosLentos(nullptr, nullptr);
  app_->engine.config->Show_Warning = false;
  auto page = std::make_unique<TPageMain>(app_.get());
  page->modal = true;
  toolkit_.ShowPage(page.get(), nullptr);
  ASSERT_TRUE(page->shown);
  ASSERT_TRUE(toolkit_.errors.empty()) << toolkit_.errors[0].text;
  auto* panel = dynamic_cast<TUserControlMapInfoNext*>(page->usercontrolMapInfoNext);
  ASSERT_NE(panel, nullptr);
  ASSERT_NE(page->boxNextManuobre, nullptr);
  ASSERT_EQ(page->boxNextManuobre->children.size(), 1u);
  auto* gadget = dynamic_cast<TGadgetNextManuobre*>(page->boxNextManuobre->children[0]);
  ASSERT_NE(gadget, nullptr);
  page->RefreshButtons();
  EXPECT_FALSE(panel->visible) << "nothing followed yet";

  ASSERT_NO_FATAL_FAILURE(StartDrive());
  int steps = 0, named = 0;
  for (uint32_t clock = 5000; Step() && steps < 60; clock += 5000) {
    ++steps;
    SCOPED_TRACE(steps);
    toolkit_.lastDrawTime = clock;
    page->RefreshButtons();
    EXPECT_TRUE(panel->visible);
    EXPECT_TRUE(page->boxNextManuobre->visible);
    Drawn const p(*panel, panel->left + panel->width, panel->top + panel->height);
    std::string const road = Field(308).texto.c_str();
    if (!road.empty() && road != "--") {
      ++named;
      EXPECT_STREQ(panel->lblTitle->label.c_str(), road.c_str());
    } else {
      EXPECT_EQ(panel->state, TUserControlMapInfoNext::kNothing);
    }
    TValCampo const picture = Field(314);
    Drawn const g(*gadget, gadget->left + gadget->width, gadget->top + gadget->height);
    EXPECT_EQ(gadget->image, picture.icono != nullptr ? &picture.icono->Dib : nullptr);
  }
  EXPECT_GT(named, 10);
  toolkit_.pages.clear();
  page.reset();
  toolkit_.CreateUserControlHook = nullptr;
  toolkit_.userData = nullptr;
}

}  // namespace
