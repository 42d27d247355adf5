// The automatic map change of the moving map and the catalogue map choice behind it, on catalogue
// fixtures.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/base/monitor_proc.h"
#include "engine/elements/thread_block_elem.h"
#include "engine/facade/config.h"
#include "engine/facade/datos_quorv_gps.h"
#include "engine/graphics/idc_quorv_gps.h"
#include "engine/maps/mapa.h"
#include "engine/navigation/datos_movil_moving_map.h"
#include "engine/tracks/vol_gps.h"
#include "engine/viewer/visor_quorv_gps_pocket.h"
#include "tests/maps/catalogue/catalogo_fixture.h"

namespace {

class VisorMapas : public TVisor_QuorvGPSPocket {
 public:
  TElementoGPS* Open_Map(TStringNomFitx const& nombre, int32_t modo, bool en_thread, TMonitorProc* monitor,
                         char const* opciones) override {
    std::string const base = nombre.nom_fitx_sinext().c_str();
    abiertos.push_back(base);
    if (fallar == base) return nullptr;
    // The view keeps its ground scale across the opening, as a view with a window does.
    float const escala = idc.zoom_scale;
    TElementoGPS* abierto = TVisor_QuorvGPSPocket::Open_Map(nombre, modo, en_thread, monitor, opciones);
    idc.zoom_scale = escala;
    return abierto;
  }
  void Close_All_Of_Kind(int32_t tipo) override {
    cierres.push_back(tipo);
    if (tipo == kCerrarMapas && datos != nullptr) datos->maps.Vacia();
  }
  void Check_Near_Alarm(TPuntoCoord const&, TDatosMovilMovingMap*) override { ++alarmas; }
  bool Advance_Reached_Target(TDatosMovilMovingMap*) override {
    ++recalculos;
    return false;
  }
  std::vector<std::string> abiertos;
  std::vector<int32_t> cierres;
  std::string fallar;
  int alarmas = 0;
  int recalculos = 0;
};

// The host's slow-process page: while it shows, the moving map gets a fix and tries its map change.
struct Pagina {
  VisorMapas* visor;
  TPuntoCoord donde;
  size_t abiertos_durante = 0;
  bool en_curso = false;
};
bool Muestra_Pagina(void* u, TMonitorProc&, char const*, char const*, bool&, EModoProcesosLentos, bool) {
  auto* p = static_cast<Pagina*>(u);
  p->en_curso = Hay_Proceso_Lento();
  p->visor->Auto_Change_Map(p->donde, nullptr);
  p->abiertos_durante = p->visor->abiertos.size();
  return false;
}
bool Proceso(void*, DString&, TMonitorProc*) { return true; }

class MapaAutomatico : public catalogo_test::Catalogo {
 protected:
  void SetUp() override {
    Catalogo::SetUp();
    // A fine map inside a coarse one, and a third beside them.
    Imp_Con_Bmp("fino", 400000, 4600000, 1);
    Imp_Con_Bmp("medio", 399500, 4600500, 10);
    Imp_Con_Bmp("lejos", 500000, 4700000, 10);
    documento = new TDatos_QuorvGPS_Pocket(&visor.elemento);
    visor.Bind_Document(documento);
    documento->visor = &visor;
    documento->indice->Load_Or_Scan(nullptr, true);
    ASSERT_EQ(documento->indice->Maps.Count(), 3);
    TChartIndex* fino = documento->indice->Find_Map_By_File(N(Mapa("fino.imp")));
    ASSERT_NE(fino, nullptr);
    dentro = Punto(*fino, 50, 50);
    TConfig::Global().CambioMapa_MovingMap = 1;
    TConfig::Global().OffRoadOnRoadMode = 0;
  }
  void TearDown() override {
    visor.Shutdown();
    delete documento;
    TConfig::Global().CambioMapa_MovingMap = 1;
    TConfig::Global().OffRoadOnRoadMode = 0;
    Catalogo::TearDown();
  }
  std::string Primero() {
    TMapa* m = documento->maps.Get_First_Drawn_Map();
    return m == nullptr ? "-" : std::string(m->nom.nom_fitx_sinext().c_str());
  }

