/*
 * Draws the field curves of one track or route, or of a list of them, over an X axis of time,
 * distance or another field. Inicia picks the axis and creates the curves from the shared
 * settings, which are read under their lock; Paint then works in a fixed order: fonts, value
 * ranges, label widths, X range, scales and bands, and last the drawing. A value passes through
 * two steps, first into graph units by the curve's factor and then into pixels by the scales of
 * dc. PositionToScreenX and ValueToScreenY use the origin, margin, scales and bands that Paint
 * leaves behind, so they only match the picture after a paint.
 */
#include "engine/tracks/graph_plot.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include "engine/base/string_nom_fitx.h"
#include "engine/elements/campo_registrado.h"
#include "engine/elements/thread_block_elem.h"
#include "engine/facade/config.h"
#include "engine/tracks/track_ruta_base.h"
#include "engine/tracks/vol_gps.h"
#include "platform/wintypes.h"

namespace {

// Field 6 is the single curve of the frame mode, and the one field for which Valor_Punto rejects
// the no-altitude mark.
constexpr TEnumCampo kCampoAltitudGrafica = 6;
// Field 12 has its own rules: Paint draws it only for a single line with the setting on, and
// Pinta_Curva fills it in every style and outlines it in brown.
constexpr TEnumCampo kCampoAltitudTerreno = 12;
// Stored as the axis field when the axis is time or distance; those kinds do not read it, as only
// kind 2 takes its X from a field.
constexpr TEnumCampo kCampoXDefecto = 35;
// Altitudes below this are the mark of a point without one (as the track's statistics read them).
constexpr double kAltitudSinValor = -990.0;
constexpr TEnumTipoMagnitudes kMagnitudTiempo = 10;
// The mode of Pinta_Curva's second pass, which repaints the fields listed in campos in light blue
// over the finished curves. The normal pass uses 0.
constexpr int32_t kModoResalte = 100;
// The fill of the profile frame and of the terrain curve.
TColorIG const kColorPerfil(0x39628C);
TColorIG const kColorTitulo(0x5C3206);
TColorIG const kAzulClaro(173, 216, 230);
TColorIG const kGrisGrid(211, 211, 211);

// One consistent snapshot of the graph settings, so that the lock is not held while a plot is
// built or painted.
struct Ajustes {
  int32_t estilo = 0;
  bool autosize = true;
  int32_t param_x = -1;
  bool gradient = true;
  bool tierra = false;
  DString campos = "6,";
};

Ajustes Lee_Ajustes() {
  TConfig& c = TConfig::Global();
  TCriticalSectionLock cerrojo(c.Seccion_Lecturas(), true);
  Ajustes a;
  a.estilo = c.Graficas_Estilo;
  a.autosize = static_cast<int>(c.Graficas_Autosize) != 0;
  a.param_x = c.ParamX_Graficas;
  a.gradient = static_cast<int>(c.Graficas_Gradient) != 0;
  a.tierra = static_cast<bool>(c.Draw_LandAltitude_Graph);
  a.campos = c.Graficas_Campos.c_str();
  return a;
}

// Takes the same lock as Lee_Ajustes. Inicia calls it after Lee_Ajustes has returned, so the two
// holds are never nested.
void Guarda_ParamX(int32_t v) {
  TConfig& c = TConfig::Global();
  TCriticalSectionLock cerrojo(c.Seccion_Lecturas(), true);
  c.ParamX_Graficas = v;
}

// The height comes back as stored, without the screen scale: each caller multiplies lfHeight by
// Escala_Px itself and puts 12 in place of a zero height.
LOGFONTW Fuente_Ajustes() {
  TConfig& c = TConfig::Global();
  TCriticalSectionLock cerrojo(c.Seccion_Lecturas(), true);
  return c.Graficas_Fuente.f();
}

// The offset of the engine's zone at a UTC time: UTC = local + offset.
double Offset_Local(double utc) {
  TTemps u;
  u.Set_Unix_Seconds(utc);
  TTempsLocal l(u);
  // Zones are whole minutes; the float seconds of the calendar fields would leave a fraction.
  return std::round(utc - l.Unix_Seconds());
}

// A line's own colour: a track keeps it in its drawing colour.
TColorIG Color_Linea(TTrackRutaBase const* l) {
  // The cast decides which colour member is read, because a TVolGPS draws with color while other
  // lines draw with color_linea.
  if (auto const* t = dynamic_cast<TVolGPS const*>(l)) return t->color;
  return TColorIG(static_cast<int>(l->color_linea));
}

// Bounded so that no value from a broken point takes the loops or the casts outside their range.
double Acota(double v) { return std::clamp(v, -1e12, 1e12); }

}  // namespace

bool Graficas_Campo_Tiempo(TEnumCampo campo) { return Magnitud_Campo(campo) == kMagnitudTiempo; }

// ---- TVisualizacionY ----

TVisualizacionY::TVisualizacionY(TEnumCampo c, TGraphPlot& p) : campo(c), plot(p), eje_x(p.eje_x) {
  Defectos(c, factor, step);
}

// The factor turns one unit of the field into graph units, and the step is both the rounding of
// the range and the first tick distance. Factors decide how stacked curves share the height: field
// 4 from 0 to 30 takes 30 * 20 = 600 units and field 6 from 100 to 500 takes 400 * 1 = 400, so
// they get 60% and 40% of it.
void TVisualizacionY::Defectos(TEnumCampo c, float& factor, float& step) {
  switch (c) {
    case 3:
    case 4:
    case 8:
      factor = 20.0f;
      step = 1.0f;
      break;
    case 9:
      factor = 15.0f;
      step = 15.0f;
      break;
    case 10:
    case 31:
    case 60:
      factor = 40.0f;
      step = 1.0f;
      break;
    case 11:
      factor = 70.0f;
      step = 10.0f;
      break;
    default:
      factor = 1.0f;
      step = 100.0f;
      break;
  }
}

