#pragma once

#include <cstdint>
#include <vector>

class Lienzo;
class TDibIG;

namespace quorv_test {

// What a drawing left, as rows of RGB from the top: a bitmap (a back buffer, say) or a 16-bit canvas
// of the engine's rasterizer, whose 5-6-5 pixels are widened as the engine reads them back.
std::vector<uint8_t> Pixels(TDibIG const& dib);
std::vector<uint8_t> Pixels(Lienzo const& canvas);

// The number of pixels off the golden PNG `file` of tests/fixtures/app/golden (-1 when the sizes
// differ or the file cannot be read): pixels with a channel more than `tolerance` away (0: any
// difference). With QUORV_WRITE_GOLDEN set the file is written instead, on purpose, when a drawing
// changes.
int AgainstGolden(std::vector<uint8_t> const& rgb, int width, int height, char const* file, int tolerance = 0);
// The same against the PNG `file` of another folder of tests/fixtures ("controls", say).
int AgainstGoldenIn(char const* folder, std::vector<uint8_t> const& rgb, int width, int height, char const* file,
                    int tolerance);
int AgainstGolden(Lienzo const& canvas, char const* file);

}  // namespace quorv_test
