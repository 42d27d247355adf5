#pragma once

#include <cstdint>

#include "engine/base/dstring.h"
#include "engine/base/export.h"
#include "engine/base/vectores.h"
#include "engine/elements/baliza.h"
#include "engine/elements/elemento_gps.h"
#include "engine/geo/rect_coord.h"

class TContenedor;
class TFicheroZKV;
class TItemXML;
class TMonitorProc;
class TboolConfig;
class TfloatConfig;
class TstringConfig;

// An ordered list of waypoints: the base of the waypoint file and of routes and tracks. Every
// waypoint's parent is the list. Edits of a read-only or locked list are refused (false, or -1 for an
// insertion).
class QUORV_API TBalizasBase : public TElementoGPS {
 public:
  using Compara = int (*)(TBaliza const* a, TBaliza const* b, void* contexto);

  TBalizasBase(TTipoObjetoGPS tipo, TElementoGPS* padre);
  TBalizasBase(TBalizasBase const&) = delete;
  TBalizasBase& operator=(TBalizasBase const&) = delete;
  ~TBalizasBase() override;

  // How many waypoints the list holds (empty slots included in the count, skipped by every loop).
  int32_t Numero() const;
  TBaliza& Waypoint(int32_t i) { return balizas[i]; }
  TBaliza const& Waypoint(int32_t i) const { return balizas[i]; }
  bool Existe(int32_t i) const { return balizas.Exists(i); }
  int32_t Find_Waypoint(TBaliza const* baliza) const;
  // Name equal to the text without case; -1 when none.
  int32_t Find_Waypoint_Name(char const* nombre) const;
  // Inserts at the position (-1 appends), takes the waypoint over as its parent and marks the list
  // modified when asked; the position, or -1 (the waypoint not taken) when the list refuses edits.
  int32_t Insert_Waypoint(TBaliza* baliza, int32_t posicion, bool marca);
  void Append_Copies(TBalizasBase const& otra);
  // Moves the other list's waypoints here (no copies); merging a list into itself does nothing.
  virtual void Merge_From(TBalizasBase& otra);
  void Sort_Waypoints(Compara compara, void* contexto);
  static int Compare_Latitude(TBaliza const* a, TBaliza const* b, void* contexto);
  // A name "prefix" + counter ("%s%03d") that no waypoint of the list has, without case; the prefix
  // defaults to the setting "Default_Wpt_Name" of section "Balizas" ("wpt").
  void Set_Automatic_Name(TBaliza& baliza, char const* prefijo);
  // Index of the waypoint nearest to the position (great circle), the first of equal distances; -1 for
  // an empty list.
  int32_t Nearest_Waypoint(TPuntoCoord const& posicion) const;
  // Packed storage for a list about to be filled in one go: the next n waypoints that `New_Waypoint`
  // makes share one allocation. False (and waypoints of their own) past the largest block.
  bool Reserve_Packed(int32_t n);
  // A new waypoint appended to the list (from the packed block while it has room). For the loaders,
  // which fill lists they have locked themselves: neither refused nor marked as a change.
  TBaliza* New_Waypoint();
  // Removes empty slots; the waypoints stay where they are in memory, so pointers to them held by the
  // viewer or a route stay valid.
  void Compact();
  // The extent from the waypoints again; the kept extent no longer stands.
  void Recompute_Extent();
  // Whether the list may be changed.
  bool Editable() const { return !EsSoloLectura() && (flags & kFlagBloqueado) == 0; }

  bool PermisoBorrarArchivo() override;
  void Cambia_Datums_Todo(int32_t datum_desde, int32_t datum_hacia) override;
  void Vacia() override;
  void ObtenHijos(VectorP<TElementoGPS>& hijos) override;
  int32_t TieneHijos() const override;
  bool Desplaza_Orden_hijo(TElementoGPS* hijo, int32_t lugares) override;
  bool Busca_Elemento_GPS(TElementoGPS const& elemento) const override;
  void TeGuarde() override;
  bool Saca_Hijo(TElementoGPS& hijo) override;
  int32_t Indice_Subobjeto(TElementoGPS const* subobjeto) const override;
  bool GravateComo(TStringNomFitx const& nombre, DString& error, TMonitorProc* monitor, char const* opciones) override;
  // Every waypoint; without waypoints the kept extent of a list read only up to its extent.
  bool Incre_Extremos(TRectCoord& rect) override;
  // Each waypoint as a GPX item of that name ("wpt", "rtept") under the parent, in WGS 84; false with
  // the waypoint's text at the first without a position.
  bool Write_GPX_Waypoints(TItemXML& padre, char const* nombre_item, DString& error) const;
  // Ground heights for the waypoints and their polylines, once the retry time has come, the ground
  // source has heights and the frame's budget allows; a height the source lacks leaves the altitude.
  // While the source is still loading some of them, the list asks again 3000 ms later.
  void ApoyaSuelo(TAltServer& servidor) override;

