#include "engine/base/var_config.h"

#include <cstdio>
#include <cstdlib>

// ---- TvarConfig ----

TvarConfig::TvarConfig(bool registra, char const* s, char const* k, TConfiguracion* a)
    : seccion(registra ? s : nullptr), clave(registra ? k : nullptr), almacen(registra ? a : nullptr) {}

void TvarConfig::SetValorStr(char const*, bool) {}

void TvarConfig::GetValorStr(DString&) {}

void TvarConfig::ReadVal3() {
  if (leido) return;
  // Set before asking, so a failed read is not repeated on every access.
  leido = true;
  DString texto;
  if (GetPrivateProfileString(texto)) SetValorStr(texto.c_str(), false);
}

// The configuration store is not part of this build yet, so every setting lives in memory: reads find
// nothing and writes go nowhere.
bool TvarConfig::GetPrivateProfileString(DString&) { return false; }

void TvarConfig::WritePrivateProfileString(char const*) {}

// ---- TintConfig ----

TintConfig& TintConfig::operator=(int32_t v) {
  ReadVal();
  if (v == valor) return *this;
  valor = v;
  char b[16];
  std::snprintf(b, sizeof(b), "%d", v);
  WritePrivateProfileString(b);
  return *this;
}

int TintConfig::operator++() {
  ReadVal();
  *this = valor + 1;
  return valor;
}

int TintConfig::operator--() {
  ReadVal();
  *this = valor - 1;
  return valor;
}

DString TintConfig::Str_Inf() {
  ReadVal();
  DString t(clave != nullptr ? clave : "");
  char b[24];
  std::snprintf(b, sizeof(b), " = %d", valor);
  t += b;
  return t;
}

void TintConfig::SetValorStr(char const* texto, bool guarda) {
  int32_t v = CDString(texto).atoi();
  if (guarda) {
    *this = v;
  } else {
    valor = v;
  }
}

void TintConfig::GetValorStr(DString& texto) {
  ReadVal();
  char b[16];
  std::snprintf(b, sizeof(b), "%d", valor);
  texto = b;
}

void TintConfig::ResetValor() {
  char b[16];
  std::snprintf(b, sizeof(b), "%d", defecto);
  SetValorStr(b, true);
}

// ---- TboolConfig ----

TboolConfig& TboolConfig::operator=(bool v) {
  ReadVal();
  if (v == valor) return *this;
  valor = v;
  WritePrivateProfileString(v ? "1" : "0");
  return *this;
}

void TboolConfig::SetValorStr(char const* texto, bool guarda) {
  // C atoi: "true" is 0, "2" is not; strtoll has no undefined overflow.
  bool v = texto != nullptr && std::strtoll(texto, nullptr, 10) != 0;
  if (guarda) {
    *this = v;
  } else {
    valor = v;
  }
}

void TboolConfig::GetValorStr(DString& texto) {
  ReadVal();
  texto = valor ? "1" : "0";
}

void TboolConfig::ResetValor() { SetValorStr(defecto ? "1" : "0", true); }
