#include "engine/navigation/datos_movil_moving_map.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include "engine/base/registra.h"
#include "engine/elements/baliza.h"
#include "engine/elements/thread_block_elem.h"
#include "engine/facade/config.h"
#include "engine/facade/daily_event_log.h"
#include "engine/facade/datos_quorv_gps.h"
#include "engine/facade/perfil_ruta.h"
#include "engine/facade/thread_pitidos.h"
#include "engine/geo/proyeccion.h"
#include "engine/graphics/images/dib_ig_format.h"
#include "engine/geo/sun_position.h"
#include "engine/gl3d/scene3d.h"
#include "engine/graphics/zoom_scrolls.h"
#include "engine/gps/envio_puntos_qtp.h"
#include "engine/tracks/ruta.h"
#include "engine/tracks/vol_gps.h"
#include "engine/vectormaps/geo_code.h"
#include "platform/message_beep.h"
#include "platform/tick_count.h"

namespace {

constexpr double kPi = 3.14159265358979323846;
// A step longer than this, or faster for a real source, is a jump to be confirmed.
constexpr double kSaltoMaximo = 100000.0;
constexpr double kVelocidadMaxima = 500.0;
// Fixes closer in time are one fix, unless forced.
constexpr double kPasoMinimo = 0.05;
constexpr double kSegundos2000 = 946684800.0;
constexpr float kKmhAMs = 0.2777778f;
// Distances of the own fixes: the ellipsoid, so that counters sum what a surveyor would.
constexpr int kMetodoDistancia = 3;

TCriticalSection g_seccion_ajustes;
std::shared_ptr<TAjustesMovil const> g_ajustes = std::make_shared<TAjustesMovil const>();

double Ahora() { return Reloj_UTC_Ahora(); }

void Registra(DString const& texto) { RegistraComun(texto.c_str(), true); }

bool Empieza_Por(DString const& texto, char const* prefijo) {
  char const* t = texto.c_str();
  if (*t == '$') ++t;
  return std::strncmp(t, prefijo, std::strlen(prefijo)) == 0;
}

}  // namespace

std::atomic<bool> TDatosMovilMovingMap::forzar_movimiento{false};
std::atomic<int32_t> TDatosMovilMovingMap::contador_reloj{0};
std::atomic<uint32_t> TDatosMovilMovingMap::busquedas_lejanas{0};

// ---- Settings record ----

void TDatosMovilMovingMap::Refresh_Settings(TConfig& c) {
  TAjustesMovil a;
  a.MinSpeed_Moving = c.MinSpeed_Moving;
  a.ModeBearing = c.ModeBearing;
  a.AdjustClockWithGPS_p = c.AdjustClockWithGPS_p;
  a.GravarTrack_MovingMap = c.GravarTrack_MovingMap;
  a.Modo_Intervalo_Grabacion = c.Modo_Intervalo_Grabacion;
  a.Intervalo_Grabacion = c.Intervalo_Grabacion;
  a.Intervalo_Grabacion_Dist = c.Intervalo_Grabacion_Dist;
  a.ColorInicial__Movingmap = c.ColorInicial__Movingmap.AsTColorIG().color;
  a.Mark_Home_WPT = c.Mark_Home_WPT;
  a.Use_GPS_bearing = c.Use_GPS_bearing;
  a.AutModeBearingSpeed = c.AutModeBearingSpeed;
  a.SpeedAlertType = c.SpeedAlertType;
  a.UserMaxSpeed = c.UserMaxSpeed;
  a.Comsumo_CO2_g_per_km = c.Comsumo_CO2_g_per_km;
  a.OnRoadMagnet = c.OnRoadMagnet;
  a.OnRoadMagnet_RouteDist = c.OnRoadMagnet_RouteDist;
  a.OnRoadMagnet_StreetDist = c.OnRoadMagnet_StreetDist;
  a.OnRoadMagnet_Bearing = c.OnRoadMagnet_Bearing;
  a.OffRoadOnRoadMode = c.OffRoadOnRoadMode;
  a.Dist_To_Recalc_OnRoad = c.Dist_To_Recalc_OnRoad;
  a.Animate_Extrapolating = c.Animate_Extrapolating;
  a.Future_Extrapolating = c.Future_Extrapolating;
  a.MinSpeed_Extrapolating = c.MinSpeed_Extrapolating;
  a.MinRefresh_Extrapolating = c.MinRefresh_Extrapolating;
  a.Avanzar_DistNext_ANULADO_PASIEMPRE = c.Avanzar_DistNext_ANULADO_PASIEMPRE;
  a.Avanzar_Avisos_Maniobras = c.Avanzar_Avisos_Maniobras;
  a.Waypoint_Alarm = c.Waypoint_Alarm;
  a.Nombre_Fitx_Alarma = c.Nombre_Fitx_Alarma.c_str();
  a.Journey_Identifier = c.Journey_Identifier;
  a.Vehicle_Type = TPerfilRuta::Current().Vehicle_Type;
  a.Minumum_Altitude_Acumulation = Track_Altitude_Accumulation();
  a.GPRS_Sending_Nick = c.GPRS_Sending_Nick.c_str();
  a.GPRS_Sending_PointsPerPacket = c.GPRS_Sending_PointsPerPacket;
  a.Data_Folder = c.Get_Data_Folder();
  a.DatumDisplay = c.DatumDisplay;
  Set_Settings(a);
}

