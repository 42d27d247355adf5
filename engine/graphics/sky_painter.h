#pragma once

#include "engine/base/color_ig.h"
#include "engine/base/export.h"

class IDC_QuorvGPS;
class TDibIG;

// Paints the sky above the horizon of a tilted map view before the map: black at the top of the
// screen, a band that runs from black to the sky's upper colour, then the sky itself (a gradient, a
// plain colour or a panorama picture that turns with the map) and a short fade into the top of the
// map. It hands the sky's lower colour to the view's 3D fog, so that the far ground melts into the sky.
//
// The sky modes: 0 plain colour, 1 gradient, 2 picture, 3 night (whenever night vision is on). The
// colours and the mode are read from the settings at every paint; the picture is read once per
// painter, on the first need of the picture mode, so a later change of its file name takes effect
// with a new painter. User-interface thread only.
class QUORV_API TSkyPainter {
 public:
  // The colour of the night sky.
  static TColorIG Night_Colour() { return TColorIG(0, 0, 50); }

  TSkyPainter() = default;
  TSkyPainter(TSkyPainter const&) = delete;
  TSkyPainter& operator=(TSkyPainter const&) = delete;
  // The viewer that owns the painter deletes it through this destructor.
  virtual ~TSkyPainter();

  // 3 while night vision is on, else "Tipo_Fondo_3D".
  int Sky_Mode();
  // The colour at the horizon (also the fog's) and the one at the top of the sky. In the picture mode
  // they are the picture's bottom-left and top-left pixels once it is loaded (the lower one loads it
  // when needed), "Color_Degradado_Abajo4" while there is no picture.
  TColorIG Lower_Colour();
  TColorIG Upper_Colour();
  // Reads "Dibujo_Fondo_3D" (a relative name in "symbols\sky" under the program folder) into the sky
  // picture at 5-6-5, top row first. Only the first call reads: a picture that failed to load is not
  // tried again.
  void Load_Bitmap();
  // Paints the sky of the view's current frame; in the plan view it only sets the fog colour.
  void Paint(IDC_QuorvGPS& dc);

  // Owned; null until the picture mode first needs it.
  TDibIG* sky_bitmap = nullptr;
  bool loaded = false;
  TColorIG lower_bitmap_colour;
  TColorIG upper_bitmap_colour;

 private:
  // The picture over the sky rectangle, shifted by the map's rotation and repeated every quarter turn.
  void Panorama(IDC_QuorvGPS& dc, int left, int top, int right, int bottom);
};
