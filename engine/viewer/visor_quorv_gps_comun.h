#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/base/dstring.h"
#include "engine/base/export.h"
#include "engine/base/string_nom_fitx.h"
#include "engine/base/vectores.h"
#include "engine/elements/campos.h"
#include "engine/facade/open_file_name_quorv.h"
#include "engine/geo/punto_coord.h"
#include "engine/graphics/rect_ig.h"
#include "engine/maps/elevation/color_variable_params.h"
#include "engine/navigation/route_request.h"
#include "engine/tracks/vol_gps.h"
#include "engine/vectormaps/geo_code.h"
#include "engine/viewer/alt_server.h"
#include "engine/viewer/map_cursor.h"
#include "engine/viewer/transicionador_3d.h"
#include "platform/wintypes.h"

class IDC_QuorvGPS;
class TCjtoCharts;
class TContenedor;
class TDatos_QuorvGPS;
class TBaliza;
class TBalizas;
class TDatosGPSActual;
class TProtocolo;
class TDatosMovilMovingMap;
class TElementoGPS;
class TMapa;
class TRuta;
class TMonitorProc;
class TSessionProfile;
class TSkyPainter;
class TTrackRutaBase;
class TMonitorProc;
class TThreadDetallado;
class TThreadRouting;
class TVectorComandas;
struct TRouteRequest;

// The part of the map viewer shared by every build: the drawing context it paints through and the
// application callbacks that any build's pages use. Each callback is a function with the user pointer
// as its first argument; an absent one (null) is never called. The viewer is also the altitude service
// of the elements it shows; without an elevation model it knows no ground.
class QUORV_API TVisor_QuorvGPS_Comun : public TAltServer {
 public:
  using TCallbackInputText = int32_t (*)(void* usuario, char const* titulo, char const* texto,
                                         char const* defecto, int32_t flags);
  using TCallbackVoid = void (*)(void* usuario);
  using TCallbackClosePage = void (*)(void* usuario, int32_t pagina);

  // An entry of the stack of prompts and statistics dialogs still to show (last in, first out).
  struct TElemPilaDlgStats {
    int32_t tipo = 0;
    // Not owned; may be null.
    TElementoGPS* elemento = nullptr;
    DString texto;
  };

  // The interaction state of the map window (0: none).
  static constexpr int32_t kEstadoNinguno = 0;
  // A selected element is being edited.
  static constexpr int32_t kEstadoEditando = 23;
  static constexpr int32_t kPosicionMovilSinFijar = -1000;

  // The drawing context is not owned. Reads the field colouring's field now.
  explicit TVisor_QuorvGPS_Comun(IDC_QuorvGPS* idc);
  TVisor_QuorvGPS_Comun(TVisor_QuorvGPS_Comun const&) = delete;
  TVisor_QuorvGPS_Comun& operator=(TVisor_QuorvGPS_Comun const&) = delete;
  ~TVisor_QuorvGPS_Comun() override;

  // ---- Altitude service: the first elevation model of the document (visor_terreno.cpp) ----
  bool Render_Terrain_Image(TDibIG& rejilla, TMatriz4 const& modelo, int32_t ancho, int32_t alto, int32_t nivel,
                            uint32_t& refresco, float& sombreado) override;
  bool Has_Elevation() override;
  bool Fill_Terrain_Block(int32_t n, uint8_t const* puntos, int16_t* alturas, TMatriz4 const& transformacion,
                          uint32_t& reintento) override;
  int32_t Get_Altitude(TPuntoCoord const& punto, int32_t& altitud) override;
  bool Get_Altitude_At_Pixel(vector3D* puntos, int32_t n) override;
  bool Screen_To_Ground(TPointIG const& pixel, TPuntoCoord& posicion) override;