void TDatosMovilMovingMap::Set_Settings(TAjustesMovil const& ajustes) {
  std::shared_ptr<TAjustesMovil const> nuevo = std::make_shared<TAjustesMovil const>(ajustes);
  TCriticalSectionLock lock(&g_seccion_ajustes, true);
  g_ajustes.swap(nuevo);
}

std::shared_ptr<TAjustesMovil const> TDatosMovilMovingMap::Settings() {
  TCriticalSectionLock lock(&g_seccion_ajustes, true);
  return g_ajustes;
}

void TDatosMovilMovingMap::Reset_Program_State_For_Tests() {
  forzar_movimiento.store(false);
  contador_reloj.store(0);
  busquedas_lejanas.store(0);
  Olvida_Extras();
}

// ---- Life cycle ----

TDatosMovilMovingMap::TDatosMovilMovingMap(TElementoGPS* padre, TDatos_QuorvGPS* doc)
    : TElementoGPS(TipoObj_Movil, padre),
      documento(doc),
      historia(new TVolGPS(nullptr)),
      geocode(new TGeoCode()),
      proyeccion(new TProyeccionStock(2)),
      sol(new TSunPosition()) {
  for (int32_t i = 0; i < kPuntosHistoria; ++i) historia->puntos.New_Item();
  for (int32_t i = 0; i < kContadores; ++i) contadores[i].Init(i);
  // The full NOAA formulas: the sunrise and sunset fields stay within a minute at high latitudes.
  sol->SetAlgorithm(TSunPosition::CalSunNOAAFull);
  Reset_Navigation();
}

// The recording track belongs to the document, which may have deleted it already: it is not touched.
TDatosMovilMovingMap::~TDatosMovilMovingMap() {
  delete casa;
  delete objetivo_propio;
}

namespace {

// The track no longer records for the object; a track the document no longer holds is not touched.
void Suelta_Track(TDatosMovilMovingMap* movil, TVolGPS* t) {
  if (t == nullptr || (movil->documento != nullptr && !movil->documento->Is_Loaded(t))) return;
  TThreadBlockElem bloqueo(t, BlockElem_Escritura);
  if (t->movil != movil) return;
  t->movil = nullptr;
  t->grabando = false;
  t->es_log_activo = false;
}

}  // namespace

void TDatosMovilMovingMap::Activate(int32_t fuente, TVolGPS* track_grabacion) {
  Refresh_Settings(TConfig::Global());
  TThreadBlockElem bloqueo(this, BlockElem_Escritura);
  id_fuente = fuente;
  velocidad = 0.0f;
  velocidad_anterior = 0.0f;
  rumbo = 0.0f;
  vario = 0.0f;
  vario_previos[0] = vario_previos[1] = 0.0f;
  aceleracion_longitudinal = 0.0f;
  aceleracion_lateral = 0.0f;
  tick_fix_ruta = 0;
  rumbo_sensor = -1.0f;
  cinematica = true;
  activo = true;
  Suelta_Track(this, track);
  track = nullptr;
  if (track_grabacion != nullptr) Attach_Track(track_grabacion);
}

