/*
 * Holds one linked entry for each setting the document reads, and lets the settings object attach
 * its own variables to them. The readers in `ajustes_documento` go through the entries, so they
 * need not know whether a variable is bound. All of it shares one set of entries, built on first
 * use, which is why reading before any binding works.
 */
#include "engine/facade/ajustes_documento.h"

#include "engine/base/var_config.h"
#include "engine/elements/ajuste_vinculado.h"

namespace {

// Each entry names its section, its key and, last, its default. The two line widths are separate
// settings: metres as a float, pixels as an integer under a key with a double underscore.
struct Ajustes {
  TAjusteVinculado<TboolConfig> multiples{true, "Balizas", "Multiples_WaypointFiles", nullptr, true};
  TAjusteVinculado<TfloatConfig> velocidad{true, "Play", "Velocidad", nullptr, 1.0f};
  TAjusteVinculado<TfloatConfig> espesor_m{true, "TiempoReal", "Espesor_m_Track_MovingMap", nullptr, 2.0f};
  TAjusteVinculado<TintConfig> espesor_px{true, "TiempoReal", "Espesor__Track_Movingmap", nullptr, 3};
  TAjusteVinculado<TboolConfig> centrar_tracks{true, "Vistas", "Centrar_Tracks", nullptr, true};
  TAjusteVinculado<TboolConfig> centrar_waypoints{true, "Vistas", "Centrar_Waypoints", nullptr, true};
  TAjusteVinculado<TboolConfig> centrar_mapas{true, "Vistas", "Centrar_Mapas", nullptr, true};
  // Of the four groups the view can be fitted to, only reliefs are left out by default.
  TAjusteVinculado<TboolConfig> centrar_relieves{true, "Vistas", "Centrar_Relieves", nullptr, false};
  TAjusteVinculado<TboolConfig> show_radar{true, "TiempoReal", "ShowRADAR_alert", nullptr, true};
  TAjusteVinculado<TboolConfig> play_radar{true, "TiempoReal", "PlayRADAR_alert", nullptr, true};
  TAjusteVinculado<TboolConfig> recuadros{true, "Mapa", "Pintar_RecuadrosMapas", nullptr, true};
  TAjusteVinculado<TstringConfig> dir_marcos{true, "Directorios", "Dir_Mapas_Marcos", nullptr, ""};
};

// A local static is built at the first call, so code running during the start of the program does
// not depend on the order in which files are initialised. The language lets only one thread build
// it.
Ajustes& A() {
  static Ajustes ajustes;
  return ajustes;
}

}  // namespace

// Replaces all twelve bindings at once, and a null member unbinds its entry just as a null
// structure unbinds them all. Passing a structure with only `velocidad` set therefore drops the
// other eleven earlier bindings. The structure itself is read only during the call.
void Bind_Document_Settings(TAjustesDocumento const* a) {
  A().multiples.Vincula(a != nullptr ? a->multiples_waypoint_files : nullptr);
  A().velocidad.Vincula(a != nullptr ? a->velocidad : nullptr);
  A().espesor_m.Vincula(a != nullptr ? a->espesor_m_track_movingmap : nullptr);
  A().espesor_px.Vincula(a != nullptr ? a->espesor_track_movingmap : nullptr);
  A().centrar_tracks.Vincula(a != nullptr ? a->centrar_tracks : nullptr);
  A().centrar_waypoints.Vincula(a != nullptr ? a->centrar_waypoints : nullptr);
  A().centrar_mapas.Vincula(a != nullptr ? a->centrar_mapas : nullptr);
  A().centrar_relieves.Vincula(a != nullptr ? a->centrar_relieves : nullptr);
  A().show_radar.Vincula(a != nullptr ? a->show_radar_alert : nullptr);
  A().play_radar.Vincula(a != nullptr ? a->play_radar_alert : nullptr);
  A().recuadros.Vincula(a != nullptr ? a->pintar_recuadros_mapas : nullptr);
  A().dir_marcos.Vincula(a != nullptr ? a->dir_mapas_marcos : nullptr);
}

namespace ajustes_documento {
bool Multiples_WaypointFiles() { return A().multiples.Valor<bool>(); }
// The one setting that can be changed from here; it goes through the same entry the reader above
// uses.
void Set_Multiples_WaypointFiles(bool valor) { A().multiples.Asigna(valor); }
float Velocidad() { return A().velocidad.Valor<float>(); }
float Espesor_m_Track_MovingMap() { return A().espesor_m.Valor<float>(); }
int Espesor_Track_MovingMap() { return A().espesor_px.Valor<int>(); }
bool Centrar_Tracks() { return A().centrar_tracks.Valor<bool>(); }
bool Centrar_Waypoints() { return A().centrar_waypoints.Valor<bool>(); }
bool Centrar_Mapas() { return A().centrar_mapas.Valor<bool>(); }
bool Centrar_Relieves() { return A().centrar_relieves.Valor<bool>(); }
bool ShowRADAR_alert() { return A().show_radar.Valor<bool>(); }
bool PlayRADAR_alert() { return A().play_radar.Valor<bool>(); }
bool Pintar_RecuadrosMapas() { return A().recuadros.Valor<bool>(); }
DString Dir_Mapas_Marcos() { return A().dir_marcos.Texto(); }
}  // namespace ajustes_documento
