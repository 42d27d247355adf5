// The start thread against the user-interface thread: a scan held on the worker while the UI reads
// the document and the progress field, and a shutdown in the middle of it.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

#include "engine/elements/campos.h"
#include "engine/facade/datos_quorv_gps.h"
#include "engine/viewer/thread_start.h"
#include "engine/viewer/visor_quorv_gps_pocket.h"
#include "platform/window_surface.h"

namespace {

// A catalogue scan that holds until the start is cancelled, as a long scan of a big card does.
class VisorEscaneoLento : public TVisor_QuorvGPSPocket {
 public:
  void Load_Map_Index(TMonitorProc* monitor, bool /*forzar*/) override {
    ASSERT_NE(monitor, nullptr);
    monitor->Set_Texto_Proceso("Scanning maps");
    escaneando.store(true);
    while (!monitor->HayStop()) std::this_thread::yield();
    indice_mapas_cargado = true;
  }
  std::atomic<bool> escaneando{false};
};

bool Espera(std::atomic<bool> const& bandera) {
  auto const limite = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (!bandera.load()) {
    if (std::chrono::steady_clock::now() > limite) return false;
    std::this_thread::yield();
  }
  return true;
}

TEST(ViewerStartThreads, ShutdownDuringTheScanWaitsForTheThreadBeforeTheDocumentGoes) {
  auto* visor = new VisorEscaneoLento();
  auto* documento = new TDatos_QuorvGPS_Pocket(&visor->elemento);
  visor->Bind_Document(documento);
  documento->visor = visor;
  visor->listo.store(false);
  TAjustesArranque ajustes;
  auto* hilo = new TThreadStart(visor, ajustes);
  visor->thread_start.store(hilo);
  ASSERT_TRUE(hilo->Start_Work());
  ASSERT_TRUE(Espera(visor->escaneando));

  // The UI goes on while the worker scans: the document answers and the progress field shows the
  // start's monitor; the ready flag is read as the worker may set it.
  TValCampo valor;
  for (int i = 0; i < 50; ++i) {
    EXPECT_TRUE(documento->Nothing_Loaded());
    ASSERT_TRUE(visor->elemento.Retorna_Val_Campo_Global(2206, valor, true, true));
    EXPECT_EQ(std::string(valor.texto.c_str()).rfind("Scanning maps", 0), 0u) << valor.texto.c_str();
    EXPECT_FALSE(visor->listo.load());
  }

  visor->Shutdown();
  EXPECT_EQ(visor->thread_start.load(), nullptr);
  EXPECT_TRUE(visor->indice_mapas_cargado);
  // A cancelled start leaves the engine not ready.
  EXPECT_FALSE(visor->listo.load());
  delete documento;
  delete visor;
}

// A start that runs to its end marks the engine ready; the field shows nothing once it has ended.
TEST(ViewerStartThreads, FinishedStartSetsTheReadyFlag) {
  TVisor_QuorvGPSPocket visor;
  auto* documento = new TDatos_QuorvGPS_Pocket(&visor.elemento);
  visor.Bind_Document(documento);
  documento->visor = &visor;
  visor.listo.store(false);
  auto* hilo = new TThreadStart(&visor, TAjustesArranque());
  visor.thread_start.store(hilo);
  ASSERT_TRUE(hilo->Start_Work());
  std::atomic<bool> const& listo = visor.listo;
  ASSERT_TRUE(Espera(listo));
  ASSERT_TRUE(Espera(hilo->terminado));
  TValCampo valor;
  EXPECT_FALSE(visor.elemento.Retorna_Val_Campo_Global(2206, valor, true, true));
  visor.Shutdown();
  delete documento;
}

}  // namespace

namespace {

// A viewer that opens every map by name as a success, noting the thread it opened on.
class VisorCarga : public TVisor_QuorvGPSPocket {
 public:
  TElementoGPS* Abre_Archivo(DString const& nombre, bool /*interactivo*/, TMonitorProc* /*monitor*/,
                             char const* /*opciones*/) override {
    hilo_apertura = std::this_thread::get_id();
    abierto = nombre.c_str();
    return &elemento;
  }
  std::thread::id hilo_apertura;
  std::string abierto;
};

// An opening asked on a worker is served on the user-interface thread from the window's queue;
// once the viewer is stopping, a worker's opening is refused at once.
TEST(ViewerStartThreads, WorkerOpeningsAreServedOnTheUserInterfaceThread) {
  std::string error_ventana;
  HWND ventana = plat::CreateSurfaceWindow("carga", 64, 48, error_ventana);
  ASSERT_NE(ventana, nullptr) << error_ventana;
  VisorCarga visor;
  auto* documento = new TDatos_QuorvGPS_Pocket(&visor.elemento);
  visor.Bind_Document(documento);
  visor.Set_Window(ventana);
  std::atomic<bool> fin{false};
  int32_t resultado = -1;
  std::thread trabajador([&] {
    resultado = documento->maps.Load_Map_By_Name(TStringNomFitx("\\mapas\\norte.qmap"), nullptr);
    fin.store(true);
  });
  while (!fin.load()) {
    MSG m;
    if (plat::PeekMessageW(&m, ventana, 0, 0, PM_REMOVE)) {
      EXPECT_TRUE(visor.On_Window_Message(m.message, m.wParam, m.lParam));
    } else {
      std::this_thread::yield();
    }
  }
  trabajador.join();
  EXPECT_EQ(resultado, 1);
  EXPECT_EQ(visor.abierto, "\\mapas\\norte.qmap");
  EXPECT_EQ(visor.hilo_apertura, std::this_thread::get_id());

  visor.Shutdown();
  std::thread tarde([&] { resultado = documento->maps.Load_Map_By_Name(TStringNomFitx("\\mapas\\sur.qmap"), nullptr); });
  tarde.join();
  EXPECT_EQ(resultado, 0);
  MSG m;
  EXPECT_FALSE(plat::PeekMessageW(&m, ventana, 0, 0, PM_REMOVE));
  delete documento;
  plat::DestroySurfaceWindow(ventana);
}

}  // namespace