// ---- TGraphPlot: construction ----

TGraphPlot::TGraphPlot(TTrackRutaBase* l, TCampos* c, bool frame, TEnumCampo x_campo)
    : modo_frame(frame), linea(l), campos(c), curvas(5, 5, true) {
  Inicia(x_campo);
}

TGraphPlot::TGraphPlot(VectorP<TTrackRutaBase>* ls, TCampos* c, TEnumCampo x_campo)
    : lineas(ls), campos(c), curvas(5, 5, true) {
  Inicia(x_campo);
}

TGraphPlot::~TGraphPlot() = default;

// A positive x_campo selects axis kind 2 over that field. Otherwise the kind comes from the
// settings (0 time, 1 distance), and a negative stored kind becomes 0 and is written back.
void TGraphPlot::Inicia(TEnumCampo x_campo) {
  Ajustes const a = Lee_Ajustes();
  autosize = modo_frame || a.autosize;
  // -1 means that no style is chosen yet. The first Paint replaces it, by the setting or by 0 in
  // frame mode, and later paints keep that value even if the setting changes.
  estilo = -1;
  gap_der = 6.0f;
  margen_extra = false;
  if (x_campo <= 0) {
    eje_x.tipo = a.param_x;
    if (eje_x.tipo < 0) {
      eje_x.tipo = 0;
      Guarda_ParamX(0);
    }
    // One route among the lines puts the whole plot on distance, since all lines share the one X
    // axis. The stored setting is left as it is.
    for (int32_t k = 0; k < Num_Lineas(); ++k)
      if (Linea(k) != nullptr && Linea(k)->Is_Route()) eje_x.tipo = 1;
    eje_x.campo = kCampoXDefecto;
  } else {
    eje_x.tipo = 2;
    eje_x.campo = x_campo;
  }
  if (modo_frame) {
    una_curva = true;
    auto* c = new TVisualizacionY(kCampoAltitudGrafica, *this);
    if (linea != nullptr) c->color = Color_Linea(linea);
    curvas.Insert(c);
  } else {
    TCampos lista;
    // The setting is a field list in text form, such as the default "6,"; entries for which Existe
    // fails get no curve.
    lista << a.campos.c_str();
    for (int32_t i = 0; i < lista.Numero(); ++i) {
      if (!lista.Existe(i)) continue;
      auto* c = new TVisualizacionY(lista[i].campo, *this);
      c->color = TColoresIG::Siguiente_Color_Predeterminado();
      curvas.Insert(c);
    }
  }
}

// Counts null entries of the list too, so a caller must still test what Linea returns for each
// index.
int32_t TGraphPlot::Num_Lineas() const {
  if (lineas != nullptr) return lineas->Count();
  return linea != nullptr ? 1 : 0;
}

// Null for an index outside the lines. The list takes precedence over the single line when both
// are set.
TTrackRutaBase* TGraphPlot::Linea(int32_t k) const {
  if (lineas != nullptr) return lineas->Exists(k) ? &(*lineas)[k] : nullptr;
  return k == 0 ? linea : nullptr;
}

// ---- Arithmetic ----

double TGraphPlot::Nice_Step(double valor) {
  // Rounds up to 1, 2 or 5 times a power of ten: 30 gives p = 10 and q = 3, so 50. The negated
  // test also sends NaN to 1, and the small tolerances keep a value such as 200 from being pushed
  // to 500 by the error of the logarithm.
  if (!(valor >= 1.0)) return 1.0;
  double const p = std::pow(10.0, std::floor(std::log10(valor)));
  double const q = valor / p;
  if (q < 1.001) return p;
  if (q < 2.001) return 2 * p;
  if (q < 5.001) return 5 * p;
  return 10 * p;
}

// Widens a range to whole steps. With step 100, 123 to 487 becomes 100 to 500. The maximum always
// moves up, so 500 becomes 600 and a flat range still spans at least one step. Truncation goes
// towards zero, so a negative minimum is first lowered by one step: -30 becomes -130 and then
// -100, which stays below it.
void TGraphPlot::Redondea_Rango(double minimo, double maximo, float step, float& rmin, float& rmax) {
  double const s = step > 0 ? step : 1.0;
  minimo = Acota(minimo);
  maximo = Acota(maximo);
  rmax = static_cast<float>((std::trunc(maximo / s) + 1) * s);
  if (minimo < 0) minimo -= s;
  rmin = static_cast<float>(std::trunc(minimo / s) * s);
}

// Picks the first table row whose step is longer than the seconds available per tick, and a year
// beyond the table. An hour over 640 pixels has 20 ticks of 180 s, which gives the row of 300 s
// with a mark every 3600 s. The rows must stay in ascending order.
TTablaPasoTiempo TGraphPlot::Paso_Tiempo(double spt) {
  static TTablaPasoTiempo const kTabla[] = {
      {1, 60}, {5, 60}, {60, 3600}, {300, 3600}, {600, 3600}, {1800, 86400}, {3600, 86400}, {86400, 0}, {2592000, 0},
  };
  for (TTablaPasoTiempo const& f : kTabla)
    if (spt < f.paso) return f;
  return {31536000, 0};
}

