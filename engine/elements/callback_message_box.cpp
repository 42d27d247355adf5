/*
 * Opens and saves elements through the slow-process runner and reports failures in the
 * application's message box. A save or load packs its arguments into a `Tarea` on the caller's
 * stack and passes it, with `Proceso_Guarda` or `Proceso_Lee`, to `Ejecuta_Proceso_Lento`; a load
 * that brings its own monitor calls `Proceso_Lee` directly. Both functions turn exceptions into
 * error texts, so a failure arrives as false plus a text. `Save_Element` and `Save_Element_As` end
 * in `Save_Element_File`, which shows its own errors, while `Load_Element_File` leaves that to its
 * caller.
 */
#include "engine/elements/callback_message_box.h"

#include "engine/base/error_texto.h"
#include "engine/base/idioma_def_gps.h"
#include "engine/base/monitor_proc.h"
#include "engine/base/registra.h"
#include "engine/elements/elemento_gps.h"
#include "engine/elements/tipo_objeto_gps.h"
#include "engine/facade/open_file_name_quorv.h"

namespace {

// What the slow process works on.
struct Tarea {
  TElementoGPS* elemento;
  TStringNomFitx nombre;
  DString opciones;
};

constexpr char const* kPrefijoWeb = "http://";

// 7 is the length of `kPrefijoWeb`; the two must change together.
bool Es_Web(TStringNomFitx const& nombre) { return nombre.strncmp(kPrefijoWeb, 7) == 0; }

// An exception that left the element's reader or writer becomes the operation's error.
template <class F>
bool Protegido(F trabajo, DString& error, char const* que, TStringNomFitx const& nombre) {
  try {
    // The result passes through untouched when nothing is thrown, with whatever text the element
    // put into `error`.
    return trabajo();
  } catch (TErrorTexto const& e) {
    // Replaces any text written before the throw. `TErrorTexto` is caught ahead of the catch-all
    // so that its own text can follow the name, as in "Undefined Exception reading a.trk: reason".
    error = que;
    error += nombre;
    error += ": ";
    error += e.Texto();
  } catch (...) {
    error = que;
    error += nombre;
  }
  return false;
}

bool Proceso_Guarda(void* datos, DString& error, TMonitorProc* monitor) {
  // The runner carries only an untyped pointer, so `datos` must be the `Tarea` that the caller
  // passed along with this function.
  auto* t = static_cast<Tarea*>(datos);
  return Protegido([&] { return t->elemento->GravateComo(t->nombre, error, monitor, t->opciones.c_str()); }, error,
                   "Undefined Exception writing ", t->nombre);
}

bool Proceso_Lee(void* datos, DString& error, TMonitorProc* monitor) {
  auto* t = static_cast<Tarea*>(datos);
  return Protegido([&] { return t->elemento->LeeEx(t->nombre, error, monitor, false, t->opciones.c_str()); }, error,
                   "Undefined Exception reading ", t->nombre);
}

// A line of section "DivizADI" used as a format for the file name.
DString Titulo_Con_Fichero(int linea, char const* defecto, TStringNomFitx const& nombre) {
  DString titulo;
  // The format gets exactly one string argument, so a translated line may hold no more than the
  // single %s of the default.
  titulo.Dsprintf(TIdiomaDefGPS::Formato('E', linea, "s", defecto), nombre.nom_fitx_ext());
  return titulo;
}

DString Descripcion() { return DString(TIdiomaDefGPS::Texto('E', 1)); }

}  // namespace

void TCallbackMessageBox::Set(TFuncMessageBox nueva, void* nuevo_usuario) {
  // The two belong together: `Show_Message_Box` hands `usuario` back to `funcion` on each call.
  funcion = nueva;
  usuario = nuevo_usuario;
}

TCallbackMessageBox& TCallbackMessageBox::Global() {
  static TCallbackMessageBox cajas;
  return cajas;
}

int32_t Show_Message_Box(TCallbackMessageBox& cajas, char const* texto, char const* titulo, uint32_t flags) {
  // The application's function is called without setting `reentrada`, so a box requested while it
  // runs reaches it again.
  if (cajas.funcion != nullptr) return cajas.funcion(cajas.usuario, texto, titulo, flags, 0);
  // Logging below may itself ask for a box; the flag ends that recursion after one level.
  if (cajas.reentrada) return 1;
  cajas.reentrada = true;
  DString linea(titulo);
  linea += ": ";
  linea += texto;
  RegistraComun(linea.c_str(), true);
  cajas.reentrada = false;
  return 1;
}

