#pragma once

#include <atomic>
#include <cstdint>
#include <memory>

#include "engine/base/configuracion.h"
#include "engine/base/export.h"
#include "engine/base/thread_zkv.h"
#include "engine/base/var_config.h"
#include "engine/facade/config_folder_list.h"
#include "engine/facade/config_rtng.h"

// One GPS port entry of the settings (section "Com", text "config" and its number).
//
// Stored text: "1," then the port id, the protocol index, the speed, the auxiliary input port id, the
// forwarding output port id, the datum number, the altitude offset (with decimals), the protocol name,
// the geoid flag (0 or 1) and the auxiliary input speed, separated by commas. Reading needs 8 words and
// takes words 1 to 7 (word 0 is not interpreted); with 10 words also the name and the flag, and, when
// the name is not empty, the protocol index becomes 0 (the name identifies the protocol; an empty name
// leaves the stored index to do so); with 11 the auxiliary speed. Numbers are read as the C
// conversions read them (0 for a word that is not a number); empty words count, so an empty protocol
// name keeps the flag in its place.
struct QUORV_API TConfigPuerto {
  // The port id (platform ids: 0 and above "COM" id + 1, -101 automatic detection, -102 USB ...).
  int32_t Port_Id = 0;
  // Index in the protocol list, used when the name is empty.
  int32_t Protocol_Index = 0;
  // Not stored: the port where automatic detection last found the receiver; the port id on loading.
  int32_t Last_Detected_Port = 0;
  // -1: the protocol's default speed.
  int32_t Speed = -1;
  // -2: none.
  int32_t Aux_In_Port = -2;
  int32_t Out_Port = -2;
  // Datum number of the received positions.
  int32_t Datum = 0;
  // Metres added to received altitudes.
  double Altitude_Offset = 0.0;
  DString Protocol_Name{"NMEA"};
  bool Geoid_Correction = true;
  // -1: the main speed.
  int32_t Aux_In_Speed = -1;

  // False, and the entry untouched, for a text of fewer than 8 words.
  bool Lee(char const* texto);
  void Texto(DString& texto) const;
};

// The GPS port entries: at most kMaxPuertos, by index, with holes where a stored entry could not be
// read. "total_puertos" and the "config" texts are the list's own and go through the store's text
// calls, never through typed settings, so the list may be read and saved on any thread. The entries
// are kept under the list's own lock; an entry is handed out as a copy. No protocol is called while
// that lock is held.
class QUORV_API TConfigPuertos {
 public:
  static constexpr int32_t kMaxPuertos = 4;

  explicit TConfigPuertos(TConfiguracion* almacen);
  ~TConfigPuertos();
  TConfigPuertos(TConfigPuertos const&) = delete;
  TConfigPuertos& operator=(TConfigPuertos const&) = delete;

  // Reads the list again from the store: "total_puertos" (a larger count is read as kMaxPuertos), then
  // "config" n for every n below it; an unreadable text drops its entry, and a list without entry 0
  // gets a default one. Each entry's last detected port becomes its port id. The list loads itself on
  // first use.
  void Load();
  // Entry i, created with the defaults when missing; an index outside the list gives the defaults
  // without creating anything.
  TConfigPuerto Get_Port(int32_t i);
  bool Exists(int32_t i);
  // Replaces entry i (outside the list: nothing); the caller saves.
  void Set_Port(int32_t i, TConfigPuerto const& entrada);
  // The write-back of an automatic detection: entry i's last detected port, then the whole list
  // saved, both under the lock.
  void Set_Last_Detected_Port(int32_t i, int32_t port_id);
  // "total_puertos" (the loaded count, at most kMaxPuertos, or one past the last entry made since),
  // then "config" n for every n below it (a missing entry as an empty text).
  void Save();

 private:
  void Carga_Si_Falta();
  void Save_Bloqueado();

