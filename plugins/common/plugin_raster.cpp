/*
 * Opens images for a plug-in and copies zones of them, scaled to nearest, into bitmaps that the
 * caller's request creates. Opening copies the source's bytes, lets the codec read the header,
 * sizes the strips and then registers the raster under the address of its handle. A zone looks the
 * raster up by that address and takes its pixels in one of three ways: a full pass, a reduced pass
 * or the kept strips. One global mutex guards the table of open rasters, and each raster's own
 * mutex guards its strips and their decoder. The shared pointers keep a raster alive for a zone
 * still being read when its handle is closed.
 */
#include "plugins/common/plugin_raster.h"

#include <strings.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <map>
#include <memory>
#include <mutex>
#include <new>
#include <stdexcept>
#include <vector>

namespace quorv_plugin {

namespace {

// One decoded strip: `indice` counts strips from the top, with -1 for a slot whose rows must not
// be used, and `uso` is the clock value of its last use, so the smallest one gives way first.
struct Tira {
  int32_t indice = -1;
  uint64_t uso = 0;
  std::vector<uint8_t> filas;
};

// The state of one open image. `datos` points into `copia`, so that string must not change while
// the raster is open. `lock` covers `tiras`, `reloj`, `lector` and `siguiente`; the sizes are
// fixed before the raster is registered.
struct Raster {
  std::mutex lock;
  std::string copia;          // the source's bytes
  uint8_t const* datos = nullptr;
  size_t n = 0;
  int32_t ancho = 0;
  int32_t alto = 0;
  int32_t bits = 24;
  size_t fila_bytes = 0;
  // Rows per strip, and the strips decoded (at most kTirasGuardadas, the least recently used giving
  // way). The decoder only goes down the image: a strip above it starts a new pass from the top.
  int32_t filas_tira = 1;
  std::vector<Tira> tiras;
  uint64_t reloj = 0;
  std::unique_ptr<Lector> lector;
  // The source row that `lector` gives next; it is meaningful only while `lector` is not null.
  int32_t siguiente = 0;

  // The strip of source row `fila`, decoding down to it; null with the reason.
  Tira const* Tira_De(Codec const& codec, int32_t fila, std::string& error);
};

// The caller holds the raster's lock and passes a row from 0 to alto - 1. The strip returned is
// good only until the next call, which may refill its slot.
Tira const* Raster::Tira_De(Codec const& codec, int32_t fila, std::string& error) {
  int32_t const k = fila / filas_tira;
  // Slots are never moved: a strip handed out stays where it is until it gives way.
  if (tiras.capacity() < size_t(kTirasGuardadas)) tiras.reserve(size_t(kTirasGuardadas));
  for (Tira& t : tiras) {
    if (t.indice == k) {
      t.uso = ++reloj;
      return &t;
    }
  }
  // With 100 rows a strip and `siguiente` at 400, row 250 lies in strip 2, which starts at row
  // 200, so a new pass decodes strips 0, 1 and 2. With `siguiente` at 200 the present pass simply
  // goes on.
  if (lector == nullptr || siguiente > k * filas_tira) {
    lector.reset(codec.abre(datos, n, ancho, alto, bits, error));
    siguiente = 0;
    if (lector == nullptr) return nullptr;
  }
  for (;;) {
    int32_t const j = siguiente / filas_tira;
    int32_t const desde = j * filas_tira;
    // The last strip may be short: 1500 rows in strips of 699 leave 102 for strip 2, which starts
    // at row 1398.
    int32_t const cuantas = std::min(filas_tira, alto - desde);
    // The slot of the least recently used strip, or a new one while there is room.
    Tira* t = nullptr;
    if (static_cast<int>(tiras.size()) < kTirasGuardadas) {
      try {
        tiras.emplace_back();
      } catch (std::bad_alloc const&) {
        error = "Not enough memory for a strip of the image";
        return nullptr;
      }
      t = &tiras.back();
    } else {
      t = &tiras[0];
      for (Tira& o : tiras)
        if (o.uso < t->uso) t = &o;
    }
    // The slot is disowned before its rows are overwritten, so a failure below cannot leave a
    // half-filled strip that a later search would find under its old number.
    t->indice = -1;
    try {
      t->filas.resize(size_t(cuantas) * fila_bytes);
    } catch (std::bad_alloc const&) {
      error = "Not enough memory for a strip of the image (" + Bytes_Texto(size_t(cuantas) * fila_bytes) + " bytes)";
      return nullptr;
    }
    for (int32_t f = 0; f < cuantas; ++f) {
      if (!lector->Fila(t->filas.data() + size_t(f) * fila_bytes, error)) {
        // The decoder's position is unknown after a failed row; dropping it makes the next request
        // start a new pass.
        lector.reset();
        return nullptr;
      }
    }
    siguiente = desde + cuantas;
    t->indice = j;
    t->uso = ++reloj;
    if (j == k) return t;
  }
}

std::mutex g_lock;
// Keyed by the handle's address alone, so the caller must use the same handle object from opening
// to closing. Callers hold `g_lock`.
std::map<TPlugInRasterHandle const*, std::shared_ptr<Raster>>& Abiertos() {
  static std::map<TPlugInRasterHandle const*, std::shared_ptr<Raster>> abiertos;
  return abiertos;
}

void Texto(TPlugInStringCallback* cb, std::string const& texto) {
  if (cb != nullptr && cb->set != nullptr) cb->set(cb, texto.c_str());
}

// The copied pointer shares ownership, so the raster outlives a close that comes after `g_lock` is
// released here.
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
    // Tests before multiplying, so the value never wraps: after 1844674407370955161 a digit 5
    // gives exactly UINT64_MAX and is accepted, while a 6 is refused.
    if (valor > (UINT64_MAX - d) / 10) return false;
    valor = valor * 10 + d;
    ++p;
  }
  if (p == inicio || *p != fin) return false;
  // Steps past the end character, so the next number can be read from the same pointer.
  ++p;
  return true;
}

}  // namespace

