#pragma once

#include <atomic>
#include <cstdint>

#include "engine/base/dstring.h"
#include "engine/base/export.h"
#include "engine/base/string_nom_fitx.h"
#include "engine/base/temps.h"
#include "engine/base/vectores.h"
#include "engine/elements/elemento_gps.h"
#include "engine/geo/polilinea_coords.h"
#include "engine/geo/proyeccion.h"
#include "engine/geo/punto_coord.h"
#include "engine/geo/rect_coord.h"
#include "engine/gl3d/matriz3.h"
#include "engine/gl3d/vector2d.h"
#include "engine/graphics/images/dib_ig.h"
#include "engine/graphics/rect_ig.h"

class TGeoCode;
class IDCcoord;
class TDibIG;
class TFicheroZKV;
class TDibIGformat;
class TItemXML;
class TMapa;
class TManagerTileList;
class TMapaVectorialBase;
class TMonitorProc;
class TRelieve;
class TVectorComandas;

// One calibration point: a place of the image and the same place on the ground.
class QUORV_API TPuntoUnion {
 public:
  // Valid flag set and both pixel values at least -0.5.
  bool Es_Valido() const { return valido != 0 && pixel_x >= -0.5 && pixel_y >= -0.5; }

  // In the image, x right, y down; -1 unset.
  double pixel_x = -1.0;
  double pixel_y = -1.0;
  // The pixel with y negated (y up), filled before each fit.
  double ajuste_x = 0.0;
  double ajuste_y = 0.0;
  // As read, in the map's datum.
  TPuntoCoordE coord;
  // The same place in the current datum.
  TPuntoCoordE coord_vista;
  // The view coordinate in the map's projection.
  double proy_x = 0.0;
  double proy_y = 0.0;
  // Projected values a file gave (coordinate kind -1); -1 unset.
  double fichero_x = -1.0;
  double fichero_y = -1.0;
  uint8_t valido = 1;
};

// The calibration points of a map; created holding two empty points.
class QUORV_API TPuntosUnion : public VectorP<TPuntoUnion> {
 public:
  TPuntosUnion();
};

// The sub-maps (maps and reliefs) and the other layers (tracks, waypoint files) of a hypermap, both
// owned. The other layers go first when it is deleted: they may refer to the sub-maps, never the
// reverse.
class QUORV_API THyperMapLayers {
 public:
  THyperMapLayers();
  THyperMapLayers(THyperMapLayers const&) = delete;
  THyperMapLayers& operator=(THyperMapLayers const&) = delete;
  ~THyperMapLayers();

  VectorP<TMapa> sub_mapas;
  VectorP<TElementoGPS> capas;
};

// Bits of `Kind`, written as "Type=" in map files.
inline constexpr uint32_t kTipoMapaSinRed = 0x1;  // when set, the road-network bit is never added
inline constexpr uint32_t kTipoMapaCalculado = 0x2;
inline constexpr uint32_t kTipoMapaVectorial = 0x4;
inline constexpr uint32_t kTipoMapaRaster = 0x8;
inline constexpr uint32_t kTipoMapaRemoto = 0x40;
inline constexpr uint32_t kTipoMapaRed = 0x200;

// The calibrated part of every map: its files, its calibration points, the fitted transforms between
// projected coordinates and image pixels, its border and its kind (element type 8).
class QUORV_API TChartBase : public TElementoGPS {
 public:
  explicit TChartBase(TElementoGPS* padre);
  TChartBase(TChartBase const&) = delete;
  TChartBase& operator=(TChartBase const&) = delete;
  ~TChartBase() override;

  // Computes the kinds once: nothing unless `Kind` is 0.
  virtual void Update_Kind_Flags();

  // Relative names are made relative to the map file's folder on reading.
  DString Image_File;
  DString Vector_File;
  TPuntosUnion Calibration;
  // -1 while not determined.
  int32_t Bitmap_Width;
  int32_t Bitmap_Height;
  // Index in the datum list; -1 the configured datum.
  int32_t Datum;
  TProyeccion Projection;
  // Owned; null when the file names none.
  TProyeccion* Projection_To_View;
  // The border of the useful area in coordinates; style code 6 whenever it is rebuilt.
  TPolilineaCoords Main_Polygon;
  // The same border in image pixels (x right, y down).
  VectorP<vector2D> Main_Polygon_Bitmap;
  // 1 when the bitmap polygon is a real clip border, 0 when it is the image rectangle.
  uint8_t Polygon_Is_Clip;
  int32_t Bits_Per_Pixel;
  // 0 general, 1 two points without rotation.
  int32_t Fit_Mode;
  uint8_t Field_806;
  // Added to the projected calibration coordinates before fitting.
  vector2D Calibration_Offset;
  uint8_t Vector_Attribute;
  // Owned; null for ordinary maps.
  THyperMapLayers* Hyper_Layers;
  uint32_t Kind;
  TTempsUTC Time_Stamp;
  uint8_t Seen;
  // Bytes; -1 compute it.
  int32_t Memory_Use;
  uint8_t Remote;
  // Projected (x, y) to pixel (x, -y), and back.
  TMatriz3 Proj_To_Pixel;
  TMatriz3 Pixel_To_Proj;
  // Mean residual relative to the map size.
  double Calibration_Error;
  uint8_t Whole_World;
  // Owned; the inline image description.
  TItemXML* Bitmap_Data;
  DString Bitmap_Data_Text;
};

