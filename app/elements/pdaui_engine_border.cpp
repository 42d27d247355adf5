/*
 * Parses border texts from skins, stores them as fixed-size records in compiled pages, tells how
 * much room each side takes and draws the lines. Parse and Read multiply width and radius by the
 * skin scale and Write divides by it, so the members hold scaled pixels in between. The side
 * widths come from a table indexed by style, which must stay in step with the style words and the
 * cases in Draw. A stream may bring in any byte as style, so the getters and Draw check its range
 * before using it.
 */
#include "app/elements/pdaui_engine_border.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "app/uiengine/pdaui_engine_skin_settings.h"
#include "engine/base/fichero_zkv.h"
#include "engine/graphics/idc.h"

namespace {

float Scale() { return g_PDAUIEngineSkinSettings != nullptr ? g_PDAUIEngineSkinSettings->scale : 1.0f; }

// A stored size times the skin's scale, toward zero; a product no int holds becomes the nearest int
// (the scale comes from the skin, any number).
int Scaled(float value, float scale) {
  // Formed in double, which holds INT_MAX exactly; a float bound would round up to a value no int
  // has.
  double const v = static_cast<double>(value) * static_cast<double>(scale);
  // Only a NaN differs from itself; clamp would let it through, and its conversion to int is
  // undefined.
  if (!(v == v)) return 0;
  return static_cast<int>(std::clamp(v, static_cast<double>(INT_MIN), static_cast<double>(INT_MAX)));
}

// Split at every single space: two spaces in a row make an empty word, as skins have always read.
std::vector<std::string> Words(char const* text) {
  // Starts with one empty word, so an empty text gives one word and not none.
  std::vector<std::string> words(1);
  for (char const* p = text; *p != 0; ++p) {
    // "Solid 1  #000000" gives four words, the third of them empty, and Parse then takes its
    // colour from that empty word.
    if (*p == ' ') {
      words.emplace_back();
    } else {
      words.back() += *p;
    }
  }
  return words;
}

}  // namespace

// Indexed by Style: Parse takes the position of the matching word as the style, so words and enum
// share one order.
char const* const TPDAUIEngineBorder::kStyleWords[kNumStyles] = {
    "None",  "Solid",  "Round",           "Outset",       "Dotted",      "Groove",     "Top",     "Left",
    "Right", "Bottom", "LeftRightBottom", "LeftRightTop", "RightBottom", "LeftBottom", "LeftTop",
};

TPDAUIEngineBorder::TPDAUIEngineBorder() : width(0), style(kNone), colour(0, 0, 0), colour2(0), alpha(255), radius(4) {}

void TPDAUIEngineBorder::Parse(char const* text) {
  if (text == nullptr || text[0] == 0) return;
  if (std::strcmp(text, "None") == 0) {
    style = kNone;
    // The other members keep their values, width included; the side getters still answer 0 for
    // this style.
    return;
  }
  std::vector<std::string> const w = Words(text);
  // A partial text such as "Solid 2" leaves even the style alone.
  if (w.size() < 3) return;
  float const scale = Scale();
  // Set first, so it stays when no word of the table matches; the comparison is exact, capitals
  // included.
  style = kSolid;
  for (int s = 0; s < kNumStyles; ++s) {
    if (w[0] == kStyleWords[s]) style = s;
  }
  // For Round the fourth word is the radius: "Round 1 #808080 6" at scale 1.5 gives width 1 (from
  // 1.5) and radius 9.
  if (style == kRound && w.size() >= 4) radius = Scaled(static_cast<float>(std::atoi(w[3].c_str())), scale);
  width = Scaled(static_cast<float>(std::atoi(w[1].c_str())), scale);
  colour.DecodeFromString(w[2].c_str(), &alpha);
  if (w.size() >= 4) {
    colour2.DecodeFromString(w[3].c_str(), &alpha);
  } else {
    // Without a fourth word the second colour is the negative of the first, so Outset and Groove
    // still get a second tone.
    colour2 = colour.Negative();
  }
}

bool TPDAUIEngineBorder::Read(TFicheroZKV& stream) {
  // The record is 1 + 1 + 4 + 4 + 1 + 1 = 12 bytes, so this one check covers all the fields read
  // below.
  if (stream.FileSize64() - stream.PosActual64() < kRecordBytes) return false;
  unsigned char w = 0, s = 0, a = 0, r = 0;
  unsigned int c = 0, c2 = 0;
  stream >> w >> s >> c >> c2 >> a >> r;
  float const scale = Scale();
  width = Scaled(static_cast<float>(w), scale);
  // Taken as stored; a number outside the enum takes no room and draws nothing.
  style = s;
  colour = TColorIG(static_cast<int>(c));
  colour2 = TColorIG(static_cast<int>(c2));
  alpha = a;
  radius = Scaled(static_cast<float>(r), scale);
  return true;
}

// The field order and byte widths mirror Read. A width of 3 at scale 1.5 is stored as 2 and comes
// back as 3.
void TPDAUIEngineBorder::Write(TFicheroZKV& stream) const {
  float const scale = Scale();
  // Above 255 at scale 1 a width or radius does not survive the byte; stored pages rely on the layout.
  stream << static_cast<unsigned char>(static_cast<int>(static_cast<float>(width) / scale))
         << static_cast<unsigned char>(style) << static_cast<unsigned int>(colour.color)
         << static_cast<unsigned int>(colour2.color) << static_cast<unsigned char>(alpha)
         << static_cast<unsigned char>(static_cast<int>(static_cast<float>(radius) / scale));
}

