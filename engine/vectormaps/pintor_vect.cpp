/*
 * Paints a vector map: picks the level that suits the scale, works out which of its cells the view
 * touches and draws their features as points, areas and lines. Paint_Vector_Levels tries levels
 * until Paint_Vector_Level accepts one; that one runs Pinta_Celda over the cells, which leads
 * through Draw_Vector_Cell to Draw_Vector_Feature. Flat areas and line casings go in pass 0, line
 * fills, points and 3D blocks in pass 1, and the cells finish one pass before the next begins.
 * Each cell keeps a TDibujoCelda between paints, with its visibility bytes, a screen point buffer
 * shared by its features and the pending road name. Transforms are pushed before a cell's features
 * and must be undone afterwards in reverse order.
 */
#include "engine/vectormaps/pintor_vect.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>

#include "engine/base/color_ig.h"
#include "engine/base/dstring.h"
#include "engine/base/var_config.h"
#include "engine/geo/datum.h"
#include "engine/geo/proyeccion.h"
#include "engine/graphics/idc_driver.h"
#include "engine/graphics/idc_quorv_gps.h"
#include "engine/maps/layers/capa_polilineas.h"
#include "engine/maps/raster/pintado_celdas.h"
#include "engine/vectormaps/cache_celdas_mpvf.h"
#include "engine/vectormaps/dib_vect.h"
#include "engine/vectormaps/mapa_vectorial.h"
#include "engine/vectormaps/pintor_3d_vect.h"

