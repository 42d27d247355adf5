#pragma once

#include <cmath>
#include <cstdint>

#include "engine/geo/punto_coord.h"
#include "engine/viewer/alt_server.h"

namespace quorv_test {

// An elevation server for tests: ground 100 m per degree of longitude east of Greenwich and none west
// of it. East of `pendiente_desde` the data is still loading (one read pending, no height) until the
// test moves the limit. Counts the height questions.
class SueloPrueba : public TAltServer {
 public:
  bool Render_Terrain_Image(TDibIG&, TMatriz4 const&, int32_t, int32_t, int32_t, uint32_t&, float&) override {
    return false;
  }
  bool Has_Elevation() override { return con_datos; }
  bool Fill_Terrain_Block(int32_t, uint8_t const*, int16_t*, TMatriz4 const&, uint32_t&) override { return false; }
  int32_t Get_Altitude(TPuntoCoord const& p, int32_t& altitud) override {
    ++preguntas;
    double lon = 0, lat = 0;
    p.Get_Position(lon, lat);
    altitud = -9999;
    if (lon >= pendiente_desde) return 1;
    if (lon >= 0) altitud = static_cast<int32_t>(std::lround(lon * 100));
    return 0;
  }
  bool Get_Altitude_At_Pixel(vector3D*, int32_t) override { return false; }
  bool Screen_To_Ground(TPointIG const&, TPuntoCoord&) override { return false; }

  bool con_datos = true;
  double pendiente_desde = 1e9;
  int preguntas = 0;
};

}  // namespace quorv_test
