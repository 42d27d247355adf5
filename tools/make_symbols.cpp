// Writes the internal map symbols of the default data folder:
//
//   make_symbols [folder]      (default: data/symbols/internal)
//
// - "street_arrow.bmp": the one-way arrow the road-name font stretches over its ">" cell (and
//   mirrored over "<"). A 24-bit BMP on a pure red ground, which the font's alpha plane makes clear;
//   a black arrow pointing right with a white rim, so it reads on any road colour.
// - "tunnel.png": the mark drawn at each tunnel mouth, turned so that its x axis points into the
//   tunnel. An RGBA PNG: a dark grey arch open towards +x on a transparent ground.
// - "satelites.bmp": the background of the satellites panel's sky plot, stretched over the square
//   around the horizon circle. A 24-bit BMP: a pale sky ground and the horizon disc shaded from a
//   deeper blue at the horizon to almost white at the zenith, light enough for black labels.
//
// The files are committed; run this again after changing the drawings.

#include <png.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "engine/base/color_ig.h"
#include "engine/base/dstring.h"
#include "engine/graphics/images/dib_ig.h"

namespace {

constexpr int kFlechaAncho = 16, kFlechaAlto = 16;
constexpr int kTunelAncho = 10, kTunelAlto = 16;
constexpr int kCieloLado = 128;

// Inside the arrow: a shaft from x 1 to 8 over rows 6-9, then a head narrowing to its tip at x 14.
bool En_Flecha(int x, int y) {
  if (x >= 1 && x <= 8 && y >= 6 && y <= 9) return true;
  if (x >= 8 && x <= 14) {
    int const media = 14 - x;  // half height of the head at this column
    return std::abs(2 * y - 15) <= 2 * media + 1;
  }
  return false;
}

bool Escribe_Flecha(std::string const& ruta) {
  TDibIG d;
  if (!d.Crea(kFlechaAncho, kFlechaAlto, 24)) return false;
  for (int y = 0; y < kFlechaAlto; ++y) {
    for (int x = 0; x < kFlechaAncho; ++x) {
      bool borde = false;
      for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx) borde = borde || En_Flecha(x + dx, y + dy);
      TColorIG const c = En_Flecha(x, y) ? TColoresIG::F_Black() : borde ? TColoresIG::F_White() : TColoresIG::F_LtRed();
      d.SetPixel(x, y, c, -1);
    }
  }
  DString error;
  if (!d.SaveFile_BMP(ruta.c_str(), error)) {
    std::fprintf(stderr, "make_symbols: %s: %s\n", ruta.c_str(), error.c_str());
    return false;
  }
  return true;
}

bool Escribe_Tunel(std::string const& ruta) {
  // RGBA rows: an arch of radius 6-8 around (9, 7.5), the part left of its centre, 2 pixels thick.
  std::vector<uint8_t> px(static_cast<size_t>(kTunelAncho) * kTunelAlto * 4, 0);
  for (int y = 0; y < kTunelAlto; ++y) {
    for (int x = 0; x < kTunelAncho; ++x) {
      double const r = std::hypot(x - 9.0, y - 7.5);
      if (r < 5.5 || r > 8.0 || x > 9) continue;
      uint8_t* p = &px[(static_cast<size_t>(y) * kTunelAncho + x) * 4];
      p[0] = p[1] = p[2] = 64;
      p[3] = 255;
    }
  }
  FILE* f = std::fopen(ruta.c_str(), "wb");
  if (f == nullptr) {
    std::fprintf(stderr, "make_symbols: cannot write %s\n", ruta.c_str());
    return false;
  }
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
  if (info == nullptr || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    std::fclose(f);
    std::fprintf(stderr, "make_symbols: cannot write %s\n", ruta.c_str());
    return false;
  }
  png_init_io(png, f);
  png_set_IHDR(png, info, kTunelAncho, kTunelAlto, 8, PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  for (int y = 0; y < kTunelAlto; ++y) png_write_row(png, &px[static_cast<size_t>(y) * kTunelAncho * 4]);
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return std::fclose(f) == 0;
}

}  // namespace

bool Escribe_Cielo(std::string const& ruta) {
  TDibIG d;
  if (!d.Crea(kCieloLado, kCieloLado, 24)) return false;
  double const centro = (kCieloLado - 1) / 2.0;
  double const radio = kCieloLado / 2.0;
  for (int y = 0; y < kCieloLado; ++y) {
    for (int x = 0; x < kCieloLado; ++x) {
      double const r = std::hypot(x - centro, y - centro) / radio;
      TColorIG c(225, 235, 245);
      if (r <= 1.0) {
        // 0 at the zenith, 1 at the horizon.
        double const t = r * r;
        c = TColorIG(static_cast<int>(250 - 70 * t), static_cast<int>(252 - 52 * t), 255);
      }
      d.SetPixel(x, y, c, -1);
    }
  }
  DString error;
  if (!d.SaveFile_BMP(ruta.c_str(), error)) {
    std::fprintf(stderr, "make_symbols: %s: %s\n", ruta.c_str(), error.c_str());
    return false;
  }
  return true;
}

int main(int argc, char** argv) {
  std::string const carpeta = argc > 1 ? argv[1] : "data/symbols/internal";
  bool ok = Escribe_Flecha(carpeta + "/street_arrow.bmp");
  ok = Escribe_Tunel(carpeta + "/tunnel.png") && ok;
  ok = Escribe_Cielo(carpeta + "/satelites.bmp") && ok;
  return ok ? 0 : 1;
}
