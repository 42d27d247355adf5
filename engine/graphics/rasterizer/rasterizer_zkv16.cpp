/*
 * Draws into a 16-bit 5-6-5 pixel buffer supplied by the caller: single pixels, opaque, dashed,
 * hatched or blended spans, rectangles and gradients. SetBuffer has to succeed first, since the
 * drawing code returns early while pixels is null. Pen and brush setters turn colour words into
 * cached 565 values and alphas. A shape then calls SelectSpan, or SelectSpanAlpha, which stores
 * the value, blend and pattern flags in the rasterizer and returns a span function; the shape
 * calls that once per row or column. The span function clips to active_clip and reads the stored
 * state, so another selection in between would change what the first one draws.
 */
#include "engine/graphics/rasterizer/rasterizer_zkv16.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

#include "engine/gl3d/vector2d.h"

// FillSpanH takes the row from the distance to brush_org_y and the bit from the distance to
// brush_org_x; a clear bit is painted and a set bit leaves the pixel alone. SelectSpan settles
// patterns 0 and 1 without reading the table.
uint8_t const TRasterizerZKV16::kHatch[8][8] = {
    {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF},  // hollow
    {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00},  // solid
    {0xFE, 0x7F, 0xBF, 0xDF, 0xEF, 0xF7, 0xFB, 0xFD},  // diagonal
    {0xFE, 0xFD, 0xFB, 0xF7, 0xEF, 0xDF, 0xBF, 0x7F},  // opposite diagonal
    {0xFE, 0x7D, 0xBB, 0xD7, 0xEF, 0xD7, 0xBB, 0x7D},  // diagonal cross
    {0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF},  // horizontal lines
    {0xFE, 0xFE, 0xFE, 0xFE, 0xFE, 0xFE, 0xFE, 0xFE},  // vertical lines
    {0x00, 0xFE, 0xFE, 0xFE, 0xFE, 0xFE, 0xFE, 0xFE},  // cross
};

// Indexed by pen style 0 to 5 in SetPenStyle, which is why that branch tests the range first.
uint8_t const TRasterizerZKV16::kDashBits[6] = {0xFF, 0xEE, 0xAA, 0x3A, 0xEA, 0x00};

void TBlend565::Set(uint16_t value, int a) {
  // Callers pass coverages and alphas of 0..255; anything else is held to that range rather than
  // wrapped by the byte fields.
  a = std::clamp(a, 0, 255);
  alpha = static_cast<uint8_t>(a);
  inverse = static_cast<uint8_t>(255 - a);
  // For 127 and 128 the channels are kept masked but unscaled (m = 1) and half is set; otherwise
  // each channel is already multiplied by a. Code that uses the fields has to test half before
  // adding them up.
  half = (a == 127 || a == 128) ? 1 : 0;
  uint32_t const m = half ? 1u : static_cast<uint32_t>(a);
  red = (value & 0xF800u) * m;
  green = (value & 0x07E0u) * m;
  blue = (value & 0x001Fu) * m;
}

// Mixes the three channels in place, src weighted by a and dst by 255 - a; a must lie in 0..255.
// The masks after the shift drop bits that slid into the neighbouring field. The weights add up to
// 255 but the shift divides by 256, so white over white at a = 128 gives 0xF7DE; the early returns
// keep the two extremes exact.
uint16_t Blend565(uint16_t src, uint16_t dst, int a) {
  if (a == 255) return src;
  if (a == 0) return dst;
  uint32_t const as = static_cast<uint32_t>(a);
  uint32_t const ad = 255u - as;
  return static_cast<uint16_t>(((((src & 0xF800u) * as + (dst & 0xF800u) * ad) >> 8) & 0xF800u) |
                               ((((src & 0x07E0u) * as + (dst & 0x07E0u) * ad) >> 8) & 0x07E0u) |
                               ((((src & 0x001Fu) * as + (dst & 0x001Fu) * ad) >> 8) & 0x001Fu));
}

