// The viewer's handling of incoming positions on the user-interface thread: the real-time message of
// the readers, sentences handed over by other programs, the per-fix step of the current mobile, the
// automatic map change, the off-route recalculation with the detailing of the legs ahead, and the
// automatic stops of the receiver and of the live-tracking sender.
#include <cstdio>
#include <memory>

#include "engine/base/idioma_def_gps.h"
#include "engine/base/monitor_proc.h"
#include "engine/base/registra.h"
#include "engine/elements/thread_block_elem.h"
#include "engine/facade/config.h"
#include "engine/facade/control_flota.h"
#include "engine/facade/datos_gps_actual.h"
#include "engine/facade/datos_quorv_gps.h"
#include "engine/facade/pocket_shell.h"
#include "engine/facade/thread_pitidos.h"
#include "engine/gps/envio_puntos_qtp.h"
#include "engine/gps/error_pr.h"
#include "engine/gps/nmea.h"
#include "engine/gps/nmea_sentence.h"
#include "engine/gps/thread_tiempo_real.h"
#include "engine/graphics/idc_quorv_gps.h"
#include "engine/graphics/zoom_scrolls.h"
#include "engine/maps/cjto_charts.h"
#include "engine/navigation/datos_movil_moving_map.h"
#include "engine/navigation/datos_movil_play_track.h"
#include "engine/navigation/route_detailing.h"
#include "engine/navigation/routing_engine.h"
#include "engine/navigation/routing_params.h"
#include "engine/navigation/thread_detallado.h"
#include "engine/navigation/thread_routing.h"
#include "engine/tracks/ruta.h"
#include "engine/tracks/ruta_on_road.h"
#include "engine/viewer/visor_quorv_gps_comun.h"
#include "engine/viewer/visor_quorv_gps_pocket.h"
#include "platform/message_beep.h"
#include "platform/tick_count.h"

namespace {

// One flag for the process, as the message arrives on the one user-interface thread.
bool g_reentrada_tiempo_real = false;

// Message-box style of the GPS errors: stop icon, OK button.
constexpr uint32_t kEstiloError = 16;
constexpr int32_t kSonidoErrorGPS = 5;
constexpr int32_t kSegundosComandoReciente = 30;
// The orange of a virtual route and its widths.
constexpr uint32_t kNaranja = 0x0000A5FFu;
constexpr int32_t kAnchoVirtual = 5;
constexpr float kSegundoAnchoVirtual = 8.0f;
// Display position with snapping to the route and the street, and without.
constexpr int32_t kPosicionAjustada = 3;
constexpr int32_t kPosicionLibre = 0;

// Milliseconds from `desde` to `ahora` on the wrapping tick; a `desde` after `ahora` (a paint that
// stamped its end after the tick was read) counts as no time passed.
uint32_t Transcurrido(uint32_t desde, uint32_t ahora) {
  uint32_t const d = plat::TickElapsed(desde, ahora);
  return static_cast<int32_t>(d) < 0 ? 0u : d;
}

DString const& Titulo_Programa() { return TIdiomaDefGPS::Texto('E', 1); }

// The record names a reader that is no longer its slot's.
bool Reader_Was_Replaced(TControlFlota& flota, TErrorTiempoReal const& error) {
  if (error.Reader_Generation == 0) return false;
  TThreadTiempoReal const* lector = flota.Reader(error.Entry_Index);
  return lector == nullptr || lector->Generation != error.Reader_Generation;
}

}  // namespace

// ---- The real-time message ----

