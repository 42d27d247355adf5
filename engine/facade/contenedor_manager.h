#pragma once

#include <cstdint>

#include "engine/base/export.h"
#include "engine/elements/elemento_gps.h"

class TContenedor;

// The property page of an element's attached files: one field per file (2851 on), plus an empty one
// for a new file when asked. One instance serves the whole engine and is retargeted by every
// `Get_Shared`; a list made here is stored into the owner's slot, so the owner stays its one owner.
class QUORV_API TContenedorManager : public TElementoGPS {
 public:
  static constexpr TEnumCampo kPrimerCampo = 2851;
  static constexpr int32_t kMaxCampos = 10;

  TContenedorManager();
  TContenedorManager(TContenedorManager const&) = delete;
  TContenedorManager& operator=(TContenedorManager const&) = delete;

  static TContenedorManager& Get_Shared(TContenedor** hueco, TElementoGPS* propietario, bool nueva_entrada);
  // An owner that goes away lets go of the page, so the page never reaches a deleted list.
  static void Olvida(TElementoGPS const* propietario);

  bool PropsGotoParentOk() override;
  void Obten_Campos_Props(TCampos& campos) override;
  bool Retorna_Val_Campo_Global(TEnumCampo campo, TValCampo& valor, bool en_unidad_usuario, bool con_unidad) override;
  bool Campo_Global_Editable(TEnumCampo campo) const override;
  bool Modifica_Campo_Global2(TEnumCampo campo, TValCampo& valor, DString& error) override;
  bool PropiedadDeleteable(TEnumCampo campo) override;

 private:
  TContenedor* Lista() const { return hueco_ != nullptr ? *hueco_ : nullptr; }

  TContenedor** hueco_ = nullptr;
  bool nueva_entrada_ = false;
};