void TDatosMovilMovingMap::Deactivate(bool /*parar_flota*/) {
  TThreadBlockElem bloqueo(this, BlockElem_Escritura);
  activo = false;
  tiempo_movimiento = TTempsUTC();
  ultimo_fix.Position_Valid = false;
  ultimo_fix.DGPS = false;
}

bool TDatosMovilMovingMap::Attach_Track(TVolGPS* t) {
  if (t == nullptr || tipo_fuente == 3) return false;
  auto const ajustes = Settings();
  TThreadBlockElem bloqueo(this, BlockElem_Escritura);
  if (track != t) Suelta_Track(this, track);
  {
    TThreadBlockElem bloqueo_track(t, BlockElem_Escritura);
    t->color = TColorIG(static_cast<int>(ajustes->ColorInicial__Movingmap));
    if (t->nom.es_extension("PLT")) t->nom.Cambia_Ext("TRK");
    t->flags &= ~kFlagVacio;
    if (nombre.IsEmpty()) t->flags |= kFlagGuardarSinPreguntar;
    t->grabando = true;
    // The active log: its drawing keeps to the tail the settings ask of a recording.
    t->es_log_activo = true;
    t->movil = this;
    t->fuente_movil = tipo_fuente;
  }
  track = t;
  nuevo_tramo = true;
  return true;
}

// ---- Taking a fix ----

TPuntVol& TDatosMovilMovingMap::Ultimo_Historia() { return historia->puntos[historia->puntos.Count() - 1]; }

bool TDatosMovilMovingMap::Anyade(bool forzar, TDatosGPSActual const& fix) {
  std::shared_ptr<TAjustesMovil const> const ajustes = Settings();
  int32_t paso = 1;
  TThreadBlockElem bloqueo(this, BlockElem_Escritura);
  try {
    return Anyade_Cuerpo(forzar, fix, *ajustes, paso);
  } catch (...) {
    DString texto("catch(...) => TDatosMovilMovingMap::Anyade => ");
    texto << static_cast<int>(paso);
    Registra(texto);
    plat::MessageBeep(plat::kBeepSimple);
    return false;
  }
}

bool TDatosMovilMovingMap::Filtro_Saltos(TPuntVol const& p) {
  auto sospechoso = [&](TPuntVol const& ref) {
    if (!ref.posicion.Rellenado() || ref.tiempo < 1.0) return false;
    double const d = ref.posicion.Distance(p.posicion, kMetodoDistancia);
    if (d < 0.0) return false;
    if (d > kSaltoMaximo) return true;
    if (tipo_fuente == 3) return false;
    double const dt = p.tiempo - ref.tiempo;
    // Without a time step only the distance judges.
    if (dt <= 0.0) return false;
    return d / dt > kVelocidadMaxima;
  };
  if (!sospechoso(Ultimo_Historia())) {
    hay_punto_dudoso = false;
    return true;
  }
  if (hay_punto_dudoso && !sospechoso(punto_dudoso)) {
    // A second fix near the first: the jump was real.
    hay_punto_dudoso = false;
    return true;
  }
  punto_dudoso = p;
  hay_punto_dudoso = true;
  return false;
}

