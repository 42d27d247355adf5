#include <algorithm>
#include <cstring>
#include <memory>

#include "engine/base/dstring.h"
#include "engine/base/dustring.h"
#include "engine/graphics/font_ig.h"
#include "engine/graphics/fuente_ft.h"
#include "engine/graphics/idc.h"
#include "engine/graphics/idc_driver.h"
#include "engine/graphics/rasterizer/rasterizer_zkv16.h"

// Text on the drawing context. There is no system text layer: what the system would draw with its
// fonts is drawn with FreeType (TFuenteFT) on the surface's 16-bit pixels, through the rasterizer
// that draws the context's other primitives.

TSizeIG IDC::defaultFontCharSizesArial14px[IDC::kTamTablaCaracteres];
TSizeIG IDC::defaultFontCharSizesArial28px[IDC::kTamTablaCaracteres];
IDC::FuncionDibujaTexto IDC::text_draw_callback = nullptr;
IDC::FuncionMideTexto IDC::text_measure_callback = nullptr;
void* IDC::text_third_callback = nullptr;
void* IDC::text_callback_user = nullptr;

namespace {

constexpr int kPrimerIdStock = 10;
constexpr int kMaxEtiquetas = 5000;

// The stock list, created empty when the library loads and freed by IDC::DeleteGlobals.
VectorP<TFontIGStock>* NuevaListaStock() { return new VectorP<TFontIGStock>(10, 10, true); }
VectorP<TFontIGStock>* lista_stock = NuevaListaStock();

VectorP<TFontIGStock>& ListaStock() {
  if (lista_stock == nullptr) lista_stock = NuevaListaStock();
  return *lista_stock;
}

// The built-in stock fonts 1, 2 and 3, described on first use.
TFontIG* fuentes_fijas[3] = {nullptr, nullptr, nullptr};

// The face a surface draws with before any font is selected: the default face at the default cell.
TFuenteFT const* FuenteDefecto() {
  static TFuenteFT const* f = [] {
    LOGFONTW lf;
    std::memset(&lf, 0, sizeof(lf));
    lf.lfHeight = 16;
    return TFuenteFT::Crea(lf);
  }();
  return f;
}

int Codepage(int codepage) { return codepage < 0 ? 0 : codepage; }

// The draw hook's text: the bytes with the code page they are in.
DString TextoConCodepage(char const* text, int n, int codepage) {
  DString s;
  s.memcpy(text, n);
  s.memcat(n, "", 1);
  s.SetCodepage(Codepage(codepage) != 0 ? codepage : DUString::default_codepage);
  return s;
}

bool Vacio(char const* text, int length) { return text == nullptr || text[0] == 0 || length == 0; }

// The rasterizer's clip narrowed to a rectangle for the time of one text, then put back.
class RecorteTemporal {
 public:
  RecorteTemporal(TRasterizerZKV16& r, TRectIG const& rect) : r_(r), clip_(r.clip), activo_(r.active_clip) {
    TRectIG const& c = *activo_;
    r.clip = TRectIG(std::max(c.left, rect.left), std::max(c.top, rect.top), std::min(c.right, rect.right),
                     std::min(c.bottom, rect.bottom));
    r.active_clip = &r.clip;
  }
  ~RecorteTemporal() {
    r_.clip = clip_;
    r_.active_clip = activo_;
  }
  RecorteTemporal(RecorteTemporal const&) = delete;
  RecorteTemporal& operator=(RecorteTemporal const&) = delete;

 private:
  TRasterizerZKV16& r_;
  TRectIG const clip_;
  TRectIG* const activo_;
};

}  // namespace

// ---- Fonts ----

void IDC::SetFont(TFontIG& font) {
  current_font_height = font.lf.lfHeight;
  font.Prepare(static_cast<float>(display_scale));
  if (font.Handle() != borrowed_font) {
    RestoreFont();
    borrowed_font = font.Handle();
    own_font_flag = 0;
  }
}

