#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

// The writer of the address index that a vector map embeds (its row 20) or that stands alone as a
// file: versions 0 to 8, with each version's optional parts and record sizes. Texts are written as
// given (already in the map's code page; tree keys and street names already upper-cased and folded).

struct TIdxArea {
  std::string nombre;
  // 0 country, 1-7 region, 8 city, 9+ district.
  int32_t nivel = 8;
  // -1: none.
  int32_t padre = -1;
  // Degrees: west, south, east, north.
  float rect[4] = {0, 0, 0, 0};
};

struct TIdxSegmento {
  int32_t id_enlace = 0;
  uint32_t ref_red = 0;
  int16_t a_primero = 0, a_ultimo = 0, b_primero = 0, b_ultimo = 0;
};

struct TIdxCalle {
  // A path from a country down; the last nonzero is the street's area and its block's key.
  uint16_t areas[4] = {0, 0, 0, 0};
  uint16_t prefijo = 0, sufijo = 0;
  std::vector<TIdxSegmento> segmentos;
  std::string nombre;
};

struct TIdxPostal {
  std::string texto;
  int32_t area = 0;
};

// One word of a tree and the items it names (area indexes, or point-of-interest record positions).
struct TIdxPalabra {
  std::string clave;
  std::vector<int32_t> items;
};

// A point-of-interest record: the name and the places of that name (raw longitude and latitude words).
struct TIdxPoi {
  std::string clave;
  std::string nombre;
  std::vector<std::pair<int32_t, int32_t>> puntos;
};

struct TIdxIndice {
  int32_t version = 8;
  int32_t metodo = 1;
  // Overrides for refusal tests; 0 keeps the format's value.
  int32_t tam_registro_bloque = 0;
  int32_t marca = 4;
  // zlib's level for every packed part.
  int nivel_zlib = 6;
  // Tree values from version 7: a packed series (true) or fixed-width items.
  bool valores_serie = true;
  std::vector<std::string> prefijos, sufijos;
  std::vector<TIdxArea> areas;
  std::vector<TIdxCalle> calles;
  // Streets of one key go into blocks of at most this many unpacked bytes.
  int32_t tam_bloque = 8192;
  // Empty block records written after the last block.
  int32_t bloques_vacios = 0;
  std::vector<TIdxPostal> postales;
  // 0: the longest text plus its zero.
  int32_t ancho_postal = 0;
  std::vector<TIdxPalabra> arbol_areas;
  bool con_teclado = true;
  std::u16string teclado;
  // The point-of-interest section, written after the streets when not empty.
  std::vector<TIdxPoi> pois;
  bool pois_con_categoria = true;
};

// What the writer laid out, in file positions.
struct TIdxResultado {
  std::vector<uint8_t> bytes;
  // The point-of-interest section, -1 without one.
  int64_t pos_pois = -1;
  int64_t pos_arbol_areas = -1;
  int64_t pos_arbol_pois = -1;
};

// The index as it stands at file position `base` (tree positions are absolute). False, with the
// reason, for what the format cannot hold.
bool Encode_Index(TIdxIndice const& indice, int64_t base, TIdxResultado& salida, std::string& error);

// A ternary word tree at file position `base`: the root position, then the nodes. Keys are ordered
// by signed characters, as the reader compares them.
std::vector<uint8_t> Encode_Word_Tree(std::vector<TIdxPalabra> const& palabras, int64_t base, int32_t version,
                                      bool serie, int bits_item, int extra_bits);

// zlib's compress at a level.
std::vector<uint8_t> Zlib_Pack(std::vector<uint8_t> const& datos, int nivel);

// "**" and a two-letter layout code, as the index stores it.
std::u16string Keyboard_Code(char const* codigo);

struct TVmapFichero;
// Puts the index into a map's row 20: index flag 2 with the point-of-interest section's position
// from map version 24 when the index has one, else 1; the index's absolute tree positions are those
// of its place in that map's file.
bool Embed_Index(TVmapFichero& mapa, TIdxIndice const& indice, std::string& error);
