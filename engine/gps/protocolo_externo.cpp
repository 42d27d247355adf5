/*
 * Connects the program to GPS plug-ins through plain records and callbacks. ConectaP builds a
 * session record, leaves it with the port and opens the plug-in on it; later operations fetch it
 * back through Conexion, which throws when the session is not this protocol's. Downloaded data
 * arrives item by item in callbacks that run while the plug-in's call is in progress, and those
 * callbacks turn exceptions into failure codes. Termina_Sesion closes the plug-in and frees the
 * record, reached through the handler stored in the port. puerto_sesion_, guarded by sesion_lock_,
 * remembers the port for the destructor and for Get_Track_List.
 */
#include "engine/gps/protocolo_externo.h"

#include <cmath>
#include <cstring>
#include <memory>
#include <string>

#include "engine/base/idioma_def_gps.h"
#include "engine/base/monitor_proc.h"
#include "engine/base/palabras_str.h"
#include "engine/base/temps.h"
#include "engine/elements/baliza.h"
#include "engine/elements/balizas.h"
#include "engine/facade/config.h"
#include "engine/facade/datos_gps_actual.h"
#include "engine/gps/puerto_com.h"
#include "engine/maps/lista_mapas_plugin.h"
#include "engine/tracks/punt_vol.h"
#include "engine/tracks/vol_gps.h"
#include "platform/tick_count.h"

namespace {

// Called by plug-in code: nothing may be thrown back across it.
int32_t Recibe_Baliza(TPlugInWaypointReception* recepcion, TPlugInWaypoint const* registro) {
  // The size must match exactly, so a record laid out differently is refused before its list
  // pointer is used.
  if (recepcion == nullptr || registro == nullptr || recepcion->list == nullptr ||
      recepcion->size != static_cast<int32_t>(sizeof(TPlugInWaypointReception))) {
    return 0;
  }
  try {
    return Plugin_Waypoint_Callback(*registro, *static_cast<TBalizasBase*>(recepcion->list)) ? 1 : 0;
  } catch (...) {
    return 0;
  }
}

}  // namespace

// Builds the waypoint and gives it to the list. False when the record does not convert or the list
// refuses it with a negative index; the unique_ptr then frees the waypoint.
bool Plugin_Waypoint_Callback(TPlugInWaypoint const& registro, TBalizasBase& lista) {
  auto baliza = std::make_unique<TBaliza>(&lista);
  if (!baliza->From_Plugin_Record(registro)) return false;
  if (lista.Insert_Waypoint(baliza.get(), -1, false) < 0) return false;
  // The list owns the waypoint from here on, so it is released only after a successful insertion;
  // releasing earlier would leak it on refusal.
  baliza.release();
  // Marked as the element base marks: the list's own bookkeeping (extent, scales) runs over every
  // waypoint, so the receiver does it once when the plug-in is done (Finish_Plugin_Waypoints).
  lista.TElementoGPS::TeModifique();
  return true;
}

TPlugInWaypointReception Plugin_Waypoint_Reception(TBalizasBase& lista) {
  TPlugInWaypointReception recepcion{};
  recepcion.size = static_cast<int32_t>(sizeof recepcion);
  // Stored as the TBalizasBase pointer that Recibe_Baliza casts back to. The record only borrows
  // the list, which must stay alive while the plug-in can call add.
  recepcion.list = &lista;
  recepcion.add = Recibe_Baliza;
  return recepcion;
}

void Finish_Plugin_Waypoints(TBalizasBase& lista) { lista.TeModifique(); }

// ---- The protocol a GPS plug-in offers ----

