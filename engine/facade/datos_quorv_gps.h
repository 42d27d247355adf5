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

class TBaliza;
class TBalizas;
class TDatosGPSActual;
class TDatosMovilMovingMap;
class TEventoGPS;
class TGeoCode;
class TIndiceMapas;
class TMapa;
class TPuntoCoord;
class TRectCoord;
class TRelieve;
class TRuta;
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

  // Reverse geocoding: the street nearest to the position within the search distance (metres), with
  // the heading as a hint (radians, -1 none), into the geocode. False when no street was found (always,
  // until the document's map services answer). Any thread.
  virtual bool Coords_a_Geocode(TPuntoCoord const& posicion, float distancia, TGeoCode& geocode, float rumbo);
  // The terrain altitude at the position from the loaded elevation models, or the default. Any thread.
  virtual float Get_Altitude(TPuntoCoord const& posicion, float defecto);

  // Stores the application window and makes the event target on it (the previous one is deleted).
  void Set_Window(HWND ventana);
  // Gives the collections their display names from the language tables (after they are loaded).
  void Set_Collection_Names();
  // The application's message box: kept here and handed to the element layer, so that element
  // operations ask through the same function.
  void Set_MessageBox_Callback(TFuncMessageBox funcion, void* usuario);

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
  TVolGPS* Get_Recording_Track(char const* nombre);
  // The relief of the file, read when not loaded yet: in the slow process unless the fleet is active,
  // the options hold "/nothread" or the caller asks for none; with `simple` through the element
  // loader. Null, and nothing added, when it cannot be read.
  TRelieve* Load_DEM(char const* nombre, int32_t tipo, bool simple, char const* opciones, bool sin_thread);
  // The document loads nothing for such files.
  TElementoGPS* Open_Other_File(char const* nombre);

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

  // ---- Track replay ----
  // Seconds of the replayed track per second: 0 paused, negative rewinding.
  virtual float Replay_Rate();
  // The replayed moment; unset before a replay starts.
  virtual TTempsUTC Replay_Clock();
  // One step of the moving-map timer for a replay object: the clock advances by the elapsed time at
  // the replay rate and the object's track gives the fix at that moment, handed to the virtual port
  // as a GGA sentence when port entry 0 is that port, else to the caller (`listo`, `cambiado`). The
  // replayed track starts again at its end. False when paused, when the object replays nothing (the
  // replay stops and no object is current) or at a replayed route's end.
  bool Replay_Step(TDatosMovilMovingMap* movil, uint32_t ms, bool& cambiado, TDatosGPSActual& fix, bool& listo);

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

 private:
  // Lets go of an element the document is about to delete: no moving object keeps it, nor the selection.
  void Suelta(TElementoGPS* elemento);
};

// The document of the device build: it knows the viewer that shows it.
class QUORV_API TDatos_QuorvGPS_Pocket : public TDatos_QuorvGPS {
 public:
  explicit TDatos_QuorvGPS_Pocket(TElementoGPS* padre = nullptr) : TDatos_QuorvGPS(padre) {}
  // Stops every position source first, so that no reader posts to a target being deleted.
  ~TDatos_QuorvGPS_Pocket() override;

  // The view through the viewer; without one, as the base.
  void Invalidate() override;
  void Invalidate2() override;
  double Get_View_Scale() override;
  // Metres per pixel of the view: the inverse of the zoom factor times the primary map's pixels per
  // metre, that product itself when it is 1e-5 or less; 0 while the view has nothing to show.
  double GetEscalaMPix() override;

  // Not owned; set by the facade once the viewer has bound the document.
  TVisor_QuorvGPSPocket* visor = nullptr;
};
