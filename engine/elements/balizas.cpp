/*
 * Keeps an ordered table of waypoints and builds the waypoint file on it, with its name,
 * attachments, fields and menus. Waypoints enter through Insert_Waypoint, which checks Editable,
 * sets the parent and can mark the change, or through New_Waypoint, which appends directly. A
 * marked change in a waypoint file reaches TBalizas::TeModifique, which refreshes the scale limit
 * and, on an editable list, the default name and the extent. Clear(false) forgets waypoints that
 * have moved elsewhere, while Clear(true) deletes them. Slots can be empty, so loops over the
 * table test Exists first. The name counter and the bound settings are shared by the whole
 * process.
 */
#include "engine/elements/balizas.h"

#include <atomic>

#include "engine/base/idioma_def_gps.h"
#include "engine/base/temps.h"
#include "engine/base/var_config.h"
#include "engine/elements/ajuste_vinculado.h"
#include "engine/elements/cache_bmp.h"
#include "engine/elements/campo_registrado.h"
#include "engine/elements/contenedor.h"
#include "engine/facade/contenedor_manager.h"
#include "engine/facade/vector_comandas.h"
#include "engine/geo/polilinea_coords.h"
#include "engine/viewer/alt_server.h"
#include "platform/tick_count.h"

namespace {

constexpr TEnumCampo kAdjuntos = 717;
constexpr TEnumCampo kNombreFichero = 1802;
constexpr TEnumCampo kNumeroBalizas = 1803;
constexpr TEnumCampo kVisible = 1804;
constexpr TEnumCampo kGrupo = 1805;
constexpr TEnumCampo kMemoria = 2706;

// The automatic-name counter of the whole process; it starts at 0 and is never reset.
std::atomic<int32_t> contador_automatico{0};
// The paint phase in which waypoints are drawn.
constexpr int32_t kFaseBalizas = 4;
// A ground height answer that stands for no ground.
constexpr int32_t kSinSuelo = -9999;
// How long pending ground heights wait before they are asked again (ms).
constexpr uint32_t kReintentoSuelo = 3000;

// Names tried for one waypoint before the counter is taken as exhausted for this list.
constexpr int32_t kMaxNombresAutomaticos = 1000000;

// The settings this file reads, made at first use.
struct AjustesBalizas {
  TAjusteVinculado<TstringConfig> prefijo{true, "Balizas", "Default_Wpt_Name", nullptr, "wpt"};
  TAjusteVinculado<TboolConfig> simple{true, "AutoOpen", "Simple_File_Mode", nullptr, false};
};

AjustesBalizas& Ajustes() {
  // A function-local static is built at the first call, so it does not depend on the order in
  // which globals of other source files are initialised.
  static AjustesBalizas ajustes;
  return ajustes;
}

// A text placed into a numbering pattern: its "%" would be read as a conversion.
DString Escapa_Porcentaje(char const* texto) {
  // For example "50%" becomes "50%%", which a numbering pattern prints as "50%" again.
  DString escapado(texto);
  escapado.Sustituye("%", "%%");
  return escapado;
}

}  // namespace

// The two settings take effect at different moments: the prefix is read each time a name is made
// without one, the simple mode only in the constructor of TBalizas, so lists that already exist
// keep the flag they got.
void Bind_Waypoint_File_Settings(TstringConfig* default_wpt_name, TboolConfig* simple_file_mode) {
  Ajustes().prefijo.Vincula(default_wpt_name);
  Ajustes().simple.Vincula(simple_file_mode);
}

// ---- TBalizasBase ----

TBalizasBase::TBalizasBase(TTipoObjetoGPS tipo, TElementoGPS* padre) : TElementoGPS(tipo, padre) {}

TBalizasBase::~TBalizasBase() {
  // The waypoints go before the list's hold on the block is released, since some of them may lie
  // inside that block.
  balizas.Clear(true);
  if (bloque != nullptr) bloque->Release();
}

