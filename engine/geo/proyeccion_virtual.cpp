/*
 * Provides the common behaviour of projections: neutral defaults for optional features, conversion
 * of stored points, comparison and cloning. Coord_To_Proj turns a point into degrees and calls the
 * derived Forward, while Proj_To_Coord calls Inverse and stores the degrees it gets. Same_As
 * relies on what derived classes expose through List_Params and Write_Params, so a parameter that
 * appears in neither does not count in the comparison. TParamProy entries hold pointers to a
 * projection's live fields, not copies of their values.
 */
#include "engine/geo/proyeccion_virtual.h"

#include <cmath>
#include <cstdio>

#include "engine/geo/punto_coord.h"

namespace {

// Below these the adjustment changes nothing worth a conversion: a millimetre of shift, a thousandth
// of vertical scale.
constexpr double kAjusteMin = 0.001;
// Parameters equal within this are the same projection (a micro-degree, a micro-metre).
constexpr double kParamIgual = 1e-6;
// Projected coordinates beyond this are no position on any projection of the Earth.
constexpr double kProyMax = 1e18;

// Returns the entry after inserting it, so the caller can still attach the pointer that matches
// its type. Only that pointer should be set, as Same_As picks the one to read by tipo.
TParamProy* Nuevo(VectorP<TParamProy>& lista, int tipo, char const* etiqueta) {
  TParamProy* p = new TParamProy;
  p->tipo = tipo;
  p->etiqueta = etiqueta;
  lista.Insert(p);
  return p;
}

}  // namespace

void Anyade_Param(DString& texto, double valor, char const* tras) {
  // Room for the widest double in %.8f (DBL_MAX has 309 digits before the point).
  char buffer[352];
  // Fixed notation with eight decimals, independent of the size of the value. Same_As compares
  // these texts, so differences too small for the eighth decimal disappear: 3.000000001 and 3.0
  // both give "3.00000000".
  std::snprintf(buffer, sizeof buffer, "%.8f%s", valor, tras);
  texto += buffer;
}

// ---- TAjusteProy ----

bool TAjusteProy::Is_Adjusted() const {
  // Any unit other than metres counts by itself; the numbers must differ by more than the
  // threshold, so a shift of 0.0005 is ignored and one of 0.002 is not.
  return unidad_horizontal != kMetros || unidad_vertical != kMetros ||
         std::fabs(static_cast<double>(factor_vertical) - 1.0) > kAjusteMin || std::fabs(desplazamiento.x) > kAjusteMin ||
         std::fabs(desplazamiento.y) > kAjusteMin;
}

bool TAjusteProy::Same_Adjustment(TAjusteProy const& a, TAjusteProy const& b) {
  // Two inactive adjustments are equal whatever their fields hold. If either is active, all the
  // fields below are compared.
  if (!a.activo && !b.activo) return true;
  return a.unidad_horizontal == b.unidad_horizontal && a.unidad_vertical == b.unidad_vertical &&
         std::fabs(static_cast<double>(a.factor_vertical) - b.factor_vertical) <= kAjusteMin &&
         std::fabs(a.desplazamiento.x - b.desplazamiento.x) <= kAjusteMin &&
         std::fabs(a.desplazamiento.y - b.desplazamiento.y) <= kAjusteMin;
}

// ---- TParamProy ----

void TParamProy::Add_Angle(VectorP<TParamProy>& lista, double* valor, char const* etiqueta, bool latitud) {
  TParamProy* p = Nuevo(lista, kAngulo, etiqueta);
  p->valor_doble = valor;
  // Same_As also compares this flag, so a latitude and a longitude of equal value are not taken
  // for the same parameter.
  p->latitud = latitud;
}

void TParamProy::Add_Number(VectorP<TParamProy>& lista, double* valor, char const* etiqueta) {
  Nuevo(lista, kNumero, etiqueta)->valor_doble = valor;
}

void TParamProy::Add_Bool(VectorP<TParamProy>& lista, bool* valor, char const* etiqueta) {
  Nuevo(lista, kSiNo, etiqueta)->valor_bool = valor;
}

void TParamProy::Add_Small_Int(VectorP<TParamProy>& lista, int8_t* valor, char const* etiqueta, int minimo,
                               int maximo) {
  TParamProy* p = Nuevo(lista, kEnteroCorto, etiqueta);
  p->valor_corto = valor;
  p->minimo = minimo;
  p->maximo = maximo;
}

bool TParamProy::Same_As(TParamProy const& otro) const {
  // An entry of type 0 matches nothing, not even itself.
  if (tipo != otro.tipo || tipo == 0) return false;
  switch (tipo) {
    case kAngulo:
      if (latitud != otro.latitud) return false;
      [[fallthrough]];
    case kNumero:
      // A missing pointer on either side means different, and the null tests must come before the
      // values are read. NaN also fails the comparison.
      return valor_doble != nullptr && otro.valor_doble != nullptr &&
             std::fabs(*valor_doble - *otro.valor_doble) <= kParamIgual;
    case kEntero:
      return valor_entero != nullptr && otro.valor_entero != nullptr && *valor_entero == *otro.valor_entero;
    case kSiNo:
      return valor_bool != nullptr && otro.valor_bool != nullptr && *valor_bool == *otro.valor_bool;
    case kEnteroCorto:
      return valor_corto != nullptr && otro.valor_corto != nullptr && *valor_corto == *otro.valor_corto;
    default:
      return false;
  }
}

// ---- TProyeccionVirtual ----

TProyeccionVirtual::TProyeccionVirtual(int id_)
    : id(id_), metrico(true), definida_fichero(false), datum_preferido(-1) {}