namespace {

// In force until Bind_Vector_Paint_Settings puts other settings into the pointers below. Null is
// never stored there, so the accessors dereference without a test.
TboolConfig g_flechas_propio(true);
TboolConfig g_nombres_propio(true);
TboolConfig g_pois_propio(true);
TintConfig g_caras_propio(8000);
std::atomic<TboolConfig*> g_flechas{&g_flechas_propio};
std::atomic<TboolConfig*> g_nombres{&g_nombres_propio};
std::atomic<TboolConfig*> g_pois{&g_pois_propio};
std::atomic<TintConfig*> g_caras{&g_caras_propio};

constexpr char kErrorTransformacion[] = "Error Crea_Matriz_Transf_Proys ";
constexpr char kDemasiadasCeldas[] = "ncells>maxcells\r\n ";
constexpr char kNingunaCelda[] = "ncells_ok==0 ";

// Null for a context of another class, so callers test the result before using the map view's own
// fields.
IDC_QuorvGPS* Mapa_DC(IDCcoord& dc) { return dynamic_cast<IDC_QuorvGPS*>(&dc); }

void Mensaje(IDCcoord& dc, char const* texto) {
  if (IDC_QuorvGPS* q = Mapa_DC(dc)) q->message_text = texto;
}

// An OpenGL driver and a 3D pass under way.
bool Dibujo_GL(IDCcoord& dc) {
  IDC_QuorvGPS* q = Mapa_DC(dc);
  return dc.OpenGLActivo() && q != nullptr && q->pass_3d_active;
}

// Doubles to 32 bits, NaN to 0.
int32_t Entero32(double v) {
  // Only NaN differs from itself. The clamp comes before the cast because converting a double
  // outside the 32-bit range is undefined.
  if (!(v == v)) return 0;
  return static_cast<int32_t>(std::clamp(v, -2147483648.0, 2147483647.0));
}

int16_t Entero16(int32_t v) { return static_cast<int16_t>(std::clamp(v, -32768, 32767)); }

TColorIG Color_Estilo(uint32_t c) { return TColorIG(c & 0xFFFFFFu); }

// Made on first use and kept with the cell, so the visibility bytes and the buffer survive from
// one paint to the next.
TDibujoCelda& Dibujo(TDibVect& c) {
  if (c.dibujo == nullptr) c.dibujo = new TDibujoCelda;
  return *c.dibujo;
}

// The cell's grid units onto its frame in the map's projection.
TMatriz3 Matriz_Rejilla(TDibVect const& c) {
  // With coordinates from -100 to 100 on a frame from 10 to 30, sx is 0.1 and the offset 20, so
  // unit 0 falls in the middle, at 20. A cell without extent gets scale 0 rather than a division
  // by zero.
  double const lado = static_cast<double>(c.max_coordenada - c.min_coordenada);
  double const sx = lado != 0 ? (c.este - c.oeste) / lado : 0.0;
  double const sy = lado != 0 ? (c.norte - c.sur) / lado : 0.0;
  TMatriz3 m;
  m.SetRow(0, vector3D(sx, 0.0, c.oeste - c.min_coordenada * sx));
  m.SetRow(1, vector3D(0.0, sy, c.sur - c.min_coordenada * sy));
  m.SetRow(2, vector3D(0.0, 0.0, 1.0));
  return m;
}

// Pushes the cell's grid transform; heights of cells with a height or pair table are in hundredths.
void Empuja_Rejilla(IDCcoord& dc, TDibVect const& c, double escala) {
  // The caller must match this with PopMatriz3.
  TMatriz3 m = Matriz_Rejilla(c);
  if (escala != 1.0) {
    TMatriz3 s;
    s.SetRow(0, vector3D(escala, 0.0, 0.0));
    s.SetRow(1, vector3D(0.0, escala, 0.0));
    // The extra scale stands on the right, so it applies to the grid units before they are placed
    // on the frame.
    m = m * s;
  }
  // With 0.01, a stored height of 250 counts as 2.5. Only the map view's own push takes this
  // factor.
  float const z = (c.alturas != nullptr || c.pares != nullptr) ? 0.01f : 1.0f;
  if (IDC_QuorvGPS* q = Mapa_DC(dc))
    q->PushMatriz3(m, false, true, z);
  else
    dc.PushMatriz3(m, false, true);
}

// Compares bits, so 0.0 and -0.0 count as different; the cost is one needless rebuild of the
// visibility bytes.
bool Iguales(TMatriz3 const& a, TMatriz3 const& b) { return std::memcmp(a.m, b.m, sizeof a.m) == 0; }

bool Iguales(TRectIGd const& a, TRectIGd const& b) {
  return a.left == b.left && a.right == b.right && a.top == b.top && a.bottom == b.bottom;
}

// 0 until Prepare_Cell_3D has made the heights, so callers need no check of their own.
int Altura_Suelo(TDibVect const& c, int32_t i) {
  return c.pintor_alturas != nullptr && i >= 0 && i < c.num_puntos ? c.pintor_alturas[i] : 0;
}

// The feature's screen points into the cell's scratch buffer; its count, 0 when it has none.
int Pantalla(TDibVect& c, TFeatureVect const& f, IDCcoord& dc, TDibujoCelda& d) {
  int const n = f.Point_Count();
  // The one spare slot lets Dibuja_Seleccion append the first point again to close an outline. The
  // buffer is reused, so its points last only until the next feature is projected.
  if (static_cast<int>(d.pantalla.size()) < n + 1) d.pantalla.resize(static_cast<size_t>(n) + 1);
  for (int k = 0; k < n; ++k) {
    int32_t const i = f.primer_punto + k;
    double x = 0, y = 0;
    c.Point(i, x, y);
    // Adding 0.5 before the floor rounds the same way on both sides of zero, so 2.5 gives 3 and
    // -2.5 gives -2.
    TPointIG const g(Entero32(std::floor(x + 0.5)), Entero32(std::floor(y + 0.5)));
    TPointIG& s = d.pantalla[static_cast<size_t>(k)];
    if (dc.mode == 2)
      dc.ProjectIntPoint3D(g, Altura_Suelo(c, i), s, TInterfaceGraficoCVAR::kMaxCoordEntera);
    else
      dc.cvar_Pt_Pt(g, s, TInterfaceGraficoCVAR::kMaxCoordEntera);
  }
  return n;
}

void Recalcula_Visibles(TDibVect& c, IDCcoord& dc, TParamsPintadoVect const& p, TDibujoCelda& d) {
  // Outside the flat view the scale changes across the picture, so a fine fixed value is used here
  // and the drawing code tests the scale again near each feature.
  float mpp = 0.1f;
  if (dc.mode == 0) {
    // A scale of 0 would divide by zero; the huge value stands for a view from very far away.
    float const s = dc.GetScaleAtRow(0);
    mpp = s > 0 ? 1.0f / s : 1e30f;
  }
  float const escala = mpp * p.escala_detalle;
  d.visibles.assign(static_cast<size_t>(c.num_features), 0);
  TRectIGd const& v = p.visible;
  for (int32_t i = 0; i < c.num_features; ++i) {
    TFeatureVect const& f = c.features[i];
    if (f.capa != nullptr && !f.capa->Visible_At_Scale(escala, 0)) continue;
    // Both boxes are in the cell's grid units, and boxes that merely touch still count as visible.
    if (f.max_x < v.left || f.min_x > v.right || f.max_y < v.top || f.min_y > v.bottom) continue;
    d.visibles[static_cast<size_t>(i)] = 1;
  }
  // The rectangle and matrix are kept as the key by which Draw_Vector_Cell recognises an unchanged
  // view and skips this pass over the features.
  d.ultimo_visible = v;
  d.ultima_matriz = dc.ground;
  d.valido = true;
}

// The area is drawn in a 3D view only when its layer shows at the scale of one of its points.
bool Area_Visible_3D(TDibVect& c, TFeatureVect const& f, IDCcoord& dc, TPointIG const* pts, int n) {
  if (f.capa == nullptr || dc.mode == 0) return true;
  // One point at a suitable scale is enough, so an area reaching from the foreground to the
  // horizon is kept whole. Mode 1 takes the scale from the point's screen row, the other mode from
  // its position and height.
  for (int k = 0; k < n; ++k) {
    if (dc.mode == 1) {
      if (f.capa->Visible_At_Level(dc.GetScaleAtRow16(pts[k].y), 16)) return true;
    } else {
      int32_t const i = f.primer_punto + k;
      int32_t x = 0, y = 0;
      c.Packed_Point(i, x, y);
      int bits = 0;
      int32_t const u = dc.GetUnitsPerPixelAt3D(x, y, Altura_Suelo(c, i), pts[k].y, bits);
      if (f.capa->Visible_At_Scale(static_cast<float>(u), bits)) return true;
    }
  }
  return false;
}

// The outline as polylines of pen width 1, without the edges whose ends both lie beyond one side of
// the cell, so that cell borders never show.
void Contorno(TDibVect& c, TFeatureVect const& f, IDCcoord& dc, TPointIG const* pts, int n) {
  std::vector<TPointIG> tramo;
  tramo.reserve(static_cast<size_t>(n) + 1);
  for (int k = 0; k < n; ++k) {
    int const j = (k + 1) % n;
    int const a = c.Outcode(f.primer_punto + k, 0);
    int const b = c.Outcode(f.primer_punto + j, 0);
    // A common bit means that both ends lie past the same side. For a square whose edge from 1 to
    // 2 is on the border, the first run is 0-1 and the second 2-3-0.
    if ((a & b) != 0) {
      // After several skipped edges in a row the run is empty, hence the length test.
      if (tramo.size() >= 2) dc.Polyline(tramo.data(), static_cast<int>(tramo.size()), nullptr, 1, false);
      tramo.clear();
      continue;
    }
    if (tramo.empty()) tramo.push_back(pts[k]);
    tramo.push_back(pts[j]);
  }
  if (tramo.size() >= 2) dc.Polyline(tramo.data(), static_cast<int>(tramo.size()), nullptr, 1, false);
}

void Dibuja_Seleccion(TDibVect& c, TFeatureVect const& f, IDCcoord& dc, TDibujoCelda& d, bool area) {
  TEstiloCapa const* st = f.capa != nullptr ? &f.capa->Current_Style() : nullptr;
  uint32_t const rojo = TColoresIG::F_LtRed().color;
  // A feature that is already light red in its pen or brush is marked in light blue, so that the
  // highlight stands out.
  bool const ya_rojo = st != nullptr && ((st->color_pluma & 0xFFFFFFu) == rojo || (st->color_brocha & 0xFFFFFFu) == rojo);
  dc.SetPen(ya_rojo ? TColoresIG::F_LtBlue() : TColoresIG::F_LtRed(), 1, 0);
  int n = Pantalla(c, f, dc, d);
  // Uses the spare slot that Pantalla reserves; an area of two points is left open.
  if (area && n > 2) d.pantalla[static_cast<size_t>(n++)] = d.pantalla[0];
  dc.Polyline(d.pantalla.data(), n, nullptr, 1, false);
}

void Dibuja_Area(TDibVect& c, int32_t indice, IDCcoord& dc, TParamsPintadoVect& p, TDibujoCelda& d) {
  TFeatureVect& f = c.features[indice];
  TCapaPolilineas* capa = f.capa;
  int32_t const flags = capa != nullptr ? capa->opciones_relleno : 0;
  // Paint mode 2 leaves only the areas whose layer has fill options.
  if (p.modo_pintado == 2 && flags == 0) return;
  TEstiloCapa const* st = capa != nullptr ? &capa->Current_Style() : nullptr;
  int alfa = st != nullptr ? st->alfa : 255;
  if (alfa == -1) alfa = 255;
  IDC_QuorvGPS* q = Mapa_DC(dc);
  int const translucidez = q != nullptr ? q->translucency_flags : 0;
  // Bit 4 is tested before bit 2, and either one overrides the style's alpha. The context's first
  // translucency bit hides such areas; its second draws those with bit 4 at 128.
  if (flags & 4) {
    if (translucidez & 1) return;
    alfa = (translucidez & 2) ? 128 : 255;
  } else if (flags & 2) {
    if (translucidez & 1) return;
    alfa = 255;
  }
  bool const gl = Dibujo_GL(dc);
  bool const del_fichero = f.registro3d != nullptr && c.sombreado_por_estilo == 0;
  if (dc.mode == 2 && gl && c.puntos != nullptr && capa != nullptr) {
    // The record's top decides when it comes from the file, otherwise the layer's second value
    // does.
    int32_t alto = del_fichero ? f.registro3d->top : static_cast<int32_t>(capa->segundo_valor_float);
    if (alto > 1 || (del_fichero && f.registro3d->valor_d != 0)) {
      if (p.pasada == 1) Paint_Block_3D(c, indice, alto, dc, p);
      // A tall feature ends here whatever the pass, so its footprint is not filled as a flat area
      // as well.
      return;
    }
  }
  TColorIG const relleno = st != nullptr ? Color_Estilo(st->color_brocha) : TColoresIG::F_LtGray();
  int const n = f.Point_Count();
  if (gl) {
    // During OpenGL drawing only layers with fill bit 1 are painted flat, and they get no outline.
    if (c.puntos == nullptr || !(flags & 1)) return;
    std::vector<int16_t> v(static_cast<size_t>(n) * 3);
    for (int k = 0; k < n; ++k) {
      int32_t x = 0, y = 0;
      c.Packed_Point(f.primer_punto + k, x, y);
      v[3 * k] = Entero16(x);
      v[3 * k + 1] = Entero16(y);
      v[3 * k + 2] = Entero16(Altura_Suelo(c, f.primer_punto + k));
    }
    TColorIG color = relleno;
    // The alpha goes into the top byte, over a colour cut to 24 bits: 128 puts 0x80 there.
    color.color = (color.color & 0xFFFFFFu) | static_cast<uint32_t>(alfa & 255) << 24;
    dc.driver->SetColor(color);
    // 1 records that FillPolygonShort returned false for this outline, so a plain fan is drawn
    // from then on. The roof painter shares the field.
    if (f.teselado == 1)
      dc.driver->DrawShortArray(v.data(), nullptr, n, IDCDriver::kTriangleFan);
    else
      f.teselado = dc.driver->FillPolygonShort(v.data(), n, nullptr, 0) ? 2 : 1;
    return;
  }
  Pantalla(c, f, dc, d);
  TPointIG* pts = d.pantalla.data();
  if (!Area_Visible_3D(c, f, dc, pts, n)) return;
  if (alfa >= 1 && alfa <= 254 && n > 2) {
    TRectIG const& clip = p.clip;
    // Changes the shared buffer itself, so the outline drawn further down follows the shifted
    // points too.
    for (int k = 0; k < n; ++k) {
      if (pts[k].x == clip.left) ++pts[k].x;
      if (pts[k].y == clip.bottom) --pts[k].y;
    }
    dc.SetBrush(relleno, 0);
    dc.AlphaBlend_Polygon_i(pts, n, alfa);
  } else if (del_fichero) {
    dc.SetBrush(Color_565_A_888(f.registro3d->color), 0);
    dc.Polygon(pts, n, false);
  } else if (capa != nullptr) {
    // The layer's brush is set again only when the colour has changed, so features of one layer in
    // a row share it. `st` cannot be null here, because it comes from the same layer.
    if (capa->brocha.color.color != relleno.color) capa->brocha.Set(relleno, st->estilo_brocha < 0 ? 0 : st->estilo_brocha);
    dc.SetBrush(capa->brocha, 0);
    dc.Polygon(pts, n, false);
  } else {
    dc.SetBrush(relleno, 0);
    dc.Polygon(pts, n, false);
  }
  if (st == nullptr) return;
  int const estilo_brocha = st->estilo_brocha < 0 ? 0 : st->estilo_brocha;
  // An outline in the fill's own colour would not show on a solid brush, so it is drawn only when
  // the colours differ or the brush has a pattern.
  if (((st->color_pluma & 0xFFFFFFu) != (st->color_brocha & 0xFFFFFFu) || estilo_brocha != 0) && st->ancho_pluma > 0) {
    dc.SetPen(Color_Estilo(st->color_pluma), 1, 0);
    Contorno(c, f, dc, pts, n);
  }
}

void Dibuja_Linea(TDibVect& c, int32_t indice, IDCcoord& dc, TParamsPintadoVect& p, TDibujoCelda& d) {
  // Paint mode 1 draws no lines.
  if (p.modo_pintado == 1) return;
  TFeatureVect const& f = c.features[indice];
  TEstiloCapa const* st = f.capa != nullptr ? &f.capa->Current_Style() : nullptr;
  int estilo = st != nullptr ? st->estilo_linea : 0;
  TColorIG color = st != nullptr ? Color_Estilo(st->color_pluma) : TColoresIG::F_Black();
  TColorIG const relleno = st != nullptr ? Color_Estilo(st->color_brocha) : TColoresIG::F_White();
  int minimo = st != nullptr ? st->ancho_pluma : 1;
  // Keeps the minimum odd: 4 becomes 3. A minimum of 0 becomes -1, and the widths are raised to 1
  // further down.
  if (minimo % 2 == 0) --minimo;
  double const escala = dc.mode == 0 ? dc.GetScale() : 1.0;
  double const metros = st != nullptr ? std::floor(st->ancho) : 0.0;
  int32_t ancho = std::max(Entero32(metros * escala), minimo);
  // Below 3 pixels there is no room for a fill between two edges, so the line becomes a plain one;
  // style 6 then takes the fill colour.
  if (dc.mode == 0 && ancho < 3 && estilo >= 6) {
    if (estilo == 6) color = relleno;
    estilo = 0;
  }
  bool const casing = estilo == 6 || estilo == 7;
  // Cased lines are drawn in both passes, plain ones only in pass 1.
  if (!casing && p.pasada != 1) return;
  bool const gl = Dibujo_GL(dc);
  // A tunnel replaces the casing styles in both passes. It takes the fill colour, or white when
  // that is black.
  if (f.Tunnel()) {
    estilo = 8;
    color = (relleno.color & 0xFFFFFFu) != 0 ? relleno : TColoresIG::F_White();
  } else if (casing) {
    if (p.pasada == 1) {
      // Pass 0 draws the casing as 1235 or 1238 in the pen colour, and this pass lays the fill
      // over it. Paint_Road_Ribbon recognises 1236 and 1237 and narrows the ribbon.
      estilo = estilo == 6 ? 1236 : 1237;
      color = relleno;
      if (gl) ancho -= 2;
    } else {
      estilo = estilo == 6 ? 1235 : 1238;
    }
  }
  // An odd width has a middle pixel to lie on the line: 8 becomes 7.
  if (ancho % 2 == 0) --ancho;
  if (ancho < 1) ancho = 1;
  dc.SetPen(color, ancho, estilo);
  if (gl) {
    // The ribbon takes its width from the metres and the minimum; `ancho` has only gone into the
    // pen.
    Paint_Road_Ribbon(c, indice, minimo, Entero32(metros), estilo, dc, p);
    return;
  }
  int const n = Pantalla(c, f, dc, d);
  TPointIG const* pts = d.pantalla.data();
  if (dc.mode == 0) {
    dc.Polyline(pts, n, nullptr, ancho, false);
  } else {
    std::vector<int> anchos(static_cast<size_t>(n));
    for (int k = 0; k < n; ++k) {
      // Each point gets the width of its own screen row, so the road tapers with distance: 6
      // metres at 2 pixels per metre give 12, and farther off at 0.5 give 3.
      double const a = st != nullptr ? st->ancho * dc.GetScaleAtRow(pts[k].y) : 1.0;
      anchos[static_cast<size_t>(k)] = std::max(Entero32(a), minimo < 1 ? 1 : minimo);
    }
    for (int k = 0; k + 1 < n; ++k) {
      // Dropped only when both ends are above far_row; a segment that crosses the row is drawn
      // whole.
      if (pts[k].y < dc.far_row && pts[k + 1].y < dc.far_row) continue;
      dc.PolylineTrapz(pts + k, anchos.data() + k, 2, false, 1);
    }
  }
  // `bocas` is set for pass 1 alone, so a cased tunnel, drawn twice, is recorded once.
  if (f.Tunnel() && p.bocas != nullptr) Record_Tunnel_Mouths(*p.bocas, dc, pts, n);
  bool const flechas = (p.flags_vista & TParamsPintadoVect::kDibujaFlechas) != 0;
  bool const nombres = (p.flags_vista & TParamsPintadoVect::kDibujaNombres) != 0;
  // Names and arrows need a road at least 7 pixels wide and a view at rest. The road is only
  // offered here; Draw_Vector_Cell writes the pending name after its features.
  if (n >= 2 && ancho >= 7 && p.pasada == 1 && !dc.IsInteracting() && (flechas || nombres)) {
    // -1 runs against the order of the points, 1 along it and 0 asks for no arrow. Reverse is
    // tested first, so it wins when both are set.
    int32_t const sentido = !flechas ? 0 : (f.Reverse() ? -1 : (f.One_Way() ? 1 : 0));
    Offer_Road_Name(d.nombre_via, dc, pts, n, nombres ? c.Name(indice) : nullptr, ancho, sentido);
  }
}

uint32_t Flags_Vista() {
  uint32_t f = 0;
  if (Draw_Street_Arrows_Setting()) f |= TParamsPintadoVect::kDibujaFlechas;
  if (Draw_Street_Names_Setting()) f |= TParamsPintadoVect::kDibujaNombres;
  if (Show_POIs_On_Map_Setting()) f |= TParamsPintadoVect::kMuestraPOIs;
  return f;
}

// The level's grid position of a point in the map's projection.
vector2D A_Rejilla(TLevelVectorialFast const& n, vector2D const& p) {
  // x gives the column and y the row, both with a fraction: slope 0.01 and origin -5 put x = 730
  // at 2.3, inside column 2.
  return vector2D(p.x * n.pendiente_x + n.origen_x, p.y * n.pendiente_y + n.origen_y);
}

// One cell of the level with the level's parameters; 1 when it was painted.
int Pinta_Celda(TMapaVectorialFast& mapa, TLevelVectorialFast& nivel, int32_t fila, int32_t columna, IDCcoord& dc,
                TParamsPintadoVect const& base, TRectIGd const& vista_mapa) {
  TBlockerCelda pin;
  TCacheCeldas_MPVF& cache = MPVF_Cell_Cache();
  // While the user moves the view only cells already in the cache are used, so a paint does not
  // wait for a cell to be fetched.
  TElemCeldaCache_MPVF* e = dc.IsInteracting() ? cache.Find_Cell(&nivel, fila, columna, pin)
                                               : cache.Fetch_Cell(mapa, &nivel, fila, columna, pin);
  if (e == nullptr) return 0;
  if (dc.mode == 0 && !(dc.GetScale() > 1e-7)) return 0;
  // A copy for this cell, since the visible rectangle, the tilt and the texture sources set below
  // must not carry over to the next one.
  TParamsPintadoVect p = base;
  TDibVect& c = e->celda;
  double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  c.Frame_To_Grid(vista_mapa.left, vista_mapa.top, x0, y0);
  c.Frame_To_Grid(vista_mapa.right, vista_mapa.bottom, x1, y1);
  // The corners are sorted again because the way to grid units may flip an axis, and the
  // visibility test relies on left <= right and top <= bottom.
  p.visible = TRectIGd(std::min(x0, x1), std::max(x0, x1), std::min(y0, y1), std::max(y0, y1));
  if (dc.mode == 1) {
    IDC_QuorvGPS* q = Mapa_DC(dc);
    // The tilt as fixed point with 16 fractional bits: 0.5 becomes 32768.
    p.offset_3d = Entero32((q != nullptr ? q->tilt : dc.GetTilt()) * 65536.0);
  }
  Cell_Texture_Sources(mapa, nivel, c, fila, columna, p);
  TTransformCelda t;
  if (!Prepare_Cell_Transform(t, dc, mapa.proyeccion, mapa.datum, *e)) return 0;
  Draw_Vector_Cell(c, dc, p);
  // Reached only after a successful Prepare_Cell_Transform; the two must stay paired, or the next
  // cell would start from this one's transform.
  Release_Cell_Transform(t, dc);
  return 1;
}

}  // namespace

