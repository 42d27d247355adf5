// The committed network fixtures decode to their committed listings; the zlib block inflates with
// Python's zlib to the size its header gives.

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <sstream>

#include <unistd.h>

#include "tests/navigation/red_prueba.h"
#include "engine/navigation/bit_reader.h"
#include "engine/navigation/integer_series.h"
#include "tools/writer/red_dump.h"

namespace {

std::string Fixture(std::string const& nombre) { return std::string(QUORV_FIXTURES_DIR) + "/navigation/" + nombre; }

TEST(RedFixtures, EachFixtureDecodesToItsListing) {
  for (char const* nombre : {"red_empaquetada", "red_zlib56", "red_nombres58"}) {
    SCOPED_TRACE(nombre);
    TFicheroZKV f;
    ASSERT_TRUE(red_prueba::Abre(f, Fixture(std::string(nombre) + ".bin"), 0));
    TRedesMapa redes;
    DString error;
    ASSERT_TRUE(redes.Read_Networks(f, true, 0, nullptr, error)) << error.c_str();
    std::string esperado = quorv_test::ReadFileBytes(Fixture(std::string(nombre) + ".txt"));
    // Without this, a missing or empty listing would show up only as a confusing mismatch, or even
    // match an empty dump.
    ASSERT_FALSE(esperado.empty());
    EXPECT_EQ(Dump_Network(*redes.primera), esperado);
  }
}

TEST(RedFixtures, TheZlibBlockInflatesWithPython) {
  ASSERT_EQ(access("/usr/bin/python3", X_OK), 0) << "/usr/bin/python3 is missing: the zlib block cannot be checked";
  std::string const bytes = quorv_test::ReadFileBytes(Fixture("red_zlib56.bin"));
  TFicheroZKV f;
  ASSERT_TRUE(red_prueba::Abre(f, Fixture("red_zlib56.bin"), 0));
  TRedesMapa redes;
  DString error;
  ASSERT_TRUE(redes.Read_Networks(f, true, 0, nullptr, error)) << error.c_str();
  for (int32_t b = 0; b < redes.primera->num_bloques; ++b) {
    // Headers are 52 bytes each in version 56 and lie one after another, so block 2's starts 104
    // bytes after the first.
    int64_t const cab = redes.primera->pos_cabeceras + 52 * b;
    int32_t decodificado, empaquetado;
    int64_t pos;
    std::memcpy(&decodificado, bytes.data() + cab + 24, 4);
    std::memcpy(&empaquetado, bytes.data() + cab + 28, 4);
    std::memcpy(&pos, bytes.data() + cab + 32, 8);
    std::string const ruta = quorv_test::TempDir() + "/bloque.z";
    // Exactly the packed bytes are cut out, so Python sees the block's zlib stream alone.
    ASSERT_TRUE(quorv_test::WriteFileBytes(ruta, bytes.substr(static_cast<size_t>(pos), static_cast<size_t>(empaquetado))));
    std::string const salida = quorv_test::TempDir() + "/bloque.len";
    int rc = quorv_test::RunCommand("/usr/bin/python3 -c \"import zlib,sys; print(len(zlib.decompress(open(sys.argv[1],'rb').read())))\" " +
                                    ruta + " > " + salida);
    // zlib.decompress raises on a damaged or incomplete stream, which ends Python with a non-zero
    // status.
    ASSERT_EQ(rc, 0);
    EXPECT_EQ(std::stoi(quorv_test::ReadFileBytes(salida)), decodificado);
    // The 16-byte links of version 56 are rewritten to 8: the decoded block is smaller.
    std::shared_ptr<TDataRed const> d;
    ASSERT_NE(redes.primera->Get_Node(redes.primera->Block_First(b), d), nullptr);
    EXPECT_LT(d->tam_buffer, decodificado);
  }
}

}  // namespace

namespace {

// Decodes the next `n` values straight into the vector and moves the reader past them. Calls that
// ignore the result are there for that movement alone; the count comes from the caller, so a wrong
// one would misplace whatever is read next.
std::vector<int32_t> Serie(TBitReader& r, int32_t n) {
  std::vector<int32_t> v(static_cast<size_t>(n));
  TSerieEnteros s{v.data(), n, 0};
  Decode_Integer_Series(r, s);
  return v;
}

// The raw series of the version-58 fixture's first block, read in the stored order up to the speed
// codes: the 90 km/h road (code 18) is stored as 9.
TEST(RedFixtures, Version58StoresSpeedCodesHalved) {
  std::string const bytes = quorv_test::ReadFileBytes(Fixture("red_nombres58.bin"));
  TFicheroZKV f;
  ASSERT_TRUE(red_prueba::Abre(f, Fixture("red_nombres58.bin"), 0));
  TRedesMapa redes;
  DString error;
  ASSERT_TRUE(redes.Read_Networks(f, true, 0, nullptr, error)) << error.c_str();
  int64_t const cab = redes.primera->pos_cabeceras;
  int32_t empaquetado;
  int64_t pos;
  std::memcpy(&empaquetado, bytes.data() + cab + 28, 4);
  std::memcpy(&pos, bytes.data() + cab + 32, 8);
  TBitReader r(bytes.data() + pos, empaquetado);
  int32_t const n = r.Read(14, false);
  ASSERT_EQ(n, 4);
  // Declarators are initialised from left to right, so the link counts are read before the compact
  // flags, as they are stored.
  std::vector<int32_t> cuentas = Serie(r, n), compactos = Serie(r, n);
  Serie(r, n);
  Serie(r, n);
  ASSERT_EQ(r.Read(1, false), 0);
  int32_t enl_c = 0, enl_n = 0, giros = 0;
  for (int32_t i = 0; i < n; ++i) {
    (compactos[i] != 0 ? enl_c : enl_n) += cuentas[i];
    // A normal node stores one turn for each ordered pair of different links: 3 links give 3 * 2 =
    // 6, a single link none. Compact nodes add nothing.
    if (compactos[i] == 0 && cuentas[i] > 1) giros += cuentas[i] * (cuentas[i] - 1);
  }
  // The compact target offsets are the one signed series.
  std::vector<int32_t> o(static_cast<size_t>(enl_c));
  TSerieEnteros offs{o.data(), enl_c, 1};
  Decode_Integer_Series(r, offs);
  // These series are skipped, yet their lengths must be exact: two cover all links, two the links
  // of normal nodes only, and the last the turns.
  Serie(r, enl_c + enl_n);
  Serie(r, enl_c + enl_n);
  Serie(r, enl_n);
  Serie(r, enl_n);
  Serie(r, giros);
  int32_t const e = r.Read(14, false);
  ASSERT_EQ(e, 4);
  std::vector<int32_t> velocidades = Serie(r, e);
  // Doubled, these are the codes 18, 10, 0 and 30.
  EXPECT_EQ(velocidades, (std::vector<int32_t>{9, 5, 0, 15}));
  EXPECT_FALSE(r.Agotado());
  std::shared_ptr<TDataRed const> d;
  uint8_t const* aristas = nullptr;
  ASSERT_NE(redes.primera->Get_Node(0, d, &aristas), nullptr);
  // The same edge through the normal reader: the stored 9 has become 9 * 2 = 18, so the doubling
  // happens in decoding and not in the file.
  EXPECT_EQ(TRedMapa::Edge_Speed_Code(TRedMapa::Edge(aristas, 0)), 18);
}

}  // namespace
