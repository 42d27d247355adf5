// Saving, renaming, deleting and closing loaded data, with the questions of a close asked one after
// the other through the prompt stack; clearing everything and the workspace of the last objects.
#include "engine/base/idioma_def_gps.h"
#include "engine/base/registra.h"
#include "engine/elements/balizas.h"
#include "engine/elements/callback_message_box.h"
#include "engine/elements/tipo_objeto_gps.h"
#include "engine/facade/config.h"
#include "engine/facade/datos_quorv_gps.h"
#include "engine/facade/session_profile.h"
#include "engine/graphics/idc_quorv_gps.h"
#include "engine/maps/elevation/relieve.h"
#include "engine/maps/elevation/relieves.h"
#include "engine/maps/mapa.h"
#include "engine/tracks/ruta.h"
#include "engine/tracks/vol_gps.h"
#include "engine/viewer/thread_start.h"
#include "engine/viewer/visor_quorv_gps_comun.h"
#include "engine/viewer/visor_quorv_gps_pocket.h"
#include "platform/file_system.h"


namespace {

constexpr uint32_t kFlagsError = 16;
constexpr uint32_t kFlagsSiNo = 4;
// Delete_File_Disk compares the message box's result with this value, and Answer_Save_Changes
// compares the answer it is given with it.
constexpr int32_t kRespuestaSi = 6;
// Tested in Answer_Save_Changes only. An answer that is neither of the two values cancels the
// whole close.
constexpr int32_t kRespuestaNo = 7;
// The file-open request's kind of job files and its save mode.
constexpr int32_t kTipoFicheroTrabajo = 13;
constexpr int32_t kModoGuardarComo = 3;

DString const& Titulo() { return TIdiomaDefGPS::Texto('E', 1); }

// The format must hold exactly one %s, because the name is the only argument passed on to
// Dsprintf.
void Registra(char const* formato, TStringNomFitx const& nombre) {
  DString linea;
  linea.Dsprintf(formato, nombre.c_str());
  RegistraComun(linea.c_str(), true);
}

// The pattern of the chosen filter ("description|pattern|..."; the type index counts the pairs from 0)
// without its stars and points: the extension a name without one takes.
DString Extension_Del_Filtro(DString const& filtro, int32_t indice_tipo) {
  DString extension;
  if (indice_tipo < 0) return extension;
  // Descriptions and patterns alternate, so the pattern of pair n follows bar number 2n + 1. With
  // "GPX|*.gpx|KML|*.kml" and index 1 the loop passes three bars and stops at "*.kml", which gives
  // "kml".
  int32_t const buscado = 2 * indice_tipo + 1;
  int32_t campo = 0;
  char const* p = filtro.c_str();
  while (*p != 0 && campo < buscado) {
    if (*p == '|') ++campo;
    ++p;
  }
  // The text ended before enough bars were passed: the index lies beyond the last pair and no
  // extension is given.
  if (campo != buscado) return extension;
  for (; *p != 0 && *p != '|'; ++p) {
    if (*p != '*' && *p != '.') extension += *p;
  }
  // A pattern of several extensions ("*.gpx;*.kml") gives its first.
  DString primera;
  // Stars and points are already gone here, so "*.gpx;*.kml" arrives as "gpx;kml" and the copy
  // stops at the semicolon with "gpx".
  for (char const* q = extension.c_str(); *q != 0 && *q != ';'; ++q) primera += *q;
  return primera;
}

}  // namespace

// ---- The prompt stack ----

void TVisor_QuorvGPS_Comun::Push_Prompt(int32_t tipo, TElementoGPS* elemento, char const* texto) {
  // Entries are taken out last in, first out by Pop_Prompt. Whoever pushes several must push first
  // what has to happen last, as Close_All does with its clear.
  auto* entrada = new TElemPilaDlgStats;
  entrada->tipo = tipo;
  entrada->elemento = elemento;
  if (texto != nullptr) entrada->texto = texto;
  pila_dialogos.Insert(entrada);
}

bool TVisor_QuorvGPS_Comun::Pop_Prompt() {
  int32_t const n = pila_dialogos.Count();
  // With nothing waiting the pending fields are emptied too, so Run_Next_Prompt falls to its
  // default case and the chain of prompts ends.
  if (n == 0) {
    tipo_pendiente = 0;
    sujeto_pendiente = nullptr;
    texto_pendiente1 = "";
    return false;
  }
  // The newest entry sits at the end: with a base of 0 and three entries, index 2 is taken.
  int32_t const ultimo = pila_dialogos.Base() + n - 1;
  TElemPilaDlgStats const& entrada = pila_dialogos[ultimo];
  // The three fields are copied into the viewer before Delete_At, since the reference to the entry
  // cannot be used after it.
  tipo_pendiente = entrada.tipo;
  sujeto_pendiente = entrada.elemento;
  texto_pendiente1 = entrada.texto;
  pila_dialogos.Delete_At(ultimo);
  return true;
}

