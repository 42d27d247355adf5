/*
 * Ties the map viewer to its document, its window and its worker threads. The embedded element
 * part answers requests for fields, children and deletions from the viewer's own state first and
 * from the document after that. A map opening wanted by a worker is posted to the window, carried
 * out by the message handler, and its result read back through a request that both sides share.
 * Start-up runs in two steps: the first sizes the view and restores files, the second asks the
 * user's questions and launches the background start thread. Shutdown raises a stop flag that
 * waiting workers watch, and the destructor unhooks callbacks and ends threads while the viewer is
 * still whole.
 */
#include "engine/viewer/visor_quorv_gps_pocket.h"

#include <atomic>
#include <cstdlib>
#include <memory>
#include <string>

#include "engine/base/idioma_def_gps.h"
#include "engine/base/monitor_proc.h"
#include "engine/base/registra.h"
#include "engine/base/string_nom_fitx.h"
#include "engine/elements/balizas.h"
#include "engine/elements/tipo_objeto_gps.h"
#include "engine/facade/config.h"
#include "engine/facade/datos_quorv_gps.h"
#include "engine/facade/display_power.h"
#include "engine/facade/flash_card.h"
#include "engine/facade/thread_pitidos.h"
#include "engine/facade/vector_comandas.h"
#include "engine/gps/error_pr.h"
#include "engine/gps/thread_comm.h"
#include "engine/gps/thread_tiempo_real.h"
#include "engine/maps/catalogue/indice_mapas.h"
#include "engine/maps/raster/cache_celdas.h"
#include "engine/navigation/datos_movil_moving_map.h"
#include "engine/navigation/thread_detallado.h"
#include "engine/navigation/thread_routing.h"
#include "engine/tracks/ruta.h"
#include "engine/tracks/vol_gps.h"
#include "engine/viewer/thread_start.h"
#include "platform/file_system.h"
#include "platform/tick_count.h"
#include "platform/window_surface.h"

namespace {

// The command the viewer's element menu offers.
constexpr int32_t kComandoMenuVisor = 151;
// The options page of the language question.
constexpr int32_t kComandoIdiomas = 1514;
// Passed as the page to the properties callback when its element argument carries a command number
// instead of a pointer.
constexpr int32_t kModoPaginaOpciones = 2;

// Values of tipo_pendiente, set just before a dialog or list is opened to record which one is
// pending. Routes and tracks share 5, so that value alone does not tell them apart.
constexpr int32_t kPendienteListaBalizas = 1;
constexpr int32_t kPendienteLista = 5;
constexpr int32_t kPendienteIdioma = 36;
constexpr int32_t kPendienteReanudar = 45;

// Message-box flags and answers.
constexpr uint32_t kFlagsError = 16;
constexpr uint32_t kFlagsSiNo = 4;
// The two flags above combined: 16 + 4 = 20, an error box with yes and no buttons.
constexpr uint32_t kFlagsSiNoError = 20;
constexpr uint32_t kFlagsAviso = 0;
constexpr int32_t kRespuestaSi = 6;


// The viewer element's data fields.
constexpr TEnumCampo kCampoNoValor = 29;
constexpr TEnumCampo kCampoInfo = 319;
constexpr TEnumCampo kCampoInfo2 = 352;
constexpr TEnumCampo kCampoMemoriaCatalogo = 831;
constexpr TEnumCampo kCampoEstadoVisor = 2205;
constexpr TEnumCampo kCampoProgreso = 2206;
constexpr TEnumCampo kCampoMemoria = 2706;
// Reported through the state field only; the viewer's own estado is not set to it here.
constexpr int32_t kEstadoRutaEditada = 279;
// Of these only 831 is answered by the viewer element itself; the others fall to the default case
// and go to the document.
constexpr TEnumCampo kCamposProps[] = {2207, 80, 831, 2209, 824, 838};
// The port search's field.
constexpr TEnumCampo kCampoBuscarGPS = 2901;
// "Rutas": a route is being worked out.
constexpr int32_t kLineaCalculandoRuta = 130;
// The value of "LiveGPS_Mobile1" by which mobile 1 goes with the live link.
constexpr int32_t kMovil1ConEnlaceVivo = 2;

// Kinds and filters of the element lists.
constexpr int32_t kModoListaBalizas = 131;
constexpr int32_t kModoListaRutas = 131;
constexpr int32_t kModoListaTracks = 131;
constexpr auto kFlagsMenuLista = static_cast<EFlagsContextMenuElemGPS>(8);

// One box of each kind at a time, across the process: the boxes are modal and the errors that ask
// for them may come again while one is up.
std::atomic<bool> g_caja_error_gps{false};
// Kept apart from the error flag, so an open error box does not suppress the question about
// reconnecting.
std::atomic<bool> g_caja_desconexion_gps{false};

DString const& Titulo() { return TIdiomaDefGPS::Texto('E', 1); }

// Without a document no box is shown and the answer is 0. That differs from kRespuestaSi, so
// callers that ask a question take it as a refusal.
int32_t Caja(TDatos_QuorvGPS* datos, char const* texto, uint32_t flags) {
  if (datos == nullptr) return 0;
  return datos->MessageBox(texto, Titulo().c_str(), flags, 0);
}

// The division drops the remainder: 2047 bytes give "1 kB" and 1023 give "0 kB".
DString En_Kb(int64_t bytes) {
  DString texto;
  texto.strcatnum(static_cast<int32_t>(bytes / 1024));
  texto += " kB";
  return texto;
}

// The folder with a '\' at its end; empty stays empty.
DString Con_Barra(DString carpeta) {
  // The length is tested first because an empty string would otherwise be indexed at -1.
  if (carpeta.strlen() > 0 && carpeta.c_str()[carpeta.strlen() - 1] != '\\') carpeta += "\\";
  return carpeta;
}

}  // namespace

