#pragma once

// The fleet control: the document member that holds the moving objects on the map and starts and
// stops the real-time position readers that feed them.

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "engine/base/export.h"
#include "engine/base/temps.h"
#include "engine/base/vectores.h"
#include "engine/base/thread_zkv.h"
#include "engine/elements/baliza.h"
#include "engine/elements/elemento_gps.h"
#include "engine/facade/alarma_campo.h"
#include "engine/facade/datos_gps_actual.h"

class TDatos_QuorvGPS;
class TDatosMovilMovingMap;
class TEventoGPS;
class IDCcoord;
class TGeoCode;
class TListaGeoCodes;
class TThreadTiempoReal;
class TTrackRutaBase;
class TVolGPS;
class TPointIG;

// The mobiles are shared by the fleet's list and the reader threads that hand them fixes: a mobile
// that leaves the list lives on while a reader still holds it.
using TMovilCompartido = std::shared_ptr<TDatosMovilMovingMap>;

// Threads: the readers call Set_GPS_Fix and New_Fix (with Find_Or_Add_Mobile) on their own threads;
// everything else is the UI thread's. The list of mobiles is kept under the fleet's own lock, a leaf
// held only to change or copy the list (nothing but the log is taken under it; a mobile's own lock
// only after it is let go). A mobile that leaves the list goes to the retired list, emptied by the UI
// thread alone once no reader holds a mobile taken from the list, so a pointer the UI thread took
// stays good for the whole of the UI thread's step.
class QUORV_API TControlFlota : public TElementoGPS {
 public:
  static constexpr int32_t kReaders = 3;
  // Live vehicles followed at most: their names come from the network.
  static constexpr int32_t kMaxVehiculos = 256;

  // The document owns the fleet and is handed to every mobile it makes (none in tests). The own
  // receiver's mobile is made at once (Ensure_Own_Mobile).
  explicit TControlFlota(TElementoGPS* padre = nullptr, TDatos_QuorvGPS* documento = nullptr);
  // Stops every reader.
  ~TControlFlota() override;
  TControlFlota(TControlFlota const&) = delete;
  TControlFlota& operator=(TControlFlota const&) = delete;

  // Called by the readers on their own threads. Virtual so that tests can record what a reader hands
  // over. Copies the fix into the fleet fix under its lock, and into the fix record of the only mobile
  // when there is exactly one.
  virtual void Set_GPS_Fix(TDatosGPSActual const& fix);
  // Stamps the last data time and judges the fix (position valid, connection state not 0, year 2008 or
  // later); the mobile of the source and the fix's name (found or made) takes it, and this is its
  // answer. False when no mobile results. Holds no lock of its own while the mobile takes the fix.
  virtual bool New_Fix(int32_t source_id, TDatosGPSActual const& fix);
  // The index of the mobile of a position, found or made. Without a name: the first unnamed mobile of
  // the source, asked for its recording track when it has none, the fix is valid and tracks are
  // recorded, else a new one (`creado` set). With a name: the named mobile while it has a recording
  // track; one without is replaced by a new mobile of the name (`creado` clear); a new name gets a new
  // mobile (`creado` set) unless kMaxVehiculos are followed already. -1 when none results. The
  // activation runs on the UI thread (it touches the document): a reader asks for it and waits at most
  // the bound of Call_On_UI_Thread; without an answer the mobile has no recording track yet.
  int32_t Find_Or_Add_Mobile(int32_t source_id, char const* nombre, bool& creado, bool fix_valido,
                             TTempsUTC const& tiempo_fix);
  // A new mobile of the source and name, activated now with its recording track and its saved state
  // applied, appended; the only mobile becomes current. Its index.
  int32_t Add_Mobile(int32_t source_id, char const* nombre);
  // UI thread: the recording starts at the time; unless "AskMovingMapTrackName" holds, the document's
  // track of the mobile's file name records; the mobile is activated with the source and that track.
  void Activate_Mobile(int32_t source_id, TDatosMovilMovingMap* movil, TTempsUTC const& tiempo);
  // UI thread: an empty list gets the own receiver's mobile (source 0, at index 0), its newest history
  // point read from "LastGPSPosition" with the time now when the text reads. The own mobile, or null
  // when the list holds others only.
  TDatosMovilMovingMap* Ensure_Own_Mobile();
  // The text of "LastGPSPosition": the position's file form, or longitude, latitude and perhaps the
  // altitude in degrees and metres separated by ","; false (the point untouched) unless it reads as a
  // plausible position.
  static bool Parse_Last_Position(char const* texto, TPuntoCoord& punto);
  // The mobile of source 0 without a name, or null.
  TDatosMovilMovingMap* Own_Mobile();
  // Whether New_Fix would hand this fix to a mobile as a valid position.
  static bool Fix_Valid(TDatosGPSActual const& fix);

