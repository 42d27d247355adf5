// The executor's handlers and the small services other parts of the viewer call: the routing profile
// rows, device transfers with the live link down, recording, marking the position, the home place,
// the on-road switch, waypoint files, named settings, the desktop opener and the mobile's anchor.

#include <strings.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "engine/base/idioma_def_gps.h"
#include "engine/base/registra.h"
#include "engine/elements/baliza.h"
#include "engine/elements/balizas.h"
#include "engine/elements/thread_block_elem.h"
#include "engine/facade/config.h"
#include "engine/facade/datos_quorv_gps.h"
#include "engine/facade/open_file_name_quorv.h"
#include "engine/facade/vec_balizas.h"
#include "engine/maps/cjto_charts.h"
#include "engine/maps/layers/capa_polilineas.h"
#include "engine/maps/mapa.h"
#include "engine/vectormaps/mapa_vectorial.h"
#include "engine/base/monitor_proc.h"
#include "engine/gps/thread_comm.h"
#include "engine/graphics/idc_quorv_gps.h"
#include "engine/navigation/datos_movil_moving_map.h"
#include "engine/navigation/thread_detallado.h"
#include "engine/tracks/ruta.h"
#include "engine/tracks/ruta_on_road.h"
#include "engine/tracks/track_ruta_base.h"
#include "engine/viewer/visor_quorv_gps_comun.h"
#include "platform/desktop_opener.h"
#include "platform/file_system.h"

namespace {

// Line of the 'R' texts that opens the confirmation shown by SetHomePosition; the short form of
// the place goes under it.
constexpr int kLineaCasaGuardada = 106;
// The blend level a map takes with the top-map mark.
constexpr uint8_t kNivelMapaSuperior = 128;
// Both bits, 40 together, are set for vehicle type 0 and cleared for the others. They do not
// overlap the bits 1, 2 and 16 that the profile rows toggle, so those choices survive a change of
// vehicle.
constexpr int32_t kBitsPerfilAPie = 8 | 32;

// Engine-wide: marking the position is never entered again while it runs.
std::atomic<bool> g_marcando{false};

// Handlers that write a setting the mobiles use call this afterwards; a change made after the call
// needs another one.
void Publica_Ajustes_Moviles() { TDatosMovilMovingMap::Refresh_Settings(TConfig::Global()); }

}  // namespace

// Reads a whole decimal number with optional spaces around it: " 12 " gives 12, while "12a", ""
// and a null pointer give false. The output is written only on success, so a caller's initial
// value survives a refusal.
bool TVisor_QuorvGPS_Comun::Parametro_Entero(char const* parametro, int32_t& valor) {
  if (parametro == nullptr) return false;
  while (*parametro == ' ') ++parametro;
  if (*parametro == '\0') return false;
  char* fin = nullptr;
  long const v = std::strtol(parametro, &fin, 10);
  if (fin == parametro) return false;
  while (*fin == ' ') ++fin;
  // The range is tested on the long, before the cast: where long has 64 bits, 3000000000 is
  // refused instead of wrapping to a negative number.
  if (*fin != '\0' || v < INT32_MIN || v > INT32_MAX) return false;
  valor = static_cast<int32_t>(v);
  return true;
}

// ---- Routing profile ----