// Frees what Dibujo allocates; null is allowed.
void Delete_Cell_Drawing(TDibujoCelda* d) { delete d; }

void Bind_Vector_Paint_Settings(TboolConfig* draw_street_arrows, TboolConfig* draw_street_names,
                                TboolConfig* show_pois_on_map, TintConfig* max_building_faces) {
  // Keeps the addresses, so a bound setting must outlive its use here.
  g_flechas.store(draw_street_arrows != nullptr ? draw_street_arrows : &g_flechas_propio);
  g_nombres.store(draw_street_names != nullptr ? draw_street_names : &g_nombres_propio);
  g_pois.store(show_pois_on_map != nullptr ? show_pois_on_map : &g_pois_propio);
  g_caras.store(max_building_faces != nullptr ? max_building_faces : &g_caras_propio);
}

TboolConfig& Draw_Street_Arrows_Setting() { return *g_flechas.load(); }
TboolConfig& Draw_Street_Names_Setting() { return *g_nombres.load(); }
TboolConfig& Show_POIs_On_Map_Setting() { return *g_pois.load(); }
TintConfig& Max_Building_Faces_Setting() { return *g_caras.load(); }

void Paint_Vector_Levels(TMapaVectorialFast& mapa, IDCcoord& dc, uint32_t argumento) {
  if (dc.mode == 2 && mapa.tiene_3d == 0) return;
  // Turns pixels per unit into units per pixel: 0.25 becomes 4. The tilted views double it, which
  // favours a level with a higher limit.
  double s = dc.GetScale();
  if (s > 0) s = 1.0 / s;
  if (dc.mode != 0) s *= 2.0;
  int32_t const n = mapa.niveles.Count();
  for (int32_t i = std::max(0, mapa.primer_nivel); i < n; ++i) {
    TLevelVectorialFast& nivel = mapa.niveles[i];
    DString error;
    if (!nivel.Read_Level_Header(error)) continue;
    bool const ultimo = i == n - 1;
    // A limit under 1e-5 means no limit, and the last level is taken whatever the scale. With
    // limits 5, 20 and 80 and s = 8, the second level is the first to qualify.
    if (!(nivel.escala_limite < 1e-5 || nivel.escala_limite > s || ultimo)) continue;
    // False, for instance when the view needs too many cells, moves on to the next level.
    if (Paint_Vector_Level(mapa, nivel, dc, argumento)) break;
  }
}

