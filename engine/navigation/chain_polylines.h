#pragma once

#include <cstdint>

#include "engine/base/export.h"
#include "engine/base/vectores.h"

class TPolilineaCoords;

// Joins the pieces of one road shape into the list's first polyline: the piece whose end lies
// nearest one of the chain's ends goes on at that end, turned as needed, until none is left. The
// list keeps owning the other pieces, which are left as they were read, apart from being turned. A
// piece's end point that repeats the chain's end it joins is not repeated.
// Always 0.
QUORV_API int32_t ChainPolylines(VectorP<TPolilineaCoords>& piezas);
