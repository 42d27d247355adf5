#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/geo/polilinea_coords.h"
#include "engine/geo/proyeccion.h"
#include "engine/graphics/idc_coord.h"

namespace geo_test {

// UTM zone 31 just north of the equator, where the float cache of projected points keeps
// millimetres.
inline TPuntoCoord PuntoUTM(double x, double y, float altitud = 0.0f) {
  TPuntoUTM u;
  u.x = x;
  u.y = y;
  u.zona = 31;
  u.banda = 'N';
  u.altitud = altitud;
  TPuntoCoord p;
  p.Set_UTM(u);
  return p;
}

inline void PonUTM(TPolilineaCoords& l, std::vector<std::pair<double, double>> const& xy) {
  l.Vacia();
  for (auto const& [x, y] : xy) l.puntos.New_Item() = PuntoUTM(x, y);
  l.Update_Extent();
}

// A map context made a camera looking north at a projected point from `distancia` metres,
// `elevacion` radians above the ground, through the view's field of view, in the heights mode.
inline void Camara_Inclinada(IDCcoord& dc, vector3D const& centro, double distancia, double elevacion, int ancho,
                             int alto) {
  dc.target = centro;
  dc.eye = centro + vector3D(0.0, -distancia * std::cos(elevacion), distancia * std::sin(elevacion));
  dc.camera_distance = static_cast<float>(distancia);
  vector3D f = dc.target - dc.eye;
  f.Normalize();
  vector3D lado = vector3D::Cross(f, vector3D(0.0, 0.0, 1.0));
  lado.Normalize();
  vector3D const u = vector3D::Cross(lado, f);
  TMatriz4 vista;
  vista.SetRow(0, lado.x, lado.y, lado.z, -vector3D::Dot(lado, dc.eye));
  vista.SetRow(1, u.x, u.y, u.z, -vector3D::Dot(u, dc.eye));
  vista.SetRow(2, -f.x, -f.y, -f.z, vector3D::Dot(f, dc.eye));
  vista.SetRow(3, 0.0, 0.0, 0.0, 1.0);
  double const n = 1.0, fa = 500000.0, t = std::tan(IDCcoord::Fov_Degrees() * M_PI / 360.0);
  double const aspecto = static_cast<double>(ancho) / alto;
  TMatriz4 proy;
  proy.SetRow(0, 1.0 / (t * aspecto), 0.0, 0.0, 0.0);
  proy.SetRow(1, 0.0, 1.0 / t, 0.0, 0.0);
  proy.SetRow(2, 0.0, 0.0, -(fa + n) / (fa - n), -2.0 * fa * n / (fa - n));
  proy.SetRow(3, 0.0, 0.0, -1.0, 0.0);
  TMatriz4 vp;
  vp.SetRow(0, ancho / 2.0, 0.0, 0.0, ancho / 2.0);
  vp.SetRow(1, 0.0, -alto / 2.0, 0.0, alto / 2.0);
  vp.SetRow(2, 0.0, 0.0, 0.5, 0.5);
  vp.SetRow(3, 0.0, 0.0, 0.0, 1.0);
  dc.mode = 2;
  dc.view_matrix = dc.model_view = vista;
  dc.projection = vp * proy;
  dc.world_to_screen = dc.projection * vista;
  EXPECT_TRUE(dc.world_to_screen.Invert(dc.screen_to_world));
  dc.world_to_screen.ToMatriz3(dc.ground);
  EXPECT_TRUE(dc.ground.Invert(dc.ground_inverse));
  // The first whole row below the horizon (the image of the direction north).
  double h[4];
  dc.world_to_screen.TransformHomogeneous(0.0, 1.0, 0.0, 0.0, h);
  dc.horizon_row = static_cast<int>(std::floor(h[1] / h[3])) + 1;
  for (int i = 0; i < 4; ++i) dc.depth_row_int[i] = TruncaIG(dc.model_view.m[2][i] * 256.0);
}

// A map view reduced to what painters read of it: UTM 31N as its projection and a north-up plan
// view of `ancho` x `alto` pixels, centred on a projected point at a scale in pixels per metre. It
// counts the world points it projects to pixels.
class VistaPlano : public IDCcoord {
 public:
  VistaPlano(int ancho, int alto) : ancho_(ancho), alto_(alto) {
    view_width = static_cast<float>(ancho);
    view_height = static_cast<float>(alto);
    TProyeccion utm;
    utm.Create(0);
    utm.Set_Zone(static_cast<uint16_t>(('N' << 8) | 31));
    SetProjection(utm);
  }

  float GetScale() override { return escala; }
  bool cvar_3D_Pt(vector3D const& world, TPointIG& screen) override {
    ++proyectados_3d;
    return IDCcoord::cvar_3D_Pt(world, screen);
  }

  // Screen = centre of the view + (projected - centre) x scale, y down.
  void Plano(double cx, double cy, float s) {
    escala = s;
    TMatrices3 m;
    m.ground.SetRow(0, vector3D(s, 0.0, ancho_ / 2.0 - s * cx));
    m.ground.SetRow(1, vector3D(0.0, -s, alto_ / 2.0 + s * cy));
    m.ground.SetRow(2, vector3D(0.0, 0.0, 1.0));
    EXPECT_TRUE(m.ground.Invert(m.inverse));
    mode = 0;
    SetMatrices3(m);
  }

  // The camera of Camara_Inclinada looking at the projected point.
  void Inclinada(double cx, double cy, double distancia, double elevacion, float s) {
    escala = s;
    Camara_Inclinada(*this, vector3D(cx, cy, 0.0), distancia, elevacion, ancho_, alto_);
  }

  float escala = 1.0f;
  int proyectados_3d = 0;

 private:
  int ancho_;
  int alto_;
};

}  // namespace geo_test
