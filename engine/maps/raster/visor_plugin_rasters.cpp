#include "engine/maps/raster/visor_plugin_rasters.h"

#include <cstdio>
#include <cstring>

#include "engine/graphics/images/dib_ig.h"
#include "engine/maps/lista_mapas_plugin.h"

namespace {

void Vacia_Handle(TPlugInRasterHandle& h) {
  std::memset(&h, 0, sizeof h);
  h.size = static_cast<int32_t>(sizeof h);
  h.plugin_index = -1;
}

}  // namespace

TVisorPlugInRasters::TVisorPlugInRasters() : abierto(0), paleta(nullptr), num_paleta(0) { Vacia_Handle(handle); }

TVisorPlugInRasters::~TVisorPlugInRasters() { TVisorPlugInRasters::Close(); }

void TVisorPlugInRasters::Close() {
  {
    TCriticalSectionLock guarda(&lock, opciones.concurrent == 0);
    if (abierto != 0) TListaMapasPlugIn::Global().Close_Raster(&handle);
    abierto = 0;
    delete[] paleta;
    paleta = nullptr;
    num_paleta = 0;
  }
  handle.plugin_index = -1;
}

bool TVisorPlugInRasters::Open(TStringNomFitx const& nombre, DString& error, int /*opcion*/, char const* opciones_texto) {
  if (abierto != 0) return true;
  handle.bits_per_pixel = 0;
  TListaMapasPlugIn& lista = TListaMapasPlugIn::Global();
  DString texto;
  if (!lista.Open_Raster(nombre.c_str(), &handle, opciones, texto, reinterpret_cast<intptr_t>(opciones_texto))) {
    error = texto.IsEmpty() ? DString("The plug-in could not open ") + nombre.c_str() : texto;
    return false;
  }
  if (handle.width < 1 || handle.height == 0 || handle.height == INT32_MIN) {
    // Nothing could be asked of a raster without pixels: a failed open, the raster closed again.
    lista.Close_Raster(&handle);
    error = "The plug-in gave a raster without pixels: ";
    error += nombre.c_str();
    return false;
  }
  width = handle.width;
  height = handle.height;
  abierto = 1;
  datos_elevacion = lista.Can_Read_Elevation(nombre) ? 1 : 0;
  file_name = nombre;
  return true;
}

bool TVisorPlugInRasters::Generate_Sub_Bitmap(TRectIG& origen, TRectIG const& destino, TParamsSubTDib& params) {
  if (params.dib == nullptr) {
    params.texto = "params.dib==NULL !";
    return false;
  }
  int32_t ancho = destino.right - destino.left;
  int32_t alto = destino.bottom - destino.top;
  if (ancho < 1 || alto < 1 || abierto == 0) return false;
  TCriticalSectionLock guarda(&lock, opciones.concurrent == 0);
  TDibIG temporal;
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
  if (bits >= 1 && bits <= 8 && paleta == nullptr && opciones.constant_palete && opciones.palette == nullptr &&
      params.dib->Bits_Per_Pixel() == bits) {
    int n = 0;
    paleta = params.dib->GetPalete(n);
    num_paleta = paleta != nullptr ? n : 0;
  }
  return true;
}

bool TVisorPlugInRasters::Fits_In_Memory() { return (handle.fits_in_memory & 0xff) != 0; }

int TVisorPlugInRasters::Get_Bits_Per_Pixel() { return handle.bits_per_pixel; }

bool TVisorPlugInRasters::Read_Extra_Data(DString& texto, DString& error) {
  TCriticalSectionLock guarda(&lock, opciones.concurrent == 0);
  return TListaMapasPlugIn::Global().Read_Calibration(file_name.c_str(), texto, error);
}

bool TVisorPlugInRasters::Consulta_15(int32_t& primero, int32_t /*a*/, int32_t /*b*/, int32_t& ultimo) {
  primero = 0;
  ultimo = 0;
  return opciones.cache_canRecell;
}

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

int64_t TVisorPlugInRasters::Memory_Used() {
  return TVisorGrandesBitmaps::Memory_Used() + static_cast<int64_t>(sizeof(*this) - sizeof(TVisorGrandesBitmaps)) +
         static_cast<int64_t>(num_paleta) * 4;
}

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
