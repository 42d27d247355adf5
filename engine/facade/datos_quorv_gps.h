#pragma once

#include <cstdint>

#include "engine/base/dstring.h"
#include "engine/base/export.h"
#include "engine/base/string_nom_fitx.h"
#include "engine/base/temps.h"
#include "engine/base/vectores.h"
#include "engine/elements/callback_message_box.h"
#include "engine/elements/campos.h"
#include "engine/elements/elemento_gps.h"
#include "engine/facade/control_flota.h"
#include "engine/facade/vec_balizas.h"
#include "engine/maps/cjto_charts.h"
#include "engine/maps/elevation/relieves.h"
#include "platform/wintypes.h"

class IDCcoord;
class TBaliza;
class TBalizas;
class TChartIndex;
class TCommGPS;
class TDatosGPSActual;
class TDatosMovilMovingMap;
class TEventoGPS;
class TGeoCode;
class TIndiceMapas;
class TMapa;
class TPointIG;
class TPuntoCoord;
class TRectCoord;
class TRelieve;
class TRuta;
class TTrackRutaBase;
class TVisor_QuorvGPSPocket;
class TVolGPS;

// The document: the engine's one container of loaded data. It owns the loaded maps, tracks, waypoint
// files, point-of-interest layers, routes and elevation models, the map catalogue and the fleet of
// moving objects; its collections are the top of the element tree. Those that keep a plain pointer to
// one of its elements ask `Is_Loaded` before using it. User-interface thread.
class QUORV_API TDatos_QuorvGPS {
 public:
  // The collections, the reliefs, the fleet and the catalogue take `padre` as parent (the viewer's
  // element part); the point-of-interest layers have none.
  explicit TDatos_QuorvGPS(TElementoGPS* padre = nullptr);
  TDatos_QuorvGPS(TDatos_QuorvGPS const&) = delete;
  TDatos_QuorvGPS& operator=(TDatos_QuorvGPS const&) = delete;
  virtual ~TDatos_QuorvGPS();

  // The engine's message box. Bit 30 of the flags answers 1 and shows nothing; otherwise the box is
  // logged and goes to the application's callback, or, without one, to the platform's box. The
  // answer is the button (2 cancel, 6 yes, 7 no ...).
  virtual int32_t MessageBox(char const* texto, char const* titulo, uint32_t flags, int32_t extra);
  // The view: the device document asks its viewer; this one has none.
  virtual void Update_View(int32_t a, int32_t b);
  virtual void Invalidate();
  virtual void Invalidate2();
  virtual double Get_View_Scale();
  virtual double GetEscalaMPix();
  // Whether the document still holds the element (or one of its parts). The pointer is compared only,
  // never read, so it may name an element already deleted.
  virtual bool Is_Loaded(TElementoGPS const* elemento);
  virtual void Reservado() {}

  // Reverse geocoding as the moving objects ask it: the street nearest to the position within the
  // search distance (metres), with the heading as a hint (radians, -1 none), into the geocode; the
  // seven-argument form with no flags, options nor scale. False when no street was found. Any thread.
  virtual bool Coords_a_Geocode(TPuntoCoord const& posicion, float distancia, TGeoCode& geocode, float rumbo);
  // The terrain altitude at the position from the loaded elevation models, or the default. Any thread:
  // off the user-interface thread, while a change of the maps or reliefs is being made, the default at
  // once (the caller may hold a moving object's lock, and the change's maker may wait for it).
  virtual float Get_Altitude(TPuntoCoord const& posicion, float defecto);

  // ---- Services on the loaded data (datos_quorv_gps_servicios.cpp) ----
  // The device transfers' starter; the engine's own unless a test puts another in its place.
  virtual TCommGPS& Comm_GPS();

