/*
 * Carries the host's calls into map plug-ins and turns their answers into host types. Open_Raster
 * picks a plug-in by file name and stores its index in the handle; Read_Zone, Get_Location_Text
 * and Close_Raster work from that index, so a handle has to be opened first, and closing it sets
 * the index back to -1. Plug-ins answer through C records whose callbacks write into host objects
 * that live for the one call. An exception thrown by a plug-in entry is caught here instead of
 * reaching the caller. Threads share the locked set of registered memory blocks and an atomic
 * count of failed zones.
 */
#include "engine/maps/plugin_calls.h"

#include <stdlib.h>
#include <sys/stat.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <set>
#include <string>

#include "engine/base/color_ig.h"
#include "engine/base/dustring.h"
#include "engine/base/fitx_utils.h"
#include "engine/base/monitor_proc.h"
#include "engine/base/registra.h"
#include "engine/base/string_nom_fitx.h"
#include "engine/geo/punto_coord.h"
#include "engine/graphics/images/dib_ig.h"
#include "engine/graphics/images/dib_ig_format.h"
#include "engine/maps/lista_mapas_plugin.h"
#include "platform/file_system.h"

namespace {

// Failures numbered below this are logged: with 20, the first 19 of the process get a log line and
// later ones are only counted, so a plug-in that fails on zone after zone cannot flood the log.
constexpr int32_t kMaxFallosRegistrados = 20;
std::atomic<int32_t> g_fallos_zona{0};

char const kNoPlugIn[] = "There is No plugIn for this extension";

// The lock and the set are function-local statics, built on first use, so a block created while
// other globals are still being initialized finds them ready.
std::mutex& Lock_Rmap() {
  static std::mutex lock;
  return lock;
}
// A multiset because two live blocks over the same address, size and extension share one name; the
// name stays registered until the last of them is destroyed.
std::multiset<std::string>& Bloques_Rmap() {
  static std::multiset<std::string> bloques;
  return bloques;
}

// The name as a plug-in opens it: a registered block's name as it is, a file as a system path.
std::string Nombre_Para_PlugIn(char const* nom_fitx) {
  if (TBloqueRmap::Es_Rmap(nom_fitx)) return nom_fitx;
  return plat::SystemName(TStringNomFitx(nom_fitx).Nombre_Sistema().c_str());
}

// "rmap:" names reach a plug-in only for a block registered now, so no name from a map file or an
// index makes a plug-in read memory.
bool Rmap_Permitido(char const* nom_fitx, DString& error) {
  // The prefix test ignores case but the lookup does not, so "RMAP:4096,100.tif" counts as a block
  // name and is refused even while "rmap:4096,100.tif" is registered. The registry lock is
  // released before the plug-in runs, so the caller has to keep the block alive through the whole
  // call.
  if (!TBloqueRmap::Es_Rmap(nom_fitx) || TBloqueRmap::Registrado(nom_fitx)) return true;
  error = "Not a registered memory block: ";
  error += nom_fitx;
  return false;
}

// The real path of an existing file or folder, empty when it cannot be resolved.
std::string Real(std::string const& path) {
  // Given a null buffer, realpath allocates the result with malloc, hence the copy and the free
  // below. It follows links and removes "..", and it fails for a path that does not exist.
  char* r = realpath(path.c_str(), nullptr);
  if (r == nullptr) return std::string();
  std::string s(r);
  free(r);
  return s;
}

// Monitor table: each operation works on the host the object carries.
TMonitorProc* Host(TMonitorProcessPlugIn* self) {
  return self != nullptr ? static_cast<TMonitorProc*>(self->host) : nullptr;
}
void Monitor_Start(TMonitorProcessPlugIn* self, void*, int32_t total) {
  if (TMonitorProc* m = Host(self)) m->Start(total);
}
int32_t Monitor_Incre(TMonitorProcessPlugIn* self, void*, int32_t pasos) {
  TMonitorProc* m = Host(self);
  // Without a host monitor this answers 1 while Monitor_Stop answers 0, so a plug-in run with no
  // monitor is never told to stop.
  return m == nullptr || m->Incre(pasos) ? 1 : 0;
}
void Monitor_Nada(TMonitorProcessPlugIn*, void*) {}
int32_t Monitor_Stop(TMonitorProcessPlugIn* self, void*) {
  TMonitorProc* m = Host(self);
  return m != nullptr && m->HayStop() ? 1 : 0;
}
// The entries are positional and must follow the field order of the table type. Static storage
// keeps the pointer held by each monitor object valid.
constexpr TMonitorProcessPlugInTable kTablaMonitor = {Monitor_Start, Monitor_Incre, Monitor_Nada, Monitor_Stop};

// A server error page passed through as the answer: "html error: " and 40 bytes from byte 14, control
// bytes shown as "?".
bool Texto_Html(std::string const& path, DString& error) {
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (f == nullptr) return false;
  char cabecera[7] = {};
  size_t n = std::fread(cabecera, 1, 6, f);
  // The seventh byte of cabecera stays zero, which ends the strstr search. A leading "<" is
  // enough; otherwise "<h" must lie within the first six bytes, as in " <html". A file shorter
  // than six bytes is not taken for a page.
  bool html = n == 6 && (std::memcmp(cabecera, "<HTML>", 6) == 0 || cabecera[0] == '<' ||
                         std::strstr(cabecera, "<h") != nullptr);
  if (html) {
    char salto[8];
    char texto[41] = {};
    size_t leidos = 0;
    // Six bytes are already read, so skipping eight puts the text at byte 14. If the skip comes up
    // short, leidos stays 0 and the message is the bare "html error: ".
    if (std::fread(salto, 1, 8, f) == 8) leidos = std::fread(texto, 1, 40, f);
    for (size_t i = 0; i < leidos; ++i) {
      // Zero bytes are replaced too, so one in the middle does not cut the message short.
      if (static_cast<unsigned char>(texto[i]) < 32) texto[i] = '?';
    }
    texto[leidos] = 0;
    error = "html error: ";
    error += texto;
  }
  std::fclose(f);
  return html;
}

}  // namespace

