// A bitmap's pixels compared with a peer's decode at 5-6-5: what a viewer that stores its cells at
// 16 bits can keep of them.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "engine/base/color_ig.h"
#include "engine/graphics/images/dib_ig.h"
#include "tests/support/image_peers.h"

namespace quorv_test {

inline uint16_t A565(int r, int g, int b) { return TColorIG(r, g, b).Col16bits_565(); }

// The pixels of a zone at 5-6-5 against a peer's decode (blue, green, red) from (x0, y0) on.
inline void Compara_565(TDibIG const& dib, Imagen const& peer, int x0, int y0, std::string const& que) {
  int malos = 0;
  for (int y = 0; y < dib.AHeight() && malos < 5; ++y)
    for (int x = 0; x < dib.Width() && malos < 5; ++x) {
      uint8_t const* p = &peer.pixeles[(size_t(y0 + y) * peer.ancho + x0 + x) * peer.bytes];
      // Pixel reads address rows in memory order; a positive height stores the bottom row first.
      TColorIG const c = dib.GetPixel(x, dib.Height() > 0 ? dib.AHeight() - 1 - y : y);
      if (c.Col16bits_565() != A565(p[2], p[1], p[0])) {
        ADD_FAILURE() << que << " pixel " << x << "," << y << " got " << c.Red() << " " << c.Green() << " "
                      << c.Blue() << " want " << int(p[2]) << " " << int(p[1]) << " " << int(p[0]);
        ++malos;
      }
    }
}

}  // namespace quorv_test