void TVisor_QuorvGPS_Comun::Set_Routing_Profile_Option(int32_t id) {
  // The mode and vehicle in force before the change are kept so that the end of the method can
  // tell a real change from a row chosen twice.
  TConfig& c = TConfig::Global();
  int32_t const modo_antes = c.OffRoadOnRoadMode;
  int32_t const vehiculo_antes = c.Vehicle_Type;
  auto vehiculo_y_modo = [&](int32_t vehiculo, int32_t modo) {
    // The vehicle type is kept per mode: the mode first, then that mode's vehicle.
    c.OffRoadOnRoadMode = modo;
    c.Vehicle_Type = vehiculo;
  };
  switch (id) {
    case 2501:
      c.Algorithm_Shortest_Route = 0;
      break;
    case 2502:
      c.Algorithm_Shortest_Route = 1;
      break;
    case 2536:
      // Any nonzero value counts as on, so a stored 5 would go to 0 and the next press to 1.
      c.Algorithm_Shortest_Route = static_cast<int32_t>(c.Algorithm_Shortest_Route) != 0 ? 0 : 1;
      break;
    case 2503:
      // The three XOR rows each flip their own bit and leave the rest alone: from 18, row 2504
      // gives 16, and pressing it again gives 18 back.
      c.Params_Shortest_Route = static_cast<int32_t>(c.Params_Shortest_Route) ^ 1;
      break;
    case 2504:
      c.Params_Shortest_Route = static_cast<int32_t>(c.Params_Shortest_Route) ^ 2;
      break;
    case 2505:
      c.Params_Shortest_Route = static_cast<int32_t>(c.Params_Shortest_Route) ^ 16;
      break;
    case 2506:
      c.Vehicle_Type = 0;
      break;
    case 2510:
      c.Vehicle_Type = 1;
      break;
    case 2511:
      c.Vehicle_Type = 2;
      break;
    case 2507:
      c.Vehicle_Type = 3;
      break;
    case 2530:
      // The arguments are vehicle first, mode second. Rows 2530 to 2532 select mode 1 and rows
      // 2533 to 2535 mode 0, each with its own vehicle.
      vehiculo_y_modo(1, 1);
      break;
    case 2531:
      vehiculo_y_modo(2, 1);
      break;
    case 2532:
      vehiculo_y_modo(0, 1);
      break;
    case 2533:
      vehiculo_y_modo(1, 0);
      break;
    case 2534:
      vehiculo_y_modo(2, 0);
      break;
    case 2535:
      vehiculo_y_modo(0, 0);
      break;
    default:
      // An unknown id leaves before anything is published, so it causes neither a restart nor a
      // new route calculation.
      return;
  }
  // Published ahead of the possible restart, so the mobiles hold the new mode and vehicle by then.
  // The call further down is needed as well, because the parameter bits are adjusted after this
  // one.
  Publica_Ajustes_Moviles();
  int32_t const vehiculo = c.Vehicle_Type;
  // Choosing the row already in force does not restart navigation, but it still ends in a route
  // recalculation below.
  if (static_cast<int32_t>(c.OffRoadOnRoadMode) != modo_antes || vehiculo != vehiculo_antes) Restart_Navigation();
  int32_t const bits = c.Params_Shortest_Route;
  // With parameters 17, vehicle 0 gives 57 and any other vehicle brings it back to 17. This runs
  // for each accepted row, so the two bits cannot drift away from the vehicle.
  c.Params_Shortest_Route = vehiculo == 0 ? (bits | kBitsPerfilAPie) : (bits & ~kBitsPerfilAPie);
  Publica_Ajustes_Moviles();
  Update_Checks();
  recalculo_ruta = true;
}

// ---- Device transfers ----

void TVisor_QuorvGPS_Comun::Toggle_Top_Map() {
  if (cjto_charts == nullptr) return;
  // Held until the method returns, so whoever paints under the same lock sees the marks either
  // before or after the whole change, not with all of them cleared halfway.
  TCriticalSectionLock pintado(cjto_charts->Paint_Lock(), true);
  TMapa* primero = cjto_charts->Get_First_Drawn_Map();
  if (primero == nullptr) return;
  // Decided before the loop, which clears this map's mark too; read afterwards it would be zero
  // each time and the mark could never be switched off.
  bool const marcar = primero->Top_Map_Mark == 0;
  // The reliefs shown as maps are drawn maps too.
  for (VectorP<TMapa>* mapas : {&cjto_charts->Loaded_Maps, &cjto_charts->Drawn_Maps}) {
    // These vectors start at Base() and may have gaps, hence the Exists test ahead of each access.
    for (int32_t i = mapas->Base(); i < mapas->Base() + mapas->Count(); ++i) {
      if (mapas->Exists(i)) (*mapas)[i].Top_Map_Mark = 0;
    }
  }
  // When the first drawn map already had the mark, clearing was the whole job.
  if (!marcar) return;
  primero->Top_Map_Mark = 1;
  primero->Top_Map_Level = kNivelMapaSuperior;
}

