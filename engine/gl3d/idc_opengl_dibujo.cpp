#include <GLES/gl.h>

#include <cstdint>
#include <memory>
#include <new>

#include "engine/base/registra.h"
#include "engine/gl3d/idc_opengl.h"
#include "engine/gl3d/opengl_functions.h"

namespace {

// A coordinate as a 16-bit vertex component, held to the range instead of wrapping.
GLshort Corto(double v) {
  if (!(v > -32768.0)) return v != v ? 0 : -32768;
  if (v > 32767.0) return 32767;
  return static_cast<GLshort>(v);
}

}  // namespace

void IDCOpenGL::LogOversize(char const* operacion) {
  if (oversize_logged_) return;
  oversize_logged_ = true;
  if (TRegistra* log = TRegistra::Comun(); log != nullptr) {
    DString linea("IDCOpenGL: too many vertices for ");
    linea += operacion;
    linea += ", nothing drawn\r\n";
    log->Log(linea.c_str());
  }
}

void IDCOpenGL::DrawPoint(vector3D const& p, TColorIG const& c) {
  if (tabla_ == nullptr || viewport_.right < 1 || viewport_.bottom < 1) return;
  TOpenGLFunctions& gl = *tabla_;
  GLshort const v[3] = {Corto(p.x), Corto(p.y), 0};
  GLubyte const rgba[4] = {static_cast<GLubyte>(c.Red()), static_cast<GLubyte>(c.Green()),
                           static_cast<GLubyte>(c.Blue()), static_cast<GLubyte>(c.color >> 24)};
  gl.glEnableClientState(GL_VERTEX_ARRAY);
  gl.glVertexPointer(3, GL_SHORT, 0, v);
  gl.glEnableClientState(GL_COLOR_ARRAY);
  gl.glColorPointer(4, GL_UNSIGNED_BYTE, 0, rgba);
  gl.glDrawArrays(GL_POINTS, 0, 1);
  gl.glDisableClientState(GL_COLOR_ARRAY);
}

void IDCOpenGL::DrawPointAlpha(vector3D const& p, TColorIG const& c, int alpha) {
  if (tabla_ == nullptr) return;
  TColorIG con_alfa = c;
  con_alfa.color = (c.color & 0x00FFFFFFu) | (static_cast<uint32_t>(alpha & 0xFF) << 24);
  tabla_->glEnable(GL_BLEND);
  DrawPoint(p, con_alfa);
  tabla_->glDisable(GL_BLEND);
  blend_on_ = false;
}

void IDCOpenGL::DrawLine3D(vector3D const& a, vector3D const& b) {
  if (tabla_ == nullptr || viewport_.right < 1 || viewport_.bottom < 1) return;
  TOpenGLFunctions& gl = *tabla_;
  GLfloat const v[6] = {static_cast<GLfloat>(a.x), static_cast<GLfloat>(a.y), static_cast<GLfloat>(a.z),
                        static_cast<GLfloat>(b.x), static_cast<GLfloat>(b.y), static_cast<GLfloat>(b.z)};
  gl.glEnableClientState(GL_VERTEX_ARRAY);
  gl.glVertexPointer(3, GL_FLOAT, 0, v);
  gl.glDrawArrays(GL_LINES, 0, 2);
}

namespace {

// The points as 3n floats in a buffer made for the call; null when it cannot be made.
std::unique_ptr<GLfloat[]> Flotantes(vector3D const* pts, int n) {
  std::unique_ptr<GLfloat[]> v(new (std::nothrow) GLfloat[static_cast<size_t>(n) * 3]);
  if (!v) return v;
  for (int i = 0; i < n; ++i) {
    v[3 * i] = static_cast<GLfloat>(pts[i].x);
    v[3 * i + 1] = static_cast<GLfloat>(pts[i].y);
    v[3 * i + 2] = static_cast<GLfloat>(pts[i].z);
  }
  return v;
}

}  // namespace

void IDCOpenGL::DrawPolyline3D(vector3D const* pts, int n) {
  if (tabla_ == nullptr || pts == nullptr || n < 2 || viewport_.right < 1 || viewport_.bottom < 1) return;
  if (n > kMaxVertices) {
    LogOversize("DrawPolyline3D");
    return;
  }
  std::unique_ptr<GLfloat[]> const v = Flotantes(pts, n);
  if (!v) return;
  TOpenGLFunctions& gl = *tabla_;
  gl.glEnableClientState(GL_VERTEX_ARRAY);
  gl.glVertexPointer(3, GL_FLOAT, 0, v.get());
  gl.glDrawArrays(GL_LINE_STRIP, 0, n);
}

void IDCOpenGL::DrawPolygon3D(vector3D const* pts, int n, int) {
  if (tabla_ == nullptr || pts == nullptr || n < 3 || viewport_.right < 1 || viewport_.bottom < 1) return;
  if (n > kMaxVertices) {
    LogOversize("DrawPolygon3D");
    return;
  }
  std::unique_ptr<GLfloat[]> const v = Flotantes(pts, n);
  if (!v) return;
  TOpenGLFunctions& gl = *tabla_;
  gl.glEnableClientState(GL_VERTEX_ARRAY);
  gl.glVertexPointer(3, GL_FLOAT, 0, v.get());
  gl.glDrawArrays(GL_TRIANGLE_FAN, 0, n);
}
