// Draws the pictures of the program's own skin:
//
//   make_skin_pictures [data folder]      (default: data)
//
// Into "symbols/skins/palvetro.qskin" under the folder, as RGBA PNG (the skin names no bitmap
// extension, so the toolkit looks for ".png" and the PNG plug-in reads them with their alpha):
// - "commonCheck": the check mark of checked menu items, a light tick.
// - "commonToolBarButtonMore": the tool bar's button for the items that do not fit, three dots.
// - "commonRadioButton", "commonRadioButtonChecked", "commonRadioButtonFocus": the radio mark, the
//   same with its dot, and the ring drawn under the mark of the focused button; each also as a
//   "Night" form in dimmer colours, which the night themes load in place of the day one.
// - "commonTrackBarThumb": the track bar's thumb, which the style sheet gives every track bar.
// - "commonInformation", "commonWarning", "commonError", "commonQuestion": the message box's icons,
//   an "i" on a blue disc, a "!" on an amber triangle, a cross on a red disc, a "?" on a blue disc.
// - "commonLoading": the loading page's busy animation, a strip of eight square frames of a ring of
//   dots whose bright dot goes round.
// - "commonCity", "commonStreet": the address page's row pictures, three houses of a town and a road
//   running away with its middle line.
//
// Shapes are covered at 8 x 8 samples a pixel, so edges are smooth over whatever ground the toolkit
// draws them on; pixels no shape touches are clear, and their colour is the skin's transparency
// colour (magenta) as well, for drawings that key on the colour instead of reading the alpha.
//
// The files are committed; run this again after changing the drawings.

#include <png.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

struct Rgb {
  int r, g, b;
};

// Colours of the skin's style sheet, so that the pictures sit in its pages.
constexpr Rgb kLight = {0xF2, 0xF2, 0xF2};
constexpr Rgb kRing = {0xC8, 0xCD, 0xD3};
constexpr Rgb kInside = {0x20, 0x26, 0x2E};
constexpr Rgb kAccent = {0x46, 0x70, 0x9C};
constexpr Rgb kDot = {0x7F, 0xB2, 0xE5};
// The night forms: the same drawings, darker, so that a cockpit at night is not lit by them.
constexpr Rgb kRingNight = {0x8C, 0x93, 0x9C};
constexpr Rgb kInsideNight = {0x15, 0x19, 0x1E};
constexpr Rgb kDotNight = {0x4F, 0x7A, 0xA3};
constexpr Rgb kFocusNight = {0x33, 0x55, 0x78};

constexpr int kSamples = 8;

// A point in pixel units: (0, 0) is the top-left corner of the picture, pixel centres lie at halves.
using Shape = std::function<bool(double x, double y)>;

// Straight-alpha RGBA rows from the top, built up by painting shapes over one another.
class Picture {
 public:
  Picture(int w, int h) : w_(w), h_(h), px_(static_cast<size_t>(w) * h * 4, 0.0) {}

  // The shape's coverage of each pixel, in that colour and opacity, over what is there.
  void Paint(Shape const& inside, Rgb c, double opacity = 1.0) {
    for (int y = 0; y < h_; ++y) {
      for (int x = 0; x < w_; ++x) {
        int hits = 0;
        for (int sy = 0; sy < kSamples; ++sy) {
          for (int sx = 0; sx < kSamples; ++sx) {
            hits += inside(x + (sx + 0.5) / kSamples, y + (sy + 0.5) / kSamples) ? 1 : 0;
          }
        }
        double const a = opacity * hits / (kSamples * kSamples);
        if (a <= 0) continue;
        double* p = &px_[(static_cast<size_t>(y) * w_ + x) * 4];
        // "Over" with straight alpha: colours weighted by the alpha each side brings.
        double const under = p[3] * (1 - a);
        double const out = a + under;
        double const src[3] = {c.r / 255.0, c.g / 255.0, c.b / 255.0};
        for (int k = 0; k < 3; ++k) p[k] = (src[k] * a + p[k] * under) / out;
        p[3] = out;
      }
    }
  }

