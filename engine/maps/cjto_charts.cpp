/*
 * Holds the set of open maps and answers for it as a whole: painting order, memory limits, address
 * and point-of-interest searches, and route calculation. Two lists share the maps: Loaded_Maps
 * owns them and its order decides the primary map, while Drawn_Maps only refers to them, and to
 * the reliefs laid in, in the order in which queries ask them. Adding or removing a map takes the
 * paint lock, then the change lock, edits both lists, and ends by refreshing the drawing list and
 * applying the combination rules. Code that holds map or network pointers for long takes the
 * change lock shared, as route calculation does. Opening a map from another thread is handed to
 * the user-interface thread, and the shared hold is let go meanwhile.
 */
#include "engine/maps/cjto_charts.h"

#include "engine/maps/catalogue/indice_mapas.h"

#include <cstdio>
#include <chrono>
#include <cstring>

#include "engine/base/idioma_def_gps.h"
#include "engine/base/monitor_proc.h"
#include "engine/elements/baliza.h"
#include "engine/elements/campos.h"
#include "engine/elements/thread_block_elem.h"
#include "engine/elements/memory_limit.h"
#include "engine/elements/tipo_objeto_gps.h"
#include "engine/facade/config.h"
#include "engine/facade/vector_comandas.h"
#include "engine/maps/catalogue/indice_mapas.h"
#include "engine/maps/elevation/relieve.h"
#include "engine/maps/elevation/relieves.h"
#include "engine/maps/layers/capa_polilineas.h"
#include "engine/maps/layers/capas_polilineas.h"
#include "engine/maps/pinta_mapas.h"
#include "engine/maps/raster/cache_celdas.h"
#include "engine/maps/vector_hit_query.h"
#include "engine/geo/datum.h"
#include "engine/maps/catalogue/indice_mapas.h"
#include "engine/navigation/detailing_passes.h"
#include "engine/navigation/network_hit.h"
#include "engine/navigation/red_mapa.h"
#include "engine/navigation/route_job.h"
#include "engine/navigation/route_request.h"
#include "engine/maps/raster/raster_multi_mapa.h"
#include "engine/navigation/routing_engine.h"
#include "engine/navigation/routing_params.h"
#include "engine/tracks/ruta.h"
#include "engine/vectormaps/cache_celdas_mpvf.h"
#include "engine/vectormaps/geo_code.h"
#include "engine/vectormaps/mapa_vectorial.h"

namespace {

constexpr int32_t kCapacidadListas = 5;
// The kind bit the two kind removals test.
constexpr uint32_t kBitTipo1 = 0x1;
// Element flag of the maps the element tree lists as loaded.
constexpr uint32_t kFlagCargado = 64;
constexpr int32_t kIconoConjunto = 25;

// A 64-bit number takes at most 20 characters with its sign, which leaves 27 of the 48 bytes for
// the suffix before snprintf would cut it. For example 2048 with " kB" gives "2048 kB".
DString Entero_Con(int64_t v, char const* sufijo) {
  char b[48];
  std::snprintf(b, sizeof b, "%lld%s", static_cast<long long>(v), sufijo);
  return DString(b);
}

}  // namespace

// The last argument of the lists matches how they are cleared later: Loaded_Maps with deletion,
// Drawn_Maps without. hilo_ui_ takes the id of the constructing thread, so the set has to be built
// on the user-interface thread.
TCjtoCharts::TCjtoCharts(TElementoGPS* padre)
    : TElementoGPS(TipoObj_CjtoCharts, padre),
      Routing_Engine(new TRoutingEngine(this)),
      Loaded_Maps(kCapacidadListas, kCapacidadListas, true),
      Drawn_Maps(kCapacidadListas, kCapacidadListas, false),
      Default_Map(this),
      hilo_ui_(std::this_thread::get_id()) {
  nom = "Charts";
}

// The references go before the objects: Drawn_Maps and the relief set are emptied first, and only
// then does Loaded_Maps delete the maps they pointed to.
TCjtoCharts::~TCjtoCharts() {
  TCriticalSectionLock pintado(Paint_Lock(), true);
  // No cell of the merged raster may still be rendering from the maps deleted here.
  Drop_Merged_Raster(Default_Map);
  TBloqueoCambio cambio(*this);
  delete Routing_Engine;
  Routing_Engine = nullptr;
  Drawn_Maps.Clear(false);
  // The relief set outlives the set: it must not keep the reliefs of the maps deleted here.
  if (Relief_Set != nullptr) {
    Relief_Set->Map_Reliefs.Clear(false);
    Relief_Set->Rebuild_All();
  }
  Loaded_Maps.Clear(true);
}

// ---- Element operations ----

void TCjtoCharts::Vacia() {
  // Paint lock first, change lock second: the methods here that take both keep this order, and one
  // that reversed it could deadlock against them.
  TCriticalSectionLock pintado(Paint_Lock(), true);
  TBloqueoCambio cambio(*this);
  // As in the destructor, the lists that only refer to maps are emptied before Loaded_Maps deletes
  // them. The routing engine stays, since the set goes on being used.
  Drawn_Maps.Clear(false);
  if (Relief_Set != nullptr) {
    Relief_Set->Map_Reliefs.Clear(false);
    Relief_Set->Rebuild_All();
  }
  Loaded_Maps.Clear(true);
  Refresh_Draw_List();
}

bool TCjtoCharts::Valida(DString& /*error*/) { return true; }
bool TCjtoCharts::NombreElemNatural() const { return true; }
bool TCjtoCharts::Cancela_Firma(int32_t /*tipo*/) { return true; }
int32_t TCjtoCharts::GetComandaCampo(TEnumCampo /*campo*/) { return 1; }
bool TCjtoCharts::LeeImagen(DString& /*error*/, TMonitorProc* /*monitor*/, char const* /*opciones*/) { return true; }
bool TCjtoCharts::BitsLoaded() { return true; }
char const* TCjtoCharts::StrForComparations() const { return nom.c_str(); }

void TCjtoCharts::Cambia_Datums_Todo(int32_t datum_desde, int32_t datum_hacia) {
  TCriticalSectionLock pintado(Paint_Lock(), true);
  for (int32_t i = 0; i < Loaded_Maps.Count(); ++i) {
    if (Loaded_Maps.Exists(i)) Loaded_Maps[i].Cambia_Datums_Todo(datum_desde, datum_hacia);
  }
}

// Hidden maps do not widen the rectangle. False means that no visible map contributed, as with an
// empty set.
bool TCjtoCharts::Incre_Extremos(TRectCoord& rect) {
  bool alguno = false;
  for (int32_t i = 0; i < Loaded_Maps.Count(); ++i) {
    if (!Loaded_Maps.Exists(i) || (Loaded_Maps[i].flags & kFlagVisible) == 0) continue;
    if (Loaded_Maps[i].Incre_Extremos(rect)) alguno = true;
  }
  return alguno;
}

// Lists the drawn maps in drawing order, then the catalogue entries that are not open, then the
// elevation models not already in the relief set. kFlagCargado is set on the first group and
// cleared on the others, so that the tree can tell open from available. Blank maps are left out.
void TCjtoCharts::ObtenHijos(VectorP<TElementoGPS>& hijos) {
  for (int32_t i = 0; i < Drawn_Maps.Count(); ++i) {
    if (!Drawn_Maps.Exists(i) || Drawn_Maps[i].Blank != 0) continue;
    Drawn_Maps[i].flags |= kFlagCargado;
    hijos.Insert(&Drawn_Maps[i]);
  }
  if (Catalogue == nullptr) return;
  // Without a position the tree lists the whole catalogue.
  bool const todos = !Tree_Position.Rellenado();
  // The pointers put in hijos refer to catalogue entries held through this object, so it has to
  // outlive the call; it ends up in hijos_catalogo_.
  auto retenidas = std::make_unique<TEntradasRetenidas>();
  VectorP<TMapa> entradas(100, 100, false);
  Catalogue->Maps_At(Tree_Position, entradas, true, "", todos, 0xFFFF, *retenidas);
  VectorP<Tdem> dems(100, 100, false);
  Catalogue->Dems_At(Tree_Position, dems, "", todos, *retenidas);
  // The flags are the catalogue's to change: only under its write lock, and the lock also keeps a scan
  // from changing what is read here.
  TThreadBlockElem escritura(Catalogue, BlockElem_Escritura);
  // Local maps with vector data first, then the other local maps, then the online ones, each group
  // sorted by name.
  for (int32_t paso = 0; paso < 3; ++paso) {
    int32_t const inicio = hijos.Count();
    for (int32_t i = 0; i < entradas.Count(); ++i) {
      if (!entradas.Exists(i)) continue;
      TMapa& entrada = entradas[i];
      bool const en_linea = entrada.Get_Online_Kind() != 0;
      bool const vectorial = !entrada.Vector_File.IsEmpty();
      // The three conditions exclude one another, so an entry is listed in one pass only. An
      // online entry that also has a vector file, for instance, waits for pass 2.
      bool const toca = paso == 0 ? !en_linea && vectorial : (paso == 1 ? !en_linea && !vectorial : en_linea);
      // An open map is already represented by its drawn element; listing its catalogue entry too
      // would show it twice.
      if (!toca || Esta_Cargado(entrada.nom)) continue;
      entrada.flags &= ~kFlagCargado;
      hijos.Insert(&entrada);
    }
    // Sorting starts at this pass's first element, so the groups before it keep their places.
    Ordena_Por_Nombre(hijos, inicio, hijos.Count() - 1);
  }
  int32_t const inicio = hijos.Count();
  for (int32_t i = 0; i < dems.Count(); ++i) {
    if (!dems.Exists(i) || En_Relieves(dems[i].nom)) continue;
    dems[i].flags &= ~kFlagCargado;
    hijos.Insert(&dems[i]);
  }
  Ordena_Por_Nombre(hijos, inicio, hijos.Count() - 1);
  TCriticalSectionLock lock(&hijos_lock_, true);
  // Replacing the holder drops the entries kept for the previous tree, so pointers from an earlier
  // call must not be used after this one.
  hijos_catalogo_ = std::move(retenidas);
}

