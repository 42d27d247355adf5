/*
 * Serves a raster whose pixels come from a plug-in, passing requests to the global plug-in list
 * with the handle that Open fills and Close gives back. Zones are read by Generate_Sub_Bitmap,
 * which leaves those that spill over the right or bottom edge to Genera_Con_Borde when the viewer
 * feeds a cell cache. Open also lends the plug-in a download record, whose callback, Fetch,
 * downloads into a file or a buffer. The viewer's lock is skipped for zone reads when the
 * plug-in's options allow concurrency, while the download client has a lock of its own.
 */
#include "engine/maps/raster/visor_plugin_rasters.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <atomic>
#include <string>

#include "engine/base/fitx_utils.h"
#include "engine/geo/punto_coord.h"
#include "engine/gps/http_client.h"
#include "engine/graphics/images/dib_ig.h"
#include "engine/maps/lista_mapas_plugin.h"
#include "platform/file_system.h"

// The download service: the record the plug-in sees first, then what the engine keeps beside it.
class TVisorPlugInRasters::TServicioDescarga {
 public:
  // The record holds pointers to this object and to its client, so the service must stay at one
  // address for as long as the plug-in can see the record.
  explicit TServicioDescarga(TPlugInRasterHandle* h) : handle(h) {
    registro.size = static_cast<int32_t>(sizeof registro);
    registro.fetch = TVisorPlugInRasters::Fetch;
    registro.context = this;
    registro.client = &cliente;
    // Web map servers answer browsers; some refuse any other agent.
    cliente.agente = "Mozilla/4.0 (compatible; MSIE 6.0; Windows NT 5.1; SV1; .NET CLR 1.1.4322)";
  }

  TPlugInDownloadService registro{};
  THttpClient cliente;
  // The client serves one thread at a time.
  TCriticalSection lock;
  // The viewer's handle: which plug-in serves, and so which temporary folder a file may land in.
  TPlugInRasterHandle* handle;
};

namespace {

// Atomic because Fetch loads it under the lock of one service only, which does not exclude a Set
// from another thread or a Fetch of another viewer.
std::atomic<TPlugInDownloadHook::TDescarga> g_descarga{TPlugInDownloadHook::Por_Defecto};

// The text cut to fit the field, always terminated.
void Copia_Campo(char* campo, size_t tamanyo, char const* texto) {
  std::snprintf(campo, tamanyo, "%s", texto != nullptr ? texto : "");
}

// Returns the 0 that Fetch reports as failure, so a caller can store the reason and leave in one
// statement.
int32_t Falla(TPlugInFetchRequest* peticion, char const* texto) {
  Copia_Campo(peticion->error, sizeof peticion->error, texto);
  return 0;
}

// The index is set to -1 after the clearing because 0 is a valid position in the plug-in list;
// Fetch takes a negative index as no plug-in.
void Vacia_Handle(TPlugInRasterHandle& h) {
  std::memset(&h, 0, sizeof h);
  h.size = static_cast<int32_t>(sizeof h);
  h.plugin_index = -1;
}

}  // namespace

// Returns the previous function, so a caller can put it back later; null restores the default
// download.
TPlugInDownloadHook::TDescarga TPlugInDownloadHook::Set(TDescarga descarga) {
  return g_descarga.exchange(descarga != nullptr ? descarga : Por_Defecto);
}

// A null file name selects the download to memory, which fills only the text and leaves the header
// name and content type as they were. A download to a file fills those two and leaves the text
// alone.
bool TPlugInDownloadHook::Por_Defecto(THttpClient& cliente, char const* url, char const* fichero, DString& texto,
                                      DString& error, TMonitorProc* monitor, DString& nombre_cabecera,
                                      DString& tipo_contenido) {
  if (fichero != nullptr) return cliente.Download_To_File(url, fichero, error, monitor, &nombre_cabecera, &tipo_contenido);
  return cliente.Download_To_Memory(url, texto, error, monitor);
}

TVisorPlugInRasters::TVisorPlugInRasters()
    : abierto(0), fuente_de_cache(0), servicio(nullptr), paleta(nullptr), num_paleta(0) {
  Vacia_Handle(handle);
}

