// The map gadget over the real engine on the Andorra vector map, headless: its paint is the viewer's
// own, the stylus reaches the viewer in the viewer's coordinates, and the own position is placed from
// the skin's setting.

#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/elements/pdaui_engine_command.h"
#include "app/shell/gadget_visor_2d.h"
#include "app/shell/page_main.h"
#include "app/shell/tarvik_app.h"
#include "engine/base/string_nom_fitx.h"
#include "engine/facade/datos_quorv_gps.h"
#include "engine/graphics/idc.h"
#include "engine/graphics/imagen_ig.h"
#include "engine/viewer/visor_quorv_gps_pocket.h"
#include "app/uiengine/pdaui_engine_wince.h"
#include "platform/window_events.h"
#include "platform/window_internal.h"
#include "tests/facade/arranque_motor.h"
#include "tests/shell/map_app_fixture.h"
#include "tests/support/nombre_fitx.h"
#include "tests/support/test_env.h"

namespace {

using quorv_test::MapApp;

// The main page of the shipped skin, recording the commands its elements raise.
class RecordingMainPage : public TPageMain {
 public:
  explicit RecordingMainPage(TTarvikApp* a) : TPageMain(a) {}
  void OnCommand(TPDAUIEngineCommand* c) override {
    raised.push_back({c->command.c_str(), TPointIG(c->lParam, c->wParam)});
  }
  std::vector<std::pair<std::string, TPointIG>> raised;
};

class MapGadget : public quorv_test::MapAppFixture {
 protected:
  void SetUp() override {
    MapAppFixture::SetUp();
    if (HasFatalFailure()) return;
    page_ = std::make_unique<RecordingMainPage>(app_.get());
    page_->modal = true;
    app_->toolkit->ShowPage(page_.get(), nullptr);
    gadget_ = page_->mapGadget;
    ASSERT_NE(gadget_, nullptr) << "the shipped main page hosts the map";
  }
  void TearDown() override {
    app_->toolkit->pages.clear();
    page_.reset();
    MapAppFixture::TearDown();
  }
  std::unique_ptr<RecordingMainPage> page_;
  TGadgetVisor2D* gadget_ = nullptr;
};

// Every pixel of the gadget's content is what the viewer paints for the same view into a bitmap of
// that size; the interaction flag the map page set is clear after the paint.
TEST_F(MapGadget, ItsPaintIsTheViewersOwn) {
  TVisor_QuorvGPSPocket& v = Viewer();
  int const w = gadget_->width, h = gadget_->height;
  ASSERT_EQ(w, kScreenWidth);
  // The map page's map area: the whole width, the height between its heads and its buttons.
  ASSERT_GT(h, kScreenHeight / 2);
  auto paint = [&](bool viaGadget, std::vector<uint16_t>& out) {
    TImagenIG image;
    ASSERT_TRUE(image.CreaCompatibleSiCambia(w, -h, 16, 0));
    IDC dc;
    dc.view_width = w;
    dc.view_height = h;
    dc.BeginPaint(image);
    if (viaGadget) {
      app_->toolkit->interaction = 1;
      gadget_->Draw(dc, 0, 0);
      EXPECT_EQ(app_->toolkit->interaction, 0);
    } else {
      TRectIG const all(0, 0, w, h);
      v.RepintateI(&dc, &all, true);
    }
    auto const* px = static_cast<uint16_t const*>(image.GetBits());
    int const stride = w + (w & 1);
    out.clear();
    for (int y = 0; y < h; ++y) out.insert(out.end(), px + y * stride, px + y * stride + w);
    dc.Cerrar();
  };
  std::vector<uint16_t> own, gadget;
  paint(false, own);
  paint(true, gadget);
  ASSERT_EQ(own.size(), gadget.size());
  int differing = 0;
  for (size_t i = 0; i < own.size(); ++i) differing += own[i] != gadget[i];
  EXPECT_EQ(differing, 0);
  // The map is there: more than a couple of colours.
  std::vector<uint16_t> colours(own.begin(), own.end());
  std::sort(colours.begin(), colours.end());
  EXPECT_GT(std::unique(colours.begin(), colours.end()) - colours.begin(), 3);
}

// The stylus reaches the viewer shifted by the gadget's margins, buttons counted from 1; the double
// click is not shifted; a drag pans and its release is taken, a tap's is not.
TEST_F(MapGadget, StylusReachesTheViewerInItsCoordinates) {
  TVisor_QuorvGPSPocket& v = Viewer();
  gadget_->margin.left = -20;
  gadget_->OnMouseDown(50, 100, 0, 0, 0);
  EXPECT_EQ(v.punto_lapiz.x, 30);
  EXPECT_EQ(v.punto_lapiz.y, 100);
  bool handled = true;
  gadget_->OnMouseUp(50, 100, 0, handled);
  EXPECT_FALSE(handled) << "a tap without movement leaves the click to the toolkit";

  // The double click zooms about the unshifted point: the ground under x 50 stays under x 50.
  TPuntoCoord before, after;
  ASSERT_TRUE(v.idc.PixelToCoord(TPointIG(50, 100), before));
  float const scale = v.idc.GetScale();
  gadget_->OnDoubleClick(50, 100, 0, 0);
  EXPECT_GT(v.idc.GetScale(), scale);
  v.idc.UpdateMatrices();
  TPointIG back;
  ASSERT_TRUE(v.idc.CoordToPixel(before, back));
  EXPECT_NEAR(back.x, 50, 1);
  EXPECT_NEAR(back.y, 100, 1);

  gadget_->margin.left = 0;
  v.idc.UpdateMatrices();
  TPuntoCoord under;
  ASSERT_TRUE(v.idc.PixelToCoord(TPointIG(100, 150), under));
  gadget_->OnMouseDown(100, 150, 0, 0, 0);
  for (int dx = 10; dx <= 40; dx += 10) gadget_->OnMouseMove(100 + dx, 150, 0, 0, dx, 0);
  handled = false;
  gadget_->OnMouseUp(140, 150, 0, handled);
  EXPECT_TRUE(handled) << "a drag's release is taken, so that no click follows";
  v.idc.UpdateMatrices();
  TPointIG moved;
  ASSERT_TRUE(v.idc.CoordToPixel(under, moved));
  EXPECT_NEAR(moved.x, 140, 1);
  EXPECT_NEAR(moved.y, 150, 1);
  // A release of another button is never taken.
  gadget_->OnMouseDown(100, 150, 1, 0, 0);
  gadget_->OnMouseMove(120, 150, 1, 0, 0, 0);
  handled = true;
  gadget_->OnMouseUp(120, 150, 1, handled);
  EXPECT_FALSE(handled);
}

// The wheel zooms about its point, or about the gadget's vertical middle when the point lies below.
TEST_F(MapGadget, WheelBelowTheGadgetZoomsAboutItsMiddle) {
  TVisor_QuorvGPSPocket& v = Viewer();
  struct Case {
    int y;
    int about;
  };
  for (Case const c : {Case{60, 60}, Case{kScreenHeight + 5, kScreenHeight / 2}}) {
    TPuntoCoord ground;
    ASSERT_TRUE(v.idc.PixelToCoord(TPointIG(80, c.about), ground));
    float const scale = v.idc.GetScale();
    gadget_->OnMouseWheel(80, c.y, 1);
    EXPECT_GT(v.idc.GetScale(), scale) << c.y;
    TPointIG p;
    ASSERT_TRUE(v.idc.CoordToPixel(ground, p));
    EXPECT_NEAR(p.x, 80, 2) << c.y;
    EXPECT_NEAR(p.y, c.about, 2) << c.y;
  }
}

// A long press raises the context-menu command at the screen point and clears the next-tap flag; with
// that flag set, a stylus down is a long press and never reaches the viewer.
TEST_F(MapGadget, LongPressAndTheNextTapRaiseTheContextMenu) {
  TVisor_QuorvGPSPocket& v = Viewer();
  gadget_->onContextMenuCommand = "contextMenu";
  gadget_->margin.left = -20;
  gadget_->margin.top = 4;
  TRectIG const screen = gadget_->GetScreenRect();
  for (bool viaNextTap : {false, true}) {
    page_->raised.clear();
    v.marca_143 = true;
    v.punto_lapiz = TPointIG(-1, -1);
    if (viaNextTap) {
      bool const downBefore = v.lapiz_abajo;
      gadget_->OnMouseDown(50, 60, 0, 0, 0);
      EXPECT_EQ(v.lapiz_abajo, downBefore) << "the viewer saw no stylus down";
    } else {
      bool handled = false;
      gadget_->OnLongPress(50, 60, handled);
      EXPECT_TRUE(handled);
    }
    EXPECT_FALSE(v.marca_143) << viaNextTap;
    EXPECT_EQ(v.punto_lapiz.x, 30);
    EXPECT_EQ(v.punto_lapiz.y, 64);
    ASSERT_EQ(page_->raised.size(), 1u) << viaNextTap;
    EXPECT_EQ(page_->raised[0].first, "contextMenu");
    EXPECT_EQ(page_->raised[0].second.x, screen.left + 30);
    EXPECT_EQ(page_->raised[0].second.y, screen.top + 64);
    EXPECT_FALSE(gadget_->pressed);
  }
}

// The own position from the skin's setting: four numbers by orientation, two for both, the centre for
// anything else; the viewer holds the car point and the point in the vertical middle at its x.
TEST_F(MapGadget, CarPositionFromTheSkinSetting) {
  TVisor_QuorvGPSPocket& v = Viewer();
  struct Case {
    char const* setting;
    bool landscape;
    int x, y;
  };
  Case const cases[] = {
      {"30;70;40;60", false, 72, 224}, {"30;70;40;60", true, 96, 192}, {"50;80", false, 120, 256},
      {"50;80", true, 120, 256},       {"", false, 120, 160},          {"50;x;1;2", false, 120, 160},
      {"1;2;3", true, 120, 160},       {"50;;80", false, 120, 160},
  };
  TPDAUIEngineSkinSettings& s = app_->toolkit->skinSettings;
  for (Case const& c : cases) {
    s.carMapPosition = c.setting;
    s.landscape = c.landscape;
    gadget_->SetBounds(0, 0, 240, 320);
    EXPECT_EQ(v.movil_pixel_x2, c.x) << c.setting << " " << c.landscape;
    EXPECT_EQ(v.movil_pixel_y2, c.y) << c.setting << " " << c.landscape;
    EXPECT_EQ(v.movil_pixel_x, c.x) << c.setting;
    EXPECT_EQ(v.movil_pixel_y, 160) << c.setting;
  }
  // The full-screen view has a setting of its own.
  s.carMapPosition = "50;50";
  s.carMapPositionFullScreen = "10;10";
  s.landscape = false;
  gadget_->fullScreen = true;
  gadget_->SetBounds(0, 0, 240, 320);
  EXPECT_EQ(v.movil_pixel_x2, 24);
  EXPECT_EQ(v.movil_pixel_y2, 32);
}

// The map page on the program's own window binding: files dropped on the window come as SDL's drop
// events, become the window's drop message and reach the gadget under the pointer, which has the
// engine open them.
class MapGadgetOnTheWindow : public quorv_test::MotorConVentana {
 protected:
  static constexpr int kWidth = 240;
  static constexpr int kHeight = 320;

