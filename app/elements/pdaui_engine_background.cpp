/*
 * Turns a skin's background text into a record of kind, colour or image, and numbers, stores that
 * record in compiled pages, and paints it into a rectangle. Parse or Read fills the record; Draw
 * then switches on the kind and sends the image kinds through one range-checked blit. Images are
 * borrowed pointers: Parse looks them up at once, while Read leaves the pointer null, so image
 * kinds paint nothing until the caller has set it. The scale and the transparent colour are read
 * from the global skin settings at each draw, not kept in the record.
 */
#include "app/elements/pdaui_engine_background.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "app/elements/pdaui_engine_border.h"
#include "app/uiengine/pdaui_engine_resources.h"
#include "app/uiengine/pdaui_engine_skin_settings.h"
#include "engine/base/fichero_zkv.h"
#include "engine/graphics/idc.h"
#include "engine/graphics/images/dib_ig.h"

namespace {

float Scale() { return g_PDAUIEngineSkinSettings != nullptr ? g_PDAUIEngineSkinSettings->scale : 1.0f; }

// The key colour handed to the image blits; magenta serves when no skin settings are loaded.
TColorIG Transparent() {
  return g_PDAUIEngineSkinSettings != nullptr ? g_PDAUIEngineSkinSettings->transparentColor : TColoresIG::F_Magenta();
}

// The words between the first "(" and the first ")" split at single spaces, at most `maximum` of them
// (the last keeps the rest); none without a ")".
std::vector<std::string> Numbers(std::string const& text, size_t maximum) {
  std::vector<std::string> words;
  size_t const close = text.find(')');
  if (close == std::string::npos) return words;
  size_t const open = text.find('(');
  // A "(" that is absent or stands behind the ")" makes start equal close, so the inner text is
  // empty and the result is one empty word, not an empty list.
  size_t const start = open == std::string::npos || open > close ? close : open + 1;
  std::string const inner = text.substr(start, close - start);
  words.emplace_back();
  for (char c : inner) {
    // Once the maximum is reached, further spaces join the last word: "(1 2 3 4 5 6)" with a
    // maximum of 5 ends in "5 6", which atoi reads as 5. Two spaces in a row make an empty word,
    // so "(1  2 3 4)" counts five.
    if (c == ' ' && words.size() < maximum) {
      words.emplace_back();
    } else {
      words.back() += c;
    }
  }
  return words;
}

// A text without the character comes back whole, which is how "-name" without parentheses yields
// its name.
std::string Before(std::string const& text, char c) {
  size_t const i = text.find(c);
  return i == std::string::npos ? text : text.substr(0, i);
}

// A word that starts with no number gives 0; the caller is not told.
int Int(std::string const& word) { return std::atoi(word.c_str()); }

}  // namespace

TPDAUIEngineBackground::TPDAUIEngineBackground()
    : kind(kNone),
      colour(255, 255, 255),
      image(nullptr),
      alpha(255),
      rectX(0),
      rectY(0),
      rectWidth(0),
      rectHeight(0),
      capSize(0) {}

TPDAUIEngineBackground::~TPDAUIEngineBackground() = default;

