/*
 * Holds the drawing state of a context and passes it on to whichever back end is in use: the
 * OpenGL driver while OpenGLActivo() holds, else the software rasterizer, else pen and brush
 * objects kept by the context alone. Pens and brushes are either own (created here and freed on
 * replacement) or borrowed from a TPenIG or TBrushIG, which stays their owner. The Restore methods
 * free the own ones and forget the borrowed ones, so that the next setter starts afresh. Object
 * counts are static and shared by all contexts.
 */
#include "engine/graphics/idc.h"

#include <algorithm>
#include <new>

#include "engine/base/dstring.h"
#include "engine/graphics/fuente_ft.h"
#include "engine/graphics/idc_driver.h"
#include "engine/graphics/rasterizer/rasterizer_zkv16.h"

int IDC::num_fonts = 0;
int IDC::num_pens = 0;
int IDC::num_brushes = 0;
int IDC::charset_idc = 1;
int IDC::opengl_mode = 2;
int IDC::current_font_height = 16;
int IDC::polygon_switch = IDC::kPoligonosRellenos;
TColorIG IDC::default_colors[IDC::kColoresDefecto];

namespace {

// The logical resolution the device reports when no pixels per millimetre were given: the usual
// 96 dots per inch of a desktop, the same across and down.
constexpr int kLogicalDpi = 96;
constexpr float kPulgadasPorMm = 0.03937008f;

// Returns a reference, so that creation and deletion move the same counter; a type outside the
// enumeration falls through to the fonts.
int& Contador(TObjetoGDI::Tipo tipo) {
  switch (tipo) {
    case TObjetoGDI::kPen:
      return IDC::num_pens;
    case TObjetoGDI::kBrush:
      return IDC::num_brushes;
    case TObjetoGDI::kFont:
      break;
  }
  return IDC::num_fonts;
}

// The rule of the three scratch buffers: the old one is freed when n exceeds it, and a new one of
// n + 10 items takes its place. A request that cannot be described (negative, or n + 10 beyond the
// 32-bit count) or not met leaves no buffer and capacity 0.
template <class T, class Nuevo>
T* Crece(T*& buffer, int& cap, int n, Nuevo nuevo) {
  // Compared with INT32_MAX - 10 because n + 10 itself could overflow before it was tested.
  if (n < 0 || n > INT32_MAX - 10) {
    delete[] buffer;
    buffer = nullptr;
    cap = 0;
    return nullptr;
  }
  // A first request for 100 gives capacity 110: a later 110 reuses the buffer, while 111 frees it
  // and allocates 121. Old contents are not copied, and pointers handed out before the growth
  // become invalid.
  if (buffer != nullptr && n > cap) {
    delete[] buffer;
    buffer = nullptr;
    cap = 0;
  }
  if (buffer == nullptr) {
    buffer = nuevo(static_cast<size_t>(n) + 10);
    cap = buffer != nullptr ? n + 10 : 0;
  }
  return buffer;
}

}  // namespace

// The caller owns the result and must give it back through BorraObjeto, or the counter of its type
// stays too high.
TObjetoGDI* IDC::CreaObjeto(TObjetoGDI::Tipo tipo, uint32_t color, int width, int style) {
  TObjetoGDI* o = new TObjetoGDI();
  o->tipo = tipo;
  o->color = color;
  o->width = width;
  o->style = style;
  ++Contador(tipo);
  return o;
}

// Clears the caller's pointer too, so a second call does nothing. Stock objects are only let go
// of: they were never counted and are shared. A font object takes its TFuenteFT with it.
void IDC::BorraObjeto(TObjetoGDI*& o) {
  if (o == nullptr) return;
  if (!o->stock) {
    --Contador(o->tipo);
    delete o->fuente;
    delete o;
  }
  o = nullptr;
}

// Built once, on first use, without CreaObjeto, so num_brushes leaves it out; the stock mark keeps
// BorraObjeto from deleting this static object.
TObjetoGDI* IDC::HollowBrush() {
  static TObjetoGDI hueco = [] {
    TObjetoGDI o;
    o.tipo = TObjetoGDI::kBrush;
    o.style = 1;
    o.stock = true;
    return o;
  }();
  return &hueco;
}

