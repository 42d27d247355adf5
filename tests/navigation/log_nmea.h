#pragma once

// An NMEA log that gpsbabel writes from a GPX track, read back through the receiver entry's decoder:
// the moving object's tests drive it with these fixes.

#include <cstdint>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "engine/facade/config.h"
#include "engine/facade/datos_gps_actual.h"
#include "engine/gps/error_pr.h"
#include "engine/gps/nmea.h"
#include "tests/support/test_env.h"

namespace movil_prueba {

struct PuntoGpx {
  double lat, lon, ele;
};

// The points as a GPX track one second apart from 2026-05-01 10:00:00 UTC, each a 3D fix of eight
// satellites, written to `gpx` and turned by gpsbabel into the NMEA log `log`; false when either fails.
inline bool Log_Gpsbabel(std::vector<PuntoGpx> const& puntos, std::string const& gpx, std::string const& log) {
  std::ostringstream g;
  g.precision(12);
  g << "<?xml version=\"1.0\"?>\n<gpx version=\"1.1\" creator=\"test\" "
       "xmlns=\"http://www.topografix.com/GPX/1/1\"><trk><trkseg>\n";
  for (size_t i = 0; i < puntos.size(); ++i) {
    char hora[40];
    std::snprintf(hora, sizeof hora, "2026-05-01T%02d:%02d:%02dZ", 10 + static_cast<int>(i / 3600),
                  static_cast<int>(i / 60 % 60), static_cast<int>(i % 60));
    g << "<trkpt lat=\"" << puntos[i].lat << "\" lon=\"" << puntos[i].lon << "\"><ele>" << puntos[i].ele
      << "</ele><time>" << hora << "</time><fix>3d</fix><sat>8</sat></trkpt>\n";
  }
  g << "</trkseg></trk></gpx>\n";
  return quorv_test::WriteFileBytes(gpx, g.str()) &&
         quorv_test::RunCommand("gpsbabel -i gpx -f '" + gpx + "' -o nmea -F '" + log + "'") == 0;
}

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