  // ---- The viewer's operations, in slot order ----
  virtual void Reserved_7() {}
  // The state of a command's menu item, tool-bar button or key (`parametro`: the item's text, may be
  // null): kind 0 plain, 1 switch, 2 one option of a group; ticked (any non-zero value is on);
  // shown; usable. Ids without a rule answer a plain, usable command. Reads only, but for the
  // selection, which is dropped (at most every 100 ms) once the element no longer belongs here.
  virtual void Get_Command_State(int32_t id, int32_t& tipo, int32_t& marcado, bool& visible, bool& habilitado,
                                 char const* parametro);
  // The command executor: runs a command of the catalogue with the element it refers to (may be
  // null), the parameter text of its menu item or key (may be null) and the milliseconds since the
  // previous repetition (0 for a single press). True when the id is known here; false lets the caller
  // try its own handling; most known ids answer true even when nothing could be done.
  virtual bool Execute_Command(int32_t id, TElementoGPS* elemento, char const* parametro, int32_t milisegundos);
  // The context menu of a long press on the map or on an element (null: the map): emptied, then the
  // general entries unless flag 2 asks for the element's own only, then the element's own entries.
  // Nothing while the view has nothing to show and flag 2 is clear. The element's answer.
  virtual bool Get_Popup_Menu(TVectorComandas& menu, EFlagsContextMenuElemGPS flags, TElementoGPS* elemento);
  virtual bool Reserved_13() { return false; }
  // Removes the element from the loaded data, after everything that refers to it let it go, and
  // deletes it; false for an element the document does not hold (visor_guardar.cpp).
  virtual bool Delete_Element(TElementoGPS* elemento);
  // Whether the element belongs to the viewer or to its document.
  virtual bool Owns_Element(TElementoGPS const* elemento) = 0;
  virtual void On_GPS_Error(char const* texto) { (void)texto; }
  virtual void On_GPS_Disconnected() {}
  // Shows a photo; false with the reason in `error`.
  virtual bool Show_Photo(TStringNomFitx const& fichero, DString& error) {
    (void)fichero;
    (void)error;
    return false;
  }
  virtual void Close_Photo() {}
  // Pushes a save prompt for every modified element of the document and runs the first; answers 0.
  virtual int32_t Save_Modified_Elements();
  // The element's properties page; true when the application showed it.
  virtual bool Show_Properties(TElementoGPS* elemento, int32_t pagina) {
    (void)elemento;
    (void)pagina;
    return false;
  }
  virtual bool Query_22(bool& salida) {
    salida = false;
    return false;
  }
  virtual void Reserved_23() {}
  virtual bool Reserved_24() { return false; }
  // Switches continuous redraw (CPU 100 mode) on for the animations; the device viewer keeps the mode.
  virtual bool Start_CPU100_Mode() { return false; }
  virtual void Set_MovingMap(int32_t modo) { (void)modo; }
  virtual bool Reserved_27() { return false; }
  // A click on a data field of the panels; true when the viewer handled it.
  virtual bool On_Field_Click(TEnumCampo campo) {
    (void)campo;
    return false;
  }
  // 0 a 3D transition runs, 1 playing, 2 paused, 3 no playback, 4 forward, 5 fast.
  virtual int32_t Get_MovingMap_State();
  // A simulation plays a loaded route.
  virtual bool Query_30();
  // Shows a document with the desktop's program for it. Nothing that could run is handed over: a
  // missing file, a folder, an executable file or a program or script name is refused (false, logged).
  // The answer is whether the opener started; the parameters are not passed on.
  virtual bool Shell_Open(TStringNomFitx const& fichero, char const* parametros);
  // Asked by the moving-map code before it adds a position.
  virtual bool Reserved_32() { return true; }
  // In editing, deletes the selected point of the edited element (nothing without one).
  virtual void Delete_Selected_Point();
  virtual void Show_Waypoint_List() {}
  virtual void Show_Route_List() {}
  virtual void Show_Track_List() {}
  virtual bool Query_37() { return false; }
  // The position message of the real-time readers (wParam 4: a new fix, 1: a failed source with its
  // error record, a TErrorTiempoReal that this call then owns). Answers 0.
  virtual LRESULT MsgTiempoReal(WPARAM w_param, LPARAM l_param);
  virtual void Restart_MovingMap() {}
  // Called when the viewer switches its view projection.
  virtual void Reserved_40() {}
  // Continuous redraw (CPU 100 mode) is on.
  virtual bool Is_CPU100_Mode() = 0;
  // The parent window of the viewer's dialogs.
  virtual HWND Get_Parent_Window() = 0;
  // The object under a screen point: `id` comes in holding the caller's previous sub-object and goes
  // out with the new one; `excluir` leaves waypoints, mobiles and route points out. Null for none.
  // The common viewer picks nothing: it only forgets the focused object's point.
  virtual TElementoGPS* Pick_At_Point(TPointIG const& punto, int64_t& id, bool excluir);
  virtual void Reserved_44() {}
  // Called before some element commands.
  virtual void Reserved_45() {}
  virtual void Reserved_46() {}
  // Stops the detailing thread, then cancels a running recalculation.
  virtual void Stop_Threads();
  virtual void Reserved_48() {}
  virtual void Reserved_49() {}
  // The data of the element (null: of the document) changed.
  virtual void Notify_Data_Modified(TElementoGPS* elemento) { (void)elemento; }
  // The application brings its menu ticks up to date.
  virtual void Update_Checks() = 0;
  // Draws one frame into the viewer's own context; `para_aplicacion`: the frame is drawn for the
  // application's buffer while the user interacts. The device viewer draws; the common viewer has no
  // context of its own to draw into.
  virtual void Paint(bool para_aplicacion) { (void)para_aplicacion; }
  // Whether the program's window is in front.
  virtual bool Is_Active_Window() { return true; }
  // Called with two arguments when the view projection is switched.
  virtual void Reserved_54(int32_t a, int32_t b) {
    (void)a;
    (void)b;
  }
  virtual void Reserved_55() {}
  virtual bool Has_State() { return false; }
  virtual bool Slot_57() { return false; }
  virtual bool Reserved_58() { return true; }

  // ---- Files ----
  // Opens one file by name and hands it to the loader of its kind (visor_abrir.cpp): `interactivo`
  // when the user asked for it (a failure is then told), the monitor of the caller's slow process
  // (null: the loaders run their own) and the option text (null: none). The element that came out,
  // null when none; programs and libraries are never started nor loaded.
  virtual TElementoGPS* Abre_Archivo(DString const& nombre, bool interactivo, TMonitorProc* monitor,
                                     char const* opciones);
  // The save prompts for the elements, one after the other; the list does not own them.
  virtual void Push_Save_Prompts(VectorP<TElementoGPS>& elementos);

  // ---- Questions to the application ----
  // Asks for a text with the input-text callback: the pending request (kind, and kind's texts) is
  // set before the callback runs, so that an answer given at once finds it. Without the callback
  // false, and the pending request stays as it was.
  bool Ask_Input_Text(char const* pregunta, char const* titulo, DString const& defecto, int32_t tipo_pendiente,
                      int32_t modo);

  // ---- The view ----
  // Nothing to show: the view has no projection, or no map is loaded while the fleet is not live.
  bool Is_View_Empty();
  // The view's scale over the primary map's own (1.0: the map at its own scale); 0 while the view has
  // nothing to show.
  double Get_View_Scale();

  // ---- Route recalculation ----
  // Told by the recalculation thread when a recalculation failed: logs "Error Routing: " and the
  // request's error text. Any thread.
  virtual void Log_Recalculation_Failure(TRouteRequest const& peticion);

  // ---- Destinations and navigation restart (visor_destinos.cpp) ----
  // One road calculation as the slow process runs it: the viewer, the request and copies of both
  // ends. The worker reads only this record; the user-interface thread reads it back after the end.
  struct TLlamadaRuta {
    TVisor_QuorvGPS_Comun* visor = nullptr;
    TRouteRequest peticion;
    TGeoCode inicio;
    TGeoCode destino;
  };
  // Manoeuvre codes of a destination: an intermediate waypoint of a route, a point of a track.
  static constexpr int32_t kCodigoIntermedio = 1700;
  static constexpr int32_t kCodigoPuntoTrack = 802;
  static constexpr int32_t kPendienteSimulacion = 22;

  // Navigation to the waypoint (or the geocode's place, when given): a waypoint of a loaded line is
  // followed on it unless `mantiene_ruta`; off road it is headed for; on road a road route is
  // computed to it. True when navigation started.
  bool Moving_Map_Goto_Waypoint(TBaliza* baliza, TGeoCode* geocode, bool mantiene_ruta, int32_t codigo);
  // Navigation to a found place, counted as a journey; true.
  bool Moving_Map_Goto_Geocode(TGeoCode const& geocode);
  bool Moving_Map_Goto_Position(TPuntoCoord const& posicion, char const* nombre);
  // Follows the line from its point `indice` (0 when the line has no such point).
  void Follow_Route_From(TTrackRutaBase* linea, int32_t indice, bool calcula_hasta_punto);
  void RecalculaRutaRouting();
  // A road route between the two places for the simulator: shown (pending 22) or simulated at once.
  // The route, or null.
  TRuta* Simulate(TGeoCode& inicio, TGeoCode& destino, bool muestra, bool mantiene_rumbo, bool nombra);
  // Fills the route with a road route between the places; on success both take the snapped ends.
  bool Calculate_Road_Route(TGeoCode& inicio, TGeoCode& destino, TRuta& ruta, int32_t tramos, int32_t codigo,
                            int32_t& indice_trabajo);
  // The calculation as a slow process; a failure is shown and logged.
  bool Run_Route_Job(TLlamadaRuta& llamada);
  void Goto_Off_Road(TBaliza* baliza, TGeoCode const* geocode);
  // Every navigation stopped, a running recalculation cancelled and the computed routes closed; a
  // route being filled (`conserva`) stays.
  void Stop_Routing(TRuta const* conserva = nullptr);
  bool ReCalcula_Coord_Geocode(TGeoCode& geocode);
  bool Get_Home_Geocode(TGeoCode& geocode);
  bool GetLastSimulateGeocodes(TGeoCode& inicio, TGeoCode& fin);
  // Navigation again after a change of routing mode or profile.
  void Restart_Navigation();
  // The address search a place without position goes through (one result wanted); the count found.
  virtual int32_t Busca_Direccion(TGeoCode& consulta, VectorP<TGeoCode>& resultados);
  // The routes the last Stop_Routing closed (compared only, never read).
  std::vector<TElementoGPS const*> rutas_cerradas;

