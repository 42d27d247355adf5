/*
 * Checks model elements by numbers and by recorded driver calls instead of by pictures. An element
 * is made for a scene, reads its geometry from a text value, and is then drawn on a context whose
 * driver writes its calls as lines of text, which the tests compare. The scene carries shared
 * state: its count of open pushes moves both when pushes and pops are read and when they are
 * drawn, and its render flag changes how cones come out. Reading therefore comes before drawing in
 * these tests, and the count is reset between the two where it matters.
 */
#include "engine/gl3d/objeto3d.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/gl3d/idc_opengl.h"
#include "engine/gl3d/malla3d.h"
#include "engine/gl3d/scene3d.h"
#include "engine/gl3d/textura3di.h"
#include "engine/graphics/idc.h"
#include "tests/gl3d/mesa_fotos.h"
#include "tests/graphics/recording_driver.h"

namespace {

using gl3d_test::Cerca;
using gl3d_test::Lee;

// Lee gives back the message whether the element raises it or leaves it in its error text, so
// these rows fix the wording and not the way it arrives. Several classes share a message: the disk
// answers with the circle's, and a bad coordinate inside a line gives the coordinate reader's own.
TEST(Objeto3DTest, ValuesOfTheWrongFormRaiseTheElementsMessage) {
  TScene3D escena;
  using Hace = std::function<TElementoObj3D*(TScene3D*)>;
  struct Caso {
    char const* nombre;
    Hace hace;
    char const* valor;
    char const* mensaje;
  };
  Caso const casos[] = {
      {"triangle", [](TScene3D* s) { return new TElementoTriang3D(s); }, "[0,0,0]:[1,0,0]", "More parameter needed in Triangle"},
      {"quad", [](TScene3D* s) { return new TElementoQuad3D(s); }, "[0,0,0]:[1,0,0]:[1,1,0]", "Error reading Quad"},
      {"cone", [](TScene3D* s) { return new TElementoCono3D(s); }, "[0,0,0]:[0,0,10]:2", "Error reading Cone"},
      {"cylinder", [](TScene3D* s) { return new TElementoCylinder3D(s); }, "[0,0,0]:[0,0,10]", "Error reading Cylinder"},
      {"ellipsoid", [](TScene3D* s) { return new TElementoElipsoide3D(s); }, "[0,0,0]:[1,0,0]:[0,1,0]:1:2", "Error reading Elipsoid"},
      {"ellipsoid zero axis", [](TScene3D* s) { return new TElementoElipsoide3D(s); }, "[0,0,0]:[0,0,0]:[0,1,0]:1:2:3",
       "Error reading Elipsoid"},
      {"sphere", [](TScene3D* s) { return new TElementoEsfera3D(s); }, "[0,0,0]", "Error reading Sphere"},
      {"prism", [](TScene3D* s) { return new TElementoPrisma3D(s); }, "[0,0,0]:[1,1,1]", "Error reading Prism"},
      {"prism final colon", [](TScene3D* s) { return new TElementoPrisma3D(s); }, "[0,0,0]:[1,1,1]:", "Error reading Prism"},
      {"cube", [](TScene3D* s) { return new TElementoCubo3D(s); }, "[0,0,0]:2", "Error reading CUBE"},
      {"line", [](TScene3D* s) { return new TElementoLinea(s); }, "[0,0,0]", "Error reading LINE"},
      {"circle", [](TScene3D* s) { return new TElementoCircle(s); }, "[0,0,0]:[0,0,1]", "Error reading CIRCLE"},
      {"disk zero normal", [](TScene3D* s) { return new TElementoDisco(s); }, "[0,0,0]:[0,0,0]:2", "Error reading CIRCLE"},
      {"turn", [](TScene3D* s) { return new TElementoPushTurn(s); }, "[0,0,1]", "Error PUSHTURN command"},
      {"turn zero axis", [](TScene3D* s) { return new TElementoPushTurn(s); }, "[0,0,0]|90", "Error PUSHTURN command"},
      {"coordinate", [](TScene3D* s) { return new TElementoLinea(s); }, " [0,0,0]:[1,1,1]", "Error reading coord"},
      {"pop", [](TScene3D* s) { return new TElementoPop(s); }, "", "Error invalid POP command"},
  };
  for (Caso const& c : casos) {
    SCOPED_TRACE(c.nombre);
    std::unique_ptr<TElementoObj3D> e(c.hace(&escena));
    EXPECT_EQ(Lee(*e, c.valor), c.mensaje);
  }
  // A number too long for a double is the element's message, never an infinity in the geometry.
  std::string const enorme(400, '9');
  // The value is a std::string here because it is joined from the 400-digit number at run time; a
  // plain pointer into that temporary would dangle. A double ends near 1.8e308, so 400 nines
  // cannot be held.
  struct Infinito {
    char const* nombre;
    Hace hace;
    std::string valor;
    char const* mensaje;
  };
  Infinito const infinitos[] = {
      {"cone radius", [](TScene3D* s) { return new TElementoCono3D(s); }, "[0,0,0]:[0,0,1]:1:" + enorme, "Error reading Cone"},
      {"cylinder", [](TScene3D* s) { return new TElementoCylinder3D(s); }, "[0,0,0]:[0,0,1]:" + enorme, "Error reading Cylinder"},
      {"ellipsoid", [](TScene3D* s) { return new TElementoElipsoide3D(s); }, "[0,0,0]:[1,0,0]:[0,1,0]:1:1:-" + enorme,
       "Error reading Elipsoid"},
      {"sphere", [](TScene3D* s) { return new TElementoEsfera3D(s); }, "[0,0,0]:" + enorme, "Error reading Sphere"},
      {"cube", [](TScene3D* s) { return new TElementoCubo3D(s); }, "[0,0,0]:" + enorme + ":x", "Error reading CUBE"},
      {"disk", [](TScene3D* s) { return new TElementoDisco(s); }, "[0,0,0]:[0,0,1]:" + enorme, "Error reading CIRCLE"},
      {"turn", [](TScene3D* s) { return new TElementoPushTurn(s); }, "[0,0,1]|" + enorme, "Error PUSHTURN command"},
      {"coordinate", [](TScene3D* s) { return new TElementoLinea(s); }, "[0,0,0]:[1," + enorme + ",1]", "Error reading coord"},
  };
  for (Infinito const& c : infinitos) {
    SCOPED_TRACE(c.nombre);
    std::unique_ptr<TElementoObj3D> e(c.hace(&escena));
    EXPECT_EQ(Lee(*e, c.valor.c_str()), c.mensaje);
  }
  // The scale is the exception: an oversized number raises nothing and the matrix keeps a scale of
  // 1, as it does for zero and negative scales.
  TElementoPushScale escala(&escena);
  EXPECT_EQ(Lee(escala, enorme.c_str()), "");
  EXPECT_FLOAT_EQ(escala.matrix[0], 1.0f);
  // With a third field, or two colons after the second, a box is read.
  for (char const* v : {"[0,0,0]:[1,1,1]:x", "[0,0,0]:[1,1,1]::"}) {
    // In the second value the third field is the ":" left over after the second separator, which
    // is enough to make the count right.
    TElementoPrisma3D p(&escena);
    EXPECT_EQ(Lee(p, v), "") << v;
  }
}

TEST(Objeto3DTest, ReadingDerivesTheGeometry) {
  TScene3D escena;
  TElementoPrisma3D caja(&escena);
  ASSERT_EQ(Lee(caja, "[0,0,0]:[2,4,6]:-"), "");
  // The value gives the centre and the full sizes, so the corners lie at half of 2, 4 and 6 on
  // either side. Points 0 and 6 are opposite corners, the lowest and the highest.
  Cerca(caja.points[6], vector3D(1, 2, 3));
  Cerca(caja.points[0], vector3D(-1, -2, -3));
  Cerca(caja.normals[3], vector3D(1, 0, 0));
  TElementoCubo3D cubo(&escena);
  ASSERT_EQ(Lee(cubo, "[1,1,1]:2:-"), "");
  // Centre 1 and side 2 span 0 to 2 on the three axes.
  Cerca(cubo.points[0], vector3D(0, 0, 0));
  Cerca(cubo.points[6], vector3D(2, 2, 2));

  TElementoCircle circulo(&escena);
  ASSERT_EQ(Lee(circulo, "[0,0,0]:[0,0,1]:2"), "");
  // The circle runs in 16 steps, so point 4 is a quarter turn on. Point 16 repeats point 0, which
  // closes the outline when it is drawn as a strip.
  Cerca(circulo.points[0], vector3D(2, 0, 0));
  Cerca(circulo.points[4], vector3D(0, 2, 0));
  Cerca(circulo.points[16], circulo.points[0]);
  // A normal not of unit length is taken as its direction.
  TElementoCircle largo(&escena);
  ASSERT_EQ(Lee(largo, "[0,0,5]:[0,0,7]:2"), "");
  Cerca(largo.points[4], vector3D(0, 2, 5));

  TElementoTriang3D t(&escena);
  ASSERT_EQ(Lee(t, "[0,0,0]:[1,0,0]:[1,1,0]"), "");
  // The normal follows the order of the points: (1,0,0) x (1,1,0) = (0,0,1), towards an eye that
  // sees them run anticlockwise.
  Cerca(t.normal, vector3D(0, 0, 1));
  // A fourth point repeats the first, so the outline closes.
  Cerca(t.points[3], t.points[0]);
  TElementoTriang3D recta(&escena);
  ASSERT_EQ(Lee(recta, "[0,0,0]:[1,1,1]:[2,2,2]"), "");
  // Points in a line have a zero cross product; the normal must stay zero and not become a
  // division by its length, because shading relies on it.
  Cerca(recta.normal, vector3D(0, 0, 0));

  // A fifth cone field goes with the fourth, whose leading number is the radius.
  TElementoCono3D cono(&escena);
  ASSERT_EQ(Lee(cono, "[0,0,0]:[0,0,10]:2:3.5:9"), "");
  EXPECT_DOUBLE_EQ(cono.radius1, 2);
  EXPECT_DOUBLE_EQ(cono.radius2, 3.5);
  TElementoCylinder3D cil(&escena);
  ASSERT_EQ(Lee(cil, "[0,0,0]:[0,0,10]:1.5"), "");
  // A cylinder is kept as a cone, and its single radius must reach the far end too.
  EXPECT_DOUBLE_EQ(cil.radius2, 1.5);
  TElementoEsfera3D esfera(&escena);
  ASSERT_EQ(Lee(esfera, "[1,2,3]:4"), "");
  // A sphere is kept as an ellipsoid: the one radius reaches the third half-axis, and the second
  // axis is y.
  EXPECT_DOUBLE_EQ(esfera.r3, 4);
  Cerca(esfera.axis2, vector3D(0, 1, 0));
}

// Reading alone moves the scene's count of open pushes: four pushes raise it to 4, four pops bring
// it to 0, and a fifth pop is refused without taking it below zero.
TEST(Objeto3DTest, PushesCountWhileReadingAndPopsRefuseWithoutOne) {
  TScene3D escena;
  TElementoPushScale escala(&escena);
  ASSERT_EQ(Lee(escala, "0"), "");
  // A scale of 0 would flatten what follows, and here it reads as 1 without a message; the
  // negative one below does the same.
  EXPECT_FLOAT_EQ(escala.matrix[0], 1.0f);
  TElementoPushScale negativa(&escena);
  ASSERT_EQ(Lee(negativa, "-3"), "");
  EXPECT_FLOAT_EQ(negativa.matrix[5], 1.0f);
  TElementoPushTrans mueve(&escena);
  ASSERT_EQ(Lee(mueve, "[1,2,3]"), "");
  // The translation sits in elements 12 to 14, so the matrix is stored column by column.
  EXPECT_FLOAT_EQ(mueve.matrix[12], 1.0f);
  EXPECT_FLOAT_EQ(mueve.matrix[14], 3.0f);
  TElementoPushTurn gira(&escena);
  // The axis has length 2 on purpose: taken as it stands it would put 2 where the sine of 90
  // degrees must give 1.
  ASSERT_EQ(Lee(gira, "[0,0,2]|90"), "");
  // Right-handed about z: x goes to y.
  EXPECT_NEAR(gira.matrix[1], 1.0, 1e-6);
  EXPECT_NEAR(gira.matrix[4], -1.0, 1e-6);
  EXPECT_EQ(escena.open_pushes, 4);
  for (int i = 0; i < 4; ++i) {
    TElementoPop pop(&escena);
    EXPECT_EQ(Lee(pop, ""), "");
  }
  TElementoPop demas(&escena);
  EXPECT_EQ(Lee(demas, ""), "Error invalid POP command");
  EXPECT_EQ(escena.open_pushes, 0);
}

// A drawing context with a recording driver. The driver keeps the address of `log`, so a Dibujo
// must not be copied or moved: the copy's driver would go on writing to the first one's log.
struct Dibujo {
  Dibujo() {
    driver = new RecordingDriver(&log);
    dc.driver = driver;
  }
  // Closing in the destructor's body happens before any member is destroyed, so the log still
  // exists if the driver is called while closing.
  ~Dibujo() { dc.Cerrar(); }
  // Counts the log lines that begin with `inicio`. It is a prefix match: "Polygon" takes polygons
  // with any points, and "SetLineWidth 5" would also take a width of 50.
  int Cuenta(char const* inicio) const {
    return static_cast<int>(std::count_if(log.begin(), log.end(), [&](std::string const& l) { return l.rfind(inicio, 0) == 0; }));
  }
  std::vector<std::string> log;
  RecordingDriver* driver;
  IDC dc;
};

TEST(Objeto3DTest, SurfacesAreShadedBetweenTheAmbientAndTheFullLight) {
  TScene3D escena;
  for (char const* valor : {"[0,0,0]:[1,0,0]:[1,1,0]", "[0,0,0]:[0,1,0]:[0,1,1]", "[0,0,0]:[1,1,1]:[2,2,2]"}) {
    SCOPED_TRACE(valor);
    Dibujo d;
    TElementoTriang3D t(&escena);
    ASSERT_EQ(Lee(t, valor), "");
    t.color = TColorIG(200, 100, 0);
    t.Draw(d.dc, false, -1);
    // Exactly a colour and a polygon, which also makes the two indexes below valid.
    ASSERT_EQ(d.log.size(), 2u);
    // "SetColor " is nine characters long; the colour follows as a decimal number.
    TColorIG c(static_cast<int>(std::stoul(d.log[0].substr(9))));
    // Red starts at 200. The ambient light alone gives 200 x 0.7 = 140, less one for rounding, and
    // the full light gives 200 x 0.91 = 182. Unlike the one-sided disks further down, a triangle
    // does not fall below the ambient.
    EXPECT_GE(c.Red(), 139);
    EXPECT_LE(c.Red(), 182);
    EXPECT_EQ(d.log[1].rfind("Polygon 0,0", 0), 0u);
  }
  // A collinear triangle has no normal: the ambient light alone, 0.7 of its colour.
  Dibujo d;
  TElementoTriang3D recta(&escena);
  ASSERT_EQ(Lee(recta, "[0,0,0]:[1,1,1]:[2,2,2]"), "");
  recta.color = TColorIG(200, 100, 0);
  recta.Draw(d.dc, false, -1);
  EXPECT_EQ(d.log[0], "SetColor " + std::to_string(TColorIG(140, 70, 0).color));
}

TEST(Objeto3DTest, SelectedElementsShowTheirOutlineAndTheChosenPoint) {
  TScene3D escena;
  Dibujo d;
  TElementoQuad3D q(&escena);
  ASSERT_EQ(Lee(q, "[0,0,0]:[10,0,0]:[10,10,0]:[0,10,0]"), "");
  // The selected outline is wider than the element's own line: a width of 2 is drawn as 5.
  q.line_width = 2;
  q.Draw(d.dc, true, 2);
  EXPECT_EQ(d.Cuenta("Polygon"), 1);
  EXPECT_EQ(d.Cuenta("Strip 0,0 10,0 10,10 0,10 0,0"), 1);
  EXPECT_EQ(d.Cuenta("SetLineWidth 5"), 1);
  // Point 2 is the third corner, (10,10,0).
  EXPECT_EQ(d.Cuenta("DrawAxes 10.0,10.0,0.0 30.0"), 1);
  // Without this the first drawing's axes would still be counted after the second.
  d.log.clear();
  // The corners are 0 to 3, so an index of 4 marks nothing.
  q.Draw(d.dc, true, 4);
  EXPECT_EQ(d.Cuenta("DrawAxes"), 0);
}

// The wrapping cone has both radii grown by 1.05: 2 and 1 become 2.10 and 1.05. With the render
// flag off and no selection, that wider cone is the one drawn, and the cone with the radii as read
// is left out.
TEST(Objeto3DTest, ConesFollowTheRenderFlagAndSelectedSolidsAreWrappedInBlack) {
  struct Caso {
    bool render, seleccionado;
    std::vector<std::string> conos;
  };
  Caso const casos[] = {
      {true, false, {"DrawCone 0.0,0.0,0.0 0.0,0.0,10.0 2.00 1.00 255 2"}},
      {true, true, {"DrawCone 0.0,0.0,0.0 0.0,0.0,10.0 2.00 1.00 255 2", "DrawCone 0.0,0.0,0.0 0.0,0.0,10.0 2.10 1.05 255 3"}},
      {false, false, {"DrawCone 0.0,0.0,0.0 0.0,0.0,10.0 2.10 1.05 255 3"}},
  };
  for (Caso const& c : casos) {
    SCOPED_TRACE(c.render * 10 + c.seleccionado);
    TScene3D escena;
    escena.render = c.render;
    Dibujo d;
    TElementoCono3D cono(&escena);
    ASSERT_EQ(Lee(cono, "[0,0,0]:[0,0,10]:2:1"), "");
    cono.color = TColorIG(255, 0, 0);
    cono.line_width = 4;
    cono.Draw(d.dc, c.seleccionado, -1);
    std::vector<std::string> conos;
    // Colour and width calls are filtered out here and checked by count below, so the table holds
    // cones alone.
    for (std::string const& l : d.log)
      if (l.rfind("DrawCone", 0) == 0) conos.push_back(l);
    EXPECT_EQ(conos, c.conos);
    // The wider cone comes after black when selected, after the element's width when not.
    if (c.seleccionado) {
      EXPECT_EQ(d.Cuenta("SetColor 0"), 1);
    }
    if (!c.render && !c.seleccionado) {
      EXPECT_EQ(d.Cuenta("SetLineWidth 4"), 1);
    }
  }
  TScene3D escena;
  Dibujo d;
  TElementoEsfera3D esfera(&escena);
  ASSERT_EQ(Lee(esfera, "[1,2,3]:4"), "");
  esfera.Draw(d.dc, true, -1);
  // The solid's 16 bands of 32 quads, then its black selection sphere.
  EXPECT_EQ(d.Cuenta("Polygon"), 16 * 32);
  // The radius of 4 grows by the same 1.05 to 4.20. It is the last call because no point was
  // chosen, so no axes follow.
  EXPECT_EQ(d.log.back(), "DrawSphere 1.0,2.0,3.0 4.20 0 3 8");
}

TEST(Objeto3DTest, PushesAndPopsDrawBalancedMatrices) {
  TScene3D escena;
  TElementoPushTrans mueve(&escena);
  ASSERT_EQ(Lee(mueve, "[5,0,0]"), "");
  TElementoPop pop(&escena);
  ASSERT_EQ(Lee(pop, ""), "");
  Dibujo d;
  // Reading and drawing count on the same field, so drawing starts from zero here whatever the
  // reading left.
  escena.open_pushes = 0;
  mueve.Draw(d.dc, false, -1);
  EXPECT_EQ(escena.open_pushes, 1);
  // The pushed matrix moves what is drawn after it, and the pop brings it back.
  Cerca(d.driver->modelview.TransformAffine(vector3D(0, 0, 0)), vector3D(5, 0, 0));
  pop.Draw(d.dc, false, -1);
  // The second pop finds no open push: it must send nothing to the driver and leave the count at
  // 0, or the matrix stack would go out of balance.
  pop.Draw(d.dc, false, -1);
  EXPECT_EQ(escena.open_pushes, 0);
  EXPECT_EQ(d.Cuenta("PushMultMatrix"), 1);
  EXPECT_EQ(d.Cuenta("PopModelView"), 1);
  Cerca(d.driver->modelview.TransformAffine(vector3D(0, 0, 0)), vector3D(0, 0, 0));
}

}  // namespace

