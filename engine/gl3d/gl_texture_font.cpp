/*
 * Draws a range of characters once into a shared bitmap and then paints text by copying cells out
 * of it. Create renders the cells and fills the glyph table; SaveFile and LoadFile move table and
 * pixels to and from disk. Two paths use the result: DrawGlyph copies from bitmap_ through the
 * software context, while BeginText, DrawText and EndText, called in that order, draw from
 * textura_. LoadFile fills one or the other, as its como_textura argument says. Both paths find
 * cells through Glyph and turn the stored fractions back into pixels with ancho_ and alto_ or the
 * bitmap's own size.
 */
#include "engine/gl3d/gl_texture_font.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "engine/base/color_ig.h"
#include "engine/base/dstring.h"
#include "engine/gl3d/opengl_functions.h"
#include "engine/gl3d/textura_ig.h"
#include "engine/base/string_nom_fitx.h"
#include "engine/graphics/idc.h"
#include "engine/graphics/idc_dir.h"
#include "engine/graphics/imagen_ig.h"
#include "engine/graphics/rasterizer/matriz3_fixed.h"
#include "platform/file_system.h"
#include "platform/wintypes.h"

namespace {

// The glyph bitmap is ground and glyphs only: a texture of more than 4096 pixels a side has no use.
constexpr int kMaxLado = 4096;

int Trunca(double v) { return static_cast<int>(v); }

}  // namespace

// A texture name can only be deleted through a current table, so a driver about to close publishes
// its own first, as IDCOpenGL::Destroy does.
TGLTextureFont::~TGLTextureFont() {
  delete[] glifos_;
  if (textura_ != 0) {
    TOpenGLFunctions* gl = CurrentTextureFunctions();
    if (gl != nullptr && gl->glDeleteTextures != nullptr) gl->glDeleteTextures(1, &textura_);
  }
  textura_ = 0;
}

TGLTextureFont::TGlyph const* TGLTextureFont::Glyph(int codigo) const {
  if (glifos_ == nullptr || codigo < primero_ || codigo > ultimo_) return nullptr;
  return &glifos_[codigo - primero_];
}

bool TGLTextureFont::SetFlags(int flags) {
  derecha_izquierda_ = (flags & 2) != 0;
  return true;
}

