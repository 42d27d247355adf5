#pragma once

#include <cstdint>

#include "engine/base/color_ig.h"
#include "engine/base/dstring.h"
#include "engine/base/export.h"
#include "engine/base/string_nom_fitx.h"
#include "engine/graphics/rect_ig.h"

class TDibIGformat;
class TFiltroDib;
struct TParamsSubTDib;

// The base of every large raster behind a map image: a source of pixels too big, too slow or too
// remote to hold as one bitmap, asked for pieces on demand. A dynamic image forwards its size, depth,
// filter, transparency, memory and sub-image requests to it.
class QUORV_API TVisorGrandesBitmaps {
 public:
  TVisorGrandesBitmaps();
  TVisorGrandesBitmaps(TVisorGrandesBitmaps const&) = delete;
  TVisorGrandesBitmaps& operator=(TVisorGrandesBitmaps const&) = delete;
  // Deletes the strip image.
  virtual ~TVisorGrandesBitmaps();

  virtual void Close() = 0;
  // Sets width and height from the source; false with the reason in the error text.
  virtual bool Open(TStringNomFitx const& nombre, DString& error, int opcion, char const* opciones) = 0;
  // The source rectangle of the raster scaled into the target rectangle of the parameters' bitmap.
  virtual bool Generate_Sub_Bitmap(TRectIG& origen, TRectIG const& destino, TParamsSubTDib& params);
  // Below 1100 pixels both ways.
  virtual bool Fits_In_Memory();
  virtual int Get_Bits_Per_Pixel() = 0;
  virtual void Set_Filter(TFiltroDib* filtro) { filter = filtro; }
  virtual void Reset_Filter() { filter = nullptr; }
  virtual bool Is_Transparent() { return false; }
  // The viewer's own fixed footprint and the strip image's memory.
  virtual int64_t Memory_Used();

  // Raster size; the height may be negative (bottom-up rows).
  int32_t width;
  int32_t height;
  // Set by the image loader when a dynamic image may ask this viewer for sub-images.
  uint8_t sirve_subimagenes;
  // The raster holds elevation values instead of colours.
  uint8_t datos_elevacion;
  // The cached strip of rows of the pixel reads, owned, and the part of the raster it holds.
  TDibIGformat* imagen_tira;
  TRectIG rect_tira;
  // Applied by subclasses to the images they produce; not owned.
  TFiltroDib* filter;
  // Handed from a source viewer to the viewers built on it.
  int32_t valor_subclase;
};
