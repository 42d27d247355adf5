#include "engine/elements/memory_limit.h"

#include "engine/base/thread_zkv.h"
#include "engine/base/var_config.h"

namespace {

struct Ajuste {
  TCriticalSection seccion;
  TintConfig propio{true, "Mapa", "Maximum_MegaRAM_for_Maps", nullptr, 0};
  TintConfig* megas = &propio;
};

Ajuste& El_Ajuste() {
  static Ajuste ajuste;
  return ajuste;
}

constexpr int64_t kMega = 1048576;

}  // namespace

void TMemoryLimit::Bind_Setting(TintConfig* megas) {
  Ajuste& a = El_Ajuste();
  TCriticalSectionLock lock(&a.seccion, true);
  a.megas = megas != nullptr ? megas : &a.propio;
}

TMemoryLimit& TMemoryLimit::Global() {
  static TMemoryLimit limite;
  return limite;
}

int64_t TMemoryLimit::Limite() const {
  int64_t megas = 0;
  {
    Ajuste& a = El_Ajuste();
    TCriticalSectionLock lock(&a.seccion, true);
    megas = static_cast<int>(*a.megas);
  }
  return megas > 0 ? megas * kMega : limite_interno;
}

bool TMemoryLimit::Allows(int64_t tam) const {
  int64_t const limite = Limite();
  return limite == 0 || tam < limite;
}

bool TMemoryLimit::Allows_With_Usage(int64_t tam) const {
  int64_t const limite = Limite();
  if (limite == 0) return true;
  int64_t const uso = funcion_uso != nullptr ? funcion_uso(contexto_uso) : 0;
  return tam < limite - uso;
}