// ---- The element part ----

TElementoVisor::TElementoVisor(TVisor_QuorvGPSPocket& visor) : TElementoGPS(TipoObj_Visor, nullptr), visor_(visor) {
  nom = TIdiomaDefGPS::Texto('E', 1).c_str();
}

// The element is a member of the viewer, so it cannot be freed alone. This destroying form runs
// before any destructor and deletes the whole viewer, whose destruction then takes the element
// with it. The viewer must therefore have been created with new.
void TElementoVisor::operator delete(TElementoVisor* elemento, std::destroying_delete_t) { delete &elemento->visor_; }

// A false result means the field has no value; on those paths taken here valor is left as the
// caller passed it.
bool TElementoVisor::Retorna_Val_Campo_Global(TEnumCampo campo, TValCampo& valor, bool en_unidad_usuario,
                                              bool con_unidad) {
  TDatos_QuorvGPS* datos = visor_.datos_pocket;
  switch (campo) {
    case kCampoEstadoVisor: {
      // While editing, a selection that the document knows as a route is reported as 279 instead
      // of the plain state, so that a reader of the field can tell route editing from other
      // editing.
      bool const ruta = visor_.estado == TVisor_QuorvGPS_Comun::kEstadoEditando && datos != nullptr &&
                        datos->seleccionado != nullptr && datos->Find_Route(datos->seleccionado) != nullptr;
      valor.SetInteger(ruta ? kEstadoRutaEditada : visor_.estado);
      return true;
    }
    case kCampoProgreso: {
      // A route being worked out comes first; the start-up work shows only while no route is.
      DString texto;
      float porcentaje = 0.0f;
      TThreadRouting* routing = visor_.thread_routing.get();
      // The atomic pointer is loaded once, so the null test and the calls below work on the same
      // value even if another thread exchanges it meanwhile.
      TThreadStart* hilo = visor_.thread_start.load();
      if (routing != nullptr && routing->Busy()) {
        texto = TIdiomaDefGPS::Texto('J', kLineaCalculandoRuta);
        porcentaje = routing->Progress();
      } else if (hilo != nullptr && !hilo->Finished()) {
        texto = hilo->monitor.Texto_Proceso(false);
        porcentaje = hilo->monitor.Porcentaje();
      } else {
        return false;
      }
      texto += " ";
      // The cast cuts the fraction off: 42.9 is shown as "42%".
      texto.strcatnum(static_cast<int32_t>(porcentaje));
      texto += "%";
      valor.SetString(texto.c_str());
      return true;
    }
    case kCampoMemoria: {
      // The fixed size of the viewer object is the base; the document adds its own count when
      // there is one.
      int64_t bytes = static_cast<int64_t>(sizeof(TVisor_QuorvGPSPocket));
      if (datos != nullptr) bytes += datos->Memory_Use();
      valor.SetString(En_Kb(bytes).c_str());
      return true;
    }
    case kCampoMemoriaCatalogo: {
      if (datos == nullptr || datos->indice == nullptr) return false;
      valor.SetString(En_Kb(datos->indice->Memory_Use()).c_str());
      return true;
    }
    // Answered here so that the field does not reach the document through the default case.
    case kCampoNoValor:
      return false;
    case kCampoInfo:
    case kCampoInfo2: {
      // The info element, when set, answers both fields alone, even if it has no value. Without
      // one, 319 has no value while 352 is still asked of the document.
      if (TElementoGPS* info = visor_.elemento_info; info != nullptr) {
        return info->Retorna_Val_Campo_Global(campo, valor, en_unidad_usuario, con_unidad);
      }
      if (campo == kCampoInfo || datos == nullptr) return false;
      return datos->Retorna_Val_Campo_Global(campo, valor);
    }
    default:
      // The unit arguments are not passed on; the document is asked with the field and the value
      // only.
      return datos != nullptr && datos->Retorna_Val_Campo_Global(campo, valor);
  }
}

// The five collections are members of the document, so the pointers handed out are valid only as
// long as it lives. Without a document nothing is added.
void TElementoVisor::ObtenHijos(VectorP<TElementoGPS>& hijos) {
  TDatos_QuorvGPS* datos = visor_.datos_pocket;
  if (datos == nullptr) return;
  hijos.Insert(&datos->maps);
  hijos.Insert(&datos->tracks);
  hijos.Insert(&datos->balizas);
  hijos.Insert(&datos->pois);
  hijos.Insert(&datos->rutas);
}

// The viewer has no icon: both outputs are reset, so a caller does not go on with values from an
// earlier element, and the result is null.
TDibIGyMask* TElementoVisor::GetIcon(int32_t& indice_icono, TStringNomFitx& fitx_icono) {
  indice_icono = 0;
  fitx_icono = "";
  return nullptr;
}

void TElementoVisor::Obten_Campos_Props(TCampos& campos) {
  for (TEnumCampo campo : kCamposProps) campos.Anyade(campo);
}