void IDC::SetFont(LOGFONTW const& lf, bool) {
  RestoreFont();
  TFuenteFT* f = TFuenteFT::Crea(lf);
  // A font that cannot be made is not selected: the surface keeps its default face.
  if (f == nullptr) return;
  own_font = CreaObjeto(TObjetoGDI::kFont, 0, lf.lfHeight, 0);
  own_font->fuente = f;
  own_font_flag = 1;
}

void IDC::SetFont(char const* face, int height, int, int escapement, int orientation, int weight, bool, bool,
                  float) {
  current_font_height = height;
  LOGFONTW lf;
  std::memset(&lf, 0, sizeof(lf));
  Describe_Face(lf.lfFaceName, face != nullptr ? face : "Arial");
  lf.lfHeight = height;
  lf.lfWeight = weight;
  lf.lfEscapement = escapement;
  lf.lfOrientation = orientation;
  lf.lfCharSet = static_cast<uint8_t>(charset_idc);
  SetFont(lf, true);
}

void IDC::SetFontStock(int id) {
  TFontIG* f = nullptr;
  if (id >= kPrimerIdStock) {
    f = GetStockFont(id);
  } else if (id >= 1 && id <= 3) {
    TFontIG*& fija = fuentes_fijas[id - 1];
    if (fija == nullptr) {
      fija = new TFontIG();
      // 1 keeps its height at every display scale, 2 grows by half of it, 3 (bold) grows fully.
      static constexpr int kAltos[3] = {11, 11, 14};
      static constexpr float kFactores[3] = {0.0f, 0.5f, 1.0f};
      fija->Create("Arial", kAltos[id - 1], display_scale, id == 3, kFactores[id - 1]);
    }
    f = fija;
  }
  if (f != nullptr) SetFont(*f);
}

int IDC::CreateStockFont(char const* face, int height, int scale, bool bold, float factor) {
  VectorP<TFontIGStock>& lista = ListaStock();
  int const s = std::max(scale, 1);
  for (int i = 0; i < lista.Count(); ++i) {
    TFontIGStock const& e = lista[i];
    if (e.height == height && std::max(e.DisplayScale(), 1) == s && e.bold == bold &&
        e.face == (face != nullptr ? face : ""))
      return i + kPrimerIdStock;
  }
  TFontIGStock* nuevo = new TFontIGStock(face != nullptr ? face : "", height, bold);
  nuevo->Create(face, height, s, bold, factor);
  return lista.Insert(nuevo) + kPrimerIdStock;
}

TFontIGStock* IDC::GetStockFont(int id) {
  VectorP<TFontIGStock>& lista = ListaStock();
  int const i = id - kPrimerIdStock;
  if (i < 0 || i >= lista.Count()) return nullptr;
  return &lista[i];
}

int IDC::DebugNumberStockFonts() { return ListaStock().Count(); }

void IDC::DeleteGlobals() {
  delete lista_stock;
  lista_stock = nullptr;
  for (TFontIG*& f : fuentes_fijas) {
    delete f;
    f = nullptr;
  }
}

void IDC::SetFontFunctionCallbacks(FuncionDibujaTexto draw, FuncionMideTexto measure, void* third, void* user) {
  text_draw_callback = draw;
  text_measure_callback = measure;
  text_third_callback = third;
  text_callback_user = user;
}

TFuenteFT const* IDC::FuenteActual() const {
  TObjetoGDI const* o = borrowed_font != nullptr ? borrowed_font : own_font;
  if (o != nullptr && o->fuente != nullptr) return o->fuente;
  return FuenteDefecto();
}

// ---- Labels ----

bool IDC::InsertLabel(TRectIG& r) {
  if (labels.Count() > kMaxEtiquetas) return false;
  for (int i = 0; i < labels.Count(); ++i) {
    TRectIG comun;
    if (labels[i].Intersect(r, comun)) return false;
  }
  labels.Add(&r);
  return true;
}

// ---- Drawing and measuring ----

