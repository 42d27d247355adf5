#pragma once

#include <cstdint>

#include "engine/base/dstring.h"
#include "engine/base/export.h"
#include "engine/base/var_config.h"

class TConfiguracion;

// Settings that hold one value per routing profile: eight slots, addressed by the travel mode (0
// off-road, 1 on-road) and the vehicle type of that mode. The eight values are stored as one text, the
// slots each followed by ",". A stored text with fewer than eight words fills the rest with the first.
//
// Slot: with profiles in use, vehicle type + 4 x travel mode (vehicle type 0 for a value kept per mode
// only); without them, slot 6. A travel mode outside 0 and 1 counts as 0 and a vehicle type outside
// 0 to 3 as 0, so that no value ever addresses another mode's slots or a slot past the eighth.
class QUORV_API TConfigRtngBase : public TvarConfig {
 public:
  static constexpr int kSlots = 8;

  void SetValorStr(char const* texto, bool guarda) override;
  void GetValorStr(DString& texto) override;
  // The next read parses the stored text (or the default list) again.
  void ResetValor() override;

  // The inner text setting that holds the stored list.
  TstringConfig texto;

 protected:
  TConfigRtngBase(bool registra, char const* seccion, char const* clave, TConfiguracion* almacen,
                  char const* defecto, TintConfig& modo, TintConfig& usa_perfiles, bool por_modo);

  // Loads the slots when needed; false while the text holds no word (then the value reads as 0).
  bool Carga();
  // The slot this value reads and writes.
  virtual int Slot();
  virtual void Parse(int slot, DString const& palabra) = 0;
  virtual void Escribe(int slot, DString& salida) = 0;
  // The current slot's value as the class's own type, read from text, compared, stored when changed.
  virtual bool Asigna_Texto(char const* texto_valor) = 0;
  void Guarda_Lista();
  int Modo();

  TintConfig& modo_;
  TintConfig& usa_perfiles_;
  bool por_modo_;
  // The list the slots were parsed from.
  DString cargado_;
};

// The profile selector: the vehicle type of each travel mode ("Vehicle_Type"), itself held per profile.
class QUORV_API TintConfigRtngMode : public TConfigRtngBase {
 public:
  TintConfigRtngMode(bool registra, char const* seccion, char const* clave, TConfiguracion* almacen,
                     char const* defecto, TintConfig& modo, TintConfig& usa_perfiles);

  int GetValor();
  operator int() { return GetValor(); }
  TintConfigRtngMode& operator=(int32_t v);

  int32_t valores[kSlots] = {};

 protected:
  int Slot() override;
  void Parse(int slot, DString const& palabra) override;
  void Escribe(int slot, DString& salida) override;
  bool Asigna_Texto(char const* t) override;
};

class QUORV_API TintConfigRtng : public TConfigRtngBase {
 public:
  TintConfigRtng(bool registra, char const* seccion, char const* clave, TConfiguracion* almacen,
                 char const* defecto, TintConfigRtngMode& selector, TintConfig& modo, TintConfig& usa_perfiles,
                 bool por_modo);

  int GetValor();
  operator int() { return GetValor(); }
  TintConfigRtng& operator=(int32_t v);

  int32_t valores[kSlots] = {};

 protected:
  int Slot() override;
  void Parse(int slot, DString const& palabra) override;
  void Escribe(int slot, DString& salida) override;
  bool Asigna_Texto(char const* t) override;

  TintConfigRtngMode& selector_;
};

class QUORV_API TfloatConfigRtng : public TConfigRtngBase {
 public:
  TfloatConfigRtng(bool registra, char const* seccion, char const* clave, TConfiguracion* almacen,
                   char const* defecto, TintConfigRtngMode& selector, TintConfig& modo, TintConfig& usa_perfiles,
                   bool por_modo);

  float GetValor();
  operator float() { return GetValor(); }
  TfloatConfigRtng& operator=(float v);

  float valores[kSlots] = {};

 protected:
  int Slot() override;
  void Parse(int slot, DString const& palabra) override;
  void Escribe(int slot, DString& salida) override;
  bool Asigna_Texto(char const* t) override;

  TintConfigRtngMode& selector_;
};