// Receives the image-load progress of a map: code 4 with the fraction. It is called on the cell
// loaders' threads under the cell cache's lock, so it only stores or posts.
class QUORV_API TReceptorProgresoMapa {
 public:
  virtual ~TReceptorProgresoMapa() = default;
  virtual void Progress_Report(int32_t codigo, float fraccion) = 0;
};

// The vector map of a map is made through this creator; null from it means the file has no vector
// map object. Only tests replace it (null puts the system's own back); the previous one is returned.
using TCreadorMapaVectorial = TMapaVectorialBase* (*)(TMapa& mapa);
QUORV_API TCreadorMapaVectorial Set_Vector_Map_Creator(TCreadorMapaVectorial creador);

// A hypermap layer of an element type (tracks 0, waypoint files 3, reliefs 6, maps 8) is made through
// the creator registered for it, with the hypermap as its parent; reliefs and maps must be `TMapa`s.
// Null puts the system's own back; the previous one is returned.
using TCreadorCapaHipermapa = TElementoGPS* (*)(TMapa& hipermapa);
QUORV_API TCreadorCapaHipermapa Set_Hyper_Layer_Creator(int32_t tipo, TCreadorCapaHipermapa creador);

// One loaded, calibrated map: a raster image, a vector map shown through the map, a hypermap of
// sub-maps and layers, a remote raster, or a blank map that only carries a calibration over an area.
// UI thread only.
class QUORV_API TMapa : public TChartBase {
 public:
  using TProgresoCallback = void (*)(void* usuario, float fraccion);

  explicit TMapa(TElementoGPS* padre);
  ~TMapa() override;

  // The kinds by the files, the vector map and `Remote`, once; the road-network bit whenever the
  // vector map has a network and bit 0x1 is clear.
  void Update_Kind_Flags() override;

  // ---- Element operations ----
  void Hint_Elemento(DString& texto, TTemps64_UTC tiempo, TPuntoCoord* posicion, TTemps64_UTC tiempo2) override;
  // `Display_Name`; else the file name without folder and extension; a hypermap's "mainfile.imp"
  // gives its folder's name with the extension.
  void Nom__Elemento(DString& nombre) override;
  bool Lee(TStringNomFitx const& nombre, DString& error, TMonitorProc* monitor) override;
  bool LeeEx(TStringNomFitx const& nombre, DString& error, TMonitorProc* monitor, bool flag,
             char const* opciones) override;
  bool Es_Vacio() const override;
  TStringNomFitx Get_Nom_Guardar_Como() override;
  void Cambia_Datums_Todo(int32_t datum_desde, int32_t datum_hacia) override;
  bool Incre_Extremos(TRectCoord& rect) override;
  void ObtenHijos(VectorP<TElementoGPS>& hijos) override;
  int32_t TieneHijos() const override;
  bool NombreElemNatural() const override;
  bool Campo_Global_Editable(TEnumCampo campo) const override;
  bool Modifica_Campo_Global2(TEnumCampo campo, TValCampo& valor, DString& error) override;
  bool Desplaza_Orden_hijo(TElementoGPS* hijo, int32_t lugares) override;
  bool Visible_Modificable() override { return true; }
  bool Busca_Elemento_GPS(TElementoGPS const& elemento) const override;
  void TeModifique() override;
  bool Aceptas_Drag(TElementoGPS& arrastrado, bool soltando) override;
  bool Saca_Hijo(TElementoGPS& hijo) override;
  int32_t PuedeCopiarCortarPegarBorrar() override { return 15; }
  bool LeeImagen(DString& error, TMonitorProc* monitor, char const* opciones) override;
  bool GetProyeccion(TProyeccion& proyeccion) override;
  char const* GetPathIcons() override;
  bool Siguientes_Info(DString&, bool&, bool&) override { return false; }
  char const* StrForComparations() const override;

