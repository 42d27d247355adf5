/*
 * Reads the elements of a 3D scene from their text values and draws them through the device's
 * driver. The Lee methods split a value into fields and store points, radii, normals or a matrix;
 * Draw works from those members, so reading has to come first. Flat faces get their colour from
 * ShadeAndSet, which lights a copy of the element's own, and textured ones fall back to the plain
 * polygon when there is no GL texture to use. Pushes and pops share the scene's open_pushes
 * counter, so their order among the elements matters.
 */
#include "engine/gl3d/objeto3d.h"

#include <cmath>
#include <cstdlib>
#include <memory>

#include "engine/base/error_texto.h"
#include "engine/base/vectores.h"
#include "engine/gl3d/idc_opengl.h"
#include "engine/gl3d/light3d.h"
#include "engine/gl3d/opengl_functions.h"
#include "engine/gl3d/matriz3.h"
#include "engine/gl3d/notacion3di.h"
#include "engine/gl3d/scene3d.h"
#include "engine/gl3d/textura3di.h"
#include "engine/graphics/idc.h"
#include "engine/graphics/idc_driver.h"
#include "engine/graphics/images/dib_ig_format.h"

namespace {

// The selection outline and the arrows it marks points with.
constexpr float kAnchoSeleccion = 3.0f;
constexpr double kMarca = 30.0;
// Compared with |dx| + |dy|, not the straight distance, so the sensitive area around a point is a
// diamond.
constexpr double kHitPixels = 8.0;
// Selected cones and spheres are wrapped in a black copy this much wider.
constexpr double kEnvoltura = 1.05;

IDCDriver* Driver(IDC& dc) { return dc.driver; }

// A direction of the value: normalised, or the element's message for a zero one.
vector3D Direccion(CDString const& texto, char const* mensaje) {
  vector3D d;
  LeeCoord3Di(d, texto);
  // A zero vector has no direction, and Normalize reports it by returning false; the error stops
  // it here, before a normal or a rotation axis is built from it.
  if (!d.Normalize()) Lanza_Error_Texto(mensaje);
  return d;
}

// A plain number of the value; one too long for a double is the element's message, so that no
// infinity reaches the geometry or GL.
double Numero(CDString const& texto, char const* mensaje) {
  double const v = LeeNumero3Di(texto);
  if (!std::isfinite(v)) Lanza_Error_Texto(mensaje);
  return v;
}

// The textured surface: the points as one fan with their texel coordinates over the record's texture,
// bound for the call and ended after it. `texels` holds two per point. False, nothing drawn, when the
// record has no GL texture (its image could not go up): the caller draws the plain surface.
bool SuperficieTexturada(IDC& dc, TTexturaIG const& t, vector3D const* puntos, double const* texels, int n) {
  IDCDriver* d = dc.driver;
  if (d == nullptr || n < 3 || t.name == 0) return false;
  // Texels of the image; a scaled image sits in the lower-left corner of the record's square.
  if (t.scale == 1.0 || t.scale <= 0.0)
    d->SetTextureScale(t.width, t.height);
  else
    d->SetTextureScale(t.size / t.scale, t.size / t.scale);
  // Enabling and binding the texture are GL calls, so they are made when the driver is the OpenGL
  // one; with another driver the cast gives null and the drawing call below is still made.
  auto* ogl = dynamic_cast<IDCOpenGL*>(d);
  if (ogl != nullptr && ogl->Functions() != nullptr) {
    ogl->Functions()->glEnable(GL_TEXTURE_2D);
    ogl->Functions()->glBindTexture(GL_TEXTURE_2D, t.name);
  }
  // The driver is handed packed floats, three per point and two per texel pair, so the doubles are
  // narrowed into temporary arrays that live until this function returns, after the drawing call.
  std::unique_ptr<float[]> xyz(new float[3 * static_cast<size_t>(n)]);
  std::unique_ptr<float[]> st(new float[2 * static_cast<size_t>(n)]);
  for (int i = 0; i < n; ++i) {
    xyz[3 * i] = static_cast<float>(puntos[i].x);
    xyz[3 * i + 1] = static_cast<float>(puntos[i].y);
    xyz[3 * i + 2] = static_cast<float>(puntos[i].z);
    st[2 * i] = static_cast<float>(texels[2 * i]);
    st[2 * i + 1] = static_cast<float>(texels[2 * i + 1]);
  }
  d->DrawTexturedArrays(xyz.get(), IDCDriver::kTypeFloat, st.get(), IDCDriver::kTypeFloat, n, IDCDriver::kTriangleFan);
  // Undoes the state set above: texture mode, coordinate array and texel scale. Left in place, it
  // would carry over to whatever is drawn next with this driver.
  if (ogl != nullptr) ogl->EndTextureMode(t);
  d->DisableTexCoordArray();
  d->SetTextureScale(1, 1);
  return true;
}

}  // namespace

