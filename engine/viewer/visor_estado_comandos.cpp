// The state of a command as a menu item, a tool-bar button or a key shows it: a plain command, a
// switch or one option of a group; on or off; shown or hidden; usable or not. Every visible item asks
// on every refresh, so each answer is a few reads of settings, counts and flags.

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "engine/base/configuracion.h"
#include "platform/tick_count.h"
#include "engine/elements/balizas.h"
#include "engine/facade/config.h"
#include "engine/facade/control_flota.h"
#include "engine/facade/datos_quorv_gps.h"
#include "engine/gps/envio_puntos_qtp.h"
#include "engine/gps/protocol_list.h"
#include "engine/graphics/idc_quorv_gps.h"
#include "engine/maps/catalogue/indice_mapas.h"
#include "engine/maps/cjto_charts.h"
#include "engine/navigation/datos_movil_moving_map.h"
#include "engine/viewer/map_cursor.h"
#include "engine/viewer/visor_quorv_gps_comun.h"

namespace {

// The 3D-transition value below which the view counts as plane (it is leaving 3D).
constexpr float kSalidaTresD = -0.0001f;
// A rotation this far from 0 shows the map as turned, track-up or not.
constexpr float kRotacionVisible = 0.01f;

// What the user waypoint file answers, read without making one when none is loaded.
struct TEstadoFicheroUsuario {
  // True once the user file has a name or at least one waypoint. With no file loaded all three
  // fields stay false, so commands that need content are off, while those that only test for a
  // read-only or locked file stay usable.
  bool contenido = false;
  bool solo_lectura = false;
  bool bloqueado = false;
};

}  // namespace

// Callers must allow for null, and they read it in two ways: the transfer rows take it as "nothing
// ruled out", while commands 242 and 756 take it as "not usable".
TProtocolo* TVisor_QuorvGPS_Comun::Default_Protocol() { return Protocol_List().Get_Default_Protocol(); }

// Port entry 1 must exist before the protocol list is asked about it. Null means there is no
// second port, or no protocol came back for it, and command 242 is then disabled.
TProtocolo* TVisor_QuorvGPS_Comun::Second_Port_Protocol() {
  if (!TConfig::Global().Puertos.Exists(1)) return nullptr;
  return Protocol_List().Get_For_Port_Config(1);
}

// Besides a projected view and a document, there must be something to act on: an active fleet or
// at least one map. True also guarantees that dc is not null, which commands 101 and 102 rely on
// when they call dc after the && test.
bool TVisor_QuorvGPS_Comun::View_Ready_For_Commands() {
  if (dc == nullptr || dc->GetProjection() == nullptr) return false;
  if (datos == nullptr) return false;
  return datos->flota.Is_Active() || datos->maps.Has_Maps();
}

// Drops the selection once this view no longer owns the element. It runs on every state query, so
// the ownership test is limited to one per kIntervaloSeleccionMs; an elapsed time exactly equal to
// the interval still waits.
void TVisor_QuorvGPS_Comun::Check_Selection() {
  uint32_t const ahora = plat::TickCount();
  if (plat::TickElapsed(tick_comprobacion_seleccion, ahora) <= kIntervaloSeleccionMs) return;
  // Stamped before the null tests, so a query with nothing selected also starts a new interval.
  tick_comprobacion_seleccion = ahora;
  if (datos == nullptr || datos->seleccionado == nullptr) return;
  if (!Owns_Element(datos->seleccionado)) datos->seleccionado = nullptr;
}

// No selection counts as editable, so the commands that ask this are held back only by a selected
// element that carries the read-only flag.
bool TVisor_QuorvGPS_Comun::Selection_Editable() {
  if (datos == nullptr || datos->seleccionado == nullptr) return true;
  return (datos->seleccionado->flags & TElementoGPS::kFlagSoloLectura) == 0;
}

bool TVisor_QuorvGPS_Comun::File_Commands_Shown() { return !static_cast<bool>(TConfig::Global().Simple_File_Mode); }

// Reports 0 as soon as the view starts to leave 3D, although dc->mode may still hold the old mode.
// With mode 2, a velocidad_tilt of -0.5 gives 0 and one of 0.5 gives 2. Commands 112 and 269 show
// this value; the other 3D rows read dc->mode directly and change only when the mode itself does.
int32_t TVisor_QuorvGPS_Comun::Get3DMode() {
  if (velocidad_tilt < kSalidaTresD || dc == nullptr) return 0;
  return dc->mode;
}

