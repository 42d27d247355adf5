#include "engine/base/registra.h"

#include <atomic>

namespace {

// Installed at start-up before the workers exist, but read from any thread afterwards and withdrawn by
// a destroyed log, so it is atomic rather than a bare pointer.
std::atomic<TRegistra*> g_comun{nullptr};

}  // namespace

TRegistra::TRegistra() {
  TRegistra* vacio = nullptr;
  g_comun.compare_exchange_strong(vacio, this);
}

TRegistra::~TRegistra() {
  TRegistra* yo = this;
  g_comun.compare_exchange_strong(yo, nullptr);
}

void TRegistra::Write(char const* /*texto*/, bool /*con_hora*/) {
  if (!habilitado_) return;
}

TRegistra* TRegistra::Comun() { return g_comun.load(); }

void TRegistra::Set_Comun(TRegistra* registro) { g_comun.store(registro); }

void RegistraComun(char const* texto, bool con_hora) {
  TRegistra* comun = g_comun.load();
  if (comun != nullptr) comun->Write(texto, con_hora);
}