// The sides each style draws, in the order top, bottom, left, right.
bool const kSides[TPDAUIEngineBorder::kNumStyles][4] = {
    {false, false, false, false}, {true, true, true, true},    {true, true, true, true},    {true, true, true, true},
    {true, true, true, true},     {true, true, true, true},    {true, false, false, false}, {false, false, true, false},
    {false, false, false, true},  {false, true, false, false}, {false, true, true, true},   {true, false, true, true},
    {false, true, false, true},   {false, true, true, false},  {true, false, true, false},
};

// The range test has to come first because it guards the table index.
int TPDAUIEngineBorder::GetTopWidth() const { return style >= 0 && style < kNumStyles && kSides[style][0] ? width : 0; }

int TPDAUIEngineBorder::GetBottomWidth() const {
  return style >= 0 && style < kNumStyles && kSides[style][1] ? width : 0;
}

int TPDAUIEngineBorder::GetLeftWidth() const {
  return style >= 0 && style < kNumStyles && kSides[style][2] ? width : 0;
}

int TPDAUIEngineBorder::GetRightWidth() const {
  return style >= 0 && style < kNumStyles && kSides[style][3] ? width : 0;
}

void TPDAUIEngineBorder::Draw(IDC& dc, TRectIG const& r) const {
  if (style <= kNone || style >= kNumStyles || width <= 0) return;
  int const w = width;
  // The passes step inward from every edge: a rectangle or radius so near the ends of the int range that
  // a pass would leave it (elements of a stream may lie anywhere) is not drawn.
  int64_t const reach = int64_t{w} + 1;
  if (r.left + reach > INT_MAX || r.top + reach > INT_MAX || r.right - reach < INT_MIN || r.bottom - reach < INT_MIN ||
      radius - reach < INT_MIN) {
    return;
  }
  // Dotted draws a single hatched outline whatever the width, so it leaves before the passes.
  if (style == kDotted) {
    dc.SetBrush(colour, 0);
    dc.SetPen(colour, 1, 0);
    dc.SetHatchBrush(colour, 2);
    dc.Rectangle_Vacio(r);
    return;
  }
  // Round's pen is 2 pixels wide while the passes step by one, so neighbouring outlines overlap.
  // Outset and Groove choose their own pens in each pass.
  dc.SetPen(colour, style == kRound ? 2 : 1, 0);
  for (int i = 0; i < w; ++i) {
    // The vertical sides are shared by several styles. The right one starts at r.right - 1, the
    // last column inside the rectangle.
    auto left = [&] { dc.Line(r.left + i, r.top, r.left + i, r.bottom); };
    auto right = [&] { dc.Line(r.right - i - 1, r.top, r.right - i - 1, r.bottom); };
    switch (style) {
      case kSolid:
        dc.Rectangle_Vacio(TRectIG(r.left + i, r.top + i, r.right - 1 - i, r.bottom - 1 - i));
        break;
      case kRound:
        // The radius shrinks with each pass, so the arcs keep a common centre.
        dc.Rectangle_Arrodonit_Vacio(TRectIG(r.left + i, r.top + i, r.right - i, r.bottom - i), radius - i);
        break;
      case kOutset:
        // Left and top take the first colour, right and bottom the second, which makes the raised
        // look; the pen changes twice in each pass.
        dc.SetPen(colour, 1, 0);
        dc.Line(r.left + i, r.bottom - i - 1, r.left + i, r.top + i);
        dc.Line(r.left + i, r.top + i, r.right - i - 1, r.top + i);
        dc.SetPen(colour2, 1, 0);
        dc.Line(r.right - i - 1, r.top + i, r.right - i - 1, r.bottom - i - 1);
        dc.Line(r.left + i, r.bottom - i - 1, r.right - i, r.bottom - i - 1);
        break;
      case kGroove:
        // At width 4 passes 0 and 1 use the first colour and 2 and 3 the second. Width 1 gives 1 /
        // 2 = 0, so its single pass uses the second.
        dc.SetPen(i < w / 2 ? colour : colour2, 1, 0);
        dc.Rectangle_Vacio(TRectIG(r.left + i, r.top + i, r.right - 1 - i, r.bottom - 1 - i));
        break;
      case kTop:
        dc.Line(r.left, r.top + i, r.right, r.top + i);
        break;
      case kLeft:
        left();
        break;
      case kRight:
        right();
        break;
      case kBottom:
        dc.Line(r.left, r.bottom - i, r.right, r.bottom - i);
        break;
      case kLeftRightBottom:
        left();
        right();
        dc.Line(r.left, r.bottom - i, r.right, r.bottom - i);
        break;
      case kLeftRightTop:
        left();
        right();
        dc.Line(r.left, r.top + i, r.right, r.top + i);
        break;
      case kRightBottom:
        right();
        dc.Line(r.left, r.bottom - i, r.right - 1, r.bottom - i);
        break;
      case kLeftBottom:
        left();
        dc.Line(r.left, r.bottom - i, r.right - 1, r.bottom - i);
        break;
      case kLeftTop:
        left();
        dc.Line(r.left, r.top + i, r.right - 1, r.top + i);
        break;
      // The range check and the return for Dotted leave no style for this branch.
      default:
        break;
    }
  }
}