// Copies the description and not the handle, so the two pens do not end up freeing one object.
// Self-assignment keeps the existing handle.
TPenIG& TPenIG::operator=(TPenIG const& o) {
  if (this != &o) Set(o.color, o.width, o.style);
  return *this;
}

// The old object carries the old description, so it goes first and Handle() builds another when
// asked. Pointers got from Handle() earlier are invalid after this.
void TPenIG::Set(TColorIG const& c, int w, int s) {
  Delete();
  color = c;
  width = w;
  style = s;
}

void TPenIG::Delete() {
  IDC::BorraObjeto(pen_);
  created = false;
}

TObjetoGDI* TPenIG::Handle() {
  if (pen_ == nullptr) {
    pen_ = IDC::CreaObjeto(TObjetoGDI::kPen, color.color, width, style);
    created = true;
  }
  return pen_;
}

void TBrushIG::Set(TColorIG const& c, int s) {
  Delete();
  color = c;
  style = s < 0 ? 0 : s;
}

void TBrushIG::Delete() {
  IDC::BorraObjeto(brush_);
  created = false;
}

// Style 1 shares the stock hollow brush, which Delete() merely forgets; other styles get an object
// of their own, created on first use.
TObjetoGDI* TBrushIG::Handle() {
  if (brush_ == nullptr) {
    brush_ = style == 1 ? IDC::HollowBrush() : IDC::CreaObjeto(TObjetoGDI::kBrush, color.color, 0, style);
    created = true;
  }
  return brush_;
}

IDC::IDC() : labels(10, 10), dc_stack(10, 10) {}

IDC::~IDC() {
  // A duplicate shares its source's surface and driver, which it never frees.
  Cerrar();
  Libera_Buffers();
}

void IDC::Libera_Buffers() {
  delete[] points_;
  delete[] aux_;
  delete[] points3d_;
  points_ = nullptr;
  aux_ = nullptr;
  points3d_ = nullptr;
  points_cap_ = aux_cap_ = points3d_cap_ = 0;
}

// Style 1, the hollow brush's, gives 0. Style 0 and anything beyond 7 give 1, the index that a
// plain colour brush and RestoreBrush also set.
int IDC::PatronDeEstilo(int style) {
  switch (style) {
    case 1:
      return 0;
    case 2:
      return 5;
    case 3:
      return 6;
    case 4:
      return 3;
    case 5:
      return 2;
    case 6:
      return 7;
    case 7:
      return 4;
    default:
      return 1;
  }
}

void IDC::SetPen(TColorIG const& c, int width, int style) {
  if (OpenGLActivo()) {
    driver->SetColor(c);
    driver->SetLineWidth(static_cast<float>(width));
    return;
  }
  // Style 7, for example, is kept in composite_style while the pen itself becomes style 0. This
  // comes before the unchanged-pen test, so going from 7 to 8 with equal colour and width is still
  // recorded.
  if (style >= 6 && style <= 999) {
    composite_style = style;
    style = 0;
  } else {
    composite_style = 0;
  }
  int32_t const color = static_cast<int32_t>(c.color);
  if (color == pen_color && width == pen_width && style == pen_style) return;
  if (rasterizer != nullptr) {
    // The pen drawn by the rasterizer is this context's own pen object; the one it replaces goes,
    // without the pen reset of RestorePen, so dashes run on across pens of the same style.
    if (own_pen_flag) BorraObjeto(own_pen);
    own_pen = CreaObjeto(TObjetoGDI::kPen, c.color, width, style);
    own_pen_flag = 1;
    pen_color = color;
    pen_width = width;
    pen_style = style;
    rasterizer->SetPen(c);
    rasterizer->SetPenWidth(width);
    rasterizer->SetPenStyle(style);
    return;
  }
  RestorePen();
  own_pen = CreaObjeto(TObjetoGDI::kPen, c.color, width, style);
  own_pen_flag = 1;
  pen_color = color;
  pen_width = width;
  pen_style = style;
}