  // ---- Track playback (visor_reproduccion.cpp) ----
  bool Start_Playback();
  void Begin_Playback_State();
  void Stop_Playback();
  void Pause_Playback();
  // 714 and 715.
  void Play_Normal_Speed();
  void Play_Fast();
  void Play_Track_From_Point(TVolGPS* track, int32_t punto);
  void Play_Track(TVolGPS* track);
  void Follow_Element_Route(TElementoGPS* elemento);
  void Simulate_Along(TTrackRutaBase* linea);


  // ---- Moving map and position input (visor_moving_map.cpp) ----
  // Frees the error record of a position message that was still queued when its window went.
  static void Release_Queued_Position_Message(uint32_t mensaje, WPARAM w_param, LPARAM l_param);
  // A standing receiver on battery is switched off after this long.
  static constexpr double kParadaGPSSegundos = 180.0;
  // The battery state is asked again after this long.
  static constexpr uint32_t kCacheBateriaMs = 2000;
  // Legs detailed ahead of the object: the pass goes this far, and starts once fewer remain.
  static constexpr int32_t kTramosDetalleObjetivo = 10;
  static constexpr int32_t kTramosDetalleMinimo = 5;
  static constexpr uint32_t kDetalleLentoMs = 2000;

  // One NMEA sentence handed over by another program: applied to the handed-over record and, with a
  // valid fix, added to its mobile. Sentences that do not parse, fail their checksum or are cut short
  // are dropped without a message.
  void LeeNuevoPunto_NMEA(char const* sentencia);
  // Adds the fix to the mobile and, with `paso`, runs the moving-map step; then the recalculation
  // work. Answers what the mobile's add answered when `paso` is set, else false. A null mobile only
  // stamps the fleet's time of the last position.
  bool Nuevo_Punto_Moving_Map(TDatosMovilMovingMap* movil, bool estado_valido, TDatosGPSActual const& fix, bool paso);
  // The per-fix work for the fleet's current mobile (others return at once): map change, proximity
  // alarm and recalculation run once per fix.
  void Moving_Map_Step(TDatosMovilMovingMap* movil);
  // Opens the catalogue map for the position ("CambioMapa_MovingMap").
  void Auto_Change_Map(TPuntoCoord const& posicion, TDatosMovilMovingMap* movil);
  // Off-route recalculation, the adoption of its result, the detailing of the legs ahead and the
  // virtual route of on-road mode.
  void Update_Route_Recalculation(TDatosMovilMovingMap* movil);
  // The target-reached step of a followed route or track: true when it handled the mobile (nothing
  // more is done for this fix). The going-to operations fill it; until then nothing is reached.
  virtual bool Advance_Reached_Target(TDatosMovilMovingMap* movil);
  // Starts a simulation running along a route again on the recalculated route.
  virtual void Restart_Route_Simulation(TRuta* ruta);
  // Drops the current mobile's go-to waypoint when neither the mobile nor the viewer holds it.
  void Check_Goto_Waypoint();
  // The automatic stop of a receiver standing still on battery (mobile 0 only).
  void Check_GPS_Stop(int32_t indice);
  // Drops a live-tracking sender that failed, and tells why.
  void Check_Live_Tracking_Sender();
  // The battery state, asked at most every kCacheBateriaMs; false when it cannot be read.
  virtual bool Battery_State(bool& red);
  // The recalculation thread, made on first need.
  TThreadRouting* Routing_Thread();
  // The detailing thread, made on first need.
  TThreadDetallado* Detailing_Thread();
  void Stop_Thread_Detallado();
  // Asks the view to repaint (at once, or only invalidating), raising the full-redraw mark first
  // when every repaint should redraw.
  void Repaint_View(bool inmediato);

  // ---- Camera following, automatic zoom and map choice (visor_camara.cpp) ----
  // Centre modes of "CenterMode_MovingMap".
  static constexpr int32_t kCentradoNinguno = 0;
  static constexpr int32_t kCentradoZona = 1;
  static constexpr int32_t kCentradoAncla = 2;
  static constexpr int32_t kCentradoSiempre = 3;
  // Places the view on the fleet's current mobile before a frame is drawn: the mobile drives the view.
  // The painting calls it only while there is a current mobile and the 3D transitioner does not drive.
  void Place_View_On_Mobile();
  // Places the camera for the element that drives the view; whether it was placed.
  bool Recenter_CamaraExaclava();
  // The view scale for the speed (metres per second) in on-road mode; -1.0 when there is none.
  float Auto_Zoom_Factor(float velocidad, IDC_QuorvGPS& contexto);
  // The element drives the camera: at once, or (animated, when the last paint was quick) by a flight
  // of `duracion` ms (-1: the flight's own).
  void Set_View_Driver(TElementoGPS* elemento, bool animar, int32_t duracion = -1);
  // Chooses a catalogue map for the point and opens it (modes 1 to 4: the most detailed, the nearest
  // to the view's scale, above the primary map's, below it); the name opened in `nombre`. True when
  // a map was opened or brought to the front.
  bool Open_Catalogue_Map_At(TPuntoCoord const& punto, float escala, bool conservar, TStringNomFitx& nombre,
                             int32_t modo, TElementoGPS* elemento);
  // Shows the primary map at `factor` times its own scale.
  void Zoom_To_Map_Scale(double factor);

  // ---- Proximity alarms (visor_terreno.cpp) ----
  // The proximity alarm of the display position.
  virtual void Check_Near_Alarm(TPuntoCoord const& posicion, TDatosMovilMovingMap* movil);

