// NMEA 0183 lines as receivers, other programs and devices send them: each line goes through the
// sentence splitter, the real-time decoder (its state kept across the lines), the single-sentence
// decoder and every proprietary reader. A composed sentence must parse back with a good checksum.
//
// Input: lines; the first byte's low bits choose the settings (checksum required, sentence filter).

#include <cstdio>
#include <cstdlib>
#include <string>

#include "engine/elements/baliza.h"
#include "engine/elements/balizas.h"
#include "engine/gps/error_pr.h"
#include "engine/gps/nmea.h"
#include "engine/gps/nmea_propietarias.h"
#include "engine/tracks/punt_vol.h"
#include "tests/fuzz/support/fuzz_env.h"

namespace {

template <class F>
void Sin_Error(F lector) {
  try {
    lector();
  } catch (TErrorPr const&) {
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* datos, size_t n) {
  if (n == 0) return 0;
  std::string texto(reinterpret_cast<char const*>(datos) + 1, n - 1);
  TConfigComm ajustes;
  ajustes.Use_Checksum_NMEA = (datos[0] & 1) != 0;
  char const* filtros[] = {"", "GGA", "RMC", ""};
  ajustes.Comanda_NMEA_MovingMap = filtros[(datos[0] >> 1) & 3];
  TConfigPuerto entrada;
  entrada.Geoid_Correction = (datos[0] & 8) != 0;
  entrada.Datum = (datos[0] & 16) != 0 ? 0 : -1;
  TEstadoNmea estado;
  estado.Accept_WPL = (datos[0] & 32) != 0;
  TDatosGPSActual fix;
  TDatosGPSActual otro;
  int32_t sin_posicion = 0;
  TBalizas recibidas;
  TBalizas ruta;
  DString anterior;
  std::size_t p = 0;
  while (p <= texto.size()) {
    std::size_t fin = texto.find('\n', p);
    std::string linea = texto.substr(p, fin == std::string::npos ? std::string::npos : fin - p);
    p = fin == std::string::npos ? texto.size() + 1 : fin + 1;
    linea = linea.c_str();
    TErrorPr error;
    Dispatch_Terminal_Sentence(estado, linea.c_str(), fix, sin_posicion, entrada, error, ajustes);
    TNmeaSentence s;
    if (!s.Parse(linea.c_str(), error)) continue;
    Decode_Fix_Sentence(s, otro, entrada, anterior, ajustes);
    anterior = s.Type;
    Sin_Error([&] {
      TBaliza b;
      Read_PMGNWPL(s, b);
      recibidas.Insert_Waypoint(new TBaliza(b), -1, false);
    });
    Sin_Error([&] {
      TPuntVol v;
      Read_PMGNTRK(s, v);
    });
    Sin_Error([&] {
      int32_t m = 0, k = 0;
      Read_PMGNRTE(s, recibidas, ruta, (datos[0] & 64) != 0, m, k);
    });
    Sin_Error([&] {
      TBaliza b;
      Read_MLR_WPL(s, b);
      recibidas.Insert_Waypoint(new TBaliza(b), -1, false);
    });
    Sin_Error([&] {
      TPuntVol v;
      Read_WPWPL(s, v);
    });
    Sin_Error([&] {
      int32_t m = 0, k = 0;
      Read_MLR_GPRTE(s, recibidas, ruta, m, k);
    });
    // What the decoders took goes out again and must come back whole.
    TNmeaSentence w;
    Write_GGA(w, "GGAM", fix, 5);
    DString compuesta;
    w.Compose(compuesta);
    TNmeaSentence r;
    if (!r.Parse(compuesta.c_str(), error) || !r.Checksum_Ok || r.Field_Count() != 18) {
      std::fprintf(stderr, "nmea: \"%s\" does not parse back\n", compuesta.c_str());
      std::abort();
    }
  }
  return 0;
}