  // ---- Slots of the map ----
  // `Lee`, then `LeeImagen`.
  virtual bool Load_Full(TStringNomFitx const& nombre, int32_t flags);
  virtual bool Contains_Coord(TPuntoCoord const& punto, int32_t flags);
  // Loads the map's heavy data. "/noimage" in the options loads nothing; a hypermap loads its
  // sub-maps and rebuilds its own calibration over them.
  virtual bool Load_Image(int32_t flags, DString& error, bool* falta_fichero, int32_t progreso, void* arg_progreso,
                          char const* opciones);
  virtual TRelieve* As_Relieve() { return nullptr; }
  virtual bool Is_Catalogue_Entry() const { return false; }

  // ---- Heavy data (engine/maps/mapa_carga.cpp) ----
  // The name itself when it is absolute and exists, else its file name in the map file's folder.
  TStringNomFitx Resolve_File(DString const& nombre) const;
  bool Load_Image_File(int32_t flags, DString& error, int32_t progreso, bool* falta_fichero, TMonitorProc* monitor,
                       char const* opciones);
  bool Load_Vector_Data(int32_t flags, DString& error, int32_t progreso, TMonitorProc* monitor, bool con_elementos);
  // Opens a file as the map's vector map; the monitor reaches the vector map's reader.
  bool Open_Vector_File(TStringNomFitx const& nombre, DString& error, TMonitorProc* monitor);
  bool Read_Plugin_Projection(TStringNomFitx const& nombre, DString& error);

  // ---- Drawing (engine/maps/mapa_dibujo.cpp) ----
  void Pinta_Elemento(IDCcoord& dc, int32_t modo, TTemps64_UTC tiempo, TParamsSubTDib* params) override;
  bool Paint(IDCcoord& dc, DString* texto, int32_t a, bool halftone, TMonitorProc* monitor, int32_t reservado,
             TParamsSubTDib* params, int32_t modo, uint32_t mascara_partes);
  bool Visible_At_Scale(float metros_por_pixel, float rotacion_vista);
  bool Draw_Image(IDCcoord& dc, bool halftone, TMonitorProc* monitor, TParamsSubTDib* params);
  bool Compute_Draw_Rects(IDCcoord& dc, TRectIG& origen, TRectIG& destino);
  void Draw_Outline(IDCcoord& dc, int32_t flags);
  bool Covers_View(IDCcoord& dc);
  // Called on the cell loaders' threads.
  void Report_Progress(float fraccion);

  // ---- Fields, icon, menus and budgets (engine/maps/mapa_campos.cpp) ----
  bool Retorna_Val_Campo_Global(TEnumCampo campo, TValCampo& valor, bool en_unidad_usuario, bool con_unidad) override;
  void Obten_Campos_Props(TCampos& campos) override;
  TDibIGyMask* GetIcon(int32_t& indice_icono, TStringNomFitx& fitx_icono) override;
  bool SetMenuPopup(TVectorComandas& menu, EFlagsContextMenuElemGPS flags, int32_t punto) override;
  // 0 local, 2 remote, 3 a web image, or the raster viewer's own kind.
  int32_t Get_Online_Kind();
  int32_t Has_Tile_Sources();
  // The tile-source list, made on first use; null without tile sources.
  TManagerTileList* Get_Tile_List();
  int64_t Get_Memory_Estimate();
  int64_t Memory_Used(bool con_estimacion);
  bool Update_Bits_Per_Pixel();
  static bool Compare_By_File_Name(TMapa const& a, TMapa const& b);
  void Get_Transparency(uint8_t& no_opaco, uint8_t& vectorial, uint8_t& reservado, int32_t& alpha) const;
  bool Has_No_Zoom_Limit() const { return Max_Zoom < 0.0f || Max_Zoom > 1000.0f; }
  bool Reverse_Geocode(TPuntoCoord const& posicion, DString& texto);
  // What lies at the position as a place (the vector map's reverse geocode of the same arguments);
  // false without a vector map.
  bool Reverse_Geocode(TPuntoCoord const& posicion, float radio, TGeoCode& geo, int32_t flags, float escala,
                       float rumbo);
  // The vector map's address search (TMapaVectorialBase::Search_Address); -1 without a vector map.
  int32_t Search_Address(TGeoCode& consulta, VectorP<TGeoCode>& resultados, int32_t flags, int32_t limite,
                         DString& siguientes, TPuntoCoord const& referencia);