// Here t is the weight of dst, and src is added as it stands, so t = 0 returns src and t = 255
// returns dst. With dst white and t = 128, red keeps 15 of 31, which leaves room for a source red
// of at most 16; a larger channel would carry into its neighbour.
uint16_t Blend565Premul(uint16_t dst, uint16_t src, int t) {
  if (t == 255) return dst;
  if (t == 0) return src;
  uint32_t const w = static_cast<uint32_t>(t);
  uint32_t const r = (((dst & 0xF800u) * w) >> 8 & 0xF800u) + (src & 0xF800u);
  uint32_t const g = (((dst & 0x07E0u) * w) >> 8 & 0x07E0u) + (src & 0x07E0u);
  uint32_t const b = (((dst & 0x001Fu) * w) >> 8 & 0x001Fu) + (src & 0x001Fu);
  // Without saturation, as the premultiplied source never exceeds what the weight leaves free.
  return static_cast<uint16_t>(r + g + b);
}

// Multiplies channel by channel. The + 1 makes a full mod channel neutral: 31 * 32 >> 5 is 31
// again, while a mod channel of 0 gives 31 * 1 >> 5 = 0.
uint16_t Modulate565(uint16_t src, uint16_t mod) {
  uint32_t const r = ((src >> 11) * ((mod >> 11) + 1u)) >> 5;
  uint32_t const g = (((src >> 5) & 0x3Fu) * (((mod >> 5) & 0x3Fu) + 1u)) >> 6;
  uint32_t const b = ((src & 0x1Fu) * ((mod & 0x1Fu) + 1u)) >> 5;
  return static_cast<uint16_t>((r << 11) | (g << 5) | b);
}

// The empty clip makes the span clippers reject everything until SetBuffer installs a real one.
TRasterizerZKV16::TRasterizerZKV16() : active_clip(&clip), clip(0, 0, 0, 0) {}

// Frees the edge buffer and the line profile; the pixels belong to whoever passed them to
// SetBuffer.
TRasterizerZKV16::~TRasterizerZKV16() {
  delete[] edge_buffer;
  delete profile;
}

// Binds the caller's memory and resets the clip to the whole buffer, so a clip has to be selected
// after this call. On bad arguments the rasterizer is left unbound, with null pixels and an empty
// clip, though format is still stored.
bool TRasterizerZKV16::SetBuffer(int w, int h, int formato, uint16_t* buffer) {
  format = formato;
  if (buffer == nullptr || w < 1 || h < 1) {
    pixels = nullptr;
    width = height = stride = 0;
    clip = TRectIG(0, 0, 0, 0);
    active_clip = &clip;
    return false;
  }
  pixels = buffer;
  width = w;
  // The buffer must hold stride * h pixels, not w * h: a width of 5 gives rows of 6, and
  // ClearValue writes the padding too.
  height = h;
  // Even, so that rows keep 32-bit alignment; the rounding cannot pass INT32_MAX as w is below it.
  stride = w + (w & 1);
  clip = TRectIG(0, 0, w, h);
  active_clip = &clip;
  return true;
}

// A depth other than 16 is refused before SetBuffer runs, so the earlier binding stays in force.
bool TRasterizerZKV16::BindBitmap(int w, int h, int formato, uint16_t* buffer, int bitsPerPixel) {
  if (bitsPerPixel != 16) return false;
  return SetBuffer(w, h, formato, buffer);
}

// Returns scratch space for at least n entries, reused between calls. Growing does not copy the
// old contents and frees the old block, so a pointer from an earlier call must not be used after a
// later one. The upper limit on n keeps n + 10 within int.
int64_t* TRasterizerZKV16::GetEdgeBuffer(int n) {
  if (n < 0 || n > INT32_MAX - 10) return nullptr;
  if (edge_buffer == nullptr || n > edge_capacity) {
    delete[] edge_buffer;
    // Zeroed before the allocation so that a failure leaves a null buffer with no capacity, and
    // the next call tries again.
    edge_capacity = 0;
    edge_buffer = new (std::nothrow) int64_t[static_cast<size_t>(n) + 10];
    if (edge_buffer == nullptr) return nullptr;
    edge_capacity = n + 10;
  }
  return edge_buffer;
}

