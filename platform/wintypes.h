#pragma once

// The Windows data types and constants that the engine and the application exchange, with our own
// definitions. Only what some caller uses is declared; each group of declarations has its own section.

#include <cstdint>

// ---- Wait results and time-outs ----------------------------------------------------------------

// A time-out that never runs out; a caller passing -1 as a 32-bit unsigned time-out means the same.
constexpr uint32_t INFINITE = 0xFFFFFFFFu;

// What a wait on an event or a thread answers.
constexpr uint32_t WAIT_OBJECT_0 = 0x00000000u;
constexpr uint32_t WAIT_ABANDONED = 0x00000080u;
constexpr uint32_t WAIT_TIMEOUT = 0x00000102u;
constexpr uint32_t WAIT_FAILED = 0xFFFFFFFFu;

// ---- System time -------------------------------------------------------------------------------

// A calendar date and time as the system exchanges it (the time-zone records of "timezones.dat" hold
// two of them): eight 16-bit words, the weekday with Sunday 0.
struct SYSTEMTIME {
  uint16_t wYear;
  uint16_t wMonth;
  uint16_t wDayOfWeek;
  uint16_t wDay;
  uint16_t wHour;
  uint16_t wMinute;
  uint16_t wSecond;
  uint16_t wMilliseconds;
};
