#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <new>
#include <vector>

#include "engine/base/dstring.h"
#include "engine/base/export.h"
#include "engine/base/temps.h"
#include "engine/base/vectores.h"
#include "engine/elements/elemento_gps.h"
#include "engine/facade/thread_pitidos.h"
#include "engine/facade/vector_comandas.h"
#include "engine/graphics/idc_dirodu_rud.h"
#include "engine/graphics/imagen_ig.h"
#include "engine/navigation/speed_limit_gauge.h"
#include "engine/vectormaps/geo_code.h"
#include "engine/viewer/descargas_datos.h"
#include "engine/viewer/visor_quorv_gps_comun.h"
#include "platform/api_socket.h"
#include "platform/wintypes.h"

class TCapasPolilineasMain;
class TConfigManager;
class TDatos_QuorvGPS;
class TMonitorProc;
class TStringNomFitx;
class TThreadStart;
class TVolGPS;
class TVectorComandas;
class TVisor_QuorvGPSPocket;

// The viewer as an element: the root of the element tree, whose children are the document's
// collections. It answers the engine's own data fields.
class QUORV_API TElementoVisor : public TElementoGPS {
 public:
  explicit TElementoVisor(TVisor_QuorvGPSPocket& visor);
  // Deleting the element part deletes the whole viewer it belongs to (which ends the part as one of
  // its members); only for a viewer made with new, as the engine makes it.
  void operator delete(TElementoVisor* elemento, std::destroying_delete_t);

  bool Retorna_Val_Campo_Global(TEnumCampo campo, TValCampo& valor, bool en_unidad_usuario,
                                bool con_unidad) override;
  // The map set, the tracks, the waypoint files, the point-of-interest layers and the routes.
  void ObtenHijos(VectorP<TElementoGPS>& hijos) override;
  int32_t TieneHijos() const override { return 1; }
  TDibIGyMask* GetIcon(int32_t& indice_icono, TStringNomFitx& fitx_icono) override;
  void Obten_Campos_Props(TCampos& campos) override;
  // An element the viewer does not own is left alone (true, nothing deleted).
  bool DeleteElement(TElementoGPS* hijo, int32_t modo) override;
  TElementoGPS* LoadElement(TStringNomFitx& nombre) override;
  TElementoGPS* Busca_Elemento_GPS_nom(TStringNomFitx& nombre) override;
  bool SetMenuPopup(TVectorComandas& menu, EFlagsContextMenuElemGPS flags, int32_t punto) override;

 private:
  TVisor_QuorvGPSPocket& visor_;
};

// The map viewer of the device build: the common viewer over its own drawing context bound to the
// application window, with an element part (the parent of the document's collections) and the
// callbacks of the device pages.
class QUORV_API TVisor_QuorvGPSPocket : public TVisor_QuorvGPS_Comun {
 public:
  using TCallbackProperties = int32_t (*)(void* usuario, TElementoGPS* elemento, int32_t pagina);
  using TCallbackListas = int32_t (*)(void* usuario, TElementoGPS* elemento, int32_t modo,
                                      TTipoObjetoGPS const* tipos, EFlagsContextMenuElemGPS flags,
                                      char const* titulo);
  using TCallbackAskRadio = int32_t (*)(void* usuario, char const* titulo, char const* texto,
                                        Vector<DString>& opciones, int32_t elegida);
  using TCallbackAskGeoCode = int32_t (*)(void* usuario, char const* titulo, int32_t modo, char const* texto);
  using TCallbackDatosModif = void (*)(void* usuario, TElementoGPS* elemento);
  using TCallbackGetMemoryUsed = int32_t (*)(void* usuario);
  using TCallbackCPU100mode = void (*)(void* usuario, bool activo);
  using TCallbackFotoViews = bool (*)(void* usuario, TStringNomFitx& fichero, char const* titulo, int32_t modo);

