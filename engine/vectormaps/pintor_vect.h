#pragma once

#include <cstdint>
#include <vector>

#include "engine/base/export.h"
#include "engine/base/vectores.h"
#include "engine/gl3d/matriz3.h"
#include "engine/gl3d/vector2d.h"
#include "engine/graphics/rect_ig.h"
#include "engine/maps/raster/level_raster.h"
#include "engine/vectormaps/etiquetas_vect.h"

class IDCcoord;
class TboolConfig;
class TintConfig;
class TDibVect;
class TLevelVectorialFast;
class TMapaVectorialFast;

// The texture sources of a cell's 3D blocks: the companion raster's level, row and column and the
// ground raster's level; -1 none.
struct QUORV_API TFuentesTexturaCelda {
  int32_t nivel_raster = -1;
  int32_t fila = -1;
  int32_t columna = -1;
  int32_t nivel_suelo = -1;
  // The companion raster's level and the ground raster's level-0 level; null none.
  TLevelRaster_BASE* companero = nullptr;
  TLevelRaster_BASE* suelo = nullptr;
};

// One record per painted cell.
struct QUORV_API TParamsPintadoVect {
  // The client rectangle of the view.
  TRectIG clip;
  // The view in the cell's grid units.
  TRectIGd visible;
  int32_t pasada = 0;
  // 1 areas only, 2 areas only of layers with layer flags, anything else everything.
  int32_t modo_pintado = 0;
  bool seleccionado = false;
  bool noche = false;
  int32_t nivel = 0;
  int32_t codepage = 0;
  uint16_t id_proyeccion = 0;
  float escala_detalle = 1.0f;
  float inversa_detalle = 1.0f;
  int32_t pasos_decimacion = 0;
  // The tilt times 65536 in 3D view mode 1.
  int32_t offset_3d = 0;
  // Pass 1 only.
  TStackBocaTunel* bocas = nullptr;
  // kDibujaFlechas, kDibujaNombres, kMuestraPOIs from the settings.
  uint32_t flags_vista = 0;
  TFuentesTexturaCelda texturas;
  // The map the cell belongs to.
  TMapaVectorialFast* mapa = nullptr;

  static constexpr uint32_t kDibujaFlechas = 1;
  static constexpr uint32_t kDibujaNombres = 2;
  static constexpr uint32_t kMuestraPOIs = 4;
};

// What the painter keeps of a decoded cell between paints.
struct QUORV_API TDibujoCelda {
  // Per feature: 0 hidden, 1 visible, 2 visible with its 3D points already projected.
  std::vector<uint8_t> visibles;
  // Scratch screen points, one per point of the longest feature.
  std::vector<TPointIG> pantalla;
  TRectIGd ultimo_visible;
  TMatriz3 ultima_matriz;
  bool valido = false;
  TRegistroNombreVia nombre_via;
  // The tick at which the ground heights are asked for again; 0 when they are complete.
  uint32_t reintento_alturas = 0;
};

// Paints the map's level that suits the view, in plan view or the 3D modes.
QUORV_API void Paint_Vector_Levels(TMapaVectorialFast& mapa, IDCcoord& dc, uint32_t argumento);
// One level; whether it was done (false hands over to the next, coarser level).
QUORV_API bool Paint_Vector_Level(TMapaVectorialFast& mapa, TLevelVectorialFast& nivel, IDCcoord& dc,
                                  uint32_t argumento);
// The cells of rows r0..r1 and columns c0..c1 reached by the view's ground footprint (far left, far
// right, near right, near left), nearest the viewer's ground point first, at most twice the limit of
// them; false when the block is more than 64 times the limit. Points in grid units of the level.
QUORV_API bool Perspective_Cells(TLevelVectorialFast& nivel, int r0, int r1, int c0, int c1, vector2D const& ojo,
                                 vector2D const footprint[4], int limite,
                                 Vector<TCapaDeCeldas_BASE::TCeldaPorPintar>& lista);
// Draws one cell's visible features with the parameters; the cell's view transform is already pushed.
QUORV_API void Draw_Vector_Cell(TDibVect& celda, IDCcoord& dc, TParamsPintadoVect& params);
// Draws one feature of the cell (its grid transform pushed).
QUORV_API void Draw_Vector_Feature(TDibVect& celda, int32_t feature, IDCcoord& dc, TParamsPintadoVect& params,
                                   bool seleccionado);
// Draws one feature by itself (a found feature, with its whole named street): the feature code holds
// the level index in its low 8 bits and the feature index above them, the cell code the row in its
// high 16 bits and the column in its low 16 bits.
QUORV_API void Paint_Found_Feature(TMapaVectorialFast& mapa, IDCcoord& dc, int32_t flags, int32_t codigo_feature,
                                   int32_t codigo_celda);

// The settings the painter reads: "DrawStreetArrows" and "DrawStreetNames" (section "Mapa", on),
// "ShowPOIs_on_Map" (section "Mapa", on) and "MaxBuildingFacesToDraw" (section "3D", 8000). Until
// the engine's settings object binds its own, the painter keeps settings bound to no store with
// these defaults; null puts a default back.
QUORV_API void Bind_Vector_Paint_Settings(TboolConfig* draw_street_arrows, TboolConfig* draw_street_names,
                                          TboolConfig* show_pois_on_map, TintConfig* max_building_faces);
QUORV_API TboolConfig& Draw_Street_Arrows_Setting();
QUORV_API TboolConfig& Draw_Street_Names_Setting();
QUORV_API TboolConfig& Show_POIs_On_Map_Setting();
QUORV_API TintConfig& Max_Building_Faces_Setting();
