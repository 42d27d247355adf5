#pragma once

#include <cstdint>

#include "engine/base/color_ig.h"
#include "engine/base/dstring.h"
#include "engine/base/export.h"
#include "engine/base/thread_zkv.h"
#include "engine/base/vectores.h"

// One stop of a colour gradient: a colour at a value, fixed or following the gradient's range.
class QUORV_API TColorDeg {
 public:
  TColorDeg() : color(0x00FFFFFF), valor_fijo(0), valor_auto(0), fijo(1) {}
  // The value goes to the fixed value of a fixed stop, else to its automatic value.
  TColorDeg(TColorIG c, double valor, bool es_fijo)
      : color(static_cast<int32_t>(c.color)), valor_fijo(es_fijo ? valor : 0), valor_auto(es_fijo ? 0 : valor),
        fijo(es_fijo ? 1 : 0) {}

  double Value() const { return fijo != 0 ? valor_fijo : valor_auto; }
  bool operator<(TColorDeg const& o) const { return Value() < o.Value(); }
  bool operator==(TColorDeg const& o) const { return Value() == o.Value(); }

  // 0x00BBGGRR.
  int32_t color;
  double valor_fijo;
  double valor_auto;
  uint8_t fijo;
};

// A colour gradient: a value maps to the colour between the two stops around it. The stops stay in
// ascending order of value. Every operation takes the gradient's lock; the integer lookup is for
// callers that prepared the tables and hold the lock over many lookups (a whole tile), so that one
// tile is coloured with one consistent gradient.
class QUORV_API TColorVariableParams {
 public:
  // The rainbow preset.
  TColorVariableParams();
  TColorVariableParams(TColorVariableParams const&) = delete;
  TColorVariableParams& operator=(TColorVariableParams const&) = delete;
  virtual ~TColorVariableParams();

  virtual void Reset_Default() {}
  virtual bool Save() { return false; }

  TColorIG Get_Color(double valor);
  // The caller holds the lock and prepared the tables; black when they are missing. Fixed point: the
  // interpolation weights come out short by at most (span of the segment) / 65536 of the colour, so
  // for spans of a few thousand the result is within about 1% (3 units) of Get_Color's.
  TColorIG Get_Color_Int(int32_t valor) const;
  void Prepare_Tables();
  void Free_Tables();

  // Minimum and maximum from the two ends in either order; stops that are not fixed are spread
  // between their fixed neighbours. False, and nothing changes, with fewer than two stops.
  bool Set_Range(double a, double b);

  void Set_Preset_Rainbow();
  void Set_Preset_Cold_Warm();
  void Set_Preset_Warm_Green();

  // Inserts in order of value, before any stop of the same value; the gradient owns the stop.
  void Add_Stop(TColorDeg* stop);
  void Clear_Stops();
  int Num_Stops() const { return stops_.Count(); }
  TColorDeg const& Stop(int i) const { return stops_[i]; }

  // The stops file: false with the reason appended to the error text. A file that cannot be read or
  // is not a whole stops file of version 1 leaves the gradient as it was.
  bool Save_File(char const* path, DString* error = nullptr);
  bool Load_File(char const* path, DString& error);

  TCriticalSection* Seccion() { return &seccion_; }

  double maximo;
  double minimo;

 protected:
  // The stops as the listed presets give them, in their order.
  void Pon_Stops(TColorDeg const* stops, int n);

  VectorPO<TColorDeg> stops_;
  TCriticalSection seccion_;
  // Red, green, blue and an unused entry per stop.
  int32_t* tabla_colores_;
  int32_t desplaza_tabla_;
  // 65536 / the integer span of each segment; 0 for a span below 1.
  int32_t* tabla_span_;
  // The integer part of each stop's value.
  int32_t* tabla_valores_;
};

// The altitude colours of the whole system, kept in "ipsometric_colors.dat" in the application-data
// folder (the program folder while that is not set).
class QUORV_API TColorVariableHipsometrico : public TColorVariableParams {
 public:
  // With the flag the nine altitude stops from -10000 to 4000 metres, else the rainbow preset.
  void Set_Default_Stops(bool altitudes);
  void Reset_Default() override;
  bool Save() override;
  // The saved stops, or the defaults from 0 to 4000 metres when they cannot be read.
  void Load_At_Start();

  static char const* Nombre_Fichero() { return "ipsometric_colors.dat"; }
};

// The one altitude gradient, made on first use with the rainbow preset and kept for the whole program.
QUORV_API TColorVariableHipsometrico& Hypsometric_Colors();
// Frees it (the library's unload).
QUORV_API void Release_Hypsometric_Colors();
