#pragma once

// Field alarms: one numbered field (a speed, an altitude) watched against an upper and a lower
// threshold, with a sound to play when it fires, kept in the settings; and the element through which
// the options pages edit one alarm as numbered fields.

#include <cstdint>

#include "engine/base/dstring.h"
#include "engine/base/export.h"
#include "engine/base/string_nom_fitx.h"
#include "engine/elements/campos.h"
#include "engine/elements/elemento_gps.h"

class TConfiguracion;

class QUORV_API TAlarmaCampo {
 public:
  // Both thresholds 0, nothing enabled, no sound.
  explicit TAlarmaCampo(char const* seccion);

  // Sets the watched field and reads its stored form; an empty one leaves the record as it is. The
  // store is the engine's settings unless another is given.
  void Load(TEnumCampo campo_vigilado, TConfiguracion* almacen = nullptr);
  // "1,<upper on>,<upper>,<lower on>,<lower>,<sound on>,<sound file>" under the section and the field
  // number, thresholds with 8 decimals.
  void Save(TConfiguracion* almacen = nullptr) const;
  // Above an enabled upper threshold or below an enabled lower one.
  bool Fires(double valor) const;
  // Narrows a scale's range to the enabled thresholds.
  void Clamp(double& bajo, double& alto) const;

  // In the international unit of the field's magnitude.
  double superior = 0;
  double inferior = 0;
  bool superior_activo = false;
  bool inferior_activo = false;
  TEnumCampo campo = 0;
  bool sonido_activo = false;
  TStringNomFitx sonido;
  DString seccion;
};

// The options page of one alarm (element type 255, no parent).
class QUORV_API TAlarmsManager : public TElementoGPS {
 public:
  static constexpr TEnumCampo kCampoVigilado = 3101;
  static constexpr TEnumCampo kSuperiorActivo = 3102;
  static constexpr TEnumCampo kSuperior = 3103;
  static constexpr TEnumCampo kInferiorActivo = 3104;
  static constexpr TEnumCampo kInferior = 3105;
  static constexpr TEnumCampo kSonidoActivo = 3106;
  static constexpr TEnumCampo kSonido = 3107;

  TAlarmsManager();

  // The alarm the page edits (not owned); null shows nothing.
  void Set_Alarm(TAlarmaCampo* alarma) { alarma_ = alarma; }
  TAlarmaCampo* Alarm() const { return alarma_; }

  void Obten_Campos_Props(TCampos& campos) override;
  bool Retorna_Val_Campo_Global(TEnumCampo campo, TValCampo& valor, bool en_unidad_usuario, bool con_unidad) override;
  bool Campo_Global_Editable(TEnumCampo campo) const override;
  bool Modifica_Campo_Global2(TEnumCampo campo, TValCampo& valor, DString& error) override;
  // The thresholds in the watched field's magnitude.
  TEnumTipoMagnitudes Magnitud_Campo(TEnumCampo campo) override;

 private:
  TAlarmaCampo* alarma_ = nullptr;
};