  // Window message posted after the menu ticks were brought up to date.
  static constexpr uint32_t kMensajeChecks = 6102;
  // The opening a worker hands to the user-interface thread (lParam: the request). Outside the
  // numbers the application's own messages use.
  static constexpr uint32_t kMensajeCargaMapa = 0x8000u + 0x5131u;
  // Polls of the storage card after an insertion.
  static constexpr uint32_t kEsperaTarjetaMs = 5000;
  static constexpr uint32_t kSondeoTarjetaMs = 500;

  TVisor_QuorvGPSPocket();
  ~TVisor_QuorvGPSPocket() override;

  // Stores the document in both document fields and its map set as the one routes are calculated
  // and detailed on, installs the viewer as the document's file opener and clears the document's
  // selection.
  void Bind_Document(TDatos_QuorvGPS* documento);
  // Stores the window and attaches it to the drawing context.
  void Set_Window(HWND ventana);
  // Ends the start thread (waiting for it however long it takes) before the document goes. After it
  // the viewer serves no opening asked from another thread.
  void Shutdown();
  // The menu-refresh flag, cleared.
  bool RefreshMenu();
  // Stops the document's moving map for the drawing context's source, and for mobile 1 when
  // "Live_GPS" names it with 2, then repaints.
  void CancelMovingMap();
  // The map cursor's coordinate while it is active, else the selected position; whether it is set.
  bool GetSelectedPos(TGeoCode& geocode);
  // The view is ready to answer positions: painted, with a projection.
  bool Is_View_Ready();
  // The coordinate at the centre of the client rectangle; false, nothing written, while not ready.
  bool View_Centre_Coordinate(TPuntoCoord& centro);

  // The device's command executor: logs "command:" and the id, counts the command as the user's
  // activity, runs the ids of the device (141: the display off) and passes every other id on to the
  // common executor. An exception of a handler is logged as "UEx: EC-" and the id, and passed on.
  bool Execute_Command(int32_t id, TElementoGPS* elemento, char const* parametro, int32_t milisegundos) override;

  // ---- Device bodies of the viewer's slots ----
  bool Delete_Element(TElementoGPS* elemento) override;
  bool Owns_Element(TElementoGPS const* elemento) override;
  void On_GPS_Error(char const* texto) override;
  void On_GPS_Disconnected() override;
  bool Show_Photo(TStringNomFitx const& fichero, DString& error) override;
  void Close_Photo() override;
  bool Show_Properties(TElementoGPS* elemento, int32_t pagina) override;
  void Show_Waypoint_List() override;
  void Show_Route_List() override;
  void Show_Track_List() override;
  bool Query_37() override { return estado == kEstadoEditando; }
  void Restart_MovingMap() override { Set_MovingMap(-1); }
  bool Is_CPU100_Mode() override { return redibujo_continuo; }
  HWND Get_Parent_Window() override { return hWnd; }
  void Notify_Data_Modified(TElementoGPS* elemento) override;
  void Update_Checks() override;
  bool Is_Active_Window() override;
  bool Has_State() override { return estado != kEstadoNinguno; }

  // ---- Moving map (visor_moving_map.cpp) ----
  // Clears the recent-command flag 30 s after the last command, then the common handling.
  LRESULT MsgTiempoReal(WPARAM w_param, LPARAM l_param) override;
  // Switches the primary receiver: starts it when none runs, else stops its mobiles (1 at start-up,
  // -1 from the commands); then the menu ticks.
  void Set_MovingMap(int32_t modo) override;

  // ---- Start-up ----
  // The first start step: the view size, the file of the command line (UTF-16, may be null; an
  // option beginning with "/" opens nothing) or the files of the last run, the data folders, and
  // the routing network check of on-road mode.
  void Carga_AutoOpen1(char16_t const* linea_comandos, int32_t ancho, int32_t alto);
  // The second start step, on the user-interface thread after the first; the language question's
  // answer runs it again. It ends by starting the start thread.
  void Carga_AutoOpen2();
  // Offers to create the data folders that are missing.
  void Check_Data_Folders();
  // The viewer's storage-card notification: after an insertion, waits up to 5 s for a card to
  // appear; a removal, or no card, is told.
  void SD_Changed(bool retirada);
  // Builds the catalogue index once (always when forced): with a monitor on the caller's thread,
  // without one as a slow process.
  virtual void Load_Map_Index(TMonitorProc* monitor, bool forzar);
  // Downloads the data server's list and asks the user for an entry (pending 49, the answer in the
  // first pending text); true when the list was shown. A failure is shown. Tests replace it.
  virtual bool Download_Demo_Data();
  // The storage card's mounted folder, empty when none is mounted; tests replace it.
  virtual DString Storage_Card_Folder();

