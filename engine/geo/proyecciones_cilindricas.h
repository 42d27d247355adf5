#pragma once

#include "engine/base/export.h"
#include "engine/geo/proyeccion_virtual.h"

// The projections without zones or free parameters. Their datum argument only chooses the ellipsoid
// whose semi-major axis a they scale by (the plate carrée not even that).

// Geographic coordinates: longitude as x and latitude as y, in degrees, or stretched to metres along
// the equator's scale (a per radian) when metric.
class QUORV_API TProyeccionLatLon : public TProyeccionVirtual {
 public:
  TProyeccionLatLon();

  bool Forward(TPuntoGrados const& grados, vector3D& salida, int datum) override;
  bool Inverse(vector3D const& proyectado, TPuntoGrados& grados, int datum) override;
  DString Short_Name() override;
  DString Display_Name() override;
  void List_Params(TListaParamProy& lista, bool flag) override;
  void Set_Metric(bool m) override { metrico = m; }
  bool Is_Predefined() override { return true; }
  bool Allowed_For(int) override { return true; }
  void Scale_Factors(TPuntoCoord const& punto, double& kx, double& ky) override;
  TProyeccionVirtual* Clone() override;

 protected:
  explicit TProyeccionLatLon(int id_clase);
};

// The same as lat/long under its own id; its clones keep that id, so the table of used projections
// finds them again.
class QUORV_API TProyeccionLatLonGrados : public TProyeccionLatLon {
 public:
  TProyeccionLatLonGrados();
  TProyeccionVirtual* Clone() override;
};

// Mercator on the sphere of radius a (the web maps' EPSG 3857 on WGS 84).
class QUORV_API TProyeccionMercator : public TProyeccionVirtual {
 public:
  TProyeccionMercator();

  bool Forward(TPuntoGrados const& grados, vector3D& salida, int datum) override;
  bool Inverse(vector3D const& proyectado, TPuntoGrados& grados, int datum) override;
  DString Short_Name() override;
  DString Display_Name() override;
  bool Allowed_For(int) override { return true; }
  void Scale_Factors(TPuntoCoord const& punto, double& kx, double& ky) override;
  TProyeccionVirtual* Clone() override;
};

// Mercator on the ellipsoid (EPSG Mercator variant A, scale 1, no false origin). The eccentricity is
// WGS 84's whatever the datum; only a follows the datum. The inverse is a series in the conformal
// latitude to sin 8χ, within 1e-9 degree (0.1 mm) of the exact inverse.
class QUORV_API TProyeccionMercatorElliptical : public TProyeccionVirtual {
 public:
  TProyeccionMercatorElliptical();

  bool Forward(TPuntoGrados const& grados, vector3D& salida, int datum) override;
  bool Inverse(vector3D const& proyectado, TPuntoGrados& grados, int datum) override;
  DString Short_Name() override;
  DString Display_Name() override;
  bool Allowed_For(int) override { return true; }
  void Scale_Factors(TPuntoCoord const& punto, double& kx, double& ky) override;
  TProyeccionVirtual* Clone() override;
};

// Plate carrée with true scale on the parallel 46.5 degrees, on the sphere of WGS 84's a whatever the
// datum.
class QUORV_API TProyeccionEquirectangular : public TProyeccionVirtual {
 public:
  TProyeccionEquirectangular();

  bool Forward(TPuntoGrados const& grados, vector3D& salida, int datum) override;
  bool Inverse(vector3D const& proyectado, TPuntoGrados& grados, int datum) override;
  DString Short_Name() override;
  DString Display_Name() override;
  TProyeccionVirtual* Clone() override;
};

// The semi-major axis in metres of the datum (-1 the current one); false for an index that names no
// datum.
bool Semieje_Datum(int datum, double& a);