Lector::~Lector() = default;

std::string Bytes_Texto(size_t n) {
  // A 64-bit count has at most 20 digits, so the text and its NUL fit.
  char texto[32];
  std::snprintf(texto, sizeof texto, "%zu", n);
  return texto;
}

bool Lee_Fuente(char const* nombre, std::string& copia, uint8_t const*& datos, size_t& n, std::string& error) {
  if (nombre == nullptr || *nombre == 0) {
    error = "No file name";
    return false;
  }
  // The prefix matches in any case. "rmap:4096,300.png" means 300 bytes at decimal address 4096;
  // what follows the dot is not looked at.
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
  // A read of zero bytes ends the loop both at the end of the file and on an error; only this flag
  // tells them apart, and it must be read before the file is closed. An empty file succeeds with
  // `n` 0.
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

// Answers 1 when the raster is open and 0 with a reason, or 0 silently for a null handle. The
// handle's fields are written only after all checks have passed. Opening again on the same handle
// replaces its former raster.
int32_t Abre_Raster(Codec const& codec, char const* nombre, TPlugInRasterHandle* handle, TPlugInStringCallback* error) {
  if (handle == nullptr) return 0;
  auto raster = std::make_shared<Raster>();
  std::string texto;
  if (!Lee_Fuente(nombre, raster->copia, raster->datos, raster->n, texto) ||
      !codec.cabecera(raster->datos, raster->n, raster->ancho, raster->alto, raster->bits, texto)) {
    Texto(error, texto);
    return 0;
  }
  // This must come before the strip size is worked out, which divides by the row's bytes and
  // clamps between 1 and the height.
  if (raster->ancho <= 0 || raster->alto <= 0) {
    Texto(error, "The image has no pixels");
    return 0;
  }
  raster->fila_bytes = size_t(raster->ancho) * size_t(raster->bits / 8);
  // A row of 4000 pixels at 24 bits takes 12000 bytes, so a strip holds 8388608 / 12000 = 699
  // rows. A row longer than the strip size gives 0, raised to 1.
  raster->filas_tira = static_cast<int32_t>(
      std::clamp<int64_t>(kBytesTira / static_cast<int64_t>(raster->fila_bytes), 1, raster->alto));
  // A row strip must be possible to hold; what cannot be allocated is refused now, with its size.
  try {
    std::vector<uint8_t> prueba(size_t(raster->filas_tira) * raster->fila_bytes);
  } catch (std::bad_alloc const&) {
    Texto(error, "Not enough memory for a row of the image (" + Bytes_Texto(raster->fila_bytes) + " bytes)");
    return 0;
  } catch (std::length_error const&) {
    Texto(error, "Not enough memory for a row of the image (" + Bytes_Texto(raster->fila_bytes) + " bytes)");
    return 0;
  }
  handle->width = raster->ancho;
  handle->height = raster->alto;
  handle->bits_per_pixel = raster->bits;
  // Both sides must be strictly below the limit: 1099 x 1099 counts as fitting, 1100 x 10 does
  // not.
  bool const en_memoria = raster->ancho < kLadoEnMemoria && raster->alto < kLadoEnMemoria;
  handle->fits_in_memory = en_memoria ? 1 : 0;
  if (!en_memoria && handle->option_callback != nullptr) {
    Texto(handle->option_callback, "cache_it=1\r\ncache_dx=256\r\ncache_dy=256\r\ncache_multithread=1\r\nconcurrent=1");
  }
  // Registered last, so a lookup never finds a raster that is still being set up.
  std::lock_guard<std::mutex> lock(g_lock);
  Abiertos()[handle] = raster;
  return 1;
}

// The zone excludes `derecha` and `abajo`. `ancho` and `alto` carry the wanted size in and the
// size really used out.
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
  // An 800 x 600 zone asked for with width 0 and height -300 is written as 800 x 300: zero takes
  // the zone's own measure, and a negative height loses its sign.
  if (*ancho <= 0) *ancho = zw;
  if (*alto < 0) *alto = -*alto;
  if (*alto == 0) *alto = zh;
  if (*ancho > 32768 || *alto > 32768) {
    Texto(error, "Requested zone too large");
    return 0;
  }
  int const bpp = raster->bits / 8;
  size_t const fila_origen = raster->fila_bytes;
  // Held to the end, so zones of one raster run one at a time while other rasters go on. `create`
  // is called under it and must not ask for a zone of the same raster.
  std::lock_guard<std::mutex> lock(raster->lock);
  peticion->width = *ancho;
  // Negative for a top-down bitmap: the loops below put row y at y * row_bytes from the first
  // pixel.
  peticion->height = -*alto;
  peticion->bits_per_pixel = raster->bits;
  peticion->palette = nullptr;
  if (peticion->create(peticion) == 0 || peticion->pixels == nullptr) {
    Texto(error, "Cannot create the zone bitmap");
    return 0;
  }
  auto* destino = static_cast<uint8_t*>(peticion->pixels);
  // The whole image at its own size: one pass of the decoder straight into the engine's bitmap, kept
  // nowhere.
  bool const entera = izquierda == 0 && arriba == 0 && zw == raster->ancho && zh == raster->alto &&
                      *ancho == zw && *alto == zh;
  if (entera) {
    std::string texto;
    // A decoder of its own leaves the strips' decoder and its position untouched.
    std::unique_ptr<Lector> lector(codec.abre(raster->datos, raster->n, raster->ancho, raster->alto, raster->bits,
                                              texto));
    bool ok = lector != nullptr;
    for (int32_t y = 0; ok && y < raster->alto; ++y) {
      ok = lector->Fila(destino + size_t(y) * size_t(peticion->row_bytes), texto);
    }
    if (!ok) Texto(error, texto);
    return ok ? QUORV_PLUGIN_ZONE_DONE : 0;
  }
  std::vector<int32_t> columnas(static_cast<size_t>(*ancho));
  for (int32_t x = 0; x < *ancho; ++x) {
    // Samples at the centre of each target pixel: 10 columns from 100 shrunk to 4 read 101, 103,
    // 106 and 108. The product is taken in 64 bits because a wide zone would overflow 32.
    int64_t sx = izquierda + (int64_t(2 * x + 1) * zw) / (int64_t(2) * *ancho);
    columnas[size_t(x)] = static_cast<int32_t>(sx < derecha ? sx : derecha - 1);
  }
  // A zone reduced at least twice each way from a codec that decodes reduced: one pass of the
  // reduced decoder down to the zone's last row, one reduced row held.
  int32_t reduccion = 1;
  if (codec.abre_reducido != nullptr) {
    // The weaker of the two reductions decides: 4000 x 3000 into 500 x 600 is 8 and 5 times, so
    // the decoder reduces by 4 and the sampling does the rest. Enlarging either way gives 0 and so
    // no reduced pass.
    int32_t const veces = std::min(zw / *ancho, zh / *alto);
    reduccion = veces >= 8 ? 8 : (veces >= 4 ? 4 : (veces >= 2 ? 2 : 1));
  }
  if (reduccion > 1) {
    std::string texto;
    std::unique_ptr<Lector> lector(
        codec.abre_reducido(raster->datos, raster->n, raster->ancho, raster->alto, reduccion, texto));
    if (lector == nullptr) {
      Texto(error, texto);
      return 0;
    }
    // Rounded up, as the codec's reduced rows are: 1001 pixels reduced by 4 make 251.
    int32_t const ancho_r = (raster->ancho + reduccion - 1) / reduccion;
    int32_t const alto_r = (raster->alto + reduccion - 1) / reduccion;
    std::vector<uint8_t> fila_r;
    try {
      fila_r.resize(size_t(ancho_r) * bpp);
    } catch (std::bad_alloc const&) {
      Texto(error, "Not enough memory for a row of the image (" + Bytes_Texto(size_t(ancho_r) * bpp) + " bytes)");
      return 0;
    }
    int32_t actual = -1;
    for (int32_t y = 0; y < *alto; ++y) {
      int64_t sy = arriba + (int64_t(2 * y + 1) * zh) / (int64_t(2) * *alto);
      if (sy >= abajo) sy = abajo - 1;
      int32_t const r = std::min(alto_r - 1, static_cast<int32_t>(sy / reduccion));
      // Source rows only grow with y, so one forward pass is enough, but skipped rows must still
      // be decoded. With 3000 rows into 600 reduced by 4, the first three targets need reduced
      // rows 0, 1 and 3; row 2 is read and overwritten.
      while (actual < r) {
        if (!lector->Fila(fila_r.data(), texto)) {
          Texto(error, texto);
          return 0;
        }
        ++actual;
      }
      uint8_t* fila = destino + size_t(y) * size_t(peticion->row_bytes);
      for (int32_t x = 0; x < *ancho; ++x) {
        int32_t const c = std::min(ancho_r - 1, columnas[size_t(x)] / reduccion);
        std::memcpy(fila + size_t(x) * bpp, fila_r.data() + size_t(c) * bpp, bpp);
      }
    }
    return QUORV_PLUGIN_ZONE_DONE;
  }
  bool const misma_escala = *ancho == zw;
  Tira const* tira = nullptr;
  for (int32_t y = 0; y < *alto; ++y) {
    int64_t sy = arriba + (int64_t(2 * y + 1) * zh) / (int64_t(2) * *alto);
    if (sy >= abajo) sy = abajo - 1;
    int32_t const fila_y = static_cast<int32_t>(sy);
    // Successive rows mostly share a strip, so it is fetched again only when the row leaves it;
    // the old pointer is not used after that.
    if (tira == nullptr || tira->indice != fila_y / raster->filas_tira) {
      std::string texto;
      tira = raster->Tira_De(codec, fila_y, texto);
      if (tira == nullptr) {
        Texto(error, texto);
        return 0;
      }
    }
    // The row's place within its strip: with 699 rows a strip, row 750 is row 51 of strip 1.
    uint8_t const* origen = tira->filas.data() + size_t(fila_y - tira->indice * raster->filas_tira) * fila_origen;
    uint8_t* fila = destino + size_t(y) * size_t(peticion->row_bytes);
    // At equal width the column table would map each pixel to itself, so the row is copied whole,
    // even when the height is scaled.
    if (misma_escala) {
      std::memcpy(fila, origen + size_t(izquierda) * bpp, size_t(zw) * bpp);
      continue;
    }
    for (int32_t x = 0; x < *ancho; ++x) std::memcpy(fila + size_t(x) * bpp, origen + size_t(columnas[size_t(x)]) * bpp, bpp);
  }
  return QUORV_PLUGIN_ZONE_DONE;
}

// Answers 0 for a handle that is not open, a second close included.
int32_t Cierra_Raster(TPlugInRasterHandle* handle) {
  std::lock_guard<std::mutex> lock(g_lock);
  return Abiertos().erase(handle) > 0 ? 1 : 0;
}

void Cierra_Todo() {
  std::lock_guard<std::mutex> lock(g_lock);
  Abiertos().clear();
}

}  // namespace quorv_plugin
