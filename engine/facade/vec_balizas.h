#pragma once

// The document's collections of loaded files: waypoint files, point-of-interest layers, routes and
// tracks. Each is a node of the data tree, owns the elements it holds and carries the file list of
// its kind's files that lie in the data folder without being loaded.

#include <cstdint>

#include "engine/base/dstring.h"
#include "engine/base/export.h"
#include "engine/base/vectores.h"
#include "engine/elements/elemento_gps.h"
#include "engine/facade/manager_files.h"

class IDCcoord;
class TBaliza;
class TBalizasPOIs;
class TCapaPolilineas;
class TCapasPolilineas;
class TCapasPolilineasMain;
class TGeoCode;
class TMonitorProc;
class TPuntoCoord;
class TRuta;
class TVolGPS;

// What the four collections share: the owned child list and its operations.
class QUORV_API TVecElementos : public TElementoGPS {
 public:
  TVecElementos(TTipoObjetoGPS tipo, char const* nombre, TElementoGPS* padre, int32_t paso);
  ~TVecElementos() override;
  TVecElementos(TVecElementos const&) = delete;
  TVecElementos& operator=(TVecElementos const&) = delete;

  // Deletes every child.
  void Vacia() override;
  bool Busca_Elemento_GPS(TElementoGPS const& elemento) const override;
  int32_t PuedeCopiarCortarPegarBorrar() override;

  // The child at an index: a bad index reports container error 7, an empty slot error 8.
  TElementoGPS* Get_Child(int32_t indice);
  // Inserts at a position (-1 appends) without changing the element's parent; a null element reports
  // container error 16. The index it took.
  int32_t Insert_Child(TElementoGPS* elemento, int32_t posicion);
  // Index of the first child whose file name is the text, without regard to case; -1 when none.
  int32_t Find_By_Name(char const* nombre) const;
  // The sum of the children's memory sizes.
  virtual int32_t Memory_Size();
  int32_t Count() const { return hijos.Count(); }

  virtual TManagerFilesMain& Manager() = 0;

  // Owned, in load order.
  VectorP<TElementoGPS> hijos;

 protected:
  // The children in order, then the file list's entries.
  void Hijos_Y_Manager(VectorP<TElementoGPS>& lista, bool con_manager);
};

class QUORV_API TVecBalizas : public TVecElementos {
 public:
  explicit TVecBalizas(TElementoGPS* padre = nullptr, char const* nombre = "Balizas");
  ~TVecBalizas() override;

  bool Retorna_Val_Campo_Global(TEnumCampo campo, TValCampo& valor, bool en_unidad_usuario, bool con_unidad) override;
  // The files that hold waypoints or have a file name; then the file list when it is shown.
  void ObtenHijos(VectorP<TElementoGPS>& lista) override;
  int32_t TieneHijos() const override;
  TDibIGyMask* GetIcon(int32_t& indice_icono, TStringNomFitx& fitx_icono) override;
  void Obten_Campos_Props(TCampos& campos) override;
  bool Campo_Global_Editable(TEnumCampo campo) const override;
  bool Modifica_Campo_Global2(TEnumCampo campo, TValCampo& valor, DString& error) override;
  // Hands the child back without deleting it.
  bool Saca_Hijo(TElementoGPS& hijo) override;
  TTipoObjetoGPS Tipo_Obj_Hijo() override;
  bool SetMenuPopup(TVectorComandas& menu, EFlagsContextMenuElemGPS flags_menu, int32_t punto) override;
  TManagerFilesMain& Manager() override { return manager; }

  // The first waypoint whose proximity alarm the position sets off, asking the files in order; the
  // distance is -1 on entry.
  TBaliza* Find_Proximity(TPuntoCoord const& posicion, float rumbo, int32_t no_usado, double& distancia);

  TManagerFilesWpts manager;
  uint8_t muestra_manager = 1;
};

// What the point-of-interest loaders work with. The loaders run on the viewer's start thread, which
// reads no typed setting: the settings' thread copies the two folders in before it starts them.
struct QUORV_API TOpcionesCapasPOI {
  // "Directorios" "POIs" and "SpeedCams"; empty: the "TarvikData" folders beside the program.
  DString carpeta_pois;
  DString carpeta_radares;
  // Shows the file being read; null: none.
  TMonitorProc* monitor = nullptr;
};

// Point-of-interest and speed-camera layers; its children are `TBalizasPOIs`. It has no parent.
// The loaders may run on a worker while the user-interface thread paints: the children and the two
// layer sets change under the collection's write lock and are painted under its read lock; files are
// read before the lock is taken.
class QUORV_API TVecBalizasPOIs : public TVecBalizas {
 public:
  // The largest number of points of interest `Nearest_POIs` answers.
  static constexpr int32_t kMaxCercanos = 50;
  // Speed-camera files with more waypoints keep neither names nor descriptions.
  static constexpr int32_t kMaxRadaresConNombre = 3000;
  // The visibility limit the loaders give the waypoints.
  static constexpr float kEscalaVisibilidad = 5000.0f;

  TVecBalizasPOIs();
  ~TVecBalizasPOIs() override;

  // The personal layer set first, then as a waypoint collection.
  bool Busca_Elemento_GPS(TElementoGPS const& elemento) const override;