  // A copy of the fleet fix, taken under the same lock as the writes, so no half-copied fix is seen.
  TDatosGPSActual Get_GPS_Fix();
  TTempsUTC Last_Data_Time();
  // The time of the last position becomes now (a position handed over on the user-interface thread).
  void Stamp_Data_Time();

  // Where the readers post, and where a reader asks the UI thread to activate a mobile.
  void Set_Event_Target(TEventoGPS* target) { Event_Target.store(target); }
  // UI thread. Publishes the link settings for the new reader, stops the kind's reader and starts a new
  // one with the event target. Kinds 0 and 1 have their own slots; any other kind uses slot 2.
  void Start_Reader(int32_t kind, TEventoGPS* target);
  // -1: every kind. The fleet fix's connection state becomes 0 first; the reader's thread is waited
  // for (holding no lock) and the reader deleted.
  void Stop_Source(int32_t kind);
  // A negative kind asks whether any source is active; kinds 0 to 2 whether that reader exists.
  bool Has_Source(int32_t kind);
  bool Has_Source_2() { return Has_Source(2); }
  // A kind of 0 or more starts its reader; in every case no mobile stays current.
  void Start_Source(int32_t kind, TEventoGPS* target);
  // Stops the kind's readers (-1 every kind) and deactivates its mobiles, from the last to the first;
  // the first active mobile becomes current, and the replay ends when no reader of the kind is left.
  void Stop_Mobiles(int32_t kind, bool parar_flota);
  // Some mobile is active, or some reader exists.
  bool Is_Active();
  // False during a replay or while GPS port entry 0 is the virtual port; else Is_Active.
  bool Is_Active_Without_Selection();
  // False without a replay; else Is_Active.
  bool Is_Active_With_Selection();
  // Some active mobile has taken a fix since it was made.
  bool Any_Active_With_Data();
  // False without a reader of kind 0; else whether the profile's static navigation is on.
  bool Get_Static_Navigation();
  // Static navigation follows the profile's setting alone.
  bool Set_Static_Navigation() { return false; }
  // "GravarTrack_MovingMap", as the moving objects' published settings hold it.
  static bool Record_Track_Setting();
  // The reader of a kind, or null (tests, the viewer's state).
  TThreadTiempoReal* Reader(int32_t kind);