bool Perspective_Cells(TLevelVectorialFast& nivel, int r0, int r1, int c0, int c1, vector2D const& ojo,
                       vector2D const footprint[4], int limite, Vector<TCapaDeCeldas_BASE::TCeldaPorPintar>& lista) {
  // Counted in 64 bits, both ends included. Past 64 times the limit, which is 256 cells for a
  // limit of 4, the block is refused before any cell is weighed.
  int64_t const celdas = (static_cast<int64_t>(r1) - r0 + 1) * (static_cast<int64_t>(c1) - c0 + 1);
  if (celdas > 64 * static_cast<int64_t>(limite)) return false;
  // The side lines run from the far corners to the near ones.
  double const g[10] = {ojo.x, ojo.y, footprint[0].x, footprint[0].y, footprint[1].x,
                        footprint[1].y, footprint[2].x, footprint[2].y, footprint[3].x, footprint[3].y};
  // Up to twice the limit is kept as candidates; Paint_Vector_Level then takes them from the front
  // of the list.
  Choose_Cells_3D(nivel, r0, r1, c0, c1, lista, g, 1.0, 2 * limite);
  while (lista.Count() > 2 * limite) lista.Delete_At(lista.Count() - 1);
  return true;
}

bool Paint_Vector_Level(TMapaVectorialFast& mapa, TLevelVectorialFast& nivel, IDCcoord& dc, uint32_t) {
  TProyeccion const* vista = dc.GetProjection();
  int32_t const datum_actual = Datums_Engine().Current_Index();
  TRectIGd const& r = dc.visible_bounds;
  TMatriz3 m;
  // Nothing is transformed when the view and the map share both projection and datum.
  if (vista != nullptr && !(*vista == mapa.proyeccion && mapa.datum == datum_actual)) {
    if (!TProyeccion::Transform_To(r, *vista, datum_actual, mapa.proyeccion, mapa.datum, m)) {
      Mensaje(dc, kErrorTransformacion);
      return false;
    }
  }
  // All four corners are needed, because a change of projection can turn the rectangle and put its
  // extremes at any of them.
  vector2D const esquinas[4] = {vector2D(r.left, r.top), vector2D(r.right, r.top), vector2D(r.right, r.bottom),
                                vector2D(r.left, r.bottom)};
  double mx0 = HUGE_VAL, mx1 = -HUGE_VAL, my0 = HUGE_VAL, my1 = -HUGE_VAL;
  double gc0 = HUGE_VAL, gc1 = -HUGE_VAL, gr0 = HUGE_VAL, gr1 = -HUGE_VAL;
  bool nan = false;
  for (vector2D const& e : esquinas) {
    vector2D const p = m.Transform2D(e);
    vector2D const g = A_Rejilla(nivel, p);
    nan = nan || !(p.x == p.x) || !(p.y == p.y) || !(g.x == g.x) || !(g.y == g.y);
    mx0 = std::min(mx0, p.x);
    mx1 = std::max(mx1, p.x);
    my0 = std::min(my0, p.y);
    my1 = std::max(my1, p.y);
    gc0 = std::min(gc0, g.x);
    gc1 = std::max(gc1, g.x);
    gr0 = std::min(gr0, g.y);
    gr1 = std::max(gr1, g.y);
  }
  TRectIGd const vista_mapa(mx0, mx1, my0, my1);
  // Clamped in doubles, so a far-away view never overflows the truncation.
  auto corta = [](double v, int32_t ultimo) {
    return static_cast<int32_t>(std::floor(std::clamp(v, 0.0, static_cast<double>(ultimo))));
  };
  // A view reaching past the grid is cut to it: in a level of 10 columns, -3.2 gives column 0 and
  // 12.7 gives column 9.
  int32_t const c0 = corta(gc0, nivel.columnas - 1), c1 = corta(gc1, nivel.columnas - 1);
  int32_t const r0 = corta(gr0, nivel.filas - 1), r1 = corta(gr1, nivel.filas - 1);
  // The flat view refuses a level that needs more than 9 cells, while the tilted views paint at
  // most 6 or 4 of those chosen.
  int const limite = dc.mode == 0 ? 9 : (dc.mode == 1 ? 6 : 4);
  int64_t const bloque = (static_cast<int64_t>(c1) - c0 + 1) * (static_cast<int64_t>(r1) - r0 + 1);
  std::vector<std::pair<int32_t, int32_t>> celdas;
  // With NaN in a corner the list stays empty, and the level ends with the message that no cell
  // was painted.
  if (!nan) {
    if (dc.mode == 0) {
      if (bloque > limite) {
        Mensaje(dc, kDemasiadasCeldas);
        return false;
      }
      for (int32_t f = r0; f <= r1; ++f)
        for (int32_t c = c0; c <= c1; ++c) celdas.emplace_back(f, c);
    } else {
      vector2D huella[4];
      for (int i = 0; i < 4; ++i) huella[i] = A_Rejilla(nivel, m.Transform2D(dc.visible_quad[i]));
      // The cells nearest the viewer: the middle of the footprint's near side.
      vector2D const ojo = A_Rejilla(nivel, m.Transform2D(dc.bottom_centre));
      Vector<TCapaDeCeldas_BASE::TCeldaPorPintar> lista(16, 16);
      if (!Perspective_Cells(nivel, r0, r1, c0, c1, ojo, huella, limite, lista)) {
        Mensaje(dc, kDemasiadasCeldas);
        return false;
      }
      for (int32_t i = 0; i < lista.Count() && i < limite; ++i) celdas.emplace_back(lista[i].row, lista[i].column);
    }
  }
  if (mapa.bocas_tunel == nullptr) mapa.bocas_tunel = new TStackBocaTunel;
  // The stack is kept with the map and emptied for each paint, so mouths from the previous view do
  // not come back.
  mapa.bocas_tunel->Vacia();
  IDC_QuorvGPS* q = Mapa_DC(dc);
  TParamsPintadoVect base;
  base.clip = dc.GetClientRectV();
  base.modo_pintado = q != nullptr ? q->vector_paint_mode : 0;
  base.noche = TCapaPolilineas::Vision_Nocturna();
  base.nivel = nivel.indice;
  base.codepage = mapa.codepage;
  base.id_proyeccion = mapa.proyeccion.Stock_Id();
  base.flags_vista = Flags_Vista();
  base.mapa = &mapa;
  // Paint mode 1 stops after pass 0, so it shows flat areas but none of the points or blocks that
  // wait for pass 1.
  int const pasadas = base.modo_pintado == 1 ? 1 : 2;
  int pintadas = 0;
  // The pass is the outer loop. With the cells outside, the casing of one cell would cover the
  // road fills that a neighbour had already drawn across the border.
  for (int pasada = 0; pasada < pasadas; ++pasada) {
    if (dc.mode == 2) dc.Begin3DHeight(pasada == 0 ? 1 : 2);
    base.pasada = pasada;
    base.bocas = pasada == 1 ? mapa.bocas_tunel : nullptr;
    for (auto const& [f, c] : celdas) pintadas += Pinta_Celda(mapa, nivel, f, c, dc, base, vista_mapa);
  }
  Draw_Tunnel_Mouths(*mapa.bocas_tunel, dc);
  if (pintadas == 0) {
    Mensaje(dc, kNingunaCelda);
    // With the view moving, false lets the next level be tried, which may have cells in the cache;
    // at rest, true ends the search.
    return !dc.IsInteracting();
  }
  return true;
}