namespace {

char const kEmptySentence[] = "nmea-string = NULL. (QuorvPlugIn_GPS_GetRealTimeData only works with nmea string...)";
char const kDecoderFailed[] = "Error en Prot.Trata_Sentencia_NMEA";
// While the plug-in has nothing yet, it is asked again after this pause.
constexpr uint32_t kPausaTiempoReal = 100;

// The engine's side of a session: the record the plug-in sees comes first, so the plug-in's pointer
// leads back to the rest.
struct TConexionExterna {
  TPlugInGPSConnection registro;
  TPuertoCom* puerto;
  TFormatMapaPlugIn* plugin;
  TProtocolo_Externo* protocolo;
};
// Sesion, Conexion, Termina_Sesion and Disconnect cast the record's address straight to the whole
// struct, so a field placed before registro would send them all to the wrong memory.
static_assert(offsetof(TConexionExterna, registro) == 0);

// A text of the plug-in, read up to the bound; null reads as empty.
std::string Texto_Acotado(char const* texto) {
  if (texto == nullptr) return std::string();
  // The length search stops at the bound, so a text without a terminator is cut there. The result
  // is a copy and does not depend on how long the plug-in keeps its own.
  return std::string(texto, strnlen(texto, QUORV_PLUGIN_GPS_TEXT_BOUND));
}

// Finds the engine's side of a record handed in by the plug-in. Null makes the port functions
// answer failure: 0 from writing, -1 from reading.
TConexionExterna* Sesion(TPlugInGPSConnection* registro) {
  if (registro == nullptr || registro->size != static_cast<int32_t>(sizeof(TPlugInGPSConnection))) return nullptr;
  auto* c = reinterpret_cast<TConexionExterna*>(registro);
  // Only a record that its port still holds is served.
  if (c->puerto == nullptr || c->puerto->Plugin_Connection != registro) return nullptr;
  return c;
}

// The port functions: called by plug-in code, so nothing may be thrown back across them.
int32_t Escribe_Puerto(TPlugInGPSConnection* registro, uint8_t const* bytes, int32_t n) {
  try {
    TConexionExterna* c = Sesion(registro);
    if (c == nullptr || n < 0 || (bytes == nullptr && n > 0)) return 0;
    // Writing nothing succeeds even on a closed port, since this comes before the open check.
    if (n == 0) return 1;
    if (!c->puerto->Is_Open()) return 0;
    return c->puerto->Write(reinterpret_cast<char const*>(bytes), n, false) ? 1 : 0;
  } catch (...) {
    return 0;
  }
}

// Answers the number of bytes copied, or -1 for a bad argument, a closed port or a failed read; 0
// is therefore no error.
int32_t Lee_Puerto(TPlugInGPSConnection* registro, int32_t timeout_ms, uint8_t* buffer, int32_t maximo) {
  try {
    TConexionExterna* c = Sesion(registro);
    if (c == nullptr || buffer == nullptr || maximo <= 0 || timeout_ms < 0) return -1;
    if (!c->puerto->Is_Open()) return -1;
    DString leido;
    int32_t n = c->puerto->Read(timeout_ms, leido, maximo, false);
    if (n < 0) return -1;
    // The plug-in's buffer holds maximo bytes, so the count is cut before the copy. memcpy rather
    // than a string copy lets zero bytes through.
    if (n > maximo) n = maximo;
    std::memcpy(buffer, leido.c_str(), static_cast<size_t>(n));
    return n;
  } catch (...) {
    return -1;
  }
}

// A position in WGS 84 degrees as one of the current datum; false when it does not convert.
bool Posicion_WGS84(double lon, double lat, TPuntoCoord& p) {
  // The comparisons are false for NaN, so a position that is no number is refused too.
  if (!(std::fabs(lat) <= 90) || !(std::fabs(lon) <= 180)) return false;
  p.Set_Grados(TPuntoGrados(lon, lat));
  if (!p.Rellenado()) return false;
  // The degrees come in as WGS 84 (datum 0) and are changed to the current datum (-1). The point
  // is tested again afterwards because the change can leave it unfilled.
  p.Change_Datum(0, -1);
  return p.Rellenado();
}

// Never returns, so the transfers that report by throwing can call it last or in the middle of a
// loop without a return after it.
[[noreturn]] void Falla(DString const& texto) { TErrorPr::Throw_New(false, texto.c_str(), ""); }

// The item callbacks cast user back without being able to check its type, so each caller must pair
// the pointer with the callback that expects it. The braces zero the fields not set here.
TPlugInGPSTransfer Transferencia(int32_t kind, void* user, TPlugInGPSItemCallback item) {
  TPlugInGPSTransfer t{};
  t.size = static_cast<int32_t>(sizeof t);
  t.user = user;
  t.item = item;
  t.kind = kind;
  return t;
}

// ---- Item callbacks: each reads a record only as far as its size word covers ----

struct TListaTracks {
  std::vector<std::unique_ptr<TTracksDisp>> tracks;
};

// Turns one track record into a line for the track list: the start time and, if there is one, the
// duration. Answers 1 when taken and 0 when refused.
int32_t Recibe_Track(void* user, int32_t kind, void const* item) {
  try {
    auto const* r = static_cast<TPlugInGPSTrack const*>(item);
    // The size test is "at least", so a longer record is accepted and only its known beginning is
    // read.
    if (user == nullptr || r == nullptr || kind != QUORV_PLUGIN_GPS_ITEM_TRACK ||
        r->size < static_cast<int32_t>(sizeof(TPlugInGPSTrack))) {
      return 0;
    }
    // A time that is infinite or no number is refused before it reaches the date conversion.
    if (!std::isfinite(r->start_time) || !std::isfinite(r->duration)) return 0;
    TTemps inicio;
    inicio.Set_Unix_Seconds(r->start_time);
    DString texto;
    inicio.Date_Time_ISO(texto);
    // A duration of zero or less just leaves the text at the start time; the track is still
    // listed.
    if (r->duration > 0) {
      DString duracion;
      TDifTemps(r->duration).Format(duracion, true, true, true, false);
      texto += "     ";
      texto += duracion;
    }
    static_cast<TListaTracks*>(user)->tracks.push_back(std::make_unique<TTracksDisp>(texto.c_str(), r->number));
    return 1;
  } catch (...) {
    return 0;
  }
}

// Adds one point to the first track of the list given as user. Every point goes to tracks[0], so
// the caller must have put a track there; on an empty list the point is refused.
int32_t Recibe_Punto(void* user, int32_t kind, void const* item) {
  try {
    auto const* r = static_cast<TPlugInGPSTrackPoint const*>(item);
    if (user == nullptr || r == nullptr || kind != QUORV_PLUGIN_GPS_ITEM_TRACK_POINT ||
        r->size < static_cast<int32_t>(sizeof(TPlugInGPSTrackPoint))) {
      return 0;
    }
    auto& tracks = *static_cast<TListaVolGPS*>(user);
    if (!std::isfinite(r->time) || tracks.Count() == 0) return 0;
    TPuntoCoord posicion;
    if (!Posicion_WGS84(r->longitude, r->latitude, posicion)) return 0;
    // -999 or less means no altitude, and the second one is then tried: -999 and 350 give 350. A
    // NaN also fails the comparison and falls through to the second.
    double alt = r->altitude > -999 ? r->altitude : r->altitude2;
    // The whole chain of tests is the condition: an altitude that is not finite, -999 or less, or
    // a million or more is stored as kSinAltitud, and the point itself is kept.
    posicion.altitud = std::isfinite(alt) && alt > -999 && alt < 1e6 ? static_cast<float>(alt) : TPuntoCoord::kSinAltitud;
    auto punto = std::make_unique<TPuntVol>();
    punto->posicion = posicion;
    punto->tiempo = r->time;
    // As with waypoints, the point is released only once the track has taken it.
    if (tracks[0].Add_Point(punto.get(), -1, true) < 0) return 0;
    punto.release();
    return 1;
  } catch (...) {
    return 0;
  }
}

// Takes one waypoint through a bounded copy of its record, then shares the path of
// Plugin_Waypoint_Callback.
int32_t Recibe_Baliza_Gps(void* user, int32_t kind, void const* item) {
  try {
    auto const* r = static_cast<TPlugInWaypoint const*>(item);
    if (user == nullptr || r == nullptr || kind != QUORV_PLUGIN_GPS_ITEM_WAYPOINT ||
        r->size < static_cast<int32_t>(sizeof(TPlugInWaypoint))) {
      return 0;
    }
    // The three strings must outlive the call below, because copia only points at their
    // characters.
    std::string const nombre = Texto_Acotado(r->name);
    std::string const descripcion = Texto_Acotado(r->description);
    std::string const simbolo = Texto_Acotado(r->symbol);
    // Starts zeroed, so just the fields copied here reach the waypoint; anything else in the
    // plug-in's record is dropped.
    TPlugInWaypoint copia{};
    copia.size = static_cast<int32_t>(sizeof copia);
    copia.longitude = r->longitude;
    copia.latitude = r->latitude;
    copia.altitude = r->altitude;
    copia.name = nombre.c_str();
    copia.description = descripcion.c_str();
    copia.symbol = simbolo.c_str();
    return Plugin_Waypoint_Callback(copia, *static_cast<TBalizasBase*>(user)) ? 1 : 0;
  } catch (...) {
    return 0;
  }
}

int32_t Ignora_Item(void*, int32_t, void const*) { return 1; }

}  // namespace

