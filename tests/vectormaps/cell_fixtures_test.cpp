/*
 * Decodes cell files kept on disk and compares their text dumps with the ones kept beside them, so
 * a change in the reader or the dump shows up against fixed bytes. When the environment variable
 * is set, the same test first writes the cells and dumps again. A second test takes two of those
 * files, one packed and one plain, and has Python's own zlib confirm that they hold the same
 * content.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <sys/wait.h>

#include "engine/base/fichero_zkv_base.h"
#include "engine/base/fichero_zkv_datos.h"
#include "engine/vectormaps/dib_vect.h"
#include "tests/support/cell_dump.h"
#include "tests/vectormaps/celdas_muestra.h"
#include "tools/writer/cell_writer.h"

namespace {

using quorv_test::Descripcion;
using quorv_test::Fila;
using quorv_test::Op;

// The fixture cells: made by the encoder, kept with their dumps. QUORV_REGENERATE_CELL_FIXTURES=1
// writes them again, on purpose, when the format work changes them.
std::vector<Fila> const& Fixtures() {
  // The name is also the file name, without extension, of the .cell and .txt pair. The options are
  // needed to decode the stored bytes, so changing a row means regenerating its files. The last
  // two rows differ, besides the name, just in the second argument of Op, and the Python test
  // relies on that.
  static std::vector<Fila> const f = {
      {"cell_09_raw", Op(9, 0, 12, false, false, false, 0, 5, true), -1, 0},
      {"cell_11_stream_stored", Op(11, 2, 11, true, false, false, 0, 5, true), -1, 0},
      {"cell_12_per_feature_zlib", Op(12, 1, 12, true, false, false, 0, 5, true), -1, 0},
      {"cell_13_3d2_bmp", Op(13, 1, 12, false, false, false, 0, 2, false), -1, 1},
      {"cell_14_columns_fill_qbmp", Op(14, 1, 12, true, false, true, 1, 4, true), 1, 2},
      {"cell_15_columns_zlib", Op(15, 1, 12, true, false, true, 5, 5, true), -1, 0},
      {"cell_15_columns_plain", Op(15, 0, 12, true, false, true, 5, 5, true), -1, 0},
  };
  return f;
}

std::string Carpeta() { return std::string(QUORV_FIXTURES_DIR) + "/vectormaps/"; }

// A file that cannot be opened gives an empty vector, not an error; the caller has to test for it.
std::vector<uint8_t> Lee_Fichero(std::string const& n) {
  std::ifstream f(n, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(f), {});
}

TEST(CellFixturesTest, FixturesDecodeToTheirDumps) {
  // Only the presence of the variable counts, so setting it to 0 also regenerates.
  bool const regenera = std::getenv("QUORV_REGENERATE_CELL_FIXTURES") != nullptr;
  for (Fila const& fila : Fixtures()) {
    std::string const base = Carpeta() + fila.nombre;
    if (regenera) {
      std::vector<uint8_t> b;
      std::string error;
      ASSERT_TRUE(Encode_Cell(Descripcion(fila), fila.o, b, error)) << error;
      // The temporary stream is destroyed at the end of this statement, which flushes and closes
      // the file before it is read back below.
      std::ofstream(base + ".cell", std::ios::binary).write(reinterpret_cast<char const*>(b.data()),
                                                            static_cast<std::streamsize>(b.size()));
    }
    std::vector<uint8_t> const b = Lee_Fichero(base + ".cell");
    ASSERT_FALSE(b.empty()) << base;
    TFicheroZKVdatos f(FZKV_READ | FZKV_BINARY, b.data(), static_cast<int>(b.size()));
    TDibVect d;
    ASSERT_TRUE(Read_Cell_Data(d, f, fila.o.codificacion, nullptr, fila.o.nivel, fila.o.ancho)) << fila.nombre;
    std::string const dump = quorv_test::Cell_Dump(d);
    // On a regenerating run the comparison below reads back what was just written; an ordinary run
    // compares with the kept text.
    if (regenera) std::ofstream(base + ".txt") << dump;
    std::vector<uint8_t> const esperado = Lee_Fichero(base + ".txt");
    EXPECT_EQ(dump, std::string(esperado.begin(), esperado.end())) << fila.nombre;
  }
}

TEST(CellFixturesTest, PackedContentInflatesWithPythonsZlib) {
  // Level 15: L, then L bytes of sizes, then the packed content; the plain fixture is L = 1 and the
  // content.
  std::string const z = Carpeta() + "cell_15_columns_zlib.cell";
  std::string const p = Carpeta() + "cell_15_columns_plain.cell";
  // The first byte of the packed file says how many size bytes follow it: with 3, the packed data
  // starts at offset 4. The script uses single quotes only, because the shell receives it inside
  // double quotes.
  std::string const orden = "/usr/bin/python3 -c \"import sys, zlib\n"
                            "z = open(sys.argv[1], 'rb').read()\n"
                            "p = open(sys.argv[2], 'rb').read()\n"
                            "sys.exit(0 if zlib.decompress(z[1 + z[0]:]) == p[1:] else 3)\" '" +
                            z + "' '" + p + "'";
  int const rc = std::system(orden.c_str());
  ASSERT_NE(rc, -1) << "python3 could not be started";
  // The shell exits with 127 when it cannot find the command, which is told apart from a failed
  // comparison.
  ASSERT_NE(WEXITSTATUS(rc), 127) << "/usr/bin/python3 is missing";
  // Different contents give 3, and an exception in the script, such as data that zlib rejects,
  // gives 1.
  EXPECT_EQ(WEXITSTATUS(rc), 0);
}

}  // namespace
