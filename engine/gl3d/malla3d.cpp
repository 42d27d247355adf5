/*
 * Turns text descriptions of polylines, extrusions and revolutions into quad meshes and draws
 * them. Lee parses the fields; the extrusion and the revolution then make temporary rings from
 * their profile, and BuildMesh copies these into a grid of points with normals and, for a textured
 * element, texture coordinates. The texture must be set before Lee, since both the extra points
 * from Subdivide and the coordinates depend on it. Draw works from the stored quads and shades
 * each vertex with the shared default light, so a mesh with no normals draws nothing.
 */
#include "engine/gl3d/malla3d.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>

#include "engine/gl3d/idc_opengl.h"
#include "engine/gl3d/light3d.h"
#include "engine/gl3d/opengl_functions.h"
#include "engine/gl3d/matriz3.h"
#include "engine/gl3d/notacion3di.h"
#include "engine/gl3d/textura3di.h"
#include "engine/graphics/idc.h"
#include "engine/graphics/idc_driver.h"

namespace {

// Every piece between separators, empty ones and a final empty one included.
void Piezas(CDString const& texto, char separador, Vector<DString>& piezas) {
  piezas.Clear(true);
  char const* t = texto.c_str() != nullptr ? texto.c_str() : "";
  size_t const largo = std::strlen(t);
  size_t inicio = 0;
  // The loop runs one step past the last character, so the end of the text closes a piece as a
  // separator does: "a::b" gives "a", "" and "b", and a null text gives one empty piece.
  for (size_t i = 0; i <= largo; ++i) {
    if (i < largo && t[i] != separador) continue;
    DString pieza;
    pieza.strncpy(t + inicio, static_cast<int>(i - inicio));
    piezas.Add(&pieza);
    inicio = i + 1;
  }
}

// Rings made and deleted together.
struct Anillos {
  // The trailing () sets the pointers to null, so the destructor can run before the rings have all
  // been made.
  explicit Anillos(int n) : n(n), a(new TElementoPolilinea*[static_cast<size_t>(n)]()) {}
  ~Anillos() {
    for (int i = 0; i < n; ++i) delete a[i];
  }
  int n;
  std::unique_ptr<TElementoPolilinea*[]> a;
};

// Mesh faces shorter than this keep the normal they were built with.
constexpr double kNormalMinima = 0.001;

// The most vertices a mesh is built with.
constexpr int64_t kVerticesMaximos = 1048576;

}  // namespace

// ---- Polyline ----

TElementoPolilinea::~TElementoPolilinea() { delete[] lengths; }

void TElementoPolilinea::Lee(CDString const& valor, DString& error) {
  Vector<DString> piezas(0, 8);
  Piezas(valor, ':', piezas);
  // Even an empty text arrives as one piece, so the test is for fewer than two, not for none. The
  // owners of a profile look at its count afterwards to see whether reading failed.
  if (piezas.Count() < 2) {
    error += "Error reading POLYLINE \r\n";
    SetPointCount(0);
    count = 0;
    return;
  }
  SetPointCount(piezas.Count());
  count = piezas.Count();
  for (int i = 0; i < count; ++i) LeeCoord3Di(points[i], piezas[i]);
}

// The scales are appended, so escalas must come in empty for scale i to belong to point i.
bool TElementoPolilinea::LeeConValores(CDString const& valor, Vector<double>& escalas, DString& error) {
  Vector<DString> piezas(0, 8);
  Piezas(valor, ':', piezas);
  int const n = piezas.Count() / 2;
  if (n < 2) {
    error += "Error reading POLYLINE Number \r\n";
    return false;
  }
  SetPointCount(n);
  count = n;
  for (int i = 0; i < n; ++i) {
    LeeCoord3Di(points[i], piezas[2 * i]);
    double const s = piezas[2 * i + 1].atof_formula();
    // A scale too long for a double would stretch a ring to infinity.
    if (!std::isfinite(s)) {
      error += "Error reading POLYLINE Number \r\n";
      SetPointCount(0);
      count = 0;
      escalas.Clear(true);
      return false;
    }
    escalas.Add(&s);
  }
  return true;
}

