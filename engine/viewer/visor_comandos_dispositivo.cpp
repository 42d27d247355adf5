// The device viewer's own commands: the hand-held's pages, keys, display power, the questions that go
// through the application's callbacks, and the window states the map is put in. Every other command
// goes on to the common executor unchanged.

#include <cstdio>
#include <cstdlib>

#include "engine/base/idioma_def_gps.h"
#include "engine/base/registra.h"
#include "engine/base/unidades.h"
#include "engine/elements/baliza.h"
#include "engine/elements/balizas.h"
#include "engine/facade/alarma_campo.h"
#include "engine/facade/config.h"
#include "engine/facade/config_manager.h"
#include "engine/facade/control_flota.h"
#include "engine/facade/coords_manager.h"
#include "engine/facade/datos_quorv_gps.h"
#include "engine/facade/cmd_line.h"
#include "engine/facade/display_power.h"
#include "engine/facade/daily_event_log.h"
#include "engine/facade/hal_binding.h"
#include "engine/facade/comandas_quorv_gps.h"
#include "engine/facade/manager_tile_list.h"
#include "engine/maps/layers/capa_polilineas.h"
#include "engine/maps/layers/capas_polilineas.h"
#include "engine/maps/layers/capas_polilineas_main.h"
#include "engine/maps/mapa.h"
#include "engine/vectormaps/mapa_vectorial.h"
#include "engine/facade/balizas_pois.h"
#include "engine/tracks/punt_vol.h"
#include "engine/tracks/vol_gps.h"
#include "engine/tracks/ruta.h"
#include "engine/vectormaps/lista_geo_codes.h"
#include "engine/base/monitor_proc.h"
#include "engine/gps/thread_tiempo_real.h"
#include "engine/graphics/idc_quorv_gps.h"
#include "engine/maps/cjto_charts.h"
#include "engine/navigation/datos_movil_moving_map.h"
#include "engine/viewer/visor_quorv_gps_pocket.h"
#include "platform/window_state.h"

namespace {

// Two entry points take commands: Execute_Command for a bare number and Execute_Element_Command
// for a number with an element. Both try this viewer's own switch first and go on to the common
// executor when it returns false. True therefore means that the number was taken, not that
// something happened, as many cases do nothing without data or callbacks. Commands that need an
// answer open a page, list or text question through a callback and record its kind in
// tipo_pendiente, sometimes with its target in sujeto_pendiente. There is one such slot, so a new
// question replaces the previous one.
constexpr int32_t kPendienteBalizaNueva = TVisor_QuorvGPSPocket::kPeticionBalizaEnPosicion;
constexpr int32_t kPendienteBalizaLapiz = TVisor_QuorvGPSPocket::kPeticionBalizaNueva;
constexpr int32_t kPendienteCoordenadas = TVisor_QuorvGPSPocket::kPeticionCoordenadas;
constexpr int32_t kPendienteGeocode = TVisor_QuorvGPSPocket::kPeticionGeocode;
constexpr int32_t kPendienteContador0 = TVisor_QuorvGPSPocket::kPeticionContador0;
constexpr int32_t kPendienteIrA = TVisor_QuorvGPSPocket::kPeticionPropsPosicion;
// The Lists request of the device's collections: list flags 131, context flags 16.
constexpr int32_t kModoListaColeccion = 131;
constexpr int32_t kContextoListaColeccion = 16;
// The message box's yes/no question and its yes.
constexpr uint32_t kPreguntaSiNo = 4;
constexpr int32_t kRespuestaSi = 6;
constexpr TEnumTipoMagnitudes kMagnitudDistancia = 1;
// SetEstado has no branch for this state: it is stored, the chosen coordinate is cleared, and
// nothing else changes.
constexpr int32_t kEstadoMarcado19 = 19;
// In radians, about 0.57 degrees.
constexpr float kRotacionEleccion = 0.01f;
// Handed to Get_Altitude as the value to return where no height is known.
constexpr float kAltitudDesconocida = -9999.0f;
// ShowWindow's minimise.
constexpr int kMinimizar = 6;
// The Lists request of a map's tile sources: list flags 128, context flags 2.
constexpr int32_t kModoListaTiles = 128;
constexpr int32_t kContextoListaTiles = 2;
// The map set's list: context flags 34.
constexpr int32_t kContextoListaMapas = 34;
// The command type for which Execute_Element_Command writes the resulting on or off state to the
// daily log.
constexpr int32_t kTipoComandaSwitch = 1;
constexpr float kVueltaCompleta = 6.283185307179586f;
// Radians per 100 ms of animation.
constexpr float kPasoVuelta = 0.05f;

DString const& Titulo_Programa() { return TIdiomaDefGPS::Texto('E', 1); }

}  // namespace

