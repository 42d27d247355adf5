#include "engine/maps/lista_mapas_plugin.h"

#include "engine/base/string_nom_fitx.h"

TListaMapasPlugIn& TListaMapasPlugIn::Global() {
  static TListaMapasPlugIn lista;
  return lista;
}

void TListaMapasPlugIn::Declara_Tipos(char const* declaracion) {
  Vector<DString> partes(0, 30);
  CDString(declaracion).Separa_En_Palabras("|", partes, -1, true, -1);
  TCriticalSectionLock lock(&seccion_, true);
  for (int32_t i = 0; i + 1 < partes.Count(); i += 3) {
    int32_t const tipo = partes[i].atoi() % 1000;
    bool conocido = false;
    for (int32_t t : kTipos) conocido = conocido || t == tipo;
    DString extension(partes[i + 1]);
    extension.Trim();
    if (extension[0] == '.') extension.SkipFirsts(1);
    if (!conocido || extension.IsEmpty()) continue;
    DString descripcion;
    if (i + 2 < partes.Count()) descripcion = partes[i + 2];
    entradas_.Insert(new Entrada{tipo, extension, descripcion});
  }
}

void TListaMapasPlugIn::Vacia() {
  TCriticalSectionLock lock(&seccion_, true);
  entradas_.Clear(true);
}

bool TListaMapasPlugIn::Tiene_Tipo(int32_t tipo, TStringNomFitx const& fitx) const {
  CDString const extension(fitx.extension());
  if (extension.is_null()) return false;
  TCriticalSectionLock lock(&seccion_, true);
  for (int32_t i = 0; i < entradas_.Count(); ++i) {
    Entrada const& e = entradas_[i];
    if (e.tipo == tipo && e.extension.Strcmpi(extension.c_str()) == 0) return true;
  }
  return false;
}

bool TListaMapasPlugIn::Can_Read_Image(TStringNomFitx const& fitx) const {
  for (int32_t tipo : {2, 6, 11, 3, 12}) {
    if (Tiene_Tipo(tipo, fitx)) return true;
  }
  return false;
}
