#include "engine/facade/contenedor_manager.h"

#include "engine/elements/contenedor.h"

namespace {

TContenedorManager& Instancia() {
  static TContenedorManager pagina;
  return pagina;
}

}  // namespace

TContenedorManager::TContenedorManager() : TElementoGPS(TipoObj_ContenedorManager, nullptr) {}

TContenedorManager& TContenedorManager::Get_Shared(TContenedor** hueco, TElementoGPS* propietario,
                                                   bool nueva_entrada) {
  TContenedorManager& pagina = Instancia();
  pagina.hueco_ = hueco;
  pagina.padre = propietario;
  pagina.nueva_entrada_ = nueva_entrada;
  return pagina;
}

void TContenedorManager::Olvida(TElementoGPS const* propietario) {
  TContenedorManager& pagina = Instancia();
  if (propietario != nullptr && pagina.padre == propietario) {
    pagina.padre = nullptr;
    pagina.hueco_ = nullptr;
  }
}

bool TContenedorManager::PropsGotoParentOk() { return padre != nullptr; }

void TContenedorManager::Obten_Campos_Props(TCampos& campos) {
  TContenedor const* lista = Lista();
  int32_t n = lista != nullptr ? lista->ficheros.Count() : 0;
  if (nueva_entrada_) ++n;
  if (n > kMaxCampos) n = kMaxCampos;
  for (int32_t i = 0; i < n; ++i) campos.Anyade(kPrimerCampo + i);
}

bool TContenedorManager::Retorna_Val_Campo_Global(TEnumCampo campo, TValCampo& valor, bool /*en_unidad_usuario*/,
                                                  bool /*con_unidad*/) {
  int32_t const i = campo - kPrimerCampo;
  if (i < 0 || i >= kMaxCampos) return false;
  TContenedor const* lista = Lista();
  valor.SetString(lista != nullptr && lista->ficheros.Exists(i) ? lista->ficheros[i].nom.nom_fitx_ext() : "");
  return true;
}

bool TContenedorManager::Campo_Global_Editable(TEnumCampo /*campo*/) const { return nueva_entrada_; }

bool TContenedorManager::PropiedadDeleteable(TEnumCampo campo) {
  TContenedor const* lista = Lista();
  return lista != nullptr && lista->ficheros.Exists(campo - kPrimerCampo);
}

bool TContenedorManager::Modifica_Campo_Global2(TEnumCampo campo, TValCampo& valor, DString& error) {
  int32_t const i = campo - kPrimerCampo;
  if (i < 0 || i >= kMaxCampos || hueco_ == nullptr || padre == nullptr) {
    error = "No attachment list to change";
    return false;
  }
  // The attachment list is written one path per line with commas between fields: a path holding
  // either could not be read back.
  for (int32_t k = 0; k < valor.texto.strlen(); ++k) {
    char const c = valor.texto[k];
    if (c == ',' || c == '\r' || c == '\n') {
      error = "An attached file needs a path without commas or line breaks: ";
      error += valor.texto;
      return false;
    }
  }
  if (*hueco_ == nullptr) *hueco_ = new TContenedor(padre);
  TContenedor& lista = **hueco_;
  if (valor.texto.IsEmpty()) {
    if (lista.ficheros.Exists(i)) lista.ficheros.Delete_At(i);
  } else if (lista.ficheros.Exists(i)) {
    lista.ficheros[i].nom = valor.texto;
  } else if (lista.Add_File(valor.texto.c_str(), TFitxCont::kSinClasificar, "", error) < 0) {
    return false;
  }
  // The owner's attachments changed: it is asked about and saved like any other edit.
  padre->TeModifique();
  return true;
}