// Logs the number, notes the user's activity and then runs the command. The activity is noted
// first, so a command that throws still counts. The device switch gets the number and the
// parameter; the element and the held time reach the common executor alone.
bool TVisor_QuorvGPSPocket::Execute_Command(int32_t id, TElementoGPS* elemento_comando, char const* parametro,
                                            int32_t milisegundos) {
  DString linea("command:");
  linea.strcatnum(id);
  Registro_GPS().Log(linea.c_str(), true);
  actividad_usuario = true;
  ultimo_comando.Set_Ahora();
  try {
    if (Run_Device_Command(id, parametro)) return true;
    return TVisor_QuorvGPS_Comun::Execute_Command(id, elemento_comando, parametro, milisegundos);
  } catch (...) {
    // The failed number is logged and the exception goes on to the caller, who must still handle
    // it.
    DString fallo("UEx: EC-");
    fallo.strcatnum(id);
    fallo << "\n";
    Registro_GPS().Log(fallo.c_str(), false);
    throw;
  }
}

// Runs the command and then asks for its state, so that a switch is logged with the value it has
// after the change, as 1 or 0.
bool TVisor_QuorvGPSPocket::Execute_Element_Command(int32_t id, TElementoGPS* elemento, TElementoGPS* segundo,
                                                    char const* parametro, int32_t milisegundos) {
  actividad_usuario = true;
  ultimo_comando.Set_Ahora();
  // The common executor runs only if the device switch returned false; a number taken by both
  // would otherwise act twice.
  bool const hecho = Run_Device_Element_Command(id, elemento) ||
                     TVisor_QuorvGPS_Comun::Execute_Element_Command(id, elemento, segundo, parametro, milisegundos);
  int32_t tipo = 0;
  int32_t marcado = 0;
  bool visible = true;
  bool habilitado = true;
  Get_Command_State(id, tipo, marcado, visible, habilitado, parametro);
  if (tipo == kTipoComandaSwitch) TDailyEventLog::Global()->Command(marcado != 0 ? 1 : 0, id);
  return hecho;
}

// Returns true for the numbers the device keeps to itself, even when the element does not suit the
// command, and false to pass the number on.
bool TVisor_QuorvGPSPocket::Run_Device_Element_Command(int32_t id, TElementoGPS* elemento) {
  switch (id) {
    // Taken without any action, which keeps the common executor from acting on them.
    case 354:
    case 757:
    case 851:
    case 870:
      return true;
    case 390: {
      TMapa* mapa = Loaded_Map(elemento);
      // An element that leads to no map, or a map without a tile list, shows nothing, and the
      // command still counts as done.
      TManagerTileList* lista = mapa != nullptr ? mapa->Get_Tile_List() : nullptr;
      if (lista != nullptr && callback_listas != nullptr) {
        DString titulo;
        NomComanda(390, titulo);
        callback_listas(callback_listas_user, lista, kModoListaTiles, nullptr,
                        static_cast<EFlagsContextMenuElemGPS>(kContextoListaTiles), titulo.c_str());
      }
      return true;
    }
    // Here 408 asks for a place to add to the element's list. The same number through
    // Execute_Command is taken and does nothing.
    case 408:
    case 856:
      Ask_Geocode_For_Element(elemento);
      return true;
    case 456:
      Add_Waypoint_To_Selected(elemento);
      return true;
    case 650:
      // Deletes the element only when Find_DEM knows it, so this command cannot remove a track or
      // a waypoint picked by mistake.
      if (datos_pocket != nullptr && elemento != nullptr && datos_pocket->Find_DEM(elemento) != nullptr) {
        Delete_Element(elemento);
      }
      return true;
    case 653:
      // Without an element the page is for the data's current selection.
      Show_Properties(elemento != nullptr ? elemento : (datos_pocket != nullptr ? datos_pocket->seleccionado : nullptr),
                      0);
      return true;
    case 760:
      Show_Track_Sections(elemento);
      return true;
    case 762:
      // An element that is not a track gives null, which Edit_Track ignores.
      if (datos_pocket != nullptr) Edit_Track(datos_pocket->Find_Track(elemento));
      return true;
    case 853:
      if (datos_pocket != nullptr && elemento != nullptr) {
        // A route is looked for first and then a track; the first match is followed. Its
        // statistics are recalculated before the following starts from index 0.
        TTrackRutaBase* linea = datos_pocket->Find_Route(elemento);
        if (linea == nullptr) linea = datos_pocket->Find_Track(elemento);
        if (linea != nullptr) {
          linea->Recalculate_Stats();
          Follow_Route_From(linea, 0, true);
        }
      }
      return true;
    case 2214:
      New_Track_At_Stylus(elemento);
      return true;
    default:
      return false;
  }
}

