/*
 * Drives the device view against a real 320x240 window and checks what reaches it: its size,
 * invalidations, immediate paints and posted messages. The window procedure, a hand-set clock and
 * the repaint callback work through file-level variables, which the fixture resets before each
 * test. Tests therefore read the outcome from three places: the window's update region, the paint
 * count and the recorded callback calls.
 */
#include "engine/graphics/idc_dirodu_rud.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/facade/display_power.h"
#include "engine/graphics/zoom_scrolls.h"
#include "platform/window_surface.h"

namespace {

uint32_t g_tick = 0;
uint32_t Tick() { return g_tick; }
int g_pintadas = 0;
LRESULT Proc(HWND, uint32_t mensaje, WPARAM, LPARAM) {
  if (mensaje == WM_PAINT) ++g_pintadas;
  return 0;
}

struct Llamada {
  void* usuario;
  bool ahora;
};
std::vector<Llamada> g_llamadas;
void Repinta(void* usuario, bool ahora) { g_llamadas.push_back({usuario, ahora}); }

// The device view on a real platform window (SDL's offscreen driver in headless runs).
class VistaDispositivo : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    ventana_ = plat::CreateSurfaceWindow("map", 320, 240, error);
    ASSERT_NE(ventana_, nullptr) << error;
    plat::SetWindowProc(ventana_, &Proc);
    // The view takes its repaint ticks from this function, so a test can name the exact value it
    // expects in last_repaint_tick. TearDown puts null back because the setting is not tied to one
    // view.
    Set_Reloj_Vista(&Tick);
    g_tick = 5000;
    g_pintadas = 0;
    g_llamadas.clear();
  }
  void TearDown() override {
    Set_Reloj_Vista(nullptr);
    // The display power state is shared by the whole process, so a test that stops early with the
    // display off would otherwise silence repaints in the next one.
    TDisplayPower::Global().Display_On();
    // Closed first, while the window it points at still exists.
    vista_.Cerrar();
    plat::DestroySurfaceWindow(ventana_);
  }
  bool Pendiente() {
    RECT r;
    return plat::GetUpdateRect(ventana_, &r, false);
  }

  HWND ventana_ = nullptr;
  IDC_DiroduRUD vista_;
};

TEST_F(VistaDispositivo, TheWindowGivesSurfaceAndSize) {
  EXPECT_EQ(vista_.view_window, nullptr);
  EXPECT_EQ(vista_.repaint_callback, nullptr);
  EXPECT_EQ(vista_.last_repaint_tick, 0u);
  int dueno = 0;
  vista_.SetWindow(ventana_, &dueno);
  EXPECT_EQ(vista_.owner, &dueno);
  EXPECT_EQ(vista_.Obten_hdc(), plat::GetDC(ventana_));
  EXPECT_EQ(vista_.own_hdc, plat::GetDC(ventana_));
  EXPECT_EQ(vista_.default_mode, TZoomScrolls::kModoArrastre);
  vista_.UpdateViewSize();
  EXPECT_EQ(vista_.view_width, 320.0f);
  EXPECT_EQ(vista_.view_height, 240.0f);
  // A size set before stays.
  std::string error;
  ASSERT_TRUE(plat::ResizeSurfaceWindow(ventana_, 200, 100, error)) << error;
  vista_.UpdateView();
  EXPECT_EQ(vista_.view_width, 320.0f);
  // UpdateViewSize, unlike UpdateView above, takes the window's size over values already set: the
  // 1 written here becomes 100 and the kept 320 becomes 200.
  vista_.view_height = 1.0f;
  vista_.UpdateViewSize();
  EXPECT_EQ(vista_.view_width, 200.0f);
  EXPECT_EQ(vista_.view_height, 100.0f);
}

TEST_F(VistaDispositivo, ItsScaleIsTheZoomScale) {
  vista_.zoom_scale = 3.0f;
  EXPECT_EQ(vista_.GetScale(), 3.0f);
  vista_.Scale_View(2.0f, nullptr);
  EXPECT_EQ(vista_.GetScale(), 6.0f);
  EXPECT_EQ(vista_.view_factor, 1.0);
}

