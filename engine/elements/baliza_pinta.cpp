// Waypoints drawing themselves on the map context: highlight markers, the symbol (or a cross), the
// label and the proximity circle; a waypoint file draws all its waypoints in one culling pass. UI
// thread only, during a repaint.

#include <cmath>
#include <memory>

#include "engine/base/color_ig.h"
#include "engine/base/temps.h"
#include "engine/base/var_config.h"
#include "engine/elements/ajuste_vinculado.h"
#include "engine/elements/baliza.h"
#include "engine/elements/balizas.h"
#include "engine/elements/cache_bmp.h"
#include "engine/facade/config.h"
#include "engine/geo/punto_coord.h"
#include "engine/graphics/idc_coord.h"
#include "engine/graphics/rect_ig.h"
#include "engine/viewer/alt_server.h"

namespace {

// Draws single waypoints and whole waypoint files by two routes that meet in `Paint_At`.
// `Paint_Waypoint` culls and projects one waypoint; `Paint_Waypoints` projects a list into a pixel
// buffer first, counts what is in view, and then draws the survivors with as much detail as that
// count allows. `Paint_At` puts down the highlight marker, the symbol or cross, the label and the
// proximity circle, in that order. Font and circle settings come from one shared set, which can be
// bound to other variables at run time.
struct AjustesDibujo {
  TAjusteVinculado<TFontConfig> fuente{true, "Balizas", "Fuente", nullptr};
  TAjusteVinculado<TboolConfig> draw_circle{true, "Balizas", "Draw_Circle", nullptr, true};
  TAjusteVinculado<TintConfig> circle_color{true, "Balizas", "Circle_Color", nullptr, 0xFF0000};
  TAjusteVinculado<TintConfig> circle_thinkness{true, "Balizas", "Circle_Thinkness", nullptr, 1};
};

// Built on first call, so a binding made during start-up does not depend on the order in which
// files initialise their statics.
AjustesDibujo& Ajustes() {
  static AjustesDibujo ajustes;
  return ajustes;
}

// The row a culled waypoint gets in the pixel buffer; anything above kFilaLimite was shown.
constexpr int32_t kFilaOculta = -10000;
constexpr int32_t kFilaLimite = -9999;
// No altitude below this.
constexpr float kSinAltitud = -9998.0f;
// The proximity circle's segments: about one per two pixels of radius, within these bounds.
constexpr int32_t kMinSegmentos = 8;
// Reached at a radius of 5000 pixels, at one segment per two pixels.
constexpr int32_t kMaxSegmentos = 2500;
// A circle smaller than this (pixels of radius) is not drawn.
constexpr double kRadioMinimoPixeles = 4.0;
// Above these counts a list thins its drawing.
constexpr int32_t kMaxInteractuando = 500;
// With 101 to 500 waypoints an interacting view keeps the symbols and drops the labels; above 500
// the list is not drawn at all.
constexpr int32_t kMaxEtiquetasInteractuando = 100;
constexpr int32_t kMaxReducido = 20;
// Compared with the waypoints left after culling, not the list's size, so zooming in can bring
// labels back.
constexpr int32_t kMaxEtiquetas = 10;
constexpr int32_t kMaxDetalle = 5000;

TColorIG Color_565(uint16_t c) { return TColorIG(static_cast<int>(TBaliza::Color_De_565(c))); }

// Sizes in pixels are multiplied by this, so it must not fall below 1 or crosses and label gaps
// would vanish.
int32_t Factor_Pixel(IDC const& dc) { return dc.display_scale < 1 ? 1 : dc.display_scale; }

// The list's own pixel buffer: the context's shared one is grown and reused by the primitives drawn
// inside the loop (circles, markers).
TPointIG* Buffer_Lista(int32_t n) {
  thread_local std::unique_ptr<TPointIG[]> buffer;
  thread_local int32_t capacidad = 0;
  // Grows but never shrinks, and keeps the entries of the previous call: the caller has to write
  // each entry before reading it.
  if (n > capacidad) {
    buffer.reset(new TPointIG[static_cast<size_t>(n)]);
    capacidad = n;
  }
  return buffer.get();
}

}  // namespace