void IDC::SetPen(TPenIG& pen, int) {
  if (OpenGLActivo() || rasterizer != nullptr) {
    SetPen(pen.color, pen.width, pen.style);
    return;
  }
  // The handle remains the TPenIG's: RestorePen leaves own_pen null, so this context never frees
  // the borrowed one.
  TObjetoGDI* h = pen.Handle();
  if (h == borrowed_pen) return;
  RestorePen();
  borrowed_pen = h;
  pen_color = static_cast<int32_t>(pen.color.color);
  pen_width = pen.width;
  pen_style = pen.style;
}

void IDC::SetBrush(TColorIG const& c, int) {
  int32_t const color = static_cast<int32_t>(c.color);
  if (OpenGLActivo()) {
    brush_color = color;
    driver->SetColor(c);
    return;
  }
  if (rasterizer != nullptr) {
    // Set even when the colour is unchanged, since the TBrushIG overload alters the rasterizer's
    // colour and pattern without updating brush_color.
    rasterizer->SetBrush(c);
    rasterizer->pattern_index = 1;
    if (color != brush_color || own_brush == nullptr) {
      if (own_brush_flag) BorraObjeto(own_brush);
      own_brush = CreaObjeto(TObjetoGDI::kBrush, c.color, 0, 0);
      own_brush_flag = 1;
    }
    brush_color = color;
    return;
  }
  if (color == brush_color) return;
  RestoreBrush();
  own_brush = CreaObjeto(TObjetoGDI::kBrush, c.color, 0, 0);
  own_brush_flag = 1;
  brush_color = color;
}

void IDC::SetBrush(TBrushIG& brush, int) {
  if (rasterizer != nullptr) {
    rasterizer->SetBrush(brush.color);
    rasterizer->pattern_index = static_cast<uint8_t>(PatronDeEstilo(brush.style));
    return;
  }
  TObjetoGDI* h = brush.Handle();
  if (h == borrowed_brush) return;
  RestoreBrush();
  borrowed_brush = h;
  brush_color = static_cast<int32_t>(brush.color.color);
  // A brush that is not solid switches the background to transparent, and RestoreBrush does not
  // switch it back.
  if (brush.style != 0) SetBkMode(1);
}

void IDC::SetHatchBrush(TColorIG const& c, int style) {
  // Must come first: it resets the pattern to 1, which the hatch then replaces.
  SetBrush(c, 0);
  if (OpenGLActivo() || rasterizer == nullptr || style == 0) return;
  rasterizer->SetBrush(c);
  rasterizer->pattern_index = static_cast<uint8_t>(PatronDeEstilo(style));
  brush_color = static_cast<int32_t>(c.color);
}

void IDC::SetBrushOrg(TPointIG const& p) {
  if (!OpenGLActivo() && rasterizer != nullptr) rasterizer->SetBrushOrg(p);
}

void IDC::SetTextColor(TColorIG const& c) {
  if (OpenGLActivo()) {
    driver->SetTextColor(c);
    return;
  }
  text_color = c;
}

void IDC::SetBkColor(TColorIG const& c) {
  if (OpenGLActivo()) return;
  if (rasterizer != nullptr) rasterizer->SetBkColor(c);
  bk_color = c;
}

int IDC::SetBkMode(int mode) {
  if (OpenGLActivo()) return bk_mode;
  if (rasterizer != nullptr) rasterizer->transparent_bk = (mode == 1) ? 1 : 0;
  int const previo = bk_mode;
  bk_mode = mode;
  opaque_bk = (mode != 1);
  return previo;
}

// Under OpenGL the driver takes the flags and text_align stays as it was, so the value returned is
// the last one set outside OpenGL.
int IDC::SetTextAlign(int align) {
  int const previo = text_align;
  if (OpenGLActivo()) {
    driver->SetTextFlags(align);
    return previo;
  }
  text_align = align;
  return previo;
}