// Splits the entry at its bars: "Demo|DEMO1|x" gives Name "Demo" and Protocol_Name "DEMO1", and
// the rest is ignored. Without a bar it returns early, before the names are taken and the plug-in
// is looked up.
TProtocolo_Externo::TProtocolo_Externo(char const* entry) : TProtocolo("Extern Source", nullptr) {
  std::string texto = entry != nullptr ? entry : "";
  std::size_t barra = texto.find('|');
  if (barra == std::string::npos) return;
  std::size_t fin = texto.find('|', barra + 1);
  Name = texto.substr(0, barra).c_str();
  // The length leaves out both bars: with bars at 4 and 10 it is 10 - 4 - 1 = 5 characters.
  // Without a second bar the name runs to the end.
  Protocol_Name = texto.substr(barra + 1, fin == std::string::npos ? std::string::npos : fin - barra - 1).c_str();
  Plugin = TListaMapasPlugIn::Global().Find_GPS_Protocol(Protocol_Name.c_str());
}

TProtocolo_Externo::~TProtocolo_Externo() {
  // A port that outlives the protocol must not call back into it.
  TPuertoCom* puerto = nullptr;
  {
    std::lock_guard<std::mutex> lock(sesion_lock_);
    // Copied under the lock and used after it is released: ending the session runs Termina_Sesion,
    // which takes the same mutex, and a std::mutex locked twice by one thread deadlocks.
    puerto = puerto_sesion_;
  }
  if (puerto != nullptr) puerto->End_Plugin_Session();
}

