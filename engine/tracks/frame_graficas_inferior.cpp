/*
 * Draws an altitude profile strip in two stages: a slow render into an off-screen bitmap and a
 * quick copy of it with the position marker on top. A repaint first lets the derived frame pick
 * the line, which creates or drops the plotter, then renders if needed, copies and marks. The line
 * belongs to the document, so it is checked against the document before use. The zoom window is
 * worked out at each render, around the moving object's distance along the route.
 */
#include "engine/tracks/frame_graficas_inferior.h"

#include <cmath>

#include "engine/elements/campos.h"
#include "engine/facade/config.h"
#include "engine/facade/datos_quorv_gps.h"
#include "engine/graphics/idc.h"
#include "engine/graphics/imagen_ig.h"
#include "engine/graphics/zoom_scrolls.h"
#include "engine/navigation/datos_movil_moving_map.h"
#include "engine/tracks/graph_plot.h"
#include "engine/tracks/ruta.h"
#include "engine/tracks/vol_gps.h"
#include "platform/tick_count.h"

namespace {

// Seconds that must pass before a track that keeps growing is rendered again.
constexpr double kSegundosRebuild = 9.0;
// Metres along the line used as window centre when there is no moving object. A shorter line then
// shows its end: 1000 m at zoom 2 gives 9750 to 10250, moved back by 9250 to 500 to 1000.
constexpr double kCentroSinMovil = 10000.0;

// The lock is held just for reading the setting and is released before the road mode is asked.
TColorIG Fondo_Por_Ajustes() {
  bool noche = false;
  {
    TConfig& c = TConfig::Global();
    TCriticalSectionLock cerrojo(c.Seccion_Lecturas(), true);
    noche = static_cast<int>(c.Vision_Nocturna) != 0;
  }
  if (!noche) return TColorIG(0xFFFFFF);
  return TColorIG(Off_Road_On_Road_Mode() != 0 ? 1973790 : 13107);
}

}  // namespace

TFramePoliv::~TFramePoliv() = default;

// ---- TFrameGraficasInferior ----

TFrameGraficasInferior::TFrameGraficasInferior() : fondo(Fondo_Por_Ajustes()) {}

TFrameGraficasInferior::~TFrameGraficasInferior() = default;

void TFrameGraficasInferior::Init(TDatos_QuorvGPS* d) {
  // The line shown belongs to the old document and could not be checked against the new one.
  if (d != documento) Olvida_Linea();
  documento = d;
}

int32_t TFrameGraficasInferior::AlturaIdeal() { return 60; }

void TFrameGraficasInferior::Retorna_Comandas_Popup(TPointIG const&, TVectorComandas&) {}

bool TFrameGraficasInferior::Cargado(TTrackRutaBase const* l) {
  return l != nullptr && documento != nullptr && documento->Is_Loaded(l);
}

// Call this before using linea: it is a borrowed pointer, and the document may have dropped the
// element since the last repaint.
bool TFrameGraficasInferior::Linea_Valida() {
  if (linea != nullptr && !Cargado(linea)) Olvida_Linea();
  return linea != nullptr;
}

void TFrameGraficasInferior::Olvida_Linea() {
  // The plotter goes first because it reads the line. The bitmap and the zoom stay as they are.
  plot.reset();
  linea = nullptr;
  longitud = 0.0f;
  num_puntos = 0;
}

TDatosMovilMovingMap* TFrameGraficasInferior::Movil() {
  return documento != nullptr ? documento->flota.Get_Current_Mobile() : nullptr;
}

void TFrameGraficasInferior::Muestra(TTrackRutaBase* l) {
  plot.reset();
  linea = l;
  longitud = l->Total_Length();
  plot = std::make_unique<TGraphPlot>(l, &campos, true);
  num_puntos = l->Num_Points();
}

bool TFrameGraficasInferior::HayRuta() {
  Recalcula_Ruta_Grafica();
  return Linea_Valida();
}

bool TFrameGraficasInferior::Activado() {
  if (linea == nullptr) Recalcula_Ruta_Grafica();
  if (!Linea_Valida()) return false;
  return linea->Has_Altitudes();
}

bool TFrameGraficasInferior::ZoomDins() {
  if (!CanZoomDins()) return false;
  // The limit is tested before doubling, so from 1 the steps are 2, 4, 8 and finally 16.
  zoom *= 2.0f;
  Pinta_Grafica_Bitmap();
  return true;
}

bool TFrameGraficasInferior::ZoomFora() {
  if (!CanZoomFora()) return false;
  zoom *= 0.5f;
  // Lands on exactly 1 near the bottom; Calcula_Zooms_Vista takes anything up to 1.5 as the whole
  // line.
  if (zoom < 1.5f) zoom = 1.0f;
  Pinta_Grafica_Bitmap();
  return true;
}

