/*
 * Draws points, lines, polygons, vertex arrays and simple solids through the GL function table in
 * tabla_. GL gets pointers to client memory and reads them during the draw call, so temporary
 * buffers need to live only that long. Which arrays are enabled is shared state, and some draws
 * leave theirs on. SetArrays must come before DrawCurrentArrays, and again after another draw has
 * set its own vertex pointer. FillPolygonShort cuts outlines into triangles, while the sphere and
 * cone are made of DrawPolygon3D quads under a pushed modelview matrix.
 */
#include <GLES/gl.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <new>

#include "engine/base/registra.h"
#include "engine/gl3d/idc_opengl.h"
#include "engine/gl3d/opengl_functions.h"

namespace {

// A coordinate as a 16-bit vertex component, held to the range instead of wrapping.
GLshort Corto(double v) {
  // NaN fails the comparison and lands here too, where v != v sends it to 0; casting it would be
  // undefined.
  if (!(v > -32768.0)) return v != v ? 0 : -32768;
  if (v > 32767.0) return 32767;
  return static_cast<GLshort>(v);
}

}  // namespace

// Reports just the first oversize draw, whichever method asks. The flag goes up before the log is
// looked up, so a first call made while there is no log uses up the message.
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

// Draws at z 0, with the colour's top byte as alpha. The vertex array stays enabled on a local
// that is gone after the return, so a later draw has to set its own pointer.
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
  // Left on, the colour array would make the next uncoloured draw read the dead local.
  gl.glDisableClientState(GL_COLOR_ARRAY);
}

void IDCOpenGL::DrawPointAlpha(vector3D const& p, TColorIG const& c, int alpha) {
  if (tabla_ == nullptr) return;
  TColorIG con_alfa = c;
  // Only the low 8 bits of alpha count: 128 turns 0xFF102030 into 0x80102030, and 256 gives alpha
  // 0.
  con_alfa.color = (c.color & 0x00FFFFFFu) | (static_cast<uint32_t>(alpha & 0xFF) << 24);
  tabla_->glEnable(GL_BLEND);
  DrawPoint(p, con_alfa);
  tabla_->glDisable(GL_BLEND);
  blend_on_ = false;
}

// Sets no colour, so the segment takes GL's current one unless a colour array is still enabled.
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
  // n is widened before the multiplication so that 3 * n cannot overflow int, and nothrow turns a
  // failed allocation into the null the callers test.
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

// Fills with a fan around pts[0]: five points give triangles 0-1-2, 0-2-3 and 0-3-4. This fits a
// convex outline; an inward corner can make triangles spill outside it, a case FillPolygonShort
// handles for 16-bit points.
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

// ---- Arrays ----

namespace {

// glColorPointer with stride 0 reads colour i at byte 4 * i, so a larger type would shift the
// colours after the first.
static_assert(sizeof(TColorIG) == 4, "colour words are handed to GL as 4 bytes red, green, blue, alpha");

// The fewest vertices a primitive mode draws anything with; 0 for a mode GL does not have.
int MinimoPrimitiva(int mode) {
  switch (mode) {
    case GL_POINTS:
      return 1;
    case GL_LINES:
    case GL_LINE_LOOP:
    case GL_LINE_STRIP:
      return 2;
    case GL_TRIANGLES:
    case GL_TRIANGLE_STRIP:
    case GL_TRIANGLE_FAN:
      return 3;
    default:
      return 0;
  }
}

bool Dibuja(void const* xyz, int n, int mode) {
  int const minimo = MinimoPrimitiva(mode);
  return xyz != nullptr && minimo > 0 && n >= minimo;
}

bool TipoVertice(int tipo) { return tipo == GL_SHORT || tipo == GL_FLOAT; }

}  // namespace