// ---- Base ----

TElementoObj3D::TElementoObj3D(TScene3D* escena, int num_puntos)
    : scene(escena), points(num_puntos > 0 ? new vector3D[static_cast<size_t>(num_puntos)] : nullptr),
      num_puntos_(num_puntos > 0 ? num_puntos : 0) {}

// The element owns its point array; subclasses leave it to this destructor and free just what they
// allocate themselves.
TElementoObj3D::~TElementoObj3D() { delete[] points; }

bool TElementoObj3D::HitTest(IDC&, vector2D const&, int&) { return false; }

// Resizes the array keeping the points that fit: going from 5 to 3 keeps the first three. A
// negative count is taken as 0, which leaves a null array. Pointers previously taken from `points`
// are invalid afterwards, even if the count did not change.
void TElementoObj3D::SetPointCount(int n) {
  if (n < 0) n = 0;
  vector3D* nuevos = n > 0 ? new vector3D[static_cast<size_t>(n)] : nullptr;
  for (int i = 0; i < n && i < num_puntos_; ++i) nuevos[i] = points[i];
  delete[] points;
  points = nuevos;
  num_puntos_ = n;
}

// Looks for the first point, in index order, that projects near the given screen position;
// `indice` is written on a hit alone. Offsets of 5 and 2 add up to 7 and hit, while 5 and 3 add up
// to 8 and miss.
bool TElementoObj3D::HitTestPoints3D(IDC& dc, vector2D const& pantalla, int n, int& indice) {
  IDCDriver* d = Driver(dc);
  if (d == nullptr) return false;
  for (int i = 0; i < n && i < num_puntos_; ++i) {
    vector2D s;
    // A point the driver cannot project has no screen position to compare and is passed over.
    if (!d->ProjectPoint(points[i], s)) continue;
    if (std::fabs(s.x - pantalla.x) + std::fabs(s.y - pantalla.y) < kHitPixels) {
      indice = i;
      return true;
    }
  }
  return false;
}

// Leaves the driver with black and a line width of 1, so callers mark points after their own lines
// are drawn.
void TElementoObj3D::MarkPoint(IDC& dc, vector3D const& p) {
  IDCDriver* d = Driver(dc);
  if (d == nullptr) return;
  d->SetColor(TColorIG(0));
  d->SetLineWidth(1.0f);
  d->DrawAxes(p, kMarca);
}

void TElementoObj3D::ShadeAndSet(IDC& dc, vector3D const& normal, bool dos_caras) {
  // Shading works on a copy: the element's colour has to stay unlit, or each redraw would darken
  // or tint it further. The driver is used without a test, so callers check it for null first.
  TColorIG c = color;
  Default_Light3D().Shade(c, normal, dos_caras);
  Driver(dc)->SetColor(c);
}

// ---- Triangle and quad ----

vector3D TElementoTriang3D::ComputeNormal(vector3D const* p) {
  // Two consecutive edges give the normal, so the order of the points decides its side: (0,0,0),
  // (1,0,0), (1,1,0) give edges along x and y and the normal (0,0,1).
  vector3D n = vector3D::Cross(p[1] - p[0], p[2] - p[1]);
  n.Normalize();
  return n;
}

