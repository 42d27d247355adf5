#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

// What a vector-map cell holds, in plain values, for the cell encoder.
struct TCeldaFeature {
  int capa = 0;
  // 0 polyline, 1 single point, 3 area.
  int tipo = 0;
  std::vector<std::pair<int, int>> puntos;
  // Empty: no name. A name equal to the previous named feature's shares its entry.
  std::string nombre;
  // Texts after the name; given only on the last name entry.
  std::string segundo;
  std::string tercero;
  // Road attributes (polylines only); road id 0xFFFFFF is none.
  uint32_t carretera = 0xFFFFFF;
  bool sentido_unico = false;
  bool flag_b = false;
  bool inverso = false;
  // The 5-bit speed field (even below coding level 15).
  int velocidad = 0;
  int num_subentradas = 0;
  int nivel_inicio = 0;
  int nivel_fin = 0;
  bool tunel = false;
  // Sub-entry words; when given, exactly num_subentradas of them.
  std::vector<uint32_t> subentradas;
  // 3D attributes.
  bool con_3d = false;
  uint16_t top = 0, color = 0, base = 0, valor_d = 0;
  uint8_t valor_e = 0;
  std::vector<std::pair<int, int>> pares;
  bool con_pq = false;
  uint16_t valor_p = 0xFFFF, valor_q = 0xFFFF;
  std::vector<uint16_t> alturas;
};

struct TCeldaEtiqueta {
  float x = 0, y = 0;
  std::string texto;
  int32_t codigo = 0;
};

struct TCeldaDescripcion {
  bool vacia = false;
  float oeste = 0, norte = 1, este = 1, sur = 0;
  // -1 none; 0 the whole cell is one area of capa_relleno; 1 that area is the first feature.
  int relleno = -1;
  int capa_relleno = 0;
  std::vector<TCeldaFeature> features;
  std::vector<TCeldaEtiqueta> etiquetas;
  // Kind 1 (a BMP file's bytes) or 2 (".qbmp" bytes); 0 none.
  int tipo_fondo = 0;
  std::vector<uint8_t> fondo;
  bool con_texto = false;
  std::string texto;
  bool flag_3d = false;
};

struct TCeldaOpciones {
  int nivel = 15;
  int codificacion = 1;
  int ancho = 12;
  // The point stream instead of packed points (coding level 11 and above).
  bool flujo_puntos = false;
  // Every feature of the stream starts absolute, not only the first.
  bool inicios_absolutos = false;
  // Column descriptors (coding level 14 and above) with this series algorithm.
  bool columnas = false;
  int algoritmo = 0;
  // 3D block version 1-5, and whether it stores E.
  int version_3d = 5;
  bool con_e = true;
};

// Writes the stored form of a cell. False, with the reason, for what the format cannot hold: point
// counts above 2047, coordinates outside the width's range, counts or sizes beyond their fields,
// attributes the level or the chosen form has no place for.
bool Encode_Cell(TCeldaDescripcion const& d, TCeldaOpciones const& o, std::vector<uint8_t>& salida,
                 std::string& error);

// The stored form of a byte count, shared with the decoder's constant.
int32_t Cell_Size_Code(int64_t bytes);
