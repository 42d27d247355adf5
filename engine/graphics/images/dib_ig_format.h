#pragma once

#include <cstdint>

#include "engine/base/export.h"

class TStringNomFitx;

// The image-file loader of the bitmaps. This holds its header reader: the size of an image without
// reading its pixels.
class QUORV_API TDibIGformat {
 public:
  // A file with the extension "BMP" has its header read (the height is negative for a top-down BMP);
  // another file is asked of the map plug-ins that declare its extension as an image type. False when
  // the size cannot be had or the header is not a valid one.
  static bool Lee_Cabecera_File(TStringNomFitx const& nombre, int32_t& ancho, int32_t& alto, int32_t& bits_pixel);
};