// Rounds down in local calendar fields, so that ticks fall on local hours, days and months, and
// returns UTC. With a 300 s step, 10:17:42 becomes 10:15:00. The result can lie before t, which is
// why Pinta_Eje_Tiempo skips ticks before its start. The thresholds lie between the steps of
// Paso_Tiempo, so a new table row needs a look at them.
double TGraphPlot::Primer_Tick(double t, double paso) {
  double const off = Offset_Local(t);
  TTemps l;
  l.Set_Unix_Seconds(t - off);
  if (paso > 5184000) {
    l.month = 1;
    l.day = 1;
    l.hour = l.minute = 0;
    l.seconds = 0;
  } else if (paso > 172800) {
    l.day = 1;
    l.hour = l.minute = 0;
    l.seconds = 0;
  } else if (paso > 7200) {
    l.hour = l.minute = 0;
    l.seconds = 0;
  } else if (paso > 600) {
    l.minute = 0;
    l.seconds = 0;
  } else if (paso > 120) {
    l.minute -= l.minute % 5;
    l.seconds = 0;
  } else if (paso > 30) {
    l.seconds = 0;
  } else if (paso > 2) {
    l.seconds = static_cast<float>(static_cast<int>(l.seconds) / 5 * 5);
  }
  l.seconds = std::floor(l.seconds);
  // The zone's offset at the rounded local time (it may differ across a change of summer time).
  double const local = l.Unix_Seconds();
  return local + Offset_Local(local + off);
}

// Shows only the unit that changes at this step, with the thresholds of Primer_Tick. At 300 s
// steps an unmarked 10:05 reads "5" and a marked 10:00 reads "0m".
void TGraphPlot::Etiqueta_Tiempo(double t, double paso, bool marcado, DString& texto) {
  TTemps u;
  u.Set_Unix_Seconds(t);
  TTempsLocal l(u);
  char b[48];
  if (paso > 5184000) {
    std::snprintf(b, sizeof(b), "%d", l.year);
  } else if (paso > 172800) {
    std::snprintf(b, sizeof(b), "%d-%d", l.month, l.year);
  } else if (paso > 7200) {
    std::snprintf(b, sizeof(b), "%02d-%02d-%02d", l.day, l.month, l.year % 100);
  } else if (paso > 600) {
    std::snprintf(b, sizeof(b), marcado ? "%dh" : "%d", l.hour);
  } else if (paso > 30) {
    std::snprintf(b, sizeof(b), marcado ? "%dm" : "%d", l.minute);
  } else {
    std::snprintf(b, sizeof(b), "%d", static_cast<int>(l.seconds));
  }
  texto = b;
}

// ---- Values of points ----

namespace {

// The numeric fields a track point answers itself: read from the point, the track's field answer
// would only add the text that a graph never shows.
bool Campo_Del_Punto(TEnumCampo c) {
  switch (c) {
    case 4: case 5: case 6: case 11: case 12: case 14: case 24: case 36: case 38: case 43: case 44: case 50:
    case 51: case 52: case 56: case 94: case 97: case 331: case 332:
      return true;
    default:
      return false;
  }
}

}  // namespace

// False means that the point has no usable number for the field, and v is then untouched.
// Pinta_Curva leaves such a point out, so the curve runs straight from its neighbour before to the
// one after.
bool TGraphPlot::Valor_Punto(TTrackRutaBase& l, TEnumCampo campo, int32_t i, double& v) {
  TValCampo valor;
  // The cast is repeated only when the line changes, because this runs for every point of every
  // curve. The key is a bare address, so both range calculations clear it before a paint uses it.
  if (&l != cache_linea_) {
    cache_linea_ = &l;
    cache_track_ = dynamic_cast<TVolGPS*>(&l);
  }
  if (cache_track_ != nullptr && Campo_Del_Punto(campo)) {
    TPuntVol* p = cache_track_->Point(i);
    if (p == nullptr || !p->Retorna_Val_Campo(campo, valor)) return false;
    if (valor.tipo != TValCampo::kNumero || !std::isfinite(valor.AsDouble())) return false;
    // A point without altitude holds a mark far below any ground; the statistics skip it too.
    if (campo == kCampoAltitudGrafica && valor.AsDouble() < kAltitudSinValor) return false;
    v = Acota(valor.AsDouble());
    return true;
  }
  int32_t tramo = 0;
  int32_t j = i;
  bool ok = false;
  // A route is asked first by segment and index within the segment; when that gives no answer, the
  // field is asked again by the overall point index.
  if (l.Is_Route() && l.Split_Index(i, tramo, j)) ok = l.Point_Field_Value(campo, tramo, j, valor, false, false);
  if (!ok) ok = l.Retorna_Val_Campo_Punto(campo, i, valor, false, false);
  if (!ok || valor.tipo != TValCampo::kNumero || !std::isfinite(valor.AsDouble())) return false;
  v = Acota(valor.AsDouble());
  return true;
}

// X relative to the axis origin, in seconds, metres or field units. A missing start time or a
// point without the X field gives 0, which places the point at the left edge instead of dropping
// it.
double TGraphPlot::Valor_X(TTrackRutaBase& l, int32_t i) {
  switch (eje_x.tipo) {
    case 0:
      if (eje_x.inicio.Is_Null()) return 0.0;
      return l.Point_Time(i).Unix_Seconds() - eje_x.inicio.Unix_Seconds();
    case 1:
      return l.Distance_At_Point(i) - eje_x.origen;
    default: {
      double v = 0;
      return Valor_Punto(l, eje_x.campo, i, v) ? v - eje_x.origen : 0.0;
    }
  }
}

// The X returned still includes the axis origin, unlike that of Valor_X, because PositionToScreenX
// subtracts it. For a distance axis it is the distance itself; the other kinds go through the
// point at that distance, and fail when there is none. Only the single line is served, not a list.
bool TGraphPlot::X_De_Distancia(double metros, double& x) {
  if (linea == nullptr || linea->Num_Points() < 1) return false;
  if (eje_x.tipo == 1) {
    x = metros;
    return true;
  }
  int32_t const i = linea->Index_At_Distance(metros);
  if (i < 0 || i >= linea->Num_Points()) return false;
  if (eje_x.tipo == 0) {
    // The origin of the time kind is 0: x is seconds from the start.
    x = eje_x.inicio.Is_Null() ? 0.0 : linea->Point_Time(i).Unix_Seconds() - eje_x.inicio.Unix_Seconds();
    return true;
  }
  double v = 0;
  if (!Valor_Punto(*linea, eje_x.campo, i, v)) return false;
  x = v;
  return true;
}