TProyeccionVirtual::~TProyeccionVirtual() {}

void TProyeccionVirtual::Write_Params(DString&) {}
// Reports success although nothing is read, so a projection without parameters accepts any line.
// Set_Definition below does the opposite and refuses unless a class overrides it.
bool TProyeccionVirtual::Read_Params(Vector<DString>&) { return true; }
bool TProyeccionVirtual::Read_Foreign_Params(Vector<DString>&) { return true; }
bool TProyeccionVirtual::Reserved_Flag() { return false; }
void TProyeccionVirtual::Full_Name(DString& texto) { texto = Display_Name(); }
void TProyeccionVirtual::List_Params(TListaParamProy&, bool) {}
bool TProyeccionVirtual::Init_Constants() { return true; }
void TProyeccionVirtual::Set_Zone(uint16_t) {}
// Writes 0 rather than leaving the caller's variable unset.
void TProyeccionVirtual::Get_Zone(uint16_t& zona) { zona = 0; }
void TProyeccionVirtual::Set_Metric(bool) {}
bool TProyeccionVirtual::Set_Definition(TDefinicionProy const&, int) { return false; }
bool TProyeccionVirtual::Is_Predefined() { return false; }
bool TProyeccionVirtual::Allowed_For(int) { return false; }
bool TProyeccionVirtual::Has_Zone_Text() { return false; }
bool TProyeccionVirtual::Has_Zones() { return false; }
void TProyeccionVirtual::Valid_Area(TRectCoord&) {}
void TProyeccionVirtual::Set_Zone_From_Coord(TPuntoCoord const&) {}

void TProyeccionVirtual::Scale_Factors(TPuntoCoord const&, double& kx, double& ky) {
  // A factor of 1 on both axes means no scale correction unless a class supplies its own.
  kx = 1.0;
  ky = 1.0;
}

bool TProyeccionVirtual::To_Zone_Point(vector3D const& proyectado, TPuntoProyZona& salida) {
  // Only the coordinates are written; zona and norte in salida keep whatever the caller had in
  // them.
  salida.x = proyectado.x;
  salida.y = proyectado.y;
  salida.z = proyectado.z;
  return true;
}

bool TProyeccionVirtual::From_Zone_Point(TPuntoProyZona const& punto, vector3D& salida) {
  salida.x = punto.x;
  salida.y = punto.y;
  salida.z = punto.z;
  return true;
}

bool TProyeccionVirtual::Coord_To_Proj(TPuntoCoordE const& punto, vector3D& salida, int datum) {
  TPuntoGrados grados;
  if (!punto.Get_Grados(grados, datum)) return false;
  // Must come before Forward, because some implementations, UTM among them, write only x and y.
  // Those that set z themselves overwrite it.
  salida.z = punto.altitud;
  return Forward(grados, salida, datum);
}

bool TProyeccionVirtual::Proj_To_Coord(vector3D const& proyectado, TPuntoCoordE& punto, int datum) {
  TPuntoGrados grados;
  grados.altitud = static_cast<float>(proyectado.z);
  // Written so that NaN is refused with the values beyond any projection.
  if (!(std::fabs(proyectado.x) <= kProyMax) || !(std::fabs(proyectado.y) <= kProyMax)) return false;
  if (!Inverse(proyectado, grados, datum)) return false;
  // Reached only after a successful Inverse, so a failure leaves punto unchanged.
  punto.Set_Grados(grados);
  return true;
}

bool TProyeccionVirtual::Same_As(TProyeccionVirtual& otra) {
  // The id goes first, so the lists compared below come from the same kind of projection and can
  // be matched position by position.
  if (id != otra.id) return false;
  TListaParamProy mios, suyos;
  // The flag must be false: the automatic UTM lists nothing when it is true, and its zone would go
  // unnoticed here.
  List_Params(mios, false);
  otra.List_Params(suyos, false);
  if (mios.Count() != suyos.Count()) return false;
  for (int32_t i = 0; i < mios.Count(); ++i)
    if (!mios[i].Same_As(suyos[i])) return false;
  // The families that list nothing for the option pages (the transverse Mercator, the Lambert
  // conformal ones) still differ by their parameter blocks, which their written parameters carry.
  DString mis_params, sus_params;
  Write_Params(mis_params);
  otra.Write_Params(sus_params);
  if (mis_params != sus_params) return false;
  return TAjusteProy::Same_Adjustment(ajuste, otra.ajuste);
}

TProyeccionVirtual* TProyeccionVirtual::Clone_With_Adjustment() {
  // Clone copies the base fields but not the adjustment, so it is added here. The clone is a new
  // object that the caller has to release.
  TProyeccionVirtual* clon = Clone();
  clon->ajuste.unidad_horizontal = ajuste.unidad_horizontal;
  clon->ajuste.unidad_vertical = ajuste.unidad_vertical;
  clon->ajuste.desplazamiento = ajuste.desplazamiento;
  clon->ajuste.factor_vertical = ajuste.factor_vertical;
  // Comes last so that it works on all four copied fields; activo is not copied above.
  clon->ajuste.Actualiza();
  return clon;
}

// Derived Clone methods depend on this for the shared fields, so a new base field has to be added
// here or clones will silently lose it. ajuste is left to Clone_With_Adjustment.
void TProyeccionVirtual::Copia_Base_A(TProyeccionVirtual& clon) const {
  clon.id = id;
  clon.otros_nombres = otros_nombres;
  clon.nombre_fichero = nombre_fichero;
  clon.definida_fichero = definida_fichero;
  clon.datum_preferido = datum_preferido;
}