// Asks for a place and chooses beforehand the list that will receive it: the loaded waypoint file,
// else the route, else the user's own waypoints.
void TVisor_QuorvGPSPocket::Ask_Geocode_For_Element(TElementoGPS* elemento) {
  // Without the search page nothing is asked, and no user file is made for the answer.
  if (datos_pocket == nullptr || callback_ask_geocode == nullptr) return;
  TElementoGPS* lista = elemento;
  // A waypoint stands for the list that holds it, so the new place goes in beside it.
  if (lista != nullptr && lista->Tipo_Obj() == TipoObj_Baliza) {
    lista = lista->GetPadre();
    // A waypoint held by nothing has no list to add to.
    if (lista == nullptr) return;
  }
  TElementoGPS* destino = datos_pocket->Find_Waypoint_File(lista);
  if (destino == nullptr) destino = datos_pocket->Find_Route(lista);
  if (destino == nullptr) destino = &datos_pocket->Get_User_Waypoints();
  // Target and kind are stored before the callback runs, so they are already in place if it
  // answers at once.
  sujeto_pendiente = destino;
  tipo_pendiente = kPeticionGeocodeBaliza;
  callback_ask_geocode(callback_ask_geocode_user, TIdiomaDefGPS::Texto('J', 42).c_str(), 4, nullptr);
}

// Two selections meet here. The list to extend is the one selected in the data, while the waypoint
// is the given element or, failing that, the viewer's own selection. Nothing happens unless both
// are found.
void TVisor_QuorvGPSPocket::Add_Waypoint_To_Selected(TElementoGPS* elemento) {
  if (datos_pocket == nullptr || datos_pocket->seleccionado == nullptr) return;
  TElementoGPS* baliza = elemento;
  if (baliza == nullptr || baliza->Tipo_Obj() != TipoObj_Baliza) baliza = seleccionado;
  if (baliza == nullptr || baliza->Tipo_Obj() != TipoObj_Baliza) return;
  TElementoGPS* destino = datos_pocket->seleccionado;
  // The same object can be selected in both places; a waypoint is not added to itself.
  if (destino == baliza) return;
  TPuntoCoord posicion = static_cast<TBaliza*>(baliza)->posicion;
  // Click_Edit takes the point index wrapped as a time: index 7 goes in as 7.0 seconds, and the
  // seconds are cut back to a whole number afterwards.
  TTemps64_UTC indice(static_cast<double>(indice_punto_seleccionado));
  DString mensaje;
  bool repintar = false;
  {
    // The write lock covers just the edit. It is released before the repaint and the message box,
    // which could otherwise hold up other users of the element while the user reads.
    TThreadBlockElem bloqueo(destino, BlockElem_Escritura);
    repintar = destino->Click_Edit(posicion, indice, baliza, mensaje, 0);
  }
  // The index comes back at the inserted waypoint.
  indice_punto_seleccionado = static_cast<int32_t>(indice.segundos);
  if (repintar) Request_Repaint();
  if (!mensaje.IsEmpty()) datos_pocket->MessageBox(mensaje.c_str(), Titulo_Programa().c_str(), 0, 0);
}

// Makes the track the selection of both the data and the viewer, then selects its last point. A
// track of 5 points gives index 4, and an empty one gives -1. A null track leaves the present edit
// untouched.
void TVisor_QuorvGPSPocket::Edit_Track(TVolGPS* track) {
  if (track == nullptr || datos_pocket == nullptr) return;
  datos_pocket->seleccionado = track;
  seleccionado = track;
  estado = kEstadoEditando;
  indice_punto_seleccionado = track->Num_Points() - 1;
  Request_Repaint();
}

// Builds a one-point track where the stylus is and starts editing it. The ground position is found
// first, so a stylus off the ground leaves nothing allocated.
void TVisor_QuorvGPSPocket::New_Track_At_Stylus(TElementoGPS* elemento) {
  if (datos_pocket == nullptr) return;
  TPuntoCoord posicion;
  if (!Screen_To_Ground(punto_lapiz, posicion)) return;
  auto* punto = new TPuntVol();
  punto->posicion = posicion;
  // A waypoint of a loaded file keeps the position it was picked at, without the relief under it.
  bool const baliza_de_fichero = elemento != nullptr && elemento->Tipo_Obj() == TipoObj_Baliza &&
                                 datos_pocket->Find_Held_Waypoint(static_cast<TBaliza*>(elemento)) != nullptr;
  if (!baliza_de_fichero) {
    float const altitud = datos_pocket->Get_Altitude(posicion, kAltitudDesconocida);
    // A negative height, the -9999 for unknown relief included, is not stored; the point then
    // keeps the altitude that came with its position.
    if (altitud >= 0.0f) punto->posicion.altitud = altitud;
  }
  auto* track = new TVolGPS(&datos_pocket->tracks);
  track->New_Editing_Name();
  // The point, the name and the flag are set before the track joins the collection, so whoever
  // looks through the collection does not meet a half-built track.
  track->Add_Point(punto, -1, true);
  track->flags |= TElementoGPS::kFlagVacio;
  datos_pocket->tracks.Add_Child(track, -1);
  Refresh_View(false, track);
  // Editing starts last, because Edit_Track takes its index from the points already there: one
  // point gives index 0.
  Edit_Track(track);
}