// ---- Ranges ----

void TGraphPlot::Calcula_Rango_X() {
  cache_linea_ = nullptr;
  eje_x.origen = 0.0f;
  eje_x.span = 0.0f;
  eje_x.reloj = false;
  if (Num_Lineas() == 0) return;
  // All three kinds leave origen and span for the scales of Paint. The time kind keeps its start
  // in inicio and leaves origen at 0, as absolute seconds would lose precision in a float.
  switch (eje_x.tipo) {
    case 2: {
      bool hay = false;
      double mn = 0, mx = 0;
      for (int32_t k = 0; k < Num_Lineas(); ++k) {
        double a = 0, b = 0;
        TTrackRutaBase* l = Linea(k);
        if (l == nullptr || !l->Field_Range(eje_x.campo, a, b, true, -1, -1)) continue;
        mn = hay ? std::min(mn, a) : a;
        mx = hay ? std::max(mx, b) : b;
        hay = true;
      }
      // The origin is the field's minimum, as the distance kind's is its first distance: from 0 a
      // field whose values start far above it would be drawn off the right edge.
      eje_x.origen = hay ? static_cast<float>(Acota(mn)) : 0.0f;
      eje_x.span = hay ? static_cast<float>(Acota(mx - mn)) : 0.0f;
      break;
    }
    case 0: {
      bool hay = false;
      double t0 = 0, t1 = 0;
      for (int32_t k = 0; k < Num_Lineas(); ++k) {
        TTrackRutaBase* l = Linea(k);
        if (l == nullptr || l->Num_Points() < 1 || l->Has_No_Times()) continue;
        double const a = l->Point_Time(0).Unix_Seconds();
        double const b = l->Point_Time(l->Num_Points() - 1).Unix_Seconds();
        t0 = hay ? std::min(t0, a) : a;
        t1 = hay ? std::max(t1, b) : b;
        hay = true;
      }
      // The window is in Unix seconds and can only narrow the range. A window that misses the data
      // collapses to a span of 0 rather than a negative one.
      if (rango_visible != nullptr && hay) {
        t0 = std::max(t0, rango_visible[0]);
        t1 = std::min(t1, rango_visible[1]);
        if (t1 < t0) t1 = t0;
      }
      eje_x.inicio = TTempsUTC();
      eje_x.fin = TTempsUTC();
      if (hay) {
        eje_x.inicio.Set_Unix_Seconds(t0);
        eje_x.fin.Set_Unix_Seconds(t1);
        eje_x.span = static_cast<float>(t1 - t0);
        // True up to ten hours after rounding: 10.4 hours counts as 10 and sets it, 10.6 counts as
        // 11 and does not.
        eje_x.reloj = std::round(eje_x.span / 3600.0) <= 10.0;
      }
      break;
    }
    default: {
      // The longest line sets the span, so the shorter ones end before the right edge.
      TTrackRutaBase* l = Linea(0);
      for (int32_t k = 1; k < Num_Lineas(); ++k)
        if (Linea(k) != nullptr && (l == nullptr || Linea(k)->Total_Length() > l->Total_Length())) l = Linea(k);
      if (l == nullptr) return;
      eje_x.span = l->Total_Length();
      // A range in metres wins over one in time and is clamped to the line: 4000 to 9000 on a line
      // of 5000 gives origin 4000 and span 1000. The second clamp starts at a, so a reversed range
      // yields 0.
      if (rango_metros != nullptr) {
        double const a = std::clamp(rango_metros[0], 0.0, static_cast<double>(eje_x.span));
        double const b = std::clamp(rango_metros[1], a, static_cast<double>(eje_x.span));
        eje_x.origen = static_cast<float>(a);
        eje_x.span = static_cast<float>(b - a);
      } else if (rango_visible != nullptr && l->Num_Points() > 0) {
        int32_t const n = l->Num_Points();
        int32_t const a = std::clamp(l->Index_At_Time(TTemps64_UTC(rango_visible[0]), true), 0, n - 1);
        int32_t const b = std::clamp(l->Index_At_Time(TTemps64_UTC(rango_visible[1]), true), 0, n - 1);
        eje_x.origen = l->Distance_At_Point(a);
        eje_x.span = std::max(0.0f, l->Distance_At_Point(b) - eje_x.origen);
      }
      break;
    }
  }
  // The scale of Paint divides by span + 1, which this keeps at 1 or more.
  if (!std::isfinite(eje_x.span) || eje_x.span < 0) eje_x.span = 0.0f;
}

void TGraphPlot::Calcula_Rangos_Curvas() {
  // A line may have gone and another taken its address since the last paint.
  cache_linea_ = nullptr;
  bool hay_total = false;
  double mn_total = 0, mx_total = 0;
  bool misma_magnitud = true;
  for (int32_t i = 0; i < curvas.Count(); ++i) {
    TVisualizacionY& c = curvas[i];
    bool hay = false;
    double mn = 0, mx = 0;
    for (int32_t k = 0; k < Num_Lineas(); ++k) {
      double a = 0, b = 0;
      TTrackRutaBase* l = Linea(k);
      if (l == nullptr || !l->Field_Range(c.campo, a, b, true, -1, -1)) continue;
      // An empty track answers its statistics' starting values, the minimum above the maximum.
      if (!std::isfinite(a) || !std::isfinite(b) || a > b) continue;
      mn = hay ? std::min(mn, a) : a;
      mx = hay ? std::max(mx, b) : b;
      hay = true;
    }
    c.con_rango = hay;
    if (hay) {
      Redondea_Rango(mn, mx, c.step, c.minimo, c.maximo);
      mn_total = hay_total ? std::min(mn_total, static_cast<double>(c.minimo)) : c.minimo;
      mx_total = hay_total ? std::max(mx_total, static_cast<double>(c.maximo)) : c.maximo;
      hay_total = true;
    } else {
      // No line has the field: a range of one step, and nothing drawn.
      c.minimo = 0.0f;
      c.maximo = c.step;
    }
    c.span = c.maximo - c.minimo;
    if (i > 0 && Magnitud_Campo(c.campo) != Magnitud_Campo(curvas[0].campo)) misma_magnitud = false;
  }
  // Curves of the same quantity get one common range, so that equal values mean equal heights
  // above each curve's base. With mixed quantities each curve keeps its own range.
  if (una_curva && misma_magnitud && hay_total && curvas.Count() > 1) {
    for (int32_t i = 0; i < curvas.Count(); ++i) {
      curvas[i].minimo = static_cast<float>(mn_total);
      curvas[i].maximo = static_cast<float>(mx_total);
      curvas[i].span = curvas[i].maximo - curvas[i].minimo;
    }
  }
}

