/*
 * Carries a file-open or file-save request from the engine to the application and brings the
 * answer back. Ask_Host copies the registered callback, fills a request on its own stack through
 * Set_File_Kind, runs the callback and reads the answer from the same object. The callback and its
 * user data are shared by all threads under one lock; the rest of the request belongs to the call.
 * An accepted answer also updates the last folder of the file kind, which later requests start
 * from.
 */
#include "engine/facade/open_file_name_quorv.h"

#include "engine/base/thread_zkv.h"
#include "engine/facade/datos_subtipo.h"

namespace {

struct Registro {
  TCriticalSection seccion;
  TCallbackFileOpen callback = nullptr;
  void* usuario = nullptr;
};

// Built on the first call, so registering a callback does not depend on the order in which static
// objects are constructed.
Registro& El_Registro() {
  static Registro registro;
  return registro;
}

}  // namespace

void TOpenFileNameQuorv::Set_Callback(TCallbackFileOpen callback, void* usuario) {
  Registro& r = El_Registro();
  TCriticalSectionLock lock(&r.seccion, true);
  r.callback = callback;
  r.usuario = usuario;
}

void TOpenFileNameQuorv::Set_File_Kind(int32_t tipo_fichero, TStringNomFitx& nombre_fichero, int32_t modo_peticion,
                                       char const* titulo_peticion, char const* carpeta_inicio) {
  tipo = tipo_fichero;
  bool const guardar = modo_peticion >= 2 && modo_peticion <= 4;
  // Only a save request takes the extension of the proposed name; otherwise extension_defecto
  // keeps what it held, which is empty in a fresh request.
  if (guardar && !CDString(nombre_fichero.extension()).is_null()) extension_defecto = nombre_fichero.extension();
  if (carpeta_inicio != nullptr) {
    carpeta = carpeta_inicio;
  } else {
    // A kind's requests start where the user last chose a file of that kind.
    DString const ultima = Get_Last_Open_Folder(tipo_fichero);
    if (!ultima.IsEmpty()) carpeta = ultima;
  }
  modo = modo_peticion;
  nombre = nombre_fichero;
  titulo = titulo_peticion;
  carpetas_filtros = "";
  // This runs after the start folder is chosen, so in modes 2 and 4 a folder inside the proposed
  // name wins over both carpeta_inicio and the last folder. Modes 0, 1 and 3 pass the name on as
  // it came.
  if ((modo == 2 || modo == 4) && !nombre.IsEmpty()) {
    nombre = nombre_fichero.nom_fitx_sinext();
    TStringNomFitx const carpeta_nombre = nombre_fichero.npath();
    if (!carpeta_nombre.IsEmpty()) carpeta = carpeta_nombre;
  }
}

bool TOpenFileNameQuorv::Ask_Host(int32_t tipo_fichero, TStringNomFitx& nombre_fichero, int32_t modo_peticion,
                                  char const* titulo_peticion, char const* /*carpeta*/, int32_t* /*subtipo*/,
                                  int32_t entero_1, int32_t entero_2) {
  TCallbackFileOpen callback = nullptr;
  void* usuario = nullptr;
  {
    // Callback and user data are copied together under the lock, so they always belong to the same
    // registration. The lock is released before the call, as the callback may take as long as the
    // user does.
    Registro& r = El_Registro();
    TCriticalSectionLock lock(&r.seccion, true);
    callback = r.callback;
    usuario = r.usuario;
  }
  if (callback == nullptr) return false;
  TOpenFileNameQuorv peticion;
  peticion.Set_File_Kind(tipo_fichero, nombre_fichero, modo_peticion, titulo_peticion, nullptr);
  peticion.entero1 = entero_1;
  peticion.entero2 = entero_2;
  peticion.respuesta_inmediata = true;
  callback(usuario, peticion);
  // The caller's name is not touched before this point, so a cancelled request leaves it as it
  // was.
  if (!peticion.aceptado) return false;
  // The file types of a kind and their subtypes come with the facade's file-type table; until then the
  // default extension is the one added.
  nombre_fichero = peticion.nombre;
  if (!peticion.extension_defecto.IsEmpty()) nombre_fichero.Anyade_Ext_sinohay(peticion.extension_defecto.c_str());
  TStringNomFitx const carpeta_elegida = nombre_fichero.npath();
  if (!carpeta_elegida.IsEmpty()) Set_Last_Open_Folder(tipo_fichero, carpeta_elegida.c_str());
  return true;
}
