#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <shared_mutex>
#include <thread>

#include "engine/base/dstring.h"
#include "engine/base/export.h"
#include "engine/base/string_nom_fitx.h"
#include "engine/base/thread_zkv.h"
#include "engine/base/vectores.h"
#include "engine/elements/elemento_gps.h"
#include "engine/geo/punto_coord.h"
#include "engine/maps/layers/map_combination_set.h"
#include "engine/maps/mapa.h"

class TCapaPolilineas;
class TEntradasRetenidas;
class TGeoCode;
class TIndiceMapas;
class TMapaVectorialBase;
class TMonitorProc;
class TRelieves;
class TRoutingEngine;
class TRedMapa;
class TRuta;
struct TNetworkHit;
struct TRouteRequest;

// An address search asked of the open maps: the text, and optionally the map (file name with
// extension, or "/routingmap") and the country to search in.
// The maps the user has open (element type 25, "Charts"), a child of the document's data root that
// is never saved by itself. The maps are kept twice: in load order, which decides the primary map (the
// one whose projection and scale lead the view), and in drawing order, most detailed first, which
// decides what is drawn on top and which map answers a query at a point. The set limits how many maps
// and how much map memory are open, shows the reliefs of its hypermaps (and the document's reliefs)
// as maps when "Dems_as_Maps" is on, applies the map-combination rules after every change and carries
// the routing engine. User-interface thread; the routing thread reads it only under the routing
// engine's lock.
class QUORV_API TCjtoCharts : public TElementoGPS {
 public:
  // Opens a map file by name and adds it to the set; installed by the viewer that shows the document.
  using TCargadorMapa = bool (*)(void* contexto, TStringNomFitx const& nombre, DString& error);
  // Runs `Load_Map_By_Name` of the name on the user-interface thread for a caller on another thread and
  // waits for its answer; false when the monitor cancels the wait or the opening fails. Installed by
  // the viewer beside the loader, served from its message queue.
  using TPasoCargador = bool (*)(void* contexto, TStringNomFitx const& nombre, TMonitorProc* monitor,
                                 DString& error);

  explicit TCjtoCharts(TElementoGPS* padre);
  TCjtoCharts(TCjtoCharts const&) = delete;
  TCjtoCharts& operator=(TCjtoCharts const&) = delete;
  ~TCjtoCharts() override;

  // ---- Element operations ----
  void Vacia() override;
  bool Valida(DString& error) override;
  void Cambia_Datums_Todo(int32_t datum_desde, int32_t datum_hacia) override;
  bool Retorna_Val_Campo_Global(TEnumCampo campo, TValCampo& valor, bool en_unidad_usuario, bool con_unidad) override;
  bool Incre_Extremos(TRectCoord& rect) override;
  // The drawn maps, flagged as loaded (64), placeholders left out; then the catalogue's maps and
  // grids at the tree position that are not loaded, flag 64 clear.
  void ObtenHijos(VectorP<TElementoGPS>& hijos) override;
  // The drawn maps; 0 while a placeholder is all that is drawn.
  int32_t TieneHijos() const override;
  // The data manager's list of maps around a position (everywhere when it is unset), each group
  // sorted by name: the drawn maps, flagged as loaded (64); then the catalogue's maps there that are
  // not loaded, those with a display name first, then those without, then hypermaps; then the
  // catalogue's grids there that are not in use; the catalogue's flag 64 cleared. The catalogue
  // entries stay valid until the next list is collected.
  void Collect_For_List(VectorP<TElementoGPS>& lista, TPuntoCoord const& posicion);
  TDibIGyMask* GetIcon(int32_t& indice_icono, TStringNomFitx& fitx_icono) override;
  bool NombreElemNatural() const override;
  void Obten_Campos_Props(TCampos& campos) override;
  bool Campo_Global_Editable(TEnumCampo campo) const override;
  bool Modifica_Campo_Global2(TEnumCampo campo, TValCampo& valor, DString& error) override;
  bool Cancela_Firma(int32_t tipo) override;
  // Moves a drawn map by `lugares` places; 0 asks whether two or more maps are drawn.
  bool Desplaza_Orden_hijo(TElementoGPS* hijo, int32_t lugares) override;
  int32_t GetComandaCampo(TEnumCampo campo) override;
  void Visible_Modificado() override;
  bool Busca_Elemento_GPS(TElementoGPS const& elemento) const override;
  bool LeeImagen(DString& error, TMonitorProc* monitor, char const* opciones) override;
  bool SetMenuPopup(TVectorComandas& menu, EFlagsContextMenuElemGPS flags_menu, int32_t punto) override;
  char const* StrForComparations() const override;
  bool BitsLoaded() override;
  // The loaded map at an index of the load order; null outside it.
  virtual TMapa* Get_Map(int32_t indice);

