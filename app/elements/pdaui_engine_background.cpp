#include "app/elements/pdaui_engine_background.h"

#include <algorithm>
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
  size_t const start = open == std::string::npos || open > close ? close : open + 1;
  std::string const inner = text.substr(start, close - start);
  words.emplace_back();
  for (char c : inner) {
    if (c == ' ' && words.size() < maximum) {
      words.emplace_back();
    } else {
      words.back() += c;
    }
  }
  return words;
}

std::string Before(std::string const& text, char c) {
  size_t const i = text.find(c);
  return i == std::string::npos ? text : text.substr(0, i);
}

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

void TPDAUIEngineBackground::Parse(char const* text, TPDAUIEngineResources* resources) {
  if (text == nullptr || text[0] == 0) return;
  std::string const t = text;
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
  auto fourNumbers = [&](std::vector<std::string> const& n) {
    rectX = Int(n[0]);
    rectY = Int(n[1]);
    rectWidth = Int(n[2]);
    rectHeight = Int(n[3]);
  };
  if (t == "None") {
    kind = kNone;
    return;
  }
  if (t[0] == '#') {
    kind = kColour;
    colour.DecodeFromString(text, &alpha);
    return;
  }
  static char const kPrefixes[] = "!%$?\\";
  if (char const* p = std::strchr(kPrefixes, t[0])) {
    kind = kTiled + static_cast<int>(p - kPrefixes);
    lookUp(t.substr(1));
    return;
  }
  if (t[0] == '-') {
    kind = kBar;
    lookUp(Before(t.substr(1), '('));
    if (t.find(')') == std::string::npos) {
      wholeImage();
      capSize = 16;
      return;
    }
    std::vector<std::string> const n = Numbers(t, 5);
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
    image = nullptr;
    if (!name.empty()) lookUp(name);
    if (image == nullptr) return;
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
    if (image != nullptr) wholeImage();
    return;
  }
  kind = kImagePart;
  lookUp(Before(t, '('));
  std::vector<std::string> const n = Numbers(t, SIZE_MAX);
  if (n.size() == 4) fourNumbers(n);
}

bool TPDAUIEngineBackground::Read(TFicheroZKV& stream) {
  // kind, colour, the name's length; then the name and its zero; then alpha and five numbers.
  if (stream.FileSize64() - stream.PosActual64() < 1 + 4 + 2) return false;
  unsigned char k = 0, a = 0;
  unsigned int c = 0;
  unsigned short length = 0;
  stream >> k >> c >> length;
  if (stream.FileSize64() - stream.PosActual64() < static_cast<int64_t>(length) + 1 + 1 + 5 * 4) return false;
  std::string name(static_cast<size_t>(length) + 1, '\0');
  if (!stream.LeeBytes(&name[0], length + 1)) return false;
  name.resize(length);
  int numbers[5] = {0, 0, 0, 0, 0};
  stream >> a;
  for (int& n : numbers) stream >> n;
  kind = k;
  colour = TColorIG(static_cast<int>(c));
  imageName = name.c_str();
  image = nullptr;
  alpha = a;
  rectX = numbers[0];
  rectY = numbers[1];
  rectWidth = numbers[2];
  rectHeight = numbers[3];
  capSize = numbers[4];
  return true;
}

void TPDAUIEngineBackground::Write(TFicheroZKV& stream) const {
  std::string name = imageName.c_str();
  for (size_t i = name.find(".bmp"); i != std::string::npos; i = name.find(".bmp", i + 5)) name.replace(i, 4, ".qbmp");
  stream << static_cast<unsigned char>(kind) << static_cast<unsigned int>(colour.color) << name.c_str()
         << static_cast<unsigned char>(alpha) << rectX << rectY << rectWidth << rectHeight << capSize;
}

void TPDAUIEngineBackground::FitInsideBorder(TRectIG& r, TPDAUIEngineBorder const& border) {
  int const w = border.width;
  if (border.style == TPDAUIEngineBorder::kNone && w == 0) return;
  int const d = w == 1 || w == 2 ? 1 : (w == 3 || w == 4 ? 2 : (w == 5 ? 3 : (w == 6 ? 4 : 0)));
  switch (border.style) {
    case TPDAUIEngineBorder::kTop:
      r.top += w;
      break;
    case TPDAUIEngineBorder::kLeftRightTop:
      r.top += d;
      break;
    case TPDAUIEngineBorder::kBottom:
      r.bottom -= d;
      break;
    case TPDAUIEngineBorder::kLeft:
      r.left += d;
      break;
    case TPDAUIEngineBorder::kRight:
      r.right -= d;
      break;
    case TPDAUIEngineBorder::kLeftBottom:
      r.left += d;
      r.bottom -= d;
      break;
    case TPDAUIEngineBorder::kLeftTop:
      break;
    default:
      r.left += d;
      r.top += d;
      r.right -= d;
      r.bottom -= d;
      break;
  }
}