bool TGLTextureFont::Create(char const* face, int size, int ancho, int alto, int primero, int ultimo, int estilo,
                            bool alpha, bool guardar, int flags_texto) {
  // Stays false until the bitmap is finished, so DrawGlyph draws nothing after a failed call.
  // Codes stop at 255 because texts are looked up byte by byte.
  cargada_ = false;
  if (ancho < 1 || alto < 1 || ancho > kMaxLado || alto > kMaxLado || primero < 0 || ultimo > 255 ||
      ultimo < primero)
    return false;
  delete[] glifos_;
  glifos_ = new TGlyph[static_cast<size_t>(ultimo - primero + 1)];
  ancho_ = ancho;
  alto_ = alto;
  primero_ = primero;
  ultimo_ = ultimo;

  bool const perfilada = estilo == 1;
  TDibIGrasterizable lienzo;
  if (!lienzo.Crea(ancho, alto)) return false;
  IDCdir dc;
  dc.view_width = static_cast<float>(ancho);
  dc.view_height = static_cast<float>(alto);
  dc.BeginPaint(lienzo);
  // The light red ground of an outlined font is what its alpha plane later makes transparent.
  TColorIG const fondo = perfilada ? TColoresIG::F_LtRed() : TColoresIG::F_Black();
  dc.SetPen(fondo, 1, 0);
  dc.SetBrush(fondo, 0);
  dc.Clear(fondo);
  dc.SetFont(face, size, 0, 0, 0, perfilada ? 700 : 400, false, false, 1.0f);
  dc.SetTextColor(TColoresIG::F_White());
  dc.SetBkColor(TColoresIG::F_Black());
  dc.SetBkMode(1);

  int alto_linea = dc.GetTextExtent("W", 1, 1252).cy + (perfilada ? 2 : 0);
  TDibIG flecha;
  bool con_flecha = false;
  if (perfilada) {
    TStringNomFitx ruta;
    ruta.Set_Path_y_Fitx(TStringNomFitx::Ret_Path_Exe().c_str(), "symbols");
    ruta.Set_Path_y_Fitx(DString(ruta).c_str(), "internal");
    ruta.Set_Path_y_Fitx(DString(ruta).c_str(), "street_arrow.bmp");
    DString error;
    // A sprite that cannot be read does not fail the font: ">" and "<" then keep their plain
    // characters.
    if (flecha.ReadFile_BMP(ruta.c_str(), error)) {
      flecha.ConvertDIB_16xAlpha();
      con_flecha = flecha.Width() > 0 && flecha.AHeight() > 0;
    }
  }
  alto_linea = std::max(alto_linea, 1);

  int x = 0, y = 0;
  for (int c = primero; c <= ultimo; ++c) {
    char const texto[2] = {static_cast<char>(c), 0};
    TSizeIG s = dc.GetTextExtent(texto, 1, 1252);
    int w = s.cx, h = s.cy;
    bool const es_flecha = perfilada && con_flecha && (c == '>' || c == '<');
    if (perfilada) {
      // The cell takes the sprite's width in place of the character's; the 2 added next leave one
      // pixel of outline on each side.
      if (es_flecha) w = flecha.Width();
      w += 2;
      h += 2;
    }
    // Starts a new row when the cell and its one-pixel gap do not fit: with ancho 256, x 250 and w
    // 8, 259 is past the edge, so the cell goes to x = 0 one row down.
    if (x + w + 1 > ancho) {
      y += alto_linea;
      x = 0;
    }
    if (perfilada) {
      // Eight white copies, each a pixel off centre, go down first; the black character drawn over
      // the middle leaves a white outline one pixel wide.
      for (int dy = -1; dy <= 1; ++dy) {
        for (int dx = -1; dx <= 1; ++dx) {
          if (dx == 0 && dy == 0) continue;
          TRectIG r(x + 1 + dx, y + 1 + dy, x + w + dx, y + h + dy);
          dc.DrawTextW(texto, 1, r, flags_texto | DT_NOCLIP | DT_SINGLELINE, 1252);
        }
      }
      dc.SetTextColor(TColoresIG::F_Black());
      TRectIG r(x + 1, y + 1, x + w, y + h);
      dc.DrawTextW(texto, 1, r, flags_texto | DT_NOCLIP | DT_SINGLELINE, 1252);
      dc.SetTextColor(TColoresIG::F_White());
      if (es_flecha) {
        TRectIG const origen(0, 0, flecha.Width(), flecha.AHeight());
        // For "<" the left and right edges are swapped, which asks the stretch for a mirrored
        // sprite.
        TRectIG const celda = c == '>' ? TRectIG(x, y, x + w, y + h) : TRectIG(x + w, y, x, y + h);
        dc.StretchDIBits_Transparent(celda, origen, flecha, nullptr);
      }
    } else {
      TRectIG r(x, y, x + w, y + h);
      dc.DrawTextW(texto, 1, r, flags_texto | DT_NOCLIP | DT_SINGLELINE, 1252);
    }
    // Stored as fractions, which serve directly as texture coordinates. In a bitmap 256 wide, a
    // cell at x = 64 with w = 16 gets s0 = 0.25, s1 = 0.3125 and ancho = 0.0625.
    TGlyph& g = glifos_[c - primero];
    g.ancho = static_cast<float>(w) / static_cast<float>(ancho);
    g.alto = static_cast<float>(h) / static_cast<float>(alto);
    g.s0 = static_cast<float>(x) / static_cast<float>(ancho);
    g.t0 = static_cast<float>(y) / static_cast<float>(alto);
    g.s1 = static_cast<float>(x + w) / static_cast<float>(ancho);
    g.t1 = static_cast<float>(y + h) / static_cast<float>(alto);
    x += w + 1;
  }
  dc.EndPaint();
  if (!bitmap_.Asigna(lienzo)) return false;
  // Must come before saving, because SaveFile copies two bytes per pixel.
  bitmap_.ConvertDIB_Bits(16, 565);
  cargada_ = true;
  if (guardar) {
    TStringNomFitx ruta;
    ruta.Set_Path_y_Fitx(TStringNomFitx::Ret_Path_Exe().c_str(), "symbols");
    DString nombre(face);
    nombre += ".glf";
    ruta.Set_Path_y_Fitx(DString(ruta).c_str(), nombre.c_str());
    if (!SaveFile(ruta.c_str())) {
      cargada_ = false;
      return false;
    }
  }
  // Done after saving, so the file holds the pixels as they were before the alpha plane was made.
  if (alpha) {
    bitmap_.CreaAlphaCanalRojo(100);
    cargada_ = true;
  }
  return true;
}