void TVisor_QuorvGPS_Comun::Clear_Prompts() { pila_dialogos.Clear(true); }

void TVisor_QuorvGPS_Comun::End_Close_Sequence() {
  // This also drops a clear or quit entry that Close_All left at the bottom of the stack. That is
  // how a cancel or a failed save keeps the remaining data loaded.
  Clear_Prompts();
  tipo_pendiente = 0;
  sujeto_pendiente = nullptr;
}

void TVisor_QuorvGPS_Comun::Run_Next_Prompt() {
  // The result is not needed: an empty stack leaves type 0, which matches no case below.
  // Save_Element_Of_Viewer, EndFileOpen and Answer_Save_Changes call this method again when a step
  // succeeds, so the stack is worked off one entry at a time.
  Pop_Prompt();
  auto* elemento = static_cast<TElementoGPS*>(sujeto_pendiente);
  switch (tipo_pendiente) {
    case kPendienteGuardar:
      if (elemento != nullptr) Save_Element_Of_Viewer(elemento, false);
      break;
    case kPendienteGuardarCambios:
      if (elemento != nullptr) Ask_Save_Changes(elemento);
      break;
    case kPendienteLimpiarYSalir:
      // The entry counts as done before the clear starts, so an answer that comes late finds no
      // pending type. The quit callback runs after the clear, when the workspace has had its
      // chance to be saved.
      tipo_pendiente = 0;
      Clear_All(true);
      if (callback_quit != nullptr) callback_quit(callback_quit_user);
      break;
    case kPendienteLimpiar:
      tipo_pendiente = 0;
      Clear_All(false);
      break;
    case kPendienteAbrirFichero: {
      // A local copy, because texto_pendiente1 belongs to the viewer and is overwritten by
      // Pop_Prompt and Save_Element_As.
      DString const nombre = texto_pendiente1;
      tipo_pendiente = 0;
      Abre_Archivo(nombre, true, nullptr, nullptr);
      break;
    }
    default:
      break;
  }
}

void TVisor_QuorvGPS_Comun::Push_Save_Prompts(VectorP<TElementoGPS>& elementos) {
  // The saves run in reverse order of the vector: A, B, C are pushed and C is saved first. An
  // empty vector pushes nothing, but Run_Next_Prompt still takes an entry that was waiting before.
  for (int32_t i = elementos.Base(); i < elementos.Base() + elementos.Count(); ++i) {
    if (elementos.Exists(i)) Push_Prompt(kPendienteGuardar, &elementos[i], nullptr);
  }
  Run_Next_Prompt();
}

// ---- Saving ----

bool TVisor_QuorvGPS_Comun::Save_Element_Of_Viewer(TElementoGPS* elemento, bool cerrar) {
  if (elemento == nullptr) return false;
  if (elemento->SaveElement(elemento)) return true;
  Registra("---> Save File : %s", elemento->nom);
  // An element without a name, or with kFlagVacio set, has no file to write to, so a name is asked
  // for. The result is then that of Save_Element_As, where true means the question was put and not
  // that anything was written.
  if (elemento->nom.IsEmpty() || (elemento->flags & TElementoGPS::kFlagVacio) != 0) {
    return Save_Element_As(elemento, cerrar);
  }
  if (!Save_Element_File(TCallbackMessageBox::Global(), elemento->nom, *elemento, "", nullptr)) {
    // The save routine showed its error; the close this save belonged to stops with the data loaded.
    End_Close_Sequence();
    return false;
  }
  // Deleting comes only after a successful write. Delete_Element refreshes the view itself, so the
  // other branch has to do it here.
  if (cerrar) {
    Delete_Element(elemento);
  } else {
    Refresh_View(false, nullptr);
  }
  // This must follow the delete: Release_Element first removes the stack entries that name the
  // deleted element, so the next prompt cannot pick one of them.
  Run_Next_Prompt();
  return true;
}