// Drops the hold on an earlier block first. When Create gives null the result is false and
// New_Waypoint falls back to separate allocations, so a caller may ignore the result.
bool TBalizasBase::Reserve_Packed(int32_t n) {
  if (bloque != nullptr) bloque->Release();
  bloque = TBloqueBalizas::Create(n);
  return bloque != nullptr;
}

TBaliza* TBalizasBase::New_Waypoint() {
  TBaliza* b = bloque != nullptr ? bloque->New_Waypoint(this) : nullptr;
  // A full block is let go at once. After Reserve_Packed(3) the third call releases it and the
  // fourth allocates on its own. Release ends only the list's hold: `b` lies in the block and is
  // still used below.
  if (bloque != nullptr && bloque->Free_Slots() == 0) {
    bloque->Release();
    bloque = nullptr;
  }
  if (b == nullptr) b = new TBaliza(this);
  balizas.Insert(b, -1);
  return b;
}

// The smaller of count and capacity, so an index below it stays within both.
int32_t TBalizasBase::Numero() const {
  int32_t const n = balizas.Count();
  int32_t const c = balizas.Capacity();
  return n < c ? n : c;
}

// Compares addresses only and never reads through the argument, so callers may pass any element
// cast to a waypoint and get -1 when it is not in the list.
int32_t TBalizasBase::Find_Waypoint(TBaliza const* baliza) const {
  for (int32_t i = 0; i < Numero(); ++i) {
    if (balizas.Exists(i) && &balizas[i] == baliza) return i;
  }
  return -1;
}

int32_t TBalizasBase::Find_Waypoint_Name(char const* nombre) const {
  for (int32_t i = 0; i < Numero(); ++i) {
    if (balizas.Exists(i) && balizas[i].nom.Strcmpi(nombre) == 0) return i;
  }
  return -1;
}

int32_t TBalizasBase::Insert_Waypoint(TBaliza* baliza, int32_t posicion, bool marca) {
  if (baliza == nullptr || !Editable()) return -1;
  // A position past the end appends: the list never holds empty slots of its own making.
  if (posicion > balizas.Count()) posicion = -1;
  // From here the list has the waypoint; on the -1 above it still belongs to the caller, who has
  // to free it. TeModifique comes last so that its recalculations already see the new waypoint.
  int32_t const i = balizas.Insert(baliza, posicion);
  baliza->SetPadre(this);
  if (marca) TeModifique();
  return i;
}

void TBalizasBase::Append_Copies(TBalizasBase const& otra) {
  if (&otra == this) return;
  for (int32_t i = 0; i < otra.Numero(); ++i) {
    if (!otra.balizas.Exists(i)) continue;
    auto* copia = new TBaliza(this);
    *copia = otra.balizas[i];
    // A refused copy was not taken over, so it is deleted here.
    if (Insert_Waypoint(copia, -1, true) < 0) {
      delete copia;
      return;
    }
  }
}

void TBalizasBase::Merge_From(TBalizasBase& otra) {
  // Waypoints can only be handed over by a list that owns them; otherwise two owners would end up
  // with the same pointers.
  if (&otra == this || !Editable() || !otra.balizas.Owns()) return;
  for (int32_t i = 0; i < otra.Numero(); ++i) {
    if (!otra.balizas.Exists(i)) continue;
    TBaliza* b = &otra.balizas[i];
    // Inserts directly instead of through Insert_Waypoint, so that TeModifique runs once at the
    // end and not for each waypoint.
    balizas.Insert(b, -1);
    b->SetPadre(this);
  }
  // Forgets the pointers without deleting them, because this list holds them now.
  otra.balizas.Clear(false);
  TeModifique();
}