bool TDatosMovilMovingMap::Anyade_Cuerpo(bool forzar, TDatosGPSActual const& fix_entrada,
                                         TAjustesMovil const& ajustes, int32_t& paso) {
  paso = 2;
  TDatosGPSActual fix = fix_entrada;
  if (fix.Position.altitud < -1000.0f && Empieza_Por(fix.Sentence, "GPRMC") && ultimo_fix.Position.altitud > -1000.0f) {
    fix.Position.altitud = ultimo_fix.Position.altitud;
  }
  paso = 4;
  TPuntVol p;
  TDatosGPSActual::Fill_Track_Point(fix, p);
  if (fix.Position.altitud < -1000.0f) p.posicion.altitud = TPuntoCoord::kSinAltitud;
  paso = 5;
  // An unusable fix changes nothing but the pending outlier.
  if (!p.posicion.Is_Plausible() || !fix.Position_Valid || !fix.Time_Valid || fix.Time.Is_Null() || p.tiempo < 1.0) {
    return false;
  }
  if (!Filtro_Saltos(p)) return false;
  paso = 3;
  Reloj(fix, ajustes);
  paso = 4;
  ultimo_fix = fix;
  if (!fix.Text_20.IsEmpty()) {
    // The state string a remote vehicle sends, item by item.
    Vector<DString> items(8, 8);
    fix.Text_20.Separa_En_Palabras("*", items, -1, false, -1);
    for (int32_t i = 0; i < items.Count(); ++i) {
      if (items.Exists(i)) Apply_State_Item(items[i].c_str(), true);
    }
  }
  if (!fix.Text_18.IsEmpty()) nombre2 = fix.Text_18;
  paso = 6;
  Send_Live_Position(ajustes);

  paso = 7;
  bool const grabacion = ajustes.Modo_Intervalo_Grabacion != 3 && ajustes.GravarTrack_MovingMap && track != nullptr;
  bool fusionado;
  {
    TThreadBlockElem bloqueo(historia.get(), BlockElem_Escritura);
    // The first fix always enters: the newest point may be the stored last position, stamped with the
    // device's clock, which a receiver's time need not pass.
    fusionado = tiene_datos && historia->Merge_Same_Time(p);
  }
  bool insertado = false;
  if (fusionado) {
    if (grabacion) {
      TThreadBlockElem bloqueo(track, BlockElem_Escritura);
      track->Merge_Same_Time(p);
    }
    forzar_movimiento.store(false);
  } else {
    paso = 8;
    activo = true;
    TPuntVol const anterior = Ultimo_Historia();
    if (p.posicion.altitud < -9998.0f && anterior.posicion.altitud > 0.0f) p.posicion.altitud = anterior.posicion.altitud;
    int32_t const minuto = static_cast<int32_t>(std::floor(p.tiempo / 60.0));
    if (minuto != minuto_guardado && nombre.IsEmpty() && tipo_fuente == 0) {
      DString texto;
      TPuntoCoordE(p.posicion).To_String(texto, ",", TPuntoCoordE::kTipoGeografico);
      TConfig::Global().WritePrivateProfileString2("TiempoReal", "LastGPSPosition", texto.c_str());
      minuto_guardado = minuto;
    }
    bool const primero = !tiene_datos;
    tiene_datos = true;
    ++fixes_nuevos;
    if (p.tiempo - anterior.tiempo > kPasoMinimo || forzar || primero) {
      paso = 81;
      TThreadBlockElem bloqueo(historia.get(), BlockElem_Escritura);
      p.distancia = anterior.distancia >= 0.0f ? anterior.distancia : 0.0f;
      p.auxiliar = distancia_ruta;
      historia->puntos.Remove_At(0, true, true);
      historia->puntos.New_Item() = p;
      historia->recalcular = true;
      insertado = true;
    }
    if (insertado) {
      paso = 9;
      Contadores(ajustes);
      if (seguidor != nullptr) {
        TPuntoCoord c;
        Current_Position(c, 3, false, false);
        seguidor->posicion = c;
      }
      if (ajustes.Mark_Home_WPT && casa == nullptr) Mark_Home();
    }
  }

  paso = 10;
  if (insertado) {
    velocidad_anterior = velocidad;
    float v = fix.Speed;
    TThreadBlockElem bloqueo(historia.get(), BlockElem_Escritura);
    int32_t const n = historia->puntos.Count() - 1;
    if (v < 0.1f) v = static_cast<float>(historia->Horizontal_Speed(n, 1));
    int32_t motivo = 0;
    velocidad = historia->Filter_Step(v, n, motivo, tipo_fuente);
  }
  paso = 11;
  parado = velocidad < ajustes.MinSpeed_Moving && !forzar_movimiento.load();
  float const sensor = fix.Heading_Valid && fix.Heading >= 0.0f ? fix.Heading : -1.0f;
  bool const usa_sensor =
      sensor >= 0.0f && (ajustes.ModeBearing == 2 ||
                         (ajustes.ModeBearing == 0 && velocidad < static_cast<float>(ajustes.AutModeBearingSpeed)));
  if (!insertado) return false;

  paso = 12;
  TTempsUTC ahora;
  ahora.Set_Ahora();
  if (parado) {
    if (tiempo_movimiento.Is_Null()) tiempo_movimiento = ahora;
    suma_lon = suma_lat = 0.0;
    muestras = 0;
  } else {
    if (usa_sensor) {
      rumbo = sensor;
    } else {
      TThreadBlockElem bloqueo(historia.get(), BlockElem_Lectura);
      int32_t const n = historia->puntos.Count() - 1;
      double const r = ajustes.Use_GPS_bearing ? historia->Point_Heading(n) : historia->Step_Bearing(n);
      if (r >= 0.0) rumbo = static_cast<float>(r);
    }
    tiempo_movimiento = ahora;
    if (nombre.IsEmpty()) {
      if (velocidad > 1.0f) {
        suma_lon = suma_lat = 0.0;
        muestras = 0;
      }
      double lon = 0.0;
      double lat = 0.0;
      p.posicion.Get_Position(lon, lat);
      suma_lon += lon;
      suma_lat += lat;
      ++muestras;
    }
    Avisos_Velocidad(ajustes);
  }
  paso = 13;
  if (sensor >= 0.0f) rumbo_sensor = sensor;
  velocidad_maxima = std::max(velocidad_maxima, velocidad);
  if (p.posicion.altitud > -1000.0f) altitud_maxima = std::max(altitud_maxima, p.posicion.altitud);

  paso = 14;
  if (cinematica) {
    vario_previos[1] = vario_previos[0];
    vario_previos[0] = vario;
    double radio = 0.0;
    double lateral = 0.0;
    double tangencial = 0.0;
    vector2D media;
    {
      TThreadBlockElem bloqueo(historia.get(), BlockElem_Escritura);
      historia->Velocity_At(historia->puntos.Count() - 1, false, radio, lateral, tangencial, media);
    }
    vario = static_cast<float>(radio);
    aceleracion_lateral = static_cast<float>(lateral);
    aceleracion_longitudinal = static_cast<float>(tangencial);
    float const r[3] = {vario, vario_previos[0], vario_previos[1]};
    bool const rectos = std::fabs(r[0]) > 2000.0f && std::fabs(r[1]) > 2000.0f && std::fabs(r[2]) > 2000.0f;
    if (rectos) {
      tendencia = 0;
    } else if (r[0] > 0.0f && r[1] > 0.0f && r[2] > 0.0f) {
      tendencia = -1;
    } else if (r[0] < 0.0f && r[1] < 0.0f && r[2] < 0.0f) {
      tendencia = 1;
    } else {
      tendencia = 0;
    }
  }

  paso = 15;
  int32_t codigo = 0;
  bool const ruta_ok = Navigation_Step(codigo, 0);

  paso = 16;
  TDailyEventLog::Global()->Position(this);
  Graba_Track(p, ajustes);

  paso = 17;
  Geocodifica(ajustes);

  paso = 18;
  distancia_ruta_extrapolada = distancia_ruta;
  mostrado.store(false);
  return ruta_ok;
}