  // ---- Animation and terrain (visor_animacion.cpp) ----
  // Fits the 3D view's height range to the terrain under it, after the view matrices were updated.
  void Adjust_3D_Height_Range();
  // The radar and point-of-interest warning step of a frame: the next points ahead along the
  // followed route.
  void Update_Route_Points_Ahead();
  // Advances every running animation by the elapsed milliseconds; whether anything is still moving.
  // `repintar_ya` is set when the frame should be drawn at once. A test viewer may replace it.
  virtual bool Animation_Step(uint32_t milisegundos, bool& repintar_ya);
  // ---- Opening files (visor_abrir.cpp) ----
  // Margin of the view fitted after an opening (metres).
  static constexpr double kMargenApertura = 100.0;
  // Opens every file (empty names skipped): one with Abre_Archivo, more as one slow process. With
  // `ajustar` the view ends on what opened. False for an empty list, and when the run failed.
  bool Abre_Archivos(Vector<TStringNomFitx> const& ficheros, TPuntoCoord const* referencia, bool ajustar);
  // Loads a job file: exchange files are imported; otherwise, with `preguntar_cerrar`, only after
  // Close_All answered true; the profile's files open and its view comes back. False when nothing
  // was loaded (with `informar` the reason is shown).
  virtual bool Load_Job(TStringNomFitx const& fichero, bool informar, TMonitorProc* monitor, bool preguntar_cerrar);
  // Opens the profile's files (tracks, reliefs, routes, maps, waypoint files), then restores its view.
  bool Apply_Job(TSessionProfile& perfil);
  void Open_Job_Dialog();
  void Open_Files_Dialog();
  // Entry n (from 1) of the recent files, which then moves to the top.
  TElementoGPS* Open_Recent(int32_t n);
  // The element's file as a raster map, interactive and threaded; added to the recent files.
  TElementoGPS* Open_Element_Map(TElementoGPS* elemento);
  // The loaders by kind. Open_Map's mode: 2 interactive, 1 not. Each shows its own failure.
  virtual TElementoGPS* Open_Map(TStringNomFitx const& nombre, int32_t modo, bool en_thread, TMonitorProc* monitor,
                                 char const* opciones);
  virtual TElementoGPS* Open_Waypoint_File(TStringNomFitx const& nombre, bool interactivo);
  // The document's route loader.
  virtual TElementoGPS* Open_Route(TStringNomFitx const& nombre, bool interactivo);
  virtual TElementoGPS* Open_Track(TStringNomFitx const& nombre, TMonitorProc* monitor);
  // False, nothing added, for a track already loaded.
  bool Add_Track(TVolGPS* track);
  // GPX, KML or KMZ: every track, route and waypoint list becomes a document element, the unnamed
  // ones named after the file and their number among them ("file 1", "file 2"); the first element.
  virtual TElementoGPS* Import_Exchange_File(TStringNomFitx const& nombre, bool informar, bool progreso);
  virtual TElementoGPS* Open_Elevation(TStringNomFitx const& nombre, char const* opciones, TMonitorProc* monitor);
  // The document's own loader for files it does not show (3D models).
  virtual TElementoGPS* Open_Other(TStringNomFitx const& nombre);
  // The document's file opener: the map core, mode 1, not primary, its own monitor.
  TElementoGPS* Open_For_Document(char const* nombre);
  // Makes sure a vector map with a road network is loaded (`tipo`: any vector map, "/routingmap"
  // any loaded one). The first form reads the on-road mode, the fleet's current position and the
  // view centre (user-interface thread); the second is given them, as the start thread copied them
  // before it started.
  // Tests replace the first form.
  virtual bool Carga_Mapa_Vectorial_Routing(bool informar, bool tipo, TMonitorProc* monitor, char const* nombre_mapa);
  bool Carga_Mapa_Vectorial_Routing(bool informar, bool tipo, TMonitorProc* monitor, char const* nombre_mapa,
                                    int32_t modo_carretera, TPuntoCoord const& posicion_actual,
                                    TPuntoCoord const& centro_vista);
  // The routing map's country (its name or second name) becomes "DefaultCountry"; another country's
  // map is opened from the catalogue. False when neither knows it.
  bool SetDefaultCountry(char const* pais);
  // View fitting. Fit_Scale: metres per pixel that show the extent (widened to `minimo` metres).
  double Fit_Scale(TRectCoord const& area, double minimo);
  // Starts a camera flight to the position; false when none started (the caller then moves directly).
  bool Fly_To(TPuntoCoord const& posicion, double escala, double rotacion);
  void Zoom_To_Rect(TRectCoord const& area, double margen, bool animado);
  void Zoom_To_All(bool marca, bool animado);
  void Zoom_To_Element(TElementoGPS* elemento, double escala, double margen, bool animado);
  void Reset_Camera_Mode();
  // The flight of the 3D transitioner towards a position; none starts in this build.
  virtual bool Start_Flight(TPuntoCoord const& destino, double escala, double rotacion) {
    (void)destino;
    (void)escala;
    (void)rotacion;
    return false;
  }
  // Closes all loaded data (slot 9); true when everything closed at once. With `salir` the program
  // quits afterwards.
  virtual bool Close_All(bool salir);
  // The attachments of an element: index -1 (all; -2 all but the sound) or one attached file. Sounds
  // are played, pictures shown (slot 18), documents of the known kinds handed to Shell_Open; any
  // other file is refused with its text. A file missing beside its carrier is taken out of the
  // carrier's archive into a fresh private folder first. Whether something was shown or played. Tests
  // replace it.
  static constexpr int32_t kAdjuntosTodos = -1;
  static constexpr int32_t kAdjuntosSinSonido = -2;
  virtual bool Open_Attachment(TContenedor* contenedor, int32_t seleccion, int32_t indice);
  // Shows a document with the program the system has for it (slot 31, without parameters).
  virtual bool Shell_Open(TStringNomFitx const& fichero) { return Shell_Open(fichero, nullptr); }
  // A message box with the viewer's title and the error flags.
  void Show_Error(char const* texto);
  // Asks whether the element's changes are saved (yes, no, cancel); the answer comes as pending 18.
  void Ask_Save_Changes(TElementoGPS* elemento);

  // ---- The view after data changed (visor_vista.cpp) ----
  // Rebuilds the view after the data changed: projection, placeholder map, fit (forced while the view
  // shows nothing), track colouring; the element is reported to Notify_Data_Modified. Tests replace it.
  virtual void Refresh_View(bool ajustar, TElementoGPS* elemento);
  // The view's projection from "PrimaryMapMode" 3 ("PrimaryProjection") or the primary map.
  void Set_View_Projection();
  // The map rectangle (shrunk by 1 - factor on every side below 0.99) as map positions; false
  // without maps or when a corner cannot be converted.
  bool Visible_Area(double factor, TRectCoord& area);
  // The range of the colouring field over the tracks, the ramp and the colour scale of every track.
  void Refresh_Track_Colouring();
  // The shown area and the 3D camera into the workspace; false without maps.
  bool Capture_View(TSessionProfile& espacio);
  void Restore_View(TSessionProfile const& espacio);
  // The view's projection again, the capture restored (with `restaurar`), refreshed; fitted to the
  // data when nothing was restored.
  void Rebuild_View(bool restaurar, TSessionProfile const* espacio);