  // 6 during a replay; 0 while nothing is active; else by the fleet fix: 3 no connection, 2 connecting,
  // 4 connected without a position, 5 with one.
  int32_t Fleet_Status();
  // The external program's fleet commands: "2" the number of mobiles, "3,<index>" a mobile's position,
  // altitude, name and second text, "8" the status; anything else answers an error text.
  void Fleet_Text_Command(char const* comando, DString& respuesta);
  // Fleet fields (601, 86, 349, 366, 602, 49, 90, 330, 346); any other is the current mobile's, tested
  // against its alarm without sound.
  bool Retorna_Val_Campo_Global(TEnumCampo campo, TValCampo& valor, bool en_unidad_usuario, bool con_unidad) override;
  void Reset_Stopwatch();
  // Each recording track appends its new points to its file, keeping at most "ViewTrackRecordingPoints"
  // + 4 in memory (a failure is logged and the emptying goes on); every mobile goes and the own mobile
  // is made again. UI thread; a reader handing a fix meanwhile keeps its mobile until it lets go.
  void Vacia() override;
  // The tree of the data pages: the mobiles, the current one selected, icon 7.
  void ObtenHijos(VectorP<TElementoGPS>& hijos) override;
  // Every mobile's extent; when a mobile added one, a rectangle under 50 m both ways then grows by
  // 500 m on every side.
  bool Incre_Extremos(TRectCoord& rect) override;
  // The viewer's closing: every mobile deactivated with the flag, every reader stopped, every mobile
  // deleted (the own mobile too, until Ensure_Own_Mobile).
  void Close(bool parar_flota);
  TElementoGPS* ObtenHijoSelect() override;
  int32_t TieneHijos() const override { return Mobile_Count(); }
  TDibIGyMask* GetIcon(int32_t& indice_icono, TStringNomFitx& fitx_icono) override;
  // The current mobile's recording track: a new segment from here, the last segment gone, the colour
  // and the value of the segment being recorded. Nothing without a current mobile.
  void Split_Track();
  bool Delete_Last_Segment();
  void Set_Segment_Colour(uint32_t color);
  void Set_Segment_Data(float valor);
  // The current mobile's trip counter i (false without a current mobile).
  bool Get_Trip_Counter(int32_t i, float& valor, bool& cuenta_atras);
  bool Set_Current_Mobile_Field(int32_t i, float valor);
  void Reset_Trip_Counter_0() { Reset_Trip(0); }
  void Reset_Trip_Counter_1() { Reset_Trip(1); }
  void Reset_Trip_Counter_2() { Reset_Trip(2); }
  void Reset_Trip_Counter_3() { Reset_Trip(3); }
  void Reset_Trip_Counter_4() { Reset_Trip(4); }
  void Reset_Trip_Counter_5() { Reset_Trip(5); }
  void Reset_Trip_Counter_6() { Reset_Trip(6); }
  void Reset_Trip_Counter_7() { Reset_Trip(7); }
  // The current mobile's kept maximum of field 71 (the highest altitude) and 72 (speed) become 0.
  void Reset_Max_Field_71();
  void Reset_Max_Field_72();
  // The mobile of the lowest index, or null.
  TDatosMovilMovingMap* First_Mobile();
  // The first active mobile becomes current, or none.
  void Select_First_Active();

  // The current moving object (the one the map follows and the profile graph marks), or null. The
  // only mobile becomes current; without a current one, the mobile whose newest fix is the youngest
  // not in the future; a recording track the document no longer holds is let go.
  TDatosMovilMovingMap* Get_Current_Mobile();
  // The current mobile's index (chosen first as Get_Current_Mobile does), -1 without one.
  int32_t Get_Current_Mobile_Index();
  // Unchanged when the mobile is not the fleet's.
  void Select_Mobile(TDatosMovilMovingMap* movil);
  // The replay ends, every replay mobile goes inactive and the first active mobile becomes current.
  void Reset_Selection();
  // The current mobile's shown position, destination and averaged standing position. An invalid
  // current mobile is first the first active one, else the first mobile; without mobiles the point is
  // unset.
  void Get_Current_Position(TPuntoCoord& punto);
  void Get_Destination_Position(TPuntoCoord& punto);
  void Get_Current_Fix_Position(TPuntoCoord& punto);
  // The index of the mobile recording into the track, or -1.
  int32_t Find_Mobile_By_Track(TVolGPS const* track);
  // ---- The list (any thread; the pointers are for the UI thread, see the class) ----
  // A copy of the list, taken under the fleet's lock.
  std::vector<TMovilCompartido> Mobiles() const;
  int32_t Mobile_Count() const;
  // The mobile at the index, or null.
  TDatosMovilMovingMap* Mobile(int32_t indice) const;
  // The mobile's index in the list, or -1.
  int32_t Mobile_Index(TDatosMovilMovingMap const* movil) const;
  // Takes ownership; the first object added becomes current.
  TDatosMovilMovingMap* Anyade_Movil(TDatosMovilMovingMap* movil);
  // The object leaves the list (retired, deleted once no reader holds it); the current one becomes
  // none when it was that one.
  void Elimina_Movil(TDatosMovilMovingMap* movil);
  // UI thread: deletes the retired mobiles unless a reader holds a mobile of the list; the current
  // mobile is let go first when it is one of them. How many remain retired.
  int32_t Release_Retired();

