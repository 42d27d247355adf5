/*
 * Keeps a route as a list of waypoints in which leg k, from waypoint k to k+1, hangs as a polyline
 * on waypoint k; no polyline means a straight leg. Optional on-road data adds lengths, times and
 * arrows per leg. Edits such as Delete_Waypoint and Invert forget the saved sums, change the list,
 * reset the search cache and end in TeModifique, which asks for new ground heights and keeps an
 * FAI triangle closed. Lengths, times, fields and Paint read this same list under the element's
 * lock, which one thread takes again in nested calls. While a TLargosFijos lives, lengths come
 * from running sums instead of a walk over the legs.
 */
#include "engine/tracks/ruta.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <utility>
#include <vector>

#include "engine/base/idioma_def_gps.h"
#include "engine/base/unidades.h"
#include "engine/base/var_config.h"
#include "engine/elements/ajuste_vinculado.h"
#include "engine/elements/baliza.h"
#include "engine/elements/campos.h"
#include "engine/elements/thread_block_elem.h"
#include "engine/elements/tipo_objeto_gps.h"
#include "engine/facade/config.h"
#include "engine/facade/leg_info_text.h"
#include "engine/facade/vector_comandas.h"
#include "engine/geo/constantes_geo.h"
#include "engine/geo/polilinea_coords.h"
#include "engine/geo/rect_coord.h"
#include "engine/graphics/idc_coord.h"
#include "engine/tracks/track_time_query.h"
#include "engine/viewer/alt_server.h"
#include "platform/tick_count.h"

namespace {

// Kind byte of a route's road leg.
constexpr int8_t kTipoTramoRuta = 4;
// Waypoint altitudes at or below this are missing.
constexpr double kAltitudMinima = -999.0;
// Below this a waypoint field shows no altitude.
constexpr double kAltitudSinDato = -9990.0;
// The UTM grid's scale at the central meridian, squared for areas.
constexpr double kEscalaAreaUTM = 0.99920016;
// Radii in metres that Radios_Fai gives when the FAI triangle is chosen: this one for the first
// and last waypoint, the next for those between. FAI_Distance takes them off the length again.
constexpr double kRadioFaiExtremo = 2500.0;
constexpr double kRadioFaiBaliza = 400.0;
// A glide ratio needs more height difference than this (metres).
constexpr int32_t kDesnivelMinimo = 1;
// Flat share of the route itself in Memory_Size; waypoints, extra polyline and on-road data are
// added to it.
constexpr int32_t kBytesRuta = 216;
// Closer than this the two ends of an FAI triangle are one point (metres).
constexpr double kFaiExtremosJuntos = 0.1;
// The hint index that asks for the whole route rather than one leg.
constexpr double kHintTodo = -30000.0;
// No ground height at a point.
constexpr int32_t kSinSuelo = -9999;
// Milliseconds to the next ground run while heights come or load.
constexpr uint32_t kReintentoSuelo = 3000;
// Arrows float this far above the ground (metres), so that the terrain does not hide them.
constexpr float kAlturaFlecha = 2.0f;
// Context bits of the command list.
constexpr int32_t kContextoLista = 1;
// SetMenuPopup tests the bar bit first, then the tree, then the list, and the first match ends the
// menu. This bit only varies what is added.
constexpr int32_t kContextoSeleccionada = 2;
constexpr int32_t kContextoBarra = 8;
constexpr int32_t kContextoArbol = 64;
// Goes through Anyade_Comanda like a command number, so it must not be given to a real command.
constexpr int32_t kSeparador = 10;
// Language lines: "DivizADI" (E) 96 and "Menu" (H) 150 title the submenus of the command list,
// "Rutas" (J) 17 is the stem of a new route's file name.
constexpr double kGrados = 57.29577951308232;

char const kErrorInterno[] = "Internal Error";
char const kErrorGlobal[] = "Undef. error in TRuta::Retorna_Val_Campo_Global";
char const kErrorBaliza[] = "Undef. error in TRuta::Retorna_Val_Campo_Baliza";
// Indexed by the tipo_fai value itself, so the order has to follow kFaiNinguno and kFaiTriangulo.
char const* const kTextosFai[] = {"No FAI route", "FAI Triangle"};

struct AjustesRuta {
  TAjusteVinculado<TcolorConfig> color{true, "Colores", "Rutas", nullptr, TColorIG(0xff0000)};
  TAjusteVinculado<TboolConfig> flechas{true, "Mapa", "DrawOnRoadRouteArrows", nullptr, true};
  TAjusteVinculado<TstringConfig> simbolo{true, "Rutas", "Simbolo_WP_Ruta", nullptr, ""};
};

// Built on the first call rather than at program start, so code that runs during static
// initialisation can already ask for a setting.
AjustesRuta& Ajustes() {
  static AjustesRuta ajustes;
  return ajustes;
}

}  // namespace

// A null record passes null to each of the three links, so one call both binds and unbinds.
void Bind_Route_Settings(TAjustesRutas const* a) {
  Ajustes().color.Vincula(a != nullptr ? a->color_rutas : nullptr);
  Ajustes().flechas.Vincula(a != nullptr ? a->draw_on_road_arrows : nullptr);
  Ajustes().simbolo.Vincula(a != nullptr ? a->simbolo_wp_ruta : nullptr);
}

bool Draw_On_Road_Route_Arrows() { return Ajustes().flechas.Valor<bool>(); }

TRuta::TRuta(TElementoGPS* padre) : TTrackRutaBase(TipoObj_Ruta, padre) {
  // Read once here: a later change of the colour setting does not recolour a route that already
  // exists.
  color_linea = static_cast<uint32_t>(Ajustes().color.Valor<int32_t>());
  flags |= kFlagVacio;
}

TRuta::~TRuta() = default;

void TRuta::Vacia() {
  // The sums are derived from the waypoints and the on-road data, so they go before either does.
  Olvida_Sumas();
  TTrackRutaBase::Vacia();
  on_road_.reset();
  Reset_Search_Cache();
}

void TRuta::Cambia_Datums_Todo(int32_t datum_desde, int32_t datum_hacia) {
  Olvida_Sumas();
  TTrackRutaBase::Cambia_Datums_Todo(datum_desde, datum_hacia);
}

bool TRuta::Clonate(TTipoObjetoGPS tipo, void* destino) const {
  if (tipo != TipoObj_Ruta || destino == nullptr || destino == this) return false;
  auto* otra = static_cast<TRuta*>(destino);
  // Copy_From takes no lock of its own, so the destination is locked for writing here. The wrong
  // type, a null destination and a copy onto itself are turned away before the lock.
  TThreadBlockElem escritura(otra, BlockElem_Escritura);
  otra->Copy_From(*this);
  return true;
}

void TRuta::Hint_Elemento(DString& texto, TTemps64_UTC indice, TPuntoCoord* /*posicion*/, TTemps64_UTC /*tiempo2*/) {
  TThreadBlockElem lectura(this, BlockElem_Lectura);
  texto = nom.nom_fitx_ext();
  double const h = indice.segundos;
  // A negative index is the bitwise complement of a leg number: -1 gives leg 0 and -3 gives leg 2.
  // The lower bound keeps the cast to int32_t defined, and without the kHintTodo test -30000 would
  // read as leg 29999. Zero, positive values and NaN fall through to the text for the whole route.
  if (h < 0.0 && h != kHintTodo && h >= static_cast<double>(INT32_MIN)) {
    int32_t const i = ~static_cast<int32_t>(h);
    if (i + 1 < lista_puntos->Numero() && lista_puntos->Existe(i) && lista_puntos->Existe(i + 1)) {
      texto += "\r\n";
      Leg_Info_Text(lista_puntos->Waypoint(i).posicion, lista_puntos->Waypoint(i + 1).posicion, texto);
      return;
    }
  }
  // Total_Length takes the read lock once more while it is held here; the class relies on such
  // nesting in many places.
  double metros = Total_Length();
  TEnumUnidades unidad = 0;
  DString largo;
  Unidades_Engine().Convierte_a_Longitud_Oportuna(metros, unidad, largo, true, 0, true);
  texto += "  ";
  texto += largo;
}

// Inserts a waypoint after the one named by indice and writes the new waypoint's number back. With
// 5 waypoints, 2.7 inserts at 3, 9 inserts at 5, and -1, a lower value or NaN inserts at 0. The
// answer is true only if the new waypoint is not the first and the index asked for was not exactly
// the old count.
bool TRuta::Click_Edit(TPuntoCoord& posicion, TTemps64_UTC& indice, TElementoGPS* elemento, DString& /*mensaje*/,
                       uint16_t /*tecla*/) {
  auto* b = new TBaliza(this);
  if (elemento != nullptr && elemento->Tipo_Obj() == TipoObj_Baliza) {
    *b = *static_cast<TBaliza const*>(elemento);
    // A copied waypoint keeps its own name; only an unnamed one gets an automatic name.
    if (b->nom.IsEmpty()) Set_Automatic_Name(*b, nullptr);
  } else {
    b->posicion = posicion;
    Set_Automatic_Name(*b, nullptr);
    DString const simbolo = Ajustes().simbolo.Texto();
    if (!simbolo.IsEmpty()) b->simbolo = simbolo;
  }
  int32_t const n = lista_puntos->Numero();
  double const pedido = indice.segundos;
  int32_t i = -1;
  if (n > 0) {
    if (pedido >= n) {
      i = n - 1;
    } else if (pedido > -1.0) {
      i = static_cast<int32_t>(pedido);
    }
  }
  // The list takes the waypoint over only when the insertion succeeds; on a refusal it still
  // belongs to this method and is deleted.
  if (Insert_Waypoint(b, i + 1, false) < 0) {
    delete b;
    return false;
  }
  ++i;
  indice.segundos = i;
  Reset_Search_Cache();
  TeModifique();
  return i > 0 && pedido != n;
}