// Measures with the font now selected in dc, so Paint sets the font first. The wider of the two
// limits is taken as whole-number text with a tenth to spare, plus room for the tick; outside
// frame mode the upright caption needs more than one text height on top.
float TGraphPlot::Ancho_Etiquetas(TVisualizacionY& c) {
  double const extremo = std::max(std::fabs(c.minimo), std::fabs(c.maximo));
  char b[32];
  std::snprintf(b, sizeof(b), "%d", static_cast<int>(Acota(extremo)));
  float w = dc.GetTextExtent(b, -1, 0).cx * 1.1f + 8.0f * Escala_Px();
  if (!modo_frame) w += 1.2f * alto_texto;
  c.ancho_etiquetas = w;
  return w;
}

// ---- Conversions ----

int32_t TGraphPlot::PositionToScreenX(double x) {
  TPointIG p(0, 0);
  dc.GraphToPixel(vector2D(x + scroll_h - eje_x.origen, 0.0), p);
  return p.x;
}

int32_t TGraphPlot::ValueToScreenY(double valor) {
  // Uses the first curve's band and range. Clamping comes before the cast because converting a
  // double outside the int32 range is undefined.
  if (curvas.Count() == 0) return 0;
  TVisualizacionY& c = curvas[0];
  double const y = (c.top - (Acota(valor) - c.minimo) * c.factor) * dc.scale_y + dc.offset_y;
  return static_cast<int32_t>(std::clamp(std::trunc(y), -2e9, 2e9));
}

// ---- Painting ----

void TGraphPlot::Pluma_Ejes() { dc.SetPen(TColoresIG::F_Black(), 1, 0); }

void TGraphPlot::Paint(TRectIG const& rect) {
  if (curvas.Count() == 0 || Num_Lineas() == 0) return;
  ancho = rect.Width();
  alto = rect.Height();
  etiquetas_valor = 0;
  ticks_tiempo = 0;
  if (ancho <= 0 || alto <= 0) return;
  Ajustes const a = Lee_Ajustes();
  if (!modo_frame) {
    LOGFONTW lf = Fuente_Ajustes();
    // The stored height is scaled to the screen here; a zero height gets 12 so that the text size
    // does not depend on a system default.
    lf.lfHeight = static_cast<int32_t>(std::lround(lf.lfHeight * Escala_Px()));
    if (lf.lfHeight == 0) lf.lfHeight = static_cast<int32_t>(std::lround(12 * Escala_Px()));
    dc.SetFont(lf, true);
    if (estilo == -1) estilo = a.estilo;
  } else if (estilo == -1) {
    estilo = 0;
  }
  if (estilo == 4) dc.SetFont("Arial", static_cast<int>(14 * Escala_Px()), 0, 0, 0, 700, false, false, 1.0f);
  alto_texto = std::max(1, static_cast<int>(dc.GetTextExtent("0", 1, 0).cy));
  // A low, wide strip drops its axes, ticks and labels, cuts the left margin to a fifth and
  // guarantees the curves two thirds of the height.
  compacto = alto < 45 && ancho > 200;

  Calcula_Rangos_Curvas();

  // Half a text height stays free above the curves because value labels are centred on their
  // ticks, and the topmost would otherwise be cut.
  float margen_top = alto_texto / 2.0f + 2.0f;
  if (estilo == 4) {
    margen_titulo1 = 25;
    margen_titulo2 = 47;
    TTrackRutaBase* l = Linea(0);
    if (l != nullptr) {
      DString const titulo = l->nom.nom_fitx_sinext();
      dc.SetFont("Arial", static_cast<int>(20 * Escala_Px()), 0, 0, 0, 700, false, false, 1.0f);
      dc.SetTextColor(kColorTitulo);
      dc.SetBkMode(1);
      TRectIG r(0, 5, ancho, 5 + 30);
      dc.DrawTextW(titulo.c_str(), -1, r, DT_CENTER | DT_SINGLELINE | DT_NOCLIP, 0);
      dc.SetFont("Arial", static_cast<int>(14 * Escala_Px()), 0, 0, 0, 700, false, false, 1.0f);
    }
    margen_top += 50.0f;
  }
  if (margen_extra) margen_top += alto_texto + 2.0f;

  margen_izq = 4.0f;
  for (int32_t i = 0; i < curvas.Count(); ++i) {
    margen_izq = std::max(margen_izq, Ancho_Etiquetas(curvas[i]));
    if (una_curva) break;
  }
  // The loop above measured only the first curve, so its width is copied to the others;
  // Pinta_Eje_Valor places every axis by this field.
  for (int32_t i = 1; una_curva && i < curvas.Count(); ++i) curvas[i].ancho_etiquetas = curvas[0].ancho_etiquetas;

  Calcula_Rango_X();
  float banda = alto_texto * 1.1f + 2.0f;
  if (!modo_frame) banda *= 2.0f;
  if (!una_curva) banda *= static_cast<float>(curvas.Count());

  // The total height of all bands in graph units. One altitude curve from 100 to 500 makes 400,
  // and with 200 usable pixels scale_y is 0.5; the value 300 then lies 200 units, or 100 pixels,
  // below the top margin.
  double suma = 0;
  for (int32_t i = 0; i < curvas.Count(); ++i) suma += static_cast<double>(curvas[i].factor) * curvas[i].span;
  if (!autosize) {
    dc.scale_x = dc.fixed_scale;
    dc.scale_y = dc.fixed_scale;
  } else {
    float util_h = alto - banda - margen_top;
    if (compacto) util_h = std::max(util_h, alto * 2.0f / 3.0f);
    util_h = std::max(util_h, 10.0f);
    dc.scale_y = suma < 0.00001 ? 0.001f : static_cast<float>(util_h / suma);
    float util_w = std::max(ancho - margen_izq - gap_der, 10.0f);
    if (compacto) util_w *= 1.1f;
    // The added 1 avoids a division by zero when the X range is empty, as with a single point.
    dc.scale_x = util_w / (eje_x.span + 1.0f);
  }
  dc.offset_y = margen_top;
  // The left margin in X units. It depends on scale_x, so it must follow it; Pinta_Curva adds it
  // to each point to start the curve to the right of the labels.
  scroll_h = margen_izq / dc.scale_x;
  if (compacto) scroll_h /= 5.0f;
  // Bands stacked from the top in list order; a curve's top is where its minimum stands.
  double acumulado = 0;
  for (int32_t i = 0; i < curvas.Count(); ++i) {
    acumulado += static_cast<double>(curvas[i].factor) * curvas[i].span;
    curvas[i].top = static_cast<float>(acumulado);
  }
  largo_grid = eje_x.span + 1.0f;

  // The background goes first and the axis labels after the curves, since each later drawing
  // covers the earlier ones.
  if (estilo == 4 && curvas.Count() == 1) Pinta_Fondo_Imagen(curvas[0]);
  if (!compacto) {
    Pluma_Ejes();
    if (eje_x.tipo == 0) Pinta_Eje_Tiempo(false);
    for (int32_t i = 0; i < curvas.Count(); ++i) {
      Pinta_Eje_Valor(curvas[i], false, false);
      // The titled style labels its axes under the curves; above them it draws the axis line only.
      if (estilo == 4) Pinta_Eje_Valor(curvas[i], true, false);
    }
  }
  for (int32_t i = 0; i < curvas.Count(); ++i) {
    TVisualizacionY& c = curvas[i];
    if (c.campo == kCampoAltitudTerreno && (Num_Lineas() > 1 || !a.tierra)) continue;
    Pinta_Curva(c, 0);
  }
  if (!compacto) {
    Pluma_Ejes();
    if (eje_x.tipo == 0) Pinta_Eje_Tiempo(true);
    for (int32_t i = 0; i < curvas.Count(); ++i) Pinta_Eje_Valor(curvas[i], true, estilo == 4);
  }
  if (campos != nullptr && campos->Numero() > 0) {
    for (int32_t i = 0; i < curvas.Count(); ++i)
      if (campos->Busca(curvas[i].campo) >= 0) Pinta_Curva(curvas[i], kModoResalte);
  }
}