// Works like ObtenHijos but for a position given by the caller, and appends to whatever lista
// already holds: primero keeps the earlier elements out of the sorting. Here the drawn maps are
// sorted by name as well.
void TCjtoCharts::Collect_For_List(VectorP<TElementoGPS>& lista, TPuntoCoord const& posicion) {
  int32_t const primero = lista.Count();
  for (int32_t i = 0; i < Drawn_Maps.Count(); ++i) {
    if (!Drawn_Maps.Exists(i) || Drawn_Maps[i].Blank != 0) continue;
    Drawn_Maps[i].flags |= kFlagCargado;
    lista.Insert(&Drawn_Maps[i]);
  }
  Ordena_Por_Nombre(lista, primero, lista.Count() - 1);
  if (Catalogue == nullptr) return;
  bool const todos = !posicion.Rellenado();
  auto retenidas = std::make_unique<TEntradasRetenidas>();
  VectorP<TMapa> entradas(100, 100, false);
  Catalogue->Maps_At(posicion, entradas, true, "", todos, 0xFFFF, *retenidas);
  VectorP<Tdem> dems(100, 100, false);
  Catalogue->Dems_At(posicion, dems, "", todos, *retenidas);
  TThreadBlockElem escritura(Catalogue, BlockElem_Escritura);
  for (int32_t grupo = 0; grupo < 3; ++grupo) {
    int32_t const inicio = lista.Count();
    for (int32_t i = 0; i < entradas.Count(); ++i) {
      if (!entradas.Exists(i)) continue;
      TMapa& entrada = entradas[i];
      // Entries with a display name come first, those without one second, hypermaps last. The
      // hypermap test comes first, so a hypermap with a display name still lands in group 2.
      int32_t const suyo = entrada.Es_Hipermapa() ? 2 : (entrada.Display_Name.IsEmpty() ? 1 : 0);
      if (suyo != grupo || Esta_Cargado(entrada.nom)) continue;
      entrada.flags &= ~kFlagCargado;
      lista.Insert(&entrada);
    }
    Ordena_Por_Nombre(lista, inicio, lista.Count() - 1);
  }
  int32_t const inicio = lista.Count();
  for (int32_t i = 0; i < dems.Count(); ++i) {
    if (!dems.Exists(i) || En_Relieves(dems[i].nom)) continue;
    dems[i].flags &= ~kFlagCargado;
    lista.Insert(&dems[i]);
  }
  Ordena_Por_Nombre(lista, inicio, lista.Count() - 1);
  TCriticalSectionLock lock(&hijos_lock_, true);
  // Kept apart from hijos_catalogo_, so that rebuilding this list does not drop the entries the
  // tree still points to.
  lista_catalogo_ = std::move(retenidas);
}

// Compares by name and not by address, because a catalogue entry and the open map of the same file
// are different objects.
bool TCjtoCharts::Esta_Cargado(TStringNomFitx const& nombre) const {
  for (int32_t i = 0; i < Loaded_Maps.Count(); ++i) {
    if (Loaded_Maps.Exists(i) && Loaded_Maps[i].nom == nombre) return true;
  }
  return false;
}

// Looks through the relief set itself and not through Drawn_Maps, so an elevation model counts as
// present even when reliefs are not being drawn as maps.
bool TCjtoCharts::En_Relieves(TStringNomFitx const& nombre) const {
  if (Relief_Set == nullptr) return false;
  for (int32_t i = 0; i < Relief_Set->Count(); ++i) {
    TRelieve const* relieve = Relief_Set->Get(i);
    if (relieve != nullptr && relieve->nom == nombre) return true;
  }
  return false;
}

// A lone placeholder counts as no children. Otherwise the answer is the number of drawn maps;
// catalogue entries that ObtenHijos would add are not in it.
int32_t TCjtoCharts::TieneHijos() const {
  if (Drawn_Maps.Count() == 1 && Drawn_Maps.Exists(0) && Drawn_Maps[0].Es_Vacio()) return 0;
  return Drawn_Maps.Count();
}

TDibIGyMask* TCjtoCharts::GetIcon(int32_t& indice_icono, TStringNomFitx& fitx_icono) {
  indice_icono = kIconoConjunto;
  fitx_icono.Empty();
  return nullptr;
}

void TCjtoCharts::Obten_Campos_Props(TCampos& campos) {
  for (TEnumCampo c : {2101, 812, 831, 824, 838, 850, 853, 829, 832}) campos.Anyade(c);
}

bool TCjtoCharts::Campo_Global_Editable(TEnumCampo campo) const { return campo == 829 || campo == 832; }

// Field 829 is accepted without storing anything, field 832 sets the cell cache size in megabytes,
// and other fields are refused.
bool TCjtoCharts::Modifica_Campo_Global2(TEnumCampo campo, TValCampo& valor, DString& /*error*/) {
  if (campo == 829) return true;
  if (campo != 832) return false;
  Set_Cell_Cache_Megas(valor.AsInteger());
  return true;
}

// Fields that leave the switch by break pass through Prepara_String_Campo at the end; those that
// return inside it skip that step and keep the value and text set here. An unknown field gives
// false with an empty value.
bool TCjtoCharts::Retorna_Val_Campo_Global(TEnumCampo campo, TValCampo& valor, bool en_unidad_usuario,
                                           bool con_unidad) {
  valor = TValCampo();
  switch (campo) {
    case 2101:
      valor.SetDouble(Loaded_Maps.Count());
      break;
    case 812: {
      DString nombre;
      TMapa const* primario = Get_Primary_Map();
      if (primario != nullptr) primario->Projection.Full_Name(nombre);
      valor.SetString(nombre.c_str());
      break;
    }
    case 831:
      // Only the parent knows this field, so the answer is false for a set without a parent.
      return padre != nullptr && padre->Retorna_Val_Campo_Global(campo, valor, en_unidad_usuario, con_unidad);
    case 824: {
      // Integer division drops the remainder: 2047 bytes show as 1 kB.
      int64_t const kb = Global_Memory_Use() / 1024;
      valor.SetDouble(static_cast<double>(kb));
      valor.texto = Entero_Con(kb, " kB");
      break;
    }
    case 838: {
      int64_t const kb = MPVF_Cell_Cache_Memory() / 1024;
      valor.SetDouble(static_cast<double>(kb));
      valor.texto = Entero_Con(kb, " kB");
      break;
    }
    case 850: {
      int64_t const kb = Routing_Engine->Network_Memory() / 1024;
      valor.SetDouble(static_cast<double>(kb));
      valor.texto = Entero_Con(kb, " kB");
      break;
    }
    case 853: {
      uint32_t const ms = Global_Last_Load_Time();
      valor.SetDouble(ms);
      valor.texto = Entero_Con(ms, "ms");
      return true;
    }
    case 2706: {
      int64_t const bytes = Total_Memory_Use();
      valor.SetDouble(static_cast<double>(bytes));
      valor.texto = Entero_Con(bytes, "");
      break;
    }
    case 807: {
      // Decimal megabytes, unlike the kB fields, which divide by 1024: 2500000 bytes read as "2.5
      // MB".
      double const megas = static_cast<double>(Total_Memory_Use()) / 1000000.0;
      valor.SetDouble(megas);
      valor.texto.Dsprintf("%.1f MB", megas);
      return true;
    }
    case 823:
      valor.SetDouble(0.0);
      valor.texto = "0 MB";
      break;
    case 829:
      break;
    case 832: {
      int32_t const megas = Cell_Cache_Megas();
      valor.SetDouble(megas);
      valor.texto = Entero_Con(megas, " MB");
      break;
    }
    default:
      return false;
  }
  Prepara_String_Campo(campo, valor, en_unidad_usuario, con_unidad);
  return true;
}

// Moves a drawn map by lugares places, negative towards the front. A move that would leave the
// list is refused and not clamped: in a list of three, the map at index 1 can move by 1 to index
// 2, but a move by 2 returns false.
bool TCjtoCharts::Desplaza_Orden_hijo(TElementoGPS* hijo, int32_t lugares) {
  TCriticalSectionLock pintado(Paint_Lock(), true);
  // Zero moves nothing and serves as a question: can the order be changed at all? That takes at
  // least two drawn maps.
  if (lugares == 0) return Drawn_Maps.Count() >= 2;
  int32_t i = -1;
  for (int32_t k = 0; k < Drawn_Maps.Count() && i < 0; ++k) {
    if (Drawn_Maps.Exists(k) && static_cast<TElementoGPS*>(&Drawn_Maps[k]) == hijo) i = k;
  }
  if (i < 0) return false;
  // Added in 64 bits, so that a huge lugares cannot overflow before the range check.
  int64_t const destino = static_cast<int64_t>(i) + lugares;
  if (destino < 0 || destino >= Drawn_Maps.Count()) return false;
  Mueve_Dibujado(&Drawn_Maps[i], static_cast<int32_t>(destino));
  return true;
}

void TCjtoCharts::Visible_Modificado() {
  TCriticalSectionLock pintado(Paint_Lock(), true);
  Combination_Rules.Apply_Rules(Drawn_Maps, nullptr);
}

// An element counts as found when it is one of the open maps itself or when one of them finds it
// inside itself.
bool TCjtoCharts::Busca_Elemento_GPS(TElementoGPS const& elemento) const {
  for (int32_t i = 0; i < Loaded_Maps.Count(); ++i) {
    if (!Loaded_Maps.Exists(i)) continue;
    TMapa const& m = Loaded_Maps[i];
    if (&m == &elemento || m.Busca_Elemento_GPS(elemento)) return true;
  }
  return false;
}

bool TCjtoCharts::SetMenuPopup(TVectorComandas& menu, EFlagsContextMenuElemGPS /*flags_menu*/, int32_t /*punto*/) {
  if (!Has_Maps()) return false;
  for (int32_t c : {151, 301, 302, 305, 303, 341}) menu.Anyade_Comanda(c, false, nullptr, nullptr, nullptr, -1);
  return true;
}

TMapa* TCjtoCharts::Get_Map(int32_t indice) { return Loaded_Maps.Exists(indice) ? &Loaded_Maps[indice] : nullptr; }

