// Painting a polyline into a map drawing context and finding the part of it nearest a position.
// Both work on the cache of projected points and never change the stored points.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <new>

#include "engine/base/color_ig.h"
#include "engine/geo/polilinea_coords.h"
#include "engine/geo/proyeccion.h"
#include "engine/graphics/idc_coord.h"
#include "engine/graphics/idc_driver.h"
#include "engine/graphics/images/dib_ig_y_mask.h"
#include "engine/maps/layers/capa_polilineas.h"
#include "engine/maps/vector_hit_query.h"

namespace {

// Colours with this top byte or above are unset.
constexpr uint32_t kColorSinFijar = 0xFF000000u;
// The value doubles as a mask for the three low colour bytes, as in the fill test of Dibuja_Linea.
constexpr uint32_t kBlanco = 0xFFFFFFu;
// Opacity above this is opaque.
constexpr int32_t kOpacidadOpaca = 254;
// Thinning keeps at most about this many screen points; beyond the second count lines are 1 pixel.
constexpr int32_t kPuntosAclarado = 3000;
constexpr int32_t kPuntosAnchoUno = 15000;
// About one screen point every this many pixels of line.
constexpr double kPixelesPorPunto = 2.0;
// An average spacing at or below this many pixels is not used as a divisor, so the thinning step
// cannot blow up.
constexpr double kSegmentoMinimoPx = 1e-6;
// Scales below this, in pixels per unit of ground, count as nothing to draw in Visible_At_Scale.
constexpr double kEscalaMinima = 1e-8;
// Pen styles 1 to 5 are dashes, 6 and above two-colour lines; 9 and 11 keep their own width.
constexpr int32_t kPrimerGuion = 1;
constexpr int32_t kUltimoGuion = 5;
constexpr int32_t kPrimerBicolor = 6;
constexpr int32_t kAnchoBicolor = 3;
constexpr int32_t kAumentoSeleccion = 2;
// Perspective lines with a ground width above this many metres are drawn as ground ribbons.
constexpr double kMetrosPerspectiva = 0.5;
constexpr float kOscurecerSeleccion = 0.75f;
constexpr int kPuntosFlecha = 4;
constexpr int kPuntosCuadrilatero = 4;
// Labels: metres to pixels, the smallest size written, the alignment (bottom, centred horizontally by
// the text code), the stock font without a label record.
constexpr double kFactorEtiqueta = 1.6;
constexpr int32_t kEtiquetaMinima = 8;
constexpr int kAlineacionEtiqueta = 24;
constexpr int kFuenteStock = 2;
constexpr int kFondoOpaco = 2;
constexpr int kFondoTransparente = 1;
constexpr int kMedioCruz = 10;
constexpr float kRadioCirculo = 5.0f;
// A distance to a segment just below 0 is rounding, not "outside the segment" (-1).
constexpr double kDistanciaNegativa = -0.0001;
constexpr float kSinAltitud = -9998.0f;

// A colour such as 0x00FFFFFF is set and 0xFFFFFFFF is not; Resuelve relies on this to see which
// colours may still be filled in.
bool Fijado(TColorIG const& c) { return c.color < kColorSinFijar; }

// The values one drawing uses.
struct Estilo {
  TColorIG linea;
  TColorIG relleno;
  // Draw_Area fills only when this is below 1. Dibuja_Linea goes straight to the outline when it
  // is exactly 1.
  int32_t trama;
  int32_t pluma;
  int32_t opacidad;
  // Floor in pixels for the width that Ancho_Pixeles derives from `ancho`.
  int32_t ancho_minimo;
  float ancho;
  // Borrowed from the style it was copied from; the drawing code does not free it.
  TDibIGyMask* icono;
};

// Puts the layer style in the same form as a polyline style, so that Resuelve can use either one
// as the fallback. The icon is copied as a pointer and stays with its owner.
TEstiloPolilinea Desde_Capa(TEstiloCapa const& c) {
  TEstiloPolilinea e;
  e.color_linea = TColorIG(static_cast<int>(c.color_pluma));
  e.color_relleno = TColorIG(static_cast<int>(c.color_brocha));
  e.trama = c.estilo_brocha;
  e.estilo_pluma = c.estilo_linea;
  e.opacidad = c.alfa;
  e.ancho_minimo = c.ancho_pluma;
  e.ancho = c.ancho;
  e.icono = c.icono;
  return e;
}

// The own style completed by the given one; `area` takes the rules of filled areas.
Estilo Resuelve(TEstiloPolilinea const* propio, TEstiloPolilinea const* s, bool area) {
  // Works field by field: a value of the own style wins, and the given style fills the ones left
  // unset. The result holds plain values, so the drawing routines can change their copy without
  // touching the stored styles.
  TEstiloPolilinea const vacio;
  TEstiloPolilinea const& o = propio != nullptr ? *propio : vacio;
  Estilo e{o.color_linea, o.color_relleno, o.trama, o.estilo_pluma, o.opacidad, o.ancho_minimo, o.ancho, o.icono};
  if (s != nullptr) {
    if (Fijado(s->color_linea) && !Fijado(e.linea)) e.linea = s->color_linea;
    if (Fijado(s->color_relleno) && !Fijado(e.relleno)) e.relleno = s->color_relleno;
    if (s->ancho > 0.0f && !(e.ancho > 0.0f)) e.ancho = s->ancho;
    if (s->ancho_minimo >= 1 && e.ancho_minimo < 1) e.ancho_minimo = s->ancho_minimo;
    if (s->estilo_pluma >= 1 && e.pluma < 1) e.pluma = s->estilo_pluma;
    // Areas differ in two ways. A given `trama` replaces even one that is set, and a given opacity
    // replaces an own one that is below 1 or opaque: own 255 with given 128 ends as 128, while own
    // 100 stays 100.
    if (area) {
      if (s->trama >= 0) e.trama = s->trama;
      if (s->opacidad >= 0 && (e.opacidad < 1 || e.opacidad > kOpacidadOpaca)) e.opacidad = s->opacidad;
    } else if (s->trama >= 0 && e.trama <= 0) {
      e.trama = s->trama;
    }
    if (e.icono == nullptr) e.icono = s->icono;
  }
  // From here on no field is left unset: lines fall back to black, and fills to white for areas
  // and black for the rest.
  if (!Fijado(e.linea)) e.linea = TColorIG(0);
  if (!Fijado(e.relleno)) e.relleno = TColorIG(area ? static_cast<int>(kBlanco) : 0);
  if (e.pluma < 0) e.pluma = 0;
  // Only a negative minimum becomes 1. A minimum of 0 is kept, and then a narrow ground width can
  // come out as 0 pixels, which Dibuja_Linea does not stroke.
  if (e.ancho_minimo < 0) e.ancho_minimo = 1;
  if (area && e.trama < 0) e.trama = 0;
  // No opacity given anywhere: the area is opaque.
  if (e.opacidad < 0) e.opacidad = kOpacidadOpaca + 1;
  return e;
}

// Pixels of a ground width at a scale, at least the minimum; a width that is not a number is the
// minimum.
int32_t Ancho_Pixeles(double escala, float metros, int32_t minimo) {
  // At scale 0.5 a width of 10 metres gives 5 pixels; at scale 0.125 it gives 1, which a minimum
  // of 2 raises to 2.
  double const v = escala * static_cast<double>(metros);
  int32_t const w = std::isnan(v) ? minimo : TruncaIG(v);
  return w < minimo ? minimo : w;
}

// A ring list is drawn only when its counts fit in the points given.
bool Anillos_Caben(TAnillosPolilinea const* anillos, int64_t n) {
  if (anillos == nullptr || anillos->n < 1 || anillos->cuentas == nullptr) return false;
  // Summed in 64 bits because several large 32-bit counts could overflow a 32-bit total and then
  // seem to fit.
  int64_t suma = 0;
  for (int32_t i = 0; i < anillos->n; ++i) {
    if (anillos->cuentas[i] < 0) return false;
    suma += anillos->cuentas[i];
  }
  return suma <= n;
}

// The height a point is drawn at in perspective views; an unset altitude lies on the ground.
float Altitud_Dibujo(TPolilineaCoords const& p, int32_t i) {
  // The index is checked first because a slot of the list may hold no point.
  if (!p.puntos.Exists(i)) return 0.0f;
  float const a = p.puntos[i].altitud;
  return a > kSinAltitud ? a : 0.0f;
}

// Draws from the projected coordinates plus a height, not from pixels, so none of the pixel
// conversion or thinning of Dibuja_Linea applies. Draw has already checked that the cache covers
// each stored point. The style comes by value because the selection widens it here.
bool Dibuja_OpenGL(TPolilineaCoords& p, IDCcoord& dc, int32_t m, Estilo e, bool cerrada) {
  // Dashed pens keep their width when selected; a solid pen of width 1 becomes 3.
  if (m == TPolilineaCoords::kModoSeleccionado && e.ancho_minimo >= 1 && (e.pluma == 0 || e.pluma >= kPrimerBicolor))
    e.ancho_minimo += kAumentoSeleccion;
  if (cerrada) {
    // No brush is set in this routine, so a filled shape gets its fill colour through the pen.
    dc.SetPen(e.relleno, 1, 0);
  } else {
    dc.SetPen(e.linea, e.ancho_minimo, e.pluma);
  }
  int32_t const n = p.puntos.Count();
  // Three floats per point: x, y and height. The non-throwing form turns a lack of memory into a
  // false return, and the smart pointer frees the array on each way out.
  std::unique_ptr<float[]> const v(new (std::nothrow) float[static_cast<size_t>(n) * 3]);
  if (!v) return false;
  // The arrow is lifted one unit above the heights of its points.
  float const elevacion = m == TPolilineaCoords::kModoFlecha ? 1.0f : 0.0f;
  for (int32_t i = 0; i < n; ++i) {
    v[3 * i] = p.proyectados[i].x;
    v[3 * i + 1] = p.proyectados[i].y;
    v[3 * i + 2] = Altitud_Dibujo(p, i) + elevacion;
  }
  IDCDriver& gl = *dc.driver;
  // Every four points form one separate quadrilateral, and one to three points left over at the
  // end are not drawn. The forced area mode takes the whole list as one ring instead.
  if (p.tipo == TPolilineaCoords::kCuadrilateros && m != TPolilineaCoords::kModoArea) {
    for (int32_t i = 0; i + kPuntosCuadrilatero <= n; i += kPuntosCuadrilatero)
      gl.DrawFloatArray(v.get() + 3 * i, kPuntosCuadrilatero, IDCDriver::kTriangleFan);
  } else if (cerrada) {
    // The whole ring as one filled polygon: a fan would cover only convex outlines.
    if (n >= 3) {
      // This buffer belongs to the context and is not freed here. With fewer than three points
      // nothing is filled, but the call still counts as drawn.
      vector3D* anillo = dc.SetBufferPointsW(n);
      if (anillo == nullptr) return false;
      for (int32_t i = 0; i < n; ++i) anillo[i] = vector3D(v[3 * i], v[3 * i + 1], v[3 * i + 2]);
      gl.DrawPolygon3D(anillo, n, 0);
    }
  } else {
    gl.DrawFloatArray(v.get(), n, IDCDriver::kLineStrip);
    // The last four points of the line are also the arrow head, so it is filled on top of the
    // strip already drawn.
    if (m == TPolilineaCoords::kModoFlecha && n >= kPuntosFlecha)
      gl.DrawFloatArray(v.get() + 3 * (n - kPuntosFlecha), kPuntosFlecha, IDCDriver::kTriangleFan);
  }
  ++dc.primitive_counter;
  return true;
}

// Draws in this order: area fill if wanted, thinning step, conversion to pixels, pen, stroke,
// arrow head. It needs at least two points, which Draw ensures. `s` travels along with the
// resolved `e` because Draw_Area resolves the style again under the area rules.
bool Dibuja_Linea(TPolilineaCoords& p, IDCcoord& dc, int32_t m, TEstiloPolilinea const* s, Estilo e, bool cerrada) {
  if (cerrada) {
    // Selected and highlighted shapes take the value 1 here, which skips the fill and leaves just
    // their outline.
    int32_t const trama =
        m == TPolilineaCoords::kModoSeleccionado || m == TPolilineaCoords::kModoResaltado ? 1 : e.trama;
    if (trama != 1) {
      bool const r = p.Draw_Area(dc, s, m);
      // In these two modes Draw_Area has done the whole job. The remaining modes continue and
      // stroke their line over the fill.
      if (m == TPolilineaCoords::kModoNormal || m == TPolilineaCoords::kModoArea) return r;
    }
  }
  // A solid or two-colour pen grows by 2 pixels when selected. Dashes get a minimum of 1 instead,
  // selected or not.
  if (m == TPolilineaCoords::kModoSeleccionado && e.ancho_minimo >= 1 && (e.pluma == 0 || e.pluma >= kPrimerBicolor)) {
    e.ancho_minimo += kAumentoSeleccion;
  } else if (e.pluma >= kPrimerGuion && e.pluma <= kUltimoGuion) {
    e.ancho_minimo = 1;
  }

  int32_t const n = p.puntos.Count();
  double const escala = dc.GetScale();
  // `k` is the step between the stored points that get drawn; 1 draws them all.
  int64_t k = 1;
  if (p.longitud > 0.0f) {
    // Average pixels between neighbouring points. With length 1000, 1000 points and scale 0.25
    // this is 0.25, so the step is 2 / 0.25 = 8 and about 125 points remain.
    double const medio = static_cast<double>(p.longitud) / n * escala;
    if (medio > kSegmentoMinimoPx) {
      double const paso = kPixelesPorPunto / medio;
      // The comparison comes before the cast, since a huge quotient would not fit the integer
      // type.
      k = paso >= n ? n : std::max<int64_t>(1, static_cast<int64_t>(paso));
    }
  }
  bool const con_anillos = n < kPuntosAclarado && p.anillos != nullptr;
  if (con_anillos) {
    // Ring counts refer to stored points, so skipping any of them would shift the limits between
    // rings.
    if (p.anillos->n >= 1) k = 1;
  } else {
    // Caps the number of points whatever the scale: 12000 points give a step of at least 4. The
    // selected and unthinned modes then go back to drawing every point.
    k = std::max<int64_t>(k, n / kPuntosAclarado);
    if (m == TPolilineaCoords::kModoSeleccionado || m == TPolilineaCoords::kModoSinAclarar) k = 1;
  }

  bool const cierra = p.tipo == TPolilineaCoords::kArea || p.tipo == TPolilineaCoords::kLineaCerrada;
  // The loop below takes (n - 2) / k + 1 points and the last point is added after it. With n = 10
  // and k = 4 that is points 0, 4 and 8 plus point 9, four in all. A closed shape repeats its
  // first point, which needs one more.
  int64_t const maximo = (n - 2) / k + 2 + (cierra ? 1 : 0);
  // One slot more, for the point a clipped ring may gain.
  TPointIG* pts = dc.SetBufferPoints(static_cast<int>(maximo + 1));
  uint8_t* resultado = dc.SetBufferAuxW(static_cast<int>(maximo + 1));
  if (pts == nullptr || resultado == nullptr) return false;
  int cuenta = 0;
  // Fills the same slot of both buffers and then advances, so `cuenta` is always the number of
  // points written.
  auto proyecta = [&](int32_t i) {
    vector3D const mundo(p.proyectados[i].x, p.proyectados[i].y, Altitud_Dibujo(p, i));
    resultado[cuenta] = dc.cvar_3D_Pt(mundo, pts[cuenta]) ? 1 : 0;
    ++cuenta;
  };
  for (int64_t i = 0; i < n - 1; i += k) proyecta(static_cast<int32_t>(i));
  // The last point is added apart from the loop so that the line ends where it should whatever the
  // step.
  proyecta(n - 1);
  if (cierra) {
    resultado[cuenta] = dc.cvar_2Df_Pt(p.proyectados[0], pts[cuenta]) ? 1 : 0;
    ++cuenta;
  }
  // From here `cuenta` is the number of points after the perspective step and may no longer match
  // the stored points.
  if (dc.mode != 0) cuenta = dc.ProjectPolyline(cuenta, 2 * dc.GetClientRect().Height(), 0);

  // Must follow the changes to `ancho_minimo` above, since that value is the floor of the width.
  int32_t w = Ancho_Pixeles(escala, e.ancho, e.ancho_minimo);
  // Highlighting uses inverted colours and a width of 1 pixel, whatever the style asks for.
  if (m == TPolilineaCoords::kModoResaltado) {
    e.linea = e.linea.Negative2();
    e.relleno = e.relleno.Negative2();
    w = 1;
  }
  if (cuenta > kPuntosAnchoUno) w = 1;
  // Comes after the limits above, so a two-colour line cut to 1 pixel for its length is widened to
  // 3 again, except for styles 9 and 11. A highlighted line stays at 1.
  if (e.pluma >= kPrimerBicolor && w < kAnchoBicolor && m != TPolilineaCoords::kModoResaltado) {
    // A style 6 line that is too narrow for its two colours takes the fill colour, unless that is
    // white.
    if (e.pluma == kPrimerBicolor && (e.relleno.color & kBlanco) != kBlanco) e.linea = e.relleno;
    if (e.pluma != 9 && e.pluma != 11) w = kAnchoBicolor;
  }
  dc.SetPen(e.linea, w, e.pluma);
  if (e.pluma >= kPrimerBicolor) dc.SetBrush(e.relleno, 0);

  // Fills the last four converted points with the line colour. It runs after the stroke so that
  // the head lies on top, and does nothing if fewer than four points are left.
  auto flecha = [&]() {
    if (m != TPolilineaCoords::kModoFlecha || cuenta < kPuntosFlecha) return;
    dc.SetBrush(e.linea, 0);
    dc.Polygon(pts + cuenta - kPuntosFlecha, kPuntosFlecha, false);
  };
  // The ground width itself is handed over here instead of the pixel width `w`, which holds for a
  // single scale.
  if (dc.mode != 0 && e.ancho > kMetrosPerspectiva) {
    dc.PolylinePerspective(pts, cuenta, e.ancho, e.ancho_minimo);
    flecha();
    return true;
  }
  // A width of 0 leaves out the stroke but not the arrow head.
  if (w >= 1) {
    // The counts are checked against the points that remain after conversion; if they ask for
    // more, the points are drawn as one line.
    if (con_anillos && Anillos_Caben(p.anillos, cuenta)) {
      dc.PolyPolyline(pts, p.anillos->cuentas, p.anillos->n);
    } else {
      dc.Polyline(pts, cuenta, nullptr, w, dc.antialias != 0);
    }
  }
  flecha();
  return true;
}

// Uses the first point alone. It draws the icon if there is one, then the name, and falls back to
// a cross with a small square when there is neither.
bool Dibuja_Punto(TPolilineaCoords& p, IDCcoord& dc, int32_t m, Estilo const& e) {
  TPointIG pt;
  if (!dc.cvar_2Df_Pt(p.proyectados[0], pt)) return false;
  dc.SetPen(TColorIG(), 1, 0);
  int32_t desplazamiento = 0;
  if (e.icono != nullptr) {
    int32_t const w = e.icono->Width() * dc.display_scale;
    int32_t const h = e.icono->Height() * dc.display_scale;
    // The right edge is the left edge plus the full width, so odd sizes lose nothing: a width of
    // 15 runs from x - 7 to x + 8.
    TRectIG const destino(pt.x - w / 2, pt.y - h / 2, pt.x - w / 2 + w, pt.y - h / 2 + h);
    dc.StretchDIBits_Mask(destino, TRectIG(0, 0, e.icono->Width(), e.icono->Height()), *e.icono);
    desplazamiento = w / 2;
  }
  // In normal mode a layer whose `valor_dibujo` is 0 hides the name; selected or highlighted
  // points show it regardless.
  bool const etiqueta =
      !p.nom.IsEmpty() && (m != TPolilineaCoords::kModoNormal || p.capa == nullptr || p.capa->valor_dibujo != 0);
  if (etiqueta) {
    bool escribe = true;
    if (p.etiqueta != nullptr) {
      // The label size follows the map scale: size 10 at scale 0.5 gives 10 * 0.5 * 1.6 = 8
      // pixels, the smallest that is written. At scale 0.25 it would be 4, so no text appears.
      double const v = static_cast<double>(p.etiqueta->tamanyo) * dc.GetScale() * kFactorEtiqueta;
      int32_t const px = std::isnan(v) ? 0 : TruncaIG(v);
      if (px < kEtiquetaMinima) {
        escribe = false;
      } else {
        dc.SetFont(p.etiqueta->fuente.IsEmpty() ? nullptr : p.etiqueta->fuente.c_str(), px, 0, 0, 0, 0, false, false,
                   0.0f);
      }
    } else {
      dc.SetFontStock(kFuenteStock);
    }
    if (escribe) {
      dc.SetTextColor(e.linea);
      dc.SetTextAlign(kAlineacionEtiqueta);
      // Outside normal mode the name stands on a yellow box; in normal mode the map shows through
      // behind it.
      if (m != TPolilineaCoords::kModoNormal) {
        dc.SetBkMode(kFondoOpaco);
        dc.SetBkColor(TColoresIG::F_Yellow());
      } else {
        dc.SetBkMode(kFondoTransparente);
      }
      // The text moves right by half the drawn icon width, or not at all without an icon.
      dc.TextOut(TPointIG(pt.x + desplazamiento, pt.y), p.nom.c_str(), 0);
    }
  } else if (e.icono == nullptr) {
    dc.Cruz(pt, kMedioCruz);
    dc.SetBrush(TColoresIG::F_Black(), 0);
    dc.Rectangle(TRectIG(pt.x - 2, pt.y - 2, pt.x + 3, pt.y + 3));
  }
  // The ring is drawn last so that it lies over the icon and the label.
  if (m == TPolilineaCoords::kModoSeleccionado || m == TPolilineaCoords::kModoResaltado) {
    dc.SetPen(TColoresIG::F_LtRed(), m == TPolilineaCoords::kModoSeleccionado ? 2 : 1, 0);
    dc.Circle(pt, kRadioCirculo);
  }
  return true;
}

}  // namespace