void TElementoTriang3D::Lee(CDString const& valor, DString&) {
  Vector<DString> campos(0, 4);
  CamposExactos3Di(valor, 3, "More parameter needed in Triangle", campos);
  for (int i = 0; i < 3; ++i) LeeCoord3Di(points[i], campos[i]);
  // The fourth point repeats the first, so that the selection outline, drawn as a polyline of 4
  // points, closes.
  points[3] = points[0];
  normal = ComputeNormal(points);
}

void TElementoTriang3D::Draw(IDC& dc, bool seleccionado, int punto) {
  IDCDriver* d = Driver(dc);
  if (d == nullptr) return;
  ShadeAndSet(dc, normal, true);
  d->DrawPolygon3D(points, 3, 0);
  if (!seleccionado) return;
  d->SetColor(TColorIG(0));
  d->SetLineWidth(static_cast<float>(line_width) + kAnchoSeleccion);
  d->DrawPolyline3D(points, 4);
  // Index 3 is the closing copy and not a corner of its own, hence the upper limit of 2.
  if (punto >= 0 && punto <= 2) MarkPoint(dc, points[punto]);
}

void TElementoQuad3D::Lee(CDString const& valor, DString&) {
  Vector<DString> campos(0, 4);
  CamposExactos3Di(valor, 4, "Error reading Quad", campos);
  for (int i = 0; i < 4; ++i) LeeCoord3Di(points[i], campos[i]);
  points[4] = points[0];
  // Uses the first three corners alone; the fourth has no influence on the shading.
  normal = TElementoTriang3D::ComputeNormal(points);
}

void TElementoQuad3D::Draw(IDC& dc, bool seleccionado, int punto) {
  IDCDriver* d = Driver(dc);
  if (d == nullptr) return;
  ShadeAndSet(dc, normal, true);
  if (texture != nullptr) {
    texture->Upload(dc);
    // White, shaded as any face, so the texture shows its own colours from the first frame on, not
    // tinted by the colour the element had.
    color = TColorIG(255, 255, 255);
    // The driver still holds the shade of the former colour, so it has to be set again after the
    // change to white.
    ShadeAndSet(dc, normal, true);
    double const w = texture->gl.width;
    // Texel corners in the same order as the points. With a width of 256 they are (0,0), (256,0),
    // (256,256) and (0,256); SuperficieTexturada sets the scale that makes the driver read them as
    // texels.
    double const texels[8] = {0, 0, w, 0, w, w, 0, w};
    if (!SuperficieTexturada(dc, texture->gl, points, texels, 4)) d->DrawPolygon3D(points, 4, 0);
  } else {
    d->DrawPolygon3D(points, 4, 0);
  }
  if (!seleccionado) return;
  d->SetColor(TColorIG(0));
  d->SetLineWidth(static_cast<float>(line_width) + kAnchoSeleccion);
  d->DrawPolyline3D(points, 5);
  if (punto >= 0 && punto <= 3) MarkPoint(dc, points[punto]);
}

// ---- Polygon ----

TElementoPolygon3D::TElementoPolygon3D(TScene3D* escena, int n) : TElementoObj3D(escena, n), count(n > 0 ? n : 0) {}

// Frees the texel coordinates; the points belong to the base class, whose destructor runs next.
TElementoPolygon3D::~TElementoPolygon3D() { delete[] texture_coords; }

void TElementoPolygon3D::Draw(IDC& dc, bool, int) {
  IDCDriver* d = Driver(dc);
  if (d == nullptr || count < 3) return;
  ShadeAndSet(dc, normal, true);
  // Both are needed: a texture without coordinates is ignored and the polygon is drawn in its
  // shaded colour.
  if (texture != nullptr && texture_coords != nullptr) {
    texture->Upload(dc);
    color = TColorIG(255, 255, 255);
    ShadeAndSet(dc, normal, true);
    if (!SuperficieTexturada(dc, texture->gl, points, texture_coords, count)) d->DrawPolygon3D(points, count, 0);
  } else {
    d->DrawPolygon3D(points, count, 0);
  }
}

