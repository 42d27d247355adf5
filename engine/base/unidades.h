#pragma once

#include <cstdint>

#include "engine/base/dstring.h"
#include "engine/base/export.h"
#include "engine/base/vectores.h"

class TfloatConfig;
class TintConfig;

// Magnitudes are small integers; units are numbered in tens per magnitude family (10 to 15 lengths,
// 20 to 27 speeds, 30 to 32 temperatures, ...). Unit 0 means no unit.
using TEnumTipoMagnitudes = int32_t;
using TEnumUnidades = int32_t;

// Every value the engine computes is held in the international unit of its magnitude (metres, metres
// per second, kelvin, radians, ...); this class turns such values into the unit the user chose for the
// magnitude and back, names the units and formats lengths.
//
// The mile and the nautical mile are 1609.344 m and 1852 m, mph and knots follow from them, and g is
// 9.80665 m/s2. A pace (unit 27, min/km) is the inverse of a speed; values up to 0.00001 invert to 0,
// so paces and speeds near zero read as 0 both ways.
class QUORV_API TUnidades {
 public:
  TUnidades();
  TUnidades(TUnidades const& otro);
  TUnidades& operator=(TUnidades const& otro);

  // The user's unit of the magnitude: the setting of section "Units" when it names a unit of the
  // magnitude's family, else the magnitude's default.
  TEnumUnidades Unidad_Por_Defecto(TEnumTipoMagnitudes magnitud) const;
  // Stores the choice in the magnitude's setting (unit minus the family base). Magnitudes without a
  // setting, and units outside the magnitude's family, change nothing.
  void Cambia_Default_Unit(TEnumTipoMagnitudes magnitud, TEnumUnidades unidad);

  // The unit's name; the list (long) form differs only for the map scale "1:XXX.XXX".
  char const* Nombre_Unidad(TEnumUnidades unidad, bool lista) const;
  char const* Nombre_Unidad_Mag(TEnumTipoMagnitudes magnitud) const;

  // Between two units of one magnitude. Temperatures go through degrees Celsius; a target outside the
  // temperature units gets the Celsius value.
  double Convierte(double valor, TEnumTipoMagnitudes magnitud, TEnumUnidades desde, TEnumUnidades hacia) const;
  // From the unit (-1: the user's unit) to the international unit.
  double Convierte_a_Metrico(double valor, TEnumTipoMagnitudes magnitud, TEnumUnidades unidad = -1) const;
  // From the international unit to the user's unit; angles are first brought into 0 .. 2 pi.
  double Convierte_a_Usuario(double valor, TEnumTipoMagnitudes magnitud) const;
  static double KmH_a_ms(double kmh) { return kmh / 3.6; }

  // The unit whose name is exactly the text, or 0.
  TEnumUnidades Busca_Unidad(char const* nombre) const;
  // A number followed by an optional unit name ("12.5 km", "300m"), as a value in the magnitude's
  // user unit. Without a unit of the magnitude's family the number is taken as already in that unit.
  double Lee_String_Unit(TEnumTipoMagnitudes magnitud, char const* texto) const;

  // Decimals to show in the magnitude's user unit.
  int Decimales_Display(TEnumTipoMagnitudes magnitud) const;
  // Significant digits to show: 3 for degrees, else 0 (use the decimals).
  int Cifras_Display(TEnumTipoMagnitudes magnitud) const;

  // Turns a distance in metres into the user's distance unit, or with `corta` and at most 2.1 of it
  // into the user's short-distance unit. `metros` receives the value in that unit and `unidad` the
  // unit. Rounding mode 1 rounds the magnitude to 1, 1.5, 2, 3, 5, 7.5 times a power of ten (keeping
  // the sign) and prints the digits that number needs; other modes print four digits in all. The unit
  // name follows after a blank when `con_unidad`.
  void Convierte_a_Longitud_Oportuna(double& metros, TEnumUnidades& unidad, DString& texto, bool corta, int redondeo,
                                     bool con_unidad) const;

  // The units a settings page offers for the magnitude, in their fixed order, or their names in the
  // list form. The list is emptied first; a magnitude without a choice leaves it empty.
  void Rellena_Lista_Combo(Vector<TEnumUnidades>& lista, TEnumTipoMagnitudes magnitud) const;
  void Rellena_Lista_Combo(Vector<DString>& nombres, TEnumTipoMagnitudes magnitud) const;

  static TEnumUnidades Unidad_Internacional(TEnumTipoMagnitudes magnitud);
  // The unit of the magnitude in IGC flight files.
  static TEnumUnidades Unidad_Standard_IGC(TEnumTipoMagnitudes magnitud);
  // Magnitudes shown as text rather than as numbers.
  static bool IsMagnitudeString(TEnumTipoMagnitudes magnitud);

 private:
  // The degree sign of the engine's text code page followed by "C" and "F".
  DString nombre_celsius_;
  DString nombre_fahrenheit_;
};

// The settings the user's units come from: per magnitude the unit chosen (section "Units", stored as
// the unit minus its family base, -1 for the magnitude's default unit) and the screen resolution that
// unit 81 (map scale) reads (section "Mapa", "Resolucion_Pant_mmPIX", millimetres per pixel, 0.48).
// Until the engine's settings object binds its own, the engine keeps settings bound to no store with
// these defaults. A choice made with `Cambia_Default_Unit` is written to the bound setting at once.
struct QUORV_API TAjustesUnidades {
  TintConfig* distancia = nullptr;    // "Unidad_Distancia", magnitude 1
  TintConfig* alturas = nullptr;      // "Unidad_Alturas", magnitude 2
  TintConfig* velocidad = nullptr;    // "Unidad_Velocidad", magnitude 3
  TintConfig* vario = nullptr;        // "Unidad_Vario", magnitude 4
  TintConfig* temperatura = nullptr;  // "Unidad_Temperatura", magnitude 5
  TintConfig* aceleracion = nullptr;  // "Unidad_Aceleracion", magnitude 7
  TintConfig* anillo = nullptr;       // "Unidad_Anillo", magnitude 8
  TintConfig* escala_mapa = nullptr;  // "Unidad_Escala_Mapa", magnitude 13
  TintConfig* area = nullptr;         // "Unidad_Area", magnitude 17
  TintConfig* energia = nullptr;      // "Unidad_Energia", magnitude 23
  TfloatConfig* resolucion_pant_mmPIX = nullptr;
};
// Binds the settings given; a member left null, or a null argument for all of them, goes back to the
// engine's own setting. The bound settings must outlive the binding.
QUORV_API void Bind_Units_Settings(TAjustesUnidades const* ajustes);

// The engine-wide units object.
QUORV_API TUnidades& Unidades_Engine();
