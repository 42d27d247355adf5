#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>

#include "engine/base/dstring.h"
#include "engine/base/export.h"
#include "engine/base/string_nom_fitx.h"
#include "engine/base/thread_zkv.h"
#include "engine/base/temps.h"
#include "engine/elements/elemento_gps.h"
#include "engine/facade/datos_gps_actual.h"
#include "engine/geo/punto_coord.h"
#include "engine/tracks/punt_vol.h"

class TBaliza;
class TDibIGformat;
class TConfig;
class TDatos_QuorvGPS;
class TGeoCode;
class TProyeccion;
class TRuta;
class TTrackRutaBase;
class TScene3D;
class TSunPosition;
class TVolGPS;

// The values a moving object reads while it takes fixes. Typed settings parse their store lazily and
// belong to the UI thread, while fixes arrive on the reader threads: the UI thread builds this record
// from the settings and publishes it as one immutable copy, and every fix takes that copy once.
// Per-profile values hold the current profile's slot.
struct QUORV_API TAjustesMovil {
  // [TiempoReal]
  float MinSpeed_Moving = 0.2f;
  // 0 sensor heading while slow, 1 track heading, 2 sensor heading always.
  int32_t ModeBearing = 0;
  bool AdjustClockWithGPS_p = true;
  bool GravarTrack_MovingMap = true;
  // 0 time, 1 distance, 2 heading, 3 none.
  int32_t Modo_Intervalo_Grabacion = 0;
  // Seconds.
  int32_t Intervalo_Grabacion = 1;
  // Metres.
  float Intervalo_Grabacion_Dist = 100.0f;
  uint32_t ColorInicial__Movingmap = 0x0000FF;
  bool Mark_Home_WPT = false;
  bool Use_GPS_bearing = true;
  // m/s.
  int32_t AutModeBearingSpeed = 1;
  // 3: speed-limit sounds.
  int32_t SpeedAlertType = 2;
  // km/h; 0 none.
  float UserMaxSpeed = 0.0f;
  int32_t Comsumo_CO2_g_per_km = 0;
  int32_t OnRoadMagnet = 3;
  int32_t OnRoadMagnet_RouteDist = 20;
  int32_t OnRoadMagnet_StreetDist = 200;
  int32_t OnRoadMagnet_Bearing = 1;
  int32_t OffRoadOnRoadMode = 0;
  // Metres from the followed route beyond which the object counts as off it.
  int32_t Dist_To_Recalc_OnRoad = 50;
  bool Animate_Extrapolating = true;
  // Milliseconds of look-ahead; 0 none.
  int32_t Future_Extrapolating = 1000;
  // m/s.
  float MinSpeed_Extrapolating = 2.7777779f;
  // Milliseconds.
  int32_t MinRefresh_Extrapolating = 0;
  // Seconds of travel taken off the distance to the next waypoint; 0 none.
  float Avanzar_DistNext_ANULADO_PASIEMPRE = 0.0f;
  // Seconds.
  float Avanzar_Avisos_Maniobras = 4.0f;
  bool Waypoint_Alarm = false;
  DString Nombre_Fitx_Alarma;
  int32_t Journey_Identifier = 0;
  // The current profile's vehicle type: 0 walking and 1 cycling emit no CO2.
  int32_t Vehicle_Type = 0;
  // [Tracks]
  float Minumum_Altitude_Acumulation = 5.0f;
  // [GPRS]
  DString GPRS_Sending_Nick;
  int32_t GPRS_Sending_PointsPerPacket = 4;
  // Where recorded tracks are named.
  DString Data_Folder;
  // [Coordenadas] The datum positions are shown in: the document's road field asks the map there.
  int32_t DatumDisplay = 0;
};

// One of the eight trip counters of a moving object. Kinds: 0 trip distance, 1 odometer, 2 second
// odometer, 3 ascent, 4 descent, 5 journey (reset once per run), 6 CO2, 7 CO2 partial. Metres and
// kilograms. The odometers and the CO2 total live in the settings through the store's text calls,
// since a reader thread writes them.
class QUORV_API TTripCounter {
 public:
  // Kinds 1, 2 and 6 start from their setting.
  void Init(int32_t tipo);
  // For kind 5 only the first call of the run counts.
  void Reset();
  // A step of `distancia` metres with `subida` metres of climb (both already judged worth counting).
  void Add(float distancia, float subida);
  // Ascent and descent include the climb still pending; clamped at 0 unless counting down.
  float Value() const;
  // Kinds 1, 2 and 6 write their setting; the last stored value follows.
  void Save();
  // Metres per second since the reset; 0 below 10 m or within 1 s of it.
  float Average_Speed() const;

