// Draws the program's splash pictures:
//
//   make_splash_pictures [data folder]      (default: data)
//
// Into "symbols/internal" under the folder, as packed bitmaps: "pageSplashNormal.qbmp" (portrait,
// 240 x 320), "pageSplashNormalSquare.qbmp" (240 x 240) and "pageSplashNormalLandscape.qbmp"
// (320 x 240). Each is the program's name over its version, in light block letters centred on the
// ground of the skin's pages. The splash page takes the one of the screen's shape.
//
// The files are committed; run this again after changing the drawing.

#include <cstdio>
#include <string>

#include "engine/base/color_ig.h"
#include "engine/base/dstring.h"
#include "engine/graphics/images/dib_ig_format.h"

namespace {

// 5 x 7 letters, one text row per line, '#' set.
struct Glyph {
  char c;
  char const* rows[7];
};
constexpr Glyph kGlyphs[] = {
    {'T', {"#####", "..#..", "..#..", "..#..", "..#..", "..#..", "..#.."}},
    {'a', {".....", ".....", ".###.", "....#", ".####", "#...#", ".####"}},
    {'r', {".....", ".....", "#.##.", "##..#", "#....", "#....", "#...."}},
    {'v', {".....", ".....", "#...#", "#...#", "#...#", ".#.#.", "..#.."}},
    {'i', {"..#..", ".....", ".##..", "..#..", "..#..", "..#..", ".###."}},
    {'k', {"#....", "#....", "#..#.", "#.#..", "##...", "#.#..", "#..#."}},
    {'.', {".....", ".....", ".....", ".....", ".....", ".##..", ".##.."}},
    {'1', {"..#..", ".##..", "..#..", "..#..", "..#..", "..#..", ".###."}},
    {'2', {".###.", "#...#", "....#", "...#.", "..#..", ".#...", "#####"}},
    {'6', {"..##.", ".#...", "#....", "####.", "#...#", "#...#", ".###."}},
    {' ', {".....", ".....", ".....", ".....", ".....", ".....", "....."}},
};

Glyph const* Find(char c) {
  for (Glyph const& g : kGlyphs) {
    if (g.c == c) return &g;
  }
  return nullptr;
}

// The skin's page ground and its light text.
TColorIG const kGround(0x20, 0x26, 0x2E);
TColorIG const kLetters(0xF2, 0xF2, 0xF2);
TColorIG const kAccent(0x7F, 0xB2, 0xE5);

// The text centred on the row `top`, each letter cell `scale` pixels a dot, one dot between letters.
void Text(TDibIGformat& p, std::string const& text, int top, int scale, TColorIG colour) {
  int const advance = 6 * scale;
  int const width = static_cast<int>(text.size()) * advance - scale;
  int left = (p.Width() - width) / 2;
  int const height = p.AHeight();
  for (char c : text) {
    if (Glyph const* g = Find(c)) {
      for (int row = 0; row < 7; ++row) {
        for (int col = 0; col < 5; ++col) {
          if (g->rows[row][col] != '#') continue;
          for (int dy = 0; dy < scale; ++dy) {
            for (int dx = 0; dx < scale; ++dx) {
              int const x = left + col * scale + dx;
              int const y = top + row * scale + dy;
              if (x >= 0 && x < p.Width() && y >= 0 && y < height) p.SetPixel(x, y, colour, -1);
            }
          }
        }
      }
    }
    left += advance;
  }
}

bool Draw(std::string const& file, int width, int height, DString& error) {
  TDibIGformat p;
  if (!p.Crea(width, height, 24)) {
    error = "cannot make the picture";
    return false;
  }
  p.SetAllPixels(kGround);
  int const nameScale = width / 40;
  int const versionScale = nameScale / 2 > 0 ? nameScale / 2 : 1;
  int const block = 7 * nameScale + 4 * versionScale + 7 * versionScale;
  int const top = (height - block) / 2;
  Text(p, "Tarvik", top, nameScale, kLetters);
  Text(p, "2.1.6", top + 7 * nameScale + 4 * versionScale, versionScale, kAccent);
  return p.Guarda_QBMP(file.c_str(), error);
}

}  // namespace

int main(int argc, char** argv) {
  std::string const data = argc > 1 ? argv[1] : "data";
  std::string const folder = data + "/symbols/internal/";
  struct Shape {
    char const* suffix;
    int width, height;
  };
  Shape const shapes[] = {{"", 240, 320}, {"Square", 240, 240}, {"Landscape", 320, 240}};
  for (Shape const& s : shapes) {
    std::string const file = folder + "pageSplashNormal" + s.suffix + ".qbmp";
    DString error;
    if (!Draw(file, s.width, s.height, error)) {
      std::fprintf(stderr, "make_splash_pictures: %s: %s\n", file.c_str(), error.c_str());
      return 1;
    }
  }
  return 0;
}
