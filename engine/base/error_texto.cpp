#include "engine/base/error_texto.h"

#include <cstdlib>
#include <cstring>

namespace {

char* Copia(char const* texto) {
  if (texto == nullptr) texto = "";
  size_t n = std::strlen(texto) + 1;
  char* copia = static_cast<char*>(std::malloc(n));
  if (copia == nullptr) std::abort();
  std::memcpy(copia, texto, n);
  return copia;
}

}  // namespace

TErrorTexto::TErrorTexto(char const* texto) : texto_(Copia(texto)) {}

TErrorTexto::TErrorTexto(TErrorTexto const& otro) : texto_(Copia(otro.texto_)) {}

TErrorTexto& TErrorTexto::operator=(TErrorTexto const& otro) {
  if (this != &otro) {
    char* nuevo = Copia(otro.texto_);
    std::free(texto_);
    texto_ = nuevo;
  }
  return *this;
}

TErrorTexto::~TErrorTexto() { std::free(texto_); }

void Lanza_Error_Texto(char const* texto) { throw TErrorTexto(texto); }