  // The setting a kind is kept in, or null.
  static char const* Setting_Key(int32_t tipo);
  // Tests: the journey counter may be reset again, as in a new run.
  static void Forget_Journey_Reset_For_Tests();

  int32_t tipo = 0;
  float valor = 0.0f;
  float ultimo_guardado = 0.0f;
  float acumulado = 0.0f;
  bool cuenta_atras = false;
  TTempsUTC tiempo_reset;
  float subida_pendiente = 0.0f;
  float bajada_pendiente = 0.0f;
  // Kind 5 was reset by this object in this run.
  bool reset_en_ejecucion = false;
};

// A thing moving on the map: the device's own receiver, a fleet vehicle or a replayed track. It takes
// every fix of its source (on the reader's thread, or the UI thread for positions handed over by
// another program), filters it, derives speed, heading, stop state and accelerations, keeps the trip
// counters, records the travelled track without losing a point, and reports the position to the
// live-tracking service.
//
// Locks, in this order for every thread: this object, its followed route, its fix history, its
// recording track; then the live-tracking sender's lock, then leaves (the sound queue, the fleet fix)
// and last the log. None is taken under the engine lock.
//
// Route following keeps to it: the route step runs under this object's write lock (inside Anyade) and
// takes the followed route's write lock for the whole search. Whoever changes what the object follows
// (Set_Route, Set_Target, Set_Multi_Route, Skip_Waypoint, Reset_Navigation, Forget_Route) takes this
// object's write lock itself, so no reader's step runs on a route being swapped or freed. A thread
// that works on the followed route and then on the object (the viewer adopting a recalculated route,
// the detailing of the followed route reaching its mobile) takes this object's lock first and the
// route's second; taking the route first and then waiting for the object deadlocks against a reader
// that holds the object and waits for the route.
class QUORV_API TDatosMovilMovingMap : public TElementoGPS {
 public:
  static constexpr int32_t kPuntosHistoria = 8;
  static constexpr int32_t kContadores = 8;
  // The display position is reused this long after the viewer showed it.
  static constexpr uint32_t kCacheVistaMs = 900;
  static constexpr uint32_t kIntervaloAvisoVelocidadMs = 30000;
  static constexpr uint32_t kEsperaSaltoMs = 3000;
  // Cues are said only this close to the route (metres).
  static constexpr float kDistanciaCues = 20.0f;
  // At most this many sound files in one cue.
  static constexpr int32_t kMaxCue = 10;

  explicit TDatosMovilMovingMap(TElementoGPS* padre = nullptr, TDatos_QuorvGPS* documento = nullptr);
  TDatosMovilMovingMap(TDatosMovilMovingMap const&) = delete;
  TDatosMovilMovingMap& operator=(TDatosMovilMovingMap const&) = delete;
  ~TDatosMovilMovingMap() override;

  // ---- Settings record ----
  // Builds the record from the settings and publishes it (UI thread).
  static void Refresh_Settings(TConfig& config);
  static void Set_Settings(TAjustesMovil const& ajustes);
  // The record last published (any thread).
  static std::shared_ptr<TAjustesMovil const> Settings();

  // ---- Life cycle ----
  void Activate(int32_t fuente, TVolGPS* track_grabacion);
  // `parar_flota`: the fleet control stops every mobile (nothing else differs here).
  void Deactivate(bool parar_flota = false);
  bool Is_Active() const { return activo; }
  bool Has_Data() const { return tiene_datos; }
  // Makes the track the recording track; refused for kind 3.
  bool Attach_Track(TVolGPS* track_nuevo);

  // ---- Fixes ----
  // True when the fix advanced the object and the route step succeeded.
  bool Anyade(bool forzar, TDatosGPSActual const& fix);
  TPuntoCoord Current_Position(TPuntoCoord& punto, int32_t modo, bool usa_cache, bool suelo);
  TPuntVol Last_Fix_Point();
  double Fix_Age();
  void Average_Position(TPuntoCoord& punto);
  void Destination_Position(TPuntoCoord& punto);
  // The viewer's shown position, reused by Current_Position for kCacheVistaMs.
  void Set_Viewed_Position(TPuntoCoord const& punto);

