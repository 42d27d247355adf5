#pragma once

// The application object over the real engine, started in the application's order on a surface
// window, with a headless toolkit over the shipped skin at 240 x 320 and the Andorra vector map open,
// the view centred on Andorra la Vella.

#include <gtest/gtest.h>

#include <string>

#include "app/shell/tarvik_app.h"
#include "engine/base/monitor_proc.h"
#include "engine/base/string_nom_fitx.h"
#include "engine/base/vectores.h"
#include "engine/geo/punto_coord.h"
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
    MapToolkit* toolkit = toolkit_;
    app_->toolkit = toolkit;
    toolkit->skinSettings.screenWidth = kScreenWidth;
    toolkit->skinSettings.screenHeight = kScreenHeight;
    std::string const skins = std::string(QUORV_DATA_SOURCE_DIR) + "/symbols/skins";
    toolkit->skinsFolder = Nombre(skins).c_str();
    DString name = "palvetro";
    DString error;
    ASSERT_TRUE(toolkit->LoadSkin(name, 0, error)) << error.c_str();
    ASSERT_TRUE(Start_Engine(app_->engine, ventana_, error)) << error.c_str();
    std::string const vmap = std::string(QUORV_BIN_DIR) + "/maps/Andorra.vmap";
    Vector<TStringNomFitx> files(2, 2);
    files.Insert(new TStringNomFitx(Nombre(vmap)));
    ASSERT_TRUE(app_->engine.Abre_Archivos(files, nullptr, false));
    TVisor_QuorvGPSPocket& v = Viewer();
    v.idc.view_width = kScreenWidth;
    v.idc.view_height = kScreenHeight;
    TPuntoCoord centre;
    centre.Set_Grados(TPuntoGrados(1.5225, 42.5075));
    v.idc.CenterOn(centre, 0.5f);
    v.idc.UpdateMatrices();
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
