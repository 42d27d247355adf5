#pragma once

#include "engine/base/dstring.h"
#include "engine/base/export.h"
#include "engine/geo/proyeccion_virtual.h"

// The Lambert projections on the ellipsoid of a datum: the conformal conic with two standard parallels
// (EPSG Lambert Conic Conformal (2SP)) with the French NTF zones and Lambert 93, the conformal conic
// with one parallel (EPSG LCC (1SP)) and the oblique azimuthal equal-area projection (EPSG LAEA). The
// constants belong to one datum's ellipsoid and are computed again when a conversion names another.
//
// Accuracy: the conic forward formulas are closed; the conic inverses iterate the latitude until it
// moves by 0.1 arc second, then once more (within 1e-8 degree of PROJ), and give up after 20 rounds;
// the equal-area inverse is a series in the authalic latitude to sin 6β, within 1e-8 degree.

// The conic constants shared by the conformal projections.
class QUORV_API TBaseLambert {
 public:
  TBaseLambert();
  virtual ~TBaseLambert();

  // ρ = F·a·t^n (the one-parallel class scales it by k0).
  virtual double Radius(double t);

  double M_Factor(double phi) const;
  // False when tan(π/4 − φ/2) exceeds 1e10 in magnitude (the pole).
  bool T_Factor(double phi, double& t) const;
  // Takes the ellipsoid of the datum (negative: the current one); false for an index that names none.
  bool Elipsoide(int datum_indice);
  // x and y of the isometric t at the longitude (degrees).
  bool Directa_Conica(double t, double longitud, double rho0, vector3D& salida);
  int Datum_Resuelto() const { return datum_resuelto_; }
  // The cone's inverse at the (adjusted) northing, for a radius F·a·t^n scaled by k; false when |F·a|
  // is below fa_min or the latitude does not settle.
  bool Inversa_Conica(vector3D const& proyectado, double norte, double rho0, double k, double fa_min,
                      TPuntoGrados& grados) const;

  double meridiano_central = 0.0;
  double falso_este = 0.0;
  double falso_norte = 0.0;
  int datum = -1;
  double lambda0 = 0.0;
  double F = 0.0;
  double n = 0.0;

 protected:
  // The ellipsoid the constants were computed on.
  double a_ = 0.0;
  double e_ = 0.0;
  double e2_ = 0.0;
  // The resolved index of `datum` when the constants were last computed; -2 before.
  int datum_resuelto_ = -2;
};

class QUORV_API TProyeccionLambert_2SP : public TProyeccionVirtual, public TBaseLambert {
 public:
  TProyeccionLambert_2SP();

  bool Forward(TPuntoGrados const& grados, vector3D& salida, int datum) override;
  bool Inverse(vector3D const& proyectado, TPuntoGrados& grados, int datum) override;
  DString Short_Name() override { return nombre; }
  DString Display_Name() override;
  // First parallel, second parallel, origin latitude, central meridian, false easting, false northing.
  void Write_Params(DString& texto) override;
  bool Read_Params(Vector<DString>& palabras) override;
  // OziExplorer's order; the origin latitude becomes the mean of the parallels.
  bool Read_Foreign_Params(Vector<DString>& palabras) override;
  bool Init_Constants() override;
  // Only a definition carrying all ten keys (mask 1023).
  bool Set_Definition(TDefinicionProy const& definicion, int id) override;
  bool Is_Predefined() override { return definida_fichero; }
  bool Allowed_For(int) override { return true; }
  void Valid_Area(TRectCoord& area) override;
  TProyeccionVirtual* Clone() override;
  // Called by the inverse on the northing before it is used; nothing in every class here.
  virtual void Adjust_Northing(double* norte);

  DString nombre;
  double latitud_origen;
  double paralelo1;
  double paralelo2;
  double phi1 = 0, phi2 = 0, phi0 = 0, m1 = 0, m2 = 0, t1 = 0, t2 = 0, t0 = 0, rho0 = 0;
  // Init_Constants succeeded for the current parameters and ellipsoid.
  bool constantes_ok = false;

 protected:
  // A zone with fixed parameters (the French zones, Lambert 93).
  TProyeccionLambert_2SP(int id_clase, char const* nombre_clase, double lat0, double p1, double p2, double lon0,
                         double fe, double fn, char const* datum_preferido_nombre);
  // A new object of this class (its constructor's values), to receive a clone's parameters.
  virtual TProyeccionLambert_2SP* Nueva();
  // Takes the datum of a conversion, recomputing the constants when it is another.
  bool Prepara(int datum_arg);
};