// The lengths are a snapshot: moving or replacing points does not renew them, so this must run
// again before lengths or total_length is used.
void TElementoPolilinea::ComputeLengths() {
  delete[] lengths;
  lengths = count > 0 ? new double[static_cast<size_t>(count)] : nullptr;
  total_length = 0.0;
  for (int i = 0; i < count; ++i) {
    lengths[i] = i + 1 < count ? vector3D::Distance(points[i], points[i + 1]) : 0.0;
    total_length += lengths[i];
  }
}

// Only the points come across; the copy's lengths stay as they were until ComputeLengths runs on
// it.
void TElementoPolilinea::CopyPoints(TElementoPolilinea const& otra) {
  SetPointCount(otra.count);
  count = otra.count;
  for (int i = 0; i < count; ++i) points[i] = otra.points[i];
}

void TElementoPolilinea::ScaleAndMove(vector3D const& offset, vector3D const& posicion, double factor) {
  for (int i = 0; i < count; ++i) points[i] = points[i] * factor + offset + posicion;
}

// For a flat ring whose last point repeats the first, this is twice its area along its normal: the
// anticlockwise unit square gives (0,0,2). The closing edge of an open profile is not added.
vector3D TElementoPolilinea::AreaVector() const {
  vector3D a;
  for (int i = 0; i + 1 < count; ++i) a = a + vector3D::Cross(points[i], points[i + 1]);
  return a;
}

// New points are interpolated from the old ones, so the result is built in separate arrays and
// stored after the resize. Renewing the lengths at the end lets Subdivide go on indexing them by
// the new point numbers.
void TElementoPolilinea::InsertPoints(int i, int c, Vector<double>& valores) {
  if (c < 1 || i < 1 || i > count - 1 || valores.Count() != count) return;
  int const n = count + c;
  std::unique_ptr<vector3D[]> p(new vector3D[static_cast<size_t>(n)]);
  std::unique_ptr<double[]> v(new double[static_cast<size_t>(n)]);
  int k = 0;
  for (int j = 0; j < count; ++j) {
    p[k] = points[j];
    v[k++] = valores[j];
    if (j == i - 1) {
      for (int q = 1; q <= c; ++q) {
        // Dividing by c + 1 keeps both ends out: three points between values 1 and 5 get 2, 3 and
        // 4.
        double const f = static_cast<double>(q) / (c + 1);
        p[k] = points[i - 1] + (points[i] - points[i - 1]) * f;
        v[k++] = valores[i - 1] + (valores[i] - valores[i - 1]) * f;
      }
    }
  }
  SetPointCount(n);
  count = n;
  valores.Clear(true);
  for (int j = 0; j < n; ++j) {
    points[j] = p[j];
    valores.Add(&v[j]);
  }
  ComputeLengths();
}

void TElementoPolilinea::Draw(IDC& dc, bool, int punto) {
  IDCDriver* d = dc.driver;
  if (d == nullptr || count < 1) return;
  d->SetColor(color);
  d->DrawPolyline3D(points, count);
  if (punto >= 0 && punto < count) MarkPoint(dc, points[punto]);
}

// ---- Mesh ----

TElementoQuads::~TElementoQuads() {
  delete[] normals;
  delete[] texture_coords;
}

void TElementoQuads::Subdivide(TElementoPolilinea& p, Vector<double>& valores) {
  if (p.count < 2) return;
  p.ComputeLengths();
  // One step is a fifth of the mean segment length. It stays fixed during the loop, because
  // inserting points on a straight segment does not change the total.
  double const paso = p.total_length * 0.2 / (p.count - 1);
  // A polyline with practically no length stops here, before its step is used as a divisor.
  if (paso < 0.00001) return;
  for (int i = 1; i < p.count; ++i) {
    double const a = valores[i - 1], b = valores[i];
    double const lo = a < b ? a : b, hi = a < b ? b : a;
    // Only a drop to under 70% of the larger value counts as a change; testing hi first avoids
    // dividing by zero.
    if (hi > 0.001 && lo / hi < 0.7) {
      double const r = lo / hi;
      double k = p.lengths[i - 1] / paso - 1;
      // The sharper the change, the more points are allowed. A segment of 10 with step 2 and
      // values 1 and 0.25 has r = 0.25, so the limit is 4, and 10 / 2 - 1 = 4 points go in.
      double const limite = r < 0.2 ? 5 : r < 0.3 ? 4 : r < 0.4 ? 3 : r < 0.6 ? 2 : 1;
      if (k > limite) k = limite;
      // Lengths that overflowed give no number of points to insert.
      if (!(k >= 1.0)) continue;
      int const c = static_cast<int>(k);
      if (c >= 1) {
        p.InsertPoints(i, c, valores);
        // Skips the points just inserted, so the next pass starts at the segment after the
        // original one and does not divide the new pieces again.
        i += c;
      }
    }
  }
}

