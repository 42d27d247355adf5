#include "engine/gl3d/malla3d.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine/gl3d/scene3d.h"
#include "engine/gl3d/textura3di.h"
#include "engine/graphics/idc.h"
#include "tests/gl3d/mesa_fotos.h"
#include "tests/graphics/recording_driver.h"

namespace {

using gl3d_test::Cerca;
using gl3d_test::Lee;

TEST(Malla3DTest, ProblemsOfTheValueAreReportedAndBuildNoMesh) {
  TScene3D escena;
  // 1025 profile points along 1024 route points pass a million vertices.
  std::string perfil_largo = "[0,0,0]|[0,0,0]", ruta_larga = "|[0,0,0]:1";
  for (int i = 1; i <= 1024; ++i) perfil_largo += ":[" + std::to_string(i) + ",0,0]";
  for (int i = 1; i < 1024; ++i) ruta_larga += ":[0,0," + std::to_string(i) + "]:1";
  struct Caso {
    bool revolucion;
    std::string valor;
    char const* texto;
  };
  Caso const casos[] = {
      {false, "[0,0,0]", "XTRUSION: Needs three fields separated by | \r\n"},
      {false, "[0,0,0]|[0,0,0]:[1,0,0]", "XTRUSION: Needs three fields separated by | \r\n"},
      {false, "[0,0,0]|[0,0,0]|[0,0,0]:1:[0,0,5]:1", "Error reading POLYLINE \r\n"},
      {false, "[0,0,0]|[0,0,0]:[1,0,0]|[0,0,0]:1:[0,0,5]", "Error reading POLYLINE Number \r\n"},
      {true, "[0,0,0]|[0,0,1]", "REVOLUTION: Needs three fields separated by | \r\n"},
      {true, "[0,0,0]|[0,0,1]|[1,0,0]", "Error reading POLYLINE \r\n"},
      {true, "[0,0,0]|[0,0,1]|[1,0,0]:[1,0,x", "raised Error reading coord"},
      {true, "[1,2,3]|[1,2,3]|[1,0,0]:[2,0,1]", "REVOLUTION: axis points coincide\r\n"},
      {false, perfil_largo + ruta_larga, "XTRUSION: mesh too large\r\n"},
      {false, "[0,0,0]|[0,0,0]:[1,0,0]|[0,0,0]:1:[0,0,5]:" + std::string(400, '9'), "Error reading POLYLINE Number \r\n"},
  };
  for (Caso const& c : casos) {
    SCOPED_TRACE(c.valor.substr(0, 60));
    TElementoXtrusion x(&escena);
    TElementoRevolution r(&escena);
    TElementoQuads& e = c.revolucion ? static_cast<TElementoQuads&>(r) : x;
    EXPECT_EQ(Lee(e, c.valor.c_str(), "raised "), c.texto);
    EXPECT_EQ(e.quads.Count(), 0);
    EXPECT_EQ(e.NumPuntos(), 0);
  }
}

TEST(Malla3DTest, ExtrusionsAndRevolutionsBuildTheirMeshes) {
  TScene3D escena;
  TElementoXtrusion x(&escena);
  // A fifth route piece is ignored.
  ASSERT_EQ(Lee(x, "[1,0,0]|[0,0,0]:[2,0,0]|[0,0,0]:1:[0,0,5]:0.5:7"), "");
  ASSERT_EQ(x.NumPuntos(), 4);
  ASSERT_EQ(x.quads.Count(), 1);
  EXPECT_EQ(std::vector<int>(x.quads[0].v, x.quads[0].v + 4), (std::vector<int>{0, 1, 3, 2}));
  // Ring 1: the profile at half scale, moved by the offset and the second route point.
  Cerca(x.points[3], vector3D(2, 0, 5));
  Cerca(x.points[2], vector3D(1, 0, 5));
  EXPECT_EQ(x.route_scales.Count(), 2);

  TElementoRevolution r(&escena);
  ASSERT_EQ(Lee(r, "[0,0,0]|[0,0,1]|[1,0,0]:[2,0,1]:[1,0,2]"), "");
  EXPECT_EQ(r.NumPuntos(), 17 * 3);
  EXPECT_EQ(r.quads.Count(), 16 * 2);
  for (int j = 0; j < 3; ++j) Cerca(r.points[16 * 3 + j], r.points[j]);
  // A quarter turn about z takes (1, 0, 0) to (0, 1, 0); every normal has unit length.
  Cerca(r.points[4 * 3], vector3D(0, 1, 0));
  for (int i = 0; i < r.NumPuntos(); ++i) EXPECT_NEAR(r.normals[i].Length(), 1.0, 1e-9);
}

// About a slanted axis: every ring keeps each profile point's distance from the axis, and a profile
// parallel to the axis has radial normals.
TEST(Malla3DTest, RevolutionRingsKeepTheirDistanceFromTheAxis) {
  TScene3D escena;
  TElementoRevolution r(&escena);
  // The profile runs along (1, 1, 1) at sqrt(2) from the axis through (0, 0, 0) and (1, 1, 1).
  ASSERT_EQ(Lee(r, "[0,0,0]|[1,1,1]|[1,-1,0]:[2,0,1]:[3,1,2]"), "");
  ASSERT_EQ(r.NumPuntos(), 17 * 3);
  vector3D const eje = vector3D(1, 1, 1) * (1 / std::sqrt(3.0));
  double signo = 0;
  for (int k = 0; k < 17; ++k)
    for (int j = 0; j < 3; ++j) {
      SCOPED_TRACE(k * 10 + j);
      vector3D const p = r.points[k * 3 + j];
      vector3D const radial = p - eje * vector3D::Dot(p, eje);
      EXPECT_NEAR(radial.Length(), std::sqrt(2.0), 1e-9);
      EXPECT_NEAR(r.normals[k * 3 + j].Length(), 1.0, 1e-9);
      // The first and last rings have faces on one side only (the mesh is not closed at the seam):
      // theirs lean half a step, pi / 16, off the radius.
      double const d = vector3D::Dot(r.normals[k * 3 + j], radial * (1 / radial.Length()));
      if (signo == 0) signo = d > 0 ? 1 : -1;
      EXPECT_NEAR(d, k == 0 || k == 16 ? signo * std::cos(M_PI / 16) : signo, 1e-9);
    }
}

TEST(Malla3DTest, TheSideKeepsOrReversesTheFaceNormals) {
  TScene3D escena;
  struct Caso {
    char const* valor;
    bool reversed;
  };
  // The profile (0,0,0)-(1,0,0)-(1,1,0) has the area vector (0, 0, 1).
  Caso const casos[] = {{"[0,0,0]|[0,0,0]:[1,0,0]:[1,1,0]|[0,0,0]:1:[0,0,5]:1", false},
                        {"[0,0,0]|[0,0,0]:[1,0,0]:[1,1,0]|[0,0,0]:1:[0,0,-5]:1", true},
                        {"[0,0,0]|[0,0,0]:[1,0,0]:[1,1,0]|[0,0,0]:1:[5,0,0]:1", true},
                        {"[0,0,0]|[0,0,0]:[1,0,0]:[1,1,0]|[0,0,0]:1:[0,0,-5]:1|1", false},
                        {"[0,0,0]|[0,0,0]:[1,0,0]:[1,1,0]|[0,0,0]:1:[0,0,5]:1|0", true}};
  vector3D primera;
  for (Caso const& c : casos) {
    SCOPED_TRACE(c.valor);
    TElementoXtrusion x(&escena);
    ASSERT_EQ(Lee(x, c.valor), "");
    EXPECT_EQ(x.reversed, c.reversed);
  }
  TElementoXtrusion a(&escena), b(&escena);
  ASSERT_EQ(Lee(a, casos[0].valor), "");
  ASSERT_EQ(Lee(b, casos[4].valor), "");
  Cerca(a.normals[0], b.normals[0].Negated());
}

TEST(Malla3DTest, TexturedRoutesAreSubdividedWhereTheScaleChanges) {
  TScene3D escena;
  TTextura3Di textura;
  struct Caso {
    char const* valor;
    bool con_textura;
    int puntos;
  };
  Caso const casos[] = {
      // Scales 1 and 0.5: two points more in the one segment.
      {"[0,0,0]|[0,0,0]:[1,0,0]|[0,0,0]:1:[0,0,10]:0.5", true, 4},
      {"[0,0,0]|[0,0,0]:[1,0,0]|[0,0,0]:1:[0,0,10]:0.5", false, 2},
      // The changing segment is shorter than two steps.
      {"[0,0,0]|[0,0,0]:[1,0,0]|[0,0,0]:1:[0,0,10]:1:[0,0,11]:0.5", true, 3},
      // Two route points at one place.
      {"[0,0,0]|[0,0,0]:[1,0,0]|[0,0,0]:1:[0,0,0]:0.5:[0,0,10]:0.5", true, 3},
  };
  for (Caso const& c : casos) {
    SCOPED_TRACE(c.valor);
    TElementoXtrusion x(&escena);
    if (c.con_textura) x.texture = &textura;
    ASSERT_EQ(Lee(x, c.valor), "");
    EXPECT_EQ(x.route.count, c.puntos);
    EXPECT_EQ(x.route_scales.Count(), c.puntos);
    EXPECT_EQ(x.NumPuntos(), 2 * c.puntos);
    if (c.con_textura) {
      ASSERT_NE(x.texture_coords, nullptr);
      // u runs along the route from 0 to 1, v along the profile.
      EXPECT_DOUBLE_EQ(x.texture_coords[0], 0.0);
      EXPECT_DOUBLE_EQ(x.texture_coords[3], 1.0);
      EXPECT_DOUBLE_EQ(x.texture_coords[2 * (2 * c.puntos - 1)], 1.0);
    }
  }
  // The inserted points and values lie evenly along the segment.
  TElementoPolilinea p(&escena);
  Vector<double> v(0, 4);
  DString error;
  ASSERT_TRUE(p.LeeConValores(DString("[0,0,0]:1:[0,0,9]:4"), v, error));
  p.InsertPoints(1, 2, v);
  ASSERT_EQ(p.count, 4);
  Cerca(p.points[1], vector3D(0, 0, 3));
  EXPECT_DOUBLE_EQ(v[2], 3.0);
  EXPECT_DOUBLE_EQ(p.total_length, 9.0);
  p.InsertPoints(4, 1, v);
  EXPECT_EQ(p.count, 4);
}

TEST(Malla3DTest, MeshesDrawShadedVertexColoursAndTheirNormalsWhenSelected) {
  TScene3D escena;
  TElementoRevolution r(&escena);
  ASSERT_EQ(Lee(r, "[0,0,0]|[0,0,1]|[1,0,0]:[1,0,1]"), "");
  r.color = TColorIG(200, 200, 200);
  std::vector<std::string> log;
  IDC dc;
  dc.driver = new RecordingDriver(&log);
  r.Draw(dc, false, -1);
  ASSERT_EQ(log.size(), 16u);
  std::vector<uint32_t> colores;
  for (std::string const& l : log) {
    ASSERT_EQ(l.rfind("DrawArrays 6 ", 0), 0u) << l;
    for (size_t k = l.find('#'); k != std::string::npos; k = l.find('#', k + 1))
      colores.push_back(static_cast<uint32_t>(std::stoul(l.substr(k + 1))));
  }
  ASSERT_EQ(colores.size(), 64u);
  // One-sided by the default light: somewhere lit, somewhere darker, never brighter than the colour.
  int minimo = 255, maximo = 0;
  for (uint32_t c : colores) {
    int const rojo = static_cast<int>(c & 0xFF);
    minimo = std::min(minimo, rojo);
    maximo = std::max(maximo, rojo);
    EXPECT_EQ(c >> 24, 0xFFu);
  }
  EXPECT_LT(minimo, maximo);
  EXPECT_LE(maximo, 200);
  log.clear();
  r.Draw(dc, true, -1);
  EXPECT_EQ(std::count_if(log.begin(), log.end(), [](std::string const& l) { return l.rfind("Line", 0) == 0; }),
            16 * 4 + 1);
  EXPECT_EQ(log.back(), "Line 0,0 0,0");
  dc.Cerrar();
}

TEST(Malla3DTest, ASelectedExtrusionMarksTheOffsetAProfilePointOrARoutePoint) {
  TScene3D escena;
  TElementoXtrusion x(&escena);
  ASSERT_EQ(Lee(x, "[1,2,3]|[0,0,0]:[2,0,0]|[10,0,0]:1:[10,0,5]:1"), "");
  struct Caso {
    int punto;
    char const* marca;
  };
  // 0 the offset, 1 to 2 the profile's points, then two indexes per route point.
  Caso const casos[] = {{0, "DrawAxes 1.0,2.0,3.0 30.0"}, {2, "DrawAxes 2.0,0.0,0.0 30.0"},
                        {3, "DrawAxes 10.0,0.0,0.0 30.0"}, {5, "DrawAxes 10.0,0.0,5.0 30.0"}, {-1, ""}};
  for (Caso const& c : casos) {
    SCOPED_TRACE(c.punto);
    std::vector<std::string> log;
    IDC dc;
    dc.driver = new RecordingDriver(&log);
    x.Draw(dc, true, c.punto);
    std::vector<std::string> marcas;
    for (std::string const& l : log)
      if (l.rfind("DrawAxes", 0) == 0) marcas.push_back(l);
    EXPECT_EQ(marcas, *c.marca != 0 ? std::vector<std::string>{c.marca} : std::vector<std::string>{});
    // The profile and the route are drawn inside the offset's push.
    EXPECT_EQ(std::count(log.begin(), log.end(), "PushMultMatrix"), 1);
    EXPECT_EQ(std::count(log.begin(), log.end(), "PopModelView"), 1);
    dc.Cerrar();
  }
}

}  // namespace