  // ---- Navigation orders (the current mobile, else the first) ----
  // The waypoint becomes the target; a waypoint (not null) also goes to the history.
  void Go_To_Waypoint(TBaliza* baliza);
  // Follows the route (null stops) from waypoint `inicio`; `desde_inicio` is also the road-route flag
  // (the route was computed on roads and may be recalculated). With "AskReRoutingAtStart"
  // "IsRoutingNow" tells whether a route was given.
  void Follow_Route(TTrackRutaBase* linea, bool desde_inicio, int32_t inicio = 0);
  // The user's route the followed stretch belongs to (a route element; anything else clears it), and
  // the index of its waypoint being gone to.
  void Set_Goto_Target(TElementoGPS* elemento, int32_t indice = 0);
  // "IsRoutingNow" off and every mobile's navigation reset.
  void Stop_Navigation_All();
  // The current mobile's destination: the last waypoint of its followed route, else its target; the
  // geocode takes its name and position. False when there is none.
  bool Get_Destination_Geocode(TGeoCode& geocode);

  // The display system's name, the two labels ("LAT" and "LON" for degrees, else "X" and "Y") and
  // the two coordinate texts of the current mobile's shown position (the first mobile's when none is
  // current) in "DatumDisplay"; UTM keeps its zone with the easting.
  void GetStringCoords(DString& sistema, DString& etiqueta_1, DString& etiqueta_2, DString& valor_1, DString& valor_2);

  // ---- Replay mobiles (kind 3, replaying a track on the document's replay clock) ----
  // The replay source becomes 1, or 0 while GPS port entry 0 is the virtual port; the replay mobile at
  // that index takes the track, else a new one (speed factor 1) goes in there. It is marked active and
  // becomes current.
  TDatosMovilMovingMap* Replay_Track(TTrackRutaBase* track);
  // The replay mobile of the track, else a new one at the replay source's index (the end without a
  // replay); marked active. `seleccionar`: it becomes current and its index the replay source.
  TDatosMovilMovingMap* Add_Replay_Mobile(TTrackRutaBase* track, bool seleccionar);

  // ---- Painting ----
  // Every mobile paints itself, told whether it is the current one and whether several are shown
  // (more than one, unless the second of two is a replay). The retired mobiles are let go first.
  void Paint_Mobiles(IDCcoord& dc);
  // While the fleet is active and the live-tracking sender exists, its status text in an info box
  // across the view, when sending is on or the sender has a text to show.
  void Paint_Sender_Status(IDCcoord& dc);
  // The index of the last visible mobile whose shown position lies within `radio` pixels (L1) of the
  // pixel; -1 unless more than one visible mobile is not a replay.
  int32_t Pick_Mobile_At(TPointIG const& pixel, IDCcoord& dc, int32_t radio);
  // Null, or one of the fleet's objects.
  void Set_Current_Mobile(TDatosMovilMovingMap* movil);
  // Before the document deletes an element: from the last object to the first, each under its write
  // lock, no object keeps it (or a waypoint it holds) as its target, followed route, followed waypoint
  // or recording track any more; an object that replays it is deleted.
  void Forget_Element(TElementoGPS const* elemento);

  // ---- History, favourites and itinerary (UI thread; each list read from the application-data
  // folder on first use, an unreadable file leaving it empty) ----
  TListaGeoCodes* GetListaBalizasHistorics();
  // The last entry within 50 m takes the place's position, texts and identifiers and moves to the
  // front; otherwise a copy goes first and the list keeps at most 15 entries. Saved at each change.
  void Add_To_History(TGeoCode const& geocode);
  // A copy of the newest entry's short text and position in a waypoint the fleet keeps; null when the
  // history is empty.
  TBaliza* Get_Last_Historic();
  // The waypoint Get_Last_Historic fills (the fleet's own: a mobile may head for it).
  TBaliza const* Last_Historic_Waypoint() const { return &ultima_historia_; }
  TGeoCode* Peek_Last_Historic();
  // Kind 1 the itinerary (the history loaded as well); any other kind the favourites, sorted when
  // first loaded.
  TListaGeoCodes* GetMyDestinations(int32_t kind);
  // Saves the list the kind names (kind 1 the itinerary, else the favourites); false when that list
  // was never loaded or the save fails (the list stays in memory).
  bool SaveMyDestinations(int32_t kind, DString& error);
  TGeoCode* GetHomeGeocode();
  void Set_Home(TGeoCode const& geocode);
  // The file names, in the application-data folder.
  static constexpr char const* kFicheroHistoria = "historics.gwpt";
  static constexpr char const* kFicheroFavoritos = "MyDestinations.gwpt";
  static constexpr char const* kFicheroItinerario = "Itinerary.gwpt";
  static constexpr int32_t kMaxHistoria = 15;
  static constexpr double kRadioHistoria = 50.0;

