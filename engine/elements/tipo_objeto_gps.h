#pragma once

#include <cstdint>

#include "engine/base/export.h"

class DString;
class TElementoGPS;
class TStringNomFitx;

// The type code of an element, fixed by its constructor. The element keeps it in one byte, where the
// generic code -1 reads as 255; every comparison goes through `TElementoGPS::Tipo_Obj`, which gives -1
// back. Interfaces carry it as a 32-bit value.
enum TTipoObjetoGPS : int32_t {
  TipoObj_Generico = -1,           // belongs to no collection: attached files, geocodes, managers
  TipoObj_Track = 0,               // TVolGPS
  TipoObj_Ruta = 1,                // TRuta
  TipoObj_Baliza = 2,              // TBaliza, a waypoint
  TipoObj_Balizas = 3,             // TBalizas, a waypoint file
  TipoObj_Relieve = 6,             // a shaded elevation map
  TipoObj_Polilinea = 7,           // TPolilineaCoords
  TipoObj_Mapa = 8,                // TChartBase, TMapa
  TipoObj_Zonas = 10,              // zone file
  TipoObj_Movil = 12,              // own GPS, fleet vehicle or replayed track
  TipoObj_Polar = 13,              // glide polar
  TipoObj_Capa = 18,               // overlay layer
  TipoObj_Perfil = 19,             // profile or job file
  TipoObj_MapaVectorial = 20,      // TMapaVectorialFast
  TipoObj_Dem = 23,                // elevation grid
  TipoObj_Visor = 24,              // the viewer's document part
  TipoObj_CjtoCharts = 25,         // set of loaded maps
  TipoObj_VecVuelos = 26,          // collection of tracks
  TipoObj_VecBalizas = 27,         // collection of waypoint files
  TipoObj_VecRutas = 28,           // collection of routes
  TipoObj_Relieves = 29,           // set of reliefs
  TipoObj_ControlFlota = 30,       // fleet control
  TipoObj_Capas = 31,              // set of overlay layers
  TipoObj_PuntoTrack = 33,         // owner type of run-time track-point fields
  TipoObj_Grupo = 35,              // group file
  TipoObj_Foto = 36,               // photo
  TipoObj_Video = 37,              // video
  TipoObj_Modelo3D = 45,           // 3D model
  TipoObj_Red = 46,                // road network file
  TipoObj_Contenedor = 48,         // TContenedor, an attachment list
  TipoObj_Intercambio = 49,        // GPX, KML or KMZ file holding waypoints, routes and tracks
  TipoObj_SubCampos = 52,          // sub-field element of the options tree
  TipoObj_ManagerFiles = 53,       // file manager
  TipoObj_ManagerTiles = 54,       // tile list manager
  TipoObj_CoordsManager = 56,      // coordinates manager
  TipoObj_ContenedorManager = 57,  // attachment manager
};

// The element type to create for a file, from its extension alone (without case); a loaded map
// plug-in's declared file types count as well. -1 when no rule matches.
QUORV_API TTipoObjetoGPS Element_Type_From_Extension(TStringNomFitx const& fitx);
// The file-dialog kind offered when the element is saved under a new name; -1 when none. The
// application maps kinds to lists of file types.
QUORV_API int32_t Save_Dialog_Kind(TElementoGPS const& elemento);
// The default title of that dialog; other types leave the text as it is.
QUORV_API void Save_Dialog_Title(TElementoGPS const& elemento, DString& titulo);
// The file-dialog kind for choosing the file of a field.
QUORV_API int32_t Open_Dialog_Kind(int32_t campo);