  // Sounds go to the engine's sound thread. Queues the file with its kind, without repeat.
  void PlaySoundW(TStringNomFitx const& file, TEnumTipoWav kind);
  // The variometer's rate and values, passed on unchanged.
  void PlayVarioStart(double rate, int32_t value1, int32_t value2);
  void PlayVarioStop();

  // The repaint the raster cell cache asks for when a cell has been loaded; its body comes with the
  // repaint gate.
  static void Cell_Repaint_Callback(void* visor);
  // Serves a window message meant for the viewer (an opening handed over by a worker); false for
  // any other message. User-interface thread.
  bool On_Window_Message(uint32_t mensaje, WPARAM w_param, LPARAM l_param);
  // The map set's loader: opens the named map on the user-interface thread.
  static bool Cargador_Mapa(void* visor, TStringNomFitx const& nombre, DString& error);
  // The map set's loader for a worker: the opening is posted to the window and served there while
  // the worker waits; false at once while the viewer is stopping, or when the monitor cancels.
  static bool Paso_Cargador(void* visor, TStringNomFitx const& nombre, TMonitorProc* monitor, DString& error);
  // The document's file opener: opens the file in the calling thread.
  static TElementoGPS* Abre_Para_Documento(void* visor, char const* nombre);

  // ---- Picking (visor_picking.cpp) ----
  static constexpr double kDistanciaPick = 10.0;
  static constexpr double kDistanciaMarco = 4.0;
  // Tracks with this many points or more are not searched for segments.
  static constexpr int32_t kMaxPuntosSegmentos = 10000;
  TElementoGPS* Pick_At_Point(TPointIG const& punto, int64_t& id, bool excluir) override;
  // The nearest drawn point of the visible tracks to the reference (|dx| + |dy|), and when none lies
  // within 10 px, the nearest joined segment; the distance (-1 none), the track's and point's indices.
  double Pick_Track_Point(TPointIG const& punto, TPuntoCoord const& posicion, int32_t& indice_track,
                          int32_t& indice_punto);

  // ---- Painting and the repaint gate (visor_pintado.cpp) ----
  // Once the view has been painted, marks the view for an update; then asks the embedded context to
  // repaint (default options: the window is invalidated; `now`: painted at once).
  void Request_Repaint(TRepaintOptions const* opciones = nullptr);
  // Asked by the application's timer before it repaints: at once without a live source; otherwise
  // only after 1.5 s since the last paint and after 1.5 times the last layer paint.
  bool IsOkToRepaint();
  // Draws the map into the application's context (its double buffer), only the rectangle when one is
  // given (clipped to the client area). Nothing is drawn into a null context or an empty rectangle.
  // Whatever the paint does, the application's context draws into its own buffer again afterwards,
  // and no exception reaches the application.
  void RepintateI(IDC* dc_aplicacion, TRectIG const* rectangulo, bool interaccion);
  void Paint(bool para_aplicacion) override;
  // Cancels a pending end; switches the mode on (the callback told once); always true.
  bool Start_CPU100_Mode() override;
  // 0 ends the mode at once; a delay sets its end unless one is pending. Then lets the fleet refresh
  // its current mobile unless the document has a refresh pending.
  void Stop_CPU100_Mode_Later(uint32_t milisegundos);
  // Ends the mode once its end passed; otherwise runs the animation step for the time since the last
  // step and keeps the mode while anything moves. `repintar_ya`: the animation wants a frame now.
  void CPU100_Step(bool& repintar_ya);
  // The application's timer beat while continuous redraw is on.
  void Msg_Timer_Play();
  // The application's memory use as its callback tells it; 0 without callback.
  int32_t UI_Memory_Used();
  // The display keep-alive on user activity: at most once a second.
  void Actu_Pantalla();
  // Tests only: the exception and OpenGL failure logs count again from 0.
  static void Reset_Paint_Logs_For_Testing();
  // The layers of a frame in their fixed order, each phase timed; an exception is logged with the
  // step it reached and passed on.
  void Paint_Layers();
  void Mark_Paint_Phase(int32_t fase);
  // The document's status box at the top right; the box's contents come with the status fields.
  void Paint_Status_Box(TRectIG const& caja);
  // The hint text at its map position, in plan views only.
  void Paint_Hint();
  // The speed gauge's values from the current mobile's fields.
  void Fill_Speed_Gauge();