// An element the viewer does not own counts as already gone, hence true. For an owned waypoint
// file the targets of the mobiles are checked before the deletion is passed on.
bool TElementoVisor::DeleteElement(TElementoGPS* hijo, int32_t /*modo*/) {
  if (!visor_.Owns_Element(hijo)) return true;
  // A waypoint file that holds the waypoint being headed for: the navigation stops before the
  // waypoint goes. A map is closed from the view by the deletion itself.
  TDatos_QuorvGPS* datos = visor_.datos_pocket;
  // The static_cast below relies on both tests: the type must be a waypoint file and the element
  // must be a direct child of the document's waypoint collection.
  if (datos != nullptr && hijo != nullptr && hijo->Tipo_Obj() == TipoObj_Balizas &&
      datos->balizas.hijos.Find(hijo) >= 0) {
    // Any mobile's target, not only the current one's: a mobile left heading for a freed waypoint
    // would read it on its next fix.
    auto* fichero = static_cast<TBalizas*>(hijo);
    bool destino = false;
    for (TMovilCompartido const& movil : datos->flota.Mobiles()) {
      // Each mobile is locked for reading only while its two targets are compared. The outcome is
      // kept in destino, so Stop_Routing runs after the loop, when none of these locks is held any
      // more.
      TThreadBlockElem lectura(movil.get(), BlockElem_Lectura);
      for (TBaliza* objetivo : {movil->objetivo, movil->objetivo_fijado}) {
        if (objetivo != nullptr && fichero->Find_Waypoint(objetivo) >= 0) destino = true;
      }
    }
    if (destino) visor_.Stop_Routing();
  }
  return visor_.Delete_Element(hijo);
}

TElementoGPS* TElementoVisor::LoadElement(TStringNomFitx& nombre) {
  return visor_.Abre_Archivo(nombre, false, nullptr, nullptr);
}

TElementoGPS* TElementoVisor::Busca_Elemento_GPS_nom(TStringNomFitx& nombre) {
  TDatos_QuorvGPS* datos = visor_.datos_pocket;
  return datos != nullptr ? datos->Find_Element_By_File(nombre.c_str()) : nullptr;
}

bool TElementoVisor::SetMenuPopup(TVectorComandas& menu, EFlagsContextMenuElemGPS /*flags*/, int32_t /*punto*/) {
  menu.Anyade_Comanda_norep(static_cast<TComandasQuorvGPS>(kComandoMenuVisor));
  return true;
}

// ---- The viewer ----

TVisor_QuorvGPSPocket::TVisor_QuorvGPSPocket() : TVisor_QuorvGPS_Comun(nullptr), elemento(*this) {
  // The common part paints through the embedded context, which lives as long as the viewer.
  dc = &idc;
  // Until the first start step gives the size of the map area.
  idc.view_width = 200.0f;
  idc.view_height = 200.0f;
  // The list that the first start step restores when there is no start.qjt.
  fichero_trabajo = "default.qjt";
  fichero_trabajo.Set_Path_AppData();
  hora_arranque.Set_Ahora();
  // This and the next call hand out pointers into this viewer, so the destructor has to withdraw
  // both.
  Set_View_Paint_Mode(&idc.mode);
  Set_Cell_Loaded_Callback(&TVisor_QuorvGPSPocket::Cell_Repaint_Callback, this);
}

TVisor_QuorvGPSPocket::~TVisor_QuorvGPSPocket() {
  // First, so that no loader thread calls into a viewer being freed.
  Set_Cell_Loaded_Callback(nullptr, nullptr);
  Set_View_Paint_Mode(nullptr);
  gestor_opciones.reset();
  elemento_props_movil.reset();
  // The exchange leaves null behind, so a later load finds no thread. After Shutdown the pointer
  // is already null and the delete does nothing.
  delete thread_start.exchange(nullptr);
  // The route workers call back into the viewer: they end while it is whole.
  thread_detallado.reset();
  thread_routing.reset();
}

TElementoGPS* TVisor_QuorvGPSPocket::Abre_Para_Documento(void* visor, char const* nombre) {
  return static_cast<TVisor_QuorvGPSPocket*>(visor)->Open_For_Document(nombre);
}

// Sets both the common part's pointer and the device part's pointer, which must name the same
// document. The hooks put into the document carry this viewer as their context, so the viewer must
// outlive their use. With null only the viewer's own pointers change.
void TVisor_QuorvGPSPocket::Bind_Document(TDatos_QuorvGPS* documento) {
  datos = documento;
  datos_pocket = documento;
  cjto_charts = documento != nullptr ? &documento->maps : nullptr;
  if (documento == nullptr) return;
  documento->Set_File_Opener(&TVisor_QuorvGPSPocket::Abre_Para_Documento, this);
  documento->maps.Loader = &TVisor_QuorvGPSPocket::Cargador_Mapa;
  documento->maps.Loader_Context = this;
  // Loader opens a map directly through Abre_Archivo, while the handover posts the request to the
  // window and waits for it.
  documento->maps.Loader_Handover = &TVisor_QuorvGPSPocket::Paso_Cargador;
  documento->maps.Loader_Handover_Context = this;
  // The new document starts with no selection, so the edit state cannot refer to an element chosen
  // earlier.
  documento->seleccionado = nullptr;
}