  TRectCoord extension;
  // Set by a reader that stopped at the extent line: the stored extent stands for the waypoints.
  bool extension_guardada = false;

  // ---- Kept for the proximity search ----
  // Set by a sort by latitude; an insertion, a move or a change of a waypoint clears it.
  bool orden_latitud = false;
  // From the last extent computation: how many waypoints it saw, their largest alarm radius in whole
  // metres, and whether one of them has none.
  int32_t cuenta_extension = -1;
  int32_t radio_maximo = 0;
  bool hay_sin_radio = false;

  // The table of the waypoints, each allocated on its own or inside a packed block (`Reserve_Packed`);
  // no change of the list moves or copies a waypoint, so a waypoint handed out stays valid.
  VectorQ<TBaliza> balizas;
  // The block `New_Waypoint` takes from; the list's hold on it ends when it is full or the list empties.
  TBloqueBalizas* bloque = nullptr;
  // Set after loading a GPX file whose waypoints all use the default symbol.
  int32_t aspecto_defecto = 0;
  // The tick at which to ask for ground heights again: 1 at once, 0 when done.
  uint32_t reintento_suelo = 1;
};

// A waypoint file (element type 3): the list with its file name, attachments, automatic naming, fields
// and menus.
class QUORV_API TBalizas : public TBalizasBase {
 public:
  // A list kind that never takes a default file name.
  static constexpr int32_t kSinNombreDefecto = 2;

  explicit TBalizas(TElementoGPS* padre = nullptr, int32_t tipo_lista = 0);
  ~TBalizas() override;

  void Merge_From(TBalizasBase& otra) override;
  // Takes the other file's name, second text and empty flag and a copy of its waypoints.
  void Assign(TBalizas const& otra);
  void Recompute_Max_Scale();
  // A new waypoint at the position with an automatic name (and the symbol when given), appended and
  // drawn at once; null when the list refuses edits.
  TBaliza* New_Waypoint_At(IDCcoord* dc, TPuntoCoord const& posicion, char const* simbolo);
  bool Visible_At_Scale(double pixeles_por_metro) const;

  TContenedor* GetContenedor(int32_t subobjeto) override;
  void Vacia() override;
  TStringNomFitx Get_Nom_Guardar_Como() override;
  bool Retorna_Val_Campo_Global(TEnumCampo campo, TValCampo& valor, bool en_unidad_usuario, bool con_unidad) override;
  // The attachments (717) as the shared attachment page; null for other fields.
  TElementoGPS* Retorna_Val_Campo_Elemento(TEnumCampo campo) override;
  bool Clonate(TTipoObjetoGPS tipo, void* destino) const override;
  // The icon the point-of-interest layer set, else icon number 4.
  TDibIGyMask* GetIcon(int32_t& indice_icono, TStringNomFitx& fitx_icono) override;
  void Obten_Campos_Props(TCampos& campos) override;
  bool Campo_Global_Editable(TEnumCampo campo) const override;
  bool Modifica_Campo_Global2(TEnumCampo campo, TValCampo& valor, DString& error) override;
  TEnumTipoMagnitudes Magnitud_Campo(TEnumCampo campo) override;
  bool Visible_Modificable() override;
  void Visible_Modificado() override;
  void Set_Default_New_Name() override;
  void TeModifique() override;
  // A list without waypoints is modified only when it had been saved: emptying a saved file is a
  // change to ask about, a new empty list is none.
  bool Modificado() const override;
  int32_t Dragable(int32_t x, int32_t y) const override;
  bool Aceptas_Drag(TElementoGPS& arrastrado, bool soltando) override;
  bool SetMenuPopup(TVectorComandas& menu, EFlagsContextMenuElemGPS contexto, int32_t punto) override;
  // The folder of the preferred symbol set ("IconosBalizas_Combo_2"), whose images the symbol cache
  // takes from the zip set named like it.
  char const* GetPathIcons() override;
  virtual int32_t Memory_Size();

