#pragma once

#include <cstdint>
#include <vector>

#include "tools/writer/bit_writer.h"

// Writes one integer series in the algorithm asked for (0, 1, 2, 3, 4, 5 or 7), choosing its widths
// so that Decode_Integer_Series gives the values back. An empty series writes nothing. False, and
// nothing written, when the algorithm cannot hold the values (7 with unequal values) or is not one
// of those, or 5 when the values span nearly 2^32, whose codes would need more than 32 bits.
bool Encode_Integer_Series(TBitWriter& w, std::vector<int32_t> const& valores, bool con_signo, int algoritmo);