LRESULT TVisor_QuorvGPS_Comun::MsgTiempoReal(WPARAM w_param, LPARAM l_param) {
  // The record of a failed source is ours from now on, whatever happens below.
  std::unique_ptr<TErrorTiempoReal> error_fuente;
  if (w_param == kTiempoRealError) error_fuente.reset(reinterpret_cast<TErrorTiempoReal*>(l_param));
  if (g_reentrada_tiempo_real) RegistraComun("Reentra en TVisor_QuorvGPS_Comun::MsgTiempoReal", false);
  g_reentrada_tiempo_real = true;
  int32_t etapa = 0;
  try {
    Check_Live_Tracking_Sender();
    etapa = 1;
    if (w_param == kTiempoRealDatos && datos != nullptr) {
      // The paint stamps its end on the view's tick: the time since then is read on the same one.
      uint32_t const t = Tick_Vista();
      int32_t const indice = datos->flota.Get_Current_Mobile_Index();
      if (indice >= 0) {
        etapa = 2;
        TDatosMovilMovingMap* movil = datos->flota.Get_Current_Mobile();
        if (movil != nullptr) Moving_Map_Step(movil);
        Check_GPS_Stop(indice);
        etapa = 3;
      }
      etapa = 4;
      auto const limite = static_cast<uint32_t>(static_cast<float>(duracion_ultimo_pintado.load()) * 1.5f);
      if (Is_Active_Window() && Transcurrido(fin_ultimo_pintado.load(), t) > limite) Repaint_View(true);
    } else if (w_param == kTiempoRealError) {
      if (!error_fuente) {
        RegistraComun("MsgTiempoReal: GPS error without its record", false);
      } else if (datos != nullptr && Reader_Was_Replaced(datos->flota, *error_fuente)) {
        // Its reader was stopped (and perhaps another started in its slot) while the record waited
        // in the queue: acting on it would stop the successor, and the stop was asked for.
        DString linea("MsgTiempoReal: end of a stopped GPS reader ignored: ");
        linea += error_fuente->Message.c_str();
        RegistraComun(linea.c_str(), false);
      } else if (datos != nullptr) {
        DString mensaje;
        int32_t const fuente = error_fuente->Entry_Index;
        if (fuente != 0) {
          char numero[16];
          std::snprintf(numero, sizeof numero, "%d", fuente + 1);
          mensaje = "GPS #";
          mensaje += numero;
          mensaje += " ";
        }
        if (fuente >= 0 && fuente <= 9) mensaje += error_fuente->Message.c_str();
        datos->flota.Stop_Mobiles(fuente < 0 ? -1 : fuente, false);
        error_fuente.reset();
        Update_Checks();
        Repaint_View(false);
        TThreadPitidos::Global().Play_GPS_Status_Sound(kSonidoErrorGPS);
        if (!mensaje.IsEmpty()) datos->MessageBox(mensaje.c_str(), Titulo_Programa().c_str(), kEstiloError, 0);
      }
    }
  } catch (...) {
    char linea[160];
    std::snprintf(linea, sizeof linea, "catch(...) en  TVisor_QuorvGPSPocket::MsgTiempoReal %lu %ld %d",
                  static_cast<unsigned long>(w_param), static_cast<long>(l_param), etapa);
    RegistraComun(linea, false);
    plat::MessageBeep(0);
  }
  g_reentrada_tiempo_real = false;
  return 0;
}

void TVisor_QuorvGPS_Comun::Release_Queued_Position_Message(uint32_t mensaje, WPARAM w_param, LPARAM l_param) {
  if (mensaje == kMensajeTiempoReal && w_param == kTiempoRealError) delete reinterpret_cast<TErrorTiempoReal*>(l_param);
}

LRESULT TVisor_QuorvGPSPocket::MsgTiempoReal(WPARAM w_param, LPARAM l_param) {
  if (actividad_usuario) {
    TTempsUTC ahora;
    ahora.Set_Ahora();
    TTempsUTC limite = ultimo_comando;
    limite += static_cast<double>(kSegundosComandoReciente);
    if (ahora > limite) actividad_usuario = false;
  }
  bool repintar_ya = false;
  CPU100_Step(repintar_ya);
  return TVisor_QuorvGPS_Comun::MsgTiempoReal(w_param, l_param);
}

void TVisor_QuorvGPSPocket::Set_MovingMap(int32_t modo) {
  // The primary receiver, remembered as the user's; the user-interface thread does not wait for a fix.
  if (datos != nullptr) datos->Start_Or_Stop_Source(modo, true, false, true, 0);
  Update_Checks();
}

