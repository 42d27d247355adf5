/*
 * Converts geographic points to plane coordinates and back through a handle around a projection
 * implementation. Project runs the implementation's Forward and then applies the unit and offset
 * adjustment; Unproject removes the adjustment first and then runs Inverse. An ordinary handle
 * owns and deletes its implementation, while a stock handle points into a locked table shared by
 * the whole run and takes a private clone before its zone or metric setting changes. The rectangle
 * and transform routines are built on the single-point conversions, so one corner that fails makes
 * the whole call fail.
 */
#include "engine/geo/proyeccion.h"

#include <cmath>

#include "engine/base/unidades.h"
#include "engine/base/var_config.h"
#include "engine/geo/ajustes_coordenadas.h"
#include "engine/geo/fit_transform.h"
#include "engine/geo/lista_proyecciones.h"
#include "engine/geo/proyeccion_albers.h"
#include "engine/geo/proyeccion_lambert.h"
#include "engine/geo/proyeccion_tm.h"
#include "engine/geo/proyecciones_cilindricas.h"
#include "engine/geo/punto_coord.h"
#include "engine/geo/rect_coord.h"
#include "engine/graphics/rect_ig.h"
#include "platform/critical_section.h"

namespace {

constexpr int kZonaUtmDefecto = 30;
// The unit conversions of the adjustment are of lengths.
constexpr TEnumTipoMagnitudes kMagnitudDistancia = 1;

// The projections used in this run, shared under 16-bit ids. Entries are never removed, so a stock
// handle's pointer stays valid for the run; the lock guards the list against registrations from
// several threads.
class TablaUsadas {
 public:
  // Slot 0 only keeps the place, because id 0 means "not registered" in Stock_Id and
  // Register_Used_Projection. The usable entries start with latitude/longitude at 1 and Mercator
  // at 2.
  TablaUsadas() : lista_(5, 5, true) {
    lista_.Insert(new TProyeccionLatLon);
    lista_.Insert(new TProyeccionLatLon);
    lista_.Insert(new TProyeccionMercator);
  }

  // The id serves directly as an index, so it must be that of a seeded entry or one that Registra
  // returned.
  TProyeccionVirtual* Entrada(uint16_t id) {
    Bloqueo b(seccion_);
    return &lista_[id];
  }

  int32_t Count() {
    Bloqueo b(seccion_);
    return lista_.Count();
  }

  // Returns the id of an equal entry or adds a new one. The search starts at 1 so that 0 is never
  // given for a match. Search and insertion share one lock, otherwise two threads could both add
  // the same projection.
  uint16_t Registra(TProyeccionVirtual* impl) {
    Bloqueo b(seccion_);
    for (int32_t i = 1; i < lista_.Count(); ++i) {
      TProyeccionVirtual& e = lista_[i];
      if (e.id == impl->id && e.Same_As(*impl)) return static_cast<uint16_t>(i);
    }
    // The table keeps a clone, so the caller still owns `impl` and may change or delete it
    // afterwards.
    lista_.Insert(impl->Clone_With_Adjustment());
    return static_cast<uint16_t>(lista_.Count() - 1);
  }

 private:
  // Releases the section in the destructor, so each return path of the table's methods leaves it
  // unlocked.
  class Bloqueo {
   public:
    explicit Bloqueo(plat::CriticalSection& s) : s_(s) { s_.Enter(); }
    ~Bloqueo() { s_.Leave(); }

   private:
    plat::CriticalSection& s_;
  };

