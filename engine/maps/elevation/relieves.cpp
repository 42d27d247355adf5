/*
 * Answers ground queries by asking one relief after another, and keeps the three lists that decide
 * which relief is asked first. Changes go to the own list and are followed by a rebuild of the
 * combined list, which holds plain pointers into the other two. Queries go through Count and Get,
 * which pick the list in use on each call, so their indexes belong to that list and not to the own
 * one. Point altitudes and the ray march share Find_Relief_At, where the first covering relief in
 * list order wins.
 */
#include "engine/maps/elevation/relieves.h"

#include <cmath>

#include "engine/elements/tipo_objeto_gps.h"
#include "engine/facade/vector_comandas.h"
#include "engine/facade/config.h"
#include "engine/geo/proyeccion.h"
#include "engine/geo/punto_coord.h"
#include "engine/geo/rect_coord.h"
#include "engine/gl3d/vector2d.h"
#include "engine/maps/elevation/dem.h"
#include "engine/maps/elevation/relieve.h"

namespace {

constexpr int32_t kCapacidad = 10;
// The highest ground the ray search looks for, in metres.
constexpr double kTechoMarcha = 9500.0;
constexpr double kPasoSinRelieve = 100.0;
constexpr double kDistanciaMaxima = 100000.0;
// Heights above the ground below this count as reaching it.
constexpr double kAlturaContacto = 5.0;
// A cell size below this (or not finite) would not bring the march to its bound of 100 km.
constexpr double kPasoMinimo = 1.0;

float Tam_Celda(TRelieve const& r) { return r.Grid != nullptr ? r.Grid->Cell_Size_Metres : 0.0f; }

}  // namespace

// Must run on the UI thread: the thread id taken here is the one later allowed to read the
// settings, and the first list choice is read here too.
TRelieves::TRelieves(TElementoGPS* padre)
    : TElementoGPS(TipoObj_Relieves, padre),
      Own_Reliefs(kCapacidad, kCapacidad, true),
      Map_Reliefs(kCapacidad, kCapacidad, false),
      All_Reliefs(kCapacidad, kCapacidad, false),
      hilo_ui_(std::this_thread::get_id()),
      usa_todos_(static_cast<bool>(TConfig::Global().Dems_as_Maps)) {
  nom = "Relleus";
}

TRelieves::~TRelieves() {
  // The lists that only borrow reliefs are emptied before the own reliefs are deleted, so that
  // none of them holds a deleted relief in between.
  All_Reliefs.Clear(false);
  Map_Reliefs.Clear(false);
  Own_Reliefs.Clear(true);
}

VectorP<TRelieve> const& TRelieves::En_Uso() const {
  // The settings are read on the UI thread alone; the atomic carries the last choice to the
  // height-field builder.
  if (std::this_thread::get_id() == hilo_ui_) usa_todos_.store(static_cast<bool>(TConfig::Global().Dems_as_Maps));
  return usa_todos_.load() ? All_Reliefs : Own_Reliefs;
}

bool TRelieves::Add(TRelieve* relieve, int32_t posicion) {
  if (relieve == nullptr) return false;
  if (posicion > Own_Reliefs.Count()) posicion = -1;
  try {
    Own_Reliefs.Insert(relieve, posicion);
  } catch (...) {
    return false;
  }
  // The sort overrides the position asked for: a 30 m relief added at 0 still ends up behind a 10
  // m one. The rebuild has to come after it, because the combined list copies the order of the own
  // one.
  Sort_By_Cell_Size();
  Rebuild_All();
  return true;
}

void TRelieves::Delete_At(int32_t i) {
  // The combined list must not hold the relief while it is deleted.
  All_Reliefs.Clear(false);
  // The index counts in the own list, whichever list the queries are using.
  Own_Reliefs.Delete_At(i);
  Rebuild_All();
}

void TRelieves::Vacia() {
  All_Reliefs.Clear(false);
  Own_Reliefs.Clear(true);
  Rebuild_All();
}

void TRelieves::Rebuild_All() {
  All_Reliefs.Clear(false);
  // Own reliefs go first, so a point covered by both an own relief and a map's relief is answered
  // by the own one. The map reliefs follow in the order of their list, unsorted.
  for (VectorP<TRelieve>* lista : {&Own_Reliefs, &Map_Reliefs}) {
    for (int32_t i = 0; i < lista->Count(); ++i) {
      if (lista->Exists(i)) All_Reliefs.Insert(&(*lista)[i]);
    }
  }
}