// Returns the resolved path when it lies inside the plug-in's temporary folder, and an empty
// string otherwise. Both sides are resolved before they are compared, so links and ".." cannot
// make an outside path look like an inside one. With existente the file itself must exist; without
// it only its parent folder must, since the file may be about to be written.
DString TFormatMapaPlugIn::Dentro_De_Temporal(char const* path, bool existente) const {
  if (carpeta_temporal.IsEmpty() || path == nullptr) return DString();
  std::string const carpeta = Real(plat::SystemName(carpeta_temporal.Nombre_Sistema().c_str()));
  std::string fichero;
  if (existente) {
    fichero = Real(path);
  } else {
    std::string const p(path);
    size_t const barra = p.rfind('/');
    std::string const hoja = barra == std::string::npos ? std::string() : p.substr(barra + 1);
    // The leaf is appended without being resolved, so "." and ".." have to be refused here. A path
    // with no slash, or one ending in a slash, gives an empty leaf and is refused as well.
    if (hoja.empty() || hoja == "." || hoja == "..") return DString();
    // For a file directly under the root the slash is at 0 and the substring would be empty, so
    // "/" is passed explicitly.
    std::string const padre = Real(barra == 0 ? std::string("/") : p.substr(0, barra));
    if (!padre.empty()) fichero = padre + "/" + hoja;
    // A link or a folder in the name's place would take the write somewhere else.
    struct stat estado;
    // lstat looks at a link itself where stat would follow it. A name that does not exist yet
    // passes, as does an existing regular file.
    if (lstat(fichero.c_str(), &estado) == 0 && !S_ISREG(estado.st_mode)) return DString();
  }
  // The slash test stops a sibling folder that shares the prefix. With the folder "/tmp/q" (6
  // characters), "/tmp/qq/a.png" matches the first six but has "q" at index 6 and is refused;
  // "/tmp/q/a.png" has "/" there and passes. The size test needs at least one character after that
  // slash.
  if (carpeta.empty() || fichero.size() <= carpeta.size() + 1 || fichero.compare(0, carpeta.size(), carpeta) != 0 ||
      fichero[carpeta.size()] != '/') {
    return DString();
  }
  return DString(fichero.c_str());
}

// ---- Records handed to plug-ins ----

TPlugInStringCallbackHost::TPlugInStringCallbackHost() {
  // The record points into this object's own members, so it is valid only while the object lives
  // and would point at the wrong strings if the object were copied. The receiving pointer loses
  // its type here and Plugin_Set_String casts it back, so it must be the address of a DString.
  registro_.set = Plugin_Set_String;
  registro_.receiving_string = &texto_;
  registro_.engine_string = &motor_;
}

extern "C" void Plugin_Set_String(TPlugInStringCallback* registro, char const* texto) {
  if (registro == nullptr || registro->receiving_string == nullptr) return;
  *static_cast<DString*>(registro->receiving_string) = texto != nullptr ? texto : "";
}

