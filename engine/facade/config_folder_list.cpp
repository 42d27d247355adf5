#include "engine/facade/config_folder_list.h"

TConfigFolderList::TConfigFolderList(bool registra, char const* seccion, char const* clave, TConfiguracion* almacen,
                                     char const* defecto)
    : TstringConfig(registra, seccion, clave, almacen, defecto) {}

TConfigFolderList& TConfigFolderList::operator=(char const* texto) {
  TstringConfig::operator=(texto);
  Resplit();
  return *this;
}

void TConfigFolderList::Resplit() {
  Folders.Clear(true);
  DString const texto(c_str());
  // Split with the empty names, so that a text beginning with ";" is seen to name no first folder
  // (rather than a first folder whose name begins with ";"); the list keeps only the names.
  texto.Separa_En_Palabras(";", Folders, -1, true);
  primera_vacia_ = Folders.Count() > 0 && Folders[0].IsEmpty();
  for (int32_t i = Folders.Count() - 1; i >= 0; --i) {
    if (Folders[i].IsEmpty()) Folders.Delete_At(i);
  }
  partida_ = true;
}

void TConfigFolderList::Save() {
  if (!partida_) Resplit();
  DString unido;
  for (int32_t i = Folders.Count() - 1; i >= 0; --i) {
    if (!Folders.Exists(i) || Folders[i].IsEmpty()) Folders.Delete_At(i);
  }
  for (int32_t i = 0; i < Folders.Count(); ++i) {
    if (i > 0) unido += ";";
    unido += Folders[i];
  }
  TstringConfig::operator=(unido.c_str());
}

DString TConfigFolderList::Folder(int32_t i) {
  if (!partida_) Resplit();
  if (i < 0 || i >= Folders.Count() || !Folders.Exists(i)) return DString();
  return Folders[i];
}

bool TConfigFolderList::First_Empty() {
  if (!partida_) Resplit();
  return primera_vacia_;
}

int32_t TConfigFolderList::Count() {
  if (!partida_) Resplit();
  return Folders.Count();
}
