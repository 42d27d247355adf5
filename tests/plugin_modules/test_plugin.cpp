// A format plug-in for the plug-in manager's tests, built in variants by compile definitions (what it
// exports and declares); what it answers is chosen by the name of the file it opens.

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <map>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>

#include "plugins/quorv_plugin.h"

#ifndef QTP_VERSION
// This default and the next apply only when the build passes no definition of its own.
#define QTP_VERSION 4
#endif
#ifndef QTP_DECL
// Fields split by bars and read in groups of three: a number, a label and a short name. The
// default holds four such groups.
#define QTP_DECL "1|Test raster|tst|2|Test calibration|tcal|9|Test waypoints|twpt|10|My receiver|myrcv"
#endif

namespace {

// Held for every access to g_abiertos: the insert on open, the lookup in Nombre and the erase on
// close.
std::mutex g_lock;
// Keyed by the address of the handle, so zone and close calls must pass the very object that was
// opened. A copy is not found, its name reads as empty, no marker matches and the zone falls
// through to the plain gradient.
std::map<TPlugInRasterHandle const*, std::string> g_abiertos;
std::string g_temporal;
// What the tests count: raster opens and closes, zone calls, zone calls in flight now and at most.
std::atomic<int32_t> g_aperturas{0};
std::atomic<int32_t> g_cierres{0};
std::atomic<int32_t> g_zonas{0};
// Goes back to zero by itself as calls end; QuorvPlugIn_Test_Counts does not reset it.
std::atomic<int32_t> g_en_curso{0};
std::atomic<int32_t> g_max_en_curso{0};

// Counts one zone call as in flight for as long as the object lives, so early returns and
// exceptions lower the count too.
struct EnCurso {
  EnCurso() {
    int32_t const n = ++g_en_curso;
    int32_t m = g_max_en_curso.load();
    // Raises the maximum without a lock. A failed exchange reloads m, so the test is repeated on
    // the fresh value: with n = 3 and m = 2, if another thread stores 4 first, m becomes 4 and the
    // loop ends without lowering it.
    while (n > m && !g_max_en_curso.compare_exchange_weak(m, n)) {
    }
  }
  ~EnCurso() { --g_en_curso; }
};

// Hosts may pass no callback; the text is then dropped.
void Texto(TPlugInStringCallback* cb, char const* texto) {
  if (cb != nullptr) cb->set(cb, texto);
}

// Searches from the last slash on, so folder names cannot trigger a behaviour: "/fits/a.tst" does
// not have "fits". Markers are plain substrings, so a name with "fits256" has "fits" as well.
bool Tiene(std::string const& nombre, char const* que) {
  std::string::size_type barra = nombre.find_last_of('/');
  return nombre.find(que, barra == std::string::npos ? 0 : barra) != std::string::npos;
}

// Returns a copy, which stays valid after the lock is released even if another thread closes the
// raster. An unknown handle gives an empty name.
[[maybe_unused]] std::string Nombre(TPlugInRasterHandle const* handle) {
  std::lock_guard<std::mutex> lock(g_lock);
  auto it = g_abiertos.find(handle);
  return it == g_abiertos.end() ? std::string() : it->second;
}

// Binary mode keeps the bytes as given, and an existing file is replaced.
[[maybe_unused]] bool Escribe(std::string const& path, std::string const& bytes) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr) return false;
  std::fwrite(bytes.data(), 1, bytes.size(), f);
  return std::fclose(f) == 0;
}

// Appends the low byte first, as BMP fields need: 70 becomes 46 00 00 00 in hexadecimal.
void U32(std::string& s, uint32_t v) {
  for (int i = 0; i < 4; ++i) s += static_cast<char>((v >> (8 * i)) & 0xff);
}