extern "C" int32_t Plugin_Create_Bitmap(TPlugInZoneRequest* peticion) {
  if (peticion == nullptr) return 0;
  auto* destino = static_cast<TDibIG*>(peticion->target);
  // Both answers are cleared before the target is checked, so a null target or a refused size
  // leaves no pointer or row size from an earlier call.
  peticion->pixels = nullptr;
  peticion->row_bytes = 0;
  if (destino == nullptr) return 0;
  int const bits = peticion->bits_per_pixel;
  int colores = 0;
  // A palette counts only for depths of 1 to 8 bits; for deeper bitmaps, or with no palette given,
  // the bitmap is created with 0 colours.
  if (peticion->palette != nullptr && bits >= 1 && bits <= 8) colores = TDibIG::NumColoresDepth(bits);
  if (!destino->Crea(peticion->width, peticion->height, bits, colores, peticion->palette, false)) return 0;
  peticion->pixels = destino->GetBits();
  peticion->row_bytes = destino->LineSizeBytes();
  if (bits == 16) peticion->pixel_format = 565;
  return peticion->pixels != nullptr ? 1 : 0;
}

extern "C" int32_t Plugin_Host_Callback(TPlugInRasterHandle* handle, int32_t a, int32_t b) {
  if (handle == nullptr || handle->plugin_list == nullptr) return 0;
  // Open_Raster stored its own list in this untyped field, which is what makes the cast valid. The
  // list must therefore stay at the same address while handles opened through it are in use.
  auto* lista = static_cast<TListaMapasPlugIn*>(handle->plugin_list);
  return lista->funcion_host != nullptr ? lista->funcion_host(nullptr, a, b) : 0;
}

TMonitorProcessPlugInPriv::TMonitorProcessPlugInPriv(TMonitorProc* host) {
  // The host monitor is borrowed, not owned, and may be null: the table's functions check it on
  // each call.
  objeto_.table = &kTablaMonitor;
  objeto_.host = host;
}

// ---- Options ----

void TPlugInRasterOptions::Parse(char const* texto) {
  if (texto == nullptr || *texto == 0) return;
  layer_scales.Clear(true);
  Vector<DString> lineas(0, 20);
  CDString(texto).Separa_En_Palabras("\r\n", lineas, -1, false, -1);
  for (int32_t i = 0; i < lineas.Count(); ++i) {
    Vector<DString> partes(0, 2);
    lineas[i].Separa_En_Palabras("=", partes, 2, true);
    // A line that does not split into exactly two parts is skipped, and a key not in the chain
    // below is ignored, so a plug-in may send options this host does not know.
    if (partes.Count() != 2) continue;
    DString const& k = partes[0];
    DString const& v = partes[1];
    // Flags are read as numbers: "1" sets one and "0" clears it.
    bool const b = v.atoi() != 0;
    if (k == "constant_palete") constant_palete = b;
    else if (k == "cache_it") cache_it = b;
    else if (k == "cache_dx") cache_dx = v.atoi();
    else if (k == "cache_dy") cache_dy = v.atoi();
    else if (k == "cache_canRecell") cache_canRecell = b;
    else if (k == "cache_quality") cache_quality = v.atof(false);
    else if (k == "cache_multithread") cache_multithread = b;
    else if (k == "concurrent") concurrent = v.atoi();
    else if (k == "bomba") bomba = b;
    else if (k == "reload") reload = b;
    else if (k == "barritas") barritas = b;
    else if (k == "cutsburder") cutsburder = b;
    else if (k == "cache_disk") cache_disk = b;
    else if (k == "pixelformat") pixelformat = v.atoi();
    else if (k == "numcolors") numcolors = v.atoi();
    else if (k == "num_levels") num_levels = v.atoi();
    else if (k == "layer_scales") {
      // Emptied again because a second layer_scales line replaces the first instead of adding to
      // it.
      layer_scales.Clear(true);
      Vector<DString> palabras(0, 10);
      v.Separa_En_Palabras(",", palabras, -1, false);
      for (int32_t p = 0; p < palabras.Count(); ++p) layer_scales.Insert_New() = palabras[p].atof(false);
    } else if (k == "palette") {
      Vector<DString> palabras(0, 16);
      v.Separa_En_Palabras(",", palabras, -1, false);
      delete[] palette;
      // At least one zeroed element is allocated, so palette is not null after this key even when
      // the list has no entries; num_palette holds the true count.
      palette = new uint32_t[palabras.Count() > 0 ? palabras.Count() : 1]();
      num_palette = palabras.Count();
      for (int32_t p = 0; p < palabras.Count(); ++p) {
        // Eight hex digits are the most that fit in 32 bits, so longer words are cut before
        // conversion. "FF8000" becomes 0x00FF8000: red 255, green 128, blue 0.
        palette[p] = static_cast<uint32_t>(std::strtoul(palabras[p].SubString(0, 8).c_str(), nullptr, 16));
      }
    }
  }
}

// ---- Memory blocks ----

