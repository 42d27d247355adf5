/*
 * Keeps the loaded waypoint files, point-of-interest layers, routes and tracks as nodes of the
 * data tree. The shared base owns the children and does the searching, inserting and summing; each
 * collection adds its own fields, icon, menu and drag rules, and a manager that supplies the
 * entries for files not loaded. Tree views ask TieneHijos and ObtenHijos, while navigation code
 * asks for the proximity waypoint, the route on the road network or the first track to replay.
 * Loops run from Base() and test Exists, since a slot may be empty. Children are cast by the
 * collection they sit in, so each collection must hold only its own kind.
 */
#include "engine/facade/vec_balizas.h"

#include <strings.h>

#include <cstdint>

#include "engine/elements/baliza.h"
#include "engine/elements/balizas.h"
#include "engine/elements/campos.h"
#include "engine/facade/ajustes_documento.h"
#include "engine/facade/balizas_pois.h"
#include "engine/facade/vector_comandas.h"
#include "engine/elements/thread_block_elem.h"
#include "engine/maps/layers/capas_polilineas_main.h"
#include "engine/navigation/detailing_passes.h"
#include "engine/navigation/manoeuvre_tables.h"
#include "engine/tracks/ruta.h"
#include "engine/tracks/vol_gps.h"

namespace {

// Field numbers answered by the Retorna_Val_Campo_Global methods below. A collection that does not
// handle a field returns false and leaves the value as it was.
constexpr TEnumCampo kSubida = 124;
constexpr TEnumCampo kLargo3D = 153;
constexpr TEnumCampo kBajada = 186;
constexpr TEnumCampo kMultiplesFicheros = 1801;
constexpr TEnumCampo kNumeroTracks = 1901;
constexpr TEnumCampo kNumeroPuntos = 1902;
constexpr TEnumCampo kMemoria = 2706;

constexpr int32_t kComandaCargarBalizas = 413;
constexpr int32_t kComandaNuevaRuta = 803;
constexpr int32_t kComandaCargarFichero = 151;
// A context menu asked with this bit adds nothing of the collection's own.
constexpr EFlagsContextMenuElemGPS kSinComandasPropias = 8;

constexpr int32_t kIconoBalizas = 28;
constexpr int32_t kIconoRutas = 34;
constexpr int32_t kIconoTracks = 27;

constexpr char const* kSubcarpeta = "Recorded";

}  // namespace

// ---- Shared ----

TVecElementos::TVecElementos(TTipoObjetoGPS tipo, char const* nombre, TElementoGPS* padre, int32_t paso)
    : TElementoGPS(tipo, padre), hijos(0, paso, true) {
  nom = nombre;
}

// The derived collection's manager is destroyed before this base part, and the children go last
// with the list. A child's destructor must therefore not reach back to Manager(), which has no
// implementation left by then.
TVecElementos::~TVecElementos() = default;

// Only the loaded children go; the manager and its list of files stay as they are.
void TVecElementos::Vacia() { hijos.Clear(true); }

// Compares addresses, not contents: first this node, then each child's own subtree, then the file
// list. The file list is searched even in a collection that does not show it.
bool TVecElementos::Busca_Elemento_GPS(TElementoGPS const& elemento) const {
  if (&elemento == this) return true;
  for (int32_t i = hijos.Base(); i < hijos.Base() + hijos.Count(); ++i) {
    if (hijos.Exists(i) && hijos[i].Busca_Elemento_GPS(elemento)) return true;
  }
  // Manager() is not const, so the cast is needed to ask it from a const search.
  return const_cast<TVecElementos*>(this)->Manager().Busca_Elemento_GPS(elemento);
}

int32_t TVecElementos::PuedeCopiarCortarPegarBorrar() { return 4; }

TElementoGPS* TVecElementos::Get_Child(int32_t indice) { return &hijos[indice]; }

int32_t TVecElementos::Insert_Child(TElementoGPS* elemento, int32_t posicion) {
  // Insert's result is counted from the start of the list; adding Base() turns it into the index
  // that Get_Child and the loops use.
  return hijos.Base() + hijos.Insert(elemento, posicion);
}