// Draws one pass of a cell. The caller has already prepared the cell's transform and filled in
// p.visible, p.clip and p.pasada.
void Draw_Vector_Cell(TDibVect& c, IDCcoord& dc, TParamsPintadoVect& p) {
  if (c.puntos == nullptr || c.features == nullptr) return;
  bool const interaccion = dc.IsInteracting();
  if (dc.mode != 0 && c.num_features > 5000) {
    // Thins out crowded cells in the tilted views: 12000 features give 2.4, or 4.8 while the user
    // moves the view, and the layers are then judged at a scale that many times larger.
    p.escala_detalle = static_cast<float>(c.num_features) * 0.0002f;
    p.pasos_decimacion = 1;
    if (interaccion) {
      p.escala_detalle *= 2.0f;
      ++p.pasos_decimacion;
    }
    p.inversa_detalle = 1.0f / p.escala_detalle;
  }
  TDibujoCelda& d = Dibujo(c);
  d.nombre_via.Vacia();
  d.nombre_via.codepage = p.codepage;
  Empuja_Rejilla(dc, c, 1.0);
  int const entero_antes = dc.ground_int_valid;
  // Large cells reach coordinates where 16-bit fixed-point products no longer fit.
  dc.PrepareIntegerMatrix(c.num_puntos > 7000);
  // Must follow the push above, because dc.ground now includes this cell's grid and is part of the
  // key.
  if (!d.valido || !Iguales(d.ultimo_visible, p.visible) || !Iguales(d.ultima_matriz, dc.ground) ||
      static_cast<int32_t>(d.visibles.size()) != c.num_features)
    Recalcula_Visibles(c, dc, p, d);
  // Comes after Dibujo, since the ground heights keep their retry tick in c.dibujo.
  if (dc.mode == 2) Prepare_Cell_3D(c, dc, p);
  IDC_QuorvGPS* q = Mapa_DC(dc);
  int const max_caras = Max_Building_Faces_Setting();
  for (int32_t i = 0; i < c.num_features; ++i) {
    if (d.visibles[static_cast<size_t>(i)] == 0) continue;
    Draw_Vector_Feature(c, i, dc, p, p.seleccionado);
    // Tested after drawing, so at least one visible feature appears even when the count is already
    // over. It leaves the loop, not the method, because the transform must still be popped.
    if (dc.mode == 2 && q != nullptr && q->building_faces > max_caras) break;
  }
  // Waits until the features are drawn, so that no line of this cell runs over the name.
  Write_Pending_Road_Name(d.nombre_via, dc);
  dc.PopMatriz3();
  // The integer matrix was made for the transform just popped. It is rebuilt if the caller had a
  // valid one, otherwise marked invalid so that nobody uses the old numbers.
  if (entero_antes)
    dc.PrepareIntegerMatrix(false);
  else
    dc.ground_int_valid = 0;
  if (Dibujo_GL(dc)) {
    // Leaves the driver without texture or culling, so the next cell does not inherit them.
    dc.driver->EndTexture();
    dc.driver->SetCullFace(0);
  }
}