TBloqueRmap::TBloqueRmap(void const* datos, uint64_t n, char const* extension) {
  // Room for the longest case: "rmap:" takes 5 characters, two 64-bit decimals up to 20 each, the
  // comma and the dot 2, and the terminator 1, 48 in all. The extension can have any length, so it
  // is added to the string afterwards. Address 4096, size 100 and "tif" give "rmap:4096,100.tif".
  // The data is not copied and must outlive this object.
  char texto[80];
  std::snprintf(texto, sizeof texto, "rmap:%llu,%llu.", static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(datos)),
                static_cast<unsigned long long>(n));
  nombre_ = texto;
  nombre_ += extension != nullptr ? extension : "";
  std::lock_guard<std::mutex> lock(Lock_Rmap());
  Bloques_Rmap().insert(nombre_.c_str());
}

TBloqueRmap::~TBloqueRmap() {
  std::lock_guard<std::mutex> lock(Lock_Rmap());
  // Erasing through the iterator removes one entry; erasing by key would also unregister other
  // live blocks with the same name.
  auto it = Bloques_Rmap().find(nombre_.c_str());
  if (it != Bloques_Rmap().end()) Bloques_Rmap().erase(it);
}

bool TBloqueRmap::Es_Rmap(char const* nombre) { return nombre != nullptr && strncasecmp(nombre, "rmap:", 5) == 0; }

bool TBloqueRmap::Registrado(char const* nombre) {
  if (nombre == nullptr) return false;
  std::lock_guard<std::mutex> lock(Lock_Rmap());
  return Bloques_Rmap().count(nombre) > 0;
}

// ---- Calls ----

int32_t TListaMapasPlugIn::Fallos_Zona() { return g_fallos_zona.load(); }

// Finds the plug-in for the name, lets it open the raster, then reads the option lines it sent
// back. The handle is left untouched when no plug-in fits, the entry is absent or the block name
// is refused. After success its plugin_index ties it to that plug-in until Close_Raster.
bool TListaMapasPlugIn::Open_Raster(char const* nom_fitx, TPlugInRasterHandle* handle, TPlugInRasterOptions& opciones,
                                    DString& error, intptr_t valor_usuario) {
  if (handle == nullptr || nom_fitx == nullptr) return false;
  int32_t const indice = Find_Raster_Type(TStringNomFitx(nom_fitx), false);
  if (indice < 0) {
    error = kNoPlugIn;
    return false;
  }
  TFormatMapaPlugIn& p = plugins[indice];
  if (p.entradas.Abre_Raster == nullptr) {
    error = "QuorvPlugIn_Abre_Raster not present";
    return false;
  }
  if (!Rmap_Permitido(nom_fitx, error)) return false;
  TPlugInStringCallbackHost texto_opciones;
  TPlugInStringCallbackHost texto_error;
  handle->plugin_index = indice;
  handle->option_callback = texto_opciones.Record();
  handle->plugin_list = this;
  handle->host_callback = Plugin_Host_Callback;
  handle->user_value = valor_usuario;
  std::string const nombre = Nombre_Para_PlugIn(nom_fitx);
  int32_t resultado = 0;
  bool excepcion = false;
  try {
    resultado = p.entradas.Abre_Raster(nombre.c_str(), handle, texto_error.Record());
  } catch (...) {
    excepcion = true;
    resultado = 0;
  }
  // The callback record belongs to a local of this method, while the handle lives on, so the
  // pointer is dropped before returning.
  handle->option_callback = nullptr;
  if (!texto_error.Texto().IsEmpty()) error = texto_error.Texto();
  // Set after the plug-in's own text, so an exception is what the caller reads even if the plug-in
  // had reported something first.
  if (excepcion) error = "Exception in QuorvPlugIn_Abre_Raster";
  // Options are read even when the open failed, because bomba can arrive either way. Keys the
  // plug-in does not name keep the value opciones came in with.
  opciones.Parse(texto_opciones.Texto().c_str());
  if (opciones.bomba) {
    // Out of service, not out of the list: other open handles keep their index, another thread may be
    // inside the library, and the file on disk is not ours to delete.
    p.fuera_de_servicio = true;
    // This refusal is silent: the caller gets false with no text, whatever the plug-in returned.
    error = "";
    handle->plugin_index = -1;
    return false;
  }
  if (resultado == 0) handle->plugin_index = -1;
  return resultado != 0;
}