// ---- The set ----

bool TCjtoCharts::Primario_Al_Principio() { return static_cast<int>(TConfig::Global().PrimaryMapMode) == 2; }

// Yields -1 for an empty set, which callers pass on to Exists. With three maps the primary is
// index 0 in the primary-first mode and index 2 in the others.
int32_t TCjtoCharts::Indice_Primario() const {
  if (Loaded_Maps.Count() == 0) return -1;
  return Primario_Al_Principio() ? 0 : Loaded_Maps.Count() - 1;
}

// Loads the image if asked, makes room, puts the map in both lists and refreshes. When it returns
// false for a map not yet in the set, that map was not inserted and still belongs to the caller;
// once inserted, Loaded_Maps deletes it. Adding a map already in the set is allowed: it is not
// inserted twice in Loaded_Maps, but is put back in the drawing list if it had left it.
bool TCjtoCharts::Add_Map(TMapa* mapa, int32_t flags, DString& error, bool* falta_fichero, void* arg_progreso,
                          char const* opciones) {
  if (mapa == nullptr) return false;
  int64_t const necesario = mapa->Get_Memory_Estimate();
  bool const cargado = Loaded_Maps.Find(mapa) >= 0;
  if (falta_fichero != nullptr) *falta_fichero = false;
  // The image is loaded before anything is unloaded: a map that fails leaves the user's maps open. A
  // map of the set may be painted meanwhile; one that is not yet in it loads without the lock.
  TCriticalSectionLock pintado(Paint_Lock(), cargado);
  if (mapa->Image == nullptr) {
    // The low two bits of flags choose how the image is loaded: 1 requires the load to succeed, 2
    // tries it and goes on whatever the result, and 0 or 3 loads nothing here.
    if ((flags & 3) == 1) {
      if (!mapa->Load_Image(flags, error, falta_fichero, 0, arg_progreso, opciones)) return false;
    } else if ((flags & 3) == 2) {
      mapa->Load_Image(flags, error, falta_fichero, 0, nullptr, opciones);
    }
  }
  pintado.Enter();
  // A map not yet in the set loads its image unlocked; the lists change under the lock.
  TBloqueoCambio cambio(*this);
  // Room is made only for a newcomer. A map already in the set is counted in the total, and could
  // itself be the one unloaded.
  if (!cargado && !Make_Room(necesario, mapa->Get_Kind_Flags())) return false;
  // The placeholder is asked in the load order: with reliefs drawn, the primary map the view asks
  // for is a relief, and the placeholder would never give way.
  int32_t const i_primario = Indice_Primario();
  if (Loaded_Maps.Exists(i_primario) && Loaded_Maps[i_primario].Es_Vacio()) {
    // A placeholder leads: every other map leaves, but never the one being added, whose pointer the
    // caller still holds.
    for (int32_t i = Loaded_Maps.Count() - 1; i >= 0; --i) {
      if (Loaded_Maps.Exists(i) && &Loaded_Maps[i] != mapa) Borra_Cargado(i);
    }
    // Clears what Borra_Cargado did not take out, such as reliefs that belong to no removed map,
    // so that at most the added map remains drawn.
    for (int32_t i = Drawn_Maps.Count() - 1; i >= 0; --i) {
      if (!Drawn_Maps.Exists(i) || &Drawn_Maps[i] != mapa) Drawn_Maps.Remove_At(i);
    }
  }
  bool const nuevo = Loaded_Maps.Find(mapa) < 0;
  if (nuevo) Loaded_Maps.Insert(mapa);
  Apply_Primary_Order();
  // The drawing list runs from high to low detail level. The map goes before the first one with a
  // lower level, hence after its equals: with levels 8, 5, 2, a new 5 goes to index 2, and a new 1
  // finds no place and is appended through -1.
  if (nuevo || Drawn_Maps.Find(mapa) < 0) {
    float const d = mapa->Get_Detail_Level(nullptr);
    int32_t lugar = -1;
    for (int32_t i = 0; i < Drawn_Maps.Count() && lugar < 0; ++i) {
      if (Drawn_Maps.Exists(i) && Drawn_Maps[i].Get_Detail_Level(nullptr) < d) lugar = i;
    }
    Drawn_Maps.Insert(mapa, lugar);
  }
  // The refresh comes first so that the rules are applied to the final list, with the reliefs
  // already laid in.
  Refresh_Draw_List();
  Combination_Rules.Apply_Rules(Drawn_Maps, mapa);
  return true;
}

// Deletes the map, so the caller's pointer is dead once this returns true. A map that is drawn but
// not in Loaded_Maps, such as a relief, is not removed and gives false.
bool TCjtoCharts::Remove_Map(TMapa* mapa) {
  TCriticalSectionLock pintado(Paint_Lock(), true);
  TBloqueoCambio cambio(*this);
  int32_t const i = Loaded_Maps.Find(mapa);
  if (i < 0) return false;
  Borra_Cargado(i);
  Tras_Cambio(nullptr);
  return true;
}

// The closing step after removals: list first, rules second, since the rules work on Drawn_Maps.
void TCjtoCharts::Tras_Cambio(TMapa* mapa) {
  Refresh_Draw_List();
  Combination_Rules.Apply_Rules(Drawn_Maps, mapa);
}

// The sub-maps of a hypermap go with it, but the drawing list and the relief set may point
// straight at them. Those pointers are taken out here, before the hypermap is deleted; All_Reliefs
// is edited directly so that it is right even before the next Rebuild_All.
void TCjtoCharts::Quita_Relieves_De(TMapa& mapa) {
  if (mapa.Hyper_Layers == nullptr) return;
  VectorP<TMapa>& sub = mapa.Hyper_Layers->sub_mapas;
  for (int32_t k = 0; k < sub.Count(); ++k) {
    if (!sub.Exists(k)) continue;
    Drawn_Maps.Remove_Item(&sub[k]);
    if (Relief_Set != nullptr && sub[k].As_Relieve() != nullptr) {
      TRelieve const* r = sub[k].As_Relieve();
      Relief_Set->Map_Reliefs.Remove_Item(r);
      Relief_Set->All_Reliefs.Remove_Item(r);
    }
  }
}

// Takes a map out of the other lists and then deletes it; the deletion has to come last. It does
// not refresh the drawing list, so the caller does that afterwards, once for a whole batch.
void TCjtoCharts::Borra_Cargado(int32_t indice) {
  if (!Loaded_Maps.Exists(indice)) return;
  TMapa& mapa = Loaded_Maps[indice];
  Quita_Relieves_De(mapa);
  // Repeats until no entry is left, so a map listed more than once leaves no pointer behind.
  while (Drawn_Maps.Remove_Item(&mapa)) {
  }
  Loaded_Maps.Delete_At(indice);
}

// Unloads maps until both the limit on their number and the memory limit admit one more. Unloading
// deletes maps, so a caller must not keep pointers to open maps across this call.
bool TCjtoCharts::Make_Room(int64_t necesario, uint32_t tipo) {
  TCriticalSectionLock pintado(Paint_Lock(), true);
  TBloqueoCambio cambio(*this);
  // While Carga_Por_Cargador is running a load, nothing is unloaded and neither limit is applied.
  if (Loading != 0) return true;
  int32_t const maximo = TConfig::Global().MapsMaxNumber;
  // A maximum below 1 means no limit on the number. With a maximum of 3 and three maps open, one
  // goes, so that the newcomer makes three again.
  while (maximo >= 1 && Loaded_Maps.Count() >= maximo) {
    // A map sharing a kind bit with the newcomer is given up first; if there is none, the one at
    // the front of the load order goes.
    int32_t i = Find_Loaded_By_Kind(tipo);
    if (i < 0) i = 0;
    if (!Remove_Map(&Loaded_Maps[i])) return false;
  }
  // The total is worked out anew after every removal. The loop also ends when Has_Maps turns
  // false, and the answer is then still true: a single map too big for the limit is let through.
  while (Has_Maps() && !TMemoryLimit::Global().Allows(Total_Memory_Use() + necesario)) {
    if (!Remove_Map(&Loaded_Maps[0])) return false;
  }
  return true;
}

// A lone placeholder map counts as empty.
bool TCjtoCharts::Is_Empty() const {
  if (Loaded_Maps.Count() == 0) return true;
  return Loaded_Maps.Count() == 1 && Loaded_Maps.Exists(0) && Loaded_Maps[0].Es_Vacio();
}

// Normally the map at Indice_Primario. When only the placeholder is loaded but at least two maps
// are drawn, the last drawn one stands in for it, which can be a relief that is not in Loaded_Maps
// at all.
TMapa* TCjtoCharts::Get_Primary_Map() const {
  int32_t const n = Loaded_Maps.Count();
  if (n == 0) return nullptr;
  if (n == 1 && Loaded_Maps.Exists(0) && Loaded_Maps[0].Es_Vacio() && Drawn_Maps.Count() >= 2 &&
      Drawn_Maps.Exists(Drawn_Maps.Count() - 1))
    return const_cast<TMapa*>(&Drawn_Maps[Drawn_Maps.Count() - 1]);
  int32_t const i = Indice_Primario();
  return Loaded_Maps.Exists(i) ? const_cast<TMapa*>(&Loaded_Maps[i]) : nullptr;
}

TMapa* TCjtoCharts::Get_First_Drawn_Map() const {
  if (!Has_Maps() || !Drawn_Maps.Exists(0)) return nullptr;
  return const_cast<TMapa*>(&Drawn_Maps[0]);
}

// Remove_At only unlinks the map, whereas Delete_At would destroy it, so it can be inserted again
// at the primary end. The drawing order is not touched.
void TCjtoCharts::Make_Primary_Map(TMapa* mapa) {
  TCriticalSectionLock pintado(Paint_Lock(), true);
  TBloqueoCambio cambio(*this);
  int32_t const i = Loaded_Maps.Find(mapa);
  if (i < 0) return;
  Loaded_Maps.Remove_At(i);
  Loaded_Maps.Insert(mapa, Primario_Al_Principio() ? 0 : -1);
}