void TDatosMovilMovingMap::Reloj(TDatosGPSActual const& fix, TAjustesMovil const& ajustes) {
  if (!fix.Time_Valid || fix.No_Clock_Adjustment || !ajustes.AdjustClockWithGPS_p || tipo_fuente != 0 ||
      fix.Time.year < 2008) {
    return;
  }
  int32_t const n = contador_reloj.fetch_add(1) + 1;
  if (n > 31 && n % 32 != 0) return;
  double const dif = Ahora() - fix.Time.Unix_Seconds();
  if (std::fabs(dif) <= 20.0) return;
  DString texto("Adjusting PC Time to GPS time");
  texto += " dif=";
  texto << static_cast<int>(std::lround(dif));
  texto += "s";
  Registra(texto);
  // Linux keeps its own clock; the call records the wish and changes nothing, so no "done" is logged.
  TTempsUTC(fix.Time).Set_Hora_PC();
}

void TDatosMovilMovingMap::Avisos_Velocidad(TAjustesMovil const& ajustes) {
  if (ajustes.SpeedAlertType != 3) return;
  auto toca = [&]() {
    uint32_t const ahora = Tick_Vista();
    return !hay_aviso_velocidad || plat::TickElapsed(tick_aviso_velocidad, ahora) > kIntervaloAvisoVelocidadMs;
  };
  auto suena = [&]() {
    TStringNomFitx wav;
    DString carpeta = TStringNomFitx::Ret_Path_Exe();
    carpeta += "symbols\\sounds\\current";
    wav.Set_Path_y_Fitx(carpeta.c_str(), "splimit.wav");
    TThreadPitidos::Global().Play_Wav(wav.c_str(), false, kWavAlarma);
    tick_aviso_velocidad = Tick_Vista();
    hay_aviso_velocidad = true;
  };
  double const limite = geocode->velocidad_limite;
  if (limite > 0.0 && limite < velocidad && toca()) suena();
  if (ajustes.UserMaxSpeed > 0.0f && ajustes.UserMaxSpeed * kKmhAMs < velocidad && toca()) suena();
}

