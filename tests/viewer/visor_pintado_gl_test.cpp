// The viewer's 3D frame on Mesa's surfaceless EGL: OpenGL starts on the application's double buffer
// and the view stays in mode 2.

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "engine/facade/datos_quorv_gps.h"
#include "engine/graphics/idc.h"
#include "engine/graphics/imagen_ig.h"
#include "engine/viewer/visor_quorv_gps_pocket.h"
#include "tests/facade/arranque_motor.h"

#ifdef __SANITIZE_ADDRESS__
#include <sanitizer/lsan_interface.h>
#endif

namespace {

class VisorPintadoGL : public quorv_test::MotorConVentana {
 protected:
  void SetUp() override {
    setenv("EGL_PLATFORM", "surfaceless", 1);
#ifdef __SANITIZE_ADDRESS__
    // Mesa keeps allocations of its own for the whole run.
    __lsan_disable();
#endif
    quorv_test::MotorConVentana::SetUp();
    DString error;
    ASSERT_TRUE(quorv_test::Start_Engine(motor_, ventana_, error)) << error.c_str();
    TVisor_QuorvGPSPocket::Reset_Paint_Logs_For_Testing();
    visor_ = std::make_unique<TVisor_QuorvGPSPocket>();
    documento_ = new TDatos_QuorvGPS_Pocket(&visor_->elemento);
    visor_->Bind_Document(documento_);
    documento_->visor = visor_.get();
  }
  void TearDown() override {
    visor_->Shutdown();
    delete documento_;
    visor_.reset();
    motor_.Close(true);
    quorv_test::MotorConVentana::TearDown();
#ifdef __SANITIZE_ADDRESS__
    __lsan_enable();
#endif
  }
  TQuorvGPSEngineInterface motor_;
  std::unique_ptr<TVisor_QuorvGPSPocket> visor_;
  TDatos_QuorvGPS_Pocket* documento_ = nullptr;
};

TEST_F(VisorPintadoGL, ThreeDimensionalViewPaintsThroughOpenGLOnTheDoubleBuffer) {
  TVisor_QuorvGPSPocket& v = *visor_;
  TImagenIG pantalla;
  ASSERT_TRUE(pantalla.CreaCompatibleSiCambia(64, -48, 16, 0));
  IDC app;
  app.view_width = 64;
  app.view_height = 48;
  ASSERT_TRUE(app.BeginPaintDBuffer(pantalla.RetornaHDC(), nullptr, 2, true));
  v.idc.mode = 2;
  v.RepintateI(&app, nullptr, false);
  EXPECT_EQ(v.idc.mode, 2);
  EXPECT_EQ(quorv_test::Engine_Log_Text().find("Error, canceling OpenGL"), std::string::npos);
  // The driver went back to the application's context with its buffer.
  EXPECT_NE(app.driver, nullptr);
  EXPECT_EQ(v.idc.driver, nullptr);
  EXPECT_TRUE(app.EndPaintDBuffer(nullptr));
  app.Cerrar();
}

}  // namespace
