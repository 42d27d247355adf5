// Makes a ".qfont" bitmap font from a TrueType file:
//   make_qfont FONT.ttf OUT.qfont HEIGHTS RANGES
// HEIGHTS is a comma list of pixel heights from small to large ("12,16,20"); RANGES a comma list of
// first:style pairs, the first code point of a 256-code range and 0 (regular) or 1 (bold), for
// example "0:0,0:1,0x600:0,0xFE00:0". Every glyph is rendered by FreeType at the height; its inverted
// coverage goes into 256-byte atlas rows, one cell of the face's ascent and descent per glyph with a blank column
// after it, and each range's atlas is packed with zlib.
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_BITMAP_H
#include FT_OUTLINE_H
#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

struct Rango {
  int first;
  int style;
};

void Int32(std::vector<uint8_t>& o, int32_t v) {
  uint32_t u = static_cast<uint32_t>(v);
  for (int i = 0; i < 4; ++i) o.push_back(static_cast<uint8_t>(u >> (8 * i)));
}
void Int16(std::vector<uint8_t>& o, int v) {
  uint16_t u = static_cast<uint16_t>(v);
  o.push_back(static_cast<uint8_t>(u));
  o.push_back(static_cast<uint8_t>(u >> 8));
}

std::vector<std::string> Trocea(std::string const& s) {
  std::vector<std::string> piezas;
  size_t a = 0;
  while (a <= s.size()) {
    size_t b = s.find(',', a);
    if (b == std::string::npos) b = s.size();
    if (b > a) piezas.push_back(s.substr(a, b - a));
    a = b + 1;
  }
  return piezas;
}