// Maps a command number to its handler. A true return stops the number here even when the handler
// found nothing to do; a number without a case must return false to reach the common executor.
bool TVisor_QuorvGPSPocket::Run_Device_Command(int32_t id, char const* parametro) {
  switch (id) {
    case 106:
      Zoom_To_All(true, false);
      Update_Checks();
      return true;
    case 140:
      Show_Work_Position(4, kPendienteCoordenadas);
      return true;
    case 2521:
      Show_Work_Position(1, kPendienteIrA);
      return true;
    case 141:
      TDisplayPower::Global().Display_Off();
      return true;
    case 143:
      marca_143 = true;
      Update_Checks();
      return true;
    case 148:
      // The search page is opened only once a routing vector map could be loaded; otherwise the
      // command ends quietly.
      if (Carga_Mapa_Vectorial_Routing(true, true, nullptr, nullptr)) Ask_Geocode_Request("", 16, nullptr);
      return true;
    case 149:
      // With point-of-interest names present and maps loaded, the search opens straight away.
      // Otherwise a routing vector map has to load first, as for 148.
      if (POI_Name_Count() > 0 && datos_pocket != nullptr && datos_pocket->maps.Has_Maps()) {
        Ask_Geocode_Request("", 18, parametro);
      } else if (Carga_Mapa_Vectorial_Routing(true, true, nullptr, parametro)) {
        Ask_Geocode_Request("", 18, parametro);
      }
      return true;
    case 189:
      if (Carga_Mapa_Vectorial_Routing(true, true, nullptr, parametro)) Ask_Geocode_Request("Select POI", 24, parametro);
      return true;
    case 185:
      Go_Home();
      return true;
    case 192:
      Set_Stylus_Mode(dc->default_mode == 2 ? 5 : 2);
      return true;
    case 201:
    case 1011: {
      TThreadTiempoReal* lector = datos_pocket != nullptr ? datos_pocket->flota.Reader(0) : nullptr;
      // The reader ends by itself once asked; nothing here waits for it.
      if (lector != nullptr) {
        lector->Request_Stop();
      } else {
        // The moving map is changed only when there is no reader to stop.
        Set_MovingMap(-1);
      }
      Update_Checks();
      return true;
    }
    case 227:
      Show_Waypoint_List();
      return true;
    case 228:
      Show_Route_List();
      return true;
    case 2513:
      Show_Track_List();
      return true;
    case 229:
      New_Waypoint_At_Live_Position();
      return true;
    case 258:
      Choose_Broadcast_Channel();
      return true;
    case 338:
      Download_Demo_Data();
      return true;
    case 275:
      SetEstado(kEstadoEligePosicion);
      return true;
    case 1903:
      SetEstado(kEstadoNinguno);
      return true;
    case 1904:
      SetEstado(kEstadoMarcado19);
      return true;
    case 1905:
      // Switches the moving state on and off directly. Unlike SetEstado, this leaves the chosen
      // coordinate as it is.
      estado = estado == kEstadoMoviendo ? kEstadoNinguno : kEstadoMoviendo;
      return true;
    case 288:
      // The stylus position is written straight into the working geocode, and the moving map is
      // sent there only if the stylus points at ground.
      if (Screen_To_Ground(punto_lapiz, geocode_trabajo.posicion)) Moving_Map_Goto_Geocode(geocode_trabajo);
      return true;
    case 340:
      Show_Properties(datos_pocket != nullptr ? &datos_pocket->maps : nullptr, 0);
      return true;
    case 342:
      // The filter position is renewed before the list opens, so the list works with the present
      // centre of the view.
      Set_Map_Filter_Position();
      if (datos_pocket != nullptr && callback_listas != nullptr) {
        DString titulo;
        NomComanda(342, titulo);
        callback_listas(callback_listas_user, &datos_pocket->maps, kModoListaTiles, nullptr,
                        static_cast<EFlagsContextMenuElemGPS>(kContextoListaMapas), titulo.c_str());
      }
      return true;
    case 343:
    case 344:
    case 345: {
      TConfig& c = TConfig::Global();
      // 343 reverses the setting, 344 turns it on and 345 turns it off, since id == 344 is false
      // for 345. The filter position depends on this setting and so is renewed after it.
      c.Show_All_Maps = id == 343 ? !static_cast<bool>(c.Show_All_Maps) : id == 344;
      Set_Map_Filter_Position();
      Notify_Data_Modified(nullptr);
      return true;
    }
    case 234:
      Edit_Field_Alarm(parametro);
      return true;
    case 312:
      Show_Routing_POI_Layer();
      return true;
    case 313:
      if (datos_pocket != nullptr) Show_POI_Layer_Set(datos_pocket->pois.capas_personales, 313);
      return true;
    case 350:
      if (datos_pocket != nullptr) Show_POI_Layer_Set(datos_pocket->pois.capas_radares, 350);
      return true;
    case 450:
      New_Waypoint_At_Stylus();
      return true;
    case 503:
      Close_All(false);
      // The state is reset after closing, as it could still say that an element now closed is
      // being edited.
      estado = kEstadoNinguno;
      Request_Repaint();
      Request_Repaint(nullptr);
      Refresh_View(true, nullptr);
      return true;
    case 564:
      plat::ShowWindow(hWnd, kMinimizar);
      return true;
    case 601:
      Open_Files_Dialog();
      return true;
    case 805:
      if (datos_pocket != nullptr) {
        // Find_Track gives null when the selection is not a track; then nothing is recalculated,
        // but the editing state still ends.
        if (TVolGPS* t = datos_pocket->Find_Track(datos_pocket->seleccionado)) t->Recalculate(true);
      }
      estado = kEstadoNinguno;
      Request_Repaint();
      return true;
    case 1512:
      Close_Application_Page(0);
      return true;
    case 2516:
    case 2517:
    case 2518:
      // The three numbers are consecutive, so the difference is the counter: 2516 gives 0, 2517
      // gives 1 and 2518 gives 2.
      Trip_Counter_Command(id - 2516);
      return true;
    case 164:
      // Without the library's entry nothing happens.
      QuorvHAL_SetBrightness(TConfig::Global().Brightness);
      return true;
    case 167:
      QuorvHAL_SetBatteryPack(TConfig::Global().BatteryPackType);
      return true;
    case 168:
      QuorvHAL_SetBacklightTimeout(TConfig::Global().BacklightSaveBatsTimer);
      return true;
    case 190:
    case 191:
      Start_Full_Turn();
      return true;
    case 177:
      if (datos_pocket != nullptr) Show_Collection_List(&datos_pocket->balizas);
      return true;
    case 178:
      if (datos_pocket != nullptr) Show_Collection_List(&datos_pocket->rutas);
      return true;
    case 179:
      if (datos_pocket != nullptr) Show_Collection_List(&datos_pocket->tracks);
      return true;
    case 186:
      if (datos_pocket != nullptr) {
        if (TListaGeoCodes* favoritos = datos_pocket->flota.GetMyDestinations(0)) Show_Collection_List(favoritos);
      }
      return true;
    case 242:
      Second_Source_Command();
      return true;
    case 351: {
      TPuntoCoord punto;
      TStringNomFitx nombre;
      // The name comes back from the catalogue call, and it joins the recent files only when the
      // map did open.
      if (dc != nullptr && dc->PixelToCoord(punto_lapiz, punto) &&
          Open_Catalogue_Map_At(punto, -1.0f, false, nombre, 1, nullptr)) {
        TConfig::Global().Recent.Add_File(nombre.c_str());
      }
      Update_Checks();
      return true;
    }
    case 402:
      if (!static_cast<bool>(TConfig::Global().Multiples_WaypointFiles) && datos_pocket != nullptr) {
        // The result is dropped: the call is made so that the user's waypoint file exists before
        // another file is asked for.
        datos_pocket->Get_User_Waypoints();
      }
      Ask_File_Open(4, nullptr, TIdiomaDefGPS::Texto('H', 12).c_str());
      return true;
    case 554:
      // A command without a file name opens nothing.
      if (parametro != nullptr && parametro[0] != '\0') Ask_File_Open(43, parametro, nullptr);
      return true;
    case 595:
      Reset_Settings_Command();
      return true;
    case 803:
      // No route exists yet at this point; the name given by the user comes back as an answer of
      // kind kPeticionNuevaRuta. Command 809 instead creates the route at once, without asking.
      Ask_Input_Text(TIdiomaDefGPS::Texto('E', 256).c_str(), Titulo_Programa().c_str(), DString(""),
                     kPeticionNuevaRuta, 0);
      return true;
    case 809:
      if (datos_pocket != nullptr) {
        auto* ruta = new TRuta(&datos_pocket->rutas);
        // The route is in the collection before the view is refreshed and editing begins, so both
        // find it there.
        datos_pocket->rutas.Insert_Child(ruta, -1);
        Refresh_View(false, ruta);
        Edit_Route(ruta);
      }
      return true;
    case 1001:
      Download_GPS_Tracks();
      return true;
    case 1002:
      Download_GPS_Waypoints();
      return true;
    case 1003:
      Download_GPS_Routes();
      return true;
    case 1511:
    case 1515:
      Announce_Demo(false);
      return true;
    case 1513:
      Announce_Demo(true);
      return true;
    case 1514: {
      DString error;
      TConfigManager* arbol = GetConfigManager(error, 1514, nullptr);
      if (arbol != nullptr) {
        Show_Properties(arbol, 2);
        tipo_pendiente = kPeticionIdioma;
      }
      return true;
    }
    case 1505:
      Show_Help_Page();
      return true;
    case 2461:
      Routing_Speed_Test();
      return true;
    // These numbers do nothing on the device. They are listed because falling through to default
    // would hand them to the common executor.
    case 181:
    case 230:
    case 232:
    case 247:
    case 365:
    case 408:
    case 501:
    case 553:
    case 561:
    case 563:
    case 808:
    case 1013:
    case 2425:
    case 2509:
    case 2520:
      return true;
    default:
      return false;
  }
}