void TVisor_QuorvGPS_Comun::Repaint_View(bool inmediato) {
  if (dc == nullptr) return;
  if (redibujar_siempre) dc->changed = 1;
  if (inmediato) {
    TRepaintOptions opciones;
    opciones.first = 0;
    opciones.now = 1;
    dc->Repaint(&opciones);
  } else {
    dc->Repaint(nullptr);
  }
}

// ---- Sentences of other programs ----

void TVisor_QuorvGPS_Comun::LeeNuevoPunto_NMEA(char const* sentencia) {
  if (datos == nullptr || sentencia == nullptr) return;
  if (!fix_entregado) fix_entregado = std::make_unique<TDatosGPSActual>();
  TDatosGPSActual& fix = *fix_entregado;
  fix.Source_Name = "NMEA";
  fix.Text_18.Empty();
  DString anterior;
  {
    TNmeaSentence s;
    TErrorPr error;
    if (!s.Parse(sentencia, error)) return;
    std::shared_ptr<TConfigComm const> ajustes = TConfig::Global().Link_Settings();
    TConfigPuerto const entrada;
    // A sentence the decoder refuses (wrong checksum, cut short, not a position) changes nothing of
    // the position; satellite groups are kept in the record.
    TDatosGPSActual prueba = fix;
    bool const posicion = Decode_Fix_Sentence(s, prueba, entrada, ultima_sentencia_nmea.c_str(), *ajustes);
    if (!posicion && s.Type != "GSV" && s.Type != "GSA") return;
    fix = prueba;
    ultima_sentencia_nmea = s.Type;
    if (!posicion) return;
  }
  bool creado = false;
  bool const valido = TControlFlota::Fix_Valid(fix);
  int32_t const indice = datos->flota.Find_Or_Add_Mobile(0, fix.Text_18.c_str(), creado, valido, fix.Time);
  TDatosMovilMovingMap* movil = indice >= 0 ? datos->flota.Mobile(indice) : nullptr;
  if (!valido) {
    if (movil != nullptr) {
      TThreadBlockElem bloqueo(movil, BlockElem_Escritura);
      movil->ultimo_fix = fix;
    }
    Repaint_View(false);
    return;
  }
  if (movil != nullptr) Nuevo_Punto_Moving_Map(movil, fix.Name.c_str()[0] == '1', fix, true);
}

// ---- The per-fix work ----

bool TVisor_QuorvGPS_Comun::Nuevo_Punto_Moving_Map(TDatosMovilMovingMap* movil, bool /*estado_valido*/,
                                                   TDatosGPSActual const& fix, bool paso) {
  int32_t etapa = 0;
  try {
    if (datos != nullptr) datos->flota.Stamp_Data_Time();
    if (movil == nullptr) return false;
    etapa = 2;
    bool const r = movil->Anyade(true, fix);
    etapa = 4;
    if (paso && movil->tipo_fuente != TDatosMovilMovingMapPlayTrack::kTipoReplay) Moving_Map_Step(movil);
    Update_Route_Recalculation(movil);
    return paso ? r : false;
  } catch (...) {
    char linea[120];
    std::snprintf(linea, sizeof linea, "catch(...) en TVisor_QuorvGPS_Comun::Nuevo_Punto_Moving_Map %d", etapa);
    RegistraComun(linea, false);
    plat::MessageBeep(0);
    return false;
  }
}

void TVisor_QuorvGPS_Comun::Moving_Map_Step(TDatosMovilMovingMap* movil) {
  if (datos == nullptr || movil == nullptr || datos->flota.Get_Current_Mobile() != movil) return;
  bool const pausado = centrado_pausado || (dc != nullptr && (dc->change_flags & 1) != 0);
  TPuntoCoord posicion;
  movil->Current_Position(posicion, kPosicionAjustada, false, false);
  // The reader clears the flag with every fix it adds: several messages for one fix do its work once.
  bool const nuevo = !movil->mostrado.exchange(true);
  if (Is_View_Empty()) Refresh_View(false, movil);
  if (!pausado && nuevo) Auto_Change_Map(posicion, movil);
  if (nuevo) {
    Check_Near_Alarm(posicion, movil);
    Update_Route_Recalculation(movil);
  }
}

