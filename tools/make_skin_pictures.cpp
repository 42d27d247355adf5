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
// - "commonCommand<id>" with "commonCommand<id>Pressed" and "commonCommand<id>Disabled": 24 x 24
//   pictures of the commands of the default tool-bar lists (data/ZqMenuPPC.qxml), light, in the
//   pressed blue, and grey.
// - "toolbar_quorv_zq": the strip of 16 x 16 command pictures a menu item takes at the command's icon
//   number (IDiconComanda) when the skin has no picture of the command's own: the commands of the
//   default menu (data/ZqMenuPPC2.qxml) have their drawings, every other icon number a plain mark.
// - "commonCheckBoxSmall": the 16 x 16 box of the settings' check item (command 3015).
// - "main..." : the main map page's buttons: zoom in and out, the 2D, 3D and 3D-plus views, mute
//   (with its pressed form, muted), recentre, stop and start track recording.
// - "commonArrowGoto", "commonArrowGotoNight": the arrow towards the destination, upright (the gadget
//   turns it by the bearing about the picture's centre), a blue arrow with a light rim; at night a
//   darker blue with a grey rim.
// - "mapInfoNextMore", "mapInfoNextLess": the next manoeuvre panel's buttons that show more or fewer
//   of its lines, a chevron down and up.
//
// Shapes are covered at 8 x 8 samples a pixel, so edges are smooth over whatever ground the toolkit
// draws them on; pixels no shape touches are clear, and their colour is the skin's transparency
// colour (magenta) as well, for drawings that key on the colour instead of reading the alpha.
//
// The files are committed; run this again after changing the drawings.

#include <png.h>

#include <algorithm>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "engine/facade/comandas_quorv_gps.h"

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
// The night arrow's body: the information blue, dimmed.
constexpr Rgb kArrowNight = {0x24, 0x4B, 0x78};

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