  TConfiguracion* almacen_;
  TCriticalSection seccion_;
  bool cargado_ = false;
  // The count stored back: the stored one (at most kMaxPuertos, at least 1) or one past the last
  // entry made since.
  int32_t total_ = 1;
  TConfigPuerto* entradas_[kMaxPuertos] = {};
};

// The settings that the GPS link reads on its worker threads (reader, transfers). Typed settings belong
// to the UI thread, so the link never reads them: the UI thread builds this record from TConfig's
// members and publishes it as one immutable copy (TConfig::Refresh_Link_Settings), refreshed by whoever
// starts a reader or a transfer, and the workers take that copy (TConfig::Link_Settings).
struct QUORV_API TConfigComm {
  // [Com]
  // The read interval of the GPS ports, ms.
  int32_t Comm_Timeout_Chars2 = 100;
  // How long an NMEA line is waited for, ms.
  int32_t Comm_NNEA_Timeout = 2000;
  bool Comm_Register_All = false;
  int32_t Comm_Timeout_Garmin = 500;
  bool Comm_Fast_Garmin = true;
  int32_t Last_Autodetect_Protocol = 0;
  // [TiempoReal]
  // The sentence ("GGA" or "RMC") that gives positions; empty both.
  DString Comanda_NMEA_MovingMap;
  int32_t Num_Mensajes_NMEA_Error = 50;
  bool Use_Checksum_NMEA = true;
  bool Voice_Message_GPS_Connect = true;
  // The value of the per-profile "UseStaticNavigation_p" for the current profile; not 0: static
  // navigation.
  int32_t UseStaticNavigation_p = -1;
  // [Vistas]
  bool Volumen_Mute = false;
  // [General] "num_idioma": the configured language, which names the spoken sound files.
  int32_t Num_Idioma = -1;
  // [GPRS] live tracking.
  DString GPRS_User_Name;
  int32_t GPRS_Sending_Timing = 30;
  // Already clamped to 70 and 1000 (and stored back) when the record is built.
  int32_t GPRS_Sending_PointsPerPacket = 4;
  int32_t GPRS_Kbyte_reconnect = 500;
  int32_t GPRS_Envia_por_web = 0;
  DString GPRS_Server_Host;
  DString GPRS_Broadcast_Login{"BROADCAST"};
  // TConfig's two server-name texts: the live-tracking protocols' host, the sender's packet host; each
  // may carry ":port".
  DString Server_Name_Tracking;
  DString Server_Name_Packets;
  // The host of the sender's text frames.
  DString GPRS_Import_Host;
};
// The engine's log counter: 0 when the engine starts, one more for every new recorded log.
QUORV_API int32_t Engine_Log_Counter();
// Raises the counter and answers its new value.
QUORV_API int32_t Next_Engine_Log_Number();

// The engine's settings object over "gps.ini" (INI mode): each value is a typed setting bound to its
// section and key with its default, read on first use and written back when it changes.
//
// Settings are the UI thread's. A worker that needs some (the raster loaders filtering elevation
// tiles) copies them under `Seccion_Lecturas`, which code that changes those settings holds as well.
class QUORV_API TConfig : public TConfiguracion {
 public:
  TConfig();

  // [Mapa]
  TboolConfig DrawMapsShadingRelief;
  // Maps open at once; below 1 no count limit.
  TintConfig MapsMaxNumber;
  // 2: the first loaded map is the primary map; otherwise the last one.
  TintConfig PrimaryMapMode;
  // Reliefs are shown, listed and asked as maps.
  TboolConfig Dems_as_Maps;
  // The country address searches and the routing map fall back to; empty none.
  TstringConfig DefaultCountry;
  // Seconds between two scans of the map folders; 0 scans at every start.
  TDifTempsConfig Scan_forMaps_Interval;
  TTempsConfig LastTime_Scan_forMaps;
  // Set when a file joins the map catalogue outside a scan; a completed scan clears it.
  TboolConfig Scan_forMaps_NextTime;
  // [Directorios]
  // The map folders; the first is the default folder of map files.
  TConfigFolderList Maps2;
  // The data folders; the first is where new tracks are named.
  TConfigFolderList Data;
  // Not stored: the folder of the icon sets the engine draws itself (the manoeuvre arrows). "." until
  // resolved to the program folder's "symbols" folder.
  TstringConfig IconosBalizas_Tot_2;
  // [Colores]
  TcolorConfig Color_Fondo_Mapa_tn;
  // [DEM]
  TfloatConfig Salto_Color_Todo_DEM;
  TboolConfig Sombreado_Todo_DEM;
  TboolConfig Pintar_Curvas_Nivel_DEM;
  // [Vistas]
  TintConfig Friction_Inertial_Panning;

