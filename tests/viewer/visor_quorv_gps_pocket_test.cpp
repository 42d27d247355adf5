#include "engine/viewer/visor_quorv_gps_pocket.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "engine/facade/datos_quorv_gps.h"
#include "engine/facade/display_power.h"
#include "engine/gps/error_pr.h"
#include "platform/window_surface.h"
#include "tests/support/test_env.h"

namespace {

TEST(VisorQuorvGPSPocket, BindsDocumentAndWindowInTheOrderOfStartUp) {
  TVisor_QuorvGPSPocket visor;
  EXPECT_EQ(visor.dc, &visor.idc);
  EXPECT_EQ(visor.elemento.GetPadre(), nullptr);
  // Every callback starts absent.
  EXPECT_EQ(visor.callback_quit, nullptr);
  EXPECT_EQ(visor.callback_foto_views, nullptr);

  auto* documento = new TDatos_QuorvGPS_Pocket();
  visor.Bind_Document(documento);
  documento->visor = &visor;
  EXPECT_EQ(visor.datos, documento);
  EXPECT_EQ(visor.datos_pocket, documento);

  std::string error;
  HWND w = plat::CreateSurfaceWindow("visor", 64, 48, error);
  ASSERT_NE(w, nullptr) << error;
  visor.Set_Window(w);
  EXPECT_EQ(visor.hWnd, w);
  EXPECT_EQ(visor.idc.view_window, w);
  EXPECT_EQ(visor.idc.owner, &visor);

  // The end: the viewer's workers, then the document, then the viewer.
  visor.Shutdown();
  delete documento;
  plat::DestroySurfaceWindow(w);
}

}  // namespace

namespace {

// The device's commands reach the viewer through the common viewer's executor: 141 switches the
// display off; an id the device does not have goes on to the common executor; each is logged.
TEST(VisorQuorvGPSPocket, CommandsAreLoggedAndTheDisplayOffCommandSwitchesItOff) {
  std::string const fichero = quorv_test::TempDir() + "/quorvgps_log.txt";
  std::remove(fichero.c_str());
  TVisor_QuorvGPSPocket visor;
  TVisor_QuorvGPS_Comun& comun = visor;
  TDisplayPower::Global().Display_On();
  {
    TRegistraGPS registro;
    EXPECT_TRUE(comun.Execute_Command(141, nullptr, nullptr, 0));
    EXPECT_FALSE(TDisplayPower::Global().Is_Display_On(false));
    EXPECT_TRUE(visor.actividad_usuario);
    EXPECT_FALSE(comun.Execute_Command(99999, nullptr, "x", 0));
  }
  TDisplayPower::Global().Display_On();
  EXPECT_TRUE(TDisplayPower::Global().Is_Display_On(true));
  std::string const texto = quorv_test::ReadFileBytes(fichero);
  size_t const primero = texto.find("command:141");
  ASSERT_NE(primero, std::string::npos) << texto;
  EXPECT_NE(texto.find("command:99999", primero), std::string::npos) << texto;
}

}  // namespace
