/*
 * Holds a document's maps, tracks, waypoint files, routes, reliefs and fleet together, and finds,
 * loads, converts and removes their elements. It also answers engine-wide fields, starts and stops
 * position sources and moves the clock of a track replay. Elements are matched by address or by
 * file name, and loaders put a new one into its collection after its reading has ended. Before
 * this code removes an element, Suelta must clear the pointers that the fleet, the selection and
 * the replay keep to it. The view operations do nothing in the base class; the Pocket class passes
 * them to its viewer.
 */
#include "engine/facade/datos_quorv_gps.h"

#include <strings.h>

#include <cstdio>
#include <string>

#include "engine/base/idioma_def_gps.h"
#include "engine/base/monitor_proc.h"
#include "engine/base/registra.h"
#include "engine/elements/baliza.h"
#include "engine/elements/balizas.h"
#include "engine/elements/cache_bmp.h"
#include "engine/elements/tipo_objeto_gps.h"
#include "engine/base/xml_document.h"
#include "engine/tracks/gpx_kml.h"
#include "engine/facade/ajustes_documento.h"
#include "engine/facade/daily_event_log.h"
#include "engine/facade/evento_gps_hwin.h"
#include "engine/facade/pocket_shell.h"
#include "engine/geo/polilinea_coords.h"
#include "engine/elements/thread_block_elem.h"
#include "engine/facade/config.h"
#include "engine/gps/nmea.h"
#include "engine/gps/nmea_sentence.h"
#include "engine/gps/rscombase.h"
#include "engine/gps/thread_comm.h"
#include "engine/geo/rect_coord.h"
#include "engine/maps/catalogue/indice_mapas.h"
#include "engine/maps/elevation/relieve.h"
#include "engine/maps/mapa.h"
#include "engine/navigation/datos_movil_moving_map.h"
#include "engine/navigation/thread_detallado.h"
#include "engine/tracks/ruta.h"
#include "engine/tracks/track_ruta_base.h"
#include "engine/tracks/track_time_query.h"
#include "engine/vectormaps/mapa_vectorial.h"
#include "engine/viewer/visor_quorv_gps_pocket.h"
#include "engine/tracks/vol_gps.h"
#include "platform/memory_status.h"
#include "platform/tick_count.h"
#include "platform/message_box.h"

namespace {

// A box asked with this flag is not shown: the caller takes the first button's answer.
constexpr uint32_t kSinCaja = 1u << 30;

// Field numbers that Retorna_Val_Campo_Global answers itself. A number without a case in its
// switch goes on to the fleet.
constexpr TEnumCampo kMemoriaLibre = 80;
constexpr TEnumCampo kBateria = 98;
// The charge state of a machine without a battery.
constexpr int32_t kSinBateria = 4;
constexpr TEnumCampo kEnlaceCarretera = 218;
constexpr TEnumCampo kNombreCortoProtocolo = 603;
constexpr TEnumCampo kNombreProtocolo = 604;
constexpr TEnumCampo kEscalaVista = 1502;
constexpr TEnumCampo kMetrosPixel = 1503;
constexpr TEnumCampo kMemoriaUsada = 2207;
constexpr TEnumCampo kCacheSimbolos = 2209;

// From this many KB the free memory reads in MB.
constexpr uint64_t kKbEnMegas = 65536;
// A rectangle this small is widened by this much on every side.
constexpr float kMargenRectPequeno = 5000.0f;
constexpr int32_t kBytesDocumento = 2288;

// The language text without its "&" marks, the first letter upper-cased when asked.
DString Nombre_Coleccion(char letra, int linea, bool mayuscula) {
  // The marks are dropped before the first letter is looked at, so "&tracks" becomes "Tracks" when
  // upper case is asked. Letters outside a to z stay as they are.
  DString const& texto = TIdiomaDefGPS::Texto(letra, linea);
  std::string s;
  for (char const* p = texto.c_str(); *p != 0; ++p) {
    if (*p != '&') s += *p;
  }
  if (mayuscula && !s.empty() && s[0] >= 'a' && s[0] <= 'z') s[0] = static_cast<char>(s[0] - 'a' + 'A');
  return DString(s.c_str());
}

// An element without a name matches nothing, so unsaved elements are not taken for a file. Case is
// ignored.
bool Mismo_Fichero(TStringNomFitx const& a, char const* b) {
  return b != nullptr && !a.IsEmpty() && strcasecmp(a.c_str(), b) == 0;
}

bool Visible(TElementoGPS const& e) { return (e.flags & TElementoGPS::kFlagVisible) != 0; }

}  // namespace

TDatos_QuorvGPS::TDatos_QuorvGPS(TElementoGPS* padre)
    : maps(padre),
      tracks(padre),
      balizas(padre),
      rutas(padre),
      relieves(padre),
      flota(padre, this),
      indice(new TIndiceMapas(padre)) {
  // The map set borrows the relief set and the catalogue, both held by this document; the
  // destructor takes the two pointers back before their targets go.
  maps.Relief_Set = &relieves;
  maps.Catalogue = indice;
}

TDatos_QuorvGPS::~TDatos_QuorvGPS() {
  // The engine-wide holder must not keep answering through the application this document was given:
  // a later document, or a loader that outlives this one, would call into an object already gone.
  TCallbackMessageBox& cajas = TCallbackMessageBox::Global();
  // The holder is cleared just when it still has this document's function and user value. If a
  // later document has put in its own pair, that one stays.
  if (funcion_message_box != nullptr && cajas.funcion == funcion_message_box &&
      cajas.usuario == usuario_message_box) {
    cajas.Set(nullptr, nullptr);
  }
  // The map set loses its pointer first, so it has no moment with a deleted catalogue.
  maps.Catalogue = nullptr;
  delete indice;
  indice = nullptr;
  // The Pocket destructor has already deleted this object and set the pointer to null; deleting
  // null does nothing.
  delete evento;
  evento = nullptr;
  // The members go in reverse order of declaration, the fleet first and the maps last, so the map set
  // must not reach the relief set, gone before it.
  maps.Relief_Set = nullptr;
}

// Replaces the event object that Start_Or_Stop_Source hands to the sources it starts. On the first
// call there is none yet, and the delete has no effect.
void TDatos_QuorvGPS::Set_Window(HWND ventana) {
  hWnd = ventana;
  delete evento;
  evento = new TEventoGPShWin(ventana);
}