void TElementoQuads::BuildMesh(TElementoPolilinea* const* anillos, int n, TElementoPolilinea& v, TElementoPolilinea& u) {
  // The old mesh goes first, so the early returns below leave an empty one with null normals,
  // which Draw tests for.
  quads.Clear(true);
  delete[] normals;
  normals = nullptr;
  delete[] texture_coords;
  texture_coords = nullptr;
  SetPointCount(0);
  if (n < 1 || anillos == nullptr) return;
  int const m = anillos[0]->count;
  if (m < 1) return;
  SetPointCount(n * m);
  normals = new vector3D[static_cast<size_t>(n) * m];
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < m && j < anillos[i]->count; ++j) points[i * m + j] = anillos[i]->points[j];
  if (texture != nullptr) {
    // Both polylines may have changed since their last measurement, by Subdivide for one. u runs
    // from ring to ring, v along the points of a ring.
    u.ComputeLengths();
    v.ComputeLengths();
    texture_coords = new double[2 * static_cast<size_t>(n) * m];
    double su = 0.0;
    for (int i = 0; i < n; ++i) {
      double sv = 0.0;
      for (int j = 0; j < m; ++j) {
        // The distance covered so far over the total: rings spaced 1 and then 3 apart get u = 0,
        // 0.25 and 1. A polyline without length gives 0 instead of a division by zero.
        texture_coords[2 * (i * m + j)] = u.total_length > 0 ? su / u.total_length : 0.0;
        texture_coords[2 * (i * m + j) + 1] = v.total_length > 0 ? sv / v.total_length : 0.0;
        if (j < v.count) sv += v.lengths[j];
      }
      if (i < u.count) su += u.lengths[i];
    }
  }
  for (int i = 0; i + 1 < n; ++i)
    for (int j = 0; j + 1 < m; ++j) {
      // Vertex j of ring i is number i x m + j. With m = 5, i = 1 and j = 2 the quad is 7, 8, 13,
      // 12, which goes round the face without crossing it.
      int const a = i * m + j;
      TQuadExtr const q{{a, a + 1, a + m + 1, a + m}};
      quads.Add(&q);
      vector3D cara = vector3D::Cross(points[a + 1] - points[a], points[a + m + 1] - points[a + 1]);
      // Only the normal turns; the vertex order of the quad stays the same.
      if (reversed) cara = cara.Negated();
      // Unit length makes large and small faces count alike in the vertex average. A face with a
      // collapsed first edge, as on a ring scaled to 0, has a zero cross product and adds nothing.
      if (cara.Length() > kNormalMinima) cara.Normalize();
      for (int k : q.v) normals[k] = normals[k] + cara;
    }
  for (int i = 0; i < n * m; ++i) normals[i].Normalize();
}