  // ---- Device commands and window states (visor_comandos_dispositivo.cpp) ----
  // The device's element executor: counts the command as the user's activity, runs the device's own
  // element commands and passes the others on; a switch's new state goes to the daily log.
  bool Execute_Element_Command(int32_t id, TElementoGPS* elemento, TElementoGPS* segundo, char const* parametro,
                               int32_t milisegundos) override;
  // The device's own element command of the id; false for an id the common element executor takes.
  bool Run_Device_Element_Command(int32_t id, TElementoGPS* elemento);
  // A geocode search whose answer adds a waypoint to the element's list (the waypoint's file, the
  // route, else the user file); pending 41. Nothing for a waypoint that no loaded list holds.
  void Ask_Geocode_For_Element(TElementoGPS* elemento);
  // The waypoint (the element, else the one under focus) handed to the selected element's edit tap
  // at the selected point: a selected route takes it in there.
  void Add_Waypoint_To_Selected(TElementoGPS* elemento);
  // The track becomes the selection and is edited from its last point (state 23).
  void Edit_Track(TVolGPS* track);
  // A new track of one point at the stylus point, named for editing and edited.
  void New_Track_At_Stylus(TElementoGPS* elemento);
  // The device's own command of the id; false for an id the common executor takes.
  bool Run_Device_Command(int32_t id, char const* parametro);
  // The window state: the chosen coordinate is forgotten; 20 and 21 (choosing a position) put the view
  // in plane pan mode, nearly unrotated, remembering the 3D mode, which 0 brings back.
  void SetEstado(int32_t nuevo);
  // The work position (the view centre when the view is ready) on the coordinates page; pending kind.
  void Show_Work_Position(int32_t pagina, int32_t pendiente);
  // A geocode search through the application; pending 14. False without the callback.
  bool Ask_Geocode_Request(char const* titulo, int32_t modo, char const* parametro);
  // The view at the home place at the largest map scale; without a home a message says so.
  void Go_Home();
  // New waypoints of the user file shown on their page: at the live position, at the stylus point
  // (altitude of the relief, -9999 without; the address as description). None without the page.
  void New_Waypoint_At_Live_Position();
  void New_Waypoint_At_Stylus();
  // A running trip counter stops; a stopped one asks for its distance in the user's unit.
  void Trip_Counter_Command(int32_t k);
  // The Lists request of one of the document's collections (pending 37).
  void Show_Collection_List(TElementoGPS* coleccion);
  // With the options tree built, asks and on yes puts every setting back to its default.
  void Reset_Settings_Command();
  // The second GPS source stops when it runs (under the wait cursor), else starts.
  void Second_Source_Command();
  // The document's map-list place: the view centre while "Show_All_Maps" is off and the view is
  // ready, else unset.
  void Set_Map_Filter_Position();
  // The alarm of the field named by the parameter (a number) on its page (pending 47); nothing for a
  // parameter that is not a number, or without the page.
  void Edit_Field_Alarm(char const* parametro);
  // The points of interest of the routing map's layers (its only layer named "POIs") in a list
  // (pending 40 with the layer set); nothing when there is not exactly one such layer.
  void Show_Routing_POI_Layer();
  // A point-of-interest layer set of the document (the personal points, the speed cameras) in a
  // list titled by the command (pending 40 with the set); nothing while it is not loaded.
  void Show_POI_Layer_Set(TCapasPolilineasMain* capas, int32_t comanda);

