// The device's own commands on the camera and the hardware: the whole camera turn stepped by the
// animation, and the settings handed to the hardware-abstraction library (nothing without its entry).

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "engine/facade/alarma_campo.h"
#include "engine/facade/comandas_quorv_gps.h"
#include "engine/facade/config.h"
#include "engine/facade/datos_quorv_gps.h"
#include "engine/facade/hal_binding.h"
#include "engine/geo/proyeccion.h"
#include "engine/graphics/idc_quorv_gps.h"
#include "engine/maps/layers/capas_polilineas_main.h"
#include "engine/facade/manager_tile_list.h"
#include "engine/graphics/images/dib_ig_format.h"
#include "engine/maps/mapa.h"
#include "engine/maps/raster/raster_file_tiles.h"
#include "tests/support/nombre_fitx.h"
#include "tests/support/test_env.h"
#include "engine/navigation/datos_movil_moving_map.h"
#include "engine/viewer/visor_quorv_gps_pocket.h"
#include "platform/file_system.h"
#include "platform/library.h"
#include "tests/geo/entorno_geo.h"

namespace {

constexpr float kPi = 3.14159265358979f;

class VisorGiro : public TVisor_QuorvGPSPocket {
 public:
  bool Start_CPU100_Mode() override {
    ++continuos;
    return true;
  }
  int continuos = 0;
};

class ComandosDispositivoFilas : public ::testing::Test {
 protected:
  void SetUp() override {
    documento = new TDatos_QuorvGPS_Pocket(&visor.elemento);
    visor.Bind_Document(documento);
    documento->visor = &visor;
    ASSERT_NE(visor.dc, nullptr);
  }
  void TearDown() override {
    delete documento;
    documento = nullptr;
  }
  // Animation steps of 100 ms until the turn ends (at most `limite`); how many ran, and the angle
  // turned in all.
  std::pair<int, float> Gira(int limite) {
    int pasos = 0;
    float girado = 0.0f;
    while (std::fabs(visor.velocidad_rotacion) > 0.0f && pasos < limite) {
      float const antes = visor.dc->GetRotation();
      bool repintar = false;
      visor.Animation_Step(100, repintar);
      girado += std::fabs(Angle_Difference(visor.dc->GetRotation(), antes));
      ++pasos;
    }
    return {pasos, girado};
  }
  VisorGiro visor;
  TDatos_QuorvGPS_Pocket* documento = nullptr;
};

// 190 and 191 turn the camera once all round at 0.05 rad a step and end where they began; a turn to
// the short way would have ended at once.
TEST_F(ComandosDispositivoFilas, AWholeTurnGoesAllRoundAndEndsWhereItBegan) {
  for (int32_t id : {190, 191}) {
    SCOPED_TRACE(id);
    visor.dc->SetRotation(0.3f);
    int const continuos = visor.continuos;
    EXPECT_TRUE(visor.TVisor_QuorvGPSPocket::Execute_Command(id, nullptr, nullptr, 0));
    EXPECT_TRUE(visor.girando);
    EXPECT_GT(visor.continuos, continuos);
    auto const [pasos, girado] = Gira(1000);
    EXPECT_EQ(pasos, static_cast<int>(std::ceil(2.0f * kPi / 0.05f)));
    EXPECT_NEAR(girado, 2.0f * kPi, 0.06f);
    EXPECT_NEAR(Angle_Difference(visor.dc->GetRotation(), 0.3f), 0.0f, 1e-4f);
    EXPECT_EQ(visor.vuelta_restante, 0.0f);
  }
  // Choosing a position stops what is left of the turn: the view stays nearly unrotated.
  EXPECT_TRUE(visor.TVisor_QuorvGPSPocket::Execute_Command(190, nullptr, nullptr, 0));
  Gira(10);
  visor.SetEstado(TVisor_QuorvGPS_Comun::kEstadoEligePosicion);
  EXPECT_EQ(visor.vuelta_restante, 0.0f);
  EXPECT_FALSE(visor.girando);
  bool repintar = false;
  visor.Animation_Step(100, repintar);
  EXPECT_NEAR(visor.dc->GetRotation(), 0.01f, 1e-5f);
}

std::vector<std::pair<std::string, int>>* g_ajustes = nullptr;
void Ajuste(char const* entrada, int valor) {
  if (g_ajustes != nullptr) g_ajustes->emplace_back(entrada, valor);
}

std::string Variante(char const* nombre) {
  return plat::InternalName((std::string(QUORV_TEST_PLUGINS_DIR) + "/QuorvHAL_Test_" + nombre + ".so").c_str());
}

// 167 and 168 hand the battery pack's kind and the backlight's time-out to the library; a library
// without the entry is not called, and the command is handled all the same.
TEST_F(ComandosDispositivoFilas, TheBatteryPackAndBacklightTimeOutGoToTheLibraryWhenItHasTheEntry) {
  std::vector<std::pair<std::string, int>> vistos;
  g_ajustes = &vistos;
  TConfig& c = TConfig::Global();
  int32_t const pack = c.BatteryPackType;
  int32_t const espera = c.BacklightSaveBatsTimer;
  c.BatteryPackType = 3;
  c.BacklightSaveBatsTimer = 45;
  DString error;
  ASSERT_TRUE(Bind_Hardware_Library_At(QuorvHAL_Global(), Variante("record").c_str(), error)) << error.c_str();
  auto observa = reinterpret_cast<void (*)(void (*)(char const*, int))>(
      plat::GetProcAddress(QuorvHAL_Global().hModule, "QuorvHAL_Set_Setting_Observer"));
  ASSERT_NE(observa, nullptr);
  observa(&Ajuste);
  EXPECT_TRUE(visor.TVisor_QuorvGPSPocket::Execute_Command(167, nullptr, nullptr, 0));
  EXPECT_TRUE(visor.TVisor_QuorvGPSPocket::Execute_Command(168, nullptr, nullptr, 0));
  observa(nullptr);
  EXPECT_EQ(vistos, (std::vector<std::pair<std::string, int>>{{"HAL_SetBatteryPack", 3},
                                                              {"HAL_SetBacklightTimeout", 45}}));
  Unload_Hardware_Library(QuorvHAL_Global());

  // The half library lacks the battery-pack entry; no library at all lacks both.
  ASSERT_TRUE(Bind_Hardware_Library_At(QuorvHAL_Global(), Variante("palvetro").c_str(), error)) << error.c_str();
  EXPECT_EQ(QuorvHAL_Global().entries[kHAL_SetBatteryPack], nullptr);
  EXPECT_TRUE(visor.TVisor_QuorvGPSPocket::Execute_Command(167, nullptr, nullptr, 0));
  Unload_Hardware_Library(QuorvHAL_Global());
  EXPECT_TRUE(visor.TVisor_QuorvGPSPocket::Execute_Command(167, nullptr, nullptr, 0));
  EXPECT_TRUE(visor.TVisor_QuorvGPSPocket::Execute_Command(168, nullptr, nullptr, 0));
  c.BatteryPackType = pack;
  c.BacklightSaveBatsTimer = espera;
  g_ajustes = nullptr;
}


struct Pagina {
  TElementoGPS* elemento;
  int32_t modo;
};
std::vector<Pagina>* g_paginas = nullptr;
int32_t Propiedades(void*, TElementoGPS* e, int32_t modo) {
  if (g_paginas != nullptr) g_paginas->push_back({e, modo});
  return 1;
}
struct Lista {
  TElementoGPS* elemento;
  int32_t modo;
  int32_t contexto;
  std::string titulo;
};
std::vector<Lista>* g_listas = nullptr;
int32_t Listas(void*, TElementoGPS* e, int32_t modo, TTipoObjetoGPS const*, EFlagsContextMenuElemGPS flags,
               char const* titulo) {
  if (g_listas != nullptr) g_listas->push_back({e, modo, static_cast<int32_t>(flags), titulo != nullptr ? titulo : ""});
  return 1;
}

// 234 shows the alarm of the field it names on the alarm page, which is made once and kept; a
// parameter that is not a field number, or no page to show it on, does nothing.
TEST_F(ComandosDispositivoFilas, TheAlarmPageEditsTheNamedFieldsAlarm) {
  std::vector<Pagina> paginas;
  g_paginas = &paginas;
  struct Caso {
    char const* parametro;  // null: none
    bool con_pagina;
    TEnumCampo campo;  // -1: nothing shown
  };
  TAlarmsManager* primera = nullptr;
  for (Caso const& k : {Caso{"21", true, 21}, Caso{"90", true, 90}, Caso{"velocidad", true, -1},
                        Caso{"", true, -1}, Caso{nullptr, true, -1}, Caso{"21", false, -1}}) {
    SCOPED_TRACE(k.parametro != nullptr ? k.parametro : "(none)");
    paginas.clear();
    visor.tipo_pendiente = 0;
    visor.callback_properties = k.con_pagina ? &Propiedades : nullptr;
    EXPECT_TRUE(visor.TVisor_QuorvGPSPocket::Execute_Command(234, nullptr, k.parametro, 0));
    if (k.campo < 0) {
      EXPECT_TRUE(paginas.empty());
      EXPECT_EQ(visor.tipo_pendiente, 0);
      continue;
    }
    ASSERT_EQ(paginas.size(), 1u);
    EXPECT_EQ(paginas[0].modo, 1);
    auto* editor = dynamic_cast<TAlarmsManager*>(paginas[0].elemento);
    ASSERT_NE(editor, nullptr);
    if (primera == nullptr) primera = editor;
    EXPECT_EQ(editor, primera);
    ASSERT_NE(editor->Alarm(), nullptr);
    EXPECT_EQ(editor->Alarm()->campo, k.campo);
    EXPECT_EQ(editor->Alarm(), documento->flota.Find_Alarm(k.campo));
    EXPECT_EQ(visor.tipo_pendiente, TVisor_QuorvGPSPocket::kPeticionAlarmas);
  }
  g_paginas = nullptr;
}

// The map-list place: the view centre while only the view's maps are shown and the view is ready,
// unset otherwise; 342 then lists the map set, 343-345 set "Show_All_Maps" first and tell of the change.
class ListaMapas : public geo_test::ConDatums {
 protected:
  void SetUp() override {
    geo_test::ConDatums::SetUp();
    documento = new TDatos_QuorvGPS_Pocket(&visor.elemento);
    visor.Bind_Document(documento);
    documento->visor = &visor;
    todos = TConfig::Global().Show_All_Maps;
    g_listas = &listas;
    visor.callback_listas = &Listas;
  }
  void TearDown() override {
    g_listas = nullptr;
    TConfig::Global().Show_All_Maps = todos;
    delete documento;
    geo_test::ConDatums::TearDown();
  }
  // A plan view of 320 x 240 pixels centred on the point, shown once, over a live source.
  void Vista_Lista(TPuntoCoord const& centro) {
    utm.Create(0);
    utm.Set_Zone(('T' << 8) | 31);
    visor.idc.SetProjection(utm);
    visor.idc.view_width = 320;
    visor.idc.view_height = 240;
    vector3D p;
    ASSERT_TRUE(utm.Project(centro, p, -1));
    visor.idc.PlacePointAt(p, nullptr, 1.0f, nullptr);
    ASSERT_TRUE(visor.idc.UpdateView());
    visor.pintado = true;
    TDatosMovilMovingMap* movil = documento->flota.Get_Current_Mobile();
    ASSERT_NE(movil, nullptr);
    movil->Activate(0, nullptr);
    ASSERT_TRUE(visor.Is_View_Ready());
  }
  VisorGiro visor;
  TDatos_QuorvGPS_Pocket* documento = nullptr;
  TProyeccion utm;
  std::vector<Lista> listas;
  bool todos = false;
};

TEST_F(ListaMapas, TheMapListPlaceIsTheViewCentreOnlyWhileTheViewsMapsAreShown) {
  TPuntoCoord centro;
  centro.Set_Grados(TPuntoGrados(1.5, 42.5));
  struct Caso {
    int32_t id;
    bool todos_antes;
    bool lista;  // the view is ready
    bool todos_despues;
    bool en_el_centro;
  };
  std::vector<Caso> const casos = {
      {342, false, false, false, false}, {343, false, false, true, false}, {345, true, false, false, false},
      {342, true, true, true, false},    {342, false, true, false, true},  {343, true, true, false, true},
      {343, false, true, true, false},   {344, false, true, true, false},  {345, true, true, false, true},
  };
  bool listo = false;
  for (Caso const& k : casos) {
    SCOPED_TRACE(k.id);
    if (k.lista && !listo) {
      Vista_Lista(centro);
      listo = true;
    }
    TConfig::Global().Show_All_Maps = k.todos_antes;
    // Somewhere else before the command, so that what it leaves is its own.
    documento->posicion_filtro_mapas.Set_Grados(TPuntoGrados(9.0, 9.0));
    listas.clear();
    visor.tipo_pendiente = 0;
    EXPECT_TRUE(visor.TVisor_QuorvGPSPocket::Execute_Command(k.id, nullptr, nullptr, 0));
    EXPECT_EQ(static_cast<bool>(TConfig::Global().Show_All_Maps), k.todos_despues);
    TPuntoCoord const& puesto = documento->posicion_filtro_mapas;
    if (k.en_el_centro) {
      EXPECT_LT(puesto.Distance(centro, 1), 2.0);
    } else {
      EXPECT_FALSE(puesto.Rellenado());
    }
    EXPECT_EQ(visor.tipo_pendiente, 0);
    if (k.id == 342) {
      ASSERT_EQ(listas.size(), 1u);
      EXPECT_EQ(listas[0].elemento, &documento->maps);
      EXPECT_EQ(listas[0].modo, 128);
      EXPECT_EQ(listas[0].contexto, 34);
      DString titulo;
      NomComanda(342, titulo);
      EXPECT_EQ(listas[0].titulo, titulo.c_str());
    } else {
      EXPECT_TRUE(listas.empty());
    }
  }
}


// 313 and 350 list the personal points of interest and the speed cameras, once loaded; 312 lists the
// layer named "POIs" of the routing map's layers (here the engine's overlay set, which holds layers
// only when something put them there) and nothing without one. Each leaves pending 40
// with a layer set the answer may save, or none.
TEST_F(ComandosDispositivoFilas, ThePointOfInterestListsShowTheirLayerSets) {
  std::vector<Lista> listas;
  g_listas = &listas;
  visor.callback_listas = &Listas;
  auto* personales = new TCapasPolilineasMain(nullptr);
  TCapasPolilineasGlobal& global = TCapasPolilineasGlobal::Global();
  auto titulo = [](int32_t id) {
    DString t;
    NomComanda(id, t);
    return std::string(t.c_str());
  };
  struct Caso {
    int32_t id;
    std::function<void()> prepara;
    TElementoGPS* listado;  // null: nothing listed
    void* sujeto;
  };
  TElementoGPS* capa_pois = nullptr;
  std::vector<Caso> const casos = {
      {313, [] {}, nullptr, nullptr},
      {313, [&] { documento->pois.capas_personales = personales; }, personales, personales},
      {350, [] {}, nullptr, nullptr},
      // No routing map and an empty overlay set: nothing to list.
      {312, [] {}, nullptr, nullptr},
      {312,
       [&] {
         global.Add_Layer("Roads", true, 0.0f, nullptr, nullptr, 1.0f, 1);
         global.Add_Layer("POIs", true, 0.0f, nullptr, nullptr, 1.0f, 2);
         capa_pois = &global.capas[global.capas.Base() + 1];
       },
       nullptr, nullptr},
  };
  for (Caso const& k : casos) {
    SCOPED_TRACE(k.id);
    listas.clear();
    visor.tipo_pendiente = 0;
    visor.sujeto_pendiente = &visor;
    k.prepara();
    EXPECT_TRUE(visor.TVisor_QuorvGPSPocket::Execute_Command(k.id, nullptr, nullptr, 0));
    TElementoGPS* const esperado = k.id == 312 && capa_pois != nullptr ? capa_pois : k.listado;
    if (esperado == nullptr) {
      EXPECT_TRUE(listas.empty());
      EXPECT_EQ(visor.tipo_pendiente, 0);
      continue;
    }
    ASSERT_EQ(listas.size(), 1u);
    EXPECT_EQ(listas[0].elemento, esperado);
    EXPECT_EQ(listas[0].modo, 128);
    EXPECT_EQ(listas[0].contexto, 2);
    EXPECT_EQ(listas[0].titulo, titulo(k.id));
    EXPECT_EQ(visor.tipo_pendiente, TVisor_QuorvGPSPocket::kPeticionListaPOIs);
    EXPECT_EQ(visor.sujeto_pendiente, k.sujeto);
  }
  global.capas.Clear(true);
  g_listas = nullptr;
}


// 390 lists the tile sources of a loaded map that has them (Lists 128/2, titled by the command, no
// pending request); a map without tile sources lists nothing.
class ListaTiles : public geo_test::ConDatums {
 protected:
  void SetUp() override {
    geo_test::ConDatums::SetUp();
    documento = new TDatos_QuorvGPS_Pocket(&visor.elemento);
    visor.Bind_Document(documento);
    documento->visor = &visor;
    g_listas = &listas;
    visor.callback_listas = &Listas;
  }
  void TearDown() override {
    g_listas = nullptr;
    delete documento;
    geo_test::ConDatums::TearDown();
  }
  // A 256 x 128 geographic map; with `tiles`, of four 64-pixel tiles of a tiled raster.
  TMapa* Mapa(bool tiles) {
    std::string const dir = quorv_test::NewTempSubdir(tiles ? "tiles" : "plano");
    auto* mapa = new TMapa(&documento->maps);
    if (tiles) {
      for (char const* f : {"t0_00_00.rmap", "t0_01_00.rmap"}) std::ofstream(dir + "/" + f) << "";
      std::ofstream(dir + "/index.rmapt")
          << "<QuorvGPSRasterTiled><pixelstotx>256</pixelstotx><pixelstoty>128</pixelstoty><level><nlevel>0"
             "</nlevel><filetilex>64</filetilex><filetiley>64</filetiley><tilex>64</tilex><tiley>64</tiley>"
             "<filename>t0_%02d_%02d.rmap</filename><txyorder>1</txyorder><tx0>0</tx0><ty0>0</ty0><dtx>1</dtx>"
             "<dty>1</dty></level></QuorvGPSRasterTiled>";
      auto* imagen = new TRasterFileTilesMultLayer;
      DString error;
      EXPECT_TRUE(imagen->Open(quorv_test::Nombre(dir + "/index.rmapt"), error, 1, nullptr)) << error.c_str();
      mapa->Image = new TDibIGformat;
      mapa->Image->Set_Visor(imagen, true);
    }
    EXPECT_TRUE(mapa->Projection.Create(1));
    mapa->nom = quorv_test::Nombre(dir + "/mapa.imp");
    mapa->Bitmap_Width = 256;
    mapa->Bitmap_Height = 128;
    documento->maps.Loaded_Maps.Insert(mapa);
    return mapa;
  }
  VisorGiro visor;
  TDatos_QuorvGPS_Pocket* documento = nullptr;
  std::vector<Lista> listas;
};

TEST_F(ListaTiles, ATiledMapListsItsTileSources) {
  TMapa* con_tiles = Mapa(true);
  TMapa* plano = Mapa(false);
  ASSERT_NE(con_tiles->Get_Tile_List(), nullptr);
  ASSERT_EQ(plano->Get_Tile_List(), nullptr);
  visor.tipo_pendiente = 0;
  EXPECT_TRUE(visor.Execute_Element_Command(390, con_tiles, nullptr, nullptr, 0));
  ASSERT_EQ(listas.size(), 1u);
  EXPECT_EQ(listas[0].elemento, con_tiles->Get_Tile_List());
  EXPECT_EQ(listas[0].modo, 128);
  EXPECT_EQ(listas[0].contexto, 2);
  DString titulo;
  NomComanda(390, titulo);
  EXPECT_EQ(listas[0].titulo, titulo.c_str());
  EXPECT_EQ(visor.tipo_pendiente, 0);
  listas.clear();
  EXPECT_TRUE(visor.Execute_Element_Command(390, plano, nullptr, nullptr, 0));
  EXPECT_TRUE(listas.empty());
}

}  // namespace
