/*
 * Draws a few shapes through an IDC's back buffer into a window on a private Xvfb server, then
 * compares a screenshot of that server with the pixels of the window's own surface. The server has
 * to run and the environment has to name it before the window is created. The same picture is
 * drawn in each frame, so it does not matter which frame the screenshot catches.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

#include "engine/graphics/idc.h"
#include "engine/graphics/imagen_ig.h"
#include "engine/graphics/rasterizer/rasterizer_zkv16.h"
#include "platform/window_surface.h"
#include "tests/support/servidor_x.h"
#include "tests/support/test_env.h"

namespace {

// Server and window share this size, so the root window's screenshot can be compared pixel for
// pixel without an offset.
constexpr int kW = 64;
constexpr int kH = 48;

using quorv_test::ServidorX;

TEST(IDCScreenTest, ScreenshotShowsWhatWasDrawnIntoTheBuffer) {
  ASSERT_TRUE(quorv_test::HaveProgram("Xvfb")) << "Xvfb (package xvfb) is missing";
  ASSERT_TRUE(quorv_test::HaveProgram("import")) << "import (package imagemagick) is missing";
  ServidorX x(kW, kH);
  ASSERT_FALSE(x.display().empty()) << "Xvfb did not start";
  setenv("DISPLAY", x.display().c_str(), 1);
  setenv("SDL_VIDEODRIVER", "x11", 1);
  // The private X server has no desktop session: without this the bus library would try to start a
  // session bus through it (and keep a buffer of the attempt for the rest of the process).
  setenv("DBUS_SESSION_BUS_ADDRESS", "disabled:", 1);
  std::string error;
  HWND w = plat::CreateSurfaceWindow("screen", kW, kH, error);
  ASSERT_NE(w, nullptr) << error;

  IDC dc;
  dc.Set_hDC_WIN(w);
  dc.view_width = kW;
  dc.view_height = kH;
  // Frames until the window is mapped: the last one is the picture.
  for (int i = 0; i < 10; ++i) {
    ASSERT_TRUE(dc.BeginPaintDBuffer(dc.Obten_hdc(), w, 1, true));
    TRasterizerZKV16s& r = *dc.rasterizer;
    r.ClearValue(0x001F);
    r.SetBrush(TColorIG(255, 0, 0));
    r.FillRect(TRectIG(0, 0, kW / 2, kH / 2));
    r.SetBrush(TColorIG(0, 255, 0));
    r.FilledCircle(TPointIG(44, 30), 10);
    r.SetPen(TColorIG(255, 255, 255));
    r.SetPenWidth(3);
    r.SetPenStyle(0);
    r.DrawLine(TPointIG(2, 46), TPointIG(60, 4), 0);
    ASSERT_TRUE(dc.EndPaintDBuffer(nullptr));
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
  }
  HDC const s = plat::GetDC(w);
  std::string const captura = quorv_test::TempDir() + "/shot.rgb";
  ASSERT_EQ(quorv_test::RunCommand("import -display " + x.display() + " -window root -depth 8 rgb:" + captura), 0);
  std::string const rgb = quorv_test::ReadFileBytes(captura);
  // Raw rgb output has no header: 64 * 48 * 3 = 9216 bytes, and another size would make the
  // indices below meaningless.
  ASSERT_EQ(rgb.size(), static_cast<size_t>(kW * kH * 3));
  int distintos = 0;
  for (int y = 0; y < kH; ++y)
    for (int x2 = 0; x2 < kW; ++x2) {
      // The stride counts bytes, so the row offset is added before the pointer is read as 16-bit
      // pixels.
      uint16_t const v =
          reinterpret_cast<uint16_t const*>(static_cast<uint8_t const*>(s->pixels) + static_cast<int64_t>(y) * s->stride)[x2];
      size_t const i = (static_cast<size_t>(y) * kW + x2) * 3;
      uint8_t const r8 = static_cast<uint8_t>(rgb[i]), g8 = static_cast<uint8_t>(rgb[i + 1]), b8 = static_cast<uint8_t>(rgb[i + 2]);
      // Dropping the low bits undoes the widening to 8 bits: a full red channel of 31 may come
      // back as 248 or 255, and both give 31 again.
      uint16_t const visto = static_cast<uint16_t>(((r8 >> 3) << 11) | ((g8 >> 2) << 5) | (b8 >> 3));
      distintos += visto != v;
    }
  EXPECT_EQ(distintos, 0);
  dc.Cerrar();
  plat::DestroySurfaceWindow(w);
}

}  // namespace
