// The common viewer's context menu over a started engine.

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine/base/idioma_def_gps.h"
#include "engine/facade/datos_quorv_gps.h"
#include "engine/facade/vector_comandas.h"
#include "engine/geo/proyeccion.h"
#include "engine/tracks/vol_gps.h"
#include "engine/viewer/visor_quorv_gps_pocket.h"
#include "tests/facade/arranque_motor.h"

namespace {

// An element of a chosen type that adds one entry of its own and records the point index it got.
class ElementoMenu : public TElementoGPS {
 public:
  explicit ElementoMenu(TTipoObjetoGPS tipo) : TElementoGPS(tipo, nullptr) {}
  // Stores the index the viewer passes in, so a test can check afterwards which point each call
  // was made for.
  bool SetMenuPopup(TVectorComandas& menu, EFlagsContextMenuElemGPS /*flags*/, int32_t punto) override {
    menu.Anyade_Comanda(kPropia, false, nullptr, nullptr, nullptr, -1);
    puntos.push_back(punto);
    return true;
  }
  // Differs from every general code expected below, so its place in a list shows where the
  // element's own entry went.
  static constexpr int32_t kPropia = 7777;
  std::vector<int32_t> puntos;
};

// Flattens one level only: an entry that opens a submenu contributes just its own code, and the
// submenu has to be read by a separate call.
std::vector<int32_t> Comandas(TVectorComandas const& menu) {
  std::vector<int32_t> v;
  for (int32_t i = 0; i < menu.Count(); ++i) v.push_back(menu[i].comanda);
  return v;
}

class VisorMenuContexto : public quorv_test::MotorConVentana {
 protected:
  // The engine starts before the viewer and document are built. Those two are then linked in both
  // directions, through Bind_Document and the document's visor field.
  void SetUp() override {
    quorv_test::MotorConVentana::SetUp();
    DString error;
    ASSERT_TRUE(quorv_test::Start_Engine(motor_, ventana_, error)) << error.c_str();
    visor_ = std::make_unique<TVisor_QuorvGPSPocket>();
    documento_ = new TDatos_QuorvGPS_Pocket(&visor_->elemento);
    visor_->Bind_Document(documento_);
    documento_->visor = visor_.get();
  }
  // Undoes SetUp in reverse. The document was built on the address of the viewer's elemento, so it
  // is deleted while the viewer still exists; the engine closes after both are gone.
  void TearDown() override {
    visor_->Shutdown();
    delete documento_;
    visor_.reset();
    motor_.Close(true);
    quorv_test::MotorConVentana::TearDown();
  }
  // A projection and a live replay: the view has something to show.
  void Vista_Con_Contenido() {
    TProyeccion utm;
    utm.Create(0);
    // The band letter goes in the high byte and the zone number in the low one: 'N' is 78, so 78 *
    // 256 + 31 = 19999.
    utm.Set_Zone(static_cast<uint16_t>(('N' << 8) | 31));
    visor_->idc.SetProjection(utm);
    auto* track = new TVolGPS(&documento_->tracks);
    ASSERT_TRUE(documento_->Add_Element(track));
    ASSERT_NE(documento_->flota.Add_Replay_Mobile(track, true), nullptr);
    ASSERT_FALSE(visor_->Is_View_Empty());
  }

  TQuorvGPSEngineInterface motor_;
  std::unique_ptr<TVisor_QuorvGPSPocket> visor_;
  TDatos_QuorvGPS_Pocket* documento_ = nullptr;
};

TEST_F(VisorMenuContexto, MenuHoldsTheGeneralPartForMapElementsAndTheElementsOwnEntries) {
  TVisor_QuorvGPS_Comun& c = *visor_;
  TVectorComandas menu;
  // A leftover entry, so that the count of 0 below proves the call empties the menu it is given.
  menu.Anyade_Comanda(1, false, nullptr, nullptr, nullptr, -1);
  // An empty view without flag 2: an empty menu; with flag 2 the element's own entries only.
  ElementoMenu track(TipoObj_Track);
  EXPECT_FALSE(c.Get_Popup_Menu(menu, 0, nullptr));
  EXPECT_EQ(menu.Count(), 0);
  EXPECT_TRUE(c.Get_Popup_Menu(menu, 2, &track));
  EXPECT_EQ(Comandas(menu), (std::vector<int32_t>{ElementoMenu::kPropia}));

  Vista_Con_Contenido();
  constexpr int32_t P = ElementoMenu::kPropia;
  struct Caso {
    TTipoObjetoGPS tipo;  // -2: no element
    std::vector<int32_t> menu;
    std::vector<int32_t> submenu;
  };
  // Only the map and relief types add 235 and 288, and a waypoint's submenu lacks 450.
  // TipoObj_Balizas gets no general part at all; its empty submenu list skips the submenu checks.
  std::vector<Caso> const casos = {
      {static_cast<TTipoObjetoGPS>(-2), {0, 10, 805, 10}, {450, 868, 2214, 1101}},
      {TipoObj_Baliza, {0, 10, 805, 10, P}, {868, 2214, 1101}},
      {TipoObj_Track, {0, 10, 805, 10, P}, {450, 868, 2214, 1101}},
      {TipoObj_Ruta, {0, 10, 805, 10, P}, {450, 868, 2214, 1101}},
      {TipoObj_Mapa, {0, 10, 805, 235, 288, 10, P}, {450, 868, 2214, 1101}},
      {TipoObj_Relieve, {0, 10, 805, 235, 288, 10, P}, {450, 868, 2214, 1101}},
      {TipoObj_Balizas, {P}, {}},
  };
  for (Caso const& k : casos) {
    std::unique_ptr<ElementoMenu> e;
    // For -2 the pointer stays null, so no own entry is expected.
    if (k.tipo != -2) e = std::make_unique<ElementoMenu>(k.tipo);
    c.Get_Popup_Menu(menu, 0, e.get());
    EXPECT_EQ(Comandas(menu), k.menu) << k.tipo;
    if (k.submenu.empty()) continue;
    ASSERT_GT(menu.Count(), 0);
    ASSERT_NE(menu[0].submenu, nullptr) << k.tipo;
    EXPECT_EQ(Comandas(*menu[0].submenu), k.submenu) << k.tipo;
    DString titulo = TIdiomaDefGPS::Texto('E', 1);
    titulo += "..";
    EXPECT_STREQ(menu[0].nombre.c_str(), titulo.c_str());
  }

  // The document's selected element gets the selected point; another element -1.
  ElementoMenu elegido(TipoObj_Track);
  documento_->seleccionado = &elegido;
  c.indice_punto_seleccionado = 12;
  c.Get_Popup_Menu(menu, 2, &elegido);
  c.Get_Popup_Menu(menu, 2, &track);
  // Cleared before elegido, a local, goes out of scope; the document outlives it until TearDown.
  documento_->seleccionado = nullptr;
  EXPECT_EQ(elegido.puntos, (std::vector<int32_t>{12}));
  // One -1 comes from the call on the empty view at the start, the other from the call made while
  // elegido was selected.
  EXPECT_EQ(track.puntos, (std::vector<int32_t>{-1, -1}));
}

}  // namespace
