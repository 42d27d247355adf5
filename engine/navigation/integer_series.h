#pragma once

#include <cstdint>

#include "engine/base/export.h"
#include "engine/navigation/bit_reader.h"

// One compressed integer series of a bit stream: the caller's array of count values and whether the
// series' base values are two's-complement fields.
struct QUORV_API TSerieEnteros {
  int32_t* valores;
  int32_t cuenta;
  uint8_t con_signo;
};

// The eight algorithms of a series, by the number its header stores.
enum : int {
  kSerieOffset = 0,
  kSerieDelta = 1,
  kSerieRuns = 2,
  kSerieOffsetSigned = 3,
  kSerieDeltaEscape = 4,
  kSerieDictionary = 5,
  kSerieUndefined = 6,
  kSerieConstant = 7,
};

// Longest dictionary string of algorithm 5.
inline constexpr int kSerieMaxCadena = 500;

// Fills the series' count values from the reader; a count of 0 or less reads nothing. Malformed data
// throws TErrorTexto with "Undefined algorithm", "Algo 5 Buffer Overflow", "Codigo invalido" or
// "Serie mal formateada". Values are never stored beyond the count. A reader that runs past its end
// yields zero bits, so the caller checks `TBitReader::Agotado` afterwards.
QUORV_API void Decode_Integer_Series(TBitReader& r, TSerieEnteros& serie);
