#pragma once

#include <cstdint>

#include "engine/base/dstring.h"
#include "engine/base/export.h"
#include "engine/base/fichero_zkv.h"
#include "engine/base/thread_zkv.h"
#include "engine/base/string_nom_fitx.h"
#include "engine/base/temps.h"
#include "engine/base/vectores.h"
#include "engine/elements/elemento_gps.h"
#include "engine/geo/proyeccion.h"
#include "engine/geo/rect_coord.h"
#include "engine/maps/raster/level_raster.h"

class IDCcoord;
class TCapasPolilineas;
class TCapasPolilineasMain;
class TGeoCode;
class TDibIGformat;
class TDibVect;
class TMapaVectorialFast;
class TIndiceGeoCodesMPVF;
class TMonitorProc;
class TPolilineaCoords;
class TPuntoCoord;
class TRedMapa;
class TRedesMapa;
class TStackBocaTunel;
class TVectorHitQuery;

// A vector map: the drawable features, road networks and search indexes of one ".mpvf" or ".vmap"
// file, always the child (element type 20) of the map element that shows it. This base declares what
// the map element and the map set ask of a vector map; each answer here is the neutral one (no
// extent, no road network, no styles, no index, metres per pixel 0), so a map holding a vector map
// that has read nothing behaves as a map without vector data.
class QUORV_API TMapaVectorialBase : public TElementoGPS {
 public:
  explicit TMapaVectorialBase(TElementoGPS* padre);
  TMapaVectorialBase(TMapaVectorialBase const&) = delete;
  TMapaVectorialBase& operator=(TMapaVectorialBase const&) = delete;
  ~TMapaVectorialBase() override;

  // ---- Element operations ----
  void Hint_Elemento(DString& texto, TTemps64_UTC tiempo, TPuntoCoord* posicion, TTemps64_UTC tiempo2) override;
  bool Incre_Extremos(TRectCoord& rect) override;
  void Cambia_Datums_Todo(int32_t datum_desde, int32_t datum_hacia) override;
  char const* GetPathIcons() override;
  void ObtenHijos(VectorP<TElementoGPS>& hijos) override;
  int32_t TieneHijos() const override;
  bool Busca_Elemento_GPS(TElementoGPS const& elemento) const override;

  // Slot 3: the text of a found feature (its name and further texts on separate lines); empty when
  // the cell is not cached or the feature does not exist.
  virtual void Hint_Elemento(DString& texto, int32_t codigo_feature, int32_t codigo_celda);

  // ---- Slots 97 to 135, in slot order ----
  // The map element's calls name the slots the vector-map reading leaves unnamed: 100
  // `Has_Own_Scale`, 105 `Styles_After_Open`, 107 `Scale_For_File`, 108 `Contains_Coord` (false),
  // 117 `Prepare_Data`, 120 `Has_Vector_Data`, 123 `Change_Datum` (true); the rest carry their
  // position. Slots 102 and 103 both answer `Get_Projection`.

