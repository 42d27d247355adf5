#pragma once

#include "engine/base/color_ig.h"
#include "engine/base/dstring.h"
#include "engine/base/export.h"
#include "engine/gl3d/vector2d.h"

class IDC;
class TScene3D;
class TTextura3Di;

// The elements a 3D model is made of. Each reads its value text once (the notations of the 3DI lines),
// derives its geometry from it and draws itself in model coordinates through the drawing context's
// OpenGL driver while the scene has set up the model transform. Surfaces are flat-shaded on the
// processor with the default light. A value in the wrong form is raised as a `TErrorTexto` carrying
// the element's message.
class QUORV_API TElementoObj3D {
 public:
  TElementoObj3D(TScene3D* escena, int num_puntos);
  virtual ~TElementoObj3D();
  TElementoObj3D(TElementoObj3D const&) = delete;
  TElementoObj3D& operator=(TElementoObj3D const&) = delete;

  // `seleccionado` for the element chosen in the scene, `punto` its chosen point or -1.
  virtual void Draw(IDC& dc, bool seleccionado, int punto) = 0;
  virtual void Lee(CDString const& valor, DString& error) = 0;
  // A point of the element within 8 pixels (Manhattan) of the screen position: its index.
  virtual bool HitTest(IDC& dc, vector2D const& pantalla, int& indice);

  // Black axes of size 30 at the point.
  void MarkPoint(IDC& dc, vector3D const& p);
  int NumPuntos() const { return num_puntos_; }

  // Fields, in order.
  TScene3D* scene;
  vector3D* points;
  TColorIG color;
  int line_width = 1;
  int line = -1;
  TTextura3Di* texture = nullptr;

 protected:
  // The first n points projected by the driver; the first within 8 pixels wins.
  bool HitTestPoints3D(IDC& dc, vector2D const& pantalla, int n, int& indice);
  // The element's colour shaded by the default light with the normal.
  void ShadeAndSet(IDC& dc, vector3D const& normal, bool dos_caras);
  // The points array made n long, the first points kept and the new ones (0, 0, 0).
  void SetPointCount(int n);

 private:
  int num_puntos_;
};

class QUORV_API TElementoTriang3D : public TElementoObj3D {
 public:
  explicit TElementoTriang3D(TScene3D* escena) : TElementoObj3D(escena, 4) {}
  void Draw(IDC& dc, bool seleccionado, int punto) override;
  void Lee(CDString const& valor, DString& error) override;
  bool HitTest(IDC& dc, vector2D const& pantalla, int& indice) override { return HitTestPoints3D(dc, pantalla, 3, indice); }
  // normalise((p1 - p0) x (p2 - p1)) of the first three points; a zero vector stays zero.
  static vector3D ComputeNormal(vector3D const* p);
  vector3D normal;
};

class QUORV_API TElementoQuad3D : public TElementoObj3D {
 public:
  explicit TElementoQuad3D(TScene3D* escena) : TElementoObj3D(escena, 5) {}
  void Draw(IDC& dc, bool seleccionado, int punto) override;
  void Lee(CDString const& valor, DString& error) override;
  bool HitTest(IDC& dc, vector2D const& pantalla, int& indice) override { return HitTestPoints3D(dc, pantalla, 4, indice); }
  vector3D normal;
};

class QUORV_API TElementoPolygon3D : public TElementoObj3D {
 public:
  TElementoPolygon3D(TScene3D* escena, int n);
  ~TElementoPolygon3D() override;
  void Draw(IDC& dc, bool seleccionado, int punto) override;
  // Accepts anything: the points are set by whoever makes the polygon.
  void Lee(CDString const&, DString&) override {}
  int count;
  vector3D normal = vector3D(0, 0, 1);
  // count pairs of texels, or none.
  double* texture_coords = nullptr;
};

class QUORV_API TElementoCono3D : public TElementoObj3D {
 public:
  explicit TElementoCono3D(TScene3D* escena) : TElementoObj3D(escena, 2) {}
  void Draw(IDC& dc, bool seleccionado, int punto) override;
  void Lee(CDString const& valor, DString& error) override;
  bool HitTest(IDC& dc, vector2D const& pantalla, int& indice) override { return HitTestPoints3D(dc, pantalla, 2, indice); }
  double radius1 = 0.0;
  double radius2 = 0.0;
};

class QUORV_API TElementoCylinder3D : public TElementoCono3D {
 public:
  explicit TElementoCylinder3D(TScene3D* escena) : TElementoCono3D(escena) {}
  void Lee(CDString const& valor, DString& error) override;
};