  // The personal points of interest, then the speed cameras. A second call adds no file twice.
  void Load_Layers(TOpcionesCapasPOI const* opciones);
  // The folder's waypoint files as layers of the personal set (kept in "PersonalPOIs.qlayb" there).
  void Load_Personal_POIs(TOpcionesCapasPOI const* opciones);
  // One pass over a folder and its subfolders into a layer set: a layer per file and per folder,
  // layers left without files removed. Links to folders are not followed.
  void Scan_POI_Folder(char const* carpeta, TCapasPolilineas& capas, TOpcionesCapasPOI const* opciones);
  // The folder's speed-camera files, each in the layer of its category ("Radars.qlayb" there).
  void Load_Speed_Cameras(TOpcionesCapasPOI const* opciones);
  // The category of a camera file's base name: the layer name and the collection position (-1: at
  // the end). A tag counts only after the first character.
  static void Speed_Camera_Category(char const* base, DString& capa, int32_t& posicion);

  // Every file whose layer is shown at the view's scale (speed cameras only with "ShowRADAR_alert");
  // nothing in the context's mode 2. User-interface thread.
  void Paint_Layers(IDCcoord& dc);
  // Layer id 0: the top layers of the personal set. Another id: that layer's sub-layers (without the
  // empty ones when it has items itself: its own count, the points of its file and of the files
  // below it) and the points of interest of its file nearest to the position.
  void Browse_Layers(TPuntoCoord const& posicion, int32_t id_capa, VectorP<TElementoGPS>& capas,
                     VectorP<TGeoCode>& pois);
  // Appends a geocode per waypoint of the file with its distance to the position (metres), sorts the
  // list by distance and keeps the nearest `kMaxCercanos`.
  static void Nearest_POIs(TBalizasPOIs& fichero, TPuntoCoord const& posicion, VectorP<TGeoCode>& resultado);
  // The file bound to the layer, or null.
  TBalizasPOIs* File_Of_Layer(TCapaPolilineas const* capa);
  TBalizasPOIs* POI_File(int32_t indice);

  // Owned unless the layer registry shares them; null until loaded.
  TCapasPolilineasMain* capas_personales = nullptr;
  TCapasPolilineasMain* capas_radares = nullptr;
  uint8_t personales_cambiadas = 0;

 private:
  void Escanea(DString const& raiz, DString const& carpeta, TCapasPolilineas& capas, TOpcionesCapasPOI const* opciones,
               int profundidad);
  // The layer's items: its own count, the points of its file and those of its sub-layers.
  int64_t Items(TCapaPolilineas const& capa, int profundidad);
  // Unbinds the files of a layer about to be deleted (and of its sub-layers).
  void Suelta_Capa(TCapaPolilineas const& capa);
};

class QUORV_API TVecRutas : public TVecElementos {
 public:
  explicit TVecRutas(TElementoGPS* padre = nullptr);
  ~TVecRutas() override;

  bool Retorna_Val_Campo_Global(TEnumCampo campo, TValCampo& valor, bool en_unidad_usuario, bool con_unidad) override;
  void ObtenHijos(VectorP<TElementoGPS>& lista) override;
  int32_t TieneHijos() const override;
  TDibIGyMask* GetIcon(int32_t& indice_icono, TStringNomFitx& fitx_icono) override;
  // A waypoint while at most one route is loaded; a track with the flag.
  bool Aceptas_Drag(TElementoGPS& arrastrado, bool flag) override;
  TTipoObjetoGPS Tipo_Obj_Hijo() override;
  bool SetMenuPopup(TVectorComandas& menu, EFlagsContextMenuElemGPS flags_menu, int32_t punto) override;
  TManagerFilesMain& Manager() override { return manager; }

  // The sum of the routes' own memory sizes.
  int32_t Memory_Size() override;
  // The first route calculated on the road networks, or null.
  TRuta* Get_Navigation_Route();
  // After night vision switched: every waypoint of a route calculated on the road networks takes the
  // arrow of its manoeuvre from the current icon set; one whose name changes drops its picture and
  // looks its symbol up again.
  void Refresh_Manoeuvre_Icons();
  // The route at an index, or null.
  TRuta* Route(int32_t indice);

  TManagerFilesRtes manager;
  // The file name of the route that navigation builds.
  DString nombre_ruta_navegacion{"NavigationRoute.rte"};
};

class QUORV_API TVecVuelos : public TVecElementos {
 public:
  explicit TVecVuelos(TElementoGPS* padre = nullptr);
  ~TVecVuelos() override;

  bool Retorna_Val_Campo_Global(TEnumCampo campo, TValCampo& valor, bool en_unidad_usuario, bool con_unidad) override;
  void ObtenHijos(VectorP<TElementoGPS>& lista) override;
  int32_t TieneHijos() const override;
  TDibIGyMask* GetIcon(int32_t& indice_icono, TStringNomFitx& fitx_icono) override;
  void Obten_Campos_Props(TCampos& campos) override;
  bool Visible_Modificable() override;
  // A route; layers and profiles with the flag.
  bool Aceptas_Drag(TElementoGPS& arrastrado, bool flag) override;
  TTipoObjetoGPS Tipo_Obj_Hijo() override;
  bool SetMenuPopup(TVectorComandas& menu, EFlagsContextMenuElemGPS flags_menu, int32_t punto) override;
  TManagerFilesMain& Manager() override { return manager; }

  // Makes the collection the track's parent, then inserts it.
  int32_t Add_Child(TElementoGPS* elemento, int32_t posicion);
  // Among the replayable tracks with points and usable times, the one that starts first; null when none.
  TVolGPS* First_Replay_Track();
  // The track at an index, or null.
  TVolGPS* Track(int32_t indice);
  // Deletes, from the last to the first, every track a moving object records into. The objects ask
  // the document whether it still holds their track before they touch it.
  void Remove_Recording_Tracks();

  TManagerFilesMain manager;
};