  void SetUp() override {
    MotorConVentana::SetUp();
    if (HasFatalFailure()) return;
    SetCallbackProcesosLentos(nullptr, nullptr);
    app_ = std::make_unique<MapApp>();
    binding_ = new TPDAUIEngineWinCE(nullptr, nullptr, "map", 1, 0, 1.0, kWidth, kHeight, -1, -1, 0, "");
    ASSERT_NE(binding_->window, nullptr);
    app_->toolkit = binding_;
    // The page's user controls, as the application's start hands them to its toolkit.
    binding_->userData = app_.get();
    binding_->CreateUserControlHook = &TTarvikApp::HookCreateUserControl;
    quorv_test::StartOverAndorra(*app_, *binding_, ventana_);
    if (HasFatalFailure()) return;
    page_ = std::make_unique<RecordingMainPage>(app_.get());
    page_->modal = true;
    binding_->ShowPage(page_.get(), nullptr);
    Pump();
    ASSERT_NE(page_->mapGadget, nullptr);
  }
  void TearDown() override {
    if (app_ != nullptr && app_->toolkit != nullptr) app_->toolkit->pages.clear();
    page_.reset();
    app_.reset();
    MotorConVentana::TearDown();
  }
  void Pump() {
    MSG m;
    while (plat::PeekMessageEventsW(&m, nullptr, 0, 0, PM_REMOVE)) {
      if (m.message == WM_TIMER) continue;
      plat::DispatchMessageW(&m);
    }
  }
  // What the desktop sends when files are let go over the window with the pointer at (x, y).
  void Drop(std::vector<std::string> const& paths, int x, int y) {
    SDL_Window* w = binding_->window->ventana;
    SDL_WarpMouseInWindow(w, x, y);
    uint32_t const id = SDL_GetWindowID(w);
    SDL_Event e{};
    e.drop.type = SDL_DROPBEGIN;
    e.drop.windowID = id;
    SDL_PushEvent(&e);
    for (std::string const& p : paths) {
      e.drop.type = SDL_DROPFILE;
      e.drop.file = SDL_strdup(p.c_str());
      SDL_PushEvent(&e);
    }
    e.drop.type = SDL_DROPCOMPLETE;
    e.drop.file = nullptr;
    SDL_PushEvent(&e);
    Pump();
  }
  TDatos_QuorvGPS& Document() { return *app_->engine.datos; }