void TGraphPlot::Pinta_Fondo_Imagen(TVisualizacionY& c) {
  TPointIG a(0, 0), b(0, 0);
  dc.GraphToPixel(vector2D(scroll_h, c.top - c.span * c.factor), a);
  dc.GraphToPixel(vector2D(scroll_h + eje_x.span, c.top), b);
  TRectIG const r(a.x, a.y, b.x, b.y);
  // The bitmap is loaded at the first paint and kept in the curve. A failure is remembered too, so
  // later paints draw the plain green rectangle without trying the disk again.
  if (!c.fondo_fallido && c.fondo.Width() == 0) {
    TStringNomFitx nombre;
    nombre.Set_Path_y_Fitx(TStringNomFitx::Ret_Path_Exe().c_str(), "symbols\\internal\\MorvexGraphs.bmp");
    DString error;
    ++cargas_fondo;
    if (!c.fondo.ReadFile_BMP(nombre.c_str(), error) || c.fondo.Width() <= 0) c.fondo_fallido = true;
  }
  if (c.fondo_fallido) {
    dc.SetPen(TColoresIG::F_LtGreen(), 1, 0);
    dc.SetBrush(TColoresIG::F_LtGreen(), 0);
    dc.Rectangle(r);
    return;
  }
  TRectIG const src(0, 0, c.fondo.Width(), c.fondo.AHeight());
  dc.StretchDIBits(r, src, c.fondo, 0);
}

// Called twice by Paint: before the curves it draws and counts the ticks, after them it draws the
// texts. Both passes step through the same times, so each text sits under its tick.
void TGraphPlot::Pinta_Eje_Tiempo(bool etiquetas) {
  if (eje_x.inicio.Is_Null() || curvas.Count() == 0) return;
  double const t0 = eje_x.inicio.Unix_Seconds();
  double const t1 = t0 + eje_x.span;
  // Allows about 32 pixels for each tick when the step is chosen.
  int32_t const n = std::max(1, ancho / 32);
  TTablaPasoTiempo const f = Paso_Tiempo(eje_x.span / n);
  TVisualizacionY& ultima = curvas[curvas.Count() - 1];
  TPointIG base(0, 0);
  dc.GraphToPixel(vector2D(0, ultima.top), base);
  int32_t const largo = static_cast<int32_t>(4 * Escala_Px());
  int32_t dibujados = 0;
  for (double t = Primer_Tick(t0, f.paso); t <= t1 && dibujados < ancho; t += f.paso) {
    if (t < t0) continue;
    ++dibujados;
    if (!etiquetas) ++ticks_tiempo;
    int32_t const x = PositionToScreenX(t - t0);
    double const local = t - Offset_Local(t);
    // The mark is tested in local time, so that it falls on the local hour also in zones with a
    // half-hour offset. Rows whose mark is 0 or a whole day get no thick ticks.
    bool const marcado = f.marca > 0 && f.marca < 86400 && std::fmod(local, f.marca) == 0.0;
    if (!etiquetas) {
      dc.SetPen(TColoresIG::F_Black(), marcado ? 2 : 1, 0);
      dc.Line(x, base.y, x, base.y + largo);
      continue;
    }
    if (alto <= 40) continue;
    DString texto;
    Etiqueta_Tiempo(t, f.paso, marcado, texto);
    dc.SetTextColor(estilo == 4 ? TColoresIG::F_White() : TColoresIG::F_Black());
    dc.SetBkMode(1);
    TRectIG r(x - 40, base.y + largo, x + 40, base.y + largo + alto_texto + 2);
    dc.DrawTextW(texto.c_str(), -1, r, DT_CENTER | DT_SINGLELINE | DT_NOCLIP, 0);
  }
  Pluma_Ejes();
}

