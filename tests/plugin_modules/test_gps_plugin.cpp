// A GPS plug-in for the plug-in protocol's tests. It offers two protocols and exports the GPS entries;
// what it answers is set by the test through QuorvPlugIn_GPS_Test_Set, and every call it gets, with the
// records it was handed, is written to a log the test reads with QuorvPlugIn_GPS_Test_Log. Behind the
// port functions it runs a tiny line device: on open it may send a request line and read the answer,
// so that the test's peer on the other end of a pty answers it.

#include <cmath>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <map>
#include <mutex>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "plugins/quorv_plugin.h"

namespace {

// Guards the settings, the log and the real-time queue. It is not recursive: the port and item
// callbacks run with it released, but string callbacks run while it is held, so those must not
// call back into an entry that locks it.
std::mutex g_lock;
// Settings by key, as the test gave them. Most readers treat a missing key as an empty value; the
// speeds key tells the two apart.
std::map<std::string, std::string> g_ajustes;
std::string g_log;
// Prepared answers for GetRealTimeData, and below it the index of the next one to give. Setting
// the realtime key refills the list and rewinds the index.
std::vector<std::string> g_tiempo_real;
size_t g_siguiente_tiempo_real = 0;
// Kept for the capability answer: the record's texts must outlive the call.
std::string g_velocidades, g_texto_velocidades;

// Returns a copy, so a caller can go on using the value after it releases the lock. The lock must
// be held during the call.
std::string Ajuste(char const* clave) {
  auto it = g_ajustes.find(clave);
  return it == g_ajustes.end() ? std::string() : it->second;
}

// Takes no lock itself; the caller must hold g_lock.
void Anota(std::string const& linea) { g_log += linea + "\n"; }

void Texto(TPlugInStringCallback* cb, std::string const& texto) {
  // A null callback means that the entry has nowhere to put the text, which is then dropped.
  if (cb != nullptr) cb->set(cb, texto.c_str());
}

// Empty fields in the middle are kept and one after a final separator is not: "a,,b" gives three
// parts, "a,b," gives two.
std::vector<std::string> Parte(std::string const& texto, char separador) {
  std::vector<std::string> partes;
  if (texto.empty()) return partes;
  std::string parte;
  std::istringstream in(texto);
  while (std::getline(in, parte, separador)) partes.push_back(parte);
  return partes;
}

// The entry fails with the set text ("fail" lists entry names), or throws ("throw" does).
bool Falla(char const* entrada, TPlugInStringCallback* error) {
  // Checked before the fail list, so a name in both lists throws. The exception leaves through the
  // C entry itself, and the entry's lock object releases g_lock on the way out.
  for (std::string const& e : Parte(Ajuste("throw"), ',')) {
    if (e == entrada) throw std::runtime_error(entrada);
  }
  for (std::string const& e : Parte(Ajuste("fail"), ',')) {
    if (e == entrada) {
      // With fail_text "no link" and the entry Open the caller gets "no link (Open)".
      Texto(error, Ajuste("fail_text") + " (" + entrada + ")");
      return true;
    }
  }
  return false;
}

// A missing field, like one that does not start with a number, counts as 0, so test records may
// leave out their last fields.
double Num(std::vector<std::string> const& campos, size_t i) {
  return i < campos.size() ? std::strtod(campos[i].c_str(), nullptr) : 0.0;
}

// Keeps a null pointer apart from an empty string in the log.
std::string Texto_De(char const* t) { return t == nullptr ? "(null)" : t; }

}  // namespace