// The qualified call names the Close that runs here: during destruction an override in a derived
// class is no longer reachable.
TVisorPlugInRasters::~TVisorPlugInRasters() { TVisorPlugInRasters::Close(); }

// Can be called again, or without an open raster: the plug-in is told only when one is open, and
// the pointers are nulled after their deletion. The raster is closed before the service is deleted
// because the handle points into the service until then.
void TVisorPlugInRasters::Close() {
  {
    TCriticalSectionLock guarda(&lock, opciones.concurrent == 0);
    if (abierto != 0) TListaMapasPlugIn::Global().Close_Raster(&handle);
    abierto = 0;
    handle.download_object = nullptr;
    delete servicio;
    servicio = nullptr;
    delete[] paleta;
    paleta = nullptr;
    num_paleta = 0;
  }
  handle.plugin_index = -1;
}

// An already open viewer returns true without looking at the name. A failed open leaves no service
// behind and abierto at 0, so Open can be tried again.
bool TVisorPlugInRasters::Open(TStringNomFitx const& nombre, DString& error, int /*opcion*/, char const* opciones_texto) {
  if (abierto != 0) return true;
  handle.bits_per_pixel = 0;
  // The plug-in may fetch while it opens the raster.
  if (servicio == nullptr) servicio = new TServicioDescarga(&handle);
  handle.download_object = &servicio->registro;
  TListaMapasPlugIn& lista = TListaMapasPlugIn::Global();
  DString texto;
  auto sin_servicio = [&] {
    handle.download_object = nullptr;
    delete servicio;
    servicio = nullptr;
  };
  if (!lista.Open_Raster(nombre.c_str(), &handle, opciones, texto, reinterpret_cast<intptr_t>(opciones_texto))) {
    sin_servicio();
    error = texto.IsEmpty() ? DString("The plug-in could not open ") + nombre.c_str() : texto;
    return false;
  }
  // INT32_MIN is refused with the empty sizes because it has no positive counterpart, and the
  // height goes through std::abs here and in the zone reads.
  if (handle.width < 1 || handle.height == 0 || handle.height == INT32_MIN) {
    // Nothing could be asked of a raster without pixels: a failed open, the raster closed again.
    lista.Close_Raster(&handle);
    sin_servicio();
    error = "The plug-in gave a raster without pixels: ";
    error += nombre.c_str();
    return false;
  }
  width = handle.width;
  // As the source of a cell cache the viewer reports a negative height whatever sign the plug-in
  // gave: 800 and -800 both become -800. The handle keeps the plug-in's own sign.
  height = fuente_de_cache != 0 ? -std::abs(handle.height) : handle.height;
  abierto = 1;
  datos_elevacion = lista.Can_Read_Elevation(nombre) ? 1 : 0;
  file_name = nombre;
  return true;
}