  // Back to an empty map for reuse; the element ends marked saved.
  void Reset();
  // What every reader's success leads to: the fit ("Error creating transformation matrix for this
  // map" when it fails for a map with an image), the border polygon, the whole-world test and the
  // kinds.
  bool Completa_Lectura(DString& error);

  // ---- Readers ----
  // An OziExplorer ".map" calibration: image, datum, projection, points, size and border.
  bool Read_Ozi_Map(TStringNomFitx const& nombre, DString& error);

  // ---- Map text and binary record ----
  // Only to ".imp" files, through a safe save; a map with a vector map is not saved (false, no text).
  bool GravateComo(TStringNomFitx const& nombre, DString& error, TMonitorProc* monitor, char const* opciones) override;
  // The sections of a map text from the file's position to its end; `limpio` is cleared by a
  // projection or datum that could not be read.
  bool Read_Map_Text(TStringNomFitx const& nombre, TFicheroZKV& fichero, DString& error, bool& limpio);
  // An ".imp" file: the map text, or the older line format.
  bool Read_IMP_File(TStringNomFitx const& nombre, DString& error);
  bool Read_Map_Text_Buffer(TStringNomFitx const& nombre, DString const& texto, DString& error, bool& limpio);
  // The calibration text a map plug-in gives for the file.
  bool Read_Plugin_Calibration(TStringNomFitx const& nombre, DString& error, bool& limpio);
  bool Write_Map_Text(TFicheroZKV& fichero, int32_t flags);
  // The catalogue's record of the map (version 12), sub-maps nested.
  bool Write_Binary(TFicheroZKV& fichero, int32_t flags);
  // Versions 9 to 12; `profundidad` counts the records this one is nested in.
  bool Read_Binary(TFicheroZKV& fichero, DString& error, int32_t profundidad = 0);

  // ---- Queries ----
  uint32_t Get_Kind_Flags() const { return Kind; }
  bool Has_Vector_Map() const { return Vector_Map != nullptr; }
  bool Has_Image() const { return Image != nullptr; }
  bool Es_Hipermapa() const { return Hyper_Layers != nullptr; }
  TMapa* Find_Sub_Map(TMapa const* sub) const;
  TProyeccion& View_Projection() { return Projection_To_View != nullptr ? *Projection_To_View : Projection; }
  // When no vector map exists and `Vector_File` is an "mpvf" or "vmap" file, the creator's vector map
  // becomes `Vector_Map`.
  void Create_Vector_Map();

  // ---- Calibration ----
  bool Fit_Calibration();
  bool Check_Calibration(DString& error);
  bool Post_Read_Check(DString& error);
  bool Compute_Residual(DString& error);
  void Convert_Calibration_Datum();
  bool Projected_Extent(TRectIGd& salida);

  // ---- Conversions (false, outputs untouched, when a step fails) ----
  bool Coord_To_Pixel(TPuntoCoord const& punto, vector2D& pixel) const;
  bool Pixel_To_Coord(vector2D const& pixel, TPuntoCoordE& punto) const;
  bool Pixel_To_Coord(vector2D const& pixel, TPuntoCoord& punto) const;
  bool Pixel_To_Projected(vector2D const& pixel, vector3D& proyectado) const;
  bool Pixel_Rect_To_Coord_Rect(TRectIGd const& pixeles, TRectCoord& salida) const;
  bool Pixel_To_Screen(IDCcoord& dc, vector2D const& pixel, vector2D& pantalla) const;
  bool Screen_To_Pixel(IDCcoord& dc, vector2D const& pantalla, vector2D& pixel) const;
  // The image's corners enlarged by the margin, as screen points; all four must convert.
  bool Pixel_Rect_To_Screen(IDCcoord& dc, vector2D pantalla[4], double margen) const;
  bool Screen_To_Pixel_Quad(IDCcoord& dc, vector2D const pantalla[4], vector2D pixeles[4]) const;
  // The four image corners as screen points (mode 1) or in the view's projection (other modes).
  bool Screen_Rect(IDCcoord& dc, TRectIGd& salida, int32_t modo) const;
  // Radians between the image's x axis and the projected x axis.
  float Rotation() const;

  // ---- Geometry ----
  bool Corner_Coords(TPuntoCoordE esquinas[4]) const;
  bool Edge_Midpoint_Coords(TPuntoCoordE puntos[4]) const;
  TPolilineaCoords* Clip_Polygon(bool cualquiera);
  void Make_Default_Polygon();
  void Polygon_From_Bitmap();
  void Bitmap_From_Polygon();
  void Update_Whole_World();
  // Widens a coordinate rectangle by a pixel rectangle of the map.
  bool Incre_Extremos_Pixels(TRectIGd const& pixeles, TRectCoord& rect) const;