void TBalizasBase::Sort_Waypoints(Compara compara, void* contexto) {
  int32_t const n = Numero();
  if (n < 2 || !Editable()) return;
  // The parent is taken from the first waypoint, or is this list when slot 0 is empty, and every
  // sorted waypoint gets it.
  TElementoGPS* padre_comun = balizas.Exists(0) ? balizas[0].GetPadre() : this;
  // The table form lets the pointers move; the vector's sort runs on a pointer vector of them.
  VectorP<TBaliza> punteros(n, 10, false);
  for (int32_t i = 0; i < n; ++i) {
    if (balizas.Exists(i)) punteros.Insert(&balizas[i]);
  }
  punteros.QuickSort(0, punteros.Count() - 1, compara, contexto);
  // The waypoints live on in `punteros`, so the table is emptied without deleting them. Empty
  // slots were not collected and are gone after the sort.
  balizas.Clear(false);
  for (int32_t i = 0; i < punteros.Count(); ++i) {
    balizas.Insert(&punteros[i], -1);
    punteros[i].SetPadre(padre_comun);
  }
}

int TBalizasBase::Compare_Latitude(TBaliza const* a, TBaliza const* b, void* /*contexto*/) {
  // Compares with < and > instead of returning the difference: 0.4 degrees converted to int would
  // be 0 and count as equal.
  double const la = a->posicion.lat * TPuntoCoord::kGradosPorUnidad;
  double const lb = b->posicion.lat * TPuntoCoord::kGradosPorUnidad;
  return la < lb ? -1 : la > lb ? 1 : 0;
}

// Gives the waypoint a fresh name and clears its description. A waypoint that had no name also
// gets the current UTC time, while one being renamed keeps its own.
void TBalizasBase::Set_Automatic_Name(TBaliza& baliza, char const* prefijo) {
  DString const base = prefijo != nullptr ? DString(prefijo) : Ajustes().prefijo.Texto();
  if (baliza.nom.IsEmpty()) baliza.tiempo = Reloj_UTC_Ahora();
  DString candidato;
  for (int32_t intento = 0; intento < kMaxNombresAutomaticos; ++intento) {
    // The atomic increment gives each caller its own number, and numbers that turn out to be taken
    // are not returned. With prefix "wpt", a counter at 6 and "WPT007" in the list, 7 is skipped
    // and the name is "wpt008"; number 1234 gives "wpt1234", as the three digits are only a
    // minimum. If every attempt fails, the last candidate is used all the same.
    int32_t const n = contador_automatico.fetch_add(1) + 1;
    candidato.Dsprintf("%s%03d", base.c_str(), n);
    if (Find_Waypoint_Name(candidato.c_str()) < 0) break;
  }
  baliza.nom = candidato;
  baliza.descripcion = "";
}

int32_t TBalizasBase::Nearest_Waypoint(TPuntoCoord const& pos) const {
  int32_t mejor = -1;
  double mejor_distancia = 0;
  for (int32_t i = 0; i < Numero(); ++i) {
    if (!balizas.Exists(i)) continue;
    double const d = balizas[i].posicion.Distance(pos, 1);
    // A negative distance is no usable answer and must not win as the smallest.
    if (d < 0) continue;
    if (mejor < 0 || d < mejor_distancia) {
      mejor = i;
      mejor_distancia = d;
    }
  }
  return mejor;
}

void TBalizasBase::Cambia_Datums_Todo(int32_t datum_desde, int32_t datum_hacia) {
  for (int32_t i = 0; i < Numero(); ++i) {
    if (balizas.Exists(i)) balizas[i].Cambia_Datums_Todo(datum_desde, datum_hacia);
  }
}

void TBalizasBase::Compact() {
  // Runs backwards because removing a slot shifts the later ones down: going forwards over A,
  // empty, empty, B, the second gap would move to index 1 and be stepped over.
  for (int32_t i = balizas.Count() - 1; i >= 0; --i) {
    if (!balizas.Exists(i)) balizas.Remove_Slot(i);
  }
}

