#pragma once

#include <cstdint>

#include "engine/base/export.h"
#include "engine/viewer/time_budget.h"

class TDibIG;
class TMatriz4;
class TPointIG;
class TPuntoCoord;
class vector3D;

// The viewer in its role of altitude and terrain service: elements and the 3D scene ask it for ground
// heights from the first elevation model loaded. Abstract; the slots keep the viewer's order.
class QUORV_API TAltServer {
 public:
  virtual ~TAltServer() {}
  // The terrain under a block of the 3D view into a 16-bit height grid of that size; `refresco` is
  // the tick at which to try again (0 when complete).
  virtual bool Render_Terrain_Image(TDibIG& rejilla, TMatriz4 const& modelo, int32_t ancho, int32_t alto,
                                    int32_t nivel, uint32_t& refresco, float& sombreado) = 0;
  virtual bool Has_Elevation() = 0;
  // Heights of a block's packed points (3 bytes each); `reintento` as for the image.
  virtual bool Fill_Terrain_Block(int32_t n, uint8_t const* puntos, int16_t* alturas, TMatriz4 const& transformacion,
                                  uint32_t& reintento) = 0;
  // The ground altitude at the point in whole metres; -9999 when there is none. The answer is how much
  // of the elevation data for the point is still being loaded (0: the altitude is final); a caller that
  // got a pending answer asks again later, since the altitude it got stands for no ground yet.
  virtual int32_t Get_Altitude(TPuntoCoord const& punto, int32_t& altitud) = 0;
  // Writes the ground altitude under each projected point into its z; false without one.
  virtual bool Get_Altitude_At_Pixel(vector3D* puntos, int32_t n) = 0;
  // The ground position under a pixel of the 3D view; false in a 2D view.
  virtual bool Screen_To_Ground(TPointIG const& pixel, TPuntoCoord& posicion) = 0;

  // The paint's budget that drawers asking for heights spend.
  TTimeBudget presupuesto;
};
