// The OpenGL driver's polygon fill over any 16-bit polygon (self-intersecting, repeated corners, spans
// of the whole range), drawn through a table of recording functions: every fill ends, and every
// triangle it draws is made of the input's own vertices with their own texture coordinates.

#include <GLES/gl.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "engine/gl3d/idc_opengl.h"
#include "engine/gl3d/opengl_functions.h"

namespace {

// Enough for every shape of corner; the cost of a fill grows with the cube of its corners at worst.
constexpr int kMaxCorners = 300;

std::vector<int16_t> g_v;
std::vector<int16_t> g_t;
int16_t const* g_puntero = nullptr;
int16_t const* g_texturas = nullptr;
bool g_con_texturas = false;

void Falla(char const* que) {
  std::fprintf(stderr, "fill_polygon_short: %s\n", que);
  std::abort();
}

void Dibuja(GLenum mode, GLint primero, GLsizei n) {
  if (mode != GL_TRIANGLE_FAN || primero != 0 || n < 3) Falla("not a fan");
  int const corners = static_cast<int>(g_v.size() / 3);
  if (n > corners) Falla("more vertices than the polygon has");
  for (int k = 0; k < n; ++k) {
    int indice = -1;
    for (int i = 0; i < corners && indice < 0; ++i) {
      bool igual = std::memcmp(&g_puntero[3 * k], &g_v[3 * static_cast<size_t>(i)], 3 * sizeof(int16_t)) == 0;
      if (igual && g_con_texturas)
        igual = std::memcmp(&g_texturas[2 * k], &g_t[2 * static_cast<size_t>(i)], 2 * sizeof(int16_t)) == 0;
      if (igual) indice = i;
    }
    if (indice < 0) Falla("a vertex that is not one of the polygon's, or with another's coordinates");
  }
}

TOpenGLFunctions Grabadora() {
  TOpenGLFunctions t;
  t.glViewport = +[](GLint, GLint, GLsizei, GLsizei) {};
  t.glEnableClientState = +[](GLenum) {};
  t.glDisableClientState = +[](GLenum) {};
  t.glColorPointer = +[](GLint, GLenum, GLsizei, void const*) {};
  t.glVertexPointer = +[](GLint c, GLenum tipo, GLsizei paso, void const* p) {
    if (c != 3 || tipo != GL_SHORT || paso != 0) Falla("vertex array not of packed 16-bit triples");
    g_puntero = static_cast<int16_t const*>(p);
  };
  t.glTexCoordPointer = +[](GLint c, GLenum tipo, GLsizei paso, void const* p) {
    if (c != 2 || tipo != GL_SHORT || paso != 0) Falla("texture coordinates not of packed 16-bit pairs");
    g_texturas = static_cast<int16_t const*>(p);
  };
  t.glDrawArrays = &Dibuja;
  return t;
}

}  // namespace

// First byte: bit 0 with texture coordinates. Then per corner x, y, z and, with coordinates, s, t.
extern "C" int LLVMFuzzerTestOneInput(uint8_t const* datos, size_t n) {
  if (n < 1) return 0;
  g_con_texturas = (datos[0] & 1) != 0;
  size_t const por_esquina = (g_con_texturas ? 5 : 3) * sizeof(int16_t);
  size_t esquinas = (n - 1) / por_esquina;
  if (esquinas > kMaxCorners) esquinas = kMaxCorners;
  g_v.assign(3 * esquinas, 0);
  g_t.assign(2 * esquinas, 0);
  uint8_t const* p = datos + 1;
  for (size_t i = 0; i < esquinas; ++i) {
    std::memcpy(&g_v[3 * i], p, 3 * sizeof(int16_t));
    p += 3 * sizeof(int16_t);
    if (g_con_texturas) {
      std::memcpy(&g_t[2 * i], p, 2 * sizeof(int16_t));
      p += 2 * sizeof(int16_t);
    }
  }
  static TOpenGLFunctions tabla = Grabadora();
  static IDCOpenGL driver(&tabla);
  driver.SetViewport(64, 64);
  driver.FillPolygonShort(g_v.data(), static_cast<int>(esquinas), g_con_texturas ? g_t.data() : nullptr,
                          g_con_texturas ? IDCDriver::kTypeShort : 0);
  return 0;
}