int32_t TVecElementos::Find_By_Name(char const* nombre) const {
  if (nombre == nullptr) return -1;
  for (int32_t i = hijos.Base(); i < hijos.Base() + hijos.Count(); ++i) {
    if (hijos.Exists(i) && strcasecmp(hijos[i].nom.c_str(), nombre) == 0) return i;
  }
  return -1;
}

// Memory_Size is called on the concrete type, so the object type picks the cast; a child of
// another type adds nothing.
int32_t TVecElementos::Memory_Size() {
  int64_t total = 0;
  for (int32_t i = hijos.Base(); i < hijos.Base() + hijos.Count(); ++i) {
    if (!hijos.Exists(i)) continue;
    TElementoGPS& e = hijos[i];
    if (e.Tipo_Obj() == TipoObj_Balizas) total += static_cast<TBalizas&>(e).Memory_Size();
    else if (e.Tipo_Obj() == TipoObj_Ruta) total += static_cast<TRuta&>(e).Memory_Size();
    else if (e.Tipo_Obj() == TipoObj_Track) total += static_cast<TVolGPS&>(e).Memory_Size();
  }
  // The sum is kept in 64 bits and capped, because the result is 32 bits: three children of
  // 1,000,000,000 each would give 3,000,000,000 and are reported as 2,147,483,647 instead of
  // wrapping to a negative number.
  return total > INT32_MAX ? INT32_MAX : static_cast<int32_t>(total);
}

// Adds pointers to elements that stay owned by the collection or its manager, so the list must not
// outlive them or delete them.
void TVecElementos::Hijos_Y_Manager(VectorP<TElementoGPS>& lista, bool con_manager) {
  for (int32_t i = hijos.Base(); i < hijos.Base() + hijos.Count(); ++i) {
    if (hijos.Exists(i)) lista.Insert(&hijos[i]);
  }
  if (con_manager) Manager().ObtenHijos(lista);
}

// ---- Waypoint files ----

TVecBalizas::TVecBalizas(TElementoGPS* padre, char const* nombre)
    : TVecElementos(TipoObj_VecBalizas, nombre, padre, 10), manager(this) {
  // The manager is set up in the constructor's body, when the base part and its child list already
  // exist.
  manager.Set_Up(nullptr, kSubcarpeta, TipoObj_Balizas, true);
}

TVecBalizas::~TVecBalizas() = default;

bool TVecBalizas::Retorna_Val_Campo_Global(TEnumCampo campo, TValCampo& valor, bool en_unidad_usuario,
                                           bool con_unidad) {
  if (campo == kMultiplesFicheros) {
    valor.SetInteger(ajustes_documento::Multiples_WaypointFiles() ? 1 : 0);
  } else if (campo == kMemoria) {
    valor.SetInteger(Memory_Size());
  } else {
    return false;
  }
  // The value must be set before this call, which prepares its text; fields that are not handled
  // have already returned.
  Prepara_String_Campo(campo, valor, en_unidad_usuario, con_unidad);
  return true;
}

void TVecBalizas::ObtenHijos(VectorP<TElementoGPS>& lista) {
  for (int32_t i = hijos.Base(); i < hijos.Base() + hijos.Count(); ++i) {
    if (!hijos.Exists(i)) continue;
    auto& b = static_cast<TBalizas&>(hijos[i]);
    // A file with neither waypoints nor a name is left out, so an untouched, unnamed set does not
    // appear in the tree.
    if (b.Numero() > 0 || !b.nom.IsEmpty()) lista.Insert(&b);
  }
  if (muestra_manager != 0) manager.ObtenHijos(lista);
}

int32_t TVecBalizas::TieneHijos() const {
  if (muestra_manager != 0 || hijos.Count() >= 2) return 1;
  // A single child counts only when it has a name; with two or more, names are not looked at.
  return hijos.Count() == 1 && hijos.Exists(hijos.Base()) && !hijos[hijos.Base()].nom.IsEmpty() ? 1 : 0;
}

TDibIGyMask* TVecBalizas::GetIcon(int32_t& indice_icono, TStringNomFitx& fitx_icono) {
  indice_icono = kIconoBalizas;
  fitx_icono = "";
  return nullptr;
}

void TVecBalizas::Obten_Campos_Props(TCampos& campos) { campos.Anyade(kMultiplesFicheros); }