// Splits the quad along the diagonal 0-2, so the four vertices must follow the outline. Texture
// and colour arrays stay as the caller left them and apply to the quad if enabled.
void IDCOpenGL::DrawQuadShort(int16_t const* xyz) {
  if (!Drawable() || xyz == nullptr) return;
  static GLubyte const kIndices[6] = {0, 1, 2, 0, 2, 3};
  TOpenGLFunctions& gl = *tabla_;
  gl.glEnableClientState(GL_VERTEX_ARRAY);
  gl.glVertexPointer(3, GL_SHORT, 0, xyz);
  gl.glDrawElements(GL_TRIANGLES, 6, GL_UNSIGNED_BYTE, kIndices);
}

// Null colours leave the colour array as it was, and texture coordinates are untouched, so a plain
// drawing needs both disabled beforehand.
void IDCOpenGL::DrawShortArray(int16_t const* xyz, TColorIG const* colours, int n, int mode) {
  if (!Drawable() || !Dibuja(xyz, n, mode)) return;
  TOpenGLFunctions& gl = *tabla_;
  gl.glEnableClientState(GL_VERTEX_ARRAY);
  gl.glVertexPointer(3, GL_SHORT, 0, xyz);
  // A coloured strip (a track's) carries its colours for this call only.
  if (colours != nullptr) {
    gl.glEnableClientState(GL_COLOR_ARRAY);
    gl.glColorPointer(4, GL_UNSIGNED_BYTE, 0, colours);
  }
  gl.glDrawArrays(static_cast<GLenum>(mode), 0, n);
  if (colours != nullptr) gl.glDisableClientState(GL_COLOR_ARRAY);
}

void IDCOpenGL::DrawFloatArray(float const* xyz, int n, int mode) {
  if (!Drawable() || !Dibuja(xyz, n, mode)) return;
  TOpenGLFunctions& gl = *tabla_;
  // An array left on by DrawTexturedArrays would make GL read texture coordinates for these
  // vertices from an old pointer.
  gl.glDisableClientState(GL_TEXTURE_COORD_ARRAY);
  gl.glEnableClientState(GL_VERTEX_ARRAY);
  gl.glVertexPointer(3, GL_FLOAT, 0, xyz);
  gl.glDrawArrays(static_cast<GLenum>(mode), 0, n);
}

void IDCOpenGL::DrawArrays(void const* xyz, int tipo, TColorIG const* colores, int n, int mode) {
  if (!Drawable() || !Dibuja(xyz, n, mode) || !TipoVertice(tipo)) return;
  TOpenGLFunctions& gl = *tabla_;
  gl.glDisableClientState(GL_TEXTURE_COORD_ARRAY);
  gl.glEnableClientState(GL_VERTEX_ARRAY);
  gl.glVertexPointer(3, static_cast<GLenum>(tipo), 0, xyz);
  if (colores != nullptr) {
    gl.glEnableClientState(GL_COLOR_ARRAY);
    gl.glColorPointer(4, GL_UNSIGNED_BYTE, 0, colores);
  } else {
    gl.glDisableClientState(GL_COLOR_ARRAY);
  }
  gl.glDrawArrays(static_cast<GLenum>(mode), 0, n);
  if (colores != nullptr) gl.glDisableClientState(GL_COLOR_ARRAY);
}

// Sets up arrays for several DrawCurrentArrays calls. GL stores the addresses and not the data, so
// the caller's buffers must stay alive and in place until the last of them.
void IDCOpenGL::SetArrays(void const* xyz, int tipo, void const* texturas, int tipo_texturas, TColorIG const* colores) {
  // Cleared first, so that an early return leaves DrawCurrentArrays refusing to draw instead of
  // using half-set arrays.
  arrays_set_ = false;
  if (tabla_ == nullptr) return;
  TOpenGLFunctions& gl = *tabla_;
  if (colores != nullptr) {
    gl.glEnableClientState(GL_COLOR_ARRAY);
    gl.glColorPointer(4, GL_UNSIGNED_BYTE, 0, colores);
  } else {
    gl.glDisableClientState(GL_COLOR_ARRAY);
  }
  if (texturas != nullptr && TipoVertice(tipo_texturas)) {
    gl.glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    gl.glTexCoordPointer(2, static_cast<GLenum>(tipo_texturas), 0, texturas);
  } else {
    gl.glDisableClientState(GL_TEXTURE_COORD_ARRAY);
  }
  // Without vertices there is nothing DrawCurrentArrays could draw safely.
  if (xyz == nullptr || !TipoVertice(tipo)) return;
  gl.glEnableClientState(GL_VERTEX_ARRAY);
  gl.glVertexPointer(3, static_cast<GLenum>(tipo), 0, xyz);
  arrays_set_ = true;
}

