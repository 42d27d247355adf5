#pragma once

#include <cstdint>
#include <vector>

#include "engine/base/export.h"
#include "engine/base/thread_zkv.h"
#include "engine/gl3d/matriz3.h"
#include "engine/maps/raster/celda_raster.h"
#include "engine/vectormaps/dib_vect.h"

class IDCcoord;
class TLevelVectorialFast;
class TMapaVectorialFast;
class TProyeccion;

// One decoded cell in the vector cell cache. Its pin count and last use are those of every cached
// cell, so a `TBlockerCelda` holds it; the cache never evicts or deletes it while pinned.
class QUORV_API TElemCeldaCache_MPVF : public TBlockedCell {
 public:
  TElemCeldaCache_MPVF(TLevelVectorialFast* nivel, int32_t columna, int32_t fila);
  TElemCeldaCache_MPVF(TElemCeldaCache_MPVF const&) = delete;
  TElemCeldaCache_MPVF& operator=(TElemCeldaCache_MPVF const&) = delete;
  ~TElemCeldaCache_MPVF() override = default;

  TDibVect celda;
  int32_t indice_nivel;
  int32_t columna;
  int32_t fila;
  TLevelVectorialFast* nivel;
  // The view projection and datum setting the view transform below was made for.
  void const* clave_proyeccion = nullptr;
  int32_t clave_datum = -1;
  // The map's projection onto the view's over this cell.
  TMatriz3 transformacion;
};

// The process-wide cache of decoded vector cells, shared by every vector map, the painter, the point
// queries and the routing threads. Lock order: the map file's lock, then the cache lock, then the
// global cell lock of a pin. No file is read and no cell decoded under the cache lock.
class QUORV_API TCacheCeldas_MPVF {
 public:
  // Eviction starts at this many entries.
  static constexpr int kMaxCeldas = 10;

  TCacheCeldas_MPVF() = default;
  TCacheCeldas_MPVF(TCacheCeldas_MPVF const&) = delete;
  TCacheCeldas_MPVF& operator=(TCacheCeldas_MPVF const&) = delete;
  // Deletes every element; one still pinned is reported and left to its holder.
  ~TCacheCeldas_MPVF();

  // The cell pinned in `blocker`, read and decoded when it is not cached; null for a cell outside
  // the level's grid or one that cannot be read (not cached, so the next fetch tries again).
  TElemCeldaCache_MPVF* Fetch_Cell(TMapaVectorialFast& mapa, TLevelVectorialFast* nivel, int32_t fila, int32_t columna,
                                   TBlockerCelda& blocker);
  // The cached cell pinned in `blocker`; null when it is not cached.
  TElemCeldaCache_MPVF* Find_Cell(TLevelVectorialFast const* nivel, int32_t fila, int32_t columna,
                                  TBlockerCelda& blocker);
  // Removes and deletes the level's cells. A pinned one is waited for (its holder is working on
  // it), with a line in the common log while waiting.
  void Remove_Level_Cells(TLevelVectorialFast const* nivel);
  // The sum of the cached cells' memory estimates.
  int64_t Memory();
  int Count();

 private:
  struct Entrada {
    TElemCeldaCache_MPVF* elemento;
    TLevelVectorialFast const* nivel;
    int32_t columna;
    int32_t fila;
    // 64 bits: a 32-bit stamp would wrap and make the newest cell look the oldest.
    uint64_t sello;
  };
  // Under the cache lock.
  int Busca(TLevelVectorialFast const* nivel, int32_t fila, int32_t columna);
  TElemCeldaCache_MPVF* Fija(int i, TBlockerCelda& blocker);
  // The entry to evict, removed from the list; null when fewer than the limit are cached or all are
  // pinned.
  TElemCeldaCache_MPVF* Expulsa();

  TCriticalSection seccion_;
  std::vector<Entrada> entradas_;
  uint64_t sello_ = 0;
};

// The cache made at program start and deleted at its end.
QUORV_API TCacheCeldas_MPVF& MPVF_Cell_Cache();
// Bytes held by the vector cell cache.
QUORV_API int64_t MPVF_Cell_Cache_Memory();

// What Prepare_Cell_Transform did, for Release_Cell_Transform.
struct QUORV_API TTransformCelda {
  bool empujada = false;
};

// Pushes the cell's view transform (map projection and datum onto the view's) on the context; nothing
// when both are the view's own. The transform is kept in the element and made again only when the
// view projection or the "Datum" setting changes. False when the two cannot be fitted.
QUORV_API bool Prepare_Cell_Transform(TTransformCelda& registro, IDCcoord& dc, TProyeccion const& proyeccion_mapa,
                                      int32_t datum_mapa, TElemCeldaCache_MPVF& elemento);
QUORV_API void Release_Cell_Transform(TTransformCelda& registro, IDCcoord& dc);