class QUORV_API TElementoElipsoide3D : public TElementoObj3D {
 public:
  explicit TElementoElipsoide3D(TScene3D* escena) : TElementoObj3D(escena, 1) {}
  void Draw(IDC& dc, bool seleccionado, int punto) override;
  void Lee(CDString const& valor, DString& error) override;
  bool HitTest(IDC& dc, vector2D const& pantalla, int& indice) override { return HitTestPoints3D(dc, pantalla, 1, indice); }
  double r1 = 0.0, r2 = 0.0, r3 = 0.0;
  vector3D axis1 = vector3D(1, 0, 0);
  vector3D axis2 = vector3D(0, 1, 0);
};

class QUORV_API TElementoEsfera3D : public TElementoElipsoide3D {
 public:
  explicit TElementoEsfera3D(TScene3D* escena) : TElementoElipsoide3D(escena) {}
  void Lee(CDString const& valor, DString& error) override;
};

class QUORV_API TElementoPrisma3D : public TElementoObj3D {
 public:
  explicit TElementoPrisma3D(TScene3D* escena) : TElementoObj3D(escena, 8) {}
  void Draw(IDC& dc, bool seleccionado, int punto) override;
  void Lee(CDString const& valor, DString& error) override;
  // Corners about the centre with the sizes along x, y and z, and the six face normals.
  void SetBox(vector3D const& centro, vector3D const& lados);
  vector3D normals[6];
};

class QUORV_API TElementoCubo3D : public TElementoPrisma3D {
 public:
  explicit TElementoCubo3D(TScene3D* escena) : TElementoPrisma3D(escena) {}
  void Lee(CDString const& valor, DString& error) override;
};

class QUORV_API TElementoLinea : public TElementoObj3D {
 public:
  explicit TElementoLinea(TScene3D* escena) : TElementoObj3D(escena, 2) {}
  void Draw(IDC& dc, bool seleccionado, int punto) override;
  void Lee(CDString const& valor, DString& error) override;
  bool HitTest(IDC& dc, vector2D const& pantalla, int& indice) override { return HitTestPoints3D(dc, pantalla, 2, indice); }
};

// An outline of 16 segments; the disk fills it.
class QUORV_API TElementoCircle : public TElementoObj3D {
 public:
  explicit TElementoCircle(TScene3D* escena) : TElementoObj3D(escena, 17) {}
  void Draw(IDC& dc, bool seleccionado, int punto) override;
  // Centre, normal (normalised; a zero one is refused) and radius.
  void Lee(CDString const& valor, DString& error) override;
  int segments = 16;
  vector3D center;
  vector3D normal;
  double radius = 0.0;
  bool filled = false;
  // 17 pairs of texels over the texture's width (with a texture).
  double texture_coords[34] = {};
};

class QUORV_API TElementoDisco : public TElementoCircle {
 public:
  explicit TElementoDisco(TScene3D* escena) : TElementoCircle(escena) { filled = true; }
};

// Pushes the model-view matrix and multiplies it by its own.
class QUORV_API TElementoPush : public TElementoObj3D {
 public:
  explicit TElementoPush(TScene3D* escena) : TElementoObj3D(escena, 0) {}
  void Draw(IDC& dc, bool seleccionado, int punto) override;
  // Column order.
  float matrix[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
};

class QUORV_API TElementoPushScale : public TElementoPush {
 public:
  explicit TElementoPushScale(TScene3D* escena) : TElementoPush(escena) {}
  // A factor below 0.00001 scales by 1.
  void Lee(CDString const& valor, DString& error) override;
};

class QUORV_API TElementoPushTrans : public TElementoPush {
 public:
  explicit TElementoPushTrans(TScene3D* escena) : TElementoPush(escena) {}
  void Lee(CDString const& valor, DString& error) override;
};

class QUORV_API TElementoPushTurn : public TElementoPush {
 public:
  explicit TElementoPushTurn(TScene3D* escena) : TElementoPush(escena) {}
  // "axis|degrees", right-handed about the axis (normalised; a zero one is refused).
  void Lee(CDString const& valor, DString& error) override;
};

class QUORV_API TElementoPop : public TElementoObj3D {
 public:
  explicit TElementoPop(TScene3D* escena) : TElementoObj3D(escena, 0) {}
  void Draw(IDC& dc, bool seleccionado, int punto) override;
  // "Error invalid POP command" when no push is open.
  void Lee(CDString const& valor, DString& error) override;
};