// A plug-in can answer in two ways: by filling destino through Plugin_Create_Bitmap, or by naming
// an image file in answer_path, which is loaded into destino here. An empty zone becomes a small
// grey bitmap and counts as success. movido tells the caller that the answer file now sits at the
// cache name.
bool TListaMapasPlugIn::Read_Zone(TPlugInRasterHandle* handle, int32_t izquierda, int32_t arriba, int32_t derecha,
                                  int32_t abajo, int32_t* ancho, int32_t* alto, TDibIG& destino, TMonitorProc* monitor,
                                  DString& error, double& resolucion, char const* nom_cache, bool& movido) {
  movido = false;
  if (handle == nullptr) return false;
  TFormatMapaPlugIn* p = En_Servicio(handle->plugin_index);
  if (p == nullptr || p->entradas.Abre_Zona == nullptr) return false;
  TPlugInZoneRequest peticion{};
  peticion.size = sizeof(TPlugInZoneRequest);
  peticion.target = &destino;
  peticion.create = Plugin_Create_Bitmap;
  // The value the caller gets when the plug-in makes the bitmap but states no resolution.
  peticion.resolution = -1.0f;
  error = "";
  TPlugInStringCallbackHost texto_error;
  TMonitorProcessPlugInPriv mon(monitor);
  int32_t resultado = 0;
  try {
    // The entry takes left, right, top, bottom, while this method takes left, top, right, bottom;
    // the change of order is intended by the two signatures.
    resultado = p->entradas.Abre_Zona(handle, izquierda, derecha, arriba, abajo, ancho, alto, &peticion,
                                      texto_error.Record(), mon.Objeto());
  } catch (...) {
    resultado = 0;
    error = "Exception in AbreZona";
  }
  if (resultado == QUORV_PLUGIN_ZONE_DONE && peticion.answer_path[0] != 0) {
    // The request starts zeroed, but the plug-in may fill the whole array. Without a terminator
    // inside it, reading it as a string would run past its end.
    if (std::memchr(peticion.answer_path, 0, sizeof peticion.answer_path) == nullptr) {
      error = "Plug-in answer file name is not terminated";
      return false;
    }
    // The file is moved or deleted further down, so the path is held to the plug-in's temporary
    // folder first. A refused path returns before either happens, leaving that file where it is.
    std::string const fichero = p->Dentro_De_Temporal(peticion.answer_path, true).c_str();
    if (fichero.empty()) {
      error = "Plug-in answer file outside its temporary folder: ";
      error += peticion.answer_path;
      return false;
    }
    TStringNomFitx respuesta;
    respuesta.Set_Nombre_Sistema(plat::InternalName(fichero.c_str()).c_str());
    TDibIGformat imagen;
    bool const leido = imagen.Lee(respuesta.c_str(), error, monitor);
    if (leido) {
      destino.Swap(imagen);
      if (peticion.height == -1) destino.SetYDirection(false, 0);
      if (nom_cache != nullptr && *nom_cache != 0) {
        TStringNomFitx cache(nom_cache);
        // The cache file takes the answer's extension so that its name matches the format actually
        // stored: a cache name "z12.dat" with a PNG answer becomes "z12.png".
        cache.Cambia_Ext(respuesta.extension());
        movido = TFitxUtils::Move_File(respuesta, cache);
      }
    } else {
      // Replaces the image reader's error only if the file looks like an HTML page. It has to run
      // before the deletion below, since it opens the file again.
      Texto_Html(fichero, error);
    }
    // The answer file goes unless the cache took it, which covers a failed read, a failed move and
    // a caller with no cache name.
    if (!movido) TFitxUtils::Delete_File(respuesta);
    return leido;
  }
  if (resultado == QUORV_PLUGIN_ZONE_DONE && destino.GetBits() == nullptr) {
    // Success without a bitmap would hand the caller an empty zone as if it were the image.
    error = "The plug-in made no zone bitmap";
    resultado = 0;
  }
  if (resultado == QUORV_PLUGIN_ZONE_EMPTY) {
    if (ancho != nullptr) *ancho = 16;
    if (alto != nullptr) *alto = -16;
    destino.Crea(16, -16, 16);
    destino.SetAllPixels(TColoresIG::F_LtGray());
  }
  if (resultado == QUORV_PLUGIN_ZONE_DONE || resultado == QUORV_PLUGIN_ZONE_EMPTY) {
    resolucion = peticion.resolution;
    return true;
  }
  // A text set by the host, such as the exception or missing bitmap message, takes precedence over
  // the plug-in's.
  if (error.IsEmpty()) error = texto_error.Texto();
  // The increment returns a number of its own to each failure, so threads failing together cannot
  // log the same count twice.
  int32_t const fallos = ++g_fallos_zona;
  if (fallos < kMaxFallosRegistrados) {
    if (TRegistra* log = TRegistra::Comun()) log->Log(error.c_str(), true);
  }
  return false;
}