void TDatosMovilMovingMap::Contadores(TAjustesMovil const& /*ajustes*/) {
  float distancia = 0.0f;
  float subida = 0.0f;
  {
    TThreadBlockElem bloqueo(historia.get(), BlockElem_Escritura);
    int32_t const n = historia->puntos.Count();
    if (n < 2) return;
    TPuntVol& b = historia->puntos[n - 1];
    TPuntVol const& a = historia->puntos[n - 2];
    if (!a.posicion.Rellenado() || a.tiempo < 1.0) return;
    double const d = a.posicion.Distance(b.posicion, kMetodoDistancia);
    if (d < 0.0) return;
    distancia = static_cast<float>(d);
    b.distancia = (a.distancia >= 0.0f ? a.distancia : 0.0f) + distancia;
    if (a.posicion.altitud > -555.0f && b.posicion.altitud > -555.0f) subida = b.posicion.altitud - a.posicion.altitud;
  }
  if (distancia > 10000.0f || velocidad < 0.5f) return;
  for (TTripCounter& c : contadores) c.Add(distancia, subida);
}

void TDatosMovilMovingMap::Geocodifica(TAjustesMovil const& ajustes) {
  if (documento == nullptr) {
    posicion_calle = TPuntoCoord();
    return;
  }
  TPuntoCoord c;
  Current_Position(c, 1, false, false);
  float const pista = velocidad < 1.0f || ajustes.OffRoadOnRoadMode == 0 ? -1.0f : rumbo;
  bool const hallada = documento->Coords_a_Geocode(c, static_cast<float>(ajustes.OnRoadMagnet_StreetDist), *geocode, pista);
  if (hallada && (ajustes.OnRoadMagnet & 2) != 0) {
    posicion_calle = geocode->posicion;
    if (ajustes.OnRoadMagnet_Bearing != 0) {
      rumbo_calle = geocode->valor_carretera < -0.1f ? -1.0f : geocode->valor_carretera * static_cast<float>(kPi / 180.0);
    }
  } else {
    posicion_calle = TPuntoCoord();
  }
}

// ---- Positions ----

TPuntoCoord TDatosMovilMovingMap::Current_Position(TPuntoCoord& punto, int32_t modo, bool usa_cache, bool suelo) {
  {
    TThreadBlockElem bloqueo(historia.get(), BlockElem_Lectura);
    punto = historia->puntos.Count() > 0 ? historia->puntos[historia->puntos.Count() - 1].posicion : TPuntoCoord();
  }
  if (usa_cache) {
    TCriticalSectionLock lock(&seccion_vista_, true);
    if (hay_posicion_vista && plat::TickElapsed(tick_vista, Tick_Vista()) < kCacheVistaMs) {
      punto = posicion_vista;
      return punto;
    }
  }
  auto const ajustes = Settings();
  if (ajustes->OffRoadOnRoadMode == 1 && modo != 0) {
    TThreadBlockElem bloqueo(this, BlockElem_Lectura);
    bool const en_ruta = (modo & 1) != 0 && ruta != nullptr && distancia_desde_ruta >= 0.0f &&
                         distancia_desde_ruta < static_cast<float>(ajustes->OnRoadMagnet_RouteDist) &&
                         rumbo_ruta >= 0.0f && (std::fabs(Angle_Difference(rumbo, rumbo_ruta)) <= kPi / 2 || parado);
    if (en_ruta) {
      punto = punto_ruta;
    } else if ((modo & 2) != 0 && posicion_calle.Rellenado()) {
      punto = posicion_calle;
    }
  }
  if (suelo && documento != nullptr) {
    float const terreno = documento->Get_Altitude(punto, -9999.0f);
    if (terreno > -999.0f && punto.altitud < terreno) punto.altitud = terreno;
  }
  return punto;
}