void TBalizasBase::Recompute_Extent() {
  extension_guardada = false;
  extension.Clear();
  for (int32_t i = 0; i < Numero(); ++i) {
    if (balizas.Exists(i)) balizas[i].Incre_Extremos(extension);
  }
}

bool TBalizasBase::Incre_Extremos(TRectCoord& rect) {
  if (Numero() > 0) {
    for (int32_t i = 0; i < Numero(); ++i) {
      if (balizas.Exists(i)) balizas[i].Incre_Extremos(rect);
    }
    return true;
  }
  // Reached only without waypoints; the kept extent counts while extension_guardada is set, and
  // Recompute_Extent clears that flag.
  if (extension_guardada && extension.Is_Valid()) return rect.Extend_By_Rect(extension);
  return false;
}

// Works as a small state machine on reintento_suelo: 0 returns at once, 1 runs now, anything else
// is the tick to wait for. The returns for missing elevation or budget leave the value alone, so
// the next call tries again.
void TBalizasBase::ApoyaSuelo(TAltServer& servidor) {
  if (reintento_suelo == 0) return;
  uint32_t const ahora = plat::TickCount();
  // The retry time is a tick of its own: 1 means at once, else it is reached when no more than half
  // the tick's range separates it from now (the tick wraps).
  if (reintento_suelo != 1 && static_cast<int32_t>(ahora - reintento_suelo) < 0) return;
  if (!servidor.Has_Elevation()) return;
  // Once Start has succeeded there is no return before Stop at the end; a new early exit would
  // have to call Stop as well.
  if (!servidor.presupuesto.Start()) return;
  int32_t pendiente = 0;
  // A height still loading answers no ground for now: the altitude stays until a later pass.
  auto pide = [&servidor, &pendiente](TPuntoCoord& p) {
    int32_t altura = kSinSuelo;
    int32_t const falta = servidor.Get_Altitude(p, altura);
    // Keeps the largest outstanding amount of all points, so a single height still loading is
    // enough to schedule another pass.
    if (falta > pendiente) pendiente = falta;
    if (falta <= 0 && altura != kSinSuelo) p.altitud = static_cast<float>(altura);
  };
  for (int32_t i = 0; i < Numero(); ++i) {
    if (!balizas.Exists(i)) continue;
    TBaliza& b = balizas[i];
    pide(b.posicion);
    if (b.polilinea == nullptr) continue;
    for (int32_t k = 0; k < b.polilinea->puntos.Count(); ++k) {
      if (b.polilinea->puntos.Exists(k)) pide(b.polilinea->puntos[k]);
    }
  }
  if (pendiente > 0) {
    reintento_suelo = plat::TickCount() + kReintentoSuelo;
    // 0 would read as done and 1 as at once.
    if (reintento_suelo < 2) reintento_suelo = 2;
  } else {
    reintento_suelo = 0;
  }
  servidor.presupuesto.Stop();
}

bool TBalizasBase::PermisoBorrarArchivo() { return true; }

void TBalizasBase::Vacia() {
  // Deletes the waypoints before the block hold is dropped, as in the destructor. `bloque` must
  // become null, or New_Waypoint would go on using the released block.
  balizas.Clear(true);
  if (bloque != nullptr) bloque->Release();
  bloque = nullptr;
  TElementoGPS::Vacia();
}

void TBalizasBase::ObtenHijos(VectorP<TElementoGPS>& hijos) {
  for (int32_t i = 0; i < Numero(); ++i) {
    if (balizas.Exists(i)) hijos.Insert(&balizas[i]);
  }
}

// Counts empty slots too, so it can exceed what ObtenHijos delivers: five slots with one gap
// report 5 but give 4 children.
int32_t TBalizasBase::TieneHijos() const { return Numero(); }