  std::unique_ptr<MapApp> app_;
  // Owned by the application.
  TPDAUIEngineWinCE* binding_ = nullptr;
  std::unique_ptr<RecordingMainPage> page_;
};

std::string const kTrack =
    "<?xml version=\"1.0\"?>\n<gpx version=\"1.1\" creator=\"t\" xmlns=\"http://www.topografix.com/GPX/1/1\">\n"
    "<trk><name>Dropped</name><trkseg>\n"
    "<trkpt lat=\"42.5450\" lon=\"1.5150\"></trkpt>\n<trkpt lat=\"42.5470\" lon=\"1.5175\"></trkpt>\n"
    "<trkpt lat=\"42.5490\" lon=\"1.5200\"></trkpt>\n</trkseg></trk>\n</gpx>\n";

TEST_F(MapGadgetOnTheWindow, ADroppedTrackIsInTheDocument) {
  std::string const dir = quorv_test::NewTempSubdir("dropped");
  std::string const gpx = dir + "/dropped.gpx";
  ASSERT_TRUE(quorv_test::WriteFileBytes(gpx, kTrack));
  TRectIG const r = page_->mapGadget->GetScreenRect();
  ASSERT_GT(r.right - r.left, 0);
  int const tracks = Document().tracks.Count();
  // A file that is not there opens nothing and changes nothing; no drop without files reaches anyone.
  Drop({dir + "/missing.gpx"}, (r.left + r.right) / 2, (r.top + r.bottom) / 2);
  EXPECT_EQ(Document().tracks.Count(), tracks);
  Drop({}, (r.left + r.right) / 2, (r.top + r.bottom) / 2);
  EXPECT_EQ(Document().tracks.Count(), tracks);

  Drop({gpx}, (r.left + r.right) / 2, (r.top + r.bottom) / 2);
  ASSERT_EQ(Document().tracks.Count(), tracks + 1);
  EXPECT_STREQ(Document().tracks.hijos[Document().tracks.hijos.Base() + tracks].nom.c_str(), "Dropped");
}

}  // namespace
