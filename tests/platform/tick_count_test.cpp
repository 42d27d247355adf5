/*
 * Checks the tick clock against a sleep, and elapsed time across a 32-bit wrap.
 */
#include "platform/tick_count.h"

#include <gtest/gtest.h>

TEST(TickCount, IsMonotonicAndSleepWaitsAtLeastItsTime) {
  uint64_t a = plat::TickCount64();
  plat::SleepMs(20);
  uint64_t b = plat::TickCount64();
  EXPECT_GE(b - a, 20u);
}

TEST(TickCount, ElapsedSurvivesTheWrapOfTheShortTick) {
  // 0x10 ticks up to the wrap and 0x10 after it make 0x20.
  EXPECT_EQ(plat::TickElapsed(0xFFFFFFF0u, 0x00000010u), 0x20u);
  EXPECT_EQ(plat::TickElapsed(100u, 350u), 250u);
}