// ---- Cone and cylinder ----

void TElementoCono3D::Lee(CDString const& valor, DString&) {
  Vector<DString> campos(0, 4);
  CamposExactos3Di(valor, 4, "Error reading Cone", campos);
  LeeCoord3Di(points[0], campos[0]);
  LeeCoord3Di(points[1], campos[1]);
  radius1 = Numero(campos[2], "Error reading Cone");
  radius2 = Numero(campos[3], "Error reading Cone");
}

void TElementoCylinder3D::Lee(CDString const& valor, DString&) {
  Vector<DString> campos(0, 4);
  CamposExactos3Di(valor, 3, "Error reading Cylinder", campos);
  LeeCoord3Di(points[0], campos[0]);
  LeeCoord3Di(points[1], campos[1]);
  // A cylinder is stored as a cone with equal radii.
  radius1 = radius2 = Numero(campos[2], "Error reading Cylinder");
}

void TElementoCono3D::Draw(IDC& dc, bool seleccionado, int punto) {
  IDCDriver* d = Driver(dc);
  if (d == nullptr) return;
  d->SetColor(color);
  if (texture != nullptr) texture->Upload(dc);
  // An element without a scene counts as rendered, so it can be drawn on its own.
  bool const render = scene == nullptr || scene->render;
  if (render) d->DrawCone(points[0], points[1], radius1, radius2, color, 2, texture != nullptr ? &texture->gl : nullptr);
  // Three cases reach this: a rendered and selected cone gets the black wrapping over its solid,
  // an unrendered one is drawn by this call alone, and an unrendered selected one is drawn by it
  // in black.
  if (!render || seleccionado) {
    // With the render flag clear the wider cone is the element itself, in its own colour.
    if (!render && !seleccionado)
      d->SetLineWidth(static_cast<float>(line_width));
    else
      d->SetColor(TColorIG(0));
    // Just the radii grow, not the length: a radius of 10 is drawn as 10.5, which keeps the
    // wrapping off the solid's surface.
    d->DrawCone(points[0], points[1], radius1 * kEnvoltura, radius2 * kEnvoltura, color, 3, nullptr);
  }
  if (seleccionado && (punto == 0 || punto == 1)) MarkPoint(dc, points[punto]);
}

// ---- Ellipsoid and sphere ----

void TElementoElipsoide3D::Lee(CDString const& valor, DString&) {
  Vector<DString> campos(0, 6);
  CamposExactos3Di(valor, 6, "Error reading Elipsoid", campos);
  LeeCoord3Di(points[0], campos[0]);
  // Each axis is normalised on its own. Draw takes their cross product as the third axis, which
  // has length 1 just when the two are perpendicular.
  axis1 = Direccion(campos[1], "Error reading Elipsoid");
  axis2 = Direccion(campos[2], "Error reading Elipsoid");
  r1 = Numero(campos[3], "Error reading Elipsoid");
  r2 = Numero(campos[4], "Error reading Elipsoid");
  r3 = Numero(campos[5], "Error reading Elipsoid");
}

void TElementoEsfera3D::Lee(CDString const& valor, DString&) {
  Vector<DString> campos(0, 4);
  CamposExactos3Di(valor, 2, "Error reading Sphere", campos);
  LeeCoord3Di(points[0], campos[0]);
  r1 = r2 = r3 = Numero(campos[1], "Error reading Sphere");
}