// n must not exceed the vertices given to SetArrays: it is checked only against the mode's
// minimum, as their count is not kept.
void IDCOpenGL::DrawCurrentArrays(int n, int mode) {
  if (!Drawable() || !arrays_set_) return;
  int const minimo = MinimoPrimitiva(mode);
  if (minimo == 0 || n < minimo) return;
  tabla_->glDrawArrays(static_cast<GLenum>(mode), 0, n);
}

// Leaves the texture array enabled; DisableTexCoordArray turns it off.
void IDCOpenGL::DrawTexturedArrays(void const* xyz, int tipo_vertices, void const* texturas, int tipo_texturas, int n,
                                   int mode) {
  if (!Drawable() || !Dibuja(xyz, n, mode) || texturas == nullptr || !TipoVertice(tipo_vertices) ||
      !TipoVertice(tipo_texturas))
    return;
  TOpenGLFunctions& gl = *tabla_;
  gl.glEnableClientState(GL_VERTEX_ARRAY);
  gl.glVertexPointer(3, static_cast<GLenum>(tipo_vertices), 0, xyz);
  gl.glEnableClientState(GL_TEXTURE_COORD_ARRAY);
  gl.glTexCoordPointer(2, static_cast<GLenum>(tipo_texturas), 0, texturas);
  gl.glDrawArrays(static_cast<GLenum>(mode), 0, n);
}

void IDCOpenGL::DrawVertexColorArrays(int16_t const* xyz, int16_t const* texturas, TColorIG const* colores, int n,
                                      int mode) {
  // Tested before SetArrays, so a strip with too few vertices leaves the previous arrays in place.
  if (!Drawable() || !Dibuja(xyz, n, mode)) return;
  // The arrays stay set for the next strips of a mesh; its painter disables them when done.
  SetArrays(xyz, GL_SHORT, texturas, GL_SHORT, colores);
  DrawCurrentArrays(n, mode);
}

// Needed after a SetArrays with colours, since DrawLine3D, for one, does not switch the array off
// itself.
void IDCOpenGL::DisableColorArray() {
  if (tabla_ != nullptr) tabla_->glDisableClientState(GL_COLOR_ARRAY);
}

void IDCOpenGL::DisableTexCoordArray() {
  if (tabla_ != nullptr) tabla_->glDisableClientState(GL_TEXTURE_COORD_ARRAY);
}

// ---- Polygon fill ----

namespace {

// x and y of vertex i.
struct P2 {
  int64_t x, y;
};

P2 Vertice(int16_t const* xyz, int i) { return {xyz[3 * i], xyz[3 * i + 1]}; }
P2 Resta(P2 a, P2 b) { return {a.x - b.x, a.y - b.y}; }
// In 64 bits: differences of 16-bit coordinates reach 65535, and their products overflow 32 bits
// beyond spans of about 46 000.
int64_t Cruz(P2 p, P2 q) { return p.x * q.y - p.y * q.x; }

// The vertex after i that is still in the polygon: the remaining ones are kept as a ring of links, so
// removing the ear tip b after its anchor a is siguiente[a] = siguiente[b]. -1 for none.
int NextUnusedVertex(int const* siguiente, int i) { return i < 0 ? -1 : siguiente[i]; }

// For a triangle whose corners turn with Cruz <= 0, a point inside or on an edge gives no positive
// product. With a (0,0), b (0,10), c (10,0), the point (2,2) gives -20, -60, -20 and is inside;
// (8,8) gives 60 on the second edge and is out.
bool PointInTriangleShort(P2 a, P2 b, P2 c, P2 d) {
  return Cruz(Resta(b, a), Resta(d, b)) <= 0 && Cruz(Resta(c, b), Resta(d, c)) <= 0 &&
         Cruz(Resta(a, c), Resta(d, a)) <= 0;
}

}  // namespace