// destino is an index in the list as it stands after the map has been taken out; -1 appends. A map
// that is not drawn is ignored.
void TCjtoCharts::Mueve_Dibujado(TMapa* mapa, int32_t destino) {
  TCriticalSectionLock pintado(Paint_Lock(), true);
  TBloqueoCambio cambio(*this);
  int32_t const i = Drawn_Maps.Find(mapa);
  if (i < 0) return;
  Drawn_Maps.Remove_At(i);
  Drawn_Maps.Insert(mapa, destino);
}

void TCjtoCharts::Move_To_Draw_Front(TMapa* mapa) { Mueve_Dibujado(mapa, 0); }

void TCjtoCharts::Move_To_Draw_Back(TMapa* mapa) { Mueve_Dibujado(mapa, -1); }

// Sends the front map to the back, so repeated calls bring each one to the front in turn. With
// fewer than two maps there is nothing to rotate.
void TCjtoCharts::Cycle_Draw_Order() {
  TCriticalSectionLock pintado(Paint_Lock(), true);
  if (Drawn_Maps.Count() < 2 || !Drawn_Maps.Exists(0)) return;
  Mueve_Dibujado(&Drawn_Maps[0], -1);
}

// A match needs just one of the given bits; the first in load order wins, and bits equal to 0
// match nothing.
int32_t TCjtoCharts::Find_Loaded_By_Kind(uint32_t bits) const {
  for (int32_t i = 0; i < Loaded_Maps.Count(); ++i) {
    if (Loaded_Maps.Exists(i) && (Loaded_Maps[i].Get_Kind_Flags() & bits) != 0) return i;
  }
  return -1;
}

// The loop runs backwards because Borra_Cargado shrinks the list, and the refresh is done once at
// the end rather than for each map.
void TCjtoCharts::Remove_Maps_With_Kind_Bit1() {
  TCriticalSectionLock pintado(Paint_Lock(), true);
  TBloqueoCambio cambio(*this);
  for (int32_t i = Loaded_Maps.Count() - 1; i >= 0; --i) {
    if (Loaded_Maps.Exists(i) && (Loaded_Maps[i].Get_Kind_Flags() & kBitTipo1) != 0) Borra_Cargado(i);
  }
  Tras_Cambio(nullptr);
}

// The complement of the removal above: a map with no kind bits at all goes too.
void TCjtoCharts::Remove_Maps_Without_Kind_Bit1() {
  TCriticalSectionLock pintado(Paint_Lock(), true);
  TBloqueoCambio cambio(*this);
  for (int32_t i = Loaded_Maps.Count() - 1; i >= 0; --i) {
    if (Loaded_Maps.Exists(i) && (Loaded_Maps[i].Get_Kind_Flags() & kBitTipo1) == 0) Borra_Cargado(i);
  }
  Tras_Cambio(nullptr);
}

// Only clears the flag of the other maps; setting it on the chosen one is left to the caller. A
// map that is not drawn, null included, clears the flag everywhere.
void TCjtoCharts::Set_Transparent_Map(TMapa* mapa) {
  TCriticalSectionLock pintado(Paint_Lock(), true);
  if (Drawn_Maps.Find(mapa) < 0) {
    Clear_Transparent_Flags();
    return;
  }
  for (int32_t i = 0; i < Drawn_Maps.Count(); ++i) {
    if (Drawn_Maps.Exists(i) && &Drawn_Maps[i] != mapa) Drawn_Maps[i].Semi_Transparent = 0;
  }
}

void TCjtoCharts::Clear_Transparent_Flags() {
  TCriticalSectionLock pintado(Paint_Lock(), true);
  for (int32_t i = 0; i < Drawn_Maps.Count(); ++i) {
    if (Drawn_Maps.Exists(i)) Drawn_Maps[i].Semi_Transparent = 0;
  }
}

// Brings the drawing list in line with the loaded maps and the relief setting. Old reliefs are
// taken out before new ones are laid in, so calling it twice does not list them twice.
void TCjtoCharts::Refresh_Draw_List() {
  TCriticalSectionLock pintado(Paint_Lock(), true);
  // The merged raster was built from the previous list, so it is dropped before the list changes,
  // and the default map is reset after that.
  if (Default_Map.Image != nullptr) Drop_Merged_Raster(Default_Map);
  TBloqueoCambio cambio(*this);
  if (Default_Map.Image != nullptr) Default_Map.Reset();
  if (Relief_Set == nullptr) return;
  // The reliefs laid in earlier leave whatever the setting says now: a relief of a map about to be
  // closed, or of a setting just turned off, must not stay in the drawing order.
  for (int32_t i = Drawn_Maps.Count() - 1; i >= 0; --i) {
    // Reliefs are drawn but not loaded, so absence from Loaded_Maps is what identifies the entries
    // to take out.
    if (!Drawn_Maps.Exists(i) || Loaded_Maps.Find(&Drawn_Maps[i]) < 0) Drawn_Maps.Remove_At(i);
  }
  Relief_Set->Map_Reliefs.Clear(false);
  if (!static_cast<bool>(TConfig::Global().Dems_as_Maps)) {
    // Map_Reliefs has just been emptied, so the relief set is rebuilt even though no relief will
    // be drawn; otherwise it could still refer to those of a map about to close.
    Relief_Set->Rebuild_All();
    return;
  }
  // Collects the reliefs that arrive as sub-maps of drawn hypermaps. It has to run before
  // Rebuild_All, which takes them into account.
  for (int32_t i = 0; i < Drawn_Maps.Count(); ++i) {
    if (!Drawn_Maps.Exists(i) || Drawn_Maps[i].Hyper_Layers == nullptr) continue;
    VectorP<TMapa>& sub = Drawn_Maps[i].Hyper_Layers->sub_mapas;
    for (int32_t k = 0; k < sub.Count(); ++k) {
      if (sub.Exists(k) && sub[k].As_Relieve() != nullptr) Relief_Set->Map_Reliefs.Insert(sub[k].As_Relieve());
    }
  }
  Relief_Set->Rebuild_All();
  for (int32_t i = 0; i < Relief_Set->Count(); ++i) {
    TRelieve* r = Relief_Set->Get(i);
    // Reliefs are appended, so they come after the ordinary maps in drawing order.
    if (r != nullptr) Drawn_Maps.Insert(r);
  }
}

// Puts maps without a zoom limit at the primary end. If that place already holds one, the pass
// stops at once; otherwise each one found is moved there in turn, and the last one moved becomes
// primary. In the primary-first mode, the order limited, first unlimited, second unlimited turns
// into second, first, limited.
void TCjtoCharts::Apply_Primary_Order() {
  TCriticalSectionLock pintado(Paint_Lock(), true);
  TBloqueoCambio cambio(*this);
  int32_t const n = Loaded_Maps.Count();
  if (Primario_Al_Principio()) {
    for (int32_t i = 0; i < n; ++i) {
      if (!Loaded_Maps.Exists(i) || !Loaded_Maps[i].Has_No_Zoom_Limit()) continue;
      if (i == 0) break;
      TMapa* m = &Loaded_Maps[i];
      Loaded_Maps.Remove_At(i);
      Loaded_Maps.Insert(m, 0);
    }
    return;
  }
  // The same from the other end. Moving an entry to the end shifts only those after it, which have
  // been visited already, so the descending index stays right.
  for (int32_t i = n - 1; i >= 0; --i) {
    if (!Loaded_Maps.Exists(i) || !Loaded_Maps[i].Has_No_Zoom_Limit()) continue;
    if (i == n - 1) break;
    TMapa* m = &Loaded_Maps[i];
    Loaded_Maps.Remove_At(i);
    Loaded_Maps.Insert(m, -1);
  }
}

// Counts the loaded maps only. Make_Room adds the newcomer's estimate to this total.
int64_t TCjtoCharts::Total_Memory_Use() const {
  int64_t total = 0;
  for (int32_t i = 0; i < Loaded_Maps.Count(); ++i) {
    if (Loaded_Maps.Exists(i)) total += const_cast<TMapa&>(Loaded_Maps[i]).Memory_Used(true);
  }
  return total;
}

double TCjtoCharts::Primary_Map_Scale() const {
  TMapa* primario = Get_Primary_Map();
  return primario != nullptr ? primario->Pixels_Per_Metre(0) : 1.0;
}

// The first map sets the maximum whatever its sign, so 0.0 is not mistaken for a scale. Scales of
// 0.2 and 0.5 give 0.5; an empty set, or one with only negative scales, gives 1.0.
double TCjtoCharts::Max_Map_Scale(int32_t zoom) const {
  bool hay = false;
  double maximo = 0.0;
  for (int32_t i = 0; i < Loaded_Maps.Count(); ++i) {
    if (!Loaded_Maps.Exists(i)) continue;
    double const s = const_cast<TMapa&>(Loaded_Maps[i]).Pixels_Per_Metre(zoom);
    if (!hay || s > maximo) maximo = s;
    hay = true;
  }
  return hay && maximo >= 0.0 ? maximo : 1.0;
}

bool TCjtoCharts::Has_Vector_Maps() const {
  for (int32_t i = 0; i < Loaded_Maps.Count(); ++i) {
    if (Loaded_Maps.Exists(i) && Loaded_Maps[i].Vector_Map != nullptr) return true;
  }
  return false;
}

bool TCjtoCharts::Has_Image_Objects() const {
  for (int32_t i = 0; i < Loaded_Maps.Count(); ++i) {
    if (Loaded_Maps.Exists(i) && Loaded_Maps[i].Image != nullptr) return true;
  }
  return false;
}

// Asks for a vector map whose tiene_3d is set; a vector map alone is not enough.
bool TCjtoCharts::Has_Vector_Companion_Rasters() const {
  for (int32_t i = 0; i < Loaded_Maps.Count(); ++i) {
    if (Loaded_Maps.Exists(i) && Loaded_Maps[i].Vector_Map != nullptr && Loaded_Maps[i].Vector_Map->tiene_3d != 0)
      return true;
  }
  return false;
}

int32_t TCjtoCharts::Count_Visible_Maps() const {
  VectorP<TMapa> visibles(20, 20, false);
  Get_Visible_Maps(const_cast<TCjtoCharts&>(*this), visibles);
  return visibles.Count();
}