  // ---- Field alarms (UI thread) ----
  // One alarm of section "Alarms" per field number of "Activated_Alarms" ("TiempoReal", "," between).
  void Load_Alarms(TConfiguracion* almacen = nullptr);
  // The field's alarm, or null; the alarms are loaded on first use.
  TAlarmaCampo* Find_Alarm(TEnumCampo campo);
  // The field's alarm, made when missing.
  TAlarmaCampo* Get_Alarm(TEnumCampo campo);
  // Every alarm stores itself; one with neither threshold on is deleted; the others' fields, each with
  // a "," after it, become "Activated_Alarms".
  void Save_Alarms(TConfiguracion* almacen = nullptr);
  // Tests the value (converted to metric unless it is) against the field's alarm: a firing alarm sets
  // the value's flag and, when sounding is allowed and the alarm has a sound, queues its sound.
  bool Check_Alarm(TEnumCampo campo, TValCampo& valor, bool metrico, bool suena);
  // Every alarm against the current object's value of its field, with sound.
  void Comprobar_Alarmas();

  TDatos_QuorvGPS* documento = nullptr;  // not owned
  // Read by the readers when they ask the UI thread for an activation.
  std::atomic<TEventoGPS*> Event_Target{nullptr};
  int32_t Last_Started_Kind = -1;
  VectorP<TAlarmaCampo> alarmas{0, 10, true};
  bool alarmas_cargadas = false;

 private:
  static int32_t Slot(int32_t kind) { return kind == 0 || kind == 1 ? kind : 2; }
  void Reset_Trip(int32_t i);
  // The current mobile for the position queries, repaired as they say.
  TDatosMovilMovingMap* Movil_Posiciones();
  // The mobile the navigation orders go to: the current one, else the first.
  TDatosMovilMovingMap* Movil_Ordenes();
  // The reader's side of Find_Or_Add_Mobile: the mobile itself, counted as held (Suelta_Movil).
  TMovilCompartido Busca_O_Anyade(int32_t source_id, char const* nombre, bool& creado, bool fix_valido,
                                  TTempsUTC const& tiempo_fix);
  TMovilCompartido Nuevo_Movil(int32_t source_id, char const* nombre, bool con_track, TTempsUTC const& tiempo);
  // Runs the activation on the UI thread: at once there, else asked of it through the event target.
  void Activa_En_UI(TMovilCompartido const& movil, int32_t source_id, TTempsUTC const& tiempo, bool con_track,
                    bool con_estado);
  void Suelta_Movil(TMovilCompartido& movil);
  // A new replay mobile of the track at the index (the end when past it), its source the replay's.
  TDatosMovilMovingMap* Inserta_Replay(TTrackRutaBase* track, int32_t indice);
  // Moves the mobile to the retired list under the fleet's lock; false when it was not in the list.
  bool Retira(TDatosMovilMovingMap const* movil);
  // Retires every mobile.
  void Retira_Todos();

  // The fleet's lock: the list, the retired list and the readers' hold count.
  mutable std::mutex seccion_moviles_;
  std::vector<TMovilCompartido> moviles_;
  std::vector<TMovilCompartido> retirados_;
  int32_t en_uso_ = 0;
  bool tope_avisado_ = false;
  // The fleet is made on the UI thread.
  std::thread::id hilo_ui_;
  // Raised while Stop_Source runs: a reader's pending activation is abandoned, never waited on.
  std::atomic<int32_t> parando_{0};

  // A leaf: held for the whole copy in and every read of the fleet fix and the last data time.
  TCriticalSection seccion_fix_;
  TTempsUTC last_data_time_;
  TDatosGPSActual fleet_fix_;
  TThreadTiempoReal* readers_[kReaders] = {};
  // Written by the UI thread, and by Add_Mobile on a reader for the only mobile.
  std::atomic<TDatosMovilMovingMap*> actual_{nullptr};

 public:
  // The source id and list index of the replay mobiles; -1 while no replay runs.
  int32_t fuente_replay = -1;

 private:
  uint32_t inicio_cronometro_ = 0;
  std::unique_ptr<TListaGeoCodes> historia_;
  std::unique_ptr<TListaGeoCodes> favoritos_;
  std::unique_ptr<TListaGeoCodes> itinerario_;
  TBaliza ultima_historia_;
};
