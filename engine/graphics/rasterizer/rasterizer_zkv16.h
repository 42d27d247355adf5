#pragma once

#include <atomic>
#include <cstdint>

#include "engine/base/color_ig.h"
#include "engine/base/export.h"
#include "engine/graphics/rect_ig.h"

// The engine's own software rasterizer on 16-bit 5-6-5 buffers: red in bits 15..11, green in 10..5,
// blue in 4..0; pixel (x, y) is word y * stride + x, y down. The pixels always belong to whoever bound
// them. Everything the rasterizer writes passes the active clip rectangle, which never leaves
// (0, 0, width, height).

// One colour prepared for blending. With `half` set (alpha 127 or 128) the blend is the average of
// the two colours, one add and one shift per channel; otherwise each term is the channel field times
// alpha, still in its own bit position.
struct QUORV_API TBlend565 {
  uint32_t red;
  uint32_t green;
  uint32_t blue;
  uint8_t alpha;
  uint8_t inverse;
  uint8_t half;

  void Set(uint16_t value, int a);
  uint16_t Apply(uint16_t dst) const {
    if (half) {
      return static_cast<uint16_t>((((dst & 0xF800u) + red) >> 1 & 0xF800u) | (((dst & 0x07E0u) + green) >> 1 & 0x07E0u) |
                                   (((dst & 0x001Fu) + blue) >> 1 & 0x001Fu));
    }
    return static_cast<uint16_t>((((dst & 0xF800u) * inverse + red + 1) >> 8 & 0xF800u) |
                                 (((dst & 0x07E0u) * inverse + green + 1) >> 8 & 0x07E0u) |
                                 (((dst & 0x001Fu) * inverse + blue + 1) >> 8 & 0x001Fu));
  }
};

// Blits with a global alpha: 255 gives src, 0 gives dst, else each field (src a + dst (255 - a)) >> 8.
QUORV_API uint16_t Blend565(uint16_t src, uint16_t dst, int a);
// Blits with an alpha plane: t is what remains of the destination and src is premultiplied. 255 gives
// dst, 0 gives src, else each field (dst t) >> 8 plus src's field, without saturation.
QUORV_API uint16_t Blend565Premul(uint16_t dst, uint16_t src, int t);
// The source modulated by the destination pixel, channel by channel.
QUORV_API uint16_t Modulate565(uint16_t src, uint16_t mod);

// The 5-6-5 value of a colour (its alpha byte dropped).
inline uint16_t Color565(TColorIG const& c) {
  return static_cast<uint16_t>(((c.color & 0xF8u) << 8) | ((c.color >> 5) & 0x07E0u) | ((c.color >> 19) & 0x001Fu));
}

// The soft-line profile: up to 32 blends of the pen colour, transparent at both ends and opaque in
// the middle, stretched across each cross-section of a soft line.
struct TLineProfile {
  static constexpr int kMaxSteps = 32;
  int count = 0;
  TBlend565 blend[kMaxSteps];
};

class TMatriz3;
class TMatriz3Fixed;

class QUORV_API TRasterizerZKV16 {
 public:
  // A span routine covers, horizontally, row c from column a to b and, vertically, column a from row
  // b to c. The end named second is excluded: ends p, q cover p .. q-1 when p <= q, else q+1 .. p.
  using SpanFn = void (*)(TRasterizerZKV16* r, int a, int b, int c);

  // Pen styles beyond the dash table.
  static constexpr int kEstiloBandaExterior = 1235;
  static constexpr int kEstiloBandaInterior = 1236;
  static constexpr int kEstiloBandaInteriorAncha = 1237;
  static constexpr int kEstiloBandaExteriorAncha = 1238;
  static constexpr int kEstiloSuave = 1240;

  TRasterizerZKV16();
  TRasterizerZKV16(TRasterizerZKV16 const&) = delete;
  TRasterizerZKV16& operator=(TRasterizerZKV16 const&) = delete;
  virtual ~TRasterizerZKV16();

