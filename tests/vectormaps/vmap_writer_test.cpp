#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/maps/layers/capas_polilineas_main.h"
#include "tests/support/test_env.h"
#include "tools/writer/vmap_writer.h"

using quorv_test::ReadFileBytes;
using quorv_test::TempDir;
using quorv_test::WriteFileBytes;

namespace {

TVmapFichero Pequenyo() {
  TVmapFichero m;
  m.con_tablas = true;
  m.tablas = {{{"Andorra", 0}}};
  TVmapNivel n;
  n.columnas = 2;
  n.filas = 1;
  n.escala = 4;
  n.celdas.resize(2);
  n.celdas[0].vacia = true;
  TCeldaFeature f;
  f.capa = 21;
  f.puntos = {{2, 2}, {4093, 4093}};
  f.nombre = "Carrer";
  n.celdas[1].features.push_back(f);
  m.niveles.push_back(n);
  return m;
}

}  // namespace

// What the header's fields cannot hold is refused with its reason, never written truncated.
TEST(VmapWriter, RefusesWhatTheRowsCannotHold) {
  struct Caso {
    void (*cambia)(TVmapFichero&);
    char const* motivo;
  };
  Caso const casos[] = {
      {[](TVmapFichero& m) { m.texto.assign(70000, 'a'); }, "65535"},
      {[](TVmapFichero& m) { m.datum.assign(65536, 'd'); }, "65535"},
      {[](TVmapFichero& m) { m.niveles.resize(101); }, "100 levels"},
      {[](TVmapFichero& m) { m.tablas.resize(32768, {{"x", 0}}); }, "32767"},
      {[](TVmapFichero& m) { m.tablas[0].resize(256, {"x", 0}); }, "255 variants"},
      {[](TVmapFichero& m) { m.version = 27; }, "version"},
      {[](TVmapFichero& m) { m.niveles[0].celdas.resize(3); }, "grid"},
  };
  for (Caso const& c : casos) {
    TVmapFichero m = Pequenyo();
    c.cambia(m);
    std::vector<uint8_t> b;
    std::string error;
    EXPECT_FALSE(Encode_Vmap(m, b, error)) << c.motivo;
    EXPECT_NE(error.find(c.motivo), std::string::npos) << error;
  }
}

// The same description always gives the same bytes, and the style block is made in memory (no
// temporary file anywhere).
TEST(VmapWriter, OutputIsDeterministic) {
  TCapasPolilineasMain capas;
  capas.Add_Layer("Streets", true, -1.0f, nullptr, nullptr, 1.0f, 21);
  TVmapFichero m = Pequenyo();
  m.capas = &capas;
  std::vector<uint8_t> a, b;
  std::string error;
  ASSERT_TRUE(Encode_Vmap(m, a, error)) << error;
  ASSERT_TRUE(Encode_Vmap(m, b, error)) << error;
  EXPECT_EQ(a, b);
}

// A write that fails leaves the old map as it was and no temporary file behind.
TEST(VmapWriter, AFailedWriteKeepsTheOldFile) {
  std::string const nombre = TempDir() + "/viejo.vmap";
  ASSERT_TRUE(WriteFileBytes(nombre, "old map"));
  TVmapFichero m = Pequenyo();
  m.version = 3;
  std::string error;
  EXPECT_FALSE(Write_Vmap(m, nombre, error));
  EXPECT_EQ(ReadFileBytes(nombre), "old map");

  // The temporary name is taken by a folder: the write fails, the old file stays.
  std::filesystem::create_directory(nombre + ".$$$");
  EXPECT_FALSE(Write_Vmap(Pequenyo(), nombre, error));
  EXPECT_NE(error.find("cannot write"), std::string::npos);
  EXPECT_EQ(ReadFileBytes(nombre), "old map");
  std::filesystem::remove(nombre + ".$$$");

  ASSERT_TRUE(Write_Vmap(Pequenyo(), nombre, error)) << error;
  std::vector<uint8_t> esperado;
  ASSERT_TRUE(Encode_Vmap(Pequenyo(), esperado, error));
  std::string const escrito = ReadFileBytes(nombre);
  EXPECT_EQ(std::vector<uint8_t>(escrito.begin(), escrito.end()), esperado);
  EXPECT_FALSE(std::filesystem::exists(nombre + ".$$$"));
}