// Picks the kind from the first character, then from "=" and "(" further on, so the order of the
// tests is the grammar. Fields a form does not set keep their earlier values, which lets one state
// start as a copy of another and override part of it. For example "btn.bmp(0 0 32 16)" reaches the
// last branch and becomes kImagePart with the rectangle 0, 0, 32, 16.
void TPDAUIEngineBackground::Parse(char const* text, TPDAUIEngineResources* resources) {
  if (text == nullptr || text[0] == 0) return;
  std::string const t = text;
  // The name is kept even when the lookup finds nothing, so Write can still store it.
  auto lookUp = [&](std::string const& name) {
    imageName = name.c_str();
    image = resources != nullptr ? resources->GetImage(name.c_str()) : nullptr;
  };
  auto wholeImage = [&] {
    rectX = 0;
    rectY = 0;
    rectWidth = image != nullptr ? image->Width() : 0;
    rectHeight = image != nullptr ? image->AHeight() : 0;
  };
  // Indexes four words without a test; each caller checks the count first.
  auto fourNumbers = [&](std::vector<std::string> const& n) {
    rectX = Int(n[0]);
    rectY = Int(n[1]);
    rectWidth = Int(n[2]);
    rectHeight = Int(n[3]);
  };
  // Only the kind changes: image and numbers from before stay in the record, and Draw does not
  // reach them.
  if (t == "None") {
    kind = kNone;
    return;
  }
  if (t[0] == '#') {
    kind = kColour;
    colour.DecodeFromString(text, &alpha);
    return;
  }
  // The position in this list plus kTiled is the kind, so the order must match the enum from
  // kTiled to kExtended: "$" stands at 2 and gives kCentred. strchr would also find the
  // terminating zero, which the return for an empty text rules out.
  static char const kPrefixes[] = "!%$?\\";
  if (char const* p = std::strchr(kPrefixes, t[0])) {
    kind = kTiled + static_cast<int>(p - kPrefixes);
    lookUp(t.substr(1));
    return;
  }
  if (t[0] == '-') {
    kind = kBar;
    lookUp(Before(t.substr(1), '('));
    // Without parentheses the whole image is the bar and the cap is 16 pixels; with four numbers
    // the cap is 8, and a fifth number sets it.
    if (t.find(')') == std::string::npos) {
      wholeImage();
      capSize = 16;
      return;
    }
    std::vector<std::string> const n = Numbers(t, 5);
    // Fewer than four numbers leave rectangle and cap as they were.
    if (n.size() >= 4) {
      fourNumbers(n);
      capSize = n.size() >= 5 ? Int(n[4]) : 8;
    }
    return;
  }
  if (t.find('=') != std::string::npos) {
    kind = kFrame;
    std::string const name = Before(t.substr(1), '(');
    imageName = name.c_str();
    // The image inherited from a copied state is dropped first, so a frame text without a name
    // does not draw the old picture.
    image = nullptr;
    if (!name.empty()) lookUp(name);
    if (image == nullptr) return;
    // When a frame is drawn only rectWidth and rectHeight count: they are the corner size, 16 by
    // 16 unless the text gives its own.
    if (t.find(')') == std::string::npos) {
      rectX = 0;
      rectY = 0;
      rectWidth = 16;
      rectHeight = 16;
      return;
    }
    std::vector<std::string> const n = Numbers(t, SIZE_MAX);
    if (n.size() == 4) fourNumbers(n);
    return;
  }
  if (t.find('(') == std::string::npos) {
    kind = kImage;
    lookUp(t);
    // Without an image the old rectangle stays; this kind is drawn from the image's own size and
    // does not use it.
    if (image != nullptr) wholeImage();
    return;
  }
  kind = kImagePart;
  lookUp(Before(t, '('));
  std::vector<std::string> const n = Numbers(t, SIZE_MAX);
  if (n.size() == 4) fourNumbers(n);
}

// Checks the remaining bytes twice, for the fixed head and then for what the name's length adds,
// and reads into locals, so the members change only once the whole record is in.
bool TPDAUIEngineBackground::Read(TFicheroZKV& stream) {
  // kind, colour, the name's length; then the name and its zero; then alpha and five numbers.
  if (stream.FileSize64() - stream.PosActual64() < 1 + 4 + 2) return false;
  unsigned char k = 0, a = 0;
  unsigned int c = 0;
  unsigned short length = 0;
  stream >> k >> c >> length;
  // For a name of 10 characters the rest takes 10 + 1 + 1 + 20 = 32 bytes: the name, its zero,
  // alpha and five 4-byte numbers.
  if (stream.FileSize64() - stream.PosActual64() < static_cast<int64_t>(length) + 1 + 1 + 5 * 4) return false;
  // One byte more than the name, because the stored zero is read with it and then cut off by the
  // resize.
  std::string name(static_cast<size_t>(length) + 1, '\0');
  if (!stream.LeeBytes(&name[0], length + 1)) return false;
  name.resize(length);
  int numbers[5] = {0, 0, 0, 0, 0};
  stream >> a;
  for (int& n : numbers) stream >> n;
  kind = k;
  colour = TColorIG(static_cast<int>(c));
  imageName = name.c_str();
  // A pointer kept from before would belong to the old name.
  image = nullptr;
  alpha = a;
  rectX = numbers[0];
  rectY = numbers[1];
  rectWidth = numbers[2];
  rectHeight = numbers[3];
  capSize = numbers[4];
  return true;
}

// The casts fix the stored widths of kind, colour and alpha and have to match the types Read takes
// them into.
void TPDAUIEngineBackground::Write(TFicheroZKV& stream) const {
  std::string name = imageName.c_str();
  // The search goes on behind each replacement: "a.bmp" matches at 1, becomes "a.qbmp", and the
  // next search starts at 6. A name already holding ".qbmp" has no match there and stays.
  for (size_t i = name.find(".bmp"); i != std::string::npos; i = name.find(".bmp", i + 5)) name.replace(i, 4, ".qbmp");
  stream << static_cast<unsigned char>(kind) << static_cast<unsigned int>(colour.color) << name.c_str()
         << static_cast<unsigned char>(alpha) << rectX << rectY << rectWidth << rectHeight << capSize;
}

