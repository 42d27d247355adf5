#pragma once

#include "engine/base/dstring.h"
#include "engine/base/export.h"
#include "engine/geo/proyeccion_virtual.h"

// The remaining projections: Albers equal-area conic on the ellipsoid (Snyder's formulas; the inverse
// iterates the latitude to 1e-7 radian), the American polyconic on the sphere of the datum's a, the
// Swiss grid by its published polynomial (within about a metre of the rigorous CH1903 projection over
// Switzerland), and geocentric X, Y, Z on WGS 84.

class QUORV_API TProyeccionAlbers : public TProyeccionVirtual {
 public:
  TProyeccionAlbers();

  bool Forward(TPuntoGrados const& grados, vector3D& salida, int datum) override;
  bool Inverse(vector3D const& proyectado, TPuntoGrados& grados, int datum) override;
  DString Short_Name() override { return DString("Albers"); }
  DString Display_Name() override { return Short_Name(); }
  // First parallel, second parallel, origin latitude, central meridian, false easting, false northing.
  void Write_Params(DString& texto) override;
  bool Read_Params(Vector<DString>& palabras) override;
  // False for parameters that give a cone of n = 0 or no radius at the origin.
  bool Init_Constants() override;
  bool Allowed_For(int) override { return true; }
  TProyeccionVirtual* Clone() override;

  double meridiano_central = 0.0;
  double latitud_origen = 30.0;
  double falso_este = 0.0;
  double falso_norte = 0.0;
  double paralelo1 = 30.0;
  double paralelo2 = 45.0;
  double phi1 = 0, phi2 = 0, phi0 = 0, lambda0 = 0;
  int datum = -2;
  double a = 0, b = 0, C = 0, e2 = 0, e = 0, rho0 = 0, n = 0;
  bool constantes_ok = false;

 private:
  bool Prepara(int datum_arg);
};

class QUORV_API TProyeccionPolyconic : public TProyeccionVirtual {
 public:
  TProyeccionPolyconic();

  bool Forward(TPuntoGrados const& grados, vector3D& salida, int datum) override;
  bool Inverse(vector3D const& proyectado, TPuntoGrados& grados, int datum) override;
  DString Short_Name() override { return DString("Polyconic"); }
  DString Display_Name() override { return Short_Name(); }
  void Write_Params(DString& texto) override;
  bool Read_Params(Vector<DString>& palabras) override;
  bool Read_Foreign_Params(Vector<DString>& palabras) override;
  void List_Params(TListaParamProy& lista, bool flag) override;
  bool Init_Constants() override;
  bool Allowed_For(int) override { return true; }
  void Valid_Area(TRectCoord& area) override;
  TProyeccionVirtual* Clone() override;

  double meridiano_central = 0.0;
  double lambda0 = 0.0;
};

class QUORV_API TProyeccionSuiza : public TProyeccionVirtual {
 public:
  TProyeccionSuiza();

  bool Forward(TPuntoGrados const& grados, vector3D& salida, int datum) override;
  bool Inverse(vector3D const& proyectado, TPuntoGrados& grados, int datum) override;
  DString Short_Name() override { return DString("Swiss Grid"); }
  DString Display_Name() override { return Short_Name(); }
  bool Is_Predefined() override { return true; }
  bool Allowed_For(int) override { return true; }
  void Valid_Area(TRectCoord& area) override;
  TProyeccionVirtual* Clone() override;
};

// Earth-centred earth-fixed X, Y, Z in metres, on WGS 84 whatever the datum of the positions: a
// position of another datum is shifted to WGS 84 first (and back on the inverse). Id 24 uses the
// sphere of WGS 84's a.
class QUORV_API TProyeccionECEF : public TProyeccionVirtual {
 public:
  explicit TProyeccionECEF(bool esfera);

  bool Forward(TPuntoGrados const& grados, vector3D& salida, int datum) override;
  bool Inverse(vector3D const& proyectado, TPuntoGrados& grados, int datum) override;
  DString Short_Name() override { return DString("ECEF"); }
  DString Display_Name() override { return DString("Earth Centered Proyection, XYZ"); }
  TProyeccionVirtual* Clone() override;

  bool esfera;
};