// Returns true only if this call took the link down. Callers keep the answer and restart the live
// map only then, so a link the user had stopped stays stopped after a transfer.
bool TVisor_QuorvGPS_Comun::Stop_Live_Sources() {
  if (datos == nullptr || !datos->flota.Is_Active()) return false;
  datos->flota.Stop_Mobiles(0, false);
  Update_Checks();
  return true;
}

void TVisor_QuorvGPS_Comun::Run_GPS_Transfer(int32_t id) {
  if (datos == nullptr) return;
  // The transfer owns the serial port while the live link is down; the link comes back on every
  // path, a failed or throwing transfer included, so the receiver is never left stopped.
  bool const vivo = Stop_Live_Sources();
  try {
    switch (id) {
      case 1005:
        datos->Upload_User_Waypoints();
        break;
      case 1006:
        datos->Upload_All_Routes();
        break;
      case 1010:
        datos->Identify_GPS();
        break;
      case 1012:
        datos->Comm_GPS().Set_Clock_From_GPS();
        break;
      case 1014:
        datos->Upload_All_Tracks();
        break;
      default:
        break;
    }
  } catch (...) {
    if (vivo) Restart_MovingMap();
    throw;
  }
  if (vivo) Restart_MovingMap();
}

void TVisor_QuorvGPS_Comun::Toggle_NMEA_Log() {
  TConfig& c = TConfig::Global();
  bool const ahora = !c.Log_NMEA.load();
  c.Log_NMEA.store(ahora);
  RegistraComun(ahora ? "Log NMEA on" : "Log NMEA off", true);
}

// ---- Recording ----

void TVisor_QuorvGPS_Comun::Toggle_Track_Recording(char const* parametro) {
  TConfig& c = TConfig::Global();
  int32_t n = 0;
  // A number of zero or more sets the state: "0" is off, "1" or "7" is on. Anything else,
  // including null, an empty text and "-1", flips the current state.
  if (Parametro_Entero(parametro, n) && n >= 0) {
    c.GravarTrack_MovingMap = n != 0;
  } else {
    c.GravarTrack_MovingMap = !static_cast<bool>(c.GravarTrack_MovingMap);
  }
  Publica_Ajustes_Moviles();
  TDatosMovilMovingMap* movil = datos != nullptr ? datos->flota.Get_Current_Mobile() : nullptr;
  // A new segment begins on switching off as well as on.
  if (movil != nullptr) movil->Start_Track_Segment();
  if (c.GravarTrack_MovingMap) Repaint_Command();
  Update_Checks();
}

void TVisor_QuorvGPS_Comun::Stop_Track_Recording() {
  // The switch goes off and is published before the track is closed, so the mobiles have been told
  // to stop recording by the time their track goes away.
  TConfig::Global().GravarTrack_MovingMap = false;
  Publica_Ajustes_Moviles();
  TDatosMovilMovingMap* movil = datos != nullptr ? datos->flota.Get_Current_Mobile() : nullptr;
  if (movil == nullptr) return;
  TVolGPS* track = nullptr;
  {
    // The read lock covers only the copy of the pointer and is released before Close_Element,
    // which therefore runs without this method holding the mobile.
    TThreadBlockElem bloqueo(movil, BlockElem_Lectura);
    track = movil->track;
  }
  if (track == nullptr) return;
  Close_Element(track);
  TThreadBlockElem bloqueo(movil, BlockElem_Escritura);
  // Compared again under the write lock, because the pointer may have changed between the two
  // locks: if the mobile has a newer track by now, that one stays. Only the address is compared;
  // the closed track is not read.
  if (movil->track == track) movil->track = nullptr;
}