// Changes the state and clears the chosen coordinate. Entering a position choice saves the 3D mode
// and flattens the view; going from there to kEstadoNinguno brings the mode back. Going to another
// state instead leaves the saved mode waiting.
void TVisor_QuorvGPSPocket::SetEstado(int32_t nuevo) {
  int32_t const anterior = estado;
  estado = nuevo;
  coordenada_elegida = TPuntoCoord();
  if (nuevo == kEstadoNinguno) {
    if (anterior == kEstadoEligePosicion2 && dc != nullptr) dc->MarkChanged(1);
    // Despite its name, nivel_zoom_guardado holds a 3D mode. If the view was in mode 2, 2 was
    // saved and "2" is now passed back; a saved 0 means the view was already flat and needs no
    // change.
    if ((anterior == kEstadoEligePosicion || anterior == kEstadoEligePosicion2) && nivel_zoom_guardado > 0) {
      // The view goes back to the 3D mode it had before the position was chosen.
      DString modo;
      modo.strcatnum(nivel_zoom_guardado);
      // Cleared once it has been copied to text, so the same mode is not restored a second time.
      nivel_zoom_guardado = -1;
      Set_3D_Mode(modo.c_str());
    }
    return;
  }
  if (nuevo == kEstadoEligePosicion || nuevo == kEstadoEligePosicion2) {
    // Must be read before Set_3D_Mode("0"), which starts the way out of the mode to be remembered.
    nivel_zoom_guardado = dc != nullptr ? dc->mode : 0;
    if (dc != nullptr && dc->mode != 0) Set_3D_Mode("0");
    girando = false;
    // A whole turn still going would turn the view away from the near-north it is given here.
    if (vuelta_restante > 0.0f) velocidad_rotacion = 0.0f;
    vuelta_restante = 0.0f;
    Set_Stylus_Mode(2);
    if (dc != nullptr) {
      dc->SetRotation(kRotacionEleccion);
      dc->SetViewFactor(1.0);
    }
    Request_Repaint();
    Update_Checks();
  }
}

