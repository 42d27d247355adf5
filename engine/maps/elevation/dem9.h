#pragma once

#include <cstdint>

#include "engine/base/export.h"

class TDibIG;

// DEM9: the compact encoding of a tile of signed 16-bit elevation values. Each value is predicted
// from its decoded neighbours (left, the one before it, above) and the differences are stored with a
// bit width per row segment; a tile mode of 2 stores the transposed square.
//
// The decoder reads only the `longitud` bytes given and writes only the tile: W x |H| values in rows
// of `stride` values. It answers 1 when the whole tile was decoded, -1 for a malformed stream:
// a stream shorter than the tile, a segment or predictor code outside 0 to 3, a predictor that needs
// a row above in row 0, a transposed tile whose height is below its width or whose stride is not its
// width, a width below 1 or a stride below the width. Rows before the failing one are complete;
// later rows are left as they were. Columns a row's segments do not reach (the width not a multiple
// of the segment count) repeat the row's last decoded value.
QUORV_API int Decode_DEM9(uint8_t const* datos, int64_t longitud, int width, int height, int stride,
                          int16_t* valores);

// Decodes into a 16-bit bitmap with pixels, its width, |height| and row size in 16-bit words; -1
// also for any other bitmap.
QUORV_API int Decode_DEM9_Into(uint8_t const* datos, int64_t longitud, TDibIG& dib);
