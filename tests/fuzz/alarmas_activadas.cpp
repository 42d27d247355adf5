// The fleet's alarm list as the settings file holds it: "Activated_Alarms" (the first line) and the
// stored alarm texts of its fields (the following lines, one per field in the order the list names
// them). Whatever they are, the alarms load without harm; once saved, the list reads back as the same
// alarms and is written the same again.
//
// Seeds: tests/fuzz/corpus/alarmas_activadas

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/base/configuracion.h"
#include "engine/base/dstring.h"
#include "engine/facade/control_flota.h"
#include "tests/fuzz/support/fuzz_env.h"

namespace {

std::vector<std::string> Lineas(uint8_t const* datos, size_t n) {
  std::vector<std::string> lineas(1);
  for (size_t i = 0; i < n; ++i) {
    char const c = static_cast<char>(datos[i]);
    if (c == '\n') {
      lineas.emplace_back();
    } else if (c != '\r' && c != '\0') {
      lineas.back() += c;
    }
  }
  return lineas;
}

std::string Lista(TConfiguracion& almacen) {
  DString texto;
  almacen.GetPrivateProfileString2(texto, "TiempoReal", "Activated_Alarms");
  return texto.c_str();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* datos, size_t n) {
  if (n > 4096) return 0;
  quorv_fuzz::Vacia_Carpeta();
  std::vector<std::string> const lineas = Lineas(datos, n);
  TConfiguracion almacen("fuzz_alarmas_activadas.ini", TConfiguracion::kModoIni);
  almacen.Init();
  almacen.WritePrivateProfileString2("TiempoReal", "Activated_Alarms", lineas[0].c_str());
  // The stored texts go under the words of the list, as many as there are lines for them.
  size_t inicio = 0;
  for (size_t k = 1; k < lineas.size(); ++k) {
    size_t const coma = lineas[0].find(',', inicio);
    std::string const palabra = lineas[0].substr(inicio, coma == std::string::npos ? std::string::npos : coma - inicio);
    if (!palabra.empty()) almacen.WritePrivateProfileString2("Alarms", palabra.c_str(), lineas[k].c_str());
    if (coma == std::string::npos) break;
    inicio = coma + 1;
  }

  TControlFlota flota;
  flota.Load_Alarms(&almacen);
  for (int32_t i = flota.alarmas.Base(); i < flota.alarmas.Base() + flota.alarmas.Count(); ++i) {
    if (!flota.alarmas.Exists(i)) continue;
    TAlarmaCampo& a = flota.alarmas[i];
    if (flota.Find_Alarm(a.campo) == nullptr) std::abort();
    (void)a.Fires(0.0);
  }
  flota.Save_Alarms(&almacen);
  std::string const primera = Lista(almacen);
  int32_t const cuantas = flota.alarmas.Count();

  TControlFlota otra;
  otra.Load_Alarms(&almacen);
  otra.Save_Alarms(&almacen);
  std::string const segunda = Lista(almacen);
  if (segunda != primera || otra.alarmas.Count() != cuantas) {
    std::fprintf(stderr, "alarmas_activadas: \"%s\" (%d) saved again as \"%s\" (%d)\n", primera.c_str(),
                 static_cast<int>(cuantas), segunda.c_str(), static_cast<int>(otra.alarmas.Count()));
    std::abort();
  }
  return 0;
}