// Has to follow every change of geometry: besides the mark it re-arms the ground run, names a
// nameless route and, for an FAI triangle, pulls the two ends together.
void TRuta::TeModifique() {
  TTrackRutaBase::TeModifique();
  reintento_suelo = 1;
  if (nom.IsEmpty()) Set_Default_Route_Name();
  int32_t const n = lista_puntos->Numero();
  if (n < 1 || !lista_puntos->Existe(0)) return;
  TBaliza& primera = lista_puntos->Waypoint(0);
  // The first call with a waypoint only records where it stands. With nothing to compare against,
  // no end can be told to have moved, so the triangle is left alone this time.
  if (!referencia.Rellenado()) {
    referencia = primera.posicion;
    return;
  }
  // A closed triangle is four waypoints, with the last on top of the first. If waypoint 3 was
  // dragged, waypoint 0 is still at the reference and follows it; if waypoint 0 was dragged,
  // waypoint 3 is the nearer one and follows. On a tie the first one moves.
  if (tipo_fai == kFaiTriangulo && n == 4 && lista_puntos->Existe(3)) {
    TBaliza& ultima = lista_puntos->Waypoint(3);
    if (!(primera.posicion.Distance(ultima.posicion, 1) > kFaiExtremosJuntos)) return;
    // The reference is where the first waypoint was: the end still there is the one that did not move.
    if (primera.posicion.Distance(referencia, 1) <= ultima.posicion.Distance(referencia, 1)) {
      primera.posicion = ultima.posicion;
    } else {
      ultima.posicion = primera.posicion;
    }
  }
  referencia = primera.posicion;
}

bool TRuta::Set_Default_Route_Name() {
  // The folder's and the language line's own "%" must not read as conversions of the pattern.
  DString patron = TConfig::Global().Get_Data_Folder();
  // Doubling comes before "%d" is appended, or the real conversion would be doubled too. A folder
  // ending in "50%" turns into "50%%", while the final "%d" stays a conversion.
  patron.Sustituye("%", "%%");
  // An empty folder gets no backslash, as that would turn the name into one at the root of the
  // drive.
  if (patron.strlen() > 0 && patron[patron.strlen() - 1] != '\\') patron += "\\";
  DString linea = TIdiomaDefGPS::Texto('J', 17);
  linea.Sustituye("%", "%%");
  patron += linea;
  patron += "%d.rte";
  return SetNewNameAutoNumeric(patron.c_str());
}

// Sets the altitudes of waypoints, leg points and on-road arrows from the ground. With on-road
// arrows switched off the base class does the work; otherwise reintento_suelo decides whether this
// call does anything, so it can be called often.
void TRuta::ApoyaSuelo(TAltServer& servidor) {
  if (!Draw_On_Road_Route_Arrows()) {
    TBalizasBase::ApoyaSuelo(servidor);
    return;
  }
  // The list's retry tick: 1 at once, 0 done, else the tick of the next run (it wraps).
  if (reintento_suelo == 0) return;
  uint32_t const ahora = plat::TickCount();
  // The signed difference survives the wrap of the tick counter: with a retry tick of 0xFFFFFFF0
  // and a current tick of 5 it is 21, so the run is due, where a plain comparison would wait for
  // weeks.
  if (reintento_suelo != 1 && static_cast<int32_t>(ahora - reintento_suelo) < 0) return;
  if (!servidor.Has_Elevation()) return;
  // A refused budget leaves the retry tick as it is, so the next call tries again. From here on
  // the path must reach the Stop at the end.
  if (!servidor.presupuesto.Start()) return;
  bool hallada = false;
  int32_t pendiente = 0;
  // A height still loading is no ground yet: the altitude stays until a later run.
  auto pide = [&servidor, &pendiente, &hallada](TPuntoCoord& p, float encima) {
    int32_t altura = kSinSuelo;
    // A result above 0 means that data is still to come; the largest one is kept to decide on
    // another run.
    int32_t const falta = servidor.Get_Altitude(p, altura);
    if (falta > pendiente) pendiente = falta;
    if (falta <= 0 && altura != kSinSuelo) {
      p.altitud = static_cast<float>(altura) + encima;
      hallada = true;
    }
  };
  {
    TThreadBlockElem escritura(this, BlockElem_Escritura);
    for (int32_t i = 0; i < lista_puntos->Numero(); ++i) {
      if (!lista_puntos->Existe(i)) continue;
      TBaliza& b = lista_puntos->Waypoint(i);
      pide(b.posicion, 0.0f);
      if (b.polilinea == nullptr) continue;
      for (int32_t k = 0; k < b.polilinea->puntos.Count(); ++k)
        if (b.polilinea->puntos.Exists(k)) pide(b.polilinea->puntos[k], 0.0f);
    }
    if (on_road_ != nullptr) {
      for (int32_t k = 0; k < on_road_->Count(); ++k) {
        TPuntRutaOnRoad* p = on_road_->Point(k);
        if (p == nullptr || p->flecha == nullptr) continue;
        // From the ground each time, never from the last height: repeated runs must not lift the arrows.
        for (int32_t m = 0; m < p->flecha->puntos.Count(); ++m)
          if (p->flecha->puntos.Exists(m)) pide(p->flecha->puntos[m], kAlturaFlecha);
      }
    }
  }
  // The work counts as done only when a run got no height and none was loading. A run that found
  // heights plans another one 3 seconds later, and TeModifique starts it all again.
  if (hallada || pendiente > 0) {
    reintento_suelo = plat::TickCount() + kReintentoSuelo;
    // 0 would read as done and 1 as at once.
    if (reintento_suelo < 2) reintento_suelo = 2;
  } else {
    reintento_suelo = 0;
  }
  servidor.presupuesto.Stop();
}

bool TRuta::Incre_Extremos(TRectCoord& rect) {
  TThreadBlockElem lectura(this, BlockElem_Lectura);
  // Without waypoints the list answers its kept extent (a route read for its extent only).
  bool const hay = TBalizasBase::Incre_Extremos(rect);
  // The legs are added as well because a curved leg can reach beyond its waypoints. They widen the
  // rectangle but do not change the answer, which is the base class's.
  for (int32_t i = 0; i < lista_puntos->Numero(); ++i) {
    TPolilineaCoords* tramo = Tramo(i);
    if (tramo != nullptr) tramo->Incre_Extremos(rect);
  }
  return hay;
}

void TRuta::ObtenHijos(VectorP<TElementoGPS>& hijos) {
  if (on_road_ == nullptr) {
    TBalizasBase::ObtenHijos(hijos);
    return;
  }
  // With on-road data only waypoints that have both a name and a symbol are listed, and those
  // whose symbol size is 0, 1 or 2000 are left out. The entries point at the route's own
  // waypoints, not at copies.
  for (int32_t i = 0; i < lista_puntos->Numero(); ++i) {
    if (!lista_puntos->Existe(i)) continue;
    TBaliza& b = lista_puntos->Waypoint(i);
    int32_t const s = b.tamanyo_simbolo;
    if (b.nom.IsEmpty() || b.simbolo.IsEmpty() || s == 0 || s == 1 || s == 2000) continue;
    hijos.Insert(&b);
  }
}

TElementoGPS* TRuta::GetSubObjeto(int32_t indice) {
  if (indice < 0 || indice >= lista_puntos->Numero() || !lista_puntos->Existe(indice)) return nullptr;
  return &lista_puntos->Waypoint(indice);
}

TDibIGyMask* TRuta::GetIcon(int32_t& indice_icono, TStringNomFitx& fitx_icono) {
  indice_icono = 5;
  fitx_icono = "";
  return nullptr;
}

bool TRuta::Desplaza_Orden_hijo(TElementoGPS* hijo, int32_t lugares) {
  if (!TBalizasBase::Desplaza_Orden_hijo(hijo, lugares)) return false;
  // A move by 0 places succeeds without marking the route modified.
  if (lugares != 0) {
    Reset_Search_Cache();
    TeModifique();
  }
  return true;
}

bool TRuta::Get_Lista_Campo(IDCcoord* dc, TEnumCampo campo, VectorP<TValCampo>& lista) {
  if (campo != 1207) return TElementoGPS::Get_Lista_Campo(dc, campo, lista);
  // The value and its text share the index v, so the value picked from the list can go straight
  // into field 1207.
  for (int32_t v = kFaiNinguno; v <= kFaiTriangulo; ++v) lista.Insert(new TValCampo(v, kTextosFai[v], nullptr));
  return true;
}

bool TRuta::Visible_Modificable() { return true; }

// Hiding a route means closing it: with the visible flag cleared, the method ends in
// DeleteElement. Being shown needs no work here.
void TRuta::Visible_Modificado() {
  if ((flags & kFlagVisible) != 0) return;
  // The parent may delete the route while it is asked to close it: the flag is set first (a refusal
  // leaves the route visible) and nothing of the route is touched afterwards.
  flags |= kFlagVisible;
  DeleteElement(this, 1);
}

bool TRuta::Busca_Elemento_GPS(TElementoGPS const& elemento) const {
  if (&elemento == this) return true;
  // The list may be the route itself or a separate object. For the route itself the base class is
  // named explicitly, so that the search does not come back to this method.
  if (lista_puntos == this) return TBalizasBase::Busca_Elemento_GPS(elemento);
  return lista_puntos->Busca_Elemento_GPS(elemento);
}

bool TRuta::Modificado() const {
  if ((flags & kFlagModificado) != 0) return true;
  // A waypoint edited on its own makes the route count as modified even though the route's flag is
  // clear.
  for (int32_t i = 0; i < lista_puntos->Numero(); ++i)
    if (lista_puntos->Existe(i) && lista_puntos->Waypoint(i).Modificado()) return true;
  return false;
}

void TRuta::TeGuarde() {
  TBalizasBase::TeGuarde();
  // A separate list has its own state to mark as saved; if the list is the route, the line above
  // has done it.
  if (lista_puntos != this) lista_puntos->TeGuarde();
}

int32_t TRuta::Dragable(int32_t x, int32_t /*y*/) const { return (x == 2 && (flags & kFlagBloqueado) == 0) ? 2 : 0; }

bool TRuta::Aceptas_Drag(TElementoGPS& arrastrado, bool soltando) {
  if (arrastrado.Tipo_Obj() == TipoObj_Baliza) return true;
  // A waypoint is accepted at any stage of the drag, a route only when soltando is set.
  return arrastrado.Tipo_Obj() == TipoObj_Ruta && soltando;
}

void TRuta::Desplaza_a(TPuntoCoord& posicion, int32_t punto) {
  // The sums are dropped even if the index then proves invalid, which costs only a new
  // calculation.
  Olvida_Sumas();
  if (punto < 0 || punto >= lista_puntos->Numero() || !lista_puntos->Existe(punto)) return;
  lista_puntos->Waypoint(punto).Desplaza_a(posicion, punto);
  Reset_Search_Cache();
  TeModifique();
}