  VisorMapas visor;
  TDatos_QuorvGPS_Pocket* documento = nullptr;
  TPuntoCoord dentro;
};

// The finest map at the position is opened once and drawn first; the same position again opens
// nothing; with the change off nothing is opened while maps are loaded.
TEST_F(MapaAutomatico, TheMapAtThePositionIsOpenedOnceAndDrawnFirst) {
  visor.Auto_Change_Map(dentro, nullptr);
  ASSERT_EQ(visor.abiertos, std::vector<std::string>({"fino"}));
  EXPECT_EQ(Primero(), "fino");
  visor.Auto_Change_Map(dentro, nullptr);
  EXPECT_EQ(visor.abiertos.size(), 1u);
  // With the change off nothing is chosen, loaded maps or not.
  TConfig::Global().CambioMapa_MovingMap = 0;
  TStringNomFitx lejos = N(Mapa("lejos.imp"));
  ASSERT_NE(visor.TVisor_QuorvGPSPocket::Open_Map(lejos, 1, false, nullptr, nullptr), nullptr);
  visor.Auto_Change_Map(dentro, nullptr);
  EXPECT_EQ(visor.abiertos.size(), 1u);
  documento->maps.Vacia();
  visor.Auto_Change_Map(dentro, nullptr);
  EXPECT_EQ(visor.abiertos.size(), 1u);
}

// An entry that fails to open is marked and not tried again: the next fix takes another.
TEST_F(MapaAutomatico, AFailedEntryIsMarkedAndTheNextChoiceTakesAnother) {
  visor.fallar = "fino";
  visor.Auto_Change_Map(dentro, nullptr);
  visor.Auto_Change_Map(dentro, nullptr);
  EXPECT_EQ(visor.abiertos, std::vector<std::string>({"fino", "medio"}));
  EXPECT_EQ(Primero(), "medio");
  EXPECT_NE(documento->indice->Find_Map_By_File(N(Mapa("fino.imp")))->Auto_Choice_Excluded, 0);
}

// Mode 1 keeps the zoom within half and twice the new map's own scale.
TEST_F(MapaAutomatico, ModeOneKeepsTheZoomWithinHalfAndTwiceTheMapScale) {
  struct Caso {
    double antes;
    double despues;
  };
  Caso const casos[] = {{3.0, 2.0}, {0.4, 0.5}, {1.2, 1.2}};
  for (Caso const& c : casos) {
    documento->maps.Vacia();
    // A map loaded elsewhere first, so that the change is not into an empty set.
    TStringNomFitx lejos = N(Mapa("lejos.imp"));
    ASSERT_NE(visor.TVisor_QuorvGPSPocket::Open_Map(lejos, 1, false, nullptr, nullptr), nullptr);
    // The fine map is 1 m per pixel: its own scale is 1 pixel per metre.
    visor.idc.zoom_scale = static_cast<float>(c.antes);
    visor.Auto_Change_Map(dentro, nullptr);
    ASSERT_EQ(Primero(), "fino") << c.antes;
    EXPECT_NEAR(visor.Get_View_Scale(), c.despues, c.despues * 0.005) << c.antes;
  }
}

// Mode 4 closes every map first; on-road with a named element chooses nothing.
TEST_F(MapaAutomatico, ModeFourClosesAllMapsAndANamedElementOnRoadChoosesNothing) {
  TStringNomFitx nombre;
  EXPECT_TRUE(visor.Open_Catalogue_Map_At(dentro, -1.0f, false, nombre, 4, nullptr));
  EXPECT_EQ(visor.cierres, std::vector<int32_t>({TVisor_QuorvGPS_Comun::kCerrarMapas}));
  TConfig::Global().OffRoadOnRoadMode = 1;
  TDatosMovilMovingMap con_nombre;
  con_nombre.nombre = "Van 7";
  size_t const abiertos = visor.abiertos.size();
  EXPECT_FALSE(visor.Open_Catalogue_Map_At(dentro, -1.0f, false, nombre, 1, &con_nombre));
  EXPECT_EQ(visor.abiertos.size(), abiertos);
}

// While a slow process runs, loaded maps are kept; an empty map set still gets the map of the position.
TEST_F(MapaAutomatico, ARunningSlowProcessKeepsTheLoadedMaps) {
  Pagina pagina{&visor, dentro};
  SetCallbackProcesosLentos(&Muestra_Pagina, &pagina);
  TStringNomFitx lejos = N(Mapa("lejos.imp"));
  ASSERT_NE(visor.TVisor_QuorvGPSPocket::Open_Map(lejos, 1, false, nullptr, nullptr), nullptr);
  DString error;
  EXPECT_TRUE(Ejecuta_Proceso_Lento(&Proceso, nullptr, error, "t", "d", true, nullptr, false, false, nullptr));
  EXPECT_TRUE(pagina.en_curso);
  EXPECT_EQ(pagina.abiertos_durante, 0u);
  EXPECT_EQ(Primero(), "lejos");
  // Once it has ended the change goes on.
  visor.Auto_Change_Map(dentro, nullptr);
  EXPECT_EQ(visor.abiertos, std::vector<std::string>({"fino"}));
  // With no map loaded the position gets its map during a slow process too.
  documento->maps.Vacia();
  visor.abiertos.clear();
  EXPECT_TRUE(Ejecuta_Proceso_Lento(&Proceso, nullptr, error, "t", "d", true, nullptr, false, false, nullptr));
  EXPECT_EQ(pagina.abiertos_durante, 1u);
  EXPECT_EQ(Primero(), "fino");
  SetCallbackProcesosLentos(nullptr, nullptr);
}

// A finer map already loaded that holds the position is kept: nothing is opened.
TEST_F(MapaAutomatico, AFinerLoadedMapAtThePositionIsKept) {
  TStringNomFitx medio = N(Mapa("medio.imp"));
  TStringNomFitx fino = N(Mapa("fino.imp"));
  ASSERT_NE(visor.TVisor_QuorvGPSPocket::Open_Map(fino, 1, false, nullptr, nullptr), nullptr);
  ASSERT_NE(visor.TVisor_QuorvGPSPocket::Open_Map(medio, 1, false, nullptr, nullptr), nullptr);
  TStringNomFitx nombre;
  EXPECT_FALSE(visor.Open_Catalogue_Map_At(dentro, -1.0f, false, nombre, 1, nullptr));
  visor.Auto_Change_Map(dentro, nullptr);
  EXPECT_TRUE(visor.abiertos.empty());
}

// With the centring paused, or the view moved by the user, a fix changes no map, and its alarms and
// recalculation still run.
TEST_F(MapaAutomatico, PausedCentringChangesNoMapButTheFixIsStillWorkedOn) {
  TDatosMovilMovingMap* propio = documento->flota.Ensure_Own_Mobile();
  ASSERT_NE(propio, nullptr);
  propio->activo = true;
  documento->flota.Select_Mobile(propio);
  {
    TThreadBlockElem escritura(propio, BlockElem_Escritura);
    propio->historia->puntos[propio->historia->puntos.Count() - 1].posicion = dentro;
  }
  TStringNomFitx lejos = N(Mapa("lejos.imp"));
  ASSERT_NE(visor.TVisor_QuorvGPSPocket::Open_Map(lejos, 1, false, nullptr, nullptr), nullptr);
  struct Caso {
    bool pausado;
    int cambios_vista;
    size_t abiertos;
  };
  Caso const casos[] = {{true, 0, 0u}, {false, 1, 0u}, {false, 0, 1u}};
  int n = 0;
  for (Caso const& c : casos) {
    visor.centrado_pausado = c.pausado;
    visor.idc.change_flags = c.cambios_vista;
    propio->mostrado.store(false);
    visor.Moving_Map_Step(propio);
    ++n;
    EXPECT_EQ(visor.abiertos.size(), c.abiertos) << c.pausado << " " << c.cambios_vista;
    EXPECT_EQ(visor.alarmas, n);
    EXPECT_EQ(visor.recalculos, n);
  }
  visor.centrado_pausado = false;
  TConfig::Global().WritePrivateProfileString2("TiempoReal", "LastGPSPosition", "");
}

}  // namespace