// ---- The change lock ----

namespace {

// The set whose change lock this thread holds shared, and how often: an opening handed over to the
// user-interface thread lets it go while it waits, or the change that opening makes would never come.
thread_local TCjtoCharts const* t_conjunto_compartido = nullptr;
// Counts nested shared holds of this thread, so the lock is taken by the outermost one and
// released with it.
thread_local int32_t t_veces_compartido = 0;

}  // namespace

// A nested hold only raises the count: locking shared a second time could wait forever behind a
// writer that is itself waiting for the first hold. The thread variables describe one set, so a
// thread holds one set shared at a time. A thread that owns the change lock exclusively must not
// come here, since it would wait for itself.
TCjtoCharts::TBloqueoCompartido::TBloqueoCompartido(TCjtoCharts& conjunto) : conjunto_(conjunto) {
  if (t_conjunto_compartido == &conjunto_) {
    ++t_veces_compartido;
    return;
  }
  conjunto_.cambio_.lock_shared();
  t_conjunto_compartido = &conjunto_;
  t_veces_compartido = 1;
}

TCjtoCharts::TBloqueoCompartido::~TBloqueoCompartido() {
  if (--t_veces_compartido > 0) return;
  t_conjunto_compartido = nullptr;
  conjunto_.cambio_.unlock_shared();
}

// The non-blocking form, which must be asked through tomado_ whether it succeeded. It succeeds if
// the thread already holds the set shared, if it owns the change lock exclusively, or if no change
// is in progress; otherwise it gives up without waiting.
TCjtoCharts::TBloqueoCompartidoIntento::TBloqueoCompartidoIntento(TCjtoCharts& conjunto) : conjunto_(conjunto) {
  if (t_conjunto_compartido == &conjunto_) {
    ++t_veces_compartido;
    tomado_ = true;
    return;
  }
  // Reading the owner without the lock is enough: only this thread stores its own id here, so a
  // match cannot come from another one.
  if (conjunto_.dueno_cambio_.load() == std::this_thread::get_id()) {
    tomado_ = true;
    propio_ = true;
    return;
  }
  if (!conjunto_.cambio_.try_lock_shared()) return;
  t_conjunto_compartido = &conjunto_;
  t_veces_compartido = 1;
  tomado_ = true;
}

TCjtoCharts::TBloqueoCompartidoIntento::~TBloqueoCompartidoIntento() {
  // With propio_ set, nothing was taken here; the exclusive hold belongs to a TBloqueoCambio
  // further up, which releases it.
  if (!tomado_ || propio_) return;
  if (--t_veces_compartido > 0) return;
  t_conjunto_compartido = nullptr;
  conjunto_.cambio_.unlock_shared();
}

void TCjtoCharts::Hold_Change_For_Testing(bool tomar) {
  if (tomar) {
    cambio_.lock();
    // The owner is recorded after locking and erased before unlocking, as in TBloqueoCambio, so
    // that nested locks on this thread recognise the hold.
    dueno_cambio_.store(std::this_thread::get_id());
  } else {
    dueno_cambio_.store(std::thread::id());
    cambio_.unlock();
  }
}

// Re-entrant through the recorded owner. Add_Map holds it while calling Make_Room, which calls
// Remove_Map, and the inner objects find their own thread's id and take nothing. A thread that
// holds the set shared must let that go first, or the exclusive lock would wait for it.
TCjtoCharts::TBloqueoCambio::TBloqueoCambio(TCjtoCharts const& conjunto)
    : conjunto_(const_cast<TCjtoCharts&>(conjunto)), tomado_(false) {
  if (conjunto_.dueno_cambio_.load() == std::this_thread::get_id()) return;
  conjunto_.cambio_.lock();
  conjunto_.dueno_cambio_.store(std::this_thread::get_id());
  tomado_ = true;
}

TCjtoCharts::TBloqueoCambio::~TBloqueoCambio() {
  // Counted before the lock is released, so that whoever takes it next sees the new value. Inner
  // objects count too, even where nothing was altered: compare two readings for equality and do
  // not read the number as a count of changes.
  conjunto_.cambios_.fetch_add(1);
  if (!tomado_) return;
  conjunto_.dueno_cambio_.store(std::thread::id());
  conjunto_.cambio_.unlock();
}

// ---- Queries ----

namespace {

bool Visible(TMapa const& m) { return (m.flags & TElementoGPS::kFlagVisible) != 0; }

// Folds only the letters A to Z: "Mapa.IMG" equals "mapa.img", but accented letters must match
// byte for byte. It stops at the common end, so a prefix is not equal.
bool Igual_Sin_Mayusculas(char const* a, char const* b) {
  for (;; ++a, ++b) {
    unsigned char ca = static_cast<unsigned char>(*a), cb = static_cast<unsigned char>(*b);
    if (ca >= 'A' && ca <= 'Z') ca = static_cast<unsigned char>(ca - 'A' + 'a');
    if (cb >= 'A' && cb <= 'Z') cb = static_cast<unsigned char>(cb - 'A' + 'a');
    if (ca != cb) return false;
    if (ca == 0) return true;
  }
}

// The capability codes used throughout the queries. Code 1 has no case and, like unknown codes,
// gives false.
bool Responde(TMapaVectorialBase& v, int32_t tipo) {
  switch (tipo) {
    case 0:
      return v.Has_Road_Network();
    case 2:
      return v.Has_Vector_Data();
    case 3:
      return v.Has_POI_Index();
    case 4:
      return v.Has_Address_Index();
    default:
      return false;
  }
}

constexpr int32_t kSoloPois = 16;

// A map without layer styles for these flags adds nothing.
void Anyade_Capas(TMapaVectorialBase& v, int32_t flags, VectorP<TCapaPolilineas>& capas) {
  TCapasPolilineas* estilos = v.Get_Layer_Styles(flags);
  if (estilos == nullptr) return;
  estilos->Collect_Layers(capas, (flags & kSoloPois) != 0);
}

}  // namespace

// Works in two passes over the visible maps. The first takes a map that reports itself in no_opaco
// and contains the point, but passes over a vector map without a feature there when the caller
// wants one. The second falls back to the first map that contains the point. Null means an empty
// point or no map there.
TMapa* TCjtoCharts::Find_Map_At(TPuntoCoord const& punto, float escala, int16_t clase_escala, int32_t* celda_rasgo) {
  if (!punto.Rellenado()) return nullptr;
  for (int32_t i = 0; i < Drawn_Maps.Count(); ++i) {
    if (!Drawn_Maps.Exists(i) || !Visible(Drawn_Maps[i])) continue;
    TMapa& m = Drawn_Maps[i];
    uint8_t no_opaco = 0, vectorial = 0, reservado = 0;
    int32_t alpha = 0;
    m.Get_Transparency(no_opaco, vectorial, reservado, alpha);
    if (no_opaco == 0 || !m.Contains_Coord(punto, 0)) continue;
    if (m.Vector_Map == nullptr || celda_rasgo == nullptr) return &m;
    TVectorHitQuery consulta;
    consulta.clase_escala = clase_escala;
    consulta.opciones[1] = 1;
    // The scale goes in as tenths with the fraction cut off: 1.25 becomes 12.
    m.Vector_Map->Find_Feature_At(punto, consulta, static_cast<int32_t>(escala * 10.0f), escala);
    // One valid index is enough. celda_rasgo needs room for two values and is written only here,
    // so the caller presets it to recognise a map returned without a feature.
    if (consulta.indices[0] != -1 || consulta.indices[1] != -1) {
      celda_rasgo[0] = consulta.indices[0];
      celda_rasgo[1] = consulta.indices[1];
      return &m;
    }
  }
  for (int32_t i = 0; i < Drawn_Maps.Count(); ++i) {
    if (Drawn_Maps.Exists(i) && Visible(Drawn_Maps[i]) && Drawn_Maps[i].Contains_Coord(punto, 0))
      return &Drawn_Maps[i];
  }
  return nullptr;
}

// Only the last vector map in drawing order is asked, so earlier ones do not count even if they
// could answer.
int32_t TCjtoCharts::Vector_Map_Capability(int32_t tipo) {
  TMapaVectorialBase* ultimo = nullptr;
  for (int32_t i = 0; i < Drawn_Maps.Count(); ++i) {
    if (Drawn_Maps.Exists(i) && Drawn_Maps[i].Vector_Map != nullptr) ultimo = Drawn_Maps[i].Vector_Map;
  }
  return ultimo != nullptr && Responde(*ultimo, tipo) ? 1 : 0;
}

// Takes the first drawn map that has a road network and lists exactly this country name; case and
// spelling must match.
TMapa* TCjtoCharts::Find_Map_By_Country(DString const& pais) {
  if (pais.IsEmpty()) return nullptr;
  for (int32_t i = 0; i < Drawn_Maps.Count(); ++i) {
    if (!Drawn_Maps.Exists(i) || Drawn_Maps[i].Vector_Map == nullptr) continue;
    TMapaVectorialBase& v = *Drawn_Maps[i].Vector_Map;
    if (!v.Has_Road_Network()) continue;
    // The names keep the map's code page; the country given is in the same one.
    for (int32_t k = 0; k < v.nombres.Count(); ++k) {
      if (v.nombres[k] == pais) return &Drawn_Maps[i];
    }
  }
  return nullptr;
}

// The map of the configured default country wins without being asked about tipo. Only when there
// is none does the first drawn map that answers tipo follow.
TMapa* TCjtoCharts::Find_Map_With_Capability(int32_t tipo) {
  DString const pais(TConfig::Global().DefaultCountry.c_str());
  if (TMapa* m = Find_Map_By_Country(pais)) return m;
  for (int32_t i = 0; i < Drawn_Maps.Count(); ++i) {
    if (Drawn_Maps.Exists(i) && Drawn_Maps[i].Vector_Map != nullptr && Responde(*Drawn_Maps[i].Vector_Map, tipo))
      return &Drawn_Maps[i];
  }
  return nullptr;
}

TMapaVectorialBase* TCjtoCharts::Get_Routing_Vector_Map() {
  TMapa* m = Find_Map_With_Capability(0);
  return m != nullptr ? m->Vector_Map : nullptr;
}

