#pragma once

// The tracks a device holds, as a protocol lists them for the user to choose one to download.

#include <cstdint>

#include "engine/base/dstring.h"
#include "engine/base/export.h"
#include "engine/base/vectores.h"

class QUORV_API TTracksDisp {
 public:
  TTracksDisp(char const* text, int32_t id) : Text(text), Id(id) {}

  // What the user is shown.
  DString Text;
  // The device's number for the track.
  int32_t Id;
};

// Owning; 30 slots, growing by 30.
class QUORV_API TVectorTracksDisp : public VectorP<TTracksDisp> {
 public:
  TVectorTracksDisp() : VectorP<TTracksDisp>(30, 30, true) {}
};
