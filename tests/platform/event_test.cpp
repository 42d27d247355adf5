#include "platform/event.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "platform/tick_count.h"

TEST(PlatEventThreads, StartsNotSignalledAndTimesOut) {
  plat::Event ev;
  EXPECT_EQ(ev.Wait(0), WAIT_TIMEOUT);
  uint64_t antes = plat::TickCount64();
  EXPECT_EQ(ev.Wait(25), WAIT_TIMEOUT);
  EXPECT_GE(plat::TickCount64() - antes, 25u);
}

TEST(PlatEventThreads, SetsBeforeAWaitCountOnceAndResetThemselves) {
  plat::Event ev;
  ev.Set();
  ev.Set();
  EXPECT_EQ(ev.Wait(0), WAIT_OBJECT_0);
  EXPECT_EQ(ev.Wait(0), WAIT_TIMEOUT);
  EXPECT_EQ(ev.Wait(20), WAIT_TIMEOUT);
  ev.Set();
  EXPECT_EQ(ev.Wait(INFINITE), WAIT_OBJECT_0);
}

TEST(PlatEventThreads, ASetWakesAWaiterOnAnotherThread) {
  plat::Event ev;
  std::atomic<uint32_t> result{WAIT_FAILED};
  std::thread waiter([&] { result = ev.Wait(INFINITE); });
  plat::SleepMs(20);
  ev.Set();
  waiter.join();
  EXPECT_EQ(result.load(), WAIT_OBJECT_0);
}

TEST(PlatEventThreads, EachSetReleasesOneWaiter) {
  plat::Event ev;
  std::atomic<int> despertados{0};
  std::vector<std::thread> waiters;
  for (int i = 0; i < 3; ++i)
    waiters.emplace_back([&] {
      if (ev.Wait(INFINITE) == WAIT_OBJECT_0) ++despertados;
    });
  for (int i = 1; i <= 3; ++i) {
    ev.Set();
    // A waiter consumes the signal; wait until it has, so Sets do not merge.
    for (int n = 0; despertados.load() < i && n < 10000; ++n) plat::SleepMs(1);
    EXPECT_EQ(despertados.load(), i);
  }
  for (auto& w : waiters) w.join();
  EXPECT_EQ(ev.Wait(0), WAIT_TIMEOUT);
}

TEST(PlatEventThreads, AWaiterMayFreeTheEventAsSoonAsItWakes) {
  // The owner's pattern: a worker sets the event as its last act and the woken owner frees it.
  for (int i = 0; i < 200; ++i) {
    auto* ev = new plat::Event;
    std::thread setter([ev] { ev->Set(); });
    EXPECT_EQ(ev->Wait(INFINITE), WAIT_OBJECT_0);
    delete ev;
    setter.join();
  }
}