void TPDAUIEngineBackground::FitInsideBorder(TRectIG& r, TPDAUIEngineBorder const& border) {
  int const w = border.width;
  if (border.style == TPDAUIEngineBorder::kNone && w == 0) return;
  // Widths 1 and 2 give an inset of 1, 3 and 4 give 2, 5 gives 3 and 6 gives 4; other widths give
  // 0.
  int const d = w == 1 || w == 2 ? 1 : (w == 3 || w == 4 ? 2 : (w == 5 ? 3 : (w == 6 ? 4 : 0)));
  // In 64 bits: a rectangle at the ends of the int range (coordinates saturated on the way) stays there.
  int64_t left = r.left, top = r.top, right = r.right, bottom = r.bottom;
  switch (border.style) {
    case TPDAUIEngineBorder::kTop:
      top += w;
      break;
    case TPDAUIEngineBorder::kLeftRightTop:
      top += d;
      break;
    case TPDAUIEngineBorder::kBottom:
      bottom -= d;
      break;
    case TPDAUIEngineBorder::kLeft:
      left += d;
      break;
    case TPDAUIEngineBorder::kRight:
      right -= d;
      break;
    case TPDAUIEngineBorder::kLeftBottom:
      left += d;
      bottom -= d;
      break;
    case TPDAUIEngineBorder::kLeftTop:
      break;
    // Styles without a case of their own, the closed outlines among them, give way on all four
    // sides.
    default:
      left += d;
      top += d;
      right -= d;
      bottom -= d;
      break;
  }
  auto const clamp = [](int64_t v) { return static_cast<int>(std::clamp<int64_t>(v, INT_MIN, INT_MAX)); };
  r = TRectIG(clamp(left), clamp(top), clamp(right), clamp(bottom));
}

