/*
 * Checks the reading of VRML 2.0 files into push, polygon and pop elements, and the texts with
 * which a bad file ends it. Most tests build the file's text, write it to the test's folder, load
 * it with TScene3D::Lee and compare the elements written out as a string. One loads a cube
 * exported by MeshLab and matches its triangles with the faces of an OFF file by the position of
 * their points. The last exceeds the size allowed for a node.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "engine/base/string_nom_fitx.h"
#include "engine/gl3d/objeto3d.h"
#include "engine/gl3d/scene3d.h"
#include "engine/gl3d/textura3di.h"
#include "engine/graphics/images/dib_ig.h"
#include "platform/file_system.h"
#include "tests/support/test_env.h"

namespace {

std::string Fichero(std::string const& nombre, std::string const& texto) {
  std::string const ruta = quorv_test::TempDir() + "/" + nombre;
  std::ofstream(ruta, std::ios::binary) << texto;
  return ruta;
}

// A shape of an indexed face set with its points and further geometry lines.
std::string Forma(std::string const& puntos, std::string const& mas = "") {
  // The text in mas lands inside the face set, after its points, so it must hold whole fields and
  // end its own line. Without a coordIndex there, the points in their order make a single polygon.
  return "Shape {\n  geometry IndexedFaceSet {\n    coord Coordinate { point [ " + puntos + " ] }\n" + mas +
         "  }\n}\n";
}

// The elements: "push", "pop" and each polygon's points as x,y,z.
std::string Elementos(TScene3D& s) {
  std::string r;
  for (int i = 0; i < s.Count(); ++i) {
    TElementoObj3D* e = &s[i];
    if (!r.empty()) r += " | ";
    if (dynamic_cast<TElementoPush*>(e) != nullptr) {
      r += "push";
    } else if (dynamic_cast<TElementoPop*>(e) != nullptr) {
      r += "pop";
    } else if (auto* p = dynamic_cast<TElementoPolygon3D*>(e)) {
      for (int k = 0; k < p->count; ++k) {
        // Large enough for the longest output: %g with six digits takes at most 13 characters, as
        // in -1.23457e-308, so three numbers, two commas and a blank need 42 plus the final zero.
        char t[64];
        std::snprintf(t, sizeof t, "%s%g,%g,%g", k > 0 ? " " : "", p->points[k].x, p->points[k].y, p->points[k].z);
        r += t;
      }
    } else {
      r += "other";
    }
  }
  return r;
}

TEST(LectorVRMLTest, ShapesBecomePolygonsOrTheReadingEndsWithItsText) {
  std::string const cabecera = "#VRML V2.0 utf8\n";
  struct Caso {
    char const* nombre;
    std::string texto;
    bool ok;
    std::string error;
    std::string elementos;
  };
  // The elements start with a push and end with a pop in every row, failed ones included, so
  // drawing a scene cut short stays balanced. An error keeps the polygons read before it: in the
  // solid row the first shape stays, while the second and third are missing. In coordIndex a -1
  // closes a face, so 0, 1, 2, -1, 0, 2, 3, -1 gives two triangles; index 7 fails because three
  // points allow only 0 to 2. The exponent row loses only the "e3": 1.5e3 is read as 1.5 and the
  // next numbers stay in place.
  Caso const casos[] = {
      {"header only", cabecera, true, "", "push | pop"},
      {"triples with comma and blank", cabecera + Forma("0 0 0, 1 0 0, 1 1 0"), true, "",
       "push | 0,0,0 1,0,0 1,1,0 | pop"},
      {"commas without blanks", cabecera + Forma("1,2,3,4,5,6"), false, "Error 2 in Point [...] ", "push | pop"},
      {"an exponent is not read", cabecera + Forma("1.5e3 0 0, 0 1 0, 0 0 1"), true, "",
       "push | 1.5,0,0 0,1,0 0,0,1 | pop"},
      {"solid ends the reading", cabecera + Forma("0 0 0, 1 0 0, 1 1 0") + Forma("0 0 0, 1 0 0, 1 1 0", "solid FALSE\n") +
                                     Forma("0 0 0, 2 0 0, 2 2 0"),
       false, "unknown geometry solid", "push | 0,0,0 1,0,0 1,1,0 | pop"},
      {"a DEF shape is ignored", cabecera + "DEF Caja " + Forma("0 0 0, 1 0 0, 1 1 0"), true, "", "push | pop"},
      {"a transform moves its shapes only",
       cabecera + "Transform {\n translation 1 2 3\n children [\n" + Forma("0 0 0, 1 0 0, 1 1 0") + "]\n}\n" +
           Forma("0 0 0, 1 0 0, 1 1 0"),
       true, "", "push | 1,2,3 2,2,3 2,3,3 | 0,0,0 1,0,0 1,1,0 | pop"},
      {"a nested transform is ignored",
       cabecera + "Transform {\n children [\n Transform {\n children [\n" + Forma("0 0 0, 1 0 0, 1 1 0") +
           "]\n}\n]\n}\n",
       true, "", "push | pop"},
      {"faces follow coordIndex",
       cabecera + Forma("0 0 0, 1 0 0, 1 1 0, 0 1 0", "    coordIndex [ 0, 1, 2, -1, 0, 2, 3, -1 ]\n"), true, "",
       "push | 0,0,0 1,0,0 1,1,0 | 0,0,0 1,1,0 0,1,0 | pop"},
      {"an index outside the points", cabecera + Forma("0 0 0, 1 0 0, 1 1 0", "    coordIndex [ 0, 1, 7, -1 ]\n"), false,
       "Error 3 in coordIndex", "push | pop"},
      {"texture without url",
       cabecera + "Shape {\n appearance Appearance {\n  texture ImageTexture { repeatS TRUE }\n }\n}\n", false,
       "Texture string not found", "push | pop"},
      {"unknown appearance", cabecera + "Shape {\n appearance Appearance {\n  shine 1\n }\n}\n", false,
       "unknown appearance shine", "push | pop"},
      {"unclosed body", cabecera + "Shape {\n geometry IndexedFaceSet {\n", false, "Syntax error VRML 5", "push | pop"},
      {"data without brackets", cabecera + Forma("0 0 0", "    texCoord TextureCoordinate { point 0 0 }\n"), false,
       "syntax error 2 in data [", "push | pop"},
      {"brackets on the lines after the names",
       cabecera + "Shape\n{\n geometry IndexedFaceSet\n {\n  coord Coordinate\n  {\n   point\n   [ 0 0 0, 1 0 0,\n"
                  "   1 1 0 ]\n  }\n  coordIndex\n  [ 0, 1, 2, -1 ]\n }\n}\n",
       true, "", "push | 0,0,0 1,0,0 1,1,0 | pop"},
      {"a bracket after blank and comment lines",
       cabecera + "Shape\n\n; the body follows\n{ geometry IndexedFaceSet {\n"
                  " coord Coordinate { point [ 0 0 0, 1 0 0, 1 1 0 ] }\n }\n}\n",
       true, "", "push | 0,0,0 1,0,0 1,1,0 | pop"},
      {"a name alone stays a field",
       cabecera + "WorldInfo\n" + Forma("0 0 0, 1 0 0, 1 1 0", "    convex\n") + "WorldInfo\n", true, "",
       "push | 0,0,0 1,0,0 1,1,0 | pop"},
      {"an unclosed body opened on the next line", cabecera + "Shape\n{\n geometry IndexedFaceSet\n", false,
       "Syntax error VRML 5", "push | pop"},
  };
  for (Caso const& c : casos) {
    SCOPED_TRACE(c.nombre);
    // New for each row, so the elements of an earlier file can't hide a row that adds none.
    TScene3D s;
    DString error;
    bool const ok = s.Lee(TStringNomFitx(plat::InternalName(Fichero("caso.wrl", c.texto).c_str()).c_str()), error);
    EXPECT_EQ(ok, c.ok);
    EXPECT_EQ(std::string(error.c_str()), c.error);
    EXPECT_EQ(Elementos(s), c.elementos);
  }
}

TEST(LectorVRMLTest, TheEntryPointTheNormalAndTheTextureAreRead) {
  struct Caso {
    char const* linea;
    double lon, lat;
  };
  // Longitude comes first. Each value must be a single number followed by "deg": degrees with
  // minutes, or numbers without the unit, leave both at 0 and the load still succeeds.
  Caso const casos[] = {{"entrypoint(WGS84): 2.5 deg 41.3 deg", 2.5, 41.3},
                        {"entrypoint(WGS84): 2 30 deg 41 18 deg", 0, 0},
                        {"entrypoint(WGS84): 2.5 41.3", 0, 0}};
  for (Caso const& c : casos) {
    SCOPED_TRACE(c.linea);
    // A new scene is needed here, or the 2.5 and 41.3 of the first row could pass into the rows
    // that expect 0.
    TScene3D s;
    DString error;
    std::string const texto = std::string("#VRML V2.0 utf8\nWorldInfo {\n info [ \"") + c.linea + "\" ]\n}\n";
    ASSERT_TRUE(s.Lee(TStringNomFitx(Fichero("mundo.wrl", texto).c_str()), error)) << error.c_str();
    EXPECT_DOUBLE_EQ(s.entry_point[0], c.lon);
    EXPECT_DOUBLE_EQ(s.entry_point[1], c.lat);
  }
  TDibIG dib;
  // The sides differ, so a reader that swapped width and height when scaling texture coordinates
  // would fail below.
  ASSERT_TRUE(dib.Crea(64, -32, 24));
  DString error;
  ASSERT_TRUE(dib.SaveFile_BMP((quorv_test::TempDir() + "/piel.bmp").c_str(), error)) << error.c_str();
  TScene3D s;
  std::string const texto = "#VRML V2.0 utf8\nShape {\n appearance Appearance {\n  material Material { }\n"
                            "  texture ImageTexture { url \"piel.bmp\" }\n }\n"
                            " geometry IndexedFaceSet {\n  coord Coordinate { point [ 0 0 0, 1 0 0, 1 1 0 ] }\n"
                            "  normal Normal { vector [ 0 0 -1 ] }\n"
                            "  texCoord TextureCoordinate { point [ 0 0, 1 0, 1 1 ] }\n }\n}\n";
  ASSERT_TRUE(s.Lee(TStringNomFitx(plat::InternalName(Fichero("piel.wrl", texto).c_str()).c_str()), error)) << error.c_str();
  // Push, one polygon and pop; the fixed positions 0 and 1 used below depend on it.
  ASSERT_EQ(s.Count(), 3);
  auto& p = dynamic_cast<TElementoPolygon3D&>(s[1]);
  ASSERT_NE(p.texture, nullptr);
  // These are the settings a 3DI file has to ask for with options; there, a texture named alone
  // gets -1 and true.
  EXPECT_EQ(p.texture->mipmap, 0);
  EXPECT_FALSE(p.texture->texture_flag);
  EXPECT_DOUBLE_EQ(p.normal.z, -1.0);
  // The file's 0 to 1 become texels of the 64 x 32 image, as the textured surface takes them.
  ASSERT_NE(p.texture_coords, nullptr);
  // Pairs of u times 64 and v times 32: the last point, 1 1, becomes 64, 32.
  double const texels[6] = {0, 0, 64, 0, 64, 32};
  for (int i = 0; i < 6; ++i) EXPECT_DOUBLE_EQ(p.texture_coords[i], texels[i]) << i;
  // The Material node is empty, so this grey is what the reader uses when no colour is given.
  EXPECT_EQ(p.color.color, TColorIG(153, 153, 153).color);
  // The push-turn makes the file's y the model's z.
  auto& giro = dynamic_cast<TElementoPush&>(s[0]);
  // Counting by columns, as OpenGL does, position 6 is column 1, row 2: the factor with which y
  // enters the new z. The tolerance leaves room for rounding in the rotation.
  EXPECT_NEAR(giro.matrix[6], 1.0, 1e-6);
  // The pop that closes the scene has already balanced the push at its start.
  EXPECT_EQ(s.open_pushes, 0);
}

}  // namespace

namespace {

// The exported cube beside the file it was exported from: its points, and its faces as index lists.
struct Off {
  std::vector<vector3D> puntos;
  // Each number is a position in puntos, counted from 0.
  std::vector<std::vector<int>> caras;
};

Off LeeOff(std::string const& ruta) {
  Off o;
  std::ifstream f(ruta);
  std::string cabecera;
  int n = 0, caras = 0, aristas = 0;
  // The number of edges is read only to step over it. If the file can't be opened, the counts stay
  // 0 and the result is empty, which the caller's checks on 8 points and 6 faces catch.
  f >> cabecera >> n >> caras >> aristas;
  for (int i = 0; i < n; ++i) {
    vector3D p;
    f >> p.x >> p.y >> p.z;
    o.puntos.push_back(p);
  }
  for (int i = 0; i < caras; ++i) {
    int k = 0;
    f >> k;
    // Adds a face of k zeros, which the loop below overwrites in place with the indices.
    o.caras.emplace_back(static_cast<size_t>(k));
    for (int& v : o.caras.back()) f >> v;
  }
  return o;
}

// MeshLab writes every opening bracket on the line after its node's name, and two rendering hints
// (creaseAngle, solid) the subset refuses by name. The file as exported stops at the first hint with
// its text; without the hints its triangles are the faces of the cube it was made from, each face cut
// in two over the same points (the file's axes: the push-turn makes y the model's z when drawing).
TEST(LectorVRMLTest, AMeshLabCubeStopsAtItsFirstHintAndWithoutThemReadsItsFaces) {
  std::string const ruta = std::string(QUORV_FIXTURES_DIR) + "/gl3d/meshlab_cube.wrl";
  {
    TScene3D s;
    DString error;
    EXPECT_FALSE(s.Lee(TStringNomFitx(plat::InternalName(ruta.c_str()).c_str()), error));
    EXPECT_STREQ(error.c_str(), "unknown geometry creaseAngle");
    // The hint is met before the shape is complete, so no triangle gets in.
    EXPECT_EQ(Elementos(s), "push | pop");
  }
  std::ifstream entrada(ruta, std::ios::binary);
  std::string texto, linea;
  int quitadas = 0;
  while (std::getline(entrada, linea)) {
    // The whole line is dropped, so this works only while each hint has a line to itself in the
    // exported file.
    bool const pista = linea.find("creaseAngle") != std::string::npos || linea.find("solid") != std::string::npos;
    quitadas += pista;
    if (!pista) texto += linea + "\n";
  }
  // Guards the fixture: with any other number of dropped lines, the text loaded below wouldn't be
  // the cube minus its two hints.
  ASSERT_EQ(quitadas, 2);
  TScene3D s;
  DString error;
  ASSERT_TRUE(s.Lee(TStringNomFitx(plat::InternalName(Fichero("cubo.wrl", texto).c_str()).c_str()), error))
      << error.c_str();
  Off const off = LeeOff(std::string(QUORV_FIXTURES_DIR) + "/gl3d/meshlab_cube.off");
  ASSERT_EQ(off.puntos.size(), 8u);
  ASSERT_EQ(off.caras.size(), 6u);
  // The push and the pop, plus two triangles for each of the six faces.
  ASSERT_EQ(s.Count(), 2 + 12);
  EXPECT_NE(dynamic_cast<TElementoPush*>(&s[0]), nullptr);
  EXPECT_NE(dynamic_cast<TElementoPop*>(&s[s.Count() - 1]), nullptr);
  // Each triangle as the points of the cube it joins, found in the face that holds all three.
  std::vector<std::vector<int>> cubiertos(off.caras.size());
  std::vector<int> triangulos(off.caras.size(), 0);
  // Runs from 1 to 12, leaving out the push at the start and the pop at the end.
  for (int i = 1; i + 1 < s.Count(); ++i) {
    SCOPED_TRACE(i);
    auto* t = dynamic_cast<TElementoPolygon3D*>(&s[i]);
    ASSERT_NE(t, nullptr);
    ASSERT_EQ(t->count, 3);
    std::vector<int> indices;
    for (int k = 0; k < 3; ++k) {
      int encontrado = -1;
      for (size_t j = 0; j < off.puntos.size(); ++j) {
        // Points are matched by distance because the two files write the numbers separately. The
        // tolerance is tiny beside the distance between two corners, so at most one can match.
        if ((t->points[k] - off.puntos[j]).Length() < 1e-9) encontrado = static_cast<int>(j);
      }
      // Stops at a point that is no corner of the cube; a -1 passed on would be looked for in the
      // faces in vain.
      ASSERT_GE(encontrado, 0) << t->points[k].x << " " << t->points[k].y << " " << t->points[k].z;
      indices.push_back(encontrado);
    }
    int cara = -1;
    for (size_t c = 0; c < off.caras.size(); ++c) {
      // Counts equal pairs between triangle and face. A triangle 0, 1, 2 gives 3 against a face 0,
      // 1, 2, 3, but at most 2 against a neighbour, since two faces of a cube share only an edge.
      // One face at most can reach 3.
      int dentro = 0;
      for (int v : indices) {
        for (int w : off.caras[c]) dentro += v == w;
      }
      if (dentro == 3) cara = static_cast<int>(c);
    }
    ASSERT_GE(cara, 0);
    ++triangulos[static_cast<size_t>(cara)];
    for (int v : indices) cubiertos[static_cast<size_t>(cara)].push_back(v);
  }
  for (size_t c = 0; c < off.caras.size(); ++c) {
    SCOPED_TRACE(c);
    // Two triangles per face are not enough by themselves, as the same one could come twice. That
    // would leave a corner out, so the loop below also asks for every corner of the face among the
    // six points collected.
    EXPECT_EQ(triangulos[c], 2);
    for (int w : off.caras[c]) {
      EXPECT_NE(std::find(cubiertos[c].begin(), cubiertos[c].end(), w), cubiertos[c].end()) << w;
    }
  }
}

}  // namespace

namespace {

// A body past 9 999 900 characters is refused with a text, never read as a model cut short.
TEST(LectorVRMLTest, ANodeTooLongEndsTheReadingWithItsText) {
  // The bracket on the name's line and on the next one are both tried, so the limit holds for
  // either way of opening a body.
  for (char const* apertura : {"WorldInfo {\n", "WorldInfo\n{\n"}) {
    SCOPED_TRACE(apertura);
    std::string texto = std::string("#VRML V2.0 utf8\n") + apertura;
    std::string const linea(19000, 'x');
    // Adds 530 x 19000 = 10 070 000 characters without counting line ends, just past the limit;
    // 526 lines would give 9 994 000 and stay below it.
    for (int i = 0; i < 530; ++i) texto += linea + "\n";
    // The body is closed properly, so the failure can come only from its length and not from a
    // missing bracket.
    texto += "}\n";
    TScene3D s;
    DString error;
    EXPECT_FALSE(s.Lee(TStringNomFitx(plat::InternalName(Fichero("largo.wrl", texto).c_str()).c_str()), error));
    EXPECT_STREQ(error.c_str(), "VRML node too long");
  }
}

}  // namespace