bool TRuta::Elimina_SubObjeto(int32_t indice) {
  if (indice < 0 || indice >= lista_puntos->Numero() || !lista_puntos->Existe(indice)) return false;
  lista_puntos->balizas.Remove_At(indice, true, true);
  Reset_Search_Cache();
  TeModifique();
  return true;
}

int32_t TRuta::PuedeCopiarCortarPegarBorrar() { return 15; }

// Fills the menu for one context. Command 850 is offered only if the route is neither selected nor
// read-only and has no on-road data.
bool TRuta::SetMenuPopup(TVectorComandas& menu, EFlagsContextMenuElemGPS contexto, int32_t /*punto*/) {
  auto anyade = [&menu](TComandasQuorvGPS comanda) { menu.Anyade_Comanda(comanda, false, nullptr, nullptr, nullptr, -1); };
  bool const seleccionada = (contexto & kContextoSeleccionada) != 0;
  bool const solo_lectura = (flags & kFlagSoloLectura) != 0;
  bool const editable = !seleccionada && !solo_lectura && on_road_ == nullptr;
  if ((contexto & kContextoBarra) != 0) {
    anyade(851);
    // Last() is the command added just above, so nothing may be added between the two lines.
    menu.Last().inverso = seleccionada;
    anyade(853);
    return true;
  }
  if ((contexto & kContextoArbol) != 0) {
    for (TComandasQuorvGPS c : {803, 408, 157, 853}) anyade(c);
    return true;
  }
  if ((contexto & kContextoLista) != 0) {
    anyade(851);
    if (!solo_lectura) anyade(860);
    anyade(852);
    if (editable) anyade(850);
    anyade(853);
    return true;
  }
  for (TComandasQuorvGPS c : {851, 860, 866, 852, 599, 598, kSeparador, 865}) anyade(c);
  if (seleccionada) anyade(157);
  anyade(kSeparador);
  if (editable) anyade(850);
  anyade(kSeparador);
  // The submenu is handed to the menu by Anyade_Popup and is not freed here.
  auto* mas = new TVectorComandas;
  mas->Anyade_Comanda(855, false, nullptr, nullptr, nullptr, -1);
  menu.Anyade_Popup(TIdiomaDefGPS::Texto('E', 96).c_str(), mas, 855);
  auto* edicion = new TVectorComandas;
  edicion->Anyade_Comanda(854, false, nullptr, nullptr, nullptr, -1);
  edicion->Anyade_Comanda(861, false, nullptr, nullptr, nullptr, -1);
  menu.Anyade_Popup(TIdiomaDefGPS::Texto('H', 150).c_str(), edicion, 854);
  if (seleccionada) anyade(408);
  anyade(kSeparador);
  anyade(853);
  return true;
}

// Takes ownership of datos and frees the data held before; null just removes it. The saved sums
// hold on-road lengths and times, hence they are dropped first.
void TRuta::Set_On_Road(TRutaOnRoad* datos) {
  Olvida_Sumas();
  on_road_.reset(datos);
}

// Null stands for a straight leg as well as for a bad index. Callers rely on that: Tramo(-1) and
// Tramo(n) are asked for on purpose next to the ends of the route.
TPolilineaCoords* TRuta::Tramo(int32_t i) const {
  if (i < 0 || i >= lista_puntos->Numero() || !lista_puntos->Existe(i)) return nullptr;
  return lista_puntos->Waypoint(i).polilinea;
}

void TRuta::Borra_Tramo(int32_t i) {
  Olvida_Sumas();
  // Index -1 is let through and ignored, which Remove_Waypoint(0) counts on.
  if (i < 0 || i >= lista_puntos->Numero() || !lista_puntos->Existe(i)) return;
  TBaliza& b = lista_puntos->Waypoint(i);
  delete b.polilinea;
  b.polilinea = nullptr;
}

double TRuta::Recta(int32_t k) const {
  if (k < 0 || k + 1 >= lista_puntos->Numero() || !lista_puntos->Existe(k) || !lista_puntos->Existe(k + 1))
    return 0.0;
  double const d = lista_puntos->Waypoint(k).posicion.Distance(lista_puntos->Waypoint(k + 1).posicion, 1);
  // Written so that a NaN distance also becomes 0; a single NaN would spoil every sum it enters.
  return d > 0.0 ? d : 0.0;
}

void TRuta::Estilo_Tramo(TPolilineaCoords& tramo) const {
  // The style is reached through a pointer, which has to be in place before its fields are
  // written. Pixel width goes to ancho_minimo, estilo_tramo to ancho.
  tramo.Ensure_Style();
  tramo.estilo->ancho_minimo = ancho_linea;
  tramo.estilo->ancho = estilo_tramo;
  tramo.estilo->color_linea = TColorIG(static_cast<int32_t>(color_linea));
}

// Makes tramo the leg leaving waypoint i and owns it from this call on, also when the index is
// bad. Null leaves a straight leg.
void TRuta::Set_Segment(TPolilineaCoords* tramo, int32_t i, bool ajusta) {
  Olvida_Sumas();
  int32_t const n = lista_puntos->Numero();
  if (i < 0 || i >= n || !lista_puntos->Existe(i)) {
    // No waypoint to carry it: the leg would be lost, so it goes now.
    delete tramo;
    return;
  }
  TBaliza& b = lista_puntos->Waypoint(i);
  // Handing in the leg that is already there must not free it.
  if (b.polilinea != tramo) delete b.polilinea;
  b.polilinea = tramo;
  if (tramo == nullptr) return;
  tramo->SetPadre(&b);
  int32_t const puntos = tramo->puntos.Count();
  // A leg that starts too far from its waypoint gets the waypoint's position as an extra first
  // point, so that the drawn line has no gap. Extent and length are computed after this, since the
  // new point changes both.
  if (puntos >= 2 && tramo->puntos.Exists(0) &&
      tramo->puntos[0].Distance(b.posicion, 1) > kDistanciaInicioTramo) {
    tramo->puntos.Insert(new TPuntoCoord(b.posicion), 0);
  }
  tramo->Update_Extent();
  tramo->tipo = kTipoTramoRuta;
  Estilo_Tramo(*tramo);
  tramo->Compute_Length();
  int32_t const m = tramo->puntos.Count();
  // Here the waypoints move to the leg rather than the leg to them. If a point was put in front
  // above, point 0 already is the waypoint's position, and only the next waypoint moves. The count
  // is read again because of that extra point.
  if (ajusta && m >= 2 && tramo->puntos.Exists(0) && tramo->puntos.Exists(m - 1)) {
    b.posicion = tramo->puntos[0];
    if (i + 1 < n && lista_puntos->Existe(i + 1)) lista_puntos->Waypoint(i + 1).posicion = tramo->puntos[m - 1];
  }
}

// Removes an inner waypoint while keeping the path: its leg is joined to the one before. The first
// and last waypoint are refused. With waypoints 0 to 4, deleting 2 leaves leg 1 running from
// waypoint 1 through the old place of 2 to the old waypoint 3.
bool TRuta::Delete_Waypoint(int32_t i) {
  Olvida_Sumas();
  int32_t const n = lista_puntos->Numero();
  if (i < 1 || i >= n - 1 || !lista_puntos->Existe(i)) return false;
  TBaliza& b = lista_puntos->Waypoint(i);
  TPolilineaCoords* previo = Tramo(i - 1);
  // The points have to be appended before Remove_At, because the second leg hangs on the waypoint
  // that is about to go.
  if (previo != nullptr && b.polilinea != nullptr) {
    previo->Append_Points(*b.polilinea);
    previo->Update_Extent();
    previo->Compute_Length();
  }
  lista_puntos->balizas.Remove_At(i, true, true);
  // A partly detailed route has fewer entries than legs.
  if (on_road_ != nullptr && on_road_->Exists(i - 1) && on_road_->Exists(i)) on_road_->Merge_Points(i - 1, i);
  Reset_Search_Cache();
  TeModifique();
  return true;
}

// Unlike Delete_Waypoint it also takes the first and last waypoint and does not keep the path. The
// leg arriving at i is dropped, as its end no longer exists, and the leg leaving i goes with the
// waypoint: removing 2 from waypoints 0 to 4 leaves a straight leg from 1 to 3.
bool TRuta::Remove_Waypoint(int32_t i) {
  Olvida_Sumas();
  if (i < 0 || i >= lista_puntos->Numero() || !lista_puntos->Existe(i)) return false;
  Borra_Tramo(i - 1);
  lista_puntos->balizas.Remove_At(i, true, true);
  Reset_Search_Cache();
  TeModifique();
  return true;
}

// Index -1 appends. The pointer returned stays the route's property, and null means that the
// insertion was refused.
TBaliza* TRuta::Add_Waypoint_At(TPuntoCoord const& posicion, char const* nombre) {
  auto* b = new TBaliza(this);
  b->posicion = posicion;
  if (nombre != nullptr) b->nom = nombre;
  if (Insert_Waypoint(b, -1, false) < 0) {
    delete b;
    return nullptr;
  }
  TeModifique();
  return b;
}

void TRuta::Copy_From(TRuta const& otra) {
  Olvida_Sumas();
  if (&otra == this) return;
  TBalizasBase::Vacia();
  on_road_.reset();
  nom = otra.nom;
  // Comes after the name is copied, since TeModifique invents a name for a nameless route. The
  // list is still empty here, so its triangle and reference steps do not run.
  if (otra.Modificado()) TeModifique();
  valor_spare = otra.valor_spare;
  flags_linea = otra.flags_linea;
  // Not the list's Append_Copies: it marks the list modified with every copy, and a copy of a saved
  // route is modified only when its source is.
  for (int32_t i = 0; i < otra.lista_puntos->Numero(); ++i) {
    if (!otra.lista_puntos->Existe(i)) continue;
    auto* copia = new TBaliza(this);
    *copia = otra.lista_puntos->Waypoint(i);
    // A refusal ends the copy, and the waypoints copied so far stay.
    if (Insert_Waypoint(copia, -1, false) < 0) {
      delete copia;
      break;
    }
  }
  Reset_Search_Cache();
}

// Exchanges waypoints, bloque and on-road data without copying a waypoint. Name and line style
// stay where they are, and neither route is marked modified.
void TRuta::Swap_Contents(TRuta& otra) {
  Olvida_Sumas();
  otra.Olvida_Sumas();
  if (&otra == this) return;
  balizas.Swap(otra.balizas);
  std::swap(bloque, otra.bloque);
  on_road_.swap(otra.on_road_);
  // A waypoint points back to the route that holds it, so after the swap both sets need their
  // parent set anew.
  for (TRuta* r : {this, &otra}) {
    for (int32_t i = 0; i < r->Numero(); ++i)
      if (r->Existe(i)) r->Waypoint(i).SetPadre(r);
    r->Reset_Search_Cache();
  }
}

