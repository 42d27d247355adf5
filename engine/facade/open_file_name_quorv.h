#pragma once

#include <cstdint>

#include "engine/base/dstring.h"
#include "engine/base/export.h"
#include "engine/base/string_nom_fitx.h"

class TOpenFileNameQuorv;

// The application's file page: it fills the answer of the request (accepted, chosen name, chosen
// filter). The user data is the application's.
using TCallbackFileOpen = int32_t (*)(void* usuario, TOpenFileNameQuorv& peticion);

// A file-open or file-save request between the engine and the application, which shows its own file
// page; the engine never shows a file dialog itself.
class QUORV_API TOpenFileNameQuorv {
 public:
  TOpenFileNameQuorv() = default;
  TOpenFileNameQuorv(TOpenFileNameQuorv const&) = delete;
  TOpenFileNameQuorv& operator=(TOpenFileNameQuorv const&) = delete;

  // Fills the request for a file kind: mode, proposed name, title and start folder. In save mode a
  // name with an extension makes it the default extension.
  void Set_File_Kind(int32_t tipo, TStringNomFitx& nombre, int32_t modo, char const* titulo, char const* carpeta);

  // Asks the application through the registered callback. Accepted: the name becomes the chosen one,
  // with the default extension when it has none, and the answer is true. Cancelled, or no callback
  // registered: false and the name unchanged.
  static bool Ask_Host(int32_t tipo, TStringNomFitx& nombre, int32_t modo, char const* titulo, char const* carpeta,
                       int32_t* subtipo, int32_t entero1, int32_t entero2);
  static void Set_Callback(TCallbackFileOpen callback, void* usuario);

  bool respuesta_inmediata = false;
  bool aceptado = false;
  // 0 or 1 open; 2, 3 and 4 save (3 is save as).
  int32_t modo = 0;
  DString nombre;
  DString titulo;
  DString carpeta;
  DString texto_filtros;
  DString carpetas_filtros;
  // Counted from 1.
  int32_t indice_filtro = 0;
  int32_t entero1 = 0;
  int32_t entero2 = 0;
  bool solo_carpetas_datos = true;
  DString extension_defecto;
  int32_t tipo = 0;
};