// Asks the plug-in once and answers from that snapshot afterwards, from whichever thread comes
// first. The reference stays valid as long as the protocol.
TProtocolo_Externo::TCapacidades const& TProtocolo_Externo::Capabilities() {
  std::call_once(capacidades_leidas_, [this] {
    auto c = std::make_unique<TCapacidades>();
    c->registro.size = static_cast<int32_t>(sizeof c->registro);
    if (Plugin != nullptr) {
      // What the plug-in filled counts whatever it answers.
      Plugin->GPS_GetProtocolData(Protocol_Name.c_str(), &c->registro);
      // The plug-in had write access to the record, so its size is set again.
      c->registro.size = static_cast<int32_t>(sizeof c->registro);
      // The texts are the plug-in's: copied now, read no further than the bound.
      c->velocidades = Texto_Acotado(c->registro.speeds);
      c->texto = Texto_Acotado(c->registro.speeds_text);
    }
    // The record's pointers now lead to the strings beside it in the same heap object. Moving the
    // unique_ptr does not move those strings; copying the struct by value would leave the pointers
    // on the old ones.
    c->registro.speeds = c->velocidades.c_str();
    c->registro.speeds_text = c->texto.c_str();
    // Assigned last: if something above throws, call_once does not count the call as done and the
    // next one starts afresh.
    capacidades_ = std::move(c);
  });
  return *capacidades_;
}

// Ends the plug-in session of a port: closes the plug-in, makes the protocol forget the port and
// frees the record. A port without a session passes through unharmed.
void TProtocolo_Externo::Termina_Sesion(TPuertoCom& port) {
  auto* c = reinterpret_cast<TConexionExterna*>(port.Plugin_Connection);
  port.Plugin_Connection = nullptr;
  // Cleared before GPS_Close, so the handler is no longer registered while the plug-in's code
  // runs.
  port.Plugin_Session_End = nullptr;
  if (c == nullptr) return;
  // The record stays the port's while the plug-in closes, so its port functions still work.
  port.Plugin_Connection = &c->registro;
  c->plugin->GPS_Close(&c->registro);
  port.Plugin_Connection = nullptr;
  {
    std::lock_guard<std::mutex> lock(c->protocolo->sesion_lock_);
    // The protocol may have opened a newer session on another port; that one must not be forgotten
    // when this one ends.
    if (c->protocolo->puerto_sesion_ == &port) c->protocolo->puerto_sesion_ = nullptr;
  }
  // Last, because the plug-in and the protocol were both reached through this record.
  delete c;
}

// The record for the plug-in's calls. It throws when the port has no session, or one of another
// protocol; Identify and Pregunta_Datos_Actual turn that into their error argument, the transfers
// let it through.
TPlugInGPSConnection* TProtocolo_Externo::Conexion(TPuertoCom& port) {
  auto* c = reinterpret_cast<TConexionExterna*>(port.Plugin_Connection);
  if (c == nullptr || c->protocolo != this || Plugin == nullptr) {
    TErrorPr::Throw_New(false, "No session with the GPS plug-in", Name.c_str());
  }
  return &c->registro;
}