namespace {

// An opening handed from a worker to the user-interface thread. Shared by both, so that a worker
// that stops waiting leaves the request to the side that still holds it.
struct TPeticionCarga {
  TStringNomFitx nombre;
  // Written before hecha is set and read only after it is seen true, which is why a plain string
  // is enough.
  DString error;
  std::atomic<bool> hecha{false};
  // Has a meaning only once hecha is true.
  std::atomic<bool> bien{false};
};

}  // namespace

// The error text is a message pattern whose "%s" is replaced by the file's name; it is filled in
// only on failure.
bool TVisor_QuorvGPSPocket::Cargador_Mapa(void* contexto, TStringNomFitx const& nombre, DString& error) {
  auto* visor = static_cast<TVisor_QuorvGPSPocket*>(contexto);
  if (visor->Abre_Archivo(nombre, false, nullptr, nullptr) != nullptr) return true;
  error = TIdiomaDefGPS::Texto('E', 50);
  error.Sustituye("%s", nombre.nom_fitx_ext());
  return false;
}

// Called on a worker thread: posts the request and then polls every millisecond until it is done,
// the viewer stops or the monitor is cancelled. When it gives up, or the post fails, it returns
// false and leaves error untouched.
bool TVisor_QuorvGPSPocket::Paso_Cargador(void* contexto, TStringNomFitx const& nombre, TMonitorProc* monitor,
                                          DString& error) {
  auto* visor = static_cast<TVisor_QuorvGPSPocket*>(contexto);
  if (visor->parando.load()) return false;
  auto peticion = std::make_shared<TPeticionCarga>();
  peticion->nombre = nombre;
  // A message can carry only a plain number, so a shared_ptr of its own is put on the heap and its
  // address sent. That gives the message one reference, and the request lives on if the worker
  // stops waiting. Once posted, the receiver owns this object; if the post fails it is deleted
  // here.
  auto* enviada = new std::shared_ptr<TPeticionCarga>(peticion);
  if (!plat::PostMessageW(visor->hWnd, kMensajeCargaMapa, 0, reinterpret_cast<LPARAM>(enviada))) {
    delete enviada;
    return false;
  }
  while (!peticion->hecha.load()) {
    // Without the stop test a worker could wait for ever for a window thread that is itself ending
    // and no longer handles messages.
    if (visor->parando.load() || (monitor != nullptr && monitor->HayStop())) return false;
    plat::SleepMs(1);
  }
  error = peticion->error;
  return peticion->bien.load();
}

// Returns true only for the map-loading message, so the caller can treat others as not handled. It
// takes over the heap shared_ptr from l_param, which is freed on return while the worker may still
// hold its own reference.
bool TVisor_QuorvGPSPocket::On_Window_Message(uint32_t mensaje, WPARAM /*w_param*/, LPARAM l_param) {
  if (mensaje != kMensajeCargaMapa) return false;
  std::unique_ptr<std::shared_ptr<TPeticionCarga>> recibida(reinterpret_cast<std::shared_ptr<TPeticionCarga>*>(l_param));
  TPeticionCarga& peticion = **recibida;
  bool bien = false;
  // A viewer that is stopping opens nothing more; its worker has stopped waiting.
  if (!parando.load() && datos_pocket != nullptr) {
    bien = datos_pocket->maps.Load_Map_By_Name(peticion.nombre, nullptr) != 0;
    if (!bien) {
      peticion.error = TIdiomaDefGPS::Texto('E', 50);
      peticion.error.Sustituye("%s", peticion.nombre.nom_fitx_ext());
    }
  }
  peticion.bien.store(bien);
  // Must be the last write: the worker reads error and bien as soon as it sees hecha, and after
  // that may drop its reference.
  peticion.hecha.store(true);
  return true;
}

// Stands in for On_Window_Message when a queued request is dropped without being handled. It frees
// the shared_ptr the message owned and completes the request as failed, so a worker still polling
// wakes up with an error.
void TVisor_QuorvGPSPocket::Release_Queued_Opening(uint32_t mensaje, WPARAM /*w_param*/, LPARAM l_param) {
  if (mensaje != kMensajeCargaMapa || l_param == 0) return;
  std::unique_ptr<std::shared_ptr<TPeticionCarga>> recibida(reinterpret_cast<std::shared_ptr<TPeticionCarga>*>(l_param));
  TPeticionCarga& peticion = **recibida;
  peticion.error = TIdiomaDefGPS::Texto('E', 50);
  peticion.error.Sustituye("%s", peticion.nombre.nom_fitx_ext());
  peticion.bien.store(false);
  peticion.hecha.store(true);
}


void TVisor_QuorvGPSPocket::Set_Window(HWND ventana) {
  hWnd = ventana;
  idc.SetWindow(ventana, this);
  // The readers' error records are owned by their messages until the window takes them.
  plat::SetQueuedMessageRelease(kMensajeTiempoReal, &Release_Queued_Position_Message);
  plat::SetQueuedMessageRelease(kMensajeCargaMapa, &Release_Queued_Opening);
  // Other programs' requests arrive as messages to this window: listening starts with it.
  if (ventana != nullptr) {
    DString error;
    // Failing to listen is only logged; the viewer goes on without requests from other programs.
    if (!API_Listen(&error)) RegistraComun(("API_Listen: " + std::string(error.c_str()) + "\n").c_str(), false);
  }
}

void TVisor_QuorvGPSPocket::Shutdown() {
  // The flag goes up before the start thread is deleted, so that a worker waiting in Paso_Cargador
  // leaves its loop instead of waiting for this thread.
  parando.store(true);
  API_Stop_Listening();
  delete thread_start.exchange(nullptr);
}