// One range at one height: its glyph records and atlas. False when the atlas would exceed 4096 rows.
bool Rinde(FT_Library lib, FT_Face cara, int H, Rango const& r, std::vector<uint8_t>& salida) {
  int const base = static_cast<int>((cara->size->metrics.ascender + 32) >> 6);
  // The em is the pixel height; descenders reach below it, so a cell holds ascent plus descent while
  // the line still advances by the height.
  int const bajo = static_cast<int>((-cara->size->metrics.descender + 63) >> 6);
  int const C = std::max(H, base + bajo);
  std::vector<uint8_t> atlas;
  struct Registro {
    int x, y, w, h, spacing;
  };
  std::vector<Registro> regs(256, Registro{0, 0, 0, 0, 0});
  // Column 0 of the first band stays blank: characters the face lacks point there.
  int cx = 1, banda = 0;
  auto Filas = [&](int filas) {
    if (atlas.size() < static_cast<size_t>(filas) * 256) atlas.resize(static_cast<size_t>(filas) * 256, 255);
  };
  Filas(C);
  for (int k = 0; k < 256; ++k) {
    FT_ULong codigo = static_cast<FT_ULong>(r.first + k);
    FT_UInt indice = FT_Get_Char_Index(cara, codigo);
    if (indice == 0) continue;
    if (FT_Load_Glyph(cara, indice, FT_LOAD_DEFAULT) != 0) continue;
    if (r.style == 1 && cara->glyph->format == FT_GLYPH_FORMAT_OUTLINE) {
      FT_Outline_Embolden(&cara->glyph->outline, 1 << 6);
    }
    if (FT_Render_Glyph(cara->glyph, FT_RENDER_MODE_NORMAL) != 0) continue;
    FT_Bitmap const& bm = cara->glyph->bitmap;
    int avance = static_cast<int>((cara->glyph->advance.x + 32) >> 6);
    int izq = cara->glyph->bitmap_left;
    int xmin = std::min(0, izq);
    int xmax = std::max(avance, izq + static_cast<int>(bm.width));
    int cw = std::max(1, std::min(xmax - xmin, 120));
    if (cx + cw + 1 > 256) {
      ++banda;
      cx = 0;
      if ((banda + 1) * C > 4096) return false;
      Filas((banda + 1) * C);
    }
    int y0 = banda * C;
    for (unsigned int fy = 0; fy < bm.rows; ++fy) {
      int fila = base - cara->glyph->bitmap_top + static_cast<int>(fy);
      if (fila < 0 || fila >= C) continue;
      for (unsigned int fx = 0; fx < bm.width; ++fx) {
        int col = izq - xmin + static_cast<int>(fx);
        if (col < 0 || col >= cw) continue;
        uint8_t cobertura = bm.buffer[static_cast<int>(fy) * bm.pitch + static_cast<int>(fx)];
        atlas[static_cast<size_t>(y0 + fila) * 256 + static_cast<size_t>(cx + col)] =
            static_cast<uint8_t>(255 - cobertura);
      }
    }
    regs[static_cast<size_t>(k)] = Registro{cx, y0, cw - 1, C - 1, avance - (cw - 1)};
    cx += cw + 1;
  }
  (void)lib;
  Int32(salida, r.first);
  salida.push_back(static_cast<uint8_t>(r.style));
  for (Registro const& g : regs) {
    Int16(salida, g.x);
    Int16(salida, g.y);
    salida.push_back(static_cast<uint8_t>(g.w));
    salida.push_back(static_cast<uint8_t>(g.h));
    salida.push_back(0);
    salida.push_back(static_cast<uint8_t>(static_cast<int8_t>(g.spacing)));
  }
  uLongf n = compressBound(static_cast<uLong>(atlas.size()));
  std::vector<uint8_t> empaquetado(n);
  if (compress(empaquetado.data(), &n, atlas.data(), static_cast<uLong>(atlas.size())) != Z_OK) return false;
  Int32(salida, static_cast<int32_t>(n));
  Int32(salida, static_cast<int32_t>(atlas.size()));
  salida.insert(salida.end(), empaquetado.begin(), empaquetado.begin() + static_cast<long>(n));
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 5) {
    std::fprintf(stderr, "usage: make_qfont FONT.ttf OUT.qfont HEIGHTS RANGES\n");
    return 2;
  }
  std::vector<int> alturas;
  for (std::string const& p : Trocea(argv[3])) alturas.push_back(std::atoi(p.c_str()));
  std::vector<Rango> rangos;
  for (std::string const& p : Trocea(argv[4])) {
    size_t dos = p.find(':');
    Rango r{static_cast<int>(std::strtol(p.substr(0, dos).c_str(), nullptr, 0)),
            dos == std::string::npos ? 0 : std::atoi(p.c_str() + dos + 1)};
    rangos.push_back(r);
  }
  FT_Library lib = nullptr;
  FT_Face cara = nullptr;
  if (FT_Init_FreeType(&lib) != 0 || FT_New_Face(lib, argv[1], 0, &cara) != 0) {
    std::fprintf(stderr, "make_qfont: cannot open the font %s\n", argv[1]);
    return 1;
  }
  std::vector<uint8_t> salida = {'Q', 'F', 'O', 'N', 'T', 0};
  Int32(salida, static_cast<int32_t>(alturas.size()));
  for (int H : alturas) {
    if (H < 1 || H > 255 || FT_Set_Pixel_Sizes(cara, 0, static_cast<FT_UInt>(H)) != 0) {
      std::fprintf(stderr, "make_qfont: the height %d cannot be rendered\n", H);
      return 1;
    }
    Int32(salida, H);
    Int32(salida, static_cast<int32_t>(rangos.size()));
    for (Rango const& r : rangos) {
      if (!Rinde(lib, cara, H, r, salida)) {
        std::fprintf(stderr, "make_qfont: the range 0x%X does not fit one atlas at %d\n", r.first, H);
        return 1;
      }
    }
  }
  salida.insert(salida.end(), {'Q', 'F', 'O', 'N', 'T', 'E', 'N', 'D'});
  FT_Done_Face(cara);
  FT_Done_FreeType(lib);
  FILE* f = std::fopen(argv[2], "wb");
  if (f == nullptr || std::fwrite(salida.data(), 1, salida.size(), f) != salida.size() || std::fclose(f) != 0) {
    std::fprintf(stderr, "make_qfont: cannot write %s\n", argv[2]);
    return 1;
  }
  return 0;
}
