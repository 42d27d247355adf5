#include "engine/facade/config.h"

#include <atomic>
#include <cmath>

#include "engine/base/fitx_utils.h"
#include "engine/base/idioma_def_gps.h"
#include "engine/base/string_nom_fitx.h"

namespace {

std::atomic<int32_t> contador_logs{0};

constexpr int32_t kMaxPuntosPorPaquete = 70;
constexpr int32_t kMaxKbyteReconexion = 1000;

// The profile that per-profile values of the link are read for: until the profile settings bind
// theirs, the default profile of an unbound selector.
TintConfig g_modo_enlace(0);
TintConfig g_usa_perfiles_enlace(1);
TintConfigRtngMode g_vehiculo_enlace(false, "TiempoReal", "Vehicle_Type", nullptr, "0,0,0,0,2,2,2,2", g_modo_enlace,
                                     g_usa_perfiles_enlace);

}  // namespace

int32_t Engine_Log_Counter() { return contador_logs.load(); }

int32_t Next_Engine_Log_Number() { return contador_logs.fetch_add(1) + 1; }

DString TConfig::Get_Data_Folder() {
  DString carpeta = Data.Folder(0);
  if (carpeta.strlen() > 0) return carpeta;
  return TStringNomFitx::Ret_Path_Exe();
}

void TConfig::Resolve_Folder(TstringConfig& carpeta, char const* defecto, int32_t modo) {
  if (carpeta.c_str()[0] != '.') return;
  DString candidato;
  if (modo == 0 || modo == 3) {
    TStringNomFitx raiz;
    raiz.Set_Path_y_Fitx(TStringNomFitx::Ret_Path_Exe().c_str(), defecto);
    if (modo == 3) {
      // Into the application-data folder when one is set; otherwise the program folder stands.
      raiz = defecto;
      raiz.Set_Path_AppData();
    }
    candidato = raiz.c_str();
    candidato += "\\";
  } else if (modo != 2) {
    candidato = defecto;
  }
  if (candidato.IsEmpty()) {
    carpeta = "";
    return;
  }
  TStringNomFitx nombre(candidato.c_str());
  bool const hay = nombre.Verifica_Existencia_Carpeta(false) || TFitxUtils::Create_Folder(nombre, false);
  carpeta = hay ? candidato.c_str() : "";
}

DString TConfig::Icons_Folder() {
  TCriticalSectionLock lock(&seccion_lecturas_, true);
  Resolve_Folder(IconosBalizas_Tot_2, "symbols", 0);
  return DString(IconosBalizas_Tot_2.c_str());
}

