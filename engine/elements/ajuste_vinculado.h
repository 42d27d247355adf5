#pragma once

#include <utility>

#include "engine/base/dstring.h"
#include "engine/base/thread_zkv.h"

// A setting that the element model reads and that the engine's settings object binds once it exists;
// until then, and after a binding to null, the element model's own setting bound to no store serves,
// with the default. Readers may be worker threads (slow processes), so every access goes under a lock.
template <class TConfig>
class TAjusteVinculado {
 public:
  template <class... Argumentos>
  explicit TAjusteVinculado(Argumentos&&... argumentos) : propio_(std::forward<Argumentos>(argumentos)...) {}
  TAjusteVinculado(TAjusteVinculado const&) = delete;
  TAjusteVinculado& operator=(TAjusteVinculado const&) = delete;

  void Vincula(TConfig* otro) {
    TCriticalSectionLock lock(&seccion_, true);
    actual_ = otro != nullptr ? otro : &propio_;
  }
  // The value converted as the setting converts it (int, float, bool).
  template <class R>
  R Valor() {
    TCriticalSectionLock lock(&seccion_, true);
    return static_cast<R>(*actual_);
  }
  // Stores a value in the bound setting, as an assignment to it does.
  template <class V>
  void Asigna(V valor) {
    TCriticalSectionLock lock(&seccion_, true);
    *actual_ = valor;
  }
  // A copy of a text setting's text.
  DString Texto() {
    TCriticalSectionLock lock(&seccion_, true);
    return DString(actual_->c_str());
  }

 private:
  TCriticalSection seccion_;
  TConfig propio_;
  TConfig* actual_ = &propio_;
};