// Intersects r with the buffer, which keeps later row and column accesses in range. A rectangle
// wholly outside gives an empty or inverted clip, which the span clippers turn into no pixels.
void TRasterizerZKV16::SelectClipRect(TRectIG const& r) {
  clip = TRectIG(std::max(0, r.left), std::max(0, r.top), std::min(width, r.right), std::min(height, r.bottom));
  active_clip = &clip;
}

void TRasterizerZKV16::Fin_SelectClipRgn() {
  clip = TRectIG(0, 0, width, height);
  active_clip = &clip;
}

// Yields the alpha in the form used by the drawing code, where 0 means opaque and 1..254 means
// blend. A nonzero global_alpha replaces the word's top byte, and a top byte of 0 therefore draws
// opaque.
int TRasterizerZKV16::EffectiveAlpha(uint32_t word) const {
  int alpha = static_cast<int>(word >> 24);
  if (global_alpha != 0) alpha = global_alpha;
  // A negative alpha has no meaning; it draws opaque rather than with wrapped weights.
  if (alpha < 0) alpha = 0;
  if (alpha > 255) alpha = 255;
  // Values near one half are moved to 128, which TBlend565::Set marks as its half case; 126 and
  // 130 both become 128.
  if (alpha >= 126 && alpha <= 130) alpha = 128;
  if (alpha >= 255) alpha = 0;
  return alpha;
}

// An unchanged word returns at once, so anything else that affects the result, such as
// global_alpha, has to force a recompute as SetAlpha does. pen_blend is refreshed only for a
// translucent pen and is stale while pen_alpha is 0.
void TRasterizerZKV16::SetPenWord(uint32_t word) {
  if (word == pen_word) return;
  pen_word = word;
  pen_value = Color565(TColorIG(static_cast<int>(word)));
  pen_alpha = EffectiveAlpha(word);
  if (pen_alpha != 0) pen_blend.Set(pen_value, pen_alpha);
}

void TRasterizerZKV16::SetFillWord(uint32_t word) {
  if (word == fill_word) return;
  fill_word = word;
  fill_value = Color565(TColorIG(static_cast<int>(word)));
  fill_alpha = EffectiveAlpha(word);
  if (fill_alpha != 0) fill_blend.Set(fill_value, fill_alpha);
}

void TRasterizerZKV16::SetPen(TColorIG const& c) { SetPenWord(c.color); }
void TRasterizerZKV16::SetBrush(TColorIG const& c) { SetFillWord(c.color); }

void TRasterizerZKV16::SetAlpha(int alpha) {
  global_alpha = alpha;
  // A stored word that differs from the true one makes the setters recompute.
  uint32_t const p = pen_word;
  // Unsigned addition wraps, so p + 1 differs from p even for 0xFFFFFFFF and the early return in
  // SetPenWord cannot trigger.
  pen_word = p + 1;
  SetPenWord(p);
  uint32_t const f = fill_word;
  fill_word = f + 1;
  SetFillWord(f);
}

// Splits the width around a centre line so that upper_half + lower_half + 1 = w: width 5 gives 2
// and 2, width 4 gives 2 and 1. border_width and dash_shift also depend on the width but are
// computed in SetPenStyle, which has to be called after a change of width.
void TRasterizerZKV16::SetPenWidth(int w) {
  if (w == pen_width) return;
  pen_width = w;
  upper_half = w >> 1;
  lower_half = static_cast<int>((static_cast<int64_t>(w) - 1) >> 1);
  outer_half = w >> 1;
}

