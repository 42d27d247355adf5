// The window surface on a real X server: a frame swapped into the SDL window shows in a screenshot.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include "engine/base/dstring.h"
#include "engine/gl3d/idc_opengl.h"
#include "engine/graphics/idc.h"
#include "platform/window_surface.h"
#include "tests/support/servidor_x.h"
#include "tests/support/test_env.h"

#ifdef __SANITIZE_ADDRESS__
#include <sanitizer/lsan_interface.h>
#endif

namespace {

constexpr int kW = 64;
constexpr int kH = 48;

// Mesa picks its window system once per process, so the frame is drawn by a child run of this
// program, with the X display in its environment from the start.
TEST(IDCOpenGLScreenTest, AWindowSurfaceFrameShowsInTheWindow) {
  ASSERT_TRUE(quorv_test::HaveProgram("Xvfb")) << "Xvfb (package xvfb) is missing";
  ASSERT_TRUE(quorv_test::HaveProgram("import")) << "import (package imagemagick) is missing";
  quorv_test::ServidorX x(kW, kH);
  ASSERT_FALSE(x.display().empty()) << "Xvfb did not start";
  char self[4096];
  ssize_t const n = readlink("/proc/self/exe", self, sizeof self - 1);
  ASSERT_GT(n, 0);
  self[n] = 0;
  std::string const orden = "env EGL_PLATFORM=x11 DISPLAY=" + x.display() +
                            " SDL_VIDEODRIVER=x11 DBUS_SESSION_BUS_ADDRESS=disabled: QUORV_GL_SCREEN_CHILD=1 '" +
                            self + "' --gtest_also_run_disabled_tests --gtest_filter=IDCOpenGLScreenTest.DISABLED_Child";
  EXPECT_EQ(quorv_test::RunCommand(orden), 0);
}

TEST(IDCOpenGLScreenTest, DISABLED_Child) {
  ASSERT_NE(std::getenv("QUORV_GL_SCREEN_CHILD"), nullptr) << "run by AWindowSurfaceFrameShowsInTheWindow only";
#ifdef __SANITIZE_ADDRESS__
  __lsan_disable();
#endif
  std::string error;
  HWND w = plat::CreateSurfaceWindow("gl", kW, kH, error);
  ASSERT_NE(w, nullptr) << error;
  void* const nativa = plat::NativeWindowHandle(w);
  ASSERT_NE(nativa, nullptr);
  IDC dc;
  dc.Set_hDC_WIN(w);
  dc.view_width = kW;
  dc.view_height = kH;
  // A frame painted without OpenGL lets the window surface go; the next OpenGL frame makes it again.
  dc.BeginPaintDBuffer(dc.Obten_hdc(), w, 3, true);
  DString primero;
  ASSERT_TRUE(dc.BeginOpenGL("", primero)) << primero.c_str();
  dc.EndPaintDBuffer(nullptr);
  // Frames until the window is mapped: the last one is the picture.
  for (int i = 0; i < 10; ++i) {
    dc.BeginPaintDBuffer(dc.Obten_hdc(), w, 3, true);
    DString e;
    ASSERT_TRUE(dc.BeginOpenGL("", e)) << e.c_str();
    ASSERT_EQ(dc.driver->GLMode(), 1);
    dc.opengl_active = true;
    dc.driver->Clear(TColorIG(0, 0, 255));
    vector3D const t[] = {{0, 0, 0}, {40, 0, 0}, {0, 40, 0}};
    dc.driver->SetColor(TColorIG(0, 255, 0));
    dc.driver->DrawPolygon3D(t, 3, 0);
    ASSERT_TRUE(dc.EndPaintDBuffer(nullptr));
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
  }
  char id[32];
  std::snprintf(id, sizeof id, "0x%lx", static_cast<unsigned long>(reinterpret_cast<uintptr_t>(nativa)));
  std::string const captura = quorv_test::TempDir() + "/gl.rgb";
  ASSERT_EQ(quorv_test::RunCommand(std::string("import -window ") + id + " -depth 8 rgb:" + captura), 0);
  std::string const rgb = quorv_test::ReadFileBytes(captura);
  ASSERT_EQ(rgb.size(), static_cast<size_t>(kW * kH * 3));
  auto px = [&](int x, int y, int c) { return static_cast<uint8_t>(rgb[(static_cast<size_t>(y) * kW + x) * 3 + c]); };
  // Within 8 per channel: the window's visual may round the colours.
  EXPECT_GT(px(5, 5, 1), 247);
  EXPECT_LT(px(5, 5, 2), 8);
  EXPECT_GT(px(60, 44, 2), 247);
  EXPECT_LT(px(60, 44, 1), 8);
  dc.Cerrar();
  plat::DestroySurfaceWindow(w);
}

}  // namespace
