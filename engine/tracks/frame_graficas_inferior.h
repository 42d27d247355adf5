#pragma once

#include <cstdint>
#include <memory>

#include "engine/base/color_ig.h"
#include "engine/base/export.h"
#include "engine/base/temps.h"
#include "engine/elements/campos.h"
#include "engine/graphics/rect_ig.h"

class IDC;
class TDatos_QuorvGPS;
class TDatosMovilMovingMap;
class TDibIGrasterizable;
class TGraphPlot;
class TTrackRutaBase;
class TVectorComandas;

// A frame drawn inside the map screen, below or beside the map.
class QUORV_API TFramePoliv {
 public:
  TFramePoliv() = default;
  TFramePoliv(TFramePoliv const&) = delete;
  TFramePoliv& operator=(TFramePoliv const&) = delete;
  virtual ~TFramePoliv();

  virtual void Repinta(IDC& dc, TRectIG const& rect, int32_t flag) = 0;
  virtual void Actualiza() = 0;
  virtual void Init(TDatos_QuorvGPS* documento) = 0;
  virtual int32_t AlturaIdeal() = 0;
  virtual bool ZoomDins() { return false; }
  virtual bool ZoomFora() { return false; }
  virtual bool Activado() { return true; }
  virtual void Retorna_Comandas_Popup(TPointIG const&, TVectorComandas&) {}
  // No frame answers true yet.
  virtual bool Flag_Frame() { return false; }
};

// The strip under the moving map with the altitude profile of a line and the current position
// marked. The profile is rendered into an off-screen bitmap only when needed; each repaint copies it
// and draws the marker on top.
class QUORV_API TFrameGraficasInferior : public TFramePoliv {
 public:
  TFrameGraficasInferior();
  ~TFrameGraficasInferior() override;

  void Init(TDatos_QuorvGPS* documento) override;
  // 60 pixels.
  int32_t AlturaIdeal() override;
  void Repinta(IDC& dc, TRectIG const& rect, int32_t flag) override;
  bool ZoomDins() override;
  bool ZoomFora() override;
  bool Activado() override;
  void Retorna_Comandas_Popup(TPointIG const& punto, TVectorComandas& comandas) override;

  // Picks the line and rebuilds the plotter; true when the picture must be rendered again.
  virtual bool Recalcula_Ruta_Grafica() = 0;

  bool CanZoomDins() const { return zoom < 10.0f; }
  bool CanZoomFora() const { return zoom > 1.3f; }
  bool Has_Current_Position() const { return posicion > 0.0f; }
  bool HayRuta();

  TDatos_QuorvGPS* documento = nullptr;
  int32_t estado = 1;
  TColorIG fondo;
  TRectIG rect = TRectIG(0, 0, 0, 0);
  TRectIG rect_bitmap = TRectIG(0, 0, 0, 0);
  TTrackRutaBase* linea = nullptr;
  int32_t num_puntos = 0;
  std::unique_ptr<TGraphPlot> plot;
  TCampos campos;
  std::unique_ptr<TDibIGrasterizable> bitmap;
  double rango_visible[2] = {0.0, 0.0};
  // The visible window in metres along the line (also handed to the plotter: a line without times
  // cannot carry it through times).
  double rango_metros[2] = {0.0, 0.0};
  bool tope_izq = false;
  bool tope_der = false;
  float longitud = 0.0f;
  float zoom = 1.0f;
  float posicion = -1.0f;
  uint32_t tick_render = 0;
  uint32_t duracion_render = 0;
  // Renders done (for tests and the log).
  int32_t renders = 0;

 protected:
  void Pinta_Grafica_Bitmap();
  void After_Paint(IDC& dc);
  void Pinta_Movil(IDC& dc);
  void Calcula_Zooms_Vista();
  // Whether the marker at x (pixels from the frame's left) stands in an outer quarter whose edge of
  // the line is not reached yet.
  bool Verifica_Topes(int32_t x);
  // The line shown and the plotter that reads it forgotten.
  void Olvida_Linea();
  // The line shown when the document still holds it; forgets it otherwise.
  bool Linea_Valida();
  bool Cargado(TTrackRutaBase const* l);
  TDatosMovilMovingMap* Movil();
  // The line shown from now on, with its plotter.
  void Muestra(TTrackRutaBase* l);
  // The x of the marker in the frame, false when there is none.
  bool X_Marcador(int32_t& x);

  int32_t alto_render_ = -1;
  // A rebuild that was asked for and postponed.
  bool pendiente_ = false;
};

// The profile of the recorded track: the explicit one, the moving object's or the document's first.
class QUORV_API TFrameGraficasInferior_Track : public TFrameGraficasInferior {
 public:
  TFrameGraficasInferior_Track();
  void Actualiza() override;
  bool Recalcula_Ruta_Grafica() override;

  // The line to show whatever the moving object records (any line element); null automatic.
  TTrackRutaBase* track_explicito = nullptr;
  int32_t puntos_rebuild = -1;
  TTempsUTC tiempo_rebuild;
};

// The profile of the route ahead: the followed route, else the document's first.
class QUORV_API TFrameGraficasInferior_Ruta : public TFrameGraficasInferior {
 public:
  TFrameGraficasInferior_Ruta();
  void Actualiza() override;
  bool Recalcula_Ruta_Grafica() override;
};