  // Every point of the track (or waypoint of the route) takes the relief altitude there, -9999 where
  // no relief covers it; with `marca` the line is marked modified; its statistics are made again. The
  // message says whether any point got an altitude (the answer).
  bool Set_Track_Altitudes(TTrackRutaBase& linea, DString& mensaje, bool marca);
  // The waypoints a relief covers take its altitude; the others keep theirs. The file is marked
  // modified only when an altitude changed. Always true.
  bool Set_Waypoint_Altitudes(TBalizas& fichero);

  // A new route from the track's points (see Route_From_Track of the tracks), marked modified and
  // appended to the routes; null, and nothing added, for a track without points.
  TRuta* Route_From_Track(TVolGPS& track, int32_t modo_tramos, double objetivo);
  // The track's points become the route's: its calculated geometry when it has on-road data and no
  // road legs, else its waypoints and road legs, timed from now by the on-road speeds (10 m/s without
  // them). False, the track untouched, for a route without waypoints.
  bool Track_From_Route(TVolGPS& track, TRuta& ruta);

  // The device transfers; the transfer itself reports its errors.
  void Upload_Route(TRuta& ruta);
  // Several routes or tracks are sent only after a yes.
  void Upload_All_Routes();
  void Upload_All_Tracks();
  void Upload_User_Waypoints();
  // The device's name and serial number in a box; false when the device did not answer.
  bool Identify_GPS();

  // The seven-argument reverse geocode of the facade: position, radius, geocode, flags, options,
  // scale and heading, to the first drawn map containing the position that finds an address there. A
  // failure inside a map answers false. Any thread, as the short form.
  bool Coords_a_Geocode(TPuntoCoord const& posicion, float radio, TGeoCode& geocode, int32_t flags, uint16_t opciones,
                        float escala, float rumbo);
  // The address search. A query of kind 0 is answered with one copy of it at the current position
  // (answer 1); any other is searched in the maps around the current position, or the query's own
  // with flag 8. The count found, 0 or less for none; a failure inside gives 0 and its text in
  // `siguientes`. User-interface thread (it may open a country's map).
  int32_t Geocode_a_Coords(TGeoCode& consulta, VectorP<TGeoCode>& resultados, int32_t flags, int32_t limite,
                           DString& siguientes);
  // Bit 0: the routing map has an address index; bit 1: the catalogue lists a country.
  int32_t GetAdvGeocodingCaps();
  char16_t const* GetCountryKeyboard();
  char16_t const* GetCountryMapKeyboard();
  bool GetIdioma_IsRightToLeft();
  // The catalogue's country names and the index of "DefaultCountry" among them (by name or by the
  // routing map's display name of it), -1 when absent, the setting then emptied. False, the setting
  // left as it is, for an empty list.
  bool GetCountryList(Vector<DString>& nombres, int32_t& indice);

  // Gives a file element a new file name in its folder (a name, never a path; the old extension when
  // it has none) and saves it there; the old file goes once the save succeeded. Refused, nothing
  // changed, for an element that may not be renamed or is read-only, a name with a folder part or of
  // dots only, and a name another existing file has.
  bool Rename_Element_File(TElementoGPS& elemento, char const* nuevo);
  // Before a signed line is changed: whether it may be, the signature cancelled once the user agreed.
  bool Confirm_Cancel_Signature(TElementoGPS& elemento, bool forzado);

  // Stores the application window and makes the event target on it (the previous one is deleted).
  void Set_Window(HWND ventana);
  // Gives the collections their display names from the language tables (after they are loaded).
  void Set_Collection_Names();
  // The application's message box: kept here and handed to the element layer, so that element
  // operations ask through the same function.
  void Set_MessageBox_Callback(TFuncMessageBox funcion, void* usuario);
  // The function that opens a named file for the document (the viewer installs it) and its user
  // pointer; `Open_File` answers null without one.
  using TFuncAbreArchivo = TElementoGPS* (*)(void* usuario, char const* nombre);
  void Set_File_Opener(TFuncAbreArchivo funcion, void* usuario);
  TElementoGPS* Open_File(char const* nombre);

