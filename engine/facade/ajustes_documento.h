#pragma once

// The settings the document and its collections read. The settings object binds them; until then,
// and after a binding to null, the engine's own copies with the defaults serve.

#include "engine/base/dstring.h"
#include "engine/base/export.h"

class TboolConfig;
class TfloatConfig;
class TintConfig;
class TstringConfig;

struct TAjustesDocumento {
  // "Balizas": several waypoint files may be loaded at once.
  TboolConfig* multiples_waypoint_files = nullptr;
  // "Play": the replay speed.
  TfloatConfig* velocidad = nullptr;
  // "TiempoReal": the recording track's line width in metres and in pixels.
  TfloatConfig* espesor_m_track_movingmap = nullptr;
  TintConfig* espesor_track_movingmap = nullptr;
  // "Vistas": which groups the view is fitted to.
  TboolConfig* centrar_tracks = nullptr;
  TboolConfig* centrar_waypoints = nullptr;
  TboolConfig* centrar_mapas = nullptr;
  TboolConfig* centrar_relieves = nullptr;
  // "TiempoReal": speed cameras drawn, and warned of.
  TboolConfig* show_radar_alert = nullptr;
  TboolConfig* play_radar_alert = nullptr;
  // "Mapa": the catalogue's map frames drawn and picked; "Directorios": the folder they are limited to.
  TboolConfig* pintar_recuadros_mapas = nullptr;
  TstringConfig* dir_mapas_marcos = nullptr;
};
QUORV_API void Bind_Document_Settings(TAjustesDocumento const* ajustes);

namespace ajustes_documento {
QUORV_API bool Multiples_WaypointFiles();
QUORV_API void Set_Multiples_WaypointFiles(bool valor);
QUORV_API float Velocidad();
QUORV_API float Espesor_m_Track_MovingMap();
QUORV_API int Espesor_Track_MovingMap();
QUORV_API bool Centrar_Tracks();
QUORV_API bool Centrar_Waypoints();
QUORV_API bool Centrar_Mapas();
QUORV_API bool Centrar_Relieves();
QUORV_API bool ShowRADAR_alert();
QUORV_API bool PlayRADAR_alert();
QUORV_API bool Pintar_RecuadrosMapas();
QUORV_API DString Dir_Mapas_Marcos();
}  // namespace ajustes_documento