  // ---- Files (engine/elements/fichero_balizas.cpp, balizas_texto.cpp, balizas_gpx.cpp) ----
  // By extension: WPT (own text or OziExplorer), MRK, BWPT, GPX, LOC and the map plug-ins' waypoint
  // formats read; WPT, BWPT and GPX written.
  bool LeeEx(TStringNomFitx const& nombre, DString& error, TMonitorProc* monitor, bool solo_extension,
             char const* opciones) override;
  bool Lee(TStringNomFitx const& nombre, DString& error, TMonitorProc* monitor) override;
  bool GravateComo(TStringNomFitx const& nombre, DString& error, TMonitorProc* monitor, char const* opciones) override;
  bool Save_WPT(TStringNomFitx const& nombre, DString& error, TMonitorProc* monitor);
  bool Write_WPT(TFicheroZKV& fichero, DString& error, TMonitorProc* monitor);
  bool Read_WPT(TFicheroZKV& fichero, DString& error, TMonitorProc* monitor, bool solo_extension);
  bool Read_Ozi(DString const& primera, TFicheroZKV& fichero, DString& error);
  bool Read_LOC(TStringNomFitx const& nombre, DString& error);
  // Through the map plug-in that declares the extension: waypoints handed one by one, or a text of the
  // own format (which names the list after the path and asks for Save As).
  bool Read_Plugin(TStringNomFitx const& nombre, DString& error, TMonitorProc* monitor);
  bool Read_GPX_KMZ(TStringNomFitx const& nombre, DString& error, TMonitorProc* monitor);
  bool Write_GPX(DString& error);
  // The binary file: read locked and read-only; written with "/version=N" in the options.
  bool Lee_BWPT(TStringNomFitx const& nombre, DString& error, TMonitorProc* monitor);
  bool Grava_BWPT(TStringNomFitx const& nombre, DString& error, TMonitorProc* monitor, char const* opciones);
  void After_Load();
  void Symbol_Beside_File();

  // ---- Drawing on the map (engine/elements/baliza_pinta.cpp) ----
  // Culls by the view, counts what is shown and thins the work for large lists: nothing while the
  // user interacts with more than 500 waypoints, no labels with more than 100 then, or with more than
  // 10 shown, pixels only with more than 5000 shown. The pair's waypoints get the highlight bits 1
  // and 2. With `solo_nombrados` a waypoint without symbol name is drawn only when it has a name.
  void Paint_Waypoints(IDCcoord& dc, bool solo_nombrados, TBaliza const* resaltada1, TBaliza const* resaltada2);
  // Phase 4 only: the whole list.
  void Pinta_Elemento(IDCcoord& dc, int32_t fase, TTemps64_UTC tiempo, TParamsSubTDib* params) override;
  // How long the last paint of the list took, in milliseconds.
  float tiempo_pintado_ms = 0.0f;

  int32_t tipo_lista;
  bool origen_ozi = false;
  TContenedor* contenedor = nullptr;  // owned
  TDibIGyMask* icono = nullptr;       // not owned
  TStringNomFitx nombre_icono;
  float escala_maxima = -1.0f;
  DString texto1;
  DString texto2;
  int32_t ultimo_cercano = -1;

  // ---- Proximity alarms (engine/elements/proximidad_balizas.cpp) ----
  // Lists longer than this are not searched.
  static constexpr int32_t kMaxProximidad = 15000;
  // The waypoint whose alarm radius holds the position, the nearest first, honouring the heading
  // (radians clockwise from north, below -0.5 none) and the waypoints' directions; null when none.
  // The distance is -1 then, else in metres, negative when the waypoint is not ahead.
  TBaliza* Find_Proximity(TPuntoCoord const& posicion, float rumbo, int32_t no_usado, double& distancia);
  // Set once the size limit has been logged for this list.
  bool aviso_proximidad = false;

 private:
  // On a list in latitude order the first waypoint not south of a latitude (degrees); 0 otherwise.
  int32_t Primera_En_Banda(double sur) const;

 public:

 private:
  TStringNomFitx carpeta_iconos_;
};

// The settings of the proximity search: "DefaultRADAR_radius" (300.0 m; negative: that radius for
// every waypoint) and "SaveNearWaypoints" (off; on: waypoints without attachments count too), both of
// section "TiempoReal". Null goes back to the engine's own.
QUORV_API void Bind_Proximity_Settings(TfloatConfig* default_radar_radius, TboolConfig* save_near_waypoints);

// The settings of waypoint files: "Default_Wpt_Name" of section "Balizas" ("wpt") and
// "Simple_File_Mode" of section "AutoOpen" (off). Null goes back to the engine's own.
QUORV_API void Bind_Waypoint_File_Settings(TstringConfig* default_wpt_name, TboolConfig* simple_file_mode);