// Moves a child by a signed number of places. A target outside the list or on an empty slot is
// refused and nothing changes; zero places succeeds without looking the child up.
bool TBalizasBase::Desplaza_Orden_hijo(TElementoGPS* hijo, int32_t lugares) {
  if (!Editable()) return false;
  if (lugares == 0) return true;
  int32_t const i = Find_Waypoint(static_cast<TBaliza const*>(hijo));
  if (i < 0) return false;
  // Computed in 64 bits so that a huge `lugares` cannot overflow before the range check.
  int64_t const destino = static_cast<int64_t>(i) + lugares;
  if (destino < 0 || destino >= Numero() || !balizas.Exists(static_cast<int32_t>(destino))) return false;
  TBaliza* b = &balizas[i];
  // The target index counts after the removal: moving B two places in A, B, C, D leaves A, C, D,
  // and inserting at 3 gives A, C, D, B.
  balizas.Remove_Slot(i);
  balizas.Insert(b, static_cast<int32_t>(destino));
  return true;
}

bool TBalizasBase::Busca_Elemento_GPS(TElementoGPS const& elemento) const {
  if (&elemento == this) return true;
  for (int32_t i = 0; i < Numero(); ++i) {
    if (!balizas.Exists(i)) continue;
    TBaliza const& b = balizas[i];
    if (&elemento == &b) return true;
    if (b.contenedor == nullptr) continue;
    // Files attached to a waypoint count as part of the list, so the search goes one level below
    // the waypoints.
    for (int32_t f = 0; f < b.contenedor->ficheros.Count(); ++f) {
      if (b.contenedor->ficheros.Exists(f) && &b.contenedor->ficheros[f] == &elemento) return true;
    }
  }
  return false;
}

// Modificado also asks each waypoint, so the call is passed to all of them before the list's own
// part runs.
void TBalizasBase::TeGuarde() {
  for (int32_t i = 0; i < Numero(); ++i) {
    if (balizas.Exists(i)) balizas[i].TeGuarde();
  }
  TElementoGPS::TeGuarde();
}

// Only takes the child out of the table: the waypoint is neither deleted nor given another parent,
// which is left to the caller.
bool TBalizasBase::Saca_Hijo(TElementoGPS& hijo) {
  int32_t const i = Find_Waypoint(static_cast<TBaliza const*>(&hijo));
  if (i < 0) return false;
  balizas.Remove_Slot(i);
  return true;
}

int32_t TBalizasBase::Indice_Subobjeto(TElementoGPS const* subobjeto) const {
  return Find_Waypoint(static_cast<TBaliza const*>(subobjeto));
}

bool TBalizasBase::GravateComo(TStringNomFitx const& /*nombre*/, DString& /*error*/, TMonitorProc* /*monitor*/,
                               char const* /*opciones*/) {
  return false;
}

// ---- TBalizas ----

TBalizas::TBalizas(TElementoGPS* padre, int32_t tipo) : TBalizasBase(TipoObj_Balizas, padre), tipo_lista(tipo) {
  if (Ajustes().simple.Valor<bool>()) flags |= kFlagGuardarSinPreguntar;
  Vacia();
}

TBalizas::~TBalizas() {
  // The manager was given the address of `contenedor` in Retorna_Val_Campo_Elemento, so it has to
  // forget this list before the attachments are deleted.
  TContenedorManager::Olvida(this);
  delete contenedor;
}

void TBalizas::Merge_From(TBalizasBase& otra) {
  if (&otra == this || !Editable()) return;
  TBalizasBase::Merge_From(otra);
  auto* otro_fichero = dynamic_cast<TBalizas*>(&otra);
  // Attachments move over only when this file has none; otherwise the other file keeps its own.
  // Nulling the other pointer leaves one owner, and the container and each of its files get this
  // list as parent.
  if (contenedor == nullptr && otro_fichero != nullptr && otro_fichero->contenedor != nullptr) {
    contenedor = otro_fichero->contenedor;
    otro_fichero->contenedor = nullptr;
    contenedor->SetPadre(this);
    for (int32_t i = 0; i < contenedor->ficheros.Count(); ++i) {
      if (contenedor->ficheros.Exists(i)) contenedor->ficheros[i].SetPadre(this);
    }
  }
}