void TPolilineaCoords::Pinta_Elemento(IDCcoord& dc, int32_t modo, TTemps64_UTC, TParamsSubTDib*) {
  // Bit 0 wins over bit 1, so a value of 3 draws the element as selected.
  int32_t const m = (modo & 1) != 0 ? kModoSeleccionado : ((modo & 2) != 0 ? kModoResaltado : kModoNormal);
  Draw(dc, m, 0, 0, nullptr, true);
}

bool TPolilineaCoords::Visible_At_Scale(IDCcoord& dc) const {
  double const s = dc.GetScale();
  // Written as a negated comparison so that a scale that is not a number is rejected too.
  if (!(s >= kEscalaMinima)) return false;
  // The limit is compared with the inverse of the scale: at scale 0.01 that is 100, so a limit of
  // 50 hides the line. A limit of 0 or less means no limit.
  return !(estilo != nullptr && estilo->escala_maxima > 0.0f && 1.0 / s > estilo->escala_maxima);
}

// Chooses the fallback style, makes sure the projected cache is usable and passes the work to the
// OpenGL, line or point routine. With `comprueba` false the scale test and the projection are
// skipped, so the caller must have filled the cache for this context's projection.
bool TPolilineaCoords::Draw(IDCcoord& dc, int32_t modo, int32_t, int32_t, TEstiloPolilinea const* s, bool comprueba) {
  // Declared at this level because `s` may point to it until the drawing ends.
  TEstiloPolilinea de_capa;
  if (s == nullptr && capa != nullptr) {
    de_capa = Desde_Capa(capa->Current_Style());
    s = &de_capa;
  }
  int32_t const n = puntos.Count();
  if (n == 0 || (flags & kFlagVisible) == 0) return false;
  if (comprueba) {
    // The scale limit applies to normal drawing alone; selected and highlighted lines show at any
    // scale.
    if (modo == kModoNormal && !Visible_At_Scale(dc)) return false;
    if (!Project_Points(dc.GetProjectionId(), false)) return false;
  }
  // Without a cache for every point there is nothing to draw from.
  if (proyectados.Count() < n) return false;
  Estilo const e = Resuelve(estilo, s, false);
  bool const cerrada = tipo == kArea || tipo == kCuadrilateros || modo == kModoArea;
  if (dc.OpenGLActivo() && dc.mode == 2) return Dibuja_OpenGL(*this, dc, modo, e, cerrada);
  if (n > 1) return Dibuja_Linea(*this, dc, modo, s, e, cerrada);
  return Dibuja_Punto(*this, dc, modo, e);
}

