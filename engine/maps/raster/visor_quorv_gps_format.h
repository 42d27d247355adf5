#pragma once

#include <cstdint>

#include "engine/base/dstring.h"
#include "engine/base/export.h"
#include "engine/base/vectores.h"
#include "engine/maps/raster/celda_raster.h"
#include "engine/maps/raster/level_raster.h"
#include "engine/maps/raster/visor_quorv_gps_format_base.h"

class TFicheroZKV;
class TVisorQuorvGPSFormat;

// One layer of an own-format raster file: the image reduced by 2^level, cut into cells reached through
// a table of 64-bit offsets. The header is read on first use, under the viewer's file lock.
class QUORV_API TCapaRaster : public TLevelRaster_BASE {
 public:
  TCapaRaster(TVisorQuorvGPSFormat* visor, int64_t offset, int32_t nivel);

  // Reads the layer header once; false (and again false on every later call) when it does not fit the
  // file: cells across or down below 1, a cell table past the end, a width or height of 0. Takes the
  // file lock itself.
  bool Load_Layer_Header();
  // Puts the file at the record of the cell; false for a cell outside the grid or an offset that leaves
  // no record in the file. The caller holds the file lock.
  bool Seek_Cell(int32_t column, int32_t row);

 private:
  TVisorQuorvGPSFormat* visor_;
  // The header was read and found not to fit the file.
  bool cabecera_erronea_;
};

// A cell decoded from its record. This reader keeps no cells: each is built for one request.
class QUORV_API TCeldaRaster : public TCeldaRaster_BASE {
 public:
  TCeldaRaster(TVisorQuorvGPSFormat* visor, TCapaRaster* capa, int32_t column, int32_t row);

  // Decodes the record at the file's position into the cell image (encodings 2, 7 and 9; 8 is an
  // empty cell). The loaded flag holds the result. Cell failures leave no text, except that an image
  // that cannot be created is logged ("ErrorCreandoBMP en RMAP", at most 10 lines a run).
  bool Read_Cell(TFicheroZKV& fichero, DString& error);

  // How many times the image-creation line was logged in this run.
  static int32_t Lineas_Error_Crea();

 private:
  TVisorQuorvGPSFormat* visor_;
};

// The reader of the own raster map files: "RMAP", "RTMAP" and "RMAPF" map images and "qdem"
// elevation grids. A header, an optional palette and extra text, and layer slots that each hold a
// pyramid level of independently compressed cells; all integers little-endian, every offset absolute.
//
// Files are opened for reading only: the reader never writes. Every count, size and offset read from
// the file is checked against the file before it is used; a bad one fails the opening with a text, or
// the cell that needs it.
//
// Several threads may ask one viewer for cells at once: layer headers and cells are read under the
// file lock. The layer list is built by Open and stays as it is until Close.
class QUORV_API TVisorQuorvGPSFormat : public TVisorQuorvGPSFormat_BASE {
 public:
  // The decoded size of one cell is bounded (bytes of its pixel rows): DEM9 streams of flat ground and
  // empty cells cost a few bits however large the cell, so the file's size bounds nothing there.
  static constexpr int64_t kMaxBytesCelda = int64_t{256} * 1024 * 1024;

  TVisorQuorvGPSFormat();
  ~TVisorQuorvGPSFormat() override;

  void Close() override;
  // The file's extension decides whether it holds elevation ("qdem"); the read-only flag and the option
  // text do not matter here (the file is always opened for reading only).
  bool Open(TStringNomFitx const& nombre, DString& error, int solo_lectura, char const* opciones) override;
  // The one cell of the level that suits the request, at its own size, swapped into the parameters'
  // bitmap: the cell that holds the source rectangle's top-left corner.
  bool Generate_Sub_Bitmap(TRectIG& origen, TRectIG const& destino, TParamsSubTDib& params) override;
  // Only when one cell holds the whole image: a request is served one cell at a time.
  bool Fits_In_Memory() override;
  bool Read_Extra_Data(DString& texto, DString& error) override;
  int32_t* Get_Value_Table(int& num) override;
  int Get_Bits_Per_Pixel() override { return bits_per_pixel; }

  // The layer for a level number: the list position, else the last layer; null without layers.
  TCapaRaster* Capa_Para_Nivel(int nivel);
  // The level number the request's source-to-target ratio chooses.
  int Nivel_Para(TRectIG const& origen, TRectIG const& destino, TParamsSubTDib& params);
  int32_t Num_Capas() const { return layers.Count(); }
  TCapaRaster* Capa(int32_t i) { return &layers[i]; }

  uint8_t opened_read_only;
  int64_t extra_data_offset;
  VectorP<TCapaRaster> layers;
  // The file's size at Open, against which every offset is checked.
  int64_t file_size;
};