// Reads the plug-in list directly, without the En_Servicio lookup of the other handle calls and
// without testing fuera_de_servicio, so a handle opened before its plug-in was put out of service
// still reaches Cierra_Raster.
void TListaMapasPlugIn::Close_Raster(TPlugInRasterHandle* handle) {
  if (handle == nullptr) return;
  int32_t const indice = handle->plugin_index;
  if (indice < 0 || indice >= plugins.Count()) return;
  TFormatMapaPlugIn& p = plugins[indice];
  if (p.libreria != nullptr && p.entradas.Cierra_Raster != nullptr) {
    try {
      p.entradas.Cierra_Raster(handle);
    } catch (...) {
      // The change report carries the code; no receiver is installed, so nothing more is made of it.
      Notify_Element_Change(&p, 9001, 1);
    }
  }
  // Done even when the entry is absent or threw, so a second close of the same handle returns at
  // the range check.
  handle->plugin_index = -1;
}

// texto carries the place name on true and an "Err1" or "Err2" message on false, so only the
// return value tells them apart. A call refused before reaching the plug-in leaves texto as it
// was.
bool TListaMapasPlugIn::Get_Location_Text(TPlugInRasterHandle* handle, TPuntoCoord const& posicion, DString& texto) {
  if (handle == nullptr) return false;
  TFormatMapaPlugIn* p = En_Servicio(handle->plugin_index);
  if (p == nullptr || p->entradas.GetLocalizacion == nullptr) return false;
  TPuntoGrados g;
  posicion.Get_Grados(g, -1);
  int32_t valor = 10;
  // The handle points at this local only during the call; both the exception path and the normal
  // one clear it before valor goes away.
  handle->location_value = &valor;
  char buffer[1010] = {};
  TPlugInStringCallbackHost texto_error;
  int32_t resultado = 0;
  try {
    resultado = p->entradas.GetLocalizacion(handle, g.lon, g.lat, 0, 0, buffer, QUORV_PLUGIN_LOCATION_BUFFER,
                                            texto_error.Record());
  } catch (...) {
    handle->location_value = nullptr;
    texto = "Err2 T-PlugIn::Coords_a_Geocode";
    return false;
  }
  handle->location_value = nullptr;
  // Ends the text even if the plug-in filled the full size it was given. The constant has to stay
  // below the buffer's 1010 bytes for this index to be valid.
  buffer[QUORV_PLUGIN_LOCATION_BUFFER] = 0;
  if (resultado != 0) {
    texto = buffer;
    return true;
  }
  texto = "Err1 ";
  texto += texto_error.Texto();
  return false;
}

bool TListaMapasPlugIn::Read_Calibration(char const* nom_fitx, DString& calibracion, DString& error) {
  if (nom_fitx == nullptr) return false;
  TStringNomFitx fitx(nom_fitx);
  int32_t indice = Find_Calibration_Type(fitx);
  // A format with no calibration type of its own falls back to the plug-in that reads its raster.
  if (indice < 0) indice = Find_Raster_Type(fitx, false);
  if (indice < 0) {
    error = kNoPlugIn;
    return false;
  }
  TFormatMapaPlugIn& p = plugins[indice];
  if (p.entradas.Lee_Calibracion == nullptr) {
    error = "QuorvPlugIn_Lee_Calibracion not present";
    return false;
  }
  if (!Rmap_Permitido(nom_fitx, error)) return false;
  TPlugInStringCallbackHost texto;
  TPlugInStringCallbackHost texto_error;
  std::string const nombre = Nombre_Para_PlugIn(nom_fitx);
  int32_t resultado = 0;
  try {
    resultado = p.entradas.Lee_Calibracion(nombre.c_str(), texto.Record(), texto_error.Record());
  } catch (...) {
    error = "Exception in QuorvPlugIn_Lee_Calibracion";
    return false;
  }
  // Text is kept whatever the result says, and an empty answer leaves the caller's calibration
  // unchanged.
  if (!texto.Texto().IsEmpty()) {
    calibracion = texto.Texto();
    calibracion.SetCodepage(1, DUString::default_codepage);
  }
  if (!texto_error.Texto().IsEmpty()) error = texto_error.Texto();
  // The generic text appears only when nothing else is in error. error is not cleared on entry, so
  // a text the caller left there also keeps it out.
  if (resultado == 0 && error.IsEmpty()) error = "Error in QuorvPlugIn_Lee_Calibracion";
  return resultado != 0;
}

