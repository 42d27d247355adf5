#pragma once

// The maker's data packages and the tracking server's broadcast channels, as the viewer fetches them:
// the request addresses, the readers of both servers' answers and the package download that runs as a
// slow process. The viewer's operations over them are members of TVisor_QuorvGPSPocket.

#include <cstdint>
#include <vector>

#include "engine/base/dstring.h"
#include "engine/base/export.h"

class TMonitorProc;

// The three folders a package may write into, in the internal "\" form; an empty one takes nothing.
struct QUORV_API TCarpetasPaquete {
  DString mapas;
  DString radares;
  DString datos;
};

// What a package download needs, read on the UI thread before the slow process starts (the worker
// reads no settings).
struct QUORV_API TPeticionPaquete {
  // The data server's address up to its path ("http://host[:port]").
  DString servidor;
  DString tipo;
  int32_t idioma = 0;
  DString dispositivo;
  TCarpetasPaquete carpetas;
  // Set by the body: the files written, in order.
  std::vector<DString> escritos;
};

// One file line of a package, resolved.
struct QUORV_API TFicheroPaquete {
  DString url;
  // The folder the file goes to (ending in "\") and the file's own name.
  DString carpeta;
  DString nombre;
};

// The data server's address for a host setting: a host that names its scheme keeps it, a bare one
// ("host[:port]") is reached over http. Empty for an empty host.
QUORV_API DString Data_Server_Address(char const* host);

// The data-list request for a kind ("LISTA" for the list): the version as a number, the product, the
// language number, the kind and the device identifier, each value encoded.
QUORV_API DString Data_List_Url(char const* servidor, char const* tipo, int32_t idioma, char const* dispositivo);

// Checks a data server's answer and splits it into its lines (the start and end lines included).
// False with the error text: the text after "ERROR="; code "4" (a list) or "5" (a package) of the
// server-answer error for fewer than three lines; "6" without the start or the end line. `registrar`
// tells whether the answer goes to the common log (the malformed ones do).
QUORV_API bool Check_Data_List(char const* respuesta, bool es_lista, std::vector<DString>& lineas, DString& error,
                               bool& registrar);

// The shown text of a list entry line: its name, and with a size " (19 Kb)" and so on. The size is
// divided by 1024 while above 16384: bytes, Kb, Mb, then Gb.
QUORV_API DString Data_List_Choice(char const* linea);

// The kind a list entry names: the line `indice` + 1 of the stored list answer, cut at its first "|",
// must be "n=kind" with n = indice + 1. False with the error code "7" otherwise.
QUORV_API bool Data_List_Item_Kind(char const* respuesta, int32_t indice, DString& tipo, DString& error);

// A package's file line ("n=server path|address|target name"): where its file goes. The server path
// must begin with one of the three folder prefixes (maps, radars, data); the rest of it names
// sub-folders, each a single name, and the target is a single name that is no program (exe, dll, so).
// Anything else is refused with the error code "3", so nothing is written outside the three folders.
QUORV_API bool Package_File_Line(char const* linea, TCarpetasPaquete const& carpetas, TFicheroPaquete& fichero,
                                 DString& error);

// The slow-process body of a package download (`datos` is a TPeticionPaquete): the package's list,
// then every file, each downloaded into a private temporary folder beside its target and moved into
// place only when whole. A file that fails is logged and named in the error text (its error, a blank,
// its address) while the others are still fetched. A stop asked on the monitor ends it between files
// and within a file, keeping the files already written.
QUORV_API bool Package_Download_Body(void* datos, DString& error, TMonitorProc* monitor);

// The error text of the data server's malformed answers: line 262 of "Menu" with the code.
QUORV_API DString Data_Server_Error(char const* codigo);

// ---- Broadcast channels ----

// One channel of the tracking server's list.
struct QUORV_API TCanalBroadcast {
  DString nombre;
  DString id;
};

// The channel-list address of the tracking server: an explicit scheme is kept; a bare host is reached
// over https when a private password goes with the request, else over http. A password for a plain
// http address is refused: it leaves the device over https only. False with the error text.
QUORV_API bool Channel_List_Url(char const* host, int32_t idioma, char const* clave, DString& url, DString& error);

// The address as the logs may show it: the "pw=" value written as "***".
QUORV_API DString Url_For_Log(char const* url);

// Reads a channel-list answer (already in the program's code page) taken at the device time `ahora`
// (UTC seconds). False with the error text for a wrong version, a wrong or unreadable date, or a
// server time more than 600 s from the device's; otherwise every line of two words or more gives a
// channel.
QUORV_API bool Parse_Channel_List(char const* texto, double ahora, std::vector<TCanalBroadcast>& canales,
                                  DString& error);

// The stored channel choice: the count, the private entry's index, then each id, each followed by ",".
QUORV_API DString Channel_Choice_Text(std::vector<TCanalBroadcast> const& canales, int32_t privado);