void TVisor_QuorvGPS_Comun::Mark_Position(bool automatico) {
  // exchange returns the previous value, so a second caller, from any viewer, leaves at once and
  // its mark is dropped, not queued.
  if (g_marcando.exchange(true)) return;
  // Clears the flag on each way out, exceptions included. It is declared after the test above so
  // that a refused caller does not clear the flag of the one still running.
  struct TLibera {
    ~TLibera() { g_marcando.store(false); }
  } libera;
  if (datos == nullptr || !datos->flota.Is_Active()) return;
  TPuntoCoord posicion;
  datos->flota.Get_Current_Fix_Position(posicion);
  // Without a believable fix no waypoint is created and nothing is saved.
  if (!posicion.Is_Plausible()) return;
  TBalizas& fichero = datos->Get_User_Waypoints();
  if (fichero.New_Waypoint_At(dc, posicion, nullptr) == nullptr) return;
  Repaint_Command();
  // Both ways let the file be saved without a question. Only a mark made by hand also makes the
  // file visible and clears kFlagVacio. The flags have to be in place before the save below.
  if (automatico) {
    fichero.flags |= TElementoGPS::kFlagGuardarSinPreguntar;
  } else {
    fichero.flags &= ~TElementoGPS::kFlagVacio;
    fichero.flags |= TElementoGPS::kFlagGuardarSinPreguntar | TElementoGPS::kFlagVisible;
  }
  Save_Element_Of_Viewer(&fichero, false);
}

// ---- Navigation ----

void TVisor_QuorvGPS_Comun::Skip_Route_Waypoint(int32_t delta) {
  TDatosMovilMovingMap* movil = datos != nullptr ? datos->flota.Get_Current_Mobile() : nullptr;
  if (movil == nullptr) return;
  // Going back and going forward have separate conditions; a delta of 0 counts as forward.
  bool const puede = delta < 0 ? movil->Can_Go_Back_Waypoint() : movil->Can_Skip_Waypoint();
  if (!puede) return;
  // Only the sign of delta matters: -3 goes back one waypoint, not three.
  movil->Skip_Waypoint(delta < 0 ? -1 : 1);
  TTrackRutaBase* linea = nullptr;
  TRuta* seguida = nullptr;
  int32_t indice = 0;
  {
    // Line and index are read together under the lock so they belong to the same moment, and the
    // lock is released before routing is stopped.
    TThreadBlockElem bloqueo(movil, BlockElem_Lectura);
    if (movil->ruta_multiple != nullptr) {
      // A stretch of a user's route: the stretch from the new waypoint is computed again.
      linea = movil->ruta_multiple;
      indice = movil->indice_multiple;
    } else if (movil->ruta != nullptr) {
      linea = movil->ruta;
      seguida = movil->ruta;
      // The position is a fractional index along the route, and the result is the next waypoint:
      // 2.4 gives 3, and exactly 3.0 gives 4. A negative position starts from waypoint 0.
      indice = movil->posicion_ruta >= 0.0f ? static_cast<int32_t>(std::floor(movil->posicion_ruta)) + 1 : 0;
    }
  }
  if (linea == nullptr) return;
  // A followed route of the user's stays loaded while the navigation on it stops.
  Stop_Routing(seguida);
  recalculo_ruta = true;
  Follow_Route_From(linea, indice, true);
}

void TVisor_QuorvGPS_Comun::Set_Home_Here() {
  TDatosMovilMovingMap* movil = datos != nullptr ? datos->flota.Get_Current_Mobile() : nullptr;
  if (movil == nullptr) return;
  TGeoCode casa;
  datos->flota.Get_Destination_Geocode(casa);
  TPuntoCoord posicion;
  movil->Current_Position(posicion, 0, true, false);
  if (!posicion.Is_Plausible()) return;
  casa.posicion = posicion;
  SetHomePosition(casa, true);
}

void TVisor_QuorvGPS_Comun::Set_Home_To_Destination() {
  if (datos == nullptr || datos->flota.Get_Current_Mobile() == nullptr) return;
  TGeoCode casa;
  // With no destination the home place stays as it was.
  if (!datos->flota.Get_Destination_Geocode(casa)) return;
  SetHomePosition(casa, true);
}

// The caller's geocode is modified, since its coordinates are recalculated in place. False means
// that nothing was stored, and no message is shown in that case even when avisa is set.
bool TVisor_QuorvGPS_Comun::SetHomePosition(TGeoCode& geocode, bool avisa) {
  if (datos == nullptr) return false;
  // Done ahead of the check, so the position judged is the one that gets stored.
  ReCalcula_Coord_Geocode(geocode);
  if (!geocode.posicion.Is_Plausible()) return false;
  datos->flota.Set_Home(geocode);
  if (avisa) {
    DString texto = TIdiomaDefGPS::Texto('R', kLineaCasaGuardada);
    DString corto;
    geocode.A_StrCurt(corto);
    texto << "\r\n" << corto;
    datos->MessageBox(texto.c_str(), TIdiomaDefGPS::Texto('E', 1).c_str(), 0, 0);
  }
  return true;
}

