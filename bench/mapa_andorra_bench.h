#pragma once

// What the application's benchmarks over the Andorra sample map start from: the viewer with its
// document and the vector map (with its address index), and the application with a toolkit without a
// window whose facade borrows them for the run.

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "app/shell/tarvik_app.h"
#include "app/uiengine/pdaui_engine.h"
#include "engine/base/string_nom_fitx.h"
#include "engine/facade/datos_quorv_gps.h"
#include "engine/geo/punto_coord.h"
#include "engine/maps/mapa.h"
#include "engine/vectormaps/mapa_vectorial.h"
#include "engine/viewer/visor_quorv_gps_pocket.h"
#include "tests/support/app/windowless_engine.h"

class MapaAndorra {
 public:
  // The map of the sample maps beside the program, opened; false with the reason when it did not open.
  bool Prepara(std::string& error) {
    documento_ = std::make_unique<TDatos_QuorvGPS_Pocket>(&visor.elemento);
    visor.Bind_Document(documento_.get());
    documento_->visor = &visor;
    std::string const nombre = std::string(QUORV_BIN_DIR) + "/maps/Andorra.vmap";
    auto* mapa = new TMapa(&documento_->maps);
    auto* vect = new TMapaVectorialFast(mapa);
    DString e;
    if (!vect->Open_Map_File(TStringNomFitx(nombre.c_str()), e, nullptr, nullptr, false)) return (error = e.c_str(), false);
    mapa->Vector_Map = vect;
    mapa->Kind = 0x1;
    mapa->flags |= TElementoGPS::kFlagVisible;
    if (!documento_->maps.Add_Map(mapa, 1, e, nullptr, nullptr, nullptr)) return (error = e.c_str(), false);
    return true;
  }
  // The same for a benchmark: false, and the benchmark skipped with the reason, when it did not open.
  bool Prepara_O_Salta(benchmark::State& state) {
    std::string error;
    if (Prepara(error)) return true;
    state.SkipWithError(error.c_str());
    return false;
  }
  // A view of that size centred on Andorra la Vella.
  void Centra(int ancho, int alto) {
    visor.idc.view_width = ancho;
    visor.idc.view_height = alto;
    TPuntoCoord centro;
    centro.Set_Grados(TPuntoGrados(1.5225, 42.5075));
    visor.idc.CenterOn(centro, 0.2f);
  }
  ~MapaAndorra() {
    visor.Shutdown();
    documento_.reset();
  }
  TDatos_QuorvGPS_Pocket* Documento() { return documento_.get(); }

  TVisor_QuorvGPSPocket visor;

 private:
  std::unique_ptr<TDatos_QuorvGPS_Pocket> documento_;
};

// The application over the map, on a toolkit without a window of a screen of that size. The facade
// never started and must not shut down what it borrows; the pages left on the toolkit are the
// benchmark's to delete. Made after the map, so that it goes first.
class AppSobreMapa {
 public:
  AppSobreMapa(MapaAndorra& m, int ancho, int alto) : toolkit(new quorv_test::WindowlessEngine()) {
    app.toolkit = toolkit;
    app.engine.visor = &m.visor;
    app.engine.datos = m.Documento();
    toolkit->skinSettings.screenWidth = ancho;
    toolkit->skinSettings.screenHeight = alto;
  }
  ~AppSobreMapa() {
    toolkit->pages.clear();
    app.engine.visor = nullptr;
    app.engine.datos = nullptr;
    app.engine.config = nullptr;
  }
  // The shipped skin "palvetro"; false with the reason when it did not load.
  bool CargaPiel(std::string& error) {
    toolkit->skinsFolder = (std::string(QUORV_SOURCE_DIR) + "/data/symbols/skins").c_str();
    DString nombre = "palvetro";
    DString e;
    if (toolkit->LoadSkin(nombre, 0, e)) return true;
    error = "the shipped skin did not load: ";
    error += e.c_str();
    return false;
  }

  class BenchApp : public TTarvikApp {
   public:
    void OnQuit() override {}
  };
  BenchApp app;
  // Owned by the application.
  quorv_test::WindowlessEngine* toolkit;
};
