#include "engine/base/dustring.h"

#include <cstring>

#include "engine/base/code_pages.h"

int DUString::default_codepage = 0;

namespace {

bool Es_Alta(char16_t c) { return c >= 0xD800 && c <= 0xDBFF; }

}  // namespace

void DUString::Reserva(int capacidad) {
  if (capacidad < 1) capacidad = 1;
  buffer_ = new char16_t[static_cast<size_t>(capacidad)];
  buffer_[0] = 0;
  capacidad_ = capacidad;
}

DUString::DUString(char const* bytes, int n, int codepage) {
  if (bytes == nullptr) n = 0;
  if (n < 0) n = static_cast<int>(std::strlen(bytes));
  if (codepage == 0) codepage = default_codepage;
  TCodePages const& codepages = TCodePages::Global();
  // A code page whose characters take more units than bytes still gets all of its text.
  int necesarias = n > 0 ? codepages.To_Wide(codepage, bytes, n, nullptr, 0) : 0;
  Reserva(necesarias + 1 > n + 20 ? necesarias + 1 : n + 20);
  if (n == 0) return;
  int escritas = codepages.To_Wide(codepage, bytes, n, buffer_, capacidad_);
  buffer_[escritas > 0 && escritas < capacidad_ ? escritas : 0] = 0;
}

DUString::DUString(int capacidad) { Reserva(capacidad); }

DUString::DUString(DUString const& otro) {
  Reserva(otro.capacidad_);
  std::memcpy(buffer_, otro.buffer_, static_cast<size_t>(capacidad_) * sizeof(char16_t));
}

DUString::~DUString() { delete[] buffer_; }

DUString& DUString::operator=(char const* bytes) {
  DUString convertido(bytes, -1, default_codepage);
  int n = convertido.strlen();
  if (n > capacidad_ - 1) {
    n = capacidad_ - 1;
    // Never keep half of a surrogate pair.
    if (n > 0 && Es_Alta(convertido.buffer_[n - 1])) --n;
  }
  std::memcpy(buffer_, convertido.buffer_, static_cast<size_t>(n) * sizeof(char16_t));
  buffer_[n] = 0;
  return *this;
}

DUString& DUString::operator=(DUString const& otro) {
  if (this == &otro) return *this;
  char16_t* nuevo = new char16_t[static_cast<size_t>(otro.capacidad_)];
  std::memcpy(nuevo, otro.buffer_, static_cast<size_t>(otro.capacidad_) * sizeof(char16_t));
  delete[] buffer_;
  buffer_ = nuevo;
  capacidad_ = otro.capacidad_;
  return *this;
}

int DUString::strlen() const {
  if (buffer_ == nullptr) return 0;
  int n = 0;
  while (n < capacidad_ && buffer_[n] != 0) ++n;
  return n;
}

void DUString::Reverse(int primero, int ultimo) {
  int n = strlen();
  if (ultimo < 0 || ultimo >= n) ultimo = n - 1;
  if (primero < 0) primero = 0;
  for (; primero < ultimo; ++primero, --ultimo) {
    char16_t c = buffer_[primero];
    buffer_[primero] = buffer_[ultimo];
    buffer_[ultimo] = c;
  }
}

int DUString::IndexOf(char16_t c, int inicio) const {
  int n = strlen();
  if (inicio < 0) inicio = 0;
  for (int i = inicio; i < n; ++i) {
    if (buffer_[i] == c) return i;
  }
  return -1;
}

bool DUString::Es_Derecha_Izquierda(char16_t c) {
  return (c >= 0x0590 && c <= 0x06FF) || (c >= 0xFB10 && c <= 0xFDFF) || (c >= 0xFE70 && c <= 0xFEFE);
}

void DUString::ReverseFrase() {
  int n = strlen();
  Reverse(0, n - 1);
  int inicio = -1;
  for (int i = 0; i <= n; ++i) {
    bool izquierda_derecha = i < n && !Es_Derecha_Izquierda(buffer_[i]);
    if (izquierda_derecha && inicio < 0) inicio = i;
    if (!izquierda_derecha && inicio >= 0) {
      if (i - inicio >= 2) Reverse(inicio, i - 1);
      inicio = -1;
    }
  }
}
