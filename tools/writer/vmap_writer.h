#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "tools/writer/cell_writer.h"

class TCapasPolilineasMain;

// The writer of vector map files (".vmap", ".mpvf"), versions 4 to 26. All numbers little-endian; a
// string is a 16-bit length, its bytes and one zero byte. The header, row by row, with the version
// from which a row is present:
//   int32 version; string datum name; (24) string name list "a|name|..."; two corner points of three
//   float64 (longitude, latitude, altitude); string projection line; float64 west, north, east, south
//   of the projected frame; (11) float64 detail factor; (14) int32 map kind flags; (19) int32 code
//   page; (26) int32 n and n language names; (23) int32 network id, int32 network value, uint8 names
//   flag and, when set, the name tables (int16 entries; before 26 one string each, from 26 a uint8
//   variant count and per variant a string and a uint8 language index); (26) int32 border count and,
//   when 1, the border polyline (int32 kind, int32 point count, per point float64 longitude,
//   latitude and altitude);
//   from 6: (19) string icon file name, (20) int32 S and S icon bytes, the layer-style block, uint8
//   road flag and when set int64 L (counting itself) and L - 8 bytes of road networks;
//   (7) int32 cell coding; (9) int32 0 and an empty string; (10) uint8 index flag F and when set
//   int32 L (from the position after F), (24, F > 1) int32 X, then the index bytes; (15) int32 year,
//   month, day, float64, string; int32 level count and one int64 header offset per level (0: none).
// A level header: int32 columns, int32 rows, float64 scale limit, (20) int8 coordinate width, then
// columns x rows int64 cell offsets, row by row, each pointing at a cell's stored data.

struct TVmapNivel {
  // Absent: written as offset 0.
  bool presente = true;
  int32_t columnas = 1;
  int32_t filas = 1;
  double escala = 0;
  int8_t ancho = 12;
  // Row by row, columnas x filas of them; empty: every cell offset 0 (versions without a cell coding
  // level can hold no cells).
  std::vector<TCeldaDescripcion> celdas;
};

struct TVmapFichero {
  int32_t version = 26;
  std::string datum = "WGS 84";
  std::string lista_nombres;
  double esquina1[3] = {0, 0, 0};
  double esquina2[3] = {1, 1, 0};
  std::string proyeccion = "1";
  double oeste = 0, norte = 1, este = 1, sur = 0;
  double factor_detalle = 0;
  uint32_t tipo = 1;
  int32_t codepage = 0;
  std::vector<std::string> idiomas;
  int32_t id_red = 0, valor_red = 0;
  bool con_tablas = false;
  // One entry per name; before version 26 only the first variant's text is written.
  std::vector<std::vector<std::pair<std::string, uint8_t>>> tablas;
  // Longitude, latitude and altitude in the map's datum; empty: no border.
  std::vector<std::array<double, 3>> borde;
  int32_t tipo_borde = 3;
  std::string fichero_iconos;
  std::vector<uint8_t> iconos;
  // Null: an empty style set.
  TCapasPolilineasMain* capas = nullptr;
  std::string nombre_compartido;
  bool con_red = false;
  std::vector<uint8_t> red;
  // Where the stream holds 64-bit positions relative to its start (see TRedStream).
  std::vector<size_t> red_posiciones;
  int32_t codificacion = 1;
  uint8_t indice = 0;
  int32_t pos_pois = -1;
  std::vector<uint8_t> datos_indice;
  int32_t anyo = 2024, mes = 1, dia = 1;
  double doble = 0;
  std::string texto;
  std::vector<TVmapNivel> niveles;
};

// The bytes of a whole file; false, with the reason, for what the format cannot hold.
bool Encode_Vmap(TVmapFichero const& m, std::vector<uint8_t>& salida, std::string& error);
// The same written to a file.
bool Write_Vmap(TVmapFichero const& m, std::string const& nombre, std::string& error);
// Where the header ends (the position the reader stands at after the level offsets).
int64_t Vmap_Header_End(TVmapFichero const& m);