// Answers true for every field, so the real limit is in Modifica_Campo_Global2, which refuses all
// but the multiple-files setting.
bool TVecBalizas::Campo_Global_Editable(TEnumCampo /*campo*/) const { return true; }

bool TVecBalizas::Modifica_Campo_Global2(TEnumCampo campo, TValCampo& valor, DString& /*error*/) {
  if (campo != kMultiplesFicheros) return false;
  ajustes_documento::Set_Multiples_WaypointFiles(valor.AsDouble() != 0);
  return true;
}

// Remove_At takes the child out without deleting it, so the caller owns it afterwards. False when
// the element is not a direct child.
bool TVecBalizas::Saca_Hijo(TElementoGPS& hijo) {
  int32_t const i = hijos.Find(&hijo);
  if (i < 0) return false;
  hijos.Remove_At(i - hijos.Base());
  return true;
}

TTipoObjetoGPS TVecBalizas::Tipo_Obj_Hijo() { return TipoObj_Balizas; }

bool TVecBalizas::SetMenuPopup(TVectorComandas& menu, EFlagsContextMenuElemGPS flags_menu, int32_t /*punto*/) {
  if ((flags_menu & kSinComandasPropias) == 0) {
    menu.Anyade_Comanda(kComandaCargarBalizas, false, nullptr, nullptr, nullptr, -1);
  }
  return true;
}

// The first file that reports a waypoint wins, even if a later file holds a nearer one. The
// distance is reset once, before the loop, and the same variable is passed to every file.
TBaliza* TVecBalizas::Find_Proximity(TPuntoCoord const& posicion, float rumbo, int32_t no_usado, double& distancia) {
  distancia = -1.0;
  for (int32_t i = hijos.Base(); i < hijos.Base() + hijos.Count(); ++i) {
    if (!hijos.Exists(i)) continue;
    TBaliza* b = static_cast<TBalizas&>(hijos[i]).Find_Proximity(posicion, rumbo, no_usado, distancia);
    if (b != nullptr) return b;
  }
  return nullptr;
}

// ---- Point-of-interest layers ----

TVecBalizasPOIs::TVecBalizasPOIs() : TVecBalizas(nullptr, "POIs") { muestra_manager = 0; }

TVecBalizasPOIs::~TVecBalizasPOIs() {
  // A set shared through its file belongs to the layer registry.
  if (capas_personales != nullptr && capas_personales->nombre_compartido.IsEmpty()) delete capas_personales;
  if (capas_radares != nullptr && capas_radares->nombre_compartido.IsEmpty()) delete capas_radares;
}

bool TVecBalizasPOIs::Busca_Elemento_GPS(TElementoGPS const& elemento) const {
  if (capas_personales != nullptr && capas_personales->Busca_Elemento_GPS(elemento)) return true;
  return TVecBalizas::Busca_Elemento_GPS(elemento);
}

// ---- Routes ----

TVecRutas::TVecRutas(TElementoGPS* padre) : TVecElementos(TipoObj_VecRutas, "Rutas", padre, 10), manager(this) {
  manager.Set_Up(nullptr, kSubcarpeta, TipoObj_Ruta, true);
}

TVecRutas::~TVecRutas() = default;

// The cast is unchecked: whatever is inserted here must be a TRuta.
TRuta* TVecRutas::Route(int32_t indice) {
  return hijos.Exists(indice) ? static_cast<TRuta*>(&hijos[indice]) : nullptr;
}

bool TVecRutas::Retorna_Val_Campo_Global(TEnumCampo campo, TValCampo& valor, bool en_unidad_usuario, bool con_unidad) {
  if (campo != kMemoria) return false;
  valor.SetInteger(Memory_Size());
  Prepara_String_Campo(campo, valor, en_unidad_usuario, con_unidad);
  return true;
}

void TVecRutas::ObtenHijos(VectorP<TElementoGPS>& lista) { Hijos_Y_Manager(lista, true); }

int32_t TVecRutas::TieneHijos() const { return 1; }

TDibIGyMask* TVecRutas::GetIcon(int32_t& indice_icono, TStringNomFitx& fitx_icono) {
  indice_icono = kIconoRutas;
  fitx_icono = "";
  return nullptr;
}

