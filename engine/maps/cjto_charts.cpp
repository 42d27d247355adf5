#include "engine/maps/cjto_charts.h"

#include "engine/maps/catalogue/indice_mapas.h"

#include <cstdio>

#include "engine/elements/campos.h"
#include "engine/elements/memory_limit.h"
#include "engine/elements/tipo_objeto_gps.h"
#include "engine/facade/config.h"
#include "engine/facade/vector_comandas.h"
#include "engine/maps/catalogue/indice_mapas.h"
#include "engine/maps/elevation/relieve.h"
#include "engine/maps/elevation/relieves.h"
#include "engine/maps/pinta_mapas.h"
#include "engine/maps/raster/cache_celdas.h"
#include "engine/maps/raster/raster_multi_mapa.h"
#include "engine/navigation/routing_engine.h"
#include "engine/vectormaps/cache_celdas_mpvf.h"
#include "engine/vectormaps/mapa_vectorial.h"

namespace {

constexpr int32_t kCapacidadListas = 5;
// The kind bit the two kind removals test.
constexpr uint32_t kBitTipo1 = 0x1;
// Element flag of the maps the element tree lists as loaded.
constexpr uint32_t kFlagCargado = 64;
constexpr int32_t kIconoConjunto = 25;

DString Entero_Con(int64_t v, char const* sufijo) {
  char b[48];
  std::snprintf(b, sizeof b, "%lld%s", static_cast<long long>(v), sufijo);
  return DString(b);
}

}  // namespace

TCjtoCharts::TCjtoCharts(TElementoGPS* padre)
    : TElementoGPS(TipoObj_CjtoCharts, padre),
      Routing_Engine(new TRoutingEngine(this)),
      Loaded_Maps(kCapacidadListas, kCapacidadListas, true),
      Drawn_Maps(kCapacidadListas, kCapacidadListas, false),
      Default_Map(this) {
  nom = "Charts";
}

