// Writes the small road-network fixtures of the tests: one stream per block form (bit-packed, zlib
// with the 16-byte links of version 56, bit-packed with both name forms of version 58) and beside
// each the text listing of what the engine decodes from it.
//   make_red_fixtures FOLDER [SEED_FOLDER]
// With a seed folder it also writes there a stream of two networks (both encodings) for the fuzz target.

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "engine/base/fichero_zkv.h"
#include "engine/base/fichero_zkv_base.h"
#include "engine/base/string_nom_fitx.h"
#include "engine/navigation/red_mapa.h"
#include "tools/writer/red_dump.h"
#include "tools/writer/red_registros.h"
#include "tools/writer/red_writer.h"

namespace {

using red_registros::A;
using red_registros::E;
using red_registros::Nodo;

// Two blocks of a crossroads west of Andorra la Vella.
TRedW Red(int32_t version, int32_t codificacion) {
  TRedW r;
  r.version = version;
  r.codificacion = codificacion;
  r.nodos = {Nodo(1.5210, 42.5070, true, {E(1, 0), E(2, 1)}),
             Nodo(1.5222, 42.5071, false, {E(0, 0), E(3, 2, 0xFFFC), E(4, 3)}),
             Nodo(1.5209, 42.5083, true, {E(0, 1)}),
             Nodo(1.5224, 42.5086, false, {E(1, 2), E(0, 2, 0xFFFF, true)}),
             Nodo(1.5240, 42.5072, true, {E(1, 0), E(5, 1)}),
             Nodo(1.5251, 42.5079, false, {E(4, 1, 0xFFF3), E(4, 2)})};
  TRedBloqueW b0;
  b0.ultimo = 3;
  b0.aristas = {A(18, 7001, 98, 1, 2), A(10, 7002, 65535.0 * 8, 2, 0), A(0, 7003, 70000, 3, 1), A(30, 7004, 150, 7, 3)};
  b0.aristas[1].arterial = true;
  b0.aristas[2].peaje = true;
  b0.aristas[3].atributo8 = 200;
  TRedBloqueW b1;
  b1.ultimo = 5;
  b1.fino = true;
  b1.aristas = {A(18, 7004, 150, 1, 0), A(6, 7005, 140, 5, 3), A(8, 7006, 80, 5, 3)};
  if (version >= 57) {
    b0.valores = {1, 4294967295u, 77};
    b0.nombres = {{0, 0, "Avinguda Meritxell"}, {1, 2, "Carrer de la Vall"}};
    b1.nombres = {{0, 1, "Pla\xAC" "ca"}, {1, 0, "Carrer Major"}};
    b1.nombres_zlib = version >= 58;
  }
  r.bloques = {b0, b1};
  r.cruces = {{3, 7, 42}};
  return r;
}

bool Escribe(std::string const& ruta, std::string const& bytes) {
  std::ofstream f(ruta, std::ios::binary);
  f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(f);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2 && argc != 3) {
    std::fprintf(stderr, "usage: make_red_fixtures FOLDER [SEED_FOLDER]\n");
    return 2;
  }
  std::string const carpeta = argv[1];
  struct Fixture {
    char const* nombre;
    int32_t version, codificacion;
  };
  for (Fixture fx : {Fixture{"red_empaquetada", 59, 8}, Fixture{"red_zlib56", 56, 1}, Fixture{"red_nombres58", 58, 8}}) {
    TRedStream s;
    std::string error;
    if (!Write_Network_Stream({Red(fx.version, fx.codificacion)}, s, error)) {
      std::fprintf(stderr, "%s: %s\n", fx.nombre, error.c_str());
      return 1;
    }
    s.Coloca(0);
    std::string const ruta = carpeta + "/" + fx.nombre + ".bin";
    if (!Escribe(ruta, std::string(s.bytes.begin(), s.bytes.end()))) return 1;
    TFicheroZKV f;
    if (!f.Abre(TStringNomFitx(ruta.c_str()), FZKV_READ | FZKV_BINARY)) return 1;
    TRedesMapa redes;
    DString e;
    if (!redes.Read_Networks(f, true, 0, nullptr, e)) {
      std::fprintf(stderr, "%s: %s\n", fx.nombre, e.c_str());
      return 1;
    }
    if (!Escribe(carpeta + "/" + fx.nombre + ".txt", Dump_Network(*redes.primera))) return 1;
  }
  if (argc == 3) {
    TRedW segunda = Red(57, 1);
    segunda.primaria = false;
    TRedStream s;
    std::string error;
    if (!Write_Network_Stream({Red(59, 8), segunda}, s, error)) return 1;
    s.Coloca(0);
    if (!Escribe(std::string(argv[2]) + "/dos_redes.bin", std::string(s.bytes.begin(), s.bytes.end()))) return 1;
  }
  return 0;
}