bool TCjtoCharts::Has_Geocode_Maps() {
  for (int32_t i = 0; i < Drawn_Maps.Count(); ++i) {
    if (Drawn_Maps.Exists(i) && Drawn_Maps[i].Vector_Map != nullptr && Drawn_Maps[i].Vector_Map->indice_busqueda != nullptr)
      return true;
  }
  return false;
}

void TCjtoCharts::Clear_Geocode_Cache() {
  for (int32_t i = 0; i < Drawn_Maps.Count(); ++i) {
    if (Drawn_Maps.Exists(i) && Drawn_Maps[i].Vector_Map != nullptr) Drawn_Maps[i].Vector_Map->Close_Search_Index();
  }
}

// Runs over the loaded maps and not the drawn ones, so maps outside the drawing list change
// language too.
void TCjtoCharts::Select_Map_Languages() {
  for (int32_t i = 0; i < Loaded_Maps.Count(); ++i) {
    if (Loaded_Maps.Exists(i) && Loaded_Maps[i].Vector_Map != nullptr) Loaded_Maps[i].Vector_Map->Select_Language();
  }
}

void TCjtoCharts::Language_Changed() { Select_Map_Languages(); }

// "/routingmap" is a reserved name that picks a map by capability. Other names are compared with
// the file name and extension only, ignoring case, and the first match wins.
TMapa* TCjtoCharts::Find_Map_By_Name(char const* nombre) {
  if (nombre == nullptr) return nullptr;
  if (std::strcmp(nombre, "/routingmap") == 0) return Find_Map_With_Capability(2);
  for (int32_t i = 0; i < Loaded_Maps.Count(); ++i) {
    if (Loaded_Maps.Exists(i) && Igual_Sin_Mayusculas(Loaded_Maps[i].nom.nom_fitx_ext(), nombre))
      return &Loaded_Maps[i];
  }
  return nullptr;
}

// Stricter than Find_Map_By_Name: the whole stored name has to match, case included, so files of
// the same name in different folders stay distinct.
TMapa* TCjtoCharts::Find_Loaded_By_File_Name(TStringNomFitx const& nombre) {
  for (int32_t i = 0; i < Loaded_Maps.Count(); ++i) {
    if (Loaded_Maps.Exists(i) && std::strcmp(Loaded_Maps[i].nom.c_str(), nombre.c_str()) == 0) return &Loaded_Maps[i];
  }
  return nullptr;
}

// Runs the loader on the calling thread with Loading raised, so that Make_Room unloads nothing and
// pointers held further up stay valid. The loader's error text is not passed on; 0 means failed or
// no loader set.
int32_t TCjtoCharts::Carga_Por_Cargador(TStringNomFitx const& nombre) {
  if (Loader == nullptr) return 0;
  // Cleared on every path: left set, it would keep Make_Room from ever unloading a map again.
  struct TBandera {
    uint8_t& b;
    explicit TBandera(uint8_t& bandera) : b(bandera) { b = 1; }
    ~TBandera() { b = 0; }
  } bandera(Loading);
  DString error;
  return Loader(Loader_Context, nombre, error) ? 1 : 0;
}

// On the user-interface thread the loader runs directly; from other threads the job is handed over
// and awaited. Without a handover function such a call gives 0.
int32_t TCjtoCharts::Load_Map_By_Name(TStringNomFitx const& nombre, TMonitorProc* monitor) {
  if (On_Ui_Thread()) return Carga_Por_Cargador(nombre);
  if (Loader_Handover == nullptr) return 0;
  // The user-interface thread takes the change lock to add the map: a shared hold of this thread
  // is let go while it waits, and taken again afterwards.
  bool const compartido = t_conjunto_compartido == this;
  int32_t const veces = compartido ? t_veces_compartido : 0;
  if (compartido) {
    t_conjunto_compartido = nullptr;
    t_veces_compartido = 0;
    cambio_.unlock_shared();
  }
  DString error;
  // Other changes can happen during this wait, so map and network pointers obtained before it may
  // be stale afterwards. Calculate_Route detects this through Change_Count.
  bool const ok = Loader_Handover(Loader_Handover_Context, nombre, monitor, error);
  if (compartido) {
    cambio_.lock_shared();
    t_conjunto_compartido = this;
    // The nesting count is put back as it was: with two holds open before the call, their two
    // destructors still balance.
    t_veces_compartido = veces;
  }
  return ok ? 1 : 0;
}

int32_t TCjtoCharts::Load_Map_By_Id(int32_t id1, int32_t id2) {
  TStringNomFitx fichero;
  if (Catalogue == nullptr || !Catalogue->Find_Country_File_By_Ids(id1, id2, fichero)) return 0;
  return Load_Map_By_Name(fichero);
}

// The first map in drawing order that contains the point and finds an address gives the answer;
// texto is emptied if none does.
bool TCjtoCharts::Coords_To_Address(TPuntoCoord const& punto, float /*tolerancia*/, DString& texto) {
  for (int32_t i = 0; i < Drawn_Maps.Count(); ++i) {
    if (!Drawn_Maps.Exists(i) || !Drawn_Maps[i].Contains_Coord(punto, 0)) continue;
    if (Drawn_Maps[i].Reverse_Geocode(punto, texto)) return true;
  }
  texto.Empty();
  return false;
}

bool TCjtoCharts::Coords_To_Address(TPuntoCoord const& punto, float /*tolerancia*/, float radio, TGeoCode& geo,
                                    int32_t flags, float escala, float rumbo) {
  for (int32_t i = 0; i < Drawn_Maps.Count(); ++i) {
    if (!Drawn_Maps.Exists(i) || !Drawn_Maps[i].Contains_Coord(punto, 0)) continue;
    if (Drawn_Maps[i].Reverse_Geocode(punto, radio, geo, flags, escala, rumbo)) return true;
  }
  // The caller's TGeoCode is cleared on failure, so nothing it held before the call can be taken
  // for a result.
  geo.Vacia();
  return false;
}

int32_t TCjtoCharts::Busca_Direccion_En(TMapa* mapa, TGeoCode& consulta, VectorP<TGeoCode>& resultados,
                                        int32_t flags, int32_t limite, DString& siguientes,
                                        TPuntoCoord const& referencia) {
  // Accepting null lets the callers pass the outcome of a map lookup without testing it.
  if (mapa == nullptr) return 0;
  return mapa->Search_Address(consulta, resultados, flags, limite, siguientes, referencia);
}

// Asks in three steps and stops at the first that gives results: the map named in the query, the
// map of its country, then the drawn maps in order. It returns that map's count, or -1 if none
// found anything.
int32_t TCjtoCharts::Search_Address(TGeoCode& consulta, VectorP<TGeoCode>& resultados, int32_t flags, int32_t limite,
                                    DString& siguientes, TPuntoCoord const& referencia) {
  // The default country is written into the caller's query and stays there after the call.
  if (consulta.pais.IsEmpty()) consulta.pais = TConfig::Global().DefaultCountry.c_str();
  if (!consulta.mapa_origen.IsEmpty()) {
    int32_t const n = Busca_Direccion_En(Find_Map_By_Name(consulta.mapa_origen.c_str()), consulta, resultados, flags,
                                         limite, siguientes, referencia);
    if (n > 0) return n;
  }
  if (!consulta.pais.IsEmpty()) {
    TMapa* m = Find_Map_By_Country(consulta.pais);
    TStringNomFitx fichero;
    // A country whose map is not open: the catalogue's file of it, opened through the loader. A
    // loader that fails leaves the search to the open maps.
    if (m == nullptr && Catalogue != nullptr && Catalogue->Find_Country_File(consulta.pais, fichero) &&
        Load_Map_By_Name(fichero) != 0)
      m = Find_Loaded_By_File_Name(fichero);
    // m is still null when the country has no map or its load failed; that counts as 0 results and
    // the search goes on to the open maps.
    int32_t const n = Busca_Direccion_En(m, consulta, resultados, flags, limite, siguientes, referencia);
    if (n > 0) return n;
  }
  for (int32_t i = 0; i < Drawn_Maps.Count(); ++i) {
    if (!Drawn_Maps.Exists(i)) continue;
    int32_t const n = Busca_Direccion_En(&Drawn_Maps[i], consulta, resultados, flags, limite, siguientes, referencia);
    if (n > 0) return n;
  }
  return -1;
}

// A named map is searched alone, and an unknown name yields nothing. With a null or empty name, or
// "/routingmap", every drawn map with vector data at the point adds its results, not just the
// first.
void TCjtoCharts::Search_POI_At(TPuntoCoord const& punto, float /*radio*/, char const* nombre, char const* texto,
                                VectorP<TElementoGPS>& resultados) {
  if (nombre != nullptr && *nombre != 0 && std::strcmp(nombre, "/routingmap") != 0) {
    TMapa* m = Find_Map_By_Name(nombre);
    if (m != nullptr && m->Vector_Map != nullptr) m->Vector_Map->Search_POI(texto, punto, resultados);
    return;
  }
  for (int32_t i = 0; i < Drawn_Maps.Count(); ++i) {
    if (!Drawn_Maps.Exists(i)) continue;
    TMapa& m = Drawn_Maps[i];
    if (m.Vector_Map == nullptr || !m.Vector_Map->Has_Vector_Data() || !m.Contains_Coord(punto, 0)) continue;
    m.Vector_Map->Search_POI(texto, punto, resultados);
  }
}

