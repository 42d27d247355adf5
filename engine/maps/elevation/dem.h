#pragma once

#include <cstdint>
#include <memory>

#include "engine/base/dstring.h"
#include "engine/base/export.h"
#include "engine/elements/elemento_gps.h"
#include "engine/geo/proyeccion.h"
#include "engine/geo/rect_coord.h"
#include "engine/graphics/rect_ig.h"

class IDCcoord;
class TDibIGformat;
class TFicheroZKV;
class TFiltroDibDem;
class TMapa;
class TMonitorProc;
class TParamsSubTDib;
class TPuntoCoord;
struct TPixelMemo;

// One elevation grid: a regular grid of signed 16-bit altitudes in metres, laid out in a projection,
// whose samples are read on demand through the raster viewer of an image-file reader. Its file is an
// image the loader opens (the own elevation format, or a plug-in's elevation type); the viewer's extra
// text carries the header keys and the projection text, separated by "|".
//
// Cell (c, r) has its reference corner at x = x min + c * Cell_Dx and, with a positive Cell_Dy,
// y = y max - r * Cell_Dy (rows run down from the top edge), else y = y min - r * Cell_Dy. The header's
// corners are the positions of the first and last samples.
//
// The grid holds no lock; its samples come through the thread-safe cached viewer. Queries run on one
// thread at a time per pixel memo.
class QUORV_API Tdem : public TElementoGPS {
 public:
  // What a viewer answers for a value it cannot deliver yet (not loaded, or outside the raster).
  static constexpr int32_t kValorPendiente = -32767;

  explicit Tdem(TElementoGPS* padre = nullptr, TMapa* relieve = nullptr);
  Tdem(Tdem const&) = delete;
  Tdem& operator=(Tdem const&) = delete;

  // Destroys the reader and the colour filter; geometry back to an empty grid. `No_Data` and the
  // relief map stay.
  void Clear();

  // ---- Cells and coordinates ----

  void Cell_To_XY(int32_t columna, int32_t fila, double& x, double& y) const;
  // False for a negative column or row, or when the corner cannot be unprojected.
  bool Cell_Coord(int32_t columna, int32_t fila, TPuntoCoord& punto) const;
  void XY_To_Cell(double x, double y, float& columna, float& fila) const;
  // First column, one past the last column, first row, one past the last row; with `limita` each is
  // clamped into the grid. False when a corner cannot be projected.
  bool Rect_To_Cells(TRectCoord const& rect, bool limita, int32_t& col0, int32_t& col1, int32_t& fila0,
                     int32_t& fila1) const;

  // One sample: `No_Data` when there is no reader or the viewer cannot deliver it; for a viewer with
  // levels, from the level the resolution (metres) asks for.
  float Cell_Value(int32_t columna, int32_t fila, int32_t resolucion, int* intentos, TPixelMemo* memo) const;
  // The altitude at a projected point. Modes: 0 bilinear, 1 and 2 the two triangulations of the
  // cell, 3 the larger of both, 4 the sample of the cell's reference corner. Outside the grid (more
  // than one cell before it or past its last sample) the default; -32767.0 while a sample is still
  // loading. `resolucion` is the caller's step in metres (-1 the finest): a step whose half exceeds the
  // cell size reads one sample of the matching level.
  float Get_Altitude(double x, double y, int32_t modo, float defecto, int32_t resolucion, int* intentos,
                     TPixelMemo* memo) const;
  // The same at a geographic point (configured datum); the default when it cannot be projected.
  float Altitude_At(TPuntoCoord const& punto, int32_t modo, float defecto, int* intentos) const;
  bool Has_Data_At(TPuntoCoord const& punto, bool margen, bool con_datos) const;
  bool Has_Data_At_XY(double x, double y, bool margen, bool con_datos) const;
  // A sample whose cell of the file cannot be decoded: true, with the reason, once a lookup met it.
  // Such a sample is final: it reads as no data (with no tries asked) and its cell is not loaded again
  // while the grid keeps its viewer; a changed file is opened again, with a viewer of its own.
  bool Failed_Cell(int32_t columna, int32_t fila, DString& razon) const;
  // The value range of the cells that cover the rectangle; false without a reader.
  bool Min_Max(TRectCoord const& rect, float& minimo, float& maximo) const;
  // Cells per metre; 0 for a grid of no measurable size.
  double Resolution() const;
  void Update_Bounds();
  // The header's extent moved from the grid's datum to the configured one.
  void Apply_Datum();

  // ---- Files ----

  // `completo`: keep the reader; else only the geometry is read.
  bool Open(TStringNomFitx const& nombre, DString& error, bool completo);
  bool Open_Header(TStringNomFitx const& nombre, DString& error) { return Open(nombre, error, false); }
  bool Open_Grid(TStringNomFitx const& nombre, DString& error, bool completo);
  bool Read_Header_Text(TFicheroZKV& fichero, DString& error);
  bool Read_Projection(TFicheroZKV& fichero, DString& error);
  bool Compute_Extent(DString& error);
  // The catalogue record, version 3.
  void Write_Record(TFicheroZKV& fichero) const;
  // Versions 1 to 3; false for any other, a refused projection, an unknown datum or a short record.
  bool Read_Record(TFicheroZKV& fichero);