  // Binds the buffer without copying it: stride = width rounded up to even, clip = the whole buffer.
  // The owner allocates at least stride * height words. A null buffer or a width or height below 1
  // binds nothing (the rasterizer is left without pixels, and a rasterizer without pixels draws
  // nothing) and answers false.
  bool SetBuffer(int w, int h, int formato, uint16_t* buffer);
  // As SetBuffer for 16 bits per pixel only.
  bool BindBitmap(int w, int h, int formato, uint16_t* buffer, int bitsPerPixel);
  bool Bound() const { return pixels != nullptr; }
  // Room for at least n + 10 entries; contents are lost only when it grows. Null when n is negative
  // or the size cannot be allocated.
  int64_t* GetEdgeBuffer(int n);

  // The clip is the rectangle within the buffer; it is not normalised, so an empty or inverted one
  // draws nothing.
  void SelectClipRect(TRectIG const& r);
  void Fin_SelectClipRgn();

  void SetPen(TColorIG const& c);
  void SetBrush(TColorIG const& c);
  // 0 switches the global alpha off; the pen and fill follow at once.
  void SetAlpha(int alpha);
  void SetPenWidth(int w);
  void SetPenStyle(int style);
  void SetBrushOrg(TPointIG const& p) {
    brush_org_x = p.x;
    brush_org_y = p.y;
  }
  void SetBkColor(TColorIG const& c) { bk_color = Color565(c); }
  bool SetStencilMode(int mode) {
    stencil_mode = mode;
    return true;
  }
  int GetStencilMode() const { return stencil_mode; }

  // The pixel read back (low bits zero, alpha 0) inside the clip, else 0.
  TColorIG GetPixel(TPointIG const& p) const;
  void SetPixel(TPointIG const& p, uint16_t value);
  void SetPixelAlpha(TPointIG const& p, uint16_t value, int alpha);
  void BlendPixel(TPointIG const& p);
  // Every stride * height word, the clip ignored.
  void Clear(TColorIG const& c);
  void ClearValue(uint16_t value);

  // Chooses the span routine of the next primitive and loads the current span state.
  SpanFn SelectSpan(bool horizontal, uint16_t value, int alpha, TBlend565 const* blend, bool hatched, int style);
  // Alphas from 126 to 130 snap to 128 (written back) and the blend is prepared here.
  SpanFn SelectSpanAlpha(bool horizontal, uint16_t value, int& alpha, bool hatched, int style);

  // Opaque fill through the pattern; the base does nothing.
  virtual void FillRect(TRectIG const& r);
  void RectangleA(TRectIG const& r, int alpha);
  // Vertical gradient from c1 at the first visible row towards c2; the direction is not used.
  void RectangleGradient(TRectIG const& r, int direction, TColorIG const& c1, TColorIG const& c2);

  // ---- Lines ----
  // 1: wide lines are drawn as cross-section spans; 2: some wide lines are filled as polygons. The
  // map viewer's drawing benchmark switches it for one timed run.
  static std::atomic<int> LineMethod;
  // One-pixel opaque line in the value (the pen alpha is not used); dashed by the pen's dash state.
  // Steep lines include their last pixel, shallow ones do not.
  void LineThin(TPointIG const& p1, TPointIG const& p2, uint16_t value);
  // Horizontal pen line at the alpha from p1.x to p2.x (end excluded) on row p1.y.
  void LineAlpha(TPointIG const& p1, TPointIG const& p2, int alpha);
  // 0 nothing visible, 7 both ends inside (unchanged), else 4 + 1 (p1 was inside) + 2 (p2 was).
  int ClipLine(TPointIG const& p1, TPointIG const& p2, TPointIG& q1, TPointIG& q2, int margin) const;
  // c0..c4 the closed band outline, c5 and c6 the ends moved half the width outward.
  bool WideLineCorners(TPointIG const& q1, TPointIG const& q2, TPointIG corners[7]) const;
  // The cross-section span's extent on each side of the centre for a line of |dx| a, |dy| b.
  void WideLineHalfWidths(int a, int b, int& lo, int& hi) const;
  // The box of the band outline c0..c3, grown by a pixel for pens below 6.
  TRectIG WideLineBounds(TPointIG const corners[7]) const;
  void WideLineH(int x1, int x2, int y);
  void WideLineV(int x, int y1, int y2);
  // The pen's line: thin, wide, dashed, double, soft or translucent; startCap asks for a round cap
  // at p1. The pattern index is put back afterwards.
  void DrawLine(TPointIG const& p1, TPointIG const& p2, int startCap);
  // Open polyline; with colours (n of them) the segment ending at point i takes colour i. Fewer than
  // two points draw nothing. Pattern, fill and pen colour are put back afterwards.
  void Polyline(TPointIG const* pts, int n, TColorIG const* colours);