void TElementoElipsoide3D::Draw(IDC& dc, bool seleccionado, int) {
  IDCDriver* d = Driver(dc);
  if (d == nullptr) return;
  d->SetColor(color);
  if (texture != nullptr) texture->Upload(dc);
  // The solid: the sphere's bands and quads of 8 segments stretched along the axes and their cross
  // product, each quad shaded by its own normal. A texture is not drawn on it.
  constexpr int kSegmentos = 8;
  vector3D const eje3 = vector3D::Cross(axis1, axis2);
  // Point of the surface at latitude e and longitude a: (0, 0) lies r1 along axis1, (0, pi/2) lies
  // r2 along axis2, and e = pi/2 is the pole, r3 along the third axis whatever a is.
  auto punto = [&](double e, double a) {
    return points[0] + axis1 * (r1 * std::cos(e) * std::cos(a)) + axis2 * (r2 * std::cos(e) * std::sin(a)) +
           eje3 * (r3 * std::sin(e));
  };
  // 90 degrees in 8 steps of 11.25: 16 bands from pole to pole with 32 quads around each, 512
  // polygons in all.
  double const paso = (M_PI / 2) / kSegmentos;
  for (int banda = 0; banda < 2 * kSegmentos; ++banda) {
    double const e = -M_PI / 2 + banda * paso, e1 = e + paso;
    for (int q = 0; q < 4 * kSegmentos; ++q) {
      double const a = -M_PI + q * paso, a1 = a + paso;
      vector3D const quad[4] = {punto(e, a), punto(e, a1), punto(e1, a1), punto(e1, a)};
      // At the poles two corners coincide: the normal comes from the other edge.
      vector3D n = vector3D::Cross(quad[2] - quad[0], quad[3] - quad[1]);
      n.Normalize();
      ShadeAndSet(dc, n, true);
      d->DrawPolygon3D(quad, 4, 0);
    }
  }
  if (!seleccionado) return;
  d->SetColor(TColorIG(0));
  d->DrawSphere(points[0], r1 * kEnvoltura, color, 3, kSegmentos);
}

// ---- Box and cube ----

void TElementoPrisma3D::SetBox(vector3D const& c, vector3D const& s) {
  double const hx = s.x / 2, hy = s.y / 2, hz = s.z / 2;
  // Corners 0 to 3 go round the lower face and 4 to 7 round the upper one, with i + 4 right above
  // i. For a size of (2, 4, 6) about the origin, corner 0 is (-1, -2, -3) and corner 6 is (1, 2,
  // 3). The face table in Draw depends on this order.
  double const signos[8][3] = {{-1, -1, -1}, {1, -1, -1}, {1, 1, -1}, {-1, 1, -1},
                               {-1, -1, 1},  {1, -1, 1},  {1, 1, 1},  {-1, 1, 1}};
  for (int i = 0; i < 8; ++i) points[i] = vector3D(c.x + signos[i][0] * hx, c.y + signos[i][1] * hy, c.z + signos[i][2] * hz);
  // The order -z, +z, -x, +x, -y, +y is what the last column of the face table in Draw refers to;
  // change both together.
  vector3D const n[6] = {{0, 0, -1}, {0, 0, 1}, {-1, 0, 0}, {1, 0, 0}, {0, -1, 0}, {0, 1, 0}};
  for (int i = 0; i < 6; ++i) normals[i] = n[i];
}

void TElementoPrisma3D::Lee(CDString const& valor, DString&) {
  Vector<DString> campos(0, 4);
  CamposExactos3Di(valor, 3, "Error reading Prism", campos);
  vector3D c, s;
  LeeCoord3Di(c, campos[0]);
  LeeCoord3Di(s, campos[1]);
  SetBox(c, s);
}

void TElementoCubo3D::Lee(CDString const& valor, DString&) {
  Vector<DString> campos(0, 4);
  CamposExactos3Di(valor, 3, "Error reading CUBE", campos);
  vector3D c;
  LeeCoord3Di(c, campos[0]);
  double const lado = Numero(campos[1], "Error reading CUBE");
  // A cube is a box with the same side three times, so corners and normals come from SetBox.
  SetBox(c, vector3D(lado, lado, lado));
}