// Truncates each glyph's width by itself, unlike GetGLTextExtent. When the bitmap's sides are
// powers of two the fractions are exact, and the products give back the pixel sizes that Create
// measured.
TSizeIG TGLTextureFont::GetTextExtent(char const* texto) const {
  TSizeIG s(0, 0);
  if (texto == nullptr || glifos_ == nullptr) return s;
  for (unsigned char const* p = reinterpret_cast<unsigned char const*>(texto); *p != 0; ++p) {
    TGlyph const* g = Glyph(*p);
    if (g == nullptr) continue;
    s.cx += Trunca(static_cast<double>(ancho_) * g->ancho);
    s.cy = std::max(s.cy, Trunca(static_cast<double>(alto_) * g->alto));
  }
  return s;
}

int TGLTextureFont::DrawGlyph(int codigo, TMatriz3Fixed const& origen, TMatriz3Fixed const& colocacion, IDC& dc) {
  TGlyph const* g = Glyph(codigo);
  if (g == nullptr || !cargada_) return 0;
  int const W = std::abs(bitmap_.Width()), H = bitmap_.AHeight();
  // Adding 0.5 before the cut rounds to the nearest pixel. The height loses 2 and the top moves
  // down 1, so the cell's first and last rows are left out: a cell 18 high at row 40 is read as 16
  // rows from row 41.
  int const gw = Trunca(g->ancho * W + 0.5);
  int const x0 = Trunca(g->s0 * W + 0.5);
  int const gh = Trunca(g->alto * H + 0.5) - 2;
  int const y0 = Trunca(g->t0 * H + 0.5) + 1;
  if (gw <= 0 || gh <= 0) return gw;
  TRectIG const fuente(x0, y0, x0 + gw, y0 + gh);
  TRectIG const destino = colocacion.TransformRect(TRectIG(0, 0, gw, gh));
  TMatriz3Fixed movida = origen;
  // origen answers in pixels of the glyph, while the bitmap holds many cells, so the cell's corner
  // is added to both translations in the matrix's fixed-point scale. With shift 16 and x0 = 64
  // that adds 4 194 304. The range test keeps the shift count valid, and a copy is changed so the
  // caller's matrix stays as it was.
  if (movida.shift >= 0 && movida.shift < 32) {
    movida.m[2] = static_cast<int32_t>(movida.m[2] + (int64_t{x0} << movida.shift));
    movida.m[5] = static_cast<int32_t>(movida.m[5] + (int64_t{y0} << movida.shift));
  }
  TAdvStetchDIBitsData d;
  d.flags = 32;
  d.alpha = 255;
  d.matriz_fija = &movida;
  dc.StretchDIBits_Adv(destino, fuente, bitmap_, &d);
  return gw;
}