// Uses the first entry present, in the order Read_Data, Read_Wpts2, Read_Wpts. The first two
// deliver through recepcion and leave texto empty on success; only Read_Wpts fills it.
bool TListaMapasPlugIn::Read_Waypoints(char const* nom_fitx, DString& texto, DString& error,
                                       TPlugInWaypointReception* recepcion) {
  if (nom_fitx == nullptr) return false;
  int32_t const indice = Find_Waypoint_Type(TStringNomFitx(nom_fitx));
  if (indice < 0) {
    error = kNoPlugIn;
    return false;
  }
  TFormatMapaPlugIn::Entradas const& e = plugins[indice].entradas;
  if (e.Read_Data == nullptr && e.Read_Wpts2 == nullptr && e.Read_Wpts == nullptr) {
    error = "QuorvPlugIn_Read_Wpts not present";
    return false;
  }
  TPlugInStringCallbackHost texto_cb;
  TPlugInStringCallbackHost texto_error;
  std::string const nombre = Nombre_Para_PlugIn(nom_fitx);
  int32_t resultado = 0;
  // Updated before each alternative call so that the handler can name the entry that threw.
  char const* entrada = "QuorvPlugIn_Read_Data";
  try {
    if (e.Read_Data != nullptr) {
      resultado = e.Read_Data(nombre.c_str(), recepcion, texto_error.Record());
    } else if (e.Read_Wpts2 != nullptr) {
      entrada = "QuorvPlugIn_Read_Wpts2";
      resultado = e.Read_Wpts2(nombre.c_str(), recepcion, texto_error.Record());
    } else {
      entrada = "QuorvPlugIn_Read_Wpts";
      resultado = e.Read_Wpts(nombre.c_str(), texto_cb.Record(), texto_error.Record());
    }
  } catch (...) {
    error = "Exception in ";
    error += entrada;
    return false;
  }
  if (resultado == 0) {
    error = texto_error.Texto();
    return false;
  }
  texto = texto_cb.Texto();
  return true;
}

// ---- GPS wrappers ----

namespace {

// Runs one GPS entry; a throw becomes 0 with "Exception in " and the entry's name.
template <class F>
int32_t Llama_GPS(char const* entrada, DString* error, F&& llamada) {
  // A throw and a plain failure both give 0, so callers need one test. error is null for the
  // entries whose wrappers have no error to fill.
  try {
    return llamada();
  } catch (...) {
    if (error != nullptr) {
      *error = "Exception in ";
      *error += entrada;
    }
    return 0;
  }
}

int32_t No_Presente(char const* entrada, DString& error) {
  error = entrada;
  error += " not present";
  return 0;
}

void Copia_Error(int32_t resultado, TPlugInStringCallbackHost const& cb, DString& error) {
  // After a throw resultado is 0 too, so a text the plug-in set before throwing replaces the
  // "Exception in" message, the reverse of Open_Raster's order.
  if (resultado == 0 && !cb.Texto().IsEmpty()) error = cb.Texto();
}

}  // namespace

int32_t TFormatMapaPlugIn::GPS_GetProtocolData(char const* protocolo, TPlugInGPSCapabilities* capacidades) {
  // There is no error argument here, so an absent entry, a throw and a refusal all look the same
  // to the caller: 0.
  if (entradas.GPS_GetProtocolData == nullptr) return 0;
  return Llama_GPS("QuorvPlugIn_GPS_GetProtocolData", nullptr,
                   [&] { return entradas.GPS_GetProtocolData(protocolo, capacidades); });
}

int32_t TFormatMapaPlugIn::GPS_Open(char const* protocolo, TPlugInGPSConnection* conexion, DString& error) {
  if (entradas.GPS_Open == nullptr) return No_Presente("QuorvPlugIn_GPS_Open", error);
  TPlugInStringCallbackHost cb;
  // The pattern of the GPS wrappers that report errors: an absent entry is named in error, the
  // call runs under Llama_GPS with a local callback record, and Copia_Error then brings over the
  // plug-in's text on failure.
  int32_t r = Llama_GPS("QuorvPlugIn_GPS_Open", &error, [&] { return entradas.GPS_Open(protocolo, conexion, cb.Record()); });
  Copia_Error(r, cb, error);
  return r;
}

void TFormatMapaPlugIn::GPS_Close(TPlugInGPSConnection* conexion) {
  if (entradas.GPS_Close == nullptr) return;
  Llama_GPS("QuorvPlugIn_GPS_Close", nullptr, [&] { return entradas.GPS_Close(conexion); });
}

int32_t TFormatMapaPlugIn::GPS_GetVersion(TPlugInGPSConnection* conexion, DString& version_texto, DString& error) {
  if (entradas.GPS_GetVersion == nullptr) return No_Presente("QuorvPlugIn_GPS_GetVersion", error);
  TPlugInStringCallbackHost texto;
  TPlugInStringCallbackHost cb;
  int32_t r = Llama_GPS("QuorvPlugIn_GPS_GetVersion", &error,
                        [&] { return entradas.GPS_GetVersion(conexion, texto.Record(), cb.Record()); });
  // The caller's version text is replaced only on success, unlike datos in GPS_GetRealTimeData.
  if (r != 0) version_texto = texto.Texto();
  Copia_Error(r, cb, error);
  return r;
}