// Reads one zone of the raster at the target's size; only the width and height of the target
// count, not its position. On success it sets the result state and the resolution the plug-in list
// reported; on failure the text changes only if there is a reason to give.
bool TVisorPlugInRasters::Generate_Sub_Bitmap(TRectIG& origen, TRectIG const& destino, TParamsSubTDib& params) {
  if (params.dib == nullptr) {
    params.texto = "params.dib==NULL !";
    return false;
  }
  int32_t ancho = destino.right - destino.left;
  int32_t alto = destino.bottom - destino.top;
  if (ancho < 1 || alto < 1 || abierto == 0) return false;
  int32_t const alto_raster = std::abs(handle.height);
  // Taken only by a non-empty zone that starts inside the raster and ends beyond it, such as
  // columns 900 to 1100 of a raster 1000 wide. The lock is not held yet: Genera_Con_Borde calls
  // back into this method, which takes it for the inner zone.
  if (fuente_de_cache != 0 && origen.left >= 0 && origen.top >= 0 && origen.left < std::min(origen.right, width) &&
      origen.top < std::min(origen.bottom, alto_raster) && (origen.right > width || origen.bottom > alto_raster)) {
    return Genera_Con_Borde(origen, ancho, alto, params);
  }
  TCriticalSectionLock guarda(&lock, opciones.concurrent == 0);
  TDibIG temporal;
  // With a temporary, the caller's bitmap is replaced only after a successful read, so a failed
  // one leaves it untouched.
  TDibIG& imagen = params.leer_en_temporal != 0 ? temporal : *params.dib;
  DString error;
  double resolucion = 0;
  bool movido = false;
  bool ok = TListaMapasPlugIn::Global().Read_Zone(&handle, origen.left, origen.top, origen.right, origen.bottom, &ancho,
                                                  &alto, imagen, params.monitor, error, resolucion, nullptr, movido);
  if (!ok) {
    if (!error.IsEmpty()) params.texto = error;
    return false;
  }
  if (&imagen == &temporal) params.dib->Swap(temporal);
  params.estado_resultado = 1;
  params.escala_tile = resolucion;
  int const bits = handle.bits_per_pixel;
  // Concurrent zones too keep one copy: the check and the copy go under the lock in every mode.
  TCriticalSectionLock guarda_paleta(&lock, true);
  // The palette is copied once, from the first zone that has the raster's depth, and only if the
  // plug-in declares it constant and supplies none itself. When the bitmap yields no palette the
  // pointer stays null and a later zone tries again. In non-concurrent mode this thread already
  // holds the lock, so the lock has to be re-entrant.
  if (bits >= 1 && bits <= 8 && paleta == nullptr && opciones.constant_palete && opciones.palette == nullptr &&
      params.dib->Bits_Per_Pixel() == bits) {
    int n = 0;
    paleta = params.dib->GetPalete(n);
    num_paleta = paleta != nullptr ? n : 0;
  }
  return true;
}

// Reads just the part of the zone inside the raster, at a proportionally smaller size, and places
// it at the top left of a bitmap of the full target size. The clipped zone no longer meets the
// condition that leads here, so the call back into Generate_Sub_Bitmap goes one level deep.
bool TVisorPlugInRasters::Genera_Con_Borde(TRectIG const& origen, int32_t ancho, int32_t alto, TParamsSubTDib& params) {
  int32_t const alto_raster = std::abs(handle.height);
  TRectIG dentro(origen.left, origen.top, std::min(origen.right, width), std::min(origen.bottom, alto_raster));
  int64_t const ancho_origen = int64_t(origen.right) - origen.left;
  int64_t const alto_origen = int64_t(origen.bottom) - origen.top;
  // For columns 900 to 1100 of a raster 1000 wide and a target of 100 pixels, the inner part gets
  // 100 * 100 / 200 = 50. The product is taken in 64 bits so that it cannot overflow, and the
  // minimum of 1 keeps a thin sliver from becoming a size that Generate_Sub_Bitmap refuses.
  int32_t const ancho_dentro =
      std::max<int32_t>(1, static_cast<int32_t>(int64_t(ancho) * (dentro.right - dentro.left) / ancho_origen));
  int32_t const alto_dentro =
      std::max<int32_t>(1, static_cast<int32_t>(int64_t(alto) * (dentro.bottom - dentro.top) / alto_origen));
  TDibIG zona;
  TParamsSubTDib parte;
  parte.dib = &zona;
  parte.monitor = params.monitor;
  if (!Generate_Sub_Bitmap(dentro, TRectIG(0, 0, ancho_dentro, alto_dentro), parte)) {
    if (!parte.texto.IsEmpty()) params.texto = parte.texto;
    return false;
  }
  int colores = 0;
  uint32_t* paleta_zona = zona.GetPalete(colores);
  TDibIG completa;
  bool const abajo_arriba = zona.Height() > 0;
  // The full bitmap takes its depth, palette and row order from the zone, so the pixels can be
  // copied across without conversion.
  bool const creada = completa.Crea(ancho, abajo_arriba ? alto : -alto, zona.Bits_Per_Pixel(),
                                    paleta_zona != nullptr ? colores : 0, paleta_zona);
  // GetPalete hands over an array that the caller must free, here whether or not the bitmap could
  // be created.
  delete[] paleta_zona;
  // Rows are placed in memory order: a bottom-up zone's top rows are the last ones in memory.
  int32_t const ancho_zona = std::min(zona.Width(), ancho);
  int32_t const alto_zona = std::min(zona.AHeight(), alto);
  // With a bottom-up target 100 rows high and a zone of 50, the zone goes to memory rows 50 to 99,
  // which are the top of the picture; a top-down one starts at row 0.
  int32_t const fila = abajo_arriba ? alto - alto_zona : 0;
  int32_t const fila_zona = abajo_arriba ? zona.AHeight() - alto_zona : 0;
  // Both rectangles have the same size, so nothing is scaled.
  if (!creada || !completa.StretchDIBits(TRectIG(0, fila, ancho_zona, fila + alto_zona),
                                         TRectIG(0, fila_zona, ancho_zona, fila_zona + alto_zona), zona)) {
    params.texto = "Not enough memory for a zone at the raster's edge";
    return false;
  }
  params.dib->Swap(completa);
  params.estado_resultado = 1;
  params.escala_tile = parte.escala_tile;
  return true;
}

