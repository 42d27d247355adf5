#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// The writer of the own raster map files ("rmap", "rtmap", "rmapf" pictures and "qdem" elevation
// grids): a header, an optional palette and extra text, and layer slots that each hold one pyramid
// level cut into independently packed cells. The reader is TVisorQuorvGPSFormat.

// One stored cell record.
struct TRmapCelda {
  // 2 zlib rows, 7 a JPEG file, 8 an empty cell, 9 a DEM9 grid; any other number is written as given
  // with no fields after it.
  int32_t codificacion = 2;
  // The record's own size (encodings 2 and 9); the height carries the row order's sign.
  int32_t w = 0;
  int32_t h = 0;
  // The packed bytes: the zlib stream, the JPEG file or the DEM9 stream.
  std::vector<uint8_t> datos;
  // Not -1: the packed size written instead of the size of `datos` (damaged files for tests).
  int64_t tam_declarado = -1;
};

// One layer slot. An absent slot is written as offset 0 and keeps its place in the table.
struct TRmapCapa {
  bool presente = true;
  int32_t width = 0;
  int32_t height = 0;
  int32_t across = 0;
  int32_t down = 0;
  // Row by row: cell (c, r) at c + across * r.
  std::vector<TRmapCelda> celdas;
};

// Everything a file holds, field by field.
struct TRmapFichero {
  int32_t version = 10;
  // Versions 6 and later only.
  int32_t reservado6 = 0;
  int32_t width = 0;
  // Positive: every cell's rows bottom first; negative: top first (version-4 elevation files excepted).
  int32_t height = 0;
  int32_t bpp = 24;
  int32_t reservado = 0;
  int32_t cell_width = 256;
  int32_t cell_height = 256;
  // 0x00RRGGBB entries.
  std::vector<uint32_t> paleta;
  bool con_extra = false;
  int32_t tipo_extra = 1;
  // The bytes as stored, already in the version's code page.
  std::string extra;
  std::vector<TRmapCapa> capas;
};

// The file's bytes: header, palette, layer table, layers, then the extra section. False with the
// reason for what the format cannot hold (a version outside 4 to 10 is written as asked: tests need
// it).
bool Write_Rmap(TRmapFichero const& fichero, std::vector<uint8_t>& salida, std::string& error);
bool Write_Rmap_File(TRmapFichero const& fichero, std::string const& ruta, std::string& error);

// A raster in one of the format's pixel layouts: rows of RowBytes(width, bpp) bytes (each padded to 4
// bytes), top row first. Pixels of 1, 2 and 4 bits fill each byte from its high bits; 16 bits are
// 5-6-5 words, or signed elevation values (-32768 no data) when `elevacion` is set; 24 bits blue, green,
// red; 32 bits blue, green, red and a fourth byte.
struct TRmapImagen {
  int32_t width = 0;
  int32_t height = 0;
  int32_t bpp = 24;
  bool elevacion = false;
  std::vector<uint32_t> paleta;
  std::vector<uint8_t> filas;

  static int64_t RowBytes(int32_t width, int32_t bpp);
  uint8_t* Fila(int32_t y) { return filas.data() + RowBytes(width, bpp) * y; }
  uint8_t const* Fila(int32_t y) const { return filas.data() + RowBytes(width, bpp) * y; }
  // Palette index (up to 8 bits) or the pixel's bytes as an integer (16, 24, 32 bits).
  uint32_t Get(int32_t x, int32_t y) const;
  void Set(int32_t x, int32_t y, uint32_t valor);
  // A zeroed image of the size.
  static TRmapImagen Vacia(int32_t width, int32_t height, int32_t bpp, bool elevacion, std::vector<uint32_t> paleta);
};

// The next pyramid level: half the size, rounded up. Each pixel is the mean of the up to 2 x 2 pixels
// it stands for, rounded to the nearest (halves away from zero): per 5-6-5 field, per byte at 24 and 32
// bits, and for palette pixels the palette entry nearest to the mean colour (the first of equals).
// Elevation takes the mean of the valid samples; with none it is -32768.
TRmapImagen Reduce_Half(TRmapImagen const& imagen);

// The part of an image in a rectangle (clipped to it).
TRmapImagen Recorta(TRmapImagen const& imagen, int32_t x, int32_t y, int32_t w, int32_t h);

struct TRmapOpciones {
  int32_t version = 10;
  int32_t reservado6 = 0;
  // 2, 7, 8 or 9 (9 only for elevation).
  int32_t codificacion = 2;
  // 0: one cell per layer for a picture below 1100 pixels both ways, else 256 x 256.
  int32_t cell_width = 0;
  int32_t cell_height = 0;
  // Layers to write; 0: halving until both sides are at most kLadoMinimo pixels.
  int32_t niveles = 0;
  // Layer slots written as absent (their levels are still made, for the next ones).
  std::vector<int32_t> ausentes;
  // Positive height: each cell's rows bottom first. The grid is cut from the top either way, so cell
  // row 0 holds the top of the picture.
  bool bottom_up = false;
  // Elevation files of version 4 store positive heights with their rows top first.
  bool qdem = false;
  bool con_extra = false;
  std::string extra;
  // Elevation samples stored with their two bytes exchanged (a grid whose header says BYTEORDER M);
  // the coarser levels are reduced from the true values first.
  bool muestras_intercambiadas = false;
  int zlib_nivel = 9;
  // The JPEG file of a cell (encoding 7); the writer library has no JPEG encoder of its own.
  std::function<bool(TRmapImagen const& celda, std::vector<uint8_t>& jpeg, std::string& error)> jpeg;
};

// The smallest layer side the pyramid halves down to.
inline constexpr int32_t kLadoMinimo = 64;

// A whole file from a full-resolution image.
bool Build_Rmap(TRmapImagen const& imagen, TRmapOpciones const& opciones, TRmapFichero& fichero, std::string& error);

// The cell size Build_Rmap uses for an image.
void Tamano_Celda(TRmapImagen const& imagen, TRmapOpciones const& opciones, int32_t& cw, int32_t& ch);

// The cell record of encoding 2 (zlib rows) or 9 (DEM9, 16-bit elevation) for an image in stored row
// order; `h` is written with the given sign.
bool Encode_Rmap_Cell(TRmapImagen const& celda, int32_t codificacion, bool altura_positiva, int zlib_nivel,
                      TRmapCelda& salida, std::string& error);

// An SRTM ".hgt" tile (big-endian samples, n x n, row 0 north), also the one ".hgt" inside a zip.
bool Read_Hgt(std::string const& ruta, TRmapImagen& imagen, std::string& error);

// The header text of an elevation grid file for an SRTM tile named like "N42E001" (its south-west
// corner): BYTEORDER (I, or M for swapped samples), NROWS, NCOLS, NBITS 16, ULXMAP, ULYMAP, XDIM, YDIM
// and NODATA -32768, the corners being the positions of the first and last samples. False when the
// name gives no position.
bool Hgt_Header_Text(std::string const& ruta, int32_t lado, bool intercambiadas, std::string& texto,
                     std::string& error);

// A single-band 16-bit ".bil" grid with its ".hdr" beside it (as GDAL's EHdr driver writes them): the
// samples in the header's byte order, and the header text as written.
bool Read_Bil(std::string const& ruta, TRmapImagen& imagen, std::string& cabecera, bool& big_endian,
              std::string& error);

// The header text with its BYTEORDER value replaced (the line added when there is none).
std::string Set_Byte_Order(std::string const& cabecera, char orden);