  // ---- Saving, closing, deleting and clearing (visor_guardar.cpp) ----
  // Pending kinds of these questions and of the prompt stack's entries.
  static constexpr int32_t kPendienteRenombrar = 7;
  static constexpr int32_t kPendienteAbrirConFormato = 9;
  static constexpr int32_t kPendienteGuardar = 17;
  static constexpr int32_t kPendienteGuardarCambios = 18;
  static constexpr int32_t kPendienteGuardarYCerrar = 19;
  static constexpr int32_t kPendienteLimpiarYSalir = 20;
  static constexpr int32_t kPendienteLimpiar = 21;
  static constexpr int32_t kPendienteAbrirFichero = 32;
  // The drawing context's 3D modes that a relief removal looks at.
  static constexpr int32_t kModo3DPerspectiva = 1;
  static constexpr int32_t kModo3DTerreno = 2;
  // Kinds of Close_All_Of_Kind.
  static constexpr int32_t kCerrarMapas = 0;
  static constexpr int32_t kCerrarTracks = 1;
  static constexpr int32_t kCerrarBalizas = 2;
  static constexpr int32_t kCerrarRutas = 3;
  // The prompt stack (last in, first out). Pop_Prompt makes the top entry the pending request (an
  // empty stack: none) and answers whether there was one; Run_Next_Prompt pops and runs it.
  void Push_Prompt(int32_t tipo, TElementoGPS* elemento, char const* texto);
  bool Pop_Prompt();
  void Run_Next_Prompt();
  void Clear_Prompts();
  // A close under way stops: the stack emptied, nothing pending; the data stays as it is.
  void End_Close_Sequence();
  // Saves the element under its own name (a name-less one through Save_Element_As), removing it
  // afterwards with `cerrar`; then the next prompt runs. A failed write ends the close it was part of.
  // True when written or when the save-as question was asked.
  virtual bool Save_Element_Of_Viewer(TElementoGPS* elemento, bool cerrar);
  // The waypoint file that is or holds the element; without one the only loaded file, else every
  // modified one in turn.
  void Save_Waypoint_Files(TElementoGPS* elemento);
  // Asks the application for a name (pending 17, or 19 with `cerrar`); false without its callback.
  bool Save_Element_As(TElementoGPS* elemento, bool cerrar);
  // The application's answer of a file request: pending 9 opens the chosen file; 17 and 19 write the
  // element under the chosen name (a name without extension takes the chosen filter's). Other
  // pending kinds ignore it. A cancelled or failed save ends the close it was part of, the element
  // loaded, modified and under its old name.
  void EndFileOpen(bool aceptado, char const* nombre, int32_t indice_tipo);
  // The answer of the save-changes question (pending 18): 6 saves and closes, 7 closes without
  // saving, anything else stops the close. Ignored while another kind is pending.
  void Answer_Save_Changes(int32_t respuesta);
  // Closes one element: unmodified at once; with flag 2 (and a file) written without a question;
  // else asked about (false).
  virtual bool Close_Element(TElementoGPS* elemento);
  // The unmodified elements go at once; one modified left is closed; several are asked about, the
  // last first. True when everything closed at once. The list does not own its elements.
  bool Close_Elements(VectorP<TElementoGPS>& elementos);
  virtual void Close_All_Of_Kind(int32_t tipo);
  // Empties the document (with `completo` the sources stop and the workspace of the last objects is
  // written first) and resets the view.
  void Clear_All(bool completo);
  // The map leaves the map set; the view is rebuilt on what it showed.
  bool Close_Map_Of_View(TMapa* mapa);
  void Make_Primary_Map(TMapa* mapa);
  // The view and the files that a later session opens again; false without maps.
  bool Fill_Workspace(TSessionProfile& espacio);
  bool Save_Workspace(TStringNomFitx const& nombre, DString& error);
  void Save_Workspace_As();
  // Asks, then removes the element and deletes its file; true when deleted.
  bool Delete_File_Disk(TElementoGPS* elemento);
  // Asks for the element's new name (pending 7); false when nothing was asked.
  bool Rename_Element(TElementoGPS* elemento);
  // The viewer, the document and the fleet forget the element before it is deleted.
  void Release_Element(TElementoGPS* elemento);
  // Before everything is emptied: start-up work still running on another thread stops (the device
  // viewer's start thread); nothing here.
  virtual void Stop_Start_Work() {}

  // ---- Element commands (visor_elementos.cpp) ----
  // Pending kinds of the element commands' questions.
  static constexpr int32_t kPendienteReducirTrack = 10;
  static constexpr int32_t kPendienteRutaDeTrack = 11;
  static constexpr int32_t kPendienteVelocidadTrack = 34;
  // Slot 12: a command of an element's menu or list for the element (the second element, the
  // parameter text and the elapsed milliseconds go on to Execute_Command for the ids it does not
  // list, and for a call without an element). The commands it lists answer true.
  virtual bool Execute_Element_Command(int32_t id, TElementoGPS* elemento, TElementoGPS* segundo,
                                       char const* parametro, int32_t milisegundos);
  // The element when it is a loaded track, route or map (a relief is its own map); else null.
  TVolGPS* Loaded_Track(TElementoGPS* elemento);
  TRuta* Loaded_Route(TElementoGPS* elemento);
  TMapa* Loaded_Map(TElementoGPS* elemento);
  // The mobile becomes current and selected; the view comes to it when it does not follow it.
  void Select_Mobile(TDatosMovilMovingMap* movil);
  // A catalogue map's shown flag flips; the map leaves the view.
  void Toggle_Map_Visible(TElementoGPS* elemento);
  void Close_Relief(TElementoGPS* elemento);
  // After a yes: the segment of the selected point goes (a live mobile's own track through it).
  void Delete_Selected_Segment(TElementoGPS* elemento);
  // The points between the two marks around the selected point into a track file of its own.
  void Save_Subtrack(TElementoGPS* elemento);
  // "Track from <route>.trk", modified and not yet saved; null when none was made.
  TVolGPS* Track_From_Route(TRuta* ruta);
  // Asks for the speed that gives a track its times (pending 34).
  void Ask_Track_Speed(TElementoGPS* elemento);
  // The answers of the element commands' questions (pending 11, 10 and 34); each is ignored while
  // another kind is pending, and a text that is not a fitting number changes nothing.
  void Answer_Route_From_Track(char const* texto);
  void Answer_Reduce_Track(char const* texto);
  void Answer_Track_Speed(char const* texto);
  // Impossible points out, impossible altitudes to none; marked modified and recalculated.
  void Clean_Track(TVolGPS& track);