// Reading the flag clears it, so one request to refresh gives true once.
bool TVisor_QuorvGPSPocket::RefreshMenu() {
  bool const antes = refrescar_menu;
  refrescar_menu = false;
  return antes;
}

void TVisor_QuorvGPSPocket::CancelMovingMap() {
  if (datos_pocket != nullptr) {
    datos_pocket->Cancel_Moving_Map(true, 0);
    // The second receiver's mobile follows the same live link when its setting says so.
    if (TConfig::Global().LiveGPS_Mobile1 == kMovil1ConEnlaceVivo) datos_pocket->Cancel_Moving_Map(true, 1);
  }
  Request_Repaint();
}

// With an active map cursor only the position is written and the other fields of geocode keep what
// the caller had; otherwise the whole stored place is copied. The result is false when the
// position is not filled in.
bool TVisor_QuorvGPSPocket::GetSelectedPos(TGeoCode& geocode) {
  if (cursor_mapa != nullptr && cursor_mapa->activo) {
    geocode.posicion = cursor_mapa->coordenada;
  } else {
    geocode = posicion_seleccionada;
  }
  return geocode.posicion.Rellenado();
}

bool TVisor_QuorvGPSPocket::Is_View_Ready() { return pintado && !Is_View_Empty(); }

// Fails before the first paint or with an empty view. Otherwise the middle pixel of the client
// area is converted: a width from 0 to 480 gives x = 240.
bool TVisor_QuorvGPSPocket::View_Centre_Coordinate(TPuntoCoord& centro) {
  if (!Is_View_Ready()) return false;
  TRectIG const cliente = idc.GetClientRect();
  TPointIG medio((cliente.left + cliente.right) / 2, (cliente.top + cliente.bottom) / 2);
  return idc.PixelToCoord(medio, centro);
}

// ---- Device bodies of the slots ----

bool TVisor_QuorvGPSPocket::Delete_Element(TElementoGPS* borrado) {
  // The viewer and the document each keep a selection of their own. Both, and the camera, let go
  // of the element before the common part deletes it, or they would be left with a pointer to
  // freed memory.
  if (borrado != nullptr && borrado == seleccionado) seleccionado = nullptr;
  Forget_Camera_Element(borrado);
  if (datos_pocket != nullptr && borrado != nullptr && borrado == datos_pocket->seleccionado) {
    // The edit state belongs to the document's selection, so it ends with it.
    estado = kEstadoNinguno;
    Request_Repaint();
    datos_pocket->seleccionado = nullptr;
  }
  return TVisor_QuorvGPS_Comun::Delete_Element(borrado);
}

// Only the port search is handled here. The port, protocol and speed found are not used further;
// the user sees the text that the search writes.
bool TVisor_QuorvGPSPocket::On_Field_Click(TEnumCampo campo) {
  if (campo != kCampoBuscarGPS || datos_pocket == nullptr) return false;
  int32_t puerto = 0;
  int32_t baudios = 0;
  DString protocolo;
  DString texto;
  datos_pocket->Comm_GPS().Search_GPS(puerto, protocolo, baudios, texto);
  Caja(datos_pocket, texto.c_str(), kFlagsAviso);
  return true;
}

// The two elements embedded in the viewer are tested by address first, since they are not part of
// the document's collections.
bool TVisor_QuorvGPSPocket::Owns_Element(TElementoGPS const* propio) {
  if (propio == &elemento || propio == &transicionador) return true;
  return datos_pocket != nullptr && datos_pocket->Is_Loaded(propio);
}

void TVisor_QuorvGPSPocket::On_GPS_Error(char const* texto) {
  // Done before the box guard, so the moving map stops on each error, even on one whose box is
  // suppressed.
  if (datos_pocket != nullptr && datos_pocket->flota.Is_Active()) CancelMovingMap();
  // exchange sets the flag and returns its former value in one step, so of two threads arriving
  // together only one shows a box. The other's text is dropped, not queued.
  if (g_caja_error_gps.exchange(true)) return;
  Caja(datos_pocket, texto != nullptr ? texto : "", kFlagsError);
  error_gps_mostrado = true;
  g_caja_error_gps.store(false);
}

void TVisor_QuorvGPSPocket::On_GPS_Disconnected() {
  CancelMovingMap();
  if (g_caja_desconexion_gps.exchange(true)) return;
  TStringNomFitx sonido("GpsDsc.wav");
  sonido.Set_Path_Exe();
  sonido.cd("symbols\\sounds\\current", true);
  TThreadPitidos::Global().Play_Wav(sonido.c_str(), false, kWavGeneral);
  int32_t const respuesta =
      Caja(datos_pocket, TIdiomaDefGPS::Texto('R', 131).c_str(), kFlagsSiNoError);
  // Released before the reconnection starts, so that a link lost again during Set_MovingMap can
  // ask anew.
  g_caja_desconexion_gps.store(false);
  if (respuesta == kRespuestaSi) Set_MovingMap(-1);
}

// Only a missing file fills error. Without a photo callback the result is false with error
// unchanged.
bool TVisor_QuorvGPSPocket::Show_Photo(TStringNomFitx const& fichero, DString& error) {
  if (fichero.Verifica_Existencia_Archivo()) {
    if (callback_foto_views == nullptr) return false;
    TStringNomFitx copia(fichero);
    return callback_foto_views(callback_foto_views_user, copia, Titulo().c_str(), 1);
  }
  error = TIdiomaDefGPS::Texto('E', 50);
  error.Sustituye("%s", fichero.nom_fitx_ext());
  return false;
}