  // ---- Recording ----
  void Start_Track_Segment();
  void Set_Segment_Colour(uint32_t color);
  void Set_Segment_Data(float valor);
  void Track_File_Name(TStringNomFitx& nombre);
  void Split_Recording_Track();
  bool Delete_Track_Segment(int32_t indice);
  bool Delete_Last_Segment();
  void Mark_Home();
  bool Has_Fleet();

  // ---- Trip counters ----
  bool Get_Trip_Counter(int32_t i, float& valor, bool& cuenta_atras);
  bool Set_Trip_Counter(int32_t i, float valor, bool cuenta_atras);
  // The counter's Reset under the object's lock (the UI thread, while a reader may be adding fixes).
  bool Reset_Trip_Counter(int32_t i);
  float Journey_Value();
  double Journey_Elapsed();

  // ---- Route following ----
  // One route-following step (on the fix's thread, inside Anyade): places the object on its route or
  // measures the way to its target, counts the time off the route, sets the distances, bearing and
  // times, and speaks the next manoeuvre. `codigo` tells how far the step came (130 to 138, 1330 to
  // 1336 through the extrapolation); `salto` moves the search by a leg. False only when this step's
  // extrapolation failed.
  bool Navigation_Step(int32_t& codigo, int32_t salto);
  // No followed route or target, every distance, time and bearing unset.
  void Reset_Navigation();
  // A target or a route, and the route is not the provisional one of a recalculation.
  bool Navigation_Active();
  // Heads for the waypoint; on the followed route the legs continue from it, else the route goes.
  void Set_Target(TBaliza* baliza);
  // Follows the route from waypoint `inicio`. The followed route and the recording track are
  // ignored; null stops following and clears the target. Lines that are not routes are ignored.
  void Set_Route(TTrackRutaBase* linea, int32_t inicio);
  // The user's route of which the followed route is one stretch, and its current waypoint.
  void Set_Multi_Route(TRuta* multiple, int32_t indice);
  // +1 the next waypoint, -1 the previous one; other deltas do nothing. The position is held for
  // kEsperaSaltoMs so that the search does not move it back at once.
  void Skip_Waypoint(int32_t delta);
  bool Can_Skip_Waypoint();
  bool Can_Go_Back_Waypoint();
  // Assembles and plays the cue of a waypoint at `distancia` metres (0 when arrived).
  void Build_Voice_Cues(TBaliza* baliza, bool llegado, float distancia);
  // Says the cue of the next route waypoint again, with the distance words of the current distance,
  // without spending its warnings (`flags` as the command gives them).
  void Repeat_Voice_Cue(int32_t flags);
  // Moves the route-snapped point ahead of the last fix by what the speed and acceleration give after
  // `transcurrido` ms (plus the look-ahead); false when refused, `codigo` telling where.
  bool Extrapolate_On_Route(uint32_t transcurrido, int32_t& codigo);
  // The extrapolation for the time since the last route fix, in on-road mode (UI thread); kept as the
  // object's extrapolating flag.
  bool Extrapolated_Position();
  // An element the document deletes: when it is the followed or the parent route (or holds the
  // target) it is no longer followed, so no step runs on freed memory.
  void Forget_Route(TElementoGPS* elemento);
  // Read under the object's lock (the viewer, on the UI thread).
  int32_t Off_Route_Count();
  TTempsUTC Off_Route_Since();
  bool Target_Reached();
  // The off-route time starts again now (the viewer asked for a recalculation).
  void Restart_Off_Route_Timer();

  // ---- Seams of the vehicle state ----
  // One "X<number>=<value>" item of the state string. From a fix, the file items (87, 170, 903) take
  // only a bare file name, since a remote vehicle must not choose which file the program opens.
  void Apply_State_Item(char const* texto, bool desde_fix);