void TElementoQuads::Draw(IDC& dc, bool seleccionado, int) {
  IDCDriver* d = dc.driver;
  if (d == nullptr || normals == nullptr) return;
  // A texture that went up is bound for the quads, its (u, v) over the whole texture.
  IDCOpenGL* ogl = nullptr;
  if (texture != nullptr) {
    texture->Upload(dc);
    ogl = dynamic_cast<IDCOpenGL*>(d);
    // From here ogl doubles as the textured flag: any missing piece sets it to null and the mesh
    // is drawn in plain colours. The name is read after Upload, which may set it.
    if (texture->gl.name == 0 || texture_coords == nullptr || ogl == nullptr || ogl->Functions() == nullptr) ogl = nullptr;
  }
  if (ogl != nullptr) {
    d->SetTextureScale(1, 1);
    ogl->Functions()->glEnable(GL_TEXTURE_2D);
    ogl->Functions()->glBindTexture(GL_TEXTURE_2D, texture->gl.name);
  }
  // Each vertex shaded by its own normal and handed to the driver as that vertex's colour, so the
  // mesh is shaded smoothly.
  TLight3D const& luz = Default_Light3D();
  for (int q = 0; q < quads.Count(); ++q) {
    TQuadExtr const& quad = quads[q];
    float xyz[12];
    float st[8];
    TColorIG colores[4];
    for (int k = 0; k < 4; ++k) {
      int const v = quad.v[k];
      vector3D const& p = points[v];
      xyz[3 * k] = static_cast<float>(p.x);
      xyz[3 * k + 1] = static_cast<float>(p.y);
      xyz[3 * k + 2] = static_cast<float>(p.z);
      // st is filled only with coordinates present, and the textured branch that reads it requires
      // them too.
      if (texture_coords != nullptr) {
        st[2 * k] = static_cast<float>(texture_coords[2 * v]);
        st[2 * k + 1] = static_cast<float>(texture_coords[2 * v + 1]);
      }
      colores[k] = color;
      // One-sided, so the direction chosen through reversed decides which side of the mesh is
      // bright.
      luz.Shade(colores[k], normals[v], false);
      // Opaque whatever the top byte held.
      colores[k].color |= 0xFF000000u;
    }
    if (ogl != nullptr) {
      d->SetArrays(xyz, IDCDriver::kTypeFloat, st, IDCDriver::kTypeFloat, colores);
      // A fan of four vertices makes the two triangles 0-1-2 and 0-2-3.
      d->DrawCurrentArrays(4, IDCDriver::kTriangleFan);
    } else {
      d->DrawArrays(xyz, IDCDriver::kTypeFloat, colores, 4, IDCDriver::kTriangleFan);
    }
  }
  if (ogl != nullptr) {
    d->DisableColorArray();
    d->DisableTexCoordArray();
    ogl->EndTextureMode(texture->gl);
  }
  if (seleccionado) DrawNormals(dc);
}

// Needs a driver and normals, both checked by Draw before it calls this. A vertex shared by
// neighbouring quads has its line drawn once for each of them.
void TElementoQuads::DrawNormals(IDC& dc) {
  IDCDriver* d = dc.driver;
  d->SetColor(TColorIG(255, 255, 255));
  for (int q = 0; q < quads.Count(); ++q)
    for (int k : quads[q].v) d->DrawLine3D(points[k], points[k] + normals[k]);
}

// ---- Extrusion ----

void TElementoXtrusion::Lee(CDString const& valor, DString& error) {
  Vector<DString> campos(0, 4);
  int const n = Campos3Di(valor, '|', 4, campos);
  // Read before the field count is checked, so a text rejected below still changes the offset.
  LeeCoord3Di(profile_offset, campos[0]);
  if (n < 2) {
    error += "XTRUSION: Needs three fields separated by | \r\n";
    return;
  }
  profile.Lee(campos[1], error);
  if (n < 3) {
    error += "XTRUSION: Needs three fields separated by | \r\n";
    return;
  }
  if (!route.LeeConValores(campos[2], route_scales, error)) return;
  if (profile.count < 2) return;
  // Must come before the size check and the rings, since it can add route points and their scales.
  if (texture != nullptr) Subdivide(route, route_scales);
  // One ring per route point: a long profile along a long route would be hundreds of megabytes.
  if (static_cast<int64_t>(route.count) * profile.count > kVerticesMaximos) {
    // A route of 2048 points with a profile of 512 just fits; with 513 it is refused. The product
    // is taken in 64 bits so that it cannot overflow.
    error += "XTRUSION: mesh too large\r\n";
    return;
  }
  // A fourth field of 1 or more keeps the normals as built, and 0 or less turns them.
  if (n == 4) {
    reversed = LeeEntero3Di(campos[3]) < 1;
  } else {
    // An anticlockwise square in the xy plane has its area vector along +z. On a route going up z
    // the product is positive, and the unreversed normals already point outwards. A product of
    // exactly 0 counts as reversed.
    vector3D const paso = route.points[1] - route.points[0];
    reversed = !(vector3D::Dot(profile.AreaVector(), paso) > 0);
  }
  Anillos anillos(route.count);
  for (int i = 0; i < route.count; ++i) {
    anillos.a[i] = new TElementoPolilinea(scene);
    anillos.a[i]->CopyPoints(profile);
    anillos.a[i]->ScaleAndMove(profile_offset, route.points[i], route_scales[i]);
  }
  // BuildMesh copies the points, so the rings can be deleted on return. The profile gives v and
  // the route u.
  BuildMesh(anillos.a.get(), route.count, profile, route);
}

