#pragma once

#include <bit>
#include <cstdint>
#include <type_traits>
#include <vector>

// The formats are little-endian whatever the host, so the writers append bytes by shifts.
template <class T>
void Pon_LE(std::vector<uint8_t>& s, T v) {
  static_assert(std::is_arithmetic_v<T> && (sizeof(T) == 1 || sizeof(T) == 2 || sizeof(T) == 4 || sizeof(T) == 8));
  using U = std::conditional_t<sizeof(T) == 1, uint8_t,
                               std::conditional_t<sizeof(T) == 2, uint16_t,
                                                  std::conditional_t<sizeof(T) == 4, uint32_t, uint64_t>>>;
  auto const u = std::bit_cast<U>(v);
  for (size_t i = 0; i < sizeof(T); ++i) s.push_back(static_cast<uint8_t>(u >> (8 * i)));
}
