/*
 * Gives a thread shared or exclusive hold of an element for the life of a TThreadBlockElem. The
 * constructor waits until no other thread's hold conflicts, then counts itself in the element's
 * nblw or nblr and in a table row for its thread; the destructor takes both back. One critical
 * section guards counters and table, and is left while waiting.
 */
#include "engine/elements/thread_block_elem.h"

#include <atomic>

#include "engine/base/dstring.h"
#include "engine/base/registra.h"
#include "engine/base/thread_zkv.h"
#include "engine/base/vectores.h"
#include "engine/elements/elemento_gps.h"
#include "platform/thread.h"
#include "platform/tick_count.h"

namespace {

// What one thread holds on one element.
struct Tenencia {
  TElementoGPS const* elemento;
  uint32_t hilo;
  int32_t escrituras;
  int32_t lecturas;
};

struct Bloqueos {
  TCriticalSection seccion;
  // Under the section. Few elements are locked at once, so a table searched in order serves.
  VectorP<Tenencia> tenencias{0, 16, true};

  // Call with the section held; the index is good only until it is left, as other threads insert
  // and delete rows.
  int32_t Busca(TElementoGPS const* elemento, uint32_t hilo) const {
    for (int32_t i = 0; i < tenencias.Count(); ++i) {
      Tenencia const& t = tenencias[i];
      if (t.elemento == elemento && t.hilo == hilo) return i;
    }
    return -1;
  }
};

Bloqueos& Los_Bloqueos() {
  static Bloqueos bloqueos;
  return bloqueos;
}

std::atomic<int32_t> limite_esperas{TThreadBlockElem::kLimiteEsperas};

void Registra_Espera(TElementoGPS const& e, bool escritura) {
  DString linea(escritura ? "Block error W in TThreadBlockElem" : "Block R error in TThreadBlockElem");
  linea += " nblw=";
  linea.strcatnum(e.nblw);
  linea += " nblr=";
  linea.strcatnum(e.nblr);
  if (!escritura) linea += "\r\n";
  linea += " typ=";
  linea.strcatnum(e.Tipo_Obj());
  RegistraComun(linea.c_str(), true);
}

}  // namespace

TThreadBlockElem::TThreadBlockElem(TElementoGPS* elemento, TModoBlockElem modo)
    : elemento_(elemento), escritura_(modo == BlockElem_Escritura ? 1 : 0), hilo_(plat::CurrentThreadId()) {
  if (elemento_ == nullptr) return;
  Bloqueos& b = Los_Bloqueos();
  TCriticalSectionLock lock(&b.seccion, true);
  int32_t esperas = 0;
  for (;;) {
    // Looked up again on each round, since the table may have changed during the pause.
    int32_t const i = b.Busca(elemento_, hilo_);
    int32_t const mias_w = i >= 0 ? b.tenencias[i].escrituras : 0;
    int32_t const mias_r = i >= 0 ? b.tenencias[i].lecturas : 0;
    // Own holds are taken off, so a thread can lock the same element again: with nblr 1 and one
    // read of its own it may write at once, with nblr 2 it waits.
    bool const otros_escriben = elemento_->nblw > mias_w;
    bool const otros_leen = elemento_->nblr > mias_r;
    bool libre = escritura_ ? !otros_escriben && !otros_leen && elemento_->nblw < 255
                            : !otros_escriben && elemento_->nblr < 255;
    if (libre) {
      if (i >= 0) {
        Tenencia& t = b.tenencias[i];
        (escritura_ ? t.escrituras : t.lecturas) += 1;
      } else {
        b.tenencias.Insert(new Tenencia{elemento_, hilo_, escritura_ ? 1 : 0, escritura_ ? 0 : 1});
      }
      if (escritura_) {
        ++elemento_->nblw;
      } else {
        ++elemento_->nblr;
      }
      return;
    }
    // Left before sleeping, or no holder could enter the section in its destructor to release the
    // element.
    lock.Leave();
    plat::SleepMs(kPausaMs);
    lock.Enter();
    // Reaching the limit only logs; the count starts again and the wait has no timeout.
    if (++esperas >= limite_esperas.load()) {
      Registra_Espera(*elemento_, escritura_ != 0);
      esperas = 0;
    }
  }
}

TThreadBlockElem::~TThreadBlockElem() {
  if (elemento_ == nullptr) return;
  Bloqueos& b = Los_Bloqueos();
  TCriticalSectionLock lock(&b.seccion, true);
  if (escritura_) {
    if (elemento_->nblw > 0) --elemento_->nblw;
  } else {
    if (elemento_->nblr > 0) --elemento_->nblr;
  }
  int32_t const i = b.Busca(elemento_, hilo_);
  if (i < 0) return;
  Tenencia& t = b.tenencias[i];
  int32_t& cuenta = escritura_ ? t.escrituras : t.lecturas;
  if (cuenta > 0) --cuenta;
  // A row without holds is removed, so the table lists current holders alone.
  if (t.escrituras == 0 && t.lecturas == 0) b.tenencias.Delete_At(i);
}

void TThreadBlockElem::Cuentas(TElementoGPS const& elemento, int32_t& escritores, int32_t& lectores) {
  Bloqueos& b = Los_Bloqueos();
  TCriticalSectionLock lock(&b.seccion, true);
  escritores = elemento.nblw;
  lectores = elemento.nblr;
}

// Zero or less restores the default, as such a limit would log after each pause.
void TThreadBlockElem::Set_Limite_Esperas(int32_t polls) {
  limite_esperas.store(polls > 0 ? polls : kLimiteEsperas);
}