// Fills the polygon or the separate quadrilaterals from the cache, which must already be
// projected. Other types return true with nothing drawn unless the area mode forces a fill.
bool TPolilineaCoords::Draw_Area(IDCcoord& dc, TEstiloPolilinea const* s, int32_t modo) {
  int32_t const n = puntos.Count();
  if (n < 3 || proyectados.Count() < n) return false;
  Estilo e = Resuelve(estilo, s, true);
  bool const forzada = modo == kModoArea;
  // Converts with the flat 2D conversion, so altitudes play no part in a filled area.
  auto pixel = [&dc](vector2Df const& p) {
    vector2D v;
    dc.cvar_2Df_2D(p, v);
    return TPointIG(TruncaIG(v.x), TruncaIG(v.y));
  };
  if (tipo == kCuadrilateros && !forzada) {
    dc.SetPen(e.linea, 1, 0);
    dc.SetHatchBrush(e.relleno, e.trama);
    for (int32_t i = 0; i + kPuntosCuadrilatero <= proyectados.Count(); i += kPuntosCuadrilatero) {
      TPointIG q[kPuntosCuadrilatero];
      for (int j = 0; j < kPuntosCuadrilatero; ++j) q[j] = pixel(proyectados[i + j]);
      dc.Polygon(q, kPuntosCuadrilatero, false);
    }
    return true;
  }
  if (tipo != kArea && tipo != kCuadrilateros && !forzada) return true;

  bool const con_anillos = anillos != nullptr && anillos->n >= 1;
  // One slot more than the points, for the closing copy of the first one.
  TPointIG* pts = dc.SetBufferPoints(n + 1);
  if (pts == nullptr) return false;
  int32_t distintos = 0;
  for (int32_t i = 0; i < n; ++i) {
    // Neighbouring points that fall on the same pixel collapse into one: pixels A, A, B, C, C
    // become A, B, C, and the closing A makes four.
    TPointIG const q = pixel(proyectados[i]);
    // The ring counts name stored points, so a ring list keeps every one.
    if (!con_anillos && distintos > 0 && q == pts[distintos - 1]) continue;
    pts[distintos++] = q;
  }
  pts[distintos] = pts[0];
  int32_t const cuenta = distintos + 1;
  int32_t const w = Ancho_Pixeles(dc.GetScale(), e.ancho, e.ancho_minimo);
  // A hatch of 1 or more goes on to the plain outline below. A shape shrunk to a single pixel
  // enters here but draws nothing.
  if (e.trama < 1 || distintos < 2) {
    // Darkens the fill to three quarters. It has to come before the brush is set and before the
    // colours are compared for the outline.
    if (modo == kModoSeleccionado) e.relleno.MultiplicaPor(kOscurecerSeleccion);
    dc.SetPen(e.linea, w, e.pluma);
    dc.SetHatchBrush(e.relleno, e.trama);
    if (distintos > 1)
      Fill_Polygon(dc, pts, cuenta, e.opacidad, anillos, e.linea, w, e.pluma,
                   e.linea.color != e.relleno.color || e.trama != 0);
    return true;
  }
  dc.SetPen(e.linea, w, e.pluma);
  dc.Polyline(pts, cuenta, nullptr, w, dc.antialias != 0);
  return true;
}