// Sets defaults, refreshes the selection, then lets one switch row override what differs for that
// id. Treat marcado as zero or non-zero, not as 0 or 1: some rows put a mode number or a bit mask
// in it, such as 64 for command 2507. The query is not purely a read, since Check_Selection may
// clear datos->seleccionado.
void TVisor_QuorvGPS_Comun::Get_Command_State(int32_t id, int32_t& tipo, int32_t& marcado, bool& visible,
                                              bool& habilitado, char const* parametro) {
  // All four outputs are written before the switch, so a row need set only what differs and
  // nothing from the caller's previous item remains. The defaults are kind 1, unmarked, visible
  // and usable.
  tipo = 1;
  marcado = 0;
  visible = true;
  habilitado = true;
  // Each input is read only by the rows that need it: the query runs for every item of every
  // refresh, and most rows read one setting.
  auto const listo_vista = [&]() { return View_Ready_For_Commands(); };
  // Must come before any use of editable(), which reads the flags of the selected element.
  Check_Selection();
  auto const editable = [&]() { return Selection_Editable(); };
  auto const protocolo = [&]() { return Default_Protocol(); };

  TConfig& c = TConfig::Global();
  // Without a drawing context both modes read as 0, so the rows below need no null test of their
  // own; for the 3D rows that is the same as a flat view.
  int32_t const modo_3d = dc != nullptr ? dc->mode : 0;
  int32_t const modo_lapiz = dc != nullptr ? dc->default_mode : 0;
  auto const flota_viva = [&]() { return datos != nullptr && datos->flota.Is_Active(); };
  auto const movil_actual = [&]() { return datos != nullptr ? datos->flota.Get_Current_Mobile() : nullptr; };
  // True implies that movil_actual() is not null. Commands 224 and 225 depend on this when they
  // dereference it after &&.
  auto const navegando = [&]() {
    TDatosMovilMovingMap* const m = movil_actual();
    return m != nullptr && m->Navigation_Active();
  };
  // A missing document gives counts of 0, so every "greater than" test below simply disables its
  // command.
  int32_t const tracks = datos != nullptr ? datos->tracks.Count() : 0;
  int32_t const rutas = datos != nullptr ? datos->rutas.Count() : 0;
  int32_t const mapas = datos != nullptr ? datos->maps.Loaded_Maps.Count() : 0;
  int32_t const dibujados = datos != nullptr ? datos->maps.Drawn_Maps.Count() : 0;
  auto const ficheros = [&]() { return File_Commands_Shown(); };
  auto const fichero_usuario = [&]() {
    TEstadoFicheroUsuario e;
    // This test has to stay ahead of Get_User_Waypoints, so that a state query on an empty list
    // never leads to a file being made.
    if (datos == nullptr || datos->balizas.Count() == 0) return e;
    TBalizas& b = datos->Get_User_Waypoints();
    // A named file without points has content, and so does an unnamed one with a single point.
    e.contenido = !b.nom.IsEmpty() || b.Numero() > 0;
    e.solo_lectura = (b.flags & TElementoGPS::kFlagSoloLectura) != 0;
    e.bloqueado = (b.flags & TElementoGPS::kFlagBloqueado) != 0;
    return e;
  };
  // Takes the capability as a member pointer, so each transfer row names just its question. With
  // no default protocol the answer is true and the transfer commands stay visible; they are hidden
  // only when a known protocol says no.
  auto const capacidad = [&](bool (TProtocolo::*pregunta)()) {
    TProtocolo* const p = protocolo();
    return p == nullptr || (p->*pregunta)();
  };
  // An index holding type 1 maps answers yes for every class. Otherwise the loaded maps are asked
  // about the class given: 2, 3 or 4 in the rows below.
  auto const busqueda = [&](int32_t clase) {
    if (datos == nullptr) return false;
    if (datos->indice != nullptr && datos->indice->Has_Type1_Maps()) return true;
    return datos->maps.Vector_Map_Capability(clase) != 0;
  };
  auto const vehiculo = [&]() { return static_cast<int32_t>(c.Vehicle_Type); };
  auto const en_carretera = [&]() { return static_cast<int32_t>(c.OffRoadOnRoadMode); };

  switch (id) {
    // ---- View, zoom and stylus ----
    case 101:
      tipo = 0;
      // The order matters: listo_vista() proves dc is not null before it is dereferenced.
      habilitado = listo_vista() && dc->Command101Enabled();
      break;
    case 102:
      tipo = 0;
      habilitado = listo_vista() && dc->Command102Enabled();
      break;
    case 104:
      marcado = modo_lapiz == 1;
      habilitado = listo_vista();
      break;
    case 105:
      marcado = modo_lapiz == 2;
      habilitado = listo_vista();
      break;
    case 142:
      marcado = modo_lapiz == 5;
      habilitado = listo_vista();
      break;
    case 192:
      // The complement of command 105, so exactly one of the two is marked. It can be marked
      // together with 104 or 142, since modes 1 and 5 also differ from 2.
      marcado = modo_lapiz != 2;
      habilitado = listo_vista();
      break;
    case 106:
      tipo = 2;
      habilitado = listo_vista();
      break;
    case 111:
    case 116:
    case 140:
    case 550:
      tipo = 0;
      habilitado = listo_vista();
      break;
    case 119:
    case 120:
    case 121:
    case 122:
    case 124:
    case 323:
    case 327:
    case 330:
    case 331:
    case 809:
      habilitado = listo_vista();
      break;
    case 130:
      marcado = cursor_mapa != nullptr && cursor_mapa->activo;
      habilitado = listo_vista();
      break;
    case 1904:
      marcado = estado == 19;
      habilitado = listo_vista();
      break;
    case 143:
      marcado = marca_143;
      break;
    case 152:
      visible = false;
      break;

    // ---- Display options ----
    case 107:
      marcado = static_cast<bool>(c.Ver_Hints_Mapa);
      break;
    case 108:
      marcado = static_cast<bool>(c.Ver_Vista_Lupa);
      habilitado = listo_vista();
      break;
    case 109:
      marcado = static_cast<bool>(c.Ver_Mapa_Miniatura);
      habilitado = listo_vista();
      break;
    case 117:
      marcado = static_cast<bool>(c.Pintar_mapas_halftone);
      break;
    case 128:
      marcado = static_cast<int32_t>(c.WindowsMaximizeMode) == 3;
      break;
    case 129:
      marcado = c.Vision_Nocturna;
      // Hidden while the automatic setting is non-zero; marcado is still filled in.
      visible = static_cast<int32_t>(c.Vision_Nocturna__Auto) == 0;
      break;
    case 2101:
      marcado = static_cast<int32_t>(c.ParamX_Graficas) == 1;
      break;
    case 2102:
      marcado = static_cast<int32_t>(c.ParamX_Graficas) == 0;
      break;
    case 2420:
      marcado = static_cast<bool>(c.Volumen_Mute);
      break;
    case 233:
      marcado = c.Log_NMEA.load();
      break;

    // ---- 3D view ----
    case 112:
    case 269:
      // Carries the mode number itself, not just on or off.
      marcado = Get3DMode();
      break;
    case 190:
    case 191:
      tipo = 0;
      // Hidden as well as disabled in a flat view, whereas commands 1336 and 1337 stay in sight
      // and are only disabled.
      visible = modo_3d != 0;
      habilitado = modo_3d != 0;
      break;
    case 504:
    case 505:
      tipo = 0;
      habilitado = listo_vista() && modo_3d == 0;
      break;
    case 1306:
      marcado = c.Shading;
      habilitado = modo_3d == 2;
      break;
    case 1309:
      habilitado = modo_3d == 2;
      break;
    case 1315:
      tipo = 2;
      visible = modo_3d == 2;
      break;
    case 1336:
    case 1337:
      habilitado = modo_3d != 0;
      break;

    // ---- Moving map and guidance ----
    case 202:
      marcado = static_cast<bool>(c.GravarTrack_MovingMap);
      habilitado = flota_viva();
      break;
    case 206:
      marcado = static_cast<int32_t>(c.CambioMapa_MovingMap) == 1;
      break;
    case 231:
      marcado = static_cast<int32_t>(c.CambioMapa_MovingMap) == 2;
      break;
    case 211:
      marcado = c.Usar_Anillo_Variable2;
      habilitado = flota_viva();
      break;
    case 212:
      marcado = c.Usar_Anillo_Fijo2;
      habilitado = flota_viva();
      break;
    case 213:
      marcado = static_cast<bool>(c.Mostrar_Vectores_Vel_Accel);
      habilitado = flota_viva();
      break;
    case 226:
      marcado = static_cast<bool>(c.Elastic_Line);
      habilitado = flota_viva();
      break;
    case 216:
    case 217:
    case 218:
    case 219:
      // Maps four consecutive ids to setting values in reverse: 216 is marked for 3, 217 for 2,
      // 218 for 1 and 219 for 0. The ids must stay consecutive for the subtraction to hold.
      marcado = static_cast<int32_t>(c.CenterMode_MovingMap) == 219 - id;
      break;
    case 220:
      marcado = c.Mostrar_Radio_Giro2;
      break;
    case 221: {
      float const giro = dc != nullptr ? dc->GetRotation() : 0.0f;
      // Marked for a turned map even when the track-up setting is 0. The absolute value covers
      // both directions: a rotation of -0.5 marks it, while 0.005 is too small to count.
      marcado = static_cast<int32_t>(c.TrackUp_MovingMap) != 0 || std::fabs(giro) > kRotacionVisible;
      break;
    }
    case 222:
      marcado = c.Usar_Linea_Proa2;
      break;
    case 270:
      marcado = c.Autozoom_MovingMap;
      break;
    case 276:
      marcado = en_carretera();
      break;
    case 223:
      marcado = 1;
      break;
    case 224:
      tipo = 0;
      // navegando() must be tested first, as it rules out a null mobile. The command is hidden,
      // not greyed, when there is no waypoint to go back to.
      visible = navegando() && movil_actual()->Can_Go_Back_Waypoint();
      habilitado = visible;
      break;
    case 225:
      visible = navegando() && movil_actual()->Can_Skip_Waypoint();
      habilitado = visible;
      break;
    case 235:
    case 277:
    case 2514:
      tipo = 0;
      habilitado = navegando();
      break;
    case 288:
      tipo = 0;
      visible = movil_actual() != nullptr && movil_actual()->Is_Active();
      break;
    case 2512:
      // Two independent reasons to show it: change flags are set on the view while the fleet is
      // active, or the followed element is this view's transicionador, which needs no active
      // fleet.
      visible = (dc != nullptr && dc->change_flags != 0 && flota_viva()) ||
                (elemento_a_seguir != nullptr && elemento_a_seguir == &transicionador);
      break;
    case 2516:
    case 2517:
    case 2518: {
      float distancia = 0.0f;
      bool corriendo = false;
      TDatosMovilMovingMap* const movil = movil_actual();
      // Ids 2516 to 2518 give counters 0 to 2. The call must come before the test of corriendo,
      // because it fills that variable; a failed read leaves the command unmarked. The distance is
      // required by the call but not used here.
      marcado = movil != nullptr && movil->Get_Trip_Counter(id - 2516, distancia, corriendo) && corriendo;
      break;
    }
    case 2521:
      tipo = 0;
      break;
    case 2523:
      tipo = 0;
      habilitado = datos != nullptr && datos->flota.Any_Active_With_Data();
      break;
    case 2529:
      tipo = 0;
      habilitado = flota_viva();
      break;
    case 706:
    case 707:
    case 714:
    case 715: {
      // State 3 has no id in this row, so none of the four commands is marked in that state.
      int32_t const objetivo = id == 706 ? 1 : id == 707 ? 2 : id == 714 ? 4 : 5;
      marcado = Get_MovingMap_State() == objetivo;
      habilitado = tracks > 0;
      break;
    }
    case 708:
      tipo = 0;
      habilitado = tracks > 0 || navegando();
      break;

    // ---- GPS sources and live tracking ----
    case 201:
    case 237:
      marcado = datos != nullptr && datos->flota.Has_Source(0);
      {
        TProtocolo* const p = protocolo();
        // A missing default protocol leaves commands 201 and 237 usable; only a protocol without
        // real time disables them.
        habilitado = p == nullptr || p->Has_Real_Time();
      }
      break;
    case 242: {
      marcado = datos != nullptr && datos->flota.Has_Source(1);
      TProtocolo* const segundo = Second_Port_Protocol();
      // Stricter than the first source: both protocols must exist, and the second must offer real
      // time.
      habilitado = protocolo() != nullptr && segundo != nullptr && segundo->Has_Real_Time();
      break;
    }
    case 251:
    case 252:
    case 258:
      marcado = TThreadEnvioPuntosQTP::Instance() != nullptr;
      break;
    case 253:
      // The reverse of the mark on 251, 252 and 258: usable only while no sending thread exists.
      habilitado = TThreadEnvioPuntosQTP::Instance() == nullptr;
      break;
    case 260:
      marcado = c.GPRS_Sending_Enabled.load();
      break;

    // ---- GPS device transfers ----
    case 1001:
      tipo = 0;
      visible = capacidad(&TProtocolo::Can_Download_Tracks);
      break;
    case 1002:
      tipo = 0;
      visible = capacidad(&TProtocolo::Can_Download_Waypoints);
      break;
    case 1003:
      tipo = 0;
      visible = capacidad(&TProtocolo::Can_Download_Routes);
      break;
    case 1005:
      tipo = 0;
      visible = capacidad(&TProtocolo::Can_Upload_Waypoints);
      break;
    case 1006:
      tipo = 0;
      visible = capacidad(&TProtocolo::Can_Upload_Routes);
      break;
    case 1010:
      tipo = 0;
      visible = capacidad(&TProtocolo::Can_Identify);
      break;
    case 1011:
      tipo = 0;
      visible = capacidad(&TProtocolo::Can_Turn_Off);
      break;
    case 1012:
      tipo = 0;
      visible = capacidad(&TProtocolo::Can_Read_Time);
      break;
    case 1014:
      tipo = 0;
      visible = capacidad(&TProtocolo::Can_Upload_Tracks);
      break;
    case 1015:
      tipo = 0;
      visible = capacidad(&TProtocolo::Can_Delete_Tracks);
      break;
    case 1016:
      tipo = 0;
      visible = capacidad(&TProtocolo::Can_Delete_Waypoints);
      break;
    case 1017:
      tipo = 0;
      visible = capacidad(&TProtocolo::Can_Delete_Routes);
      break;
    case 1018:
      visible = capacidad(&TProtocolo::Capability_36);
      break;
    case 1020:
      visible = capacidad(&TProtocolo::Capability_41);
      break;
    case 756: {
      TProtocolo* const p = protocolo();
      // Unlike command 1014, which asks the same question through capacidad, this one is disabled
      // when there is no default protocol.
      habilitado = p != nullptr && p->Can_Upload_Tracks();
      break;
    }

    // ---- Maps ----
    case 302:
    case 304:
    case 354:
      tipo = 0;
      habilitado = mapas > 0;
      break;
    case 355:
      tipo = 0;
      // Needs two loaded maps, where the row above is content with one. The rows that follow count
      // drawn or visible maps instead, so loading a second map does not by itself enable them.
      habilitado = mapas > 1;
      break;
    case 333:
    case 335:
    case 357:
    case 358:
      tipo = 0;
      habilitado = dibujados > 1;
      break;
    case 356:
      tipo = 0;
      habilitado = datos != nullptr && datos->maps.Count_Visible_Maps() >= 2;
      break;
    case 307:
    case 317:
      habilitado = datos != nullptr && !datos->maps.Is_Empty();
      break;
    case 359:
    case 365:
    case 389:
      habilitado = datos != nullptr && !datos->maps.Is_Empty() && editable();
      break;
    case 322:
    case 362:
    case 364:
      tipo = 0;
      // Hidden in state 15 whatever maps are loaded; in other states it stays visible and is
      // greyed without vector maps.
      visible = estado != 15;
      habilitado = datos != nullptr && datos->maps.Has_Vector_Maps();
      break;
    case 308:
      marcado = static_cast<bool>(c.DrawMapsShadingRelief);
      break;
    case 329:
      marcado = static_cast<bool>(c.Pintar_RecuadrosMapas);
      break;
    case 339:
      // Shown only while the setting that command 329 marks is on.
      visible = static_cast<bool>(c.Pintar_RecuadrosMapas);
      break;
    case 343:
      marcado = static_cast<bool>(c.Show_All_Maps);
      break;
    case 316:
      visible = false;
      habilitado = false;
      break;
    case 652:
      marcado = static_cast<bool>(c.Pintar_Grid_Todo__DEM);
      break;
    case 658:
    case 659:
    case 661:
      habilitado = editable();
      break;

    // ---- Search ----
    case 148:
    case 272:
      tipo = 0;
      habilitado = busqueda(3);
      break;
    case 189:
    case 2528:
      tipo = 0;
      habilitado = busqueda(4);
      break;
    case 149:
    case 2508:
      tipo = 0;
      // Without a searchable map, the POI names are enough, provided that at least one map is
      // loaded.
      habilitado = busqueda(2) || (datos != nullptr && POI_Name_Count() > 0 && mapas > 0);
      break;

    // ---- Waypoints ----
    case 402:
      visible = ficheros();
      break;
    case 403:
    case 404:
      tipo = 0;
      visible = ficheros();
      habilitado = fichero_usuario().contenido;
      break;
    case 406:
    case 407:
    case 410: {
      tipo = 0;
      visible = ficheros();
      TEstadoFicheroUsuario const e = fichero_usuario();
      // These commands are stopped by the locked flag, while command 412 is stopped by the
      // read-only flag. The two flags are separate, so a file can block one group and not the
      // other.
      habilitado = e.contenido && !e.bloqueado;
      break;
    }
    case 412: {
      visible = ficheros();
      TEstadoFicheroUsuario const e = fichero_usuario();
      habilitado = e.contenido && !e.solo_lectura;
      break;
    }
    case 408:
    case 416:
    case 450:
    case 452:
    case 457:
      tipo = 0;
      // Usable with no file loaded, because the flags are then false.
      habilitado = !fichero_usuario().solo_lectura;
      break;
    case 417:
      habilitado = !fichero_usuario().bloqueado;
      break;
    case 413:
      visible = static_cast<bool>(c.Multiples_WaypointFiles) && ficheros();
      break;
    case 414:
      tipo = 0;
      visible = static_cast<bool>(c.Multiples_WaypointFiles) && ficheros();
      // Looks at the first file only: if that one is empty the command is disabled, even when
      // later files hold waypoints.
      habilitado = datos != nullptr && datos->balizas.Count() > 0 && First_Waypoint_File_Count() > 0;
      break;

    // ---- Files and recent files ----
    case 502:
    case 503:
      tipo = 0;
      visible = ficheros();
      habilitado = datos != nullptr && !datos->Nothing_Loaded();
      break;
    case 510:
    case 511:
    case 512:
    case 513:
    case 514:
    case 515:
    case 516:
    case 517:
    case 518:
    case 519:
      // Ids 510 to 519 are recent-file positions 0 to 9.
      visible = c.Recent.ItemVisible(id - 510);
      break;
    case 599:
    case 750:
    case 752:
    case 753:
    case 786:
      tipo = 0;
      visible = ficheros();
      break;
    case 701:
    case 720:
      visible = ficheros();
      break;

    // ---- Tracks ----
    case 709:
      visible = ficheros();
      habilitado = tracks > 0;
      break;
    case 710:
      marcado = static_cast<bool>(c.Ignore_Error_Points2);
      habilitado = tracks > 0;
      break;
    case 711: {
      tipo = 2;
      // The value -1 means no field is chosen. With a parameter, the item is marked when its
      // number is the current field: "3" matches 3. Without one, it is marked for any field other
      // than -1. Text that is not a number converts to 0 and so matches field 0.
      int32_t const campo = c.Colorear;
      if (parametro != nullptr && parametro[0] != '\0') {
        marcado = campo == std::atoi(parametro);
      } else {
        marcado = campo != -1;
      }
      habilitado = tracks > 0;
      break;
    }
    case 716:
      tipo = 0;
      // Visible without a document too, though the track count of 0 then disables it.
      visible = datos == nullptr || !datos->flota.Is_Active_Without_Selection();
      habilitado = tracks > 0;
      break;
    case 717:
      tipo = 0;
      habilitado = tracks > 0;
      break;
    case 805:
      tipo = 0;
      visible = estado == kEstadoEditando;
      break;
    case 806:
      habilitado = rutas > 0;
      break;
    case 807:
      tipo = 0;
      habilitado = en_carretera() >= 1;
      break;

    // ---- Routing options and profiles ----
    case 2501:
      // Commands 2501 and 2502 exclude each other by comparing one setting with 0 and 1; any other
      // value marks neither.
      marcado = static_cast<int32_t>(c.Algorithm_Shortest_Route) == 0;
      break;
    case 2502:
    case 2536:
      marcado = static_cast<int32_t>(c.Algorithm_Shortest_Route) == 1;
      break;
    case 2503:
      // This and the next three rows test separate bits of one setting, so several can be marked
      // at once. A value of 17 is 16 + 1: it marks 2503 and 2505 and leaves 2504 and 2507
      // unmarked.
      marcado = static_cast<int32_t>(c.Params_Shortest_Route) & 1;
      break;
    case 2504:
      marcado = static_cast<int32_t>(c.Params_Shortest_Route) & 2;
      break;
    case 2505:
      marcado = static_cast<int32_t>(c.Params_Shortest_Route) & 16;
      break;
    case 2507:
      marcado = static_cast<int32_t>(c.Params_Shortest_Route) & 64;
      break;
    case 2506:
      marcado = vehiculo() == 0;
      break;
    case 2510:
      marcado = vehiculo() == 1;
      break;
    case 2511:
      marcado = vehiculo() == 2;
      break;
    case 2530:
    case 2531:
    case 2532:
    case 2533:
    case 2534:
    case 2535: {
      // Six ids cover three vehicle types in two road modes: 2530 to 2532 are mode 1 and 2533 to
      // 2535 are mode 0, each group in the table's order 1, 2, 0. For 2534, k is 4 % 3 = 1, so it
      // is marked for vehicle 2 in mode 0. Both settings must match, so at most one of the six is
      // marked.
      static constexpr int32_t kVehiculo[] = {1, 2, 0};
      int32_t const k = (id - 2530) % 3;
      int32_t const modo = id < 2533 ? 1 : 0;
      marcado = vehiculo() == kVehiculo[k] && en_carretera() == modo;
      break;
    }
    case 2538:
      marcado = static_cast<bool>(c.Use_TMC_for_Routing);
      break;
    case 2539:
      marcado = static_cast<bool>(c.Show_TMC_Events);
      break;
    case 2540:
      marcado = static_cast<bool>(c.AutoSearch_TMC);
      break;
    case 2541:
      marcado = !static_cast<bool>(c.AutoSearch_TMC);
      break;
    case 2542:
      marcado = static_cast<bool>(c.Outdoor_Routing);
      break;

    // ---- A setting named by the parameter ----
    case 566:
      marcado = Named_Setting_Value(parametro);
      break;

    // ---- Kind only ----
    case 247:
    case 366:
    case 369:
    case 603:
    case 605:
    case 763:
    case 1009:
    case 2301:
    case 2302:
    case 2303:
    case 2304:
    case 2351:
    case 2357:
      // These keep the defaults, so they report kind 1 and are always visible and usable.
      break;
    case 325:
    case 561:
    case 758:
    case 761:
      tipo = 0;
      break;
    default:
      // An id without a row of its own is reported as kind 0, unmarked, visible and usable.
      tipo = 0;
      break;
  }
}