  // An empty element of a type with the parent: 0 track, 1 route, 2 waypoint, 3 waypoint file,
  // 6 relief, 7 polyline; null for any other type.
  static TElementoGPS* CreaElementoGPS(int32_t tipo, TElementoGPS* padre);

  // ---- Lookups (null, false or -1 when nothing matches) ----
  // The loaded track, or a moving object's own track.
  TVolGPS* Find_Track(TElementoGPS const* elemento);
  TRuta* Find_Route(TElementoGPS const* elemento);
  TElementoGPS* Find_Track_Or_Route(TElementoGPS const* elemento);
  // The moving object, or the one whose own track the element is.
  TDatosMovilMovingMap* Find_Mobile(TElementoGPS const* elemento);
  TBalizas* Find_Waypoint_File(TElementoGPS const* elemento);
  // The loaded map, else the first map that holds the element as one of its parts.
  TMapa* Find_Map(TElementoGPS const* elemento);
  // The waypoint while a waypoint file, a route or a track still holds it.
  TBaliza* Find_Held_Waypoint(TBaliza const* baliza);
  TRelieve* Find_DEM(TElementoGPS const* elemento);
  int32_t Find_DEM_Index_At(TPuntoCoord const& punto, int32_t& indice, bool incluye_ocultos);
  // The first map, track, waypoint file or route of that file name, compared without regard to case.
  TElementoGPS* Find_Element_By_File(char const* nombre);
  bool Nothing_Loaded();
  bool Has_Maps_Or_DEMs();
  // Every modified waypoint file, track, route and map, in that order.
  void Get_Modified_Elements(VectorP<TElementoGPS>& lista);
  // The first visible waypoint file, else the first; an empty one is made when none is loaded.
  TBalizas& Get_User_Waypoints();

  // ---- Adding and loading ----
  // A freshly read track, route or waypoint file joins its collection; any other type, or an element
  // of another class than its type promises, is refused.
  bool Add_Element(TElementoGPS* elemento);
  // False, and nothing added, when a file of that name is loaded.
  bool Add_Waypoint_File(TBalizas* fichero);
  TRuta* Find_Or_Load_Route(char const* nombre);

  // ---- Requests of other programs on the user waypoints (datos_api.cpp) ----
  // A numeric request (12 add, 13 delete, 16 move, 18 message box); other codes do nothing.
  void API_Request(int32_t codigo, char const* parametros);
  // A text command; its answer replaces `respuesta`.
  void API_Text_Command(char const* comando, DString& respuesta);
  // The waypoint of request 12 and text command "6", from degrees in WGS 84 into the current datum;
  // false, nothing added, for degrees out of range.
  bool API_Add_Waypoint(double longitud, double latitud, float altitud, char const* nombre, char const* descripcion,
                        char const* simbolo);
  TVolGPS* Get_Recording_Track(char const* nombre);
  // The relief of the file, read when not loaded yet: in the slow process unless the fleet is active,
  // the options hold "/nothread" or the caller asks for none; with `simple` through the element
  // loader. Null, and nothing added, when it cannot be read.
  TRelieve* Load_DEM(char const* nombre, int32_t tipo, bool simple, char const* opciones, bool sin_thread);
  // The document loads nothing for such files.
  TElementoGPS* Open_Other_File(char const* nombre);
  // The point-of-interest and speed-camera layers from the folders of the options (see
  // `TVecBalizasPOIs::Load_Layers`); the viewer's start thread calls it with its monitor.
  void Load_POI_Layers(TOpcionesCapasPOI const* opciones);

  // ---- Whole-document passes ----
  void Cambia_Datums_Todo(int32_t datum_desde, int32_t datum_hacia);
  // Grows the rectangle over the shown data; with `solo_configurados` only the groups the "Vistas"
  // settings name, falling back to every group when that leaves it empty.
  bool Incre_Extremos(TRectCoord& rect, bool solo_configurados);
  // Deletes the waypoint files, tracks and routes and removes the maps whose files are gone.
  void Remove_Vanished_Files();
  void Rescan_File_Managers();
  int32_t Memory_Use();
  bool Retorna_Val_Campo_Global(TEnumCampo campo, TValCampo& valor);