  // ---- Element command rows of points, playing, sending and sections (visor_elementos.cpp) ----
  // The files attached to the selected point of the selected track (the point's own, else its
  // segment's), else to the waypoint; the parameter, when it names one of them, shows that one only.
  void Show_Point_Attachment(TElementoGPS* elemento, char const* parametro);
  // The element to the GPS device with the live link down meanwhile: a route as a route, a track as
  // a one-track list, a waypoint file, or a waypoint as a file of its copy. The link comes back on
  // every path.
  void Send_To_GPS(TElementoGPS* elemento);
  // The current mobile heads for the mobile's own place, made on first use and put where the mobile
  // is shown; every mobile that headed for it before lets go of it first.
  void Go_To_Mobile(TDatosMovilMovingMap* movil);
  // The segment page of the track's selected point opened on the properties page (mode 0); the
  // pending request is cleared. Nothing for an element that is not a loaded track.
  void Show_Track_Sections(TElementoGPS* elemento);
  // The point the viewer selected in this line, or -1 when the line is not the selected element.
  int32_t Selected_Point_Of(TElementoGPS const* linea) const;
  // The position of the line's selected point (its first point when none is selected) and a name
  // for it; false for a line without points.
  bool Selected_Point_Position(TElementoGPS* elemento, TPuntoCoord& posicion, DString& nombre);
  // Times spread again along the track at its own mean speed, from its start to its end time; a
  // track without two distinct times, or without length, is left as it is.
  bool Recompute_Track_Times(TVolGPS& track);

  // ---- Whole camera turn (visor_comandos_dispositivo.cpp, stepped in visor_animacion.cpp) ----
  // Starts one whole turn of the camera at the turning speed of the rotation animation.
  void Start_Full_Turn();
  // What is left of a whole camera turn, in radians (0: none). While it is above 0 the rotation step
  // turns this far instead of taking the short way to the target, which a whole turn would reach at
  // once.
  float vuelta_restante = 0.0f;

  // ---- Camera animation, flights and the road ahead (visor_animacion.cpp, visor_terreno.cpp) ----
  // Tilt limits of the tilt animation (radians from straight down).
  static constexpr float kTiltLimite = 0.95f;
  static constexpr float kTiltLimiteReducido = 0.87f;
  // The element is going away: it no longer drives the camera, waits to take it, or is flown to.
  void Forget_Camera_Element(TElementoGPS const* elemento);
  // The flight of Set_View_Driver: the element is flown to and then takes the camera; false (nothing
  // changed) when no flight is needed or possible.
  bool Start_View_Flight(TElementoGPS* elemento, int32_t duracion);
  // Prepares the transitioner for a flight to the element (its position, rotation and scale, or the
  // automatic zoom of its speed) and starts it; false when no flight is needed or possible.
  bool Start_Transition(TTransicionador3D& transicion, IDC_QuorvGPS& contexto, TElementoGPS* elemento,
                        int32_t duracion);
  // The grid of a 3D block in the projection of relief `relieve`: `salida` maps a node (column, row)
  // of the 16 x 16 grid onto the relief's projected coordinates, `paso` is the grid's step there.
  // False without a relief with a grid, or when a corner cannot be moved between the projections.
  bool Terrain_Block_Transform(TMatriz4 const& bloque, TMatriz4& salida, int32_t ancho, int32_t alto, int32_t nivel,
                               int32_t& columnas, int32_t& filas, float& paso, int32_t relieve);
  // The name of the file that holds the current alarm waypoint.
  static TStringNomFitx Current_Alarm_File();

  // ---- Command executor (visor_ejecutor.cpp, visor_ejecutor_servicios.cpp) ----
  // The routing rows 2501 to 2536: the profile setting of the row, the profile change applied when
  // the mode or the vehicle type changed, bits 8 and 32 of "Params_Shortest_Route" by vehicle type,
  // and the route marked for recalculation.
  void Set_Routing_Profile_Option(int32_t id);
  // Stops the mobiles of source 0 while the fleet is live; whether it was.
  bool Stop_Live_Sources();
  // A device transfer (1005, 1006, 1010, 1012, 1014) with the live link down; the link comes back
  // afterwards on every path.
  void Run_GPS_Transfer(int32_t id);
  // The run-time NMEA logging on or off, told in the engine log.
  void Toggle_NMEA_Log();
  // A number >= 0 sets recording to (number != 0), anything else toggles it.
  void Toggle_Track_Recording(char const* parametro);
  void Stop_Track_Recording();
  // The current mobile's last fix as a waypoint of the user file, saved; `automatico`: the file is
  // only marked as saved without asking. Not entered again while it runs.
  void Mark_Position(bool automatico);
  // -1 the previous waypoint of the followed route, +1 the next.
  void Skip_Route_Waypoint(int32_t delta);
  void Set_Home_Here();
  void Set_Home_To_Destination();
  // The geocode (its coordinates recomputed) becomes the home entry; `avisa` tells the user.
  bool SetHomePosition(TGeoCode& geocode, bool avisa);
  void Toggle_OnRoad_Mode();
  // An empty waypoint file (with a name: in the data folder, "wpt"), marked modified and added.
  TBalizas* New_Waypoint_File(char const* nombre);
  // 403: the waypoint file of the element (else the user file) with several files loaded, else all.
  void Close_Waypoint_File_Of(TElementoGPS* elemento);
  // The loaded waypoint file that is or holds the element, else the user waypoint file; null without
  // a document.
  TBalizas* Waypoint_File_Of(TElementoGPS* elemento);
  // "Section|Key": a key the settings hold flips between "0" and "1"; nothing else is created.
  void Toggle_Setting(char const* parametro);
  // The application's close-page callback, when one is registered.
  void Close_Application_Page(int32_t valor);
  // Hands the route to the detailing thread when it has legs still to detail.
  void Start_Thread_Detallado(TRuta* ruta);
  // The two screen points of the mobile; the view's anchor follows them unless the live fleet is
  // followed by nothing.
  void SetPixelPosMobile(TPointIG const& pixel, TPointIG const& alternativo);
  // Points of interest near a place. The place by `tipo_fuente`: 0 the current mobile's shown
  // position, 1 its destination, 2 the geocode (its coordinates recomputed); when that is not set,
  // the shown position, else the view centre. With a layer (`capa`, a point-of-interest layer) its
  // points around the place go to `lugares`, nearest first, from the map set (the map `nombre`, else
  // every drawn map there) and, when `nombre` is empty or "/routingmap", from the document's layers,
  // whose sub-layers go to `encontrados`. Without one the map set's layers there, and (unless flag 32)
  // the document's top layers, go to `encontrados`. Flag 4 searches at once, otherwise as a slow
  // process. True unless the slow process failed.
  bool GetProximityPOIS(int32_t flags, TElementoGPS* capa, int32_t tipo_fuente, TGeoCode& geocode, char const* nombre,
                        VectorP<TElementoGPS>& encontrados, VectorP<TGeoCode>& lugares);
  // The place of a proximity search (see GetProximityPOIS); unset without any.
  TPuntoCoord Proximity_Place(int32_t tipo_fuente, TGeoCode& geocode);
  // Asks the application for files of the kind under the title and opens the chosen ones.
  void Open_File_Of_Kind(int32_t tipo, char const* titulo);
  // Asks the view to repaint, in full when every repaint should redraw.
  void Repaint_Command();
  // A parameter text as a whole number (C locale); false when it is missing or not a number.
  static bool Parametro_Entero(char const* parametro, int32_t& valor);

