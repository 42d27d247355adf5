#pragma once

#include <cstdint>

#include "engine/base/color_ig.h"
#include "engine/base/export.h"
#include "engine/base/temps.h"
#include "engine/base/vectores.h"
#include "engine/elements/campos.h"
#include "engine/graphics/font_ig.h"
#include "engine/graphics/images/dib_ig.h"
#include "engine/graphics/rect_ig.h"
#include "engine/tracks/idc_graficas.h"

class TElementoGPS;
class TTrackRutaBase;
class TGraphPlot;
class TVolGPS;

// The horizontal axis of a graph: what x measures and where it starts.
struct QUORV_API TEjeX {
  // 0 time, 1 distance, 2 another field.
  int32_t tipo = 1;
  TEnumCampo campo = 35;
  TTempsUTC inicio;
  TTempsUTC fin;
  float origen = 0.0f;
  float span = 0.0f;
  bool reloj = false;
};

// One curve of a graph: a field of the points against the x axis, in a band of factor x span graph
// units whose top is `top`.
class QUORV_API TVisualizacionY {
 public:
  TVisualizacionY(TEnumCampo campo, TGraphPlot& plot);
  TVisualizacionY(TVisualizacionY const&) = delete;
  TVisualizacionY& operator=(TVisualizacionY const&) = delete;

  // The default factor and step of a field.
  static void Defectos(TEnumCampo campo, float& factor, float& step);

  float factor = 1.0f;
  TEnumCampo campo = 0;
  float span = 0.0f;
  float top = 0.0f;
  float minimo = 0.0f;
  float maximo = 0.0f;
  TColorIG color;
  // The plotter's line source and x axis.
  TGraphPlot& plot;
  TEjeX& eje_x;
  TDibIG fondo;
  bool fondo_fallido = false;
  float ancho_etiquetas = 0.0f;
  float step = 100.0f;
  // False when no line has a range of the field: the curve draws no points.
  bool con_rango = false;
};

// One row of the time-axis table.
struct QUORV_API TTablaPasoTiempo {
  double paso;
  double marca;  // 0: none
};

// Profile graphs of lines: one or more curves of point fields against time, distance or another
// field, with value axes, tick labels and a time axis, drawn through a graph context.
class QUORV_API TGraphPlot {
 public:
  // `campos` is the caller's list (kept by reference, may be null); `x_campo` above 0 makes the x axis
  // that field.
  TGraphPlot(TTrackRutaBase* linea, TCampos* campos, bool modo_frame, TEnumCampo x_campo = 0);
  // A list of lines (not owned).
  TGraphPlot(VectorP<TTrackRutaBase>* lineas, TCampos* campos, TEnumCampo x_campo = 0);
  TGraphPlot(TGraphPlot const&) = delete;
  TGraphPlot& operator=(TGraphPlot const&) = delete;
  ~TGraphPlot();

  // Paints into the drawing context, whose surface the caller has begun.
  void Paint(TRectIG const& rect);
  // Pixel x of an x value.
  int32_t PositionToScreenX(double x);
  // Pixel y of a value of the first curve.
  int32_t ValueToScreenY(double valor);
  // The x value of point i of a line.
  double Valor_X(TTrackRutaBase& linea, int32_t i);
  // The x value (before the origin is taken off) of a distance along the shown line: the distance,
  // or for the time kind the time there; false when the line has no point there.
  bool X_De_Distancia(double metros, double& x);

  // ---- Arithmetic, exposed for the frame and tests ----
  static double Nice_Step(double valor);
  // The range of a curve from the values found: rounded to its step.
  static void Redondea_Rango(double minimo, double maximo, float step, float& rmin, float& rmax);
  // The tick step and marking step for so many seconds per tick.
  static TTablaPasoTiempo Paso_Tiempo(double segundos_por_tick);
  // The first tick at or before t (UTC seconds) for a tick step, rounded in local time.
  static double Primer_Tick(double t, double paso);
  // The label of a tick at t (UTC seconds).
  static void Etiqueta_Tiempo(double t, double paso, bool marcado, DString& texto);

  // Computes the x range and the curve ranges (as Paint does before painting).
  void Calcula_Rango_X();
  void Calcula_Rangos_Curvas();
  // How many lines the plotter shows, and line k.
  int32_t Num_Lineas() const;
  TTrackRutaBase* Linea(int32_t k) const;

  int32_t estilo = -1;
  bool una_curva = false;
  bool autosize = true;
  bool modo_frame = false;
  bool margen_extra = false;
  // The frame's state word, handed over before painting.
  int32_t flag_frame = 0;
  IDCgraficas dc;
  int32_t ancho = 0;
  int32_t alto = 0;
  int32_t alto_texto = 10;
  int32_t margen_titulo1 = 0;
  int32_t margen_titulo2 = 0;
  TFontIG fuente;
  TTrackRutaBase* linea = nullptr;
  VectorP<TTrackRutaBase>* lineas = nullptr;
  TCampos* campos = nullptr;
  // Two times (seconds since 1970) of the visible part, or null.
  double const* rango_visible = nullptr;
  // The same window as two distances along the line (metres), or null: the distance kind takes it
  // when given, so that a line without times keeps its window.
  double const* rango_metros = nullptr;
  VectorP<TVisualizacionY> curvas;
  TEjeX eje_x;
  float margen_izq = 4.0f;
  float gap_der = 6.0f;
  float scroll_h = 0.0f;
  // Pixels of the area below the drawing that the axes pass found for the grid.
  float largo_grid = 0.0f;
  bool compacto = false;
  // What a gradient fill fades to: the colour the caller filled the area with.
  TColorIG fondo = TColorIG(255, 255, 255);
  // Value labels and time ticks placed by the last paint (for tests and the log).
  int32_t etiquetas_valor = 0;
  int32_t ticks_tiempo = 0;
  // Counts the loads of the style-4 picture (for tests: it is tried once).
  int32_t cargas_fondo = 0;

 private:
  void Inicia(TEnumCampo x_campo);
  void Pinta_Eje_Tiempo(bool etiquetas);
  void Pinta_Eje_Valor(TVisualizacionY& c, bool etiquetas, bool solo_linea);
  void Pinta_Curva(TVisualizacionY& c, int32_t modo);
  void Pinta_Fondo_Imagen(TVisualizacionY& c);
  float Ancho_Etiquetas(TVisualizacionY& c);
  bool Valor_Punto(TTrackRutaBase& l, TEnumCampo campo, int32_t i, double& v);
  // The line last read and, when it is a track, the track (one type test per line, not per point).
  TTrackRutaBase* cache_linea_ = nullptr;
  TVolGPS* cache_track_ = nullptr;
  // Pixels per unit of the context's pixel scale.
  float Escala_Px() const { return dc.pixel_scale; }
  // The axis pass's pen: black, one pixel.
  void Pluma_Ejes();
};

QUORV_API bool Graficas_Campo_Tiempo(TEnumCampo campo);
