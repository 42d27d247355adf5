/*
 * Turns drawings into packed RGB bytes and counts the pixels that differ from a stored PNG. Both
 * Pixels functions give three bytes a pixel, rows from the top with no padding, which is also the
 * layout asked of libpng, so the two buffers compare index by index. The AgainstGolden overloads
 * all end in AgainstGoldenIn, which either reads and compares or, in writing mode, replaces the
 * file.
 */
#include "tests/support/app/golden.h"

#include <png.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/base/color_ig.h"
#include "engine/graphics/images/dib_ig.h"
#include "tests/support/lienzo.h"

namespace quorv_test {

std::vector<uint8_t> Pixels(TDibIG const& dib) {
  std::vector<uint8_t> rgb;
  // A top-down buffer gives its height negative; rows are read from the top either way.
  for (int y = 0; y < std::abs(dib.Height()); ++y) {
    for (int x = 0; x < dib.Width(); ++x) {
      TColorIG c = dib.GetPixel(x, y);
      rgb.push_back(static_cast<uint8_t>(c.Red()));
      rgb.push_back(static_cast<uint8_t>(c.Green()));
      rgb.push_back(static_cast<uint8_t>(c.Blue()));
    }
  }
  return rgb;
}

std::vector<uint8_t> Pixels(Lienzo const& canvas) {
  std::vector<uint8_t> rgb;
  rgb.reserve(static_cast<size_t>(canvas.w()) * canvas.h() * 3);
  for (int y = 0; y < canvas.h(); ++y) {
    for (int x = 0; x < canvas.w(); ++x) {
      TColorIG c;
      c.Lee16bits_565(canvas.At(x, y));
      rgb.push_back(static_cast<uint8_t>(c.Red()));
      rgb.push_back(static_cast<uint8_t>(c.Green()));
      rgb.push_back(static_cast<uint8_t>(c.Blue()));
    }
  }
  return rgb;
}

int AgainstGolden(std::vector<uint8_t> const& rgb, int width, int height, char const* file, int tolerance) {
  return AgainstGoldenIn("app/golden", rgb, width, height, file, tolerance);
}

int AgainstGoldenIn(char const* folder, std::vector<uint8_t> const& rgb, int width, int height, char const* file,
                    int tolerance) {
  std::string const path = std::string(QUORV_FIXTURES_DIR) + "/" + folder + "/" + file;
  png_image p;
  // libpng's simplified interface wants the structure zeroed and its version set before the first
  // call.
  std::memset(&p, 0, sizeof p);
  p.version = PNG_IMAGE_VERSION;
  // The variable only has to exist, even empty. Nothing is compared in this mode, and 0 is
  // returned as for a match.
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
  // PNG_IMAGE_SIZE depends on the format, so that is set first. Leaving here skips the finishing
  // read, hence the explicit free.
  if (static_cast<int>(p.width) != width || static_cast<int>(p.height) != height || PNG_IMAGE_SIZE(p) != rgb.size()) {
    png_image_free(&p);
    return -1;
  }
  std::vector<uint8_t> expected(rgb.size());
  EXPECT_NE(png_image_finish_read(&p, nullptr, expected.data(), 0, nullptr), 0) << p.message;
  int off = 0;
  for (size_t i = 0; i < rgb.size(); i += 3) {
    bool away = false;
    // A pixel counts once however many channels are off. With tolerance 2, (13,20,35) against
    // (10,20,30) adds 1, and (12,18,30) adds nothing.
    for (size_t k = i; k < i + 3; ++k) away = away || std::abs(int{rgb[k]} - int{expected[k]}) > tolerance;
    off += away ? 1 : 0;
  }
  return off;
}

int AgainstGolden(Lienzo const& canvas, char const* file) {
  return AgainstGolden(Pixels(canvas), canvas.w(), canvas.h(), file);
}

}  // namespace quorv_test
