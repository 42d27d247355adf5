/*
 * Hands out decoded vector cells pinned through a blocker, so a caller can go on using one while
 * other threads fetch and evict. A fetch searches the list under the cache lock, then takes the
 * map file's lock, searches again, evicts, decodes with the cache lock free and appends the new
 * entry. Eviction and level removal skip elements whose `blocked_use` is not zero, which is why
 * pins are taken while the cache lock is held. The transform functions at the end work in pairs on
 * one context: what the first pushed, the second pops.
 */
#include "engine/vectormaps/cache_celdas_mpvf.h"

#include <memory>

#include "engine/base/dstring.h"
#include "engine/base/registra.h"
#include "engine/geo/datum.h"
#include "engine/geo/proyeccion.h"
#include "engine/graphics/idc_coord.h"
#include "engine/maps/raster/cache_celdas.h"
#include "engine/vectormaps/mapa_vectorial.h"

TElemCeldaCache_MPVF::TElemCeldaCache_MPVF(TLevelVectorialFast* n, int32_t c, int32_t f)
    : indice_nivel(n != nullptr ? n->indice : -1), columna(c), fila(f), nivel(n) {}

TCacheCeldas_MPVF::~TCacheCeldas_MPVF() {
  for (Entrada const& e : entradas_) {
    if (e.elemento->blocked_use.load() > 0) {
      RegistraComun("Vector cell still pinned at the end: left to its holder\n", true);
      continue;
    }
    delete e.elemento;
  }
  entradas_.clear();
}

int TCacheCeldas_MPVF::Busca(TLevelVectorialFast const* nivel, int32_t fila, int32_t columna) {
  for (size_t i = 0; i < entradas_.size(); ++i) {
    Entrada const& e = entradas_[i];
    if (e.nivel == nivel && e.fila == fila && e.columna == columna) return static_cast<int>(i);
  }
  return -1;
}

// `i` holds only until the list next changes, so the search and this call share one hold of the
// cache lock. The new stamp makes the entry the last in line for eviction.
TElemCeldaCache_MPVF* TCacheCeldas_MPVF::Fija(int i, TBlockerCelda& blocker) {
  Entrada& e = entradas_[static_cast<size_t>(i)];
  blocker.Block(e.elemento);
  e.sello = ++sello_;
  return e.elemento;
}

TElemCeldaCache_MPVF* TCacheCeldas_MPVF::Expulsa() {
  // With ten entries one is dropped before the next is added, so the list stays at ten. When all
  // are pinned nothing is dropped and the list grows past the limit.
  if (static_cast<int>(entradas_.size()) < kMaxCeldas) return nullptr;
  int mejor = -1;
  for (size_t i = 0; i < entradas_.size(); ++i) {
    Entrada const& e = entradas_[i];
    if (e.elemento->blocked_use.load() != 0) continue;
    // The lowest stamp among the unpinned wins: with stamps 5, 3 and 8, and 3 pinned, the entry
    // with 5 goes.
    if (mejor < 0 || e.sello < entradas_[static_cast<size_t>(mejor)].sello) mejor = static_cast<int>(i);
  }
  if (mejor < 0) return nullptr;
  TElemCeldaCache_MPVF* fuera = entradas_[static_cast<size_t>(mejor)].elemento;
  entradas_.erase(entradas_.begin() + mejor);
  return fuera;
}

TElemCeldaCache_MPVF* TCacheCeldas_MPVF::Find_Cell(TLevelVectorialFast const* nivel, int32_t fila, int32_t columna,
                                                   TBlockerCelda& blocker) {
  TCriticalSectionLock lock(&seccion_, true);
  int const i = Busca(nivel, fila, columna);
  return i < 0 ? nullptr : Fija(i, blocker);
}

