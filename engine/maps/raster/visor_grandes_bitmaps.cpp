#include "engine/maps/raster/visor_grandes_bitmaps.h"

#include "engine/graphics/images/dib_ig_format.h"

TVisorGrandesBitmaps::TVisorGrandesBitmaps()
    : width(0),
      height(0),
      sirve_subimagenes(0),
      datos_elevacion(0),
      imagen_tira(nullptr),
      filter(nullptr),
      valor_subclase(0) {}

TVisorGrandesBitmaps::~TVisorGrandesBitmaps() { delete imagen_tira; }

bool TVisorGrandesBitmaps::Generate_Sub_Bitmap(TRectIG& /*origen*/, TRectIG const& /*destino*/,
                                               TParamsSubTDib& /*params*/) {
  return false;
}

bool TVisorGrandesBitmaps::Fits_In_Memory() {
  int64_t alto = height < 0 ? -static_cast<int64_t>(height) : height;
  return width < 1100 && alto < 1100;
}

int64_t TVisorGrandesBitmaps::Memory_Used() {
  int64_t total = static_cast<int64_t>(sizeof(TVisorGrandesBitmaps));
  if (imagen_tira != nullptr) total += imagen_tira->MemoriaUsada();
  return total;
}
