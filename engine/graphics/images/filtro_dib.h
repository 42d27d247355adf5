#pragma once

#include "engine/base/export.h"
#include "engine/base/vectores.h"

class TDibIG;
class TMonitorProc;

// A bitmap filter: turns one image into another (elevation samples into a coloured or shaded
// picture, for instance). Bitmaps apply it to themselves (`TDibIG::Aplica_Filtro`); raster cells
// apply it to each decoded cell and hand it the four neighbour cells when it asks for them.
class QUORV_API TFiltroDib {
 public:
  virtual ~TFiltroDib() = default;

  // Whether the filter wants the neighbour images for a request of this kind (1 display, 2 texture).
  virtual bool Needs_Neighbours(int tipo_peticion) = 0;
  // Makes `destino` from `origen`; the neighbour list (up to four images of the source's size: above,
  // below, left, right; an entry may be empty) may be null. False when nothing was made.
  virtual bool Apply(TDibIG const& origen, TDibIG& destino, VectorP<TDibIG>* vecinos, double escala,
                     TMonitorProc* monitor, int tipo_peticion) = 0;
  // Non-zero when the filter takes this image.
  virtual int Accepts(TDibIG const& imagen) = 0;
};