// Opens the plug-in on the port and, if the plug-in can identify the device, lets Identify give
// the final answer.
bool TProtocolo_Externo::ConectaP(TEventoGPS* post, TPuertoCom& port, DString& device_name, TCancelFlag cancel,
                                  int32_t& product_code, int32_t operation, DString* texts[3], bool keep_trying,
                                  TErrorPr& error) {
  if (Plugin == nullptr) {
    error = TErrorPr(false, "No GPS plug-in offers this protocol", Protocol_Name.IsEmpty() ? Name.c_str()
                                                                                             : Protocol_Name.c_str());
    return false;
  }
  // A port holds one session record at a time, so an earlier one is closed before its slot is
  // overwritten.
  port.End_Plugin_Session();
  auto* c = new TConexionExterna{};
  c->registro.size = static_cast<int32_t>(sizeof c->registro);
  c->registro.port = &port;
  c->registro.port_id = port.Entry_Port_Id;
  c->registro.speed = 9600;
  c->registro.write = Escribe_Puerto;
  c->registro.read = Lee_Puerto;
  c->puerto = &port;
  c->plugin = Plugin;
  c->protocolo = this;
  // The port holds the record during the open already: the plug-in may talk to the device in it.
  port.Plugin_Connection = &c->registro;
  DString texto;
  int32_t r = Plugin->GPS_Open(Protocol_Name.c_str(), &c->registro, texto);
  if (r == 0) {
    // Detached before it is deleted, so the port never keeps a dangling pointer. The end handler
    // is not registered yet, and GPS_Close is therefore not called for a session that never
    // opened.
    port.Plugin_Connection = nullptr;
    delete c;
    error = TErrorPr(false, texto.c_str(), "");
    return false;
  }
  // From here the port can end the session. The handler has to be in place before Identify, which
  // may fail with the plug-in already open.
  port.Plugin_Session_End = Termina_Sesion;
  {
    std::lock_guard<std::mutex> lock(sesion_lock_);
    puerto_sesion_ = &port;
  }
  if (Can_Identify()) {
    // A false answer leaves the session registered; Disconnect, or the next ConectaP on this port,
    // ends it.
    return Identify(post, device_name, port, product_code, cancel, keep_trying, texts, operation, error);
  }
  // With no identification to ask for, the name from the entry stands in for the device's.
  device_name = Name;
  return true;
}

void TProtocolo_Externo::Disconnect(TPuertoCom& port) {
  auto* c = reinterpret_cast<TConexionExterna*>(port.Plugin_Connection);
  // The port may by now carry another protocol's session, which is not this one's to close.
  if (c != nullptr && c->protocolo == this) port.End_Plugin_Session();
}

// Asks the plug-in for its version text and reads it as a key and value list: "version" names the
// device, "SN" and "user" fill the first two texts. The third text and the product code stay as
// they were.
bool TProtocolo_Externo::Identify(TEventoGPS*, DString& device_name, TPuertoCom& port, int32_t&, TCancelFlag, bool,
                                  DString* texts[3], int32_t, TErrorPr& error) {
  TPlugInGPSConnection* conexion = nullptr;
  try {
    // Conexion throws, while this method reports through its result and error, so the exception is
    // converted here.
    conexion = Conexion(port);
  } catch (TErrorPr const& e) {
    error = e;
    return false;
  }
  DString version, texto;
  if (Plugin->GPS_GetVersion(conexion, version, texto) == 0) {
    error = TErrorPr(false, texto.c_str(), "");
    return false;
  }
  TKeyValueList valores;
  valores.Read(DString(Texto_Acotado(version.c_str()).c_str()));
  device_name = valores.Get("version");
  // The array and each of its entries may be null; a missing one is skipped.
  if (texts != nullptr) {
    if (texts[0] != nullptr) *texts[0] = valores.Get("SN");
    if (texts[1] != nullptr) *texts[1] = valores.Get("user");
  }
  return true;
}

