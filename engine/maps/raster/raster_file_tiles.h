#pragma once

#include <cstdint>
#include <memory>

#include "engine/base/dstring.h"
#include "engine/base/export.h"
#include "engine/base/string_nom_fitx.h"
#include "engine/base/vectores.h"
#include "engine/graphics/rect_ig.h"
#include "engine/maps/raster/visor_grandes_bitmaps.h"

class TCriticalSection;
class TDibIGformat;
class TItemXML;
class TMonitorProc;

// One tile file of a level: its column and row (-1 when empty), its image once opened, whether the
// file exists and whether an open was tried, its file name and the text of a failed open.
struct QUORV_API TTileEntry {
  TTileEntry();
  ~TTileEntry();
  TTileEntry(TTileEntry const&) = delete;
  TTileEntry& operator=(TTileEntry const&) = delete;

  int32_t i;
  int32_t j;
  TDibIGformat* imagen;
  uint8_t found;
  uint8_t opened;
  DString nombre;
  DString error;
};

// One resolution level of a tiled raster: the raster reduced by 2^level, stored as files of one size
// named by a pattern with up to two numeric fields. The last four tiles used stay open; a failed one
// stays too, without image, so it is not retried until pushed out.
class QUORV_API TRasterFileTiles {
 public:
  TRasterFileTiles();
  TRasterFileTiles(TRasterFileTiles const&) = delete;
  TRasterFileTiles& operator=(TRasterFileTiles const&) = delete;

  virtual ~TRasterFileTiles();
  // Deletes the lock.
  virtual void Close();
  // The source in this level's pixels; only the tile of its top-left corner serves it.
  virtual bool Generate_Sub_Bitmap(TRectIG& origen, TRectIG const& destino, TParamsSubTDib& params);

  // The entry of the tile, made (and its file looked for, and opened when asked) when not held.
  // Null for a missing or unreadable tile, with a blank or the unreadable text in the error. Take
  // the level's lock around it; a pushed-out entry goes to `expulsada` (deleted at once without it),
  // so that it can be deleted outside the lock.
  TTileEntry* Get_Tile(int32_t i, int32_t j, DString& error, TMonitorProc* monitor, bool abrir,
                       std::unique_ptr<TTileEntry>* expulsada = nullptr);
  // The entry held for the tile, or null.
  TTileEntry* Busca_Tile(int32_t i, int32_t j);
  TStringNomFitx Tile_File_Name(int32_t i, int32_t j) const;
  // The name without folder and extension must fit the pattern, both fields inside it, digits only.
  bool Parse_Tile_Name(char const* nombre, int32_t& i, int32_t& j, TRectIGd& rect) const;
  // The pattern's fields: checks a pattern of at most two "%0Nd" fields and no other "%".
  static bool Campos_Patron(char const* patron, int32_t pos[2], int32_t ancho[2], int32_t& num);

  int32_t level_number;
  int32_t file_tile_width;
  int32_t file_tile_height;
  int32_t cell_width;
  int32_t cell_height;
  TStringNomFitx pattern;
  int32_t tx0;
  int32_t ty0;
  int32_t dtx;
  int32_t dty;
  int32_t order;
  VectorP<TTileEntry> open_tiles;
  int32_t max_reduction;
  int32_t reduction_level;
  TCriticalSection* lock;
};

// The raster viewer of a tiled raster index: each request is served by the coarsest level its scale
// allows, from the tile that holds its top-left corner.
class QUORV_API TRasterFileTilesMultLayer : public TVisorGrandesBitmaps {
 public:
  static constexpr int32_t kMaxNivel = 30;
  static constexpr int32_t kMaxListaTiles = 500;
  static constexpr int32_t kLadoCeldaPorDefecto = 256;

  TRasterFileTilesMultLayer();
  ~TRasterFileTilesMultLayer() override;

  // Deletes the levels.
  void Close() override;
  // True at once with levels loaded; else reads the index file (root "QuorvGPSRasterTiled").
  bool Open(TStringNomFitx const& nombre, DString& error, int opcion, char const* opciones) override;
  bool Generate_Sub_Bitmap(TRectIG& origen, TRectIG const& destino, TParamsSubTDib& params) override;
  bool Fits_In_Memory() override { return false; }
  int Get_Bits_Per_Pixel() override { return 16; }
  bool Read_Extra_Data(DString& texto, DString& error) override;
  bool Is_Preferred_Layer(int capa) override { return capa == preferred_layer; }
  bool Is_Transparent() override { return true; }
  bool Consulta_25(int a, int b) override;
  int Get_Level_At(TPointIG const& punto) override;
  bool Get_Tile_Description(TPointIG const& punto, DString& texto) override;
  // The tiles of the first level are offered to the map's tile list once an index is read.
  int32_t Get_Tile_Sources() override { return levels.Count() > 0 ? 1 : 0; }

  // The index's values under the root or an "rtile"'s child; relative patterns against the index
  // file's folder. Every value is checked first; a refused one names itself in the error.
  bool Read_Index(TItemXML const& raiz, TStringNomFitx const& nombre, DString& error);
  bool Parse_Tile_Name(char const* nombre, int32_t& i, int32_t& j, TRectIGd& rect) const;
  // Every file matching the first level's pattern (at most 500), sorted by name.
  void List_Tile_Files(VectorP<DString>& lista, bool con_extension) const;

  int32_t cell_width;
  int32_t cell_height;
  int32_t file_tile_width;
  int32_t file_tile_height;
  int32_t valor_pasado;
  VectorP<TRasterFileTiles> levels;
  int32_t preferred_layer;
};
