#pragma once

#include <cstdint>

#include "engine/base/dstring.h"
#include "engine/base/export.h"
#include "engine/base/unidades.h"
#include "engine/base/vectores.h"

class TCampos;
class TDibIGyMask;
class TintConfig;
class TstringConfig;

// A field number. Numbers below 10000 are fixed; from 10000 up they are given at run time to named
// fields (engine/elements/campo_registrado.h).
using TEnumCampo = int32_t;

// A field's value: the number in the international unit of its magnitude until it is formatted, its
// text, its unit and an optional icon or object it refers to.
class QUORV_API TValCampo {
 public:
  static constexpr int32_t kNumero = 1;
  static constexpr int32_t kTexto = 2;

  TValCampo() = default;
  TValCampo(double numero, char const* texto, TDibIGyMask* icono);
  TValCampo(TValCampo const& otro) = default;
  TValCampo& operator=(TValCampo const& otro) = default;
  ~TValCampo() = default;

  void SetDouble(double valor) {
    numero = valor;
    tipo = kNumero;
  }
  void SetString(char const* valor) {
    texto = valor;
    tipo = kTexto;
  }
  // A whole number with its decimal text, for fields that no unit or magnitude formats.
  void SetInteger(int32_t valor);
  double AsDouble() const { return numero; }
  // Truncated toward zero; a NaN gives 0 and a number outside the 32-bit range its nearest end.
  int32_t AsInteger() const;

  // By text in ascending byte order; equal texts keep their order.
  static void OrdenaValCampo(VectorP<TValCampo>& valores);

  TDibIGyMask* icono = nullptr;  // not owned
  void* objeto = nullptr;        // not owned
  // kNumero or kTexto; set only by SetDouble and SetString.
  int32_t tipo = 0;
  double numero = 0;
  DString texto;
  TEnumUnidades unidad = 0;
  // Set by the engine when the value is out of its normal range.
  uint8_t flag = 0;
};

// One entry of a field list.
class QUORV_API TDatosCampo {
 public:
  explicit TDatosCampo(TEnumCampo campo = 0) : campo(campo) {}
  // The copy has its own copy of the sub-field list (none when the source has none).
  TDatosCampo(TDatosCampo const& otro);
  TDatosCampo& operator=(TDatosCampo const& otro);
  ~TDatosCampo();

  // The sub-field list, made empty on first use.
  TCampos& GetCampos();
  TCampos* SubCampos() const { return sub_campos; }
  void Anyade(TEnumCampo sub);

  TEnumCampo campo;
  int32_t spare1 = 0;
  int32_t spare2 = 0;
  // A per-entry option of the list's user (the data boxes keep a display variant here); -1 for none.
  int32_t opcion = -1;
  TCampos* sub_campos = nullptr;  // owned
  DString texto;
};

// An ordered list of field entries, owning them. Its text form is "field[:option[:name:display:
// magnitude:owner]]," per entry, the last run-time parts only for fields from 10000 up.
class QUORV_API TCampos : public VectorP<TDatosCampo> {
 public:
  TCampos() : VectorP<TDatosCampo>(0, 10, true) {}
  TCampos(TCampos const& otro) : TCampos() { *this = otro; }
  // Only the field numbers are copied (options, spare integers, texts and sub-fields are not).
  TCampos& operator=(TCampos const& otro);

  // Appends a new entry (duplicates allowed).
  TDatosCampo& Anyade(TEnumCampo campo);
  // Index of the first entry of the field, -1 when absent.
  int32_t Busca(TEnumCampo campo) const;
  void Elimina(TEnumCampo campo);
  void Swap(int32_t a, int32_t b);
  // Sorts positions first to last by field name, byte by byte.
  void ReordenaAlpha(int32_t primero, int32_t ultimo);
  // Moves the sub-fields of each entry, in order, right after it (one level only); the emptied
  // sub-field lists stay allocated.
  void Cancela_Forma_Arbol();
  void Vacia() { Clear(true); }

  int32_t Numero() const { return Count(); }
  bool Existe(int32_t i) const { return Exists(i); }

  // Appends the fields of a text form. Entries with negative numbers are skipped; every other number is
  // kept, registered or not. An entry of six parts or more registers its run-time field.
  TCampos& operator<<(char const* texto);
  // Appends the text form of the list.
  void operator>>(DString& texto) const;

  // After a change of language: the display names of the registered fields that were language
  // references are taken again from the language now selected.
  static void Refresh_Names();

  // Appends the fields by which a track can be coloured, then the track-point run-time fields.
  void Set_Campos_Disponibles_Colorv();
  // The fields offered for the moving map's data boxes: bit 1 the basic list, bit 2 the advanced list
  // (each from its setting, else built in), then the run-time fields of moving objects; sorted by name.
  void Set_Campos_Disponibles_MovingMap(int32_t grupos);
};

// The settings the field lists read: "Fields_List_Basic" and "Fields_List_Adv" (section "Campos"),
// "DistToNext_Poi_Types" (section "TiempoReal", at most five texts joined by ",") and
// "OffRoadOnRoadMode" (section "TiempoReal"). Until the engine's settings object binds its own, the
// engine keeps settings bound to no store with their defaults.
struct QUORV_API TAjustesCampos {
  TstringConfig* fields_list_basic = nullptr;
  TstringConfig* fields_list_adv = nullptr;
  TstringConfig* dist_to_next_poi_types = nullptr;
  TintConfig* off_road_on_road_mode = nullptr;
};
// Binds the settings given; a member left null, or a null argument, goes back to the engine's own. The
// bound settings must outlive the binding.
QUORV_API void Bind_Campos_Settings(TAjustesCampos const* ajustes);

QUORV_API extern char const* const kFieldsListBasicDefecto;
QUORV_API extern char const* const kFieldsListAdvDefecto;

// The point-of-interest kinds of the distance fields 367 to 371: the entries of "DistToNext_Poi_Types"
// split at ",", empty ones dropped, at most five.
QUORV_API void Dist_To_Next_Poi_Types(Vector<DString>& tipos);
QUORV_API int32_t Off_Road_On_Road_Mode();
