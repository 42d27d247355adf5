#pragma once

#include "engine/base/configuracion.h"
#include "engine/base/export.h"
#include "engine/base/thread_zkv.h"
#include "engine/base/var_config.h"
#include "engine/facade/config_folder_list.h"

// The engine's log counter: 0 when the engine starts, one more for every new recorded log.
QUORV_API int32_t Engine_Log_Counter();
// Raises the counter and answers its new value.
QUORV_API int32_t Next_Engine_Log_Number();

// The engine's settings object over "gps.ini" (INI mode): each value is a typed setting bound to its
// section and key with its default, read on first use and written back when it changes.
//
// Settings are the UI thread's. A worker that needs some (the raster loaders filtering elevation
// tiles) copies them under `Seccion_Lecturas`, which code that changes those settings holds as well.
class QUORV_API TConfig : public TConfiguracion {
 public:
  TConfig();

  // [Mapa]
  TboolConfig DrawMapsShadingRelief;
  // Maps open at once; below 1 no count limit.
  TintConfig MapsMaxNumber;
  // 2: the first loaded map is the primary map; otherwise the last one.
  TintConfig PrimaryMapMode;
  // Reliefs are shown, listed and asked as maps.
  TboolConfig Dems_as_Maps;
  // The country address searches and the routing map fall back to; empty none.
  TstringConfig DefaultCountry;
  // Seconds between two scans of the map folders; 0 scans at every start.
  TDifTempsConfig Scan_forMaps_Interval;
  TTempsConfig LastTime_Scan_forMaps;
  // Set when a file joins the map catalogue outside a scan; a completed scan clears it.
  TboolConfig Scan_forMaps_NextTime;
  // [Directorios]
  // The map folders; the first is the default folder of map files.
  TConfigFolderList Maps2;
  // The data folders; the first is where new tracks are named.
  TConfigFolderList Data;
  // [Colores]
  TcolorConfig Color_Fondo_Mapa_tn;
  // [DEM]
  TfloatConfig Salto_Color_Todo_DEM;
  TboolConfig Sombreado_Todo_DEM;
  TboolConfig Pintar_Curvas_Nivel_DEM;
  // [Vistas]
  TintConfig Friction_Inertial_Panning;

  // [Windows]
  // Night colours when not 0.
  TintConfig Vision_Nocturna;

  // [3D]
  // 1: vector maps are rasterised for the 3D view, never finer than 5 m per pixel.
  TintConfig RasterizationMode;
  // The sky of 3D views: 0 plain colour, 1 gradient, 2 picture; the picture's file (a relative name is
  // taken in "symbols\sky" under the program folder) and the gradient's colours.
  TintConfig Tipo_Fondo_3D;
  TstringConfig Dibujo_Fondo_3D;
  TcolorConfig Color_Degradado_Arriba4;
  TcolorConfig Color_Degradado_Abajo4;

  // The first of the data folders, else the program folder (where the default data is laid).
  DString Get_Data_Folder();

  TCriticalSection* Seccion_Lecturas() { return &seccion_lecturas_; }

  // The one settings object of the process, made (and its file read) on first use.
  static TConfig& Global();

 private:
  TCriticalSection seccion_lecturas_;
};