  // ---- Anti-aliased and tapered lines ----
  // Wu-style band: run is the width of the solid core (0 for a thin line, whose ends are clipped here
  // and drawn opaque); direction < 0 picks the major axis, 0 forces y-major, > 0 x-major; ext1 and
  // ext2 (optional) are points up to which the band goes on beyond p1 and p2.
  void AALine(TPointIG const& p1, TPointIG const& p2, uint16_t value, int run, int direction, TPointIG const* ext1,
              TPointIG const* ext2);
  // A pen wider than kPlumaEnorme times the clip's half perimeter: the band (square ends, solid
  // whatever the style: dashes, casings and the soft profile are far larger than the clip there) is
  // cut to the clip and filled, at the cost of the clip's rows whatever the width and the ends. False,
  // drawing nothing, for a narrower pen; true, drawing nothing, for a segment without length.
  bool HugePenBand(TPointIG const& p1, TPointIG const& p2, bool antialias);
  static constexpr int64_t kPlumaEnorme = 4;
  // The clip's width plus height, at least 1.
  int64_t ClipHalfPerimeter() const;
  // A convex quadrilateral with corners anywhere (even far outside the 32-bit range), cut to the
  // clip and filled solid in the value.
  void FillClippedQuad(long double const x[4], long double const y[4], uint16_t value, bool antialias, int alpha);
  // The pen's line with anti-aliased edges; a translucent pen fills the anti-aliased band polygon.
  void DrawLineAA(TPointIG const& p1, TPointIG const& p2);
  // Anti-aliased polyline with anti-aliased round caps and joins (none with a pen alpha).
  void PolylineAA(TPointIG const* pts, int n);
  // A segment whose width goes from w1 at p1 to w2 at p2; scale (16.16, above 0) compresses the
  // vertical component of the widths. The pen width, style and pattern come back afterwards.
  void LineTrapezoid(TPointIG const& p1, int w1, TPointIG const& p2, int w2, int scale, bool antialias);
  void PolylineTrapz(TPointIG const* pts, int const* widths, int n, int scale, bool antialias);

  // ---- Bitmap blits ----
  // The source is a view of a 16-bit bitmap; an alpha plane (optional) holds one byte per source
  // pixel, the weight the destination keeps, with the source colours premultiplied. Global alpha
  // 255 copies, 257 multiplies with the destination, anything else blends. True when drawn or when
  // nothing needed drawing, false when refused.
  // Axis-aligned stretch; a destination with right < left or bottom < top draws mirrored.
  bool StretchBlit(TRectIG const& dst, TRectIG const& src, TRasterizerZKV16 const& source, uint8_t const* alphaPlane);
  // Projective blit; the matrix maps source pixels to destination pixels.
  bool StretchBlitAdv(TRectIG const& dst, TRectIG const& src, TRasterizerZKV16 const& source, TMatriz3 const& matrix,
                      uint8_t const* alphaPlane, int alpha);
  // The common engine: the fixed matrix maps destination to source. A perspective term across rows
  // (m6) is refused.
  bool BlitTransformed(TRectIG const& dst, TRectIG const& src, TRasterizerZKV16 const& source,
                       TMatriz3Fixed const& m, uint8_t const* alphaPlane, int alpha);

