#include "plugins/common/plugin_raster.h"

#include <strings.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <map>
#include <memory>
#include <mutex>
#include <new>
#include <vector>

namespace quorv_plugin {

namespace {

struct Raster {
  std::mutex lock;
  std::string copia;          // the source's bytes
  uint8_t const* datos = nullptr;
  size_t n = 0;
  int32_t ancho = 0;
  int32_t alto = 0;
  int32_t bits = 24;
  std::vector<uint8_t> pixeles;  // decoded on the first zone
  bool decodificado = false;
};

std::mutex g_lock;
std::map<TPlugInRasterHandle const*, std::shared_ptr<Raster>>& Abiertos() {
  static std::map<TPlugInRasterHandle const*, std::shared_ptr<Raster>> abiertos;
  return abiertos;
}

void Texto(TPlugInStringCallback* cb, std::string const& texto) {
  if (cb != nullptr && cb->set != nullptr) cb->set(cb, texto.c_str());
}

std::shared_ptr<Raster> Busca(TPlugInRasterHandle const* handle) {
  std::lock_guard<std::mutex> lock(g_lock);
  auto it = Abiertos().find(handle);
  return it == Abiertos().end() ? nullptr : it->second;
}

// A decimal number up to the given end character; false when there are no digits or it overflows.
bool Numero(char const*& p, char fin, uint64_t& valor) {
  valor = 0;
  char const* inicio = p;
  while (*p >= '0' && *p <= '9') {
    uint64_t const d = static_cast<uint64_t>(*p - '0');
    if (valor > (UINT64_MAX - d) / 10) return false;
    valor = valor * 10 + d;
    ++p;
  }
  if (p == inicio || *p != fin) return false;
  ++p;
  return true;
}

}  // namespace

bool Lee_Fuente(char const* nombre, std::string& copia, uint8_t const*& datos, size_t& n, std::string& error) {
  if (nombre == nullptr || *nombre == 0) {
    error = "No file name";
    return false;
  }
  if (strncasecmp(nombre, "rmap:", 5) == 0) {
    char const* p = nombre + 5;
    uint64_t direccion = 0;
    uint64_t tamanyo = 0;
    if (!Numero(p, ',', direccion) || !Numero(p, '.', tamanyo) || direccion == 0 || tamanyo == 0 ||
        tamanyo > SIZE_MAX || direccion > UINTPTR_MAX) {
      error = std::string("Bad memory block name: ") + nombre;
      return false;
    }
    // The engine frees its block when the opening call returns, while an image may go on being read.
    try {
      copia.assign(reinterpret_cast<char const*>(static_cast<uintptr_t>(direccion)), static_cast<size_t>(tamanyo));
    } catch (std::exception const&) {
      error = std::string("Not enough memory for ") + nombre;
      return false;
    }
    datos = reinterpret_cast<uint8_t const*>(copia.data());
    n = copia.size();
    return true;
  }
  std::FILE* f = std::fopen(nombre, "rb");
  if (f == nullptr) {
    error = std::string("Cannot open ") + nombre + ": " + std::strerror(errno);
    return false;
  }
  copia.clear();
  char buffer[65536];
  size_t leidos;
  while ((leidos = std::fread(buffer, 1, sizeof buffer, f)) > 0) copia.append(buffer, leidos);
  bool const fallo = std::ferror(f) != 0;
  std::fclose(f);
  if (fallo) {
    error = std::string("Error reading ") + nombre;
    return false;
  }
  datos = reinterpret_cast<uint8_t const*>(copia.data());
  n = copia.size();
  return true;
}

int32_t Abre_Raster(Codec const& codec, char const* nombre, TPlugInRasterHandle* handle, TPlugInStringCallback* error) {
  if (handle == nullptr) return 0;
  auto raster = std::make_shared<Raster>();
  std::string texto;
  if (!Lee_Fuente(nombre, raster->copia, raster->datos, raster->n, texto) ||
      !codec.cabecera(raster->datos, raster->n, raster->ancho, raster->alto, raster->bits, texto)) {
    Texto(error, texto);
    return 0;
  }
  if (raster->ancho <= 0 || raster->alto <= 0 || int64_t(raster->ancho) * raster->alto > kMaxPixels) {
    Texto(error, "Image too large for this plug-in");
    return 0;
  }
  handle->width = raster->ancho;
  handle->height = raster->alto;
  handle->bits_per_pixel = raster->bits;
  bool const en_memoria = raster->ancho < kLadoEnMemoria && raster->alto < kLadoEnMemoria;
  handle->fits_in_memory = en_memoria ? 1 : 0;
  if (!en_memoria && handle->option_callback != nullptr) {
    Texto(handle->option_callback, "cache_it=1\r\ncache_dx=256\r\ncache_dy=256\r\ncache_multithread=1\r\nconcurrent=1");
  }
  std::lock_guard<std::mutex> lock(g_lock);
  Abiertos()[handle] = raster;
  return 1;
}

int32_t Abre_Zona(Codec const& codec, TPlugInRasterHandle* handle, int32_t izquierda, int32_t derecha, int32_t arriba,
                  int32_t abajo, int32_t* ancho, int32_t* alto, TPlugInZoneRequest* peticion,
                  TPlugInStringCallback* error) {
  std::shared_ptr<Raster> raster = Busca(handle);
  if (raster == nullptr || peticion == nullptr || peticion->create == nullptr || ancho == nullptr || alto == nullptr) {
    Texto(error, "Raster not open");
    return 0;
  }
  if (izquierda < 0 || arriba < 0 || izquierda >= derecha || arriba >= abajo || derecha > raster->ancho ||
      abajo > raster->alto) {
    Texto(error, "Zone outside the image");
    return 0;
  }
  int32_t const zw = derecha - izquierda;
  int32_t const zh = abajo - arriba;
  if (*ancho <= 0) *ancho = zw;
  if (*alto < 0) *alto = -*alto;
  if (*alto == 0) *alto = zh;
  if (*ancho > 32768 || *alto > 32768) {
    Texto(error, "Requested zone too large");
    return 0;
  }
  int const bpp = raster->bits / 8;
  size_t const fila_origen = size_t(raster->ancho) * bpp;
  std::lock_guard<std::mutex> lock(raster->lock);
  // The whole image at its own size, not decoded yet: straight into the engine's bitmap, kept nowhere.
  bool const entera = izquierda == 0 && arriba == 0 && zw == raster->ancho && zh == raster->alto &&
                      *ancho == zw && *alto == zh;
  if (!raster->decodificado && !entera) {
    size_t const bytes = fila_origen * size_t(raster->alto);
    try {
      raster->pixeles.resize(bytes);
    } catch (std::bad_alloc const&) {
      Texto(error, "Not enough memory for the image");
      return 0;
    }
    std::string texto;
    if (!codec.decodifica(raster->datos, raster->n, raster->ancho, raster->alto, raster->bits,
                          raster->pixeles.data(), texto)) {
      raster->pixeles.clear();
      Texto(error, texto);
      return 0;
    }
    raster->decodificado = true;
  }
  peticion->width = *ancho;
  peticion->height = -*alto;
  peticion->bits_per_pixel = raster->bits;
  peticion->palette = nullptr;
  if (peticion->create(peticion) == 0 || peticion->pixels == nullptr) {
    Texto(error, "Cannot create the zone bitmap");
    return 0;
  }
  auto* destino = static_cast<uint8_t*>(peticion->pixels);
  if (entera && !raster->decodificado) {
    std::string texto;
    bool ok;
    if (size_t(peticion->row_bytes) == fila_origen) {
      ok = codec.decodifica(raster->datos, raster->n, raster->ancho, raster->alto, raster->bits, destino, texto);
    } else {
      std::vector<uint8_t> pixeles;
      try {
        pixeles.resize(fila_origen * size_t(raster->alto));
      } catch (std::bad_alloc const&) {
        Texto(error, "Not enough memory for the image");
        return 0;
      }
      ok = codec.decodifica(raster->datos, raster->n, raster->ancho, raster->alto, raster->bits, pixeles.data(),
                            texto);
      for (int32_t y = 0; ok && y < raster->alto; ++y) {
        std::memcpy(destino + size_t(y) * size_t(peticion->row_bytes), pixeles.data() + size_t(y) * fila_origen,
                    fila_origen);
      }
    }
    if (!ok) Texto(error, texto);
    return ok ? QUORV_PLUGIN_ZONE_DONE : 0;
  }
  std::vector<int32_t> columnas(static_cast<size_t>(*ancho));
  for (int32_t x = 0; x < *ancho; ++x) {
    int64_t sx = izquierda + (int64_t(2 * x + 1) * zw) / (int64_t(2) * *ancho);
    columnas[size_t(x)] = static_cast<int32_t>(sx < derecha ? sx : derecha - 1);
  }
  bool const misma_escala = *ancho == zw;
  for (int32_t y = 0; y < *alto; ++y) {
    int64_t sy = arriba + (int64_t(2 * y + 1) * zh) / (int64_t(2) * *alto);
    if (sy >= abajo) sy = abajo - 1;
    uint8_t const* origen = raster->pixeles.data() + size_t(sy) * fila_origen;
    uint8_t* fila = destino + size_t(y) * size_t(peticion->row_bytes);
    if (misma_escala) {
      std::memcpy(fila, origen + size_t(izquierda) * bpp, size_t(zw) * bpp);
      continue;
    }
    for (int32_t x = 0; x < *ancho; ++x) std::memcpy(fila + size_t(x) * bpp, origen + size_t(columnas[size_t(x)]) * bpp, bpp);
  }
  return QUORV_PLUGIN_ZONE_DONE;
}

int32_t Cierra_Raster(TPlugInRasterHandle* handle) {
  std::lock_guard<std::mutex> lock(g_lock);
  return Abiertos().erase(handle) > 0 ? 1 : 0;
}

void Cierra_Todo() {
  std::lock_guard<std::mutex> lock(g_lock);
  Abiertos().clear();
}

}  // namespace quorv_plugin