void TVisor_QuorvGPSPocket::Close_Photo() {
  if (callback_foto_views == nullptr) return;
  TStringNomFitx vacio("");
  // The same callback as for showing, with 0 as its last argument where Show_Photo passes 1.
  callback_foto_views(callback_foto_views_user, vacio, Titulo().c_str(), 0);
}

bool TVisor_QuorvGPSPocket::Show_Properties(TElementoGPS* elemento_props, int32_t pagina) {
  // Opening properties this way drops whatever was pending. Code that needs a pending value during
  // the dialog has to call the callback directly, as Carga_AutoOpen2 does.
  tipo_pendiente = 0;
  if (callback_properties == nullptr) return false;
  return callback_properties(callback_properties_user, elemento_props, pagina) != 0;
}

void TVisor_QuorvGPSPocket::Show_Waypoint_List() {
  if (callback_listas == nullptr || datos_pocket == nullptr) return;
  // The list of types ends with -1.
  TTipoObjetoGPS const tipos[] = {TipoObj_Baliza, TipoObj_Generico};
  // Set before the call, because the callback may already act on the pending kind while the list
  // is open.
  tipo_pendiente = kPendienteListaBalizas;
  callback_listas(callback_listas_user, &datos_pocket->balizas, kModoListaBalizas, tipos, kFlagsMenuLista, nullptr);
}

void TVisor_QuorvGPSPocket::Show_Route_List() {
  if (callback_listas == nullptr || datos_pocket == nullptr) return;
  tipo_pendiente = kPendienteLista;
  callback_listas(callback_listas_user, &datos_pocket->rutas, kModoListaRutas, nullptr, kFlagsMenuLista, nullptr);
}

void TVisor_QuorvGPSPocket::Show_Track_List() {
  if (callback_listas == nullptr || datos_pocket == nullptr) return;
  tipo_pendiente = kPendienteLista;
  callback_listas(callback_listas_user, &datos_pocket->tracks, kModoListaTracks, nullptr, kFlagsMenuLista, nullptr);
}

void TVisor_QuorvGPSPocket::Notify_Data_Modified(TElementoGPS* modificado) {
  if (callback_datos_modif != nullptr) callback_datos_modif(callback_datos_modif_user, modificado);
}

// Works in two ways: the callback runs at once on the calling thread, and the posted message is
// handled later by the window's own thread.
void TVisor_QuorvGPSPocket::Update_Checks() {
  if (callback_actu_checks != nullptr) callback_actu_checks(callback_actu_checks_user);
  plat::PostMessageW(hWnd, kMensajeChecks, 0, 0);
}

bool TVisor_QuorvGPSPocket::Is_Active_Window() {
  HWND const delante = plat::GetForegroundWindow();
  // The document's window, when it has one, counts as the program's window; the viewer's own is
  // the fallback. The null test on the foreground window below keeps two null handles from
  // comparing as equal.
  HWND const propia = datos_pocket != nullptr && datos_pocket->hWnd != nullptr ? datos_pocket->hWnd : hWnd;
  return delante != nullptr && delante == propia;
}

// ---- Start-up ----

void TVisor_QuorvGPSPocket::Carga_AutoOpen1(char16_t const* linea_comandos, int32_t ancho, int32_t alto) {
  // Replaces the provisional 200 by 200 from the constructor, and comes first so that files opened
  // below meet the real size.
  idc.view_width = static_cast<float>(ancho);
  idc.view_height = static_cast<float>(alto);
  bool abierto = false;
  // A command line that begins with '/' is not taken as a file name. One that names a file takes
  // the place of the restored list below.
  if (linea_comandos != nullptr && linea_comandos[0] != 0 && linea_comandos[0] != u'/') {
    DString nombre(linea_comandos);
    Abre_Archivo(nombre, true, nullptr, nullptr);
    Update_Checks();
    abierto = true;
  }
  Check_Data_Folders();
  TConfig& config = TConfig::Global();
  if (config.Cargar_Ultimos_Objetos && !abierto) {
    TStringNomFitx inicio("start.qjt");
    inicio.Set_Path_AppData();
    bool const hay_inicio = inicio.Verifica_Existencia_Archivo_1();
    // A missing or unreadable list at start-up is no news for the user: nothing is shown.
    Load_Job(hay_inicio ? inicio : fichero_trabajo, false, nullptr, true);
    if (!hay_inicio && fichero_trabajo.Verifica_Existencia_Archivo_1()) {
      // One rename replaces the old twin, so the list is never lost between two steps.
      TStringNomFitx gemelo(fichero_trabajo);
      gemelo.Cambia_Ext("qjtold");
      plat::RenameFile(fichero_trabajo.Nombre_Sistema().c_str(), gemelo.Nombre_Sistema().c_str());
    }
    if (config.OffRoadOnRoadMode == 1 && config.CambioMapa_MovingMap != 0) {
      Carga_Mapa_Vectorial_Routing(false, false, nullptr, nullptr);
    }
    Update_Checks();
  }
  // Road mode with map changing needs a vector map. If none is loaded yet, the map index is read
  // and the loading tried a second time; if that fails too, the mode falls back to 0 and the skin
  // is told, so that the screen matches it.
  if (config.OffRoadOnRoadMode == 1 && config.CambioMapa_MovingMap != 0 && datos_pocket != nullptr &&
      !datos_pocket->maps.Vector_Map_Capability(0)) {
    Load_Map_Index(nullptr, false);
    Carga_Mapa_Vectorial_Routing(false, false, nullptr, nullptr);
    if (!datos_pocket->maps.Vector_Map_Capability(0)) {
      config.OffRoadOnRoadMode = 0;
      if (callback_skin_changed != nullptr) callback_skin_changed(callback_skin_changed_user);
    }
  }
}