void TCjtoCharts::Collect_POI_Layers(int32_t flags, TPuntoCoord const& punto, char const* nombre,
                                     VectorP<TCapaPolilineas>& capas) {
  // Sorting works on a vector of elements, so the layers are copied there, ordered by name and put
  // back. Clear(false) only empties the list and the layers survive. Layers already in capas on
  // entry are sorted along with the new ones.
  auto ordena = [&capas] {
    if (capas.Count() < 2) return;
    VectorP<TElementoGPS> elementos(capas.Count(), 8, false);
    for (int32_t i = 0; i < capas.Count(); ++i) elementos.Insert(capas.Exists(i) ? &capas[i] : nullptr);
    TElementoGPS::Ordena_Por_Nombre(elementos, 0, elementos.Count() - 1);
    capas.Clear(false);
    for (int32_t i = 0; i < elementos.Count(); ++i)
      capas.Insert(elementos.Exists(i) ? static_cast<TCapaPolilineas*>(&elementos[i]) : nullptr);
  };
  // Unlike in Search_POI_At, a name that leads to no vector map is not the end: the position and
  // then the routing map are tried.
  if (nombre != nullptr && *nombre != 0) {
    TMapa* m = Find_Map_By_Name(nombre);
    if (m != nullptr && m->Vector_Map != nullptr) {
      Anyade_Capas(*m->Vector_Map, flags, capas);
      ordena();
      return;
    }
  }
  int32_t aportan = 0;
  if (punto.Rellenado()) {
    for (int32_t i = 0; i < Drawn_Maps.Count(); ++i) {
      if (!Drawn_Maps.Exists(i) || Drawn_Maps[i].Vector_Map == nullptr || !Drawn_Maps[i].Contains_Coord(punto, 0))
        continue;
      Anyade_Capas(*Drawn_Maps[i].Vector_Map, flags, capas);
      ++aportan;
    }
  }
  // aportan counts maps and not layers, so a map at the point that adds no layer still keeps the
  // routing map from being used.
  if (aportan == 0) {
    if (TMapaVectorialBase* v = Get_Routing_Vector_Map()) Anyade_Capas(*v, flags, capas);
  }
  ordena();
}

// ---- Routing bridge ----

namespace {

// Kind bits of the maps whose road network routes.
constexpr uint32_t kTiposRuta = 0x201;
// A later map must match this much closer to replace a hit.
constexpr float kMejoraHit = 0.9f;

}  // namespace

// tolerancia is the search radius on entry and the distance found on success. hit.mismo_datum is
// written even when the search then fails, so callers pass a copy of their hit.
bool TCjtoCharts::Locate_On_Map(TMapa& mapa, TPuntoCoord const& punto, float& tolerancia, bool flag, TNetworkHit& hit) {
  if (mapa.Vector_Map == nullptr) return false;
  TRedesMapa* redes = mapa.Vector_Map->Get_Road_Network(punto, tolerancia);
  if (redes == nullptr || redes->primera == nullptr) return false;
  TRedMapa* red = redes->primera;
  TPuntoCoord p = punto;
  hit.mismo_datum = red->datum_mapa == Datums_Engine().Current_Index() ? 1 : 0;
  // The search runs in the network's own datum, and the hit's position stays in it; Convierte_Ruta
  // brings the finished route back to the current one.
  if (hit.mismo_datum == 0 && red->datum_mapa >= 0) p.Change_Datum(-1, red->datum_mapa);
  double radio2 = tolerancia;
  int32_t nodo = -1;
  TLinkHit enlace;
  if (!red->Find_Nearest_Link(p, radio2, flag, nodo, enlace)) return false;
  hit.red = red;
  hit.enlace = nodo;
  hit.segundo_id = enlace.id_carretera;
  hit.distancia = static_cast<float>(radio2);
  // With a node found, the position is the point as given, after any datum change; otherwise it is
  // the point found on the link.
  hit.posicion = nodo >= 0 ? p : enlace.punto;
  hit.tercer_id = enlace.nodo_origen;
  hit.cuarto_id = enlace.nodo_destino;
  tolerancia = static_cast<float>(radio2);
  return true;
}

// Goes through the open road maps first, keeping the last one that finds a road within the
// shrinking tolerance. Only if none does are catalogue maps opened, and there the first hit ends
// the search. Opening can let the shared hold go, so pointers taken before the call need checking
// after it.
bool TCjtoCharts::Locate_On_Network(TPuntoCoord const& punto, float tolerancia, bool flag, TNetworkHit& hit,
                                    TMonitorProc* monitor) {
  if (!punto.Rellenado()) return false;
  // Noted before the loop because hit is overwritten by each success. The copies for later maps
  // then start with these fields empty again and do not inherit ids from another map's network.
  bool const enlace_vacio = hit.enlace < 0;
  bool const tercero_vacio = hit.tercer_id < 0;
  bool alguno = false;
  for (int32_t i = 0; i < Drawn_Maps.Count(); ++i) {
    if (!Drawn_Maps.Exists(i)) continue;
    TMapa& m = Drawn_Maps[i];
    if ((m.Get_Kind_Flags() & kTiposRuta) == 0 || !m.Contains_Coord(punto, 0)) continue;
    TNetworkHit copia = hit;
    if (enlace_vacio) copia.enlace = -1;
    if (tercero_vacio) copia.tercer_id = -1;
    // Every map gets its own copy, because Locate_On_Map overwrites the tolerance with the
    // distance found.
    float t = tolerancia;
    if (!Locate_On_Map(m, punto, t, flag, copia)) continue;
    hit = copia;
    // Each hit narrows the radius for the maps after it: the route tolerance 0.0008952465 becomes
    // about 0.000806 after one hit. Maps without a hit leave it as it was.
    tolerancia *= kMejoraHit;
    alguno = true;
  }
  if (alguno || Catalogue == nullptr) return alguno;
  // No open map has a road there: the catalogue's local road maps at the point, opened in turn. The
  // names are taken at once, since the catalogue may change once it is let go.
  Vector<DString> nombres(4, 4);
  {
    // The inner block releases these entries before any map is opened, which is why the names are
    // copied out.
    TEntradasRetenidas retenidas;
    VectorP<TMapa> entradas(8, 8, false);
    Catalogue->Maps_At(punto, entradas, false, nullptr, false, kTiposRuta, retenidas);
    for (int32_t i = 0; i < entradas.Count(); ++i) {
      if (entradas.Exists(i)) nombres.Add(&entradas[i].nom);
    }
  }
  for (int32_t i = 0; i < nombres.Count(); ++i) {
    TStringNomFitx const fichero(nombres[i].c_str());
    if (Find_Loaded_By_File_Name(fichero) != nullptr) continue;
    if (Load_Map_By_Name(fichero, monitor) == 0) continue;
    // The map is looked up again by name because Load_Map_By_Name reports only success and not the
    // map.
    TMapa* m = Find_Loaded_By_File_Name(fichero);
    if (m == nullptr) continue;
    TNetworkHit copia = hit;
    float t = tolerancia;
    if (Locate_On_Map(*m, punto, t, flag, copia)) {
      hit = copia;
      return true;
    }
  }
  return false;
}

// Takes the shared change lock before the engine's lock, as Calculate_Route does; the same order
// in both keeps them from blocking each other.
void TCjtoCharts::Reset_Routing_Networks() {
  TBloqueoCompartido compartido(*this);
  TCriticalSectionLock bloqueo(Routing_Engine->Lock(), true);
  Routing_Engine->Collect_Networks();
  Routing_Engine->Release_Network_Caches();
}

namespace {

// Degrees: about 100 m; handed to the networks as it stands.
constexpr float kToleranciaRuta = 0.0008952465f;
constexpr float kRadioBusqueda = 30000.0f;
// Metres beyond which a main-road route leads the search.
constexpr double kDistanciaPrincipal = 1000.0;
constexpr int32_t kPasosHijo = 500;
// Manoeuvre code (start on the road) and packed value of the start waypoint of a fixed-path route. The
// code is the waypoint's manoeuvre code, which detailing and guidance read; the display word keeps the
// new waypoint's display bits (401 there would switch on the link and set a direction).
constexpr int32_t kCodigoInicio = 401;
constexpr float kValorInicio = 0.001f;
// Times the ends are located again after the set changed during an opening.
constexpr int kRelocalizaciones = 3;

uint32_t Ms_Desde(std::chrono::steady_clock::time_point inicio) {
  auto const d = std::chrono::steady_clock::now() - inicio;
  return static_cast<uint32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(d).count());
}

// The main-road network of a road network: the second network of the map whose first it is.
TRedMapa* Red_Principal(VectorP<TMapa>& mapas, TRedMapa* red) {
  if (red == nullptr) return nullptr;
  for (int32_t i = 0; i < mapas.Count(); ++i) {
    if (!mapas.Exists(i) || mapas[i].Vector_Map == nullptr) continue;
    TRedesMapa* redes = mapas[i].Vector_Map->Get_Road_Network(TPuntoCoord(), 0.0f);
    if (redes != nullptr && redes->primera == red) return redes->segunda;
  }
  return nullptr;
}

bool Mismo_Datum(TNetworkHit const& hit) { return hit.mismo_datum != 0; }

// Does nothing if the network already uses the current datum or has none set, the same cases in
// which Locate_On_Map left the point as it was.
void Convierte_Ruta(TRuta& ruta, TNetworkHit const& hit) {
  if (Mismo_Datum(hit) || hit.red == nullptr || hit.red->datum_mapa < 0) return;
  ruta.Cambia_Datums_Todo(hit.red->datum_mapa, Datums_Engine().Current_Index());
}

}  // namespace