void TElementoXtrusion::Draw(IDC& dc, bool seleccionado, int punto) {
  // White lets the texture show its own colours, changed only by the shading. The element's
  // previous colour is overwritten.
  if (texture != nullptr) color = TColorIG(255, 255, 255);
  TElementoQuads::Draw(dc, seleccionado, punto);
  if (!seleccionado || dc.driver == nullptr) return;
  IDCDriver* d = dc.driver;
  // Point 0 is the offset, 1 to P the profile's, then two per route point.
  int const p = profile.count;
  int const de_perfil = punto >= 1 && punto <= p ? punto - 1 : -1;
  // With a profile of 4 points, 5 and 6 both mean route point 0, and 7 and 8 route point 1.
  int const de_ruta = punto > p ? (punto - p - 1) / 2 : -1;
  // Profile and route are stored without the offset that the mesh includes, so they are shifted to
  // lie over it.
  d->PushMultMatrix(TMatriz4::Translation(profile_offset));
  d->SetColor(TColorIG(0));
  profile.Draw(dc, false, de_perfil);
  route.Draw(dc, false, de_ruta);
  d->PopModelView();
  // Marked after the matrix is popped, or the offset would be applied to it twice.
  if (punto == 0) MarkPoint(dc, profile_offset);
}

// ---- Revolution ----

void TElementoRevolution::Lee(CDString const& valor, DString& error) {
  Vector<DString> campos(0, 3);
  int const n = Campos3Di(valor, '|', 3, campos);
  LeeCoord3Di(axis_a, campos[0]);
  if (n < 2) {
    error += "REVOLUTION: Needs three fields separated by | \r\n";
    return;
  }
  LeeCoord3Di(axis_b, campos[1]);
  if (n < 3) {
    error += "REVOLUTION: Needs three fields separated by | \r\n";
    return;
  }
  profile.Lee(campos[2], error);
  if (profile.count < 2) return;
  // No line to turn about: the rings would be scaled instead of turned.
  if ((axis_b - axis_a).Length() < 1e-9) {
    error += "REVOLUTION: axis points coincide\r\n";
    return;
  }
  // The distance to the axis takes the part of the scale: where the radius changes sharply along
  // the profile, points are added.
  if (texture != nullptr) {
    TLine3D eje;
    eje.SetFromPoints(axis_a, axis_b);
    Vector<double> distancias(profile.count, 20);
    for (int i = 0; i < profile.count; ++i) {
      double const r = eje.DistanceToPoint(profile.points[i]);
      distancias.Add(&r);
    }
    Subdivide(profile, distancias);
  }
  // The last ring, at a full turn, lies on the first. It closes the surface and lets the texture
  // reach u = 1 there.
  constexpr int kAnillos = 17;
  Anillos anillos(kAnillos);
  // The u polyline: the 17 points (k, 0, 0).
  TElementoPolilinea recta(scene);
  DString puntos_recta;
  for (int k = 0; k < kAnillos; ++k) {
    if (k > 0) puntos_recta += ":";
    puntos_recta += "[";
    puntos_recta.strcatnum(k);
    puntos_recta += ",0,0]";
  }
  DString sin_error;
  // Equal unit spacing makes u = k / 16, so ring 4, a quarter turn, gets 0.25.
  recta.Lee(puntos_recta, sin_error);
  for (int k = 0; k < kAnillos; ++k) {
    TMatriz4 const giro = TMatriz4::RotationAboutLine(axis_a, axis_b, k * M_PI / 8);
    anillos.a[k] = new TElementoPolilinea(scene);
    anillos.a[k]->CopyPoints(profile);
    for (int j = 0; j < profile.count; ++j) anillos.a[k]->points[j] = giro.TransformAffine(profile.points[j]);
  }
  // No side is chosen here: reversed keeps the value it had, false by default.
  BuildMesh(anillos.a.get(), kAnillos, profile, recta);
}

void TElementoRevolution::Draw(IDC& dc, bool seleccionado, int punto) {
  TElementoQuads::Draw(dc, seleccionado, punto);
  // The axis sets no colour of its own; after a mesh has been drawn selected, it takes the white
  // left by DrawNormals.
  if (seleccionado && dc.driver != nullptr) dc.driver->DrawLine3D(axis_a, axis_b);
}
