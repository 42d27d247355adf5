/*
 * Serves byte reads and writes from one memory block, with a single position shared by both
 * directions. Writes go through ActuLenMax, which compares the room needed with the capacity and
 * swaps in a larger block; reads check the length alone. A borrowed or adopted block enters with
 * capacity 0, so the first bytes written to it either throw or move the data to a new block.
 */
#include "engine/base/fichero_zkv_datos.h"

#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <new>

#include "engine/base/error_texto.h"

namespace {

constexpr int kCapacidadInicial = 1000;
// Added to every growth besides the step, so that writes of single values do not grow each time.
constexpr int64_t kHolgura = 1000;

// Stage 0 means the request was refused before allocating, stage 1 that the allocation itself
// failed.
[[noreturn]] void Error_Crecimiento(int etapa, int64_t tam, void const* nuevo, int longitud) {
  char texto[160];
  std::snprintf(texto, sizeof(texto),
                "Error in TFicheroZKVdatos::ActuLenMax tr=%d siz= %" PRId64 " nuevo= %p tamany= %d", etapa, tam,
                nuevo, longitud);
  Lanza_Error_Texto(texto);
}

}  // namespace

TFicheroZKVdatos::TFicheroZKVdatos(int modo, int paso) {
  Datos_Propios(modo);
  buffer_ = new char[kCapacidadInicial];
  capacidad_ = kCapacidadInicial;
  propio_ = true;
  paso_ = paso > 0 ? paso : 0;
}

TFicheroZKVdatos::TFicheroZKVdatos(int modo, void const* datos, int longitud) {
  Datos_Propios(modo);
  // The buffer is only read: writes into it are refused before they reach it.
  buffer_ = static_cast<char*>(const_cast<void*>(datos));
  longitud_ = datos != nullptr && longitud > 0 ? longitud : 0;
}

TFicheroZKVdatos::~TFicheroZKVdatos() { Libera(); }

// Leaves the capacity, length and ownership flag stale, so a caller that goes on using the object
// must set them again.
void TFicheroZKVdatos::Libera() {
  if (propio_) delete[] buffer_;
  buffer_ = nullptr;
}

char TFicheroZKVdatos::fgetc_dir() {
  if (posicion_ < longitud_) {
    SetFinLectura(false);
    return buffer_[posicion_++];
  }
  // Steps past the end only once: with 3 bytes, the fourth read moves the position to 4 and later
  // ones leave it there.
  if (posicion_ == longitud_) ++posicion_;
  SetFinLectura(true);
  return 0;
}

void TFicheroZKVdatos::Posicionate(int posicion) {
  if (posicion < 0 || posicion > longitud_) return;
  posicion_ = posicion;
  fallida_ = false;
  Olvida_Lectura_Fallida();
}

void TFicheroZKVdatos::Vacia() {
  longitud_ = 0;
  Posicionate(0);
}

void TFicheroZKVdatos::ActuLenMax(int64_t necesario) {
  if (necesario <= capacidad_) return;
  if (!propio_ || necesario > INT32_MAX) Error_Crecimiento(0, necesario, nullptr, longitud_);
  // Rounding down to a multiple of 4 loses at most 3 bytes, which the slack covers: with step 0, a
  // need of 1001 gives 2001, then 2000.
  int64_t nueva = (paso_ + necesario + kHolgura) & ~static_cast<int64_t>(3);
  if (nueva > INT32_MAX) nueva = INT32_MAX & ~3;
  if (nueva < necesario) Error_Crecimiento(0, necesario, nullptr, longitud_);
  char* nuevo = new (std::nothrow) char[static_cast<size_t>(nueva)];
  if (nuevo == nullptr) Error_Crecimiento(1, nueva, nullptr, longitud_);
  // The old block is freed only after the copy, so a failed allocation leaves the data intact.
  if (longitud_ > 0) std::memcpy(nuevo, buffer_, static_cast<size_t>(longitud_));
  delete[] buffer_;
  buffer_ = nuevo;
  capacidad_ = static_cast<int>(nueva);
}

bool TFicheroZKVdatos::PonTokenBin(void const* datos, int n, TMonitorProc* /*monitor*/, int /*trozo*/) {
  if (n < 0 || (n > 0 && datos == nullptr)) return false;
  // After a read past the end the position is one beyond the data; a write there would leave a byte
  // nobody wrote, so it goes to the end.
  if (posicion_ > longitud_) posicion_ = longitud_;
  if (n == 0) return true;
  ActuLenMax(static_cast<int64_t>(posicion_) + n);
  std::memcpy(buffer_ + posicion_, datos, static_cast<size_t>(n));
  posicion_ += n;
  if (posicion_ > longitud_) longitud_ = posicion_;
  return true;
}

bool TFicheroZKVdatos::LeeTokenBin(void* buffer, int n, TMonitorProc* /*monitor*/, int /*trozo*/) {
  if (n <= 0) return n == 0;
  if (buffer == nullptr) return false;
  // Subtracting instead of adding n to the position avoids int overflow. With length 10 and
  // position 8, a read of 4 exceeds the 2 left and fails.
  if (posicion_ <= longitud_ && n <= longitud_ - posicion_) {
    std::memcpy(buffer, buffer_ + posicion_, static_cast<size_t>(n));
    posicion_ += n;
    return true;
  }
  std::memset(buffer, 0, static_cast<size_t>(n));
  fallida_ = true;
  return false;
}

void TFicheroZKVdatos::Set_Datos_Lectura(void* datos, int longitud, bool propio) {
  // The same pointer may come back, for instance from Vacia_Retornando_Ptr; freeing it here would
  // leave the object reading released memory.
  if (buffer_ != datos) Libera();
  buffer_ = static_cast<char*>(datos);
  capacidad_ = 0;
  longitud_ = datos != nullptr && longitud > 0 ? longitud : 0;
  Posicionate(0);
  propio_ = propio && datos != nullptr;
}

char* TFicheroZKVdatos::Cierra_Retornando_Ptr(int& longitud) {
  char* buffer = buffer_;
  longitud = longitud_;
  buffer_ = nullptr;
  capacidad_ = longitud_ = 0;
  Posicionate(0);
  // The next write allocates a buffer of its own.
  propio_ = true;
  return buffer;
}

char* TFicheroZKVdatos::Vacia_Retornando_Ptr(int& longitud) {
  longitud = longitud_;
  // Only the length and position are reset, so the returned bytes stay intact until the next
  // write.
  Vacia();
  return buffer_;
}

char* TFicheroZKVdatos::cPtr() const {
  if (buffer_ == nullptr) return nullptr;
  return buffer_ + (posicion_ < longitud_ ? posicion_ : longitud_);
}
