#include "engine/base/fitx_utils.h"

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
  // Through the file object, so that a member of a packet archive answers its own size.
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
  if (nombre.Verifica_Existencia_Carpeta(false)) return true;
  TStringNomFitx padre(nombre);
  padre.cd("..", false);
  // cd("..") only ever shortens a name or leaves it alone, so the recursion ends at the top.
  if (!padre.IsEmpty() && !(padre == nombre)) {
    if (!Create_Folder(padre, false)) return false;
  }
  // Another thread or program may make it between the test above and this call; it exists all the same.
  return plat::MakeFolder(nombre.Nombre_Sistema().c_str()) || nombre.Verifica_Existencia_Carpeta(false);
}

bool TFitxUtils::Is_Hidden(TStringNomFitx const& nombre) {
  plat::FileInfo info;
  return !nombre.IsEmpty() && plat::GetFileInfo(nombre.Nombre_Sistema().c_str(), &info) && info.hidden;
}