TCjtoCharts::~TCjtoCharts() {
  TCriticalSectionLock pintado(Paint_Lock(), true);
  // No cell of the merged raster may still be rendering from the maps deleted here.
  Drop_Merged_Raster(Default_Map);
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
  TCriticalSectionLock pintado(Paint_Lock(), true);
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

bool TCjtoCharts::Incre_Extremos(TRectCoord& rect) {
  bool alguno = false;
  for (int32_t i = 0; i < Loaded_Maps.Count(); ++i) {
    if (!Loaded_Maps.Exists(i) || (Loaded_Maps[i].flags & kFlagVisible) == 0) continue;
    if (Loaded_Maps[i].Incre_Extremos(rect)) alguno = true;
  }
  return alguno;
}

void TCjtoCharts::ObtenHijos(VectorP<TElementoGPS>& hijos) {
  for (int32_t i = 0; i < Drawn_Maps.Count(); ++i) {
    if (!Drawn_Maps.Exists(i) || Drawn_Maps[i].Blank != 0) continue;
    Drawn_Maps[i].flags |= kFlagCargado;
    hijos.Insert(&Drawn_Maps[i]);
  }
  if (Catalogue == nullptr) return;
  // Without a position the tree lists the whole catalogue.
  bool const todos = !Tree_Position.Rellenado();
  VectorP<TMapa> entradas(100, 100, false);
  Catalogue->Maps_At(Tree_Position, entradas, true, "", todos, 0xFFFF);
  // Local maps with vector data first, then the other local maps, then the online ones, each group
  // sorted by name.
  for (int32_t paso = 0; paso < 3; ++paso) {
    int32_t const inicio = hijos.Count();
    for (int32_t i = 0; i < entradas.Count(); ++i) {
      if (!entradas.Exists(i)) continue;
      TMapa& entrada = entradas[i];
      bool const en_linea = entrada.Get_Online_Kind() != 0;
      bool const vectorial = !entrada.Vector_File.IsEmpty();
      bool const toca = paso == 0 ? !en_linea && vectorial : (paso == 1 ? !en_linea && !vectorial : en_linea);
      if (!toca || Esta_Cargado(entrada.nom)) continue;
      entrada.flags &= ~kFlagCargado;
      hijos.Insert(&entrada);
    }
    Ordena_Por_Nombre(hijos, inicio, hijos.Count() - 1);
  }
  VectorP<Tdem> dems(100, 100, false);
  Catalogue->Dems_At(Tree_Position, dems, "", todos);
  int32_t const inicio = hijos.Count();
  for (int32_t i = 0; i < dems.Count(); ++i) {
    if (!dems.Exists(i) || En_Relieves(dems[i].nom)) continue;
    dems[i].flags &= ~kFlagCargado;
    hijos.Insert(&dems[i]);
  }
  Ordena_Por_Nombre(hijos, inicio, hijos.Count() - 1);
}

bool TCjtoCharts::Esta_Cargado(TStringNomFitx const& nombre) const {
  for (int32_t i = 0; i < Loaded_Maps.Count(); ++i) {
    if (Loaded_Maps.Exists(i) && Loaded_Maps[i].nom == nombre) return true;
  }
  return false;
}

bool TCjtoCharts::En_Relieves(TStringNomFitx const& nombre) const {
  if (Relief_Set == nullptr) return false;
  for (int32_t i = 0; i < Relief_Set->Count(); ++i) {
    TRelieve const* relieve = Relief_Set->Get(i);
    if (relieve != nullptr && relieve->nom == nombre) return true;
  }
  return false;
}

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

bool TCjtoCharts::Modifica_Campo_Global2(TEnumCampo campo, TValCampo& valor, DString& /*error*/) {
  if (campo == 829) return true;
  if (campo != 832) return false;
  Set_Cell_Cache_Megas(valor.AsInteger());
  return true;
}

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
      return padre != nullptr && padre->Retorna_Val_Campo_Global(campo, valor, en_unidad_usuario, con_unidad);
    case 824: {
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

bool TCjtoCharts::Desplaza_Orden_hijo(TElementoGPS* hijo, int32_t lugares) {
  TCriticalSectionLock pintado(Paint_Lock(), true);
  if (lugares == 0) return Drawn_Maps.Count() >= 2;
  int32_t i = -1;
  for (int32_t k = 0; k < Drawn_Maps.Count() && i < 0; ++k) {
    if (Drawn_Maps.Exists(k) && static_cast<TElementoGPS*>(&Drawn_Maps[k]) == hijo) i = k;
  }
  if (i < 0) return false;
  int64_t const destino = static_cast<int64_t>(i) + lugares;
  if (destino < 0 || destino >= Drawn_Maps.Count()) return false;
  Mueve_Dibujado(&Drawn_Maps[i], static_cast<int32_t>(destino));
  return true;
}

void TCjtoCharts::Visible_Modificado() {
  TCriticalSectionLock pintado(Paint_Lock(), true);
  Combination_Rules.Apply_Rules(Drawn_Maps, nullptr);
}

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

int32_t TCjtoCharts::Indice_Primario() const {
  if (Loaded_Maps.Count() == 0) return -1;
  return Primario_Al_Principio() ? 0 : Loaded_Maps.Count() - 1;
}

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
    if ((flags & 3) == 1) {
      if (!mapa->Load_Image(flags, error, falta_fichero, 0, arg_progreso, opciones)) return false;
    } else if ((flags & 3) == 2) {
      mapa->Load_Image(flags, error, falta_fichero, 0, nullptr, opciones);
    }
  }
  pintado.Enter();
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
    for (int32_t i = Drawn_Maps.Count() - 1; i >= 0; --i) {
      if (!Drawn_Maps.Exists(i) || &Drawn_Maps[i] != mapa) Drawn_Maps.Remove_At(i);
    }
  }
  bool const nuevo = Loaded_Maps.Find(mapa) < 0;
  if (nuevo) Loaded_Maps.Insert(mapa);
  Apply_Primary_Order();
  if (nuevo || Drawn_Maps.Find(mapa) < 0) {
    float const d = mapa->Get_Detail_Level(nullptr);
    int32_t lugar = -1;
    for (int32_t i = 0; i < Drawn_Maps.Count() && lugar < 0; ++i) {
      if (Drawn_Maps.Exists(i) && Drawn_Maps[i].Get_Detail_Level(nullptr) < d) lugar = i;
    }
    Drawn_Maps.Insert(mapa, lugar);
  }
  Refresh_Draw_List();
  Combination_Rules.Apply_Rules(Drawn_Maps, mapa);
  return true;
}

bool TCjtoCharts::Remove_Map(TMapa* mapa) {
  TCriticalSectionLock pintado(Paint_Lock(), true);
  int32_t const i = Loaded_Maps.Find(mapa);
  if (i < 0) return false;
  Borra_Cargado(i);
  Tras_Cambio(nullptr);
  return true;
}

void TCjtoCharts::Tras_Cambio(TMapa* mapa) {
  Refresh_Draw_List();
  Combination_Rules.Apply_Rules(Drawn_Maps, mapa);
}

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

void TCjtoCharts::Borra_Cargado(int32_t indice) {
  if (!Loaded_Maps.Exists(indice)) return;
  TMapa& mapa = Loaded_Maps[indice];
  Quita_Relieves_De(mapa);
  while (Drawn_Maps.Remove_Item(&mapa)) {
  }
  Loaded_Maps.Delete_At(indice);
}