// A 2 x 2 24-bit bottom-up BMP: bottom row blue, green; top row red, white.
[[maybe_unused]] std::string Bmp() {
  std::string s = "BM";
  // File size: 14 bytes of file header and 40 of info header make 54, then two rows of 8 bytes
  // each.
  U32(s, 54 + 16);
  U32(s, 0);
  U32(s, 54);
  U32(s, 40);
  U32(s, 2);
  U32(s, 2);
  // Two 16-bit fields, one plane and 24 bits per pixel. The explicit length keeps the zero bytes,
  // at which a plain C string would end.
  s += std::string("\x01\x00\x18\x00", 4);
  U32(s, 0);
  U32(s, 16);
  U32(s, 2835);
  U32(s, 2835);
  U32(s, 0);
  U32(s, 0);
  // Pixels are stored blue, green, red. Two of them take 6 bytes, and the last two zeros pad the
  // row to a multiple of 4.
  s += std::string("\xff\x00\x00\x00\xff\x00\x00\x00", 8);
  s += std::string("\x00\x00\xff\xff\xff\xff\x00\x00", 8);
  return s;
}

}  // namespace

#ifdef QTP_UNDEFINED
// Has no definition here. The call in QuorvPlugIn_VersionPriv is what makes the built module refer
// to the symbol, since a declaration alone leaves no reference.
extern "C" int quorv_symbol_nobody_defines(void);
#endif