void TVisor_QuorvGPS_Comun::Save_Waypoint_Files(TElementoGPS* elemento) {
  if (datos == nullptr) return;
  TBalizas* fichero = nullptr;
  // Three choices in order: the waypoint file that belongs to the given element, the only loaded
  // file, or else each file with changes.
  if (elemento != nullptr) {
    fichero = datos->Find_Waypoint_File(elemento);
    // For a single waypoint not found directly, the search is repeated with its parent of type
    // TipoObj_Balizas.
    if (fichero == nullptr && elemento->Tipo_Obj() == TipoObj_Baliza) {
      fichero = datos->Find_Waypoint_File(elemento->GetPadreTipo(TipoObj_Balizas));
    }
  }
  if (fichero != nullptr) {
    Save_Element_Of_Viewer(fichero, false);
    return;
  }
  VectorP<TElementoGPS>& hijos = datos->balizas.hijos;
  // A single loaded file is handed on even without changes; Modificado is consulted only when
  // there are several.
  if (datos->balizas.Count() == 1 && hijos.Exists(hijos.Base())) {
    Save_Element_Of_Viewer(&hijos[hijos.Base()], false);
    return;
  }
  // This list only points at the files; they stay the property of datos->balizas.
  VectorP<TElementoGPS> modificados(0, 10, false);
  for (int32_t i = hijos.Base(); i < hijos.Base() + hijos.Count(); ++i) {
    if (hijos.Exists(i) && hijos[i].Modificado()) modificados.Insert(&hijos[i]);
  }
  Push_Save_Prompts(modificados);
}

bool TVisor_QuorvGPS_Comun::Save_Element_As(TElementoGPS* elemento, bool cerrar) {
  // Without the application's file callback nobody could answer, so nothing is set pending. True
  // means that the application was asked; the outcome arrives through EndFileOpen.
  if (elemento == nullptr || callback_file_open == nullptr) return false;
  TOpenFileNameQuorv peticion;
  TStringNomFitx propuesto = elemento->Get_Nom_Guardar_Como();
  DString titulo;
  Save_Dialog_Title(*elemento, titulo);
  peticion.Set_File_Kind(Save_Dialog_Kind(*elemento), propuesto, kModoGuardarComo, titulo.c_str(), nullptr);
  peticion.solo_carpetas_datos = TConfig::Global().never_show_other_folders;
  Registra("---> Save File As : %s", elemento->nom);
  // Set before the application is asked, so that an answer given inside the call finds it.
  tipo_pendiente = cerrar ? kPendienteGuardarYCerrar : kPendienteGuardar;
  sujeto_pendiente = elemento;
  texto_pendiente1 = peticion.texto_filtros;
  callback_file_open(callback_file_open_user, peticion);
  // If the answer came inside the call, EndFileOpen has already reset the state or moved on to the
  // next prompt. Comparing type and element keeps this request's filters from overwriting the text
  // of that later prompt.
  if (tipo_pendiente == (cerrar ? kPendienteGuardarYCerrar : kPendienteGuardar) && sujeto_pendiente == elemento) {
    // The application may fill the filters while it prepares its page.
    texto_pendiente1 = peticion.texto_filtros;
  }
  return true;
}

void TVisor_QuorvGPS_Comun::EndFileOpen(bool aceptado, char const* nombre, int32_t indice_tipo) {
  // Kept in a local, because tipo_pendiente is set to 0 before the save while the close at the end
  // still depends on it.
  int32_t const tipo = tipo_pendiente;
  // Here the dialog was answered for an open and not for a save: the type index is remembered as
  // the format, then the file is opened.
  if (tipo == kPendienteAbrirConFormato) {
    tipo_pendiente = 0;
    if (!aceptado || nombre == nullptr || nombre[0] == 0) return;
    TConfig::Global().Last_Open_Format = indice_tipo;
    Abre_Archivo(DString(nombre), true, nullptr, nullptr);
    return;
  }
  // An answer for which no save is waiting is ignored, so a repeated answer cannot write twice.
  if (tipo != kPendienteGuardar && tipo != kPendienteGuardarYCerrar) return;
  auto* elemento = static_cast<TElementoGPS*>(sujeto_pendiente);
  if (!aceptado || nombre == nullptr || nombre[0] == 0 || elemento == nullptr) {
    // A cancelled save-as ends the close it belonged to, as a cancel of its question does.
    End_Close_Sequence();
    return;
  }
  // The element takes the new name before the write; this copy puts the old one back if the write
  // fails.
  TStringNomFitx const antiguo = elemento->nom;
  TStringNomFitx elegido(nombre);
  // Only a name without an extension gets one. "salida" with the "*.gpx" filter gains gpx, while a
  // typed extension wins over the filter.
  if (CDString(elegido.extension()).is_null()) {
    DString const extension = Extension_Del_Filtro(texto_pendiente1, indice_tipo);
    if (!extension.IsEmpty()) elegido.Anyade_Ext_sinohay(extension.c_str());
  }
  elemento->nom = elegido;
  tipo_pendiente = 0;
  if (!Save_Element_File(TCallbackMessageBox::Global(), elegido, *elemento, "", nullptr)) {
    elemento->nom = antiguo;
    End_Close_Sequence();
    return;
  }
  // The element keeps the name it was written under: that file holds its data now.
  Refresh_View(false, nullptr);
  // The element must not be used after this line. It comes after the write and the refresh, both
  // of which still need it loaded.
  if (tipo == kPendienteGuardarYCerrar) Delete_Element(elemento);
  datos->Rescan_File_Managers();
  Run_Next_Prompt();
}