void TElementoPrisma3D::Draw(IDC& dc, bool, int) {
  IDCDriver* d = Driver(dc);
  if (d == nullptr) return;
  // Bottom, top, front, right, back, left, each with its normal.
  static int const kCaras[6][5] = {{0, 1, 2, 3, 0}, {4, 5, 6, 7, 1}, {0, 1, 5, 4, 4},
                                   {1, 2, 6, 5, 3}, {2, 3, 7, 6, 5}, {0, 3, 7, 4, 2}};
  for (auto const& f : kCaras) {
    // The first four numbers of a row are corners and the fifth is the index of the normal: the
    // row 1, 2, 6, 5, 3 is the face at +x with normals[3] = (1, 0, 0).
    ShadeAndSet(dc, normals[f[4]], true);
    vector3D const cara[4] = {points[f[0]], points[f[1]], points[f[2]], points[f[3]]};
    d->DrawPolygon3D(cara, 4, 0);
  }
}

// ---- Line ----

void TElementoLinea::Lee(CDString const& valor, DString&) {
  Vector<DString> campos(0, 4);
  CamposExactos3Di(valor, 2, "Error reading LINE", campos);
  LeeCoord3Di(points[0], campos[0]);
  LeeCoord3Di(points[1], campos[1]);
}

void TElementoLinea::Draw(IDC& dc, bool seleccionado, int punto) {
  IDCDriver* d = Driver(dc);
  if (d == nullptr) return;
  d->SetColor(color);
  d->SetLineWidth(static_cast<float>(line_width) + (seleccionado ? kAnchoSeleccion : 0.0f));
  d->DrawLine3D(points[0], points[1]);
  // Takes the selection's extra width off again, so that it does not spread to later lines: a
  // selected line of width 2 is drawn with 5 and leaves 2.
  d->SetLineWidth(static_cast<float>(line_width));
  if (seleccionado && (punto == 0 || punto == 1)) MarkPoint(dc, points[punto]);
}

// ---- Circle and disk ----

void TElementoCircle::Lee(CDString const& valor, DString&) {
  Vector<DString> campos(0, 4);
  CamposExactos3Di(valor, 3, "Error reading CIRCLE", campos);
  LeeCoord3Di(center, campos[0]);
  normal = Direccion(campos[1], "Error reading CIRCLE");
  radius = Numero(campos[2], "Error reading CIRCLE");
  // Any vector in the circle's plane will do as a start; it is brought to length 1 and then to the
  // radius, and turning it about the normal gives the rim.
  vector3D u = normal.AnyPerpendicular();
  u.Normalize();
  u = u * radius;
  double const paso = 2 * M_PI / segments;
  // Each rim point is turned from the same start by its full angle, so rounding does not build up
  // around the circle. The normal comes from Direccion with length 1, as the rotation requires.
  for (int i = 0; i < segments; ++i)
    points[i] = center + TMatriz4::RotationAxisAngle(normal, i * paso).TransformAffine(u);
  // The extra point closes the rim, so the array has to hold segments + 1 points.
  points[segments] = points[0];
  if (texture == nullptr) return;
  int const w = texture->image != nullptr ? texture->image->Width() : texture->gl.width;
  // Centre and radius of the circle cut out of the texture, in whole texels. For a width of 256
  // both are 128: the first rim point gets (256, 128) and the one a quarter turn later (128, 256).
  int const medio = w / 2;
  for (int i = 0; i < segments; ++i) {
    texture_coords[2 * i] = medio + medio * std::cos(i * paso);
    texture_coords[2 * i + 1] = medio + medio * std::sin(i * paso);
  }
  texture_coords[2 * segments] = texture_coords[0];
  texture_coords[2 * segments + 1] = texture_coords[1];
}