void TRelieves::Sort_By_Cell_Size() {
  int32_t const n = Own_Reliefs.Count();
  VectorP<TRelieve> ordenada(n > 0 ? n : 1, kCapacidad, false);
  for (int32_t i = 0; i < n; ++i) {
    // Empty slots are not carried over, so the own list comes out of the sort without gaps.
    if (Own_Reliefs.Exists(i)) ordenada.Insert(&Own_Reliefs[i]);
  }
  // Selection sort: few reliefs, and the first of equal ones stays first.
  for (int32_t i = 0; i < ordenada.Count(); ++i) {
    int32_t menor = i;
    for (int32_t k = i + 1; k < ordenada.Count(); ++k) {
      if (Tam_Celda(ordenada[k]) < Tam_Celda(ordenada[menor])) menor = k;
    }
    if (menor == i) continue;
    TRelieve* a = &ordenada[i];
    TRelieve* b = &ordenada[menor];
    // Swaps the two entries, the higher index first so that i still points at its entry. With
    // sizes 30, 10, 20 and i = 0, menor = 1: removing 10 gives 30, 20; inserting 30 gives 30, 30,
    // 20; removing index 0 and inserting 10 there gives 10, 30, 20.
    ordenada.Remove_At(menor);
    ordenada.Insert(a, menor);
    ordenada.Remove_At(i);
    ordenada.Insert(b, i);
  }
  // Emptied without deleting, because the sorted list holds the same reliefs and hands them
  // straight back.
  Own_Reliefs.Clear(false);
  for (int32_t i = 0; i < ordenada.Count(); ++i) Own_Reliefs.Insert(&ordenada[i]);
  ordenada.Clear(false);
}

int32_t TRelieves::Count() const { return En_Uso().Count(); }

bool TRelieves::Is_Valid_Index(int32_t i) const { return i >= 0 && i < Count() && En_Uso().Exists(i); }

TRelieve* TRelieves::Get(int32_t i) const {
  if (!Is_Valid_Index(i)) return nullptr;
  return const_cast<TRelieve*>(&En_Uso()[i]);
}

TRelieve* TRelieves::Find_By_File(TStringNomFitx const& nombre) const {
  for (int32_t i = 0; i < Count(); ++i) {
    TRelieve* r = Get(i);
    if (r != nullptr && r->nom == nombre) return r;
  }
  return nullptr;
}

int32_t TRelieves::Find_Relief_At(TPuntoCoord const& punto, bool incluye_ocultos) const {
  bool const varios = Count() > 1;
  for (int32_t i = 0; i < Count(); ++i) {
    TRelieve const* r = Get(i);
    if (r == nullptr) continue;
    if ((r->flags & kFlagVisible) == 0 && !incluye_ocultos) continue;
    // Both tests run on one relief before the next is tried, so an earlier relief that reaches the
    // point only within a cell wins over a later one that covers it exactly.
    if (r->Covers(punto, false, varios) || r->Covers(punto, true, varios)) return i;
  }
  return -1;
}

float TRelieves::Get_Altitude(TPuntoCoord const& punto, float defecto) const {
  int32_t const n = Count();
  if (n == 0) return defecto;
  if (n == 1) {
    // A single relief is asked directly, without a cover test; it gets the default to return for
    // itself.
    TRelieve const* r = Get(0);
    return r != nullptr ? r->Altitude_At(punto, defecto) : defecto;
  }
  // A hidden relief is still ground.
  int32_t const i = Find_Relief_At(punto, true);
  if (i < 0) return defecto;
  return Get(i)->Altitude_At(punto, defecto);
}

bool TRelieves::Min_Max(TRectCoord const& rect, float& minimo, float& maximo) const {
  bool hay = false;
  for (int32_t i = 0; i < Count(); ++i) {
    TRelieve const* r = Get(i);
    float lo = 0.0f;
    float hi = 0.0f;
    if (r == nullptr || !r->Min_Max(rect, lo, hi)) continue;
    // The first range replaces whatever the caller passed in, and later ones only widen it: 100 to
    // 400 joined with 50 to 300 gives 50 to 400.
    if (!hay) {
      minimo = lo;
      maximo = hi;
      hay = true;
    } else {
      if (lo < minimo) minimo = lo;
      if (hi > maximo) maximo = hi;
    }
  }
  return hay;
}

double TRelieves::Finest_Resolution() const {
  // The negative start marks that no grid has been seen yet, so the first cell size is taken
  // whatever it is.
  double mejor = -1.0;
  for (int32_t i = 0; i < Count(); ++i) {
    TRelieve const* r = Get(i);
    if (r == nullptr || r->Grid == nullptr) continue;
    double const tam = r->Grid->Cell_Size_Metres;
    if (mejor < 0.0 || tam < mejor) mejor = tam;
  }
  return mejor;
}