extern "C" {

#ifndef QTP_NO_VERSION
QUORV_PLUGIN_EXPORT int32_t QuorvPlugIn_Version(void) { return QTP_VERSION; }
#endif
QUORV_PLUGIN_EXPORT char const* QuorvPlugIn_VersionStr(void) { return "Test plug-in 1.0"; }
QUORV_PLUGIN_EXPORT int32_t QuorvPlugIn_VersionPriv(void) {
#ifdef QTP_UNDEFINED
  return quorv_symbol_nobody_defines();
#else
  return 77;
#endif
}
// Copies the folder name, so the caller's buffer may go away. It has to come before zones that
// answer with files and before fetches with relative names, because both build their paths from
// it.
QUORV_PLUGIN_EXPORT int32_t QuorvPlugIn_SetTempFolder(char const* carpeta) {
  g_temporal = carpeta != nullptr ? carpeta : "";
  return 1;
}
#ifndef QTP_NO_INIT
// The value is written before the variants part, so a caller sees 5 even when the call throws or
// returns 0. The pointer must not be null.
QUORV_PLUGIN_EXPORT int32_t QuorvPlugIn_Init(int32_t* valor) {
  *valor = 5;
#ifdef QTP_INIT_THROWS
  throw std::runtime_error("init");
#endif
#ifdef QTP_INIT_ZERO
  return 0;
#else
  return 1;
#endif
}
#endif
QUORV_PLUGIN_EXPORT int32_t QuorvPlugIn_Close(void) { return 1; }
#ifndef QTP_NO_TIPOS
QUORV_PLUGIN_EXPORT char const* QuorvPlugIn_GetTipoArchivos(void) {
#ifdef QTP_NULL_DECL
  return nullptr;
#else
  return QTP_DECL;
#endif
}
#endif

#ifndef QTP_NO_RASTER
// Failures come first: an open that throws or is refused is neither counted nor registered. The
// later markers are independent, so one name may combine several of them.
QUORV_PLUGIN_EXPORT int32_t QuorvPlugIn_Abre_Raster(char const* nombre, TPlugInRasterHandle* handle,
                                                    TPlugInStringCallback* error) {
  std::string n(nombre);
  if (Tiene(n, "throwopen")) throw std::runtime_error("open");
  if (Tiene(n, "failopen")) {
    Texto(error, "cannot open");
    return 0;
  }
  if (Tiene(n, "bomba")) Texto(handle->option_callback, "bomba=1");
  // Two options in a single text, one per line, with CR LF between them.
  if (Tiene(n, "options")) Texto(handle->option_callback, "cache_it=1\r\ncache_dx=256");
  // "useropts": the option lines are the text the test gave as the user value.
  if (Tiene(n, "useropts") && handle->user_value != 0) {
    // The user value is an address held as an integer, so the text must still be alive when the
    // raster is opened.
    Texto(handle->option_callback, reinterpret_cast<char const*>(handle->user_value));
  }
  handle->width = 100;
  handle->height = 80;
  // "fits": the whole raster fits in memory; "fits256" sets a bit the engine does not read.
  if (Tiene(n, "fits")) handle->fits_in_memory = Tiene(n, "fits256") ? 256 : 1;
  // "pal8": an 8-bit raster whose zones come with a palette of their own.
  if (Tiene(n, "pal8")) handle->bits_per_pixel = 8;
  ++g_aperturas;
  std::lock_guard<std::mutex> lock(g_lock);
  // Assignment replaces an old entry, so a handle address used again takes the new name.
  g_abiertos[handle] = n;
  return 1;
}

// Markers are tested from top to bottom and the first one that returns decides the answer; "slow"
// and an unstopped "monitor" only add to what follows. Zero means failure, the other codes tell
// the host how the zone was answered.
QUORV_PLUGIN_EXPORT int32_t QuorvPlugIn_Abre_Zona(TPlugInRasterHandle* handle, int32_t izquierda, int32_t derecha,
                                                  int32_t arriba, int32_t abajo, int32_t* ancho, int32_t* alto,
                                                  TPlugInZoneRequest* peticion, TPlugInStringCallback* error,
                                                  TMonitorProcessPlugIn* monitor) {
  std::string const n = Nombre(handle);
  // Counted before any marker can fail the call, so refused and throwing zones count too.
  ++g_zonas;
  // Must be a named local: an unnamed temporary would be destroyed at the end of the statement and
  // the count would drop at once.
  EnCurso en_curso;
  // Keeps the call in flight long enough for calls from other threads to overlap and show in
  // g_max_en_curso.
  if (Tiene(n, "slow")) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  if (monitor != nullptr && Tiene(n, "monitor")) {
    monitor->table->start(monitor, monitor->host, 10);
    if (monitor->table->stop_requested(monitor, monitor->host) != 0) {
      Texto(error, "stopped");
      return 0;
    }
  }
  if (Tiene(n, "throwzone")) throw std::runtime_error("zone");
  if (Tiene(n, "failzone")) {
    Texto(error, "zone failed");
    return 0;
  }
  if (Tiene(n, "web")) {
    // A web map source: the zone's tile fetched through the host's service from the URL the test gave
    // as the user value, and answered as a file.
    auto const* servicio = static_cast<TPlugInDownloadService const*>(handle->download_object);
    if (servicio == nullptr || handle->user_value == 0) {
      Texto(error, "no download service");
      return 0;
    }
    // Only the left and top edges make the names: a zone at 0, 256 asks for "/tile_0_256.bmp" and
    // is stored as "web_0_256.bmp".
    std::string const url = std::string(reinterpret_cast<char const*>(handle->user_value)) + "/tile_" +
                            std::to_string(izquierda) + "_" + std::to_string(arriba) + ".bmp";
    std::string const fichero = g_temporal + "/web_" + std::to_string(izquierda) + "_" + std::to_string(arriba) + ".bmp";
    TPlugInFetchRequest pide{};
    pide.to_file = 1;
    // The request holds bare pointers into url and fichero, so both strings must outlive the
    // fetch.
    pide.url = url.c_str();
    pide.progress = monitor;
    pide.file_name = fichero.c_str();
    if (servicio->fetch(servicio->context, &pide) == 0) {
      Texto(error, pide.error);
      return 0;
    }
    // The path is cut to the size of the array and always ends in a zero.
    std::snprintf(peticion->answer_path, sizeof peticion->answer_path, "%s", fichero.c_str());
    return QUORV_PLUGIN_ZONE_DONE;
  }
  if (Tiene(n, "empty")) {
    peticion->resolution = 3.5f;
    return QUORV_PLUGIN_ZONE_EMPTY;
  }
  std::string const carpeta = g_temporal;
  // Answers with a file path instead of a bitmap. Empty bytes mean that nothing is written and the
  // path alone is handed over.
  auto responde = [&](std::string const& path, std::string const& bytes) {
    if (!bytes.empty()) Escribe(path, bytes);
    std::snprintf(peticion->answer_path, sizeof peticion->answer_path, "%s", path.c_str());
    return QUORV_PLUGIN_ZONE_DONE;
  };
  if (Tiene(n, "answerfile")) {
    // Sets a negative height although no bitmap is created, so it reaches the host beside the file
    // answer.
    if (Tiene(n, "flip")) peticion->height = -1;
    return responde(carpeta + "/zone.bmp", Bmp());
  }
  if (Tiene(n, "html")) {
    // Not an image in spite of its extension. The escape stops at the letter t, which is no
    // hexadecimal digit, so a single control byte splits the word "title".
    return responde(carpeta + "/zone.png",
                    std::string("<html><head><t\x01tle>502 Bad Gateway from the tile server today</title></head></html>"));
  }
  // Names the raster itself as the answer, a path not built from g_temporal.
  if (Tiene(n, "outside")) return responde(n, std::string());
  if (Tiene(n, "unterminated")) {
    // Fills the whole array and leaves no terminating zero in it.
    std::memset(peticion->answer_path, 'a', sizeof peticion->answer_path);
    return QUORV_PLUGIN_ZONE_DONE;
  }
  // Claims success with neither a bitmap created nor a path written.
  if (Tiene(n, "nobitmap")) return QUORV_PLUGIN_ZONE_DONE;
  if (Tiene(n, "huge")) {
    // At 3 bytes per pixel this asks for 3 * 2^60 bytes, far beyond what 32-bit size arithmetic
    // can hold.
    peticion->width = 1 << 30;
    peticion->height = 1 << 30;
    peticion->bits_per_pixel = 24;
    return peticion->create(peticion) != 0 ? 1 : 0;
  }
  if (Tiene(n, "pal8")) {
    // A grey ramp shifted by the zone count, so each zone's palette differs; "pal8deep" answers at
    // 24 bits instead.
    static uint32_t paleta[256];
    uint32_t const base = static_cast<uint32_t>(g_zonas.load() & 0xff);
    // The factor repeats one grey level in three bytes: 0x12 becomes 0x121212. With base 3, entry
    // 0 is level 3 and entry 255 wraps round to level 2.
    for (uint32_t i = 0; i < 256; ++i) paleta[i] = ((i + base) & 0xff) * 0x010101u;
    peticion->width = *ancho;
    peticion->height = -*alto;
    peticion->bits_per_pixel = Tiene(n, "pal8deep") ? 24 : 8;
    // The request keeps only the pointer, which is why the array is static and not on the stack.
    peticion->palette = paleta;
    if (peticion->create(peticion) == 0) return 0;
    // Each byte is 3: palette entry 3 at 8 bits, or a pixel with all three channels at 3 when the
    // zone is 24 bits deep.
    std::memset(peticion->pixels, 3, static_cast<size_t>(peticion->row_bytes) * static_cast<size_t>(*alto));
    return QUORV_PLUGIN_ZONE_DONE;
  }
  // The zone's pixel (x, y) is blue x, green y, red 7, before sampling.
  peticion->width = *ancho;
  // Size and depth must be set before create, which supplies pixels and row_bytes. The negative
  // height stands for rows stored from the top down.
  peticion->height = -*alto;
  peticion->bits_per_pixel = 24;
  if (peticion->create(peticion) == 0) return 0;
  auto* p = static_cast<uint8_t*>(peticion->pixels);
  for (int32_t y = 0; y < *alto; ++y) {
    for (int32_t x = 0; x < *ancho; ++x) {
      uint8_t* px = p + y * peticion->row_bytes + x * 3;
      // Multiplies before dividing to keep precision: for a zone 0 to 100 wide read as 50 pixels,
      // x = 10 gives 20. Values above 255 wrap in the byte.
      px[0] = static_cast<uint8_t>(izquierda + x * (derecha - izquierda) / *ancho);
      px[1] = static_cast<uint8_t>(arriba + y * (abajo - arriba) / *alto);
      px[2] = 7;
    }
  }
  peticion->resolution = 2.0f;
  return QUORV_PLUGIN_ZONE_DONE;
}

#ifndef QTP_NO_CIERRA
// The name is fetched first, because the erase would lose it and because Nombre takes g_lock
// itself, which is not recursive. Counting and erasing come before the throw, so a close that
// throws still leaves no entry behind.
QUORV_PLUGIN_EXPORT int32_t QuorvPlugIn_Cierra_Raster(TPlugInRasterHandle* handle) {
  std::string const n = Nombre(handle);
  ++g_cierres;
  {
    std::lock_guard<std::mutex> lock(g_lock);
    g_abiertos.erase(handle);
  }
  if (Tiene(n, "throwclose")) throw std::runtime_error("close");
  return 1;
}
#endif

// Test-only entry: the request handed to the host's download service of the open raster, as a plug-in
// of a web source does; a relative file name is taken inside the plug-in's temporary folder. -1 when
// the handle carries no service.
QUORV_PLUGIN_EXPORT int32_t QuorvPlugIn_Test_Fetch(TPlugInRasterHandle* handle, TPlugInFetchRequest* peticion) {
  auto const* servicio = static_cast<TPlugInDownloadService const*>(handle->download_object);
  // A service whose size field differs from the structure compiled here is treated like a missing
  // one.
  if (servicio == nullptr || servicio->size != static_cast<int32_t>(sizeof *servicio)) return -1;
  std::string fichero;
  if (peticion != nullptr && peticion->file_name != nullptr && peticion->file_name[0] != '/') {
    // The string is declared outside this block so that the pointer put in the request stays valid
    // during the fetch.
    fichero = g_temporal + "/" + peticion->file_name;
    peticion->file_name = fichero.c_str();
  }
  return servicio->fetch(servicio->context, peticion);
}

// Test-only entry: the counts since the last call, which starts them again (opens, closes, zone
// calls, the most zone calls in flight at once).
QUORV_PLUGIN_EXPORT void QuorvPlugIn_Test_Counts(int32_t* aperturas, int32_t* cierres, int32_t* zonas,
                                                 int32_t* max_en_curso) {
  *aperturas = g_aperturas.exchange(0);
  *cierres = g_cierres.exchange(0);
  *zonas = g_zonas.exchange(0);
  *max_en_curso = g_max_en_curso.exchange(0);
}

// Here the coordinates choose the behaviour, not the file name: longitude above 100 throws, below
// -100 fails with a message, and latitude above 80 fills the buffer to its end with no terminating
// zero.
QUORV_PLUGIN_EXPORT int32_t QuorvPlugIn_GetLocalizacion(TPlugInRasterHandle* handle, double lon, double lat,
                                                        int32_t, int32_t, char* buffer, int32_t tamanyo,
                                                        TPlugInStringCallback* error) {
  if (lon > 100) throw std::runtime_error("location");
  if (lon < -100) {
    Texto(error, "far away");
    return 0;
  }
  if (lat > 80) {
    std::memset(buffer, 'x', static_cast<size_t>(tamanyo));
    return 1;
  }
  // Without a location value the number is -1, as in "at -1 1.500 42.000".
  std::snprintf(buffer, static_cast<size_t>(tamanyo), "at %d %.3f %.3f",
                handle->location_value != nullptr ? *handle->location_value : -1, lon, lat);
  return 1;
}
#endif  // QTP_NO_RASTER

QUORV_PLUGIN_EXPORT int32_t QuorvPlugIn_Lee_Calibracion(char const* nombre, TPlugInStringCallback* texto,
                                                        TPlugInStringCallback* error) {
  std::string n(nombre);
  if (Tiene(n, "throw")) throw std::runtime_error("calibration");
  // Tested before "fail", which "failmsg" also contains; the other way round the message would not
  // be sent.
  if (Tiene(n, "failmsg")) {
    Texto(error, "bad calibration");
    return 0;
  }
  if (Tiene(n, "fail")) return 0;
  // A map text over one degree; "badproj" names a projection nobody reads.
  if (Tiene(n, "maptext") || Tiene(n, "badproj")) {
    std::string const proyeccion = Tiene(n, "badproj") ? "77,Nothing" : "1";
    Texto(texto, ("QuorvGPS MAP File\r\n<Header>\r\nProjection=" + proyeccion +
                  "\r\nCoordinates=1\r\nDatum=WGS 84\r\n</Header>\r\n<Map>\r\nBitmap=img.bmp\r\n"
                  "BitmapWidth=100\r\nBitmapHeight=100\r\n</Map>\r\n<Calibration>\r\nP0=0,0,A,2,42\r\n"
                  "P1=100,100,A,3,41\r\n</Calibration>\r\n")
                     .c_str());
    return 1;
  }
  // The byte 0xe9 is an accented e in Latin-1, and followed by a space it is not valid UTF-8, so
  // the text shows how the host converts it.
  Texto(texto, ("Caf\xe9 " + n).c_str());
  return 1;
}

#ifndef QTP_WPTS_TEXT_ONLY
QUORV_PLUGIN_EXPORT int32_t QuorvPlugIn_Read_Data(char const* nombre, TPlugInWaypointReception* recepcion,
                                                  TPlugInStringCallback* error) {
  if (recepcion == nullptr || recepcion->add == nullptr) return 0;
  TPlugInWaypoint dato{};
  dato.size = static_cast<int32_t>(sizeof dato);
  dato.longitude = 1.5;
  dato.latitude = 42.0;
  dato.altitude = -9999;
  dato.name = "W1";
  // Without the marker the result is whatever add returns for the single record.
  if (!Tiene(std::string(nombre), "many")) return recepcion->add(recepcion, &dato);
  // "many": a full record, one outside the globe, one of another size and one without texts.
  dato.altitude = 1234.5;
  dato.description = "first";
  dato.symbol = "Flag";
  int32_t aceptados = recepcion->add(recepcion, &dato);
  TPlugInWaypoint fuera = dato;
  fuera.latitude = 95.0;
  aceptados += recepcion->add(recepcion, &fuera);
  TPlugInWaypoint otro_tam = dato;
  otro_tam.size = 20;
  aceptados += recepcion->add(recepcion, &otro_tam);
  // Zero initialisation leaves the text pointers null.
  TPlugInWaypoint sin_textos{};
  sin_textos.size = static_cast<int32_t>(sizeof sin_textos);
  sin_textos.longitude = -3.25;
  sin_textos.latitude = 40.5;
  sin_textos.altitude = -9999;
  aceptados += recepcion->add(recepcion, &sin_textos);
  // Taking add to return 1 for an accepted record, the full one and the one without texts make 2;
  // latitude 95 and the size of 20 must add nothing.
  if (aceptados != 2) {
    Texto(error, "the engine took a wrong record");
    return 0;
  }
  return 1;
}
// Fails with a message of its own, so a test can tell that the host chose this entry.
QUORV_PLUGIN_EXPORT int32_t QuorvPlugIn_Read_Wpts2(char const*, TPlugInWaypointReception*,
                                                   TPlugInStringCallback* error) {
  Texto(error, "Read_Wpts2 used");
  return 0;
}
#endif
// Stays exported when QTP_WPTS_TEXT_ONLY removes the two readers above, and is then the only way
// to get waypoints.
QUORV_PLUGIN_EXPORT int32_t QuorvPlugIn_Read_Wpts(char const* nombre, TPlugInStringCallback* texto,
                                                  TPlugInStringCallback* error) {
  if (Tiene(std::string(nombre), "fail")) {
    Texto(error, "no waypoints");
    return 0;
  }
  if (Tiene(std::string(nombre), "own")) {
    // The waypoints as a text of the engine's own waypoint format.
    Texto(texto,
          "G  WGS 84\r\nU  1\r\n"
          "W  Own_one A 42.5000000N 1.5000000E 01-JAN-2020 10:00:00 850.0 from text\r\n"
          "W  Own_two A 42.6000000N 1.6000000E 27-MAR-62 00:00:00 -9999\r\n");
    return 1;
  }
  if (Tiene(std::string(nombre), "badtext")) {
    Texto(texto, "W  short\r\n");
    return 1;
  }
  Texto(texto, "W1,1.5,2.5");
  return 1;
}

QUORV_PLUGIN_EXPORT int32_t QuorvPlugIn_GPS_Open(char const*, TPlugInGPSConnection*, TPlugInStringCallback*) {
  throw std::runtime_error("gps");
}
QUORV_PLUGIN_EXPORT int32_t QuorvPlugIn_GPS_GetVersion(TPlugInGPSConnection* conexion, TPlugInStringCallback* texto,
                                                       TPlugInStringCallback* error) {
  if (conexion == nullptr) {
    Texto(error, "no connection");
    return 0;
  }
  Texto(texto, "version=Test 1\r\nSN=123");
  return 1;
}
// Asks for a stop before starting the progress and returns what increment answers. Unlike the zone
// call, it needs a monitor that is not null.
QUORV_PLUGIN_EXPORT int32_t QuorvPlugIn_GPS_GetTrackList(TPlugInGPSConnection*, TPlugInGPSTransfer*, TMonitorProcessPlugIn* monitor,
                                                         TPlugInStringCallback*) {
  if (monitor->table->stop_requested(monitor, monitor->host) != 0) return 0;
  monitor->table->start(monitor, monitor->host, 4);
  return monitor->table->increment(monitor, monitor->host, 1);
}

}  // extern "C"