// Copies the three corners and their texture coordinates next to each other, because a fan reads
// consecutive vertices and a, b, c need not be.
void IDCOpenGL::FillTriangle(int16_t const* xyz, void const* texturas, int tipo, int a, int b, int c) {
  int const v[3] = {a, b, c};
  GLshort tri[9];
  for (int k = 0; k < 3; ++k)
    for (int j = 0; j < 3; ++j) tri[3 * k + j] = xyz[3 * v[k] + j];
  if (texturas == nullptr) {
    DrawShortArray(tri, nullptr, 3, GL_TRIANGLE_FAN);
  } else if (tipo == GL_FLOAT) {
    GLfloat const* t = static_cast<GLfloat const*>(texturas);
    GLfloat const st[6] = {t[2 * a], t[2 * a + 1], t[2 * b], t[2 * b + 1], t[2 * c], t[2 * c + 1]};
    DrawTexturedArrays(tri, GL_SHORT, st, GL_FLOAT, 3, GL_TRIANGLE_FAN);
  } else {
    GLshort const* t = static_cast<GLshort const*>(texturas);
    GLshort const st[6] = {t[2 * a], t[2 * a + 1], t[2 * b], t[2 * b + 1], t[2 * c], t[2 * c + 1]};
    DrawTexturedArrays(tri, GL_SHORT, st, GL_SHORT, 3, GL_TRIANGLE_FAN);
  }
}