  // ---- Stylus, keys and editing on the map (visor_stylus.cpp) ----
  // Window states that change what a stroke does: choosing a position (20, 21) and moving an element.
  static constexpr int32_t kEstadoEligePosicion = 20;
  static constexpr int32_t kEstadoEligePosicion2 = 21;
  static constexpr int32_t kEstadoMoviendo = 22;
  // Button codes: the toolkit's button index plus 1 (0: the map cursor's tap); 2 rotates, 16 tilts.
  static constexpr int32_t kBotonRotar = 2;
  static constexpr int32_t kBotonInclinar = 16;
  // A drag released this close to where it began (either way, pixels) is dropped.
  static constexpr int32_t kToleranciaArrastre = 10;
  // A stroke outside state 0 that moved this little (summed pixels) is a tap.
  static constexpr int32_t kToleranciaToque = 8;
  // The map cursor is kept this far inside the client rectangle.
  static constexpr int32_t kMargenCursor = 10;
  // Selected point indexes: none, and append after the last.
  static constexpr int64_t kPuntoNinguno = -1;
  static constexpr int64_t kPuntoAnyadir = -2;

  void MouseDown(int32_t x, int32_t y, int32_t boton, double tiempo);
  void MouseMove(int32_t x, int32_t y, int32_t boton, double tiempo);
  void MouseUp(int32_t x, int32_t y, int32_t boton);
  void MouseDblClick(int32_t x, int32_t y);
  // Selects the object at the pixel; whether the selection changed.
  bool SetFocus_Objeto_Coords(TPointIG const& pixel, bool excluir);
  // Zooms in (steps > 0) or out about the pixel (null: the centre); a factor below 0 is 0.8.
  void ZoomWheel(int32_t pasos, TPointIG const* pixel, float factor);
  // The arrow keys 37 to 40 with their hold time in ms (-1: none); whether the key was used.
  bool CursorFlechas_KeyUp(int32_t tecla, int32_t tiempo);
  // A tap at the map cursor's pixel.
  void CursorFlechas_Click();
  void Toggle_Map_Cursor();
  // Starts the animated rotation of the map to the angle (radians), the short way.
  void Rotate_To(float angulo);
  void Toggle_Track_Up();
  // A loaded route becomes the edited element with its last waypoint selected; the route, else null.
  TRuta* Edit_Route(TElementoGPS* elemento);
  // The interface sound of the command (2430 to 2433) queued on the sound thread.
  void Play_Interface_Sound(int32_t id);

  // ---- View commands (visor_comandos_vista.cpp) ----
  // Zoom steps about the pixel (null, or a 3D view: the centre); slot 40 first with `avisa`; a factor
  // below 0 with an elapsed time becomes 1 - t / 1000 (at least 0.5).
  void Zoom_In_Step(TPointIG const* punto, bool avisa, float factor, int32_t milisegundos);
  void Zoom_Out_Step(TPointIG const* punto, bool avisa, float factor, int32_t milisegundos);
  // Rotation (145, 146, 1326, 1327), tilt (1336, 1337), roll (1344, 1345) and camera height (1357,
  // 1358) steps, scaled by the elapsed time.
  void Rotate_Tilt_Step(int32_t id, int32_t milisegundos);
  // Stylus modes 1 (zoom box), 2 (pan) and 5.
  void Set_Stylus_Mode(int32_t modo);
  // The next 3D mode, or the one the parameter names (a number >= 0).
  void Set_3D_Mode(char const* parametro);
  // The view over terrain is possible here: elevation data at the view's centre (a catalogue model
  // is opened when none is loaded there).
  bool IsReal3DPosible();
  // An empty parameter toggles night vision, a number sets it.
  void Set_Night_Vision(char const* parametro);
  void Apply_Night_Vision();
  // The best catalogue map for the area between the two pixels; whether one was opened.
  bool Open_Catalogue_Map_For_Area(TPointIG const& a, TPointIG const& b, float escala);

  // ---- Command states (visor_estado_comandos.cpp) ----
  static constexpr uint32_t kIntervaloSeleccionMs = 100;
  // 0 while the view is leaving 3D, else the drawing context's 3D mode.
  int32_t Get3DMode();
  // A projection, and a live source or a loaded map.
  bool View_Ready_For_Commands();
  // No selection, or a selection that may be changed.
  bool Selection_Editable();
  // The file commands are shown (not the simple file mode).
  bool File_Commands_Shown();
  // Drops the document's selection when the element no longer belongs here; at most every 100 ms.
  void Check_Selection();
  // The protocol of the first GPS port entry, and of the second when one is configured; null: none.
  virtual TProtocolo* Default_Protocol();
  virtual TProtocolo* Second_Port_Protocol();
  // The whole-number value of the setting named "section|key"; 0 when it is not one the settings hold.
  static int32_t Named_Setting_Value(char const* parametro);
  int32_t POI_Name_Count();
  int32_t First_Waypoint_File_Count();

  // ---- Fields, in order ----
  int32_t estado = kEstadoNinguno;
  IDC_QuorvGPS* dc;
  // The document shown (not owned); null until it is bound.
  TDatos_QuorvGPS* datos = nullptr;
  // The document's map set, which routes are calculated and detailed on (not owned; null: none).
  TCjtoCharts* cjto_charts = nullptr;
  // Tracks begun by the viewer's new-track command; owned.
  VectorP<TVolGPS> tracks_creados{0, 10, true};
  // The default job file, in which the loaded files are remembered.
  TStringNomFitx fichero_trabajo;
  // Also written by the raster loader threads (the cell repaint), hence atomic.
  std::atomic<uint32_t> fin_ultimo_pintado{0};
  std::atomic<uint32_t> duracion_ultimo_pintado{0};
  std::atomic<uint32_t> ultimo_repintado_celda{0};
  bool pintado = false;
  TTransicionador3D transicionador;
  // Not owned: the object under focus, the element that positions the view and the element that
  // answers the info fields.
  TElementoGPS* seleccionado = nullptr;
  TElementoGPS* conductor_vista = nullptr;
  TElementoGPS* elemento_info = nullptr;
  // Owned; made by the constructor.
  TMapCursor* cursor_mapa = nullptr;
  // The field of the colouring by field ("Campos" "Colorear", -1 none).
  int32_t campo_colorear = -1;
  TColorVariableParams parametros_color;
  // The engine has done its start-up work. Written by the start thread, read by the user interface.
  std::atomic<bool> listo{true};
  bool error_gps_mostrado = false;