  // ---- Polygons (even-odd, 22.10 fixed point) ----
  // 0 nothing to do, 1 drawn, 2 the polygon covered the whole buffer (with stencil mode 3 that is
  // all it answers: nothing is written).
  int FillPolygon(TPointIG const* pts, int n, uint16_t value, bool antialias, int alpha);
  // The same filler on columns; for shallow band polygons. 1, or 0 without points.
  int FillPolygonColumns(TPointIG const* pts, int n, uint16_t value, bool antialias, int alpha);
  bool PolygonAA(TPointIG const* pts, int n, uint16_t value);
  // Several rings filled together (holes); 1 drawn, 0 nothing to draw.
  int PolyPolygon(TPointIG const* pts, int const* counts, int rings, uint16_t value, int alpha);

  // ---- Round shapes ----
  void CircleOutline(TPointIG const& c, int r);
  void FilledCircle(TPointIG const& c, int r);
  void FilledCircleAA(TPointIG const& c, int r);
  void FilledEllipse(TPointIG const& c, int a, int b);
  // The corner radius is corner / 2, held to half the shorter side.
  void Rectangle_Arrodonit(TRectIG const& r, int corner);
  void Rectangle_Arrodonit_Vacio(TRectIG const& r, int corner);

  // The dash step: the pattern bit of the counter, which then advances.
  bool DashStep() {
    int const idx = dash_mask & (dash_counter >> dash_shift);
    ++dash_counter;
    return (dash_bits >> idx) & 1;
  }
  // Border width of a pen of the width and style (the outer band of double lines).
  static int PenBorderWidth(int w, int style);
  // Rebuilds the soft-line profile of a value in n steps (at most 32).
  void BuildLineProfile(uint16_t value, int n);

  // Span routines.
  static void FillSpanH(TRasterizerZKV16* r, int a, int b, int c);
  static void FillSpanV(TRasterizerZKV16* r, int a, int b, int c);
  static void BlendSpanH(TRasterizerZKV16* r, int a, int b, int c);
  static void BlendSpanV(TRasterizerZKV16* r, int a, int b, int c);
  static void ProfileSpanH(TRasterizerZKV16* r, int a, int b, int c);
  static void ProfileSpanV(TRasterizerZKV16* r, int a, int b, int c);
  static void NullSpan(TRasterizerZKV16* r, int a, int b, int c);

  // Spans clipped to the active clip: the covered range, inclusive, or false when nothing is left.
  bool ClipSpanH(int x1, int x2, int y, int& desde, int& hasta) const;
  bool ClipSpanV(int x, int y1, int y2, int& desde, int& hasta) const;

  uint16_t* Row(int y) const { return pixels + static_cast<int64_t>(y) * stride; }

  // How opaque pixels combine with the buffer: copied, or NOT (value XOR pixel) for the drawing
  // context's overlay, so that drawing the same thing twice leaves the pixels as they were. Blended
  // pixels always blend.
  static constexpr uint8_t kRopCopia = 0;
  static constexpr uint8_t kRopNotXor = 1;
  uint8_t raster_op = kRopCopia;
  void Pon(uint16_t& d, uint16_t v) const { d = raster_op == kRopNotXor ? static_cast<uint16_t>(~(d ^ v)) : v; }

  // Buffer.
  uint16_t* pixels = nullptr;
  int stride = 0;
  // 3 turns the plain polygon fill into a coverage test that writes nothing.
  int stencil_mode = 0;
  int64_t* edge_buffer = nullptr;
  int edge_capacity = 0;
  int width = 0;
  int height = 0;
  // The clip in force: the own rectangle, or a narrower one for the time of one wide line.
  TRectIG* active_clip;
  TRectIG clip;
  int format = 565;