// The two wide band styles give three sevenths of the width to the border, so 7 gives 3; other
// styles give an eighth, so 16 gives 2. The result is never below 1.
int TRasterizerZKV16::PenBorderWidth(int w, int style) {
  if (style == kEstiloBandaInteriorAncha || style == kEstiloBandaExteriorAncha)
    return w >= 3 ? static_cast<int>((3 * static_cast<int64_t>(w)) / 7) : 1;
  return w >= 16 ? w >> 3 : 1;
}

// Derives dash, border and half widths from the style and the current pen_width. A negative style
// stops after storing the style and border width, and a style that matches no branch keeps the
// earlier dash bits and halves.
void TRasterizerZKV16::SetPenStyle(int style) {
  bool const same = (style == pen_style);
  pen_style = style;
  border_width = PenBorderWidth(pen_width, style);
  if (style < 0) return;
  if (style <= 5) {
    dash_mask = 7;
    dash_bits = kDashBits[style];
    // Selecting the same style again keeps the counter, so a dash pattern runs on instead of
    // restarting.
    if (!same) dash_counter = 0;
    // The counter has 8 bits: any longer shift reads 0 as well, and one of 32 or more would leave the
    // range of the shift.
    dash_shift = static_cast<uint8_t>(pen_width > 0 ? std::min(Log2Floor(pen_width) + 2, 8) : 1);
    upper_half = pen_width >> 1;
    lower_half = static_cast<int>((static_cast<int64_t>(pen_width) - 1) >> 1);
    border_width = 0;
  } else if (style == kEstiloBandaExterior || style == kEstiloBandaExteriorAncha) {
    upper_half = lower_half = outer_half = pen_width >> 1;
    dash_bits = 0xFF;
  } else if (style == kEstiloBandaInterior || style == kEstiloBandaInteriorAncha) {
    // The inner halves stop short of the outer edge by the border: for kEstiloBandaInterior at
    // width 16 the border is 2, the inner halves 6 and outer_half 8.
    upper_half = lower_half = (pen_width >> 1) - border_width;
    outer_half = pen_width >> 1;
    dash_bits = 0xFF;
  } else if (style == kEstiloSuave) {
    if (profile == nullptr) profile = new TLineProfile();
    // The profile takes pen_value as it is now, so the pen colour has to be set before this style
    // is selected.
    BuildLineProfile(pen_value, TLineProfile::kMaxSteps);
    border_width = 0;
    dash_bits = 0xFF;
  }
}

// Builds a symmetric ramp of blend weights that peaks in the middle. For n = 5, half is 2 and step
// is 85, giving 85, 170, 255, 170, 85.
void TRasterizerZKV16::BuildLineProfile(uint16_t value, int n) {
  if (profile == nullptr) profile = new TLineProfile();
  n = std::clamp(n, 1, TLineProfile::kMaxSteps);
  int const half = n >> 1;
  int const step = 256 / (half + 1);
  // Slot 0 is unused: weights are written from both ends towards the middle, at i + 1 and n - i.
  // With n = 1 the step is 256, which TBlend565::Set holds to 255.
  int weight[TLineProfile::kMaxSteps + 2] = {};
  for (int i = 0; i <= half; ++i) {
    weight[i + 1] = (i + 1) * step;
    weight[n - i] = (i + 1) * step;
  }
  profile->count = n;
  for (int k = 0; k < n; ++k) profile->blend[k].Set(value, weight[k + 1]);
}

// Channels are widened by shifting alone, so a white pixel reads back as 248, 252, 248. A point
// outside the clip reads as TColorIG(0), the same as a black pixel.
TColorIG TRasterizerZKV16::GetPixel(TPointIG const& p) const {
  if (pixels == nullptr || !active_clip->Contains(p)) return TColorIG(0);
  uint16_t const v = Row(p.y)[p.x];
  return TColorIG((v >> 11) << 3, ((v >> 5) & 0x3F) << 2, (v & 0x1F) << 3);
}

