// The two map pages over the real engine: a waypoint shown on a map of its own with the viewer in its
// place-showing state, the arrow cursor of devices without a touch screen, the way back to the main
// map, the map context menu, and the current position's page.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "app/elements/pdaui_engine_command.h"
#include "app/elements/pdaui_engine_element_menu.h"
#include "app/pages/page_show_in_map.h"
#include "app/pages/page_where_i_am.h"
#include "app/shell/gadget_visor_2d.h"
#include "app/shell/page_classes.h"
#include "engine/elements/baliza.h"
#include "engine/elements/balizas.h"
#include "engine/facade/control_flota.h"
#include "engine/facade/datos_quorv_gps.h"
#include "engine/navigation/datos_movil_moving_map.h"
#include "engine/tracks/vol_gps.h"
#include "engine/vectormaps/geo_code.h"
#include "engine/viewer/map_cursor.h"
#include "tests/shell/map_app_fixture.h"

namespace {

class MapPages : public quorv_test::MapAppFixture {
 protected:
  void SetUp() override {
    MapAppFixture::SetUp();
    if (HasFatalFailure()) return;
    base_ = quorv_test::PushPageBelow(*app_->toolkit);
    TBalizas& file = app_->engine.datos->Get_User_Waypoints();
    waypoint_ = file.New_Waypoint();
    waypoint_->posicion.Set_Grados(TPuntoGrados(1.5300, 42.5100));
    waypoint_->flags |= TElementoGPS::kFlagVisible;
  }
  void TearDown() override {
    app_->toolkit->pages.clear();
    page_.reset();
    where_.reset();
    base_.reset();
    MapAppFixture::TearDown();
  }
  TPageShowInMap& Show() {
    page_ = std::make_unique<TPageShowInMap>(app_.get(), waypoint_);
    page_->modal = true;
    app_->toolkit->ShowPage(page_.get(), nullptr);
    return *page_;
  }
  void Send(TPDAUIEngineElementPage& p, char const* text) {
    TPDAUIEngineCommand c(&p, text);
    p.OnCommand(&c);
  }
  bool CursorOn() { return Viewer().cursor_mapa != nullptr && Viewer().cursor_mapa->activo; }