void TVisor_QuorvGPS_Comun::Answer_Save_Changes(int32_t respuesta) {
  // An answer counts only while the save question is pending. Both branches below set the type to
  // 0 first, so a second answer to the same question stops here.
  if (tipo_pendiente != kPendienteGuardarCambios) return;
  auto* elemento = static_cast<TElementoGPS*>(sujeto_pendiente);
  if (respuesta == kRespuestaSi && elemento != nullptr) {
    tipo_pendiente = 0;
    // With cerrar true the element is saved, deleted and the next prompt run, all inside the call.
    // A failed save ends the sequence there instead.
    Save_Element_Of_Viewer(elemento, true);
    return;
  }
  if (respuesta == kRespuestaNo && elemento != nullptr) {
    tipo_pendiente = 0;
    Delete_Element(elemento);
    Run_Next_Prompt();
    return;
  }
  // Reached by a cancel, and also when Release_Element has set the subject to null because the
  // element went while its question was open.
  End_Close_Sequence();
}

// ---- Closing ----

bool TVisor_QuorvGPS_Comun::Close_Element(TElementoGPS* elemento) {
  if (elemento == nullptr) return false;
  // True tells the caller that the close was dealt with at once. False means a question was put or
  // a save failed, and the element is still loaded.
  if (!elemento->Modificado()) {
    Delete_Element(elemento);
    return true;
  }
  uint32_t const f = elemento->flags;
  // An element with this flag is written without a question, but only if kFlagVacio is clear, as
  // there must be a file to write to.
  if ((f & TElementoGPS::kFlagGuardarSinPreguntar) != 0 && (f & TElementoGPS::kFlagVacio) == 0) {
    if (!Save_Element_File(TCallbackMessageBox::Global(), elemento->nom, *elemento, "", nullptr)) return false;
    Delete_Element(elemento);
    return true;
  }
  Ask_Save_Changes(elemento);
  return false;
}

bool TVisor_QuorvGPS_Comun::Close_Elements(VectorP<TElementoGPS>& elementos) {
  // The first pass closes what has no changes. It runs backwards so that a removal does not shift
  // the entries still to be visited. From A changed, B unchanged, C changed, it leaves A and C.
  for (int32_t i = elementos.Base() + elementos.Count() - 1; i >= elementos.Base(); --i) {
    if (!elementos.Exists(i)) {
      elementos.Delete_At(i);
      continue;
    }
    if (elementos[i].Modificado()) continue;
    TElementoGPS* e = &elementos[i];
    // The entry leaves the vector before Delete_Element destroys the object, so the vector passed
    // in must not own its elements.
    elementos.Delete_At(i);
    Delete_Element(e);
  }
  if (elementos.Count() == 0) return true;
  // One changed element is asked about directly, without a stack entry. Entries already waiting,
  // such as the clear of Close_All, stay below and run after its answer.
  if (elementos.Count() == 1) return Close_Element(&elementos[elementos.Base()]);
  // Empty slots went in the first pass, so no Exists test is needed here. The last element pushed
  // is the first one asked about.
  for (int32_t i = elementos.Base(); i < elementos.Base() + elementos.Count(); ++i) {
    Push_Prompt(kPendienteGuardarCambios, &elementos[i], nullptr);
  }
  Run_Next_Prompt();
  return false;
}

void TVisor_QuorvGPS_Comun::Close_All_Of_Kind(int32_t tipo) {
  if (datos == nullptr) return;
  // A separate list is needed because Close_Elements deletes from the very containers that are
  // read here.
  VectorP<TElementoGPS> lista(0, 10, false);
  switch (tipo) {
    case kCerrarMapas:
      for (int32_t i = datos->maps.Loaded_Maps.Base();
           i < datos->maps.Loaded_Maps.Base() + datos->maps.Loaded_Maps.Count(); ++i) {
        if (datos->maps.Loaded_Maps.Exists(i)) lista.Insert(&datos->maps.Loaded_Maps[i]);
      }
      break;
    case kCerrarTracks:
      datos->tracks.ObtenHijos(lista);
      break;
    case kCerrarBalizas:
      datos->balizas.ObtenHijos(lista);
      break;
    case kCerrarRutas:
      datos->rutas.ObtenHijos(lista);
      break;
    default:
      return;
  }
  Close_Elements(lista);
}