void TBalizas::Assign(TBalizas const& otra) {
  if (&otra == this) return;
  TeModifique();
  nom = otra.nom;
  texto2 = otra.texto2;
  // Copies a single bit, kFlagVacio, and leaves the other flags, such as visibility and lock, as
  // they were.
  flags = (flags & ~kFlagVacio) | (otra.flags & kFlagVacio);
  // Clears the table only, not through Vacia, which would also delete this file's attachments.
  balizas.Clear(true);
  Append_Copies(otra);
}

void TBalizas::Recompute_Max_Scale() {
  escala_maxima = -1.0f;
  for (int32_t i = 0; i < Numero(); ++i) {
    if (!balizas.Exists(i)) continue;
    float const e = balizas[i].escala_minima.Get();
    if (e > escala_maxima) escala_maxima = e;
  }
}

// The list is hidden only when even its largest waypoint limit is too small. With a limit of 50, p
// = 2 gives 100 / 2 = 50 and shows it, p = 1 gives 100 and hides it. No positive limit, or a p
// near zero that would spoil the division, means visible.
bool TBalizas::Visible_At_Scale(double p) const {
  if (escala_maxima <= 0 || p <= 1e-7) return true;
  return escala_maxima >= 100 / p;
}

TContenedor* TBalizas::GetContenedor(int32_t /*subobjeto*/) { return contenedor; }

void TBalizas::Vacia() {
  TBalizasBase::Vacia();
  delete contenedor;
  contenedor = nullptr;
  nom = "";
  origen_ozi = false;
  ultimo_cercano = -1;
}

TStringNomFitx TBalizas::Get_Nom_Guardar_Como() {
  TStringNomFitx nombre(nom);
  // Only the proposed name changes to WPT; `nom` keeps its KMZ extension.
  if (nombre.es_extension("KMZ")) nombre.Cambia_Ext("WPT");
  return nombre;
}

bool TBalizas::Retorna_Val_Campo_Global(TEnumCampo campo, TValCampo& valor, bool en_unidad_usuario, bool con_unidad) {
  switch (campo) {
    case kAdjuntos:
      valor.SetString(contenedor != nullptr ? contenedor->Get_Text().c_str() : "");
      // Hands out the list's own container, not a copy, so the pointer is good only while this
      // file keeps it.
      valor.objeto = contenedor;
      break;
    case kNombreFichero:
      valor.SetString(nom.nom_fitx_ext());
      break;
    case kNumeroBalizas:
      valor.SetInteger(Numero());
      break;
    case kVisible:
      valor.SetDouble((flags & kFlagVisible) != 0 ? 1 : 0);
      break;
    case kGrupo:
      // The group has no value of its own here; `valor` is formatted as it came in and the field
      // still counts as known.
      break;
    case kMemoria:
      valor.SetInteger(Memory_Size());
      break;
    default:
      return false;
  }
  Prepara_String_Campo(campo, valor, en_unidad_usuario, con_unidad);
  return true;
}

TElementoGPS* TBalizas::Retorna_Val_Campo_Elemento(TEnumCampo campo) {
  if (campo != kAdjuntos) return nullptr;
  return &TContenedorManager::Get_Shared(&contenedor, this, true);
}

TBaliza* TBalizas::New_Waypoint_At(IDCcoord* dc, TPuntoCoord const& posicion, char const* simbolo) {
  if (!Editable()) return nullptr;
  auto* b = new TBaliza(this);
  b->posicion = posicion;
  // Named before insertion, so the name search runs over the other waypoints only.
  Set_Automatic_Name(*b, nullptr);
  if (simbolo != nullptr && simbolo[0] != 0) b->simbolo = simbolo;
  if (Insert_Waypoint(b, -1, true) < 0) {
    delete b;
    return nullptr;
  }
  if (dc != nullptr) b->Pinta_Elemento(*dc, kFaseBalizas, TTemps64_UTC(), nullptr);
  return b;
}

