#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/maps/mapa.h"
#include "tests/maps/mapa_fixture.h"

namespace {

using mapa_test::Texto;

constexpr char kNoEsMapa[] = "This .MAP seems not to be an OziExplorer map file";

// Files that share the ".map" extension with OziExplorer maps, of any size: the first line decides,
// a line or a line count beyond what a map text holds ends the reading with its reason, and no file
// is read whole first.
class OziMapBounds : public mapa_test::MapaTest {
 protected:
  // A valid map text whose "Reserved 1" line is replaced by `relleno`, and `extra` lines after it.
  std::string Mapa_Con(std::string const& relleno, int extra = 0) {
    std::string s = mapa_test::Ozi_Utm("img.bmp", 100, 100, 400000, 4600000, 10);
    s.replace(s.find("Reserved 1"), 10, relleno);
    for (int i = 0; i < extra; ++i) s += "MMPNUM,4\r\n";
    return s;
  }
  // A sparse file of `bytes` bytes that starts with `inicio`: it takes no room on the disk.
  std::string Disperso(char const* nombre, std::string const& inicio, std::uintmax_t bytes) {
    std::string const p = Escribe(nombre, inicio);
    std::filesystem::resize_file(p, bytes);
    return p;
  }
};

TEST_F(OziMapBounds, LinesAndLineCountsAtAndBeyondTheBounds) {
  Escribe("img.bmp", mapa_test::Bmp(100, 100, [](int, int) { return 0u; }));
  struct Caso {
    char const* nombre;
    std::string texto;
    bool leido;
    char const* error;
  };
  Caso const casos[] = {
      {"larga_4096.map", Mapa_Con(std::string(4096, 'x')), true, ""},
      {"larga_4097.map", Mapa_Con(std::string(4097, 'x')), false,
       "This .MAP seems not to be an OziExplorer map file (line 6 is longer than 4096 characters)"},
      {"lineas_20000.map", Mapa_Con("Reserved 1", 20000 - 14), true, ""},
      {"lineas_20001.map", Mapa_Con("Reserved 1", 20001 - 14), false,
       "This .MAP seems not to be an OziExplorer map file (more than 20000 lines)"},
      {"primera_otra.map", "Memory map of a linker\nOziExplorer\n", false, kNoEsMapa},
      {"primera_larga.map", std::string(5000, 'O') + "OziExplorer\r\n", false, kNoEsMapa},
      {"vacio.map", "", false, kNoEsMapa},
  };
  for (Caso const& caso : casos) {
    TMapa mapa(nullptr);
    DString error;
    std::string const p = Escribe(caso.nombre, caso.texto);
    EXPECT_EQ(mapa.Lee(quorv_test::Nombre(p), error, nullptr), caso.leido) << caso.nombre << " " << Texto(error);
    if (caso.leido) {
      EXPECT_EQ(mapa.Calibration.Count(), 3) << caso.nombre;
    } else {
      EXPECT_EQ(Texto(error), caso.error) << caso.nombre;
    }
  }
}

// Three gigabytes are more than a text of the file layer can hold: read whole they would abort the
// process, and would take seconds before the first line was tested.
TEST_F(OziMapBounds, HugeFilesAreRefusedByTheirFirstLines) {
  constexpr std::uintmax_t kTres = 3ull << 30;
  struct Caso {
    char const* nombre;
    std::string inicio;
    char const* error;
  };
  Caso const casos[] = {
      // NUL bytes to the end: one line without an end.
      {"ceros.map", "", kNoEsMapa},
      {"otro.map", "Archive of another program\r\n", kNoEsMapa},
      {"cabecera.map", "OziExplorer Map Data File Version 2.2\r\nTest\r\n",
       "This .MAP seems not to be an OziExplorer map file (line 3 is longer than 4096 characters)"},
  };
  for (Caso const& caso : casos) {
    std::string const p = Disperso(caso.nombre, caso.inicio, kTres);
    TMapa mapa(nullptr);
    DString error;
    EXPECT_FALSE(mapa.Lee(quorv_test::Nombre(p), error, nullptr)) << caso.nombre;
    EXPECT_EQ(Texto(error), caso.error) << caso.nombre;
    std::filesystem::remove(p);
  }
}

}  // namespace