// Fills with whatever brush the caller has selected, since just the pen is set here. Up to opacity
// 254 the shape is blended; above that it is drawn directly. The outline comes last so that the
// fill does not cover it.
bool TPolilineaCoords::Fill_Polygon(IDCcoord& dc, TPointIG const* pts, int32_t n, int32_t opacidad,
                                    TAnillosPolilinea const* rings, TColorIG const& color_linea, int32_t ancho,
                                    int32_t estilo_pluma, bool contorno) {
  if (pts == nullptr || n < 1) return false;
  // Rings whose counts do not fit are ignored, and the points are then treated as a single
  // polygon.
  bool const usa_anillos = Anillos_Caben(rings, n);
  auto dibuja_contorno = [&]() {
    dc.SetPen(color_linea, ancho, estilo_pluma);
    if (usa_anillos) {
      dc.PolyPolyline(pts, rings->cuentas, rings->n);
      return;
    }
    dc.Polyline(pts, n, nullptr, ancho, dc.antialias != 0);
    // An open ring is closed by its last side, drawn from the points given.
    if (n > 2 && !(pts[n - 1] == pts[0])) dc.Line(pts[n - 1], pts[0], 0);
  };
  if (opacidad > kOpacidadOpaca) {
    dc.SetPen(color_linea, ancho, estilo_pluma);
    if (usa_anillos) {
      dc.PolyPolygon(pts, rings->cuentas, rings->n);
    } else {
      dc.Polygon(pts, n, false);
    }
  } else if (usa_anillos) {
    dc.AlphaBlend_PolyPolygon_i(pts, rings->cuentas, rings->n, opacidad);
  } else {
    dc.AlphaBlend_Polygon_i(pts, n, opacidad);
  }
  if (contorno) dibuja_contorno();
  return true;
}