void IDC::TextoGDI(TRasterizerZKV16& r, int x0, int y0, char16_t const* w, int n, int avance) {
  TFuenteFT const* f = FuenteActual();
  if (f == nullptr || n <= 0) return;
  TSizeIG const s = f->Mide(w, n);
  // The alignment places the reference point on the text's own box, along and across its baseline
  // whatever the turn; turned text then turns about the reference point.
  int64_t ux = avance;
  int64_t uy = 0;
  int const h = text_align & TA_CENTER;
  if (h == TA_CENTER) {
    ux -= s.cx / 2;
  } else if (h == TA_RIGHT) {
    ux -= s.cx;
  }
  int const v = text_align & TA_BASELINE;
  if (v == TA_BASELINE) {
    uy -= f->Ascent();
  } else if (v == TA_BOTTOM) {
    uy -= s.cy;
  }
  if (bk_mode != 1) f->Rellena(r, x0, y0, ux, uy, ux + s.cx, uy + s.cy, Color565(bk_color));
  f->Dibuja(r, x0, y0, w, n, Color565(text_color), static_cast<int>(std::clamp<int64_t>(ux, INT32_MIN, INT32_MAX)),
            static_cast<int>(uy));
}

void IDC::TextOut(int x, int y, char const* text, int codepage) {
  if (Vacio(text, -1)) return;
  TSizeIG const s = GetTextExtent(text, -1, codepage);
  auto suma = [](int a, int b) {
    return static_cast<int32_t>(std::clamp<int64_t>(int64_t{a} + b, INT32_MIN, INT32_MAX));
  };
  TRectIG rect(x, y, suma(x, s.cx), suma(y, s.cy));
  // Turned text takes the turned box about its starting point.
  if (TFuenteFT const* f = FuenteActual(); f != nullptr && f->Girada()) rect = f->Caja(x, y, 0, 0, s.cx, s.cy);
  if (!InsertLabel(rect)) return;
  int const n = static_cast<int>(std::strlen(text));
  if (text_draw_callback != nullptr) {
    DString const t = TextoConCodepage(text, n, codepage);
    if (text_draw_callback(text_callback_user, this, text_color, bk_mode == 1 ? nullptr : &bk_color, t, rect, 0,
                           current_font_height))
      return;
  }
  DUString w(text, n, Codepage(codepage));
  if (OpenGLActivo()) {
    driver->DrawText(vector3D(x, y, 0.0), w, w.strlen());
    return;
  }
  if (TRasterizerZKV16* r = RasterizadorGDI()) TextoGDI(*r, x, y, w, w.strlen());
}

void IDC::TextOut(TPointIG const& p, char const* text, int codepage) { TextOut(p.x, p.y, text, codepage); }

namespace {

bool EsEspacio(char16_t c) { return c == u' ' || c == u'\t'; }

// The lines of a text laid out in a width: each is handed as (first unit, count, width). Lines end at
// a line feed (a carriage return before it belongs to neither line) unless single-line; with word
// breaks a line also ends before the word that would pass the width, at the spaces before it, which
// are dropped. A word wider than the whole width keeps a line of its own.
template <class Fn>
int Lineas(char16_t const* w, int n, int const* av, int ancho, int format, Fn fn) {
  bool const una = (format & DT_SINGLELINE) != 0;
  bool const corta = !una && (format & DT_WORDBREAK) != 0;
  int lineas = 0;
  int i = 0;
  while (true) {
    int fin = i;
    if (una) {
      fin = n;
    } else {
      while (fin < n && w[fin] != u'\n') ++fin;
    }
    // One paragraph [i, fin).
    int inicio = i;
    int const limite = (fin > i && w[fin - 1] == u'\r' && fin < n) ? fin - 1 : fin;
    if (!corta) {
      int a = 0;
      for (int k = inicio; k < limite; ++k) a += av[k];
      fn(inicio, limite - inicio, a);
      ++lineas;
    } else {
      do {
        int a = 0;
        int k = inicio;
        int corte = -1;  // end of the last word that fits
        int ancho_corte = 0;
        while (k < limite) {
          if (EsEspacio(w[k]) && k > inicio && !EsEspacio(w[k - 1])) {
            corte = k;
            ancho_corte = a;
          }
          if (a + av[k] > ancho && corte >= 0 && !EsEspacio(w[k])) break;
          a += av[k];
          ++k;
        }
        if (k >= limite) {
          fn(inicio, limite - inicio, a);
          ++lineas;
          break;
        }
        fn(inicio, corte - inicio, ancho_corte);
        ++lineas;
        inicio = corte;
        while (inicio < limite && EsEspacio(w[inicio])) ++inicio;
      } while (inicio < limite);
    }
    if (fin >= n) break;
    i = fin + 1;
  }
  return lineas;
}

// With DT_WORD_ELLIPSIS a line wider than the rectangle keeps the characters that fit together with
// "..." after them: how many it keeps and their width.
struct Recorte {
  int cuenta;
  int ancho;
  bool puntos;
};
Recorte RecortaLinea(int const* av, int inicio, int cuenta, int a, int ancho, int ancho_puntos, int format) {
  if ((format & DT_WORD_ELLIPSIS) == 0 || a <= ancho) return Recorte{cuenta, a, false};
  int w = 0;
  int k = 0;
  while (k < cuenta && w + av[inicio + k] + ancho_puntos <= ancho) w += av[inicio + k++];
  return Recorte{k, w, true};
}

}  // namespace