  // ---- The set ----
  // Takes the map (ownership passes on success): loads its image as the flags ask ((flags & 3) 1
  // loads and must succeed, 2 loads whatever the answer, else nothing), makes room for it, puts it in
  // both orders and applies the combination rules. A map already in the set is only reloaded and
  // reordered. On failure the set is as it was, the error text is the loader's, and the caller keeps
  // the map.
  bool Add_Map(TMapa* mapa, int32_t flags, DString& error, bool* falta_fichero, void* arg_progreso,
               char const* opciones);
  // Deletes a loaded map; false for a map that is not loaded (nothing is deleted then).
  bool Remove_Map(TMapa* mapa);
  // Unloads maps until a map of `necesario` bytes and of kind `tipo` fits: first while
  // "MapsMaxNumber" (when at least 1) is reached, a map sharing a kind bit or else the oldest; then
  // while the memory limit refuses the loaded maps' use plus the need, the oldest. Nothing is unloaded
  // while the loader runs.
  bool Make_Room(int64_t necesario, uint32_t tipo);
  bool Has_Maps() const { return Loaded_Maps.Count() > 0; }
  // No map, or one that is empty (a placeholder).
  bool Is_Empty() const;
  TMapa* Get_Primary_Map() const;
  TMapa* Get_First_Drawn_Map() const;
  void Make_Primary_Map(TMapa* mapa);
  void Move_To_Draw_Front(TMapa* mapa);
  void Move_To_Draw_Back(TMapa* mapa);
  void Cycle_Draw_Order();
  int32_t Find_Loaded_By_Kind(uint32_t bits) const;
  void Remove_Maps_With_Kind_Bit1();
  void Remove_Maps_Without_Kind_Bit1();
  void Set_Transparent_Map(TMapa* mapa);
  void Clear_Transparent_Flags();
  // Drops the merged raster and lays the reliefs in use at the end of the drawing order again.
  void Refresh_Draw_List();
  // Moves the maps without zoom limit to the primary place.
  void Apply_Primary_Order();
  int64_t Total_Memory_Use() const;
  // Pixels per metre.
  double Primary_Map_Scale() const;
  double Max_Map_Scale(int32_t zoom) const;
  bool Has_Vector_Maps() const;
  bool Has_Image_Objects() const;
  bool Has_Vector_Companion_Rasters() const;
  int32_t Count_Visible_Maps() const;

  // ---- Queries (drawing order, most detailed first) ----
  // The map under a point: first the visible maps that are not opaque and contain it, a vector map
  // only when it has a feature there (then `celda_rasgo` receives its level and feature index), then
  // the first visible map that contains it. Null for an unset coordinate or when none.
  TMapa* Find_Map_At(TPuntoCoord const& punto, float escala, int16_t clase_escala, int32_t* celda_rasgo = nullptr);
  // The answer of the last drawn map with a vector map: kind 0 road network, 2 vector data, 3
  // point-of-interest index, 4 address index; 0 for any other kind or without vector maps.
  int32_t Vector_Map_Capability(int32_t tipo);
  TMapa* Find_Map_By_Country(DString const& pais);
  // The map of the country of "DefaultCountry" whatever the kind, else the first answering it.
  TMapa* Find_Map_With_Capability(int32_t tipo);
  TMapaVectorialBase* Get_Routing_Vector_Map();
  bool Has_Geocode_Maps();
  void Clear_Geocode_Cache();
  void Select_Map_Languages();
  // After the user chose another language: every loaded vector map takes its names again in it.
  void Language_Changed();
  // "/routingmap": the routing map; otherwise the first loaded map of that file name with extension,
  // ignoring case.
  TMapa* Find_Map_By_Name(char const* nombre);
  TMapa* Find_Loaded_By_File_Name(TStringNomFitx const& nombre);
  // Opens a map through the loader, with the loading flag set meanwhile. Off the user-interface
  // thread the opening is handed over (the caller's hold of the change lock and of the routing
  // engine's lock is let go while it waits); 0 without a loader or hand-over.
  int32_t Load_Map_By_Name(TStringNomFitx const& nombre, TMonitorProc* monitor = nullptr);
  int32_t Load_Map_By_Id(int32_t id1, int32_t id2);
  // The address at a point from the first drawn map containing it that has one; empties `texto`
  // and answers false otherwise.
  bool Coords_To_Address(TPuntoCoord const& punto, float tolerancia, DString& texto);
  // The same as a place: the first drawn map containing the point whose reverse geocode (radius,
  // flags, scale and heading as the vector map takes them) finds one fills it; otherwise the place
  // is emptied and the answer is false. The caller holds the change lock.
  bool Coords_To_Address(TPuntoCoord const& punto, float tolerancia, float radio, TGeoCode& geo, int32_t flags,
                         float escala, float rumbo);
  // Count of results found, or -1.
  // The address search over the maps: the query's map (`mapa_origen`), else its country's map, else
  // every drawn map; the first positive count, else -1. The query and its five arguments are those of
  // the map's own search.
  int32_t Search_Address(TGeoCode& consulta, VectorP<TGeoCode>& resultados, int32_t flags, int32_t limite,
                         DString& siguientes, TPuntoCoord const& referencia);
  void Search_POI_At(TPuntoCoord const& punto, float radio, char const* nombre, char const* texto,
                     VectorP<TElementoGPS>& resultados);
  // The point-of-interest layers, sorted by name; flag 16 takes only each map's "POIs" layer.
  void Collect_POI_Layers(int32_t flags, TPuntoCoord const& punto, char const* nombre,
                          VectorP<TCapaPolilineas>& capas);

