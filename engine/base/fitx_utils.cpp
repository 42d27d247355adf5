#include "engine/base/fitx_utils.h"

#include <cstring>

#include "engine/base/fichero_zkv.h"
#include "engine/base/fichero_zkv_base.h"
#include "platform/file_system.h"

bool TFitxUtils::Delete_File(TStringNomFitx const& nombre) {
  return !nombre.IsEmpty() && plat::DeleteFile(nombre.Nombre_Sistema().c_str());
}

bool TFitxUtils::Copy_File(TStringNomFitx const& origen, TStringNomFitx const& destino, bool fail_if_exists) {
  if (origen.IsEmpty() || destino.IsEmpty()) return false;
  return plat::CopyFile(origen.Nombre_Sistema().c_str(), destino.Nombre_Sistema().c_str(), fail_if_exists);
}

bool TFitxUtils::Move_File(TStringNomFitx const& origen, TStringNomFitx const& destino) {
  if (origen.IsEmpty() || destino.IsEmpty()) return false;
  return plat::MoveFile(origen.Nombre_Sistema().c_str(), destino.Nombre_Sistema().c_str());
}

int64_t TFitxUtils::Get_File_Size(TStringNomFitx const& nombre) {
  if (nombre.IsEmpty()) return 0;
  // A name on disk answers from its status, never by opening it (a pipe would wait for a writer);
  // only what is no file of the disk goes through the file object, so that a member of a packet
  // archive answers its own size.
  plat::FileInfo info;
  if (plat::GetFileInfo(nombre.Nombre_Sistema().c_str(), &info)) {
    return info.is_dir ? 0 : static_cast<int64_t>(info.size);
  }
  TFicheroZKV fichero;
  if (!fichero.Abre(nombre, FZKV_READ | FZKV_BINARY)) return 0;
  int64_t tam = fichero.FileSize64();
  fichero.Cierra();
  return tam < 0 ? 0 : tam;
}

bool TFitxUtils::Create_Folder(TStringNomFitx const& nombre, bool is_file) {
  if (is_file) {
    TStringNomFitx carpeta = nombre.npath();
    carpeta += '\\';
    return Create_Folder(carpeta, false);
  }
  if (nombre.IsEmpty()) return false;
  if (nombre.Verifica_Existencia_Carpeta(false)) return true;
  // A folder at the root is never made: a missing top level is a wrong name, not a folder to create.
  char const* s = nombre.c_str();
  if (s[0] == '\\') {
    char const* fin = std::strchr(s + 1, '\\');
    DString arriba(s);
    if (fin != nullptr) arriba[static_cast<int>(fin - s)] = 0;
    if (arriba.strlen() > 1 && !TStringNomFitx(arriba.c_str()).Verifica_Existencia_Carpeta(false)) return false;
  }
  // The platform walks the levels once, from the deepest that exists; another thread or program may
  // make one of them meanwhile, and that counts as made.
  return plat::MakeFolders(nombre.Nombre_Sistema().c_str());
}

bool TFitxUtils::Is_Hidden(TStringNomFitx const& nombre) {
  plat::FileInfo info;
  return !nombre.IsEmpty() && plat::GetFileInfo(nombre.Nombre_Sistema().c_str(), &info) && info.hidden;
}