namespace {

void PonInt(std::vector<uint8_t>& b, uint32_t v) {
  for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(v >> (8 * i)));
}
uint32_t LeeInt(uint8_t const* p) {
  return uint32_t{p[0]} | (uint32_t{p[1]} << 8) | (uint32_t{p[2]} << 16) | (uint32_t{p[3]} << 24);
}
float LeeFloat(uint8_t const* p) {
  uint32_t const v = LeeInt(p);
  float f;
  std::memcpy(&f, &v, 4);
  return f;
}

// The path of a name's font file under the program folder.
DString RutaFuente(char const* nombre) {
  TStringNomFitx ruta;
  ruta.Set_Path_y_Fitx(TStringNomFitx::Ret_Path_Exe().c_str(), "symbols");
  DString fichero(nombre);
  fichero += ".glf";
  ruta.Set_Path_y_Fitx(DString(ruta).c_str(), fichero.c_str());
  return DString(ruta);
}

}  // namespace

// Layout: a 24-byte header of six little-endian words (0, width, height, first code, last code,
// 0), 24 bytes of floats per glyph, then the pixels. Codes 32 to 126 in a 256 x 256 bitmap take 24
// + 95 * 24 + 131 072 = 133 376 bytes.
bool TGLTextureFont::SaveFile(char const* ruta) const {
  if (glifos_ == nullptr || ruta == nullptr) return false;
  std::vector<uint8_t> b;
  for (uint32_t v : {0u, static_cast<uint32_t>(ancho_), static_cast<uint32_t>(alto_), static_cast<uint32_t>(primero_),
                     static_cast<uint32_t>(ultimo_), 0u})
    PonInt(b, v);
  for (int i = 0; i <= ultimo_ - primero_; ++i) {
    TGlyph const& g = glifos_[i];
    for (float f : {g.ancho, g.alto, g.s0, g.t0, g.s1, g.t1}) {
      uint32_t v;
      std::memcpy(&v, &f, 4);
      PonInt(b, v);
    }
  }
  // Pixels row after row from the top, 16 bits each; a missing bitmap writes a black one.
  for (int y = 0; y < alto_; ++y)
    for (int x = 0; x < ancho_; ++x) {
      uint16_t v = 0;
      if (bitmap_.GetBits() != nullptr && x < bitmap_.Width() && y < bitmap_.AHeight()) {
        // A negative height marks rows stored from the top; otherwise they are stored from the
        // bottom, so with 4 rows the top one is row 3.
        int const fila = bitmap_.Height() < 0 ? y : bitmap_.AHeight() - 1 - y;
        std::memcpy(&v, bitmap_.GetBits() + static_cast<size_t>(fila) * bitmap_.LineSizeBytes() + 2 * x, 2);
      }
      b.push_back(static_cast<uint8_t>(v));
      b.push_back(static_cast<uint8_t>(v >> 8));
    }
  std::FILE* f = plat::OpenFile(ruta, "wb");
  if (f == nullptr) return false;
  bool const ok = std::fwrite(b.data(), 1, b.size(), f) == b.size();
  // The file is closed even after a short write, and an error that shows up only when closing
  // counts as a failure.
  return std::fclose(f) == 0 && ok;
}

bool TGLTextureFont::Load(char const* nombre, DString& error, bool como_textura) {
  return LoadFile(RutaFuente(nombre).c_str(), error, como_textura);
}