TConfig::TConfig()
    : TConfiguracion("gps.ini", kModoIni),
      DrawMapsShadingRelief(true, "Mapa", "DrawMapsShadingRelief", this, false),
      MapsMaxNumber(true, "Mapa", "MapsMaxNumber", this, 3),
      PrimaryMapMode(true, "Mapa", "PrimaryMapMode", this, 1),
      Dems_as_Maps(true, "Mapa", "Dems_as_Maps", this, true),
      DefaultCountry(true, "Mapa", "DefaultCountry", this, ""),
      Scan_forMaps_Interval(true, "Mapa", "Scan_forMaps_Interval", this, TDifTemps(86400.0)),
      LastTime_Scan_forMaps(true, "Mapa", "LastTime_Scan_forMaps", this, TTemps(2000, 1, 1, 0, 0, 0)),
      Scan_forMaps_NextTime(true, "Mapa", "Scan_forMaps_NextTime", this, false),
      Maps2(true, "Directorios", "Maps2", this, ""),
      Data(true, "Directorios", "Data", this, ""),
      IconosBalizas_Tot_2(false, "Directorios", "IconosBalizas_Tot_2", this, "."),
      Color_Fondo_Mapa_tn(true, "Colores", "Color_Fondo_Mapa_tn", this, TColorIG(204, 204, 153)),
      Salto_Color_Todo_DEM(true, "DEM", "Salto_Color_Todo_DEM", this, 0.0f),
      Sombreado_Todo_DEM(true, "DEM", "Sombreado_Todo_DEM", this, true),
      Pintar_Curvas_Nivel_DEM(true, "DEM", "Pintar_Curvas_Nivel_DEM", this, false),
      Friction_Inertial_Panning(true, "Vistas", "Friction_Inertial_Panning", this, 12),
      Comm_Timeout_Chars2(true, "Com", "Comm_Timeout_Chars2", this, 100),
      Comm_Timeout_Garmin(true, "Com", "Comm_Timeout_Garmin", this, 500),
      Comm_NNEA_Timeout(true, "Com", "Comm_NNEA_Timeout", this, 2000),
      Comm_Fast_Garmin(true, "Com", "Comm_Fast_Garmin", this, true),
      Comm_Register_All(true, "Com", "Comm_Register_All", this, false),
      Last_Autodetect_Protocol(true, "Com", "Last_Autodetect_Protocol", this, 0),
      Comanda_NMEA_MovingMap(true, "TiempoReal", "Comanda_NMEA_MovingMap", this, ""),
      Num_Mensajes_NMEA_Error(true, "TiempoReal", "Num_Mensajes_NMEA_Error", this, 50),
      Use_Checksum_NMEA(true, "TiempoReal", "Use_Checksum_NMEA", this, true),
      Voice_Message_GPS_Connect(true, "TiempoReal", "Voice_Message_GPS_Connect", this, true),
      UseStaticNavigation_p(true, "TiempoReal", "UseStaticNavigation_p", this, "-1,-1,-1,-1,-1,-1,-1,-1,",
                            g_vehiculo_enlace, g_modo_enlace, g_usa_perfiles_enlace, false),
      AdjustClockWithGPS_p(true, "TiempoReal", "AdjustClockWithGPS_p", this, true),
      OnRoadMagnet(true, "TiempoReal", "OnRoadMagnet", this, 3),
      OnRoadMagnet_RouteDist(true, "TiempoReal", "OnRoadMagnet_RouteDist", this, 20),
      OnRoadMagnet_StreetDist(true, "TiempoReal", "OnRoadMagnet_StreetDist", this, 200),
      OnRoadMagnet_Bearing(true, "TiempoReal", "OnRoadMagnet_Bearing", this, 1),
      Intervalo_Grabacion(true, "TiempoReal", "Intervalo_Grabacion", this, 1),
      Modo_Intervalo_Grabacion(true, "TiempoReal", "Modo_Intervalo_Grabacion", this, 0),
      Intervalo_Grabacion_Dist(true, "TiempoReal", "Intervalo_Grabacion_Dist", this, 100.0f),
      GravarTrack_MovingMap(true, "TiempoReal", "GravarTrack_MovingMap", this, true),
      ColorInicial__Movingmap(true, "TiempoReal", "ColorInicial__Movingmap", this, TColorIG(255, 0, 0)),
      Mark_Home_WPT(true, "TiempoReal", "Mark_Home_WPT", this, false),
      Use_GPS_bearing(true, "TiempoReal", "Use_GPS_bearing", this, true),
      AutModeBearingSpeed(true, "TiempoReal", "AutModeBearingSpeed", this, 1),
      SpeedAlertType(true, "TiempoReal", "SpeedAlertType", this, 2),
      UserMaxSpeed(true, "TiempoReal", "UserMaxSpeed", this, 0.0f),
      Comsumo_CO2_g_per_km(true, "TiempoReal", "Comsumo_CO2_g_per_km", this, 0),
      OffRoadOnRoadMode(true, "TiempoReal", "OffRoadOnRoadMode", this, 0),
      MinSpeed_Moving(true, "TiempoReal", "MinSpeed_Moving", this, "0.2,0.2,0.2,0.2,0.2,0.2,1.4,1.4,", g_vehiculo_enlace,
                      g_modo_enlace, g_usa_perfiles_enlace, false),
      ModeBearing(true, "TiempoReal", "ModeBearing", this, "0,0,0,0,1,1,1,1,", g_vehiculo_enlace, g_modo_enlace,
                  g_usa_perfiles_enlace, true),
      Nom_Bitmap_MovingMap2(true, "TiempoReal", "Nom_Bitmap_MovingMap2", this,
                            "A1_red_walk.png|A1_red_bike.png|A1_red.bmp|A1_red.bmp|A1_red_walk.png|A1_red_bike.png|"
                            "A1_red.bmp|A1_red.bmp",
                            g_vehiculo_enlace, g_modo_enlace, g_usa_perfiles_enlace, false),
      Nom_Bitmap_MovingMapAnim(true, "TiempoReal", "Nom_Bitmap_MovingMapAnim", this,
                               "A2_green.bmp|A2_green.bmp|A2_green.bmp|A2_green.bmp|A2_green.bmp|A2_green.bmp|"
                               "A2_green.bmp|A2_green.bmp",
                               g_vehiculo_enlace, g_modo_enlace, g_usa_perfiles_enlace, false),
      Nom_3DIcon_MovingMap(true, "TiempoReal", "Nom_3DIcon_MovingMap", this, ""),
      Nom_3DIcon_MovingMap_Anim(true, "TiempoReal", "Nom_3DIcon_MovingMap_Anim", this, ""),
      Volumen_Mute(true, "Vistas", "Volumen_Mute", this, false),
      Graficas_Fuente(true, "Graficas", "Fuente", this),
      Graficas_Estilo(true, "Graficas", "Estilo", this, 0),
      Graficas_Autosize(true, "Graficas", "Autosize", this, 1),
      ParamX_Graficas(true, "Graficas", "ParamX_Graficas", this, -1),
      Graficas_Background(true, "Graficas", "Background", this, TColorIG(0xFFFFFF)),
      Graficas_Background2(true, "Graficas", "Background2", this, TColorIG(0xC0C0C0)),
      Graficas_IgnorarDia(true, "Graficas", "IgnorarDia", this, 0),
      Graficas_CamposExtra(true, "Graficas", "CamposExtra", this, 0),
      Graficas_Leyenda(true, "Graficas", "Leyenda", this, 0),
      Graficas_Gradient(true, "Graficas", "Gradient", this, 1),
      Graficas_ActivaBackImage(true, "Graficas", "ActivaBackImage", this, 0),
      Graficas_BackImage(true, "Graficas", "BackImage", this, ""),
      Graficas_Campos(true, "Graficas", "Graficas", this, "6,"),
      Draw_LandAltitude_Graph(true, "Tracks", "Draw_LandAltitude_Graph", this, false),
      Vision_Nocturna(true, "Windows", "Vision_Nocturna", this, 0),
      RasterizationMode(true, "3D", "RasterizationMode", this, 0),
      Usar_Texturas_24(true, "3D", "Usar_Texturas_24", this, false),
      Tipo_Fondo_3D(true, "3D", "Tipo_Fondo_3D", this, 0),
      Dibujo_Fondo_3D(true, "3D", "Dibujo_Fondo_3D", this, ""),
      Color_Degradado_Arriba4(true, "3D", "Color_Degradado_Arriba4", this, TColorIG(50, 50, 150)),
      Color_Degradado_Abajo4(true, "3D", "Color_Degradado_Abajo4", this, TColorIG(153, 204, 255)),
      GPRS_User_Name(true, "GPRS", "GPRS_User_Name", this, ""),
      GPRS_Sending_Timing(true, "GPRS", "GPRS_Sending_Timing", this, 30),
      GPRS_Sending_PointsPerPacket(true, "GPRS", "GPRS_Sending_PointsPerPacket", this, 4),
      GPRS_Kbyte_reconnect(true, "GPRS", "GPRS_Kbyte_reconnect", this, 500),
      GPRS_Envia_por_web(true, "GPRS", "GPRS_Envia_por_web", this, 0),
      GPRS_Server_Host(true, "GPRS", "GPRS_Server_Host", this, ""),
      GPRS_Import_Host(true, "GPRS", "GPRS_Import_Host", this, ""),
      GPRS_Broadcast_Login(true, "GPRS", "GPRS_Broadcast_Login", this, "BROADCAST"),
      GPRS_Sending_Nick(true, "GPRS", "GPRS_Sending_Nick", this, ""),
      Puertos(this),
      link_settings_(std::make_shared<TConfigComm const>()) {}

