#pragma once

#include <cstdint>

#include "engine/base/dstring.h"
#include "engine/base/export.h"
#include "engine/base/string_nom_fitx.h"
#include "engine/base/temps.h"
#include "engine/base/vectores.h"
#include "engine/elements/elemento_gps.h"

class TManagerFilesMain;

// One node of a document file list: the root of a kind, a folder, a date group or a file. The element
// name (`nom`) is the full path of the file or folder.
class QUORV_API TManagerFiles : public TElementoGPS {
 public:
  static constexpr int32_t kNodoFichero = 0;
  static constexpr int32_t kNodoRaiz = 1;
  static constexpr int32_t kNodoCarpeta = 2;
  static constexpr int32_t kNodoGrupoFecha = 3;

  TManagerFiles(TElementoGPS* padre, TManagerFilesMain* dueno, int32_t tipo_nodo);
  ~TManagerFiles() override;
  TManagerFiles(TManagerFiles const&) = delete;
  TManagerFiles& operator=(TManagerFiles const&) = delete;

  // A scanned root or folder is scanned again when its scan is older than this (seconds).
  static constexpr double kSegundosReexplorar = 20.0;
  // More files than this in one node are grouped by the dates their names begin with.
  static constexpr int32_t kMaxSinAgrupar = 10;

  // Fills an unscanned node and rescans a stale one, then lists the children; with the owner's
  // "hide loaded" switch a child already in the list or open in the document is left out.
  void ObtenHijos(VectorP<TElementoGPS>& hijos) override;
  // An unscanned root or folder answers that it has children (they are found when it opens).
  int32_t TieneHijos() const override;
  // The display name; the element name keeps the full path.
  void Nom__Elemento(DString& nombre) override;
  // Tracks 3, waypoint files 4, other files 5; roots, folders and date groups 9.
  TDibIGyMask* GetIcon(int32_t& indice_icono, TStringNomFitx& fitx_icono) override;
  // A file node offers its visible box when the owner allows it: ticking it opens the file in the
  // document, unticking closes the element it opened.
  bool Visible_Modificable() override;
  void Modifica_Visible(bool visible) override;
  // The node itself or any node below it.
  bool Busca_Elemento_GPS(TElementoGPS const& elemento) const override;
  // The owner builds the menu of every node of its list.
  bool SetMenuPopup(TVectorComandas& menu, EFlagsContextMenuElemGPS flags_menu, int32_t punto) override;

  // A child node of the same list.
  virtual TManagerFiles* New_Child(int32_t tipo_nodo);

  // A folder node scans its own path, a root the folders of its list; then the node is scanned now.
  void Rellena();
  // Sorts the children by path and moves those whose display names begin with a date into groups of
  // the year (level 0), month (1) or day (2), placed first; a group of more than 10 is grouped again
  // at the next level.
  void Agrupa_Por_Fecha(int32_t nivel);
  // The document that opens and closes the files: the top of the element tree.
  TElementoGPS* Documento();

  DString nombre_mostrado;
  int32_t tipo_nodo;
  // Owned.
  VectorP<TManagerFiles> hijos{50, 50, true};
  // The document's element of this file while it is open; not owned.
  TElementoGPS* elemento_cargado = nullptr;
  int32_t tipo_elemento = TipoObj_Generico;
  TManagerFilesMain* dueno;
  uint8_t explorado = 0;
  int32_t valor_grupo = 0;
  int32_t nivel_grupo = -1;
  TTempsUTC hora_exploracion;

 private:
  // The entries of one folder; the number of files added.
  int32_t Explora_Carpeta(TStringNomFitx const& carpeta);
  bool Es_Del_Tipo(TStringNomFitx const& fichero) const;
  // The loaded element, unless the document no longer holds it (then it is forgotten).
  TElementoGPS* Elemento_Cargado_Vigente();
};

// The root of the file list of one element kind, held by its document collection. It is its own owner
// and keeps the kind's element type and the list's switches.
class QUORV_API TManagerFilesMain : public TManagerFiles {
 public:
  TManagerFilesMain(TElementoGPS* padre, int32_t tipo_elemento);

  // The data folder the list scans (empty: the folders of the setting "Data"), the subfolder where recorded files of the kind lie, the kind and
  // whether files the document has open stay out of the list.
  void Set_Up(char const* carpeta, char const* subcarpeta, int32_t tipo, bool salta_cargados);
  // Forgets what was listed: the list is empty and unscanned, no node keeps a loaded element.
  void Reset();
  // The next listing scans the folders again.
  void Rescan() { Reset(); }
  // The menu of one node of this list.
  virtual bool SetMenuPopup_Node(TVectorComandas& menu, TManagerFiles& nodo);

  DString carpeta;
  DString subcarpeta;
  uint8_t oculta_cargados = 1;
  uint8_t ofrece_visible = 1;
};

// Waypoint files: the nodes offer the command that loads a waypoint file.
class QUORV_API TManagerFilesWpts : public TManagerFilesMain {
 public:
  explicit TManagerFilesWpts(TElementoGPS* padre) : TManagerFilesMain(padre, TipoObj_Balizas) {}
  bool SetMenuPopup_Node(TVectorComandas& menu, TManagerFiles& nodo) override;
};

// Routes: the nodes offer the command that makes a new route.
class QUORV_API TManagerFilesRtes : public TManagerFilesMain {
 public:
  explicit TManagerFilesRtes(TElementoGPS* padre) : TManagerFilesMain(padre, TipoObj_Ruta) {}
  bool SetMenuPopup_Node(TVectorComandas& menu, TManagerFiles& nodo) override;
};