// The NTF zones of France (Paris meridian in Greenwich degrees) and Lambert 93: complete by themselves,
// their parameter words change nothing.
class QUORV_API TProyeccionLambert_Fija : public TProyeccionLambert_2SP {
 public:
  void Write_Params(DString&) override {}
  bool Read_Params(Vector<DString>&) override { return true; }
  bool Read_Foreign_Params(Vector<DString>&) override { return true; }
  bool Is_Predefined() override { return true; }

 protected:
  using TProyeccionLambert_2SP::TProyeccionLambert_2SP;
};

class QUORV_API TProyeccionLambert_I : public TProyeccionLambert_Fija {
 public:
  TProyeccionLambert_I();
  TProyeccionLambert_2SP* Nueva() override { return new TProyeccionLambert_I; }
};

class QUORV_API TProyeccionLambert_II : public TProyeccionLambert_Fija {
 public:
  TProyeccionLambert_II();
  TProyeccionLambert_2SP* Nueva() override { return new TProyeccionLambert_II; }

 protected:
  TProyeccionLambert_II(int id_clase, char const* nombre_clase);
};

class QUORV_API TProyeccionLambert_III : public TProyeccionLambert_Fija {
 public:
  TProyeccionLambert_III();
  TProyeccionLambert_2SP* Nueva() override { return new TProyeccionLambert_III; }
};

class QUORV_API TProyeccionLambert_IV : public TProyeccionLambert_Fija {
 public:
  TProyeccionLambert_IV();
  TProyeccionLambert_2SP* Nueva() override { return new TProyeccionLambert_IV; }
};

class QUORV_API TProyeccionLambert_II_etendu : public TProyeccionLambert_II {
 public:
  TProyeccionLambert_II_etendu();
  DString Short_Name() override;
  DString Display_Name() override { return Short_Name(); }
  TProyeccionLambert_2SP* Nueva() override { return new TProyeccionLambert_II_etendu; }
};

class QUORV_API TProyeccionLambert_93 : public TProyeccionLambert_Fija {
 public:
  TProyeccionLambert_93();
  DString Display_Name() override { return DString("Lambert-93"); }
  TProyeccionLambert_2SP* Nueva() override { return new TProyeccionLambert_93; }
};

class QUORV_API TProyeccionLambert_1SP : public TProyeccionVirtual, public TBaseLambert {
 public:
  TProyeccionLambert_1SP();

  double Radius(double t) override;
  bool Forward(TPuntoGrados const& grados, vector3D& salida, int datum) override;
  bool Inverse(vector3D const& proyectado, TPuntoGrados& grados, int datum) override;
  DString Short_Name() override { return DString("Lambert 1SP"); }
  DString Display_Name() override { return Short_Name(); }
  // Origin latitude, central meridian, false easting, false northing, scale factor.
  void Write_Params(DString& texto) override;
  bool Read_Params(Vector<DString>& palabras) override;
  bool Init_Constants() override;
  bool Allowed_For(int) override { return true; }
  TProyeccionVirtual* Clone() override;

  double latitud_origen;
  double escala;
  double m0 = 0, t0 = 0, rho0 = 0, phi0 = 0;
  bool constantes_ok = false;

 private:
  bool Prepara(int datum_arg);
};

class QUORV_API TProyeccionLambert_AzimuthalEqualArea : public TProyeccionVirtual {
 public:
  TProyeccionLambert_AzimuthalEqualArea();

  bool Forward(TPuntoGrados const& grados, vector3D& salida, int datum) override;
  bool Inverse(vector3D const& proyectado, TPuntoGrados& grados, int datum) override;
  DString Short_Name() override { return DString("Lambert AzimuthalEqualArea"); }
  DString Display_Name() override { return Short_Name(); }
  // Origin latitude, origin longitude, false easting, false northing.
  void Write_Params(DString& texto) override;
  bool Read_Params(Vector<DString>& palabras) override;
  bool Read_Foreign_Params(Vector<DString>& palabras) override;
  void List_Params(TListaParamProy& lista, bool flag) override;
  bool Init_Constants() override;
  // Only a definition carrying all ten keys (mask 1023).
  bool Set_Definition(TDefinicionProy const& definicion, int id) override;
  bool Allowed_For(int) override { return true; }
  TProyeccionVirtual* Clone() override;

  double latitud_origen = 0.0;
  double longitud_origen = 0.0;
  double falso_este = 0.0;
  double falso_norte = 0.0;
  double phi0 = 0, lambda0 = 0, Rq = 0, q = 0, q0 = 0, qp = 0, a = 0, e = 0, e2 = 0, e4 = 0, e6 = 0;
  bool preparada = false;

 private:
  int datum_ = -1;
  int datum_resuelto_ = -2;
  bool Prepara(int datum_arg);
  double Q(double phi) const;
};