extern "C" {

// Taken from the shared header, so the answer follows the interface this library was compiled
// against.
QUORV_PLUGIN_EXPORT int32_t QuorvPlugIn_Version(void) { return QUORV_PLUGIN_INTERFACE_VERSION; }
QUORV_PLUGIN_EXPORT char const* QuorvPlugIn_VersionStr(void) { return "Test GPS plug-in 1.0"; }
QUORV_PLUGIN_EXPORT int32_t QuorvPlugIn_Init(int32_t* valor) {
  if (valor != nullptr) *valor = 0;
  return 1;
}
QUORV_PLUGIN_EXPORT int32_t QuorvPlugIn_Close(void) { return 1; }
QUORV_PLUGIN_EXPORT char const* QuorvPlugIn_GetTipoArchivos(void) {
  // Two protocols of three fields each. The literal lives as long as the library is loaded, so the
  // pointer stays valid after the call.
  return "10|Test receiver|testrcv|10|Second receiver|testrcv2";
}

// ---- Test entries ----

// "reset" empties everything. Keys: caps (twelve '0'/'1' for the record's bytes 4 to 15), speeds,
// default, speeds_text, version, fail, fail_text, throw, tracks ("number,start,duration;..."), points
// ("lon,lat,alt,alt2,time;..."), waypoints ("name,description,symbol,lon,lat,alt;..." where SHORT
// sends a record with a short size word and LONG a name of 3000 characters), realtime
// ("2|1:<sentence>|0|..."; 2 for ever after the last), request (a line the open writes; the answer
// read within 2 s goes to the log).
QUORV_PLUGIN_EXPORT void QuorvPlugIn_GPS_Test_Set(char const* clave, char const* valor) {
  std::lock_guard<std::mutex> lock(g_lock);
  std::string k = clave != nullptr ? clave : "";
  if (k == "reset") {
    // The two speed texts are left alone, so pointers from an earlier capability answer stay valid
    // across a reset.
    g_ajustes.clear();
    g_log.clear();
    g_tiempo_real.clear();
    g_siguiente_tiempo_real = 0;
    return;
  }
  g_ajustes[k] = valor != nullptr ? valor : "";
  // A null or empty value leaves the list empty, and each real-time request then answers that
  // there is nothing yet.
  if (k == "realtime") {
    g_tiempo_real = Parte(g_ajustes[k], '|');
    g_siguiente_tiempo_real = 0;
  }
}

// The log so far, cut to the buffer; its full length.
QUORV_PLUGIN_EXPORT int32_t QuorvPlugIn_GPS_Test_Log(char* buffer, int32_t size) {
  std::lock_guard<std::mutex> lock(g_lock);
  if (buffer != nullptr && size > 0) {
    // One byte is kept for the terminator: with a log of 10 characters and a size of 4, three
    // characters and the zero are written and 10 is returned. A null buffer can thus be used to
    // ask for the length first.
    size_t n = std::min(g_log.size(), static_cast<size_t>(size - 1));
    std::memcpy(buffer, g_log.data(), n);
    buffer[n] = 0;
  }
  return static_cast<int32_t>(g_log.size());
}

// The sizes and offsets of the GPS records as this library sees them, in a fixed order; the count.
QUORV_PLUGIN_EXPORT int32_t QuorvPlugIn_GPS_Test_Layout(int64_t* valores, int32_t n) {
  // The values carry no names, so their position is their meaning; a change of order here needs
  // the same change in whatever compares them.
  int64_t const v[] = {
      sizeof(TPlugInGPSCapabilities), offsetof(TPlugInGPSCapabilities, opens_serial_port),
      offsetof(TPlugInGPSCapabilities, real_time), offsetof(TPlugInGPSCapabilities, speeds),
      offsetof(TPlugInGPSCapabilities, default_speed), offsetof(TPlugInGPSCapabilities, speeds_text),
      sizeof(TPlugInGPSConnection), offsetof(TPlugInGPSConnection, port), offsetof(TPlugInGPSConnection, port_id),
      offsetof(TPlugInGPSConnection, speed), offsetof(TPlugInGPSConnection, write),
      offsetof(TPlugInGPSConnection, read), sizeof(TPlugInGPSTransfer), offsetof(TPlugInGPSTransfer, user),
      offsetof(TPlugInGPSTransfer, item), offsetof(TPlugInGPSTransfer, kind), sizeof(TPlugInGPSTrackPoint),
      offsetof(TPlugInGPSTrackPoint, longitude), offsetof(TPlugInGPSTrackPoint, altitude2),
      offsetof(TPlugInGPSTrackPoint, time), sizeof(TPlugInGPSTrack), offsetof(TPlugInGPSTrack, number),
      offsetof(TPlugInGPSTrack, start_time), offsetof(TPlugInGPSTrack, duration), sizeof(TPlugInWaypoint),
      offsetof(TPlugInWaypoint, longitude), offsetof(TPlugInWaypoint, name), offsetof(TPlugInWaypoint, symbol)};
  int32_t const total = static_cast<int32_t>(sizeof v / sizeof v[0]);
  // Writes no more than the caller has room for, and nothing through a null pointer. The full
  // count comes back either way, so a caller can notice that its own list has another length.
  for (int32_t i = 0; valores != nullptr && i < n && i < total; ++i) valores[i] = v[i];
  return total;
}

// ---- GPS entries ----

#ifndef QTP_NO_PROTOCOL_DATA
QUORV_PLUGIN_EXPORT int32_t QuorvPlugIn_GPS_GetProtocolData(char const* protocolo, TPlugInGPSCapabilities* c) {
  std::lock_guard<std::mutex> lock(g_lock);
  // Logged before the failure check, so a call that is made to fail or throw still shows up in the
  // log.
  Anota("GetProtocolData:" + Texto_De(protocolo) + ":size=" + std::to_string(c->size));
  if (Falla("GetProtocolData", nullptr)) return 0;
  std::string caps = Ajuste("caps");
  auto* bytes = reinterpret_cast<uint8_t*>(c);
  // "01" clears byte 4 and sets byte 5, and bytes 6 to 15 keep what the caller put there. The
  // first four bytes are skipped because they hold the size.
  for (size_t i = 0; i < caps.size() && i < 12; ++i) bytes[4 + i] = caps[i] == '1' ? 1 : 0;
  // Copied into globals because Ajuste returns a temporary whose text would be gone at the end of
  // the statement. The pointers handed out hold until the next capability request assigns these
  // strings again.
  g_velocidades = Ajuste("speeds");
  g_texto_velocidades = Ajuste("speeds_text");
  // Null when the key was never set and an empty string when it was set to nothing, so a test can
  // try both.
  c->speeds = g_ajustes.count("speeds") != 0 ? g_velocidades.c_str() : nullptr;
  c->speeds_text = g_texto_velocidades.c_str();
  c->default_speed = std::atoi(Ajuste("default").c_str());
  return 1;
}
#endif

QUORV_PLUGIN_EXPORT int32_t QuorvPlugIn_GPS_Open(char const* protocolo, TPlugInGPSConnection* c,
                                                 TPlugInStringCallback* error) {
  // A unique_lock, since the lock has to be dropped in the middle for the port calls.
  std::unique_lock<std::mutex> lock(g_lock);
  Anota("Open:" + Texto_De(protocolo) + ":size=" + std::to_string(c->size) + ":port=" + std::to_string(c->port_id) +
        ":speed=" + std::to_string(c->speed) + ":reserved=" + std::to_string(c->reserved));
  if (Falla("Open", error)) return 0;
  std::string peticion = Ajuste("request");
  if (!peticion.empty()) {
    // The port calls can take up to two seconds; with the lock released, another thread can
    // meanwhile read the log or change settings. The request is already a local copy.
    lock.unlock();
    int32_t escrito = c->write(c, reinterpret_cast<uint8_t const*>(peticion.data()), static_cast<int32_t>(peticion.size()));
    std::string respuesta;
    int32_t n = 0;
    uint8_t buffer[64];
    // The answer is one line; it may come in pieces.
    for (int intento = 0; intento < 20 && respuesta.find('\n') == std::string::npos; ++intento) {
      // Each try waits up to 100 ms, so 20 of them make the 2 s. A read of zero bytes just uses up
      // a try, while a negative result ends the loop.
      n = c->read(c, 100, buffer, sizeof buffer);
      if (n < 0) break;
      respuesta.append(reinterpret_cast<char*>(buffer), static_cast<size_t>(n));
    }
    lock.lock();
    while (!respuesta.empty() && (respuesta.back() == '\n' || respuesta.back() == '\r')) respuesta.pop_back();
    // The read value is the result of the last read, not the total, so a port error shows as a
    // negative number. Neither a failed write nor a missing answer makes the open fail.
    Anota("Line:write=" + std::to_string(escrito) + ":read=" + std::to_string(n) + ":answer=" + respuesta);
  }
  return 1;
}

QUORV_PLUGIN_EXPORT int32_t QuorvPlugIn_GPS_Close(TPlugInGPSConnection* c) {
  std::lock_guard<std::mutex> lock(g_lock);
  // -1 marks a null connection in the log.
  Anota("Close:size=" + std::to_string(c != nullptr ? c->size : -1));
  if (Falla("Close", nullptr)) return 0;
  return 1;
}

QUORV_PLUGIN_EXPORT int32_t QuorvPlugIn_GPS_GetVersion(TPlugInGPSConnection* c, TPlugInStringCallback* texto,
                                                       TPlugInStringCallback* error) {
  std::lock_guard<std::mutex> lock(g_lock);
  Anota("GetVersion:size=" + std::to_string(c->size));
  if (Falla("GetVersion", error)) return 0;
  // Without a version setting the callback still gets an empty text.
  Texto(texto, Ajuste("version"));
  return 1;
}

QUORV_PLUGIN_EXPORT int32_t QuorvPlugIn_GPS_GetTrackList(TPlugInGPSConnection*, TPlugInGPSTransfer* t,
                                                         TMonitorProcessPlugIn* monitor, TPlugInStringCallback* error) {
  std::unique_lock<std::mutex> lock(g_lock);
  Anota("GetTrackList:size=" + std::to_string(t->size) + ":kind=" + std::to_string(t->kind) +
        ":monitor=" + std::to_string(monitor != nullptr));
  if (Falla("GetTrackList", error)) return 0;
  std::string respuestas;
  for (std::string const& item : Parte(Ajuste("tracks"), ';')) {
    std::vector<std::string> campos = Parte(item, ',');
    // Lives on the stack for one turn of the loop, so the receiver has to copy what it wants to
    // keep before its callback returns.
    TPlugInGPSTrack r{};
    r.size = sizeof r;
    r.number = static_cast<int32_t>(Num(campos, 0));
    r.start_time = Num(campos, 1);
    r.duration = Num(campos, 2);
    // Released around the callback so that it may call the test entries without a deadlock. The
    // loop runs over its own split copy, so changed settings do not disturb it.
    lock.unlock();
    int32_t a = t->item(t->user, QUORV_PLUGIN_GPS_ITEM_TRACK, &r);
    lock.lock();
    // The answers are strung together as digits: three items answered with 1 log "answers=111". An
    // answer never stops the loop, so the log also shows what was sent after a refusal.
    respuestas += std::to_string(a);
  }
  Anota("answers=" + respuestas);
  return 1;
}

QUORV_PLUGIN_EXPORT int32_t QuorvPlugIn_GPS_Download_Data(TPlugInGPSConnection*, int32_t item, TPlugInGPSTransfer* t,
                                                          TMonitorProcessPlugIn* monitor, TPlugInStringCallback* error) {
  std::unique_lock<std::mutex> lock(g_lock);
  Anota("Download_Data:item=" + std::to_string(item) + ":size=" + std::to_string(t->size) +
        ":kind=" + std::to_string(t->kind) + ":monitor=" + std::to_string(monitor != nullptr));
  std::string respuestas;
  // Sends one record with the lock released and notes the answer, as in the track list.
  auto Envia = [&](int32_t kind, void const* r) {
    lock.unlock();
    int32_t a = t->item(t->user, kind, r);
    lock.lock();
    respuestas += std::to_string(a);
  };
  if (t->kind == QUORV_PLUGIN_GPS_TRACKS) {
    for (std::string const& p : Parte(Ajuste("points"), ';')) {
      std::vector<std::string> campos = Parte(p, ',');
      TPlugInGPSTrackPoint r{};
      r.size = sizeof r;
      r.longitude = Num(campos, 0);
      r.latitude = Num(campos, 1);
      r.altitude = Num(campos, 2);
      r.altitude2 = Num(campos, 3);
      r.time = Num(campos, 4);
      Envia(QUORV_PLUGIN_GPS_ITEM_TRACK_POINT, &r);
    }
  } else if (t->kind == QUORV_PLUGIN_GPS_WAYPOINTS) {
    // Declared outside the loop so that the pointer in the record stays valid during the callback.
    std::string const largo(3000, 'x');
    for (std::string const& w : Parte(Ajuste("waypoints"), ';')) {
      std::vector<std::string> campos = Parte(w, ',');
      if (w == "SHORT") {
        // Only the size word and the position: the engine must not read past them.
        struct {
          // The size counts the padding before the doubles as well: 24 bytes where a double is
          // aligned to eight.
          int32_t size;
          double longitude, latitude;
        } corto{static_cast<int32_t>(sizeof corto), 1.0, 1.0};
        Envia(QUORV_PLUGIN_GPS_ITEM_WAYPOINT, &corto);
        continue;
      }
      TPlugInWaypoint r{};
      r.size = sizeof r;
      // A field that is not there becomes a null pointer, an empty one an empty string:
      // "A,,flag,2.5,41" has the description "", the symbol "flag" and the altitude 0, while "A"
      // alone has a null description and symbol.
      r.name = campos.size() > 0 && campos[0] == "LONG" ? largo.c_str() : (campos.size() > 0 ? campos[0].c_str() : nullptr);
      r.description = campos.size() > 1 ? campos[1].c_str() : nullptr;
      r.symbol = campos.size() > 2 ? campos[2].c_str() : nullptr;
      r.longitude = Num(campos, 3);
      r.latitude = Num(campos, 4);
      r.altitude = Num(campos, 5);
      Envia(QUORV_PLUGIN_GPS_ITEM_WAYPOINT, &r);
    }
  }
  Anota("answers=" + respuestas);
  // Checked after the records have gone out, unlike in the other entries, so a test can see what
  // happens to data received before a failure.
  if (Falla("Download_Data", error)) return 0;
  return 1;
}

QUORV_PLUGIN_EXPORT int32_t QuorvPlugIn_GPS_Save_Data_Open(TPlugInGPSConnection*, char const* nombre,
                                                           TPlugInGPSTransfer* t, TPlugInStringCallback* error) {
  std::lock_guard<std::mutex> lock(g_lock);
  Anota("Save_Data_Open:" + Texto_De(nombre) + ":size=" + std::to_string(t->size) + ":kind=" + std::to_string(t->kind));
  if (Falla("Save_Data_Open", error)) return 0;
  return 1;
}

QUORV_PLUGIN_EXPORT int32_t QuorvPlugIn_GPS_Save_Data_NewPoint(TPlugInGPSConnection*, TPlugInGPSTransfer*,
                                                               TPlugInGPSTrackPoint const* p, TPlugInWaypoint const* w,
                                                               TPlugInStringCallback* error) {
  std::lock_guard<std::mutex> lock(g_lock);
  // For a waypoint the log tells whether the track point passed along is blank; the reserved words
  // must be zero too for it to count as such.
  bool cero = p->longitude == 0 && p->latitude == 0 && p->altitude == 0 && p->altitude2 == 0 && p->time == 0;
  for (int32_t v : p->reserved) cero = cero && v == 0;
  char posicion[128];
  // Fixed decimals make the log line predictable: a longitude of 2.5 is written as 2.50000.
  std::snprintf(posicion, sizeof posicion, "%.5f,%.5f,%.1f", w->longitude, w->latitude, w->altitude);
  Anota("NewPoint:point=" + std::to_string(p->size) + (cero ? ":zero" : ":notzero") + ":wpt=" +
        std::to_string(w->size) + ":" + Texto_De(w->name) + "," + Texto_De(w->description) + "," +
        Texto_De(w->symbol) + "," + posicion);
  if (Falla("Save_Data_NewPoint", error)) return 0;
  return 1;
}

QUORV_PLUGIN_EXPORT int32_t QuorvPlugIn_GPS_Save_Data_Close(TPlugInGPSConnection*, TPlugInGPSTransfer* t) {
  std::lock_guard<std::mutex> lock(g_lock);
  Anota("Save_Data_Close:kind=" + std::to_string(t->kind));
  // This entry has no error callback, so a set failure shows in the return value alone.
  return Falla("Save_Data_Close", nullptr) ? 0 : 1;
}

QUORV_PLUGIN_EXPORT int32_t QuorvPlugIn_GPS_Delete_Data(TPlugInGPSConnection*, int32_t item, TPlugInGPSTransfer* t,
                                                        TPlugInStringCallback* error) {
  std::lock_guard<std::mutex> lock(g_lock);
  Anota("Delete_Data:item=" + std::to_string(item) + ":kind=" + std::to_string(t->kind));
  return Falla("Delete_Data", error) ? 0 : 1;
}

QUORV_PLUGIN_EXPORT int32_t QuorvPlugIn_GPS_GetRealTimeData(TPlugInGPSConnection*, TPlugInStringCallback* datos,
                                                            int32_t, TPlugInStringCallback* error) {
  std::lock_guard<std::mutex> lock(g_lock);
  Anota("GetRealTimeData");
  if (Falla("GetRealTimeData", error)) return 0;
  // Also the answer when no list was set; it repeats for as long as the test adds nothing.
  if (g_siguiente_tiempo_real >= g_tiempo_real.size()) return QUORV_PLUGIN_GPS_REALTIME_NOTHING_YET;
  // The index moves on before the answer is looked at, so each answer is given once, even an
  // error.
  std::string const respuesta = g_tiempo_real[g_siguiente_tiempo_real++];
  // Only the first colon separates: "1:a:b" gives code 1 and the text "a:b". A bare "2" has no
  // colon, so the whole of it is the code and the text is empty.
  size_t dos_puntos = respuesta.find(':');
  int32_t codigo = std::atoi(respuesta.substr(0, dos_puntos).c_str());
  std::string resto = dos_puntos == std::string::npos ? std::string() : respuesta.substr(dos_puntos + 1);
  if (codigo == 0) Texto(error, resto);
  if (codigo == 1) Texto(datos, resto);
  // Codes other than 0 and 1 go back without any text, which lets a test try values outside the
  // protocol.
  return codigo;
}

}  // extern "C"
