/*
 * Converts between a world measured in pixels with y upward and device pixels with y downward, and
 * copies one drawing context's state into another. The conversions flip y against view_height, so
 * a changed height shifts their results. Assignment goes through the base operator, which drops
 * what the target held before taking the source's fields.
 */
#include "engine/graphics/idc_dir.h"

#include "engine/graphics/rasterizer/rasterizer_zkv16.h"

IDCdir::IDCdir() {
  view_width = 100.0f;
  view_height = 100.0f;
}

IDCdir::IDCdir(HDC dc) {
  Set_hDC(dc);
  view_height = 100.0f;
}

IDCdir& IDCdir::operator=(IDCdir const& o) {
  IDC::operator=(o);
  return *this;
}

IDCdir::~IDCdir() = default;

// With a height of 100, the world point (10.7, 30.2) gives x 10 and y 69, truncated from 69.8.
bool IDCdir::cvar(vector2D const& mundo, TPointIG& pixel) const {
  pixel.x = TruncaIG(mundo.x);
  pixel.y = TruncaIG(static_cast<double>(view_height) - mundo.y);
  return true;
}

bool IDCdir::cvar(vector2D const& mundo, vector2D& pixel) const {
  // Going through the integer overload drops the fractions, so both overloads name the same pixel.
  TPointIG p;
  cvar(mundo, p);
  pixel = vector2D(p.x, p.y);
  return true;
}

// Truncated fractions do not come back: pixel (10, 69) at height 100 returns (10, 31).
bool IDCdir::cvar_inv(TPointIG const& pixel, vector2D& mundo) const {
  mundo = vector2D(pixel.x, static_cast<double>(view_height) - pixel.y);
  return true;
}

IDC& IDC::operator=(IDC const& o) {
  // Self-assignment must leave early, or the next calls would close the very surface being copied.
  if (this == &o) return *this;
  // Runs before the handles below are overwritten, while they still name this context's own
  // surface.
  Cerrar();
  Libera_Buffers();
  display_scale = o.display_scale;
  view_width = o.view_width;
  view_height = o.view_height;
  ppmm = o.ppmm;
  pen_color = o.pen_color;
  pen_style = o.pen_style;
  pen_width = o.pen_width;
  paint_kind = o.paint_kind;
  native_window = o.native_window;
  labels = o.labels;
  overlay = o.overlay;
  pen_x16 = o.pen_x16;
  pen_y16 = o.pen_y16;
  composite_style = o.composite_style;
  dc_stack = o.dc_stack;
  pen_pos_x = o.pen_pos_x;
  pen_pos_y = o.pen_pos_y;
  brush_color = o.brush_color;
  duplicate_of = const_cast<IDC*>(&o);
  text_color = o.text_color;
  bk_color = o.bk_color;
  opaque_bk = o.opaque_bk;
  hdc = o.hdc;
  own_hdc = o.own_hdc;
  dc_window = o.dc_window;
  borrowed_pen = o.borrowed_pen;
  borrowed_brush = o.borrowed_brush;
  borrowed_font = o.borrowed_font;
  own_pen = o.own_pen;
  own_brush = o.own_brush;
  own_font = o.own_font;
  own_font_flag = o.own_font_flag;
  own_brush_flag = o.own_brush_flag;
  own_pen_flag = o.own_pen_flag;
  driver = o.driver;
  driver_buffer_serie = o.driver_buffer_serie;
  opengl_active = o.opengl_active;
  double_buffer = o.double_buffer;
  rasterizer = o.rasterizer;
  bk_mode = o.bk_mode;
  text_align = o.text_align;
  dbuffer_pushes = o.dbuffer_pushes;
  // The surface's clip and raster operation carry over; its rasterizer view is made again on demand.
  clip_gdi_ = o.clip_gdi_;
  clip_gdi_activo_ = o.clip_gdi_activo_;
  rop2_ = o.rop2_;
  gdi_raster_.reset();
  return *this;
}