// The names are built from the language texts at the time of the call, so a change of language
// shows after another call. The fleet's text is taken as it stands, without removing "&" marks.
void TDatos_QuorvGPS::Set_Collection_Names() {
  maps.nom = Nombre_Coleccion('H', 5, true);
  tracks.nom = Nombre_Coleccion('H', 42, true);
  balizas.nom = Nombre_Coleccion('H', 17, false);
  rutas.nom = Nombre_Coleccion('H', 20, false);
  relieves.nom = Nombre_Coleccion('H', 61, false);
  flota.nom = TIdiomaDefGPS::Texto('R', 53);
}

void TDatos_QuorvGPS::Set_MessageBox_Callback(TFuncMessageBox funcion, void* usuario) {
  // The pair is kept twice: here for MessageBox and for the destructor's comparison, and in the
  // engine-wide holder for the loaders, which are handed that holder and not the document.
  funcion_message_box = funcion;
  usuario_message_box = usuario;
  TCallbackMessageBox::Global().Set(funcion, usuario);
}

// ---- Virtual operations ----

int32_t TDatos_QuorvGPS::MessageBox(char const* texto, char const* titulo, uint32_t flags, int32_t extra) {
  // Returns before the logging below, so a suppressed box leaves no line in either log.
  if ((flags & kSinCaja) != 0) return 1;
  // Null texts become empty ones first, because appending a null pointer to a std::string is
  // undefined.
  if (texto == nullptr) texto = "";
  if (titulo == nullptr) titulo = "";
  std::string linea = "MessageBox ";
  linea += texto;
  linea += "\n";
  RegistraComun(linea.c_str(), true);
  TDailyEventLog::Global()->Message(texto);
  // Every page is the application's on this system, whichever window owns the engine's dialogs.
  if (funcion_message_box != nullptr) return funcion_message_box(usuario_message_box, texto, titulo, flags, extra);
  // Reached when the application has set no function; the platform's box has no place for extra,
  // which is dropped.
  return plat::MessageBoxW(texto, titulo, flags);
}

// A document without a viewer has nothing to redraw, and its scales are a neutral 1.0. The Pocket
// class overrides these five operations.
void TDatos_QuorvGPS::Update_View(int32_t /*a*/, int32_t /*b*/) {}
void TDatos_QuorvGPS::Invalidate() {}
void TDatos_QuorvGPS::Invalidate2() {}
double TDatos_QuorvGPS::Get_View_Scale() { return 1.0; }
double TDatos_QuorvGPS::GetEscalaMPix() { return 1.0; }

// Looks through the contents of the collections, then the reliefs, the fleet, the maps and the
// catalogue, and at the end compares with five of the collections themselves. A null pointer
// counts as not loaded.
bool TDatos_QuorvGPS::Is_Loaded(TElementoGPS const* e) {
  if (e == nullptr) return false;
  if (tracks.Busca_Elemento_GPS(*e) || balizas.Busca_Elemento_GPS(*e) || pois.Busca_Elemento_GPS(*e) ||
      rutas.Busca_Elemento_GPS(*e)) {
    return true;
  }
  for (int32_t i = 0; i < relieves.Count(); ++i) {
    if (!relieves.Is_Valid_Index(i)) continue;
    TRelieve* r = relieves.Get(i);
    // A relief's grid counts as loaded too. It is compared by bare address, without relying on how
    // its type relates to TElementoGPS.
    if (r != nullptr && (static_cast<TElementoGPS const*>(r) == e ||
                         (r->Grid != nullptr && static_cast<void const*>(r->Grid) == static_cast<void const*>(e)))) {
      return true;
    }
  }
  for (TMovilCompartido const& movil : flota.Mobiles()) {
    TDatosMovilMovingMap const& m = *movil;
    // The element a moving object has in casa belongs to no collection searched above, so it is
    // compared here.
    bool const casa = m.casa != nullptr && static_cast<TElementoGPS const*>(m.casa) == e;
    if (static_cast<TElementoGPS const*>(&m) == e || casa) return true;
  }
  // A place gone to through the history is headed for as the fleet's own waypoint.
  if (e == flota.Last_Historic_Waypoint()) return true;
  if (maps.Busca_Elemento_GPS(*e) || indice->Busca_Elemento_GPS(*e)) return true;
  return e == &maps || e == &balizas || e == &relieves || e == &rutas || e == &tracks;
}

// ---- Factory ----

TElementoGPS* TDatos_QuorvGPS::CreaElementoGPS(int32_t tipo, TElementoGPS* padre) {
  // The new object belongs to the caller and is in no collection yet, even though it knows its
  // parent. Types without a case, maps among them, give null.
  switch (tipo) {
    case TipoObj_Track:
      return new TVolGPS(padre);
    case TipoObj_Ruta:
      return new TRuta(padre);
    case TipoObj_Baliza:
      return new TBaliza(padre);
    case TipoObj_Balizas:
      return new TBalizas(padre, 0);
    case TipoObj_Relieve:
      return new TRelieve(padre);
    case TipoObj_Polilinea:
      return new TPolilineaCoords(padre);
    default:
      return nullptr;
  }
}

// ---- Lookups ----

TVolGPS* TDatos_QuorvGPS::Find_Track(TElementoGPS const* e) {
  if (e == nullptr) return nullptr;
  // The children's indices start at Base(), which need not be 0, so the loops over hijos run from
  // Base() to Base() + Count().
  for (int32_t i = tracks.hijos.Base(); i < tracks.hijos.Base() + tracks.Count(); ++i) {
    TVolGPS* t = tracks.Track(i);
    if (t != nullptr && static_cast<TElementoGPS const*>(t) == e) return t;
  }
  TDatosMovilMovingMap* m = nullptr;
  for (TMovilCompartido const& movil : flota.Mobiles()) {
    if (static_cast<TElementoGPS const*>(movil.get()) == e) m = movil.get();
  }
  // A moving object stands for the track it holds, which may be null; the answer is then null as
  // well.
  return m != nullptr ? m->track : nullptr;
}

TRuta* TDatos_QuorvGPS::Find_Route(TElementoGPS const* e) {
  if (e == nullptr) return nullptr;
  for (int32_t i = rutas.hijos.Base(); i < rutas.hijos.Base() + rutas.Count(); ++i) {
    TRuta* r = rutas.Route(i);
    if (r != nullptr && static_cast<TElementoGPS const*>(r) == e) return r;
  }
  return nullptr;
}

