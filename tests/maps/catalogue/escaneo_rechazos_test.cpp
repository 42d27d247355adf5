#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/maps/catalogue/indice_mapas.h"
#include "tests/maps/catalogue/catalogo_fixture.h"

namespace {

using namespace catalogo_test;

// Other programs name their files like maps. A file the scan refused is not read again while its date
// stays; a new date, or the file vanishing and coming back, has it read again.
class ScanRefusals : public Catalogo {
 protected:
  std::vector<std::string> Solos(TIndiceMapas& c) {
    std::vector<std::string> v;
    for (int32_t i = 0; i < c.Maps.Count(); ++i) v.emplace_back(c.Maps[i].nom.nom_fitx_sinext().c_str());
    for (int32_t i = 0; i < c.Dems.Count(); ++i) v.emplace_back(c.Dems[i].nom.nom_fitx_sinext().c_str());
    return v;
  }
  // Puts `nuevo`'s bytes in place of `ruta`'s and gives it back the old date.
  static void Cambia_Sin_Fecha(std::string const& ruta, std::string const& nuevo) {
    auto const fecha = fs::last_write_time(ruta);
    fs::rename(nuevo, ruta);
    fs::last_write_time(ruta, fecha);
  }
};

TEST_F(ScanRefusals, ARefusedFileIsReadAgainOnlyWhenItsDateMovesOrItComesBack) {
  Imp_Con_Bmp("bueno", 400000, 4600000, 10);
  // A sparse 3 GB file: read whole, it would abort the process.
  std::string const grande = Mapa("grande.map");
  Escribe_Bytes(grande, "Archive of another program\r\n");
  fs::resize_file(grande, 3ull << 30);
  Escribe_Bytes(Mapa("enlazador.map"), "Memory map of a linker\n");
  Escribe_Bytes(Mapa("rota.qdem"), std::string(300, 'Q'));
  TIndiceMapas c(nullptr);
  c.Load_Or_Scan(nullptr, true);
  EXPECT_EQ(Solos(c), (std::vector<std::string>{"bueno"}));

  // Good files in their places under the old dates are not looked at.
  Ozi_Con_Bmp("enlazador_bueno", 401000, 4600000, 10);
  Cambia_Sin_Fecha(Mapa("enlazador.map"), Mapa("enlazador_bueno.map"));
  std::string const qdem = Qdem("rota_buena", 20, 30.0, 400000.0);
  Cambia_Sin_Fecha(Mapa("rota.qdem"), qdem);
  c.Load_Or_Scan(nullptr, true);
  EXPECT_EQ(Solos(c), (std::vector<std::string>{"bueno"}));

  // A new date: read again.
  Mueve_Fecha(Mapa("enlazador.map"), 3600);
  Mueve_Fecha(Mapa("rota.qdem"), 3600);
  c.Load_Or_Scan(nullptr, true);
  EXPECT_EQ(Solos(c), (std::vector<std::string>{"bueno", "enlazador", "rota"}));

  // Gone and back with the date it had when it was refused: read again.
  auto const fecha = fs::last_write_time(grande);
  fs::remove(grande);
  c.Load_Or_Scan(nullptr, true);
  Ozi_Con_Bmp("grande", 402000, 4600000, 10);
  fs::last_write_time(grande, fecha);
  c.Load_Or_Scan(nullptr, true);
  EXPECT_EQ(Solos(c), (std::vector<std::string>{"bueno", "enlazador", "grande", "rota"}));
}

}  // namespace
