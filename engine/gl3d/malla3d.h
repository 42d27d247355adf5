#pragma once

#include "engine/base/dstring.h"
#include "engine/base/export.h"
#include "engine/base/vectores.h"
#include "engine/gl3d/objeto3d.h"

// A polyline of a model: drawn as a strip, and the profile and route of the meshes below.
class QUORV_API TElementoPolilinea : public TElementoObj3D {
 public:
  explicit TElementoPolilinea(TScene3D* escena) : TElementoObj3D(escena, 0) {}
  ~TElementoPolilinea() override;
  void Draw(IDC& dc, bool seleccionado, int punto) override;
  // Coordinates separated by ":"; fewer than two report "Error reading POLYLINE " and leave no points.
  void Lee(CDString const& valor, DString& error) override;
  bool HitTest(IDC& dc, vector2D const& pantalla, int& indice) override {
    return HitTestPoints3D(dc, pantalla, count, indice);
  }
  // Pairs coordinate ":" scale (an expression); an odd last piece is ignored. Fewer than two pairs
  // report "Error reading POLYLINE Number " and answer false.
  bool LeeConValores(CDString const& valor, Vector<double>& escalas, DString& error);
  void ComputeLengths();
  void CopyPoints(TElementoPolilinea const& otra);
  // Every point p becomes p x factor + offset + position.
  void ScaleAndMove(vector3D const& offset, vector3D const& posicion, double factor);
  // Sum of point i x point i + 1.
  vector3D AreaVector() const;
  // c points (and values) evenly into segment i - 1, only for 1 <= i < count with one value per point.
  void InsertPoints(int i, int c, Vector<double>& valores);

  // Fields, in order.
  int count = 0;
  double total_length = 0.0;
  // count entries, the last 0.
  double* lengths = nullptr;
};

// One face of a mesh: four vertex indices in drawing order.
struct QUORV_API TQuadExtr {
  int v[4];
};

// A smooth-shaded mesh of quads: vertices in the points, one normal per vertex.
class QUORV_API TElementoQuads : public TElementoObj3D {
 public:
  explicit TElementoQuads(TScene3D* escena) : TElementoObj3D(escena, 0), quads(50, 50) {}
  ~TElementoQuads() override;
  // Each vertex in the element's colour shaded one-sided by its normal, as the vertex colours of the
  // quad.
  void Draw(IDC& dc, bool seleccionado, int punto) override;
  void Lee(CDString const&, DString&) override {}

  // Where consecutive values differ much, points inserted into the longer segments of the polyline
  // (the values with them), so a texture follows the change.
  static void Subdivide(TElementoPolilinea& p, Vector<double>& valores);
  // n rings of m points (m from the first ring), the quads between neighbouring rings and points, and
  // the vertex normals; texture coordinates along the u and v polylines with a texture.
  void BuildMesh(TElementoPolilinea* const* anillos, int n, TElementoPolilinea& v, TElementoPolilinea& u);

  // Fields, in order.
  Vector<TQuadExtr> quads;
  vector3D* normals = nullptr;
  // (u, v) per vertex, each 0 to 1; only for textured elements.
  double* texture_coords = nullptr;
  bool reversed = false;

 protected:
  // The white normal lines of every quad's vertices.
  void DrawNormals(IDC& dc);
};

// A profile swept along a route, scaled at each route point.
class QUORV_API TElementoXtrusion : public TElementoQuads {
 public:
  explicit TElementoXtrusion(TScene3D* escena)
      : TElementoQuads(escena), route_scales(20, 20), profile(escena), route(escena) {}
  void Draw(IDC& dc, bool seleccionado, int punto) override;
  // "offset|profile|route[|side]"; problems are reported in `error` and build no mesh.
  void Lee(CDString const& valor, DString& error) override;

  Vector<double> route_scales;
  TElementoPolilinea profile;
  TElementoPolilinea route;
  vector3D profile_offset;
};

// A profile turned once about the line through two points, in 16 steps.
class QUORV_API TElementoRevolution : public TElementoQuads {
 public:
  explicit TElementoRevolution(TScene3D* escena) : TElementoQuads(escena), profile(escena) {}
  void Draw(IDC& dc, bool seleccionado, int punto) override;
  // "A|B|profile"; problems are reported in `error` and build no mesh.
  void Lee(CDString const& valor, DString& error) override;

  TElementoPolilinea profile;
  vector3D axis_a;
  vector3D axis_b;
};