void TRasterizerZKV16::SetPixel(TPointIG const& p, uint16_t value) {
  if (pixels == nullptr || !active_clip->Contains(p)) return;
  Pon(Row(p.y)[p.x], value);
}

// Uses a blend of its own rather than span_blend, so FillPolygon can draw edge pixels between
// spans without disturbing the selected span function.
void TRasterizerZKV16::SetPixelAlpha(TPointIG const& p, uint16_t value, int alpha) {
  if (pixels == nullptr || !active_clip->Contains(p)) return;
  TBlend565 b;
  b.Set(value, alpha);
  uint16_t& d = Row(p.y)[p.x];
  d = b.Apply(d);
}

// Applies the blend left in span_blend, so a translucent span selection must come first.
void TRasterizerZKV16::BlendPixel(TPointIG const& p) {
  if (pixels == nullptr || !active_clip->Contains(p)) return;
  uint16_t& d = Row(p.y)[p.x];
  d = span_blend.Apply(d);
}

namespace {

// Solid run: single pixels up to a 4-byte boundary, then two pixels per 32-bit word (four per 64-bit
// store), then the tail.
inline void FillRun(uint16_t* p, int n, uint16_t v) {
  if (n <= 0) return;
  // Single pixels go out until the address is a multiple of 8, as the 64-bit stores below need.
  // From an address ending in 2 with n = 10, that is three pixels, then one store of four, then a
  // tail of three.
  while (n > 0 && (reinterpret_cast<uintptr_t>(p) & 7) != 0) {
    *p++ = v;
    --n;
  }
  // The multiplication copies v into the four 16-bit lanes without carries, as v fits in one lane.
  uint64_t const v4 = 0x0001000100010001ull * v;
  uint64_t* q = reinterpret_cast<uint64_t*>(p);
  int const quads = n >> 2;
  for (int i = 0; i < quads; ++i) q[i] = v4;
  p += static_cast<int64_t>(quads) * 4;
  n &= 3;
  while (n-- > 0) *p++ = v;
}

}  // namespace

void TRasterizerZKV16::Clear(TColorIG const& c) { ClearValue(Color565(c)); }

// Fills the whole buffer, row padding included, without looking at the clip or raster_op;
// FillPolygon therefore compares the clip with the full buffer before calling it.
void TRasterizerZKV16::ClearValue(uint16_t value) {
  if (pixels == nullptr) return;
  size_t const n = static_cast<size_t>(stride) * static_cast<size_t>(height);
  // memset writes single bytes, so it only suits values whose two bytes are equal, such as 0xFFFF.
  if ((value & 0xFF) == (value >> 8)) {
    std::memset(pixels, value & 0xFF, n * sizeof(uint16_t));
  } else {
    std::fill_n(pixels, n, value);
  }
}

// Turns a span that excludes its end x2 into inclusive limits within the clip. Both directions
// work: 3 to 7 covers 3..6, and 7 to 3 covers 4..7. Equal ends give nothing, and on false the
// outputs are left untouched. The 64-bit steps keep x2 - 1 and x2 + 1 from overflowing.
bool TRasterizerZKV16::ClipSpanH(int x1, int x2, int y, int& desde, int& hasta) const {
  TRectIG const& c = *active_clip;
  if (y < c.top || y >= c.bottom) return false;
  int64_t a, b;
  if (x1 <= x2) {
    a = x1;
    b = static_cast<int64_t>(x2) - 1;
  } else {
    a = static_cast<int64_t>(x2) + 1;
    b = x1;
  }
  a = std::max<int64_t>(a, c.left);
  b = std::min<int64_t>(b, static_cast<int64_t>(c.right) - 1);
  if (b - a + 1 <= 0) return false;
  desde = static_cast<int>(a);
  hasta = static_cast<int>(b);
  return true;
}