// Gives each waypoint the start time plus the on-road times of the legs before it: a start of 1000
// and entries of 60 and 30 seconds give 1000, 1060 and 1090. A leg without an entry adds nothing,
// so its two ends share one time and Position_At_Time finds no position inside it.
void TRuta::Set_Times_From_Road_Data(TTempsUTC inicio) {
  int32_t const n = lista_puntos->Numero();
  if (on_road_ == nullptr || n < 2 || !lista_puntos->Existe(0)) return;
  double t = inicio.Unix_Seconds();
  lista_puntos->Waypoint(0).tiempo = t;
  for (int32_t k = 0; k + 1 < n; ++k) {
    TPuntRutaOnRoad const* p = on_road_->Point(k);
    if (p != nullptr) t += p->tiempo;
    if (lista_puntos->Existe(k + 1)) lista_puntos->Waypoint(k + 1).tiempo = t;
  }
}

bool TRuta::Name_From_Tag(char const* etiqueta, char const* texto) {
  if (etiqueta == nullptr || std::strcmp(etiqueta, "name") != 0) return false;
  // The first name wins. The tag still counts as handled when the name is kept, hence the true
  // below.
  if (nom.IsEmpty() && texto != nullptr) nom = texto;
  return true;
}

TPolilineaCoords* TRuta::Extra_Polyline() {
  // Made at the first request; Memory_Size counts it only once it exists.
  if (polilinea_extra_ == nullptr) polilinea_extra_ = std::make_unique<TPolilineaCoords>(this);
  return polilinea_extra_.get();
}

void TRuta::Invert() {
  // The detailing thread may be working on this route; it finds no on-road data once it has the lock.
  TThreadBlockElem escritura(this, BlockElem_Escritura);
  Olvida_Sumas();
  int32_t const n = lista_puntos->Numero();
  if (n > 0) {
    // A leg on the last waypoint leads nowhere, and after the reversal it would sit on the first
    // one as if it were a real leg.
    Borra_Tramo(n - 1);
    // Leg k has to end up on waypoint k+1, which becomes its start. With A, B, C the leg B-C is
    // reversed onto C, then A-B onto B, and the new order C, B, A finds each leg on its start.
    // Going upwards would put A-B on B while B still holds B-C.
    for (int32_t k = n - 2; k >= 0; --k) {
      if (!lista_puntos->Existe(k)) continue;
      TBaliza& b = lista_puntos->Waypoint(k);
      TPolilineaCoords* tramo = b.polilinea;
      b.polilinea = nullptr;
      if (tramo == nullptr) continue;
      tramo->Reverse();
      if (lista_puntos->Existe(k + 1)) {
        TBaliza& siguiente = lista_puntos->Waypoint(k + 1);
        delete siguiente.polilinea;
        siguiente.polilinea = tramo;
        tramo->SetPadre(&siguiente);
      } else {
        delete tramo;
      }
    }
    VectorQ<TBaliza>& v = lista_puntos->balizas;
    // Waypoints are moved by pointer, never copied: whoever points at one keeps pointing at it.
    v.Unpack();
    // The pointers are kept aside first, because emptying the slots would otherwise lose the
    // waypoints.
    std::vector<TBaliza*> orden(static_cast<size_t>(n), nullptr);
    for (int32_t i = 0; i < n; ++i)
      if (v.Exists(i)) orden[static_cast<size_t>(i)] = &v[i];
    while (v.Count() > 0) v.Remove_Slot(0);
    for (int32_t i = 0; i < n; ++i) {
      TBaliza* b = orden[static_cast<size_t>(n - 1 - i)];
      if (b != nullptr) v.Insert(b, i);
    }
    orden_latitud = false;
  }
  // On-road lengths, times and arrows describe the old direction and cannot be turned round here.
  on_road_.reset();
  Reset_Search_Cache();
  TeModifique();
}

// Prepares the legs for an exchange of waypoints i and j, which are not moved here. In a route of
// five, 1 and 2 lose legs 0 and 2, and leg 1 is reversed onto waypoint 2, which fits once 2 stands
// before 1. For 1 and 3, legs 0 to 3 all become straight.
void TRuta::Reset_Legs(int32_t i, int32_t j) {
  Olvida_Sumas();
  if (i == j) return;
  int32_t const n = lista_puntos->Numero();
  int32_t const lo = std::min(i, j);
  int32_t const hi = std::max(i, j);
  if (lo < 0 || hi >= n) return;
  if (lo - 1 >= 0) Borra_Tramo(lo - 1);
  if (hi + 1 < n) Borra_Tramo(hi);
  if (lo + 1 == hi) {
    TPolilineaCoords* tramo = Tramo(lo);
    if (tramo == nullptr) return;
    lista_puntos->Waypoint(lo).polilinea = nullptr;
    tramo->Reverse();
    TBaliza& destino = lista_puntos->Waypoint(hi);
    delete destino.polilinea;
    destino.polilinea = tramo;
    tramo->SetPadre(&destino);
  } else {
    Borra_Tramo(lo);
    Borra_Tramo(hi - 1);
  }
  Reset_Search_Cache();
}

// ---- Line slots ----

int32_t TRuta::Num_Points() {
  TThreadBlockElem lectura(this, BlockElem_Lectura);
  // A line slot is a waypoint or a point of its leg, in travel order. Three waypoints whose first
  // leg has 4 points and whose second is straight take 7 slots: 0 is waypoint 0, 1 to 4 the leg's
  // points, 5 and 6 the other waypoints.
  int32_t total = 0;
  for (int32_t i = 0; i < lista_puntos->Numero(); ++i) {
    TPolilineaCoords const* tramo = Tramo(i);
    total += 1 + (tramo != nullptr ? tramo->puntos.Count() : 0);
  }
  return total;
}

// Slots have no times of their own to search; times lie on the waypoints, and Position_At_Time
// works between them.
int32_t TRuta::Index_At_Time(TTemps64_UTC, bool) { return -1; }
bool TRuta::Point_Exists(int32_t) { return true; }
bool TRuta::Has_No_Times() { return true; }

bool TRuta::Field_Range(TEnumCampo campo, double& minimo, double& maximo, bool, int32_t, int32_t) {
  TThreadBlockElem lectura(this, BlockElem_Lectura);
  if (campo != 6) return false;
  bool hay = false;
  double lo = 0.0, hi = 0.0;
  for (int32_t i = 0; i < lista_puntos->Numero(); ++i) {
    if (!lista_puntos->Existe(i)) continue;
    double const a = lista_puntos->Waypoint(i).posicion.altitud;
    // The negated test also drops a NaN altitude. If no altitude is left, the answer is false and
    // the caller's limits stay as they were.
    if (!(a > kAltitudMinima)) continue;
    if (!hay || a < lo) lo = a;
    if (!hay || a > hi) hi = a;
    hay = true;
  }
  if (!hay) return false;
  minimo = lo;
  maximo = hi;
  return true;
}

TTempsUTC TRuta::Start_Time() {
  int32_t const n = lista_puntos->Numero();
  if (n < 1 || !lista_puntos->Existe(0)) return TTempsUTC();
  return TTempsUTC(TTemps64_UTC(lista_puntos->Waypoint(0).tiempo));
}

TTempsUTC TRuta::End_Time() {
  int32_t const n = lista_puntos->Numero();
  if (n < 1 || !lista_puntos->Existe(n - 1)) return TTempsUTC();
  return TTempsUTC(TTemps64_UTC(lista_puntos->Waypoint(n - 1).tiempo));
}

float TRuta::Total_Length() {
  // The waypoint count is read under the lock too: the route-detailing thread deletes waypoints.
  TThreadBlockElem lectura(this, BlockElem_Lectura);
  // An empty route asks for the range 0 to -1, which Length_Between answers with 0.
  return Length_Between(0, lista_puntos->Numero() - 1);
}

// The leg as drawn: the polyline's length, or else the straight distance. Largo_Base, in contrast,
// also weighs the on-road length, so the two can differ.
double TRuta::Largo_Tramo(int32_t k) const {
  TPolilineaCoords const* tramo = Tramo(k);
  return tramo != nullptr ? static_cast<double>(tramo->longitud) : Recta(k);
}

double TRuta::A_Lo_Largo(int32_t k, int32_t j) const {
  TPolilineaCoords* tramo = Tramo(k);
  // Point 0 lies at distance 0, and an index out of range gives 0 too instead of failing.
  if (tramo == nullptr || j <= 0 || j >= tramo->puntos.Count()) return 0.0;
  // Distance_Between reads the running distances, so they have to be built first.
  tramo->Build_Cumulative_Distances(0);
  return tramo->Distance_Between(0, j);
}

float TRuta::Distance_At_Point(int32_t indice) {
  TThreadBlockElem lectura(this, BlockElem_Lectura);
  int32_t k = 0, j = 0;
  if (indice <= 0 || !Split_Index(indice, k, j)) return 0.0f;
  double d = 0.0;
  for (int32_t w = 0; w < k; ++w) d += Largo_Tramo(w);
  // Slot j of a waypoint is point j-1 of its leg: with a 4-point first leg, slot 3 splits into
  // waypoint 0 and j = 3 and gives the distance to point 2. Slot 1 is the leg's first point and
  // adds 0.
  if (j >= 1) d += A_Lo_Largo(k, j - 1);
  return static_cast<float>(d);
}

float TRuta::Distance_At(int32_t tramo, int32_t indice) {
  double d = Length_To(tramo);
  if (indice >= 1) d += A_Lo_Largo(tramo, indice);
  return static_cast<float>(d);
}

