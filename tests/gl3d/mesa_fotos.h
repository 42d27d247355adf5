#pragma once

// What the 3D tests share: the headless Mesa fixture, a pbuffer canvas in the pixel projection, the
// picture read back from it rows from the top, the comparison with a golden PNG committed beside the
// tests (QUORV_WRITE_GOLDEN=1 writes it anew), and a model element read from its value.

#include <gtest/gtest.h>
#include <png.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "engine/base/dstring.h"
#include "engine/base/error_texto.h"
#include "engine/gl3d/idc_opengl.h"
#include "engine/gl3d/matriz3.h"
#include "engine/gl3d/objeto3d.h"
#include "engine/gl3d/opengl_functions.h"

#ifdef __SANITIZE_ADDRESS__
#include <sanitizer/lsan_interface.h>
#endif

namespace gl3d_test {

// Mesa keeps allocations of its contexts past eglTerminate; they are Mesa's, so the leak check pauses
// while a test makes contexts. Every test runs headless on Mesa's surfaceless platform.
class MesaTest : public ::testing::Test {
 protected:
  MesaTest() {
    setenv("EGL_PLATFORM", "surfaceless", 1);
#ifdef __SANITIZE_ADDRESS__
    __lsan_disable();
#endif
  }
  ~MesaTest() override {
#ifdef __SANITIZE_ADDRESS__
    __lsan_enable();
#endif
  }
};

struct RGB {
  int r, g, b;
};

inline bool Encendido(RGB const& p) { return p.r + p.g + p.b > 0; }

// A picture of w x h, three bytes a pixel, rows from the top.
struct Foto {
  int w = 0, h = 0;
  std::vector<uint8_t> rgb;
  RGB En(int x, int y) const {
    uint8_t const* p = &rgb[(static_cast<size_t>(y) * w + x) * 3];
    return {p[0], p[1], p[2]};
  }
};

// The driver's frame finished and read back (GL's rows run from the bottom).
inline Foto Toma(IDCOpenGL& d, int w, int h) {
  d.Finish();
  std::vector<uint8_t> rgba(static_cast<size_t>(w) * h * 4);
  OpenGLFunctions()->glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
  Foto f;
  f.w = w;
  f.h = h;
  f.rgb.resize(static_cast<size_t>(w) * h * 3);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      for (int c = 0; c < 3; ++c)
        f.rgb[(static_cast<size_t>(y) * w + x) * 3 + c] = rgba[(static_cast<size_t>(h - 1 - y) * w + x) * 4 + c];
  return f;
}

// A pbuffer driver in the 2D pixel projection the drawing context sets up, cleared black.
struct Lienzo {
  Lienzo(int ancho, int alto) : w(ancho), h(alto) {
    ok = d.SetDC(nullptr, TRectIG(0, 0, w, h), 1024, error, 3, "");
    if (!ok) return;
    d.SetDepthTest(false);
    d.SetOrtho2D(false);
    d.BeginFrame();
    d.Clear(TColorIG(0, 0, 0));
  }
  // A perspective pass seen through `vista`, with the depth test on.
  void Pasada3D(TMatriz4 const& vista) {
    d.SetDepthTest(true);
    d.Set3DState(true, 60.0, 0.5, 100.0);
    d.Begin3D(vista, TMatriz4(), false, true);
  }
  Foto Toma() { return gl3d_test::Toma(d, w, h); }
  // The picture, rows from the top.
  std::vector<RGB> Lee() {
    Foto const f = Toma();
    std::vector<RGB> px;
    px.reserve(static_cast<size_t>(w) * h);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) px.push_back(f.En(x, y));
    return px;
  }
  std::vector<bool> Encendidos() {
    std::vector<bool> on;
    for (RGB const& p : Lee()) on.push_back(Encendido(p));
    return on;
  }
  int w, h;
  IDCOpenGL d;
  DString error;
  bool ok = false;
};

// The channels off the golden file by more than the tolerance (-1 when the sizes differ).
inline int ContraDorada(Foto const& f, char const* fichero, int tolerancia) {
  std::string const ruta = std::string(QUORV_FIXTURES_DIR) + "/gl3d/" + fichero;
  png_image p;
  std::memset(&p, 0, sizeof p);
  p.version = PNG_IMAGE_VERSION;
  if (std::getenv("QUORV_WRITE_GOLDEN") != nullptr) {
    p.width = static_cast<png_uint_32>(f.w);
    p.height = static_cast<png_uint_32>(f.h);
    p.format = PNG_FORMAT_RGB;
    EXPECT_NE(png_image_write_to_file(&p, ruta.c_str(), 0, f.rgb.data(), 0, nullptr), 0) << p.message;
    return 0;
  }
  EXPECT_NE(png_image_begin_read_from_file(&p, ruta.c_str()), 0) << ruta;
  p.format = PNG_FORMAT_RGB;
  if (PNG_IMAGE_SIZE(p) != f.rgb.size()) return -1;
  std::vector<uint8_t> esperado(f.rgb.size());
  EXPECT_NE(png_image_finish_read(&p, nullptr, esperado.data(), 0, nullptr), 0) << p.message;
  int fuera = 0;
  for (size_t i = 0; i < f.rgb.size(); ++i) fuera += std::abs(int(f.rgb[i]) - int(esperado[i])) > tolerancia;
  return fuera;
}

// The element read from its value: "" when it reads, else its problem, the message it raises after
// `al_lanzar`.
inline std::string Lee(TElementoObj3D& e, char const* valor, char const* al_lanzar = "") {
  DString error;
  try {
    e.Lee(DString(valor), error);
  } catch (TErrorTexto const& x) {
    return std::string(al_lanzar) + x.Texto();
  }
  return error.c_str() != nullptr ? error.c_str() : "";
}

inline void Cerca(vector3D const& a, vector3D const& b) {
  EXPECT_NEAR(a.x, b.x, 1e-9);
  EXPECT_NEAR(a.y, b.y, 1e-9);
  EXPECT_NEAR(a.z, b.z, 1e-9);
}

}  // namespace gl3d_test
