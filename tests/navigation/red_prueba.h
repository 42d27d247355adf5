/*
 * Builds, writes and opens the network streams that the navigation tests read. Red_Ejemplo
 * describes a small network, Flujo turns descriptions into a stream, Escribe puts the stream into
 * a file between padding bytes, and Abre leaves a file at the stream's first byte. The default
 * offset of 16 is shared by Escribe and Abre, so a test that changes one must change the other.
 */
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "engine/base/fichero_zkv.h"
#include "engine/base/fichero_zkv_base.h"
#include "engine/base/string_nom_fitx.h"
#include "engine/navigation/red_mapa.h"
#include "tests/support/test_env.h"
#include "tools/writer/red_registros.h"
#include "tools/writer/red_writer.h"

namespace red_prueba {

// The record builders the fixtures tool writes its networks with.
using red_registros::A;
using red_registros::E;
using red_registros::Nodo;
using red_registros::U;

// Three blocks of a small town (0.001 degree steps): compact and normal nodes, a forbidden turn, a
// crossing link, fine positions in block 1, values and names where the version holds them.
inline TRedW Red_Ejemplo(int32_t version, int32_t codificacion) {
  TRedW r;
  r.version = version;
  r.codificacion = codificacion;
  // The second number of a link is an edge index within the block of the node that holds it. Road
  // 103 between nodes 1 and 4 is thus edge 3 of b0 seen from node 1, but edge 0 of b1 seen from
  // node 4.
  r.nodos = {
      Nodo(1.500, 42.500, true, {E(1, 0), E(2, 1)}),
      Nodo(1.501, 42.500, false, {E(0, 0), E(3, 2, 0xFFFC), E(4, 3)}),
      Nodo(1.500, 42.501, true, {E(0, 1)}),
      Nodo(1.501, 42.501, false, {E(1, 2, 0xFFF3), E(0, 2, 0xFFFF, true)}),
      Nodo(1.502, 42.500, false, {E(1, 0), E(5, 1, 0xFFFF, false, false)}),
      Nodo(1.5031, 42.5005, true, {E(4, 1), E(6, 2)}),
      Nodo(1.5032, 42.5011, false, {E(5, 2), E(7, 3)}),
      Nodo(1.5021, 42.5012, false, {E(6, 3)}),
      Nodo(1.504, 42.500, true, {E(9, 0), E(6, 1)}),
      Nodo(1.505, 42.500, true, {E(8, 0)}),
  };
  TRedBloqueW b0;
  // A block runs from the node after the previous block's last one up to `ultimo`: nodes 0 to 3, 4
  // to 7, and 8 to 9.
  b0.ultimo = 3;
  // The lengths reach past 16 bits on purpose of range: 65535 * 8 is 524280, and 70000 is no
  // multiple of that limit.
  b0.aristas = {A(18, 100, 111), A(10, 101, 65535.0 * 8, 2, 1), A(0, 102, 70000, 3, 2), A(30, 103, 150, 7, 3)};
  b0.aristas[1].arterial = true;
  b0.aristas[2].peaje = true;
  b0.aristas[2].atributo2 = 2;
  b0.aristas[3].atributo8 = 200;
  TRedBloqueW b1;
  b1.ultimo = 7;
  b1.fino = true;
  b1.aristas = {A(18, 103, 150), A(6, 104, 140, 5, 3), A(8, 104, 80, 5, 3), A(12, 105, 120)};
  TRedBloqueW b2;
  b2.ultimo = 9;
  b2.aristas = {A(16, 106, 85), A(14, 107, 200, 4)};
  if (version >= 57) {
    b0.valores = {1, 0xFFFFFFFFu, 77};
    b0.nombres = {{0, 0, "Carrer Major"}, {1, 2, "Avinguda"}};
    b1.nombres = {{0, 1, "Rue\xAC"}};
    // Version 57 holds the names plain; from 58 on this block's names are compressed, so both
    // forms get read.
    b1.nombres_zlib = version >= 58;
    b1.cuarta = {1, 2, 3};
  }
  r.bloques = {b0, b1, b2};
  r.cruces = {{3, 7, 42}};
  return r;
}

// The stream placed after `delante` bytes of a file, followed by `detras` bytes; the path.
inline std::string Escribe(TRedStream s, std::string const& nombre, size_t delante = 16, size_t detras = 8) {
  // `s` is a copy, so placing it leaves the caller's stream as it was.
  s.Coloca(static_cast<int64_t>(delante));
  std::string ruta = quorv_test::TempDir() + "/" + nombre;
  std::vector<uint8_t> b(delante, 0x5A);
  b.insert(b.end(), s.bytes.begin(), s.bytes.end());
  b.insert(b.end(), detras, 0xA5);
  // The temporary stream is closed at the end of this statement, so the file is complete before
  // its path is returned.
  std::ofstream(ruta, std::ios::binary).write(reinterpret_cast<char const*>(b.data()), static_cast<std::streamsize>(b.size()));
  return ruta;
}

inline TRedStream Flujo(std::vector<TRedW> const& redes) {
  TRedStream s;
  std::string error;
  // A failed write marks the test as failed but doesn't stop it; the stream is returned anyway.
  EXPECT_TRUE(Write_Network_Stream(redes, s, error)) << error;
  return s;
}

inline bool Abre(TFicheroZKV& f, std::string const& ruta, int64_t pos = 16) {
  if (!f.Abre(TStringNomFitx(ruta.c_str()), FZKV_READ | FZKV_BINARY)) return false;
  f.Posicionate64(pos);
  return true;
}

}  // namespace red_prueba