// Keeps the centre of the view as the position that filters the map list. A default coordinate
// takes its place when all maps are wanted or the view has no centre.
void TVisor_QuorvGPSPocket::Set_Map_Filter_Position() {
  if (datos_pocket == nullptr) return;
  TPuntoCoord centro;
  if (static_cast<bool>(TConfig::Global().Show_All_Maps) || !View_Centre_Coordinate(centro)) centro = TPuntoCoord();
  datos_pocket->posicion_filtro_mapas = centro;
}

// Opens the alarm page for the field whose number is in the parameter. The text must be a whole
// number from 0 up: "12" is field 12, while "12a", "-1" and an empty text do nothing.
void TVisor_QuorvGPSPocket::Edit_Field_Alarm(char const* parametro) {
  if (datos_pocket == nullptr || parametro == nullptr || callback_properties == nullptr) return;
  char* fin = nullptr;
  long const campo = std::strtol(parametro, &fin, 10);
  // Not a field number: nothing to edit.
  if (fin == parametro || *fin != '\0' || campo < 0) return;
  TAlarmaCampo* alarma = datos_pocket->flota.Get_Alarm(static_cast<TEnumCampo>(campo));
  if (alarma == nullptr) return;
  if (editor_alarmas == nullptr) editor_alarmas = std::make_unique<TAlarmsManager>();
  // The editor is made once and used again for later fields. The cast relies on editor_alarmas
  // holding a TAlarmsManager, so nothing of another type may be stored there.
  auto* editor = static_cast<TAlarmsManager*>(editor_alarmas.get());
  editor->Set_Alarm(alarma);
  Show_Properties(editor, 1);
  // Written after Show_Properties, so this kind stands whatever that call left in the field.
  tipo_pendiente = kPeticionAlarmas;
}

