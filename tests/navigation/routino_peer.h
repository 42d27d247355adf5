#pragma once

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/geo/punto_coord.h"
#include "engine/tracks/ruta.h"
#include "engine/tracks/ruta_on_road.h"
#include "tests/support/test_env.h"

namespace routino_peer {

// routino-router's shortest motorcar distance in metres between two positions on the database in
// `dir`; -1 when none.
inline double Routino(std::string const& dir, TPuntoCoord const& a, TPuntoCoord const& b) {
  double x0, y0, x1, y1;
  a.Get_Position(x0, y0);
  b.Get_Position(x1, y1);
  char orden[1024];
  std::snprintf(orden, sizeof orden,
                "cd '%s' && routino-router --dir='%s' --profiles=/usr/share/routino/profiles.xml --transport=motorcar "
                "--shortest --lon1=%.7f --lat1=%.7f --lon2=%.7f --lat2=%.7f --output-text-all --output-stdout --quiet "
                "> ruta.txt 2>/dev/null",
                dir.c_str(), dir.c_str(), x0, y0, x1, y1);
  if (quorv_test::RunCommand(orden) != 0) return -1;
  std::ifstream f(dir + "/ruta.txt");
  std::string linea, ultima;
  while (std::getline(f, linea)) {
    if (!linea.empty() && linea[0] != '#') ultima = linea;
  }
  std::vector<std::string> campos;
  std::stringstream t(ultima);
  for (std::string c; std::getline(t, c, '\t');) campos.push_back(c);
  return campos.size() < 7 ? -1 : std::stod(campos[6]) * 1000.0;
}

// The length of a route's on-road points, in metres (0 without on-road data).
inline double Largo(TRuta const& r) {
  double c = 0;
  for (int32_t k = 0; r.On_Road() != nullptr && k < r.On_Road()->Count(); ++k) c += r.On_Road()->Point(k)->longitud;
  return c;
}

}  // namespace routino_peer
