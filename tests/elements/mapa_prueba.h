#pragma once

#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/elements/baliza.h"
#include "engine/geo/proyeccion.h"
#include "engine/graphics/idc_coord.h"
#include "engine/viewer/alt_server.h"
#include "tests/support/suelo_prueba.h"

namespace elements_test {

// The painting tests' plan view: a square 16-bit buffer of kLado pixels whose centre is (kX0, kY0) of
// UTM 31 T, and the 5-6-5 colours they look for in it.
namespace plano {
inline constexpr int kLado = 200;
inline constexpr double kX0 = 400000.0;
inline constexpr double kY0 = 4700000.0;
inline constexpr uint16_t kBlanco = 0xFFFF;
inline constexpr uint16_t kNegro = 0x0000;
inline constexpr uint16_t kRojo = 0xF800;
inline constexpr uint16_t kVerde = 0x07E0;
inline constexpr uint16_t kAzul = 0x001F;
inline constexpr uint16_t kGris = 0x8410;
}  // namespace plano

// A map view reduced to what painters read of it, on UTM zone 31 T: a north-up plan view or a tilted
// camera, the scale and the interaction state set by the test.
class Mapa : public IDCcoord {
 public:
  Mapa(int ancho, int alto) : ancho_(ancho), alto_(alto) {
    view_width = static_cast<float>(ancho);
    view_height = static_cast<float>(alto);
    std::unique_ptr<TProyeccion> utm(new TProyeccion());
    utm->Create(0);
    utm->Set_Zone(('T' << 8) | 31);
    SetProjection(*utm);
  }

  float GetScale() override { return escala; }
  bool IsInteracting() override { return interactuando; }

  // Screen = centre of the view + (projected - centre) x scale, y down.
  void Plano(double cx, double cy, float s) {
    escala = s;
    row_scale_a = 0.0f;
    row_scale_b = s;
    target = vector3D(cx, cy, 0.0);
    eye = vector3D(cx, cy, 1000.0);
    TMatrices3 m;
    m.ground.SetRow(0, vector3D(s, 0.0, ancho_ / 2.0 - s * cx));
    m.ground.SetRow(1, vector3D(0.0, -s, alto_ / 2.0 + s * cy));
    m.ground.SetRow(2, vector3D(0.0, 0.0, 1.0));
    m.ground.Invert(m.inverse);
    mode = 0;
    SetMatrices3(m);
    ComputeVisibleArea();
  }

  // The same view in the heights mode, as the OpenGL perspective views draw: looking straight down,
  // heights along the depth axis.
  void Plano_3D(double cx, double cy, float s) {
    Plano(cx, cy, s);
    TMatriz4 w;
    w.SetRow(0, s, 0.0, 0.0, ancho_ / 2.0 - s * cx);
    w.SetRow(1, 0.0, -s, 0.0, alto_ / 2.0 + s * cy);
    w.SetRow(2, 0.0, 0.0, 1.0, 0.0);
    w.SetRow(3, 0.0, 0.0, 0.0, 1.0);
    world_to_screen = w;
    world_to_screen.Invert(screen_to_world);
    mode = 2;
  }

  float escala = 1.0f;
  bool interactuando = false;

 private:
  int ancho_;
  int alto_;
};

// A point of UTM zone 31 T.
inline TPuntoCoord Utm(double x, double y) {
  TPuntoUTM u;
  u.x = x;
  u.y = y;
  u.zona = 31;
  u.banda = 'T';
  TPuntoCoord p;
  p.Set_UTM(u);
  return p;
}

// Flat ground at 500 m that writes each question into the log it shares with the recording driver.
class SueloPlano : public quorv_test::SueloPrueba {
 public:
  explicit SueloPlano(std::vector<std::string>* log) : log_(log) {}
  int32_t Get_Altitude(TPuntoCoord const&, int32_t& altitud) override {
    log_->push_back("Get_Altitude");
    altitud = 500;
    return 0;
  }

 private:
  std::vector<std::string>* log_;
};

}  // namespace elements_test