void Bind_Waypoint_Drawing_Settings(TFontConfig* fuente, TboolConfig* draw_circle, TintConfig* circle_color,
                                    TintConfig* circle_thinkness) {
  Ajustes().fuente.Vincula(fuente);
  Ajustes().draw_circle.Vincula(draw_circle);
  Ajustes().circle_color.Vincula(circle_color);
  Ajustes().circle_thinkness.Vincula(circle_thinkness);
}

LOGFONTW Waypoint_Label_Font() { return Ajustes().fuente.Valor<LOGFONTW>(); }

// ---- One waypoint ----

void TBaliza::Label_Rect(int32_t modo, TRectIG& rect, TPointIG const& pixel, TSizeIG const& tam, int32_t hueco) {
  if (modo == 0) modo = Default_Text_Position();
  int32_t const w = tam.cx, h = tam.cy;
  // Right of the point and centred on its row. Modes 3 and 5 change only `dx` and keep this
  // vertical centring.
  int32_t dx = hueco, dy = -h / 2;
  switch (modo) {
    case 1:
      // A 40 by 12 label with gap 9 at pixel (100, 100) starts at (80, 79) and ends at row 91, 9
      // pixels above the point.
      dx = -w / 2;
      dy = -(h + hueco);
      break;
    case 2:
      dx = -w / 2;
      dy = hueco;
      break;
    case 3:
      dx = -(w + hueco);
      break;
    case kTextoCentrado:
      dx = -w / 2;
      break;
    default:
      break;
  }
  rect = TRectIG(TPointIG(pixel.x + dx, pixel.y + dy), tam);
}

void TBaliza::Paint_Markers(IDCcoord& dc, int32_t resaltado, TPointIG const& pixel) {
  TCacheBMP& cache = TCacheBMP::Global();
  int32_t const f = Factor_Pixel(dc);
  // Selection wins here: with both bits set only the selection marker is drawn, whereas
  // `Paint_Symbol_3D` draws both.
  if ((resaltado & kResaltadoSeleccion) != 0) {
    if (TDibIGyMask* marca = cache.Selected_Bitmap(true)) {
      dc.DrawSymbol(pixel, *marca, false);
      return;
    }
    // Without a marker bitmap, black rings (10, 14) alternate with white ones (12, 16), so the
    // mark shows on light and dark maps alike.
    dc.SetPen(TColoresIG::F_Black(), 1, 0);
    dc.Circle(pixel, static_cast<float>(10 * f));
    dc.Circle(pixel, static_cast<float>(14 * f));
    dc.SetPen(TColoresIG::F_White(), 1, 0);
    dc.Circle(pixel, static_cast<float>(12 * f));
    dc.Circle(pixel, static_cast<float>(16 * f));
  } else if ((resaltado & kResaltadoSobre) != 0) {
    if (TDibIGyMask* marca = cache.Over_Bitmap(true)) {
      dc.DrawSymbol(pixel, *marca, false);
      return;
    }
    dc.SetPen(TColoresIG::F_LtRed(), 1, 0);
    dc.SetBrush(TColoresIG::F_LtRed(), 0);
    dc.CircleSolid(pixel, 5.0f);
  }
}

bool TBaliza::Paint_Symbol(IDCcoord& dc, TPointIG const& pixel) {
  // `bitmap_simbolo` may be dereferenced only after this succeeds; on false the caller draws a
  // cross instead.
  if (!Load_Icon()) return false;
  dc.DrawSymbol(pixel, *bitmap_simbolo, tamanyo_simbolo == 0);
  return true;
}

bool TBaliza::Paint_Symbol_3D(IDCcoord& dc, int32_t resaltado) {
  vector3D punto;
  if (!dc.CoordToProjected(posicion, punto)) return false;
  TCacheBMP& cache = TCacheBMP::Global();
  // The markers come before the symbol lookup, so a highlighted waypoint without a bitmap still
  // gets them.
  if ((resaltado & kResaltadoSeleccion) != 0) {
    if (TDibIGyMask* marca = cache.Selected_Bitmap(true)) dc.DrawSymbol3D(punto, *marca, 6);
  }
  if ((resaltado & kResaltadoSobre) != 0) {
    if (TDibIGyMask* marca = cache.Over_Bitmap(true)) dc.DrawSymbol3D(punto, *marca, 6);
  }
  if (!Load_Icon()) return false;
  dc.DrawSymbol3D(punto, *bitmap_simbolo, 0);
  return true;
}

