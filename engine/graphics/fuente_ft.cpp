#include "engine/graphics/fuente_ft.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H

#include <algorithm>
#include <strings.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unordered_map>
#include <vector>

#include "engine/graphics/rasterizer/rasterizer_zkv16.h"

namespace {

constexpr char kFamiliaDefecto[] = "DejaVu Sans";
constexpr int kCeldaDefecto = 16;
constexpr char32_t kReemplazo = 0xFFFD;

// The library lives for the process: fonts held by process globals may be freed after any static
// destructor would have run, so it is never released.
FT_Library Biblioteca() {
  static FT_Library lib = [] {
    FT_Library l = nullptr;
    if (FT_Init_FreeType(&l) != 0) l = nullptr;
    return l;
  }();
  return lib;
}

struct CaraEncontrada {
  char archivo[512] = {};
  int indice = 0;
};

// Answers of fontconfig already given: family, weight and slant to face file.
struct EntradaCache {
  char familia[LF_FACESIZE * 3 + 1] = {};
  bool negrita = false;
  bool cursiva = false;
  CaraEncontrada cara;
};
constexpr int kEntradasCache = 32;
EntradaCache g_cache_caras[kEntradasCache];
int g_siguiente_cara = 0;

// The face file for a family, weight and slant. Asking fontconfig is slow (it scans its cache), and
// painters select fonts every frame, so answers are kept (the oldest giving way when the table is
// full); painting thread only.
bool BuscaCara(char const* familia, bool negrita, bool cursiva, CaraEncontrada& out) {
  EntradaCache* const cache = g_cache_caras;
  int& siguiente = g_siguiente_cara;
  for (int k = 0; k < kEntradasCache; ++k) {
    EntradaCache const& e = cache[k];
    if (e.cara.archivo[0] != 0 && e.negrita == negrita && e.cursiva == cursiva && std::strcmp(e.familia, familia) == 0) {
      out = e.cara;
      return true;
    }
  }
  // fontconfig's own tables are released at exit, after the last face was looked up.
  static bool const fin = [] { return std::atexit(FcFini) == 0; }();
  (void)fin;
  FcPattern* pat = FcPatternCreate();
  if (pat == nullptr) return false;
  FcPatternAddString(pat, FC_FAMILY, reinterpret_cast<FcChar8 const*>(familia));
  FcPatternAddInteger(pat, FC_WEIGHT, negrita ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
  FcPatternAddInteger(pat, FC_SLANT, cursiva ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
  FcPatternAddBool(pat, FC_SCALABLE, FcTrue);
  FcConfigSubstitute(nullptr, pat, FcMatchPattern);
  FcDefaultSubstitute(pat);
  FcResult res = FcResultNoMatch;
  FcPattern* match = FcFontMatch(nullptr, pat, &res);
  FcPatternDestroy(pat);
  if (match == nullptr) return false;
  bool ok = false;
  // fontconfig always answers something; a face of another family than the one asked for is not
  // what the painter named, and the system's default face takes its place.
  bool familia_igual = false;
  FcChar8* f = nullptr;
  for (int i = 0; FcPatternGetString(match, FC_FAMILY, i, &f) == FcResultMatch; ++i) {
    if (FcStrCmpIgnoreCase(f, reinterpret_cast<FcChar8 const*>(familia)) == 0) familia_igual = true;
  }
  FcChar8* archivo = nullptr;
  int indice = 0;
  if (familia_igual && FcPatternGetString(match, FC_FILE, 0, &archivo) == FcResultMatch) {
    if (FcPatternGetInteger(match, FC_INDEX, 0, &indice) != FcResultMatch) indice = 0;
    if (std::strlen(reinterpret_cast<char const*>(archivo)) < sizeof(out.archivo)) {
      std::snprintf(out.archivo, sizeof(out.archivo), "%s", reinterpret_cast<char const*>(archivo));
      out.indice = indice;
      ok = true;
    }
  }
  FcPatternDestroy(match);
  if (!ok && std::strcmp(familia, kFamiliaDefecto) != 0) ok = BuscaCara(kFamiliaDefecto, negrita, cursiva, out);
  if (ok && std::strlen(familia) < sizeof(g_cache_caras[0].familia)) {
    EntradaCache& e = cache[siguiente];
    siguiente = (siguiente + 1) % kEntradasCache;
    std::snprintf(e.familia, sizeof(e.familia), "%s", familia);
    e.negrita = negrita;
    e.cursiva = cursiva;
    e.cara = out;
  }
  return ok;
}

// The next code point of UTF-16 text; a lone surrogate is the replacement character.
char32_t Siguiente(char16_t const* t, int n, int& i) {
  char16_t const c = t[i++];
  if (c >= 0xD800 && c <= 0xDBFF) {
    if (i < n && t[i] >= 0xDC00 && t[i] <= 0xDFFF) {
      char32_t const cp = 0x10000 + ((static_cast<char32_t>(c) - 0xD800) << 10) + (t[i] - 0xDC00);
      ++i;
      return cp;
    }
    return kReemplazo;
  }
  if (c >= 0xDC00 && c <= 0xDFFF) return kReemplazo;
  return c;
}

int Redondea26_6(FT_Pos v) { return static_cast<int>((v + 32) >> 6); }

}  // namespace

char const* TFuenteFT::Familia(char16_t const* face) {
  static char buf[LF_FACESIZE * 3 + 1];
  if (face == nullptr || face[0] == 0) return kFamiliaDefecto;
  // Face names are ASCII in practice; anything else is not a family fontconfig could hold here.
  int n = 0;
  for (int i = 0; i < LF_FACESIZE && face[i] != 0; ++i) {
    if (face[i] >= 0x80) return kFamiliaDefecto;
    buf[n++] = static_cast<char>(face[i]);
  }
  buf[n] = 0;
  if (strcasecmp(buf, "Arial") == 0) return "Liberation Sans";
  return buf;
}

TFuenteFT* TFuenteFT::Crea(LOGFONTW const& lf) {
  FT_Library lib = Biblioteca();
  if (lib == nullptr) return nullptr;
  CaraEncontrada cara;
  bool const negrita = lf.lfWeight >= 600;
  if (!BuscaCara(Familia(lf.lfFaceName), negrita, lf.lfItalic != 0, cara)) return nullptr;
  FT_Face face = nullptr;
  if (FT_New_Face(lib, cara.archivo, cara.indice, &face) != 0) return nullptr;
  if (!FT_IS_SCALABLE(face) || face->units_per_EM == 0) {
    FT_Done_Face(face);
    return nullptr;
  }
  // The cell of the system's fonts is the Windows ascent plus descent (OS/2), else the hhea box.
  int asc_u = face->ascender;
  int desc_u = -face->descender;
  if (auto const* os2 = static_cast<TT_OS2 const*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
      os2 != nullptr && os2->version != 0xFFFF && os2->usWinAscent + os2->usWinDescent > 0) {
    asc_u = os2->usWinAscent;
    desc_u = os2->usWinDescent;
  }
  int const celda_u = std::max(1, asc_u + desc_u);
  int64_t const h = lf.lfHeight;
  int64_t em26;
  if (h < 0) {
    em26 = -h * 64;
  } else {
    int64_t const celda = h > 0 ? h : kCeldaDefecto;
    em26 = (celda * 64 * face->units_per_EM + celda_u / 2) / celda_u;
  }
  // Heights beyond a screen's are no text anyone reads; they only cost memory in the renderer.
  em26 = std::clamp<int64_t>(em26, 64, 2048 * 64);
  if (FT_Set_Char_Size(face, 0, static_cast<FT_F26Dot6>(em26), 72, 72) != 0) {
    FT_Done_Face(face);
    return nullptr;
  }
  TFuenteFT* f = new TFuenteFT();
  f->face_ = face;
  std::snprintf(f->archivo_, sizeof(f->archivo_), "%s", cara.archivo);
  f->indice_ = cara.indice;
  f->em26_ = static_cast<int>(em26);
  f->ascent_ = static_cast<int>((static_cast<int64_t>(asc_u) * em26 + face->units_per_EM * 32) /
                                (static_cast<int64_t>(face->units_per_EM) * 64));
  f->descent_ = static_cast<int>((static_cast<int64_t>(desc_u) * em26 + face->units_per_EM * 32) /
                                 (static_cast<int64_t>(face->units_per_EM) * 64));
  f->subrayado_ = lf.lfUnderline != 0;
  f->tachado_ = lf.lfStrikeOut != 0;
  f->escapement_ = static_cast<int>(((static_cast<int64_t>(lf.lfEscapement) % 3600) + 3600) % 3600);
  if (f->escapement_ != 0) {
    // Quarter turns are exact, so that their glyphs are the upright ones turned pixel for pixel.
    static constexpr double kCuartos[4][2] = {{1, 0}, {0, 1}, {-1, 0}, {0, -1}};
    if (f->escapement_ % 900 == 0) {
      f->cos_ = kCuartos[f->escapement_ / 900][0];
      f->sin_ = kCuartos[f->escapement_ / 900][1];
    } else {
      double const a = f->escapement_ * (3.14159265358979323846 / 1800.0);
      f->cos_ = std::cos(a);
      f->sin_ = std::sin(a);
    }
    // The outlines are turned after hinting (FreeType's transform, y up): the glyphs keep the
    // shapes and advances of the upright text.
    FT_Matrix m;
    m.xx = static_cast<FT_Fixed>(std::lround(f->cos_ * 65536.0));
    m.xy = static_cast<FT_Fixed>(std::lround(-f->sin_ * 65536.0));
    m.yx = static_cast<FT_Fixed>(std::lround(f->sin_ * 65536.0));
    m.yy = static_cast<FT_Fixed>(std::lround(f->cos_ * 65536.0));
    FT_Set_Transform(face, &m, nullptr);
  }
  return f;
}

struct TFuenteFT::Glifo {
  bool valido = false;
  bool con_cobertura = false;
  int avance = 0;
  // The coverage's top-left from the pen position on the baseline (y up), one byte a pixel.
  int izquierda = 0;
  int arriba = 0;
  int ancho = 0;
  int alto = 0;
  std::vector<uint8_t> cobertura;
};

struct TFuenteFT::Cache {
  // Latin-1 straight from the code point; the rest through the map.
  static constexpr char32_t kDirectos = 256;
  Glifo directos[kDirectos];
  std::unordered_map<char32_t, Glifo> otros;
  Glifo suelto;
  int glifos = 0;
  int64_t bytes = 0;

  void Vacia() {
    for (Glifo& g : directos) g = Glifo();
    otros.clear();
    glifos = 0;
    bytes = 0;
  }
};

int TFuenteFT::GlifosEnCache() const { return cache_ != nullptr ? cache_->glifos : 0; }
int64_t TFuenteFT::BytesEnCache() const { return cache_ != nullptr ? cache_->bytes : 0; }

TFuenteFT::Glifo const* TFuenteFT::Busca(char32_t cp, bool render) const {
  if (cache_ == nullptr) cache_ = std::make_unique<Cache>();
  Cache& c = *cache_;
  Glifo* g = cp < Cache::kDirectos ? &c.directos[cp] : nullptr;
  if (g == nullptr) {
    auto it = c.otros.find(cp);
    if (it != c.otros.end()) g = &it->second;
  }
  if (g != nullptr && g->valido && (g->con_cobertura || !render)) return g;
  if (!Carga(cp, render)) return nullptr;
  FT_GlyphSlot const slot = static_cast<FT_Face>(face_)->glyph;
  int64_t const tam = render ? static_cast<int64_t>(slot->bitmap.width) * slot->bitmap.rows : 0;
  bool const nuevo = g == nullptr || !g->valido;
  if (tam > kBytesCache) {
    // A glyph larger than the whole cache is drawn from a slot of its own, which the next such
    // glyph reuses.
    g = &c.suelto;
  } else {
    if ((nuevo && c.glifos >= kGlifosCache) || c.bytes + tam > kBytesCache) {
      c.Vacia();
      g = nullptr;
    }
    if (g == nullptr) g = cp < Cache::kDirectos ? &c.directos[cp] : &c.otros[cp];
    if (!g->valido) ++c.glifos;
    c.bytes += tam;
  }
  g->valido = true;
  // The advance along the baseline: a turned glyph's advance vector is turned, its metrics are not.
  g->avance = Redondea26_6(Girada() ? slot->metrics.horiAdvance : slot->advance.x);
  if (render) {
    FT_Bitmap const& bm = slot->bitmap;
    g->con_cobertura = true;
    g->izquierda = slot->bitmap_left;
    g->arriba = slot->bitmap_top;
    g->ancho = static_cast<int>(bm.width);
    g->alto = static_cast<int>(bm.rows);
    g->cobertura.assign(static_cast<size_t>(tam), 0);
    for (int fy = 0; fy < g->alto; ++fy) {
      uint8_t const* fila = bm.buffer + static_cast<int64_t>(fy) * bm.pitch;
      uint8_t* d = g->cobertura.data() + static_cast<int64_t>(fy) * g->ancho;
      for (int fx = 0; fx < g->ancho; ++fx) {
        d[fx] = bm.pixel_mode == FT_PIXEL_MODE_MONO ? (((fila[fx >> 3] >> (7 - (fx & 7))) & 1) != 0 ? 255 : 0)
                                                    : fila[fx];
      }
    }
  }
  if (g == &c.suelto) g->valido = false;
  return g;
}

TFuenteFT::~TFuenteFT() {
  if (face_ != nullptr) FT_Done_Face(static_cast<FT_Face>(face_));
}

bool TFuenteFT::Carga(uint32_t cp, bool render) const {
  FT_Face const face = static_cast<FT_Face>(face_);
  FT_UInt idx = FT_Get_Char_Index(face, cp);
  // A character the face lacks shows as the replacement character where the face has one.
  if (idx == 0) idx = FT_Get_Char_Index(face, kReemplazo);
  // Measuring needs no turned outline.
  FT_Int32 const flags = render ? (FT_LOAD_DEFAULT | FT_LOAD_RENDER) : (FT_LOAD_DEFAULT | FT_LOAD_IGNORE_TRANSFORM);
  return FT_Load_Glyph(face, idx, flags) == 0;
}

void TFuenteFT::Avances(char16_t const* t, int n, int* avances) const {
  int i = 0;
  while (i < n) {
    int const inicio = i;
    char32_t const cp = Siguiente(t, n, i);
    Glifo const* g = Busca(cp, false);
    avances[inicio] = g != nullptr ? g->avance : 0;
    for (int k = inicio + 1; k < i; ++k) avances[k] = 0;
  }
}

TSizeIG TFuenteFT::Mide(char16_t const* t, int n) const {
  int ancho = 0;
  int i = 0;
  while (i < n) {
    char32_t const cp = Siguiente(t, n, i);
    if (Glifo const* g = Busca(cp, false); g != nullptr) ancho += g->avance;
  }
  return TSizeIG(ancho, AltoCelda());
}

void TFuenteFT::Dibuja(TRasterizerZKV16& r, int x, int y, char16_t const* t, int n, uint16_t valor, int ux,
                       int uy) const {
  if (r.pixels == nullptr) return;
  FT_Face const face = static_cast<FT_Face>(face_);
  TRectIG const clip = *r.active_clip;
  // In 64 bits: a text placed far off the buffer must not wrap its positions around. Pen positions
  // along a turned baseline fall between pixels; each glyph is placed at the nearest one.
  int64_t const base = int64_t{uy} + ascent_;
  int64_t pen = ux;
  int i = 0;
  while (i < n) {
    char32_t const cp = Siguiente(t, n, i);
    Glifo const* g = Busca(cp, true);
    if (g == nullptr) continue;
    double sx = 0, sy = 0;
    Gira(x, y, static_cast<double>(pen), static_cast<double>(base), sx, sy);
    int64_t const x0 = std::llround(sx) + g->izquierda;
    int64_t const y0 = std::llround(sy) - g->arriba;
    // The part of the coverage inside the clip, found once per glyph.
    int64_t const fy0 = std::max<int64_t>(0, clip.top - y0);
    int64_t const fy1 = std::min<int64_t>(g->alto, clip.bottom - y0);
    int64_t const fx0 = std::max<int64_t>(0, clip.left - x0);
    int64_t const fx1 = std::min<int64_t>(g->ancho, clip.right - x0);
    for (int64_t fy = fy0; fy < fy1; ++fy) {
      uint8_t const* fila = g->cobertura.data() + fy * g->ancho;
      uint16_t* destino = r.Row(static_cast<int>(y0 + fy)) + x0;
      for (int64_t fx = fx0; fx < fx1; ++fx) {
        int const a = fila[fx];
        if (a == 255) {
          destino[fx] = valor;
        } else if (a != 0) {
          destino[fx] = Blend565(valor, destino[fx], a);
        }
      }
    }
    pen += g->avance;
  }
  if (!subrayado_ && !tachado_) return;
  int const grosor = std::max(1, Redondea26_6(FT_MulFix(face->underline_thickness, face->size->metrics.y_scale)));
  auto barra = [&](int64_t top) { Rellena(r, x, y, ux, top, pen, top + grosor, valor); };
  if (subrayado_) barra(base - Redondea26_6(FT_MulFix(face->underline_position, face->size->metrics.y_scale)));
  if (tachado_) barra(base - ascent_ / 3);
}

TRectIG TFuenteFT::Caja(int x, int y, int64_t ux0, int64_t uy0, int64_t ux1, int64_t uy1) const {
  double x_min = 0, y_min = 0, x_max = 0, y_max = 0;
  for (int k = 0; k < 4; ++k) {
    double sx = 0, sy = 0;
    Gira(x, y, static_cast<double>((k & 1) != 0 ? ux1 : ux0), static_cast<double>((k & 2) != 0 ? uy1 : uy0), sx, sy);
    x_min = k == 0 ? sx : std::min(x_min, sx);
    x_max = k == 0 ? sx : std::max(x_max, sx);
    y_min = k == 0 ? sy : std::min(y_min, sy);
    y_max = k == 0 ? sy : std::max(y_max, sy);
  }
  auto corta = [](double v) { return static_cast<int32_t>(std::clamp(v, double{INT32_MIN}, double{INT32_MAX})); };
  return TRectIG(corta(std::floor(x_min)), corta(std::floor(y_min)), corta(std::ceil(x_max)), corta(std::ceil(y_max)));
}

void TFuenteFT::Rellena(TRasterizerZKV16& r, int x, int y, int64_t ux0, int64_t uy0, int64_t ux1, int64_t uy1,
                        uint16_t valor) const {
  if (r.pixels == nullptr || ux1 <= ux0 || uy1 <= uy0) return;
  TRectIG const& clip = *r.active_clip;
  if (!Girada()) {
    int64_t const left = std::max<int64_t>(int64_t{x} + ux0, clip.left);
    int64_t const right = std::min<int64_t>(int64_t{x} + ux1, clip.right);
    int64_t const top = std::max<int64_t>(int64_t{y} + uy0, clip.top);
    int64_t const bottom = std::min<int64_t>(int64_t{y} + uy1, clip.bottom);
    for (int64_t py = top; py < bottom; ++py) {
      for (int64_t px = left; px < right; ++px) r.Row(static_cast<int>(py))[px] = valor;
    }
    return;
  }
  TRectIG const c = Caja(x, y, ux0, uy0, ux1, uy1);
  int const left = std::max(c.left, clip.left), right = std::min(c.right, clip.right);
  int const top = std::max(c.top, clip.top), bottom = std::min(c.bottom, clip.bottom);
  for (int py = top; py < bottom; ++py) {
    for (int px = left; px < right; ++px) {
      // The pixel's centre taken back into the text's frame.
      double const dx = px + 0.5 - x, dy = py + 0.5 - y;
      double const u = dx * cos_ - dy * sin_;
      double const v = dx * sin_ + dy * cos_;
      if (u >= static_cast<double>(ux0) && u < static_cast<double>(ux1) && v >= static_cast<double>(uy0) &&
          v < static_cast<double>(uy1))
        r.Row(py)[px] = valor;
    }
  }
}

void TFuenteFT::VaciaCacheCaras() {
  for (EntradaCache& e : g_cache_caras) e = EntradaCache();
  g_siguiente_cara = 0;
}