void TPDAUIEngineBackground::Draw(IDC& dc, TRectIG const& r) const {
  int const rw = r.right - r.left;
  int const rh = r.bottom - r.top;
  if (rw <= 0 || rh <= 0 || kind <= kNone || kind >= kNumKinds) return;
  if (kind == kColour) {
    dc.SetBrush(colour, 0);
    dc.SetPen(colour, 1, 0);
    if (alpha == 255) {
      dc.Rectangle(r);
    } else {
      dc.RectangleA(r, alpha);
    }
    return;
  }
  if (image == nullptr) return;
  int const W = image->Width();
  int const H = image->AHeight();
  // A frame reference can name an image of no pixels; tiling it would step by nothing for ever.
  if (W <= 0 || H <= 0) return;
  TColorIG const key = Transparent();
  auto blit = [&](TRectIG const& to, TRectIG const& from) {
    if (to.right <= to.left || to.bottom <= to.top || from.right <= from.left || from.bottom <= from.top) return;
    dc.StretchDIBits_Transparent(to, from, *image, &key);
  };
  float const s = Scale();
  switch (kind) {
    case kImage:
      blit(r, TRectIG(0, 0, W, H));
      break;
    case kImagePart:
      blit(r, TRectIG(rectX, rectY, rectX + rectWidth, rectY + rectHeight));
      break;
    case kFrame: {
      int cw = rectWidth;
      int ch = rectHeight;
      if (W < 33 || H < 33) cw = ch = 10;
      if (rh / 2 < ch) ch = rh / 2 - 1;
      if (rw / 2 < cw) cw = rw / 2 - 1;
      // A rectangle of one or two pixels would give negative corners.
      cw = std::max(cw, 0);
      ch = std::max(ch, 0);
      blit(TRectIG(r.left + cw, r.top, r.right - cw, r.top + ch), TRectIG(cw, 0, W - cw, ch));
      blit(TRectIG(r.left + cw, r.bottom - ch, r.right - cw, r.bottom), TRectIG(cw, H - ch, W - cw, H));
      blit(TRectIG(r.left, r.top + ch, r.left + cw, r.bottom - ch - 1), TRectIG(0, ch, cw, H - ch));
      blit(TRectIG(r.right - cw, r.top + ch, r.right, r.bottom - ch), TRectIG(W - cw, ch, W, H - ch));
      blit(TRectIG(r.left, r.top, r.left + cw, r.top + ch), TRectIG(0, 0, cw, ch));
      blit(TRectIG(r.right - cw, r.top, r.right, r.top + ch), TRectIG(W - cw, 0, W, ch));
      blit(TRectIG(r.left, r.bottom - ch - 1, r.left + cw, r.bottom), TRectIG(0, H - ch, cw, H));
      blit(TRectIG(r.right - cw, r.bottom - ch, r.right, r.bottom), TRectIG(W - cw, H - ch, W, H));
      blit(TRectIG(r.left + cw, r.top + ch, r.right - cw, r.bottom - ch), TRectIG(cw, ch, W - cw, H - ch));
      break;
    }
    case kBar: {
      int const x = rectX, y = rectY, w = rectWidth, h = rectHeight, c = capSize;
      int const bottom = static_cast<int>(static_cast<float>(h) * s + static_cast<float>(r.top));
      int const leftEnd = static_cast<int>(static_cast<float>(w - c) * s + static_cast<float>(r.left));
      blit(TRectIG(r.left, r.top, leftEnd, bottom), TRectIG(x, y, x + w - c, y + h));
      if (r.right - c > leftEnd)
        blit(TRectIG(leftEnd, r.top, r.right - c, bottom), TRectIG(w - 2 * c, y, w - c, y + h));
      blit(TRectIG(r.right - c, r.top, r.right, bottom), TRectIG(w - c, y, w, y + h));
      break;
    }
    case kTiled:
      if (W >= rw && H > rh) {
        blit(r, TRectIG(0, 0, rw, rh));
        break;
      }
      dc.SelectClipRect(r);
      if (W < rw) {
        for (int px = r.left; px < r.right + W; px += W) {
          for (int py = r.top; py < r.bottom + H; py += H) blit(TRectIG(px, py, px + W, py + H), TRectIG(0, 0, W, H));
        }
      } else {
        for (int py = r.top; py < r.bottom + H; py += H)
          blit(TRectIG(r.left, py, r.right, py + H), TRectIG(0, 0, rw, H));
      }
      dc.Fin_SelectClipRgn();
      break;
    case kNatural:
      blit(TRectIG(r.left, r.top, r.left + W, r.top + H), TRectIG(0, 0, W, H));
      break;
    case kCentred: {
      int const dx = (rw - W) / 2;
      int const dy = (rh - H) / 2;
      blit(TRectIG(r.left + dx, r.top + dy, r.left + dx + W, r.top + dy + H), TRectIG(0, 0, W, H));
      break;
    }
    case kScaled: {
      int const right = static_cast<int>(static_cast<float>(W) * s + static_cast<float>(r.left));
      int top = static_cast<int>(static_cast<float>(r.bottom) - static_cast<float>(H) * s);
      TRectIG from(0, 0, W, H);
      if (top < r.top) {
        from.top = static_cast<int>(static_cast<float>(r.top - top) / s);
        top = r.top;
      }
      blit(TRectIG(r.left, top, right, r.bottom), from);
      break;
    }
    case kExtended: {
      int const right = std::min(r.left + W, r.right);
      int const bottom = std::min(r.top + H, r.bottom);
      blit(TRectIG(r.left, r.top, right, bottom), TRectIG(0, 0, W, H));
      if (right < r.right) blit(TRectIG(r.left + W, r.top, r.right, bottom), TRectIG(W - 1, 0, W, H));
      if (bottom < r.bottom) blit(TRectIG(r.left, r.top + H, r.left + W, r.bottom), TRectIG(0, H - 1, W, H));
      if (right < r.right && bottom < r.bottom) {
        blit(TRectIG(r.left + W, r.top + H, r.right, r.bottom), TRectIG(W - 1, H - 1, W, H));
      }
      break;
    }
    default:
      break;
  }
}
