// The routing map asked by a worker: the catalogue is searched there, the map opens on the
// user-interface thread through the window's queue, and the worker sees it loaded.

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <string>
#include <thread>

#include "engine/base/monitor_proc.h"
#include "engine/facade/datos_quorv_gps.h"
#include "engine/maps/catalogue/indice_mapas.h"
#include "engine/viewer/visor_quorv_gps_pocket.h"
#include "platform/window_surface.h"
#include "tests/support/datums_programa.h"
#include "tests/support/nombre_fitx.h"

namespace {

// The test thread plays the user-interface thread: it owns the window and pumps its queue by hand
// while a second thread makes the blocking routing request.
TEST(ViewerOpeningThreads, AWorkersRoutingMapOpensOnTheUserInterfaceThread) {
  quorv_test::Carga_Datums_Del_Programa();
  std::string const andorra = std::string(QUORV_BIN_DIR) + "/maps/Andorra.vmap";
  ASSERT_TRUE(std::filesystem::exists(andorra)) << andorra;
  std::string error_ventana;
  HWND ventana = plat::CreateSurfaceWindow("routing", 64, 48, error_ventana);
  ASSERT_NE(ventana, nullptr) << error_ventana;
  TVisor_QuorvGPSPocket visor;
  auto* documento = new TDatos_QuorvGPS_Pocket(&visor.elemento);
  visor.Bind_Document(documento);
  documento->visor = &visor;
  visor.Set_Window(ventana);
  documento->indice->Add_File(quorv_test::Nombre(andorra));
  // The point lies in Andorra, at longitude 1.52 and latitude 42.51, so the one map added to the
  // index can answer the request.
  TPuntoCoord dentro;
  dentro.Set_Grados(TPuntoGrados(1.52, 42.51));
  TMonitorProc monitor;
  std::atomic<bool> fin{false};
  // A plain bool is enough because it is read only after the join.
  bool resultado = false;
  std::thread trabajador([&] {
    resultado = visor.Carga_Mapa_Vectorial_Routing(false, false, &monitor, nullptr, 1, TPuntoCoord(), dentro);
    fin.store(true);
  });
  // Joining straight away would deadlock: the worker waits for an opening that this thread
  // performs while handling messages.
  while (!fin.load()) {
    MSG m;
    if (plat::PeekMessageW(&m, ventana, 0, 0, PM_REMOVE)) {
      // Messages go straight to the viewer, without a window procedure, and it must report each
      // one as handled.
      EXPECT_TRUE(visor.On_Window_Message(m.message, m.wParam, m.lParam));
    } else {
      // The peek does not block, so an empty queue leads back to checking the flag.
      std::this_thread::yield();
    }
  }
  trabajador.join();
  EXPECT_TRUE(resultado);
  EXPECT_EQ(documento->maps.Loaded_Maps.Count(), 1);
  // The viewer shuts down while the document and window it was given still exist.
  visor.Shutdown();
  delete documento;
  plat::DestroySurfaceWindow(ventana);
}

}  // namespace