// Receives no port, so it works on the one the last successful ConectaP remembered. With no
// session it returns and the list stays as it was.
void TProtocolo_Externo::Get_Track_List(TEventoGPS*, TVectorTracksDisp& list) {
  TPuertoCom* puerto = nullptr;
  {
    std::lock_guard<std::mutex> lock(sesion_lock_);
    puerto = puerto_sesion_;
  }
  if (puerto == nullptr) return;
  TPlugInGPSConnection* conexion = Conexion(*puerto);
  TListaTracks recibidos;
  TPlugInGPSTransfer t = Transferencia(QUORV_PLUGIN_GPS_TRACKS, &recibidos, Recibe_Track);
  TMonitorProc monitor;
  DString texto;
  // A refusal is not reported: the entries gathered so far are freed with recibidos and the list
  // gets none of them.
  if (Plugin->GPS_GetTrackList(conexion, &t, &monitor, texto) == 0) return;
  // Ownership passes to the list entry by entry.
  for (auto& track : recibidos.tracks) list.Insert(track.release());
}

void TProtocolo_Externo::Download_Tracks(TEventoGPS*, TListaVolGPS& tracks, TPuertoCom& port, TCancelFlag, bool,
                                         TTracksDisp const* chosen) {
  TPlugInGPSConnection* conexion = Conexion(port);
  // Recibe_Punto adds to tracks[0] and refuses points when there is none, so an empty list gets a
  // track before the plug-in starts.
  if (tracks.Count() == 0) tracks.Insert(new TVolGPS());
  TPlugInGPSTransfer t = Transferencia(QUORV_PLUGIN_GPS_TRACKS, &tracks, Recibe_Punto);
  TMonitorProc monitor;
  DString texto;
  // The chosen track's Id tells the plug-in which one to send; -1 goes out when none was chosen.
  int32_t r = Plugin->GPS_Download_Data(conexion, chosen != nullptr ? chosen->Id : -1, &t, &monitor, texto);
  // Done before the failure is thrown, so the points that did arrive are left in tracks with
  // up-to-date figures.
  for (int32_t i = 0; i < tracks.Count(); ++i) tracks[i].Recalculate(true);
  if (r == 0) Falla(texto);
}

void TProtocolo_Externo::Download_Waypoints(TEventoGPS*, TBalizas& waypoints, TPuertoCom& port, TCancelFlag) {
  TPlugInGPSConnection* conexion = Conexion(port);
  // The cast matters: user travels as void* and comes back as TBalizasBase*, so it must be that
  // very pointer type going in, since a base need not share the derived object's address.
  TPlugInGPSTransfer t = Transferencia(QUORV_PLUGIN_GPS_WAYPOINTS, static_cast<TBalizasBase*>(&waypoints),
                                       Recibe_Baliza_Gps);
  TMonitorProc monitor;
  DString texto;
  int32_t r = Plugin->GPS_Download_Data(conexion, 0, &t, &monitor, texto);
  // What arrived before a failure stays, with the list's bookkeeping done.
  Finish_Plugin_Waypoints(waypoints);
  if (r == 0) Falla(texto);
}

void TProtocolo_Externo::Download_Routes(TEventoGPS*, VectorP<TBalizasBase>&, TPuertoCom& port, TCancelFlag) {
  TPlugInGPSConnection* conexion = Conexion(port);
  TPlugInGPSTransfer t = Transferencia(QUORV_PLUGIN_GPS_ROUTES, nullptr, Ignora_Item);
  TMonitorProc monitor;
  DString texto;
  if (Plugin->GPS_Download_Data(conexion, 0, &t, &monitor, texto) == 0) Falla(texto);
}

// Sends the list as a sequence on one transfer record: open under the list's file name without
// extension, one call for each waypoint, then close. A refused open or waypoint throws with the
// plug-in's text.
void TProtocolo_Externo::Upload_Waypoints(TEventoGPS*, TBalizas& waypoints, TPuertoCom& port, TCancelFlag) {
  TPlugInGPSConnection* conexion = Conexion(port);
  TPlugInGPSTransfer t = Transferencia(QUORV_PLUGIN_GPS_WAYPOINTS, nullptr, nullptr);
  DString texto;
  DString const nombre = waypoints.nom.nom_fitx_sinext();
  if (Plugin->GPS_Save_Data_Open(conexion, nombre.c_str(), &t, texto) == 0) Falla(texto);
  for (int32_t i = 0; i < waypoints.Numero(); ++i) {
    TRegistroBalizaPlugin baliza;
    // A waypoint without a position has nothing a device could take.
    if (!waypoints.Waypoint(i).To_Plugin_Record(baliza)) continue;
    // The call takes a track point as well as a waypoint; here it carries nothing but its size.
    TPlugInGPSTrackPoint punto{};
    punto.size = static_cast<int32_t>(sizeof punto);
    if (Plugin->GPS_Save_Data_NewPoint(conexion, &t, &punto, &baliza, texto) == 0) Falla(texto);
  }
  Plugin->GPS_Save_Data_Close(conexion, &t);
}

