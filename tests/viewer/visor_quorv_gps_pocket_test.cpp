#include "engine/viewer/visor_quorv_gps_pocket.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/facade/datos_quorv_gps.h"
#include "platform/window_surface.h"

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