void TElementoCircle::Draw(IDC& dc, bool seleccionado, int) {
  IDCDriver* d = Driver(dc);
  if (d == nullptr) return;
  // Three ways to draw: an unfilled circle is its rim, thicker when selected; a selected disk is
  // its rim and spokes without a surface; any other disk is a shaded or textured polygon.
  if (!filled) {
    d->SetColor(color);
    d->SetLineWidth(static_cast<float>(line_width) + (seleccionado ? kAnchoSeleccion : 0.0f));
    d->DrawPolyline3D(points, segments + 1);
    return;
  }
  if (seleccionado) {
    d->SetColor(color);
    d->DrawPolyline3D(points, segments + 1);
    for (int i = 0; i < segments; ++i) d->DrawLine3D(center, points[i]);
    return;
  }
  // Shaded with `dos_caras` false, unlike the polygons above, so the direction given for the
  // normal counts.
  ShadeAndSet(dc, normal, false);
  if (texture != nullptr) {
    texture->Upload(dc);
    color = TColorIG(255, 255, 255);
    ShadeAndSet(dc, normal, false);
    if (!SuperficieTexturada(dc, texture->gl, points, texture_coords, segments + 1))
      d->DrawPolygon3D(points, segments + 1, 0);
  } else {
    d->DrawPolygon3D(points, segments + 1, 0);
  }
}

// ---- Push and pop ----

void TElementoPush::Draw(IDC& dc, bool, int) {
  IDCDriver* d = Driver(dc);
  if (d == nullptr) return;
  // The stored matrix is column by column in floats, so row c is picked up in steps of 4: row 0
  // takes elements 0, 4, 8 and 12, and the translation in 12 to 14 ends in the last column.
  TMatriz4 m;
  for (int c = 0; c < 4; ++c)
    m.SetRow(c, matrix[c], matrix[4 + c], matrix[8 + c], matrix[12 + c]);
  d->PushMultMatrix(m);
  // Counted after the driver's push, so that a pop drawn later finds a matching level.
  if (scene != nullptr) ++scene->open_pushes;
}

void TElementoPushScale::Lee(CDString const& valor, DString&) {
  double s = LeeNumero3Di(valor);
  // The key has no message of its own: a factor too long for a double scales by 1, as one too small.
  if (!(s >= 0.00001) || !std::isfinite(s)) s = 1.0;
  TMatriz4::Scaling(s).ToColumnMajorFloat(matrix);
  if (scene != nullptr) ++scene->open_pushes;
}

void TElementoPushTrans::Lee(CDString const& valor, DString&) {
  vector3D v;
  LeeCoord3Di(v, valor);
  TMatriz4::Translation(v).ToColumnMajorFloat(matrix);
  if (scene != nullptr) ++scene->open_pushes;
}

void TElementoPushTurn::Lee(CDString const& valor, DString&) {
  Vector<DString> campos(0, 2);
  // The axis and the angle are parted by a bar, as in "[0,0,1]|90", which turns by 90 degrees
  // about z.
  if (Campos3Di(valor, '|', 2, campos) != 2) Lanza_Error_Texto("Error PUSHTURN command");
  vector3D const eje = Direccion(campos[0], "Error PUSHTURN command");
  double const grados = Numero(campos[1], "Error PUSHTURN command");
  // The angle is given in degrees and converted here: 90 becomes pi/2.
  TMatriz4::RotationAxisAngle(eje, grados * M_PI / 180.0).ToColumnMajorFloat(matrix);
  if (scene != nullptr) ++scene->open_pushes;
}

void TElementoPop::Lee(CDString const&, DString&) {
  // While reading, the counter holds the pushes read and not yet closed, so a pop without an
  // earlier push is refused. The null test has to come first, as the counter belongs to the scene.
  if (scene == nullptr || scene->open_pushes < 1) Lanza_Error_Texto("Error invalid POP command");
  --scene->open_pushes;
}

void TElementoPop::Draw(IDC& dc, bool, int) {
  IDCDriver* d = Driver(dc);
  // While drawing, a pop with no open push is skipped, so the driver's matrix stack is not taken
  // below the level at which the counter stood at zero.
  if (d == nullptr || scene == nullptr || scene->open_pushes <= 0) return;
  d->PopModelView();
  --scene->open_pushes;
}