TElemCeldaCache_MPVF* TCacheCeldas_MPVF::Fetch_Cell(TMapaVectorialFast& mapa, TLevelVectorialFast* nivel, int32_t fila,
                                                    int32_t columna, TBlockerCelda& blocker) {
  if (nivel == nullptr) return nullptr;
  if (TElemCeldaCache_MPVF* e = Find_Cell(nivel, fila, columna, blocker)) return e;
  if (fila < 0 || columna < 0 || fila >= nivel->filas || columna >= nivel->columnas) return nullptr;
  // Held until the return, so a second thread wanting a cell of this map waits here and then finds
  // it in the repeated search.
  TCriticalSectionLock fichero(&mapa.fichero.seccion, true);
  // Declared outside the block so that the evicted cell is freed after the cache lock is released.
  std::unique_ptr<TElemCeldaCache_MPVF> expulsado;
  {
    TCriticalSectionLock lock(&seccion_, true);
    // Another thread may have read the cell while this one waited for the file.
    int const i = Busca(nivel, fila, columna);
    if (i >= 0) return Fija(i, blocker);
    expulsado.reset(Expulsa());
  }
  // Nobody can reach the evicted element any more: it left the list unpinned.
  expulsado.reset();
  auto nuevo = std::make_unique<TElemCeldaCache_MPVF>(nivel, columna, fila);
  if (!mapa.Read_Cell(nuevo->celda, *nivel, fila, columna)) return nullptr;
  if (mapa.tiene_3d == 0 && nuevo->celda.registros3d != nullptr) mapa.tiene_3d = 1;
  TCriticalSectionLock lock(&seccion_, true);
  TElemCeldaCache_MPVF* e = nuevo.release();
  blocker.Block(e);
  entradas_.push_back(Entrada{e, nivel, columna, fila, ++sello_});
  return e;
}

// Must not be called by a thread that itself pins a cell of this level: the loop ends only after a
// pass that met no pinned one.
void TCacheCeldas_MPVF::Remove_Level_Cells(TLevelVectorialFast const* nivel) {
  bool avisado = false;
  for (;;) {
    std::vector<TElemCeldaCache_MPVF*> borrar;
    bool fijadas = false;
    {
      TCriticalSectionLock lock(&seccion_, true);
      // Walks backwards, so an erase does not shift the entries still to be visited.
      for (size_t i = entradas_.size(); i-- > 0;) {
        if (entradas_[i].nivel != nivel) continue;
        if (entradas_[i].elemento->blocked_use.load() != 0) {
          fijadas = true;
          continue;
        }
        borrar.push_back(entradas_[i].elemento);
        entradas_.erase(entradas_.begin() + static_cast<std::ptrdiff_t>(i));
      }
    }
    for (TElemCeldaCache_MPVF* e : borrar) delete e;
    if (!fijadas) return;
    if (!avisado) {
      RegistraComun("Vector map level closing: waiting for its pinned cells\n", true);
      avisado = true;
    }
    Raster_Sleep(1);
  }
}

int64_t TCacheCeldas_MPVF::Memory() {
  TCriticalSectionLock lock(&seccion_, true);
  int64_t total = 0;
  for (Entrada const& e : entradas_) total += e.elemento->celda.Cell_Memory();
  return total;
}

int TCacheCeldas_MPVF::Count() {
  TCriticalSectionLock lock(&seccion_, true);
  return static_cast<int>(entradas_.size());
}

namespace {

// Made when the library loads, deleted when it unloads.
TCacheCeldas_MPVF g_cache;

}  // namespace

TCacheCeldas_MPVF& MPVF_Cell_Cache() { return g_cache; }

int64_t MPVF_Cell_Cache_Memory() { return g_cache.Memory(); }

bool Prepare_Cell_Transform(TTransformCelda& registro, IDCcoord& dc, TProyeccion const& proyeccion_mapa,
                            int32_t datum_mapa, TElemCeldaCache_MPVF& elemento) {
  registro.empujada = false;
  TProyeccion const* vista = dc.GetProjection();
  int32_t const datum_actual = Datums_Engine().Current_Index();
  if (vista == nullptr || (*vista == proyeccion_mapa && datum_mapa == datum_actual)) return true;
  if (elemento.clave_proyeccion != vista || elemento.clave_datum != datum_actual) {
    TDibVect const& c = elemento.celda;
    TRectIGd const marco(c.oeste, c.este, c.norte, c.sur);
    TMatriz3 m;
    // On failure the keys keep their old values, so the next call tries the fit again.
    if (!TProyeccion::Transform_To(marco, proyeccion_mapa, datum_mapa, *vista, datum_actual, m)) return false;
    elemento.transformacion = m;
    elemento.clave_proyeccion = vista;
    elemento.clave_datum = datum_actual;
  }
  dc.PushMatriz3(elemento.transformacion, false, true);
  registro.empujada = true;
  return true;
}

void Release_Cell_Transform(TTransformCelda& registro, IDCcoord& dc) {
  // Pops only what was pushed, and clearing the flag makes a second release do nothing.
  if (registro.empujada) dc.PopMatriz3();
  registro.empujada = false;
}
