#pragma once

#include <cstdint>

#include "engine/base/dstring.h"
#include "engine/base/export.h"
#include "engine/base/vectores.h"

class TStringNomFitx;

// One file subtype a file request offers: its extensions (without dot), its own start folder (empty:
// none) and its subtype id.
class QUORV_API TDatosSubtipo : public Vector<DString> {
 public:
  explicit TDatosSubtipo(int32_t id = 0) : Vector<DString>(5, 5), subtipo(id) {}

  DString carpeta;
  int32_t subtipo;
};

// The subtypes of one file request, in filter order.
class QUORV_API TVecDatosSubtipo : public VectorP<TDatosSubtipo> {
 public:
  TVecDatosSubtipo() : VectorP<TDatosSubtipo>(10, 10, true) {}

  // The index of the first entry with the id; -1 when none.
  int32_t Find_Subtipo(int32_t id) const;
  // The index of the first entry one of whose extensions is the name's; -1 when the name has no
  // extension or no entry matches.
  int32_t Find_By_Extension(TStringNomFitx const& nombre) const;
};