  // ---- Services for the map view (datos_quorv_gps_servicios.cpp). User-interface thread. ----
  // Pixel distances are the sum of the horizontal and vertical differences. A position the context
  // cannot put on the screen picks nothing (null, distance -1).
  // The waypoint under the touched pixel: of the first visible route, then of the first visible
  // waypoint file, whose nearest waypoint lies strictly closer than the pick radius; then a moving
  // object's home waypoint within 10 pixels. The distance is the smallest met, -1 when none.
  TElementoGPS* Pick_Waypoint(TPointIG const& pixel, TPuntoCoord const& posicion, IDCcoord& dc, double& distancia);
  // The route point or leg under the touched place: a waypoint of a visible route within the pick
  // radius (leg -1), else the nearest leg (point -1), a leg with road geometry under the place
  // counting as 0. The distance in pixels; null, -1 and indices -1 when nothing.
  TRuta* Pick_Route_Point(TPointIG const& pixel, TPuntoCoord const& posicion, IDCcoord& dc, double& distancia,
                          int32_t& indice_ruta, int32_t& indice_tramo, int32_t& indice_punto);
  // The catalogue map whose frame lies nearest the touched pixel, with "Pintar_RecuadrosMapas" and
  // among the entries inside "Dir_Mapas_Marcos" (any when empty): one whose border holds the place
  // (distance 0) ends the search; otherwise the nearest corner (its pixel distance plus one) or side.
  // Null, index -1 and distance -1 when none.
  TChartIndex* Pick_Catalogue_Map(TPointIG const& pixel, TPuntoCoord const& posicion, double& distancia,
                                  int32_t& indice_mapa, IDCcoord& dc);
  // The frames of those catalogue entries, when the view has a projection.
  void Paint_Catalogue_Frames(IDCcoord& dc);
  // The drawing helpers of the map view: the elevation grids (with "Pintar_Grid_Todo__DEM", the
  // last relief first) and every route.
  void Paint_DEM_Grids(IDCcoord& dc, int32_t flag);
  void Paint_Routes(IDCcoord& dc);
  // The alarm waypoint at the position: the point-of-interest layers first when "PlayRADAR_alert"
  // holds and the current routing mode is for vehicle type 2, then the waypoint files. The
  // distance is -1 when none.
  virtual TBaliza* Find_Proximity_Waypoint(TPuntoCoord const& posicion, float rumbo, int32_t no_usado, double& distancia);

  // ---- Track replay ----
  // Seconds of the replayed track per second: 0 paused, negative rewinding.
  virtual float Replay_Rate();
  // The replayed moment; unset before a replay starts.
  virtual TTempsUTC Replay_Clock();
  // The route detailing thread is working on a route (none is without a viewer).
  virtual bool Detailing_Busy() { return false; }
  // One step of the moving-map timer for a replay object: the clock advances by the elapsed time at
  // the replay rate and the object's track gives the fix at that moment, handed to the virtual port
  // as a GGA sentence when port entry 0 is that port, else to the caller (`listo`, `cambiado`). The
  // replayed track starts again at its end. False when paused, when the object replays nothing (the
  // replay stops and no object is current) or at a replayed route's end.
  bool Replay_Step(TDatosMovilMovingMap* movil, uint32_t ms, bool& cambiado, TDatosGPSActual& fix, bool& listo);
  // Prepares the replay of the replayed track: with `todos` every loaded track gets a replay object
  // (the replayed track's selected, made current and answered); otherwise only the replayed track
  // goes on the replay slot. Null without a replayed track.
  TDatosMovilMovingMap* Start_Replay(bool todos);