// Fills an outline that may have inward corners and returns true when a corner test found one;
// refused input and triangles give false. Outward corners are those with Cruz <= 0, so the
// vertices must run clockwise with y up.
bool IDCOpenGL::FillPolygonShort(int16_t const* xyz, int n, void const* texturas, int tipo) {
  if (!Drawable() || xyz == nullptr || n < 3) return false;
  if (n > kMaxVertices) {
    LogOversize("FillPolygonShort");
    return false;
  }
  int const tipo_texturas = tipo == GL_FLOAT ? GL_FLOAT : GL_SHORT;
  auto abanico = [&](int cuantos) {
    if (texturas != nullptr)
      DrawTexturedArrays(xyz, GL_SHORT, texturas, tipo_texturas, cuantos, GL_TRIANGLE_FAN);
    else
      DrawShortArray(xyz, nullptr, cuantos, GL_TRIANGLE_FAN);
  };
  if (n == 3) {
    abanico(3);
    return false;
  }
  if (n == 4) {
    // The corner at p0 is not tested. If it is the inward one, the fan from 0 still fits, because
    // its cut along 0-2 starts there.
    P2 const p0 = Vertice(xyz, 0), p1 = Vertice(xyz, 1), p2 = Vertice(xyz, 2), p3 = Vertice(xyz, 3);
    bool const c1 = Cruz(Resta(p1, p0), Resta(p2, p1)) <= 0;
    bool const c2 = Cruz(Resta(p2, p1), Resta(p3, p2)) <= 0;
    bool const c3 = Cruz(Resta(p3, p2), Resta(p0, p3)) <= 0;
    if (c1 && c2 && c3) {
      abanico(4);
      return false;
    }
    // Only p2 turns inward, so the cut must run 0-2. For (0,0), (0,10), (2,2), (10,0) the products
    // are -20, 60, -20, which leads here; with p1 or p3 inward the cut runs 1-3.
    if (c1 && c3) {
      FillTriangle(xyz, texturas, tipo_texturas, 0, 2, 3);
      FillTriangle(xyz, texturas, tipo_texturas, 0, 1, 2);
    } else {
      FillTriangle(xyz, texturas, tipo_texturas, 0, 1, 3);
      FillTriangle(xyz, texturas, tipo_texturas, 1, 2, 3);
    }
    return true;
  }

  std::unique_ptr<int[]> const siguiente(new (std::nothrow) int[static_cast<size_t>(n)]);
  if (!siguiente) return false;
  for (int i = 0; i < n; ++i) siguiente[i] = i + 1 < n ? i + 1 : 0;
  int quedan = n;
  bool concavo = false;
  int a = 0;
  // Runs since the last ear: a whole round of them without one leaves nothing an anchor could cut.
  int sin_oreja = 0;
  // Each anchor a cuts ears a-b-c for as long as it can, then the next vertex takes over. A convex
  // pentagon is finished from anchor 0: 0-1-2, 0-2-3, then 0-3-4 as the last three.
  while (quedan >= 3 && sin_oreja < quedan) {
    bool corto = false;
    int b = NextUnusedVertex(siguiente.get(), a);
    while (b >= 0) {
      int const c = NextUnusedVertex(siguiente.get(), b);
      if (quedan == 3) {
        FillTriangle(xyz, texturas, tipo_texturas, a, b, c);
        return concavo;
      }
      P2 const pa = Vertice(xyz, a), pb = Vertice(xyz, b), pc = Vertice(xyz, c);
      // Only a positive turn stops the anchor here; three points in line give 0 and can still be
      // cut off as a flat triangle.
      if (Cruz(Resta(pb, pa), Resta(pc, pb)) > 0) {
        concavo = true;
        break;
      }
      bool dentro = false;
      // Starting after c and stopping at a visits each remaining vertex other than the ear's own
      // three.
      for (int d = NextUnusedVertex(siguiente.get(), c); d != a && !dentro; d = NextUnusedVertex(siguiente.get(), d))
        dentro = PointInTriangleShort(pa, pb, pc, Vertice(xyz, d));
      if (dentro) break;
      FillTriangle(xyz, texturas, tipo_texturas, a, b, c);
      siguiente[a] = c;
      --quedan;
      corto = true;
      b = c;
    }
    sin_oreja = corto ? 0 : sin_oreja + 1;
    a = NextUnusedVertex(siguiente.get(), a);
  }
  // Reached when a full round found no ear; the triangles cut so far stay drawn.
  return concavo;
}

// ---- Solids ----

vector3D IDCOpenGL::SphericalPoint(double elevacion, double azimut, double radio) {
  // Angles are in radians: elevation from the xy plane, azimuth from x towards y. An elevation of
  // 0 and an azimuth of pi/2 give (0, radio, 0), up to rounding.
  return vector3D(radio * std::cos(elevacion) * std::cos(azimut), radio * std::cos(elevacion) * std::sin(azimut),
                  radio * std::sin(elevacion));
}

// Covers the sphere with 2 * segmentos bands of 4 * segmentos quads: 4 gives steps of 22.5 degrees
// and 8 * 16 = 128 quads, each a separate draw in the current colour.
void IDCOpenGL::DrawSphere(vector3D const& centro, double radio, TColorIG const& /*color*/, int /*modo*/,
                           int segmentos) {
  if (!Drawable() || segmentos <= 0) return;
  TOpenGLFunctions& gl = *tabla_;
  gl.glMatrixMode(GL_MODELVIEW);
  gl.glPushMatrix();
  gl.glTranslatef(static_cast<GLfloat>(centro.x), static_cast<GLfloat>(centro.y), static_cast<GLfloat>(centro.z));
  double const paso = (M_PI / 2) / segmentos;
  // Bands and quads are counted, not compared with the poles in floating point, so the last band and
  // the last slice before pi are always there and the sphere is closed.
  for (int banda = 0; banda < 2 * segmentos; ++banda) {
    // The top edge of a band uses the same expression as the bottom edge of the next, so both get
    // identical values and no gap opens.
    double const e = -M_PI / 2 + banda * paso, e1 = -M_PI / 2 + (banda + 1) * paso;
    for (int q = 0; q < 4 * segmentos; ++q) {
      double const a = -M_PI + q * paso, a1 = -M_PI + (q + 1) * paso;
      vector3D const quad[4] = {SphericalPoint(e, a, radio), SphericalPoint(e, a1, radio),
                                SphericalPoint(e1, a1, radio), SphericalPoint(e1, a, radio)};
      DrawPolygon3D(quad, 4, 0);
    }
  }
  gl.glMatrixMode(GL_MODELVIEW);
  gl.glPopMatrix();
}