  // 97. Reads the file; the border polygon receives the map's border when the file carries a valid
  // one. With `solo_catalogo` only what a catalogue entry needs is read.
  virtual bool Open_Map_File(TStringNomFitx const& nombre, DString& error, TMonitorProc* monitor,
                             TPolilineaCoords* borde, bool solo_catalogo);
  virtual void Paint_Levels(IDCcoord& dc, uint32_t mascara_partes);
  // Draws one feature by itself, highlighted (a found feature); nothing here.
  using TElementoGPS::Pinta_Elemento;
  virtual void Pinta_Elemento(IDCcoord& dc, int32_t flags, int32_t codigo_feature, int32_t codigo_celda);
  // 99. Null: no layer-style set; the flags are not looked at.
  virtual TCapasPolilineas* Get_Layer_Styles(int32_t flags);
  // 100. The map reports a scale of its own, written as "ScaleMpix".
  virtual bool Has_Own_Scale(float& metros_por_pixel);
  // 101. Metres per pixel of the map's finest detail; 0 unknown.
  virtual float Get_Detail_Factor();
  // 102 and 103. Null: no projection of its own.
  virtual TProyeccion* Get_Projection();
  virtual int64_t Memory_Size(bool flag);
  // 105. The map wants its layer styles loaded after its data are prepared.
  virtual bool Styles_After_Open();
  virtual void Slot_106() {}
  // 107. A scale belongs with the file name (the map's file writer asks).
  virtual bool Scale_For_File();
  // 108. The map's own containment test.
  virtual bool Contains_Coord(TPuntoCoord const& punto);
  virtual bool Slot_109() { return false; }
  // The address at a position as one line of text (the map element's short form); false when none.
  virtual bool Reverse_Geocode(TPuntoCoord const& posicion, DString& texto);
  // 110. What lies at a position: flag 4 the first styled point, flag 8 a point of the geocode's layer
  // and name (here or in a neighbouring cell), otherwise the nearest road; flag 16 lets the search
  // index name the city and number. The radius is in the map's projected units, the heading in
  // radians (0: none).
  virtual bool Reverse_Geocode(TPuntoCoord const& posicion, float radio, TGeoCode& geo, int32_t flags, float escala,
                               float rumbo);
  // 111. The address search of the map's index (see TIndiceGeoCodesMPVF::Search), with the query's
  // texts taken into the map's code page and the results' texts given back in the caller's. A query
  // country that the map's name tables do not list (as a primary or an alternative name) gets 0; an
  // alternative name is answered with the primary one. The query is as it was after the call, on
  // every path. The count of matches, -1 when the map has no index or the index cannot answer; a text
  // thrown inside is logged once per map, answers -1 and leaves the caller's list as it was. With flag
  // bit 0, places found by name are refined by the reverse geocode at their position (their street,
  // their layer's name and the distance from the reference point).
  virtual int32_t Search_Address(TGeoCode& consulta, VectorP<TGeoCode>& resultados, int32_t flags, int32_t limite,
                                 DString& siguientes, TPuntoCoord const& referencia);
  // 112. The 2-bit road-level value of the road at a position.
  virtual bool Find_Road_Link(TPuntoCoord const& posicion, int32_t& valor);
  virtual void Close_Search_Index();
  virtual void Slot_114() {}
  virtual bool Find_Feature_At(TPuntoCoord const& posicion, TVectorHitQuery& consulta, int32_t escala_x10,
                               float escala);
  // 116. Told after a layer-style file was read.
  virtual void Slot_116() {}
  // 117. Prepares the data for the map's projection and datum.
  virtual bool Prepare_Data(TProyeccion const& proyeccion, int32_t datum, DString& error);
  virtual bool Select_Language();
  virtual bool Slot_119() { return false; }
  virtual bool Has_Vector_Data();
  virtual bool Slot_121() { return false; }
  virtual bool Has_Road_Network();
  // 123. Moves the map to another datum; false when it cannot.
  virtual bool Change_Datum(int32_t datum);
  virtual bool Has_POI_Index();
  virtual bool Has_Address_Index();
  virtual bool Slot_126() { return true; }
  virtual void Slot_127() {}
  virtual bool Slot_128() { return true; }
  // 129. Metres per pixel of the coarsest level shown; -1 none.
  virtual float Get_Min_Scale();
  virtual bool Load_Layer_Styles(TStringNomFitx const& nombre, DString& error);
  virtual bool Slot_131() { return false; }
  virtual bool Has_Postcodes();
  // 133. The keyboard layout offered for typing a search: groups separated by "|", each starting with
  // "#" (digits), "!" (punctuation) or "@" (letters). Without a search index, the current language's.
  virtual char16_t const* Get_Search_Keyboard();
  virtual bool Search_POI(char const* texto, TPuntoCoord const& posicion, VectorP<TElementoGPS>& resultados);
  // 134. The points of interest of an object code around a position (the default ring count); the
  // results are `TGeoCode` records owned by the list.
  virtual bool Search_POI(TPuntoCoord const& posicion, int32_t codigo, char const* texto,
                          VectorP<TElementoGPS>& resultados, VectorP<TElementoGPS>* subcapas, TMonitorProc* monitor);
  // 135. The map's road networks, or null when the first holds no data. The position and tolerance are
  // not looked at.
  virtual TRedesMapa* Get_Road_Network(TPuntoCoord const& posicion, float tolerancia);

  // Kept with the element, not interpreted.
  DString texto_libre;
  DString nombre_mapa;
  // Index of the map's datum in the datum list; -1 before opening.
  int32_t datum;
  // Handed to the owning map, which keeps them as its kind flags.
  uint32_t tipo_mapa;
  TIndiceGeoCodesMPVF* indice_busqueda;
  TTempsUTC fecha_mapa;
  double doble_cabecera;
  DString texto_cabecera;
  // Full path of the point-of-interest icon file.
  DString path_iconos;
  // A companion raster or cells with 3D records were met.
  uint8_t tiene_3d;
  int32_t id_red;
  int32_t valor_red;
  Vector<DString> nombres;
  Vector<DString> nombres_idiomas;
  Vector<DString> nombres_localizados;
  int32_t idioma_seleccionado;
  // A thrown text of the address search was logged.
  bool fallo_busqueda_registrado = false;
  // One byte kept with the map and written in the binary map record.
  uint8_t atributo;
  // Name of the point-of-interest icon file as the header gives it.
  DString fichero_iconos;
  // The map needs a frame map of its own (a blank calibration over its extent).
  uint8_t necesita_marco;
};

