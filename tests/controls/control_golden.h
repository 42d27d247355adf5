#pragma once

// The guidance controls' drawings against golden PNG files of tests/fixtures/controls, pixel by pixel
// within a tolerance on each channel, so that a machine whose rounding differs slightly gives the same
// answer. QUORV_WRITE_GOLDEN=1 writes the files instead, on purpose, when a drawing changes.

#include <cstdint>
#include <vector>

#include "tests/support/app/golden.h"

namespace controls_test {

// The pixels (RGB rows from the top) off the golden file by more than `tolerance` on some channel; -1
// when the sizes differ or the file cannot be read.
inline int OffGolden(std::vector<uint8_t> const& rgb, int width, int height, char const* file, int tolerance) {
  return quorv_test::AgainstGoldenIn("controls", rgb, width, height, file, tolerance);
}

}  // namespace controls_test
