#include "engine/base/vectores.h"

#include <atomic>
#include <cstdio>

#include "engine/base/error_texto.h"
#include "engine/base/registra.h"

namespace {

// A misuse inside a loop would otherwise flood the log: only the first errors of a run are logged, the
// later ones are only thrown.
constexpr int32_t kPrimerErrorSinRegistro = 256;

// Errors may be raised on several threads at once.
std::atomic<int32_t> g_errores{0};

}  // namespace

void Error_Vectores_DG_x(int32_t codigo, char const* tag, int32_t n, int32_t indice, int32_t capacidad,
                         int32_t step) {
  char texto[160];
  std::snprintf(texto, sizeof texto, "VDGerr:%d-%s-%d,%d,%d,%d", codigo, tag != nullptr ? tag : "", n,
                indice, capacidad, step);
  int32_t numero = g_errores.fetch_add(1) + 1;
  if (numero < kPrimerErrorSinRegistro) RegistraComun(texto, true);
  Lanza_Error_Texto(texto);
}

void Verifica_Ptr(void const* p, int32_t size, int32_t count) {
  if (p == nullptr) Error_Vectores_DG_x(15, "", size, count, -1, -1);
}

int32_t Num_Errores_Vectores() { return g_errores.load(); }