void TDatosMovilMovingMap::Set_Viewed_Position(TPuntoCoord const& punto) {
  TCriticalSectionLock lock(&seccion_vista_, true);
  posicion_vista = punto;
  tick_vista = Tick_Vista();
  hay_posicion_vista = true;
}

TPuntVol TDatosMovilMovingMap::Last_Fix_Point() {
  TThreadBlockElem bloqueo(historia.get(), BlockElem_Lectura);
  return historia->puntos.Count() > 0 ? historia->puntos[historia->puntos.Count() - 1] : TPuntVol();
}

double TDatosMovilMovingMap::Fix_Age() {
  TPuntVol const p = Last_Fix_Point();
  if (p.tiempo < 1.0) return 0.0;
  return Ahora() - p.tiempo;
}

void TDatosMovilMovingMap::Average_Position(TPuntoCoord& punto) {
  {
    TThreadBlockElem bloqueo(this, BlockElem_Lectura);
    if (muestras >= 10) {
      punto.Set_Position_Float(0.0f, 0.0f);
      TPuntoGrados g;
      Current_Position(punto, 3, true, false);
      punto.Get_Grados(g);
      g.lon = suma_lon / muestras;
      g.lat = suma_lat / muestras;
      punto.Set_Position(g);
      return;
    }
  }
  Current_Position(punto, 3, true, false);
}

void TDatosMovilMovingMap::Destination_Position(TPuntoCoord& punto) {
  TThreadBlockElem bloqueo(this, BlockElem_Lectura);
  if (ruta != nullptr && ruta->balizas.Count() > 0) {
    punto = ruta->balizas[ruta->balizas.Count() - 1].posicion;
  } else if (objetivo != nullptr) {
    punto = objetivo->posicion;
  } else {
    punto = TPuntoCoord();
  }
}

// ---- Route following and state seams ----

void TDatosMovilMovingMap::Reset_Navigation() {
  TThreadBlockElem bloqueo(this, BlockElem_Escritura);
  ruta = nullptr;
  objetivo = nullptr;
  objetivo_fijado = nullptr;
  indice_multiple = -1;
  posicion_ruta = -1.0f;
  distancia_ruta = -1.0f;
  distancia_siguiente = -1.0f;
  distancia_destino = -1.0f;
  rumbo_objetivo = -1.0f;
  tiempo_siguiente = -1.0;
  tiempo_destino = -1.0;
  destino_alcanzado = false;
}

void TDatosMovilMovingMap::Mark_Home() {
  TThreadBlockElem bloqueo(this, BlockElem_Escritura);
  if (casa == nullptr) {
    casa = new TBaliza(nullptr);
    TPuntoCoord c;
    Current_Position(c, 3, false, false);
    casa->posicion = c;
    casa->nom = "Home";
    casa->simbolo = "Residence 2";
  }
  objetivo = casa;
  objetivo_fijado = casa;
  ruta = nullptr;
  int32_t codigo = 0;
  Navigation_Step(codigo, 0);
}

bool TDatosMovilMovingMap::Has_Fleet() {
  TElementoGPS* padre_elemento = GetPadre();
  return padre_elemento != nullptr && padre_elemento->TieneHijos() >= 2;
}

// ---- Trip counters of the object ----

bool TDatosMovilMovingMap::Get_Trip_Counter(int32_t i, float& valor, bool& cuenta_atras) {
  if (i < 0 || i >= kContadores) return false;
  TThreadBlockElem bloqueo(this, BlockElem_Lectura);
  valor = contadores[i].Value();
  cuenta_atras = contadores[i].cuenta_atras;
  return true;
}

bool TDatosMovilMovingMap::Set_Trip_Counter(int32_t i, float valor, bool cuenta_atras) {
  if (i < 0 || i >= kContadores) return false;
  TThreadBlockElem bloqueo(this, BlockElem_Escritura);
  TTripCounter& c = contadores[i];
  c.valor = valor;
  c.cuenta_atras = cuenta_atras;
  c.subida_pendiente = 0.0f;
  c.bajada_pendiente = 0.0f;
  if (cuenta_atras) {
    // A count-down starts now from the distance given.
    c.acumulado = 0.0f;
    c.tiempo_reset.Set_Ahora();
  }
  return true;
}