  // ---- Presentation ----
  // The heading to draw, radians.
  float Display_Heading();
  // The vehicle state: "A" + name + "*", then "X<number>=<value>*" for each item that is set; "*",
  // "%", CR and LF in a text are written as "%" and two hexadecimal digits.
  void State_String(DString& texto);
  // Named objects only: the state string in section "Vehicles" under the name (as a key, "=", "[",
  // "]", ";", "%", CR and LF of the name escaped the same way).
  void Save_State();
  void Load_State();
  // The key a name is stored under.
  static DString State_Key(char const* nombre);
  bool GetCoordsView(int32_t punto, TPuntoCoord& posicion, float& rumbo_vista, bool& rota, float& velocidad_vista,
                     int32_t& tipo_camara, int32_t modo, float& escala) override;
  void SetViewedPos(TPuntoCoord const& posicion) override;
  // Named: the display name, else the name; the own GPS: "GPS", or "DaDIZ: " and the nickname with a
  // fleet.
  void Nom__Elemento(DString& texto) override;
  // In the selected drawing pass (highlight bit 1, as waypoints read it), when active and with data:
  // a light-red circle of radius 15 pixels around the shown position.
  void Pinta_Elemento(IDCcoord& dc, int32_t modo, TTemps64_UTC tiempo, TParamsSubTDib* params) override;
  // The icon at the shown position and its label. `actual` (the fleet's current mobile) and `varios`
  // (several shown) are the fleet control's; the drawing does not depend on them. Inactive, without
  // data, hidden or outside the view: nothing. Without a bitmap a cross; a bitmap turned by the shown
  // heading relative to the map and scaled by `Cursor_Size` (0 or less, the default, counts as 1); a
  // stale icon gets the "error.png" overlay.
  void Pinta(IDCcoord& dc, bool actual, bool varios);
  // Plan view: the rings, the heading line and its parallels, the motion vectors and the elastic line.
  // `movimiento`: speed, longitudinal and lateral acceleration and the turn radius (metres, positive
  // turning right).
  void Pinta_Auxiliares(IDCcoord& dc, TPointIG const& pixel, float rumbo, std::array<float, 4> const& movimiento,
                        TPuntoCoord const& ancla);
  // The 3D icon at the shown position in the 3D view; false when its model is not available (the
  // plan icon is drawn instead). A model that fails to read is logged with its text and not read again.
  bool Pinta_Icono_3D(IDCcoord& dc, TPuntoCoord const& posicion, float rumbo);
  // Stale: the last fix without valid time or fix quality, or a named vehicle's fix older than 600 s.
  bool Icon_Stale();
  // Extends the rectangle by the current position when active and with data.
  bool Incre_Extremos(TRectCoord& rect) override;
  // No icon of the list (-1); the file of Icon_Bitmap_Name.
  TDibIGyMask* GetIcon(int32_t& indice_icono, TStringNomFitx& fitx_icono) override;
  // None here: a replay object answers its track.
  virtual TElementoGPS* Get_Played_Track();
  // The per-profile icon setting (a simulation's for kind 3), a named vehicle's own icon file, else
  // "arrow.bmp".
  virtual DString Icon_Bitmap_Name();
  // The 3D model file in the program's data folder.
  virtual DString Icon_3D_File();
  // The name or display name; unnamed "Sim" or "DaDIZ", with ":" and the nickname when there is one.
  virtual DString Display_Name();
  // The data fields the application shows (UI thread, under the object's read lock).
  bool Retorna_Val_Campo_Global(TEnumCampo campo, TValCampo& valor, bool en_unidad_usuario, bool con_unidad) override;
  // The property page and its edits.
  void Obten_Campos_Props(TCampos& campos) override;
  bool Campo_Global_Editable(TEnumCampo campo) const override;
  // Edits of 903 to 908 save the vehicle state.
  bool Modifica_Campo_Global2(TEnumCampo campo, TValCampo& valor, DString& error) override;
  // 903 offers the symbol cache's moving-map icons; other fields as the base.
  bool Get_Lista_Campo(IDCcoord* dc, TEnumCampo campo, VectorP<TValCampo>& lista) override;
  // The element's context menu. The long menu is the one asked with context bit 2 (the element's own
  // entries, as the element lists show them); the map's menu (bit clear) gets nothing from the unnamed
  // own receiver without a fleet. Under a fleet control with two vehicles or more: 280 (make it the
  // current mobile), 282 (its properties) and 247 (the fleet's list), the default item being 280 unless
  // this vehicle is the selected one, then 282; a named vehicle also 286 (go to it).
  bool SetMenuPopup(TVectorComandas& menu, EFlagsContextMenuElemGPS contexto, int32_t punto) override;
  static constexpr EFlagsContextMenuElemGPS kMenuLargo = 2;

