#pragma once

// The application object over the real engine, started in the application's order on a surface
// window, with a headless toolkit over the shipped skin at 240 x 320 and the Andorra vector map open,
// the view centred on Andorra la Vella; and that start for the fixtures of other applications and
// toolkits.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "app/elements/pdaui_engine_element_page.h"
#include "app/shell/tarvik_app.h"
#include "engine/base/monitor_proc.h"
#include "engine/base/string_nom_fitx.h"
#include "engine/base/vectores.h"
#include "engine/facade/control_flota.h"
#include "engine/geo/punto_coord.h"
#include "engine/navigation/datos_movil_moving_map.h"
#include "engine/viewer/visor_quorv_gps_pocket.h"
#include "tests/facade/arranque_motor.h"
#include "tests/support/app/headless_engine.h"
#include "tests/support/nombre_fitx.h"

namespace quorv_test {

class MapApp : public TTarvikApp {
 public:
  void OnQuit() override {}
};

// The headless toolkit, with or without a touch screen.
class MapToolkit : public HeadlessEngine {
 public:
  bool IsTouchScreen() override { return touchScreen; }
  bool touchScreen = true;
};

// The folder of the shipped skins.
inline std::string ShippedSkins() { return std::string(QUORV_DATA_SOURCE_DIR) + "/symbols/skins"; }

// The skin "palvetro" of the folder loaded by the toolkit for a 240 x 320 screen, then the engine
// started on the window in the application's order; a fatal failure when either does not. Hooks the
// skin's pages need are set on the toolkit before.
inline void StartOnShippedSkin(TTarvikApp& app, TPDAUIEngine& toolkit, HWND window,
                               std::string const& skins = ShippedSkins()) {
  toolkit.skinSettings.screenWidth = 240;
  toolkit.skinSettings.screenHeight = 320;
  toolkit.skinsFolder = Nombre(skins).c_str();
  DString name = "palvetro";
  DString error;
  ASSERT_TRUE(toolkit.LoadSkin(name, 0, error)) << error.c_str();
  ASSERT_TRUE(Start_Engine(app.engine, window, error)) << error.c_str();
}

// The same with the Andorra vector map open.
inline void StartOverAndorra(TTarvikApp& app, TPDAUIEngine& toolkit, HWND window,
                             std::string const& skins = ShippedSkins()) {
  StartOnShippedSkin(app, toolkit, window, skins);
  if (::testing::Test::HasFatalFailure()) return;
  std::string const vmap = std::string(QUORV_BIN_DIR) + "/maps/Andorra.vmap";
  Vector<TStringNomFitx> files(2, 2);
  files.Insert(new TStringNomFitx(Nombre(vmap)));
  ASSERT_TRUE(app.engine.Abre_Archivos(files, nullptr, false));
}

// A modal page of the test's at the bottom of the toolkit's pages, below those a case opens.
template <class Page = TPDAUIEngineElementPage>
std::unique_ptr<Page> PushPageBelow(TPDAUIEngine& toolkit) {
  auto page = std::make_unique<Page>(&toolkit);
  page->modal = true;
  toolkit.pages.push_back(page.get());
  return page;
}

// The viewer's 240 x 320 view centred on Andorra la Vella.
inline void CentreOnAndorraLaVella(TVisor_QuorvGPSPocket& v) {
  v.idc.view_width = 240;
  v.idc.view_height = 320;
  TPuntoCoord centre;
  centre.Set_Grados(TPuntoGrados(1.5225, 42.5075));
  v.idc.CenterOn(centre, 0.5f);
  v.idc.UpdateMatrices();
}

// The fleet emptied, then one active mobile of that name whose last fix is at the place: the fleet's
// current mobile.
inline TDatosMovilMovingMap* OnlyMobileAt(TControlFlota& fleet, char const* name, TPuntoGrados const& at) {
  fleet.Close(false);
  auto* mobile = new TDatosMovilMovingMap(&fleet, nullptr);
  mobile->nombre = name;
  TPuntoCoord here;
  here.Set_Grados(at);
  mobile->historia->puntos[mobile->historia->puntos.Count() - 1].posicion = here;
  fleet.Anyade_Movil(mobile)->activo = true;
  return mobile;
}

class MapAppFixture : public MotorConVentana {
 protected:
  static constexpr int kScreenWidth = 240;
  static constexpr int kScreenHeight = 320;

  void SetUp() override {
    MotorConVentana::SetUp();
    if (HasFatalFailure()) return;
    // An application object of an earlier test that ran Init left the slow-process callback on itself.
    SetCallbackProcesosLentos(nullptr, nullptr);
    app_ = std::make_unique<MapApp>();
    toolkit_ = new MapToolkit();
    app_->toolkit = toolkit_;
    StartOverAndorra(*app_, *toolkit_, ventana_);
    if (HasFatalFailure()) return;
    CentreOnAndorraLaVella(Viewer());
  }
  void TearDown() override {
    app_.reset();
    MotorConVentana::TearDown();
  }
  TVisor_QuorvGPSPocket& Viewer() { return *app_->engine.visor; }

  std::unique_ptr<MapApp> app_;
  // Owned by the application.
  MapToolkit* toolkit_ = nullptr;
};

}  // namespace quorv_test