// Finds the first slot that lies beyond the distance. Take a 1000 m leg with points at 0, 400 and
// 1000 m, then a straight leg of 500 m: 500 m gives slot 3, the point at 1000 m, and 1200 m gives
// slot 5, the last waypoint.
int32_t TRuta::Index_At_Distance(double metros) {
  TThreadBlockElem lectura(this, BlockElem_Lectura);
  // Zero, negative values and NaN all give the first slot.
  if (!(metros > 0.0)) return 0;
  if (metros > Total_Length()) return Num_Points() - 1;
  int32_t const n = lista_puntos->Numero();
  int32_t base = 0;
  for (int32_t k = 0; k + 1 < n; ++k) {
    TPolilineaCoords* tramo = Tramo(k);
    int32_t const puntos = tramo != nullptr ? tramo->puntos.Count() : 0;
    double const inicio = Length_To(k);
    if (Length_To(k + 1) > metros) {
      // A straight leg has no slots between its ends, so the next waypoint's slot is the answer.
      if (tramo == nullptr || puntos == 0) return base + 1 + puntos;
      double const resto = metros - inicio;
      tramo->Build_Cumulative_Distances(0);
      for (int32_t m = 0; m < puntos; ++m)
        if (tramo->Distance_Between(0, m) > resto) return base + 1 + m;
      // The leg ends short of its base length: the next waypoint is the point reached.
      return base + 1 + puntos;
    }
    base += 1 + puntos;
  }
  return -1;
}

bool TRuta::Point_At_Distance(float posicion_ruta, double distancia, TPuntoCoord& punto, float& rumbo) {
  TThreadBlockElem lectura(this, BlockElem_Lectura);
  int32_t const n = lista_puntos->Numero();
  if (!(posicion_ruta >= 0.0f) || n < 1) return false;
  int32_t k = static_cast<int32_t>(posicion_ruta);
  if (k >= n) return false;
  // The whole part of posicion_ruta names the leg, but the distance may already lie past its end;
  // then the next leg is taken, if there is one. With 5 waypoints, position 1.8, distance 2600 and
  // waypoint 2 at 2500 m, the point is 100 m into leg 2. At most one leg is skipped.
  if (k + 2 < n && distancia > Length_To(k + 1)) ++k;
  return Punto_En_Tramo(k, distancia - Length_To(k), punto, rumbo);
}

// Asks the leg for the point d metres in and passes along the points just outside it. A straight
// leg has no polyline to ask and answers false.
bool TRuta::Punto_En_Tramo(int32_t k, double d, TPuntoCoord& punto, float& rumbo) {
  int32_t const n = lista_puntos->Numero();
  TPolilineaCoords* tramo = Tramo(k);
  if (tramo == nullptr) return false;
  TPuntoCoord const* anterior = nullptr;
  TPolilineaCoords const* previo = Tramo(k - 1);
  // The last point of the previous leg is where this one starts, so the last but one is needed to
  // show where the line comes from. Without such a leg the previous waypoint serves, and on the
  // first leg the waypoint itself.
  if (previo != nullptr && previo->puntos.Count() >= 2 && previo->puntos.Exists(previo->puntos.Count() - 2))
    anterior = &previo->puntos[previo->puntos.Count() - 2];
  else if (k >= 1 && lista_puntos->Existe(k - 1))
    anterior = &lista_puntos->Waypoint(k - 1).posicion;
  else if (lista_puntos->Existe(k))
    anterior = &lista_puntos->Waypoint(k).posicion;
  TPuntoCoord const* siguiente = nullptr;
  TPolilineaCoords const* proximo = Tramo(k + 1);
  // For the same reason point 1 of the next leg is used, not point 0. On the last leg there is
  // nothing beyond, and the pointer stays null.
  if (proximo != nullptr && proximo->puntos.Count() >= 2 && proximo->puntos.Exists(1))
    siguiente = &proximo->puntos[1];
  else if (k + 2 < n && lista_puntos->Existe(k + 2))
    siguiente = &lista_puntos->Waypoint(k + 2).posicion;
  return tramo->Point_At_Distance(d, punto, rumbo, anterior, siguiente);
}

bool TRuta::Position_At_Time(TTemps64_UTC tiempo, TTrackTimeQuery& q) {
  TThreadBlockElem lectura(this, BlockElem_Lectura);
  // The record is cleared before anything can fail, so a false answer leaves no values from an
  // earlier query in these fields.
  q.rumbo = 0.0f;
  q.inclinacion = 0.0f;
  q.valor_campo = 0.0f;
  q.adjuntos = nullptr;
  q.tiempo_desde_tramo = 0.0;
  q.tras_final = 0;
  q.dentro = 0;
  int32_t const n = lista_puntos->Numero();
  double const t = tiempo.segundos;
  int32_t k = 0;
  for (; k + 1 < n; ++k) {
    if (!lista_puntos->Existe(k) || !lista_puntos->Existe(k + 1)) continue;
    // Both ends are included and the first match wins, so the exact time of an inner waypoint
    // belongs to the leg arriving there.
    if (lista_puntos->Waypoint(k).tiempo <= t && t <= lista_puntos->Waypoint(k + 1).tiempo) break;
  }
  if (k + 1 >= n) return false;
  TPolilineaCoords* tramo = Tramo(k);
  double const inicio = lista_puntos->Waypoint(k).tiempo;
  double const duracion = lista_puntos->Waypoint(k + 1).tiempo - inicio;
  // A leg that takes no time has no position inside it to answer.
  if (tramo == nullptr || tramo->puntos.Count() < 2 || !(duracion >= 0.1)) return false;
  tramo->Build_Cumulative_Distances(0);
  double const largo = tramo->Distance_Between(0, tramo->puntos.Count() - 1);
  TPuntoCoord punto;
  float rumbo = 0.0f;
  // The speed is taken as constant along a leg: 600 m between times 1000 and 1060 puts time 1015
  // at 150 m, with a speed of 10 m/s.
  if (!Punto_En_Tramo(k, largo * (t - inicio) / duracion, punto, rumbo)) return false;
  q.dentro = 1;
  q.posicion = punto;
  q.altitud = punto.altitud;
  q.altitud2 = punto.altitud;
  // The leg gives a bearing; the record holds an angle from east unless the caller asks for a bearing.
  q.rumbo = (q.peticion & TTrackTimeQuery::kRumboGirado) != 0 ? rumbo : static_cast<float>(kPi / 2.0 - rumbo);
  q.velocidad = duracion > 0.001 ? static_cast<float>(largo / duracion) : 0.0f;
  return true;
}

TDibIGyMask* TRuta::Point_Icon(int32_t indice, int32_t /*no_usado*/, int32_t& bandera) {
  bandera = 0;
  // The index is a waypoint number here, not a line slot.
  if (indice < 0 || indice >= lista_puntos->Numero() || !lista_puntos->Existe(indice)) return nullptr;
  int32_t icono = 0;
  TStringNomFitx fichero;
  return lista_puntos->Waypoint(indice).GetIcon(icono, fichero);
}

bool TRuta::Point_Field_Value(TEnumCampo campo, int32_t tramo, int32_t indice, TValCampo& valor, bool en_unidad_usuario,
                              bool con_unidad) {
  // Index 0 is the waypoint itself, and from 1 on it is the leg's point indice-1, as Split_Index
  // hands them out. Leg points answer only for altitude, field 6.
  if (indice <= 0) return Retorna_Val_Campo_Baliza(campo, tramo, valor, en_unidad_usuario, con_unidad);
  if (campo != 6) return false;
  TThreadBlockElem lectura(this, BlockElem_Lectura);
  TPolilineaCoords const* leg = Tramo(tramo);
  if (leg == nullptr || !leg->puntos.Exists(indice - 1)) return false;
  double const a = leg->puntos[indice - 1].altitud;
  valor.SetDouble(a < kAltitudSinDato ? 0.0 : a);
  Prepara_String_Campo(campo, valor, en_unidad_usuario, con_unidad);
  return true;
}

DString TRuta::Point_Name(int32_t indice) {
  if (indice < 0 || indice >= lista_puntos->Numero() || !lista_puntos->Existe(indice)) return DString();
  return DString(lista_puntos->Waypoint(indice).nom.c_str());
}

// Turns a line slot into a waypoint number and a place in its leg, 0 being the waypoint. With 4
// points in the first leg, slot 3 gives (0, 3) and slot 5 gives (1, 0). Past the last slot the
// answer is false and the outputs are not written.
bool TRuta::Split_Index(int32_t indice, int32_t& tramo, int32_t& indice_tramo) {
  TThreadBlockElem lectura(this, BlockElem_Lectura);
  if (indice < 0) return false;
  int32_t resto = indice;
  for (int32_t i = 0; i < lista_puntos->Numero(); ++i) {
    TPolilineaCoords const* leg = Tramo(i);
    int32_t const puntos = 1 + (leg != nullptr ? leg->puntos.Count() : 0);
    if (resto < puntos) {
      tramo = i;
      indice_tramo = resto;
      return true;
    }
    resto -= puntos;
  }
  return false;
}

bool TRuta::Has_Altitudes() { return on_road_ == nullptr; }
bool TRuta::Has_Road_Data() { return on_road_ != nullptr; }
TRutaOnRoad* TRuta::Road_Data() { return on_road_.get(); }
bool TRuta::Is_Route() { return true; }

// tiempo is the time for metros at the entry's speed, and tiempo_fin adds the times of the entries
// after it. With 500 m at 10 m/s and later entries of 60 and 30 seconds these are 50 and 140. The
// last entry answers false, as it has none after it.
bool TRuta::Road_Time_Estimate(int32_t tramo, double metros, TDifTemps& tiempo, TDifTemps& tiempo_fin) {
  TThreadBlockElem lectura(this, BlockElem_Lectura);
  if (on_road_ == nullptr) return false;
  TPuntRutaOnRoad const* p = on_road_->Point(tramo);
  if (p == nullptr || !on_road_->Exists(tramo + 1)) return false;
  double const t = metros / p->velocidad;
  double fin = t;
  // The saved sums serve only while they cover the present number of entries; otherwise the
  // entries are added one by one.
  if (Sumas_Listas() && entradas_sumadas_ == on_road_->Count() && tramo + 1 < entradas_sumadas_) {
    fin += tiempo_desde_[static_cast<size_t>(tramo + 1)];
  } else {
    for (int32_t k = tramo + 1; k < on_road_->Count(); ++k) {
      TPuntRutaOnRoad const* q = on_road_->Point(k);
      if (q != nullptr) fin += q->tiempo;
    }
  }
  tiempo = TDifTemps(t);
  tiempo_fin = TDifTemps(fin);
  return true;
}