  // ---- Program-wide state ----
  // Stopping is never reported while set; a same-time merge clears it.
  static std::atomic<bool> forzar_movimiento;
  // Fixes that qualified for the clock check.
  static std::atomic<int32_t> contador_reloj;
  // Route searches far from the route; every 256th looks over the whole route. Several reader threads
  // count it.
  static std::atomic<uint32_t> busquedas_lejanas;
  // Tests: the clock and speed-warning ticks restart.
  static void Reset_Program_State_For_Tests();

  // ---- Data model ----
  // Identity and kind.
  int32_t tipo_fuente = 0;
  int32_t id_fuente = 0;
  DString nombre;
  DString nombre2;
  DString fichero_icono;
  // The bitmap painted and the name it was loaded for (the cache owns the bitmap).
  TDibIGyMask* bitmap_icono = nullptr;
  DString nombre_icono_cargado;
  bool icono_cargado = false;
  DString nombre_mostrado;
  DString texto_905;
  DString texto_907;
  DString texto_611;
  DString texto_612;
  DString fichero_foto;
  // The picture of field 87, loaded from that file; null when none loads.
  std::unique_ptr<TDibIGformat> foto;
  // An element whose fields the object shows among its own (not owned); null none.
  TElementoGPS* delegado = nullptr;
  bool activo = false;
  bool tiene_datos = false;
  // Fixes of a new time taken since creation (field 73).
  int32_t fixes_nuevos = 0;
  TDatos_QuorvGPS* documento = nullptr;  // not owned
  // Last fix.
  TDatosGPSActual ultimo_fix;
  // The fix history: exactly kPuntosHistoria points, the newest last.
  std::unique_ptr<TVolGPS> historia;
  // Motion.
  float velocidad = 0.0f;
  float velocidad_anterior = 0.0f;
  float rumbo = 0.0f;
  float rumbo_sensor = -1.0f;
  float rumbo_ruta = -1.0f;
  float rumbo_calle = -1.0f;
  bool parado = false;
  TTempsUTC tiempo_movimiento;
  // Set by reading fields 17, 25 or 39 on the UI thread.
  std::atomic<bool> cinematica{true};
  float vario = 0.0f;
  float vario_previos[2] = {0.0f, 0.0f};
  int32_t tendencia = 0;
  float aceleracion_longitudinal = 0.0f;
  float aceleracion_lateral = 0.0f;
  float velocidad_maxima = 0.0f;
  float altitud_maxima = -10000.0f;
  // Places.
  TPuntoCoord posicion_calle;
  TPuntoCoord posicion_referencia;
  std::unique_ptr<TGeoCode> geocode;
  TPuntoCoord posicion_vista;
  uint32_t tick_vista = 0;
  bool hay_posicion_vista = false;
  TPuntoCoord ancla_elastica;
  TBaliza* casa = nullptr;  // owned
  // Owned, made on the first "go to the mobile": the place other mobiles head for to reach this one.
  // Before the mobile is deleted the fleet makes every other mobile forget it.
  TBaliza* objetivo_propio = nullptr;
  TBaliza* seguidor = nullptr;  // not owned
  TPuntVol punto_dudoso;
  bool hay_punto_dudoso = false;
  // Recording.
  TVolGPS* track = nullptr;  // the document's
  bool nuevo_tramo = true;
  TTempsUTC tiempo_guardado;
  // Set by the fleet control when recording starts.
  TTempsUTC inicio_grabacion;
  // Trip counters.
  TTripCounter contadores[kContadores];
  // Position average of a receiver standing still, degrees.
  double suma_lon = 0.0;
  double suma_lat = 0.0;
  int32_t muestras = 0;
  // Live tracking: UTC seconds of the last track point sent.
  double ultimo_enviado = 0.0;
  // Route following.
  TRuta* ruta = nullptr;  // the document's
  TRuta* ruta_multiple = nullptr;
  int32_t indice_multiple = -1;
  bool destino_alcanzado = false;
  TBaliza* objetivo = nullptr;
  TBaliza* objetivo_fijado = nullptr;
  float posicion_ruta = -1.0f;
  float distancia_ruta = -1.0f;
  float distancia_ruta_extrapolada = -1.0f;
  float distancia_desde_ruta = 10000.0f;
  float distancia_siguiente = -1.0f;
  float distancia_destino = -1.0f;
  double tiempo_siguiente = -1.0;
  double tiempo_destino = -1.0;
  float rumbo_objetivo = -1.0f;
  TPuntoCoord punto_ruta;
  int32_t fuera_de_ruta = 0;
  TTempsUTC fuera_desde;
  uint32_t tick_espera = 0;
  bool hay_espera = false;
  uint32_t tick_fix_ruta = 0;
  // The next route waypoint at the snapped point: the target while on the route (owned).
  std::unique_ptr<TBaliza> copia_siguiente;
  // The followed route's waypoint the copy was made from (its attachment list is copied once).
  TBaliza const* copia_de = nullptr;
  // The route-snapped point of the last search (punto_ruta may hold the extrapolated one).
  TPuntoCoord punto_cercano;
  // The fleet control's Follow_Route: the route is followed on roads, and from its start.
  bool ruta_por_carretera = false;
  bool seguir_desde_inicio = false;
  // The last extrapolation of the display position moved it.
  bool extrapolando = false;
  // Drawing.
  std::atomic<bool> mostrado{false};
  TTempsUTC tiempo_pintado;
  std::unique_ptr<TProyeccion> proyeccion;
  std::unique_ptr<TSunPosition> sol;
  // The 3D icon's model, read once on the painting thread; null when it did not load.
  std::unique_ptr<TScene3D> icono_3d;
  bool icono_3d_leido = false;
  // Timers.
  uint32_t tick_aviso_velocidad = 0;
  bool hay_aviso_velocidad = false;
  int32_t minuto_guardado = -1;