TElementoGPS* TDatos_QuorvGPS::Find_Track_Or_Route(TElementoGPS const* e) {
  // Tracks go first, so a moving object is answered with its track; a route is looked for when
  // that gives nothing.
  if (TVolGPS* t = Find_Track(e)) return t;
  return Find_Route(e);
}

// The reverse of Find_Track: accepts either the moving object or the track it holds, and gives the
// moving object for both.
TDatosMovilMovingMap* TDatos_QuorvGPS::Find_Mobile(TElementoGPS const* e) {
  if (e == nullptr) return nullptr;
  for (TMovilCompartido const& movil : flota.Mobiles()) {
    TDatosMovilMovingMap& m = *movil;
    if (static_cast<TElementoGPS const*>(&m) == e) return &m;
    if (m.track != nullptr && static_cast<TElementoGPS const*>(m.track) == e) return &m;
  }
  return nullptr;
}

TBalizas* TDatos_QuorvGPS::Find_Waypoint_File(TElementoGPS const* e) {
  if (e == nullptr) return nullptr;
  int32_t const i = balizas.hijos.Find(e);
  // The static cast relies on the children of balizas being TBalizas; Add_Element checks the class
  // with dynamic_cast before it inserts one.
  return i >= 0 ? static_cast<TBalizas*>(&balizas.hijos[i]) : nullptr;
}

TMapa* TDatos_QuorvGPS::Find_Map(TElementoGPS const* e) {
  if (e == nullptr) return nullptr;
  VectorP<TMapa> const& cargados = maps.Loaded_Maps;
  for (int32_t i = cargados.Base(); i < cargados.Base() + cargados.Count(); ++i) {
    // The first pass compares the maps themselves, so a loaded map is answered as itself even if
    // an earlier map would find it among its contents.
    if (cargados.Exists(i) && static_cast<TElementoGPS const*>(&cargados[i]) == e) return &maps.Loaded_Maps[i];
  }
  for (int32_t i = cargados.Base(); i < cargados.Base() + cargados.Count(); ++i) {
    // The second pass takes an element that lies inside a map and gives the map that contains it.
    if (cargados.Exists(i) && cargados[i].Busca_Elemento_GPS(*e)) return &maps.Loaded_Maps[i];
  }
  return nullptr;
}

TBaliza* TDatos_QuorvGPS::Find_Held_Waypoint(TBaliza const* b) {
  if (b == nullptr) return nullptr;
  TElementoGPS const& e = *b;
  for (int32_t i = balizas.hijos.Base(); i < balizas.hijos.Base() + balizas.Count(); ++i) {
    // The answer is the pointer that came in, without its const, once something is found to hold
    // it. A child that is the element itself is passed over: being in the collection is not the
    // same as being held by a waypoint file.
    if (balizas.hijos.Exists(i) && &balizas.hijos[i] != &e && balizas.hijos[i].Busca_Elemento_GPS(e))
      return const_cast<TBaliza*>(b);
  }
  for (int32_t i = rutas.hijos.Base(); i < rutas.hijos.Base() + rutas.Count(); ++i) {
    if (rutas.hijos.Exists(i) && rutas.hijos[i].Busca_Elemento_GPS(e)) return const_cast<TBaliza*>(b);
  }
  for (int32_t i = tracks.hijos.Base(); i < tracks.hijos.Base() + tracks.Count(); ++i) {
    if (tracks.hijos.Exists(i) && tracks.hijos[i].Busca_Elemento_GPS(e)) return const_cast<TBaliza*>(b);
  }
  return nullptr;
}

TRelieve* TDatos_QuorvGPS::Find_DEM(TElementoGPS const* e) {
  if (e == nullptr) return nullptr;
  for (int32_t i = 0; i < relieves.Count(); ++i) {
    TRelieve* r = relieves.Get(i);
    if (r != nullptr && static_cast<TElementoGPS const*>(r) == e) return r;
  }
  return nullptr;
}

int32_t TDatos_QuorvGPS::Find_DEM_Index_At(TPuntoCoord const& punto, int32_t& indice_relieve, bool incluye_ocultos) {
  indice_relieve = relieves.Find_Relief_At(punto, incluye_ocultos);
  return indice_relieve;
}

// Searches what is already loaded and opens nothing. Maps come first, then tracks, waypoint files
// and routes, so a name present in two of them gives the earlier kind.
TElementoGPS* TDatos_QuorvGPS::Find_Element_By_File(char const* nombre) {
  if (nombre == nullptr || nombre[0] == 0) return nullptr;
  for (int32_t i = maps.Loaded_Maps.Base(); i < maps.Loaded_Maps.Base() + maps.Loaded_Maps.Count(); ++i) {
    if (maps.Loaded_Maps.Exists(i) && Mismo_Fichero(maps.Loaded_Maps[i].nom, nombre)) return &maps.Loaded_Maps[i];
  }
  for (TVecElementos* c : {static_cast<TVecElementos*>(&tracks), static_cast<TVecElementos*>(&balizas),
                           static_cast<TVecElementos*>(&rutas)}) {
    int32_t const i = c->Find_By_Name(nombre);
    if (i >= 0) return c->Get_Child(i);
  }
  return nullptr;
}

bool TDatos_QuorvGPS::Nothing_Loaded() {
  if (!maps.Is_Empty() || tracks.Count() > 0 || rutas.Count() > 0 || relieves.Has_Reliefs() || flota.Is_Active())
    return false;
  for (int32_t i = balizas.hijos.Base(); i < balizas.hijos.Base() + balizas.Count(); ++i) {
    if (!balizas.hijos.Exists(i)) continue;
    auto const& b = static_cast<TBalizas const&>(balizas.hijos[i]);
    // A waypoint file with neither waypoints nor a name does not count, since Get_User_Waypoints
    // creates such a file just by being called.
    if (b.Numero() > 0 || !b.nom.IsEmpty()) return false;
  }
  return true;
}

bool TDatos_QuorvGPS::Has_Maps_Or_DEMs() { return relieves.Has_Reliefs() || maps.Has_Maps(); }

