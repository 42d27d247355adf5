#pragma once

// An NMEA log, as gpsbabel writes it, read back through the receiver entry's decoder: the moving
// object's tests drive it with these fixes.

#include <cstdint>
#include <sstream>
#include <string>

#include "engine/facade/config.h"
#include "engine/facade/datos_gps_actual.h"
#include "engine/gps/error_pr.h"
#include "engine/gps/nmea.h"
#include "tests/support/test_env.h"

namespace movil_prueba {

// The log's sentences in order, decoded with the geoid correction off (the altitudes as written).
// Each second comes as RMC and GGA: the second sentence is merged into the first one's fix.
class LogNmea {
 public:
  explicit LogNmea(std::string const& fichero) : lineas_(quorv_test::ReadFileBytes(fichero)) {
    entrada_.Geoid_Correction = false;
  }

  // The next sentence that completes a fix, into `fix`; `nuevo` when it opens a new second. False at
  // the log's end.
  bool Siguiente(bool& nuevo) {
    std::string linea;
    while (std::getline(lineas_, linea)) {
      if (Dispatch_Terminal_Sentence(estado_, linea.c_str(), fix, sin_posicion_, entrada_, error_pr_, comm_) != 1)
        continue;
      nuevo = fix.Time.Unix_Seconds() != anterior_;
      anterior_ = fix.Time.Unix_Seconds();
      return true;
    }
    return false;
  }

  TDatosGPSActual fix;

 private:
  std::istringstream lineas_;
  TEstadoNmea estado_;
  int32_t sin_posicion_ = 0;
  TConfigPuerto entrada_;
  TConfigComm comm_;
  TErrorPr error_pr_;
  double anterior_ = 0.0;
};

}  // namespace movil_prueba