char const* TBalizas::GetPathIcons() {
  TStringNomFitx conjunto = TCacheBMP::Global().Symbol_Set_Path(TCacheBMP::Preferred_Set().c_str());
  conjunto.Cambia_Ext("");
  // Stored in a member because the returned pointer refers to its text; the next call may
  // invalidate it.
  carpeta_iconos_ = conjunto;
  return carpeta_iconos_.c_str();
}

// Appends to whatever the target already holds. `destino` is cast unchecked, so it must really
// point to a TBalizas when `tipo` says so.
bool TBalizas::Clonate(TTipoObjetoGPS tipo, void* destino) const {
  if (tipo != TipoObj_Balizas || destino == nullptr) return false;
  auto* otra = static_cast<TBalizas*>(destino);
  otra->Append_Copies(*this);
  // The name is set after the copies, because marking an unnamed target as modified can give it a
  // default name.
  otra->nom = nom;
  DString copia("Copy of ");
  copia += nom.nom_fitx_ext();
  otra->nom.Set_nom_fitx_ext(copia.c_str());
  otra->TeModifique();
  return true;
}

TDibIGyMask* TBalizas::GetIcon(int32_t& indice_icono, TStringNomFitx& fitx_icono) {
  if (icono != nullptr) {
    indice_icono = -1;
    fitx_icono = nombre_icono;
    return icono;
  }
  indice_icono = 4;
  fitx_icono = "";
  return nullptr;
}

void TBalizas::Obten_Campos_Props(TCampos& campos) {
  campos.Anyade(kNombreFichero);
  campos.Anyade(kNumeroBalizas);
  campos.Anyade(kAdjuntos);
}

bool TBalizas::Campo_Global_Editable(TEnumCampo campo) const {
  return !EsSoloLectura() && (campo == kNombreFichero || campo == kVisible || campo == kGrupo || campo == kAdjuntos);
}

bool TBalizas::Modifica_Campo_Global2(TEnumCampo campo, TValCampo& valor, DString& /*error*/) {
  if (!Editable()) return false;
  if (campo == kVisible) {
    // Only the lowest bit of the value counts, so 1 shows the list and 0 or 2 hides it.
    Modifica_Visible((valor.AsInteger() & 1) != 0);
    return true;
  }
  if (campo == kAdjuntos) {
    // The list the value refers to stays its owner's: this file keeps its own copy.
    auto const* otra = static_cast<TContenedor const*>(valor.objeto);
    if (otra == nullptr) {
      delete contenedor;
      contenedor = nullptr;
    } else if (otra != contenedor) {
      if (contenedor == nullptr) contenedor = new TContenedor(this);
      *contenedor = *otra;
    }
    TeModifique();
    return true;
  }
  return false;
}

TEnumTipoMagnitudes TBalizas::Magnitud_Campo(TEnumCampo campo) {
  return campo == kAdjuntos ? 27 : ::Magnitud_Campo(campo);
}

bool TBalizas::Visible_Modificable() { return true; }

// Hiding a waypoint file means closing it: a list that is still visible needs nothing, a hidden
// one is made visible again and handed to DeleteElement.
void TBalizas::Visible_Modificado() {
  if ((flags & kFlagVisible) != 0) return;
  // The parent may delete this list while it is asked to close it: the flag is set first and nothing
  // of the list is touched afterwards.
  flags |= kFlagVisible;
  DeleteElement(this, 1);
}