  // ---- Routing bridge ----
  // A route between the request's start and goal on the road networks of the maps, filling its route
  // and, on failure, its error text. The routing thread's call: the change lock is held shared for the
  // whole run (nothing it uses is deleted meanwhile), the routing engine's lock after it.
  virtual bool Calculate_Route(TRouteRequest& peticion);
  // The coarse route on the two main-road networks that serves as the corridor of the route job;
  // null when none is found or it has no point. The caller owns the route.
  TRuta* Calculate_Main_Road_Route(TRouteRequest& peticion, TMonitorProc* monitor, TRedMapa* red_inicio,
                                   TRedMapa* red_fin, uint32_t& ms, int32_t& cuenta);
  // Places a point on the road network of a map: its first network, the point in the network's datum,
  // the nearest link within the tolerance (degrees, handed to the network unchanged).
  bool Locate_On_Map(TMapa& mapa, TPuntoCoord const& punto, float& tolerancia, bool flag, TNetworkHit& hit);
  // Tries every drawn road map containing the point; a later map replaces a hit only when it matches
  // within 0.9 times the tolerance of the one before. Without a hit, the catalogue's local road maps
  // at the point are opened through the loader (the monitor may cancel a handed-over opening) and
  // tried until one has a road there. False when none has.
  bool Locate_On_Network(TPuntoCoord const& punto, float tolerancia, bool flag, TNetworkHit& hit,
                         TMonitorProc* monitor = nullptr);
  // The routing engine's network table from the loaded maps again, and their caches freed; under the
  // change lock (shared), then the engine's lock.
  virtual void Reset_Routing_Networks();

  // ---- The change lock ----
  // The lists change and maps are deleted only under it, held exclusively by the changing
  // operations (on whatever thread runs them; again by the same thread at no cost). The routing
  // thread holds it shared for a whole route, so nothing it uses is deleted under it. Lock order:
  // the paint lock, this lock, the routing engine's lock.
  class QUORV_API TBloqueoCompartido {
   public:
    explicit TBloqueoCompartido(TCjtoCharts& conjunto);
    ~TBloqueoCompartido();
    TBloqueoCompartido(TBloqueoCompartido const&) = delete;
    TBloqueoCompartido& operator=(TBloqueoCompartido const&) = delete;

   private:
    TCjtoCharts& conjunto_;
  };
  // The shared side only when it is free at once: a reader thread that holds a moving object's lock
  // never waits for a change (the change's maker may be waiting for that moving object). Held when the
  // thread already holds the lock, shared or as the changer.
  class QUORV_API TBloqueoCompartidoIntento {
   public:
    explicit TBloqueoCompartidoIntento(TCjtoCharts& conjunto);
    ~TBloqueoCompartidoIntento();
    TBloqueoCompartidoIntento(TBloqueoCompartidoIntento const&) = delete;
    TBloqueoCompartidoIntento& operator=(TBloqueoCompartidoIntento const&) = delete;
    bool Tomado() const { return tomado_; }

