#pragma once

#include <cstdint>

#include "engine/base/dstring.h"
#include "engine/base/export.h"
#include "engine/graphics/images/dib_ig.h"

class TFicheroZKV;

// A named symbol bitmap. Symbols of at most 64 pixels wide take the colour of their bottom-right
// pixel as transparent when they are loaded.
class QUORV_API TDibIGyMask {
 public:
  TDibIGyMask() = default;
  TDibIGyMask(TDibIGyMask const&) = delete;
  TDibIGyMask& operator=(TDibIGyMask const&) = delete;
  ~TDibIGyMask();

  // The name becomes the file name. A file that exists, or a member of a "btrk" file, is loaded by
  // the image loader; a missing one is taken from a zip named like its folder. False leaves the
  // previous bitmap.
  bool Lee(char const* nom_fitx, DString& error);
  // A BMP with its file header from the current position of an open file.
  bool Read_BMP(TFicheroZKV& f);
  bool Crea(int width, int height, int bpp, bool con_alpha);

  int Width() const { return Dib.Width(); }
  int Height() const { return Dib.AHeight(); }
  int64_t MemoriaUsada();

  DString nombre;
  // Read by the symbol caches.
  uint8_t flag1 = 0;
  uint8_t flag2 = 1;
  TDibIG Dib;
};