// Works before or after Open: the flag makes a later Open choose the negative height, and an open
// raster has its height changed at once.
void TVisorPlugInRasters::Serve_Cell_Cache() {
  fuente_de_cache = 1;
  if (abierto != 0) height = -std::abs(handle.height);
}

// Only the low byte of the plug-in's value counts: 0x100 gives false.
bool TVisorPlugInRasters::Fits_In_Memory() { return (handle.fits_in_memory & 0xff) != 0; }

int TVisorPlugInRasters::Get_Bits_Per_Pixel() { return handle.bits_per_pixel; }

// Goes by file name and not by the handle; the name is the one stored by the last successful Open.
bool TVisorPlugInRasters::Read_Extra_Data(DString& texto, DString& error) {
  TCriticalSectionLock guarda(&lock, opciones.concurrent == 0);
  return TListaMapasPlugIn::Global().Read_Calibration(file_name.c_str(), texto, error);
}

// The coordinates are degrees, x the longitude and y the latitude.
bool TVisorPlugInRasters::Get_Location_Text(double x, double y, double /*a*/, double /*b*/, DString& texto,
                                            int /*flag*/) {
  if (abierto == 0) return false;
  TPuntoGrados g;
  g.lon = x;
  g.lat = y;
  TPuntoCoord punto;
  punto.Set_Grados(g);
  // The location call lends the plug-in a word of the shared handle, so it never overlaps another
  // one, even for a plug-in whose zones may be read concurrently.
  TCriticalSectionLock guarda(&lock, true);
  return TListaMapasPlugIn::Global().Get_Location_Text(&handle, punto, texto);
}

bool TVisorPlugInRasters::Consulta_15(int32_t& primero, int32_t /*a*/, int32_t /*b*/, int32_t& ultimo) {
  primero = 0;
  ultimo = 0;
  return opciones.cache_canRecell;
}

// Adds one text per layer scale, with up to 15 significant digits; false means that the plug-in
// declared no scales and the list is unchanged.
bool TVisorPlugInRasters::Export_Items(Vector<DString>& lista) {
  int const n = opciones.layer_scales.Count();
  for (int i = 0; i < n; ++i) {
    char texto[64];
    std::snprintf(texto, sizeof texto, "%.15g", opciones.layer_scales[i]);
    DString valor(texto);
    lista.Add(&valor);
  }
  return n > 0;
}

// The base already counts its own size, so only the difference is added here, plus 4 bytes per
// palette entry (1024 for 256 colours) and the service while it exists.
int64_t TVisorPlugInRasters::Memory_Used() {
  return TVisorGrandesBitmaps::Memory_Used() + static_cast<int64_t>(sizeof(*this) - sizeof(TVisorGrandesBitmaps)) +
         static_cast<int64_t>(num_paleta) * 4 + (servicio != nullptr ? static_cast<int64_t>(sizeof(TServicioDescarga)) : 0);
}

