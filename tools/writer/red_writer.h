#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

// The road-network stream of a vector map's road block, from a plain description of its networks.

struct TRedEnlaceW {
  // Node index in the network (bits 25-31 are written as given on normal links).
  int32_t destino = 0;
  // Index into the block's edges.
  int32_t arista = 0;
  bool usable = true;
  // Continues in another network through the crossing table (normal links only).
  bool cruza = false;
  // Two bits per arrival link; bits of the link itself and of absent links always read as set.
  // Bit-packed blocks keep only whether the turn is allowed (0 or 3); zlib blocks keep the two bits
  // (2 is the continuation mark).
  uint16_t mascara = 0xFFFF;
};

struct TRedNodoW {
  // Angle units (2^31 per 360 degrees).
  int32_t x = 0, y = 0;
  // Asked for the 4-byte links; a node whose links cannot be compact is written in the normal form.
  bool compacto = false;
  std::vector<TRedEnlaceW> enlaces;
};

struct TRedAristaW {
  // Speed code: 5 km/h steps, 0..31.
  int32_t velocidad = 10;
  int32_t clase = 1;
  // 24 bits.
  uint32_t carretera = 0;
  // Metres, encoded as mantissa and shift.
  double longitud = 0;
  bool arterial = false, peaje = false;
  int32_t atributo2 = 0, nivel = 0, atributo8 = 0;
};

struct TRedNombreW {
  // Offset of the node in its block and the link index.
  int32_t nodo = 0;
  int32_t enlace = 0;
  std::string texto;
};

struct TRedBloqueW {
  // Last node index; the first is the previous block's last + 1.
  int32_t ultimo = 0;
  std::vector<TRedAristaW> aristas;
  // Fine bytes (22-bit grid) instead of the 14-bit grid alone.
  bool fino = false;
  std::vector<uint32_t> valores;
  // zlib blocks only: opaque bytes of the fourth section.
  std::vector<uint8_t> cuarta;
  std::vector<TRedNombreW> nombres;
  // From version 58: the name text zlib-compressed instead of raw.
  bool nombres_zlib = false;
};

struct TRedW {
  // 55..59.
  int32_t version = 59;
  // 8: bit-packed blocks; any other value: zlib blocks.
  int32_t codificacion = 8;
  double tolerancia = 4.5e-6;
  int32_t segundo_contador = 0;
  // Reads the extra table (primary networks from version 57).
  bool primaria = true;
  std::vector<TRedNodoW> nodos;
  std::vector<TRedBloqueW> bloques;
  // Local node, other network, node there.
  std::vector<std::array<uint32_t, 3>> cruces;
  int32_t tam_extra = 0;
  // Records of tam_extra bytes.
  std::vector<uint8_t> extra;
};

// A written stream: its bytes with the packed-data positions relative to the stream's start, and
// where those 64-bit positions lie, so that whoever places the stream in a file adds its offset.
struct TRedStream {
  std::vector<uint8_t> bytes;
  std::vector<size_t> posiciones;
  // Per network and node: the position the reader gives back (the nearest on the block's grid).
  std::vector<std::vector<std::array<int32_t, 2>>> cuantizadas;
  // Turns the positions into absolute ones for a stream starting at `inicio`.
  void Coloca(int64_t inicio);
};

// False, with the reason and nothing written, for what the format cannot hold.
bool Write_Network_Stream(std::vector<TRedW> const& redes, TRedStream& salida, std::string& error,
                          int32_t version_stream = 1);
// One network record at `inicio` bytes into the stream being built in `s`.
bool Write_Network(TRedW const& red, std::vector<uint8_t>& s, std::vector<size_t>& posiciones,
                   std::vector<std::array<int32_t, 2>>& cuantizadas, std::string& error);

struct TVmapFichero;
// The map's road block: the stream (positions still relative to it) and the road flag.
void Put_Road_Block(TVmapFichero& mapa, TRedStream const& red);