void TVisor_QuorvGPS_Comun::Toggle_OnRoad_Mode() {
  TConfig& c = TConfig::Global();
  // Nothing here writes Preferred_3Dmode, yet it can read differently once the mode has changed.
  // The view is switched only if the two readings differ.
  int32_t const vista_antes = c.Preferred_3Dmode;
  // Any value other than 1 goes to 1, so the switch settles on 0 or 1 whatever was stored.
  c.OffRoadOnRoadMode = static_cast<int32_t>(c.OffRoadOnRoadMode) == 1 ? 0 : 1;
  Publica_Ajustes_Moviles();
  int32_t const vista = c.Preferred_3Dmode;
  if (vista != vista_antes) {
    DString numero;
    numero.strcatnum(vista);
    Set_3D_Mode(numero.c_str());
  }
  Update_Checks();
  Restart_Navigation();
}

// ---- Waypoint files and settings ----

TBalizas* TVisor_QuorvGPS_Comun::New_Waypoint_File(char const* nombre) {
  if (datos == nullptr) return nullptr;
  auto* fichero = new TBalizas(&datos->balizas);
  if (nombre != nullptr && *nombre != '\0') {
    DString ruta = TConfig::Global().Get_Data_Folder();
    // The name is taken relative to the data folder and its extension is forced: "casa" and
    // "casa.txt" both lead to "casa.wpt".
    ruta << "\\" << nombre;
    TStringNomFitx nom(ruta);
    nom.Cambia_Ext("wpt");
    fichero->nom = nom;
    fichero->flags &= ~TElementoGPS::kFlagVacio;
  }
  fichero->TeModifique();
  if (!datos->Add_Waypoint_File(fichero)) {
    // A refused file still belongs to this method. After a successful add, the caller gets a
    // pointer to a file held by datos and must not delete it.
    delete fichero;
    return nullptr;
  }
  Refresh_View(false, fichero);
  return fichero;
}

// Looks for the file by the element itself, then for a file that contains it as a waypoint, and
// falls back to the user's waypoints. The result is null only without data; a null element gives
// the user's file.
TBalizas* TVisor_QuorvGPS_Comun::Waypoint_File_Of(TElementoGPS* elemento) {
  if (datos == nullptr) return nullptr;
  TBalizas* fichero = elemento != nullptr ? datos->Find_Waypoint_File(elemento) : nullptr;
  auto* baliza = dynamic_cast<TBaliza*>(elemento);
  // The condition also ends the loop at the first file found, and skips it entirely when the
  // direct lookup succeeded or the element is not a waypoint.
  for (int32_t i = datos->balizas.hijos.Base();
       fichero == nullptr && baliza != nullptr && i < datos->balizas.hijos.Base() + datos->balizas.Count(); ++i) {
    auto* f = datos->balizas.hijos.Exists(i) ? dynamic_cast<TBalizas*>(&datos->balizas.hijos[i]) : nullptr;
    if (f != nullptr && f->Find_Waypoint(baliza) >= 0) fichero = f;
  }
  return fichero != nullptr ? fichero : &datos->Get_User_Waypoints();
}

void TVisor_QuorvGPS_Comun::Close_Waypoint_File_Of(TElementoGPS* elemento) {
  if (datos == nullptr) return;
  // With several files allowed and three loaded, only the element's file closes. With a single
  // file, or with the setting off, the whole kind is closed.
  if (TConfig::Global().Multiples_WaypointFiles && datos->balizas.Count() != 1) {
    Close_Element(Waypoint_File_Of(elemento));
    return;
  }
  Close_All_Of_Kind(kCerrarBalizas);
}

