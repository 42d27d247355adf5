#pragma once

#include <cstdint>

#include "engine/base/dstring.h"
#include "engine/base/export.h"
#include "engine/base/string_nom_fitx.h"
#include "engine/facade/datos_subtipo.h"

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

  // Fills the request for a file kind (`Describe_File_Kind`): its filters, filter text, default
  // extension and start folder, the mode, the proposed name, the title and the filter to preselect
  // (the preferred subtype's, else in save mode the name's extension's, which the name then loses).
  // In save mode a name with an extension makes it the default extension; modes 2 and 4 hand over the
  // bare name and start in its folder. A given start folder replaces the kind's. A kind without file
  // types still fills the request, with no filters.
  void Set_File_Kind(int32_t tipo, TStringNomFitx& nombre, int32_t modo, char const* titulo, char const* carpeta,
                     int32_t const* subtipo_preferido = nullptr);

  // Asks the application through the registered callback, starting in `carpeta` when one is given.
  // Accepted: the name becomes the chosen one, with the chosen filter's extension (else the default
  // one) when it has none; `subtipo` (when given) receives the chosen filter's subtype; the chosen
  // folder becomes the kind's last folder and the file a recent one; true. Cancelled, answered with no
  // file name, or no callback registered: false and the name unchanged (without a callback a kind
  // without file types is reported in a message box). The settings it reads and writes make it the UI
  // thread's.
  static bool Ask_Host(int32_t tipo, TStringNomFitx& nombre, int32_t modo, char const* titulo, char const* carpeta,
                       int32_t* subtipo, int32_t entero1, int32_t entero2);
  static void Set_Callback(TCallbackFileOpen callback, void* usuario);

  bool respuesta_inmediata = false;
  bool aceptado = false;
  // 0 or 1 open; 2, 3 and 4 save (3 is save as).
  int32_t modo = 0;
  DString nombre;
  DString titulo;
  // Where the page starts: a folder, or folders separated by ";".
  DString carpeta;
  // "description|patterns" for each filter, all joined by "|".
  DString texto_filtros;
  // Each filter's own folder followed by "|".
  DString carpetas_filtros;
  // The filter's position in the list, counted from 0: in, the one to preselect; out, the chosen one.
  int32_t indice_filtro = 0;
  int32_t entero1 = 0;
  int32_t entero2 = 0;
  // The page must not leave the data folders.
  bool solo_carpetas_datos = true;
  DString extension_defecto;
  int32_t tipo = 0;
  // The kind's file types, in filter order; owned.
  TVecDatosSubtipo filtros;
};

// A chosen or opened file joins the recent files (except the kinds and folders they leave out).
QUORV_API void Add_To_Recent_Files(char const* nombre);