bool TRelieves::Ray_Ground_Intersection(vector3D const& ojo, vector3D const& objetivo, TProyeccion const& proyeccion,
                                        TPuntoCoord& suelo) const {
  vector3D d = objetivo - ojo;
  if (!d.Normalize()) return false;
  TLine3D const suelo_0(vector3D(0.0, 0.0, 0.0), vector3D(0.0, 0.0, 1.0));
  TLine3D const techo(vector3D(0.0, 0.0, kTechoMarcha), vector3D(0.0, 0.0, 1.0));
  vector3D corte_0;
  vector3D corte_techo;
  vector3D p = ojo;
  // An eye above the ceiling that looks down skips the empty air and starts where the ray crosses
  // 9500 m. Other rays start at the eye, and one that is still above the ceiling after its first
  // step ends at the test below.
  if (suelo_0.IntersectPlane(ojo, ojo + d, corte_0) && techo.IntersectPlane(ojo, ojo + d, corte_techo) && d.z < 0.0 &&
      ojo.z > kTechoMarcha) {
    p = corte_techo;
  }
  double paso = kPasoSinRelieve;
  double recorrido = 0.0;
  for (;;) {
    TPuntoCoord punto;
    if (!proyeccion.Unproject(p, punto, -1)) return false;
    int32_t const i = Find_Relief_At(punto, true);
    TRelieve const* r = i >= 0 ? Get(i) : nullptr;
    // Without a relief the ground counts as -1 m, so over uncovered terrain the march ends once
    // the ray is at 4 m or lower: 4 - (-1) = 5, the contact height.
    double const base = r != nullptr ? r->Altitude_At(punto, -1.0f) : -1.0;
    double const h = p.z - base;
    if (h > kAlturaContacto) {
      if (r != nullptr && r->Grid != nullptr) {
        double const tam = r->Grid->Cell_Size_Metres;
        if (std::isfinite(tam) && tam >= kPasoMinimo) paso = tam;
      }
      p = p + d * paso;
      recorrido += paso;
    }
    if (p.z > kTechoMarcha) return false;
    if (recorrido > kDistanciaMaxima) return false;
    if (h <= kAlturaContacto) {
      // The altitude handed back is that of the ray at the contact, which can lie up to 5 m above
      // the relief's own altitude there.
      punto.altitud = static_cast<float>(p.z);
      suelo = punto;
      return true;
    }
  }
}

void TRelieves::Reset_Filters() {
  // Walks the own list whatever the setting, so the maps' reliefs are left alone; Release_Images
  // follows the list in use instead.
  for (int32_t i = 0; i < Own_Reliefs.Count(); ++i) {
    if (Own_Reliefs.Exists(i) && Own_Reliefs[i].Grid != nullptr) Own_Reliefs[i].Grid->Reset_Relief_Filter(0);
  }
}

void TRelieves::Release_Images() {
  for (int32_t i = 0; i < Count(); ++i) {
    TRelieve* relieve = Get(i);
    if (relieve != nullptr && relieve->Grid != nullptr) relieve->Grid->Reset_Relief_Filter(0);
  }
}

void TRelieves::Cambia_Datums_Todo(int32_t datum_desde, int32_t datum_hacia) {
  // The maps' reliefs are not converted here, even while the combined list is in use.
  for (int32_t i = 0; i < Own_Reliefs.Count(); ++i) {
    if (Own_Reliefs.Exists(i)) Own_Reliefs[i].Cambia_Datums_Todo(datum_desde, datum_hacia);
  }
}

bool TRelieves::Incre_Extremos(TRectCoord& rect) {
  for (int32_t i = 0; i < Count(); ++i) {
    if (TRelieve* r = Get(i)) r->Incre_Extremos(rect);
  }
  return true;
}

void TRelieves::Obten_Campos_Props(TCampos& campos) { campos.Anyade(kCampoNumero); }

bool TRelieves::Retorna_Val_Campo_Global(TEnumCampo campo, TValCampo& valor, bool en_unidad_usuario,
                                         bool con_unidad) {
  if (campo != kCampoNumero) return TElementoGPS::Retorna_Val_Campo_Global(campo, valor, en_unidad_usuario, con_unidad);
  // Counts own reliefs only, so it can differ from Count() while the combined list is in use.
  valor.SetInteger(Own_Reliefs.Count());
  return true;
}

bool TRelieves::SetMenuPopup(TVectorComandas& menu, EFlagsContextMenuElemGPS, int32_t) {
  for (int32_t c : {601, 602, 605, 151}) menu.Anyade_Comanda(c, false, nullptr, nullptr, nullptr, -1);
  return true;
}

TDibIGyMask* TRelieves::GetIcon(int32_t& indice_icono, TStringNomFitx& fitx_icono) {
  indice_icono = 1;
  fitx_icono.Empty();
  return nullptr;
}

int32_t TRelieves::TieneHijos() const { return Own_Reliefs.Count(); }

void TRelieves::ObtenHijos(VectorP<TElementoGPS>& hijos) {
  // Empty slots are skipped, so fewer children than TieneHijos reports can be handed over.
  for (int32_t i = 0; i < Own_Reliefs.Count(); ++i) {
    if (Own_Reliefs.Exists(i)) hijos.Insert(&Own_Reliefs[i]);
  }
}
