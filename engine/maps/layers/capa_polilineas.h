#pragma once

#include <cstdint>

#include "engine/base/dstring.h"
#include "engine/base/export.h"
#include "engine/elements/elemento_gps.h"

class TCapasPolilineas;
class TDibIGyMask;

// The style of a layer, one for the day and one for the night. A colour whose top byte is 0xFF is
// unset: the painters keep the feature's own colour.
struct QUORV_API TEstiloCapa {
  uint32_t color_pluma = 0xFFFFFFFFu;
  uint32_t color_brocha = 0xFFFFFFFFu;
  int8_t estilo_brocha = -1;
  int16_t estilo_linea = 0;
  int16_t alfa = -1;
  int32_t ancho_pluma = 1;
  // A width in map terms; below 0.1 the enclosing layer's counts.
  float ancho = 0.0f;
  // The symbol of point features (a symbol-cache entry), not owned.
  TDibIGyMask* icono = nullptr;
  float limite_1 = -9999.0f;
  float limite_2 = -9999.0f;
};

// The class of a group of map features: every feature carries its layer's id, and the layer says how
// and when they are drawn.
class QUORV_API TCapaPolilineas : public TElementoGPS {
 public:
  TCapaPolilineas(TCapasPolilineas* padre, int flag);
  TCapaPolilineas(TCapaPolilineas const&) = delete;
  TCapaPolilineas& operator=(TCapaPolilineas const&) = delete;
  ~TCapaPolilineas() override;

  // The night style while night vision is on, else the day style.
  TEstiloCapa& Current_Style();

  // Whether night vision is on, read from the settings once per process.
  static bool Vision_Nocturna();
  // Forgets what was read, so that the next style request reads the setting again.
  static void Reset_Vision_Nocturna();

  // Whether the layer is shown at a scale (metres per pixel): false when it or an enclosing layer is
  // hidden or switched off, or when one of them has a limit the scale passes. A zoom shift k other
  // than 0 compares with the limits times 2^k (times 0 from a shift of 32 on).
  bool Visible_At_Scale(float escala, int desplazamiento) const;
  // The layer whose sub-layer set holds this one, or null.
  TCapaPolilineas* Parent_Layer() const;

  int32_t id = 9000;
  DString nombre_fuente;
  uint8_t seleccionada = 0;
  TEstiloCapa estilo_dia;
  TEstiloCapa estilo_noche;
  int16_t valor_visual_1 = 0;
  int16_t valor_visual_2 = 0;
  int8_t valor_visual_3 = 0;
  float escala_minima = 0.0f;
  float escala_maxima = 0.0f;
  float inversa_minima = 0.0f;
  float inversa_maxima = 0.0f;
  int32_t umbral_minimo = 0;
  int32_t umbral_maximo = 0;
  int32_t desplazamiento_umbrales = 0;
  uint8_t hay_limite = 0;
  uint8_t hay_minimo = 0;
  uint8_t hay_maximo = 0;
  DString fichero_icono;
  float valor_float = 0.0f;
  int8_t clase_ruta = 0;
  int8_t valor_dibujo = 1;
  int32_t tipo_global = -1;
  int32_t cuenta_items = 0;
  // Owned; its parent is this layer.
  TCapasPolilineas* subcapas = nullptr;
  uint8_t subcapas_visibles = 1;
  int32_t par_codigo[2] = {-1, -1};
  int32_t opciones_relleno = 0;
  // In map altitude units: the extrusion height of the layer's features in 3D views.
  float segundo_valor_float = 0.0f;
  uint8_t encendida = 1;
  int16_t octavo_valor = 11;
  // Whether the names of the layer's single points are written in normal drawing.
  bool etiquetar = true;
};
