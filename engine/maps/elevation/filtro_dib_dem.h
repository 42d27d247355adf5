#pragma once

#include <cstdint>

#include "engine/base/export.h"
#include "engine/graphics/images/filtro_dib.h"

// Filters that turn a 16-bit image of elevation samples (signed metres, row 0 the northern edge) into
// a picture: hypsometric colours with optional hill shading and contour lines, or a grey shading.
// The light comes from the north: a surface rising towards row 0 is darkened, one falling towards it
// lightened, by the north-south difference of each pixel's neighbours shifted by the grid's scale
// (gdaldem's hillshade with azimuth 0 correlates at 0.97 with it on an SRTM tile of Andorra).
// One pass per tile in integer arithmetic. The settings are read at each call; filters run on the
// raster loader threads as well as on the UI thread.
class QUORV_API TFiltroDibDemBase : public TFiltroDib {
 public:
  TFiltroDibDemBase(bool little_endian, int32_t shade_scale, int32_t no_data)
      : Little_Endian(little_endian ? 1 : 0), Shade_Scale(shade_scale), No_Data(no_data) {}

  // 16 (accepted) for a 16-bit image with pixels, else 0.
  int Accepts(TDibIG const& imagen) override;

  // The raw sample in the device's order, as a signed 16-bit value.
  int Sample(uint16_t raw) const;
  // The colour level of an altitude for the colour step s: -1 for no data; steps below 2 keep the
  // value; otherwise the value truncated to a multiple of s, positive altitudes never below 1; a
  // level of 1 is 2.
  int Level_Of(int v, int s) const;
  // The shift of the slope term: the significant bits of the integer part of Shade_Scale x scale,
  // minus 8 (-8 for an integer part of 0).
  int Shift(double escala) const;

  // An 8-bit grey image of light factors 64 to 255.
  bool Shade(TDibIG const& origen, TDibIG& destino, double escala);
  // A 5-6-5 image of hypsometric colours, shaded and with contour lines as the settings say; the
  // neighbour images (above, below, left, right; any may be missing) continue the contour lines
  // across the tile's edges.
  bool Colorize(TDibIG const& origen, TDibIG& destino, VectorP<TDibIG>* vecinos, double escala);

  // 1: the samples are in the device's order; 0: each sample's two bytes are exchanged first.
  uint8_t Little_Endian;
  // The grid's horizontal scale for shading (twice the mean cell size in metres for a grid's filter).
  int32_t Shade_Scale;
  // The sample value of a cell without data.
  int32_t No_Data;

 protected:
  struct Ajustes {
    int salto;
    bool sombreado;
    bool curvas;
  };
  // The settings of one tile, copied under the settings' lock before the colour lock is taken.
  static Ajustes Lee_Ajustes();
};

// Colours for display (request kind 1), shading for any other kind (the 3D texture).
class QUORV_API TFiltroDibDem : public TFiltroDibDemBase {
 public:
  using TFiltroDibDemBase::TFiltroDibDemBase;

  bool Needs_Neighbours(int tipo_peticion) override;
  bool Apply(TDibIG const& origen, TDibIG& destino, VectorP<TDibIG>* vecinos, double escala, TMonitorProc* monitor,
             int tipo_peticion) override;
};

// Grey shading whatever the request.
class QUORV_API TFiltroDibDemSombras : public TFiltroDibDemBase {
 public:
  using TFiltroDibDemBase::TFiltroDibDemBase;

  bool Needs_Neighbours(int) override { return false; }
  bool Apply(TDibIG const& origen, TDibIG& destino, VectorP<TDibIG>* vecinos, double escala, TMonitorProc* monitor,
             int tipo_peticion) override;
};