void TVisor_QuorvGPS_Comun::Auto_Change_Map(TPuntoCoord const& posicion, TDatosMovilMovingMap* movil) {
  if (datos == nullptr || dc == nullptr) return;
  TConfig& c = TConfig::Global();
  int32_t const modo = c.CambioMapa_MovingMap;
  bool const habia_mapas = datos->maps.Has_Maps();
  if (habia_mapas && (modo == 0 || Hay_Proceso_Lento())) return;
  TStringNomFitx nombre;
  TElementoGPS* pista = movil != nullptr ? movil->geocode.get() : nullptr;
  if (!Open_Catalogue_Map_At(posicion, -1.0f, false, nombre, modo, pista)) return;
  dc->SetRotation(0.0f);
  double const factor = Get_View_Scale();
  if (!habia_mapas) {
    dc->Scale_View(1.0f, nullptr);
  } else if (modo == 1) {
    if (factor > 2.0) {
      Zoom_To_Map_Scale(2.0);
    } else if (factor > 0.0 && factor < 0.5) {
      Zoom_To_Map_Scale(0.5);
    }
  }
}

// ---- Recalculation, detailing and the virtual route ----

void TVisor_QuorvGPS_Comun::Update_Route_Recalculation(TDatosMovilMovingMap* movil) {
  if (datos == nullptr || movil == nullptr) return;
  if (Advance_Reached_Target(movil)) return;
  TConfig& c = TConfig::Global();
  TRuta* ruta = nullptr;
  bool por_carretera = false;
  float rumbo = 0.0f;
  float progreso = 0.0f;
  {
    TThreadBlockElem lectura(movil, BlockElem_Lectura);
    ruta = movil->ruta;
    por_carretera = movil->ruta_por_carretera;
    rumbo = movil->rumbo;
    progreso = movil->posicion_ruta;
  }
  if (ruta != nullptr) {
    bool pedido = false;
    TTempsUTC const desde = movil->Off_Route_Since();
    if (recalculo_ruta && movil->Off_Route_Count() >= 1 && por_carretera && desde.Is_Valid() &&
        !desde.Is_Null()) {
      TTempsUTC ahora;
      ahora.Set_Ahora();
      TTempsUTC limite = desde;
      limite += static_cast<double>(c.Time_To_Recalc_OnRoad);
      if (ahora > limite) {
        TThreadRouting* hilo = Routing_Thread();
        TPuntoCoord inicio;
        movil->Current_Position(inicio, kPosicionLibre, false, false);
        if (hilo != nullptr) {
          hilo->Request(ruta, inicio, rumbo);
          pedido = true;
        }
      }
    }
    bool adoptado = false;
    if (thread_routing && thread_routing->Result_Ready()) {
      // The object first and its route second, as every thread takes them; the result exchanges the
      // legs of the followed route, which the reader's route following walks under these locks.
      TThreadBlockElem objeto(movil, BlockElem_Escritura);
      TThreadBlockElem linea(ruta, BlockElem_Escritura);
      TRuta* nueva = thread_routing->Take_Result();
      if (nueva != nullptr) {
        adoptado = true;
        RegistraComun("Activando ruta recalculada\n", false);
        nueva->Recalculated = true;
        nueva->ApoyaSuelo(*this);
        movil->Restart_Off_Route_Timer();
        seleccionado = nullptr;
        datos->flota.Follow_Route(nullptr, false);
        Refresh_View(false, nueva);
        if (Query_30()) {
          Restart_Route_Simulation(nueva);
        } else {
          TDatosMovilMovingMap* actual = datos->flota.Get_Current_Mobile();
          if (actual != nullptr) {
            actual->Set_Route(nueva, 1);
            TThreadBlockElem bandera(actual, BlockElem_Escritura);
            actual->ruta_por_carretera = true;
          }
        }
        Check_Goto_Waypoint();
      }
    }
    if (pedido || adoptado) return;
    if (thread_routing && thread_routing->Busy()) return;
    if (cjto_charts == nullptr || cjto_charts->Routing_Engine == nullptr) return;
    // Detailing the legs ahead, on this thread, a few at a time.
    uint32_t const inicio = Tick_Vista();
    bool motor_libre = false;
    {
      TThreadBlockElem objeto(movil, BlockElem_Escritura);
      TThreadBlockElem linea(ruta, BlockElem_Escritura);
      TRutaOnRoad* carretera = ruta->On_Road();
      if (carretera == nullptr) return;
      int32_t const n = ruta->Numero();
      float const p = progreso > 0.0f ? progreso : 0.0f;
      int32_t const planeados = carretera->Count();
      int32_t limite = static_cast<int32_t>(p + static_cast<float>(kTramosDetalleMinimo));
      if (carretera->Detailed_Up_To >= planeados && planeados > 0) limite = planeados;
      // A route of n waypoints has n - 1 legs: once all are detailed there is nothing to do, and the
      // networks are not reset at every fix.
      if (carretera->Detailed_Up_To >= n - 1 || carretera->Detailed_Up_To >= limite) return;
      int32_t objetivo = static_cast<int32_t>(p + static_cast<float>(kTramosDetalleObjetivo));
      if (planeados > 0) objetivo = carretera->Detailed_Up_To + kTramosDetalleObjetivo;
      if (objetivo > n - 1) objetivo = n - 1;
      TRoutingEngine& motor = *cjto_charts->Routing_Engine;
      TRoutingParams parametros(motor, cjto_charts->Has_Vector_Maps(), TRoutingParams::Profile_Mask());
      // A recalculation takes the engine and then the route: under the route's lock the engine is
      // only tried, and a pass with the engine held elsewhere waits for the next fix.
      TCriticalSectionLock motor_bloqueado(motor.Lock(), false);
      motor_libre = motor_bloqueado.TryEnter();
      if (motor_libre) {
        int32_t ultimo = objetivo;
        TThreadDetallado::Detail_Function()(parametros, *ruta, ultimo, nullptr);
      }
      motor_bloqueado.Leave();
      ruta->ApoyaSuelo(*this);
      ruta->Reset_Search_Cache();
      Check_Goto_Waypoint();
    }
    // The networks wait for the engine's lock, which a recalculation may hold for long: never with
    // the route held.
    if (motor_libre) cjto_charts->Reset_Routing_Networks();
    uint32_t const dt = plat::TickElapsed(inicio, Tick_Vista());
    if (dt > kDetalleLentoMs) {
      char linea[80];
      std::snprintf(linea, sizeof linea, "Slow OnRoadRoute detail dt=%u\n", static_cast<unsigned>(dt));
      RegistraComun(linea, false);
    }
    return;
  }
  if (c.OffRoadOnRoadMode != 1 || static_cast<int>(c.OnRoadVirtualRouteDist) <= 0) return;
  auto* virtual_ruta = new TRuta(&datos->rutas);
  TThreadRouting* hilo = Routing_Thread();
  TPuntoCoord inicio;
  movil->Current_Position(inicio, kPosicionLibre, false, false);
  virtual_ruta->Virtual_Route = true;
  virtual_ruta->color_linea = kNaranja;
  virtual_ruta->ancho_linea = kAnchoVirtual;
  virtual_ruta->estilo_tramo = kSegundoAnchoVirtual;
  virtual_ruta->Add_Waypoint_At(inicio, "");
  movil->Set_Route(virtual_ruta, 0);
  if (hilo != nullptr) hilo->Request(virtual_ruta, inicio, rumbo);
  datos->rutas.Insert_Child(virtual_ruta, -1);
  Check_Goto_Waypoint();
}