void TGraphPlot::Pinta_Eje_Valor(TVisualizacionY& c, bool etiquetas, bool solo_linea) {
  float const ps = Escala_Px();
  // dc scales X, so the label width in pixels is divided by scale_x to give the axis its place in
  // graph units.
  double xa = c.ancho_etiquetas / dc.scale_x;
  if (compacto) xa /= 5.0;
  double const arriba = c.top - static_cast<double>(c.span) * c.factor;
  TPointIG pa(0, 0), pb(0, 0);
  dc.GraphToPixel(vector2D(xa, c.top), pa);
  dc.GraphToPixel(vector2D(xa, arriba), pb);
  if (!etiquetas || solo_linea) {
    Pluma_Ejes();
    dc.Line(pa.x, pa.y, pb.x, pb.y);
    if (solo_linea) return;
  }
  bool const tiempo = Graficas_Campo_Tiempo(c.campo);
  double step = c.step > 0 ? c.step : 1.0;
  double const px_eje = std::fabs(static_cast<double>(pa.y - pb.y));
  if (tiempo) {
    int32_t const n = std::max(1, static_cast<int32_t>(px_eje / (alto_texto + 2)));
    step = Paso_Tiempo(c.span / n).paso;
    // The rounded minimum is stored in the curve, so curves and labels drawn afterwards are placed
    // from the same base as these ticks. The next range calculation overwrites it.
    c.minimo = static_cast<float>(Primer_Tick(c.minimo, step));
  }
  // Never more ticks than half the axis's pixels, whatever a broken point did to the range.
  double const limite = std::max(1.0, px_eje / 2.0);
  while (static_cast<double>(c.span) / step + 1 > limite && step < 1e13) step = Nice_Step(step * 1.5);

  if (etiquetas && !modo_frame) {
    // The caption beside the tick labels, centred on the axis.
    DString nombre;
    Nombre_Campo(c.campo, nombre);
    nombre += " [";
    nombre += Str_Unidad_Campo(c.campo);
    nombre += "]";
    TSizeIG const t = dc.GetTextExtent(nombre.c_str(), -1, 0);
    LOGFONTW lf = Fuente_Ajustes();
    lf.lfHeight = static_cast<int32_t>(std::lround((lf.lfHeight != 0 ? lf.lfHeight : 12) * ps));
    LOGFONTW girada = lf;
    // Tenths of a degree: 900 turns the text by 90 degrees to read upwards. It therefore starts
    // half its length below the middle of the axis, and the upright font is selected again for the
    // tick labels.
    girada.lfEscapement = 900;
    girada.lfOrientation = 900;
    dc.SetFont(girada, true);
    dc.SetTextColor(TColoresIG::F_Black());
    dc.SetBkMode(1);
    int32_t const medio = (pa.y + pb.y) / 2;
    int32_t const x = pa.x - static_cast<int32_t>(c.ancho_etiquetas);
    int32_t const y = medio + t.cx / 2;
    dc.TextOut(x, y, nombre.c_str(), 0);
    dc.SetFont(lf, true);
  }

  // Curves sharing one plot can have different ranges, and their grid lines would mix; the grid is
  // drawn only for a single curve or for separate bands.
  bool const grid = curvas.Count() == 1 || !una_curva;
  int32_t const largo = static_cast<int32_t>(4 * ps);
  int32_t ultima_top = 0;
  bool hay_ultima = false;
  double const fin = static_cast<double>(c.minimo) + c.span;
  // Ticks go upwards from the minimum in whole numbers. The step must be at least 1, as a smaller
  // one would be truncated away and v would never advance.
  for (double v = std::trunc(c.minimo); v <= fin; v = std::trunc(v + step)) {
    double const gy = std::trunc(c.top - (v - c.minimo) * c.factor);
    TPointIG p(0, 0);
    dc.GraphToPixel(vector2D(xa, gy), p);
    if (!etiquetas) {
      dc.Line(p.x, p.y, p.x - largo, p.y);
      // Only values divisible by 500 get a grid line: ticks from 400 to 1100 by 100 give lines at
      // 500 and 1000.
      if (grid && std::fmod(v, 500.0) == 0.0) {
        TPointIG q(0, 0);
        dc.GraphToPixel(vector2D(xa + largo_grid, gy), q);
        dc.SetPen(kGrisGrid, 1, 0);
        dc.Line(p.x + 1, p.y, q.x, q.y);
        Pluma_Ejes();
      }
    } else if (alto > 40) {
      int32_t const top = p.y - alto_texto / 2;
      // A label is left out when it would overlap the last one drawn below it. With text 14 pixels
      // high and ticks 6 apart, the labels at 6 and 12 pixels are skipped and the one at 18 is
      // drawn, so every third tick has a number.
      bool const omite = !tiempo && hay_ultima && ultima_top >= 0 && ultima_top - top < alto_texto;
      if (!omite) {
        char b[48];
        DString texto;
        if (tiempo) {
          TTemps t;
          t.Set_Unix_Seconds(v);
          t.Time_Text(texto, true, true, true, false);
        } else {
          std::snprintf(b, sizeof(b), "%d", static_cast<int>(v));
          texto = b;
        }
        dc.SetTextColor(estilo == 4 ? TColoresIG::F_White() : TColoresIG::F_Black());
        dc.SetBkMode(1);
        TRectIG r(0, top, p.x - static_cast<int32_t>(8 * ps), top + alto_texto);
        dc.DrawTextW(texto.c_str(), -1, r, DT_RIGHT | DT_SINGLELINE | DT_NOCLIP, 0);
        ultima_top = top;
        hay_ultima = true;
        ++etiquetas_valor;
      }
    }
    if (step <= 0) break;
  }
}