// Reads the setting named as "section|key" and returns it as a number. For "Mapa|Zoom" the bar is
// at offset 4, so the section is "Mapa" and the key "Zoom". Every failure returns 0, which the
// caller cannot tell from a stored 0; command 566 is unmarked in both cases.
int32_t TVisor_QuorvGPS_Comun::Named_Setting_Value(char const* parametro) {
  if (parametro == nullptr) return 0;
  char const* barra = std::strchr(parametro, '|');
  // Rejects a name with no bar, an empty section as in "|Zoom" and an empty key as in "Mapa|". The
  // split is at the first bar, so any later bar belongs to the key.
  if (barra == nullptr || barra == parametro || barra[1] == '\0') return 0;
  DString const seccion = DString(parametro).Mid(0, static_cast<int>(barra - parametro));
  DString valor;
  if (!TConfig::Global().GetValorStr(seccion.c_str(), barra + 1, valor)) return 0;
  // Reads leading digits only: "12abc" gives 12, and a word such as "true" gives 0.
  return std::atoi(valor.c_str());
}

int32_t TVisor_QuorvGPS_Comun::POI_Name_Count() {
  if (datos == nullptr) return 0;
  return datos->pois.Count();
}

// Returns the number of waypoints in the first file present in the list, not a total. If the first
// file holds 0 and the second 40, the result is 0.
int32_t TVisor_QuorvGPS_Comun::First_Waypoint_File_Count() {
  if (datos == nullptr || datos->balizas.Count() == 0) return 0;
  // Indices start at Base(), which need not be 0, and Exists skips an index with no entry before
  // it is dereferenced.
  for (int32_t i = datos->balizas.hijos.Base(); i < datos->balizas.hijos.Base() + datos->balizas.Count(); ++i) {
    if (datos->balizas.hijos.Exists(i)) return static_cast<TBalizas&>(datos->balizas.hijos[i]).Numero();
  }
  return 0;
}