bool TGLTextureFont::LoadFile(char const* ruta, DString& error, bool como_textura) {
  delete[] glifos_;
  glifos_ = nullptr;
  cargada_ = false;
  std::FILE* f = ruta != nullptr ? plat::OpenFile(ruta, "rb") : nullptr;
  if (f == nullptr) {
    error = "Cannot open ";
    error += ruta != nullptr ? ruta : "";
    return false;
  }
  std::vector<uint8_t> datos;
  uint8_t trozo[65536];
  size_t n;
  // A font bitmap is at most 4096 x 4096 words; anything longer is refused unread.
  constexpr size_t kMaxFichero = 24 + 256 * 24 + size_t{4096} * 4096 * 2;
  while ((n = std::fread(trozo, 1, sizeof trozo, f)) > 0 && datos.size() <= kMaxFichero)
    datos.insert(datos.end(), trozo, trozo + n);
  std::fclose(f);
  auto malo = [&]() {
    error = "Bad font file ";
    error += ruta;
    return false;
  };
  if (datos.size() < 24) return malo();
  int const w = static_cast<int>(LeeInt(&datos[4])), h = static_cast<int>(LeeInt(&datos[8]));
  int const p = static_cast<int>(LeeInt(&datos[12])), u = static_cast<int>(LeeInt(&datos[16]));
  if (w < 1 || w > kMaxLado || h < 1 || h > kMaxLado || p < 0 || u > 255 || p > u) return malo();
  size_t const glifos = static_cast<size_t>(u - p + 1);
  // An exact match, which is what lets the glyph and pixel reads below go without bounds checks of
  // their own.
  if (datos.size() != 24 + glifos * 24 + static_cast<size_t>(w) * h * 2) return malo();
  // Kept local until all its values have passed, so a refused file leaves glifos_ null. The order
  // of the six floats is that of TGlyph's fields.
  TGlyph* tabla = new TGlyph[glifos];
  for (size_t i = 0; i < glifos; ++i) {
    float v[6];
    for (int k = 0; k < 6; ++k) {
      v[k] = LeeFloat(&datos[24 + i * 24 + k * 4]);
      if (!std::isfinite(v[k]) || v[k] < 0.0f || v[k] > 1.0f) {
        delete[] tabla;
        return malo();
      }
    }
    tabla[i] = {v[0], v[1], v[2], v[3], v[4], v[5]};
  }
  glifos_ = tabla;
  ancho_ = w;
  alto_ = h;
  primero_ = p;
  ultimo_ = u;
  cargada_ = true;
  uint8_t const* pixeles = &datos[24 + glifos * 24];
  // The upload needs a published table and a current context. On this path bitmap_ is not filled,
  // so DrawGlyph has no pixels from this file to draw.
  if (como_textura) {
    TOpenGLFunctions* gl = CurrentTextureFunctions();
    if (gl != nullptr && gl->glTexImage2D != nullptr) {
      if (textura_ == 0) gl->glGenTextures(1, &textura_);
      gl->glBindTexture(GL_TEXTURE_2D, textura_);
      gl->glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, static_cast<GLfloat>(GL_CLAMP_TO_EDGE));
      gl->glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, static_cast<GLfloat>(GL_CLAMP_TO_EDGE));
      gl->glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, static_cast<GLfloat>(GL_LINEAR));
      gl->glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, static_cast<GLfloat>(GL_LINEAR));
      gl->glTexEnvf(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, static_cast<GLfloat>(GL_MODULATE));
      // Rows are packed without padding: at a width of 5 a row is 10 bytes, and the default
      // alignment of 4 would step 12.
      gl->glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
      gl->glTexImage2D(GL_TEXTURE_2D, 0, GL_LUMINANCE_ALPHA, w, h, 0, GL_LUMINANCE_ALPHA, GL_UNSIGNED_BYTE, pixeles);
    }
  } else {
    // The negative height makes the rows run from the top, as in the file. They are copied one by
    // one because a bitmap line may be longer than w * 2 bytes.
    if (bitmap_.Crea(w, -h, 16)) {
      for (int y = 0; y < h; ++y)
        std::memcpy(bitmap_.GetBits() + static_cast<size_t>(y) * bitmap_.LineSizeBytes(),
                    pixeles + static_cast<size_t>(y) * w * 2, static_cast<size_t>(w) * 2);
    }
  }
  return true;
}