  // Stamped at the start of every command, with the user-activity flag.
  TTempsUTC ultimo_comando;
  bool actividad_usuario = false;

  // The element part: type 24, no parent.
  TElementoVisor elemento;
  // Handed by address to the embedded context; empty.
  DString nombre_contexto;
  // Not owned: the device code's copy of the document pointer.
  TDatos_QuorvGPS* datos_pocket = nullptr;
  IDC_DiroduRUD idc;
  HWND hWnd = nullptr;
  TImagenIG imagen;
  // Cleared 30 s after the start time by the real-time message and by some commands.
  bool gracia_arranque = true;
  // An options change needs new menus.
  bool refrescar_menu = false;
  TTempsUTC hora_arranque;

  TCallbackProperties callback_properties = nullptr;
  void* callback_properties_user = nullptr;
  TCallbackListas callback_listas = nullptr;
  void* callback_listas_user = nullptr;
  TCallbackAskRadio callback_ask_radio = nullptr;
  void* callback_ask_radio_user = nullptr;
  TCallbackAskGeoCode callback_ask_geocode = nullptr;
  void* callback_ask_geocode_user = nullptr;
  TCallbackVoid callback_actu_checks = nullptr;
  void* callback_actu_checks_user = nullptr;
  TCallbackVoid callback_actu_screen = nullptr;
  void* callback_actu_screen_user = nullptr;
  TCallbackDatosModif callback_datos_modif = nullptr;
  void* callback_datos_modif_user = nullptr;
  TCallbackGetMemoryUsed callback_memory_used = nullptr;
  void* callback_memory_used_user = nullptr;
  TCallbackCPU100mode callback_cpu100 = nullptr;
  void* callback_cpu100_user = nullptr;
  uint32_t redibujo_continuo_hasta = 0;
  // Read by the raster loader threads (the cell repaint), hence atomic.
  std::atomic<bool> redibujo_continuo{false};
  uint32_t redibujo_continuo_desde = 0;
  TCallbackFotoViews callback_foto_views = nullptr;
  void* callback_foto_views_user = nullptr;
  // Owned.
  std::unique_ptr<TElementoGPS> gestor_opciones;
  std::unique_ptr<TElementoGPS> elemento_props_movil;
  // Owned; written and read on the user-interface thread only, the thread itself reads nothing of it.
  std::atomic<TThreadStart*> thread_start{nullptr};
  std::atomic<bool> indice_mapas_cargado{false};
  int32_t estado_anterior = -1;
  TGeoCode geocode_arranque;
  TStopwatch cronometro_pintado;
  uint32_t tiempos_fase_pintado[11] = {};
  // How long an inserted card is waited for, and how often it is looked for.
  uint32_t espera_tarjeta_ms = kEsperaTarjetaMs;
  uint32_t sondeo_tarjeta_ms = kSondeoTarjetaMs;
  // Set when Shutdown began: openings asked from other threads are refused from then on.
  std::atomic<bool> parando{false};

  // ---- Data packages and broadcast channels (visor_descargas_datos.cpp) ----
  // The pending requests of these questions.
  static constexpr int32_t kPeticionClaveCanal = 27;
  static constexpr int32_t kPeticionCanal = 48;
  static constexpr int32_t kPeticionPaquete = 49;