// ---- Hit testing ----

bool TPolilineaCoords::Nearest_Point(TPuntoCoord const& punto, TVectorHitQuery& q) {
  vector2D v;
  if (q.id_proyeccion != 0) {
    TProyeccionStock const proyeccion(q.id_proyeccion);
    if (!proyeccion.Project_XY(punto, v.x, v.y, -1)) {
      q.Reset_Results();
      return false;
    }
  } else {
    if (!punto.Rellenado()) {
      q.Reset_Results();
      return false;
    }
    punto.Get_Position(v.x, v.y);
  }
  // Must come before Hit_Test, which takes its starting distance from `tolerancia_cuadrado`.
  q.Update_Tolerance();
  return Hit_Test(v, q);
}

// Looks for the nearest vertex first and then for a nearer segment, and finally derives the point,
// distance and bearing the flags ask for. On a hit either `vertice` or `segmento` identifies the
// part found. `punto` must already be in the query's coordinates.
bool TPolilineaCoords::Hit_Test(vector2D const& punto, TVectorHitQuery& q) {
  q.Reset_Results();
  int32_t const n = puntos.Count();
  if (n == 0) return false;
  bool const proyectado = q.id_proyeccion != 0;
  if (proyectado && !Project_Points(q.id_proyeccion, false)) return false;
  if (proyectado && proyectados.Count() < n) return false;
  // Reads a point in the query's coordinates; false makes both searches skip it.
  auto xy = [&](int32_t i, vector2D& v) {
    if (!puntos.Exists(i)) return false;
    if (proyectado) return Get_Point_XY(i, v, true);
    // An unset point has no position in degrees to measure to.
    return puntos[i].Rellenado() && Get_Point_XY(i, v, false);
  };

  // Squared, to save a root per vertex. Starting at the tolerance means that anything at that
  // distance or beyond is no hit.
  float mejor = q.tolerancia_cuadrado;
  bool encontrado = false;
  if ((q.flags & TVectorHitQuery::kVertices) != 0) {
    for (int32_t i = 0; i < n; ++i) {
      vector2D v;
      if (!xy(i, v)) continue;
      float const dx = static_cast<float>(v.x - punto.x);
      float const dy = static_cast<float>(v.y - punto.y);
      float const d2 = dx * dx + dy * dy;
      if (d2 < mejor) {
        mejor = d2;
        q.vertice = i;
        encontrado = true;
      }
    }
  }

  // A segment has to beat the vertex already found. With tolerance 10 and a vertex 3 and 4 units
  // away, `mejor` is 25 and `d` is 5, so a segment wins at 4.9 but not at 5.
  double d = std::sqrt(static_cast<double>(mejor));
  vector2D pie;
  double altitud_pie = 0.0;
  auto prueba = [&](int32_t i, int32_t j, int32_t indice) {
    vector2D a, b;
    if (!xy(i, a) || !xy(j, b)) return;
    // Cheap rejection by the segment's box grown by the best distance so far, which shrinks as
    // nearer segments are found.
    if (punto.x < std::min(a.x, b.x) - d || punto.x > std::max(a.x, b.x) + d || punto.y < std::min(a.y, b.y) - d ||
        punto.y > std::max(a.y, b.y) + d)
      return;
    vector2D f;
    double const distancia = DistanceToSegment2D(punto, a, b, &f);
    if (distancia < d && distancia > kDistanciaNegativa) {
      d = distancia;
      q.segmento = indice;
      // A segment hit replaces the vertex, which lets the code below tell the two cases apart by
      // `segmento` alone.
      q.vertice = -1;
      encontrado = true;
      pie = f;
      altitud_pie = (static_cast<double>(puntos[i].altitud) + puntos[j].altitud) / 2.0;
    }
  };
  bool const segmentos = (q.flags & TVectorHitQuery::kSegmentos) != 0 ||
                         ((q.flags & TVectorHitQuery::kSegmentosSinVertice) != 0 && q.vertice < 0);
  if (segmentos) {
    for (int32_t i = 0; i + 1 < n; ++i) prueba(i, i + 1, i);
    // The closing side runs from the last point to the first and has index n, which no ordinary
    // segment can have, as those end at n - 2.
    if (!encontrado && (tipo == kArea || tipo == kLineaCerrada) && n >= 2) prueba(n - 1, 0, n);
  }
  if (!encontrado) return false;

  // The distance along the line is measured to the nearest point, so asking for the distance also
  // requires that point.
  bool const quiere_punto = (q.flags & (TVectorHitQuery::kPuntoCercano | TVectorHitQuery::kDistanciaRecorrida)) != 0;
  bool const quiere_distancia = (q.flags & TVectorHitQuery::kDistanciaRecorrida) != 0;
  // The sums must exist before Distance_Between is used below.
  if (quiere_distancia) Build_Cumulative_Distances(0);
  if (q.segmento >= 0) {
    q.punto_xy = pie;
    if (quiere_punto) {
      if (proyectado) {
        TProyeccionStock const proyeccion(q.id_proyeccion);
        // The foot has no altitude of its own; it gets the mean of the two ends of the segment.
        proyeccion.Unproject(vector3D(pie.x, pie.y, altitud_pie), q.punto_cercano, -1);
      } else {
        q.punto_cercano.Set_Grados(TPuntoGrados(pie.x, pie.y, static_cast<float>(altitud_pie)));
      }
    }
    if (quiere_distancia) {
      // The closing segment starts at the last point: its distance along is the whole length up to
      // there plus the way from it.
      int32_t const inicio = q.segmento == n ? n - 1 : q.segmento;
      double const tramo = puntos[inicio].Distance(q.punto_cercano, 1);
      q.distancia_recorrida = static_cast<float>(Distance_Between(0, inicio) + (tramo > 0.0 ? tramo : 0.0));
    }
  } else {
    xy(q.vertice, q.punto_xy);
    if (quiere_punto) q.punto_cercano = puntos[q.vertice];
    if (quiere_distancia) q.distancia_recorrida = static_cast<float>(Distance_Between(0, q.vertice));
  }
  if ((q.flags & (TVectorHitQuery::kPuntoCercano | TVectorHitQuery::kDistanciaRecorrida |
                  TVectorHitQuery::kSegmentosSinVertice)) != 0) {
    if (q.anticipacion > 1.0f) {
      // The span is looked ahead along the line, the way the distance along is measured: taken as the
      // straight distance from the first point it never comes within reach on a line that winds back
      // on itself (a hairpin), and the bearing becomes the last segment's wherever the hit.
      if (n < 2) {
        q.rumbo = 0.0f;
      } else {
        Build_Cumulative_Distances(0);
        // With a look-ahead of 50 and a hit at 120 the goal is 170. If the points lie at 0, 100,
        // 150 and 200 along the line, the loop stops at point 3 and the bearing is that from point
        // 2 to point 3.
        double const hasta = static_cast<double>(q.anticipacion) + q.distancia_recorrida;
        int32_t j = 1;
        while (j < n - 1 && !(Distance_Between(0, j) >= hasta)) ++j;
        q.rumbo = puntos[j - 1].Bearing_To(puntos[j], 0);
      }
    } else if (q.segmento >= 0) {
      // Index n stands for the closing side, so its bearing goes from the last point to the first.
      int32_t const a = q.segmento == n ? n - 1 : q.segmento;
      int32_t const b = q.segmento == n ? 0 : q.segmento + 1;
      q.rumbo = puntos[a].Bearing_To(puntos[b], 0);
    } else {
      // A vertex hit without look-ahead belongs to no single segment, and -1 says that there is no
      // bearing.
      q.rumbo = -1.0f;
    }
  }
  return true;
}