void TConfig::Refresh_Link_Settings() {
  TConfigComm v;
  v.Comm_Timeout_Chars2 = Comm_Timeout_Chars2;
  v.Comm_NNEA_Timeout = Comm_NNEA_Timeout;
  v.Comm_Register_All = Comm_Register_All;
  v.Comm_Timeout_Garmin = Comm_Timeout_Garmin;
  v.Comm_Fast_Garmin = Comm_Fast_Garmin;
  v.Last_Autodetect_Protocol = Last_Autodetect_Protocol;
  v.Comanda_NMEA_MovingMap = Comanda_NMEA_MovingMap.c_str();
  v.Num_Mensajes_NMEA_Error = Num_Mensajes_NMEA_Error;
  v.Use_Checksum_NMEA = Use_Checksum_NMEA;
  v.Voice_Message_GPS_Connect = Voice_Message_GPS_Connect;
  v.UseStaticNavigation_p = UseStaticNavigation_p;
  v.Volumen_Mute = Volumen_Mute;
  v.Num_Idioma = Num_Idioma_Setting();
  // The sender's limits: a packet holds at most 70 records, and a larger value is stored back.
  if (GPRS_Sending_PointsPerPacket > kMaxPuntosPorPaquete) GPRS_Sending_PointsPerPacket = kMaxPuntosPorPaquete;
  if (GPRS_Kbyte_reconnect > kMaxKbyteReconexion) GPRS_Kbyte_reconnect = kMaxKbyteReconexion;
  v.GPRS_User_Name = GPRS_User_Name.c_str();
  v.GPRS_Sending_Timing = GPRS_Sending_Timing;
  v.GPRS_Sending_PointsPerPacket = GPRS_Sending_PointsPerPacket;
  v.GPRS_Kbyte_reconnect = GPRS_Kbyte_reconnect;
  v.GPRS_Envia_por_web = GPRS_Envia_por_web;
  v.GPRS_Server_Host = GPRS_Server_Host.c_str();
  v.GPRS_Import_Host = GPRS_Import_Host.c_str();
  v.GPRS_Broadcast_Login = GPRS_Broadcast_Login.c_str();
  v.Server_Name_Tracking = Server_Name_Tracking;
  v.Server_Name_Packets = Server_Name_Packets;
  Set_Link_Settings(v);
}