// The list receives pointers to elements that stay in the document, so it has to be a list that
// does not own its entries.
void TDatos_QuorvGPS::Get_Modified_Elements(VectorP<TElementoGPS>& lista) {
  for (TVecElementos* c : {static_cast<TVecElementos*>(&balizas), static_cast<TVecElementos*>(&tracks),
                           static_cast<TVecElementos*>(&rutas)}) {
    for (int32_t i = c->hijos.Base(); i < c->hijos.Base() + c->Count(); ++i) {
      if (!c->hijos.Exists(i) || !c->hijos[i].Modificado()) continue;
      // A track being recorded saves itself as it goes.
      if (c == &tracks && tracks.Track(i)->grabando) continue;
      lista.Insert(&c->hijos[i]);
    }
  }
  for (int32_t i = maps.Loaded_Maps.Base(); i < maps.Loaded_Maps.Base() + maps.Loaded_Maps.Count(); ++i) {
    if (maps.Loaded_Maps.Exists(i) && maps.Loaded_Maps[i].Modificado()) lista.Insert(&maps.Loaded_Maps[i]);
  }
}

TBalizas& TDatos_QuorvGPS::Get_User_Waypoints() {
  // An empty collection gets a new file here, which is what lets the method return a reference
  // instead of a pointer that may be null.
  if (balizas.Count() == 0) balizas.Insert_Child(new TBalizas(&balizas, 0), -1);
  TBalizas* primera = nullptr;
  for (int32_t i = balizas.hijos.Base(); i < balizas.hijos.Base() + balizas.Count(); ++i) {
    if (!balizas.hijos.Exists(i)) continue;
    auto& b = static_cast<TBalizas&>(balizas.hijos[i]);
    // The first visible file wins: with A hidden and B visible the answer is B. If both are
    // hidden, it is A, remembered in primera.
    if (Visible(b)) return b;
    if (primera == nullptr) primera = &b;
  }
  return *primera;
}

// ---- Adding and loading ----

bool TDatos_QuorvGPS::Add_Element(TElementoGPS* e) {
  // On false nothing was stored and the element remains the caller's; on true it has become a
  // child of its collection.
  if (e == nullptr) return false;
  switch (e->Tipo_Obj()) {
    case TipoObj_Track:
      // The type number is confirmed against the real class before insertion, because later code
      // casts the children without a check.
      if (dynamic_cast<TVolGPS*>(e) == nullptr) return false;
      tracks.Add_Child(e, -1);
      return true;
    case TipoObj_Ruta:
      if (dynamic_cast<TRuta*>(e) == nullptr) return false;
      e->padre = &rutas;
      rutas.Insert_Child(e, -1);
      return true;
    case TipoObj_Balizas: {
      if (dynamic_cast<TBalizas*>(e) == nullptr) return false;
      // A lone waypoint file that is empty and unchanged is just the placeholder, so the new file
      // takes its place. With a waypoint in it or a pending change it stays beside the new one.
      if (balizas.Count() == 1) {
        TBalizas& usuario = Get_User_Waypoints();
        if (usuario.Numero() == 0 && !usuario.Modificado()) {
          // The pointers to the file are cleared while it still exists; Vacia then empties the
          // collection.
          Suelta(&usuario);
          balizas.Vacia();
        }
      }
      if (e->nom.IsEmpty()) e->Set_Default_New_Name();
      e->padre = &balizas;
      balizas.Insert_Child(e, -1);
      return true;
    }
    default:
      return false;
  }
}

bool TDatos_QuorvGPS::Add_Waypoint_File(TBalizas* fichero) {
  // The refusals, for a null pointer or for a name already in the collection, return false without
  // inserting the file, which then stays the caller's. A file without a name is not compared.
  if (fichero == nullptr) return false;
  // Checked before anything is dropped, so that a refused file changes nothing.
  if (!fichero->nom.IsEmpty() && balizas.Find_By_Name(fichero->nom.c_str()) >= 0) return false;
  if (!ajustes_documento::Multiples_WaypointFiles()) {
    // A file with unsaved changes stays beside the new one: its waypoints are not lost.
    for (int32_t i = balizas.hijos.Base() + balizas.Count() - 1; i >= balizas.hijos.Base(); --i) {
      if (!balizas.hijos.Exists(i) || balizas.hijos[i].Modificado()) continue;
      Suelta(&balizas.hijos[i]);
      // The loop runs from the last file to the first, so a deletion does not shift the indices
      // still to be visited.
      balizas.hijos.Delete_At(i);
    }
  }
  if (balizas.Count() > 0 && balizas.hijos.Exists(balizas.hijos.Base())) {
    auto& primera = static_cast<TBalizas&>(balizas.hijos[balizas.hijos.Base()]);
    // An empty first file gives way in both modes. The address test keeps the file being added
    // from being deleted if it is already the first one.
    if (primera.Numero() == 0 && &primera != fichero) {
      Suelta(&primera);
      balizas.hijos.Delete_At(balizas.hijos.Base());
    }
  }
  fichero->padre = &balizas;
  balizas.Insert_Child(fichero, -1);
  return true;
}

TRuta* TDatos_QuorvGPS::Lee_Ruta_Intercambio(TStringNomFitx const& fichero) {
  TXMLDocument documento;
  // The list does not own its elements, which lets the chosen route outlive it; whatever else was
  // read has to be deleted by hand below.
  VectorP<TElementoGPS> elementos(4, 4, false);
  DString error;
  bool const leido = Read_XML_Elements(documento, fichero, elementos, error, nullptr);
  TRuta* ruta = nullptr;
  for (int32_t i = elementos.Base(); i < elementos.Base() + elementos.Count(); ++i) {
    if (!elementos.Exists(i)) continue;
    TElementoGPS* e = &elementos[i];
    // The first route is kept, and only from a complete reading: after a failure the elements
    // already read, routes included, are deleted too.
    if (leido && ruta == nullptr && e->tipo_obj == TipoObj_Ruta) {
      ruta = static_cast<TRuta*>(e);
    } else {
      delete e;
    }
  }
  if (ruta == nullptr) {
    // The reader's own message has priority. The "No route in" text covers a file that was read
    // well but holds no route, or a failure without a message.
    if (error.IsEmpty()) {
      error = "No route in ";
      error += fichero;
    }
    Show_Message_Box(TCallbackMessageBox::Global(), error.c_str(), nullptr, TCallbackMessageBox::kFlagsError);
    return nullptr;
  }
  // The route keeps the exchange file's name but has no file of its own: a save asks for one, so
  // the exchange file is never written over in the route's own format.
  ruta->padre = &rutas;
  ruta->nom = fichero;
  ruta->flags |= TElementoGPS::kFlagVacio;
  return ruta;
}