void TBaliza::Paint_Circle(IDCcoord& dc) {
  double radio_m = radio.Get();
  // Below 1 m the waypoint's own radius gives way to the route default, but only when it has a
  // container.
  if (radio_m < 1 && contenedor != nullptr) radio_m = Default_Route_Radius();
  double const p = dc.GetScale();
  double const radio_px = radio_m * p;
  // Phrased as a negated comparison so that a NaN radius or scale also returns here, before the
  // conversion to an integer.
  if (!(radio_px > kRadioMinimoPixeles)) return;
  TPuntoUTM centro;
  if (!posicion.Get_UTM(centro)) return;
  // A radius of 100 pixels gives 50 segments. The limits are applied while the value is still a
  // double, since a huge radius would not fit the integer.
  double segmentos = std::trunc(radio_px * 0.5);
  if (segmentos < kMinSegmentos) segmentos = kMinSegmentos;
  if (segmentos > kMaxSegmentos) segmentos = kMaxSegmentos;
  int32_t const n = static_cast<int32_t>(segmentos);
  // One point more than the segments, for the closing copy of the first. This is the context's
  // shared buffer, so nothing may claim it again before `Polyline` has run.
  TPointIG* puntos = dc.SetBufferPoints(n + 1);
  if (puntos == nullptr) return;
  for (int32_t i = 0; i < n; ++i) {
    double const angulo = 2.0 * M_PI * i / n;
    // The offsets are added in UTM because its axes are in metres, like the radius.
    TPuntoUTM u(centro);
    u.x += radio_m * std::cos(angulo);
    u.y += radio_m * std::sin(angulo);
    TPuntoCoord q;
    q.Set_UTM(u);
    dc.CoordToPixel(q, puntos[i]);
  }
  puntos[n] = puntos[0];
  int32_t const ancho = Ajustes().circle_thinkness.Valor<int32_t>();
  dc.SetPen(TColorIG(Ajustes().circle_color.Valor<int32_t>()), ancho, 0);
  dc.Polyline(puntos, n + 1, nullptr, ancho, false);
}