namespace {

// A driver that projects every point to its own x and y.
class Proyecta : public RecordingDriver {
 public:
  explicit Proyecta(std::vector<std::string>* log) : RecordingDriver(log) {}
  // A model unit is then one pixel and each point counts as visible, so the distances in the test
  // can be worked out by hand.
  bool ProjectPoint(vector3D const& p, vector2D& s) override {
    s = vector2D(p.x, p.y);
    return true;
  }
};

TEST(Objeto3DTest, HitTestsFindTheFirstPointWithin8PixelsManhattan) {
  TScene3D escena;
  std::vector<std::string> log;
  IDC dc;
  dc.driver = new Proyecta(&log);
  TElementoTriang3D t(&escena);
  ASSERT_EQ(Lee(t, "[0,0,0]:[20,0,0]:[20,5,0]"), "");
  // Distance is the sum of the x and y differences and must be under 8: (3,4) is 7 from point 0
  // and hits, (4,4) is 8 and misses. (25,7) is 7 from point 2, (26,8) is 9. (19,6) is 7 from point
  // 1 and just 2 from point 2, yet gives 1, since the search stops at the first in reach and does
  // not look for the nearest.
  struct Caso {
    double x, y;
    bool acierta;
    int indice;
  };
  // (19, 6) is within reach of points 1 and 2: the first wins.
  Caso const casos[] = {{3, 4, true, 0}, {4, 4, false, -1}, {20, 3, true, 1}, {25, 7, true, 2}, {26, 8, false, -1}, {19, 6, true, 1}};
  for (Caso const& c : casos) {
    SCOPED_TRACE(c.x * 100 + c.y);
    // A miss leaves the index at -1.
    int indice = -1;
    EXPECT_EQ(t.HitTest(dc, vector2D(c.x, c.y), indice), c.acierta);
    EXPECT_EQ(indice, c.indice);
  }
  // Boxes test no points; the OpenGL driver projects none, so nothing is hit through it.
  TElementoPrisma3D caja(&escena);
  ASSERT_EQ(Lee(caja, "[0,0,0]:[2,2,2]:-"), "");
  int indice = -1;
  EXPECT_FALSE(caja.HitTest(dc, vector2D(1, 1), indice));
  dc.Cerrar();
  IDC gl;
  gl.driver = new IDCOpenGL;
  // (0,0) is exactly the triangle's first corner and would hit through the projecting driver, so
  // the miss comes from the driver and not from the position.
  EXPECT_FALSE(t.HitTest(gl, vector2D(0, 0), indice));
  EXPECT_EQ(indice, -1);
  gl.Cerrar();
}

}  // namespace

