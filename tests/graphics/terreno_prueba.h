#pragma once

#include <functional>

#include "engine/geo/punto_coord.h"
#include "engine/gl3d/matriz3.h"
#include "engine/gl3d/vector2d.h"
#include "engine/graphics/images/dib_ig.h"
#include "engine/graphics/rect_ig.h"
#include "engine/viewer/alt_server.h"

// The viewer in its role of elevation server, reduced to a ground height function of the projected
// position and, for the 3D view, the ground under a pixel as the test defines it.
class TerrenoPrueba : public TAltServer {
 public:
  bool Render_Terrain_Image(TDibIG&, TMatriz4 const&, int32_t, int32_t, int32_t, uint32_t&, float&) override {
    return false;
  }
  bool Has_Elevation() override { return con_elevacion; }
  bool Fill_Terrain_Block(int32_t, uint8_t const*, int16_t*, TMatriz4 const&, uint32_t&) override { return false; }
  int32_t Get_Altitude(TPuntoCoord const&, int32_t& altitud) override {
    altitud = -9999;
    return 0;
  }
  bool Get_Altitude_At_Pixel(vector3D* puntos, int32_t n) override {
    if (!con_elevacion) return false;
    for (int32_t i = 0; i < n; ++i) puntos[i].z = altura(puntos[i].x, puntos[i].y);
    ++consultas;
    return true;
  }
  bool Screen_To_Ground(TPointIG const& pixel, TPuntoCoord& posicion) override {
    return suelo_bajo_pixel ? suelo_bajo_pixel(pixel, posicion) : false;
  }

  bool con_elevacion = true;
  std::function<double(double, double)> altura = [](double, double) { return 0.0; };
  std::function<bool(TPointIG const&, TPuntoCoord&)> suelo_bajo_pixel;
  int consultas = 0;
};