bool TDatosMovilMovingMap::Reset_Trip_Counter(int32_t i) {
  if (i < 0 || i >= kContadores) return false;
  TThreadBlockElem bloqueo(this, BlockElem_Escritura);
  contadores[i].Reset();
  return true;
}

float TDatosMovilMovingMap::Journey_Value() {
  TThreadBlockElem bloqueo(this, BlockElem_Lectura);
  return contadores[5].reset_en_ejecucion ? contadores[5].Value() : 0.0f;
}

double TDatosMovilMovingMap::Journey_Elapsed() {
  TThreadBlockElem bloqueo(this, BlockElem_Lectura);
  TTripCounter const& c = contadores[5];
  if (!c.reset_en_ejecucion || c.tiempo_reset.Unix_Seconds() < 1.0 || c.tiempo_reset.Is_Null()) return 0.0;
  return Ahora() - c.tiempo_reset.Unix_Seconds();
}

// ---- Live tracking ----

void TDatosMovilMovingMap::Send_Live_Position(TAjustesMovil const& ajustes) {
  if (track == nullptr || !TConfig::Global().GPRS_Sending_Enabled.load() || !nombre.IsEmpty() || id_fuente != 0) return;
  TCriticalSectionLock lock(&TThreadEnvioPuntosQTP::Instance_Section(), true);
  TThreadEnvioPuntosQTP* emisor = TThreadEnvioPuntosQTP::Instance();
  if (emisor == nullptr) {
    emisor = new TThreadEnvioPuntosQTP();
    TThreadEnvioPuntosQTP::Set_Instance(emisor);
  }
  if (emisor->Failed() || !emisor->Is_Time_To_Send()) return;
  std::vector<TPuntVol> elegidos;
  {
    TThreadBlockElem bloqueo(track, BlockElem_Lectura);
    int32_t const n = track->puntos.Count();
    int32_t primero = n;
    for (int32_t i = 0; i < n; ++i) {
      if (track->puntos[i].tiempo > ultimo_enviado) {
        primero = i;
        break;
      }
    }
    int32_t const u = n - primero;
    int32_t const p = std::max(1, ajustes.GPRS_Sending_PointsPerPacket);
    int32_t const paso = std::max(1, u / p);
    for (int32_t i = primero; i < n && static_cast<int32_t>(elegidos.size()) < p; i += paso) {
      elegidos.push_back(track->puntos[i]);
    }
    if (n > 0) ultimo_enviado = track->puntos[n - 1].tiempo;
  }
  TPuntVol actual;
  TDatosGPSActual::Fill_Track_Point(ultimo_fix, actual);
  elegidos.push_back(actual);
  int32_t const total = static_cast<int32_t>(elegidos.size());
  std::vector<uint8_t> registros(static_cast<size_t>(total) * TThreadEnvioPuntosQTP::kTamRegistro, 0);
  for (int32_t i = 0; i < total; ++i) {
    uint8_t* r = registros.data() + static_cast<size_t>(i) * TThreadEnvioPuntosQTP::kTamRegistro;
    TPuntVol const& q = elegidos[static_cast<size_t>(i)];
    double lon = 0.0;
    double lat = 0.0;
    q.posicion.Get_Position(lon, lat);
    uint32_t const t = static_cast<uint32_t>(std::max(0.0, std::floor(q.tiempo - kSegundos2000)));
    int32_t const x = TThreadEnvioPuntosQTP::Degrees_To_E5(lon);
    int32_t const y = TThreadEnvioPuntosQTP::Degrees_To_E5(lat);
    float const a = q.posicion.altitud < -1000.0f ? 0.0f : q.posicion.altitud;
    int16_t const h = static_cast<int16_t>(std::clamp(std::lround(a), -32768L, 32767L));
    for (int b = 0; b < 4; ++b) {
      r[4 + b] = static_cast<uint8_t>(t >> (8 * b));
      r[8 + b] = static_cast<uint8_t>(static_cast<uint32_t>(x) >> (8 * b));
      r[12 + b] = static_cast<uint8_t>(static_cast<uint32_t>(y) >> (8 * b));
    }
    r[16] = static_cast<uint8_t>(static_cast<uint16_t>(h));
    r[17] = static_cast<uint8_t>(static_cast<uint16_t>(h) >> 8);
  }
  emisor->Envia(registros.data(), total);
}