TRuta* TDatos_QuorvGPS::Find_Or_Load_Route(char const* nombre) {
  if (nombre == nullptr || nombre[0] == 0) return nullptr;
  int32_t const i = rutas.Find_By_Name(nombre);
  // A route already loaded under that name is returned as it is, so asking twice gives the same
  // object and does not read the file again.
  if (i >= 0) return rutas.Route(i);
  TStringNomFitx const fichero(nombre);
  TRuta* r = nullptr;
  // The extension decides the reader: an exchange file may hold several kinds of element and goes
  // through Lee_Ruta_Intercambio, which has already shown its message when it gives null.
  if (Element_Type_From_Extension(fichero) == TipoObj_Intercambio) {
    r = Lee_Ruta_Intercambio(fichero);
    if (r == nullptr) return nullptr;
  } else {
    r = new TRuta(&rutas);
    if (!Load_Element(TCallbackMessageBox::Global(), *r, fichero, 0, false, nullptr)) {
      delete r;
      return nullptr;
    }
  }
  // Inserted after a successful reading, so a route that failed to load is not seen in the
  // collection.
  rutas.Insert_Child(r, -1);
  Update_View(0, 0);
  return r;
}

TVolGPS* TDatos_QuorvGPS::Get_Recording_Track(char const* nombre) {
  if (nombre == nullptr) return nullptr;
  int32_t const i = tracks.Find_By_Name(nombre);
  // A loaded track of that name goes on being recorded, without a second object for the same file.
  if (i >= 0) return tracks.Track(i);
  auto* t = new TVolGPS(&tracks);
  t->nom = nombre;
  // With no file of that name the track starts empty; with one, its points are read first and the
  // recording continues after them.
  if (t->nom.Verifica_Existencia_Archivo_1()) {
    DString error;
    // A file that does not read leaves an empty track that records on.
    t->LeeEx(t->nom, error, nullptr, false, nullptr);
    // The name is set again after the reading, so that the track goes on under the name that was
    // asked for.
    t->nom = nombre;
  }
  // After the reading, which starts from a track's own line widths.
  t->ancho_metros = ajustes_documento::Espesor_m_Track_MovingMap();
  t->ancho = ajustes_documento::Espesor_Track_MovingMap();
  tracks.Add_Child(t, -1);
  return t;
}

namespace {

// What the slow process reads: everything it needs is here before it starts, so its body touches no
// setting and no part of the document.
struct LecturaRelieve {
  // Load_DEM keeps the structure on its own stack and remains responsible for the relief; the
  // reading just borrows it.
  TRelieve* relieve;
  TStringNomFitx nombre;
  std::string opciones;
};

// The form of function that Ejecuta_Proceso_Lento takes: datos must point to a LecturaRelieve, and
// a false result is reported by Load_DEM, with the text left in error.
bool Lee_Relieve(void* datos, DString& error, TMonitorProc* monitor) {
  auto* l = static_cast<LecturaRelieve*>(datos);
  return l->relieve->LeeEx(l->nombre, error, monitor, false, l->opciones.c_str());
}

}  // namespace

TRelieve* TDatos_QuorvGPS::Load_DEM(char const* nombre, int32_t /*tipo*/, bool simple, char const* opciones,
                                    bool sin_thread) {
  if (nombre == nullptr || nombre[0] == 0) return nullptr;
  for (int32_t i = 0; i < relieves.Count(); ++i) {
    TRelieve* r = relieves.Get(i);
    // A relief already loaded from this file is returned, whatever options this call brings.
    if (r != nullptr && Mismo_Fichero(r->nom, nombre)) return r;
  }
  std::string const texto_opciones = opciones != nullptr ? opciones : "";
  // One objection is enough to keep the reading off a separate thread: an active fleet,
  // "/nothread" among the options, or sin_thread. The options "/nothread" with an idle fleet
  // therefore give false.
  bool const en_thread = !flota.Is_Active() && texto_opciones.find("/nothread") == std::string::npos && !sin_thread;
  auto* r = new TRelieve(&relieves);
  bool leido = false;
  if (simple) {
    // The short way leaves the whole reading to Load_Element; the other branch runs the slow
    // process itself and shows its own error box.
    leido = Load_Element(TCallbackMessageBox::Global(), *r, TStringNomFitx(nombre), 0, en_thread,
                         texto_opciones.c_str());
  } else {
    LecturaRelieve lectura{r, TStringNomFitx(nombre), texto_opciones};
    DString error;
    leido = Ejecuta_Proceso_Lento(&Lee_Relieve, &lectura, error, nullptr, nombre, en_thread, nullptr, false, false,
                                  nullptr);
    if (!leido) {
      // A failure without a text still shows something: the file's name.
      if (error.IsEmpty()) error = nombre;
      Show_Message_Box(TCallbackMessageBox::Global(), error.c_str(), nullptr, 0x10);
    }
  }
  bool anyadido = false;
  if (leido) {
    // The reader threads' altitude queries read the reliefs under the change lock's shared side; the
    // paint lock comes first, as for every change of the maps.
    TCriticalSectionLock pintado(maps.Paint_Lock(), true);
    // The file was read before the two locks were taken, so painting does not wait for the disk.
    // Both locks end with this block, before Update_View is called.
    TCjtoCharts::TBloqueoCambio cambio(maps);
    // Add can refuse the relief; it then still belongs to this method and is deleted below, like
    // one that could not be read.
    anyadido = relieves.Add(r);
    if (anyadido) maps.Refresh_Draw_List();
  }
  if (!anyadido) {
    delete r;
    return nullptr;
  }
  Update_View(0, 0);
  return r;
}

TElementoGPS* TDatos_QuorvGPS::Open_Other_File(char const* /*nombre*/) { return nullptr; }

// ---- Whole-document passes ----

