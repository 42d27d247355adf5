#pragma once

#include <cstdint>
#include <mutex>

#include "engine/navigation/red_mapa.h"

// The one block cache of the program. Its lock guards the slots, the clock, the counts and, in every
// network, the block table's references, the stamps and the last-found index. Nothing but the log is
// taken under it, and no map file's lock is taken while it is held.
struct TCacheBloques {
  struct Registro {
    TRedMapa* red = nullptr;
    int32_t bloque = -1;
  };

  std::mutex cerrojo;
  int32_t reloj = 1;
  int32_t cargados = 0;
  int32_t usados = 0;
  Registro registros[TRedMapa::kBloquesRegistrables];

  static TCacheBloques& Global();

  // All under the lock.
  // Drops every registered block of every network and clears the slots.
  void Reinicia();
  // Evicts the registered blocks with the smallest stamps until fewer than 30 are loaded.
  void Recorta();
  // The first free slot, or -1 when all 35 are taken.
  int32_t Registra(TRedMapa* red, int32_t bloque);
  void Toca(TDataRed& d);
};