void TBalizas::Set_Default_New_Name() {
  if (tipo_lista == kSinNombreDefecto) return;
  // Path and translated text are escaped because the whole string serves as the pattern; only the
  // final "%d" may be read as a conversion.
  DString patron(Escapa_Porcentaje(TStringNomFitx::Ret_Path_Exe().c_str()));
  if (!patron.IsEmpty()) patron += "\\";
  patron += Escapa_Porcentaje(TIdiomaDefGPS::Texto('L', 23).c_str());
  patron += "%d.wpt";
  SetNewNameAutoNumeric(patron.c_str());
}

void TBalizas::TeModifique() {
  // Runs ahead of the Editable check, so the scale limit is refreshed for locked and read-only
  // lists too, while the modified mark, name and extent are not touched there.
  Recompute_Max_Scale();
  if (!Editable()) return;
  TElementoGPS::TeModifique();
  if (nom.IsEmpty()) Set_Default_New_Name();
  Recompute_Extent();
}

bool TBalizas::Modificado() const {
  // Without waypoints three things must hold together: the modified flag, a file name and no
  // kFlagVacio. Otherwise one modified waypoint is enough, even if the list's own flag is clear.
  if (Numero() == 0) return (flags & kFlagModificado) != 0 && !nom.IsEmpty() && (flags & kFlagVacio) == 0;
  if ((flags & kFlagModificado) != 0) return true;
  for (int32_t i = 0; i < Numero(); ++i) {
    if (balizas.Exists(i) && balizas[i].Modificado()) return true;
  }
  return false;
}

int32_t TBalizas::Dragable(int32_t /*x*/, int32_t /*y*/) const { return 3; }

bool TBalizas::Aceptas_Drag(TElementoGPS& arrastrado, bool soltando) {
  int32_t const tipo = arrastrado.Tipo_Obj();
  if (tipo == TipoObj_Baliza || tipo == TipoObj_Balizas || tipo == 51) return true;
  // Photos and track points are accepted only at the drop itself, not while the drag is still
  // moving.
  return soltando && (tipo == TipoObj_Foto || tipo == TipoObj_PuntoTrack);
}

bool TBalizas::SetMenuPopup(TVectorComandas& menu, EFlagsContextMenuElemGPS contexto, int32_t /*punto*/) {
  auto anyade = [&menu](int32_t comanda) { menu.Anyade_Comanda(comanda, false, nullptr, nullptr, nullptr, -1); };
  // Bit 8 is tested before bit 64, so a context of 72, which has both, gets no menu. Bit 64 alone
  // gives a fixed short menu that ignores lock and read-only state.
  if ((contexto & 8) != 0) return false;
  if ((contexto & 64) != 0) {
    for (int32_t c : {413, 408, 157, 406}) anyade(c);
    return true;
  }
  bool const bloqueado = (flags & kFlagBloqueado) != 0;
  anyade(151);
  if (!bloqueado) {
    anyade(406);
    anyade(407);
  }
  anyade(403);
  if (!bloqueado) anyade(599);
  anyade(598);
  if (!EsSoloLectura()) anyade(408);
  anyade(10);
  anyade(157);
  anyade(10);
  if (!bloqueado) {
    auto* sub = new TVectorComandas;
    sub->Anyade_Comanda(454, false, nullptr, nullptr, nullptr, -1);
    // The submenu is passed to `menu` and not deleted here.
    menu.Anyade_Popup(TIdiomaDefGPS::Texto('E', 96).c_str(), sub, 454);
    anyade(10);
  }
  return true;
}

int32_t TBalizas::Memory_Size() {
  int64_t tam = static_cast<int64_t>(sizeof(TBalizas)) + texto1.strlen() + texto2.strlen();
  for (int32_t i = 0; i < Numero(); ++i) {
    if (balizas.Exists(i)) tam += balizas[i].Memory_Size();
  }
  if (contenedor != nullptr) tam += contenedor->Memory_Size();
  // Summed in 64 bits and capped, since the field holds an int32_t: 3000000000 bytes are reported
  // as 2147483647 instead of a negative number.
  return tam > INT32_MAX ? INT32_MAX : static_cast<int32_t>(tam);
}
