#pragma once

#include <cstdint>

#include "engine/base/export.h"

class TElementoGPS;

// What a lock on an element is taken for.
enum TModoBlockElem : int32_t { BlockElem_Lectura = 0, BlockElem_Escritura = 1 };

// The scoped reader-writer lock on one element, shared by the UI thread and the workers (GPS reader,
// routing, device transfers, fleet control). Constructing it waits until the element may be read or
// written, destroying it releases. The counts live in the element (`nblw`, `nblr`) under one
// engine-wide critical section, held only while counts are tested and changed, never while waiting.
//
// Several readers share an element; a writer excludes readers and other writers. The lock knows which
// thread holds what, so a thread may take the lock again on an element it holds, and a reader that
// asks to write waits only for the other readers. A request that waits past the wait limit (1000 polls
// of 10 ms) writes one line to the common log and keeps waiting, with another line after each further
// limit: it never breaks into a lock that another thread holds. Counts never wrap: at 255 a request
// waits.
class QUORV_API TThreadBlockElem {
 public:
  static constexpr int32_t kPausaMs = 10;
  static constexpr int32_t kLimiteEsperas = 1000;

  // A null element makes the lock do nothing.
  TThreadBlockElem(TElementoGPS* elemento, TModoBlockElem modo);
  TThreadBlockElem(TThreadBlockElem const&) = delete;
  TThreadBlockElem& operator=(TThreadBlockElem const&) = delete;
  virtual ~TThreadBlockElem();

  // The element's counts, read under the engine-wide section.
  static void Cuentas(TElementoGPS const& elemento, int32_t& escritores, int32_t& lectores);
  // Polls before a waiting request writes its log line; tests shorten it. 0 or less restores the
  // built-in limit.
  static void Set_Limite_Esperas(int32_t polls);

 private:
  TElementoGPS* elemento_;
  uint8_t escritura_;
  uint32_t hilo_;
};
