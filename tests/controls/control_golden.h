#pragma once

// The guidance controls' drawings against golden PNG files of tests/fixtures/controls, pixel by pixel
// within a tolerance on each channel, so that a machine whose rounding differs slightly gives the same
// answer. QUORV_WRITE_GOLDEN=1 writes the files instead, on purpose, when a drawing changes.

#include <png.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace controls_test {

// The pixels (RGB rows from the top) off the golden file by more than `tolerance` on some channel; -1
// when the sizes differ or the file cannot be read.
inline int OffGolden(std::vector<uint8_t> const& rgb, int width, int height, char const* file, int tolerance) {
  std::string const path = std::string(QUORV_FIXTURES_DIR) + "/controls/" + file;
  png_image p;
  std::memset(&p, 0, sizeof p);
  p.version = PNG_IMAGE_VERSION;
  if (std::getenv("QUORV_WRITE_GOLDEN") != nullptr) {
    p.width = static_cast<png_uint_32>(width);
    p.height = static_cast<png_uint_32>(height);
    p.format = PNG_FORMAT_RGB;
    EXPECT_NE(png_image_write_to_file(&p, path.c_str(), 0, rgb.data(), 0, nullptr), 0) << p.message;
    return 0;
  }
  if (png_image_begin_read_from_file(&p, path.c_str()) == 0) {
    ADD_FAILURE() << path << ": " << p.message;
    return -1;
  }
  p.format = PNG_FORMAT_RGB;
  if (static_cast<int>(p.width) != width || static_cast<int>(p.height) != height || PNG_IMAGE_SIZE(p) != rgb.size()) {
    png_image_free(&p);
    return -1;
  }
  std::vector<uint8_t> expected(rgb.size());
  EXPECT_NE(png_image_finish_read(&p, nullptr, expected.data(), 0, nullptr), 0) << p.message;
  int off = 0;
  for (size_t i = 0; i + 2 < rgb.size(); i += 3) {
    bool far = false;
    for (size_t c = 0; c < 3; ++c) far = far || std::abs(int{rgb[i + c]} - int{expected[i + c]}) > tolerance;
    off += far ? 1 : 0;
  }
  return off;
}

}  // namespace controls_test
