/*
 * Keeps a cross-hair at a pixel of the map window together with the map coordinate under it.
 * Center places it and decides whether it is active, Move_Key shifts the pixel and reads the
 * coordinate again, and Draw paints from the pixel alone.
 */
#include "engine/viewer/map_cursor.h"

#include "engine/base/color_ig.h"
#include "engine/graphics/idc_coord.h"
#include "engine/graphics/rect_ig.h"

void TMapCursor::Center(IDCcoord& dc) {
  TRectIG const r = dc.GetClientRectV();
  pixel_x = (r.left + r.right) / 2;
  pixel_y = (r.top + r.bottom) / 2;
  activo = dc.PixelToCoord(TPointIG(pixel_x, pixel_y), coordenada);
}

bool TMapCursor::Move_Key(int32_t tecla, IDCcoord& dc) {
  switch (tecla) {
    case 37:
      --pixel_x;
      break;
    case 38:
      --pixel_y;
      break;
    case 39:
      ++pixel_x;
      break;
    case 40:
      ++pixel_y;
      break;
    default:
      return false;
  }
  // The answer is not kept: only Center changes the active flag.
  dc.PixelToCoord(TPointIG(pixel_x, pixel_y), coordenada);
  return true;
}

void TMapCursor::Draw(IDCcoord& dc) {
  if (!activo) return;
  TRectIG const r = dc.GetClientRectV();
  dc.SetPen(TColoresIG::F_Gray(), 1, 0);
  dc.Line(r.left, pixel_y, r.right, pixel_y);
  dc.Line(pixel_x, r.top, pixel_x, r.bottom);
  dc.SetPen(TColoresIG::F_Black(), 1, 0);
  dc.SetBrush(TColoresIG::F_Black(), 0);
  dc.Rectangle(TPointIG(pixel_x - 1, pixel_y - 1), TPointIG(pixel_x + 2, pixel_y + 2));
}