// A filled polygon by its corners in order (even-odd rule).
Shape Polygon(std::vector<std::pair<double, double>> corners) {
  return [=](double x, double y) {
    bool in = false;
    for (size_t i = 0, j = corners.size() - 1; i < corners.size(); j = i++) {
      auto const [xi, yi] = corners[i];
      auto const [xj, yj] = corners[j];
      if ((yi > y) != (yj > y) && x < xj + (y - yj) * (xi - xj) / (yi - yj)) in = !in;
    }
    return in;
  };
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


// ---- Command and button pictures ----

constexpr Rgb kGrey = {0x80, 0x86, 0x8E};
constexpr Rgb kRecordRed = {0xE0, 0x48, 0x48};
constexpr double kPi2 = 6.28318530717958647692;

// Drawing in a 24-unit square placed at (ox, oy) with side `side` pixels, so that one drawing serves
// the 24-pixel tool-bar pictures and the 16-pixel frames of the strip.
class Pen {
 public:
  Pen(Picture& p, double ox, double oy, double side, Rgb c) : p_(p), ox_(ox), oy_(oy), k_(side / 24.0), c_(c) {}
  double X(double u) const { return ox_ + u * k_; }
  double Y(double v) const { return oy_ + v * k_; }
  double L(double d) const { return d * k_; }
  void Disc(double x, double y, double r, Rgb const* c = nullptr) { p_.Paint(::Disc(X(x), Y(y), L(r)), c ? *c : c_); }
  void Ring(double x, double y, double inner, double outer) { p_.Paint(::Ring(X(x), Y(y), L(inner), L(outer)), c_); }
  void Line(double x0, double y0, double x1, double y1, double w) {
    p_.Paint(Stroke(X(x0), Y(y0), X(x1), Y(y1), L(w)), c_);
  }
  void Box(double x0, double y0, double x1, double y1, Rgb const* c = nullptr) {
    double const a = X(x0), b = Y(y0), cc = X(x1), d = Y(y1);
    p_.Paint([=](double x, double y) { return x >= a && x <= cc && y >= b && y <= d; }, c ? *c : c_);
  }
  void Tri(double ax, double ay, double bx, double by, double cx, double cy) {
    p_.Paint(Triangle(X(ax), Y(ay), X(bx), Y(by), X(cx), Y(cy)), c_);
  }
  Rgb colour() const { return c_; }

 private:
  Picture& p_;
  double ox_, oy_, k_;
  Rgb c_;
};

using Drawing = void (*)(Pen&);

void Magnifier(Pen& g) {
  g.Ring(10, 10, 5.2, 7.4);
  g.Line(15.5, 15.5, 21, 21, 3.4);
}
void ZoomIn(Pen& g) {
  Magnifier(g);
  g.Line(7, 10, 13, 10, 2);
  g.Line(10, 7, 10, 13, 2);
}
void ZoomOut(Pen& g) {
  Magnifier(g);
  g.Line(7, 10, 13, 10, 2);
}
// The four corners of a frame: the whole of the data in view.
void ZoomAll(Pen& g) {
  for (double sx : {-1.0, 1.0}) {
    for (double sy : {-1.0, 1.0}) {
      double const x = 12 + sx * 8, y = 12 + sy * 8;
      g.Line(x, y, x - sx * 5, y, 2);
      g.Line(x, y, x, y - sy * 5, 2);
    }
  }
  g.Disc(12, 12, 2.5);
}
// A cross-hair: the map back on the own position.
void Recentre(Pen& g) {
  g.Ring(12, 12, 5.5, 7.3);
  for (int i = 0; i < 4; ++i) {
    double const a = kPi2 * i / 4;
    g.Line(12 + 6 * std::cos(a), 12 + 6 * std::sin(a), 12 + 10.5 * std::cos(a), 12 + 10.5 * std::sin(a), 2);
  }
  g.Disc(12, 12, 2);
}
void Record(Pen& g) {
  g.Ring(12, 12, 7.6, 9.4);
  Rgb const red = g.colour().r == kGrey.r ? kGrey : kRecordRed;
  g.Disc(12, 12, 5.5, &red);
}
void StopSquare(Pen& g) { g.Box(6, 6, 18, 18); }
// A recorded line with its ends.
void TrackLine(Pen& g) {
  g.Line(4, 18, 9, 9, 2);
  g.Line(9, 9, 15, 15, 2);
  g.Line(15, 15, 20, 6, 2);
  g.Disc(4, 18, 2.4);
  g.Disc(20, 6, 2.4);
}
// The track's line crossed out: its points go.
void TrackClear(Pen& g) {
  TrackLine(g);
  g.Line(5, 5, 19, 19, 2.2);
}
void Pin(Pen& g) {
  g.Disc(12, 9, 6.5);
  g.Tri(6.6, 12.5, 17.4, 12.5, 12, 22);
}
void PinWithDot(Pen& g) {
  Pin(g);
  Rgb const hole = kInside;
  g.Disc(12, 9, 2.6, &hole);
}
// A toothed wheel.
void Gear(Pen& g) {
  for (int i = 0; i < 8; ++i) {
    double const a = kPi2 * i / 8;
    g.Line(12 + 5 * std::cos(a), 12 + 5 * std::sin(a), 12 + 9.5 * std::cos(a), 12 + 9.5 * std::sin(a), 3.6);
  }
  g.Ring(12, 12, 3, 7.6);
}
void Folder(Pen& g) {
  g.Box(3, 8, 21, 19);
  g.Box(3, 5.5, 10, 8);
}
// A map folded in three.
void FoldedMap(Pen& g) {
  g.Tri(3, 6, 9, 4, 9, 18);
  g.Tri(3, 6, 3, 20, 9, 18);
  g.Tri(9.8, 4.2, 14.2, 6, 14.2, 20);
  g.Tri(9.8, 4.2, 9.8, 18.2, 14.2, 20);
  g.Tri(15, 6, 21, 4, 21, 18);
  g.Tri(15, 6, 15, 20, 21, 18);
}
// A flag on its pole.
void Flag(Pen& g) {
  g.Line(6, 3, 6, 21, 2);
  g.Tri(7, 4, 19, 8, 7, 12);
}
// A route: dots joined, ending at a flag.
void RouteLine(Pen& g) {
  g.Disc(4, 20, 2.2);
  g.Line(4, 20, 12, 16, 1.8);
  g.Line(12, 16, 15, 9, 1.8);
  g.Line(15, 4, 15, 12, 1.6);
  g.Tri(15.8, 4, 21, 6, 15.8, 8);
}
// A disk to save to.
void Save(Pen& g) {
  g.Box(4, 4, 20, 20);
  Rgb const hole = kInside;
  g.Box(8, 4, 16, 9, &hole);
  g.Box(7, 13, 17, 20, &hole);
}
void Cross(Pen& g) {
  g.Line(6, 6, 18, 18, 2.6);
  g.Line(18, 6, 6, 18, 2.6);
}
// A crescent: the night colours.
void Moon(Pen& g) {
  Rgb const hole = kInside;
  g.Disc(12, 12, 8.5);
  g.Disc(16, 9, 7, &hole);
}
void Info(Pen& g) {
  g.Ring(12, 12, 8.2, 9.8);
  g.Disc(12, 7.5, 1.6);
  g.Line(12, 11, 12, 17, 2.4);
}
// The view tilted: a floor grid seen from above the horizon.
void View3D(Pen& g) {
  g.Line(8, 7, 16, 7, 1.6);
  g.Line(4, 19, 20, 19, 1.6);
  g.Line(6, 13, 18, 13, 1.6);
  g.Line(8, 7, 4, 19, 1.6);
  g.Line(16, 7, 20, 19, 1.6);
  g.Line(12, 7, 12, 19, 1.6);
}
void View3DPlus(Pen& g) {
  View3D(g);
  g.Line(19, 2, 19, 8, 1.6);
  g.Line(16, 5, 22, 5, 1.6);
}
// The view from straight above: a square grid.
void View2D(Pen& g) {
  for (double v : {5.0, 12.0, 19.0}) {
    g.Line(5, v, 19, v, 1.6);
    g.Line(v, 5, v, 19, 1.6);
  }
}
// A road narrowing to the horizon.
void Road(Pen& g) {
  g.Line(4, 21, 10, 4, 2);
  g.Line(20, 21, 14, 4, 2);
  g.Line(12, 18, 12, 15, 1.6);
  g.Line(12, 11, 12, 9, 1.4);
}
void Fastest(Pen& g) {
  for (double x : {5.0, 12.0}) {
    g.Line(x, 6, x + 6, 12, 2.4);
    g.Line(x + 6, 12, x, 18, 2.4);
  }
}
void Shortest(Pen& g) {
  g.Line(4, 12, 18, 12, 2.4);
  g.Tri(16, 7, 22, 12, 16, 17);
}
// Stop navigating: a flag struck out.
void StopNavigation(Pen& g) {
  Flag(g);
  g.Line(4, 20, 20, 4, 2.2);
}
// Leaving: an arrow out of a door.
void Exit(Pen& g) {
  g.Line(4, 4, 4, 20, 2);
  g.Line(4, 4, 12, 4, 2);
  g.Line(4, 20, 12, 20, 2);
  g.Line(9, 12, 18, 12, 2.4);
  g.Tri(16, 7.5, 22, 12, 16, 16.5);
}
// A folder with a sheet in it.
void Files(Pen& g) {
  Folder(g);
  Rgb const sheet = kInside;
  g.Box(7, 12, 17, 15.5, &sheet);
}
// A speaker; muted it has a cross beside it, else its sound waves.
void Speaker(Pen& g) {
  g.Box(3, 9, 8, 15);
  g.Tri(7, 9, 13, 4, 13, 20);
  g.Tri(7, 9, 7, 15, 13, 20);
}
void Sound(Pen& g) {
  Speaker(g);
  g.Line(16, 9, 17.5, 12, 1.6);
  g.Line(17.5, 12, 16, 15, 1.6);
  g.Line(19, 6, 21.5, 12, 1.6);
  g.Line(21.5, 12, 19, 18, 1.6);
}
void Muted(Pen& g) {
  Speaker(g);
  g.Line(15, 8, 21, 16, 2);
  g.Line(21, 8, 15, 16, 2);
}
// The plain mark of a command without a drawing of its own.
void Mark(Pen& g) { g.Ring(12, 12, 3.5, 6); }

struct CommandDrawing {
  int id;
  Drawing draw;
};

// The commands of the default lists; the tool-bar ones (data/ZqMenuPPC.qxml) also get pictures of
// their own.
CommandDrawing const kCommands[] = {
    {601, Files},       {301, FoldedMap},    {701, TrackLine},  {402, PinWithDot},  {801, RouteLine},
    {502, Save},        {302, Cross},        {101, ZoomIn},     {102, ZoomOut},     {106, ZoomAll},
    {112, View3D},      {129, Moon},         {107, Info},       {149, Pin},         {2512, Recentre},
    {235, StopNavigation}, {276, Road},      {2501, Fastest},   {2502, Shortest},   {202, Record},
    {205, TrackClear},  {2529, Flag},        {501, Gear},       {1504, Info},       {506, Exit},
    {708, StopSquare},  {269, View3D},
};
int const kToolBarCommands[] = {101, 102, 2512, 202, 205, 149, 501};

Drawing DrawingOf(int id) {
  for (CommandDrawing const& c : kCommands) {
    if (c.id == id) return c.draw;
  }
  return nullptr;
}

Picture Glyph(Drawing d, Rgb c, int side = 24) {
  Picture p(side, side);
  Pen g(p, 0, 0, side, c);
  d(g);
  return p;
}

// Every command's icon number has its frame, so a menu item of any command finds one.
Picture CommandStrip() {
  int last = 0;
  for (int id = 1; id < 10000; ++id) last = std::max(last, IDiconComanda(id, false, false));
  Picture p(16 * (last + 1), 16);
  for (int i = 0; i <= last; ++i) {
    Drawing d = Mark;
    for (CommandDrawing const& c : kCommands) {
      if (IDiconComanda(c.id, false, false) == i) {
        d = c.draw;
        break;
      }
    }
    Pen g(p, 16.0 * i, 0, 16, kLight);
    d(g);
  }
  return p;
}

// 64 x 64: the gadget stretches it over a square of its own size, turned about the centre, so the
// whole arrow, rim included, lies inside the inscribed circle and no bearing cuts its tip or corners
// off. A wide head over a short stem, the head's base a little above the centre: the arrow turns about
// its shoulders and the bulk of it lies on the side it points to.
Picture ArrowGoto(Rgb rim, Rgb fill) {
  constexpr double k = 64.0 / 24.0;
  std::vector<std::pair<double, double>> arrow = {
      {12, 1}, {22, 12.4}, {15, 12.4}, {15, 19}, {9, 19}, {9, 12.4}, {2, 12.4},
  };
  for (auto& [x, y] : arrow) {
    x *= k;
    y *= k;
  }
  // The rim: a band along every edge, rounded at the corners, over the arrow's whole area; the body
  // is the area less that band.
  std::vector<Shape> edges;
  for (size_t i = 0; i < arrow.size(); ++i) {
    auto const [x0, y0] = arrow[i];
    auto const [x1, y1] = arrow[(i + 1) % arrow.size()];
    edges.push_back(Stroke(x0, y0, x1, y1, 1.8 * k));
  }
  Shape const whole = Polygon(arrow);
  Picture p(64, 64);
  p.Paint([=](double x, double y) {
    if (whole(x, y)) return true;
    for (Shape const& e : edges) {
      if (e(x, y)) return true;
    }
    return false;
  }, rim);
  p.Paint([=](double x, double y) {
    if (!whole(x, y)) return false;
    for (Shape const& e : edges) {
      if (e(x, y)) return false;
    }
    return true;
  }, fill);
  return p;
}

// 24 x 24, drawn at their own size on the buttons: more lines below, fewer.
void ChevronDown(Pen& g) {
  g.Line(6, 9, 12, 15, 2.6);
  g.Line(12, 15, 18, 9, 2.6);
}
void ChevronUp(Pen& g) {
  g.Line(6, 15, 12, 9, 2.6);
  g.Line(12, 9, 18, 15, 2.6);
}

// 16 x 16: an empty box; the item's own check mark shows its state.
Picture CheckBoxSmall() {
  Picture p(16, 16);
  p.Paint([](double x, double y) {
    bool const inside = x >= 2 && x <= 14 && y >= 2 && y <= 14;
    bool const hole = x >= 3.6 && x <= 12.4 && y >= 3.6 && y <= 12.4;
    return inside && !hole;
  }, kLight);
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
      {"toolbar_quorv_zq", CommandStrip()},
      {"commonCheckBoxSmall", CheckBoxSmall()},
      {"mainZoomIn", Glyph(ZoomIn, kLight)},
      {"mainZoomOut", Glyph(ZoomOut, kLight)},
      {"main2D", Glyph(View2D, kLight)},
      {"main3D", Glyph(View3D, kLight)},
      {"main3DPlus", Glyph(View3DPlus, kLight)},
      {"mainMute", Glyph(Sound, kLight)},
      {"mainMutePressed", Glyph(Muted, kDot)},
      {"mainAutoCenter", Glyph(Recentre, kLight)},
      {"mainTrackStop", Glyph(StopSquare, kLight)},
      {"mainTrackActivate", Glyph(Record, kLight)},
      {"commonArrowGoto", ArrowGoto(kLight, kInfoBlue)},
      {"commonArrowGotoNight", ArrowGoto(kRingNight, kArrowNight)},
      {"mapInfoNextMore", Glyph(ChevronDown, kLight)},
      {"mapInfoNextLess", Glyph(ChevronUp, kLight)},
  };
  bool ok = true;
  for (Out const& o : outs) ok = o.picture.Write(skin + o.name + ".png") && ok;
  for (int id : kToolBarCommands) {
    std::string const name = skin + "commonCommand" + std::to_string(id);
    Drawing const d = DrawingOf(id);
    ok = Glyph(d, kLight).Write(name + ".png") && ok;
    ok = Glyph(d, kDot).Write(name + "Pressed.png") && ok;
    ok = Glyph(d, kGrey).Write(name + "Disabled.png") && ok;
  }
  return ok ? 0 : 1;
}
