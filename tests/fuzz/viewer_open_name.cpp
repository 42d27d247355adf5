// File names as they reach the viewer's opening from job files, the recent list and the program
// interface: each line goes through Abre_Archivo with loaders that only record what reached them. A
// loader is reached only with the name itself or the text between its quotes, never with a program
// or a library, and nothing is started.
//
// Seeds: tests/fuzz/corpus/viewer_open_name

#include <cstdlib>
#include <string>

#include "engine/base/dstring.h"
#include "engine/base/string_nom_fitx.h"
#include "engine/viewer/visor_quorv_gps_pocket.h"

namespace {

class VisorRegistro : public TVisor_QuorvGPSPocket {
 public:
  TElementoGPS* Registra(TStringNomFitx const& n) {
    visto = n.c_str();
    ++llamadas;
    return nullptr;
  }
  TElementoGPS* Open_Map(TStringNomFitx const& n, int32_t, bool, TMonitorProc*, char const*) override {
    return Registra(n);
  }
  TElementoGPS* Open_Waypoint_File(TStringNomFitx const& n, bool) override { return Registra(n); }
  TElementoGPS* Open_Route(TStringNomFitx const& n, bool) override { return Registra(n); }
  TElementoGPS* Open_Track(TStringNomFitx const& n, TMonitorProc*) override { return Registra(n); }
  bool Load_Job(TStringNomFitx const& n, bool, TMonitorProc*, bool) override {
    Registra(n);
    return false;
  }
  TElementoGPS* Import_Exchange_File(TStringNomFitx const& n, bool, bool) override { return Registra(n); }
  TElementoGPS* Open_Elevation(TStringNomFitx const& n, char const*, TMonitorProc*) override { return Registra(n); }
  TElementoGPS* Open_Other(TStringNomFitx const& n) override { return Registra(n); }

  std::string visto;
  int llamadas = 0;
};

bool Es_Programa(std::string const& nombre) {
  TStringNomFitx const f(nombre.c_str());
  return f.es_extension("exe") || f.es_extension("dll") || f.es_extension("so");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* datos, size_t n) {
  static VisorRegistro* visor = new VisorRegistro;
  std::string const texto(reinterpret_cast<char const*>(datos), n);
  std::size_t desde = 0;
  while (desde <= texto.size()) {
    std::size_t fin = texto.find('\n', desde);
    if (fin == std::string::npos) fin = texto.size();
    std::string linea = texto.substr(desde, fin - desde);
    desde = fin + 1;
    linea = linea.substr(0, linea.find('\0'));
    visor->llamadas = 0;
    visor->visto.clear();
    visor->Abre_Archivo(DString(linea.c_str()), false, nullptr, nullptr);
    if (visor->llamadas == 0) continue;
    if (visor->llamadas != 1) std::abort();
    // The names it may derive: the whole line, or what stands between its first two quotes.
    std::string entre;
    if (linea.size() > 0 && linea[0] == '"') {
      std::size_t const cierre = linea.find('"', 1);
      if (cierre != std::string::npos && cierre >= 3) entre = linea.substr(1, cierre - 1);
    }
    std::string const esperado = entre.empty() ? linea : entre;
    if (visor->visto != esperado) std::abort();
    if (Es_Programa(visor->visto)) std::abort();
  }
  return 0;
}