void TVisor_QuorvGPSPocket::Carga_AutoOpen2() {
  TConfig& config = TConfig::Global();
  if (config.ActivateMovingMap_at_Start) Set_MovingMap(1);
  if (config.Preguntar_Idiomas_Inicio) {
    // The callback is called directly because Show_Properties would reset this pending value to 0.
    tipo_pendiente = kPendienteIdioma;
    if (callback_properties != nullptr) {
      // The pointer argument carries the number 1514 and points at no object; the page value tells
      // the callback so, and it must not dereference it.
      callback_properties(callback_properties_user, reinterpret_cast<TElementoGPS*>(kComandoIdiomas),
                          kModoPaginaOpciones);
    }
    // The language question ends this call: sound, demo data, start command, route resuming and
    // the start thread are not reached until the method runs again with the setting off.
    return;
  }
  Update_Current_Sound();
  if (config.HasToDownloadDemoData) {
    // The download is tried only after a yes. The setting is cleared only if it succeeds, so a
    // refusal or a failure leaves the demo data still wanted.
    if (Caja(datos_pocket, TIdiomaDefGPS::Texto('G', 269).c_str(), kFlagsSiNo) == kRespuestaSi &&
        Download_Demo_Data()) {
      config.HasToDownloadDemoData = false;
    }
  }
  int32_t const comando = config.ExecCommand_at_Start;
  if (comando > 0) Execute_Command(comando, nullptr, nullptr, -1);
  if (config.AskReRoutingAtStart && config.OffRoadOnRoadMode == 1 && config.IsRoutingNow &&
      datos_pocket != nullptr) {
    // An entry without a position gives nothing to resume.
    TGeoCode* ultimo = datos_pocket->flota.Peek_Last_Historic();
    if (ultimo != nullptr && ultimo->posicion.Rellenado()) {
      DString entrada;
      ultimo->A_StrCurt(entrada);
      DString pregunta = TIdiomaDefGPS::Texto('R', 197);
      pregunta.Sustituye("%s", entrada.c_str());
      tipo_pendiente = kPendienteReanudar;
      // The history changes as the go-to runs: the place is copied first.
      TGeoCode const destino(*ultimo);
      if (Caja(datos_pocket, pregunta.c_str(), kFlagsSiNo) != kRespuestaSi) {
        // Refusing clears the mark, so the same interrupted route does not meet the condition
        // above again.
        config.IsRoutingNow = false;
      } else {
        Moving_Map_Goto_Geocode(destino);
      }
    }
  }
  // A second call does not start a second worker.
  if (thread_start.load() != nullptr) return;
  // The worker gets copies of the settings and positions taken on this thread, so it need not read
  // the configuration or the view for them while they may change.
  TAjustesArranque ajustes;
  ajustes.modo_carretera = config.OffRoadOnRoadMode;
  ajustes.carpeta_pois = config.POIs.c_str();
  ajustes.carpeta_radares = config.SpeedCams.c_str();
  // Without a projection the view has no centre to give, and the field keeps its initial value.
  if (idc.GetProjection() != nullptr) ajustes.centro_vista = idc.GetCenterCoord();
  if (datos_pocket != nullptr) datos_pocket->flota.Get_Current_Position(ajustes.posicion_actual);
  auto* hilo = new TThreadStart(this, ajustes);
  // Stored before the thread starts, so that the progress field and other readers already find it
  // when the work begins.
  thread_start.store(hilo);
  hilo->Start_Work();
}

// Runs in two passes, so the user is asked once however many folders are missing. The first pass
// only looks; the second creates what is absent after a yes. Settings left empty are skipped in
// both.
void TVisor_QuorvGPSPocket::Check_Data_Folders() {
  TConfig& config = TConfig::Global();
  DString carpetas[4] = {Con_Barra(config.Data.Folder(0)), Con_Barra(config.POIs.c_str()),
                         Con_Barra(config.Maps2.Folder(0)), Con_Barra(config.SpeedCams.c_str())};
  bool faltan = false;
  for (DString const& carpeta : carpetas) {
    if (carpeta.strlen() == 0) continue;
    if (!TStringNomFitx(carpeta.c_str(), false).Verifica_Existencia_Carpeta(false)) faltan = true;
  }
  if (!faltan) return;
  if (Caja(datos_pocket, TIdiomaDefGPS::Texto('H', 235).c_str(), kFlagsSiNo) != kRespuestaSi) {
    Caja(datos_pocket, TIdiomaDefGPS::Texto('H', 237).c_str(), kFlagsAviso);
    return;
  }
  bool creadas = true;
  for (DString const& carpeta : carpetas) {
    if (carpeta.strlen() == 0) continue;
    TStringNomFitx nombre(carpeta.c_str(), false);
    if (nombre.Verifica_Existencia_Carpeta(false)) continue;
    // One failure does not stop the loop: the remaining folders are still created, and the closing
    // message reports the failure.
    if (!plat::MakeFolders(nombre.Nombre_Sistema().c_str())) creadas = false;
  }
  Caja(datos_pocket, (creadas ? TIdiomaDefGPS::Texto('H', 236) : TIdiomaDefGPS::Texto('H', 237)).c_str(),
       kFlagsAviso);
}