// Builds only the side, with open ends, along z from the origin, while the matrix moves it to base
// and turns it towards punta. Equal radii give a cylinder.
void IDCOpenGL::DrawCone(vector3D const& base, vector3D const& punta, double radio_base, double radio_punta,
                         TColorIG const& /*color*/, int /*modo*/, TTexturaIG const* textura) {
  if (!Drawable()) return;
  if (textura != nullptr) EndTextureMode(*textura);
  TOpenGLFunctions& gl = *tabla_;
  gl.glMatrixMode(GL_MODELVIEW);
  gl.glPushMatrix();
  gl.glTranslatef(static_cast<GLfloat>(base.x), static_cast<GLfloat>(base.y), static_cast<GLfloat>(base.z));
  vector3D d = punta - base;
  double const largo = d.Length();
  d.Normalize();
  // The cross product of z and the unit vector d is the turning axis, and its length is the sine
  // of the angle.
  vector3D eje = vector3D::Cross(vector3D(0, 0, 1), d);
  double const s = eje.Length();
  // Rounding can push s just over 1, where asin would give NaN; s * pi/2 is then close to a right
  // angle.
  double angulo = std::fabs(s) >= 1.0 ? s * M_PI / 2 : std::asin(s);
  // asin gives at most 90 degrees, so a downward d needs the supplement: d (0.6, 0, -0.8) has s
  // 0.6, 36.87 degrees, and turns by 143.13.
  if (vector3D::Dot(d, vector3D(0, 0, 1)) < 0) angulo = M_PI - angulo;
  // A cone straight down has no rotation axis of its own; GL would not turn it at all.
  if (s < 1e-12) eje = vector3D(1, 0, 0);
  gl.glRotatef(static_cast<GLfloat>(angulo * 180.0 / M_PI), static_cast<GLfloat>(eje.x), static_cast<GLfloat>(eje.y),
               static_cast<GLfloat>(eje.z));
  for (int i = 0; i < 16; ++i) {
    double const a0 = i * M_PI / 8, a1 = (i + 1) * M_PI / 8;
    vector3D const quad[4] = {vector3D(radio_base * std::cos(a0), radio_base * std::sin(a0), 0),
                              vector3D(radio_base * std::cos(a1), radio_base * std::sin(a1), 0),
                              vector3D(radio_punta * std::cos(a1), radio_punta * std::sin(a1), largo),
                              vector3D(radio_punta * std::cos(a0), radio_punta * std::sin(a0), largo)};
    DrawPolygon3D(quad, 4, 0);
  }
  gl.glMatrixMode(GL_MODELVIEW);
  gl.glPopMatrix();
}

void IDCOpenGL::DrawAxes(vector3D const& origen, double lado) {
  if (!Drawable()) return;
  vector3D const ejes[3] = {vector3D(lado, 0, 0), vector3D(0, lado, 0), vector3D(0, 0, lado)};
  for (vector3D const& e : ejes) {
    DrawLine3D(origen, origen + e);
    // With lado 10 the cone starts at 8, ends at 10 and has a base radius of 1.
    DrawCone(origen + e * 0.8, origen + e, 0.1 * lado, 0.0, TColorIG(), 2, nullptr);
  }
  SetColor(TColorIG(0));
  char16_t const nombres[3] = {u'X', u'Y', u'Z'};
  for (int i = 0; i < 3; ++i) {
    vector3D const fin = origen + ejes[i];
    DrawText(vector3D(fin.x, fin.y, 0), &nombres[i], 1);
  }
}
