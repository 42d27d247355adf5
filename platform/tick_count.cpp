/*
 * Gives millisecond ticks cut down from the monotonic clock, and a sleep built on nanosleep.
 */
#include "platform/tick_count.h"

#include <time.h>

namespace plat {

uint64_t TickCount64() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<uint64_t>(ts.tv_sec) * 1000u + static_cast<uint64_t>(ts.tv_nsec) / 1000000u;
}

uint32_t TickCount() { return static_cast<uint32_t>(TickCount64()); }

void SleepMs(uint32_t ms) {
  timespec ts;
  ts.tv_sec = ms / 1000;
  ts.tv_nsec = static_cast<long>(ms % 1000) * 1000000L;
  // An interrupted sleep leaves its remainder in ts, which the next pass sleeps.
  while (nanosleep(&ts, &ts) != 0) {
  }
}

}  // namespace plat
