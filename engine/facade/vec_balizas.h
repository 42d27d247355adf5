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

class TBaliza;
class TCapasPolilineasMain;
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

// Point-of-interest and speed-camera layers; its children are `TBalizasPOIs`. It has no parent.
class QUORV_API TVecBalizasPOIs : public TVecBalizas {
 public:
  TVecBalizasPOIs();
  ~TVecBalizasPOIs() override;

  // The personal layer set first, then as a waypoint collection.
  bool Busca_Elemento_GPS(TElementoGPS const& elemento) const override;

  // Owned unless the layer registry shares them; null until loaded.
  TCapasPolilineasMain* capas_personales = nullptr;
  TCapasPolilineasMain* capas_radares = nullptr;
  uint8_t personales_cambiadas = 0;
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