// The longer of the on-road length and the polyline's length: 950 m and 1000 m give 1000 m.
// con_rectas allows the table of straight distances, which this may write to, so it is passed as
// true only from Sumas_Listas.
double TRuta::Largo_Base(int32_t k, bool con_rectas) {
  // A leg without its on-road entry (a partly detailed route) takes the straight distance.
  TPuntRutaOnRoad const* p = on_road_ != nullptr ? on_road_->Point(k) : nullptr;
  double base = p != nullptr ? static_cast<double>(p->longitud) : con_rectas ? Recta_Guardada(k) : Recta(k);
  TPolilineaCoords const* tramo = Tramo(k);
  if (tramo != nullptr && tramo->longitud > base) base = tramo->longitud;
  return base;
}

float TRuta::Length_Between(int32_t a, int32_t b) {
  TThreadBlockElem lectura(this, BlockElem_Lectura);
  int32_t const n = lista_puntos->Numero();
  if (b > n - 1) b = n - 1;
  if (a < 0) a = 0;
  if (a >= b) return 0.0f;
  if (Sumas_Listas() && static_cast<int32_t>(largo_hasta_.size()) == n) {
    // The difference of two running sums gives the stretch: with 0, 300 and 800 the part from
    // waypoint 1 to 2 is 500.
    return static_cast<float>(largo_hasta_[static_cast<size_t>(b)] - largo_hasta_[static_cast<size_t>(a)]);
  }
  double total = 0.0;
  // Only the read lock is held here and other threads may be reading too, so the table of straight
  // distances is not touched.
  for (int32_t k = a; k < b; ++k) total += Largo_Base(k, false);
  return static_cast<float>(total);
}

// Remembers the straight distance together with the two positions it was measured between. A moved
// waypoint no longer matches and is measured again, so the table can outlive a TLargosFijos and
// needs no clearing when the route is edited.
double TRuta::Recta_Guardada(int32_t k) {
  if (k < 0 || k + 1 >= lista_puntos->Numero() || !lista_puntos->Existe(k) || !lista_puntos->Existe(k + 1)) return 0.0;
  if (static_cast<int32_t>(rectas_.size()) <= k) rectas_.resize(static_cast<size_t>(k) + 1);
  TPuntoCoord const& a = lista_puntos->Waypoint(k).posicion;
  TPuntoCoord const& b = lista_puntos->Waypoint(k + 1).posicion;
  TRectaGuardada& g = rectas_[static_cast<size_t>(k)];
  if (!g.valida || !g.a.Same_Position(a) || !g.b.Same_Position(b)) {
    g.a = a;
    g.b = b;
    g.metros = Recta(k);
    g.valida = true;
  }
  return g.metros;
}

// Builds the sums on first use while a TLargosFijos lives, and answers false otherwise. Its write
// lock is what allows these members to be filled from methods that only ask for the read lock.
bool TRuta::Sumas_Listas() {
  if (fijos_ <= 0) return false;
  if (sumas_listas_) return true;
  int32_t const n = lista_puntos->Numero();
  largo_hasta_.assign(static_cast<size_t>(n > 0 ? n : 0), 0.0);
  double total = 0.0;
  for (int32_t k = 1; k < n; ++k) {
    total += Largo_Base(k - 1, true);
    largo_hasta_[static_cast<size_t>(k)] = total;
  }
  entradas_sumadas_ = on_road_ != nullptr ? on_road_->Count() : 0;
  // One place more than there are entries, holding 0, so that the sum after the last entry can be
  // read too. Entry times of 60 and 30 give 90, 30 and 0.
  tiempo_desde_.assign(static_cast<size_t>(entradas_sumadas_) + 1, 0.0);
  for (int32_t k = entradas_sumadas_ - 1; k >= 0; --k) {
    TPuntRutaOnRoad const* q = on_road_->Point(k);
    tiempo_desde_[static_cast<size_t>(k)] = tiempo_desde_[static_cast<size_t>(k) + 1] + (q != nullptr ? q->tiempo : 0.0);
  }
  sumas_listas_ = true;
  return true;
}

// Holds the write lock for its whole life, so other threads neither change the route nor read
// half-built sums. The holder may still edit the route, provided the edit calls Olvida_Sumas.
TRuta::TLargosFijos::TLargosFijos(TRuta& ruta) : bloqueo_(&ruta, BlockElem_Escritura), ruta_(ruta) { ++ruta_.fijos_; }

TRuta::TLargosFijos::~TLargosFijos() {
  // Scopes can be nested; only the end of the outermost drops the sums. The lock is a member, so
  // it is released after this body has run.
  if (--ruta_.fijos_ > 0) return;
  ruta_.fijos_ = 0;
  ruta_.sumas_listas_ = false;
}

// Judged by the first leg alone.
bool TRuta::Has_Geometry() { return Tramo(0) != nullptr; }
bool TRuta::Leg_Has_Geometry(int32_t i) { return Tramo(i) != nullptr; }

bool TRuta::Nearest_Point(int32_t i, TPuntoCoord const& posicion, TVectorHitQuery& consulta) {
  TThreadBlockElem lectura(this, BlockElem_Lectura);
  TPolilineaCoords* tramo = Tramo(i);
  return tramo != nullptr && tramo->Nearest_Point(posicion, consulta);
}

bool TRuta::Extend_Range(TRectCoord& rect, int32_t primero, int32_t ultimo) {
  TThreadBlockElem lectura(this, BlockElem_Lectura);
  int32_t const n = lista_puntos->Numero();
  if (primero < 0) primero = 0;
  // A negative or too large ultimo means up to the last waypoint.
  if (ultimo < 0 || ultimo >= n) ultimo = n - 1;
  for (int32_t i = primero; i <= ultimo; ++i) {
    if (!lista_puntos->Existe(i)) continue;
    TBaliza& b = lista_puntos->Waypoint(i);
    rect.Extend(b.posicion);
    if (b.polilinea != nullptr) b.polilinea->Incre_Extremos(rect);
  }
  // Tells whether the rectangle is valid, not whether this call widened it.
  return rect.Is_Valid();
}

// ---- Fields ----

double TRuta::Max_Altitude() const {
  double m = 0.0;
  bool hay = false;
  for (int32_t i = 0; i < lista_puntos->Numero(); ++i) {
    if (!lista_puntos->Existe(i)) continue;
    double const a = lista_puntos->Waypoint(i).posicion.altitud;
    // The first waypoint sets the value whatever it is; starting from 0 would give 0 for a route
    // that lies wholly below sea level.
    if (!hay || a > m) m = a;
    hay = true;
  }
  return m;
}

double TRuta::Min_Altitude() const {
  double m = 0.0;
  bool hay = false;
  for (int32_t i = 0; i < lista_puntos->Numero(); ++i) {
    if (!lista_puntos->Existe(i)) continue;
    double const a = lista_puntos->Waypoint(i).posicion.altitud;
    if (!hay || a < m) m = a;
    hay = true;
  }
  return m;
}

double TRuta::Total_Climb() const {
  double subida = 0.0;
  TBaliza const* previa = nullptr;
  for (int32_t i = 0; i < lista_puntos->Numero(); ++i) {
    if (!lista_puntos->Existe(i)) continue;
    TBaliza const& b = lista_puntos->Waypoint(i);
    // Only rises between neighbouring waypoints count: altitudes of 100, 150, 120 and 200 give 50
    // + 80 = 130. Heights along the legs play no part.
    if (previa != nullptr && b.posicion.altitud > previa->posicion.altitud)
      subida += static_cast<double>(b.posicion.altitud) - previa->posicion.altitud;
    previa = &b;
  }
  return subida;
}

double TRuta::Enclosed_Area() const {
  int32_t const n = lista_puntos->Numero();
  if (n < 3 || !lista_puntos->Existe(0)) return 0.0;
  TPuntoCoord const& origen = lista_puntos->Waypoint(0).posicion;
  // Offsets in the first waypoint's zone: one plane for the whole polygon, even across a zone edge.
  std::vector<vector2D> p;
  for (int32_t i = 0; i < n; ++i) {
    vector2D v;
    if (lista_puntos->Existe(i) && origen.UTM_Offset_To(lista_puntos->Waypoint(i).posicion, v)) p.push_back(v);
  }
  double suma = 0.0;
  size_t const m = p.size();
  for (size_t k = 0; k < m; ++k) {
    // Adds the trapezoid under each side; the modulo makes k = 0 pair with the last point, which
    // closes the polygon. A square of 100 m sums to 10000 or -10000 depending on the direction of
    // travel, hence the absolute value below.
    vector2D const& a = p[(k + m - 1) % m];
    vector2D const& b = p[k];
    suma += (b.x - a.x) * (a.y + b.y) / 2.0;
  }
  return std::fabs(suma) * kEscalaAreaUTM;
}

double TRuta::FAI_Distance() {
  int32_t const n = lista_puntos->Numero();
  double d = Total_Length();
  for (int32_t i = 0; i < n; ++i) {
    if (!lista_puntos->Existe(i)) continue;
    double const r = lista_puntos->Waypoint(i).radio.Get();
    // The course touches the edge of a circle, so the ends lose one radius and an inner waypoint
    // loses one arriving and one leaving. A triangle with the standard radii loses 2 x 2500 + 2 x
    // 800 = 6600 m. Nothing stops at 0, so a short course gives a negative distance.
    d -= (i == 0 || i == n - 1) ? r : 2.0 * r;
  }
  return d;
}

bool TRuta::Leg_Bearing(int32_t i, double& grados) const {
  if (i < 1 || i >= lista_puntos->Numero() || !lista_puntos->Existe(i) || !lista_puntos->Existe(i - 1)) return false;
  float const r = lista_puntos->Waypoint(i - 1).posicion.Bearing_To(lista_puntos->Waypoint(i).posicion, 0);
  // A negative bearing means that there is none between the two positions. Otherwise it is in
  // radians, and pi/2 becomes 90 degrees.
  if (r < 0.0f) return false;
  grados = r * kGrados;
  return true;
}

int32_t TRuta::Memory_Size() {
  TThreadBlockElem lectura(this, BlockElem_Lectura);
  // Summed in 64 bits and capped at the end, so that a huge route does not wrap to a negative
  // size.
  int64_t total = kBytesRuta;
  for (int32_t i = 0; i < lista_puntos->Numero(); ++i)
    if (lista_puntos->Existe(i)) total += lista_puntos->Waypoint(i).Memory_Size();
  if (polilinea_extra_ != nullptr) total += polilinea_extra_->Memory_Size();
  if (on_road_ != nullptr) total += on_road_->Memory_Size();
  return total > INT32_MAX ? INT32_MAX : static_cast<int32_t>(total);
}