// The same end-excluding rule as ClipSpanH, for rows of one column; the fixed coordinate comes
// first here and last there.
bool TRasterizerZKV16::ClipSpanV(int x, int y1, int y2, int& desde, int& hasta) const {
  TRectIG const& c = *active_clip;
  if (x < c.left || x >= c.right) return false;
  int64_t a, b;
  if (y1 <= y2) {
    a = y1;
    b = static_cast<int64_t>(y2) - 1;
  } else {
    a = static_cast<int64_t>(y2) + 1;
    b = y1;
  }
  // A start equal to c.bottom passes this test and is caught by b < a after the clamping.
  if (a > c.bottom || b < c.top) return false;
  a = std::max<int64_t>(a, c.top);
  b = std::min<int64_t>(b, static_cast<int64_t>(c.bottom) - 1);
  if (b < a) return false;
  desde = static_cast<int>(a);
  hasta = static_cast<int>(b);
  return true;
}

// Paints columns a to b of row c from the stored span state. FillRun overwrites pixels directly,
// so it is kept for kRopCopia; other raster operations go through Pon pixel by pixel. DashStep is
// called once for each pixel inside the clip, so clipped pixels do not advance the dash.
void TRasterizerZKV16::FillSpanH(TRasterizerZKV16* r, int a, int b, int c) {
  int x0, x1;
  if (r->pixels == nullptr || !r->ClipSpanH(a, b, c, x0, x1)) return;
  uint16_t* row = r->Row(c);
  uint16_t const v = r->span_value;
  if (r->span_solid && r->raster_op == kRopCopia) {
    FillRun(row + x0, x1 - x0 + 1, v);
  } else if (r->span_solid) {
    for (int x = x0; x <= x1; ++x) r->Pon(row[x], v);
  } else if (!r->span_hatched) {
    for (int x = x0; x <= x1; ++x) {
      if (r->DashStep()) r->Pon(row[x], v);
    }
  } else {
    int const pat = r->pattern_index;
    if (pat > 7) {
      for (int x = x0; x <= x1; ++x) r->Pon(row[x], v);
      return;
    }
    // Mirrored about the brush origin: |origin - coordinate| mod 8.
    int64_t const dy = std::llabs(static_cast<int64_t>(r->brush_org_y) - c);
    uint8_t const bits = kHatch[pat][dy & 7];
    for (int x = x0; x <= x1; ++x) {
      // With the origin at 10, columns 7 and 13 both test bit 3.
      int64_t const dx = std::llabs(static_cast<int64_t>(r->brush_org_x) - x);
      if (((bits >> (dx & 7)) & 1) == 0) r->Pon(row[x], v);
    }
  }
}

// Here a is the column and b and c are the row ends, unlike the horizontal functions; moving down
// one row adds stride, not width.
void TRasterizerZKV16::FillSpanV(TRasterizerZKV16* r, int a, int b, int c) {
  int y0, y1;
  if (r->pixels == nullptr || !r->ClipSpanV(a, b, c, y0, y1)) return;
  uint16_t* p = r->Row(y0) + a;
  uint16_t const v = r->span_value;
  int const s = r->stride;
  if (r->span_solid) {
    for (int y = y0; y <= y1; ++y, p += s) r->Pon(*p, v);
  } else {
    for (int y = y0; y <= y1; ++y, p += s) {
      if (r->DashStep()) r->Pon(*p, v);
    }
  }
}

// Reads neither the hatch nor raster_op: a translucent span blends every visible pixel.
void TRasterizerZKV16::BlendSpanH(TRasterizerZKV16* r, int a, int b, int c) {
  int x0, x1;
  if (r->pixels == nullptr || !r->ClipSpanH(a, b, c, x0, x1)) return;
  uint16_t* row = r->Row(c);
  TBlend565 const bl = r->span_blend;
  for (int x = x0; x <= x1; ++x) row[x] = bl.Apply(row[x]);
}

void TRasterizerZKV16::BlendSpanV(TRasterizerZKV16* r, int a, int b, int c) {
  int y0, y1;
  if (r->pixels == nullptr || !r->ClipSpanV(a, b, c, y0, y1)) return;
  uint16_t* p = r->Row(y0) + a;
  TBlend565 const bl = r->span_blend;
  for (int y = y0; y <= y1; ++y, p += r->stride) *p = bl.Apply(*p);
}

