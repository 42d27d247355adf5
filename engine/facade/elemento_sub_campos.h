#pragma once

#include <cstdint>

#include "engine/base/export.h"
#include "engine/elements/campos.h"
#include "engine/elements/elemento_gps.h"

// The property page of a field group: a subset of the owner's fields, shown as a page of its own.
// One instance serves the whole engine and is retargeted by every `Get_Shared`; it answers every field
// operation with its owner's answer for the same field.
class QUORV_API TElementoSubCampos : public TElementoGPS {
 public:
  TElementoSubCampos();
  TElementoSubCampos(TElementoSubCampos const&) = delete;
  TElementoSubCampos& operator=(TElementoSubCampos const&) = delete;

  // The shared page with the owner as parent, named after the field, its field list emptied for the
  // caller to fill.
  static TElementoSubCampos& Get_Shared(TElementoGPS* propietario, TEnumCampo campo);
  // An owner that goes away lets go of the page, so the page never answers for a deleted element.
  static void Olvida(TElementoGPS const* propietario);

  bool PropsGotoParentOk() override;
  void Obten_Campos_Props(TCampos& lista) override;
  bool Retorna_Val_Campo_Global(TEnumCampo campo, TValCampo& valor, bool en_unidad_usuario, bool con_unidad) override;
  bool Campo_Global_Editable(TEnumCampo campo) const override;
  bool Modifica_Campo_Global2(TEnumCampo campo, TValCampo& valor, DString& error) override;
  bool Get_Lista_Campo(IDCcoord* dc, TEnumCampo campo, VectorP<TValCampo>& lista) override;
  bool Hay_Lista_Campo(TEnumCampo campo) override;
  TEnumTipoMagnitudes Magnitud_Campo(TEnumCampo campo) override;

  TCampos campos;
};