// The open map file, shared by painting, searches and routing; whoever moves its position holds the
// lock for the whole read.
class QUORV_API TFicheroThreaded : public TFicheroZKV {
 public:
  TFicheroThreaded() = default;
  TCriticalSection seccion;
};

// One zoom level: a grid of cells over the map's frame and the table of their file offsets.
class QUORV_API TLevelVectorialFast : public TCapaDeCeldas_BASE {
 public:
  TLevelVectorialFast(TMapaVectorialFast* mapa, int32_t indice);
  ~TLevelVectorialFast() override;

  // Reads the level header once; false, with the corrupt-file text, when the grid or its table does
  // not fit the file.
  bool Read_Level_Header(DString& error);
  // The cell holding a point given in the map's projected coordinates.
  bool Cell_Of_Point_XY(double x, double y, int32_t& columna, int32_t& fila) const;
  bool Cell_Of_Point(TPuntoCoord const& punto, int32_t& columna, int32_t& fila) const;

  int32_t columnas = 0;
  int32_t filas = 0;
  int64_t pos_cabecera = 0;
  int64_t inicio_tabla = 0;
  TMapaVectorialFast* mapa;
  double oeste = 0, este = 0, sur = 0, norte = 0;
  int32_t indice;
  uint8_t cabecera_leida = 0;
  float escala_limite = 0;
  int8_t ancho_coordenadas = 12;
  // Grid column = x * pendiente_x + origen_x; grid row = y * pendiente_y + origen_y.
  double pendiente_x = 0, origen_x = 0, pendiente_y = 0, origen_y = 0;
};

// The coding level of the cell format for a file version.
QUORV_API int32_t Coding_Level(int32_t version);

// The vector map of ".mpvf" and ".vmap" files.
class QUORV_API TMapaVectorialFast : public TMapaVectorialBase {
 public:
  explicit TMapaVectorialFast(TElementoGPS* padre);
  ~TMapaVectorialFast() override;

  bool Open_Map_File(TStringNomFitx const& nombre, DString& error, TMonitorProc* monitor, TPolilineaCoords* borde,
                     bool solo_catalogo) override;
  TProyeccion* Get_Projection() override { return &proyeccion; }
  // The extent read from the header; false while none was read.
  bool Incre_Extremos(TRectCoord& rect) override;
  bool Has_Own_Scale(float& metros_por_pixel) override;
  bool Styles_After_Open() override { return false; }
  bool Scale_For_File() override { return false; }
  bool Contains_Coord(TPuntoCoord const&) override { return false; }
  bool Prepare_Data(TProyeccion const&, int32_t, DString&) override { return true; }
  bool Change_Datum(int32_t) override { return true; }
  bool Has_Vector_Data() override { return true; }
  void TeModifique() override {}
  bool Modificado() const override { return false; }

  bool Retorna_Val_Campo_Global(TEnumCampo campo, TValCampo& valor, bool en_unidad_usuario,
                                bool con_unidad) override;
  void ObtenHijos(VectorP<TElementoGPS>&) override {}
  int32_t TieneHijos() const override { return 1; }
  bool Busca_Elemento_GPS(TElementoGPS const& elemento) const override;
  bool Load_Layer_Styles(TStringNomFitx const& nombre, DString& error) override;
  void Paint_Levels(IDCcoord& dc, uint32_t mascara_partes) override;
  using TMapaVectorialBase::Pinta_Elemento;
  // The feature code holds the level index in its low 8 bits and the feature index above them; the
  // cell code the row in its high 16 bits and the column in its low 16 bits. Only with flag bit
  // value 2, never in 3D view mode 2, and only for a cell already cached.
  void Pinta_Elemento(IDCcoord& dc, int32_t flags, int32_t codigo_feature, int32_t codigo_celda) override;
  // Appends the style set's point-of-interest layers (flag 16: only the top "POIs" layer), sorted by
  // name.
  void List_POI_Layers(int32_t flags, VectorP<TElementoGPS>& capas_poi);
  bool Has_Road_Network() override;
  TRedesMapa* Get_Road_Network(TPuntoCoord const& posicion, float tolerancia) override;
  float Get_Detail_Factor() override;
  float Get_Min_Scale() override;
  int64_t Memory_Size(bool flag) override;
  TCapasPolilineas* Get_Layer_Styles(int32_t flags) override;
  bool Select_Language() override;
  // Decodes one cell of a level into the cell element; the caller holds the file's lock.
  virtual bool Read_Cell(TDibVect& celda, TLevelVectorialFast& nivel, int32_t fila, int32_t columna);
  // 137. The points of interest of an object code near a position, within `anillos` rings of cells.
  virtual bool Search_POI_Near(TPuntoCoord const& posicion, int32_t codigo, char const* texto,
                               VectorP<TElementoGPS>& resultados, VectorP<TElementoGPS>* subcapas,
                               TMonitorProc* monitor, char const* nombre, int32_t anillos);
  // Failed cell decodings of the process so far.
  static int32_t Cell_Failures();