  TCallbackFileOpen callback_file_open = nullptr;
  void* callback_file_open_user = nullptr;
  TCallbackInputText callback_input_text = nullptr;
  void* callback_input_text_user = nullptr;
  TCallbackVoid callback_quit = nullptr;
  void* callback_quit_user = nullptr;
  TCallbackClosePage callback_close_page = nullptr;
  void* callback_close_page_user = nullptr;

  // The answer of the application the viewer waits for (0 none), what it concerns and its texts.
  int32_t tipo_pendiente = 0;
  void* sujeto_pendiente = nullptr;
  DString texto_pendiente1;
  DString texto_pendiente2;
  int32_t movil_pixel_x = kPosicionMovilSinFijar;
  int32_t movil_pixel_y = kPosicionMovilSinFijar;
  int32_t movil_pixel_x2 = kPosicionMovilSinFijar;
  int32_t movil_pixel_y2 = kPosicionMovilSinFijar;

  TCallbackVoid callback_skin_changed = nullptr;
  void* callback_skin_changed_user = nullptr;
  TCallbackVoid callback_language_changed = nullptr;
  void* callback_language_changed_user = nullptr;

  bool centrado_pausado = false;
  std::unique_ptr<TSkyPainter> pintor_cielo;
  bool abriendo_archivos = false;
  bool test_pintado = false;
  TPuntoCoord coordenada_elegida;
  TGeoCode posicion_seleccionada;
  // Automatic route recalculation is allowed.
  bool recalculo_ruta = true;
  // Owns its entries.
  VectorP<TElemPilaDlgStats> pila_dialogos{10, 10, true};

  // ---- Moving map and camera following (visor_moving_map.cpp, visor_camara.cpp) ----
  // Every repaint of the moving map raises the full-redraw mark first.
  bool redibujar_siempre = false;
  // The sentence given before, for the satellite groups of the handed-over record.
  DString ultima_sentencia_nmea;
  // The record of handed-over sentences; owned.
  std::unique_ptr<TDatosGPSActual> fix_entregado;
  // Not owned.
  TElementoGPS* ultima_baliza_alarma = nullptr;
  // The tick of the last camera update, and the heading-up rotation has not reached its target.
  uint32_t tick_camara = 0;
  bool girando = false;
  uint32_t tick_bateria = 0;
  bool bateria_leida = false;
  bool bateria_red = true;
  // The recalculation and detailing threads; owned, made on first need, stopped before the viewer.
  std::unique_ptr<TThreadRouting> thread_routing;
  std::unique_ptr<TThreadDetallado> thread_detallado;
  // ---- The view after data changed (visor_vista.cpp) ----
  // While set, Refresh_View does nothing.
  bool refresco_suspendido = false;
  // ---- Picking and the context menu (visor_picking.cpp, visor_menu_contexto.cpp) ----
  // The point of the object under focus that the last pick found (-1: none); for a route leg hit in
  // route editing, -1 - leg.
  int32_t indice_punto_seleccionado = -1;
  // How long the last pick took, in seconds.
  double duracion_pick = 0.0;

  // ---- Camera animation, flights and the road ahead (visor_animacion.cpp, visor_terreno.cpp) ----
  // Radians per 100 ms of animation.
  float velocidad_tilt = 0.0f;
  float velocidad_rotacion = 0.0f;
  float rotacion_objetivo = 0.0f;
  // Not owned: takes the camera when the running flight ends.
  TElementoGPS* elemento_a_seguir = nullptr;
  // In the view with heights, the tick until which the view keeps being repainted (0 none).
  uint32_t fin_redibujo_continuo = 0;
  bool seguir_animando = false;
  bool tilt_reducido = false;
  // The text of the last alarm shown: the speed limit and the name.
  DString texto_alarma;

  // ---- Stylus, keys and editing on the map (visor_stylus.cpp) ----
  bool lapiz_abajo = false;
  TPointIG punto_abajo;
  // The stylus's current point; while an element is dragged, where it is drawn.
  TPointIG punto_lapiz;
  // Not owned; null when nothing is dragged. Point -1: the whole element.
  TElementoGPS* arrastrado = nullptr;
  int32_t punto_arrastrado = -1;
  TPointIG ancla_arrastre;
  // The point index the pick of the object under focus returned.
  int64_t indice_foco = kPuntoNinguno;
  // The selected point of the document's selected element (kPuntoNinguno, kPuntoAnyadir).
  int64_t punto_seleccionado = kPuntoNinguno;
  // 0 none, 1, 2 append, 3; with 3 and the second flag a move does nothing.
  int32_t submodo_edicion = 0;
  bool edicion2 = false;
  TPointIG pixel_foco;
  // The hint at the last tapped object and its ground position.
  DString hint_texto;
  TPuntoCoord hint_posicion;
  // A gesture the next stroke finishes (cleared by a change of stylus mode).
  bool gesto_pendiente = false;
  // The speed of held zoom keys (1.0: a whole step per second).
  double factor_velocidad = 1.0;

  // ---- Command states (visor_estado_comandos.cpp) ----
  // The tick of the last selection check (user-interface thread only).
  uint32_t tick_comprobacion_seleccion = 0;
  // The one-shot mark that command 143 sets.
  bool marca_143 = false;

  // ---- Top-map mark and the colouring's limits (visor_ejecutor_servicios.cpp, visor_quorv_gps_comun.cpp) ----
  // The top-map mark of the drawn maps (335): an unmarked first drawn map takes the mark at level
  // 128 and every other map loses it; a marked one loses it, as every map does.
  void Toggle_Top_Map();
  // The limits of the colouring by field ("Colorv"): each fixed end, with the flag that sets it,
  // replaces the end the loaded tracks give; they hold only for the field they were given for.
  struct TLimitesColoreo {
    int32_t campo = -1;
    bool con_minimo = false;
    double minimo = 0.0;
    bool con_maximo = false;
    double maximo = 0.0;
    bool con_extra = false;
    DString texto;
    // From the setting's words; fewer than five, or a word that is not a number where one is
    // wanted, leave no limits.
    void Read(char const* palabras);
  };
  TLimitesColoreo limites_coloreo;
};