  bool Write(std::string const& path) const {
    std::vector<uint8_t> rgba(px_.size());
    for (size_t i = 0; i < px_.size(); i += 4) {
      uint8_t const a = static_cast<uint8_t>(std::lround(px_[i + 3] * 255));
      if (a == 0) {
        uint8_t const clear[4] = {0xFF, 0x00, 0xFF, 0x00};
        std::memcpy(&rgba[i], clear, 4);
        continue;
      }
      for (int k = 0; k < 3; ++k) rgba[i + k] = static_cast<uint8_t>(std::lround(px_[i + k] * 255));
      rgba[i + 3] = a;
    }
    png_image p;
    std::memset(&p, 0, sizeof p);
    p.version = PNG_IMAGE_VERSION;
    p.width = static_cast<png_uint_32>(w_);
    p.height = static_cast<png_uint_32>(h_);
    p.format = PNG_FORMAT_RGBA;
    if (png_image_write_to_file(&p, path.c_str(), 0, rgba.data(), 0, nullptr) == 0) {
      std::fprintf(stderr, "make_skin_pictures: %s: %s\n", path.c_str(), p.message);
      return false;
    }
    return true;
  }

 private:
  int w_;
  int h_;
  std::vector<double> px_;
};

Shape Disc(double cx, double cy, double r) {
  return [=](double x, double y) { return std::hypot(x - cx, y - cy) <= r; };
}

Shape Ring(double cx, double cy, double inner, double outer) {
  return [=](double x, double y) {
    double const d = std::hypot(x - cx, y - cy);
    return d >= inner && d <= outer;
  };
}

// A stroke of that width along the segment, with round ends.
Shape Stroke(double x0, double y0, double x1, double y1, double width) {
  return [=](double x, double y) {
    double const dx = x1 - x0, dy = y1 - y0;
    double t = ((x - x0) * dx + (y - y0) * dy) / (dx * dx + dy * dy);
    t = t < 0 ? 0 : (t > 1 ? 1 : t);
    return std::hypot(x - (x0 + t * dx), y - (y0 + t * dy)) <= width / 2;
  };
}

// 16 x 16: the menu item draws it at its own size at the item's right edge, or stretched into a
// square of the item's height.
Picture Check() {
  Picture p(16, 16);
  p.Paint(Stroke(3.5, 8.5, 6.5, 11.5, 2.4), kLight);
  p.Paint(Stroke(6.5, 11.5, 12.5, 4.5, 2.4), kLight);
  return p;
}

// 24 x 24: the tool bar's icons are of that size.
Picture More() {
  Picture p(24, 24);
  for (double cx : {6.0, 12.0, 18.0}) p.Paint(Disc(cx, 12.0, 2.25), kLight);
  return p;
}

// 20 x 20, centred on (10, 10): the radio button centres its pictures on the mark's centre, so the
// focus ring lies around the mark it is drawn under.
Picture Radio(Rgb ring, Rgb inside, Rgb const* dot) {
  Picture p(20, 20);
  p.Paint(Disc(10, 10, 7.0), inside);
  p.Paint(Ring(10, 10, 6.8, 8.4), ring);
  if (dot != nullptr) p.Paint(Disc(10, 10, 4.0), *dot);
  return p;
}

Picture RadioFocus(Rgb c) {
  Picture p(20, 20);
  p.Paint(Ring(10, 10, 7.6, 9.9), c, 0.9);
  return p;
}

// 20 x 20: the thumb is drawn at its own size over the track.
Picture Thumb() {
  Picture p(20, 20);
  p.Paint(Disc(10, 10, 8.5), kAccent);
  p.Paint(Disc(10, 10, 6.8), kLight);
  return p;
}

// A filled triangle by its corners.
Shape Triangle(double ax, double ay, double bx, double by, double cx, double cy) {
  return [=](double x, double y) {
    auto side = [&](double px, double py, double qx, double qy) { return (qx - px) * (y - py) - (qy - py) * (x - px); };
    double const s1 = side(ax, ay, bx, by), s2 = side(bx, by, cx, cy), s3 = side(cx, cy, ax, ay);
    return (s1 >= 0 && s2 >= 0 && s3 >= 0) || (s1 <= 0 && s2 <= 0 && s3 <= 0);
  };
}

constexpr Rgb kInfoBlue = {0x3C, 0x7D, 0xC8};
constexpr Rgb kWarningAmber = {0xE8, 0xA3, 0x17};
constexpr Rgb kErrorRed = {0xC8, 0x32, 0x32};

// 32 x 32: the message box's icon box is of that size.
Picture Information() {
  Picture p(32, 32);
  p.Paint(Disc(16, 16, 15), kInfoBlue);
  p.Paint(Disc(16, 9, 2.4), kLight);
  p.Paint(Stroke(16, 14, 16, 24, 4.2), kLight);
  return p;
}

Picture Warning() {
  Picture p(32, 32);
  p.Paint(Triangle(16, 1.5, 31, 29.5, 1, 29.5), kWarningAmber);
  p.Paint(Stroke(16, 10, 16, 19.5, 3.8), kInside);
  p.Paint(Disc(16, 24.5, 2.2), kInside);
  return p;
}

