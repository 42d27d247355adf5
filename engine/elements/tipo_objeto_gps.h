#pragma once

#include <cstdint>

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