bool TVisor_QuorvGPS_Comun::Close_All(bool salir) {
  if (datos == nullptr) return true;
  if (datos->flota.Is_Active_Without_Selection() && !TConfig::Global().ActivateMovingMap_at_Start) {
    datos->flota.Close(true);
    // While listo is false, API_Letter answers the letter E with kErrorNoListo; numeric request 2
    // sets it to true again.
    listo = false;
  }
  Stop_Threads();
  // These pointers are dropped before anything closes, because the selected or replayed element
  // may be among those deleted.
  seleccionado = nullptr;
  datos->track_replay = nullptr;
  datos->seleccionado = nullptr;
  // Pushed before any question, so it lies under them and runs only when the last one has been
  // answered. Pushed later, it would clear data still being asked about.
  Push_Prompt(salir ? kPendienteLimpiarYSalir : kPendienteLimpiar, nullptr, nullptr);
  VectorP<TElementoGPS> modificados(0, 10, false);
  datos->Get_Modified_Elements(modificados);
  // True means no question is open. The entry pushed above is then dropped and the clear done
  // here, or it would clear again at the next Run_Next_Prompt. On false the stack finishes the
  // work.
  if (Close_Elements(modificados)) {
    End_Close_Sequence();
    Clear_All(false);
    return true;
  }
  return false;
}

void TVisor_QuorvGPS_Comun::Clear_All(bool completo) {
  if (datos == nullptr) return;
  RegistraComun("Clear_All_2\n", true);
  // No worker may hold a route, track or map while they go.
  Stop_Start_Work();
  Stop_Threads();
  // A full clear differs from a partial one in two things: it stops the mobiles here and may save
  // the workspace further down.
  if (completo) datos->flota.Stop_Mobiles(-1, true);
  seleccionado = nullptr;
  // The camera's driver, the followed element and the transition's target can be three different
  // elements, so each is released on its own.
  if (conductor_vista != nullptr) Forget_Camera_Element(conductor_vista);
  if (elemento_a_seguir != nullptr) Forget_Camera_Element(elemento_a_seguir);
  if (transicionador.elemento_objetivo != nullptr) Forget_Camera_Element(transicionador.elemento_objetivo);
  conductor_vista = nullptr;
  elemento_info = nullptr;
  datos->seleccionado = nullptr;
  datos->track_replay = nullptr;
  // A prompt still waiting would reach an element that is gone.
  for (int32_t i = pila_dialogos.Base() + pila_dialogos.Count() - 1; i >= pila_dialogos.Base(); --i) {
    // Entries without an element stay, such as a file to open, since they point at nothing that is
    // cleared. Going backwards keeps the remaining indexes valid.
    if (pila_dialogos.Exists(i) && pila_dialogos[i].elemento != nullptr) pila_dialogos.Delete_At(i);
  }
  // A clear that keeps the sources leaves readers handing fixes to the mobiles it retires: they let
  // go of every route, track and waypoint while still in the fleet's list, before any is deleted.
  for (TVecElementos* c : {static_cast<TVecElementos*>(&datos->rutas), static_cast<TVecElementos*>(&datos->tracks),
                           static_cast<TVecElementos*>(&datos->balizas)}) {
    for (int32_t i = c->hijos.Base(); i < c->hijos.Base() + c->Count(); ++i) {
      if (c->hijos.Exists(i)) datos->flota.Forget_Element(&c->hijos[i]);
    }
  }
  datos->flota.Vacia();
  datos->tracks.Remove_Recording_Tracks();
  // The workspace must be saved before the projection and the containers are emptied, because
  // Fill_Workspace reads both the current view and the lists of loaded elements.
  if (completo && TConfig::Global().Cargar_Ultimos_Objetos) {
    DString error;
    // A failed save does not stop the clear; its reason only goes to the log. Without a view to
    // capture, the line reads "Workspace not saved: No map is loaded".
    if (!Save_Workspace(fichero_trabajo, error) && !error.IsEmpty()) {
      DString linea("Workspace not saved: ");
      linea += error;
      linea += "\n";
      RegistraComun(linea.c_str(), true);
    }
  }
  if (dc != nullptr) dc->DeleteProjection();
  datos->maps.Vacia();
  datos->balizas.Vacia();
  datos->rutas.Vacia();
  datos->tracks.Vacia();
  datos->relieves.Vacia();
  datos->maps.Refresh_Draw_List();
  Refresh_View(false, nullptr);
  if (dc != nullptr) {
    dc->SetViewFactor(-1.0);
    dc->ResetScroll(3);
    dc->Repaint(nullptr);
  }
}

