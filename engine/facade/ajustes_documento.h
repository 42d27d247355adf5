#pragma once

// The settings the document and its collections read. The settings object binds them; until then,
// and after a binding to null, the engine's own copies with the defaults serve.

#include "engine/base/export.h"

class TboolConfig;
class TfloatConfig;
class TintConfig;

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
}  // namespace ajustes_documento