void TFrameGraficasInferior::Calcula_Zooms_Vista() {
  if (!plot || linea == nullptr) return;
  if (zoom <= 1.5f) {
    plot->rango_visible = nullptr;
    plot->rango_metros = nullptr;
    rango_metros[0] = 0.0;
    rango_metros[1] = longitud;
    tope_izq = tope_der = true;
    return;
  }
  TDatosMovilMovingMap* m = Movil();
  double const centro = m != nullptr ? m->distancia_ruta : kCentroSinMovil;
  // Half the window, in metres. A 10000 m line at zoom 2 with the object at 1000 gives a half of
  // 2500, so -1500 to 3500, which the left stop moves to 0 to 5000 with the width unchanged.
  double const mitad = (longitud / 2.0) / zoom;
  double inicio = centro - mitad;
  double fin = centro + mitad;
  tope_izq = tope_der = false;
  if (inicio < 0) {
    fin += -inicio;
    inicio = 0;
    tope_izq = true;
  }
  if (fin > longitud) {
    double const exceso = std::trunc(fin - longitud);
    inicio -= exceso;
    fin -= exceso;
    tope_der = true;
  }
  rango_metros[0] = inicio;
  rango_metros[1] = fin;
  int32_t const a = linea->Index_At_Distance(inicio);
  int32_t const b = linea->Index_At_Distance(fin);
  rango_visible[0] = linea->Point_Time(a).Unix_Seconds();
  rango_visible[1] = linea->Point_Time(b).Unix_Seconds();
  // The plotter gets pointers to these member arrays, not copies, so they must outlive it; null
  // pointers stand for the whole line.
  plot->rango_visible = rango_visible;
  plot->rango_metros = rango_metros;
}

void TFrameGraficasInferior::Pinta_Grafica_Bitmap() {
  if (!plot || !Linea_Valida()) return;
  int32_t const w = rect.Width();
  int32_t const h = rect.Height();
  if (w <= 0 || h <= 0) {
    bitmap.reset();
    return;
  }
  if (!bitmap) bitmap = std::make_unique<TDibIGrasterizable>();
  if (!bitmap->Crea(w, h)) {
    bitmap.reset();
    return;
  }
  uint32_t const inicio = Tick_Vista();
  IDCgraficas& g = plot->dc;
  g.BeginPaint(*bitmap);
  g.SetPen(fondo, 1, 0);
  g.SetBrush(fondo, 0);
  g.SetBkColor(fondo);
  g.Rectangle(rect_bitmap);
  plot->estilo = 3;
  plot->flag_frame = estado;
  plot->fondo = fondo;
  g.SetFont("Arial", 11, 0, 0, 0, 400, false, false, 1.0f);
  // Must come before Paint, which draws the window set here.
  Calcula_Zooms_Vista();
  plot->Paint(rect_bitmap);
  // Repinta spaces the next renders by these two values.
  tick_render = inicio;
  duracion_render = plat::TickElapsed(inicio, Tick_Vista());
  g.EndPaint();
  alto_render_ = h;
  pendiente_ = false;
  ++renders;
}

void TFrameGraficasInferior::Repinta(IDC& dc, TRectIG const& r, int32_t) {
  rect = r;
  rect_bitmap = TRectIG(0, 0, r.Width(), r.Height());
  bool const rebuild = Recalcula_Ruta_Grafica();
  if (!Linea_Valida() || !plot) return;
  if (r.Width() <= 0 || r.Height() <= 0) {
    bitmap.reset();
    return;
  }
  // Kept in a member because the pick reports a change once, while the render may be put off for
  // several repaints. A render of 40 ms holds the next one back until 200 ms after it began.
  if (rebuild) pendiente_ = true;
  bool toca = pendiente_;
  // A due rebuild waits while less than 5 render durations passed since the last render began.
  if (toca && bitmap && plat::TickElapsed(tick_render, Tick_Vista()) < 5 * duracion_render) toca = false;
  // A missing bitmap or a new height is rendered at once, without that wait.
  if (!bitmap || r.Height() != alto_render_ || toca) Pinta_Grafica_Bitmap();
  bool const copiado = bitmap && dc.StretchDIBits(rect, rect_bitmap, *bitmap, 0);
  // A red diagonal shows that there was no picture to copy.
  if (!copiado) {
    dc.SetPen(TColoresIG::F_LtRed(), 1, 0);
    dc.Line(rect.left, rect.top, rect.right, rect.bottom);
  }
  After_Paint(dc);
}

bool TFrameGraficasInferior::X_Marcador(int32_t& x) {
  double vx = 0;
  if (!plot || !plot->X_De_Distancia(posicion, vx)) return false;
  x = plot->PositionToScreenX(vx);
  return true;
}