  // The answer to 49: the package of the chosen entry.
  void Download_List_Item(int32_t indice);
  // Downloads a package into the maps, radars and data folders as a slow process, then builds the
  // map index again; true when every file was written.
  bool Download_Package(char const* tipo);
  // The tracking server's channels as a slow process; false with the error text.
  bool Download_Channel_List(std::vector<TCanalBroadcast>& canales, DString& error);
  // Stops the broadcast source when it runs; else lists the channels with "Private Channels" last and
  // asks for one (pending 48).
  void Choose_Broadcast_Channel();
  // The answer to 48: asks for the private password (pending 27), or follows the chosen channel.
  void Channel_Chosen(int32_t indice);
  // The answer to 27: the typed text is stored as the private password and becomes the channel; the
  // profile's map change and heading line are turned off and the channel followed.
  void Private_Channel_Entered(char const* texto);
  // 1 or 2: stops the broadcast source when it runs, else starts it on port entry 2; another mode
  // turns live-position sending on.
  void Set_Broadcast_Source(int32_t modo);

  // ---- Requests and their answers (visor_peticiones.cpp) ----
  // The pending requests: who asked, and what the answer is for.
  static constexpr int32_t kPeticionListaBalizas = 1;
  static constexpr int32_t kPeticionOpciones = 2;
  static constexpr int32_t kPeticionBalizaEnPosicion = 3;
  static constexpr int32_t kPeticionBalizaNueva = 4;
  static constexpr int32_t kPeticionListaRutas = 5;
  static constexpr int32_t kPeticionRenombrar = 7;
  static constexpr int32_t kPeticionAbrir = 9;
  static constexpr int32_t kPeticionCoordenadas = 13;
  static constexpr int32_t kPeticionGeocode = 14;
  static constexpr int32_t kPeticionGuardarComo = 17;
  static constexpr int32_t kPeticionGuardarCambios = 18;
  static constexpr int32_t kPeticionGuardarComo2 = 19;
  static constexpr int32_t kPeticionRutaCalculada = 22;
  static constexpr int32_t kPeticionContador0 = 23;
  static constexpr int32_t kPeticionContador2 = 25;
  static constexpr int32_t kPeticionDemoCarretera = 26;
  static constexpr int32_t kPeticionAnguloMapa = 28;
  static constexpr int32_t kPeticionDemoCampo = 33;
  static constexpr int32_t kPeticionPropsPosicion = 35;
  static constexpr int32_t kPeticionIdioma = 36;
  static constexpr int32_t kPeticionListaComandos = 37;
  static constexpr int32_t kPeticionNuevaRuta = 39;
  static constexpr int32_t kPeticionListaPOIs = 40;
  static constexpr int32_t kPeticionGeocodeBaliza = 41;
  static constexpr int32_t kPeticionDepuracion = 44;
  static constexpr int32_t kPeticionReanudar = 45;
  static constexpr int32_t kPeticionAlarmas = 47;
  // The kinds of the data-manager lists.
  static constexpr int32_t kListaMapas = 0;
  static constexpr int32_t kListaTracks = 1;
  static constexpr int32_t kListaBalizas = 2;
  static constexpr int32_t kListaRutas = 3;
  static constexpr int32_t kListaMoviles = 4;
  // Element flag of an element that a data-manager list shows as loaded.
  static constexpr uint32_t kFlagListado = 64;

  // The settings whose change needs an action once the options page closes, as they were when the
  // page opened.
  struct TInstantaneaOpciones {
    int32_t datum = 0;
    int32_t idioma = 0;
    int32_t voz = 0;
    bool flota_activa = false;
    DString carpetas_mapas;
    int32_t modo_ventana = 0;
    bool sombreado_dem = false;
    int32_t salto_color_dem = 0;
    bool curvas_nivel_dem = false;
    int32_t navegacion_estatica = 0;
    int32_t nivel_avanzado = 0;
  };

  // The application's answers. Each looks at the pending request, acts for it and clears it (the
  // exceptions are the requests whose answer is still to come).
  void EndMessageBox(int32_t respuesta);
  void EndProperties(TElementoGPS* elemento_respuesta, int32_t resultado);
  void EndLists(TElementoGPS* raiz, int32_t resultado, TElementoGPS* elegido);
  void EndInputText(int32_t resultado, char const* texto);
  void EndAskRadio(int32_t resultado, int32_t eleccion);
  void EndAskGeoCode(int32_t resultado, TGeoCode& geocode);