namespace {

// Every class drawn plainly and selected (point 1 chosen) through the call recorder: the calls of
// its row, in order. The colour is (200, 100, 0), shaded 0.742 for the z faces, 0.761 for the y faces
// and 0.897 for the x faces by the default light; the width 2.
TEST(Objeto3DTest, EachClassDrawsTheCallsOfItsRowInOrder) {
  using Hace = std::function<TElementoObj3D*(TScene3D*)>;
  // The log shows whole numbers cut towards zero: the second point of a circle of radius 2 is
  // (1.85, 0.77) and appears as "1,0". There are 17 pairs, the last closing the circle.
  std::string const circulo = "2,0 1,0 1,1 0,1 0,2 0,1 -1,1 -1,0 -2,0 -1,0 -1,-1 0,-1 0,-2 0,-1 1,-1 1,0 2,0";
  std::string radios;
  // The selected disk's spokes run from the centre to the 16 distinct points, without the closing
  // one.
  for (char const* p : {"2,0", "1,0", "1,1", "0,1", "0,2", "0,1", "-1,1", "-1,0", "-2,0", "-1,0", "-1,-1", "0,-1",
                        "0,-2", "0,-1", "1,-1", "1,0"})
    radios += std::string("|Line 0,0 ") + p;
  // The numbers are red + 256 x green. Shaded by 0.742, (200,100,0) is (148,74,0), or 148 + 256 x
  // 74 = 19092; by 0.761 it is 19608 and by 0.897 it is 22963. Unshaded it is 25800. The log
  // leaves out z, so the top and bottom look alike and the sides look flat.
  std::string const caja =
      "SetColor 19092|Polygon -1,-1 1,-1 1,1 -1,1|SetColor 19092|Polygon -1,-1 1,-1 1,1 -1,1|"
      "SetColor 19608|Polygon -1,-1 1,-1 1,-1 -1,-1|SetColor 22963|Polygon 1,-1 1,1 1,1 1,-1|"
      "SetColor 19608|Polygon 1,1 -1,1 -1,1 1,1|SetColor 22963|Polygon -1,-1 -1,1 -1,1 -1,-1";
  // The mark of the chosen point, to which a row adds the point's coordinates and the axes' size.
  // It comes last in the rows that have it.
  std::string const marca = "|SetColor 0|SetLineWidth 1|DrawAxes ";
  // `normal` is the log when not selected, `seleccionado` when selected; point 1 is chosen in
  // both. Equal texts in a row mean that selection changes nothing for that class, as with the
  // box.
  struct Caso {
    char const* nombre;
    Hace hace;
    char const* valor;
    std::string normal, seleccionado;
  };
  Caso const casos[] = {
      {"triangle", [](TScene3D* s) { return new TElementoTriang3D(s); }, "[0,0,0]:[1,0,0]:[1,1,0]",
       "SetColor 19092|Polygon 0,0 1,0 1,1",
       "SetColor 19092|Polygon 0,0 1,0 1,1|SetColor 0|SetLineWidth 5|Strip 0,0 1,0 1,1 0,0" + marca + "1.0,0.0,0.0 30.0"},
      {"line", [](TScene3D* s) { return new TElementoLinea(s); }, "[0,0,0]:[1,1,1]",
       "SetColor 25800|SetLineWidth 2|Line 0,0 1,1|SetLineWidth 2",
       "SetColor 25800|SetLineWidth 5|Line 0,0 1,1|SetLineWidth 2" + marca + "1.0,1.0,1.0 30.0"},
      {"circle", [](TScene3D* s) { return new TElementoCircle(s); }, "[0,0,0]:[0,0,1]:2",
       "SetColor 25800|SetLineWidth 2|Strip " + circulo, "SetColor 25800|SetLineWidth 5|Strip " + circulo},
      // One-sided: the disk faces up, the light comes from a little above.
      {"disk", [](TScene3D* s) { return new TElementoDisco(s); }, "[0,0,0]:[0,0,1]:2", "SetColor 19092|Polygon " + circulo,
       "SetColor 25800|Strip " + circulo + radios},
      {"box", [](TScene3D* s) { return new TElementoPrisma3D(s); }, "[0,0,0]:[2,2,2]:x", caja, caja},
      // The chosen point is marked also when the polyline is not selected.
      {"polyline", [](TScene3D* s) { return new TElementoPolilinea(s); }, "[0,0,0]:[1,0,0]:[1,1,0]",
       "SetColor 25800|Strip 0,0 1,0 1,1" + marca + "1.0,0.0,0.0 30.0",
       "SetColor 25800|Strip 0,0 1,0 1,1" + marca + "1.0,0.0,0.0 30.0"},
      {"cylinder", [](TScene3D* s) { return new TElementoCylinder3D(s); }, "[0,0,0]:[0,0,1]:1",
       "SetColor 25800|DrawCone 0.0,0.0,0.0 0.0,0.0,1.0 1.00 1.00 25800 2",
       "SetColor 25800|DrawCone 0.0,0.0,0.0 0.0,0.0,1.0 1.00 1.00 25800 2|SetColor 0|"
       "DrawCone 0.0,0.0,0.0 0.0,0.0,1.0 1.05 1.05 25800 3" + marca + "0.0,0.0,1.0 30.0"},
      // Nothing to draw: an empty polyline, a polygon of fewer than three points.
      {"empty polyline", [](TScene3D* s) { return new TElementoPolilinea(s); }, "[0,0,0]", "", ""},
      {"polygon", [](TScene3D* s) { return new TElementoPolygon3D(s, 2); }, "", "", ""},
  };
  for (Caso const& c : casos) {
    SCOPED_TRACE(c.nombre);
    // A new scene for each row, so nothing one element did to it reaches the next.
    TScene3D escena;
    std::unique_ptr<TElementoObj3D> e(c.hace(&escena));
    // What the reading answers is not compared here; the row is judged by its calls alone.
    Lee(*e, c.valor);
    e->color = TColorIG(200, 100, 0);
    e->line_width = 2;
    for (bool sel : {false, true}) {
      // A new recorder for each of the two drawings, so the second log does not carry the first.
      Dibujo d;
      e->Draw(d.dc, sel, 1);
      // Joining the whole log into one text makes the comparison cover the order and any extra
      // call as well as the calls expected. A row with "" demands that the driver is not called at
      // all.
      std::string visto;
      for (std::string const& l : d.log) {
        if (!visto.empty()) visto += '|';
        visto += l;
      }
      EXPECT_EQ(visto, sel ? c.seleccionado : c.normal);
    }
  }
}

// A textured quad whose texture could not go up is the plain polygon, and white as the Part of
// textured surfaces sets it.
TEST(Objeto3DTest, ATexturedQuadTurnsWhite) {
  TScene3D escena;
  TTextura3Di textura;
  TElementoQuad3D q(&escena);
  q.texture = &textura;
  ASSERT_EQ(Lee(q, "[0,0,0]:[1,0,0]:[1,1,0]:[0,1,0]"), "");
  // Set after reading, so the white checked below can come from Draw alone. Draw changes the
  // element's own colour, which stays changed afterwards.
  q.color = TColorIG(200, 100, 0);
  Dibujo d;
  q.Draw(d.dc, false, -1);
  EXPECT_EQ(q.color.color, TColorIG(255, 255, 255).color);
  EXPECT_EQ(d.Cuenta("Polygon 0,0 1,0 1,1 0,1"), 1);
}

// One-sided disks over normals towards and away from the default light: 0.7 + 0.3 x 0.7 at best,
// 0.7 - 0.3 x 0.7 = 0.49 from the back; the colour's alpha byte is kept.
TEST(Objeto3DTest, DisksAreShadedOneSidedAndKeepTheirAlpha) {
  double const e = 0.2, a = 0.3;
  // A vector of length 1 by construction, since cos²e (cos²a + sin²a) + sin²e = 1. A normal along
  // it gives a cosine of 1, and the opposite one gives -1.
  vector3D const luz(std::cos(e) * std::cos(a), std::cos(e) * std::sin(a), std::sin(e));
  struct Caso {
    vector3D normal;
    double factor;
  };
  // For the normal straight up the cosine is sin(0.2) = 0.199, so the factor is 0.7 + 0.21 x 0.199
  // = 0.742, the same as the z faces in the table of calls above.
  Caso const casos[] = {{luz, 0.91}, {luz.Negated(), 0.49}, {vector3D(0, 0, 1), 0.7 + 0.3 * 0.7 * std::sin(e)}};
  for (Caso const& c : casos) {
    SCOPED_TRACE(c.factor);
    TScene3D escena;
    TElementoDisco disco(&escena);
    // std::to_string keeps six decimals; the rounding is far smaller than the one colour step
    // allowed below.
    std::string const valor = "[0,0,0]:[" + std::to_string(c.normal.x) + "," + std::to_string(c.normal.y) + "," +
                              std::to_string(c.normal.z) + "]:1";
    ASSERT_EQ(Lee(disco, valor.c_str()), "");
    // The top byte is set apart from the three channels, so shading that rebuilt the colour from
    // red, green and blue would lose it.
    disco.color.color = 0x80000000u | TColorIG(200, 100, 0).color;
    Dibujo d;
    disco.Draw(d.dc, false, -1);
    ASSERT_FALSE(d.log.empty());
    // With the top bit set the number is beyond the positive range of int; the cast keeps its 32
    // bits, so the alpha can still be read back.
    TColorIG const visto(static_cast<int>(std::stoul(d.log[0].substr(9))));
    EXPECT_NEAR(visto.Red(), 200 * c.factor, 1.0);
    EXPECT_NEAR(visto.Green(), 100 * c.factor, 1.0);
    EXPECT_EQ(visto.color >> 24, 0x80u);
  }
}

}  // namespace
