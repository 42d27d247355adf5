#pragma once

#include <cstdint>
#include <memory>

#include "engine/base/export.h"

struct TSearchNode;

// A link waiting to be taken by the route search: where it leaves from, where it goes, and the cost of
// arriving there through it.
struct TRouteOpenEntry {
  TSearchNode* padre = nullptr;
  int32_t destino = 0;
  int32_t carretera = 0;
  // The parent's cost so far plus the link's cost.
  float clave = 0.0f;
  float longitud = 0.0f;
  int16_t progreso = -1;
  uint8_t enlace = 0;
  uint8_t nivel = 0;
  int8_t penalizacion = 0;
  // km/h.
  uint8_t velocidad = 0;
  // Order of pushing: of equal keys the older entry comes out first.
  uint32_t orden = 0;
};

// The open list of the route search: a fixed array of entries with a free list and a high-water
// index, ordered by a binary heap on (key, age). Pushing beyond the array throws
// TXErrorLimitesCaminoCorto.
class QUORV_API TRouteOpenList {
 public:
  static constexpr int32_t kEntradas = 10000;

  TRouteOpenList();
  TRouteOpenList(TRouteOpenList const&) = delete;
  TRouteOpenList& operator=(TRouteOpenList const&) = delete;
  ~TRouteOpenList();

  // A new entry with the key, in the order; its other fields are the caller's to fill.
  TRouteOpenEntry* Push(float clave);
  // The entry of the lowest key (the oldest among equals), out of the order but still allocated; null
  // when the list is empty.
  TRouteOpenEntry* Pop_Min();
  // Gives a popped entry's place back.
  void Release(TRouteOpenEntry* entrada);
  int32_t Count() const { return en_monton_; }
  // Entries handed out and not released.
  int32_t Live() const { return alto_ - libres_; }
  void Clear();

 private:
  bool Menor(int16_t a, int16_t b) const;
  void Sube(int32_t i);
  void Baja(int32_t i);

  std::unique_ptr<TRouteOpenEntry[]> entradas_;
  std::unique_ptr<int16_t[]> libre_;
  std::unique_ptr<int16_t[]> monton_;
  int32_t libres_ = 0;
  int32_t alto_ = 0;
  int32_t en_monton_ = 0;
  uint32_t siguiente_orden_ = 0;
};