  // ---- Point queries ----
  using TMapaVectorialBase::Hint_Elemento;
  void Hint_Elemento(DString& texto, int32_t codigo_feature, int32_t codigo_celda) override;
  // Only cells already cached are searched: a feature is found where the map was painted.
  bool Find_Feature_At(TPuntoCoord const& posicion, TVectorHitQuery& consulta, int32_t escala_x10,
                       float escala) override;
  bool Reverse_Geocode(TPuntoCoord const& posicion, DString& texto) override;
  bool Reverse_Geocode(TPuntoCoord const& posicion, float radio, TGeoCode& geo, int32_t flags, float escala,
                       float rumbo) override;
  bool Find_Road_Link(TPuntoCoord const& posicion, int32_t& valor) override;
  using TMapaVectorialBase::Search_POI;
  bool Search_POI(TPuntoCoord const& posicion, int32_t codigo, char const* texto, VectorP<TElementoGPS>& resultados,
                  VectorP<TElementoGPS>* subcapas, TMonitorProc* monitor) override;
  // The pieces of a road on level 0 joined into one polyline in geographic coordinates, starting from
  // the cell of `desde` (mode 2: every cell of the rectangle between the cells of `desde` and
  // `hasta`) and following the road across cell edges. In modes 0 and 1 the first cell must hold the
  // road; in mode 2 a missing road is no failure.
  bool Collect_Road(TPuntoCoord const& desde, TPuntoCoord const& hasta, int32_t id_carretera,
                    TPolilineaCoords& salida, int32_t modo);
  // The road ids of level 0 nearest the position, one after another: the search starts after the
  // feature `inicio` and gives the feature found; -1 when no more.
  int32_t Next_Nearest_Road(TPuntoCoord const& posicion, int32_t& inicio);
  // The place the search index's locator asks for: a place point (object code 11500) of that name
  // near the position.
  static int Locate_Place(void* mapa, TRectCoordInt const& rect, char const* nombre, TPuntoCoord& posicion);

  // The file name with its extension, as the results name their map.
  DString nombre_fichero;

  TProyeccion proyeccion;
  TRectCoord extension;
  double marco_oeste = 0, marco_este = 0, marco_sur = 0, marco_norte = 0;
  double factor_detalle = 0;
  int32_t codepage = 0;
  int32_t codificacion_celdas = 0;
  TCapasPolilineasMain* capas;
  // The ".rmapf" picture beside the map file, or null.
  TDibIGformat* raster_companero = nullptr;
  // The tunnel mouths of the level being painted; made on the first paint.
  TStackBocaTunel* bocas_tunel = nullptr;
  int32_t primer_nivel = 0;
  int64_t pos_tablas_nombres = 0;
  // Owned; both networks are `TRedMapaMPVF` of this map.
  TRedesMapa* redes;
  VectorP<TLevelVectorialFast> niveles{10, 10, true};
  int32_t version = 0;
  TFicheroThreaded fichero;

 private:
  bool Read_Name_Tables(DString& error);
  bool Read_Icon_Block(int64_t tam, DString& error);
  // False for a record the file cannot hold; an invalid polygon is read and not handed on.
  bool Read_Border(TPolilineaCoords* borde);
  // The block of `largo` bytes (its length word included) at `inicio`.
  bool Read_Road_Block(int64_t inicio, int64_t largo, TMonitorProc* monitor, DString& error);
  void Read_Companion_Raster(TStringNomFitx const& nombre, DString& error);
  // The steps of opening that the monitor shows.
  enum TPasoApertura : int32_t { kPasoEstilos, kPasoRed, kPasoIndice, kPasoNiveles };
  static void Monitor_Step(TMonitorProc* monitor, TPasoApertura paso);
};
