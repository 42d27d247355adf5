#pragma once

#include <cstdint>

#include "engine/base/dstring.h"
#include "engine/base/export.h"
#include "engine/base/var_config.h"

class TConfiguracion;
class TintConfigRtngMode;

// Settings that hold one value per routing profile: eight slots, addressed by the travel mode (0
// off-road, 1 on-road) and the vehicle type of that mode. The eight values are stored as one text, the
// slots each followed by ",". A stored text with fewer than eight words fills the rest with the first.
//
// Slot: with profiles in use, vehicle type + 4 x travel mode (vehicle type 0 for a value kept per mode
// only, and for the selector itself); without them, slot 6. A travel mode outside 0 and 1 counts as 0
// and a vehicle type outside 0 to 3 as 0, so that no value ever addresses another mode's slots or a
// slot past the eighth.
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
  // `selector` null: this is the selector.
  TConfigRtngBase(bool registra, char const* seccion, char const* clave, TConfiguracion* almacen,
                  char const* defecto, TintConfigRtngMode* selector, TintConfig& modo, TintConfig& usa_perfiles,
                  bool por_modo);

  // Loads the slots when needed; false while the text holds no word (then the value reads as 0).
  bool Carga();
  // The slot this value reads and writes.
  int Slot();
  void Guarda_Lista();
  // What separates the slots in the stored text: "," for numbers, "|" for texts.
  virtual char const* Separador() const { return ","; }
  virtual void Parse(int slot, DString const& palabra) = 0;
  virtual void Escribe(int slot, DString& salida) = 0;
  // The text read as the class's value and assigned.
  virtual void Asigna_Texto(char const* texto_valor) = 0;

  TintConfigRtngMode* selector_;
  TintConfig& modo_;
  TintConfig& usa_perfiles_;
  bool por_modo_;
  // The list the slots were parsed from.
  DString cargado_;
};

// The eight slots of one value type.
template <class T>
class TConfigRtngSlots : public TConfigRtngBase {
 public:
  T GetValor() { return Carga() ? valores[Slot()] : T(); }

  T valores[kSlots] = {};

 protected:
  using TConfigRtngBase::TConfigRtngBase;

  // Reads the current value first; an equal one writes nothing. With no word stored the list is made
  // from the value in every slot.
  void Asigna(T v) {
    if (Carga() && valores[Slot()] == v) return;
    if (!leido) {
      for (T& s : valores) s = v;
      leido = true;
    }
    valores[Slot()] = v;
    Guarda_Lista();
  }
  static T Lee(char const* t);
  void Parse(int slot, DString const& palabra) override { valores[slot] = Lee(palabra.c_str()); }
  void Escribe(int slot, DString& salida) override { salida << valores[slot]; }
  void Asigna_Texto(char const* t) override { Asigna(Lee(t)); }
};

template <>
inline int32_t TConfigRtngSlots<int32_t>::Lee(char const* t) {
  return CDString(t).atoi();
}
template <>
inline float TConfigRtngSlots<float>::Lee(char const* t) {
  return static_cast<float>(CDString(t).atof(false));
}

// The profile selector: the vehicle type of each travel mode ("Vehicle_Type").
class QUORV_API TintConfigRtngMode : public TConfigRtngSlots<int32_t> {
 public:
  TintConfigRtngMode(bool registra, char const* seccion, char const* clave, TConfiguracion* almacen,
                     char const* defecto, TintConfig& modo, TintConfig& usa_perfiles)
      : TConfigRtngSlots(registra, seccion, clave, almacen, defecto, nullptr, modo, usa_perfiles, true) {}

  operator int() { return GetValor(); }
  TintConfigRtngMode& operator=(int32_t v) {
    Asigna(v);
    return *this;
  }
};

class QUORV_API TintConfigRtng : public TConfigRtngSlots<int32_t> {
 public:
  TintConfigRtng(bool registra, char const* seccion, char const* clave, TConfiguracion* almacen, char const* defecto,
                 TintConfigRtngMode& selector, TintConfig& modo, TintConfig& usa_perfiles, bool por_modo)
      : TConfigRtngSlots(registra, seccion, clave, almacen, defecto, &selector, modo, usa_perfiles, por_modo) {}

  operator int() { return GetValor(); }
  TintConfigRtng& operator=(int32_t v) {
    Asigna(v);
    return *this;
  }
};

class QUORV_API TfloatConfigRtng : public TConfigRtngSlots<float> {
 public:
  TfloatConfigRtng(bool registra, char const* seccion, char const* clave, TConfiguracion* almacen,
                   char const* defecto, TintConfigRtngMode& selector, TintConfig& modo, TintConfig& usa_perfiles,
                   bool por_modo)
      : TConfigRtngSlots(registra, seccion, clave, almacen, defecto, &selector, modo, usa_perfiles, por_modo) {}

  operator float() { return GetValor(); }
  TfloatConfigRtng& operator=(float v) {
    Asigna(v);
    return *this;
  }
};

// One text per profile; the stored slots are separated by "|" (each followed by it when written).
class QUORV_API TstringConfigRtng : public TConfigRtngBase {
 public:
  TstringConfigRtng(bool registra, char const* seccion, char const* clave, TConfiguracion* almacen,
                    char const* defecto, TintConfigRtngMode& selector, TintConfig& modo, TintConfig& usa_perfiles,
                    bool por_modo)
      : TConfigRtngBase(registra, seccion, clave, almacen, defecto, &selector, modo, usa_perfiles, por_modo) {}
  // Points the argument at the current slot's text (an empty text while nothing is stored).
  void GetValor(DString*& valor);
  DString Valor();
  operator DString() { return Valor(); }
  char const* c_str();
  TstringConfigRtng& operator=(TstringConfig& otro);
  TstringConfigRtng& operator=(DString const& v);
  TstringConfigRtng& operator=(char const* v);

  DString valores[kSlots];

 protected:
  char const* Separador() const override { return "|"; }
  void Parse(int slot, DString const& palabra) override { valores[slot] = palabra; }
  void Escribe(int slot, DString& salida) override { salida += valores[slot]; }
  void Asigna_Texto(char const* t) override;

 private:
  DString vacio_;
};
