/*
 * Keeps the links waiting in the route search ordered by cost, in memory allocated once. The heap
 * and the free list hold 16-bit indices into one entry array, so reordering never moves an entry
 * and a pointer from Push stays good until its place is released or cleared. Pop_Min takes an
 * entry out of the heap but leaves its place occupied; the caller reads it and then calls Release,
 * or the place stays taken until Clear.
 */
#include "engine/navigation/route_open_list.h"

#include <new>
#include <utility>

#include "engine/navigation/routing_errors.h"

TRouteOpenList::TRouteOpenList() {
  entradas_.reset(new (std::nothrow) TRouteOpenEntry[kEntradas]);
  libre_.reset(new (std::nothrow) int16_t[kEntradas]);
  monton_.reset(new (std::nothrow) int16_t[kEntradas]);
  if (!entradas_ || !libre_ || !monton_) throw TXErrorRouting(0);
}

TRouteOpenList::~TRouteOpenList() = default;

void TRouteOpenList::Clear() {
  libres_ = alto_ = en_monton_ = 0;
  siguiente_orden_ = 0;
}

bool TRouteOpenList::Menor(int16_t a, int16_t b) const {
  TRouteOpenEntry const& x = entradas_[a];
  TRouteOpenEntry const& y = entradas_[b];
  if (x.clave != y.clave) return x.clave < y.clave;
  // Wrap-safe age comparison: fewer than 2^31 entries are ever pushed between two live ones.
  return static_cast<int32_t>(x.orden - y.orden) < 0;
}

void TRouteOpenList::Sube(int32_t i) {
  while (i > 0) {
    int32_t p = (i - 1) / 2;
    if (!Menor(monton_[i], monton_[p])) break;
    std::swap(monton_[i], monton_[p]);
    i = p;
  }
}

void TRouteOpenList::Baja(int32_t i) {
  for (;;) {
    int32_t m = i, l = 2 * i + 1, r = l + 1;
    if (l < en_monton_ && Menor(monton_[l], monton_[m])) m = l;
    if (r < en_monton_ && Menor(monton_[r], monton_[m])) m = r;
    if (m == i) return;
    std::swap(monton_[i], monton_[m]);
    i = m;
  }
}

TRouteOpenEntry* TRouteOpenList::Push(float clave) {
  int16_t idx;
  if (libres_ > 0) {
    idx = libre_[--libres_];
  } else {
    if (alto_ >= kEntradas) throw TXErrorLimitesCaminoCorto();
    idx = static_cast<int16_t>(alto_++);
  }
  TRouteOpenEntry& e = entradas_[idx];
  // A reused place still holds its former link's fields, so they are reset before the key is set.
  e = TRouteOpenEntry();
  e.clave = clave;
  e.orden = siguiente_orden_++;
  monton_[en_monton_] = idx;
  Sube(en_monton_++);
  return &e;
}

TRouteOpenEntry* TRouteOpenList::Pop_Min() {
  if (en_monton_ == 0) return nullptr;
  int16_t idx = monton_[0];
  // The last index takes the root and sinks; with one entry left it overwrites itself and the heap
  // is empty.
  monton_[0] = monton_[--en_monton_];
  if (en_monton_ > 0) Baja(0);
  return &entradas_[idx];
}

void TRouteOpenList::Release(TRouteOpenEntry* e) {
  if (e == nullptr) return;
  if (libres_ >= kEntradas) throw TXErrorLimitesCaminoCorto();
  libre_[libres_++] = static_cast<int16_t>(e - entradas_.get());
}
