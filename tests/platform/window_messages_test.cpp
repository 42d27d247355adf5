/*
 * Exercises a window's update region and posted-message queue, first from one thread and then with
 * four threads writing while the test's own thread reads. The fixture gives each test a fresh 120
 * by 80 window, so nothing waits at the start. Invalid parts gather into one rectangle until they
 * are validated or painted.
 */
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "platform/window_surface.h"

namespace {

// Global because a window procedure is a plain function and cannot capture; the test sets it to
// zero before counting.
int g_pintadas = 0;
LRESULT Proc(HWND, uint32_t mensaje, WPARAM, LPARAM) {
  if (mensaje == WM_PAINT) ++g_pintadas;
  return 0;
}

class Ventana : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    w_ = plat::CreateSurfaceWindow("messages", 120, 80, error);
    ASSERT_NE(w_, nullptr) << error;
  }
  void TearDown() override { plat::DestroySurfaceWindow(w_); }
  HWND w_ = nullptr;
};

using WindowMessages = Ventana;

TEST_F(WindowMessages, InvalidatedPartsGatherUntilPainted) {
  RECT r;
  EXPECT_FALSE(plat::GetUpdateRect(w_, &r, false));
  // r was never initialised, so this holds only if a false answer also clears the rectangle.
  EXPECT_EQ(r.right, 0);
  RECT const a{10, 10, 20, 20}, b{30, 5, 40, 15};
  plat::InvalidateRect(w_, &a, false);
  plat::InvalidateRect(w_, &b, true);
  ASSERT_TRUE(plat::GetUpdateRect(w_, &r, false));
  // The bounding box of both parts: left min(10, 30), top min(10, 5), right max(20, 40), bottom
  // max(20, 15).
  EXPECT_EQ(r.left, 10);
  EXPECT_EQ(r.top, 5);
  EXPECT_EQ(r.right, 40);
  EXPECT_EQ(r.bottom, 20);
  // A part of what waits leaves it waiting; all of it validates.
  plat::ValidateRect(w_, &a);
  EXPECT_TRUE(plat::GetUpdateRect(w_, &r, false));
  plat::ValidateRect(w_, nullptr);
  EXPECT_FALSE(plat::GetUpdateRect(w_, &r, false));
  // The whole client area; painting validates and reaches the window procedure once.
  g_pintadas = 0;
  plat::SetWindowProc(w_, &Proc);
  EXPECT_TRUE(plat::UpdateWindow(w_));
  // Nothing was invalid, so the update succeeds without a paint.
  EXPECT_EQ(g_pintadas, 0);
  plat::InvalidateRect(w_, nullptr, false);
  ASSERT_TRUE(plat::GetUpdateRect(w_, &r, false));
  EXPECT_EQ(r.right, 120);
  EXPECT_EQ(r.bottom, 80);
  EXPECT_TRUE(plat::UpdateWindow(w_));
  EXPECT_TRUE(plat::UpdateWindow(w_));
  // The first update validated the area, which leaves the second nothing to paint.
  EXPECT_EQ(g_pintadas, 1);
  EXPECT_FALSE(plat::GetUpdateRect(w_, &r, false));
  // No window, no request.
  EXPECT_FALSE(plat::InvalidateRect(nullptr, nullptr, false));
  EXPECT_FALSE(plat::UpdateWindow(nullptr));
  EXPECT_FALSE(plat::PostMessageW(nullptr, WM_USER, 0, 0));
  MSG m;
  EXPECT_FALSE(plat::PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE));
}

using WindowMessagesThreads = Ventana;

TEST_F(WindowMessagesThreads, LoaderThreadsPostAndInvalidateWhileTheWindowReads) {
  constexpr int kHilos = 4;
  constexpr int kMensajes = 500;
  std::vector<std::thread> hilos;
  for (int h = 0; h < kHilos; ++h) {
    hilos.emplace_back([this, h] {
      for (int i = 0; i < kMensajes; ++i) {
        plat::PostMessageW(w_, WM_USER + static_cast<uint32_t>(h), static_cast<WPARAM>(i), h);
        plat::InvalidateRect(w_, nullptr, false);
      }
    });
  }
  std::vector<int> siguiente(kHilos, 0);
  int recibidos = 0;
  MSG m;
  auto lee = [&] {
    while (plat::PeekMessageW(&m, w_, 0, 0, PM_REMOVE)) {
      int const h = static_cast<int>(m.message - WM_USER);
      ASSERT_GE(h, 0);
      ASSERT_LT(h, kHilos);
      // Each thread's messages arrive in the order it posted them.
      EXPECT_EQ(static_cast<int>(m.wParam), siguiente[h]);
      // Follows the number received, so one gap gives one failure and not a chain of them.
      siguiente[h] = static_cast<int>(m.wParam) + 1;
      ++recibidos;
    }
    plat::UpdateWindow(w_);
  };
  while (recibidos < kHilos * kMensajes / 2) lee();
  for (auto& t : hilos) t.join();
  // After the joins nothing more can be posted, so this pass empties the queue and paints the last
  // invalidation.
  lee();
  EXPECT_EQ(recibidos, kHilos * kMensajes);
  RECT r;
  EXPECT_FALSE(plat::GetUpdateRect(w_, &r, false));
}

}  // namespace