TThreadRouting* TVisor_QuorvGPS_Comun::Routing_Thread() {
  if (!thread_routing) thread_routing = std::make_unique<TThreadRouting>(this);
  return thread_routing.get();
}

TThreadDetallado* TVisor_QuorvGPS_Comun::Detailing_Thread() {
  if (!thread_detallado) thread_detallado = std::make_unique<TThreadDetallado>(this);
  return thread_detallado.get();
}

void TVisor_QuorvGPS_Comun::Stop_Thread_Detallado() {
  if (thread_detallado) thread_detallado->Stop_Detailing();
}

void TVisor_QuorvGPS_Comun::Stop_Threads() {
  Stop_Thread_Detallado();
  if (thread_routing) thread_routing->Cancel();
}

// ---- Checks ----

void TVisor_QuorvGPS_Comun::Check_Goto_Waypoint() {
  if (datos == nullptr) return;
  TDatosMovilMovingMap* movil = datos->flota.Get_Current_Mobile();
  if (movil == nullptr) return;
  TThreadBlockElem bloqueo(movil, BlockElem_Escritura);
  TBaliza* objetivo = movil->objetivo;
  if (objetivo == nullptr || objetivo == movil->copia_siguiente.get() || objetivo == movil->casa) return;
  if (Owns_Element(objetivo)) return;
  movil->objetivo = nullptr;
  RegistraComun("movil->BalizaGoto = WRONG!\n", false);
}