  plat::CriticalSection seccion_;
  VectorP<TProyeccionVirtual> lista_;
};

TablaUsadas& Tabla() {
  // Built on first use, which the language makes thread-safe, so it does not depend on the
  // start-up order of other globals.
  static TablaUsadas tabla;
  return tabla;
}

TUnidades const& Unidades() {
  static TUnidades const unidades;
  return unidades;
}

// The adjustment on the way out (metres of the projection to stored coordinates) and back.
void Aplica_Ajuste(TAjusteProy const& a, vector3D& v) {
  // Units first, offset second, so the offset is expressed in the adjusted unit. With kilometres
  // and an offset of 0.5, 1000 metres become 1 and then 0.5. Height is left alone.
  if (a.unidad_horizontal != TAjusteProy::kMetros) {
    v.x = Unidades().Convierte(v.x, kMagnitudDistancia, TAjusteProy::kMetros, a.unidad_horizontal);
    v.y = Unidades().Convierte(v.y, kMagnitudDistancia, TAjusteProy::kMetros, a.unidad_horizontal);
  }
  v.x -= a.desplazamiento.x;
  v.y -= a.desplazamiento.y;
}

void Quita_Ajuste(TAjusteProy const& a, vector3D& v) {
  // The exact reverse order of Aplica_Ajuste: 0.5 plus the offset 0.5 is 1 kilometre, which
  // becomes 1000 metres. Swapping the steps would convert an offset that had not been added yet.
  v.x += a.desplazamiento.x;
  v.y += a.desplazamiento.y;
  if (a.unidad_horizontal != TAjusteProy::kMetros) {
    v.x = Unidades().Convierte(v.x, kMagnitudDistancia, a.unidad_horizontal, TAjusteProy::kMetros);
    v.y = Unidades().Convierte(v.y, kMagnitudDistancia, a.unidad_horizontal, TAjusteProy::kMetros);
  }
}

bool Finito(vector3D const& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// Returns a new object that the caller must own, or null for an id it does not build, such as 13;
// Create then turns to the catalogue.
TProyeccionVirtual* Construye(int id) {
  switch (id) {
    case 0: {
      int zona = *Coord_Settings().default_utm_zone;
      // A zone outside the globe would put the central meridian nowhere; the setting itself is left.
      if (zona < 1 || zona > 60) zona = kZonaUtmDefecto;
      return new TProyeccionUTM(zona, true);
    }
    case 1:
      return new TProyeccionLatLon;
    case 2:
      return new TProyeccionMercator;
    case 3:
      return new TProyeccionTransversalMercator;
    case 4:
      return new TProyeccionLambert_2SP;
    case 5:
      return new TProyeccionLambert_1SP;
    case 6:
      return new TProyeccion_TM_BNG;
    case 7:
      return new TProyeccion_TM_Irish;
    case 8:
      return new TProyeccionLambert_I;
    case 9:
      return new TProyeccionLambert_II;
    case 10:
      return new TProyeccionLambert_III;
    case 11:
      return new TProyeccionLambert_IV;
    case 12:
      return new TProyeccionLambert_II_etendu;
    case 14:
      return new TProyeccionSuiza;
    case 17:
      return new TProyeccionLatLonGrados;
    case 18:
      return new TProyeccionPolyconic;
    case 19:
      return new TProyeccionDefault;
    case 23:
      return new TProyeccionECEF(false);
    case 24:
      return new TProyeccionECEF(true);
    case 30:
      return new TProyeccionMercatorElliptical;
    default:
      return nullptr;
  }
}

}  // namespace

// ---- TProyeccion ----

TProyeccion::TProyeccion() : owns_(true), stock_id_(0), impl_(nullptr) {}

TProyeccion::~TProyeccion() { Release(); }

// Leaves the handle empty and marked as owner, ready for a new implementation. A shared table
// entry is let go without being deleted.
void TProyeccion::Release() {
  if (owns_) delete impl_;
  owns_ = true;
  impl_ = nullptr;
  stock_id_ = 0;
}

// Takes ownership of `impl`. It must not be the one already held, because that is released first.
void TProyeccion::Attach(TProyeccionVirtual* impl) {
  Release();
  impl_ = impl;
}

int TProyeccion::Id() const { return impl_ != nullptr ? impl_->id : -1; }

bool TProyeccion::Create(int id) {
  // The same id keeps the present object with its zone and adjustment rather than building a fresh
  // one.
  if (impl_ != nullptr && impl_->id == id) return true;
  // The old projection goes before the new one is known, so a false return leaves the handle
  // empty.
  Release();
  TProyeccionVirtual* impl = Construye(id);
  if (impl == nullptr) {
    // The ids the factory does not build are the catalogue's (file-defined ones included).
    TProyeccionVirtual const* entrada = Proyecciones_Engine().Find_By_Id(id);
    if (entrada == nullptr) return false;
    // The handle gets its own copy, so later changes of zone do not reach the catalogue entry.
    impl = const_cast<TProyeccionVirtual*>(entrada)->Clone_With_Adjustment();
  }
  Attach(impl);
  return true;
}

void TProyeccion::Create_TM(double meridiano_central) {
  TProyeccionTransversalMercator* tm = new TProyeccionTransversalMercator;
  tm->parametros.meridiano_central = meridiano_central;
  // The constants are derived from the parameters, so this has to follow the change of central
  // meridian.
  tm->Init_Constants();
  Attach(tm);
}

void TProyeccion::Assign(TProyeccion const* otra) {
  // Without this test, assigning a handle to itself would delete the implementation before it
  // could be cloned.
  if (otra == this) return;
  Release();
  // Copies even from a stock handle, so the result always owns its implementation and has no stock
  // id yet.
  if (otra != nullptr && otra->impl_ != nullptr) impl_ = otra->impl_->Clone_With_Adjustment();
}

bool TProyeccion::operator==(TProyeccion const& otra) const {
  // Covers two handles on the same table entry as well as two empty ones.
  if (impl_ == otra.impl_) return true;
  if (impl_ == nullptr || otra.impl_ == nullptr) return false;
  if (impl_->id != otra.impl_->id) return false;
  return impl_->Same_As(*otra.impl_);
}

void TProyeccion::Full_Name(DString& texto) const {
  if (impl_ == nullptr) {
    texto.Empty();
    return;
  }
  impl_->Full_Name(texto);
}

uint16_t TProyeccion::Stock_Id() {
  // The id is remembered after the first registration; Propia clears it when the projection is
  // about to change.
  if (stock_id_ != 0) return stock_id_;
  stock_id_ = Register_Used_Projection(impl_);
  return stock_id_;
}

// Gives an implementation that may be modified. A shared entry is cloned first, as a change in
// place would alter each handle that uses it, and the stock id is dropped because it would name
// the unchanged projection.
TProyeccionVirtual* TProyeccion::Propia() {
  if (impl_ == nullptr) return nullptr;
  if (!owns_) {
    impl_ = impl_->Clone_With_Adjustment();
    owns_ = true;
  }
  stock_id_ = 0;
  return impl_;
}

void TProyeccion::Set_Zone(uint16_t zona) {
  if (TProyeccionVirtual* p = Propia()) p->Set_Zone(zona);
}

uint16_t TProyeccion::Get_Zone() const {
  uint16_t zona = 0;
  if (impl_ != nullptr) impl_->Get_Zone(zona);
  return zona;
}

void TProyeccion::Set_Zone_From_Coord(TPuntoCoord const& punto) {
  if (TProyeccionVirtual* p = Propia()) p->Set_Zone_From_Coord(punto);
}

void TProyeccion::Set_Metric(bool metrico) {
  // Only id 1 has this setting; for the others the call does nothing and Is_Metric answers true.
  if (impl_ == nullptr || impl_->id != 1) return;
  Propia()->Set_Metric(metrico);
}

bool TProyeccion::Is_Metric() const {
  if (impl_ == nullptr || impl_->id != 1) return true;
  return impl_->metrico;
}

void TProyeccion::Scale_Factors(TPuntoCoord const& punto, double& kx, double& ky) const {
  if (impl_ == nullptr) {
    kx = 1.0;
    ky = 1.0;
    return;
  }
  impl_->Scale_Factors(punto, kx, ky);
}

bool TProyeccion::Project(TPuntoCoord const& punto, vector3D& salida, int datum) const {
  if (impl_ == nullptr) return false;
  TAjusteProy const& a = impl_->ajuste;
  // Set before the test for an unset point, so `salida.z` is written even when that test returns
  // false.
  salida.z = a.activo ? punto.altitud * a.factor_vertical : punto.altitud;
  if (!punto.Rellenado()) return false;
  TPuntoGrados grados;
  punto.Get_Grados(grados, datum);
  grados.altitud *= a.factor_vertical;
  if (!impl_->Forward(grados, salida, datum)) return false;
  if (a.activo) Aplica_Ajuste(a, salida);
  return true;
}

bool TProyeccion::Project_XY(TPuntoCoord const& punto, double& x, double& y, int datum) const {
  vector3D v;
  // Goes through a local vector so that `x` and `y` keep their values on failure.
  if (!Project(punto, v, datum)) return false;
  x = v.x;
  y = v.y;
  return true;
}

bool TProyeccion::Project_E(TPuntoCoordE const& punto, vector3D& salida, int datum) const {
  if (impl_ == nullptr) return false;
  TAjusteProy const& a = impl_->ajuste;
  // The scaled altitude goes into a copy, leaving the caller's point as it was.
  TPuntoCoordE copia(punto);
  float const altitud = a.activo ? punto.altitud * a.factor_vertical : punto.altitud;
  salida.z = altitud;
  copia.altitud = altitud;
  if (!impl_->Coord_To_Proj(copia, salida, datum)) return false;
  if (a.activo) Aplica_Ajuste(a, salida);
  return true;
}

bool TProyeccion::Unproject(vector3D const& proyectado, TPuntoCoord& punto, int datum) const {
  // Infinite or not-a-number coordinates are turned away before the inverse formulas see them.
  if (impl_ == nullptr || !Finito(proyectado)) return false;
  TAjusteProy const& a = impl_->ajuste;
  vector3D v(proyectado);
  if (a.activo) Quita_Ajuste(a, v);
  punto.altitud = static_cast<float>(v.z);
  TPuntoGrados grados;
  grados.altitud = static_cast<float>(v.z);
  if (!impl_->Inverse(v, grados, datum)) return false;
  punto.Set_Grados(grados);
  // Undoes the vertical factor: with 2, a height of 100 becomes 50. A factor of 0 cannot be
  // undone, so the height is then left as it is.
  if (a.activo && a.factor_vertical != 0.0f) punto.altitud /= a.factor_vertical;
  return true;
}

bool TProyeccion::Unproject_XY(double x, double y, TPuntoCoord& punto, int datum) const {
  return Unproject(vector3D(x, y, 0.0), punto, datum);
}

bool TProyeccion::Unproject_E(vector3D const& proyectado, TPuntoCoordE& punto, int datum) const {
  if (impl_ == nullptr || !Finito(proyectado)) return false;
  TAjusteProy const& a = impl_->ajuste;
  vector3D v(proyectado);
  if (a.activo) Quita_Ajuste(a, v);
  punto.altitud = static_cast<float>(v.z);
  if (!impl_->Proj_To_Coord(v, punto, datum)) return false;
  if (a.activo && a.factor_vertical != 0.0f) punto.altitud /= a.factor_vertical;
  return true;
}

// Skips the adjustment of units and offset, so zone points are in the projection's own
// coordinates. Zone_Point_To_Coord skips it as well, which keeps the pair consistent.
bool TProyeccion::Coord_To_Zone_Point(TPuntoCoord const& punto, TPuntoProyZona& salida, int datum) const {
  if (impl_ == nullptr) return false;
  TPuntoCoordE const geo(punto);
  vector3D v;
  if (!impl_->Coord_To_Proj(geo, v, datum)) return false;
  return impl_->To_Zone_Point(v, salida);
}

bool TProyeccion::Zone_Point_To_Coord(TPuntoProyZona const& zona, TPuntoCoord& punto, int datum) const {
  if (impl_ == nullptr) return false;
  vector3D v;
  if (!impl_->From_Zone_Point(zona, v)) return false;
  TPuntoCoordE e;
  if (!impl_->Proj_To_Coord(v, e, datum)) return false;
  e.Get_Coord(punto, datum);
  return true;
}

bool TProyeccion::Project_Rect(TRectCoord const& rect, TRectIGd& salida, int) const {
  TPuntoCoord esquinas[4];
  rect.Corners(esquinas);
  double x[4], y[4];
  for (int i = 0; i < 4; ++i)
    if (!Project_XY(esquinas[i], x[i], y[i], -1)) return false;
  // The result is the box around all four projected corners, since a rectangle in degrees may come
  // out turned or skewed.
  salida.FromPoints(vector2D(x[0], y[0]), vector2D(x[1], y[1]));
  salida.IncludePoint(x[2], y[2]);
  salida.IncludePoint(x[3], y[3]);
  return true;
}

bool TProyeccion::Unproject_Rect(TRectIGd const& rect, TRectCoord& salida, int) const {
  // Cleared first because Extend only grows the rectangle. If a corner fails, the ones before it
  // remain in the result.
  salida.Clear();
  // Top-left, top-right, bottom-right, bottom-left.
  vector2D const esquinas[4] = {rect.TopLeft(false), rect.TopRight(false), rect.BottomRight(false),
                                vector2D(rect.left, rect.bottom)};
  for (vector2D const& e : esquinas) {
    TPuntoCoord p;
    if (!Unproject_XY(e.x, e.y, p, -1)) return false;
    salida.Extend(p, 0.0f, true);
  }
  return true;
}

// Builds the matrix that carries plane coordinates of one projection and datum to another, by
// passing corners of `origen` through geographic coordinates. The matrix is an affine fit, so
// between the corners it approximates the real conversion.
bool TProyeccion::Transform_To(TRectIGd const& origen, TProyeccion const& proy_origen, int datum_origen,
                               TProyeccion const& proy_destino, int datum_destino, TMatriz3& salida) {
  if (datum_origen == datum_destino && proy_origen == proy_destino) {
    salida.SetIdentity();
    return true;
  }
  // Top-left, top-right, bottom-left, bottom-right.
  vector2D const esquinas[4] = {origen.TopLeft(false), origen.TopRight(false), vector2D(origen.left, origen.bottom),
                                origen.BottomRight(false)};
  // Kept in the same order as `esquinas`, because the fit pairs them by index and uses the first
  // three, which do not lie on one line.
  vector2D destinos[4];
  for (int i = 0; i < 4; ++i) {
    TPuntoCoord p;
    if (!proy_origen.Unproject_XY(esquinas[i].x, esquinas[i].y, p, datum_origen)) return false;
    // Sits between the two conversions because the point leaves the first in the source datum and
    // must enter the second in the target one.
    p.Change_Datum(datum_origen, datum_destino);
    if (!proy_destino.Project_XY(p, destinos[i].x, destinos[i].y, datum_destino)) return false;
  }
  // Three corners fix an affine transform; the fourth only had to convert.
  return Fit_Transform(3, esquinas, destinos, 0, salida);
}

uint16_t TProyeccion::Register_Used_Projection(TProyeccionVirtual* impl) {
  // Null gives 0, the same value that Stock_Id reads as not registered yet, so an empty handle
  // asks again next time.
  if (impl == nullptr) return 0;
  return Tabla().Registra(impl);
}

int32_t TProyeccion::Used_Projections_Count() { return Tabla().Count(); }

// ---- TProyeccionStock ----

TProyeccionStock::TProyeccionStock(uint16_t id) {
  impl_ = Tabla().Entrada(id);
  // Keeps the destructor from deleting an entry that belongs to the table.
  owns_ = false;
  stock_id_ = id;
}