  // ---- Element ----

  ~Tdem() override;
  bool Lee(TStringNomFitx const& nombre, DString& error, TMonitorProc* monitor) override;
  // Options "/nobits" (header only) and "/nofilter" (no relief colour map).
  bool LeeEx(TStringNomFitx const& nombre, DString& error, TMonitorProc* monitor, bool solo_cabecera,
             char const* opciones) override;
  void Cambia_Datums_Todo(int32_t datum_desde, int32_t datum_hacia) override;
  bool Retorna_Val_Campo_Global(TEnumCampo campo, TValCampo& valor, bool en_unidad_usuario,
                                bool con_unidad) override;
  bool Incre_Extremos(TRectCoord& rect) override;
  bool Incre_Extremos2(TRectCoordProy& rect) override;
  TDibIGyMask* GetIcon(int32_t& indice_icono, TStringNomFitx& fitx_icono) override;
  void Obten_Campos_Props(TCampos& campos) override;
  bool Visible_Modificable() override { return true; }
  bool BitsLoaded() override { return Reader != nullptr; }
  bool OpenBits(DString& error, TMonitorProc* monitor, char const* opciones) override;
  // Destroys the reader; a relief image that shares its viewer takes the viewer and the colour
  // filter over and closes them when it goes.
  void CloseBits() override;

  // ---- Relief map ----
  // Fits the map to the grid: its projection, three calibration points at 10 % and 90 % of the
  // columns and rows paired with their cells' coordinates, the configured datum.
  void Calibrate_Relief_Map(TMapa& mapa);
  // Makes the grid's coloured map: the relief map (a map owned by the grid when the grid has none),
  // calibrated, with an image that draws the reader's samples through the colour filter. Nothing when
  // a relief map exists and `forzar` is clear.
  void Create_Relief_Map(bool forzar, TMonitorProc* monitor);
  // The relief drawn whole ("Pintar_Grid_Todo__DEM"), unless loaded maps paint reliefs ("Dems_as_Maps").
  void Paint(IDCcoord& dc, int32_t segundo, TParamsSubTDib* params);
  void Reset_Relief_Filter(int tipo);

  // Fields of the property list.
  static constexpr TEnumCampo kCampoNombre = 1601;
  static constexpr TEnumCampo kCampoTamCelda = 1602;
  static constexpr TEnumCampo kCampoFilas = 1603;
  static constexpr TEnumCampo kCampoColumnas = 1604;
  static constexpr TEnumCampo kCampoMemoria = 807;
  static constexpr TEnumCampo kCampoProyeccion = 812;
  static constexpr TEnumCampo kCampoTamano = 813;
  static constexpr TEnumCampo kCampoVacio = 815;
  static constexpr TEnumCampo kCampoDatum = 816;

  int32_t Sample_Bytes;
  int32_t Rows;
  int32_t Columns;
  TProyeccion Projection;
  // Left x, top y, right x, bottom y in projection units.
  double Header_Rect[4];
  TRectCoord Geo_Extent;
  TRectCoord Header_Extent;
  TRectIGd Bounds;
  float Cell_Dx;
  float Cell_Dy;
  int32_t Band_Count;
  uint8_t Little_Endian;
  float Cell_Size_Metres;
  // -1: the configured datum.
  int32_t Datum;
  int32_t No_Data;
  uint8_t Seen;
  TMapa* Relief_Map;
  TFiltroDibDem* Colour_Filter;
  TDibIGformat* Reader;
  int32_t Reserved_A;
  int32_t Reserved_B;

  // Set while a relief image draws through the reader's viewer.
  bool reader_shared = false;
  // Set when `Relief_Map` was made by the grid (a grid without relief), which then deletes it.
  bool relief_map_owned = false;

  // The cells of the viewer that failed to decode, shared by the threads that query the grid.
  struct TCeldasFallidas;

 private:
  // The sample of a cell as the viewer stores it, -32767 when it cannot deliver it.
  int32_t Raw_Value(int32_t columna, int32_t fila, int32_t nivel, int* intentos, TPixelMemo* memo) const;
  // `Cell_Value`, saying whether the sample is still loading (or outside the raster).
  float Sample(int32_t columna, int32_t fila, int32_t resolucion, int* intentos, TPixelMemo* memo,
               bool& pendiente) const;
  // One sample for an altitude query: -32767 while it is still loading.
  float Single_Sample(int32_t columna, int32_t fila, int32_t resolucion, int* intentos, TPixelMemo* memo) const;
  // Whether the cached viewer's finest cell of the sample is known not to decode: looked up in the
  // grid's memory, and with `consulta_cache` in the cell cache (then remembered, logged once).
  bool Celda_Fallida(int32_t columna, int32_t fila, bool consulta_cache, DString* razon) const;
  void Destroy_Reader();
  std::unique_ptr<TCeldasFallidas> fallidas_;
  // A relief image sharing the reader's viewer takes it over with the colour filter.
  void Hand_Over_Viewer();
  // The header's corners in the projection's kind (with its zone and hemisphere for UTM), from
  // `Header_Rect`.
  void Header_Corners();
  // The index the grid's datum has in the list (the configured one for -1).
  int32_t Datum_Index() const;
};
