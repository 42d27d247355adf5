#pragma once

#include <memory>

#include "engine/base/export.h"
#include "engine/graphics/images/dib_ig_format.h"
#include "engine/graphics/images/filtro_dib.h"

// The image of a grid's relief map: it draws the samples of the grid's reader through the reader's
// raster viewer, which it shares without owning. When the grid lets its reader go first, the image
// takes the viewer over together with the colour filter the viewer draws through, and closes both
// when it goes; so whichever of the two goes last closes the viewer.
class QUORV_API TImagenRelieve : public TDibIGformat {
 public:
  TImagenRelieve() = default;
  ~TImagenRelieve() override;

  // The filter the viewer draws through, once the image owns the viewer.
  std::unique_ptr<TFiltroDib> filtro_propio;
};