void TGraphPlot::Pinta_Curva(TVisualizacionY& c, int32_t modo) {
  // Without a range the limits are only placeholders from Calcula_Rangos_Curvas, and there is
  // nothing to place against them.
  if (!c.con_rango) return;
  bool const gradiente = Lee_Ajustes().gradient;
  int32_t const n_lineas = Num_Lineas();
  for (int32_t k = 0; k < n_lineas; ++k) {
    TTrackRutaBase* l = Linea(k);
    if (l == nullptr) continue;
    std::vector<vector2D> puntos;
    {
      // A recorded track grows on the reader's thread: its points are read under its lock.
      TThreadBlockElem lectura(l, BlockElem_Lectura);
      int32_t const n = l->Num_Points();
      puntos.reserve(static_cast<size_t>(std::max(0, n)) + 2);
      for (int32_t i = 0; i < n; ++i) {
        double v = 0;
        if (!Valor_Punto(*l, c.campo, i, v)) continue;
        // Y grows downwards: the minimum lies on c.top, the bottom of the band, and larger values
        // lie above it. The scroll_h and top used here must come from the current Paint.
        puntos.emplace_back(Valor_X(*l, i) + scroll_h, c.top - (v - c.minimo) * c.factor);
      }
    }
    // front and back are read below, and on an empty vector that would be undefined.
    if (puntos.empty()) continue;
    bool relleno = true;
    TColorIG color_relleno;
    if (modo == kModoResalte) {
      color_relleno = kAzulClaro;
    } else if (estilo == 3 || c.campo == kCampoAltitudTerreno) {
      color_relleno = kColorPerfil;
    } else if (estilo == 4) {
      color_relleno = TColoresIG::F_White();
    } else if (estilo == 1 && n_lineas == 1) {
      color_relleno = TColoresIG::F_DarkGreen();
    } else {
      relleno = false;
    }
    if (relleno) {
      dc.SetPen(color_relleno, 1, 0);
      dc.SetBrush(color_relleno, 0);
      std::vector<vector2D> poligono(puntos);
      // Two corners on the base line, under the last and the first point, close the curve into an
      // area.
      poligono.emplace_back(puntos.back().x, c.top);
      poligono.emplace_back(puntos.front().x, c.top);
      dc.PolygonWorld(poligono.data(), static_cast<int>(poligono.size()));
      if (gradiente && modo != kModoResalte) {
        // Each column fades from the fill at the curve to the background at the bottom.
        TPointIG base(0, 0);
        dc.GraphToPixel(vector2D(0, c.top), base);
        // Holds the highest curve pixel of each screen column. INT32_MAX marks a column that no
        // part of the curve crosses, and such a column gets no gradient.
        std::vector<int32_t> arriba(static_cast<size_t>(ancho), INT32_MAX);
        for (size_t i = 0; i + 1 < puntos.size(); ++i) {
          TPointIG a(0, 0), b(0, 0);
          dc.GraphToPixel(puntos[i], a);
          dc.GraphToPixel(puntos[i + 1], b);
          // X can run backwards, for example over a field that falls along the track, while the
          // column loop needs its ends in ascending order.
          if (a.x > b.x) std::swap(a, b);
          // Only columns inside the plot are visited, which keeps the index within arriba. Between
          // (10, 50) and (14, 30), column 12 gets 50 - 20 * 2 / 4 = 40. The product is made in 64
          // bits because off-screen points can have very large coordinates.
          for (int32_t x = std::max(0, a.x); x <= std::min(ancho - 1, b.x); ++x) {
            int32_t const y = b.x == a.x ? std::min(a.y, b.y)
                                         : a.y + static_cast<int32_t>(int64_t(b.y - a.y) * (x - a.x) / (b.x - a.x));
            arriba[static_cast<size_t>(x)] = std::min(arriba[static_cast<size_t>(x)], y);
          }
        }
        TColorIG c1 = color_relleno;
        TColorIG c2 = fondo;
        for (int32_t x = 0; x < ancho; ++x) {
          int32_t const y = arriba[static_cast<size_t>(x)];
          if (y == INT32_MAX || y >= base.y) continue;
          dc.RectangleGradient(TRectIG(x, y, x + 1, base.y), true, c1, c2);
        }
      }
    }
    TColorIG pluma = c.color;
    int width = 1;
    if (c.campo == kCampoAltitudTerreno) {
      pluma = TColoresIG::F_Brown();
    } else if (n_lineas > 1 || modo_frame) {
      // With several lines the colour tells the lines apart instead of the fields, and the first
      // line is drawn thicker.
      pluma = Color_Linea(l);
      width = k == 0 ? 2 : 1;
    }
    if (estilo == 4) dc.SetTextColor(TColoresIG::F_White());
    dc.SetPen(pluma, width, 0);
    dc.PolylineWorld(puntos.data(), static_cast<int>(puntos.size()), nullptr, width);
  }
  // Restores the axis pen, as the axis code that may follow draws with whatever pen is selected.
  Pluma_Ejes();
}