void TDatos_QuorvGPS::Cambia_Datums_Todo(int32_t desde, int32_t hacia) {
  // The elements, the map set, the reliefs and the catalogue are converted in one pass. Leaving
  // one of them out would mix coordinates of two datums in the same document.
  for (TVecElementos* c : {static_cast<TVecElementos*>(&balizas), static_cast<TVecElementos*>(&tracks),
                           static_cast<TVecElementos*>(&rutas)}) {
    for (int32_t i = c->hijos.Base(); i < c->hijos.Base() + c->Count(); ++i) {
      if (c->hijos.Exists(i)) c->hijos[i].Cambia_Datums_Todo(desde, hacia);
    }
  }
  maps.Cambia_Datums_Todo(desde, hacia);
  relieves.Cambia_Datums_Todo(desde, hacia);
  indice->Cambia_Datums_Todo(desde, hacia);
}

bool TDatos_QuorvGPS::Incre_Extremos(TRectCoord& rect, bool solo_configurados) {
  auto pasada = [&](bool todos) {
    if (todos || ajustes_documento::Centrar_Tracks()) {
      for (int32_t i = tracks.hijos.Base(); i < tracks.hijos.Base() + tracks.Count(); ++i) {
        // A hidden track does not widen the rectangle, and the same test applies to waypoint files
        // and routes below.
        if (tracks.hijos.Exists(i) && Visible(tracks.hijos[i])) tracks.hijos[i].Incre_Extremos(rect);
      }
    }
    if (todos || ajustes_documento::Centrar_Waypoints()) {
      for (TVecElementos* c : {static_cast<TVecElementos*>(&balizas), static_cast<TVecElementos*>(&rutas)}) {
        for (int32_t i = c->hijos.Base(); i < c->hijos.Base() + c->Count(); ++i) {
          if (c->hijos.Exists(i) && Visible(c->hijos[i])) c->hijos[i].Incre_Extremos(rect);
        }
      }
    }
    if (todos || ajustes_documento::Centrar_Mapas()) maps.Incre_Extremos(rect);
    if (todos || ajustes_documento::Centrar_Relieves()) relieves.Incre_Extremos(rect);
    flota.Incre_Extremos(rect);
  };
  pasada(!solo_configurados);
  // If the configured kinds leave no valid rectangle, for example when just tracks are configured
  // and none is loaded, a second pass takes everything. The rectangle is extended and not reset,
  // so what the caller put in it counts too.
  if (solo_configurados && !rect.Is_Valid()) pasada(true);
  if (!solo_configurados && !rect.Is_Valid()) relieves.Incre_Extremos(rect);
  // A single waypoint gives a rectangle with almost no extent, which is no use as a view; widening
  // it leaves some ground around the point.
  if (rect.Is_Small()) rect.Inflate(kMargenRectPequeno);
  return rect.Is_Valid();
}

void TDatos_QuorvGPS::Remove_Vanished_Files() {
  for (TVecElementos* c : {static_cast<TVecElementos*>(&balizas), static_cast<TVecElementos*>(&tracks),
                           static_cast<TVecElementos*>(&rutas)}) {
    // Goes backwards, since Delete_At would otherwise move the next element into an index already
    // visited.
    for (int32_t i = c->hijos.Base() + c->Count() - 1; i >= c->hijos.Base(); --i) {
      if (!c->hijos.Exists(i)) continue;
      TElementoGPS& e = c->hijos[i];
      // An element without a name has no file that could have vanished, so it is kept.
      if (e.nom.IsEmpty() || e.nom.Verifica_Existencia_Archivo()) continue;
      Suelta(&e);
      c->hijos.Delete_At(i);
    }
  }
  for (int32_t i = maps.Loaded_Maps.Base() + maps.Loaded_Maps.Count() - 1; i >= maps.Loaded_Maps.Base(); --i) {
    if (!maps.Loaded_Maps.Exists(i)) continue;
    TMapa& m = maps.Loaded_Maps[i];
    if (m.nom.IsEmpty() || m.nom.Verifica_Existencia_Archivo()) continue;
    // The moving objects let go before the map set's change lock is taken.
    Suelta(&m);
    // Loaded maps are removed through the map set and not straight from its vector, because the
    // set has its own change lock to take.
    maps.Remove_Map(&m);
  }
}

void TDatos_QuorvGPS::Rescan_File_Managers() {
  tracks.manager.Rescan();
  balizas.manager.Rescan();
  rutas.manager.Rescan();
}

int32_t TDatos_QuorvGPS::Memory_Use() {
  int64_t total = maps.Total_Memory_Use() + TCacheBMP::Global().Memory_Size() + indice->Memory_Use() +
                  rutas.Memory_Size() + balizas.Memory_Size() + pois.Memory_Size() + kBytesDocumento;
  // The answer has 32 bits, so a larger sum is capped: 3000000000 bytes are reported as
  // 2147483647.
  return total > INT32_MAX ? INT32_MAX : static_cast<int32_t>(total);
}