void IDC::SetAlpha(int alpha) {
  if (!OpenGLActivo() && rasterizer != nullptr) rasterizer->SetAlpha(std::clamp(alpha, 0, 255));
}

bool IDC::SetStencilMode(int mode) {
  if (OpenGLActivo() || rasterizer == nullptr) return false;
  return rasterizer->SetStencilMode(mode);
}

int IDC::GetStencilMode() const {
  if (OpenGLActivo() || rasterizer == nullptr) return 0;
  return rasterizer->GetStencilMode();
}

// Returns whether the setting was taken, not the previous mode.
int IDC::SetHalftoneMode(bool on) {
  if (OpenGLActivo() || rasterizer == nullptr) return 0;
  rasterizer->filter = on ? 1 : 0;
  return 1;
}

void IDC::RestorePen() {
  if (rasterizer != nullptr) rasterizer->SetPenStyle(0);
  if (own_pen_flag) BorraObjeto(own_pen);
  own_pen = nullptr;
  borrowed_pen = nullptr;
  // With -1 in all three, the next ordinary pen differs from the remembered one and is not skipped
  // as unchanged.
  pen_color = -1;
  pen_width = -1;
  pen_style = -1;
}

void IDC::RestoreBrush() {
  if (rasterizer != nullptr) rasterizer->pattern_index = 1;
  if (own_brush_flag) BorraObjeto(own_brush);
  own_brush = nullptr;
  borrowed_brush = nullptr;
  brush_color = -1;
  // Harmless while own_brush is null, as BorraObjeto ignores null.
  own_brush_flag = 1;
}

void IDC::RestoreFont() {
  if (own_font_flag) BorraObjeto(own_font);
  own_font = nullptr;
  borrowed_font = nullptr;
  own_font_flag = 1;
}

void IDC::RestoreAll() {
  RestorePen();
  RestoreBrush();
  RestoreFont();
  labels.Clear(true);
}

void IDC::Flush() {
  if (OpenGLActivo()) driver->Finish();
}

TRectIG IDC::GetClientRect() const {
  // Without a view size the rasterizer's is used; only the width is tested.
  if (rasterizer != nullptr && view_width < 1.0f) return TRectIG(0, 0, rasterizer->width, rasterizer->height);
  return TRectIG(0, 0, TruncaIG(view_width), TruncaIG(view_height));
}

bool IDC::Obten_Tamany_View(int& w, int& h) const {
  w = TruncaIG(view_width);
  h = TruncaIG(view_height);
  return true;
}

// The margin widens the view on all sides, edges included: with a width of 100 and a margin of 5,
// x from -5 to 105 passes.
bool IDC::Punto_Visible(TPointIG const& p, float margin) const {
  if (p.x + margin < 0 || p.y + margin < 0) return false;
  if (p.x - margin > view_width || p.y - margin > view_height) return false;
  return true;
}

float IDC::Get_PPMM() const {
  if (ppmm > 0.0f) return ppmm;
  // 96 dots per inch times 0.03937 inches per millimetre gives about 3.78 pixels per millimetre.
  return static_cast<float>((kLogicalDpi + kLogicalDpi) / 2) * kPulgadasPorMm;
}

void IDC::GetIDCResourcesS(DString& s) {
  s += "(";
  s << num_fonts;
  s += "+0+";
  s << num_pens;
  s += "+";
  s << num_brushes;
}

// The context keeps ownership; the non-throwing new lets a failed allocation reach the caller as
// null, and the next call tries again.
TPointIG* IDC::SetBufferPoints(int n) {
  return Crece(points_, points_cap_, n, [](size_t k) { return new (std::nothrow) TPointIG[k]; });
}

uint8_t* IDC::SetBufferAuxW(int n) {
  return Crece(aux_, aux_cap_, n, [](size_t k) { return new (std::nothrow) uint8_t[k]; });
}

vector3D* IDC::SetBufferPointsW(int n) {
  return Crece(points3d_, points3d_cap_, n, [](size_t k) { return new (std::nothrow) vector3D[k]; });
}
