// The viewer's work on other threads as the user interface sees it: the progress field while a
// route is being worked out, and an opening handed to a window that goes before serving it.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>

#include "engine/base/idioma_def_gps.h"
#include "engine/base/monitor_proc.h"
#include "engine/base/string_nom_fitx.h"
#include "engine/elements/baliza.h"
#include "engine/elements/campos.h"
#include "engine/facade/datos_quorv_gps.h"
#include "engine/maps/cjto_charts.h"
#include "engine/navigation/route_request.h"
#include "engine/navigation/thread_routing.h"
#include "engine/tracks/ruta.h"
#include "engine/viewer/visor_quorv_gps_pocket.h"
#include "platform/window_surface.h"

namespace {

template <typename Condicion>
bool Espera(Condicion condicion) {
  auto const limite = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!condicion()) {
    if (std::chrono::steady_clock::now() > limite) return false;
    std::this_thread::yield();
  }
  return true;
}

// A map set whose route search reports 40 % and then waits until the test lets it end.
class MapasRetenidos : public TCjtoCharts {
 public:
  MapasRetenidos() : TCjtoCharts(nullptr) {}
  bool Calculate_Route(TRouteRequest& peticion) override {
    peticion.Monitor->Start(100);
    peticion.Monitor->Incre(40);
    buscando.store(true);
    Espera([this] { return soltar.load(); });
    return false;
  }
  std::atomic<bool> buscando{false};
  std::atomic<bool> soltar{false};
};

// The progress field shows the route being worked out, with its percentage, and nothing once the
// search has ended.
TEST(ViewerProgressThreads, TheProgressFieldFollowsTheRouteSearch) {
  MapasRetenidos mapas;
  TRuta ruta(nullptr);
  for (int32_t i = 0; i < 2; ++i) {
    auto* b = new TBaliza(&ruta);
    b->posicion.Set_Raw(1000 * (i + 1), 2000 * (i + 1));
    ruta.Insert_Waypoint(b, -1, false);
  }
  TVisor_QuorvGPSPocket visor;
  visor.cjto_charts = &mapas;
  visor.thread_routing = std::make_unique<TThreadRouting>(&visor);
  TValCampo valor;
  EXPECT_FALSE(visor.elemento.Retorna_Val_Campo_Global(2206, valor, true, true));

  TPuntoCoord inicio;
  inicio.Set_Raw(500, 500);
  ASSERT_TRUE(visor.thread_routing->Request(&ruta, inicio, -1.0f));
  ASSERT_TRUE(Espera([&] { return mapas.buscando.load(); }));
  ASSERT_TRUE(visor.thread_routing->Busy());
  ASSERT_TRUE(visor.elemento.Retorna_Val_Campo_Global(2206, valor, true, true));
  std::string const esperado = std::string(TIdiomaDefGPS::Texto('J', 130).c_str()) + " 40%";
  EXPECT_EQ(std::string(valor.texto.c_str()), esperado);

  mapas.soltar.store(true);
  ASSERT_TRUE(Espera([&] { return !visor.thread_routing->Busy(); }));
  EXPECT_FALSE(visor.elemento.Retorna_Val_Campo_Global(2206, valor, true, true));
  visor.thread_routing.reset();
  visor.cjto_charts = nullptr;
}

// A viewer that opens every map by name as a success.
class VisorAbre : public TVisor_QuorvGPSPocket {
 public:
  TElementoGPS* Abre_Archivo(DString const& /*nombre*/, bool /*interactivo*/, TMonitorProc* /*monitor*/,
                             char const* /*opciones*/) override {
    return &elemento;
  }
};

// A worker waiting for an opening whose window goes first is answered as refused, and what the
// message carried is freed (LeakSanitizer sees it otherwise).
TEST(ViewerProgressThreads, AnOpeningLeftInTheQueueOfAClosedWindowIsRefused) {
  std::string error_ventana;
  HWND ventana = plat::CreateSurfaceWindow("cola", 64, 48, error_ventana);
  ASSERT_NE(ventana, nullptr) << error_ventana;
  VisorAbre visor;
  auto* documento = new TDatos_QuorvGPS_Pocket(&visor.elemento);
  visor.Bind_Document(documento);
  visor.Set_Window(ventana);
  std::atomic<int32_t> resultado{-1};
  std::thread trabajador(
      [&] { resultado.store(documento->maps.Load_Map_By_Name(TStringNomFitx("\\mapas\\norte.qmap"), nullptr)); });
  MSG m;
  ASSERT_TRUE(Espera([&] { return plat::PeekMessageW(&m, ventana, 0, 0, 0); }));
  EXPECT_EQ(m.message, TVisor_QuorvGPSPocket::kMensajeCargaMapa);
  plat::DestroySurfaceWindow(ventana);
  bool const respondido = Espera([&] { return resultado.load() != -1; });
  // Frees a worker that nobody answered.
  visor.Shutdown();
  trabajador.join();
  EXPECT_TRUE(respondido);
  EXPECT_EQ(resultado.load(), 0);
  delete documento;
}

}  // namespace