// Calculates a coarse route on the main-road networks alone, which the detailed calculation then
// uses as its corridor. The request is borrowed: route, heading, monitor and mode are swapped and
// later put back. The caller owns the returned route; null means both attempts failed or the route
// has no waypoints.
TRuta* TCjtoCharts::Calculate_Main_Road_Route(TRouteRequest& peticion, TMonitorProc* monitor, TRedMapa* red_inicio,
                                              TRedMapa* red_fin, uint32_t& ms, int32_t& cuenta) {
  std::unique_ptr<TMonitorProcHijo> hijo;
  if (monitor != nullptr) {
    hijo = std::make_unique<TMonitorProcHijo>(monitor, kPasosHijo);
    hijo->Start(1000);
    hijo->SetNpasos(0);
  }
  // Restored on every path, also when the job throws.
  struct TRestaura {
    // Declared after hijo, so it is destroyed before it: the request gets its own monitor back
    // before the child monitor it pointed to is gone.
    TRouteRequest& p;
    TRuta* ruta;
    float desvio;
    TMonitorProc* monitor;
    int32_t modo;
    ~TRestaura() {
      p.Route = ruta;
      p.Start_Heading = desvio;
      p.Monitor = monitor;
      p.Mode = modo;
    }
  } restaura{peticion, peticion.Route, peticion.Start_Heading, peticion.Monitor, peticion.Mode};
  // Each on-road point of the main-road route becomes a waypoint: the corridor's points.
  peticion.Mode = 2;
  auto temporal = std::make_unique<TRuta>(nullptr);
  peticion.Route = temporal.get();
  // A negative heading means none; Calculate_Route uses the same value for routes on foot.
  peticion.Start_Heading = -1.0f;
  if (hijo) peticion.Monitor = hijo.get();
  Routing_Engine->Select_Networks(1, red_inicio, red_fin);
  std::unique_ptr<TRouteJob> trabajo = Routing_Engine->New_Route_Job();
  Routing_Engine->Start_Timers();
  bool ok = trabajo->Calculate(peticion, 0.01, nullptr, true);
  // The second attempt allows ten times the tolerance, 0.1 instead of 0.01, and starts with the
  // caches released. The timers are not restarted, so ms covers both attempts.
  if (!ok) {
    Routing_Engine->Release_Network_Caches();
    ok = trabajo->Calculate(peticion, 0.1, nullptr, true);
  }
  ms = Routing_Engine->Elapsed_Ms();
  cuenta = peticion.Attempts;
  if (!ok || temporal->Numero() < 1) return nullptr;
  return temporal.release();
}

// Locates both ends, checks that their networks can be joined, and then either builds a fixed-path
// route or runs the detailed job, preceded for longer distances by a main-road route. The route is
// worked out in the network's datum and converted last. False can come with a text in
// peticion.Error.
bool TCjtoCharts::Calculate_Route(TRouteRequest& peticion) {
  auto const inicio = std::chrono::steady_clock::now();
  TBloqueoCompartido compartido(*this);
  if (peticion.Monitor != nullptr) peticion.Monitor->Set_Texto_Proceso("cs");
  TCriticalSectionLock motor(Routing_Engine->Lock(), true);
  if (peticion.Monitor != nullptr) peticion.Monitor->Set_Texto_Proceso("");
  // The caches go on every path, also when the job throws.
  struct TLibera {
    // Declared after motor and so destroyed before it: the caches are released while the engine is
    // still locked.
    TRoutingEngine& e;
    ~TLibera() { e.Release_Network_Caches(); }
  } libera{*Routing_Engine};

  peticion.Start_Snap_Position = peticion.Start;
  peticion.Goal_Snap_Position = peticion.Goal;
  peticion.Start_Radius = peticion.Goal_Radius = kRadioBusqueda;
  TNetworkHit h_inicio, h_fin;
  bool ok_inicio = false, ok_fin = false;
  for (int vuelta = 0; vuelta < kRelocalizaciones; ++vuelta) {
    uint32_t const cambios = Change_Count();
    // Fresh hits for each round, because Locate_On_Network copies the one it is given and could
    // carry over a network from the round before.
    h_inicio = TNetworkHit();
    h_fin = TNetworkHit();
    ok_inicio = peticion.Start.Rellenado() && Locate_On_Network(peticion.Start, kToleranciaRuta, false, h_inicio, peticion.Monitor);
    ok_fin = peticion.Goal.Rellenado() && Locate_On_Network(peticion.Goal, kToleranciaRuta, false, h_fin, peticion.Monitor);
    // An opening on the user-interface thread let changes in: a hit may name a network gone since.
    if (Change_Count() == cambios) break;
  }
  if (!ok_inicio || !ok_fin) {
    TIdiomaMovingmap const& textos = TIdiomaDefGPS::Global().MovingMap;
    // If both ends fail, the text for the start is the one shown.
    peticion.Error = ok_inicio ? textos[169] : textos[170];
    return false;
  }
  if (h_inicio.red != h_fin.red) {
    // Ends on different networks can be joined only if both ids are at least 2 and the group
    // values agree. Ids 2 and 3 of one group pass; 1 and 3 do not.
    bool const unibles = h_inicio.red->id_red >= 2 && h_fin.red->id_red >= 2 &&
                         h_inicio.red->valor_grupo == h_fin.red->valor_grupo;
    if (!unibles) {
      peticion.Error = TIdiomaDefGPS::Global().MovingMap[196];
      return false;
    }
  }
  // The profile in the request takes precedence; the global one serves only when the request
  // brings none.
  int32_t const mascara =
      peticion.Profile_Filled != 0 ? peticion.Profile.Params_Shortest_Route : TRoutingParams::Profile_Mask();
  if ((mascara & TRoutingParams::kBitAPie) != 0) peticion.Start_Heading = -1.0f;

  if (peticion.Route != nullptr && peticion.Route->Fixed_Path != 0) {
    Routing_Engine->Select_Networks(0, h_inicio.red, h_fin.red);
    // The route is emptied and refilled in place, so it stays write-locked until this branch
    // returns.
    TThreadBlockElem escritura(peticion.Route, BlockElem_Escritura);
    TRuta& ruta = *peticion.Route;
    ruta.Vacia();
    ruta.Set_On_Road(new TRutaOnRoad());
    auto* b = new TBaliza(&ruta);
    b->posicion = peticion.Start;
    b->nom = "";
    Set_Manoeuvre_Code(*b, kCodigoInicio);
    b->radio.Set(kValorInicio);
    ruta.Insert_Waypoint(b, -1, false);
    // A link id below 1 stands for no link, and the hit's third id is used instead: 7 is stored as
    // it is, while 0 or -1 gives way to tercer_id.
    ruta.On_Road()->Add_Point(h_inicio.enlace < 1 ? h_inicio.tercer_id : h_inicio.enlace, h_inicio.segundo_id, 0.0f,
                              1.0f, 0, -1);
    std::unique_ptr<TRoutingParams> params = Routing_Engine->New_Routing_Params();
    bool const ok = params->Fixed_Path_Route(peticion, peticion.Start_Heading);
    Routing_Engine->Release_Network_Caches();
    ruta.Reset_Search_Cache();
    // Only a finished route is converted; the calculation itself needs the points in the network's
    // datum.
    if (ok) Convierte_Ruta(ruta, h_fin);
    return ok;
  }

  double const d = peticion.Start.Distance(peticion.Goal, 1);
  std::unique_ptr<TRuta> principal;
  uint32_t ms_principal = 0;
  TRedMapa* p_inicio = Red_Principal(Loaded_Maps, h_inicio.red);
  TRedMapa* p_fin = Red_Principal(Loaded_Maps, h_fin.red);
  // The main-road stage needs more than 1000 m between the ends and both main networks already
  // loaded. A trip of 800 m, or one without those networks, goes straight to the detailed job.
  if (d > kDistanciaPrincipal && p_inicio != nullptr && p_fin != nullptr && p_inicio->Is_Loaded() &&
      p_fin->Is_Loaded()) {
    // The hits found above name links of the detailed networks, which mean nothing on the
    // main-road ones, so they are withheld until the detailed job.
    peticion.Start_Hit = TNetworkHit();
    peticion.Goal_Hit = TNetworkHit();
    int32_t cuenta = 0;
    principal.reset(Calculate_Main_Road_Route(peticion, peticion.Monitor, p_inicio, p_fin, ms_principal, cuenta));
    // If the main-road stage fails, so does the whole request; there is no retry without a
    // corridor. A result with a single waypoint, by contrast, is only discarded, and the detailed
    // job runs unguided.
    if (!principal) return false;
    if (principal->Numero() <= 1) principal.reset();
  }
  // The main-road stage has switched the engine to its own networks, so the detailed ones are
  // selected again before the job is made.
  Routing_Engine->Select_Networks(0, h_inicio.red, h_fin.red);
  std::unique_ptr<TRouteJob> trabajo = Routing_Engine->New_Route_Job();
  std::unique_ptr<TMonitorProcHijo> hijo;
  // Puts the caller's monitor back if the job throws; declared after hijo so that this happens
  // before the child is destroyed.
  struct TRestaura {
    TRouteRequest& p;
    TMonitorProc* monitor;
    ~TRestaura() { p.Monitor = monitor; }
  } restaura{peticion, peticion.Monitor};
  // A child monitor is needed only when the main-road stage has used its own share of the
  // progress; otherwise the job reports to the caller's monitor directly.
  if (principal && peticion.Monitor != nullptr) {
    hijo = std::make_unique<TMonitorProcHijo>(peticion.Monitor, kPasosHijo);
    peticion.Monitor = hijo.get();
  }
  Routing_Engine->Start_Timers();
  peticion.Start_Hit = h_inicio;
  peticion.Goal_Hit = h_fin;
  bool const ok = trabajo->Calculate(peticion, kToleranciaRuta, principal.get(), false);
  peticion.Monitor = restaura.monitor;
  uint32_t const ms = Routing_Engine->Elapsed_Ms();
  if (ok && peticion.Route != nullptr && peticion.Route->On_Road() != nullptr) {
    TRutaOnRoad& o = *peticion.Route->On_Road();
    // Times are stored in seconds: 1500 ms becomes 1.5. The first is the detailed job, the second
    // the main-road stage, and the third runs from entry to this method, so it includes waiting
    // for locks and opening maps.
    o.Tiempos[0] = ms * 0.001f;
    o.Tiempos[1] = ms_principal * 0.001f;
    o.Tiempos[2] = Ms_Desde(inicio) * 0.001f;
    o.Tiempos[3] = peticion.Time_To_Search * 0.001f;
    o.Tiempos[4] = peticion.Time_Search * 0.001f;
    o.Tiempos[5] = peticion.Time_Post * 0.001f;
    o.Tiempos[6] = peticion.Time_Detail * 0.001f;
    o.Intentos = peticion.Attempts;
    o.Mas_Pasadas = peticion.Further_Passes;
    o.Penalizacion = peticion.Lowest_Penalty;
  }
  // Done after the job has finished, for the same reason as on the fixed path. The datum of the
  // goal's network applies to the whole route.
  if (ok && peticion.Route != nullptr) Convierte_Ruta(*peticion.Route, h_fin);
  return ok;
}