void TVisor_QuorvGPSPocket::Show_Routing_POI_Layer() {
  if (datos_pocket == nullptr) return;
  // The result is not checked, because the engine's overlay set may already hold layers without a
  // routing map.
  Carga_Mapa_Vectorial_Routing(false, false, nullptr, nullptr);
  // The engine's overlay set holds layers only when something put them there.
  TCapasPolilineas* capas = &TCapasPolilineasGlobal::Global();
  if (capas->capas.Count() == 0) {
    TMapaVectorialBase* mapa = datos_pocket->maps.Get_Routing_Vector_Map();
    capas = mapa != nullptr ? mapa->Get_Layer_Styles(0) : nullptr;
  }
  if (capas == nullptr) return;
  VectorP<TCapaPolilineas> encontradas(0, 4, false);
  capas->Collect_Layers(encontradas, true);
  // The layer is shown only when exactly one is found; with none, or with two or more, the command
  // shows nothing.
  if (encontradas.Count() != 1 || callback_listas == nullptr) return;
  DString titulo;
  NomComanda(312, titulo);
  // The answer saves the set it is given when it changed: only a set that has a file of its own.
  sujeto_pendiente = dynamic_cast<TCapasPolilineasMain*>(capas);
  tipo_pendiente = kPeticionListaPOIs;
  callback_listas(callback_listas_user, &encontradas[0], kModoListaTiles, nullptr,
                  static_cast<EFlagsContextMenuElemGPS>(kContextoListaTiles), titulo.c_str());
}

// Lists a whole layer set and names it as the target of the answer. The answer kind is the one
// Show_Routing_POI_Layer uses, so one handler has to serve both.
void TVisor_QuorvGPSPocket::Show_POI_Layer_Set(TCapasPolilineasMain* capas, int32_t comanda) {
  if (capas == nullptr || callback_listas == nullptr) return;
  DString titulo;
  NomComanda(comanda, titulo);
  sujeto_pendiente = capas;
  tipo_pendiente = kPeticionListaPOIs;
  callback_listas(callback_listas_user, capas, kModoListaTiles, nullptr,
                  static_cast<EFlagsContextMenuElemGPS>(kContextoListaTiles), titulo.c_str());
}

void TVisor_QuorvGPS_Comun::Start_Full_Turn() {
  if (dc == nullptr) return;
  // The target is where the turn began, a whole turn on; the step counts the turn down.
  rotacion_objetivo = Angle_Difference(dc->GetRotation() + kVueltaCompleta, 0.0f);
  // At 0.05 radians per 100 ms, the 6.283 radians of a whole turn take about 12.6 seconds. The
  // turn ends at the angle where it began, so its end has to be told from vuelta_restante and not
  // from the angle.
  velocidad_rotacion = kPasoVuelta;
  vuelta_restante = kVueltaCompleta;
  girando = true;
  dc->camera_animation = true;
  Start_CPU100_Mode();
}

// Opens the coordinates page on the working position, first moved to the centre of the view. If
// the view has no centre, the page shows the position used last.
void TVisor_QuorvGPSPocket::Show_Work_Position(int32_t pagina, int32_t pendiente) {
  if (callback_properties == nullptr) return;
  TPuntoCoord centro;
  if (View_Centre_Coordinate(centro)) geocode_trabajo.posicion = centro;
  // The shared manager is given the address of the position, so this must be the member and not
  // the local centro, which is gone on return.
  TCoordsManager& coordenadas = TCoordsManager::Get_Shared(&geocode_trabajo.posicion, &elemento, true, false);
  Show_Properties(&coordenadas, pagina);
  tipo_pendiente = pendiente;
}

// Returns false and leaves the pending kind alone when there is no search page, so an earlier
// question keeps its meaning.
bool TVisor_QuorvGPSPocket::Ask_Geocode_Request(char const* titulo, int32_t modo, char const* parametro) {
  if (callback_ask_geocode == nullptr) return false;
  callback_ask_geocode(callback_ask_geocode_user, titulo, modo, parametro);
  tipo_pendiente = kPendienteGeocode;
  return true;
}

void TVisor_QuorvGPSPocket::Go_Home() {
  if (datos_pocket == nullptr) return;
  TGeoCode* casa = datos_pocket->flota.GetHomeGeocode();
  if (casa == nullptr) {
    datos_pocket->MessageBox(TIdiomaDefGPS::Texto('R', 120).c_str(), Titulo_Programa().c_str(), 0, 0);
    return;
  }
  // Centres on home at the largest scale the loaded maps report; without a home the user has
  // already been told and the view stays where it was.
  if (dc != nullptr) dc->CenterOn(casa->posicion, static_cast<float>(datos_pocket->maps.Max_Map_Scale(0)));
  Request_Repaint();
}

void TVisor_QuorvGPSPocket::New_Waypoint_At_Live_Position() {
  if (datos_pocket == nullptr || !datos_pocket->flota.Is_Active()) return;
  // Without a page to show it in, no waypoint is made.
  if (callback_properties == nullptr) return;
  TBalizas& fichero = datos_pocket->Get_User_Waypoints();
  auto* baliza = new TBaliza(&fichero);
  datos_pocket->flota.Get_Current_Position(baliza->posicion);
  // A negative index means that the file did not take the waypoint, so it is still ours to delete.
  // After a successful insertion it belongs to the file and must not be deleted here.
  if (fichero.Insert_Waypoint(baliza, -1, true) < 0) {
    delete baliza;
    return;
  }
  Show_Properties(baliza, 1);
  tipo_pendiente = kPendienteBalizaNueva;
}