void TVisor_QuorvGPS_Comun::Toggle_Setting(char const* parametro) {
  if (parametro == nullptr) return;
  char const* barra = std::strchr(parametro, '|');
  // The parameter is "section|key", split at the first bar. "|key" and "section|" are refused.
  if (barra == nullptr || barra == parametro || barra[1] == '\0') return;
  DString seccion;
  seccion = DString(parametro).Mid(0, static_cast<int>(barra - parametro));
  TConfig& c = TConfig::Global();
  DString valor;
  // Only a key the settings hold is flipped; nothing is ever created.
  if (!c.GetValorStr(seccion.c_str(), barra + 1, valor)) return;
  int32_t n = 0;
  // Zero, an empty value and "false" count as off and become "1". Anything else becomes "0", so a
  // stored 5 goes to 0 and comes back as 1.
  bool const cero = Parametro_Entero(valor.c_str(), n) ? n == 0 : (valor.IsEmpty() || valor == "false");
  c.SetValorStr(seccion.c_str(), barra + 1, cero ? "1" : "0");
  Publica_Ajustes_Moviles();
  Repaint_Command();
  Update_Checks();
}

void TVisor_QuorvGPS_Comun::Open_File_Of_Kind(int32_t tipo, char const* titulo) {
  TStringNomFitx nombre;
  if (!TOpenFileNameQuorv::Ask_Host(tipo, nombre, 0, titulo, nullptr, nullptr, 0, 0) || nombre.IsEmpty()) return;
  // The host answers several files as one name per line.
  Vector<TStringNomFitx> ficheros(4, 4);
  char const* texto = nombre.c_str();
  while (*texto != '\0') {
    // Either character ends a name. In "a.gpx\r\nb.gpx" the pair leaves an empty piece between its
    // two characters, which the length test drops, so two names are inserted.
    char const* fin = std::strpbrk(texto, "\r\n");
    int32_t const largo = fin != nullptr ? static_cast<int32_t>(fin - texto) : static_cast<int32_t>(std::strlen(texto));
    if (largo > 0) {
      DString linea;
      linea.strncpy(texto, largo);
      ficheros.Insert(new TStringNomFitx(linea));
    }
    // The last name needs no line end after it.
    if (fin == nullptr) break;
    texto = fin + 1;
  }
  Abre_Archivos(ficheros, nullptr, true);
}

// ---- Services ----

bool TVisor_QuorvGPS_Comun::Shell_Open(TStringNomFitx const& fichero, char const* parametros) {
  // The refusal text is begun up front; each refusal below appends its reason and logs it. A
  // successful opening does not use it.
  DString registro("Shell_Open refused: ");
  registro << fichero.c_str();
  plat::FileInfo info;
  // The order matters: info is filled by GetFileInfo, so is_dir may be read only after that call
  // has succeeded.
  if (fichero.IsEmpty() || !plat::GetFileInfo(fichero.c_str(), &info) || info.is_dir) {
    RegistraComun((registro << " (no such file)").c_str(), true);
    return false;
  }
  // Refused by extension whatever the permissions say; the executable test that follows catches
  // programs with other names or with none of these endings.
  static char const* const kProgramas[] = {"exe", "bat", "cmd", "com", "sh", "desktop", "so", "dll", "lnk"};
  for (char const* p : kProgramas) {
    if (fichero.es_extension(p)) {
      RegistraComun((registro << " (a program)").c_str(), true);
      return false;
    }
  }
  if (info.executable) {
    RegistraComun((registro << " (an executable file)").c_str(), true);
    return false;
  }
  // Parameters do not stop the file from opening; they are only logged.
  if (parametros != nullptr && *parametros != '\0') {
    DString aviso("Shell_Open: parameters not passed on: ");
    aviso << parametros;
    RegistraComun(aviso.c_str(), true);
  }
  return plat::Open_With_Desktop(fichero.c_str());
}

void TVisor_QuorvGPS_Comun::Close_Application_Page(int32_t valor) {
  if (callback_close_page != nullptr) callback_close_page(callback_close_page_user, valor);
}

void TVisor_QuorvGPS_Comun::Start_Thread_Detallado(TRuta* ruta) {
  if (ruta == nullptr) return;
  bool pendiente = false;
  {
    // Locked just for the comparison and released before the detailing thread is asked to work on
    // the same route.
    TThreadBlockElem bloqueo(ruta, BlockElem_Lectura);
    TRutaOnRoad* carretera = ruta->On_Road();
    // A route of 120 points detailed up to 80 is pending; one detailed up to 120, or one without
    // on-road data, is not.
    pendiente = carretera != nullptr && carretera->Detailed_Up_To < ruta->Num_Points();
  }
  if (pendiente) Detailing_Thread()->Start_Detailing(ruta);
}