// Fills in the raw value only; the caller holds the lock and adds the text. An unknown field gets
// an error text and false.
bool TRuta::Campo_Global(TEnumCampo campo, TValCampo& valor) {
  int32_t const n = lista_puntos->Numero();
  switch (campo) {
    case 1201:
      valor.SetString(nom.nom_fitx_ext());
      return true;
    case 1202:
      valor.SetDouble(Total_Length());
      return true;
    case 1203:
      valor.SetDouble(Enclosed_Area());
      return true;
    case 1204:
      valor.SetInteger(static_cast<int32_t>(color_linea));
      return true;
    case 1205:
      valor.SetInteger(ancho_linea);
      return true;
    case 1206:
      valor.SetDouble(estilo_tramo);
      return true;
    case 1207:
      valor.SetDouble(tipo_fai);
      valor.texto = (tipo_fai == kFaiTriangulo) ? kTextosFai[1] : kTextosFai[0];
      return true;
    case 1208:
      valor.SetDouble(FAI_Distance());
      return true;
    case 119:
      valor.SetDouble(Max_Altitude());
      return true;
    case 121:
      valor.SetDouble(Min_Altitude());
      return true;
    // Last altitude minus first, so it can be negative. For 300, 350, 320 and 250 this is -50,
    // while field 123 gives the span of 100 and field 124 the climb of 50.
    case 122: {
      if (n < 1 || !lista_puntos->Existe(0) || !lista_puntos->Existe(n - 1)) {
        valor.SetDouble(0.0);
        return true;
      }
      valor.SetDouble(static_cast<double>(lista_puntos->Waypoint(n - 1).posicion.altitud) -
                      lista_puntos->Waypoint(0).posicion.altitud);
      return true;
    }
    case 123:
      valor.SetDouble(Max_Altitude() - Min_Altitude());
      return true;
    case 124:
      valor.SetDouble(Total_Climb());
      return true;
    case 1803:
      valor.SetInteger(n);
      return true;
    case 2706:
      valor.SetInteger(Memory_Size());
      return true;
    default:
      break;
  }
  // Without on-road data these fields are refused with no error text.
  if (campo == 108 || (campo >= 1209 && campo <= 1221)) return on_road_ != nullptr && on_road_->Field_Value(campo, valor);
  valor.texto = kErrorInterno;
  return false;
}

bool TRuta::Retorna_Val_Campo_Global(TEnumCampo campo, TValCampo& valor, bool en_unidad_usuario, bool con_unidad) {
  try {
    // Declared inside the try, so the lock is released before the handler runs. No exception
    // leaves the method; it becomes an error text and false.
    TThreadBlockElem lectura(this, BlockElem_Lectura);
    if (!Campo_Global(campo, valor)) return false;
    // The on-road data and the FAI type write their own texts.
    bool const con_texto = campo == 1207 || campo == 108 || (campo >= 1209 && campo <= 1221);
    if (!con_texto) Prepara_String_Campo(campo, valor, en_unidad_usuario, con_unidad);
    return true;
  } catch (...) {
    valor.texto = kErrorGlobal;
    return false;
  }
}

bool TRuta::Retorna_Val_Campo_Punto(TEnumCampo campo, int32_t punto, TValCampo& valor, bool en_unidad_usuario,
                                    bool con_unidad) {
  return Retorna_Val_Campo_Baliza(campo, punto, valor, en_unidad_usuario, con_unidad);
}

// Expects a checked index and a held lock, both seen to by Retorna_Val_Campo_Baliza. formatear
// tells that caller whether the text is still to be made from the value.
bool TRuta::Campo_Baliza(TEnumCampo campo, int32_t i, TValCampo& valor, bool en_unidad_usuario, bool con_unidad,
                         bool& formatear) {
  TBaliza& b = lista_puntos->Waypoint(i);
  formatear = true;
  switch (campo) {
    case 6:
      if (b.posicion.altitud < kAltitudSinDato) {
        valor.SetDouble(0.0);
        valor.texto = "";
        formatear = false;
        return true;
      }
      valor.SetDouble(b.posicion.altitud);
      return true;
    case 1301:
      // No leg arrives at the first waypoint, so it has no leg length.
      if (i == 0) return false;
      valor.SetDouble(Length_Between(i - 1, i));
      return true;
    case 1302:
      valor.SetDouble(Length_To(i));
      return true;
    case 1303: {
      double grados = 0.0;
      if (!Leg_Bearing(i, grados)) return false;
      valor.SetDouble(grados);
      return true;
    }
    case 1304:
      // Answered false so that nobody formats the number again.
      valor.SetInteger(i + 1);
      return false;
    case 1305:
      valor.SetString(b.nom.c_str());
      return true;
    case 1307: {
      double razon = 0.0;
      if (i > 0 && lista_puntos->Existe(i - 1)) {
        int32_t const desnivel = static_cast<int32_t>(b.posicion.altitud) -
                                 static_cast<int32_t>(lista_puntos->Waypoint(i - 1).posicion.altitud);
        // Altitudes are cut to whole metres, and the difference has to be at least 2 either way,
        // which also rules out a division by 0. A leg of 1500 m from 300 down to 250 gives 1500 /
        // -50 = -30; a flatter one gives 0.
        if (desnivel > kDesnivelMinimo || desnivel < -kDesnivelMinimo) razon = Length_Between(i - 1, i) / desnivel;
      }
      valor.SetDouble(razon);
      return true;
    }
    default:
      formatear = false;
      // Other fields are the waypoint's own; it writes the text itself, so formatting is switched
      // off first.
      if (b.Retorna_Val_Campo_Global(campo, valor, en_unidad_usuario, con_unidad)) return true;
      valor.texto = kErrorInterno;
      return false;
  }
}

bool TRuta::Retorna_Val_Campo_Baliza(TEnumCampo campo, int32_t i, TValCampo& valor, bool en_unidad_usuario,
                                     bool con_unidad) {
  try {
    TThreadBlockElem lectura(this, BlockElem_Lectura);
    if (i < 0 || i >= lista_puntos->Numero() || !lista_puntos->Existe(i)) return false;
    bool formatear = true;
    if (!Campo_Baliza(campo, i, valor, en_unidad_usuario, con_unidad, formatear)) return false;
    if (formatear) Prepara_String_Campo(campo, valor, en_unidad_usuario, con_unidad);
    return true;
  } catch (...) {
    valor.texto = kErrorBaliza;
    return false;
  }
}

void TRuta::Obten_Campos_Props(TCampos& campos) {
  if (on_road_ != nullptr) {
    // A route with on-road data shows just its length and one field of that data.
    for (TEnumCampo c : {1202, 108}) campos.Anyade(c);
    return;
  }
  for (TEnumCampo c : {1201, 1202, 1803, 1203, 1204, 1205, 119, 121, 122, 123, 124}) campos.Anyade(c);
}

bool TRuta::Campo_Global_Editable(TEnumCampo campo) const { return campo == 1201 || (campo >= 1204 && campo <= 1207); }

// Each leg polyline keeps its own copy of the style, so a change on the route has to be written
// into all of them.
void TRuta::Estilo_Todos_Tramos() {
  for (int32_t i = 0; i < lista_puntos->Numero(); ++i) {
    TPolilineaCoords* tramo = Tramo(i);
    if (tramo != nullptr) Estilo_Tramo(*tramo);
  }
}

void TRuta::Radios_Fai() {
  int32_t const n = lista_puntos->Numero();
  for (int32_t i = 0; i < n; ++i) {
    if (!lista_puntos->Existe(i)) continue;
    lista_puntos->Waypoint(i).radio.Set(static_cast<float>((i == 0 || i == n - 1) ? kRadioFaiExtremo : kRadioFaiBaliza));
  }
}

bool TRuta::Modifica_Campo_Global2(TEnumCampo campo, TValCampo& valor, DString& /*error*/) {
  switch (campo) {
    case 1204:
      color_linea = static_cast<uint32_t>(valor.AsInteger());
      Estilo_Todos_Tramos();
      break;
    case 1205:
      ancho_linea = valor.AsInteger();
      Estilo_Todos_Tramos();
      break;
    case 1206:
      estilo_tramo = static_cast<float>(valor.AsDouble());
      Estilo_Todos_Tramos();
      break;
    case 1207:
      tipo_fai = valor.AsInteger() != 0 ? kFaiTriangulo : kFaiNinguno;
      // Choosing the triangle overwrites the radii of the waypoints; leaving it does not bring the
      // old ones back. The TeModifique below may then also join the ends of a route of four
      // waypoints.
      if (tipo_fai != kFaiNinguno) Radios_Fai();
      break;
    default:
      // 1201 among them: a route is renamed through its document.
      return false;
  }
  TeModifique();
  return true;
}

namespace {

bool Vision_Nocturna() {
  TConfig& config = TConfig::Global();
  // The setting is read under the configuration's lock, and the plain bool returned no longer
  // depends on it.
  TCriticalSectionLock cerrojo(config.Seccion_Lecturas(), true);
  return static_cast<int>(config.Vision_Nocturna) != 0;
}

}  // namespace

// Draws the lines that follow the cursor during a drag. With modo 1 waypoint i itself is moving,
// so they go to i-1 and i+1; otherwise a point is placed after i, and they go to i and i+1.
void TRuta::Pinta_Drag(IDCcoord& dc, TPointIG const& cursor, int32_t i, int32_t modo) {
  TThreadBlockElem lectura(this, BlockElem_Lectura);
  int32_t const n = lista_puntos->Numero();
  if (i < 0 || i >= n) return;
  dc.SetPen(Vision_Nocturna() ? TColoresIG::F_White() : TColoresIG::F_Black(), 1, 0);
  auto linea = [&](int32_t k) {
    // Neighbours that do not exist are skipped here, so at either end of the route a single line
    // is drawn without a special case.
    if (k < 0 || k >= n || !lista_puntos->Existe(k)) return;
    TPointIG pixel;
    if (dc.CoordToPixel(lista_puntos->Waypoint(k).posicion, pixel)) dc.Line(pixel, cursor);
  };
  if (n == 1) {
    linea(i);
    return;
  }
  linea(modo == 1 ? i - 1 : i);
  linea(i + 1);
}