void TVisor_QuorvGPSPocket::New_Waypoint_At_Stylus() {
  if (datos_pocket == nullptr || callback_properties == nullptr) return;
  TPuntoCoord posicion;
  if (!Screen_To_Ground(punto_lapiz, posicion)) return;
  TBalizas& fichero = datos_pocket->Get_User_Waypoints();
  auto* baliza = new TBaliza(&fichero);
  baliza->posicion = posicion;
  // Unknown relief stores -9999 as the altitude, which New_Track_At_Stylus avoids for its point.
  baliza->posicion.altitud = datos_pocket->Get_Altitude(posicion, kAltitudDesconocida);
  TGeoCode lugar;
  float const escala = dc != nullptr ? dc->zoom_scale : 1.0f;
  // The place name is an extra: when no place is found near the position, the waypoint is still
  // made, with its description left as it was.
  if (datos_pocket->Coords_a_Geocode(posicion, escala, lugar, 0.0f)) {
    DString texto;
    if (lugar.A_StrTot(texto, false)) baliza->descripcion = texto;
  }
  fichero.Set_Automatic_Name(*baliza, "wpt");
  if (fichero.Insert_Waypoint(baliza, -1, true) < 0) {
    delete baliza;
    return;
  }
  Show_Properties(baliza, 1);
  // A kind of its own, so the answer can tell this waypoint from one made at the live position.
  tipo_pendiente = kPendienteBalizaLapiz;
}

// A running counter is stopped and keeps its distance. A stopped one asks for the distance to go
// on from, in the user's units; the counter itself is not changed until the answer comes.
void TVisor_QuorvGPSPocket::Trip_Counter_Command(int32_t k) {
  if (datos_pocket == nullptr) return;
  TDatosMovilMovingMap* movil = datos_pocket->flota.Get_Current_Mobile();
  if (movil == nullptr) return;
  float distancia = 0.0f;
  bool corriendo = false;
  if (!movil->Get_Trip_Counter(k, distancia, corriendo)) return;
  if (corriendo) {
    movil->Set_Trip_Counter(k, distancia, false);
    return;
  }
  char texto[32];
  std::snprintf(texto, sizeof texto, "%.2f", Unidades_Engine().Convierte_a_Usuario(distancia, kMagnitudDistancia));
  // The counter travels inside the answer kind: counter 2 is asked as kPendienteContador0 + 2, so
  // these three kinds must stay consecutive and unused by other questions.
  Ask_Input_Text(TIdiomaDefGPS::Texto('R', 140).c_str(), Titulo_Programa().c_str(), DString(texto),
                 kPendienteContador0 + k, 0);
}

void TVisor_QuorvGPSPocket::Show_Collection_List(TElementoGPS* coleccion) {
  if (callback_listas == nullptr) return;
  tipo_pendiente = kPeticionListaComandos;
  callback_listas(callback_listas_user, coleccion, kModoListaColeccion, nullptr,
                  static_cast<EFlagsContextMenuElemGPS>(kContextoListaColeccion), Titulo_Programa().c_str());
}

void TVisor_QuorvGPSPocket::Reset_Settings_Command() {
  if (datos_pocket == nullptr) return;
  DString error;
  // The settings tree itself is not used here; without one the user is not asked and nothing is
  // reset.
  if (GetConfigManager(error, 595, nullptr) == nullptr) return;
  if (datos_pocket->MessageBox(TIdiomaDefGPS::Texto('E', 243).c_str(), Titulo_Programa().c_str(),
                               kPreguntaSiNo, 0) != kRespuestaSi) {
    return;
  }
  TConfig::Global().Reset_To_Defaults();
  // The reset may change night vision and brightness, so both are applied again before the user is
  // told that it is done.
  Apply_Night_Vision();
  datos_pocket->MessageBox(TIdiomaDefGPS::Texto('E', 317).c_str(), Titulo_Programa().c_str(), 0, 0);
}

// Works as a switch for source 1. Both branches make the same call except for the third argument,
// true when the source is present and false when it is not.
void TVisor_QuorvGPSPocket::Second_Source_Command() {
  if (datos_pocket == nullptr) return;
  if (datos_pocket->flota.Has_Source(1)) {
    // The wait clock lasts until this branch returns, so it covers the call below and the repaint
    // request.
    TRelojTierra espera(true);
    datos_pocket->Start_Or_Stop_Source(0, false, true, true, 1);
    Request_Repaint();
    return;
  }
  datos_pocket->Start_Or_Stop_Source(0, false, false, true, 1);
  Request_Repaint();
  Update_Checks();
}