bool TVecRutas::Aceptas_Drag(TElementoGPS& arrastrado, bool flag) {
  if (arrastrado.Tipo_Obj() == TipoObj_Baliza) return hijos.Count() <= 1;
  return flag && arrastrado.Tipo_Obj() == TipoObj_Track;
}

TTipoObjetoGPS TVecRutas::Tipo_Obj_Hijo() { return TipoObj_Ruta; }

bool TVecRutas::SetMenuPopup(TVectorComandas& menu, EFlagsContextMenuElemGPS flags_menu, int32_t /*punto*/) {
  if ((flags_menu & kSinComandasPropias) == 0) {
    menu.Anyade_Comanda(kComandaNuevaRuta, false, nullptr, nullptr, nullptr, -1);
    menu.Anyade_Comanda(kComandaCargarFichero, false, nullptr, nullptr, nullptr, -1);
  }
  return true;
}

int32_t TVecRutas::Memory_Size() {
  int64_t total = 0;
  for (int32_t i = hijos.Base(); i < hijos.Base() + hijos.Count(); ++i) {
    if (hijos.Exists(i)) total += static_cast<TRuta&>(hijos[i]).Memory_Size();
  }
  return total > INT32_MAX ? INT32_MAX : static_cast<int32_t>(total);
}

TRuta* TVecRutas::Get_Navigation_Route() {
  for (int32_t i = hijos.Base(); i < hijos.Base() + hijos.Count(); ++i) {
    TRuta* r = Route(i);
    if (r != nullptr && r->On_Road() != nullptr) return r;
  }
  return nullptr;
}

// Works route by route, in waypoint order, because a repeated symbol depends on the waypoints
// before it. The write lock is held for one route at a time and released at the end of each pass.
void TVecRutas::Refresh_Manoeuvre_Icons() {
  for (int32_t i = hijos.Base(); i < hijos.Base() + hijos.Count(); ++i) {
    TRuta* r = Route(i);
    if (r == nullptr || r->On_Road() == nullptr) continue;
    // The moving objects read the route's waypoints on their threads.
    TThreadBlockElem bloqueo(r, BlockElem_Escritura);
    // A roundabout's exit shows the ring of the roundabout before it.
    DString llevado;
    for (int32_t k = 0; k < r->Numero(); ++k) {
      if (!r->Existe(k)) continue;
      TBaliza& b = r->Waypoint(k);
      int32_t const codigo = Manoeuvre_Code(b);
      // The name goes in as the current symbol, or as the carried one for the repeat code, and
      // Icon_For_Manoeuvre may replace it.
      DString nombre = codigo == kCodigoRepiteSimbolo ? llevado : b.simbolo;
      // A waypoint whose name stays the same keeps its picture, so only real changes cost a new
      // lookup.
      if (Icon_For_Manoeuvre(codigo, nombre) && !(nombre == b.simbolo)) {
        b.simbolo = nombre;
        // The picture belongs to the symbol cache: dropped, looked up again.
        b.bitmap_simbolo = nullptr;
        // Without clearing this mark, a failed search for the old name would still count against
        // the new one.
        b.pantalla &= ~TBaliza::kSimboloNoEncontrado;
      }
      // Read after the update above, so the exit repeats the new icon set's ring and not the old
      // one's.
      if (Is_Roundabout_Code(codigo)) llevado = b.simbolo;
    }
  }
}

// ---- Tracks ----

TVecVuelos::TVecVuelos(TElementoGPS* padre)
    : TVecElementos(TipoObj_VecVuelos, "Tracks", padre, 40), manager(this, TipoObj_Track) {
  manager.Set_Up(nullptr, kSubcarpeta, TipoObj_Track, true);
}

TVecVuelos::~TVecVuelos() = default;

TVolGPS* TVecVuelos::Track(int32_t indice) {
  return hijos.Exists(indice) ? static_cast<TVolGPS*>(&hijos[indice]) : nullptr;
}