Picture Error() {
  Picture p(32, 32);
  p.Paint(Disc(16, 16, 15), kErrorRed);
  p.Paint(Stroke(10, 10, 22, 22, 4.2), kLight);
  p.Paint(Stroke(22, 10, 10, 22, 4.2), kLight);
  return p;
}

Picture Question() {
  Picture p(32, 32);
  p.Paint(Disc(16, 16, 15), kInfoBlue);
  // The hook of the mark: the upper three quarters of a ring, then a short stem down the middle.
  Shape const ring = Ring(16, 12, 3.4, 7.2);
  p.Paint([=](double x, double y) { return ring(x, y) && !(x < 16 && y > 12); }, kLight);
  p.Paint(Stroke(16, 17.5, 16, 20.5, 3.8), kLight);
  p.Paint(Disc(16, 25.5, 2.2), kLight);
  return p;
}

// Eight 24 x 24 frames side by side; in frame f the dot f is the brightest and the ones behind it fade.
Picture Loading() {
  constexpr int kFrames = 8;
  constexpr double kPi = 3.14159265358979323846;
  Picture p(24 * kFrames, 24);
  for (int f = 0; f < kFrames; ++f) {
    for (int d = 0; d < kFrames; ++d) {
      double const a = 2 * kPi * d / kFrames;
      int const behind = (f - d + kFrames) % kFrames;
      double const opacity = 1.0 - 0.11 * behind;
      p.Paint(Disc(24 * f + 12 + 8 * std::sin(a), 12 - 8 * std::cos(a), 2.3), kDot, opacity);
    }
  }
  return p;
}

// A filled rectangle by its corners.
Shape Box(double x0, double y0, double x1, double y1) {
  return [=](double x, double y) { return x >= x0 && x <= x1 && y >= y0 && y <= y1; };
}

// 20 x 20: three houses, the middle one taller, each with its roof.
Picture City() {
  Picture p(20, 20);
  p.Paint(Box(1.5, 10, 6.5, 18.5), kRing);
  p.Paint(Triangle(1, 10.2, 7, 10.2, 4, 7), kRing);
  p.Paint(Box(7.5, 6, 12.5, 18.5), kLight);
  p.Paint(Triangle(7, 6.2, 13, 6.2, 10, 2.5), kLight);
  p.Paint(Box(13.5, 11, 18.5, 18.5), kRing);
  p.Paint(Triangle(13, 11.2, 19, 11.2, 16, 8), kRing);
  p.Paint(Box(9, 13, 11, 18.5), kAccent);
  return p;
}

// 20 x 20: a road narrowing towards the top, its middle line in dashes.
Picture Street() {
  Picture p(20, 20);
  p.Paint(Triangle(1.5, 19, 18.5, 19, 10, 1), kRing);
  p.Paint(Triangle(4, 19, 16, 19, 10, 4), kInside);
  for (double y : {16.5, 11.5, 7.0}) p.Paint(Stroke(10, y, 10, y - 2.2, 1.4 + (y - 7.0) * 0.05), kLight);
  return p;
}

}  // namespace

int main(int argc, char** argv) {
  std::string const datos = argc > 1 ? argv[1] : "data";
  std::string const skin = datos + "/symbols/skins/palvetro.qskin/";
  struct Out {
    char const* name;
    Picture picture;
  };
  Out const outs[] = {
      {"commonCheck", Check()},
      {"commonToolBarButtonMore", More()},
      {"commonRadioButton", Radio(kRing, kInside, nullptr)},
      {"commonRadioButtonChecked", Radio(kRing, kInside, &kDot)},
      {"commonRadioButtonFocus", RadioFocus(kAccent)},
      {"commonRadioButtonNight", Radio(kRingNight, kInsideNight, nullptr)},
      {"commonRadioButtonCheckedNight", Radio(kRingNight, kInsideNight, &kDotNight)},
      {"commonRadioButtonFocusNight", RadioFocus(kFocusNight)},
      {"commonTrackBarThumb", Thumb()},
      {"commonInformation", Information()},
      {"commonWarning", Warning()},
      {"commonError", Error()},
      {"commonQuestion", Question()},
      {"commonLoading", Loading()},
      {"commonCity", City()},
      {"commonStreet", Street()},
  };
  bool ok = true;
  for (Out const& o : outs) ok = o.picture.Write(skin + o.name + ".png") && ok;
  return ok ? 0 : 1;
}