// ---- Removing one element ----

void TVisor_QuorvGPS_Comun::Release_Element(TElementoGPS* elemento) {
  // This only cuts the viewer's references and deletes nothing. It must run before the element is
  // destroyed, with datos already checked by the caller.
  if (seleccionado == elemento) seleccionado = nullptr;
  // Neither the camera, the element it follows nor a flight may reach it any more.
  Forget_Camera_Element(elemento);
  if (conductor_vista == elemento) conductor_vista = nullptr;
  if (elemento_info == elemento) elemento_info = nullptr;
  datos->flota.Forget_Element(elemento);
  if (datos->seleccionado == elemento) datos->seleccionado = nullptr;
  if (static_cast<TElementoGPS*>(datos->track_replay) == elemento) datos->track_replay = nullptr;
  // A question open for this element loses its subject, so Answer_Save_Changes treats a later yes
  // or no as a cancel.
  if (sujeto_pendiente == elemento) sujeto_pendiente = nullptr;
  // Entries of the prompt stack that name the element would reach it after it was deleted.
  for (int32_t i = pila_dialogos.Base() + pila_dialogos.Count() - 1; i >= pila_dialogos.Base(); --i) {
    // The same element may have been pushed more than once, so the loop goes through the whole
    // stack, backwards because entries are removed.
    if (pila_dialogos.Exists(i) && pila_dialogos[i].elemento == elemento) pila_dialogos.Delete_At(i);
  }
}

bool TVisor_QuorvGPS_Comun::Delete_Element(TElementoGPS* elemento) {
  if (elemento == nullptr || datos == nullptr) return false;
  // Logged first, while the name still exists. The type then decides which container is searched;
  // an element found in none is left alone and the result is false.
  Registra("---> Elimina Objeto : %s", elemento->nom);
  bool encontrado = false;
  bool refrescar = true;
  TTipoObjetoGPS const tipo = elemento->Tipo_Obj();
  VectorP<TElementoGPS>& tracks = datos->tracks.hijos;
  VectorP<TElementoGPS>& rutas = datos->rutas.hijos;
  VectorP<TElementoGPS>& ficheros = datos->balizas.hijos;
  // Find answers a negative number for an element that is not in the list. The test keeps
  // Delete_At from getting such an index.
  if (tipo == TipoObj_Track && tracks.Find(elemento) >= 0) {
    Release_Element(elemento);
    tracks.Delete_At(tracks.Find(elemento));
    encontrado = true;
  } else if (tipo == TipoObj_Baliza) {
    auto* baliza = static_cast<TBaliza*>(elemento);
    // Waypoint files are searched before routes, and encontrado ends both loops, so a waypoint is
    // removed from the first holder found.
    for (int32_t i = ficheros.Base(); !encontrado && i < ficheros.Base() + ficheros.Count(); ++i) {
      if (!ficheros.Exists(i)) continue;
      auto& fichero = static_cast<TBalizas&>(ficheros[i]);
      int32_t const k = fichero.Find_Waypoint(baliza);
      if (k < 0) continue;
      Release_Element(elemento);
      fichero.balizas.Remove_At(k, true, true);
      // The file now differs from what is on disk; the mark makes a later close ask about it.
      fichero.TeModifique();
      encontrado = true;
    }
    for (int32_t i = rutas.Base(); !encontrado && i < rutas.Base() + rutas.Count(); ++i) {
      if (!rutas.Exists(i)) continue;
      auto& ruta = static_cast<TRuta&>(rutas[i]);
      int32_t const k = ruta.Find_Waypoint(baliza);
      if (k < 0) continue;
      Release_Element(elemento);
      // The route workers hold its waypoints.
      Stop_Threads();
      ruta.Remove_Waypoint(k);
      ruta.TeModifique();
      // The selection follows the points that moved down. With point 5 selected, removing 3 or 5
      // selects 4; removing 6 changes nothing, and index 0 stays 0.
      if (datos->seleccionado == &ruta && indice_punto_seleccionado >= k && indice_punto_seleccionado > 0) {
        --indice_punto_seleccionado;
      }
      encontrado = true;
    }
  } else if (tipo == TipoObj_Balizas && ficheros.Find(elemento) >= 0) {
    TBalizas& usuario = datos->Get_User_Waypoints();
    if (elemento == &usuario) {
      // The user's own file stays loaded; only what it holds goes.
      for (int32_t k = 0; k < usuario.Numero(); ++k) {
        // Each waypoint is released on its own, because the camera, the selection or the prompt
        // stack may point at a single one of them.
        if (usuario.Existe(k)) Release_Element(&usuario.Waypoint(k));
      }
      usuario.Vacia();
    } else {
      Release_Element(elemento);
      ficheros.Delete_At(ficheros.Find(elemento));
    }
    encontrado = true;
  } else if (tipo == TipoObj_Ruta && rutas.Find(elemento) >= 0) {
    Release_Element(elemento);
    // Routing and detailing may be working on the route.
    Stop_Threads();
    rutas.Delete_At(rutas.Find(elemento));
    encontrado = true;
  } else if (tipo == TipoObj_Relieve) {
    for (int32_t i = 0; i < datos->relieves.Count(); ++i) {
      if (static_cast<TElementoGPS*>(datos->relieves.Get(i)) != elemento) continue;
      Release_Element(elemento);
      datos->relieves.Delete_At(i);
      datos->maps.Refresh_Draw_List();
      encontrado = true;
      break;
    }
    // The terrain mode needs a relief. When the last one goes, the view falls back to the
    // perspective mode and is scaled again.
    if (encontrado && dc != nullptr && dc->mode == kModo3DTerreno && !datos->relieves.Has_Reliefs()) {
      dc->mode = kModo3DPerspectiva;
      dc->Scale_View(1.0f, nullptr);
    }
  } else if (tipo == TipoObj_Mapa) {
    VectorP<TMapa>& mapas = datos->maps.Loaded_Maps;
    for (int32_t i = mapas.Base(); i < mapas.Base() + mapas.Count(); ++i) {
      if (!mapas.Exists(i) || static_cast<TElementoGPS*>(&mapas[i]) != elemento) continue;
      Release_Element(elemento);
      // The map is destroyed by this call and the list changes with it, so the loop must end
      // without touching either again.
      encontrado = Close_Map_Of_View(&mapas[i]);
      // The map's own close refreshed the view.
      refrescar = false;
      break;
    }
  }
  if (encontrado && refrescar) Refresh_View(false, nullptr);
  return encontrado;
}