// Fills valor with a number and its text. True also covers a known field without a value at the
// moment, which then shows "--".
bool TDatos_QuorvGPS::Retorna_Val_Campo_Global(TEnumCampo campo, TValCampo& valor) {
  char texto[64];
  switch (campo) {
    case kMemoriaLibre:
    case kMemoriaUsada: {
      plat::MemoryStatus estado;
      plat::GlobalMemoryStatus(estado);
      // Bytes become KB by the shift of 10 bits.
      uint64_t const kb = (campo == kMemoriaLibre ? estado.avail_virtual : estado.process_used) >> 10;
      // The number stays in KB on both branches and just the text changes unit: 131072 KB free
      // reads "128 Mb", while 65535 reads "65535 Kb". Used memory is shown in KB whatever its
      // size.
      if (campo == kMemoriaLibre && kb >= kKbEnMegas) {
        valor.SetDouble(static_cast<double>(kb));
        std::snprintf(texto, sizeof texto, "%llu Mb", static_cast<unsigned long long>(kb >> 10));
      } else {
        valor.SetDouble(static_cast<double>(kb));
        std::snprintf(texto, sizeof texto, "%llu Kb", static_cast<unsigned long long>(kb));
      }
      valor.texto = texto;
      return true;
    }
    case kBateria: {
      bool ac = false;
      int32_t porcentaje = 0;
      int32_t estado = 0;
      // A machine without a battery has no charge to show.
      if (!Battery_Status(ac, porcentaje, estado) || estado == kSinBateria) {
        valor.numero = 0;
        valor.texto = "--";
        return true;
      }
      valor.SetDouble(porcentaje);
      // On mains power the text has a prefix: 80 percent reads "AC 80%", and "80%" when running on
      // the battery.
      std::snprintf(texto, sizeof texto, "%s%d%%", ac ? "AC " : "", static_cast<int>(porcentaje));
      valor.texto = texto;
      return true;
    }
    case kEnlaceCarretera: {
      // The "no link" answer is written first, so the early returns below can leave at once: no
      // moving object, no position, maps being changed, or no road nearby.
      valor.numero = -1.0;
      valor.texto = "--";
      TDatosMovilMovingMap* movil = flota.Get_Current_Mobile();
      if (movil == nullptr) return true;
      TPuntoCoord p;
      movil->Current_Position(p, 0, true, false);
      if (!p.Rellenado()) return true;
      // The moving objects' published settings: a reader thread reads no setting itself.
      p.Change_Datum(-1, TDatosMovilMovingMap::Settings()->DatumDisplay);
      // A reader thread holds its moving object's lock here: it never waits for a change of the maps.
      TCjtoCharts::TBloqueoCompartidoIntento bloqueo(maps);
      // While the maps are being changed the field shows "--" for this query, and a later query
      // can get the link.
      if (!bloqueo.Tomado()) return true;
      TMapa* mapa = maps.Find_Map_At(p, 1.0f, 0);
      int32_t enlace = 0;
      if (mapa == nullptr || mapa->Vector_Map == nullptr || !mapa->Vector_Map->Find_Road_Link(p, enlace)) return true;
      valor.SetDouble(enlace);
      std::snprintf(texto, sizeof texto, "%d", static_cast<int>(enlace));
      valor.texto = texto;
      return true;
    }
    case kNombreCortoProtocolo:
    case kNombreProtocolo: {
      DString nombre;
      if (campo == kNombreProtocolo) TCommGPS::Global().Get_Protocol_Name(nombre);
      else TCommGPS::Global().Get_Protocol_Short_Name(nombre);
      valor.SetString(nombre.c_str());
      return true;
    }
    // These three fields are answered by the map set; without these cases they would go to the
    // fleet.
    case 824:
    case 838:
    case 853:
      return maps.Retorna_Val_Campo_Global(campo, valor, true, true);
    case kEscalaVista: {
      double const escala = Get_View_Scale();
      valor.SetDouble(escala);
      // The scale is shown as a percentage: 1.5 reads "150%", and the base document's 1.0 reads
      // "100%".
      std::snprintf(texto, sizeof texto, "%.0f%%", escala * 100.0);
      valor.texto = texto;
      return true;
    }
    case kMetrosPixel: {
      double const m = GetEscalaMPix();
      valor.SetDouble(m);
      std::snprintf(texto, sizeof texto, "%g", m);
      valor.texto = texto;
      return true;
    }
    case kCacheSimbolos: {
      int32_t const kb = TCacheBMP::Global().Memory_Size() / 1024;
      valor.SetDouble(kb);
      std::snprintf(texto, sizeof texto, "%d Kb", static_cast<int>(kb));
      valor.texto = texto;
      return true;
    }
    default:
      return flota.Retorna_Val_Campo_Global(campo, valor, true, true);
  }
}

// ---- Track replay ----

TDatosMovilMovingMap* TDatos_QuorvGPS::Start_Replay(bool todos) {
  if (!todos) return track_replay != nullptr ? flota.Replay_Track(track_replay) : nullptr;
  TDatosMovilMovingMap* reproducido = nullptr;
  for (int32_t i = tracks.hijos.Base(); i < tracks.hijos.Base() + tracks.hijos.Count(); ++i) {
    if (!tracks.hijos.Exists(i)) continue;
    auto* track = dynamic_cast<TVolGPS*>(&tracks.hijos[i]);
    if (track == nullptr) continue;
    // The second argument marks the chosen track among those started. The method returns that
    // track's moving object, so the result is null when track_replay is not in the collection,
    // even though the others were started.
    TDatosMovilMovingMap* movil = flota.Add_Replay_Mobile(track, track == track_replay);
    if (track == track_replay) reproducido = movil;
  }
  return reproducido;
}

float TDatos_QuorvGPS::Replay_Rate() {
  // A pause outranks rewind and fast forward.
  if (replay_pausa != 0) return 0.0f;
  float tasa = ajustes_documento::Velocidad() / divisor_tiempo_replay;
  // Rewind and fast forward share the factor 20, and rewind then changes the sign: a speed of 2
  // with a divisor of 1 gives 2 normally, 40 forward and -40 on rewind.
  if (replay_rebobina != 0 || replay_avance_rapido != 0) tasa *= 20.0f;
  return replay_rebobina != 0 ? -tasa : tasa;
}

TTempsUTC TDatos_QuorvGPS::Replay_Clock() { return reloj_replay; }