bool TVecVuelos::Retorna_Val_Campo_Global(TEnumCampo campo, TValCampo& valor, bool en_unidad_usuario,
                                          bool con_unidad) {
  // The totals are gathered before the field is known to be handled, so an unknown field also
  // walks all the tracks before returning false.
  double suma = 0;
  int64_t puntos = 0;
  for (int32_t i = hijos.Base(); i < hijos.Base() + hijos.Count(); ++i) {
    TVolGPS* t = Track(i);
    if (t == nullptr) continue;
    int32_t const n = t->Num_Points();
    puntos += n;
    // A climb or descent needs two points. With 5 points the range is 0 to 4; with none, the last
    // index would be -1.
    if (campo == kLargo3D) suma += t->Length_3D();
    else if ((campo == kSubida || campo == kBajada) && n > 1) suma += t->Altitude_Gain(0, n - 1, campo == kSubida);
  }
  switch (campo) {
    case kSubida:
    case kBajada:
    case kLargo3D:
      valor.SetDouble(suma);
      break;
    case kNumeroTracks:
      valor.SetInteger(hijos.Count());
      break;
    case kNumeroPuntos:
      valor.SetInteger(puntos > INT32_MAX ? INT32_MAX : static_cast<int32_t>(puntos));
      break;
    case kMemoria:
      valor.SetInteger(0);
      break;
    default:
      return false;
  }
  Prepara_String_Campo(campo, valor, en_unidad_usuario, con_unidad);
  return true;
}

// The file list is always included here, as for routes; there is no flag to hide it.
void TVecVuelos::ObtenHijos(VectorP<TElementoGPS>& lista) { Hijos_Y_Manager(lista, true); }

int32_t TVecVuelos::TieneHijos() const { return hijos.Count(); }

TDibIGyMask* TVecVuelos::GetIcon(int32_t& indice_icono, TStringNomFitx& fitx_icono) {
  indice_icono = kIconoTracks;
  fitx_icono = "";
  return nullptr;
}

void TVecVuelos::Obten_Campos_Props(TCampos& campos) { campos.Anyade(kNumeroTracks); }

bool TVecVuelos::Visible_Modificable() { return true; }

bool TVecVuelos::Aceptas_Drag(TElementoGPS& arrastrado, bool flag) {
  int32_t const t = arrastrado.Tipo_Obj();
  if (t == TipoObj_Ruta) return true;
  return flag && (t == 17 || t == TipoObj_Capa || t == 41);
}

TTipoObjetoGPS TVecVuelos::Tipo_Obj_Hijo() { return TipoObj_Track; }

bool TVecVuelos::SetMenuPopup(TVectorComandas& menu, EFlagsContextMenuElemGPS flags_menu, int32_t /*punto*/) {
  if ((flags_menu & kSinComandasPropias) == 0) {
    menu.Anyade_Comanda(kComandaCargarFichero, false, nullptr, nullptr, nullptr, -1);
  }
  return true;
}

// Insert_Child leaves the parent alone, so it is set here first. A null element skips that step
// and is left to the insertion to report.
int32_t TVecVuelos::Add_Child(TElementoGPS* elemento, int32_t posicion) {
  if (elemento != nullptr) elemento->padre = this;
  return Insert_Child(elemento, posicion);
}

TVolGPS* TVecVuelos::First_Replay_Track() {
  TVolGPS* mejor = nullptr;
  TTempsUTC inicio_mejor;
  for (int32_t i = hijos.Base(); i < hijos.Base() + hijos.Count(); ++i) {
    TVolGPS* t = Track(i);
    if (t == nullptr || !t->reproduccion || t->Num_Points() <= 0 || t->Has_No_Times()) continue;
    TTempsUTC const inicio = t->Start_Time();
    if (!inicio.Is_Valid()) continue;
    // The comparison is strict, so equal starts keep the earlier track in the list: with starts at
    // 10:00, 09:30 and 09:30, the second track is returned. The best start is read only once a
    // track has been chosen.
    if (mejor == nullptr || inicio < inicio_mejor) {
      mejor = t;
      inicio_mejor = inicio;
    }
  }
  return mejor;
}

void TVecVuelos::Remove_Recording_Tracks() {
  // Going backwards, a deletion cannot shift the tracks still to be visited, so none is skipped.
  for (int32_t i = hijos.Base() + hijos.Count() - 1; i >= hijos.Base(); --i) {
    TVolGPS* t = Track(i);
    if (t != nullptr && t->grabando) hijos.Delete_At(i);
  }
}