int IDC::DrawTextW(char const* text, int length, TRectIG& rect, int format, int codepage) {
  if (Vacio(text, length)) return 0;
  int const bytes = length < 0 ? static_cast<int>(std::strlen(text)) : length;
  if (text_draw_callback != nullptr) {
    DString const t = TextoConCodepage(text, bytes, codepage);
    if (text_draw_callback(text_callback_user, this, text_color, bk_mode == 1 ? nullptr : &bk_color, t, rect, format,
                           current_font_height))
      return rect.Height();
  }
  DUString w(text, bytes, Codepage(codepage));
  int const n = w.strlen();
  if (OpenGLActivo()) {
    driver->DrawText(vector3D(rect.left, rect.top, 0.0), w, n);
    return 0;
  }
  text_align = 0;
  TFuenteFT const* f = FuenteActual();
  if (f == nullptr || n == 0) return 0;
  std::unique_ptr<int[]> av(new int[static_cast<size_t>(n)]);
  f->Avances(w, n, av.get());
  int const alto = f->AltoCelda();
  int ancho_puntos = 0;
  if (format & DT_WORD_ELLIPSIS) {
    int p[3];
    f->Avances(u"...", 3, p);
    ancho_puntos = p[0] + p[1] + p[2];
  }
  int maximo = 0;
  int const lineas = Lineas(static_cast<char16_t const*>(w), n, av.get(), rect.Width(), format,
                            [&](int inicio, int cuenta, int a) {
                              Recorte const c =
                                  RecortaLinea(av.get(), inicio, cuenta, a, rect.Width(), ancho_puntos, format);
                              maximo = std::max(maximo, c.ancho + (c.puntos ? ancho_puntos : 0));
                            });
  int const total = lineas * alto;
  if (format & DT_CALCRECT) {
    rect.right = rect.left + maximo;
    rect.bottom = rect.top + total;
    return total;
  }
  TRasterizerZKV16* r = RasterizadorGDI();
  if (r == nullptr) return total;
  int y = rect.top;
  if (format & DT_SINGLELINE) {
    if (format & DT_VCENTER) {
      y = rect.top + (rect.Height() - alto) / 2;
    } else if (format & DT_BOTTOM) {
      y = rect.bottom - alto;
    }
  }
  // The text stays inside the rectangle unless asked otherwise.
  TRectIG const todo(INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX);
  RecorteTemporal recorte(*r, (format & DT_NOCLIP) ? todo : rect);
  char16_t const* s = w;
  Lineas(s, n, av.get(), rect.Width(), format, [&](int inicio, int cuenta, int a) {
    Recorte const c = RecortaLinea(av.get(), inicio, cuenta, a, rect.Width(), ancho_puntos, format);
    a = c.ancho + (c.puntos ? ancho_puntos : 0);
    int x = rect.left;
    if (format & DT_CENTER) {
      x = rect.left + (rect.Width() - a) / 2;
    } else if (format & DT_RIGHT) {
      x = rect.right - a;
    }
    TextoGDI(*r, x, y, s + inicio, c.cuenta);
    if (c.puntos) TextoGDI(*r, x, y, u"...", 3, c.ancho);
    y += alto;
  });
  return total;
}

