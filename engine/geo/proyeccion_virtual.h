#pragma once

#include <cstdint>

#include "engine/base/dstring.h"
#include "engine/base/export.h"
#include "engine/base/vectores.h"
#include "engine/gl3d/vector2d.h"

class TPuntoCoord;
class TPuntoCoordE;
class TPuntoGrados;
class TRectCoord;
class TDefinicionProy;

// Appends a parameter as the parameter texts write it: 8 decimals in the C locale, then `tras`.
QUORV_API void Anyade_Param(DString& texto, double valor, char const* tras = ",");

// A projected point with the text of its zone or grid square ("31T", "TG", "O") and its hemisphere.
class QUORV_API TPuntoProyZona : public vector3D {
 public:
  TPuntoProyZona() : norte(true) {}

  DString zona;
  bool norte;
};

// How projected coordinates are stored after the projection proper: x and y in another unit, then
// shifted, altitudes scaled. `activo` caches Is_Adjusted; every conversion reads only the flag, so
// whoever changes a field calls Actualiza.
class QUORV_API TAjusteProy {
 public:
  static constexpr int32_t kMetros = 10;
  static constexpr int32_t kPies = 14;

  bool Is_Adjusted() const;
  void Actualiza() { activo = Is_Adjusted(); }
  // Equal when neither changes anything, or when both change the same within 1 mm (z shift ignored).
  static bool Same_Adjustment(TAjusteProy const& a, TAjusteProy const& b);

  int32_t unidad_horizontal = kMetros;
  int32_t unidad_vertical = kMetros;
  vector3D desplazamiento;
  float factor_vertical = 1.0f;
  bool activo = false;
};

// One adjustable parameter of a projection, pointing into the projection that listed it: valid only
// while that projection lives.
class QUORV_API TParamProy {
 public:
  enum Tipo { kAngulo = 1, kNumero = 2, kEntero = 3, kSiNo = 4, kEnteroCorto = 5 };

  static void Add_Angle(VectorP<TParamProy>& lista, double* valor, char const* etiqueta, bool latitud);
  static void Add_Number(VectorP<TParamProy>& lista, double* valor, char const* etiqueta);
  static void Add_Bool(VectorP<TParamProy>& lista, bool* valor, char const* etiqueta);
  static void Add_Small_Int(VectorP<TParamProy>& lista, int8_t* valor, char const* etiqueta, int minimo, int maximo);

  // Equal kinds (not 0) and values; a record without its value is unequal to everything.
  bool Same_As(TParamProy const& otro) const;

  int tipo = 0;
  double* valor_doble = nullptr;
  int* valor_entero = nullptr;
  int minimo = -9999;
  int maximo = -9999;
  bool latitud = false;
  DString etiqueta;
  bool* valor_bool = nullptr;
  int8_t* valor_corto = nullptr;
};

// The list a projection fills with its parameters; it owns the records.
class QUORV_API TListaParamProy : public VectorP<TParamProy> {
 public:
  TListaParamProy() : VectorP<TParamProy>(5, 5, true) {}
};

// The base of every projection. Conversions between extended points and projected coordinates are
// built here on Forward and Inverse; the families override what their table of operations says.
// Operations report failure by answering false and never throw.
class QUORV_API TProyeccionVirtual {
 public:
  explicit TProyeccionVirtual(int id);
  virtual ~TProyeccionVirtual();

  virtual void Write_Params(DString& texto);
  virtual bool Read_Params(Vector<DString>& palabras);
  virtual bool Read_Foreign_Params(Vector<DString>& palabras);
  virtual bool Reserved_Flag();
  virtual bool Forward(TPuntoGrados const& grados, vector3D& salida, int datum) = 0;
  virtual bool Inverse(vector3D const& proyectado, TPuntoGrados& grados, int datum) = 0;
  virtual DString Short_Name() = 0;
  virtual DString Display_Name() = 0;
  virtual void Full_Name(DString& texto);
  virtual void List_Params(TListaParamProy& lista, bool flag);
  virtual bool Coord_To_Proj(TPuntoCoordE const& punto, vector3D& salida, int datum);
  virtual bool Proj_To_Coord(vector3D const& proyectado, TPuntoCoordE& punto, int datum);
  virtual bool Init_Constants();
  virtual void Set_Zone(uint16_t zona);
  virtual void Get_Zone(uint16_t& zona);
  virtual void Set_Metric(bool metrico);
  virtual bool Set_Definition(TDefinicionProy const& definicion, int id);
  virtual bool Is_Predefined();
  virtual bool Allowed_For(int uso);
  virtual bool To_Zone_Point(vector3D const& proyectado, TPuntoProyZona& salida);
  virtual bool From_Zone_Point(TPuntoProyZona const& punto, vector3D& salida);
  virtual bool Has_Zone_Text();
  virtual bool Has_Zones();
  virtual void Scale_Factors(TPuntoCoord const& punto, double& kx, double& ky);
  virtual void Valid_Area(TRectCoord& area);
  virtual void Set_Zone_From_Coord(TPuntoCoord const& punto);
  virtual TProyeccionVirtual* Clone() = 0;

  // Same id, the same listed parameters and the same adjustment.
  bool Same_As(TProyeccionVirtual& otra);
  // A clone carrying this projection's adjustment.
  TProyeccionVirtual* Clone_With_Adjustment();

  int Id() const { return id; }
  bool Is_Metric_Flag() const { return metrico; }

  int id;
  bool metrico;
  DString otros_nombres;
  DString nombre_fichero;
  TAjusteProy ajuste;
  bool definida_fichero;
  int datum_preferido;

 protected:
  // The fields a clone keeps from its original besides its own parameters.
  void Copia_Base_A(TProyeccionVirtual& clon) const;
};