bool TVisor_QuorvGPS_Comun::Battery_State(bool& red) {
  uint32_t const ahora = Tick_Vista();
  if (!bateria_leida || plat::TickElapsed(tick_bateria, ahora) >= kCacheBateriaMs) {
    bool ac = true;
    int32_t porcentaje = 0;
    int32_t estado = 0;
    if (!::Battery_Status(ac, porcentaje, estado)) return false;
    bateria_red = ac;
    bateria_leida = true;
    tick_bateria = ahora;
  }
  red = bateria_red;
  return true;
}

void TVisor_QuorvGPS_Comun::Check_GPS_Stop(int32_t indice) {
  if (indice != 0 || datos == nullptr || !static_cast<bool>(TConfig::Global().DisconectGPSwhenStop)) return;
  TDatosMovilMovingMap* movil = datos->flota.Mobile(0);
  if (movil == nullptr) return;
  bool parado = false;
  bool valido = false;
  TTempsUTC desde;
  {
    TThreadBlockElem lectura(movil, BlockElem_Lectura);
    parado = movil->parado;
    valido = TControlFlota::Fix_Valid(movil->ultimo_fix);
    desde = movil->tiempo_movimiento;
  }
  if (!parado || !valido || desde.Is_Null()) return;
  bool red = true;
  if (!Battery_State(red) || red) return;
  TTempsUTC ahora;
  ahora.Set_Ahora();
  TTempsUTC limite = desde;
  limite += kParadaGPSSegundos;
  if (ahora > limite) On_GPS_Disconnected();
}

void TVisor_QuorvGPS_Comun::Check_Live_Tracking_Sender() {
  DString texto;
  {
    TCriticalSectionLock bloqueo(&TThreadEnvioPuntosQTP::Instance_Section(), true);
    TThreadEnvioPuntosQTP* envio = TThreadEnvioPuntosQTP::Instance();
    if (envio == nullptr || !envio->Failed() || !envio->Stopped()) return;
    texto = envio->Error_Text();
    if (texto.IsEmpty()) {
      texto = "Error NULL! ";
      texto += envio->Status().c_str();
    }
    // Under the lock that guards every send: no reader meets a freed sender.
    TThreadEnvioPuntosQTP::Delete_Instance();
  }
  TConfig::Global().GPRS_Sending_Enabled.store(false);
  TDatosMovilMovingMap::Refresh_Settings(TConfig::Global());
  Update_Checks();
  if (datos != nullptr) datos->MessageBox(texto.c_str(), Titulo_Programa().c_str(), kEstiloError, 0);
}