// Sets up blending, texture and colour for the DrawText calls that follow. The texture matrix is
// reset so that the glyph fractions are used unscaled, and GL_MODELVIEW is left selected.
void TGLTextureFont::BeginText(TColorIG const& color) {
  TOpenGLFunctions* gl = CurrentTextureFunctions();
  if (gl == nullptr || gl->glBindTexture == nullptr) return;
  gl->glBindTexture(GL_TEXTURE_2D, textura_);
  gl->glEnable(GL_BLEND);
  gl->glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  gl->glEnable(GL_TEXTURE_2D);
  gl->glColor4f(color.Red() / 256.0f, color.Green() / 256.0f, color.Blue() / 256.0f, 1.0f);
  gl->glEnableClientState(GL_TEXTURE_COORD_ARRAY);
  gl->glMatrixMode(GL_TEXTURE);
  gl->glLoadIdentity();
  gl->glScalef(1.0f, 1.0f, 1.0f);
  gl->glMatrixMode(GL_MODELVIEW);
}

void TGLTextureFont::DrawText(char const* texto, int x, int y) {
  TOpenGLFunctions* gl = CurrentTextureFunctions();
  if (texto == nullptr || glifos_ == nullptr || gl == nullptr || gl->glDrawElements == nullptr) return;
  // Corners run top left, bottom left, bottom right, top right. In the order 1, 2, 0, 3 the strip
  // makes triangles 1-2-0 and 2-0-3, which together cover the cell.
  static GLubyte const indices[4] = {1, 2, 0, 3};
  int const n = static_cast<int>(std::strlen(texto));
  gl->glEnableClientState(GL_VERTEX_ARRAY);
  for (int k = 0; k < n; ++k) {
    unsigned char const c = static_cast<unsigned char>(texto[derecha_izquierda_ ? n - 1 - k : k]);
    TGlyph const* g = Glyph(c);
    if (g == nullptr) continue;
    float const gw = static_cast<float>(ancho_) * g->ancho, gh = static_cast<float>(alto_) * g->alto;
    // Right to left, x is the right edge and the text is walked from its last byte: "ab" at x =
    // 100 with widths of 10 puts b at 90 and a at 80.
    if (derecha_izquierda_) x = Trunca(x - gw);
    GLshort const xyz[8] = {static_cast<GLshort>(x), static_cast<GLshort>(y), static_cast<GLshort>(x),
                            static_cast<GLshort>(Trunca(y + gh)), static_cast<GLshort>(Trunca(x + gw)),
                            static_cast<GLshort>(Trunca(y + gh)), static_cast<GLshort>(Trunca(x + gw)),
                            static_cast<GLshort>(y)};
    GLfloat const st[8] = {g->s0, g->t0, g->s0, g->t1, g->s1, g->t1, g->s1, g->t0};
    gl->glVertexPointer(2, GL_SHORT, 0, xyz);
    gl->glTexCoordPointer(2, GL_FLOAT, 0, st);
    gl->glDrawElements(GL_TRIANGLE_STRIP, 4, GL_UNSIGNED_BYTE, indices);
    if (!derecha_izquierda_) x = Trunca(x + gw);
  }
}

void TGLTextureFont::EndText() {
  TOpenGLFunctions* gl = CurrentTextureFunctions();
  if (gl == nullptr || gl->glDisable == nullptr) return;
  gl->glDisable(GL_BLEND);
  gl->glDisable(GL_TEXTURE_2D);
  gl->glDisableClientState(GL_TEXTURE_COORD_ARRAY);
}

void TGLTextureFont::GetGLTextExtent(char const* texto, int& ancho, int& alto) const {
  ancho = 0;
  alto = 0;
  if (texto == nullptr || *texto == 0 || glifos_ == nullptr) return;
  // The height is that of the code primero_, whatever the text holds. For the width, three glyphs
  // of 10 pixels sum to 32.7 and give 32, where GetTextExtent gives 30.
  alto = Trunca(glifos_[0].alto * static_cast<float>(alto_));
  float suma = 0.0f;
  for (unsigned char const* p = reinterpret_cast<unsigned char const*>(texto); *p != 0; ++p) {
    TGlyph const* g = Glyph(*p);
    if (g != nullptr) suma += g->ancho * static_cast<float>(ancho_) + 0.9f;
  }
  ancho = Trunca(suma);
}
