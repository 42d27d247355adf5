#include "engine/gl3d/scene3d.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/base/error_texto.h"
#include "engine/gl3d/light3d.h"
#include "engine/gl3d/objeto3d.h"
#include "engine/graphics/idc.h"
#include "tests/graphics/recording_driver.h"

namespace {

// The recorder with a light of its own, as the OpenGL driver has.
class ConLuz : public RecordingDriver {
 public:
  explicit ConLuz(std::vector<std::string>* log) : RecordingDriver(log) {
    luz.ambient = 0.1;
    luz.diffuse = 0.2;
  }
  TLight3D* Light() override { return &luz; }
  TLight3D luz;
};

// An element that notes where two model points land, the light it is drawn under and whether it was
// selected, and that can throw.
class Sonda : public TElementoObj3D {
 public:
  explicit Sonda(TScene3D* s) : TElementoObj3D(s, 0) {}
  void Draw(IDC& dc, bool seleccionado, int punto) override {
    auto* d = static_cast<ConLuz*>(dc.driver);
    x = d->modelview.TransformAffine(vector3D(1, 0, 0));
    z = d->modelview.TransformAffine(vector3D(0, 0, 1));
    ambiente = d->luz.ambient;
    elegido = seleccionado;
    indice = punto;
    if (lanza) Lanza_Error_Texto("broken");
  }
  void Lee(CDString const&, DString&) override {}
  vector3D x, z;
  double ambiente = 0;
  bool elegido = false;
  int indice = -2;
  bool lanza = false;
};

void Cerca(vector3D const& a, vector3D const& b) {
  EXPECT_NEAR(a.x, b.x, 1e-5);
  EXPECT_NEAR(a.y, b.y, 1e-5);
  EXPECT_NEAR(a.z, b.z, 1e-5);
}

TEST(Scene3DTest, AModelIsPlacedScaledAndTurnedAtItsPosition) {
  struct Caso {
    char const* nombre;
    float rumbo, factor, inclinacion, vertical, giro;
    vector3D origen, x, z;
  };
  double const c60 = std::cos(M_PI / 3), s60 = std::sin(M_PI / 3);
  Caso const casos[] = {
      // Factor 2 and the scene's 0.5: its own size; the vertical factor stretches only z.
      {"own size", 0, 2, 0, 3, 0, {0, 0, 0}, {11, 20, 5}, {10, 20, 8}},
      {"heading", static_cast<float>(M_PI / 2), 2, 0, 1, 0, {0, 0, 0}, {10, 21, 5}, {10, 20, 6}},
      // Minus half the turn about y: a turn of pi takes x up to z and z over to -x.
      {"turn", 0, 2, 0, 1, static_cast<float>(M_PI), {0, 0, 0}, {10, 20, 6}, {9, 20, 5}},
      {"tilt", 0, 2, static_cast<float>(M_PI / 6), 1, 0, {0, 0, 0}, {11, 20, 5}, {10, 20 - 0.5, 5 + std::sqrt(0.75)}},
      // Beyond 60 degrees either way: 60 degrees with the tilt's own sign.
      {"steep tilt", 0, 2, 1.2f, 1, 0, {0, 0, 0}, {11, 20, 5}, {10, 20 - s60, 5 + c60}},
      {"steep negative tilt", 0, 2, -1.2f, 1, 0, {0, 0, 0}, {11, 20, 5}, {10, 20 + s60, 5 + c60}},
      // The origin is the model point placed at the position.
      {"origin", 0, 2, 0, 1, 0, {1, 0, 0}, {10, 20, 5}, {9, 20, 6}},
  };
  for (Caso const& c : casos) {
    SCOPED_TRACE(c.nombre);
    std::vector<std::string> log;
    IDC dc;
    auto* d = new ConLuz(&log);
    dc.driver = d;
    TScene3D s;
    s.scale = 0.5;
    s.origin = c.origen;
    auto* sonda = new Sonda(&s);
    s.Insert(sonda);
    s.Draw(vector3D(10, 20, 5), dc, c.rumbo, c.factor, c.inclinacion, c.vertical, c.giro);
    Cerca(sonda->x, c.x);
    Cerca(sonda->z, c.z);
    dc.Cerrar();
  }
}

TEST(Scene3DTest, DrawingLeavesTheStackAndTheLightAsItFoundThem) {
  for (bool lanza : {false, true}) {
    SCOPED_TRACE(lanza);
    std::vector<std::string> log;
    IDC dc;
    auto* d = new ConLuz(&log);
    dc.driver = d;
    TScene3D s;
    // A push the model leaves open, then the probe.
    auto* push = new TElementoPushTrans(&s);
    DString sin;
    push->Lee(DString("[1,0,0]"), sin);
    push->line = 0;
    s.Insert(push);
    auto* sonda = new Sonda(&s);
    sonda->lanza = lanza;
    sonda->line = 1;
    s.Insert(sonda);
    auto* despues = new Sonda(&s);
    despues->line = 2;
    s.Insert(despues);
    s.chosen_line = 1;
    s.chosen_point = 4;
    s.Draw(vector3D(0, 0, 0), dc, 0, 1, 0, 1, 0);
    EXPECT_EQ(sonda->ambiente, Default_Light3D().ambient);
    EXPECT_TRUE(sonda->elegido);
    EXPECT_EQ(sonda->indice, 4);
    // After a throw nothing more of the model is drawn.
    EXPECT_EQ(despues->indice, lanza ? -2 : -1);
    EXPECT_EQ(d->luz.ambient, 0.1);
    EXPECT_EQ(d->luz.diffuse, 0.2);
    EXPECT_TRUE(d->pila_modelview.empty());
    Cerca(d->modelview.TransformAffine(vector3D(0, 0, 0)), vector3D(0, 0, 0));
    EXPECT_EQ(s.open_pushes, 0);
    int pushes = 0, pops = 0;
    for (std::string const& l : log) {
      pushes += l == "PushMultMatrix";
      pops += l == "PopModelView";
    }
    EXPECT_EQ(pushes, 2);
    EXPECT_EQ(pops, 2);
    dc.Cerrar();
  }
}

}  // namespace