bool TDatos_QuorvGPS::Replay_Step(TDatosMovilMovingMap* movil, uint32_t ms, bool& cambiado, TDatosGPSActual& fix,
                                  bool& listo) {
  // The result tells whether the replay goes on, and listo whether fix is ready to be used
  // directly. cambiado is set to true in places but not cleared here, so the caller has to
  // initialise it.
  listo = false;
  if (replay_pausa != 0) return false;
  // Milliseconds times the rate, in seconds: 500 ms at a rate of 20 move the clock 10 s, and a
  // rewind moves it back.
  reloj_replay += static_cast<double>(ms) * Replay_Rate() * 0.001;
  TElementoGPS* reproducido = movil != nullptr ? movil->Get_Played_Track() : nullptr;
  auto* linea = dynamic_cast<TTrackRutaBase*>(reproducido);
  // Without a moving object, or if what it plays is neither a track nor a route, the replay ends:
  // the pause is lifted and the fleet's selection reset.
  if (linea == nullptr) {
    replay_pausa = 0;
    flota.Reset_Selection();
    return false;
  }
  // The line stays locked for reading until the method returns, so the position and the end time
  // below are taken from the same state of it.
  TThreadBlockElem bloqueo(reproducido, BlockElem_Lectura);
  TTrackTimeQuery consulta;
  consulta.peticion = TTrackTimeQuery::kPosicion | TTrackTimeQuery::kAltitud | TTrackTimeQuery::kVelocidad |
                      TTrackTimeQuery::kRumbo | TTrackTimeQuery::kRumboGirado;
  // When the line has no position for this time, fix is left untouched and listo stays false, but
  // the end of the line is still checked below.
  if (linea->Position_At_Time(reloj_replay.To_Temps64(), consulta)) {
    fix.Position = consulta.posicion;
    fix.Position.altitud = consulta.altitud;
    fix.Position_Valid = true;
    fix.Time = reloj_replay;
    fix.Speed = consulta.velocidad;
    fix.Course = consulta.rumbo;
    fix.Status = 2;
    if (TConfig::Global().Puertos.Get_Port(0).Port_Id == kPuertoVirtual) {
      // The virtual port's reader takes the fix as a receiver would send it: stamped now.
      fix.Time.Set_Ahora();
      // Adds a fraction of a second from the tick counter: a count of 12345 adds 0.345 s.
      fix.Time.seconds += static_cast<double>(plat::TickCount() % 1000) / 1000.0;
      TNmeaSentence gga("GGA");
      Write_GGA(gga, "GGA", fix, -1);
      DString texto;
      gga.Compose(texto);
      // The fix travels as a GGA sentence through the virtual port, so listo is left false;
      // otherwise the same position could be taken twice, here and from the port's reader.
      Set_Virtual_Port_Input(texto.c_str());
    } else {
      listo = true;
      cambiado = true;
    }
  }
  // The end is not judged while the route being detailed may still change the line's times.
  bool const detallando = Detailing_Busy();
  // The clock is shared by the tracks replayed together, so just the chosen track or the simulated
  // route may decide that the end has come; a shorter companion does not restart it.
  bool const propio = reproducido == track_replay || (ruta_simulada != nullptr && reproducido == ruta_simulada);
  if (propio && !detallando && reloj_replay.Unix_Seconds() > linea->End_Time().Unix_Seconds()) {
    if (!linea->Is_Route()) {
      // A track starts over from its first time, and the replay goes on.
      reloj_replay = linea->Start_Time();
    } else {
      // A route is travelled once: its end is reported as a change, and false stops the replay.
      cambiado = true;
      return false;
    }
  }
  return true;
}

// ---- Position sources ----

void TDatos_QuorvGPS::Start_Or_Stop_Source(int32_t a, bool recordar, bool parar_flota, bool sin_espera_fix,
                                           int32_t kind) {
  (void)a;
  // Works as a switch: a source of this kind that is already running is stopped, and one that is
  // not running is started.
  if (!flota.Has_Source(kind)) {
    // A remembered source is the user's receiver: it must give a position before the map follows it.
    bool const con_fix = !recordar || sin_espera_fix || TCommGPS(evento).Wait_GPS_Fix(kind);
    if (con_fix) {
      // The kind is passed on just for a remembered source; otherwise the fleet receives -1.
      flota.Start_Source(recordar ? kind : -1, evento);
      return;
    }
  }
  // Reached in two ways: the source was running, or the remembered receiver gave no fix in time.
  flota.Stop_Mobiles(kind, parar_flota);
}

void TDatos_QuorvGPS::Cancel_Moving_Map(bool parar_flota, int32_t kind) { flota.Stop_Mobiles(kind, parar_flota); }

void TDatos_QuorvGPS::Set_File_Opener(TFuncAbreArchivo funcion, void* usuario) {
  funcion_abre_archivo = funcion;
  usuario_abre_archivo = usuario;
}

TElementoGPS* TDatos_QuorvGPS::Open_File(char const* nombre) {
  // Without a function set through Set_File_Opener the document opens nothing and answers null.
  if (funcion_abre_archivo == nullptr || nombre == nullptr) return nullptr;
  return funcion_abre_archivo(usuario_abre_archivo, nombre);
}

void TDatos_QuorvGPS::Load_POI_Layers(TOpcionesCapasPOI const* opciones) { pois.Load_Layers(opciones); }

// ---- Fleet ----

void TDatos_QuorvGPS::Suelta(TElementoGPS* e) {
  // Must be called while the element still exists and before it leaves its collection. It deletes
  // nothing: it lets the fleet forget the element and clears the selection, the replay track and
  // the simulated route if they point to it.
  flota.Forget_Element(e);
  if (seleccionado == e) seleccionado = nullptr;
  if (static_cast<TElementoGPS*>(track_replay) == e) track_replay = nullptr;
  if (static_cast<TElementoGPS*>(ruta_simulada) == e) ruta_simulada = nullptr;
}

void TDatos_QuorvGPS_Pocket::Update_View(int32_t a, int32_t /*b*/) {
  // The viewer may be absent, and the call is then ignored. The first argument just says yes or
  // no: a value other than 0 is passed as true.
  if (visor != nullptr) visor->Refresh_View(a != 0, nullptr);
}

void TDatos_QuorvGPS_Pocket::Invalidate() {
  if (visor != nullptr) visor->Request_Repaint();
}

void TDatos_QuorvGPS_Pocket::Invalidate2() { Invalidate(); }

bool TDatos_QuorvGPS_Pocket::Detailing_Busy() {
  // Without a viewer, or without its detailing thread, nothing is being detailed, and Replay_Step
  // may judge the end of the line.
  return visor != nullptr && visor->thread_detallado != nullptr && visor->thread_detallado->Busy();
}

double TDatos_QuorvGPS_Pocket::Get_View_Scale() {
  return visor != nullptr ? visor->Get_View_Scale() : TDatos_QuorvGPS::Get_View_Scale();
}

double TDatos_QuorvGPS_Pocket::GetEscalaMPix() {
  if (visor == nullptr) return TDatos_QuorvGPS::GetEscalaMPix();
  // An empty view has no scale, which is told by 0.0.
  if (visor->Is_View_Empty()) return 0.0;
  double const producto = static_cast<double>(visor->idc.zoom_factor) * maps.Primary_Map_Scale();
  // The result is the inverse of zoom times map scale: a zoom of 2 and a scale of 0.25 give 0.5,
  // hence 2.0. A product of 1e-5 or less is returned as it is, so there is no division by zero.
  return producto > 1e-5 ? 1.0 / producto : producto;
}

TDatos_QuorvGPS_Pocket::~TDatos_QuorvGPS_Pocket() {
  // The sources go first, because they were started with evento and could still use it. This
  // happens here and not in the base destructor, while the whole object is still alive.
  flota.Stop_Source(-1);
  delete evento;
  // Set to null because the base destructor runs next and deletes the same pointer again.
  evento = nullptr;
}