// Checks the indices itself, because Paint_Found_Feature calls it directly as well as the cell
// loop.
void Draw_Vector_Feature(TDibVect& c, int32_t indice, IDCcoord& dc, TParamsPintadoVect& p, bool seleccionado) {
  if (indice < 0 || indice >= c.num_features) return;
  TFeatureVect& f = c.features[indice];
  int const n = f.Point_Count();
  if (n <= 0 || f.primer_punto < 0 || f.primer_punto > c.num_puntos - n) return;
  TDibujoCelda& d = Dibujo(c);
  bool const punto = n == 1;
  // In mode 2 a 3D record turns even a line into a block, which is how upright faces of two points
  // reach Paint_Block_3D.
  bool const bloque = dc.mode == 2 && f.registro3d != nullptr && !punto;
  bool const area = !punto && (f.Kind() == kGeomArea || bloque);
  // A selected point is not an outline: the point painter rings it.
  if (punto) {
    if (p.pasada == 1) Paint_Point_Symbol(dc, c, indice, p, seleccionado);
    return;
  }
  if (seleccionado) {
    if (p.pasada == 1) Dibuja_Seleccion(c, f, dc, d, area);
    return;
  }
  if (area) {
    // Blocks wait for pass 1, flat areas go in pass 0. Lines choose their own pass, since cased
    // ones need both.
    if (p.pasada != (bloque ? 1 : 0)) return;
    Dibuja_Area(c, indice, dc, p, d);
  } else {
    Dibuja_Linea(c, indice, dc, p, d);
  }
}