void TConfig::Set_Link_Settings(TConfigComm const& valores) {
  std::shared_ptr<TConfigComm const> nuevo = std::make_shared<TConfigComm const>(valores);
  TCriticalSectionLock lock(&seccion_enlace_, true);
  link_settings_.swap(nuevo);
}

std::shared_ptr<TConfigComm const> TConfig::Link_Settings() const {
  TCriticalSectionLock lock(&seccion_enlace_, true);
  return link_settings_;
}

// ---- GPS port entries ----

namespace {

// "total_puertos" when the store has none.
constexpr int32_t kTotalPuertosDefecto = 1;
// Words of a stored entry: the least that is read, then with the protocol name and flag, then with
// the auxiliary speed.
constexpr int32_t kPalabrasMinimas = 8;
constexpr int32_t kPalabrasConNombre = 10;
constexpr int32_t kPalabrasConAuxiliar = 11;

DString Clave_Config(int32_t n) {
  DString clave("config");
  clave << static_cast<int>(n);
  return clave;
}

}  // namespace

bool TConfigPuerto::Lee(char const* texto) {
  Vector<DString> palabras(12, 4);
  CDString(texto).Separa_En_Palabras(",", palabras, -1, true, -1);
  int32_t n = palabras.Count();
  if (n < kPalabrasMinimas) return false;
  auto palabra = [&](int32_t i) -> CDString { return palabras.Exists(i) ? CDString(palabras[i].c_str()) : CDString(); };
  Port_Id = palabra(1).atoi();
  Protocol_Index = palabra(2).atoi();
  Speed = palabra(3).atoi();
  Aux_In_Port = palabra(4).atoi();
  Out_Port = palabra(5).atoi();
  Datum = palabra(6).atoi();
  Altitude_Offset = palabra(7).atof(false);
  // An offset beyond the doubles would carry infinities into every received altitude.
  if (!std::isfinite(Altitude_Offset)) Altitude_Offset = 0.0;
  if (n >= kPalabrasConNombre) {
    Protocol_Name = palabra(8).c_str();
    Geoid_Correction = palabra(9).atoi() != 0;
    // An empty name identifies nothing: the stored index is then the protocol, and is kept.
    if (!Protocol_Name.IsEmpty()) Protocol_Index = 0;
  }
  if (n >= kPalabrasConAuxiliar) Aux_In_Speed = palabra(10).atoi();
  return true;
}