void TProtocolo_Externo::Upload_Tracks(TEventoGPS*, TListaVolGPS&, TPuertoCom&, TCancelFlag) { Not_Supported(); }
void TProtocolo_Externo::Upload_Routes(TEventoGPS*, TBalizasBase&, TPuertoCom&, TCancelFlag) { Not_Supported(); }
void TProtocolo_Externo::Turn_Off_Device(TPuertoCom&) { Not_Supported(); }
void TProtocolo_Externo::Send_Waypoint(TPuertoCom&, TBaliza const&) { Not_Supported(); }

void TProtocolo_Externo::Delete_Tracks(TPuertoCom& port) {
  TPlugInGPSConnection* conexion = Conexion(port);
  TPlugInGPSTransfer t = Transferencia(QUORV_PLUGIN_GPS_TRACKS, nullptr, nullptr);
  DString texto;
  // -1 is the same value that Download_Tracks sends when no track was chosen.
  if (Plugin->GPS_Delete_Data(conexion, -1, &t, texto) == 0) Falla(texto);
}

// Asks the plug-in for sentences until the decoder completes a position. It ends with an error on
// a stop, a failed or unknown answer, an empty sentence, a decoder error, or too many sentences
// without a position.
bool TProtocolo_Externo::Pregunta_Datos_Actual(TListaDatosGPS& fixes, TPuertoCom& port, TMonitorProc* progress,
                                               int32_t, TErrorPr& error, int32_t) {
  TPlugInGPSConnection* conexion = nullptr;
  try {
    conexion = Conexion(port);
  } catch (TErrorPr const& e) {
    error = e;
    return false;
  }
  auto Parado = [&] { return progress != nullptr && progress->HayStop(); };
  std::shared_ptr<TConfigComm const> ajustes = TConfig::Global().Link_Settings();
  // At least 1: a setting of 0 or less would otherwise mean no limit worth the name, and now the
  // first sentence that completes no position ends the call.
  int32_t const limite = ajustes->Num_Mensajes_NMEA_Error > 0 ? ajustes->Num_Mensajes_NMEA_Error : 1;
  int32_t sin_posicion = 0;
  for (int32_t sentencias = 0;;) {
    DString sentencia, texto;
    int32_t r = Plugin->GPS_GetRealTimeData(conexion, sentencia, 0, texto);
    // Waiting has no time limit of its own; the monitor's stop is the way out, noticed within
    // about one pause plus one plug-in call.
    while (r == QUORV_PLUGIN_GPS_REALTIME_NOTHING_YET && !Parado()) {
      plat::SleepMs(kPausaTiempoReal);
      // Both texts are emptied so that nothing from the last answer is taken for part of the next.
      sentencia.Empty();
      texto.Empty();
      r = Plugin->GPS_GetRealTimeData(conexion, sentencia, 0, texto);
    }
    // Looked at before the answer is judged, so a stop wins even over a sentence that has just
    // arrived.
    if (Parado()) {
      error = TErrorPr(false, TIdiomaDefGPS::Texto('M', 8).c_str(), "");
      return false;
    }
    if (r == QUORV_PLUGIN_GPS_REALTIME_FAILED) {
      error = TErrorPr(true, texto.c_str(), "");
      return false;
    }
    if (r != QUORV_PLUGIN_GPS_REALTIME_SENTENCE) {
      DString detalle;
      detalle.Dsprintf("%d", r);
      error = TErrorPr(true, "Unexpected answer of QuorvPlugIn_GPS_GetRealTimeData", detalle.c_str());
      return false;
    }
    std::string const linea = Texto_Acotado(sentencia.c_str());
    if (linea.empty()) {
      error = TErrorPr(true, kEmptySentence, "");
      return false;
    }
    TErrorPr e;
    // Three outcomes: 1 is a finished fix, a message in e is a real failure, and neither means the
    // sentence was only a part. Estado is a member, so partial data carries over to the next call
    // too.
    if (Dispatch_Terminal_Sentence(Estado, linea.c_str(), fixes.Last(), sin_posicion, port.Entry, e, *ajustes) == 1) {
      return true;
    }
    if (!e.Message.IsEmpty()) {
      error = e;
      return false;
    }
    // A sentence that completes no position (satellites, speed) is kept in the decoder's state, and
    // the next one is asked for.
    if (++sentencias >= limite) {
      error = TErrorPr(true, kDecoderFailed, linea.c_str());
      return false;
    }
  }
}

