// TNC lines as a terminal node controller prints received APRS packets: each line goes through the
// packet decoder with the port's datum shifted and unshifted. A decoded position lies on the globe and
// names its source (a raw sentence without a fix may leave it unset); a packet that decodes nothing leaves the fix as it was.
//
// Input: lines.

#include <cmath>
#include <cstdlib>
#include <string>

#include "engine/facade/config.h"
#include "engine/facade/datos_gps_actual.h"
#include "engine/gps/error_pr.h"
#include "engine/gps/protocolo_aprs.h"

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* datos, size_t n) {
  std::string texto(reinterpret_cast<char const*>(datos), n);
  std::size_t desde = 0;
  while (desde <= texto.size()) {
    std::size_t fin = texto.find('\n', desde);
    if (fin == std::string::npos) fin = texto.size();
    std::string linea = texto.substr(desde, fin - desde);
    for (int32_t datum : {-1, 0}) {
      TConfigPuerto entrada;
      entrada.Datum = datum;
      TDatosGPSActual fix;
      fix.Name = "before";
      TErrorPr error;
      bool ok = TProtocolo_APRS::Parse_APRS_Packet(linea.c_str(), fix, entrada, error);
      if (ok) {
        double lon = 0, lat = 0;
        fix.Position.Get_Position(lon, lat);
        // A "$" sentence without a fix may leave the position unset.
        if (fix.Position.Rellenado() && (!(std::fabs(lat) <= 90.5) || !(std::fabs(lon) <= 180.5))) std::abort();
        if (linea.find('>') == std::string::npos) std::abort();
      } else if (fix.Name != "before") {
        std::abort();
      }
    }
    desde = fin + 1;
  }
  return 0;
}