bool TCjtoCharts::Make_Room(int64_t necesario, uint32_t tipo) {
  TCriticalSectionLock pintado(Paint_Lock(), true);
  if (Loading != 0) return true;
  int32_t const maximo = TConfig::Global().MapsMaxNumber;
  while (maximo >= 1 && Loaded_Maps.Count() >= maximo) {
    int32_t i = Find_Loaded_By_Kind(tipo);
    if (i < 0) i = 0;
    if (!Remove_Map(&Loaded_Maps[i])) return false;
  }
  while (Has_Maps() && !TMemoryLimit::Global().Allows(Total_Memory_Use() + necesario)) {
    if (!Remove_Map(&Loaded_Maps[0])) return false;
  }
  return true;
}

bool TCjtoCharts::Is_Empty() const {
  if (Loaded_Maps.Count() == 0) return true;
  return Loaded_Maps.Count() == 1 && Loaded_Maps.Exists(0) && Loaded_Maps[0].Es_Vacio();
}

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

void TCjtoCharts::Make_Primary_Map(TMapa* mapa) {
  TCriticalSectionLock pintado(Paint_Lock(), true);
  int32_t const i = Loaded_Maps.Find(mapa);
  if (i < 0) return;
  Loaded_Maps.Remove_At(i);
  Loaded_Maps.Insert(mapa, Primario_Al_Principio() ? 0 : -1);
}

void TCjtoCharts::Mueve_Dibujado(TMapa* mapa, int32_t destino) {
  TCriticalSectionLock pintado(Paint_Lock(), true);
  int32_t const i = Drawn_Maps.Find(mapa);
  if (i < 0) return;
  Drawn_Maps.Remove_At(i);
  Drawn_Maps.Insert(mapa, destino);
}

void TCjtoCharts::Move_To_Draw_Front(TMapa* mapa) { Mueve_Dibujado(mapa, 0); }

void TCjtoCharts::Move_To_Draw_Back(TMapa* mapa) { Mueve_Dibujado(mapa, -1); }

void TCjtoCharts::Cycle_Draw_Order() {
  TCriticalSectionLock pintado(Paint_Lock(), true);
  if (Drawn_Maps.Count() < 2 || !Drawn_Maps.Exists(0)) return;
  Mueve_Dibujado(&Drawn_Maps[0], -1);
}

int32_t TCjtoCharts::Find_Loaded_By_Kind(uint32_t bits) const {
  for (int32_t i = 0; i < Loaded_Maps.Count(); ++i) {
    if (Loaded_Maps.Exists(i) && (Loaded_Maps[i].Get_Kind_Flags() & bits) != 0) return i;
  }
  return -1;
}

void TCjtoCharts::Remove_Maps_With_Kind_Bit1() {
  TCriticalSectionLock pintado(Paint_Lock(), true);
  for (int32_t i = Loaded_Maps.Count() - 1; i >= 0; --i) {
    if (Loaded_Maps.Exists(i) && (Loaded_Maps[i].Get_Kind_Flags() & kBitTipo1) != 0) Borra_Cargado(i);
  }
  Tras_Cambio(nullptr);
}

void TCjtoCharts::Remove_Maps_Without_Kind_Bit1() {
  TCriticalSectionLock pintado(Paint_Lock(), true);
  for (int32_t i = Loaded_Maps.Count() - 1; i >= 0; --i) {
    if (Loaded_Maps.Exists(i) && (Loaded_Maps[i].Get_Kind_Flags() & kBitTipo1) == 0) Borra_Cargado(i);
  }
  Tras_Cambio(nullptr);
}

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

void TCjtoCharts::Refresh_Draw_List() {
  TCriticalSectionLock pintado(Paint_Lock(), true);
  if (Default_Map.Image != nullptr) Drop_Merged_Raster(Default_Map);
  if (Relief_Set == nullptr) return;
  // The reliefs laid in earlier leave whatever the setting says now: a relief of a map about to be
  // closed, or of a setting just turned off, must not stay in the drawing order.
  for (int32_t i = Drawn_Maps.Count() - 1; i >= 0; --i) {
    if (!Drawn_Maps.Exists(i) || Loaded_Maps.Find(&Drawn_Maps[i]) < 0) Drawn_Maps.Remove_At(i);
  }
  Relief_Set->Map_Reliefs.Clear(false);
  if (!static_cast<bool>(TConfig::Global().Dems_as_Maps)) {
    Relief_Set->Rebuild_All();
    return;
  }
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
    if (r != nullptr) Drawn_Maps.Insert(r);
  }
}

void TCjtoCharts::Apply_Primary_Order() {
  TCriticalSectionLock pintado(Paint_Lock(), true);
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
  for (int32_t i = n - 1; i >= 0; --i) {
    if (!Loaded_Maps.Exists(i) || !Loaded_Maps[i].Has_No_Zoom_Limit()) continue;
    if (i == n - 1) break;
    TMapa* m = &Loaded_Maps[i];
    Loaded_Maps.Remove_At(i);
    Loaded_Maps.Insert(m, -1);
  }
}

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