  // [Com]
  TintConfig Comm_Timeout_Chars2;
  TintConfig Comm_Timeout_Garmin;
  TintConfig Comm_NNEA_Timeout;
  TboolConfig Comm_Fast_Garmin;
  TboolConfig Comm_Register_All;
  TintConfig Last_Autodetect_Protocol;
  // [TiempoReal]
  TstringConfig Comanda_NMEA_MovingMap;
  TintConfig Num_Mensajes_NMEA_Error;
  TboolConfig Use_Checksum_NMEA;
  TboolConfig Voice_Message_GPS_Connect;
  // One value per routing profile; the link reads the current profile's through its record.
  TintConfigRtng UseStaticNavigation_p;
  // The moving object's values, which it reads through its own record (TDatosMovilMovingMap::
  // Refresh_Settings). Speeds in m/s unless named, distances in metres.
  TboolConfig AdjustClockWithGPS_p;
  // Snap-to-road: bit 2 to the street; the route and street search distances; bearing use.
  TintConfig OnRoadMagnet;
  TintConfig OnRoadMagnet_RouteDist;
  TintConfig OnRoadMagnet_StreetDist;
  TintConfig OnRoadMagnet_Bearing;
  // Seconds; 0 time, 1 distance, 2 heading, 3 no recording.
  TintConfig Intervalo_Grabacion;
  TintConfig Modo_Intervalo_Grabacion;
  TfloatConfig Intervalo_Grabacion_Dist;
  TboolConfig GravarTrack_MovingMap;
  TcolorConfig ColorInicial__Movingmap;
  TboolConfig Mark_Home_WPT;
  TboolConfig Use_GPS_bearing;
  TintConfig AutModeBearingSpeed;
  // 3: the speed-limit sound.
  TintConfig SpeedAlertType;
  // km/h; 0 none.
  TfloatConfig UserMaxSpeed;
  TintConfig Comsumo_CO2_g_per_km;
  // 1 on-road.
  TintConfig OffRoadOnRoadMode;
  TfloatConfigRtng MinSpeed_Moving;
  TintConfigRtng ModeBearing;
  // The moving object's icons: the bitmap per profile (a simulation's apart) and the 3D model files.
  TstringConfigRtng Nom_Bitmap_MovingMap2;
  TstringConfigRtng Nom_Bitmap_MovingMapAnim;
  TstringConfig Nom_3DIcon_MovingMap;
  TstringConfig Nom_3DIcon_MovingMap_Anim;
  // [Vistas]
  TboolConfig Volumen_Mute;

  // [Graficas]: the profile graphs. "Background", "Background2", "IgnorarDia", "CamposExtra",
  // "Leyenda", "ActivaBackImage" and "BackImage" are kept for the graph views and read by none yet.
  TFontConfig Graficas_Fuente;
  TintConfig Graficas_Estilo;
  TintConfig Graficas_Autosize;
  TintConfig ParamX_Graficas;
  TcolorConfig Graficas_Background;
  TcolorConfig Graficas_Background2;
  TintConfig Graficas_IgnorarDia;
  TintConfig Graficas_CamposExtra;
  TintConfig Graficas_Leyenda;
  TintConfig Graficas_Gradient;
  TintConfig Graficas_ActivaBackImage;
  TstringConfig Graficas_BackImage;
  // The fields drawn as curves.
  TstringConfig Graficas_Campos;
  // [Tracks]: a curve of the terrain's altitude under the points is drawn.
  TboolConfig Draw_LandAltitude_Graph;