int32_t TFormatMapaPlugIn::GPS_GetTrackList(TPlugInGPSConnection* conexion, TPlugInGPSTransfer* transferencia, TMonitorProc* monitor, DString& error) {
  if (entradas.GPS_GetTrackList == nullptr) return No_Presente("QuorvPlugIn_GPS_GetTrackList", error);
  TPlugInStringCallbackHost cb;
  TMonitorProcessPlugInPriv mon(monitor);
  int32_t r = Llama_GPS("QuorvPlugIn_GPS_GetTrackList", &error,
                        [&] { return entradas.GPS_GetTrackList(conexion, transferencia, mon.Objeto(), cb.Record()); });
  Copia_Error(r, cb, error);
  return r;
}

int32_t TFormatMapaPlugIn::GPS_Download_Data(TPlugInGPSConnection* conexion, int32_t item, TPlugInGPSTransfer* transferencia, TMonitorProc* monitor,
                                             DString& error) {
  if (entradas.GPS_Download_Data == nullptr) return No_Presente("QuorvPlugIn_GPS_Download_Data", error);
  TPlugInStringCallbackHost cb;
  TMonitorProcessPlugInPriv mon(monitor);
  int32_t r = Llama_GPS("QuorvPlugIn_GPS_Download_Data", &error, [&] {
    return entradas.GPS_Download_Data(conexion, item, transferencia, mon.Objeto(), cb.Record());
  });
  Copia_Error(r, cb, error);
  return r;
}

int32_t TFormatMapaPlugIn::GPS_Save_Data_Open(TPlugInGPSConnection* conexion, char const* nombre, TPlugInGPSTransfer* transferencia, DString& error) {
  if (entradas.GPS_Save_Data_Open == nullptr) return No_Presente("QuorvPlugIn_GPS_Save_Data_Open", error);
  TPlugInStringCallbackHost cb;
  int32_t r = Llama_GPS("QuorvPlugIn_GPS_Save_Data_Open", &error,
                        [&] { return entradas.GPS_Save_Data_Open(conexion, nombre, transferencia, cb.Record()); });
  Copia_Error(r, cb, error);
  return r;
}

int32_t TFormatMapaPlugIn::GPS_Save_Data_NewPoint(TPlugInGPSConnection* conexion, TPlugInGPSTransfer* transferencia, TPlugInGPSTrackPoint const* punto, TPlugInWaypoint const* baliza,
                                                  DString& error) {
  if (entradas.GPS_Save_Data_NewPoint == nullptr) return No_Presente("QuorvPlugIn_GPS_Save_Data_NewPoint", error);
  TPlugInStringCallbackHost cb;
  int32_t r = Llama_GPS("QuorvPlugIn_GPS_Save_Data_NewPoint", &error, [&] {
    return entradas.GPS_Save_Data_NewPoint(conexion, transferencia, punto, baliza, cb.Record());
  });
  Copia_Error(r, cb, error);
  return r;
}

int32_t TFormatMapaPlugIn::GPS_Save_Data_Close(TPlugInGPSConnection* conexion, TPlugInGPSTransfer* transferencia) {
  if (entradas.GPS_Save_Data_Close == nullptr) return 0;
  return Llama_GPS("QuorvPlugIn_GPS_Save_Data_Close", nullptr,
                   [&] { return entradas.GPS_Save_Data_Close(conexion, transferencia); });
}

int32_t TFormatMapaPlugIn::GPS_Delete_Data(TPlugInGPSConnection* conexion, int32_t item, TPlugInGPSTransfer* transferencia, DString& error) {
  if (entradas.GPS_Delete_Data == nullptr) return No_Presente("QuorvPlugIn_GPS_Delete_Data", error);
  TPlugInStringCallbackHost cb;
  int32_t r = Llama_GPS("QuorvPlugIn_GPS_Delete_Data", &error,
                        [&] { return entradas.GPS_Delete_Data(conexion, item, transferencia, cb.Record()); });
  Copia_Error(r, cb, error);
  return r;
}

int32_t TFormatMapaPlugIn::GPS_GetRealTimeData(TPlugInGPSConnection* conexion, DString& datos, int32_t a3, DString& error) {
  if (entradas.GPS_GetRealTimeData == nullptr) return No_Presente("QuorvPlugIn_GPS_GetRealTimeData", error);
  TPlugInStringCallbackHost texto;
  TPlugInStringCallbackHost cb;
  int32_t r = Llama_GPS("QuorvPlugIn_GPS_GetRealTimeData", &error,
                        [&] { return entradas.GPS_GetRealTimeData(conexion, texto.Record(), a3, cb.Record()); });
  // Assigned whatever the result, so after a failure datos holds what the plug-in had sent so far,
  // or nothing; earlier contents do not survive.
  datos = texto.Texto();
  Copia_Error(r, cb, error);
  return r;
}