namespace {

// Stretches the profile over n pixels, handing each its blend index.
template <class F>
void RecorrePerfil(TLineProfile const& perfil, int n, F&& aplica) {
  // Fixed point with 256 per pixel: each entry earns step units and each pixel spends 256. With 10
  // pixels and 5 entries the step is 512, so an entry serves two pixels; with 3 pixels the step is
  // 153 and entries 0, 1 and 3 are used. Callers make sure count is at least 1, as it is the
  // divisor.
  int const step = (n * 256) / perfil.count;
  int acc = step;
  int index = 0;
  for (int i = 0; i < n; ++i) {
    // A step of 0 would never raise acc, so the step > 0 test keeps the loop from running forever.
    while (acc < 1 && step > 0) {
      acc += step;
      ++index;
    }
    aplica(i, perfil.blend[std::min(index, perfil.count - 1)]);
    acc -= 256;
  }
}

}  // namespace

// Fits the profile to the pixels left after clipping, so its first entry falls on the first
// visible pixel.
void TRasterizerZKV16::ProfileSpanH(TRasterizerZKV16* r, int a, int b, int c) {
  int x0, x1;
  if (r->pixels == nullptr || r->profile == nullptr || r->profile->count < 1 || !r->ClipSpanH(a, b, c, x0, x1)) return;
  uint16_t* row = r->Row(c) + x0;
  RecorrePerfil(*r->profile, x1 - x0 + 1, [row](int i, TBlend565 const& bl) { row[i] = bl.Apply(row[i]); });
}

void TRasterizerZKV16::ProfileSpanV(TRasterizerZKV16* r, int a, int b, int c) {
  int y0, y1;
  if (r->pixels == nullptr || r->profile == nullptr || r->profile->count < 1 || !r->ClipSpanV(a, b, c, y0, y1)) return;
  uint16_t* col = r->Row(y0) + a;
  int const s = r->stride;
  RecorrePerfil(*r->profile, y1 - y0 + 1, [col, s](int i, TBlend565 const& bl) {
    uint16_t& d = col[static_cast<int64_t>(i) * s];
    d = bl.Apply(d);
  });
}

// Stands in for a span that paints nothing, so callers can use the result of SelectSpan without a
// null test.
void TRasterizerZKV16::NullSpan(TRasterizerZKV16*, int, int, int) {}

// Stores the span state and picks the function. Alpha 0 or 255 and above means opaque. For a pen,
// style 5 draws nothing, 0 or above 6 is solid and the rest are dashed; for a brush, pattern 0
// draws nothing, 1 or above 7 is solid and the rest are hatched.
TRasterizerZKV16::SpanFn TRasterizerZKV16::SelectSpan(bool horizontal, uint16_t value, int alpha,
                                                      TBlend565 const* blend, bool hatched, int style) {
  span_value = value;
  if (alpha >= 255) alpha = 0;
  if (alpha != 0 && blend != nullptr) span_blend = *blend;
  if (alpha == 0) {
    span_solid = 0;
    if (!hatched) {
      if (style == 5) return NullSpan;
      if (style == 0 || style > 6) span_solid = 1;
    } else {
      if (pattern_index == 0) return NullSpan;
      if (pattern_index == 1 || pattern_index > 7) span_solid = 1;
    }
  }
  span_hatched = hatched ? 1 : 0;
  // Tested before alpha, so the soft pen style uses the profile's own blends for opaque and
  // translucent calls alike.
  if (pen_style == kEstiloSuave) return horizontal ? ProfileSpanH : ProfileSpanV;
  if (alpha == 0) return horizontal ? FillSpanH : FillSpanV;
  return horizontal ? BlendSpanH : BlendSpanV;
}