void TBaliza::Paint_At(IDCcoord& dc, TPointIG const& pixel, int32_t umbral_circulo, bool nombres, bool descripciones,
                       int32_t resaltado, bool detalle) {
  // Drawn first so that the symbol lands on top, and ahead of the detail test so that a highlight
  // survives when waypoints shrink to single pixels.
  Paint_Markers(dc, resaltado, pixel);
  if (!detalle) {
    dc.SetPixel(pixel, TColoresIG::F_Black());
    return;
  }
  int32_t const f = Factor_Pixel(dc);
  dc.SetPen(Color_565(color_texto), 1, 0);
  bool const en_3d = dc.OpenGL_3D();
  bool simbolo_o_cruz = false;
  if ((pantalla & kVerSimbolo) != 0) {
    bool dibujado = false;
    if (en_3d) {
      if (dc.terrain != nullptr) ApoyaSuelo(*dc.terrain);
      dibujado = Paint_Symbol_3D(dc, resaltado);
    } else {
      dibujado = Paint_Symbol(dc, pixel);
    }
    if (!dibujado) dc.Cruz(pixel, 3 * f);
    // Set for the cross too: the label then stays beside the mark. With the symbol switched off
    // the label is centred on the point itself.
    simbolo_o_cruz = true;
  }
  int32_t const posicion_texto = simbolo_o_cruz ? static_cast<int32_t>(Posicion_Texto()) : kTextoCentrado;

  if (nombres || descripciones) {
    LOGFONTW const fuente = Ajustes().fuente.Valor<LOGFONTW>();
    // Selected before any text is measured, because the extents below depend on the current font.
    dc.SetFont(fuente, false);
    DString texto;
    int32_t lineas = 1;
    int32_t ancho = 0;
    int const cp = nom.GetCodepage();
    if (nombres && (pantalla & kVerNombre) != 0 && !nom.IsEmpty()) {
      texto = nom;
      ancho = dc.GetTextExtent(texto.c_str(), -1, cp).cx;
    }
    // Shares the first line with the name, so the combined text is measured. It needs no name: a
    // label may consist of the altitude alone.
    if ((pantalla & kVerAltitud) != 0 && posicion.altitud > kSinAltitud) {
      if (!texto.IsEmpty()) texto += "  ";
      texto += Altitude_Text();
      int32_t const w = dc.GetTextExtent(texto.c_str(), -1, cp).cx;
      if (w > ancho) ancho = w;
    }
    if (descripciones && (pantalla & kVerDescripcion) != 0 && !descripcion.IsEmpty()) {
      if (!texto.IsEmpty()) {
        texto += "\r\n";
        lineas = 2;
      }
      texto += descripcion;
      // Measured alone because it starts its own line; the label takes the wider of the two.
      int32_t const w = dc.GetTextExtent(descripcion.c_str(), -1, cp).cx;
      if (w > ancho) ancho = w;
    }
    if (!texto.IsEmpty()) {
      // A fixed sample gives the same line height whatever the label says. At 14 pixels a two-line
      // label is 28 high.
      int32_t const alto_linea = dc.GetTextExtent("Ag", -1, cp).cy;
      TRectIG rect;
      Label_Rect(posicion_texto, rect, pixel, TSizeIG(ancho, alto_linea * lineas), 9 * f);
      dc.SetTextColor(Color_565(color_texto));
      if ((pantalla & kFondoTransparente) == 0) {
        dc.SetBkColor(Color_565(color_fondo));
        // Background modes as in GDI: 2 is opaque, 1 transparent.
        dc.SetBkMode(2);
      } else {
        dc.SetBkMode(1);
      }
      dc.DrawTextW(texto.c_str(), -1, rect, DT_WORDBREAK, cp);
    }
  }

  if (!en_3d && umbral_circulo >= 2 && Ajustes().draw_circle.Valor<bool>() && (pantalla & kAlarma) != 0) {
    Paint_Circle(dc);
  }
}

void TBaliza::Paint_Waypoint(IDCcoord& dc, bool nombres, bool descripciones, int32_t resaltado, bool detalle) {
  double const p = dc.GetScale();
  if (!Visible_At_Scale(p)) return;
  double const r = Effective_Radius() * p;
  TPointIG pixel;
  if (!dc.CoordToPixel(posicion, pixel)) return;
  // The radius lets a point outside the view through when its circle may reach in: 500 m at 0.1
  // pixels per metre allows 50 pixels. From a display scale of 2.1 up, nothing is culled here.
  if (!dc.Punto_Visible(pixel, static_cast<float>(r)) && dc.display_scale < 2.1) return;
  Paint_At(dc, pixel, TruncaIG(r), nombres, descripciones, resaltado, detalle);
}

void TBaliza::Pinta_Elemento(IDCcoord& dc, int32_t modo, TTemps64_UTC /*tiempo*/, TParamsSubTDib* /*params*/) {
  Paint_Waypoint(dc, true, true, modo, true);
}

void TBaliza::Pinta_Drag(IDCcoord& dc, TPointIG const& punto, int32_t /*a*/, int32_t /*b*/) {
  TPointIG pixel;
  if (!dc.CoordToPixel(posicion, pixel)) return;
  bool noche = false;
  {
    TConfig& config = TConfig::Global();
    // The braces end the lock as soon as the setting is read, so it is not held while drawing.
    TCriticalSectionLock cerrojo(config.Seccion_Lecturas(), true);
    noche = static_cast<int>(config.Vision_Nocturna) != 0;
  }
  dc.SetPen(noche ? TColoresIG::F_White() : TColoresIG::F_Black(), 1, 0);
  dc.Line(pixel, punto);
}

// ---- A waypoint file ----

