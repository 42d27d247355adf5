#pragma once

#include <cstdint>

#include "engine/base/color_ig.h"
#include "engine/base/dstring.h"
#include "engine/base/export.h"
#include "engine/base/string_nom_fitx.h"
#include "engine/base/vectores.h"
#include "engine/graphics/rect_ig.h"

class TDibIGformat;
class TFiltroDib;
class TParamsSubTDib;

// The base of every large raster behind a map image: a source of pixels too big, too slow or too
// remote to hold as one bitmap, asked for pieces on demand. A dynamic image forwards its size, depth,
// filter, transparency, memory and sub-image requests to it.
//
// Single-pixel reads go through a cached strip of about 128000 pixels (at least one row) asked for at
// 1:1; it stays until a read falls outside it. The strip is not locked: one thread at a time reads a
// viewer's pixels.
class QUORV_API TVisorGrandesBitmaps {
 public:
  TVisorGrandesBitmaps();
  TVisorGrandesBitmaps(TVisorGrandesBitmaps const&) = delete;
  TVisorGrandesBitmaps& operator=(TVisorGrandesBitmaps const&) = delete;

  // ---- Virtual operations, in slot order ----

  // Deletes the strip image.
  virtual ~TVisorGrandesBitmaps();
  virtual void Close() = 0;
  // Sets width and height from the source; false with the reason in the error text.
  virtual bool Open(TStringNomFitx const& nombre, DString& error, int opcion, char const* opciones) = 0;
  // The source rectangle of the raster scaled into the target rectangle of the parameters' bitmap.
  virtual bool Generate_Sub_Bitmap(TRectIG& origen, TRectIG const& destino, TParamsSubTDib& params);
  // Below 1100 pixels both ways.
  virtual bool Fits_In_Memory();
  virtual bool Consulta_6() { return false; }
  virtual int Get_Bits_Per_Pixel() = 0;
  virtual bool Read_Extra_Data(DString& texto, DString& error);
  virtual TColorIG GetPixel(int x, int y);
  // Black outside the raster or for a raster without width, without asking for a sub-image.
  virtual TColorIG GetPixel_Ex(int x, int y, TParamsSubTDib& params);
  // Index 0 outside the raster.
  virtual unsigned GetPixel_Index(int x, int y);
  virtual bool Get_Value_Range(TRectIG const& rect, int32_t& minimo, int32_t& maximo);
  virtual void Set_Filter(TFiltroDib* filtro) { filter = filtro; }
  virtual void Reset_Filter() { filter = nullptr; }
  // Both out values 0; false.
  virtual bool Consulta_15(int32_t& primero, int32_t a, int32_t b, int32_t& ultimo);
  virtual bool Is_Preferred_Layer(int capa);
  virtual bool Get_Location_Text(double x, double y, double a, double b, DString& texto, int flag);
  virtual int Consulta_18(int a, int b);
  virtual bool Consulta_19() { return false; }
  virtual bool Consulta_20() { return false; }
  virtual bool Export_Items(Vector<DString>& lista);
  virtual void Operacion_22() {}
  // A new table the caller frees with delete[]; null with count 0 here.
  virtual int32_t* Get_Value_Table(int& num);
  virtual bool Is_Transparent() { return false; }
  virtual bool Consulta_25(int a, int b);
  virtual int Get_Level_At(TPointIG const& punto);
  // The viewer's own fixed footprint and the strip image's memory.
  virtual int64_t Memory_Used();
  virtual int Get_Source_Value() { return -1; }
  virtual bool Get_Tile_Description(TPointIG const& punto, DString& texto);
  virtual TSizeIG Get_Size();
  // What the map of a remote raster reports: 0 local, else the raster's online kind.
  virtual int32_t Get_Online_Kind() { return 0; }
  // The tile sources the raster offers its map's tile list; 0 none.
  virtual int32_t Get_Tile_Sources() { return 0; }

  // How many times the source is halved to reach the target: floor (log2 (source width / target
  // width)), 0 for a target under 2 pixels wide or a quotient of 0.
  static int Subsampling_Level(TRectIG const& origen, TRectIG const& destino);

  // Raster size; the height may be negative (bottom-up rows).
  int32_t width;
  int32_t height;
  // Set by the image loader when a dynamic image may ask this viewer for sub-images.
  uint8_t sirve_subimagenes;
  // The raster holds elevation values instead of colours.
  uint8_t datos_elevacion;
  // The cached strip of rows of the pixel reads, owned, and the part of the raster it holds.
  TDibIGformat* imagen_tira;
  TRectIG rect_tira;
  // Applied by subclasses to the images they produce; not owned.
  TFiltroDib* filter;
  // Handed from a source viewer to the viewers built on it.
  int32_t valor_subclase;

 private:
  // The strip that holds row y, asked for when the current one does not; null outside the raster.
  TDibIGformat* Tira(int x, int y, TParamsSubTDib& params);
};
