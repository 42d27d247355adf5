#include "engine/facade/elemento_sub_campos.h"

#include "engine/elements/campo_registrado.h"

namespace {

TElementoSubCampos& Instancia() {
  static TElementoSubCampos pagina;
  return pagina;
}

}  // namespace

TElementoSubCampos::TElementoSubCampos() : TElementoGPS(TipoObj_SubCampos, nullptr) {}

TElementoSubCampos& TElementoSubCampos::Get_Shared(TElementoGPS* propietario, TEnumCampo campo) {
  TElementoSubCampos& pagina = Instancia();
  pagina.padre = propietario;
  DString nombre;
  Nombre_Campo(campo, nombre);
  pagina.nom = nombre;
  pagina.campos.Vacia();
  return pagina;
}

void TElementoSubCampos::Olvida(TElementoGPS const* propietario) {
  TElementoSubCampos& pagina = Instancia();
  if (propietario != nullptr && pagina.padre == propietario) {
    pagina.padre = nullptr;
    pagina.campos.Vacia();
  }
}

bool TElementoSubCampos::PropsGotoParentOk() { return padre != nullptr; }

void TElementoSubCampos::Obten_Campos_Props(TCampos& lista) {
  for (int32_t i = 0; i < campos.Numero(); ++i) {
    if (campos.Existe(i)) lista.Anyade(campos[i].campo);
  }
}

bool TElementoSubCampos::Retorna_Val_Campo_Global(TEnumCampo campo, TValCampo& valor, bool en_unidad_usuario,
                                                  bool con_unidad) {
  return padre != nullptr && padre->Retorna_Val_Campo_Global(campo, valor, en_unidad_usuario, con_unidad);
}

bool TElementoSubCampos::Campo_Global_Editable(TEnumCampo campo) const {
  return padre != nullptr && padre->Campo_Global_Editable(campo);
}

bool TElementoSubCampos::Modifica_Campo_Global2(TEnumCampo campo, TValCampo& valor, DString& error) {
  return padre != nullptr && padre->Modifica_Campo_Global2(campo, valor, error);
}

bool TElementoSubCampos::Get_Lista_Campo(IDCcoord* dc, TEnumCampo campo, VectorP<TValCampo>& lista) {
  return padre != nullptr && padre->Get_Lista_Campo(dc, campo, lista);
}

bool TElementoSubCampos::Hay_Lista_Campo(TEnumCampo campo) { return padre != nullptr && padre->Hay_Lista_Campo(campo); }

TEnumTipoMagnitudes TElementoSubCampos::Magnitud_Campo(TEnumCampo campo) {
  return padre != nullptr ? padre->Magnitud_Campo(campo) : ::Magnitud_Campo(campo);
}