void TRuta::Highlight_Waypoint(IDCcoord& dc, int32_t i) {
  TThreadBlockElem lectura(this, BlockElem_Lectura);
  int32_t const n = lista_puntos->Numero();
  if (i < 0 || i >= n || !lista_puntos->Existe(i)) return;
  TPointIG centro;
  if (!dc.CoordToPixel(lista_puntos->Waypoint(i).posicion, centro)) return;
  dc.SetPen(TColoresIG::F_LtRed(), 1, 0);
  for (float r : {3.0f, 6.0f, 9.0f}) dc.Circle(centro, r);
  // The leaving leg is redrawn only when it is straight and i is not the first waypoint.
  if (i >= 1 && i + 1 < n && Tramo(i) == nullptr && lista_puntos->Existe(i + 1)) {
    TPointIG siguiente;
    if (!dc.CoordToPixel(lista_puntos->Waypoint(i + 1).posicion, siguiente)) return;
    dc.SetPen(TColorIG(static_cast<int32_t>(color_linea)), 3, 0);
    dc.Line(centro, siguiente);
  }
}

namespace {

// Waypoints whose screen points the closed course keeps.
constexpr int32_t kMaxCircuito = 10;
// Start, two turnpoints and finish, the smallest route with a course between its ends.
constexpr int32_t kMinCircuito = 4;
// Beyond this many waypoints the legs are plain lines: arrows would crowd the view.
constexpr int32_t kMaxFlechas = 20;
// Screen units an on-road stretch needs before it is drawn.
constexpr double kMinTramoPantalla = 5.0;
// Pixels per metre above which the on-road arrows are legible; a float, as the scale is.
constexpr float kMinEscalaFlechas = 0.2f;
// View scale above which a drawn leg counts as detailed on screen.
constexpr double kMinEscalaDibujado = 0.025;
// FAI distance (metres) from which the straight legs of a triangle are hidden.
constexpr double kMaxDistanciaFaiRecta = 2.0;
constexpr int32_t kColorCircuito = 0x00AA00;
constexpr int32_t kColorFlechaFondo = 0x0E1B27;
constexpr int32_t kColorFlechaFrente = 0x24B4A1;

// Draws the polyline with the pen width and leg style value in its style record, leaving the record
// as it was.
void Dibuja_Con_Estilo(IDCcoord& dc, TPolilineaCoords& linea, int32_t modo, TColorIG const* color, int32_t ancho,
                       float valor) {
  linea.Ensure_Style();
  TEstiloPolilinea const antes = *linea.estilo;
  if (color != nullptr) linea.estilo->color_linea = *color;
  linea.estilo->ancho_minimo = ancho;
  linea.estilo->ancho = valor;
  linea.Draw(dc, modo, 0, 0, nullptr, true);
  *linea.estilo = antes;
}

}  // namespace

void TRuta::Draw_Arrow_Segment(IDCcoord& dc, TPointIG const& a, TPointIG const& b) {
  dc.Line(a, b);
  double const dx = b.x - a.x;
  double const dy = b.y - a.y;
  double const largo = std::hypot(dx, dy);
  // Two ends on the same pixel have no direction; leaving here avoids dividing by 0.
  if (largo <= 0.0) return;
  // Short arrows get a head of half size. From (0,0) to (100,0) the head is 20 long and 10 wide,
  // so its wings end at (80,5) and (80,-5).
  bool const corto = std::abs(dx) + std::abs(dy) < 20.0;
  double const cabeza = corto ? 10.0 : 20.0;
  double const mitad = (corto ? 5.0 : 10.0) / 2.0;
  double const ux = dx / largo, uy = dy / largo;
  double const bx = b.x - ux * cabeza, by = b.y - uy * cabeza;
  for (double lado : {1.0, -1.0}) {
    TPointIG ala(static_cast<int32_t>(std::lround(bx - uy * mitad * lado)),
                 static_cast<int32_t>(std::lround(by + ux * mitad * lado)));
    dc.Line(b, ala);
  }
}

void TRuta::Pinta_Elemento(IDCcoord& dc, int32_t modo, TTemps64_UTC /*tiempo*/, TParamsSubTDib* /*params*/) {
  bool const sin_on_road = on_road_ == nullptr || on_road_->Count() == 0;
  // The range is left open, since Paint cuts INT32_MAX down to the last waypoint.
  Paint(dc, (modo & 2) != 0, -1, 0, INT32_MAX, sin_on_road);
}

// Draws in passes so that later things lie on top: legs, then symbols and on-road arrows, then the
// closed course, and last the selected waypoint. With on-road data the symbols are switched off
// whatever the caller asked for.
void TRuta::Paint(IDCcoord& dc, bool resaltado, int32_t seleccionado, int32_t primero, int32_t ultimo,
                  bool simbolos) {
  TThreadBlockElem lectura(this, BlockElem_Lectura);
  int32_t const n = lista_puntos->Numero();
  if ((flags & kFlagVisible) == 0 || n == 0) return;
  primero = std::max(primero, 0);
  ultimo = std::min(ultimo, n - 1);
  TRutaOnRoad* const on_road = on_road_ != nullptr && on_road_->Count() > 0 ? on_road_.get() : nullptr;
  if (on_road != nullptr) simbolos = false;
  bool const flechas_on_road = on_road != nullptr && Draw_On_Road_Route_Arrows();
  int32_t const pluma = dc.display_scale * (ancho_linea + (resaltado ? 2 : 0));
  double const distancia_fai = tipo_fai == kFaiTriangulo ? FAI_Distance() : 0.0;
  bool const rectas_visibles = tipo_fai != kFaiTriangulo || distancia_fai < kMaxDistanciaFaiRecta;
  bool const con_flechas = n <= kMaxFlechas && on_road == nullptr;
  double const escala = dc.GetScale();
  TColorIG const color(static_cast<int32_t>(color_linea));

  auto pixel = [&](int32_t k, TPointIG& p) {
    return k >= 0 && k < n && lista_puntos->Existe(k) && dc.CoordToPixel(lista_puntos->Waypoint(k).posicion, p);
  };

  // Pass 1: the legs.
  double acumulado = 0.0;
  int32_t dibujado = -1;
  for (int32_t k = primero; k < ultimo; ++k) {
    if (on_road != nullptr) {
      TPuntRutaOnRoad const* p = on_road->Point(k);
      if (p != nullptr) acumulado += p->longitud;
      // Short on-road stretches are passed over until together they are long enough on screen. At
      // a scale of 0.01, legs of 200 m add up to 2, 4 and 6 units, so only the third is drawn and
      // the count starts again.
      if (acumulado * escala < kMinTramoPantalla) continue;
      acumulado = 0.0;
    }
    bool pintado = false;
    if (TPolilineaCoords* tramo = Tramo(k)) {
      TRectCoord extension;
      // A leg wholly outside the view is not drawn and does not count as drawn.
      if (tramo->Incre_Extremos(extension) && extension.Intersects(dc.visible_area)) {
        Dibuja_Con_Estilo(dc, *tramo, TPolilineaCoords::kModoNormal, nullptr, pluma, estilo_tramo);
        pintado = true;
      }
    } else if (rectas_visibles) {
      TPointIG a, b;
      if (pixel(k, a) && pixel(k + 1, b)) {
        dc.SetPen(color, pluma, 0);
        if (con_flechas) {
          Draw_Arrow_Segment(dc, a, b);
        } else {
          dc.Line(a, b);
        }
        pintado = true;
      }
    }
    // Holds the waypoint reached by the last leg drawn at a close enough scale, or -1. It is
    // handed to the on-road data at the end.
    if (pintado && escala > kMinEscalaDibujado) dibujado = k + 1;
  }

  // Pass 2: symbols and labels, and the on-road arrows of the legs arriving at each waypoint.
  if (simbolos || flechas_on_road) {
    for (int32_t k = primero; k <= ultimo; ++k) {
      if (!lista_puntos->Existe(k)) continue;
      TBaliza& b = lista_puntos->Waypoint(k);
      if (!dc.visible_area.Contains(b.posicion)) continue;
      if (simbolos && !(b.simbolo.IsEmpty() && b.nom.IsEmpty())) b.Paint_Waypoint(dc, true, true, 0, true);
      if (!flechas_on_road || k < 1) continue;
      // Entry k-1 belongs to the leg that arrives at waypoint k, so the first waypoint has no
      // arrow.
      TPuntRutaOnRoad* p = on_road->Point(k - 1);
      TPointIG px;
      if (p == nullptr || p->flecha == nullptr || !dc.CoordToPixel(b.posicion, px)) continue;
      // The scale is taken at the waypoint's own screen row, as it can differ over the view.
      if (dc.GetScaleAtRow(px.y) <= kMinEscalaFlechas) continue;
      TColorIG const fondo(kColorFlechaFondo);
      TColorIG const frente(kColorFlechaFrente);
      // Drawn twice: a dark line of full width, then a lighter one of half the width on top, which
      // leaves a dark border.
      Dibuja_Con_Estilo(dc, *p->flecha, TPolilineaCoords::kModoNormal, &fondo, pluma, estilo_tramo);
      Dibuja_Con_Estilo(dc, *p->flecha, p->flag != 0 ? TPolilineaCoords::kModoFlecha : TPolilineaCoords::kModoNormal,
                        &frente, pluma / 2, 0.7f * estilo_tramo);
    }
  }

  // Pass 3: the closed course between the turnpoints, and the line joining start and finish.
  if (circuito_cerrado != 0 && n >= kMinCircuito && n <= kMaxCircuito) {
    TPointIG pts[kMaxCircuito];
    bool todos = true;
    for (int32_t k = 0; k < n; ++k) todos = pixel(k, pts[k]) && todos;
    if (todos) {
      dc.SetPen(TColorIG(kColorCircuito), pluma + 2, 0);
      // The first and last waypoint are start and finish and stay outside the ring: five waypoints
      // give 1 to 2 and 2 to 3, and the arrow after the loop closes it from 3 to 1.
      for (int32_t k = 1; k + 1 <= n - 2; ++k) Draw_Arrow_Segment(dc, pts[k], pts[k + 1]);
      Draw_Arrow_Segment(dc, pts[n - 2], pts[1]);
      dc.SetPen(TColoresIG::F_LtRed(), pluma + 1, 0);
      dc.Line(pts[0], pts[n - 1]);
    }
  }

  // Painted again at the end so that no neighbour covers it, even if it lies outside the range
  // primero to ultimo.
  if (simbolos && seleccionado >= 0 && seleccionado < n && lista_puntos->Existe(seleccionado)) {
    lista_puntos->Waypoint(seleccionado).Paint_Waypoint(dc, true, true, TBaliza::kResaltadoSeleccion, true);
  }
  if (on_road != nullptr) on_road->Last_Drawn = dibujado;
}