void TVisor_QuorvGPS_Comun::SetPixelPosMobile(TPointIG const& pixel, TPointIG const& alternativo) {
  // The four values are stored first, so they are kept even when there is no drawing context or
  // the camera is left alone.
  movil_pixel_x = pixel.x;
  movil_pixel_y = pixel.y;
  movil_pixel_x2 = alternativo.x;
  movil_pixel_y2 = alternativo.y;
  if (dc == nullptr) return;
  // While the live link runs without a conductor_vista, the anchor and camera are not touched from
  // here.
  if (datos != nullptr && datos->flota.Is_Active() && conductor_vista == nullptr) return;
  TConfig& c = TConfig::Global();
  // The alternative point is used only when three things hold: centring on the anchor, track-up
  // switched on, and no state active in the viewer.
  bool const alterno = static_cast<int32_t>(c.CenterMode_MovingMap) == kCentradoAncla &&
                       static_cast<int32_t>(c.TrackUp_MovingMap) != 0 && !Has_State();
  dc->SetAnchorPoint(alterno ? alternativo : pixel);
  dc->changed = 1;
  dc->UpdateCamera3D();
}

// ---- Points of interest near a place ----

namespace {

// With this flag the search runs inside the calling thread and returns when done, instead of going
// through the slow-process runner.
constexpr uint32_t kBuscaYa = 4;
constexpr uint32_t kSinCapasDocumento = 32;

// The arguments of one search, passed as a bare pointer. It owns none of what it points to: the
// caller's result lists and the maps must outlive the search.
struct TBusquedaPOIs {
  TCjtoCharts* mapas = nullptr;
  TVecBalizasPOIs* capas = nullptr;
  int32_t flags = 0;
  TCapaPolilineas* capa = nullptr;
  TPuntoCoord punto;
  DString nombre;
  VectorP<TElementoGPS>* encontrados = nullptr;
  VectorP<TGeoCode>* lugares = nullptr;
};

// Compares instead of subtracting, because a difference such as 0.4 would become 0 as an int and
// make two distances look equal.
int Compara_Distancia(TGeoCode const* a, TGeoCode const* b, void*) {
  double const da = a->distancia;
  double const db = b->distancia;
  return da < db ? -1 : (da > db ? 1 : 0);
}

// Works in two ways. With a layer it gathers the places of that kind into lugares, nearest first;
// without one it lists the layers themselves in encontrados. Finding nothing is still a success.
bool Busca_POIs(void* datos, DString& /*error*/, TMonitorProc* monitor) {
  auto& b = *static_cast<TBusquedaPOIs*>(datos);
  // "/routingmap" is treated like no name at all, so the search covers each drawn map that
  // contains the point.
  bool const nombre_mapa = !b.nombre.IsEmpty() && !(b.nombre == "/routingmap");
  if (b.capa != nullptr) {
    if (b.mapas != nullptr) {
      auto busca = [&](TMapa& m) {
        if (m.Vector_Map == nullptr || !m.Vector_Map->Has_Vector_Data()) return;
        VectorP<TElementoGPS> hallados(0, 16, true);
        m.Vector_Map->Search_POI(b.punto, b.capa->Object_Code(), nullptr, hallados, nullptr, monitor);
        for (int32_t i = hallados.Count() - 1; i >= 0; --i) {
          if (!hallados.Exists(i)) continue;
          if (auto* g = dynamic_cast<TGeoCode*>(&hallados[i])) {
            // Copied so that the result does not depend on the local list of hits, which ends with
            // this call. The distance to the search point is filled in for the sort below.
            auto* copia = new TGeoCode(*g);
            copia->distancia = g->posicion.Distance(b.punto, 3);
            b.lugares->Insert(copia);
          }
        }
      };
      if (nombre_mapa) {
        if (TMapa* m = b.mapas->Find_Map_By_Name(b.nombre.c_str())) busca(*m);
      } else {
        for (int32_t i = 0; i < b.mapas->Drawn_Maps.Count(); ++i) {
          if (b.mapas->Drawn_Maps.Exists(i) && b.mapas->Drawn_Maps[i].Contains_Coord(b.punto, 0)) {
            busca(b.mapas->Drawn_Maps[i]);
          }
        }
      }
    }
    // Naming a map limits the search to that map, so the document's own layers are left out.
    if (!nombre_mapa && b.capas != nullptr) b.capas->Browse_Layers(b.punto, b.capa->id, *b.encontrados, *b.lugares);
    // QuickSort takes inclusive bounds, hence Count() - 1.
    if (b.lugares->Count() > 1) b.lugares->QuickSort(0, b.lugares->Count() - 1, &Compara_Distancia, nullptr);
    return true;
  }
  if (b.mapas != nullptr) {
    VectorP<TCapaPolilineas> categorias(0, 16, false);
    b.mapas->Collect_POI_Layers(0, b.punto, nombre_mapa ? b.nombre.c_str() : nullptr, categorias);
    for (int32_t i = 0; i < categorias.Count(); ++i) {
      if (categorias.Exists(i)) b.encontrados->Insert(&categorias[i]);
    }
  }
  if ((b.flags & kSinCapasDocumento) == 0 && b.capas != nullptr) {
    b.capas->Browse_Layers(b.punto, 0, *b.encontrados, *b.lugares);
  }
  return true;
}

}  // namespace