bool TFrameGraficasInferior::Verifica_Topes(int32_t x) {
  int32_t const w = rect.Width();
  // In a frame 400 pixels wide the outer quarters are x below 100 and above 300. At a reached end
  // there is nothing further to scroll to, so no render is asked for.
  return (x < w / 4 && !tope_izq) || (x > w - w / 4 && !tope_der);
}

void TFrameGraficasInferior::After_Paint(IDC& dc) {
  if (posicion < 0 || Movil() == nullptr) return;
  Pinta_Movil(dc);
  int32_t x = 0;
  if (!X_Marcador(x) || !Verifica_Topes(x)) return;
  // The window follows the position: rendered again around it, shown at the next repaint.
  Pinta_Grafica_Bitmap();
}

void TFrameGraficasInferior::Pinta_Movil(IDC& dc) {
  TDatosMovilMovingMap* m = Movil();
  if (m == nullptr || !plot || linea == nullptr) return;
  // On the object's own recorded track no marker is drawn.
  if (m->track != nullptr && static_cast<TTrackRutaBase*>(m->track) == linea) return;
  int32_t xr = 0;
  if (!X_Marcador(xr)) return;
  int32_t const x = rect.left + xr;
  TPuntoCoord p;
  m->Current_Position(p, 3, true, false);
  // The height comes from the object's current altitude, not from the profile, so the short bar
  // can lie off the curve.
  int32_t const y = rect.top + plot->ValueToScreenY(p.altitud);
  dc.SetPen(TColoresIG::F_LtRed(), 1, 0);
  dc.Line(x, rect.top, x, rect.bottom);
  dc.Line(x - 5, y, x + 5, y);
  dc.SetPen(TColoresIG::F_Black(), 1, 0);
  dc.SetTextColor(TColoresIG::F_Black());
}

// ---- Track frame ----

TFrameGraficasInferior_Track::TFrameGraficasInferior_Track() = default;

void TFrameGraficasInferior_Track::Actualiza() {}

bool TFrameGraficasInferior_Track::Recalcula_Ruta_Grafica() {
  posicion = -1.0f;
  TDatosMovilMovingMap* m = Movil();
  if (m != nullptr) posicion = m->distancia_ruta;
  Linea_Valida();
  // The explicit choice is dropped for good once the document no longer holds it, and the
  // automatic choice takes over.
  if (track_explicito != nullptr && !Cargado(track_explicito)) track_explicito = nullptr;
  TTrackRutaBase* l = track_explicito;
  if (l == nullptr && m != nullptr && Cargado(m->track)) l = m->track;
  if (l == nullptr && documento != nullptr) l = documento->tracks.Track(0);
  if (l == nullptr) {
    Olvida_Linea();
    return false;
  }
  double const ahora = Reloj_UTC_Ahora();
  if (l != linea) {
    Muestra(l);
    puntos_rebuild = l->Num_Points();
    tiempo_rebuild.Set_Unix_Seconds(ahora);
    return true;
  }
  int32_t const n = l->Num_Points();
  // Both are needed: a changed point count and more than 9 seconds since the last rebuild.
  // Otherwise a track being recorded would ask for a render at nearly each repaint.
  if (n != puntos_rebuild && ahora - tiempo_rebuild.Unix_Seconds() > kSegundosRebuild) {
    puntos_rebuild = n;
    tiempo_rebuild.Set_Unix_Seconds(ahora);
    return true;
  }
  return false;
}

// ---- Route frame ----

TFrameGraficasInferior_Ruta::TFrameGraficasInferior_Ruta() { fondo = TColorIG(0xFFFFFF); }

void TFrameGraficasInferior_Ruta::Actualiza() { Recalcula_Ruta_Grafica(); }

bool TFrameGraficasInferior_Ruta::Recalcula_Ruta_Grafica() {
  Linea_Valida();
  TDatosMovilMovingMap* m = Movil();
  TTrackRutaBase* r = nullptr;
  if (m != nullptr) {
    // With a moving object just its own route counts: if it has none loaded the strip is emptied,
    // and the document's first route is not used instead.
    if (Cargado(m->ruta)) r = m->ruta;
  } else if (documento != nullptr) {
    r = documento->rutas.Route(0);
  }
  bool nueva = false;
  // An edited route keeps its address, so a changed point count is what reveals it. Forgetting the
  // line makes the branch below build the plotter and the length anew.
  if (r != nullptr && r == linea && r->Num_Points() != num_puntos) Olvida_Linea();
  if (r == nullptr) {
    Olvida_Linea();
  } else if (r != linea) {
    Muestra(r);
    nueva = true;
  }
  if (plot) posicion = m != nullptr ? m->distancia_ruta : -1.0f;
  return nueva;
}