 private:
  bool Campo(TEnumCampo campo, TValCampo& valor, bool en_unidad_usuario, bool con_unidad);
  // The missing "symbols\internal" pictures are logged again.
  static void Olvida_Extras();
  // Display_Heading under the caller's lock.
  float Rumbo_Mostrado(TAjustesMovil const& ajustes);
  // The distance to the next item of cache entry k (fields 351, 367 to 371) under the object's lock;
  // `con_respaldo`: the entry's stored distance when the object is not placed ahead of it.
  bool Campo_Siguiente(int32_t k, bool con_respaldo, TValCampo& valor, bool en_unidad_usuario, bool con_unidad);
  bool Anyade_Cuerpo(bool forzar, TDatosGPSActual const& fix, TAjustesMovil const& ajustes, int32_t& paso);
  bool Filtro_Saltos(TPuntVol const& punto);
  void Reloj(TDatosGPSActual const& fix, TAjustesMovil const& ajustes);
  void Avisos_Velocidad(TAjustesMovil const& ajustes);
  void Contadores(TAjustesMovil const& ajustes);
  void Graba_Track(TPuntVol const& punto, TAjustesMovil const& ajustes);
  void Guarda_Grabacion(bool forzado);
  void Send_Live_Position(TAjustesMovil const& ajustes);
  void Geocodifica(TAjustesMovil const& ajustes);
  TPuntVol& Ultimo_Historia();
  int32_t Limite_Grabacion(TAjustesMovil const& ajustes) const;
  // Route following (engine/navigation/datos_movil_navegacion.cpp).
  bool Paso_Navegacion(int32_t& codigo, int32_t salto, TAjustesMovil const& ajustes);
  bool Extrapola(uint32_t transcurrido, int32_t& codigo, TAjustesMovil const& ajustes);
  void Cue(TBaliza* baliza, bool llegado, float distancia, bool repetir, TAjustesMovil const& ajustes);
  void Sube_Fuera_De_Ruta();
  void Copia_Siguiente(TBaliza const& siguiente, TPuntoCoord const& punto, bool con_posicion);
  // Applies a segment edit to the points the file already holds.
  bool Edita_Fichero(double inicio, double fin, int32_t color, bool borra);

  // A leaf: the viewer's shown position, written on the UI thread and read by a reader's fix.
  TCriticalSection seccion_vista_;
};