TEST_F(VistaDispositivo, RepaintInvalidatesOrPaintsAtOnce) {
  // Before the window nothing can be reached.
  vista_.Repaint(nullptr);
  vista_.PostViewMessage(WM_USER + 7, 9);
  vista_.SetWindow(ventana_, nullptr);
  // Clearing the update region first makes the next Pendiente answer for Repaint alone, not for
  // paints left over from creating the window.
  plat::ValidateRect(ventana_, nullptr);
  vista_.Repaint(nullptr);
  EXPECT_TRUE(Pendiente());
  EXPECT_EQ(g_pintadas, 0);
  EXPECT_EQ(vista_.last_repaint_tick, 0u);
  // Two requests are one pending paint.
  vista_.RepaintView(nullptr, 3);
  EXPECT_TRUE(Pendiente());
  TRepaintOptions ahora;
  ahora.now = 1;
  vista_.Repaint(&ahora);
  EXPECT_EQ(g_pintadas, 1);
  EXPECT_FALSE(Pendiente());
  EXPECT_EQ(vista_.last_repaint_tick, 5000u);
  // The skip flag asks for nothing.
  TRepaintOptions salta;
  salta.skip = 1;
  salta.now = 1;
  vista_.Repaint(&salta);
  EXPECT_FALSE(Pendiente());
  EXPECT_EQ(g_pintadas, 1);
  // The zoom box repaints.
  vista_.On_Zoom_Box(TRectIG(0, 0, 40, 40), true);
  EXPECT_TRUE(Pendiente());
}

TEST_F(VistaDispositivo, WithTheDisplayOffNothingReachesTheWindow) {
  vista_.SetWindow(ventana_, nullptr);
  plat::ValidateRect(ventana_, nullptr);
  vista_.SetRepaintCallback(&Repinta, this);
  TDisplayPower::Global().Display_Off();
  EXPECT_FALSE(IsDisplayOn(TDisplayPower::Global(), false));
  TRepaintOptions ahora;
  ahora.now = 1;
  vista_.Repaint(&ahora);
  // With the callback gone the request would take the window path, so both routes are tried while
  // the display is off.
  vista_.SetRepaintCallback(nullptr, nullptr);
  vista_.Repaint(&ahora);
  EXPECT_TRUE(g_llamadas.empty());
  EXPECT_FALSE(Pendiente());
  EXPECT_EQ(g_pintadas, 0);
  TDisplayPower::Global().Display_On();
  EXPECT_TRUE(IsDisplayOn(TDisplayPower::Global(), true));
  vista_.Repaint(nullptr);
  EXPECT_TRUE(Pendiente());
}

TEST_F(VistaDispositivo, AnInstalledCallbackReplacesInvalidateAndPaint) {
  vista_.SetWindow(ventana_, nullptr);
  plat::ValidateRect(ventana_, nullptr);
  int usuario = 0;
  vista_.SetRepaintCallback(&Repinta, &usuario);
  vista_.Repaint(nullptr);
  ASSERT_EQ(g_llamadas.size(), 1u);
  EXPECT_EQ(g_llamadas[0].usuario, &usuario);
  EXPECT_FALSE(g_llamadas[0].ahora);
  EXPECT_EQ(vista_.last_repaint_tick, 0u);
  // A tick other than the 5000 of SetUp shows that the stamp is taken at the immediate repaint;
  // the deferred one above left it at 0.
  g_tick = 7000;
  TRepaintOptions ahora;
  ahora.now = 1;
  vista_.Repaint(&ahora);
  ASSERT_EQ(g_llamadas.size(), 2u);
  EXPECT_TRUE(g_llamadas[1].ahora);
  EXPECT_EQ(vista_.last_repaint_tick, 7000u);
  EXPECT_FALSE(Pendiente());
  EXPECT_EQ(g_pintadas, 0);
}

TEST_F(VistaDispositivo, APostedMessageArrivesWithItsParameter) {
  vista_.SetWindow(ventana_, nullptr);
  vista_.PostViewMessage(WM_USER + 7, 12345);
  vista_.PostViewMessage(WM_USER + 8, 1);
  MSG m;
  // The filter looks past the first message and PM_NOREMOVE leaves the second queued, so the
  // unfiltered reads below still get both in posting order.
  ASSERT_TRUE(plat::PeekMessageW(&m, ventana_, WM_USER + 8, WM_USER + 8, PM_NOREMOVE));
  EXPECT_EQ(m.wParam, 1u);
  ASSERT_TRUE(plat::PeekMessageW(&m, ventana_, 0, 0, PM_REMOVE));
  EXPECT_EQ(m.hwnd, ventana_);
  EXPECT_EQ(m.message, WM_USER + 7);
  EXPECT_EQ(m.wParam, 12345u);
  EXPECT_EQ(m.lParam, 0);
  ASSERT_TRUE(plat::PeekMessageW(&m, ventana_, 0, 0, PM_REMOVE));
  EXPECT_EQ(m.message, WM_USER + 8);
  EXPECT_FALSE(plat::PeekMessageW(&m, ventana_, 0, 0, PM_REMOVE));
}

}  // namespace
