// Window timers: SDL's timer thread only queues a tick; the window's reader turns ticks into WM_TIMER
// while the timer lives, one waiting per id.

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "platform/window_events.h"
#include "platform/window_surface.h"
#include "platform/window_timer.h"

namespace {

int Ticks(HWND w, uintptr_t id, std::chrono::milliseconds durante) {
  int n = 0;
  auto const fin = std::chrono::steady_clock::now() + durante;
  MSG m;
  while (std::chrono::steady_clock::now() < fin) {
    while (plat::PeekMessageEventsW(&m, w, WM_TIMER, WM_TIMER, PM_REMOVE)) {
      if (m.wParam == id) ++n;
    }
    std::this_thread::yield();
  }
  return n;
}

// The ticks come from SDL's timer thread while the UI thread kills and starts timers and destroys
// windows that have them running.
TEST(WindowTimerThreads, NoTickOfAKilledTimerOrAGoneWindowArrives) {
  std::string error;
  HWND w = plat::CreateSurfaceWindow("timers", 32, 32, error);
  ASSERT_NE(w, nullptr) << error;
  ASSERT_EQ(plat::SetTimer(w, 9, 1), 9u);
  EXPECT_GT(Ticks(w, 9, std::chrono::milliseconds(100)), 0);
  // Ticks not read yet are merged: however long the window does not read, one waits.
  std::this_thread::sleep_for(std::chrono::milliseconds(30));
  MSG m;
  int esperando = 0;
  while (plat::PeekMessageEventsW(&m, w, WM_TIMER, WM_TIMER, PM_REMOVE)) ++esperando;
  // Some thirty ticks fell due meanwhile; a fresh one may fall due while the queue is drained.
  EXPECT_GE(esperando, 1);
  EXPECT_LE(esperando, 2);
  EXPECT_TRUE(plat::KillTimer(w, 9));
  EXPECT_FALSE(plat::KillTimer(w, 9));
  EXPECT_EQ(Ticks(w, 9, std::chrono::milliseconds(50)), 0);
  // Windows made and destroyed with fast timers running: a late tick reaches nothing that is gone.
  for (int i = 0; i < 20; ++i) {
    HWND v = plat::CreateSurfaceWindow("short", 16, 16, error);
    ASSERT_NE(v, nullptr) << error;
    plat::SetTimer(v, 1, 1);
    plat::SetTimer(v, 2, 1);
    Ticks(v, 1, std::chrono::milliseconds(3));
    plat::DestroySurfaceWindow(v);
    Ticks(w, 1, std::chrono::milliseconds(2));
  }
  EXPECT_EQ(Ticks(w, 1, std::chrono::milliseconds(20)) + Ticks(w, 2, std::chrono::milliseconds(20)), 0);
  plat::DestroySurfaceWindow(w);
}

}  // namespace