bool Save_Element_File(TCallbackMessageBox& cajas, TStringNomFitx const& nombre, TElementoGPS& elemento,
                       char const* opciones, int32_t const* subtipo) {
  // The slow process gets a pointer to this local, so it must have finished with it when
  // `Ejecuta_Proceso_Lento` returns.
  Tarea tarea{&elemento, nombre, DString(opciones)};
  if (subtipo != nullptr) {
    // Options "/a" with subtype 2 become "/a /subtipo=2"; empty options become "/subtipo=2"
    // without a leading space.
    if (!tarea.opciones.IsEmpty()) tarea.opciones += " ";
    tarea.opciones += "/subtipo=";
    tarea.opciones.strcatnum(*subtipo);
  }
  DString const titulo = Titulo_Con_Fichero(122, "Saving %s", nombre);
  DString const descripcion = Descripcion();
  DString error;
  bool const ok = Ejecuta_Proceso_Lento(Proceso_Guarda, &tarea, error, titulo.c_str(), descripcion.c_str(), true,
                                        nullptr, false, false, nullptr);
  if (ok) {
    // Marked as saved only after success, so a failed save does not pass for a finished one.
    elemento.TeGuarde();
    return true;
  }
  if (error.IsEmpty()) {
    error = "Could not save ";
    error += nombre;
  }
  Show_Message_Box(cajas, error.c_str(), descripcion.c_str(), TCallbackMessageBox::kFlagsError);
  elemento.flags &= ~TElementoGPS::kFlagGuardarSinPreguntar;
  return false;
}

bool Load_Element_File(TElementoGPS& elemento, TStringNomFitx const& nombre, DString& error, int64_t /*tam*/,
                       bool en_thread, char const* opciones, TMonitorProc* monitor) {
  if (Es_Web(nombre)) {
    // A web address is never read as a file; a text the caller already holds stays as it is.
    if (error.IsEmpty()) {
      error = "Web addresses are not loaded as files: ";
      error += nombre;
    }
    return false;
  }
  Tarea tarea{&elemento, nombre, DString(opciones)};
  bool ok = false;
  if (monitor == nullptr) {
    DString const titulo = Titulo_Con_Fichero(82, "Loading %s", nombre);
    DString const descripcion = Descripcion();
    ok = Ejecuta_Proceso_Lento(Proceso_Lee, &tarea, error, titulo.c_str(), descripcion.c_str(), en_thread, nullptr,
                               false, false, nullptr);
  } else {
    // Going through `Proceso_Lee` here too keeps the exception handling the same in both branches.
    ok = Proceso_Lee(&tarea, error, monitor);
  }
  // Only an empty text is filled in, so the reader's own reason stands.
  if (!ok && error.IsEmpty()) {
    error = "Could not load ";
    error += nombre;
  }
  return ok;
}

bool Load_Element(TCallbackMessageBox& cajas, TElementoGPS& elemento, TStringNomFitx const& nombre, int64_t tam,
                  bool en_thread, char const* opciones) {
  DString error;
  bool const ok = Load_Element_File(elemento, nombre, error, tam, en_thread, opciones, nullptr);
  // The temporary from `Descripcion` lives until the whole call ends, so its pointer stays valid
  // while the box is shown.
  if (!ok) Show_Message_Box(cajas, error.c_str(), Descripcion().c_str(), TCallbackMessageBox::kFlagsError);
  return ok;
}

bool Save_Element(TCallbackMessageBox& cajas, TElementoGPS& elemento) {
  if (elemento.Es_Vacio()) return true;
  if (!elemento.nom.IsEmpty() && (elemento.flags & TElementoGPS::kFlagVacio) == 0) {
    TStringNomFitx const nombre(elemento.nom);
    return Save_Element_File(cajas, nombre, elemento, "", nullptr);
  }
  return Save_Element_As(cajas, elemento, -1);
}

bool Ask_Save_Name(TElementoGPS& elemento, TStringNomFitx& antiguo, TStringNomFitx& nombre, int32_t tipo_dialogo,
                   char const* titulo, int32_t* subtipo) {
  nombre = elemento.Get_Nom_Guardar_Como();
  // -1 is resolved before the dialog opens, so `Ask_Host` receives a real kind.
  if (tipo_dialogo == -1) tipo_dialogo = Save_Dialog_Kind(elemento);
  DString titulo_dialogo(titulo);
  if (titulo_dialogo.IsEmpty()) Save_Dialog_Title(elemento, titulo_dialogo);
  bool const confirmado =
      TOpenFileNameQuorv::Ask_Host(tipo_dialogo, nombre, 3, titulo_dialogo.c_str(), nullptr, subtipo, 0, 0);
  // Filled only on confirmation; `Save_Element_As` returns on a cancel before it would use it.
  if (confirmado) antiguo = elemento.nom;
  return confirmado;
}

bool Save_Element_As(TCallbackMessageBox& cajas, TElementoGPS& elemento, int32_t tipo_dialogo) {
  TStringNomFitx antiguo;
  TStringNomFitx nombre;
  int32_t subtipo = -1;
  if (!Ask_Save_Name(elemento, antiguo, nombre, tipo_dialogo, "", &subtipo)) return false;
  // `subtipo` starts at -1, so unless the dialog sets 0 or more no "/subtipo=" option is added.
  bool const ok = Save_Element_File(cajas, nombre, elemento, "", subtipo >= 0 ? &subtipo : nullptr);
  // `antiguo` was taken before the save, so this undoes a change of name made while saving.
  if (!ok || !elemento.NombreElemNatural()) elemento.nom = antiguo;
  return ok;
}