  // ---- Resolution ----
  float Pixels_Per_Metre(int32_t modo);
  float Metres_Per_Pixel();
  float Pixels_Per_Metre_At(int32_t modo, TPuntoCoord const* punto);
  float Get_Detail_Level(TPuntoCoord const* punto);

  // ---- Blank maps ----
  bool Make_Blank(TRectCoord const& rect, int32_t max_ancho, int32_t max_alto, TProyeccion const* proyeccion);
  bool Make_Blank_For_Vector_Map();
  bool Make_From_Three_Points(TPuntoCoord const coords[3], vector2D const pixeles[3], TProyeccion const& proyeccion);

  // Owned.
  TMapaVectorialBase* Vector_Map;
  // Never counts as covering the view; reported as not opaque.
  uint8_t Semi_Transparent;
  // -1 none.
  int32_t Transparent_Colour;
  uint8_t Transparent_Tolerance;
  // 0..255.
  int32_t Alpha;
  // Seconds.
  double Reload_Time;
  TTempsUTC Load_Time;
  // Owned.
  TDibIGformat* Image;
  // `Image` itself or a bitmap owned apart.
  TDibIG* Drawn_Image;
  int32_t Reservado_1;
  uint8_t Auto_Choice_Excluded;
  int32_t Reservado_2;
  // 1 when the calibration points were given projected (Coordinates = -1).
  int32_t Projected_Calibration;
  // Receives the image-load progress; handed down to the sub-maps. Not owned.
  TReceptorProgresoMapa* Progress_Sink;
  // Written by the cell loaders' threads as well as by drawing.
  std::atomic<float> Load_Progress;
  std::atomic<float> Load_Progress_2;
  uint8_t Blank;
  // Owned.
  TVectorComandas* Extra_Commands;
  // Metres per pixel; -1 none.
  float Max_Zoom;
  float Min_Zoom;
  // Radians; -1 none.
  float Orientation;
  float Orientation_Half_Range;
  DString Display_Name;
  DString Description;
  // Owned; made on first use.
  TElementoGPS* Tile_Source_List;
  // Milliseconds tick.
  uint32_t Last_Paint;
  uint8_t Reservado_3;
  // -1 compute.
  float Cached_Pixels_Per_Metre;
  uint8_t Loaded_Flag4;
  // The top-map mark: the marked map is shown over the others blended at `Top_Map_Level` (0..255;
  // the view's top-map command marks the first drawn map at 128). One map of a set at most.
  uint8_t Top_Map_Mark = 0;
  uint8_t Top_Map_Level = 0;
  // Set: a touch on the map does not pick it (what lies under it is picked instead).
  uint8_t No_Pick = 0;
  TProgresoCallback Progress_Callback;
  void* Progress_Callback_User;

 private:
  void Libera_Imagenes();
  bool Lee_Por_Extension(TStringNomFitx const& nombre, DString& error, TMonitorProc* monitor);
  // The map files of the program's own (".imp", plug-in calibrations, ".map", ".hmap" folders, own
  // raster files); `elegido` false when the extension is none of them.
  bool Lee_Fichero_Mapa(TStringNomFitx const& nombre, DString& error, TMonitorProc* monitor, bool& elegido);
  bool Read_IMP_Antiguo(TStringNomFitx const& nombre, TFicheroZKV& fichero, DString const& primera, DString& error);
  bool Lee_Capas_Hipermapa(TStringNomFitx const& nombre, TItemXML& raiz, DString& error);
  // The projected value of every point from its view coordinate; the first failure is reported.
  bool Proyecta_Puntos(DString& error, int32_t datum);
  // The extension of the vector map's file (its own name, else `Vector_File`) is one of the two.
  bool Extension_Vectorial_Es(char const* a, char const* b) const;
  // The configured datum's index.
  static int32_t Datum_Configurado();
  // Rows 6 and 7 of the reader dispatch: -1 when the file is no vector map type.
  int32_t Lee_Vectorial(TStringNomFitx const& nombre, DString& error, TMonitorProc* monitor);
  // The vector open step of Load_Vector_Data.
  bool Abre_Datos_Vectoriales(DString& error, bool con_elementos);
  // What the cell loaders call with their progress.
  static void Progreso_Celdas(void* mapa, double fraccion);
  ::TProgresoCallback progreso_celdas_;
};

// The "Mapas" language text the untitled map is named with.
QUORV_API DString const& Untitled_Map_Name();