void Paint_Found_Feature(TMapaVectorialFast& mapa, IDCcoord& dc, int32_t flags, int32_t codigo_feature,
                         int32_t codigo_celda) {
  if (dc.mode == 2 || !(flags & 2)) return;
  // The feature code holds the level in its low byte and the feature above it: 0x1203 is level 3,
  // feature 18. The cell code holds the row in the upper half and the column in the lower, so
  // 0x00050007 is row 5, column 7.
  int32_t const indice_nivel = static_cast<int8_t>(codigo_feature & 0xFF);
  int32_t const feature = codigo_feature >> 8;
  int32_t const fila = static_cast<int32_t>(static_cast<uint32_t>(codigo_celda) >> 16);
  int32_t const columna = static_cast<int16_t>(codigo_celda & 0xFFFF);
  if (indice_nivel < 0) return;
  TLevelVectorialFast* nivel = nullptr;
  // The code carries the level's own index, which need not be its position in the list.
  for (int32_t i = 0; i < mapa.niveles.Count(); ++i)
    if (mapa.niveles[i].indice == indice_nivel) nivel = &mapa.niveles[i];
  if (nivel == nullptr || fila < 0 || fila >= nivel->filas || columna < 0 || columna >= nivel->columnas) return;
  TBlockerCelda pin;
  // Looks only in the cache, so a found feature whose cell is not there gets no highlight in this
  // paint.
  TElemCeldaCache_MPVF* e = MPVF_Cell_Cache().Find_Cell(nivel, fila, columna, pin);
  if (e == nullptr) return;
  TDibVect& c = e->celda;
  if (feature < 0 || feature >= c.num_features || c.features == nullptr) return;
  TTransformCelda t;
  if (!Prepare_Cell_Transform(t, dc, mapa.proyeccion, mapa.datum, *e)) return;
  Empuja_Rejilla(dc, c, 1.0);
  int const entero_antes = dc.ground_int_valid;
  dc.PrepareIntegerMatrix(false);
  int32_t primero = feature, ultimo = feature;
  TFeatureVect const& f = c.features[feature];
  // A street is often split into several features, so a named line is highlighted over the range
  // that Name_Run returns. Areas and points stay alone.
  if (f.Point_Count() > 1 && f.Kind() != kGeomArea && c.Name(feature) != nullptr) c.Name_Run(feature, primero, ultimo);
  TParamsPintadoVect p;
  p.clip = dc.GetClientRectV();
  // Selected features are drawn in pass 1 only; with pass 0 nothing would appear.
  p.pasada = 1;
  p.seleccionado = true;
  p.nivel = indice_nivel;
  p.codepage = mapa.codepage;
  p.mapa = &mapa;
  p.visible = TRectIGd(-1e9, 1e9, -1e9, 1e9);
  TDibujoCelda& d = Dibujo(c);
  // The highlight changes the visibility bytes; the next paint of the cell makes them again.
  Recalcula_Visibles(c, dc, p, d);
  d.valido = false;
  for (int32_t i = primero; i <= ultimo; ++i) Draw_Vector_Feature(c, i, dc, p, true);
  dc.PopMatriz3();
  if (entero_antes)
    dc.PrepareIntegerMatrix(false);
  else
    dc.ground_int_valid = 0;
  // Last of the three steps back: the grid goes first, then the integer matrix, and the cell's
  // transform, prepared first, is released at the end.
  Release_Cell_Transform(t, dc);
}