  std::unique_ptr<TPDAUIEngineElementPage> base_;
  std::unique_ptr<TPageShowInMap> page_;
  std::unique_ptr<TPageWhereIAm> where_;
  TBaliza* waypoint_ = nullptr;
};

// While the page is open the viewer is in its place-showing state with the waypoint at the view's
// centre; "ok", "cancel" and "gotoMap" each put it back, and "gotoMap" leaves only the main page.
TEST_F(MapPages, ShowInMapCentresTheWaypointAndRestoresTheView) {
  for (char const* leave : {"ok", "cancel", "gotoMap"}) {
    SCOPED_TRACE(leave);
    TPageShowInMap& p = Show();
    EXPECT_EQ(Viewer().estado, 21);
    EXPECT_FALSE(p.cursorMode);
    EXPECT_FALSE(CursorOn());
    Viewer().idc.UpdateMatrices();
    TPointIG at;
    ASSERT_TRUE(Viewer().idc.CoordToPixel(waypoint_->posicion, at));
    // The view is the gadget's: the map above the page's buttons.
    ASSERT_NE(p.mapGadget, nullptr);
    TRectIG const view = p.mapGadget->GetScreenRect();
    EXPECT_NEAR(at.x, (view.left + view.right) / 2, 1);
    EXPECT_NEAR(at.y, (view.top + view.bottom) / 2, 1);
    EXPECT_EQ(p.mapGadget->parent, p.boxGadgetVisor2D);
    EXPECT_EQ(p.focused, p.mapGadget);
    EXPECT_TRUE(RedrawnForEngine(&p)) << "the engine's redraw requests reach the page's map";
    Send(p, leave);
    EXPECT_EQ(Viewer().estado, 0);
    EXPECT_TRUE(p.closed);
    app_->toolkit->RemoveClosedPages();
    EXPECT_EQ(app_->toolkit->pages.size(), 1u);
    EXPECT_FALSE(base_->closed);
  }
}

// Without a touch screen the page opens with the arrow cursor on: "ok" does nothing, "cancel" only
// turns the cursor off, and then "ok" closes the page.
TEST_F(MapPages, ShowInMapOnAKeyboardDevice) {
  toolkit_->touchScreen = false;
  TPageShowInMap& p = Show();
  EXPECT_TRUE(p.cursorMode);
  EXPECT_TRUE(CursorOn());
  Send(p, "ok");
  EXPECT_FALSE(p.closed);
  EXPECT_EQ(Viewer().estado, 21);
  Send(p, "cancel");
  EXPECT_FALSE(p.closed);
  EXPECT_FALSE(p.cursorMode);
  EXPECT_FALSE(CursorOn());
  Send(p, "ok");
  EXPECT_TRUE(p.closed);
  EXPECT_EQ(Viewer().estado, 0);
}

// The map context menu opens at the last stylus point with centring paused and resumes it when it is
// closed; an unknown command is left unhandled.
TEST_F(MapPages, ShowInMapContextMenu) {
  TPageShowInMap& p = Show();
  Viewer().punto_lapiz = TPointIG(60, 70);
  Send(p, "showGadgetVisor2DContextMenu");
  EXPECT_TRUE(Viewer().centrado_pausado);
  ASSERT_NE(p.ctmContextMenu, nullptr);
  EXPECT_TRUE(p.ctmContextMenu->IsPopup());
  EXPECT_GT(p.ctmContextMenu->children.size(), 0u);
  TRectIG const r = p.ctmContextMenu->GetScreenRect();
  EXPECT_EQ(r.top, 70);
  Send(p, "showGadgetVisor2DContextMenuEnd");
  EXPECT_FALSE(Viewer().centrado_pausado);
  TPDAUIEngineCommand other(&p, "noSuchCommand");
  p.OnCommand(&other);
  EXPECT_EQ(other.handled, 0);
}

// Without a position both labels keep the skin's texts; closing puts the viewer back in its ordinary
// state.
TEST_F(MapPages, WhereIAmWithoutAPosition) {
  where_ = std::make_unique<TPageWhereIAm>(app_.get());
  where_->modal = true;
  app_->toolkit->ShowPage(where_.get(), nullptr);
  EXPECT_EQ(Viewer().estado, 21);
  ASSERT_NE(where_->lblCoordinates, nullptr);
  ASSERT_NE(where_->lblCurrentAddress, nullptr);
  EXPECT_STREQ(where_->lblCoordinates->label.c_str(), "");
  EXPECT_STREQ(where_->lblCurrentAddress->label.c_str(), "");
  ASSERT_NE(where_->mapGadget, nullptr);
  EXPECT_EQ(where_->mapGadget->parent, where_->boxVisor2D);
  Send(*where_, "cancel");
  EXPECT_TRUE(where_->closed);
  EXPECT_EQ(where_->result, 0);
  EXPECT_EQ(Viewer().estado, 0);
}

// With a position in the fleet the coordinates label holds the place's full text (the coordinates,
// as the place has no texts) and the address label the skin's text followed by the place's country,
// city and street.
TEST_F(MapPages, WhereIAmWithAPosition) {
  TControlFlota& fleet = app_->engine.datos->flota;
  quorv_test::OnlyMobileAt(fleet, "m", TPuntoGrados(1.5210, 42.5070));
  TGeoCode expected;
  ASSERT_TRUE(app_->engine.GetGeocode(expected, TQuorvGPSEngineInterface::kGeoCodePosicion));
  DString text;
  expected.A_StrTot(text, false);
  ASSERT_FALSE(text.IsEmpty());

  where_ = std::make_unique<TPageWhereIAm>(app_.get());
  where_->modal = true;
  app_->toolkit->ShowPage(where_.get(), nullptr);
  ASSERT_NE(where_->lblCoordinates, nullptr);
  EXPECT_STREQ(where_->lblCoordinates->label.c_str(), text.c_str());
  std::string address = std::string(expected.pais.c_str()) + expected.ciudad.c_str() + expected.calle.c_str();
  EXPECT_EQ(std::string(where_->lblCurrentAddress->label.c_str()), address);
  Send(*where_, "cancel");
  EXPECT_EQ(Viewer().estado, 0);
  fleet.Close(false);
}

}  // namespace
