// Model elements drawn on a Mesa pbuffer through the OpenGL driver, against golden pictures committed
// beside the tests (QUORV_WRITE_GOLDEN=1 writes them anew), each also checked for what it must show.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/base/error_texto.h"
#include "engine/gl3d/idc_opengl.h"
#include "engine/gl3d/malla3d.h"
#include "engine/gl3d/matriz3.h"
#include "engine/gl3d/objeto3d.h"
#include "engine/gl3d/opengl_functions.h"
#include "engine/gl3d/scene3d.h"
#include "engine/facade/config_rtng.h"
#include "engine/graphics/idc.h"
#include "engine/graphics/idc_quorv_gps.h"
#include "engine/graphics/images/dib_ig.h"
#include "platform/file_system.h"
#include "tests/gl3d/mesa_fotos.h"
#include "tests/support/test_env.h"

namespace {

constexpr int kLado = 64;
// Rasterizers round edges and colours by a step or two of the 5-6-5 surface.
constexpr int kTolerancia = 8;

using gl3d_test::Foto;
using gl3d_test::RGB;

constexpr RGB kFondo = {40, 40, 80};

// The element read from its value and drawn seen through `vista` with the depth test on, in a
// perspective of 60 degrees, on the background colour; the picture, rows from the top.
Foto Dibuja(TElementoObj3D& e, char const* valor, TColorIG color, TMatriz4 const& vista, bool seleccionado) {
  Foto f{kLado, kLado, std::vector<uint8_t>(static_cast<size_t>(kLado) * kLado * 3, 0)};
  DString error;
  try {
    e.Lee(DString(valor), error);
  } catch (TErrorTexto const& x) {
    ADD_FAILURE() << x.Texto();
    return f;
  }
  EXPECT_TRUE(error.IsEmpty()) << error.c_str();
  e.color = color;
  IDC dc;
  auto* d = new IDCOpenGL;
  dc.driver = d;
  EXPECT_TRUE(d->SetDC(nullptr, TRectIG(0, 0, kLado, kLado), 1024, error, 3, "")) << error.c_str();
  if (OpenGLFunctions() == nullptr) return f;
  d->SetOrtho2D(false);
  d->BeginFrame();
  d->Clear(TColorIG(kFondo.r, kFondo.g, kFondo.b));
  d->SetDepthTest(true);
  d->Set3DState(true, 60.0, 0.5, 100.0);
  d->Begin3D(vista, TMatriz4(), false, true);
  e.Draw(dc, seleccionado, -1);
  f = gl3d_test::Toma(*d, kLado, kLado);
  dc.Cerrar();
  return f;
}

int ContraDorada(Foto const& f, char const* fichero) { return gl3d_test::ContraDorada(f, fichero, kTolerancia); }

bool EsFondo(RGB p) { return std::abs(p.r - kFondo.r) < 6 && std::abs(p.g - kFondo.g) < 6 && std::abs(p.b - kFondo.b) < 6; }

// What a picture shows of the element's colour c: the distinct red levels (in steps of 4) of the
// pixels of that hue (green and blue in c's proportion), the white pixels, and the pixels that are
// neither nor background.
struct Recuento {
  std::vector<int> niveles;
  int blancos = 0, otros = 0, del_color = 0;
};

Recuento Cuenta(Foto const& f, TColorIG c) {
  Recuento r;
  for (int y = 0; y < kLado; ++y)
    for (int x = 0; x < kLado; ++x) {
      RGB const p = f.En(x, y);
      if (EsFondo(p)) continue;
      if (p.r > 240 && p.g > 240 && p.b > 240) {
        ++r.blancos;
        continue;
      }
      // Shading multiplies the three channels alike.
      double const k = p.r / static_cast<double>(c.Red());
      if (p.r > 20 && std::abs(p.g - k * c.Green()) < 10 && std::abs(p.b - k * c.Blue()) < 10) {
        ++r.del_color;
        int const nivel = p.r / 4;
        bool visto = false;
        for (int n : r.niveles) visto = visto || n == nivel;
        if (!visto) r.niveles.push_back(nivel);
      } else {
        ++r.otros;
      }
    }
  return r;
}

using Objeto3DGLTest = gl3d_test::MesaTest;

// A BMP of ancho x alto in the temporary folder, red and green in its upper quarters, blue and white
// in its lower ones; the folder, empty when it could not be written.
std::string Cuartos_BMP(int ancho, int alto, char const* nombre) {
  TDibIG dib;
  if (!dib.Crea(ancho, -alto, 24)) return "";
  for (int y = 0; y < alto; ++y)
    for (int x = 0; x < ancho; ++x)
      dib.SetPixel(x, y, y < alto / 2 ? (x < ancho / 2 ? TColorIG(255, 0, 0) : TColorIG(0, 255, 0))
                                      : (x < ancho / 2 ? TColorIG(0, 0, 255) : TColorIG(255, 255, 255)), 0);
  std::string const carpeta = quorv_test::TempDir();
  DString error;
  EXPECT_TRUE(dib.SaveFile_BMP((carpeta + "/" + nombre).c_str(), error)) << error.c_str();
  return error.IsEmpty() ? carpeta : "";
}

// Model coordinates are z up: seen from 5 away, tilted back and turned so that three sides show.
TMatriz4 Vista(double inclinacion, double giro) {
  return TMatriz4::Translation(vector3D(0, 0, -5)) * TMatriz4::RotationAxisAngle(vector3D(1, 0, 0), inclinacion) *
         TMatriz4::RotationAxisAngle(vector3D(0, 0, 1), giro);
}

TEST_F(Objeto3DGLTest, SolidsAndMeshesShowTheirShadingInTheElementsColour) {
  TScene3D escena;
  struct Caso {
    char const* fichero;
    std::function<TElementoObj3D*()> hace;
    char const* valor;
    bool seleccionado;
    // Distinct shades of the colour at least, and white pixels (the normals of a selected mesh).
    size_t niveles;
    bool blancos;
  };
  Caso const casos[] = {
      // Three faces of a box, each flat: the x faces lit at 0.9, the top and the y faces about 0.75
      // (0.742 and 0.761, one step of the surface's red apart).
      {"model_box.png", [&escena] { return new TElementoPrisma3D(&escena); }, "[0,0,0]:[2,2,2]:x", false, 2, false},
      // A disk facing the eye half-way: one flat shade.
      {"model_disk.png", [&escena] { return new TElementoDisco(&escena); }, "[0,0,0]:[0,0,1]:1.8", false, 1, false},
      // Quads shaded one by one: many shades.
      {"model_ellipsoid.png", [&escena] { return new TElementoElipsoide3D(&escena); },
       "[0,0,0]:[1,0,0]:[0,1,0]:1.8:1.2:0.9", false, 6, false},
      // A vase turned about z, smooth-shaded per vertex.
      {"model_revolution.png", [&escena] { return new TElementoRevolution(&escena); },
       "[0,0,-1.4]|[0,0,1.4]|[0.9,0,-1.4]:[1.5,0,-0.3]:[0.7,0,1.4]", false, 8, false},
      // A selected extrusion: its normals as white lines.
      {"model_extrusion_selected.png", [&escena] { return new TElementoXtrusion(&escena); },
       "[0,0,0]|[-1.2,0,0]:[0,0.8,0]:[1.2,0,0]|[0,-0.5,-1.3]:1:[0,0.5,1.3]:0.6", true, 3, true},
  };
  TColorIG const color(200, 150, 60);
  for (Caso const& c : casos) {
    SCOPED_TRACE(c.fichero);
    std::unique_ptr<TElementoObj3D> e(c.hace());
    Foto const f = Dibuja(*e, c.valor, color, Vista(-1.0, 0.6), c.seleccionado);
    EXPECT_EQ(ContraDorada(f, c.fichero), 0);
    Recuento const r = Cuenta(f, color);
    EXPECT_GE(r.niveles.size(), c.niveles);
    EXPECT_GT(r.del_color, 300);
    EXPECT_EQ(r.blancos > 10, c.blancos);
    // Nothing of another hue; never brighter than 0.91 of the colour under the default light.
    EXPECT_LT(r.otros, c.blancos ? 200 : 40);
    for (int n : r.niveles) EXPECT_LE(n * 4, 200 * 91 / 100);
  }
}

// A ".3di" icon of a box, a cone, a textured quad and a revolution, loaded and drawn by the scene at a
// map position in the map view's perspective pass, as a moving object draws its icon.
TEST_F(Objeto3DGLTest, AModelIconIsDrawnAtItsPosition) {
  std::string const carpeta = Cuartos_BMP(32, 32, "icono.bmp");
  ASSERT_FALSE(carpeta.empty());
  DString error;
  std::string const modelo = carpeta + "/icono.3di";
  std::ofstream(modelo, std::ios::binary) << "COLOR=(200,150,60)\n"
                                             "PRISM=[-1.5,0,0.5]:[1,1,1]:x\n"
                                             "COLOR=(60,160,220)\n"
                                             "CONE=[1.5,0,0]:[1.5,0,1.8]:0.7:0\n"
                                             "REVOLUTION=[0,1.5,0]|[0,1.5,1]|[0.6,1.5,0]:[0.8,1.5,0.5]:[0.3,1.5,1]\n"
                                             "TEXTURET=icono.bmp\n"
                                             "QUAD=[-1,-1,0]:[1,-1,0]:[1,-1,1.5]:[-1,-1,1.5]\n";
  TScene3D escena;
  ASSERT_TRUE(escena.Lee(TStringNomFitx(plat::InternalName(modelo.c_str()).c_str()), error)) << error.c_str();
  ASSERT_EQ(escena.Count(), 4);
  Foto f;
  int const niebla = Use_3D_Fog_Setting().GetValor();
  Use_3D_Fog_Setting() = 0;
  {
    // The map view's perspective camera, tilted, looking at the icon's map position.
    IDC_QuorvGPS vista;
    vista.view_width = kLado;
    vista.view_height = kLado;
    auto* d = new IDCOpenGL;
    vista.driver = d;
    ASSERT_TRUE(d->SetDC(nullptr, TRectIG(0, 0, kLado, kLado), 1024, error, 3, "")) << error.c_str();
    vista.mode = 1;
    vista.tilt = 0.9f;
    vista.rotation = 0.4f;
    vista.anchor = TPointIG(kLado / 2, kLado / 2);
    vista.target = vector3D(0, 0, 0);
    vista.zoom_scale = 1.0f;
    vista.UpdateCameraDistance();
    vista.UpdateCamera3D();
    ASSERT_TRUE(vista.UpdateMatrices());
    d->BeginFrame();
    d->Clear(TColorIG(kFondo.r, kFondo.g, kFondo.b));
    ASSERT_TRUE(vista.Begin3D(0.0f));
    escena.Draw(vector3D(0, 0, 0), vista, 0.3f, 10.0f, 0.2f, 1.0f, 0.0f);
    vista.End3D();
    f = gl3d_test::Toma(*d, kLado, kLado);
    vista.Cerrar();
  }
  Use_3D_Fog_Setting() = niebla;
  EXPECT_EQ(ContraDorada(f, "model_icon.png"), 0);
  // The box's and the cone's colours and the texture's red, green and blue all show.
  int caja = Cuenta(f, TColorIG(200, 150, 60)).del_color, cono = Cuenta(f, TColorIG(60, 160, 220)).del_color;
  int rojo = 0, verde = 0, azul = 0;
  for (int y = 0; y < kLado; ++y)
    for (int x = 0; x < kLado; ++x) {
      RGB const p = f.En(x, y);
      rojo += p.r > 120 && p.g < 60 && p.b < 60;
      verde += p.g > 120 && p.r < 60 && p.b < 60;
      azul += p.b > 120 && p.r < 60 && p.g < 60;
    }
  EXPECT_GT(caja, 20);
  EXPECT_GT(cono, 20);
  EXPECT_GT(rojo, 5);
  EXPECT_GT(verde, 5);
  EXPECT_GT(azul, 5);
}

// A VRML square textured over its whole image, its texture coordinates 0 to 1 as the file gives them,
// seen face on: the image's four quarters each show in their own corner (the file's t runs up from
// the image's bottom row), not one texel stretched over the square.
TEST_F(Objeto3DGLTest, AVRMLFaceShowsItsWholeTexture) {
  std::string const carpeta = Cuartos_BMP(64, 32, "cuartos.bmp");
  ASSERT_FALSE(carpeta.empty());
  DString error;
  std::string const modelo = carpeta + "/cuartos.wrl";
  std::ofstream(modelo, std::ios::binary)
      << "#VRML V2.0 utf8\nShape {\n appearance Appearance {\n  texture ImageTexture { url \"cuartos.bmp\" }\n }\n"
         " geometry IndexedFaceSet {\n  coord Coordinate { point [ -1.6 -0.8 0, 1.6 -0.8 0, 1.6 0.8 0, -1.6 0.8 0 ] }\n"
         "  normal Normal { vector [ 0 0 1 ] }\n"
         "  texCoord TextureCoordinate { point [ 0 0, 1 0, 1 1, 0 1 ] }\n  coordIndex [ 0, 1, 2, 3, -1 ]\n }\n}\n";
  TScene3D escena;
  ASSERT_TRUE(escena.Lee(TStringNomFitx(plat::InternalName(modelo.c_str()).c_str()), error)) << error.c_str();
  ASSERT_EQ(escena.Count(), 3);
  Foto f;
  {
    IDC dc;
    auto* d = new IDCOpenGL;
    dc.driver = d;
    ASSERT_TRUE(d->SetDC(nullptr, TRectIG(0, 0, kLado, kLado), 1024, error, 3, "")) << error.c_str();
    ASSERT_NE(OpenGLFunctions(), nullptr);
    d->SetOrtho2D(false);
    d->BeginFrame();
    d->Clear(TColorIG(kFondo.r, kFondo.g, kFondo.b));
    d->SetDepthTest(true);
    d->Set3DState(true, 60.0, 0.5, 100.0);
    // The push-turn makes the file's y the model's z; tilted back a quarter turn, the file's x runs
    // right and its y up on the screen, and the face looks at the eye.
    d->Begin3D(Vista(-M_PI / 2, 0), TMatriz4(), false, true);
    escena.DrawElements(dc);
    f = gl3d_test::Toma(*d, kLado, kLado);
    dc.Cerrar();
  }
  EXPECT_EQ(ContraDorada(f, "model_vrml_texture.png"), 0);
  // Each quarter's colour, counted in its corner of the square (rows from the top).
  struct Cuarto {
    char const* nombre;
    int x0, y0;
    int r, g, b;
  };
  Cuarto const cuartos[] = {{"red, top left", 16, 24, 1, 0, 0},
                            {"green, top right", 36, 24, 0, 1, 0},
                            {"blue, bottom left", 16, 34, 0, 0, 1},
                            {"white, bottom right", 36, 34, 1, 1, 1}};
  for (Cuarto const& c : cuartos) {
    SCOPED_TRACE(c.nombre);
    int iguales = 0;
    for (int y = c.y0; y < c.y0 + 6; ++y)
      for (int x = c.x0; x < c.x0 + 12; ++x) {
        RGB const p = f.En(x, y);
        bool const alto[3] = {p.r > 120, p.g > 120, p.b > 120};
        bool const bajo[3] = {p.r < 60, p.g < 60, p.b < 60};
        int const quiere[3] = {c.r, c.g, c.b};
        bool ok = true;
        for (int k = 0; k < 3; ++k) ok = ok && (quiere[k] != 0 ? alto[k] : bajo[k]);
        iguales += ok;
      }
    EXPECT_GT(iguales, 6 * 12 * 3 / 4);
  }
}

}  // namespace
