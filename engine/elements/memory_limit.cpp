/*
 * Decides whether a size fits the memory limit: Limite turns the bound setting into bytes or falls
 * back to limite_interno, and both tests compare strictly, so a size equal to the limit is
 * refused.
 */
#include "engine/elements/memory_limit.h"

#include "engine/base/var_config.h"
#include "engine/elements/ajuste_vinculado.h"

namespace {

TAjusteVinculado<TintConfig>& Ajuste_Megas() {
  static TAjusteVinculado<TintConfig> ajuste(true, "Mapa", "Maximum_MegaRAM_for_Maps", nullptr, 0);
  return ajuste;
}

constexpr int64_t kMega = 1048576;

}  // namespace

void TMemoryLimit::Bind_Setting(TintConfig* megas) { Ajuste_Megas().Vincula(megas); }

TMemoryLimit& TMemoryLimit::Global() {
  static TMemoryLimit limite;
  return limite;
}

int64_t TMemoryLimit::Limite() const {
  int64_t const megas = Ajuste_Megas().Valor<int>();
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
  // Usage above the limit makes the right side negative, which refuses even size 0.
  return tam < limite - uso;
}