  // The settings as they are now.
  static TInstantaneaOpciones Take_Options_Snapshot(TDatos_QuorvGPS* documento);
  // What the options page changed against the snapshot, acted on in order.
  void Apply_Options(TInstantaneaOpciones const& antes);
  // The new language and what follows it: the texts of the maps, the voice, the field names, the
  // pages and the map index. False, with the language left as it was, when it cannot be selected
  // (the error is shown).
  bool Change_Language(int32_t idioma);
  // A new options tree in place of the last one, and the page of it to show: the named section, "GPS"
  // for the device command without a name, else the root; the language command's tree is the single
  // language choice. The settings are kept to compare when the page closes (pending 2). Null with the
  // error text when the tree cannot be read or lacks the section (no tree is kept then).
  TConfigManager* GetConfigManager(DString& error, TComandasQuorvGPS comanda, char const* seccion);
  // Opens the named file at once (1 when it opened), or asks the application for a file of the kind
  // (pending 9); 0 then, and without the file-open callback.
  int32_t Ask_File_Open(int32_t tipo, char const* nombre, char const* titulo);

  // ---- The data manager's lists ----
  void Get_Lista_Elems(int32_t tipo, VectorP<TElementoGPS>& lista);
  void Get_Lista_Elems_Campos(int32_t tipo, TCampos& columnas, DString& titulo);
  void Get_Context_Menu_List(int32_t tipo, TElementoGPS* fila, TVectorComandas& menu);
  // Maps and reliefs only: opens one that is not loaded, releases a relief in use.
  void Load_Unload_Element(int32_t tipo, TElementoGPS* fila);
  void Desplaza_Orden_Elements(int32_t tipo, TElementoGPS* fila, int32_t delta);
  // Appends the context menu of an application's data-field box.
  void GetContextMenuPolivData(TVectorComandas& menu, TEnumCampo campo);
  // The answer to 41: a new waypoint of the asked list at the found place, shown with its page
  // (pending 4).
  void Waypoint_From_Geocode(TGeoCode& geocode);


  // ---- Downloads from the GPS device (visor_descargas_gps.cpp) ----
  // The receiver's waypoints become the user waypoint file ("GPS waypoints n"); on a failure the file
  // keeps what it held.
  void Download_GPS_Waypoints();
  // The receiver's routes are added to the route collection; only without an interaction going on.
  void Download_GPS_Routes();
  // The receiver's tracks, shown while they arrive in a progress track; then cleaned, split at long
  // pauses, named after their dates, trimmed and added to the track collection.
  void Download_GPS_Tracks();
  // What follows a track transfer (`bien` its success): the download list is emptied into the
  // collection, asking whether to split and to trim.
  void Process_Downloaded_Tracks(bool bien);
  // The highest sequence number a downloaded track's name is tried with.
  static constexpr int32_t kMaxNumeroDescarga = 98;

  // ---- Demonstrations and the routing speed test (visor_demos.cpp) ----
  // Announces the on-road or the off-road demonstration; its answer starts it (pending 26 or 33).
  void Announce_Demo(bool carretera);
  // Needs the close-page callback; only the answer to an announcement starts one.
  void Start_Demo();
  // Times the decoding of the road networks 1 and 0 of the only loaded map.
  void Routing_Speed_Test();

  // ---- Saving, closing, deleting and clearing (visor_guardar.cpp) ----
  // The start thread still at work is cancelled and waited for; its hand-overs answer false.
  void Stop_Start_Work() override;

  // The snapshot taken with the options tree.
  TInstantaneaOpciones opciones_antes;
  // Downloaded tracks between the transfer and their processing; owned.
  VectorP<TVolGPS> tracks_descargados{0, 10, true};