  // ---- Position sources, as the viewer switches them ----
  // Without a source of the kind: a remembered start first waits for a valid fix on the kind's port
  // entry (unless `sin_espera_fix`), then the kind's reader starts (with kind -1, when not remembered,
  // none starts and no mobile stays current). With one already, or when the wait failed, the kind's
  // mobiles are stopped instead, with `parar_flota`. `a` is the viewer's argument for the start, which
  // the fleet's start does not use.
  void Start_Or_Stop_Source(int32_t a, bool recordar, bool parar_flota, bool sin_espera_fix, int32_t kind);
  // The viewer's end of the moving map: the kind's mobiles stopped (-1 every kind).
  void Cancel_Moving_Map(bool parar_flota, int32_t kind);

  // ---- Members, in order ----
  TCjtoCharts maps;
  TVecVuelos tracks;
  TVecBalizas balizas;
  TVecBalizasPOIs pois;
  TVecRutas rutas;
  // Owned; null until Set_Window.
  TEventoGPS* evento = nullptr;
  TRelieves relieves;
  TControlFlota flota;
  // Owned.
  TIndiceMapas* indice;
  TTempsUTC reloj_replay;
  uint8_t replay_pausa = 0;
  uint8_t replay_rebobina = 0;
  uint8_t replay_avance_rapido = 0;
  // Not owned.
  TVolGPS* track_replay = nullptr;
  float divisor_tiempo_replay = 1.0f;
  // Pixels of the pick tests.
  int32_t radio_pick = 10;
  // Not owned: the viewer writes and clears it.
  TElementoGPS* seleccionado = nullptr;
  TFuncMessageBox funcion_message_box = nullptr;
  void* usuario_message_box = nullptr;
  HWND hWnd = nullptr;
  TFuncAbreArchivo funcion_abre_archivo = nullptr;
  void* usuario_abre_archivo = nullptr;

  // ---- Playback and the route workers (the viewer's destinations and playback) ----
  // Playing forward at normal speed: a flag of the playback state only (the rate is the plain one);
  // the rewinding byte above stays the rewinding one.
  uint8_t replay_adelante = 0;
  // The route a simulation plays (not owned; let go with the route); its end stops the replay.
  TRuta* ruta_simulada = nullptr;

  // ---- The map list's place (the device's map-list commands) ----
  // Where the list of the map set gathers the catalogue's maps: the view centre while only the maps
  // of the view are shown, unset for everywhere.
  TPuntoCoord posicion_filtro_mapas;

 private:
  // Lets go of an element the document is about to delete: no moving object keeps it, nor the selection.
  void Suelta(TElementoGPS* elemento);
  // The first route of an exchange file, read apart; null, with the reason shown, when it has none.
  TRuta* Lee_Ruta_Intercambio(TStringNomFitx const& fichero);
};

// The document of the device build: it knows the viewer that shows it.
class QUORV_API TDatos_QuorvGPS_Pocket : public TDatos_QuorvGPS {
 public:
  explicit TDatos_QuorvGPS_Pocket(TElementoGPS* padre = nullptr) : TDatos_QuorvGPS(padre) {}
  // Stops every position source first, so that no reader posts to a target being deleted.
  ~TDatos_QuorvGPS_Pocket() override;

  // The view through the viewer; without one, as the base.
  // The viewer's view refresh; `a` asks for the view to be fitted to the data.
  void Update_View(int32_t a, int32_t b) override;
  void Invalidate() override;
  void Invalidate2() override;
  double Get_View_Scale() override;
  // Metres per pixel of the view: the inverse of the zoom factor times the primary map's pixels per
  // metre, that product itself when it is 1e-5 or less; 0 while the view has nothing to show.
  double GetEscalaMPix() override;
  // The viewer's detailing thread.
  bool Detailing_Busy() override;

  // Not owned; set by the facade once the viewer has bound the document.
  TVisor_QuorvGPSPocket* visor = nullptr;
};