bool TVisor_QuorvGPS_Comun::Close_Map_Of_View(TMapa* mapa) {
  if (datos == nullptr || mapa == nullptr) return false;
  TSessionProfile captura;
  // The view is captured while the map is still loaded, so that Rebuild_View can restore it with
  // the maps that remain. If nothing could be captured, no rebuild is tried.
  bool const capturada = Capture_View(captura);
  Release_Element(mapa);
  if (!datos->maps.Remove_Map(mapa)) return false;
  if (dc != nullptr) dc->DeleteProjection();
  if (!datos->maps.Has_Maps()) Refresh_View(false, nullptr);
  if (capturada) Rebuild_View(true, &captura);
  return true;
}

void TVisor_QuorvGPS_Comun::Make_Primary_Map(TMapa* mapa) {
  if (datos == nullptr || mapa == nullptr || !datos->maps.Has_Maps()) return;
  TSessionProfile captura;
  // The rebuild runs even if the capture failed; it then gets false and no profile.
  bool const capturada = Capture_View(captura);
  datos->maps.Make_Primary_Map(mapa);
  Rebuild_View(capturada, capturada ? &captura : nullptr);
}

// ---- The workspace ----

bool TVisor_QuorvGPS_Comun::Fill_Workspace(TSessionProfile& espacio) {
  // The workspace holds names and the view, not the elements' data. Without a view to capture
  // there is no workspace at all.
  if (datos == nullptr || !Capture_View(espacio)) return false;
  VectorP<TMapa>& mapas = datos->maps.Loaded_Maps;
  for (int32_t i = mapas.Base(); i < mapas.Base() + mapas.Count(); ++i) {
    if (!mapas.Exists(i) || mapas[i].Es_Vacio()) continue;
    auto* entrada = new TFitxPerfil;
    entrada->nombre = mapas[i].nom;
    entrada->mostrado = true;
    entrada->factor = 1.0;
    espacio.mapas.Insert(entrada);
  }
  // Tells whether the element has a file behind it, for tracks, routes and reliefs: a name without
  // one could not be loaded again.
  auto con_fichero = [](TElementoGPS const& e) { return (e.flags & TElementoGPS::kFlagVacio) == 0; };
  for (TVecElementos* c : {static_cast<TVecElementos*>(&datos->tracks), static_cast<TVecElementos*>(&datos->rutas),
                           static_cast<TVecElementos*>(&datos->balizas)}) {
    VectorP<TStringNomFitx>& lista =
        c == &datos->tracks ? espacio.tracks : (c == &datos->rutas ? espacio.rutas : espacio.balizas);
    for (int32_t i = c->hijos.Base(); i < c->hijos.Base() + c->Count(); ++i) {
      if (!c->hijos.Exists(i)) continue;
      TElementoGPS const& e = c->hijos[i];
      // Waypoint files follow another rule: a file with unsaved changes is left out, whatever its
      // kFlagVacio says. An empty name is skipped for all three kinds.
      bool const entra = c == &datos->balizas ? !e.Modificado() : con_fichero(e);
      if (entra && !e.nom.IsEmpty()) lista.Insert(new TStringNomFitx(e.nom));
    }
  }
  for (int32_t i = 0; i < datos->relieves.Count(); ++i) {
    TRelieve const* r = datos->relieves.Get(i);
    if (r != nullptr && con_fichero(*r) && !r->nom.IsEmpty()) espacio.relieves.Insert(new TStringNomFitx(r->nom));
  }
  return true;
}