// Alpha is a reference so that the caller sees the adjusted value: 127 comes back as 128, and
// FillPolygon scales its edge coverage with the same alpha as its spans.
TRasterizerZKV16::SpanFn TRasterizerZKV16::SelectSpanAlpha(bool horizontal, uint16_t value, int& alpha, bool hatched,
                                                           int style) {
  if (alpha > 0 && alpha < 255) {
    if (alpha >= 126 && alpha <= 130) alpha = 128;
    span_blend.Set(value, alpha);
  }
  return SelectSpan(horizontal, value, alpha, &span_blend, hatched, style);
}

// Paints nothing at this level; TRasterizerZKV16s has the version that draws.
void TRasterizerZKV16::FillRect(TRectIG const&) {}

namespace {

// The rows and columns of r inside the clip, or false when none.
bool Visible(TRectIG const& r, TRectIG const& clip, TRectIG& out) {
  out = TRectIG(std::max(r.left, clip.left), std::max(r.top, clip.top), std::min(r.right, clip.right),
                std::min(r.bottom, clip.bottom));
  return out.left < out.right && out.top < out.bottom;
}

}  // namespace

// Fills opaquely with fill_value, without using fill_alpha. The brush origin is not set here, so a
// hatch stays aligned to the origin last stored, for example by FillPolygon.
void TRasterizerZKV16s::FillRect(TRectIG const& r) {
  TRectIG v;
  if (pixels == nullptr || !Visible(r, *active_clip, v)) return;
  SpanFn const span = SelectSpan(true, fill_value, 0, nullptr, true, 0);
  for (int y = v.top; y < v.bottom; ++y) span(this, v.left, v.right, y);
}

void TRasterizerZKV16::RectangleA(TRectIG const& r, int alpha) {
  TRectIG v;
  if (pixels == nullptr || !Visible(r, *active_clip, v)) return;
  SpanFn const span = SelectSpanAlpha(true, fill_value, alpha, true, 0);
  for (int y = v.top; y < v.bottom; ++y) span(this, v.left, v.right, y);
}

// Spreads the colours over the visible rows, so clipping changes the steps. Row i gets c1 plus i /
// rows of the difference, and c2 itself is not reached: red from 0 to 200 over 4 rows gives 0, 50,
// 100, 150.
void TRasterizerZKV16::RectangleGradient(TRectIG const& r, int, TColorIG const& c1, TColorIG const& c2) {
  TRectIG v;
  if (pixels == nullptr || !Visible(r, *active_clip, v)) return;
  int const rows = v.bottom - v.top;
  float red = static_cast<float>(c1.Red());
  float green = static_cast<float>(c1.Green());
  float blue = static_cast<float>(c1.Blue());
  float const k = 1.0f / static_cast<float>(rows);
  float const dr = (static_cast<float>(c2.Red()) - red) * k;
  float const dg = (static_cast<float>(c2.Green()) - green) * k;
  float const db = (static_cast<float>(c2.Blue()) - blue) * k;
  uint16_t value = Color565(c1);
  SpanFn const span = SelectSpan(true, value, 0, nullptr, true, 0);
  for (int y = v.top; y < v.bottom; ++y) {
    // The selected function reads span_value on each call, so the colour can change per row
    // without selecting again.
    span_value = value;
    span(this, v.left, v.right, y);
    red += dr;
    green += dg;
    blue += db;
    value = Color565(TColorIG(static_cast<int>(red), static_cast<int>(green), static_cast<int>(blue)));
  }
}

TRasterizerZKV16s::TRasterizerZKV16s() {
  // Loads the solid dash pattern and the shift of the initial width.
  pen_style = -1;
  // Coming from -1, style 0 counts as a change, so the full dash setup runs.
  SetPenStyle(0);
  dash_counter = 0;
  // While trim_acc is 0, FillPolygon neither trims its spans nor adds trim_step, so a trim needs a
  // nonzero starting value.
  trim_acc = 0;
  trim_step = 0;
}