  // ---- Requests of other programs (visor_interfaz_externa.cpp) ----
  // Where a request's answer goes: its connection, and its transport mode (below 3 the exchange
  // file, else a message on the connection).
  struct TDestinoAPI {
    int conexion = -1;
    uint32_t modo = 3;
  };
  // The application's window message 17698: the request's code and its number in the transport's
  // table. The request is taken from the table once and freed here; an unknown number is ignored.
  void Ejec_QuorvGPS_API(WPARAM codigo, LPARAM numero);
  // The actions numeric codes and letters share; false when the request was refused (api_rechazada
  // then set) or its action failed.
  bool Execute_API_Request(int32_t codigo, char const* texto);
  // The request line of a text request (mode below 3: the exchange file) as letter and parameters;
  // false with the error text, or with an empty one when the request ends without a word.
  bool API_Read_Request(plat::ApiRequest const& peticion, DString& letra, DString& parametros, DString& error);
  void API_Send_Text(TDestinoAPI const& destino, char const* texto);
  void API_Send_Ok(TDestinoAPI const& destino);
  void API_Send_Error(TDestinoAPI const& destino, int32_t numero);
  // The queue pair of a request above mode 3: the answer travels on the request's own connection, so
  // the number is only told in the log.
  bool API_Open_Queues(uint32_t numero);
  void API_Close_Queues();
  // Whether another program may write the setting: a key of the key table, outside "GPRS", whose value
  // names no code, file, folder, library, server or secret.
  static bool API_Setting_Writable(char const* seccion, char const* clave);
  // The exchange files of the file modes, in the runtime folder.
  static DString API_Exchange_File(char const* nombre);
  // The letters of a text request; the answer, if any, goes to `destino`.
  void API_Letter(DString const& letra, DString const& parametros, TDestinoAPI const& destino);
  // A handed-over NMEA sentence through the moving-map step, then the repaint and a continuous-redraw
  // step.
  void API_NMEA(char const* sentencia);
  // Everything closed and the application told to quit.
  void API_Quit();
  // Starts the transport: every request that arrives is posted to the viewer's window as message
  // 17698, whose handler calls Ejec_QuorvGPS_API; the transport's refusals go to the common log.
  // False with the reason in `error`. Set_Window calls it; a second call binds again, in the runtime
  // folder of now and for the window of now. Shutdown stops it.
  bool API_Listen(DString* error);
  static void API_Stop_Listening();
  // The queue pair last opened (0: none).
  uint32_t cola_api = 0;
  // Set by Execute_API_Request when it refused the request before its action ran.
  bool api_rechazada = false;
  // ---- Painting and the repaint gate (visor_pintado.cpp) ----
  static constexpr uint32_t kPausaRepintadoMs = 1500;
  static constexpr uint32_t kPintadoLentoMs = 3000;
  static constexpr uint32_t kPausaTimerPlayMs = 2000;
  // How long the last layer paint took; read by the repaint gate.
  std::atomic<uint32_t> duracion_pintado_capas{0};
  // The client area is wider than it is high.
  bool apaisado = false;
  // A hint shown at a map position (empty: none).
  DString texto_pista;
  TPuntoCoord coordenada_pista;
  TSpeedLimitGauge velocimetro;
  // When the keep-alive last ran (0: never).
  uint32_t ultimo_actu_pantalla = 0;
  bool actu_pantalla_hecho = false;
  // The paint clock's reading when the phases began, and at the last phase mark.
  uint32_t inicio_fases = 0;

  // ---- Device commands and window states (visor_comandos_dispositivo.cpp) ----
  // The 3D mode left when a position began to be chosen (-1: none).
  int32_t nivel_zoom_guardado = -1;
  // The position the coordinates page and the go-to commands work on.
  TGeoCode geocode_trabajo;
  // The alarm page, made on first use and kept (a TAlarmsManager).
  std::unique_ptr<TElementoGPS> editor_alarmas;

  // ---- The receiver search field and the queue of openings (visor_quorv_gps_pocket.cpp) ----
  // Field 2901 runs the search for the GPS receiver and shows what it found.
  bool On_Field_Click(TEnumCampo campo) override;
  // An opening whose message the window dropped unserved (it went first) is answered as refused,
  // so that its worker stops waiting.
  static void Release_Queued_Opening(uint32_t mensaje, WPARAM w_param, LPARAM l_param);
};
