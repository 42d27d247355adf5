#pragma once

#include <cstdint>

#include "engine/base/dstring.h"
#include "engine/base/export.h"
#include "engine/base/var_config.h"
#include "engine/base/vectores.h"

// A folder list setting ("Data", "Maps2"): a text setting whose value holds folder names joined by
// ";", kept beside the list of the names.
class QUORV_API TConfigFolderList : public TstringConfig {
 public:
  TConfigFolderList(bool registra, char const* seccion, char const* clave, TConfiguracion* almacen,
                    char const* defecto);

  // The text is stored and the list split from it again.
  TConfigFolderList& operator=(char const* texto);

  // The list replaced by the names of the stored text split at ";", without the empty ones.
  void Resplit();
  // Drops the empty names and stores the rest joined with ";".
  void Save();
  // Folder i, or an empty text past the end; the list is split from the text on first use.
  DString Folder(int32_t i);
  int32_t Count();
  // The stored text's first name is empty (it begins with ";").
  bool First_Empty();

  Vector<DString> Folders{4, 4};

 private:
  bool partida_ = false;
  bool primera_vacia_ = false;
};