// ---- Capabilities ----

bool TProtocolo_Externo::Capability_23() { return false; }
int32_t TProtocolo_Externo::Forced_Baud_Rate(TPuertoCom&, int32_t) { return -1; }
bool TProtocolo_Externo::Uses_Serial_Port() { return Capabilities().registro.opens_serial_port != 0; }
bool TProtocolo_Externo::Capability_26() { return Plugin != nullptr; }
bool TProtocolo_Externo::Can_Identify() { return Capabilities().registro.can_identify != 0; }
bool TProtocolo_Externo::Has_Real_Time() { return Capabilities().registro.real_time != 0; }
bool TProtocolo_Externo::Can_Download_Tracks() { return Capabilities().registro.downloads_tracks != 0; }
// The plug-in's track-upload flag is not taken: there is no record to send tracks with.
bool TProtocolo_Externo::Can_Upload_Tracks() {
  // The result is not used; the call just makes sure the plug-in has been asked.
  Capabilities();
  return false;
}
bool TProtocolo_Externo::Can_Upload_Waypoints() { return Capabilities().registro.uploads_waypoints != 0; }
bool TProtocolo_Externo::Can_Download_Waypoints() { return Capabilities().registro.downloads_waypoints != 0; }
bool TProtocolo_Externo::Can_Delete_Tracks() { return Capabilities().registro.deletes_tracks != 0; }
bool TProtocolo_Externo::Can_Delete_Waypoints() { return false; }
bool TProtocolo_Externo::Can_Delete_Routes() { return false; }
bool TProtocolo_Externo::Capability_36() { return false; }
bool TProtocolo_Externo::Can_Turn_Off() { return false; }
bool TProtocolo_Externo::Can_Upload_Routes() { return false; }
bool TProtocolo_Externo::Can_Download_Routes() { return false; }
bool TProtocolo_Externo::Can_Send_Waypoint() { return false; }
bool TProtocolo_Externo::Capability_41() { return false; }
bool TProtocolo_Externo::Can_Read_Time() { return false; }
bool TProtocolo_Externo::Needs_Fix_Test() { return Plugin != nullptr; }
bool TProtocolo_Externo::Capability_45() { return Plugin != nullptr; }
bool TProtocolo_Externo::Get_Operation_Instructions(int32_t, DString&) { return false; }
bool TProtocolo_Externo::Get_Operation_Warning(int32_t, DString&) { return false; }
bool TProtocolo_Externo::Admits_USB() { return false; }
bool TProtocolo_Externo::Route_Upload_Flag() { return Plugin != nullptr; }
int32_t TProtocolo_Externo::Get_Max_Read_Failures() { return -1; }
bool TProtocolo_Externo::Capability_54() { return false; }
int32_t TProtocolo_Externo::Get_Buffer_Limit() { return 32000; }

// Appends the plug-in's speeds to the caller's list. When the plug-in names none it returns at
// once, and the list, default speed and text all keep their values.
void TProtocolo_Externo::Get_Baud_Rates(std::vector<int32_t>& speeds, int32_t& default_speed, DString& text) {
  TCapacidades const& c = Capabilities();
  if (c.velocidades.empty()) return;
  std::size_t inicio = 0;
  // "<=" lets an empty last word after a trailing comma through; it is passed over like any other
  // word that is no number.
  while (inicio <= c.velocidades.size()) {
    std::size_t coma = c.velocidades.find(',', inicio);
    std::string palabra = c.velocidades.substr(inicio, coma == std::string::npos ? std::string::npos : coma - inicio);
    // Only positive decimals become speeds; anything else in the list is passed over.
    bool numero = !palabra.empty() && palabra.size() <= 9 && palabra.find_first_not_of("0123456789") == std::string::npos;
    // "1200,x,0,9600" adds 1200 and 9600. Nine digits at most keeps the value under 1000000000,
    // which fits int32_t, so neither stol nor the cast can overflow.
    if (numero) {
      long v = std::stol(palabra);
      if (v > 0) speeds.push_back(static_cast<int32_t>(v));
    }
    if (coma == std::string::npos) break;
    inicio = coma + 1;
  }
  // Taken as the plug-in gave it, without checking that it is among the speeds listed.
  default_speed = c.registro.default_speed;
  text = c.texto.c_str();
}