void TPDAUIEngineBackground::Draw(IDC& dc, TRectIG const& r) const {
  if (r.right <= r.left || r.bottom <= r.top || kind <= kNone || kind >= kNumKinds) return;
  if (kind == kColour) {
    dc.SetBrush(colour, 0);
    // The pen takes the fill's colour so that the outline does not stand out from it.
    dc.SetPen(colour, 1, 0);
    if (alpha == 255) {
      dc.Rectangle(r);
    } else {
      dc.RectangleA(r, alpha);
    }
    return;
  }
  if (image == nullptr) return;
  // The numbers come from skins and compiled pages: every rectangle is worked out in 64 bits and one
  // that leaves the range of a coordinate is not drawn.
  using I = int64_t;
  I const left = r.left, top = r.top, right = r.right, bottom = r.bottom;
  I const rw = right - left;
  I const rh = bottom - top;
  I const W = image->Width();
  I const H = image->AHeight();
  // A frame reference can name an image of no pixels; tiling it would step by nothing for ever.
  if (W <= 0 || H <= 0) return;
  TColorIG const key = Transparent();
  auto fits = [](I v) { return v >= INT32_MIN && v <= INT32_MAX; };
  // Takes destination and then source as left, top, right and bottom edges. Empty parts are
  // dropped silently, which the cases below rely on: a frame with zero corners hands over empty
  // strips.
  auto blit = [&](I dl, I dt, I dr, I db, I sl, I st, I sr, I sb) {
    if (dr <= dl || db <= dt || sr <= sl || sb <= st) return;
    for (I v : {dl, dt, dr, db, sl, st, sr, sb}) {
      if (!fits(v)) return;
    }
    dc.StretchDIBits_Transparent(TRectIG(static_cast<int>(dl), static_cast<int>(dt), static_cast<int>(dr),
                                         static_cast<int>(db)),
                                 TRectIG(static_cast<int>(sl), static_cast<int>(st), static_cast<int>(sr),
                                         static_cast<int>(sb)),
                                 *image, &key);
  };
  // A float product converted toward zero, held within what the checks above refuse.
  auto truncated = [](double v) { return static_cast<I>(std::clamp(v, -1e15, 1e15)); };
  float const s = Scale();
  switch (kind) {
    case kImage:
      blit(left, top, right, bottom, 0, 0, W, H);
      break;
    case kImagePart:
      blit(left, top, right, bottom, rectX, rectY, I{rectX} + rectWidth, I{rectY} + rectHeight);
      break;
    // The corners keep their size, the edges stretch along one axis and the middle along both.
    // With 16-pixel corners, a 48-pixel image and a rectangle from 0 to 100, the top edge covers
    // 16 to 84 and comes from source columns 16 to 32.
    case kFrame: {
      I cw = rectWidth;
      I ch = rectHeight;
      // Two default corners of 16 and one pixel between them need 33 pixels; an image smaller than
      // that in either direction gets corners of 10, whatever the record says.
      if (W < 33 || H < 33) cw = ch = 10;
      // Opposite corners must not meet: in a rectangle 20 pixels high, corners of 16 shrink to 20
      // / 2 - 1 = 9.
      if (rh / 2 < ch) ch = rh / 2 - 1;
      if (rw / 2 < cw) cw = rw / 2 - 1;
      // A rectangle of one or two pixels would give negative corners.
      cw = std::max<I>(cw, 0);
      ch = std::max<I>(ch, 0);
      blit(left + cw, top, right - cw, top + ch, cw, 0, W - cw, ch);
      blit(left + cw, bottom - ch, right - cw, bottom, cw, H - ch, W - cw, H);
      blit(left, top + ch, left + cw, bottom - ch - 1, 0, ch, cw, H - ch);
      blit(right - cw, top + ch, right, bottom - ch, W - cw, ch, W, H - ch);
      blit(left, top, left + cw, top + ch, 0, 0, cw, ch);
      blit(right - cw, top, right, top + ch, W - cw, 0, W, ch);
      blit(left, bottom - ch - 1, left + cw, bottom, 0, H - ch, cw, H);
      blit(right - cw, bottom - ch, right, bottom, W - cw, H - ch, W, H);
      blit(left + cw, top + ch, right - cw, bottom - ch, cw, ch, W - cw, H - ch);
      break;
    }
    case kBar: {
      I const x = rectX, y = rectY, w = rectWidth, h = rectHeight, c = capSize;
      // The bar's height is its source height times the scale, not the rectangle's: 20 rows at
      // scale 1.5 from top 100 end at 130.
      I const barBottom = truncated(static_cast<double>(static_cast<float>(h) * s + static_cast<float>(top)));
      I const leftEnd = truncated(static_cast<double>(static_cast<float>(w - c) * s + static_cast<float>(left)));
      blit(left, top, leftEnd, barBottom, x, y, x + w - c, y + h);
      // The stretched middle fills what is left between the scaled left part and the cap; a
      // rectangle too narrow for it goes without.
      if (right - c > leftEnd) blit(leftEnd, top, right - c, barBottom, w - 2 * c, y, w - c, y + h);
      blit(right - c, top, right, barBottom, w - c, y, w, y + h);
      break;
    }
    case kTiled:
      // An image at least as wide as the rectangle and taller needs one blit of its top-left part
      // and no clipping.
      if (W >= rw && H > rh) {
        blit(left, top, right, bottom, 0, 0, rw, rh);
        break;
      }
      // Tiles run past the right and bottom edges and are cut by this clip; it has to be ended
      // after the loops, or later drawing would stay cut as well.
      dc.SelectClipRect(r);
      if (W < rw) {
        // A 30-pixel image over 0 to 100 gives columns at 0, 30, 60, 90 and 120; the clip hides
        // the last.
        for (I px = left; px < right + W; px += W) {
          for (I py = top; py < bottom + H; py += H) blit(px, py, px + W, py + H, 0, 0, W, H);
        }
      } else {
        // The image covers the width here, so one column of tiles using its first rw columns is
        // enough.
        for (I py = top; py < bottom + H; py += H) blit(left, py, right, py + H, 0, 0, rw, H);
      }
      dc.Fin_SelectClipRgn();
      break;
    case kNatural:
      blit(left, top, left + W, top + H, 0, 0, W, H);
      break;
    case kCentred: {
      // An image larger than the rectangle hangs over on both sides: width 50 in 30 gives dx =
      // -10.
      I const dx = (rw - W) / 2;
      I const dy = (rh - H) / 2;
      blit(left + dx, top + dy, left + dx + W, top + dy + H, 0, 0, W, H);
      break;
    }
    case kScaled: {
      I const scaledRight = truncated(static_cast<double>(static_cast<float>(W) * s + static_cast<float>(left)));
      I scaledTop = truncated(static_cast<double>(static_cast<float>(bottom) - static_cast<float>(H) * s));
      I sourceTop = 0;
      // A picture taller than the rectangle loses its top rows: with top 100, scaledTop 60 and
      // scale 2, 40 / 2 = 20 source rows are skipped.
      if (scaledTop < top) {
        sourceTop = truncated(static_cast<double>(static_cast<float>(top - scaledTop) / s));
        scaledTop = top;
      }
      blit(left, scaledTop, scaledRight, bottom, 0, sourceTop, W, H);
      break;
    }
    case kExtended: {
      // In a rectangle smaller than the image the destination ends early while the source stays
      // whole, so the image is squeezed, not cut.
      I const endX = std::min(left + W, right);
      I const endY = std::min(top + H, bottom);
      blit(left, top, endX, endY, 0, 0, W, H);
      if (endX < right) blit(left + W, top, right, endY, W - 1, 0, W, H);
      if (endY < bottom) blit(left, top + H, left + W, bottom, 0, H - 1, W, H);
      if (endX < right && endY < bottom) blit(left + W, top + H, right, bottom, W - 1, H - 1, W, H);
      break;
    }
    default:
      break;
  }
}
