// The automatic map change of the moving map and the catalogue map choice behind it, on catalogue
// fixtures.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/facade/config.h"
#include "engine/facade/datos_quorv_gps.h"
#include "engine/maps/mapa.h"
#include "engine/navigation/datos_movil_moving_map.h"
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
  std::vector<std::string> abiertos;
  std::vector<int32_t> cierres;
  std::string fallar;
};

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

}  // namespace