   private:
    TCjtoCharts& conjunto_;
    bool tomado_ = false;
    bool propio_ = false;
  };
  // Tests: the calling thread takes (true) or lets go (false) the change lock as a change does.
  void Hold_Change_For_Testing(bool tomar);
  // Raised by every change of the lists: a caller that let the lock go sees whether it must look again.
  uint32_t Change_Count() const { return cambios_.load(); }
  bool On_Ui_Thread() const { return std::this_thread::get_id() == hilo_ui_; }

  // ---- State, in order ----
  TCargadorMapa Loader = nullptr;
  void* Loader_Context = nullptr;
  // Owned.
  TRoutingEngine* Routing_Engine;
  // Set while the loader runs: a map it adds then never unloads others.
  uint8_t Loading = 0;
  // Owned, in load order.
  VectorP<TMapa> Loaded_Maps;
  // Not owned: the loaded maps in drawing order, then the reliefs shown as maps.
  VectorP<TMapa> Drawn_Maps;
  // The calibration frame of the merged multi-map raster; empty otherwise.
  TMapa Default_Map;
  int32_t Last_Rasterization_Mode = 0;
  // The document's; not owned.
  TRelieves* Relief_Set = nullptr;
  TIndiceMapas* Catalogue = nullptr;
  // Where the element tree lists the catalogue's maps.
  TPuntoCoord Tree_Position;
  TMapCombinationSet Combination_Rules;
  TPasoCargador Loader_Handover = nullptr;
  void* Loader_Handover_Context = nullptr;

  // Keeps the set whole while it is painted. The merged multi-map raster renders its cells by painting
  // the set on the cell loaders' threads, so every paint of the set (the screen's and each cell's) holds
  // it, and so does every change of the set or of a map in it (its lists, deletions, image loads and
  // reloads, the visible flag, alpha and semi-transparent flag of its maps) on whatever thread makes it.
  // Recursive; taken before the set's other locks and the routing engine's.
  TCriticalSection* Paint_Lock() const { return &paint_lock_; }

  // The exclusive side of the change lock, re-entrant for its owner thread. The document takes it
  // too while its reliefs change, which the reader threads' altitude queries read under the shared
  // side.
  class QUORV_API TBloqueoCambio {
   public:
    explicit TBloqueoCambio(TCjtoCharts const& conjunto);
    ~TBloqueoCambio();
    TBloqueoCambio(TBloqueoCambio const&) = delete;
    TBloqueoCambio& operator=(TBloqueoCambio const&) = delete;

   private:
    TCjtoCharts& conjunto_;
    bool tomado_;
  };

 private:
  int32_t Carga_Por_Cargador(TStringNomFitx const& nombre);
  int32_t Busca_Direccion_En(TMapa* mapa, TGeoCode& consulta, VectorP<TGeoCode>& resultados, int32_t flags,
                             int32_t limite, DString& siguientes, TPuntoCoord const& referencia);

  mutable std::shared_mutex cambio_;
  mutable std::atomic<std::thread::id> dueno_cambio_{};
  std::atomic<uint32_t> cambios_{0};
  std::thread::id hilo_ui_;
  static bool Primario_Al_Principio();
  // A loaded map has the file name.
  bool Esta_Cargado(TStringNomFitx const& nombre) const;
  // A relief of the relief set in use has the file name.
  bool En_Relieves(TStringNomFitx const& nombre) const;
  int32_t Indice_Primario() const;
  // Takes the loaded map at `indice` out of both orders and out of the relief set, then deletes it.
  void Borra_Cargado(int32_t indice);
  // The map's hypermap reliefs leave the drawing order and the relief set.
  void Quita_Relieves_De(TMapa& mapa);
  void Tras_Cambio(TMapa* mapa);
  void Mueve_Dibujado(TMapa* mapa, int32_t destino);

  mutable TCriticalSection paint_lock_;
  // The catalogue entries that the last `ObtenHijos` listed, held until the next one lists others
  // (under `hijos_lock_`): the tree uses them after the call, while a scan may drop them.
  std::unique_ptr<TEntradasRetenidas> hijos_catalogo_;
  // The same for the data manager's last list, held apart so that one listing never lets go what the
  // other still shows.
  std::unique_ptr<TEntradasRetenidas> lista_catalogo_;
  TCriticalSection hijos_lock_;
};