  // [Windows]
  // Night colours when not 0.
  TintConfig Vision_Nocturna;

  // [3D]
  // 1: vector maps are rasterised for the 3D view, never finer than 5 m per pixel.
  TintConfig RasterizationMode;
  // Bitmap textures are made in 24 bits instead of 16.
  TboolConfig Usar_Texturas_24;
  // The sky of 3D views: 0 plain colour, 1 gradient, 2 picture; the picture's file (a relative name is
  // taken in "symbols\sky" under the program folder) and the gradient's colours.
  TintConfig Tipo_Fondo_3D;
  TstringConfig Dibujo_Fondo_3D;
  TcolorConfig Color_Degradado_Arriba4;
  TcolorConfig Color_Degradado_Abajo4;

  // [GPRS]
  TstringConfig GPRS_User_Name;
  TintConfig GPRS_Sending_Timing;
  TintConfig GPRS_Sending_PointsPerPacket;
  TintConfig GPRS_Kbyte_reconnect;
  TintConfig GPRS_Envia_por_web;
  // The live-tracking service's host; empty: no service is known.
  TstringConfig GPRS_Server_Host;
  // The host of the text frames' import endpoint; empty: none.
  TstringConfig GPRS_Import_Host;
  // The account of the public broadcast channel, as the service knows it.
  TstringConfig GPRS_Broadcast_Login;
  // The nickname shown beside the own receiver.
  TstringConfig GPRS_Sending_Nick;

  // The GPS port entries ("total_puertos" and the "config" texts of section "Com").
  TConfigPuertos Puertos;

  // Not stored: the two server names (the live-tracking protocols', the sender's packets'), empty until
  // start-up fills them. UI thread; the link reads its record's copies.
  DString Server_Name_Tracking;
  DString Server_Name_Packets;
  // Not stored ("GPRS_Sending_Enabled"): live tracking is on. The sender's failure clears it from its
  // own thread, so it is a flag rather than a typed setting.
  std::atomic<bool> GPRS_Sending_Enabled{false};

  // Not stored: received NMEA data is written to the log while it is on. A command toggles it at any
  // time and the link's workers read it without a lock.
  std::atomic<bool> Log_NMEA{false};

  // The first of the data folders, else the program folder (where the default data is laid).
  DString Get_Data_Folder();
  // A folder setting whose text begins with "." becomes, by mode, the program folder (0) or the
  // application-data folder (3) joined with `defecto` and "\", empty (2), or `defecto` itself (other
  // modes); the folder is made when missing, and the setting is empty when it cannot be. Any other
  // text is left alone.
  static void Resolve_Folder(TstringConfig& carpeta, char const* defecto, int32_t modo);
  // "IconosBalizas_Tot_2", resolved on first use with "symbols" in the program folder.
  DString Icons_Folder();

  TCriticalSection* Seccion_Lecturas() { return &seccion_lecturas_; }

  // The link's settings record built from the typed members above and published (UI thread).
  void Refresh_Link_Settings();
  // Publishes a record as it is given (tests, and callers that change values for the link).
  void Set_Link_Settings(TConfigComm const& valores);
  // The record last published; the defaults before the first refresh. Any thread.
  std::shared_ptr<TConfigComm const> Link_Settings() const;

  // The one settings object of the process, made (and its file read) on first use.
  static TConfig& Global();

 private:
  TCriticalSection seccion_lecturas_;
  // A leaf lock held only to copy the pointer (the library's atomic shared pointer hides its
  // synchronisation from ThreadSanitizer).
  mutable TCriticalSection seccion_enlace_;
  std::shared_ptr<TConfigComm const> link_settings_;
};