  // Pen: 5-6-5 value, colour word as given (alpha byte included), effective alpha (0 opaque), blend.
  uint16_t pen_value = 0;
  uint32_t pen_word = 0;
  int pen_alpha = 0;
  TBlend565 pen_blend{};
  // Replaces the alpha byte of pen and fill while non-zero.
  int global_alpha = 0;
  // Dash state: index mask, pattern bits, step counter (wraps at 256) and the shift that makes each
  // pattern bit several pixels long.
  uint8_t dash_mask = 7;
  uint8_t dash_bits = 0xFF;
  uint8_t dash_counter = 0;
  uint8_t dash_shift = 0;
  // Created on first use of the soft style.
  TLineProfile* profile = nullptr;

  uint16_t fill_value = 0xFFFF;
  uint32_t fill_word = 0x00FFFFFFu;
  int fill_alpha = 0;
  TBlend565 fill_blend{};
  // 0 hollow, 1 solid, 2..7 hatches; any index above 7 draws solid.
  uint8_t pattern_index = 1;
  uint8_t cap_kind = 2;
  uint8_t join_kind = 2;
  // Kept for the drawing context; no drawing operation reads them.
  uint16_t bk_color = 0xFFFF;
  uint8_t transparent_bk = 0;
  int brush_org_x = 0;
  int brush_org_y = 0;

  int pen_width = 1;
  int upper_half = 0;
  int lower_half = 0;
  int border_width = 0;
  int outer_half = 0;
  int pen_style = 0;
  // Bilinear sampling in blits (the context's halftone mode).
  uint8_t filter = 0;

  // Current span state, overwritten by every primitive.
  uint16_t span_value = 0;
  TBlend565 span_blend{};
  uint8_t span_hatched = 0;
  uint8_t span_solid = 0;

  // Polygon trim accumulator and step (22.10): what is cut from both ends of each span while a
  // tapered double line is filled; 0 otherwise. Only the drawing rasterizer ever sets them, but the
  // fillers of the common base read them, so they live here.
  int trim_acc = 0;
  int trim_step = 0;

  // The hatch rows (a set bit is not drawn) and the dash table of styles 0..5.
  static uint8_t const kHatch[8][8];
  static uint8_t const kDashBits[6];

 protected:
  // Effective alpha of a colour word under the global alpha, with the snapping near one half.
  int EffectiveAlpha(uint32_t word) const;
  void SetPenWord(uint32_t word);
  void SetFillWord(uint32_t word);
  // A shape whose centre lies farther outside the buffer than its radii draws nothing.
  bool RoundVisible(TPointIG const& c, int64_t rx, int64_t ry) const;
  // Radii whose difference equations would take more steps than the clip has pixels across, or whose
  // squared terms would leave 64 bits: such shapes are drawn row by row over the clip's rows.
  bool RoundByRows(int64_t rx, int64_t ry) const;
  static int RadioEsquina(TRectIG const& r, int corner);
};

// The four corners of a tapered segment: p1 + o0, p1 + o1 around the wide end, p2 + o2, p2 + o3
// around the narrow one. False when a coordinate span exceeds 20000, the segment has no length or
// the scale is not above 0.
QUORV_API bool TrapezoidCorners(TPointIG const& p1, int w1, TPointIG const& p2, int w2, int scale, int minSide,
                                TPointIG corners[4]);
// One bilinearly filtered source value at (X, Y) with f fraction bits; rows at y << log2Stride, or
// y * stride when log2Stride is 0. At the last column or row the 2x2 window moves back one pixel; a
// source one pixel wide or high is read at its only column or row.
QUORV_API uint16_t SampleBilinear565(TRasterizerZKV16 const& source, int X, int Y, int f, int log2Stride);

// The drawing rasterizer that the drawing context, memory images and rasterizable bitmaps own.
class QUORV_API TRasterizerZKV16s : public TRasterizerZKV16 {
 public:
  TRasterizerZKV16s();

  void FillRect(TRectIG const& r) override;
};

// A read-only view of a source bitmap's pixels for the time of one blit; it never draws.
class QUORV_API TRasterizerZKV : public TRasterizerZKV16 {
 public:
  TRasterizerZKV() = default;
};