// Source 0 is the mobile's position, 1 its destination and 2 the given geocode, whose coordinates
// are recalculated in place. If that gives no plausible point, the mobile's position is tried, and
// then the centre of the view.
TPuntoCoord TVisor_QuorvGPS_Comun::Proximity_Place(int32_t tipo_fuente, TGeoCode& geocode) {
  TPuntoCoord punto;
  TDatosMovilMovingMap* movil = datos != nullptr ? datos->flota.Get_Current_Mobile() : nullptr;
  if (tipo_fuente == 0 && movil != nullptr) {
    movil->Current_Position(punto, 0, true, false);
  } else if (tipo_fuente == 1 && movil != nullptr) {
    movil->Destination_Position(punto);
  } else if (tipo_fuente == 2) {
    ReCalcula_Coord_Geocode(geocode);
    punto = geocode.posicion;
  }
  if (punto.Is_Plausible()) return punto;
  if (movil != nullptr) movil->Current_Position(punto, 0, true, false);
  if (punto.Is_Plausible()) return punto;
  // Reset so that an implausible leftover is not returned when there is no drawing context either.
  punto = TPuntoCoord();
  if (dc != nullptr) {
    TRectIG const r = dc->GetClientRectV();
    dc->PixelToCoord(TPointIG{(r.left + r.right) / 2, (r.top + r.bottom) / 2}, punto);
  }
  return punto;
}

bool TVisor_QuorvGPS_Comun::GetProximityPOIS(int32_t flags, TElementoGPS* capa, int32_t tipo_fuente,
                                            TGeoCode& geocode, char const* nombre,
                                            VectorP<TElementoGPS>& encontrados, VectorP<TGeoCode>& lugares) {
  // Everything the search reads is taken here, on the user-interface thread.
  TBusquedaPOIs b;
  b.mapas = cjto_charts;
  b.capas = datos != nullptr ? &datos->pois : nullptr;
  b.flags = flags;
  // An element of another type becomes null here, which turns the search into a listing of layers.
  b.capa = dynamic_cast<TCapaPolilineas*>(capa);
  b.punto = Proximity_Place(tipo_fuente, geocode);
  b.nombre = nombre != nullptr ? nombre : "";
  b.encontrados = &encontrados;
  b.lugares = &lugares;
  DString error;
  if ((static_cast<uint32_t>(flags) & kBuscaYa) != 0) {
    TMonitorProc monitor;
    return Busca_POIs(&b, error, &monitor);
  }
  // The search data and the error text are locals of this method, so the runner must be finished
  // with them before it returns.
  return Ejecuta_Proceso_Lento(Busca_POIs, &b, error, "Searching POIs.....", "", true, nullptr, false, false, nullptr);
}
