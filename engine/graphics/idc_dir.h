#pragma once

#include "engine/base/export.h"
#include "engine/gl3d/vector2d.h"
#include "engine/graphics/idc.h"
#include "engine/graphics/rect_ig.h"
#include "platform/wintypes.h"

// A drawing context whose world units are pixels with y growing upward: graph-like drawings on a
// fixed canvas, and the toolkit's pages. The view height is the height of that world.
class QUORV_API IDCdir : public IDC {
 public:
  // A 100 x 100 world.
  IDCdir();
  // On the device context, with a world 100 high (the width stays unset).
  explicit IDCdir(HDC dc);
  IDCdir(IDCdir const&) = delete;
  // A snapshot sharing the source's surface; see IDC::operator=.
  IDCdir& operator=(IDCdir const& o);
  ~IDCdir() override;

  // Truncated pixel of a world point.
  bool cvar(vector2D const& mundo, TPointIG& pixel) const;
  bool cvar(vector2D const& mundo, vector2D& pixel) const;
  bool cvar_inv(TPointIG const& pixel, vector2D& mundo) const;
  // One pixel per world unit.
  double Escala() const { return 1.0; }
};
