// The power status read from sysfs: a power-supply tree whose attributes hold the fuzzer's texts.
// Whatever they hold, the status is either refused (AC false, 0 %) or a percentage of 0 to 100 (or the
// unknown 255) with a charge state of 0 to 5.

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "engine/facade/flash_card.h"
#include "engine/facade/pocket_shell.h"
#include "tests/fuzz/support/fuzz_env.h"

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* datos, size_t n) {
  namespace fs = std::filesystem;
  quorv_fuzz::Vacia_Carpeta();
  std::string const raiz = quorv_fuzz::Carpeta() + "/sys";
  std::string const carpeta = raiz + "/class/power_supply/";
  fs::create_directories(carpeta);
  // The input's fields, split at NUL bytes, are these attributes in order; an empty field leaves the
  // attribute out.
  static char const* const kAtributos[] = {"AC/type",        "AC/online",     "BAT0/type",
                                           "BAT0/scope",     "BAT0/capacity", "BAT0/status",
                                           "BAT0/capacity_level", "BAT1/type", "BAT1/capacity"};
  size_t inicio = 0;
  for (char const* atributo : kAtributos) {
    if (inicio > n) break;
    size_t fin = inicio;
    while (fin < n && datos[fin] != 0) ++fin;
    if (fin > inicio) {
      fs::path const p = carpeta + atributo;
      fs::create_directories(p.parent_path());
      if (FILE* f = std::fopen(p.c_str(), "wb")) {
        std::fwrite(datos + inicio, 1, fin - inicio, f);
        std::fclose(f);
      }
    }
    inicio = fin + 1;
  }
  Set_Flash_Card_Sources_For_Testing(nullptr, raiz.c_str());
  Set_Pocket_Shell_Entries_For_Testing(nullptr);
  bool ac = true;
  int32_t porcentaje = -1, estado = -1;
  bool const ok = Battery_Status(ac, porcentaje, estado);
  bool const valido = ok ? ((porcentaje >= 0 && porcentaje <= 100) || porcentaje == 255) && estado >= 0 && estado <= 5
                         : !ac && porcentaje == 0 && estado == 5;
  if (!valido) {
    std::fprintf(stderr, "power_supply: %d gives AC %d, %d %%, state %d\n", ok, ac, porcentaje, estado);
    std::abort();
  }
  SYSTEM_POWER_STATUS_EX2 r{};
  if (Get_Power_Status2(&r, sizeof(r), false) != ok) {
    std::fprintf(stderr, "power_supply: the two queries disagree\n");
    std::abort();
  }
  Set_Flash_Card_Sources_For_Testing(nullptr, nullptr);
  return 0;
}