// Returns false with the values untouched when the plug-in does not ask for a cache. Otherwise it
// also sets valor_subclase from the pixel format option, so the call changes the viewer as well.
bool TVisorPlugInRasters::Get_Extra_Header(TPlugInCacheValues& valores) {
  if (!opciones.cache_it) return false;
  valores.threaded = opciones.cache_multithread;
  valores.level_bias = opciones.cache_quality;
  valores.cell_width = opciones.cache_dx;
  valores.cell_height = opciones.cache_dy;
  valores.progress_bar = opciones.barritas;
  valores.ecw_flag = opciones.cutsburder;
  valores.disk_cache = opciones.cache_disk;
  valores.thread_limit = opciones.concurrent;
  valor_subclase = opciones.pixelformat;
  return true;
}

// Called by the plug-in with the context from its download record. It returns 1 on success, or 0
// with the reason in the request's error field, which is emptied first so that no old text
// remains.
int32_t TVisorPlugInRasters::Fetch(void* contexto, TPlugInFetchRequest* peticion) {
  if (peticion == nullptr) return 0;
  peticion->error[0] = 0;
  auto* s = static_cast<TServicioDescarga*>(contexto);
  if (s == nullptr) return Falla(peticion, "No download service for this request");
  if (peticion->url == nullptr || *peticion->url == 0) return Falla(peticion, "No URL to download");
  TMonitorProc* monitor = peticion->progress != nullptr ? static_cast<TMonitorProc*>(peticion->progress->host) : nullptr;
  DString texto, error, nombre_cabecera, tipo_contenido;
  // Held until the return, through the whole download: requests through the same service wait for
  // each other, those of other viewers do not.
  TCriticalSectionLock guarda(&s->lock, true);
  TPlugInDownloadHook::TDescarga const descarga = g_descarga.load();
  if (peticion->to_file != 0) {
    if (peticion->file_name == nullptr || *peticion->file_name == 0) return Falla(peticion, "No file to download to");
    TListaMapasPlugIn& lista = TListaMapasPlugIn::Global();
    // An index outside the list gives an empty name, and an empty name refuses the request. The
    // download goes to the name returned here, not to the text the plug-in passed.
    int32_t const indice = s->handle->plugin_index;
    DString const real = indice >= 0 && indice < lista.plugins.Count()
                             ? lista.plugins[indice].Dentro_De_Temporal(peticion->file_name, false)
                             : DString();
    if (real.IsEmpty()) {
      std::string const razon = std::string("Download target outside the plug-in's temporary folder: ") + peticion->file_name;
      return Falla(peticion, razon.c_str());
    }
    TStringNomFitx destino;
    destino.Set_Nombre_Sistema(plat::InternalName(real.c_str()).c_str());
    if (!descarga(s->cliente, peticion->url, destino.c_str(), texto, error, monitor, nombre_cabecera, tipo_contenido)) {
      // No half-written file, and no older one that could pass for this answer.
      TFitxUtils::Delete_File(destino);
      return Falla(peticion, error.IsEmpty() ? "Download failed" : error.c_str());
    }
    Copia_Campo(peticion->content_type, sizeof peticion->content_type - 1, tipo_contenido.c_str());
    Copia_Campo(peticion->server_file_name, sizeof peticion->server_file_name - 1, nombre_cabecera.c_str());
    return 1;
  }
  if (peticion->buffer == nullptr) return Falla(peticion, "No buffer to download into");
  if (peticion->buffer_size < 1) return Falla(peticion, "No room in the download buffer");
  if (!descarga(s->cliente, peticion->url, nullptr, texto, error, monitor, nombre_cabecera, tipo_contenido)) {
    return Falla(peticion, error.IsEmpty() ? "Download failed" : error.c_str());
  }
  // One byte is kept for the terminator: a buffer of 100 takes at most 99 characters, and a buffer
  // of 1 just the terminator. A longer answer is cut and still returns 1.
  size_t const n = std::min(std::strlen(texto.c_str()), static_cast<size_t>(peticion->buffer_size) - 1);
  std::memcpy(peticion->buffer, texto.c_str(), n);
  peticion->buffer[n] = 0;
  return 1;
}