void IDC::TextOut(TRectIG& r, DUString& text) {
  if (OpenGLActivo()) {
    driver->SetTextFlags(0);
  } else {
    text_align = 0;
  }
  int const n = text.strlen();
  if (n == 0) return;
  TRasterizerZKV16* rr = RasterizadorGDI();
  TFuenteFT const* f = FuenteActual();
  if (rr == nullptr || f == nullptr) return;
  RecorteTemporal recorte(*rr, r);
  TextoGDI(*rr, r.left, r.top, text, n);
}

TSizeIG IDC::GetTextExtent(char const* text, int length, int codepage) {
  if (text == nullptr) return TSizeIG(0, 0);
  int const bytes = length < 0 ? static_cast<int>(std::strlen(text)) : length;
  if (text_measure_callback != nullptr) {
    TSizeIG const s = text_measure_callback(text_callback_user, text, bytes, current_font_height);
    if (s.cx >= 0) return s;
  }
  DUString w(text, bytes, Codepage(codepage));
  if (OpenGLActivo()) return driver->GetTextExtent(w, w.strlen());
  TFuenteFT const* f = FuenteActual();
  if (f == nullptr) return TSizeIG(0, 0);
  return f->Mide(w, w.strlen());
}

TSizeIG IDC::GetTextExtentFast(char const* text, int size, int maxWidth, int scale) {
  TSizeIG* const t14 = defaultFontCharSizesArial14px;
  TSizeIG* const t28 = defaultFontCharSizesArial28px;
  if (t14[0].cx == 0) {
    // Measured once for the process on a context of its own, as the screen would measure them.
    IDC dc;
    auto llena = [&](TSizeIG* t, int alto) {
      dc.SetFont("arial", alto, 0, 0, 0, 0, false, false, 0.0f);
      for (int c = 0; c < kTamTablaCaracteres; ++c) {
        char const s[2] = {static_cast<char>(c), 0};
        t[c] = dc.GetTextExtent(s, 1, 0);
      }
      t[0].cx = alto;
    };
    // A scale below 1 would leave the built marker at 0 and measure again at every call.
    int const s = std::max(scale, 1);
    llena(t14, 14 * s);
    llena(t28, 28 * s);
  }
  if (text == nullptr) return TSizeIG(0, 0);
  // In 64 bits: sizes and scales are the caller's, and a long text of large letters must not wrap
  // the sums around.
  int64_t const sz = size;
  int64_t const sc = scale;
  int64_t const p = 100 + (sz - 28) * 100 / 14;
  int64_t const q = 100 - p;
  int64_t x = 0;
  int64_t y = 0;
  int64_t ancho = 0;
  int64_t alto = 0;
  for (unsigned char const* c = reinterpret_cast<unsigned char const*>(text); *c != 0; ++c) {
    int64_t lh;
    if (*c == '\n') {
      lh = sz * sc;
      x = 0;
      y += sz * sc + sc;
    } else {
      int64_t const a14 = t14[*c].cx;
      int64_t const a28 = t28[*c].cx;
      int64_t w;
      if (sz < 14) {
        w = a14 * sz / 14;
        lh = sz * sc;
      } else if (sz == 14) {
        w = a14;
        lh = t14[*c].cy;
      } else if (sz < 28) {
        w = static_cast<int64_t>(static_cast<float>(a14 * q + a28 * p) * 0.01f + 1.0f);
        lh = sz * sc;
      } else if (sz == 28) {
        w = a28;
        lh = t28[*c].cy;
      } else {
        w = a28 * sz / 28;
        lh = sz * sc;
      }
      x += w;
      if (maxWidth > 0 && x > maxWidth) {
        x = 0;
        y += lh;
      }
    }
    ancho = std::max(ancho, x);
    alto = std::max(alto, y + lh);
  }
  auto corta = [](int64_t v) { return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); };
  return TSizeIG(corta(ancho), corta(alto));
}