bool TVisor_QuorvGPS_Comun::Save_Workspace(TStringNomFitx const& nombre, DString& error) {
  TSessionProfile espacio;
  // This one text covers each failure of Fill_Workspace, including missing data.
  if (!Fill_Workspace(espacio)) {
    error = "No map is loaded";
    return false;
  }
  return espacio.Save(nombre, error);
}

void TVisor_QuorvGPS_Comun::Save_Workspace_As() {
  TRectCoord area;
  // Only the result matters: without a visible area there is nothing to keep, so no name is asked
  // for.
  if (!Visible_Area(1.0, area)) return;
  TStringNomFitx nombre;
  if (!TOpenFileNameQuorv::Ask_Host(kTipoFicheroTrabajo, nombre, kModoGuardarComo,
                                    TIdiomaDefGPS::Texto('H', 26).c_str(), nullptr, nullptr, 0, 0)) {
    return;
  }
  DString error;
  bool const ok = Save_Workspace(nombre, error);
  if (!ok && !error.IsEmpty()) datos->MessageBox(error.c_str(), Titulo().c_str(), kFlagsError, 0);
}

// ---- The element's file ----

bool TVisor_QuorvGPS_Comun::Delete_File_Disk(TElementoGPS* elemento) {
  if (datos == nullptr || elemento == nullptr) return false;
  // Both the element's permission and its read-only state are tested before the question, so a
  // protected file never gets as far as the message box.
  if (!elemento->PermisoBorrarArchivo() || elemento->EsSoloLectura()) return false;
  DString texto;
  texto.Dsprintf(TIdiomaDefGPS::Formato('E', 104, "s", "Delete the file %s?"),
                 elemento->nom.nom_fitx_ext());
  if (datos->MessageBox(texto.c_str(), Titulo().c_str(), kFlagsSiNo, 0) != kRespuestaSi) return false;
  // The name is copied because Delete_Element destroys the element, and the path is still needed
  // for the disk and the log.
  TStringNomFitx const fichero = elemento->nom;
  Delete_Element(elemento);
  plat::DeleteFile(fichero.c_str());
  Registra("---> Delete File Disk : %s", fichero);
  datos->Rescan_File_Managers();
  Notify_Data_Modified(nullptr);
  return true;
}

bool TVisor_QuorvGPS_Comun::Rename_Element(TElementoGPS* elemento) {
  if (elemento == nullptr || !elemento->PermisoBorrarArchivo() || elemento->EsSoloLectura()) return false;
  // Without an input callback no new name can be asked for; the attempt is only logged.
  if (callback_input_text == nullptr) {
    Registra("---> Rename Element : %s", elemento->nom);
    return false;
  }
  DString const defecto(elemento->nom.nom_fitx_sinext());
  // Set before the question, so that an answer to kPendienteRenombrar finds its element. The name
  // is offered without its extension.
  sujeto_pendiente = elemento;
  return Ask_Input_Text(TIdiomaDefGPS::Texto('I', 209).c_str(), Titulo().c_str(), defecto,
                        kPendienteRenombrar, 0);
}

// ---- The device viewer ----

void TVisor_QuorvGPSPocket::Stop_Start_Work() {
  TThreadStart* hilo = thread_start.load();
  // There is nothing to stop if no start thread exists or its work is over; a finished one stays
  // in thread_start.
  if (hilo == nullptr || hilo->Finished()) return;
  // Cancelled, then joined; a hand-over it waits in gives up, so it never waits for this thread.
  delete thread_start.exchange(nullptr);
}
