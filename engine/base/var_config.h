#pragma once

#include <cstdint>

#include "engine/base/dstring.h"
#include "engine/base/export.h"

class TConfiguracion;

// One persistent value of the engine bound to a section and a key of a configuration store. It reads
// its stored text on first use and writes its text form back whenever an assignment changes it. A
// setting without store lives in memory only.
class QUORV_API TvarConfig {
 public:
  TvarConfig(bool registra, char const* seccion, char const* clave, TConfiguracion* almacen);
  TvarConfig(TvarConfig const&) = delete;
  TvarConfig& operator=(TvarConfig const&) = delete;
  virtual ~TvarConfig() = default;

  // Takes the value from text; with `guarda` false only in memory (the form reading uses).
  virtual void SetValorStr(char const* texto, bool guarda);
  virtual void GetValorStr(DString& texto);
  virtual void ResetValor() = 0;

  void ReadVal() {
    if (!leido) ReadVal3();
  }
  void ReadVal2() { ReadVal(); }

  // The store's text of this section and key; false without a store.
  bool GetPrivateProfileString(DString& texto);
  // The store's write of this section and key; nothing without a store.
  void WritePrivateProfileString(char const* texto);

  char const* seccion;  // the caller's texts, not copied: they outlive the setting
  char const* clave;
  bool leido = false;
  TConfiguracion* almacen;

 private:
  void ReadVal3();
};

class QUORV_API TintConfig : public TvarConfig {
 public:
  TintConfig(bool registra, char const* seccion, char const* clave, TConfiguracion* almacen, int32_t defecto)
      : TvarConfig(registra, seccion, clave, almacen), valor(defecto), defecto(defecto) {}
  explicit TintConfig(int32_t v) : TvarConfig(false, nullptr, nullptr, nullptr), valor(v), defecto(v) {}

  operator int() {
    ReadVal();
    return valor;
  }
  TintConfig& operator=(int32_t v);
  int operator++();
  int operator--();
  // "key = value".
  DString Str_Inf();

  // "0x" and hexadecimal digits, else a decimal number as C atoi takes it.
  void SetValorStr(char const* texto, bool guarda) override;
  void GetValorStr(DString& texto) override;
  void ResetValor() override;

  int32_t valor;
  int32_t defecto;
};

class QUORV_API TboolConfig : public TvarConfig {
 public:
  TboolConfig(bool registra, char const* seccion, char const* clave, TConfiguracion* almacen, bool defecto)
      : TvarConfig(registra, seccion, clave, almacen), valor(defecto), defecto(defecto) {}
  explicit TboolConfig(bool v) : TvarConfig(false, nullptr, nullptr, nullptr), valor(v), defecto(v) {}

  operator bool() {
    ReadVal();
    return valor;
  }
  TboolConfig& operator=(bool v);

  // True when C atoi of the text is not 0.
  void SetValorStr(char const* texto, bool guarda) override;
  void GetValorStr(DString& texto) override;
  void ResetValor() override;

  bool valor;
  bool defecto;
};