void TBalizas::Paint_Waypoints(IDCcoord& dc, bool solo_nombrados, TBaliza const* resaltada1,
                               TBaliza const* resaltada2) {
  if ((flags & kFlagVisible) == 0) return;
  int32_t const n = Numero();
  bool const interactuando = dc.IsInteracting();
  if (interactuando && n > kMaxInteractuando) return;
  bool etiquetas = dc.reduced_drawing == 0;
  if (interactuando && n > kMaxEtiquetasInteractuando) etiquetas = false;
  if (dc.reduced_drawing != 0 && n > kMaxReducido) return;
  // Tests the list's own threshold at one reference row; each waypoint's threshold is tested below
  // at the scale of its own row.
  if (!Visible_At_Scale(dc.GetScaleAtRow(dc.Reference_Row()))) return;
  if (dc.OpenGL_3D() && dc.terrain != nullptr) ApoyaSuelo(*dc.terrain);

  bool detalle = true;
  TPointIG* pixeles = Buffer_Lista(n);
  TRectIG const cliente = dc.GetClientRectV();
  TRectCoord const& area = dc.visible_area;
  TStopwatch cronometro;

  int32_t mostradas = 0;
  // Labels and detail depend on how many waypoints are shown, so everything is projected and
  // counted before anything is drawn.
  for (int32_t i = 0; i < n; ++i) {
    // Marked hidden first, so each `continue` below leaves the waypoint culled and no pixel of an
    // earlier call survives.
    pixeles[i] = TPointIG(kFilaOculta, kFilaOculta);
    if (!Existe(i)) continue;
    TBaliza& b = Waypoint(i);
    if ((b.flags & kFlagVisible) == 0 || !area.Contains(b.posicion)) continue;
    TPointIG px;
    if (!dc.CoordToPixel(b.posicion, px)) continue;
    double const s = dc.GetScaleAtRow(px.y);
    if (!b.Visible_At_Scale(s)) continue;
    double const r = b.Effective_Radius() * s;
    bool visto = false;
    // From 3 pixels of radius the circle's bounding box decides: a point at x = -5 with radius 12
    // spans -17 to 7 and touches a window starting at 0. Smaller ones need the point itself
    // inside.
    if (r >= 3) {
      int32_t const ri = TruncaIG(r);
      visto = TRectIG(px.x - ri, px.y - ri, px.x + ri, px.y + ri).Touches(cliente);
    } else {
      visto = cliente.Contains(px);
    }
    if (!visto) continue;
    pixeles[i] = px;
    ++mostradas;
  }
  // All or nothing: the eleventh waypoint shown removes the labels of the whole list.
  if (mostradas > kMaxEtiquetas) etiquetas = false;
  if (mostradas > kMaxDetalle) detalle = false;

  for (int32_t i = 0; i < n; ++i) {
    if (pixeles[i].y <= kFilaLimite || !Existe(i)) continue;
    TBaliza& b = Waypoint(i);
    // Matched by address, so a waypoint with the same name is not highlighted, one passed in both
    // roles gets both bits, and null matches nothing.
    int32_t const resaltado = (&b == resaltada1 ? TBaliza::kResaltadoSeleccion : 0) |
                              (&b == resaltada2 ? TBaliza::kResaltadoSobre : 0);
    // Waypoints skipped here were already counted as shown and so still weigh on the label and
    // detail limits.
    if (solo_nombrados && b.simbolo.IsEmpty() && b.nom.IsEmpty()) continue;
    b.Paint_At(dc, pixeles[i], TruncaIG(b.Effective_Radius()), etiquetas, etiquetas, resaltado, detalle);
  }
  // Covers both passes; a call that returned early leaves the previous time in place.
  tiempo_pintado_ms = cronometro.Elapsed_ms();
}

void TBalizas::Pinta_Elemento(IDCcoord& dc, int32_t fase, TTemps64_UTC /*tiempo*/, TParamsSubTDib* /*params*/) {
  // The list draws in phase 4 alone and without highlights.
  if (fase == 4) Paint_Waypoints(dc, false, nullptr, nullptr);
}