// Takes the first card found and returns its name behind a '\', without one at the end: a card
// named "Card" gives "\Card". Empty means no card. The search handle is closed before the name is
// used, which works because the name is in the local record.
DString TVisor_QuorvGPSPocket::Storage_Card_Folder() {
  TFlashCardFindData tarjeta;
  void* busqueda = PocketSH_FindFirstFlashCard(tarjeta);
  if (busqueda == nullptr) return DString();
  PocketSH_FindCloseFlashCard(busqueda);
  DString carpeta("\\");
  carpeta += tarjeta.cFileName.c_str();
  return carpeta;
}

// After an insertion the card may take a while to appear as a folder, so it is polled until it
// does or the time runs out. The calling thread is blocked meanwhile. The message is shown on
// removal and on a timeout, not when the card turns up.
void TVisor_QuorvGPSPocket::SD_Changed(bool retirada) {
  if (!retirada) {
    uint32_t const inicio = plat::TickCount();
    for (;;) {
      DString const carpeta = Storage_Card_Folder();
      if (carpeta.strlen() > 0 && TStringNomFitx(carpeta.c_str(), false).Verifica_Existencia_Carpeta(false)) return;
      // Unsigned subtraction stays right when the tick counter wraps: from 0xFFFFFFF0 to 0x10 it
      // gives 32. The test follows the folder check, so the card is looked for at least once even
      // with a limit of 0.
      if (plat::TickCount() - inicio > espera_tarjeta_ms) break;
      plat::SleepMs(sondeo_tarjeta_ms);
    }
  }
  Caja(datos_pocket, TIdiomaDefGPS::Texto('H', 234).c_str(), kFlagsAviso);
}

namespace {

// Packs the arguments of the scan into the single untyped pointer that a slow process accepts.
struct TEscaneoIndice {
  TIndiceMapas* indice;
  bool forzar;
};

void Cancela_Escaneo(void* progreso) { static_cast<Scan_Progress*>(progreso)->cancel.store(true); }

// The scan stops when its monitor is cancelled: the monitor's cancel reaches the scan's own flag
// for as long as the scan runs.
bool Escanea_Indice(void* datos, DString& /*error*/, TMonitorProc* monitor) {
  auto* escaneo = static_cast<TEscaneoIndice*>(datos);
  Scan_Progress progreso;
  if (monitor != nullptr) {
    // The stop test and the installing of the hook share one hold of the section. A cancel made
    // under that section thus comes either before, and is seen by HayStop, or after, and reaches
    // func_cancel.
    TCriticalSectionLock l(TMonitorProc::Seccion_Monitores(), true);
    if (monitor->HayStop()) return false;
    monitor->contexto_cancel = &progreso;
    monitor->func_cancel = &Cancela_Escaneo;
  }
  escaneo->indice->Load_Or_Scan(&progreso, escaneo->forzar);
  if (monitor != nullptr) {
    // progreso is a local variable: the hook has to be gone before the function returns, or a late
    // cancel would write into a dead stack frame.
    TCriticalSectionLock l(TMonitorProc::Seccion_Monitores(), true);
    monitor->func_cancel = nullptr;
    monitor->contexto_cancel = nullptr;
  }
  return true;
}

}  // namespace

// With a monitor the scan runs directly on the calling thread and reports to it; without one it
// goes through the slow-process helper under a title and text. Once a call has gone through, later
// ones return at once unless forzar is set. Without a document or index nothing is marked as
// loaded, so a later call can still do the work.
void TVisor_QuorvGPSPocket::Load_Map_Index(TMonitorProc* monitor, bool forzar) {
  if (indice_mapas_cargado && !forzar) return;
  if (datos_pocket == nullptr || datos_pocket->indice == nullptr) return;
  TEscaneoIndice escaneo{datos_pocket->indice, forzar};
  DString error;
  if (monitor != nullptr) {
    monitor->Set_Texto_Proceso(TIdiomaDefGPS::Texto('K', 54).c_str());
    Escanea_Indice(&escaneo, error, monitor);
  } else {
    Ejecuta_Proceso_Lento(&Escanea_Indice, &escaneo, error, Titulo().c_str(), TIdiomaDefGPS::Texto('K', 54).c_str(),
                          true, nullptr, false, false, nullptr);
  }
  indice_mapas_cargado = true;
}

// ---- Sounds ----

void TVisor_QuorvGPSPocket::PlaySoundW(TStringNomFitx const& file, TEnumTipoWav kind) {
  TThreadPitidos::Global().Play_Wav(file.c_str(), false, kind);
}

// The variometer sound runs in the shared beep thread and is not tied to this viewer;
// PlayVarioStop ends it.
void TVisor_QuorvGPSPocket::PlayVarioStart(double rate, int32_t value1, int32_t value2) {
  TThreadPitidos::Global().Vario_Start(rate, value1, value2);
}

void TVisor_QuorvGPSPocket::PlayVarioStop() { TThreadPitidos::Global().Vario_Stop(); }