void TConfigPuerto::Texto(DString& texto) const {
  texto.Dsprintf("1,%d,%d,%d,%d,%d,%d,%f,%s,%d,%d", static_cast<int>(Port_Id), static_cast<int>(Protocol_Index),
                 static_cast<int>(Speed), static_cast<int>(Aux_In_Port), static_cast<int>(Out_Port),
                 static_cast<int>(Datum), Altitude_Offset, Protocol_Name.c_str(), Geoid_Correction ? 1 : 0,
                 static_cast<int>(Aux_In_Speed));
}

TConfigPuertos::TConfigPuertos(TConfiguracion* almacen) : almacen_(almacen) {}

TConfigPuertos::~TConfigPuertos() {
  for (TConfigPuerto*& e : entradas_) {
    delete e;
    e = nullptr;
  }
}

void TConfigPuertos::Load() {
  TCriticalSectionLock lock(&seccion_, true);
  for (TConfigPuerto*& e : entradas_) {
    delete e;
    e = nullptr;
  }
  DString texto;
  total_ = kTotalPuertosDefecto;
  if (almacen_->GetPrivateProfileString2(texto, "Com", "total_puertos")) total_ = CDString(texto.c_str()).atoi();
  if (total_ > kMaxPuertos) total_ = kMaxPuertos;
  if (total_ < 0) total_ = 0;
  for (int32_t n = 0; n < total_; ++n) {
    DString config;
    if (!almacen_->GetPrivateProfileString2(config, "Com", Clave_Config(n).c_str())) continue;
    auto* e = new TConfigPuerto;
    if (!e->Lee(config.c_str())) {
      delete e;
      continue;
    }
    e->Last_Detected_Port = e->Port_Id;
    entradas_[n] = e;
  }
  if (entradas_[0] == nullptr) entradas_[0] = new TConfigPuerto;
  if (total_ < 1) total_ = 1;
  cargado_ = true;
}

void TConfigPuertos::Carga_Si_Falta() {
  if (!cargado_) Load();
}

TConfigPuerto TConfigPuertos::Get_Port(int32_t i) {
  TCriticalSectionLock lock(&seccion_, true);
  Carga_Si_Falta();
  if (i < 0 || i >= kMaxPuertos) return TConfigPuerto();
  if (entradas_[i] == nullptr) {
    entradas_[i] = new TConfigPuerto;
    entradas_[i]->Last_Detected_Port = entradas_[i]->Port_Id;
  }
  if (total_ <= i) total_ = i + 1;
  return *entradas_[i];
}

bool TConfigPuertos::Exists(int32_t i) {
  TCriticalSectionLock lock(&seccion_, true);
  Carga_Si_Falta();
  return i >= 0 && i < kMaxPuertos && entradas_[i] != nullptr;
}

void TConfigPuertos::Set_Port(int32_t i, TConfigPuerto const& entrada) {
  if (i < 0 || i >= kMaxPuertos) return;
  TCriticalSectionLock lock(&seccion_, true);
  Carga_Si_Falta();
  if (entradas_[i] == nullptr) entradas_[i] = new TConfigPuerto;
  *entradas_[i] = entrada;
  if (total_ <= i) total_ = i + 1;
}

void TConfigPuertos::Set_Last_Detected_Port(int32_t i, int32_t port_id) {
  if (i < 0 || i >= kMaxPuertos) return;
  TCriticalSectionLock lock(&seccion_, true);
  Carga_Si_Falta();
  if (entradas_[i] == nullptr) entradas_[i] = new TConfigPuerto;
  entradas_[i]->Last_Detected_Port = port_id;
  if (total_ <= i) total_ = i + 1;
  Save_Bloqueado();
}

void TConfigPuertos::Save() {
  TCriticalSectionLock lock(&seccion_, true);
  Carga_Si_Falta();
  Save_Bloqueado();
}

void TConfigPuertos::Save_Bloqueado() {
  DString total;
  total << static_cast<int>(total_);
  almacen_->WritePrivateProfileString2("Com", "total_puertos", total.c_str());
  for (int32_t n = 0; n < total_; ++n) {
    DString texto;
    if (entradas_[n] != nullptr) entradas_[n]->Texto(texto);
    almacen_->WritePrivateProfileString2("Com", Clave_Config(n).c_str(), texto.c_str());
  }
}

TConfig& TConfig::Global() {
  // Never destroyed: settings read by threads still running while the program ends stay valid.
  static TConfig* config = [] {
    auto* c = new TConfig();
    c->Init();
    return c;
  }();
  return *config;
}
